// The horizontal MText layout: words and paragraphs, line breaking with tabs, indents and split
// words, line metrics and pitches, the actual size, and the placement of paragraphs, lines and
// runs as placed fragments with their decoration lines.

#include "database/entities/text/OdMTextLayout.h"

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"

#include <algorithm>
#include <cmath>

namespace {
// Absorbs rounding: a width within this distance of zero counts as empty, and an average character
// extent no larger than this is not divided by when a long word is split.
constexpr double kTolerance = 1e-10;
constexpr OdChar kSpace = u' ';

bool isZero(double value) {
  return std::fabs(value) <= kTolerance;
}

bool beginsWithSpace(const TextProps& fragment) {
  return fragment.m_textStart && fragment.m_textLength > 0 && fragment.m_textStart[0] == kSpace;
}

bool endsWithSpace(const TextProps& fragment) {
  return fragment.m_textStart && fragment.m_textLength > 0 &&
         fragment.m_textStart[fragment.m_textLength - 1] == kSpace;
}

// Such fragments carry meaning without characters, so addWord keeps them where it drops other
// empty fragments.
bool isBreakLike(const TextProps& fragment) {
  return fragment.m_lineBreak || fragment.m_tab || fragment.m_paragraphEnd ||
         fragment.m_columnBreak;
}

// The text of a placed copy: the characters of every fragment.
OdString characterText(const TextProps& fragment) {
  // Both halves of a fraction lie in m_text, so the whole string is taken rather than the run.
  if (fragment.m_stacked)
    return fragment.m_text;
  return fragment.characters();
}

// Points the fragment's characters at its own copy of `text`.
void setOwnText(TextProps& fragment, const OdString& text) {
  // The order matters: the pointer is taken from the fragment's own m_text after the assignment,
  // so it stays valid when the argument was a temporary, as in finishMerging. Empty text gives a
  // null start and length 0, which hasText and the space tests must cope with.
  fragment.m_text = text;
  fragment.m_textStart = fragment.m_text.isEmpty() ? nullptr : fragment.m_text.wideChars();
  fragment.m_textLength = fragment.m_text.length();
}

// The decoration lines of a placed fragment, from the measured fragment it was made from.
void setDecorations(OdMTextPlacedFragment& placed, const TextProps& measured) {
  const double x = placed.m_position.x;
  const double y = placed.m_position.y;
  const double z = placed.m_position.z;
  const double size = measured.m_style.textSize();
  OdFont* font = measured.m_style.font();
  // Each decoration becomes a line and its style flag is then cleared, so the placed fragment
  // carries it once. Without a font the offsets follow the text size: at size 2.5 the overline
  // lies 3.0 above the position and the underline 0.5 below it.
  if (placed.m_style.isOverlined()) {
    const double v = y + (font ? font->getOverlinePos(size) : size * 1.2);
    placed.m_line2[0] = OdGePoint3d(x + measured.m_overlineStart, v, z);
    placed.m_line2[1] = OdGePoint3d(x + measured.m_overlineEnd, v, z);
    placed.m_hasLine2 = true;
    placed.m_style.setOverlined(false);
  }
  if (placed.m_style.isUnderlined()) {
    const double u = y + (font ? font->getUnderlinePos(size) : -size * 0.2);
    placed.m_line1[0] = OdGePoint3d(x + measured.m_underlineStart, u, z);
    placed.m_line1[1] = OdGePoint3d(x + measured.m_underlineEnd, u, z);
    placed.m_hasLine1 = true;
    placed.m_style.setUnderlined(false);
  }
  // Strike-through takes its ends from the underline's range and lies half the text size up,
  // whatever the font.
  if (placed.m_style.isStrikethrough()) {
    const double s = y + size * 0.5;
    placed.m_line3[0] = OdGePoint3d(x + measured.m_underlineStart, s, z);
    placed.m_line3[1] = OdGePoint3d(x + measured.m_underlineEnd, s, z);
    placed.m_hasLine3 = true;
    placed.m_style.setStrikethrough(false);
  }
}

void transformPlaced(OdMTextPlacedFragment& placed, const OdGeMatrix3d& matrix) {
  placed.m_position.transformBy(matrix);
  for (int i = 0; i < 2; ++i) {
    if (placed.m_hasLine1)
      placed.m_line1[i].transformBy(matrix);
    if (placed.m_hasLine2)
      placed.m_line2[i].transformBy(matrix);
    if (placed.m_hasLine3)
      placed.m_line3[i].transformBy(matrix);
  }
}

// A copy of the fragment's placed part holding its characters.
OdMTextPlacedFragment placedCopy(const TextProps& fragment, const OdString& text) {
  // The assignment slices the TextProps down to its placed part. The slice has no run pointers, so
  // the characters have to travel in m_text.
  OdMTextPlacedFragment placed = fragment;
  placed.m_text = text;
  return placed;
}
} // namespace

// --- Runs ---

