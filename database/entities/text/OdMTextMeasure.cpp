// Measurement of parsed MText fragments and stacked fractions, the placed fragment's box, and
// the paragraph's tab stops. Every length comes from the drawing context's text extents, which
// draws the text with the fragment's fonts into an extents collector.

#include "database/entities/text/OdMTextIterator.h"

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTolerance = 1e-10;
// This is both the smallest usable tab interval and the least distance a tab must move.
constexpr double kTabTolerance = 0.00001;
constexpr double kDiagonalBarAngle = 0.959931; // 55 degrees
constexpr OdChar kNoBreakSpace = 0x00A0;
constexpr OdChar kIdeographicSpace = 0x3000;

struct TextBox {
  OdGePoint3d min;
  OdGePoint3d max;
  OdGePoint3d end;
};

// Measures in a fresh context on each call, so no state carries over between measurements. Zero or
// negative length gives the default box without touching the database. The end point is the pen
// position after the text, which can differ from the right edge of the ink.
TextBox textExtents(OdRxObject* database, const OdGiTextStyle& style, const OdChar* text,
                    OdInt32 length, OdUInt32 flags) {
  TextBox box;
  if (length <= 0)
    return box;
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  measuringContext.setDatabase(OdDbDatabase::cast(database).get());
  measuringContext.textExtentsByVectorizing(style, text, length, flags, box.min, box.max, &box.end);
  return box;
}

// A style without a font does not count as a typeface, so it takes the same measuring path as an
// SHX font.
bool isTypeface(const OdGiTextStyle& style) {
  return style.font() && !style.font()->isShxFont();
}

bool isObliqued(double angle) {
  return std::fabs(angle) > kTolerance;
}

void clearMeasurement(TextProps& part) {
  part.m_extent = part.m_crossExtent = part.m_inkLength = part.m_height = 0.0;
  part.m_trailingSpace = part.m_inkStart = part.m_advance = 0.0;
  part.m_boxMin = part.m_boxMax = OdGePoint3d::kOrigin;
  part.m_slantLeft = part.m_slantRight = 0.0;
  part.m_underlineStart = part.m_underlineEnd = 0.0;
  part.m_overlineStart = part.m_overlineEnd = 0.0;
}

// One text of a stacked fraction as an ordinary horizontal fragment of the same formatting.
TextProps stackPart(const TextProps& stack, const OdChar* text, OdInt32 length) {
  TextProps part = stack;
  part.m_stacked = false;
  part.m_textStart = text;
  part.m_textLength = length;
  part.m_style.setVertical(false);
  clearMeasurement(part);
  return part;
}
} // namespace

// A fraction, or a half of one, never matches anything, not even an identical fraction, so it
// cannot be joined with its neighbours on the strength of this test.
bool TextProps::sameFormat(const TextProps& other) const {
  if (m_stacked || other.m_stacked || m_stackTop || m_stackBottom || other.m_stackTop ||
      other.m_stackBottom)
    return false;
  const OdGiTextStyle& a = m_style;
  const OdGiTextStyle& b = other.m_style;
  const auto near = [](double x, double y) { return std::fabs(x - y) <= kTolerance; };
  return m_color == other.m_color && m_verticalAlignment == other.m_verticalAlignment &&
         a.isUnderlined() == b.isUnderlined() && a.isOverlined() == b.isOverlined() &&
         a.isStrikethrough() == b.isStrikethrough() &&
         near(a.obliquingAngle(), b.obliquingAngle()) &&
         near(a.trackingPercent(), b.trackingPercent()) && near(a.xScale(), b.xScale()) &&
         near(a.textSize(), b.textSize()) && a.font() == b.font();
}

bool TextProps::hasText() const {
  if (m_stacked)
    return m_stackTopLength > 0 || m_stackBottomLength > 0;
  return m_textLength > 0;
}

double TextProps::leftBearing() const {
  return (m_boxMin.x < 0.0 && isTypeface(m_style)) ? 0.0 : m_boxMin.x;
}

// Trailing spaces count here, since measureText pulls the box's right edge back to the last
// visible character. An advance of 10 with a right edge at 8.5 gives 1.5; ink running past the
// advance gives 0.
double TextProps::trailingGap() const {
  if (m_style.isVertical())
    return 0.0;
  return std::max(m_advance - m_boxMax.x, 0.0);
}

