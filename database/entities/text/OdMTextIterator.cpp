/*
 * Splits the contents of a multi-line text into a list of fragments, holding either a run of text
 * with the formatting in force there, or a break, tab or stack. process walks the characters and
 * closes the pending run with endFragment wherever the formatting or the kind of text may change,
 * while handleCode applies backslash codes to the formatting on top of the stack. Braces push and
 * pop that stack, so a change made inside them ends with them. The methods share the reader's
 * cursor and m_lastRawPosition, which marks where the pending run ends and has to be right before
 * endFragment is called. Source lengths run on from one fragment to the next, so characters that
 * draw nothing, such as codes and braces, are counted too.
 */
#include "database/entities/text/OdMTextIterator.h"

#include "database/core/values/OdCmColor.h"
#include "graphics/vectorise/OdFont.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>

namespace {
// A wide character directly after this one stays in the same fragment, see process.
constexpr OdChar kNoBreakSpace = 0x00A0;
constexpr double kMinWidthFactor = 0.1;
constexpr double kMaxWidthFactor = 10.0;
// Ceiling for readInteger. It keeps the running value small enough for value * 10 + 9 to fit in 64
// bits, and the result, negated or not, to fit in 32.
constexpr OdInt64 kIntegerLimit = 0x7FFFFFFF;

bool isDigit(OdChar c) {
  return c >= u'0' && c <= u'9';
}

OdChar lowerAscii(OdChar c) {
  return (c >= u'A' && c <= u'Z') ? OdChar(c - u'A' + u'a') : c;
}

// The sign "%%c", "%%d" or "%%p" (either case) stands for; 0 for any other letter.
OdChar percentSign(OdChar letter) {
  switch (lowerAscii(letter)) {
  case u'c':
    return 0x00D8;
  case u'd':
    return 0x00B0;
  case u'p':
    return 0x00B1;
  default:
    return 0;
  }
}

// Replaces sign codes in one pass. Where the letter names no sign, only the first percent sign is
// copied and the scan moves on by one, so "%%%c" still yields "%" followed by the sign for c.
OdString replacePercentSigns(const OdString& text) {
  OdString result;
  const int length = text.length();
  for (int at = 0; at < length; ++at) {
    const OdChar c = text.charAt(at);
    // The bound makes sure the letter exists before it is read: "%%" at the very end stays as it
    // is.
    if (c == u'%' && at + 2 < length && text.charAt(at + 1) == u'%') {
      if (const OdChar sign = percentSign(text.charAt(at + 2))) {
        result += sign;
        at += 2;
        continue;
      }
    }
    result += c;
  }
  return result;
}

// Whether the name ends in ".SHX", ".TTF" or ".TTC", in any case: a font file, not a typeface.
bool hasFontFileExtension(const OdString& name) {
  const int length = name.length();
  if (length < 4)
    return false;
  const OdString extension = name.rightPart(4);
  return extension.compareIgnoringCase(u".shx") == 0 ||
         extension.compareIgnoringCase(u".ttf") == 0 || extension.compareIgnoringCase(u".ttc") == 0;
}

// Resets what belongs to a single fragment, for the next one to start empty. The style, colour,
// break flags, field flag and source start are left alone because they outlive the fragment.
void clearPending(TextProps& formatting) {
  formatting.m_text = OdString();
  formatting.m_textStart = nullptr;
  formatting.m_textLength = 0;
  formatting.m_sourceLength = 0;
  formatting.m_formatChanged = false;
  formatting.m_endOfContents = false;
  formatting.m_wideRun = false;
}

// Colour word of a \C index; an index outside the table is by layer.
OdUInt32 colorOfIndex(OdInt64 index) {
  // The range is checked before the narrowing cast, as 65537 would otherwise wrap to index 1.
  if (index < 0 || index > 257)
    index = 256;
  return OdCmColor::valueOfColorIndex(static_cast<OdUInt16>(index));
}
} // namespace

OdMTextIterator::OdMTextIterator(OdRxObject* database, const OdString& contents, OdInt32 codePage,
                                 OdFont* font, OdFont* bigFont)
    : OdTextIterator(contents.wideChars(), -1, false, codePage, font, bigFont),
      m_pDatabase(database), m_contents(contents) {}

// Notes the position before reading, so m_lastRawPosition ends up on the character just read and
// not behind it. Callers that want that character inside the fragment must move the mark to
// cursor() themselves.
OdUInt16 OdMTextIterator::readRawChar() {
  m_lastRawPosition = cursor();
  return OdTextIterator::readRawChar();
}

