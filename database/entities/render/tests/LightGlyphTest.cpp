// Light glyphs: fixed pixel size, the glyph-display rules, colours, and the world drawing by
// regeneration type.

#include "database/entities/render/OdDbLight.h"

#include "database/entities/render/OdDbLightImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Points and circles in world coordinates, as drawn.
class GlyphGeometry : public OdGiViewportGeometry {
public:
  // Centre and normal are stored in world coordinates but the radius as passed, so the radius is
  // right only while the pushed transforms do not scale.
  struct Circle {
    OdGePoint3d center;
    double radius;
    OdGeVector3d normal;
  };
  std::vector<std::vector<OdGePoint3d>> lines;
  std::vector<Circle> circles;

  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
    // transformBy changes the vector in place, hence the copy. Bringing it back to unit length
    // matters to reach, which projects onto the normal.
    OdGeVector3d mapped = normal;
    circles.push_back({world(center), radius, mapped.transformBy(current()).normal()});
  }
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {}
  void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                OdGsMarker) override {
    // One entry for each call, so lines.size() counts polylines and not their segments.
    std::vector<OdGePoint3d>& line = lines.emplace_back();
    for (OdInt32 i = 0; i < count; ++i)
      line.push_back(world(points[i]));
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable*) override {}
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    // Each entry is the product of all transforms pushed so far, with the newest applied to a
    // point first. The top entry alone is then enough to map a point, and a pop needs no inverse.
    m_transforms.push_back(current() * transform);
  }
  // Needs a matching push before it, as the stack must not be empty here.
  void popModelTransform() override { m_transforms.pop_back(); }

  bool drewNothing() const { return lines.empty() && circles.empty(); }
  // True once every push has had its pop. A transform left behind would displace whatever is drawn
  // next.
  bool balanced() const { return m_transforms.empty(); }

private:
  OdGeMatrix3d current() const {
    return m_transforms.empty() ? OdGeMatrix3d::kIdentity : m_transforms.back();
  }
  OdGePoint3d world(const OdGePoint3d& point) const {
    OdGePoint3d mapped = point;
    return mapped.transformBy(current());
  }

  std::vector<OdGeMatrix3d> m_transforms;
};

// A viewport of `density` pixels per drawing unit looking down the z axis.
class GlyphDraw : public OdGiViewportDraw {
public:
  // The database reaches the light through the drawing context alone, so a test can pass an object
  // of some other class.
  GlyphDraw(OdRxObject* database, double density) : m_context(database) {
    m_viewport.m_density = density;
  }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return m_regenType; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return &m_context; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  GlyphGeometry& drawn() { return m_geometry; }
  OdTestSubEntityTraits& traits() { return m_traits; }
  void setPlotting(bool plotting) { m_context.m_plotting = plotting; }
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;

private:
  // The light finds the LIGHTGLYPHDISPLAY setting through the database returned here. The plotting
  // flag is public so that setPlotting can change it between draws.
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
  // Eye and model space coincide, so the recorded points are plain drawing coordinates. The
  // density is the same at every point and along both axes, which makes one pixel 1 / density
  // drawing units wherever the light stands.
  class Viewport : public OdGiViewport {
  public:
    double m_density = 1.0;
    OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeVector3d viewDir() const override { return OdGeVector3d::kZAxis; }
    void getPixelDensity(const OdGePoint3d&, OdGePoint2d& density) const override {
      density.set(m_density, m_density);
    }
  };

  // The accessors are const yet hand out references that can be written to, so these members have
  // to be mutable.
  mutable OdStaticRxObject<GlyphGeometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<Context> m_context;
  OdStaticRxObject<Viewport> m_viewport;
};

// A world draw that counts polylines, of the regeneration type set.
class WorldDraw : public OdGiWorldDraw {
public:
  // Keeps the number of polylines and the end point of the last one; circles and the other
  // primitives leave no trace in it.
  class Geometry : public OdGiWorldGeometry {
  public:
    int m_lines = 0;
    OdGePoint3d m_last;
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                  OdGsMarker) override {
      ++m_lines;
      // Relies on at least one point in the polyline.
      m_last = points[count - 1];
    }
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    void setExtents(const OdGeExtents3d&) override {}
    void beginAttributeSegment() override {}
  };

  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return m_regenType; }
  bool regenAbort() const override { return false; }
  // There is no context here, so the light's world drawing has to manage without asking for a
  // database or a setting.
  OdGiContext* context() const override { return nullptr; }

  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  mutable OdStaticRxObject<Geometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
};

