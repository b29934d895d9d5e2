// Shape: accessors, name lookups in the shape files of text styles, filing, audit, transform and
// drawing through the context's shape drawing.
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

// Written and looked for by the same constant, so both directions of DXF filing agree on the
// marker.
const OdChar kShapeMarker[] = u"AcDbShape";

// The name of the shape's number in the first text style whose shape file has one; a shape
// without a style takes that text style. Nothing changes when none has it.
void nameByNumber(OdDbShapeImpl* impl, OdDbDatabase* database) {
  if (!database)
    return;
  const OdDbSymbolTablePtr styles =
      OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrNull());
  // A missing style table gives a null iterator, which ends the loop before its first step.
  for (OdDbSymbolTableIteratorPtr it = styles.isNull() ? OdDbSymbolTableIteratorPtr()
                                                       : styles->newIterator();
       !it.isNull() && !it->done(); it->step()) {
    // The name is overwritten on each try, so after a fruitless search it is empty. Both callers
    // have just emptied it through setShapeNumber, so nothing is lost.
    impl->m_name = oddbShapeNameByIndex(it->getRecordId(), impl->m_shapeNumber);
    if (!impl->m_name.isEmpty()) {
      // A style already set is kept, even if another style's file supplied the name.
      if (impl->m_styleId.isNull())
        impl->m_styleId = it->getRecordId();
      return;
    }
  }
}
// Separates a truly negative width factor, and a real elevation, from rounding noise around zero.
constexpr double kTolerance = 1e-10;

// Null for an object outside a database, so callers test the result before they warn through it.
OdDbHostAppServices* hostOf(const OdDbObject* object) {
  OdDbDatabase* database = object->database();
  return database ? database->appServices() : nullptr;
}

// An angle reduced into (-π, π].
double intoHalfTurn(double angle) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  // fmod keeps the sign of the angle and leaves less than one full turn, so a single correction
  // below is enough: 3π/2 becomes -π/2, and -π becomes π.
  angle = std::fmod(angle, kTurn);
  if (angle > std::numbers::pi)
    angle -= kTurn;
  else if (angle <= -std::numbers::pi)
    angle += kTurn;
  return angle;
}

// Pops the model transform also when drawing throws.
class ModelTransformScope {
public:
  // Push and pop are tied to the lifetime of the scope object, so it must be a named local that
  // lives until the drawing is done.
  ModelTransformScope(OdGiGeometry& geometry, const OdGeMatrix3d& transform)
      : m_geometry(geometry) {
    m_geometry.pushModelTransform(transform);
  }
  ~ModelTransformScope() { m_geometry.popModelTransform(); }
  // A copy would pop the same transform a second time.
  ModelTransformScope(const ModelTransformScope&) = delete;
  ModelTransformScope& operator=(const ModelTransformScope&) = delete;

private:
  // Held by reference, so the geometry must outlive the scope.
  OdGiGeometry& m_geometry;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbShapeImpl* OdDbShapeImpl::getImpl(const OdDbEntity* shape) {
  // The parameter is any entity and the cast is unchecked, so the caller must pass a shape.
  return static_cast<OdDbShapeImpl*>(OdDbObjectImpl::getImpl(shape));
}

void OdDbShapeImpl::setShapeNumber(OdUInt16 shapeNumber) {
  m_shapeNumber = shapeNumber;
  // The number now decides; the old name is dropped so that name() looks up the one that belongs
  // to it.
  m_name = OdString();
}

// Looks the name up on first use and keeps it. The lookup needs both a style and a number; when it
// finds nothing the name stays empty and the next call tries again. The reference returned is to
// the field itself, so a later setShapeNumber or setName changes what it shows.
const OdString& OdDbShapeImpl::name() {
  if (m_name.isEmpty() && !m_styleId.isNull() && m_shapeNumber != 0)
    m_name = oddbShapeNameByIndex(m_styleId, m_shapeNumber);
  return m_name;
}

// Finds the number for a name, first in the shape's own style and then in each style of the
// database until one has it. A match in another style also replaces the shape's style. When none
// has it, the name is kept, the number is 0 and the result is eRecordNotInTable.
OdResult OdDbShapeImpl::setName(const OdString& name) {
  // Zero means "not found" throughout, so the old number must go before the search starts.
  m_shapeNumber = 0;
  m_name = name;
  if (!m_styleId.isNull())
    m_shapeNumber = oddbShapeIndexByName(m_styleId, name);
  if (m_shapeNumber == 0 && database()) {
    const OdDbSymbolTablePtr styles =
        OdDbSymbolTable::cast(database()->getTextStyleTableId().openObjectOrNull());
    if (!styles.isNull()) {
      for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
        const OdDbObjectId styleId = it->getRecordId();
        const OdUInt16 number = oddbShapeIndexByName(styleId, name);
        if (number != 0) {
          m_styleId = styleId;
          m_shapeNumber = number;
          // Takes the name as the shape file gives it for this number, in place of the name passed
          // in.
          m_name = oddbShapeNameByIndex(styleId, number);
          break;
        }
      }
    }
  }
  return m_shapeNumber != 0 ? eOk : eRecordNotInTable;
}

