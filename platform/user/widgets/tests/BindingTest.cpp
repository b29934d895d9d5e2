/*
 * Runs the window calls against live Qt widgets and checks both directions: Qt input must arrive
 * as window messages, and window calls must show in the widgets, the menu bar and the desktop
 * clipboard. A window procedure records what it receives in a shared list, which the fixture
 * clears before it creates a new frame and child view. Tests act, pump until the expected message
 * is in the list, then compare its parameters. Menus and message boxes take their answers from a
 * script, which a test must reset before its answers go out of scope.
 */
#include "platform/user/widgets/WidgetBinding.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinClipboard.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinMenu.h"
#include "platform/user/WinResources.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"
#include "platform/win32/sync/WinThread.h"
#include "platform/win32/time/WinThreadId.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumdex::widgets::test::pump;
using lumdex::widgets::test::pumpUntil;

// One received message. The parameters are kept as raw values; whatever a pointer or handle in
// them refers to is not copied.
struct Got {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by the window procedure and the tests without a lock, so the procedure has to run on the
// test's own thread, also for messages that a worker sends.
std::vector<Got> got;

// Records first and then handles, so messages that end in the default procedure are in the list
// too. The default handling is needed: closing the frame destroys it only through DefWindowProcW.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  got.push_back({window, message, wParam, lParam});
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    // The fill gives the window a colour that the widget tests can look for in a grabbed picture.
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(hdc, &client, green);
    DeleteObject(green);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LPCWSTR testClass() {
  // A function-local static registers the class once per process; later calls only return the
  // name, as a second registration of the same name would fail.
  static const ATOM atom = [] {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = u"#LumdexBindingTest";
    return RegisterClassW(&windowClass);
  }();
  (void)atom;
  return u"#LumdexBindingTest";
}

// Returns copies in order of arrival, so an index into the result tells the sequence of messages
// of that kind.
std::vector<Got> gotOf(UINT message) {
  std::vector<Got> result;
  for (const Got& entry : got) {
    if (entry.message == message)
      result.push_back(entry);
  }
  return result;
}

// The aliases below give this one fixture several suite names, so tests are grouped by subject
// while they share the same frame and view.
class Binding : public ::testing::Test {
protected:
  void SetUp() override {
    // Cleared before the windows are made, so messages from their creation stay in the list. A
    // test that counts later messages of the same kind has to clear it again.
    got.clear();
    frame = CreateWindowExW(0, testClass(), u"框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 320,
                            240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    view = CreateWindowExW(0, testClass(), u"", WS_CHILD | WS_VISIBLE, 20, 30, 100, 80, frame,
                           reinterpret_cast<HMENU>(std::uintptr_t{1}), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    pump(20);
  }
  void TearDown() override {
    // The frame may be gone already, either closed by the test or never created when SetUp failed.
    // Destroying it takes the child view along.
    if (IsWindow(frame))
      DestroyWindow(frame);
    pump();
  }
  HWND frame = nullptr;
  HWND view = nullptr;
};

using WindowObjects = Binding;
using MessageQueue = Binding;
using CrossThreadSend = Binding;
using Timers = Binding;
using Menus = Binding;
using Cursors = Binding;
using ClipboardApi = Binding;
using HdropClipboard = Binding;
using DragAndDrop = Binding;
using MessageBoxResponder = Binding;

// Follows a window from its first paint to hiding. The geometry and visibility checks after
// SetWindowPos and ShowWindow run without pumping, so those calls must reach the widget before
// they return.
TEST_F(WindowObjects, VisibleWindowsGetWidgetsThatShowTheirImage) {
  QWidget* client = lumdex::widgets::widgetOf(view);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->isVisible());
  EXPECT_EQ(client->geometry(), QRect(20, 30, 100, 80));
  EXPECT_EQ(client->window()->windowTitle(), QString::fromUtf16(u"框架"));
  // The paint of the window reached the widget: its picture shows the window's image.
  ASSERT_TRUE(pumpUntil([&] { return !gotOf(WM_PAINT).empty(); }));
  pump(10);
  const QImage picture = client->grab().toImage();
  // The middle of the 100 x 80 view, well away from its edges.
  EXPECT_EQ(picture.pixelColor(50, 40), QColor(0, 200, 0));
  // Hidden windows keep no widget of their own.
  HWND hidden = CreateWindowExW(0, testClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  // Created without WS_VISIBLE, so no widget may exist for it yet.
  EXPECT_EQ(lumdex::widgets::widgetOf(hidden), nullptr);
  DestroyWindow(hidden);
  // Moving the window moves its widget; hiding hides it.
  SetWindowPos(view, nullptr, 5, 6, 50, 40, SWP_NOZORDER);
  EXPECT_EQ(client->geometry(), QRect(5, 6, 50, 40));
  ShowWindow(view, SW_HIDE);
  EXPECT_FALSE(client->isVisible());
}

TEST_F(WindowObjects, BitmapStaticsHoldTheirPictureAtTheControlsSize) {
  // A picture red on the left, blue on the right, 8 x 4 pixels.
  QImage source(8, 4, QImage::Format_RGB32);
  source.fill(QColor(255, 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x)
      source.setPixelColor(x, y, QColor(0, 0, 255));
  // The image entry below is given path.c_str(); the static string keeps that pointer valid after
  // the test body ends.
  static const std::string path =
      QDir::temp().filePath(QStringLiteral("lumdex-binding-bitmap.png")).toStdString();
  ASSERT_TRUE(source.save(QString::fromStdString(path), "PNG"));
  // The control's text "#9371" names the resource by this number, so the two must stay equal.
  const lumdex::user::ImageResource image{lumdex::user::ImageKind::Bitmap, 9371, path.c_str(), {}};
  lumdex::user::registerImages({&image, 1});
  HWND picture = CreateWindowExW(0, u"Static", u"#9371", WS_CHILD | WS_VISIBLE | SS_BITMAP, 10, 10,
                                 60, 40, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  pump(10);
  auto* label = qobject_cast<QLabel*>(lumdex::widgets::widgetOf(picture));
  ASSERT_NE(label, nullptr);
  // The control holds the picture scaled to its size, no copy at the file's size.
  EXPECT_EQ(label->pixmap().size(), QSize(60, 40));
  const QImage shown = label->grab().toImage();
  // Scaled from 8 to 60 pixels, the colour border at column 4 moves to 4 * 7.5 = 30. The samples
  // at 5 and 55 lie far enough from it that smoothing cannot change them.
  EXPECT_EQ(shown.pixelColor(5, 20), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(55, 20), QColor(0, 0, 255));
  SetWindowPos(picture, nullptr, 0, 0, 30, 80, SWP_NOZORDER | SWP_NOMOVE);
  pump(10);
  EXPECT_EQ(label->pixmap().size(), QSize(30, 80));
  const QImage resized = label->grab().toImage();
  // At 30 x 80 the border is at column 15. Row 70 lies below the old height of 40, so it shows
  // that the picture was scaled again and not just cropped.
  EXPECT_EQ(resized.pixelColor(2, 70), QColor(255, 0, 0));
  EXPECT_EQ(resized.pixelColor(28, 70), QColor(0, 0, 255));
  DestroyWindow(picture);
  std::remove(path.c_str());
}

TEST_F(MessageQueue, QtInputBecomesPostedMessagesWithWindowsPacking) {
  lumdex::widgets::test::click(view, {12, 34}, Qt::LeftButton, Qt::ShiftModifier);
  // The release is the last message of the click that is checked for, so the press is in the list
  // once it has arrived.
  ASSERT_TRUE(pumpUntil([] { return !gotOf(WM_LBUTTONUP).empty(); }));
  const auto downs = gotOf(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, view);
  // The x coordinate goes in the low word and y in the high one: 34 * 65536 + 12 = 2228236.
  EXPECT_EQ(downs[0].lParam, MAKELPARAM(12, 34));
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_FALSE(gotOf(WM_SETCURSOR).empty());

  // Keys go to the focus window; their text becomes characters.
  SetFocus(view);
  // Drops the click and focus messages, so the key counts below start from zero.
  got.clear();
  lumdex::widgets::test::typeText(view, QStringLiteral("a1"));
  lumdex::widgets::test::pressKey(view, Qt::Key_Return);
  // A character comes after its key press, so three characters mean that the three presses are
  // recorded as well.
  ASSERT_TRUE(pumpUntil([] { return gotOf(WM_CHAR).size() >= 3; }));
  const auto chars = gotOf(WM_CHAR);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('1'));
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>(VK_RETURN));
  const auto keys = gotOf(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 3u);
  // The key message carries the virtual key, which is the capital letter even though the typed
  // character is a small "a".
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(VK_RETURN));
  // The low word of lParam is the repeat count, 1 for a single press.
  EXPECT_EQ(keys[2].lParam & 0xFFFF, 1);
}

// Nothing here calls the message pump: the posted message and the timer can arrive only if the
// binding serves its queue from within Qt's own loop.
TEST_F(MessageQueue, NestedQtLoopsServePostedMessagesAndTimers) {
  // A loop Qt runs itself (as QMenu and QMessageBox do) dispatches what is queued meanwhile.
  QEventLoop loop;
  // Runs once the loop has started, so both the post and the timer begin inside it.
  QTimer::singleShot(0, [&] {
    PostMessageW(view, WM_USER + 1, 0, 0);
    SetTimer(view, 7, 10, nullptr);
  });
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(gotOf(WM_USER + 1).size(), 1u);
  // The number of ticks in 300 ms depends on the machine, so only their presence is checked.
  EXPECT_FALSE(gotOf(WM_TIMER).empty());
  KillTimer(view, 7);
}

// Runs on the worker thread. SendMessageW returns only after the window's thread has handled the
// message, so the 200 sends arrive one at a time and in order.
DWORD setTimerFromWorker(void* window) {
  SetTimer(static_cast<HWND>(window), 102, 10, nullptr);
  for (int i = 0; i < 200; ++i)
    SendMessageW(static_cast<HWND>(window), WM_USER + 2, static_cast<WPARAM>(i), 0);
  return 0;
}

TEST_F(CrossThreadSend, TheUserInterfaceThreadServesWorkersWhileItWaitsInQt) {
  HANDLE worker = CreateThread(nullptr, 0, setTimerFromWorker, view, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  while (true) {
    // Waits for the end of the worker or for input, whichever comes first. A plain wait on the
    // thread handle would deadlock, since the worker in turn waits for this thread to handle its
    // sends.
    const DWORD result = MsgWaitForMultipleObjects(1, &worker, FALSE, 10000, QS_ALLINPUT);
    ASSERT_NE(result, WAIT_TIMEOUT);
    if (result == WAIT_OBJECT_0)
      break;
    pump();
  }
  CloseHandle(worker);
  const auto sends = gotOf(WM_USER + 2);
  // Exactly 200, with matching numbers below, rules out lost, repeated and reordered sends.
  ASSERT_EQ(sends.size(), 200u);
  for (std::size_t i = 0; i < sends.size(); ++i)
    ASSERT_EQ(sends[i].wParam, i);
  ASSERT_TRUE(pumpUntil([] { return !gotOf(WM_TIMER).empty(); }));
  EXPECT_EQ(gotOf(WM_TIMER)[0].wParam, 102u) << "the worker's timer ticks on the window's thread";
  KillTimer(view, 102);
}

// Checks the menu bar through Qt objects without opening a popup on screen: aboutToShow and
// trigger stand for what the user would do.
TEST_F(Menus, TheFrameMenuBarShowsTheMenuAndPostsItsCommands) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 57600, u"新建(&N)\tCtrl+N");
  AppendMenuW(file, MF_STRING | MF_GRAYED, 57616, u"最近的文件");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"文件(&F)");
  ASSERT_TRUE(SetMenu(frame, bar));
  pump(10);
  auto* menuBar = lumdex::widgets::widgetOf(frame)->window()->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions()[0]->text(), QString::fromUtf16(u"文件(&F)"));
  RECT client{};
  GetClientRect(frame, &client);
  // The frame was created 240 high and the bar's height comes off the client area, so no border or
  // title is counted in the window's size here.
  EXPECT_EQ(client.bottom, 240 - menuBar->sizeHint().height()) << "the menu bar is non-client";
  QMenu* popup = menuBar->actions()[0]->menu();
  ASSERT_NE(popup, nullptr);
  // Before the popup shows, its owner updates it.
  emit popup->aboutToShow();
  // The owner gets the message before the entries are read, which is its chance to change them.
  EXPECT_EQ(gotOf(WM_INITMENUPOPUP).size(), 1u);
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_FALSE(popup->actions()[1]->isEnabled());
  popup->actions()[0]->trigger();
  // The command is posted, not sent, so it arrives only while messages are pumped.
  ASSERT_TRUE(pumpUntil([] { return !gotOf(WM_COMMAND).empty(); }));
  // The high word is 0 for a command that comes from a menu.
  EXPECT_EQ(gotOf(WM_COMMAND)[0].wParam, MAKEWPARAM(57600, 0));
  // The menu is taken off the frame before it is destroyed, so the frame does not keep a dead
  // handle. Destroying the bar destroys its popup too.
  SetMenu(frame, nullptr);
  DestroyMenu(bar);
}

