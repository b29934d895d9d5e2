/*
 * Draws a camera entity in one viewport: a small wireframe camera at the eye position and, on
 * request, the pyramid of its view with the clip planes. The entity's viewport draw decides
 * whether to draw at all and whether the pyramid is wanted, then hands over to the impl, which
 * works from its copy of the view. Lines pass through a helper that turns world points into model
 * points. Colours are set on the viewport's shared traits, so a colour has to be set before the
 * lines meant to carry it.
 */
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbCameraImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 1e-10;

constexpr OdCmPackedColor trueColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  // The channels sit below the fixed top byte 0xC2: (51, 102, 255) packs to 0xC23366FF.
  return OdCmPackedColor(0xC2000000u | OdUInt32(red) << 16 | OdUInt32(green) << 8 | blue);
}

// The glyph's lines in units of (right, up, forward) from the eye position.
struct GlyphLine {
  double from[3];
  double to[3];
};
// Negative forward values lie behind the eye, so the body reaches 1.4 units back while the lens
// reaches one unit towards the target. The two lens rings are not in the table: drawGlyph draws
// them as circles of radius one unit, and the four lens lines join them.
constexpr GlyphLine kGlyphLines[] = {
    // lens
    {{0, 1, 0}, {0, 1, 1}},
    {{-1, 0, 0}, {-1, 0, 1}},
    {{0, -1, 0}, {0, -1, 1}},
    {{1, 0, 0}, {1, 0, 1}},
    // body, front face
    {{-1.5, 1.3, 0}, {2.7, 1.3, 0}},
    {{2.7, 1.3, 0}, {2.7, -1.3, 0}},
    {{2.7, -1.3, 0}, {-1.5, -1.3, 0}},
    {{-1.5, -1.3, 0}, {-1.5, 1.3, 0}},
    // body, back face
    {{-1.5, 1.3, -1.4}, {2.7, 1.3, -1.4}},
    {{2.7, 1.3, -1.4}, {2.7, -1.3, -1.4}},
    {{2.7, -1.3, -1.4}, {-1.5, -1.3, -1.4}},
    {{-1.5, -1.3, -1.4}, {-1.5, 1.3, -1.4}},
    // body edges
    {{-1.5, 1.3, -1.4}, {-1.5, 1.3, 0}},
    {{2.7, 1.3, -1.4}, {2.7, 1.3, 0}},
    {{2.7, -1.3, -1.4}, {2.7, -1.3, 0}},
    {{-1.5, -1.3, -1.4}, {-1.5, -1.3, 0}},
    // top box, upper face
    {{-0.7, 1.8, 0}, {0.7, 1.8, 0}},
    {{0.7, 1.8, 0}, {0.7, 1.8, -1.4}},
    {{0.7, 1.8, -1.4}, {-0.7, 1.8, -1.4}},
    {{-0.7, 1.8, -1.4}, {-0.7, 1.8, 0}},
    // top box, uprights
    {{-0.7, 1.8, 0}, {-0.7, 1.3, 0}},
    {{0.7, 1.8, 0}, {0.7, 1.3, 0}},
    {{0.7, 1.8, -1.4}, {0.7, 1.3, -1.4}},
    {{-0.7, 1.8, -1.4}, {-0.7, 1.3, -1.4}},
    // top box, foot
    {{-0.7, 1.3, -1.4}, {-0.7, 1.3, 0}},
    {{0.7, 1.3, -1.4}, {0.7, 1.3, 0}},
    // button, near face
    {{1.7, 1.4, -0.4}, {2.2, 1.4, -0.4}},
    {{2.2, 1.4, -0.4}, {2.2, 1.3, -0.4}},
    {{2.2, 1.3, -0.4}, {1.7, 1.3, -0.4}},
    {{1.7, 1.3, -0.4}, {1.7, 1.4, -0.4}},
    // button, far face
    {{1.7, 1.4, -1.0}, {2.2, 1.4, -1.0}},
    {{2.2, 1.4, -1.0}, {2.2, 1.3, -1.0}},
    {{2.2, 1.3, -1.0}, {1.7, 1.3, -1.0}},
    {{1.7, 1.3, -1.0}, {1.7, 1.4, -1.0}},
    // button edges
    {{1.7, 1.4, -1.0}, {1.7, 1.4, -0.4}},
    {{2.2, 1.4, -1.0}, {2.2, 1.4, -0.4}},
    {{2.2, 1.3, -1.0}, {2.2, 1.3, -0.4}},
    {{1.7, 1.3, -1.0}, {1.7, 1.3, -0.4}},
};

