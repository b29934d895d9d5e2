/*
 * Parses the opcode stream of a drawing into objects, one for each call of next. The first byte of
 * an item selects its form: a parenthesis opens a named ASCII opcode, a brace a binary one with a
 * declared size, and another byte is an opcode of its own. The reader carries state from item to
 * item: the origin for relative points, the last node number, the names of layers and nodes, and
 * the URLs by index. It also consults the file's rendition, so each object must be processed
 * before the next is read. Bad input is thrown as W2dFailure.
 */
#include "platform/dwf/internal/W2dReader.h"

#include "platform/dwf/DwfString.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lumdex::dwf {

namespace {

// Parentheses nested deeper than this are refused at once.
constexpr int kMaxNesting = 32;
// Longest number or word of an ASCII operand.
constexpr std::size_t kMaxWord = 256;
// Longest string, in bytes of quoted text or of UTF-16.
constexpr std::uint64_t kMaxStringBytes = std::uint64_t(1) << 22;
// Most points of one point set or contour set, and most dash values.
constexpr std::int64_t kMaxPoints = std::int64_t(1) << 22;
constexpr std::int64_t kMaxDashValues = 1024;

// Held in 64 bits so that integer can compare a parsed value with them before it is narrowed.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Point sets of the single-byte opcodes.
enum PointSetKind { kLine, kPolyline, kPolymarker, kPolytriangle };

// Extended binary opcodes read here.
constexpr std::uint16_t kColorMapOpcode = 0x0001;
constexpr std::uint16_t kLzCompressionOpcode = 0x0010;
constexpr std::uint16_t kZlibCompressionOpcode = 0x0011;

// Images: the opcode is the format, 2 to 8 those of WT_Image, 9, 12 and 13 the others.
bool isImageOpcode(std::uint16_t opcode) {
  // The ranges have to agree with isPngGroup4Opcode: image asks that function which of the two
  // classes to make, and takes an opcode it does not know for a WT_Image format.
  return (opcode >= 0x0002 && opcode <= 0x0009) || opcode == 0x000C || opcode == 0x000D;
}
bool isPngGroup4Opcode(std::uint16_t opcode) {
  return opcode == 0x0009 || opcode == 0x000C || opcode == 0x000D;
}
// Image bytes are kept in pieces of this size, so a declared size claims no memory the stream
// does not back.
constexpr std::uint32_t kImageChunk = 1 << 16;

[[noreturn]] void fail(WT_Result result) {
  throw W2dFailure{result};
}

[[noreturn]] void corrupt() {
  fail(WT_Result::Corrupt_Input);
}

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDelimiter(int c) {
  return c == '(' || c == ')' || c == '\'' || c == '"' || c == '{' || c == '}' || c == ',';
}

// Words are printable (bare strings may hold UTF-8); a control byte ends one.
bool endsWord(int c) {
  // The end of input is -1, so the first test covers it too and a word stops there.
  return c <= ' ' || c == 0x7F || isDelimiter(c);
}

// Returns the base pointer directly, so that branches making different classes can share one
// return type and the maker lambdas one signature.
template <class Object, class... Arguments>
std::unique_ptr<WT_Object> made(Arguments&&... arguments) {
  return std::make_unique<Object>(std::forward<Arguments>(arguments)...);
}

} // namespace

W2dReader::W2dReader(WT_File& file) : m_file(file), m_in(file) {}

std::unique_ptr<WT_Object> W2dReader::next() {
  if (m_ended)
    return nullptr;
  if (!m_headerRead)
    header();
  for (;;) {
    const int opcode = m_in.get();
    // A drawing has to finish with its EndOfDWF opcode, so running out of bytes here is an error
    // and not the normal end.
    if (opcode < 0)
      fail(WT_Result::End_Of_Input);
    if (isBlank(opcode))
      continue;
    std::unique_ptr<WT_Object> object;
    if (opcode == '(') {
      object = extendedAscii();
      // A null object has two meanings: the end of the drawing, told by m_ended, or an item with
      // nothing to hand out, such as an unknown opcode or the start of a compressed run. In the
      // second case the loop goes on.
      if (m_ended)
        return nullptr;
    } else if (opcode == '{') {
      object = extendedBinary();
    } else {
      object = singleByte(opcode);
    }
    if (object) {
      markMaterialized(*object);
      return object;
    }
  }
}

