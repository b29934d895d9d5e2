// Lightweight polyline: vertex data, segment queries, drawing and the polyline view the
// vectoriser reads it through.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

namespace {

// Stores a planar polyline as 2D vertices plus parallel arrays for bulges, widths and identifiers,
// and answers segment queries by joining each vertex to the next. The parallel arrays may be
// shorter than the vertex array: a missing entry reads as bulge 0, the constant width or
// identifier 0, and code that inserts or removes a vertex has to keep the existing entries
// aligned. Elevation and normal lift the 2D data into world space when a 3D result is asked for.
// Drawing wraps the polyline in a view object whose calls come back to these public queries.
// Bulges up to the tolerance below count as straight.
constexpr double kBulgeTol = 1e-10;

void checkIndex(const OdDbPolylineImpl* impl, OdUInt32 index) {
  if (index >= impl->m_vertices.length())
    throw OdError(eInvalidIndex);
}

// Fails in two ways: segmentEnd throws eInvalidIndex when no segment starts at index, and a
// straight segment gives eInvalidInput. A bulge is the tangent of a quarter of the arc's included
// angle, so 1 means a half circle and its sign gives the direction.
OdGeCircArc2d arcSegment(const OdDbPolylineImpl* impl, OdUInt32 index) {
  const OdUInt32 end = impl->segmentEnd(index);
  const double bulge = impl->bulgeAt(index);
  if (index >= impl->m_bulges.length() || std::fabs(bulge) <= kBulgeTol)
    throw OdError(eInvalidInput);
  return OdGeCircArc2d(impl->m_vertices[index], impl->m_vertices[end], bulge, false);
}

} // namespace

// The polyline view: answers from the polyline's data behind its read gate.
class OdGiPolylineImplForDbPolyline : public OdGiPolyline {
public:
  // The view holds a smart pointer to the polyline, so the polyline stays alive as long as the
  // view does. Nothing is copied; later changes to the polyline show through.
  static OdGiPolylinePtr create(const OdDbPolyline* polyline) {
    OdSmartPtr<OdGiPolylineImplForDbPolyline> view =
        OdRxObjectImpl<OdGiPolylineImplForDbPolyline>::createObject();
    view->m_pPolyline = OdDbPolyline::cast(polyline);
    return view;
  }

  OdUInt32 numVerts() const override { return m_pPolyline->numVerts(); }
  bool isClosed() const override { return m_pPolyline->isClosed(); }
  OdGeVector3d normal() const override { return m_pPolyline->normal(); }
  double thickness() const override { return m_pPolyline->thickness(); }
  double getConstantWidth() const override { return m_pPolyline->getConstantWidth(); }
  bool hasWidth() const override { return m_pPolyline->hasWidth(); }
  bool hasPlinegen() const override { return m_pPolyline->hasPlinegen(); }
  double elevation() const override { return m_pPolyline->elevation(); }
  SegType segType(OdUInt32 index) const override {
    // A plain cast between two enums, so the enumerators of both SegType types must keep the same
    // values.
    return SegType(m_pPolyline->segmentType(index));
  }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg2d& segment) const override {
    m_pPolyline->getLineSegment2d(index, segment);
  }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg3d& segment) const override {
    m_pPolyline->getLineSegment3d(index, segment);
  }
  void getArcSegAt(OdUInt32 index, OdGeCircArc2d& arc) const override {
    m_pPolyline->getArcSegment2d(index, arc);
  }
  void getArcSegAt(OdUInt32 index, OdGeCircArc3d& arc) const override {
    m_pPolyline->getArcSegment3d(index, arc);
  }
  void getPointAt(OdUInt32 index, OdGePoint2d& point) const override {
    m_pPolyline->getPointAt(index, point);
  }
  double getBulgeAt(OdUInt32 index) const override { return m_pPolyline->getBulgeAt(index); }
  void getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const override {
    m_pPolyline->getWidthsAt(index, startWidth, endWidth);
  }
  OdRxObjectPtr polyline() const override { return OdRxObjectPtr(m_pPolyline.get()); }

private:
  OdSmartPtr<OdDbPolyline> m_pPolyline;
};

// ---------------------------------------------------------------------------------------------
// OdDbPolylineImpl

OdDbPolylineImpl* OdDbPolylineImpl::getImpl(const OdDbPolyline* polyline) {
  return static_cast<OdDbPolylineImpl*>(OdDbObjectImpl::getImpl(polyline));
}

