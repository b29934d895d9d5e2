/*
 * Turns the parameters of a tapered helix into spline geometry, and reads and writes the curve and
 * surface records that hold them. Both classes go through sampleHelix: the surface sweeps the two
 * ends of a straight profile when its approximation is asked for, while the curve rebuilds its
 * approximation each time it is read or set. The stream version picks the layout written and the
 * subtype name together. A version too old for the helix gets an exact surface or a law curve
 * instead.
 */
#include "modeler/acis/geom/HelixSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/NullSurfaceDef.h"

#include "runtime/objects/OdError.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

namespace ACIS {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kIntervalTolerance = 1e-12;
// From this version the surface is stored as a helix, and the curve record also carries its unit
// axis, two surfaces and two pcurves. The curve's read, write and subtypeName must all switch at
// the same value.
constexpr OdInt32 kLongNames = 21200;
constexpr OdInt32 kHelixCurveVersion = 20800;
// Twenty samples a turn: a million samples are far beyond any real helix.
constexpr double kMaxSamples = 1e6;

// The helix's samples: for each profile point (outer) n control points; the cubic knot vector
// over [t0, t1]. False, leaving the outputs empty, when the range is not increasing and finite or
// needs more samples than kMaxSamples.
bool sampleHelix(const OdGePoint3d& centre, const OdGeVector3d& radialAxis,
                 const OdGeVector3d& secondAxis, const OdGeVector3d& axis, double taper, double t0,
                 double t1, const OdGePoint3d* profile, int profileCount, OdGePoint3dArray& points,
                 OdGeKnotVector& knots) {
  points.clear();
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0))
    return false;
  const double turns = 20.0 * (t1 - t0) / kTwoPi;
  // Tested before the cast to int below, which is undefined for a value out of range. The negated
  // form also refuses infinity, which t1 - t0 can overflow to even when both ends are finite.
  if (!(turns < kMaxSamples))
    return false;
  // Whole turns computed in floating point may fall a hair short of their count.
  const int n = std::max(10, static_cast<int>(std::trunc(turns + 1e-9)));
  const double radius = radialAxis.length();
  // With a zero radius there is no outward direction; the zero vector avoids the division, and
  // growth is zero then as well.
  const OdGeVector3d unitRadial = radius > 0.0 ? radialAxis / radius : OdGeVector3d();
  // The helix turns from radialAxis towards secondAxis. Unless secondAxis points along axis x
  // radialAxis, that means rotating by -t.
  const double sign = axis.crossProduct(radialAxis).isCodirectionalTo(secondAxis) ? 1.0 : -1.0;
  points.resize(static_cast<OdUInt32>(n * profileCount));
  for (int i = 0; i < n; ++i) {
    const double t = t0 + (t1 - t0) * i / (n - 1);
    const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(sign * t, axis, centre);
    // One turn moves the point by the whole of axis, so its length is the pitch. Advance and
    // growth count from t = 0, not from t0: at t = pi, with radius 2 and taper 0.5, the point has
    // risen by half of axis and moved outward by 0.5.
    const OdGeVector3d advance = axis * (t / kTwoPi);
    const double growth = radius * taper * t / kTwoPi;
    OdGeVector3d outward = unitRadial;
    outward.transformBy(rotation);
    for (int p = 0; p < profileCount; ++p) {
      OdGePoint3d point = profile[p];
      point.transformBy(rotation);
      // Each profile point owns a run of n entries: with n = 20 the second one starts at index 20.
      points[static_cast<OdUInt32>(p * n + i)] = point + advance + outward * growth;
    }
  }
  // Clamped cubic knots: four at t0, n - 4 evenly spaced inside, then t1 up to the n + 4 that n
  // control points of degree 3 need. One full turn gives n = 20, so 16 inner knots and 24 in all.
  // The repeated ends make the curve start and finish on the first and last samples.
  OdGeDoubleArray values;
  for (int j = 0; j < 4; ++j)
    values.append(t0);
  for (int j = 1; j <= n - 4; ++j)
    values.append(t0 + j * (t1 - t0) / (n - 3));
  while (static_cast<int>(values.length()) < n + 4)
    values.append(t1);
  knots = OdGeKnotVector(values, 1e-9);
  return true;
}

} // namespace

// --- Helix_spl_line ---------------------------------------------------------------------------

Helix_spl_line::Helix_spl_line(File* file) : Spl_sur(file), range3(kIntervalTolerance) {
  setRecordSubtypeNumber(defaultSubtypeNumber());
}

Helix_spl_line::~Helix_spl_line() = default;

