// Point: accessors, filing, transform and drawing by the point display mode and size.
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDrawingDatabase.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

// Written as the subclass marker by writeDxfFields and looked for by readDxfFields, so a change
// here alters both directions at once.
const OdChar kPointMarker[] = u"AcDbPoint";
// Below this size a PDSIZE counts as zero and an R12 elevation as absent.
constexpr double kTolerance = 1e-10;

// A point without a database, or a database with no such layer, gives false; the null id test
// keeps a null layer id from matching a null result.
bool onDefpoints(OdDbPointImpl* impl, OdDbDatabase* database) {
  if (!database)
    return false;
  const OdDbObjectId defpoints = database->getLayerDefpointsId(false);
  return !defpoints.isNull() && impl->layerId() == defpoints;
}

// Draws the point as a polyline whose two vertices coincide at the position, so it has a place but
// no length and does not depend on PDSIZE.
void drawDot(OdGiGeometry& geometry, const OdDbPointImpl* impl) {
  const OdGePoint3d points[2] = {impl->m_position, impl->m_position};
  geometry.polyline(2, points, &impl->m_normal, -1);
}

// Pops the model transform also when drawing throws.
class ModelTransformScope {
public:
  ModelTransformScope(OdGiGeometry& geometry, const OdGeMatrix3d& transform)
      : m_geometry(geometry) {
    // The push happens in the constructor and the pop in the destructor, so the two stay paired on
    // each way out of the drawing code.
    m_geometry.pushModelTransform(transform);
  }
  ~ModelTransformScope() { m_geometry.popModelTransform(); }
  // A copy would pop the same transform a second time when it is destroyed.
  ModelTransformScope(const ModelTransformScope&) = delete;
  ModelTransformScope& operator=(const ModelTransformScope&) = delete;

private:
  OdGiGeometry& m_geometry;
};

// Coordinates are those of the figure's own plane at z = 0; the model transform pushed by
// drawDisplayGeometry takes them to the world.
void segment(OdGiGeometry& geometry, double x0, double y0, double x1, double y1) {
  const OdGePoint3d points[2] = {OdGePoint3d(x0, y0, 0.0), OdGePoint3d(x1, y1, 0.0)};
  geometry.polyline(2, points, &OdGeVector3d::kZAxis, -1);
}

} // namespace

OdDbPointImpl* OdDbPointImpl::getImpl(const OdDbPoint* point) {
  return static_cast<OdDbPointImpl*>(OdDbObjectImpl::getImpl(point));
}

// Reads position, thickness, extrusion and angle in the order writeDwgFields files them. All four
// are read into locals before a member is set, so a filer that throws halfway leaves these members
// as they were.
OdResult OdDbPointImpl::readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId) {
  const OdGePoint3d position = filer->readPoint3d();
  const double thickness = oddbReadThickness(filer);
  OdGeVector3d normal(0.0, 0.0, 0.0);
  oddbReadExtrusion(filer, normal);
  const double angle = filer->readDouble();
  m_position = position;
  setThickness(thickness);
  // Goes through the checked setter with the filer's audit info and the object id, because a filed
  // normal may not be usable as it stands.
  setNormalChecked(normal, filer->getAuditInfo(), objectId);
  m_xAxisAngle = angle;
  return eOk;
}

