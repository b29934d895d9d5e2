#pragma once
// The filer of binary DXF files: after the 22-byte sentinel each group is its code (one byte with
// 255 escaping a 16-bit code, or a 16-bit code) and its value in a fixed binary form by the code's
// kind: texts NUL-terminated, integers and reals little-endian, chunks with a length byte. A group
// read is kept in a result buffer; pushing it back returns to its start. Text is in the drawing's
// code page below release 26 and UTF-8 from 26 on, without escapes.

#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"
#include "fileio/dxf/OdDxfReadBuffer.h"

#include <string>
#include <vector>

class OdDbBinaryDxfFilerImpl : public OdDbCommonDxfFilerImpl {
  OD_RX_DECLARE_CLASS(OdDbBinaryDxfFilerImpl);

public:
  // The bytes every binary DXF file starts with.
  static constexpr OdUInt32 kSentinelLength = 22;
  // The longest piece of a binary chunk in one group.
  static constexpr OdUInt32 kChunkPiece = 127;

  OdDbBinaryDxfFilerImpl();
  ~OdDbBinaryDxfFilerImpl() override;

  // Group codes read as one byte (255 escaping a 16-bit code) or as two bytes.
  int groupCodeWidth() const { return m_codeWidth; }
  void setGroupCodeWidth(int width);
  // The width of a file from its first 24 bytes: 2 when bytes 22 and 23 are both 0, else 1.
  static int groupCodeWidthOf(const OdUInt8* firstBytes, std::size_t count);

  // The stream's position; the start of a group pushed back.
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override;

  // Reads one whole group into the result buffer. The end of the stream is OdError 46, a chunk
  // longer than the bytes left OdError 5.
  int nextItem() override;
  void pushBackItem() override;
  // Looks byte by byte for the code of a group 0 followed by a record's name (or of a group 9
  // followed by "$"): the group there becomes the current one.
  bool resyncAfter(OdUInt64 position) override;

  // Values of the current group, as its result buffer gives them (OdError 68 or 67 for a value
  // of another kind). Angle groups are radians already.
  void readString(OdString& value) override;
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
  double readAngle() override;
  OdDbHandle readHandle() override;
  bool readHandleIfValid(OdDbHandle& handle) override;
  // Up to release 16 each coordinate is a group of its own: the following groups code + 10 and
  // code + 20 complete the point; later files read whole points.
  void readPoint2d(OdGePoint2d& value) override;
  void readVector2d(OdGeVector2d& value) override;
  void readPoint3d(OdGePoint3d& value) override;
  void readVector3d(OdGeVector3d& value) override;
  void readScale3d(OdGeScale3d& value) override;
  void readBinaryChunk(OdBinaryData& buffer) override;
  // The current group as a result buffer.
  const OdResBuf* currentValue() const { return m_pValue.get(); }

  // Codes take two bytes above release 18; below, one byte, and 255 with a 16-bit code for
  // codes of 255 and more and negative ones. The precision argument has no effect.
  void writeString(int groupCode, const OdString& value) override;
  void writeBool(int groupCode, bool value) override;
  void writeInt8(int groupCode, OdInt8 value) override;
  void writeUInt8(int groupCode, OdUInt8 value) override;
  void writeInt16(int groupCode, OdInt16 value) override;
  void writeUInt16(int groupCode, OdUInt16 value) override;
  void writeInt32(int groupCode, OdInt32 value) override;
  void writeUInt32(int groupCode, OdUInt32 value) override;
  void writeInt64(int groupCode, OdInt64 value) override;
  void writeUInt64(int groupCode, OdUInt64 value) override;
  void writeHandle(int groupCode, const OdDbHandle& value) override;
  void writeAngle(int groupCode, double value, int precision = kDfltPrec) override;
  void writeDouble(int groupCode, double value, int precision = kDfltPrec) override;
  void writePoint2d(int groupCode, const OdGePoint2d& value, int precision = kDfltPrec) override;
  void writeVector2d(int groupCode, const OdGeVector2d& value, int precision = kDfltPrec) override;
  void writePoint3d(int groupCode, const OdGePoint3d& value, int precision = kDfltPrec) override;
  void writeVector3d(int groupCode, const OdGeVector3d& value, int precision = kDfltPrec) override;
  void writeScale3d(int groupCode, const OdGeScale3d& value, int precision = kDfltPrec) override;
  // Pieces of at most 127 bytes, each a group; no bytes write nothing.
  void writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) override;

protected:
  OdDbHandle readObjectHandle() override;
  int currentGroupCode() const override { return m_code; }
  bool groupPending() const override { return m_pending; }
  OdUInt64 valueMark() const override { return m_groupStart; }
  OdString placeOf(OdUInt64 mark) const override;

private:
  OdUInt8 takeByte();
  void takeBytes(void* bytes, std::size_t count);
  double takeDouble();
  // Bytes up to the next zero byte, which is consumed and not kept.
  void takeText(std::string& text);
  OdInt16 takeCode();
  void readGroup();
  // Whether the current group opens a record or a header variable.
  bool opensRecord() const;
  // Reads the group's value into the result buffer by its code's kind.
  void readValue(int code);
  // The double of the current group, which must be a real of a file up to release 16.
  double currentReal() const;

  // Writing.
  void putBytes(const void* bytes, std::size_t count);
  void putCode(int groupCode);
  void putDouble(double value);
  // Whether the text was cut: a zero byte stood before its terminator.
  bool putText(const OdAnsiCharArray& bytes);
  void putDoubleGroup(int groupCode, double value);
  // The code, then the value's bytes, little-endian.
  template <class T>
  void putIntegerGroup(int groupCode, T value);

  int m_codeWidth = 2;
  OdInt16 m_code = 0;
  OdResBufPtr m_pValue;
  bool m_pending = false;
  OdUInt64 m_groupStart = 0;
  std::string m_text;
  // Whether the current group's value, when it is a handle's, is one.
  bool m_handleValid = true;
  std::vector<OdChar> m_wide;

  OdDxfReadBuffer m_buffer;
};
using OdDbBinaryDxfFilerImplPtr = OdSmartPtr<OdDbBinaryDxfFilerImpl>;

// A new binary DXF filer with its count at 1 (no controller yet; two-byte codes).
OdDbBinaryDxfFilerImplPtr oddbCreateBinaryDxfFiler();
