/*
 * Serves reads, writes and seeks straight from a caller's memory, with one end and one position as
 * its only bookkeeping. Offsets count from the buffer's first byte, so a start value shifts both
 * the position and the end. Bounds are checked before memory is touched or the position moves. The
 * position stays at or below the end as long as start + size does not overflow, and the
 * remaining-byte subtractions rely on that.
 */
#include "runtime/streams/OdFlatMemStream.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdSeekTarget.h"

#include <cstring>

OD_RX_DEFINE_CLASS(OdFlatMemStream, OdStreamBuf, nullptr)

OdFlatMemStream::OdFlatMemStream(void* data, OdUInt64 size, OdUInt64 start)
    : m_pData(static_cast<OdUInt8*>(data)), m_nEnd(start + size), m_nPosition(start) {}

OdSmartPtr<OdFlatMemStream> OdFlatMemStream::createNew(void* data, OdUInt64 size, OdUInt64 start) {
  return OdRxObjectImpl<OdFlatMemStream>::createObject(data, size, start);
}

// With size 10 and start 4 the end is 14 and the position 4; bytes 0 to 3 stay reachable by
// seeking back.
void OdFlatMemStream::init(void* data, OdUInt64 size, OdUInt64 start) {
  m_pData = static_cast<OdUInt8*>(data);
  m_nEnd = start + size;
  m_nPosition = start;
}

bool OdFlatMemStream::isEof() {
  return m_nPosition == m_nEnd;
}

OdUInt64 OdFlatMemStream::tell() {
  return m_nPosition;
}

OdUInt64 OdFlatMemStream::length() {
  return m_nEnd;
}

OdUInt64 OdFlatMemStream::seek(OdInt64 offset, OdInt32 origin) {
  const OdUInt64 target = odrxSeekTarget(offset, origin, m_nPosition, m_nEnd);
  m_nPosition = target;
  return m_nPosition;
}

OdUInt8 OdFlatMemStream::getByte() {
  if (m_nPosition >= m_nEnd)
    throw OdError(eUnexpectedEndOfFile);
  return m_pData[m_nPosition++];
}

void OdFlatMemStream::getBytes(void* buffer, OdUInt32 count) {
  // Subtracting avoids the overflow that position + count could bring.
  if (m_nEnd - m_nPosition < count)
    throw OdError(eUnexpectedEndOfFile);
  // Leaves before memcpy, which needs valid pointers even for zero bytes; a default stream holds
  // null.
  if (count == 0)
    return;
  std::memcpy(buffer, m_pData + m_nPosition, count);
  m_nPosition += count;
}

void OdFlatMemStream::putByte(OdUInt8 value) {
  if (m_nPosition >= m_nEnd)
    throw OdError(eUnexpectedEndOfFile);
  m_pData[m_nPosition++] = value;
}

void OdFlatMemStream::putBytes(const void* buffer, OdUInt32 count) {
  if (m_nEnd - m_nPosition < count)
    throw OdError(eUnexpectedEndOfFile);
  if (count == 0)
    return;
  std::memcpy(m_pData + m_nPosition, buffer, count);
  m_nPosition += count;
}

void OdFlatMemStream::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) {
  if (!destination)
    throw OdError(eInvalidInput);
  if (start == 0 && end == 0) {
    start = m_nPosition;
    end = m_nEnd;
  }
  // Tested before the order of the two, so a reversed range that starts beyond the end fails
  // instead of copying nothing.
  if (start > m_nEnd || end > m_nEnd)
    throw OdError(eUnexpectedEndOfFile);
  if (start < end)
    putAllBytes(destination, m_pData + start, end - start);
}

void OdFlatMemStream::open(const OdString&, OdUInt32, OdUInt32, OdUInt32) {
  throw OdError(eNotOpenedForWrite);
}
