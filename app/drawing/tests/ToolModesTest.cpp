/*
 * Drives the drawing view's tools with window messages and checks what they leave behind: mode,
 * cursor, check marks, echoed prompts, stored points and model-space entities. The fixture adds
 * one line and then builds the graphics, so a test starts from a known picture at one world unit
 * to a pixel. Commands choose a tool, ClickAt turns world points into pixel clicks, and StateOf,
 * ModelSpace and NewOutput read the results. The application and its main frame outlive a test, so
 * output is compared from a length taken beforehand and changed application settings are put back.
 */
#include "app/drawing/tests/ViewGraphicsFixture.h"

#include "app/drawing/MarkUp.h"
#include "app/resources/Resource.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Captures what an update handler reports. The value -1 means the handler never made that call,
// which keeps "not set" apart from 0 for disabled or unchecked.
struct RecordedState : CCmdUI {
  int enabled = -1;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
};

// A line from (-50, -30) to (50, 30) whose middle is the world origin, on the 400 × 300 view.
class ViewTools : public apptest::ViewGraphicsTest {
protected:
  // The line has to be in the database before ShowDrawing, which builds the graphics from what the
  // drawing holds by then.
  void SetUp() override {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(-50, -30, 0));
    line->setEndPoint(OdGePoint3d(50, 30, 0));
    lineId = AddEntity(line.get());
    ShowDrawing();
  }
  // Routes an update request for the command through the view's own handlers. A fresh state for
  // every query keeps one command's answer from leaking into the next.
  RecordedState StateOf(UINT command) {
    RecordedState state;
    state.m_nID = command;
    state.DoUpdate(viewer, FALSE);
    return state;
  }
  // A click at the device pixel of a world point.
  void ClickAt(double x, double y) {
    // Inverts the fixture's camera: the world origin is pixel (200, 150) and device y runs
    // downwards. World (53, 34) becomes pixel (253, 116).
    const int px = int(std::lround(200 + x));
    const int py = int(std::lround(150 - y));
    Send(WM_LBUTTONDOWN, px, py, MK_LBUTTON);
    Send(WM_LBUTTONUP, px, py);
  }
  // Lists the ids in iteration order. The tests below take back() as the entity added last.
  std::vector<OdDbObjectId> ModelSpace() const {
    std::vector<OdDbObjectId> ids;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  // The argument is the length of the output before the action under test, so text from earlier
  // commands or tests cannot satisfy a search.
  CString NewOutput(int from) const { return OutputText().Mid(from); }

  OdDbObjectId lineId;
};

TEST_F(ViewTools, EachToolCommandSetsItsModeCursorCheckMarkAndPrompt) {
  struct Tool {
    UINT command;
    int mode;
    UINT cursor;
    const char16_t* prompt;
    bool marker;
  };
  const Tool tools[] = {
      {ID_MEASURE_DIST, 9, IDC_CROSSHAIR, u"测量距离：请指定距离测量的端点", true},
      {ID_MEASURE_AREA, 10, IDC_CROSSHAIR, u"测量面积：请选择面积测量的端点，鼠标右键完成", true},
      {ID_PROPERTIES_PICK, 11, IDC_CROSSHAIR, u"实体属性查询", false},
      {ID_MARKUP_PEN, 12, IDC_PEN, u"开始银光笔批注", false},
      {ID_MARKUP_TEXT, 13, IDC_MARK_TEXT, u"进行文字批注", false},
      {ID_MARKUP_DELETE, 16, IDC_CROSSHAIR, u"删除批注实体", false},
      {ID_MARKUP_LINE, 14, IDC_CROSSHAIR, u"开始直线批注模式", true},
      {ID_MARKUP_RECTANGLE, 15, IDC_CROSSHAIR, u"开始矩形批注模式", true},
  };
  // The tools follow one another with no return to pan between them, so each pass also checks that
  // a command replaces the tool before it.
  for (const Tool& tool : tools) {
    const int before = OutputText().GetLength();
    Command(tool.command);
    EXPECT_EQ(viewer->m_nMode, tool.mode) << tool.command;
    EXPECT_EQ(viewer->m_hViewCursor, AfxGetApp()->LoadCursor(tool.cursor)) << tool.command;
    EXPECT_EQ(viewer->m_bTrackerShown, tool.marker ? 1 : 0) << tool.command;
    EXPECT_GE(NewOutput(before).Find(CString(u"执行【") + tool.prompt + u"】"), 0) << tool.command;
    // The check marks act as a radio group: with the area tool chosen, its own command reports 1
    // and the other seven, like pan, report 0.
    for (const Tool& other : tools)
      EXPECT_EQ(StateOf(other.command).checked, other.command == tool.command ? 1 : 0);
    EXPECT_EQ(StateOf(ID_PAN).checked, 0);
  }
  Command(ID_PAN);
  EXPECT_EQ(StateOf(ID_PAN).checked, 1);
  EXPECT_EQ(viewer->m_hViewCursor, AfxGetApp()->LoadCursor(IDC_PAN));
  Command(ID_ZOOM_WINDOW);
  EXPECT_EQ(StateOf(ID_ZOOM_WINDOW).checked, 1);
  EXPECT_EQ(viewer->m_hViewCursor, AfxGetApp()->LoadCursor(IDC_ZOOM_WINDOW));
}

