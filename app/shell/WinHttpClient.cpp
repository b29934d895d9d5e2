/*
 * Fetches one URL through WinHTTP with blocking calls and leaves the headers, the raw bytes and
 * the decoded text in members. SendHttpRequest opens the session on first use, splits the URL, and
 * runs Attempt up to three times on one request handle. Attempt sends, turns to the user's proxy
 * settings if that fails, and then passes the reply through ReadBody and DecodeBody. Failures
 * return false with a Win32 error code in m_lastError. The session is kept for later calls until
 * the destructor closes it.
 */
#include "app/shell/WinHttpClient.h"

#include "platform/win32/memory/WinMemory.h"
#include "platform/win32/text/WinText.h"
#include "platform/winhttp/AtlRegExp.h"
#include "platform/winhttp/WinHttp.h"

#include <algorithm>
#include <new>

namespace {

// These are Win32 codes, so m_lastError can hold them and GetLastError values alike.
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorInvalidData = 13;
constexpr DWORD kErrorInvalidParameter = 87;

HINTERNET handle(void* value) {
  return static_cast<HINTERNET>(value);
}

// WinHTTP allocates its proxy strings with GlobalAlloc and leaves the freeing to the caller. Null
// is allowed, as a setting may be absent.
void freeGlobal(LPWSTR text) {
  if (text)
    GlobalFree(reinterpret_cast<HGLOBAL>(text));
}

// Decodes `bytes` in `codePage`; empty when the conversion yields nothing.
CString decode(UINT codePage, const char* bytes, int length) {
  if (length <= 0)
    return CString();
  // The first call only measures and the second converts. As the length is given, no terminator is
  // counted or written.
  const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (needed <= 0)
    return CString();
  std::u16string text(static_cast<std::size_t>(needed), u'\0');
  const int made = MultiByteToWideChar(codePage, 0, bytes, length, text.data(), needed);
  text.resize(static_cast<std::size_t>(std::max(made, 0)));
  return CString(std::move(text));
}

} // namespace

// The result tells whether the pattern could be parsed, not whether it matched, so callers also
// look at the number of groups.
bool MatchRegexGroups(const CString& text, const CString& pattern, CStringArray& groups) {
  groups.RemoveAll();
  std::vector<std::u16string> found;
  const bool parsed = lumdex::winhttp::matchRegexGroups(text.str(), pattern.str(), found);
  for (std::u16string& group : found)
    groups.Add(CString(std::move(group)));
  return parsed;
}

// Only the ends are trimmed: "--a-b-" with the set "-" becomes "a-b". A text made up wholly of
// characters from the set gives an empty string.
CString TrimCharacters(const CString& text, const CString& set) {
  const std::u16string& units = text.str();
  const std::u16string& drop = set.str();
  const std::size_t first = units.find_first_not_of(drop);
  if (first == std::u16string::npos)
    return CString();
  const std::size_t last = units.find_last_not_of(drop);
  return CString(units.substr(first, last - first + 1));
}

WinHttpClient::WinHttpClient(const CString& url) : m_requestUrl(url) {}

WinHttpClient::~WinHttpClient() {
  if (m_session)
    WinHttpCloseHandle(handle(m_session));
}

