/*
 * Reads ACIS data from an OdStreamBuf as raw little-endian values or as text tokens, depending on
 * the mode. The source keeps its own position and moves the underlying stream just before it reads
 * from it, so seeking is plain arithmetic. Single bytes come through a window that token scanning
 * relies on, while block reads copy from the window or go straight to the stream. A text limit
 * counts in text mode alone and is dropped on the switch to binary, so it has to be set after that
 * switch.
 */
#include "modeler/acis/streams/AUXStreamBufODIn.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AcisText.h"

#include "runtime/streams/OdSeekTarget.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdDToStr.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ACIS {

namespace {

constexpr int kLongTokenLength = 29;
constexpr int kDoubleTokenLength = 59;
// The largest value compares above every real position, so isEof and bytesLeft need no separate
// test for a missing limit.
constexpr OdUInt64 kNoLimit = std::numeric_limits<OdUInt64>::max();

} // namespace

AUXStreamBufODInImpl::AUXStreamBufODInImpl(OdStreamBuf* stream)
    : m_stream(stream), m_length(stream->length()), m_position(stream->tell()),
      m_textLimit(kNoLimit) {}

AUXStreamBufODInImpl::~AUXStreamBufODInImpl() {
  try {
    // Window fills leave the stream ahead of the bytes handed out, so it is moved back to the
    // logical position. An exception must not leave a destructor, hence the catch.
    m_stream->seek(static_cast<OdInt64>(m_position), OdSeek::kFromStart);
  } catch (...) {
    // The position is within the stream; a stream that cannot seek there has nothing to report.
  }
}

OdUInt64 AUXStreamBufODInImpl::tell() {
  return m_position;
}

void AUXStreamBufODInImpl::seek(OdInt64 offset, OdInt32 whence) {
  m_position = odrxSeekTarget(offset, whence, m_position, m_length);
}

void AUXStreamBufODInImpl::fillWindow() {
  m_stream->seek(static_cast<OdInt64>(m_position), OdSeek::kFromStart);
  if (m_position >= m_length) {
    m_stream->getByte(); // the stream's own end-of-data error
    return;
  }
  const OdUInt64 left = m_length - m_position;
  m_windowLength = static_cast<OdUInt32>(left < kWindowSize ? left : kWindowSize);
  m_windowStart = m_position;
  m_stream->getBytes(m_window, m_windowLength);
}

void AUXStreamBufODInImpl::getBytes(void* buffer, OdUInt32 count) {
  if (!m_binary && m_textLimit != kNoLimit && count > bytesLeft())
    throw ABException(ABException::kMalformedData);
  if (count == 0)
    return;
  const OdUInt64 end = m_windowStart + m_windowLength;
  // Only a range wholly inside the window is copied. With a window over bytes 0 to 4095, 8 bytes
  // at 4090 would end at 4098, so they are read directly and the window stays as it was.
  if (m_position >= m_windowStart && m_position + count <= end) {
    std::memcpy(buffer, m_window + (m_position - m_windowStart), count);
  } else {
    m_stream->seek(static_cast<OdInt64>(m_position), OdSeek::kFromStart);
    m_stream->getBytes(buffer, count);
  }
  m_position += count;
}

OdUInt8 AUXStreamBufODInImpl::getByte() {
  if (!m_binary && m_textLimit != kNoLimit && m_position >= m_textLimit)
    throw ABException(ABException::kMalformedData);
  if (m_position < m_windowStart || m_position >= m_windowStart + m_windowLength)
    fillWindow();
  return m_window[m_position++ - m_windowStart];
}

char AUXStreamBufODInImpl::getChar() {
  return static_cast<char>(getByte());
}

bool AUXStreamBufODInImpl::isEof() {
  if (!m_binary && m_position >= m_textLimit)
    return true;
  return m_position >= m_length;
}

OdUInt64 AUXStreamBufODInImpl::bytesLeft() {
  OdUInt64 end = m_length;
  if (!m_binary && m_textLimit < end)
    end = m_textLimit;
  // Seeking may leave the position beyond a text limit; the test keeps the unsigned subtraction
  // from wrapping.
  return m_position < end ? end - m_position : 0;
}

bool AUXStreamBufODInImpl::setBinary(bool binary) {
  const bool previous = m_binary;
  m_binary = binary;
  if (binary)
    m_textLimit = kNoLimit;
  return previous;
}

