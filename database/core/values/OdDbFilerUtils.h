#pragma once
// Small shared operations around the filers: the group-code kind table, the id array writer, a
// raw 8-byte stream read, and the DWG filing of dates and of result buffers.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDwgFiler;
class OdJulianDateTime;
class OdResBuf;
class OdStreamBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// Same alias as the object base declares.
using OdDbObjectIdArray = OdArray<OdDbObjectId>;

// The value kind of a DXF group code.
enum class OdDxfValueKind : OdUInt8 {
  NoValue = 0,
  SymbolName = 1,
  Text = 2,
  Boolean = 3,
  Int8 = 4,
  Int16 = 5,
  Int32 = 6,
  Real = 7,
  Angle = 8,
  Point = 9,
  Binary = 10,
  LayerName = 11,
  HandleText = 12,
  ObjectHandle = 13,
  SoftPointer = 14,
  HardPointer = 15,
  SoftOwner = 16,
  HardOwner = 17,
  Int64 = 18
};

// The kind of a group code; codes outside -6..479, 1000..1071 and 5000..5020 have none.
OdDxfValueKind oddbDxfCodeValueType(int groupCode);

// A file filer gets every id that is not erased as a soft pointer and then their count (32-bit);
// every other filer gets the array's length first and then every id.
void oddbWriteIdArray(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids);

// Eight bytes through the stream's byte reader, as one little-endian 64-bit value.
OdUInt64 odrxStreamReadRaw64(OdStreamBuf* stream);

// A date as two 32-bit integers, the Julian day then the milliseconds of the day. The reader
// stores milliseconds of 86400000 or more (compared unsigned) as 86399999.
OdJulianDateTime oddbReadJulianDate(OdDbDwgFiler* filer);
void oddbWriteJulianDate(OdDbDwgFiler* filer, const OdJulianDateTime& date);

// One result buffer (not its next): the group code as a 16-bit integer, then the value by the
// code's kind. Binary chunks are a 32-bit length and the bytes; ids go through the reference
// writers of their kind (handle text and soft pointers as soft pointers), looked up by handle in
// the filer's database (OdError 122 without one); a 5011 buffer writes its colour in the filer's
// colour form. Other codes without a value write nothing more.
void oddbDwgOutResBuf(OdDbDwgFiler* filer, const OdResBuf* buffer);
// The reading counterpart: a new buffer owned by the caller. A code without a value other than
// 5011 and -6..0 throws OdError 67; a negative chunk length OdError 83.
OdResBufPtr oddbReadResBuf(OdDbDwgFiler* filer);