// The version becomes one number from its four digits, so V12.34 gives 1234. The length is tested
// before any character is looked at.
std::unique_ptr<WT_Object> W2dReader::header() {
  skipBlanks();
  const int opening = m_in.get();
  if (opening != '(')
    fail(opening < 0 ? WT_Result::End_Of_Input : WT_Result::Corrupt_Input);
  const std::string name = word();
  const std::string version = word();
  // "V" NN "." NN.
  if ((name != "W2D" && name != "DWF") || version.size() != 6 || version[0] != 'V' ||
      version[3] != '.')
    corrupt();
  int number = 0;
  for (std::size_t i : {1, 2, 4, 5}) {
    if (version[i] < '0' || version[i] > '9')
      corrupt();
    number = number * 10 + (version[i] - '0');
  }
  expect(')');
  m_file.heuristics().set_dwf_version(number);
  m_headerRead = true;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Binary operands

WT_Logical_Point W2dReader::advance(std::int64_t dx, std::int64_t dy) {
  // Conversion to 32 bits keeps the sum modulo 2^32.
  m_origin = {std::int32_t(std::int64_t(m_origin.x) + dx),
              std::int32_t(std::int64_t(m_origin.y) + dy)};
  // The new point is also the base of the next relative one: from 100, 100 the offsets 5, -3 and
  // 10, 0 give 105, 97 and then 115, 97. Points read as ASCII leave the origin where it was.
  return m_origin;
}

WT_Logical_Point W2dReader::relative16() {
  // The first operand goes into a local because C++ does not fix the order in which arguments are
  // evaluated. Two reads in one call could swap x and y. The same care is taken wherever several
  // operands are passed on.
  const std::int16_t dx = m_in.int16();
  return advance(dx, m_in.int16());
}

WT_Logical_Point W2dReader::relative32() {
  const std::int32_t dx = m_in.int32();
  return advance(dx, m_in.int32());
}

// A count of 1 to 255 takes one byte. Zero announces a 16-bit number to which 256 is added, so the
// bytes 0, 44, 0 mean 300 points, and the result is at least 1.
std::int32_t W2dReader::pointCount() {
  const std::uint8_t count = m_in.byte();
  if (count != 0)
    return count;
  return std::int32_t(m_in.uint16()) + 256;
}

std::vector<WT_Logical_Point> W2dReader::relativePoints(std::int32_t count, bool wide) {
  std::vector<WT_Logical_Point> points;
  // Reserves for 4096 points at most, so a large count claims no memory before its points have
  // been read.
  points.reserve(std::size_t(std::min(count, 4096)));
  for (std::int32_t i = 0; i < count; ++i)
    points.push_back(wide ? relative32() : relative16());
  return points;
}

// Stored unsigned but kept signed in the objects, so a value above the signed range is refused
// instead of turning negative.
std::int32_t W2dReader::radius32() {
  const std::uint32_t radius = m_in.uint32();
  if (radius > std::uint32_t(kInt32Max))
    corrupt();
  return std::int32_t(radius);
}

void W2dReader::closingBrace() {
  const int brace = m_in.get();
  if (brace != '}')
    fail(brace < 0 ? WT_Result::End_Of_Input : WT_Result::Corrupt_Input);
}

// ---------------------------------------------------------------------------------------------
// ASCII operands

void W2dReader::skipBlanks() {
  while (isBlank(m_in.peek()))
    m_in.get();
}

// Skips blanks but leaves the character itself in place. At the end of input the answer is false.
bool W2dReader::nextIs(char c) {
  skipBlanks();
  return m_in.peek() == c;
}

void W2dReader::expect(char c) {
  skipBlanks();
  const int found = m_in.get();
  if (found != c)
    fail(found < 0 ? WT_Result::End_Of_Input : WT_Result::Corrupt_Input);
}

// Returns an empty string when a delimiter or control byte comes next, and leaves that byte
// unread. Callers decide whether that is an error or, as in the list of font styles, the end of
// the list.
std::string W2dReader::word() {
  skipBlanks();
  std::string text;
  while (!endsWord(m_in.peek())) {
    if (text.size() == kMaxWord)
      corrupt();
    text.push_back(char(m_in.get()));
  }
  if (text.empty() && m_in.peek() < 0)
    fail(WT_Result::End_Of_Input);
  return text;
}

// A number's characters: it ends at the first character that cannot belong to it, which may be
// the next opcode (a letter or a binary byte). Integers take no exponent, so "1e" is 1 and a
// binary ellipse.
std::string W2dReader::numberText(bool real) {
  skipBlanks();
  std::string text;
  for (int c = m_in.peek();; c = m_in.peek()) {
    // A sign belongs to a number at its start or just after an exponent letter. In "12-5" the
    // minus therefore ends the first number and begins the second.
    const bool sign =
        (c == '+' || c == '-') && (text.empty() || text.back() == 'e' || text.back() == 'E');
    const bool digit = c >= '0' && c <= '9';
    const bool fraction = real && (c == '.' || c == 'e' || c == 'E');
    if (!sign && !digit && !fraction)
      break;
    if (text.size() == kMaxWord)
      corrupt();
    text.push_back(char(m_in.get()));
  }
  if (text.empty() && m_in.peek() < 0)
    fail(WT_Result::End_Of_Input);
  return text;
}

// Throws unless the whole text is one number within the given limits. An absent number gives empty
// text, which from_chars rejects, as it does a value too large for 64 bits.
std::int64_t W2dReader::integer(std::int64_t minimum, std::int64_t maximum) {
  const std::string text = numberText(false);
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but not a plus, so the plus is stepped over.
  if (first != last && *first == '+')
    ++first;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < minimum || value > maximum)
    corrupt();
  return value;
}

// Unlike integer, it collects exponents, so "1.5e3" is 1500. A lone "1e" leaves the letter
// unparsed and is refused by the comparison of end with last.
double W2dReader::real() {
  const std::string text = numberText(true);
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+')
    ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value))
    corrupt();
  return value;
}

// Absolute coordinates written "x,y"; blanks may surround the comma.
WT_Logical_Point W2dReader::point() {
  const std::int32_t x = std::int32_t(integer(kInt32Min, kInt32Max));
  expect(',');
  return {x, std::int32_t(integer(kInt32Min, kInt32Max))};
}

WT_Logical_Box W2dReader::box() {
  const WT_Logical_Point first = point();
  return {first, point()};
}

std::vector<WT_Logical_Point> W2dReader::points(std::int64_t count) {
  std::vector<WT_Logical_Point> result;
  result.reserve(std::size_t(std::min<std::int64_t>(count, 4096)));
  for (std::int64_t i = 0; i < count; ++i)
    result.push_back(point());
  return result;
}

// Accepts three forms: text in single or double quotes, UTF-16 in braces after a 32-bit byte
// count, and a bare word. A bare word may turn out empty, so a caller with an optional string
// first checks for the closing parenthesis.
WT_String W2dReader::string() {
  skipBlanks();
  const int first = m_in.peek();
  if (first == '\'' || first == '"') {
    m_in.get();
    std::string bytes;
    for (;;) {
      int c = m_in.get();
      if (c < 0)
        fail(WT_Result::End_Of_Input);
      if (c == first)
        break;
      // A backslash escapes only the quote that opened the string or another backslash. Before any
      // other character it is kept as text, so \n stays two characters.
      if (c == '\\' && (m_in.peek() == first || m_in.peek() == '\\'))
        c = m_in.get();
      if (bytes.size() == kMaxStringBytes)
        corrupt();
      bytes.push_back(char(c));
    }
    return WT_String(DWFString::fromUtf8(bytes).str());
  }
  if (first == '{') {
    m_in.get();
    const std::int32_t size = m_in.int32();
    // The size counts bytes and each UTF-16 unit takes two, so an odd size cannot be right.
    if (size < 0 || size % 2 != 0 || std::uint64_t(size) > kMaxStringBytes)
      corrupt();
    std::u16string text;
    text.reserve(std::size_t(std::min(size / 2, 4096)));
    // Read unit by unit, low byte first, which gives the same text whatever the byte order of the
    // machine.
    for (std::int32_t i = 0; i < size / 2; ++i)
      text.push_back(char16_t(m_in.uint16()));
    closingBrace();
    return WT_String(std::move(text));
  }
  return WT_String(DWFString::fromUtf8(word()).str());
}

