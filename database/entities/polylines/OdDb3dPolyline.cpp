// 3D polyline vertex and 3D polyline: data, DWG, DXF and R12 filing, spline fitting and
// straightening, audit.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// Releases before AC1009 as filers report them.
constexpr OdInt32 kAC1004 = 11;
constexpr OdInt32 kAC1005 = 12;

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDb3dPolylineVertexImpl

OdDb3dPolylineVertexImpl* OdDb3dPolylineVertexImpl::getImpl(const OdDbObject* vertex) {
  // The cast is unchecked: the caller must already know that the object is a 3D polyline vertex.
  return static_cast<OdDb3dPolylineVertexImpl*>(OdDbObjectImpl::getImpl(vertex));
}

void OdDb3dPolylineVertexImpl::writeDxfData(const OdDbEntity*, OdDbDxfFiler* filer) const {
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  filer->writePoint3d(10, m_position);
  // A bag filer gets a fixed set of groups, zeros included, while other filers get the flags only
  // when they are not zero.
  if (bag) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
    filer->writeDouble(42, 0.0);
    filer->writeInt16(70, OdInt16(m_vertexFlags));
    filer->writeAngle(50, 0.0);
    for (int groupCode = 71; groupCode <= 74; ++groupCode)
      filer->writeInt16(groupCode, 0);
    return;
  }
  filer->writeInt16UnlessDefault(70, OdInt16(m_vertexFlags), 0);
}

OdResult OdDb3dPolylineVertexImpl::readDxfData(OdDbEntity*, OdDbDxfFiler* filer) {
  // Groups without a case are passed over, so values this vertex does not keep, such as the zeros
  // written for a bag filer, do no harm here.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(m_position);
      break;
    case 70:
      // The flags are held in one byte, so only the low eight bits of the group survive: 0x0120
      // would be kept as 0x20.
      m_vertexFlags = OdUInt8(filer->readInt16() & 0xFF);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDb3dPolylineVertexImpl::writeDwgData(OdDbDwgFiler* filer) const {
  // Flags come before the point, and readDwgData takes them in the same order. The stream carries
  // no labels, so a change in one method needs the same change in the other.
  filer->writeUInt8(m_vertexFlags);
  filer->writePoint3d(m_position);
}

void OdDb3dPolylineVertexImpl::readDwgData(OdDbDwgFiler* filer) {
  m_vertexFlags = filer->readUInt8();
  m_position = filer->readPoint3d();
}

void OdDb3dPolylineVertexImpl::writeDxfDataR12(OdDbDxfFiler* filer) const {
  // Filers below 12 get a two-coordinate point, so the elevation is not written for them; from 12
  // on all three coordinates go out.
  if (filer->dwgVersion() < kAC1005)
    filer->writePoint2d(10, OdGePoint2d(m_position.x, m_position.y));
  else
    filer->writePoint3d(10, m_position);
  filer->writeInt16UnlessDefault(70, OdInt16(m_vertexFlags), 0);
}

void OdDb3dPolylineVertexImpl::readDxfDataR12(OdDbEntity* vertex, OdDbDxfFiler* filer) {
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      // A bag filer hands over the whole point under group 10. With other filers the coordinates
      // arrive one by one as 10, 20 and 30, and a coordinate that does not arrive keeps the value
      // it had.
      if (bag)
        filer->readPoint3d(m_position);
      else
        m_position.x = filer->readDouble();
      break;
    case 20:
      m_position.y = filer->readDouble();
      break;
    case 30:
      m_position.z = filer->readDouble();
      break;
    case 40:
    case 41:
    case 42:
    case 50:
      // These values have no field in this vertex: they are read so that the filer moves on, then
      // dropped.
      filer->readDouble();
      break;
    case 67:
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 70:
      m_vertexFlags = OdUInt8(filer->readInt16() & 0xFF);
      break;
    default:
      // Groups not handled above go to the shared entity reader. The R12 read of the vertex does
      // not call its base class, so this is where common entity properties get in.
      readDxfGroup(vertex, filer, groupCode, dropped);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OdDb3dPolylineVertex

OdInt32 OdDb3dPolylineVertex::vertexType() const {
  requireOpenForRead();
  const OdUInt8 flags = OdDb3dPolylineVertexImpl::getImpl(this)->m_vertexFlags;
  // The control bit is tested first, so a vertex with both bits set reports 1, not 2.
  if (flags & kControlVertex)
    return 1;
  return (flags & kFitVertex) ? 2 : 0;
}

void OdDb3dPolylineVertex::setVertexType(OdInt32 type) {
  // The range is checked before the object is opened for writing, so a bad type throws with
  // nothing changed.
  if (type < 0 || type > 2)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdUInt8& flags = OdDb3dPolylineVertexImpl::getImpl(this)->m_vertexFlags;
  // Both type bits are cleared before one is set, which keeps the two from being combined here.
  // The other flag bits stay as they are.
  flags = static_cast<OdUInt8>(flags & ~(kControlVertex | kFitVertex));
  if (type == 1)
    flags = static_cast<OdUInt8>(flags | kControlVertex);
  else if (type == 2)
    flags = static_cast<OdUInt8>(flags | kFitVertex);
}

OdGePoint3d OdDb3dPolylineVertex::position() const {
  requireOpenForRead();
  return OdDb3dPolylineVertexImpl::getImpl(this)->m_position;
}

void OdDb3dPolylineVertex::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDb3dPolylineVertexImpl::getImpl(this)->m_position = position;
}

OdResult OdDb3dPolylineVertex::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // Only the position and the extended data depend on the transform; the type flags stay valid
  // under it.
  OdDb3dPolylineVertexImpl::getImpl(this)->m_position.transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

void OdDb3dPolylineVertex::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDwgFields(filer);
  OdDb3dPolylineVertexImpl::getImpl(this)->writeDwgData(filer);
}