double frustumWidth(double distance, double angle) {
  // The angle is the full opening in radians, hence the half: at distance 10 an angle of pi / 2
  // gives 2 * 10 * tan(pi / 4) = 20.
  return 2.0 * distance * std::tan(angle / 2.0);
}

// Draws world lines through the geometry's world-to-model transform.
class LineDrawer {
public:
  // The transform is fetched once, and the geometry is held by reference, so it must outlive the
  // drawer.
  explicit LineDrawer(OdGiGeometry& geometry) : m_geometry(geometry) {
    geometry.getWorldToModelTransform(m_worldToModel);
  }

  void line(OdGePoint3d from, OdGePoint3d to) {
    // The points came in by value, so transforming them leaves the caller's corners in world
    // coordinates; loop needs this, as it uses each corner for two lines.
    from.transformBy(m_worldToModel);
    to.transformBy(m_worldToModel);
    const OdGePoint3d points[2] = {from, to};
    m_geometry.polyline(2, points);
  }

  // The closed rectangle of four corners.
  void loop(const OdGePoint3d (&corners)[4]) {
    // The remainder leads the fourth line back from corner 3 to corner 0.
    for (int index = 0; index < 4; ++index)
      line(corners[index], corners[(index + 1) % 4]);
  }

private:
  OdGiGeometry& m_geometry;
  OdGeMatrix3d m_worldToModel;
};

} // namespace

