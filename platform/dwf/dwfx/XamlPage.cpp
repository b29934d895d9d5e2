/*
 * Converts the markup of a fixed page into a queue of WT_* drawing objects. XamlReader first hands
 * out what the W2D extension stream holds, then parses the whole page into a tree of Nodes, walks
 * it once and hands out the queue object by object. On the walk each element's transform is
 * combined with its parent's, path data is flattened to points by PathGeometry, and the result is
 * mapped to integer logical points. Colour, line weight and viewport are states of the output
 * stream, so the reader remembers what it last emitted. Bad input leaves by corrupt(), as a thrown
 * W2dFailure.
 */
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/XamlFile.h"
#include "platform/dwf/internal/ObjectSource.h"
#include "platform/dwf/internal/W2dReader.h"
#include "platform/dwf/internal/XmlReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumdex::dwf {

namespace {

// A page or an image larger than this is refused.
constexpr std::size_t kMaxPartBytes = std::size_t(256) << 20;
// Points one path may flatten to.
constexpr std::size_t kMaxPathPoints = std::size_t(1) << 22;

// Being noreturn, it may stand in place of a return value, as at the end of hexDigit.
[[noreturn]] void corrupt() {
  throw W2dFailure{WT_Result::Corrupt_Input};
}

// ---------------------------------------------------------------------------------------------
// The markup as a tree

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Node>> children;

  // Null when the attribute is absent, which callers treat differently from an attribute that is
  // present but empty.
  const std::string* attribute(std::string_view key) const {
    for (const auto& [name, value] : attributes)
      if (name == key)
        return &value;
    return nullptr;
  }
  // The property element "<Owner>.<property>", e.g. Path.Fill.
  const Node* property(std::string_view property) const {
    for (const auto& child : children) {
      const std::string& childName = child->name;
      // The length is compared first, so the indexing below stays inside the string, and no joined
      // name has to be built. For "Path" and "Fill" the child name must have 4 + 1 + 4 = 9
      // characters.
      if (childName.size() == name.size() + 1 + property.size() &&
          childName.compare(0, name.size(), name) == 0 && childName[name.size()] == '.' &&
          childName.compare(name.size() + 1, std::string::npos, property) == 0)
        return child.get();
    }
    return nullptr;
  }
};

// Builds the tree from the parser's events. Text between the tags is not kept.
class TreeBuilder : public XmlHandler {
public:
  void start(std::string_view name, const XmlAttributes& attributes) override {
    auto node = std::make_unique<Node>();
    node->name = std::string(name);
    // The attributes come as a flat array of name, value, name, value, ended by a null name. Only
    // the local part of a name is stored, so later lookups need no namespace prefix.
    for (const char** pair = attributes.pairs(); pair && pair[0]; pair += 2)
      node->attributes.emplace_back(std::string(localName(pair[0])), pair[1]);
    // The raw pointer is taken before the move and stays good after it, because moving a
    // unique_ptr does not move the node it owns.
    Node* added = node.get();
    if (m_open.empty()) {
      // Nothing is open but a root exists already, so this would be a second root element.
      if (root)
        corrupt();
      root = std::move(node);
    } else {
      m_open.back()->children.push_back(std::move(node));
    }
    m_open.push_back(added);
  }
  // Relies on the parser to report an end only for an element whose start it has reported.
  void end(std::string_view) override { m_open.pop_back(); }

  std::unique_ptr<Node> root;

private:
  // The elements from the root down to the current one; the nodes themselves are owned by the
  // tree.
  std::vector<Node*> m_open;
};

std::vector<std::uint8_t> readAll(DWFInputStream& stream) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t count = stream.read(chunk, sizeof chunk);
    if (count == 0)
      break;
    // Checked before the bytes are added, so the buffer does not grow past the limit; a part of
    // exactly the limit is still accepted.
    if (bytes.size() + count > kMaxPartBytes)
      throw DWFException(u"A part of the page is too large");
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Numbers, colours, transforms

