/*
 * Places one page or model of a DWF, DGN or PDF definition in a drawing, with clipping, a frame,
 * snaps, layer overrides and DWG/DXF filing. The placement is stored as normal, position, rotation
 * and scale; transform() composes the matrix from them and setTransform() splits a matrix back
 * into them. The page itself belongs to the definition, which the methods open through the stored
 * id when they need it. Drawing goes through subWorldDraw and then subViewportDraw, where the
 * frame is drawn after the page. An inverted clip needs a derived keyhole polygon, built on
 * demand, cached beside the clip outline and cleared by the setters of the definition, the outline
 * and the inverted flag.
 */
#include "database/entities/underlays/OdDbUnderlayReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "database/entities/underlays/OdDbUnderlayReferenceImpl.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The application name under which setLayerOverrides stores the layers turned off and
// getUnderlayLayer looks them up. Both must use the same string, and changing it would leave
// overrides in existing drawings unread.
constexpr const OdChar* kLayerOverrideApp = u"AdeskUnderlayLayerOverrideData";
// A clip point this close to an edge of the frame is moved inside before the keyhole is built.
constexpr double kEdgeTolerance = 1e-10;
// Far larger than kEdgeTolerance, so a point that has been moved no longer counts as lying on the
// edge.
constexpr double kEdgeNudge = 0.0004;

// Returns a writable implementation from a const reference. Const methods such as
// invertedClipBoundary and subWorldDraw depend on this to fill the keyhole cache while the object
// is open only for read.
OdDbUnderlayReferenceImpl* referenceImpl(const OdDbUnderlayReference* reference) {
  return OdDbUnderlayReferenceImpl::getImpl(reference);
}

// The definition the id names; null when it names none, or an object of another class (a proxy a
// damaged drawing's recover left there), which the reference treats as no definition.
OdDbUnderlayDefinitionPtr openDefinition(const OdDbObjectId& id) {
  if (id.isNull())
    return OdDbUnderlayDefinitionPtr();
  const OdDbObjectPtr object = id.openObjectOrNull();
  return OdDbUnderlayDefinition::cast(object.get());
}

// A rectangle as its two corners, smaller x and y first; a polygon as stored.
OdGePoint2dArray orderedClip(const OdGePoint2dArray& clip) {
  if (clip.length() != 2)
    return clip;
  // x and y are sorted separately, so any two opposite corners work: (5, 1) and (2, 4) become (2,
  // 1) and (5, 4).
  OdGePoint2dArray ordered;
  ordered.append(OdGePoint2d(std::min(clip[0].x, clip[1].x), std::min(clip[0].y, clip[1].y)));
  ordered.append(OdGePoint2d(std::max(clip[0].x, clip[1].x), std::max(clip[0].y, clip[1].y)));
  return ordered;
}

// The frame polyline of clip points: a rectangle as five points, a polygon closed.
OdGePoint3dArray framePoints(const OdGePoint2dArray& points) {
  OdGePoint3dArray frame;
  if (points.length() == 2) {
    const OdGePoint2dArray r = orderedClip(points);
    frame.append(OdGePoint3d(r[0].x, r[0].y, 0.0));
    frame.append(OdGePoint3d(r[0].x, r[1].y, 0.0));
    frame.append(OdGePoint3d(r[1].x, r[1].y, 0.0));
    frame.append(OdGePoint3d(r[1].x, r[0].y, 0.0));
    frame.append(OdGePoint3d(r[0].x, r[0].y, 0.0));
    return frame;
  }
  for (const OdGePoint2d& point : points)
    frame.append(OdGePoint3d(point.x, point.y, 0.0));
  // A polygon whose last point repeats the first is closed already and gets no extra point. The
  // empty test must come first, since last() and points[0] need an element. A single point yields
  // a frame of one point, which callers reject by length.
  if (!points.isEmpty() && !points.last().isEqualTo(points[0]))
    frame.append(OdGePoint3d(points[0].x, points[0].y, 0.0));
  return frame;
}

// The item's extents as two corners; false when it has none.
bool itemExtents(const OdDbUnderlayItem* item, OdGePoint2dArray& corners) {
  OdGePoint2d minPoint;
  OdGePoint2d maxPoint;
  // The order of the tests matters: getExtents fills both points before they are compared. A
  // minimum greater than its maximum counts as having no extents. On failure the caller's array
  // stays as it was, so callers that pass an empty array can test its length instead of the
  // result.
  if (!item || item->getExtents(minPoint, maxPoint) != eOk || minPoint.x > maxPoint.x ||
      minPoint.y > maxPoint.y)
    return false;
  corners.clear();
  corners.append(minPoint);
  corners.append(maxPoint);
  return true;
}

// The first record of the drawing's text style table as a drawing style.
void standardTextStyle(OdDbDatabase* database, OdGiTextStyle& style) {
  // Without a database, a style table or a record in it, the style keeps the values the caller
  // gave it, and the text is still drawn.
  if (!database)
    return;
  const OdDbObjectPtr table = database->getTextStyleTableId().openObjectOrNull();
  const OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast(table.get());
  if (symbols.isNull())
    return;
  const OdDbSymbolTableIteratorPtr it = symbols->newIterator();
  if (!it->done())
    oddbGetGiTextStyle(it->getRecordId(), style);
}