OdGePoint3d OdDbShapeImpl::worldPosition() const {
  // The position is stored in the coordinates of the shape's own plane; this and position() are
  // where it becomes a world point.
  return oddbOcsToWorld(m_position, m_normal);
}

OdResult OdDbShapeImpl::transformBy(const OdGeMatrix3d& transform) {
  // Must be taken before baseTransformBy: it leads out of the old plane, while the matrix back
  // below is built from the normal as it stands after that call.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_normal);
  baseTransformBy(transform);
  // Read from right to left: old plane to world, the transform, world to new plane. The axes and
  // the position can then be transformed in plane coordinates.
  const OdGeMatrix3d full = OdGeMatrix3d::worldToPlane(m_normal) * transform * toWorld;
  // Size, width, rotation and oblique are turned into two vectors, transformed, and measured
  // again. With size 2, width factor 0.5 and no angles they are (1,0) and (0,2); scaling by 3
  // gives (3,0) and (0,6), so the size becomes 6 and the width factor 3/6 = 0.5.
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  xAxis.rotateBy(m_rotation, OdGeVector3d::kZAxis);
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  // The oblique angle leans the upright axis clockwise, away from its place at a right angle to
  // the baseline, hence the subtraction.
  yAxis.rotateBy(m_rotation - m_oblique, OdGeVector3d::kZAxis);
  xAxis *= std::fabs(m_widthFactor) * m_size;
  yAxis *= m_size;
  // The vectors carry the width without its sign, so the sign is noted here and put back at the
  // end.
  const bool mirrored = m_widthFactor < -kTolerance;
  xAxis.transformBy(full);
  yAxis.transformBy(full);
  m_position.transformBy(full);
  // A baseline collapsed to nothing has no direction, so the old rotation stays.
  if (!xAxis.isZeroLength())
    m_rotation = OdGeVector3d::kXAxis.angleTo(xAxis, OdGeVector3d::kZAxis);
  const double height = yAxis.length();
  m_size = height;
  // A collapsed height leaves no axis to measure the oblique and the width against.
  if (yAxis.isZeroLength())
    return eOk;
  // The inverse of the subtraction above. Both angles run through a full turn, so their difference
  // can be off by one: a rotation of 5° with an upright axis at 350° gives -345°, which is reduced
  // to an oblique of 15°.
  m_oblique = intoHalfTurn(m_rotation - OdGeVector3d::kYAxis.angleTo(yAxis, OdGeVector3d::kZAxis));
  // Dividing by the new height takes out the uniform part of the scale and leaves the proportion;
  // the zero case has returned above.
  m_widthFactor = xAxis.length() / height;
  if (mirrored)
    m_widthFactor = -m_widthFactor;
  return eOk;
}

void OdDbShapeImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  OdDbHostAppServices* host = hostOf(entity);
  const bool fix = auditInfo->isFixMode();
  bool broken = false;
  // Counts and prints one error. In fix mode it is counted as fixed at once, although the erasing
  // happens after the checks.
  const auto report = [&](OdResult message) {
    broken = true;
    auditInfo->addErrorsFound(1);
    auditInfo->printError(entity, oddbFormatMessage(host, message),
                          oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eRemoved));
    if (fix)
      auditInfo->addErrorsFixed(1);
  };
  // The two checks are independent, so a shape lacking both style and number counts as two errors.
  if (m_styleId.isNull())
    report(eShapeStyleFontFileIsNotSet);
  if (m_shapeNumber == 0)
    report(eShapeNumberIsNotSet);
  // Erased once, after both checks, so each error is reported against an entity that is still
  // there.
  if (broken && fix)
    entity->erase(true);
}