void OdMTextRun::addFragment(TextProps* fragment, OdRxObject* database) {
  // Text is merged into the last fragment when no format change, leading space, tab or fraction
  // separates the two. The merged fragment is then not added to the run itself; it stays unused in
  // the caller's list.
  if (!m_fragments.isEmpty()) {
    TextProps* last = m_fragments.last();
    // Merging postpones the measurement, so the run's metrics must not be read until finishMerging
    // has run.
    if (!fragment->m_formatChanged && last->hasText() && fragment->hasText() &&
        !beginsWithSpace(*fragment) && !last->m_tab && !fragment->m_tab && !last->m_stacked &&
        !fragment->m_stacked) {
      // Joined text is measured once the run is complete, never again for each piece.
      if (m_joined.empty() && last->m_textStart + last->m_textLength == fragment->m_textStart &&
          last->m_text.isEmpty()) {
        // Adjacent slices of the same contents are joined by lengthening the run, without a copy.
        // Once m_joined holds text this path is closed, because lengthening the run then would put
        // later characters before the collected ones.
        last->m_textLength += fragment->m_textLength;
      } else {
        m_joined.append(fragment->m_textStart, fragment->m_textStart + fragment->m_textLength);
      }
      m_unmeasured = true;
      m_merged = true;
      return;
    }
  }
  // Pending text belongs to the current last fragment, so it has to be settled before another one
  // is appended and takes that place.
  finishMerging(database);
  fragment->measure(database, true);
  m_fragments.append(fragment);
}

void OdMTextRun::finishMerging(OdRxObject* database) {
  // Does nothing when no merge is pending, so it can be called at each word end and before each
  // append.
  if (!m_unmeasured || m_fragments.isEmpty())
    return;
  TextProps* last = m_fragments.last();
  if (!m_joined.empty()) {
    // The old characters are read into the new string before setOwnText replaces the run they come
    // from.
    setOwnText(*last,
               last->characters() + OdString(m_joined.data(), static_cast<int>(m_joined.size())));
    m_joined.clear();
  }
  last->measure(database, true);
  m_unmeasured = false;
}

// The width adds up the extents, while the visible width replaces the last non-tab fragment's
// extent by its ink without trailing spaces. With extents 10 and 6, and a last ink length of 5 of
// which 2 are spaces, the width is 16 and the visible width 16 - (6 - 3) = 13. A run of tabs alone
// keeps both equal.
void OdMTextRun::computeMetrics(bool firstRun) {
  m_width = 0.0;
  m_visibleWidth = 0.0;
  m_leftBearing = 0.0;
  m_bearingCorrection = 0.0;
  m_height = 0.0;
  m_verticalAlignment = 0;
  if (m_fragments.isEmpty())
    return;
  const TextProps* lastVisible = nullptr;
  for (const TextProps* fragment : m_fragments) {
    m_width += fragment->m_extent;
    if (!fragment->m_tab)
      lastVisible = fragment;
  }
  m_visibleWidth = m_width;
  if (lastVisible)
    m_visibleWidth -=
        lastVisible->m_extent - (lastVisible->m_inkLength - lastVisible->m_trailingSpace);
  const TextProps* first = m_fragments[0];
  // The first run of a line reports its left bearing, which place takes off the start. A later run
  // reports how far its ink reaches left of its start instead, and place adds that to the run's
  // width: boxMin.x of -0.3 gives 0.3.
  if (!first->m_stacked) {
    if (firstRun)
      m_leftBearing = first->leftBearing();
    else
      m_bearingCorrection = -std::min(first->m_boxMin.x, 0.0);
  }
  // The first fragment stands for the whole run here, since addWord starts a new run at each
  // format change.
  m_height = first->alignHeight(false);
  m_verticalAlignment = first->m_verticalAlignment;
}

// Although const, this writes through the fragment pointers: it sets the first fragment's position
// and may replace its text and measurement. The fragment list must therefore still be alive and is
// changed by placement.
void OdMTextRun::emitFragments(const OdGePoint3d& point, OdArray<OdMTextPlacedFragment>& out,
                               bool paragraphStart, bool lastRun, OdRxObject* database) const {
  if (m_fragments.isEmpty())
    return;
  TextProps* first = m_fragments[0];
  first->m_position = point;
  const int before = static_cast<int>(out.length());
  if (first->m_lineBreak) {
    out.append(placedCopy(*first, first->characters()));
  } else if (first->m_stacked) {
    // A fraction yields up to two placed fragments; an empty half yields none.
    OdMTextPlacedFragment upper, lower;
    first->splitStack(upper, lower);
    if (!upper.m_text.isEmpty())
      out.append(upper);
    if (!lower.m_text.isEmpty())
      out.append(lower);
  } else {
    OdString joined;
    for (const TextProps* fragment : m_fragments)
      joined += characterText(*fragment);
    // The copy is taken before the first fragment may be cut and measured again below, so the
    // placed text keeps its trailing spaces while the decoration lines come from the trimmed text.
    OdMTextPlacedFragment copy = placedCopy(*first, joined);
    const OdGiTextStyle& style = first->m_style;
    // In the line's last run the decorations end at the last visible character. If nothing but
    // spaces remains there, the decorations are dropped altogether. A tab has no text to measure,
    // so it keeps the range that breakLines stored for it.
    if ((style.isUnderlined() || style.isOverlined() || style.isStrikethrough()) &&
        (first->m_tab || !joined.isEmpty())) {
      OdString decorated = joined;
      if (lastRun)
        decorated.trimTrailingSpaces();
      if (!decorated.isEmpty() || first->m_tab) {
        if (!first->m_tab) {
          setOwnText(*first, decorated);
          first->measure(database, true);
        }
        setDecorations(copy, *first);
      } else {
        copy.m_style.setUnderlined(false);
        copy.m_style.setOverlined(false);
        copy.m_style.setStrikethrough(false);
      }
    }
    if (first->m_tab)
      copy.m_text.makeEmpty();
    out.append(copy);
  }
  // On placed fragments this flag marks where a paragraph begins: it is set on the first piece of
  // the paragraph's first run and cleared on the others, overwriting the value copied from the
  // parsed fragment.
  for (int i = before; i < static_cast<int>(out.length()); ++i)
    out[i].m_paragraphEnd = paragraphStart && i == before;
}

