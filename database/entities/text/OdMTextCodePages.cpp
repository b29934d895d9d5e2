// MText contents between the engine's UTF-16 text and the narrow text of older releases, with
// the code page chosen per font segment.

#include "database/entities/text/OdMTextCodePages.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/text/OdMTextIterator.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <cstring>
#include <list>
#include <string>

namespace {

// The style record, or the database's standard one when the id does not open as a style.
OdDbTextStyleTableRecordPtr openStyle(OdDbDatabase* database, const OdDbObjectId& styleId) {
  OdDbTextStyleTableRecordPtr style;
  // An error thrown while opening is treated like an id that does not open, so the standard style
  // still gets its turn. The result stays null when that fails too or there is no database;
  // callers have to test it.
  try {
    style = OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull().get());
  } catch (const OdError&) {
    style = OdDbTextStyleTableRecordPtr();
  }
  if (style.isNull() && database) {
    try {
      style = OdDbTextStyleTableRecord::cast(
          database->getTextStyleStandardId().openObjectOrNull().get());
    } catch (const OdError&) {
      style = OdDbTextStyleTableRecordPtr();
    }
  }
  return style;
}

// The next "\f" at or after `from`, or, only when there is none, the next "\F"; npos for none.
std::size_t nextFontCode(const std::string& text, std::size_t from) {
  const std::size_t lower = text.find("\\f", from);
  if (lower != std::string::npos)
    return lower;
  return text.find("\\F", from);
}

// Decodes the half-open byte range [from, to) in one call; an empty or reversed range adds
// nothing.
void appendWide(OdString& out, const std::string& bytes, std::size_t from, std::size_t to,
                OdInt32 codePage) {
  if (to <= from)
    return;
  out += OdString(bytes.data() + from, int(to - from), codePage);
}

// Wide text written in a code page: plain bytes when the source code page is the target, else
// with \M+ and \U+ escapes for what the target lacks.
void appendNarrow(std::string& out, const OdChar* text, OdInt32 length, OdInt32 sourceCodePage,
                  OdInt32 targetCodePage) {
  if (length <= 0)
    return;
  const OdTextIterator iterator(text, length, true, sourceCodePage, nullptr, nullptr);
  const OdAnsiString narrow = iterator.convertToCodePage(targetCodePage);
  out.append(narrow.chars(), std::size_t(narrow.length()));
}

} // namespace

// The font name is skipped first, so a "c" inside it is not taken for the option. In
// "\fArial|b0|i0|c134|p2;" the scan starts at the first "|", passes "b0" and "i0", and reads
// charset 134 from "c134". A null pointer or a code without options gives 0.
OdInt32 oddbCharsetCodePageOfFontCode(const char* fontCode) {
  if (!fontCode)
    return 0;
  const char* at = fontCode;
  while (*at && *at != ';' && *at != '|')
    ++at;
  if (*at != '|')
    return 0;
  for (; *at && *at != ';'; ++at) {
    if (*at != 'c')
      continue;
    const char* digits = at + 1;
    if (*digits < '0' || *digits > '9')
      continue;
    // Charsets are small numbers: more digits than a charset has no longer count (and cannot
    // overflow).
    OdInt32 charset = 0;
    // The value stops growing at six digits: 99999 can still become 999999, and digits after that
    // are consumed without being counted.
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
      if (charset < 100000)
        charset = charset * 10 + (*digits - '0');
    }
    return OdInt32(odrxCodePageFromCharset(charset));
  }
  return 0;
}

// The string was decoded in the drawing's code page, so encoding it in the same page gives back
// the file's bytes, which are then decoded again piece by piece.
OdString oddbConvertMTextFromNarrow(const OdString& contents, OdDbDatabase* database,
                                    const OdDbObjectId& textStyleId) {
  const OdInt32 codePage = oddbDrawingCodePage(database);
  const OdAnsiString narrow(contents, codePage);
  const std::string bytes(narrow.chars(), std::size_t(narrow.length()));
  if (nextFontCode(bytes, 0) == std::string::npos) {
    // Text that already holds escapes is returned as it came; the big font's code page is tried on
    // escape-free text alone.
    if (bytes.find("\\U+") != std::string::npos || bytes.find("\\M+") != std::string::npos)
      return contents;
    const OdDbTextStyleTableRecordPtr style = openStyle(database, textStyleId);
    if (style.isNull() || style->bigFontFileName().isEmpty())
      return contents;
    const OdInt32 bigFontCodePage =
        OdInt32(odrxCodePageFromBigFont(style->bigFontFileName().wideChars()));
    if (bigFontCodePage == 0 || bigFontCodePage == codePage)
      return contents;
    // One lead byte of the big font's code page is enough to decode the whole text in that page.
    // Without one there is no double-byte character to recover and the contents stay.
    for (const char byte : bytes) {
      if (odrxIsLeadByte(OdUInt8(byte), OdCodePageIndex(bigFontCodePage)))
        return OdString(bytes.data(), int(bytes.size()), bigFontCodePage);
    }
    return contents;
  }
  OdString result;
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t code = nextFontCode(bytes, position);
    if (code == std::string::npos) {
      appendWide(result, bytes, position, bytes.size(), codePage);
      break;
    }
    appendWide(result, bytes, position, code, codePage);
    OdInt32 segmentCodePage = oddbCharsetCodePageOfFontCode(bytes.c_str() + code);
    if (segmentCodePage == 0)
      segmentCodePage = codePage;
    // In "{\fA|c134;xy}z\fB;w" the first code is at 1 and its brace at 12, so bytes 1 to 12 use
    // charset 134's page, while "{" and "z" use the drawing's. The second code has no brace and
    // runs to the end of the text.
    const std::size_t brace = bytes.find('}', code);
    std::size_t end = brace == std::string::npos ? bytes.size() : brace + 1;
    // Searching from code + 2 steps over the current code itself. The end therefore lies beyond
    // `code` and the loop advances.
    const std::size_t following = nextFontCode(bytes, code + 2);
    if (following != std::string::npos && following < end)
      end = following;
    appendWide(result, bytes, code, end, segmentCodePage);
    position = end;
  }
  return result;
}

