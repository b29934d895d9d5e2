/*
 * Sends commands, window messages and idle passes to the test application and checks which object
 * answers and how menu items and bar buttons are enabled. The fixture starts the application,
 * opens one document, runs the pending messages and only then clears the trail, so a test sees
 * just what it caused itself. Handlers append their names to that trail, and the tests compare it
 * after a send. The application object and its main frame outlive a single test, so switches
 * changed on the shared classes have to be put back.
 */
#include "platform/mfc/tests/MfcTestApp.h"

#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

using lumdex::widgets::test::pump;
using mfctest::testApp;
using mfctest::trail;

// The main frame with one open document, fresh for each test.
class Framework : public ::testing::Test {
protected:
  // A failed assertion here keeps the test body from running, so the tests may use frame and
  // document without checking them.
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    frame = dynamic_cast<CMDIFrameWnd*>(testApp().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    document = testApp().m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(document, nullptr);
    pump(10);
    trail.clear();
  }
  void TearDown() override {
    // Closes the documents but leaves the main frame, which the next StartForTest finds and keeps.
    // The view's switch is static, so closing the view would not reset it.
    testApp().CloseAllDocuments(FALSE);
    pump(10);
    mfctest::CTestView::handleViewCommand = true;
  }
  // Sent, not posted: the handler has finished when this returns. A zero high word and a zero
  // lParam make it look like a menu command.
  LRESULT command(UINT id) { return frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  mfctest::CTestView* view() {
    // GetNextView moves the position on, so it needs a variable of its own.
    POSITION position = document->GetFirstViewPosition();
    return dynamic_cast<mfctest::CTestView*>(document->GetNextView(position));
  }
  CMDIFrameWnd* frame = nullptr;
  CDocument* document = nullptr;
};

using MessageMaps = Framework;
using CommandRouting = Framework;
using UpdateCommandUi = Framework;

// The markers live in the second and third bases of the application class. A handler called with a
// wrongly adjusted object pointer would read something other than 7 and 11.
TEST_F(MessageMaps, HandlersOfAClassWithSeveralBasesGetTheirWholeObject) {
  command(mfctest::ID_TEST_APP);
  ASSERT_EQ(trail, (std::vector<std::string>{"app"}));
  EXPECT_EQ(testApp().seenServicesMarker, 7);
  EXPECT_EQ(testApp().seenHostMarker, 11);
  command(mfctest::ID_TEST_RANGE + 4);
  EXPECT_EQ(testApp().lastRangeId, mfctest::ID_TEST_RANGE + 4) << "a range passes the id";
}

TEST_F(MessageMaps, WindowMessagesReachTheirDecodedHandlers) {
  mfctest::CTestView* target = view();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->SendMessage(WM_USER + 100, 30, 12), 42);
  // The view registered this name in capitals. Both spellings yield the same message number, so
  // the handler doubles 21 to 42.
  const UINT registered = RegisterWindowMessageW(u"lumdex_test_registered");
  EXPECT_EQ(target->SendMessage(registered, 21, 0), 42) << "registered names ignore case";
  target->SendMessage(WM_TIMER, 103, 0);
  EXPECT_EQ(target->lastTimer, 103u);
  target->SetWindowPos(nullptr, 0, 0, 150, 90, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(target->lastSize, CSize(150, 90));
  EXPECT_TRUE(target->IsKindOf(RUNTIME_CLASS(CView)));
  EXPECT_FALSE(target->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
  EXPECT_EQ(CWnd::FromHandle(target->m_hWnd), target);
  // The view's parent frame is the MDI child, whose own parent frame is the main frame.
  EXPECT_EQ(target->GetParentFrame()->GetParentFrame(), frame);
  EXPECT_EQ(target->GetTopLevelFrame(), frame);
}

TEST_F(MessageMaps, ExceptionsLeavingHandlersStayInsideTheDispatch) {
  std::string reported;
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer. It points to a local string, so the reporter is removed before the test returns.
  static std::string* sink = nullptr;
  sink = &reported;
  AfxSetExceptionReporter([](const char* what, CException*) { *sink = what; });
  // The view's handler throws a std::runtime_error, which has to be caught in the dispatch and
  // reached the reporter as its text.
  command(mfctest::ID_TEST_VIEW + 50);
  EXPECT_EQ(reported, "a handler's engine error");
  // The loop goes on.
  command(mfctest::ID_TEST_APP);
  EXPECT_EQ(trail.back(), "app");
  AfxSetExceptionReporter(nullptr);
}

// ID_TEST_VIEW is in the maps of both the view and the document, yet the trail must hold "view"
// alone: routing ends at the first object that handles a command.
TEST_F(CommandRouting, ViewDocumentTemplateChildFrameMainFrameApplication) {
  const struct {
    UINT id;
    const char* handler;
  } rows[] = {{mfctest::ID_TEST_VIEW, "view"},
              {mfctest::ID_TEST_DOC, "doc"},
              {mfctest::ID_TEST_CHILD, "child"},
              {mfctest::ID_TEST_FRAME, "frame"},
              {mfctest::ID_TEST_APP, "app"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.handler);
    trail.clear();
    command(row.id);
    EXPECT_EQ(trail, (std::vector<std::string>{row.handler}));
  }
  // The document gets the view's command only when the view does not handle it.
  trail.clear();
  // The view's handler now answers FALSE, which lets the routing go on to the document.
  mfctest::CTestView::handleViewCommand = false;
  command(mfctest::ID_TEST_VIEW);
  EXPECT_EQ(trail, (std::vector<std::string>{"doc for view"}));
  // Nobody's command goes nowhere.
  trail.clear();
  command(mfctest::ID_TEST_UNHANDLED);
  EXPECT_TRUE(trail.empty());
}

TEST_F(UpdateCommandUi, MenusAreUpdatedBeforeTheyShowAndUnhandledCommandsGreyed) {
  HMENU bar = ::GetMenu(frame->m_hWnd);
  ASSERT_NE(bar, nullptr) << "the document's menu while its frame is active";
  // Positions count from 0, so 1 is the second popup of the document's menu, the one with the test
  // commands.
  HMENU tests = ::GetSubMenu(bar, 1);
  ASSERT_NE(tests, nullptr);
  // wParam is the popup and lParam its position in the bar. The states are updated within this
  // send, without the menu being shown.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tests), 1);
  EXPECT_EQ(::GetMenuState(tests, mfctest::ID_TEST_APP, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(::GetMenuState(tests, mfctest::ID_TEST_DISABLED, MF_BYCOMMAND) & MF_GRAYED,
            static_cast<UINT>(MF_GRAYED))
      << "its update handler disables it";
  EXPECT_EQ(::GetMenuState(tests, mfctest::ID_TEST_UNHANDLED, MF_BYCOMMAND) & MF_GRAYED,
            static_cast<UINT>(MF_GRAYED))
      << "a command no target handles is greyed";
  // A disabled command chosen anyway (an accelerator) is ignored.
  command(mfctest::ID_TEST_DISABLED);
  // The handler would have recorded "disabled ran"; an empty trail shows it was not called.
  EXPECT_TRUE(trail.empty());
}

// A menu of the menu bar left open while its items' states change (what they wait for has ended)
// shows them as they are now at the next idle pass; an open menu's item stays where it is.
TEST_F(UpdateCommandUi, AnOpenMenuShowsItsItemsStatesAgainAtTheIdlePass) {
  QMenuBar* bar = lumdex::widgets::menuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  ASSERT_GE(bar->actions().size(), 2);
  QMenu* tests = bar->actions()[1]->menu();
  ASSERT_NE(tests, nullptr);
  // A failed assertion returns early, so a destructor resets the switch; otherwise the command
  // would stay enabled for later tests.
  struct Restore {
    ~Restore() { testApp().disabledEnabled = false; }
  } restore;
  // Searches afresh on each call, so comparing its result with the earlier pointer shows that the
  // item was not rebuilt.
  const auto item = [&](const char16_t* text) -> QAction* {
    for (QAction* action : tests->actions())
      if (action->text() == QString::fromUtf16(text))
        return action;
    return nullptr;
  };
  testApp().disabledEnabled = true;
  bar->setActiveAction(bar->actions()[1]);
  pump(5);
  ASSERT_TRUE(tests->isVisible());
  QAction* disabled = item(u"禁用");
  ASSERT_NE(disabled, nullptr);
  EXPECT_TRUE(disabled->isEnabled());
  testApp().disabledEnabled = false;
  testApp().OnIdle(0);
  EXPECT_EQ(item(u"禁用"), disabled);
  EXPECT_FALSE(disabled->isEnabled());
  EXPECT_TRUE(item(u"应用")->isEnabled());
  EXPECT_FALSE(item(u"无处理")->isEnabled());
  testApp().disabledEnabled = true;
  testApp().OnIdle(0);
  EXPECT_TRUE(disabled->isEnabled());
  tests->hide();
  pump(5);
  // A closed menu is left alone.
  testApp().disabledEnabled = false;
  testApp().OnIdle(0);
  // The switch is off but the item still shows enabled, which proves that the idle pass skipped
  // the closed menu.
  EXPECT_TRUE(disabled->isEnabled());
}

// A bar of the frame: the idle pass updates its buttons against the frame's routing.
class CTestBar : public CWnd {
public:
  static constexpr UINT kButtons[3] = {mfctest::ID_TEST_APP, mfctest::ID_TEST_DISABLED,
                                       mfctest::ID_TEST_UNHANDLED};
  afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    for (int i = 0; i < 3; ++i) {
      struct Button : CCmdUI {
        BOOL* enabled = nullptr;
        void Enable(BOOL on) override {
          *enabled = on;
          // Tells DoUpdate that the state has been decided. Otherwise its default, based on
          // whether a command handler exists, could override the update handler's answer.
          m_bEnableChanged = TRUE;
        }
      } state;
      // Enable writes through this pointer, so it must be set before DoUpdate runs.
      state.enabled = &enabled[i];
      state.m_nID = kButtons[i];
      // TRUE greys a command that has no handler. ID_TEST_APP has no update handler and is enabled
      // just because a command handler is found.
      state.DoUpdate(GetParentFrame(), TRUE);
    }
    ++passes;
    return 0;
  }
  // The opposite of the expected TRUE, FALSE, FALSE, so a button that is not updated fails its
  // check.
  BOOL enabled[3] = {FALSE, TRUE, TRUE};
  int passes = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CTestBar::OnIdleUpdate)
END_MESSAGE_MAP()

TEST_F(UpdateCommandUi, TheIdlePassUpdatesTheBarsOfTheFrame) {
  CTestBar bar;
  ASSERT_TRUE(bar.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 0xE801));
  testApp().OnIdle(0);
  EXPECT_EQ(bar.passes, 1);
  EXPECT_TRUE(bar.enabled[0]);
  EXPECT_FALSE(bar.enabled[1]);
  EXPECT_FALSE(bar.enabled[2]);
  bar.DestroyWindow();
}

} // namespace