// --- Lines ---

void OdMTextLineLayout::reset() {
  m_runs.clear();
  m_width = m_descent = m_ascent = m_ascentOwnerSize = m_maxTextSize = 0.0;
  m_maxStackHeight = m_lastTextSize = m_indent = m_trailing = 0.0;
  m_columnBreak = false;
}

void OdMTextLineLayout::addFragmentMetrics(const TextProps& fragment) {
  oddbMTextAddFragmentToLine(*this, fragment);
}

// Cuts a word into runs of one format. A fragment with neither text nor a break is dropped, but if
// the format changed before it, it still closes the current run.
void OdMTextLineLayout::addWord(const OdMTextRun& word) {
  OdMTextRun building;
  bool atWordStart = true;
  for (TextProps* fragment : word.m_fragments) {
    const bool kept = fragment->hasText() || isBreakLike(*fragment);
    if (fragment->m_formatChanged) {
      if (!building.isEmpty())
        m_runs.append(building);
      building = OdMTextRun();
      if (kept)
        building.m_fragments.append(fragment);
    } else if (kept) {
      // A word that continues the format of the line's last run joins that run, so the words "ab "
      // and "cd" with no code between them are emitted as one text "ab cd".
      if (atWordStart && building.isEmpty() && !m_runs.isEmpty())
        m_runs.last().m_fragments.append(fragment);
      else
        building.m_fragments.append(fragment);
    }
    if (kept)
      addFragmentMetrics(*fragment);
    atWordStart = false;
  }
  if (!building.isEmpty())
    m_runs.append(building);
}

void OdMTextLineLayout::recomputeBearing() {
  m_leftBearing = 0.0;
  if (!m_runs.isEmpty() && !m_runs[0].m_fragments.isEmpty()) {
    const TextProps* first = m_runs[0].m_fragments[0];
    if (!first->m_stacked)
      m_leftBearing = first->leftBearing();
  }
  m_width -= m_trailing + m_leftBearing;
  m_inkWidth = m_inkRight - m_leftBearing;
}

// The part of the next line's pitch that this line causes, for line spacing factor c. It reads
// m_spacingTextSize, so the pitch of this line must have been computed before that of the next.
double OdMTextLineLayout::tailAfterLine(const OdMTextLineLayout& line, double c) {
  const double h = line.m_spacingTextSize;
  const double a = line.m_ascent;
  const double k = line.m_maxStackHeight;
  const double s = line.m_ascentOwnerSize;
  // A fraction is the tallest thing in the line. Its excess height eats into the usual third of
  // the text size: with c = 1, sizes and ascent 3 and a stack of 3.5, both candidates are 0.5 and
  // so is the result. If either is not positive, just (c - 1) * k is left.
  if (k > std::max(h, a)) {
    const double o = c * (s / 3.0 - (k - a));
    const double f = c * (4.0 * h / 3.0 - k);
    double result = (c - 1.0) * k;
    if (o > 0.0 && f > 0.0)
      result += std::max(o, f);
    return result;
  }
  // The ordinary line: a third of the text size, plus the extra that a factor above 1 adds. Size 3
  // gives 1 for c = 1 and 1.5 + 1.5 = 3 for c = 1.5.
  if (h >= a)
    return c * h / 3.0 + (c - 1.0) * h;
  if (k < h)
    return std::max(c * h / 3.0 - (a - h) + (c - 1.0) * h, c * s / 3.0 + (c - 1.0) * a);
  return c * s / 3.0 + (c - 1.0) * a;
}

void OdMTextLineLayout::computePitch(bool firstLine, const OdMTextRendererData& data,
                                     const OdMTextLineLayout& previous, bool recompute) {
  // Style 1 fits the pitch to what the lines hold; any other style gives a fixed pitch from the
  // text height alone.
  m_spacingStyle = data.m_lineSpacingStyle;
  if (recompute)
    recomputeBearing();
  const double c = data.m_lineSpacingFactor;
  const double e = data.m_textHeight;
  // For plain text both styles agree: with text height, size and ascent 3 and c = 1, this sums 1 +
  // 1 + 3 = 5, the same as the fixed 5/3 * 3. Larger text or fractions make just this one grow.
  if (m_spacingStyle == 1) {
    m_spacingTextSize = m_maxTextSize;
    if (firstLine)
      m_pitch = std::max(m_maxStackHeight, m_ascent);
    else
      m_pitch = e * c / 3.0 + tailAfterLine(previous, c) + std::max(m_ascent, m_maxStackHeight);
  } else {
    m_pitch = firstLine ? e : c * 5.0 / 3.0 * e;
  }
}