TEST_F(ViewTools, ATwoClickToolStartsAtTheFirstClickAndFinishesAtTheSecond) {
  // The left button up of a view that saw no press does nothing.
  Command(ID_MEASURE_DIST);
  // Puts the view in the state of having seen no press, so that the release below arrives on its
  // own.
  viewer->m_ptAnchor = CPoint(-1, -1);
  Send(WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(viewer->m_nClickCount, 0);

  const int before = OutputText().GetLength();
  ClickAt(1, 1); // snaps to the line's middle, the origin
  EXPECT_EQ(viewer->m_nClickCount, 1);
  EXPECT_FALSE(viewer->m_pTracker.isNull());
  ASSERT_NE(viewer->m_pSnapReference, nullptr);
  EXPECT_TRUE(viewer->m_pSnapReference->isEqualTo(OdGePoint3d(0, 0, 0)));
  // The click lands 3 pixels right of the line's end and 4 above it, 5 pixels away, so the exact
  // distance expected below depends on the snap.
  ClickAt(53, 34); // snaps to the line's end (50, 30)
  EXPECT_EQ(viewer->m_nClickCount, 0);
  EXPECT_TRUE(viewer->m_pTracker.isNull());
  EXPECT_EQ(viewer->m_pSnapReference, nullptr);
  // From the snapped origin to (50, 30) the distance is the square root of 2500 + 900 = 3400, or
  // 58.309519. The raw clicks at (1, 1) and (53, 34) would give another number.
  EXPECT_GE(NewOutput(before).Find(u"两点之间的距离为：58.309519"), 0)
      << NewOutput(before).toNarrow(65001);
  EXPECT_EQ(viewer->m_nMode, 9) << "the next click measures anew";
}

TEST_F(ViewTools, AreaClicksCloseWithTheRightButton) {
  Command(ID_MEASURE_AREA);
  int before = OutputText().GetLength();
  // The corners form a rectangle 30 wide and 40 high, giving the area 1200 and the perimeter 2 ×
  // (30 + 40) = 140 expected below. They lie well away from the fixture's line and its snap
  // points.
  for (const OdGePoint3d& corner : {OdGePoint3d(100, 100, 0), OdGePoint3d(130, 100, 0),
                                    OdGePoint3d(130, 140, 0), OdGePoint3d(100, 140, 0)})
    ClickAt(corner.x, corner.y);
  // A fifth corner that would make the outline cross itself is dropped.
  ClickAt(140, 120);
  // The edge from (100, 140) to (140, 120) would pass x = 130 at y = 125, cutting the side that
  // runs from (130, 100) to (130, 140). The count therefore stays at four.
  EXPECT_EQ(viewer->m_areaPoints.length(), 4u);
  // The right button ends the outline without adding its own position: a corner at pixel (10, 10)
  // would change both the area and the perimeter.
  Send(WM_RBUTTONDOWN, 10, 10, MK_RBUTTON);
  Send(WM_RBUTTONUP, 10, 10);
  EXPECT_GE(NewOutput(before).Find(u"所选区域面积为：1200.000000；周长为：140.000000"), 0)
      << NewOutput(before).toNarrow(65001);
  EXPECT_TRUE(viewer->m_areaPoints.isEmpty());
  EXPECT_EQ(viewer->m_nClickCount, 0);

  // Two points and the right button: no result, and the next click starts over.
  before = OutputText().GetLength();
  ClickAt(100, 100);
  ClickAt(130, 100);
  Send(WM_RBUTTONDOWN, 10, 10, MK_RBUTTON);
  Send(WM_RBUTTONUP, 10, 10);
  EXPECT_EQ(NewOutput(before).Find(u"所选区域面积"), -1);
  EXPECT_TRUE(viewer->m_areaPoints.isEmpty());
}

TEST_F(ViewTools, AToolChangeDropsThePointsTheTrackerAndTheHighlights) {
  Command(ID_PROPERTIES_PICK);
  // The line rises 0.6 per unit of x, so (10, 6) lies exactly on it.
  ClickAt(10, 6); // on the line
  ASSERT_EQ(viewer->m_pickedEntities.length(), 1u);
  EXPECT_EQ(viewer->m_pickedEntities[0], lineId);
  Command(ID_MEASURE_AREA);
  EXPECT_TRUE(viewer->m_pickedEntities.isEmpty());
  ClickAt(100, 100);
  ClickAt(130, 100);
  // Confirms that a tracker exists before the tool change; otherwise the null check after it would
  // prove nothing.
  EXPECT_FALSE(viewer->m_pTracker.isNull());
  Command(ID_MARKUP_LINE);
  EXPECT_TRUE(viewer->m_areaPoints.isEmpty());
  EXPECT_TRUE(viewer->m_pTracker.isNull());

  // A picked entity erased since its pick is skipped, and the rest of the ending goes on.
  Command(ID_PROPERTIES_PICK);
  ClickAt(10, 6);
  ASSERT_EQ(viewer->m_pickedEntities.length(), 1u);
  // The temporary pointer is released at the end of this statement, so the entity is already
  // erased and closed when the next command walks the picked ids.
  lineId.openObjectOrThrow(OdDb::kForWrite)->erase();
  // Plants a point by hand, since the pick tool is active here. Its disappearance shows that the
  // clean-up went on past the erased entity.
  viewer->m_areaPoints.append(OdGePoint3d());
  Command(ID_MEASURE_DIST);
  EXPECT_TRUE(viewer->m_pickedEntities.isEmpty());
  EXPECT_TRUE(viewer->m_areaPoints.isEmpty());
  EXPECT_EQ(viewer->m_nMode, 9);
}

TEST_F(ViewTools, TheTypedCancelKeepsTheModeAndClearsTheButtons) {
  Command(ID_MEASURE_DIST);
  ClickAt(100, 100);
  // A press with no release leaves the button flag set, which gives ResetTool something to clear
  // besides the first measuring point.
  Send(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  viewer->ResetTool();
  EXPECT_EQ(viewer->m_nMode, 9);
  EXPECT_EQ(StateOf(ID_MEASURE_DIST).checked, 1);
  EXPECT_EQ(viewer->m_nClickCount, 0);
  EXPECT_EQ(viewer->m_bLButtonDown, 0);
  EXPECT_TRUE(viewer->m_pTracker.isNull());
  EXPECT_EQ(viewer->m_pSnapReference, nullptr);
}

// Follows the mark-up tools through one drawing: a pen stroke, a line, then deletion. The stroke's
// id is kept from its creation because the delete step at the end needs it.
TEST_F(ViewTools, MarkUpToolsAddAndDeleteEntitiesOnTheMarkLayer) {
  const std::size_t start = ModelSpace().size();
  Command(ID_MARKUP_PEN);
  // A press and release without movement makes nothing.
  Send(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Send(WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(ModelSpace().size(), start);
  // The stroke runs through world points (-100, 50), (-80, 40) and (-60, 50). Its middle pixel,
  // (120, 110), is where the delete tool clicks later.
  Send(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 120, 110, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 140, 100, MK_LBUTTON);
  Send(WM_LBUTTONUP, 140, 100);
  ASSERT_EQ(ModelSpace().size(), start + 1);
  const OdDbObjectId stroke = ModelSpace().back();
  const OdDbPolylinePtr pen = OdDbPolyline::cast(stroke.openObjectOrThrow().get());
  ASSERT_FALSE(pen.isNull());
  EXPECT_GE(pen->numVerts(), 2u);
  EXPECT_EQ(pen->layer(), OdString(u"KarvaneMarkLayer"));

  Command(ID_MARKUP_LINE);
  ClickAt(-120, -100);
  ClickAt(-80, -60);
  const OdDbLinePtr line = OdDbLine::cast(ModelSpace().back().openObjectOrThrow().get());
  ASSERT_FALSE(line.isNull());
  // The new line runs from the second click back to the first, so its start point is (-80, -60)
  // and its end point (-120, -100).
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(-80, -60, 0)));
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(-120, -100, 0)));

  // Deleting: a click on the drawing's own line leaves it; one on the stroke erases it.
  Command(ID_MARKUP_DELETE);
  ClickAt(10, 6);
  EXPECT_FALSE(lineId.isErased());
  // Aims at the stroke's middle point. The id still answers isErased afterwards, so the check
  // needs no open object.
  Send(WM_LBUTTONDOWN, 120, 110, MK_LBUTTON);
  Send(WM_LBUTTONUP, 120, 110);
  EXPECT_TRUE(stroke.isErased());
}

