#include "platform/winhttp/AtlRegExp.h"
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include <gtest/gtest.h>

#include <regex>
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

// The groups of the first match as "start:length" per group ("-" for one that took no part).
std::string groupsOf(const char16_t* pattern, const std::u16string& text, BOOL caseSensitive) {
  CAtlRegExp<> expression;
  if (expression.Parse(pattern, caseSensitive) != REPARSE_ERROR_OK)
    return "<refused>";
  CAtlREMatchContext<> context;
  if (!expression.Match(text.c_str(), &context))
    return "<none>";
  std::string result = std::to_string(context.m_Match.szStart - text.c_str()) + ":" +
                       std::to_string(context.m_Match.szEnd - context.m_Match.szStart);
  for (UINT i = 0; i < context.m_uNumGroups; ++i) {
    const WCHAR* start = nullptr;
    const WCHAR* end = nullptr;
    context.GetMatch(i, &start, &end);
    result += start ? " " + std::to_string(start - text.c_str()) + ":" + std::to_string(end - start)
                    : " -";
  }
  return result;
}

// The same as ECMAScript finds it with std::regex, the matcher the patterns were first run on.
std::string ecmaGroupsOf(const wchar_t* pattern, const std::u16string& text, bool caseSensitive) {
  const std::wstring wide(text.begin(), text.end());
  auto flags = std::regex_constants::ECMAScript;
  if (!caseSensitive)
    flags |= std::regex_constants::icase;
  const std::wregex expression(pattern, flags);
  std::wsmatch found;
  if (!std::regex_search(wide, found, expression))
    return "<none>";
  std::string result = std::to_string(found.position(0)) + ":" + std::to_string(found.length(0));
  for (std::size_t i = 1; i < found.size(); ++i)
    result += found[i].matched
                  ? " " + std::to_string(found.position(i)) + ":" + std::to_string(found.length(i))
                  : " -";
  return result;
}

TEST(AtlRegExp, GroupsAreThoseOfABacktrackingMatcher) {
  // Greedy before lazy, left alternatives first, leftmost start: each pattern with its
  // ECMAScript form.
  const struct {
    const char16_t* pattern;
    const wchar_t* ecma;
  } patterns[] = {
      {u"charset={[A-Za-z0-9\\-_]+}", L"charset=([A-Za-z0-9\\-_]+)"},
      {u"Content-Length: {[0-9]+}", L"Content-Length: ([0-9]+)"},
      {u"{<html>}", L"(<html>)"},
      {u"{</html>}", L"(</html>)"},
      {u"{a*}{a*}", L"(a*)(a*)"},
      {u"{a*?}{a+}", L"(a*?)(a+)"},
      {u"{a|ab}{b*}c", L"(a|ab)(b*)c"},
      {u"{.*}={.*}", L"([\\s\\S]*)=([\\s\\S]*)"},
      {u"{.*?}={.*?};", L"([\\s\\S]*?)=([\\s\\S]*?);"},
      {u"({x}|{y})+", L"(?:(x)|(y))+"},
      {u"^{a+}", L"^(a+)"},
      {u"{b+}$", L"(b+)$"},
      {u"{[^a-c]+}", L"([^a-c]+)"},
      {u"x{(ab)?}y", L"x((?:ab)?)y"},
  };
  const std::u16string texts[] = {
      u"",
      u"aaab",
      u"abbc",
      u"xabybc",
      u"k=v; k2=v2;",
      u"yxyx",
      u"Content-Length: 12\r\n",
      u"text/html; charset=GB_2312-80",
      u"<html></html>",
      u"abcabcbb",
      u"xy xaby",
  };
  for (const auto& row : patterns) {
    for (const std::u16string& text : texts) {
      for (const bool caseSensitive : {true, false}) {
        SCOPED_TRACE(narrow(row.pattern) + " on \"" + narrow(text) + "\"");
        const std::string ecma = ecmaGroupsOf(row.ecma, text, caseSensitive);
        // ECMAScript resets a repeated group's captures on each pass; ATL keeps the last one.
        if (std::u16string_view(row.pattern) == u"({x}|{y})+" && ecma != "<none>")
          continue;
        EXPECT_EQ(groupsOf(row.pattern, text, caseSensitive), ecma);
      }
    }
  }
  // The captures of a repeated group are those of its last pass that set them.
  EXPECT_EQ(groupsOf(u"({x}|{y})+", u"xy", TRUE), "0:2 0:1 1:1");
  EXPECT_EQ(firstGroup(u"(a|{B})+", u"abA", FALSE), "b");
}

TEST(AtlRegExp, LongTextsFromTheNetworkAreSearchedInPlace) {
  // One header line of 100,000 letters: a matcher that recurses per character overflows.
  const std::u16string letters(100000, u'x');
  const std::u16string header = u"Content-Type: text/plain; charset=" + letters + u"\r\n";
  std::vector<std::u16string> groups;
  ASSERT_TRUE(lumdex::winhttp::matchRegexGroups(header, u"charset={[A-Za-z0-9\\-_]+}", groups));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], letters);

  // A 4 MiB body: the groups point into the caller's text.
  std::u16string body(4u << 20, u'p');
  body.replace(body.size() - 7, 6, u"<html>");
  CAtlRegExp<> expression;
  ASSERT_EQ(expression.Parse(u"{<html>}"), REPARSE_ERROR_OK);
  CAtlREMatchContext<> context;
  ASSERT_TRUE(expression.Match(body.c_str(), &context));
  const WCHAR* start = nullptr;
  const WCHAR* end = nullptr;
  context.GetMatch(0, &start, &end);
  EXPECT_EQ(start, body.c_str() + body.size() - 7);
  EXPECT_EQ(end, start + 6);
  EXPECT_FALSE(lumdex::winhttp::matchRegexGroups(body, u"{</html>}", groups) && !groups.empty());

  // Many matches, each search going on from the last one's end.
  std::u16string list;
  for (int i = 0; i < 20000; ++i) {
    const std::string digits = std::to_string(i);
    list += u"charset=c" + std::u16string(digits.begin(), digits.end()) + u"; ";
  }
  ASSERT_TRUE(lumdex::winhttp::matchRegexGroups(list, u"charset={[A-Za-z0-9\\-_]+}", groups));
  ASSERT_EQ(groups.size(), 20000u);
  EXPECT_EQ(groups.back(), u"c19999");
}

TEST(AtlRegExp, NestingBeyondTheLimitIsRefused) {
  const std::u16string deep = std::u16string(1000, u'(') + u"a" + std::u16string(1000, u')');
  CAtlRegExp<> expression;
  EXPECT_EQ(expression.Parse(deep.c_str()), REPARSE_ERROR_OUTOFMEMORY);
  const std::u16string fine = std::u16string(50, u'{') + u"a" + std::u16string(50, u'}');
  ASSERT_EQ(expression.Parse(fine.c_str()), REPARSE_ERROR_OK);
  EXPECT_EQ(expression.GetParenCount(), 50u);
  EXPECT_EQ(firstGroup(fine.c_str(), u"xa"), "a");
}

} // namespace
