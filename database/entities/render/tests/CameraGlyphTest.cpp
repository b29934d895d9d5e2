// Camera glyphs: a fixed pixel size, the display rules, the glyph's frame and twist, and the
// frustum with its clip planes.

#include "database/entities/render/OdDbCamera.h"

#include "database/entities/render/OdDbCameraImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr OdUInt32 kGlyphColor = 0xC2000000u | 51u << 16 | 102u << 8 | 255u;
constexpr OdUInt32 kFrustumColor = 0xC2000000u | 255u << 16 | 102u << 8 | 102u;

// Lines and circles as drawn, each with the true colour in force.
class RecordingGeometry : public OdGiViewportGeometry {
public:
  struct Line {
    OdGePoint3d from, to;
    OdUInt32 color;
  };
  struct Circle {
    OdGePoint3d center;
    double radius;
    OdGeVector3d normal;
  };
  std::vector<Line> lines;
  std::vector<Circle> circles;
  const OdTestSubEntityTraits* traits = nullptr;

  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
    circles.push_back({center, radius, normal});
  }
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {}
  void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                OdGsMarker) override {
    ASSERT_EQ(count, 2);
    lines.push_back({points[0], points[1], traits->m_trueColor});
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable*) override {}
  void pushModelTransform(const OdGeMatrix3d&) override {}
  void popModelTransform() override {}

  int linesOf(OdUInt32 color) const {
    int count = 0;
    for (const Line& line : lines)
      count += line.color == color;
    return count;
  }
  void clear() {
    lines.clear();
    circles.clear();
  }
};

// A viewport of `density` pixels per drawing unit with its camera at `eye`.
class CameraDraw : public OdGiViewportDraw {
public:
  CameraDraw(OdRxObject* database, double density) : m_context(database) {
    m_viewport.m_density = density;
    m_geometry.traits = &m_traits;
  }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return &m_context; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  RecordingGeometry& drawn() { return m_geometry; }
  void setPlotting(bool plotting) { m_context.m_plotting = plotting; }
  void setEye(const OdGePoint3d& eye) { m_viewport.m_eye = eye; }

private:
  class Context : public OdGiDefaultContext {
  public:
    explicit Context(OdRxObject* database) : m_database(database) {}
    OdRxObject* database() const override { return m_database; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool plotting) override { m_plotting = plotting; }
    bool isPlotGeneration() const override { return m_plotting; }
    bool m_plotting = false;

  private:
    OdRxObject* m_database;
  };
  class Viewport : public OdGiViewport {
  public:
    double m_density = 1.0;
    OdGePoint3d m_eye{0.0, 0.0, 1000.0};
    OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
    void getPixelDensity(const OdGePoint3d&, OdGePoint2d& density) const override {
      density.set(m_density, m_density);
    }
    OdGePoint3d getCameraLocation() const override { return m_eye; }
  };

  mutable OdStaticRxObject<RecordingGeometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<Context> m_context;
  OdStaticRxObject<Viewport> m_viewport;
};

class CameraGlyph : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  CameraGlyph() {
    OdDbCamera::registerClass();
    drawing.database->setCAMERADISPLAY(1);
  }
  ~CameraGlyph() override {
    drawing.database.release();
    OdDbCamera::unregisterClass();
  }

  static OdDbCameraImpl* impl(const OdDbCamera* camera) {
    return static_cast<OdDbCameraImpl*>(OdDbObjectImpl::getImpl(camera));
  }

  // A camera at P looking at T with a 35 x 24 frame of the lens, in the drawing when `resident`.
  OdDbCameraPtr camera(const OdGePoint3d& position, const OdGePoint3d& target, bool resident) {
    const OdDbCameraPtr made = OdDbCamera::createObject();
    OdDbCameraImpl* data = impl(made);
    data->m_position = position;
    data->m_target = target;
    data->m_horizontalFov = 2.0 * std::atan(35.0 / 100.0);
    data->m_verticalFov = 2.0 * std::atan(24.0 / 100.0);
    if (resident)
      drawing.database->addObject(made.get());
    return made;
  }

  static void draw(const OdDbCamera* camera, CameraDraw& draw) {
    draw.drawn().clear();
    camera->viewportDraw(&draw);
  }
};

TEST_F(CameraGlyph, GlyphsKeepTheirPixelSizeAndFaceTheTarget) {
  const OdGePoint3d eye(10.0, 20.0, 5.0);
  const OdDbCameraPtr entity = camera(eye, OdGePoint3d(10.0, 120.0, 5.0), true);
  for (const double density : {2.0, 0.5}) {
    SCOPED_TRACE(density);
    OdStaticRxObject<CameraDraw> view(drawing.database.get(), density);
    draw(entity, view);
    // k = 50 x 15 / 100 + 3 = 10 pixels: s = 10 / density drawing units.
    const double s = 10.0 / density;
    const RecordingGeometry& drawn = view.drawn();
    ASSERT_EQ(drawn.circles.size(), 2u);
    EXPECT_DOUBLE_EQ(drawn.circles[0].radius, s);
    EXPECT_TRUE(drawn.circles[0].center.isEqualTo(eye));
    EXPECT_TRUE(drawn.circles[1].center.isEqualTo(eye + OdGeVector3d(0.0, s, 0.0)));
    EXPECT_TRUE(drawn.circles[0].normal.isEqualTo(OdGeVector3d::kYAxis));
    // The resident, unhighlighted camera: the 38 glyph lines only.
    ASSERT_EQ(drawn.lines.size(), 38u);
    EXPECT_EQ(drawn.linesOf(kGlyphColor), 38);
    // The body's front face is 4.2 units wide, across the view direction.
    const RecordingGeometry::Line& top = drawn.lines[4];
    EXPECT_NEAR(top.from.distanceTo(top.to), 4.2 * s, 1e-9);
    EXPECT_NEAR(top.from.y, eye.y, 1e-9);
  }

  // A quarter turn of twist turns the top box sideways: its upper face leaves the up axis.
  OdStaticRxObject<CameraDraw> view(drawing.database.get(), 1.0);
  draw(entity, view);
  const OdGeVector3d untwisted = view.drawn().lines[16].from - eye;
  impl(entity)->m_twist = M_PI / 2.0;
  draw(entity, view);
  const OdGeVector3d twisted = view.drawn().lines[16].from - eye;
  EXPECT_NEAR(untwisted.length(), twisted.length(), 1e-9);
  EXPECT_NEAR(untwisted.dotProduct(twisted), 0.0, 1e-9);
}

