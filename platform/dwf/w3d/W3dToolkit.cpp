/*
 * Parses a W3D stream that arrives in buffers of arbitrary size and turns each record into calls
 * on the handler registered for its opcode. ParseBuffer appends the new bytes, inflated if a zlib
 * section is open, to one pending store, then takes an opcode, lets the handler's Read decode the
 * operands and calls Execute. W3dOperands is a bounds-checked cursor over that store. When it runs
 * short it throws W3dNeedMore, the record stays unconsumed, and Read starts again from the
 * record's first operand once enough bytes are held. So Read may run several times for one record
 * and must only set the handler's own members, while effects on the toolkit belong in Execute.
 * Damaged input throws W3dDamaged, which ends the parse for good.
 */
#include "platform/dwf/W3dToolkit.h"

#include "platform/dwf/internal/W3dOperands.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace lumdex::dwf {

// ---------------------------------------------------------------------------------------------
// Operands

void W3dOperands::need(std::uint64_t bytes) const {
  // The subtraction cannot wrap because the position never passes the size. The thrown value is an
  // offset into the whole buffer, not a shortfall: at position 10, a request for 12 bytes reports
  // 22.
  if (bytes > m_size - m_position)
    throw W3dNeedMore{std::size_t(m_position + bytes)};
}

std::uint8_t W3dOperands::uint8() {
  need(1);
  return m_data[m_position++];
}

std::uint16_t W3dOperands::uint16() {
  need(2);
  // Operands are little-endian whatever the host: bytes 34 12 (hex) give 0x1234.
  const std::uint16_t value = std::uint16_t(m_data[m_position] | m_data[m_position + 1] << 8);
  m_position += 2;
  return value;
}

std::uint32_t W3dOperands::uint32() {
  need(4);
  const std::uint8_t* p = m_data + m_position;
  m_position += 4;
  // Each byte is widened before the shift, as a byte of 128 or more shifted by 24 would not fit a
  // signed int.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

float W3dOperands::real() {
  return std::bit_cast<float>(uint32());
}

TK_Point W3dOperands::point() {
  need(12);
  // The braces matter: list initialisation evaluates left to right, so x, y and z are taken in
  // stream order. Function arguments would not guarantee that.
  return {real(), real(), real()};
}

std::uint32_t W3dOperands::count(std::uint32_t maximum) {
  const std::uint32_t value = uint32();
  // An excessive count is treated as damage at once, rather than making the parser wait for bytes
  // that may never come.
  if (value > maximum)
    damaged();
  return value;
}

std::vector<TK_Point> W3dOperands::points(std::uint32_t count) {
  // Asking for the bytes before building the vector means that a large count allocates nothing
  // until its data is really held. The product is taken in 64 bits so that it cannot wrap.
  need(std::uint64_t(count) * 12);
  std::vector<TK_Point> values(count);
  for (TK_Point& value : values)
    value = point();
  return values;
}

std::vector<float> W3dOperands::reals(std::uint32_t count) {
  need(std::uint64_t(count) * 4);
  std::vector<float> values(count);
  for (float& value : values)
    value = real();
  return values;
}

std::vector<std::int32_t> W3dOperands::int32s(std::uint32_t count) {
  need(std::uint64_t(count) * 4);
  std::vector<std::int32_t> values(count);
  for (std::int32_t& value : values)
    value = int32();
  return values;
}

std::string W3dOperands::string() {
  const std::uint32_t size = count();
  // The string is a 32-bit length followed by that many bytes, with no terminator. A length of
  // zero gives an empty string.
  need(size);
  std::string text(reinterpret_cast<const char*>(m_data + m_position), size);
  m_position += size;
  return text;
}

void W3dOperands::skip(std::uint32_t count) {
  need(count);
  m_position += count;
}

// Returns the text up to the next line feed, which is consumed but not returned. A carriage return
// before it would stay in the text.
std::string W3dOperands::line() {
  const std::uint8_t* begin = m_data + m_position;
  const std::uint8_t* end = m_data + m_size;
  const std::uint8_t* feed = std::find(begin, end, std::uint8_t('\n'));
  if (feed == end) {
    if (std::size_t(end - begin) > BStreamFileToolkit::kMaxCount)
      damaged();
    // The length of the line is unknown, so just one byte more than is held is requested, and the
    // search restarts from the beginning of the line next time.
    throw W3dNeedMore{m_size + 1};
  }
  m_position += std::size_t(feed - begin) + 1;
  return std::string(begin, feed);
}

} // namespace lumdex::dwf