// A script entry may name a menu item by its command number or by its text; the two answers cover
// both forms. With the script used up, the menu counts as dismissed and gives 0.
TEST_F(Menus, PopupMenusAreAnsweredByTheScript) {
  const std::vector<std::u16string> answers{u"32800", u"缩小显示(&O)"};
  lumdex::user::setResponderForTesting(&answers, {});
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 32800, u"放大显示(&I)");
  AppendMenuW(popup, MF_STRING, 32801, u"缩小显示(&O)");
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, view, nullptr), 32800);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, view, nullptr), 32801);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, view, nullptr), 0) << "none left";
  // The responder was given the address of the local vector, so it is reset before the vector
  // goes.
  lumdex::user::setResponderForTesting(nullptr, {});
  DestroyMenu(popup);
}

TEST_F(Cursors, SetCursorShowsOnTheWidgetUnderTheMouse) {
  // The pointer must be over the view first, because SetCursor changes the widget that is under
  // the mouse.
  lumdex::widgets::test::moveMouse(view, {5, 5});
  pump(10);
  SetCursor(LoadCursorW(nullptr, IDC_CROSS));
  // Read without pumping: the shape has to change within the SetCursor call.
  EXPECT_EQ(lumdex::widgets::widgetOf(view)->cursor().shape(), Qt::CrossCursor);
  SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  EXPECT_EQ(lumdex::widgets::widgetOf(view)->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ClipboardApi, TextAndRegisteredFormatsReachTheDesktopClipboard) {
  const UINT effect = RegisterClipboardFormatW(u"Preferred DropEffect");
  ASSERT_TRUE(OpenClipboard(frame));
  EmptyClipboard();
  const char16_t text[] = u"图纸";
  // The size includes the terminating null, so the two characters take 6 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(block), text, sizeof text);
  GlobalUnlock(block);
  // From here the clipboard owns the block, which is why the test does not free it; the same holds
  // for the effect block below.
  SetClipboardData(CF_UNICODETEXT, block);
  const DWORD copy = 1;
  HGLOBAL effectBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof copy);
  std::memcpy(GlobalLock(effectBlock), &copy, sizeof copy);
  GlobalUnlock(effectBlock);
  SetClipboardData(effect, effectBlock);
  CloseClipboard();
  // Read after CloseClipboard, since that call is what hands the session's formats to the desktop.
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QString::fromUtf16(u"图纸"));
  EXPECT_EQ(mime->data(QStringLiteral("application/x-lumdex-cf-Preferred DropEffect")).size(), 4);
  // Text another program put there reads back as CF_UNICODETEXT.
  QApplication::clipboard()->setText(QStringLiteral("外部"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // The new text replaced the whole clipboard, so the format set before must be gone with it.
  EXPECT_FALSE(IsClipboardFormatAvailable(effect));
  ASSERT_TRUE(OpenClipboard(frame));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), u"外部");
  GlobalUnlock(data);
  CloseClipboard();
}

