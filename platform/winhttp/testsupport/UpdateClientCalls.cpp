/*
 * Fetches a URL through a fixed sequence of WinHTTP calls and notes in one result what the steps
 * answered. Up to three attempts share one request handle, so a proxy set on it after a failed
 * send applies to the next attempt. The last error is not cleared by a later success, so a fetch
 * that worked can still carry the error of an earlier attempt.
 */
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include "platform/win32/memory/WinMemory.h"
#include "platform/winhttp/AtlRegExp.h"
#include "platform/winhttp/WinHttp.h"

#include <algorithm>

namespace lumdex::winhttp::test {

namespace {

// The strings of the user's proxy configuration belong to the caller, who releases them with
// GlobalFree; absent ones are null.
void freeGlobal(LPWSTR text) {
  if (text)
    GlobalFree(reinterpret_cast<HGLOBAL>(text));
}

// Falls back to the user's proxy configuration after a failed send.
void useUserProxy(HINTERNET session, HINTERNET request, const std::u16string& url,
                  UpdateFetch& fetch) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
    fetch.lastError = GetLastError();
    return;
  }
  // A configuration script takes precedence over a named proxy. With neither, the request stays as
  // it is and the next attempt repeats the same send.
  if (config.lpszAutoConfigUrl) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP;
    options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (WinHttpGetProxyForUrl(session, url.c_str(), &options, &info))
      WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof(info));
    else
      fetch.lastError = GetLastError();
  } else if (config.lpszProxy) {
    // At most 259 units go into 260 zeroed ones, so the text always stays terminated; a longer
    // proxy list is cut.
    WCHAR proxy[260] = {};
    WCHAR bypass[260] = {};
    std::u16string(config.lpszProxy).copy(proxy, 259);
    if (config.lpszProxyBypass)
      std::u16string(config.lpszProxyBypass).copy(bypass, 259);
    WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy, bypass};
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof(info));
  }
  // Freed only now, because the options above point at the script's URL.
  freeGlobal(config.lpszAutoConfigUrl);
  freeGlobal(config.lpszProxy);
  freeGlobal(config.lpszProxyBypass);
}

// True means that a response arrived, whatever its HTTP status. An error while the body is read
// still returns true, so comparing the body's size with `expectedLength` shows whether it is
// complete.
bool attempt(HINTERNET session, HINTERNET request, const std::u16string& url, UpdateFetch& fetch) {
  ++fetch.attempts;
  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          0)) {
    fetch.lastError = GetLastError();
    useUserProxy(session, request, url, fetch);
    return false;
  }
  if (!WinHttpReceiveResponse(request, nullptr)) {
    fetch.lastError = GetLastError();
    return false;
  }
  DWORD size = 0;
  // Asks only for the size in bytes; the second query fills the buffer, and the resize drops the
  // terminator.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                      nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  std::u16string headers(size / sizeof(WCHAR), u'\0');
  if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          headers.data(), &size, WINHTTP_NO_HEADER_INDEX))
    headers.resize(size / sizeof(WCHAR));
  fetch.headers = headers;
  std::vector<std::u16string> groups;
  // Braces mark a group in CAtlRegExp syntax, so "charset=utf-8" yields "utf-8". Only the first
  // match is used.
  if (matchRegexGroups(headers, u"charset={[A-Za-z0-9\\-_]+}", groups) && !groups.empty())
    fetch.charset = groups.front();
  if (matchRegexGroups(headers, u"Content-Length: {[0-9]+}", groups) && !groups.empty())
    fetch.expectedLength = static_cast<std::uint32_t>(
        std::stoul(std::string(groups.front().begin(), groups.front().end())));
  fetch.body.clear();
  fetch.pieces.clear();
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) {
      fetch.lastError = GetLastError();
      break;
    }
    if (available == 0)
      break;
    // Records the size offered, while the body grows by the bytes really read, which may be fewer.
    fetch.pieces.push_back(available);
    std::string piece(available, '\0');
    DWORD read = 0;
    if (!WinHttpReadData(request, piece.data(), available, &read))
      break;
    fetch.body.append(piece, 0, read);
  }
  return true;
}

} // namespace

bool matchRegexGroups(const std::u16string& text, const std::u16string& pattern,
                      std::vector<std::u16string>& groups) {
  // The full qualification is needed: an unqualified call would find this function again and
  // recurse.
  return lumdex::winhttp::matchRegexGroups(text, pattern, groups);
}

UpdateFetch fetchAsUpdateClient(const std::u16string& url, int receiveTimeoutMs) {
  UpdateFetch fetch;
  HINTERNET session = WinHttpOpen(u"WinHttpClient", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) {
    fetch.lastError = GetLastError();
    return fetch;
  }
  // The resolve time-out of 0 means no limit; connecting gets 60 seconds and sending 30.
  WinHttpSetTimeouts(session, 0, 60000, 30000, receiveTimeoutMs);
  WCHAR host[260] = {};
  WCHAR path[1300] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  // Lengths go in as buffer capacities in characters. A host or path that does not fit makes the
  // split fail, and no connection is opened.
  parts.dwHostNameLength = 260;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 1300;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  if (WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
    connection = WinHttpConnect(session, host, parts.nPort, 0);
  if (connection)
    request = WinHttpOpenRequest(connection, u"GET", path, u"HTTP/1.1", WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  // A failed split, connection or open all end here with a null request, and the error is read
  // before any handle closes.
  if (!request) {
    fetch.lastError = GetLastError();
  } else {
    for (int i = 0; i < 3 && !fetch.ok; ++i)
      fetch.ok = attempt(session, request, url, fetch);
    WinHttpCloseHandle(request);
  }
  if (connection)
    WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return fetch;
}

} // namespace lumdex::winhttp::test
