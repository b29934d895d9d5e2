#pragma once
// Test fixtures: W3D streams written opcode by opcode, with the operands as the toolkit reads
// them. The writer encodes what it is told and checks nothing, so tests can write damaged
// streams too.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumdex::dwf::test {

using W3dPoint = std::array<float, 3>;

// One face's attributes in a shell: its flags (bit 0: coloured) and colour.
struct W3dFaceAttributes {
  std::uint8_t flags = 0;
  std::array<float, 3> rgb{};
};

class W3dStreamWriter {
public:
  // The comment ";; HSF V" + version + " " and a line feed.
  W3dStreamWriter& header(std::string_view version = "16.00");
  W3dStreamWriter& comment(std::string_view text);
  W3dStreamWriter& termination();
  // Start_Compression and `inner`'s bytes as one zlib stream.
  W3dStreamWriter& compressed(const W3dStreamWriter& inner);

  W3dStreamWriter& opcode(unsigned char value) { return uint8(value); }
  W3dStreamWriter& uint8(std::uint8_t value);
  W3dStreamWriter& uint16(std::uint16_t value);
  W3dStreamWriter& int32(std::int32_t value);
  W3dStreamWriter& real(float value);
  W3dStreamWriter& point(const W3dPoint& value);
  W3dStreamWriter& points(const std::vector<W3dPoint>& values);
  W3dStreamWriter& reals(const std::vector<float>& values);
  // A 32-bit byte count and the bytes.
  W3dStreamWriter& string(std::string_view text);
  W3dStreamWriter& bytes(const std::vector<std::uint8_t>& values);

  W3dStreamWriter& fileInfo(std::uint32_t flags);
  W3dStreamWriter& openSegment(std::string_view name);
  W3dStreamWriter& closeSegment();
  W3dStreamWriter& reopenSegment(std::int32_t index);
  // Include_Segment or Style_Segment.
  W3dStreamWriter& referencedSegment(unsigned char opcode, std::string_view name);
  W3dStreamWriter& instance(std::int32_t from, std::int32_t to,
                            const std::array<float, 16>& matrix);
  W3dStreamWriter& clipRectangle(std::uint8_t options, const std::array<float, 4>& rectangle);
  W3dStreamWriter& clipRegion(std::uint8_t options, const std::vector<W3dPoint>& points);
  // Camera or View.
  W3dStreamWriter& camera(unsigned char opcode, const W3dPoint& position, const W3dPoint& target,
                          const W3dPoint& up, float width, float height, std::uint8_t projection,
                          std::string_view name);
  W3dStreamWriter& visibility(std::int32_t mask, std::int32_t value);
  // Color or Color_RGB.
  W3dStreamWriter& color(unsigned char opcode, std::int32_t channels,
                         const std::array<float, 3>& rgb);
  W3dStreamWriter& matrix(const std::array<float, 16>& values);
  W3dStreamWriter& enumerated(unsigned char opcode, std::uint8_t value);
  W3dStreamWriter& size(unsigned char opcode, float value, std::uint8_t units);
  // The operands of the mask's bits: names 0x1, size 0x2, rotation 0x10, width scale 0x40,
  // spacing 0x100.
  W3dStreamWriter& textFont(std::int32_t mask, std::int32_t value, std::string_view names,
                            float size, float rotation, float widthScale, float spacing);
  W3dStreamWriter& userOptions(std::string_view options);
  // Circle, Circular_Arc, Circular_Chord or Circular_Wedge.
  W3dStreamWriter& circle(unsigned char opcode, const W3dPoint& start, const W3dPoint& middle,
                          const W3dPoint& end);
  // Ellipse (limits not written) or Elliptical_Arc.
  W3dStreamWriter& ellipse(unsigned char opcode, const W3dPoint& centre, const W3dPoint& major,
                           const W3dPoint& minor, float start = 0, float end = 1);
  // Polygon or Polyline.
  W3dStreamWriter& polypoint(unsigned char opcode, const std::vector<W3dPoint>& points);
  W3dStreamWriter& line(const W3dPoint& start, const W3dPoint& end);
  W3dStreamWriter& mesh(std::int32_t rows, std::int32_t columns,
                        const std::vector<W3dPoint>& points);
  // A plain shell; per-face attributes when `faces` is not empty.
  W3dStreamWriter& shell(const std::vector<W3dPoint>& points, const std::vector<std::int32_t>& list,
                         const std::vector<W3dFaceAttributes>& faces = {});
  // A quantised shell: `samples` holds three per point.
  W3dStreamWriter& quantisedShell(const W3dPoint& low, const W3dPoint& high, std::uint8_t bits,
                                  const std::vector<std::uint16_t>& samples,
                                  const std::vector<std::int32_t>& list);
  W3dStreamWriter& nurbsCurve(std::uint8_t options, std::uint8_t degree,
                              const std::vector<W3dPoint>& points,
                              const std::vector<float>& weights, const std::vector<float>& knots);
  W3dStreamWriter& nurbsSurface(std::uint8_t options, std::uint8_t uDegree, std::uint8_t vDegree,
                                std::int32_t uCount, std::int32_t vCount,
                                const std::vector<W3dPoint>& points,
                                const std::vector<float>& weights, const std::vector<float>& uKnots,
                                const std::vector<float>& vKnots);
  // Text (the encoding not written) or Text_With_Encoding.
  W3dStreamWriter& text(unsigned char opcode, const W3dPoint& position, std::uint8_t encoding,
                        std::string_view bytes);
  // An opcode the toolkit does not know: a 32-bit size and the bytes.
  W3dStreamWriter& unknown(unsigned char opcode, const std::vector<std::uint8_t>& operands);

  const std::vector<std::uint8_t>& data() const { return m_data; }

private:
  std::vector<std::uint8_t> m_data;
};

} // namespace lumdex::dwf::test
