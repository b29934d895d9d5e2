// The extents accumulator: each primitive grows the box by the points or exact extents that
// bound it, and nothing reaches the destination.

#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "LumdexTestPaths.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Gives each test a fresh accumulator bound to a fake context and view, which the tests adjust
// through m_context, m_view and m_drawContext.
class GiExtAccum : public ::testing::Test {
protected:
  void SetUp() override {
    m_accum = OdGiExtAccum::createObject();
    // The fake context and view are put in place before the accumulator is given the draw context.
    // A test that changes the render mode later hands the draw context over again.
    m_drawContext.m_pContext = &m_context;
    m_drawContext.m_pView = &m_view;
    m_accum->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_accum->setDeviation(deviations);
  }
  // The accumulator lets go of the draw context while that fixture member is still alive.
  void TearDown() override { m_accum->setDrawContext(nullptr); }

  OdGiConveyorGeometry& geometry() { return m_accum->geometry(); }
  // The result of getExtents() is ignored on purpose: if nothing was measured the box stays
  // inverted and isBox() fails with its numbers. Tests that expect no extents call getExtents()
  // themselves.
  OdGeExtents3d extents() const {
    OdGeExtents3d box;
    m_accum->getExtents(box);
    return box;
  }
  // Compares both corners within the tolerance and prints the actual box on failure, which a plain
  // comparison would not show.
  static ::testing::AssertionResult isBox(const OdGeExtents3d& box, const OdGePoint3d& minPoint,
                                          const OdGePoint3d& maxPoint, double tolerance = 1e-9) {
    if (box.minPoint().isEqualTo(minPoint, OdGeTol(tolerance)) &&
        box.maxPoint().isEqualTo(maxPoint, OdGeTol(tolerance)))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "box (" << box.minPoint().x << ", " << box.minPoint().y << ", " << box.minPoint().z
           << ") - (" << box.maxPoint().x << ", " << box.maxPoint().y << ", " << box.maxPoint().z
           << ")";
  }

  // Members are destroyed in reverse order, so the accumulator goes before the draw context, view
  // and context, and the runtime and module outlive them all.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_drawContext;
  OdGiExtAccumPtr m_accum;
};

TEST_F(GiExtAccum, ANewNodeHasNoExtentsAndSwallowsWhatItMeasures) {
  OdGeExtents3d box;
  EXPECT_FALSE(m_accum->getExtents(box));
  // An empty box is inverted, with its minimum above its maximum, so the first point added becomes
  // both corners. A failed getExtents() leaves it like that.
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));

  // Sources draw into the node's own geometry, before and after a destination is set; the
  // destination receives nothing.
  OdGiConveyorEntryPoint source;
  // Added before the destination is set, so the checks below also show that setting one does not
  // redirect the source.
  m_accum->input().addSourceNode(source);
  OdTestConveyorRecorder destination;
  m_accum->output().setDestGeometry(destination);
  auto& impl = static_cast<OdGiExtAccumImpl&>(*m_accum);
  EXPECT_TRUE(odTestSourcesPointAtInput(impl));
  EXPECT_EQ(&source.destGeometry(), &geometry());
  const OdGePoint3d points[] = {{1, 2, 3}, {4, 5, 6}};
  source.destGeometry().polylineProc(2, points);
  EXPECT_TRUE(destination.calls().empty()) << destination.describe();
  EXPECT_TRUE(isBox(extents(), points[0], points[1]));

  // setExtents replaces, addExtents grows; an empty box restarts.
  m_accum->addExtents(OdGeExtents3d(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 0, 0)));
  // The earlier box (1,2,3) to (4,5,6) joined with (-1,0,0) to (0,0,0): each coordinate takes the
  // lower minimum and the higher maximum.
  EXPECT_TRUE(isBox(extents(), {-1, 0, 0}, {4, 5, 6}));
  m_accum->setExtents(OdGeExtents3d());
  EXPECT_FALSE(m_accum->getExtents(box));
  // The source is a local while the accumulator belongs to the fixture, so it must be detached
  // before it goes out of scope.
  m_accum->input().removeSourceNode(source);
}

