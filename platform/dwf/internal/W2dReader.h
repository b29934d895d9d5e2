#pragma once
// The reading of a W2D stream: bytes through the file's read action (inflating zlib-compressed
// runs), opcodes to objects.
//
// The format's three forms of opcode:
// - a single byte, binary (little-endian operands) or ASCII (operands as text);
// - extended ASCII, "(" name operands ")", operands nesting in parentheses;
// - extended binary, "{" + 32-bit size + 16-bit opcode + data + "}", the size counting the bytes
//   after itself (opcode, data and the closing brace).
// Blanks (space, tab, CR, LF) separate objects. Binary points are 16- or 32-bit offsets from the
// point read before (each binary point read becomes the next one's origin; the sum taken in 64
// bits and kept modulo 2^32, as the format's 32-bit coordinates wrap); ASCII points are absolute
// and leave the origin alone. Counts of binary point sets are one byte, or 0 followed by 16 bits
// of count - 256. Strings are a quoted text ('…' or "…", "\" escaping the quote and itself), a
// bare word, or "{" + 32-bit byte count + UTF-16LE + "}".
//
// Images are extended binary objects whose opcode is their format: 16-bit columns and rows, the
// lower-left and upper-right corners (binary points), a 32-bit identifier, for the mapped
// formats a colour map (as the colour map opcode's data), a 32-bit data size and the data.
// Gouraud point sets are a point count, then each point (32-bit offsets) and its colour as a
// 32-bit word: 0x07 a polyline, "g" a triangle strip; "G" is the strip with ASCII operands.

#include "platform/dwf/W2dFile.h"
#include "platform/dwf/internal/ObjectSource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumdex::dwf {

// The bytes of a W2D stream.
class W2dInput {
public:
  explicit W2dInput(WT_File& file);
  ~W2dInput();
  W2dInput(const W2dInput&) = delete;
  W2dInput& operator=(const W2dInput&) = delete;

  // The next byte, or -1 at the end of the stream.
  int peek();
  int get();
  // The next byte; End_Of_Input at the end.
  std::uint8_t byte();
  std::uint16_t uint16();
  std::int16_t int16() { return std::int16_t(uint16()); }
  std::uint32_t uint32();
  std::int32_t int32() { return std::int32_t(uint32()); }
  // Reads past `count` bytes without keeping them.
  void skip(std::uint64_t count);
  // The bytes from here on are a zlib stream, inflated until it ends; a "}" must follow it.
  void beginCompressedRun();

private:
  bool fill();
  bool fillRaw();
  void endCompressedRun();

  WT_File& m_file;
  std::vector<std::uint8_t> m_raw;
  std::size_t m_rawStart = 0;
  std::size_t m_rawEnd = 0;
  bool m_rawEnded = false;
  struct Inflater;
  std::unique_ptr<Inflater> m_inflater;
  // What get() reads: the raw bytes or the inflated ones.
  const std::uint8_t* m_next = nullptr;
  const std::uint8_t* m_end = nullptr;
};

class W2dReader : public ObjectSource {
public:
  explicit W2dReader(WT_File& file);

  // The next object, materialized; null after "(EndOfDWF)". Throws W2dFailure.
  std::unique_ptr<WT_Object> next() override;

private:
  std::unique_ptr<WT_Object> header();
  std::unique_ptr<WT_Object> singleByte(int opcode);
  std::unique_ptr<WT_Object> extendedAscii();
  std::unique_ptr<WT_Object> extendedBinary();

  // Binary operands.
  WT_Logical_Point relative16();
  WT_Logical_Point relative32();
  WT_Logical_Point advance(std::int64_t dx, std::int64_t dy);
  std::int32_t pointCount();
  std::vector<WT_Logical_Point> relativePoints(std::int32_t count, bool wide);
  std::int32_t radius32();
  void closingBrace();

  // ASCII operands.
  void skipBlanks();
  bool nextIs(char c);
  void expect(char c);
  std::string word();
  std::string numberText(bool real);
  std::int64_t integer(std::int64_t minimum, std::int64_t maximum);
  double real();
  WT_Logical_Point point();
  WT_Logical_Box box();
  WT_String string();
  WT_Color color();
  template <class Matrix>
  Matrix matrix(int size);
  WT_Contour_Set contourSet();
  // A colour map's count byte (0 for 256) and colours, within the `left` bytes of an object,
  // which it reduces.
  std::vector<WT_RGBA32> colorMapColors(std::uint64_t& left);
  std::vector<WT_Logical_Point> points(std::int64_t count);
  // Reads to the ")" that closes `depth` open parentheses.
  void skipToClose(int depth);
  // Opens a nested "(name …)": its name, or "" when no "(" follows.
  std::string subOption();

  // Objects.
  std::unique_ptr<WT_Object> pointSet(int kind, std::vector<WT_Logical_Point> points);
  std::unique_ptr<WT_Object> ellipse(WT_Logical_Point centre, std::int32_t major,
                                     std::int32_t minor, std::uint16_t start, std::uint16_t end,
                                     std::uint16_t tilt);
  std::unique_ptr<WT_Object> binaryFont();
  std::unique_ptr<WT_Object> asciiFont();
  std::unique_ptr<WT_Object> binaryText(bool complex);
  std::unique_ptr<WT_Object> asciiText();
  std::unique_ptr<WT_Object> layer(std::int32_t number, const WT_String* name);
  std::unique_ptr<WT_Object> objectNode(std::int32_t number, const WT_String* name);
  std::unique_ptr<WT_Object> url();
  // An image of the format `format` whose operands take `size` bytes.
  std::unique_ptr<WT_Object> image(std::uint16_t format, std::uint64_t size);
  std::unique_ptr<WT_Object> gouraud(bool triangles, std::int32_t count);
  std::unique_ptr<WT_Object> asciiGouraud();

  WT_File& m_file;
  W2dInput m_in;
  bool m_headerRead = false;
  bool m_ended = false;
  WT_Logical_Point m_origin;
  std::int32_t m_lastNode = -1;
  std::map<std::int32_t, WT_String> m_layerNames;
  std::map<std::int32_t, WT_String> m_nodeNames;
  std::map<std::int32_t, WT_URL_Item> m_urls;
};

} // namespace lumdex::dwf
