#include "database/entities/explode/OdGrDataSaver.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "graphics/vectorise/OdGiPolyline.h"

#include <algorithm>
#include <cstring>

namespace {

enum RecordType : OdInt32 {
  kCircle = 2,
  kArc = 4,
  kPolyline = 6,
  kPolygon = 7,
  kXline = 12,
  kRay = 13,
  kPolylineWithNormal = 32,
};

} // namespace

OdGrDataSaver::OdGrDataSaver() {
  setContext(&m_context);
  setVectorizerFlags(kDrawInvisible | kDrawLayerOff | kDrawHidden);
  output().setDestGeometry(*this);
}

OdGrDataSaver::~OdGrDataSaver() = default;

void OdGrDataSaver::init(OdStreamBuf* stream, OdDbDatabase* database, OdDb::DwgVersion version) {
  m_context.m_pDatabase = database;
  m_pStream = stream;
  m_version = version;
}

void OdGrDataSaver::saveEntity(const OdDbEntity* entity) {
  if (!entity)
    return;
  beginVectorization();
  try {
    doDraw(resetTraitsForDrawable(entity), entity);
  } catch (...) {
    endVectorization();
    throw;
  }
  endVectorization();
}

void OdGrDataSaver::beginRecord(OdInt32 size, OdInt32 type) {
  putInt32(size);
  putInt32(type);
  ++m_recordCount;
}

void OdGrDataSaver::putInt32(OdInt32 value) {
  OdUInt8 bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = OdUInt8(OdUInt32(value) >> (8 * i));
  m_pStream->putBytes(bytes, 4);
}

void OdGrDataSaver::putDouble(double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  OdUInt8 bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = OdUInt8(bits >> (8 * i));
  m_pStream->putBytes(bytes, 8);
}

void OdGrDataSaver::putPoint(const OdGePoint3d& point) {
  putDouble(point.x);
  putDouble(point.y);
  putDouble(point.z);
}

void OdGrDataSaver::putVector(const OdGeVector3d& vector) {
  putDouble(vector.x);
  putDouble(vector.y);
  putDouble(vector.z);
}

OdGeVector3d OdGrDataSaver::unit(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length > 0.0 ? vector / length : vector;
}

void OdGrDataSaver::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d*) {
  beginRecord(64, kCircle);
  putPoint(center);
  putDouble(radius);
  putVector(unit(normal));
}

void OdGrDataSaver::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                               const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  if (odgiArcThroughPoints(firstPoint, secondPoint, thirdPoint, arc))
    circleProc(arc.center, arc.radius, arc.normal, extrusion);
}

void OdGrDataSaver::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                    const OdGePoint3d& end, OdGiArcType arcType,
                                    const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  if (!odgiArcThroughPoints(start, point, end, arc)) {
    const OdGePoint3d points[3] = {start, point, end};
    polylineProc(3, points, nullptr, nullptr, -1);
    return;
  }
  circularArcProc(arc.center, arc.radius, arc.normal, arc.startVector, arc.sweep, arcType,
                  extrusion);
}

void OdGrDataSaver::circularArcProc(const OdGePoint3d& center, double radius,
                                    const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                    double sweepAngle, OdGiArcType arcType, const OdGeVector3d*) {
  beginRecord(100, kArc);
  putPoint(center);
  putDouble(radius);
  putVector(unit(normal));
  putVector(startVector);
  putDouble(sweepAngle);
  putInt32(OdInt32(arcType));
}

void OdGrDataSaver::polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                 const OdGeVector3d* normal, const OdGeVector3d*, OdGsMarker) {
  if (numVertices < 0 || (numVertices > 0 && !vertexList))
    return;
  const bool withNormal = normal && m_version > OdDb::kAC1014;
  beginRecord(12 + 24 * numVertices + (withNormal ? 24 : 0),
              withNormal ? kPolylineWithNormal : kPolyline);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(vertexList[i]);
  if (withNormal)
    putVector(unit(*normal));
}

void OdGrDataSaver::polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                const OdGeVector3d*, const OdGeVector3d*) {
  if (numVertices < 0 || (numVertices > 0 && !vertexList))
    return;
  beginRecord(12 + 24 * numVertices, kPolygon);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(vertexList[i]);
}

void OdGrDataSaver::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                              OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = polyline.numVerts();
  const OdUInt32 segments = polyline.isClosed() || count == 0 ? count : count - 1;
  const OdUInt32 last = numSegs == 0 ? segments : std::min(segments, fromIndex + numSegs);
  OdGeVector3d normal = polyline.normal();
  if (transform)
    normal.transformBy(*transform);
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    if (polyline.segType(index) == OdGiPolyline::kArc) {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(index, arc);
      if (transform)
        arc.transformBy(*transform);
      const OdGeVector3d start = arc.refVec().rotateBy(arc.startAng(), arc.normal()) * arc.radius();
      circularArcProc(arc.center(), arc.radius(), arc.normal(), start,
                      arc.endAng() - arc.startAng(), kOdGiArcSimple, nullptr);
    } else if (polyline.segType(index) == OdGiPolyline::kLine) {
      OdGeLineSeg3d line;
      polyline.getLineSegAt(index, line);
      if (transform)
        line.transformBy(*transform);
      const OdGePoint3d points[2] = {line.startPoint(), line.endPoint()};
      polylineProc(2, points, &normal, nullptr, 0);
    }
  }
}

void OdGrDataSaver::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  beginRecord(56, kRay);
  putPoint(basePoint);
  putPoint(throughPoint);
}

void OdGrDataSaver::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  beginRecord(56, kXline);
  putPoint(firstPoint);
  putPoint(secondPoint);
}