// Collects a number for a code such as height or width and reports in relative whether an x was
// met. One dot, one x and one exponent letter are accepted, and a second of the same kind ends the
// number: "1.2.3;" takes "1.2" and leaves ".3;" unread. A plus sign counts only at the start, a
// minus sign anywhere, which allows negative exponents. A semicolon is consumed only if it follows
// directly.
double OdMTextIterator::readNumber(bool& relative) {
  OdString digits;
  relative = false;
  if (peekRaw() == u'+' || peekRaw() == u'-')
    digits += static_cast<OdChar>(readRawChar());
  bool dot = false;
  bool exponent = false;
  for (OdChar c = peekRaw(); c != 0; c = peekRaw()) {
    bool* seen = nullptr;
    if (c == u'.')
      seen = &dot;
    else if (c == u'x' || c == u'X')
      seen = &relative;
    else if (c == u'e' || c == u'E')
      seen = &exponent;
    else if (c != u'-' && !isDigit(c))
      break;
    // A repeated mark stops the loop before it is read, so it stays in the contents as the next
    // character.
    if (seen) {
      if (*seen)
        break;
      *seen = true;
    }
    digits += static_cast<OdChar>(readRawChar());
  }
  if (peekRaw() == u';')
    readRawChar();
  return odrxStringToDouble(digits);
}

// Reads digits and swallows one closing ';' or '|', leaving any other character for the caller.
// Without digits the result is 0. Long numbers stay at the limit and do not wrap.
OdInt32 OdMTextIterator::readInteger(bool allowSign) {
  OdInt64 value = 0;
  bool negative = false;
  for (OdChar c = peekRaw(); c != 0; c = peekRaw()) {
    if (allowSign && c == u'-') {
      negative = true;
    } else if (isDigit(c)) {
      value = std::min<OdInt64>(value * 10 + (c - u'0'), kIntegerLimit);
    } else {
      if (c == u';' || c == u'|')
        readRawChar();
      break;
    }
    readRawChar();
  }
  return static_cast<OdInt32>(negative ? -value : value);
}

// Unlike readNumber, this takes no exponent or x and leaves the terminator unread, because the
// paragraph parsers have to see the ';' to know that their code is over.
double OdMTextIterator::readPlainDecimal() {
  OdString digits;
  bool dot = false;
  for (OdChar c = peekRaw(); c == u'-' || isDigit(c) || (c == u'.' && !dot); c = peekRaw()) {
    dot = dot || c == u'.';
    digits += static_cast<OdChar>(readRawChar());
  }
  return odrxStringToDouble(digits);
}

// Replaces the old stops with the listed ones, each multiplied by scale: "4,8;" with a scale of
// 2.5 gives 10 and 20. If no number follows, the list is left empty. A separator that no number
// follows is not consumed, so in "4,8,qc;" the cursor stays on the second comma and the caller
// goes on with q.
void OdMTextIterator::readTabStops(OdArray<double>& stops, double scale) {
  stops.clear();
  const auto startsNumber = [](OdChar c) { return c == u'-' || c == u'.' || isDigit(c); };
  while (startsNumber(peekRaw())) {
    stops.append(readPlainDecimal() * scale);
    // One separator character, when another stop follows it.
    if (atContentsEnd() || peekRaw() == u';' || atEnd(cursor() + 1) || !startsNumber(cursor()[1]))
      break;
    readRawChar();
  }
}

// Looks ahead without moving the cursor. Another "%<" before the first ">%" makes the answer
// false, so with nested fields only the innermost one counts: in "%<a %<b>% c>%" the first opener
// is ordinary text and "b" is the field.
bool OdMTextIterator::fieldAhead() const {
  // The cursor stands on the '<' of "%<".
  for (const OdChar* at = cursor() + 1; !atEnd(at) && !atEnd(at + 1); ++at) {
    if (at[0] == u'>' && at[1] == u'%')
      return true;
    if (at[0] == u'%' && at[1] == u'<')
      return false;
  }
  return false;
}

