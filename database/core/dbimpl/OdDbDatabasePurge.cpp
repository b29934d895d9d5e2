// Which objects could be purged: those no other object points at.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <vector>

namespace {

// Takes out of the candidates every id the filed object points at (soft and hard pointers),
// except the object's own id.
class PointerReferenceFiler : public OdIdFiler {
public:
  PointerReferenceFiler(OdDbDatabase* database, std::vector<OdDbObjectId>& candidates)
      : OdIdFiler(database), m_candidates(candidates) {}
  using OdIdFiler::addReference;

  OdDb::FilerType filerType() const override { return OdDb::kPurgeFiler; }
  void setFiledObject(const OdDbObjectId& id) { m_filedObject = id; }

  void writeSoftPointerId(const OdDbObjectId& id) override { referenced(id); }
  void writeHardPointerId(const OdDbObjectId& id) override { referenced(id); }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType type) override {
    if (type == OdDb::kSoftPointerRef || type == OdDb::kHardPointerRef)
      referenced(id);
  }

private:
  void referenced(const OdDbObjectId& id) {
    if (id.isNull() || id == m_filedObject)
      return;
    m_candidates.erase(std::remove(m_candidates.begin(), m_candidates.end(), id),
                       m_candidates.end());
  }

  std::vector<OdDbObjectId>& m_candidates;
  OdDbObjectId m_filedObject;
};

} // namespace

void OdDbDatabase::purgeIds(OdArray<OdDbObjectId>& ids) const {
  std::vector<OdDbObjectId> candidates(ids.begin(), ids.end());
  if (candidates.empty())
    return;
  OdDbDatabase* database = const_cast<OdDbDatabase*>(this);
  OdStaticRxObject<PointerReferenceFiler> filer(database, candidates);
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(this)->objectMap();
  std::vector<OdDbObjectId> objects;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
    objects.emplace_back(it.stub());
  for (const OdDbObjectId& id : objects) {
    if (candidates.empty())
      break;
    if (id.isErased())
      continue;
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    filer.setFiledObject(id);
    object->dwgOut(&filer);
  }
  OdArray<OdDbObjectId> left;
  for (const OdDbObjectId& id : ids) {
    if (std::find(candidates.begin(), candidates.end(), id) != candidates.end())
      left.append(id);
  }
  ids = left;
}
