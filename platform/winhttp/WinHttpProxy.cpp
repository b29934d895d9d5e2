// Proxy lists and bypass lists, the user's proxy configuration from the environment.

#include "platform/win32/WinFileName.h"
#include "platform/win32/memory/WinMemory.h"
#include "platform/win32/text/WinCase.h"
#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/internal/HttpObjects.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace lumdex::winhttp {
namespace {

// Entries separated by ';', ',' or blanks.
std::vector<std::u16string_view> entries(std::u16string_view list) {
  // The views point into `list`, so its text must outlive the result. Empty pieces are dropped:
  // "a; b" gives "a", nothing between ';' and the blank, then "b". After the last piece `start`
  // becomes size + 1, which ends the loop.
  std::vector<std::u16string_view> result;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(u"; ,\t\r\n", start);
    if (end == std::u16string_view::npos)
      end = list.size();
    if (end > start)
      result.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// '*' any run, '?' one character, letters in either case.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view text) {
  // Runs without recursion by remembering only the last '*' and where its run ends. On a mismatch
  // that run grows by one character and matching restarts behind the star. For "*.b.c" on
  // "a.b.b.c" the first try fails at the second 'b'; the run then grows to "a.b" and the rest
  // fits.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::u16string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || caseLower(pattern[p]) == caseLower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = t;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // The text is used up; only stars, which may match nothing, can be left in the pattern.
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

// "<local>" is compared as a word and not as a pattern. It covers hosts without a dot; the colon
// test keeps out IPv6 addresses, which may have no dot either. If it does not fit, the later
// entries still get their turn.
bool bypassed(std::u16string_view bypass, std::u16string_view host) {
  for (std::u16string_view entry : entries(bypass)) {
    if (equalNoCase(entry, u"<local>")) {
      if (host.find(u'.') == std::u16string_view::npos &&
          host.find(u':') == std::u16string_view::npos)
        return true;
    } else if (wildcardMatch(entry, host)) {
      return true;
    }
  }
  return false;
}

// "host:port", "http://host:port" or "host" (port 80) as a proxy URL; empty when it is none.
std::string proxyUrl(std::u16string_view address) {
  if (address.substr(0, 7) == u"http://")
    address.remove_prefix(7);
  else if (address.find(u"://") != std::u16string_view::npos)
    return {}; // only HTTP proxies
  while (!address.empty() && address.back() == u'/')
    address.remove_suffix(1);
  std::u16string_view host = address;
  std::u16string_view port = u"80";
  // The last colon starts a port only if no ']' follows it: in "[::1]" it belongs to the address
  // and port 80 stays, in "[::1]:8080" it splits off "8080".
  const std::size_t colon = address.rfind(u':');
  if (colon != std::u16string_view::npos &&
      address.find(u']', colon) == std::u16string_view::npos) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  // The port must be one to five digits. An address with a path, such as "host:80/x", fails here
  // because the path ends up in the port.
  if (!validHost(host) || port.empty() || port.size() > 5)
    return {};
  for (char16_t c : port)
    if (c < u'0' || c > u'9')
      return {};
  return "http://" + utf8Of(host) + ":" + utf8Of(port);
}

} // namespace

std::string namedProxyFor(const ProxySetting& setting, std::string_view scheme,
                          std::string_view host) {
  const std::u16string host16(host.begin(), host.end()); // checked ASCII
  if (bypassed(setting.bypass, host16))
    return {};
  std::u16string_view general;
  for (std::u16string_view entry : entries(setting.proxies)) {
    const std::size_t equals = entry.find(u'=');
    if (equals == std::u16string_view::npos) {
      // The first entry without a scheme is kept, but the loop goes on, as an entry for the scheme
      // may follow and takes precedence.
      if (general.empty())
        general = entry;
      continue;
    }
    const std::u16string_view name = entry.substr(0, equals);
    // The first entry for the scheme decides, even if its address is no usable proxy: the result
    // is then empty and the general entry is not tried.
    if (equalNoCase(name, std::u16string(scheme.begin(), scheme.end())))
      return proxyUrl(entry.substr(equals + 1));
  }
  return general.empty() ? std::string() : proxyUrl(general);
}

} // namespace lumdex::winhttp