using lumdex::dwf::W3dDamaged;
using lumdex::dwf::W3dNeedMore;
using lumdex::dwf::W3dOperands;

// ---------------------------------------------------------------------------------------------
// Handlers

TK_Status BBaseOpcodeHandler::Execute(BStreamFileToolkit&) {
  // Handlers that only decode can keep this. ParseBuffer stops on TK_Error alone, and any other
  // status lets the stream go on.
  return TK_Normal;
}

void TK_Default::Read(W3dOperands& in) {
  // Steps over the payload by trusting a leading 32-bit byte count, so this works only for opcodes
  // whose records begin with one.
  m_size = in.count();
  in.skip(m_size);
}

void TK_File_Info::Read(W3dOperands& in) {
  m_flags = in.uint32();
}

TK_Status TK_File_Info::Execute(BStreamFileToolkit& toolkit) {
  // The flags are passed on here and not in Read, so that they reach the toolkit only once the
  // record is complete.
  toolkit.SetReadFlags(m_flags);
  return TK_Normal;
}

void TK_Open_Segment::Read(W3dOperands& in) {
  m_name = in.string();
}

void TK_Close_Segment::Read(W3dOperands&) {}

void TK_Reopen_Segment::Read(W3dOperands& in) {
  m_index = in.int32();
}

void TK_Referenced_Segment::Read(W3dOperands& in) {
  m_name = in.string();
}

void TK_Instance::Read(W3dOperands& in) {
  // Requesting the whole fixed part, 72 bytes here, makes a short buffer cost one retry instead of
  // one for each value. The other need() calls at the top of Read methods serve the same end.
  in.need(8 + 16 * 4);
  m_from = in.int32();
  m_to = in.int32();
  for (float& value : m_matrix)
    value = in.real();
}

void TK_Clip_Rectangle::Read(W3dOperands& in) {
  in.need(1 + 4 * 4);
  m_options = in.uint8();
  for (float& value : m_rectangle)
    value = in.real();
}

void TK_Clip_Region::Read(W3dOperands& in) {
  m_options = in.uint8();
  m_points = in.points(in.count());
}

void TK_Camera::Read(W3dOperands& in) {
  // Covers the 45 fixed bytes only. The name has its own length and makes its own requests.
  in.need(3 * 12 + 2 * 4 + 1);
  m_position = in.point();
  m_target = in.point();
  m_up = in.point();
  m_field = {in.real(), in.real()};
  m_projection = in.uint8();
  m_name = in.string();
}

void TK_Visibility::Read(W3dOperands& in) {
  m_mask = in.int32();
  m_value = in.int32();
}

void TK_Color::Read(W3dOperands& in) {
  in.need(4 + 3 * 4);
  m_channels = in.int32();
  m_rgb = {in.real(), in.real(), in.real()};
}

void TK_Matrix::Read(W3dOperands& in) {
  in.need(16 * 4);
  for (float& value : m_matrix)
    value = in.real();
}

void TK_Enumerated::Read(W3dOperands& in) {
  m_value = in.uint8();
}

void TK_Size::Read(W3dOperands& in) {
  in.need(5);
  m_size = in.real();
  m_units = in.uint8();
}

