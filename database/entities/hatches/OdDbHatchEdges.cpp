/*
 * Carries hatch boundary curves to and from DWG and DXF filers, with a reader for each writer that
 * takes the same fields in the same order. DWG fields have no tags, so meaning comes from order
 * alone, and both sides must make the same choices about width and optional parts. The DXF readers
 * test the group code before they take a value, through one step-or-push-back helper. The filer's
 * position is the only state that passes from one call to the next. Both formats share the helpers
 * that turn arc angles to the X axis, rebuild an ellipse's minor axis, decide whether bulges count
 * and drop a repeated closing vertex.
 */
#include "database/entities/hatches/OdDbHatchEdges.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

namespace {

constexpr double kKnotTolerance = 1e-9;
constexpr double kTwoPi = 6.283185307179586476925286766559;
// The limit itself does not count: a loop whose largest bulge is 5e-11 in size is written without
// bulges and comes back with straight segments.
constexpr double kBulgeTolerance = 1e-10;
// Bits each item read takes at least: a double (a bit double of DWG data takes 2), a 2D point
// (two raw doubles).
constexpr OdUInt32 kDoubleBits = 2;
constexpr OdUInt32 kPointBits = 128;

constexpr int kDxfPrecision = 16;

// Fit data travels beyond release 2007, never in the hatch's extended data.
bool hasFitData(OdDbDwgFiler* filer) {
  // The spline writer and reader both ask this, so they agree on whether a fit count follows the
  // control points. The comparison is strict: a filer at AC1021 itself carries no fit data.
  return !oddbHatchXDataFilerOf(filer) && filer->dwgVersion() > OdDb::kAC1021;
}

// The arc's angles count from its reference vector, in its own sense; the edge's from the X
// axis, so that the arc read back with the X axis lies where it did. The start in [0, 2pi), the
// end the start plus the absolute sweep.
void edgeAngles(const OdGeCircArc2d& arc, double& start, double& end) {
  const double offset = arc.refVec().angle();
  // A clockwise arc counts its angles clockwise, so turning to the X axis subtracts the offset.
  // With the reference vector at pi/2 and a start of 0, a counter-clockwise arc gets pi/2. A
  // clockwise one gets -pi/2, then 3pi/2, which counted clockwise from the X axis is the same
  // point.
  start = arc.isClockwise() ? arc.startAng() - offset : arc.startAng() + offset;
  // fmod keeps the sign of its first argument, so the result lies between -2pi and 2pi and a
  // single addition is enough to make it non-negative.
  start = std::fmod(start, kTwoPi);
  if (start < 0.0)
    start += kTwoPi;
  // The end is not wrapped and may pass 2pi: a start of 3pi/2 with a sweep of pi ends at 5pi/2.
  // Wrapping it would put the end before the start, and would shrink a full circle to nothing.
  end = start + std::fabs(arc.endAng() - arc.startAng());
}

// The minor axis of an edge's ellipse: left of the major axis counter-clockwise, else right.
OdGeVector2d minorAxisOf(const OdGeVector2d& major, bool counterClockwise) {
  // A major axis of (2, 0) gives (0, 2) counter-clockwise and (0, -2) clockwise. The result is as
  // long as the major axis, so it gives a direction only; the readers pass the minor radius
  // separately.
  return counterClockwise ? OdGeVector2d(-major.y, major.x) : OdGeVector2d(major.y, -major.x);
}

// Whether any bulge of the loop counts.
bool loopHasBulges(OdGeSegmentChain2d& chain) {
  bool withBulges = false;
  for (const double bulge : chain.bulges())
    withBulges = withBulges || std::fabs(bulge) > kBulgeTolerance;
  return withBulges;
}

// A closed loop holds its closing vertex once.
void dropClosingVertex(OdGeSegmentChain2d& loop) {
  OdGePoint2dArray& vertices = loop.vertices();
  OdGeDoubleArray& bulges = loop.bulges();
  const OdUInt32 count = vertices.length();
  // The closed flag must be set before this call, as both loop readers do; an open loop may end
  // where it began and keeps both vertices. A closed square given as five points, the last equal
  // to the first, is left with four. A single vertex is kept.
  if (count > 1 && loop.isClosed() && vertices[0].isEqualTo(vertices[count - 1])) {
    vertices.removeAt(count - 1);
    // The bulge goes with its vertex so that the two arrays stay parallel. A loop without bulges
    // has an empty array, from which nothing can be removed.
    if (bulges.length() == count)
      bulges.removeAt(count - 1);
  }
}

double readDxfDouble(OdDbDxfFiler* filer, int groupCode) {
  // The code has to be tested first: the test is what steps the filer onto the group whose value
  // is then read. Another code throws before anything is read.
  oddbDxfRequireGroup(filer, groupCode);
  return filer->readDouble();
}

OdGePoint2d readDxfPoint(OdDbDxfFiler* filer, int groupCode) {
  oddbDxfRequireGroup(filer, groupCode);
  OdGePoint2d point;
  filer->readPoint2d(point);
  return point;
}

OdGeVector2d readDxfVector(OdDbDxfFiler* filer, int groupCode) {
  oddbDxfRequireGroup(filer, groupCode);
  OdGeVector2d vector;
  filer->readVector2d(vector);
  return vector;
}

} // namespace