double TextProps::lineHeight(bool measured) const {
  if (measured)
    return m_height;
  return m_stacked ? m_stackHeight : std::max(m_height, m_style.textSize());
}

// Unlike lineHeight, the unmeasured case ignores tall ink: with size 1.0 and a measured height of
// 1.2, lineHeight(false) gives 1.2 and this gives 1.0.
double TextProps::alignHeight(bool measured) const {
  if (measured)
    return m_height;
  return m_stacked ? m_stackHeight : m_style.textSize();
}

OdString TextProps::runText() const {
  if (m_textLength <= 0 || !m_textStart)
    return OdString();
  return OdString(m_textStart, m_textLength);
}

OdString TextProps::stackTopString() const {
  return m_stackTopText ? OdString(m_stackTopText, m_stackTopLength) : OdString();
}

OdString TextProps::stackBottomString() const {
  return m_stackBottomText ? OdString(m_stackBottomText, m_stackBottomLength) : OdString();
}

// A plain fragment without text keeps whatever measurements it had. Fonts must be loaded before
// anything else, because the choice between typeface and SHX rules reads the font. The raw flag
// matters for plain text only; the halves of a fraction are always measured raw.
void TextProps::measure(OdRxObject* database, bool raw) {
  if (!m_stacked && (m_textLength <= 0 || !m_textStart))
    return;
  if (!m_style.isFontsLoaded())
    m_style.loadFonts(database);
  if (!m_stacked) {
    measureText(database, raw);
    return;
  }
  measureStack(database);
  if (!m_style.isVertical())
    return;
  // A vertical fraction stands across the column: its width becomes the cross extent.
  const double size = m_style.textSize();
  m_crossExtent = m_boxMax.x = std::max(m_topExtent, m_bottomExtent);
  // The ink length still holds the fraction's width here, so this has to come before it is
  // overwritten below.
  m_height = m_inkLength;
  const double height = m_stackHeight;
  // For a fraction with a gap this comes to half the difference between the two heights. With size
  // 3, top 3 and bottom 4, the stack height is 8, the shift is 4 - 4.5 = -0.5, the extent 7.5 and
  // the advance -2.
  const double shift = height / 2.0 - (size / 6.0 + m_bottomHeight);
  m_extent = m_inkLength = height + shift;
  m_advance = shift - size / 2.0;
  m_trailingSpace = 0.0;
}

