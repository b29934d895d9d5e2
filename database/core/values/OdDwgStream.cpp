/*
 * Reads and writes DWG values as a stream of bits over a byte array, so a value can start at any
 * bit, highest bit first. A stream is opened for reading or for writing, and both modes share a
 * cursor (byte index plus bit index 0 to 7) and an end bit. Reads check the bits left before
 * touching the array and throw when they run short; writes grow the array and push the end
 * forward. Numbers, texts, handles and ids are built on these primitives, and a reader has to
 * mirror its writer bit for bit. After writing, releaseBuffer cuts the array to the bits used. The
 * free functions file thickness, normals and line points, and split or join the string part at the
 * tail of the data.
 */
#include "database/core/values/OdDwgStream.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdDbFilerController.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

OD_RX_DEFINE_CLASS(OdDwgStream, OdDbFiler, nullptr)

OdError_DwgObjectImproperlyRead::OdError_DwgObjectImproperlyRead()
    : OdError(eObjectImproperlyRead) {}

namespace {

// First size given to an empty array in openForWrite; releaseBuffer later cuts off what was not
// used.
constexpr OdUInt32 kInitialWriteBytes = 256;
// Grows by the length written so far (a grow-by below 0 is a percentage): an object as large as a
// block holding a million entities is written in linear time, not one copy per 4 KB.
constexpr int kWriteGrowth = -100;
// Applied only when points and vectors are read; the writers store coordinates unchanged.
constexpr double kCoordinateLimit = 1e100;

// Release values above AC1014 carry the one-bit shortcuts.
bool hasBitShortcuts(const OdDbDwgFiler* filer) {
  return filer->dwgVersion() > OdDb::kAC1014;
}

// Copies the bytes rather than casting the pointer, which would break the aliasing rules of C++.
OdUInt64 bitsOf(double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double doubleOf(OdUInt64 bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Zero, subnormal, infinite and NaN values (exponent field 0 or 2047) read as 0.0.
double cleanDouble(OdUInt64 bits) {
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  return doubleOf(bits);
}

// NaN would pass both comparisons, but callers hand in values that went through cleanDouble, where
// NaN has already become 0.0.
double clampCoordinate(double value) {
  if (value > kCoordinateLimit)
    return kCoordinateLimit;
  if (value < -kCoordinateLimit)
    return -kCoordinateLimit;
  return value;
}

// Bytes needed for the value, least significant first; 0 for 0.
unsigned significantBytes(OdUInt64 value) {
  unsigned count = 0;
  while (value) {
    ++count;
    value >>= 8;
  }
  return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening and positioning

OdDwgStream::OdDwgStream() = default;
// Does not call releaseBuffer, so a written array keeps its spare bytes unless the caller has
// released it first.
OdDwgStream::~OdDwgStream() = default;

// The const is cast away only because one pointer serves both modes; with m_bWriteMode false,
// ensureLength refuses to touch the array.
void OdDwgStream::openBitsForRead(const OdBitBinaryData* bits) {
  m_bWriteMode = false;
  m_pBuffer = const_cast<OdBitBinaryData*>(bits);
  // The smaller of the stated bit size and the bits the array really holds, so a bit size that is
  // too large cannot lead reads past the array.
  m_nEnd = bits ? OdUInt32(std::min<OdUInt64>(bits->bitSize(), OdUInt64(bits->length()) * 8)) : 0;
  m_nByteIndex = 0;
  m_nBitIndex = 0;
}

void OdDwgStream::openForRead(const OdBinaryData* bytes) {
  m_bWriteMode = false;
  m_pBuffer = const_cast<OdBinaryData*>(bytes);
  // Positions are 32-bit, so an array whose bits exceed UINT32_MAX is readable only up to that
  // limit.
  m_nEnd = bytes ? OdUInt32(std::min<OdUInt64>(OdUInt64(bytes->length()) * 8, UINT32_MAX)) : 0;
  m_nByteIndex = 0;
  m_nBitIndex = 0;
}

// A non-empty array keeps its content and is written over from bit 0, which lets
// oddbJoinStringBits append to existing data after a seek. The end starts at 0 either way and
// grows as bits are written.
void OdDwgStream::openForWrite(OdBinaryData* bytes) {
  m_bWriteMode = true;
  m_pBuffer = bytes;
  m_nEnd = 0;
  m_nByteIndex = 0;
  m_nBitIndex = 0;
  if (bytes && bytes->isEmpty()) {
    *bytes = OdBinaryData(kInitialWriteBytes, kWriteGrowth);
    bytes->resize(kInitialWriteBytes, 0);
  }
}

// When reading, the end is capped to the bits in the array, since requireBits relies on it to keep
// reads inside. When writing, it is taken as given.
void OdDwgStream::setEndBit(OdUInt32 end) {
  if (!m_bWriteMode) {
    const OdUInt64 arrayBits = m_pBuffer ? OdUInt64(m_pBuffer->length()) * 8 : 0;
    if (end > arrayBits)
      end = OdUInt32(arrayBits);
  }
  m_nEnd = end;
}

const OdUInt8* OdDwgStream::readData() const {
  return m_pBuffer ? static_cast<const OdBinaryData*>(m_pBuffer)->begin() : nullptr;
}

// Fetch this after ensureLength, not before: growing the array may move its storage and leave an
// earlier pointer dangling.
OdUInt8* OdDwgStream::writeData() {
  return m_pBuffer->asArrayPtr();
}

// Only ever grows the array, and the new bytes are zero.
void OdDwgStream::ensureLength(OdUInt32 length) {
  // Writing needs an array opened for writing; a stream opened for reading never changes the
  // caller's data.
  if (!m_bWriteMode || !m_pBuffer)
    throw OdError(eNotApplicable);
  if (m_pBuffer->length() < length)
    m_pBuffer->resize(length, 0);
}

// Offsets are in bits, and from the end they are added, so going back takes a negative offset. Bit
// 13 becomes byte 1, bit 5. In write mode the array is extended to hold the target byte; in read
// mode a target past the end is accepted here and matters only at the next read.
void OdDwgStream::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  OdInt64 target = offset;
  if (whence == OdDb::kSeekFromCurrent)
    target += OdInt64(position());
  else if (whence == OdDb::kSeekFromEnd)
    target += OdInt64(m_nEnd);
  if (target < 0 || target > OdInt64(UINT32_MAX))
    throw OdError(eOutOfRange);
  m_nByteIndex = OdUInt32(target / 8);
  m_nBitIndex = OdUInt32(target % 8);
  if (m_bWriteMode && m_pBuffer)
    ensureLength(m_nByteIndex + 1);
}

OdUInt64 OdDwgStream::tell() const {
  return position();
}

OdUInt32 OdDwgStream::bitPosition() const {
  return position();
}

// The cast is needed because stringStream and handleStream are not const; nothing is changed
// through it. Without a separate string stream the count falls back to this stream.
OdUInt64 OdDwgStream::bitsLeft(RecordPart part) const {
  OdDwgStream* self = const_cast<OdDwgStream*>(this);
  const OdDwgStream* source = this;
  if (part == RecordPart::kStrings) {
    if (const OdDwgStream* strings = self->stringStream())
      source = strings;
  } else if (part == RecordPart::kReferences) {
    source = self->handleStream();
  }
  return source->bitsToEnd();
}

// Inline: every value read checks its bits first.
inline void OdDwgStream::requireBits(OdUInt64 bits) const {
  if (bitsToEnd() < bits) [[unlikely]]
    throw OdError_DwgObjectImproperlyRead();
}

// Cuts at the current position, not at the end bit, so after seeking back to patch a value, return
// to the end of the data first or the tail is lost. Position 13 leaves 2 bytes. The stream then
// has no array, and further writes throw eNotApplicable.
void OdDwgStream::releaseBuffer() {
  if (!m_bWriteMode || !m_pBuffer)
    return;
  m_pBuffer->resize((position() + 7) / 8);
  m_pBuffer = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bits and bytes

bool OdDwgStream::getBit() {
  const bool bit = (readData()[m_nByteIndex] & (0x80u >> m_nBitIndex)) != 0;
  if (++m_nBitIndex == 8) {
    m_nBitIndex = 0;
    ++m_nByteIndex;
  }
  return bit;
}

// Reads count bytes, 1 to 8, as a little-endian number from any bit offset; the caller has checked
// the bits. With bit index 4 and bytes 12 34 56 (hex), a count of 2 takes the bytes 23 and 45 and
// returns 0x4523.
OdUInt64 OdDwgStream::getRawBytes(unsigned count) {
  const OdUInt8* data = readData() + m_nByteIndex;
  const unsigned k = m_nBitIndex;
  OdUInt64 value = 0;
  // The fast path always loads eight bytes and may need a ninth, so it runs only when nine are
  // left in the array. Near the end the loop below touches just the bytes that hold the value.
  if (m_pBuffer->length() - m_nByteIndex >= 9) {
    // Eight bytes as one big-endian word, shifted by the bit offset with the ninth byte's high
    // bits, then turned so that the first byte is the lowest.
    OdUInt64 word = 0;
    std::memcpy(&word, data, 8);
    word = __builtin_bswap64(word);
    if (k)
      word = (word << k) | (data[8] >> (8 - k));
    value = __builtin_bswap64(word);
    // A count of 8 has to skip the mask, as shifting a 64-bit one by 64 is undefined.
    if (count < 8)
      value &= (OdUInt64(1) << (8 * count)) - 1;
  } else {
    for (unsigned i = 0; i < count; ++i) {
      OdUInt8 byte = data[i];
      if (k)
        byte = OdUInt8((byte << k) | (data[i + 1] >> (8 - k)));
      value |= OdUInt64(byte) << (8 * i);
    }
  }
  m_nByteIndex += count;
  return value;
}

OdUInt8 OdDwgStream::getRawByte() {
  const OdUInt8* data = readData();
  OdUInt8 value = data[m_nByteIndex];
  if (m_nBitIndex)
    value = OdUInt8((value << m_nBitIndex) | (data[m_nByteIndex + 1] >> (8 - m_nBitIndex)));
  ++m_nByteIndex;
  return value;
}

// Moves the cursor past the bits just stored. The end only moves up, so patching an earlier value
// does not shorten the stream.
void OdDwgStream::advanceWritten(OdUInt32 bits) {
  const OdUInt32 at = position() + bits;
  m_nByteIndex = at / 8;
  m_nBitIndex = at % 8;
  if (at > m_nEnd)
    m_nEnd = at;
}

void OdDwgStream::putBit(bool value) {
  ensureLength(m_nByteIndex + 1);
  OdUInt8* data = writeData();
  // Bits are cleared as well as set, since the position may hold older data when a value is
  // patched.
  const OdUInt8 mask = OdUInt8(0x80u >> m_nBitIndex);
  if (value)
    data[m_nByteIndex] |= mask;
  else
    data[m_nByteIndex] &= OdUInt8(~mask);
  advanceWritten(1);
  // The current byte always exists.
  ensureLength(m_nByteIndex + 1);
}

// Keeps the bits around the byte written, so a value can be patched in place.
void OdDwgStream::putRawByte(OdUInt8 value) {
  // Two bytes: at a bit offset the value spills into the second one, and at offset 0 the second
  // becomes the current byte, which must exist.
  ensureLength(m_nByteIndex + 2);
  OdUInt8* data = writeData();
  if (m_nBitIndex == 0) {
    data[m_nByteIndex] = value;
  } else {
    const unsigned k = m_nBitIndex;
    // The top k bits, which belong to the value before. With k = 3 the mask is 0xE0: the first
    // byte keeps its top 3 bits and takes 5 of the value, the second takes the remaining 3 and
    // keeps its low 5.
    const OdUInt8 highMask = OdUInt8(0xFF00u >> k);
    data[m_nByteIndex] = OdUInt8((data[m_nByteIndex] & highMask) | (value >> k));
    data[m_nByteIndex + 1] =
        OdUInt8((data[m_nByteIndex + 1] & ~highMask) | OdUInt8(value << (8 - k)));
  }
  advanceWritten(8);
}

bool OdDwgStream::readBool() {
  requireBits(1);
  return getBit();
}

void OdDwgStream::writeBool(bool value) {
  putBit(value);
}

OdUInt8 OdDwgStream::readBitPair() {
  requireBits(2);
  const OdUInt8* data = readData() + m_nByteIndex;
  OdUInt8 value;
  // Up to index 6 both bits lie in one byte, and index 6 ends exactly on the byte boundary. At
  // index 7 the pair straddles two bytes.
  if (m_nBitIndex < 7) {
    value = OdUInt8((data[0] >> (6 - m_nBitIndex)) & 3);
    m_nBitIndex += 2;
    if (m_nBitIndex == 8) {
      m_nBitIndex = 0;
      ++m_nByteIndex;
    }
  } else {
    value = OdUInt8(((data[0] & 1) << 1) | (data[1] >> 7));
    m_nBitIndex = 1;
    ++m_nByteIndex;
  }
  return value;
}

void OdDwgStream::writeBitPair(OdUInt8 value) {
  putBit((value & 2) != 0);
  putBit((value & 1) != 0);
}

OdUInt8 OdDwgStream::readBitTriple() {
  requireBits(3);
  OdUInt8 value = 0;
  for (int i = 0; i < 3; ++i)
    value = OdUInt8((value << 1) | (getBit() ? 1 : 0));
  return value;
}

void OdDwgStream::writeBitTriple(OdUInt8 value) {
  putBit((value & 4) != 0);
  putBit((value & 2) != 0);
  putBit((value & 1) != 0);
}

OdUInt8 OdDwgStream::readRawChar() {
  requireBits(8);
  return getRawByte();
}

void OdDwgStream::writeRawChar(OdUInt8 value) {
  putRawByte(value);
}

// Low byte first, as writeRawShort stores it; the raw long and raw double follow the same order.
OdUInt16 OdDwgStream::readRawShort() {
  requireBits(16);
  return OdUInt16(getRawBytes(2));
}

void OdDwgStream::writeRawShort(OdUInt16 value) {
  putRawByte(OdUInt8(value));
  putRawByte(OdUInt8(value >> 8));
}

OdUInt32 OdDwgStream::readRawLong() {
  requireBits(32);
  return OdUInt32(getRawBytes(4));
}

void OdDwgStream::writeRawLong(OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    putRawByte(OdUInt8(value >> (8 * i)));
}

// The whole length is checked before a byte is copied, so a short stream throws with the caller's
// buffer untouched.
void OdDwgStream::readBytes(void* buffer, OdUInt32 numBytes) {
  requireBits(OdUInt64(numBytes) * 8);
  if (numBytes == 0)
    return;
  OdUInt8* __restrict out = static_cast<OdUInt8*>(buffer);
  const OdUInt8* __restrict in = readData() + m_nByteIndex;
  const unsigned k = m_nBitIndex;
  if (k == 0) {
    std::memcpy(out, in, numBytes);
  } else {
    // Each byte takes the low bits of one and the high bits of the next; the bits checked above
    // reach into the byte after the last one.
    const unsigned back = 8 - k;
    for (OdUInt32 i = 0; i < numBytes; ++i)
      out[i] = OdUInt8((in[i] << k) | (in[i + 1] >> back));
  }
  m_nByteIndex += numBytes;
}

// Grows the array once for the whole block instead of byte by byte. Away from a byte boundary it
// clears the rest of the last byte it touches, so unlike putRawByte it suits appending rather than
// patching in the middle of data.
void OdDwgStream::writeBytes(const void* buffer, OdUInt32 numBytes) {
  if (numBytes == 0)
    return;
  // Bit positions are 32-bit: the array cannot grow beyond what they address.
  const OdUInt64 needed = OdUInt64(m_nByteIndex) + numBytes + 1;
  if (needed * 8 > UINT32_MAX)
    throw OdError(eOutOfRange);
  ensureLength(OdUInt32(needed));
  const OdUInt8* in = static_cast<const OdUInt8*>(buffer);
  OdUInt8* data = writeData();
  if (m_nBitIndex == 0) {
    std::memcpy(data + m_nByteIndex, in, numBytes);
    advanceWritten(numBytes * 8);
    return;
  }
  const unsigned k = m_nBitIndex;
  const OdUInt8 highMask = OdUInt8(0xFF00u >> k);
  OdUInt8* at = data + m_nByteIndex;
  for (OdUInt32 i = 0; i < numBytes; ++i) {
    at[i] = OdUInt8((at[i] & highMask) | (in[i] >> k));
    // The byte that takes the tail of the last byte keeps no bits behind it.
    at[i + 1] = OdUInt8(in[i] << (8 - k));
  }
  advanceWritten(numBytes * 8);
}

// Moves the stream to its end and leaves the copy aligned to bit 0. With 13 bits left, one whole
// byte is copied and the last 5 bits go to the top of a second byte whose low 3 bits stay zero.
OdUInt32 OdDwgStream::copyRemainingBits(OdBitBinaryData& bits) {
  const OdUInt32 count = bitsToEnd();
  bits.setBitSize(count);
  bits.resize((count + 7) / 8, 0);
  if (count == 0)
    return 0;
  OdUInt8* out = bits.asArrayPtr();
  readBytes(out, count / 8);
  if (const OdUInt32 rest = count % 8) {
    OdUInt8 last = 0;
    for (OdUInt32 i = 0; i < rest; ++i)
      last |= OdUInt8((getBit() ? 0x80u : 0u) >> i);
    out[count / 8] = last;
  }
  return count;
}

OdUInt32 OdDwgStream::writeBits(const OdBitBinaryData& bits) {
  const OdUInt32 count = bits.bitSize();
  const OdUInt32 whole = count / 8;
  const OdUInt32 rest = count % 8;
  // Checked before anything is written, so a buffer shorter than its bit size throws without
  // leaving half a value in the stream.
  if (OdUInt64(bits.length()) < OdUInt64(whole) + (rest ? 1 : 0))
    throw OdError(eInvalidIndex);
  writeBytes(bits.begin(), whole);
  if (rest) {
    const OdUInt8 last = bits[whole];
    for (OdUInt32 i = 0; i < rest; ++i)
      putBit((last & (0x80u >> i)) != 0);
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// Numbers

OdInt8 OdDwgStream::readInt8() {
  return OdInt8(readRawChar());
}
OdUInt8 OdDwgStream::readUInt8() {
  return readRawChar();
}
void OdDwgStream::writeInt8(OdInt8 value) {
  writeRawChar(OdUInt8(value));
}
void OdDwgStream::writeUInt8(OdUInt8 value) {
  writeRawChar(value);
}

// A bit pair tells how the value follows: 0 for 16 raw bits, 1 for a single byte, 2 for the value
// 0 and 3 for the value 256, the last two with no further bits.
OdUInt16 OdDwgStream::readUInt16() {
  switch (readBitPair()) {
  case 0:
    return readRawShort();
  case 1:
    return readRawChar();
  case 2:
    return 0;
  default:
    return 256;
  }
}
OdInt16 OdDwgStream::readInt16() {
  return OdInt16(readUInt16());
}

// Picks the shortest form: 0 and 256 take 2 bits, 5 takes 10 and 1000 takes 18. The test for 256
// is separate because that value does not fit the byte form.
void OdDwgStream::writeUInt16(OdUInt16 value) {
  if (value == 0) {
    writeBitPair(2);
  } else if (value == 256) {
    writeBitPair(3);
  } else if (value < 256) {
    writeBitPair(1);
    writeRawChar(OdUInt8(value));
  } else {
    writeBitPair(0);
    writeRawShort(value);
  }
}
// Negative values pass through as large unsigned ones, so -1 is filed as 65535 in the 18-bit form,
// and readInt16 turns it back.
void OdDwgStream::writeInt16(OdInt16 value) {
  writeUInt16(OdUInt16(value));
}

OdUInt32 OdDwgStream::readUInt32() {
  switch (readBitPair()) {
  case 0:
    return readRawLong();
  case 1:
    return readRawChar();
  case 2:
    return 0;
  // Unlike the 16-bit form, code 3 has no meaning here and marks the object as damaged.
  default:
    throw OdError_DwgObjectImproperlyRead();
  }
}
OdInt32 OdDwgStream::readInt32() {
  return OdInt32(readUInt32());
}

void OdDwgStream::writeUInt32(OdUInt32 value) {
  if (value == 0) {
    writeBitPair(2);
  } else if (value < 256) {
    writeBitPair(1);
    writeRawChar(OdUInt8(value));
  } else {
    writeBitPair(0);
    writeRawLong(value);
  }
}
void OdDwgStream::writeInt32(OdInt32 value) {
  writeUInt32(OdUInt32(value));
}

// A 3-bit byte count comes first, then that many bytes, lowest first. 0x1234 is stored as count 2
// and the bytes 34 and 12, 19 bits in all; 0 is just the count.
OdUInt64 OdDwgStream::readUInt64() {
  const unsigned count = readBitTriple();
  requireBits(OdUInt64(count) * 8);
  OdUInt64 value = 0;
  for (unsigned i = 0; i < count; ++i)
    value |= OdUInt64(getRawByte()) << (8 * i);
  return value;
}
OdInt64 OdDwgStream::readInt64() {
  return OdInt64(readUInt64());
}

void OdDwgStream::writeUInt64(OdUInt64 value) {
  const unsigned count = significantBytes(value);
  // The 3-bit count holds at most 7 bytes.
  if (count > 7)
    throw OdError(eInvalidInput);
  writeBitTriple(OdUInt8(count));
  for (unsigned i = 0; i < count; ++i)
    writeRawChar(OdUInt8(value >> (8 * i)));
}
void OdDwgStream::writeInt64(OdInt64 value) {
  // A negative value is stored as 0, with no bytes.
  writeUInt64(value < 0 ? 0 : OdUInt64(value));
}

// Cleans what it reads, while writeRawDouble stores the bits as they are: a NaN or infinity
// written out comes back as 0.0.
double OdDwgStream::readRawDouble() {
  requireBits(64);
  return cleanDouble(getRawBytes(8));
}

void OdDwgStream::writeRawDouble(double value) {
  const OdUInt64 bits = bitsOf(value);
  for (int i = 0; i < 8; ++i)
    putRawByte(OdUInt8(bits >> (8 * i)));
}

// 1.0 and 0.0 are filed as the bit pair alone; other values need 66 bits.
double OdDwgStream::readDouble() {
  switch (readBitPair()) {
  case 0:
    return readRawDouble();
  case 1:
    return 1.0;
  case 2:
    return 0.0;
  default:
    throw OdError_DwgObjectImproperlyRead();
  }
}

void OdDwgStream::writeDouble(double value) {
  // Negative zero compares equal to 0.0, so it takes the short form and loses its sign.
  if (value == 0.0) {
    writeBitPair(2);
  } else if (value == 1.0) {
    writeBitPair(1);
  } else {
    writeBitPair(0);
    writeRawDouble(value);
  }
}

// Chooses how much of the value must be stored when the default supplies the high bytes. With
// default 100.0 (0x4059000000000000), the value 100.5 (0x4059200000000000) shares the top 16 bits
// but not the top 32, so the low 6 bytes are stored. The returned code is itself the bit pair that
// gets written.
OdDwgStream::DefaultDoubleCode OdDwgStream::defaultDoubleCode(double value, double defaultValue) {
  if (value == defaultValue)
    return kDefaultUnchanged;
  const OdUInt64 bits = bitsOf(value);
  const OdUInt64 defaultBits = bitsOf(defaultValue);
  if ((bits >> 48) != (defaultBits >> 48))
    return kRawDouble;
  if ((bits >> 32) == (defaultBits >> 32))
    return kLow4Bytes;
  return kLow6Bytes;
}

// Needs exactly the default the writer used, since the missing high bytes come from it; another
// default gives a wrong number without an error.
double OdDwgStream::readDoubleWithDefault(double defaultValue) {
  OdUInt64 bits = bitsOf(defaultValue);
  switch (readBitPair()) {
  case kDefaultUnchanged:
    return defaultValue;
  case kLow4Bytes:
    bits = (bits & 0xFFFFFFFF00000000ull) | readRawLong();
    break;
  case kLow6Bytes: {
    // The 16 bits below the shared top come first, then the low 32. For 100.5 against 100.0 they
    // are 0x2000 and 0, which rebuild 0x4059200000000000.
    const OdUInt64 middle = readRawShort();
    bits = (bits & 0xFFFF000000000000ull) | (middle << 32);
    bits |= readRawLong();
    break;
  }
  default:
    return readRawDouble();
  }
  return cleanDouble(bits);
}

void OdDwgStream::writeDoubleWithDefault(double value, double defaultValue) {
  const DefaultDoubleCode code = defaultDoubleCode(value, defaultValue);
  writeBitPair(code);
  const OdUInt64 bits = bitsOf(value);
  switch (code) {
  case kDefaultUnchanged:
    return;
  case kLow4Bytes:
    writeRawLong(OdUInt32(bits));
    return;
  case kLow6Bytes:
    writeRawShort(OdUInt16(bits >> 32));
    writeRawLong(OdUInt32(bits));
    return;
  case kRawDouble:
    writeRawDouble(value);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Points

OdGePoint2d OdDwgStream::readPoint2d() {
  const double x = clampCoordinate(readRawDouble());
  return OdGePoint2d(x, clampCoordinate(readRawDouble()));
}
OdGeVector2d OdDwgStream::readVector2d() {
  const double x = clampCoordinate(readRawDouble());
  return OdGeVector2d(x, clampCoordinate(readRawDouble()));
}
// 3D coordinates use the short forms for 0.0 and 1.0, whereas 2D ones are raw 64-bit values. A
// point must be read with the same dimension it was written with.
OdGePoint3d OdDwgStream::readPoint3d() {
  const double x = clampCoordinate(readDouble());
  const double y = clampCoordinate(readDouble());
  return OdGePoint3d(x, y, clampCoordinate(readDouble()));
}
OdGeVector3d OdDwgStream::readVector3d() {
  const double x = clampCoordinate(readDouble());
  const double y = clampCoordinate(readDouble());
  return OdGeVector3d(x, y, clampCoordinate(readDouble()));
}
// Scale factors are not coordinates and are not clamped.
OdGeScale3d OdDwgStream::readScale3d() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGeScale3d(x, y, readDouble());
}

void OdDwgStream::writePoint2d(const OdGePoint2d& value) {
  writeRawDouble(value.x);
  writeRawDouble(value.y);
}
void OdDwgStream::writeVector2d(const OdGeVector2d& value) {
  writeRawDouble(value.x);
  writeRawDouble(value.y);
}
void OdDwgStream::writePoint3d(const OdGePoint3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdDwgStream::writeVector3d(const OdGeVector3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdDwgStream::writeScale3d(const OdGeScale3d& value) {
  writeDouble(value.sx);
  writeDouble(value.sy);
  writeDouble(value.sz);
}

// Each coordinate has its own default and its own code, so one that matches costs only 2 bits. The
// result is not clamped.
void OdDwgStream::readPointWithDefault(OdGePoint3d& point, const OdGePoint3d& defaults) {
  point.x = readDoubleWithDefault(defaults.x);
  point.y = readDoubleWithDefault(defaults.y);
  point.z = readDoubleWithDefault(defaults.z);
}

void OdDwgStream::writePointWithDefault(const OdGePoint3d& point, const OdGePoint3d& defaults) {
  writeDoubleWithDefault(point.x, defaults.x);
  writeDoubleWithDefault(point.y, defaults.y);
  writeDoubleWithDefault(point.z, defaults.z);
}

// ---------------------------------------------------------------------------------------------
// Texts and binary chunks

OdString OdDwgStream::readNarrowString() {
  // The count is unsigned: 0 to 65535 bytes, checked before anything is allocated.
  const OdUInt16 count = readUInt16();
  if (count == 0)
    return OdString();
  requireBits(OdUInt64(count) * 8);
  // Names and short texts fit the stack.
  char shortText[256];
  std::vector<char> longText;
  char* bytes = shortText;
  if (count > sizeof shortText) {
    longText.resize(count);
    bytes = longText.data();
  }
  readBytes(bytes, count);
  int length = count;
  // Drops one terminating zero if the stored count includes it; zeros elsewhere stay in the text.
  if (bytes[length - 1] == 0)
    --length;
  // Without a controller there is no database, and the bytes are converted with CP_UNDEFINED
  // instead of the drawing's code page.
  const OdDbDatabase* db = database();
  const int codePage = db ? int(db->getDWGCODEPAGE()) : int(CP_UNDEFINED);
  return OdString(bytes, length, OdCodePageIndex(codePage));
}

void OdDwgStream::writeNarrowString(const OdString& value) {
  // In the drawing's code page, as readNarrowString reads it.
  const OdDbDatabase* db = database();
  const OdAnsiString narrow(value, db ? int(db->getDWGCODEPAGE()) : int(CP_UNDEFINED));
  const OdUInt16 count = OdUInt16(narrow.length());
  writeUInt16(count);
  writeBytes(narrow.chars(), count);
}

// The count is in 16-bit units, not bytes, hence the check for 16 bits each before the text buffer
// is allocated.
OdString OdDwgStream::readWideString() {
  const OdUInt16 count = readUInt16();
  if (count == 0)
    return OdString();
  requireBits(OdUInt64(count) * 16);
  OdString text;
  OdChar* units = text.writableBufferSetLength(int(count));
  for (OdUInt16 i = 0; i < count; ++i)
    units[i] = OdChar(readRawShort());
  return text;
}

void OdDwgStream::writeWideString(const OdString& value) {
  const int length = value.length();
  const OdChar* units = value.wideChars();
  const OdUInt16 count = OdUInt16(length);
  writeUInt16(count);
  for (OdUInt16 i = 0; i < count; ++i)
    writeRawShort(OdUInt16(units[i]));
}

OdString OdDwgStream::readString() {
  return readNarrowString();
}

void OdDwgStream::writeString(const OdString& value) {
  writeNarrowString(value);
}

// Replaces the code page text with 16-bit units behind the same readString and writeString calls,
// so code that files through them need not know which form is stored.
OdString OdDwgR21Stream::readString() {
  return readWideString();
}

void OdDwgR21Stream::writeString(const OdString& value) {
  writeWideString(value);
}

void OdDwgStream::readBinaryChunk(OdBinaryData& buffer) {
  const OdUInt32 size = readUInt32();
  // Checked before the resize, so a damaged length throws instead of asking for up to 4 GB.
  requireBits(OdUInt64(size) * 8);
  buffer.resize(size);
  if (size)
    readBytes(buffer.asArrayPtr(), size);
}

void OdDwgStream::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  writeUInt32(numBytes);
  writeBytes(buffer, numBytes);
}

// ---------------------------------------------------------------------------------------------
// Handles and ids

OdUInt8 OdDwgStream::readHandleWithCode(OdDbHandle& handle) {
  const OdUInt8 header = readRawChar();
  const unsigned count = header & 0x0F;
  if (count > 8)
    throw OdError_DwgObjectImproperlyRead();
  requireBits(OdUInt64(count) * 8);
  // Most significant byte first.
  const OdUInt64 value = count ? __builtin_bswap64(getRawBytes(count)) >> (64 - 8 * count) : 0;
  handle = OdDbHandle(value);
  return header;
}

void OdDwgStream::writeHandleWithCode(OdUInt8 code, const OdDbHandle& handle) {
  const OdUInt64 value = handle;
  const unsigned count = significantBytes(value);
  writeRawChar(OdUInt8((code << 4) | count));
  for (unsigned i = count; i > 0; --i)
    writeRawChar(OdUInt8(value >> (8 * (i - 1))));
}

// Files the target as a distance from the reference when that takes no more bytes than the handle
// itself. Code 12 means subtract, 10 add and 4 the full handle. From 0x100 to 0xF0 this writes C1
// 10; from 0x1000 to 5 the distance 0xFFB needs 2 bytes against 1, so it writes 41 05.
void OdDwgStream::writeRelativeHandle(const OdDbHandle& reference, const OdDbHandle& target) {
  const OdUInt64 r = reference;
  const OdUInt64 t = target;
  // A null target is filed as code 4 with no bytes, so it cannot be mistaken for a distance.
  if (t == 0) {
    writeHandleWithCode(4, target);
    return;
  }
  OdUInt8 code = 0;
  OdUInt64 offset = 0;
  if (t <= r) {
    // A neighbour by one needs only the header: 0x80 for one below, 0x60 for one above. An equal
    // target goes on with offset 0 and also takes a single byte, 0xC0.
    if (t == r - 1) {
      writeRawChar(0x80);
      return;
    }
    code = 12;
    offset = r - t;
  } else {
    if (t == r + 1) {
      writeRawChar(0x60);
      return;
    }
    code = 10;
    offset = t - r;
  }
  if (significantBytes(offset) <= significantBytes(t))
    writeHandleWithCode(code, OdDbHandle(offset));
  else
    writeHandleWithCode(4, target);
}

OdDbHandle OdDwgStream::readDbHandle() {
  OdDbHandle handle;
  readHandleWithCode(handle);
  return handle;
}

void OdDwgStream::writeDbHandle(const OdDbHandle& handle) {
  writeHandleWithCode(0, handle);
}

// The value is a raw pointer of this process, so it has meaning only while the process runs and
// the pointed-to object lives. Its size is that of a pointer on the platform.
void* OdDwgStream::readAddress() {
  void* address = nullptr;
  readBytes(&address, sizeof address);
  return address;
}

void OdDwgStream::writeAddress(const void* address) {
  writeBytes(&address, sizeof address);
}

// Ids are filed as a bit pair for the reference type followed by the stub's address, not as
// handles. The type is handed out only if the caller asks for it.
OdDbObjectId OdDwgStream::readMemoryId(OdDb::ReferenceType* referenceType) {
  const OdUInt8 type = readBitPair();
  if (referenceType)
    *referenceType = OdDb::ReferenceType(type);
  return OdDbObjectId(static_cast<OdDbStub*>(readAddress()));
}

void OdDwgStream::writeMemoryId(OdDb::ReferenceType referenceType, const OdDbObjectId& id) {
  writeBitPair(OdUInt8(referenceType));
  writeAddress(id.stub());
}

void OdDwgStream::readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType) {
  id = readMemoryId(referenceType);
}

// This and the three readers below discard the stored reference type and do not compare it with
// the kind asked for. Code that needs the type uses readTaggedPointer.
OdDbObjectId OdDwgStream::readSoftOwnershipId() {
  return readMemoryId(nullptr);
}
OdDbObjectId OdDwgStream::readHardOwnershipId() {
  return readMemoryId(nullptr);
}
OdDbObjectId OdDwgStream::readSoftPointerId() {
  return readMemoryId(nullptr);
}
OdDbObjectId OdDwgStream::readHardPointerId() {
  return readMemoryId(nullptr);
}

void OdDwgStream::writeSoftOwnershipId(const OdDbObjectId& id) {
  writeMemoryId(OdDb::kSoftOwnershipRef, id);
}
void OdDwgStream::writeHardOwnershipId(const OdDbObjectId& id) {
  writeMemoryId(OdDb::kHardOwnershipRef, id);
}
void OdDwgStream::writeSoftPointerId(const OdDbObjectId& id) {
  writeMemoryId(OdDb::kSoftPointerRef, id);
}
void OdDwgStream::writeHardPointerId(const OdDbObjectId& id) {
  writeMemoryId(OdDb::kHardPointerRef, id);
}

// ---------------------------------------------------------------------------------------------
// Filer

OdDb::FilerType OdDwgStream::filerType() const {
  return OdDb::kCopyFiler;
}

OdDbDatabase* OdDwgStream::database() const {
  const OdDbFilerController* filerController = controller();
  return filerController ? filerController->database() : nullptr;
}

// Null means that there is no separate string part; bitsLeft then measures this stream itself.
OdDwgStream* OdDwgStream::stringStream() {
  return nullptr;
}

OdDwgStream* OdDwgStream::handleStream() {
  return this;
}

// ---------------------------------------------------------------------------------------------
// Entity filing helpers

double oddbReadThickness(OdDbDwgFiler* filer) {
  if (hasBitShortcuts(filer) && filer->readBool())
    return 0.0;
  return filer->readDouble();
}

void oddbWriteThickness(OdDbDwgFiler* filer, double thickness) {
  if (hasBitShortcuts(filer)) {
    // A thickness within 1e-10 of zero is filed as the flag alone, so it reads back as exactly
    // 0.0. Older versions get the value itself.
    const bool zero = std::fabs(thickness) <= 1e-10;
    filer->writeBool(zero);
    if (zero)
      return;
  }
  filer->writeDouble(thickness);
}

void oddbReadNormal(OdDbDwgFiler* filer, OdGeVector3d& normal) {
  normal = filer->readVector3d();
  // A normal along Z is brought to unit length, so (0, 0, 5) becomes (0, 0, 1). A z of 0 counts as
  // not positive, so a zero vector becomes (0, 0, -1). Other directions are left at the length
  // they have.
  if (normal.x == 0.0 && normal.y == 0.0)
    normal.z = normal.z > 0.0 ? 1.0 : -1.0;
}

void oddbWriteNormal(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  if (normal.x != 0.0 || normal.y != 0.0)
    filer->writeVector3d(normal);
  else
    filer->writeVector3d(OdGeVector3d(normal.x, normal.y, normal.z > 0.0 ? 1.0 : -1.0));
}

void oddbReadExtrusion(OdDbDwgFiler* filer, OdGeVector3d& normal) {
  if (hasBitShortcuts(filer) && filer->readBool())
    normal = OdGeVector3d::kZAxis;
  else
    oddbReadNormal(filer, normal);
}

void oddbWriteExtrusion(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  if (hasBitShortcuts(filer)) {
    // Only the exact Z axis gets the one-bit form. A normal of (0, 0, 5) has the flag clear and is
    // then written as (0, 0, 1) by oddbWriteNormal, 7 bits in all, and reads back the same.
    const bool zAxis = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    filer->writeBool(zAxis);
    if (zAxis)
      return;
  }
  oddbWriteNormal(filer, normal);
}

// ---------------------------------------------------------------------------------------------
// String parts

namespace {

// Bits of a bit buffer beyond its count are zero; the array holds exactly its bytes.
void trimBits(OdBitBinaryData& bits, OdUInt32 bitSize) {
  bits.setBitSize(bitSize);
  bits.resize((bitSize + 7) / 8);
  if (bitSize % 8)
    bits[bitSize / 8] &= OdUInt8(0xFF00u >> (bitSize % 8));
}

} // namespace

// Walks the trailer backwards from bitPosition: the last bit tells whether there are strings, the
// 16 bits before it hold the size, and 16 more hold its upper part if the size has its top bit
// set. The stream is left at the first bit of the trailer, where the string bits end, and
// oddbSplitStringBits depends on that.
void oddbReadStringStreamSize(OdDwgStream* stream, OdUInt32 bitPosition, OdUInt32& size) {
  size = 0;
  if (bitPosition < 1)
    throw OdError_DwgObjectImproperlyRead();
  OdUInt32 at = bitPosition - 1;
  stream->seek(at, OdDb::kSeekFromStart);
  if (!stream->readBool()) {
    stream->seek(at, OdDb::kSeekFromStart);
    return;
  }
  if (at < 16)
    throw OdError_DwgObjectImproperlyRead();
  at -= 16;
  stream->seek(at, OdDb::kSeekFromStart);
  const OdUInt16 low = stream->readRawShort();
  OdUInt32 bits = low;
  if (low & 0x8000) {
    if (at < 16)
      throw OdError_DwgObjectImproperlyRead();
    at -= 16;
    stream->seek(at, OdDb::kSeekFromStart);
    const OdUInt32 high = stream->readRawShort();
    // The low word carries 15 bits and the high word counts units of 32768. For 40000 bits the low
    // word is 40000 (7232 plus the 32768 marker) and the high word is 1, giving 7232 + 32768.
    bits = (low & 0x7FFFu) + high * 32768u;
  }
  stream->seek(at, OdDb::kSeekFromStart);
  size = bits;
}

// Writes the string bits, then the size, then the flag bit, the order oddbReadStringStreamSize
// undoes from the back. With no strings a single clear bit is all there is.
void oddbAppendStringStream(OdDwgStream* stream, const OdBinaryData& stringBits,
                            OdUInt32 bitCount) {
  if (bitCount == 0) {
    stream->writeBool(false);
    return;
  }
  const OdUInt32 byteCount = (bitCount + 7) / 8;
  if (stringBits.length() < byteCount)
    throw OdError(eInvalidIndex);
  stream->writeBytes(stringBits.begin(), byteCount);
  // Whole bytes were written, so step back over the unused bits of the last one: 13 bits took 2
  // bytes, and the cursor returns by 3. The trailer then starts right behind the last string bit.
  if (bitCount % 8)
    stream->seek(-OdInt64(8 - bitCount % 8), OdDb::kSeekFromCurrent);
  if (bitCount >= 32768) {
    // The upper part goes first because the reader, coming from the end, meets the low word first
    // and learns from its top bit that another word precedes it.
    stream->writeRawShort(OdUInt16(bitCount / 32768));
    stream->writeRawShort(OdUInt16(bitCount % 32768 + 32768));
  } else {
    stream->writeRawShort(OdUInt16(bitCount));
  }
  stream->writeBool(true);
}

void oddbSplitStringBits(OdBitBinaryData& data, OdBitBinaryData& strings) {
  strings.clear();
  strings.setBitSize(0);
  OdStaticRxObject<OdDwgStream> stream;
  stream.openBitsForRead(&data);
  const OdUInt32 end = stream.endBit();
  OdUInt32 size = 0;
  oddbReadStringStreamSize(&stream, end, size);
  // Size 0 alone does not prove that strings are absent: the flag may be set with a size of 0.
  // Only the position right at the flag bit shows that no size was stored, and then just that bit
  // is removed.
  if (size == 0 && stream.bitPosition() == end - 1) {
    trimBits(data, end - 1);
    return;
  }
  const OdUInt32 trailer = stream.bitPosition();
  if (size > trailer)
    throw OdError_DwgObjectImproperlyRead();
  const OdUInt32 start = trailer - size;
  stream.seek(start, OdDb::kSeekFromStart);
  // Copies the trailer along with the strings, and trimBits then cuts it off. This must come
  // before data is trimmed, since the stream reads from data's own array.
  stream.copyRemainingBits(strings);
  trimBits(strings, size);
  trimBits(data, start);
}

// Reverses oddbSplitStringBits: data gains the string bits and their trailer, or one clear bit if
// there are no strings.
void oddbJoinStringBits(OdBitBinaryData& data, const OdBitBinaryData& strings) {
  OdStaticRxObject<OdDwgStream> stream;
  const OdUInt32 dataBits = data.bitSize();
  stream.openForWrite(&data);
  stream.seek(dataBits, OdDb::kSeekFromStart);
  oddbAppendStringStream(&stream, strings, strings.bitSize());
  const OdUInt32 end = stream.bitPosition();
  stream.releaseBuffer();
  // The stream writes through the plain byte array and does not update the bit size, so it is set
  // here from the position saved before the release.
  trimBits(data, end);
}

// ---------------------------------------------------------------------------------------------
// Line points

void oddbReadLinePoints(OdDwgStream* stream, OdGePoint3d& start, OdGePoint3d& end) {
  const bool flat = stream->readBool();
  start.x = stream->readRawDouble();
  end.x = stream->readDoubleWithDefault(start.x);
  start.y = stream->readRawDouble();
  end.y = stream->readDoubleWithDefault(start.y);
  start.z = end.z = 0.0;
  if (!flat) {
    start.z = stream->readRawDouble();
    end.z = stream->readDoubleWithDefault(start.z);
  }
}

// Lines along an axis or with close ends come out short. From (100, 7, 0) to (100.5, 7, 0) it
// takes 1 flag bit, 64 + 50 bits for x and 64 + 2 for y, 181 in all.
void oddbWriteLinePoints(OdDwgStream* stream, const OdGePoint3d& start, const OdGePoint3d& end) {
  const bool flat = start.z == 0.0 && end.z == 0.0;
  stream->writeBool(flat);
  stream->writeRawDouble(start.x);
  stream->writeDoubleWithDefault(end.x, start.x);
  stream->writeRawDouble(start.y);
  stream->writeDoubleWithDefault(end.y, start.y);
  if (!flat) {
    stream->writeRawDouble(start.z);
    stream->writeDoubleWithDefault(end.z, start.z);
  }
}
