#pragma once
// OdDwgStream: the DWG bit stream. Every object, header variable and class record of a DWG file of
// release AC1012 (R13) on is filed through it or through the file streams derived from it
// (fileio/dwg). It works on a caller-owned byte array with a bit position and an end in bits, and
// turns each filer operation into one of the compact encodings of the DWG object format:
//
//   B 1 bit; BB 2-bit code (first bit high); 3B 3 bits; RC byte; RS, RL, RD raw 16, 32 and 64-bit
//   values, low byte first, at any bit alignment; BS / BL / BD a BB code and then a raw value, a
//   byte or nothing; BLL a 3B byte count and the bytes; DD a BB code against a default double;
//   H a header byte (reference code high nibble, byte count low nibble) and the handle bytes, most
//   significant first; T a BS byte count and narrow text; TU a BS count and UTF-16 units.
//
// Bits are taken from each byte most significant first. A read that needs more bits than are left
// throws OdError_DwgObjectImproperlyRead (83) and leaves the position where it was. The plain
// stream files ids in an in-memory form (a BB reference type and the stub address at pointer
// width), valid only inside the running process; the file streams write handles instead.
//
// Also the compact field forms that entity filing shares: thickness, extrusion and normal.

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

class OdDbHandle;
class OdGePoint3d;
class OdGeVector3d;

// OdError 83 "Object improperly read": a read past the end of the data or an invalid code.
class OdError_DwgObjectImproperlyRead : public OdError {
public:
  OdError_DwgObjectImproperlyRead();
};

class OdDwgStream : public OdDbDwgFiler {
  OD_RX_DECLARE_CLASS(OdDwgStream);

public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  // How a default-double is stored: the two-bit code before its bytes.
  enum DefaultDoubleCode : OdUInt8 {
    kDefaultUnchanged = 0, // the default itself, no bytes
    kLow4Bytes = 1,        // the default with its 4 low bytes replaced
    kLow6Bytes = 2,        // the default with its 6 low bytes replaced
    kRawDouble = 3,        // a full raw double
  };

  // Read mode, no buffer, position and end 0.
  OdDwgStream();
  ~OdDwgStream() override;

  // Read mode over the bits of a bit buffer (none: an empty stream), from its first bit.
  void openBitsForRead(const OdBitBinaryData* bits);
  // Read mode over every byte of the array (none: an empty stream).
  void openForRead(const OdBinaryData* bytes);
  // Write mode from the first bit. An empty array is first given 256 bytes, growing by 4096.
  void openForWrite(OdBinaryData* bytes);

  bool isWriteMode() const { return m_bWriteMode; }
  // The array attached; null after releaseBuffer or before opening.
  OdBinaryData* buffer() const { return m_pBuffer; }
  // The end in bits: reads stop there, writes raise it to the highest bit written.
  OdUInt32 endBit() const { return m_nEnd; }
  // In read mode never past the bits of the array.
  void setEndBit(OdUInt32 end);
  // The bit position.
  OdUInt32 position() const { return m_nByteIndex * 8 + m_nBitIndex; }
  bool isAtEnd() const { return position() >= m_nEnd; }
  // Bits between the position and the end of this stream.
  OdUInt32 bitsToEnd() const { return position() < m_nEnd ? m_nEnd - position() : 0; }

  // Raw encodings.
  OdUInt8 readBitPair();
  OdUInt8 readBitTriple();
  OdUInt8 readRawChar();
  OdUInt16 readRawShort();
  OdUInt32 readRawLong();
  void writeBitPair(OdUInt8 value);
  void writeBitTriple(OdUInt8 value);
  void writeRawChar(OdUInt8 value);
  void writeRawShort(OdUInt16 value);
  void writeRawLong(OdUInt32 value);

  // H: the header byte (code in the high nibble, byte count in the low) is returned; a count
  // above 8 throws OdError 83.
  OdUInt8 readHandleWithCode(OdDbHandle& handle);
  void writeHandleWithCode(OdUInt8 code, const OdDbHandle& handle);
  // The target relative to the reference (codes 6, 8, 10, 12) when that is not longer than the
  // target written absolute (code 4); target 0 is code 4 with no bytes.
  void writeRelativeHandle(const OdDbHandle& reference, const OdDbHandle& target);

