#pragma once
// A synchronous HTTP client with WinHTTP's calls, on libcurl. Sessions, connections and requests
// are handles of the process-wide table; a request is used by one thread at a time, and any
// thread may run one. WinHttpSendRequest runs the whole exchange into memory (redirects followed,
// at most 10, never from https to http; bodies up to 16 MiB), WinHttpReceiveResponse hands it
// over and WinHttpReadData serves the body in pieces. Certificates of https servers are always
// verified. Failures answer FALSE (or null) with GetLastError set.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

#include <cstdint>

struct HINTERNET__;
using HINTERNET = HINTERNET__*;
using DWORD_PTR = std::uintptr_t;
using INTERNET_PORT = WORD;
using INTERNET_SCHEME = INT;

inline constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 2;

inline constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr LPCWSTR WINHTTP_NO_PROXY_NAME = nullptr;
inline constexpr LPCWSTR WINHTTP_NO_PROXY_BYPASS = nullptr;
inline constexpr LPCWSTR WINHTTP_NO_REFERER = nullptr;
inline constexpr LPCWSTR* WINHTTP_DEFAULT_ACCEPT_TYPES = nullptr;
inline constexpr LPCWSTR WINHTTP_NO_ADDITIONAL_HEADERS = nullptr;
inline constexpr void* WINHTTP_NO_REQUEST_DATA = nullptr;
inline constexpr LPCWSTR WINHTTP_HEADER_NAME_BY_INDEX = nullptr;
inline constexpr DWORD* WINHTTP_NO_HEADER_INDEX = nullptr;

// Only synchronous sessions exist: this flag of WinHttpOpen is refused.
inline constexpr DWORD WINHTTP_FLAG_ASYNC = 0x10000000;
inline constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

inline constexpr DWORD WINHTTP_OPTION_SECURITY_FLAGS = 31;
inline constexpr DWORD WINHTTP_OPTION_PROXY = 38;
inline constexpr DWORD SECURITY_FLAG_IGNORE_UNKNOWN_CA = 0x00000100;
inline constexpr DWORD SECURITY_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
inline constexpr DWORD SECURITY_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;

inline constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;

inline constexpr DWORD WINHTTP_AUTOPROXY_AUTO_DETECT = 0x00000001;
inline constexpr DWORD WINHTTP_AUTOPROXY_CONFIG_URL = 0x00000002;
inline constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DHCP = 0x00000001;
inline constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DNS_A = 0x00000002;

// Errors (GetLastError).
inline constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
inline constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
inline constexpr DWORD ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_WINHTTP_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
inline constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_WINHTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_WINHTTP_SECURE_FAILURE = 12175;
inline constexpr DWORD ERROR_WINHTTP_AUTODETECTION_FAILED = 12180;

// Opens a session. `accessType`: WINHTTP_ACCESS_TYPE_DEFAULT_PROXY takes the proxies from the
// environment as curl reads them (http_proxy, https_proxy, no_proxy); _NO_PROXY uses none, also
// against the environment; _NAMED_PROXY the proxy list and bypass list given (see
// WINHTTP_PROXY_INFO). `flags` must be 0. Null with ERROR_INVALID_PARAMETER for another access
// type, a named one without a proxy, or an agent with a line break.
HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                      DWORD flags);

// Time-outs in milliseconds for the requests the session opens later (or for the request given);
// 0 or -1 is none. Connecting may take `connect`; a request fails with ERROR_WINHTTP_TIMEOUT when
// no byte arrives for `receive` after it went out. `resolve` and `send` are kept without further
// effect. Other negative values answer ERROR_INVALID_PARAMETER.
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive);

// The parts of a URL. For each of scheme, host, user name, password, path and extra information:
// a length of 0 asks nothing; a buffer with its length in characters receives the part with a NUL
// (the length becomes the characters copied, without the NUL); no buffer and a length other than 0
// get a pointer into the URL and the part's length.
struct URL_COMPONENTS {
  DWORD dwStructSize; // sizeof(URL_COMPONENTS)
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};
static_assert(sizeof(URL_COMPONENTS) == 104);

// Splits an http or https URL (`urlLength` 0: up to its NUL) into the parts asked for, the port
// 80 or 443 unless the URL names one. The query ("?…" and "#…") goes to the extra information when
// that is asked for, else stays in the path. ERROR_WINHTTP_UNRECOGNIZED_SCHEME for another scheme,
// ERROR_WINHTTP_INVALID_URL for a URL that is not one, ERROR_INSUFFICIENT_BUFFER with the length
// needed (NUL included) when a buffer is too small, ERROR_INVALID_PARAMETER for another structure
// size or flags other than 0.
BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);