// Turns the pending run, from m_textStart up to but not including m_lastRawPosition, into a
// fragment. With no run pending it does nothing, unless force asks for the closing fragment, which
// may be empty. In "\H2;abc" the text length is 3 but the source length is 7, because the code
// before the run has not been counted by an earlier fragment.
void OdMTextIterator::endFragment(OdList<TextProps>& fragments, TextProps& formatting, bool force) {
  if (!formatting.m_textStart && !force)
    return;
  const OdChar* end = m_lastRawPosition;
  fragments.push_back(formatting);
  TextProps& added = fragments.back();
  const OdChar* textStart = formatting.m_textStart ? formatting.m_textStart : end;
  const auto sliceLength = static_cast<OdInt32>(std::max<std::ptrdiff_t>(end - textStart, 0));
  // Text is already gathered here when percent codes were replaced, so the fragment needs its own
  // string: the gathered part plus the raw rest. The start pointer is taken after the assignment
  // because it points into that new string. Otherwise the fragment points straight into the
  // contents.
  if (!formatting.m_text.isEmpty()) {
    added.m_text = formatting.m_text + OdString(textStart, sliceLength);
    added.m_textStart = added.m_text.wideChars();
    added.m_textLength = added.m_text.length();
  } else {
    added.m_textStart = textStart;
    added.m_textLength = sliceLength;
  }
  added.m_sourceLength =
      formatting.m_sourceStart ? static_cast<OdInt32>(end - formatting.m_sourceStart) : 0;
  added.m_endOfContents = force;
  clearPending(formatting);
  // The next fragment's source begins where this one ended, which leaves no gap between them.
  formatting.m_sourceStart = end;
}

// Adds a fragment without text that stands for a break, a tab or a code. Pending text must have
// been ended before, as any text in formatting is not carried into the fragment. The source length
// runs to the cursor and not to m_lastRawPosition, since the characters of the break have already
// been read and belong to it.
void OdMTextIterator::appendBreak(OdList<TextProps>& fragments, TextProps& formatting,
                                  bool lineBreak, bool paragraphEnd, bool columnBreak, bool tab) {
  fragments.push_back(formatting);
  TextProps& added = fragments.back();
  added.m_text = OdString();
  added.m_textStart = nullptr;
  added.m_textLength = 0;
  added.m_lineBreak = lineBreak;
  added.m_paragraphEnd = paragraphEnd;
  added.m_columnBreak = columnBreak;
  added.m_tab = tab;
  added.m_sourceLength =
      formatting.m_sourceStart ? static_cast<OdInt32>(cursor() - formatting.m_sourceStart) : 0;
  // A tab marks both itself and the run after it as changed, so neither counts as a continuation
  // of the text before.
  if (tab) {
    added.m_formatChanged = true;
    formatting.m_formatChanged = true;
  }
  formatting.m_lineBreak = false;
  formatting.m_paragraphEnd = false;
  formatting.m_columnBreak = false;
  formatting.m_tab = false;
  formatting.m_sourceStart = cursor();
}

void OdMTextIterator::lineBreak(OdList<TextProps>& fragments, TextProps& formatting) {
  appendBreak(fragments, formatting, true, false, false, false);
}

void OdMTextIterator::tabBreak(OdList<TextProps>& fragments, TextProps& formatting) {
  appendBreak(fragments, formatting, false, false, false, true);
}

// The new paragraph starts as a copy of the last one, so indents, tab stops, alignment and spacing
// carry on until a code changes them. m_extendedCodes is copied too, which decides how later
// paragraph codes are read.
void OdMTextIterator::paragraphBreak(OdList<TextProps>& fragments, TextProps& formatting,
                                     OdArray<OdMTextParagraphProps>& paragraphs) {
  appendBreak(fragments, formatting, true, true, false, false);
  const OdMTextParagraphProps next =
      paragraphs.isEmpty() ? OdMTextParagraphProps() : paragraphs.last();
  paragraphs.append(next);
}

// A column break counts as a line break as well, but not as the end of a paragraph.
void OdMTextIterator::columnBreak(OdList<TextProps>& fragments, TextProps& formatting) {
  appendBreak(fragments, formatting, true, false, true, false);
}

// Loads the fonts of a changed style and hands them to the reader. The previous big font is saved
// first because loading can replace it. It is put back when the code named no big font and the new
// main font is an SHX font, so that changing only the main font does not lose the big font.
void OdMTextIterator::loadFonts(TextProps& formatting, const OdString& bigFontName) {
  OdGiTextStyle& style = formatting.m_style;
  const OdFontPtr previousBigFont = style.bigFont();
  const OdString previousBigFontName = style.bigFontFileName();
  const OdString previousBigFontPath = style.bigFontPath();
  style.setStyleName(OdString());
  style.loadFonts(m_pDatabase);
  OdFont* font = style.font();
  if (bigFontName.isEmpty() && font && font->isShxFont() && !previousBigFont.isNull() &&
      style.bigFont() != previousBigFont.get()) {
    style.setBigFontFileName(previousBigFontName);
    style.setBigFont(previousBigFont.get());
    style.setBigFontPath(previousBigFontPath);
    style.setFontsLoaded(true);
  }
  // The reader must get the same fonts as the style, as it goes on reading the text after the
  // code.
  setFonts(style.font(), style.bigFont());
}

