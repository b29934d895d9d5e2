/*
 * Collects the outline of a clip entity as loops of points by drawing the entity through a
 * vectorizer whose output ends in a geometry sink. The build call opens the entity and draws it,
 * and the sink turns each polyline, mesh or shell it receives into loops, stored as one flat point
 * array with a size for each loop. Curve tolerance comes from a view set beforehand; without one
 * the deviation is zero. Each build clears the loops of the one before.
 */
#include "display/bridge/layout/ClippingBoundaryBuilder.h"

#include "database/core/objects/OdDbObject.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFlat = 1e-10;

// The circle of a polyline's arc segment as an elliptical arc in the plane, in its own sense.
OdGeEllipArc3d planeArcOf(const OdGeCircArc2d& arc, double elevation) {
  const OdGePoint2d centre = arc.center();
  const OdGeVector2d toStart = arc.startPoint() - centre;
  const OdGeVector2d toEnd = arc.endPoint() - centre;
  const bool clockwise = arc.isClockwise();
  double start = std::atan2(toStart.y, toStart.x);
  double end = std::atan2(toEnd.y, toEnd.x);
  if (clockwise) {
    start = -start;
    end = -end;
  }
  // The atan2 results lie between -180 and 180 degrees, so an arc can seem to end before it
  // starts. From 90 to -90 degrees the end becomes 270, a sweep of 180. Equal angles give a full
  // circle.
  if (end <= start)
    end += kTwoPi;
  return OdGeEllipArc3d(OdGePoint3d(centre.x, centre.y, elevation), OdGeVector3d::kXAxis,
                        clockwise ? -OdGeVector3d::kYAxis : OdGeVector3d::kYAxis, arc.radius(),
                        arc.radius(), start, end);
}

} // namespace

// --- Loops --------------------------------------------------------------------------------------

void ClippingBoundaryBuilder::Loops::clear() {
  m_loopCount = 0;
  m_loopSizes.clear();
  m_points.clear();
}

void ClippingBoundaryBuilder::Loops::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  // A single point bounds nothing and is dropped.
  if (numPoints < 2)
    return;
  // An open polyline that starts where the stored points end continues the last loop; a closed one
  // starts its own. The loop count is tested first because last() needs a stored point. After A,
  // B, the polyline B, C, D skips its shared first point and leaves one loop of size 2 + 2 = 4.
  if (m_loopCount > 0 && vertexList[0].isEqualTo(m_points.last()) &&
      !vertexList[0].isEqualTo(vertexList[numPoints - 1])) {
    for (OdInt32 i = 1; i < numPoints; ++i)
      m_points.append(vertexList[i]);
    m_loopSizes.last() += numPoints - 1;
    return;
  }
  ++m_loopCount;
  m_loopSizes.append(numPoints);
  for (OdInt32 i = 0; i < numPoints; ++i)
    m_points.append(vertexList[i]);
}

void ClippingBoundaryBuilder::Loops::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                  const OdGeVector3d*, const OdGeVector3d*,
                                                  OdGsMarker) {
  polylineOut(numPoints, vertexList);
}

void ClippingBoundaryBuilder::Loops::plineProc(const OdGiPolyline& polyline,
                                               const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                                               OdUInt32 numSegments) {
  // Polylines without width or thickness take the base class's path. The others are walked segment
  // by segment below, so that only their centre line becomes the boundary and not the outline of
  // their width or their extruded sides.
  const bool wide = polyline.hasWidth() || std::fabs(polyline.getConstantWidth()) > kFlat;
  if (!wide && std::fabs(polyline.thickness()) <= kFlat) {
    OdGiGeometrySimplifier::plineProc(polyline, transform, firstSegment, numSegments);
    return;
  }
  OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(polyline.normal());
  // The plane's own matrix applies first and the caller's transform after it, so the order of the
  // product matters.
  if (transform)
    toWorld = *transform * toWorld;
  const OdUInt32 vertices = polyline.numVerts();
  // A count of zero is replaced by the polyline's own number of segments: four vertices give 4
  // when closed and 3 when open. The test for vertices above zero keeps an empty polyline from
  // wrapping the unsigned subtraction.
  if (numSegments == 0)
    numSegments = polyline.isClosed() ? vertices : (vertices > 0 ? vertices - 1 : 0);
  const double elevation = polyline.elevation();
  for (OdUInt32 index = firstSegment; index < firstSegment + numSegments; ++index) {
    switch (polyline.segType(index)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg2d segment;
      polyline.getLineSegAt(index, segment);
      OdGePoint3d ends[2] = {OdGePoint3d(segment.startPoint().x, segment.startPoint().y, elevation),
                             OdGePoint3d(segment.endPoint().x, segment.endPoint().y, elevation)};
      ends[0].transformBy(toWorld);
      ends[1].transformBy(toWorld);
      // Each segment is sent on its own; polylineOut joins it to the one before because they share
      // an end point.
      polylineProc(2, ends, nullptr, nullptr, -1);
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc2d arc;
      polyline.getArcSegAt(index, arc);
      OdGeEllipArc3d ellipse = planeArcOf(arc, elevation);
      ellipse.transformBy(toWorld);
      OdGePoint3dArray samples;
      // The arc is transformed before it is sampled, so the tolerance is asked for at a point
      // already in the output's coordinates.
      const double tolerance = deviation(0, ellipse.startPoint());
      ellipse.getSamplePoints(ellipse.startAng(), ellipse.endAng(), tolerance, samples, nullptr);
      if (samples.length() >= 2)
        polylineProc(OdInt32(samples.length()), samples.asArrayPtr(), nullptr, nullptr, -1);
      break;
    }
    default:
      break;
    }
  }
}

