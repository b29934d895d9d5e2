// Sessions, connections and requests: opening, settings, closing.

#include "platform/win32/WinFileName.h"
#include "platform/win32/text/WinCase.h"
#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/internal/HttpObjects.h"

#include <initializer_list>

namespace lumdex::winhttp {
namespace {

// The static cast is right only because findHttpHandle returns an object of exactly `kind`, so
// `Object` must be the type stored under that kind. Null passes through with the last error
// already set, which lets callers return at once.
template <class Object>
std::shared_ptr<Object> find(HINTERNET handle, HandleKind kind) {
  return std::static_pointer_cast<Object>(findHttpHandle(handle, kind));
}

// An id of 0 means the table did not take the object. The caller has moved its reference in, so on
// that path nothing here keeps the object alive.
HINTERNET added(HandleKind kind, std::shared_ptr<HandleObject> object) {
  const std::uint32_t id = addHandle(kind, std::move(object));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return handleOf<HINTERNET>(id);
}

// Null becomes empty text, since building a std::u16string from a null pointer is undefined.
// Optional arguments can then be checked like the others.
std::u16string textOf(LPCWSTR text) {
  return text ? std::u16string(text) : std::u16string();
}

// The characters HTTP allows in a token: letters, digits and the listed punctuation. Blanks, ':'
// and '/' are not among them, so a verb cannot run into the rest of the request line.
bool isTokenCharacter(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
    return true;
  return std::u16string_view(u"!#$%&'*+-.^_`|~").find(c) != std::u16string_view::npos;
}

bool isToken(std::u16string_view text) {
  if (text.empty())
    return false;
  for (char16_t c : text)
    if (!isTokenCharacter(c))
      return false;
  return true;
}

// The object name as it goes on the request line: spaces and bytes beyond ASCII escaped.
bool escapedPath(LPCWSTR objectName, std::string& path) {
  // A null or empty name becomes "/", so `name` has at least one character and front() below is
  // valid.
  const std::u16string name = objectName && *objectName ? objectName : u"/";
  // hasControl lets a tab through because header values may hold one; a request line may not,
  // hence the separate test.
  if (hasControl(name) || name.find(u'\t') != std::u16string::npos)
    return false;
  static const char hex[] = "0123456789ABCDEF";
  path.clear();
  if (name.front() != u'/')
    path += '/';
  // The escaping works on UTF-8 bytes, not on UTF-16 units: U+00E9 is C3 A9 and gives "%C3%A9".
  // The byte must be unsigned, or values from 0x80 up could turn negative and miss the test. A '%'
  // is copied as it is, so a name that is already escaped is not escaped twice.
  for (const unsigned char byte : utf8Of(name)) {
    if (byte == ' ' || byte >= 0x80) {
      path += '%';
      path += hex[byte >> 4];
      path += hex[byte & 15];
    } else {
      path += static_cast<char>(byte);
    }
  }
  return true;
}

// Only a named proxy needs a proxy text; for the other two access types the text is ignored here.
// Other numbers are refused.
bool validProxySetting(DWORD access, LPCWSTR proxy) {
  if (access == WINHTTP_ACCESS_TYPE_NAMED_PROXY)
    return proxy && *proxy;
  return access == WINHTTP_ACCESS_TYPE_DEFAULT_PROXY || access == WINHTTP_ACCESS_TYPE_NO_PROXY;
}

} // namespace

// Looks the handle up as `kind` and, when that fails, asks the table for the real kind just to
// choose the error: a connection given where a session is needed is a wrong type, while a closed
// handle or one of a non-HTTP kind is invalid.
std::shared_ptr<HandleObject> findHttpHandle(HINTERNET handle, HandleKind kind) {
  const std::uint32_t id = handleId(handle);
  if (auto object = findHandle(id, kind))
    return object;
  HandleKind actual{};
  const bool otherHttp = handleKind(id, actual) && (actual == HandleKind::HttpSession ||
                                                    actual == HandleKind::HttpConnection ||
                                                    actual == HandleKind::HttpRequest);
  SetLastError(otherHttp ? ERROR_WINHTTP_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
  return nullptr;
}

// Takes null as empty text; a string view must not be built from a null pointer.
std::string utf8Of(LPCWSTR text) {
  return text ? utf8FromUtf16(text) : std::string();
}

std::string utf8Of(std::u16string_view text) {
  return utf8FromUtf16(text);
}

// The lengths are passed along, so the views may be pieces of a longer list without a NUL of their
// own.
bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  return compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                       static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// Finds CR and LF among others, which would end a header line early and start another one. Tab is
// the one control character let through.
bool hasControl(std::u16string_view text) {
  for (char16_t c : text)
    if ((c < 0x20 && c != u'\t') || c == 0x7F)
      return true;
  return false;
}

// The host is pasted into the request URL, so characters that would shift its parts, such as '/',
// '@' or a ':' outside brackets, are refused. In brackets only hexadecimal digits, ':' and '.'
// pass; the shortest form accepted has four characters, as in "[::]". This checks the characters,
// not whether the address is well formed.
bool validHost(std::u16string_view host) {
  if (host.empty())
    return false;
  if (host.front() == u'[') {
    if (host.size() < 4 || host.back() != u']')
      return false;
    for (char16_t c : host.substr(1, host.size() - 2))
      if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
            c == u':' || c == u'.'))
        return false;
    return true;
  }
  for (char16_t c : host)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          c == u'-' || c == u'.' || c == u'_'))
      return false;
  return true;
}

} // namespace lumdex::winhttp