  // Three default-doubles, each against the same coordinate of the defaults.
  void readPointWithDefault(OdGePoint3d& point, const OdGePoint3d& defaults);
  void writePointWithDefault(const OdGePoint3d& point, const OdGePoint3d& defaults);

  // RD; an exponent field of 0 or 2047 (zero, subnormal, infinite, NaN) reads as 0.0.
  virtual double readRawDouble();
  virtual void writeRawDouble(double value);
  // DD against a default.
  virtual double readDoubleWithDefault(double defaultValue);
  // Stored in the shortest form against the default (see defaultDoubleCode).
  virtual void writeDoubleWithDefault(double value, double defaultValue);

  // A reference with its type: the in-memory form here, a handle in the file streams.
  virtual void readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType = nullptr);
  // The bit position (as tell).
  virtual OdUInt32 bitPosition() const;
  // In write mode cuts the array at the position (not the end) and detaches it; nothing in read
  // mode. The file streams first append their handle and string parts.
  virtual void releaseBuffer();
  // The bits from the position to the end into the bit buffer; returns their count.
  virtual OdUInt32 copyRemainingBits(OdBitBinaryData& bits);
  // Writes the bits of the bit buffer; returns their count. OdError 28 when the buffer's array
  // does not hold its last partial byte.
  virtual OdUInt32 writeBits(const OdBitBinaryData& bits);
  // The stream of the record's texts: none here, the embedded UTF-16 stream in the split streams
  // of AC1021 on.
  virtual OdDwgStream* stringStream();
  // The stream the record's references are read from and written to: this stream itself here and
  // while handles are not split off, the handle part in the split file streams.
  virtual OdDwgStream* handleStream();

  // The shortest form of `value` against `defaultValue`: unchanged when numerically equal, else
  // comparing the little-endian bytes: 4 bytes when the high 4 agree, 6 when the high 2 agree.
  static DefaultDoubleCode defaultDoubleCode(double value, double defaultValue);

  // OdDbFiler: an in-memory filer of the current release; the database is the controller's.
  OdDb::FilerType filerType() const override;
  OdDbDatabase* database() const override;
  // Offsets in bits. Origin kSeekFromCurrent counts from the position, kSeekFromEnd from the end,
  // any other from the start; a negative result throws OdError 145. Seeking past the end is
  // allowed (the next read fails); in write mode the array grows to hold the byte reached.
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override;

  // OdDbDwgFiler. Bits left: the texts count in the string stream where there is one, the
  // references in the handle stream.
  OdUInt64 bitsLeft(RecordPart part = RecordPart::kData) const override;
  bool readBool() override;
  OdInt8 readInt8() override;
  OdUInt8 readUInt8() override;
  OdInt16 readInt16() override;
  OdUInt16 readUInt16() override;
  OdInt32 readInt32() override;
  OdUInt32 readUInt32() override;
  OdInt64 readInt64() override;
  OdUInt64 readUInt64() override;
  double readDouble() override;
  OdString readString() override;
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;
  void* readAddress() override;

  void writeBool(bool value) override;
  void writeInt8(OdInt8 value) override;
  void writeUInt8(OdUInt8 value) override;
  void writeInt16(OdInt16 value) override;
  void writeUInt16(OdUInt16 value) override;
  void writeInt32(OdInt32 value) override;
  void writeUInt32(OdUInt32 value) override;
  void writeInt64(OdInt64 value) override;
  void writeUInt64(OdUInt64 value) override;
  void writeDouble(double value) override;
  void writeString(const OdString& value) override;
  void writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) override;
  void writeBytes(const void* buffer, OdUInt32 numBytes) override;
  void writeDbHandle(const OdDbHandle& handle) override;
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeSoftPointerId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  void writePoint2d(const OdGePoint2d& value) override;
  void writePoint3d(const OdGePoint3d& value) override;
  void writeVector2d(const OdGeVector2d& value) override;
  void writeVector3d(const OdGeVector3d& value) override;
  void writeScale3d(const OdGeScale3d& value) override;
  void writeAddress(const void* address) override;

