/*
 * Exercises the message loop and the window objects: posting, input, painting, sends between
 * threads, timers, message boxes and cursors. Recorder windows append what they receive to the
 * shared `received` list, and the global `handler` can answer a message in their place. A test
 * queues or sends something, takes it with GetMessageW, PeekMessageW or `drain`, and then reads
 * the list. Since the list, handler, host and thread queue outlive a single test, the fixture
 * resets part of that state and each test removes the host it installed.
 */
#include "platform/user/WinUser.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinResponder.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/tests/UserTestSupport.h"
#include "platform/win32/sync/WinThread.h"
#include "platform/win32/time/WinThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using lumdex::user::test::drain;
using lumdex::user::test::makeRecorder;
using lumdex::user::test::received;
using lumdex::user::test::receivedOf;

// The four suite names below are aliases of this class, so they share its reset and differ only in
// the names reported.
class QueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    received.clear();
    // The handler goes before the drain, so messages left over from an earlier test don't run that
    // test's handler.
    lumdex::user::test::handler = nullptr;
    drain();
    MSG msg;
    // A quit left by an earlier test goes.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // With the user interface thread back at 0, later calls meant for it run at once on the calling
  // thread.
  void TearDown() override {
    lumdex::user::test::handler = nullptr;
    lumdex::user::setUiThreadId(0);
  }
};

using MessageQueue = QueueTest;
using CrossThreadSend = QueueTest;
using Timers = QueueTest;
using WindowObjects = QueueTest;

TEST_F(MessageQueue, PostedMessagesComeInOrderAndTheQuitAfterThem) {
  HWND window = makeRecorder();
  ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 2, 0));
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 3, 0));
  // Asked for last here, but the quit would wait for the posted messages in any case: GetMessageW
  // hands it out once they are gone.
  PostQuitMessage(7);

  MSG msg;
  // PM_NOREMOVE leaves the message; a range filter skips what lies outside.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  // The filter passes over WM_USER + 1, which stays at the front and is the next message taken
  // without a filter.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 3);
  // A message posted to the thread has no window.
  EXPECT_EQ(msg.hwnd, nullptr);
  // FALSE is the sign of WM_QUIT, whose wParam carries the exit code. The message is taken with
  // it, so the next peek finds nothing.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(receivedOf(WM_USER + 1).size(), 1u);
  // A failure answers -1, which a plain truth test in a loop would take for a message.
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
  DestroyWindow(window);
}