void AUXStreamBufODInImpl::setTextLimit(OdUInt64 position) {
  m_textLimit = position;
}

// The buffer needs maxLength + 1 bytes. A token of exactly maxLength bytes passes, because its
// delimiter ends the loop before the length test runs again.
int AUXStreamBufODInImpl::readToken(char* buffer, int maxLength) {
  OdUInt8 byte = getByte();
  while (acisIsWhiteSpace(byte))
    byte = getByte();
  int length = 0;
  for (;;) {
    if (length == maxLength)
      throw ABException(ABException::kMalformedData);
    buffer[length++] = static_cast<char>(byte);
    // Testing for the end first lets a token that touches the limit finish normally, where getByte
    // would throw.
    if (isEof())
      break;
    byte = getByte();
    if (acisIsWhiteSpace(byte))
      break;
  }
  buffer[length] = '\0';
  return length;
}

int AUXStreamBufODInImpl::readWord(char (&buffer)[kAcisWordBuffer]) {
  return readToken(buffer, kAcisWordBuffer - 1);
}

OdInt32 AUXStreamBufODInImpl::parseLong() {
  char token[kLongTokenLength + 1];
  const int length = readToken(token, kLongTokenLength);
  return acisParseLong(token, static_cast<std::size_t>(length));
}

double AUXStreamBufODInImpl::parseDouble() {
  char token[kDoubleTokenLength + 1];
  readToken(token, kDoubleTokenLength);
  return odrxParseDouble(token);
}

OdInt32 AUXStreamBufODInImpl::readRecordNumberToken() {
  OdUInt8 byte = getByte();
  while (acisIsWhiteSpace(byte))
    byte = getByte();
  if (byte != '-')
    return 1;
  char token[kLongTokenLength + 1];
  int length = 0;
  while (!isEof()) {
    byte = getByte();
    if (acisIsWhiteSpace(byte)) {
      // The white space is put back, so it is neither consumed nor part of the returned count.
      --m_position;
      break;
    }
    if (length == kLongTokenLength)
      throw ABException(ABException::kMalformedData);
    token[length++] = static_cast<char>(byte);
  }
  if (length == 0)
    throw ABException(ABException::kMalformedData);
  token[length] = '\0';
  // "-12" gives the token "12" and returns -12, while "-abc" returns 4. A second sign, as in
  // "--5", counts as a word and returns 3.
  const bool digitsOnly = token[0] >= '0' && token[0] <= '9';
  bool whole = false;
  const OdInt32 number = acisParseLong(token, static_cast<std::size_t>(length), &whole);
  if (digitsOnly && whole)
    return -number;
  // A word that begins with "-": the caller steps back over it and its "-".
  return length + 1;
}

OdInt32 AUXStreamBufODInImpl::readRawLong() {
  OdUInt8 bytes[4];
  getBytes(bytes, 4);
  // Widening to unsigned first keeps a high byte of 0x80 or more from being shifted into the sign
  // bit of an int.
  return static_cast<OdInt32>(OdUInt32(bytes[0]) | (OdUInt32(bytes[1]) << 8) |
                              (OdUInt32(bytes[2]) << 16) | (OdUInt32(bytes[3]) << 24));
}

double AUXStreamBufODInImpl::readRawDouble() {
  OdUInt8 bytes[8];
  getBytes(bytes, 8);
  OdUInt64 bits = 0;
  // Starting at the last byte leaves it on top: 00 00 00 00 00 00 F0 3F becomes
  // 0x3FF0000000000000, which is 1.0.
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | bytes[i];
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  // Zeros and subnormals read as a zero of their sign, so that "-0" survives a SAB round trip.
  if (exponent == 0)
    return (bits >> 63) != 0 ? -0.0 : 0.0;
  if (exponent == 0x7FF)
    return 0.0;
  return std::bit_cast<double>(bits);
}

OdInt32 AUXStreamBufODInImpl::readLong() {
  return m_binary ? readRawLong() : parseLong();
}

double AUXStreamBufODInImpl::readDouble() {
  return m_binary ? readRawDouble() : parseDouble();
}

OdUInt16 AUXStreamBufODInImpl::readUInt16() {
  if (!m_binary)
    return 0;
  OdUInt8 bytes[2];
  getBytes(bytes, 2);
  return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
}

} // namespace ACIS