// Puts a file list with its drop effect on the clipboard, as the browser's cut and copy do.
void putFiles(HWND owner, const std::vector<std::u16string>& paths, DWORD effect) {
  // A fatal assertion leaves this helper only, not the calling test, and needs a function that
  // returns void.
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_HDROP, lumdex::user::makeDropFiles(paths, {0, 0}, false));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof effect);
  std::memcpy(GlobalLock(block), &effect, sizeof effect);
  GlobalUnlock(block);
  SetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"), block);
  CloseClipboard();
}

// The clipboard's file list and drop effect as the paste command reads them.
std::vector<std::u16string> pastedFiles(HWND owner, DWORD* effect) {
  std::vector<std::u16string> paths;
  *effect = 0;
  if (!OpenClipboard(owner))
    return paths;
  if (HANDLE list = GetClipboardData(CF_HDROP)) {
    // Asking twice must give the same handle: the block belongs to the clipboard, so callers
    // neither free it nor get a fresh copy.
    EXPECT_EQ(GetClipboardData(CF_HDROP), list) << "the clipboard keeps its block";
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(list, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char16_t name[260];
      DragQueryFileW(list, i, name, 260);
      paths.emplace_back(name);
    }
  }
  if (HANDLE block = GetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"))) {
    EXPECT_EQ(GlobalSize(block), 4u);
    std::memcpy(effect, GlobalLock(block), sizeof *effect);
    GlobalUnlock(block);
  }
  CloseClipboard();
  return paths;
}