using namespace lumdex;
using namespace lumdex::winhttp;

namespace {

// The first name with a non-empty value wins; a variable set to nothing counts as unset. The
// pointer leads into the environment itself, so it should be used before the environment changes.
const char* environment(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const char* value = std::getenv(name); value && *value)
      return value;
  return nullptr;
}

// "host:port" of an environment proxy ("http://host:port/" or "host:port"); empty for another
// kind of proxy.
std::u16string proxyAddress(const char* value) {
  std::u16string text;
  if (!utf16FromUtf8(value, text))
    return {};
  std::u16string_view address(text);
  if (address.substr(0, 7) == u"http://")
    address.remove_prefix(7);
  else if (address.find(u"://") != std::u16string_view::npos)
    return {};
  address = address.substr(0, address.find(u'/'));
  if (const std::size_t at = address.rfind(u'@'); at != std::u16string_view::npos)
    address.remove_prefix(at + 1); // credentials stay out of the configuration
  return std::u16string(address);
}

// A copy in a fixed global block, for the caller's GlobalFree; null for empty text.
bool globalCopy(const std::u16string& text, LPWSTR& out) {
  out = nullptr;
  if (text.empty())
    return true;
  out = reinterpret_cast<LPWSTR>(GlobalAlloc(GMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
  if (!out)
    return false;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return true;
}

} // namespace

BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
  if (!config) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string proxies;
  // For https the lower-case name is tried first. The http proxy is read from the lower-case name
  // alone, as curl does.
  const struct {
    const char16_t* scheme;
    std::initializer_list<const char*> names;
  } sources[] = {{u"http", {"http_proxy"}}, {u"https", {"https_proxy", "HTTPS_PROXY"}}};
  for (const auto& source : sources) {
    const char* value = environment(source.names);
    const std::u16string address = value ? proxyAddress(value) : std::u16string();
    // A scheme without a usable address is left out, and the ';' is added only between two
    // entries.
    if (!address.empty())
      proxies += (proxies.empty() ? u"" : u";") + std::u16string(source.scheme) + u"=" + address;
  }
  std::u16string bypass;
  if (const char* value = environment({"no_proxy", "NO_PROXY"})) {
    std::u16string text;
    utf16FromUtf8(value, text);
    for (std::u16string_view entry : entries(text)) {
      // Leading dots are dropped so that ".example.com" and "example.com" both give
      // "example.com;*.example.com". An entry made only of dots disappears.
      while (!entry.empty() && entry.front() == u'.')
        entry.remove_prefix(1);
      if (entry.empty())
        continue;
      if (!bypass.empty())
        bypass += u';';
      // A name of no_proxy covers its subdomains too.
      bypass += entry == u"*" ? std::u16string(u"*")
                              : std::u16string(entry) + u";*." + std::u16string(entry);
    }
  }
  // The result is built aside and stored only when both copies succeeded, so a failed call leaves
  // `config` as it was. Zero initialisation supplies the answers for detection and script: FALSE
  // and null.
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG result{};
  if (!globalCopy(proxies, result.lpszProxy) || !globalCopy(bypass, result.lpszProxyBypass)) {
    // If the second copy failed, the first block has no owner yet and must be freed here; if the
    // first failed, the pointer is null and there is nothing to free.
    if (result.lpszProxy)
      GlobalFree(reinterpret_cast<HGLOBAL>(result.lpszProxy));
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *config = result;
  return TRUE;
}

BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* proxyInfo) {
  // The handle is checked before the arguments, so a bad session is reported even if the pointers
  // are null too. `proxyInfo` is not written on any path.
  if (!findHttpHandle(session, HandleKind::HttpSession))
    return FALSE;
  if (!url || !options || !proxyInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetLastError(ERROR_WINHTTP_AUTODETECTION_FAILED);
  return FALSE;
}
