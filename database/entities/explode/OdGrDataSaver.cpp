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
  setDrawContext(&m_context);
  setRegenType(kOdGiRegenForProxyGraphics);
}

OdGrDataSaver::~OdGrDataSaver() = default;

void OdGrDataSaver::init(OdStreamBuf* stream, OdDbDatabase* database, OdDb::DwgVersion version) {
  m_context.m_pDatabase = database;
  m_pStream = stream;
  m_version = version;
}

void OdGrDataSaver::saveEntity(const OdDbEntity* entity) {
  drawDrawable(entity);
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

OdGePoint3d OdGrDataSaver::toWorld(const OdGePoint3d& point) const {
  return OdGePoint3d(point).transformBy(modelToWorldTransform());
}

OdGeVector3d OdGrDataSaver::toWorld(const OdGeVector3d& vector) const {
  return OdGeVector3d(vector).transformBy(modelToWorldTransform());
}

OdGeVector3d OdGrDataSaver::unitToWorld(const OdGeVector3d& vector) const {
  const OdGeVector3d world = toWorld(vector);
  const double length = world.length();
  return length > 0.0 ? world / length : world;
}

void OdGrDataSaver::circleProc(const OdGePoint3d& center, double radius,
                               const OdGeVector3d& normal) {
  beginRecord(64, kCircle);
  putPoint(toWorld(center));
  putDouble(radius * modelToWorldTransform().scale());
  putVector(unitToWorld(normal));
}

void OdGrDataSaver::circularArcProc(const OdGePoint3d& center, double radius,
                                    const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                    double sweepAngle, OdGiArcType arcType) {
  const OdGeMatrix3d& transform = modelToWorldTransform();
  const bool mirrored = transform.determinant() < 0.0;
  beginRecord(100, kArc);
  putPoint(toWorld(center));
  putDouble(radius * transform.scale());
  putVector(mirrored ? -unitToWorld(normal) : unitToWorld(normal));
  putVector(toWorld(startVector));
  putDouble(sweepAngle);
  putInt32(OdInt32(arcType));
}

void OdGrDataSaver::polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                 const OdGeVector3d* normal, OdGsMarker) {
  if (numVertices < 0)
    return;
  const bool withNormal = normal && m_version > OdDb::kAC1014;
  beginRecord(12 + 24 * numVertices + (withNormal ? 24 : 0),
              withNormal ? kPolylineWithNormal : kPolyline);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(toWorld(vertexList[i]));
  if (withNormal)
    putVector(unitToWorld(*normal));
}

void OdGrDataSaver::polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  if (numVertices < 0)
    return;
  beginRecord(12 + 24 * numVertices, kPolygon);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(toWorld(vertexList[i]));
}

void OdGrDataSaver::plineProc(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = polyline.numVerts();
  const OdUInt32 segments = polyline.isClosed() || count == 0 ? count : count - 1;
  const OdUInt32 last = numSegs == 0 ? segments : std::min(segments, fromIndex + numSegs);
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    if (polyline.segType(index) == OdGiPolyline::kArc) {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(index, arc);
      const OdGeVector3d start = arc.refVec().rotateBy(arc.startAng(), arc.normal()) * arc.radius();
      circularArcProc(arc.center(), arc.radius(), arc.normal(), start,
                      arc.endAng() - arc.startAng(), kOdGiArcSimple);
    } else if (polyline.segType(index) == OdGiPolyline::kLine) {
      OdGeLineSeg3d line;
      polyline.getLineSegAt(index, line);
      const OdGePoint3d points[2] = {line.startPoint(), line.endPoint()};
      const OdGeVector3d normal = polyline.normal();
      polylineProc(2, points, &normal, 0);
    }
  }
}

void OdGrDataSaver::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  beginRecord(56, kRay);
  putPoint(toWorld(basePoint));
  putPoint(toWorld(throughPoint));
}

void OdGrDataSaver::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  beginRecord(56, kXline);
  putPoint(toWorld(firstPoint));
  putPoint(toWorld(secondPoint));
}