// The status-text pump: mouse messages are taken without being dispatched, the quit request
// ends the pump, which posts it again so that the main loop ends too.
TEST_F(MessageQueue, PumpSkippingMouseMessagesMeetsTheQuitAndPostsItAgain) {
  HWND window = makeRecorder();
  const POINT screen{5, 5};
  // Each move finds the one before it at the end of the queue and replaces it, so the pump meets a
  // single move.
  for (int i = 0; i < 3; ++i)
    lumdex::user::postInputMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(i, i), screen, nullptr);
  lumdex::user::postInputMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0, screen, nullptr);
  PostMessageW(window, WM_USER + 9, 0, 0);
  lumdex::user::postInputMessage(window, WM_RBUTTONUP, 0, 0, screen, nullptr);
  PostQuitMessage(0);

  // Answers false when it took the quit and true when the queue ran empty. The caller must post a
  // quit again after false, as PeekMessageW has removed it.
  const auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT)
        return false;
      // The range runs from the move over the left button's messages to the right button's
      // release, so all the input posted above falls in it.
      if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONUP)
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return true;
  };
  EXPECT_FALSE(pump());
  // Posted as an ordinary message to a window this time, yet it ends GetMessageW just as
  // PostQuitMessage does.
  PostMessageW(window, WM_QUIT, 0, 0);
  MSG msg;
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0)) << "the main loop ends on the quit posted again";
  EXPECT_TRUE(receivedOf(WM_MOUSEMOVE).empty());
  EXPECT_TRUE(receivedOf(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(receivedOf(WM_USER + 9).size(), 1u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
      << "no mouse message is left behind";
  DestroyWindow(window);
}

TEST_F(MessageQueue, ConsecutiveMouseMovesAreCoalescedAndSetTheCursorFirst) {
  HWND window = makeRecorder();
  received.clear();
  const POINT screen{1, 2};
  lumdex::user::postInputMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1), screen, nullptr);
  // Replaces the move before it, position and modifiers included. The button press that follows
  // keeps the move to (4, 4) from replacing this one in turn, so two moves arrive.
  lumdex::user::postInputMessage(window, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(2, 3), screen, nullptr);
  lumdex::user::postInputMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3), screen,
                                 nullptr);
  lumdex::user::postInputMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4), screen, nullptr);
  drain();
  const auto moves = receivedOf(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(2, 3));
  EXPECT_EQ(moves[0].wParam, MK_SHIFT);
  // One for each mouse message taken: two moves and one press.
  EXPECT_EQ(receivedOf(WM_SETCURSOR).size(), 3u);
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0].message, WM_SETCURSOR);
  // The high word names the mouse message that caused it.
  EXPECT_EQ(HIWORD(received[0].lParam), WM_MOUSEMOVE);
  // The screen point of the last message taken, x in the low word and y in the high word, not the
  // client position in lParam.
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELPARAM(1, 2)));
  DestroyWindow(window);
}

TEST_F(MessageQueue, KeyDownBecomesCharactersPerUtf16Unit) {
  HWND window = makeRecorder();
  // Without the binding's text: Windows' character of the key, shifted or not.
  PostMessageW(window, WM_KEYDOWN, 'A', 0x001E0001);
  // Shift must be up for the key to give 'a' and not 'A'.
  lumdex::user::setKeyDown(VK_SHIFT, false);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  ASSERT_EQ(msg.message, WM_KEYDOWN);
  // The character is queued, not delivered here; the drain below brings it to the window.
  EXPECT_TRUE(TranslateMessage(&msg));
  DispatchMessageW(&msg);
  drain();
  // With the binding's text, committed input included: each unit, a surrogate pair as two.
  auto extra = std::make_shared<lumdex::user::MessageExtra>();
  // Three units: one for the first character and the pair D83D, DE00 for the second. With the 'a'
  // from before, four WM_CHAR arrive.
  extra->text = u"中\U0001F600";
  // VK_PROCESSKEY stands for no character of its own, so the characters can only come from the
  // attached text.
  lumdex::user::postInputMessage(window, WM_KEYDOWN, VK_PROCESSKEY, 1, {0, 0}, extra);
  PostMessageW(window, WM_USER, 0, 0);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  ASSERT_EQ(msg.wParam, static_cast<WPARAM>(VK_PROCESSKEY));
  EXPECT_TRUE(TranslateMessage(&msg));
  DispatchMessageW(&msg);
  drain();
  const auto chars = receivedOf(WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(u'中'));
  EXPECT_EQ(chars[2].wParam, 0xD83Du);
  EXPECT_EQ(chars[3].wParam, 0xDE00u);
  // The characters come before what was queued after the key.
  std::size_t userIndex = 0;
  std::size_t lastChar = 0;
  // Keeps the last index of each kind, so the comparison below holds only if every character came
  // before WM_USER.
  for (std::size_t i = 0; i < received.size(); ++i) {
    if (received[i].message == WM_USER)
      userIndex = i;
    if (received[i].message == WM_CHAR)
      lastChar = i;
  }
  EXPECT_LT(lastChar, userIndex);
  EXPECT_FALSE(TranslateMessage(&msg)) << "only key-down messages make characters";
  DestroyWindow(window);
}

