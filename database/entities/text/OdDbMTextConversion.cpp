// MText conversion before a save to an older release: columns split into one text per column,
// strike-through codes stripped, paragraph indents and tabs written as filler spaces and explicit
// breaks, and what the release lacks kept in round-trip records for the next load.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbMTextRoundTrip.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "database/entities/text/OdMTextIterator.h"
#include "database/entities/text/OdMTextLayout.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace {

// Rewrites a multi-line text just before a save so that an older release can hold it, and stores
// beside it what would otherwise be lost. Control enters at decomposeForSave, whose numbered steps
// work in order on the same m_contents, so a later step sees what an earlier one left there. Some
// steps add a block to one shared chain of "ACAD" extended data, which is attached once at the
// end; others put a checksum and a copy of the contents into an extension record.
// contentsWithExplicitBreaks serves the paragraph step: it walks the parsed fragments and tracks
// the pen position x.
constexpr double kTolerance = 1e-10;
const OdChar kApplication[] = u"ACAD";
const OdChar kRecord2013[] = u"ACAD_MTEXT_2013_RT";
const OdChar kRecord2008[] = u"ACAD_MTEXT_2008_RT";
const OdChar kRecordOld[] = u"ACAD_MTEXT_RT";
// Version numbers without a name of their own.
constexpr OdInt32 kVersion24 = 24;
constexpr OdInt32 kVersion26 = 26;
constexpr OdInt32 kVersion30 = 30;

// Whether the contents hold a tab or a paragraph code with properties: a "\p" counts unless a
// ";" follows it directly, or a "\" or "{" comes after it before any ";" and before the end.
bool hasParagraphFormatting(const OdString& contents) {
  const OdChar* text = contents.wideChars();
  const int length = contents.length();
  for (int i = 0; i < length; ++i) {
    const OdChar c = text[i];
    if (c == u'\t')
      return true;
    if (c != u'\\' || i + 1 >= length)
      continue;
    const OdChar code = text[i + 1];
    // An escaped backslash is skipped as a pair. Otherwise its second half would pair with the
    // next letter, and the literal text "\\p" would pass for a paragraph code.
    if (code == u'\\') {
      ++i;
      continue;
    }
    if (code != u'p') {
      ++i;
      continue;
    }
    if (i + 2 < length && text[i + 2] == u';') {
      ++i;
      continue;
    }
    bool interrupted = false;
    for (int j = i + 2; j < length && text[j] != u';'; ++j) {
      if (text[j] == u'\\' || text[j] == u'{') {
        interrupted = true;
        break;
      }
    }
    if (!interrupted)
      return true;
    ++i;
  }
  return false;
}

// Strips the strike-through codes; an escaped backslash before a K stays.
OdString withoutStrikeThrough(const OdString& contents) {
  const OdChar placeholder[] = u"\xFFFE\xEFFE";
  OdString copy(contents);
  // Escaped backslashes are hidden first, because in "\\Kx\Ky" a plain replacement would also hit
  // the first K. Here the result is "\\Kxy": only the second K was a code.
  const bool escaped = copy.replaceSubstring(u"\\\\", placeholder) != 0;
  copy.replaceSubstring(u"\\K", u"");
  copy.replaceSubstring(u"\\k", u"");
  if (escaped)
    copy.replaceSubstring(placeholder, u"\\\\");
  return copy;
}

// Filler spaces for a width: spaces while their total stays below width - space / 2.
OdString fillerSpaces(double width, double space) {
  OdString spaces;
  // A space of no width would never let the total grow, so the loop below would not end.
  if (space <= 0.00001)
    return spaces;
  // With width 10 and space 3 the limit is 8.5: totals 3 and 6 pass and 9 does not, which gives
  // two spaces. A zero or negative width gives none.
  for (double total = space; total < width - space / 2.0; total += space)
    spaces += u" ";
  return spaces;
}

void trimTrailingSpaces(OdString& text) {
  int length = text.length();
  while (length > 0 && text.charAt(length - 1) == u' ')
    --length;
  if (length != text.length())
    text = OdString(text.wideChars(), length);
}

} // namespace

