/*
 * Walks, measures and cleans a text against one code page, mainly to turn names into a form an
 * older release can hold. The central step is sanitized, which replaces unsuitable characters with
 * underscores and then capitalises; nameForOldRelease adds a byte limit on top. Nothing but next
 * changes the object: the other methods return new strings, and intermediate results are wrapped
 * in a fresh object with the same code page.
 */
#include "database/core/values/OdDbCodePageText.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCharFitsCodePage.h"

namespace {

constexpr int kMaxLength = 65534;

// Letters of scripts without case, as the code pages of East Asian drawings hold them.
bool isUncasedLetter(OdChar unit) {
  return (unit >= 0x3041 && unit <= 0x30FF) || (unit >= 0x3400 && unit <= 0x4DBF) ||
         (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3) ||
         (unit >= 0xF900 && unit <= 0xFAFF) || unit == 0xAA || unit == 0xBA || unit == 0xDF;
}

} // namespace

OdDbCodePageText::OdDbCodePageText(const OdString& text, OdInt32 codePage)
    : m_text(text), m_codePage(codePage) {
  if (m_text.length() > kMaxLength)
    throw OdError(eInvalidInput);
}

// Answers 0 at the end, where next no longer advances, so a scan can stop on that value.
OdChar OdDbCodePageText::current() const {
  return m_position < m_text.length() ? m_text.wideChars()[m_position] : OdChar(0);
}

void OdDbCodePageText::next() {
  if (m_position < m_text.length())
    ++m_position;
}

// Keeps the total length: "ABCDEF" with "xy" gives "ABCDxy". A text at least as long as the
// original replaces it whole.
OdString OdDbCodePageText::overwriteTail(const OdString& text) const {
  if (m_text.length() <= text.length())
    return text;
  return m_text.leftPart(m_text.length() - text.length()) + text;
}

bool OdDbCodePageText::fits(OdChar unit) const {
  OdUInt32 code = 0;
  return oddbCharFitsCodePage(unit, m_codePage, code) == 0;
}

bool OdDbCodePageText::fitsCodePage() const {
  for (int i = 0; i < m_text.length(); ++i) {
    if (!fits(m_text.wideChars()[i]))
      return false;
  }
  return true;
}

bool OdDbCodePageText::isLetterOrDigit(OdChar unit) const {
  if (unit < 0x80)
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'a' && unit <= u'z');
  if (!fits(unit))
    return false;
  // Having a different upper or lower form marks a letter; scripts without case need the range
  // table.
  return odrxToUpper(unit) != unit || odrxToLower(unit) != unit || isUncasedLetter(unit);
}

OdString OdDbCodePageText::toUpperInCodePage() const {
  OdString result = m_text;
  const int count = result.length();
  for (int i = 0; i < count; ++i) {
    const OdChar unit = result.wideChars()[i];
    if (unit < 0x80) {
      if (unit >= u'a' && unit <= u'z')
        result.setCharAt(i, static_cast<OdChar>(unit - u'a' + u'A'));
      continue;
    }
    // Case maps only within the code page.
    const OdChar upper = odrxToUpper(unit);
    // Both forms must fit, so a small letter whose capital is outside the code page stays small.
    if (upper != unit && fits(unit) && fits(upper))
      result.setCharAt(i, upper);
  }
  return result;
}

OdString OdDbCodePageText::sanitizeForOldRelease() const {
  return sanitized(false);
}

int OdDbCodePageText::narrowLength(OdChar unit) const {
  OdUInt32 code = 0;
  // A nonzero result means the character does not fit and costs an escape. Otherwise the code's
  // size decides: 0x41 takes one byte, 0x8140 two.
  return oddbCharFitsCodePage(unit, m_codePage, code) != 0 ? 7 : code > 0xFF ? 2 : 1;
}

int OdDbCodePageText::narrowLength() const {
  int bytes = 0;
  for (int i = 0; i < m_text.length(); ++i)
    bytes += narrowLength(m_text.wideChars()[i]);
  return bytes;
}

OdString OdDbCodePageText::fittedTo(int bytes) const {
  int count = 0;
  for (int used = 0; count < m_text.length(); ++count) {
    used += narrowLength(m_text.wideChars()[count]);
    // Breaks before the count is raised, so characters are never split: with 30 of 31 bytes used,
    // a two-byte character is left out.
    if (used > bytes)
      break;
  }
  return m_text.leftPart(count);
}

OdString OdDbCodePageText::nameForOldRelease(bool lettersAsEscapes, bool bytesLimited) const {
  if (!lettersAsEscapes)
    return sanitized(false);
  const OdString kept = sanitized(true);
  // Equal results mean that no foreign letter was kept, so the length matters only if the caller
  // asked for the limit.
  if (kept == sanitized(false) && !bytesLimited)
    return kept;
  // Each character as the release's narrow form holds it: one or two bytes of the code page, or
  // an escape of seven. A name longer than the release's 31 bytes keeps the characters that fit.
  constexpr int kOldReleaseNameBytes = 31;
  return OdDbCodePageText(kept, m_codePage).fittedTo(kOldReleaseNameBytes);
}

OdString OdDbCodePageText::sanitized(bool keepForeignLetters) const {
  OdString result = m_text;
  const int count = result.length();
  for (int i = 0; i < count; ++i) {
    const OdChar unit = result.wideChars()[i];
    // An asterisk survives only in first place: "*a*b" becomes "*A_B".
    if (i == 0 && unit == u'*')
      continue;
    // Surrogate halves are excluded because one unit alone is not a character.
    const bool foreignLetter =
        keepForeignLetters && !fits(unit) && (unit < 0xD800 || unit > 0xDFFF) &&
        (isUncasedLetter(unit) || odrxToUpper(unit) != unit || odrxToLower(unit) != unit);
    const bool kept = unit == u'$' || unit == u'-' || unit == u'_' || unit == u'|' ||
                      (fits(unit) && isLetterOrDigit(unit)) || foreignLetter;
    if (!kept)
      result.setCharAt(i, u'_');
  }
  // Foreign letters kept above also keep their case, since capitalising skips units outside the
  // code page.
  return OdDbCodePageText(result, m_codePage).toUpperInCodePage();
}
