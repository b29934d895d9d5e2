#pragma once
// Dispatch tables of the R12 file reader and writer: the constant columns, built at load without
// running code. The reader and writer interpret each row's data and numbers.

#include "runtime/OdTypes.h"

#include <cstddef>

class OdDbDatabaseImpl;
class OdDbObjectId;

// The symbol tables of a database in the order of oddwgR12SymbolTableIds.
enum OdDwgR12SymbolTable : OdInt32 {
  kR12NoSymbolTable = -1,
  kR12BlockTable = 0,
  kR12LayerTable,
  kR12TextStyleTable,
  kR12LinetypeTable,
  kR12ViewTable,
  kR12UcsTable,
  kR12ViewportTable,
  kR12RegAppTable,
  kR12DimStyleTable,
  kR12VxTable,
  kR12SymbolTableCount
};

// The address of one of the database's symbol-table ids.
using OdDwgR12SymbolTableIdAccessor = OdDbObjectId* (*)(OdDbDatabaseImpl* database);

// The table-id fields of the database implementation, one accessor each.
OdDbObjectId* oddwgBlockTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgLayerTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgTextStyleTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgLinetypeTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgViewTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgUcsTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgViewportTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgRegAppTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgDimStyleTableIdOf(OdDbDatabaseImpl* database);
OdDbObjectId* oddwgVxTableIdOf(OdDbDatabaseImpl* database);

// The accessor of each symbol table, indexed by OdDwgR12SymbolTable.
extern const OdDwgR12SymbolTableIdAccessor oddwgR12SymbolTableIds[kR12SymbolTableCount];

// A kind of symbol-table record: its class name, 36 bytes of constant data and the table that
// holds such records (kR12NoSymbolTable for the base record class).
struct OdDwgR12RecordKind {
  const OdChar* className;
  OdUInt8 data[36];
  OdDwgR12SymbolTable symbolTable;
};

inline constexpr std::size_t kR12RecordKindCount = 11;
extern const OdDwgR12RecordKind oddwgR12RecordKinds[kR12RecordKindCount];

// The constant data of a kind: the table's 32-byte sentinel, then the record size and the CRC
// mask of its records as 16-bit little-endian values (all zero for the base record kind).
inline constexpr std::size_t kR12SentinelSize = 32;
inline OdUInt16 oddwgR12RecordSize(const OdDwgR12RecordKind& kind) {
  return OdUInt16(kind.data[32] | (kind.data[33] << 8));
}
inline OdUInt16 oddwgR12RecordCrcMask(const OdDwgR12RecordKind& kind) {
  return OdUInt16(kind.data[34] | (kind.data[35] << 8));
}

// The byte strings that frame the sections of an R12 file: the entities section's begin
// sentinel; its end sentinel followed by the block table's begin sentinel; the blocks section's
// end sentinel, the begin and end sentinels of the extra entities section and the auxiliary
// header's begin sentinel; the auxiliary header's end sentinel. A section's or table's end
// sentinel is its begin sentinel with every bit inverted; the 32 bytes of each record kind are
// its table's end sentinel and the begin sentinel of what follows the table.
inline constexpr std::size_t kR12SentinelHalf = 16;
extern const OdUInt8 oddwgR12EntitiesBegin[16];
extern const OdUInt8 oddwgR12EntitiesEnd[32];
extern const OdUInt8 oddwgR12AuxLeadingBlock[64];
extern const OdUInt8 oddwgR12AuxEnd[16];
// The auxiliary header's CRC mask.
inline constexpr OdUInt16 kR12AuxCrcMask = 0xA904;

// The tables (by record kind: 1 block, 2 linetype, 3 layer, 4 text style, 5 view, 6 UCS,
// 7 viewport, 8 application, 9 dimension style, 10 VX) in the order of the table area and of the
// auxiliary header's list, and each table's code in that list.
inline constexpr std::size_t kR12TableCount = 10;
extern const OdInt32 oddwgR12FileTableOrder[kR12TableCount];
extern const OdInt16 oddwgR12AuxTableCodes[kR12TableCount];

// An entity class that the writer stores and its R12 entity code. Rows are sorted by class name
// in UTF-16 code-unit order.
struct OdDwgR12EntityWriterRow {
  const OdChar* className;
  OdInt32 entityCode;
};

inline constexpr std::size_t kR12EntityWriterCount = 36;
extern const OdDwgR12EntityWriterRow oddwgR12EntityWriters[kR12EntityWriterCount];

// The writer row of a class name (exact, case-sensitive match); null when the class has none or
// the name is null.
const OdDwgR12EntityWriterRow* oddwgR12FindEntityWriter(const OdChar* className);

// What the reader creates for an R12 entity code: the class name (empty for an unused code) and
// a number that the reader interprets.
struct OdDwgR12EntityReaderRow {
  const OdChar* className;
  OdInt32 number;
};

// Indexed by entity code - 1.
inline constexpr std::size_t kR12EntityReaderCount = 24;
extern const OdDwgR12EntityReaderRow oddwgR12EntityReaders[kR12EntityReaderCount];

// The reader row of an entity code read from a file; null for codes outside 1 to 24.
const OdDwgR12EntityReaderRow* oddwgR12EntityReader(OdInt32 entityCode);
