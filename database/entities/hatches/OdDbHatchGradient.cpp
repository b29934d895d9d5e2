// Hatch gradient parameter of a point and the class of the hatch extension.

#include "database/entities/hatches/OdDbHatchPE.h"

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Gives the gradient parameter, from 0 to 1, of a point in a hatch's box, and registers the hatch
// extension's class. oddbHatchGradientKind turns a gradient name into a kind and an inversion
// flag, which oddbHatchGradientParameter takes with the box and the point.
constexpr double kPi = std::numbers::pi;

// Turns counterclockwise about the origin: (1,0) by a quarter turn gives (0,1).
OdGeVector2d turned(double x, double y, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return OdGeVector2d(x * c - y * s, x * s + y * c);
}

// 1 at the distance 0 from the centre, 0 at the radius.
double radialFalloff(double radius, double distance) {
  // Half the radius gives sin(pi/4), about 0.707; beyond the radius the result can be negative,
  // and the caller clamps it.
  return std::sin((radius - distance) / radius * kPi / 2.0);
}

OdRxClass* objectClass() {
  return OdRxObject::classDescriptor();
}

OdRxClassSlot g_hatchPEClass(u"OdDbHatchPE", &objectClass);

} // namespace

OD_RX_DEFINE_SLOT_CLASS(OdDbHatchPE, OdRxObject, g_hatchPEClass)

void oddbRegisterHatchPEClass() {
  g_hatchPEClass.rxInit();
}

void oddbUnregisterHatchPEClass() {
  g_hatchPEClass.rxUninit();
}

// INVCURVED gives kind 3 with inverted set; an unknown name gives 0, which
// oddbHatchGradientParameter rejects.
int oddbHatchGradientKind(const OdString& gradientName, bool& inverted) {
  OdString name = gradientName;
  inverted = name.leftPart(3) == u"INV";
  if (inverted)
    name = name.midPart(3);
  // clang-format off
  static const OdChar* const kNames[] = {
      u"SPHERICAL", u"HEMISPHERICAL", u"CURVED", u"LINEAR", u"CYLINDER",
  };
  // clang-format on
  for (int i = 0; i < 5; ++i) {
    // The place in the table is the kind its switch uses, so the names must keep their order.
    if (name == kNames[i])
      return i + 1;
  }
  return 0;
}

double oddbHatchGradientParameter(const OdDbHatchImpl* hatch, const OdGePoint2d& lower,
                                  const OdGePoint2d& upper, const OdGePoint2d& point, int kind,
                                  bool inverted) {
  if (kind < 1 || kind > 5)
    throw OdError(eInvalidInput);
  const double angle = hatch->m_angle;
  const double shift = hatch->m_gradientShift;
  const double width = upper.x - lower.x;
  const double height = upper.y - lower.y;
  // A box without area has no gradient across it.
  if (width == 0.0 || height == 0.0)
    return 0.0;
  const OdGePoint2d center((lower.x + upper.x) / 2.0, (lower.y + upper.y) / 2.0);
  const OdGeVector2d fromCenter = point - center;
  // Turning the point back by the angle lets kinds 3 to 5 measure along the box's own axes.
  const OdGePoint2d q = center + turned(fromCenter.x, fromCenter.y, -angle);

  double f = 0.0;
  switch (kind) {
  case 1: {
    const double radius = std::max(width, height) / 2.0 * (1.0 + std::sin(2.0 * angle) / 4.0);
    const OdGeVector2d offset = turned(shift / 2.0, -shift / 2.0, angle) * radius;
    f = radialFalloff(radius, (center - (point + offset)).length());
    break;
  }
  case 2: {
    const double radius = (width + height) / 2.0;
    const OdGeVector2d offset = std::fabs(shift) <= 1e-10
                                    ? turned(0.0, -height / 2.0, angle)
                                    : turned(1.0, 0.0, angle - 3.0 * kPi / 4.0) * (radius / 2.0);
    f = radialFalloff(radius, ((center + offset) - point).length());
    break;
  }
  case 3:
    f = (height - (q.y - lower.y)) / height;
    break;
  case 4:
    // Without a shift this runs from 0 at the left to 1 at the right; a shift of 1 starts at 0.25.
    f = (q.x + shift * width / 4.0 - lower.x) / width;
    break;
  default: {
    const double half = width / 2.0;
    const double x = q.x + shift * half / 2.0;
    // Stretches one side and shrinks the other, so a shifted peak still falls to 0 at both edges:
    // with shift 1 and width 10 it lies 2.5 from the left.
    const double k = x < (lower.x + upper.x) / 2.0 ? 1.0 - shift / 2.0 : 1.0 + shift / 2.0;
    f = std::sin((1.0 - std::fabs(x - lower.x - half) / (half * k)) * kPi / 2.0);
    break;
  }
  }
  // Must precede the clamp, which would let a NaN through.
  if (!std::isfinite(f))
    return 0.0;
  f = std::clamp(f, 0.0, 1.0);
  return inverted ? 1.0 - f : f;
}