WT_Color W2dReader::color() {
  const std::int64_t first = integer(0, 255);
  // The comma tells the two forms apart: "7" is index 7, passed with the colour map now in the
  // rendition, while "255,0,0,255" is a full colour with alpha last.
  if (!nextIs(','))
    return WT_Color(std::int32_t(first), m_file.rendition().color_map());
  WT_RGBA32 rgba;
  rgba.red = std::uint8_t(first);
  expect(',');
  rgba.green = std::uint8_t(integer(0, 255));
  expect(',');
  rgba.blue = std::uint8_t(integer(0, 255));
  expect(',');
  rgba.alpha = std::uint8_t(integer(0, 255));
  return WT_Color(rgba);
}

// Rows of numbers in parentheses, the whole in parentheses: "((a b)(c d))".
template <class Matrix>
Matrix W2dReader::matrix(int size) {
  // Filled row by row; each element must be a finite number, and the matrix type must offer at
  // least size rows and columns.
  Matrix matrix;
  expect('(');
  for (int row = 0; row < size; ++row) {
    expect('(');
    for (int column = 0; column < size; ++column)
      matrix(row, column) = real();
    expect(')');
  }
  expect(')');
  return matrix;
}

// All counts come first, then the points of all contours in one list: "2 4 3" is followed by seven
// points, four for the first contour and three for the second.
WT_Contour_Set W2dReader::contourSet() {
  const std::int64_t contours = integer(1, kMaxPoints);
  std::vector<std::int32_t> counts;
  std::int64_t total = 0;
  for (std::int64_t i = 0; i < contours; ++i) {
    const std::int64_t count = integer(1, kMaxPoints);
    total += count;
    // Tested after each addition, so the sum stays small enough for its type and the excess is
    // refused before any point is read.
    if (total > kMaxPoints)
      corrupt();
    counts.push_back(std::int32_t(count));
  }
  return WT_Contour_Set(std::move(counts), points(total));
}

// The argument is the number of parentheses already opened, and the function returns just after
// the last of them closes. Callers use it both to pass over unknown content and to take the
// closing parenthesis of an item they have read.
void W2dReader::skipToClose(int depth) {
  while (depth > 0) {
    const int c = m_in.get();
    switch (c) {
    case -1:
      fail(WT_Result::End_Of_Input);
    case '(':
      // depth starts from the caller's count, so the limit applies to the parentheses open within
      // this call.
      if (++depth > kMaxNesting)
        corrupt();
      break;
    case ')':
      --depth;
      break;
    case '\'':
    case '"':
    case '{': {
      // A string: read as one, so that its parentheses do not count.
      const std::uint8_t opening = std::uint8_t(c);
      // The size may be odd or larger than string would allow, because nothing is stored. It must
      // still be followed by the closing brace.
      if (opening == '{') {
        const std::int32_t size = m_in.int32();
        if (size < 0)
          corrupt();
        m_in.skip(std::uint64_t(size));
        closingBrace();
      } else {
        for (int d = m_in.get(); d != opening; d = m_in.get()) {
          if (d < 0)
            fail(WT_Result::End_Of_Input);
          // Uses the same escape rule as string; otherwise an escaped quote would end the text
          // early and its parentheses would be counted.
          if (d == '\\' && (m_in.peek() == opening || m_in.peek() == '\\'))
            m_in.get();
        }
      }
      break;
    }
    default:
      break;
    }
  }
}

// Opens the next option in parentheses and returns its name, or an empty string if no option
// follows. An option without a name is refused, so empty can only mean that the list is over. The
// caller has to close each opened option with skipToClose(1).
std::string W2dReader::subOption() {
  if (!nextIs('('))
    return std::string();
  m_in.get();
  std::string name = word();
  if (name.empty())
    corrupt();
  return name;
}

// ---------------------------------------------------------------------------------------------
// Objects

std::unique_ptr<WT_Object> W2dReader::pointSet(int kind, std::vector<WT_Logical_Point> points) {
  switch (kind) {
  case kPolymarker:
    return made<WT_Polymarker>(std::move(points));
  case kPolytriangle:
    return made<WT_Polytriangle>(std::move(points));
  case kPolyline:
    if (m_file.rendition().fill().fill())
      return made<WT_Polygon>(std::move(points));
    return made<WT_Polyline>(std::move(points));
  default:
    return made<WT_Polyline>(std::move(points));
  }
}

// Circles arrive here with both radii equal, and full circles also with zero for both angles and
// the tilt.
std::unique_ptr<WT_Object> W2dReader::ellipse(WT_Logical_Point centre, std::int32_t major,
                                              std::int32_t minor, std::uint16_t start,
                                              std::uint16_t end, std::uint16_t tilt) {
  if (m_file.rendition().fill().fill())
    return made<WT_Filled_Ellipse>(centre, major, minor, start, end, tilt);
  return made<WT_Outline_Ellipse>(centre, major, minor, start, end, tilt);
}

// A name given with a number is remembered for the rest of the reading. After "(Layer 3 'Walls')",
// a later switch to layer 3 by number alone carries the name Walls again; a number not named so
// far gets an empty name, and a new name replaces the old one.
std::unique_ptr<WT_Object> W2dReader::layer(std::int32_t number, const WT_String* name) {
  if (name)
    m_layerNames[number] = *name;
  const auto known = m_layerNames.find(number);
  return made<WT_Layer>(number, known == m_layerNames.end() ? WT_String() : known->second);
}