void OdDbCameraImpl::drawGlyph(OdGiViewportDraw* viewportDraw, bool frustum) const {
  const OdGiViewport& viewport = viewportDraw->viewport();
  OdGePoint2d density;
  viewport.getPixelDensity(m_position, density);
  // The scale below divides by the mean density, so a viewport with practically no density in
  // either direction gets no glyph.
  if (std::fabs(density.x) <= kTolerance || std::fabs(density.y) <= kTolerance)
    return;
  const OdGiContext* context = viewportDraw->context();
  const OdUInt32 glyphSize = context ? OdUInt32(context->fadingPercentage(1)) : 50u;
  // Integer arithmetic: the fallback size 50 gives 750 / 100 = 7, plus 3, so 10 pixels. The added
  // 3 keeps a size of 0 visible.
  const OdUInt32 pixels = glyphSize * 15 / 100 + 3;
  // Turns pixels into world units with the mean of both densities: 10 pixels at 2 pixels per unit
  // give a scale of 5.
  const double s = double(pixels) * (1.0 / ((density.y + density.x) * 0.5));

  OdGeVector3d n = m_target - m_position;
  // With the target on the eye there is no viewing direction to normalize.
  if (n.isZeroLength())
    return;
  n.normalize();
  OdGeVector3d u = OdGeVector3d::kYAxis;
  // The up vector starts as the Y axis of the plane across the viewing direction and is then
  // turned about that direction by the twist, so it stays perpendicular to n.
  u.transformBy(OdGeMatrix3d::planeToWorld(n));
  u.rotateBy(m_twist, -n);
  // Both factors are unit length and perpendicular, so the result is too: n = (0, 0, -1) and u =
  // (0, 1, 0) give (1, 0, 0).
  const OdGeVector3d r = n.crossProduct(u);
  const OdGeVector3d right = r * s;
  const OdGeVector3d up = u * s;
  const OdGeVector3d forward = n * s;

  // Null when the viewport supplies no colours of this kind; the fixed colours are used then.
  const auto* colors = dynamic_cast<const OdGiContextualColors*>(viewport.contextualColors());
  OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
  OdGiGeometry& geometry = viewportDraw->geometry();
  traits.setTrueColor(colors ? colors->color12() : trueColor(51, 102, 255));
  traits.setFillType(kOdGiFillNever);
  geometry.circle(m_position, s, n);
  geometry.circle(m_position + forward, s, n);
  LineDrawer drawer(geometry);
  const auto at = [&](const double(&p)[3]) {
    return m_position + right * p[0] + up * p[1] + forward * p[2];
  };
  for (const GlyphLine& line : kGlyphLines)
    drawer.line(at(line.from), at(line.to));
  if (!frustum)
    return;

  const double length = (m_target - m_position).length();
  double nearest = 0.0;
  double farthest = length;
  double front = 0.0;
  double back = 0.0;
  if (m_frontClipOn) {
    // Clip distances count from the target towards the eye, and this turns them into distances
    // from the eye: length 10 with a clip distance of 4 gives 6.
    const double f = length - m_frontClipDistance;
    // A front plane behind the eye is passed over: front stays 0 and no plane is drawn for it.
    if (!(f < -kTolerance)) {
      front = f;
      // A front plane beyond the target stretches the range instead of shortening it: length 10
      // and clip distance -3 give f = 13 and a range of 10 to 13.
      if (f > length + kTolerance) {
        nearest = length;
        farthest = f;
      } else {
        nearest = f;
      }
    }
  }
  if (m_backClipOn) {
    const double b = length - m_backClipDistance;
    back = b;
    // A back plane before the near end is drawn at the near end and leaves the range alone.
    // Otherwise it becomes the far end, and a front plane beyond the target becomes the near end
    // first: with front 13 and back 15 the range is 13 to 15.
    if (b < nearest - kTolerance) {
      back = nearest;
    } else {
      if (farthest > length + kTolerance)
        nearest = farthest;
      farthest = b;
    }
  }
  traits.setTrueColor(colors ? colors->color13() : trueColor(255, 102, 102));
  // The sight line reaches the target or the far end, whichever is farther.
  drawer.line(m_position, m_position + n * std::max(length, farthest));
  const double tanH = std::tan(m_horizontalFov / 2.0);
  const double tanV = std::tan(m_verticalFov / 2.0);
  // From here on the unit vectors r and u are used with true sizes; right and up carry the glyph's
  // pixel scale.
  const double hw = length * tanH;
  const double hh = length * tanV;
  const OdGePoint3d targetRectangle[4] = {m_target - r * hw - u * hh, m_target + r * hw - u * hh,
                                          m_target + r * hw + u * hh, m_target - r * hw + u * hh};
  drawer.loop(targetRectangle);
  const auto corners = [&](double d, double halfWidth, double halfHeight, OdGePoint3d(&out)[4]) {
    const OdGePoint3d centre = m_position + n * d;
    out[0] = centre - r * halfWidth - u * halfHeight;
    out[1] = centre + r * halfWidth - u * halfHeight;
    out[2] = centre + r * halfWidth + u * halfHeight;
    out[3] = centre - r * halfWidth + u * halfHeight;
  };
  // Edges need two different ends. With a near end of 0 the four near corners fall together on the
  // eye, which makes the pyramid's tip.
  if (std::fabs(nearest - farthest) > kTolerance) {
    OdGePoint3d nearCorners[4];
    OdGePoint3d farCorners[4];
    corners(nearest, nearest * tanH, nearest * tanV, nearCorners);
    corners(farthest, farthest * tanH, farthest * tanV, farCorners);
    for (int index = 0; index < 4; ++index)
      drawer.line(nearCorners[index], farCorners[index]);
  }
  const OdCmPackedColor clipColor = colors ? colors->color14() : trueColor(51, 102, 255);
  const auto clipPlane = [&](double d) {
    traits.setTrueColor(clipColor);
    OdGePoint3d plane[4];
    // Half the frustum width is d * tan(angle / 2), the same measure the edges use, so the plane's
    // corners lie on the lines of the edges.
    corners(d, frustumWidth(d, m_horizontalFov) / 2.0, frustumWidth(d, m_verticalFov) / 2.0, plane);
    drawer.loop(plane);
  };
  // At distance 0 the plane would shrink to a point on the eye.
  if (m_frontClipOn && std::fabs(front) > kTolerance)
    clipPlane(front);
  // A back plane that falls on the front plane is not drawn a second time.
  if (m_backClipOn && std::fabs(back) > kTolerance &&
      (!m_frontClipOn || std::fabs(front - back) > kTolerance))
    clipPlane(back);
}

void OdDbCamera::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdDbCameraImpl* impl = static_cast<const OdDbCameraImpl*>(requireOpenForRead());
  OdGiContext* context = viewportDraw->context();
  OdRxObject* databaseObject = context ? context->database() : nullptr;
  const OdDbDatabase* database = dynamic_cast<const OdDbDatabase*>(databaseObject);
  // A context without a database is accepted and skips the CAMERADISPLAY test; a database object
  // of another class is an error.
  if (databaseObject && !database)
    throw OdError_NotThatKindOfClass(databaseObject->getRxClass(), OdDbDatabase::classDescriptor());
  if (!impl->m_plottable && context && context->isPlotGeneration())
    return;
  if (database && database->getCAMERADISPLAY() == 0)
    return;
  // A viewport looking from the camera's own position would have the glyph right on its eye point.
  if (impl->m_position.isEqualTo(viewportDraw->viewport().getCameraLocation()))
    return;
  // The pyramid goes with highlighting, but a camera that is not persistent shows it whatever its
  // flags say.
  const bool frustum = (impl->m_flags & OdDbCameraImpl::kHighlighted) != 0 || !isPersistent();
  impl->drawGlyph(viewportDraw, frustum);
}
