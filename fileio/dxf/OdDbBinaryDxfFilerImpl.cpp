/*
 * Reads and writes DXF groups in binary form, where a code of one or two bytes is followed by a
 * value whose size depends on the code's kind. Reading goes from nextItem through readGroup to
 * takeCode and readValue, which decodes the whole value at once into one shared result buffer; the
 * typed read methods then just take it from there, so a value must be fetched before the next
 * group is read. A group pushed back stays in that buffer behind the pending flag. Writing goes
 * straight to the controller's stream and drops whatever the read buffer and the pending flag
 * held. The drawing's release decides how points are read and how wide written codes are, while
 * the width of codes read is set separately.
 */
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Gives the class definition below a factory that returns the general object pointer instead of
// the filer's own pointer type.
OdRxObjectPtr newBinaryDxfFiler() {
  return oddbCreateBinaryDxfFiler();
}

constexpr double kPi = 3.141592653589793;
// The last release whose points are groups of single coordinates, and whose codes are written
// in one byte.
constexpr OdInt32 kLastSingleCoordinateVersion = 16;
constexpr OdInt32 kLastOneByteCodeVersion = 18;
// In one-byte files this value announces a 16-bit code, so code 255 itself can't stand in a single
// byte and takes the escaped form too.
constexpr OdUInt8 kCodeEscape = 255;

// The code the result buffer of a lone coordinate takes: a real.
constexpr int kCoordinateCode = 20;

// Builds the value from the highest byte down, so the result doesn't depend on the host's byte
// order: the bytes 34 12 give first 0x12, then 0x1234. The shifts run on the unsigned type and the
// sign returns with the last cast.
template <class T>
T fromLittleEndian(const OdUInt8* bytes) {
  std::make_unsigned_t<T> value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<std::make_unsigned_t<T>>(value << 8 | bytes[i]);
  return static_cast<T>(value);
}

// The inverse of fromLittleEndian: the lowest byte goes out first, and `bytes` must have room for
// sizeof(T) of them.
template <class T>
void toLittleEndian(T value, OdUInt8* bytes) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i, bits = static_cast<decltype(bits)>(bits >> 8))
    bytes[i] = static_cast<OdUInt8>(bits & 0xFF);
}

} // namespace

// Created by name: the DXF loader makes it for a file that starts with the binary sentinel.
OD_RX_DEFINE_CLASS(OdDbBinaryDxfFilerImpl, OdDbCommonDxfFilerImpl, &newBinaryDxfFiler)

OdDbBinaryDxfFilerImpl::OdDbBinaryDxfFilerImpl() : m_pValue(OdResBuf::newRb()) {
  // takeText clears and refills this string for each text or handle value, so the reserved space
  // serves ordinary values without growing.
  m_text.reserve(256);
}

OdDbBinaryDxfFilerImpl::~OdDbBinaryDxfFilerImpl() = default;

// The filer comes without a controller. One must be attached before reading or writing, since both
// go through controllerStream().
OdDbBinaryDxfFilerImplPtr oddbCreateBinaryDxfFiler() {
  return OdRxObjectImpl<OdDbBinaryDxfFilerImpl>::createObject();
}

// Any width but 1 becomes 2, so takeCode and resyncAfter have just two cases to handle. It has to
// be set before the first group is read, or the codes are split at the wrong bytes.
void OdDbBinaryDxfFilerImpl::setGroupCodeWidth(int width) {
  m_codeWidth = width == 1 ? 1 : 2;
}

// Looks at the two bytes after the sentinel. A file starts with group 0 and a record name, so 00
// 00 is a two-byte code, while 00 53 is a one-byte code followed by the "S" of SECTION. With too
// few bytes to tell, the width is taken as 1.
int OdDbBinaryDxfFilerImpl::groupCodeWidthOf(const OdUInt8* firstBytes, std::size_t count) {
  if (count < kSentinelLength + 2)
    return 1;
  return firstBytes[kSentinelLength] == 0 && firstBytes[kSentinelLength + 1] == 0 ? 2 : 1;
}

