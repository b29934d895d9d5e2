// The SHX shape interpreter: runs a character's byte code into polylines, three-point arcs and
// circles with its advance and box, and the font's glyph cache and drawing on top of it.

#include "database/entities/fonts/OdShxFont.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <tuple>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kScaleTolerance = 1e-10;
constexpr double kPointTolerance = 1e-10;
// Deeper sub-shapes are refused: at most four nested levels.
constexpr int kMaxDepth = 3;

// clang-format off
constexpr double kVectorDirections[16][2] = {
    {1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},  {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
    {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5},
};
// clang-format on

bool samePoint(const OdGePoint3d& first, const OdGePoint3d& second) {
  return std::fabs(first.x - second.x) <= kPointTolerance &&
         std::fabs(first.y - second.y) <= kPointTolerance;
}
} // namespace

// The interpreter's state for one glyph build.
class OdShxShapeRenderer {
public:
  // A null output means measure only: pen, box and m_drewSomething are still worked out, but
  // m_output is not touched because m_recordGeometry is false.
  OdShxShapeRenderer(const OdShxFont& font, const OdCharProperties& properties, bool penUpInBox,
                     OdShxGlyph* output)
      : m_properties(properties), m_penUpInBox(penUpInBox), m_fontKind(font.flags()),
        m_output(output), m_recordGeometry(output != nullptr) {}

  OdResult drawShape(OdShxFont& font, OdUInt16 code, OdGePoint2d& end, bool isSubShape);

  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  OdGePoint2d m_pen;
  // Set by a line of at least two points and by an arc; a dot widens the box without setting it.
  // getGlyph uses the box only when this is set.
  bool m_drewSomething = false;
  // Inverted limits, so that the first point sets both corners.
  OdGePoint2d m_boxMin{1e50, 1e50};
  OdGePoint2d m_boxMax{-1e50, -1e50};

private:
  OdUInt8 nextByte(const std::vector<OdUInt8>& data) {
    if (m_cursor < 0 || m_cursor >= static_cast<OdInt64>(data.size()))
      throw OdError(eInvalidIndex);
    return data[static_cast<std::size_t>(m_cursor++)];
  }
  OdInt8 nextSigned(const std::vector<OdUInt8>& data) {
    return static_cast<OdInt8>(nextByte(data));
  }
  // Two-byte numbers inside definitions are high byte first.
  OdUInt16 nextWord(const std::vector<OdUInt8>& data) {
    // Read in its own statement, since the operands of | have no fixed order. The bytes 01 02 give
    // 258.
    const OdUInt16 high = nextByte(data);
    return static_cast<OdUInt16>((high << 8) | nextByte(data));
  }

  bool boxed() const { return m_penDown || m_penUpInBox; }
  void extendBox(const OdGePoint2d& point) {
    m_boxMin.x = std::min(m_boxMin.x, point.x);
    m_boxMin.y = std::min(m_boxMin.y, point.y);
    m_boxMax.x = std::max(m_boxMax.x, point.x);
    m_boxMax.y = std::max(m_boxMax.y, point.y);
  }
  void startAt(const OdGePoint2d& point);
  void lineTo(const OdGePoint2d& point);
  void flush();
  // Starts a new polyline at the pen each time; flush() joins it to the previous one when the ends
  // meet.
  void move(double dx, double dy) {
    const OdGePoint2d target(m_pen.x + dx * m_scaleX, m_pen.y + dy * m_scaleY);
    startAt(m_pen);
    lineTo(target);
  }
  void arcTo(const OdGePoint2d& center, double radius, double from, double to);
  void octantArc(OdUInt8 startOffset, OdUInt8 endOffset, double radius, OdInt8 spec,
                 bool fractional);
  void bulgeArc(double dx, double dy, OdInt8 bulge);
  OdResult subShape(OdShxFont& font, const std::vector<OdUInt8>& data);
  OdResult runSubShape(OdShxFont& font, OdUInt16 code, bool isSubShape);
  void skipCommand(const std::vector<OdUInt8>& data);

