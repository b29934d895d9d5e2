/*
 * Pins down how a Unicode text tied to a code page is measured, searched and edited, and how it
 * becomes a name older drawing releases accept. A text is built from a string and a code page
 * number, stepped with a cursor, and then asked for results that leave it as it was. Tables of
 * input and expected name cover the two conversions, one replacing foreign letters and one keeping
 * those that fit.
 */
#include "database/core/values/OdDbCodePageText.h"

#include "database/core/testsupport/OdTestResult.h"
#include "runtime/text/OdCodePage.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// ANSI_1252, which holds the Latin-1 letters and no Chinese.
constexpr OdInt32 kWesternCodePage = 30;

TEST(CodePageText, PartsAndTails) {
  OdTestStartedRuntime runtime;
  OdDbCodePageText text(OdString(u"LAYER"), kWesternCodePage);
  EXPECT_EQ(text.length(), 5);
  EXPECT_EQ(text.current(), u'L');
  text.next();
  EXPECT_EQ(text.current(), u'A');
  // The index counts from the start of the text, not from the cursor, which stands on A: Y is
  // still at 2.
  EXPECT_EQ(text.find(u'Y'), 2);
  EXPECT_LT(text.find(u'Z'), 0);
  EXPECT_EQ(odTestPrintable(text.overwriteTail(OdString(u"12"))), "LAY12");
  // Six letters over a text of five leave nothing of the old text, so the result is the new tail
  // alone.
  EXPECT_EQ(odTestPrintable(text.overwriteTail(OdString(u"LONGER"))), "LONGER");
  EXPECT_EQ(odTestPrintable(text.appendText(OdString(u"0"))), "LAYER0");
  EXPECT_EQ(odTestCodeOf([] { OdDbCodePageText(OdString(u'x', 65535), kWesternCodePage); }),
            eInvalidInput);
}

TEST(CodePageText, SanitisingForOldReleases) {
  OdTestStartedRuntime runtime;
  struct Row {
    const char16_t* name;
    const char16_t* sanitised;
  };
  // A leading asterisk stays while an inner one becomes an underscore.
  const Row rows[] = {
      {u"*Model_Space", u"*MODEL_SPACE"},
      {u"a b.c", u"A_B_C"},
      {u"x*y", u"X_Y"},
      {u"$0$-|ok", u"$0$-|OK"},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
      {u"\u5899", u"_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(OdString(row.name)));
    EXPECT_EQ(OdDbCodePageText(OdString(row.name), kWesternCodePage).sanitizeForOldRelease(),
              OdString(row.sanitised));
  }
}

// Names for old releases keep the letters the code page lacks as escapes of seven bytes, as many
// as the release's 31 bytes hold; with the bytes limited (R12 DWG), a name of the code page's own
// two-byte letters keeps those that fit.
TEST(CodePageText, NamesForOldReleasesKeepForeignLettersThatFit) {
  OdTestStartedRuntime runtime;
  struct Row {
    const char16_t* name;
    const char16_t* named;
  };
  // Four foreign letters take 4 * 7 = 28 bytes and fit in 31; a fifth would need 35 and is
  // dropped.
  const Row rows[] = {
      {u"\u5899\u4f53", u"\u5899\u4f53"},
      {u"\u5899\u4f53 a", u"\u5899\u4f53_A"},
      {u"\u5efa\u7b51\u5e73\u9762", u"\u5efa\u7b51\u5e73\u9762"},
      {u"\u5efa\u7b51\u5e73\u9762\u56fe", u"\u5efa\u7b51\u5e73\u9762"},
      {u"\u5efa\u7b51-\u5899\u4f53-\u8f6e\u5ed3", u"\u5efa\u7b51-\u5899\u4f53-"},
      {u"\u0436\u0438\u043b\u044c", u"\u0436\u0438\u043b\u044c"},
      {u"a b.c", u"A_B_C"},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
      {u"x\u2192y", u"X_Y"},
      {u"\xd83d\xde00", u"__"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(OdString(row.name)));
    EXPECT_EQ(OdDbCodePageText(OdString(row.name), kWesternCodePage).nameForOldRelease(),
              OdString(row.named));
  }
  // ANSI_936: 16 letters are 32 bytes.
  const OdString letters(u"\u5efa\u7b51\u5e73\u9762\u56fe\u5c42\u7ed9\u6392\u6c34\u7ba1\u7ebf"
                         u"\u5899\u4f53\u95e8\u7a97\u8f6e");
  EXPECT_EQ(OdDbCodePageText(letters, CP_ANSI_936).nameForOldRelease(true, false), letters);
  // With the limit on, 15 letters take 30 bytes and the sixteenth would pass 31.
  EXPECT_EQ(OdDbCodePageText(letters, CP_ANSI_936).nameForOldRelease(true, true),
            letters.leftPart(15));
  EXPECT_EQ(OdDbCodePageText(letters, CP_ANSI_936).narrowLength(), 32);
}

} // namespace