std::unique_ptr<WT_Object> W2dReader::objectNode(std::int32_t number, const WT_String* name) {
  // Recorded for named and nameless nodes alike, because the short node opcodes count from the
  // last number whatever form it was given in.
  m_lastNode = number;
  if (name)
    m_nodeNames[number] = *name;
  const auto known = m_nodeNames.find(number);
  return made<WT_Object_Node>(number, known == m_nodeNames.end() ? WT_String() : known->second);
}

// Fields of the binary font, one bit each in this order; the font starts from the rendition's.
std::unique_ptr<WT_Object> W2dReader::binaryFont() {
  const std::uint16_t fields = m_in.uint16();
  // Each field's length follows from its bit. An unknown bit would mean an operand of unknown
  // length, and everything after it would be misread.
  if (fields & ~0x07FFu)
    fail(WT_Result::Unsupported_Input);
  auto font = std::make_unique<WT_Font>(m_file.rendition().font());
  // Fields must be read in the order of their bits. With 0x0021 a name and then a height follow,
  // and the other settings stay those of the rendition's font.
  if (fields & 0x0001)
    font->font_name().set(string());
  if (fields & 0x0002)
    font->charset().set(m_in.byte());
  if (fields & 0x0004)
    font->pitch().set(m_in.byte());
  if (fields & 0x0008)
    font->family().set(m_in.byte());
  if (fields & 0x0010)
    font->style().set(m_in.byte());
  if (fields & 0x0020)
    font->height().set(m_in.int32());
  if (fields & 0x0040)
    font->rotation().set(m_in.uint16());
  if (fields & 0x0080)
    font->width_scale().set(m_in.uint16());
  if (fields & 0x0100)
    font->spacing().set(m_in.uint16());
  if (fields & 0x0200)
    font->oblique().set(m_in.uint16());
  if (fields & 0x0400)
    font->flags().set(m_in.int32());
  return font;
}

// Options may come in any order, and one that is not known is skipped. Settings not mentioned keep
// the value from the rendition's font.
std::unique_ptr<WT_Object> W2dReader::asciiFont() {
  auto font = std::make_unique<WT_Font>(m_file.rendition().font());
  for (std::string option = subOption(); !option.empty(); option = subOption()) {
    if (option == "Name") {
      font->font_name().set(string());
    } else if (option == "Charset") {
      font->charset().set(std::uint8_t(integer(0, 255)));
    } else if (option == "Pitch") {
      font->pitch().set(std::uint8_t(integer(0, 255)));
    } else if (option == "Family") {
      font->family().set(std::uint8_t(integer(0, 255)));
    } else if (option == "Style") {
      // Starts from zero, so the listed words replace the earlier style instead of adding to it.
      // "(Style bold italic)" sets two bits, and "(Style regular)" clears them all.
      std::uint8_t style = 0;
      // The closing parenthesis yields an empty word, which ends the list; skipToClose then takes
      // it.
      for (std::string flag = word(); !flag.empty(); flag = word()) {
        if (flag == "bold")
          style |= WT_Font_Option_Style::Bold;
        else if (flag == "italic")
          style |= WT_Font_Option_Style::Italic;
        else if (flag == "underline")
          style |= WT_Font_Option_Style::Underlined;
        else if (flag != "regular")
          corrupt();
      }
      font->style().set(style);
    } else if (option == "Height") {
      font->height().set(std::int32_t(integer(kInt32Min, kInt32Max)));
    } else if (option == "Rotation") {
      font->rotation().set(std::uint16_t(integer(0, 65535)));
    } else if (option == "WidthScale") {
      font->width_scale().set(std::uint16_t(integer(0, 65535)));
    } else if (option == "Spacing") {
      font->spacing().set(std::uint16_t(integer(0, 65535)));
    } else if (option == "Oblique") {
      font->oblique().set(std::uint16_t(integer(0, 65535)));
    } else if (option == "Flags") {
      font->flags().set(std::int32_t(integer(kInt32Min, kInt32Max)));
    }
    skipToClose(1);
  }
  skipToClose(1);
  return font;
}

// Simple: position and string. Complex: then the overscored and underscored character positions
// (16-bit count and positions each) and the four corners of the bounds.
std::unique_ptr<WT_Object> W2dReader::binaryText(bool complex) {
  // Reading the position moves the origin, so the corners further down are offsets that chain from
  // the text's position, each from the one before.
  const WT_Logical_Point position = relative32();
  auto text = std::make_unique<WT_Text>(position, string());
  if (complex) {
    for (int list = 0; list < 2; ++list) {
      const std::uint16_t count = m_in.uint16();
      std::vector<std::uint16_t> positions;
      for (std::uint16_t i = 0; i < count; ++i)
        positions.push_back(m_in.uint16());
      if (list == 0)
        text->set_overscore(std::move(positions));
      else
        text->set_underscore(std::move(positions));
    }
    std::array<WT_Logical_Point, 4> corners;
    for (WT_Logical_Point& corner : corners)
      corner = relative32();
    text->set_text_bounds(corners);
  }
  return text;
}

// The ASCII form takes absolute corners and blank-separated positions, and its options may appear
// in any order or not at all.
std::unique_ptr<WT_Object> W2dReader::asciiText() {
  const WT_Logical_Point position = point();
  auto text = std::make_unique<WT_Text>(position, string());
  for (std::string option = subOption(); !option.empty(); option = subOption()) {
    if (option == "Bounds") {
      std::array<WT_Logical_Point, 4> corners;
      for (WT_Logical_Point& corner : corners)
        corner = point();
      text->set_text_bounds(corners);
    } else if (option == "Overscore" || option == "Underscore") {
      const std::int64_t count = integer(0, 65535);
      std::vector<std::uint16_t> positions;
      for (std::int64_t i = 0; i < count; ++i)
        positions.push_back(std::uint16_t(integer(0, 65535)));
      if (option == "Overscore")
        text->set_overscore(std::move(positions));
      else
        text->set_underscore(std::move(positions));
    }
    // Closes the option; the call after the loop closes the text itself. Anything unread in either
    // is passed over.
    skipToClose(1);
  }
  skipToClose(1);
  return text;
}

