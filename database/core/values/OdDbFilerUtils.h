#pragma once
// Small shared operations around the filers: the group-code kind table, the id array writer and a
// raw 8-byte stream read.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

class OdDbDwgFiler;
class OdStreamBuf;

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