// Inserts into the vertex array and into each parallel array that needs an entry. The index must
// not exceed the vertex count, which addVertexAt checks. The width step comes last because it may
// return early.
void OdDbPolylineImpl::insertVertex(OdUInt32 index, const OdGePoint2d& point, double bulge,
                                    double startWidth, double endWidth, OdInt32 vertexId) {
  m_vertices.insertAt(index, point);
  // An entry inside the array must be inserted even when it is 0, or the bulges after it would
  // belong to the wrong vertices. Past the end, only a real bulge is worth storing: inserting 0.5
  // at index 3 into an empty array pads it to three zeros and gives 0, 0, 0, 0.5.
  if (index < m_bulges.length()) {
    m_bulges.insertAt(index, bulge);
  } else if (std::fabs(bulge) > kBulgeTol) {
    m_bulges.resize(index, 0.0);
    m_bulges.insertAt(index, bulge);
  }
  // Same scheme for identifiers, with 0 as the value that needs no entry past the end.
  if (index < m_vertexIds.length() || vertexId != 0) {
    if (m_vertexIds.length() < index)
      m_vertexIds.resize(index, 0);
    m_vertexIds.insertAt(index, vertexId);
  }
  // Past the stored widths, a vertex without a positive width gets no entry and so reads as the
  // constant width.
  if (index >= m_widths.length() && !(startWidth > 0.0) && !(endWidth > 0.0))
    return;
  // The gap is padded with the constant width, not with 0, so the vertices before this one keep
  // the widths they had.
  if (m_widths.length() < index)
    m_widths.resize(index, OdGePoint2d(m_constantWidth, m_constantWidth));
  // Negative widths are stored as 0 here, whereas setWidths stores its arguments as given.
  m_widths.insertAt(index, OdGePoint2d(std::max(startWidth, 0.0), std::max(endWidth, 0.0)));
}

// Grows the array up to this index when needed, filling the gap with 0 so that the other vertices
// stay straight. The caller checks index against the vertex count.
void OdDbPolylineImpl::setBulge(OdUInt32 index, double bulge) {
  if (m_bulges.length() <= index)
    m_bulges.resize(index + 1, 0.0);
  m_bulges[index] = bulge;
}

void OdDbPolylineImpl::setWidths(OdUInt32 index, double startWidth, double endWidth) {
  if (m_widths.length() <= index)
    m_widths.resize(index + 1, OdGePoint2d(m_constantWidth, m_constantWidth));
  m_widths[index] = OdGePoint2d(startWidth, endWidth);
}

void OdDbPolylineImpl::setVertexIdentifier(OdUInt32 index, OdInt32 vertexId) {
  if (m_vertexIds.length() <= index)
    m_vertexIds.resize(index + 1, 0);
  m_vertexIds[index] = vertexId;
}

// Compares with exact zero and not with kBulgeTol, so a tiny bulge counts here although
// segmentType reports its segment as a line.
bool OdDbPolylineImpl::hasBulges() const {
  return std::any_of(m_bulges.begin(), m_bulges.end(), [](double bulge) { return bulge != 0.0; });
}

// Looks only at the per-vertex entries; m_constantWidth plays no part in the answer.
bool OdDbPolylineImpl::hasWidths() const {
  return std::any_of(m_widths.begin(), m_widths.end(),
                     [](const OdGePoint2d& widths) { return widths.x != 0.0 || widths.y != 0.0; });
}

double OdDbPolylineImpl::bulgeAt(OdUInt32 index) const {
  return index < m_bulges.length() ? m_bulges[index] : 0.0;
}

// Gives the vertex where the segment starting at index ends. With 4 vertices, index 2 ends at 3;
// index 3 ends at 0 when closed and throws when open. Callers check index against the vertex count
// first.
OdUInt32 OdDbPolylineImpl::segmentEnd(OdUInt32 index) const {
  const OdUInt32 count = m_vertices.length();
  if (index + 1 < count)
    return index + 1;
  // A closed polyline with a single vertex has no segment, so it throws like an open end.
  if (m_closed && index < count && count > 1)
    return 0;
  throw OdError(eInvalidIndex);
}

// Places the 2D point at the polyline's elevation and converts it from the plane given by m_normal
// to world coordinates.
OdGePoint3d OdDbPolylineImpl::toWorld(const OdGePoint2d& point) const {
  return oddbOcsToWorld(OdGePoint3d(point.x, point.y, m_elevation), m_normal);
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyline: data

OdUInt32 OdDbPolyline::numVerts() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_vertices.length();
}

