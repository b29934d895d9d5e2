/*
 * Runs a real frame with a ribbon and a ribbon status bar, drives it through its Qt widgets and
 * checks both the widgets and the elements behind them. The fixture builds a new frame for each
 * test and destroys it afterwards, while the application object is shared, so state left there can
 * reach the next frame. Commands travel through the event loop to the frame, which records their
 * IDs in order. Tests therefore pump events until the expected number has arrived, and only then
 * look at the last one.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace fptest;
using lumdex::widgets::test::pump;
using lumdex::widgets::test::pumpUntil;

constexpr UINT ID_OPEN = ID_FILE_OPEN;
constexpr UINT ID_STATUS_CHECK = 59393;
constexpr UINT ID_LAYERS = 321;
constexpr UINT ID_SKINS_MENU = 200;
constexpr UINT ID_PROGRESS = 183;

// The two entries with a leading 1 belong to the popup above them. The skins button is expected to
// show just these two, without the popup itself.
constexpr lumdex::user::MenuResourceItem kSkins[] = {
    {0, MF_POPUP, 0, u"皮肤"},
    {1, MF_STRING, 215, u"蓝色样式(&B)"},
    {1, MF_STRING, 216, u"黑色样式(&L)"},
};

// Item data whose deletion the test sees.
struct Descriptor {
  // The counter is borrowed and must outlive the descriptor. The tests keep it in a local
  // variable, so they have to empty the combo box before they return.
  explicit Descriptor(COLORREF colour, int* alive) : colour(colour), alive(alive) { ++*alive; }
  ~Descriptor() { --*alive; }
  COLORREF colour;
  int* alive;
};

// A combo box whose items own descriptors, draw a 13 x 13 swatch and are 20 px tall: copies
// share the descriptors of their original and leave them alone.
class CSwatchComboBox : public CMFCRibbonComboBox {
  DECLARE_DYNCREATE(CSwatchComboBox)
public:
  CSwatchComboBox() : CMFCRibbonComboBox(ID_LAYERS, FALSE, 200) {}
  // The base class destructor could no longer reach this override, so the descriptors have to be
  // freed here.
  ~CSwatchComboBox() override { ClearData(); }
  void ClearData() override {
    // A copy holds the same pointers as its original. Deleting them here would leave the original
    // with dangling item data.
    if (GetOriginal())
      return;
    for (int i = 0; i < GetCount(); ++i)
      delete reinterpret_cast<Descriptor*>(GetItemData(i));
    // Emptying the list after the deletes makes a second call harmless, such as the one from the
    // destructor after a test has already removed the items.
    m_items.clear();
  }
  // Counts the calls, so a test can tell that opening the Qt popup went through the element.
  void DropDownList() override {
    ++drops;
    CMFCRibbonComboBox::DropDownList();
  }
  BOOL OnDrawDropListItem(CDC* dc, int index, CMFCToolBarMenuButton* item, BOOL) override {
    const auto* descriptor = reinterpret_cast<Descriptor*>(GetItemData(index));
    // An item without a descriptor has no colour to show, so it is reported as not drawn.
    if (!descriptor)
      return FALSE;
    const CRect rect = item->Rect();
    // Centres the swatch in the row. In a row 20 high the offset is (20 - 13) / 2 = 3, so the
    // swatch covers 3 to 15 down and 2 to 14 across, and the text starts clear of it at 20.
    const int top = rect.top + (rect.Height() - 13) / 2;
    dc->FillSolidRect(rect.left + 2, top, 13, 13, descriptor->colour);
    dc->TextOut(rect.left + 20, top, item->m_strText);
    return TRUE;
  }
  // Widens the proposed size to make room for the swatch and fixes the height at 20, whatever the
  // font asks for.
  CSize OnGetDropListItemSize(CDC*, int, CMFCToolBarMenuButton*, CSize size) override {
    return CSize(size.cx + 38, 20);
  }
  int drops = 0;
};
IMPLEMENT_DYNCREATE(CSwatchComboBox, CMFCRibbonComboBox)

// A frame with a ribbon (application button, two categories, tab elements, quick access
// toolbar) and a ribbon status bar.
class CRibbonFrame : public CMDIFrameWndEx {
  DECLARE_DYNCREATE(CRibbonFrame)
public:
  // Each -1 makes the window creation fail, which make sees as a failed LoadFrame. The bars must
  // be created before anything is added to them.
  afx_msg int OnCreate(LPCREATESTRUCTW createStruct) {
    if (CMDIFrameWndEx::OnCreate(createStruct) == -1)
      return -1;
    if (!m_wndRibbonBar.Create(this))
      return -1;
    m_wndApplicationButton.SetImage(IDB_CAPTION);
    m_wndApplicationButton.SetToolTipText(u"文件");
    m_wndApplicationButton.SetText(u"\nf");
    m_wndRibbonBar.SetApplicationButton(&m_wndApplicationButton, CSize(45, 45));
    CMFCRibbonMainPanel* main = m_wndRibbonBar.AddMainCategory(u"文件", IDR_MAINFRAME, 0);
    main->Add(new CMFCRibbonButton(ID_OPEN, u"打开(&O)...", 0, 0));
    main->Add(new CMFCRibbonSeparator(TRUE));
    main->AddRecentFilesList(u"最近使用的文档");
    main->AddToBottom(new CMFCRibbonMainPanelButton(ID_APP_EXIT, u"退出(&X)", 3));

    CMFCRibbonCategory* home = m_wndRibbonBar.AddCategory(u"主页(&H)", IDR_MAINFRAME, 0);
    // The icons come from m_panelImages, which make fills before LoadFrame. This handler runs
    // inside LoadFrame, so filling the list later would be too late.
    CMFCRibbonPanel* edit = home->AddPanel(u"操作\nD", m_panelImages.ExtractIcon(1));
    // Paste names a large image as well as a small one, while Cut and Copy name only a small one.
    // The first test relies on this when it expects Paste's text under its icon.
    edit->Add(new CMFCRibbonButton(ID_PASTE, u"粘贴\nV", 3, 0));
    edit->Add(new CMFCRibbonButton(ID_CUT, u"剪切\nX", 1));
    edit->Add(new CMFCRibbonButton(ID_COPY, u"复制\nC", 2));
    CMFCRibbonPanel* view = home->AddPanel(u"视图", m_panelImages.ExtractIcon(2));
    view->Add(new CMFCRibbonCheckBox(ID_STATUS_CHECK, u"状态栏"));
    auto* print = new CMFCRibbonButton(ID_ZOOM, u"打印", 0, 0);
    print->SetKeys(u"p", u"w");
    print->AddSubItem(new CMFCRibbonLabel(u"预览并打印文档"));
    print->AddSubItem(new CMFCRibbonButton(ID_NOTICE, u"快速打印(&Q)", 1, 1, TRUE));
    view->Add(print);

    CMFCRibbonCategory* browse = m_wndRibbonBar.AddCategory(u"浏览(&V)", IDR_MAINFRAME, 0);
    CMFCRibbonPanel* tools = browse->AddPanel(u"工具", m_panelImages.ExtractIcon(0));
    m_pLayers = new CSwatchComboBox;
    tools->Add(m_pLayers);
    // Puts Cut into the second category too, four times over. One command ID thus has several
    // elements and widgets, and lookups by ID must allow for that.
    for (int i = 0; i < 4; ++i)
      tools->Add(new CMFCRibbonButton(ID_CUT, u"剪切工具", 1, 1));

    // The ID of -1 stands for no command. The button only opens its menu, and the tests find it by
    // its text.
    auto* skins = new CMFCRibbonButton(static_cast<UINT>(-1), u"界面皮肤", -1, -1);
    skins->SetMenu(ID_SKINS_MENU, FALSE, TRUE);
    skins->SetToolTipText(u"界面皮肤");
    m_wndRibbonBar.AddToTabs(skins);
    m_wndRibbonBar.AddToTabs(new CMFCRibbonButton(ID_COPY, u"\na", m_panelImages.ExtractIcon(3)));
    CList<UINT, UINT> quick;
    // The order counts: the customize page test removes the first entry and expects Cut to be the
    // head of what is left.
    quick.AddTail(ID_OPEN);
    quick.AddTail(ID_CUT);
    m_wndRibbonBar.SetQuickAccessCommands(quick);

    if (!m_wndStatusBar.Create(this))
      return -1;
    // Added after Create, because the status bar makes element widgets only once it has a
    // presenter.
    m_wndStatusBar.AddElement(new CMFCRibbonStatusBarPane(120, u"就绪", TRUE), u"就绪");
    m_wndStatusBar.AddExtendedElement(new CMFCRibbonStatusBarPane(121, u"", TRUE), u"");
    return 0;
  }
  // Every command range in the map ends here, so the vector holds the commands in the order they
  // reached the frame.
  afx_msg void OnCommandRange(UINT id) { commands.push_back(id); }
  afx_msg void OnUpdateStatusCheck(CCmdUI* cmdUI) { cmdUI->SetCheck(statusChecked); }
  afx_msg void OnUpdateCut(CCmdUI* cmdUI) { cmdUI->Enable(cutEnabled); }
  CMFCRibbonBar m_wndRibbonBar;
  CMFCRibbonApplicationButton m_wndApplicationButton;
  CMFCRibbonStatusBar m_wndStatusBar;
  CImageList m_panelImages;
  // Kept so that tests can reach the combo box directly. The frame does not delete it.
  CSwatchComboBox* m_pLayers = nullptr;
  std::vector<UINT> commands;
  // The update handlers read these two flags, so a change shows in the widgets only after the next
  // idle pass.
  BOOL statusChecked = TRUE;
  BOOL cutEnabled = TRUE;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRibbonFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CRibbonFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_COMMAND_RANGE(ID_FILE_OPEN, ID_FILE_OPEN, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(ID_CUT, ID_PASTE, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(215, 216, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(ID_LAYERS, ID_LAYERS, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(ID_NOTICE, ID_NOTICE, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(ID_STATUS_CHECK, ID_STATUS_CHECK, &CRibbonFrame::OnCommandRange)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 5, &CRibbonFrame::OnCommandRange)
ON_UPDATE_COMMAND_UI(ID_STATUS_CHECK, &CRibbonFrame::OnUpdateStatusCheck)
ON_UPDATE_COMMAND_UI(ID_CUT, &CRibbonFrame::OnUpdateCut)
END_MESSAGE_MAP()

class Ribbon : public ::testing::Test {
protected:
  // The menu must be registered before the frame is made, because OnCreate refers to it.
  // CleanState also comes first, so that no saved state from an earlier test shapes the new frame.
  void SetUp() override {
    testApp().StartForTest();
    lumdex::user::registerMenu(ID_SKINS_MENU, kSkins);
    testApp().CleanState();
    frame = make();
    ASSERT_NE(frame, nullptr);
  }
  // Runs even when the assertion in SetUp has failed. The frame is then null, which destroy
  // accepts.
  void TearDown() override { destroy(frame); }
  static CRibbonFrame* make() {
    testApp().m_pMainWnd = nullptr;
    auto* made = new CRibbonFrame;
    // Has to come before LoadFrame, whose OnCreate takes the panel icons from this list.
    made->m_panelImages.Create(IDR_MAINFRAME, 16, 0, RGB(255, 0, 255));
    if (!made->LoadFrame(IDR_MAINFRAME)) {
      delete made;
      return nullptr;
    }
    testApp().m_pMainWnd = made;
    // A width of 1000 leaves the panels room to show in full. The collapse test starts from this
    // size and returns to it.
    made->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    made->ShowWindow(SW_SHOW);
    made->UpdateWindow();
    pump(5);
    return made;
  }
  // Takes the pointer by reference and clears it, so a test may destroy the frame itself and make
  // another. The application's main window is reset first, so it never points at a dead frame.
  // There is no delete because an MFC frame deletes itself when its window is destroyed.
  static void destroy(CRibbonFrame*& made) {
    if (!made)
      return;
    if (testApp().m_pMainWnd == made)
      testApp().m_pMainWnd = nullptr;
    if (made->m_hWnd)
      made->DestroyWindow();
    made = nullptr;
    pump(5);
  }
  QWidget* root() const { return frame->m_wndRibbonBar.GetPresenter(); }
  template <class T>
  T* find(const char* name) const {
    return root()->findChild<T*>(QString::fromLatin1(name));
  }
  // The widget of the element of `id` shown in the active category's panels.
  QToolButton* buttonOf(UINT id) const {
    // Several widgets can bear the same name: Cut has one on each category page and one in the
    // quick access toolbar. A widget on a hidden page is not visible and is passed over, and the
    // first visible one is returned, or null if there is none.
    for (QToolButton* button :
         root()->findChildren<QToolButton*>(QStringLiteral("ribbon-%1").arg(id)))
      if (button->isVisible())
        return button;
    return nullptr;
  }
  // The count is the total since the frame was made, not the number of new commands, so each
  // further step in a test waits for one more.
  void commandsArrive(std::size_t count) {
    EXPECT_TRUE(pumpUntil([&] { return frame->commands.size() >= count; }));
  }
  CRibbonFrame* frame = nullptr;
};

TEST_F(Ribbon, CategoriesPanelsAndTheirCommands) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  EXPECT_TRUE(ribbon.IsVisible());
  EXPECT_FALSE(lumdex::widgets::menuBarOf(frame->m_hWnd) &&
               lumdex::widgets::menuBarOf(frame->m_hWnd)->isVisible())
      << "the ribbon stands in place of the menu bar";
  ASSERT_EQ(ribbon.GetCategoryCount(), 2);
  EXPECT_EQ(CString(ribbon.GetCategory(1)->GetName()), CString(u"浏览(&V)"));
  EXPECT_EQ(ribbon.GetCategory(0)->GetPanelCount(), 2);
  auto* tabs = find<QTabBar>("ribbon-tabs");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("主页(&H)"));
  EXPECT_EQ(ribbon.GetActiveCategory(), ribbon.GetCategory(0));
  // The active category is changed from both sides, first through the ribbon and then through the
  // tab bar, and each has to follow the other. The failed call between them must leave the second
  // category active.
  EXPECT_TRUE(ribbon.ActivateCategory(1));
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_FALSE(ribbon.ActivateCategory(3)) << "no such category";
  EXPECT_EQ(ribbon.GetActiveCategory(), ribbon.GetCategory(1));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(ribbon.GetActiveCategory(), ribbon.GetCategory(0));
  // Lets the page change take effect, since buttonOf goes by what is visible.
  pump(5);

  // A panel's button sends its command to the frame; the key tip stands after the line break.
  QToolButton* paste = buttonOf(ID_PASTE);
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->text(), QStringLiteral("粘贴"));
  EXPECT_EQ(CString(ribbon.FindByID(ID_PASTE)->GetKeys()), CString(u"V"));
  EXPECT_EQ(paste->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "a large image";
  QTest::mouseClick(paste, Qt::LeftButton);
  commandsArrive(1);
  EXPECT_EQ(frame->commands.back(), ID_PASTE);

  // The idle pass: update handlers set the state; a command without a handler is disabled.
  frame->OnIdleUpdateCmdUI();
  auto* check = root()->findChild<QCheckBox*>(QStringLiteral("ribbon-%1").arg(ID_STATUS_CHECK));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isChecked());
  frame->statusChecked = FALSE;
  frame->cutEnabled = FALSE;
  // The flags alone change nothing on screen. This pass asks the update handlers again and carries
  // their answers to the elements and on to their widgets.
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(check->isChecked());
  EXPECT_TRUE(ribbon.FindByID(ID_CUT)->IsDisabled());
  EXPECT_FALSE(buttonOf(ID_CUT)->isEnabled());
  // A double negative: Paste is still enabled. It has a command handler but no update handler, and
  // Cut's flag must not touch it.
  EXPECT_FALSE(buttonOf(ID_PASTE)->isEnabled() == false);
  QTest::mouseClick(check, Qt::LeftButton);
  commandsArrive(2);
  EXPECT_EQ(frame->commands.back(), ID_STATUS_CHECK);

  // Sub-items show in the button's menu, with their descriptions.
  auto* print = dynamic_cast<CMFCRibbonButton*>(ribbon.FindByID(ID_ZOOM));
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(CString(print->GetMenuKeys()), CString(u"w"));
  QToolButton* printButton = buttonOf(ID_ZOOM);
  ASSERT_NE(printButton, nullptr);
  ASSERT_NE(printButton->menu(), nullptr);
  const QList<QAction*> items = printButton->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->isSeparator()) << "the label is a section";
  EXPECT_EQ(items[0]->text(), QStringLiteral("预览并打印文档"));
  // Only the start is compared, as the description may follow the button's own text.
  EXPECT_TRUE(items[1]->text().startsWith(QStringLiteral("快速打印(&Q)")));
  items[1]->trigger();
  commandsArrive(3);
  EXPECT_EQ(frame->commands.back(), ID_NOTICE);
}

TEST_F(Ribbon, QuickAccessTabElementsAndTheMainPanelShowCopiesAndCommands) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  CList<UINT, UINT> quick;
  ribbon.GetQuickAccessCommands(quick);
  EXPECT_EQ(quick.GetCount(), 2);
  // The quick access toolbar shows copies of the elements.
  CArray<CMFCRibbonBaseElement*, CMFCRibbonBaseElement*> shown;
  ribbon.GetElementsByID(ID_CUT, shown);
  CMFCRibbonBaseElement* copy = nullptr;
  // The list holds the original elements as well as copies, and only a copy has an original to
  // name.
  for (INT_PTR i = 0; i < shown.GetSize(); ++i)
    if (shown[i]->GetOriginal())
      copy = shown[i];
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOriginal(), ribbon.FindByID(ID_CUT, TRUE, TRUE));
  auto* bar = find<QWidget>("ribbon-quick-access");
  ASSERT_NE(bar, nullptr);
  // Searched for inside the quick access bar, because the panels' Cut buttons carry the same
  // object name.
  auto* cut = bar->findChild<QToolButton*>(QStringLiteral("ribbon-%1").arg(ID_CUT));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->toolButtonStyle(), Qt::ToolButtonIconOnly);
  QTest::mouseClick(cut, Qt::LeftButton);
  commandsArrive(1);
  EXPECT_EQ(frame->commands.back(), ID_CUT);
  // The hidden commands: those of no category (the main panel's, the tabs').
  CList<UINT, UINT> hidden;
  ribbon.GetItemIDsList(hidden, TRUE);
  // Exit and Open both sit in the main panel and so count as hidden, while Paste belongs to a
  // panel of the first category.
  EXPECT_TRUE(hidden.Find(ID_APP_EXIT));
  EXPECT_TRUE(hidden.Find(ID_OPEN));
  EXPECT_FALSE(hidden.Find(ID_PASTE));

  // A tab element with a menu aligned to the right: its items send their commands.
  QToolButton* skins = nullptr;
  for (QToolButton* button : root()->findChildren<QToolButton*>())
    if (button->text() == QStringLiteral("界面皮肤"))
      skins = button;
  ASSERT_NE(skins, nullptr);
  ASSERT_NE(skins->menu(), nullptr);
  EXPECT_EQ(skins->popupMode(), QToolButton::InstantPopup) << "the button itself is no command";
  ASSERT_EQ(skins->menu()->actions().size(), 2);
  skins->menu()->actions()[1]->trigger();
  commandsArrive(2);
  EXPECT_EQ(frame->commands.back(), 216u);

  // The application button opens the main panel with the recent files.
  testApp().m_recentFiles = {u"/图纸/甲.dwg", u"/图纸/乙.dwg"};
  auto* application = find<QToolButton>("ribbon-application");
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->size(), QSize(45, 45));
  QTest::mouseClick(application, Qt::LeftButton);
  QWidget* panel = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    panel = application->findChild<QWidget*>(QStringLiteral("ribbon-main-panel"));
    return panel && panel->isVisible();
  }));
  auto* recent = panel->findChild<QListWidget*>(QStringLiteral("ribbon-recent-files"));
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->count(), 2);
  // The label counts from 1 and the command from 0: the second file reads "2" but sends
  // ID_FILE_MRU_FILE1 + 1.
  EXPECT_EQ(recent->item(1)->text(), QStringLiteral("2 /图纸/乙.dwg"));
  EXPECT_EQ(recent->width(), 300);
  emit recent->itemActivated(recent->item(1));
  commandsArrive(3);
  EXPECT_EQ(frame->commands.back(), ID_FILE_MRU_FILE1 + 1);
  // The application outlives this frame, so the list is emptied for the tests that follow.
  testApp().m_recentFiles.clear();
}

TEST_F(Ribbon, MinimisedAndRestoredTheStateIsReadableAndKept) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  auto* pages = find<QStackedWidget>("ribbon-pages");
  ASSERT_NE(pages, nullptr);
  // Holds at the start because SetUp cleared the saved state. The toggles below only make sense
  // from this known position.
  EXPECT_EQ(ribbon.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u);
  ribbon.ToggleMimimizeState();
  EXPECT_NE(ribbon.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u);
  EXPECT_TRUE(pages->isHidden());
  ribbon.ToggleMimimizeState();
  EXPECT_EQ(ribbon.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u);
  EXPECT_FALSE(pages->isHidden());
  // Minimised, a click on a tab shows its page until a command is chosen.
  ribbon.ToggleMimimizeState();
  auto* tabs = find<QTabBar>("ribbon-tabs");
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  // The flag and the page are checked apart: the click brings the page into view for a moment, but
  // the ribbon still counts as minimised.
  EXPECT_FALSE(pages->isHidden());
  EXPECT_EQ(ribbon.GetActiveCategory(), ribbon.GetCategory(1));
  EXPECT_NE(ribbon.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u) << "still minimised";
  pump(5);
  QToolButton* tool = buttonOf(ID_CUT);
  ASSERT_NE(tool, nullptr);
  QTest::mouseClick(tool, Qt::LeftButton);
  commandsArrive(1);
  EXPECT_TRUE(pages->isHidden());
  // This toggle restores the ribbon and the next one minimises it again, so the state to be saved
  // is reached from a plain one.
  ribbon.ToggleMimimizeState();
  // Minimised at the end, minimised at the next start.
  ribbon.ToggleMimimizeState();
  // Saved while the frame still exists. The next frame is built with make alone, without
  // CleanState, so it starts from what was saved here.
  testApp().SaveState(frame);
  destroy(frame);
  frame = make();
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->m_wndRibbonBar.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u);
  // The second round saves the restored state. Without it, a ribbon that always started minimised
  // would pass.
  frame->m_wndRibbonBar.ToggleMimimizeState();
  testApp().SaveState(frame);
  destroy(frame);
  frame = make();
  EXPECT_EQ(frame->m_wndRibbonBar.GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS, 0u);
}

TEST_F(Ribbon, FullScreenHidesTheRibbonAndBringsItBackWithoutTheMenuBar) {
  frame->EnableFullScreenMode(ID_FULLSCREEN);
  frame->EnableFullScreenMainMenu(FALSE);
  frame->ShowFullScreen();
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->m_wndRibbonBar.IsVisible());
  EXPECT_FALSE(frame->m_wndStatusBar.IsVisible());
  // The same call enters and leaves full screen, so this one brings the bars back.
  frame->ShowFullScreen();
  pump(5);
  EXPECT_TRUE(frame->m_wndRibbonBar.IsVisible());
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  QMenuBar* menu = lumdex::widgets::menuBarOf(frame->m_hWnd);
  EXPECT_FALSE(menu && menu->isVisible()) << "the ribbon stands in place of the menu bar";
}

TEST_F(Ribbon, PanelsCollapseWhenSpaceRunsShortAndTheirPopupShowsCopies) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  int alive = 0;
  CSwatchComboBox* layers = frame->m_pLayers;
  layers->AddItem(u"0", reinterpret_cast<DWORD_PTR>(new Descriptor(RGB(255, 0, 0), &alive)));
  layers->AddItem(u"墙", reinterpret_cast<DWORD_PTR>(new Descriptor(RGB(0, 0, 255), &alive)));
  EXPECT_EQ(alive, 2);
  ASSERT_TRUE(ribbon.ActivateCategory(1));
  pump(5);
  CMFCRibbonPanel* tools = ribbon.GetCategory(1)->GetPanel(0);
  EXPECT_FALSE(tools->IsCollapsed());
  // At 160 the frame is narrower than the combo box alone, which is 200 wide, so the panel cannot
  // fit. The collapse follows in the event loop and has to be waited for.
  frame->SetWindowPos(nullptr, 0, 0, 160, 600, SWP_NOZORDER);
  ASSERT_TRUE(pumpUntil([&] { return tools->IsCollapsed() != FALSE; }));
  QToolButton* collapsed = nullptr;
  for (QToolButton* button :
       root()->findChildren<QToolButton*>(QStringLiteral("ribbon-collapsed-panel")))
    if (button->isVisible())
      collapsed = button;
  ASSERT_NE(collapsed, nullptr);
  EXPECT_EQ(collapsed->text(), QStringLiteral("工具"));
  EXPECT_FALSE(collapsed->icon().isNull()) << "the panel's icon";
  QTest::mouseClick(collapsed, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    QWidget* popup = collapsed->findChild<QWidget*>(QStringLiteral("ribbon-panel-popup"));
    return popup && popup->isVisible();
  }));
  // The popup's combo box is a copy sharing the original's data; clearing the copy frees none.
  CArray<CMFCRibbonBaseElement*, CMFCRibbonBaseElement*> shown;
  ribbon.GetElementsByID(ID_LAYERS, shown);
  // One is the original in the panel and the other the popup's copy. The next line picks the copy
  // without relying on their order.
  ASSERT_EQ(shown.GetSize(), 2);
  auto* copy = dynamic_cast<CSwatchComboBox*>(shown[0]->GetOriginal() ? shown[0] : shown[1]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOriginal(), layers);
  EXPECT_EQ(copy->GetItemData(1), layers->GetItemData(1));
  // Empties the copy's own list only. Both descriptors must survive, as must the original's two
  // items, the second still blue.
  copy->RemoveAllItems();
  EXPECT_EQ(copy->GetCount(), 0);
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(layers->GetCount(), 2);
  EXPECT_EQ(reinterpret_cast<Descriptor*>(layers->GetItemData(1))->colour, RGB(0, 0, 255));
  // Wide again: the panel shows itself.
  frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
  EXPECT_TRUE(pumpUntil([&] { return !tools->IsCollapsed(); }));
  // Must come before the test returns: the descriptors count down through a pointer to the local
  // variable, which is gone by the time TearDown destroys the frame.
  layers->RemoveAllItems();
  EXPECT_EQ(alive, 0);
}

TEST_F(Ribbon, OwnerDrawnComboItemsAreDrawnAndSizedByTheElement) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  int alive = 0;
  CSwatchComboBox* layers = frame->m_pLayers;
  layers->AddItem(u"0", reinterpret_cast<DWORD_PTR>(new Descriptor(RGB(255, 0, 0), &alive)));
  layers->AddItem(u"墙", reinterpret_cast<DWORD_PTR>(new Descriptor(RGB(0, 160, 0), &alive)));
  ASSERT_TRUE(ribbon.ActivateCategory(1));
  pump(5);
  QWidget* holder = layers->GetWidget();
  ASSERT_NE(holder, nullptr);
  auto* combo = holder->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->width(), 200);
  EXPECT_FALSE(combo->isEditable());
  combo->showPopup();
  EXPECT_EQ(layers->drops, 1) << "the list drops down through the element";
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(pumpUntil([&] { return list->isVisible(); }));
  const QRect second = list->visualRect(list->model()->index(1, 0));
  // The height comes from OnGetDropListItemSize, so the element's answer has reached the view.
  EXPECT_EQ(second.height(), 20);
  pump(5);
  const QImage shot = list->viewport()->grab().toImage();
  // Eight pixels in from the left and halfway down the row lies well inside the swatch, which
  // spans 2 to 14 across and 3 to 15 down, and left of the text at 20.
  const QColor swatch = shot.pixelColor(second.left() + 8, second.center().y());
  EXPECT_EQ(swatch, QColor(0, 160, 0)) << swatch.name().toStdString();
  // Choosing an entry selects it and sends the command.
  emit combo->activated(1);
  commandsArrive(1);
  EXPECT_EQ(frame->commands.back(), ID_LAYERS);
  EXPECT_EQ(layers->GetCurSel(), 1);
  combo->hidePopup();
  // Frees the descriptors while the counter they point to still exists.
  layers->RemoveAllItems();
  EXPECT_EQ(alive, 0);
}

TEST_F(Ribbon, TheStatusBarGivesItsFreeWidthAndTakesAProgressBar) {
  CMFCRibbonStatusBar& status = frame->m_wndStatusBar;
  ASSERT_EQ(status.GetCount(), 1);
  ASSERT_EQ(status.GetExCount(), 1);
  auto* ready = dynamic_cast<CMFCRibbonStatusBarPane*>(status.FindByID(120));
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(CString(ready->GetText()), CString(u"就绪"));
  ready->SetText(u"正在打开");
  // Lays the row out again for the longer text, so the free width measured below already allows
  // for it.
  status.RecalcLayout();
  pump(5);
  auto* label = qobject_cast<QLabel*>(ready->GetWidget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("正在打开"));
  auto* bar = qobject_cast<QStatusBar*>(status.GetPresenter());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The free width: the bar less its elements.
  const int before = status.GetSpace();
  // Also makes sure that std::min below gives 150, the number the later check counts on.
  EXPECT_GT(before, 500);
  auto* progress = new CMFCRibbonProgressBar(ID_PROGRESS, std::min(before, 150), 22);
  progress->SetRange(0, 100);
  progress->SetPos(140);
  EXPECT_EQ(progress->GetPos(), 100) << "held in the range";
  progress->SetPos(40);
  status.AddExtendedElement(progress, u"");
  status.RecalcLayout();
  pump(5);
  // The new element costs its width of 150 and one spacing of 4, just as GetSpace adds them up.
  // The margins were already taken off in the first figure.
  EXPECT_EQ(status.GetSpace(), before - 150 - 4);
  auto* shownBar = qobject_cast<QProgressBar*>(progress->GetWidget());
  ASSERT_NE(shownBar, nullptr);
  EXPECT_EQ(shownBar->value(), 40);
  EXPECT_EQ(status.FindByID(ID_PROGRESS), progress);
  // The status bar owns the progress bar and destroys it here, so the pointer must not be used
  // again. The second call finds nothing and says so.
  EXPECT_TRUE(status.RemoveElement(ID_PROGRESS));
  EXPECT_FALSE(status.RemoveElement(ID_PROGRESS));
  EXPECT_EQ(status.FindByID(ID_PROGRESS), nullptr);
  status.RecalcLayout();
  EXPECT_EQ(status.GetSpace(), before);
}

TEST_F(Ribbon, TheCustomizePageAddsAndRemovesQuickAccessCommands) {
  CMFCRibbonBar& ribbon = frame->m_wndRibbonBar;
  // The test keeps ownership of the page and deletes it at the end.
  auto* page = new CMFCRibbonCustomizePropertyPage(&ribbon);
  CList<UINT, UINT> popular;
  popular.AddTail(ID_OPEN);
  popular.AddTail(ID_PASTE);
  page->AddCustomCategory(u"Popular Commands", popular);
  CList<UINT, UINT> all;
  ribbon.GetItemIDsList(all);
  page->AddCustomCategory(u"All Commands", all);
  CMFCPropertySheet sheet(u"选项", frame);
  sheet.SetLook(CMFCPropertySheet::PropSheetLook_List, 124);
  sheet.AddPage(page);
  ASSERT_TRUE(sheet.Create(frame));
  pump(5);
  auto* commands = static_cast<CListBox*>(page->GetDlgItem(page->IDC_COMMANDS));
  auto* quick = static_cast<CListBox*>(page->GetDlgItem(page->IDC_QUICK_ACCESS));
  ASSERT_TRUE(commands && quick);
  EXPECT_EQ(commands->GetCount(), 2);
  CString text;
  commands->GetText(1, text);
  EXPECT_EQ(text, CString(u"粘贴"));
  EXPECT_EQ(quick->GetCount(), 2);
  // The other category lists every command of the ribbon.
  auto* categories = static_cast<CComboBox*>(page->GetDlgItem(page->IDC_CATEGORY));
  categories->SetCurSel(1);
  // Setting the selection from code sends no change notice, as with any Windows combo box, so the
  // handler is called by hand.
  page->OnCategoryChanged();
  EXPECT_EQ(page->GetShownCommands().size(), static_cast<std::size_t>(all.GetCount()));
  categories->SetCurSel(0);
  page->OnCategoryChanged();
  commands->SetCurSel(1);
  page->OnAdd();
  // The second call offers Paste again, and the list must stay as it was. New commands go to the
  // end, after Open and Cut.
  page->OnAdd();
  EXPECT_EQ(page->GetQuickAccessCommands(), (std::vector<UINT>{ID_OPEN, ID_CUT, ID_PASTE}))
      << "a command once";
  quick->SetCurSel(0);
  page->OnRemove();
  // The ribbon's own commands are read only after OK. Open was first and has been removed, which
  // leaves Cut and Paste in that order.
  sheet.PressButton(PSBTN_OK);
  pump(5);
  CList<UINT, UINT> result;
  ribbon.GetQuickAccessCommands(result);
  ASSERT_EQ(result.GetCount(), 2);
  EXPECT_EQ(result.GetHead(), ID_CUT);
  EXPECT_EQ(result.GetTail(), ID_PASTE);
  delete page;
}

} // namespace