void OdMTextLineLayout::computePitchForParagraph(bool firstLine, const OdMTextRendererData& data,
                                                 const OdMTextLineLayout& previous,
                                                 const OdMTextParagraphLayout& paragraph,
                                                 bool recompute) {
  const double h = m_maxTextSize;
  // Without spacing of its own the paragraph follows the text's settings. The tail is still
  // stored, because a following paragraph in mode 1 or 3 adds it to its first pitch.
  if (!paragraph.m_hasLineSpacing || paragraph.m_lineSpacingMode == 0) {
    computePitch(firstLine, data, previous, recompute);
    const double c = data.m_lineSpacingFactor;
    m_tail = (2.0 / 3.0 * h) * c + (c - 1.0) * m_pitch;
    return;
  }
  if (recompute)
    recomputeBearing();
  const double e = data.m_textHeight;
  const double c = paragraph.m_lineSpacingFactor;
  const double a = m_ascent;
  const double k = m_maxStackHeight;
  const OdInt32 mode = paragraph.m_lineSpacingMode;
  m_paragraphSpacingMode = mode;
  // Exactly: the line's contents have no influence. With text height 3 and c = 2 the first line
  // goes down 6 and leaves a tail of 4, so the next pitch is 6 + 4 = 10.
  if (mode == 1) {
    m_pitch = c * e + (firstLine ? 0.0 : previous.m_tail);
    m_tail = 2.0 / 3.0 * c * e;
  } else if (mode == 3) {
    // Multiple: the factor acts below the line, so it does not move the text's first line. With
    // size and ascent 3 and c = 2 the tail is 4 + 3 = 7, and the next equal line gets 3 + 7 = 10.
    m_pitch = std::max(k, a) + (firstLine ? 0.0 : previous.m_tail);
    m_tail = c * (2.0 / 3.0 * h) + std::max(k, a) * (c - 1.0);
  } else if (mode == 2) {
    // At least: f is the minimum height. The text's first line needs just its own share; a later
    // one adds l for the line above and g for the room this line lacks. With text height and sizes
    // 3, c = 1 gives 2 + 0 + 3 = 5, and c = 2 gives 3 + 4 + 3 = 10.
    const double f = c * e;
    if (firstLine) {
      if (f <= h)
        m_pitch = h;
      else if (e < h)
        m_pitch = h + (f - h) * 4.0 / 3.0;
      else
        m_pitch = e + (c - 1.0) * 4.0 / 3.0 * e;
    } else {
      const double p = previous.m_maxTextSize;
      double l = 0.0;
      if (f <= p)
        l = 2.0 / 3.0 * p;
      else if (e < p)
        l = 5.0 / 3.0 * c * e - p - (f - p) * 4.0 / 3.0;
      else
        l = (c + 1.0) * e / 3.0;
      double g = 0.0;
      if (f <= h)
        g = 0.0;
      else if (e < h)
        g = (f - h) * 4.0 / 3.0;
      else
        g = (c - 1.0) * 4.0 / 3.0 * e;
      m_pitch = l + g + std::max(h, k);
    }
    m_tail = (c + 1.0) * e / 3.0;
  }
  // These two values are read later: a following paragraph without its own spacing uses the size
  // in tailAfterLine, and place uses style 1 to align runs within the full line height.
  m_spacingTextSize = h;
  m_spacingStyle = 1;
}

double OdMTextLineLayout::alignmentHeight(OdInt16 spacingStyle) const {
  if (spacingStyle == 1)
    return std::max({m_maxStackHeight, m_spacingTextSize, m_ascent});
  return m_maxTextSize;
}

namespace {
// Trailing blanks at a line's end lose their overline and underline; the last visible fragment's
// decorations end at its last visible character.
void trimLineEnd(OdArray<OdMTextPlacedFragment>& out, int textStart, OdRxObject* database) {
  if (static_cast<int>(out.length()) <= textStart)
    return;
  // Walks back over blank fragments until one has visible text or is a tab. A tab ends the walk
  // although its text is empty, so its lines survive.
  for (int i = static_cast<int>(out.length()) - 1; i >= textStart; --i) {
    OdMTextPlacedFragment& placed = out[i];
    OdString trimmed = placed.m_text;
    trimmed.trimTrailingSpaces();
    if (!trimmed.isEmpty() || placed.m_tab) {
      // The line's last fragment is left out here because emitFragments has already ended its
      // decorations at the visible text. An earlier one was measured with its spaces and has to be
      // cut and measured again.
      if (i != static_cast<int>(out.length()) - 1 && trimmed.length() < placed.m_text.length() &&
          (placed.m_hasLine1 || placed.m_hasLine2)) {
        placed.m_text = trimmed;
        placed.measureBox(database);
        if (placed.m_hasLine1)
          placed.m_line1[1].x = placed.m_position.x + placed.m_boxAdvance;
        if (placed.m_hasLine2)
          placed.m_line2[1].x = placed.m_position.x + placed.m_boxAdvance;
      }
      break;
    }
    placed.m_hasLine1 = false;
    placed.m_hasLine2 = false;
  }
  OdMTextPlacedFragment& last = out.last();
  // On placed fragments this marks the end of a line, also where the line was wrapped and no break
  // was written.
  last.m_lineBreak = true;
  last.m_text.trimTrailingSpaces();
}
} // namespace