// Draws the figure that mode describes, as a sum: 64 adds a square, 32 adds a circle, and the
// remainder picks the inner mark. Mode 98 is 64 + 32 + 2, so it draws square, circle and plus. The
// caller must pass a size already in model units, since zero or negative values get no special
// handling here.
void OdDbPointImpl::drawDisplayGeometry(OdGiGeometry& geometry, double size, OdInt32 mode) const {
  OdGePoint3d origin = m_position;
  // The translation below is applied before planeToWorld, so it needs the position in plane
  // coordinates, not in world ones.
  origin.transformBy(OdGeMatrix3d::worldToPlane(m_normal));
  // Read from right to left: the figure is turned about its own origin by the negated angle, moved
  // to the position within the plane, then taken to the world. Swapping the first two would swing
  // the figure around the plane's origin instead of turning it in place.
  const OdGeMatrix3d transform =
      OdGeMatrix3d::planeToWorld(m_normal) * OdGeMatrix3d::translation(origin.asVector()) *
      OdGeMatrix3d::rotation(-m_xAxisAngle, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
  const ModelTransformScope scope(geometry, transform);
  // The square and circle are size across, while the arms of the plus and the cross each reach a
  // full size from the centre and so stick out of them.
  const double half = size / 2.0;
  // 64 has to be tested and subtracted before 32, because a mode of 64 or more would also pass the
  // second test.
  if (mode >= 64) {
    const OdGePoint3d square[5] = {OdGePoint3d(-half, -half, 0.0), OdGePoint3d(-half, half, 0.0),
                                   OdGePoint3d(half, half, 0.0), OdGePoint3d(half, -half, 0.0),
                                   OdGePoint3d(-half, -half, 0.0)};
    geometry.polyline(5, square, &OdGeVector3d::kZAxis, -1);
    mode -= 64;
  }
  if (mode >= 32) {
    geometry.circle(OdGePoint3d::kOrigin, half, OdGeVector3d::kZAxis);
    mode -= 32;
  }
  // Only the remainder is left here. A remainder of 1, or one with no case, adds no mark, though a
  // square or circle drawn above stays.
  switch (mode) {
  case 0:
    segment(geometry, 0.0, 0.0, 0.0, 0.0);
    break;
  case 2:
    segment(geometry, -size, 0.0, size, 0.0);
    segment(geometry, 0.0, -size, 0.0, size);
    break;
  case 3: {
    // The corner offset that gives the diagonal arms the same length as those of the plus: for
    // size 10, k is about 7.07 and the arm from centre to corner is 10.
    const double k = std::numbers::sqrt2 * size / 2.0;
    segment(geometry, -k, -k, k, k);
    segment(geometry, -k, k, k, -k);
    break;
  }
  case 4:
    // The tick runs from the centre up to the edge of the circle or square, half a size away.
    segment(geometry, 0.0, 0.0, 0.0, half);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Accessors

OdGePoint3d OdDbPoint::position() const {
  requireOpenForRead();
  return OdDbPointImpl::getImpl(this)->m_position;
}

void OdDbPoint::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbPointImpl::getImpl(this)->m_position = position;
}

double OdDbPoint::thickness() const {
  requireOpenForRead();
  return OdDbPointImpl::getImpl(this)->thickness();
}

void OdDbPoint::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbPointImpl::getImpl(this)->setThickness(thickness);
}

OdGeVector3d OdDbPoint::normal() const {
  requireOpenForRead();
  return OdDbPointImpl::getImpl(this)->m_normal;
}

void OdDbPoint::setNormal(const OdGeVector3d& normal) {
  // Done before the write request, so a vector that makes this throw leaves the point untouched.
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDbPointImpl::getImpl(this)->m_normal = unit;
}

double OdDbPoint::ecsRotation() const {
  requireOpenForRead();
  return OdDbPointImpl::getImpl(this)->m_xAxisAngle;
}

void OdDbPoint::setEcsRotation(double angle) {
  requireOpenForWrite();
  // Stored as given, without reducing it to one turn; drawing, filing and subTransformBy all work
  // from this value.
  OdDbPointImpl::getImpl(this)->m_xAxisAngle = angle;
}

bool OdDbPoint::isPlanar() const {
  return true;
}

OdResult OdDbPoint::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  // The plane passes through the point itself, with the point's normal.
  plane.set(impl->m_position, impl->m_normal);
  planarity = 2;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbPoint::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  // This order is the format: OdDbPointImpl::readDwgFields reads the same four values back in the
  // same sequence.
  filer->writePoint3d(impl->m_position);
  oddbWriteThickness(filer, impl->m_thickness);
  oddbWriteExtrusion(filer, impl->m_normal);
  filer->writeDouble(impl->m_xAxisAngle);
}