class Scanner {
public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  void skipSeparators() {
    while (m_pos < m_text.size() &&
           (m_text[m_pos] == ' ' || m_text[m_pos] == ',' || m_text[m_pos] == '\t' ||
            m_text[m_pos] == '\r' || m_text[m_pos] == '\n'))
      ++m_pos;
  }
  bool atEnd() {
    skipSeparators();
    return m_pos >= m_text.size();
  }
  // Looks at one character only. A lone "-" passes here and is refused by number().
  bool atNumber() {
    skipSeparators();
    if (m_pos >= m_text.size())
      return false;
    const char c = m_text[m_pos];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  char peek() {
    skipSeparators();
    return m_pos < m_text.size() ? m_text[m_pos] : '\0';
  }
  // Has no range check of its own: call it only after atEnd() has returned false, which has also
  // skipped the separators.
  char take() { return m_text[m_pos++]; }
  double number() {
    if (!atNumber())
      corrupt();
    const char* first = m_text.data() + m_pos;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    if (*first == '+')
      ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, m_text.data() + m_text.size(), value);
    // The finite test is needed because from_chars also reads "-inf", whose minus sign gets past
    // atNumber(). A value too large for a double comes back as an error.
    if (error != std::errc() || !std::isfinite(value))
      corrupt();
    // Continues where the number stopped, so numbers need no separator between them: "10-5" gives
    // 10 and then -5.
    m_pos = std::size_t(end - m_text.data());
    return value;
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Exactly `count` numbers separated by commas or blanks.
std::vector<double> numbers(std::string_view text, std::size_t count) {
  Scanner scanner(text);
  std::vector<double> values;
  while (!scanner.atEnd()) {
    // Stops at the first number too many, so a long text cannot fill the vector.
    if (values.size() == count)
      corrupt();
    values.push_back(scanner.number());
  }
  if (values.size() != count)
    corrupt();
  return values;
}

// The fallback is for a missing attribute only; one that is empty or holds two numbers is corrupt.
double numberAttribute(const Node& node, std::string_view key, double fallback) {
  const std::string* text = node.attribute(key);
  return text ? numbers(*text, 1)[0] : fallback;
}

// Markup such as "{StaticResource name}". Resources are not looked up; the callers treat such a
// value as not given.
bool isResourceReference(std::string_view text) {
  return !text.empty() && text.front() == '{';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  corrupt();
}

// "#RRGGBB", "#AARRGGBB", "sc#R,G,B" or "sc#A,R,G,B" (channels 0 to 1).
WT_RGBA32 color(std::string_view text) {
  WT_RGBA32 rgba;
  if (text.size() > 3 && text.substr(0, 3) == "sc#") {
    Scanner scanner(text.substr(3));
    std::vector<double> channels;
    while (!scanner.atEnd() && channels.size() < 4)
      channels.push_back(scanner.number());
    if (!scanner.atEnd() || channels.size() < 3)
      corrupt();
    // Channels outside 0 to 1 are clamped before the conversion, since they would not fit a byte;
    // 0.5 becomes 127.5 and rounds to 128.
    const auto byteOf = [](double channel) {
      return std::uint8_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
    };
    // With three channels the colour starts at index 0 and alpha is 255; with four it starts at 1
    // and index 0 is the alpha.
    const std::size_t first = channels.size() - 3;
    rgba = {byteOf(channels[first]), byteOf(channels[first + 1]), byteOf(channels[first + 2]),
            first ? byteOf(channels[0]) : std::uint8_t(255)};
    return rgba;
  }
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
    corrupt();
  std::uint32_t word = 0;
  // The digits are gathered from the left, so alpha ends up in the top byte. "#FF8000" gives
  // 0x00FF8000, and the missing alpha is then filled in as 0xFFFF8000.
  for (char c : text.substr(1))
    word = word << 4 | std::uint32_t(hexDigit(c));
  if (text.size() == 7)
    word |= 0xFF000000u;
  return WT_RGBA32::from_rgba(word);
}

// Row vectors: (x, y) becomes (x m11 + y m21 + dx, x m12 + y m22 + dy).
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  WT_Point2D apply(WT_Point2D p) const {
    return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy};
  }
  // For directions and lengths, which a translation must not change.
  WT_Point2D applyLinear(WT_Point2D v) const {
    return {v.x * m11 + v.y * m21, v.x * m12 + v.y * m22};
  }
  // This transform, then `outer`.
  Affine then(const Affine& outer) const {
    // The matrix product this × outer. The order matters: doubling followed by a shift of 10 takes
    // x = 3 to 16, while the shift followed by doubling takes it to 26.
    return {m11 * outer.m11 + m12 * outer.m21,          m11 * outer.m12 + m12 * outer.m22,
            m21 * outer.m11 + m22 * outer.m21,          m21 * outer.m12 + m22 * outer.m22,
            dx * outer.m11 + dy * outer.m21 + outer.dx, dx * outer.m12 + dy * outer.m22 + outer.dy};
  }
};

