// The MText column layout (static and dynamic columns, with the contents of each column
// collected) and the vertical layout (characters written top to bottom in columns that run
// left to right).

#include "database/entities/text/OdMTextLayout.h"

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"

#include <algorithm>
#include <cmath>

namespace {
// An absolute tolerance, used for lengths as well as for comparing contents checksums.
constexpr double kTolerance = 1e-10;

bool isZero(double value) {
  return std::fabs(value) <= kTolerance;
}

// Each of the three optional lines is a pair of end points, meaningful when its flag is set; the
// loop moves one end of every line per pass.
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

// Layout is done in an unrotated system and moved into the text's frame at the end. `start`
// protects fragments that were in `out` before this layout; transforming them again would displace
// them.
void applyFrame(const OdMTextRendererData& data, OdArray<OdMTextPlacedFragment>& out, int start) {
  const OdGeMatrix3d frame = data.frameMatrix();
  if (frame.isEqualTo(OdGeMatrix3d::kIdentity))
    return;
  for (int i = start; i < static_cast<int>(out.length()); ++i)
    transformPlaced(out[i], frame);
}

} // namespace

// Works in two passes over the same lines. The first assigns lines to columns, records the column
// origins and sizes, and marks the lines that open a column; the second places the lines by those
// marks. The origins depend on finished column heights, so the passes cannot be merged.
void oddbMTextLayoutColumns(OdGiContext* context, OdMTextRendererData& data,
                            OdMTextColumnSettings& columns, const OdGiTextStyle& style,
                            OdUInt32 color, OdArray<OdMTextPlacedFragment>& out) {
  OdRxObject* database = context ? context->database() : nullptr;
  const OdString contents = oddbMTextReplaceNoBreakSpaces(data.m_contents);
  OdList<TextProps> fragments;
  OdArray<OdMTextParagraphProps> records;
  oddbMTextParse(database, contents, style, color, data.m_contentsFromField, true, fragments,
                 records);
  if (columns.m_columnType == 2 && !columns.m_autoHeight && isZero(columns.m_columnWidth))
    data.m_referenceWidth = data.m_textHeight;
  OdArray<OdMTextParagraphLayout> paragraphs;
  oddbMTextBuildParagraphs(database, data, fragments, records, paragraphs);

  OdGePoint3d nextOrigin = oddbMTextFirstColumnOrigin(data, columns);
  OdArray<OdGePoint3d> origins;

  // A limit below zero means unlimited height, which is how a zero height of a dynamic column is
  // expressed. `lastAllowed` stops height overflow from opening further columns; an explicit
  // column break still opens one. Dynamic columns with neither automatic nor listed heights
  // therefore stay in one column unless broken explicitly.
  double limit = data.m_definedHeight;
  OdInt32 lastAllowed = columns.m_columnCount - 1;
  if (columns.m_columnType == 2) {
    if (columns.m_autoHeight) {
      lastAllowed = 65535;
    } else if (!columns.m_columnHeights.isEmpty()) {
      limit = columns.m_columnHeights[0];
      if (isZero(limit))
        limit = -1.0;
    } else {
      lastAllowed = 0;
    }
  }
  data.m_actualHeight = limit;

  // The checksum tells whether the column contents were already collected for this text. When it
  // matches, the stored ones are left alone and a new layout updates the geometry alone.
  const bool collect =
      std::fabs(oddbMTextChecksum(data.m_contents) - data.m_contentsChecksum) > kTolerance;
  if (collect)
    columns.m_columnContents.clear();

  const OdUInt8 a = data.m_attachment;
  const int row = oddbMTextVerticalPart(data);
  // The pitches reach down to the last baseline, so the part below it is added: with k = 10 and a
  // descent of -0.5 the height is 10.5. Line spacing style 2 adds a third of the text height
  // instead.
  const auto columnHeight = [&](double k, const OdMTextLineLayout* last) {
    if (data.m_lineSpacingStyle == 2)
      return k + data.m_textHeight / 3.0;
    return k - (last && last->m_descent < 0.0 ? last->m_descent : 0.0);
  };
  // Called once per finished column, in order, since placement finds origins by column index. The
  // origin is raised by half or the full column height when the location is the middle or the
  // bottom of the text.
  const auto storeOrigin = [&](double h) {
    OdGePoint3d origin = nextOrigin;
    if (row == 2)
      origin.y += h / 2.0;
    else if (row == 1)
      origin.y += h;
    origins.append(origin);
    nextOrigin.x += columns.m_columnWidth + columns.m_gutter;
  };

  double k = 0.0;
  double widest = 0.0;
  OdInt32 column = 0;
  bool firstLine = true;
  bool previousBreak = false;
  OdMTextLineLayout previous;
  const OdMTextLineLayout* lastLine = nullptr;
  OdString columnText;
  for (int p = 0; p < static_cast<int>(paragraphs.length()); ++p) {
    OdMTextParagraphLayout& paragraph = paragraphs[p];
    // The paragraph's codes are kept so that a column starting in mid-paragraph can repeat them
    // and its collected contents keep the formatting.
    const OdString codes = oddbMTextParagraphCodes(paragraph, false);
    if (p > 0)
      columnText += u"\\P";
    columnText += codes;
    if (paragraph.m_hasParagraphSpacing)
      k += paragraph.m_spaceBefore;
    for (OdMTextLineLayout& line : paragraph.m_lines) {
      line.computePitchForParagraph(firstLine, data, previous, paragraph, true);
      if (firstLine)
        data.m_firstLineAscent = line.m_ascent;
      // With a limit of 10, k = 8 and a descent of -0.4, a pitch of 1.5 reaches 9.9 and stays,
      // while a pitch of 2 reaches 10.4 and moves on. The first line stays even when it is too
      // tall, so no empty column precedes it.
      const bool stays =
          !previousBreak && (limit < -kTolerance || k + line.m_pitch - line.m_descent <= limit ||
                             column >= lastAllowed || firstLine);
      if (stays) {
        k += line.m_pitch;
        widest = std::max(widest, line.m_width);
        // On input the flag means that a break follows this line; from here on it means that this
        // line opens a column. The old meaning has to be saved before it is overwritten.
        previousBreak = line.m_columnBreak;
        line.m_columnBreak = false;
        columnText += line.contentsString();
      } else {
        if (collect)
          columns.m_columnContents.append(columnText);
        ++column;
        previousBreak = line.m_columnBreak;
        line.m_columnBreak = true;
        // The line now heads a column, so its pitch is computed again as a first line's. The
        // finished column's origin must be stored before `k` is restarted, because it needs the
        // old height.
        line.computePitchForParagraph(true, data, line, paragraph, false);
        storeOrigin(columnHeight(k, lastLine));
        k = line.m_pitch;
        widest = line.m_width;
        columnText = codes + line.contentsString();
        // Columns beyond the listed heights keep the last limit.
        if (columns.m_columnType == 2 && !columns.m_autoHeight &&
            column < static_cast<OdInt32>(columns.m_columnHeights.length()))
          limit = columns.m_columnHeights[column];
        data.m_actualHeight = std::max(data.m_actualHeight, limit);
      }
      firstLine = false;
      previous = line;
      lastLine = &line;
    }
    if (paragraph.m_hasParagraphSpacing)
      k += paragraph.m_spaceAfter;
  }
  if (collect && !columnText.isEmpty())
    columns.m_columnContents.append(columnText);
  // Static columns count as present even when the text does not fill them; otherwise the index is
  // that of the last column opened.
  data.m_lastColumnIndex = columns.m_columnType == 1 ? columns.m_columnCount - 1 : column;
  data.m_lastLineDescent = lastLine ? std::fabs(lastLine->m_descent) : 0.0;
  const double lastHeight = columnHeight(k, lastLine);
  storeOrigin(lastHeight);
  // Three columns 20 wide with a gutter of 2 give 20 * 3 + 2 * 2 = 64. A single column takes the
  // width of its widest line and its real height instead of the limit.
  if (data.m_lastColumnIndex != 0) {
    const double i = data.m_lastColumnIndex;
    data.m_actualWidth = columns.m_columnWidth * (i + 1.0) + columns.m_gutter * i;
  } else {
    data.m_actualWidth = widest;
    data.m_actualHeight = lastHeight;
  }
  columns.m_lastColumnHeight = lastHeight;
  if (collect)
    data.m_contentsChecksum = oddbMTextChecksum(data.m_contents);

  // Placement.
  const int start = static_cast<int>(out.length());
  const bool centered = a == 2 || a == 5 || a == 8;
  const bool right = a == 3 || a == 6 || a == 9;
  // Placement replays the column assignment: `originIndex` moves on at each marked line, in the
  // order in which the origins were stored.
  int originIndex = 0;
  OdGePoint3d point = origins.isEmpty() ? data.m_location : origins[0];
  for (const OdMTextParagraphLayout& paragraph : paragraphs) {
    if (paragraph.m_hasParagraphSpacing)
      point.y -= paragraph.m_spaceBefore;
    bool c = centered, r = right;
    double anchor =
        (originIndex < static_cast<int>(origins.length()) ? origins[originIndex] : point).x;
    paragraph.alignAnchor(anchor, c, r, columns.m_columnWidth);
    for (int i = 0; i < static_cast<int>(paragraph.m_lines.length()); ++i) {
      const OdMTextLineLayout& line = paragraph.m_lines[i];
      // The new column restarts the point, and the alignment starts from the attachment again
      // before the paragraph adjusts it for the new anchor.
      if (line.m_columnBreak && originIndex + 1 < static_cast<int>(origins.length())) {
        ++originIndex;
        point = origins[originIndex];
        c = centered;
        r = right;
        anchor = point.x;
        paragraph.alignAnchor(anchor, c, r, columns.m_columnWidth);
      }
      // `place` works on a copy of the point; its y is taken back so that the next line continues
      // below this one, while x is set anew from the anchor.
      OdGePoint3d linePoint(anchor, point.y, point.z);
      line.place(linePoint, c, r, i == 0, paragraph, out, database);
      point.y = linePoint.y;
      // The length test keeps a line that placed nothing from changing a fragment of the caller's.
      // The break set on the very last fragment is taken back after the loop, as no line follows
      // it.
      if (static_cast<int>(out.length()) > start) {
        out.last().m_lineBreak = true;
        out.last().m_text.trimTrailingSpaces();
      }
    }
    if (paragraph.m_hasParagraphSpacing)
      point.y -= paragraph.m_spaceAfter;
  }
  if (static_cast<int>(out.length()) > start)
    out.last().m_lineBreak = false;
  applyFrame(data, out, start);
}

