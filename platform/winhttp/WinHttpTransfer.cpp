// The exchange on libcurl: one easy handle a request, driven through a multi handle so that the
// time without a received byte is measured in milliseconds. libcurl and the TLS, directory and
// authentication libraries it needs are loaded with the first request, not with the program.

#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/internal/HttpObjects.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

namespace lumdex::winhttp {
namespace {

using Clock = std::chrono::steady_clock;

// The libcurl calls used here, from the library loaded at run time.
struct CurlCalls {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

template <typename Call>
bool bindCall(void* library, Call& call, const char* name) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

// libcurl, loaded and started once, kept to the end of the process; null when it cannot be
// loaded or lacks a call.
const CurlCalls* curl() {
  static const CurlCalls* const loaded = []() -> const CurlCalls* {
    // The OpenSSL build first, else the GnuTLS one: both give the same calls.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
      library = dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      std::fprintf(stderr, "libcurl could not be loaded: %s\n", why ? why : "unknown");
      return nullptr;
    }
    static CurlCalls calls;
    const bool complete =
        bindCall(library, calls.global_init, "curl_global_init") &&
        bindCall(library, calls.easy_init, "curl_easy_init") &&
        bindCall(library, calls.easy_reset, "curl_easy_reset") &&
        bindCall(library, calls.easy_setopt, "curl_easy_setopt") &&
        bindCall(library, calls.easy_cleanup, "curl_easy_cleanup") &&
        bindCall(library, calls.multi_init, "curl_multi_init") &&
        bindCall(library, calls.multi_add_handle, "curl_multi_add_handle") &&
        bindCall(library, calls.multi_remove_handle, "curl_multi_remove_handle") &&
        bindCall(library, calls.multi_perform, "curl_multi_perform") &&
        bindCall(library, calls.multi_poll, "curl_multi_poll") &&
        bindCall(library, calls.multi_info_read, "curl_multi_info_read") &&
        bindCall(library, calls.multi_cleanup, "curl_multi_cleanup") &&
        bindCall(library, calls.slist_append, "curl_slist_append") &&
        bindCall(library, calls.slist_free_all, "curl_slist_free_all");
    if (!complete || calls.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      dlclose(library);
      return nullptr;
    }
    return &calls;
  }();
  return loaded;
}

// Keeps SIGPIPE from the calling thread while it lives. With CURLOPT_NOSIGNAL (needed beside other
// threads) curl no longer ignores the signal itself, and a write to a peer that closed, a TLS one
// above all, would end the process; the write fails with EPIPE instead. A SIGPIPE raised meanwhile
// is taken before the thread's mask is restored.
class PipeSignalBlocked {
public:
  PipeSignalBlocked() {
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
  }
  ~PipeSignalBlocked() {
    if (sigismember(&m_previous, SIGPIPE))
      return; // blocked before: its pending signals are the caller's
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      const timespec none{};
      sigtimedwait(&m_pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
  }
  PipeSignalBlocked(const PipeSignalBlocked&) = delete;
  PipeSignalBlocked& operator=(const PipeSignalBlocked&) = delete;

private:
  sigset_t m_pipe;
  sigset_t m_previous;
};

struct CertificateStore {
  std::mutex mutex;
  std::string file;
  std::string folder;
};

CertificateStore& certificateStore() {
  static CertificateStore store;
  return store;
}

// What the callbacks of one exchange share.
struct Exchange {
  Request* request = nullptr;
  bool sent = false;
  bool inHeaders = false;
  bool tooLarge = false;
  int status = 0; // of the last status line
  Clock::time_point lastActivity;
};

// Called once a connection stands, before the request goes out (each redirect again).
int onPrerequest(void* data, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(data);
  exchange->sent = true;
  exchange->lastActivity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Header lines of every response; a status line starts a new response, whose headers and body
// replace those before (a redirect's, an interim 1xx). Lines after the empty one are trailers.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->lastActivity = Clock::now();
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  Request& request = *exchange->request;
  if (line.substr(0, 5) == "HTTP/") {
    exchange->status = 0;
    const std::size_t blank = line.find(' ');
    for (std::size_t i = blank + 1; blank != std::string_view::npos && i < line.size() &&
                                    line[i] >= '0' && line[i] <= '9' && exchange->status < 1000;
         ++i)
      exchange->status = exchange->status * 10 + (line[i] - '0');
    request.headers.clear();
    request.body.clear();
    exchange->inHeaders = true;
  }
  if (!exchange->inHeaders)
    return bytes;
  request.headers.append(line);
  request.headers += "\r\n";
  if (line.empty())
    exchange->inHeaders = false;
  return bytes;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->lastActivity = Clock::now();
  std::string& body = exchange->request->body;
  if (body.size() + bytes > kMaxBody) {
    exchange->tooLarge = true;
    return 0; // ends the transfer
  }
  body.append(data, bytes);
  return bytes;
}

long millisecondsOrNone(int value) {
  return value > 0 ? value : LONG_MAX;
}

// Sets the easy handle up for one exchange; the header list lives as long as it.
void configure(const CurlCalls& calls, CURL* easy, Request& request, Exchange& exchange,
               curl_slist* headerList, const std::string& data) {
  calls.easy_reset(easy);
  calls.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  calls.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects as WinHTTP follows them: never from https to http.
  calls.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.secure ? "https" : "http,https");
  calls.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  calls.easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  calls.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  calls.easy_setopt(easy, CURLOPT_HTTP_VERSION,
                    request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  calls.easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!request.agent.empty())
    calls.easy_setopt(easy, CURLOPT_USERAGENT, request.agent.c_str());
  if (!request.referrer.empty())
    calls.easy_setopt(easy, CURLOPT_REFERER, request.referrer.c_str());
  calls.easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  calls.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millisecondsOrNone(request.timeouts.connect));
  {
    CertificateStore& store = certificateStore();
    std::lock_guard lock(store.mutex);
    if (!store.file.empty() || !store.folder.empty()) {
      calls.easy_setopt(easy, CURLOPT_CAINFO, store.file.empty() ? nullptr : store.file.c_str());
      calls.easy_setopt(easy, CURLOPT_CAPATH,
                        store.folder.empty() ? nullptr : store.folder.c_str());
    }
  }