void ClippingBoundaryBuilder::Loops::meshProc(OdInt32, OdInt32, const OdGePoint3d* vertexList,
                                              const OdGiEdgeData*, const OdGiFaceData*,
                                              const OdGiVertexData*) {
  // Reads the first four vertices only. In a mesh of two rows by two columns stored row by row,
  // the order 0, 1, 3, 2 goes round the rim, while 0, 1, 2, 3 would cross itself. Repeating vertex
  // 0 closes the loop, so polylineOut does not join it to an earlier one.
  const OdGePoint3d loop[5] = {vertexList[0], vertexList[1], vertexList[3], vertexList[2],
                               vertexList[0]};
  polylineOut(5, loop);
}

void ClippingBoundaryBuilder::Loops::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                               OdInt32 faceListSize, const OdInt32* faceList,
                                               const OdGiEdgeData*, const OdGiFaceData* faceData,
                                               const OdGiVertexData* vertexData) {
  // The vertices must be set before the wires are generated, because the face list refers to them
  // by index.
  setVertexData(numVertices, vertexList, vertexData);
  generateShellWires(faceListSize, faceList, nullptr, faceData);
}

// --- Deviation ----------------------------------------------------------------------------------

double ClippingBoundaryBuilder::DeviationRedir::deviation(OdInt32 deviationKind,
                                                          const OdGePoint3d& point) const {
  // The stored flag is passed on inverted: a flag of 0 becomes true for the view.
  return m_pView.isNull() ? 0.0 : m_pView->deviation(deviationKind, point, m_flag == 0);
}

// --- Builder ------------------------------------------------------------------------------------

ClippingBoundaryBuilder::ClippingBoundaryBuilder() {
  m_loops.setDrawContext(this);
  output().setDestGeometry(m_loops);
  // Lets a clip entity that is hidden or on a layer that is off still yield its boundary.
  setVectorizerFlags(vectorizerFlags() | kDrawLayerOff | kDrawHidden);
}

ClippingBoundaryBuilder::~ClippingBoundaryBuilder() {
  // The loops are a member and outlive this destructor body, so their pointer back to the builder
  // is cleared first.
  m_loops.setDrawContext(nullptr);
}

bool ClippingBoundaryBuilder::setDeviationSource(OdGsView* view, bool flag) {
  // The old source is dropped before the new view is tested, so a call that returns false leaves
  // no source, not the earlier one.
  m_redirector.m_pView.release();
  m_redirector.m_flag = 0;
  m_loops.setDeviation(static_cast<const OdGiDeviation*>(nullptr));
  const OdRxClass* viewClass = OdGsViewImpl::classDescriptor();
  // The class test is what makes the static cast below valid. The descriptor itself can be null
  // when the class is not registered.
  if (!view || !viewClass || !view->getRxClass()->isDerivedFrom(viewClass))
    return false;
  m_redirector.m_pView = static_cast<OdGsViewImpl*>(view);
  m_redirector.m_flag = flag ? 1 : 0;
  m_loops.setDeviation(&m_redirector);
  return true;
}

double ClippingBoundaryBuilder::deviation(OdInt32 deviationKind, const OdGePoint3d& point) const {
  return m_redirector.deviation(deviationKind, point);
}

bool ClippingBoundaryBuilder::build(const OdDbObjectId& clipEntityId) {
  // Cleared before the entity is opened, so a failed build does not leave the loops of an earlier
  // one.
  m_loops.clear();
  const OdDbObjectPtr object = clipEntityId.openObjectOrNull();
  if (object.isNull())
    return false;
  // An id that opens nothing returns false, but an object that is not an entity throws here,
  // before vectorization begins.
  const OdDbEntityPtr entity = OdDbEntity::castChecked(object.get());
  beginVectorization();
  try {
    draw(entity.get());
  } catch (...) {
    // Every begin needs its end, also when drawing throws; the exception then goes on to the
    // caller.
    endVectorization();
    throw;
  }
  endVectorization();
  // An entity that draws nothing usable counts as a failure.
  return m_loops.m_loopCount != 0;
}
