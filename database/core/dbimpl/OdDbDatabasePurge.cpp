// Which objects could be purged (nothing reaches them by a hard pointer or hard ownership), and
// how many hard references reach each of a set of objects: one walk from the header through
// ownership, filing each object once through an id filer.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/RxObjectImpl.h"

#include <map>
#include <vector>

namespace {

constexpr OdUInt32 kQueued = OdDbStub::kWritten;
constexpr OdUInt32 kReferenced = OdDbStub::kHardPointerTarget;

// Sees only the ids of the objects filed through it: ownership queues the owned object once
// (the walk files it later), and hard pointers and hard ownership mark their targets as
// referenced. Soft pointers do not keep an object.
class OdDbPurgeFiler : public OdIdFiler {
public:
  explicit OdDbPurgeFiler(OdDbDatabase* database) : OdIdFiler(database) {}
  using OdIdFiler::addReference;

  OdDb::FilerType filerType() const override { return OdDb::kPurgeFiler; }

  void writeSoftOwnershipId(const OdDbObjectId& id) override {
    addReference(id, OdDb::kSoftOwnershipRef);
  }
  void writeHardOwnershipId(const OdDbObjectId& id) override {
    addReference(id, OdDb::kHardOwnershipRef);
  }
  void writeHardPointerId(const OdDbObjectId& id) override {
    addReference(id, OdDb::kHardPointerRef);
  }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType type) override {
    if (id.isNull() || id.isErased())
      return;
    const bool owning = type == OdDb::kSoftOwnershipRef || type == OdDb::kHardOwnershipRef;
    const bool hard = type == OdDb::kHardPointerRef || type == OdDb::kHardOwnershipRef;
    OdDbStub* stub = id.stub();
    if (stub->database() == m_pDatabase) {
      if (owning && !stub->hasFlag(kQueued)) {
        m_pending.push_back(id);
        stub->setFlags(kQueued);
      }
    } else {
      // Another database's owned objects are walked as they are; its pointers count where
      // their redirection leads into this database.
      if (owning)
        m_pending.push_back(id);
      if (type != OdDb::kHardPointerRef && type != OdDb::kHardOwnershipRef)
        return;
      stub = id.resolveRedirection().stub();
      if (!stub || stub->database() != m_pDatabase)
        return;
    }
    if (hard) {
      stub->setFlags(kReferenced);
      counted(stub);
    }
  }

  // The next object to file; null at the end.
  bool next(OdDbObjectId& id) {
    if (m_taken == m_pending.size())
      return false;
    id = m_pending[m_taken++];
    return true;
  }

protected:
  virtual void counted(OdDbStub*) {}

private:
  std::vector<OdDbObjectId> m_pending;
  std::size_t m_taken = 0;
};

// The purge filer that also counts the hard references to the stubs of its map.
class OdDbCountFiler : public OdDbPurgeFiler {
public:
  using OdDbPurgeFiler::OdDbPurgeFiler;
  std::map<OdDbStub*, OdInt32*> m_counts;

protected:
  void counted(OdDbStub* stub) override {
    const auto found = m_counts.find(stub);
    if (found != m_counts.end())
      ++*found->second;
  }
};

// Clears the two walk bits on every stub of the database when the walk ends, however it ends.
class WalkMarks {
public:
  explicit WalkMarks(const OdDbDatabase* database) : m_pDatabase(database) {}
  ~WalkMarks() {
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(m_pDatabase)->objectMap();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      it.stub()->clearFlags(kQueued | kReferenced);
  }
  WalkMarks(const WalkMarks&) = delete;
  WalkMarks& operator=(const WalkMarks&) = delete;

private:
  const OdDbDatabase* m_pDatabase;
};

// Files the header, then every object reached through ownership, once each.
void walk(OdDbDatabase* database, OdDbPurgeFiler& filer) {
  OdDbDatabaseImpl::getImpl(database)->writeDwgHeader(&filer);
  OdDbObjectId id;
  while (filer.next(id)) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (!object.isNull())
      object->dwgOut(&filer);
  }
}

} // namespace

void OdDbDatabase::purge(OdArray<OdDbObjectId>& ids) const {
  if (ids.isEmpty())
    return;
  OdDbDatabase* database = const_cast<OdDbDatabase*>(this);
  const WalkMarks marks(this);
  OdStaticRxObject<OdDbPurgeFiler> filer(database);
  walk(database, filer);
  OdArray<OdDbObjectId> left;
  for (const OdDbObjectId& id : ids) {
    if (id.isNull() || !id.stub()->hasFlag(kReferenced))
      left.append(id);
  }
  ids = left;
}

void OdDbDatabase::countHardReferences(const OdArray<OdDbObjectId>& ids, OdInt32* counts) const {
  if (!counts)
    return;
  OdDbDatabase* database = const_cast<OdDbDatabase*>(this);
  const WalkMarks marks(this);
  OdStaticRxObject<OdDbCountFiler> filer(database);
  for (OdUInt32 i = 0; i < ids.length(); ++i) {
    if (!ids[i].isErased())
      filer.m_counts[ids[i].stub()] = counts + i;
  }
  walk(database, filer);
}
