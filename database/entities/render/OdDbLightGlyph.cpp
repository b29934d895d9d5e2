/*
 * Draws the symbol that stands for a light on screen and in plots. The world pass supplies only
 * the light's position for extents and returns false for the display regenerations, which makes
 * the graphics system call subViewportDraw for each viewport. That method decides whether the
 * glyph is wanted, measures one pixel at the light's position and passes the size to drawGlyph.
 * drawGlyph then builds the symbol from circles and lines in a frame at the light. As its
 * dimensions are counted in pixels, the glyph keeps its screen size at any zoom.
 */
#include "database/entities/render/OdDbLight.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/render/OdDbLightImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr OdCmPackedColor trueColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  // For example, (190, 255, 127) packs to 0xC2BEFF7F.
  return OdCmPackedColor(0xC2000000u | OdUInt32(red) << 16 | OdUInt32(green) << 8 | blue);
}

// The cast is not checked, so the argument must be the implementation object of a light.
const OdDbLightImpl* lightImplOf(const OdDbObjectImpl* impl) {
  return static_cast<const OdDbLightImpl*>(impl);
}

// The world axes moved to the point.
OdGeMatrix3d framedAt(const OdGePoint3d& point) {
  // The point is first expressed in plane coordinates because the translation is applied before
  // planeToWorld. The product therefore carries the origin exactly to the point.
  OdGePoint3d moved = point;
  moved.transformBy(OdGeMatrix3d::worldToPlane(OdGeVector3d::kZAxis));
  return OdGeMatrix3d::planeToWorld(OdGeVector3d::kZAxis) *
         OdGeMatrix3d::translation(moved.asVector());
}

} // namespace

void OdDbLightImpl::drawGlyph(OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                              const OdGiContext* context, const OdGiContextualColors* colors,
                              double pixel, const OdGeVector3d& viewDirection) const {
  // The glyph size is an unsigned percentage; the size arithmetic truncates.
  const OdUInt32 size = context ? OdUInt32(context->fadingPercentage(0)) : 0u;
  // Contextual colours win over the colour of a switched-off light. A light that is on, without
  // contextual colours, keeps the colour already set in the traits.
  if (colors)
    traits.setTrueColor(colors->color3());
  else if (!m_on)
    traits.setTrueColor(trueColor(190, 255, 127));
  const OdGePoint3d origin = OdGePoint3d::kOrigin;
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  if (m_lightType == OdDbLight::kPointLight || m_lightType == OdDbLight::kWebLight) {
    // This replaces the colour chosen above, so a web light looks the same whether it is on or
    // off.
    if (m_lightType == OdDbLight::kWebLight)
      traits.setTrueColor(colors ? colors->color11() : trueColor(255, 52, 0));
    // Size 33 gives 33 * 130 / 100 = 42 in integers, plus 20, so a radius of 62 pixels. The 20
    // keeps the glyph visible at size 0.
    const double r = double(size * 130 / 100 + 20) * pixel;
    geometry.pushModelTransform(framedAt(m_position));
    if (m_lightType == OdDbLight::kPointLight) {
      const OdGePoint3d axes[3][2] = {
          {{-r, 0, 0}, {r, 0, 0}}, {{0, -r, 0}, {0, r, 0}}, {{0, 0, -r}, {0, 0, r}}};
      for (const auto& axis : axes)
        geometry.polyline(2, axis, &z);
      // The circle faces the viewer and so looks round from every side. The frame only moves the
      // world axes, so the world view direction needs no conversion here, unlike in the spot light
      // branch.
      geometry.circle(origin, r * 0.6666666666666666, viewDirection);
    } else {
      const double sphere = r * 0.9333333333333333;
      // The normals give an equator (z) and four vertical great circles 45 degrees apart, which
      // together read as a wire sphere.
      const OdGeVector3d normals[5] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, z,
                                       OdGeVector3d(1, 1, 0).normal(),
                                       OdGeVector3d(1, -1, 0).normal()};
      for (const OdGeVector3d& normal : normals)
        geometry.circle(origin, sphere, normal);
      // At half the sphere's radius above or below the centre, a circle on the surface has the
      // radius times sin 60 degrees, about 0.866.
      const double small = sphere * std::sin(1.0471975511965976);
      geometry.circle(OdGePoint3d(0, 0, sphere * 0.5), small, z);
      geometry.circle(OdGePoint3d(0, 0, -sphere * 0.5), small, z);
    }
    // Point and web lights share this pop; a return between push and pop would leave the transform
    // on the stack for whatever is drawn next.
    geometry.popModelTransform();
    return;
  }
  if (m_lightType != OdDbLight::kSpotLight)
    return;
  // The frame whose z axis is the light direction, at the light's position.
  const OdGeVector3d direction = m_target - m_position;
  OdGeMatrix3d toWorld;
  OdGeMatrix3d toPlane;
  // A target on top of the position gives no direction to build a plane from, so both matrices
  // then keep their default value.
  if (direction.length() >= 1e-10) {
    toWorld = OdGeMatrix3d::planeToWorld(direction);
    toPlane = OdGeMatrix3d::worldToPlane(direction);
  }
  OdGePoint3d moved = m_position;
  moved.transformBy(toPlane);
  geometry.pushModelTransform(toWorld * OdGeMatrix3d::translation(moved.asVector()));
  // The outline turns towards the viewer: the view direction in the frame, on its XY plane.
  OdGeVector3d view = viewDirection;
  view.transformBy(toPlane);
  view.z = 0.0;
  // Looking straight along the light leaves nothing of the view direction on the plane, and the
  // angle falls back to 0. Otherwise Y, the normal of the outline's XZ plane, is turned onto the
  // view direction.
  const double angle = view.length() < 1e-10 ? 0.0 : OdGeVector3d::kYAxis.angleTo(view, z);
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(angle, z, origin);
  // Size 50 gives 130 + 40 = 170 pixels of length, hence a body radius of 20.4 and a mouth radius
  // of 40.8 pixels.
  const double length = double(size * 260 / 100 + 40) * pixel;
  const double w = length * 0.12;
  for (const double at : {0.0, 0.125, 0.25, 0.75})
    geometry.circle(OdGePoint3d(0, 0, length * at), w, z);
  geometry.circle(OdGePoint3d(0, 0, length), 2 * w, z);
  // Two straight sides run to three quarters of the length, then flare to twice the radius to meet
  // the last circle.
  const OdGePoint3d lines[4][2] = {{{w, 0, 0}, {w, 0, 0.75 * length}},
                                   {{-w, 0, 0}, {-w, 0, 0.75 * length}},
                                   {{w, 0, 0.75 * length}, {2 * w, 0, length}},
                                   {{-w, 0, 0.75 * length}, {-2 * w, 0, length}}};
  // Only the lines are turned, since the circles are symmetrical about the z axis.
  for (const auto& line : lines) {
    OdGePoint3d points[2] = {line[0], line[1]};
    points[0].transformBy(turn);
    points[1].transformBy(turn);
    geometry.polyline(2, points);
  }
  geometry.popModelTransform();
}