OdResult OdDb3dPolylineVertex::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The base class reads its part first, matching the order in writeDwgFields. If it fails, the
  // vertex data is not read, since the stream position could no longer be relied on.
  const OdResult result = OdDbVertex::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDb3dPolylineVertexImpl::getImpl(this)->readDwgData(filer);
  return eOk;
}

void OdDb3dPolylineVertex::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDxfFieldsR12(filer);
  OdDb3dPolylineVertexImpl::getImpl(this)->writeDxfDataR12(filer);
}

OdResult OdDb3dPolylineVertex::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDb3dPolylineVertexImpl::getImpl(this)->readDxfDataR12(this, filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDb3dPolylineImpl

namespace {

const OdChar k3dPolylineMarker[] = u"AcDb3dPolyline";
constexpr OdUInt16 kQuadratic = 5;
constexpr OdUInt16 kCubic = 6;
constexpr double kKnotTolerance = 1e-9;

// The vertices of the list (erased ones skipped), open in the mode.
std::vector<OdDb3dPolylineVertexPtr> verticesOf(const OdDb3dPolylineImpl* impl,
                                                OdDb::OpenMode mode) {
  // The vertices are gathered before the caller touches them, so straighten and splineFit can
  // erase entries or rebuild the list without disturbing a running iterator. Null entries are
  // skipped, and an entry of another class makes castChecked throw.
  std::vector<OdDb3dPolylineVertexPtr> vertices;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(mode, false);
    if (object.isNull())
      continue;
    vertices.push_back(OdDb3dPolylineVertex::castChecked(object.get()));
  }
  return vertices;
}

// A polyline outside a database holds its vertices directly: the list is rebuilt from those kept.
void replaceVertices(OdDb3dPolylineImpl* impl, const std::vector<OdDb3dPolylineVertexPtr>& kept) {
  // The list is emptied and refilled in the order of the kept vector. The smart pointers in that
  // vector hold the vertices while the list has let go of them.
  impl->removeAll();
  for (const OdDb3dPolylineVertexPtr& vertex : kept)
    impl->appendEntity(vertex.get());
}

} // namespace

OdDb3dPolylineImpl* OdDb3dPolylineImpl::getImpl(const OdDbObject* polyline) {
  // Unchecked like the vertex version: the object must be a 3D polyline.
  return static_cast<OdDb3dPolylineImpl*>(OdDbObjectImpl::getImpl(polyline));
}

