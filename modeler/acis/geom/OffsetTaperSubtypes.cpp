/*
 * Reads, writes and evaluates spline surfaces defined from other geometry: offsets of a progenitor
 * surface, and tapers built from an edge curve and the normals of a face. A read puts the defaults
 * back, then takes fields in the order the stream version sets; the matching write repeats that
 * order, so the two must change together. From 500 the common part of Spl_sur belongs to the
 * record, while below 500 the ranges are stored directly. Derived tapers place their own fields
 * after those of the base taper. Without a full stored approximation an offset is rebuilt from its
 * progenitor, whereas the plain taper tries its own sweep before the stored surface.
 */
#include "modeler/acis/geom/OffsetTaperSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace ACIS {

namespace {

// Stream versions at which a record gains, loses or moves a field, or its subtype name changes.
// Read, write and subtypeName share them, which keeps a name and the layout behind it in step.
constexpr OdInt32 kLongNames = 21200;
constexpr OdInt32 kFlagVersion = 21500;
constexpr OdInt32 kSecondFlagVersion = 21600;
constexpr OdInt32 kLevelVersion = 500;
constexpr OdInt32 kSecondReverseVersion = 202;
constexpr OdInt32 kTaperDirectionVersion = 300;
constexpr OdInt32 kEdgeTaperVersion = 201;
constexpr OdInt32 kRuledModeVersion = 600;
constexpr double kIntervalTolerance = 1e-12;
constexpr double kKnotTolerance = 1e-9;
// A divisor no larger than this in size counts as zero in taperSweep and is not inverted.
constexpr double kDivisorTolerance = 1e-10;
constexpr double kPi = 3.14159265358979323846;

// Throws for a null object before anything of it is written, since a reader expects a definition
// at this place and would take the next field for it.
template <class T>
void writeOwned(const std::unique_ptr<T>& object, AUXStreamOut& out) {
  if (!object)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*object, out);
}

// The surface's NURBS form over the ranges; false where it has none (or fails making one).
bool nurbsForm(const SurfaceDef& surface, const OdGeInterval& u, const OdGeInterval& v,
               OdGeNurbSurface& result) {
  // An OdError counts as "no NURBS form", so callers can fall back to another route. Unbounded
  // ranges may be passed in; a surface that can't be converted over them gives false.
  try {
    return surface.toNurbs(result, u, v);
  } catch (const OdError&) {
    return false;
  }
}

// The control net mirrored in u: row i trades places with row nU - 1 - i.
void reverseInU(OdGeNurbSurface& surface) {
  int degreeU = 0;
  int degreeV = 0;
  int propsU = 0;
  int propsV = 0;
  int countU = 0;
  int countV = 0;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeKnotVector knotsU;
  OdGeKnotVector knotsV;
  surface.getDefinition(degreeU, degreeV, propsU, propsV, countU, countV, points, weights, knotsU,
                        knotsV);
  // Points are stored row by row with countV points to a row, and the order within a row is kept.
  // With countU 3 and countV 2 the old indices come out as 4, 5, 2, 3, 0, 1.
  OdGePoint3dArray mirrored;
  OdGeDoubleArray mirroredWeights;
  for (int i = countU - 1; i >= 0; --i)
    for (int j = 0; j < countV; ++j) {
      mirrored.append(points[i * countV + j]);
      // Weights move with their points; a surface without weights keeps an empty array.
      if (!weights.isEmpty())
        mirroredWeights.append(weights[i * countV + j]);
    }
  surface.set(degreeU, degreeV, propsU, propsV, countU, countV, mirrored, mirroredWeights, knotsU,
              knotsV);
}

} // namespace

// --- Off_spl_sur ------------------------------------------------------------------------------

Off_spl_sur::Off_spl_sur(File* file)
    : Spl_sur(file), offsetRangeU(kIntervalTolerance), offsetRangeV(kIntervalTolerance),
      reverse1(false), reverse2(true) {}

Off_spl_sur::~Off_spl_sur() = default;

// Takes the progenitor's own ranges and, if either is unbounded, the parameter envelope of its
// NURBS form. When there is no such form the ranges stay unbounded, and write and
// copyApproximationTo test for that. The progenitor must be set before the call.
void Off_spl_sur::rangesFromProgenitor() {
  OdGeInterval u(kIntervalTolerance);
  OdGeInterval v(kIntervalTolerance);
  progenitor->getRanges(u, v);
  if (!u.isBounded() || !v.isBounded()) {
    OdGeNurbSurface surface;
    if (nurbsForm(*progenitor, u, v, surface))
      surface.getEnvelope(u, v);
  }
  offsetRangeU = u;
  offsetRangeV = v;
}

