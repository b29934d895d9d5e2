#include "app/drawing/tests/ViewGraphicsFixture.h"

#include "app/resources/Resource.h"
#include "database/entities/curves/OdDbCurves.h"

#include <cmath>
#include <string>

namespace {

class ZoomPan : public apptest::ViewGraphicsTest {
protected:
  void SetUp() override {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(-50, -30, 0));
    line->setEndPoint(OdGePoint3d(50, 30, 0));
    AddEntity(line.get());
    ShowDrawing();
  }
  // The world point under a device pixel now.
  OdGePoint3d WorldAt(int x, int y) const { return viewer->ClientToWorld(x, y); }
};

TEST_F(ZoomPan, ZoomInAndOutDoubleAndHalveAboutTheCentre) {
  const CString before = OutputText();
  ASSERT_DOUBLE_EQ(Scale(), 1.0);
  Command(ID_ZOOM_IN);
  EXPECT_DOUBLE_EQ(Scale(), 2.0);
  EXPECT_GE(OutputText().Find(u"执行【放大显示】", before.GetLength()), 0);
  Command(ID_ZOOM_OUT);
  Command(ID_ZOOM_OUT);
  EXPECT_DOUBLE_EQ(Scale(), 0.5);
  EXPECT_NEAR(DeviceOf(OdGePoint3d()).x, 200.0, 1e-9);
  EXPECT_GE(OutputText().Find(u"执行【缩小显示】", before.GetLength()), 0);
}

TEST_F(ZoomPan, ZoomExtentsFillsTheViewAboveTheTabStrip) {
  Command(ID_ZOOM_EXTENTS);
  // The line's 100 × 60 box fills the 400 × 300 view with the margin 1.02 in its tighter
  // direction.
  const OdGePoint3d low = DeviceOf(OdGePoint3d(-50, -30, 0));
  const OdGePoint3d high = DeviceOf(OdGePoint3d(50, 30, 0));
  const double width = std::fabs(high.x - low.x);
  const double height = std::fabs(high.y - low.y);
  EXPECT_NEAR(std::max(width / 400.0, height / 300.0), 1.0 / 1.02, 0.01);
  EXPECT_NEAR((low.x + high.x) / 2, 200.0, 1.0);
  EXPECT_GE(OutputText().Find(u"执行【全图显示】"), 0);
}

TEST_F(ZoomPan, AWheelNotchKeepsThePointUnderTheCursor) {
  struct Case {
    short delta;
    double factor;
  };
  for (const Case& c : {Case{120, 1.1111111111111112}, Case{-120, 0.9},
                        Case{480, 1.1111111111111112}, Case{-600, 0.9}}) {
    const double scale = Scale();
    const CPoint client(300, 80);
    const OdGePoint3d world = WorldAt(client.x, client.y);
    CPoint screen = client;
    viewer->ClientToScreen(&screen);
    viewer->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.delta)),
                        MAKELPARAM(screen.x, screen.y));
    EXPECT_NEAR(Scale(), scale * c.factor, 1e-9) << c.delta;
    const OdGePoint3d after = DeviceOf(world);
    EXPECT_NEAR(after.x, client.x, 1.0) << c.delta;
    EXPECT_NEAR(after.y, client.y, 1.0) << c.delta;
  }
}

TEST_F(ZoomPan, ThePanToolAndTheMiddleButtonDragTheDrawingAlong) {
  Command(ID_PAN);
  EXPECT_EQ(viewer->m_nMode, 1);
  OdGePoint3d world = WorldAt(100, 100);
  Send(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 130, 110, MK_LBUTTON);
  Send(WM_MOUSEMOVE, 160, 120, MK_LBUTTON);
  Send(WM_LBUTTONUP, 200, 140);
  EXPECT_NEAR(DeviceOf(world).x, 200.0, 1.0);
  EXPECT_NEAR(DeviceOf(world).y, 140.0, 1.0);

  world = WorldAt(50, 50);
  Send(WM_MBUTTONDOWN, 50, 50, MK_MBUTTON);
  Send(WM_MOUSEMOVE, 20, 90, MK_MBUTTON);
  Send(WM_MBUTTONUP, 20, 90);
  EXPECT_NEAR(DeviceOf(world).x, 20.0, 1.0);
  EXPECT_NEAR(DeviceOf(world).y, 90.0, 1.0);
}

