/*
 * Serves stream bytes from one block in memory, with the read position kept as m_start plus
 * m_position while m_valid is set. After an invalidation sync takes position and length from the
 * stream anew; hasByte loads the next block once the held one is used up, and seek moves within
 * the block or drops it.
 */
#include "fileio/dxf/OdDxfReadBuffer.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>

void OdDxfReadBuffer::sync(OdStreamBuf* stream) {
  if (m_valid)
    return;
  m_start = stream->tell();
  m_streamLength = stream->length();
  m_count = 0;
  m_position = 0;
  m_valid = true;
}

OdUInt64 OdDxfReadBuffer::tell(OdStreamBuf* stream) const {
  return m_valid ? m_start + m_position : stream->tell();
}

void OdDxfReadBuffer::seek(OdStreamBuf* stream, OdInt64 offset, OdInt32 origin) {
  OdInt64 target = offset;
  if (origin == OdSeek::kFromCurrent)
    target += static_cast<OdInt64>(tell(stream));
  else if (origin == OdSeek::kFromEnd)
    target += static_cast<OdInt64>(stream->length());
  if (target < 0)
    throw OdError(eInvalidInput);
  const OdUInt64 position = static_cast<OdUInt64>(target);
  // The end of the held bytes still counts as inside: with m_start 100 and 50 bytes held, 150
  // keeps the block and 151 drops it.
  if (m_valid && position >= m_start && position <= m_start + m_count) {
    m_position = static_cast<std::size_t>(position - m_start);
    return;
  }
  m_valid = false;
  stream->seek(static_cast<OdInt64>(position), OdSeek::kFromStart);
}

bool OdDxfReadBuffer::hasByte(OdStreamBuf* stream) {
  sync(stream);
  if (m_position < m_count)
    return true;
  m_start += m_count;
  m_position = 0;
  m_count = 0;
  if (m_start >= m_streamLength)
    return false;
  const std::size_t count =
      static_cast<std::size_t>(std::min<OdUInt64>(kBlockSize, m_streamLength - m_start));
  // The stream's own position is not relied on between blocks.
  stream->seek(static_cast<OdInt64>(m_start), OdSeek::kFromStart);
  if (m_bytes.size() < count)
    m_bytes.resize(count);
  stream->getBytes(m_bytes.data(), static_cast<OdUInt32>(count));
  m_count = count;
  return true;
}

OdUInt64 OdDxfReadBuffer::bytesLeft(OdStreamBuf* stream) {
  sync(stream);
  const OdUInt64 next = m_start + m_position;
  return next < m_streamLength ? m_streamLength - next : 0;
}