// ---------------------------------------------------------------------------------------------
// Accessors

OdGePoint3d OdDbShape::position() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->worldPosition();
}

void OdDbShape::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // The world point is converted with the current normal, so when both change, set the normal
  // first.
  impl->m_position = oddbWorldToOcs(position, impl->m_normal);
}

double OdDbShape::size() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_size;
}

void OdDbShape::setSize(double size) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->m_size = size;
}

double OdDbShape::rotation() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_rotation;
}

void OdDbShape::setRotation(double rotation) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->m_rotation = rotation;
}

double OdDbShape::widthFactor() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_widthFactor;
}

void OdDbShape::setWidthFactor(double widthFactor) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->m_widthFactor = widthFactor;
}

double OdDbShape::oblique() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_oblique;
}

void OdDbShape::setOblique(double oblique) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->m_oblique = oblique;
}

double OdDbShape::thickness() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_thickness;
}

void OdDbShape::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->setThickness(thickness);
}

OdGeVector3d OdDbShape::normal() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_normal;
}

void OdDbShape::setNormal(const OdGeVector3d& normal) {
  // Checked before the object is opened for writing, so a bad normal throws with the shape
  // untouched.
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  // The stored position keeps its plane coordinates, so a new normal can move the shape in the
  // world.
  OdDbShapeImpl::getImpl(this)->m_normal = unit;
}

OdUInt16 OdDbShape::shapeNumber() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_shapeNumber;
}

void OdDbShape::setShapeNumber(OdUInt16 shapeNumber) {
  requireOpenForWrite();
  // Goes through the implementation, not straight to the field, so that the name kept for the old
  // number is dropped.
  OdDbShapeImpl::getImpl(this)->setShapeNumber(shapeNumber);
}

OdDbObjectId OdDbShape::styleId() const {
  requireOpenForRead();
  return OdDbShapeImpl::getImpl(this)->m_styleId;
}

void OdDbShape::setStyleId(const OdDbObjectId& styleId) {
  requireOpenForWrite();
  OdDbShapeImpl::getImpl(this)->m_styleId = styleId;
}

OdString OdDbShape::name() const {
  requireOpenForRead();
  // Const for the caller, though the first call may look up the name and store it in the
  // implementation.
  return OdDbShapeImpl::getImpl(this)->name();
}

OdResult OdDbShape::setName(const OdString& name) {
  requireOpenForWrite();
  return OdDbShapeImpl::getImpl(this)->setName(name);
}

bool OdDbShape::isPlanar() const {
  return true;
}

OdResult OdDbShape::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // The plane is given in world coordinates, so it needs the converted position and not the stored
  // one.
  plane.set(impl->worldPosition(), impl->m_normal);
  planarity = 1;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbShape::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // Filed in plane coordinates, as stored; readDwgFields takes the values back in this same order.
  filer->writePoint3d(impl->m_position);
  filer->writeDouble(impl->m_size);
  filer->writeDouble(impl->m_rotation);
  filer->writeDouble(impl->m_widthFactor);
  filer->writeDouble(impl->m_oblique);
  filer->writeDouble(impl->m_thickness);
  // Only the number is filed. The name is not, and is looked up from the style and number when
  // needed.
  filer->writeUInt16(impl->m_shapeNumber);
  oddbWriteNormal(filer, impl->m_normal);
  filer->writeHardPointerId(impl->m_styleId);
}

OdResult OdDbShape::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  // A failure in the base part returns before any of the shape's own values is touched.
  if (result != eOk)
    return result;
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  impl->m_position = filer->readPoint3d();
  impl->m_size = filer->readDouble();
  impl->m_rotation = filer->readDouble();
  impl->m_widthFactor = filer->readDouble();
  impl->m_oblique = filer->readDouble();
  impl->setThickness(filer->readDouble());
  // The style id comes later in the stream, so no name can be looked up yet; this just empties it
  // and leaves the lookup to name().
  impl->setShapeNumber(filer->readUInt16());
  OdGeVector3d normal;
  oddbReadNormal(filer, normal);
  // The normal comes from the file, so it is checked before the plane conversions rely on it.
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  impl->m_styleId = filer->readHardPointerId();
  return eOk;
}

