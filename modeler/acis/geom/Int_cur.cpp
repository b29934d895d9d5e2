/*
 * Holds, reads, writes and rebuilds the common part of an intersection curve: the approximating
 * B-spline, two surfaces with a 2d curve for each, ranges and discontinuities. The approximation
 * level decides whether a record stores the full curve, a knot summary or only a range with its
 * closure. At summary level the curve is rebuilt on demand from a 2d curve and its surface, first
 * as an iso-parameter line, then as a curve-on-surface object. The result is kept in the object,
 * even by const methods, and the curve-on-surface object is dropped whenever the approximation is
 * replaced. The approximation and both surfaces carry ownership flags that decide who deletes
 * them.
 */
#include "modeler/acis/geom/Int_cur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/NullSurfaceDef.h"

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeSurfaceCurve2dTo3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ACIS {

namespace {

constexpr OdInt32 kDefaultNumber = 21500;
// Tested with "greater than", so the number is in the stream from 21500. The other version limits
// below are tested with "at least".
constexpr OdInt32 kNumberVersion = 21499;
constexpr OdInt32 kLevelVersion = 500;
constexpr OdInt32 kSecondaryRangeVersion = 107;
constexpr OdInt32 kDiscontinuityVersion = 300;
constexpr OdInt32 kTrailingVersion = 21200;
// The three values of the level word; they select the branch in both read() and write().
constexpr OdInt32 kFull = 0;
constexpr OdInt32 kSummary = 1;
constexpr OdInt32 kNone = 2;
// The tolerance of a parameter asked of the approximating curve.
constexpr double kParamTolerance = 1e-8;
constexpr double kIntervalTolerance = 1e-12;
constexpr double kIsoTolerance = 1e-6;
constexpr double kEqualParam = 1e-10;

OdGeInterval unbounded() {
  return OdGeInterval(kIntervalTolerance);
}

// The definition of a NURBS curve, taken apart and set again.
struct NurbsData {
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;

  explicit NurbsData(const OdGeNurbCurve3d& curve) {
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
  }
  void applyTo(OdGeNurbCurve3d& curve) const {
    curve.set(degree, knots, points, weights, periodic);
  }
};

// A value moved by whole periods until it is no longer below `low` (up) or above `high` (down).
// Unchanged when the period is not finite and positive.
double movedUp(double value, double low, double period) {
  if (!(value < low) || !std::isfinite(period) || period <= 0.0)
    return value;
  return value + std::ceil((low - value) / period) * period;
}

// Mirror of movedUp: 50 with high 20 and period 20 goes down by ceil(30 / 20) = 2 periods to 10.
double movedDown(double value, double high, double period) {
  if (!(value > high) || !std::isfinite(period) || period <= 0.0)
    return value;
  return value - std::ceil((value - high) / period) * period;
}

// The closed curve repeated over three periods.
void extendOverThreePeriods(OdGeNurbCurve3d& curve) {
  // The curve is closed, so its last control point repeats the first. Each copy contributes n
  // points without that repeat, and one closing point is added at the end. With 7 points, n is 6
  // and the result has 3 * 6 + 1 = 19.
  const NurbsData data(curve);
  const int d = data.degree;
  const int m = data.knots.length() - 1;
  const int n = static_cast<int>(data.points.length()) - 1;
  // Too few points or knots to repeat; the curve is left unchanged.
  if (n < 1 || m < 2 * d + 1)
    return;
  const double period = data.knots[m] - data.knots[0];
  NurbsData extended = data;
  extended.points.clear();
  extended.weights.clear();
  const bool weighted = data.weights.length() == data.points.length();
  for (int copy = 0; copy < 3; ++copy)
    for (int i = 0; i < n; ++i) {
      extended.points.append(data.points[static_cast<OdUInt32>(i)]);
      if (weighted)
        extended.weights.append(data.weights[static_cast<OdUInt32>(i)]);
    }
  extended.points.append(data.points[0]);
  if (weighted)
    extended.weights.append(data.weights[0]);
  OdGeDoubleArray knots;
  // The knots run from one period below to one period above the original. End knots are dropped
  // where copies meet, so that the count fits the points. For degree 3 with 7 points, m is 10 and
  // the loops add 7, 9 and 7 knots: 23, which equals 19 points + 3 + 1.
  for (int i = 0; i <= m - d - 1; ++i)
    knots.append(data.knots[i] - period);
  for (int i = 1; i <= m - 1; ++i)
    knots.append(data.knots[i]);
  for (int i = d + 1; i <= m; ++i)
    knots.append(data.knots[i] + period);
  extended.knots = OdGeKnotVector(knots, data.knots.tolerance());
  extended.applyTo(curve);
}

// The piece of the curve above (keepUpper) or below the parameter; ABException 7 when the split
// yields none.
void keepPiece(OdGeNurbCurve3d& curve, double param, bool keepUpper) {
  OdGeCurve3d* lower = nullptr;
  OdGeCurve3d* upper = nullptr;
  // On failure whatever halves were already returned are deleted, and the library error is
  // replaced by the modeler's own.
  try {
    curve.getSplitCurves(param, lower, upper);
  } catch (const OdError&) {
    delete lower;
    delete upper;
    throw ABException(ABException::kCannotSplit);
  }
  std::unique_ptr<OdGeCurve3d> first(lower);
  std::unique_ptr<OdGeCurve3d> second(upper);
  // Points into one of the two owned halves; the assignment below copies it before both are freed.
  const OdGeCurve3d* kept = keepUpper ? second.get() : first.get();
  if (kept == nullptr || kept->type() != kNurbCurve3d)
    throw ABException(ABException::kCannotSplit);
  curve = static_cast<const OdGeNurbCurve3d&>(*kept);
}

} // namespace

Int_cur::Int_cur(File* file)
    : SUBTYPE_OBJECT(file), secondaryRange(kIntervalTolerance), discontinuity(file),
      m_approxLevel(kNone), m_approximation(new BS3_Curve()), m_range(kIntervalTolerance) {
  // Both slots start with null-surface objects and not null pointers, because write() dereferences
  // them without a check.
  m_surface1 = new Null_surfaceDef(file);
  m_surface2 = new Null_surfaceDef(file);
}

Int_cur::~Int_cur() {
  releaseApproximation();
  if (m_ownsSurface1)
    delete m_surface1;
  if (m_ownsSurface2)
    delete m_surface2;
}

// Deletes only what is owned and leaves the pointer null. Callers must set a new approximation or
// accept that there is none.
void Int_cur::releaseApproximation() {
  if (m_ownsApproximation)
    delete m_approximation;
  m_approximation = nullptr;
}

OdAnsiString Int_cur::subtypeName(OdInt32) const {
  return OdAnsiString("int_cur");
}

void Int_cur::readNumber(AUXStreamIn& in, OdInt32 defaultValue) {
  // The default is assigned first, so records too old to store the number still end up with a
  // defined one.
  m_recordSubtypeNumber = defaultValue;
  if (in.version() > kNumberVersion)
    in.readLong(m_recordSubtypeNumber);
}

void Int_cur::writeNumber(AUXStreamOut& out) const {
  if (out.version() > kNumberVersion)
    out.writeLong(m_recordSubtypeNumber);
}

void Int_cur::read(AUXStreamIn& in) {
  // The cached curve was built from the surfaces and 2d curves that this read replaces.
  m_curveOnSurface.reset();
  readNumber(in, kDefaultNumber);
  // Records below 500 have no level word and hold the full curve.
  if (in.version() < kLevelVersion)
    m_approxLevel.setValue(kFull);
  else
    in.readEnum(m_approxLevel);
  // Starts open so that a null curve or an empty summary leaves the range unbounded and not at its
  // earlier value.
  m_range = unbounded();
  switch (m_approxLevel.value()) {
  case kFull:
    // Possible after clearApproximation(), since reading fills an existing curve object and does
    // not create one.
    if (m_approximation == nullptr)
      throw ABException(ABException::kUnresolved);
    m_approximation->read(in);
    in.readDouble(m_fitTolerance);
    if (!m_approximation->isNull())
      m_range = OdGeInterval(m_approximation->startParam(), m_approximation->endParam(),
                             kIntervalTolerance);
    break;
  // Only knot data, tolerance and closure are stored. The range comes from the first and last
  // knot, and approximation() builds the curve when it is first asked for.
  case kSummary:
    m_summary.read(in);
    in.readDouble(m_fitTolerance);
    in.readEnum(m_closure);
    if (m_summary.count() > 0)
      m_range = OdGeInterval(m_summary.firstKnot(), m_summary.lastKnot(), kIntervalTolerance);
    break;
  default:
    in.readInterval(m_range);
    in.readEnum(m_closure);
    break;
  }
  {
    // The new surface is fully read before the old one is replaced, so an exception during reading
    // leaves the old surface in place.
    std::unique_ptr<SurfaceDef> surface(readSurfaceDef(file(), in));
    setSurface1(surface.release(), true);
  }
  {
    std::unique_ptr<SurfaceDef> surface(readSurfaceDef(file(), in));
    setSurface2(surface.release(), true);
  }
  pcurve1.read(in);
  pcurve2.read(in);
  if (in.version() >= kSecondaryRangeVersion)
    in.readInterval(secondaryRange);
  if (in.version() >= kDiscontinuityVersion)
    discontinuity.read(in);
  // Zeroed first because records below 21200 do not carry it.
  trailingNumber = 0;
  if (in.version() >= kTrailingVersion)
    in.readLong(trailingNumber);
}

void Int_cur::write(AUXStreamOut& out) {
  writeNumber(out);
  // Without a level word a reader takes the record as full, so a curve has to be written. A
  // summary without one is first rebuilt from its 2d curves, and a failed rebuild stops the write.
  if (out.version() < kLevelVersion) {
    if (m_approximation == nullptr)
      throw ABException(ABException::kUnresolved);
    if (m_approxLevel.value() == kSummary && m_approximation->isNull() && !buildCurveFromPCurve())
      throw ABException(ABException::kUnresolved);
    m_approximation->write(out);
    out.writeDouble(m_fitTolerance);
  } else {
    out.writeEnum(m_approxLevel);
    // From 500 a summary is written as a summary; no curve is rebuilt for it here.
    switch (m_approxLevel.value()) {
    case kFull:
      if (m_approximation == nullptr)
        throw ABException(ABException::kUnresolved);
      m_approximation->write(out);
      out.writeDouble(m_fitTolerance);
      break;
    case kSummary:
      m_summary.write(out);
      out.writeDouble(m_fitTolerance);
      out.writeEnum(m_closure);
      break;
    default:
      out.writeInterval(m_range);
      out.writeEnum(m_closure);
      break;
    }
  }
  out.writeNewline();
  // Surfaces, 2d curves, ranges and trailing data follow in the order in which read() takes them,
  // whatever the level was.
  writeNamedObject(*m_surface1, out);
  out.writeNewline();
  writeNamedObject(*m_surface2, out);
  out.writeNewline();
  pcurve1.write(out);
  out.writeNewline();
  pcurve2.write(out);
  out.writeNewline();
  if (out.version() >= kSecondaryRangeVersion) {
    out.writeInterval(secondaryRange);
    out.writeNewline();
  }
  if (out.version() >= kDiscontinuityVersion)
    discontinuity.write(out);
  if (out.version() >= kTrailingVersion)
    out.writeLong(trailingNumber);
}

void Int_cur::newApproximation(BS3_Curve** out) {
  if (out == nullptr)
    throw ABException(ABException::kUnresolved);
  // Allocated before the old curve is released, so a failed allocation leaves the object
  // unchanged.
  auto fresh = std::make_unique<BS3_Curve>();
  releaseApproximation();
  m_approximation = fresh.release();
  m_ownsApproximation = true;
  m_curveOnSurface.reset();
  *out = m_approximation;
}

void Int_cur::setApproximation(BS3_Curve* curve, bool owns) {
  if (curve == nullptr)
    throw ABException(ABException::kUnresolved);
  // Setting the current curve again must not delete it; such a call only changes the ownership
  // flag and drops the cached curve.
  if (curve != m_approximation)
    releaseApproximation();
  m_approximation = curve;
  m_ownsApproximation = owns;
  m_curveOnSurface.reset();
}

// Leaves a null pointer, not an empty curve. Until a new one is set, approximation() returns null
// and full-level reads and writes throw.
void Int_cur::clearApproximation() {
  releaseApproximation();
  m_curveOnSurface.reset();
}

void Int_cur::setSurface1(SurfaceDef* surface, bool owns) {
  // Passing the surface already held changes only who owns it.
  if (m_ownsSurface1 && m_surface1 != surface)
    delete m_surface1;
  m_surface1 = surface;
  m_ownsSurface1 = owns;
}

void Int_cur::setSurface2(SurfaceDef* surface, bool owns) {
  if (m_ownsSurface2 && m_surface2 != surface)
    delete m_surface2;
  m_surface2 = surface;
  m_ownsSurface2 = owns;
}

const BS3_Curve* Int_cur::approximation() const {
  // A successful build may have produced only the curve-on-surface object. The B-spline is then
  // still null and the check below returns null in spite of the success.
  if (m_approxLevel.value() == kSummary && !buildCurveFromPCurve())
    return nullptr;
  if (m_approximation == nullptr || m_approximation->isNull())
    return nullptr;
  return m_approximation;
}

const OdGeNurbCurve3d* Int_cur::approximatingCurve() const {
  const BS3_Curve* curve = approximation();
  return curve ? &curve->curve() : nullptr;
}

double Int_cur::approximationParamLength() const {
  const BS3_Curve* curve = approximation();
  return curve ? curve->paramLength() : 0.0;
}

// A missing curve counts as not periodic, and period() gives 0 for it, whereas paramOf() and
// isClosed() throw.
bool Int_cur::isPeriodic() const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  double period = 0.0;
  return curve != nullptr && curve->isPeriodic(period);
}