// "(URL (index 'address' 'name') … index …)": items given in full are kept by their index, so
// that a later link names them by it alone.
std::unique_ptr<WT_Object> W2dReader::url() {
  std::vector<WT_URL_Item> items;
  for (;;) {
    skipBlanks();
    const int c = m_in.peek();
    if (c == ')') {
      m_in.get();
      break;
    }
    if (c == '(') {
      m_in.get();
      const std::int32_t index = std::int32_t(integer(kInt32Min, kInt32Max));
      const WT_String address = string();
      // The name may be left out, which gives an empty one.
      const WT_String name = nextIs(')') ? WT_String() : string();
      skipToClose(1);
      items.emplace_back(index, address, name);
      // A definition that reuses an index replaces the stored item, while links already made keep
      // their own copies.
      m_urls[index] = items.back();
    } else {
      // A bare index must have been defined earlier, in this opcode or another, since there is no
      // address to use otherwise. At the end of input, integer raises the failure.
      const auto known = m_urls.find(std::int32_t(integer(kInt32Min, kInt32Max)));
      if (known == m_urls.end())
        corrupt();
      items.push_back(known->second);
    }
  }
  return made<WT_URL>(std::move(items));
}

// The opening parenthesis has been taken by next, and each path that returns normally takes the
// matching closing one. Text and time opcodes are looked up in tables; the others follow in a
// chain of name tests.
std::unique_ptr<WT_Object> W2dReader::extendedAscii() {
  const std::string name = word();
  if (name.empty())
    corrupt();
  if (name == "EndOfDWF") {
    expect(')');
    // The flag makes next return null from now on, which WT_File reports as End_Of_DWF.
    m_ended = true;
    return nullptr;
  }
  // Texts about the drawing.
  struct TextOpcode {
    const char* name;
    std::unique_ptr<WT_Object> (*make)(WT_String);
  };
  // Lambdas without captures convert to plain function pointers, so the table is a compile-time
  // constant. A further text opcode needs just a row here.
  static constexpr TextOpcode kTexts[] = {
      {"Author", [](WT_String s) { return made<WT_Author>(std::move(s)); }},
      {"Comments", [](WT_String s) { return made<WT_Comments>(std::move(s)); }},
      {"Copyright", [](WT_String s) { return made<WT_Copyright>(std::move(s)); }},
      {"Creator", [](WT_String s) { return made<WT_Creator>(std::move(s)); }},
      {"Description", [](WT_String s) { return made<WT_Description>(std::move(s)); }},
      {"Keywords", [](WT_String s) { return made<WT_Keywords>(std::move(s)); }},
      {"SourceFilename", [](WT_String s) { return made<WT_Source_Filename>(std::move(s)); }},
      {"Subject", [](WT_String s) { return made<WT_Subject>(std::move(s)); }},
      {"Title", [](WT_String s) { return made<WT_Title>(std::move(s)); }},
  };
  for (const TextOpcode& opcode : kTexts)
    if (name == opcode.name) {
      // An opcode without a string still gives an object, holding an empty text.
      std::unique_ptr<WT_Object> object = opcode.make(nextIs(')') ? WT_String() : string());
      skipToClose(1);
      return object;
    }
  // Moments: seconds, text and GUID.
  struct TimeOpcode {
    const char* name;
    std::unique_ptr<WT_Object> (*make)(std::int64_t, WT_String, WT_String);
  };
  static constexpr TimeOpcode kTimes[] = {
      {"Created",
       [](std::int64_t t, WT_String s, WT_String g) { return made<WT_Creation_Time>(t, s, g); }},
      {"Modified", [](std::int64_t t, WT_String s,
                      WT_String g) { return made<WT_Modification_Time>(t, s, g); }},
      {"SourceCreated", [](std::int64_t t, WT_String s,
                           WT_String g) { return made<WT_Source_Creation_Time>(t, s, g); }},
      {"SourceModified", [](std::int64_t t, WT_String s,
                            WT_String g) { return made<WT_Source_Modification_Time>(t, s, g); }},
  };
  for (const TimeOpcode& opcode : kTimes)
    if (name == opcode.name) {
      const std::int64_t seconds = integer(std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max());
      // Text and GUID can be dropped from the right. A GUID without a text needs an empty quoted
      // string in the text's place.
      const WT_String text = nextIs(')') ? WT_String() : string();
      const WT_String guid = nextIs(')') ? WT_String() : string();
      skipToClose(1);
      return opcode.make(seconds, text, guid);
    }

  std::unique_ptr<WT_Object> object;
  if (name == "Units") {
    const WT_String units = string();
    object = made<WT_Units>(units, matrix<WT_Matrix>(4));
  } else if (name == "PlotInfo") {
    const std::string shown = word();
    if (shown != "show" && shown != "hide")
      corrupt();
    const std::int32_t rotation = std::int32_t(integer(0, 270));
    // Together with the range check this leaves 0, 90, 180 and 270.
    if (rotation % 90 != 0)
      corrupt();
    const std::string units = word();
    if (units != "in" && units != "mm")
      corrupt();
    // Six numbers in stream order: two passed singly, then two points. The 3 by 3 matrix comes
    // after them and is read while the object is being made.
    double values[6];
    for (double& value : values)
      value = real();
    object = made<WT_Plot_Info>(shown == "show", rotation,
                                units == "in" ? WT_Plot_Info::Inches : WT_Plot_Info::Millimeters,
                                values[0], values[1], WT_Point2D{values[2], values[3]},
                                WT_Point2D{values[4], values[5]}, matrix<WT_Matrix2D>(3));
  } else if (name == "Background") {
    object = made<WT_Background>(color());
  } else if (name == "View") {
    skipBlanks();
    const int c = m_in.peek();
    // A digit or sign starts a box and anything else the name of a view. A name that begins with a
    // digit therefore has to be quoted.
    if ((c >= '0' && c <= '9') || c == '-' || c == '+')
      object = made<WT_View>(box());
    else
      object = made<WT_View>(string());
  } else if (name == "NamedView") {
    const WT_Logical_Box view = box();
    object = made<WT_Named_View>(view, nextIs(')') ? WT_String() : string());
  } else if (name == "Viewport") {
    // The name is optional, and a parenthesis after the opcode already begins the options. A bare
    // name would run up to the next blank or delimiter.
    const WT_String viewportName = nextIs('(') || nextIs(')') ? WT_String() : string();
    std::optional<WT_Contour_Set> contour;
    std::optional<WT_Units> units;
    for (std::string option = subOption(); !option.empty(); option = subOption()) {
      if (option == "Contour") {
        contour = contourSet();
      } else if (option == "Units") {
        const WT_String unitsName = string();
        units = WT_Units(unitsName, matrix<WT_Matrix>(4));
      }
      skipToClose(1);
    }
    object = made<WT_Viewport>(viewportName, std::move(contour), std::move(units));
  } else if (name == "Contour") {
    object = made<WT_Contour_Set>(contourSet());
  } else if (name == "Layer") {
    const std::int32_t number = std::int32_t(integer(kInt32Min, kInt32Max));
    if (nextIs(')')) {
      object = layer(number, nullptr);
    } else {
      const WT_String layerName = string();
      object = layer(number, &layerName);
    }
  } else if (name == "Node") {
    const std::int32_t number = std::int32_t(integer(-1, kInt32Max));
    if (nextIs(')')) {
      object = objectNode(number, nullptr);
    } else {
      const WT_String nodeName = string();
      object = objectNode(number, &nodeName);
    }
  } else if (name == "ColorMap") {
    const std::int64_t count = integer(1, 256);
    std::vector<WT_RGBA32> colors;
    for (std::int64_t i = 0; i < count; ++i) {
      const WT_Color entry = color();
      // An entry must be a full colour. An index would refer to the map in the rendition, which
      // this one is about to replace.
      if (entry.index() >= 0)
        corrupt();
      colors.push_back(entry.rgba());
    }
    object = made<WT_Color_Map>(std::move(colors));
  } else if (name == "LineWeight") {
    object = made<WT_Line_Weight>(std::int32_t(integer(kInt32Min, kInt32Max)));
  } else if (name == "LinePattern") {
    const std::string pattern = word();
    std::int32_t id = 1;
    // Linear search by name; reaching Count means that no pattern matched. Ids start at 1 because
    // entry 0 has no name to compare with.
    while (id < WT_Line_Pattern::Count && pattern != WT_Line_Pattern::name_of(id))
      ++id;
    if (id == WT_Line_Pattern::Count)
      corrupt();
    object = made<WT_Line_Pattern>(id);
  } else if (name == "DashPattern") {
    const std::int32_t number = std::int32_t(integer(-1, kInt32Max));
    std::vector<std::int16_t> values;
    // Number -1 stands alone, and for it the values are not even looked for. Another number may
    // come without values too, which gives an empty pattern.
    if (number != -1 && !nextIs(')')) {
      values.push_back(std::int16_t(integer(-32768, 32767)));
      // Each comma promises one more value, so "10,-5" gives two and a trailing comma is an error.
      while (nextIs(',')) {
        m_in.get();
        if (std::int64_t(values.size()) == kMaxDashValues)
          corrupt();
        values.push_back(std::int16_t(integer(-32768, 32767)));
      }
    }
    object = made<WT_Dash_Pattern>(number, std::move(values));
  } else if (name == "LineStyle") {
    // Starts from the current style so that options not given keep their values. The fill pattern
    // below differs: its scale starts from the default each time.
    auto style = std::make_unique<WT_Line_Style>(m_file.rendition().line_style());
    for (std::string option = subOption(); !option.empty(); option = subOption()) {
      if (option == "LinePatternScale")
        style->set_pattern_scale(WT_Pattern_Scale(real()));
      skipToClose(1);
    }
    object = std::move(style);
  } else if (name == "FillPattern") {
    const std::string pattern = word();
    std::int32_t id = 1;
    while (id <= 10 && pattern != WT_Fill_Pattern::name_of(id))
      ++id;
    if (id > 10)
      corrupt();
    WT_Pattern_Scale scale;
    for (std::string option = subOption(); !option.empty(); option = subOption()) {
      if (option == "FillPatternScale")
        scale = WT_Pattern_Scale(real());
      skipToClose(1);
    }
    object = made<WT_Fill_Pattern>(id, scale);
  } else if (name == "BlockRef") {
    const std::string format = word();
    // Block formats count from 0, unlike the patterns. Whatever follows the format name is passed
    // over by the final skipToClose.
    int id = 0;
    while (id < WT_BlockRef::Format_Count &&
           format != WT_BlockRef::name_of(WT_BlockRef::WT_BlockRef_Format(id)))
      ++id;
    if (id == WT_BlockRef::Format_Count)
      corrupt();
    object = made<WT_BlockRef>(WT_BlockRef::WT_BlockRef_Format(id));
  } else if (name == "Font") {
    // These three have already taken the closing parenthesis. Falling through to skipToClose would
    // swallow the items that follow.
    return asciiFont();
  } else if (name == "Text") {
    return asciiText();
  } else if (name == "URL") {
    return url();
  }
  // The rest of a known object, and every unknown one, is read past by its parentheses.
  skipToClose(1);
  // Null for an unknown name, upon which next continues with the following item.
  return object;
}

