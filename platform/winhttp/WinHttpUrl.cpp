// WinHttpCrackUrl: an http or https URL split into its parts.

#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/internal/HttpObjects.h"

#include <string_view>

using namespace lumdex::winhttp;

namespace {

using View = std::u16string_view;

// Views into the URL text passed to split, with nothing copied, so they hold only as long as that
// text does.
struct Parts {
  View scheme;
  View user;
  View password;
  View host;
  View path;
  View extra;
  INTERNET_SCHEME schemeNumber = 0;
  INTERNET_PORT port = 0;
};

// Fills the parts as it goes, so after an error some may be set and the caller must drop them all.
DWORD split(View url, Parts& parts) {
  const std::size_t colon = url.find(u':');
  const std::size_t firstSlash = url.find(u'/');
  // A slash before the first colon means the colon ends no scheme, as in "/a:b".
  if (colon == View::npos || colon == 0 || (firstSlash != View::npos && firstSlash < colon))
    return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  parts.scheme = url.substr(0, colon);
  if (equalNoCase(parts.scheme, u"http"))
    parts.schemeNumber = INTERNET_SCHEME_HTTP;
  else if (equalNoCase(parts.scheme, u"https"))
    parts.schemeNumber = INTERNET_SCHEME_HTTPS;
  else
    return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  View rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != u"//")
    return ERROR_WINHTTP_INVALID_URL;
  rest.remove_prefix(2);

  // Cutting the authority off first keeps an '@' or ':' in the path or query from being taken for
  // credentials or a port.
  const std::size_t authorityEnd = rest.find_first_of(u"/?#");
  View authority = rest.substr(0, authorityEnd);
  const View tail = authorityEnd == View::npos ? View() : rest.substr(authorityEnd);
  // The last '@' divides, so "a@b@host" gives the user "a@b" and the host "host".
  if (const std::size_t at = authority.rfind(u'@'); at != View::npos) {
    const View credentials = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    const std::size_t separator = credentials.find(u':');
    parts.user = credentials.substr(0, separator);
    if (separator != View::npos)
      parts.password = credentials.substr(separator + 1);
  }
  parts.port = parts.schemeNumber == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT
                                                           : INTERNET_DEFAULT_HTTP_PORT;
  // The port's colon is sought from the closing bracket on, past those of an IPv6 address: in
  // "[::1]:8080" the bracket is at 4 and the colon at 5, leaving "[::1]" as the host.
  const std::size_t bracket = authority.find(u']');
  const std::size_t portColon = authority.find(u':', bracket == View::npos ? 0 : bracket);
  parts.host = authority.substr(0, portColon);
  if (portColon != View::npos) {
    const View port = authority.substr(portColon + 1);
    unsigned value = 0;
    // Five digits at most keep the value below 100000, so the sum cannot overflow; leading zeros
    // count towards the five.
    if (port.empty() || port.size() > 5)
      return ERROR_WINHTTP_INVALID_URL;
    for (char16_t c : port) {
      if (c < u'0' || c > u'9')
        return ERROR_WINHTTP_INVALID_URL;
      value = value * 10 + (c - u'0');
    }
    if (value == 0 || value > 65535)
      return ERROR_WINHTTP_INVALID_URL;
    parts.port = static_cast<INTERNET_PORT>(value);
  }
  if (!validHost(parts.host))
    return ERROR_WINHTTP_INVALID_URL;
  // "/a?b#c" gives the path "/a" and the extra "?b#c". The two adjoin in the text, which
  // WinHttpCrackUrl needs to join them again.
  const std::size_t query = tail.find_first_of(u"?#");
  parts.path = tail.substr(0, query);
  parts.extra = query == View::npos ? View() : tail.substr(query);
  return ERROR_SUCCESS;
}

// One part into the caller's buffer or as a pointer into the URL; false when its buffer is too
// small (the length then says what it needs, the NUL included).
bool give(View part, LPWSTR& buffer, DWORD& length) {
  // Zero on entry means the part is not wanted; buffer and length stay as they are.
  if (length == 0)
    return true;
  if (!buffer) {
    // The pointer leads into the caller's URL and no NUL ends the part there, so only the length
    // tells where it stops.
    buffer = const_cast<LPWSTR>(part.data());
    length = static_cast<DWORD>(part.size());
    return true;
  }
  if (length < part.size() + 1) {
    length = static_cast<DWORD>(part.size() + 1);
    return false;
  }
  part.copy(buffer, part.size());
  buffer[part.size()] = 0;
  // Without the NUL, unlike the size asked for above: "host" needs 5 and reports 4.
  length = static_cast<DWORD>(part.size());
  return true;
}

} // namespace

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components) {
  if (!url || !components || components->dwStructSize != sizeof(URL_COMPONENTS) || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const View text = urlLength == 0 ? View(url) : View(url, urlLength);
  Parts parts;
  if (const DWORD error = split(text, parts); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  // The query stays in the path unless the extra information is asked for.
  View path = parts.path;
  if (components->dwExtraInfoLength == 0)
    path = View(parts.path.data(), parts.path.size() + parts.extra.size());
  URL_COMPONENTS& c = *components;
  c.nScheme = parts.schemeNumber;
  c.nPort = parts.port;
  // Each give stands before "&& fits" so that it runs even after an earlier part failed, and one
  // call reports every length that is too small.
  bool fits = give(parts.scheme, c.lpszScheme, c.dwSchemeLength);
  fits = give(parts.host, c.lpszHostName, c.dwHostNameLength) && fits;
  fits = give(parts.user, c.lpszUserName, c.dwUserNameLength) && fits;
  fits = give(parts.password, c.lpszPassword, c.dwPasswordLength) && fits;
  fits = give(path, c.lpszUrlPath, c.dwUrlPathLength) && fits;
  fits = give(parts.extra, c.lpszExtraInfo, c.dwExtraInfoLength) && fits;
  if (!fits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}
