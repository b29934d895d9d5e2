/*
 * Supplies a database's file dependency manager in a form that holds nothing, so callers can walk
 * or query it without special cases.
 */
#include "database/services/OdFileDependencyManager.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// A manager without entries.
class OdFileDependencyManagerImpl : public OdFileDependencyManager {
public:
  OdInt32 entryCount() const override { return 0; }
  OdResult getEntryAt(OdInt32, OdFileDependencyInfoPtr& entry, bool) override {
    // Lets go of whatever the caller passed in, so a failed lookup leaves no stale entry behind.
    entry.release();
    return eInvalidIndex;
  }
  void startIteration(const OdString&, bool, bool, bool) override {}
  OdInt32 nextEntry() override { return 0; }
  void collectFeatures(OdSmartPtr<OdRxDictionary>& features) override {
    features = OdRxDictionary::createObject();
  }
  void detachNestedEntries() override {}
};

} // namespace

OdFileDependencyManagerPtr oddbGetFileDependencyManager(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  OdRxObjectPtr& slot = OdDbDatabaseImpl::getImpl(database)->m_pFileDependencyManager;
  // The slot is a reference into the database's implementation object, so filling it here makes
  // later calls return the same manager.
  if (slot.isNull())
    slot = OdRxObjectImpl<OdFileDependencyManagerImpl>::createObject();
  return OdFileDependencyManagerPtr(static_cast<OdFileDependencyManager*>(slot.get()));
}