void OdMTextLineLayout::place(OdGePoint3d& point, bool centered, bool right,
                              bool firstLineOfParagraph, const OdMTextParagraphLayout& paragraph,
                              OdArray<OdMTextPlacedFragment>& out, OdRxObject* database) const {
  // The origin is the point from which tab stops count, and x the running start of the next run.
  // They differ by the indent.
  const double anchor = point.x;
  double x = 0.0;
  double origin = 0.0;
  if (centered) {
    double f = 0.0;
    // A hanging indent moves centred lines by half of it. With a left indent of 4 and a first
    // indent of -1, the first line moves right by 1.5 and the others by 2.
    if (paragraph.m_firstIndent < 0.0) {
      f = firstLineOfParagraph ? std::max(paragraph.m_leftIndent + paragraph.m_firstIndent, 0.0)
                               : std::max(paragraph.m_leftIndent, 0.0);
    }
    x = anchor - (m_inkWidth - f) / 2.0;
    origin = x - m_indent;
  } else if (right) {
    x = anchor - m_inkWidth;
    origin = x - m_indent;
  } else {
    x = anchor + m_indent;
    origin = anchor;
  }
  // The pitch is applied before the runs are placed, so it is the distance down to this line. The
  // caller takes the new y back for the next line.
  point.y -= m_pitch;
  const double height = alignmentHeight(m_spacingStyle);
  for (int i = 0; i < static_cast<int>(m_runs.length()); ++i) {
    // A copy, because computing the metrics changes the run and this method is const. The
    // fragments behind it are still shared.
    OdMTextRun run = m_runs[i];
    const bool first = i == 0;
    run.computeMetrics(first);
    if (!first)
      run.m_width += run.m_bearingCorrection;
    // After a tab the text starts at the stop, not at the sum of the widths. breakLines left the
    // stop in the tab's m_boxAdvance, measured from the line's origin: origin 10 and stop 4 give
    // 14, and with boxMin.x of 0.2 the run starts at 13.8, so that its ink begins at the stop.
    if (!first && !out.isEmpty() && out.last().m_tab) {
      x = origin + out.last().m_boxAdvance;
      out.last().m_position.x = x;
      x -= run.m_fragments[0]->m_boxMin.x;
    } else {
      x -= run.m_leftBearing;
    }
    double y = point.y;
    // Centres the run in the line height or lifts it to the top: a run of height 3 in a line of 6
    // goes up by 1.5 or by 3.
    if (run.m_verticalAlignment == 1)
      y += (height - run.m_height) / 2.0;
    else if (run.m_verticalAlignment == 2)
      y += height - run.m_height;
    run.emitFragments(OdGePoint3d(x, y, point.z), out, firstLineOfParagraph && first,
                      i == static_cast<int>(m_runs.length()) - 1, database);
    x += run.m_width;
  }
}

// Writes the line back as contents. Source spans are preferred to the plain characters because
// they include the format codes. A column or line break ends the text at once, so nothing after it
// in the line is returned.
OdString OdMTextLineLayout::contentsString() const {
  OdString text;
  for (const OdMTextRun& run : m_runs) {
    if (run.m_fragments.isEmpty())
      continue;
    const TextProps* first = run.m_fragments[0];
    if (first->m_columnBreak) {
      text += first->characters();
      text += u"\\N";
      return text;
    }
    if (first->m_lineBreak && !first->m_paragraphEnd) {
      text += first->characters();
      text += OdChar(u'\n');
      return text;
    }
    for (const TextProps* fragment : run.m_fragments) {
      if (fragment->m_tab)
        text += OdChar(u'\t');
      else if (fragment->m_sourceStart && fragment->m_sourceLength > 0)
        text += OdString(fragment->m_sourceStart, fragment->m_sourceLength);
      else
        text += characterText(*fragment);
    }
  }
  return text;
}

// --- Paragraphs ---

void OdMTextParagraphLayout::alignAnchor(double& x, bool& centered, bool& right,
                                         double anchorWidth) const {
  oddbMTextAlignmentShift(*this, x, centered, right, anchorWidth);
}

void OdMTextParagraphLayout::place(OdGePoint3d& point, bool centered, bool right,
                                   double anchorWidth, OdArray<OdMTextPlacedFragment>& out,
                                   OdRxObject* database) const {
  if (m_hasParagraphSpacing)
    point.y -= m_spaceBefore;
  double x = point.x;
  // May change x and both flags for this paragraph. They are local copies, so the next paragraph
  // starts again from the caller's alignment.
  alignAnchor(x, centered, right, anchorWidth);
  for (int i = 0; i < static_cast<int>(m_lines.length()); ++i) {
    OdGePoint3d linePoint(x, point.y, point.z);
    // Only the line's own fragments are trimmed: those before were, with their lines.
    const int lineStart = static_cast<int>(out.length());
    m_lines[i].place(linePoint, centered, right, i == 0, *this, out, database);
    point.y = linePoint.y;
    trimLineEnd(out, lineStart, database);
  }
  if (m_hasParagraphSpacing)
    point.y -= m_spaceAfter;
}

