/*
 * Writes ACIS output to one of two targets: a stream, or a string that grows in memory. In both,
 * formatted text is built in a member buffer and passed on through writeBytes, so an empty result
 * adds nothing. The numeric writers put out the low byte first whatever the host's byte order,
 * which is the layout the raw readers of AUXStreamBufODInImpl expect.
 */
#include "modeler/acis/streams/AUXStreamBufODOut.h"

#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdFormat.h"

#include <bit>

namespace ACIS {

void AUXStreamBufODOutImpl::writeBytes(const void* data, OdUInt32 count) {
  if (count > 0)
    m_stream->putBytes(data, count);
}

void AUXStreamBufODOutImpl::writeFormatted(const char* format, const OdFormatArg* args,
                                           std::size_t count) {
  odFormatNarrow(m_buffer, format, args, count);
  writeBytes(m_buffer.data(), static_cast<OdUInt32>(m_buffer.size()));
}

void AUXStreamBufODOutImpl::writeInt32(OdInt32 value) {
  // Shifting the unsigned bits keeps negative values well defined: -2 is 0xFFFFFFFE and goes out
  // as FE FF FF FF.
  const OdUInt32 bits = static_cast<OdUInt32>(value);
  const OdUInt8 bytes[4] = {OdUInt8(bits), OdUInt8(bits >> 8), OdUInt8(bits >> 16),
                            OdUInt8(bits >> 24)};
  m_stream->putBytes(bytes, 4);
}

void AUXStreamBufODOutImpl::writeByte(OdUInt8 value) {
  m_stream->putByte(value);
}

void AUXStreamBufODOutImpl::writeChar(char value) {
  m_stream->putByte(static_cast<OdUInt8>(value));
}

void AUXStreamBufODOutImpl::writeUInt16(OdUInt16 value) {
  const OdUInt8 bytes[2] = {OdUInt8(value), OdUInt8(value >> 8)};
  m_stream->putBytes(bytes, 2);
}

void AUXStreamBufODOutImpl::writeDouble(double value) {
  // The bit pattern is written unchanged, so the sign of -0.0 is kept.
  const OdUInt64 bits = std::bit_cast<OdUInt64>(value);
  OdUInt8 bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<OdUInt8>(bits >> (8 * i));
  m_stream->putBytes(bytes, 8);
}

void AUXStringOutStream::writeBytes(const void* data, OdUInt32 count) {
  // The count is passed along because the data need not end in a zero.
  if (count > 0)
    m_text += OdAnsiString(static_cast<const char*>(data), static_cast<int>(count));
}

void AUXStringOutStream::writeFormatted(const char* format, const OdFormatArg* args,
                                        std::size_t count) {
  odFormatNarrow(m_buffer, format, args, count);
  writeBytes(m_buffer.data(), static_cast<OdUInt32>(m_buffer.size()));
}

} // namespace ACIS
