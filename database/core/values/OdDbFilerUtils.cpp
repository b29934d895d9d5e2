#include "database/core/values/OdDbFilerUtils.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/values/OdJulianDateTime.h"

#include <array>

namespace {

// Three byte tables: -6..479, 1000..1071 and 5000..5020.
constexpr int kLowFirst = -6;
constexpr int kLowLast = 479;
constexpr int kXDataFirst = 1000;
constexpr int kXDataLast = 1071;
constexpr int kEngineFirst = 5000;
constexpr int kEngineLast = 5020;

template <int First, int Last>
constexpr std::array<OdDxfValueKind, Last - First + 1> buildKindTable() {
  std::array<OdDxfValueKind, Last - First + 1> table{};
  struct Row {
    int first;
    int last;
    OdDxfValueKind kind;
  };
  constexpr Row kRows[] = {
#define OD_DXF_CODE_KIND(first, last, kind) {first, last, OdDxfValueKind::kind},
#include "database/core/values/OdDxfCodeKinds.def"
  };
  for (const Row& row : kRows) {
    for (int code = row.first; code <= row.last; ++code) {
      if (code >= First && code <= Last)
        table[code - First] = row.kind;
    }
  }
  return table;
}

constexpr auto kLowKinds = buildKindTable<kLowFirst, kLowLast>();
constexpr auto kXDataKinds = buildKindTable<kXDataFirst, kXDataLast>();
constexpr auto kEngineKinds = buildKindTable<kEngineFirst, kEngineLast>();

} // namespace

OdDxfValueKind oddbDxfCodeValueType(int groupCode) {
  if (groupCode >= kLowFirst && groupCode <= kLowLast)
    return kLowKinds[groupCode - kLowFirst];
  if (groupCode >= kXDataFirst && groupCode <= kXDataLast)
    return kXDataKinds[groupCode - kXDataFirst];
  if (groupCode >= kEngineFirst && groupCode <= kEngineLast)
    return kEngineKinds[groupCode - kEngineFirst];
  return OdDxfValueKind::NoValue;
}

void oddbWriteIdArray(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids) {
  if (filer->filerType() == OdDb::kFileFiler) {
    // A file keeps the ids in the handle stream, apart from the count in the data stream, so the
    // count of the ids actually written can follow them.
    OdInt32 written = 0;
    for (const OdDbObjectId& id : ids) {
      if (id.isErased())
        continue;
      filer->writeSoftPointerId(id);
      ++written;
    }
    filer->writeInt32(written);
    return;
  }
  filer->writeInt32(OdInt32(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeSoftPointerId(id);
}

OdUInt64 odrxStreamReadRaw64(OdStreamBuf* stream) {
  OdUInt8 bytes[8];
  stream->getBytes(bytes, sizeof(bytes));
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

namespace {

constexpr OdUInt32 kLastMillisecondOfDay = 86399999;
constexpr int kColorCode = 5011;

bool holdsId(int groupCode) {
  return groupCode == -1 || groupCode == -2 || groupCode == 5006;
}

} // namespace

OdJulianDateTime oddbReadJulianDate(OdDbDwgFiler* filer) {
  const auto julianDay = static_cast<OdUInt32>(filer->readInt32());
  auto msec = static_cast<OdUInt32>(filer->readInt32());
  if (msec > kLastMillisecondOfDay)
    msec = kLastMillisecondOfDay;
  OdJulianDateTime date;
  date.setJulianDate(julianDay, msec);
  return date;
}

void oddbWriteJulianDate(OdDbDwgFiler* filer, const OdJulianDateTime& date) {
  filer->writeInt32(static_cast<OdInt32>(date.julianDay()));
  filer->writeInt32(static_cast<OdInt32>(date.msecsPastMidnight()));
}

void oddbWriteResBuf(OdDbDwgFiler* filer, const OdResBuf* buffer) {
  const int groupCode = buffer->groupCode();
  filer->writeInt32(groupCode);
  if (groupCode == kColorCode) {
    buffer->getColor()->dwgOutFullColor(filer);
    return;
  }
  if (holdsId(groupCode)) {
    filer->writeHardPointerId(buffer->storedObjectId());
    return;
  }
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::NoValue:
    if (groupCode != OdResBuf::kRtNone)
      throw OdError_InvalidResBuf();
    return;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    filer->writeString(buffer->getString());
    return;
  case OdDxfValueKind::Boolean:
    filer->writeBool(buffer->getBool());
    return;
  case OdDxfValueKind::Int8:
  case OdDxfValueKind::Int16:
    filer->writeInt16(buffer->getInt16());
    return;
  case OdDxfValueKind::Int32:
    filer->writeInt32(buffer->getInt32());
    return;
  case OdDxfValueKind::Int64:
    filer->writeInt64(buffer->getInt64());
    return;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    filer->writeDouble(buffer->getDouble());
    return;
  case OdDxfValueKind::Point:
    filer->writePoint3d(buffer->getPoint3d());
    return;
  case OdDxfValueKind::Binary: {
    const OdBinaryData& chunk = buffer->getBinaryChunk();
    filer->writeBinaryChunk(chunk.asArrayPtr(), chunk.length());
    return;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    filer->writeDbHandle(buffer->getHandle());
    return;
  }
}

OdResBufPtr oddbReadResBuf(OdDbDwgFiler* filer) {
  const int groupCode = filer->readInt32();
  OdResBufPtr buffer = OdResBuf::newRb(groupCode);
  if (groupCode == kColorCode) {
    OdCmColor color;
    color.dwgInFullColor(filer);
    buffer->setColor(color);
    return buffer;
  }
  if (holdsId(groupCode)) {
    buffer->setObjectId(filer->readHardPointerId());
    return buffer;
  }
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::NoValue:
    if (groupCode != OdResBuf::kRtNone)
      throw OdError_InvalidResBuf();
    break;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    buffer->setString(filer->readString());
    break;
  case OdDxfValueKind::Boolean:
    buffer->setBool(filer->readBool());
    break;
  case OdDxfValueKind::Int8:
    buffer->setInt8(static_cast<OdInt8>(filer->readInt16()));
    break;
  case OdDxfValueKind::Int16:
    buffer->setInt16(filer->readInt16());
    break;
  case OdDxfValueKind::Int32:
    buffer->setInt32(filer->readInt32());
    break;
  case OdDxfValueKind::Int64:
    buffer->setInt64(filer->readInt64());
    break;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    buffer->setDouble(filer->readDouble());
    break;
  case OdDxfValueKind::Point:
    buffer->setPoint3d(filer->readPoint3d());
    break;
  case OdDxfValueKind::Binary: {
    OdBinaryData chunk;
    filer->readBinaryChunk(chunk);
    buffer->setBinaryChunk(chunk);
    break;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    buffer->setHandle(filer->readDbHandle());
    break;
  }
  return buffer;
}