void TK_Text_Font::Read(W3dOperands& in) {
  in.need(8);
  m_mask = in.int32();
  m_value = in.int32();
  // The same handler object serves each record of this opcode, so fields the mask leaves out must
  // return to their defaults or they would keep the previous record's values.
  m_names.clear();
  m_size = 0;
  m_rotation = 0;
  m_widthScale = 1;
  m_spacing = 0;
  // The optional fields follow in exactly this order, and each takes up bytes only if its mask bit
  // is set. Changing the order of the tests would misread the rest of the record.
  if (m_mask & Names)
    m_names = in.string();
  if (m_mask & Size)
    m_size = in.real();
  if (m_mask & Rotation)
    m_rotation = in.real();
  if (m_mask & Width_Scale)
    m_widthScale = in.real();
  if (m_mask & Spacing)
    m_spacing = in.real();
}

void TK_User_Options::Read(W3dOperands& in) {
  m_options = in.string();
}

void TK_Circle::Read(W3dOperands& in) {
  in.need(3 * 12);
  m_start = in.point();
  m_middle = in.point();
  m_end = in.point();
}

void TK_Ellipse::Read(W3dOperands& in) {
  // ParseBuffer sets the opcode before Read, so one class can tell the two layouts apart: 36 bytes
  // for a whole ellipse, 44 for an arc with its two limits. Without limits the range is 0 to 1.
  const bool arc = Opcode() == TKE_Elliptical_Arc;
  in.need(3 * 12 + (arc ? 8 : 0));
  m_center = in.point();
  m_major = in.point();
  m_minor = in.point();
  m_limits = {0, 1};
  if (arc)
    m_limits = {in.real(), in.real()};
}

void TK_Polypoint::Read(W3dOperands& in) {
  m_points = in.points(in.count());
}

void TK_Line::Read(W3dOperands& in) {
  in.need(2 * 12);
  m_start = in.point();
  m_end = in.point();
}

void TK_Mesh::Read(W3dOperands& in) {
  in.need(8);
  const std::uint32_t rows = in.count();
  const std::uint32_t columns = in.count();
  // Each count may be acceptable while the product is not. It is checked in 64 bits because 65536
  // times 65536 would wrap to 0 in 32; after the check the 32-bit product below is exact. Zero
  // rows or columns pass and give no points.
  if (std::uint64_t(rows) * columns > BStreamFileToolkit::kMaxCount)
    W3dOperands::damaged();
  m_points = in.points(rows * columns);
  m_rows = int(rows);
  m_columns = int(columns);
}

// Decodes points, then the face list, then optional face attributes. The face list is fully
// checked here, so code that walks it afterwards can use its counts and indices without further
// range tests.
void TK_Shell::Read(W3dOperands& in) {
  const std::uint8_t form = in.uint8();
  if (form == Plain) {
    m_points = in.points(in.count());
  } else if (form == Quantised) {
    in.need(2 * 12 + 1 + 4);
    const TK_Point low = in.point();
    const TK_Point high = in.point();
    const std::uint8_t bits = in.uint8();
    if (bits != 8 && bits != 16)
      W3dOperands::damaged();
    const std::uint32_t count = in.count();
    in.need(std::uint64_t(count) * 3 * (bits / 8));
    // The largest sample maps exactly to the high corner and zero to the low one. With 8 bits, low
    // 0 and high 10, a sample of 51 gives 0 + 10 * 51 / 255 = 2.
    const double top = bits == 8 ? 255.0 : 65535.0;
    m_points.assign(count, TK_Point{});
    for (TK_Point& point : m_points)
      for (int axis = 0; axis < 3; ++axis) {
        const double sample = bits == 8 ? in.uint8() : in.uint16();
        point[axis] = float(low[axis] + (double(high[axis]) - low[axis]) * sample / top);
      }
  } else {
    W3dOperands::damaged();
  }

  m_faces = in.int32s(in.count());
  // Each face or hole: a count and that many indices of points of this shell.
  m_faceCount = 0;
  // Walks from count to count. For 4 0 1 2 3 -3 4 5 6 it stops at offsets 0 and 5 and ends at 9,
  // giving m_faceCount 2, since a hole (negative count) is counted as well. The shell needs at
  // least 7 points for those indices to pass.
  for (std::size_t at = 0; at < m_faces.size(); ++m_faceCount) {
    const std::int32_t entry = m_faces[at];
    // A hole needs a face before it, so the first count cannot be negative. Zero is refused, and
    // so is the smallest int32, whose negation would overflow.
    if (entry == 0 || entry == std::numeric_limits<std::int32_t>::min() || (entry < 0 && at == 0))
      W3dOperands::damaged();
    const std::size_t vertices = std::size_t(entry < 0 ? -entry : entry);
    // At this point `at` is below the size, so the subtraction cannot wrap. The test keeps the
    // index loop below inside the list.
    if (vertices > m_faces.size() - at - 1)
      W3dOperands::damaged();
    for (std::size_t i = at + 1; i <= at + vertices; ++i)
      if (m_faces[i] < 0 || std::size_t(m_faces[i]) >= m_points.size())
        W3dOperands::damaged();
    at += vertices + 1;
  }

  m_faceFlags.clear();
  m_faceColors.clear();
  const std::uint8_t attributes = in.uint8();
  if (attributes == 1) {
    // Each entry of the face list, holes included, has 13 bytes: one of flags and three floats of
    // colour.
    in.need(std::uint64_t(m_faceCount) * 13);
    for (int face = 0; face < m_faceCount; ++face) {
      m_faceFlags.push_back(in.uint8());
      m_faceColors.push_back({in.real(), in.real(), in.real()});
    }
  } else if (attributes != 0) {
    W3dOperands::damaged();
  }
}