void OdDb3dPolylineImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdPolylineBaseImpl::composeForLoad(object, format, version, auditInfo);
  // The vertex cache is built only when there is a database, it has host services, and PLINECACHE
  // is on. Without it, drawing goes through the vertices.
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  if (host && host->getPLINECACHE())
    buildVertexCache(object);
}

void OdDb3dPolylineImpl::onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) {
  // The cache holds copies of vertex data, so a changed vertex is passed on to it before the base
  // class is told. The casts limit this to 3D vertices of a 3D polyline.
  if (m_pCache && OdDb3dPolyline::cast(object) && OdDb3dPolylineVertex::cast(subObject))
    oddbUpdate3dPolylineCache(object, subObject);
  OdPolylineBaseImpl::onSubObjectModified(object, subObject);
}

bool OdDb3dPolylineImpl::isSmoothed() const {
  // Both the flag and a known smooth type are required. A polyline with the flag set and type 0
  // counts as unsmoothed, in agreement with polyType.
  return (m_polyFlags & kSplineFit) && (m_smoothType == kQuadratic || m_smoothType == kCubic);
}

void OdDb3dPolylineImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdPolylineBaseImpl::audit(entity, auditInfo);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();

  // Two vertices are enough for both checks below, so the walk stops there. The fit check can rely
  // on this because splineFit leaves a control vertex at the head of the list, which makes
  // allSimple false at once.
  OdInt32 count = 0;
  bool allSimple = true;
  OdGePoint3d firstPosition;
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done() && count < 2;
       it->step(true, true)) {
    const OdDb3dPolylineVertexPtr vertex =
        OdDb3dPolylineVertex::cast(it->entity(OdDb::kForRead, false).get());
    // An entry of another class is passed over and not counted, whereas verticesOf would throw on
    // it; an audit has to get through damaged data.
    if (vertex.isNull())
      continue;
    const OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
    if (count == 0)
      firstPosition = data->m_position;
    if (data->m_vertexFlags &
        (OdDb3dPolylineVertex::kControlVertex | OdDb3dPolylineVertex::kFitVertex))
      allSimple = false;
    ++count;
  }

  // A polyline marked as splined whose leading vertices are neither control nor fit points is
  // reported. With no vertices there is nothing to judge by, so this check is left out and only
  // the count check applies.
  if (count > 0 && allSimple && (m_polyFlags & kSplineFit)) {
    auditInfo->printError(entity, oddbFormatMessage(host, eFitType),
                          oddbFormatMessage(host, eInvalid),
                          oddbFormatMessage(host, eSetTo_504, OdString(u"k3dSimplePoly")));
    auditInfo->addErrorsFound(1);
    if (fix) {
      // Changes are made only in fix mode, and the entity has to be opened for repair before its
      // fields are touched. The flag and the smooth type are cleared together so that they cannot
      // disagree.
      oddbOpenForRepair(entity);
      m_polyFlags &= OdUInt16(~kSplineFit);
      m_smoothType = 0;
      auditInfo->addErrorsFixed(1);
    }
  }

  if (count < 2) {
    auditInfo->printError(entity, oddbFormatMessage(host, eHasOnlyVertices, count),
                          oddbFormatMessage(host, eNot_495, OdInt32(2)),
                          oddbFormatMessage(host, eVerticesAdded, OdInt32(2 - count)));
    // The shortfall counts as one error however many vertices are lacking: an empty polyline gets
    // two vertices but adds one to the found and fixed totals.
    auditInfo->addErrorsFound(1);
    if (fix) {
      oddbOpenForRepair(entity);
      for (OdInt32 added = count; added < 2; ++added) {
        const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
        OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
        // With one vertex present, the added one repeats its position, giving a zero-length
        // segment. With none, both new vertices keep the position they were created with.
        if (count == 1)
          data->m_position = firstPosition;
        // The new vertex takes layer, linetype and colour from the polyline. The accessors are
        // used when there is a database; otherwise the stored ids are copied directly.
        data->m_layerId = owningDatabase ? layerId() : m_layerId;
        data->m_linetypeId = owningDatabase ? linetypeId() : m_linetypeId;
        data->m_entityColor = m_entityColor;
        appendEntity(vertex.get());
      }
      auditInfo->addErrorsFixed(1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OdDb3dPolyline: data

OdDb::Poly3dType OdDb3dPolyline::polyType() const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  // The flag decides first, so a smooth type left without it is ignored, and a set flag with an
  // unknown type falls through to simple.
  if (!(impl->m_polyFlags & OdPolylineBaseImpl::kSplineFit))
    return OdDb::k3dSimplePoly;
  if (impl->m_smoothType == kQuadratic)
    return OdDb::k3dQuadSplinePoly;
  if (impl->m_smoothType == kCubic)
    return OdDb::k3dCubicSplinePoly;
  return OdDb::k3dSimplePoly;
}

void OdDb3dPolyline::convertToPolyType(OdDb::Poly3dType type) {
  // Outside a database there is no SPLINESEGS to read, so eight segments per span are used.
  OdInt16 segments = 8;
  if (OdDbDatabase* owningDatabase = database())
    segments = owningDatabase->getSPLINESEGS();
  switch (type) {
  case OdDb::k3dSimplePoly:
    straighten();
    break;
  case OdDb::k3dQuadSplinePoly:
  case OdDb::k3dCubicSplinePoly:
    splineFit(type, segments);
    break;
  default:
    throw OdError(eInvalidInput);
  }
}

void OdDb3dPolyline::straighten() {
  requireOpenForWrite();
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  // A null object id means that the polyline is not in a database. That decides how vertices are
  // removed: resident ones are erased, while a free polyline gets its list rebuilt from the
  // survivors.
  const bool resident = !objectId().isNull();
  std::vector<OdDb3dPolylineVertexPtr> kept;
  for (const OdDb3dPolylineVertexPtr& vertex : verticesOf(impl, OdDb::kForWrite)) {
    OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
    // Only pure fit points are removed. A vertex that also has the control bit is part of the
    // frame and stays, losing both bits in setVertexType(0).
    const bool fit = (data->m_vertexFlags & OdDb3dPolylineVertex::kFitVertex) &&
                     !(data->m_vertexFlags & OdDb3dPolylineVertex::kControlVertex);
    if (fit) {
      if (resident)
        vertex->erase(true);
      continue;
    }
    vertex->setVertexType(0);
    if (!resident)
      kept.push_back(vertex);
  }
  // The rebuild waits until the loop is over, when the full set of survivors is known.
  if (!resident)
    replaceVertices(impl, kept);
  // Clearing both fields makes isSmoothed false and polyType simple, in line with the vertices,
  // which now have no type bits.
  impl->m_polyFlags &= OdUInt16(~OdPolylineBaseImpl::kSplineFit);
  impl->m_smoothType = 0;
}

OdResult OdDb3dPolyline::splineFit(OdDb::Poly3dType kind, OdInt16 segments) {
  // The method checks its input, turns the existing vertices into a control frame, builds a knot
  // vector, samples the curve, and inserts the samples as fit vertices. The two argument checks
  // come before any vertex is opened for writing.
  requireOpenForWrite();
  if (kind != OdDb::k3dQuadSplinePoly && kind != OdDb::k3dCubicSplinePoly)
    return eInvalidInput;
  // A segment count below 1 gives no samples: refused before anything changes.
  if (segments < 1)
    return eInvalidInput;
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  const int degree = kind == OdDb::k3dQuadSplinePoly ? 2 : 3;
  const bool resident = !objectId().isNull();

  // Earlier fit points go; the rest become the control frame.
  OdGePoint3dArray controlPoints;
  std::vector<OdDb3dPolylineVertexPtr> kept;
  for (const OdDb3dPolylineVertexPtr& vertex : verticesOf(impl, OdDb::kForWrite)) {
    OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
    // Points from an earlier fit must not become control points, or each new fit would be drawn
    // through the last one's samples. The fit bit alone decides here, even if the control bit is
    // set as well.
    if (data->m_vertexFlags & (OdDb3dPolylineVertex::kFitVertex | 0x01)) {
      if (resident)
        vertex->erase(true);
      continue;
    }
    data->m_vertexFlags |= OdDb3dPolylineVertex::kControlVertex;
    // The array and the vertex list stay in step: controlPoints is filled in list order, which
    // gives the curve its direction.
    controlPoints.append(data->m_position);
    kept.push_back(vertex);
  }
  if (!resident)
    replaceVertices(impl, kept);
  int n = int(controlPoints.length());
  // Two points or fewer give no curve to smooth. The survivors were just marked as control points,
  // so straighten is called to undo that before returning eNotApplicable.
  if (n <= 2) {
    straighten();
    return eNotApplicable;
  }

  OdGeKnotVector knots(kKnotTolerance);
  int samples = 0;
  const bool closed = impl->isClosedFlag();
  if (closed) {
    // A closed curve wraps round by repeating its first control points, as many as the degree. The
    // point is copied before it is appended, because the array it comes from may move as it grows.
    for (int i = 0; i < degree; ++i)
      controlPoints.append(OdGePoint3d(controlPoints[OdUInt32(i)]));
    // The knot count must equal control points plus degree plus one. With four vertices and degree
    // 2 there are six control points after wrapping, and m = 4 + 4 + 1 = 9, giving even knots 0,
    // 1/9 up to 8/9.
    const int m = n + 2 * degree + 1;
    for (int i = 0; i < m; ++i)
      knots.append(double(i) / double(m));
    // One run of segments per original vertex: four vertices at eight segments ask for 32 samples.
    samples = segments * n;
  } else {
    // An open curve repeats the end knots degree + 1 times, which makes it start at the first
    // control point and finish at the last.
    for (int i = 0; i <= degree; ++i)
      knots.append(0.0);
    const int k = n - degree;
    // The curve has k spans, so k - 1 inner knots are needed. Five points at degree 3 give k = 2
    // and one inner knot at 0.5, nine knots in all. With k = 1 none is needed.
    if (k > 1) {
      for (int i = 1; i < k; ++i)
        knots.append(double(i) / double(k));
    } else if (k < 1) {
      // Three points cannot carry a cubic, which needs four, so the middle one is doubled: A, B, C
      // becomes A, B, B, C. Raising n with it keeps the sample count below right, at (4 - 3) * 8 +
      // 1 = 9 for eight segments.
      controlPoints.insertAt(1, OdGePoint3d(controlPoints[1]));
      ++n;
    }
    for (int i = 0; i <= degree; ++i)
      knots.append(1.0);
    // Each span gives its segments, plus one for the final end point: five points at degree 3 and
    // eight segments ask for 17 samples.
    samples = (n - degree) * segments + 1;
  }

  const OdGeNurbCurve3d curve(degree, knots, controlPoints, closed);
  OdGePoint3dArray points;
  curve.getSamplePoints(samples, points);
  // The step below reads points[0], so an empty result has to stop here.
  if (points.isEmpty())
    throw OdError(eInvalidIndex);
  // If the sampler returns a different number of points than asked for, the first one is repeated
  // at the end, which brings the chain back to its start.
  if (int(points.length()) != samples)
    points.append(OdGePoint3d(points[0]));

  // Curve fit and spline fit exclude each other, so one flag is cleared as the other is set. The
  // other bits, including closed, are kept.
  impl->m_polyFlags = OdUInt16((impl->m_polyFlags & ~OdPolylineBaseImpl::kCurveFit) |
                               OdPolylineBaseImpl::kSplineFit);
  impl->m_smoothType = degree == 2 ? kQuadratic : kCubic;

  const std::vector<OdDb3dPolylineVertexPtr> frame = verticesOf(impl, OdDb::kForRead);
  // Samples go in behind the first control vertex, and each inserted vertex becomes the anchor for
  // the next, which keeps them in curve order. The list then reads C0, F0, F1, up to the last
  // sample, then C1, C2 and so on. Readers must therefore tell the kinds apart by flags, not by
  // position.
  OdDbObjectPtr after = frame.empty() ? OdDbObjectPtr() : OdDbObjectPtr(frame.front().get());
  for (const OdGePoint3d& point : points) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    // Properties are copied from the polyline before the position and the fit type are set on the
    // new vertex.
    vertex->setPropertiesFrom(this, false);
    vertex->setPosition(point);
    vertex->setVertexType(2);
    impl->insertEntity(after.get(), vertex.get());
    after = vertex;
  }
  return eOk;
}

void OdDb3dPolyline::makeClosed() {
  requireOpenForWrite();
  // Only the flag changes; no vertex is added. Methods that walk the curve add the closing segment
  // themselves when they see it.
  OdDb3dPolylineImpl::getImpl(this)->m_polyFlags |= OdPolylineBaseImpl::kClosed;
}

void OdDb3dPolyline::makeOpen() {
  requireOpenForWrite();
  OdDb3dPolylineImpl::getImpl(this)->m_polyFlags &= OdUInt16(~OdPolylineBaseImpl::kClosed);
}

OdDbObjectId OdDb3dPolyline::appendVertex(OdDb3dPolylineVertex* vertex) {
  requireOpenForWrite();
  // The vertex goes into the list with the flags it has, so a caller adding to a smoothed polyline
  // must set its type first.
  return OdDb3dPolylineImpl::getImpl(this)->appendEntity(vertex);
}

OdDbObjectId OdDb3dPolyline::insertVertexAt(const OdDb3dPolylineVertex* after,
                                            OdDb3dPolylineVertex* vertex) {
  requireOpenForWrite();
  return OdDb3dPolylineImpl::getImpl(this)->insertEntity(after, vertex);
}

OdDbObjectIteratorPtr OdDb3dPolyline::vertexIterator() const {
  requireOpenForRead();
  return OdDb3dPolylineImpl::getImpl(this)->newIterator(true, true);
}

bool OdDb3dPolyline::isClosed() const {
  requireOpenForRead();
  return OdDb3dPolylineImpl::getImpl(this)->isClosedFlag();
}

bool OdDb3dPolyline::isPeriodic() const {
  return false;
}

OdResult OdDb3dPolyline::subOpen(OdDb::OpenMode mode) {
  // A writer may change what the cache copies, so the cache is dropped before the open goes ahead.
  // Drawing then reads the vertices directly.
  if (mode == OdDb::kForWrite && OdDb3dPolylineImpl::getImpl(this)->m_pCache)
    oddbDrop3dPolylineCache(this);
  return OdDbCurve::subOpen(mode);
}

void OdDb3dPolyline::handleClose() {
  // The polyline itself closes first, then the vertices opened through it.
  OdDbCurve::handleClose();
  OdDb3dPolylineImpl::getImpl(this)->closeVertices(this);
}

// ---------------------------------------------------------------------------------------------
// OdDb3dPolyline: filing

void OdDb3dPolyline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  // The smooth type is filed as a small code: 5 becomes 1, 6 becomes 2 and anything else 0.
  OdUInt8 smoothCode = 0;
  if (impl->m_smoothType == kQuadratic)
    smoothCode = 1;
  else if (impl->m_smoothType == kCubic)
    smoothCode = 2;
  filer->writeUInt8(smoothCode);
  // Only the closed bit is filed. The spline flag is not lost, since readDwgFields sets it again
  // from the smooth code.
  filer->writeUInt8(OdUInt8(impl->m_polyFlags & OdPolylineBaseImpl::kClosed));
  impl->dwgOutFields(filer);
}