TEST_F(ZoomPan, ZoomWindowWorksEitherWayAndNotOnAClick) {
  const OdGeMatrix3d start = view()->worldToDeviceMatrix();
  Command(ID_ZOOM_WINDOW);
  EXPECT_EQ(viewer->m_nMode, 6);
  Send(WM_LBUTTONDOWN, 120, 90, MK_LBUTTON);
  Send(WM_LBUTTONUP, 120, 90);
  EXPECT_TRUE(view()->worldToDeviceMatrix().isEqualTo(start)) << "a click does not zoom";

  OdGeMatrix3d results[2];
  const CPoint drags[2][2] = {{{100, 50}, {200, 125}}, {{200, 125}, {100, 50}}};
  for (int i = 0; i < 2; ++i) {
    view()->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 400, 300);
    Send(WM_LBUTTONDOWN, drags[i][0].x, drags[i][0].y, MK_LBUTTON);
    Send(WM_MOUSEMOVE, (drags[i][0].x + drags[i][1].x) / 2, drags[i][1].y, MK_LBUTTON);
    Send(WM_LBUTTONUP, drags[i][1].x, drags[i][1].y);
    results[i] = view()->worldToDeviceMatrix();
  }
  EXPECT_TRUE(results[0].isEqualTo(results[1]));
  // The 100 × 75 window fills the 400 × 300 view: four times larger, its centre in the middle.
  EXPECT_NEAR(Scale(), 4.0, 1e-6);
  const OdGePoint3d centre = WorldAt(200, 150);
  EXPECT_NEAR(centre.x, -50.0, 0.5);
  EXPECT_NEAR(centre.y, 62.5, 0.5);
}

TEST_F(ZoomPan, TheRightButtonDragOrbitsAHundredthOfARadianPerPixel) {
  Send(WM_RBUTTONDOWN, 200, 150, MK_RBUTTON);
  Send(WM_MOUSEMOVE, 200, 140, MK_RBUTTON);
  Send(WM_RBUTTONUP, 200, 140);
  // Ten pixels up: the view turned by 0.1 radian about its x axis.
  const OdGeVector3d direction = view()->position() - view()->target();
  EXPECT_NEAR(std::acos(direction.normal().z), 0.1, 1e-6);
  EXPECT_EQ(viewer->m_nMode, 1);
}

// A right click opens the view's context menu; a right drag orbits and opens none, and the next
// click opens it again.
TEST_F(ZoomPan, ARightDragThatOrbitedOpensNoContextMenu) {
  apptest::ScriptedAnswers answers;
  const auto menus = [&answers] {
    const std::string questions = answers.questions();
    int count = 0;
    for (std::size_t at = questions.find("Menu\t"); at != std::string::npos;
         at = questions.find("Menu\t", at + 1))
      count += at == 0 || questions[at - 1] == '\n';
    return count;
  };
  Send(WM_RBUTTONDOWN, 200, 150, MK_RBUTTON);
  Send(WM_RBUTTONUP, 200, 150);
  EXPECT_EQ(menus(), 1);

  answers.answer({});
  const OdGeVector3d before = view()->position() - view()->target();
  Send(WM_RBUTTONDOWN, 200, 150, MK_RBUTTON);
  Send(WM_MOUSEMOVE, 210, 150, MK_RBUTTON);
  Send(WM_MOUSEMOVE, 220, 145, MK_RBUTTON);
  Send(WM_RBUTTONUP, 220, 145);
  EXPECT_FALSE((view()->position() - view()->target()).isEqualTo(before)) << "it orbited";
  EXPECT_EQ(menus(), 0);

  answers.answer({});
  Send(WM_RBUTTONDOWN, 100, 100, MK_RBUTTON);
  Send(WM_RBUTTONUP, 100, 100);
  EXPECT_EQ(menus(), 1);
}