TEST_F(CameraGlyph, DisplayRulesHideTheGlyph) {
  const OdGePoint3d eye(0.0, 0.0, 0.0);
  const OdDbCameraPtr entity = camera(eye, OdGePoint3d(0.0, 10.0, 0.0), true);
  OdStaticRxObject<CameraDraw> view(drawing.database.get(), 1.0);
  draw(entity, view);
  EXPECT_FALSE(view.drawn().lines.empty());

  // The viewport looking from the camera's own place draws nothing of it.
  view.setEye(eye);
  draw(entity, view);
  EXPECT_TRUE(view.drawn().lines.empty());
  view.setEye(OdGePoint3d(0.0, 0.0, 1000.0));

  drawing.database->setCAMERADISPLAY(0);
  draw(entity, view);
  EXPECT_TRUE(view.drawn().lines.empty());
  drawing.database->setCAMERADISPLAY(1);

  impl(entity)->m_plottable = false;
  view.setPlotting(true);
  draw(entity, view);
  EXPECT_TRUE(view.drawn().lines.empty());
  view.setPlotting(false);

  // Position and target together: no direction, nothing drawn.
  impl(entity)->m_target = eye;
  draw(entity, view);
  EXPECT_TRUE(view.drawn().lines.empty());
  EXPECT_TRUE(view.drawn().circles.empty());
}

TEST_F(CameraGlyph, TheFrustumShowsWhenHighlightedOrOutsideADatabase) {
  const OdGePoint3d eye(0.0, 0.0, 0.0);
  const OdGePoint3d target(0.0, 100.0, 0.0);
  OdStaticRxObject<CameraDraw> view(drawing.database.get(), 1.0);
  {
    const OdDbCameraPtr loose = camera(eye, target, false);
    draw(loose, view);
    // The centre line, the target rectangle and the four edges from the eye.
    EXPECT_EQ(view.drawn().linesOf(kFrustumColor), 9);
  }
  const OdDbCameraPtr entity = camera(eye, target, true);
  draw(entity, view);
  EXPECT_EQ(view.drawn().linesOf(kFrustumColor), 0);
  entity->highlight(true);
  draw(entity, view);
  EXPECT_EQ(view.drawn().linesOf(kFrustumColor), 9);
  // The target rectangle: half sizes L tan(fov / 2) = 35 and 24.
  const RecordingGeometry::Line& corner = view.drawn().lines[38 + 1];
  EXPECT_TRUE(corner.from.isEqualTo(OdGePoint3d(-35.0, 100.0, -24.0)));
  EXPECT_TRUE(corner.to.isEqualTo(OdGePoint3d(35.0, 100.0, -24.0)));
  entity->highlight(false);
  draw(entity, view);
  EXPECT_EQ(view.drawn().linesOf(kFrustumColor), 0);
}

TEST_F(CameraGlyph, ClipPlanesCutTheFrustum) {
  struct Row {
    bool frontOn;
    double front;
    bool backOn;
    double back;
    int frustumLines; // centre line, target rectangle, edges
    int clipLines;    // clip-plane rectangles (glyph colour) beyond the 38 glyph lines
    double centreLength;
  };
  const Row rows[] = {
      // Front clip 0: the front plane lies on the target; near = far, no edges.
      {true, 0.0, false, 0.0, 5, 4, 100.0},
      // Front clip 40: edges from 60 to 100, a front rectangle at 60.
      {true, 40.0, false, 0.0, 9, 4, 100.0},
      // Front clip behind the camera (-50): the frustum reaches 150.
      {true, -50.0, false, 0.0, 9, 4, 150.0},
      // Back clip beyond the target's distance: back becomes near (0), no back plane.
      {false, 0.0, true, 150.0, 9, 0, 100.0},
      // Back clip 30: edges from the eye to 70, a back rectangle at 70.
      {false, 0.0, true, 30.0, 9, 4, 100.0},
      // Both at one place: one rectangle.
      {true, 40.0, true, 40.0, 5, 4, 100.0},
  };
  const OdGePoint3d eye(0.0, 0.0, 0.0);
  const OdDbCameraPtr entity = camera(eye, OdGePoint3d(0.0, 100.0, 0.0), false);
  OdStaticRxObject<CameraDraw> view(drawing.database.get(), 1.0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.front * 1000 + row.back);
    OdDbCameraImpl* data = impl(entity);
    data->m_frontClipOn = row.frontOn;
    data->m_frontClipDistance = row.front;
    data->m_backClipOn = row.backOn;
    data->m_backClipDistance = row.back;
    draw(entity, view);
    const RecordingGeometry& drawn = view.drawn();
    EXPECT_EQ(drawn.linesOf(kFrustumColor), row.frustumLines);
    EXPECT_EQ(drawn.linesOf(kGlyphColor), 38 + row.clipLines);
    ASSERT_GT(drawn.lines.size(), 38u);
    EXPECT_NEAR(drawn.lines[38].to.y, row.centreLength, 1e-9);
  }
}

} // namespace