void OdDbPolyline::getPointAt(OdUInt32 index, OdGePoint2d& point) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  point = impl->m_vertices[index];
}

void OdDbPolyline::getPointAt(OdUInt32 index, OdGePoint3d& point) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  point = impl->toWorld(impl->m_vertices[index]);
}

// Moves the vertex only; its bulge, widths and identifier stay with the index.
void OdDbPolyline::setPointAt(OdUInt32 index, const OdGePoint2d& point) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  impl->m_vertices[index] = point;
}

double OdDbPolyline::getBulgeAt(OdUInt32 index) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  return impl->bulgeAt(index);
}

void OdDbPolyline::setBulgeAt(OdUInt32 index, double bulge) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  impl->setBulge(index, bulge);
}

void OdDbPolyline::getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  // The widths array may end before this index, in which case the constant width applies to both
  // ends.
  if (index < impl->m_widths.length()) {
    startWidth = impl->m_widths[index].x;
    endWidth = impl->m_widths[index].y;
  } else {
    startWidth = endWidth = impl->m_constantWidth;
  }
}

void OdDbPolyline::setWidthsAt(OdUInt32 index, double startWidth, double endWidth) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  impl->setWidths(index, startWidth, endWidth);
}

OdInt32 OdDbPolyline::getVertexIdentifierAt(OdUInt32 index) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  return index < impl->m_vertexIds.length() ? impl->m_vertexIds[index] : 0;
}

void OdDbPolyline::setVertexIdentifierAt(OdUInt32 index, OdInt32 identifier) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  impl->setVertexIdentifier(index, identifier);
}

double OdDbPolyline::getConstantWidth() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_constantWidth;
}

void OdDbPolyline::setConstantWidth(double width) {
  requireOpenForWrite();
  if (width < 0.0)
    throw OdError(eInvalidInput);
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  impl->m_constantWidth = width;
  // Dropping all per-vertex widths makes every vertex fall back to the new constant width; entries
  // left here would go on overriding it.
  impl->m_widths.clear();
}

double OdDbPolyline::elevation() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_elevation;
}

void OdDbPolyline::setElevation(double elevation) {
  requireOpenForWrite();
  OdDbPolylineImpl::getImpl(this)->m_elevation = elevation;
}

double OdDbPolyline::thickness() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->thickness();
}

void OdDbPolyline::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbPolylineImpl::getImpl(this)->setThickness(thickness);
}

OdGeVector3d OdDbPolyline::normal() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_normal;
}

void OdDbPolyline::setNormal(const OdGeVector3d& normal) {
  requireOpenForWrite();
  // The conversion to a unit vector happens before the assignment, so a rejected vector leaves the
  // old normal in place.
  OdDbPolylineImpl::getImpl(this)->m_normal = oddbUnitNormalOrThrow(normal);
}

bool OdDbPolyline::hasPlinegen() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_plinegen != 0;
}

void OdDbPolyline::setPlinegen(bool plinegen) {
  requireOpenForWrite();
  OdDbPolylineImpl::getImpl(this)->m_plinegen = plinegen ? 1 : 0;
}

// Adds no vertex. The flag makes the last vertex start a segment back to vertex 0 when there is
// more than one.
void OdDbPolyline::setClosed(bool closed) {
  requireOpenForWrite();
  OdDbPolylineImpl::getImpl(this)->m_closed = closed ? 1 : 0;
}

bool OdDbPolyline::hasBulges() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->hasBulges();
}

bool OdDbPolyline::hasWidth() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->hasWidths();
}

void OdDbPolyline::addVertexAt(OdUInt32 index, const OdGePoint2d& point, double bulge,
                               double startWidth, double endWidth, OdInt32 vertexId) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  // An index equal to the vertex count is allowed and appends; only larger ones are refused.
  if (index > impl->m_vertices.length())
    throw OdError(eInvalidIndex);
  impl->insertVertex(index, point, bulge, startWidth, endWidth, vertexId);
}