// Cuts a word into pieces that fit the width. Full lines go straight into `lines`; what is left
// over is returned, and the caller has to put it on the line that follows.
OdMTextRun oddbMTextSplitLongWord(const OdMTextRun& word, double available,
                                  OdArray<OdMTextLineLayout>& lines, OdList<TextProps>& fragments,
                                  OdRxObject* database) {
  OdMTextRun result;
  double remaining = available;
  for (TextProps* fragment : word.m_fragments) {
    if (!fragment->m_textStart || fragment->m_textLength <= 0)
      continue;
    const OdString characters = fragment->characters();
    const double average = fragment->m_extent / characters.length();
    // A fragment without extent takes all its characters at once.
    int guess = average > kTolerance
                    ? std::max(1, static_cast<int>(std::min(1.5 * available / average, 1e9)))
                    : characters.length();
    int offset = 0;
    // Once a guess fits, each line takes the most characters whose ink fits.
    bool longest = false;
    int lastCount = guess;
    while (offset < characters.length()) {
      const int left = characters.length() - offset;
      // Each piece starts as a copy of the fragment to keep its format. The runs store its
      // address, so the pieces have to stay in the list, at the same place, as long as the lines
      // are used.
      fragments.push_back(*fragment);
      TextProps* piece = &fragments.back();
      const auto measureCount = [&](int count) {
        setOwnText(*piece, OdString(characters.wideChars() + offset, count));
        piece->measure(database, true);
      };
      const auto inkFits = [&](int count) {
        measureCount(count);
        return remaining >= piece->m_inkLength;
      };
      // The most characters up to `high` (whose ink does not fit) whose ink fits, at least one:
      // their ink grows with their count, so a halving search finds them.
      const auto shrink = [&](int low, int high) {
        // With an ink of 0.5 per character and 10 remaining, a search between 1 and 30 tries 15,
        // 22, 18, 20 and 21 and ends at 20. The last try may have been one that failed, so the
        // result is measured again to leave the piece with the right text.
        while (high - low > 1) {
          const int middle = low + (high - low) / 2;
          (inkFits(middle) ? low : high) = middle;
        }
        measureCount(low);
        return low;
      };
      int n = 0;
      if (!longest) {
        n = std::min(guess, left);
        measureCount(n);
        if (remaining > piece->m_extent) {
          // The whole rest fits, so it is not closed as a line: the next fragment of the word, or
          // the caller, may continue behind it.
          if (n == left) {
            result.m_fragments.append(piece);
            remaining = available - piece->m_extent;
            break;
          }
          longest = true;
        }
        if (remaining < piece->m_inkLength && n > 1)
          n = shrink(1, n);
      } else {
        // Probes doubling from the last line's count: no line measures the whole rest.
        int fitting = 1;
        n = std::min(std::max(lastCount, 1), left);
        // With 20 characters on the last line and many left, 20 and then 40 are tried. If 40 is
        // too wide, the search runs between 20 and 40; if even the first try is too wide, it runs
        // from 1.
        while (n < left && inkFits(n)) {
          fitting = n;
          n = std::min(left, 2 * n);
        }
        if (n == left) {
          measureCount(n);
          if (remaining > piece->m_extent) {
            result.m_fragments.append(piece);
            remaining = available - piece->m_extent;
            break;
          }
        }
        if (remaining < piece->m_inkLength && n > 1)
          n = shrink(fitting, n);
      }
      lastCount = n;
      result.m_fragments.append(piece);
      OdMTextLineLayout line;
      line.addWord(result);
      lines.append(line);
      result = OdMTextRun();
      // At least one character is taken on each pass, even when it is wider than the line, so the
      // loop ends.
      offset += n;
      remaining = available;
    }
  }
  return result;
}