Affine affine(std::string_view text) {
  const std::vector<double> m = numbers(text, 6);
  return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

// The element's RenderTransform, from its attribute or its MatrixTransform property element.
Affine renderTransform(const Node& node) {
  // The attribute goes before the property element; if it is a resource reference the transform is
  // the identity, and the property element is not consulted.
  if (const std::string* text = node.attribute("RenderTransform"))
    return isResourceReference(*text) ? Affine{} : affine(*text);
  if (const Node* property = node.property("RenderTransform"))
    for (const auto& child : property->children)
      if (child->name == "MatrixTransform")
        if (const std::string* text = child->attribute("Matrix"))
          return isResourceReference(*text) ? Affine{} : affine(*text);
  return {};
}

// ---------------------------------------------------------------------------------------------
// Path geometry in the abbreviated syntax

struct Figure {
  // The first point is where the figure starts. A closed figure does not repeat it at the end;
  // logicalPoints adds it where an outline needs it.
  std::vector<WT_Point2D> points;
  bool closed = false;
};

// Reads the commands one after the other while keeping the current point, the start of the figure
// and the last cubic control point. For one use only: parse() consumes the text and moves the
// figures out.
class PathGeometry {
public:
  explicit PathGeometry(std::string_view data) : m_in(data) {}

  std::vector<Figure> parse() {
    char command = '\0';
    while (!m_in.atEnd()) {
      if (!m_in.atNumber()) {
        command = m_in.take();
        if (command == 'F' || command == 'f') {
          m_in.number();
          // The fill rule is read and dropped. Clearing the command means that coordinates right
          // after it are corrupt until a new command letter comes.
          command = '\0';
          continue;
        }
        if (command == 'Z' || command == 'z') {
          close();
          continue;
        }
        // The zero test is needed because strchr also finds the terminator of its string, so a
        // zero character would count as a command.
        if (command == '\0' || !std::strchr("MmLlHhVvCcSsQqAa", command))
          corrupt();
      } else if (command == '\0' || command == 'Z' || command == 'z') {
        corrupt();
      }
      // A command is carried out again for each further set of coordinates: "L 1,1 2,2" draws two
      // lines.
      segment(command);
      // Stored after the segment, so that while S is carried out m_previous still names the
      // command before it.
      m_previous = command;
      // Coordinates after a move draw lines.
      if (command == 'M')
        command = 'L';
      else if (command == 'm')
        command = 'l';
    }
    return std::move(m_figures);
  }

private:
  WT_Point2D point(bool relative) {
    const double x = m_in.number();
    const double y = m_in.number();
    return relative ? WT_Point2D{m_current.x + x, m_current.y + y} : WT_Point2D{x, y};
  }

  void add(WT_Point2D p) {
    // Drawing after a close, without a move, opens a new figure at the start of the closed one: in
    // "M0,0 L9,0 L9,9 Z L5,5" the second figure runs from 0,0 to 5,5.
    if (m_figures.empty() || m_startNew) {
      m_figures.push_back({{m_current}, false});
      m_startNew = false;
    }
    if (++m_points > kMaxPathPoints)
      corrupt();
    m_figures.back().points.push_back(p);
  }

  void close() {
    if (!m_figures.empty() && !m_startNew)
      m_figures.back().closed = true;
    // The current point goes back to the start of the figure, and a relative command after the
    // close counts from there.
    m_current = m_start;
    m_startNew = true;
    m_previous = 'Z';
  }

  // Samples the Bézier curve at t = 1/8, 2/8 and so on. The start is already in the figure, and
  // the last sample is `end` itself rather than the computed sum, so that the next segment joins
  // without a rounding gap.
  void cubic(WT_Point2D c1, WT_Point2D c2, WT_Point2D end) {
    const WT_Point2D p0 = m_current;
    for (int k = 1; k <= WT_XAML_File::kCurveSegments; ++k) {
      const double t = double(k) / WT_XAML_File::kCurveSegments;
      const double u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      add(k == WT_XAML_File::kCurveSegments
              ? end
              : WT_Point2D{a * p0.x + b * c1.x + c * c2.x + d * end.x,
                           a * p0.y + b * c1.y + c * c2.y + d * end.y});
    }
    // Kept for a following S, which mirrors it.
    m_control = c2;
    m_current = end;
  }

  void quadratic(WT_Point2D control, WT_Point2D end) {
    const WT_Point2D p0 = m_current;
    for (int k = 1; k <= WT_XAML_File::kCurveSegments; ++k) {
      const double t = double(k) / WT_XAML_File::kCurveSegments;
      const double u = 1 - t;
      add(k == WT_XAML_File::kCurveSegments
              ? end
              : WT_Point2D{u * u * p0.x + 2 * u * t * control.x + t * t * end.x,
                           u * u * p0.y + 2 * u * t * control.y + t * t * end.y});
    }
    m_current = end;
  }

  // An elliptical arc from the current point to `end` (the endpoint form of the markup).
  void arc(double rx, double ry, double rotation, bool large, bool sweep, WT_Point2D end) {
    const WT_Point2D p0 = m_current;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Equal end points would make the denominator below zero, and a zero radius would be divided
    // by. Both cases become a straight line to `end`.
    if ((p0.x == end.x && p0.y == end.y) || rx == 0 || ry == 0) {
      add(end);
      m_current = end;
      return;
    }
    const double phi = rotation * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = (p0.x - end.x) / 2, hy = (p0.y - end.y) / 2;
    // Half the chord, turned into the axes of the ellipse. The start is then at (x1, y1) and the
    // end at (-x1, -y1) around the chord's middle.
    const double x1 = cosPhi * hx + sinPhi * hy;
    const double y1 = -sinPhi * hx + cosPhi * hy;
    // Radii too small to reach the end point grow until they do.
    const double reach = std::hypot(x1 / rx, y1 / ry);
    // For radii of 5 and a chord of 20, x1 is 10 in size and reach is 2. The radii become 10, and
    // the centre falls on the middle of the chord.
    if (reach > 1) {
      rx *= reach;
      ry *= reach;
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // The sign picks one of the two possible centres, by the large and sweep flags. Once the radii
    // have been grown the numerator is about zero and rounding may push it below, hence the max
    // before the root.
    const double root =
        (large == sweep ? -1 : 1) * std::sqrt(std::max(0.0, numerator / denominator));
    const double cx1 = root * rx * y1 / ry;
    const double cy1 = -root * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (p0.x + end.x) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (p0.y + end.y) / 2;
    const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    // The difference of two atan2 results may point the wrong way round, so a full turn is added
    // or taken off. From 170 to -170 degrees it is -340, which becomes 20 when sweep is set.
    double sweepAngle = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - start;
    if (sweep && sweepAngle < 0)
      sweepAngle += 2 * std::numbers::pi;
    else if (!sweep && sweepAngle > 0)
      sweepAngle -= 2 * std::numbers::pi;
    if (!std::isfinite(sweepAngle) || !std::isfinite(cx) || !std::isfinite(cy)) {
      // Radii that place no centre (beyond the range of doubles): the arc is drawn as its chord.
      add(end);
      m_current = end;
      return;
    }
    // An angle of 1 radian gives 1 / 0.3927 = 2.55 and so 3 steps; the minimum of 1 makes sure
    // that `end` is added.
    const int steps = std::max(1, int(std::ceil(std::fabs(sweepAngle) / (std::numbers::pi / 8))));
    for (int k = 1; k <= steps; ++k) {
      if (k == steps) {
        add(end);
        break;
      }
      const double t = start + sweepAngle * k / steps;
      add({cx + rx * std::cos(t) * cosPhi - ry * std::sin(t) * sinPhi,
           cy + rx * std::cos(t) * sinPhi + ry * std::sin(t) * cosPhi});
    }
    m_current = end;
  }

  void segment(char command) {
    // In ASCII the small letters come after the capitals, and parse() has already limited the
    // command to the known letters.
    const bool relative = command >= 'a';
    switch (command) {
    case 'M':
    case 'm': {
      m_current = m_start = point(relative);
      // A move alone leaves a figure with one point, which path() and canvas() later discard for
      // having too few.
      m_figures.push_back({{m_current}, false});
      m_startNew = false;
      if (++m_points > kMaxPathPoints)
        corrupt();
      return;
    }
    case 'L':
    case 'l': {
      const WT_Point2D p = point(relative);
      add(p);
      m_current = p;
      return;
    }
    case 'H':
    case 'h': {
      const double x = m_in.number();
      const WT_Point2D p{relative ? m_current.x + x : x, m_current.y};
      add(p);
      m_current = p;
      return;
    }
    case 'V':
    case 'v': {
      const double y = m_in.number();
      const WT_Point2D p{m_current.x, relative ? m_current.y + y : y};
      add(p);
      m_current = p;
      return;
    }
    case 'C':
    case 'c': {
      // m_current does not change until cubic() has finished, so with a small c all three points
      // are relative to the start of the curve. They are read in separate statements because the
      // order of evaluation of arguments is not fixed.
      const WT_Point2D c1 = point(relative);
      const WT_Point2D c2 = point(relative);
      cubic(c1, c2, point(relative));
      return;
    }
    case 'S':
    case 's': {
      const bool smooth = std::strchr("CcSs", m_previous) && m_previous != '\0';
      // The control point is mirrored at the current point: from (8,4) at (10,4) it becomes
      // (12,4). After anything but a cubic command the current point itself serves.
      const WT_Point2D c1 =
          smooth ? WT_Point2D{2 * m_current.x - m_control.x, 2 * m_current.y - m_control.y}
                 : m_current;
      const WT_Point2D c2 = point(relative);
      cubic(c1, c2, point(relative));
      return;
    }
    case 'Q':
    case 'q': {
      const WT_Point2D control = point(relative);
      quadratic(control, point(relative));
      return;
    }
    default: { // 'A', 'a'
      // The five numbers are read in the order of the markup before the end point is. For the two
      // flags, any value but zero counts as set.
      const double rx = m_in.number();
      const double ry = m_in.number();
      const double rotation = m_in.number();
      const double large = m_in.number();
      const double sweep = m_in.number();
      arc(rx, ry, rotation, large != 0, sweep != 0, point(relative));
      return;
    }
    }
  }

  Scanner m_in;
  std::vector<Figure> m_figures;
  WT_Point2D m_current, m_start, m_control;
  char m_previous = '\0';
  bool m_startNew = false;
  std::size_t m_points = 0;
};

// ---------------------------------------------------------------------------------------------
// Images: their size from their header

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | bytes[at + std::size_t(i)];
  return value;
}

// The image objects take sizes of 16 bits, so a PNG 100000 pixels wide is given as 65535.
std::uint16_t clampedSize(std::uint32_t size) {
  return std::uint16_t(std::min<std::uint32_t>(size, 0xFFFF));
}

bool isPng(const std::vector<std::uint8_t>& bytes, std::uint16_t& columns, std::uint16_t& rows) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes are the 8 of the signature, 8 for the length and name of the first chunk, and the
  // width and height at 16 and 20.
  if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
    return false;
  columns = clampedSize(bigEndian(bytes, 16, 4));
  rows = clampedSize(bigEndian(bytes, 20, 4));
  return true;
}