void OdDbShape::writeDxf(OdDbDxfFiler* filer) const {
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // Asking for the name also triggers its lookup, so this tests whether the style's file can
  // supply it. A bag filer skips both the warning and the omission.
  if (filer->filerType() != OdDb::kBagFiler && name().isEmpty()) {
    if (OdDbHostAppServices* host = hostOf(this)) {
      const OdDbTextStyleTableRecordPtr style =
          OdDbTextStyleTableRecord::cast(impl->m_styleId.openObjectOrNull());
      // The message depends on what is missing: the style itself, or the name in the file that the
      // style refers to.
      host->warning(style.isNull() ? host->formatMessage(OdUInt32(eShapeStyleFontFileIsNotSet))
                                   : host->formatMessage(OdUInt32(eCantGetShapeNameWithout),
                                                         style->fileName()));
    }
    // Without its shape file the name is not known: the record names the shape by its number
    // (and its style) instead. A shape without a number names nothing and is left out; the
    // save counts it among what it left out.
    if (impl->m_shapeNumber == 0) {
      if (OdDbFilerController* controller = filer->controller())
        controller->noteEntityNotSaved(this);
      // Returns before the base class writes anything, so no part of the record reaches the file.
      return;
    }
  }
  OdDbEntity::writeDxf(filer);
}

void OdDbShape::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // A bag filer gets each value, while other filers leave out those at their defaults.
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  filer->writeSubclassMarker(OdString(kShapeMarker));
  if (bag)
    filer->writeDouble(39, impl->m_thickness);
  else
    filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  filer->writePoint3d(10, impl->m_position);
  filer->writeDouble(40, impl->m_size);
  const OdString& name = impl->name();
  // The shape is identified either by its name or by number and style, never by both.
  if (!name.isEmpty()) {
    filer->writeString(2, name);
  } else {
    // The group is signed, so numbers above 32767 go out negative: 40000 is written as -25536, and
    // the reader's cast back to unsigned restores 40000.
    filer->writeInt16(70, OdInt16(impl->m_shapeNumber));
    // Must follow the number: on reading, group 70 may pick a style by search, and this group then
    // replaces it with the shape's own.
    if (!impl->m_styleId.isNull())
      filer->writeObjectId(340, impl->m_styleId);
  }
  if (bag) {
    filer->writeAngle(50, impl->m_rotation);
    filer->writeDouble(41, impl->m_widthFactor);
    filer->writeAngle(51, impl->m_oblique);
    filer->writeVector3d(210, impl->m_normal, 16);
  } else {
    filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
    filer->writeDoubleUnlessDefault(41, impl->m_widthFactor, 1.0);
    filer->writeAngleUnlessDefault(51, impl->m_oblique, 0.0);
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
  }
}

OdResult OdDbShape::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kShapeMarker)))
    return eOk;
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // One buffer for the whole loop, handed to each call of readDxfGroup.
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 2: {
      OdString name;
      filer->readString(name);
      // A name that no style knows is not an error of the read: the shape keeps the name with
      // number 0. The warning is given only when no audit is running.
      if (impl->setName(name) != eOk && !filer->getAuditInfo()) {
        if (OdDbHostAppServices* host = hostOf(this))
          host->warning(host->formatMessage(OdUInt32(eCantResolveShapeName), name));
      }
      break;
    }
    case 10:
      filer->readPoint3d(impl->m_position);
      break;
    case 39:
      impl->setThickness(filer->readDouble());
      break;
    case 40:
      impl->m_size = filer->readDouble();
      break;
    case 41:
      impl->m_widthFactor = filer->readDouble();
      break;
    case 50:
      impl->m_rotation = filer->readAngle();
      break;
    case 51:
      impl->m_oblique = filer->readAngle();
      break;
    case 70:
      impl->setShapeNumber(OdUInt16(filer->readInt16()));
      // The number has just emptied the name, so the styles are searched for one whose file has
      // this number.
      nameByNumber(impl, database());
      break;
    case 340: {
      // The style of a shape named by its number.
      const OdDbObjectId styleId = filer->readObjectId();
      // A null id leaves the style that the search by number may have set.
      if (!styleId.isNull())
        impl->m_styleId = styleId;
      break;
    }
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  return eOk;
}