class LightGlyph : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  LightGlyph() { OdDbLight::registerClass(); }
  ~LightGlyph() override {
    // The fixture lets go of the database before the class is unregistered; left to the member's
    // own destruction, this would happen too late.
    drawing.database.release();
    OdDbLight::unregisterClass();
  }

  // An unchecked cast, for lights alone; it lets the tests set fields such as the glyph display
  // without a setter.
  static OdDbLightImpl* impl(const OdDbLight* light) {
    return static_cast<OdDbLightImpl*>(OdDbObjectImpl::getImpl(light));
  }

  OdDbLightPtr light(OdInt32 type, const OdGePoint3d& position, const OdGePoint3d& target) {
    // The light is not added to the drawing. Settings such as LIGHTGLYPHDISPLAY therefore come
    // from the context of the draw, not from a database of the light's own.
    const OdDbLightPtr made = OdDbLight::createObject();
    made->setLightType(type);
    made->setPosition(position);
    made->setTargetLocation(target);
    return made;
  }

  // The farthest drawn point (line ends, circle rims) from the point.
  static double reach(const GlyphGeometry& drawn, const OdGePoint3d& from) {
    // Stays 0 when nothing was drawn, so an upper bound on the reach passes for an empty drawing
    // as well; the counts have to be checked beside it.
    double farthest = 0.0;
    for (const auto& line : drawn.lines)
      for (const OdGePoint3d& point : line)
        farthest = std::max(farthest, point.distanceTo(from));
    // A circle's farthest point: its rim point furthest out across the normal.
    for (const auto& circle : drawn.circles) {
      const OdGeVector3d offset = circle.center - from;
      // Splits the way to the centre into a part along the normal and a part in the circle's
      // plane, where the radius adds on. With normal z, offset (3, 0, 4) and radius 2, along is 4
      // and across 3 + 2 = 5, so the rim reaches sqrt(41), about 6.4. The normal must have unit
      // length.
      const double along = offset.dotProduct(circle.normal);
      const double across = (offset - circle.normal * along).length() + circle.radius;
      farthest = std::max(farthest, std::sqrt(along * along + across * across));
    }
    return farthest;
  }
};

TEST_F(LightGlyph, GlyphsKeepTheirPixelSizeAtEveryZoom) {
  const OdGePoint3d position(10.0, 20.0, 5.0);
  for (const double density : {1.0, 4.0, 0.25}) {
    SCOPED_TRACE(density);
    const double pixel = 1.0 / density;
    {
      // A point light: three axes of radius 20 pixels and a circle of two thirds of it.
      OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), density);
      // At density 4 a pixel is 0.25 units, so the axes end 5 units from the position and the
      // circle has radius 3.33. At density 0.25 the same glyph is 16 times as large in the
      // drawing.
      light(OdDbLight::kPointLight, position, OdGePoint3d(0, 0, 0))->viewportDraw(&draw);
      ASSERT_EQ(draw.drawn().lines.size(), 3u);
      EXPECT_NEAR(draw.drawn().lines[0][0].distanceTo(position), 20 * pixel, 1e-9);
      ASSERT_EQ(draw.drawn().circles.size(), 1u);
      EXPECT_NEAR(draw.drawn().circles[0].radius, 20 * pixel * 2 / 3, 1e-9);
      EXPECT_TRUE(draw.drawn().balanced());
      // No fill keeps the circles as outlines.
      EXPECT_EQ(draw.traits().m_fillType, kOdGiFillNever);
    }
    {
      // A spot light 40 pixels long along its direction, its mouth of radius 2 × 0.12 × 40.
      OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), density);
      // The direction (3, 4, 0) has length 5 and unit vector (0.6, 0.8, 0). The glyph is 40 pixels
      // long whatever the distance to the target: at density 1 the mouth's centre is at (34, 52,
      // 5).
      light(OdDbLight::kSpotLight, position, position + OdGeVector3d(3, 4, 0))->viewportDraw(&draw);
      ASSERT_EQ(draw.drawn().circles.size(), 5u);
      // The mouth has to be the last circle drawn, as it is picked by its place in the list.
      const auto& mouth = draw.drawn().circles.back();
      EXPECT_TRUE(
          mouth.center.isEqualTo(position + OdGeVector3d(0.6, 0.8, 0) * 40 * pixel, OdGeTol(1e-9)));
      EXPECT_NEAR(mouth.radius, 2 * 0.12 * 40 * pixel, 1e-9);
      EXPECT_EQ(draw.drawn().lines.size(), 4u);
      // The mouth's rim is the farthest the glyph may go: radius 9.6 at distance 40 gives
      // hypot(40, 9.6), about 41.1 pixels.
      EXPECT_LE(reach(draw.drawn(), position), std::hypot(40.0, 2 * 4.8) * pixel + 1e-9);
    }
    {
      // A web light: a wire sphere of 0.9333 × 20 pixels.
      OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), density);
      light(OdDbLight::kWebLight, position, OdGePoint3d())->viewportDraw(&draw);
      EXPECT_EQ(draw.drawn().circles.size(), 7u);
      // The farthest point of the seven circles lies on the sphere itself, about 18.67 pixels from
      // the position.
      EXPECT_NEAR(reach(draw.drawn(), position), 20 * pixel * 0.9333333333333333, 1e-9);
      // The glyph colour of a light that is on: red 255, green 52, blue 0. The last test has the
      // colour for one that is off.
      EXPECT_EQ(draw.traits().m_trueColor, 0xC2FF3400u);
    }
  }
}

