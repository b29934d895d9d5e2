/*
 * Keeps the tests clear of proxy variables and wraps the opening, sending and reading of a WinHTTP
 * request. The request object opens its three handles on construction and closes them on
 * destruction. A test calls WinHttpReceiveResponse itself between send() and headers() or body(),
 * as no helper does it.
 */
#pragma once
// What the HTTP tests share: no proxy of the machine's, and small call helpers.

#include "platform/winhttp/WinHttp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lumdex::winhttp::test {

// Clears every proxy variable curl or the user configuration reads, before and after each test.
class HttpTest : public ::testing::Test {
protected:
  static void clearProxies() {
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
      unsetenv(name);
  }
  void SetUp() override { clearProxies(); }
  void TearDown() override { clearProxies(); }
};

// Widens char by char without decoding UTF-8, so only ASCII keeps its meaning.
inline std::u16string wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Works per UTF-16 unit, so a character stored as a surrogate pair becomes two question marks.
inline std::string narrow(const std::u16string& text) {
  std::string result;
  for (char16_t c : text)
    result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// A session, a connection to 127.0.0.1:`port` and a GET request of `path`, closed together.
struct OpenRequest {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

  // Results are not checked here: a handle that could not be opened stays null, and the destructor
  // skips it.
  OpenRequest(int port, const char16_t* path, DWORD flags = 0,
              DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY, const char16_t* proxy = nullptr,
              const char16_t* bypass = nullptr, const char16_t* verb = u"GET") {
    session = WinHttpOpen(u"Tests", access, proxy, bypass, 0);
    connection = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
    request = WinHttpOpenRequest(connection, verb, path, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  }
  ~OpenRequest() {
    // Children close before their parents: the request, then its connection, then the session.
    for (HINTERNET handle : {request, connection, session})
      if (handle)
        WinHttpCloseHandle(handle);
  }
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;

  BOOL send() const { return WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0); }
  std::u16string headers() const {
    DWORD size = 0;
    // Called without a buffer only to learn the size in bytes, terminator included; the second
    // call leaves the size without it, hence the resize.
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    std::u16string text(size / 2, u'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, text.data(), &size,
                             nullptr))
      return u"<failed>";
    text.resize(size / 2);
    return text;
  }
  std::string body() const {
    std::string result;
    char buffer[8192];
    DWORD read = 0;
    // A successful read of 0 bytes marks the end. A failed read ends the loop too, so the result
    // may be a partial body.
    while (WinHttpReadData(request, buffer, sizeof(buffer), &read) && read > 0)
      result.append(buffer, read);
    return result;
  }
};

} // namespace lumdex::winhttp::test
