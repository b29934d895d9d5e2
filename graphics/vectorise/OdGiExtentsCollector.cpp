/*
 * Measures a drawable by letting it draw into a world draw that paints nothing. The calls end in
 * addPoint, addArc or setExtents, which map what they get by the top of the transform stack and
 * enlarge one box. Nested drawables and text glyphs come back through the same geometry, under
 * whatever transform is pushed at that moment, so pushes and pops must pair up. The box and the
 * stack both live in Impl and carry over from one draw call to the next; resetExtents clears the
 * box alone.
 */
#include "graphics/vectorise/OdGiExtentsCollector.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

class CollectorContext : public OdGiContext {
public:
  explicit CollectorContext(OdRxObject* database) : m_pDatabase(database) {}
  OdRxObject* database() const override { return m_pDatabase; }

private:
  // A plain pointer that holds no reference: the database has to outlive the collector.
  OdRxObject* m_pDatabase;
};

// Traits that keep nothing: extents do not depend on them.
class CollectorTraits : public OdGiSubEntityTraits {
public:
  OdUInt32 auxMode() const override { return 0; }
  void setTrueColor(const OdCmPackedColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setLineWeight(OdDb::LineWeight) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setTransparency(const OdCmPackedTransparency&) override {}
  void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
  void setMaterial(OdDbStub*) override {}
  void setMapper(const OdGiMapper*) override {}
  void setShadowFlags(OdUInt8) override {}
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}
};

// The unit vector of `vector` within the plane of the unit `normal`; a vector along the normal
// gives the plane's own first axis.
OdGeVector3d inPlaneDirection(const OdGeVector3d& vector, const OdGeVector3d& normal) {
  // Takes away the part along the normal: (3, 0, 4) with normal (0, 0, 1) leaves (3, 0, 0),
  // returned as (1, 0, 0). The normal must already have unit length, or the wrong amount is
  // subtracted.
  OdGeVector3d direction = vector - normal * vector.dotProduct(normal);
  const double length = direction.length();
  if (length > 1e-12)
    return direction / length;
  direction = normal.perpVector();
  return direction / direction.length();
}

} // namespace

// The draw and geometry objects refer back to the Impl that contains them, so it must stay at one
// address; the collector keeps it on the heap and cannot be copied.
class OdGiExtentsCollector::Impl {
public:
  explicit Impl(OdRxObject* database) : m_context(database), m_draw(*this), m_geometry(*this) {}

  void drawDrawable(const OdGiDrawable* drawable) {
    // Also reached from Geometry::draw for nested drawables, so null is accepted there too. Both
    // results below are dropped: a drawable that reports itself invisible is still measured, and
    // one whose worldDraw returns false gets no viewport drawing.
    if (!drawable)
      return;
    drawable->setAttributes(&m_traits);
    drawable->worldDraw(&m_draw);
  }

  void addPoint(const OdGePoint3d& point) {
    OdGePoint3d world = point;
    if (!m_transforms.empty())
      world.transformBy(m_transforms.back());
    m_extents.addPoint(world);
  }

  // For directions and radii, which a transform turns and scales but does not move; points take
  // the translation as well, in addPoint.
  OdGeVector3d toWorld(const OdGeVector3d& vector) const {
    OdGeVector3d world = vector;
    if (!m_transforms.empty())
      world.transformBy(m_transforms.back());
    return world;
  }