  OdCharProperties m_properties;
  bool m_penUpInBox;
  OdUInt32 m_fontKind;
  OdShxGlyph* m_output;
  bool m_recordGeometry;
  bool m_produceGeometry = true;
  bool m_penDown = true;
  // Nested shapes share m_cursor, so the caller's place in its own byte code waits here.
  std::vector<OdInt64> m_returnStack;
  // Shared by a shape and its sub-shapes; drawShape does not clear it between them.
  std::vector<OdGePoint2d> m_positionStack;
  std::vector<OdGePoint3d> m_polyline;
  OdInt64 m_cursor = 0;
  int m_depth = 0;
};

// Ends the pending polyline and opens a new one at the point, also with the pen up: a lone point
// is thrown away by the next flush.
void OdShxShapeRenderer::startAt(const OdGePoint2d& point) {
  if (boxed())
    extendBox(point);
  if (m_produceGeometry) {
    flush();
    m_polyline.emplace_back(point.x, point.y, 0.0);
  }
  m_pen = point;
}

// With the pen up just the pen position moves, except in a box-only build, where m_penUpInBox
// makes the move count like a drawn one.
void OdShxShapeRenderer::lineTo(const OdGePoint2d& point) {
  if (boxed()) {
    extendBox(point);
    if (m_produceGeometry)
      m_polyline.emplace_back(point.x, point.y, 0.0);
  }
  m_pen = point;
}

void OdShxShapeRenderer::flush() {
  if (m_polyline.size() >= 2) {
    m_drewSomething = true;
    if (m_recordGeometry) {
      OdPolyPolygon3d& outline = m_output->outline;
      std::size_t first = 0;
      // A polyline that begins where the outline last ended continues it without the shared point:
      // lines (0,0)-(4,0) and (4,0)-(4,3) become three points, not four.
      if (!outline.m_points.isEmpty() && samePoint(outline.m_points.last(), m_polyline.front()))
        first = 1;
      else
        outline.startPolyline();
      for (std::size_t i = first; i < m_polyline.size(); ++i)
        outline.appendPoint(m_polyline[i]);
    }
  }
  m_polyline.clear();
}