double Int_cur::period() const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  double period = 0.0;
  if (curve == nullptr || !curve->isPeriodic(period))
    return 0.0;
  return period;
}

double Int_cur::paramOf(const OdGePoint3d& point) const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  if (curve == nullptr)
    throw ABException(ABException::kUnresolved);
  return curve->paramOf(point, OdGeTol(kParamTolerance, kParamTolerance));
}

bool Int_cur::isClosed() const {
  const BS3_Curve* curve = approximation();
  if (curve == nullptr)
    throw ABException(ABException::kUnresolved);
  return curve->isClosed();
}

// Does not start a build: the result is null until an earlier call has created the cached object.
// The caller gets a copy, so the cached one stays with this object.
OdGeCurve3d* Int_cur::curveOnSurface() const {
  if (!m_curveOnSurface)
    return nullptr;
  return static_cast<OdGeCurve3d*>(m_curveOnSurface->copy());
}

const OdGeNurbCurve2d* Int_cur::parameterCurve(OdInt32 which) const {
  // Only 1 and 2 name a curve; another number gives null just as an empty 2d curve does.
  const BS2_Curve* curve = which == 1 ? &pcurve1 : which == 2 ? &pcurve2 : nullptr;
  if (curve == nullptr || curve->isNull())
    return nullptr;
  return &curve->curve();
}

