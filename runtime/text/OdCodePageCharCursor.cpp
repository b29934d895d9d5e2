/*
 * Walks a wide string one character at a time and derives new strings from it: cuts, replacements,
 * upper case and repaired symbol names. The constructor borrows the text, next moves the position,
 * and current and nextChecked are built on next. The const methods work on the whole text and
 * leave the position alone, while validSymbolName rewinds and walks to the end. The two methods
 * that change case hold an OdLocaleGuard, whose lock is shared by the whole process.
 */
#include "runtime/text/OdCodePageCharCursor.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdCharFitsCodePage.h"
#include "runtime/text/OdCodePage.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <mutex>
#include <string>

namespace {

// Recursive, so that a thread already holding a guard can enter another guarded section without
// blocking itself.
std::recursive_mutex& localeLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The per-thread-safe locale of character classes and upper case; null when the system lacks it.
locale_t utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

bool isAlphanumeric(OdChar ch) {
  const locale_t locale = utf8Locale();
  if (!locale)
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
  return iswalnum_l(static_cast<wint_t>(ch), locale) != 0;
}

OdChar upperOf(OdChar ch) {
  const locale_t locale = utf8Locale();
  if (!locale)
    return ch >= u'a' && ch <= u'z' ? OdChar(ch - u'a' + u'A') : ch;
  const wint_t upper = towupper_l(static_cast<wint_t>(ch), locale);
  // A surrogate half or a letter whose upper case leaves the 16-bit range stays.
  return upper <= 0xFFFF ? OdChar(upper) : ch;
}

} // namespace

// --- the locale guard ---

OdLocaleGuard::OdLocaleGuard(int category, OdInt32 codePage) {
  localeLock().lock();
  // With code page 0 both names stay empty, so the destructor only has to unlock.
  if (codePage == 0)
    return;
  const std::string name =
      "." + std::to_string(odrxWindowsCodePage(static_cast<OdCodePageIndex>(codePage)));
  switchLocale(category, OdString(name.c_str(), static_cast<int>(name.size()), 0));
}

OdLocaleGuard::~OdLocaleGuard() {
  if (!m_saved.isEmpty())
    m_current = m_saved;
  localeLock().unlock();
}

void OdLocaleGuard::switchLocale(int category, const OdString& localeName) {
  if (m_current.compareIgnoringCase(localeName) == 0)
    return;
  // The first switch finds m_current empty and saves "C"; a non-empty m_saved is what tells the
  // destructor to put a name back.
  m_saved = m_current.isEmpty() ? OdString(u"C") : m_current;
  m_current = localeName;
  m_category = category;
}

// --- the cursor ---

OdCodePageCharCursor::OdCodePageCharCursor(const OdString& text, OdInt32 codePage)
    : m_codePage(codePage) {
  const int count = text.length();
  // The limit keeps the count within 16 bits, so the mask in length() leaves it unchanged.
  if (count > kMaxLength)
    throw OdError(eInvalidInput);
  m_pStart = text.wideChars();
  m_pPosition = m_pStart;
  m_length = count;
}

OdChar OdCodePageCharCursor::next() {
  m_current = 0;
  m_bFetched = false;
  const OdChar ch = *m_pPosition;
  // At the end nothing advances and m_bFetched stays false, so further calls keep giving 0. A zero
  // inside the text ends the walk too, although find scans the full length.
  if (ch == 0 || (m_length != -1 && m_pPosition >= m_pStart + m_length))
    return 0;
  ++m_pPosition;
  m_current = ch;
  m_bFetched = true;
  return ch;
}

OdChar OdCodePageCharCursor::current() {
  return m_bFetched ? m_current : next();
}

OdChar OdCodePageCharCursor::nextChecked(bool& valid) {
  const OdChar ch = next();
  OdUInt32 code = 0;
  // A result of 0 from the table lookup means the character fits. The 0 at the end of the text is
  // below 128 and so counts as valid.
  valid = ch < 128 || oddbCharFitsCodePage(ch, m_codePage, code) == 0;
  return ch;
}

int OdCodePageCharCursor::find(OdChar ch) const {
  for (int i = 0; i < length(); ++i)
    if (m_pStart[i] == ch)
      return i;
  return -1;
}

int OdCodePageCharCursor::findOneOf(const OdString& characters) const {
  // The earliest position in the text wins, not the order of the set: "a|b*" searched for "*|"
  // gives 1.
  const OdChar* set = characters.wideChars();
  for (int i = 0; i < length(); ++i)
    for (const OdChar* c = set; *c; ++c)
      if (m_pStart[i] == *c)
        return i;
  return -1;
}

OdString OdCodePageCharCursor::left(int count) const {
  return count >= length() ? text() : OdString(m_pStart, count < 0 ? 0 : count);
}

OdString OdCodePageCharCursor::right(int count) const {
  if (count >= length())
    return text();
  const int taken = count < 0 ? 0 : count;
  return OdString(m_pStart + length() - taken, taken);
}

OdString OdCodePageCharCursor::replaced(OdChar from, OdChar to) const {
  OdString result = text();
  for (int i = 0; i < result.length(); ++i)
    if (result.charAt(i) == from)
      result.setCharAt(i, to);
  return result;
}

OdString OdCodePageCharCursor::appended(const OdString& tail) const {
  OdString result = text();
  result += tail;
  return result;
}

OdString OdCodePageCharCursor::withTail(const OdString& tail) const {
  if (tail.length() >= length())
    return tail;
  // The result keeps the length of the text: "DRAWING" with the tail "_1" becomes "DRAWI_1".
  OdString result(m_pStart, length() - tail.length());
  result += tail;
  return result;
}

OdString OdCodePageCharCursor::upperCased() const {
  OdLocaleGuard guard(LC_ALL, m_codePage);
  OdString result = text();
  for (int i = 0; i < result.length(); ++i)
    result.setCharAt(i, upperOf(result.charAt(i)));
  return result;
}

OdString OdCodePageCharCursor::validSymbolName() {
  OdLocaleGuard guard(LC_ALL, m_codePage);
  m_pPosition = m_pStart;
  bool valid = false;
  OdChar ch = nextChecked(valid);
  OdString result;
  // Only a star in first place survives; a later one fails the test below, so "*a b*" becomes
  // "*A_B_".
  if (ch == u'*') {
    result += ch;
    ch = nextChecked(valid);
  }
  for (; ch != 0; ch = nextChecked(valid)) {
    const bool kept =
        valid && (isAlphanumeric(ch) || ch == u'$' || ch == u'-' || ch == u'_' || ch == u'|');
    result += kept ? upperOf(ch) : OdChar(u'_');
  }
  return result;
}
