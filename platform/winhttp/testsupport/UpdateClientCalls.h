#pragma once
// The sequence of calls the update download makes, for the tests: a session with the default
// proxy access and time-outs 0, 60000, 30000 and 30000, the URL split, a connection and a GET
// request, then at most three attempts of send (falling back to the user's proxy configuration
// when the send fails), receive, raw headers with the charset and Content-Length found by
// CAtlRegExp, and the body read in pieces.

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumdex::winhttp::test {

struct UpdateFetch {
  bool ok = false;
  DWORD lastError = 0;
  int attempts = 0;
  std::u16string headers;
  std::u16string charset;           // first group of "charset={[A-Za-z0-9\-_]+}", else empty
  std::uint32_t expectedLength = 0; // from "Content-Length: {[0-9]+}"
  std::string body;
  std::vector<std::size_t> pieces; // the sizes WinHttpQueryDataAvailable answered
};

UpdateFetch fetchAsUpdateClient(const std::u16string& url, int receiveTimeoutMs = 30000);

// Every first group of `pattern`'s matches in `text`, searching on from each match's end,
// without repeats (letter case ignored); false when the pattern does not parse.
bool matchRegexGroups(const std::u16string& text, const std::u16string& pattern,
                      std::vector<std::u16string>& groups);

} // namespace lumdex::winhttp::test