void Off_spl_sur::read(AUXStreamIn& in) {
  // Fields that a version lacks keep these defaults, also when the object is read a second time. A
  // version 201 record, for example, leaves reverse2 true and both flags false.
  progenitor.reset();
  distance = 0.0;
  offsetRangeU = OdGeInterval(kIntervalTolerance);
  offsetRangeV = OdGeInterval(kIntervalTolerance);
  reverse1.setValue(false);
  reverse2.setValue(true);
  flag1.setValue(false);
  flag2.setValue(false);
  const OdInt32 version = in.version();
  progenitor.reset(readSurfaceDef(file(), in));
  in.readDouble(distance);
  // Below 500 the record holds four bounds, lower and upper in u and then in v. Later records hold
  // none, so the ranges are derived from the progenitor just read.
  if (version < kLevelVersion) {
    double bounds[4] = {0.0, 0.0, 0.0, 0.0};
    for (double& bound : bounds)
      in.readDouble(bound);
    offsetRangeU = OdGeInterval(bounds[0], bounds[1], kIntervalTolerance);
    offsetRangeV = OdGeInterval(bounds[2], bounds[3], kIntervalTolerance);
  } else {
    rangesFromProgenitor();
  }
  in.readLogical(reverse1);
  if (version >= kSecondReverseVersion)
    in.readLogical(reverse2);
  if (version >= kFlagVersion)
    in.readLogical(flag1);
  if (version >= kSecondFlagVersion)
    in.readLogical(flag2);
  // The common part comes last and exists only from 500; older records end with the reverse
  // logicals.
  if (version >= kLevelVersion)
    Spl_sur::read(in);
}

void Off_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  writeOwned(progenitor, out);
  out.writeDouble(distance).writeNewline();
  if (version < kLevelVersion) {
    // These records need four finite bounds, so unbounded ranges are first replaced by the
    // envelope of the progenitor's NURBS form. The result goes into the members, so writing can
    // change the object.
    if (!offsetRangeU.isBounded() || !offsetRangeV.isBounded()) {
      OdGeInterval u(kIntervalTolerance);
      OdGeInterval v(kIntervalTolerance);
      progenitor->getRanges(u, v);
      OdGeNurbSurface surface;
      if (nurbsForm(*progenitor, u, v, surface))
        surface.getEnvelope(offsetRangeU, offsetRangeV);
    }
    out.writeDouble(offsetRangeU.lowerBound()).writeDouble(offsetRangeU.upperBound());
    out.writeDouble(offsetRangeV.lowerBound()).writeDouble(offsetRangeV.upperBound());
    out.writeNewline();
  }
  out.writeLogical(reverse1);
  if (version >= kSecondReverseVersion)
    out.writeLogical(reverse2);
  if (version >= kFlagVersion)
    out.writeLogical(flag1);
  if (version >= kSecondFlagVersion)
    out.writeLogical(flag2);
  out.writeNewline();
  if (version >= kLevelVersion)
    Spl_sur::write(out);
}

OdAnsiString Off_spl_sur::subtypeName(OdInt32 version) const {
  return OdAnsiString(version >= kLongNames ? "off_spl_sur" : "offsur");
}

void Off_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Off_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