TEST_F(MessageQueue, RegisteredMessagesAreOneIdPerNameIgnoringCase) {
  const UINT first = RegisterWindowMessageW(u"AFX_WM_ON_AFTER_SHELL_COMMAND");
  // Registered names get ids from 0xC000 up, clear of WM_USER and the system's own messages. An
  // empty or null name gets 0.
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"afx_wm_on_after_shell_command"), first);
  EXPECT_NE(RegisterWindowMessageW(u"AFX_WM_ONCHANGE_ACTIVE_TAB"), first);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

TEST_F(MessageQueue, PaintComesWhenNothingElseWaitsAndClipsToTheInvalidPart) {
  HWND window = makeRecorder(WS_POPUP | WS_VISIBLE);
  // Takes whatever creating a visible window queued, its first paint included, so the tests below
  // see only their own invalidation.
  drain();
  received.clear();
  lumdex::user::test::handler = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_PAINT)
      return false;
    PAINTSTRUCT paint;
    // Besides giving the clipped device context, this validates the update region. Without it
    // WM_PAINT would stay due and come again and again.
    HDC hdc = BeginPaint(hwnd, &paint);
    // Fills the whole client area: only the invalid part changes.
    RECT all{0, 0, 64, 48};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &all, red);
    DeleteObject(red);
    EndPaint(hwnd, &paint);
    *result = 0;
    return true;
  };
  // Right and bottom are exclusive, so pixels 10 to 19 are invalid: (15, 15) turns red and (5, 5)
  // keeps its old colour.
  const RECT part{10, 10, 20, 20};
  InvalidateRect(window, &part, FALSE);
  PostMessageW(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER) << "posted messages come before WM_PAINT";
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  ASSERT_EQ(msg.message, WM_PAINT);
  DispatchMessageW(&msg);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "validated";
  auto image = lumdex::windowImage(window);
  // Four bytes make a pixel, and the byte at index 2 is its red part.
  const auto pixel = [&](int x, int y) { return image->row(y) + x * 4; };
  EXPECT_EQ(pixel(15, 15)[2], 255);
  EXPECT_EQ(pixel(5, 5)[2], 0);
  // UpdateWindow paints at once, erasing with the class brush first when asked.
  received.clear();
  InvalidateRect(window, nullptr, TRUE);
  // Sends WM_PAINT straight to the window procedure, so the counts below are right with no message
  // loop in between. The null rectangle made the whole client area invalid, and now (5, 5) turns
  // red too.
  UpdateWindow(window);
  ASSERT_EQ(receivedOf(WM_PAINT).size(), 1u);
  EXPECT_EQ(receivedOf(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(pixel(5, 5)[2], 255);
  DestroyWindow(window);
}

TEST_F(WindowObjects, FamilyStateAndTheDestructionOrder) {
  HWND parent = makeRecorder(WS_POPUP);
  // For a child window the last number is its control id, by which GetDlgItem finds it.
  HWND first = makeRecorder(WS_CHILD | WS_VISIBLE, parent, 11);
  HWND second = makeRecorder(WS_CHILD | WS_VISIBLE, parent, 12);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(GetParent(first), parent);
  // A new child goes below its siblings, so the first one made is the top one.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_EQ(GetDlgItem(parent, 12), second);
  EXPECT_EQ(GetDlgCtrlID(first), 11);
  EXPECT_TRUE(IsChild(parent, second));
  EXPECT_FALSE(IsWindowVisible(first)) << "the parent is hidden";
  // Showing the parent makes the child visible without a call for the child, and gives the parent
  // activation and focus.
  ShowWindow(parent, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(GetActiveWindow(), parent);
  EXPECT_EQ(GetFocus(), parent);

  // Text, styles, user data and subclassing.
  SetWindowTextW(first, u"标题");
  char16_t text[8];
  EXPECT_EQ(GetWindowTextW(first, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"标题");
  // Two units hold one character and the NUL.
  EXPECT_EQ(GetWindowTextW(first, text, 2), 1) << "cut to the buffer";
  // Answers the value replaced, 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(first, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(first, GWLP_USERDATA), 42);
  // A lambda converts to a window procedure only if it captures nothing, so the previous procedure
  // and the counter are static.
  static WNDPROC original = nullptr;
  static int subclassed;
  // The static keeps its value when the test is repeated in one process, so it is set back each
  // time.
  subclassed = 0;
  original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(first, GWLP_WNDPROC));
  SetWindowLongPtrW(first, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                      if (m == WM_USER + 5)
                        ++subclassed;
                      // Passing every message on keeps the recorder working behind the new
                      // procedure; the destruction order checked at the end needs its records.
                      return CallWindowProcW(original, h, m, w, l);
                    }));
  SendMessageW(first, WM_USER + 5, 0, 0);
  EXPECT_EQ(subclassed, 1);
  EXPECT_EQ(receivedOf(WM_USER + 5).size(), 1u);

  // Geometry: children count from the parent's client area.
  SetWindowPos(parent, nullptr, 100, 50, 300, 200, SWP_NOZORDER);
  SetWindowPos(second, nullptr, 5, 6, 30, 20, SWP_NOZORDER);
  RECT rect{};
  GetWindowRect(second, &rect);
  // 100 + 5 across and 50 + 6 down: the parent's origin plus the child's place in its client area.
  EXPECT_EQ(rect.left, 105);
  EXPECT_EQ(rect.top, 56);
  POINT point{0, 0};
  ClientToScreen(second, &point);
  EXPECT_EQ(point.x, 105);
  // The topmost child holding the point: the first made lies above the second.
  EXPECT_EQ(WindowFromPoint({106, 57}), first);
  // The second child ends at x = 135, and the first doesn't reach this far either, so the point
  // falls through to the parent.
  EXPECT_EQ(WindowFromPoint({170, 57}), parent);
  // The two flags make the zero position and size ignored; only the z order changes. The last
  // WM_SIZE recorded is therefore still the one for 30 by 20.
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint({106, 57}), second);
  const auto sizes = receivedOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().window, second);
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(30, 20));

  // Capture, enabling, focus.
  EXPECT_EQ(SetCapture(first), nullptr);
  EXPECT_EQ(GetCapture(), first);
  ReleaseCapture();
  // The window that loses the capture is told, once for the one release.
  EXPECT_EQ(receivedOf(WM_CAPTURECHANGED).size(), 1u);
  SetFocus(second);
  EXPECT_EQ(receivedOf(WM_SETFOCUS).back().window, second);
  EnableWindow(second, FALSE);
  EXPECT_FALSE(IsWindowEnabled(second));
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";

  // Drops the earlier records, so the scan below sees the destruction alone.
  received.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  // The parent hears WM_DESTROY while its children still exist and WM_NCDESTROY only after the
  // last of them is gone. Each child gets both messages before the next child's turn.
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& entry : received) {
    if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
      order.emplace_back(entry.window, entry.message);
  }
  // Children go in their z order (the second was brought to the top).
  const std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY},   {second, WM_DESTROY},
                                                    {second, WM_NCDESTROY}, {first, WM_DESTROY},
                                                    {first, WM_NCDESTROY},  {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_EQ(SendMessageW(first, WM_USER, 0, 0), 0) << "a window that is gone answers 0";
}