// Measures up to three times: the box for advance and extent, the ink for the visible edges, and
// the text without its trailing spaces to find how much of the length they take. Vertical text
// measures its length along y and returns early, without decorations.
void TextProps::measureText(OdRxObject* database, bool raw) {
  const OdChar* text = m_textStart;
  const OdInt32 length = m_textLength;
  const double size = m_style.textSize();
  const bool typeface = isTypeface(m_style);
  const OdUInt32 rawFlag = raw ? OdUInt32(OdGiContext::kTextRaw) : 0u;
  const OdUInt32 boxFlags = rawFlag | OdGiContext::kTextBoxOnly;
  OdFont* font = m_style.font();
  // Only ordinary spaces are trimmed; a trailing no-break space stays part of the visible text.
  OdInt32 trimmed = length;
  while (trimmed > 0 && text[trimmed - 1] == u' ')
    --trimmed;

  if (m_style.isVertical()) {
    // This changes the fragment's own style, not a copy, so anything copied from the fragment
    // afterwards has no underline or overline either.
    m_style.setUnderlined(false);
    m_style.setOverlined(false);
    const TextBox box = textExtents(database, m_style, text, length, boxFlags);
    m_boxMin = box.min;
    m_boxMax = box.max;
    m_advance = box.end.y;
    m_extent = box.max.y - box.min.y;
    m_crossExtent = box.max.x - box.min.x;
    const TextBox ink = textExtents(database, m_style, text, length, rawFlag);
    m_inkStart = ink.min.x;
    m_height = ink.max.x - ink.min.x;
    if (typeface) {
      m_inkLength = ink.max.y - ink.min.y;
      m_height = ink.end.x;
    } else {
      // The length runs from the insertion point down to the lowest ink, so a gap above the first
      // glyph is included.
      m_inkLength = -ink.min.y;
      // A no-break space adds no ink of its own, so the width is taken from the box instead.
      if (std::find(text, text + length, kNoBreakSpace) != text + length)
        m_height = m_crossExtent;
    }
    if (trimmed == 0) {
      m_trailingSpace = m_inkLength;
    } else if (trimmed < length) {
      const TextBox rest = textExtents(database, m_style, text, trimmed, boxFlags);
      m_trailingSpace = m_extent - (rest.max.y - rest.min.y);
    } else {
      m_trailingSpace = 0.0;
    }
    return;
  }

  // Typefaces are measured upright: the slant is added by the decorations.
  OdGiTextStyle style = m_style;
  if (typeface)
    style.setObliquingAngle(0.0);
  style.setUnderlined(false);
  style.setOverlined(false);
  const TextBox box = textExtents(database, style, text, length, boxFlags);
  m_boxMin = box.min;
  m_boxMax = box.max;
  m_advance = box.end.x;
  m_extent = std::max(box.end.x, box.max.x);
  // The lines widen the box before the height is taken from it. An overline at size 2.5 puts the
  // top at 3.0 or higher.
  if (m_style.isOverlined())
    m_boxMax.y = std::max(m_boxMax.y, 1.2 * size);
  if (m_style.isUnderlined() && font) {
    const double underline = font->getUnderlinePos(size);
    if (underline < m_boxMin.y)
      m_boxMin.y = underline;
  }
  m_crossExtent = m_height = m_boxMax.y - m_boxMin.y;
  if (!typeface) {
    // The ink without pen-up moves, except for leading spaces and a closing ideographic space.
    const TextBox ink = textExtents(database, style, text, length, rawFlag);
    // With a leading space the ink starts after the space, so the box's own left edge is kept to
    // preserve the space's width.
    if (text[0] != u' ')
      m_boxMin.x = ink.min.x;
    if (text[length - 1] != kIdeographicSpace)
      m_boxMax.x = ink.max.x;
    m_advance = m_extent = std::max(m_boxMax.x, m_advance);
  } else if (m_boxMax.y > size && m_boxMin.y > size / 3.0) {
    m_boxMax.y = m_height = size;
  }
  if (text[0] == kNoBreakSpace)
    m_boxMin.x = 0.0;
  // Taken before the right edge is pulled back below, so the ink length still includes trailing
  // spaces.
  m_inkLength = m_boxMax.x - m_boxMin.x;

  if (trimmed == 0) {
    m_trailingSpace = m_inkLength;
  } else if (trimmed < length) {
    const TextBox rest = textExtents(database, style, text, trimmed, rawFlag);
    m_trailingSpace = m_inkLength - (rest.max.x - rest.min.x);
    m_boxMax.x = rest.max.x;
  } else {
    m_trailingSpace = 0.0;
  }
  // Comes after the ink length is computed, so that length still reflects the measured left edge.
  if (typeface && isObliqued(m_style.obliquingAngle()))
    m_boxMin.x = 0.0;
  measureDecorations();
}

// Relies on the box, advance and extent that measureText has just set. It adds the slant to the
// extent, so it must run only once per measurement.
void TextProps::measureDecorations() {
  if (m_style.isVertical())
    return;
  const double size = m_style.textSize();
  const double angle = m_style.obliquingAngle();
  const bool typeface = isTypeface(m_style);
  OdFont* font = m_style.font();
  if (isObliqued(angle)) {
    const double slant = std::tan(angle) * size;
    // A typeface was measured upright, so the whole slant is added: size 3 with a tangent of 0.2
    // adds 0.6 to the extent. SHX text was measured already slanted, so its extent is left alone.
    if (slant < 0.0)
      m_slantLeft = slant;
    else
      m_slantRight = typeface ? slant : std::max(0.0, m_boxMax.x - m_advance);
    if (typeface)
      m_extent += std::fabs(slant);
  }
  const double shear = isObliqued(angle) ? std::tan(angle) : 0.0;
  const auto range = [&](double position, double& start, double& end) {
    if (typeface) {
      // The line starts where the slanted text edge crosses its height: 0.6 below the baseline
      // with a tangent of 0.2 starts it at -0.12.
      start = shear * position;
      end = start + std::max(m_boxMax.x, m_advance);
    } else {
      start = std::min(m_boxMin.x, 0.0);
      end = m_advance;
    }
  };
  // Strikethrough shares the underline's start and end.
  if (m_style.isUnderlined() || m_style.isStrikethrough())
    range(font ? font->getUnderlinePos(size) : -0.2 * size, m_underlineStart, m_underlineEnd);
  if (m_style.isOverlined())
    range(font ? font->getOverlinePos(size) : 1.2 * size, m_overlineStart, m_overlineEnd);
}