// Reads a main font name, an optional big font name after a comma, and options after '|'. For
// "\fArial|b1|i0|c0|p34;" the name is "Arial", bold is on, italic is off, the charset is 0 and the
// pitch and family value is 34. Returns the ';' that closed the code, or 0 if the contents ended
// first. If they end within the first name the style is untouched; if they end later, what was
// read is still applied.
OdChar OdMTextIterator::parseFontCode(TextProps& formatting, bool isUpperCaseF) {
  OdString name;
  OdChar terminator = 0;
  while (!atContentsEnd()) {
    const OdChar c = static_cast<OdChar>(readRawChar());
    if (c == u',' || c == u';' || c == u'|') {
      terminator = c;
      break;
    }
    if (c != u'\n' && c != u'\r')
      name += c;
  }
  if (terminator == 0)
    return 0;
  OdString bigFontName;
  if (terminator == u',') {
    terminator = 0;
    while (!atContentsEnd()) {
      const OdChar c = static_cast<OdChar>(readRawChar());
      if (c == u';' || c == u'|') {
        terminator = c;
        break;
      }
      if (c != u'\n' && c != u'\r')
        bigFontName += c;
    }
  }
  bool bold = false;
  bool italic = false;
  bool hasTypefaceOption = false;
  bool hasCharset = false;
  int charset = 0;
  int pitchAndFamily = 0;
  if (terminator == u'|') {
    terminator = 0;
    while (!atContentsEnd()) {
      const OdChar option = static_cast<OdChar>(readRawChar());
      if (option == u';') {
        terminator = option;
        break;
      }
      // The number loop below stops in front of '|' and leaves it unread, so the separator arrives
      // here as if it were an option letter.
      if (option == u'|')
        continue;
      OdString digits;
      while (!atContentsEnd() && peekRaw() != u'|' && peekRaw() != u';')
        digits += static_cast<OdChar>(readRawChar());
      // Saturated: a number beyond an int (damaged contents) is no int to convert to.
      const double number = odrxStringToDouble(digits);
      // NaN is handled before the clamp, because std::clamp would let it through and converting it
      // to int is undefined.
      const int value =
          std::isnan(number)
              ? 0
              : static_cast<int>(std::clamp(number, double(INT_MIN), double(INT_MAX)));
      switch (option) {
      case u'b':
        bold = value != 0;
        hasTypefaceOption = true;
        break;
      case u'i':
        italic = value != 0;
        hasTypefaceOption = true;
        break;
      case u'c':
        charset = value;
        hasCharset = true;
        break;
      case u'p':
        pitchAndFamily = value;
        hasTypefaceOption = true;
        break;
      default:
        break;
      }
    }
  }

  OdGiTextStyle& style = formatting.m_style;
  if (!name.isEmpty()) {
    // The charset alone does not make the name a typeface: only b, i or p does, and even then a
    // font file extension wins. "txt|c134;" therefore sets a font file, with 134 (0x86) in the
    // second byte of the descriptor, giving 0x8600.
    if (hasFontFileExtension(name) || !hasTypefaceOption) {
      style.setFontFileName(name);
      OdUInt32 descriptor = (static_cast<OdUInt32>(charset & 0xFF) << 8) |
                            static_cast<OdUInt32>(pitchAndFamily & 0xFF);
      if (bold)
        descriptor |= OdGiTextStyle::kDescriptorBold;
      if (italic)
        descriptor |= OdGiTextStyle::kDescriptorItalic;
      style.setFontDescriptor(descriptor, OdString());
    } else {
      // With the upper case code, bold and italic are passed as off whatever the options say. The
      // font file branch above does not make this difference.
      style.setTypeface(name, !isUpperCaseF && bold, !isUpperCaseF && italic, charset,
                        pitchAndFamily);
    }
  }
  if (hasCharset)
    style.setCodePage(odrxCodePageFromCharset(charset));
  style.setShapeStyle(false);
  if (!bigFontName.isEmpty())
    style.setBigFontFileName(bigFontName);
  // In conversion mode the style only records the names, and neither the style nor the reader gets
  // new fonts.
  if (!m_conversionMode)
    loadFonts(formatting, bigFontName);
  return terminator;
}

