/*
 * Forwards questions about id stubs to one installed implementation, held in an atomic pointer.
 * Each query loads the pointer once and works with that copy, so a removal during the call cannot
 * turn it null between test and use.
 */
#include "graphics/system/model/OdGsStubQueries.h"

#include <atomic>

namespace {

std::atomic<const OdGsStubQueries*> g_queries{nullptr};

const OdGsStubQueries* queriesFor(const OdDbStub* stub) noexcept {
  // The acquire load pairs with the release store in odgsSetStubQueries: a thread that sees the
  // pointer also sees the object as it was before installation.
  return stub ? g_queries.load(std::memory_order_acquire) : nullptr;
}

} // namespace

void odgsSetStubQueries(const OdGsStubQueries* queries) noexcept {
  g_queries.store(queries, std::memory_order_release);
}

const OdGsStubQueries* odgsStubQueries() noexcept {
  return g_queries.load(std::memory_order_acquire);
}

OdUInt32 odgsStubFlags(const OdDbStub* stub) noexcept {
  const OdGsStubQueries* queries = queriesFor(stub);
  return queries ? queries->flags(stub) : 0;
}

void odgsSetStubFlags(OdDbStub* stub, OdUInt32 mask) noexcept {
  if (const OdGsStubQueries* queries = queriesFor(stub))
    queries->setFlags(stub, mask);
}

void odgsClearStubFlags(OdDbStub* stub, OdUInt32 mask) noexcept {
  if (const OdGsStubQueries* queries = queriesFor(stub))
    queries->clearFlags(stub, mask);
}

OdDbStub* odgsStubOwner(const OdDbStub* stub) noexcept {
  const OdGsStubQueries* queries = queriesFor(stub);
  return queries ? queries->owner(stub) : nullptr;
}

OdRxObject* odgsStubDatabase(const OdDbStub* stub) noexcept {
  const OdGsStubQueries* queries = queriesFor(stub);
  return queries ? queries->database(stub) : nullptr;
}

OdDbStub* odgsRedirectedStub(const OdDbStub* stub) noexcept {
  const OdGsStubQueries* queries = queriesFor(stub);
  // The flag is tested first, so an unflagged stub never reaches redirectionTarget.
  if (!queries || (queries->flags(stub) & OdGsStubQueries::kRedirected) == 0)
    return nullptr;
  return queries->redirectionTarget(stub);
}