// ---------------------------------------------------------------------------------------------
// Position

OdUInt64 OdDbBinaryDxfFilerImpl::tell() const {
  // A pending group counts as not yet read, so the position is its start and seeking back to it
  // reads the same group again.
  return m_pending ? m_groupStart : m_buffer.tell(controllerStream());
}

// An offset from the current position has to be measured from what tell() reports. With a group
// pending the buffer already stands behind that group, so the offset is rebased on the group's
// start. For example, offset 0 with a pending group at byte 500 becomes 500 from the start.
void OdDbBinaryDxfFilerImpl::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  if (m_pending && whence == OdDb::kSeekFromCurrent) {
    offset += static_cast<OdInt64>(m_groupStart);
    whence = OdDb::kSeekFromStart;
  }
  m_pending = false;
  m_buffer.seek(controllerStream(), offset, whence);
}

// ---------------------------------------------------------------------------------------------
// Bytes

OdUInt8 OdDbBinaryDxfFilerImpl::takeByte() {
  if (!m_buffer.hasByte(controllerStream()))
    throw OdError(eUnexpectedEndOfFile);
  const auto byte = static_cast<OdUInt8>(*m_buffer.data());
  m_buffer.advance(1);
  return byte;
}

// A value may lie across two blocks of the buffer, so it is copied in parts, each limited to what
// the current block still holds. If the stream ends midway, the error leaves the bytes copied so
// far in `bytes`.
void OdDbBinaryDxfFilerImpl::takeBytes(void* bytes, std::size_t count) {
  auto* out = static_cast<char*>(bytes);
  while (count > 0) {
    if (!m_buffer.hasByte(controllerStream()))
      throw OdError(eUnexpectedEndOfFile);
    const std::size_t part = std::min(count, m_buffer.available());
    std::memcpy(out, m_buffer.data(), part);
    m_buffer.advance(part);
    out += part;
    count -= part;
  }
}

double OdDbBinaryDxfFilerImpl::takeDouble() {
  OdUInt8 bytes[8];
  takeBytes(bytes, sizeof bytes);
  return std::bit_cast<double>(fromLittleEndian<OdUInt64>(bytes));
}

// Collects bytes up to the terminating zero, which is consumed but not stored. Where the block
// holds no zero, all of it is kept and the search goes on in the next one; a stream that ends
// before the zero is an error, not a shorter text.
void OdDbBinaryDxfFilerImpl::takeText(std::string& text) {
  text.clear();
  for (;;) {
    if (!m_buffer.hasByte(controllerStream()))
      throw OdError(eUnexpectedEndOfFile);
    const char* data = m_buffer.data();
    const std::size_t available = m_buffer.available();
    const auto* end = static_cast<const char*>(std::memchr(data, 0, available));
    if (end) {
      text.append(data, static_cast<std::size_t>(end - data));
      m_buffer.advance(static_cast<std::size_t>(end - data) + 1);
      return;
    }
    text.append(data, available);
    m_buffer.advance(available);
  }
}

// In one-byte files the byte 46 is code 70, while FF E8 03 is the escape followed by 1000. In
// two-byte files there is no escape, and the 16 bits are the code.
OdInt16 OdDbBinaryDxfFilerImpl::takeCode() {
  if (m_codeWidth == 1) {
    const OdUInt8 code = takeByte();
    if (code != kCodeEscape)
      return code;
  }
  OdUInt8 bytes[2];
  takeBytes(bytes, sizeof bytes);
  return fromLittleEndian<OdInt16>(bytes);
}

// ---------------------------------------------------------------------------------------------
// Groups

void OdDbBinaryDxfFilerImpl::readGroup() {
  // Noted before the code is taken, so that tell, seek and resyncAfter can return to this group
  // even when reading its value throws.
  m_groupStart = m_buffer.tell(controllerStream());
  m_code = takeCode();
  readValue(m_code);
}