// Reads a stack up to ';' or the end of the contents and adds it as one fragment with an upper and
// a lower part. The last separator divides them and gives the stack type, while earlier ones are
// dropped: "1/2#3;" gives "12" over "3" with type '#'. Without a separator everything is upper
// text and the type is '^'.
void OdMTextIterator::parseStack(OdList<TextProps>& fragments, TextProps& formatting) {
  // Each character is kept with its role, because once the backslash is gone an escaped separator
  // such as "\/" could not be told from a real one.
  struct Unit {
    OdChar character;
    OdChar separator; // the stack type this unit stands for, 0 for text
  };
  OdArray<Unit> units;
  while (!atContentsEnd()) {
    const OdChar* at = cursor();
    const OdChar c = static_cast<OdChar>(readRawChar());
    if (c == u';')
      break;
    if (c == u'\\') {
      // Escapes stay whole, for the drawing to decode; any other escaped character is text.
      const int escape = available(at, 8) == 8 && isMultibyteEscape(at) ? 8
                         : available(at, 7) == 7 && isUnicodeEscape(at) ? 7
                                                                        : 0;
      if (escape != 0) {
        units.append(Unit{c, 0});
        for (int i = 1; i < escape; ++i)
          units.append(Unit{static_cast<OdChar>(readRawChar()), 0});
      } else if (!atContentsEnd()) {
        units.append(Unit{static_cast<OdChar>(readRawChar()), 0});
      }
      continue;
    }
    if (c == u'/' || c == u'#' || c == u'^') {
      units.append(Unit{c, c});
    } else if (c == u'~' && !atContentsEnd()) {
      readRawChar();
      units.append(Unit{u'~', u'^'});
    } else {
      units.append(Unit{c, 0});
    }
  }
  int last = -1;
  for (int i = 0; i < static_cast<int>(units.length()); ++i)
    if (units[i].separator != 0)
      last = i;
  OdString upper;
  OdString lower;
  for (int i = 0; i < static_cast<int>(units.length()); ++i) {
    if (units[i].separator != 0 && i <= last)
      continue;
    (last >= 0 && i > last ? lower : upper) += units[i].character;
  }
  // Signs are replaced before the lengths are taken, as "%%d" shrinks from three characters to
  // one.
  upper = replacePercentSigns(upper);
  lower = replacePercentSigns(lower);

  fragments.push_back(formatting);
  TextProps& added = fragments.back();
  added.m_stacked = true;
  added.m_stackType = last >= 0 ? units[last].separator : u'^';
  // Both parts share one string in the fragment. The pointers below are taken only after it is
  // assigned, and the lower part starts upper.length() characters in.
  added.m_text = upper + lower;
  added.m_stackTopText = added.m_text.wideChars();
  added.m_stackTopLength = upper.length();
  added.m_stackBottomText = added.m_text.wideChars() + upper.length();
  added.m_stackBottomLength = lower.length();
  added.m_textStart = nullptr;
  added.m_textLength = 0;
  added.m_sourceLength =
      formatting.m_sourceStart ? static_cast<OdInt32>(cursor() - formatting.m_sourceStart) : 0;
  // The next fragment's source starts behind the stack's closing ';'.
  formatting.m_sourceStart = cursor();
}

// Reads options in which indents, spacing and tab stops are multiples of m_currentHeight. At a
// height of 2.5, "i-2,l4;" sets a first indent of -5 and a left indent of 10. firstOption is a
// letter the caller has already read, or 0 for none. Returns ';' when the code is closed and 0
// when the contents end first.
OdChar OdMTextIterator::parseParagraphOptions(OdMTextParagraphProps& paragraph,
                                              OdChar firstOption) {
  // process sets this height once from the starting style, so a height code earlier in the text
  // does not alter the scale.
  const double scale = m_currentHeight;
  OdChar option = firstOption;
  for (;;) {
    if (option == 0) {
      if (atContentsEnd())
        return 0;
      option = static_cast<OdChar>(readRawChar());
    }
    switch (option) {
    case u';':
      return u';';
    case u'i':
      paragraph.m_firstIndent = readPlainDecimal() * scale;
      break;
    case u'l':
      paragraph.m_leftIndent = readPlainDecimal() * scale;
      break;
    case u'r':
      paragraph.m_rightIndent = readPlainDecimal() * scale;
      break;
    case u'b':
      paragraph.m_spaceBefore = readPlainDecimal() * scale;
      paragraph.m_hasParagraphSpacing = true;
      break;
    case u'a':
      paragraph.m_spaceAfter = readPlainDecimal() * scale;
      paragraph.m_hasParagraphSpacing = true;
      break;
    case u't':
      readTabStops(paragraph.m_tabStops, scale);
      break;
    // The position in the list gives the alignment, l = 1 up to d = 5. Any other letter switches
    // the paragraph's own alignment off but keeps the stored value.
    case u'q': {
      if (atContentsEnd())
        return 0;
      const OdChar kind = static_cast<OdChar>(readRawChar());
      static constexpr char16_t kAlignments[] = u"lcrjd";
      const char16_t* found = std::char_traits<char16_t>::find(kAlignments, 5, kind);
      paragraph.m_hasAlignment = found != nullptr;
      if (found)
        paragraph.m_alignment = static_cast<OdInt32>(found - kAlignments) + 1;
      // A ';' in place of the letter has been consumed already, so the code must end here or the
      // text behind it would be read as options.
      if (kind == u';')
        return u';';
      break;
    }
    // The modes are e = 1, a = 2 and m = 3, followed by the factor: "sm1.5" sets mode 3 and 1.5.
    // The factor is not scaled by the text height.
    case u's': {
      if (atContentsEnd())
        return 0;
      const OdChar kind = static_cast<OdChar>(readRawChar());
      static constexpr char16_t kModes[] = u"eam";
      const char16_t* found = std::char_traits<char16_t>::find(kModes, 3, kind);
      paragraph.m_hasLineSpacing = found != nullptr;
      if (found) {
        paragraph.m_lineSpacingMode = static_cast<OdInt32>(found - kModes) + 1;
        paragraph.m_lineSpacingFactor = readPlainDecimal();
      }
      if (kind == u';')
        return u';';
      break;
    }
    default:
      break; // separators and unknown letters
    }
    option = 0;
  }
}

