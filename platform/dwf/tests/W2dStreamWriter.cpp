/*
 * Builds W2D test streams in memory by appending bytes to one growing buffer. Calls chain because
 * the writing methods return the writer, and the order of calls is the order of the bytes.
 * Multi-byte numbers are broken down to single bytes, low byte first, and the opcode methods put
 * their operands after the opcode through those same primitives. Blocks that start with their own
 * size are first built in a second writer or a separate buffer, because the size must be known
 * before the contents are appended. Operands are mostly not checked, so ranges and matching counts
 * are up to the caller.
 */
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <stdexcept>

#include <zlib.h>

namespace lumdex::dwf::test {

W2dStreamWriter& W2dStreamWriter::header(std::string_view version) {
  return ascii("(W2D V").ascii(version).ascii(")");
}

W2dStreamWriter& W2dStreamWriter::endOfDwf() {
  return ascii("(EndOfDWF)");
}

// The text goes in as it is, with no terminator or separator added, so neighbouring pieces that
// need a space between them must bring it.
W2dStreamWriter& W2dStreamWriter::ascii(std::string_view text) {
  m_data.insert(m_data.end(), text.begin(), text.end());
  return *this;
}

W2dStreamWriter& W2dStreamWriter::bytes(std::initializer_list<std::uint8_t> values) {
  m_data.insert(m_data.end(), values.begin(), values.end());
  return *this;
}

W2dStreamWriter& W2dStreamWriter::bytes(const std::vector<std::uint8_t>& values) {
  m_data.insert(m_data.end(), values.begin(), values.end());
  return *this;
}

W2dStreamWriter& W2dStreamWriter::uint8(std::uint8_t value) {
  m_data.push_back(value);
  return *this;
}

// The cast keeps the two's complement bits, so -1 is written as FF FF.
W2dStreamWriter& W2dStreamWriter::int16(std::int16_t value) {
  return uint16(std::uint16_t(value));
}

// Low byte first: 0x1234 becomes 34 12. The 32-bit form below builds on this by writing its low
// half first.
W2dStreamWriter& W2dStreamWriter::uint16(std::uint16_t value) {
  return uint8(std::uint8_t(value)).uint8(std::uint8_t(value >> 8));
}

W2dStreamWriter& W2dStreamWriter::int32(std::int32_t value) {
  return uint32(std::uint32_t(value));
}

W2dStreamWriter& W2dStreamWriter::uint32(std::uint32_t value) {
  return uint16(std::uint16_t(value)).uint16(std::uint16_t(value >> 16));
}

W2dStreamWriter& W2dStreamWriter::string(std::u16string_view text) {
  // The quoted form needs every character to be printable ASCII, 32 to 126. One character outside
  // that range switches the whole string to the UTF-16 form. Empty text counts as plain and gives
  // two quotes.
  bool plain = true;
  for (char16_t c : text)
    plain = plain && c >= 32 && c < 127;
  if (plain) {
    uint8('\'');
    for (char16_t c : text) {
      // A quote would otherwise end the string early and a backslash would be taken for an escape,
      // so both get a backslash in front.
      if (c == '\'' || c == '\\')
        uint8('\\');
      uint8(std::uint8_t(c));
    }
    return uint8('\'');
  }
  // The size is in bytes, two for each UTF-16 unit, and leaves out the braces. A single U+00E9
  // gives "{", 02 00 00 00, E9 00, "}".
  uint8('{').int32(std::int32_t(text.size() * 2));
  for (char16_t c : text)
    uint16(c);
  return uint8('}');
}

// Counts from 1 to 255 take one byte. From 256 up, a zero byte announces the long form: 300 is
// written as 0 and then 44 in 16 bits. The largest count that fits is 65791.
W2dStreamWriter& W2dStreamWriter::count(std::int32_t value) {
  if (value > 0 && value < 256)
    return uint8(std::uint8_t(value));
  return uint8(0).uint16(std::uint16_t(value - 256));
}

// The coordinates are narrowed to 16 bits without a check, so they must lie between -32768 and
// 32767. No count is written here; opcodes that need one write it first.
W2dStreamWriter& W2dStreamWriter::offsets16(const std::vector<Offset>& offsets) {
  for (const Offset& offset : offsets)
    int16(std::int16_t(offset.dx)).int16(std::int16_t(offset.dy));
  return *this;
}

W2dStreamWriter& W2dStreamWriter::offsets32(const std::vector<Offset>& offsets) {
  for (const Offset& offset : offsets)
    int32(offset.dx).int32(offset.dy);
  return *this;
}

W2dStreamWriter& W2dStreamWriter::polyline16(const std::vector<Offset>& offsets) {
  return uint8(0x10).count(std::int32_t(offsets.size())).offsets16(offsets);
}

W2dStreamWriter& W2dStreamWriter::polyline32(const std::vector<Offset>& offsets) {
  return uint8('p').count(std::int32_t(offsets.size())).offsets32(offsets);
}

W2dStreamWriter& W2dStreamWriter::polymarker16(const std::vector<Offset>& offsets) {
  return uint8(0x8D).count(std::int32_t(offsets.size())).offsets16(offsets);
}

W2dStreamWriter& W2dStreamWriter::polytriangle32(const std::vector<Offset>& offsets) {
  return uint8('t').count(std::int32_t(offsets.size())).offsets32(offsets);
}

// Two points are implied by the opcode, so there is no count. The second goes out as given and is
// not computed relative to the first.
W2dStreamWriter& W2dStreamWriter::line16(Offset from, Offset to) {
  return uint8(0x0C).offsets16({from, to});
}

// The number of contours comes first, then the point count of each, then the points of all
// contours in one run. The counts must add up to the number of offsets, which is not checked here.
W2dStreamWriter& W2dStreamWriter::contourSet16(const std::vector<std::int32_t>& counts,
                                               const std::vector<Offset>& offsets) {
  uint8(0x0B).count(std::int32_t(counts.size()));
  for (std::int32_t value : counts)
    count(value);
  return offsets16(offsets);
}

W2dStreamWriter& W2dStreamWriter::circle16(Offset centre, std::uint16_t radius) {
  return uint8(0x12).offsets16({centre}).uint16(radius);
}

// Centre and radius are 32-bit but the angles stay 16-bit, so swapping the widths would shift
// everything read after them.
W2dStreamWriter& W2dStreamWriter::arc32(Offset centre, std::uint32_t radius, std::uint16_t start,
                                        std::uint16_t end) {
  return uint8(0x92).offsets32({centre}).uint32(radius).uint16(start).uint16(end);
}

W2dStreamWriter& W2dStreamWriter::ellipse32(Offset centre, std::uint32_t major, std::uint32_t minor,
                                            std::uint16_t start, std::uint16_t end,
                                            std::uint16_t tilt) {
  return uint8('e')
      .offsets32({centre})
      .uint32(major)
      .uint32(minor)
      .uint16(start)
      .uint16(end)
      .uint16(tilt);
}

W2dStreamWriter& W2dStreamWriter::simpleText(Offset position, std::u16string_view text) {
  return uint8(0x18).offsets32({position}).string(text);
}

W2dStreamWriter& W2dStreamWriter::complexText(Offset position, std::u16string_view text,
                                              const std::vector<std::uint16_t>& overscore,
                                              const std::vector<std::uint16_t>& underscore,
                                              const std::vector<Offset>& bounds) {
  uint8('x').offsets32({position}).string(text);
  // Overscore goes before underscore. Each list is led by its 16-bit length, so an empty list
  // still takes two zero bytes.
  for (const auto* list : {&overscore, &underscore}) {
    uint16(std::uint16_t(list->size()));
    for (std::uint16_t index : *list)
      uint16(index);
  }
  // The bounds have no count of their own, so the caller must pass exactly as many points as the
  // reader expects.
  return offsets32(bounds);
}

W2dStreamWriter& W2dStreamWriter::colorRgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                            std::uint8_t alpha) {
  // The bytes run blue, green, red, alpha, which is what a little-endian 0xAARRGGBB word looks
  // like. colorRgba(9, 8, 7, 6) gives 03 07 08 09 06.
  return uint8(0x03).uint8(blue).uint8(green).uint8(red).uint8(alpha);
}

