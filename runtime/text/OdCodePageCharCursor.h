#pragma once
// OdCodePageCharCursor: a cursor over a wide string that knows the code page of the drawing the
// text belongs to, with the name tools built on it (upper case, symbol-name repair). OdLocaleGuard
// serialises the sections that work in a code page's locale. Character classes and upper case
// come per code point from the C.UTF-8 locale; whether a character exists in the code page is
// decided by the code-page tables. The process locale is never switched.

#include "runtime/text/OdString.h"

class OdLocaleGuard {
public:
  // Takes the process-wide locale lock; for a code page other than 0 it keeps the locale name
  // ".<Windows code page>" the section works in.
  OdLocaleGuard(int category, OdInt32 codePage);
  ~OdLocaleGuard();
  OdLocaleGuard(const OdLocaleGuard&) = delete;
  OdLocaleGuard& operator=(const OdLocaleGuard&) = delete;

  // Records `localeName` as the category's locale of the section (compared without regard to
  // case); the previous name is kept for the end of the section.
  void switchLocale(int category, const OdString& localeName);
  const OdString& localeName() const noexcept { return m_current; }

private:
  OdString m_saved;
  OdString m_current;
  int m_category = 0;
};

class OdCodePageCharCursor {
public:
  static constexpr int kMaxLength = 65534;

  // Over the string's text (which must outlive the cursor); OdError eInvalidInput for text longer
  // than kMaxLength.
  OdCodePageCharCursor(const OdString& text, OdInt32 codePage);

  int length() const noexcept { return m_length & 0xFFFF; }
  // The fetched character, else the next one (0 at the end).
  OdChar current();
  // The next character (0 at the end).
  OdChar next();
  // Also tells whether the character exists in the code page (always below 128).
  OdChar nextChecked(bool& valid);

  int find(OdChar ch) const;
  int findOneOf(const OdString& characters) const;
  OdString left(int count) const;
  OdString right(int count) const;
  OdString replaced(OdChar from, OdChar to) const;
  OdString appended(const OdString& tail) const;
  // The first (length - tail length) characters followed by the tail; the tail alone when it is
  // not shorter than the text.
  OdString withTail(const OdString& tail) const;
  OdString upperCased() const;
  // A leading "*" stays; characters the code page cannot hold and those neither alphanumeric nor
  // one of "$-_|" become "_"; the result is upper-cased.
  OdString validSymbolName();

private:
  OdString text() const { return OdString(m_pStart, length()); }

  const OdChar* m_pStart;
  const OdChar* m_pPosition;
  OdInt32 m_length;
  OdInt32 m_codePage;
  OdChar m_current = 0;
  bool m_bFetched = false;
};
