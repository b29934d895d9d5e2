#pragma once
// Test fixtures: W2D streams written opcode by opcode. The writer encodes what it is told and
// nothing more: relative points are written as the offsets given, so a test states the absolute
// points it expects by hand. Extended ASCII objects are written as text with ascii().

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumdex::dwf::test {

struct Offset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// The fields of a binary font; unset ones are left out of the field mask.
struct FontFields {
  const std::u16string* name = nullptr;
  int charset = -1;
  int pitch = -1;
  int family = -1;
  int style = -1;
  std::int64_t height = -1;
  std::int32_t rotation = -1;
  std::int32_t widthScale = -1;
  std::int32_t spacing = -1;
  std::int32_t oblique = -1;
  std::int64_t flags = -1;
};

// The fields of an image object; the colour map is written for the formats that store one.
struct ImageFields {
  std::uint16_t format = 6;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  Offset minCorner;
  Offset maxCorner;
  std::int32_t identifier = 0;
  std::vector<std::uint32_t> colorMap;
  std::vector<std::uint8_t> data;
};

class W2dStreamWriter {
public:
  // "(W2D V06.00)" or another version text.
  W2dStreamWriter& header(std::string_view version = "06.00");
  W2dStreamWriter& endOfDwf();
  W2dStreamWriter& ascii(std::string_view text);
  W2dStreamWriter& bytes(std::initializer_list<std::uint8_t> values);
  W2dStreamWriter& bytes(const std::vector<std::uint8_t>& values);
  W2dStreamWriter& uint8(std::uint8_t value);
  W2dStreamWriter& int16(std::int16_t value);
  W2dStreamWriter& uint16(std::uint16_t value);
  W2dStreamWriter& int32(std::int32_t value);
  W2dStreamWriter& uint32(std::uint32_t value);
  // A string as streams hold it: quoted when ASCII, else "{" + byte count + UTF-16LE + "}".
  W2dStreamWriter& string(std::u16string_view text);

  // Point counts: one byte, or 0 and 16 bits of count - 256.
  W2dStreamWriter& count(std::int32_t value);
  W2dStreamWriter& offsets16(const std::vector<Offset>& offsets);
  W2dStreamWriter& offsets32(const std::vector<Offset>& offsets);

  // Single-byte binary opcodes with their operands.
  W2dStreamWriter& polyline16(const std::vector<Offset>& offsets);
  W2dStreamWriter& polyline32(const std::vector<Offset>& offsets);
  W2dStreamWriter& polymarker16(const std::vector<Offset>& offsets);
  W2dStreamWriter& polytriangle32(const std::vector<Offset>& offsets);
  W2dStreamWriter& line16(Offset from, Offset to);
  W2dStreamWriter& contourSet16(const std::vector<std::int32_t>& counts,
                                const std::vector<Offset>& offsets);
  W2dStreamWriter& circle16(Offset centre, std::uint16_t radius);
  W2dStreamWriter& arc32(Offset centre, std::uint32_t radius, std::uint16_t start,
                         std::uint16_t end);
  W2dStreamWriter& ellipse32(Offset centre, std::uint32_t major, std::uint32_t minor,
                             std::uint16_t start, std::uint16_t end, std::uint16_t tilt);
  W2dStreamWriter& simpleText(Offset position, std::u16string_view text);
  W2dStreamWriter& complexText(Offset position, std::u16string_view text,
                               const std::vector<std::uint16_t>& overscore,
                               const std::vector<std::uint16_t>& underscore,
                               const std::vector<Offset>& bounds);
  W2dStreamWriter& colorRgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                             std::uint8_t alpha);
  W2dStreamWriter& colorIndex(std::uint8_t index);
  W2dStreamWriter& lineWeight(std::int32_t weight);
  W2dStreamWriter& layer(std::int32_t number);
  W2dStreamWriter& linePattern(std::uint8_t id);
  W2dStreamWriter& visibility(bool visible);
  W2dStreamWriter& fill(bool on);
  W2dStreamWriter& nextNode();
  W2dStreamWriter& nodeStep(std::int16_t step);
  W2dStreamWriter& node(std::int32_t number);
  W2dStreamWriter& font(const FontFields& fields);

  // "{" + size + opcode + data + "}", the size counting opcode, data and brace; or a size given.
  W2dStreamWriter& extendedBinary(std::uint16_t opcode, const std::vector<std::uint8_t>& data);
  W2dStreamWriter& extendedBinary(std::uint16_t opcode, const std::vector<std::uint8_t>& data,
                                  std::int32_t size);
  // The colour map opcode: a count byte (0 for 256) and the colours as 32-bit words.
  W2dStreamWriter& colorMap(const std::vector<std::uint32_t>& argbWords);
  // An image: "{" + size + format + columns, rows, corners, identifier, colour map when not
  // empty (count byte, 32-bit words), data size (or the one given) and data + "}".
  W2dStreamWriter& image(const ImageFields& fields);
  W2dStreamWriter& image(const ImageFields& fields, std::int32_t dataSize);
  // Gouraud point sets with 32-bit offsets, each followed by its colour as a 32-bit word.
  W2dStreamWriter& gouraudPolyline32(const std::vector<Offset>& offsets,
                                     const std::vector<std::uint32_t>& argbWords);
  W2dStreamWriter& gouraudPolytriangle32(const std::vector<Offset>& offsets,
                                         const std::vector<std::uint32_t>& argbWords);
  // A zlib-compressed run holding the inner stream's bytes, closed by "}".
  W2dStreamWriter& compressed(const W2dStreamWriter& inner);

  const std::vector<std::uint8_t>& data() const { return m_data; }

private:
  std::vector<std::uint8_t> m_data;
};

} // namespace lumdex::dwf::test