bool Off_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // A full approximation is used as stored. At other levels the surface is computed by offsetting
  // the progenitor, and the target may already be altered when false is returned.
  if (approxLevel().value() == kFull)
    return Spl_sur::copyApproximationTo(target);
  // A progenitor that is a spline surface may lead back to this one: the cycle has no surface.
  if (!progenitor || m_evaluating)
    return false;
  // Sets the mark for the duration of the call and clears it on each way out, exceptions included.
  // A mark left set would make later evaluations fail as if they were cycles.
  struct Guard {
    explicit Guard(bool& flag) : flag(flag) { flag = true; }
    ~Guard() { flag = false; }
    bool& flag;
  } guard(m_evaluating);

  OdGeInterval u(kIntervalTolerance);
  OdGeInterval v(kIntervalTolerance);
  progenitor->getRanges(u, v);
  OdGeNurbSurface surface;
  if (nurbsForm(*progenitor, u, v, surface)) {
    static_cast<OdGeNurbSurface&>(target) = surface;
    if (!target.offset(distance))
      return false;
  } else {
    // The one case handled without a NURBS form over the natural ranges is an elliptical cylinder
    // with a summary. The summary bounds it in u and a full turn from -pi to pi bounds it in v,
    // which makes a conversion possible.
    if (progenitor->surfaceType() != kEllipCylinder || approxLevel().value() != kSummary)
      return false;
    OdGeInterval summaryU(kIntervalTolerance);
    OdGeInterval summaryV(kIntervalTolerance);
    summaryRanges(summaryU, summaryV);
    const OdGeInterval aroundU(summaryU.lowerBound(), summaryU.upperBound(), kIntervalTolerance);
    const OdGeInterval aroundV(-kPi, kPi, kIntervalTolerance);
    if (!nurbsForm(*progenitor, aroundU, aroundV, surface))
      return false;
    static_cast<OdGeNurbSurface&>(target) = surface;
    if (!target.offset(distance))
      return false;
    // The net is mirrored after the offset, and the u knots are then set to the summary's bounds
    // again, so the direction changes but the parameter range does not.
    if (reverse1.value()) {
      try {
        reverseInU(target);
      } catch (const OdError&) {
        return false;
      }
      target.setUKnotRange(aroundU.lowerBound(), aroundU.upperBound());
    }
  }
  // Rescales the knots to the recorded ranges without moving control points. If either range is
  // unbounded, both directions keep the ranges they were built with.
  if (offsetRangeU.isBounded() && offsetRangeV.isBounded()) {
    target.setUKnotRange(offsetRangeU.lowerBound(), offsetRangeU.upperBound());
    target.setVKnotRange(offsetRangeV.lowerBound(), offsetRangeV.upperBound());
  }
  return true;
}

// --- Taper_spl_sur ----------------------------------------------------------------------------

Taper_spl_sur::Taper_spl_sur(File* file) : Spl_sur(file) {}

Taper_spl_sur::~Taper_spl_sur() = default;

void Taper_spl_sur::read(AUXStreamIn& in) {
  // The reset must precede the base read, which may fill ranges and closure itself. The defaults
  // of normalFactor and divisor also matter later: from 300 this method doesn't read them, and
  // taperSweep then works with -1.0 and 0.0.
  edgeCurve.reset();
  faceSurface.reset();
  value = 0.0;
  drawDirection = OdGeVector3d();
  normalFactor = -1.0;
  divisor = 0.0;
  setRangeU(OdGeInterval(kIntervalTolerance));
  setRangeV(OdGeInterval(kIntervalTolerance));
  closureU.setValue(0);
  discontinuityU.clear();
  discontinuityV.clear();
  const OdInt32 version = in.version();
  faceSurface.reset(readSurfaceDef(file(), in));
  edgeCurve.reset(readCurveDef(file(), in));
  // Below 300 the direction, factor and divisor stand here, before the ranges. From 300 they are
  // left to Edge_taper_spl_sur, which reads them after the common part.
  if (version < kTaperDirectionVersion)
    in.readVector(drawDirection).readDouble(normalFactor).readDouble(divisor);
  if (version >= kLevelVersion) {
    pcurve.read(in);
    in.readDouble(value);
    Spl_sur::read(in);
    // A summary carries ranges in place of a full surface; they are copied over because taperSweep
    // needs bounded ranges.
    if (approxLevel().value() == kSummary) {
      OdGeInterval u(kIntervalTolerance);
      OdGeInterval v(kIntervalTolerance);
      summaryRanges(u, v);
      setRangeU(u);
      setRangeV(v);
    }
  } else {
    // Before 500 ranges and u closure are stored directly, and discontinuities follow from 300.
    // Version 250 thus ends at the closure, while version 400 goes on with two discontinuity
    // records.
    OdGeInterval u(kIntervalTolerance);
    OdGeInterval v(kIntervalTolerance);
    in.readInterval(u).readInterval(v);
    setRangeU(u);
    setRangeV(v);
    OdInt32 closure = 0;
    in.readLong(closure);
    closureU.setValue(closure);
    if (version >= kTaperDirectionVersion) {
      discontinuityU.read(in);
      discontinuityV.read(in);
    }
  }
}