OdResult OdDb3dPolyline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  const OdUInt8 smoothCode = filer->readUInt8();
  const OdUInt8 closed = filer->readUInt8();
  // Bit 1 is tested first, so a code of 3 reads as quadratic. A code with neither bit set gives no
  // smoothing.
  impl->m_smoothType = (smoothCode & 1) ? kQuadratic : ((smoothCode & 2) ? kCubic : 0);
  // The assignment replaces all earlier flags, so it has to come before the spline flag is added.
  impl->m_polyFlags = closed;
  if (impl->m_smoothType != 0)
    impl->m_polyFlags |= OdPolylineBaseImpl::kSplineFit;
  // The vertex links follow the two bytes, as in writeDwgFields.
  impl->dwgInFields(filer);
  return eOk;
}

OdResult OdDb3dPolyline::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbCurve::readDxf(filer);
  if (result != eOk)
    return result;
  // The vertices follow the polyline's own groups in the file, so they can be read only after the
  // base call has used up the polyline record. writeDxf keeps the same order.
  return OdDb3dPolylineImpl::getImpl(this)->readVertexSequence(this, filer);
}

void OdDb3dPolyline::writeDxf(OdDbDxfFiler* filer) const {
  OdDbCurve::writeDxf(filer);
  OdDb3dPolylineImpl::getImpl(this)->writeEntitiesDxf(filer);
}

