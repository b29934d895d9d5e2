/*
 * Presents an object's properties as a dictionary without storing values in it. Names and ids are
 * answered by a property map shared by the class, while values are read and written on this object
 * through the descriptor found at an id. Access by key first turns the name into an id, then
 * follows the same path as access by id, so range and type checks sit in descriptorAt. The map is
 * filled on first use through the virtual fillPropertyMap. The helpers at the end convert between
 * plain values and the variant objects that properties exchange.
 */
#include "runtime/objects/OdRxDispatchImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdRxPropDesc.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdRxVariant.h"

// Walks the property map and yields each property's value under its name. Holds the dictionary,
// and so the object it belongs to, alive.
class OdRxDispatchImpl<OdRxDictionary>::Iterator : public OdRxDictionaryIterator {
public:
  Iterator(OdRxDispatchDictionary* dispatch, OdRxDictionaryIteratorPtr mapIterator)
      : m_dispatch(dispatch), m_mapIterator(std::move(mapIterator)) {}

  bool isDone() const override { return m_mapIterator->isDone(); }
  bool advance() override { return m_mapIterator->advance(); }
  // The value is read at the time of the call, so a property changed during iteration shows its
  // new value.
  OdRxObjectPtr object() const override { return m_dispatch->getById(m_mapIterator->id()); }
  OdString key() const override { return m_dispatch->keyOf(m_mapIterator->id()); }
  OdUInt32 id() const override { return m_mapIterator->id(); }

private:
  OdSmartPtr<OdRxDispatchDictionary> m_dispatch;
  OdRxDictionaryIteratorPtr m_mapIterator;
};

void OdRxDispatchImpl<OdRxDictionary>::reserveHint(OdUInt32 /*entryCount*/) {}

OdSmartPtr<OdRxPropDesc> OdRxDispatchImpl<OdRxDictionary>::descriptorAt(OdUInt32 id) const {
  const OdRxDictionaryPtr map = propertyMap();
  // Ids run from 0 to entryCount() - 1: with three properties, 2 is the last valid id and 3 is
  // refused before the map is asked.
  if (id >= map->entryCount())
    throw OdError(eInvalidInput);
  OdRxObjectPtr found = map->getById(id);
  // The cast gives null both for an empty entry and for an object that is no descriptor, so one
  // check covers both.
  auto* descriptor = dynamic_cast<OdRxPropDesc*>(found.get());
  if (!descriptor)
    throw OdError(eInvalidInput);
  return OdSmartPtr<OdRxPropDesc>(descriptor);
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::getById(OdUInt32 id) const {
  return descriptorAt(id)->get(this);
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::getByKey(const OdString& key) const {
  // There is no check of the name here; whatever id the map gives for it still has to pass
  // descriptorAt.
  return getById(idOf(key));
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::putById(OdUInt32 id, OdRxObject* value) {
  const OdSmartPtr<OdRxPropDesc> descriptor = descriptorAt(id);
  // Null is refused before anything is read or written, so the property keeps its value.
  if (!value && !descriptor->acceptsNull())
    throw OdError(eInvalidInput);
  // The old value must be read before put, or the caller would get the new one back. Writing 5
  // over 2 returns 2, and if this read throws, nothing has been written.
  OdRxObjectPtr previous = descriptor->get(this);
  descriptor->put(this, value);
  return previous;
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::putByKey(const OdString& key, OdRxObject* value,
                                                         OdUInt32* /*id*/) {
  return putById(idOf(key), value);
}

bool OdRxDispatchImpl<OdRxDictionary>::renameById(OdUInt32 /*id*/, const OdString& /*newKey*/) {
  // Throws whether or not the id exists, as do both remove methods.
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::removeById(OdUInt32 /*id*/) {
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdRxDispatchImpl<OdRxDictionary>::removeByKey(const OdString& /*key*/) {
  throw OdError(eNotApplicable);
}

bool OdRxDispatchImpl<OdRxDictionary>::hasId(OdUInt32 id) const {
  return propertyMap()->hasId(id);
}

bool OdRxDispatchImpl<OdRxDictionary>::hasKey(const OdString& key) const {
  return propertyMap()->hasKey(key);
}

OdUInt32 OdRxDispatchImpl<OdRxDictionary>::idOf(const OdString& key) const {
  return propertyMap()->idOf(key);
}

OdString OdRxDispatchImpl<OdRxDictionary>::keyOf(OdUInt32 id) const {
  return propertyMap()->keyOf(id);
}

OdUInt32 OdRxDispatchImpl<OdRxDictionary>::entryCount() const {
  return propertyMap()->entryCount();
}

OdRxDictionaryIteratorPtr OdRxDispatchImpl<OdRxDictionary>::newIterator(OdInt32 type) {
  OdRxDictionaryIteratorPtr mapIterator = propertyMap()->newIterator(type);
  // Iterator uses its map iterator without a null check, so a missing one is passed on to the
  // caller as null.
  if (mapIterator.isNull())
    return OdRxDictionaryIteratorPtr();
  return OdRxObjectImpl<Iterator, OdRxDictionaryIterator>::createObject(this,
                                                                        std::move(mapIterator));
}

bool OdRxDispatchImpl<OdRxDictionary>::isCaseSensitive() const {
  return propertyMap()->isCaseSensitive();
}

OdRxDictionaryPtr OdRxDispatchImpl<OdRxDictionary>::propertyMap() const {
  // This static belongs to this method alone. A class with its own properties must override
  // propertyMap with its own static; overriding just fillPropertyMap would leave it sharing this
  // map, whose names come from whichever object filled it first.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

// Ends the chain of base calls: with no override the map stays empty and every id is refused.
void OdRxDispatchImpl<OdRxDictionary>::fillPropertyMap(OdRxDictionary* /*map*/) const {}

OdRxDictionaryPtr
OdRxDispatchImpl<OdRxDictionary>::propertyMapOf(OdRxDictionaryPtr& storage) const {
  if (storage.isNull()) {
    // The map is filled in a local and stored only when complete, so if filling throws, storage
    // stays null and the next call starts again. fillPropertyMap must not ask for propertyMap(),
    // because storage is still null and that would start another fill.
    OdRxDictionaryPtr map = OdRxDictionary::createObject();
    fillPropertyMap(map.get());
    storage = map;
  }
  return storage;
}

namespace OdRxPropValues {

// The make functions wrap a plain value in a new object, so changing the result does not touch the
// property it was read from.
OdRxObjectPtr makeBool(bool value) {
  OdVariant variant;
  variant.setBool(value);
  return OdRxVariant::createValue(variant);
}

OdRxObjectPtr makeInt32(OdInt32 value) {
  OdVariant variant;
  variant.setInt32(value);
  return OdRxVariant::createValue(variant);
}

OdRxObjectPtr makeDouble(double value) {
  OdVariant variant;
  variant.setDouble(value);
  return OdRxVariant::createValue(variant);
}

OdRxObjectPtr makeString(const OdString& value) {
  OdVariant variant;
  variant.setString(value);
  return OdRxVariant::createValue(variant);
}

// The read functions have no branch for null. A descriptor whose acceptsNull allows it has to
// handle null before calling them.
double readDouble(OdRxObject* value) {
  return OdRxVariant::castChecked(value)->getDouble();
}

OdString readString(OdRxObject* value) {
  return OdRxVariant::castChecked(value)->getString();
}

bool readBool(OdRxObject* value) {
  return OdRxVariant::castChecked(value)->getBool();
}

OdInt32 readInt32(OdRxObject* value) {
  return OdRxVariant::castChecked(value)->getInt32Value();
}

} // namespace OdRxPropValues