// Works counter-clockwise in radians and needs from below to; the callers swap the ends of a
// clockwise arc and add a full turn where needed. Moving m_pen is left to them.
void OdShxShapeRenderer::arcTo(const OdGePoint2d& center, double radius, double from, double to) {
  const auto pointAt = [&](double angle) {
    return OdGePoint2d(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
  };
  if (boxed()) {
    extendBox(pointAt(from));
    // The two ends are not enough for the box: a sweep from 0.1 to 2.0 also passes the top at
    // 1.571, while the next extreme, 3.142, lies beyond it.
    extendBox(pointAt(to));
    // The axis extremes that the sweep passes.
    for (double extreme = std::ceil(from / (kPi / 2)) * (kPi / 2); extreme < to; extreme += kPi / 2)
      extendBox(pointAt(extreme));
    m_drewSomething = true;
  }
  if (!m_produceGeometry)
    return;
  flush();
  if (!m_recordGeometry)
    return;
  const double sweep = to - from;
  // The ends of a full turn coincide and three points would no longer fix the arc, so it is stored
  // as a circle.
  if (std::fabs(sweep - kTwoPi) <= 1e-10) {
    m_output->circles.push_back({center, radius});
    return;
  }
  m_output->arcs.push_back({pointAt(from), pointAt(from + sweep / 2), pointAt(to)});
}

// The sign of spec gives the direction, bits 4 to 6 of its magnitude the start octant and the low
// four bits the number of octants, 0 meaning all 8. Spec 0x12 runs from octant 1 to 3, that is 45
// to 135 degrees; -0x12 runs clockwise from octant 1 to 7.
void OdShxShapeRenderer::octantArc(OdUInt8 startOffset, OdUInt8 endOffset, double radius,
                                   OdInt8 spec, bool fractional) {
  const bool clockwise = spec < 0;
  const int magnitude = (clockwise ? -static_cast<int>(spec) : spec) & 0x7F;
  const int startOctant = (magnitude >> 4) & 7;
  int count = magnitude & 0x0F;
  if (count == 0)
    count = 8;
  // With an end offset the last octant is partial, so it is taken off the count and the offset
  // adds its part: start octant 0, count 2 and end offset 128 end at octant 1.5, or 67.5 degrees.
  if (fractional && endOffset != 0)
    --count;
  // The added 8 keeps the octant in 0 to 7, because % gives a negative remainder when a clockwise
  // arc passes octant 0.
  const int endOctant = ((clockwise ? startOctant - count : startOctant + count) % 8 + 8) % 8;
  const double a = startOffset / 256.0;
  const double b = endOffset / 256.0;
  const double start = (clockwise ? startOctant - a : startOctant + a) * kPi / 4;
  const double end = (clockwise ? endOctant - b : endOctant + b) * kPi / 4;
  const OdGePoint2d center(m_pen.x - std::cos(start) * m_scaleX * radius,
                           m_pen.y - std::sin(start) * m_scaleY * radius);
  double from = clockwise ? end : start;
  double to = clockwise ? start : end;
  // The added turn covers arcs that cross angle 0 and, with equal angles, makes the full circle
  // that arcTo recognises by its sweep.
  if (from >= to)
    to += kTwoPi;
  // Arcs are drawn whatever the pen state: the pen is forced down so that arcTo counts the box and
  // the drawing, then put back.
  const bool penDown = m_penDown;
  m_penDown = true;
  arcTo(center, radius * m_scaleX, from, to);
  m_penDown = penDown;
  m_pen = OdGePoint2d(center.x + std::cos(end) * m_scaleX * radius,
                      center.y + std::sin(end) * m_scaleY * radius);
}

void OdShxShapeRenderer::bulgeArc(double dx, double dy, OdInt8 bulge) {
  const OdGePoint2d start = m_pen;
  const OdGePoint2d end(m_pen.x + dx * m_scaleX, m_pen.y + dy * m_scaleY);
  // A zero bulge has no sagitta to divide by, so it becomes a plain line, which unlike an arc
  // follows the pen state.
  if (bulge == 0) {
    startAt(start);
    lineTo(end);
    return;
  }
  const double chordX = end.x - start.x;
  const double chordY = end.y - start.y;
  const double chord = std::hypot(chordX, chordY);
  // A zero chord has no circle through its points: nothing is drawn and the pen stays.
  if (chord <= kPointTolerance)
    return;
  // Right-hand normal of the chord; a positive bulge bends that way and so turns
  // counter-clockwise from start to end.
  const double rightX = chordY / chord;
  const double rightY = -chordX / chord;
  // A bulge of 127 gives half the chord, a semicircle: chord 10 has sagitta 5 and radius (25 + 25)
  // / 10 = 5.
  const double sagitta = chord * bulge / 254.0;
  const double halfChord = chord / 2;
  const double radius = (halfChord * halfChord + sagitta * sagitta) / (2 * std::fabs(sagitta));
  // Signed distance of the centre from the chord's middle along the right-hand normal. Chord 254
  // with bulge 50 has sagitta 50 and radius 186.29, so the centre lies 136.29 to the left.
  const double along = sagitta - std::copysign(radius, sagitta);
  const OdGePoint2d center((start.x + end.x) / 2 + rightX * along,
                           (start.y + end.y) / 2 + rightY * along);
  const double startAngle = std::atan2(start.y - center.y, start.x - center.x);
  const double endAngle = std::atan2(end.y - center.y, end.x - center.x);
  double from = bulge > 0 ? startAngle : endAngle;
  double to = bulge > 0 ? endAngle : startAngle;
  if (to <= from)
    to += kTwoPi;
  const bool penDown = m_penDown;
  m_penDown = true;
  arcTo(center, radius, from, to);
  m_penDown = penDown;
  // Set to the commanded end point, not to one taken from the circle, so the circle's rounding
  // does not add up along a run of arcs.
  m_pen = end;
}

// Runs another shape in the middle of the current one. drawShape moves m_cursor, so the place in
// the caller's bytes is saved before and restored after, for success and error results alike.
OdResult OdShxShapeRenderer::runSubShape(OdShxFont& font, OdUInt16 code, bool isSubShape) {
  m_returnStack.push_back(m_cursor);
  OdGePoint2d end;
  OdResult result = drawShape(font, code, end, isSubShape);
  m_cursor = m_returnStack.back();
  m_returnStack.pop_back();
  if (result == eOk || !(m_fontKind & OdFont::kBigFont) || !font.companionFont())
    return result;

  // A sub-shape the big font lacks comes from the companion font, scaled to this font's height;
  // it adds geometry but no box.
  auto* companion = dynamic_cast<OdShxFont*>(font.companionFont());
  // A companion that is no SHX font cannot be run here, so the big font's own error stands.
  if (!companion)
    return result;
  // Both renderers append to the same output, so the lines pending here go in first.
  flush();
  OdShxShapeRenderer second(*companion, m_properties, m_penUpInBox, m_output);
  second.m_recordGeometry = m_recordGeometry;
  second.m_produceGeometry = m_produceGeometry;
  second.m_pen = m_pen;
  // A height of about 0 counts as 1 to keep the ratio finite. Height 8 for the big font and 6 for
  // the companion enlarge the sub-shape by 1.333.
  const double ownAbove = std::fabs(font.getAbove()) < 1e-10 ? 1.0 : font.getAbove();
  const double otherAbove = std::fabs(companion->getAbove()) < 1e-10 ? 1.0 : companion->getAbove();
  second.m_scaleX = m_scaleX * ownAbove / otherAbove;
  second.m_scaleY = m_scaleY * ownAbove / otherAbove;
  result = second.drawShape(*companion, code, end, isSubShape);
  m_pen = end;
  return result;
}

// The operand depends on the font kind: two bytes in a Unicode font, one in a shape font, and in a
// big font one nonzero byte or a 0 that opens the extended form.
OdResult OdShxShapeRenderer::subShape(OdShxFont& font, const std::vector<OdUInt8>& data) {
  if (m_fontKind & OdFont::kUnifont)
    return runSubShape(font, nextWord(data), true);
  if (!(m_fontKind & OdFont::kBigFont))
    return runSubShape(font, nextByte(data), true);
  const OdUInt8 first = nextByte(data);
  if (first != 0)
    return runSubShape(font, first, false);

  // Extended form: number, origin and cell size, under a saved scale and pen.
  const OdUInt16 code = nextWord(data);
  const OdInt8 originX = nextSigned(data);
  const OdInt8 originY = nextSigned(data);
  const OdUInt8 width = nextByte(data);
  const OdUInt8 height = nextByte(data);
  const double savedScaleX = m_scaleX;
  const double savedScaleY = m_scaleY;
  const OdGePoint2d savedPen = m_pen;
  m_pen = OdGePoint2d(m_pen.x + originX, m_pen.y + originY);
  // The cast rests on the kind bits: a font with kBigFont must be an OdShxBigFont, as
  // createFromStream makes it.
  auto* bigFont = static_cast<OdShxBigFont*>(&font);
  // The cell size over the font's own size replaces the current scale instead of multiplying it:
  // width 12 in a font of width 16 gives 0.75. A font size of 0 leaves the scale as it is.
  if (bigFont->bigFontWidth() != 0)
    m_scaleX = static_cast<double>(width) / bigFont->bigFontWidth();
  if (bigFont->bigFontHeight() != 0)
    m_scaleY = static_cast<double>(height) / bigFont->bigFontHeight();
  const OdResult result = runSubShape(font, code, true);
  // Put back for an error result too, so the extended form changes neither the caller's pen nor
  // its scale.
  m_scaleX = savedScaleX;
  m_scaleY = savedScaleY;
  m_pen = savedPen;
  return result;
}

// Moves m_cursor past one command without running it, so a change to a command's operands in
// drawShape needs the same change here. The plain additions are unchecked; the next nextByte()
// finds a cursor outside the data.
void OdShxShapeRenderer::skipCommand(const std::vector<OdUInt8>& data) {
  // Code 14 skips the command after it: a run of them is walked here, not by recursion.
  OdUInt8 command = nextByte(data);
  while (command == 14)
    command = nextByte(data);
  switch (command) {
  case 3:
  case 4:
    m_cursor += 1;
    break;
  case 7:
    m_cursor += (m_fontKind & OdFont::kUnifont) ? 2 : 1;
    break;
  case 8:
  case 10:
    m_cursor += 2;
    break;
  case 9:
    while (true) {
      const OdUInt8 dx = nextByte(data);
      const OdUInt8 dy = nextByte(data);
      if (dx == 0 && dy == 0)
        break;
    }
    break;
  case 11:
    m_cursor += 5;
    break;
  case 12:
    m_cursor += 3;
    break;
  case 13:
    while (true) {
      const OdUInt8 dx = nextByte(data);
      const OdUInt8 dy = nextByte(data);
      // The closing pair has no bulge byte, so it is tested before that byte is skipped.
      if (dx == 0 && dy == 0)
        break;
      m_cursor += 1;
    }
    break;
  default:
    break;
  }
}

// Finds the definition, skips its name and runs commands until a 0 byte or an error from a
// sub-shape. Sub-shapes come back here through subShape and runSubShape and share the pen, the
// scale and the position stack. The end argument receives the last pen position and stays
// untouched when the shape is missing.
OdResult OdShxShapeRenderer::drawShape(OdShxFont& font, OdUInt16 code, OdGePoint2d& end,
                                       bool isSubShape) {
  const OdShxShapeEntry* shape = nullptr;
  {
    // The lock covers just the lookup in the font being run, which can be a companion. For the
    // font itself getGlyph already holds it, so OdMutex has to let the same thread lock again.
    OdMutexAutoLock<OdMutex> lock(font.m_mutex);
    shape = font.findShape(code);
  }
  // m_depth is 0 for the outermost shape, so three levels of sub-shapes below it run and a fourth
  // gives eKeyNotFound.
  if (!shape || m_depth > kMaxDepth)
    return eKeyNotFound;
  ++m_depth;
  const std::vector<OdUInt8>& data = font.m_data;
  // Each shape starts with the pen down, and the pen state a sub-shape ends with is the one its
  // caller goes on with.
  m_penDown = true;
  m_cursor = shape->offset;
  while (nextByte(data) != 0) {
  }

  OdResult result = eOk;
  bool previousWasPenDown = false;
  for (OdUInt8 command = nextByte(data); command != 0 && result == eOk; command = nextByte(data)) {
    // Command 2 needs to know whether command 1 came directly before it: that pair marks a dot,
    // which widens the box without adding a line.
    const bool afterPenDown = previousWasPenDown;
    previousWasPenDown = command == 1;
    switch (command) {
    case 1:
      m_penDown = true;
      break;
    case 2:
      m_penDown = false;
      if (afterPenDown)
        extendBox(m_pen); // a dot
      break;
    // Scale changes outlast the shape: a 3 with factor 2 halves the scale until a matching 4
    // brings it back, and getGlyph carries what is left to the next character.
    case 3: {
      // A factor of 0 counts as 1.
      const OdUInt8 factor = nextByte(data);
      m_scaleX /= factor ? factor : 1;
      m_scaleY /= factor ? factor : 1;
      break;
    }
    case 4: {
      const OdUInt8 factor = nextByte(data);
      m_scaleX *= factor;
      m_scaleY *= factor;
      break;
    }
    case 5:
      m_positionStack.push_back(m_pen);
      break;
    case 6:
      // A pop without a push is ignored. The jump back draws nothing, as the next line command
      // starts at the new pen position.
      if (!m_positionStack.empty()) {
        m_pen = m_positionStack.back();
        m_positionStack.pop_back();
      }
      break;
    case 7:
      result = subShape(font, data);
      break;
    case 8: {
      const OdInt8 dx = nextSigned(data);
      const OdInt8 dy = nextSigned(data);
      move(dx, dy);
      break;
    }
    // One startAt for the whole run makes its points a single polyline.
    case 9: {
      startAt(m_pen);
      while (true) {
        const OdInt8 dx = nextSigned(data);
        const OdInt8 dy = nextSigned(data);
        if (dx == 0 && dy == 0)
          break;
        lineTo(OdGePoint2d(m_pen.x + dx * m_scaleX, m_pen.y + dy * m_scaleY));
      }
      break;
    }
    case 10: {
      const OdUInt8 radius = nextByte(data);
      octantArc(0, 0, radius, nextSigned(data), false);
      break;
    }
    case 11: {
      const OdUInt8 startOffset = nextByte(data);
      const OdUInt8 endOffset = nextByte(data);
      const OdUInt16 radius = nextWord(data);
      octantArc(startOffset, endOffset, radius, nextSigned(data), true);
      break;
    }
    // dx and dy are read in statements of their own, because the order in which arguments are
    // evaluated is not fixed.
    case 12: {
      const OdInt8 dx = nextSigned(data);
      const OdInt8 dy = nextSigned(data);
      bulgeArc(dx, dy, nextSigned(data));
      break;
    }
    case 13:
      while (true) {
        const OdInt8 dx = nextSigned(data);
        const OdInt8 dy = nextSigned(data);
        if (dx == 0 && dy == 0)
          break;
        bulgeArc(dx, dy, nextSigned(data));
      }
      break;
    // The next command runs just in vertical text and when isSubShape is false; otherwise it is
    // skipped with its operands.
    case 14:
      if (!(m_properties.isVertical() && !isSubShape))
        skipCommand(data);
      break;
    default: {
      // The high four bits are the length and the low four the direction: 0x41 is length 4 in
      // direction 1, a move by (4, 2) before scaling.
      const double length = command >> 4;
      const double* direction = kVectorDirections[command & 0x0F];
      move(direction[0] * length, direction[1] * length);
      break;
    }
    }
  }
  end = m_pen;
  flush();
  --m_depth;
  return result;
}

// Builds a glyph once per variant and hands out the cached record afterwards, unless a carried
// scale or a box-only request outside extents mode calls for a new build. The pointer can lead
// into the font's map, where a later build may overwrite the record, so drawGlyph and
// getCharMetrics keep m_mutex locked while they use it.
const OdShxGlyph* OdShxFont::getGlyph(OdChar character, const OdCharProperties& properties,
                                      bool extentsMode, OdShxGlyph* callerRecord) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  // Most fonts never leave a scale: the thread's id is looked up only while some thread has one.
  if (character == 0) {
    if (!m_carriedScales.empty())
      m_carriedScales.erase(std::this_thread::get_id());
    return nullptr;
  }
  std::map<OdUInt16, OdShxShapeEntry>& map = shapes();
  auto found = map.find(character);
  if (found == map.end())
    found = map.find(u'?');
  if (found == map.end())
    return nullptr;
  // The code that was found, which is '?' for a missing character.
  const OdUInt16 code = found->first;
  OdShxShapeEntry& entry = found->second;

  const bool boxOnly = properties.isBoxOnly();
  // A box-only variant sits one above its plain one: vertical box-only is 2 + 1 = 3.
  const int variant = (properties.isVertical() ? kShxVertical : kShxHorizontal) + (boxOnly ? 1 : 0);
  OdShxGlyph* record = &entry.glyphs[variant];
  bool reusable = record->valid && (!boxOnly || extentsMode);
  double scaleX = 1.0;
  double scaleY = 1.0;
  if (!m_carriedScales.empty()) {
    const auto carried = m_carriedScales.find(std::this_thread::get_id());
    if (carried != m_carriedScales.end())
      std::tie(scaleX, scaleY) = carried->second;
  }
  const bool scaled =
      std::fabs(scaleX - 1.0) > kScaleTolerance || std::fabs(scaleY - 1.0) > kScaleTolerance;
  // A glyph built under a carried scale fits this one call, so it goes to the scratch or the
  // caller's record and leaves the cached variants alone.
  if (scaled) {
    reusable = false;
    record = (boxOnly && !extentsMode && callerRecord) ? callerRecord : &entry.glyphs[kShxScratch];
  }
  if (reusable)
    return record;

  // Cleared before the build, so a record left half built by an exception is not reused.
  record->valid = false;
  record->outline.clear();
  record->arcs.clear();
  record->circles.clear();
  // A box-only build passes no output, and its pen-up moves count in the box.
  OdShxShapeRenderer renderer(*this, properties, boxOnly, boxOnly ? nullptr : record);
  renderer.m_scaleX = scaleX;
  renderer.m_scaleY = scaleY;
  OdGePoint2d end;
  const OdResult result = renderer.drawShape(*this, code, end, false);
  // Without a line or an arc the box may still hold its inverted start limits, so it is replaced
  // by zeros, or in a box-only build by the span from the origin to the advance.
  if (!renderer.m_drewSomething) {
    record->boxMin = OdGePoint2d(0, 0);
    record->boxMax = boxOnly ? end : OdGePoint2d(0, 0);
  } else {
    record->boxMin = renderer.m_boxMin;
    record->boxMax = renderer.m_boxMax;
  }
  record->advance = end;
  const bool scaleKept = std::fabs(renderer.m_scaleX - 1.0) <= kScaleTolerance &&
                         std::fabs(renderer.m_scaleY - 1.0) <= kScaleTolerance;
  // A shape that leaves a scale behind is not cached, since reuse would skip the step below that
  // carries the scale on. A failed build is returned with what it has, but is built again at the
  // next request.
  record->valid = result == eOk && !scaled && scaleKept;
  // Scale changes a shape does not undo carry over to the thread's next character of the font.
  if (renderer.m_scaleX != 1.0 || renderer.m_scaleY != 1.0)
    m_carriedScales[std::this_thread::get_id()] = {renderer.m_scaleX, renderer.m_scaleY};
  else if (!m_carriedScales.empty())
    m_carriedScales.erase(std::this_thread::get_id());
  return record;
}