OdDbDwgFiler* oddbHatchXDataFilerOf(OdDbDwgFiler* filer) {
  if (!filer)
    return nullptr;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  if (classes.isNull())
    return nullptr;
  // The class is looked up by name on each call, so the answer follows what is registered at that
  // moment. A missing key gives a null pointer, which the cast keeps null for the test below.
  const OdRxObjectPtr found = classes->getByKey(OdString(u"HatchXDataFiler"));
  const OdRxClass* xdataClass = static_cast<const OdRxClass*>(found.get());
  // The protocol query serves only as a yes or no. The pointer returned is the caller's own filer,
  // with no ownership passed on.
  return xdataClass && !filer->queryProtocol(xdataClass).isNull() ? filer : nullptr;
}

// --- line ---

void oddbWriteHatchLineEdge(OdDbDwgFiler* filer, const OdGeLineSeg2d& line) {
  filer->writePoint2d(line.startPoint());
  filer->writePoint2d(line.endPoint());
}

void oddbReadHatchLineEdge(OdDbDwgFiler* filer, OdGeLineSeg2d& line) {
  // The points are read into locals because C++ does not fix the order in which function arguments
  // are evaluated. Two reads inside the call to set could swap start and end.
  const OdGePoint2d start = filer->readPoint2d();
  const OdGePoint2d end = filer->readPoint2d();
  line.set(start, end);
}

// --- circular arc ---

void oddbWriteHatchCircArcEdge(OdDbDwgFiler* filer, const OdGeCircArc2d& arc) {
  filer->writePoint2d(arc.center());
  filer->writeDouble(arc.radius());
  double start = 0.0;
  double end = 0.0;
  edgeAngles(arc, start, end);
  filer->writeDouble(start);
  filer->writeDouble(end);
  // The stored flag means counter-clockwise, the opposite of what the arc reports; the reader
  // negates it again when it sets the arc.
  filer->writeBool(!arc.isClockwise());
}

void oddbReadHatchCircArcEdge(OdDbDwgFiler* filer, OdGeCircArc2d& arc) {
  const OdGePoint2d center = filer->readPoint2d();
  const double radius = filer->readDouble();
  const double start = filer->readDouble();
  const double end = filer->readDouble();
  const bool counterClockwise = filer->readBool();
  // The original reference vector is not restored. An arc with its reference at pi/2 and a start
  // of 0 comes back with the X axis and a start of pi/2: the same curve, with different angle
  // values.
  arc.set(center, radius, start, end, OdGeVector2d::kXAxis, !counterClockwise);
}

// --- elliptical arc ---

void oddbWriteHatchEllipArcEdge(OdDbDwgFiler* filer, const OdGeEllipArc2d& arc) {
  filer->writePoint2d(arc.center());
  // The axis is normalized before scaling, so the vector's length is exactly the major radius
  // whatever length the axis had. Radii 5 and 3 along X are stored as (5, 0) and ratio 0.6; the
  // reader gets 5 from the length and 0.6 * 5 = 3.
  filer->writeVector2d(arc.majorAxis().normal() * arc.majorRadius());
  filer->writeDouble(arc.minorRadius() / arc.majorRadius());
  // The angles go out as the arc holds them, without the conversion by axis ratio that the DXF
  // form makes.
  filer->writeDouble(arc.startAng());
  filer->writeDouble(arc.endAng());
  filer->writeBool(!arc.isClockwise());
}