// Goes from segment to segment until it meets a frame header with the size. Data that starts like
// a JPEG but shows no such header still returns true, with both sizes 0.
bool isJpeg(const std::vector<std::uint8_t>& bytes, std::uint16_t& columns, std::uint16_t& rows) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return false;
  columns = rows = 0;
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    const std::uint8_t marker = bytes[at + 1];
    const std::size_t length = bigEndian(bytes, at + 2, 2);
    // The frame headers lie between C0 and CF, but C4, C8 and CC in that range mark other kinds of
    // segment.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= bytes.size()) {
      // The height comes before the width in a frame header, after the marker, the length and one
      // byte of sample precision.
      rows = std::uint16_t(bigEndian(bytes, at + 5, 2));
      columns = std::uint16_t(bigEndian(bytes, at + 7, 2));
      break;
    }
    // The length counts its own two bytes but not the two of the marker.
    at += 2 + length;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The page's objects

struct Brush {
  enum Kind { None, Solid, Image } kind = None;
  WT_RGBA32 color;
  // Points into the page's tree, so the brush can be used only while the tree exists, which is
  // during readPage().
  const Node* image = nullptr;
};

// The brush of a property: an attribute holding a colour, or a property element holding a
// SolidColorBrush or an ImageBrush.
Brush brushOf(const Node& node, std::string_view property) {
  Brush brush;
  if (const std::string* text = node.attribute(property)) {
    // A resource reference in the attribute leaves the kind at None, and the property element is
    // not consulted.
    if (!isResourceReference(*text)) {
      brush.kind = Brush::Solid;
      brush.color = color(*text);
    }
    return brush;
  }
  if (const Node* element = node.property(property))
    for (const auto& child : element->children) {
      if (child->name == "SolidColorBrush") {
        const std::string* text = child->attribute("Color");
        if (text && !isResourceReference(*text)) {
          brush.kind = Brush::Solid;
          brush.color = color(*text);
          const double opacity = std::clamp(numberAttribute(*child, "Opacity", 1.0), 0.0, 1.0);
          // The opacity multiplies the alpha of the colour: 255 at 0.5 gives 127.5, rounded to
          // 128. The clamp above keeps the product within a byte.
          brush.color.alpha = std::uint8_t(std::lround(brush.color.alpha * opacity));
        }
        return brush;
      }
      if (child->name == "ImageBrush") {
        brush.kind = Brush::Image;
        brush.image = child.get();
        return brush;
      }
    }
  return brush;
}