// Hands out pointers into this object and transfers no ownership. The surface pointers go stale
// once setSurface1() or setSurface2() replaces an owned surface.
void Int_cur::supportData(BS2_Curve*& first, SurfaceDef*& surface1, BS2_Curve*& second,
                          SurfaceDef*& surface2) {
  first = &pcurve1;
  surface1 = m_surface1;
  second = &pcurve2;
  surface2 = m_surface2;
}

void Int_cur::setRangeAndClosure(const OdGeInterval& range, const Enum::Bs_BigForm& closure) {
  // Side effect to keep in mind: the level becomes "none", so a caller that wants the full curve
  // written must set the level afterwards. The approximation itself is not touched.
  m_approxLevel.setValue(kNone);
  m_range = range;
  m_closure.setValue(closure.value());
}

bool Int_cur::buildCurveFromPCurve() const {
  // "nullbs" in any case: a record written "NULLBS" has no curve either.
  if (m_approximation == nullptr)
    return false;
  // Either form of an earlier result counts as built, which keeps repeated calls from doing the
  // work again.
  if (!m_approximation->isNull() || m_curveOnSurface)
    return true;
  // The first pair is preferred. Once its surface converts to NURBS, the outcome of this branch is
  // final, and the second pair is tried only if the conversion fails or the first 2d curve is
  // empty.
  if (!pcurve1.isNull() && m_surface1 != nullptr) {
    OdGeNurbSurface nurbs;
    bool hasNurbs = false;
    try {
      hasNurbs = m_surface1->toNurbs(nurbs, unbounded(), unbounded());
    } catch (const OdError&) {
      hasNurbs = false;
    }
    if (hasNurbs) {
      OdGeNurbCurve2d pcurve(pcurve1.curve());
      // The knot tolerance is lowered to the smallest non-zero third of a knot span.
      OdGeKnotVector knots = pcurve.knots();
      double tolerance = knots.tolerance();
      // Example: with tolerance 1e-9, a span of 3e-10 gives a third of 1e-10, which becomes the
      // new tolerance. Repeated knots give 0 and are skipped.
      for (int i = 0; i + 1 < knots.length(); ++i) {
        const double third = (knots[i + 1] - knots[i]) / 3.0;
        if (third != 0.0 && third < tolerance)
          tolerance = third;
      }
      // The curve is taken apart and set again only when the tolerance really changed.
      if (tolerance != knots.tolerance()) {
        int degree = 0;
        bool rational = false;
        bool periodic = false;
        OdGeKnotVector definitionKnots;
        OdGePoint2dArray points;
        OdGeDoubleArray weights;
        pcurve.getDefinitionData(degree, rational, periodic, definitionKnots, points, weights);
        definitionKnots.setTolerance(tolerance);
        try {
          pcurve.set(degree, definitionKnots, points, weights, periodic);
        } catch (const OdError&) {
          return false;
        }
      }
      if (isoParameterCurve(pcurve, nurbs))
        return true;
      return curveOnSurfaceConstruction(pcurve, *m_surface1);
    }
  }
  if (!pcurve2.isNull() && m_surface2 != nullptr) {
    OdGeInterval uRange = unbounded();
    OdGeInterval vRange = unbounded();
    const bool isPlane = m_surface2->surfaceType() == kPlane;
    const bool isCone = dynamic_cast<const ConeDef*>(m_surface2) != nullptr;
    // These surfaces get ranges taken from the box of the 2d control points before conversion. A
    // plane is limited in both directions, a cone only in u; other surfaces are converted with
    // open ranges.
    if (isPlane || isCone) {
      double low[2] = {0.0, 0.0};
      double high[2] = {0.0, 0.0};
      if (!pcurve2.controlPointBox(low, high))
        return false;
      uRange = OdGeInterval(low[0], high[0], kIntervalTolerance);
      if (isPlane)
        vRange = OdGeInterval(low[1], high[1], kIntervalTolerance);
    }
    OdGeNurbSurface nurbs;
    try {
      if (!m_surface2->toNurbs(nurbs, uRange, vRange))
        return false;
    } catch (const OdError&) {
      return false;
    }
    if (isoParameterCurve(pcurve2.curve(), nurbs))
      return true;
    return curveOnSurfaceConstruction(pcurve2.curve(), *m_surface2);
  }
  return false;
}