TEST_F(WindowObjects, CreateAnswersNullWhenTheWindowRefusesIt) {
  // An answer of -1 to WM_CREATE refuses the window. Creation then fails, yet WM_NCDESTROY still
  // arrives, so a window can release in it what it attached earlier.
  lumdex::user::test::handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_CREATE)
      return false;
    *result = -1;
    return true;
  };
  EXPECT_EQ(makeRecorder(), nullptr);
  EXPECT_EQ(receivedOf(WM_NCDESTROY).size(), 1u);
  // With the handler in place every later creation would be refused as well.
  lumdex::user::test::handler = nullptr;
  // A maximised child fills its parent's client area.
  HWND parent = makeRecorder(WS_POPUP);
  SetWindowPos(parent, nullptr, 0, 0, 200, 100, SWP_NOZORDER);
  // Made maximised, the child takes the parent's 200 by 100 client area and not the recorder's
  // usual size.
  HWND child = makeRecorder(WS_CHILD | WS_VISIBLE | WS_MAXIMIZE, parent);
  RECT rect{};
  GetClientRect(child, &rect);
  EXPECT_EQ(rect.right, 200);
  EXPECT_EQ(rect.bottom, 100);
  EXPECT_TRUE(IsZoomed(child));
  DestroyWindow(parent);
}