// Takes the fields in the order write puts them out from version 21200 on; a change to one needs
// the same change in the other. Surfaces and taper are dropped first, so a read that throws
// part-way does not leave the old ones behind.
void Helix_spl_line::read(AUXStreamIn& in) {
  surface1.reset();
  surface2.reset();
  taper = 0.0;
  OdGeInterval u(kIntervalTolerance);
  OdGeInterval v(kIntervalTolerance);
  in.readInterval(u).readInterval(v).readInterval(range3);
  setRangeU(u);
  setRangeV(v);
  in.readPosition(centre);
  in.readVector(radialAxis).readVector(secondAxis).readVector(axis);
  in.readDouble(taper);
  in.readVector(vector5);
  surface1.reset(readSurfaceDef(file(), in));
  surface2.reset(readSurfaceDef(file(), in));
  pcurve1.read(in);
  pcurve2.read(in);
  in.readVector(profileDirection);
}

void Helix_spl_line::write(AUXStreamOut& out) {
  // Older files cannot carry the helix: they get the surface it makes, under "exactsur".
  if (out.version() < kLongNames) {
    // Without an approximation there is nothing to store under the older name, so this throws
    // before the method writes anything itself.
    if (!makeApproximationFull())
      throw ABException(ABException::kUnresolved);
    writeWithApproximationRanges(out);
    return;
  }
  out.writeInterval(rangeU()).writeNewline();
  out.writeInterval(rangeV()).writeNewline();
  out.writeInterval(range3).writeNewline();
  out.writePosition(centre).writeNewline();
  out.writeVector(radialAxis).writeNewline();
  out.writeVector(secondAxis).writeNewline();
  out.writeVector(axis).writeNewline();
  out.writeDouble(taper).writeNewline();
  out.writeVector(vector5).writeNewline();
  writeNamedObject(surface1, out);
  writeNamedObject(surface2, out);
  pcurve1.write(out);
  pcurve2.write(out);
  out.writeNewline();
  out.writeVector(profileDirection);
}

OdAnsiString Helix_spl_line::subtypeName(OdInt32 version) const {
  return OdAnsiString(version >= kLongNames ? "helix_spl_line" : "exactsur");
}

OdInt32 Helix_spl_line::defaultSubtypeNumber() const {
  return 21201;
}

// A ruled surface: degree 1 in u between the helices through the two profile ends, degree 3 in v
// along them. Both ranges must be bounded, since u limits the profile and v the turning.
bool Helix_spl_line::copyApproximationTo(BS3_Surface& target) const {
  const OdGeInterval& u = rangeU();
  const OdGeInterval& v = rangeV();
  if (!u.isBounded() || !v.isBounded())
    return false;
  const OdGeVector3d unitAxis = axis.isZeroLength() ? OdGeVector3d() : axis.normal();
  const OdGePoint3d start = centre + radialAxis;
  // The x and y parts scale with the lengths of radialAxis and secondAxis, while z is a plain
  // distance along the axis. With a radius of 2, a profileDirection of (1, 0, 0) and u from 0 to
  // 1, the profile runs from radius 2 to radius 4.
  const OdGeVector3d direction = radialAxis * profileDirection.x + secondAxis * profileDirection.y +
                                 unitAxis * profileDirection.z;
  const OdGePoint3d profile[2] = {start + direction * u.lowerBound(),
                                  start + direction * u.upperBound()};
  OdGePoint3dArray points;
  OdGeKnotVector vKnots;
  if (!sampleHelix(centre, radialAxis, secondAxis, axis, taper, v.lowerBound(), v.upperBound(),
                   profile, 2, points, vKnots))
    return false;
  // Two control points of degree 1 need four knots, so each end of the u range appears twice.
  OdGeDoubleArray uValues;
  for (double value : {u.lowerBound(), u.lowerBound(), u.upperBound(), u.upperBound()})
    uValues.append(value);
  // sampleHelix chooses the sample count itself, so it is recovered here from the two equal runs.
  const int n = static_cast<int>(points.length()) / 2;
  try {
    target.set(1, 3, 0, 0, 2, n, points, OdGeDoubleArray(), OdGeKnotVector(uValues, 1e-9), vKnots);
  } catch (const OdError&) {
    return false;
  }
  return true;
}

// --- Helix_int_cur ----------------------------------------------------------------------------

Helix_int_cur::Helix_int_cur(File* file) : Int_cur(file) {
  restoreDefaults();
}

Helix_int_cur::~Helix_int_cur() = default;