bool WinHttpClient::SendHttpRequest(const CString& verb) {
  if (m_requestUrl.IsEmpty()) {
    m_lastError = kErrorPathNotFound;
    return false;
  }
  CString method;
  if (verb.CompareNoCase(u"GET") == 0)
    method = u"GET";
  else if (verb.CompareNoCase(u"POST") == 0)
    method = u"POST";
  else {
    m_lastError = kErrorInvalidParameter;
    return false;
  }
  if (!m_session) {
    m_session = WinHttpOpen(m_userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!m_session) {
      m_lastError = GetLastError();
      return false;
    }
  }
  // Set on every call, so changed timeouts also reach a session that is already open.
  WinHttpSetTimeouts(handle(m_session), m_resolveTimeout, m_connectTimeout, m_sendTimeout,
                     m_receiveTimeout);

  WCHAR host[260] = {};
  WCHAR path[1300] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // WinHttpCrackUrl copies the host and the path into these buffers. A part that does not fit
  // makes the call fail, and the request ends there.
  parts.lpszHostName = host;
  parts.dwHostNameLength = 260;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 1300;
  if (!WinHttpCrackUrl(m_requestUrl, static_cast<DWORD>(m_requestUrl.GetLength()), 0, &parts)) {
    m_lastError = GetLastError();
    return false;
  }
  m_requestHost = host;
  HINTERNET connection = WinHttpConnect(handle(m_session), host, parts.nPort, 0);
  if (!connection) {
    m_lastError = GetLastError();
    return false;
  }
  // Certificates are always verified: no security flags are relaxed for https.
  HINTERNET request = WinHttpOpenRequest(
      connection, method, path, u"HTTP/1.1", WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!request) {
    m_lastError = GetLastError();
    WinHttpCloseHandle(connection);
    return false;
  }
  bool completed = false;
  m_attempts = 0;
  m_bodyTooLarge = false;
  // The attempts share the request handle, so a proxy set on it by a failed attempt serves the
  // next one. A body over the limit ends the loop, because asking again would only repeat the
  // download.
  for (int i = 0; i < 3 && !completed && !m_bodyTooLarge; ++i)
    completed = Attempt(request, method);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  return completed;
}

// True means the request has already been sent, through the proxy a configuration script chose.
// With a named proxy the option is only set and the result is false, so the current attempt fails
// and the next one uses it.
bool WinHttpClient::UseUserProxy(void* request) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
    m_lastError = GetLastError();
    return false;
  }
  bool sent = false;
  if (config.lpszAutoConfigUrl) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP;
    options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (WinHttpGetProxyForUrl(handle(m_session), m_requestUrl, &options, &info)) {
      // The strings may be freed only after the option has been set from them.
      WinHttpSetOption(handle(request), WINHTTP_OPTION_PROXY, &info, sizeof(info));
      freeGlobal(info.lpszProxy);
      freeGlobal(info.lpszProxyBypass);
      sent = WinHttpSendRequest(handle(request), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0) != FALSE;
      if (!sent)
        m_lastError = GetLastError();
    } else {
      m_lastError = GetLastError();
    }
  } else if (config.lpszProxy) {
    // Texts longer than 259 characters are cut.
    WCHAR proxy[260] = {};
    WCHAR bypass[260] = {};
    // copy writes no terminator. The arrays start zeroed and at most 259 of 260 units are filled,
    // so the last one stays zero.
    std::u16string(config.lpszProxy).copy(proxy, 259);
    if (config.lpszProxyBypass)
      std::u16string(config.lpszProxyBypass).copy(bypass, 259);
    WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy, bypass};
    WinHttpSetOption(handle(request), WINHTTP_OPTION_PROXY, &info, sizeof(info));
  }
  // Both branches meet here, so the configuration strings are freed whether or not a proxy was
  // found.
  freeGlobal(config.lpszAutoConfigUrl);
  freeGlobal(config.lpszProxy);
  freeGlobal(config.lpszProxyBypass);
  return sent;
}

