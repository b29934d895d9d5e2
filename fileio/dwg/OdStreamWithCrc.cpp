/*
 * Computes a reflected 16-bit CRC and wraps a stream so that the bytes passing through it are
 * summed on the way. oddwgCrc16 picks carry-less folding for long runs on processors that have it
 * and table look-ups otherwise; both give the same result, so a run may be split at will by
 * passing the last CRC back in. The base wrapper forwards positioning and leaves the block
 * transfers to derived classes, of which OdStreamWithCrc16 updates m_crc.
 */
#include "fileio/dwg/OdStreamWithCrc.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

OD_RX_DEFINE_CLASS(OdStreamWithCrc, OdStreamBuf, nullptr)
OD_RX_DEFINE_CLASS(OdStreamWithCrc16, OdStreamWithCrc, nullptr)

namespace {

// Slice k holds the register change of a byte followed by k zero bytes, so that eight bytes fold
// with eight independent look-ups.
using Crc16Slices = std::array<std::array<OdUInt16, 256>, 8>;

constexpr Crc16Slices makeCrc16Slices() {
  Crc16Slices slices{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    // Eight shifts push the byte out of the register, low bit first; byte 1 ends as 0xC0C1.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    slices[0][byte] = OdUInt16(crc);
  }
  // Each slice advances the one before it by one more zero byte, so slice 0 must be complete
  // first.
  for (std::size_t k = 1; k < slices.size(); ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const OdUInt16 previous = slices[k - 1][byte];
      slices[k][byte] = OdUInt16((previous >> 8) ^ slices[0][previous & 0xFF]);
    }
  }
  return slices;
}

constexpr Crc16Slices kCrc16 = makeCrc16Slices();

OdUInt16 crc16ByTables(OdUInt16 crc, const OdUInt8* bytes, OdUInt64 size) {
  for (; size >= 8; size -= 8, bytes += 8) {
    // The register only reaches the first two bytes of the group, its low half meeting the earlier
    // byte. The first byte has seven bytes after it and therefore uses slice 7.
    const unsigned b0 = bytes[0] ^ (crc & 0xFFu);
    const unsigned b1 = bytes[1] ^ (crc >> 8);
    crc = OdUInt16(kCrc16[7][b0] ^ kCrc16[6][b1] ^ kCrc16[5][bytes[2]] ^ kCrc16[4][bytes[3]] ^
                   kCrc16[3][bytes[4]] ^ kCrc16[2][bytes[5]] ^ kCrc16[1][bytes[6]] ^
                   kCrc16[0][bytes[7]]);
  }
  // The remaining zero to seven bytes go one at a time.
  for (; size != 0; --size, ++bytes)
    crc = OdUInt16((crc >> 8) ^ kCrc16[0][(crc ^ *bytes) & 0xFFu]);
  return crc;
}

#if defined(__x86_64__)
// Long runs fold 16 bytes at a time with carry-less multiplication. The reflected 16-bit register
// is the low half of a reflected 32-bit one over P(x) = x^16 (x^16 + x^15 + x^2 + 1); the fold
// constants are (x^n mod P) bit-reflected and shifted by one, for n = 544, 480 (four lanes, 64
// bytes apart) and 160, 96 (one lane). The folded block is finished by the tables from 0.
constexpr OdUInt64 kFold4Low = 0x1B0C2;
constexpr OdUInt64 kFold4High = 0x0BFFA;
constexpr OdUInt64 kFold1Low = 0x1D0C2;
constexpr OdUInt64 kFold1High = 0x18CC2;

// Multiplies the low halves and the high halves separately and joins the products, which moves the
// 16-byte value forward by the distance its constants stand for. The target attribute allows the
// instruction in this function alone, so callers must have asked canFold first.
__attribute__((target("pclmul"))) __m128i fold(__m128i value, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                       _mm_clmulepi64_si128(value, constants, 0x11));
}

