/*
 * Runs oddbWildcardMatch over a table of patterns and strings and compares each answer with the
 * expected one. One loop walks the whole table, so a new case needs only a new row. A second test
 * covers characters outside ASCII, where the letter, digit and letter-case rules are decided
 * differently.
 */
#include "database/core/values/OdDbWildcardMatch.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char16_t* pattern;
  const char16_t* string;
  bool fits;
};

// Each row once, in the words of the pattern language.
constexpr Row kRows[] = {
    {u"*", u"anything", true},
    {u"*", u"", true},
    {u"", u"", true},
    {u"", u"x", false},
    {u"~", u"x", true},
    {u"~", u"", false},
    {u"A*", u"abc", true},
    {u"*C", u"ABC", true},
    {u"*C", u"C", true},
    {u"*C", u"CA", false},
    {u"A*C", u"AC", true},
    {u"A*C", u"ABBC", true},
    {u"###", u"123", true},
    {u"###", u"12", false},
    {u"###", u"12A", false},
    {u"@#", u"a1", true},
    {u".", u"-", true},
    {u".", u" ", true},
    {u".", u"A", false},
    {u".", u"7", false},
    {u"[A-C]X", u"bx", true},
    {u"[~A-C]X", u"BX", false},
    {u"[~A-C]X", u"DX", true},
    {u"[-A]", u"-", true},
    {u"[-A]", u"A", true},
    {u"[A-]", u"-", true},
    {u"A`*B", u"A*B", true},
    {u"A`*B", u"AxB", false},
    {u"A`,B", u"A,B", true},
    {u"A,B", u"A", true},
    {u"A,B", u"B", true},
    {u"A,B", u"A,B", false},
    {u"~ABC,XYZ", u"ABC", false},
    {u"~ABC,XYZ", u"abd", true},
    {u"~ABC,XYZ", u"XYZ", true},
    {u"**A", u"bbA", true},
    {u"**A", u"bbB", false},
    {u"?", u"", false},
    {u"A?", u"A", false},
    {u"layer#", u"LAYER7", true},
    {u"a*[0-9]*z", u"a-x5-z", true},
    {u"a*[0-9]*z", u"a-x-z", false},
    {u"[]A", u"A", false},
    {u"A`", u"A", false},
    {u"[ab", u"b", true},
};

TEST(Wildcard, EdgeCaseTable) {
  for (const Row& row : kRows) {
    // All rows share one assertion, so a failure can be told apart only by the pattern and string
    // added here.
    SCOPED_TRACE(odTestPrintable(OdString(row.pattern)) + " ~ " +
                 odTestPrintable(OdString(row.string)));
    // The matcher takes the string first while a row holds the pattern first. Both are OdString,
    // so swapped arguments would still compile.
    EXPECT_EQ(oddbWildcardMatch(OdString(row.string), OdString(row.pattern)), row.fits);
  }
}

TEST(Wildcard, CharactersBeyondTheSingleByteTableAreNeitherLetterNorDigit) {
  // The first character counts as neither letter nor digit, so "." accepts it and "@" does not;
  // "#" takes the 1 in both patterns.
  EXPECT_TRUE(oddbWildcardMatch(OdString(u"层1"), OdString(u".#")));
  EXPECT_FALSE(oddbWildcardMatch(OdString(u"层1"), OdString(u"@#")));
  EXPECT_TRUE(oddbWildcardMatch(OdString(u"Ä"), OdString(u"ä")));
}

} // namespace
