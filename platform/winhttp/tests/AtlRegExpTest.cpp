#include "platform/winhttp/AtlRegExp.h"
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// The first group of the first match, or "<none>".
std::string firstGroup(const char16_t* pattern, const char16_t* text, BOOL caseSensitive = TRUE) {
  CAtlRegExp<> expression;
  EXPECT_EQ(expression.Parse(pattern, caseSensitive), REPARSE_ERROR_OK) << narrow(pattern);
  CAtlREMatchContext<> context;
  if (!expression.Match(text, &context))
    return "<none>";
  const WCHAR* start = nullptr;
  const WCHAR* end = nullptr;
  context.GetMatch(0, &start, &end);
  return start ? narrow(std::u16string(start, end)) : "<unset>";
}

TEST(AtlRegExp, PatternsOfTheHeaderParsingFindTheirGroups) {
  const char16_t* headers = u"HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=gb2312\r\n"
                            u"Content-Length: 30000\r\n\r\n";
  const struct {
    const char16_t* pattern;
    const char16_t* text;
    BOOL caseSensitive;
    const char* group;
  } cases[] = {
      {u"charset={[A-Za-z0-9\\-_]+}", headers, TRUE, "gb2312"},
      {u"charset={[A-Za-z0-9\\-_]+}", u"type: text/html; charset=utf-8\r\n", TRUE, "utf-8"},
      {u"charset={[A-Za-z0-9\\-_]+}", u"charset=x_y-z;", TRUE, "x_y-z"},
      // The pattern is case-sensitive: upper-case keywords do not match.
      {u"charset={[A-Za-z0-9\\-_]+}", u"Content-Type: text/html; CHARSET=utf-8", TRUE, "<none>"},
      {u"charset={[A-Za-z0-9\\-_]+}", u"Content-Type: text/html; CHARSET=utf-8", FALSE, "utf-8"},
      {u"Content-Length: {[0-9]+}", headers, TRUE, "30000"},
      {u"Content-Length: {[0-9]+}", u"content-length: 12", TRUE, "<none>"},
      {u"{<html>}", u"<body><html><p>", TRUE, "<html>"},
      {u"{</html>}", u"<html><p>", TRUE, "<none>"},
      // Abbreviations, lazy repeats, alternatives and groups that are not captured.
      {u"Length:\\b{\\d+}", u"Length: \t 42", TRUE, "42"},
      {u"Length:\\b{\\d+}", u"Length:42", TRUE, "<none>"},
      {u"<{.+?}>", u"<a><b>", TRUE, "a"},
      {u"(ab)+{c|d}", u"xxababd", TRUE, "d"},
      {u"{[^;]*};", u"text/plain; x", TRUE, "text/plain"},
      // Characters special to other syntaxes stand for themselves.
      {u"{a/b\\.c}", u"xa/b.c", TRUE, "a/b.c"},
      {u"{\\{x\\}}", u"{x}", TRUE, "{x}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(firstGroup(c.pattern, c.text, c.caseSensitive), c.group) << narrow(c.pattern);
}

TEST(AtlRegExp, MatchingAgainFromTheEndFindsTheNextOccurrence) {
  const std::u16string text = u"charset=utf-8, charset=gbk, CHARSET=big5, charset=UTF-8";
  CAtlRegExp<> expression;
  ASSERT_EQ(expression.Parse(u"charset={[A-Za-z0-9\\-_]+}"), REPARSE_ERROR_OK);
  EXPECT_EQ(expression.GetParenCount(), 1u);
  CAtlREMatchContext<> context;
  const WCHAR* from = text.c_str();
  std::vector<std::string> found;
  while (expression.Match(from, &context, &from)) {
    ASSERT_EQ(context.m_uNumGroups, 1u);
    CAtlREMatchContext<>::MatchGroup group{};
    context.GetMatch(0, &group);
    found.push_back(narrow(std::u16string(group.szStart, group.szEnd)));
    // The whole match ends where the search goes on.
    EXPECT_EQ(context.m_Match.szEnd, from);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"utf-8", "gbk", "UTF-8"}));

  // The client's helper keeps each group once, ignoring case.
  std::vector<std::u16string> groups;
  ASSERT_TRUE(lumdex::winhttp::test::matchRegexGroups(text, u"charset={[A-Za-z0-9\\-_]+}", groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], u"utf-8");
  EXPECT_EQ(groups[1], u"gbk");
  EXPECT_FALSE(lumdex::winhttp::test::matchRegexGroups(u"", u"{a}", groups));
}

TEST(AtlRegExp, BrokenPatternsAreRefusedAndMatchNothing) {
  const char16_t* broken[] = {u"{abc",  u"abc}", u"(a",  u"a)",  u"[a-", u"[]",
                              u"[z-a]", u"+a",   u"a\\", u"{*}", u"a]",  u"!a"};
  for (const char16_t* pattern : broken) {
    CAtlRegExp<> expression;
    EXPECT_NE(expression.Parse(pattern), REPARSE_ERROR_OK) << narrow(pattern);
    CAtlREMatchContext<> context;
    EXPECT_FALSE(expression.Match(u"abc{}()[]", &context)) << narrow(pattern);
    EXPECT_EQ(context.m_uNumGroups, 0u);
  }
  CAtlRegExp<> expression;
  EXPECT_NE(expression.Parse(nullptr), REPARSE_ERROR_OK);
  ASSERT_EQ(expression.Parse(u"{a}|{b}"), REPARSE_ERROR_OK);
  CAtlREMatchContext<> context;
  ASSERT_TRUE(expression.Match(u"b", &context));
  // A group that took no part, and one that does not exist.
  const WCHAR* start = u"x";
  const WCHAR* end = u"x";
  context.GetMatch(0, &start, &end);
  EXPECT_EQ(start, nullptr);
  context.GetMatch(7, &start, &end);
  EXPECT_EQ(end, nullptr);
  EXPECT_FALSE(expression.Match(nullptr, &context));
}

} // namespace
