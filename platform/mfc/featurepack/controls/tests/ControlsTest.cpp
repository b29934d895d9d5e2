/*
 * Drives the feature pack's controls inside a real host window and checks both what the MFC-style
 * objects answer and what their Qt widgets show. Each test builds its control as a child of the
 * fixture's host, acts through the control's methods or through the widget as a user would, and
 * then reads the messages the host recorded. Menus, popups and modal dialogs get their answers
 * from a script filled beforehand and used in order. Posted messages arrive only when the event
 * loop is pumped, so checks on them come after a pump. The tests destroy their control's window
 * before the fixture takes down the host.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/user/WinResources.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace {

using namespace fptest;
using lumdex::widgets::test::pump;

// The host's message map names the tree, colour and link ids, so those controls must be created
// with exactly these or their notifications go uncounted.
constexpr int IDC_TABS = 2001;
constexpr int IDC_LIST = 2002;
constexpr int IDC_TREE = 2003;
constexpr int IDC_GRID = 2004;
constexpr int IDC_COLOR = 2005;
constexpr int IDC_LINK = 2006;

// Compares each channel by itself, so one channel out of range is enough to fail: with the default
// tolerance, 247 still passes for an expected 255 and 246 doesn't.
bool near(const QColor& colour, COLORREF expected, int tolerance = 8) {
  return std::abs(colour.red() - GetRValue(expected)) <= tolerance &&
         std::abs(colour.green() - GetGValue(expected)) <= tolerance &&
         std::abs(colour.blue() - GetBValue(expected)) <= tolerance;
}

// The window the controls live in: it records what they tell it.
class CHostWnd : public CWnd {
public:
  // The host is itself visible because IsWindowVisible also looks at the parents: under a hidden
  // host no page could count as shown.
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(0), u"控件", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, 640, 480), nullptr, 0);
  }
  // Records the question even when the answer is a refusal, so a test can tell "asked and refused"
  // from "never asked". Any nonzero value of refuse keeps the old tab.
  afx_msg LRESULT OnChangingTab(WPARAM wParam, LPARAM lParam) {
    changing.emplace_back(static_cast<int>(wParam), reinterpret_cast<CWnd*>(lParam));
    return refuse;
  }
  afx_msg LRESULT OnChangedTab(WPARAM wParam, LPARAM) {
    changed.push_back(static_cast<int>(wParam));
    return 0;
  }
  // The parameters are the old and the new index of the moved tab.
  afx_msg LRESULT OnMovedTab(WPARAM wParam, LPARAM lParam) {
    moved.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
  }
  // The tree posts this message, so it is recorded only after a pump.
  afx_msg LRESULT OnShellCommand(WPARAM wParam, LPARAM) {
    shellCommands.push_back(static_cast<UINT>(wParam));
    return 0;
  }
  afx_msg void OnColor() { ++colourClicks; }
  afx_msg void OnLink() { ++linkClicks; }
  // Counts the selection changes that get past the tree to its parent; the tree's own count is
  // kept in CCountingShellTree.
  afx_msg void OnTreeSelected(NMHDR*, LRESULT* result) {
    ++parentSelections;
    *result = 0;
  }
  LRESULT refuse = 0;
  std::vector<std::pair<int, CWnd*>> changing;
  std::vector<int> changed;
  std::vector<std::pair<int, int>> moved;
  std::vector<UINT> shellCommands;
  int colourClicks = 0;
  int linkClicks = 0;
  int parentSelections = 0;
  DECLARE_MESSAGE_MAP()
};

// The tab and shell messages get their numbers at run time from their registration, so they need
// the registered form of the map entry.
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGING_ACTIVE_TAB, &CHostWnd::OnChangingTab)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, &CHostWnd::OnChangedTab)
ON_REGISTERED_MESSAGE(AFX_WM_ON_MOVE_TAB, &CHostWnd::OnMovedTab)
ON_REGISTERED_MESSAGE(AFX_WM_ON_AFTER_SHELL_COMMAND, &CHostWnd::OnShellCommand)
ON_BN_CLICKED(IDC_COLOR, &CHostWnd::OnColor)
ON_BN_CLICKED(IDC_LINK, &CHostWnd::OnLink)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREE, &CHostWnd::OnTreeSelected)
END_MESSAGE_MAP()

class ControlsFixture : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test's body, so the tests may rely on the host's
  // window.
  void SetUp() override {
    testApp().StartForTest();
    ASSERT_TRUE(host.Make());
  }
  // Runs after the test's local controls are gone. The last pump lets events still waiting be
  // handled before the next test starts.
  void TearDown() override {
    script.reset();
    host.DestroyWindow();
    pump(5);
  }
  // The answers are used in order, one for each menu, popup or dialog that opens; an empty one
  // chooses nothing.
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string logText() { return script.logText(); }
  CHostWnd host;
  lumdex::widgets::test::AnswerScript script;
};

using TabControl = ControlsFixture;
using ListControls = ControlsFixture;
using ShellTree = ControlsFixture;
using PropertyGrid = ControlsFixture;
using PropertySheets = ControlsFixture;
using ColorDialogs = ControlsFixture;
using LinkButtons = ControlsFixture;

// The caller owns the page. It starts hidden and only 10 by 10, so a visible page that fills the
// area shows that the tab control did its work.
CWnd* makePage(CWnd& parent, int id) {
  auto* page = new CWnd;
  page->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 10, 10), &parent,
                 static_cast<UINT>(id));
  return page;
}

TEST_F(TabControl, PagesShowWithTheirTabsAndTheParentMayRefuse) {
  CMFCTabCtrl tabs;
  // The bar goes below the pages, so the page is expected at the top and its height is what the
  // tabs leave over.
  ASSERT_TRUE(tabs.Create(CMFCTabCtrl::STYLE_FLAT, CRect(0, 0, 400, 300), &host, IDC_TABS,
                          CMFCTabCtrl::LOCATION_BOTTOM, FALSE));
  std::unique_ptr<CWnd> first(makePage(tabs, 1));
  std::unique_ptr<CWnd> second(makePage(tabs, 2));
  std::unique_ptr<CWnd> third(makePage(tabs, 3));
  tabs.AddTab(first.get(), u"命令");
  tabs.AddTab(second.get(), u"输出");
  tabs.AddTab(third.get(), u"批处理");
  EXPECT_EQ(tabs.GetTabsNum(), 3);
  EXPECT_EQ(tabs.GetActiveTab(), 0);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_FALSE(second->IsWindowVisible());
  // The pages fill the area above the tabs.
  CRect page;
  // Turned from screen into client coordinates, so that it can be compared with the control's own
  // size of 400 by 300.
  first->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  EXPECT_EQ(page.top, 0);
  EXPECT_EQ(page.Width(), 400);
  EXPECT_EQ(page.bottom, 300 - tabs.GetTabsHeight());
  auto* bar = lumdex::widgets::widgetOf(tabs.m_hWnd)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tabText(2), QStringLiteral("批处理"));
  EXPECT_EQ(bar->shape(), QTabBar::RoundedSouth);

  // Adding the tabs made the first one active without asking, so this call accounts for the single
  // question recorded in the host.
  EXPECT_TRUE(tabs.SetActiveTab(2));
  EXPECT_EQ(tabs.GetActiveWnd(), third.get());
  EXPECT_TRUE(third->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  ASSERT_EQ(host.changing.size(), 1u);
  EXPECT_EQ(host.changing[0], std::make_pair(2, static_cast<CWnd*>(&tabs)));
  EXPECT_EQ(host.changed, std::vector<int>{2});
  // A refusal keeps the tab, also for a click.
  host.refuse = 1;
  EXPECT_FALSE(tabs.SetActiveTab(1));
  // Takes the way of a click: the bar moves to 0 and signals, SetActiveTab is refused, and
  // ShowActive sets the bar back to 2. The list of changes therefore still holds only the earlier
  // 2.
  bar->setCurrentIndex(0);
  EXPECT_EQ(tabs.GetActiveTab(), 2);
  EXPECT_EQ(bar->currentIndex(), 2);
  EXPECT_EQ(host.changed, std::vector<int>{2});
  host.refuse = 0;
  bar->setCurrentIndex(1);
  EXPECT_EQ(tabs.GetActiveTab(), 1);
  // An index out of range is turned down before the parent is asked.
  EXPECT_FALSE(tabs.SetActiveTab(3));
  EXPECT_FALSE(tabs.SetActiveTab(-1));
  // Moving a tab is told to the parent.
  tabs.EnableTabSwap(TRUE);
  // The bar signals this move as it does a drag. The first of the three tabs goes to the end, so
  // its label is afterwards found at index 2.
  bar->moveTab(0, 2);
  EXPECT_EQ(host.moved, (std::vector<std::pair<int, int>>{{0, 2}}));
  CString label;
  EXPECT_TRUE(tabs.GetTabLabel(2, label));
  EXPECT_EQ(label, CString(u"命令"));
  // Leaves no active index, so asking for the active window gives null instead of reading an empty
  // list.
  tabs.RemoveAllTabs();
  EXPECT_EQ(tabs.GetTabsNum(), 0);
  EXPECT_EQ(tabs.GetActiveWnd(), nullptr);
  // Destroys the page windows as children while the page objects, owned by the test, still exist.
  tabs.DestroyWindow();
}

// A list of files whose size column sorts by the sizes the items' data names.
class CFileList : public CMFCListCtrl {
public:
  // The item data are indexes into sizes, so every item must have its data set before a sort. The
  // size decides whichever column is asked for; the column is only noted.
  int OnCompareItems(LPARAM first, LPARAM second, int column) override {
    ++compares;
    columns.insert(column);
    const long a = sizes[static_cast<std::size_t>(first)];
    const long b = sizes[static_cast<std::size_t>(second)];
    // Greater or not, as the application's comparison answers.
    return a > b ? 1 : 0;
  }
  std::vector<long> sizes;
  int compares = 0;
  std::set<int> columns;
};

// Reads one column from top to bottom, so the result shows the order of the rows.
std::vector<CString> column(CListCtrl& list, int sub) {
  std::vector<CString> texts;
  for (int i = 0; i < list.GetItemCount(); ++i)
    texts.push_back(list.GetItemText(i, sub));
  return texts;
}

TEST_F(ListControls, HeaderClicksSortAscendingThenDescending) {
  CFileList list;
  ASSERT_TRUE(
      list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &host, IDC_LIST));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 150);
  list.InsertColumn(1, u"大小", LVCFMT_RIGHT, 80);
  const char16_t* names[] = {u"b.dwg", u"a.dwg", u"c.dwg", u"d.dwg"};
  // The two sizes of 300 are there to show what a sort does with equal rows.
  list.sizes = {300, 100, 300, 200};
  for (int i = 0; i < 4; ++i) {
    list.InsertItem(i, names[i]);
    CString size;
    size.Format(u"%ld", list.sizes[static_cast<std::size_t>(i)]);
    list.SetItemText(i, 1, size);
    // The data move with the row, so after a sort the comparison still finds the right size
    // although the row numbers have changed.
    list.SetItemData(i, static_cast<DWORD_PTR>(i));
  }
  auto* header = lumdex::widgets::widgetOf(list.m_hWnd)->findChild<QHeaderView*>();
  ASSERT_NE(header, nullptr);
  // Raises the header's signal directly, in place of a mouse click. By size the rows become a with
  // 100, d with 200, then b and c with 300 each.
  emit header->sectionClicked(1);
  EXPECT_EQ(column(list, 0), (std::vector<CString>{u"a.dwg", u"d.dwg", u"b.dwg", u"c.dwg"}))
      << "ascending, equal sizes in their order";
  EXPECT_EQ(list.GetHeaderCtrl().GetSortColumn(), 1);
  EXPECT_TRUE(list.GetHeaderCtrl().IsAscending());
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_GT(list.compares, 0);
  // Only the clicked column was ever handed to the comparison.
  EXPECT_EQ(list.columns, std::set<int>{1});
  emit header->sectionClicked(1);
  // Not the first order read backwards, which would be c, b, d, a: b and c are equal and keep
  // their order in this direction too. The comparison never answers less than zero, so the sort
  // has to manage with "greater" and "not greater".
  EXPECT_EQ(column(list, 0), (std::vector<CString>{u"b.dwg", u"c.dwg", u"d.dwg", u"a.dwg"}));
  EXPECT_FALSE(list.GetHeaderCtrl().IsAscending());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // Another column starts ascending again.
  emit header->sectionClicked(0);
  EXPECT_TRUE(list.GetHeaderCtrl().IsAscending());
  EXPECT_EQ(list.GetHeaderCtrl().GetSortColumn(), 0);
  list.DestroyWindow();
}

// A shell tree that counts the notifications it sees before its parent.
class CCountingShellTree : public CMFCShellTreeCtrl {
public:
  // Sees the reflected notifications before the message map does. It must hand them on: if it kept
  // the expanding notification, OnItemExpanding wouldn't run and no folder would be read.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The code is unsigned in the header while the notification constants are negative, hence
      // the cast before comparing.
      if (static_cast<int>(header->code) == TVN_SELCHANGEDW)
        ++selections;
      if (static_cast<int>(header->code) == TVN_ITEMEXPANDINGW)
        ++expansions;
    }
    return CMFCShellTreeCtrl::OnChildNotify(message, wParam, lParam, result);
  }
  int selections = 0;
  int expansions = 0;
};

// Lists only the direct children, in the order of the tree.
std::vector<CString> childNames(CTreeCtrl& tree, HTREEITEM item) {
  std::vector<CString> names;
  for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
    names.push_back(tree.GetItemText(child));
  return names;
}

TEST_F(ShellTree, FoldersAreReadOnDemandAndReadAgainAfterAReset) {
  QTemporaryDir root;
  // Makes two folders, one with a folder of its own; the text file beside them must not show up in
  // the tree.
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("图纸/平面")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("资料")));
  std::ofstream(root.filePath("readme.txt").toStdString()) << "x";
  CCountingShellTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                          CRect(0, 0, 300, 400), &host, IDC_TREE));
  // The file system's root and the home folder.
  std::vector<CString> roots;
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
    CString path;
    ASSERT_TRUE(tree.GetItemPath(path, item));
    roots.push_back(path);
  }
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0], CString(u"/"));
  EXPECT_EQ(roots[1], CString(QDir::homePath().toStdU16String().c_str()));
  EXPECT_EQ(tree.GetChildItem(tree.GetRootItem()), nullptr) << "read when it first opens";

  const CString folder(root.path().toStdU16String().c_str());
  // Cleared so that only the notifications of the coming selection are counted.
  tree.selections = 0;
  host.parentSelections = 0;
  // None of the folders on the way has been opened before, so this succeeds only if SelectPath
  // opens and reads them level by level.
  ASSERT_TRUE(tree.SelectPath(folder));
  HTREEITEM item = tree.GetSelectedItem();
  CString selected;
  tree.GetItemPath(selected, item);
  EXPECT_EQ(selected, folder);
  EXPECT_EQ(tree.selections, 1) << "one selection change, one notification";
  EXPECT_EQ(host.parentSelections, 1);
  EXPECT_GT(tree.expansions, 0) << "the derived tree sees the expanding notifications";
  // Folders only, read when opened.
  tree.Expand(item, TVE_EXPAND);
  // SelectPath stopped at this folder without opening it, so the Expand above is its first
  // reading.
  EXPECT_EQ(childNames(tree, item), (std::vector<CString>{u"图纸", u"资料"}));
  // A folder made meanwhile shows after a collapse with reset.
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("新建")));
  // A plain collapse hides the children but keeps them, so the next expand finds a child and
  // doesn't read the folder again.
  tree.Expand(item, TVE_COLLAPSE);
  tree.Expand(item, TVE_EXPAND);
  EXPECT_EQ(childNames(tree, item).size(), 2u) << "kept until reset";
  // The reset deletes the children. The next expand finds none and reads the folder anew, and the
  // new folder appears at its place in the sorted order.
  tree.Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
  tree.Expand(item, TVE_EXPAND);
  EXPECT_EQ(childNames(tree, item), (std::vector<CString>{u"图纸", u"新建", u"资料"}));
  // A file or a missing path is no folder to select.
  EXPECT_FALSE(tree.SelectPath(CString(root.filePath("readme.txt").toStdU16String().c_str())));
  // SelectPath checks the disk before it touches the tree, so nothing is opened for a path that
  // doesn't exist.
  EXPECT_FALSE(tree.SelectPath(u"/no/such/folder"));
  EXPECT_FALSE(tree.SelectPath(u""));
  tree.DestroyWindow();
}

TEST_F(ShellTree, TheContextMenusRefreshCommandsReachTheOwner) {
  CCountingShellTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &host, IDC_TREE));
  // The commands go to the owner rather than straight to the parent, so the test names the owner
  // explicitly.
  tree.SetOwner(&host);
  // One answer for each of the three menus opened below: the parent folder's refresh, the plain
  // refresh, and no choice.
  answer({u"刷新上级文件夹(&P)", u"刷新(&R)", u""});
  CPoint point(5, 5);
  // WM_CONTEXTMENU carries screen coordinates.
  tree.ClientToScreen(&point);
  for (int i = 0; i < 3; ++i)
    tree.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd),
                     MAKELPARAM(point.x, point.y));
  pump(5);
  // Three menus but two commands, in the order of the answers: 18 for the parent folder's refresh
  // and 27 for the plain one. The menu closed without a choice posts nothing.
  EXPECT_EQ(host.shellCommands, (std::vector<UINT>{18, 27}));
  // The log names the entries in menu order, with a backslash and an n as two characters between
  // them, not a line break.
  EXPECT_NE(logText().find("刷新(&R)\\n刷新上级文件夹(&P)"), std::string::npos) << logText();
  tree.DestroyWindow();
}

// The test asks for the tree again after it changes the grid and doesn't go on using an earlier
// pointer.
QTreeWidget* gridTree(CMFCPropertyGridCtrl& grid) {
  return lumdex::widgets::widgetOf(grid.m_hWnd)->findChild<QTreeWidget*>();
}

TEST_F(PropertyGrid, GroupsRowsAndTheirLooks) {
  CMFCPropertyGridCtrl grid;
  ASSERT_TRUE(grid.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 300, 400), &host, IDC_GRID));
  grid.EnableHeaderCtrl(TRUE, u"属性", u"值");
  grid.EnableDescriptionArea();
  grid.SetVSDotNetLook();
  grid.MarkModifiedProperties();
  // The properties are made with new and never deleted by the test, as in MFC, where the grid
  // takes them over. The last argument is the number FindItemByData looks for.
  auto* general = new CMFCPropertyGridProperty(u"常规");
  auto* layer = new CMFCPropertyGridProperty(u"图层", COleVariant(u"0"), u"对象所在的图层", 1);
  auto* width = new CMFCPropertyGridProperty(u"线宽", COleVariant(0.25), u"对象的线宽", 2);
  auto* closed = new CMFCPropertyGridProperty(u"闭合", COleVariant(true), nullptr, 3);
  auto* count = new CMFCPropertyGridProperty(u"顶点数", COleVariant(12L), nullptr, 4);
  count->AllowEdit(FALSE);
  EXPECT_TRUE(general->AddSubItem(layer));
  EXPECT_TRUE(general->AddSubItem(width));
  EXPECT_TRUE(general->AddSubItem(closed));
  EXPECT_FALSE(general->AddSubItem(layer)) << "a row belongs to one group";
  // AddProperty gives the position among the top rows, or -1 for a property the grid already
  // holds.
  EXPECT_EQ(grid.AddProperty(general), 0);
  EXPECT_EQ(grid.AddProperty(count), 1);
  EXPECT_EQ(grid.AddProperty(count), -1);
  EXPECT_EQ(grid.GetPropertyCount(), 2);
  EXPECT_EQ(grid.FindItemByData(3), closed);
  // With FALSE only the top rows are searched, and this property lies inside the group.
  EXPECT_EQ(grid.FindItemByData(3, FALSE), nullptr);
  EXPECT_EQ(width->GetGrid(), &grid);

  QTreeWidget* tree = gridTree(grid);
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(tree->isHeaderHidden());
  EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("值"));
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* group = tree->topLevelItem(0);
  EXPECT_EQ(group->text(0), QStringLiteral("常规"));
  ASSERT_EQ(group->childCount(), 3);
  EXPECT_EQ(group->child(1)->text(1), QStringLiteral("0.25"));
  // Compared with the grid's own formatting, so the test doesn't fix how a boolean is worded.
  EXPECT_EQ(group->child(2)->text(1),
            QString::fromUtf16(CMFCPropertyGridCtrl::FormatValue(*closed).GetString()));
  EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("12"));
  EXPECT_TRUE(group->isExpanded());
  // A changed value is marked; the description follows the chosen row.
  EXPECT_FALSE(width->IsModified());
  // The starting value was 0.25, so 0.5 counts as modified, and since marking is switched on the
  // value turns bold.
  width->SetValue(COleVariant(0.5));
  EXPECT_TRUE(width->IsModified());
  EXPECT_EQ(gridTree(grid)->topLevelItem(0)->child(1)->text(1), QStringLiteral("0.5"));
  EXPECT_TRUE(gridTree(grid)->topLevelItem(0)->child(1)->font(1).bold());
  grid.SetCurSel(layer);
  EXPECT_EQ(grid.GetCurSel(), layer);
  auto* description =
      lumdex::widgets::widgetOf(grid.m_hWnd)->findChild<QLabel*>(QStringLiteral("description"));
  ASSERT_NE(description, nullptr);
  EXPECT_FALSE(description->isHidden());
  EXPECT_TRUE(description->text().contains(QStringLiteral("对象所在的图层")));
  // Alphabetic: every row by name without the groups.
  grid.SetAlphabeticMode(TRUE);
  EXPECT_TRUE(grid.IsAlphabeticMode());
  tree = gridTree(grid);
  // Five properties were made; the group itself doesn't show in this mode, which leaves four rows.
  ASSERT_EQ(tree->topLevelItemCount(), 4);
  EXPECT_EQ(grid.GetCurSel(), layer) << "the chosen row stays chosen";
  grid.SetAlphabeticMode(FALSE);
  grid.ExpandAll(FALSE);
  EXPECT_FALSE(general->IsExpanded());
  EXPECT_FALSE(gridTree(grid)->topLevelItem(0)->isExpanded());
  EXPECT_EQ(grid.GetCurSel(), general) << "the closed group holds the chosen row";
  // A font for the rows.
  CFont font;
  font.CreatePointFont(120, u"Noto Sans CJK SC");
  grid.SetFont(&font);
  // Qt gives -1 as the pixel size of a font set in points, so a positive number shows that a size
  // in pixels was applied.
  EXPECT_GT(gridTree(grid)->font().pixelSize(), 0);
  grid.RemoveAll();
  EXPECT_EQ(grid.GetPropertyCount(), 0);
  EXPECT_EQ(gridTree(grid)->topLevelItemCount(), 0);
  EXPECT_EQ(grid.GetCurSel(), nullptr);
  grid.DestroyWindow();
}

// Pages of a list-look sheet and a header drawn from a bitmap.
constexpr UINT IDD_PAGE_ONE = 390;
constexpr UINT IDD_PAGE_TWO = 391;
// Both pages share this one edit field; they differ in their titles, which become the names in the
// sheet's list.
constexpr lumdex::user::DialogItemResource kPageItems[] = {
    {1100, u"Edit", u"", 7, 7, 100, 14, WS_VISIBLE | WS_BORDER}};
const lumdex::user::DialogResource kPageOne{
    DS_SETFONT | WS_CHILD | DS_CONTROL, 0, 0, 0, 220, 140, u"常规", 9, u"MS Shell Dlg", kPageItems};
const lumdex::user::DialogResource kPageTwo{
    DS_SETFONT | WS_CHILD | DS_CONTROL, 0, 0, 0, 220, 140, u"显示", 9, u"MS Shell Dlg", kPageItems};

// Counts the OKs a page receives. The base isn't called, so nothing else happens on OK.
class CCountingPage : public CPropertyPage {
public:
  explicit CCountingPage(UINT id) : CPropertyPage(id) {}
  void OnOK() override { ++oks; }
  int oks = 0;
};

class CHeaderSheet : public CMFCPropertySheet {
public:
  CHeaderSheet() : CMFCPropertySheet(u"选项") {}
  // Copies the bitmap without scaling, so a point at some offset from the header's left and top
  // shows the bitmap's pixel at that same offset. The colour checks depend on this.
  void OnDrawPageHeader(CDC* dc, int page, CRect rect) override {
    headers.push_back(page);
    CBitmap bitmap;
    bitmap.LoadBitmap(IDB_HEADER);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap must not be deleted while it is selected into a device context, so the old one goes
    // back before the locals are destroyed.
    memory.SelectObject(old);
  }
  std::vector<int> headers;
};

TEST_F(PropertySheets, TheListLookNamesThePagesAndTheHeaderIsPainted) {
  lumdex::user::registerDialog(IDD_PAGE_ONE, kPageOne);
  lumdex::user::registerDialog(IDD_PAGE_TWO, kPageTwo);
  CCountingPage one(IDD_PAGE_ONE);
  CCountingPage two(IDD_PAGE_TWO);
  CHeaderSheet sheet;
  // The second argument is the width of the list, checked further down against its real window.
  sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 124);
  ASSERT_TRUE(sheet.SetIconsList(IDB_PAGES, 32));
  sheet.EnablePageHeader(60);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  ASSERT_TRUE(sheet.Create(&host));
  pump(5);
  // The list as wide as asked, with the pages' names and icons.
  CRect list;
  ::GetWindowRect(sheet.GetNavigationWindow(), &list);
  EXPECT_EQ(list.Width(), 124);
  auto* names = dynamic_cast<QListWidget*>(lumdex::widgets::widgetOf(sheet.GetNavigationWindow()));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->item(1)->text(), QStringLiteral("显示"));
  EXPECT_FALSE(names->item(0)->icon().isNull());
  EXPECT_EQ(names->currentRow(), 0);
  // The header above the page, as high as asked.
  const CRect header = sheet.GetHeaderRect();
  EXPECT_EQ(header.Height(), 60);
  CRect page;
  // Turned into the sheet's coordinates, the ones in which the header's rectangle is given.
  one.GetWindowRect(&page);
  sheet.ScreenToClient(&page);
  EXPECT_EQ(page.top, header.bottom);
  EXPECT_EQ(page.left, header.left);
  // Grabbing makes the sheet paint, so a header must have been drawn by now, the last one for page
  // 0.
  const QImage shot = lumdex::widgets::test::grab(sheet.m_hWnd);
  ASSERT_FALSE(sheet.headers.empty());
  EXPECT_EQ(sheet.headers.back(), 0);
  // The grab holds the frame; the client starts where the widget's client does.
  const QPoint origin =
      lumdex::widgets::widgetOf(sheet.m_hWnd)
          ->mapTo(lumdex::widgets::widgetOf(sheet.m_hWnd)->window(), QPoint(0, 0));
  // Samples halfway down the header of 60, at 20 and 150 from its left. The origin is added
  // because the image starts at the frame and the header's rectangle at the client area.
  const QColor left = shot.pixelColor(origin.x() + header.left + 20, origin.y() + header.top + 30);
  const QColor right =
      shot.pixelColor(origin.x() + header.left + 150, origin.y() + header.top + 30);
  EXPECT_TRUE(near(left, RGB(0, 0, 255))) << left.name().toStdString();
  EXPECT_TRUE(near(right, RGB(255, 0, 0))) << right.name().toStdString();
  // Choosing a name in the list shows its page.
  names->setCurrentRow(1);
  // Having been shown, the second page now takes part in the OK, so both pages count one.
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  sheet.PressButton(PSBTN_OK);
  EXPECT_EQ(one.oks, 1);
  EXPECT_EQ(two.oks, 1);
}

TEST_F(PropertySheets, APageNeverShownTakesNoOk) {
  lumdex::user::registerDialog(IDD_PAGE_ONE, kPageOne);
  lumdex::user::registerDialog(IDD_PAGE_TWO, kPageTwo);
  CCountingPage one(IDD_PAGE_ONE);
  CCountingPage two(IDD_PAGE_TWO);
  CMFCPropertySheet sheet(u"选项", &host);
  sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 124);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  // Prepared before DoModal, which doesn't return until the sheet is closed.
  answer({u"OK"});
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(one.oks, 1);
  // Only the first page was ever shown. The second one's count stays at zero, in contrast to the
  // test before, where its name was chosen in the list.
  EXPECT_EQ(two.oks, 0);
}

TEST_F(ColorDialogs, TheColourButtonChoosesFromItsPaletteTheAutomaticOrOther) {
  CMFCColorButton button;
  ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34),
                            &host, IDC_COLOR));
  button.EnableAutomaticButton(u"自动", RGB(0, 0, 0));
  button.EnableOtherButton(u"其他...");
  // Sets how the palette is laid out, not how many colours it has.
  button.SetColumnsNumber(10);
  EXPECT_EQ(button.GetColumnsNumber(), 10);
  EXPECT_EQ(button.GetPalette().size(), 40u);
  button.SetColor(RGB(255, 0, 0));
  EXPECT_EQ(button.GetColor(), RGB(255, 0, 0));
  auto* widget = dynamic_cast<QPushButton*>(lumdex::widgets::widgetOf(button.m_hWnd));
  ASSERT_NE(widget, nullptr);
  // Reads the middle of the icon, away from any edge drawn around the swatch.
  const QImage swatch = widget->icon().pixmap(widget->iconSize()).toImage();
  EXPECT_TRUE(near(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), RGB(255, 0, 0)));

  // The first two clicks take one answer each. The third takes two, since "Other" opens the colour
  // dialog, which then answers with green.
  answer({u"#336699", u"Automatic", u"Other", u"#00FF00", u"Cancel"});
  widget->click();
  // The scripted text is read as red, green, blue in hexadecimal, so it matches RGB(0x33, 0x66,
  // 0x99).
  EXPECT_EQ(button.GetColor(), RGB(0x33, 0x66, 0x99));
  EXPECT_EQ(host.colourClicks, 1) << "the parent hears of the choice";
  widget->click();
  // The automatic choice gives the colour set by EnableAutomaticButton, black here.
  EXPECT_EQ(button.GetColor(), RGB(0, 0, 0));
  widget->click();
  EXPECT_EQ(button.GetColor(), RGB(0, 255, 0)) << "from the colour dialog";
  EXPECT_EQ(host.colourClicks, 3);
  // No choice keeps the colour.
  widget->click();
  widget->click();
  EXPECT_EQ(button.GetColor(), RGB(0, 255, 0));
  // Still three after five clicks: the parent is told of choices, not of every opening of the
  // popup.
  EXPECT_EQ(host.colourClicks, 3);
  EXPECT_NE(logText().find("ColorPopup"), std::string::npos);
  button.DestroyWindow();
}

TEST_F(LinkButtons, ALinkLooksLikeALinkAndSendsItsClick) {
  CMFCLinkCtrl link;
  ASSERT_TRUE(link.Create(u"访问网站", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                          CRect(10, 40, 150, 60), &host, IDC_LINK));
  link.SetURL(u"https://example.com");
  link.SetTooltip(u"打开网站");
  auto* widget = dynamic_cast<QPushButton*>(lumdex::widgets::widgetOf(link.m_hWnd));
  ASSERT_NE(widget, nullptr);
  // These three checks make up the look of a link: no button frame, a pointing hand, and the
  // tooltip as it was set.
  EXPECT_TRUE(widget->isFlat());
  EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(widget->toolTip(), QStringLiteral("打开网站"));
  widget->click();
  pump(5);
  // The click reaches the parent as a button notification under the link's id.
  EXPECT_EQ(host.linkClicks, 1);
  link.DestroyWindow();
}

} // namespace
