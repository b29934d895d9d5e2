// The colouring of gradient fills: a colour per vertex from the gradient, the refinement of the
// triangles of curved shapes (area, orientation, hidden interior edges, pixel size, density limit,
// no vertex in the middle of another triangle's edge), the turned box of directed shapes, the
// density limit and the flat fill of unknown shapes.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;
using Loop = OdDbHatchImpl::Loop;
using FillShell = OdDbHatchImpl::FillShell;

OdCmColor rgb(OdUInt8 r, OdUInt8 g, OdUInt8 b) {
  OdCmColor color;
  color.setRGB(r, g, b);
  return color;
}

// The helpers write the hatch's implementation fields directly and read its cached shell back, so
// a test sets up one hatch, evaluates it and inspects the triangles without a database file. A
// shell has to be produced, by evaluation or by hand, before the readers below are called.
class HatchGradientFill : public ::testing::Test {
protected:
  // A gradient over the rectangle from `first` to `second`, evaluated at the pixel size.
  static OdDbHatchPtr gradient(const OdString& name, double width, double height, double pixelSize,
                               double angle = 0.0, OdCmColor first = rgb(255, 0, 0),
                               OdCmColor second = rgb(0, 0, 255)) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    // Type 1 selects gradient filling. The first test sets the field back to 0 to get the plain
    // solid fill from the same outline.
    hatch->setHatchObjectType(1);
    OdDbHatchImpl* impl = implOf(hatch);
    impl->m_loops.push_back(lineLoop({{0, 0}, {width, 0}, {width, height}, {0, height}}));
    impl->m_gradientName = name;
    impl->m_angle = angle;
    // The list is emptied first so that the hatch ends up with exactly two colours, whatever it
    // held when created.
    impl->m_gradientColors.clear();
    impl->m_gradientColors.append(first);
    impl->m_gradientColors.append(second);
    impl->m_cachedPixelSize = pixelSize;
    return hatch;
  }
  // Dereferences the cached geometry, so it may be called once that geometry exists. The result
  // refers into the hatch, which must outlive it.
  static const FillShell& shellOf(const OdDbHatchPtr& hatch) {
    return *implOf(hatch)->m_cachedGeometry;
  }
  // A triangle takes four entries in the face list, the corner count 3 followed by three vertex
  // indices, so 8 entries are 2 triangles.
  static OdUInt32 triangles(const FillShell& shell) { return shell.faceList.length() / 4; }
  // The extra 1 steps over the corner count: corner 1 of triangle 2 is read from entry 2 * 4 + 1 +
  // 1 = 10. The z value is dropped because the fills here are flat.
  static OdGePoint2d corner(const FillShell& shell, OdUInt32 triangle, int k) {
    const OdGePoint3d& p = shell.vertices[OdUInt32(shell.faceList[triangle * 4 + 1 + k])];
    return OdGePoint2d(p.x, p.y);
  }
  // Half the cross product of two sides, positive for counterclockwise corners. For (0,0),
  // (100,0), (100,50) it is (100 * 50 - 0 * 100) / 2 = 2500.
  static double signedArea(const FillShell& shell, OdUInt32 triangle) {
    const OdGeVector2d a = corner(shell, triangle, 1) - corner(shell, triangle, 0);
    const OdGeVector2d b = corner(shell, triangle, 2) - corner(shell, triangle, 0);
    return (a.x * b.y - a.y * b.x) / 2.0;
  }
  // Tests against the endless lines through the four sides, not the sides themselves. That is
  // enough for points known to lie within the rectangle.
  static bool onRectangle(const OdGePoint2d& p, double width, double height) {
    const double e = 1e-9;
    return std::fabs(p.x) < e || std::fabs(p.y) < e || std::fabs(p.x - width) < e ||
           std::fabs(p.y - height) < e;
  }
  // Works the colour out again from the point's position through the gradient functions
  // themselves. A comparison with it therefore shows that a vertex was coloured for its own
  // position, not that the gradient formula is right. The box is passed unturned, which suits the
  // angle 0 used by the caller.
  static OdUInt32 expectedColour(const OdDbHatchPtr& hatch, const OdGePoint2d& lower,
                                 const OdGePoint2d& upper, const OdGePoint3d& at) {
    OdDbHatchImpl* impl = implOf(hatch);
    bool inverted = false;
    const int shape = impl->gradientShape(inverted);
    const double t =
        oddbHatchGradientParameter(impl, lower, upper, OdGePoint2d(at.x, at.y), shape, inverted);
    OdUInt8 first[3];
    OdUInt8 second[3];
    impl->gradientColorsRgb(first[0], first[1], first[2], second[0], second[1], second[2]);
    OdCmPackedColor colour;
    oddbInterpolateGradientColor(t, first, second, colour);
    return colour.color();
  }

  // As a fixture member it is built before the test body runs and destroyed after it, so it
  // outlives the hatches local to a test.
  HatchScope m_scope;
};

