// Filing of typed values: DWG and DXF by release, and the result-buffer chain.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/tables/OdValue.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"

#include <cstring>
#include <vector>

namespace {

// Piece length asked of the iterator, and the length from which a text is cut at all: 249
// characters go out as one string, 250 pass through the iterator.
constexpr int kPieceLength = 250;

// The point of a point value; a value of a point type that holds none (an unset value read from
// a file without its point) gives the origin.
OdGePoint2d point2dOf(const OdValueImpl& impl) {
  // Asks what the variant holds, not the data type: setEmptyOf stores nothing for a 2D point, so
  // the two can differ.
  return impl.varType() == OdFieldVariant::kPoint2d ? impl.OdFieldVariant::getPoint2d()
                                                    : OdGePoint2d();
}

OdGePoint3d point3dOf(const OdValueImpl& impl) {
  return impl.varType() == OdFieldVariant::kPoint3d ? impl.OdFieldVariant::getPoint3d()
                                                    : OdGePoint3d();
}
// Closes a value in DXF under group 304. The reader stops at that group without comparing the
// text.
const OdChar kValueEnd[] = u"ACVALUE_END";

// AC1021 and later carry flags, unit, format and shown text, and keep text in UTF-16.
bool isR21(const OdDbFiler* filer) {
  return filer->dwgVersion() > OdDb::kAC1018b;
}

// Without a database the code page is undefined. Reader and writer of narrow text both ask here,
// so they convert by the same rule.
int codePageOf(const OdDbFiler* filer) {
  const OdDbDatabase* database = filer->database();
  return database ? int(database->getDWGCODEPAGE()) : int(CP_UNDEFINED);
}

// A double of file data: zero, subnormal, infinite and not-a-number values read as 0.0.
double sanitisedDouble(const OdUInt8* bytes, OdUInt32 count, unsigned index) {
  OdUInt64 bits = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned at = index * 8 + i;
    // Bytes past the end count as 0. In a block of 16 bytes, index 2 covers bytes 16 to 23, all
    // missing, and gives 0.0.
    bits |= OdUInt64(at < count ? bytes[at] : 0) << (8 * i);
  }
  // The eleven exponent bits are all zero for zeros and subnormals and all one for infinities and
  // not-a-number. 1.0 has 0x3FF and passes; -0.0 loses its sign.
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Low byte first whatever the machine, which is the order sanitisedDouble puts together again.
void appendDouble(std::vector<OdUInt8>& bytes, double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (unsigned i = 0; i < 8; ++i)
    bytes.push_back(OdUInt8(bits >> (8 * i)));
}

// The count is written even when it is 0, since readCountedBytes always reads one; only the bytes
// are left out then.
void writeCountedBytes(OdDbDwgFiler* filer, const OdUInt8* bytes, OdUInt32 count) {
  filer->writeInt32(OdInt32(count));
  if (count)
    filer->writeBytes(bytes, count);
}

// A byte count of the data and that many bytes; the count is checked against the data left before
// anything is allocated.
std::vector<OdUInt8> readCountedBytes(OdDbDwgFiler* filer) {
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 8);
  std::vector<OdUInt8> bytes(count);
  if (count)
    filer->readBytes(bytes.data(), count);
  return bytes;
}

// Texts are UTF-16 from AC1021 on and in every filer that is not a file's: the narrow form loses
// what the code page cannot hold.
bool wideText(const OdDbFiler* filer) {
  return isR21(filer) || filer->filerType() != OdDb::kFileFiler;
}

