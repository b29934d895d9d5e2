#include "platform/win32/memory/WinMemory.h"
#include "platform/winhttp/WinHttp.h"
#include "platform/winhttp/tests/WinHttpTestSupport.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lumdex::winhttp::test {
namespace {

using WinHttpProxy = HttpTest;

std::string taken(LPWSTR text) {
  if (!text)
    return "<null>";
  const std::string result = narrow(text);
  EXPECT_EQ(GlobalFree(reinterpret_cast<HGLOBAL>(text)), nullptr);
  return result;
}

TEST_F(WinHttpProxy, TheEnvironmentsProxyCarriesDefaultAccess) {
  LoopbackServer proxy({{response(200, {}, "from the proxy")}});
  setenv("http_proxy", proxy.url("").c_str(), 1);
  // The target is never reached: the proxy answers.
  const std::string target = "http://127.0.0.1:" + std::to_string(closedPort());
  const UpdateFetch fetch = fetchAsUpdateClient(wide(target + "/update/LumdexUpdate.xml"));
  ASSERT_TRUE(fetch.ok) << fetch.lastError;
  EXPECT_EQ(fetch.body, "from the proxy");
  EXPECT_EQ(proxy.requestLines(),
            std::vector<std::string>{"GET " + target + "/update/LumdexUpdate.xml HTTP/1.1"});
}

TEST_F(WinHttpProxy, AFailedSendFallsBackToTheUsersConfiguration) {
  // The calls of the update client's attempt, one by one: the direct send fails, the user's
  // configuration names a proxy, the request takes it and the next send goes through it.
  const int target = closedPort();
  OpenRequest http(target, u"/update/LumdexUpdate.xml", 0, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  ASSERT_FALSE(http.send());
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_CANNOT_CONNECT);

  LoopbackServer proxy({{response(200, {}, "proxied")}});
  setenv("http_proxy", proxy.url("/").c_str(), 1);
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
  EXPECT_FALSE(config.fAutoDetect);
  EXPECT_EQ(config.lpszAutoConfigUrl, nullptr);
  EXPECT_EQ(config.lpszProxyBypass, nullptr);
  ASSERT_NE(config.lpszProxy, nullptr);
  WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, config.lpszProxy, nullptr};
  ASSERT_TRUE(WinHttpSetOption(http.request, WINHTTP_OPTION_PROXY, &info, sizeof(info)));
  EXPECT_EQ(taken(config.lpszProxy), "http=127.0.0.1:" + std::to_string(proxy.port()));
  unsetenv("http_proxy"); // the request's own proxy carries it now

  ASSERT_TRUE(http.send());
  ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
  EXPECT_EQ(http.body(), "proxied");
  EXPECT_EQ(proxy.requestLines(),
            std::vector<std::string>{"GET http://127.0.0.1:" + std::to_string(target) +
                                     "/update/LumdexUpdate.xml HTTP/1.1"});

  // Proxy scripts are not run.
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
  options.lpszAutoConfigUrl = u"http://127.0.0.1/proxy.pac";
  EXPECT_FALSE(WinHttpGetProxyForUrl(http.session, u"http://127.0.0.1/", &options, &info));
  EXPECT_EQ(GetLastError(), ERROR_WINHTTP_AUTODETECTION_FAILED);
}

TEST_F(WinHttpProxy, NamedProxiesAndBypassListsChooseTheRoute) {
  const struct {
    const char* what;
    const char16_t* proxies; // %P: the proxy's port
    const char16_t* bypass;
    bool viaProxy;
  } cases[] = {
      {"one proxy for all", u"127.0.0.1:%P", nullptr, true},
      {"the entry of the request's scheme", u"https=127.0.0.1:1;http=127.0.0.1:%P", nullptr, true},
      {"with a scheme of its own", u"http=http://127.0.0.1:%P", nullptr, true},
      {"no entry for http", u"https=127.0.0.1:%P", nullptr, false},
      {"a bypassed address", u"127.0.0.1:%P", u"<local>; 127.0.0.*", false},
      {"<local> covers names without a dot only", u"127.0.0.1:%P", u"<local>", true},
      {"a bypass list of other hosts", u"127.0.0.1:%P", u"*.example.com;10.*", true},
      {"an entry that is no HTTP proxy", u"socks=127.0.0.1:%P", nullptr, false},
  };
  for (const auto& c : cases) {
    LoopbackServer proxy({{response(200, {}, "proxy")}});
    LoopbackServer target({{response(200, {}, "target")}});
    std::u16string proxies = c.proxies;
    proxies.replace(proxies.find(u"%P"), 2, wide(std::to_string(proxy.port())));
    OpenRequest http(target.port(), u"/page", 0, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxies.c_str(),
                     c.bypass);
    ASSERT_TRUE(http.send()) << c.what << " " << GetLastError();
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr)) << c.what;
    EXPECT_EQ(http.body(), c.viaProxy ? "proxy" : "target") << c.what;
  }

  // A request's own setting wins over the session's; no-proxy access ignores the environment.
  LoopbackServer proxy({{response(200, {}, "proxy")}});
  LoopbackServer target({{response(200, {}, "target")}, {response(200, {}, "target")}});
  setenv("http_proxy", proxy.url("").c_str(), 1);
  {
    OpenRequest http(target.port(), u"/", 0, WINHTTP_ACCESS_TYPE_NO_PROXY);
    ASSERT_TRUE(http.send());
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
    EXPECT_EQ(http.body(), "target");
  }
  {
    OpenRequest http(target.port(), u"/", 0, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
    WINHTTP_PROXY_INFO none{WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr};
    ASSERT_TRUE(WinHttpSetOption(http.request, WINHTTP_OPTION_PROXY, &none, sizeof(none)));
    EXPECT_FALSE(WinHttpSetOption(http.request, WINHTTP_OPTION_PROXY, &none, sizeof(none) - 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(http.send());
    ASSERT_TRUE(WinHttpReceiveResponse(http.request, nullptr));
    EXPECT_EQ(http.body(), "target");
  }
  EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(WinHttpProxy, TheUsersConfigurationComesFromTheEnvironment) {
  const struct {
    const char* httpProxy;
    const char* httpsProxy;
    const char* noProxy;
    const char* proxies;
    const char* bypass;
  } cases[] = {
      {nullptr, nullptr, nullptr, "<null>", "<null>"},
      {"http://user:secret@127.0.0.1:3128/", "127.0.0.1:3129", ".example.com, localhost",
       "http=127.0.0.1:3128;https=127.0.0.1:3129",
       "example.com;*.example.com;localhost;*.localhost"},
      {"socks5://127.0.0.1:1080", nullptr, "*", "<null>", "*"},
  };
  for (const auto& c : cases) {
    clearProxies();
    if (c.httpProxy)
      setenv("http_proxy", c.httpProxy, 1);
    if (c.httpsProxy)
      setenv("HTTPS_PROXY", c.httpsProxy, 1);
    if (c.noProxy)
      setenv("no_proxy", c.noProxy, 1);
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    ASSERT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config));
    EXPECT_EQ(taken(config.lpszProxy), c.proxies);
    EXPECT_EQ(taken(config.lpszProxyBypass), c.bypass);
    EXPECT_EQ(config.lpszAutoConfigUrl, nullptr);
  }
  EXPECT_FALSE(WinHttpGetIEProxyConfigForCurrentUser(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace lumdex::winhttp::test