void OdDbPolyline::removeVertexAt(OdUInt32 index) {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  impl->m_vertices.removeAt(index);
  // Each parallel array is touched only if it reaches this index. Where it does, the entry has to
  // go too, or the later ones would shift by one against the vertices.
  if (index < impl->m_bulges.length())
    impl->m_bulges.removeAt(index);
  if (index < impl->m_widths.length())
    impl->m_widths.removeAt(index);
  if (index < impl->m_vertexIds.length())
    impl->m_vertexIds.removeAt(index);
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyline: segments

OdDbPolyline::SegType OdDbPolyline::segmentType(OdUInt32 index) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  // Unlike the other segment queries this one doesn't throw for a bad index but answers kEmpty.
  // The last vertex of an open polyline, or a lone vertex, is kPoint because no segment starts
  // there.
  if (index >= count)
    return kEmpty;
  OdUInt32 end = 0;
  if (index + 1 < count)
    end = index + 1;
  else if (impl->m_closed && count > 1)
    end = 0;
  else
    return kPoint;
  // Tested before the bulge, so a segment whose ends coincide is reported as kCoincident even when
  // it has a bulge.
  if (impl->m_vertices[index].isEqualTo(impl->m_vertices[end]))
    return kCoincident;
  return std::fabs(impl->bulgeAt(index)) > kBulgeTol ? kArc : kLine;
}

// Returns the straight line between the two ends without looking at the bulge, so for an arc
// segment it gives the chord. Callers that need to tell the two apart ask segmentType first.
void OdDbPolyline::getLineSegment2d(OdUInt32 index, OdGeLineSeg2d& segment) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  const OdUInt32 end = impl->segmentEnd(index);
  segment.set(impl->m_vertices[index], impl->m_vertices[end]);
}

void OdDbPolyline::getLineSegment3d(OdUInt32 index, OdGeLineSeg3d& segment) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  const OdUInt32 end = impl->segmentEnd(index);
  segment.set(impl->toWorld(impl->m_vertices[index]), impl->toWorld(impl->m_vertices[end]));
}

void OdDbPolyline::getArcSegment2d(OdUInt32 index, OdGeCircArc2d& arc) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  arc = arcSegment(impl, index);
}

void OdDbPolyline::getArcSegment3d(OdUInt32 index, OdGeCircArc3d& arc) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  checkIndex(impl, index);
  // Solves the arc in the polyline's own plane and then lifts it; the radius and angles carry over
  // because the conversion to world space is a rigid motion.
  const OdGeCircArc2d planar = arcSegment(impl, index);
  const OdGePoint3d center = impl->toWorld(planar.center());
  // Converted as a vector with z of 0, since a direction must not pick up the elevation that
  // toWorld adds to the center.
  const OdGeVector3d refVec =
      oddbOcsToWorld(OdGeVector3d(planar.refVec().x, planar.refVec().y, 0.0), impl->m_normal);
  // A 3D arc runs counterclockwise about its normal. Flipping the normal for a clockwise arc keeps
  // the direction of travel, so start and end angles can be passed on unchanged.
  const OdGeVector3d normal = planar.isClockwise() ? -impl->m_normal : impl->m_normal;
  arc.set(center, normal, refVec, planar.radius(), planar.startAng(), planar.endAng());
}

bool OdDbPolyline::isClosed() const {
  requireOpenForRead();
  return OdDbPolylineImpl::getImpl(this)->m_closed != 0;
}

bool OdDbPolyline::isPeriodic() const {
  return isClosed();
}

bool OdDbPolyline::isPlanar() const {
  return true;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyline: drawing

bool OdDbPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // Fill is on unless the database being drawn has FILLMODE set to 0; without a context or a
  // database it stays on.
  OdGiFillType fill = kOdGiFillAlways;
  if (const OdGiContext* context = worldDraw->context()) {
    if (OdRxObject* database = context->database()) {
      if (OdDbDatabase::castChecked(database)->getFILLMODE() == 0)
        fill = kOdGiFillNever;
    }
  }
  traits.setFillType(fill);
  // The traits receive the address of the normal inside this polyline, so it is reset to null
  // after drawing and no pointer into the object is left behind.
  traits.setFillPlane(&impl->m_normal);
  // The smart pointer keeps the view alive for the duration of the pline call, which reads the
  // geometry through it.
  const OdGiPolylinePtr view = OdGiPolylineImplForDbPolyline::create(this);
  worldDraw->geometry().pline(*view, 0, 0);
  traits.setFillPlane(nullptr);
  return true;
}

OdResult OdDbPolyline::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  // The pieces come from a drawer object and not from the segment queries above; its result is
  // returned as it is.
  OdGiDrawObjectForExplodePolylineGeometry drawer;
  return drawer.explode(this, entities);
}