void OdDb3dPolyline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  const OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  filer->writeSubclassMarker(OdString(k3dPolylineMarker));
  filer->writeInt16(66, 1);
  if (version > kAC1004)
    filer->writePoint3d(10, OdGePoint3d::kOrigin);
  // The 3D flag is added on output, so it is written even when the stored flags lack it.
  filer->writeInt16(70, OdInt16(impl->m_polyFlags | OdPolylineBaseImpl::k3dPolyline));
  // A bag filer gets each of these groups whatever its version or default settings, then the
  // method ends.
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
    filer->writeVector3d(210, OdGeVector3d::kZAxis, 16);
    for (int groupCode = 71; groupCode <= 74; ++groupCode)
      filer->writeInt16(groupCode, 0);
    filer->writeInt16(75, OdInt16(impl->m_smoothType));
    return;
  }
  const bool defaults = filer->includesDefaultValues();
  if (defaults) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
  }
  // Filers at 11 or below get nothing past this point, which leaves out the smooth type as well as
  // the defaults.
  if (version <= kAC1004)
    return;
  if (defaults) {
    for (int groupCode = 71; groupCode <= 74; ++groupCode)
      filer->writeInt16(groupCode, 0);
  }
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
  if (defaults)
    filer->writeVector3d(210, OdGeVector3d::kZAxis, 16);
}