// Throws eNoDatabase instead of returning null, so callers use the result without a test. The
// frame and snap queries therefore throw for a reference that is not in a database.
OdDbDatabase* requireDatabase(const OdDbObject* object) {
  OdDbDatabase* db = object->database();
  if (!db)
    throw OdError(eNoDatabase);
  return db;
}

// The kind's frame variable: 0 hidden, 1 shown and plotted, 2 shown only.
OdInt32 frameSetting(const OdDbUnderlayReference* reference) {
  const OdDbDatabase* db = requireDatabase(reference);
  if (OdDbDwfReference::cast(reference).get())
    return db->getDWFFRAME();
  if (OdDbDgnReference::cast(reference).get())
    return db->getDGNFRAME();
  return db->getPDFFRAME();
}

// Turns the stored contrast, fade and flag bits into the form the item draws with. The layer list
// is not filled here; subViewportDraw adds the layers itself.
OdUnderlayDrawParams drawParams(const OdDbUnderlayReferenceImpl* impl) {
  OdUnderlayDrawParams params;
  params.contrast = impl->m_contrast;
  params.fade = impl->m_fade;
  params.monochrome = (impl->m_flags & OdDbUnderlayReference::kMonochrome) != 0;
  params.adjustColorForBackground =
      (impl->m_flags & OdDbUnderlayReference::kAdjustForBackground) != 0;
  return params;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The implementation

const OdGePoint2dArray&
OdDbUnderlayReferenceImpl::computeInvertedClipBoundary(const OdDbUnderlayReference*) {
  // A polygon that is not empty is a valid cached result. Whatever changes its inputs must
  // therefore clear m_invertedClipBoundary, as setDefinitionId, setClipBoundary and setFlags do.
  // The result refers to a member of this object, so a caller that goes on to change the clip must
  // take a copy first.
  if (!m_invertedClipBoundary.isEmpty())
    return m_invertedClipBoundary;
  if (m_clipBoundary.length() < 2)
    return m_clipBoundary;
  // While the definition is missing or not loaded, the plain outline is returned but not cached. A
  // later call, made once the item is there, can then still build the keyhole.
  const OdDbUnderlayDefinitionPtr definition = openDefinition(m_definitionId);
  if (definition.isNull() || !definition->isLoaded())
    return m_clipBoundary;
  const OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  if (item.isNull())
    return m_clipBoundary;
  OdGePoint2dArray frame;
  if (!itemExtents(item.get(), frame)) {
    // With no extents there is no outer frame to cut the hole from. The plain outline is cached as
    // the answer, so the item is not asked again until a setter clears the cache.
    m_invertedClipBoundary = m_clipBoundary;
    return m_invertedClipBoundary;
  }
  const OdGePoint2dArray clip = orderedClip(m_clipBoundary);
  // The bounds of the clip are taken over all its points, because a polygon, unlike a rectangle,
  // does not come with its corners sorted.
  double ex0 = clip[0].x, ey0 = clip[0].y, ex1 = clip[0].x, ey1 = clip[0].y;
  for (const OdGePoint2d& point : clip) {
    ex0 = std::min(ex0, point.x);
    ey0 = std::min(ey0, point.y);
    ex1 = std::max(ex1, point.x);
    ey1 = std::max(ey1, point.y);
  }
  // The outer frame is the union of the item's extents and the clip's bounds, so the clip cannot
  // stick out of it. With extents (0, 0) to (10, 8) and a clip from (-1, 2) to (5, 6), the frame
  // runs from (-1, 0) to (10, 8).
  const double ux0 = std::min(frame[0].x, ex0), uy0 = std::min(frame[0].y, ey0);
  const double ux1 = std::max(frame[1].x, ex1), uy1 = std::max(frame[1].y, ey1);
  OdGePoint2dArray polygon;
  const bool same =
      std::fabs(ux0 - ex0) <= kEdgeTolerance && std::fabs(uy0 - ey0) <= kEdgeTolerance &&
      std::fabs(ux1 - ex1) <= kEdgeTolerance && std::fabs(uy1 - ey1) <= kEdgeTolerance;
  // The clip's bounds fill the whole frame, so the outline goes to the builder without being
  // moved.
  if (same) {
    polygon = clip;
  } else {
    polygon = m_clipBoundary;
    for (OdGePoint2d& point : polygon) {
      // Points on the frame are pulled inside so that hole and frame do not share an edge. With a
      // frame from (0, 0) to (10, 8), the clip (0, 2) to (5, 6) becomes (0.0004, 2) to (5, 6);
      // only the x on the left edge moves.
      if (std::fabs(point.x - ux0) <= kEdgeTolerance)
        point.x += kEdgeNudge;
      if (std::fabs(point.y - uy0) <= kEdgeTolerance)
        point.y += kEdgeNudge;
      if (std::fabs(point.x - ux1) <= kEdgeTolerance)
        point.x -= kEdgeNudge;
      if (std::fabs(point.y - uy1) <= kEdgeTolerance)
        point.y -= kEdgeNudge;
    }
  }
  // The rectangle as a closed outline for the keyhole builder.
  polygon = oddbClipRectangleCorners(polygon);
  OdGePoint2dArray keyhole;
  // If no keyhole can be built, the plain outline is cached in its place, and drawing and filing
  // carry on with that.
  if (!oddbBuildInvertedClipPolygon(polygon, ux0, uy0, ux1, uy1, keyhole)) {
    m_invertedClipBoundary = m_clipBoundary;
    return m_clipBoundary;
  }
  m_invertedClipBoundary = keyhole;
  return m_invertedClipBoundary;
}

// For versions up to 27 an inverted clip is saved as its keyhole polygon, which replaces the
// outline, while the round trip data receives both. This happens only when the host has
// SAVEROUNDTRIP on. composeForLoad reverses the exchange.
void OdDbUnderlayReferenceImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                 OdDb::DwgVersion version) {
  // R12 and older have no form for underlays: the writers leave them out, as they do images.
  if (OdInt32(version) <= 16)
    return;
  OdDbEntityImpl::decomposeForSave(object, format, version);
  if (OdInt32(version) > 27 || !(m_flags & OdDbUnderlayReference::kClipInverted))
    return;
  const OdDbDatabase* db = object->database();
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  if (!host || !host->getSAVEROUNDTRIP())
    return;
  auto* reference = static_cast<OdDbUnderlayReference*>(object);
  // Both outlines are copied, not held by reference: setClipBoundary below overwrites
  // m_clipBoundary and clears the cached keyhole, which computeInvertedClipBoundary may have
  // returned by reference.
  const OdGePoint2dArray defining = m_clipBoundary;
  const OdGePoint2dArray keyhole = computeInvertedClipBoundary(reference);
  if (!oddbWriteInvertedClipRoundTrip(object, defining, keyhole))
    return;
  // Undo-recorded, so that the save driver's undo brings the outline back.
  reference->setClipBoundary(keyhole);
  // setClipBoundary has just cleared the cache. Without this line the next call of
  // computeInvertedClipBoundary would take the keyhole for the defining outline and build a second
  // keyhole from it.
  m_invertedClipBoundary = keyhole;
}

