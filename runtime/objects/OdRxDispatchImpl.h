#pragma once
// OdRxDispatchImpl<OdRxDictionary>: an object's fixed set of named settings seen as a dictionary.
// Each name is served by a property descriptor (OdRxPropDesc) of the object's class; the map of
// descriptors is one per class, made on first use and shared by all its objects. The dictionary is
// no container: its names cannot be added, renamed or removed.
//
// A class that declares properties overrides propertyMap (its own function-local static map) and
// fillPropertyMap (its base's first, then its own descriptors in their fixed order), so ids run
// base-class properties first.

#include "runtime/containers/RxDictionary.h"

class OdRxPropDesc;

template <class TInterface>
class OdRxDispatchImpl;

template <>
class OdRxDispatchImpl<OdRxDictionary> : public OdRxDictionary {
public:
  class Iterator;

  // Does nothing.
  void reserveHint(OdUInt32 entryCount) override;
  // The property's value (a new OdRxVariant, or the object of an object-valued property);
  // OdError 5 for an id that names no property.
  OdRxObjectPtr getById(OdUInt32 id) const override;
  // OdError 5 for a name the map does not hold.
  OdRxObjectPtr getByKey(const OdString& key) const override;
  // Writes the property and returns its value read before the write; OdError 5 for an id that
  // names no property or a null value its descriptor does not accept (OdRxPropDesc::acceptsNull).
  // A value the descriptor refuses leaves the property as it was.
  OdRxObjectPtr putById(OdUInt32 id, OdRxObject* value) override;
  // putById of the name's id; `id` is never written.
  OdRxObjectPtr putByKey(const OdString& key, OdRxObject* value, OdUInt32* id = nullptr) override;
  // OdError 4: the set of names is fixed.
  bool renameById(OdUInt32 id, const OdString& newKey) override;
  OdRxObjectPtr removeById(OdUInt32 id) override;
  OdRxObjectPtr removeByKey(const OdString& key) override;
  // Answered by the map.
  bool hasId(OdUInt32 id) const override;
  bool hasKey(const OdString& key) const override;
  OdUInt32 idOf(const OdString& key) const override;
  OdString keyOf(OdUInt32 id) const override;
  OdUInt32 entryCount() const override;
  // Iterates the map in the given order, yielding the property values under their names.
  OdRxDictionaryIteratorPtr newIterator(OdInt32 type) override;
  bool isCaseSensitive() const override;

  // The property map of the object's class (names to descriptors).
  virtual OdRxDictionaryPtr propertyMap() const;
  // Adds the class's descriptors to a new map, after its base's.
  virtual void fillPropertyMap(OdRxDictionary* map) const;

protected:
  // The map of a class: `storage` (the class's function-local static) is made and filled by this
  // object's fillPropertyMap on first use.
  OdRxDictionaryPtr propertyMapOf(OdRxDictionaryPtr& storage) const;

private:
  OdSmartPtr<OdRxPropDesc> descriptorAt(OdUInt32 id) const;
};

using OdRxDispatchDictionary = OdRxDispatchImpl<OdRxDictionary>;