// Writes a cut list, checks its desktop formats, and reads it back through the same calls a paste
// uses. A copy at the end shows which formats must differ.
TEST_F(HdropClipboard, FileListsBecomeTheDesktopsFormats) {
  putFiles(frame, {u"/tmp/图纸 1.dwg", u"/tmp/b.dxf"}, DROPEFFECT_MOVE);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  // The URIs hold the UTF-8 bytes in percent form: three for each Chinese character and %20 for
  // the space.
  const QByteArray uris = "file:///tmp/%E5%9B%BE%E7%BA%B8%201.dwg\r\nfile:///tmp/b.dxf";
  EXPECT_EQ(mime->data(QStringLiteral("text/uri-list")), uris + "\r\n");
  // This format starts with the action, separates with a bare line feed and has no line end after
  // the last URI, unlike text/uri-list above.
  EXPECT_EQ(mime->data(QStringLiteral("x-special/gnome-copied-files")),
            "cut\n" + QByteArray(uris).replace("\r\n", "\n"));
  EXPECT_EQ(mime->data(QStringLiteral("application/x-kde-cutselection")), "1");
  EXPECT_EQ(mime->text(), QString::fromUtf16(u"/tmp/图纸 1.dwg\n/tmp/b.dxf"));
  DWORD effect = 0;
  EXPECT_EQ(pastedFiles(frame, &effect),
            (std::vector<std::u16string>{u"/tmp/图纸 1.dwg", u"/tmp/b.dxf"}));
  EXPECT_EQ(effect, 2u);
  // The session's formats reach the desktop together at CloseClipboard; the session reads them.
  ASSERT_TRUE(OpenClipboard(frame));
  EmptyClipboard();
  SetClipboardData(CF_HDROP, lumdex::user::makeDropFiles({u"/tmp/c.dwg"}, {0, 0}, false));
  // Fetched again because the clipboard may have replaced its data. The session is still open, so
  // the desktop must not show the new list yet, while the calls below already read it.
  mime = QApplication::clipboard()->mimeData();
  EXPECT_FALSE(mime && mime->hasFormat(QStringLiteral("text/uri-list")));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
  HANDLE list = GetClipboardData(CF_HDROP);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(DragQueryFileW(list, 0xFFFFFFFFu, nullptr, 0), 1u);
  CloseClipboard();
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")),
            "file:///tmp/c.dwg\r\n");
  // A copy; names written with backslashes name the same files.
  static_assert(DROPEFFECT_NONE == 0 && DROPEFFECT_COPY == 1 && DROPEFFECT_MOVE == 2);
  putFiles(frame, {u"/tmp\\a.dwg"}, DROPEFFECT_COPY);
  mime = QApplication::clipboard()->mimeData();
  // The backslash in the input comes out as a slash in the URI.
  EXPECT_EQ(mime->data(QStringLiteral("x-special/gnome-copied-files")), "copy\nfile:///tmp/a.dwg");
  EXPECT_FALSE(mime->hasFormat(QStringLiteral("application/x-kde-cutselection")));
}