// Reverses decomposeForSave: when the round trip data gives back a defining outline, the polygon
// that was loaded is the keyhole. Without such data the loaded outline stays as it is.
void OdDbUnderlayReferenceImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                               OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  OdGePoint2dArray restored;
  if (!oddbReadInvertedClipRoundTrip(object, m_clipBoundary, true, restored))
    return;
  // The loaded polygon must move to the cache before the restored outline overwrites it.
  m_invertedClipBoundary = m_clipBoundary;
  m_clipBoundary = restored;
}

// ---------------------------------------------------------------------------------------------
// The classes

OD_RX_DEFINE_CLASS(OdDbUnderlayReference, OdDbEntity, &OdDbUnderlayReference::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0x481,
                   .dxfName = u"UNDERLAYREFERENCE", .appName = u"ObjectDBX Classes",
                   .customFlags = 131, .className = u"AcDbUnderlayReference")

void OdDbUnderlayReference::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Returns null, so the general class cannot be created through its descriptor; only the three
// kinds below have a real pseudo constructor.
OdRxObjectPtr OdDbUnderlayReference::pseudoConstructor() {
  return OdRxObjectPtr();
}

// Defines for one kind the class registration, the descriptor setter and the pseudo constructor.
// The kinds differ in implementation class, DXF name and registered class name; versions, proxy
// flags and application name are shared and must be changed here for all three.
#define OD_DB_DEFINE_UNDERLAY_REFERENCE(ClassName, ImplName, DxfName, RegisteredName)              \
  OD_RX_DEFINE_CLASS(ClassName, OdDbUnderlayReference, &ClassName::pseudoConstructor,              \
                     .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0x481, .dxfName = DxfName, \
                     .appName = u"ObjectDBX Classes", .customFlags = 131,                          \
                     .className = RegisteredName)                                                  \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplName)

OD_DB_DEFINE_UNDERLAY_REFERENCE(OdDbDwfReference, OdDbDwfReferenceImpl, u"DWFUNDERLAY",
                                u"AcDbDwfReference")
OD_DB_DEFINE_UNDERLAY_REFERENCE(OdDbDgnReference, OdDbDgnReferenceImpl, u"DGNUNDERLAY",
                                u"AcDbDgnReference")
OD_DB_DEFINE_UNDERLAY_REFERENCE(OdDbPdfReference, OdDbPdfReferenceImpl, u"PDFUNDERLAY",
                                u"AcDbPdfReference")
#undef OD_DB_DEFINE_UNDERLAY_REFERENCE

OdUInt32 OdDbPdfReference::subSetAttributes(OdGiDrawableTraits* traits) const {
  return OdDbUnderlayReference::subSetAttributes(traits) | 0x100;
}

// ---------------------------------------------------------------------------------------------
// Properties

#define OD_UNDERLAY_PROPERTY(Type, Getter, Setter, Field)                                          \
  Type OdDbUnderlayReference::Getter() const {                                                     \
    requireOpenForRead();                                                                          \
    return referenceImpl(this)->Field;                                                             \
  }                                                                                                \
  void OdDbUnderlayReference::Setter(const Type& value) {                                          \
    requireOpenForWrite();                                                                         \
    referenceImpl(this)->Field = value;                                                            \
  }