W2dStreamWriter& W2dStreamWriter::colorIndex(std::uint8_t index) {
  return uint8('c').uint8(index);
}

W2dStreamWriter& W2dStreamWriter::lineWeight(std::int32_t weight) {
  return uint8(0x17).int32(weight);
}

W2dStreamWriter& W2dStreamWriter::layer(std::int32_t number) {
  return uint8(0xAC).int32(number);
}

W2dStreamWriter& W2dStreamWriter::linePattern(std::uint8_t id) {
  return uint8(0xCC).uint8(id);
}

// There is no operand: the case of the opcode letter carries the state, upper for on and lower for
// off. The fill opcode works the same way.
W2dStreamWriter& W2dStreamWriter::visibility(bool visible) {
  return uint8(visible ? 'V' : 'v');
}

W2dStreamWriter& W2dStreamWriter::fill(bool on) {
  return uint8(on ? 'F' : 'f');
}

W2dStreamWriter& W2dStreamWriter::nextNode() {
  return uint8(0x0E);
}

W2dStreamWriter& W2dStreamWriter::nodeStep(std::int16_t step) {
  return uint8('n').int16(step);
}

W2dStreamWriter& W2dStreamWriter::node(std::int32_t number) {
  return uint8('N').int32(number);
}

W2dStreamWriter& W2dStreamWriter::font(const FontFields& fields) {
  std::uint16_t mask = 0;
  // The position in this array is the bit number in the mask, and the fields below are written in
  // the same order. A new field must be added at the same place in both. Negative values mean
  // unset and cannot be written.
  const bool given[11] = {fields.name != nullptr, fields.charset >= 0,    fields.pitch >= 0,
                          fields.family >= 0,     fields.style >= 0,      fields.height >= 0,
                          fields.rotation >= 0,   fields.widthScale >= 0, fields.spacing >= 0,
                          fields.oblique >= 0,    fields.flags >= 0};
  for (int bit = 0; bit < 11; ++bit)
    if (given[bit])
      mask |= std::uint16_t(1u << bit);
  // With only a height of 300 the mask is bit 5, 0x20, and the whole font is 06 20 00 2C 01 00 00.
  uint8(0x06).uint16(mask);
  if (given[0])
    string(*fields.name);
  // These four take one byte each, the height four, the next group two each and the flags four.
  // The loops test the values directly, which agrees with the mask because both use the same >= 0
  // rule.
  for (int value : {fields.charset, fields.pitch, fields.family, fields.style})
    if (value >= 0)
      uint8(std::uint8_t(value));
  if (given[5])
    int32(std::int32_t(fields.height));
  for (std::int32_t value : {fields.rotation, fields.widthScale, fields.spacing, fields.oblique})
    if (value >= 0)
      uint16(std::uint16_t(value));
  if (given[10])
    int32(std::int32_t(fields.flags));
  return *this;
}