OdResult OdDbPoint::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbEntity::readDwgFields(filer);
  return OdDbPointImpl::getImpl(this)->readDwgFields(filer, objectId());
}

void OdDbPoint::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kPointMarker));
  filer->writePoint3d(10, impl->m_position);
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  // A bag filer gets the normal and angle even at their defaults; other filers get them only when
  // they differ from the z axis and zero.
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeVector3d(210, impl->m_normal, 16);
    filer->writeAngle(50, impl->m_xAxisAngle);
  } else {
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
    filer->writeAngleUnlessDefault(50, impl->m_xAxisAngle, 0.0);
  }
}

OdResult OdDbPoint::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without the point's marker is accepted, and the point's own fields keep their values.
  if (!filer->atSubclassData(OdLiteralString(kPointMarker)))
    return eOk;
  OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  OdBinaryData graphics;
  // Groups may come in any order. No case resets a member, so a group the writer left out as
  // default leaves the member at its earlier value.
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(impl->m_position);
      break;
    case 39:
      impl->setThickness(filer->readDouble());
      break;
    case 50:
      impl->m_xAxisAngle = filer->readAngle();
      break;
    case 210: {
      // Read into a local first so that m_normal changes only through the same checked setter the
      // DWG path uses.
      OdGeVector3d normal(0.0, 0.0, 0.0);
      filer->readVector3d(normal);
      impl->setNormalChecked(normal, filer->getAuditInfo(), objectId());
      break;
    }
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  return eOk;
}

// R12 has no subclass markers, so the groups follow the entity data directly, and defaults are
// left out for each filer type, bag filers included.
void OdDbPoint::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  filer->writePoint3d(10, impl->m_position);
  filer->writeAngleUnlessDefault(50, impl->m_xAxisAngle, 0.0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
}

OdResult OdDbPoint::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdDbR12ExtrusionReader extrusion;
  bool hasZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  // Extended data follows the point's own groups, so the loop stops there and leaves it unread.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    // The extrusion reader sees only groups the point reader did not take. Both keep state across
    // iterations, which is why neither can be created inside the loop.
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, impl->m_position, hasZ) ||
        extrusion.readGroup(filer, groupCode, bag))
      continue;
    if (groupCode == 38)
      elevation = filer->readDouble();
    else if (groupCode == 50)
      impl->m_xAxisAngle = filer->readAngle();
    else
      impl->readDxfGroup(this, filer, groupCode, dropped);
  }
  // Applied once after the loop, when all extrusion groups have been gathered.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  // Group 38 counts only when the position came without a z. With x and y alone and an elevation
  // of 2.5, z becomes 2.5; with a z present the elevation is ignored.
  if (std::fabs(elevation) > kTolerance && !hasZ)
    impl->m_position.z = elevation;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transform and drawing

OdResult OdDbPoint::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  impl->m_position.transformBy(transform);
  // The angle cannot be transformed directly, so the direction it stands for is: turned within the
  // plane, taken to the world, transformed, brought back to the plane and measured again. With a z
  // normal and angle 0, a quarter turn about z carries (1,0,0) to (0,1,0), and the new angle is
  // pi/2.
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  xAxis.transformBy(
      OdGeMatrix3d::rotation(impl->m_xAxisAngle, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin));
  // Must use the normal from before the transform, so it comes ahead of impl->transformBy; the way
  // back below uses the normal that call leaves.
  xAxis.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
  impl->transformBy(transform);
  xAxis.transformBy(transform);
  xAxis.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  impl->m_xAxisAngle = OdGeVector3d::kXAxis.angleTo(xAxis, OdGeVector3d::kZAxis);
  transformXDataBy(transform);
  return eOk;
}

OdUInt32 OdDbPoint::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  OdDbDatabase* database = this->database();
  // Points on this layer start with the traits of layer zero; subWorldDraw puts their own layer
  // back for plotting and for regenerations other than the standard display.
  if (onDefpoints(OdDbPointImpl::getImpl(this), database)) {
    if (const OdGiSubEntityTraitsPtr subTraits = oddbQuerySubEntityTraits(traits))
      subTraits->setLayer(database->getLayerZeroId().stub());
  }
  return flags;
}