void TK_NURBS_Curve::Read(W3dOperands& in) {
  in.need(6);
  m_options = in.uint8();
  m_degree = in.uint8();
  const std::uint32_t count = in.count();
  // A curve needs a degree of at least 1 and at least degree + 1 points. It then has count +
  // degree + 1 knots, so degree 3 with 4 points reads 8.
  if (m_degree == 0 || count < std::uint32_t(m_degree) + 1)
    W3dOperands::damaged();
  m_points = in.points(count);
  // Bit 0 of the options says whether weights follow. An empty vector means there are none, and it
  // also drops those of an earlier record.
  m_weights = (m_options & 1) ? in.reals(count) : std::vector<float>();
  m_knots = in.reals(count + std::uint32_t(m_degree) + 1);
}

void TK_NURBS_Surface::Read(W3dOperands& in) {
  in.need(11);
  m_options = in.uint8();
  m_degrees = {in.uint8(), in.uint8()};
  const std::uint32_t uCount = in.count();
  const std::uint32_t vCount = in.count();
  // The curve's rule applied in each direction, plus a 64-bit test of the product so that uCount *
  // vCount below cannot wrap.
  if (m_degrees[0] == 0 || m_degrees[1] == 0 || uCount < std::uint32_t(m_degrees[0]) + 1 ||
      vCount < std::uint32_t(m_degrees[1]) + 1 ||
      std::uint64_t(uCount) * vCount > BStreamFileToolkit::kMaxCount)
    W3dOperands::damaged();
  m_counts = {int(uCount), int(vCount)};
  m_points = in.points(uCount * vCount);
  m_weights = (m_options & 1) ? in.reals(uCount * vCount) : std::vector<float>();
  m_uKnots = in.reals(uCount + std::uint32_t(m_degrees[0]) + 1);
  m_vKnots = in.reals(vCount + std::uint32_t(m_degrees[1]) + 1);
}

void TK_Text::Read(W3dOperands& in) {
  m_position = in.point();
  // Plain text records carry no encoding byte, so the value is reset to 0 instead of keeping that
  // of an earlier record.
  m_encoding = Opcode() == TKE_Text_With_Encoding ? in.uint8() : 0;
  m_text = in.string();
}

std::u16string TK_Text::GetWideString() const {
  std::u16string wide;
  // Only encodings 4 and 5 are read as 16-bit little-endian units; others return an empty string.
  // Bytes 41 00 (hex) become 'A', and an odd last byte is dropped.
  if (m_encoding != 4 && m_encoding != 5)
    return wide;
  for (std::size_t i = 0; i + 1 < m_text.size(); i += 2)
    wide.push_back(char16_t(std::uint8_t(m_text[i]) | std::uint8_t(m_text[i + 1]) << 8));
  return wide;
}

