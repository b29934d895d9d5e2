/*
 * Keeps the class descriptors in one array whose index is the DWG type code. A code finds its
 * class by index, and a class finds its code by the distance of its address from the start of the
 * array, so no entry has to store its code.
 */
#include "database/services/OdDbDwgClassMap.h"

#include "database/services/OdDbProxy.h"

#include "database/services/internal/OdDbDwgClassMapEntry.h"
#include "runtime/objects/OdError.h"

#include <cstdint>

OdDbDwgClassMap::OdDbDwgClassMap() : m_entries(new Entry[kNumEntries]) {}

// Defaulted here because deleting the array needs the complete Entry, which the header only
// declares.
OdDbDwgClassMap::~OdDbDwgClassMap() = default;

OdRxClass* OdDbDwgClassMap::lookup(OdUInt16 typeCode) {
  return entryAt(typeCode);
}

OdDbDwgClassMap::Entry* OdDbDwgClassMap::entryAt(OdUInt16 typeCode) {
  if (typeCode >= kNumEntries)
    throw OdError(eInvalidInput);
  return &m_entries[typeCode];
}

bool OdDbDwgClassMap::isMember(const OdRxClass* descriptor) const {
  return entryIndex(descriptor) >= 0;
}

// The entries are one array: a descriptor is an entry when its address is that of an entry's
// descriptor part, found by its distance from the first one's.
OdInt32 OdDbDwgClassMap::entryIndex(const OdRxClass* descriptor) const {
  if (!descriptor || !m_entries)
    return -1;
  // Compared as integers, since ordering pointers into unrelated objects has no defined result.
  // The remainder test turns away addresses inside the array that are not the descriptor part of
  // an entry.
  const auto first = reinterpret_cast<std::uintptr_t>(static_cast<const OdRxClass*>(&m_entries[0]));
  const auto at = reinterpret_cast<std::uintptr_t>(descriptor);
  if (at < first || (at - first) % sizeof(Entry) != 0 ||
      (at - first) / sizeof(Entry) >= kNumEntries)
    return -1;
  return OdInt32((at - first) / sizeof(Entry));
}

OdUInt16 OdDbDwgClassMap::typeNumberOf(const OdRxClass* descriptor) const {
  if (!descriptor)
    return 0;
  if (const OdInt32 code = entryIndex(descriptor); code >= 0)
    return OdUInt16(code);
  if (descriptor == OdDbProxyEntity::classDescriptor())
    return 498;
  if (descriptor == OdDbProxyObject::classDescriptor())
    return 499;
  // Entry 0 gives 0 as well; isMember tells the two apart.
  return 0;
}
