/*
 * Checks a character cursor over wide text, and a locale guard, against fixed expectations. Each
 * cursor is built from a string and a code page id, then asked for single characters, searches,
 * cut or joined copies, and repaired or upper-cased names. The code page matters most for name
 * repair, where it decides which letters survive.
 */
#include "runtime/text/OdCodePageCharCursor.h"

#include "platform/tests/CodePageFixture.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCodePage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns a thrown OdError into its code and a normal return into eOk, so both outcomes compare with
// EXPECT_EQ. Exceptions of other types pass through to the test framework.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST(CodePageCursor, FetchingAndTextOperations) {
  const OdString empty;
  OdCodePageCharCursor none(empty, CP_ANSI_1252);
  EXPECT_EQ(none.current(), 0);
  EXPECT_EQ(none.next(), 0);

  const OdString text(u"ABCDEFGH");
  OdCodePageCharCursor cursor(text, CP_ANSI_1252);
  EXPECT_EQ(cursor.length(), 8);
  EXPECT_EQ(cursor.current(), u'A');
  EXPECT_EQ(cursor.current(), u'A') << "a fetched character stays current";
  EXPECT_EQ(cursor.next(), u'B');
  EXPECT_EQ(cursor.find(u'D'), 3);
  EXPECT_EQ(cursor.find(u'Z'), -1);
  // The earliest match in the text wins, not the first in the set: C at 2 comes before G at 6.
  EXPECT_EQ(cursor.findOneOf(u"XGC"), 2);
  EXPECT_EQ(cursor.left(3), OdString(u"ABC"));
  EXPECT_EQ(cursor.right(2), OdString(u"GH"));
  EXPECT_EQ(cursor.left(20), text);
  EXPECT_EQ(cursor.appended(u"!"), OdString(u"ABCDEFGH!"));
  // The temporary string lives until the end of the full expression, so the cursor's buffer stays
  // valid through the call.
  EXPECT_EQ(OdCodePageCharCursor(OdString(u"a-b-c"), 0).replaced(u'-', u'+'), OdString(u"a+b+c"));
  // The tail overwrites the end and the length stays 8: six characters are kept, then "~1". A tail
  // of 8 or more replaces the whole text.
  EXPECT_EQ(cursor.withTail(u"~1"), OdString(u"ABCDEF~1"));
  EXPECT_EQ(cursor.withTail(u"12345678"), OdString(u"12345678"));
  EXPECT_EQ(cursor.withTail(u"123456789"), OdString(u"123456789"));

  // The cursor reads the string's own buffer: the string outlives it.
  const OdString ab(u"ab");
  OdCodePageCharCursor shortText(ab, CP_ANSI_1252);
  shortText.next();
  shortText.next();
  EXPECT_EQ(shortText.next(), 0);
  EXPECT_EQ(shortText.next(), 0) << "the end does not move";

  // The limit is inclusive: kMaxLength characters are accepted, one more throws.
  const OdString longest(u'x', OdCodePageCharCursor::kMaxLength);
  EXPECT_EQ(codeOf([&] { OdCodePageCharCursor ok(longest, 0); }), eOk);
  const OdString tooLong(u'x', OdCodePageCharCursor::kMaxLength + 1);
  EXPECT_EQ(codeOf([&] { OdCodePageCharCursor refused(tooLong, 0); }), eInvalidInput);
}

TEST(CodePageCursor, SymbolNamesAreRepairedAndUpperCased) {
  const AnsiCodePage ansi(1252);
  struct Case {
    const OdChar* text;
    OdInt32 codePage;
    const OdChar* repaired;
  };
  // An asterisk is kept in first place but becomes "_" further in.
  const Case cases[] = {
      {u"*u2 door.left", CP_ANSI_1252, u"*U2_DOOR_LEFT"},
      {u"a$b-c_d|e", CP_ANSI_1252, u"A$B-C_D|E"},
      {u"x*y", CP_ANSI_1252, u"X_Y"},
      {u"caf\u00e9", CP_ANSI_1252, u"CAF\u00c9"},
      // A letter the code page cannot hold becomes "_".
      {u"\u0436ar", CP_ANSI_1252, u"_AR"},
      {u"\u0436ar", CP_ANSI_1251, u"\u0416AR"},
      {u"", CP_ANSI_1252, u""},
  };
  for (const Case& c : cases) {
    const OdString text(c.text);
    OdCodePageCharCursor cursor(text, c.codePage);
    EXPECT_EQ(cursor.validSymbolName(), OdString(c.repaired)) << int(c.codePage);
  }
  EXPECT_EQ(OdCodePageCharCursor(OdString(u"mixed Case \u00e9"), CP_ANSI_1252).upperCased(),
            OdString(u"MIXED CASE \u00c9"));
}

TEST(CodePageCursor, LocaleGuardKeepsTheCodePagesLocaleName) {
  OdLocaleGuard none(0, 0);
  EXPECT_TRUE(none.localeName().isEmpty());
  OdLocaleGuard guard(0, CP_ANSI_1251);
  EXPECT_EQ(guard.localeName(), OdString(u".1251"));
  guard.switchLocale(0, OdString(u".1251"));
  EXPECT_EQ(guard.localeName(), OdString(u".1251"));
}

} // namespace
