#pragma once
// What the DWG side of ACIS solid-model data needs from a filer: the ACIS data version written for
// the filer's release, and a byte stream over a DWG filer that hands the data to ACIS readers and
// writers.

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/streams/OdStreamBuf.h"

// The ACIS data version for the filer's release: 106 up to AC1014, 400 for AC1500 and AC1015,
// 20800 for AC1018, 21200 for AC701a and AC1021, 21500 up to AC1024, 21800 for AC1027; 0 for a
// filer that does not write or read a file. Any other release throws OdError 5.
OdInt32 acisVersionForFiler(const OdDbDwgFiler* filer);

// Bytes of ACIS data read from or written to a DWG filer in place. Positions are counted in bytes
// from where the stream was attached; `unit` filer position steps make one byte (8 over a file
// filer, whose positions are bits, 1 over the others).
class DwgAcisStream : public OdStreamBuf {
public:
  // A counted instance (count 1).
  static OdSmartPtr<DwgAcisStream> createObject();

  // Reading starts at the filer's position; `total` filer steps are the data (length total/unit).
  void attachForReading(OdDbDwgFiler* filer, OdUInt64 unit, OdUInt64 total);
  // Writing starts at the filer's position.
  void attachForWriting(OdDbDwgFiler* filer);

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  // OdError 4.
  void truncate() override;
  void rewind() override;
  // From the start or the current position; from the end: OdError 4.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  // The filer's unsigned 8-bit read.
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

protected:
  DwgAcisStream() = default;

private:
  OdDbDwgFiler* attached() const;

  OdSmartPtr<OdDbDwgFiler> m_pFiler;
  OdUInt64 m_start = 0;
  OdUInt64 m_length = 0;
  OdUInt64 m_unit = 1;
};
using DwgAcisStreamPtr = OdSmartPtr<DwgAcisStream>;
