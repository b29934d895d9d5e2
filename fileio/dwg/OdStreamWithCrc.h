#pragma once
// Byte-stream wrappers that pass every call to a wrapped stream and keep a CRC of the bytes that
// pass through them. The R13-R15 and R12 loaders read each checked section through an
// OdStreamWithCrc16 seeded with 0xC0C1: after the data and its two stored CRC bytes (low byte
// first) the running value is 0 exactly when the stored CRC matches.

#include "runtime/streams/OdStreamBuf.h"

// CRC-16/ARC (reflected polynomial 0xA001, no final xor) of `size` bytes, continuing from `crc`.
OdUInt16 oddwgCrc16(OdUInt16 crc, const void* data, OdUInt64 size);

// The base of the CRC wrappers: positioning goes to the wrapped stream; byte transfer is the
// subclasses' (here the block forms throw OdError 4).
class OdStreamWithCrc : public OdStreamBuf {
  OD_RX_DECLARE_CLASS(OdStreamWithCrc);

public:
  OdStreamBuf* wrappedStream() const { return m_pStream.get(); }

  OdString fileName() override;
  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  void truncate() override;
  // A seek to 0.
  void rewind() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

protected:
  // OdError 5 without a stream to wrap.
  explicit OdStreamWithCrc(OdStreamBuf* stream);

  OdStreamBufPtr m_pStream;
};

class OdStreamWithCrc16 : public OdStreamWithCrc {
  OD_RX_DECLARE_CLASS(OdStreamWithCrc16);

public:
  static OdSmartPtr<OdStreamWithCrc16> createObject(OdStreamBuf* stream);

  // The running value: 0 when the wrapper is made; users set the seed they need.
  OdUInt16 crc() const { return m_crc; }
  void setCrc(OdUInt16 crc) { m_crc = crc; }
  // OdError 81 "CRC does not match" unless the running value is 0.
  void checkCrc() const;

  // Reads through the wrapped stream, then folds the bytes into the value; writing folds first.
  // Seeking leaves the value alone. Errors of the wrapped stream pass through unchanged.
  void getBytes(void* buffer, OdUInt32 count) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

protected:
  explicit OdStreamWithCrc16(OdStreamBuf* stream) : OdStreamWithCrc(stream) {}

private:
  OdUInt16 m_crc = 0;
};
using OdStreamWithCrc16Ptr = OdSmartPtr<OdStreamWithCrc16>;