protected:
  // OdError 83 unless `bits` bits are left before the end.
  void requireBits(OdUInt64 bits) const;
  // The in-memory id form: BB reference type, then the stub address.
  OdDbObjectId readMemoryId(OdDb::ReferenceType* referenceType);
  void writeMemoryId(OdDb::ReferenceType referenceType, const OdDbObjectId& id);
  // T: a BS byte count and the bytes; a trailing zero byte is dropped. Tagged with the database's
  // drawing code page when there is a database.
  OdString readNarrowString();
  void writeNarrowString(const OdString& value);
  // TU: a BS count and that many UTF-16 units, a stored zero unit included.
  OdString readWideString();
  void writeWideString(const OdString& value);

private:
  bool getBit();
  void putBit(bool value);
  OdUInt8 getRawByte();
  // `count` (1 to 8) raw bytes at the position, the first in the lowest byte; the bits are
  // checked by the caller.
  OdUInt64 getRawBytes(unsigned count);
  void putRawByte(OdUInt8 value);
  // The position moved by `bits` after a write; the end follows it up.
  void advanceWritten(OdUInt32 bits);
  // In write mode, grows the array (zero-filled) to at least `length` bytes.
  void ensureLength(OdUInt32 length);
  const OdUInt8* readData() const;
  OdUInt8* writeData();

  bool m_bWriteMode = false;
  OdUInt32 m_nEnd = 0;
  OdBinaryData* m_pBuffer = nullptr;
  OdUInt32 m_nByteIndex = 0;
  OdUInt32 m_nBitIndex = 0;
};
using OdDwgStreamPtr = OdSmartPtr<OdDwgStream>;

// The compact end points of a line (from release "AC1015" on): a bit that is 1 when both z are 0;
// start x raw, end x default-double against it; start y raw, end y against it; when the bit is 0,
// start z raw and end z against it.
void oddbReadLinePoints(OdDwgStream* stream, OdGePoint3d& start, OdGePoint3d& end);
void oddbWriteLinePoints(OdDwgStream* stream, const OdGePoint3d& start, const OdGePoint3d& end);

// The same stream with UTF-16 texts (TU), as the string parts of AC1021 and later records use.
// Not registered of its own: it answers as OdDwgStream.
class OdDwgR21Stream : public OdDwgStream {
public:
  OdString readString() override;
  void writeString(const OdString& value) override;
};

// Thickness: from release value 22 (AC1500) on a bit 1 stands for 0.0 (written for a value within
// ±1e-10), a bit 0 is followed by a bit double; older releases a bit double only.
double oddbReadThickness(OdDbDwgFiler* filer);
void oddbWriteThickness(OdDbDwgFiler* filer, double thickness);

// A normal as three bit doubles; when x and y are both 0, z is exactly +1 or -1 by its sign.
void oddbReadNormal(OdDbDwgFiler* filer, OdGeVector3d& normal);
void oddbWriteNormal(OdDbDwgFiler* filer, const OdGeVector3d& normal);

// Extrusion: from release value 22 on a bit 1 stands for exactly (0, 0, 1), a bit 0 is followed by
// the normal (oddbReadNormal); older releases the normal only.
void oddbReadExtrusion(OdDbDwgFiler* filer, OdGeVector3d& normal);
void oddbWriteExtrusion(OdDbDwgFiler* filer, const OdGeVector3d& normal);

// The string part of AC1021 and later records ends in a size trailer that is read backwards from
// the handle start h: bit h - 1 is a flag (0: no strings); when set, the 16 bits before it are an
// RS s1, and when bit 15 of s1 is set the 16 bits before s1 are an RS s2; the string data (s1 bits,
// or (s1 & 0x7FFF) + s2 * 32768 bits) lies right before the first size field.

// Reads the trailer that ends at `bitPosition` and leaves the stream at its first size field (at
// the flag without strings). A trailer that does not fit before the position: OdError 83.
void oddbReadStringStreamSize(OdDwgStream* stream, OdUInt32 bitPosition, OdUInt32& size);
// Writes `bitCount` bits of string data, their size and the flag at the stream's position; no
// strings is the flag 0 alone.
void oddbAppendStringStream(OdDwgStream* stream, const OdBinaryData& stringBits, OdUInt32 bitCount);
// Takes the string data and the trailer off the end of a stand-alone data buffer into `strings`
// (the data alone); without strings only the flag bit goes.
void oddbSplitStringBits(OdBitBinaryData& data, OdBitBinaryData& strings);
// Appends the string data, its size and the flag to the data buffer.
void oddbJoinStringBits(OdBitBinaryData& data, const OdBitBinaryData& strings);
