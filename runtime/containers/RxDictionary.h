#pragma once
// OdRxDictionary: a map from OdString keys to counted objects. Every entry has a small id that
// stays its own until the entry is removed; entries are reached by key (in key order) or by id (in
// insertion order).

#include "runtime/OdTypes.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdRxDictionaryIterator : public OdRxIterator {
  OD_RX_DECLARE_CLASS(OdRxDictionaryIterator);

public:
  // The current entry's key; OdError_InvalidIndex when no entry is current.
  virtual OdString key() const = 0;
  // The current entry's id; OdError_InvalidIndex when no entry is current.
  virtual OdUInt32 id() const = 0;
};

using OdRxDictionaryIteratorPtr = OdSmartPtr<OdRxDictionaryIterator>;

// Iteration types of OdRxDictionary::newIterator.
enum OdRxDictIterType : OdInt32 {
  kOdRxDictKeyOrder = 0,
  kOdRxDictIdOrder = 1,
  kOdRxDictIdOrderReversed = 2,
};

class OdRxDictionary : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxDictionary);

public:
  // The id of absent keys.
  static constexpr OdUInt32 kNoId = 0xFFFFFFFFu;

  // Accepted and ignored.
  virtual void reserveHint(OdUInt32 entryCount) = 0;
  // Null for an erased entry or an id beyond the entries.
  virtual OdRxObjectPtr getById(OdUInt32 id) const = 0;
  virtual OdRxObjectPtr getByKey(const OdString& key) const = 0;
  // Replaces the entry's object and returns the previous one; OdError 26 for an id beyond the
  // entries. The entry's key is kept.
  virtual OdRxObjectPtr putById(OdUInt32 id, OdRxObject* object) = 0;
  // Replaces the object under the key (keeping the stored key) or adds an entry; returns the
  // previous object or null. The entry's id goes to `id` when it is not null.
  virtual OdRxObjectPtr putByKey(const OdString& key, OdRxObject* object,
                                 OdUInt32* id = nullptr) = 0;
  // Gives the entry a new key (another entry may already have it); false for a bad id.
  virtual bool renameById(OdUInt32 id, const OdString& newKey) = 0;
  virtual OdRxObjectPtr removeById(OdUInt32 id) = 0;
  virtual OdRxObjectPtr removeByKey(const OdString& key) = 0;
  virtual bool hasId(OdUInt32 id) const = 0;
  virtual bool hasKey(const OdString& key) const = 0;
  // kNoId for an absent key.
  virtual OdUInt32 idOf(const OdString& key) const = 0;
  // An erased entry keeps its last key; OdError_InvalidIndex for an id beyond the entries.
  virtual OdString keyOf(OdUInt32 id) const = 0;
  virtual OdUInt32 entryCount() const = 0;
  // An iterator of type 0, 1 or 2 (OdRxDictIterType); null for any other type. The iterator holds
  // the dictionary's lock for its whole life.
  virtual OdRxDictionaryIteratorPtr newIterator(OdInt32 type) = 0;
  virtual bool isCaseSensitive() const = 0;
};

using OdRxDictionaryPtr = OdSmartPtr<OdRxDictionary>;
