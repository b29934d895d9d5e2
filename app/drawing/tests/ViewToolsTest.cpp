/*
 * Opens corpus drawings through the application and sends their views real window messages. One
 * test opens a drawing under an unknown display device, so that the view has no layout helper, and
 * checks that commands and mouse input leave it unchanged. The other opens two drawings in two tab
 * groups and checks that zooming one view zooms the other by the same factor. Both change settings
 * of the shared application, put them back, and close their documents at the end.
 */
#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGsView.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what an update handler says about its command.
struct RecordedState : CCmdUI {
  int enabled = -1;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
};

// The command id must be set before DoUpdate, which uses it to find the handler in the view.
RecordedState StateOf(CDwgViewer* view, UINT command) {
  RecordedState state;
  state.m_nID = command;
  state.DoUpdate(view, FALSE);
  return state;
}

// Widens the path one char at a time, so it has to consist of plain ASCII characters.
CString CorpusFile(const char* name) {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/" + name;
  return CString(std::u16string(path.begin(), path.end()).c_str());
}

// Gives null for a null document, for one without views and for a first view of another class, so
// callers need a single null check.
CDwgViewer* FirstView(CDocument* document) {
  if (!document)
    return nullptr;
  POSITION position = document->GetFirstViewPosition();
  return position ? dynamic_cast<CDwgViewer*>(document->GetNextView(position)) : nullptr;
}

CString OutputText() {
  CString text;
  apptest::startedApp().mainFrame()->m_wndOutput.m_wndOutput.GetWindowText(text);
  return text;
}

// One list serves both the disabled check and the sending of the commands, so a command added here
// gets both.
constexpr UINT kViewCommands[] = {
    ID_ZOOM_IN,
    ID_ZOOM_OUT,
    ID_ZOOM_EXTENTS,
    ID_ZOOM_WINDOW,
    ID_PAN,
    ID_MEASURE_DIST,
    ID_MEASURE_AREA,
    ID_PROPERTIES_PICK,
    ID_MARKUP_PEN,
    ID_MARKUP_TEXT,
    ID_MARKUP_DELETE,
    ID_MARKUP_LINE,
    ID_MARKUP_RECTANGLE,
    ID_VIEW_2DWIREFRAME,
    ID_VIEW_3DWIREFRAME,
    ID_VIEW_HIDDEN,
    ID_VIEW_CONCEPTUAL,
    ID_VIEW_REALISTIC,
};

TEST(ToolModes, AViewWithoutGraphicsDisablesItsCommandsAndIgnoresThem) {
  CLumdexApp& app = apptest::startedApp();
  const OdString device = app.m_strDisplayDevice;
  // The device name matters while the drawing is being opened. It is put back right after the
  // open, before the first ASSERT could leave the test early.
  app.m_strDisplayDevice = u"NoSuchDevice.txv";
  apptest::ScriptedAnswers answers({u"OK"});
  CDocument* document = app.OpenFileByType(CorpusFile("libredwg/2000/Line.dwg"));
  app.m_strDisplayDevice = device;
  CDwgViewer* view = FirstView(document);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->layoutHelper(), nullptr);
  for (UINT command : kViewCommands)
    EXPECT_EQ(StateOf(view, command).enabled, 0) << command;

  // The whole text is compared afterwards, so an echo from any of the commands would show up as a
  // difference.
  const CString before = OutputText();
  for (UINT command : kViewCommands)
    view->SendMessage(WM_COMMAND, command, 0);
  EXPECT_EQ(view->m_nMode, 1) << "still the pan mode it was made in";
  EXPECT_EQ(OutputText(), before) << "no command echoed";
  // Mouse input reaches handlers that have nothing to act on.
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 50));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
  view->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(40, 40));
  view->SendMessage(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(60, 50));
  view->SendMessage(WM_MBUTTONUP, 0, MAKELPARAM(60, 50));
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(40, 40));
  EXPECT_EQ(view->m_nMode, 1);
  document->OnCloseDocument();
}

} // namespace

namespace {

// Pixels per world unit along x. Subtracting the mapped origin cancels the pan, so zooms about
// different points remain comparable. The view must have a layout helper, which is used here
// without a check.
double ScaleOf(CDwgViewer* view) {
  OdGsView* gs = view->layoutHelper()->activeView().get();
  const OdGeMatrix3d toDevice = gs->worldToDeviceMatrix();
  return (toDevice * OdGePoint3d(1, 0, 0)).x - (toDevice * OdGePoint3d(0, 0, 0)).x;
}

TEST(ZoomPanSync, AWheelNotchInOneTabGroupZoomsTheOtherByTheSameFactor) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  app.OnFileNew();
  CDocument* left = app.OpenFileByType(CorpusFile("libredwg/2000/Line.dwg"));
  CDocument* right = app.OpenFileByType(CorpusFile("libredwg/2000/Arc.dwg"));
  CDwgViewer* leftView = FirstView(left);
  CDwgViewer* rightView = FirstView(right);
  ASSERT_TRUE(leftView && rightView && leftView->layoutHelper() && rightView->layoutHelper());
  frame->SendMessage(WM_COMMAND, ID_SPLIT_HORIZONTAL, 0);
  ASSERT_EQ(frame->tabGroupCount(), 2);
  frame->MDIActivate(leftView->GetParentFrame());
  const int sync = app.m_bSyncViews;
  app.m_bSyncViews = 1;
  // Both scales are taken before the first input, since the two drawings may start at different
  // zooms and only ratios can be compared.
  const double leftScale = ScaleOf(leftView);
  const double rightScale = ScaleOf(rightView);
  // A wheel message carries screen coordinates, so the client point (120, 90) is converted before
  // it is sent.
  CPoint screen(120, 90);
  rightView->ClientToScreen(&screen);
  rightView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_NEAR(ScaleOf(rightView) / rightScale, 1.1111111111111112, 1e-9);
  EXPECT_NEAR(ScaleOf(leftView) / leftScale, 1.1111111111111112, 1e-9);
  // A zoom command is relayed the same way, and the twin's replay goes no further.
  rightView->SendMessage(WM_COMMAND, ID_ZOOM_OUT, 0);
  // Ratios are still against the scales before the wheel step: 1.1111 × 0.5 is about 0.5556. Had
  // the command been applied twice to a view, the ratio would be about 0.2778.
  EXPECT_NEAR(ScaleOf(leftView) / leftScale, 1.1111111111111112 * 0.5, 1e-9);
  EXPECT_NEAR(ScaleOf(rightView) / rightScale, 1.1111111111111112 * 0.5, 1e-9);
  app.m_bSyncViews = sync;
  frame->SendMessage(WM_COMMAND, ID_SPLIT_HORIZONTAL, 0);
  left->OnCloseDocument();
  right->OnCloseDocument();
}

} // namespace
