// The DWG and DXF forms of the values an R12 DIMENSION record gave: the common dimension data,
// the fields of the dimension's type, its style and its block (both hard pointers in DWG data,
// names in DXF groups).

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

namespace {

const OdDbDimensionImpl* dimensionImpl(const OdDbDimension* dimension) {
  return static_cast<const OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension));
}

// The name of the symbol table record; `fallback` for none.
OdString recordName(const OdDbObjectId& id, const OdChar* fallback) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull());
  return record.isNull() ? OdString(fallback) : record->getName();
}

// The arc point of a two-line angular dimension in the plane of the normal, as files keep it.
OdGePoint3d arcPointInPlane(const OdDbDimensionImpl* impl) {
  OdGePoint3d point = impl->m_arcPoint;
  if (impl->m_normal != OdGeVector3d::kZAxis)
    point.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  return point;
}

// The type value of DXF group 70: the type and the flags 0x20, 0x40 and 0x80.
OdInt16 typeValue(const OdDbDimensionImpl* impl) {
  return OdInt16(impl->dimensionType() | impl->m_typeFlags);
}

// The groups of the dimension's type after the common ones (2000 and later).
void writeTypeGroups(OdDbDxfFiler* filer, const OdDbDimensionImpl* impl) {
  const OdGePoint3d* points = impl->m_definitionPoints;
  switch (impl->dimensionType()) {
  case OdDbDimensionImpl::kRotated:
  case OdDbDimensionImpl::kAligned:
    filer->writeSubclassMarker(OdString(u"AcDbAlignedDimension"));
    if (impl->m_cloneInsertionPoint != OdGePoint2d::kOrigin)
      filer->writePoint3d(
          12, OdGePoint3d(impl->m_cloneInsertionPoint.x, impl->m_cloneInsertionPoint.y, 0.0));
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    if (impl->dimensionType() == OdDbDimensionImpl::kRotated) {
      filer->writeAngle(50, impl->m_rotation);
      filer->writeAngleUnlessDefault(52, impl->m_obliqueAngle, 0.0);
      filer->writeSubclassMarker(OdString(u"AcDbRotatedDimension"));
    }
    break;
  case OdDbDimensionImpl::kTwoLineAngular:
    filer->writeSubclassMarker(OdString(u"AcDb2LineAngularDimension"));
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    filer->writePoint3d(15, points[2]);
    filer->writePoint3d(16, arcPointInPlane(impl));
    break;
  case OdDbDimensionImpl::kDiametric:
  case OdDbDimensionImpl::kRadial:
    filer->writeSubclassMarker(OdString(impl->dimensionType() == OdDbDimensionImpl::kRadial
                                            ? u"AcDbRadialDimension"
                                            : u"AcDbDiametricDimension"));
    filer->writePoint3d(15, points[2]);
    filer->writeDouble(40, impl->m_leaderLength);
    break;
  case OdDbDimensionImpl::kThreePointAngular:
    filer->writeSubclassMarker(OdString(u"AcDb3PointAngularDimension"));
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    filer->writePoint3d(15, points[2]);
    break;
  case OdDbDimensionImpl::kOrdinate:
  default:
    filer->writeSubclassMarker(OdString(u"AcDbOrdinateDimension"));
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    break;
  }
}

} // namespace

