/*
 * Files single values through a DWG filer: result buffers, Julian dates and object id arrays, plus
 * raw 64-bit integers from a stream. The kind lookup drives both result buffer functions: the
 * writer puts out the group code and switches on its kind, and the reader takes the code back,
 * looks up the same kind and runs the mirrored branch. A change to one branch therefore has to be
 * made in both directions. Nothing is kept between calls.
 */
#include "database/core/values/OdDbFilerUtils.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDxfCodeKindTable.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/values/OdJulianDateTime.h"

#include <algorithm>
#include <array>

namespace {

constexpr auto kLowKinds = oddbDxfKindTable<kOdDxfKindLowFirst, kOdDxfKindLowLast>();
constexpr auto kXDataKinds = oddbDxfKindTable<kOdDxfKindXDataFirst, kOdDxfKindXDataLast>();
constexpr auto kEngineKinds = oddbDxfKindTable<kOdDxfKindEngineFirst, kOdDxfKindEngineLast>();

} // namespace

// Subtracting the first code of the matching range turns the code into an index, which also makes
// negative codes valid: with the low range starting at -6, code -6 is entry 0 and code 10 is entry
// 16. A code in a gap, such as 600, falls through to NoValue.
OdDxfValueKind oddbDxfCodeValueType(int groupCode) {
  if (groupCode >= kOdDxfKindLowFirst && groupCode <= kOdDxfKindLowLast)
    return kLowKinds[groupCode - kOdDxfKindLowFirst];
  if (groupCode >= kOdDxfKindXDataFirst && groupCode <= kOdDxfKindXDataLast)
    return kXDataKinds[groupCode - kOdDxfKindXDataFirst];
  if (groupCode >= kOdDxfKindEngineFirst && groupCode <= kOdDxfKindEngineLast)
    return kEngineKinds[groupCode - kOdDxfKindEngineFirst];
  return OdDxfValueKind::NoValue;
}