// ---------------------------------------------------------------------------------------------
// The toolkit

namespace {

// Unread bytes (inflated ones included) beyond this end the stream with an error.
constexpr std::size_t kMaxPending = std::size_t(256) << 20;

// These opcodes steer the parser itself and are dealt with inside ParseBuffer. They have no
// handler, and SetOpcodeHandler refuses them.
bool isStreamOpcode(int opcode) {
  return opcode == TKE_Termination || opcode == TKE_Comment || opcode == TKE_Start_Compression;
}

// Classes that serve several opcodes are told which one they stand for. An opcode without a case
// gets TK_Default, which skips its payload by size.
std::unique_ptr<BBaseOpcodeHandler> defaultHandler(unsigned char opcode) {
  switch (opcode) {
  case TKE_File_Info:
    return std::make_unique<TK_File_Info>();
  case TKE_Open_Segment:
    return std::make_unique<TK_Open_Segment>();
  case TKE_Close_Segment:
    return std::make_unique<TK_Close_Segment>();
  case TKE_Reopen_Segment:
    return std::make_unique<TK_Reopen_Segment>();
  case TKE_Include_Segment:
  case TKE_Style_Segment:
    return std::make_unique<TK_Referenced_Segment>(opcode);
  case TKE_Repeat_Object:
    return std::make_unique<TK_Instance>();
  case TKE_Clip_Rectangle:
    return std::make_unique<TK_Clip_Rectangle>();
  case TKE_Clip_Region:
    return std::make_unique<TK_Clip_Region>();
  case TKE_Camera:
  case TKE_View:
    return std::make_unique<TK_Camera>(opcode);
  case TKE_Visibility:
    return std::make_unique<TK_Visibility>();
  case TKE_Color:
    return std::make_unique<TK_Color>();
  case TKE_Color_RGB:
    return std::make_unique<TK_Color_RGB>();
  case TKE_Modelling_Matrix:
    return std::make_unique<TK_Matrix>();
  case TKE_Face_Pattern:
  case TKE_Window_Pattern:
  case TKE_Marker_Symbol:
  case TKE_Text_Alignment:
  case TKE_Window_Frame:
  case TKE_Handedness:
    return std::make_unique<TK_Enumerated>(opcode);
  case TKE_Edge_Weight:
  case TKE_Text_Spacing:
  case TKE_Line_Weight:
  case TKE_Marker_Size:
    return std::make_unique<TK_Size>(opcode);
  case TKE_Text_Font:
    return std::make_unique<TK_Text_Font>();
  case TKE_User_Options:
    return std::make_unique<TK_User_Options>();
  case TKE_Circle:
  case TKE_Circular_Arc:
  case TKE_Circular_Chord:
  case TKE_Circular_Wedge:
    return std::make_unique<TK_Circle>(opcode);
  case TKE_Ellipse:
  case TKE_Elliptical_Arc:
    return std::make_unique<TK_Ellipse>(opcode);
  case TKE_Polygon:
  case TKE_Polyline:
    return std::make_unique<TK_Polypoint>(opcode);
  case TKE_Line:
    return std::make_unique<TK_Line>();
  case TKE_Mesh:
    return std::make_unique<TK_Mesh>();
  case TKE_Shell:
    return std::make_unique<TK_Shell>();
  case TKE_NURBS_Curve:
    return std::make_unique<TK_NURBS_Curve>();
  case TKE_NURBS_Surface:
    return std::make_unique<TK_NURBS_Surface>();
  case TKE_Text:
  case TKE_Text_With_Encoding:
    return std::make_unique<TK_Text>(opcode);
  default:
    return std::make_unique<TK_Default>(opcode);
  }
}

} // namespace