TEST_F(GiExtAccum, PrimitivesGrowTheBoxByWhatBoundsThem) {
  // The sine and cosine of 45 degrees, about 0.7071: where the unit arcs below begin and end.
  const double half = std::sqrt(0.5);
  static const OdGePoint3d kShell[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                       {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
  // A count followed by that many vertex indices; the negative count marks a hole. The hole uses
  // vertices 3 to 5, near (5,5,5), so measuring it by mistake would push the expected maximum of
  // (1,1,0) far out.
  static const OdInt32 kFaces[] = {3, 0, 1, 2, -3, 3, 4, 5};
  static const OdGePoint3d kMesh[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};
  // One entry for each edge of the 2 x 2 mesh: two along the rows and two along the columns.
  static const OdUInt8 kHidden[] = {0, 0, 0, 0};
  const OdStaticRxObject<OdTestRasterImage> image(10, 20);
  // One primitive call and the box it must leave, starting from an empty accumulator.
  struct Row {
    const char* name;
    std::function<void(OdGiConveyorGeometry&)> draw;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
  };
  const Row rows[] = {
      {"polyline with extrusion",
       [](OdGiConveyorGeometry& g) {
         // The extrusion adds a copy of the line moved by (0,0,1), so z runs from 0 to 3 + 1 = 4.
         const OdGePoint3d points[] = {{0, 0, 0}, {1, 2, 3}};
         const OdGeVector3d extrusion(0, 0, 1);
         g.polylineProc(2, points, nullptr, &extrusion);
       },
       {0, 0, 0},
       {1, 2, 4}},
      {"polygon",
       [](OdGiConveyorGeometry& g) {
         const OdGePoint3d points[] = {{0, 0, 0}, {2, -1, 0}, {1, 3, -2}};
         g.polygonProc(3, points);
       },
       {0, -1, -2},
       {2, 3, 0}},
      {"circle",
       [](OdGiConveyorGeometry& g) {
         g.circleProc({0, 0, 0}, 1.0, {0, 0, 1});
       },
       {-1, -1, 0},
       {1, 1, 0}},
      {"collinear three-point circle",
       [](OdGiConveyorGeometry& g) {
         // No circle passes through three points on a line, so the box of the points themselves is
         // expected.
         g.circleProc({0, 0, 0}, {1, 1, 0}, {3, 3, 0});
       },
       {0, 0, 0},
       {3, 3, 0}},
      {"arc 45 to 135 degrees",
       [](OdGiConveyorGeometry& g) {
         // The start vector gives a direction and need not have unit length. The sweep passes 90
         // degrees, so the top is y = 1, above both ends at about 0.7071.
         g.circularArcProc({0, 0, 0}, 1.0, {0, 0, 1}, {1, 1, 0}, kPi / 2, kOdGiArcSimple);
       },
       {-half, half, 0},
       {half, 1, 0}},
      {"sector 45 to 135 degrees",
       [](OdGiConveyorGeometry& g) {
         // The same arc as a sector: the centre at the origin pulls the minimum y from about
         // 0.7071 down to 0.
         g.circularArcProc({0, 0, 0}, 1.0, {0, 0, 1}, {1, 1, 0}, kPi / 2, kOdGiArcSector);
       },
       {-half, 0, 0},
       {half, 1, 0}},
      {"three-point arc with its centre",
       [](OdGiConveyorGeometry& g) {
         g.circularArcProc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, kOdGiArcSector);
       },
       {-1, 0, 0},
       {1, 1, 0}},
      {"elliptical arc with end points",
       [](OdGiConveyorGeometry& g) {
         // The upper half of the ellipse alone spans (-2,0) to (2,1). The second end point is
         // placed off the curve at y = -3, so the box shows that the given ends are counted.
         const OdGeEllipArc3d arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 1.0, 0.0, kPi);
         const OdGePoint3d ends[] = {{2, 0, 0}, {-2, -3, 0}};
         g.ellipArcProc(arc, ends, kOdGiArcSimple);
       },
       {-2, -3, 0},
       {2, 1, 0}},
      {"shell measures outer loops only",
       [](OdGiConveyorGeometry& g) { g.shellProc(6, kShell, 8, kFaces); },
       {0, 0, 0},
       {1, 1, 0}},
      {"mesh without attributes",
       [](OdGiConveyorGeometry& g) { g.meshProc(2, 2, kMesh); },
       {0, 0, 0},
       {1, 1, 2}},
      {"image without boundary",
       [&image](OdGiConveyorGeometry& g) {
         // The vectors u and v are the steps of one pixel, so an image of 10 by 20 pixels covers
         // 10 by 20 units.
         g.rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &image, nullptr, 0);
       },
       {0, 0, 0},
       {10, 20, 0}},
      {"image with a two-point boundary",
       [&image](OdGiConveyorGeometry& g) {
         // Boundary points are offset by half a pixel and their y runs down from the top of the
         // image: x becomes 1.5 + 0.5 = 2 and 3.5 + 0.5 = 4, while y becomes 20 - 3 = 17 and 20 -
         // 5 = 15.
         const OdGePoint2d corners[] = {{1.5, 2.5}, {3.5, 4.5}};
         g.rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &image, corners, 2);
       },
       {2, 15, 0},
       {4, 17, 0}},
      {"set extents",
       [](OdGiConveyorGeometry& g) {
         const OdGePoint3d points[] = {{-1, -2, -3}, {1, 2, 3}};
         g.setExtentsProc(points);
       },
       {-1, -2, -3},
       {1, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row, as the accumulator would otherwise carry the previous row's box along.
    m_accum->setExtents(OdGeExtents3d());
    row.draw(geometry());
    EXPECT_TRUE(isBox(extents(), row.minPoint, row.maxPoint));
  }

  // Things without extents, and a mesh whose edges are all hidden in render mode 0.
  m_accum->setExtents(OdGeExtents3d());
  geometry().xlineProc({0, 0, 0}, {1, 0, 0});
  geometry().rayProc({0, 0, 0}, {1, 0, 0});
  geometry().metafileProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr);
  OdGiEdgeData hidden;
  hidden.setVisibility(kHidden);
  geometry().meshProc(2, 2, kMesh, &hidden);
  OdGeExtents3d box;
  EXPECT_FALSE(m_accum->getExtents(box));
}

