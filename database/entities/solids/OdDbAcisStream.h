#pragma once
// ACIS solid-model data in DWG and DXF: the version written for a filer's release, the byte
// stream over a DWG filer, the ACIS data block of DWG objects (chunked SAT text before 2004, SAB
// binary from 2004 on), and the SAT text of DXF in groups 1 and 3.

#include "database/core/values/OdDbFiler.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"

// The ACIS data version for the filer's release: 106 up to AC1014, 400 for AC1500 and AC1015,
// 20800 for AC1018, 21200 for AC701a and AC1021, 21500 up to AC1024, 21800 for AC1027; 0 for a
// filer that does not write or read a file. Any other release throws OdError 5.
OdInt32 acisVersionForFiler(const OdDbFiler* filer);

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

// The SAT text of DWG and DXF files: bytes 33 to 127 become 159 - b, a tab a space; applied twice
// it gives the text back (127 becomes a space).
void transformSatText(OdUInt8* buffer, OdUInt32 length);
// No byte has its top bit set.
bool isSevenBitText(const OdAnsiString& text);

// The ACIS version the filer's release writes for the body: above 21199 the body's own held
// version (raised to 400) caps it.
OdInt32 acisVersionForBody(const OdDbFiler* filer, OdModelerGeometry* body);

// One ACIS data block of a DWG object: B empty; B (ignored); BS form (1 chunked SAT, below
// release code 24 when written; 2 SAB, from 24). The body in the slot reads the data, or the
// slot receives a new body made from it; an empty block empties the slot. Another form: 5.
// Counts that the filer cannot hold are its read error (OdError 83).
void readAcisDataBlock(OdDbDwgFiler* filer, OdModelerGeometryPtr& body, bool standardSave);
// Writes the body (or an empty block for null, and for a body that writes nothing in either
// form); true when data was written. File filers get SAB bytes without a length, the others a BL
// length first; SAT goes in chunks of at most 4096 bytes, transformed in file filers. Filers
// that are not file filers keep the form the body holds.
bool writeAcisDataBlock(OdDbDwgFiler* filer, OdModelerGeometry* body, bool standardSave);
// The chunked SAT text of a form-1 block into a new memory stream, rewound.
OdStreamBufPtr readChunkedSat(OdDbDwgFiler* filer);
void writeChunkedSat(OdDbDwgFiler* filer, OdStreamBuf* stream);

// A write-only stream that turns SAT text into DXF groups: each line becomes a group 1, lines
// longer than 255 characters groups 3 of 255 characters first; file filers get the characters
// transformed. Lines of 7-bit text go through the filer's narrow path. The last line is written
// when the stream goes. Every read or positioning operation throws OdError 4.
class DxfOutSatStream : public OdStreamBuf {
public:
  DxfOutSatStream() = default;
  ~DxfOutSatStream() override;
  DxfOutSatStream(const DxfOutSatStream&) = delete;
  DxfOutSatStream& operator=(const DxfOutSatStream&) = delete;

  void setFiler(OdDbDxfFiler* filer);

  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // Writes the line held as a group of the code; nothing for an empty line.
  void flushLine(int groupCode);

  void getBytes(void* buffer, OdUInt32 count) override;
  OdUInt8 getByte() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt64 length() override;
  void truncate() override;

private:
  static constexpr int kLineLength = 255;

  OdSmartPtr<OdDbDxfFiler> m_pFiler;
  OdAnsiString m_line;
  bool m_transform = true;
};

// The text of an empty body, written in place of a body that cannot write itself as SAT.
extern const char kEmptyBodySat[];

// Group 70 (1), then the body's SAT text (the empty body's when it writes none).
void writeDxfSat(OdDbDxfFiler* filer, OdModelerGeometry* body);
// SAT lines from groups 1 and 3 into the stream up to the end of the subclass data: a group 3 of
// more than 254 characters goes on in the next group; 2, 290 and 70 are skipped; any other group
// is pushed back. With `stopLine`, a group 1 of exactly that text ends the reading (true then).
bool readDxfSat(OdDbDxfFiler* filer, OdStreamBuf* stream, const char* stopLine = nullptr);
// A body made from the SAT groups that follow; null when none can be made.
OdModelerGeometryPtr readDxfSatBody(OdDbDxfFiler* filer);