struct BStreamFileToolkit::Parse {
  // Bytes not read yet start at `start`; nothing is tried again before `wanted` bytes are held.
  std::vector<std::uint8_t> data;
  std::size_t start = 0;
  // An offset into data, like start, so it has to move whenever compact() removes bytes from the
  // front.
  std::size_t wanted = 0;
  int version = 0;
  bool done = false;
  TK_Status final = TK_Normal;
  // Also records that zlib holds inflate state, which must be released exactly once, either at the
  // end of the zlib stream or in the destructor.
  bool compressing = false;
  z_stream zlib{};

  ~Parse() {
    if (compressing)
      inflateEnd(&zlib);
  }

  void compact() {
    if (start == 0)
      return;
    data.erase(data.begin(), data.begin() + std::ptrdiff_t(start));
    // With start at 100, a wanted offset of 130 becomes 30. One that was already passed becomes 0,
    // which means no waiting.
    wanted = wanted > start ? wanted - start : 0;
    start = 0;
  }

  void append(const std::uint8_t* bytes, std::size_t size) {
    if (!compressing) {
      data.insert(data.end(), bytes, bytes + size);
    } else {
      zlib.next_in = const_cast<Bytef*>(bytes);
      zlib.avail_in = uInt(size);
      std::uint8_t out[65536];
      int result = Z_OK;
      for (;;) {
        zlib.next_out = out;
        zlib.avail_out = sizeof out;
        result = inflate(&zlib, Z_NO_FLUSH);
        // Z_BUF_ERROR is not damage: it only says that no progress was possible, for instance
        // because the input ran out.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
          throw W3dDamaged{};
        data.insert(data.end(), out, out + (sizeof out - zlib.avail_out));
        // Tested after each block of output, not just at the end, because a small input can
        // inflate to a very large one.
        if (data.size() - start > kMaxPending)
          throw W3dDamaged{};
        // Used-up input is not enough to stop: if the output block was filled completely, zlib may
        // still hold more, so another round is needed.
        if (result != Z_OK || (zlib.avail_in == 0 && zlib.avail_out != 0))
          break;
      }
      if (result == Z_STREAM_END) {
        // What follows the zlib stream is read as it is.
        const std::size_t left = zlib.avail_in;
        const std::uint8_t* rest = bytes + (size - left);
        inflateEnd(&zlib);
        compressing = false;
        data.insert(data.end(), rest, rest + left);
      }
    }
    if (data.size() - start > kMaxPending)
      throw W3dDamaged{};
  }

  // Expects start to be just past the switch opcode already. The held bytes are copied out first
  // because append() writes its inflated output into the same vector they came from.
  void startCompression() {
    // The bytes after the switch, already held, are the start of the zlib stream.
    std::vector<std::uint8_t> rest(data.begin() + std::ptrdiff_t(start), data.end());
    data.resize(start);
    zlib = z_stream{};
    if (inflateInit(&zlib) != Z_OK)
      throw W3dDamaged{};
    // Set only after inflateInit succeeds, so a failed start leaves nothing to release. It must
    // precede append(), which would otherwise store the compressed bytes unchanged.
    compressing = true;
    append(rest.data(), rest.size());
  }
};

BStreamFileToolkit::BStreamFileToolkit() : m_parse(std::make_unique<Parse>()) {
  for (int opcode = 0; opcode < 256; ++opcode)
    if (!isStreamOpcode(opcode))
      m_handlers[opcode] = defaultHandler((unsigned char)opcode);
}

BStreamFileToolkit::~BStreamFileToolkit() = default;

void BStreamFileToolkit::SetOpcodeHandler(int opcode, BBaseOpcodeHandler* handler) {
  // Ownership is taken before the opcode is checked, so a handler that is refused is deleted here.
  // The caller must not use or delete it afterwards.
  std::unique_ptr<BBaseOpcodeHandler> taken(handler);
  if (opcode < 0 || opcode > 255 || isStreamOpcode(opcode))
    return;
  m_handlers[opcode] = std::move(taken);
}

