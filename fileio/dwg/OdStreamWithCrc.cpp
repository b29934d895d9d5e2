#include "fileio/dwg/OdStreamWithCrc.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <array>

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
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    slices[0][byte] = OdUInt16(crc);
  }
  for (std::size_t k = 1; k < slices.size(); ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const OdUInt16 previous = slices[k - 1][byte];
      slices[k][byte] = OdUInt16((previous >> 8) ^ slices[0][previous & 0xFF]);
    }
  }
  return slices;
}

constexpr Crc16Slices kCrc16 = makeCrc16Slices();

} // namespace

OdUInt16 oddwgCrc16(OdUInt16 crc, const void* data, OdUInt64 size) {
  const OdUInt8* bytes = static_cast<const OdUInt8*>(data);
  for (; size >= 8; size -= 8, bytes += 8) {
    const unsigned b0 = bytes[0] ^ (crc & 0xFFu);
    const unsigned b1 = bytes[1] ^ (crc >> 8);
    crc = OdUInt16(kCrc16[7][b0] ^ kCrc16[6][b1] ^ kCrc16[5][bytes[2]] ^ kCrc16[4][bytes[3]] ^
                   kCrc16[3][bytes[4]] ^ kCrc16[2][bytes[5]] ^ kCrc16[1][bytes[6]] ^
                   kCrc16[0][bytes[7]]);
  }
  for (; size != 0; --size, ++bytes)
    crc = OdUInt16((crc >> 8) ^ kCrc16[0][(crc ^ *bytes) & 0xFFu]);
  return crc;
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

OdUInt8 OdStreamWithCrc::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}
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
  if (m_crc != 0)
    throw OdError(eCRCDoesNotMatch);
}

void OdStreamWithCrc16::getBytes(void* buffer, OdUInt32 count) {
  m_pStream->getBytes(buffer, count);
  m_crc = oddwgCrc16(m_crc, buffer, count);
}

void OdStreamWithCrc16::putBytes(const void* buffer, OdUInt32 count) {
  m_crc = oddwgCrc16(m_crc, buffer, count);
  m_pStream->putBytes(buffer, count);
}