void OdDbDimension::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const OdDbDimensionImpl* impl = dimensionImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version >= OdDb::kAC1024)
    filer->writeUInt8(0);
  filer->writeVector3d(impl->m_normal);
  filer->writePoint2d(OdGePoint2d(impl->m_textPosition.x, impl->m_textPosition.y));
  filer->writeDouble(impl->m_textPosition.z);
  // Bit 0: the text at its default place (no 0x80); bit 1: the block is the dimension's own.
  filer->writeUInt8(
      OdUInt8(((impl->m_typeFlags & 0x80) ? 0 : 1) | ((impl->m_typeFlags & 0x20) ? 2 : 0)));
  filer->writeString(impl->m_dimensionText);
  filer->writeDouble(impl->m_textRotation);
  filer->writeDouble(impl->m_horizontalRotation);
  filer->writeDouble(1.0);
  filer->writeDouble(1.0);
  filer->writeDouble(1.0);
  filer->writeDouble(impl->m_group54Value);
  if (version >= OdDb::kAC1015) {
    filer->writeInt16(5); // attachment: middle centre
    filer->writeInt16(1); // line spacing: at least
    filer->writeDouble(1.0);
    filer->writeDouble(0.0); // measurement: not known
  }
  if (version >= OdDb::kAC1021) {
    filer->writeBool(false);
    filer->writeBool(false);
    filer->writeBool(false);
  }
  filer->writePoint2d(impl->m_cloneInsertionPoint);
  const OdGePoint3d* points = impl->m_definitionPoints;
  switch (impl->dimensionType()) {
  case OdDbDimensionImpl::kOrdinate:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writeUInt8((impl->m_typeFlags & 0x40) ? 1 : 0);
    break;
  case OdDbDimensionImpl::kRotated:
  case OdDbDimensionImpl::kAligned:
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writeDouble(impl->m_obliqueAngle);
    if (impl->dimensionType() == OdDbDimensionImpl::kRotated)
      filer->writeDouble(impl->m_rotation);
    break;
  case OdDbDimensionImpl::kThreePointAngular:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(points[2]);
    break;
  case OdDbDimensionImpl::kTwoLineAngular: {
    const OdGePoint3d arc = arcPointInPlane(impl);
    filer->writePoint2d(OdGePoint2d(arc.x, arc.y));
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(points[2]);
    filer->writePoint3d(impl->m_dimLinePoint);
    break;
  }
  default:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[2]);
    filer->writeDouble(impl->m_leaderLength);
    break;
  }
  OdDbObjectId styleId = impl->m_dimStyleId;
  if (styleId.isNull() && database())
    styleId = database()->getDimStyleStandardId();
  filer->writeHardPointerId(styleId);
  filer->writeHardPointerId(impl->m_dimBlockId);
}

void OdDbDimension::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const OdDbDimensionImpl* impl = dimensionImpl(this);
  filer->writeSubclassMarker(OdString(u"AcDbDimension"));
  if (filer->dwgVersion() >= OdDb::kAC1024)
    filer->writeInt8(280, 0);
  filer->writeString(2, recordName(impl->m_dimBlockId, u""));
  filer->writePoint3d(10, impl->m_dimLinePoint);
  filer->writePoint3d(11, impl->m_textPosition);
  filer->writeInt16(70, typeValue(impl));
  filer->writeStringUnlessEmpty(1, impl->m_dimensionText);
  if (filer->dwgVersion() >= OdDb::kAC1015)
    filer->writeInt16(71, 5);
  filer->writeAngleUnlessDefault(53, impl->m_textRotation, 0.0);
  filer->writeAngleUnlessDefault(51, impl->m_horizontalRotation, 0.0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
  filer->writeString(3, recordName(impl->m_dimStyleId, u"Standard"));
  writeTypeGroups(filer, impl);
}

void OdDbDimension::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  const OdDbDimensionImpl* impl = dimensionImpl(this);
  const OdUInt8 type = impl->dimensionType();
  filer->writeString(2, recordName(impl->m_dimBlockId, u""));
  filer->writePoint3d(10, impl->m_dimLinePoint);
  filer->writePoint3d(11, impl->m_textPosition);
  if (impl->m_cloneInsertionPoint != OdGePoint2d::kOrigin)
    filer->writePoint3d(
        12, OdGePoint3d(impl->m_cloneInsertionPoint.x, impl->m_cloneInsertionPoint.y, 0.0));
  filer->writeInt16(70, typeValue(impl));
  filer->writeStringUnlessEmpty(1, impl->m_dimensionText);
  const OdGePoint3d* points = impl->m_definitionPoints;
  const bool radial = type == OdDbDimensionImpl::kDiametric || type == OdDbDimensionImpl::kRadial;
  if (!radial) {
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
  }
  if (radial || type == OdDbDimensionImpl::kTwoLineAngular ||
      type == OdDbDimensionImpl::kThreePointAngular)
    filer->writePoint3d(15, points[2]);
  if (type == OdDbDimensionImpl::kTwoLineAngular)
    filer->writePoint3d(16, arcPointInPlane(impl));
  if (radial)
    filer->writeDouble(40, impl->m_leaderLength);
  if (type == OdDbDimensionImpl::kRotated)
    filer->writeAngle(50, impl->m_rotation);
  filer->writeAngleUnlessDefault(51, impl->m_horizontalRotation, 0.0);
  if (type == OdDbDimensionImpl::kRotated || type == OdDbDimensionImpl::kAligned)
    filer->writeAngleUnlessDefault(52, impl->m_obliqueAngle, 0.0);
  filer->writeAngleUnlessDefault(53, impl->m_textRotation, 0.0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
  filer->writeString(3, recordName(impl->m_dimStyleId, u"STANDARD"));
}