// Measures each half as a separate plain fragment, then combines them: side by side for '#', one
// above the other for any other type. The gaps of a third of the text size used here must agree
// with the positions splitStack computes.
void TextProps::measureStack(OdRxObject* database) {
  const double size = m_style.textSize();
  const double angle = m_style.obliquingAngle();
  const bool obliqued = isObliqued(angle);
  const bool typeface = isTypeface(m_style);
  clearMeasurement(*this);

  TextProps top = stackPart(*this, m_stackTopText, m_stackTopLength);
  top.measure(database, true);
  m_topInk = top.m_inkLength;
  m_topExtent = top.m_extent;
  m_topHeight = top.m_crossExtent;
  m_topMinX = top.m_boxMin.x;
  m_topMaxX = top.m_boxMax.x;
  m_slantLeft = top.m_slantLeft;
  m_slantRight = top.m_slantRight;

  TextProps bottom = stackPart(*this, m_stackBottomText, m_stackBottomLength);
  bottom.measure(database, true);
  m_bottomInk = bottom.m_inkLength;
  m_bottomExtent = bottom.m_extent;
  m_bottomHeight = bottom.m_crossExtent;
  m_bottomMinX = bottom.m_boxMin.x;
  m_stackHeight = m_topHeight + m_bottomHeight;

  const double slant = obliqued ? std::tan(angle) * size : 0.0;
  // The part measured again without obliquing: how far the slant moved its box.
  const auto upright = [&](const TextProps& part) {
    TextProps copy = stackPart(part, part.m_textStart, part.m_textLength);
    copy.m_style.setObliquingAngle(0.0);
    copy.measure(database, true);
    return copy;
  };

  if (m_stackType == u'#') {
    m_stackInk = m_inkLength = m_bottomInk + m_topExtent;
    m_extent = m_topExtent + m_bottomExtent;
    if (obliqued) {
      double shift = 0.0;
      TextProps unobliqued;
      // The upright copy is measured only for a backward slant, and the SHX formula below reads it
      // only in that case.
      if (slant < 0.0) {
        unobliqued = upright(bottom);
        shift = unobliqued.m_boxMax.x - bottom.m_boxMax.x;
      }
      if (!typeface) {
        const double lower = slant < 0.0 ? unobliqued.m_advance - m_bottomMinX - slant - shift
                                         : bottom.m_boxMax.x - m_bottomMinX;
        m_extent = lower + (m_topMaxX - m_topMinX + size / 3.0);
      } else {
        // Typeface boxes are upright, so the slant has to be added to the edges by hand; SHX boxes
        // already contain it.
        m_topMinX += top.m_slantLeft;
        m_bottomMinX += bottom.m_slantLeft;
        double lower = 0.0;
        double divisor = 0.0;
        if (slant < 0.0) {
          lower = bottom.m_boxMax.x - m_bottomMinX;
          divisor = 3.0;
        } else {
          m_topMaxX += slant;
          lower = bottom.m_boxMax.x + slant - m_bottomMinX;
          divisor = 12.0;
        }
        // At size 3 with a slant of 0.6 and both halves spanning 0 to 4, this is 4.6 + 1 + 4.6 +
        // 0.35 = 10.55.
        m_extent = (m_topMaxX - m_topMinX) + size / 3.0 + lower + 1.4 * size / divisor;
      }
    }
  } else {
    m_stackInk = m_inkLength = std::max(m_topInk, m_bottomInk);
    const bool topWider = m_topExtent > m_bottomExtent;
    const TextProps& wider = topWider ? top : bottom;
    m_extent = wider.m_extent - wider.m_boxMin.x;
    m_boxMax.x = std::max(top.m_boxMax.x, bottom.m_boxMax.x);
    if (obliqued) {
      if (!typeface) {
        const TextProps plain = upright(wider);
        if (slant < 0.0)
          m_extent = wider.m_extent + (std::fabs(slant) - std::min(m_topMinX, m_bottomMinX) -
                                       (plain.m_boxMax.x - wider.m_boxMax.x));
        else
          m_extent = wider.m_boxMax.x - plain.m_boxMin.x;
      } else {
        // The left slant is zero or negative, so subtracting it widens the ink. Inks of 4 and 6
        // with a slant of 0.6 become 4.6 and 6.6, and the extent 7.2. splitStack centres the
        // halves by these widened values.
        m_topInk += top.m_slantRight - top.m_slantLeft;
        m_bottomInk += bottom.m_slantRight - bottom.m_slantLeft;
        m_topMinX += top.m_slantLeft;
        m_bottomMinX += bottom.m_slantLeft;
        m_stackInk = m_inkLength = std::max(m_topInk, m_bottomInk);
        m_extent = m_stackInk + std::fabs(slant);
      }
    }
    // Makes room between the halves, a sixth of the size on either side of the middle. A diagonal
    // fraction needs none, as its halves are separated sideways.
    m_stackHeight += size / 3.0;
  }

  // splitStack subtracts the left edge from each position, so without this reset a half's leading
  // space would be swallowed.
  if (m_stackTopLength > 0 && m_stackTopText[0] == u' ')
    m_topMinX = 0.0;
  if (m_stackBottomLength > 0 && m_stackBottomText[0] == u' ')
    m_bottomMinX = 0.0;
  m_boxMin.x = std::min(m_topMinX, m_bottomMinX);
  // The lengths above already include the slant, so the fraction itself carries none.
  m_slantLeft = m_slantRight = 0.0;
  m_stacked = true;
}