TEST_F(WindowObjects, ZeroHeightsAreWindowsAndNegativeOnesAreRefused) {
  for (const SIZE size : {SIZE{64, 0}, SIZE{0, 0}}) {
    HWND window = CreateWindowExW(0, lumdex::user::test::recorderClass(), u"", WS_POPUP, 5, 5,
                                  size.cx, size.cy, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Filled with ones, so a call that succeeds without writing the rectangle can't pass for an
    // empty client area.
    RECT client{1, 1, 1, 1};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, size.cx);
    EXPECT_EQ(client.bottom, 0);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // Larger than the window on purpose: drawing into an image with no rows must be clipped away,
    // not fail.
    const RECT fill{0, 0, 64, 48};
    FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    drain();
    // Grows and shrinks back to nothing.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER));
    // Goes from a real image back to one of no height, the opposite change to the line above.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 30, 0, SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, 0);
    DestroyWindow(window);
  }
  // Cleared first, so the error read below must come from the refused call and not from an older
  // failure.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, lumdex::user::test::recorderClass(), u"", WS_POPUP, 0, 0, 64, -1,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HWND window = makeRecorder();
  SetLastError(0);
  EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 64, -20, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  RECT rect{};
  GetWindowRect(window, &rect);
  // The refusal comes before any change: the window keeps the height of 48 it was made with.
  EXPECT_EQ(rect.bottom - rect.top, 48);
  EXPECT_FALSE(MoveWindow(window, 0, 0, 64, -1, TRUE));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 48);
  DestroyWindow(window);
}

TEST_F(WindowObjects, SystemMetricsColoursAndFonts) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(screen, HORZRES));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  NONCLIENTMETRICSW metrics{};
  // The size tells the call which structure it may fill and has to be set first; the value 12
  // further down is refused.
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(std::u16string(metrics.lfMessageFont.lfFaceName), u"MS Shell Dlg");
  metrics.cbSize = 12;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &metrics, 0));
  LOGFONTW font{};
  ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font),
            static_cast<int>(sizeof font));
  // 8 × 96 / 72 = 10.67, rounded to 11. The minus sign asks for character height without the
  // internal leading.
  EXPECT_EQ(font.lfHeight, -11) << "8 points at 96 dots per inch";
  EXPECT_EQ(std::u16string(font.lfFaceName), u"MS Shell Dlg");
  // Halves round away from zero: 5 × 3 / 2 = 7.5 gives 8, and the same with -5 gives -8. A zero
  // denominator answers -1 rather than dividing.
  const struct {
    int number, numerator, denominator, expected;
  } rows[] = {{5, 3, 2, 8}, {-5, 3, 2, -8}, {7, 1, 2, 4}, {1, 1, 0, -1}, {8, 96, 72, 11}};
  for (const auto& row : rows)
    EXPECT_EQ(MulDiv(row.number, row.numerator, row.denominator), row.expected) << row.number;
}

