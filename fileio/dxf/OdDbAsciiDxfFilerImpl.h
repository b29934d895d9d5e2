#pragma once
// The filer of text DXF files: a group is a code line and a value line. It reads through a
// buffer over its controller's stream (positions and line counts stay exact for look-ahead and
// error messages) and writes lines ending in CR LF. Text is in the drawing's code page below
// release 26 and UTF-8 from 26 on; control characters and the caret are caret-escaped.

#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"
#include "fileio/dxf/OdDxfReadBuffer.h"
#include "runtime/text/OdAnsiString.h"

#include <string>
#include <string_view>
#include <vector>

class OdDbAsciiDxfFilerImpl : public OdDbCommonDxfFilerImpl {
  OD_RX_DECLARE_CLASS(OdDbAsciiDxfFilerImpl);

public:
  static constexpr int kDefaultPrecision = 16;
  // The longest group-code line; the rest of a longer line is read as the next line.
  static constexpr std::size_t kCodeLineLength = 256;

  OdDbAsciiDxfFilerImpl();

  // The stream's position (after a group read ahead); seek drops a group read ahead.
  void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;
  OdUInt64 tell() const override;
  OdUInt64 lineNumber() const override { return m_lineCount; }
  void setLineNumber(OdUInt64 lineNumber) override { m_lineCount = lineNumber; }
  void restorePoint(OdUInt64& position, OdUInt64& line) override;

  // Decimal places (0..64; -1 and less count as 0) and the magnitude below which reals are
  // written as "0.0".
  int precision() const override { return m_precision; }
  void setPrecision(int precision) override;
  double zeroThreshold() const { return m_zeroThreshold; }

  // Group stepping. Comments (999) never reach the caller. A code line that is no code is
  // OdError 67 (the next step goes on at the next group 0 that names a record), a stream that
  // ends where a line must start OdError 46.
  int nextItem() override;
  void pushBackItem() override;
  void dxfHookB() override {}
  // The look-ahead of the common filer, without its two virtual calls a look.
  bool atEndOfObject() override { return peekCode() == 0; }
  bool atSubclassDataEnd() override {
    const int code = peekCode();
    return code == 0 || code == 100 || code == 1001;
  }
  bool atExtendedData() override { return peekCode() == 1001; }
  bool resyncAfter(OdUInt64 position) override;
  bool takeRefusedLineAsRecord(const char* name) override;
  bool valueNamesRecord() override;

  // Values of the current group's line.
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
  // Degrees become radians for codes of the angle kind.
  double readDouble() override;
  // Degrees to radians; files up to release 16 first bring the value into [0, 360).
  double readAngle() override;
  // Leading blanks and tabs skipped; any other character than a hexadecimal digit gives 0.
  OdDbHandle readHandle() override;
  bool readHandleIfValid(OdDbHandle& handle) override;
  void readPoint2d(OdGePoint2d& value) override;
  void readVector2d(OdGeVector2d& value) override;
  void readPoint3d(OdGePoint3d& value) override;
  void readVector3d(OdGeVector3d& value) override;
  void readScale3d(OdGeScale3d& value) override;
  void readBinaryChunk(OdBinaryData& buffer) override;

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
  // At most 127 bytes a line; more go on further groups of the same code.
  void writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) override;

  // Narrow text without code-page conversion (the lines of embedded solid-model data).
  void writeNarrowString(int groupCode, const OdAnsiString& value) override;
  void readNarrowString(OdAnsiString& value) override;

  // The raw bytes of the current value line, valid until the next line is read.
  std::string_view valueLine() const { return m_value; }

protected:
  OdDbHandle readObjectHandle() override;
  int currentGroupCode() const override { return m_code; }
  bool groupPending() const override { return m_pending; }
  OdUInt64 valueMark() const override { return m_lineCount; }
  OdString placeOf(OdUInt64 mark) const override;
  bool valueEquals(const OdString& text) override;

