#pragma once
// The objects behind the HTTP handles and the helpers the calls share.

#include "platform/win32/WinHandleTable.h"
#include "platform/winhttp/WinHttp.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace lumdex::winhttp {

// Bodies beyond this end the exchange with ERROR_NOT_ENOUGH_MEMORY.
inline constexpr std::size_t kMaxBody = 16u << 20;
// The largest piece WinHttpQueryDataAvailable and WinHttpReadData hand over.
inline constexpr std::size_t kPiece = 8192;

struct Timeouts {
  int resolve = 0;
  int connect = 60000;
  int send = 30000;
  int receive = 30000;
};

struct ProxySetting {
  DWORD access = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
  std::u16string proxies; // for WINHTTP_ACCESS_TYPE_NAMED_PROXY
  std::u16string bypass;
};

class Session final : public HandleObject {
public:
  std::mutex mutex;
  std::string agent; // UTF-8, checked
  ProxySetting proxy;
  Timeouts timeouts;
};

class Connection final : public HandleObject {
public:
  std::shared_ptr<Session> session;
  std::string host; // checked: a name, an IPv4 address or a bracketed IPv6 one
  INTERNET_PORT port = INTERNET_DEFAULT_PORT;
};

class Request final : public HandleObject {
public:
  Request();
  ~Request() override;

  enum class State { Opened, Sent, Received, Failed };

  std::mutex mutex;
  // Fixed at opening.
  std::string url;  // scheme, host, port and escaped path
  std::string host; // as the connection has it, for the bypass list
  bool secure = false;
  std::string verb;
  bool http10 = false;
  std::string referrer;
  std::string accept; // the Accept header's value, empty for none
  std::string agent;
  Timeouts timeouts;
  ProxySetting proxy;
  DWORD securityFlags = 0;

  // The exchange.
  State state = State::Opened;
  DWORD keptError = 0; // a failure after the request went out, for WinHttpReceiveResponse
  std::string headers; // raw, lines ending in CR LF, then an empty line
  std::string body;
  std::size_t readOffset = 0;

  void* easy = nullptr;  // CURL*
  void* multi = nullptr; // CURLM*
};

// The object of a handle of `kind`; null with ERROR_INVALID_HANDLE for a handle that names
// nothing, ERROR_WINHTTP_INCORRECT_HANDLE_TYPE for another HTTP handle.
std::shared_ptr<HandleObject> findHttpHandle(HINTERNET handle, HandleKind kind);

// Text of the calls: UTF-16 to UTF-8, null as empty.
std::string utf8Of(LPCWSTR text);
std::string utf8Of(std::u16string_view text);
// Equal but for letter case (lumdex::compareNoCase).
bool equalNoCase(std::u16string_view a, std::u16string_view b);
// Whether the text holds a character below U+0020 other than a tab, or U+007F.
bool hasControl(std::u16string_view text);
// A host as WinHttpConnect takes it: letters, digits, '-', '.', '_' (not empty), or an IPv6
// address in brackets.
bool validHost(std::u16string_view host);

// The proxy URL ("http://host:port") that `setting` gives a request of `scheme` ("http" or
// "https") to `host`; empty for none. Only for WINHTTP_ACCESS_TYPE_NAMED_PROXY.
std::string namedProxyFor(const ProxySetting& setting, std::string_view scheme,
                          std::string_view host);

// The Windows error of a curl result (CURLcode).
DWORD errorOfCurl(int curlCode);

// Tests: the file and the folder of certificate authorities that https verifies against, in
// place of the system's store (both empty: the system's again).
void setCertificateStoreForTesting(std::string file, std::string folder);

// Runs the request's exchange: 0, or the error; `sent` tells whether the request went out.
DWORD runExchange(Request& request, const std::string& extraHeaders, const std::string& data,
                  bool& sent);

} // namespace lumdex::winhttp