  // The points center + cos(t) * a + sin(t) * b for t from 0 to sweep (either sign), after the
  // current transform: the ends, and on each axis the parameters where the coordinate turns.
  void addArc(const OdGePoint3d& center, const OdGeVector3d& a, const OdGeVector3d& b,
              double sweep) {
    OdGePoint3d worldCenter = center;
    if (!m_transforms.empty())
      worldCenter.transformBy(m_transforms.back());
    // An affine map keeps the form center + cos(t) * a + sin(t) * b even when scaling or shear
    // turns the circle into an ellipse. Mapping the three parts once is therefore exact, and the
    // turning points below are found on world axes.
    const OdGeVector3d worldA = toWorld(a);
    const OdGeVector3d worldB = toWorld(b);
    // Written as a negation so that a sweep that is not a number also counts as a full turn. A
    // negative sweep becomes the range from sweep to 0, so low <= high holds in every case.
    const bool full = !(std::fabs(sweep) < kTwoPi);
    const double low = full ? 0.0 : std::fmin(0.0, sweep);
    const double high = full ? kTwoPi : std::fmax(0.0, sweep);
    auto pointAt = [&](double t) {
      return worldCenter + worldA * std::cos(t) + worldB * std::sin(t);
    };
    m_extents.addPoint(pointAt(low));
    m_extents.addPoint(pointAt(high));
    const double axisA[3] = {worldA.x, worldA.y, worldA.z};
    const double axisB[3] = {worldB.x, worldB.y, worldB.z};
    for (int axis = 0; axis < 3; ++axis) {
      // A coordinate c + A cos(t) + B sin(t) has its extremes at atan2(B, A) and half a turn
      // later. For a = (1, 0, 0), b = (0, 1, 0) and a sweep of pi, the ends give only y = 0; the y
      // axis turns at pi/2 and adds (0, 1, 0). Where A and B are both 0 the angle is 0, which adds
      // a point of the arc at most.
      const double turn = std::atan2(axisB[axis], axisA[axis]);
      for (double t : {turn, turn + std::numbers::pi}) {
        // Into [low, low + 2pi).
        t = low + std::fmod(std::fmod(t - low, kTwoPi) + kTwoPi, kTwoPi);
        // The inner fmod keeps the sign of its argument, hence the added turn and second fmod:
        // with low = 0, -pi/2 becomes 3pi/2. Turning points beyond the sweep are left out, or a
        // short arc would be measured as its whole circle.
        if (t <= high)
          m_extents.addPoint(pointAt(t));
      }
    }
  }

  class Draw : public OdGiWorldDraw {
  public:
    explicit Draw(Impl& owner) : m_owner(owner) {}
    OdGiWorldGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    // Lets a drawable that looks at the regeneration type see that it is being measured, not
    // displayed.
    OdGiRegenType regenType() const override { return kOdGiRegenForExtents; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner.m_context; }

  private:
    Impl& m_owner;
  };