// A worker's sends reach a thread that waits in MsgWaitForMultipleObjects; the worker's message
// box is shown on the user interface thread.
class RecordingHost : public lumdex::user::WindowHost {
public:
  // Thread that ran the last message box, 0 before any. Atomic because the box may be called from
  // a thread other than the one that reads it.
  std::atomic<DWORD> boxThread{0};
  void windowChanged(HWND, lumdex::user::WindowChange) override {}
  void windowDestroyed(HWND) override {}
  void imageChanged(HWND, const RECT&) override {}
  void focusChanged(HWND) override {}
  void activated(HWND) override {}
  void captureChanged(HWND) override {}
  void cursorChanged(HCURSOR cursor) override { lastCursor = cursor; }
  bool cursorPos(POINT&) override { return false; }
  void windowCreated(HWND) override {}
  bool defaultInput(HWND, UINT, const lumdex::user::MessageExtra&) override { return false; }
  int messageBox(HWND, const std::u16string&, const std::u16string&, UINT) override {
    boxThread = GetCurrentThreadId();
    return IDYES;
  }
  UINT trackPopupMenu(HMENU, UINT, int, int, HWND) override { return menuChoice; }
  HWND findRemoteWindow(const std::u16string&) override { return nullptr; }
  LRESULT sendRemote(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  BOOL activateRemote(HWND) override { return FALSE; }
  HCURSOR lastCursor = nullptr;
  UINT menuChoice = 0;
};

// Lives on the test's stack while the worker uses it, so the test must not leave before the worker
// has ended. `boxAnswer` is read only after that, and so needs no lock.
struct WorkerContext {
  HWND window;
  int boxAnswer = 0;
};

// Each send blocks until the window's thread has handled it, which is why the local text may go at
// the end of every round. The counter travels in wParam as a sequence number.
DWORD sendingWorker(void* parameter) {
  auto* context = static_cast<WorkerContext*>(parameter);
  for (int i = 0; i < 1000; ++i) {
    // The last digit of the counter ends the text: round 123 sends "row 3".
    const std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    SendMessageW(context->window, WM_SETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.c_str()));
  }
  context->boxAnswer = MessageBoxW(context->window, u"完成", u"转换", MB_YESNO | MB_ICONQUESTION);
  return 0;
}