void Taper_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  writeOwned(faceSurface, out);
  out.writeNewline();
  writeOwned(edgeCurve, out);
  out.writeNewline();
  if (version < kTaperDirectionVersion) {
    out.writeVector(drawDirection).writeDouble(normalFactor).writeDouble(divisor);
    out.writeNewline();
  }
  if (version >= kLevelVersion) {
    pcurve.write(out);
    out.writeDouble(value).writeNewline();
    Spl_sur::write(out);
  } else {
    out.writeInterval(rangeU()).writeInterval(rangeV());
    out.writeLong(closureU.value()).writeNewline();
    if (version >= kTaperDirectionVersion) {
      discontinuityU.write(out);
      discontinuityV.write(out);
    }
  }
}

OdAnsiString Taper_spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("tapersur");
}

bool Taper_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // taperSweep first touches the target when it sets the finished net, so an earlier failure
  // leaves it unchanged for the stored approximation.
  return taperSweep(target) || Spl_sur::copyApproximationTo(target);
}

// Builds a surface that is cubic in u and linear in v. Points sampled on the edge curve are moved
// to the lower and the upper v bound, a curve is fitted through each row, and the two curves
// become the sides of the net. Missing input, unbounded ranges or a failed fit give false.
bool Taper_spl_sur::taperSweep(BS3_Surface& target) const {
  if (!edgeCurve || !faceSurface || !rangeU().isBounded() || !rangeV().isBounded())
    return false;
  try {
    const std::unique_ptr<OdGeCurve3d> curve(edgeCurve->createGeCurve(rangeU()));
    if (!curve)
      return false;
    OdGePoint3dArray samples;
    curve->getSamplePoints(rangeU().lowerBound(), rangeU().upperBound(), 0.0, samples, nullptr);
    if (samples.length() < 2)
      return false;
    // The face normal comes from its NURBS form; a face that has none (an unbounded plane)
    // answers from its own surface.
    OdGeNurbSurface nurbs;
    const bool hasNurbs = nurbsForm(*faceSurface, OdGeInterval(kIntervalTolerance),
                                    OdGeInterval(kIntervalTolerance), nurbs);
    const OdGeSurface* face = hasNurbs ? &nurbs : faceSurface->geSurface();
    if (face == nullptr)
      return false;
    // A point moves by (drawDirection * a - normal * b) * v. Divisor 0.5 and normalFactor 0.25
    // give a = 2 and b = 0.5. With the defaults 0.0 and -1.0, a is 0 and b is -1, so the point
    // moves along the face normal by v.
    double a = divisor;
    double b = normalFactor;
    if (std::fabs(divisor) > kDivisorTolerance) {
      a = 1.0 / divisor;
      b = normalFactor / divisor;
    }
    OdGeVector3dArray normals;
    for (const OdGePoint3d& point : samples) {
      // The sample need not lie exactly on the NURBS form, so its closest parameter is used there;
      // the face's own surface is asked for the parameter directly.
      const OdGePoint2d param = hasNurbs ? nurbs.closestParamTo(point) : face->paramOf(point);
      OdGeVector3dArray derivatives;
      OdGeVector3d normal;
      face->evalPoint(param, 1, derivatives, normal);
      normals.append(normal);
    }
    const double bounds[2] = {rangeV().lowerBound(), rangeV().upperBound()};
    OdGeNurbCurve3d rows[2];
    for (int row = 0; row < 2; ++row) {
      OdGePoint3dArray moved;
      for (unsigned i = 0; i < samples.length(); ++i)
        moved.append(samples[i] + (drawDirection * a - normals[i] * b) * bounds[row]);
      // Zero end tangents: the ends are left free.
      rows[row].setFitData(3, moved);
    }
    // Both rows must have the same number of control points, because the net pairs them index by
    // index.
    const int count = rows[0].numControlPoints();
    if (count < 2 || rows[1].numControlPoints() != count)
      return false;
    OdGePoint3dArray net;
    // The net is ordered with v running fastest, so row r of control point i lands at index 2 * i
    // + r.
    for (int i = 0; i < count; ++i) {
      net.append(rows[0].controlPointAt(i));
      net.append(rows[1].controlPointAt(i));
    }
    const OdGeKnotVector& fitted = rows[0].knots();
    const double first = fitted.startParam();
    const double span = fitted.endParam() - first;
    // Written as a negation so that a NaN span is rejected too; the span is a divisor below.
    if (!(span > 0.0))
      return false;
    const double lower = rangeU().lowerBound();
    const double scale = (rangeU().upperBound() - lower) / span;
    OdGeDoubleArray knotsU;
    // Maps the fitted knots linearly onto the u range. With fitted knots from 0 to 1 and a range
    // from 2 to 6 the scale is 4, and knot 0.5 becomes 4. The first row's knots serve both rows.
    for (OdInt32 i = 0; i < fitted.length(); ++i)
      knotsU.append(lower + (fitted[i] - first) * scale);
    // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots, so each bound appears twice.
    OdGeDoubleArray knotsV;
    knotsV.append(bounds[0]);
    knotsV.append(bounds[0]);
    knotsV.append(bounds[1]);
    knotsV.append(bounds[1]);
    target.set(rows[0].degree(), 1, 0, 0, count, 2, net, OdGeDoubleArray(),
               OdGeKnotVector(knotsU, kKnotTolerance), OdGeKnotVector(knotsV, kKnotTolerance));
    // Confirms that the target really took the net before success is reported.
    return target.numControlPointsInU() == count;
  } catch (const OdError&) {
    return false;
  }
}

