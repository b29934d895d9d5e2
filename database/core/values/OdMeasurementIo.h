#pragma once
// OdMeasurementIo: a byte stream that stores nothing and only counts what is written, for the dry
// run in which a DWG writer sizes its sections before writing them. Not registered of its own: it
// answers as OdStreamBuf.

#include "runtime/streams/OdStreamBuf.h"

class OdMeasurementIo : public OdStreamBuf {
public:
  // Both move the position and raise the highest position reached.
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  OdUInt64 tell() override;
  // The highest position reached, from the start.
  OdUInt64 length() override;
  // The position is the highest position reached.
  bool isEof() override;
  // Reading yields nothing.
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  // Positioning and names: OdError 4.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdString fileName() override;

private:
  void advance(OdUInt64 count);

  OdUInt32 m_nStart = 0;
  OdUInt32 m_nPosition = 0;
  OdUInt32 m_nHighest = 0;
};
