#pragma once
// OdDbDwgClassMap: the descriptors of the core database classes, indexed by their DWG object
// type code (0 to 82). The database module owns the map; the classes' descriptor pointers point
// at its entries while the classes are registered.

#include "runtime/OdTypes.h"

#include <memory>

class OdRxClass;

class OdDbDwgClassMap {
public:
  static constexpr OdUInt16 kNumEntries = 83;

  // A class descriptor that is not reference-counted: it lives as long as the map
  // (database/services/internal/OdDbDwgClassMapEntry.h).
  class Entry;

  // Entries with no names, parent or module, zero versions and flags, and a pseudo-constructor
  // that makes nothing.
  OdDbDwgClassMap();
  ~OdDbDwgClassMap();
  OdDbDwgClassMap(const OdDbDwgClassMap&) = delete;
  OdDbDwgClassMap& operator=(const OdDbDwgClassMap&) = delete;

  // The entry of a type code; OdError 5 for codes from 83 on.
  OdRxClass* lookup(OdUInt16 typeCode);
  Entry* entryAt(OdUInt16 typeCode);
  // Whether the descriptor is one of the map's entries.
  bool isMember(const OdRxClass* descriptor) const;
  // The DWG object type of a class: its entry's code, 498 for the proxy entity class, 499 for
  // the proxy object class, 0 for any other class.
  OdUInt16 typeNumberOf(const OdRxClass* descriptor) const;

private:
  // The entry's type code, or -1 for a descriptor that is no entry.
  OdInt32 entryIndex(const OdRxClass* descriptor) const;

  std::unique_ptr<Entry[]> m_entries;
};

// The class map of the database module; null while there is no module.
OdDbDwgClassMap* oddbDwgClassMap();