void OdMTextParagraphLayout::breakLines(OdArray<OdMTextRun>& words, const OdMTextRendererData& data,
                                        OdList<TextProps>& fragments, OdRxObject* database) {
  // A width of zero, or one not above a tenth of the text height, means no wrapping; at height 2.5
  // the width must exceed 0.25. Lines then end just at line breaks.
  const bool wrapping =
      data.m_referenceWidth > 0.0 && data.m_referenceWidth * 10.0 > data.m_textHeight;
  const double available = data.m_referenceWidth - m_rightIndent;
  OdMTextLineLayout line;
  // Positions count from the paragraph's origin with the indent included, so they compare directly
  // with `available`. A left indent of 4 and a first indent of -1 start the first line at 3.
  double x = std::max(m_firstIndent + m_leftIndent, 0.0);
  line.m_indent = x;
  bool firstTab = true;
  const auto newLine = [&](double indent) {
    line.reset();
    x = indent;
    line.m_indent = indent;
  };
  // A leading tab goes to its stop; false when the word is to be skipped.
  const auto handleTab = [&](OdMTextRun& word) {
    if (word.m_fragments.isEmpty() || !word.m_fragments[0]->m_tab)
      return true;
    TextProps* tab = word.m_fragments[0];
    double t = nextTabStop(x);
    // At the start of a line a tab whose stop lies beyond the width is left out: the word is
    // skipped if it is just the tab, else its text is laid out without it.
    if (t > available && line.m_runs.isEmpty()) {
      if (word.m_fragments.length() == 1)
        return false;
      word.m_fragments.removeAt(0);
      return true;
    }
    // With a hanging indent the paragraph's first tab stops at the left indent if that comes
    // before the next stop. With left 4, first -4 and a next stop at 10, the text after the tab
    // starts at 4, in line with the lines below.
    if (firstTab && m_firstIndent < 0.0) {
      const double l = std::max(m_leftIndent, 0.0);
      if (x < l && l < t)
        t = l;
    }
    firstTab = false;
    // The tab's width depends on where it stands, so it is filled in here. m_boxAdvance takes the
    // stop itself instead of the distance, and place relies on that.
    tab->m_extent = tab->m_inkLength = tab->m_trailingSpace = t - x;
    tab->m_underlineEnd = tab->m_overlineEnd = t - x;
    tab->m_boxAdvance = t;
    return true;
  };

  for (OdMTextRun& original : words) {
    // A copy, so that removing a tab leaves the caller's word whole. The fragments are shared, and
    // a tab's new width shows in both.
    OdMTextRun word = original;
    if (!handleTab(word))
      continue;
    word.computeMetrics(true);
    const bool startsWithBreak = !word.m_fragments.isEmpty() && word.m_fragments[0]->m_lineBreak;
    // The visible width decides, so trailing spaces may hang over the edge: at x = 7 with 10
    // available, a word 4 wide with 3 visible still fits, and x becomes 11.
    if (!startsWithBreak && (!wrapping || x + word.m_visibleWidth <= available)) {
      line.addWord(word);
      x += word.m_width;
      continue;
    }
    if (startsWithBreak) {
      line.addWord(word);
      m_lines.append(line);
      newLine(std::max(m_leftIndent, 0.0));
      continue;
    }
    // Too wide even for an empty line. Inside a table the word is cut; elsewhere it gets a line of
    // its own and runs over the width.
    if (!isZero(word.m_width) && line.m_runs.isEmpty()) {
      if (data.m_insideTable) {
        OdMTextRun rest = oddbMTextSplitLongWord(word, available, m_lines, fragments, database);
        newLine(std::max(m_leftIndent, 0.0));
        rest.computeMetrics(true);
        line.addWord(rest);
        x = rest.m_width;
      } else {
        line.addWord(word);
        m_lines.append(line);
        newLine(0.0);
      }
      continue;
    }
    // A line that holds just a tab takes the word even if it is too wide, so the tab is not left
    // alone on its line.
    if (static_cast<int>(line.m_runs.length()) == 1 && !line.m_runs[0].m_fragments.isEmpty() &&
        line.m_runs[0].m_fragments[0]->m_tab && !(word.m_fragments[0]->m_tab)) {
      line.addWord(word);
      x += word.m_width;
      continue;
    }
    // Blanks stay at the end of the full line instead of opening the next one.
    if (isZero(word.m_visibleWidth)) {
      line.addWord(word);
      x += word.m_width;
      continue;
    }
    if (static_cast<int>(line.m_runs.length()) == 1 && line.m_runs[0].m_fragments.length() == 1 &&
        line.m_runs[0].m_fragments[0]->hasText() &&
        beginsWithSpace(*line.m_runs[0].m_fragments[0]) && !m_lines.isEmpty()) {
      newLine(0.0);
      line.addWord(word);
      m_lines.append(line);
      newLine(0.0);
      continue;
    }
    m_lines.append(line);
    newLine(std::max(m_leftIndent, 0.0));
    // The tab's stop was worked out for the old line, so it is found again from the new start, and
    // the word's metrics after it.
    if (!handleTab(word))
      continue;
    word.computeMetrics(true);
    if (data.m_insideTable && word.m_visibleWidth > available && !isZero(word.m_width)) {
      OdMTextRun rest = oddbMTextSplitLongWord(word, available, m_lines, fragments, database);
      newLine(std::max(m_leftIndent, 0.0));
      rest.computeMetrics(true);
      line.addWord(rest);
      x = rest.m_width;
    } else {
      line.addWord(word);
      x += word.m_width;
    }
  }
  if (!line.m_runs.isEmpty()) {
    m_lines.append(line);
  }
  if (!words.isEmpty()) {
    const OdMTextRun& last = words.last();
    if (!last.m_fragments.isEmpty()) {
      const TextProps* end = last.m_fragments.last();
      // Text that ends with a line break has an empty line after it. The break itself is placed on
      // that line, so that the line counts in the height.
      if (end->m_lineBreak && !end->m_paragraphEnd) {
        OdMTextLineLayout blank;
        blank.m_indent = std::max(m_leftIndent, 0.0);
        blank.addWord(last);
        m_lines.append(blank);
      }
    }
  }
}

// --- Parsing and paragraphs ---

void oddbMTextParse(OdRxObject* database, const OdString& contents, const OdGiTextStyle& style,
                    OdUInt32 color, bool parseFields, bool splitWideChars,
                    OdList<TextProps>& fragments, OdArray<OdMTextParagraphProps>& paragraphs) {
  OdMTextIterator iterator(database, contents, style.codePage(), style.font(), style.bigFont());
  iterator.setParseFields(parseFields);
  iterator.setSplitWideChars(splitWideChars);
  OdMTextFormatStack stack;
  TextProps start;
  start.m_style = style;
  start.m_color = color;
  stack.push_back(start);
  iterator.process(fragments, stack, paragraphs, false);
}

void oddbMTextBuildParagraphs(OdRxObject* database, const OdMTextRendererData& data,
                              OdList<TextProps>& fragments,
                              const OdArray<OdMTextParagraphProps>& records,
                              OdArray<OdMTextParagraphLayout>& paragraphs) {
  int record = 0;
  const auto recordAt = [&](int index) {
    // With fewer records than paragraphs the last one serves for the rest; with none the defaults
    // do.
    if (records.isEmpty())
      return OdMTextParagraphProps();
    return records[std::min(index, static_cast<int>(records.length()) - 1)];
  };
  OdMTextParagraphLayout paragraph(recordAt(record));
  OdArray<OdMTextRun> words;
  OdMTextRun word;
  const auto endWord = [&] {
    // The pending text must be joined and measured before the word is stored, because line
    // breaking reads its extents.
    word.finishMerging(database);
    if (!word.isEmpty())
      words.append(word);
    word = OdMTextRun();
  };
  // Only the fragments present now: split pieces are appended behind them.
  const auto end = fragments.end();
  for (auto it = fragments.begin(); it != end; ++it) {
    TextProps* fragment = &*it;
    if (fragment->hasText()) {
      // A fraction does not end the word, so it is not separated from the text it touches. It goes
      // in directly, after pending text has been settled on the fragment before it.
      if (fragment->m_stacked) {
        fragment->measure(database, true);
        word.finishMerging(database);
        word.m_fragments.append(fragment);
        continue;
      }
      if (beginsWithSpace(*fragment))
        endWord();
      word.addFragment(fragment, database);
      if (endsWithSpace(*fragment) || fragment->m_wideRun || fragment->m_lineBreak)
        endWord();
      continue;
    }
    endWord();
    if (fragment->m_paragraphEnd) {
      // An empty paragraph gets its end fragment as its one word, so that it still produces a line
      // and takes up height.
      if (words.isEmpty()) {
        OdMTextRun own;
        own.m_fragments.append(fragment);
        words.append(own);
      }
      paragraph.breakLines(words, data, fragments, database);
      paragraphs.append(paragraph);
      words.clear();
      paragraph = OdMTextParagraphLayout(recordAt(++record));
      continue;
    }
    // A tab opens the next word and the text after it joins that word. This puts the tab at index
    // 0, where breakLines looks for it. A line break is a word by itself for the same reason.
    word.m_fragments.append(fragment);
    if (fragment->m_lineBreak)
      endWord();
  }
  endWord();
  // Text after the last paragraph end, or without one, still forms a paragraph.
  if (!words.isEmpty()) {
    paragraph.breakLines(words, data, fragments, database);
    paragraphs.append(paragraph);
  }
}