TEST_F(HdropClipboard, OtherProgramsFileListsPasteAsCopyOrMove) {
  // A row is one desktop format with the files and effect expected from it. A plain URI list holds
  // no action and so counts as a copy; its comment line and its http address are skipped. A file
  // URI is accepted with no host or with localhost, and a text is a file list only when it begins
  // with the nautilus marker.
  struct Row {
    const char* name;
    QString type;
    QByteArray data;
    std::vector<std::u16string> files;
    DWORD effect;
  } rows[] = {
      {"uri list",
       QStringLiteral("text/uri-list"),
       "# a comment\r\nhttp://127.0.0.1/x.dwg\r\nfile:///tmp/a%20b.dwg\r\n",
       {u"/tmp/a b.dwg"},
       1},
      {"gnome cut",
       QStringLiteral("x-special/gnome-copied-files"),
       "cut\nfile:///tmp/%E5%9B%BE.dxf\nfile://localhost/tmp/c.dwg",
       {u"/tmp/图.dxf", u"/tmp/c.dwg"},
       2},
      {"gnome copy",
       QStringLiteral("x-special/gnome-copied-files"),
       "copy\nfile:///tmp/c.dwg",
       {u"/tmp/c.dwg"},
       1},
      {"nautilus text",
       QStringLiteral("text/plain"),
       "x-special/nautilus-clipboard\ncut\nfile:///tmp/d.dwg\n",
       {u"/tmp/d.dwg"},
       2},
      {"other host", QStringLiteral("text/uri-list"), "file://elsewhere/tmp/e.dwg\r\n", {}, 0},
      {"plain text", QStringLiteral("text/plain"), "file:///tmp/f.dwg", {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* mime = new QMimeData;
    mime->setData(row.type, row.data);
    // The clipboard takes ownership of the object, so it is neither deleted here nor used again.
    QApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_HDROP), row.files.empty() ? FALSE : TRUE);
    EXPECT_EQ(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"Preferred DropEffect")),
              row.files.empty() ? FALSE : TRUE);
    DWORD effect = 0;
    EXPECT_EQ(pastedFiles(frame, &effect), row.files);
    // Rows without files expect 0, which is the value pastedFiles starts with when it finds no
    // effect block.
    EXPECT_EQ(effect, row.effect);
  }
}

