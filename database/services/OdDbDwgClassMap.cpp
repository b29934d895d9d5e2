#include "database/services/OdDbDwgClassMap.h"

#include "database/services/internal/OdDbDwgClassMapEntry.h"
#include "runtime/objects/OdError.h"

OdDbDwgClassMap::OdDbDwgClassMap() : m_entries(new Entry[kNumEntries]) {}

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
  for (OdUInt16 i = 0; i < kNumEntries; ++i) {
    if (&m_entries[i] == descriptor)
      return true;
  }
  return false;
}