std::unique_ptr<WT_Object> W2dReader::extendedBinary() {
  const std::int32_t size = m_in.int32();
  // The opcode and the closing brace at least.
  if (size < 3)
    corrupt();
  const std::uint16_t opcode = m_in.uint16();
  // The declared size counts the two opcode bytes, the data and the closing brace, so a size of 10
  // means 7 bytes of data.
  const std::uint64_t data = std::uint64_t(size) - 3;
  if (opcode == kZlibCompressionOpcode) {
    // The declared size plays no part here: the run lasts as long as the zlib stream does, and
    // W2dInput checks the closing brace itself. next then reads opcodes from the inflated bytes as
    // if they stood in the file.
    m_in.beginCompressedRun();
    return nullptr;
  }
  if (opcode == kLzCompressionOpcode)
    fail(WT_Result::Unsupported_Input);
  std::unique_ptr<WT_Object> object;
  if (opcode == kColorMapOpcode) {
    std::uint64_t left = data;
    object = made<WT_Color_Map>(colorMapColors(left));
    // A colour map must fill its object exactly, while images may have bytes to spare.
    if (left != 0)
      corrupt();
  } else if (isImageOpcode(opcode)) {
    object = image(opcode, data);
  } else {
    // The size allows an unknown binary opcode to be passed over, which the single-byte opcodes do
    // not.
    m_in.skip(data);
  }
  closingBrace();
  return object;
}