TEST_F(ViewTools, TextMarkUpIsAFortyFifthOfTheViewHigh) {
  Command(ID_MARKUP_TEXT);
  const std::size_t start = ModelSpace().size();
  Send(WM_LBUTTONDOWN, 50, 60, MK_LBUTTON);
  Send(WM_LBUTTONUP, 50, 60);
  // The click opens an edit window rather than adding an entity; the text is created when the
  // Enter character (13) ends the typing.
  ASSERT_TRUE(::IsWindow(viewer->m_wndMarkEdit.m_hWnd));
  for (char16_t unit : std::u16string(u"测试"))
    viewer->m_wndMarkEdit.SendMessage(WM_CHAR, unit, 1);
  viewer->m_wndMarkEdit.SendMessage(WM_CHAR, 13, 1);
  EXPECT_FALSE(::IsWindow(viewer->m_wndMarkEdit.m_hWnd));
  ASSERT_EQ(ModelSpace().size(), start + 1);
  const OdDbTextPtr text = OdDbText::cast(ModelSpace().back().openObjectOrThrow().get());
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->textString(), OdString(u"测试"));
  // The height comes from the full client height of 323 pixels, tab strip included, at one unit to
  // a pixel: 323 / 45 is about 7.18. The 300 pixels of the device alone would give about 6.67.
  EXPECT_NEAR(text->height(), 323.0 / 45.0, 1e-9);
  // The text is anchored where the mouse was pressed: pixel (50, 60) is world (50 - 200, 150 - 60)
  // = (-150, 90).
  EXPECT_TRUE(text->alignmentPoint().isEqualTo(OdGePoint3d(-150, 90, 0)));

  // Esc, or a tool change, drops what was typed.
  for (UINT ending : {UINT(27), UINT(0)}) {
    Send(WM_LBUTTONDOWN, 80, 60, MK_LBUTTON);
    Send(WM_LBUTTONUP, 80, 60);
    viewer->m_wndMarkEdit.SendMessage(WM_CHAR, u'x', 1);
    if (ending)
      viewer->m_wndMarkEdit.SendMessage(WM_CHAR, ending, 1);
    else
      Command(ID_MARKUP_TEXT);
    EXPECT_FALSE(::IsWindow(viewer->m_wndMarkEdit.m_hWnd));
    EXPECT_EQ(ModelSpace().size(), start + 1);
  }
}

