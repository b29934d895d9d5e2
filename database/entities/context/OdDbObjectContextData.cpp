#include "database/entities/context/OdDbObjectContextData.h"

#include "database/entities/context/OdDbObjectContextDataImpl.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"

OD_DB_DEFINE_CLASS(OdDbObjectContextData, OdDbObject)
OD_DB_DEFINE_CLASS(OdDbTextObjectContextData, OdDbObjectContextData,
                   .className = u"AcDbTextObjectContextData")
OD_DB_DEFINE_CLASS(OdDbMTextObjectContextData, OdDbObjectContextData,
                   .className = u"AcDbMTextObjectContextData")
OD_DB_DEFINE_CLASS(OdDbMTextAttributeObjectContextData, OdDbTextObjectContextData,
                   .className = u"AcDbMTextAttributeObjectContextData")
OD_DB_DEFINE_CLASS(OdDbBlkRefObjectContextData, OdDbObjectContextData,
                   .className = u"AcDbBlkRefObjectContextData")
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTextObjectContextData, OdDbTextObjectContextDataImpl)
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbBlkRefObjectContextData, OdDbBlkRefObjectContextDataImpl)
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMTextObjectContextData, OdDbMTextObjectContextDataImpl)
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMTextAttributeObjectContextData,
                                OdDbMTextAttributeObjectContextDataImpl)

namespace {

template <class TImpl>
TImpl* readImpl(const OdDbObject* object) {
  return static_cast<TImpl*>(object->requireOpenForRead());
}

template <class TImpl>
TImpl* writeImpl(OdDbObject* object) {
  object->requireOpenForWrite();
  return static_cast<TImpl*>(OdDbObjectImpl::getImpl(object));
}

} // namespace

bool OdDbObjectContextData::isDefaultContext() const {
  return readImpl<OdDbObjectContextDataImpl>(this)->m_bDefault;
}

void OdDbObjectContextData::setIsDefaultContext(bool isDefault) {
  writeImpl<OdDbObjectContextDataImpl>(this)->m_bDefault = isDefault;
}

OdGePoint2d OdDbTextObjectContextData::position() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_position;
}

void OdDbTextObjectContextData::setPosition(const OdGePoint2d& position) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_position = position;
}

OdGePoint2d OdDbTextObjectContextData::alignmentPoint() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_alignmentPoint;
}

void OdDbTextObjectContextData::setAlignmentPoint(const OdGePoint2d& alignmentPoint) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_alignmentPoint = alignmentPoint;
}

double OdDbTextObjectContextData::rotation() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_rotation;
}

void OdDbTextObjectContextData::setRotation(double rotation) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_rotation = rotation;
}

OdInt16 OdDbTextObjectContextData::horizontalMode() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_horizontalMode;
}

void OdDbTextObjectContextData::setHorizontalMode(OdInt16 mode) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_horizontalMode = mode;
}

OdDbObjectId OdDbTextObjectContextData::annotationScaleId() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_scaleId;
}

void OdDbTextObjectContextData::setAnnotationScaleId(const OdDbObjectId& scaleId) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_scaleId = scaleId;
}

OdResult OdDbTextObjectContextData::getScale(double& scale) const {
  const OdDbScalePtr scaleObject = OdDbScale::cast(annotationScaleId().openObjectOrNull().get());
  if (scaleObject.isNull())
    return eInvalidInput;
  scale = scaleObject->scale();
  return eOk;
}

OdGePoint3d OdDbMTextObjectContextData::location() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_location;
}

void OdDbMTextObjectContextData::setLocation(const OdGePoint3d& location) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_location = location;
}

bool OdDbMTextObjectContextData::needsLayout() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout;
}

void OdDbMTextObjectContextData::setNeedsLayout(bool needsLayout) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout = needsLayout;
}

OdGeVector3d OdDbMTextObjectContextData::direction() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_direction;
}

void OdDbMTextObjectContextData::setDirection(const OdGeVector3d& value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_direction = value;
}

double OdDbMTextObjectContextData::width() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_width;
}