bool OdDbLight::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbLightImpl* impl = lightImplOf(requireOpenForRead());
  switch (worldDraw->regenType()) {
  case kOdGiRegenStandardDisplay:
  case kOdGiRegenHideOrShade:
  case kOdGiRegenRender:
    return false;
  case kOdGiRegenForExtents: {
    worldDraw->subEntityTraits().setLineWeight(OdDb::kLnWt000);
    // A line of zero length adds the position to the extents. The glyph itself can't count, as its
    // size depends on the viewport.
    const OdGePoint3d points[2] = {impl->m_position, impl->m_position};
    worldDraw->geometry().polyline(2, points);
    return true;
  }
  default:
    return true;
  }
}

void OdDbLight::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdDbLightImpl* impl = lightImplOf(requireOpenForRead());
  OdGiContext* context = viewportDraw->context();
  OdRxObject* databaseObject = context ? context->database() : nullptr;
  const OdDbDatabase* database = dynamic_cast<const OdDbDatabase*>(databaseObject);
  // A missing database is accepted and merely skips the LIGHTGLYPHDISPLAY test below, but an
  // object of another class is an error.
  if (databaseObject && !database)
    throw OdError_NotThatKindOfClass(databaseObject->getRxClass(), OdDbDatabase::classDescriptor());
  const bool plotting = context && context->isPlotGeneration();
  // Value 2 hides the glyph on screen only; a plot is still decided by m_plotGlyph.
  if (impl->m_glyphDisplay == 2 && !plotting)
    return;
  // Value 0 follows the drawing's variable, in plots too. Other values ignore it.
  if (impl->m_glyphDisplay == 0 && database && database->getLIGHTGLYPHDISPLAY() == 0)
    return;
  if (plotting && !impl->m_plotGlyph)
    return;
  const OdGiViewport& viewport = viewportDraw->viewport();
  const OdGeVector3d viewDirection = viewport.viewDir();
  OdGePoint3d at = impl->m_position;
  // The right-hand matrix acts first: model to eye, then eye to world. A light inside a
  // transformed block is thus measured where it really appears.
  at.transformBy(viewport.getEyeToWorldTransform() * viewport.getModelToEyeTransform());
  OdGePoint2d density;
  viewport.getPixelDensity(at, density);
  // The density is a divisor below, so a degenerate view draws nothing.
  if (std::fabs(density.x) <= 1e-10 || std::fabs(density.y) <= 1e-10)
    return;
  // The density is pixels per drawing unit, averaged over both axes: 4 and 4 give a pixel of 0.25
  // units.
  const double pixel = 1.0 / ((density.x + density.y) * 0.5);
  OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
  traits.setLineType(nullptr);
  traits.setFillType(kOdGiFillNever);
  // The cast yields null when the viewport has no contextual colours of this kind, and drawGlyph
  // then uses its own fixed colours.
  impl->drawGlyph(viewportDraw->geometry(), traits, context,
                  dynamic_cast<const OdGiContextualColors*>(viewport.contextualColors()), pixel,
                  viewDirection);
}