TEST_F(LightGlyph, DegenerateDirectionDistantLightsAndZeroDensity) {
  const OdGePoint3d position(1.0, 2.0, 3.0);
  {
    // Target at the position: along the world z axis.
    OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), 1.0);
    // A zero direction has no unit vector, so the glyph needs a fallback axis. With z, the mouth
    // comes 40 units above the position, at (1, 2, 43).
    light(OdDbLight::kSpotLight, position, position)->viewportDraw(&draw);
    ASSERT_EQ(draw.drawn().circles.size(), 5u);
    EXPECT_TRUE(draw.drawn().circles.back().center.isEqualTo(position + OdGeVector3d(0, 0, 40)));
  }
  {
    OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), 1.0);
    // This light type has no glyph, although its target gives it a proper direction.
    light(OdDbLight::kDistantLight, position, OdGePoint3d())->viewportDraw(&draw);
    EXPECT_TRUE(draw.drawn().drewNothing());
  }
  {
    // With no pixels to a drawing unit, a pixel has no finite size in the drawing and the glyph
    // cannot be scaled, so it is left out.
    OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), 0.0);
    light(OdDbLight::kPointLight, position, OdGePoint3d())->viewportDraw(&draw);
    EXPECT_TRUE(draw.drawn().drewNothing());
  }
}

TEST_F(LightGlyph, GlyphDisplayLightGlyphDisplayAndPlotting) {
  // Off the plotter, a glyph display of 0 follows LIGHTGLYPHDISPLAY, 1 draws even when that is 0,
  // and 2 hides even when that is 1. In the plotting rows the plot flag decides: a light set to 2
  // is plotted when the flag is on, and one set to 0 is not when it is off.
  struct Case {
    OdInt32 glyphDisplay;
    OdInt8 lightGlyphDisplay;
    bool plotting;
    bool plotGlyph;
    bool draws;
  } const cases[] = {
      {0, 1, false, false, true}, {0, 0, false, false, false}, {1, 0, false, false, true},
      {2, 1, false, true, false}, {2, 1, true, true, true},    {2, 1, true, false, false},
      {0, 1, true, false, false}, {1, 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glyphDisplay << " " << int(c.lightGlyphDisplay) << " "
                                    << c.plotting << " " << c.plotGlyph);
    // Set anew for each case, so no case depends on the one before it.
    drawing.database->setLIGHTGLYPHDISPLAY(c.lightGlyphDisplay);
    const OdDbLightPtr lamp = light(OdDbLight::kPointLight, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    impl(lamp)->m_glyphDisplay = c.glyphDisplay;
    impl(lamp)->m_plotGlyph = c.plotGlyph;
    OdStaticRxObject<GlyphDraw> draw(drawing.database.get(), 1.0);
    draw.setPlotting(c.plotting);
    lamp->viewportDraw(&draw);
    EXPECT_EQ(!draw.drawn().drewNothing(), c.draws);
  }
}

TEST_F(LightGlyph, OffColourWorldDrawAndAForeignDatabase) {
  const OdDbLightPtr lamp = light(OdDbLight::kPointLight, OdGePoint3d(7, 8, 9), OdGePoint3d());
  lamp->setOn(false);
  OdStaticRxObject<GlyphDraw> off(drawing.database.get(), 1.0);
  lamp->viewportDraw(&off);
  // The light is off: red 190, green 255, blue 127.
  EXPECT_EQ(off.traits().m_trueColor, 0xC2BEFF7Fu);

  // The complete column is what worldDraw returns. False asks for viewportDraw to follow, as the
  // glyph depends on the zoom; true means the drawing is finished. Exploding gives no geometry at
  // all. For extents a single polyline is drawn, so the light counts with its position and not
  // with a glyph whose size changes with the view.
  struct Case {
    OdGiRegenType type;
    bool complete;
    int lines;
  } const cases[] = {{kOdGiRegenStandardDisplay, false, 0},
                     {kOdGiRegenHideOrShade, false, 0},
                     {kOdGiRegenRender, false, 0},
                     {kOdGiRegenForExplode, true, 0},
                     {kOdGiRegenForExtents, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    OdStaticRxObject<WorldDraw> draw;
    draw.m_regenType = c.type;
    EXPECT_EQ(lamp->worldDraw(&draw), c.complete);
    EXPECT_EQ(draw.m_geometry.m_lines, c.lines);
    // The last point means something only if a polyline was drawn.
    if (c.lines)
      EXPECT_EQ(draw.m_geometry.m_last, OdGePoint3d(7, 8, 9));
  }

  // A drawing context whose database is no drawing database.
  const OdRxObjectPtr foreign = OdRxObjectImpl<OdRxObject>::createObject();
  // The context does return an object here, but of the wrong class. The light must report this
  // with an error and not draw as if the setting had some default.
  OdStaticRxObject<GlyphDraw> draw(foreign.get(), 1.0);
  EXPECT_THROW(lamp->viewportDraw(&draw), OdError);
}

} // namespace
