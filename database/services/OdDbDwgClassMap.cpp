#include "database/services/OdDbDwgClassMap.h"

#include "database/services/OdDbProxy.h"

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

OdUInt16 OdDbDwgClassMap::typeNumberOf(const OdRxClass* descriptor) const {
  if (!descriptor)
    return 0;
  if (isMember(descriptor)) {
    for (OdUInt16 code = 0; code < kNumEntries; ++code) {
      if (&m_entries[code] == descriptor)
        return code;
    }
  }
  if (descriptor == OdDbProxyEntity::classDescriptor())
    return 498;
  if (descriptor == OdDbProxyObject::classDescriptor())
    return 499;
  return 0;
}