void oddbWriteIdArray(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids) {
  if (filer->filerType() == OdDb::kFileFiler) {
    // A file keeps the ids in the handle stream, apart from the count in the data stream, so the
    // count of the ids actually written can follow them.
    OdInt32 written = 0;
    for (const OdDbObjectId& id : ids) {
      // Skipped ids are not counted either: of five ids with two erased, three are written,
      // followed by the number 3.
      if (id.isErased())
        continue;
      filer->writeSoftPointerId(id);
      ++written;
    }
    filer->writeInt32(written);
    return;
  }
  // Here erased ids are written too, so the length put in front matches the ids that follow.
  filer->writeInt32(OdInt32(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeSoftPointerId(id);
}

OdUInt64 odrxStreamReadRaw64(OdStreamBuf* stream) {
  OdUInt8 bytes[8];
  stream->getBytes(bytes, sizeof(bytes));
  OdUInt64 value = 0;
  // Going from the last byte to the first leaves bytes[0] lowest whatever the host's byte order:
  // 01 02 followed by six zeros gives 0x0201.
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

namespace {

constexpr OdUInt32 kLastMillisecondOfDay = 86399999;
// The kind lookup reports NoValue for this code, so the writer and the reader each test for it by
// number.
constexpr int kColorCode = 5011;

} // namespace

OdJulianDateTime oddbReadJulianDate(OdDbDwgFiler* filer) {
  const auto julianDay = static_cast<OdUInt32>(filer->readInt32());
  // As unsigned, a negative count becomes huge and is cut by the same test: -1 reads as 4294967295
  // and ends as 86399999.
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

namespace {

// Byte arrays whose length comes from the data are read in steps, so that a damaged length runs
// into the end of the data instead of allocating for it.
constexpr OdUInt32 kReadChunk = 0x10000;

void readByteArray(OdDbDwgFiler* filer, OdInt32 length, OdBinaryData& bytes) {
  // Tested before the casts below, which would turn -1 into a length of almost 4 GiB.
  if (length < 0)
    throw OdError(eObjectImproperlyRead);
  bytes.clear();
  for (OdUInt32 done = 0; done < static_cast<OdUInt32>(length);) {
    // A length of 100000 takes two steps, 65536 and then 34464 bytes; a length of 0 takes none and
    // leaves the array empty.
    const OdUInt32 step = std::min(static_cast<OdUInt32>(length) - done, kReadChunk);
    bytes.resize(done + step);
    filer->readBytes(bytes.asArrayPtr() + done, step);
    done += step;
  }
}

} // namespace

void oddbDwgOutResBuf(OdDbDwgFiler* filer, const OdResBuf* buffer) {
  const int groupCode = buffer->groupCode();
  filer->writeInt16(static_cast<OdInt16>(groupCode));
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::NoValue:
    if (groupCode == kColorCode)
      buffer->getColor()->dwgOutColor(filer);
    return;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    filer->writeString(buffer->getString());
    return;
  case OdDxfValueKind::Boolean:
    filer->writeBool(buffer->getBool());
    return;
  case OdDxfValueKind::Int8:
    filer->writeInt8(buffer->getInt8());
    return;
  case OdDxfValueKind::Int16:
    filer->writeInt16(buffer->getInt16());
    return;
  case OdDxfValueKind::Int32:
    filer->writeInt32(buffer->getInt32());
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
    filer->writeInt32(static_cast<OdInt32>(chunk.length()));
    filer->writeBytes(chunk.asArrayPtr(), chunk.length());
    return;
  }
  // Handle text is filed as a reference here, whereas the xrecord iterators store it as a string.
  case OdDxfValueKind::HandleText:
  case OdDxfValueKind::SoftPointer:
    filer->writeSoftPointerId(buffer->getObjectId(filer->database()));
    return;
  case OdDxfValueKind::ObjectHandle:
    filer->writeDbHandle(buffer->getHandle());
    return;
  case OdDxfValueKind::HardPointer:
    filer->writeHardPointerId(buffer->getObjectId(filer->database()));
    return;
  case OdDxfValueKind::SoftOwner:
    filer->writeSoftOwnershipId(buffer->getObjectId(filer->database()));
    return;
  case OdDxfValueKind::HardOwner:
    filer->writeHardOwnershipId(buffer->getObjectId(filer->database()));
    return;
  case OdDxfValueKind::Int64:
    filer->writeInt64(buffer->getInt64());
    return;
  }
}

OdResBufPtr oddbReadResBuf(OdDbDwgFiler* filer) {
  const int groupCode = filer->readInt16();
  OdResBufPtr buffer = OdResBuf::newRb(groupCode);
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::NoValue:
    if (groupCode == kColorCode) {
      OdCmColor color;
      color.dwgInColor(filer);
      buffer->setColor(color);
    } else if (groupCode > 0 || groupCode < -6) {
      // Codes of no kind from -6 to 0 come back as a buffer with just the code. For any other, the
      // extent of a value that might follow is unknown, so reading cannot go on.
      throw OdError(eInvalidGroupCode);
    }
    break;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    buffer->setString(filer->readString());
    break;
  case OdDxfValueKind::Boolean:
    buffer->setBool(filer->readBool());
    break;
  case OdDxfValueKind::Int8:
    buffer->setInt8(filer->readInt8());
    break;
  case OdDxfValueKind::Int16:
    buffer->setInt16(filer->readInt16());
    break;
  case OdDxfValueKind::Int32:
    buffer->setInt32(filer->readInt32());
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
    // The length argument is read before the call starts, so the filer then stands at the first
    // byte of the chunk.
    readByteArray(filer, filer->readInt32(), chunk);
    buffer->setBinaryChunk(chunk);
    break;
  }
  case OdDxfValueKind::HandleText:
  case OdDxfValueKind::SoftPointer:
    buffer->setObjectId(filer->readSoftPointerId());
    break;
  case OdDxfValueKind::ObjectHandle:
    buffer->setHandle(filer->readDbHandle());
    break;
  case OdDxfValueKind::HardPointer:
    buffer->setObjectId(filer->readHardPointerId());
    break;
  case OdDxfValueKind::SoftOwner:
    buffer->setObjectId(filer->readSoftOwnershipId());
    break;
  case OdDxfValueKind::HardOwner:
    buffer->setObjectId(filer->readHardOwnershipId());
    break;
  case OdDxfValueKind::Int64:
    buffer->setInt64(filer->readInt64());
    break;
  }
  return buffer;
}