// Without m_extendedCodes, the values of i, l and t are taken as they stand. An x switches to the
// scaled form for the rest of this code and, through the flag, for later codes of this paragraph
// and those copied from it. Any other letter also passes the rest to the scaled form, but without
// setting the flag.
OdChar OdMTextIterator::parseParagraphCode(OdList<TextProps>& fragments, TextProps& formatting,
                                           OdMTextParagraphProps& paragraph) {
  OdChar terminator = 0;
  if (paragraph.m_extendedCodes) {
    terminator = parseParagraphOptions(paragraph);
  } else {
    while (!atContentsEnd()) {
      const OdChar option = static_cast<OdChar>(readRawChar());
      if (option == u';') {
        terminator = option;
        break;
      }
      if (option == u',')
        continue;
      if (option == u'i') {
        paragraph.m_firstIndent = readPlainDecimal();
      } else if (option == u'l') {
        paragraph.m_leftIndent = readPlainDecimal();
      } else if (option == u't') {
        readTabStops(paragraph.m_tabStops, 1.0);
      } else if (option == u'x') {
        paragraph.m_extendedCodes = true;
        terminator = parseParagraphOptions(paragraph);
        break;
      } else {
        // The letter has been read already, so it is handed over and not lost.
        terminator = parseParagraphOptions(paragraph, option);
        break;
      }
    }
  }
  if (m_conversionMode) // the code becomes a fragment of its own, kept in place on conversion
    appendBreak(fragments, formatting, false, false, false, false);
  return terminator;
}