void oddbReadHatchEllipArcEdge(OdDbDwgFiler* filer, OdGeEllipArc2d& arc) {
  const OdGePoint2d center = filer->readPoint2d();
  const OdGeVector2d major = filer->readVector2d();
  const double ratio = filer->readDouble();
  const double start = filer->readDouble();
  const double end = filer->readDouble();
  const bool counterClockwise = filer->readBool();
  // This call to set takes no clockwise flag, so the sense of the arc is carried by the side on
  // which the minor axis lies.
  const OdGeVector2d minor = minorAxisOf(major, counterClockwise);
  const double length = major.length();
  arc.set(center, major, minor, length, ratio * length, start, end);
}

// --- spline ---

void oddbWriteHatchSplineEdge(OdDbDwgFiler* filer, const OdGeNurbCurve2d& spline) {
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint2dArray controlPoints;
  OdGeDoubleArray weights;
  spline.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  // The width of the degree depends on the filer, and the reader repeats this very test. If the
  // two differed, each field after the degree would be read from the wrong place.
  if (oddbHatchXDataFilerOf(filer))
    filer->writeInt16(OdInt16(degree));
  else
    filer->writeInt32(degree);
  filer->writeBool(rational);
  filer->writeBool(periodic);
  filer->writeInt32(knots.length());
  filer->writeInt32(OdInt32(controlPoints.length()));
  for (OdInt32 i = 0; i < knots.length(); ++i)
    filer->writeDouble(knots[i]);
  for (OdUInt32 i = 0; i < controlPoints.length(); ++i) {
    filer->writePoint2d(controlPoints[i]);
    if (rational)
      filer->writeDouble(i < weights.length() ? weights[i] : 1.0);
  }
  // Without fit data not even a zero count is written, so the reader must skip the count as well.
  if (!hasFitData(filer))
    return;
  const int fitCount = spline.fitPointCount();
  filer->writeInt32(fitCount);
  // A count of zero ends the edge: the tangents are written only after at least one fit point, and
  // the reader follows the same rule.
  if (fitCount == 0)
    return;
  for (int i = 0; i < fitCount; ++i) {
    OdGePoint2d point;
    spline.fitPointAt(i, point);
    filer->writePoint2d(point);
  }
  OdGeVector2d startTangent;
  OdGeVector2d endTangent;
  spline.fitTangents(startTangent, endTangent);
  filer->writeVector2d(startTangent);
  filer->writeVector2d(endTangent);
}

void oddbReadHatchSplineEdge(OdDbDwgFiler* filer, OdGeNurbCurve2d& spline) {
  OdGeKnotVector knots(kKnotTolerance);
  const int degree = oddbHatchXDataFilerOf(filer) ? filer->readInt16() : filer->readInt32();
  const bool rational = filer->readBool();
  const bool periodic = filer->readBool();
  const OdInt32 knotCount = filer->readInt32();
  const OdInt32 pointCount = filer->readInt32();
  // Both counts are checked before any array is sized by them. The sizes are lower bounds: a
  // rational control point counts as 128 + 2 = 130 bits, a plain one as 128.
  const OdUInt32 knotsRead = filer->checkedCount(knotCount, kDoubleBits);
  const OdUInt32 pointsRead =
      filer->checkedCount(pointCount, rational ? kPointBits + kDoubleBits : kPointBits);
  OdGeDoubleArray knotValues;
  knotValues.resize(knotsRead);
  for (OdUInt32 i = 0; i < knotsRead; ++i)
    knotValues[i] = filer->readDouble();
  knots.set(OdInt32(knotsRead), knotValues.isEmpty() ? nullptr : knotValues.asArrayPtr(),
            kKnotTolerance);
  OdGePoint2dArray controlPoints;
  OdGeDoubleArray weights;
  controlPoints.resize(pointsRead);
  // The weights stay empty for a curve that is not rational, and are handed to set that way.
  if (rational)
    weights.resize(pointsRead);
  for (OdUInt32 i = 0; i < pointsRead; ++i) {
    controlPoints[i] = filer->readPoint2d();
    if (rational)
      weights[i] = filer->readDouble();
  }
  OdGePoint2dArray fitPoints;
  OdGeVector2d startTangent;
  OdGeVector2d endTangent;
  if (hasFitData(filer)) {
    const OdUInt32 fitCount = filer->checkedCount(filer->readInt32(), kPointBits);
    // With no fit points there are no tangents in the data, and both vectors go to set as they
    // were constructed.
    if (fitCount != 0) {
      fitPoints.resize(fitCount);
      for (OdUInt32 i = 0; i < fitCount; ++i)
        fitPoints[i] = filer->readPoint2d();
      startTangent = filer->readVector2d();
      endTangent = filer->readVector2d();
    }
  }
  spline.set(degree, knots, controlPoints, weights, periodic, fitPoints, startTangent, endTangent);
}

