/*
 * Answers a class's type by forwarding to an installed function held in one atomic pointer.
 */
#include "database/core/scheme/OdDbDwgClassType.h"

#include <atomic>

namespace {

std::atomic<OdDbDwgClassTypeLookup> g_lookup{nullptr};

} // namespace

OdUInt16 oddbDwgClassType(const OdRxClass* objectClass) {
  // Loaded once, so the test and the call use the same pointer.
  const OdDbDwgClassTypeLookup lookup = g_lookup.load();
  return lookup && objectClass ? lookup(objectClass) : 0;
}

void oddbSetDwgClassTypeLookup(OdDbDwgClassTypeLookup lookup) {
  g_lookup.store(lookup);
}