W2dStreamWriter& W2dStreamWriter::extendedBinary(std::uint16_t opcode,
                                                 const std::vector<std::uint8_t>& data) {
  // Two bytes of opcode and one closing brace make the 3. A colour map of two colours has 9 bytes
  // of data and so a size of 12.
  return extendedBinary(opcode, data, std::int32_t(data.size() + 3));
}

// The size is written as given and not compared with the data, so a test can state one that does
// not match.
W2dStreamWriter& W2dStreamWriter::extendedBinary(std::uint16_t opcode,
                                                 const std::vector<std::uint8_t>& data,
                                                 std::int32_t size) {
  return uint8('{').int32(size).uint16(opcode).bytes(data).uint8('}');
}

W2dStreamWriter& W2dStreamWriter::colorMap(const std::vector<std::uint32_t>& argbWords) {
  W2dStreamWriter payload;
  // The count has a single byte, so 256 is stored as 0. Other sizes must be below 256, or the cast
  // drops the high bits.
  payload.uint8(std::uint8_t(argbWords.size() == 256 ? 0 : argbWords.size()));
  for (std::uint32_t word : argbWords)
    payload.uint32(word);
  return extendedBinary(0x0001, payload.data());
}

W2dStreamWriter& W2dStreamWriter::image(const ImageFields& fields) {
  return image(fields, std::int32_t(fields.data.size()));
}

// dataSize changes only the inner length field. The outer size is still worked out from the bytes
// really present.
W2dStreamWriter& W2dStreamWriter::image(const ImageFields& fields, std::int32_t dataSize) {
  W2dStreamWriter payload;
  payload.uint16(fields.columns)
      .uint16(fields.rows)
      .offsets32({fields.minCorner, fields.maxCorner});
  payload.int32(fields.identifier);
  // An empty map leaves out even its count byte, so whether one is given must agree with the
  // format.
  if (!fields.colorMap.empty()) {
    payload.uint8(std::uint8_t(fields.colorMap.size() == 256 ? 0 : fields.colorMap.size()));
    for (std::uint32_t word : fields.colorMap)
      payload.uint32(word);
  }
  payload.int32(dataSize).bytes(fields.data);
  return extendedBinary(fields.format, payload.data());
}

namespace {

void gouraudPoints(W2dStreamWriter& writer, const std::vector<Offset>& offsets,
                   const std::vector<std::uint32_t>& argbWords) {
  writer.count(std::int32_t(offsets.size()));
  // Points without a matching colour get the word 0, and surplus colours are ignored. The colour
  // follows its point directly and is not gathered in a list of its own.
  for (std::size_t i = 0; i < offsets.size(); ++i)
    writer.offsets32({offsets[i]}).uint32(i < argbWords.size() ? argbWords[i] : 0);
}

} // namespace

W2dStreamWriter& W2dStreamWriter::gouraudPolyline32(const std::vector<Offset>& offsets,
                                                    const std::vector<std::uint32_t>& argbWords) {
  gouraudPoints(uint8(0x07), offsets, argbWords);
  return *this;
}

W2dStreamWriter&
W2dStreamWriter::gouraudPolytriangle32(const std::vector<Offset>& offsets,
                                       const std::vector<std::uint32_t>& argbWords) {
  gouraudPoints(uint8('g'), offsets, argbWords);
  return *this;
}

W2dStreamWriter& W2dStreamWriter::compressed(const W2dStreamWriter& inner) {
  // compressBound gives the largest size the output can need. compress then replaces size with the
  // length really used, and the resize below cuts the buffer to it so that no stray zeros enter
  // the stream.
  uLongf size = compressBound(uLong(inner.data().size()));
  std::vector<std::uint8_t> packed(size);
  if (compress(packed.data(), &size, inner.data().data(), uLong(inner.data().size())) != Z_OK)
    throw std::runtime_error("zlib could not compress the run");
  packed.resize(size);
  // The framing is that of an extended binary object, with the size again counting opcode, data
  // and closing brace.
  return uint8('{').int32(std::int32_t(packed.size() + 3)).uint16(0x0011).bytes(packed).uint8('}');
}

} // namespace lumdex::dwf::test