// Reads exactly as many bytes as the code's kind takes. A wrong size here would make the following
// value bytes pass for a code and put all later groups out of step.
void OdDbBinaryDxfFilerImpl::readValue(int code) {
  // Reset for each group, so that a bad handle read earlier isn't reported for this one.
  m_handleValid = true;
  OdDxfValueKind kind = oddbDxfCodeValueType(code);
  const bool singleCoordinates = dwgVersion() <= kLastSingleCoordinateVersion;
  // In old releases x, y and z are groups of their own, so a point code carries one real. The
  // result buffer gets a code of the real kind to match, while m_code keeps the code from the
  // file, which readPoint3d compares.
  if (kind == OdDxfValueKind::Point && singleCoordinates) {
    kind = OdDxfValueKind::Real;
    m_pValue->setGroupCode(kCoordinateCode);
  } else {
    m_pValue->setGroupCode(code);
  }
  OdUInt8 bytes[8];
  switch (kind) {
  case OdDxfValueKind::NoValue:
    break;
  case OdDxfValueKind::Boolean:
    m_pValue->setBool(takeByte() != 0);
    break;
  case OdDxfValueKind::Int8:
    // An 8-bit value takes two bytes in the file. Both must be consumed, though the low one alone
    // is kept.
    takeBytes(bytes, 2);
    m_pValue->setInt8(static_cast<OdInt8>(bytes[0]));
    break;
  case OdDxfValueKind::Int16:
    takeBytes(bytes, 2);
    m_pValue->setInt16(fromLittleEndian<OdInt16>(bytes));
    break;
  case OdDxfValueKind::Int32:
    takeBytes(bytes, 4);
    m_pValue->setInt32(fromLittleEndian<OdInt32>(bytes));
    break;
  case OdDxfValueKind::Int64:
    takeBytes(bytes, 8);
    m_pValue->setInt64(fromLittleEndian<OdInt64>(bytes));
    break;
  case OdDxfValueKind::Real:
    m_pValue->setDouble(takeDouble());
    break;
  case OdDxfValueKind::Angle:
    // Degrees become radians here, once, so readDouble and readAngle hand the value out as it is.
    m_pValue->setDouble(takeDouble() * kPi / 180.0);
    break;
  case OdDxfValueKind::Point: {
    // x, then y after a code not compared, then z when the next code is this one's + 20.
    OdGePoint3d point(takeDouble(), 0.0, 0.0);
    takeCode();
    point.y = takeDouble();
    // Whether a z follows shows only after the next code is read. From code 10, a following 30 is
    // z; a following 40, or another 10, belongs to the next group, so the buffer goes back to this
    // position and z stays 0. The same happens when the stream ends after y.
    const OdUInt64 beforeZ = m_buffer.tell(controllerStream());
    if (m_buffer.hasByte(controllerStream()) && takeCode() == code + 20)
      point.z = takeDouble();
    else
      m_buffer.seek(controllerStream(), static_cast<OdInt64>(beforeZ), OdSeek::kFromStart);
    m_pValue->setPoint3d(point);
    break;
  }
  case OdDxfValueKind::Binary: {
    const OdUInt8 length = takeByte();
    // The length is checked against the stream before the chunk is sized.
    if (length > m_buffer.bytesLeft(controllerStream()))
      throw OdError(eInvalidInput);
    OdBinaryData chunk;
    chunk.resize(length);
    if (length)
      takeBytes(chunk.asArrayPtr(), length);
    m_pValue->setBinaryChunk(chunk);
    break;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    // m_text keeps the raw characters after the handle is parsed, because readHandle quotes them
    // when it reports a bad one.
    takeText(m_text);
    // Reported when it is read as a handle, not when it is only looked at.
    m_pValue->setHandle(
        checkedHandle(m_text.data(), m_text.data() + m_text.size(), false, &m_handleValid));
    break;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    takeText(m_text);
    decodeText(m_text.data(), m_text.size(), m_wide);
    m_pValue->setString(OdString(m_wide.data(), static_cast<int>(m_wide.size())));
    break;
  }
}

OdString OdDbBinaryDxfFilerImpl::placeOf(OdUInt64 mark) const {
  OdString place;
  place.format(u"byte %llu", static_cast<unsigned long long>(mark));
  return place;
}

// A pending group is handed out again without touching the stream, and noteGroupRead runs just for
// a group newly read, so pushing back doesn't note it twice.
int OdDbBinaryDxfFilerImpl::nextItem() {
  if (!m_pending) {
    readGroup();
    noteGroupRead(m_code);
  }
  m_pending = false;
  return m_code;
}

// Just sets the flag: code and value are still in place, so the read methods go on working on the
// group. There is room for one group, the current one.
void OdDbBinaryDxfFilerImpl::pushBackItem() {
  m_pending = true;
}

// Judges the group held: code 0 must carry a name that oddbDxfNamesRecord accepts, code 9 a text
// starting with "$".
bool OdDbBinaryDxfFilerImpl::opensRecord() const {
  if (m_code != 0 && m_code != 9)
    return false;
  const OdString value = m_pValue->getString();
  if (m_code == 9)
    return !value.isEmpty() && value.charAt(0) == u'$';
  return oddbDxfNamesRecord(value.wideChars(), static_cast<std::size_t>(value.length()));
}

// Finds the next place where reading can go on after a damaged group, and leaves the group found
// there pending for nextItem. A pending group past `position` that already opens a record is used
// as it stands. Otherwise the raw bytes are searched, since group boundaries can't be relied on
// after an error. Returns false when the stream ends without a match.
bool OdDbBinaryDxfFilerImpl::resyncAfter(OdUInt64 position) {
  if (m_pending && m_groupStart > position && opensRecord())
    return true;
  m_pending = false;
  OdStreamBuf* stream = controllerStream();
  // Candidates are looked for from the byte after the current group's start: the code (0, or 9
  // for a header variable) in the file's width, then a NUL-terminated name.
  const std::size_t codeBytes = static_cast<std::size_t>(m_codeWidth);
  constexpr std::size_t kLongestName = 255;
  constexpr std::size_t kWindow = 64 * 1024;
  // Starting one byte past both positions keeps the search from finding the failed group again, so
  // repeated calls move forward.
  OdUInt64 at = std::max(position, m_groupStart) + 1;
  std::vector<char> window;
  for (;;) {
    m_buffer.seek(stream, static_cast<OdInt64>(at), OdSeek::kFromStart);
    window.clear();
    while (window.size() < kWindow && m_buffer.hasByte(stream)) {
      const std::size_t part = std::min(kWindow - window.size(), m_buffer.available());
      window.insert(window.end(), m_buffer.data(), m_buffer.data() + part);
      m_buffer.advance(part);
    }
    const bool last = !m_buffer.hasByte(stream);
    const std::size_t size = window.size();
    // A candidate must fit in the window unless the stream ends in it.
    const std::size_t scanEnd = last ? size : size - std::min(size, codeBytes + kLongestName + 1);
    for (std::size_t i = 0; i < scanEnd; ++i) {
      const auto byte = static_cast<OdUInt8>(window[i]);
      // With two-byte codes the second byte must be present and zero, as both codes looked for are
      // below 256.
      if ((byte != 0 && byte != 9) || (codeBytes == 2 && (i + 1 >= size || window[i + 1] != 0)))
        continue;
      const std::size_t nameStart = i + codeBytes;
      // The terminator has to come within 255 name bytes. A longer run, or an empty name, is not
      // taken as a record.
      const std::size_t limit = std::min(size, nameStart + kLongestName + 1);
      const auto* nul = static_cast<const char*>(
          nameStart < limit ? std::memchr(window.data() + nameStart, 0, limit - nameStart)
                            : nullptr);
      if (!nul || nul == window.data() + nameStart)
        continue;
      const std::size_t nameLength = static_cast<std::size_t>(nul - (window.data() + nameStart));
      // Names as files write them, in capitals: a code byte and the text after it look like a
      // name more often in lower case ("d" of group 100 before "AcDbEntity").
      const char* name = window.data() + nameStart;
      const bool opens = byte == 0 ? std::none_of(name, name + nameLength,
                                                  [](char c) { return c >= 'a' && c <= 'z'; }) &&
                                         oddbDxfNamesRecord(name, nameLength)
                                   : name[0] == '$';
      if (!opens)
        continue;
      // The search ran on copied bytes and moved the buffer past them, so it returns to the
      // candidate and reads it as an ordinary group, which also sets m_groupStart, m_code and the
      // value.
      m_buffer.seek(stream, static_cast<OdInt64>(at + i), OdSeek::kFromStart);
      readGroup();
      m_pending = true;
      return true;
    }
    if (last)
      return false;
    // The step is at least one byte, so the loop can't stand still on a window that has no start
    // to try.
    at += scanEnd > 0 ? scanEnd : 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading values

void OdDbBinaryDxfFilerImpl::readString(OdString& value) {
  value = m_pValue->getString();
}

bool OdDbBinaryDxfFilerImpl::readBool() {
  return m_pValue->getBool();
}

OdInt8 OdDbBinaryDxfFilerImpl::readInt8() {
  return m_pValue->getInt8();
}

// The value is held signed and the cast restores the upper half of the range: 200 is stored as -56
// and comes back as 200. The other unsigned readers work the same way.
OdUInt8 OdDbBinaryDxfFilerImpl::readUInt8() {
  return static_cast<OdUInt8>(m_pValue->getInt8());
}

OdInt16 OdDbBinaryDxfFilerImpl::readInt16() {
  return m_pValue->getInt16();
}

OdUInt16 OdDbBinaryDxfFilerImpl::readUInt16() {
  return static_cast<OdUInt16>(m_pValue->getInt16());
}

OdInt32 OdDbBinaryDxfFilerImpl::readInt32() {
  return m_pValue->getInt32();
}

OdUInt32 OdDbBinaryDxfFilerImpl::readUInt32() {
  return static_cast<OdUInt32>(m_pValue->getInt32());
}

OdInt64 OdDbBinaryDxfFilerImpl::readInt64() {
  return m_pValue->getInt64();
}

OdUInt64 OdDbBinaryDxfFilerImpl::readUInt64() {
  return static_cast<OdUInt64>(m_pValue->getInt64());
}

double OdDbBinaryDxfFilerImpl::readDouble() {
  return m_pValue->getDouble();
}

double OdDbBinaryDxfFilerImpl::readAngle() {
  return m_pValue->getDouble();
}

// Reports here what readValue only flagged. The handle returned is then the one checkedHandle gave
// for the bad text.
OdDbHandle OdDbBinaryDxfFilerImpl::readHandle() {
  if (!m_handleValid)
    reportBadValue(m_text.data(), m_text.size(), u"no handle", u"dropped");
  return m_pValue->getHandle();
}

OdDbHandle OdDbBinaryDxfFilerImpl::readObjectHandle() {
  return readHandle();
}

// The quiet form of readHandle: `handle` is set even when the answer is false, so the caller has
// to test the result before using it.
bool OdDbBinaryDxfFilerImpl::readHandleIfValid(OdDbHandle& handle) {
  handle = m_pValue->getHandle();
  return m_handleValid;
}

double OdDbBinaryDxfFilerImpl::currentReal() const {
  return m_pValue->getDouble();
}

// Newer releases have the whole point in one value. In older ones x is the current group, and y
// and z are taken from code + 10 and code + 20 as long as they follow; the first other group is
// pushed back, and coordinates not found keep what the caller had in `value`.
void OdDbBinaryDxfFilerImpl::readPoint3d(OdGePoint3d& value) {
  if (dwgVersion() > kLastSingleCoordinateVersion) {
    value = m_pValue->getPoint3d();
    return;
  }
  const int code = m_code;
  value.x = currentReal();
  if (nextItem() != code + 10) {
    pushBackItem();
    return;
  }
  value.y = currentReal();
  if (nextItem() != code + 20) {
    pushBackItem();
    return;
  }
  value.z = currentReal();
  // Extended-data points of old files repeat their y and z: the last pair holds.
  if (code + 10 <= 1000)
    return;
  if (nextItem() != code + 10) {
    pushBackItem();
    return;
  }
  const double y = currentReal();
  if (nextItem() != code + 20) {
    pushBackItem();
    value.y = y;
    return;
  }
  value.y = y;
  value.z = currentReal();
}

void OdDbBinaryDxfFilerImpl::readPoint2d(OdGePoint2d& value) {
  if (dwgVersion() > kLastSingleCoordinateVersion) {
    const OdGePoint3d& point = m_pValue->getPoint3d();
    value.set(point.x, point.y);
    return;
  }
  // x is saved first because nextItem overwrites the shared result buffer. The group that follows
  // is taken as y whatever its code, so the caller must be on the x of a complete pair.
  const double x = currentReal();
  nextItem();
  value.set(x, currentReal());
}

void OdDbBinaryDxfFilerImpl::readVector2d(OdGeVector2d& value) {
  OdGePoint2d point;
  readPoint2d(point);
  value.set(point.x, point.y);
}

void OdDbBinaryDxfFilerImpl::readVector3d(OdGeVector3d& value) {
  if (dwgVersion() > kLastSingleCoordinateVersion) {
    const OdGePoint3d& point = m_pValue->getPoint3d();
    value.set(point.x, point.y, point.z);
    return;
  }
  // Two more groups are consumed without comparing their codes, unlike in readPoint3d, so all
  // three coordinates must be present in the file.
  double c[3] = {currentReal(), 0.0, 0.0};
  for (int i = 1; i < 3; ++i) {
    nextItem();
    c[i] = currentReal();
  }
  value.set(c[0], c[1], c[2]);
}

void OdDbBinaryDxfFilerImpl::readScale3d(OdGeScale3d& value) {
  OdGeVector3d factors;
  readVector3d(factors);
  value = OdGeScale3d(factors.x, factors.y, factors.z);
}

// Gives the bytes of the current group alone. Data that writeBinaryChunk split over several groups
// has to be joined by the caller.
void OdDbBinaryDxfFilerImpl::readBinaryChunk(OdBinaryData& buffer) {
  buffer = m_pValue->getBinaryChunk();
}

// ---------------------------------------------------------------------------------------------
// Writing

void OdDbBinaryDxfFilerImpl::putBytes(const void* bytes, std::size_t count) {
  // Writing leaves the read buffer behind.
  m_buffer.invalidate();
  // A group read ahead is given up too, or nextItem would hand out a value from before the write.
  m_pending = false;
  if (count)
    controllerStream()->putBytes(bytes, static_cast<OdUInt32>(count));
}

// Here the width follows from the release, not from m_codeWidth, which serves reading. Up to
// release 18, code 70 is the byte 46, and 1000 becomes FF E8 03, which takeCode turns back into
// 1000.
void OdDbBinaryDxfFilerImpl::putCode(int groupCode) {
  OdUInt8 bytes[3];
  const auto code = static_cast<OdInt16>(groupCode);
  if (dwgVersion() > kLastOneByteCodeVersion) {
    toLittleEndian(code, bytes);
    putBytes(bytes, 2);
    return;
  }
  if (groupCode >= 0 && groupCode < kCodeEscape) {
    bytes[0] = static_cast<OdUInt8>(groupCode);
    putBytes(bytes, 1);
    return;
  }
  // Codes that do not fit the byte follow the escape as 16 bits.
  bytes[0] = kCodeEscape;
  toLittleEndian(code, bytes + 1);
  putBytes(bytes, 3);
}

void OdDbBinaryDxfFilerImpl::putDouble(double value) {
  OdUInt8 bytes[8];
  toLittleEndian(std::bit_cast<OdUInt64>(value), bytes);
  putBytes(bytes, sizeof bytes);
}

// Returns whether text was lost after the first zero. The bytes "A", 0, "B", 0 give true, since
// two bytes follow that zero; "A", 0 gives false. The terminator is written separately, so there
// is exactly one even if the array holds none.
bool OdDbBinaryDxfFilerImpl::putText(const OdAnsiCharArray& bytes) {
  // The value ends at its first zero byte: the converters' terminator, or one inside the text (a
  // UTF-8 or narrow conversion keeps it), which would otherwise make the rest of the text a group
  // code. The text ends there.
  const char* end = bytes.begin() + bytes.length();
  const char* zero = std::find(bytes.begin(), end, '\0');
  putBytes(bytes.begin(), std::size_t(zero - bytes.begin()));
  putBytes("", 1);
  return zero + 1 < end;
}

// The integer writers end here, so a value gets the size readValue expects for the code. A 32-bit
// 5 under a code of the 16-bit kind goes out as 05 00, and a value too large for the kind keeps
// its low bits.
template <class T>
void OdDbBinaryDxfFilerImpl::putIntegerGroup(int groupCode, T value) {
  // Readers size a value by its code's kind, so the code decides the width, not the caller's
  // type (a count written as 32 bits under a 16-bit code would put the stream out of step).
  const auto put = [this, groupCode](auto sized) {
    putCode(groupCode);
    OdUInt8 bytes[sizeof(sized)];
    toLittleEndian(sized, bytes);
    putBytes(bytes, sizeof bytes);
  };
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::Boolean:
    put(static_cast<OdUInt8>(value != 0 ? 1 : 0));
    return;
  case OdDxfValueKind::Int8:
  // 8-bit kinds go out as 16 bits, matching the two bytes readValue consumes for them.
  case OdDxfValueKind::Int16:
    put(static_cast<OdInt16>(value));
    return;
  case OdDxfValueKind::Int32:
    put(static_cast<OdInt32>(value));
    return;
  case OdDxfValueKind::Int64:
    put(static_cast<OdInt64>(value));
    return;
  // A code of the real kind needs eight bytes of floating point, so the integer is converted
  // rather than written as its bits.
  case OdDxfValueKind::Real:
    putDoubleGroup(groupCode, static_cast<double>(value));
    return;
  default:
    // The remaining kinds have no integer size of their own, so the caller's type decides.
    put(value);
    return;
  }
}

void OdDbBinaryDxfFilerImpl::putDoubleGroup(int groupCode, double value) {
  putCode(groupCode);
  putDouble(value);
}

void OdDbBinaryDxfFilerImpl::writeString(int groupCode, const OdString& value) {
  noteWrittenGroup(groupCode);
  OdAnsiCharArray bytes;
  // The text is encoded before the code is written, so an error in the conversion leaves no code
  // without a value in the stream.
  encodeText(value, bytes);
  putCode(groupCode);
  // putText comes first in the condition because it does the writing; the check of the original
  // text is needed only when putText saw nothing cut.
  if (putText(bytes) || oddbHoldsNul(value))
    noteTextCut();
}

void OdDbBinaryDxfFilerImpl::writeBool(int groupCode, bool value) {
  putIntegerGroup(groupCode, static_cast<OdUInt8>(value ? 1 : 0));
}

void OdDbBinaryDxfFilerImpl::writeInt8(int groupCode, OdInt8 value) {
  writeInt16(groupCode, value);
}

void OdDbBinaryDxfFilerImpl::writeUInt8(int groupCode, OdUInt8 value) {
  writeInt16(groupCode, static_cast<OdInt16>(value));
}

void OdDbBinaryDxfFilerImpl::writeInt16(int groupCode, OdInt16 value) {
  putIntegerGroup(groupCode, value);
}

void OdDbBinaryDxfFilerImpl::writeUInt16(int groupCode, OdUInt16 value) {
  writeInt16(groupCode, static_cast<OdInt16>(value));
}

void OdDbBinaryDxfFilerImpl::writeInt32(int groupCode, OdInt32 value) {
  putIntegerGroup(groupCode, value);
}

void OdDbBinaryDxfFilerImpl::writeUInt32(int groupCode, OdUInt32 value) {
  writeInt32(groupCode, static_cast<OdInt32>(value));
}

void OdDbBinaryDxfFilerImpl::writeInt64(int groupCode, OdInt64 value) {
  putIntegerGroup(groupCode, value);
}

void OdDbBinaryDxfFilerImpl::writeUInt64(int groupCode, OdUInt64 value) {
  writeInt64(groupCode, static_cast<OdInt64>(value));
}

void OdDbBinaryDxfFilerImpl::writeHandle(int groupCode, const OdDbHandle& value) {
  noteWrittenGroup(groupCode, OdUInt64(value));
  putCode(groupCode);
  const OdAnsiString text(value.toHexString(), CP_ASCII);
  // The extra byte is the string's terminating zero, which takeText needs to find the end. Handle
  // 0x1F is written as "1F" and a zero.
  putBytes(text.chars(), static_cast<std::size_t>(text.length()) + 1);
}

// Converts whatever the code's kind: pi / 2 becomes 90. It bypasses writeDouble, which would
// convert a second time for codes of the angle kind. The precision is ignored, as a double is
// stored with all its bits.
void OdDbBinaryDxfFilerImpl::writeAngle(int groupCode, double value, int) {
  putDoubleGroup(groupCode, value / kPi * 180.0);
}

// Mirrors readValue: codes of the angle kind hold degrees in the file, so radians are converted
// for them and other reals go out unchanged.
void OdDbBinaryDxfFilerImpl::writeDouble(int groupCode, double value, int) {
  if (oddbDxfCodeValueType(groupCode) == OdDxfValueKind::Angle)
    value = value / kPi * 180.0;
  putDoubleGroup(groupCode, value);
}

void OdDbBinaryDxfFilerImpl::writePoint2d(int groupCode, const OdGePoint2d& value, int) {
  putDoubleGroup(groupCode, value.x);
  putDoubleGroup(groupCode + 10, value.y);
}

void OdDbBinaryDxfFilerImpl::writeVector2d(int groupCode, const OdGeVector2d& value, int) {
  writePoint2d(groupCode, OdGePoint2d(value.x, value.y));
}

// These bytes serve both ways of reading. Old releases see three groups, such as 10, 20 and 30,
// while newer ones take the first code and absorb the other two as parts of one point.
void OdDbBinaryDxfFilerImpl::writePoint3d(int groupCode, const OdGePoint3d& value, int) {
  putDoubleGroup(groupCode, value.x);
  putDoubleGroup(groupCode + 10, value.y);
  putDoubleGroup(groupCode + 20, value.z);
}

void OdDbBinaryDxfFilerImpl::writeVector3d(int groupCode, const OdGeVector3d& value, int) {
  writePoint3d(groupCode, OdGePoint3d(value.x, value.y, value.z));
}

void OdDbBinaryDxfFilerImpl::writeScale3d(int groupCode, const OdGeScale3d& value, int) {
  writePoint3d(groupCode, OdGePoint3d(value.sx, value.sy, value.sz));
}

// Each piece is a full group with the code repeated and a length that must fit in one byte. Empty
// data writes no group at all.
void OdDbBinaryDxfFilerImpl::writeBinaryChunk(int groupCode, const OdUInt8* buffer,
                                              OdUInt32 numBytes) {
  for (OdUInt32 done = 0; done < numBytes;) {
    const auto count = static_cast<OdUInt8>(std::min(kChunkPiece, numBytes - done));
    putCode(groupCode);
    putBytes(&count, 1);
    putBytes(buffer + done, count);
    done += count;
  }
}