bool OdDbPoint::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbPointImpl* impl = OdDbPointImpl::getImpl(this);
  const OdDbDatabasePtr database = oddbDrawingDatabase(this, worldDraw);
  // Without any database there are no display settings: nothing to draw.
  if (database.isNull())
    return true;
  const bool defpoints = onDefpoints(impl, database.get());
  // Points on the defpoints layer are plain dots whatever PDMODE says, which also keeps them out
  // of subViewportDraw.
  const OdInt32 mode = defpoints ? 0 : database->getPDMODE();
  const double size = database->getPDSIZE();
  const OdGiRegenType regenType = worldDraw->regenType();
  if (defpoints) {
    OdGiContext* context = worldDraw->context();
    // The context may be null; then the regeneration type alone decides.
    if (regenType != kOdGiRegenStandardDisplay || (context && context->isPlotGeneration()))
      worldDraw->subEntityTraits().setLayer(impl->layerId().stub());
  }
  worldDraw->subEntityTraits().setLineWeight(OdDb::kLnWt000);
  switch (regenType) {
  case kOdGiRegenStandardDisplay:
  case kOdGiRegenHideOrShade:
  case kOdGiRegenRender:
    // Mode 0 needs no viewport and is drawn here, and mode 1 shows nothing, so both return true. A
    // higher mode returns false, which asks for subViewportDraw, where the size can depend on the
    // viewport.
    if (mode == 0)
      drawDot(worldDraw->geometry(), impl);
    return mode <= 1;
  case kOdGiRegenForProxyGraphics:
    // A positive size is absolute and can be drawn in full now. Zero or less is relative to a
    // viewport, which is not at hand here, so a dot stands in.
    if (size > 0.0)
      impl->drawDisplayGeometry(worldDraw->geometry(), size, mode);
    else
      drawDot(worldDraw->geometry(), impl);
    return true;
  case kOdGiRegenForExtents:
    // Only the position counts towards the extents, not the figure's size.
    drawDot(worldDraw->geometry(), impl);
    return true;
  default:
    return true;
  }
}

void OdDbPoint::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdGiContext* context = viewportDraw->context();
  // PDMODE and PDSIZE come from the database being drawn, not from the one that owns the point.
  // Without one nothing is drawn.
  OdRxObject* contextDatabase = context ? context->database() : nullptr;
  if (!contextDatabase)
    return;
  auto* database = dynamic_cast<OdDbDatabase*>(contextDatabase);
  if (!database)
    throw OdError_NotThatKindOfClass(contextDatabase->getRxClass(),
                                     OdDbDatabase::classDescriptor());
  const OdInt32 mode = database->getPDMODE();
  double size = database->getPDSIZE();
  // A positive size is used as it is. A negative one is a percentage of the viewport height, and
  // zero means 5 percent.
  if (size <= kTolerance) {
    if (std::fabs(size) <= kTolerance)
      size = -5.0;
    OdGePoint2d lowerLeft;
    OdGePoint2d upperRight;
    const OdGiViewport& viewport = viewportDraw->viewport();
    viewport.getViewportDcCorners(lowerLeft, upperRight);
    // The height is carried as a vector from eye to model space, so its length comes out in model
    // units.
    OdGeVector3d height(0.0, upperRight.y - lowerLeft.y, 0.0);
    height.transformBy(viewport.getEyeToModelTransform());
    // Halved because the plus and cross reach a full size to each side. With a height of 200 and
    // PDSIZE 0 this is 200 * 5 / 100 * 0.5 = 5, making the plus 10 across, or 5 percent of the
    // height.
    size = height.length() * std::fabs(size) / 100.0 * 0.5;
  }
  viewportDraw->subEntityTraits().setLineType(nullptr);
  OdDbPointImpl::getImpl(this)->drawDisplayGeometry(viewportDraw->geometry(), size, mode);
}