// left is the number of bytes the enclosing object still has, and is lowered by what is read here.
// The whole size is checked first, so the map cannot run into the next object: three colours need
// 1 + 3 * 4 = 13 bytes.
std::vector<WT_RGBA32> W2dReader::colorMapColors(std::uint64_t& left) {
  if (left < 1)
    corrupt();
  const std::uint8_t stored = m_in.byte();
  // A stored zero stands for 256, the one count that does not fit the byte.
  const int count = stored == 0 ? 256 : stored;
  const std::uint64_t size = 1 + std::uint64_t(count) * 4;
  if (left < size)
    corrupt();
  left -= size;
  std::vector<WT_RGBA32> colors;
  for (int i = 0; i < count; ++i)
    colors.push_back(WT_RGBA32::from_rgba(m_in.uint32()));
  return colors;
}

std::unique_ptr<WT_Object> W2dReader::image(std::uint16_t format, std::uint64_t size) {
  // Columns, rows, the two corners and the identifier lead every image.
  constexpr std::uint64_t kLead = 2 + 2 + 8 + 8 + 4;
  if (size < kLead)
    corrupt();
  // The stream gives columns before rows, while the constructors take rows first.
  const std::uint16_t columns = m_in.uint16();
  const std::uint16_t rows = m_in.uint16();
  const WT_Logical_Point min = relative32();
  // An offset from min, not from the origin before the image. The origin then stays at max for the
  // next relative point.
  const WT_Logical_Point max = relative32();
  const std::int32_t identifier = m_in.int32();
  std::uint64_t left = size - kLead;
  const bool pngGroup4 = isPngGroup4Opcode(format);
  std::optional<WT_Color_Map> colorMap;
  // Reads the map only for formats that have one; it lies between the lead and the data size and
  // comes out of the same byte budget.
  if (pngGroup4 ? WT_PNG_Group4_Image::has_color_map(format) : WT_Image::has_color_map(format))
    colorMap.emplace(colorMapColors(left));
  if (left < 4)
    corrupt();
  const std::int32_t dataSize = m_in.int32();
  left -= 4;
  // The data has to fit inside the object, so the subtraction in the later skip cannot wrap
  // around.
  if (dataSize < 0 || std::uint64_t(dataSize) > left)
    corrupt();
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < std::size_t(dataSize)) {
    const std::size_t piece =
        std::min<std::size_t>(std::size_t(dataSize) - bytes.size(), kImageChunk);
    bytes.reserve(bytes.size() + piece);
    for (std::size_t i = 0; i < piece; ++i)
      bytes.push_back(m_in.byte());
  }
  // Bytes the object holds past its data are read past.
  m_in.skip(left - std::uint64_t(dataSize));
  // Points at a local, which is enough because the raster's constructor copies the map.
  const WT_Color_Map* map = colorMap ? &*colorMap : nullptr;
  if (pngGroup4)
    return made<WT_PNG_Group4_Image>(rows, columns, WT_PNG_Group4_Image::WT_Image_Format(format),
                                     identifier, map, std::move(bytes), min, max);
  return made<WT_Image>(rows, columns, WT_Image::WT_Image_Format(format), identifier, map,
                        std::move(bytes), min, max);
}

// Offsets chain from point to point as in relativePoints; the colour words between them do not
// affect the origin. Points and colours have equal length, matched by position.
std::unique_ptr<WT_Object> W2dReader::gouraud(bool triangles, std::int32_t count) {
  std::vector<WT_Logical_Point> points;
  std::vector<WT_RGBA32> colors;
  points.reserve(std::size_t(std::min(count, 4096)));
  colors.reserve(points.capacity());
  for (std::int32_t i = 0; i < count; ++i) {
    points.push_back(relative32());
    colors.push_back(WT_RGBA32::from_rgba(m_in.uint32()));
  }
  if (triangles)
    return made<WT_Gouraud_Polytriangle>(std::move(points), std::move(colors));
  return made<WT_Gouraud_Polyline>(std::move(points), std::move(colors));
}

std::unique_ptr<WT_Object> W2dReader::asciiGouraud() {
  const std::int64_t count = integer(1, kMaxPoints);
  std::vector<WT_Logical_Point> points;
  std::vector<WT_RGBA32> colors;
  for (std::int64_t i = 0; i < count; ++i) {
    points.push_back(point());
    // Either colour form is allowed; an index is turned into the colour that WT_Color holds for
    // it.
    colors.push_back(color().rgba());
  }
  return made<WT_Gouraud_Polytriangle>(std::move(points), std::move(colors));
}

