/*
 * Tests the point entity: the marker it draws, its DXF and DWG fields, and its behaviour under
 * transforms. For drawing, a point is handed either to a recorder that keeps primitive names or to
 * a viewport draw whose geometry turns every logged coordinate into world space and rounded text,
 * so that whole figures compare as strings. Marker shapes are tested by calling the implementation
 * with a size and a mode, while the other drawing tests go through the drawing's PDMODE and
 * PDSIZE. Field tests write to a filer in memory, check the trailing groups or value kinds, then
 * rewind and read into a fresh point.
 */
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiDefaultContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// Geometry that logs its primitives in world coordinates, model transforms applied.
class MarkerGeometry : public OdGiViewportGeometry {
public:
  std::vector<std::string> log;
  int depth = 0;

  // The centre is mapped through the pushed transforms, but the radius is logged as it was passed.
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d&) override {
    log.push_back("circle " + text(world(center)) + " r" + number(radius));
  }
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {
    log.push_back("arc");
  }
  // A dot also arrives here, as a line whose two points coincide.
  void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                OdGsMarker) override {
    std::string line = "line";
    for (OdInt32 i = 0; i < count; ++i)
      line += " " + text(world(points[i]));
    log.push_back(line);
  }
  void polygon(OdInt32, const OdGePoint3d*) override { log.push_back("polygon"); }
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable*) override {}
  // Each entry holds the complete product of the outer transforms and the new one. The last entry
  // alone therefore maps to world coordinates, and removing it restores the outer state.
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    m_transforms.push_back(currentTransform() * transform);
  }
  // Needs a matching push before it, since removing from an empty vector is undefined behaviour.
  void popModelTransform() override { m_transforms.pop_back(); }

  bool balanced() const { return m_transforms.empty(); }

private:
  OdGeMatrix3d currentTransform() const {
    return m_transforms.empty() ? OdGeMatrix3d::kIdentity : m_transforms.back();
  }
  OdGePoint3d world(const OdGePoint3d& point) const {
    // transformBy changes the point it is called on, so a copy is mapped and the caller's array
    // stays untouched.
    OdGePoint3d mapped = point;
    return mapped.transformBy(currentTransform());
  }
  static std::string number(double value) {
    std::ostringstream out;
    // Values below 1e-9 print as 0, which also keeps a tiny negative from appearing as -0. Others
    // are rounded to three decimals, so 10 - √2 = 8.5857… becomes 8.586.
    out << (std::fabs(value) < 1e-9 ? 0.0 : std::round(value * 1000.0) / 1000.0);
    return out.str();
  }
  // Only x and y are logged; z does not take part in the comparisons.
  static std::string text(const OdGePoint3d& point) {
    return "(" + number(point.x) + "," + number(point.y) + ")";
  }

  std::vector<OdGeMatrix3d> m_transforms;
};

// A viewport draw whose viewport is `height` device units high and maps eye to model unchanged.
class MarkerViewportDraw : public OdGiViewportDraw {
public:
  MarkerViewportDraw(OdRxObject* database, double height) : m_context(database) {
    m_viewport.m_height = height;
  }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return &m_context; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  MarkerGeometry& log() { return m_geometry; }

private:
  class Context : public OdGiDefaultContext {
  public:
    explicit Context(OdRxObject* database) : m_pDatabase(database) {}
    OdRxObject* database() const override { return m_pDatabase; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}

  private:
    OdRxObject* m_pDatabase;
  };
  class Viewport : public OdGiViewport {
  public:
    double m_height = 0.0;
    OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
    void getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override {
      // The lower edge lies at 10 and not at 0, so the height has to be computed as the difference
      // of the corners. Taking the upper y alone would give 210 instead of 200.
      lowerLeft.set(0.0, 10.0);
      upperRight.set(300.0, 10.0 + m_height);
    }
  };

  // These members are mutable because the const accessors above hand out non-const references and
  // pointers to them.
  mutable OdStaticRxObject<MarkerGeometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<Context> m_context;
  OdStaticRxObject<Viewport> m_viewport;
};

class PointTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // The point belongs to no drawing until a test adds it, so PDMODE and PDSIZE can then reach it
  // only through the draw context.
  static OdDbPointPtr newPoint(const OdGePoint3d& position) {
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(position);
    return point;
  }
  static std::vector<std::string> marker(OdInt32 mode, double size,
                                         const OdGePoint3d& position = OdGePoint3d(10, 20, 0),
                                         double angle = 0.0) {
    OdDbPointPtr point = newPoint(position);
    point->setEcsRotation(angle);
    OdStaticRxObject<MarkerGeometry> geometry;
    OdDbPointImpl::getImpl(point.get())->drawDisplayGeometry(geometry, size, mode);
    // Every transform pushed for the marker must have been popped again, or later drawing in the
    // same geometry would be displaced.
    EXPECT_TRUE(geometry.balanced());
    return geometry.log;
  }
  // Tests look at the end of the list because the fields common to all entities come first. The
  // count must not exceed the size, or the start iterator would lie before the beginning.
  template <class T>
  static std::vector<T> tail(const std::vector<T>& all, std::size_t count) {
    return std::vector<T>(all.end() - std::ptrdiff_t(count), all.end());
  }
};

using Log = std::vector<std::string>;

TEST_F(PointTest, MarkersOfTheDisplayModes) {
  // At size 2 the square and the circle reach 1 from the centre, while the arms of the plus and
  // the cross are 2 long. A diagonal arm therefore moves 2/√2 = 1.414 along each axis, from 10 to
  // 8.586 or 11.414.
  const std::string square = "line (9,19) (9,21) (11,21) (11,19) (9,19)";
  const std::string circle = "circle (10,20) r1";
  const std::string plus1 = "line (8,20) (12,20)";
  const std::string plus2 = "line (10,18) (10,22)";
  const std::string cross1 = "line (8.586,18.586) (11.414,21.414)";
  const std::string cross2 = "line (8.586,21.414) (11.414,18.586)";
  struct Case {
    OdInt32 mode;
    Log primitives;
  };
  // Modes 0 to 4 pick the figure, and 32 puts a circle around it: 34 = 32 + 2 is a circle with the
  // plus. 99 = 64 + 32 + 3 adds the square to that and has the cross inside. Modes 5 and -3 have
  // no figure, and 160 gives square and circle without the dot that plain 0 draws.
  const Case cases[] = {
      {0, {"line (10,20) (10,20)"}},
      {1, {}},
      {2, {plus1, plus2}},
      {3, {cross1, cross2}},
      {4, {"line (10,20) (10,21)"}},
      {5, {}},
      {-3, {}},
      {34, {circle, plus1, plus2}},
      {37, {circle}},
      {99, {square, circle, cross1, cross2}},
      {160, {square, circle}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(marker(c.mode, 2.0), c.primitives) << "PDMODE " << c.mode;
  // The marker turns by the negated angle: the tick of a point at π/2 points along +x.
  EXPECT_EQ(marker(4, 2.0, OdGePoint3d(10, 20, 0), std::numbers::pi / 2),
            (Log{"line (10,20) (11,20)"}));
}

TEST_F(PointTest, WorldDrawByRegenTypeAndDefpoints) {
  drawing.database->setPDMODE(3);
  drawing.database->setPDSIZE(1.0);
  const OdDbObjectId ownLayer = drawing.addLayer(u"Own");
  OdDbPointPtr point = newPoint(OdGePoint3d(1, 2, 3));
  drawing.database->addObject(point.get(), drawing.modelSpaceId);
  point->setLayerId(ownLayer);
  struct Case {
    OdGiRegenType regenType;
    bool answer;
    Log primitives;
  };
  // The standard display answers false because the marker is left to the viewport draw. Proxy
  // graphics get the cross inside a model transform, extents need just the dot, and exploding
  // yields no primitives.
  const Case cases[] = {
      {kOdGiRegenStandardDisplay, false, {}},
      {kOdGiRegenForExplode, true, {}},
      {kOdGiRegenForProxyGraphics,
       true,
       {"pushModelTransform", "polyline(2)", "polyline(2)", "popModelTransform"}},
      {kOdGiRegenForExtents, true, {"polyline(2)"}},
  };
  for (const Case& c : cases) {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = c.regenType;
    recorder.draw(point.get());
    EXPECT_EQ(recorder.m_drawAnswer, c.answer) << c.regenType;
    EXPECT_EQ(recorder.primitives(), c.primitives) << c.regenType;
    // The line weight is set to 0 in every regeneration type, even where nothing is drawn.
    EXPECT_EQ(recorder.traits().m_lineWeight, 0);
  }
  // A plain dot looks the same in each viewport, so the world draw can finish the work and answer
  // true.
  drawing.database->setPDMODE(0);
  {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.draw(point.get());
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(recorder.primitives(), (Log{"polyline(2)"}));
  }

  // On "Defpoints": only the dot, drawn on layer "0" for the standard display.
  drawing.database->setPDMODE(99);
  // Passing true makes sure the layer exists; the lookup further down can then pass false.
  point->setLayerId(drawing.database->getLayerDefpointsId(true));
  for (const OdGiRegenType regenType : {kOdGiRegenStandardDisplay, kOdGiRegenForExtents}) {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = regenType;
    recorder.draw(point.get());
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(recorder.primitives(), (Log{"polyline(2)"}));
    // The switch to layer "0" applies to the standard display alone. For extents the traits keep
    // the point's own layer.
    const OdDbObjectId expected = regenType == kOdGiRegenStandardDisplay
                                      ? drawing.database->getLayerZeroId()
                                      : drawing.database->getLayerDefpointsId(false);
    EXPECT_EQ(recorder.traits().m_layer, expected.stub()) << regenType;
  }
}

TEST_F(PointTest, ViewportSizeFromPdsize) {
  OdDbPointPtr point = newPoint(OdGePoint3d(0, 0, 0));
  // A circle and nothing in it.
  drawing.database->setPDMODE(33);
  struct Case {
    double pdsize;
    const char* circle;
  };
  // The circle's radius is half the marker size.
  const Case cases[] = {
      {0.0, "circle (0,0) r2.5"}, {-10.0, "circle (0,0) r5"}, {2.5, "circle (0,0) r1.25"}};
  // In a viewport 200 high, 0 gives a marker size of 5, a fortieth of the height, and -10 gives
  // 10, a twentieth. A positive value is used as the size itself, whatever the height: 2.5 gives
  // radius 1.25.
  for (const Case& c : cases) {
    drawing.database->setPDSIZE(c.pdsize);
    OdStaticRxObject<MarkerViewportDraw> draw(drawing.database.get(), 200.0);
    point->viewportDraw(&draw);
    EXPECT_EQ(draw.log().log, (Log{c.circle})) << c.pdsize;
  }
  // No database anywhere: nothing is drawn.
  OdStaticRxObject<MarkerViewportDraw> bare(nullptr, 200.0);
  // The point is in no drawing and the context returns null, so there is no PDMODE to read. The
  // call must return without drawing.
  point->viewportDraw(&bare);
  EXPECT_TRUE(bare.log().log.empty());
  OdTestGiRecorder recorder;
  recorder.draw(point.get());
  EXPECT_TRUE(recorder.primitives().empty());
}

TEST_F(PointTest, DxfGroupsAndR12Elevation) {
  OdDbPointPtr point = newPoint(OdGePoint3d(1, 2, 3));
  const OdTestDxfFilerPtr file =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  point->writeDxfFields(file.get());
  // Thickness, normal and angle still have their defaults, and a file filer leaves such groups
  // out, which makes the position the last one.
  EXPECT_EQ(tail(file->groupCodes(), 3).back(), 10);
  EXPECT_EQ(tail(file->groupCodes(), 2), (std::vector<int>{100, 10}));
  const OdTestDxfFilerPtr bag =
      OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1027, drawing.database);
  point->writeDxfFields(bag.get());
  // A bag filer gets the normal and the angle even at their defaults, but still no group 39 for a
  // zero thickness.
  EXPECT_EQ(tail(bag->groupCodes(), 4), (std::vector<int>{100, 10, 210, 50}));

  point->setThickness(2.0);
  point->setNormal(OdGeVector3d(0, 0, -1));
  point->setEcsRotation(0.5);
  // Drops the groups of the first write, so the read below starts with the new ones.
  file->clear();
  point->writeDxfFields(file.get());
  EXPECT_EQ(tail(file->groupCodes(), 5), (std::vector<int>{100, 10, 39, 210, 50}));
  file->rewind();
  const OdDbPointPtr copy = OdDbPoint::createObject();
  ASSERT_EQ(copy->readDxfFields(file.get()), eOk);
  EXPECT_EQ(copy->position(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->thickness(), 2.0);
  EXPECT_EQ(copy->normal(), OdGeVector3d(0, 0, -1));
  EXPECT_NEAR(copy->ecsRotation(), 0.5, 1e-12);

  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  point->writeDxfFieldsR12(r12.get());
  // The R12 order differs: thickness comes before the position, and the angle before the normal.
  EXPECT_EQ(tail(r12->groupCodes(), 4), (std::vector<int>{39, 10, 50, 210}));

  struct Case {
    bool withZ;
    double elevation;
    double z;
  };
  // Without group 30 the elevation supplies z, so 38 = 5 gives z = 5. An explicit z of 2 wins over
  // it, and an elevation as small as 1e-11 counts as zero.
  for (const Case& c : {Case{false, 5.0, 5.0}, Case{true, 5.0, 2.0}, Case{false, 1e-11, 0.0}}) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
    filer->writeDouble(10, 1.0);
    filer->writeDouble(20, 2.0);
    if (c.withZ)
      filer->writeDouble(30, 2.0);
    filer->writeDouble(38, c.elevation);
    filer->rewind();
    const OdDbPointPtr read = OdDbPoint::createObject();
    ASSERT_EQ(read->readDxfFieldsR12(filer.get()), eOk);
    EXPECT_EQ(read->position(), OdGePoint3d(1, 2, c.z)) << c.withZ << " " << c.elevation;
    EXPECT_EQ(read->normal(), OdGeVector3d::kZAxis);
  }
  // Only 230 = 2: validated to (0, 0, 1).
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  filer->writeDouble(230, 2.0);
  filer->rewind();
  const OdDbPointPtr read = OdDbPoint::createObject();
  // Starts from a normal along x to show that the old x is not mixed in: (1, 0, 2) would normalise
  // to a slanted vector, not to the z axis.
  read->setNormal(OdGeVector3d(1, 0, 0));
  ASSERT_EQ(read->readDxfFieldsR12(filer.get()), eOk);
  EXPECT_EQ(read->normal(), OdGeVector3d::kZAxis);
}

TEST_F(PointTest, DwgFieldsAndTinyThickness) {
  OdDbPointPtr point = newPoint(OdGePoint3d(1, 2, 3));
  // Small enough to count as zero when written, though the point in memory holds it as given.
  point->setThickness(5e-11);
  point->setEcsRotation(0.25);
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  // The compact one-bit forms of thickness and normal checked below belong to bit stream mode, so
  // it has to be set before writing.
  filer->setBitStream(true);
  point->writeDwgFields(filer.get());
  // Position, the one bit of a zero thickness, the one bit of the default normal, the angle.
  EXPECT_EQ(tail(filer->kinds(), 4),
            (std::vector<Kind>{Kind::Point3d, Kind::Bool, Kind::Bool, Kind::Double}));
  filer->rewind();
  const OdDbPointPtr copy = OdDbPoint::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  EXPECT_EQ(copy->position(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->thickness(), 0.0);
  EXPECT_EQ(copy->ecsRotation(), 0.25);
}

TEST_F(PointTest, TransformTurnsTheAngleAndScalesThickness) {
  OdDbPointPtr point = newPoint(OdGePoint3d(1, 0, 0));
  point->setEcsRotation(std::numbers::pi / 2);
  // The turn about z adds to the angle, π/2 + π/2 = π, and carries the position from (1,0,0) to
  // (0,1,0).
  ASSERT_EQ(point->transformBy(OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis)),
            eOk);
  EXPECT_NEAR(point->ecsRotation(), std::numbers::pi, 1e-9);
  EXPECT_TRUE(point->position().isEqualTo(OdGePoint3d(0, 1, 0)));

  point->setThickness(1.5);
  ASSERT_EQ(point->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_DOUBLE_EQ(point->thickness(), 3.0);
  // Thickness takes the scale factor, 1.5 · 2 = 3, but the normal must stay a unit vector.
  EXPECT_DOUBLE_EQ(point->normal().length(), 1.0);

  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(point->getPlane(plane, planarity), eOk);
  // 2 stands for a planar entity. The plane has to pass through the position as it is after both
  // transforms.
  EXPECT_EQ(planarity, 2);
  EXPECT_TRUE(plane.isOn(point->position()));
}

} // namespace