#define OD_UNDERLAY_BYTE_PROPERTY(Getter, Setter, Field)                                           \
  OdUInt8 OdDbUnderlayReference::Getter() const {                                                  \
    requireOpenForRead();                                                                          \
    return referenceImpl(this)->Field;                                                             \
  }                                                                                                \
  void OdDbUnderlayReference::Setter(OdUInt8 value) {                                              \
    requireOpenForWrite();                                                                         \
    referenceImpl(this)->Field = value;                                                            \
  }

// Neither setter clears the cached keyhole. Clip points and item extents are both in the item's
// own coordinates, so moving or scaling the reference does not change the polygon.
OD_UNDERLAY_PROPERTY(OdGePoint3d, position, setPosition, m_position)
OD_UNDERLAY_PROPERTY(OdGeScale3d, scaleFactors, setScaleFactors, m_scale)

OdDbObjectId OdDbUnderlayReference::definitionId() const {
  requireOpenForRead();
  return referenceImpl(this)->m_definitionId;
}

// The inverted clip polygon was built from the old item's extents.
void OdDbUnderlayReference::setDefinitionId(const OdDbObjectId& id) {
  requireOpenForWrite();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  impl->m_definitionId = id;
  impl->m_invertedClipBoundary.clear();
}

OD_UNDERLAY_BYTE_PROPERTY(contrast, setContrast, m_contrast)
OD_UNDERLAY_BYTE_PROPERTY(fade, setFade, m_fade)
#undef OD_UNDERLAY_PROPERTY
#undef OD_UNDERLAY_BYTE_PROPERTY

double OdDbUnderlayReference::rotation() const {
  requireOpenForRead();
  return referenceImpl(this)->m_rotation;
}

// Radians, stored as given. setTransform, in contrast, stores an angle from 0 up to 2 pi.
void OdDbUnderlayReference::setRotation(double rotation) {
  requireOpenForWrite();
  referenceImpl(this)->m_rotation = rotation;
}

OdGeVector3d OdDbUnderlayReference::normal() const {
  requireOpenForRead();
  return referenceImpl(this)->m_normal;
}

// The stored normal has unit length, which transform() relies on. A zero vector has no direction,
// so it is refused before the field is touched.
void OdDbUnderlayReference::setNormal(const OdGeVector3d& normal) {
  requireOpenForWrite();
  if (normal.isZeroLength())
    throw OdError(eInvalidInput);
  referenceImpl(this)->m_normal = normal.normal();
}

OdUInt8 OdDbUnderlayReference::flags() const {
  requireOpenForRead();
  return referenceImpl(this)->m_flags;
}

void OdDbUnderlayReference::setFlags(OdUInt8 flags) {
  requireOpenForWrite();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // The exclusive or leaves this bit set only when the old and new flags differ in it, so changing
  // other flags keeps the cached keyhole.
  if ((impl->m_flags ^ flags) & kClipInverted)
    impl->m_invertedClipBoundary.clear();
  impl->m_flags = flags;
}

// Returns the stored array itself, so a later setClipBoundary changes what the caller sees. Copy
// it if the old points are still needed.
const OdGePoint2dArray& OdDbUnderlayReference::clipBoundary() const {
  requireOpenForRead();
  return referenceImpl(this)->m_clipBoundary;
}

void OdDbUnderlayReference::setClipBoundary(const OdGePoint2dArray& points) {
  requireOpenForWrite();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  impl->m_clipBoundary = points;
  impl->m_invertedClipBoundary.clear();
}

// Returns a copy, which stays valid when a setter clears the cache. Falls back to the plain
// outline when no keyhole can be had, for example while the definition is not loaded.
OdGePoint2dArray OdDbUnderlayReference::invertedClipBoundary() const {
  requireOpenForRead();
  return referenceImpl(this)->computeInvertedClipBoundary(this);
}

// ---------------------------------------------------------------------------------------------
// Transformation

OdGeMatrix3d OdDbUnderlayReference::transform() const {
  requireOpenForRead();
  const OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // Read from right to left: scale, rotate about Z, move, then turn the plane to the world. The
  // position is thus in the coordinates of the plane given by the normal, not in world
  // coordinates, and setTransform recovers it in the same way.
  return OdGeMatrix3d::planeToWorld(impl->m_normal) *
         OdGeMatrix3d::translation(impl->m_position.asVector()) *
         OdGeMatrix3d::rotation(impl->m_rotation, OdGeVector3d::kZAxis) *
         OdGeMatrix3d::scaling(impl->m_scale);
}