TEST_F(HatchGradientFill, LinearKeepsItsTrianglesAndCurvedShapesAreRefined) {
  const OdDbHatchPtr linear = gradient(u"LINEAR", 100, 50, 1.0);
  ASSERT_EQ(implOf(linear)->evaluateHatch(100000), eOk);
  const FillShell& plain = shellOf(linear);
  // The unrefined count is the baseline that the curved shapes have to exceed.
  const OdUInt32 plainTriangles = triangles(plain);
  EXPECT_EQ(plain.vertexColors.length(), plain.vertices.length());
  // The triangulation of the solid fill is kept as it is.
  const OdDbHatchPtr solid = gradient(u"LINEAR", 100, 50, 1.0);
  // With the type back at 0 the gradient name and colours are still set, yet the fill must carry
  // no vertex colours.
  implOf(solid)->m_hatchObjectType = 0;
  ASSERT_EQ(implOf(solid)->evaluateHatch(100000), eOk);
  EXPECT_EQ(shellOf(solid).faceList.length(), plain.faceList.length());
  EXPECT_TRUE(shellOf(solid).vertexColors.isEmpty());

  for (const OdChar* name :
       {u"SPHERICAL", u"HEMISPHERICAL", u"CURVED", u"CYLINDER", u"INVSPHERICAL"}) {
    // The name's length serves as the trace label. The five lengths, 9, 13, 6, 8 and 12, are all
    // different, so a failure still points to one shape.
    SCOPED_TRACE(int(OdString(name).length()));
    const OdDbHatchPtr hatch = gradient(name, 100, 50, 1.0);
    ASSERT_EQ(implOf(hatch)->evaluateHatch(100000), eOk);
    const FillShell& shell = shellOf(hatch);
    EXPECT_GT(triangles(shell), plainTriangles);
    // These two length checks stop the test on failure because the loops below index both arrays
    // by vertex and by triangle edge.
    ASSERT_EQ(shell.vertexColors.length(), shell.vertices.length());
    ASSERT_EQ(shell.edgeVisibility.length(), triangles(shell) * 3);
    double area = 0.0;
    for (OdUInt32 t = 0; t < triangles(shell); ++t) {
      EXPECT_EQ(shell.faceList[t * 4], 3);
      const double a = signedArea(shell, t);
      // Splits keep the winding of their parent.
      EXPECT_EQ(a > 0.0, signedArea(plain, 0) > 0.0);
      area += std::fabs(a);
      for (int k = 0; k < 3; ++k) {
        if (shell.edgeVisibility[t * 3 + k] == 0)
          continue;
        // Only edges on the boundary are visible.
        EXPECT_TRUE(onRectangle(corner(shell, t, k), 100, 50) &&
                    onRectangle(corner(shell, t, (k + 1) % 3), 100, 50));
        // Ends on the boundary do not prove that the edge runs along it: the diagonal from (0,0)
        // to (100,50) joins two corners, but its middle (50,25) lies inside. Hence the midpoint is
        // tested as well.
        const OdGePoint2d mid =
            corner(shell, t, k) + (corner(shell, t, (k + 1) % 3) - corner(shell, t, k)) / 2.0;
        EXPECT_TRUE(onRectangle(mid, 100, 50));
      }
    }
    // The rectangle measures 100 * 50 = 5000. A triangle lost or emitted twice during splitting
    // would change the sum.
    EXPECT_NEAR(area, 5000.0, 1e-6);
    // New vertices take their true gradient colour.
    for (OdUInt32 v = 0; v < shell.vertices.length(); ++v)
      ASSERT_EQ(shell.vertexColors[v].color(),
                expectedColour(hatch, {0, 0}, {100, 50}, shell.vertices[v]));
  }
}

