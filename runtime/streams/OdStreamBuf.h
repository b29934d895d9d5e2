#pragma once
// OdStreamBuf: the engine's positioned byte stream over files and memory.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

// Origins of seek.
namespace OdSeek {
enum Origin : OdInt32 { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
} // namespace OdSeek

// Values of file streams' open and of the system services' createFile.
namespace OdFile {
// Access bits; both may be given.
enum AccessMode : OdUInt32 { kRead = 0x80000000u, kWrite = 0x40000000u };
// Share modes: what other openers of the file are denied (not enforced on this platform).
enum ShareMode : OdUInt32 {
  kDenyReadWrite = 0x10,
  kDenyWrite = 0x20,
  kDenyRead = 0x30,
  kDenyNo = 0x40,
};
enum CreationDisposition : OdUInt32 {
  kCreateNew = 1,    // fails when the file exists
  kCreateAlways = 2, // creates or overwrites
  kOpenExisting = 3,
  kOpenAlways = 4,       // creates when absent
  kTruncateExisting = 5, // opens and empties an existing file
};
} // namespace OdFile

// Positions, lengths and offsets are 64-bit; the count of one read or write is 32-bit. Every
// operation a stream does not provide fails with OdError 4 ("Not applicable").
class OdStreamBuf : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdStreamBuf);

public:
  virtual OdString fileName();
  // True when tell() is not below length().
  virtual bool isEof();
  virtual OdUInt64 tell();
  virtual OdUInt64 length();
  // Writes what the stream buffers; OdError 4 for a stream that buffers nothing it could write.
  virtual void flush();
  // Cuts the stream at the position.
  virtual void truncate();
  virtual void rewind();
  // Moves by `offset` from `origin` (OdSeek::Origin); returns the new position.
  virtual OdUInt64 seek(OdInt64 offset, OdInt32 origin);
  virtual OdUInt8 getByte();
  virtual void getBytes(void* buffer, OdUInt32 count);
  virtual void putByte(OdUInt8 value);
  virtual void putBytes(const void* buffer, OdUInt32 count);
  // Copies bytes [start, end) of this stream to `destination` through getBytes and putBytes,
  // leaving this stream after the last byte read. Start and end both 0 mean from the position to
  // the end; an end at or before the start copies nothing. OdError 5 without destination.
  virtual void copyDataTo(OdStreamBuf* destination, OdUInt64 start = 0, OdUInt64 end = 0);
  // The share mode a file stream was opened with; 0 for other streams.
  virtual OdUInt32 getShareMode();

protected:
  // Writes `size` bytes of `data` to `destination`; a write takes a 32-bit count, so ranges of
  // 4 GiB or more go in pieces.
  static void putAllBytes(OdStreamBuf* destination, const OdUInt8* data, OdUInt64 size);
};

using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;
