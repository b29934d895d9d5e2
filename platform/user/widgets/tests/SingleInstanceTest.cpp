/*
 * Tries the hand-over between program copies over a local socket. The test's own thread owns a
 * window, serves the class name for it and keeps dispatching, while a second thread plays the
 * later copy and talks to the socket. The window procedure stores what arrives in two globals,
 * which are compared once that thread is joined. The fixture points the runtime folder at a fresh
 * temporary one, so socket paths have to be asked for after SetUp.
 */
#include "platform/user/widgets/instance/SingleInstance.h"

#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumdex::widgets::SingleInstance;
using lumdex::widgets::test::pumpUntil;

std::vector<char> received;
std::uintptr_t receivedKind = 0;

// Copies the bytes out, because WM_COPYDATA data may be used only while the message is being
// handled. The answer 4242 can't be mistaken for a plain TRUE or 0, so a sender that gets it back
// knows that this procedure ran.
LRESULT receiver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    receivedKind = copy->dwData;
    const auto* bytes = static_cast<const char*>(copy->lpData);
    received.assign(bytes, bytes + copy->cbData);
    return 4242;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class SingleInstanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a folder that
    // was not created.
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The static local registers the class once for the whole process; registering the same name
    // again for the next test would fail.
    static const ATOM atom = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = receiver;
      windowClass.lpszClassName = u"LumdexSingleInstanceTest";
      return RegisterClassW(&windowClass);
    }();
    (void)atom;
    received.clear();
  }
  void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }
  // GoogleTest builds a new fixture for each test, so each one gets its own folder, removed with
  // the fixture.
  QTemporaryDir runtime;
};

using SingleInstanceChannel = SingleInstanceTest;

// The second instance runs on a thread of its own, as a second process would: its waits on the
// socket block only itself while this thread serves.
TEST_F(SingleInstanceChannel, HandOverReachesTheFirstWindowAfterItsHandlerReturned) {
  HWND first = CreateWindowExW(0, u"LumdexSingleInstanceTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  SingleInstance server;
  server.serve(u"LumdexSingleInstanceTest", first);
  const QString path = SingleInstance::socketPath(u"LumdexSingleInstanceTest");
  ASSERT_TRUE(path.startsWith(runtime.path()));

  // Only this flag is read while the thread runs, so only it is atomic. The plain variables below
  // are read after join(), which orders the accesses.
  std::atomic<bool> done{false};
  LRESULT result = 0;
  BOOL activated = FALSE;
  bool found = false;
  std::thread second([&] {
    SingleInstance client;
    HWND proxy = client.find(u"LumdexSingleInstanceTest");
    found = proxy != nullptr;
    if (proxy) {
      activated = client.activate(proxy);
      // The text starts at offset 4 and the rest stays zero. The whole 2052 bytes are sent, not
      // just the string, so a transfer that stopped at a zero byte would show in the size.
      char block[2052] = {};
      block[0] = 1;
      std::strcpy(block + 4, "/tmp/a.dwg");
      COPYDATASTRUCT copy{1, sizeof block, block};
      result = client.send(proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    }
    done = true;
  });
  // The server needs this thread's event loop to answer. Joining without pumping would leave the
  // client waiting for a reply that this thread has to give.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 5000));
  second.join();
  EXPECT_TRUE(found);
  EXPECT_TRUE(activated);
  EXPECT_EQ(result, 4242);
  EXPECT_EQ(receivedKind, 1u);
  // Fatal, since the next check reads from offset 4 of the buffer.
  ASSERT_EQ(received.size(), 2052u) << "the receiver's buffer holds exactly cbData bytes";
  EXPECT_STREQ(received.data() + 4, "/tmp/a.dwg");
  DestroyWindow(first);
}

// A second copy that serves the class too (one started with -exit or -r) neither takes the socket
// over nor removes it when it ends: the first copy still takes hand-overs afterwards.
TEST_F(SingleInstanceChannel, ASecondServerLeavesTheLiveSocketAlone) {
  HWND first = CreateWindowExW(0, u"LumdexSingleInstanceTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  SingleInstance server;
  server.serve(u"LumdexSingleInstanceTest", first);
  {
    HWND other = CreateWindowExW(0, u"LumdexSingleInstanceTest", u"", WS_POPUP, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
    // Declared inside the block so that its destructor has run before the socket file is looked
    // for below.
    SingleInstance ending;
    ending.serve(u"LumdexSingleInstanceTest", other);
    DestroyWindow(other);
  }
  EXPECT_TRUE(QFile::exists(SingleInstance::socketPath(u"LumdexSingleInstanceTest")));
  std::atomic<bool> done{false};
  LRESULT result = 0;
  std::thread later([&] {
    SingleInstance client;
    if (HWND proxy = client.find(u"LumdexSingleInstanceTest")) {
      char block[8] = {1};
      COPYDATASTRUCT copy{1, sizeof block, block};
      result = client.send(proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    }
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 5000));
  later.join();
  // The result stays 0 if no proxy was found, so 4242 shows both that the socket was reachable and
  // that the first window answered.
  EXPECT_EQ(result, 4242);
  EXPECT_EQ(received.size(), 8u);
  DestroyWindow(first);
}

TEST_F(SingleInstanceChannel, AStaleSocketIsReplacedAndOversizedFramesAreRefused) {
  const QString path = SingleInstance::socketPath(u"LumdexSingleInstanceTest");
  {
    // An ordinary file at the socket's path is enough to occupy the name before the server starts.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)) << "left behind by a killed process";
  }
  HWND first = CreateWindowExW(0, u"LumdexSingleInstanceTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  SingleInstance server;
  server.serve(u"LumdexSingleInstanceTest", first);
  // Also -1 when the connection never came about and 3 when the socket was still open after the
  // wait.
  std::atomic<int> state{0}; // 1 connected, 2 dropped by the server
  std::thread client([&] {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000))
      return void(state = -1);
    state = 1;
    char header[4];
    // The header announces 70000 bytes, written low byte first as 70 11 01 00, but only 1000
    // follow. The frame never becomes complete, so the server has to drop the connection on the
    // announced length alone.
    qToLittleEndian<quint32>(70000, header);
    socket.write(header, 4);
    socket.write(QByteArray(1000, 'x'));
    socket.waitForBytesWritten(2000);
    socket.waitForDisconnected(3000);
    // The state decides, not the result of the wait: the disconnect may already have been noticed
    // while the bytes were being written.
    state = socket.state() == QLocalSocket::UnconnectedState ? 2 : 3;
  });
  // State 1 keeps the pump going, because the server still has to read the header on this thread.
  EXPECT_TRUE(pumpUntil([&] { return state.load() >= 2 || state.load() < 0; }, 5000));
  client.join();
  EXPECT_EQ(state.load(), 2);
  EXPECT_TRUE(received.empty());
  DestroyWindow(first);
}

TEST_F(SingleInstanceChannel, NoServerAnswersNoProxyAndFoldersOfOthersAreRefused) {
  SingleInstance client;
  EXPECT_EQ(client.find(u"LumdexNobodyServesThis"), nullptr);
  // Without a runtime folder the channel uses a folder of the temporary folder that only this
  // user may enter.
  qunsetenv("XDG_RUNTIME_DIR");
  const QString path = SingleInstance::socketPath(u"Lumdex");
  ASSERT_FALSE(path.isEmpty());
  const QFileInfo folder(QFileInfo(path).absolutePath());
  // The masked bits must all be clear: a folder with mode 0700 passes, while 0750 would leave
  // ReadGroup and ExeGroup set.
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
}

} // namespace
