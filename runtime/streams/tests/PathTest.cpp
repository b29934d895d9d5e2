/*
 * Runs tables of paths through the in-place normaliser and the relative path builder. Each row is
 * traced by its printable path, so a failure names the row that broke. Both tables pair the
 * returned flag with the string left behind, including what stays in the string when the call
 * reports false.
 */
#include "runtime/streams/OdPath.h"

#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, NormaliseFoldsDotSteps) {
  struct Row {
    const OdChar* path;
    // False when a ".." step has no component left to remove. Folds made before that point stay:
    // C:\a\..\..\b loses "a" and stops as C:\..\b.
    bool folded;
    const OdChar* result;
  };
  const Row rows[] = {
      {u"C:\\a\\b\\..\\c", true, u"C:\\a\\c"},
      {u"C:\\a\\.\\b", true, u"C:\\a\\b"},
      {u"C:\\a\\.\\.\\b", true, u"C:\\a\\b"},
      {u"C:\\a\\b\\c\\..\\..\\d\\", true, u"C:\\a\\d\\"},
      {u"C:\\a\\b\\..\\..\\c", true, u"C:\\c"},
      {u"C:\\a\\b", true, u"C:\\a\\b"},
      {u"C:\\a\\b\\..", true, u"C:\\a\\b\\.."}, // only ".." between backslashes is a step
      {u"C:\\a\\..b\\c", true, u"C:\\a\\..b\\c"},
      {u"\\..\\x", false, u"\\..\\x"},
      {u"C:\\a\\..\\..\\b", false, u"C:\\..\\b"},
      {u"", true, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.path));
    OdString path(row.path);
    EXPECT_EQ(odrxNormalisePath(path), row.folded);
    EXPECT_EQ(path, row.result);
  }
}

TEST(Paths, RelativePathFromBaseToTarget) {
  struct Row {
    const OdChar* base;
    const OdChar* target;
    const OdChar* relative; // null: no relative path
  };
  const Row rows[] = {
      {u"C:\\a\\b\\", u"C:\\a\\c\\", u"..\\c\\"},
      {u"C:\\a", u"C:\\a\\c", u".\\c\\"},
      {u"C:\\a\\", u"C:\\a\\c\\", u".\\c\\"},
      {u"C:\\a\\b", u"C:\\a\\c\\", u"..\\c\\"},
      {u"C:\\a\\b\\c\\", u"C:\\a\\d\\e", u"..\\..\\d\\e\\"},
      {u"C:\\a\\b\\", u"C:\\a", u"..\\"},
      {u"C:\\a\\", u"C:\\a\\", u".\\"},
      {u"C:\\a\\B\\", u"C:\\a\\b\\", u"..\\b\\"}, // components compare with case
      {u"C:\\a\\", u"D:\\a\\", nullptr},
      {u"c:\\a\\", u"C:\\a\\", nullptr},
      {u"", u"C:\\a", nullptr},
      {u"C:\\a", u"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.base) + " to " + odTestPrintable(row.target));
    // The marker text shows whether a failed call left the output alone.
    OdString relative(u"unchanged");
    const bool made = odrxRelativePath(row.base, row.target, relative);
    EXPECT_EQ(made, row.relative != nullptr);
    if (row.relative)
      EXPECT_EQ(relative, row.relative);
    else
      EXPECT_EQ(relative, u"unchanged");
  }
}

} // namespace