namespace {
const OdGeVector3d kGlyphNormal(0.0, 0.0, 1.0);

// Gives drawGlyph the three calls it needs. ConveyorTarget and PointsTarget offer the same ones,
// so one template serves drawing, conveyor and extents.
class DrawTarget {
public:
  explicit DrawTarget(OdGiGeometry& geometry) : m_geometry(geometry) {}
  void polyline(OdInt32 count, const OdGePoint3d* points) {
    m_geometry.polyline(count, points, &kGlyphNormal, -1);
  }
  void arc(const OdGePoint3d& start, const OdGePoint3d& middle, const OdGePoint3d& end) {
    m_geometry.circularArc(start, middle, end, kOdGiArcSimple);
  }
  void circle(const OdGePoint3d& center, double radius) {
    m_geometry.circle(center, radius, kGlyphNormal);
  }

private:
  OdGiGeometry& m_geometry;
};

class ConveyorTarget {
public:
  explicit ConveyorTarget(OdGiConveyorGeometry& geometry) : m_geometry(geometry) {}
  void polyline(OdInt32 count, const OdGePoint3d* points) {
    m_geometry.polylineProc(count, points, &kGlyphNormal, nullptr, -1);
  }
  void arc(const OdGePoint3d& start, const OdGePoint3d& middle, const OdGePoint3d& end) {
    m_geometry.circularArcProc(start, middle, end, kOdGiArcSimple, nullptr);
  }
  void circle(const OdGePoint3d& center, double radius) {
    m_geometry.circleProc(center, radius, kGlyphNormal, nullptr);
  }

private:
  OdGiConveyorGeometry& m_geometry;
};

// The points of the polylines drawn, as an extents calculator takes them; an arc, a circle or
// more points than there is room for fail it.
class PointsTarget {
public:
  PointsTarget(OdGePoint3d* points, int& count) : m_points(points), m_count(count) {}
  void polyline(OdInt32 count, const OdGePoint3d* points) {
    for (OdInt32 i = 0; i < count; ++i) {
      // The caller's array must have room for kMaxExtentsPoints points; those stored before the
      // limit stay.
      if (m_count >= OdFont::kMaxExtentsPoints) {
        m_failed = true;
        return;
      }
      m_points[m_count++] = points[i];
    }
  }
  void arc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&) { m_failed = true; }
  void circle(const OdGePoint3d&, double) { m_failed = true; }
  bool failed() const { return m_failed; }

private:
  OdGePoint3d* m_points;
  int& m_count;
  bool m_failed = false;
};