OdAnsiString oddbConvertMTextToNarrow(const OdString& contents, OdDbDatabase* database,
                                      const OdDbObjectId& textStyleId) {
  if (contents.isEmpty())
    return OdAnsiString();
  const OdDbTextStyleTableRecordPtr style = openStyle(database, textStyleId);
  const OdInt32 codePage = oddbDrawingCodePage(database);
  // The format in force before the first code: the style's big font and the drawing's code page.
  // Fragments that switch neither are written by these values.
  TextProps start;
  if (style)
    start.m_style.setBigFontFileName(style->bigFontFileName());
  start.m_style.setVertical(false);
  start.m_style.setCodePage(codePage);

  OdMTextIterator iterator(database, contents, codePage, nullptr, nullptr);
  iterator.setConversionMode(true);
  OdList<TextProps> fragments;
  OdMTextFormatStack stack;
  stack.push_back(start);
  OdArray<OdMTextParagraphProps> paragraphs;
  iterator.process(fragments, stack, paragraphs, false);

  // Fragments point into the iterator's text, so their offsets are counted from its start.
  // `cursor` is the end of what has been written; source skipped by the checks below is picked up
  // later as a gap or as the tail.
  const OdChar* base = iterator.start();
  const OdInt32 total = contents.length();
  std::string out;
  OdInt32 cursor = 0;
  for (const TextProps& fragment : fragments) {
    const OdInt32 sourceLength = fragment.m_sourceLength;
    if (sourceLength <= 0 || !fragment.m_sourceStart)
      continue;
    OdInt32 begin = OdInt32(fragment.m_sourceStart - base);
    OdInt32 end = begin + sourceLength;
    if (begin < 0 || end > total)
      continue;
    // Source between fragments (braces a popped format left out) goes as codes.
    if (begin > cursor)
      appendNarrow(out, base + cursor, begin - cursor, codePage, codePage);
    // A fragment's source is its codes followed by its characters. For "\C1;ab" at 0, with source
    // length 6 and text length 2, the codes are 0 to 3 and the text starts at 4. Clamping to
    // `cursor` keeps overlapping source from being written twice.
    const OdInt32 textLength = std::min(fragment.m_textLength, sourceLength);
    OdInt32 textBegin = end - textLength;
    begin = std::max(begin, cursor);
    if (textBegin < begin)
      textBegin = begin;
    if (end <= begin)
      continue;
    appendNarrow(out, base + begin, textBegin - begin, codePage, codePage);
    if (textLength > 0 && end > textBegin) {
      const OdGiTextStyle& format = fragment.m_style;
      const OdInt32 fragmentCodePage = format.codePage();
      // A fragment code page that is set and differs from the drawing's wins; next comes the big
      // font's, and the drawing's is used when neither applies.
      OdInt32 target = codePage;
      if (!format.bigFontFileName().isEmpty()) {
        const OdInt32 bigFontCodePage =
            OdInt32(odrxCodePageFromBigFont(format.bigFontFileName().wideChars()));
        target = bigFontCodePage ? bigFontCodePage : codePage;
        if (fragmentCodePage != 0 && fragmentCodePage != codePage)
          target = fragmentCodePage;
      } else if (fragmentCodePage != 0 && fragmentCodePage != codePage) {
        target = fragmentCodePage;
      }
      appendNarrow(out, base + textBegin, end - textBegin, codePage, target);
    }
    cursor = end;
  }
  if (cursor < total)
    appendNarrow(out, base + cursor, total - cursor, codePage, codePage);
  // The string is labelled with the drawing's code page although runs inside it may be in others;
  // its bytes must not be decoded as a whole in that page.
  return OdAnsiString(out.data(), int(out.size()), OdCodePageIndex(codePage));
}