// Splits a matrix into normal, scale, rotation and position, the inverse of transform(). These
// fields cannot express skew, so axes that are not perpendicular are refused, as is a zero Z axis,
// which would give no normal. The refusal comes before the object is opened for write, so nothing
// changes.
OdResult OdDbUnderlayReference::setTransform(const OdGeMatrix3d& transform) {
  const OdGeVector3d x = transform.getXAxis();
  const OdGeVector3d y = transform.getYAxis();
  const OdGeVector3d z = transform.getZAxis();
  if (!x.isPerpendicularTo(y) || !y.isPerpendicularTo(z) || !x.isPerpendicularTo(z) ||
      z.isZeroLength())
    return eCannotTransformByNonOrthoMatrix;
  requireOpenForWrite();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  impl->m_scale = OdGeScale3d(x.length(), y.length(), z.length());
  impl->m_normal = z / z.length();
  // Once the normal is taken out, Z points along +Z and only a turn in the plane, a scale and a
  // move remain to be read off.
  OdGeMatrix3d r = OdGeMatrix3d::worldToPlane(impl->m_normal) * transform;
  OdGeVector3d rx = r.getXAxis();
  OdGeVector3d ry = r.getYAxis();
  OdGeVector3d rz = r.getZAxis();
  double sx = rx.length();
  const double sy = ry.length();
  const double sz = rz.length();
  // A mirrored matrix is recorded as a negative x scale. For x axis (-1, 0, 0) with y and z
  // unchanged, the determinant is -1 and sx becomes -1; dividing rx by it gives (1, 0, 0), so the
  // rotation is 0 and not pi.
  if (r.determinant() <= 0.0)
    sx = -sx;
  impl->m_scale = OdGeScale3d(sx, sy, sz);
  rx /= sx;
  double angle = std::atan2(rx.y, rx.x);
  // atan2 gives -pi to pi; negative angles are moved up by a full turn, so -pi/2 is stored as 3
  // pi/2.
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  impl->m_rotation = angle;
  impl->m_position = OdGePoint3d::kOrigin + r.getTranslation();
  return eOk;
}

OdResult OdDbUnderlayReference::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // The new matrix acts after the existing placement. A combination that skews the axes returns
  // the error from setTransform: stretching a reference turned by 45 degrees to double width in x
  // does so, since its axes are then no longer perpendicular.
  return setTransform(transform * this->transform());
}

// ---------------------------------------------------------------------------------------------
// Frame, snap variables and layers

bool OdDbUnderlayReference::isFrameVisible() const {
  requireOpenForRead();
  return frameSetting(this) != 0;
}

bool OdDbUnderlayReference::isFramePlottable() const {
  requireOpenForRead();
  return frameSetting(this) == 1;
}

bool OdDbUnderlayReference::subIsContentSnappable() const {
  const OdDbDatabase* db = requireDatabase(this);
  const OdDbHostAppServices* host = db->appServices();
  // Without host services there is no snap variable to read, and the content counts as snappable.
  if (!host)
    return true;
  if (OdDbDwfReference::cast(this).get())
    return host->getDWFOSNAP();
  if (OdDbDgnReference::cast(this).get())
    return host->getDGNOSNAP();
  return host->getPDFOSNAP();
}

OdResult OdDbUnderlayReference::underlayHookA(OdInt32, OdInt32, OdInt32, OdInt32, OdInt32, OdInt32,
                                              OdInt32) const {
  return eNotApplicable;
}

OdUInt32 OdDbUnderlayReference::underlayLayerCount() const {
  requireOpenForRead();
  const OdDbUnderlayDefinitionPtr definition = openDefinition(referenceImpl(this)->m_definitionId);
  // isLoaded is tested before the item is fetched, so counting the layers does not set off the
  // definition's first load, which is left to drawing.
  if (definition.isNull() || !definition->isLoaded())
    return 0;
  const OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  return item.isNull() ? 0 : item->underlayLayerCount();
}

OdResult OdDbUnderlayReference::getUnderlayLayer(OdUInt32 index, OdUnderlayLayer& layer) const {
  requireOpenForRead();
  const OdDbUnderlayDefinitionPtr definition = openDefinition(referenceImpl(this)->m_definitionId);
  if (definition.isNull())
    return eNullObjectId;
  if (!definition->isLoaded())
    return eFileNotFound;
  const OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  if (item.isNull())
    return eFileNotFound;
  const OdResult result = item->getUnderlayLayer(index, layer);
  if (result != eOk)
    return result;
  bool off = false;
  const OdResBufPtr xdata = getXData(kLayerOverrideApp);
  // The first entry of the chain is the application name, so the search starts at the one after it
  // and stops at the first match. With "A" and "B" stored, layer "B" comes out off and layer "C"
  // on. The state the item reported is replaced in both cases.
  if (!xdata.isNull())
    for (OdResBufPtr entry = xdata->next(); !entry.isNull() && !off; entry = entry->next())
      off = entry->groupCode() == 1000 && entry->getString() == layer.name();
  layer.setState(off ? OdUnderlayLayer::kOff : OdUnderlayLayer::kOn);
  return result;
}

// Replaces the whole list of layers that are off; it does not add to the earlier one. An empty
// list leaves no name for getUnderlayLayer to match, so the layers come out on.
void OdDbUnderlayReference::setLayerOverrides(
    const OdArray<OdString, OdObjectsAllocator<OdString>>& offLayers) {
  requireOpenForWrite();
  // Extended data needs its application name registered in the drawing, so this comes before
  // setXData. A reference outside a database skips the step.
  if (OdDbDatabase* db = database())
    db->newRegApp(kLayerOverrideApp);
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, OdString(kLayerOverrideApp));
  OdResBufPtr last = chain;
  for (const OdString& name : offLayers) {
    const OdResBufPtr next = OdResBuf::newRbFromOdString(1000, name);
    last->setNext(next.get());
    last = next;
  }
  setXData(chain.get());
}

// ---------------------------------------------------------------------------------------------
// Snaps