bool WinHttpClient::Attempt(void* request, const CString& verb) {
  ++m_attempts;
  if (!WinHttpSendRequest(handle(request), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    m_lastError = GetLastError();
    // A named proxy serves the next attempt; a proxy script's proxy is tried at once.
    if (!UseUserProxy(request))
      return false;
  }
  if (!WinHttpReceiveResponse(handle(request), nullptr)) {
    m_lastError = GetLastError();
    return false;
  }
  // The first query has no buffer and only reports the size in bytes: 400 bytes make a string of
  // 200 units. The second fills it, and the text is then cut at its first zero.
  DWORD size = 0;
  WinHttpQueryHeaders(handle(request), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                      nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  std::u16string headers(size / sizeof(WCHAR), u'\0');
  if (WinHttpQueryHeaders(handle(request), WINHTTP_QUERY_RAW_HEADERS_CRLF,
                          WINHTTP_HEADER_NAME_BY_INDEX, headers.data(), &size,
                          WINHTTP_NO_HEADER_INDEX))
    headers.resize(size / sizeof(WCHAR));
  else
    headers.clear();
  const std::size_t zero = headers.find(u'\0');
  if (zero != std::u16string::npos)
    headers.resize(zero);
  m_responseHeader = CString(std::move(headers));
  CStringArray groups;
  // Braces mark the part to capture, so "charset=utf-8" gives the group "utf-8".
  if (MatchRegexGroups(m_responseHeader, u"charset={[A-Za-z0-9\\-_]+}", groups) &&
      groups.GetSize() > 0)
    m_responseCharset = groups[0];
  if (MatchRegexGroups(m_responseHeader, u"Content-Length: {[0-9]+}", groups) &&
      groups.GetSize() > 0) {
    std::uint64_t value = 0;
    for (char16_t unit : groups[0].str())
      value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(unit - u'0'), 0xFFFFFFFFu);
    m_expectedBytes = static_cast<std::uint32_t>(value);
  }
  if (!ReadBody(request))
    return false;
  DecodeBody();
  // A GET reply that opens with a plain <html> tag but never closes it counts as cut short, and
  // the failure leads to another attempt. Replies without that exact opening tag are not tested.
  // The comparison with "GET" relies on SendHttpRequest having put the verb in capitals.
  if (verb == u"GET" && MatchRegexGroups(m_responseContent, u"{<html>}", groups) &&
      groups.GetSize() > 0 &&
      !(MatchRegexGroups(m_responseContent, u"{</html>}", groups) && groups.GetSize() > 0)) {
    m_lastError = kErrorInvalidData;
    return false;
  }
  return true;
}

// False means the body is over the limit or memory ran out, and m_bodyTooLarge then also stops
// further attempts. A read error merely ends the loop: the bytes received so far are kept, the
// code stays in m_lastError and the result is true.
bool WinHttpClient::ReadBody(void* request) {
  // Starting afresh keeps a failed attempt's bytes out of the next one.
  m_responseBytes.assign(kInitialBufferBytes, '\0');
  m_receivedBytes = 0;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(handle(request), &available)) {
      m_lastError = GetLastError();
      break;
    }
    if (available == 0)
      break;
    const std::size_t needed = std::size_t{m_receivedBytes} + available;
    // Checked before the buffer grows, so an oversized reply costs no further memory.
    if (needed > kMaxBodyBytes) {
      m_lastError = kErrorNotEnoughMemory;
      m_bodyTooLarge = true;
      return false;
    }
    if (needed > m_responseBytes.size()) {
      std::size_t grown = m_responseBytes.size();
      // Doubling keeps reallocations few: a buffer of 4096 bytes that needs 9000 goes to 8192 and
      // then 16384.
      while (grown < needed)
        grown *= 2;
      try {
        m_responseBytes.resize(grown, '\0');
      } catch (const std::bad_alloc&) {
        m_lastError = kErrorNotEnoughMemory;
        m_bodyTooLarge = true;
        return false;
      }
    }
    DWORD read = 0;
    if (!WinHttpReadData(handle(request), m_responseBytes.data() + m_receivedBytes, available,
                         &read)) {
      m_lastError = GetLastError();
      break;
    }
    // Advances by what was really read, which may be less than was announced.
    m_receivedBytes += read;
  }
  return true;
}

void WinHttpClient::DecodeBody() {
  // The body ends at its first zero byte.
  const char* bytes = m_responseBytes.data();
  const auto length = static_cast<int>(std::find(bytes, bytes + m_receivedBytes, '\0') - bytes);
  CString text;
  // Only the first five characters count, in any case. The system code page serves for other
  // charsets and also when the UTF-8 conversion yields nothing.
  if (m_responseCharset.Left(5).CompareNoCase(u"utf-8") == 0)
    text = decode(CP_UTF8, bytes, length);
  if (text.IsEmpty())
    text = decode(CP_ACP, bytes, length);
  // An empty body clears the content, while a body that could not be decoded leaves the earlier
  // content in place.
  if (!text.IsEmpty() || length == 0)
    m_responseContent = text;
}