private:
  bool hasByte() { return m_buffer.holdsByte() || m_buffer.hasByte(controllerStream()); }
  // The next line without its end, at most `maxLength` bytes (the rest is the next line): in
  // the buffer's block where it lies there whole, else copied.
  std::string_view readLine(std::size_t maxLength);
  std::string_view readLineAcrossBlocks(std::size_t maxLength);
  // Reads the next group (comments passed over), which becomes the current one.
  void readGroup();
  // readGroup past its common case: groups of other forms, lines across blocks, the resync.
  [[gnu::noinline]] void readOtherGroup();
  // The code of the next group, which stays pending (nextItem and pushBackItem in one).
  int peekCode() {
    if (!m_pending) {
      readGroup();
      noteGroupRead(m_code);
    }
    m_pending = true;
    return m_code;
  }
  // Reads the next group when its two lines lie in the block held; false, nothing read, else.
  bool readGroupInBlock(int& code);
  // Whether the group opens a record (group 0 naming one) or a header variable (group 9 "$...").
  static bool opensRecord(int code, std::string_view value);
  // Passes over lines up to a group that opens a record or a header variable, and makes that
  // group the current one; false at the stream's end.
  bool resyncAtRecord();
  // The code line parsed; false when it is no code. `wraps` tells of five digits whose code
  // differs from the number they write (a ten-thousands digit above 3, or a sum past 32767).
  static bool parseCode(std::string_view line, int& code, bool* wraps = nullptr);
  // A code line of five digits that wrap: the host hears its line and the code read.
  void reportWrappedCode(std::string_view line, int code) const;
  // Whether the value reads as its bytes, one code unit each (readString's common case).
  bool valueIsPlainText() const;
  OdInt64 parseInteger() const;
  // The integer of the value when it lies in [low, high] (a type of the size, signed or not);
  // another is reported with its line and read as 0.
  OdInt64 parseInteger(OdInt64 low, OdInt64 high) const;
  double parseDouble() const;
  // parseDouble past its common case: blanks, a plus sign, exponents, long digit strings, bad
  // values (reported).
  [[gnu::noinline]] double parseOtherDouble() const;
  // Reads up to `count` coordinates from the groups code + 10, code + 20, … that follow, stopping
  // at the first other group (pushed back); answers how many it read.
  int readFollowingCoordinates(int code, double* values, int count);

  // Writing.
  void putCodeLine(int groupCode);
  void putText(const char* text, std::size_t length);
  void putRealLine(double value, int precision);
  void putFullRealLine(double value);
  int effectivePrecision(int precision) const;
  // Escapes control characters and carets of `text` into the scratch text, walking by
  // characters of `codePage` where trail bytes could look like either.
  const std::string& caretEscaped(const char* text, std::size_t length, OdInt32 codePage,
                                  bool walkByCharacter);
  // The code line, then the narrow text caret-escaped and CR LF.
  void writeNarrowText(int groupCode, const char* text, std::size_t length, OdInt32 codePage);

  bool m_pending = false;
  bool m_resync = false;
  OdUInt64 m_lineCount = 0;
  OdInt16 m_code = 0;
  // The current line: in the buffer's block or in m_lineCopy.
  std::string_view m_value;
  std::string m_lineCopy;
  int m_precision = kDefaultPrecision;
  double m_zeroThreshold;
  std::string m_scratch;
  std::vector<OdChar> m_wide;
  // Plain texts read lately, shared by the strings readString gives while they are the same.
  static constexpr std::size_t kRecentTexts = 16;
  static constexpr std::size_t kRecentTextLength = 32;
  OdString m_recentTexts[kRecentTexts];
  // The start of the current group and the line count before it.
  OdUInt64 m_groupStart = 0;
  OdUInt64 m_groupStartLine = 0;

  OdDxfReadBuffer m_buffer;
};
using OdDbAsciiDxfFilerImplPtr = OdSmartPtr<OdDbAsciiDxfFilerImpl>;

// A new ASCII DXF filer with its count at 1 (no controller yet).
OdDbAsciiDxfFilerImplPtr oddbCreateAsciiDxfFiler();
