#pragma once
// OdDbCodePageText: a view of a string in a drawing code page, for fitting record names to old
// releases. Letters, digits and upper case are those of the code page: a character the code page
// cannot hold is neither and keeps its case.

#include "runtime/text/OdString.h"

class OdDbCodePageText {
public:
  // OdError 5 for a text longer than 65534 characters.
  OdDbCodePageText(const OdString& text, OdInt32 codePage);

  // The length in UTF-16 units.
  int length() const { return m_text.length(); }
  // The character at the position; 0 at the end.
  OdChar current() const;
  // One step forward; nothing at the end.
  void next();
  // The index of the first occurrence of the character; negative when none.
  int find(OdChar unit) const { return m_text.findChar(unit); }
  OdString leftPart(int count) const { return m_text.leftPart(count); }
  OdString rightPart(int count) const { return m_text.rightPart(count); }
  // The viewed text followed by `text`.
  OdString appendText(const OdString& text) const { return m_text + text; }
  // The viewed text's first (length - text's length) characters followed by `text`; `text` alone
  // when the viewed text is not longer.
  OdString overwriteTail(const OdString& text) const;
  // A copy in upper case.
  OdString toUpperInCodePage() const;
  // A leading "*" kept; a character the code page cannot hold becomes "_", so does any other that
  // is neither letter nor digit nor "$", "-", "_" or "|"; then upper case.
  OdString sanitizeForOldRelease() const;
  // The name an AC1014 or older file gives the text: as sanitizeForOldRelease, except that,
  // where the file holds escapes in names (`lettersAsEscapes`: DWG, and DXF after R12, whose
  // peers refuse a backslash in a name), a letter the code page cannot hold is kept, as the file
  // carries it in \U+XXXX form as it does in texts. A name holding such letters, and with
  // `bytesLimited` (R12 DWG files) every name, keeps the characters whose narrow form fits the
  // release's 31 bytes.
  OdString nameForOldRelease(bool lettersAsEscapes = true, bool bytesLimited = false) const;
  // The bytes of the text's narrow form in an old release: one or two of the code page for a
  // character it holds, seven for the escape of one it lacks.
  int narrowLength() const;
  // The longest start of the text whose narrow form fits the bytes.
  OdString fittedTo(int bytes) const;

  // Whether the code page holds the character; every character of the text.
  bool fits(OdChar unit) const;
  bool fitsCodePage() const;
  // A letter or digit of the code page.
  bool isLetterOrDigit(OdChar unit) const;

private:
  OdString sanitized(bool keepForeignLetters) const;
  int narrowLength(OdChar unit) const;

  OdString m_text;
  int m_position = 0;
  OdInt32 m_codePage;
};
