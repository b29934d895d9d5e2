#include "database/core/values/OdDbCodePageText.h"

#include "database/core/testsupport/OdTestResult.h"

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
  EXPECT_EQ(text.find(u'Y'), 2);
  EXPECT_LT(text.find(u'Z'), 0);
  EXPECT_EQ(odTestPrintable(text.overwriteTail(OdString(u"12"))), "LAY12");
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

// Names for old releases keep the letters the code page lacks while the release's 31 bytes hold
// them as escapes of seven bytes; else the sanitised name.
TEST(CodePageText, NamesForOldReleasesKeepForeignLettersThatFit) {
  OdTestStartedRuntime runtime;
  struct Row {
    const char16_t* name;
    const char16_t* named;
  };
  const Row rows[] = {
      {u"\u5899\u4f53", u"\u5899\u4f53"},
      {u"\u5899\u4f53 a", u"\u5899\u4f53_A"},
      {u"\u5efa\u7b51\u5e73\u9762", u"\u5efa\u7b51\u5e73\u9762"},
      {u"\u5efa\u7b51\u5e73\u9762\u56fe", u"_____"},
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
}

} // namespace