OdResult OdDb3dPolyline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // The filer may already stand at this class's marker; then the base class must not read again.
  // Otherwise the base reads its part and the marker is looked for once more. If it is still not
  // there, the object keeps its present values and the result is still eOk.
  if (!filer->atSubclassData(OdString(k3dPolylineMarker))) {
    const OdResult result = OdDbCurve::readDxfFields(filer);
    if (result != eOk)
      return result;
    if (!filer->atSubclassData(OdString(k3dPolylineMarker)))
      return eOk;
  }
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  OdBinaryData dropped;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 70:
      // The flags and the smooth type are stored as they come, with no attempt to make them agree.
      // isSmoothed and polyType cope with that by testing both.
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    case 40:
    case 41:
      filer->readDouble();
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 210: {
      // The polyline keeps no normal; the vector is read into a local and dropped.
      OdGeVector3d normal;
      filer->readVector3d(normal);
      break;
    }
    // Common entity groups found inside this subclass section are still applied, through the
    // shared reader, instead of being skipped like other unknown groups.
    case 6:
    case 8:
    case 48:
    case 62:
    case 370:
    case 420:
    case 430:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDb3dPolyline::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFieldsR12(filer);
  const OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  // Here the placeholder point comes before group 66, the reverse of writeDxfFields, and it is
  // written for each version.
  filer->writePoint3d(10, OdGePoint3d::kOrigin);
  filer->writeInt16(66, 1);
  filer->writeInt16(70, OdInt16(impl->m_polyFlags | OdPolylineBaseImpl::k3dPolyline));
  filer->writeDoubleUnlessDefault(40, 0.0, 0.0);
  filer->writeDoubleUnlessDefault(41, 0.0, 0.0);
  for (int groupCode = 71; groupCode <= 74; ++groupCode)
    filer->writeInt16UnlessDefault(groupCode, 0, 0);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

OdResult OdDb3dPolyline::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(this);
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    // These groups are caught here so that they do not reach the shared reader in the default
    // case. The point is a placeholder, so its coordinates are left unread.
    case 10:
    case 20:
    case 30:
    case 39:
      break;
    case 40:
    case 41:
      filer->readDouble();
      break;
    case 70:
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    default:
      // As with the vertex, the base class is not called for R12 reading, so common entity
      // properties arrive through this call.
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}
