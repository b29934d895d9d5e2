#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/internal/HttpObjects.h"
#include "platform/winhttp/tests/WinHttpTestSupport.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace lumdex::winhttp::test {
namespace {

using WinHttpErrors = HttpTest;

TEST_F(WinHttpErrors, CurlResultsMapToWindowsErrors) {
  const struct {
    CURLcode curl;
    DWORD windows;
  } table[] = {
      {CURLE_OK, ERROR_SUCCESS},
      {CURLE_OPERATION_TIMEDOUT, 12002},
      {CURLE_URL_MALFORMAT, 12005},
      {CURLE_UNSUPPORTED_PROTOCOL, 12006},
      {CURLE_COULDNT_RESOLVE_HOST, 12007},
      {CURLE_COULDNT_RESOLVE_PROXY, 12007},
      {CURLE_COULDNT_CONNECT, 12029},
      {CURLE_GOT_NOTHING, 12030},
      {CURLE_RECV_ERROR, 12030},
      {CURLE_SEND_ERROR, 12030},
      {CURLE_PARTIAL_FILE, 12030},
      {CURLE_WEIRD_SERVER_REPLY, 12152},
      {CURLE_TOO_MANY_REDIRECTS, 12156},
      {CURLE_SSL_CONNECT_ERROR, 12175},
      {CURLE_PEER_FAILED_VERIFICATION, 12175},
      {CURLE_SSL_CACERT_BADFILE, 12175},
      {CURLE_OUT_OF_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
      {CURLE_FAILED_INIT, 12004},
  };
  for (const auto& row : table)
    EXPECT_EQ(errorOfCurl(row.curl), row.windows) << row.curl;
}

// Where an exchange fails: at the send (nothing went out) or at the receive.
struct Outcome {
  DWORD sendError = 0;
  DWORD receiveError = 0;
};

Outcome exchange(int port, DWORD flags = 0, int receiveTimeout = 30000) {
  OpenRequest http(port, u"/", flags);
  WinHttpSetTimeouts(http.request, 0, 60000, 30000, receiveTimeout);
  Outcome outcome;
  if (!http.send())
    outcome.sendError = GetLastError();
  else if (!WinHttpReceiveResponse(http.request, nullptr))
    outcome.receiveError = GetLastError();
  return outcome;
}

TEST_F(WinHttpErrors, FailuresBeforeTheRequestWentOutFailTheSend) {
  // Nothing listens.
  EXPECT_EQ(exchange(closedPort()).sendError, ERROR_WINHTTP_CANNOT_CONNECT);
  // https to a plain server: the TLS handshake fails.
  Reply plain{response(200, {}, "plain")};
  plain.beforeRequest = true;
  LoopbackServer server({plain});
  EXPECT_EQ(exchange(server.port(), WINHTTP_FLAG_SECURE).sendError, ERROR_WINHTTP_SECURE_FAILURE);
}

TEST_F(WinHttpErrors, FailuresAfterTheRequestWentOutFailTheReceive) {
  Reply silent;
  silent.silent = true;
  Reply closing; // closes without a byte
  closing.bytes.clear();
  const struct {
    const char* what;
    Reply reply;
    int receiveTimeout;
    DWORD error;
  } cases[] = {
      {"no answer within the receive time-out", silent, 1000, ERROR_WINHTTP_TIMEOUT},
      {"an empty reply", closing, 30000, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a body cut short",
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
       30000,
       ERROR_WINHTTP_CONNECTION_ERROR},
      {"a reply that is no HTTP",
       {"SSH-2.0-OpenSSH\r\n\r\n"},
       30000,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"a redirect to another scheme",
       {response(302, {"Location: ftp://127.0.0.1/x"}, "")},
       30000,
       ERROR_WINHTTP_REDIRECT_FAILED},
      {"a body over 16 MiB",
       {response(200, {}, std::string(17u << 20, 'z'))},
       30000,
       ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const auto& c : cases) {
    LoopbackServer server({c.reply});
    const Outcome outcome = exchange(server.port(), 0, c.receiveTimeout);
    EXPECT_EQ(outcome.sendError, 0u) << c.what;
    EXPECT_EQ(outcome.receiveError, c.error) << c.what;
  }
}

TEST_F(WinHttpErrors, CertificatesAreVerifiedWhateverTheSecurityFlagsSay) {
  // The system's store, and none at all as on a machine without any authority's certificate.
  std::string empty = ::testing::TempDir() + "winhttp-no-authorities-XXXXXX";
  ASSERT_NE(mkdtemp(empty.data()), nullptr);
  for (const bool systemStore : {true, false}) {
    SCOPED_TRACE(systemStore ? "the system's store" : "an empty store");
    if (!systemStore)
      setCertificateStoreForTesting(empty + "/none.pem", empty);
    Reply handshake;
    handshake.tlsHandshake = true;
    LoopbackServer server({handshake});
    OpenRequest https(server.port(), u"/", WINHTTP_FLAG_SECURE);
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                  SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    ASSERT_TRUE(
        WinHttpSetOption(https.request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof(flags)));
    EXPECT_FALSE(https.send());
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_SECURE_FAILURE);
    // The client refused the certificate no authority signed, or gave up before the handshake.
    const std::vector<std::string> outcomes = server.tlsOutcomes();
    if (systemStore)
      EXPECT_EQ(outcomes, std::vector<std::string>{"tlsv1 alert unknown ca"});
    else
      EXPECT_TRUE(outcomes.size() <= 1 && (outcomes.empty() || outcomes[0] != "accepted"));
    EXPECT_FALSE(WinHttpSetOption(https.request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, 2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  setCertificateStoreForTesting("", "");
  rmdir(empty.c_str());
}

TEST_F(WinHttpErrors, APeerClosingWhileTheRequestIsWrittenIsAnErrorNotASignal) {
  // The server answers at once and closes without reading: the client's further writes meet a
  // closed socket, which raises SIGPIPE unless the transfer keeps it away.
  Reply closing{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut"};
  closing.beforeRequest = true;
  closing.closeAtOnce = true;
  LoopbackServer server({closing});
  OpenRequest http(server.port(), u"/upload", 0, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr,
                   u"POST");
  std::string data(32u << 20, 'd');
  DWORD error = 0;
  if (!WinHttpSendRequest(http.request, nullptr, 0, data.data(), static_cast<DWORD>(data.size()),
                          static_cast<DWORD>(data.size()), 0))
    error = GetLastError();
  else if (!WinHttpReceiveResponse(http.request, nullptr))
    error = GetLastError();
  EXPECT_EQ(error, ERROR_WINHTTP_CONNECTION_ERROR);
}

} // namespace
} // namespace lumdex::winhttp::test