__attribute__((target("pclmul"))) __m128i load(const OdUInt8* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// At least 64 bytes.
__attribute__((target("pclmul"))) OdUInt16 crc16ByFolding(OdUInt16 crc, const OdUInt8* bytes,
                                                          OdUInt64 size) {
  const __m128i fold4 = _mm_set_epi64x(kFold4High, kFold4Low);
  const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
  // The incoming CRC is XORed into the first two bytes, as the table loop does, and needs no
  // further handling after that.
  __m128i lane1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(crc));
  __m128i lane2 = load(bytes + 16);
  __m128i lane3 = load(bytes + 32);
  __m128i lane4 = load(bytes + 48);
  // Four independent lanes each jump 64 bytes per round. A size of 200 loads 64 bytes, makes two
  // rounds and leaves 8 for the tables.
  for (bytes += 64, size -= 64; size >= 64; bytes += 64, size -= 64) {
    lane1 = _mm_xor_si128(fold(lane1, fold4), load(bytes));
    lane2 = _mm_xor_si128(fold(lane2, fold4), load(bytes + 16));
    lane3 = _mm_xor_si128(fold(lane3, fold4), load(bytes + 32));
    lane4 = _mm_xor_si128(fold(lane4, fold4), load(bytes + 48));
  }
  // The lanes lie 16 bytes apart, so they merge in stream order with the one-lane constants;
  // another order would give a different CRC.
  __m128i folded = _mm_xor_si128(fold(lane1, fold1), lane2);
  folded = _mm_xor_si128(fold(folded, fold1), lane3);
  folded = _mm_xor_si128(fold(folded, fold1), lane4);
  for (; size >= 16; bytes += 16, size -= 16)
    folded = _mm_xor_si128(fold(folded, fold1), load(bytes));
  alignas(16) OdUInt8 block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), folded);
  // The folded block stands in for all the bytes before it. Its CRC from 0 then seeds the last 0
  // to 15 bytes.
  return crc16ByTables(crc16ByTables(0, block, 16), bytes, size);
}

bool canFold() {
  // The processor is asked once, on the first call, and the answer is kept.
  static const bool supported = __builtin_cpu_supports("pclmul");
  return supported;
}
#endif

} // namespace

OdUInt16 oddwgCrc16(OdUInt16 crc, const void* data, OdUInt64 size) {
  const OdUInt8* bytes = static_cast<const OdUInt8*>(data);
#if defined(__x86_64__)
  // The folding loads four full lanes before it looks at the size again, hence the minimum of 64.
  if (size >= 64 && canFold())
    return crc16ByFolding(crc, bytes, size);
#endif
  return crc16ByTables(crc, bytes, size);
}

// ---------------------------------------------------------------------------------------------
// OdStreamWithCrc

OdStreamWithCrc::OdStreamWithCrc(OdStreamBuf* stream) : m_pStream(stream) {
  if (!stream)
    throw OdError(eInvalidInput);
}

OdString OdStreamWithCrc::fileName() {
  return m_pStream->fileName();
}
bool OdStreamWithCrc::isEof() {
  return m_pStream->isEof();
}
OdUInt64 OdStreamWithCrc::tell() {
  return m_pStream->tell();
}
OdUInt64 OdStreamWithCrc::length() {
  return m_pStream->length();
}
void OdStreamWithCrc::truncate() {
  m_pStream->truncate();
}
void OdStreamWithCrc::rewind() {
  seek(0, OdSeek::kFromStart);
}
OdUInt64 OdStreamWithCrc::seek(OdInt64 offset, OdInt32 origin) {
  return m_pStream->seek(offset, origin);
}

// Single bytes go through getBytes, and putByte through putBytes, so a derived class that
// overrides the block calls sums them too.
OdUInt8 OdStreamWithCrc::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}
// A derived class has to supply this; the base has no checksum to update.
void OdStreamWithCrc::getBytes(void*, OdUInt32) {
  odrxThrowNotApplicable();
}
void OdStreamWithCrc::putByte(OdUInt8 value) {
  putBytes(&value, 1);
}
void OdStreamWithCrc::putBytes(const void*, OdUInt32) {
  odrxThrowNotApplicable();
}

// ---------------------------------------------------------------------------------------------
// OdStreamWithCrc16

OdSmartPtr<OdStreamWithCrc16> OdStreamWithCrc16::createObject(OdStreamBuf* stream) {
  return OdRxObjectImpl<OdStreamWithCrc16>::createObject(stream);
}

void OdStreamWithCrc16::checkCrc() const {
  // Running a CRC over its own value, low byte first, brings the register to 0: 0x1234 followed by
  // 0x34 and 0x12 gives 0x0012, then 0. The stored CRC must therefore have been read through this
  // stream before the check.
  if (m_crc != 0)
    throw OdError(eCRCDoesNotMatch);
}

void OdStreamWithCrc16::getBytes(void* buffer, OdUInt32 count) {
  m_pStream->getBytes(buffer, count);
  // The sum can only follow the read, which fills the buffer; a read that throws leaves m_crc as
  // it was.
  m_crc = oddwgCrc16(m_crc, buffer, count);
}

void OdStreamWithCrc16::putBytes(const void* buffer, OdUInt32 count) {
  m_crc = oddwgCrc16(m_crc, buffer, count);
  m_pStream->putBytes(buffer, count);
}