// Drives the reading. The file is borrowed and must outlive the reader; whether there is an
// extension stream is decided once, at construction.
class XamlReader : public ObjectSource {
public:
  explicit XamlReader(WT_XAML_File& file) : m_file(file) {
    if (file.w2d_extension_stream())
      m_extension = std::make_unique<W2dReader>(file);
  }

  // Null means the end. The extension is finished before the page is touched, and the first call
  // after that reads the complete page into the queue.
  std::unique_ptr<WT_Object> next() override {
    if (m_extension) {
      if (std::unique_ptr<WT_Object> object = m_extension->next())
        return object;
      m_extension.reset();
    }
    if (!m_pageRead) {
      // Set before the read, so that a page that throws is not read a second time.
      m_pageRead = true;
      readPage();
    }
    if (m_queue.empty())
      return nullptr;
    std::unique_ptr<WT_Object> object = std::move(m_queue.front());
    m_queue.pop_front();
    markMaterialized(*object);
    return object;
  }

private:
  void readPage() {
    DWFInputStream* stream = m_file.xaml_stream();
    if (!stream)
      throw W2dFailure{WT_Result::Stream_Error};
    // Stays alive through the walk below, since the walk and the image brushes hold pointers into
    // it.
    TreeBuilder tree;
    try {
      const std::vector<std::uint8_t> bytes = readAll(*stream);
      parseXml(bytes, tree, u"FixedPage");
    } catch (const DWFIOException&) {
      throw W2dFailure{WT_Result::Stream_Error};
    } catch (const DWFException&) {
      corrupt();
    }
    if (!tree.root || tree.root->name != "FixedPage")
      corrupt();
    // Must be set before the walk, because logical() measures y from it.
    m_pageHeight = numberAttribute(*tree.root, "Height", 0);
    walkChildren(*tree.root, Affine{});
  }

  void walkChildren(const Node& node, const Affine& transform) {
    for (const auto& child : node.children) {
      if (child->name == "Canvas")
        canvas(*child, transform);
      else if (child->name == "Path")
        path(*child, transform);
      else if (child->name == "Glyphs")
        glyphs(*child, transform);
    }
  }

  // A page point to a logical one.
  WT_Logical_Point logical(WT_Point2D page) const {
    const WT_Matrix2D& m = m_file.page_transform();
    // On a page 1056 high, with an identity matrix and factor 1, the point (96, 96) has y = 960
    // and becomes (98304, 983040).
    const double x = page.x, y = m_pageHeight - page.y;
    const double scale = m_file.page_factor() * WT_XAML_File::kLogicalPerPageUnit;
    const double lx = (x * m(0, 0) + y * m(1, 0) + m(2, 0)) * scale;
    const double ly = (x * m(0, 1) + y * m(1, 1) + m(2, 1)) * scale;
    const auto rounded = [](double value) {
      // Tested before the conversion, as rounding a double that does not fit into 32 bits would
      // give a meaningless value.
      if (!std::isfinite(value) ||
          std::fabs(value) > double(std::numeric_limits<std::int32_t>::max()))
        corrupt();
      return std::int32_t(std::llround(value));
    };
    return {rounded(lx), rounded(ly)};
  }