using namespace lumdex;
using namespace lumdex::winhttp;

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                      DWORD flags) {
  if (flags != 0 || !validProxySetting(accessType, proxy) || hasControl(textOf(agent)) ||
      hasControl(textOf(proxy)) || hasControl(textOf(proxyBypass))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  session->agent = utf8Of(agent);
  session->proxy.access = accessType;
  if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    session->proxy.proxies = proxy;
    session->proxy.bypass = textOf(proxyBypass);
  }
  return added(HandleKind::HttpSession, std::move(session));
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
  // All four values are checked before one is stored, so a refused call leaves the old time-outs
  // whole.
  for (int value : {resolve, connect, send, receive}) {
    if (value < -1) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  const Timeouts timeouts{resolve, connect, send, receive};
  HandleKind kind{};
  // Anything that is not a request goes on to the session lookup below, which also sets the error
  // for a connection or an unknown handle.
  if (handleKind(handleId(handle), kind) && kind == HandleKind::HttpRequest) {
    auto request = find<Request>(handle, HandleKind::HttpRequest);
    if (!request)
      return FALSE;
    std::lock_guard lock(request->mutex);
    request->timeouts = timeouts;
    return TRUE;
  }
  auto session = find<Session>(handle, HandleKind::HttpSession);
  if (!session)
    return FALSE;
  // Requests copy these values when they are opened, so the change reaches only those opened
  // afterwards.
  std::lock_guard lock(session->mutex);
  session->timeouts = timeouts;
  return TRUE;
}

HINTERNET WinHttpConnect(HINTERNET sessionHandle, LPCWSTR server, INTERNET_PORT port,
                         DWORD reserved) {
  auto session = find<Session>(sessionHandle, HandleKind::HttpSession);
  if (!session)
    return nullptr;
  if (reserved != 0 || !server) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!validHost(server)) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto connection = std::make_shared<Connection>();
  // The connection shares ownership of the session, so closing the session's handle does not
  // destroy it while the connection lives.
  connection->session = std::move(session);
  connection->host = utf8Of(server);
  connection->port = port;
  return added(HandleKind::HttpConnection, std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName,
                             LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags) {
  auto connection = find<Connection>(connectionHandle, HandleKind::HttpConnection);
  if (!connection)
    return nullptr;
  auto request = std::make_shared<Request>();
  const std::u16string method = verb && *verb ? verb : u"GET";
  const std::u16string versionText = textOf(version);
  std::string path;
  // The order matters little for the result, but `path` is filled only if the tests before it
  // pass; it is used only once `valid` holds.
  bool valid = (flags & ~WINHTTP_FLAG_SECURE) == 0 && isToken(method) &&
               escapedPath(objectName, path) && !hasControl(textOf(referrer)) &&
               (versionText.empty() || versionText == u"HTTP/1.1" || versionText == u"HTTP/1.0");
  for (LPCWSTR* type = acceptTypes; valid && type && *type; ++type) {
    const std::u16string_view text(*type);
    valid = !text.empty() && !hasControl(text);
    if (valid)
      request->accept += (request->accept.empty() ? "" : ", ") + utf8Of(text);
  }
  // The request's curl handle is made with the object and may be null; that is the one failure
  // here reported as lack of memory rather than a bad argument.
  if (!valid || !request->easy) {
    SetLastError(valid ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  request->verb = utf8Of(method);
  request->http10 = versionText == u"HTTP/1.0";
  request->referrer = utf8Of(referrer);
  request->host = connection->host;
  // The port is settled only now because the default depends on the flag: a connection with port 0
  // gives 443 for a secure request and 80 for a plain one. The URL names the port in either case.
  const INTERNET_PORT port = connection->port != INTERNET_DEFAULT_PORT ? connection->port
                             : request->secure                         ? INTERNET_DEFAULT_HTTPS_PORT
                                                                       : INTERNET_DEFAULT_HTTP_PORT;
  request->url = std::string(request->secure ? "https://" : "http://") + connection->host + ":" +
                 std::to_string(port) + path;
  {
    Session& session = *connection->session;
    // The session may be changed by another thread meanwhile. The request takes its own copies
    // under the lock and does not follow later changes to the session.
    std::lock_guard lock(session.mutex);
    request->agent = session.agent;
    request->timeouts = session.timeouts;
    request->proxy = session.proxy;
  }
  return added(HandleKind::HttpRequest, std::move(request));
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength) {
  HandleKind kind{};
  const bool isRequest = handleKind(handleId(handle), kind) && kind == HandleKind::HttpRequest;
  // A handle that is not a request is looked up as a session, so a connection or a dead handle
  // fails here with the matching error.
  auto object =
      findHttpHandle(handle, isRequest ? HandleKind::HttpRequest : HandleKind::HttpSession);
  if (!object)
    return FALSE;
  if (option == WINHTTP_OPTION_PROXY) {
    const auto* info = static_cast<const WINHTTP_PROXY_INFO*>(buffer);
    if (!info || bufferLength != sizeof(WINHTTP_PROXY_INFO) ||
        !validProxySetting(info->dwAccessType, info->lpszProxy) ||
        hasControl(textOf(info->lpszProxy)) || hasControl(textOf(info->lpszProxyBypass))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The texts are copied before the lock is taken, so the caller's buffers are not needed after
    // the call and the lock covers only a move. Unless the proxy is named, both lists stay empty,
    // which drops the earlier ones.
    ProxySetting setting;
    setting.access = info->dwAccessType;
    if (setting.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
      setting.proxies = info->lpszProxy;
      setting.bypass = textOf(info->lpszProxyBypass);
    }
    if (isRequest) {
      auto& request = static_cast<Request&>(*object);
      std::lock_guard lock(request.mutex);
      request.proxy = std::move(setting);
    } else {
      auto& session = static_cast<Session&>(*object);
      std::lock_guard lock(session.mutex);
      session.proxy = std::move(setting);
    }
    return TRUE;
  }
  // A session falls through to the invalid-option error, as this option is for requests alone.
  if (option == WINHTTP_OPTION_SECURITY_FLAGS && isRequest) {
    if (!buffer || bufferLength != sizeof(DWORD)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    auto& request = static_cast<Request&>(*object);
    std::lock_guard lock(request.mutex);
    request.securityFlags = *static_cast<const DWORD*>(buffer);
    return TRUE;
  }
  SetLastError(ERROR_WINHTTP_INVALID_OPTION);
  return FALSE;
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  // The table also holds other kinds of handles; naming the three HTTP kinds keeps this call from
  // closing one of those. An object still shared, such as a connection's session, lives on until
  // its last owner lets go.
  if (!removeHandle(handleId(handle), {HandleKind::HttpSession, HandleKind::HttpConnection,
                                       HandleKind::HttpRequest})) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