// The view drawn by the Direct3D device.
class DirectXViewTools : public ViewTools {
protected:
  // Set in the constructor because SetUp, which runs after it, loads the module through
  // ShowDrawing; a later change would come after the device was made.
  DirectXViewTools() { deviceModule = u"WinDirectX.txv"; }
};

TEST_F(DirectXViewTools, VisualStylesNeedTheDirectXDeviceAndShowTheCurrentMode) {
  const UINT commands[] = {ID_VIEW_2DWIREFRAME, ID_VIEW_3DWIREFRAME, ID_VIEW_HIDDEN,
                           ID_VIEW_CONCEPTUAL, ID_VIEW_REALISTIC};
  CLumdexApp& app = apptest::startedApp();
  const OdString device = app.m_strDisplayDevice;
  // The commands' availability follows this application setting and not the device that draws the
  // view, so the test can switch it while the window stays open. Even when disabled, the 2D
  // wireframe command keeps its check mark.
  app.m_strDisplayDevice = u"WinGDI.txv";
  for (UINT command : commands) {
    EXPECT_EQ(StateOf(command).enabled, 0) << command;
    EXPECT_EQ(StateOf(command).checked, command == ID_VIEW_2DWIREFRAME ? 1 : 0) << command;
  }
  app.m_strDisplayDevice = u"WinDirectX.txv";
  for (UINT command : commands)
    EXPECT_EQ(StateOf(command).enabled, 1) << command;
  // 2D wireframe comes last because the view already starts in it; placed there, its command makes
  // a real change of mode.
  const std::pair<UINT, OdGsView::RenderMode> modes[] = {
      {ID_VIEW_3DWIREFRAME, OdGsView::kWireframe},
      {ID_VIEW_HIDDEN, OdGsView::kHiddenLine},
      {ID_VIEW_CONCEPTUAL, OdGsView::kFlatShadedWithWireframe},
      {ID_VIEW_REALISTIC, OdGsView::kGouraudShadedWithWireframe},
      {ID_VIEW_2DWIREFRAME, OdGsView::k2DOptimized}};
  for (auto [command, mode] : modes) {
    Command(command);
    EXPECT_EQ(view()->mode(), mode) << command;
    for (UINT other : commands)
      EXPECT_EQ(StateOf(other).checked, other == command ? 1 : 0) << command << " " << other;
  }
  // The checks above are EXPECTs, which do not return on failure, so this restore is reached for
  // the tests that follow.
  app.m_strDisplayDevice = device;
}

