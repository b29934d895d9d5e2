#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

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

RecordedState StateOf(CDwgViewer* view, UINT command) {
  RecordedState state;
  state.m_nID = command;
  state.DoUpdate(view, FALSE);
  return state;
}

CString CorpusFile(const char* name) {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/" + name;
  return CString(std::u16string(path.begin(), path.end()).c_str());
}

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
  app.m_strDisplayDevice = u"NoSuchDevice.txv";
  apptest::ScriptedAnswers answers({u"OK"});
  CDocument* document = app.OpenFileByType(CorpusFile("libredwg/2000/Line.dwg"));
  app.m_strDisplayDevice = device;
  CDwgViewer* view = FirstView(document);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->layoutHelper(), nullptr);
  for (UINT command : kViewCommands)
    EXPECT_EQ(StateOf(view, command).enabled, 0) << command;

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
