#pragma once
// The read buffer of the DXF file filers: blocks of the stream held in memory, so that reading
// goes byte by byte and look-ahead returns within a block without touching the stream.

#include "runtime/OdTypes.h"

#include <cstddef>
#include <vector>

class OdStreamBuf;

class OdDxfReadBuffer {
public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Holds nothing: the next read starts at the stream's position.
  void invalidate() { m_valid = false; }
  // Whether a block is held (the position is then the buffer's own).
  bool holdsBlock() const { return m_valid; }
  OdUInt64 heldPosition() const { return m_start + m_position; }
  // The stream position of the next byte; the stream's own while the buffer holds nothing.
  OdUInt64 tell(OdStreamBuf* stream) const;
  // Moves by the offset from the origin (OdSeek::Origin); within the bytes held without touching
  // the stream. OdError 5 for a position before the start.
  void seek(OdStreamBuf* stream, OdInt64 offset, OdInt32 origin);

  // Whether a byte is left to read, reading the next block when the held ones are read.
  bool hasByte(OdStreamBuf* stream);
  // Whether the held bytes have one left (hasByte without the stream, for the bytes of a block).
  bool holdsByte() const { return m_valid && m_position < m_count; }
  // The bytes held from the next one on (after hasByte answered true).
  const char* data() const { return m_bytes.data() + m_position; }
  std::size_t available() const { return m_count - m_position; }
  void advance(std::size_t count) { m_position += count; }
  // The bytes of the stream after the next one to read, the held ones included.
  OdUInt64 bytesLeft(OdStreamBuf* stream);

private:
  void sync(OdStreamBuf* stream);

  // The block's room, of which the first m_count bytes are held (kept between blocks, so that a
  // block is only copied in).
  std::vector<char> m_bytes;
  std::size_t m_count = 0;
  // Stream position of m_bytes[0]; the next byte is m_bytes[m_position].
  OdUInt64 m_start = 0;
  std::size_t m_position = 0;
  OdUInt64 m_streamLength = 0;
  bool m_valid = false;
};