// Applies one code to the formatting on top of the stack. process must have ended the pending text
// and set m_codeStart to the backslash, with the cursor just behind it. Where m_textStart is set
// on return, the characters from there on are ordinary text and process continues that run.
void OdMTextIterator::handleCode(OdList<TextProps>& fragments, OdMTextFormatStack& stack,
                                 OdArray<OdMTextParagraphProps>& paragraphs) {
  TextProps& formatting = stack.back();
  const OdChar* backslash = m_codeStart;
  if (atContentsEnd()) {
    formatting.m_textStart = backslash; // a lone backslash at the end is text
    return;
  }
  const OdChar* codeAt = cursor();
  m_lastRawPosition = codeAt;
  const OdChar code = static_cast<OdChar>(nextChar());
  // An escaped character becomes a fragment of its own that does not count as a format change.
  // m_lastRawPosition is moved to its end because endFragment cuts there.
  const auto oneCharacterFragment = [&](const OdChar* from, const OdChar* to) {
    formatting.m_formatChanged = false;
    formatting.m_textStart = from;
    m_lastRawPosition = to;
    endFragment(fragments, formatting, false);
  };
  // Takes the change mark back when the code set what was already in force, compared with the last
  // fragment, so a repeated colour code does not split the text.
  const auto keepMergeable = [&]() {
    if (!fragments.empty() && fragments.back().sameFormat(formatting))
      formatting.m_formatChanged = false;
  };
  bool relative = false;
  switch (code) {
  case u'P':
    paragraphBreak(fragments, formatting, paragraphs);
    return;
  case u'N':
    formatting.m_formatChanged = true;
    columnBreak(fragments, formatting);
    return;
  case u'p':
    formatting.m_formatChanged = true;
    parseParagraphCode(fragments, formatting, paragraphs.last());
    return;
  case u'F':
  case u'f':
    formatting.m_formatChanged = true;
    parseFontCode(formatting, code == u'F');
    return;
  case u'H':
  case u'h': {
    formatting.m_formatChanged = true;
    const double value = readNumber(relative);
    // Zero and negative heights are ignored. A relative value multiplies the current size: 0.7 on
    // a size of 2.5 gives 1.75.
    if (value > 0.0)
      formatting.m_style.setTextSize(relative ? value * formatting.m_style.textSize() : value);
    return;
  }
  case u'W':
  case u'w': {
    formatting.m_formatChanged = true;
    double value = readNumber(relative);
    if (relative)
      value *= formatting.m_style.xScale();
    // A width of zero or less, also what an empty number may give, ends up at the smallest factor
    // and not as an invisible or mirrored text.
    formatting.m_style.setXScale(std::clamp(value, kMinWidthFactor, kMaxWidthFactor));
    return;
  }
  case u'Q':
  case u'q':
    formatting.m_formatChanged = true;
    formatting.m_style.setObliquingAngle(readNumber(relative) * std::numbers::pi / 180.0);
    keepMergeable();
    return;
  case u'T':
  case u't':
    formatting.m_formatChanged = true;
    formatting.m_style.setTracking(readNumber(relative));
    return;
  case u'A':
  case u'a':
    formatting.m_formatChanged = true;
    // Clamped before the cast, so that a negative number becomes 0 and does not wrap to a large
    // unsigned value.
    formatting.m_verticalAlignment =
        static_cast<OdUInt16>(std::clamp<OdInt32>(readInteger(true), 0, 0xFFFF));
    return;
  case u'C':
    formatting.m_formatChanged = true;
    formatting.m_color = colorOfIndex(static_cast<OdInt64>(readNumber(relative)));
    keepMergeable();
    return;
  case u'c': {
    formatting.m_formatChanged = true;
    const auto value = static_cast<OdUInt32>(readInteger(false));
    // The number has its lowest byte first, so the first and third bytes change places: 255
    // becomes 0xC2FF0000 and 16711680 becomes 0xC20000FF.
    formatting.m_color =
        0xC2000000u | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    keepMergeable();
    return;
  }
  case u'L':
  case u'l':
    formatting.m_formatChanged = true;
    // Upper case switches the line on and lower case switches it off, as for O and K below.
    formatting.m_style.setUnderlined(code == u'L');
    return;
  case u'O':
  case u'o':
    formatting.m_formatChanged = true;
    formatting.m_style.setOverlined(code == u'O');
    return;
  case u'K':
  case u'k':
    formatting.m_formatChanged = true;
    formatting.m_style.setStrikethrough(code == u'K');
    return;
  case u'S':
  case u's':
    formatting.m_formatChanged = true;
    parseStack(fragments, formatting);
    return;
  case u'\\':
  case u'{':
  case u'}':
    oneCharacterFragment(codeAt, cursor());
    return;
  case u'%':
    // The backslash stands alone; the percent sign starts ordinary text.
    oneCharacterFragment(backslash, backslash + 1);
    formatting.m_textStart = codeAt;
    return;
  default:
    // An unknown code is kept as text together with its backslash.
    formatting.m_textStart = backslash;
    return;
  }
}

