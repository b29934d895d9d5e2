#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/tests/WinHttpTestSupport.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace lumdex::winhttp::test {
namespace {

using WinHttpRequests = HttpTest;

TEST_F(WinHttpRequests, TheUpdateClientsCallsFetchABodyInPieces) {
  const std::string body = patternBody(30000);
  Reply reply{response(200, {"Content-Type: text/plain; charset=gb2312"}, body)};
  reply.pieceSize = 1000;
  LoopbackServer server({reply});
  const UpdateFetch fetch = fetchAsUpdateClient(wide(server.url("/update/LumdexUpdate.xml")));
  ASSERT_TRUE(fetch.ok) << fetch.lastError;
  EXPECT_EQ(fetch.attempts, 1);
  EXPECT_EQ(fetch.body, body);
  EXPECT_EQ(fetch.expectedLength, 30000u);
  EXPECT_EQ(fetch.charset, u"gb2312");
  ASSERT_GE(fetch.pieces.size(), 4u);
  for (std::size_t piece : fetch.pieces)
    EXPECT_LE(piece, 8192u);
  EXPECT_EQ(std::accumulate(fetch.pieces.begin(), fetch.pieces.end(), std::size_t{0}), 30000u);

  // The raw headers: the status line first, every line ending in CR LF, an empty line last.
  const std::string headers = narrow(fetch.headers);
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << headers;
  EXPECT_EQ(headers.substr(headers.size() - 4), "\r\n\r\n");
  EXPECT_NE(headers.find("Content-Length: 30000\r\n"), std::string::npos);

  // The request as it went out: HTTP/1.1, the client's agent, no Accept or Expect of curl's.
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(server.requestLines()[0], "GET /update/LumdexUpdate.xml HTTP/1.1");
  EXPECT_NE(requests[0].find("\r\nUser-Agent: WinHttpClient\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port())),
            std::string::npos);
  EXPECT_EQ(requests[0].find("Accept:"), std::string::npos);
}

TEST_F(WinHttpRequests, ChunkedRepliesAndRedirectsGiveTheFinalResponse) {
  {
    const std::string body = patternBody(20481);
    LoopbackServer server({{response(200, {"X-Kind: chunked"}, body, 4096)}});
    OpenRequest http(server.port(), u"/chunked");
    ASSERT_TRUE(http.send());
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
    EXPECT_NE(http.headers().find(u"Transfer-Encoding: chunked\r\n"), std::u16string::npos);
    EXPECT_EQ(http.body(), body);
  }
  {
    // A redirect to another path: the second response's headers and body, the first's gone.
    LoopbackServer server({{response(302, {"Location: /final", "X-First: 1"}, "moved")},
                           {response(200, {"X-Second: 2"}, "final body")}});
    OpenRequest http(server.port(), u"/start");
    ASSERT_TRUE(http.send());
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
    const std::u16string headers = http.headers();
    EXPECT_EQ(headers.rfind(u"HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(headers.find(u"X-Second: 2\r\n"), std::u16string::npos);
    EXPECT_EQ(headers.find(u"X-First"), std::u16string::npos);
    EXPECT_EQ(http.body(), "final body");
    EXPECT_EQ(server.requestLines(),
              (std::vector<std::string>{"GET /start HTTP/1.1", "GET /final HTTP/1.1"}));
  }
  {
    // The HTTP status is no error.
    LoopbackServer server({{response(404, {}, "no such page")}});
    OpenRequest http(server.port(), u"/missing page/图");
    ASSERT_TRUE(http.send());
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
    EXPECT_EQ(http.headers().rfind(u"HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(http.body(), "no such page");
    // Spaces and characters beyond ASCII went out escaped.
    EXPECT_EQ(server.requestLines()[0], "GET /missing%20page/%E5%9B%BE HTTP/1.1");
  }
}

TEST_F(WinHttpRequests, PostsCarryTheirHeadersAndBody) {
  LoopbackServer server({{response(200, {}, "taken")}});
  OpenRequest http(server.port(), u"/form", 0, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr,
                   u"POST");
  char data[] = "a=1&b";
  const char16_t* headers = u"X-One: 1\r\nContent-Type: text/plain\r\n";
  ASSERT_TRUE(WinHttpSendRequest(http.request, headers, static_cast<DWORD>(-1), data, 5, 5, 0));
  ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
  EXPECT_EQ(http.body(), "taken");
  const std::string request = server.requests().at(0);
  EXPECT_EQ(request.rfind("POST /form HTTP/1.1\r\n", 0), 0u);
  for (const char* line : {"\r\nX-One: 1\r\n", "\r\nContent-Type: text/plain\r\n",
                           "\r\nContent-Length: 5\r\n", "\r\nUser-Agent: Tests\r\n"})
    EXPECT_NE(request.find(line), std::string::npos) << line;
}

TEST_F(WinHttpRequests, UrlsSplitIntoTheirParts) {
  const struct {
    const char16_t* url;
    bool askExtra;
    INTERNET_SCHEME scheme;
    const char* host;
    INTERNET_PORT port;
    const char* user;
    const char* password;
    const char* path;
    const char* extra;
  } cases[] = {
      {u"http://127.0.0.1:8080/update/LumdexUpdate.xml?a=1#top", false, INTERNET_SCHEME_HTTP,
       "127.0.0.1", 8080, "", "", "/update/LumdexUpdate.xml?a=1#top", ""},
      {u"http://127.0.0.1:8080/update/LumdexUpdate.xml?a=1#top", true, INTERNET_SCHEME_HTTP,
       "127.0.0.1", 8080, "", "", "/update/LumdexUpdate.xml", "?a=1#top"},
      {u"HTTPS://Update.Example.com/x", true, INTERNET_SCHEME_HTTPS, "Update.Example.com", 443, "",
       "", "/x", ""},
      {u"http://me:secret@host", false, INTERNET_SCHEME_HTTP, "host", 80, "me", "secret", "", ""},
      {u"http://[::1]:81?q", true, INTERNET_SCHEME_HTTP, "[::1]", 81, "", "", "", "?q"},
  };
  for (const auto& c : cases) {
    WCHAR scheme[8], host[64], user[16], password[16], path[64], extra[16];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszScheme = scheme;
    parts.dwSchemeLength = 8;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 64;
    parts.lpszUserName = user;
    parts.dwUserNameLength = 16;
    parts.lpszPassword = password;
    parts.dwPasswordLength = 16;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 64;
    parts.lpszExtraInfo = c.askExtra ? extra : nullptr;
    parts.dwExtraInfoLength = c.askExtra ? 16 : 0;
    ASSERT_TRUE(WinHttpCrackUrl(c.url, 0, 0, &parts)) << narrow(c.url);
    EXPECT_EQ(parts.nScheme, c.scheme);
    EXPECT_EQ(parts.nPort, c.port);
    EXPECT_EQ(narrow(host), c.host);
    EXPECT_EQ(parts.dwHostNameLength, std::string(c.host).size());
    EXPECT_EQ(narrow(user), c.user);
    EXPECT_EQ(narrow(password), c.password);
    EXPECT_EQ(narrow(path), c.path) << narrow(c.url);
    if (c.askExtra) {
      EXPECT_EQ(narrow(extra), c.extra);
    }
  }

  // Without buffers the parts are pointers into the URL; a length given limits the URL.
  const char16_t* url = u"http://127.0.0.1:81/a/b?c=d and more";
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  ASSERT_TRUE(WinHttpCrackUrl(url, 27, 0, &parts));
  EXPECT_EQ(parts.lpszHostName, url + 7);
  EXPECT_EQ(parts.dwHostNameLength, 9u);
  EXPECT_EQ(narrow(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength)), "/a/b?c=d");

  // A buffer too small: 122 with the length needed, the NUL included.
  WCHAR small[4];
  URL_COMPONENTS tight{};
  tight.dwStructSize = sizeof(tight);
  tight.lpszHostName = small;
  tight.dwHostNameLength = 4;
  EXPECT_FALSE(WinHttpCrackUrl(u"http://127.0.0.1/", 0, 0, &tight));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(tight.dwHostNameLength, 10u);

  const struct {
    const char16_t* url;
    DWORD error;
  } refused[] = {
      {u"ftp://127.0.0.1/", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {u"127.0.0.1/update", ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {u"http:/127.0.0.1/", ERROR_WINHTTP_INVALID_URL},
      {u"http://", ERROR_WINHTTP_INVALID_URL},
      {u"http://127.0.0.1:99999/", ERROR_WINHTTP_INVALID_URL},
      {u"http://127.0.0.1:/", ERROR_WINHTTP_INVALID_URL},
      {u"http://127.0.0.1:8x/", ERROR_WINHTTP_INVALID_URL},
      {u"http://bad host/", ERROR_WINHTTP_INVALID_URL},
      {u"http://[::1/", ERROR_WINHTTP_INVALID_URL},
  };
  for (const auto& c : refused) {
    URL_COMPONENTS any{};
    any.dwStructSize = sizeof(any);
    any.dwHostNameLength = 1;
    EXPECT_FALSE(WinHttpCrackUrl(c.url, 0, 0, &any)) << narrow(c.url);
    EXPECT_EQ(GetLastError(), c.error) << narrow(c.url);
  }
  URL_COMPONENTS wrongSize{};
  wrongSize.dwStructSize = sizeof(wrongSize) - 8;
  EXPECT_FALSE(WinHttpCrackUrl(u"http://h/", 0, 0, &wrongSize));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  parts.dwStructSize = sizeof(parts);
  EXPECT_FALSE(WinHttpCrackUrl(u"http://h/", 0, 0x10000000, &parts));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinHttpRequests, HandlesAndStatesAreChecked) {
  LoopbackServer server({{response(200, {}, std::string(10, 'x'))}});
  OpenRequest http(server.port(), u"/");
  ASSERT_NE(http.request, nullptr);

  // Before the exchange nothing can be read.
  DWORD value = 0;
  EXPECT_FALSE(WinHttpReceiveResponse(http.request, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(WinHttpQueryDataAvailable(http.request, &value));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  // A handle of another kind, and one that names nothing.
  EXPECT_FALSE(WinHttpSendRequest(http.connection, nullptr, 0, nullptr, 0, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  EXPECT_FALSE(
      WinHttpSendRequest(reinterpret_cast<HINTERNET>(0x7FFFFFF0), nullptr, 0, nullptr, 0, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ASSERT_TRUE(http.send());
  EXPECT_FALSE(http.send()); // sent once
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
  // A short header buffer answers the bytes needed, the NUL included.
  DWORD size = 8;
  WCHAR small[4];
  EXPECT_FALSE(WinHttpQueryHeaders(http.request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, small,
                                   &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, (http.headers().size() + 1) * 2);
  EXPECT_FALSE(WinHttpQueryHeaders(http.request, 19, nullptr, small, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(WinHttpQueryDataAvailable(http.request, &value));
  EXPECT_EQ(value, 10u);
  char buffer[4];
  DWORD read = 0;
  ASSERT_TRUE(WinHttpReadData(http.request, buffer, 4, &read));
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(http.body(), "xxxxxx");
  ASSERT_TRUE(WinHttpQueryDataAvailable(http.request, &value));
  EXPECT_EQ(value, 0u);

  // Closing: once.
  HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(WinHttpCloseHandle(session));
  EXPECT_FALSE(WinHttpCloseHandle(session));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinHttpRequests, OutsideTextCannotReshapeTheRequest) {
  HINTERNET session = WinHttpOpen(u"Tests", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  ASSERT_NE(connection, nullptr);
  const struct {
    const char16_t* verb;
    const char16_t* object;
    const char16_t* version;
    DWORD flags;
  } refusedRequests[] = {
      {u"GET /x HTTP/1.1\r\nX:", u"/", nullptr, 0},
      {u"GE T", u"/", nullptr, 0},
      {u"GET", u"/a\r\nHost: elsewhere", nullptr, 0},
      {u"GET", u"/a\tb", nullptr, 0},
      {u"GET", u"/", u"HTTP/2", 0},
      {u"GET", u"/", nullptr, 0x40},
  };
  for (const auto& c : refusedRequests) {
    EXPECT_EQ(
        WinHttpOpenRequest(connection, c.verb, c.object, c.version, nullptr, nullptr, c.flags),
        nullptr)
        << narrow(c.verb) << narrow(c.object);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  const char16_t* badAccept[] = {u"text/html\r\nX-Evil: 1", nullptr};
  EXPECT_EQ(WinHttpOpenRequest(connection, nullptr, nullptr, nullptr, nullptr, badAccept, 0),
            nullptr);
  EXPECT_EQ(WinHttpOpenRequest(connection, nullptr, nullptr, nullptr, u"a\nb", nullptr, 0),
            nullptr);
  for (const char16_t* host : {u"", u"a/b", u"a b", u"127.0.0.1:80", u"h@x", u"[::1"}) {
    EXPECT_EQ(WinHttpConnect(session, host, 80, 0), nullptr) << narrow(host);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  }
  EXPECT_EQ(WinHttpOpen(u"agent\r\nX: 1", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC),
            nullptr);
  EXPECT_EQ(WinHttpOpen(u"a", 2, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NAMED_PROXY, nullptr, nullptr, 0), nullptr);
  EXPECT_FALSE(WinHttpSetTimeouts(session, 0, -2, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(WinHttpSetOption(session, 99, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INVALID_OPTION);

  // Extra headers are whole lines "Name: value".
  HINTERNET request =
      WinHttpOpenRequest(connection, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(request, nullptr);
  for (const char16_t* headers :
       {u"X-A: 1\rX-B: 2", u"no colon", u": empty name", u"X A: 1", u"X-A: \x01"}) {
    EXPECT_FALSE(WinHttpSendRequest(request, headers, static_cast<DWORD>(-1), nullptr, 0, 0, 0))
        << narrow(headers);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  char data[4] = {};
  EXPECT_FALSE(WinHttpSendRequest(request, nullptr, 0, data, 4, 8, 0)); // no WinHttpWriteData
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
}

} // namespace
} // namespace lumdex::winhttp::test