  if (request.verb == "GET") {
    calls.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.verb == "HEAD") {
    calls.easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (request.verb == "POST" || !data.empty()) {
      calls.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
      calls.easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, data.c_str());
    }
    // A POST stays curl's own, which turns into a GET on a redirect as WinHTTP's does.
    if (request.verb != "POST")
      calls.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
  }

  // Proxies: curl's environment handling, none, or the named list.
  if (request.proxy.access == WINHTTP_ACCESS_TYPE_NO_PROXY) {
    calls.easy_setopt(easy, CURLOPT_PROXY, "");
  } else if (request.proxy.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    const std::string proxy =
        namedProxyFor(request.proxy, request.secure ? "https" : "http", request.host);
    calls.easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  }

  calls.easy_setopt(easy, CURLOPT_PREREQFUNCTION, onPrerequest);
  calls.easy_setopt(easy, CURLOPT_PREREQDATA, &exchange);
  calls.easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  calls.easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  calls.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  calls.easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
}

} // namespace

Request::Request() {
  if (const CurlCalls* calls = curl()) {
    easy = calls->easy_init();
    multi = calls->multi_init();
  }
}

Request::~Request() {
  // Closing a connection may still write to it (a TLS close notification).
  const PipeSignalBlocked quiet;
  if (multi)
    curl()->multi_cleanup(static_cast<CURLM*>(multi));
  if (easy)
    curl()->easy_cleanup(static_cast<CURL*>(easy));
}

DWORD errorOfCurl(int curlCode) {
  switch (static_cast<CURLcode>(curlCode)) {
  case CURLE_OK:
    return ERROR_SUCCESS;
  case CURLE_OPERATION_TIMEDOUT:
    return ERROR_WINHTTP_TIMEOUT;
  case CURLE_URL_MALFORMAT:
    return ERROR_WINHTTP_INVALID_URL;
  case CURLE_UNSUPPORTED_PROTOCOL:
    return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return ERROR_WINHTTP_NAME_NOT_RESOLVED;
  case CURLE_COULDNT_CONNECT:
    return ERROR_WINHTTP_CANNOT_CONNECT;
  case CURLE_GOT_NOTHING:
  case CURLE_RECV_ERROR:
  case CURLE_SEND_ERROR:
  case CURLE_PARTIAL_FILE:
    return ERROR_WINHTTP_CONNECTION_ERROR;
  case CURLE_WEIRD_SERVER_REPLY:
  case CURLE_BAD_CONTENT_ENCODING:
  case CURLE_HTTP2:
  case CURLE_HTTP2_STREAM:
    return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
  case CURLE_TOO_MANY_REDIRECTS:
    return ERROR_WINHTTP_REDIRECT_FAILED;
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_CRL_BADFILE:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_ENGINE_NOTFOUND:
  case CURLE_SSL_ENGINE_SETFAILED:
  case CURLE_SSL_ENGINE_INITFAILED:
  case CURLE_SSL_SHUTDOWN_FAILED:
  case CURLE_USE_SSL_FAILED:
    return ERROR_WINHTTP_SECURE_FAILURE;
  case CURLE_OUT_OF_MEMORY:
  case CURLE_FILESIZE_EXCEEDED:
    return ERROR_NOT_ENOUGH_MEMORY;
  default:
    return ERROR_WINHTTP_INTERNAL_ERROR;
  }
}