// --- Vertical layout ---

namespace {
// The pointers refer to nodes of the parsed fragment list, which has to outlive the columns and
// must not be rebuilt while they are in use.
struct VerticalColumn {
  OdArray<TextProps*> fragments;
  double length = 0.0;
  double extent = 0.0;  // largest character extent across the column
  double largest = 0.0; // largest text size times width factor
  double trailing = 0.0;
  bool hasCharacters = false;
};

// The blank length after the last character's ink. For SHX fonts it is derived: an extent of 5
// with an ink length of 4.2 leaves 0.8.
double blankEnd(const TextProps& fragment) {
  OdFont* font = fragment.m_style.font();
  if (font && font->isShxFont())
    return fragment.m_extent - fragment.m_inkLength;
  return fragment.m_trailingSpace;
}
} // namespace

void oddbMTextLayoutVertical(OdGiContext* context, OdMTextRendererData& data,
                             const OdGiTextStyle& style, OdUInt32 color,
                             OdArray<OdMTextPlacedFragment>& out) {
  OdRxObject* database = context ? context->database() : nullptr;
  const OdString contents = oddbMTextReplaceNoBreakSpaces(data.m_contents);
  // Wrapping needs a width above a tenth of the text height: for a height of 2.5 it must exceed
  // 0.25. Narrower widths, zero included, leave the columns to explicit ends.
  const bool wrapping = data.m_referenceWidth * 10.0 > data.m_textHeight;
  OdList<TextProps> fragments;
  OdArray<OdMTextParagraphProps> records;
  OdGiTextStyle vertical = style;
  vertical.setVertical(true);
  oddbMTextParse(database, contents, vertical, color, data.m_contentsFromField, wrapping, fragments,
                 records);

  OdArray<VerticalColumn> columns;
  OdArray<OdMTextLineLayout> pitches;
  VerticalColumn current;
  const double e = data.m_textHeight;
  // `columns` and `pitches` grow together, so one index serves both. A column without characters
  // is dropped, and the blank after the last character does not count in the measured length.
  const auto closeColumn = [&] {
    if (current.hasCharacters) {
      pitches.append(oddbMTextVerticalColumnPitch(
          data.m_lineSpacingStyle, data.m_lineSpacingFactor, current.extent, e,
          current.length - current.trailing, current.largest));
      columns.append(current);
    }
    current = VerticalColumn();
  };
  // A column of one fragment: a blank paragraph's end, or a fragment that alone overflows the
  // width. It ends its own column.
  const auto closeAlone = [&](TextProps& fragment) {
    // A blank fragment may have no line height; the text height then stands in, so that an empty
    // paragraph still takes up a column.
    double lineHeight = fragment.lineHeight(true);
    double size = fragment.m_style.textSize() * fragment.m_style.xScale();
    if (isZero(lineHeight)) {
      lineHeight = e;
      size += e / 2.0;
    }
    fragment.setLineBreak();
    current.fragments.append(&fragment);
    current.length = fragment.m_inkLength;
    pitches.append(oddbMTextVerticalColumnPitch(data.m_lineSpacingStyle, data.m_lineSpacingFactor,
                                                lineHeight, e, fragment.m_inkLength, size));
    columns.append(current);
    current = VerticalColumn();
  };
  // The fragment that overflowed alone in the column before, while no fragment followed it.
  TextProps* wrapped = nullptr;
  for (TextProps& fragment : fragments) {
    const bool hasText = fragment.hasText();
    // The wrapping test and the column length below use the measured ink length and extent, so
    // measuring comes first.
    if (hasText)
      fragment.measure(database, false);
    const bool explicitEnd = !hasText && (fragment.m_lineBreak || fragment.m_paragraphEnd);
    if (explicitEnd) {
      if (current.hasCharacters) {
        current.fragments.append(&fragment);
        closeColumn();
      } else if (wrapped) {
        // The wrapped fragment's column ends here: no column of its own for this end.
        wrapped->m_lineBreak = false;
        columns.last().fragments.append(&fragment);
        wrapped = nullptr;
      } else {
        closeAlone(fragment);
      }
      continue;
    }
    // Reaching the width already counts as overflow: with a width of 10 and a length of 8, an ink
    // length of 2 wraps and 1.9 does not. The ink length is compared, so a trailing blank does not
    // force a wrap.
    if (hasText && wrapping && data.m_referenceWidth > e / 10.0 &&
        data.m_referenceWidth <= fragment.m_inkLength + current.length) {
      if (!current.hasCharacters) {
        closeAlone(fragment);
        wrapped = &fragment;
        continue;
      }
      // The break belongs to the last fragment of the column being closed; the overflowing
      // fragment then opens the next one.
      current.fragments.last()->setLineBreak();
      closeColumn();
    }
    current.fragments.append(&fragment);
    wrapped = nullptr;
    if (hasText) {
      current.hasCharacters = true;
      current.length += fragment.m_extent;
      double lineHeight = fragment.lineHeight(true);
      if (isZero(lineHeight))
        lineHeight = e;
      current.extent = std::max(current.extent, lineHeight);
      current.largest =
          std::max(current.largest, fragment.m_style.textSize() * fragment.m_style.xScale());
      current.trailing = blankEnd(fragment);
    }
  }
  // Text that does not end in an explicit end leaves its last column open; with nothing pending
  // this adds nothing.
  closeColumn();

  // Size.
  double sum = 0.0;
  double longest = 0.0;
  for (const OdMTextLineLayout& pitch : pitches) {
    sum += pitch.m_pitch;
    longest = std::max(longest, pitch.m_width);
  }
  // The last column has no spacing after it, so its pitch is replaced by its text size: pitches of
  // 4, 4 and 4 with a last size of 3 give 12 - 4 + 3 = 11.
  data.m_actualWidth =
      pitches.isEmpty() ? 0.0 : sum - pitches.last().m_pitch + pitches.last().m_maxTextSize;
  data.m_actualHeight = longest;
  data.m_lastColumnIndex = 1;

  // Placement.
  const int start = static_cast<int>(out.length());
  const OdUInt8 a = data.m_attachment;
  const int row = oddbMTextVerticalPart(data);
  double columnX = data.m_location.x;
  if (a == 2 || a == 5 || a == 8)
    columnX -= data.m_actualWidth / 2.0;
  else if (a == 3 || a == 6 || a == 9)
    columnX -= data.m_actualWidth;
  for (int c = 0; c < static_cast<int>(columns.length()); ++c) {
    const VerticalColumn& column = columns[c];
    double y = data.m_location.y;
    if (row == 2)
      y += column.length / 2.0;
    else if (row == 1)
      y += column.length;
    double x = columnX;
    double previousMaxY = 0.0;
    bool first = true;
    for (TextProps* fragment : column.fragments) {
      if (!fragment->hasText())
        continue;
      // A column's first fragment or a change of format starts again at the column's left edge,
      // less the blank before the ink, and goes down by the height of the previous fragment's box.
      // Otherwise x may move right but not back left.
      if (fragment->m_formatChanged || first) {
        x = columnX - fragment->m_inkStart;
        y -= previousMaxY;
      } else {
        x = std::max(x, columnX - fragment->m_inkStart);
      }
      // A stacked fragment is placed as up to two pieces, and an empty half is left out. Resetting
      // `previousMaxY` keeps the next fragment from being lowered by a box height from before the
      // stack.
      if (fragment->m_stacked) {
        y -= fragment->m_extent;
        fragment->m_position = OdGePoint3d(x, y, data.m_location.z);
        OdMTextPlacedFragment upper, lower;
        fragment->splitStack(upper, lower);
        if (!upper.m_text.isEmpty())
          out.append(upper);
        if (!lower.m_text.isEmpty())
          out.append(lower);
        previousMaxY = 0.0;
      } else {
        // A font without a vertical mode draws the column's characters side by side on a
        // baseline: that lies below the column's top by the characters' height, inside the box.
        OdFont* font = fragment->m_style.font();
        const double drop = font && !font->supportsVerticalMode() ? fragment->m_boxMax.y : 0.0;
        fragment->m_position = OdGePoint3d(x, y - drop, data.m_location.z);
        OdMTextPlacedFragment placed = *fragment;
        placed.m_text = fragment->characters();
        // Characters of unchanged format join the fragment placed before them, within one column.
        // Halves of a stack are excluded, since text added to them would become part of the stack.
        if (!first && !fragment->m_formatChanged && !out.isEmpty() &&
            static_cast<int>(out.length()) > start && !out.last().m_stackTop &&
            !out.last().m_stackBottom) {
          out.last().m_text += placed.m_text;
        } else {
          out.append(placed);
        }
        previousMaxY = fragment->m_boxMax.y;
      }
      y += fragment->m_advance;
      first = false;
    }
    if (static_cast<int>(out.length()) > start) {
      // Joined characters have outgrown the box copied from the first fragment, so the column's
      // last placed fragment is measured again.
      out.last().measureBox(database);
      out.last().m_lineBreak = true;
    }
    if (c < static_cast<int>(pitches.length()))
      columnX += pitches[c].m_pitch;
  }
  if (static_cast<int>(out.length()) > start)
    out.last().m_lineBreak = false;
  applyFrame(data, out, start);
}