// --- polyline loop ---

void oddbWriteHatchPolylineLoop(OdDbDwgFiler* filer, const OdGeSegmentChain2d& loop) {
  // The copy is needed because loopHasBulges takes a chain that is not const.
  OdGeSegmentChain2d chain(loop);
  const OdGePoint2dArray& vertices = chain.vertices();
  const OdGeDoubleArray& bulges = chain.bulges();
  const bool withBulges = loopHasBulges(chain);
  // Tested before the first write, so a loop that is refused leaves nothing half written. A short
  // bulge array does no harm when no bulge counts, since none is then written.
  if (withBulges && bulges.length() < vertices.length())
    throw OdError_InvalidIndex();
  filer->writeBool(withBulges);
  filer->writeBool(chain.isClosed());
  filer->writeInt32(OdInt32(vertices.length()));
  for (OdUInt32 i = 0; i < vertices.length(); ++i) {
    filer->writePoint2d(vertices[i]);
    if (withBulges)
      filer->writeDouble(bulges[i]);
  }
}

void oddbReadHatchPolylineLoop(OdDbDwgFiler* filer, OdGeSegmentChain2d& loop) {
  const bool withBulges = filer->readBool();
  const bool closed = filer->readBool();
  // Set before the vertices are read because dropClosingVertex, called last, acts only on a closed
  // loop.
  loop.setClosed(closed);
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), withBulges ? kPointBits + kDoubleBits : kPointBits);
  OdGePoint2dArray& vertices = loop.vertices();
  OdGeDoubleArray& bulges = loop.bulges();
  vertices.resize(count);
  // Sizing to zero also clears bulges the caller's loop may have held before.
  bulges.resize(withBulges ? count : 0);
  for (OdUInt32 i = 0; i < count; ++i) {
    vertices[i] = filer->readPoint2d();
    if (withBulges)
      bulges[i] = filer->readDouble();
  }
  dropClosingVertex(loop);
}

// --- DXF ---

bool oddbDxfNextGroupIs(OdDbDxfFiler* filer, int groupCode) {
  // The filer has to step onto a group to learn its code, so a mismatch is pushed back. A failed
  // test therefore consumes nothing and another code can be tried next; after a match the caller
  // reads the value.
  if (filer->nextItem() == groupCode)
    return true;
  filer->pushBackItem();
  return false;
}

void oddbDxfRequireGroup(OdDbDxfFiler* filer, int groupCode) {
  // On a mismatch the group has already been pushed back when the error is thrown.
  if (!oddbDxfNextGroupIs(filer, groupCode))
    throw OdError(eInvalidGroupCode);
}

void writeHatchLineEdge(OdDbDxfFiler* filer, const OdGeLineSeg2d& line) {
  filer->writePoint2d(10, line.startPoint(), kDxfPrecision);
  filer->writePoint2d(11, line.endPoint(), kDxfPrecision);
}

void readHatchLineEdge(OdDbDxfFiler* filer, OdGeLineSeg2d& line) {
  const OdGePoint2d start = readDxfPoint(filer, 10);
  const OdGePoint2d end = readDxfPoint(filer, 11);
  line.set(start, end);
}

void writeHatchArcEdge(OdDbDxfFiler* filer, const OdGeCircArc2d& arc) {
  double start = 0.0;
  double end = 0.0;
  // Uses the same angles as the DWG form, so the end is again the start plus the sweep and may
  // pass 2pi.
  edgeAngles(arc, start, end);
  filer->writePoint2d(10, arc.center(), kDxfPrecision);
  filer->writeDouble(40, arc.radius(), kDxfPrecision);
  filer->writeAngle(50, start, kDxfPrecision);
  filer->writeAngle(51, end, kDxfPrecision);
  filer->writeInt16(73, arc.isClockwise() ? 0 : 1);
}