OdResult OdDbUnderlayReference::subGetOsnapPoints(
    OdDb::OsnapMode snapMode, OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
    const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
    const OdGeMatrix3d& insertionTransform) const {
  // A grip points extension registered for the class takes over completely; the item is asked only
  // when there is none.
  if (const OdDbGripPointsPEPtr extension = OdDbGripPointsPE::cast(this); !extension.isNull())
    return extension->getOsnapPoints(this, snapMode, selectionMarker, pickPoint, lastPoint,
                                     worldToEye, snapPoints, insertionTransform);
  const OdDbUnderlayDefinitionPtr definition = openDefinition(referenceImpl(this)->m_definitionId);
  if (definition.isNull())
    return eNullObjectId;
  if (!definition->isLoaded())
    return eFileNotFound;
  const OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  if (item.isNull())
    return eFileNotFound;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> geomIds;
  return item->getOsnapPoints(transform(), snapMode, selectionMarker, pickPoint, lastPoint,
                              OdGeMatrix3d::kIdentity, worldToEye, snapPoints, geomIds);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool OdDbUnderlayReference::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // False asks for the viewport pass. A reference that is switched off still needs it, because
  // subViewportDraw draws the frame whether or not the underlay is on.
  if (!(impl->m_flags & kUnderlayOn))
    return false;
  const OdDbUnderlayDefinitionPtr definition = openDefinition(impl->m_definitionId);
  if (definition.isNull())
    return true;
  // The first drawing runs the definition's first load.
  const bool loaded = definition->isLoaded();
  OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  // The loaded state was read before the item was fetched, so this is true only when that fetch
  // brought the item in. Nothing is drawn in this pass then.
  if (!loaded && !item.isNull())
    return false;
  const OdGiRegenType regen = worldDraw->regenType();
  OdGiGeometry& geometry = worldDraw->geometry();
  if (item.isNull()) {
    // The message about the missing file is drawn only for these display passes; others, such as
    // the one that computes extents, get nothing from it.
    if (regen != kOdGiRegenStandardDisplay && regen != kOdGiRegenHideOrShade &&
        regen != kOdGiRegenRender)
      return true;
    geometry.pushModelTransform(transform());
    OdGiTextStyle style;
    standardTextStyle(database(), style);
    style.setTextSize(0.2);
    const OdString lines[3] = {OdString(u"File: ") + definition->sourceFileName(),
                               OdString(u"Sheet: ") + definition->itemName(),
                               OdString(u"Missing or invalid reference")};
    // The lines stand at y 0, 1/3 and 2/3, so the file name is lowest and the "Missing" line on
    // top. Text 0.2 high leaves a gap of about 0.13. The placement pushed above scales the text
    // with the reference.
    for (int i = 0; i < 3; ++i)
      geometry.text(OdGePoint3d(0.0, double(i) / 3.0, 0.0), OdGeVector3d::kZAxis,
                    OdGeVector3d::kXAxis, lines[i].wideChars(), lines[i].length(), false, &style);
    geometry.popModelTransform();
    return true;
  }

  const OdUnderlayDrawParams params = drawParams(impl);
  const OdGeMatrix3d placement = transform();
  geometry.pushModelTransform(placement);
  OdGiClipBoundary boundary;
  boundary.m_vNormal = impl->m_normal;
  boundary.m_ptPoint = impl->m_position;
  boundary.m_Points = orderedClip(impl->m_clipBoundary);
  // Clip points are in the item's own coordinates, so the boundary also carries the inverse
  // placement, which leads back to them.
  boundary.m_xInverseBlockRefXForm = placement.inverse();
  const bool clipping = (impl->m_flags & kClipped) && !impl->m_clipBoundary.isEmpty();
  if (regen != kOdGiRegenForExtents) {
    // Declared outside the test because its address is handed to pushClipBoundary; it has to live
    // until the matching pop.
    OdGiInvertedClipBoundary inverted;
    if (clipping) {
      if (impl->m_flags & kClipInverted) {
        inverted.setPoints(impl->computeInvertedClipBoundary(this));
        geometry.pushClipBoundary(&boundary, &inverted);
      } else {
        geometry.pushClipBoundary(&boundary);
      }
    }
    item->worldDraw(worldDraw, params);
    if (clipping)
      geometry.popClipBoundary();
  } else {
    // The extents pass does not draw the item. It gives the outline of the clip, or of the whole
    // item when unclipped, and only if the frame counts for the output at hand: plottable when
    // plotting, visible otherwise. An item without extents leaves the array empty, and no line is
    // drawn.
    OdGePoint2dArray points;
    if (clipping)
      points = impl->m_clipBoundary;
    else
      itemExtents(item.get(), points);
    const OdGiContext* context = worldDraw->context();
    const bool counts =
        context && context->isPlotGeneration() ? isFramePlottable() : isFrameVisible();
    if (counts && points.length() >= 2) {
      const OdGePoint3dArray frame = framePoints(points);
      geometry.polyline(OdInt32(frame.length()), frame.asArrayPtr(), nullptr, -1);
    }
  }
  geometry.popModelTransform();
  return false;
}