TEST_F(HatchGradientFill, PixelSizeAndDensityLimitBoundTheRefinement) {
  // One triangle (degenerate triangles are dropped): the pixel size ends the splitting.
  OdUInt32 counts[3] = {};
  // Ordered from coarse to fine, so the triangle counts must rise along the array. The first size
  // is larger than the whole triangle and allows no split.
  const double pixelSizes[3] = {1000.0, 20.0, 5.0};
  for (int i = 0; i < 3; ++i) {
    const OdDbHatchPtr hatch = gradient(u"SPHERICAL", 100, 50, pixelSizes[i]);
    OdDbHatchImpl* impl = implOf(hatch);
    // The shell is built by hand and the gradient step called directly, because a full evaluation
    // would start from the hatch's own loops instead of this triangle.
    impl->m_cachedGeometry = SharedOwningPtr<FillShell>(new FillShell());
    FillShell& shell = *impl->m_cachedGeometry;
    for (const OdGePoint3d& p :
         {OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(50, 50, 0)})
      shell.vertices.append(p);
    // Triangle 0 uses vertices 0, 1, 2 and the other 99 repeat vertex 0, so they have no area.
    // They lengthen the face list to 400 entries, and must be gone from the result: at the
    // coarsest size exactly one triangle is left.
    for (int t = 0; t < 100; ++t) {
      for (const OdInt32 entry : {3, 0, t == 0 ? 1 : 0, t == 0 ? 2 : 0})
        shell.faceList.append(entry);
      for (int k = 0; k < 3; ++k)
        shell.edgeVisibility.append(1);
    }
    // False is the result expected when the limit does not stop the colouring.
    EXPECT_FALSE(impl->evaluateGradient(100000));
    counts[i] = triangles(shell);
    double area = 0.0;
    for (OdUInt32 t = 0; t < counts[i]; ++t)
      area += std::fabs(signedArea(shell, t));
    // Base 100 times height 50, halved, gives 2500 at each pixel size.
    EXPECT_NEAR(area, 2500.0, 1e-6);
  }
  EXPECT_EQ(counts[0], 1u);
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);

  // Five entries per face-list entry only size the arrays: at a fine pixel size the splitting
  // goes on past them, up to the density limit and no further.
  const OdDbHatchPtr plain = gradient(u"LINEAR", 100, 50, 0.1);
  ASSERT_EQ(implOf(plain)->evaluateHatch(100000), eOk);
  const OdUInt32 entries = shellOf(plain).faceList.length();
  // The smallest limit is the lowest one the gradient accepts. If the plain fill has 8 entries,
  // the first two limits are 40 and 320.
  for (const OdUInt32 limit : {entries * 5, entries * 40, OdUInt32(100000)}) {
    SCOPED_TRACE(limit);
    const OdDbHatchPtr fine = gradient(u"SPHERICAL", 100, 50, 0.1);
    ASSERT_EQ(implOf(fine)->evaluateHatch(limit), eOk);
    const FillShell& shell = shellOf(fine);
    EXPECT_LE(shell.faceList.length(), limit);
    // At the smallest limit the list cannot grow past five times its size, so growth is demanded
    // from the larger limits alone.
    if (limit > entries * 5)
      EXPECT_GT(shell.faceList.length(), entries * 5);
    double area = 0.0;
    for (OdUInt32 t = 0; t < triangles(shell); ++t)
      area += std::fabs(signedArea(shell, t));
    // Stopping at the limit must still leave the rectangle fully covered, with no half-finished
    // split.
    EXPECT_NEAR(area, 5000.0, 1e-6);
  }
}