OdGePoint3d to3d(const OdGePoint2d& point) {
  return OdGePoint3d(point.x, point.y, 0.0);
}
} // namespace

// Sends the glyph to the target and then its decoration lines. Extents mode sends two box corners
// in place of the geometry, and none when the upper corner is (0, 0).
template <class Target>
OdResult OdShxFont::drawGlyph(OdChar character, OdGePoint2d& advance, Target& target,
                              bool extentsMode, const OdCharProperties& properties) {
  // Held until the drawing ends, since another thread could otherwise rebuild the record in use.
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  const OdShxGlyph* glyph = getGlyph(character, properties, extentsMode);
  if (!glyph) {
    advance = OdGePoint2d(0, 0);
    return eCharacterNotFound;
  }
  advance = glyph->advance;
  double startHeight = 0.0;
  if (!extentsMode) {
    // The polylines lie one after another in a single array: counts 3 and 2 take points 0 to 2 and
    // 3 to 4.
    const OdGePoint3d* points = glyph->outline.m_points.asArrayPtr();
    for (OdInt32 count : glyph->outline.m_counts) {
      target.polyline(count, points);
      points += count;
    }
    for (const OdShxGlyph::Arc& arc : glyph->arcs)
      target.arc(to3d(arc.start), to3d(arc.middle), to3d(arc.end));
    for (const OdShxGlyph::Circle& circle : glyph->circles)
      target.circle(to3d(circle.center), circle.radius);
  } else if (glyph->boxMax != OdGePoint2d(0, 0)) {
    const OdGePoint3d box[2] = {to3d(glyph->boxMin), to3d(glyph->boxMax)};
    target.polyline(2, box);
    startHeight = glyph->boxMax.y;
  }

  // The lines start 0.15 heights left of the origin and are as long as the advance: height 10 and
  // advance 8 give -1.5 to 6.5, with the underline at -2, the overline at 12 and the strikethrough
  // at 5.
  const double left = -0.15 * m_above;
  const double right = left + advance.x;
  // In extents mode an empty box keeps the lines' start height where the box left it.
  const bool keepStart = extentsMode && glyph->boxMin == glyph->boxMax;
  // With keep set the segment slants: for a box at (0, 0) and an underline at -2 it runs from
  // height 0 to -2, so the extents take in the baseline.
  const auto decoration = [&](double height, bool keep) {
    const OdGePoint3d segment[2] = {OdGePoint3d(left, keep ? startHeight : height, 0.0),
                                    OdGePoint3d(right, height, 0.0)};
    target.polyline(2, segment);
  };
  if (properties.isUnderlined())
    decoration(-0.2 * m_above, keepStart);
  if (properties.isOverlined())
    decoration(1.2 * m_above, keepStart);
  if (properties.isStrikethrough())
    decoration(0.5 * m_above, false);
  // Applied last, so the decoration lines keep the length of the untracked advance.
  advance.x *= properties.tracking;
  return eOk;
}