// The default range is unbounded, so buildCurve makes no curve from these values until a real
// range is given.
void Helix_int_cur::restoreDefaults() {
  m_centre = OdGePoint3d();
  m_radialAxis = OdGeVector3d(1, 0, 0);
  m_secondAxis = OdGeVector3d(0, 1, 0);
  m_axis = OdGeVector3d(0, 0, 1);
  m_unitAxis = OdGeVector3d(0, 0, 1);
  m_taper = 0.0;
  m_helixRange = OdGeInterval(kIntervalTolerance);
}

// Returns quietly without a curve when the range is unbounded or sampleHelix refuses it. Callers
// clear the approximation first, so that a curve from earlier parameters cannot remain.
void Helix_int_cur::buildCurve() {
  const OdGePoint3d start = m_centre + m_radialAxis;
  OdGePoint3dArray points;
  OdGeKnotVector knots;
  if (!m_helixRange.isBounded() ||
      !sampleHelix(m_centre, m_radialAxis, m_secondAxis, m_axis, m_taper, m_helixRange.lowerBound(),
                   m_helixRange.upperBound(), &start, 1, points, knots))
    return;
  setApproximation(new BS3_Curve(OdGeNurbCurve3d(3, knots, points, OdGeDoubleArray())), true);
}

void Helix_int_cur::setHelix(const OdGePoint3d& centre, const OdGeVector3d& radialAxis,
                             const OdGeVector3d& secondAxis, const OdGeVector3d& axis, double taper,
                             const OdGeInterval& range) {
  m_centre = centre;
  m_radialAxis = radialAxis;
  m_secondAxis = secondAxis;
  m_axis = axis;
  // A zero axis has no direction to normalize; it keeps a zero unit axis and gives a curve without
  // advance.
  m_unitAxis = axis.isZeroLength() ? OdGeVector3d() : axis.normal();
  m_taper = taper;
  m_helixRange = range;
  clearApproximation();
  buildCurve();
}

void Helix_int_cur::read(AUXStreamIn& in) {
  clearApproximation();
  setSurface1(nullptr, false);
  setSurface2(nullptr, false);
  restoreDefaults();
  const OdInt32 version = in.version();
  readNumber(in, 20900);
  in.readInterval(m_helixRange);
  in.readPosition(m_centre);
  in.readVector(m_radialAxis).readVector(m_secondAxis).readVector(m_axis);
  in.readDouble(m_taper);
  if (version >= kLongNames) {
    in.readVector(m_unitAxis);
    setSurface1(readSurfaceDef(file(), in), true);
    setSurface2(readSurfaceDef(file(), in), true);
    pcurve1.read(in);
    pcurve2.read(in);
  } else {
    // Older records hold no surfaces. Null surfaces take their place because write needs both to
    // be present from version 21200 on.
    setSurface1(new Null_surfaceDef(file()), true);
    setSurface2(new Null_surfaceDef(file()), true);
    m_unitAxis = m_axis.isZeroLength() ? OdGeVector3d() : m_axis.normal();
  }
  buildCurve();
}

void Helix_int_cur::write(AUXStreamOut& out) {
  const OdInt32 version = out.version();
  // Below 20800 the whole record is that of an equivalent law curve, which is why subtypeName
  // answers "lawintcur" for the same versions.
  if (version < kHelixCurveVersion) {
    const std::unique_ptr<Law_int_cur> law(lawCurveFromHelix(nullptr, *this));
    law->write(out);
    return;
  }
  writeNumber(out);
  out.writeInterval(m_helixRange).writeNewline();
  out.writePosition(m_centre).writeNewline();
  out.writeVector(m_radialAxis).writeNewline();
  out.writeVector(m_secondAxis).writeNewline();
  out.writeVector(m_axis).writeNewline();
  out.writeDouble(m_taper).writeNewline();
  if (version >= kLongNames) {
    out.writeVector(m_unitAxis).writeNewline();
    SurfaceDef* first = const_cast<SurfaceDef*>(surface1());
    SurfaceDef* second = const_cast<SurfaceDef*>(surface2());
    if (first == nullptr || second == nullptr)
      throw ABException(ABException::kUnresolved);
    writeNamedObject(*first, out);
    out.writeNewline();
    writeNamedObject(*second, out);
    out.writeNewline();
    pcurve1.write(out);
    out.writeNewline();
    pcurve2.write(out);
    out.writeNewline();
  }
}

// The three names match the three layouts of write: 20700 gives "lawintcur", 21000 gives
// "helixintcur" without surfaces or pcurves, and 21200 gives the full "helix_int_cur".
OdAnsiString Helix_int_cur::subtypeName(OdInt32 version) const {
  if (version >= kLongNames)
    return OdAnsiString("helix_int_cur");
  return OdAnsiString(version >= kHelixCurveVersion ? "helixintcur" : "lawintcur");
}

} // namespace ACIS