OdString OdDbMTextImpl::contentsWithExplicitBreaks() {
  // The contents kept from before the round trip win over m_contents when there are any. The local
  // copy also outlives the loop, which cuts pieces out of the parsed source by pointer and length.
  const OdString source =
      m_contentsBeforeRoundTrip.isEmpty() ? m_contents : m_contentsBeforeRoundTrip;
  OdDbDatabase* owningDatabase = database();
  OdGiTextStyle style;
  prepareTextStyle(owningDatabase, style, m_textHeight, false);
  TextProps start;
  start.m_style = style;
  OdMTextIterator iterator(owningDatabase, source,
                           owningDatabase ? OdInt32(owningDatabase->getDWGCODEPAGE()) : 0,
                           style.font(), style.bigFont());
  iterator.setSplitWideChars(false);
  OdList<TextProps> fragments;
  OdMTextFormatStack stack;
  stack.push_back(start);
  OdArray<OdMTextParagraphProps> paragraphs;
  iterator.process(fragments, stack, paragraphs, false);

  OdString result;
  double x = 0.0;
  OdUInt32 paragraphIndex = 0;
  bool paragraphStarted = false;
  bool afterForcedBreak = false;
  // Paragraph records are matched to fragments by counting paragraph ends. When there are fewer
  // records than paragraphs the result is null, and indents count as zero and tabs as no movement.
  const auto paragraph = [&]() -> const OdMTextParagraphProps* {
    return paragraphIndex < paragraphs.length() ? &paragraphs[paragraphIndex] : nullptr;
  };
  for (TextProps& fragment : fragments) {
    const OdString raw = fragment.m_sourceStart && fragment.m_sourceLength > 0
                             ? OdString(fragment.m_sourceStart, fragment.m_sourceLength)
                             : OdString();
    const OdMTextParagraphProps* current = paragraph();
    // Indents are stored relative to the text size, so the size of the fragment at hand turns them
    // into drawing units.
    const double scale = fragment.m_style.textSize();
    const double leftIndent = current ? current->m_leftIndent * scale : 0.0;
    const double firstIndent = current ? current->m_firstIndent * scale : 0.0;
    double spaceWidth = 0.0;
    if (fragment.m_textLength > 0 || fragment.m_tab) {
      // The filler space is measured in the fragment's own format, on a copy, so the fragment
      // keeps its text. Clearing m_boxMeasured makes the copy's measurements count as not yet
      // taken; the extent stands in when there is no positive advance.
      TextProps space = fragment;
      space.m_text = OdString(u" ");
      space.m_textStart = space.m_text.wideChars();
      space.m_textLength = 1;
      space.m_boxMeasured = false;
      space.measure(owningDatabase, true);
      spaceWidth = space.m_advance > 0.0 ? space.m_advance : space.m_extent;
    }
    if (fragment.m_textLength > 0 && !paragraphStarted) {
      // The first line starts at left plus first indent, never below zero. A hanging paragraph
      // with left 2 and first -2 starts at 0, while its wrapped lines start at 2.
      const double indent = std::max(leftIndent + firstIndent, 0.0);
      result += fillerSpaces(indent, spaceWidth);
      // x takes the exact indent and not the width of the spaces written, so rounding to whole
      // spaces does not add up along the line.
      x = indent;
      paragraphStarted = true;
    } else if (fragment.m_textLength > 0 && afterForcedBreak) {
      // A line after a forced break inside a paragraph gets the left indent alone, as the
      // first-line indent applies once per paragraph.
      if (leftIndent >= 0.0) {
        result += fillerSpaces(leftIndent, spaceWidth);
        x = leftIndent;
      }
    }
    if (fragment.m_textLength > 0)
      afterForcedBreak = false;
    if (fragment.m_tab) {
      const double stop = current ? current->nextTabStop(x) : x;
      // The raw piece of a tab fragment ends with the tab itself. That last character is dropped,
      // and any codes in front of it are kept.
      result += raw.leftPart(std::max(0, raw.length() - 1));
      result += fillerSpaces(stop - x, spaceWidth);
      x = stop;
      continue;
    }
    if (fragment.m_textLength > 0) {
      fragment.measure(owningDatabase, true);
      // Trailing space does not count towards the width. With width 10, x 7, ink 4 and trailing
      // space 1 the end is exactly 10, which already wraps. A fragment at x 0 stays where it is
      // however wide, since a break there would only add an empty line.
      if (m_referenceWidth > 0.0 &&
          m_referenceWidth <= x + fragment.m_inkLength - fragment.m_trailingSpace && x > 0.0) {
        // Spaces before the new break are removed so that they do not hang at the end of the
        // finished line.
        trimTrailingSpaces(result);
        result += u"\\P";
        const double indent = std::max(leftIndent, 0.0);
        result += fillerSpaces(indent, spaceWidth);
        x = indent;
      }
      x += fragment.m_advance > 0.0 ? fragment.m_advance : fragment.m_extent;
    }
    result += raw;
    if (fragment.m_lineBreak && !fragment.m_paragraphEnd) {
      afterForcedBreak = true;
      x = 0.0;
    }
    if (fragment.m_paragraphEnd) {
      ++paragraphIndex;
      paragraphStarted = false;
      afterForcedBreak = false;
      x = 0.0;
    }
  }
  return result;
}

void OdDbMTextImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // A text without an object id is not in a database, so it gets no records and no column texts.
  if (object->objectId().isNull())
    return;
  OdDbMText* mtext = OdDbMText::cast(object).get();
  if (!mtext)
    return;
  // Releases without MText get what the text draws, as single-line texts, in its place.
  if (version <= OdDb::kAC1009) {
    // The single-line texts end at a NUL: the save names the text.
    if (oddbHoldsNul(m_contents))
      oddbNoteCutAtNul(mtext);
    oddbExplodeIntoAnonymousBlock(mtext, version, true);
    return;
  }
  mtext->requireOpenForWrite();
  OdDbDatabase* owningDatabase = database();
  const OdInt32 codePage = owningDatabase ? OdInt32(owningDatabase->getDWGCODEPAGE()) : 0;
  OdResBufPtr chain;
  bool collected = false;
  // The chain starts from the text's own "ACAD" data.
  const auto collect = [&]() -> OdResBufPtr& {
    // The existing data is fetched on first use, so new blocks join it and do not replace it. A
    // reference is returned because the block writers work on the chain variable itself.
    if (!collected) {
      chain = object->getXData(OdString(kApplication));
      collected = true;
    }
    return chain;
  };

  // 3. Columns: one text per column.
  if (m_columns.m_columnType != 0) {
    // The contents of each column come from the layout, so it has to be current before they are
    // read.
    ensureLayout(nullptr);
    oddbMTextWriteColumnInfoBlock(this, collect());
    // Taken by value, since setLocation and invalidate below empty the cached layout.
    const OdArray<OdString> contents = m_columns.m_columnContents;
    // A text with fields is not split; only its column settings are recorded.
    if (!contents.isEmpty() && !mtext->hasFields()) {
      const double width = m_columns.m_columnWidth;
      const double gutter = m_columns.m_gutter;
      // Three columns of width 10 with gutter 2 take 2 * 2 + 10 * 3 = 34.
      const double total = gutter * (m_columns.m_columnCount - 1) + width * m_columns.m_columnCount;
      OdGeVector3d direction = m_direction;
      if (!direction.isZeroLength())
        direction.normalize();
      OdGePoint3d location = m_location;
      switch (m_attachment) {
      case 2:
      case 5:
      case 8:
        // The location moves from the centre of the whole block to the centre of the first column:
        // 5 - 17 = -12 for the total of 34. Right attachments below move by 10 - 34 = -24, and
        // left ones stay.
        location += direction * (width / 2.0 - total / 2.0);
        break;
      case 3:
      case 6:
      case 9:
        location += direction * (width - total);
        break;
      default:
        break;
      }
      mtext->setLocation(location);
      const OdDbBlockTableRecordPtr owner =
          OdDbBlockTableRecord::cast(object->ownerId().openObjectOrNull(OdDb::kForWrite).get());
      for (OdUInt32 k = 1; k < contents.length() && owner; ++k) {
        location += direction * (width + gutter);
        OdDbMTextPtr column(OdDbMText::pseudoConstructor());
        // The copy is made after setLocation and before m_contents is cut down. It takes over the
        // formatting, and then its column settings, location and contents are replaced so that it
        // stands as a plain text.
        column->copyFromObject(mtext);
        OdDbMTextImpl* columnImpl = OdDbMTextImpl::getImpl(column.get());
        columnImpl->m_columns = OdMTextColumnSettings();
        columnImpl->m_columnTextIds.clear();
        columnImpl->m_location = location;
        columnImpl->m_contents = contents[k];
        columnImpl->invalidate();
        m_columnTextIds.append(owner->appendEntity(column.get()));
      }
      m_contents = contents[0];
      invalidate();
      // The ids of the new texts are needed only until the columns block has recorded them. The
      // text is then registered with the database for recomposing.
      if (!m_columnTextIds.isEmpty()) {
        oddbMTextWriteColumnsBlock(this, collect());
        m_columnTextIds.clear();
        if (owningDatabase)
          OdDbDatabaseImpl::getImpl(owningDatabase)->addRecomposeId(object->objectId());
      }
    }
  }

  // 4. Strike-through codes, which releases before 2013 lack.
  if (OdInt32(version) < kVersion30 && m_contents.findSubstring(u"\\K") >= 0) {
    const OdString copy = withoutStrikeThrough(m_contents);
    // The search above also finds an escaped backslash followed by K. The stripped copy is then
    // equal to the contents, and no record is needed.
    if (copy != m_contents) {
      const OdDbXrecordPtr record = object->openOrCreateExtensionXrecord(OdString(kRecord2013));
      // The record pairs a checksum of the stripped text with the full text, so it must be built
      // before m_contents is overwritten.
      record->setFromResBufChain(
          oddbMTextRoundTripRecordChain(odrxStringChecksum(copy), m_contents, codePage).get());
      m_contents = copy;
    }
  }

  // 5. Line spacing before 2000.
  if (version < OdDb::kAC1500 && (m_lineSpacingFactor != 1.0 || m_lineSpacingStyle != 1))
    oddbMTextWriteLineSpacingBlock(this, collect());

  // 6. Background and paragraph formatting before 2004.
  if (OdInt32(version) < kVersion24) {
    if (m_background.m_flags & 1)
      oddbMTextWriteBackgroundBlock(this, collect());
    if (hasParagraphFormatting(m_contents)) {
      if (m_textStyleId.isNull() && owningDatabase)
        m_textStyleId = owningDatabase->getTextStyleStandardId();
      // This reference may point at m_contents itself, so the narrow form is made before the next
      // assignment changes it.
      const OdString& kept =
          m_contentsBeforeRoundTrip.isEmpty() ? m_contents : m_contentsBeforeRoundTrip;
      const OdAnsiString keptNarrow = oddbConvertMTextToNarrow(kept, owningDatabase, m_textStyleId);
      m_contents = contentsWithExplicitBreaks();
      invalidate();
      const OdAnsiString newNarrow =
          oddbConvertMTextToNarrow(m_contents, owningDatabase, m_textStyleId);
      // The checksum is taken from the narrow form of the new contents, while the record keeps the
      // narrow form of the former ones.
      const OdDbXrecordPtr record = object->openOrCreateExtensionXrecord(OdString(kRecordOld));
      record->setFromResBufChain(oddbMTextRoundTripRecordChain(odrxStringChecksum(newNarrow),
                                                               OdString(keptNarrow), codePage)
                                     .get());
    }
  }

  // 7. Contents with evaluated fields before 2007.
  if (OdInt32(version) < kVersion26 && !m_contentsBeforeRoundTrip.isEmpty()) {
    const OdAnsiString narrow =
        oddbConvertMTextToNarrow(m_contentsBeforeRoundTrip, owningDatabase, m_textStyleId);
    const OdDbXrecordPtr record = object->openOrCreateExtensionXrecord(OdString(kRecord2008));
    record->setFromResBufChain(
        oddbMTextRoundTripRecordChain(odrxStringChecksum(narrow), m_contents, codePage).get());
  }

  // 8. The defined height.
  if (std::fabs(m_definedHeight) > kTolerance)
    oddbMTextWriteDefinedHeightBlock(this, collect());
  // Attached once, after the last step, and only when some step asked for the chain; otherwise the
  // text's data is left alone.
  if (collected && chain)
    object->setXData(chain.get());
  // Cleared last, so that the rewriting above does not leave the text marked as modified.
  setModified(false);
}