// A triangle split along an edge it shares with a neighbour would leave the neighbour's edge
// whole, the two meeting at a T where the drawn triangles crack apart: no vertex of the refined
// shell lies inside an edge of one of its triangles.
TEST_F(HatchGradientFill, NoVertexLiesInsideAnotherTrianglesEdge) {
  for (const char16_t* name : {u"SPHERICAL", u"HEMISPHERICAL", u"CURVED", u"INVCYLINDER"}) {
    SCOPED_TRACE(OdString(name).ansiChars());
    const OdDbHatchPtr hatch = gradient(name, 100, 50, 2.0);
    ASSERT_EQ(implOf(hatch)->evaluateHatch(100000), eOk);
    const FillShell& shell = shellOf(hatch);
    // Guards against an empty success: a shell that was hardly split would have few edges on which
    // a T could appear.
    ASSERT_GT(triangles(shell), 8u);
    int inside = 0;
    for (OdUInt32 t = 0; t < triangles(shell); ++t)
      for (int k = 0; k < 3; ++k) {
        const OdGePoint2d a = corner(shell, t, k);
        const OdGePoint2d b = corner(shell, t, (k + 1) % 3);
        const OdGeVector2d edge = b - a;
        for (const OdGePoint3d& v : shell.vertices) {
          const OdGeVector2d to(v.x - a.x, v.y - a.y);
          // `along` is the vertex's position as a fraction of the edge and `across` its distance
          // from the edge's line. For the edge (0,0) to (10,0) a vertex at (5,0) gives 50 / 100 =
          // 0.5 and 0, and is counted. The margins at 0 and 1 leave out the edge's own end points.
          const double along = to.dotProduct(edge) / edge.dotProduct(edge);
          const double across = std::fabs(edge.x * to.y - edge.y * to.x) / edge.length();
          if (along > 1e-9 && along < 1.0 - 1e-9 && across < 1e-9)
            ++inside;
        }
      }
    EXPECT_EQ(inside, 0);
  }
}

TEST_F(HatchGradientFill, DensityLimitLeavesTheFillFlat) {
  // Shows that this shape evaluates at this pixel size under a generous limit, so the refusal
  // below is due to the limit.
  const OdDbHatchPtr probe = gradient(u"SPHERICAL", 100, 50, 1.0);
  ASSERT_EQ(implOf(probe)->evaluateHatch(100000), eOk);
  const OdDbHatchPtr plain = gradient(u"LINEAR", 100, 50, 1.0);
  ASSERT_EQ(implOf(plain)->evaluateHatch(100000), eOk);
  // A linear fill is not refined, so its face list has the length the curved one starts from.
  const OdUInt32 entries = shellOf(plain).faceList.length();

  const OdDbHatchPtr dense = gradient(u"SPHERICAL", 100, 50, 1.0);
  // The limit must hold five times the unrefined entries: with 8 entries, 39 is refused and 40
  // accepted. A refusal keeps the unrefined triangles and adds no colours.
  EXPECT_EQ(implOf(dense)->evaluateHatch(entries * 5 - 1), eHatchIsTooDenseIgnoring);
  EXPECT_TRUE(shellOf(dense).vertexColors.isEmpty());
  EXPECT_EQ(shellOf(dense).faceList.length(), entries);
  // The same hatch is evaluated again, so an earlier refusal must not block a later success.
  EXPECT_EQ(implOf(dense)->evaluateHatch(entries * 5), eOk);
  EXPECT_EQ(shellOf(dense).vertexColors.length(), shellOf(dense).vertices.length());
}