void readHatchArcEdge(OdDbDxfFiler* filer, OdGeCircArc2d& arc) {
  const OdGePoint2d center = readDxfPoint(filer, 10);
  const double radius = readDxfDouble(filer, 40);
  oddbDxfRequireGroup(filer, 50);
  const double start = filer->readAngle();
  oddbDxfRequireGroup(filer, 51);
  const double end = filer->readAngle();
  oddbDxfRequireGroup(filer, 73);
  // Any value but 0 counts as counter-clockwise.
  const bool counterClockwise = filer->readInt16() != 0;
  arc.set(center, radius, start, end, OdGeVector2d::kXAxis, !counterClockwise);
}

void writeHatchEllipseEdge(OdDbDxfFiler* filer, const OdGeEllipArc2d& arc) {
  const double ratio = arc.minorRadius() / arc.majorRadius();
  filer->writePoint2d(10, arc.center(), kDxfPrecision);
  filer->writeVector2d(11, arc.majorAxis().normal() * arc.majorRadius(), kDxfPrecision);
  filer->writeDouble(40, ratio, kDxfPrecision);
  // The ratio goes out ahead of the angles because the reader needs it to turn them back into
  // parameters.
  filer->writeAngle(50, oddbEllipseParamToAngle(arc.startAng(), ratio), kDxfPrecision);
  filer->writeAngle(51, oddbEllipseParamToAngle(arc.endAng(), ratio), kDxfPrecision);
  filer->writeInt16(73, arc.isClockwise() ? 0 : 1);
}

void readHatchEllipseEdge(OdDbDxfFiler* filer, OdGeEllipArc2d& arc) {
  const OdGePoint2d center = readDxfPoint(filer, 10);
  const OdGeVector2d major = readDxfVector(filer, 11);
  const double ratio = readDxfDouble(filer, 40);
  oddbDxfRequireGroup(filer, 50);
  // Converted with the ratio read just before, so group 40 must be taken ahead of 50 and 51.
  const double start = oddbEllipseAngleToParam(filer->readAngle(), ratio);
  oddbDxfRequireGroup(filer, 51);
  const double end = oddbEllipseAngleToParam(filer->readAngle(), ratio);
  oddbDxfRequireGroup(filer, 73);
  const bool counterClockwise = filer->readInt16() != 0;
  const double length = major.length();
  arc.set(center, major, minorAxisOf(major, counterClockwise), length, ratio * length, start, end);
}

void writeHatchSplineEdge(OdDbDxfFiler* filer, const OdGeNurbCurve2d& spline) {
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint2dArray controlPoints;
  OdGeDoubleArray weights;
  spline.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  filer->writeInt32(94, degree);
  filer->writeInt16(73, rational ? 1 : 0);
  filer->writeInt16(74, periodic ? 1 : 0);
  filer->writeInt32(95, knots.length());
  filer->writeInt32(96, OdInt32(controlPoints.length()));
  for (OdInt32 i = 0; i < knots.length(); ++i)
    filer->writeDouble(40, knots[i], kDxfPrecision);
  for (OdUInt32 i = 0; i < controlPoints.length(); ++i) {
    filer->writePoint2d(10, controlPoints[i], kDxfPrecision);
    if (rational)
      filer->writeDouble(42, i < weights.length() ? weights[i] : 1.0, kDxfPrecision);
  }
  // Only the release decides here; the extended-data test applies to DWG filers alone. The degree
  // likewise has one width in this form.
  if (filer->dwgVersion() <= OdDb::kAC1021)
    return;
  const int fitCount = spline.fitPointCount();
  filer->writeInt32(97, fitCount);
  if (fitCount == 0)
    return;
  for (int i = 0; i < fitCount; ++i) {
    OdGePoint2d point;
    spline.fitPointAt(i, point);
    filer->writePoint2d(11, point, kDxfPrecision);
  }
  OdGeVector2d startTangent;
  OdGeVector2d endTangent;
  spline.fitTangents(startTangent, endTangent);
  filer->writeVector2d(12, startTangent, kDxfPrecision);
  filer->writeVector2d(13, endTangent, kDxfPrecision);
}