TEST_F(ViewTools, ClicksKeysAndCharactersReachTheStatusTheSnapSettingsAndTheCommandLine) {
  CMainFrame* frame = apptest::startedApp().mainFrame();
  Command(ID_MEASURE_DIST);
  // The point is far from the line, so no snap shifts it and the status bar shows the clicked
  // world coordinates themselves.
  ClickAt(110, 20);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"坐标 X=110.0000 Y=20.0000"));

  // F2 opens the snap settings; their first OK drops mode 6, which has no box.
  {
    // The answer has to be in place before the key is sent: SendMessage returns after the handler
    // is done, so the dialog opens and closes within that call.
    apptest::ScriptedAnswers answers({u"OK"});
    viewer->SendMessage(WM_KEYDOWN, VK_F2, 0);
  }
  // 0x7BE has bits 1 to 5 and 7 to 10 set; bit 6 is clear.
  EXPECT_EQ(viewer->m_snapManager.modeMask(), 0x7BEu);

  // Typed characters go to the command line.
  CWnd& input = frame->m_wndOutput.m_wndInput;
  // The command line belongs to the shared main frame, so it is emptied before the typing and
  // again at the end.
  input.SetWindowText(u"");
  viewer->SendMessage(WM_CHAR, u'Z', 1);
  CString typed;
  input.GetWindowText(typed);
  EXPECT_EQ(typed, CString(u"Z"));
  input.SetWindowText(u"");
}

TEST_F(ViewTools, AReplayedInputActsHereAndIsNotRelayedAgain) {
  CLumdexApp& app = apptest::startedApp();
  const int sync = app.m_bSyncViews;
  // With syncing on, an ordinary input could be passed on to other views, which is the condition
  // under which a replay has to stay local.
  app.m_bSyncViews = 1;
  viewer->ReplayInput(ID_ZOOM_IN, 0, CPoint(), 0);
  EXPECT_DOUBLE_EQ(Scale(), 2.0);
  // The relay flag is on again after the replay, so the view's next input of its own can be
  // relayed.
  EXPECT_EQ(viewer->m_bRelay, 1);
  // A replayed wheel point is a client point already.
  const OdGePoint3d world = viewer->ClientToWorld(300, 80);
  viewer->ReplayInput(WM_MOUSEWHEEL, 0, CPoint(300, 80), 120);
  // One notch of 120 multiplies the scale by 1 / 0.9, so 2.0 becomes about 2.2222.
  EXPECT_NEAR(Scale(), 2.0 * 1.1111111111111112, 1e-9);
  EXPECT_NEAR(DeviceOf(world).x, 300.0, 1.0);
  EXPECT_NEAR(DeviceOf(world).y, 80.0, 1.0);
  viewer->ReplayInput(ID_MEASURE_DIST, 0, CPoint(), 0);
  EXPECT_EQ(viewer->m_nMode, 1) << "only navigation is replayed";
  app.m_bSyncViews = sync;
}

} // namespace
