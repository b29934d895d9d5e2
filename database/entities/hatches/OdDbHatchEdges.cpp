#include "database/entities/hatches/OdDbHatchEdges.h"

#include "database/core/values/OdDbFiler.h"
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
constexpr double kBulgeTolerance = 1e-10;
// Bits each item read takes at least: a double (a bit double of DWG data takes 2), a 2D point
// (two raw doubles).
constexpr OdUInt32 kDoubleBits = 2;
constexpr OdUInt32 kPointBits = 128;

// Fit data travels beyond release 2007, never in the hatch's extended data.
bool hasFitData(OdDbDwgFiler* filer) {
  return !oddbHatchXDataFilerOf(filer) && filer->dwgVersion() > OdDb::kAC1021;
}

} // namespace

OdDbDwgFiler* oddbHatchXDataFilerOf(OdDbDwgFiler* filer) {
  if (!filer)
    return nullptr;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  if (classes.isNull())
    return nullptr;
  const OdRxObjectPtr found = classes->getByKey(OdString(u"HatchXDataFiler"));
  const OdRxClass* xdataClass = static_cast<const OdRxClass*>(found.get());
  return xdataClass && !filer->queryProtocol(xdataClass).isNull() ? filer : nullptr;
}

// --- line ---

void oddbWriteHatchLineEdge(OdDbDwgFiler* filer, const OdGeLineSeg2d& line) {
  filer->writePoint2d(line.startPoint());
  filer->writePoint2d(line.endPoint());
}

void oddbReadHatchLineEdge(OdDbDwgFiler* filer, OdGeLineSeg2d& line) {
  const OdGePoint2d start = filer->readPoint2d();
  const OdGePoint2d end = filer->readPoint2d();
  line.set(start, end);
}

// --- circular arc ---

void oddbWriteHatchCircArcEdge(OdDbDwgFiler* filer, const OdGeCircArc2d& arc) {
  filer->writePoint2d(arc.center());
  filer->writeDouble(arc.radius());
  // The arc's angles count from its reference vector, in its own sense; the edge's from the X
  // axis, so that the arc read back with the X axis lies where it did.
  const double offset = arc.refVec().angle();
  double start = arc.isClockwise() ? arc.startAng() - offset : arc.startAng() + offset;
  start = std::fmod(start, kTwoPi);
  if (start < 0.0)
    start += kTwoPi;
  filer->writeDouble(start);
  filer->writeDouble(start + std::fabs(arc.endAng() - arc.startAng()));
  filer->writeBool(!arc.isClockwise());
}

void oddbReadHatchCircArcEdge(OdDbDwgFiler* filer, OdGeCircArc2d& arc) {
  const OdGePoint2d center = filer->readPoint2d();
  const double radius = filer->readDouble();
  const double start = filer->readDouble();
  const double end = filer->readDouble();
  const bool counterClockwise = filer->readBool();
  arc.set(center, radius, start, end, OdGeVector2d::kXAxis, !counterClockwise);
}

// --- elliptical arc ---

void oddbWriteHatchEllipArcEdge(OdDbDwgFiler* filer, const OdGeEllipArc2d& arc) {
  filer->writePoint2d(arc.center());
  filer->writeVector2d(arc.majorAxis().normal() * arc.majorRadius());
  filer->writeDouble(arc.minorRadius() / arc.majorRadius());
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
  const OdGeVector2d minor =
      counterClockwise ? OdGeVector2d(-major.y, major.x) : OdGeVector2d(major.y, -major.x);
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
  if (!hasFitData(filer))
    return;
  const int fitCount = spline.fitPointCount();
  filer->writeInt32(fitCount);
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
  OdGeSegmentChain2d chain(loop);
  const OdGePoint2dArray& vertices = chain.vertices();
  const OdGeDoubleArray& bulges = chain.bulges();
  bool withBulges = false;
  for (const double bulge : bulges)
    withBulges = withBulges || std::fabs(bulge) > kBulgeTolerance;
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
  loop.setClosed(closed);
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), withBulges ? kPointBits + kDoubleBits : kPointBits);
  OdGePoint2dArray& vertices = loop.vertices();
  OdGeDoubleArray& bulges = loop.bulges();
  vertices.resize(count);
  bulges.resize(withBulges ? count : 0);
  for (OdUInt32 i = 0; i < count; ++i) {
    vertices[i] = filer->readPoint2d();
    if (withBulges)
      bulges[i] = filer->readDouble();
  }
  // A closed loop holds its closing vertex once.
  if (count > 1 && closed && vertices[0].isEqualTo(vertices[count - 1])) {
    vertices.removeAt(count - 1);
    if (withBulges)
      bulges.removeAt(count - 1);
  }
}