void setCertificateStoreForTesting(std::string file, std::string folder) {
  CertificateStore& store = certificateStore();
  std::lock_guard lock(store.mutex);
  store.file = std::move(file);
  store.folder = std::move(folder);
}

DWORD runExchange(Request& request, const std::string& extraHeaders, const std::string& data,
                  bool& sent) {
  const PipeSignalBlocked quiet;
  auto* easy = static_cast<CURL*>(request.easy);
  auto* multi = static_cast<CURLM*>(request.multi);
  sent = false;
  const CurlCalls* loaded = curl();
  if (!loaded)
    return ERROR_WINHTTP_INTERNAL_ERROR; // no libcurl to be loaded
  if (!easy || !multi)
    return ERROR_NOT_ENOUGH_MEMORY;
  const CurlCalls& calls = *loaded;

  // curl's own Accept and Expect stay off: WinHTTP sends neither unless asked.
  curl_slist* headerList = nullptr;
  const std::string accept = "Accept:" + (request.accept.empty() ? "" : " " + request.accept);
  for (const std::string& line : {accept, std::string("Expect:")})
    headerList = calls.slist_append(headerList, line.c_str());
  std::size_t start = 0;
  while (start < extraHeaders.size()) {
    std::size_t end = extraHeaders.find('\n', start);
    if (end == std::string::npos)
      end = extraHeaders.size();
    std::string line = extraHeaders.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      headerList = calls.slist_append(headerList, line.c_str());
    start = end + 1;
  }

  Exchange exchange;
  exchange.request = &request;
  request.headers.clear();
  request.body.clear();
  request.readOffset = 0;
  configure(calls, easy, request, exchange, headerList, data);

  bool stalled = false;
  const auto receive = std::chrono::milliseconds(request.timeouts.receive);
  calls.multi_add_handle(multi, easy);
  for (;;) {
    int running = 0;
    if (calls.multi_perform(multi, &running) != CURLM_OK || running == 0)
      break;
    int waitMs = 1000;
    if (request.timeouts.receive > 0 && exchange.sent) {
      const auto quiet = Clock::now() - exchange.lastActivity;
      if (quiet >= receive) {
        stalled = true;
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(receive - quiet);
      waitMs =
          static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count() + 1, 1, waitMs));
    }
    calls.multi_poll(multi, nullptr, 0, waitMs, nullptr);
  }
  CURLcode result = CURLE_OK;
  int pending = 0;
  while (CURLMsg* message = calls.multi_info_read(multi, &pending))
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
      result = message->data.result;
  calls.multi_remove_handle(multi, easy);
  calls.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  calls.slist_free_all(headerList);

  sent = exchange.sent;
  if (stalled)
    return ERROR_WINHTTP_TIMEOUT;
  if (exchange.tooLarge)
    return ERROR_NOT_ENOUGH_MEMORY;
  // After the request went out, an unsupported protocol is a redirect curl would not follow (from
  // https to http, to another scheme) or a reply that is no HTTP.
  if (result == CURLE_UNSUPPORTED_PROTOCOL && sent)
    return exchange.status >= 300 && exchange.status < 400 ? ERROR_WINHTTP_REDIRECT_FAILED
                                                           : ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
  return errorOfCurl(result);
}

} // namespace lumdex::winhttp

using namespace lumdex;
using namespace lumdex::winhttp;

