#pragma once
// A cursor of one worker thread over the shared pages of a DWG 2007 section.

#include "fileio/dwg/r21/OdDwgR21Compressor.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include <vector>

// The buffers and engine one worker thread loads pages with.
struct OdDwgR21ThreadBuffers {
  std::vector<OdUInt8> stored;
  std::vector<OdUInt8> decoded;
  OdDwgR21Compressor engine;
};

// Hands out the buffers of a worker thread; the loader's multi-threading context is one.
class OdDwgR21ThreadBufferSource {
public:
  virtual ~OdDwgR21ThreadBufferSource() = default;
  // Null for an index without buffers.
  virtual OdDwgR21ThreadBuffers* threadBuffers(OdUInt32 threadIndex) = 0;
};

// Reads like the shared stream with a position of its own. A page is loaded at most once, under
// its own lock (set by OdDwgR21PagedStream::assignPageLocks), then the controller's lock for the
// file access: always page lock first. Writing is refused (OdError 13).
class OdDwgR21PagedStreamMTHelper : public OdStreamBuf {
public:
  OdDwgR21PagedStreamMTHelper(OdDwgR21PagedStream* shared, OdDwgR21ThreadBufferSource* source,
                              OdUInt32 threadIndex);

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  void rewind() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  virtual void flush();

  // Loads the current page with the thread's buffers unless another thread already has.
  void loadCurrentPage();

private:
  const OdUInt8* pageData(OdDwgR21PageRecord& page);

  OdSmartPtr<OdDwgR21PagedStream> m_shared;
  OdDwgR21ThreadBufferSource* m_source;
  OdUInt32 m_threadIndex;
  OdDwgR21PagedStream::Cursor m_cursor;
};

using OdDwgR21PagedStreamMTHelperPtr = OdSmartPtr<OdDwgR21PagedStreamMTHelper>;

// A counted cursor positioned at the end of the shared stream.
OdDwgR21PagedStreamMTHelperPtr oddbCreateR21MTCursor(OdDwgR21PagedStream* shared,
                                                     OdDwgR21ThreadBufferSource* source,
                                                     OdUInt32 threadIndex);