OdResult OdShxFont::drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                                  const OdCharProperties& properties) {
  DrawTarget target(draw->geometry());
  return drawGlyph(character, advance, target, draw->regenType() == kOdGiRegenForExtents,
                   properties);
}

bool OdShxFont::getExtentsPoints(OdChar character, OdGePoint2d& advance, OdGePoint3d* points,
                                 int& count, const OdCharProperties& properties) {
  // PointsTarget counts through this reference, so it has to start at 0.
  count = 0;
  PointsTarget target(points, count);
  drawGlyph(character, advance, target, true, properties);
  return !target.failed();
}

OdResult OdShxFont::drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                            OdGiConveyorGeometry* geometry,
                                            const OdCharProperties& properties) {
  ConveyorTarget target(*geometry);
  // Extents mode is off, so a box-only glyph, which has no recorded geometry, sends just its
  // decoration lines.
  return drawGlyph(character, advance, target, false, properties);
}

void OdShxFont::getCharMetrics(OdChar character, OdGePoint2d& advance, OdTextSegment* overline,
                               OdTextSegment* underline, const OdCharProperties& properties) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  if (const OdShxGlyph* glyph = getGlyph(character, properties, false)) {
    advance = glyph->advance;
    // The factors are those of drawGlyph and have to change together with them, or the reported
    // lines would part from the drawn ones.
    const double left = -0.15 * m_above;
    if (underline && properties.isUnderlined())
      *underline = {OdGePoint3d(left, -0.2 * m_above, 0),
                    OdGePoint3d(left + advance.x, -0.2 * m_above, 0)};
    if (overline && properties.isOverlined())
      *overline = {OdGePoint3d(left, 1.2 * m_above, 0),
                   OdGePoint3d(left + advance.x, 1.2 * m_above, 0)};
  }
  advance.x *= properties.tracking;
}