// A connection to `server` (a host name, an IPv4 address or a bracketed IPv6 address) at `port`
// (INTERNET_DEFAULT_PORT: 80, or 443 for secure requests). Nothing goes out until a request is
// sent. ERROR_WINHTTP_INVALID_URL for a server name that cannot be a host.
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD reserved);

// A request of the verb (null: "GET") for the object (null: "/"; spaces and characters beyond
// ASCII are escaped), HTTP/1.1 unless `version` says "HTTP/1.0"; WINHTTP_FLAG_SECURE makes it
// https. The accept types, when given, are sent as one Accept header. ERROR_INVALID_PARAMETER for
// a verb that is not an HTTP token, control characters in the object, the referrer or an accept
// type, another version or other flags.
HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName,
                             LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags);

// Proxy settings (WINHTTP_OPTION_PROXY): the access type and, for WINHTTP_ACCESS_TYPE_NAMED_PROXY,
// the proxies as "host:port" or "http=host:port;https=host:port" (the entry of the request's
// scheme first, else one without a scheme; none: no proxy) and the hosts that bypass them,
// separated by ';' or blanks ('*' and '?' as wildcards, "<local>" for names without a dot).
struct WINHTTP_PROXY_INFO {
  DWORD dwAccessType;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
};
static_assert(sizeof(WINHTTP_PROXY_INFO) == 24);

// WINHTTP_OPTION_PROXY on a session or request (a request's own proxy wins), the buffer a
// WINHTTP_PROXY_INFO of exactly its size; WINHTTP_OPTION_SECURITY_FLAGS on a request, a DWORD of
// SECURITY_FLAG_IGNORE_* bits, accepted but without effect: certificate checks stay on.
// ERROR_WINHTTP_INVALID_OPTION for other options, ERROR_INVALID_PARAMETER for a wrong buffer.
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength);

// Runs the exchange: the request with the extra headers ("Name: value" lines separated by CR LF,
// `headersLength` -1: up to the NUL) and the optional body (all of it: `totalLength` must equal
// `optionalLength`). Fails with the error when the request could not go out (a URL, a name, a
// connection or TLS); a failure after that (no byte within the receive time-out, a reset, a body
// over 16 MiB: ERROR_NOT_ENOUGH_MEMORY) is kept for WinHttpReceiveResponse. A request is sent
// again after a failed send or once WinHttpReceiveResponse has taken its outcome (a retry).
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, void* optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context);
// The outcome of the exchange; ERROR_WINHTTP_INCORRECT_HANDLE_STATE before a successful send. The
// HTTP status is no error.
BOOL WinHttpReceiveResponse(HINTERNET request, void* reserved);

// WINHTTP_QUERY_RAW_HEADERS_CRLF: the final response's status line and headers as received, each
// ending in CR LF, then an empty line, in UTF-16 (a byte a character). `bufferLength` is in bytes;
// too small (or no buffer): ERROR_INSUFFICIENT_BUFFER with the bytes needed, NUL included; else
// the bytes written without the NUL. ERROR_INVALID_PARAMETER for another query.
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, void* buffer,
                         DWORD* bufferLength, DWORD* index);
// The bytes the next read gives, at most 8192; 0 at the end of the body.
BOOL WinHttpQueryDataAvailable(HINTERNET request, DWORD* available);
// Up to `toRead` bytes of the body, at most 8192; *read 0 at the end.
BOOL WinHttpReadData(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);

// Closes a session, connection or request handle. Handles made from it stay usable.
BOOL WinHttpCloseHandle(HINTERNET handle);

// What the user's proxy configuration says: no automatic detection and no script; the proxies of
// http_proxy and https_proxy as "http=host:port;https=host:port" and no_proxy's hosts as the
// bypass list ("host;*.host" for each). Strings from GlobalAlloc(GMEM_FIXED) for the caller's
// GlobalFree; null when unset.
struct WINHTTP_CURRENT_USER_IE_PROXY_CONFIG {
  BOOL fAutoDetect;
  LPWSTR lpszAutoConfigUrl;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
};
static_assert(sizeof(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG) == 32);
BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config);

struct WINHTTP_AUTOPROXY_OPTIONS {
  DWORD dwFlags;
  DWORD dwAutoDetectFlags;
  LPCWSTR lpszAutoConfigUrl;
  void* lpvReserved;
  DWORD dwReserved;
  BOOL fAutoLogonIfChallenged;
};
// Proxy scripts are not run: always FALSE with ERROR_WINHTTP_AUTODETECTION_FAILED.
BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* proxyInfo);
