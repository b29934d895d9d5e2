#pragma once
// The data storage of a database: the solid-model data of its objects (bytes by handle) and the
// schemas, schema-data pairs and search index that describe them in a 2013 drawing. The file
// formats (fileio/dwg/ds) read and write it; solid-model entities fill the table before a save
// and take their data after a load.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

#include <map>
#include <utility>

class OdDbDwgFiler;

namespace OdDs {

// One key of an index table and the record numbers stored under it.
struct SearchIndexItem {
  OdUInt64 m_key = 0;
  OdArray<OdInt64> m_recordNumbers;

  // Read and written by the data-storage file (fileio/dwg/ds); reading checks every count
  // against the bytes left in the section (OdError 5 beyond them).
  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer) const;
};

// The search data of one schema: the record numbers of its records and index tables over them.
struct SearchEntry {
  OdInt32 m_schemaIndex = 0;
  OdArray<OdInt64> m_recordNumbers;
  OdArray<OdArray<SearchIndexItem>> m_indexTables;

  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer) const;
};

} // namespace OdDs

struct OdDbDataStorage {
  // Ordered by handle as an unsigned number; a new entry goes after those of its handle.
  using AsmData = std::multimap<OdUInt64, OdBinaryData>;

  AsmData m_asmData;
  // The handles whose entries the current save put in.
  OdArray<OdUInt64> m_savedHandles;
  // Each an OdDs::Schema, in index order.
  OdArray<OdRxObjectPtr> m_schemas;
  OdArray<std::pair<OdInt32, OdInt32>> m_schemaDataPairs;
  OdArray<OdDs::SearchEntry> m_searchData;
};