// --- Horizontal layout ---

namespace {
// The pitch of every line in text order; returns false when there is no line.
bool computePitches(OdArray<OdMTextParagraphLayout>& paragraphs, OdMTextRendererData& data) {
  bool first = true;
  OdMTextLineLayout previous;
  for (OdMTextParagraphLayout& paragraph : paragraphs) {
    // The lines must be taken in text order, each once: a pitch reads the previous line's finished
    // values, also across paragraphs, and the bearing correction changes the width in place. Just
    // the very first line of the text counts as first.
    for (OdMTextLineLayout& line : paragraph.m_lines) {
      line.computePitchForParagraph(first, data, previous, paragraph, true);
      if (first)
        data.m_firstLineAscent = line.m_ascent;
      first = false;
      previous = line;
    }
  }
  return !first;
}

void applyFrame(const OdMTextRendererData& data, OdArray<OdMTextPlacedFragment>& out, int start) {
  const OdGeMatrix3d frame = data.frameMatrix();
  if (frame.isEqualTo(OdGeMatrix3d::kIdentity))
    return;
  // Starts at this call's first fragment, so that fragments already in the array are not
  // transformed again.
  for (int i = start; i < static_cast<int>(out.length()); ++i)
    transformPlaced(out[i], frame);
}
} // namespace

void oddbMTextLayoutHorizontal(OdGiContext* context, OdMTextRendererData& data,
                               const OdGiTextStyle& style, OdUInt32 color,
                               OdArray<OdMTextPlacedFragment>& out) {
  OdRxObject* database = context ? context->database() : nullptr;
  // The fragments point into this string, so it has to stay alive until the placement below is
  // done.
  const OdString contents = oddbMTextReplaceNoBreakSpaces(data.m_contents);
  OdList<TextProps> fragments;
  OdArray<OdMTextParagraphProps> records;
  oddbMTextParse(database, contents, style, color, data.m_contentsFromField, true, fragments,
                 records);
  OdArray<OdMTextParagraphLayout> paragraphs;
  oddbMTextBuildParagraphs(database, data, fragments, records, paragraphs);
  data.m_lastColumnIndex = 1;
  // Must come before the size is taken, since it sets the pitches and the final line widths.
  computePitches(paragraphs, data);

  // Actual size.
  double sum = 0.0;
  double width = 0.0;
  const OdMTextLineLayout* last = nullptr;
  for (const OdMTextParagraphLayout& paragraph : paragraphs) {
    for (const OdMTextLineLayout& line : paragraph.m_lines) {
      sum += line.m_pitch;
      width = std::max(width, line.m_width);
      last = &line;
    }
  }
  const double descent = last ? last->m_descent : 0.0;
  data.m_actualWidth = width;
  data.m_lastLineDescent = std::fabs(descent);
  // The pitches reach down to the last line; what lies below it depends on the spacing. In style
  // 2, two lines of height 3 with factor 1 give 3 + 5 + 1 = 9.
  if (last && last->m_paragraphSpacingMode == 1)
    data.m_actualHeight = sum + last->m_tail;
  else if (data.m_lineSpacingStyle == 2)
    data.m_actualHeight = sum + data.m_textHeight / 3.0;
  else
    data.m_actualHeight = sum - descent;

  // Placement.
  const int start = static_cast<int>(out.length());
  OdGePoint3d point = data.m_location;
  const int row = oddbMTextVerticalPart(data);
  // The lines are placed downwards, so for middle or bottom attachment the start is first raised
  // by half or all of the height.
  if (row == 2)
    point.y += data.m_actualHeight / 2.0;
  else if (row == 1)
    point.y += data.m_actualHeight;
  const OdUInt8 a = data.m_attachment;
  const bool centered = a == 2 || a == 5 || a == 8;
  const bool right = a == 3 || a == 6 || a == 9;
  for (const OdMTextParagraphLayout& paragraph : paragraphs) {
    point.x = data.m_location.x;
    paragraph.place(point, centered, right, data.m_referenceWidth, out, database);
  }
  // trimLineEnd marked this fragment as the end of a line, but no line follows it. The check
  // leaves earlier contents of the array alone when nothing was placed.
  if (static_cast<int>(out.length()) > start)
    out.last().m_lineBreak = false;
  // Comes last, because the placement works with x along the line and y upwards; the frame then
  // moves the finished positions and decoration lines together.
  applyFrame(data, out, start);
}