TEST_F(DragAndDrop, DroppedFilesBecomeADropFilesMessage) {
  DragAcceptFiles(view, TRUE);
  QWidget* widget = lumdex::widgets::widgetOf(view);
  EXPECT_TRUE(widget->acceptDrops());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.dwg")),
                QUrl::fromLocalFile(QString::fromUtf16(u"/tmp/图纸.dxf"))});
  // Qt asks with an enter event whether a drop is welcome, so its acceptance is checked before the
  // drop is sent.
  QDragEnterEvent enter(QPoint(7, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(7, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  // sendEvent returns at once with the drop handled, but the window's message is posted and needs
  // pumping.
  ASSERT_TRUE(pumpUntil([] { return !gotOf(WM_DROPFILES).empty(); }));
  // The handle travels in wParam. The recording procedure does not release it, so the test does so
  // with DragFinish once it has read the names and the point.
  auto list = reinterpret_cast<HDROP>(gotOf(WM_DROPFILES)[0].wParam);
  EXPECT_EQ(DragQueryFileW(list, 0xFFFFFFFFu, nullptr, 0), 2u);
  char16_t name[64];
  DragQueryFileW(list, 1, name, 64);
  EXPECT_EQ(std::u16string(name), u"/tmp/图纸.dxf");
  POINT point{};
  DragQueryPoint(list, &point);
  EXPECT_EQ(point.x, 7);
  DragFinish(list);
}

TEST_F(MessageBoxResponder, WorkerBoxesAreAnsweredWithoutAPerson) {
  const std::vector<std::u16string> answers{u"IDYES"};
  lumdex::user::setResponderForTesting(&answers, {});
  int answer = 0;
  // The box opens on a thread that has no windows, while this thread stands in join and pumps
  // nothing. The answer therefore has to come from the script without the user interface thread;
  // otherwise join would not return.
  std::thread worker([&] { answer = MessageBoxW(nullptr, u"覆盖？", u"转换", MB_YESNO); });
  worker.join();
  EXPECT_EQ(answer, IDYES);
  // The one scripted answer is used up, and an OK/Cancel box then returns IDOK, unlike a popup
  // menu, which returns 0.
  EXPECT_EQ(MessageBoxW(frame, u"none left", u"转换", MB_OKCANCEL), IDOK);
  lumdex::user::setResponderForTesting(nullptr, {});
}

TEST_F(WindowObjects, ClosingTheFramePostsTheSystemCloseAndDestroys) {
  // Closes through Qt, as the title bar's button would. The request travels as messages, so the
  // window is still there when this call returns and goes only while the test pumps.
  lumdex::widgets::widgetOf(frame)->window()->close();
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(frame); }));
  // The list is separate from the window, so its messages can be read after the frame is
  // destroyed.
  EXPECT_FALSE(gotOf(WM_CLOSE).empty());
  EXPECT_FALSE(gotOf(WM_DESTROY).empty());
}

} // namespace