void OdDbShape::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFieldsR12(filer);
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  // Versions up to 11 get a 2D point and no normal; later ones get the full point, and the normal
  // when it is not the Z axis.
  const bool old = filer->dwgVersion() <= 11;
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  if (old)
    filer->writePoint2d(10, OdGePoint2d(impl->m_position.x, impl->m_position.y));
  else
    filer->writePoint3d(10, impl->m_position);
  filer->writeDouble(40, impl->m_size);
  const OdString name = impl->name();
  // Written even when empty, unlike in writeDxfFields; the number then follows in group 70.
  filer->writeString(2, name);
  // Without its shape file the name is not known: the number names the shape.
  if (name.isEmpty())
    filer->writeInt16(70, OdInt16(impl->m_shapeNumber));
  filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  filer->writeDoubleUnlessDefault(41, impl->m_widthFactor, 1.0);
  filer->writeAngleUnlessDefault(51, impl->m_oblique, 0.0);
  if (!old)
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
}

OdResult OdDbShape::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdDbR12ExtrusionReader extrusion;
  // Tells whether group 10 brought its own z, which decides at the end whether the elevation
  // counts.
  bool hasZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  // There are no subclass markers to stop at here, so the loop ends at the end of the object or
  // where the extended data begins.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    // The point and the extrusion get the first look at each group; what they consume must not
    // reach the switch, where the default branch would take it.
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, impl->m_position, hasZ) ||
        extrusion.readGroup(filer, groupCode, bag))
      continue;
    switch (groupCode) {
    case 2: {
      OdString name;
      filer->readString(name);
      impl->setName(name);
      break;
    }
    case 38:
      elevation = filer->readDouble();
      break;
    case 70:
      // A number already found through the name wins over this group; it serves when group 2 did
      // not resolve.
      if (impl->m_shapeNumber == 0) {
        impl->setShapeNumber(OdUInt16(filer->readInt16()));
        nameByNumber(impl, database());
      }
      break;
    case 40:
      impl->m_size = filer->readDouble();
      break;
    case 41:
      impl->m_widthFactor = filer->readDouble();
      break;
    case 50:
      impl->m_rotation = filer->readAngle();
      break;
    case 51:
      impl->m_oblique = filer->readAngle();
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  // Applied after the loop, once the groups of the extrusion have all been offered to the reader.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  // The separate elevation fills in z only for a point that came without one; with a z of its own
  // the point stands.
  if (std::fabs(elevation) > kTolerance && !hasZ)
    impl->m_position.z = elevation;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transform and drawing

OdResult OdDbShape::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  return OdDbShapeImpl::getImpl(this)->transformBy(transform);
}

OdResult OdDbShape::subExplode(OdRxObjectPtrArray&) const {
  // A shape is not broken into simpler entities, and the array is left as it was.
  return eNotApplicable;
}

bool OdDbShape::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(this);
  const OdDbObjectPtr object = impl->m_styleId.openObjectOrNull();
  // Without a style there is no shape file to draw from; the shape counts as drawn and shows
  // nothing.
  if (object.isNull())
    return true;
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::castChecked(object);
  OdGiTextStyle style;
  oddbFillGiTextStyle(record.get(), style);
  OdGiContext* context = worldDraw->context();
  if (!context || !style.isShapeStyle() || !style.isShapeFileResolved())
    return true;
  // The direction flags of the text style are cleared, because the shape's own width factor
  // decides about mirroring below.
  style.setBackward(false);
  style.setUpsideDown(false);
  style.setTextSize(impl->m_size);
  // The scale takes the magnitude and the backward flag the sign: a width factor of -2 draws at
  // scale 2, mirrored.
  style.setXScale(std::fabs(impl->m_widthFactor));
  style.setBackward(impl->m_widthFactor < -kTolerance);
  style.setObliquingAngle(impl->m_oblique);
  // Read from right to left: the shape is turned about its plane's Z axis, brought into world
  // directions and moved to its world position. It is therefore drawn at the origin, and the
  // rotation is not set in the style as well.
  const ModelTransformScope scope(
      worldDraw->geometry(),
      OdGeMatrix3d::translation(impl->worldPosition().asVector()) *
          OdGeMatrix3d::planeToWorld(impl->m_normal) *
          OdGeMatrix3d::rotation(impl->m_rotation, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin));
  // drawShape asks for a point to fill in; its value is not used here.
  OdGePoint3d end;
  context->drawShape(worldDraw, end, impl->m_shapeNumber, &style);
  return true;
}