void readHatchSplineEdge(OdDbDxfFiler* filer, OdGeNurbCurve2d& spline) {
  oddbDxfRequireGroup(filer, 94);
  const int degree = filer->readInt32();
  oddbDxfRequireGroup(filer, 73);
  const bool rational = filer->readInt16() != 0;
  oddbDxfRequireGroup(filer, 74);
  const bool periodic = filer->readInt16() != 0;
  oddbDxfRequireGroup(filer, 95);
  const OdInt32 knotCount = filer->readInt32();
  oddbDxfRequireGroup(filer, 96);
  const OdInt32 pointCount = filer->readInt32();
  OdGeDoubleArray knotValues;
  // The count is tested before the group. In the other order, a group 40 beyond the count would be
  // stepped onto and lost to the caller. With a count of 8 and only five such groups, five knots
  // are kept and the next group stays unread.
  for (OdInt32 i = 0; i < knotCount && oddbDxfNextGroupIs(filer, 40); ++i)
    knotValues.append(filer->readDouble());
  OdGePoint2dArray controlPoints;
  OdGeDoubleArray weights;
  for (OdInt32 i = 0; i < pointCount && oddbDxfNextGroupIs(filer, 10); ++i) {
    OdGePoint2d point;
    filer->readPoint2d(point);
    controlPoints.append(point);
    if (rational)
      weights.append(oddbDxfNextGroupIs(filer, 42) ? filer->readDouble() : 1.0);
  }
  OdGePoint2dArray fitPoints;
  OdGeVector2d startTangent;
  OdGeVector2d endTangent;
  // The release is tested first, so at AC1021 and before a group 97 is not stepped onto and stays
  // for the caller.
  if (filer->dwgVersion() > OdDb::kAC1021 && oddbDxfNextGroupIs(filer, 97)) {
    const OdInt32 fitCount = filer->readInt32();
    for (OdInt32 i = 0; i < fitCount && oddbDxfNextGroupIs(filer, 11); ++i) {
      OdGePoint2d point;
      filer->readPoint2d(point);
      fitPoints.append(point);
    }
    // The stated count decides, not the number of points found, so the tangents are still looked
    // for when the list ended early. Each is optional by itself, and a missing one keeps its
    // constructed value.
    if (fitCount != 0) {
      if (oddbDxfNextGroupIs(filer, 12))
        filer->readVector2d(startTangent);
      if (oddbDxfNextGroupIs(filer, 13))
        filer->readVector2d(endTangent);
    }
  }
  OdGeKnotVector knots(kKnotTolerance);
  // The length passed is the number of knots actually read, which may be less than the count in
  // group 95.
  knots.set(OdInt32(knotValues.length()), knotValues.isEmpty() ? nullptr : knotValues.asArrayPtr(),
            kKnotTolerance);
  spline.set(degree, knots, controlPoints, weights, periodic, fitPoints, startTangent, endTangent);
}

void writeHatchPolylineLoop(OdDbDxfFiler* filer, const OdGeSegmentChain2d& loop) {
  OdGeSegmentChain2d chain(loop);
  const OdGePoint2dArray& vertices = chain.vertices();
  const OdGeDoubleArray& bulges = chain.bulges();
  const bool withBulges = loopHasBulges(chain);
  // As in the DWG form, the refusal comes before any group is written.
  if (withBulges && bulges.length() < vertices.length())
    throw OdError_InvalidIndex();
  filer->writeInt16(72, withBulges ? 1 : 0);
  filer->writeInt16(73, chain.isClosed() ? 1 : 0);
  filer->writeInt32(93, OdInt32(vertices.length()));
  for (OdUInt32 i = 0; i < vertices.length(); ++i) {
    filer->writePoint2d(10, vertices[i], kDxfPrecision);
    if (withBulges)
      filer->writeDouble(42, bulges[i], kDxfPrecision);
  }
}

void readHatchPolylineLoop(OdDbDxfFiler* filer, OdGeSegmentChain2d& loop) {
  oddbDxfRequireGroup(filer, 72);
  // Only the value 1 turns bulges on. With any other value group 42 is not looked for, and one
  // after a vertex would end the list.
  const bool withBulges = filer->readInt16() == 1;
  oddbDxfRequireGroup(filer, 73);
  loop.setClosed(filer->readInt16() != 0);
  oddbDxfRequireGroup(filer, 93);
  const OdInt32 count = filer->readInt32();
  OdGePoint2dArray& vertices = loop.vertices();
  OdGeDoubleArray& bulges = loop.bulges();
  // The vertices are appended below, so whatever the caller's loop already held has to go first.
  vertices.clear();
  bulges.clear();
  for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 10); ++i) {
    OdGePoint2d point;
    filer->readPoint2d(point);
    vertices.append(point);
    if (withBulges)
      bulges.append(oddbDxfNextGroupIs(filer, 42) ? filer->readDouble() : 0.0);
  }
  dropClosingVertex(loop);
}