void OdDbUnderlayReference::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  const OdDbUnderlayDefinitionPtr definition = openDefinition(impl->m_definitionId);
  if (definition.isNull() || !definition->isLoaded())
    return;
  const OdDbUnderlayItemPtr item = definition->getUnderlayItem();
  if (item.isNull())
    return;
  OdUnderlayDrawParams params = drawParams(impl);
  const OdUInt32 layerCount = underlayLayerCount();
  // Each layer arrives with its on or off state already set from the reference's overrides.
  for (OdUInt32 i = 0; i < layerCount; ++i) {
    OdUnderlayLayer layer;
    getUnderlayLayer(i, layer);
    params.layers.append(layer);
  }
  OdGiViewportGeometry& geometry = viewportDraw->geometry();
  geometry.pushModelTransform(transform());
  OdGePoint2dArray extents;
  itemExtents(item.get(), extents);
  OdGiClipBoundary boundary;
  boundary.m_vNormal = impl->m_normal;
  boundary.m_ptPoint = impl->m_position;
  const bool clipping = (impl->m_flags & kClipped) && !impl->m_clipBoundary.isEmpty();
  // An unclipped reference uses the item's extents as its boundary. The same points later form the
  // frame.
  boundary.m_Points = orderedClip(clipping ? impl->m_clipBoundary : extents);

  if (impl->m_flags & kUnderlayOn) {
    OdGiInvertedClipBoundary inverted;
    if (impl->m_flags & kClipInverted) {
      inverted.setPoints(impl->computeInvertedClipBoundary(this));
      geometry.pushClipBoundary(&boundary, &inverted);
    } else {
      geometry.pushClipBoundary(&boundary);
    }
    const OdGiRegenType regen = viewportDraw->regenType();
    if ((regen == kOdGiRegenHideOrShade || regen == kOdGiRegenRender) && extents.length() == 2) {
      // The item shows in 2D wireframe only: a message across its extents instead.
      const OdString message(u"Underlays can only be viewed in the 2D wireframe visual style.");
      OdGiTextStyle style;
      standardTextStyle(database(), style);
      // The message is measured at size 1 and then scaled to the width of the item: if it measures
      // 42 wide and the item 210, the size becomes 5. The test for positive widths also keeps the
      // division from a zero divisor.
      style.setTextSize(1.0);
      OdGePoint3d minPoint;
      OdGePoint3d maxPoint;
      viewportDraw->context()->textExtentsByVectorizing(style, message.wideChars(),
                                                        message.length(), 0, minPoint, maxPoint);
      const double unitWidth = maxPoint.x - minPoint.x;
      const double width = extents[1].x - extents[0].x;
      if (unitWidth > 0.0 && width > 0.0) {
        style.setTextSize(width / unitWidth);
        viewportDraw->subEntityTraits().setFillType(kOdGiFillAlways);
        geometry.text(OdGePoint3d(extents[0].x, (extents[0].y + extents[1].y) / 2.0, 0.0),
                      OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, message.wideChars(),
                      message.length(), false, &style);
      }
    } else {
      item->viewportDraw(viewportDraw, params);
    }
    // The clip is removed before the frame is drawn, since the frame runs along the boundary
    // itself and would otherwise be clipped by it.
    geometry.popClipBoundary();
  }

  const OdGiContext* context = viewportDraw->context();
  const bool counts =
      context && context->isPlotGeneration() ? isFramePlottable() : isFrameVisible();
  const OdGePoint3dArray frame = framePoints(boundary.m_Points);
  // An unclipped item without extents gives no points, and so no frame.
  if (frame.length() >= 2) {
    OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
    // Sets the entity's own attributes again, so that the frame does not take on whatever the
    // item's drawing left in the traits.
    setAttributes(&traits);
    if (counts) {
      geometry.polyline(OdInt32(frame.length()), frame.asArrayPtr(), nullptr, -1);
    } else {
      // An invisible frame stays pickable: fully transparent selection geometry.
      const OdCmPackedTransparency own = traits.transparency();
      traits.setTransparency(OdCmPackedTransparency(0x2000000));
      traits.setSelectionGeom(true);
      geometry.polyline(OdInt32(frame.length()), frame.asArrayPtr(), nullptr, -1);
      // Both traits are put back, so that nothing drawn after the frame turns transparent or
      // becomes selection geometry.
      traits.setTransparency(own);
      traits.setSelectionGeom(false);
    }
  }
  geometry.popModelTransform();
}

// ---------------------------------------------------------------------------------------------
// Filing

OdResult OdDbUnderlayReference::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // DWG fields carry no tags, so the order and types here must match writeDwgFields exactly. The
  // flags have to be read before the inverted polygon, whose presence depends on them.
  impl->m_normal = filer->readVector3d();
  impl->m_position = filer->readPoint3d();
  impl->m_rotation = filer->readDouble();
  impl->m_scale.sx = filer->readDouble();
  impl->m_scale.sy = filer->readDouble();
  impl->m_scale.sz = filer->readDouble();
  impl->m_definitionId = filer->readHardPointerId();
  impl->m_flags = filer->readUInt8();
  impl->m_contrast = filer->readUInt8();
  impl->m_fade = filer->readUInt8();
  impl->m_clipBoundary.clear();
  // Each 2D point takes at least two bits; a count the data cannot hold is refused.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 2);
  for (OdUInt32 i = 0; i < count; ++i)
    impl->m_clipBoundary.append(filer->readPoint2d());
  impl->m_invertedClipBoundary.clear();
  // The keyhole travels only through filers other than the file filer. After reading from a file
  // the cache stays empty, and the polygon is rebuilt on demand.
  if ((impl->m_flags & kClipInverted) && filer->filerType() != OdDb::kFileFiler) {
    const OdUInt32 inverted = filer->checkedCount(filer->readInt16(), 2);
    for (OdUInt32 i = 0; i < inverted; ++i)
      impl->m_invertedClipBoundary.append(filer->readPoint2d());
  }
  return eOk;
}