// Appends the fragments of the whole contents and one paragraph entry to start with. plainText
// leaves codes, braces, tabs, line breaks and percent codes without effect. Returns true if the
// reader was stopped and false at the normal end; either way the last fragment has m_endOfContents
// set, even for empty contents.
bool OdMTextIterator::process(OdList<TextProps>& fragments, OdMTextFormatStack& stack,
                              OdArray<OdMTextParagraphProps>& paragraphs, bool plainText) {
  // There must be at least one formatting, and the '}' branch below never pops the last one.
  if (stack.empty())
    stack.emplace_back();
  m_currentHeight = stack.back().m_style.textSize();
  OdMTextParagraphProps first;
  // Four text heights, so 10 for a height of 2.5.
  first.m_tabInterval = 4.0 * m_currentHeight;
  paragraphs.append(first);
  stack.back().m_sourceStart = start();

  bool inField = false;
  const OdChar* previous = nullptr;
  for (;;) {
    const OdChar* at = cursor();
    m_lastRawPosition = at;
    if (atEnd(at))
      break;
    const OdChar c = static_cast<OdChar>(nextChar());
    if (isStopped()) {
      m_lastRawPosition = at;
      endFragment(fragments, stack.back(), true);
      return true;
    }
    if (c == 0 && atContentsEnd())
      break;
    // Set again after nextChar, so that a fragment ended below stops before this character,
    // however many raw characters it took.
    m_lastRawPosition = at;
    const bool wide = isWideChar();
    // Fetched anew on each pass because braces change which formatting is on top.
    TextProps* formatting = &stack.back();

    if (c == u'\\' && !plainText && !inField) {
      // The text before the code is ended first, while the old formatting still applies to it.
      endFragment(fragments, *formatting, false);
      m_codeStart = at;
      handleCode(fragments, stack, paragraphs);
    } else if (c == u'\\' && inField && !formatting->m_textStart) {
      // A backslash that would start a run of field text is dropped.
    } else if (c == u'{' && !plainText) {
      endFragment(fragments, *formatting, false);
      stack.push_back(TextProps(*formatting));
      stack.back().m_formatChanged = true;
    } else if (c == u'}' && !plainText) {
      // Closing a group brings back the outer formatting. The source start is saved before the
      // pop, which destroys it, so the characters of the group stay counted. The reader also gets
      // the outer fonts back. A '}' without an opening brace draws nothing.
      endFragment(fragments, *formatting, false);
      if (stack.size() > 1) {
        const OdChar* sourceStart = formatting->m_sourceStart;
        stack.pop_back();
        stack.back().m_sourceStart = sourceStart;
      }
      TextProps& top = stack.back();
      top.m_formatChanged = true;
      if (top.m_style.font())
        setFonts(top.m_style.font(), top.m_style.bigFont());
    } else if (c == u'\t' && !plainText) {
      formatting->m_formatChanged = true;
      endFragment(fragments, *formatting, false);
      tabBreak(fragments, *formatting);
    } else if (c == u'\n' || c == u'\r') {
      endFragment(fragments, *formatting, false);
      if (c == u'\n' && !plainText)
        lineBreak(fragments, *formatting);
    } else if (c == u' ') {
      if (!formatting->m_textStart)
        formatting->m_textStart = at;
      if (!plainText)
        while (peekRaw() == u' ')
          readRawChar();
      // readRawChar leaves the mark on the last space, which would then be missing from the
      // fragment.
      m_lastRawPosition = cursor();
      endFragment(fragments, *formatting, false);
    } else if (c == u'%' && m_parseFields && !inField && peekRaw() == u'<' && fieldAhead()) {
      endFragment(fragments, *formatting, false);
      readRawChar();
      inField = true;
      formatting->m_fieldText = true;
    } else if (c == u'>' && inField && peekRaw() == u'%') {
      endFragment(fragments, *formatting, false);
      readRawChar();
      inField = false;
      formatting->m_fieldText = false;
      formatting->m_formatChanged = true;
    } else if (!plainText && processesCodes() && cursor() == at + 3 && at[0] == u'%' &&
               at[1] == u'%' && percentSign(at[2]) != 0) {
      // A percent code the reader has read: its sign goes into the fragment's text as the
      // character that every font maps to its own sign, as a TEXT draws it.
      if (!formatting->m_textStart)
        formatting->m_textStart = at;
      // The raw text before the code is gathered first, then the sign, and the run goes on behind
      // the code. "5%%dC" becomes a text of three characters with a source length of 5.
      formatting->m_text +=
          OdString(formatting->m_textStart, static_cast<int>(at - formatting->m_textStart));
      formatting->m_text += percentSign(at[2]);
      formatting->m_textStart = cursor();
    } else if (c == u'%' && !plainText && !processesCodes() && available(at, 3) == 3 &&
               at[1] == u'%' && percentSign(at[2]) != 0) {
      // Percent codes left to the parser: the sign goes into the fragment's own text.
      if (!formatting->m_textStart)
        formatting->m_textStart = at;
      formatting->m_text +=
          OdString(formatting->m_textStart, static_cast<int>(at - formatting->m_textStart));
      formatting->m_text += percentSign(at[2]);
      // Only the first percent sign has been read here, so the second one and the letter are
      // skipped before the run goes on.
      readRawChar();
      readRawChar();
      formatting->m_textStart = cursor();
    } else if (m_splitWideChars && wide && !(previous && *previous == kNoBreakSpace)) {
      endFragment(fragments, *formatting, false);
      formatting->m_textStart = at;
      formatting->m_wideRun = true;
    } else if (m_splitWideChars && !wide && formatting->m_wideRun) {
      endFragment(fragments, *formatting, false);
      formatting->m_textStart = at;
    } else if (!formatting->m_textStart) {
      formatting->m_textStart = at;
    }
    previous = at;
  }
  TextProps& formatting = stack.back();
  // Moves the mark behind the last character, so that the closing fragment includes it.
  m_lastRawPosition = cursor();
  if (!formatting.m_textStart)
    formatting.m_textStart = cursor();
  endFragment(fragments, formatting, true);
  return false;
}