// Reads the operands that belong to the opcode and nothing more, since the byte after them is the
// next opcode. Letters and control bytes share the parsing: most shapes have a form with 16-bit
// offsets, one with 32-bit offsets and an ASCII one with absolute points.
std::unique_ptr<WT_Object> W2dReader::singleByte(int opcode) {
  switch (opcode) {
  // Colours: RGBA as a 32-bit word (blue first), or a colour map index.
  case 0x03:
    return made<WT_Color>(WT_RGBA32::from_rgba(m_in.uint32()));
  case 'c':
    // Passes the map current at this moment, so a colour map has to be processed before the
    // indices that refer to it.
    return made<WT_Color>(std::int32_t(m_in.byte()), m_file.rendition().color_map());
  case 'C':
    return made<WT_Color>(color());
  case 0x06:
    return binaryFont();
  // Lines and point sets.
  case 0x0C:
    return pointSet(kLine, relativePoints(2, false));
  case 'l':
    return pointSet(kLine, relativePoints(2, true));
  case 'L':
    return pointSet(kLine, points(2));
  case 0x10:
    return pointSet(kPolyline, relativePoints(pointCount(), false));
  case 'p':
    return pointSet(kPolyline, relativePoints(pointCount(), true));
  case 'P':
    return pointSet(kPolyline, points(integer(1, kMaxPoints)));
  case 0x8D:
    return pointSet(kPolymarker, relativePoints(pointCount(), false));
  case 'm':
    return pointSet(kPolymarker, relativePoints(pointCount(), true));
  case 'M':
    return pointSet(kPolymarker, points(integer(1, kMaxPoints)));
  case 0x14:
    return pointSet(kPolytriangle, relativePoints(pointCount(), false));
  // Gouraud point sets: each point (32-bit offsets) followed by its colour as a 32-bit word.
  case 0x07:
    return gouraud(false, pointCount());
  case 'g':
    return gouraud(true, pointCount());
  case 'G':
    return asciiGouraud();
  case 't':
    return pointSet(kPolytriangle, relativePoints(pointCount(), true));
  case 'T':
    return pointSet(kPolytriangle, points(integer(1, kMaxPoints)));
  case 0x0B:
  case 'k': {
    const std::int32_t contours = pointCount();
    std::vector<std::int32_t> counts;
    std::int64_t total = 0;
    // Each contour's count uses the same short form as the number of contours. The sum is checked
    // on the way, which keeps the later conversion to 32 bits exact.
    for (std::int32_t i = 0; i < contours; ++i) {
      counts.push_back(pointCount());
      total += counts.back();
      if (total > kMaxPoints)
        corrupt();
    }
    return made<WT_Contour_Set>(std::move(counts),
                                relativePoints(std::int32_t(total), opcode == 'k'));
  }
  // Circles, arcs and ellipses.
  case 0x12: {
    const WT_Logical_Point centre = relative16();
    const std::int32_t radius = m_in.uint16();
    return ellipse(centre, radius, radius, 0, 0, 0);
  }
  case 'r': {
    const WT_Logical_Point centre = relative32();
    const std::int32_t radius = radius32();
    return ellipse(centre, radius, radius, 0, 0, 0);
  }
  case 'R': {
    const WT_Logical_Point centre = point();
    const std::int32_t radius = std::int32_t(integer(0, kInt32Max));
    return ellipse(centre, radius, radius, 0, 0, 0);
  }
  case 0x92: {
    const WT_Logical_Point centre = relative32();
    const std::int32_t radius = radius32();
    // The start angle is read into a local so that it surely comes before the end angle, which is
    // read in the call.
    const std::uint16_t start = m_in.uint16();
    return ellipse(centre, radius, radius, start, m_in.uint16(), 0);
  }
  case 'e': {
    const WT_Logical_Point centre = relative32();
    const std::int32_t major = radius32();
    const std::int32_t minor = radius32();
    const std::uint16_t start = m_in.uint16();
    const std::uint16_t end = m_in.uint16();
    return ellipse(centre, major, minor, start, end, m_in.uint16());
  }
  // The operands read as "x,y major,minor start,end tilt", with commas inside the pairs and none
  // between them.
  case 'E': {
    const WT_Logical_Point centre = point();
    const std::int32_t major = std::int32_t(integer(0, kInt32Max));
    expect(',');
    const std::int32_t minor = std::int32_t(integer(0, kInt32Max));
    const std::uint16_t start = std::uint16_t(integer(0, 65535));
    expect(',');
    const std::uint16_t end = std::uint16_t(integer(0, 65535));
    return ellipse(centre, major, minor, start, end, std::uint16_t(integer(0, 65535)));
  }
  // Text.
  case 0x18:
    return binaryText(false);
  case 'x':
    return binaryText(true);
  // Attributes.
  case 0x17:
    return made<WT_Line_Weight>(m_in.int32());
  case 0xAC:
    // The binary form carries no name; layer looks up one given earlier for this number.
    return layer(m_in.int32(), nullptr);
  case 0xCC: {
    const std::uint8_t id = m_in.byte();
    // Id 0 is no pattern, and ids from Count up have no name, so both are refused.
    if (id == 0 || id >= WT_Line_Pattern::Count)
      corrupt();
    return made<WT_Line_Pattern>(id);
  }
  case 'V':
  case 'v':
    return made<WT_Visibility>(opcode == 'V');
  case 'F':
  case 'f':
    // Takes effect once the object has been processed: after F, polylines become polygons and
    // ellipses filled ones, until f.
    return made<WT_Fill>(opcode == 'F');
  // Object nodes: the next number, a 16-bit step from the last, or a 32-bit number.
  case 0x0E:
    return objectNode(m_lastNode + 1, nullptr);
  case 'n':
    // The step is signed, so -3 after node 10 gives 7.
    return objectNode(std::int32_t(std::int64_t(m_lastNode) + m_in.int16()), nullptr);
  case 'N':
    return objectNode(m_in.int32(), nullptr);
  default:
    // An unknown single byte does not tell how long its operands are, so reading cannot continue
    // behind it.
    fail(WT_Result::Unsupported_Input);
  }
}

} // namespace lumdex::dwf