TEST_F(GiExtAccum, MeshesCountVisibleFacesOrEdgesByRenderMode) {
  // 2 x 3 points; cell 0 spans columns 0-1, cell 1 columns 1-2.
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 9}};
  // Only cell 0 is visible. Point 5 with its z of 9 belongs to cell 1 alone, so it reveals a
  // hidden cell that was counted.
  const OdUInt8 faces[] = {1, 0};
  // Row edges (2 x 2), then column edges (3 x 1): only the column edge of column 2.
  const OdUInt8 edges[] = {0, 0, 0, 0, 0, 0, 1};
  OdGiFaceData faceData;
  faceData.setVisibility(faces);
  OdGiEdgeData edgeData;
  edgeData.setVisibility(edges);

  m_view.m_mode = 3;
  // Handed over again so that the accumulator takes up the new render mode.
  m_accum->setDrawContext(&m_drawContext);
  geometry().meshProc(2, 3, points, &edgeData, &faceData);
  // In mode 3 the faces decide: cell 0 has the corners (0,0,0), (1,0,0), (0,1,0) and (1,1,0), and
  // the edge flags have no effect.
  EXPECT_TRUE(isBox(extents(), {0, 0, 0}, {1, 1, 0}));

  m_view.m_mode = 0;
  m_accum->setDrawContext(&m_drawContext);
  m_accum->setExtents(OdGeExtents3d());
  geometry().meshProc(2, 3, points, &edgeData, &faceData);
  // In mode 0 the edges decide: the one visible edge joins (2,0,0) and (2,1,9), although it
  // borders the hidden cell.
  EXPECT_TRUE(isBox(extents(), {2, 0, 0}, {2, 1, 9}));
}