TEST_F(HatchGradientFill, UnknownShapesAndMissingColoursStayFlat) {
  struct Row {
    const OdChar* name;
    int colours;
  };
  // The lower-case name shows that matching is case-sensitive. The last two rows have valid names
  // but fewer than the two colours a gradient needs.
  for (const Row row : {Row{u"", 2}, Row{u"linear", 2}, Row{u"WAVES", 2}, Row{u"LINEAR", 1},
                        Row{u"SPHERICAL", 0}}) {
    // Name length times ten plus the colour count gives 2, 62, 52, 61 and 90, a different label
    // for each row.
    SCOPED_TRACE(int(OdString(row.name).length()) * 10 + row.colours);
    const OdDbHatchPtr hatch = gradient(row.name, 10, 10, 1.0);
    // Colours are taken off the end, so the row with one colour keeps the first.
    while (implOf(hatch)->m_gradientColors.length() > OdUInt32(row.colours))
      implOf(hatch)->m_gradientColors.removeAt(implOf(hatch)->m_gradientColors.length() - 1);
    // Two things are checked: the inner expectation wants a successful status, the outer one wants
    // no error raised on the way. A flat fill is a normal result, not a failure.
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(implOf(hatch)->evaluateHatch(100000), eOk); }), eOk);
    EXPECT_FALSE(shellOf(hatch).faceList.isEmpty());
    EXPECT_TRUE(shellOf(hatch).vertexColors.isEmpty());
  }
}

TEST_F(HatchGradientFill, DirectedShapesTurnTheirBox) {
  const OdUInt32 red = rgb(255, 0, 0).entityColor().color();
  const OdUInt32 blue = rgb(0, 0, 255).entityColor().color();
  // `horizontal` chooses which pair of opposite sides is compared, left and right or bottom and
  // top. The row with the angle 1e-11 must give the same colours as angle 0.
  struct Row {
    const OdChar* name;
    double angle;
    OdUInt32 left, right, bottom, top;
    bool horizontal;
  };
  // LINEAR at 90 degrees runs from the bottom to the top of the 100 x 50 rectangle only when its
  // box is turned with it; the inverted form swaps the colours.
  for (const Row& row : {Row{u"LINEAR", 0.0, red, blue, red, blue, true},
                         Row{u"INVLINEAR", 0.0, blue, red, blue, red, true},
                         Row{u"LINEAR", kPi / 2, red, red, red, blue, false},
                         Row{u"LINEAR", 1e-11, red, blue, red, blue, true}}) {
    SCOPED_TRACE(row.angle);
    const OdDbHatchPtr hatch = gradient(row.name, 100, 50, 1.0, row.angle);
    ASSERT_EQ(implOf(hatch)->evaluateHatch(100000), eOk);
    const FillShell& shell = shellOf(hatch);
    ASSERT_EQ(shell.vertexColors.length(), shell.vertices.length());
    for (OdUInt32 v = 0; v < shell.vertices.length(); ++v) {
      const OdGePoint3d& p = shell.vertices[v];
      if (row.horizontal) {
        // Exact comparison works because a linear fill keeps the corners of the loop, whose
        // coordinates were given as 0, 100 and 50.
        if (p.x == 0.0)
          EXPECT_EQ(shell.vertexColors[v].color(), row.left);
        if (p.x == 100.0)
          EXPECT_EQ(shell.vertexColors[v].color(), row.right);
      } else {
        if (p.y == 0.0)
          EXPECT_EQ(shell.vertexColors[v].color(), row.bottom);
        if (p.y == 50.0)
          EXPECT_EQ(shell.vertexColors[v].color(), row.top);
      }
    }
  }
}

} // namespace
