#pragma once
// OdFlatMemStream: a stream over a caller's buffer, which it neither owns nor grows. Byte k of the
// stream is byte k of the buffer; every access beyond the end fails with OdError 46.

#include "runtime/OdTypes.h"
#include "runtime/streams/OdStreamBuf.h"

class OdFlatMemStream : public OdStreamBuf {
  OD_RX_DECLARE_CLASS(OdFlatMemStream);

public:
  // Over `size` bytes of `data` after `start`: the end is start + size, the position start.
  explicit OdFlatMemStream(void* data = nullptr, OdUInt64 size = 0, OdUInt64 start = 0);

  // A counted stream over `size` bytes of `data` after `start`; the caller keeps the buffer
  // alive.
  static OdSmartPtr<OdFlatMemStream> createNew(void* data, OdUInt64 size, OdUInt64 start = 0);

  // Points the stream at another buffer, as the constructor does.
  void init(void* data, OdUInt64 size, OdUInt64 start = 0);

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // One write of the range to the destination; the position does not move.
  void copyDataTo(OdStreamBuf* destination, OdUInt64 start = 0, OdUInt64 end = 0) override;

  // A buffer stream cannot be opened onto a file: always OdError 62 ("Not opened for write").
  virtual void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
                    OdUInt32 creationDisposition);

private:
  OdUInt8* m_pData;
  OdUInt64 m_nEnd;
  OdUInt64 m_nPosition;
};

using OdFlatMemStreamPtr = OdSmartPtr<OdFlatMemStream>;