// --- Under_Taper_spl_sur ----------------------------------------------------------------------

void Under_Taper_spl_sur::read(AUXStreamIn& in) {
  taperFlag.setValue(false);
  Taper_spl_sur::read(in);
  // The flag follows the whole taper record and exists from 300, the same version at which the
  // subtype name stops being "tapersur".
  if (in.version() >= kTaperDirectionVersion)
    in.readLogical(taperFlag);
}

void Under_Taper_spl_sur::write(AUXStreamOut& out) {
  Taper_spl_sur::write(out);
  if (out.version() >= kTaperDirectionVersion)
    out.writeLogical(taperFlag);
}

OdAnsiString Under_Taper_spl_sur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("ortho_spl_sur");
  return OdAnsiString(version >= kTaperDirectionVersion ? "orthosur" : "tapersur");
}

void Under_Taper_spl_sur::readExtra(AUXStreamIn& in) {
  in.readLogical(flag());
}

void Under_Taper_spl_sur::writeExtra(AUXStreamOut& out) {
  out.writeLogical(flag());
}

// --- Edge tapers ------------------------------------------------------------------------------

void Edge_taper_spl_sur::read(AUXStreamIn& in) {
  drawDirection = OdGeVector3d();
  taperFlag.setValue(false);
  // The base read resets the direction, factor and divisor, so the values stored from 300 can be
  // read only after it. Below 300 the base has already read them from their earlier place.
  Taper_spl_sur::read(in);
  const OdInt32 version = in.version();
  if (version >= kFlagVersion)
    in.readLogical(taperFlag);
  if (version >= kTaperDirectionVersion)
    in.readVector(drawDirection).readDouble(normalFactor).readDouble(divisor);
}

void Edge_taper_spl_sur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // Below 201 the approximation is written alone with its ranges, and no taper field may follow.
  // The derived subtypes name such a record "exactsur".
  if (version < kEdgeTaperVersion) {
    writeWithApproximationRanges(out);
    return;
  }
  Taper_spl_sur::write(out);
  if (version >= kFlagVersion)
    out.writeLogical(taperFlag);
  if (version >= kTaperDirectionVersion) {
    out.writeVector(drawDirection).writeDouble(normalFactor).writeDouble(divisor);
    out.writeNewline();
  }
}

bool Edge_taper_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // Goes straight to the stored approximation and so bypasses the sweep that Taper_spl_sur tries
  // first.
  return Spl_sur::copyApproximationTo(target);
}

OdAnsiString Swept_taper_spl_sur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("swept_tpr_spl_sur");
  return OdAnsiString(version >= kEdgeTaperVersion ? "swepttapersur" : "exactsur");
}

void Ruled_taper_spl_sur::read(AUXStreamIn& in) {
  // Records below 600 have no mode and keep 1.
  ruledMode = 1;
  Edge_taper_spl_sur::read(in);
  if (in.version() >= kRuledModeVersion)
    in.readLong(ruledMode);
}

void Ruled_taper_spl_sur::write(AUXStreamOut& out) {
  Edge_taper_spl_sur::write(out);
  if (out.version() >= kEdgeTaperVersion && out.version() >= kRuledModeVersion)
    out.writeLong(ruledMode);
}

OdAnsiString Ruled_taper_spl_sur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("ruled_tpr_spl_sur");
  return OdAnsiString(version >= kEdgeTaperVersion ? "ruledtapersur" : "exactsur");
}

} // namespace ACIS