BBaseOpcodeHandler* BStreamFileToolkit::GetOpcodeHandler(int opcode) const {
  // The toolkit keeps ownership. The result is null for an opcode out of range and for the ones
  // the parser handles itself.
  return opcode < 0 || opcode > 255 ? nullptr : m_handlers[opcode].get();
}

int BStreamFileToolkit::GetVersion() const {
  return m_parse->version;
}

void BStreamFileToolkit::LogEntry(std::string_view text) {
  if (m_logging)
    m_log.emplace_back(text);
}

// Returns TK_Normal when it needs more input, TK_Complete after the termination opcode and
// TK_Error on failure. The last two are final: later calls return the same status and ignore their
// buffer.
TK_Status BStreamFileToolkit::ParseBuffer(const char* buffer, int size) {
  Parse& parse = *m_parse;
  if (parse.done)
    return parse.final;
  const auto fail = [&] {
    parse.done = true;
    parse.final = TK_Error;
    parse.data.clear();
    parse.data.shrink_to_fit();
    return TK_Error;
  };
  if (size < 0 || (size > 0 && !buffer))
    return fail();
  try {
    parse.compact();
    parse.append(reinterpret_cast<const std::uint8_t*>(buffer), std::size_t(size));
    for (;;) {
      // Waiting for the wanted offset avoids decoding a long record again for each small buffer
      // that arrives.
      if (parse.start >= parse.data.size() || parse.data.size() < parse.wanted)
        return TK_Normal;
      const std::uint8_t opcode = parse.data[parse.start];
      // Until the version is known only a comment is accepted, since the header is itself a
      // comment line.
      if (parse.version == 0 && opcode != TKE_Comment)
        return fail();
      // Rebuilt for each record because it points into data, which starting compression may
      // reallocate.
      W3dOperands in(parse.data.data(), parse.data.size(), parse.start + 1);
      try {
        switch (opcode) {
        case TKE_Comment: {
          const std::string text = in.line();
          if (parse.version == 0) {
            // "; HSF V" NN "." NN.
            constexpr std::string_view kHeader = "; HSF V";
            const auto digit = [&](std::size_t at) {
              return at < text.size() && text[at] >= '0' && text[at] <= '9';
            };
            const std::size_t at = kHeader.size();
            // Requires two digits, a dot and two digits after the prefix; anything later on the
            // line is ignored. "; HSF V12.50" gives version 1250.
            if (text.compare(0, kHeader.size(), kHeader) != 0 || !digit(at) || !digit(at + 1) ||
                at + 2 >= text.size() || text[at + 2] != '.' || !digit(at + 3) || !digit(at + 4))
              return fail();
            parse.version = (text[at] - '0') * 1000 + (text[at + 1] - '0') * 100 +
                            (text[at + 3] - '0') * 10 + (text[at + 4] - '0');
          }
          parse.start = in.position();
          break;
        }
        case TKE_Termination:
          parse.start = in.position();
          parse.done = true;
          parse.final = TK_Complete;
          return TK_Complete;
        case TKE_Start_Compression:
          // A second switch is refused while a zlib stream is still open, as there is only one
          // inflate state.
          if (parse.compressing)
            return fail();
          parse.start = in.position();
          parse.startCompression();
          break;
        default: {
          BBaseOpcodeHandler& handler = *m_handlers[opcode];
          handler.m_opcode = opcode;
          handler.Read(in);
          // The record counts as consumed only once Read has returned. If Read throws, start still
          // points at the opcode, which is what makes the retry possible.
          parse.start = in.position();
          parse.wanted = 0;
          if (handler.Execute(*this) == TK_Error)
            return fail();
          break;
        }
        }
      } catch (const W3dNeedMore& more) {
        // Running out of bytes is the normal end of a call, not an error. The partial record stays
        // in data for the next buffer.
        parse.wanted = more.end;
        return TK_Normal;
      }
    }
  } catch (const W3dDamaged&) {
    return fail();
  } catch (const std::bad_alloc&) {
    return fail();
  }
}
