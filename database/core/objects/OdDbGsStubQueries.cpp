/*
 * Lets the graphics cache ask about database id stubs through an interface of its own, without
 * depending on the stub class. One shared object forwards each query to the stub it is given, and
 * installing or removing it sets or clears the graphics system's pointer.
 */
#include "database/core/objects/OdDbGsStubQueries.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "graphics/system/model/OdGsStubQueries.h"

namespace {

// Flag masks pass through the adapter unconverted, so the bit values on both sides must be equal;
// a mismatch stops the build here.
static_assert(OdUInt32(OdGsStubQueries::kRedirected) == OdUInt32(OdDbStub::kRedirected));
static_assert(OdUInt32(OdGsStubQueries::kNoLock) == OdUInt32(OdDbStub::kNoLock));

class DbStubQueries final : public OdGsStubQueries {
public:
  OdUInt32 flags(const OdDbStub* stub) const override { return stub->flags(); }
  void setFlags(OdDbStub* stub, OdUInt32 mask) const override { stub->setFlags(mask); }
  void clearFlags(OdDbStub* stub, OdUInt32 mask) const override { stub->clearFlags(mask); }
  OdDbStub* owner(const OdDbStub* stub) const override { return stub->owner().stub(); }
  OdRxObject* database(const OdDbStub* stub) const override { return stub->database(); }
  OdDbStub* redirectionTarget(const OdDbStub* stub) const override {
    return stub->associatedStub();
  }
};

} // namespace

const OdGsStubQueries& oddbGsStubQueries() noexcept {
  // Built on the first call and kept until the program exits, so the installed address stays
  // valid.
  static const DbStubQueries queries;
  return queries;
}

void oddbInstallGsStubQueries() {
  odgsSetStubQueries(&oddbGsStubQueries());
}

void oddbRemoveGsStubQueries() {
  odgsSetStubQueries(nullptr);
}