  class Geometry : public OdGiWorldGeometry {
  public:
    explicit Geometry(Impl& owner) : m_owner(owner) {}

    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
      const OdGeVector3d unitNormal = unitOrZ(normal);
      // Any start direction in the plane will do for a full circle, so one is derived from the
      // normal.
      const OdGeVector3d axis = inPlaneDirection(unitNormal.perpVector(), unitNormal);
      m_owner.addArc(center, axis * radius, unitNormal.crossProduct(axis) * radius, kTwoPi);
    }
    void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d& startVector, double sweepAngle,
                     OdGiArcType arcType) override {
      const OdGeVector3d unitNormal = unitOrZ(normal);
      // Only the direction of startVector counts; its length and any part along the normal are
      // removed. The cross product below is a quarter turn counter-clockwise from it, which gives
      // a positive sweep its sense.
      const OdGeVector3d axis = inPlaneDirection(startVector, unitNormal);
      m_owner.addArc(center, axis * radius, unitNormal.crossProduct(axis) * radius, sweepAngle);
      // The straight sides of a sector meet at the centre, which can lie outside the box of the
      // arc itself.
      if (arcType == kOdGiArcSector)
        m_owner.addPoint(center);
    }
    void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d*,
                  OdGsMarker) override {
      addPoints(numVertices, vertexList);
    }
    void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override {
      addPoints(numVertices, vertexList);
    }
    // The centre lines of the segments (widths are not taken into account).
    void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override {
      const OdUInt32 count = polyline.numVerts();
      // Zero segments means through to the last vertex; a larger count is cut at the number of
      // vertices.
      const OdUInt32 last = numSegs ? std::min(count, fromIndex + numSegs) : count;
      for (OdUInt32 index = fromIndex; index < last; ++index) {
        switch (polyline.segType(index)) {
        case OdGiPolyline::kLine: {
          OdGeLineSeg3d segment;
          polyline.getLineSegAt(index, segment);
          const OdGePoint3d ends[2] = {segment.startPoint(), segment.endPoint()};
          addPoints(2, ends);
          break;
        }
        case OdGiPolyline::kArc: {
          OdGeCircArc3d arc;
          polyline.getArcSegAt(index, arc);
          circularArc(arc.center(), arc.radius(), arc.normal(), arc.startPoint() - arc.center(),
                      arc.endAng() - arc.startAng(), kOdGiArcSimple);
          break;
        }
        // These have no length but still occupy a place, so the vertex is measured. It is stored
        // in the plane of the polyline and needs the elevation and the plane system to become a
        // model point.
        case OdGiPolyline::kCoincident:
        case OdGiPolyline::kPoint: {
          OdGePoint2d vertex;
          polyline.getPointAt(index, vertex);
          OdGePoint3d point(vertex.x, vertex.y, polyline.elevation());
          point.transformBy(OdGeMatrix3d::planeToWorld(polyline.normal()));
          addPoints(1, &point);
          break;
        }
        case OdGiPolyline::kEmpty:
          break;
        }
      }
    }
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable* drawable) override { m_owner.drawDrawable(drawable); }
    // The glyphs drawn by the context in the text's own system.
    void text(const OdGePoint3d& position, const OdGeVector3d& normal,
              const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
              const OdGiTextStyle* style) override {
      if (!style || !text)
        return;
      const OdGeVector3d zAxis = unitOrZ(normal);
      OdGeVector3d xAxis = direction - zAxis * direction.dotProduct(zAxis);
      // A direction along the normal leaves nothing to normalise, so an axis of the plane stands
      // in for it.
      if (xAxis.length() <= 1e-12)
        xAxis = zAxis.perpVector();
      xAxis.normalize();
      OdGeMatrix3d placing;
      placing.setCoordSystem(position, xAxis, zAxis.crossProduct(xAxis), zAxis);
      // The context draws the glyphs around the origin, back into this same geometry; the pushed
      // system puts them at the text's position. The pop must follow, or later geometry would be
      // displaced too.
      pushModelTransform(placing);
      OdGePoint3d end;
      m_owner.m_context.drawText(&m_owner.m_draw, end, text, length, *style,
                                 raw ? OdUInt32(OdGiContext::kTextRaw) : 0u);
      popModelTransform();
    }
    void pushModelTransform(const OdGeMatrix3d& transform) override {
      // Each entry is the whole product down to the bottom of the stack, so a pop needs no
      // inverse. The new transform acts first: with a shift of 10 along x below a scale of 2, (1,
      // 0, 0) becomes (2, 0, 0) and then (12, 0, 0).
      m_owner.m_transforms.push_back(
          m_owner.m_transforms.empty() ? transform : m_owner.m_transforms.back() * transform);
    }
    void popModelTransform() override {
      if (!m_owner.m_transforms.empty())
        m_owner.m_transforms.pop_back();
    }
    void setExtents(const OdGeExtents3d& extents) override {
      // An empty box has no corners to map and must not enlarge the result.
      if (!extents.isValidExtents())
        return;
      OdGeExtents3d world = extents;
      if (!m_owner.m_transforms.empty())
        world.transformBy(m_owner.m_transforms.back());
      m_owner.m_extents.addExt(world);
    }
    void beginAttributeSegment() override {}

  private:
    // Stands in for a zero normal, which cannot be normalised.
    static OdGeVector3d unitOrZ(const OdGeVector3d& normal) {
      const double length = normal.length();
      return length > 1e-12 ? normal / length : OdGeVector3d::kZAxis;
    }
    void addPoints(OdInt32 count, const OdGePoint3d* points) {
      if (!points)
        return;
      for (OdInt32 i = 0; i < count; ++i)
        m_owner.addPoint(points[i]);
    }

    Impl& m_owner;
  };

  OdStaticRxObject<CollectorContext> m_context;
  OdStaticRxObject<CollectorTraits> m_traits;
  OdStaticRxObject<Draw> m_draw;
  OdStaticRxObject<Geometry> m_geometry;
  std::vector<OdGeMatrix3d> m_transforms;
  OdGeExtents3d m_extents;
};

OdGiExtentsCollector::OdGiExtentsCollector(OdRxObject* database)
    : m_pImpl(std::make_unique<Impl>(database)) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
OdGiExtentsCollector::~OdGiExtentsCollector() = default;

void OdGiExtentsCollector::draw(const OdGiDrawable* drawable) {
  m_pImpl->drawDrawable(drawable);
}

const OdGeExtents3d& OdGiExtentsCollector::extents() const {
  // A reference to the live box: later draws and resets show through it, and it ends with the
  // collector.
  return m_pImpl->m_extents;
}

void OdGiExtentsCollector::resetExtents() {
  m_pImpl->m_extents = OdGeExtents3d();
}

OdGiWorldDraw& OdGiExtentsCollector::worldDraw() {
  // Lets a caller draw primitives directly, without a drawable; they enlarge the same box.
  return m_pImpl->m_draw;
}

OdGiContext& OdGiExtentsCollector::context() {
  return m_pImpl->m_context;
}
