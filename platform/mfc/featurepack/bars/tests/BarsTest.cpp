/*
 * Drives the feature pack's bars, alerts and context menus on a live frame window and checks them
 * from both sides. A test changes an MFC object and reads the Qt widget behind it, or acts on the
 * widget and reads the MFC object back. The command handlers append a word to the shared trail,
 * which shows who ran what and in which order. Input on a widget reaches its handler through the
 * event loop, so tests pump before they read the trail. The suites are aliases of one fixture,
 * which builds a fresh frame before a test and destroys it afterwards.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/WinResources.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace fptest;
using lumdex::widgets::test::pump;
using lumdex::widgets::test::pumpUntil;

// The channels are compared one by one with the tolerance included: against an expected red of
// 220, 212 to 228 pass with the default of 8. Alpha is ignored, so tests of transparency check it
// themselves.
bool near(const QColor& colour, COLORREF expected, int tolerance = 8) {
  return std::abs(colour.red() - GetRValue(expected)) <= tolerance &&
         std::abs(colour.green() - GetGValue(expected)) <= tolerance &&
         std::abs(colour.blue() - GetBValue(expected)) <= tolerance;
}

std::string describe(const QColor& colour) {
  return colour.name().toStdString();
}

// A docking pane that handles a command of its own.
class CToolPane : public CDockablePane {
public:
  // Writes another word than the frame's own copy handler, so the trail tells which of the two
  // targets received ID_COPY.
  afx_msg void OnCopy() { trail.push_back("pane copy"); }
  DECLARE_MESSAGE_MAP()
};

// Naming CDockablePane as the base map passes everything but ID_COPY on to the pane's normal
// handling.
BEGIN_MESSAGE_MAP(CToolPane, CDockablePane)
ON_COMMAND(ID_COPY, &CToolPane::OnCopy)
END_MESSAGE_MAP()

// A button that draws itself: a filled square, with its disabled state cleared while it draws.
class CSwatchButton : public CMFCToolBarButton {
  // Gives the class the run-time class and CreateObject that let a button be made from a prototype
  // without naming its type.
  DECLARE_SERIAL(CSwatchButton)
public:
  // Needed by DECLARE_SERIAL, whose CreateObject makes the object without arguments.
  CSwatchButton() = default;
  CSwatchButton(UINT id, COLORREF colour) : CMFCToolBarButton(id, -1), m_colour(colour) {}
  // An object made by the default constructor has colour 0, so the colour must be taken over here
  // or a copy would draw black. A source of another button class leaves the colour as it was.
  void CopyFrom(const CMFCToolBarButton& source) override {
    CMFCToolBarButton::CopyFrom(source);
    if (const auto* swatch = dynamic_cast<const CSwatchButton*>(&source))
      m_colour = swatch->m_colour;
  }
  void OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL horizontal,
              BOOL customize, BOOL highlight, BOOL border, BOOL grey) override {
    // The style is saved before the base class draws and put back after it. The base then draws an
    // enabled button, while the disabled flag set by the idle pass outlives the painting.
    const UINT style = m_nStyle;
    m_nStyle &= ~TBBS_DISABLED;
    CMFCToolBarButton::OnDraw(dc, rect, images, horizontal, customize, highlight, border, grey);
    m_nStyle = style;
    // A square of 10 by 10 pixels about the middle: a centre x of 12 gives 7 up to but not
    // including 17. It covers the pixel that centreOf samples.
    CRect swatch(rect.CenterPoint().x - 5, rect.CenterPoint().y - 5, rect.CenterPoint().x + 5,
                 rect.CenterPoint().y + 5);
    dc->FillSolidRect(&swatch, m_colour);
    // Lets a test prove that this override ran, and not just that a pixel has the right colour.
    ++draws;
  }
  COLORREF m_colour = 0;
  static int draws;
};

IMPLEMENT_SERIAL(CSwatchButton, CMFCToolBarButton, 1)
int CSwatchButton::draws = 0;

// Shared ground of the suites. The application object lives on from test to test, so its state is
// cleaned before a frame is made.
class BarsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    testApp().StartForTest();
    testApp().CleanState();
    frame = makeFrame();
    // A fatal failure here makes Google Test skip the test body, so the bodies may use the frame
    // without checking it.
    ASSERT_NE(frame, nullptr);
    // Cleared last, so that nothing written while the frame was being made counts as a command of
    // the test.
    trail.clear();
  }
  void TearDown() override {
    script.reset();
    // Documents go before the frame, because their child windows live inside it.
    testApp().CloseAllDocuments(TRUE);
    destroyFrame(frame);
  }
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string logText() { return script.logText(); }
  QMainWindow* mainWindow() { return lumdex::featurepack::mainWindowOf(frame->m_hWnd, false); }
  // Relies on the Qt tool bar holding one action for a button at the same position, separators
  // included. Gives null without a presenter or past the end; the index must not be negative.
  static QWidget* buttonWidget(CMFCToolBar& bar, int index) {
    auto* toolBar = qobject_cast<QToolBar*>(bar.GetPresenter());
    if (!toolBar || index >= toolBar->actions().size())
      return nullptr;
    return toolBar->widgetForAction(toolBar->actions()[index]);
  }
  // grab paints the widget at once into an image, so the result shows its present state without
  // waiting for a paint event.
  static QColor centreOf(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
  CFeatureFrame* frame = nullptr;
  // Holds the choices for menus that would otherwise wait for a user, and logs what was shown. The
  // answers have to be set before the menu opens.
  lumdex::widgets::test::AnswerScript script;
};

using MenuBar = BarsFixture;
using ToolBars = BarsFixture;
using StatusBars = BarsFixture;
using CaptionBar = BarsFixture;
using DesktopAlert = BarsFixture;
using PopupMenus = BarsFixture;

// The texts keep their & mnemonics and their order, so a comparison checks both.
QStringList topItems(QMenuBar* bar) {
  QStringList texts;
  for (QAction* action : bar->actions())
    texts << action->text();
  return texts;
}

// Matches the whole text, mnemonic and shortcut letter included, and gives the first match or
// null.
QAction* findItem(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text)
      return action;
  }
  return nullptr;
}

// The same QMenuBar pointer is used before and after the document opens: the menu is exchanged
// inside the bar, not by making a new bar.
TEST_F(MenuBar, TheMenuFollowsTheActiveDocumentTypeAndShowsCommandImages) {
  QMenuBar* bar = lumdex::widgets::menuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(frame->m_wndMenuBar.GetPresenter(), bar);
  EXPECT_EQ(topItems(bar), (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("视图(&V)")}));
  CFeatureChild* child = openDocument(u"甲");
  ASSERT_NE(child, nullptr);
  pump(5);
  EXPECT_EQ(topItems(bar), (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"),
                                        QStringLiteral("窗口(&W)")}));
  EXPECT_EQ(frame->m_wndMenuBar.GetHMenu(), testApp().m_pTemplate->m_hMenuShared);
  // The edit menu's items show the tool bar's images of their commands.
  QMenu* edit = bar->actions()[1]->menu();
  ASSERT_NE(edit, nullptr);
  // Runs the slots that a real opening would run first, without putting a menu on the screen.
  emit edit->aboutToShow();
  QAction* cut = findItem(edit, QStringLiteral("剪切(&T)"));
  ASSERT_NE(cut, nullptr);
  ASSERT_FALSE(cut->icon().isNull());
  const QImage picture = cut->icon().pixmap(16, 16).toImage();
  EXPECT_TRUE(near(picture.pixelColor(8, 8), kImageColours[1]))
      << describe(picture.pixelColor(8, 8));
  // An image collection adds images for commands no tool bar shows.
  constexpr UINT kCollection[] = {ID_NOTICE};
  // Ties the first 16 by 16 image of resource 140 to ID_NOTICE. Resource 141 is not registered
  // here, and adding it is expected to fail.
  lumdex::user::registerToolBar(140, SIZE{16, 16}, kCollection);
  EXPECT_TRUE(CMFCToolBar::AddToolBarForImageCollection(140, IDB_CAPTION));
  EXPECT_TRUE(near(lumdex::featurepack::commandImage(ID_NOTICE).pixelColor(8, 8), RGB(0, 0, 200)));
  EXPECT_FALSE(CMFCToolBar::AddToolBarForImageCollection(141));
  // The menu bar hides and shows as a pane.
  frame->m_wndMenuBar.ShowPane(FALSE, FALSE, FALSE);
  EXPECT_FALSE(frame->m_wndMenuBar.IsVisible());
  frame->m_wndMenuBar.ShowPane(TRUE, FALSE, FALSE);
  EXPECT_TRUE(frame->m_wndMenuBar.IsVisible());
}

// The bar loaded from the resource has cut at 1, a separator with id 0 at 2, copy at 3 and a
// command without a handler at 4. The separator takes up an index, which is why copy is found at
// 3.
TEST_F(ToolBars, ButtonsShowTheirImagesAndSendTheirCommands) {
  CMFCToolBar& bar = frame->m_wndToolBar;
  EXPECT_EQ(frame->resets, std::vector<UINT>{IDR_MAINFRAME}) << "the frame is told of the new bar";
  ASSERT_EQ(bar.GetCount(), 5);
  EXPECT_EQ(bar.GetItemID(2), 0u);
  EXPECT_TRUE(bar.GetButton(2)->m_nStyle & TBBS_SEPARATOR);
  EXPECT_EQ(bar.CommandToIndex(ID_COPY), 3);
  EXPECT_EQ(bar.GetImageSize(), CSize(16, 16));
  auto* toolBar = qobject_cast<QToolBar*>(bar.GetPresenter());
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(mainWindow()->toolBarArea(toolBar), Qt::TopToolBarArea);
  EXPECT_EQ(toolBar->windowTitle(), QStringLiteral("标准"));
  // Each button shows its image at its centre.
  for (int index : {0, 1, 3, 4}) {
    QWidget* button = buttonWidget(bar, index);
    ASSERT_NE(button, nullptr);
    // The image number is read from the button and not taken from its place, since the separator
    // fills a place without having an image.
    const int image = bar.GetButton(index)->GetImage();
    EXPECT_TRUE(near(centreOf(button), kImageColours[image]))
        << index << ": " << describe(centreOf(button));
  }
  EXPECT_EQ(buttonWidget(bar, 1)->toolTip(), QStringLiteral("剪切"));
  QTest::mouseClick(buttonWidget(bar, 1), Qt::LeftButton);
  pump(5);
  EXPECT_EQ(trail, std::vector<std::string>{"cut"});
  // The idle pass disables the button its handler disables: it draws grey and does nothing.
  frame->cutEnabled = false;
  // Called directly, so the test does not depend on when the application becomes idle.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(bar.GetButton(1)->m_nStyle & TBBS_DISABLED);
  const QColor grey = centreOf(buttonWidget(bar, 1));
  // The wide tolerance makes this check stricter, as it is negated: at least one channel must
  // differ from the enabled colour by more than 30. Red and green lying close together then show
  // that the pixel is greyish.
  EXPECT_FALSE(near(grey, kImageColours[1], 30)) << describe(grey);
  EXPECT_LE(std::abs(grey.red() - grey.green()), 8) << describe(grey);
  QTest::mouseClick(buttonWidget(bar, 1), Qt::LeftButton);
  pump(5);
  // Still the one entry from the first click, so the click on the disabled button added nothing.
  EXPECT_EQ(trail.size(), 1u);
  frame->cutEnabled = true;
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(bar.GetButton(1)->m_nStyle & TBBS_DISABLED);
  // A command without a handler is disabled by the idle pass.
  EXPECT_TRUE(bar.GetButton(4)->m_nStyle & TBBS_DISABLED);
}

TEST_F(ToolBars, ADerivedButtonReplacesTheCommandsButtonAndDrawsItself) {
  CMFCToolBar& bar = frame->m_wndToolBar;
  // The result counts the buttons replaced: 1 for the paste button, 0 for an id that the bar does
  // not have.
  EXPECT_EQ(bar.ReplaceButton(ID_PASTE, CSwatchButton(ID_PASTE, RGB(255, 0, 255))), 1);
  EXPECT_EQ(bar.ReplaceButton(40000, CSwatchButton(40000, 0)), 0);
  // The argument was a temporary and is gone by now, so the bar owns another object. The cast
  // shows that it kept the derived class, and the colour that CopyFrom ran.
  auto* swatch = dynamic_cast<CSwatchButton*>(bar.GetButton(4));
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->m_colour, RGB(255, 0, 255));
  EXPECT_EQ(swatch->GetParentWnd(), &bar);
  // Disabled by the idle pass (no handler), it still draws as it wants.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(swatch->m_nStyle & TBBS_DISABLED);
  // The counter is static and keeps growing between tests, so it is compared with its value just
  // before the grab and not with a fixed number.
  const int draws = CSwatchButton::draws;
  const QColor centre = centreOf(buttonWidget(bar, 4));
  EXPECT_GT(CSwatchButton::draws, draws);
  EXPECT_TRUE(near(centre, RGB(255, 0, 255))) << describe(centre);
}

TEST_F(ToolBars, AComboBoxButtonKeepsItsListAndSendsItsCommand) {
  CMFCToolBar& bar = frame->m_wndToolBar;
  // CBS_DROPDOWN gives the box an edit field, which the Enter key check below needs. The 120 is
  // the width, found again on the Qt widget.
  CMFCToolBarComboBoxButton zoom(ID_ZOOM, -1, CBS_DROPDOWN, 120);
  zoom.AddItem(u"100%", 100);
  zoom.AddItem(u"200%", 200);
  // The bar has five buttons at 0 to 4, so the new one is appended at 5.
  ASSERT_EQ(bar.InsertButton(zoom), 5);
  CMFCToolBarComboBoxButton* made = CMFCToolBarComboBoxButton::GetByCmd(ID_ZOOM);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, &zoom) << "the bar holds a copy";
  EXPECT_EQ(made->GetCount(), 2);
  ASSERT_NE(made->GetComboBox(), nullptr);
  EXPECT_EQ(made->GetComboBox()->GetParent(), &bar);
  EXPECT_EQ(buttonWidget(bar, 5)->width(), 120);
  EXPECT_TRUE(made->SelectItem(1));
  EXPECT_EQ(made->GetItemData(), 200u);
  EXPECT_EQ(CString(made->GetItem()), CString(u"200%"));
  EXPECT_EQ(made->FindItem(u"100%"), 0);
  // The list has two entries, so index 7 is refused.
  EXPECT_FALSE(made->SelectItem(7));
  // Enter in its edit sends the command; a chosen entry CBN_SELENDOK.
  auto* box = qobject_cast<QComboBox*>(lumdex::widgets::widgetOf(made->GetComboBox()->m_hWnd));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->lineEdit(), nullptr);
  // The text need not be in the list: 150% matches neither entry and is still taken and read back.
  made->SetText(u"150%");
  EXPECT_EQ(CString(made->GetText()), CString(u"150%"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  pump(5);
  EXPECT_EQ(trail, std::vector<std::string>{"zoom"});
  trail.clear();
  // Stands in for picking the first entry in the dropped list. The check searches the trail, so
  // other notifications of the same pick may be there too.
  emit box->activated(0);
  pump(5);
  EXPECT_NE(std::find(trail.begin(), trail.end(), "zoom chosen"), trail.end());
  made->RemoveAllItems();
  EXPECT_EQ(made->GetCount(), 0);
  EXPECT_EQ(made->GetCurSel(), -1);
}

// Commands reach the pane because it is the bar's owner and routing through the frame is switched
// off. The frame handles ID_COPY as well, so with the routing left on its word could be the one in
// the trail.
TEST_F(ToolBars, ABarInAPaneSendsItsCommandsToThePane) {
  CToolPane pane;
  ASSERT_TRUE(pane.Create(u"工具", frame, CRect(0, 0, 200, 100), TRUE, 3010,
                          WS_CHILD | WS_VISIBLE | CBRS_RIGHT));
  CMFCToolBar bar;
  ASSERT_TRUE(bar.Create(&pane, AFX_DEFAULT_TOOLBAR_STYLE, 3011));
  // The last argument locks the bar, which IsLocked confirms below.
  ASSERT_TRUE(bar.LoadToolBar(IDR_MAINFRAME, 0, 0, TRUE));
  bar.SetOwner(&pane);
  bar.SetRouteCommandsViaFrame(FALSE);
  bar.SetWindowPos(nullptr, 0, 0, 200, 30, SWP_NOZORDER);
  EXPECT_TRUE(bar.IsLocked());
  EXPECT_EQ(bar.GetCommandTarget(), &pane);
  EXPECT_EQ(::GetParent(bar.m_hWnd), pane.m_hWnd);
  QTest::mouseClick(buttonWidget(bar, 3), Qt::LeftButton);
  pump(5);
  EXPECT_EQ(trail, std::vector<std::string>{"pane copy"}) << "not the frame's copy";
  // The idle pass asks the pane: a command it does not handle is not disabled.
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(bar.GetButton(0)->m_nStyle & TBBS_DISABLED);
  // The bar's window is a child of the pane's, so it is destroyed first, while both local objects
  // still exist.
  bar.DestroyWindow();
  pane.DestroyWindow();
}

TEST_F(ToolBars, TheCustomizeButtonSendsTheCustomizeCommand) {
  frame->m_wndToolBar.EnableCustomizeButton(TRUE, ID_NOTICE, u"自定义...");
  auto* toolBar = qobject_cast<QToolBar*>(frame->m_wndToolBar.GetPresenter());
  // The button is found by its object name, so that name is part of what the test fixes.
  auto* button = toolBar->findChild<QToolButton*>(QStringLiteral("customize"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->menu(), nullptr);
  ASSERT_EQ(button->menu()->actions().size(), 1);
  EXPECT_EQ(button->menu()->actions()[0]->text(), QStringLiteral("自定义..."));
  button->menu()->actions()[0]->trigger();
  pump(5);
  EXPECT_EQ(trail, std::vector<std::string>{"notice"});
  frame->m_wndToolBar.EnableCustomizeButton(FALSE, 0, CString());
  // Asked without pumping, so the button must have left the tool bar by the time the call returns.
  EXPECT_EQ(toolBar->findChild<QToolButton*>(QStringLiteral("customize")), nullptr);
}

// Borrowed pointers into the status bar's Qt widgets, which own them. Null means the part was not
// found.
struct PaneWidgets {
  QLabel* icon = nullptr;
  QLabel* text = nullptr;
  QProgressBar* progress = nullptr;
};

// Finds a pane's widgets by layout: the row named panes has one box for a pane, in pane order, and
// in a box the first label is the icon and the second the text. A change to that order in the bar
// would swap the two here.
PaneWidgets paneWidgets(CMFCStatusBar& bar, int index) {
  PaneWidgets result;
  auto* row = bar.GetPresenter()->findChild<QWidget*>(QStringLiteral("panes"));
  if (!row)
    return result;
  // Direct children alone are wanted. A full search would also list the labels inside the boxes
  // and shift the indexes.
  const QList<QWidget*> boxes = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (index >= boxes.size())
    return result;
  const QList<QLabel*> labels = boxes[index]->findChildren<QLabel*>();
  if (labels.size() >= 2) {
    result.icon = labels[0];
    result.text = labels[1];
  }
  result.progress = boxes[index]->findChild<QProgressBar*>();
  return result;
}

// The bar has three panes, 0 to 2, so setting a text on pane 9 must report failure, and an unknown
// command maps to -1.
TEST_F(StatusBars, PanesShowTheirTextsIconsAndProgress) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  auto* status = qobject_cast<QStatusBar*>(bar.GetPresenter());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(mainWindow()->statusBar(), status);
  ASSERT_EQ(bar.GetCount(), 3);
  EXPECT_EQ(bar.GetPaneText(0), CString(u"就绪"));
  EXPECT_EQ(paneWidgets(bar, 0).text->text(), QStringLiteral("就绪"));
  EXPECT_EQ(bar.GetPaneText(1), CString(u"0.0000, 0.0000"));
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_SPACE), 2);
  EXPECT_EQ(bar.CommandToIndex(12345), -1);
  EXPECT_TRUE(bar.SetPaneText(1, u"12.5000, 3.2500"));
  EXPECT_EQ(paneWidgets(bar, 1).text->text(), QStringLiteral("12.5000, 3.2500"));
  EXPECT_FALSE(bar.SetPaneText(9, u"x"));
  bar.SetPaneInfo(1, ID_INDICATOR_COORDS, SBPS_NORMAL, 160);
  UINT id = 0;
  UINT style = 0;
  int width = 0;
  bar.GetPaneInfo(1, id, style, width);
  EXPECT_EQ(id, ID_INDICATOR_COORDS);
  EXPECT_EQ(width, 160);

  // An icon.
  bar.SetPaneIcon(2, AfxGetApp()->LoadIcon(IDR_MAINFRAME));
  // Fetched once and used to the end of the test, which relies on the pane keeping its widgets and
  // hiding or showing them. isHidden tells whether a widget was hidden itself, whatever the state
  // of its parents.
  PaneWidgets space = paneWidgets(bar, 2);
  EXPECT_FALSE(space.icon->isHidden());
  EXPECT_FALSE(space.icon->pixmap().isNull());

  // A progress bar of 0 to the total without text, then taken away.
  bar.EnablePaneProgressBar(2, 250);
  ASSERT_NE(space.progress, nullptr);
  EXPECT_FALSE(space.progress->isHidden());
  EXPECT_TRUE(space.text->isHidden());
  EXPECT_EQ(space.progress->minimum(), 0);
  EXPECT_EQ(space.progress->maximum(), 250);
  EXPECT_FALSE(space.progress->isTextVisible());
  bar.SetPaneProgress(2, 100);
  EXPECT_EQ(space.progress->value(), 100);
  // Positions are clamped to the range of the bar: with a total of 250, 900 is kept as 250 and -4
  // as 0.
  bar.SetPaneProgress(2, 900);
  EXPECT_EQ(bar.GetPaneProgress(2), 250);
  bar.SetPaneProgress(2, -4);
  EXPECT_EQ(bar.GetPaneProgress(2), 0);
  // A total of -1 takes the progress bar away and brings the text back.
  bar.EnablePaneProgressBar(2, -1);
  EXPECT_TRUE(space.progress->isHidden());
  EXPECT_FALSE(space.text->isHidden());
}

// A progress bar enabled again (its position back at 0) and set at once, as a meter's step does,
// is never painted empty in between.
TEST_F(StatusBars, AProgressBarEnabledAgainAndSetIsNeverPaintedEmpty) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  QProgressBar* progress = paneWidgets(bar, 2).progress;
  ASSERT_NE(progress, nullptr);
  bar.EnablePaneProgressBar(2, 100, FALSE);
  bar.SetPaneProgress(2, 60);
  pump(5);
  // Notes the value the progress bar has at the moment it is about to be painted. Returning false
  // lets the paint go on as usual.
  struct Painted : QObject {
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() == QEvent::Paint)
        values.push_back(static_cast<QProgressBar*>(object)->value());
      return false;
    }
    std::vector<int> values;
  } painted;
  progress->installEventFilter(&painted);
  // No events are pumped between the rounds. A paint forced while enabling would be noted with 0,
  // while queued updates are painted in the pump below, when the position is already 95.
  for (int position : {61, 70, 95}) {
    bar.EnablePaneProgressBar(2, 100, FALSE);
    bar.SetPaneProgress(2, position);
  }
  pump(5);
  progress->removeEventFilter(&painted);
  // Without this the next check would pass with no paint at all.
  EXPECT_FALSE(painted.values.empty());
  EXPECT_EQ(std::count(painted.values.begin(), painted.values.end(), 0), 0);
  EXPECT_EQ(progress->value(), 95);
  // Enabled again and left so, it shows empty.
  bar.EnablePaneProgressBar(2, 100, FALSE);
  pump(5);
  EXPECT_EQ(progress->value(), 0);
  bar.EnablePaneProgressBar(2, -1);
}

// The status bar's texts stand out from its ground in a light and in a dark look, also after
// the look changed under panes made before.
TEST_F(StatusBars, TheTextStandsOutInEveryLook) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  QLabel* label = paneWidgets(bar, 0).text;
  ASSERT_NE(label, nullptr);
  for (const auto style : {CMFCVisualManagerOffice2007::Office2007_Silver,
                           CMFCVisualManagerOffice2007::Office2007_ObsidianBlack}) {
    // The style is a setting of the Office 2007 manager class, and the next call makes that class
    // the one that draws.
    CMFCVisualManagerOffice2007::SetStyle(style);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    bar.SetPaneText(0, u"就绪");
    pump(5);
    // The whole bar is grabbed and not just the label, so that the ground the bar paints behind
    // the text is in the picture. The label's place is therefore mapped into the bar's
    // coordinates.
    const QImage image = bar.GetPresenter()->grab().toImage();
    const QRect place(label->mapTo(bar.GetPresenter(), QPoint(0, 0)), label->size());
    // The ground is the label's commonest grey; the text's darkest or lightest pixel against it.
    std::map<int, int> greys;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= place.right(); ++x)
        ++greys[qGray(image.pixel(x, y))];
    // Takes the grey with the most pixels, as the ground covers more of the label than the strokes
    // of the text.
    const int ground = std::max_element(greys.begin(), greys.end(), [](auto a, auto b) {
                         return a.second < b.second;
                       })->first;
    // Keeps the largest distance from the ground in either direction, so one limit serves dark
    // text on light and light text on dark. A ground of 230 with a darkest pixel of 40 gives 190
    // and passes.
    int contrast = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= place.right(); ++x)
        contrast = std::max(contrast, std::abs(qGray(image.pixel(x, y)) - ground));
    EXPECT_GE(contrast, 100) << "style " << int(style) << " ground " << ground;
  }
  // The look is global to the application, so it is put back or later tests would be drawn in the
  // black style.
  CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
}

TEST_F(StatusBars, TheAnimationAdvancesAFrameEachTimerTick) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  CImageList frames;
  // Cuts the bitmap into frames 11 pixels wide and makes magenta the transparent colour, which the
  // corner pixel of the shown picture confirms.
  ASSERT_TRUE(frames.Create(IDB_ANIMATION, 11, 0, RGB(255, 0, 255)));
  ASSERT_EQ(frames.GetImageCount(), 4);
  bar.SetPaneAnimation(0, frames.m_hImageList, 500);
  EXPECT_EQ(bar.GetPaneAnimationFrame(0), 0);
  const COLORREF frameColours[] = {RGB(220, 0, 0), RGB(0, 200, 0), RGB(0, 0, 220), RGB(20, 20, 20)};
  QLabel* icon = paneWidgets(bar, 0).icon;
  // Six passes over four frames show 0, 1, 2, 3, 0, 1, so the wrap back to the first frame is
  // covered.
  for (int tick = 0; tick < 6; ++tick) {
    const int shown = tick % 4;
    EXPECT_EQ(bar.GetPaneAnimationFrame(0), shown);
    const QImage picture = icon->pixmap().toImage();
    ASSERT_EQ(picture.width(), 11);
    EXPECT_TRUE(near(picture.pixelColor(5, 8), frameColours[shown]))
        << tick << ": " << describe(picture.pixelColor(5, 8));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "magenta is transparent";
    // The timer message is sent by hand, so a pass advances one frame without waiting for the 500
    // interval to run out.
    bar.SendMessage(WM_TIMER, 0xA000);
  }
  // A null list stops it.
  bar.SetPaneAnimation(0, nullptr);
  EXPECT_EQ(bar.GetPaneAnimationFrame(0), -1);
  // A tick that arrives after the stop must leave the pane without a frame.
  bar.SendMessage(WM_TIMER, 0xA000);
  EXPECT_EQ(bar.GetPaneAnimationFrame(0), -1);
}

// A double click on a pane with an id sends it to the owner as a command; on a pane without one
// nothing is sent.
TEST_F(StatusBars, ADoubleClickOnAPaneSendsItsCommand) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  // Gives the coordinates pane a command id whose handler leaves a word in the trail.
  bar.SetPaneInfo(1, ID_NOTICE, SBPS_NORMAL, 160);
  QTest::mouseDClick(paneWidgets(bar, 1).text, Qt::LeftButton);
  EXPECT_TRUE(pumpUntil([&] { return !trail.empty(); }, 5000));
  EXPECT_EQ(trail, std::vector<std::string>{"notice"});
  trail.clear();
  // In MFC ID_SEPARATOR is 0, which makes this a pane without a command.
  bar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 160);
  QTest::mouseDClick(paneWidgets(bar, 1).text, Qt::LeftButton);
  pump(5);
  EXPECT_TRUE(trail.empty());
}

// The text is sent from another thread, and SendMessage blocks that thread until the window's own
// thread has handled the message.
TEST_F(StatusBars, AWorkersTextArrivesThroughTheBarsWindow) {
  CMFCStatusBar& bar = frame->m_wndStatusBar;
  HWND window = bar.m_hWnd;
  std::atomic<bool> done{false};
  std::atomic<LRESULT> answered{0};
  std::thread worker([window, &done, &answered] {
    answered = ::SendMessageW(window, SB_SETTEXTW, 0,
                              reinterpret_cast<LPARAM>(u"正在处理 3/10: 平面图.dwg"));
    done = true;
  });
  // This thread has to pump while it waits. Joining the worker first would deadlock, since the
  // worker waits for this thread to answer.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_EQ(answered.load(), TRUE);
  EXPECT_EQ(bar.GetPaneText(0), CString(u"正在处理 3/10: 平面图.dwg"));
  // SB_GETTEXTW is not told the size of the buffer, so it must be large enough beforehand: 18
  // characters and the terminator fit in 64.
  char16_t text[64] = {};
  // The length is in the low word and the drawing style in the high word, hence LOWORD. The text
  // counts 18 UTF-16 units: 4 and a space, 5 and a space, then 3 and 4.
  EXPECT_EQ(LOWORD(::SendMessageW(window, SB_GETTEXTLENGTHW, 0, 0)), 18);
  ::SendMessageW(window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(CString(text), CString(u"正在处理 3/10: 平面图.dwg"));
  EXPECT_FALSE(::SendMessageW(window, SB_SETTEXTW, 7, reinterpret_cast<LPARAM>(u"x")));
}

TEST_F(CaptionBar, TheNoticeBarShowsItsElementsAndSendsItsCommand) {
  CMFCCaptionBar bar;
  // The last argument asks for message bar mode, checked below, and 3020 is the id under which the
  // frame finds the pane.
  ASSERT_TRUE(
      bar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CBRS_TOP, frame, 3020, -1, TRUE));
  bar.SetButton(u"详细信息...", ID_NOTICE, CMFCCaptionBar::ALIGN_LEFT, FALSE);
  bar.SetButtonToolTip(u"显示通知");
  bar.SetText(u"有新的版本可用。", CMFCCaptionBar::ALIGN_LEFT);
  bar.SetBitmap(IDB_CAPTION, RGB(255, 255, 255), FALSE, CMFCCaptionBar::ALIGN_LEFT);
  bar.SetImageToolTip(u"通知", u"来自服务器");
  EXPECT_TRUE(bar.IsMessageBarMode());
  EXPECT_EQ(frame->GetPane(3020), &bar);
  QWidget* row = bar.GetPresenter();
  ASSERT_NE(row, nullptr);
  pump(5);
  EXPECT_TRUE(bar.IsVisible());
  // A row of its own below the tool bar.
  auto* toolBar = qobject_cast<QToolBar*>(frame->m_wndToolBar.GetPresenter());
  EXPECT_GT(row->geometry().top(), toolBar->geometry().top());
  // Two widgets are involved: the presenter is the row placed in the frame, while the widget of
  // the bar's window holds the text, image and buttons.
  QWidget* content = lumdex::widgets::widgetOf(bar.m_hWnd);
  auto* text = content->findChild<QLabel*>(QStringLiteral("text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("有新的版本可用。"));
  // The bar's window asks its row for the elements' height.
  ASSERT_NE(content->parentWidget(), nullptr);
  EXPECT_GE(content->parentWidget()->minimumHeight(), text->sizeHint().height());
  auto* image = content->findChild<QLabel*>(QStringLiteral("image"));
  ASSERT_NE(image, nullptr);
  const QImage picture = image->pixmap().toImage();
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "the transparent colour";
  EXPECT_TRUE(near(picture.pixelColor(8, 8), RGB(0, 0, 200)));
  EXPECT_TRUE(image->toolTip().contains(QStringLiteral("来自服务器")));
  auto* button = content->findChild<QPushButton*>(QStringLiteral("button"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("显示通知"));
  button->click();
  pump(5);
  EXPECT_EQ(trail, std::vector<std::string>{"notice"});
  bar.SetText(u"已是最新版本。");
  EXPECT_EQ(bar.GetText(), CString(u"已是最新版本。"));
  // The close box hides it; the frame shows it again.
  auto* close = content->findChild<QToolButton*>(QStringLiteral("close"));
  ASSERT_NE(close, nullptr);
  close->click();
  // No pump after the click: the bar and its row must be hidden as soon as the close box has been
  // handled.
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_TRUE(row->isHidden());
  frame->ShowPane(&bar, TRUE, FALSE, TRUE);
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_FALSE(row->isHidden());
  bar.DestroyWindow();
}

// The alert makes its dialog itself from the run-time class, so the test cannot hand it anything.
// The parent is recorded in a static member and before the base class runs, which shows that it is
// already set when initialisation begins.
class CRecordingAlertDialog : public CMFCDesktopAlertDialog {
  DECLARE_DYNCREATE(CRecordingAlertDialog)
public:
  BOOL OnInitDialog() override {
    parentSeen = GetParentAlert();
    return CMFCDesktopAlertDialog::OnInitDialog();
  }
  static CMFCDesktopAlertWnd* parentSeen;
};

IMPLEMENT_DYNCREATE(CRecordingAlertDialog, CMFCDesktopAlertDialog)
CMFCDesktopAlertWnd* CRecordingAlertDialog::parentSeen = nullptr;

TEST_F(DesktopAlert, AnAlertFadesInAtTheCornerAndClosesAfterItsTime) {
  // Made with new and not deleted here, as the object goes away together with its window. The
  // handle is kept apart, so that the end can be checked without touching the object.
  auto* alert = new CMFCDesktopAlertWnd;
  alert->SetAnimationType(CMFCPopupMenu::FADE);
  alert->SetAnimationSpeed(30);
  alert->SetSmallCaption(TRUE);
  // Long enough that the real timer should not end the alert during the test, which sends the
  // closing tick itself.
  alert->SetAutoCloseTime(10000);
  ASSERT_TRUE(alert->Create(frame, IDD_ALERT, nullptr, CPoint(-1, -1),
                            RUNTIME_CLASS(CRecordingAlertDialog)));
  alert->SetWindowText(u"Lumdex");
  const HWND window = alert->m_hWnd;
  EXPECT_EQ(CRecordingAlertDialog::parentSeen, alert);
  ASSERT_NE(alert->GetDialog(), nullptr);
  EXPECT_EQ(alert->GetDialog()->GetParent(), alert);
  char16_t text[32] = {};
  ::GetDlgItemTextW(alert->GetDialog()->m_hWnd, 1001, text, 32);
  EXPECT_EQ(CString(text), CString(u"图形已保存。"));
  // The bottom right corner of the work area, frameless and on top.
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  CRect rect;
  alert->GetWindowRect(&rect);
  EXPECT_LE(rect.right, area.right);
  // A gap of up to 8 pixels to the edge is allowed: with a work area ending at 1920, the right
  // side may lie from 1912 to 1920.
  EXPECT_GE(rect.right, area.right - 8);
  EXPECT_LE(rect.bottom, area.bottom);
  EXPECT_GE(rect.bottom, area.bottom - 8);
  QWidget* top = lumdex::widgets::widgetOf(window)->window();
  EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(top->isVisible());
  // It fades in to full opacity, step by step.
  EXPECT_EQ(alert->GetOpacity(), 0);
  BYTE last = 0;
  // Twelve ticks are expected to be enough for the whole fade. The opacity may stay the same
  // between ticks but must not fall, so ticks after 255 do no harm.
  for (int step = 0; step < 12; ++step) {
    ::SendMessageW(window, WM_TIMER, CMFCDesktopAlertWnd::kFadeTimer, 0);
    EXPECT_GE(alert->GetOpacity(), last);
    last = alert->GetOpacity();
  }
  EXPECT_EQ(alert->GetOpacity(), 255);
  EXPECT_DOUBLE_EQ(top->windowOpacity(), 1.0);
  // The auto-close time ends it: it fades out and goes, with its object.
  ::SendMessageW(window, WM_TIMER, CMFCDesktopAlertWnd::kCloseTimer, 0);
  EXPECT_TRUE(::IsWindow(window)) << "fading out";
  // Stops as soon as the window is gone. The alert pointer is no longer used from here on, because
  // its object may already be deleted.
  for (int step = 0; step < 12 && ::IsWindow(window); ++step)
    ::SendMessageW(window, WM_TIMER, CMFCDesktopAlertWnd::kFadeTimer, 0);
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(DesktopAlert, AnAlertWithoutFadeClosesAtOnceAndItsTimerRuns) {
  auto* alert = new CMFCDesktopAlertWnd;
  ASSERT_TRUE(alert->Create(frame, IDD_ALERT));
  EXPECT_EQ(alert->GetOpacity(), 255) << "opaque at rest";
  // Copied before closing, since the object cannot be asked for its handle afterwards.
  HWND window = alert->m_hWnd;
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));

  auto* timed = new CMFCDesktopAlertWnd;
  // Here the real timer is meant to fire, so the test pumps until the window disappears, for at
  // most 5000 milliseconds.
  timed->SetAutoCloseTime(20);
  ASSERT_TRUE(timed->Create(frame, IDD_ALERT, nullptr, CPoint(30, 40)));
  window = timed->m_hWnd;
  CRect rect;
  timed->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(30, 40));
  EXPECT_TRUE(pumpUntil([&] { return !::IsWindow(window); }, 5000));
  // A missing template makes no alert.
  CMFCDesktopAlertWnd missing;
  EXPECT_FALSE(missing.Create(frame, 9999));
}

TEST_F(PopupMenus, ContextMenusRunTheirCommandsThroughTheFrameAfterItsUpdates) {
  CContextMenuManager* menus = testApp().GetContextMenuManager();
  ASSERT_NE(menus, nullptr);
  EXPECT_TRUE(menus->AddMenu(u"编辑", IDR_CONTEXT));
  // A menu whose resource cannot be loaded is refused, and its name is not found afterwards
  // either.
  EXPECT_FALSE(menus->AddMenu(u"缺少", 9999));
  UINT id = 0;
  EXPECT_NE(menus->GetMenuByName(u"编辑", &id), nullptr);
  EXPECT_EQ(id, IDR_CONTEXT);
  EXPECT_EQ(menus->GetMenuByName(u"缺少"), nullptr);
  CFeatureChild* child = openDocument(u"甲");
  ASSERT_NE(child, nullptr);
  CView* view = child->GetActiveView();
  ASSERT_NE(view, nullptr);

  answer({u"剪切(&T)"});
  // The scripted answer picks the item, so the call returns by itself. The trail is read without
  // pumping, so the command must have run before the return.
  EXPECT_TRUE(menus->ShowPopupMenu(IDR_CONTEXT, 100, 100, view));
  EXPECT_EQ(trail, std::vector<std::string>{"cut"});
  EXPECT_NE(logText().find("Menu\t\t剪切(&T)\\n复制(&C)"), std::string::npos) << logText();
  // Its update handler disabled it first: nothing runs.
  frame->cutEnabled = false;
  // The script picks the same item as before, so the only difference is the disabled state set by
  // the frame's update handler.
  answer({u"剪切(&T)"});
  menus->ShowPopupMenu(IDR_CONTEXT, 100, 100, view);
  EXPECT_EQ(trail.size(), 1u);
  // The command comes back without running.
  answer({u"复制(&C)"});
  EXPECT_EQ(menus->TrackPopupMenu(menus->GetMenuById(IDR_CONTEXT), 0, 0, view), 0u)
      << "the resource's bar item is no command";
  answer({u"复制(&C)"});
  // The commands are in the popup below the resource's single bar item, so GetSubMenu is needed to
  // offer them. The chosen id is returned and the trail does not grow.
  EXPECT_EQ(menus->TrackPopupMenu(::GetSubMenu(menus->GetMenuById(IDR_CONTEXT), 0), 0, 0, view),
            ID_COPY);
  EXPECT_EQ(trail.size(), 1u);
  // Its own message goes to the owner itself.
  CToolPane pane;
  ASSERT_TRUE(pane.Create(u"工具", frame, CRect(0, 0, 200, 100), TRUE, 3012, WS_CHILD | CBRS_LEFT));
  answer({u"复制(&C)"});
  // The last argument decides the route of the same choice: TRUE sends it to the pane as owner,
  // FALSE lets it go through the frame. The two copy handlers write different words, which tells
  // the cases apart.
  menus->ShowPopupMenu(::GetSubMenu(menus->GetMenuById(IDR_CONTEXT), 0), 0, 0, &pane, TRUE);
  EXPECT_EQ(trail.back(), "pane copy");
  answer({u"复制(&C)"});
  menus->ShowPopupMenu(::GetSubMenu(menus->GetMenuById(IDR_CONTEXT), 0), 0, 0, &pane, FALSE);
  EXPECT_EQ(trail.back(), "copy") << "through the frame";
  // Nothing chosen, nothing runs; an unknown menu shows nothing.
  answer({});
  // Earlier choices are still in the trail, so the check is that its length does not change.
  const std::size_t count = trail.size();
  menus->ShowPopupMenu(IDR_CONTEXT, 0, 0, view);
  EXPECT_EQ(trail.size(), count);
  EXPECT_FALSE(menus->ShowPopupMenu(4321, 0, 0, view));
  pane.DestroyWindow();
}

} // namespace
