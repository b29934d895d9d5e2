#pragma once
// A synchronous HTTP client for one URL: a GET (or POST) with at most three attempts, the user's
// proxy configuration after a failed send, the body's character set from the response headers,
// and an HTML page without its closing tag taken as incomplete.

#include "platform/mfc/AfxWin.h"

#include <cstdint>
#include <vector>

class WinHttpClient {
public:
  explicit WinHttpClient(const CString& url);
  ~WinHttpClient();
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;

  // Performs the request; false with GetLastErrorCode() set on failure. Never throws.
  bool SendHttpRequest(const CString& verb = u"GET");
  CString GetResponseContent() const { return m_responseContent; }
  CString GetResponseHeader() const { return m_responseHeader; }
  CString GetResponseCharset() const { return m_responseCharset; }
  CString GetRequestHost() const { return m_requestHost; }
  std::uint32_t GetReceivedByteCount() const { return m_receivedBytes; }
  std::uint32_t GetExpectedByteCount() const { return m_expectedBytes; }
  std::uint32_t GetLastErrorCode() const { return m_lastError; }
  int GetAttemptCount() const { return m_attempts; }

  // A body larger than this fails with ERROR_NOT_ENOUGH_MEMORY (8).
  static constexpr std::size_t kMaxBodyBytes = 4u << 20;
  static constexpr std::size_t kInitialBufferBytes = 10240;

private:
  bool Attempt(void* request, const CString& verb);
  // Whether the request went out through the proxy of the user's script.
  bool UseUserProxy(void* request);
  bool ReadBody(void* request);
  void DecodeBody();

  void* m_session = nullptr;
  CString m_requestUrl;
  CString m_requestHost;
  CString m_responseHeader;
  CString m_responseContent;
  CString m_responseCharset;
  std::vector<char> m_responseBytes;
  std::uint32_t m_receivedBytes = 0;
  std::uint32_t m_expectedBytes = 0;
  std::uint32_t m_lastError = 0;
  int m_attempts = 0;
  // A body that cannot be held ends the request without further attempts.
  bool m_bodyTooLarge = false;
  CString m_userAgent = u"WinHttpClient";
  int m_resolveTimeout = 0;
  int m_connectTimeout = 60000;
  int m_sendTimeout = 30000;
  int m_receiveTimeout = 30000;
};

// The first group of every match of `pattern` (CAtlRegExp syntax, case-sensitive) in `text`,
// each search starting where the previous match ended, without repeats (letter case ignored).
// False for an empty text or pattern, or a pattern that does not parse.
bool MatchRegexGroups(const CString& text, const CString& pattern, CStringArray& groups);
// The text without the characters of `set` at its start and end.
CString TrimCharacters(const CString& text, const CString& set);