void OdDbUnderlayReference::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEntity::writeDwgFields(filer);
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  filer->writeVector3d(impl->m_normal);
  filer->writePoint3d(impl->m_position);
  filer->writeDouble(impl->m_rotation);
  filer->writeDouble(impl->m_scale.sx);
  filer->writeDouble(impl->m_scale.sy);
  filer->writeDouble(impl->m_scale.sz);
  filer->writeHardPointerId(impl->m_definitionId);
  filer->writeUInt8(impl->m_flags);
  filer->writeUInt8(impl->m_contrast);
  filer->writeUInt8(impl->m_fade);
  filer->writeInt32(OdInt32(impl->m_clipBoundary.length()));
  for (const OdGePoint2d& point : impl->m_clipBoundary)
    filer->writePoint2d(point);
  if ((impl->m_flags & kClipInverted) && filer->filerType() != OdDb::kFileFiler) {
    // Computing the polygon may fill the cache even though this method is const. The count and the
    // points come from one local copy, so they agree.
    const OdGePoint2dArray polygon = impl->computeInvertedClipBoundary(this);
    filer->writeInt16(OdInt16(polygon.length()));
    for (const OdGePoint2d& point : polygon)
      filer->writePoint2d(point);
  }
}

OdResult OdDbUnderlayReference::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Data without this subclass marker is accepted, and the fields keep their present values.
  if (!filer->atSubclassData(u"AcDbUnderlayReference"))
    return eOk;
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // Points arrive one group at a time and are appended, so both lists must be emptied first or a
  // second read would add to the old points.
  impl->m_clipBoundary.clear();
  impl->m_invertedClipBoundary.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(impl->m_position);
      break;
    case 41:
      impl->m_scale.sx = filer->readDouble();
      break;
    case 42:
      impl->m_scale.sy = filer->readDouble();
      break;
    case 43:
      impl->m_scale.sz = filer->readDouble();
      break;
    case 50:
      impl->m_rotation = filer->readAngle();
      break;
    case 210:
      filer->readVector3d(impl->m_normal);
      break;
    case 280:
      impl->m_flags = filer->readUInt8();
      break;
    case 281:
      impl->m_contrast = filer->readUInt8();
      break;
    case 282:
      impl->m_fade = filer->readUInt8();
      break;
    case 340:
      impl->m_definitionId = filer->readObjectId();
      break;
    case 11: {
      OdGePoint2d point;
      filer->readPoint2d(point);
      impl->m_clipBoundary.append(point);
      break;
    }
    case 12: {
      OdGePoint2d point;
      filer->readPoint2d(point);
      impl->m_invertedClipBoundary.append(point);
      break;
    }
    case 170: {
      const OdInt16 count = filer->readInt16();
      // The count only reserves room; how many points there are is decided by the 12 groups that
      // follow. A zero or negative count is ignored, as the conversion to unsigned would make a
      // negative one huge.
      if (count > 0)
        impl->m_invertedClipBoundary.setCapacity(OdUInt32(count));
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

void OdDbUnderlayReference::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFields(filer);
  OdDbUnderlayReferenceImpl* impl = referenceImpl(this);
  // Contrast and fade have different defaults by kind: 100 and 0 for PDF, 75 and 25 for the
  // others. A contrast of 100 is thus left out for a PDF reference but written for a DWF one.
  const bool pdf = !OdDbPdfReference::cast(this).isNull();
  filer->writeSubclassMarker(u"AcDbUnderlayReference");
  filer->writeObjectId(340, impl->m_definitionId);
  filer->writePoint3d(10, impl->m_position);
  filer->writeDoubleUnlessDefault(41, impl->m_scale.sx, 1.0);
  filer->writeDoubleUnlessDefault(42, impl->m_scale.sy, 1.0);
  filer->writeDoubleUnlessDefault(43, impl->m_scale.sz, 1.0);
  filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeVector3d(210, impl->m_normal);
  else
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
  // readDxfFields leaves a field alone when its group is absent, so the defaults here must equal
  // the values a new reference starts with; changing one side alone would alter references on
  // reading.
  filer->writeUInt8UnlessDefault(280, impl->m_flags, 0x0B);
  filer->writeUInt8UnlessDefault(281, impl->m_contrast, pdf ? 100 : 75);
  filer->writeUInt8UnlessDefault(282, impl->m_fade, pdf ? 0 : 25);
  for (const OdGePoint2d& point : impl->m_clipBoundary)
    filer->writePoint2d(11, point);
  // The same condition as in writeDwgFields: a file gets only the defining outline, while other
  // filers also get the keyhole, its count first and then its points.
  if ((impl->m_flags & kClipInverted) && filer->filerType() != OdDb::kFileFiler) {
    const OdGePoint2dArray polygon = impl->computeInvertedClipBoundary(this);
    filer->writeInt16(170, OdInt16(polygon.length()));
    for (const OdGePoint2d& point : polygon)
      filer->writePoint2d(12, point);
  }
}