TEST_F(GiExtAccum, ThinLightweightPolylinesAreMeasuredBySegment) {
  // (0,0) -> (2,0) straight, then a half circle bulging down to (4,0) (centre (3,0), radius 1).
  OdStaticRxObject<OdTestPolyline> pline;
  pline.addVertex(0, 0);
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle. Positive
  // means counterclockwise, which from (2,0) to (4,0) runs below the line, down to y = -1.
  pline.addVertex(2, 0, 1.0);
  pline.addVertex(4, 0);
  pline.m_elevation = 5;
  struct Row {
    const char* name;
    OdUInt32 first;
    OdUInt32 count;
    double thickness;
    bool transformed;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
  };
  // A count of 0 measures through to the last segment. Thickness 2 raises the top from z = 5 to 7,
  // and the transform moves the first segment from x 0 to 2 over to 10 to 12.
  const Row rows[] = {
      {"whole", 0, 0, 0.0, false, {0, -1, 5}, {4, 0, 5}},
      {"segment 1 alone", 1, 1, 0.0, false, {2, -1, 5}, {4, 0, 5}},
      {"thick", 0, 0, 2.0, false, {0, -1, 5}, {4, 0, 7}},
      {"moved by a transform", 0, 1, 0.0, true, {10, 0, 5}, {12, 0, 5}},
  };
  const OdGeMatrix3d moved = OdGeMatrix3d::translation({10, 0, 0});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pline.m_thickness = row.thickness;
    m_accum->setExtents(OdGeExtents3d());
    geometry().plineProc(pline, row.transformed ? &moved : nullptr, row.first, row.count);
    EXPECT_TRUE(isBox(extents(), row.minPoint, row.maxPoint));
  }

  // A polyline in the plane of another normal is placed in that plane.
  pline.m_thickness = 0.0;
  // For this normal the plane's x axis points along -x and its y axis stays, so x 0 to 4 becomes
  // -4 to 0 and the elevation 5 becomes z = -5.
  pline.m_normal = OdGeVector3d(0, 0, -1);
  m_accum->setExtents(OdGeExtents3d());
  geometry().plineProc(pline, nullptr, 0, 0);
  EXPECT_TRUE(isBox(extents(), {-4, -1, -5}, {0, 0, -5}));

  // One vertex: the point itself; a wide polyline: its outline through the simplifier.
  OdStaticRxObject<OdTestPolyline> single;
  // A single vertex forms no segment, yet its position must still be counted.
  single.addVertex(3, 4);
  m_accum->setExtents(OdGeExtents3d());
  geometry().plineProc(single, nullptr, 0, 0);
  EXPECT_TRUE(isBox(extents(), {3, 4, 0}, {3, 4, 0}));
  OdStaticRxObject<OdTestPolyline> wide;
  wide.addVertex(0, 0);
  wide.addVertex(10, 0);
  // Half the width lies on each side of the line, hence y from -1 to 1.
  wide.m_constantWidth = 2.0;
  m_accum->setExtents(OdGeExtents3d());
  geometry().plineProc(wide, nullptr, 0, 0);
  EXPECT_TRUE(isBox(extents(), {0, -1, 0}, {10, 1, 0}));
}