  // A direction of the element's space in logical units (y up).
  WT_Point2D logicalDirection(const Affine& transform, WT_Point2D v) const {
    const WT_Point2D page = transform.applyLinear(v);
    const WT_Matrix2D& m = m_file.page_transform();
    // A direction has no position, so y is only negated here, without the page height, and row 2
    // of the matrix is left out.
    const double x = page.x, y = -page.y;
    const double scale = m_file.page_factor() * WT_XAML_File::kLogicalPerPageUnit;
    return {(x * m(0, 0) + y * m(1, 0)) * scale, (x * m(0, 1) + y * m(1, 1)) * scale};
  }

  // How much a length of the element's space grows on the way to logical units.
  double lengthScale(const Affine& transform) const {
    const WT_Point2D u = logicalDirection(transform, {1, 0});
    const WT_Point2D v = logicalDirection(transform, {0, 1});
    // The root of the area that a unit square grows to, which gives one factor even for uneven
    // scaling: 2 across and 8 along give 4.
    return std::sqrt(std::fabs(u.x * v.y - u.y * v.x));
  }

  std::vector<WT_Logical_Point> logicalPoints(const Figure& figure, const Affine& transform,
                                              bool closing) const {
    std::vector<WT_Logical_Point> points;
    points.reserve(figure.points.size() + 1);
    for (const WT_Point2D& p : figure.points)
      points.push_back(logical(transform.apply(p)));
    // Only outlines ask for closing; filled shapes are passed on open. The first point is not
    // repeated if rounding has already made both ends equal.
    if (closing && figure.closed && points.front() != points.back())
      points.push_back(points.front());
    return points;
  }

  void emit(std::unique_ptr<WT_Object> object) { m_queue.push_back(std::move(object)); }

  void useColor(WT_RGBA32 rgba) {
    // m_color is empty until the page sets its first colour, so that one is emitted whatever
    // colour the extension stream left behind.
    if (m_color && *m_color == rgba)
      return;
    m_color = rgba;
    emit(std::make_unique<WT_Color>(rgba));
  }

  void canvas(const Node& node, const Affine& parent) {
    const Affine transform = renderTransform(node).then(parent);
    const std::string* clip = node.attribute("Clip");
    const bool clipped = clip && !isResourceReference(*clip);
    if (clipped) {
      std::vector<std::int32_t> counts;
      std::vector<WT_Logical_Point> points;
      for (const Figure& figure : PathGeometry(*clip).parse()) {
        // Fewer than three points enclose no area and add nothing to the clip.
        if (figure.points.size() < 3)
          continue;
        const std::vector<WT_Logical_Point> contour = logicalPoints(figure, transform, false);
        counts.push_back(std::int32_t(contour.size()));
        points.insert(points.end(), contour.begin(), contour.end());
      }
      WT_Viewport viewport(u"", WT_Contour_Set(std::move(counts), std::move(points)));
      // A copy is kept for nested canvases, because the viewport itself is moved into the queue on
      // the next line.
      m_viewports.push_back(viewport);
      emit(std::make_unique<WT_Viewport>(std::move(viewport)));
    }
    walkChildren(node, transform);
    if (clipped) {
      m_viewports.pop_back();
      // When the canvas ends, the clip of the nearest clipped canvas around it is put back, or a
      // default viewport if there is none.
      emit(std::make_unique<WT_Viewport>(m_viewports.empty() ? WT_Viewport() : m_viewports.back()));
    }
  }

  // Emits the fill before the stroke, so that the outline lies on top. An invisible colour emits
  // nothing, and only a solid brush can stroke.
  void path(const Node& node, const Affine& parent) {
    const Affine transform = renderTransform(node).then(parent);
    const std::string* data = node.attribute("Data");
    if (!data || isResourceReference(*data))
      return;
    std::vector<Figure> figures = PathGeometry(*data).parse();
    std::erase_if(figures, [](const Figure& figure) { return figure.points.size() < 2; });
    if (figures.empty())
      return;

    const Brush fill = brushOf(node, "Fill");
    if (fill.kind == Brush::Solid && fill.color.alpha != 0) {
      useColor(fill.color);
      // A single figure becomes a polygon. Several go into one contour set rather than separate
      // polygons, so that inner figures can act as holes.
      if (figures.size() == 1) {
        emit(std::make_unique<WT_Polygon>(logicalPoints(figures[0], transform, false)));
      } else {
        std::vector<std::int32_t> counts;
        std::vector<WT_Logical_Point> points;
        for (const Figure& figure : figures) {
          const std::vector<WT_Logical_Point> contour = logicalPoints(figure, transform, false);
          counts.push_back(std::int32_t(contour.size()));
          points.insert(points.end(), contour.begin(), contour.end());
        }
        emit(std::make_unique<WT_Contour_Set>(std::move(counts), std::move(points)));
      }
    } else if (fill.kind == Brush::Image) {
      image(*fill.image, figures, transform);
    }

    const Brush stroke = brushOf(node, "Stroke");
    if (stroke.kind == Brush::Solid && stroke.color.alpha != 0) {
      useColor(stroke.color);
      const double thickness = numberAttribute(node, "StrokeThickness", 1.0);
      const double weight = std::fabs(thickness) * lengthScale(transform);
      if (!std::isfinite(weight) || weight > double(std::numeric_limits<std::int32_t>::max()))
        corrupt();
      const std::int32_t logicalWeight = std::int32_t(std::llround(weight));
      // Like the colour, the weight is emitted only when it differs from the last one. With no
      // scaling and factor 1, a thickness of 1 is 1024 logical units.
      if (!m_weight || *m_weight != logicalWeight) {
        m_weight = logicalWeight;
        emit(std::make_unique<WT_Line_Weight>(logicalWeight));
      }
      for (const Figure& figure : figures)
        emit(std::make_unique<WT_Polyline>(logicalPoints(figure, transform, true)));
    }
  }