TEST_F(CrossThreadSend, WorkerSendsArriveInOrderWhileTheOwnerWaitsForIt) {
  RecordingHost host;
  lumdex::user::setWindowHost(&host);
  // Without this there is no user interface thread to call, and the box would run on the worker
  // itself.
  lumdex::user::setUiThreadId(GetCurrentThreadId());
  HWND window = makeRecorder();
  WorkerContext context{window};
  HANDLE worker = CreateThread(nullptr, 0, sendingWorker, &context, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  // WaitForSingleObject would serve nothing: the owner waits the way that serves sends.
  int rounds = 0;
  while (true) {
    // WAIT_OBJECT_0 is the worker's handle, signalled when it ends. One more, the number of
    // handles, means the queue has something to serve. After ten seconds the test fails instead of
    // hanging.
    const DWORD result = MsgWaitForMultipleObjects(1, &worker, FALSE, 10000, QS_ALLINPUT);
    ASSERT_NE(result, WAIT_TIMEOUT);
    if (result == WAIT_OBJECT_0)
      break;
    ASSERT_EQ(result, WAIT_OBJECT_0 + 1);
    // Serves the waiting send or the message box call. If it didn't, the worker would stay blocked
    // and this loop would never see it end.
    drain();
    ++rounds;
  }
  CloseHandle(worker);
  const auto texts = receivedOf(WM_SETTEXT);
  ASSERT_EQ(texts.size(), 1000u);
  // The sequence numbers match the positions, so nothing was lost, doubled or overtaken.
  for (std::size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(texts[i].wParam, i);
  EXPECT_EQ(host.boxThread.load(), GetCurrentThreadId()) << "the box runs on the UI thread";
  EXPECT_EQ(context.boxAnswer, IDYES);
  // At least one wait ended because of the queue, so the sends did wake it.
  EXPECT_GT(rounds, 0);
  lumdex::user::setWindowHost(nullptr);
  DestroyWindow(window);
}

TEST_F(CrossThreadSend, SendsToAThreadThatEndedOrDoesNotAnswerReturn) {
  HWND orphan = nullptr;
  // Joined before the send below, so the window's thread has certainly ended.
  std::thread([&] { orphan = makeRecorder(); }).join();
  EXPECT_EQ(SendMessageW(orphan, WM_USER, 0, 0), 0) << "its thread is gone";

  std::atomic<bool> stop{false};
  HWND busy = nullptr;
  std::atomic<bool> made{false};
  std::thread owner([&] {
    busy = makeRecorder();
    // Set after `busy`, which is a plain variable: reading the atomic flag as true is what makes
    // the handle visible to the sender.
    made = true;
    while (!stop)
      Sleep(1); // serves nothing
  });
  while (!made)
    Sleep(1);
  DWORD_PTR result = 99;
  // The owner lives but takes no messages, so only the limit of 20 milliseconds ends the call. It
  // answers 0, and the last error tells this apart from a window procedure that returned 0.
  EXPECT_EQ(SendMessageTimeoutW(busy, WM_USER, 0, 0, SMTO_NORMAL, 20, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  stop = true;
  owner.join();
}

TEST_F(CrossThreadSend, ASendWaitingWhenItsThreadEndsReturns) {
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> sent{false};
  std::thread owner([&] {
    window = makeRecorder();
    // Ends without serving the send that waits.
    while (!sent)
      Sleep(1);
    // The flag is raised just before the send, so this pause gives the sender time to be waiting
    // when the thread ends.
    Sleep(30);
  });
  while (!window)
    Sleep(1);
  // Has to come before the send, which blocks: the owner ends only after it sees the flag.
  sent = true;
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
  owner.join();
  EXPECT_TRUE(receivedOf(WM_USER).empty());
}

TEST_F(Timers, AThreadTimerSetAgainByItsIdIsReplaced) {
  // With no window the id passed in is not used, and the call makes one up.
  const UINT_PTR id = SetTimer(nullptr, 0, 60000, nullptr);
  ASSERT_NE(id, 0u);
  // Replaces the minute by 10 milliseconds under the same id. Had the old period stayed, the
  // GetMessageW below would wait the full minute.
  EXPECT_EQ(SetTimer(nullptr, id, 10, nullptr), id);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_FALSE(KillTimer(nullptr, id)) << "one timer, not two";
  // An id that names no timer of this thread gets a new one.
  const UINT_PTR other = SetTimer(nullptr, id, 60000, nullptr);
  // The id was killed above, so it is no longer a running timer's and isn't taken over for the new
  // one.
  EXPECT_NE(other, id);
  EXPECT_NE(other, 0u);
  EXPECT_TRUE(KillTimer(nullptr, other));
  EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST_F(Timers, RepeatRestartKillAndComeFromAnotherThread) {
  HWND window = makeRecorder();
  EXPECT_EQ(SetTimer(window, 100, 10, nullptr), 100u);
  MSG msg;
  // Two ticks from one SetTimer show that the timer starts again by itself.
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 100u);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(receivedOf(WM_TIMER).size(), 2u);
  EXPECT_TRUE(KillTimer(window, 100));
  EXPECT_FALSE(KillTimer(window, 100)) << "an unknown id";
  EXPECT_FALSE(KillTimer(window, 7));

  // Started from a worker, the timer ticks on the window's thread.
  std::thread([&] { SetTimer(window, 102, 10, nullptr); }).join();
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 102u);
  // Setting a running id again keeps one timer.
  SetTimer(window, 102, 5000, nullptr);
  // The 10 millisecond period has been replaced by 5 seconds, so nothing is due yet. A second
  // timer left under this id could still tick here.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  KillTimer(window, 102);
  DestroyWindow(window);
  EXPECT_FALSE(SetTimer(window, 1, 10, nullptr)) << "no window, no timer";
}

TEST_F(MessageQueue, MessageBoxesAreAnsweredByTheScriptInOrder) {
  const std::string log = ::testing::TempDir() + "responder.log";
  // Removes a log from an earlier run, as the check below expects this test's first box at the
  // very start of the file.
  std::remove(log.c_str());
  // An answer may be a button's name, its caption or its number. Each box uses up one, in order.
  const std::vector<std::u16string> answers{u"IDNO", u"取消", u"6"};
  lumdex::user::setResponderForTesting(&answers, log);
  EXPECT_EQ(MessageBoxW(nullptr, u"保存修改吗？", u"标题", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"第二", u"标题", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"是", u"标题", MB_OK), IDOK) << "no such button: the default";
  // The script is used up, so the default button decides; MB_DEFBUTTON2 makes that the second of
  // Yes and No.
  EXPECT_EQ(MessageBoxW(nullptr, u"none left", u"标题", MB_YESNO | MB_DEFBUTTON2), IDNO);
  // Ends the scripted answers, which would otherwise reach into later tests, before the log is
  // opened for reading.
  lumdex::user::setResponderForTesting(nullptr, {});
  std::FILE* file = std::fopen(log.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Filled with zeros and read one byte short, so the text always has its closing NUL.
  char buffer[512] = {};
  std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  // Searching backwards from position 0 can match only there, so this asks whether the log starts
  // with the line: kind, caption and text, parted by tabs.
  EXPECT_EQ(std::string(buffer).rfind("MessageBox\t标题\t保存修改吗？\n", 0), 0u);
  // Case and surrounding spaces don't matter. A number or word that names no known button gives 0.
  const struct {
    const char16_t* answer;
    int id;
  } rows[] = {{u"ok", IDOK}, {u" IDYES ", IDYES}, {u"否", IDNO},
              {u"7", IDNO},  {u"8", 0},           {u"maybe", 0}};
  for (const auto& row : rows)
    EXPECT_EQ(lumdex::user::messageBoxAnswer(row.answer), row.id);
}

TEST_F(MessageQueue, CursorsAreSharedObjectsAndSetCursorReachesTheBinding) {
  static const lumdex::user::ImageResource images[] = {
      {lumdex::user::ImageKind::Cursor, 436, ":/cursors/436.png", {2, 30}}};
  lumdex::user::registerImages(images);
  HINSTANCE module = GetModuleHandleW(nullptr);
  HCURSOR pencil = LoadCursorW(module, MAKEINTRESOURCEW(436));
  ASSERT_NE(pencil, nullptr);
  // Loading the same resource again answers the same handle, so cursors can be compared by handle.
  EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(436)), pencil);
  lumdex::user::CursorInfo info;
  ASSERT_TRUE(lumdex::user::cursorInfo(pencil, info));
  EXPECT_EQ(info.imagePath, ":/cursors/436.png");
  EXPECT_EQ(info.hotSpot.y, 30);
  for (LPCWSTR shape : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS}) {
    HCURSOR cursor = LoadCursorW(nullptr, shape);
    ASSERT_TRUE(lumdex::user::cursorInfo(cursor, info));
    // The predefined shapes are small numbers cast to string pointers; casting back gives the
    // number the cursor must report.
    EXPECT_EQ(info.systemShape, static_cast<int>(reinterpret_cast<std::uintptr_t>(shape)));
  }
  EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(999)), nullptr);
  RecordingHost host;
  lumdex::user::setWindowHost(&host);
  // Sets a known cursor first, because SetCursor answers the one it replaces and the next line
  // checks that.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SetCursor(pencil), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(host.lastCursor, pencil);
  // The host is about to go out of scope, and a later cursor change must not reach it.
  lumdex::user::setWindowHost(nullptr);
}

} // namespace
