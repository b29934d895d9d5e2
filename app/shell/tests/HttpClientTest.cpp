// The update client against loopback servers: character sets, large and incomplete bodies,
// retries and its error codes.

#include "app/shell/WinHttpClient.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using lumdex::winhttp::test::LoopbackServer;
using lumdex::winhttp::test::patternBody;
using lumdex::winhttp::test::Reply;
using lumdex::winhttp::test::response;

namespace {

// Widens byte by byte, so it suits ASCII text such as the URLs; the Chinese bodies are compared
// with literals instead.
CString wide(const std::string& text) {
  return CString(std::u16string(text.begin(), text.end()));
}

// No proxy of the machine's carries the tests' traffic.
void clearProxies() {
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    unsetenv(name);
}

} // namespace

// Every case must decode to the same two characters, though the bytes differ: six in UTF-8, four
// in CP936. A wrong choice of code page therefore shows up as different text.
TEST(HttpClient, CharsetDecidesTheDecoding) {
  clearProxies();
  const std::string chinese = "\xE5\x85\xAC\xE5\x91\x8A"; // 公告 in UTF-8
  const std::string gbk = "\xB9\xAB\xB8\xE6";             // 公告 in CP936
  // The charset is expected as the header spells it, capitals included. Where the keyword is not
  // matched, the body is in CP936, because the client then falls back to the ANSI code page.
  struct Case {
    const char* name;
    std::string header;
    std::string body;
    CString charset;
  } cases[] = {
      {"lower-case charset utf-8", "Content-Type: text/plain; charset=utf-8", chinese, u"utf-8"},
      {"UTF-8 in capitals", "Content-Type: text/plain; charset=UTF-8", chinese, u"UTF-8"},
      {"upper-case keyword does not match", "Content-Type: text/plain; CHARSET=utf-8", gbk, u""},
      {"no charset: the ANSI code page", "Content-Type: text/plain", gbk, u""},
      {"gb2312 named", "Content-Type: text/plain; charset=gb2312", gbk, u"gb2312"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server and client, so no charset or content carries over from the case
    // before.
    LoopbackServer server({Reply{response(200, {c.header}, c.body)}});
    WinHttpClient client(wide(server.url("/update/LumdexUpdate.xml")));
    ASSERT_TRUE(client.SendHttpRequest(u"GET"));
    EXPECT_EQ(client.GetResponseContent(), CString(u"公告"));
    EXPECT_EQ(client.GetResponseCharset(), c.charset);
    EXPECT_EQ(client.GetRequestHost(), CString(u"127.0.0.1"));
    EXPECT_EQ(client.GetAttemptCount(), 1);
  }
}

TEST(HttpClient, RequestLineAgentAndBodies) {
  clearProxies();
  {
    // 30,000 bytes in one piece arrive whole; Content-Length is read.
    const std::string body = patternBody(30000);
    LoopbackServer server({Reply{response(200, {}, body)}});
    WinHttpClient client(wide(server.url("/update/LumdexUpdate.xml")));
    // The verb is accepted in lower case, and the request line checked below carries it in
    // capitals.
    ASSERT_TRUE(client.SendHttpRequest(u"get"));
    EXPECT_EQ(client.GetReceivedByteCount(), 30000u);
    EXPECT_EQ(client.GetExpectedByteCount(), 30000u);
    EXPECT_EQ(client.GetResponseContent(), wide(body));
    // This has to be an ASSERT, since the lines after it index the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requestLines()[0], "GET /update/LumdexUpdate.xml HTTP/1.1");
    EXPECT_NE(server.requests()[0].find("User-Agent: WinHttpClient\r\n"), std::string::npos);
  }
  {
    // A zero byte ends the text; an error page counts as a response.
    LoopbackServer server({Reply{response(404, {}, std::string("abc\0def", 7))}});
    WinHttpClient client(wide(server.url("/x")));
    ASSERT_TRUE(client.SendHttpRequest(u"GET"));
    // Only the text stops at the zero byte; the byte count still covers all seven bytes received.
    EXPECT_EQ(client.GetResponseContent(), CString(u"abc"));
    EXPECT_EQ(client.GetReceivedByteCount(), 7u);
  }
}

TEST(HttpClient, IncompleteHtmlIsSentThreeTimes) {
  clearProxies();
  {
    // The page opens its html tag but never closes it, which counts as cut off. The single reply
    // answers all three requests.
    LoopbackServer server({Reply{response(200, {}, "<html><body>cut")}}, 3);
    WinHttpClient client(wide(server.url("/")));
    EXPECT_FALSE(client.SendHttpRequest(u"GET"));
    // The transfers themselves succeeded, so this code comes from the check of the content, after
    // the last attempt.
    EXPECT_EQ(client.GetLastErrorCode(), 13u);
    EXPECT_EQ(client.GetAttemptCount(), 3);
    EXPECT_EQ(server.requests().size(), 3u);
  }
  {
    // A whole page, or a text with neither tag, completes at once.
    LoopbackServer server({Reply{response(200, {}, "<html>x</html>")}});
    WinHttpClient client(wide(server.url("/")));
    EXPECT_TRUE(client.SendHttpRequest(u"GET"));
    EXPECT_EQ(client.GetAttemptCount(), 1);
  }
  {
    // The second attempt completes.
    LoopbackServer server(
        {Reply{response(200, {}, "<html>")}, Reply{response(200, {}, "<html></html>")}});
    WinHttpClient client(wide(server.url("/")));
    EXPECT_TRUE(client.SendHttpRequest(u"GET"));
    EXPECT_EQ(client.GetAttemptCount(), 2);
    // The text holds the second reply alone: what the first attempt received must be dropped
    // before the next, or a stray "<html>" would stand in front.
    EXPECT_EQ(client.GetResponseContent(), CString(u"<html></html>"));
  }
}

TEST(HttpClient, FailuresLeaveTheirErrorCodes) {
  clearProxies();
  EXPECT_FALSE(WinHttpClient(u"").SendHttpRequest(u"GET"));
  // The error code is read from the client after the call, so this one needs a name; the temporary
  // above is gone by then.
  WinHttpClient empty(u"");
  empty.SendHttpRequest(u"GET");
  EXPECT_EQ(empty.GetLastErrorCode(), 3u);
  WinHttpClient verb(u"http://127.0.0.1/");
  // Only the verb is at fault here, as the address is well formed, so 87 is the code for a verb
  // the client does not take.
  EXPECT_FALSE(verb.SendHttpRequest(u"PUT"));
  EXPECT_EQ(verb.GetLastErrorCode(), 87u);
  // Nothing listens: three sends fail with the system's error.
  const int port = lumdex::winhttp::test::closedPort();
  WinHttpClient refused(wide("http://127.0.0.1:" + std::to_string(port) + "/"));
  EXPECT_FALSE(refused.SendHttpRequest(u"GET"));
  EXPECT_EQ(refused.GetAttemptCount(), 3);
  // The exact code comes from the system, so the test asks only that there is one.
  EXPECT_NE(refused.GetLastErrorCode(), 0u);
  // A body over 4 MiB fails instead of growing on.
  LoopbackServer big({Reply{response(200, {}, patternBody(WinHttpClient::kMaxBodyBytes + 1))}});
  // The body is one byte over the limit, the smallest that must fail, so a limit moved up by even
  // one byte would be noticed.
  WinHttpClient client(wide(big.url("/")));
  EXPECT_FALSE(client.SendHttpRequest(u"GET"));
  EXPECT_EQ(client.GetLastErrorCode(), 8u);
}

// Braces mark the part of the match that is collected. The pattern also matches "AB", but that
// repeats "ab" apart from case and is left out, so three matches give two groups.
TEST(HttpClient, RegexGroupsAndTrimming) {
  CStringArray groups;
  EXPECT_TRUE(
      MatchRegexGroups(u"charset=ab; x charset=AB; charset=cd", u"charset={[a-zA-Z]+}", groups));
  ASSERT_EQ(groups.GetSize(), 2);
  EXPECT_EQ(groups[0], CString(u"ab"));
  EXPECT_EQ(groups[1], CString(u"cd"));
  // True means that the search ran, not that it found something: callers must look at the size of
  // the array. The groups of the call before are cleared.
  EXPECT_TRUE(MatchRegexGroups(u"nothing", u"charset={[a-z]+}", groups));
  EXPECT_EQ(groups.GetSize(), 0);
  EXPECT_FALSE(MatchRegexGroups(u"", u"{a}", groups));
  EXPECT_FALSE(MatchRegexGroups(u"a", u"", groups));
  // An unclosed brace is a pattern error and gives false, unlike a pattern that merely finds
  // nothing.
  EXPECT_FALSE(MatchRegexGroups(u"a", u"{a", groups));
  // An empty match moves on instead of matching at one place for ever.
  EXPECT_TRUE(MatchRegexGroups(u"abc", u"{x*}", groups));
  // The second argument is a set of characters, stripped from both ends in any order. The space
  // inside "v 1" stays, because trimming stops at the first character outside the set.
  EXPECT_EQ(TrimCharacters(u" \t\"v 1\" \t", u" \t\""), CString(u"v 1"));
  EXPECT_EQ(TrimCharacters(u"   ", u" "), CString());
}
