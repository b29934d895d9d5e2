/*
 * Checks the helpers around the font interface through small recording classes. Fonts that hold
 * only kind bits and metrics are passed to the sign-code functions, points are fed to the outline
 * container, and three-point arcs go to a geometry class that stores the centre form it is handed.
 * The tests share no state, but within a test one font or geometry object is reused, so each check
 * reads what the latest call left behind.
 */
#include "graphics/vectorise/OdFont.h"

#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/tests/StubFont.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
// A font with nothing but its kind bits.
class KindFont : public StubFont {
public:
  // Above 3.0 and below 1.0 add up to the height of 4.0 expected further down.
  KindFont() {
    m_above = 3.0;
    m_below = 1.0;
  }
};

TEST(FontInterface, SpecialSignCodesFollowTheKind) {
  // The three codes expected for one set of kind bits. Kinds combine: kShapes11 alone gives 256
  // for the degree sign, but together with kBuiltInSymbols it gives 126.
  struct Row {
    OdUInt32 kind;
    OdChar degree;
    OdChar plusMinus;
    OdChar diameter;
  };
  // clang-format off
  const Row rows[] = {
      {0,                                             256, 257, 258},
      {OdFont::kShapes11,                             256, 257, 258},
      {OdFont::kShapes11 | OdFont::kBuiltInSymbols,   126, 96,  110},
      {OdFont::kShapes10 | OdFont::kExtendedShapes,   248, 241, 237},
      {OdFont::kShapes10,                             127, 128, 129},
      {OdFont::kTrueType,                             176, 177, 216},
      {OdFont::kUnifont,                              176, 177, 8709},
      {0x0200,                                        94,  200, 201},
      {0x0080,                                        256, 177, 258},
  };
  // clang-format on
  OdStaticRxObject<KindFont> font;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    font.setFlags(row.kind);
    EXPECT_EQ(odgiDegreeSignCode(&font), row.degree);
    EXPECT_EQ(odgiPlusMinusSignCode(&font), row.plusMinus);
    EXPECT_EQ(odgiDiameterSignCode(&font), row.diameter);
  }
  // No font at all gives the same degree code as a font with no kind bits.
  EXPECT_EQ(odgiDegreeSignCode(nullptr), 256);

  font.setFlags(OdFont::kUnifont);
  OdChar code = 0;
  EXPECT_TRUE(odgiMapSpecialCharacter(&font, 0x00B0, code));
  EXPECT_EQ(code, 176);
  EXPECT_TRUE(odgiMapSpecialCharacter(&font, 0x2205, code));
  EXPECT_EQ(code, 8709);
  // A character that is no special sign makes the call return false, yet the output still receives
  // the character itself, so callers can use the code either way.
  EXPECT_FALSE(odgiMapSpecialCharacter(&font, u'A', code));
  EXPECT_EQ(code, u'A');
  // The base metrics.
  EXPECT_DOUBLE_EQ(font.getHeight(), 4.0);
  EXPECT_DOUBLE_EQ(font.getUnderlinePos(5.0), -1.0);
  EXPECT_DOUBLE_EQ(font.getOverlinePos(5.0), 6.0);
  EXPECT_TRUE(font.isShxFont());
}

TEST(FontInterface, PolylinesStoredBackToBack) {
  OdPolyPolygon3d outline;
  outline.appendPoint(OdGePoint3d(0, 0, 0));
  outline.appendPoint(OdGePoint3d(1, 0, 0));
  outline.startPolyline();
  // Counts become {2, 1} over one flat array of three points, so the second polyline starts at
  // index 2, the sum of the counts before it. The first polyline needed no startPolyline call.
  outline.appendPoint(OdGePoint3d(2, 0, 0));
  ASSERT_EQ(outline.m_counts.length(), 2u);
  EXPECT_EQ(outline.m_counts[0], 2);
  EXPECT_EQ(outline.m_counts[1], 1);
  EXPECT_EQ(outline.m_points.length(), 3u);
  outline.clear();
  EXPECT_TRUE(outline.m_counts.isEmpty());
}

// Geometry that keeps the centre form of the last arc and the last polyline's size.
class ArcGeometry : public OdGiGeometry {
public:
  void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
  // Overriding this overload hides the inherited ones of the same name; without the using
  // declaration below, the three-point calls would not compile.
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle, OdGiArcType) override {
    m_center = center;
    m_radius = radius;
    m_normal = normal;
    m_start = startVector;
    m_sweep = sweepAngle;
  }
  using OdGiGeometry::circularArc;
  void polyline(OdInt32 count, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {
    m_polylinePoints = count;
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable*) override {}
  void pushModelTransform(const OdGeMatrix3d&) override {}
  void popModelTransform() override {}

  OdGePoint3d m_center;
  double m_radius = 0.0;
  OdGeVector3d m_normal;
  OdGeVector3d m_start;
  double m_sweep = 0.0;
  // Starts at 0, so a 3 proves that the collinear case reached polyline().
  OdInt32 m_polylinePoints = 0;
};

TEST(FontInterface, ThreePointArcBecomesCentreForm) {
  OdStaticRxObject<ArcGeometry> geometry;
  // Counter-clockwise half circle below the chord.
  geometry.circularArc(OdGePoint3d(0, 0, 0), OdGePoint3d(2, -2, 0), OdGePoint3d(4, 0, 0));
  EXPECT_NEAR(geometry.m_center.x, 2.0, 1e-12);
  EXPECT_NEAR(geometry.m_center.y, 0.0, 1e-12);
  EXPECT_NEAR(geometry.m_radius, 2.0, 1e-12);
  EXPECT_NEAR(geometry.m_sweep, std::numbers::pi, 1e-12);
  EXPECT_NEAR(geometry.m_normal.z, 1.0, 1e-12);
  // The start vector runs from the centre to the first point, (0,0) - (2,0) = (-2,0), and its
  // length is the radius.
  EXPECT_NEAR(geometry.m_start.x, -2.0, 1e-12);

  // Clockwise quarter: the normal turns over.
  geometry.circularArc(OdGePoint3d(0, 1, 0), OdGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0),
                       OdGePoint3d(1, 0, 0));
  EXPECT_NEAR(geometry.m_center.x, 0.0, 1e-12);
  EXPECT_NEAR(geometry.m_center.y, 0.0, 1e-12);
  EXPECT_NEAR(geometry.m_sweep, std::numbers::pi / 2, 1e-12);
  // The sweep stays positive for a clockwise arc; only the sign of the normal carries the
  // direction.
  EXPECT_NEAR(geometry.m_normal.z, -1.0, 1e-12);

  // Collinear points draw a polyline.
  geometry.circularArc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  EXPECT_EQ(geometry.m_polylinePoints, 3);
}
} // namespace