// Needs a measured fraction with its position set. Both halves start as full copies and share one
// box, marked as measured so that measureBox does not replace it. Only the upper half carries the
// fraction bar, so drawing the lower one alone shows no line.
void TextProps::splitStack(OdMTextPlacedFragment& upper, OdMTextPlacedFragment& lower) const {
  upper = *this;
  lower = *this;
  for (OdMTextPlacedFragment* half : {&upper, &lower}) {
    half->m_style.setVertical(false);
    half->m_boxWidth = m_stackInk;
    half->m_boxHeight = std::min(m_topHeight, m_bottomHeight);
    half->m_boxMeasured = true;
    half->m_hasLine1 = half->m_hasLine2 = half->m_hasLine3 = false;
  }
  upper.m_stackTop = true;
  lower.m_stackBottom = true;
  upper.m_text = stackTopString();
  lower.m_text = stackBottomString();

  const double size = m_style.textSize();
  const double x = m_position.x;
  const double y = m_position.y;
  const double z = m_position.z;
  const double middle = y + m_stackHeight / 2.0;
  if (m_stackType == u'#') {
    upper.m_position = OdGePoint3d(x - m_topMinX, middle, z);
    // With size 3 and a top half 4 wide, the lower ink starts 5 to the right of the fraction's x,
    // and the bar is centred between the halves at 4.5.
    lower.m_position = OdGePoint3d(x + (m_topMaxX - m_topMinX) + size / 3.0 - m_bottomMinX, y, z);
    const OdGePoint3d centre(x + m_topMaxX - m_topMinX + size / 6.0, middle, z);
    // This is half the bar, which is therefore twice the text size long: at size 3 it reaches
    // about 1.72 across and 2.46 up from the centre.
    const OdGeVector3d reach(std::cos(kDiagonalBarAngle) * size, std::sin(kDiagonalBarAngle) * size,
                             0.0);
    upper.m_line1[0] = centre - reach;
    upper.m_line1[1] = centre + reach;
    upper.m_hasLine1 = true;
    return;
  }
  const bool bar = m_stackType == u'/';
  // Only '/' centres the narrower half and draws a bar; the remaining types align both halves at
  // the left.
  const double lowerX = bar ? x + (m_stackInk - m_bottomInk) / 2.0 : x;
  const double upperX = bar ? x + (m_stackInk - m_topInk) / 2.0 : x;
  // With size 3, y = 0 and both heights 3, the stack height is 7 and the middle 3.5, so the lower
  // half sits at 0 and the upper at 4.
  lower.m_position = OdGePoint3d(lowerX - m_bottomMinX, middle - size / 6.0 - m_bottomHeight, z);
  upper.m_position = OdGePoint3d(upperX - m_topMinX, middle + size / 6.0, z);
  if (bar) {
    upper.m_line1[0] = OdGePoint3d(x, middle, z);
    upper.m_line1[1] = OdGePoint3d(x + m_stackInk, middle, z);
    upper.m_hasLine1 = true;
  }
}

