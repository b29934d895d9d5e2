/*
 * Tests a feature-pack frame window from outside: its saved workspace, its groups of document
 * tabs, full screen and its dockable panes. Each test gets a new frame over a cleaned state, acts
 * through the framework's calls, window messages or the Qt widgets, and then checks that both
 * sides agree. Many effects arrive through the event loop, so tests pump it before they look. A
 * restart is played by saving the state, destroying the frame and making another, which loads what
 * was saved. Dialogs are answered from a script that must be filled before the command that opens
 * them.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/mfc/AfxMdiGroups.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"
#include "platform/win32/registry/WinRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace fptest;
using lumdex::widgets::test::pump;
using lumdex::widgets::test::pumpUntil;

class FrameFixture : public ::testing::Test {
protected:
  // The state is cleaned before the frame is made because making a frame restores whatever was
  // saved. The other way round, a pane hidden by one test would start hidden in the next.
  void SetUp() override {
    testApp().StartForTest();
    testApp().CleanState();
    frame = makeFrame();
    ASSERT_NE(frame, nullptr);
  }
  // The documents close while the frame that holds their child windows still exists, so the frame
  // goes last.
  void TearDown() override {
    script.reset();
    testApp().CloseAllDocuments(TRUE);
    destroyFrame(frame);
  }
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string logText() { return script.logText(); }
  // Passing false only looks the main window up and does not make one, so the result can be null
  // and the tests assert on it.
  QMainWindow* mainWindow() { return lumdex::featurepack::mainWindowOf(frame->m_hWnd, false); }
  // Null when the pane's presenter is not a dock widget, because qobject_cast checks the type at
  // run time.
  QDockWidget* dockOf(CBasePane& pane) { return qobject_cast<QDockWidget*>(pane.GetPresenter()); }
  // A snapshot in the frame's list order. Splitting and merging change the list, so take a new one
  // after such a step. GetNext returns the current entry and moves the position on; it becomes
  // null after the last one, which ends the loop.
  std::vector<CMFCTabCtrl*> groups() {
    std::vector<CMFCTabCtrl*> result;
    const CObList& list = frame->GetMDITabGroups();
    for (POSITION position = list.GetHeadPosition(); position;)
      result.push_back(static_cast<CMFCTabCtrl*>(list.GetNext(position)));
    return result;
  }
  std::vector<CString> titlesOf(CMFCTabCtrl* tabs) {
    std::vector<CString> titles;
    for (int i = 0; i < tabs->GetTabsNum(); ++i) {
      CString label;
      tabs->GetTabLabel(i, label);
      titles.push_back(label);
    }
    return titles;
  }
  // Tests that play a restart replace this pointer, and TearDown destroys the frame it holds at
  // the end.
  CFeatureFrame* frame = nullptr;
  lumdex::widgets::test::AnswerScript script;
};

using WorkspaceState = FrameFixture;
using MdiTabGroups = FrameFixture;
using FullScreen = FrameFixture;
using DockablePanes = FrameFixture;

// The suite names are aliases of one fixture class, so the tests share its setup yet are reported
// under separate names. This one writes through the application's calls, reads back the same way,
// then reads the registry directly to pin where and as what type the values are stored.
TEST_F(WorkspaceState, ValuesLiveUnderTheApplicationsWorkspaceKey) {
  CFeatureTestApp& app = testApp();
  EXPECT_EQ(CString(app.GetRegistryBase()), CString(u"Workspace"));
  EXPECT_TRUE(app.WriteInt(u"ApplicationLook", 216));
  EXPECT_TRUE(app.WriteString(u"LastFolder", u"/home/用户/图纸"));
  // The zero inside and the 255 show that the length given is what counts and that bytes come back
  // unchanged; a blob ended at its first zero would be one byte long.
  BYTE bytes[] = {1, 0, 255, 7};
  EXPECT_TRUE(app.WriteBinary(u"Blob", bytes, 4));
  EXPECT_EQ(app.GetInt(u"ApplicationLook"), 216);
  // A missing value gives the caller's default, here -3.
  EXPECT_EQ(app.GetInt(u"Missing", -3), -3);
  EXPECT_EQ(app.GetString(u"LastFolder"), CString(u"/home/用户/图纸"));
  BYTE* read = nullptr;
  UINT count = 0;
  ASSERT_TRUE(app.GetBinary(u"Blob", &read, &count));
  // GetBinary hands over an array the caller must delete[]. The pointer takes it before the next
  // ASSERT, which would otherwise leave the test and leak it.
  std::unique_ptr<BYTE[]> owned(read);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<BYTE>(read, read + 4), std::vector<BYTE>(bytes, bytes + 4));
  EXPECT_TRUE(app.WriteSectionInt(u"Panes", u"Width", 230));
  EXPECT_EQ(app.GetSectionInt(u"Panes", u"Width"), 230);
  // The values are the registry's, at HKCU\Software\<key>\<application>\Workspace.
  HKEY key = nullptr;
  const CString path = CString(u"Software\\Quenrix\\") + app.m_pszProfileName + u"\\Workspace";
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD value = 0;
  // RegQueryValueExW reads the buffer's size from here and writes back the bytes stored, so it
  // must be set before the call.
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"ApplicationLook", nullptr, &type,
                             reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 216u);
  RegCloseKey(key);
}

TEST_F(WorkspaceState, AHiddenPaneIsHiddenAtTheNextStart) {
  // The counter belongs to the application and outlives the frames, so the test compares with a
  // starting value: one more frame must add exactly one.
  const int preLoads = testApp().preLoads;
  ASSERT_TRUE(frame->m_wndOutput.IsVisible());
  frame->ShowPane(&frame->m_wndOutput, FALSE, FALSE, FALSE);
  EXPECT_FALSE(frame->m_wndOutput.IsVisible());
  // The layout is read from the living frame, so the save comes before destroyFrame.
  ASSERT_TRUE(testApp().SaveState(frame));
  BYTE* data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(testApp().GetBinary(u"FrameLayout", &data, &bytes));
  delete[] data;
  EXPECT_GT(bytes, 16u);
  destroyFrame(frame);

  frame = makeFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(testApp().preLoads, preLoads + 1) << "the application's menus come before the state";
  EXPECT_FALSE(frame->m_wndOutput.IsVisible());
  EXPECT_TRUE(dockOf(frame->m_wndOutput)->isHidden());
  // The other bars must still show; otherwise a restore that hid everything would pass too.
  EXPECT_TRUE(frame->m_wndFiles.IsVisible());
  EXPECT_TRUE(frame->m_wndToolBar.IsVisible());
}

// Compares only the size, 720 by 530 if the window took what it was given; the position is not
// checked here.
TEST_F(WorkspaceState, APlacementComesBack) {
  frame->SetWindowPos(nullptr, 60, 40, 720, 530, SWP_NOZORDER);
  pump(5);
  CRect before;
  frame->GetWindowRect(&before);
  ASSERT_TRUE(testApp().SaveState(frame));
  destroyFrame(frame);
  frame = makeFrame();
  ASSERT_NE(frame, nullptr);
  CRect after;
  frame->GetWindowRect(&after);
  EXPECT_EQ(after.Size(), before.Size());
}

// Saves a window at four places and restarts after each. If the available area were 800 by 600 at
// the origin, right() would be 799 and bottom() 599. The first window would then start at x 1199
// and the third at y 609, both outside, while the last at (749, 549) would still show 51 by 51
// pixels and keep its placement.
TEST_F(WorkspaceState, APlacementOnNoScreenIsCentredOnThePrimaryScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Measured while no state is saved, so this is the size a frame falls back to when its placement
  // is rejected.
  CRect defaultRect;
  frame->GetWindowRect(&defaultRect);
  const struct {
    QPoint at;
    bool kept;
  } cases[] = {
      {QPoint(area.right() + 400, area.top()), false},
      {QPoint(area.left() - 5000, area.top() - 5000), false},
      {QPoint(area.left(), area.bottom() + 10), false},
      {QPoint(area.right() - 50, area.bottom() - 50), true}, // a corner still shows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
    frame->SetWindowPos(nullptr, c.at.x(), c.at.y(), 320, 240, SWP_NOZORDER);
    pump(5);
    ASSERT_TRUE(testApp().SaveState(frame));
    destroyFrame(frame);
    frame = makeFrame();
    ASSERT_NE(frame, nullptr);
    CRect after;
    frame->GetWindowRect(&after);
    if (c.kept) {
      EXPECT_EQ(after.Size(), CSize(320, 240));
      EXPECT_TRUE(area.intersects(QRect(after.left, after.top, after.Width(), after.Height())));
    } else {
      EXPECT_EQ(after.Size(), defaultRect.Size());
      const QPoint centre((after.left + after.right) / 2, (after.top + after.bottom) / 2);
      // Two pixels are allowed because the two kinds of rectangle count their edges differently. A
      // CRect from 0 to 320 has its middle at 160, while a QRect 320 wide ends at 319 and has its
      // middle at 159. That can cost one pixel on each axis.
      EXPECT_LE((centre - area.center()).manhattanLength(), 2);
    }
  }
}

// Saves a real state with the output pane hidden, then offers three damaged blobs. The pane being
// visible afterwards proves that nothing was taken from the blob, since the good state would have
// hidden it.
TEST_F(WorkspaceState, AStateThatDoesNotRestoreIsIgnored) {
  frame->ShowPane(&frame->m_wndOutput, FALSE, FALSE, FALSE);
  ASSERT_TRUE(testApp().SaveState(frame));
  BYTE* data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(testApp().GetBinary(u"FrameLayout", &data, &bytes));
  const std::vector<BYTE> good(data, data + bytes);
  delete[] data;
  destroyFrame(frame);

  std::vector<BYTE> flipped = good;
  // XOR with a non-zero mask is sure to change the byte. The length stays right, so only a look at
  // the content can tell this blob from the good one.
  flipped[flipped.size() - 3] ^= 0x5A;
  const std::vector<BYTE> cases[] = {
      {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'},
      std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
      flipped,
  };
  for (const std::vector<BYTE>& blob : cases) {
    // Clears what the earlier save or the previous round left, so that the frame finds only the
    // damaged values.
    testApp().CleanState();
    testApp().WriteBinary(u"FrameLayout", const_cast<BYTE*>(blob.data()),
                          static_cast<UINT>(blob.size()));
    testApp().WriteBinary(u"FramePlacement", const_cast<BYTE*>(blob.data()),
                          static_cast<UINT>(blob.size()));
    frame = makeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->m_wndOutput.IsVisible()) << "the default layout stays";
    EXPECT_TRUE(frame->m_wndFiles.IsVisible());
    // The frame already tried to load while it was made; asking again shows that the failure is
    // also reported to the caller.
    EXPECT_FALSE(testApp().LoadState(frame));
    destroyFrame(frame);
  }
  // The loop destroyed its last frame, and TearDown needs a living one to destroy.
  frame = makeFrame();
}

// The application's split command: with two or more groups each later group's active window goes
// back into the first; with one group of three or more tabs the last tab goes into a new group.
void toggleSplit(CFeatureFrame* frame, bool vertical) {
  const CObList& groups = frame->GetMDITabGroups();
  if (groups.GetCount() >= 2) {
    // The windows are gathered first because each move below changes the list of groups, which
    // would upset a walk over it. The GetNext before the loop skips the first group, where they
    // are going.
    std::vector<CWnd*> actives;
    POSITION position = groups.GetHeadPosition();
    groups.GetNext(position);
    while (position)
      actives.push_back(static_cast<CMFCTabCtrl*>(groups.GetNext(position))->GetActiveWnd());
    for (CWnd* window : actives) {
      // MDITabMoveToNextGroup moves the active window, so this one is activated first; FALSE moves
      // it towards the previous group. From the third group it takes two moves until the active
      // group is the head of the list. The limit of eight ends the loop if a move has no effect.
      // Only a group's active window is moved, so a group with more tabs keeps the others.
      frame->MDIActivate(window);
      // Back group by group to the first.
      for (int step = 0; step < 8 && frame->GetMDITabGroups().GetHead() != &frame->GetMDITabs();
           ++step)
        frame->MDITabMoveToNextGroup(FALSE);
    }
    return;
  }
  CMFCTabCtrl& first = frame->GetMDITabs();
  // With three tabs the split leaves two and one; with fewer nothing is done.
  if (first.GetTabsNum() < 3)
    return;
  // MDITabNewGroup takes the active window into the new group, so the last tab is made active
  // first.
  frame->MDIActivate(first.GetTabWnd(first.GetTabsNum() - 1));
  frame->MDITabNewGroup(vertical);
}

TEST_F(MdiTabGroups, SplittingTwiceMergesAndTheOtherOrientationSplitsAgain) {
  ASSERT_NE(openDocument(u"甲"), nullptr);
  ASSERT_NE(openDocument(u"乙"), nullptr);
  // Two tabs: nothing happens.
  toggleSplit(frame, true);
  ASSERT_EQ(groups().size(), 1u);
  ASSERT_NE(openDocument(u"丙"), nullptr);
  EXPECT_EQ(groups()[0]->GetTabsNum(), 3);

  toggleSplit(frame, true);
  std::vector<CMFCTabCtrl*> split = groups();
  ASSERT_EQ(split.size(), 2u);
  EXPECT_TRUE(lumdex::mfc::mdiGroupsVertical(frame->m_hWndMDIClient)) << "side by side";
  EXPECT_EQ(titlesOf(split[0]), (std::vector<CString>{u"甲", u"乙"}));
  EXPECT_EQ(titlesOf(split[1]), (std::vector<CString>{u"丙"}));
  EXPECT_EQ(&frame->GetMDITabs(), split[1]) << "the moved window stays active";
  // The groups lie beside each other.
  CRect left;
  CRect right;
  split[0]->GetWindowRect(&left);
  split[1]->GetWindowRect(&right);
  EXPECT_GE(right.left, left.right - 1);

  toggleSplit(frame, true);
  std::vector<CMFCTabCtrl*> merged = groups();
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0]->GetTabsNum(), 3);

  // Three toggles follow each other: split side by side, merge into one group, split one below the
  // other. The orientation argument has no effect on the merging one.
  toggleSplit(frame, true);
  ASSERT_EQ(groups().size(), 2u);
  // The other orientation: merge first, then split one below the other.
  toggleSplit(frame, false);
  toggleSplit(frame, false);
  // Taken again because the merge ended the earlier grouping and the old pointers cannot be relied
  // on.
  split = groups();
  ASSERT_EQ(split.size(), 2u);
  EXPECT_FALSE(lumdex::mfc::mdiGroupsVertical(frame->m_hWndMDIClient));
  CRect top;
  CRect bottom;
  split[0]->GetWindowRect(&top);
  split[1]->GetWindowRect(&bottom);
  EXPECT_GE(bottom.top, top.top + 1);
  // A new group of the other orientation is refused while the groups lie this way.
  frame->MDIActivate(split[0]->GetTabWnd(0));
  // The active group holds two of the three tabs, so a window could be spared; the count stays at
  // two because of the orientation.
  frame->MDITabNewGroup(TRUE);
  EXPECT_EQ(groups().size(), 2u);
}

TEST_F(MdiTabGroups, TheFrameIsAskedBeforeEveryChangeAndMayRefuse) {
  openDocument(u"甲");
  openDocument(u"乙");
  openDocument(u"丙");
  toggleSplit(frame, true);
  std::vector<CMFCTabCtrl*> both = groups();
  ASSERT_EQ(both.size(), 2u);
  ASSERT_EQ(both[0]->GetTabsNum(), 2);
  ASSERT_EQ(both[0]->GetActiveTab(), 1);

  // Opening the documents and splitting also changed tabs, so the records are emptied to hold only
  // what follows.
  frame->changing.clear();
  frame->changed.clear();
  // Makes the frame answer non-zero when asked about the first group. The change must then be
  // asked about once, with the new index 0, and never be reported as done.
  frame->refuseFirstGroup = 1;
  EXPECT_FALSE(both[0]->SetActiveTab(0));
  EXPECT_EQ(both[0]->GetActiveTab(), 1) << "a non-zero answer keeps the tab";
  ASSERT_EQ(frame->changing.size(), 1u);
  EXPECT_EQ(frame->changing[0].first, 0);
  EXPECT_EQ(frame->changing[0].second, both[0]) << "lParam is the group's tab control";
  EXPECT_TRUE(frame->changed.empty());
  // A click on the tab is refused the same way.
  auto* bar = lumdex::widgets::widgetOf(both[0]->m_hWnd)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  // Changes the tab in the Qt bar itself instead of through the tab control. The bar has then
  // already moved on, so a refusal must also set it back, which the check of currentIndex covers.
  bar->setCurrentIndex(0);
  pump(5);
  EXPECT_EQ(both[0]->GetActiveTab(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);

  frame->refuseFirstGroup = 0;
  EXPECT_TRUE(both[0]->SetActiveTab(0));
  EXPECT_EQ(both[0]->GetActiveTab(), 0);
  CString title;
  both[0]->GetActiveWnd()->GetWindowText(title);
  EXPECT_EQ(title, CString(u"甲"));
  // One report for the one accepted change, carrying the new index; the refused attempts left
  // none.
  EXPECT_EQ(frame->changed, std::vector<int>{0});
  // The group has only the indexes 0 and 1, so 5 is turned down.
  EXPECT_FALSE(both[0]->SetActiveTab(5));
}

TEST_F(MdiTabGroups, TabsFollowTheWindowsAndTheirCloseBoxes) {
  CFeatureChild* first = openDocument(u"甲");
  CFeatureChild* second = openDocument(u"乙");
  ASSERT_TRUE(first && second);
  CMFCTabCtrl& tabs = frame->GetMDITabs();
  EXPECT_EQ(tabs.GetTabsNum(), 2);
  // A hidden child leaves the tabs, shown it comes back.
  second->ShowWindow(SW_HIDE);
  EXPECT_EQ(frame->GetMDITabs().GetTabsNum(), 1);
  second->ShowWindow(SW_SHOW);
  EXPECT_EQ(frame->GetMDITabs().GetTabsNum(), 2);
  // A child whose system menu greys its close item is not closed from its tab.
  frame->MDIActivate(second);
  auto* bar = lumdex::widgets::widgetOf(frame->GetMDITabs().m_hWnd)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ::EnableMenuItem(::GetSystemMenu(second->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // Emits the signal the bar sends when a tab's close box is clicked; index 1 is the second
  // document. The pumping gives a wrongly accepted close time to happen before the window is
  // checked.
  emit bar->tabCloseRequested(1);
  pump(10);
  EXPECT_TRUE(::IsWindow(second->m_hWnd));
  ::EnableMenuItem(::GetSystemMenu(second->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  // The handle is copied because the child frame's object may go away with its window, after which
  // `second` must not be used. IsWindow can still be asked about the old handle.
  const HWND closing = second->m_hWnd;
  emit bar->tabCloseRequested(1);
  EXPECT_TRUE(pumpUntil([&] { return !::IsWindow(closing); }));
  EXPECT_EQ(frame->GetMDITabs().GetTabsNum(), 1);
}

// The dark pixels of a picture (the text, whatever the tab's colour) as a mask.
QImage inkOf(const QImage& picture) {
  QImage mask(picture.size(), QImage::Format_Mono);
  // A new QImage holds undefined pixels; without the fill two masks of the same text could differ
  // by chance.
  mask.fill(0);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 110)
        mask.setPixel(x, y, 1);
  return mask;
}

// Ten windows whose names share a long beginning, in tabs too narrow for the names: every tab
// shows its own end (no two inactive tabs look alike) and its tip is the whole name.
TEST_F(MdiTabGroups, NarrowTabsKeepTheEndsOfTheirNames) {
  std::vector<std::u16string> names;
  // Pads to two digits: 7 gives "test-drawing-07.dwg" and 10 gives "test-drawing-10.dwg". The
  // names have equal length and differ only in the digits near the end.
  for (int i = 1; i <= 10; ++i)
    names.push_back(u"test-drawing-" + std::u16string(i < 10 ? u"0" : u"") +
                    (i < 10 ? std::u16string(1, char16_t(u'0' + i)) : std::u16string(u"10")) +
                    u".dwg");
  for (const std::u16string& name : names)
    ASSERT_NE(openDocument(name.c_str()), nullptr);
  frame->SetWindowPos(nullptr, 0, 0, 1100, 500, SWP_NOZORDER | SWP_NOMOVE);
  pump(10);
  auto* bar = lumdex::widgets::widgetOf(frame->GetMDITabs().m_hWnd)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 10);
  const QImage strip = bar->grab().toImage();
  // Only inactive tabs lying wholly inside the bar are gathered, since the current tab is painted
  // differently. The cut drops 4 pixels at the left, top and right and 8 at the bottom, so that
  // mainly the text is compared and not the tab's border.
  std::vector<QImage> inactive;
  for (int i = 0; i < bar->count(); ++i) {
    EXPECT_EQ(bar->tabToolTip(i), QString::fromStdU16String(names[std::size_t(i)]));
    const QRect tab = bar->tabRect(i);
    // A precondition: if the whole name fitted, differing pictures would say nothing about how a
    // name is shortened.
    ASSERT_LT(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
        << "the tab is narrower than its name";
    // Tabs scrolled out of the bar show nothing.
    if (i != bar->currentIndex() && tab.left() >= 0 && tab.right() < bar->width())
      inactive.push_back(inkOf(strip.copy(tab.adjusted(4, 4, -4, -8))));
  }
  ASSERT_GE(inactive.size(), 3u);
  // Starting at a + 1 compares each pair once and no picture with itself; nine pictures would give
  // 36 comparisons.
  for (std::size_t a = 0; a < inactive.size(); ++a)
    for (std::size_t b = a + 1; b < inactive.size(); ++b)
      EXPECT_NE(inactive[a], inactive[b]) << "tabs " << a << " and " << b << " look alike";
}

TEST_F(MdiTabGroups, TheWindowsDialogActivatesAndCloses) {
  CFeatureChild* first = openDocument(u"甲");
  CFeatureChild* second = openDocument(u"乙");
  ASSERT_TRUE(first && second);
  // Its menu item follows the new-window item of the document menus.
  HMENU shared = testApp().m_pTemplate->m_hMenuShared;
  EXPECT_NE(::GetMenuState(shared, ID_WINDOWS, MF_BYCOMMAND), static_cast<UINT>(-1));
  // Each dialog uses up one answer, in order: the first command activates entry 0, the second
  // closes entry 1.
  answer({u"activate 0", u"close 1"});
  frame->SendMessage(WM_COMMAND, ID_WINDOWS);
  EXPECT_EQ(frame->MDIGetActive(), first);
  const HWND closing = second->m_hWnd;
  frame->SendMessage(WM_COMMAND, ID_WINDOWS);
  EXPECT_TRUE(pumpUntil([&] { return !::IsWindow(closing); }));
  const std::string logged = logText();
  // The log writes a line break inside a field as a backslash and an n, so the two window names
  // are joined by those two characters.
  EXPECT_NE(logged.find("WindowsDialog\t窗口\t甲\\n乙"), std::string::npos) << logged;
}

TEST_F(MdiTabGroups, APreviewShowsInItsChildFrameAndEndsWithIt) {
  CFeatureChild* child = openDocument(u"甲");
  ASSERT_NE(child, nullptr);
  auto* view = static_cast<CView*>(child->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(child->IsPrintPreview());
  AFXPrintPreview(view);
  EXPECT_TRUE(child->IsPrintPreview());
  // The preview opens inside the child and adds no window of its own to the tabs.
  EXPECT_EQ(frame->GetMDITabs().GetTabsNum(), 1) << "the child stays one tab";
  const HWND closing = child->m_hWnd;
  child->SendMessage(WM_CLOSE);
  EXPECT_TRUE(pumpUntil([&] { return !::IsWindow(closing); }));
}

TEST_F(FullScreen, BarsHideAndTheButtonLeaves) {
  openDocument(u"甲");
  // Hidden before full screen starts, so that leaving it can be checked to bring back only the
  // bars that full screen itself took away.
  frame->ShowPane(&frame->m_wndOutput, FALSE, FALSE, FALSE);
  QWidget* top = lumdex::widgets::widgetOf(frame->m_hWnd)->window();
  frame->SendMessage(WM_COMMAND, ID_FULLSCREEN);
  pump(5);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_TRUE(top->isFullScreen());
  EXPECT_FALSE(frame->m_wndFiles.IsVisible());
  EXPECT_FALSE(frame->m_wndToolBar.IsVisible());
  EXPECT_FALSE(frame->m_wndStatusBar.IsVisible());
  EXPECT_FALSE(frame->m_wndMenuBar.IsVisible()) << "the main menu is off in full screen";
  QToolButton* leave = nullptr;
  // The button to leave is a top-level window of its own and not a child of the frame, so it is
  // searched for among the application's windows by object name, and only while visible.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("fullScreenButton") && widget->isVisible())
      leave = qobject_cast<QToolButton*>(widget);
  }
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->text(), QStringLiteral("关闭全屏显示"));
  leave->click();
  pump(10);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_FALSE(top->isFullScreen());
  EXPECT_TRUE(frame->m_wndFiles.IsVisible());
  EXPECT_TRUE(frame->m_wndToolBar.IsVisible());
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  EXPECT_TRUE(frame->m_wndMenuBar.IsVisible());
  EXPECT_FALSE(frame->m_wndOutput.IsVisible()) << "a pane hidden before stays hidden";
}

// Follows two panes through their life and checks each step twice, on the pane and on its dock
// widget. The dock pointers are fetched once and used to the end, so a pane must keep the same
// dock while it hides, floats and moves.
TEST_F(DockablePanes, PanesDockShowHideFloatAndTab) {
  QMainWindow* main = mainWindow();
  ASSERT_NE(main, nullptr);
  QDockWidget* files = dockOf(frame->m_wndFiles);
  QDockWidget* output = dockOf(frame->m_wndOutput);
  ASSERT_TRUE(files && output);
  EXPECT_EQ(files->windowTitle(), QStringLiteral("文件"));
  EXPECT_EQ(main->dockWidgetArea(files), Qt::LeftDockWidgetArea);
  EXPECT_EQ(main->dockWidgetArea(output), Qt::BottomDockWidgetArea);
  EXPECT_EQ(frame->GetPane(ID_FILES_PANE), &frame->m_wndFiles);
  EXPECT_EQ(frame->m_wndFiles.GetDockSiteFrameWnd(), frame);
  // The pane's window fills its dock.
  CRect client;
  frame->m_wndFiles.GetClientRect(&client);
  EXPECT_GT(client.Width(), 50);
  EXPECT_GT(client.Height(), 50);
  // Lets the dock's layout settle and reach the pane's window before the sizes are compared
  // exactly.
  pump(5);
  frame->m_wndFiles.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(files->widget()->width(), files->widget()->height()))
      << "the window follows the dock's layout";

  frame->m_wndFiles.ShowPane(FALSE, FALSE, FALSE);
  EXPECT_FALSE(frame->m_wndFiles.IsVisible());
  EXPECT_TRUE(files->isHidden());
  frame->m_wndFiles.ShowPane(TRUE, FALSE, TRUE);
  EXPECT_TRUE(frame->m_wndFiles.IsVisible());
  EXPECT_FALSE(files->isHidden());
  // Closing the dock hides the pane.
  files->close();
  pump(5);
  EXPECT_FALSE(frame->m_wndFiles.IsVisible());
  // Shown again because the output pane is tabbed onto this one below.
  frame->m_wndFiles.ShowPane(TRUE, FALSE, FALSE);

  frame->m_wndOutput.SetWindowText(u"输出 - 批处理");
  EXPECT_EQ(output->windowTitle(), QStringLiteral("输出 - 批处理"));
  EXPECT_TRUE(frame->m_wndOutput.FloatPane(CRect(100, 100, 400, 300)));
  EXPECT_TRUE(frame->m_wndOutput.IsFloating());
  // Docking ends the floating state and puts the pane on the right, not back at the bottom where
  // it began.
  EXPECT_TRUE(frame->m_wndOutput.DockToFrameWindow(CBRS_ALIGN_RIGHT));
  EXPECT_FALSE(frame->m_wndOutput.IsFloating());
  EXPECT_EQ(main->dockWidgetArea(output), Qt::RightDockWidgetArea);
  EXPECT_TRUE(frame->m_wndOutput.AttachToTabWnd(&frame->m_wndFiles));
  EXPECT_TRUE(main->tabifiedDockWidgets(files).contains(output));
}

TEST_F(DockablePanes, ThePaneMenuListsTheBarsAndCustomises) {
  QMainWindow* main = mainWindow();
  ASSERT_NE(main, nullptr);
  // createPopupMenu hands its menu to the caller, so the test deletes it.
  std::unique_ptr<QMenu> menu(main->createPopupMenu());
  ASSERT_NE(menu, nullptr);
  QStringList names;
  QAction* outputItem = nullptr;
  for (QAction* action : menu->actions()) {
    names << action->text();
    if (action->text() == QStringLiteral("输出"))
      outputItem = action;
  }
  EXPECT_TRUE(names.contains(QStringLiteral("标准")));
  EXPECT_TRUE(names.contains(QStringLiteral("文件")));
  EXPECT_EQ(names.last(), QStringLiteral("自定义..."));
  ASSERT_NE(outputItem, nullptr);
  EXPECT_TRUE(outputItem->isChecked());
  // Triggering a checked item unchecks it, as a click would, and the pane must follow.
  outputItem->trigger();
  EXPECT_FALSE(frame->m_wndOutput.IsVisible());
  // The status bar's view command shows and hides it, with its check mark.
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame->m_wndStatusBar.IsVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  // The customise command opens the customise dialog.
  answer({u"Cancel"});
  // The answer is queued before the command because the dialog runs inside this call; when it
  // returns, the dialog is closed and logged.
  frame->SendMessage(WM_COMMAND, ID_CUSTOMIZE);
  EXPECT_NE(logText().find("自定义"), std::string::npos) << logText();
}

} // namespace
