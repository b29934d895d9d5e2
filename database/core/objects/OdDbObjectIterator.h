#pragma once
// Iterators over the entities an entity container owns: over its paged list of ids, over the
// same list while it holds entity pointers (an owner not yet in a database), and over a chain of
// entities linked to each other (the form older files keep until it is converted). The iterators
// hold no reference on the container, which must outlive them.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdLinkedArray.h"
#include "runtime/objects/RxObject.h"

#include <memory>
#include <set>

class OdDbObject;

using OdDbObjectIdLinkedArray = OdLinkedArray<OdDbObjectId, OdMemoryAllocator<OdDbObjectId>>;

class OdDbObjectIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectIterator);

public:
  virtual void start(bool atBeginning = true, bool skipErased = true) = 0;
  // Whether the iterator stands on no entry.
  virtual bool done() const = 0;
  // The current entry's id; the null id when done.
  virtual OdDbObjectId objectId() const = 0;
  // The current entity opened in the mode (no class check); null when done or when it does not
  // open. Callers above the database core cast to OdDbEntity.
  virtual OdSmartPtr<OdDbObject> entity(OdDb::OpenMode mode = OdDb::kForRead,
                                        bool openErasedEntity = false) = 0;
  virtual void step(bool forward = true, bool skipErased = true) = 0;
  // Moves to the entity (OdError 61 when it is not open) or id; whether it stands on it.
  virtual bool seek(const OdDbObject* entity) = 0;
  virtual bool seek(const OdDbObjectId& id) = 0;

  // Copying into an iterator: OdError 4.
  void copyFromObject(const OdRxObject* source) override;
};
using OdDbObjectIteratorPtr = OdSmartPtr<OdDbObjectIterator>;

// Over a paged list of ids.
class OdDbObjectIteratorImpl : public OdDbObjectIterator {
public:
  // A new iterator, done until started. OdError 20 for a null list.
  static OdDbObjectIteratorPtr createObject(const OdDbObjectIdLinkedArray* list);

  void start(bool atBeginning, bool skipErased) override;
  bool done() const override;
  OdDbObjectId objectId() const override;
  OdSmartPtr<OdDbObject> entity(OdDb::OpenMode mode, bool openErasedEntity) override;
  void step(bool forward, bool skipErased) override;
  bool seek(const OdDbObject* entity) override;
  bool seek(const OdDbObjectId& id) override;
  // Moves in the direction while the current id counts as erased.
  virtual void skipErased(bool forward);

  OdRxClass* getRxClass() const override { return OdDbObjectIterator::classDescriptor(); }
  OdRxObjectPtr cloneObject() const override;

protected:
  explicit OdDbObjectIteratorImpl(const OdDbObjectIdLinkedArray* list) noexcept : m_pList(list) {}

  const OdDbObjectIdLinkedArray* m_pList;
  OdDbObjectIdLinkedArray::Position m_position;
};

// Over a paged list of entity pointers: never skips, yields no ids.
class OdDbNonDBROObjectIteratorImpl : public OdDbObjectIteratorImpl {
public:
  static OdDbObjectIteratorPtr createObject(const OdDbObjectIdLinkedArray* list);

  // OdError 4.
  OdDbObjectId objectId() const override;
  // The stored entity, whatever the arguments.
  OdSmartPtr<OdDbObject> entity(OdDb::OpenMode mode, bool openErasedEntity) override;
  // By pointer identity.
  bool seek(const OdDbObject* entity) override;
  void skipErased(bool forward) override;
  OdRxObjectPtr cloneObject() const override;

  // The entry of a pointer list that holds the entity, and back.
  static OdDbObjectId entryOf(OdDbObject* entity) noexcept;
  static OdDbObject* objectOf(const OdDbObjectId& entry) noexcept;

protected:
  using OdDbObjectIteratorImpl::OdDbObjectIteratorImpl;
};

// Over a chain of entities linked by their previous and next links. A chain that comes back to
// an entity already walked ends there.
class OdDbAc15ListObjectIteratorImpl : public OdDbObjectIterator {
public:
  static OdDbObjectIteratorPtr createObject(const OdDbObjectId& firstId,
                                            const OdDbObjectId& lastId);

  void start(bool atBeginning, bool skipErased) override;
  bool done() const override;
  OdDbObjectId objectId() const override;
  OdSmartPtr<OdDbObject> entity(OdDb::OpenMode mode, bool openErasedEntity) override;
  void step(bool forward, bool skipErased) override;
  bool seek(const OdDbObject* entity) override;
  bool seek(const OdDbObjectId& id) override;
  void skipErased(bool forward);

  OdRxClass* getRxClass() const override { return OdDbObjectIterator::classDescriptor(); }
  OdRxObjectPtr cloneObject() const override;

protected:
  OdDbAc15ListObjectIteratorImpl(const OdDbObjectId& firstId, const OdDbObjectId& lastId) noexcept
      : m_firstId(firstId), m_lastId(lastId) {}

private:
  // The current entity's link in the direction; the null id when it does not open (`throwOnFail`
  // false) or has no link, or when the link leads back into the walk.
  void follow(bool forward, bool throwOnFail);

  OdDbObjectId m_currentId;
  OdDbObjectId m_firstId;
  OdDbObjectId m_lastId;
  // The entities walked in the current direction, which a damaged chain may link back to.
  std::shared_ptr<std::set<OdDbStub*>> m_pVisited;
  bool m_bVisitedForward = true;
};

// The entity links an entity keeps while its owner is filed in the chained form; false when the
// object has none.
bool oddbGetEntityLinks(const OdDbObject* object, OdDbObjectId& previous, OdDbObjectId& next);
// Whether the object is an entity (its implementation says so).
bool oddbIsEntity(const OdDbObject* object);
