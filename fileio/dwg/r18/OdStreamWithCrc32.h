#pragma once
// OdStreamWithCrc32: a stream wrapper that folds every byte read or written into a CRC-32
// register, the check of the DWG 2004 header block.

#include "fileio/dwg/OdStreamWithCrc.h"

class OdStreamWithCrc32 : public OdStreamWithCrc {
  OD_RX_DECLARE_CLASS(OdStreamWithCrc32);

public:
  // The register starts at 0xFFFFFFFF; the standard CRC-32 is its inversion.
  static OdSmartPtr<OdStreamWithCrc32> createObject(OdStreamBuf* stream);

  OdUInt32 crcRegister() const { return m_register; }
  void setCrcRegister(OdUInt32 value) { m_register = value; }

  // Reading folds after the wrapped stream answered; writing folds first.
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

protected:
  explicit OdStreamWithCrc32(OdStreamBuf* stream) : OdStreamWithCrc(stream) {}

private:
  OdUInt32 m_register = 0xFFFFFFFFu;
};

using OdStreamWithCrc32Ptr = OdSmartPtr<OdStreamWithCrc32>;

// A CRC-32 wrapper around `stream`.
OdStreamBufPtr oddbCreateStreamWithCrc32(OdStreamBuf* stream);
// The register of `stream` when it is a CRC-32 wrapper; false otherwise.
bool oddbStreamCrc32Register(OdStreamBuf* stream, OdUInt32& crcRegister);