TEST_F(ZoomPan, TheViewRectangleAndClientPointsFollowTheDevice) {
  CRect rect = viewer->ViewRectInPixels();
  rect.NormalizeRect();
  EXPECT_EQ(rect, CRect(0, 0, 400, 300));
  EXPECT_TRUE(WorldAt(200, 150).isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(WorldAt(210, 140).isEqualTo(OdGePoint3d(10, 10, 0)));
  // Onto the plane of the world UCS along the view direction.
  OdGePoint3d point(3, 4, 25);
  viewer->ProjectToUcsPlane(point);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(3, 4, 0)));
  // Looking along x, the direction lies in that plane: the point stays.
  view()->setView(OdGePoint3d(10, 0, 0), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), 400, 300);
  point.set(3, 4, 25);
  viewer->ProjectToUcsPlane(point);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(3, 4, 25)));
}

} // namespace

namespace {

// A paper layout (Layout1 of a new metric drawing) on the view, with whatever paper-space
// entities the test adds first.
class ZoomPanPaper : public apptest::ViewGraphicsTest {
protected:
  void ShowLayout() {
    database->setCurrentLayoutByName(u"Layout1");
    ShowDrawing();
    viewer->m_bPaperSpace = 1;
  }
  void AddPaperLine(const OdGePoint3d& start, const OdGePoint3d& end) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    line->setStartPoint(start);
    line->setEndPoint(end);
    OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(line.get());
  }
  // How much of the 400 × 300 view the box takes in its tighter direction, and its centre.
  void ExpectFilled(const OdGePoint3d& low, const OdGePoint3d& high) {
    const OdGePoint3d a = DeviceOf(low);
    const OdGePoint3d b = DeviceOf(high);
    EXPECT_NEAR(std::max(std::fabs(b.x - a.x) / 400.0, std::fabs(b.y - a.y) / 300.0), 1.0 / 1.02,
                0.01);
    EXPECT_NEAR((a.x + b.x) / 2, 200.0, 1.0);
    EXPECT_NEAR((a.y + b.y) / 2, 150.0, 1.0);
  }
};

TEST_F(ZoomPanPaper, ZoomExtentsShowsTheSheetAndThePaperEntities) {
  // An empty layout: the sheet the set-up gave it, A4 landscape round its printable area.
  ShowLayout();
  ASSERT_FALSE(OdGsPaperLayoutHelper::cast(helper.get()).isNull());
  Command(ID_ZOOM_EXTENTS);
  ExpectFilled(OdGePoint3d(-20, -7.5, 0), OdGePoint3d(277, 202.5, 0));
  // A line reaching beyond the sheet widens the extents.
  AddPaperLine(OdGePoint3d(0, 0, 0), OdGePoint3d(600, 400, 0));
  Command(ID_ZOOM_EXTENTS);
  ExpectFilled(OdGePoint3d(-20, -7.5, 0), OdGePoint3d(600, 400, 0));
}

TEST_F(ZoomPanPaper, ToolsWorkInTheActiveViewportsViewWithoutProjection) {
  ShowLayout();
  // The overall viewport is the active one: its view, its id.
  EXPECT_EQ(viewer->GetActiveGsView(), view());
  EXPECT_EQ(viewer->ActiveViewportObjectId(), database->activeViewportId());
  EXPECT_FALSE(viewer->ActiveViewportObjectId().isNull());
  // Looking down at a slant, a click off the centre lies off the z = 0 plane: paper space keeps
  // the point as clicked, model space puts it onto the UCS plane.
  view()->setView(OdGePoint3d(0, -10, 10), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 1), 400, 300);
  const OdGePoint3d clicked = viewer->ClientToWorld(200, 100);
  ASSERT_GT(std::fabs(clicked.z), 1.0);
  EXPECT_TRUE(viewer->ToolPoint(CPoint(200, 100)).isEqualTo(clicked));
  database->setTILEMODE(true);
  EXPECT_NEAR(viewer->ToolPoint(CPoint(200, 100)).z, 0.0, 1e-9);
}

} // namespace