void OdDbMTextObjectContextData::setWidth(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_width = value;
}

double OdDbMTextObjectContextData::definedHeight() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_definedHeight;
}

void OdDbMTextObjectContextData::setDefinedHeight(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_definedHeight = value;
}

OdUInt8 OdDbMTextObjectContextData::attachment() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_attachment;
}

void OdDbMTextObjectContextData::setAttachment(OdUInt8 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_attachment = value;
}

OdInt32 OdDbMTextObjectContextData::columnType() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnType;
}

void OdDbMTextObjectContextData::setColumnType(OdInt32 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnType = value;
}

OdInt32 OdDbMTextObjectContextData::columnCount() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnCount;
}

void OdDbMTextObjectContextData::setColumnCount(OdInt32 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnCount = value;
}

double OdDbMTextObjectContextData::columnWidth() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnWidth;
}

void OdDbMTextObjectContextData::setColumnWidth(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnWidth = value;
}

double OdDbMTextObjectContextData::columnGutter() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnGutter;
}

void OdDbMTextObjectContextData::setColumnGutter(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnGutter = value;
}

bool OdDbMTextObjectContextData::columnAutoHeight() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_bColumnAutoHeight;
}

void OdDbMTextObjectContextData::setColumnAutoHeight(bool value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_bColumnAutoHeight = value;
}

bool OdDbMTextObjectContextData::columnFlowReversed() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_bColumnFlowReversed;
}

void OdDbMTextObjectContextData::setColumnFlowReversed(bool value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_bColumnFlowReversed = value;
}

OdArray<double> OdDbMTextObjectContextData::columnHeights() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnHeights;
}

void OdDbMTextObjectContextData::setColumnHeights(const OdArray<double>& value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columnHeights = value;
}

OdDbObjectId OdDbMTextObjectContextData::annotationScaleId() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_scaleId;
}

void OdDbMTextObjectContextData::setAnnotationScaleId(const OdDbObjectId& scaleId) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_scaleId = scaleId;
}

OdResult OdDbMTextObjectContextData::getScale(double& scale) const {
  const OdDbScalePtr scaleObject = OdDbScale::cast(annotationScaleId().openObjectOrNull().get());
  if (scaleObject.isNull())
    return eInvalidInput;
  scale = scaleObject->scale();
  return eOk;
}

OdDbMTextObjectContextDataPtr
OdDbMTextAttributeObjectContextData::getMTextObjectContextData() const {
  return readImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext;
}

void OdDbMTextAttributeObjectContextData::setMTextObjectContextData(
    OdDbMTextObjectContextData* context) {
  writeImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext = context;
}

OdGePoint3d OdDbBlkRefObjectContextData::positionInEcs() const {
  return readImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_positionInEcs;
}

void OdDbBlkRefObjectContextData::setPositionInEcs(const OdGePoint3d& position) {
  writeImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_positionInEcs = position;
}

double OdDbBlkRefObjectContextData::rotation() const {
  return readImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_rotation;
}

void OdDbBlkRefObjectContextData::setRotation(double rotation) {
  writeImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_rotation = rotation;
}

OdGeScale3d OdDbBlkRefObjectContextData::scaleFactors() const {
  return readImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_scale;
}

void OdDbBlkRefObjectContextData::setScaleFactors(const OdGeScale3d& scale) {
  writeImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_scale = scale;
}

OdDbObjectId OdDbBlkRefObjectContextData::annotationScaleId() const {
  return readImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_scaleId;
}

void OdDbBlkRefObjectContextData::setAnnotationScaleId(const OdDbObjectId& scaleId) {
  writeImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_scaleId = scaleId;
}

OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager) {
  for (OdUInt32 index = 0; index < subManager.contextCount(); ++index) {
    const OdDbObjectContextDataPtr data =
        OdDbObjectContextData::cast(subManager.dataAt(index).get());
    if (!data.isNull() && data->isDefaultContext())
      return data;
  }
  return OdDbObjectContextDataPtr();
}
