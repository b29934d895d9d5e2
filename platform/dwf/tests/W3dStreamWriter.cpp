/*
 * Builds W3D test streams in memory, record by record, for readers to be tested against. A record
 * starts with an opcode byte, followed by its operands in a fixed order. Numbers end up as
 * little-endian bytes and floats as their raw 32-bit pattern, while text and byte blocks are
 * copied in whole. Calls chain, and their order is the order in the stream. Some lists carry a
 * count and others rely on a length the reader knows from elsewhere, so callers must keep those
 * lengths consistent themselves.
 */
#include "platform/dwf/tests/W3dStreamWriter.h"

#include <zlib.h>

#include <bit>
#include <stdexcept>

namespace lumdex::dwf::test {

// The header is an ordinary comment whose text itself begins with a semicolon, so version "1"
// gives ";; HSF V1 " and a newline.
W3dStreamWriter& W3dStreamWriter::header(std::string_view version) {
  return comment("; HSF V" + std::string(version) + " ");
}

// The newline marks the end of the comment. The text is copied without escaping, so it should not
// contain one.
W3dStreamWriter& W3dStreamWriter::comment(std::string_view text) {
  uint8(';');
  m_data.insert(m_data.end(), text.begin(), text.end());
  return uint8('\n');
}

W3dStreamWriter& W3dStreamWriter::termination() {
  return uint8(0x04);
}

// Unlike the W2D run, no length is written: a zlib stream marks its own end. More records may be
// appended after it.
W3dStreamWriter& W3dStreamWriter::compressed(const W3dStreamWriter& inner) {
  // The buffer starts at zlib's upper bound, and compress sets size to the real length. Without
  // the resize below, leftover zeros would follow the compressed data and be read as records.
  uLongf size = compressBound(uLong(inner.data().size()));
  std::vector<std::uint8_t> packed(size);
  if (compress(packed.data(), &size, inner.data().data(), uLong(inner.data().size())) != Z_OK)
    throw std::runtime_error("zlib could not compress the stream");
  packed.resize(size);
  return uint8('z').bytes(packed);
}

W3dStreamWriter& W3dStreamWriter::uint8(std::uint8_t value) {
  m_data.push_back(value);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::uint16(std::uint16_t value) {
  return uint8(std::uint8_t(value)).uint8(std::uint8_t(value >> 8));
}

W3dStreamWriter& W3dStreamWriter::int32(std::int32_t value) {
  // The shifts work on the unsigned value, so negative numbers are written as their two's
  // complement bits: -2 gives FE FF FF FF.
  const auto word = std::uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8)
    uint8(std::uint8_t(word >> shift));
  return *this;
}

// The bits are carried over unchanged, with no rounding or conversion to an integer. 1.0 is
// 0x3F800000 and is written as 00 00 80 3F.
W3dStreamWriter& W3dStreamWriter::real(float value) {
  return int32(std::bit_cast<std::int32_t>(value));
}

W3dStreamWriter& W3dStreamWriter::point(const W3dPoint& value) {
  return real(value[0]).real(value[1]).real(value[2]);
}

// Only the coordinates are written, three floats to a point. Callers that need a count write it
// beforehand. The same holds for reals.
W3dStreamWriter& W3dStreamWriter::points(const std::vector<W3dPoint>& values) {
  for (const W3dPoint& value : values)
    point(value);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::reals(const std::vector<float>& values) {
  for (float value : values)
    real(value);
  return *this;
}

// The length is in bytes, not characters, and no terminator follows. Empty text is just four zero
// bytes.
W3dStreamWriter& W3dStreamWriter::string(std::string_view text) {
  int32(std::int32_t(text.size()));
  m_data.insert(m_data.end(), text.begin(), text.end());
  return *this;
}

W3dStreamWriter& W3dStreamWriter::bytes(const std::vector<std::uint8_t>& values) {
  m_data.insert(m_data.end(), values.begin(), values.end());
  return *this;
}

// The cast only changes the type, so a flag in the top bit keeps its place.
W3dStreamWriter& W3dStreamWriter::fileInfo(std::uint32_t flags) {
  return opcode('I').int32(std::int32_t(flags));
}

W3dStreamWriter& W3dStreamWriter::openSegment(std::string_view name) {
  return opcode('(').string(name);
}

W3dStreamWriter& W3dStreamWriter::closeSegment() {
  return opcode(')');
}

W3dStreamWriter& W3dStreamWriter::reopenSegment(std::int32_t index) {
  return opcode('s').int32(index);
}

W3dStreamWriter& W3dStreamWriter::referencedSegment(unsigned char code, std::string_view name) {
  return opcode(code).string(name);
}

// The matrix always has 16 values, which the array type enforces, so no count is written.
W3dStreamWriter& W3dStreamWriter::instance(std::int32_t from, std::int32_t to,
                                           const std::array<float, 16>& values) {
  opcode('&').int32(from).int32(to);
  for (float value : values)
    real(value);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::clipRectangle(std::uint8_t options,
                                                const std::array<float, 4>& rectangle) {
  opcode('o').uint8(options);
  for (float value : rectangle)
    real(value);
  return *this;
}

// The region may have any number of points and so carries a count, where the rectangle above has a
// fixed four values and none.
W3dStreamWriter& W3dStreamWriter::clipRegion(std::uint8_t options,
                                             const std::vector<W3dPoint>& values) {
  return opcode('O').uint8(options).int32(std::int32_t(values.size())).points(values);
}

// The code is left to the caller, and the operand layout is the same for whichever one is passed.
// Position, target and up vector come before the field sizes, and the name comes last.
W3dStreamWriter& W3dStreamWriter::camera(unsigned char code, const W3dPoint& position,
                                         const W3dPoint& target, const W3dPoint& up, float width,
                                         float height, std::uint8_t projection,
                                         std::string_view name) {
  return opcode(code)
      .point(position)
      .point(target)
      .point(up)
      .real(width)
      .real(height)
      .uint8(projection)
      .string(name);
}

W3dStreamWriter& W3dStreamWriter::visibility(std::int32_t mask, std::int32_t value) {
  return opcode('V').int32(mask).int32(value);
}

// The channel mask is followed by a single colour that applies to all the channels named in it.
W3dStreamWriter& W3dStreamWriter::color(unsigned char code, std::int32_t channels,
                                        const std::array<float, 3>& rgb) {
  return opcode(code).int32(channels).real(rgb[0]).real(rgb[1]).real(rgb[2]);
}

W3dStreamWriter& W3dStreamWriter::matrix(const std::array<float, 16>& values) {
  opcode('%');
  for (float value : values)
    real(value);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::enumerated(unsigned char code, std::uint8_t value) {
  return opcode(code).uint8(value);
}

W3dStreamWriter& W3dStreamWriter::size(unsigned char code, float value, std::uint8_t units) {
  return opcode(code).real(value).uint8(units);
}

// Mask and value are written in full, but an operand follows only if its bit is set in the mask. A
// mask of 0x3 writes names and size and drops the other arguments. The value has no say in this.
W3dStreamWriter& W3dStreamWriter::textFont(std::int32_t mask, std::int32_t value,
                                           std::string_view names, float fontSize, float rotation,
                                           float widthScale, float spacing) {
  opcode('F').int32(mask).int32(value);
  // The operands must stay in ascending order of their bits, because nothing else in the record
  // tells them apart.
  if (mask & 0x1)
    string(names);
  if (mask & 0x2)
    real(fontSize);
  if (mask & 0x10)
    real(rotation);
  if (mask & 0x40)
    real(widthScale);
  if (mask & 0x100)
    real(spacing);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::userOptions(std::string_view options) {
  return opcode('U').string(options);
}

W3dStreamWriter& W3dStreamWriter::circle(unsigned char code, const W3dPoint& start,
                                         const W3dPoint& middle, const W3dPoint& end) {
  return opcode(code).point(start).point(middle).point(end);
}

// Start and end are written for code 'e' alone. For other codes the arguments are ignored and the
// record ends with the minor axis point.
W3dStreamWriter& W3dStreamWriter::ellipse(unsigned char code, const W3dPoint& centre,
                                          const W3dPoint& major, const W3dPoint& minor, float start,
                                          float end) {
  opcode(code).point(centre).point(major).point(minor);
  if (code == 'e')
    real(start).real(end);
  return *this;
}

W3dStreamWriter& W3dStreamWriter::polypoint(unsigned char code,
                                            const std::vector<W3dPoint>& values) {
  return opcode(code).int32(std::int32_t(values.size())).points(values);
}

W3dStreamWriter& W3dStreamWriter::line(const W3dPoint& start, const W3dPoint& end) {
  return opcode('l').point(start).point(end);
}

// There is no point count, since it follows from rows times columns. The caller must pass exactly
// that many values.
W3dStreamWriter& W3dStreamWriter::mesh(std::int32_t rows, std::int32_t columns,
                                       const std::vector<W3dPoint>& values) {
  return opcode('M').int32(rows).int32(columns).points(values);
}

W3dStreamWriter& W3dStreamWriter::shell(const std::vector<W3dPoint>& values,
                                        const std::vector<std::int32_t>& list,
                                        const std::vector<W3dFaceAttributes>& faces) {
  // The 0 byte selects plain float points; quantisedShell writes 1 in the same place. Points and
  // face list each have their own count.
  opcode('S').uint8(0).int32(std::int32_t(values.size())).points(values);
  int32(std::int32_t(list.size()));
  for (std::int32_t entry : list)
    int32(entry);
  // One byte says whether face attributes follow. If so, each face takes 13 bytes, a flag byte and
  // three floats, with no count, so the vector must hold one entry for each face in the list.
  uint8(faces.empty() ? 0 : 1);
  for (const W3dFaceAttributes& face : faces)
    uint8(face.flags).real(face.rgb[0]).real(face.rgb[1]).real(face.rgb[2]);
  return *this;
}

// Points are stored as integer samples within the box from low to high, which has to come first
// for them to be scaled back.
W3dStreamWriter& W3dStreamWriter::quantisedShell(const W3dPoint& low, const W3dPoint& high,
                                                 std::uint8_t bits,
                                                 const std::vector<std::uint16_t>& samples,
                                                 const std::vector<std::int32_t>& list) {
  // The count is in points, three samples each, so 12 samples are written as 4. The number of
  // samples must be a multiple of three, or the leftover ones would be taken for the list that
  // follows.
  opcode('S').uint8(1).point(low).point(high).uint8(bits).int32(std::int32_t(samples.size() / 3));
  // With 8 bits a sample takes one byte and loses anything above 255. Any other setting writes two
  // bytes.
  for (std::uint16_t sample : samples)
    bits == 8 ? uint8(std::uint8_t(sample)) : uint16(sample);
  int32(std::int32_t(list.size()));
  for (std::int32_t entry : list)
    int32(entry);
  // The closing 0 is the same attribute byte as in shell, here always saying that none follow.
  return uint8(0);
}

// Only the points are counted. Weights and knots follow bare, so their lengths must match what the
// reader derives: a NURBS curve of degree 3 with 4 points has 4 + 3 + 1 = 8 knots. Empty weights
// write nothing, which the options must agree with.
W3dStreamWriter& W3dStreamWriter::nurbsCurve(std::uint8_t options, std::uint8_t degree,
                                             const std::vector<W3dPoint>& values,
                                             const std::vector<float>& weights,
                                             const std::vector<float>& knots) {
  return opcode('N')
      .uint8(options)
      .uint8(degree)
      .int32(std::int32_t(values.size()))
      .points(values)
      .reals(weights)
      .reals(knots);
}

// The points come as one flat list, so both counts are passed in and their product must equal its
// length. The u knots go before the v knots, neither with a count.
W3dStreamWriter& W3dStreamWriter::nurbsSurface(
    std::uint8_t options, std::uint8_t uDegree, std::uint8_t vDegree, std::int32_t uCount,
    std::int32_t vCount, const std::vector<W3dPoint>& values, const std::vector<float>& weights,
    const std::vector<float>& uKnots, const std::vector<float>& vKnots) {
  return opcode('A')
      .uint8(options)
      .uint8(uDegree)
      .uint8(vDegree)
      .int32(uCount)
      .int32(vCount)
      .points(values)
      .reals(weights)
      .reals(uKnots)
      .reals(vKnots);
}

W3dStreamWriter& W3dStreamWriter::text(unsigned char code, const W3dPoint& position,
                                       std::uint8_t encoding, std::string_view textBytes) {
  opcode(code).point(position);
  // Only code 'x' has an encoding byte, placed between the position and the string. Other codes
  // ignore the argument.
  if (code == 'x')
    uint8(encoding);
  return string(textBytes);
}

// The operand length comes right after the code, so a reader that does not know the code can still
// step over the record.
W3dStreamWriter& W3dStreamWriter::unknown(unsigned char code,
                                          const std::vector<std::uint8_t>& operands) {
  return opcode(code).int32(std::int32_t(operands.size())).bytes(operands);
}

} // namespace lumdex::dwf::test