  // Places a picture in the upright rectangle around its corners. A missing, unreadable or
  // unrecognised picture emits nothing and the page goes on, but a damaged Viewport is still
  // corrupt.
  void image(const Node& brush, const std::vector<Figure>& figures, const Affine& transform) {
    const std::string* source = brush.attribute("ImageSource");
    WT_OpcResourceMaterializer* parts = m_file.opc_resource_materializer();
    if (!source || source->empty() || isResourceReference(*source) || !parts)
      return;
    // The picture's rectangle: the brush's viewport, else the path's extent.
    std::vector<WT_Point2D> corners;
    if (const std::string* viewport = brush.attribute("Viewport")) {
      const std::vector<double> rect = numbers(*viewport, 4);
      corners = {{rect[0], rect[1]},
                 {rect[0] + rect[2], rect[1]},
                 {rect[0], rect[1] + rect[3]},
                 {rect[0] + rect[2], rect[1] + rect[3]}};
    } else {
      for (const Figure& figure : figures)
        corners.insert(corners.end(), figure.points.begin(), figure.points.end());
    }
    // Starts inside out, so the first corner sets both ends. The corners are transformed before
    // they are compared because a rotation or the flip of y changes which one is smallest.
    WT_Logical_Point min{std::numeric_limits<std::int32_t>::max(),
                         std::numeric_limits<std::int32_t>::max()};
    WT_Logical_Point max{std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::min()};
    for (const WT_Point2D& corner : corners) {
      const WT_Logical_Point p = logical(transform.apply(corner));
      min = {std::min(min.x, p.x), std::min(min.y, p.y)};
      max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }

    std::unique_ptr<DWFInputStream> stream;
    if (parts->getPartInputStream(DWFString::fromUtf8(*source), &stream) !=
            WT_Opc_Result::Success ||
        !stream)
      return;
    std::vector<std::uint8_t> bytes;
    try {
      bytes = readAll(*stream);
    } catch (const DWFException&) {
      return;
    }
    // The size is taken before the insertion, so the first source gets 0 and the next 1. A source
    // that was seen before keeps its number, as emplace leaves the old entry in place.
    const std::int32_t identifier =
        m_imageIds.emplace(*source, std::int32_t(m_imageIds.size())).first->second;
    std::uint16_t columns = 0, rows = 0;
    if (isPng(bytes, columns, rows))
      emit(std::make_unique<WT_PNG_Group4_Image>(rows, columns, WT_PNG_Group4_Image::PNG,
                                                 identifier, nullptr, std::move(bytes), min, max));
    else if (isJpeg(bytes, columns, rows))
      emit(std::make_unique<WT_Image>(rows, columns, WT_Image::JPEG, identifier, nullptr,
                                      std::move(bytes), min, max));
  }

  void glyphs(const Node& node, const Affine& parent) {
    const Affine transform = renderTransform(node).then(parent);
    const std::string* unicode = node.attribute("UnicodeString");
    std::string_view text = unicode ? std::string_view(*unicode) : std::string_view();
    // A leading "{}" is the XAML escape for text that itself starts with a brace, and is not part
    // of the text.
    if (text.substr(0, 2) == "{}")
      text.remove_prefix(2);
    if (text.empty())
      return;
    // The fallback of 0 makes a missing size corrupt, just like one of zero or below.
    const double em = numberAttribute(node, "FontRenderingEmSize", 0);
    if (em <= 0)
      corrupt();
    const WT_Point2D origin{numberAttribute(node, "OriginX", 0),
                            numberAttribute(node, "OriginY", 0)};

    const Brush fill = brushOf(node, "Fill");
    if (fill.kind == Brush::Solid)
      useColor(fill.color);

    const WT_Point2D across = logicalDirection(transform, {1, 0});
    // The page's y runs down, so "up" is -1 in the space of the element.
    const WT_Point2D up = logicalDirection(transform, {0, -1});
    const double width = std::hypot(across.x, across.y);
    const double height = std::hypot(up.x, up.y);
    const double fontHeight = em * height;
    if (!std::isfinite(fontHeight) || fontHeight > double(std::numeric_limits<std::int32_t>::max()))
      corrupt();
    WT_Font font;
    if (const std::string* uri = node.attribute("FontUri")) {
      std::string_view name(*uri);
      // Leaves the file name without folder and extension: "/Fonts/A.odttf" gives "A". Without a
      // slash, npos + 1 wraps to 0 and nothing is removed.
      name.remove_prefix(std::min(name.size(), name.find_last_of('/') + 1));
      name = name.substr(0, name.find_last_of('.'));
      font.font_name().set(DWFString::fromUtf8(name).str());
    }
    font.height().set(std::int32_t(std::llround(fontHeight)));
    double angle = std::atan2(across.y, across.x);
    // atan2 gives -π to π; negative angles are raised by a full turn because the rotation is
    // stored unsigned.
    if (angle < 0)
      angle += 2 * std::numbers::pi;
    font.rotation().set(std::uint16_t(std::lround(angle / (2 * std::numbers::pi) * 65636) % 65636));
    // A width scale of 1024 means the same scaling across and up. A flat transform has no height
    // to divide by and leaves the font's own value.
    if (height > 0)
      font.width_scale().set(
          std::uint16_t(std::clamp<long>(std::lround(width / height * 1024), 0, 0xFFFF)));
    if (const std::string* style = node.attribute("StyleSimulations")) {
      std::uint8_t flags = 0;
      if (style->find("Bold") != std::string::npos)
        flags |= WT_Font_Option_Style::Bold;
      if (style->find("Italic") != std::string::npos)
        flags |= WT_Font_Option_Style::Italic;
      font.style().set(flags);
    }
    emit(std::make_unique<WT_Font>(font));

    auto object = std::make_unique<WT_Text>(logical(transform.apply(origin)),
                                            WT_String(DWFString::fromUtf8(text).str()));
    if (const std::string* indices = node.attribute("Indices")) {
      std::optional<double> advance = advances(*indices);
      if (advance) {
        // Advances are hundredths of the em: a sum of 250 at size 12 makes a run of 30 page units.
        // The bounds go around from the origin along the baseline, then up by one em and back.
        const double run = *advance / 100 * em;
        object->set_text_bounds({logical(transform.apply(origin)),
                                 logical(transform.apply({origin.x + run, origin.y})),
                                 logical(transform.apply({origin.x + run, origin.y - em})),
                                 logical(transform.apply({origin.x, origin.y - em}))});
      }
    }
    emit(std::move(object));
  }