TEST_F(GiExtAccum, TextAndShapesSpanTheirBoxInPlace) {
  OdGiTextStyle style;
  style.setTextSize(1.0);
  // Lower corner, upper corner and end point of the text. The end point at 3.0 differs from the
  // right edge at 2.5, so the checks can tell which of the two was used.
  m_context.m_textBox = OdTestGiContext::TextBox{{0.1, 0.0, 0}, {2.5, 0.7, 0}, {3.0, 0, 0}};
  const OdChar text[] = u"AB";
  // Twice unit length, so x values of the text box are doubled when it is placed.
  const OdGeVector3d u(2, 0, 0);
  const OdGeVector3d v(0, 1, 0);

  // A typeface style: x from 0 to the end point, y over the font cell (no font: -0.2 to 1.2).
  geometry().textProc({1, 1, 0}, u, v, text, 2, false, &style);
  // x runs from 1 + 2 * 0 = 1 to 1 + 2 * 3 = 7, and y from 1 - 0.2 to 1 + 1.2 with text size 1.
  EXPECT_TRUE(isBox(extents(), {1, 0.8, 0}, {7, 2.2, 0}));

  // A file font keeps the measured box; an extrusion stretches it.
  style.setIsShxFont(true);
  m_accum->setExtents(OdGeExtents3d());
  const OdGeVector3d extrusion(0, 0, 3);
  geometry().textProc({1, 1, 0}, u, v, text, 2, false, &style, &extrusion);
  // The measured corners are placed as they are: x from 1 + 2 * 0.1 = 1.2 to 1 + 2 * 2.5 = 6, y
  // from 1 to 1.7, and the extrusion gives z from 0 to 3.
  EXPECT_TRUE(isBox(extents(), {1.2, 1, 0}, {6, 1.7, 3}));

  // textProcEx with its own box uses it; with an empty one it measures.
  m_accum->setExtents(OdGeExtents3d());
  const OdGeExtents3d given(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  geometry().textProcEx({0, 0, 0}, u, v, text, 2, false, &style, nullptr, &given);
  // The given unit box doubled in x by u; the measured box would have ended at 5.
  EXPECT_TRUE(isBox(extents(), {0, 0, 0}, {2, 1, 0}));
  m_accum->setExtents(OdGeExtents3d());
  const OdGeExtents3d empty;
  geometry().textProcEx({0, 0, 0}, u, v, text, 2, false, &style, nullptr, &empty);
  EXPECT_TRUE(isBox(extents(), {0.2, 0, 0}, {5, 0.7, 0}));

  // A shape by its box; a box of one point adds nothing.
  m_accum->setExtents(OdGeExtents3d());
  // The style is still marked as SHX at this point, and the fake context answers the same box for
  // a shape as for a text.
  geometry().shapeProc({0, 0, 0}, u, v, 7, &style);
  EXPECT_TRUE(isBox(extents(), {0.2, 0, 0}, {5, 0.7, 0}));
  // Both corners lie at (1,1,0), away from the origin, so the box is rejected for having no size
  // and not for its position.
  m_context.m_textBox = OdTestGiContext::TextBox{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}};
  m_accum->setExtents(OdGeExtents3d());
  geometry().shapeProc({0, 0, 0}, u, v, 7, &style);
  geometry().textProc({0, 0, 0}, u, v, text, 2, false, &style);
  OdGeExtents3d box;
  EXPECT_FALSE(m_accum->getExtents(box));
}

TEST_F(GiExtAccum, TheSimplifierSeesNoRequestForOneMarkerPerSegment) {
  // The bit 0x40 must be gone from what the simplifier sees, while the other two pass through
  // unchanged.
  m_drawContext.m_drawContextFlags = 0x40 | 0x400 | 0x2;
  auto& impl = dynamic_cast<OdGiExtAccumImpl&>(*m_accum);
  // The qualified call asks the simplifier base for its own context, not the one that was given to
  // the accumulator.
  OdGiConveyorContext* seen = impl.OdGiGeometrySimplifier::drawContext();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->drawContextFlags(), 0x400u | 0x2u);
  // Apart from the flags the simplifier reaches the same drawing context.
  EXPECT_EQ(seen->giContext(), &m_context);
  m_accum->setDrawContext(nullptr);
  // Removing the draw context must reach the simplifier too, or it would keep one that is no
  // longer in use.
  EXPECT_EQ(impl.OdGiGeometrySimplifier::drawContext(), nullptr);
}