bool Int_cur::isoParameterCurve(const OdGeNurbCurve2d& pcurve,
                                const OdGeNurbSurface& surface) const {
  const int count = pcurve.numControlPoints();
  if (count < 1 || surface.numKnotsInU() == 0 || surface.numKnotsInV() == 0)
    return false;
  bool sameU = true;
  bool sameV = true;
  // The 2d curve is an iso-line when neighbouring control points agree in one coordinate. Points
  // (2, 0), (2, 1), (2, 5) agree in u, so the curve is the surface's line at u = 2 with v from 0
  // to 5.
  for (int i = 0; i + 1 < count; ++i) {
    const OdGePoint2d a = pcurve.controlPointAt(i);
    const OdGePoint2d b = pcurve.controlPointAt(i + 1);
    sameU = sameU && std::fabs(b.x - a.x) <= kIsoTolerance;
    sameV = sameV && std::fabs(b.y - a.y) <= kIsoTolerance;
  }
  if (!sameU && !sameV)
    return false;
  // If both coordinates are constant, u is taken as the fixed one.
  const bool isoU = sameU;
  try {
    OdGeInterval envelopeU;
    OdGeInterval envelopeV;
    surface.getEnvelope(envelopeU, envelopeV);
    const bool closedU = surface.isClosedInU();
    const bool closedV = surface.isClosedInV();
    const OdGeInterval& isoEnvelope = isoU ? envelopeU : envelopeV;
    const OdGeInterval& varyingEnvelope = isoU ? envelopeV : envelopeU;
    const bool isoClosed = isoU ? closedU : closedV;
    const bool varyingClosed = isoU ? closedV : closedU;

    const OdGePoint2d first = pcurve.controlPointAt(0);
    const OdGePoint2d last = pcurve.controlPointAt(count - 1);
    double constant = isoU ? first.x : first.y;
    // In a closed direction the fixed parameter may lie whole periods outside the surface. With an
    // envelope of 0 to 10, a value of 23 moves down two periods to 3.
    if (isoClosed && isoEnvelope.isBounded()) {
      const double length = isoEnvelope.length();
      constant = movedUp(constant, isoEnvelope.lowerBound(), length);
      constant = movedDown(constant, isoEnvelope.upperBound(), length);
    }
    OdGeNurbCurve3d curve;
    if (isoU)
      surface.isoCurveAtU(constant, curve);
    else
      surface.isoCurveAtV(constant, curve);
    if (curve.numControlPoints() == 0)
      return false;
    NurbsData data(curve);
    // Carries over the tolerance that buildCurveFromPCurve may have lowered for the first 2d
    // curve.
    data.knots.setTolerance(pcurve.knots().tolerance());

    const double from = isoU ? first.y : first.x;
    const double to = isoU ? last.y : last.x;
    if (to < from) {
      // Control points and weights in reverse order; the knot values stay.
      std::reverse(data.points.begin(), data.points.end());
      std::reverse(data.weights.begin(), data.weights.end());
    }
    data.applyTo(curve);
    double low = std::min(from, to);
    double high = std::max(from, to);
    // Brings the wanted piece next to the surface's own range. A limit that misses the envelope by
    // no more than 1e-10 is snapped to it; anything further is moved by whole periods.
    if (varyingClosed && varyingEnvelope.isBounded()) {
      const double envLow = varyingEnvelope.lowerBound();
      const double envHigh = varyingEnvelope.upperBound();
      const double length = varyingEnvelope.length();
      if (low < envLow) {
        if (envLow - low <= kEqualParam) {
          low = envLow;
        } else {
          const double moved = movedUp(low, envLow, length);
          // Both ends move by the same amount, so the piece keeps its length. With an envelope of
          // 0 to 10, the piece -3 to 4 becomes 7 to 14.
          high += moved - low;
          low = moved;
        }
      } else if (high > envHigh) {
        if (high - envHigh <= kEqualParam) {
          high = envHigh;
        } else {
          const double moved = movedDown(high, envHigh, length);
          low += moved - high;
          high = moved;
        }
      }
    }
    OdGeInterval own;
    curve.getInterval(own);
    // The moved piece can still cross the seam. In the example 14 lies beyond 10, so the curve is
    // repeated to cover -10 to 20 and the piece can be cut out in one part.
    if (varyingClosed &&
        (low < own.lowerBound() - kEqualParam || high > own.upperBound() + kEqualParam)) {
      extendOverThreePeriods(curve);
      curve.getInterval(own);
    }
    // Lengths are compared, not ends. When they agree the whole curve is already the wanted piece
    // and no split is made.
    if (std::fabs((high - low) - own.length()) > kEqualParam) {
      // The first cut leaves the part from low upwards, in which high is still a valid place for
      // the second cut.
      keepPiece(curve, low, true);
      keepPiece(curve, high, false);
    }
    NurbsData result(curve);
    if (m_summary.count() > 0 && result.knots.length() > 0) {
      const double summaryLow = m_summary.firstKnot();
      const double summaryHigh = m_summary.lastKnot();
      const double knotLow = result.knots.startParam();
      const double knotHigh = result.knots.endParam();
      // A curve of the same length as the summary but with another start is shifted onto it: knots
      // 0 to 5 with a summary of 10 to 15 become 10 to 15. With different lengths the knots stay
      // as they are.
      if (std::fabs((knotHigh - knotLow) - (summaryHigh - summaryLow)) <= kEqualParam &&
          std::fabs(knotLow - summaryLow) > kEqualParam) {
        result.knots.setRange(summaryLow, summaryHigh);
      }
    }
    // Fills the existing curve object, so pointers to it remain valid and the next build call
    // returns at once. Weights are passed only for a rational curve.
    m_approximation->set(result.degree, result.knots, result.points,
                         result.rational ? result.weights : OdGeDoubleArray(), result.periodic);
    // The form word has to agree with whether weights were set just above.
    m_approximation->setFormWord(result.rational ? "nurbs" : "nubs");
    return true;
  } catch (const OdError&) {
    return false;
  }
}

bool Int_cur::curveOnSurfaceConstruction(const OdGeNurbCurve2d& pcurve,
                                         const SurfaceDef& surface) const {
  m_curveOnSurface.reset();
  try {
    const std::unique_ptr<OdGeSurface> geSurface(surface.createGeSurface());
    if (!geSurface)
      return false;
    auto curve = std::make_unique<OdGeSurfaceCurve2dTo3d>(pcurve, *geSurface);
    OdGeInterval interval;
    curve->getInterval(interval);
    // The construction is accepted only if it is bounded and both ends match the stored knot
    // summary within 1e-10. Otherwise nothing is cached and the build reports failure.
    if (!interval.isBounded() ||
        std::fabs(interval.lowerBound() - m_summary.firstKnot()) > kEqualParam ||
        std::fabs(interval.upperBound() - m_summary.lastKnot()) > kEqualParam)
      return false;
    m_curveOnSurface = std::move(curve);
    return true;
  } catch (const OdError&) {
    return false;
  }
}

} // namespace ACIS