// The count is in bytes and includes the terminator. In wide form "AB" is filed as 6 bytes, 41 00
// 42 00 00 00; in narrow form its count is 3. readText takes the terminator off again, so both
// sides must change together.
void writeText(OdDbDwgFiler* filer, const OdString& text) {
  if (wideText(filer)) {
    const int length = text.length();
    std::vector<OdUInt8> bytes;
    bytes.reserve(std::size_t(length) * 2 + 2);
    const OdChar* units = text.wideChars();
    for (int i = 0; i < length; ++i) {
      bytes.push_back(OdUInt8(units[i]));
      bytes.push_back(OdUInt8(units[i] >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    writeCountedBytes(filer, bytes.data(), OdUInt32(bytes.size()));
    return;
  }
  const OdAnsiString narrow(text, codePageOf(filer));
  writeCountedBytes(filer, reinterpret_cast<const OdUInt8*>(narrow.chars()),
                    OdUInt32(narrow.length()) + 1);
}

OdString readText(OdDbDwgFiler* filer) {
  const std::vector<OdUInt8> bytes = readCountedBytes(filer);
  const OdUInt32 count = OdUInt32(bytes.size());
  if (wideText(filer)) {
    // One unit or less is at most the terminator, so the text is empty. This also keeps the
    // subtraction below from wrapping around.
    if (count / 2 < 2)
      return OdString();
    // The last unit is dropped as the terminator without a look at its value: 6 bytes give 2
    // characters. An odd byte at the end is ignored.
    const OdUInt32 length = count / 2 - 1;
    std::vector<OdChar> units(length);
    for (OdUInt32 i = 0; i < length; ++i)
      units[i] = OdChar(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return OdString(units.data(), int(length));
  }
  if (count <= 1)
    return OdString();
  return OdString(reinterpret_cast<const char*>(bytes.data()), int(count - 1), codePageOf(filer));
}

// Writes the text in pieces the iterator cuts (control sequences stay whole): the pieces before the
// last with `moreCode`, the last one with `lastCode`.
void writeTextPieces(OdDbDxfFiler* filer, const OdString& text, int moreCode, int lastCode) {
  // A short text uses `lastCode` alone, so a reader that waits for this code sees an end in either
  // case.
  if (text.length() < kPieceLength) {
    filer->writeString(lastCode, text);
    return;
  }
  OdTextIterator iterator(text.wideChars(), text.length(), false, codePageOf(filer), nullptr,
                          nullptr);
  OdString piece;
  // Code 1 marks the last piece and 0 means there is none; with any other code more text follows.
  // The order matters to dxfInFields, which gathers the pieces and takes group 1 as the end of the
  // text.
  for (int code = iterator.nextChunk(kPieceLength, piece); code != 0;
       code = iterator.nextChunk(kPieceLength, piece)) {
    filer->writeString(code == 1 ? lastCode : moreCode, piece);
    if (code == 1)
      break;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

void OdValue::dwgOutFields(OdDbDwgFiler* filer) const {
  // The order is flags, data type, data, unit, format and shown text, with only type and data
  // before AC1021. Nothing in the stream names the fields, so dwgInFields must read exactly the
  // same sequence.
  const OdValueImpl& impl = *m_pImpl;
  const bool r21 = isR21(filer);
  OdInt32 dataType = impl.m_dataType;
  if (r21) {
    filer->writeInt32(impl.m_flags);
    filer->writeInt32(dataType);
  } else {
    // Older releases get raw bytes as type 0. Only the filed type changes, not the value itself.
    if (dataType == kOdValueGeneral)
      dataType = kOdValueUnknown;
    filer->writeInt32(dataType);
  }
  // Older releases have no flags to say that the data is left out, so there it is written even for
  // an unset value.
  if (!r21 || (impl.m_flags & kOdValueNotSet) == 0) {
    switch (dataType) {
    // Type 0 still carries a number, which the reader consumes together with the long case.
    case kOdValueUnknown:
      filer->writeInt32(0);
      break;
    case kOdValueLong:
      filer->writeInt32(impl.getInt32Value());
      break;
    case kOdValueDouble:
      filer->writeDouble(impl.OdVariant::getDouble());
      break;
    case kOdValueString:
      writeText(filer, impl.OdVariant::getString());
      break;
    case kOdValueDate: {
      const OdInt64 seconds = impl.getInt64();
      // From AC1021 on a date is a record of 16 bytes with calendar fields, before that 8 bytes of
      // seconds. The reader picks the form by release, not by size.
      const OdBinaryData bytes = r21 ? oddbValueDateRecord(seconds) : oddbValueDateBytes(seconds);
      writeCountedBytes(filer, bytes.asArrayPtr(), bytes.length());
      break;
    }
    // Points go out as a counted block, 16 bytes for two coordinates and 24 for three.
    case kOdValuePoint2d:
    case kOdValuePoint3d: {
      std::vector<OdUInt8> bytes;
      if (dataType == kOdValuePoint2d) {
        const OdGePoint2d point = point2dOf(impl);
        appendDouble(bytes, point.x);
        appendDouble(bytes, point.y);
      } else {
        const OdGePoint3d point = point3dOf(impl);
        appendDouble(bytes, point.x);
        appendDouble(bytes, point.y);
        appendDouble(bytes, point.z);
      }
      writeCountedBytes(filer, bytes.data(), OdUInt32(bytes.size()));
      break;
    }
    case kOdValueObjectId:
      filer->writeSoftPointerId(impl.OdFieldVariant::getObjectId());
      break;
    case kOdValueGeneral: {
      const OdBinaryData& bytes = impl.getByteArray();
      writeCountedBytes(filer, bytes.asArrayPtr(), bytes.length());
      break;
    }
    // Unlisted types write no data, and the reader takes none for them, so the fields after them
    // stay in step.
    default:
      break;
    }
  }
  if (r21) {
    filer->writeInt32(impl.m_unitType);
    filer->writeString(impl.m_format);
    filer->writeString(impl.m_formattedText);
  }
}

OdResult OdValue::dwgInFields(OdDbDwgFiler* filer) {
  OdValueImpl& impl = *m_pImpl;
  const bool r21 = isR21(filer);
  // Older files carry no flags, so a value read from them counts as set. Their unit, format and
  // shown text are not read and stay as they were.
  impl.m_flags = 0;
  if (r21)
    impl.m_flags = filer->readInt32();
  const OdInt32 dataType = filer->readInt32();
  impl.m_dataType = dataType;
  // The same condition as in dwgOutFields: no data was filed, so the content is set to the empty
  // one of the type and nothing is read.
  if (r21 && (impl.m_flags & kOdValueNotSet) != 0) {
    impl.setEmptyOf(dataType);
  } else {
    switch (dataType) {
    // The number filed with type 0 has to be read as well, or all later fields would be read from
    // the wrong place.
    case kOdValueUnknown:
    case kOdValueLong:
      impl.setInt32(filer->readInt32());
      break;
    case kOdValueDouble:
      impl.OdVariant::setDouble(filer->readDouble());
      break;
    case kOdValueString:
    case kOdValueGeneral:
      impl.OdVariant::setString(readText(filer));
      impl.m_dataType = kOdValueString;
      break;
    case kOdValueDate: {
      const std::vector<OdUInt8> bytes = readCountedBytes(filer);
      OdInt64 seconds = 0;
      // An empty block gives second 0. Passed on as a record it would have month 0 and throw.
      if (!bytes.empty()) {
        seconds = r21 ? oddbValueDateFromRecord(bytes.data(), OdUInt32(bytes.size()))
                      : oddbValueDateFromBytes(bytes.data(), OdUInt32(bytes.size()));
      }
      impl.setInt64(seconds);
      break;
    }
    case kOdValuePoint2d:
    case kOdValuePoint3d: {
      // A short block leaves the missing coordinates 0.
      const std::vector<OdUInt8> bytes = readCountedBytes(filer);
      const OdUInt32 count = OdUInt32(bytes.size());
      const double x = sanitisedDouble(bytes.data(), count, 0);
      const double y = sanitisedDouble(bytes.data(), count, 1);
      if (dataType == kOdValuePoint2d)
        impl.OdFieldVariant::setPoint2d(OdGePoint2d(x, y));
      else
        impl.OdFieldVariant::setPoint3d(OdGePoint3d(x, y, sanitisedDouble(bytes.data(), count, 2)));
      break;
    }
    case kOdValueObjectId:
      impl.OdFieldVariant::setObjectId(filer->readSoftPointerId());
      break;
    default:
      break;
    }
  }
  // These follow the data even when the value is unset, so they are read after both branches.
  if (r21) {
    impl.m_unitType = filer->readInt32();
    impl.m_format = filer->readString();
    impl.m_formattedText = filer->readString();
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdValue::dxfOutFields(OdDbDxfFiler* filer) const {
  const OdValueImpl& impl = *m_pImpl;
  const bool r21 = isR21(filer);
  OdInt32 dataType = impl.m_dataType;
  // Group 93 must come before group 90: the reader looks at the flags when the data type arrives.
  // Unlike in DWG, the data groups below are written for unset values too.
  if (r21)
    filer->writeInt32(93, impl.m_flags);
  else if (dataType == kOdValueGeneral)
    dataType = kOdValueUnknown;
  filer->writeInt32(90, dataType);
  switch (dataType) {
  case kOdValueUnknown:
    filer->writeInt32(91, 0);
    break;
  case kOdValueLong:
    filer->writeInt32(91, impl.getInt32Value());
    break;
  case kOdValueDouble:
    filer->writeDouble(140, impl.OdVariant::getDouble());
    break;
  case kOdValueString:
    writeTextPieces(filer, impl.OdVariant::getString(), 2, 1);
    break;
  // Group 92 gives the size, 16 or 8 bytes by release, and group 310 the bytes. The reader skips
  // the size.
  case kOdValueDate: {
    const OdInt64 seconds = impl.getInt64();
    const OdBinaryData bytes = r21 ? oddbValueDateRecord(seconds) : oddbValueDateBytes(seconds);
    filer->writeInt32(92, OdInt32(bytes.length()));
    filer->writeBinaryChunk(310, bytes.asArrayPtr(), bytes.length());
    break;
  }
  // Both point types use group 11, here with z 0.0. The reader tells them apart by the data type
  // from group 90.
  case kOdValuePoint2d: {
    const OdGePoint2d point = point2dOf(impl);
    filer->writePoint3d(11, OdGePoint3d(point.x, point.y, 0.0));
    break;
  }
  case kOdValuePoint3d:
    filer->writePoint3d(11, point3dOf(impl));
    break;
  case kOdValueObjectId:
    filer->writeObjectId(330, impl.OdFieldVariant::getObjectId());
    break;
  default:
    break;
  }
  if (r21) {
    filer->writeInt32(94, impl.m_unitType);
    filer->writeString(300, impl.m_format);
    filer->writeString(302, impl.m_formattedText);
    filer->writeString(304, OdString(kValueEnd));
  }
}

// Reads groups until the subclass data ends, until group 304, or, for older files, until the first
// group that completes the data. Groups are told apart by code, but type and flags must come
// before the data that depends on them.
OdResult OdValue::dxfInFields(OdDbDxfFiler* filer) {
  OdValueImpl& impl = *m_pImpl;
  const bool r21 = isR21(filer);
  impl.m_flags = 0;
  OdString gathered;
  OdBinaryData buffer;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    // A break inside the switch leaves only the switch, so this flag carries the end of an older
    // value out to the loop.
    bool dataGroup = false;
    switch (groupCode) {
    case 1:
    case 2: {
      OdString piece;
      filer->readString(piece);
      // Pieces under group 2 come before the last one under group 1. Only group 1 sets the type
      // and completes the data; otherwise an older text would end after its first piece.
      gathered += piece;
      impl.OdVariant::setString(gathered);
      if (groupCode == 1) {
        impl.m_dataType = kOdValueString;
        dataGroup = true;
      }
      break;
    }
    case 11: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      // Needs the type from group 90. For a 2D point z is dropped; any other type stores all three
      // coordinates.
      if (impl.m_dataType == kOdValuePoint2d)
        impl.OdFieldVariant::setPoint2d(OdGePoint2d(point.x, point.y));
      else
        impl.OdFieldVariant::setPoint3d(point);
      dataGroup = true;
      break;
    }
    case 90:
      impl.m_dataType = filer->readInt32();
      // An unset value gets the empty content of its type here, and a data group that still
      // follows replaces it. A 3D point is left alone until group 11.
      if (r21 && (impl.m_flags & kOdValueNotSet) != 0 && impl.m_dataType != kOdValuePoint3d)
        impl.setEmptyOf(impl.m_dataType);
      break;
    case 91:
      impl.setInt32(filer->readInt32());
      dataGroup = true;
      break;
    case 92:
      // The size of the binary data that follows; the chunks themselves tell it.
      filer->readInt32();
      break;
    case 93:
      impl.m_flags = filer->readInt32();
      break;
    case 94:
      impl.m_unitType = filer->readInt32();
      break;
    case 140:
      impl.OdVariant::setDouble(filer->readDouble());
      dataGroup = true;
      break;
    case 300:
      filer->readString(impl.m_format);
      break;
    case 302:
      filer->readString(impl.m_formattedText);
      break;
    // Ends a value from AC1021 on. Reading further would take groups that belong to the holder.
    case 304: {
      OdString end;
      filer->readString(end);
      return eOk;
    }
    case 310: {
      OdBinaryData chunk;
      filer->readBinaryChunk(chunk);
      // Chunks add up, and a date is decoded from all bytes gathered so far. The form again
      // depends on the release.
      buffer.append(chunk);
      if (impl.m_dataType == kOdValueDate) {
        impl.setInt64(r21 ? oddbValueDateFromRecord(buffer.asArrayPtr(), buffer.length())
                          : oddbValueDateFromBytes(buffer.asArrayPtr(), buffer.length()));
      }
      dataGroup = true;
      break;
    }
    case 330:
      impl.OdFieldVariant::setObjectId(filer->readObjectId());
      dataGroup = true;
      break;
    default:
      break;
    }
    // Values of older files end with their data: what follows belongs to the holder.
    if (dataGroup && !r21)
      break;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Result buffers

bool OdValue::toResBuf(OdResBufPtr& chain) const {
  const OdValueImpl& impl = *m_pImpl;
  chain = OdResBuf::newRbInt32(93, impl.m_flags);
  // `last` is the tail of the chain and `chain` stays at its head; `add` links a buffer behind the
  // tail and moves on to it.
  OdResBufPtr last = chain->setNext(OdResBuf::newRbInt32(90, impl.m_dataType).get());
  auto add = [&last](const OdResBufPtr& next) { last = last->setNext(next.get()); };
  // An unset value gives flags and type but no data group; unit, format and shown text still
  // follow.
  if ((impl.m_flags & kOdValueNotSet) == 0) {
    switch (impl.m_dataType) {
    case kOdValueUnknown:
      add(OdResBuf::newRbInt32(91, 0));
      break;
    case kOdValueLong:
      add(OdResBuf::newRbInt32(91, impl.getInt32Value()));
      break;
    case kOdValueDouble:
      add(OdResBuf::newRbDouble(140, impl.OdVariant::getDouble()));
      break;
    case kOdValueString:
      add(OdResBuf::newRbFromOdString(1, impl.OdVariant::getString()));
      break;
    case kOdValueDate: {
      // In a chain a date is always 8 bytes of seconds, whatever the release, since no filer is
      // involved.
      add(OdResBuf::newRbInt32(92, 8));
      const OdResBufPtr bytes = OdResBuf::newRb(310);
      bytes->setBinaryChunk(oddbValueDateBytes(impl.getInt64()));
      add(bytes);
      break;
    }
    case kOdValuePoint2d:
      add(OdResBuf::newRbPoint2d(11, point2dOf(impl)));
      break;
    case kOdValuePoint3d:
      add(OdResBuf::newRbPoint(11, point3dOf(impl)));
      break;
    case kOdValueObjectId:
      add(OdResBuf::newRbObjectId(330, impl.OdFieldVariant::getObjectId()));
      break;
    default:
      break;
    }
  }
  add(OdResBuf::newRbInt32(94, impl.m_unitType));
  add(OdResBuf::newRbFromOdString(300, impl.m_format));
  add(OdResBuf::newRbFromOdString(302, impl.m_formattedText));
  return true;
}

// Walks the chain once and lets each known code act by itself. When several items carry data, the
// last one wins; unknown codes are skipped.
bool OdValue::fromResBuf(const OdResBuf* chain) {
  OdValueImpl& impl = *m_pImpl;
  OdBinaryData buffer;
  // The smart pointer needs a non-const object, but the items are only read.
  OdResBufPtr current(const_cast<OdResBuf*>(chain));
  for (; !current.isNull(); current = current->next()) {
    const OdResBuf* item = current.get();
    switch (item->groupCode()) {
    case 1:
    case 5005:
      setString(item->getString());
      break;
    // The class has no public setter for points, so content and type are set here in the same
    // order as the setters do.
    case 11:
    case 5009:
      impl.OdFieldVariant::setPoint3d(item->getPoint3d());
      impl.setData(kOdValuePoint3d);
      break;
    case 91:
      setLong(item->getInt32());
      break;
    case 92:
    case 5010:
      // The chunk that follows tells its own size.
      break;
    case 93:
      impl.m_flags = item->getInt32();
      break;
    case 94:
      impl.m_unitType = item->getInt32();
      break;
    case 140:
    case 5001:
      setDouble(item->getDouble());
      break;
    // Narrower integers become longs, as do truth values, with 1 for true and 0 for false.
    case 280:
      setLong(OdInt32(item->getInt8()));
      break;
    case 290:
      setLong(item->getBool() ? 1 : 0);
      break;
    case 300:
      impl.m_format = item->getString();
      break;
    case 302:
      impl.m_formattedText = item->getString();
      break;
    case 310:
      buffer = item->getBinaryChunk();
      if (impl.m_dataType == kOdValueDate)
        impl.setInt64(oddbValueDateFromBytes(buffer.asArrayPtr(), buffer.length()));
      break;
    case 5002: {
      const OdGePoint3d& point = item->getPoint3d();
      // Only x and y are kept: (1, 2, 3) becomes the 2D point (1, 2).
      impl.OdFieldVariant::setPoint2d(OdGePoint2d(point.x, point.y));
      impl.setData(kOdValuePoint2d);
      break;
    }
    case 5003:
      setLong(OdInt32(item->getInt16()));
      break;
    // Angles are doubles with the angle unit. setDouble leaves the unit alone, so it has to be set
    // here; a group 94 further on would replace it.
    case 5004:
    case 5008:
      setDouble(item->getDouble());
      impl.m_unitType = kOdValueAngle;
      break;
    // Takes the colour's index as a long. An item without a colour leaves the value as it is.
    case 5011:
      if (const OdCmColor* color = item->getColor())
        setLong(OdInt32(color->colorIndex()));
      break;
    default:
      break;
    }
  }
  // Runs after the loop, so the value counts as set even when group 93 brought the flag in. The
  // other flag bits stay.
  impl.m_flags &= ~kOdValueNotSet;
  return true;
}
