#pragma once
// OdXDataBlock: the extended data of one object, every application's entry back to back in one
// byte array.
//   by id:   the application's OdDbObjectId (pointer width), 16-bit data size, items
//   by name: 16-bit name length n, n narrow characters, 16-bit data size, items
// Items are in the legacy layout (narrow strings) or the release-26 layout (UTF-16 strings).

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdXDataIterator.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

// A transient view of one entry.
class OdXDataEntry {
public:
  OdDbObjectId m_appId;
  OdUInt32 m_dataSize = 0;
  // The items: inside the block while iterating, or the caller's bytes when storing.
  const OdUInt8* m_pData = nullptr;
  // Offset of the items in the block (set by nextEntry).
  OdUInt32 m_dataOffset = 0;

  // The stored narrow name of a by-name entry, or the name to store.
  OdString m_appName;

  // The application's name: the stored name, or the registration record's name.
  OdString appName() const;

  // An iterator over the entry's items in the block.
  OdXDataIteratorPtr newIterator(OdBinaryData& block, bool legacy, bool idForm = false) const;
};

class OdXDataBlock {
public:
  static constexpr OdUInt32 kIdEntryHeader = sizeof(OdDbObjectId) + 2;

  OdBinaryData m_bytes;
  OdUInt8 m_byId = 0;
  OdUInt8 m_legacy = 0;

  bool isEmpty() const noexcept { return m_bytes.isEmpty(); }
  // false at the end; otherwise fills the entry and moves the position past it. An entry whose
  // declared size runs past the block ends the walk.
  bool nextEntry(OdUInt32& position, OdXDataEntry& entry) const;
  // The position of the first entry of the application (ignoring case), or the block's length.
  OdUInt32 findEntry(const OdString& name) const;
  bool hasEntry(const OdString& name, OdXDataEntry& entry) const;
  // The entry's length at the position; 0 at or past the end.
  OdUInt32 entrySize(OdUInt32 position) const;
  // Makes the entry at the position take `newLength` bytes (0xCD filler when growing; an entry
  // is inserted at the end); returns its address, or null for length 0.
  OdUInt8* resizeEntry(OdUInt32 position, OdUInt32 newLength);
  // Stores the entry at the position (replacing the one there or appending at the end). Size 0
  // removes it. By id: 122 without a database when the id must be looked up, 126 when the
  // application is not registered; by name: 126 for an empty name. Items not given are left for
  // the caller at entry.m_dataOffset.
  void setEntry(OdUInt32 position, OdXDataEntry& entry, OdDbDatabase* database);
  // Re-encodes every entry's items into the requested layout.
  void convertForm(bool legacy, OdDbDatabase* database);
};