// Centre, radii, axes and angles of the arc, circle and ellipse of the corpus's property dumps:
// the exact box equals the box of a dense sampling.
TEST_F(GiExtAccum, CorpusCurvesHaveTheBoxOfTheirSamples) {
  auto properties = [](const char* file) {
    std::ifstream in(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/" + file);
    std::map<std::string, std::string> values;
    // Matches lines such as "; Radius = 2.5", with an optional "(RO)" after the name, and leaves a
    // trailing carriage return out of the value. Other lines are skipped, and a file that cannot
    // be opened gives an empty map, which the assertions below catch.
    const std::regex line(R"(^;\s+(\w+)(?: \(RO\))? = (.*?)\r?$)");
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
      if (std::regex_match(text, match, line))
        values[match[1]] = match[2];
    return values;
  };
  auto number = [](const std::string& text) { return std::stod(text); };
  auto point = [](const std::string& text) {
    OdGePoint3d p;
    std::sscanf(text.c_str(), "(%lf %lf %lf)", &p.x, &p.y, &p.z);
    return p;
  };
  auto sampledBox = [](const OdGeCurve3d& curve, double from, double to) {
    OdGeExtents3d box;
    // Both ends are sampled, since i runs through to steps. Over a full circle the samples miss an
    // extreme by at most about 2e-9 of the radius, which stays within the tolerance of 1e-6 for
    // radii up to some 500.
    const int steps = 50000;
    for (int i = 0; i <= steps; ++i)
      box.addPoint(curve.evalPoint(from + (to - from) * i / steps));
    return box;
  };

  const auto arc = properties("Arc.txt");
  const auto circle = properties("circle.txt");
  const auto ellipse = properties("Ellipse.txt");
  ASSERT_FALSE(arc.empty());
  ASSERT_FALSE(circle.empty());
  ASSERT_FALSE(ellipse.empty());

  const double startAngle = number(arc.at("StartAngle"));
  const double sweep = number(arc.at("TotalAngle"));
  // The start vector is also the reference direction of the comparison curve, so its parameter
  // begins at 0 and ends at the sweep.
  const OdGeVector3d startVector(std::cos(startAngle), std::sin(startAngle), 0.0);
  geometry().circularArcProc(point(arc.at("Center")), number(arc.at("Radius")), {0, 0, 1},
                             startVector, sweep, kOdGiArcSimple);
  const OdGeCircArc3d arcCurve(point(arc.at("Center")), {0, 0, 1}, startVector,
                               number(arc.at("Radius")), 0.0, sweep);
  OdGeExtents3d expected = sampledBox(arcCurve, 0.0, sweep);
  EXPECT_TRUE(isBox(extents(), expected.minPoint(), expected.maxPoint(), 1e-6));

  m_accum->setExtents(OdGeExtents3d());
  geometry().circleProc(point(circle.at("Center")), number(circle.at("Radius")), {0, 0, 1});
  const OdGeCircArc3d circleCurve(point(circle.at("Center")), {0, 0, 1},
                                  number(circle.at("Radius")));
  expected = sampledBox(circleCurve, 0.0, 2 * kPi);
  EXPECT_TRUE(isBox(extents(), expected.minPoint(), expected.maxPoint(), 1e-6));

  m_accum->setExtents(OdGeExtents3d());
  const OdGePoint3d majorAxis = point(ellipse.at("MajorAxis"));
  const OdGePoint3d minorAxis = point(ellipse.at("MinorAxis"));
  const OdGeVector3d major = majorAxis.asVector();
  const OdGeVector3d minor = minorAxis.asVector();
  // The axes are reduced to unit length because the radii are passed separately; otherwise the
  // size would enter twice.
  const OdGeEllipArc3d ellipseCurve(
      point(ellipse.at("Center")), major.normal(), minor.normal(),
      number(ellipse.at("MajorRadius")), number(ellipse.at("MinorRadius")),
      number(ellipse.at("StartAngle")), number(ellipse.at("EndAngle")));
  geometry().ellipArcProc(ellipseCurve);
  // The sampling range comes from the curve itself, so both boxes cover the same part of the
  // ellipse.
  expected = sampledBox(ellipseCurve, ellipseCurve.startAng(), ellipseCurve.endAng());
  EXPECT_TRUE(isBox(extents(), expected.minPoint(), expected.maxPoint(), 1e-6));
}

} // namespace