  // The sum of the glyphs' advances (in hundredths of the em size) when every glyph gives one.
  // Each entry: an optional cluster "(m:n)", then index, advance, u offset, v offset.
  static std::optional<double> advances(std::string_view indices) {
    double total = 0;
    bool every = true;
    std::size_t glyphCount = 0;
    while (true) {
      const std::size_t end = indices.find(';');
      std::string_view entry = indices.substr(0, end);
      if (!entry.empty() && entry.front() == '(') {
        const std::size_t close = entry.find(')');
        if (close == std::string_view::npos)
          corrupt();
        entry.remove_prefix(close + 1);
      }
      std::vector<std::string_view> fields;
      for (std::size_t at = 0;;) {
        const std::size_t comma = entry.find(',', at);
        fields.push_back(entry.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos)
          break;
        at = comma + 1;
      }
      if (fields.size() > 4)
        corrupt();
      // Fields that are not used must still be numbers, or the page is corrupt; blank ones are
      // allowed.
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].find_first_not_of(" \t") != std::string_view::npos)
          (void)numbers(fields[i], 1);
      if (fields.size() >= 2 && fields[1].find_first_not_of(" \t") != std::string_view::npos)
        total += numbers(fields[1], 1)[0];
      else
        every = false;
      ++glyphCount;
      if (end == std::string_view::npos)
        break;
      indices.remove_prefix(end + 1);
    }
    if (!every || glyphCount == 0)
      return std::nullopt;
    return total;
  }

  WT_XAML_File& m_file;
  std::unique_ptr<W2dReader> m_extension;
  bool m_pageRead = false;
  double m_pageHeight = 0;
  std::deque<std::unique_ptr<WT_Object>> m_queue;
  std::optional<WT_RGBA32> m_color;
  std::optional<std::int32_t> m_weight;
  // The clips of the canvases now open, innermost last.
  std::vector<WT_Viewport> m_viewports;
  std::map<std::string, std::int32_t> m_imageIds;
};

// The open action that the WT_XAML_File constructor installs; the cast relies on the file being of
// that class.
WT_Result openXamlFile(WT_File& file) {
  return static_cast<WT_XAML_File&>(file).xaml_stream() ? WT_Result::Success
                                                        : WT_Result::Stream_Error;
}

} // namespace

} // namespace lumdex::dwf

WT_XAML_File::WT_XAML_File() {
  set_stream_open_action(lumdex::dwf::openXamlFile);
}

WT_XAML_File::~WT_XAML_File() = default;

// Has to be called before the page is read, since its points are converted with these values at
// that time. The paper size is stored only, and XamlReader does not use it.
void WT_XAML_File::set_page_setup(const WT_Matrix2D& transform, double paperWidth,
                                  double paperHeight, double factor) {
  m_pageTransform = transform;
  m_paperWidth = paperWidth;
  m_paperHeight = paperHeight;
  m_factor = factor;
}

// The reader keeps a reference to this file, so the file must live longer than the source it
// returns.
std::unique_ptr<lumdex::dwf::ObjectSource> WT_XAML_File::create_source() {
  return std::make_unique<lumdex::dwf::XamlReader>(*this);
}

WT_File* WT_XAML_Class_Factory::Create_File() {
  return new WT_XAML_File();
}

void WT_XAML_Class_Factory::Destroy(WT_File* file) {
  delete file;
}