namespace {

std::shared_ptr<Request> findRequest(HINTERNET handle) {
  return std::static_pointer_cast<Request>(findHttpHandle(handle, HandleKind::HttpRequest));
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Extra headers: lines separated by CR LF (or LF), each empty or "Name: value" with a token for
// the name and no control characters.
bool validHeaderLines(std::u16string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos)
      end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r')
      line.remove_suffix(1);
    start = end + 1;
    if (line.empty())
      continue;
    const std::size_t colon = line.find(u':');
    if (colon == 0 || colon == std::u16string_view::npos || hasControl(line))
      return false;
    for (char16_t c : line.substr(0, colon))
      if (c <= u' ' || c >= 0x7F ||
          std::u16string_view(u"\"(),/:;<=>?@[\\]{}").find(c) != std::u16string_view::npos)
        return false;
  }
  return true;
}

} // namespace

BOOL WinHttpSendRequest(HINTERNET handle, LPCWSTR headers, DWORD headersLength, void* optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR) {
  auto request = findRequest(handle);
  if (!request)
    return FALSE;
  std::u16string extra;
  if (headers)
    extra = headersLength == static_cast<DWORD>(-1) ? std::u16string(headers)
                                                    : std::u16string(headers, headersLength);
  if (!validHeaderLines(extra) || totalLength != optionalLength ||
      (optionalLength > 0 && !optional))
    return fail(ERROR_INVALID_PARAMETER);
  const std::string data(static_cast<const char*>(optional), optional ? optionalLength : 0);

  std::lock_guard lock(request->mutex);
  // A request goes out again once its response was taken or failed (a retry), never while one
  // waits to be received.
  if (request->state == Request::State::Sent)
    return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  bool sent = false;
  const DWORD error = runExchange(*request, utf8Of(extra), data, sent);
  if (error != ERROR_SUCCESS && !sent)
    return fail(error); // may be sent again, for example through another proxy
  request->state = Request::State::Sent;
  request->keptError = error;
  return TRUE;
}

BOOL WinHttpReceiveResponse(HINTERNET handle, void*) {
  auto request = findRequest(handle);
  if (!request)
    return FALSE;
  std::lock_guard lock(request->mutex);
  if (request->state != Request::State::Sent)
    return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (request->keptError != ERROR_SUCCESS) {
    request->state = Request::State::Failed;
    return fail(request->keptError);
  }
  request->state = Request::State::Received;
  return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET handle, DWORD infoLevel, LPCWSTR name, void* buffer,
                         DWORD* bufferLength, DWORD* index) {
  auto request = findRequest(handle);
  if (!request)
    return FALSE;
  if (infoLevel != WINHTTP_QUERY_RAW_HEADERS_CRLF || name || index || !bufferLength)
    return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(request->mutex);
  if (request->state != Request::State::Received)
    return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  const std::string& raw = request->headers;
  const std::size_t needed = (raw.size() + 1) * sizeof(WCHAR);
  if (!buffer || *bufferLength < needed) {
    *bufferLength = static_cast<DWORD>(needed);
    return fail(ERROR_INSUFFICIENT_BUFFER);
  }
  auto* out = static_cast<WCHAR*>(buffer);
  for (std::size_t i = 0; i < raw.size(); ++i)
    out[i] = static_cast<unsigned char>(raw[i]); // header bytes are ISO 8859-1
  out[raw.size()] = 0;
  *bufferLength = static_cast<DWORD>(raw.size() * sizeof(WCHAR));
  return TRUE;
}

BOOL WinHttpQueryDataAvailable(HINTERNET handle, DWORD* available) {
  auto request = findRequest(handle);
  if (!request)
    return FALSE;
  std::lock_guard lock(request->mutex);
  if (request->state != Request::State::Received)
    return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (available)
    *available = static_cast<DWORD>(std::min(kPiece, request->body.size() - request->readOffset));
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET handle, void* buffer, DWORD toRead, DWORD* read) {
  auto request = findRequest(handle);
  if (!request)
    return FALSE;
  if (!read || (toRead > 0 && !buffer))
    return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(request->mutex);
  if (request->state != Request::State::Received)
    return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  const std::size_t count =
      std::min({std::size_t{toRead}, kPiece, request->body.size() - request->readOffset});
  if (count > 0)
    std::memcpy(buffer, request->body.data() + request->readOffset, count);
  request->readOffset += count;
  *read = static_cast<DWORD>(count);
  return TRUE;
}