// Splits the fragment again with code processing off, then places the parts one after another. The
// fragment must have been measured already, because its ink start is the reference for the later
// parts. Returns the x of the last part placed, or the fragment's own x when there is none.
double TextProps::layoutVertically(OdRxObject* database, OdArray<OdMTextPlacedFragment>& out,
                                   bool plainText) const {
  const OdString contents = characters();
  OdMTextIterator iterator(database, contents, m_style.codePage(), m_style.font(),
                           m_style.bigFont());
  iterator.setProcessCodes(false);
  TextProps formatting = *this;
  formatting.m_text = OdString();
  formatting.m_textStart = nullptr;
  formatting.m_textLength = 0;
  // The parts inherit this formatting, so break and tab marks left on it would be repeated on
  // them.
  formatting.m_lineBreak = formatting.m_tab = formatting.m_paragraphEnd = false;
  formatting.m_columnBreak = false;
  OdMTextFormatStack stack;
  stack.push_back(formatting);
  OdList<TextProps> parts;
  OdArray<OdMTextParagraphProps> paragraphs;
  iterator.process(parts, stack, paragraphs, plainText);

  double x = m_position.x;
  double y = m_position.y;
  double previousAdvance = 0.0;
  bool first = true;
  for (TextProps& part : parts) {
    if (!part.hasText())
      continue;
    part.measure(database, true);
    if (!first) {
      // Lines up the ink starts: if the fragment's is -1.0 and the part's -0.6, the part moves 0.4
      // to the left. The advance of vertical text is a signed y distance, so adding -3 moves the
      // next part down by 3.
      x = m_position.x + (m_inkStart - part.m_inkStart);
      y += previousAdvance;
    }
    first = false;
    previousAdvance = part.m_advance;
    OdMTextPlacedFragment placed = part;
    placed.m_text = part.characters();
    placed.m_position = OdGePoint3d(x, y, m_position.z);
    out.append(placed);
  }
  return x;
}

// An explicit stop beyond x wins even when a grid position is nearer: with interval 4 and a stop
// at 20, x = 5 goes to 20, not 8. Past the last stop the grid takes over. The stops must be in
// ascending order, since the first one greater than x is taken.
double OdMTextParagraphProps::nextTabStop(double x) const {
  double grid = 0.0;
  if (m_tabInterval > kTabTolerance) {
    // With interval 4, x = 5 gives 8, and x = 4 also gives 8 because a tab always moves on. The
    // check below catches an x a rounding error short of 4, which would otherwise yield 4 itself.
    grid = std::trunc(x / m_tabInterval + 1.0) * m_tabInterval;
    if (std::fabs(grid - x) <= kTolerance)
      grid += m_tabInterval;
  } else {
    // Without an interval the result still lies slightly beyond x, so a tab makes some progress.
    grid = x + kTabTolerance;
  }
  double stop = m_tabStops.isEmpty() ? 0.0 : m_tabStops.last();
  for (double candidate : m_tabStops) {
    if (candidate > x) {
      stop = candidate;
      break;
    }
  }
  return stop > x + kTabTolerance ? stop : grid;
}

// Measures once and keeps the result, so a later change to the text or style has no effect on the
// box unless the flag is cleared. Halves of a fraction keep the shared box that splitStack gave
// them.
void OdMTextPlacedFragment::measureBox(OdRxObject* database) {
  if (m_boxMeasured || m_stackTop || m_stackBottom)
    return;
  const TextBox box =
      textExtents(database, m_style, m_text.wideChars(), m_text.length(), OdGiContext::kTextRaw);
  m_boxWidth = box.max.x - box.min.x;
  m_boxHeight = box.max.y - box.min.y;
  m_boxAdvance = box.end.x;
  m_boxMeasured = true;
}
