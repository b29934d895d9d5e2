#include "database/entities/context/OdDbObjectContextData.h"

#include "database/entities/context/OdDbObjectContextDataImpl.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <iterator>

// The registration data every context-data class shares: DWG 27, maintenance 0, proxy flags
// 1153 (erase, clone, no proxy warning), application "ObjectDBX Classes", custom flags 128.
#define OD_CONTEXT_DATA_CLASS(ClassName, ParentClass, ImplClass, RegisteredName, DxfName)          \
  OD_RX_DEFINE_CLASS(ClassName, ParentClass, &ClassName::pseudoConstructor, .dwgVersion = 27,      \
                     .maintVersion = 0, .proxyFlags = 1153, .dxfName = DxfName,                    \
                     .appName = u"ObjectDBX Classes", .customFlags = 128,                          \
                     .className = RegisteredName)                                                  \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplClass)

// clang-format off
OD_CONTEXT_DATA_CLASS(OdDbMTextObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbMTextObjectContextDataImpl, u"AcDbMTextObjectContextData",
                      u"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbTextObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbTextObjectContextDataImpl, u"AcDbTextObjectContextData",
                      u"ACDB_TEXTOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbMTextAttributeObjectContextData, OdDbTextObjectContextData,
                      OdDbMTextAttributeObjectContextDataImpl,
                      u"AcDbMTextAttributeObjectContextData",
                      u"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbBlkRefObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbBlkRefObjectContextDataImpl, u"AcDbBlkRefObjectContextData",
                      u"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbFcfObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbFcfObjectContextDataImpl, u"AcDbFcfObjectContextData",
                      u"ACDB_FCFOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbDimensionObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbDimensionObjectContextDataImpl, u"AcDbDimensionObjectContextData",
                      u"ACDB_DIMENSIONOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbAlignedDimensionObjectContextData, OdDbDimensionObjectContextData,
                      OdDbAlignedDimensionObjectContextDataImpl,
                      u"AcDbAlignedDimensionObjectContextData",
                      u"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbAngularDimensionObjectContextData, OdDbDimensionObjectContextData,
                      OdDbAngularDimensionObjectContextDataImpl,
                      u"AcDbAngularDimensionObjectContextData",
                      u"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbDiametricDimensionObjectContextData, OdDbDimensionObjectContextData,
                      OdDbDiametricDimensionObjectContextDataImpl,
                      u"AcDbDiametricDimensionObjectContextData",
                      u"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbOrdinateDimensionObjectContextData, OdDbDimensionObjectContextData,
                      OdDbOrdinateDimensionObjectContextDataImpl,
                      u"AcDbOrdinateDimensionObjectContextData",
                      u"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbRadialDimensionObjectContextData, OdDbDimensionObjectContextData,
                      OdDbRadialDimensionObjectContextDataImpl,
                      u"AcDbRadialDimensionObjectContextData",
                      u"ACDB_RADIMOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbRadialDimensionLargeObjectContextData,
                      OdDbRadialDimensionObjectContextData,
                      OdDbRadialDimensionLargeObjectContextDataImpl,
                      u"AcDbRadialDimensionLargeObjectContextData",
                      u"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbLeaderObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbLeaderObjectContextDataImpl, u"AcDbLeaderObjectContextData",
                      u"ACDB_LEADEROBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbMLeaderObjectContextData, OdDbAnnotScaleObjectContextData,
                      OdDbMLeaderObjectContextDataImpl, u"AcDbMLeaderObjectContextData",
                      u"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbHatchScaleContextData, OdDbAnnotScaleObjectContextData,
                      OdDbHatchScaleContextDataImpl, u"AcDbHatchScaleContextData",
                      u"ACDB_HATCHSCALECONTEXTDATA_CLASS")
OD_CONTEXT_DATA_CLASS(OdDbHatchViewContextData, OdDbHatchScaleContextData,
                      OdDbHatchViewContextDataImpl, u"AcDbHatchViewContextData",
                      u"ACDB_HATCHVIEWCONTEXTDATA_CLASS")
// clang-format on

namespace {

struct ContextDataRow {
  void (*registerClass)();
  void (*unregisterClass)();
};

// The order of registration; parents before their children.
constexpr ContextDataRow kContextDataClasses[] = {
    {&OdDbAnnotScaleObjectContextData::rxInit, &OdDbAnnotScaleObjectContextData::rxUninit},
    {&OdDbMTextObjectContextData::rxInit, &OdDbMTextObjectContextData::rxUninit},
    {&OdDbBlkRefObjectContextData::rxInit, &OdDbBlkRefObjectContextData::rxUninit},
    {&OdDbDimensionObjectContextData::rxInit, &OdDbDimensionObjectContextData::rxUninit},
    {&OdDbAlignedDimensionObjectContextData::rxInit,
     &OdDbAlignedDimensionObjectContextData::rxUninit},
    {&OdDbAngularDimensionObjectContextData::rxInit,
     &OdDbAngularDimensionObjectContextData::rxUninit},
    {&OdDbDiametricDimensionObjectContextData::rxInit,
     &OdDbDiametricDimensionObjectContextData::rxUninit},
    {&OdDbOrdinateDimensionObjectContextData::rxInit,
     &OdDbOrdinateDimensionObjectContextData::rxUninit},
    {&OdDbRadialDimensionObjectContextData::rxInit,
     &OdDbRadialDimensionObjectContextData::rxUninit},
    {&OdDbRadialDimensionLargeObjectContextData::rxInit,
     &OdDbRadialDimensionLargeObjectContextData::rxUninit},
    {&OdDbFcfObjectContextData::rxInit, &OdDbFcfObjectContextData::rxUninit},
    {&OdDbHatchScaleContextData::rxInit, &OdDbHatchScaleContextData::rxUninit},
    {&OdDbHatchViewContextData::rxInit, &OdDbHatchViewContextData::rxUninit},
    {&OdDbLeaderObjectContextData::rxInit, &OdDbLeaderObjectContextData::rxUninit},
    {&OdDbMLeaderObjectContextData::rxInit, &OdDbMLeaderObjectContextData::rxUninit},
    {&OdDbTextObjectContextData::rxInit, &OdDbTextObjectContextData::rxUninit},
    {&OdDbMTextAttributeObjectContextData::rxInit, &OdDbMTextAttributeObjectContextData::rxUninit},
};

} // namespace

void oddbRegisterContextDataClasses() {
  std::size_t done = 0;
  try {
    for (; done < std::size(kContextDataClasses); ++done)
      kContextDataClasses[done].registerClass();
  } catch (...) {
    while (done > 0)
      kContextDataClasses[--done].unregisterClass();
    throw;
  }
}

void oddbUnregisterContextDataClasses() {
  for (std::size_t index = std::size(kContextDataClasses); index > 0; --index)
    kContextDataClasses[index - 1].unregisterClass();
}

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

OdResult OdDbBlkRefObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbBlkRefObjectContextDataImpl*>(m_pImpl);
  impl->m_rotation = filer->readDouble();
  impl->m_positionInEcs = filer->readPoint3d();
  impl->m_scale.sx = filer->readDouble();
  impl->m_scale.sy = filer->readDouble();
  impl->m_scale.sz = filer->readDouble();
  return eOk;
}

void OdDbBlkRefObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbBlkRefObjectContextDataImpl* impl = readImpl<OdDbBlkRefObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writeDouble(impl->m_rotation);
  filer->writePoint3d(impl->m_positionInEcs);
  filer->writeDouble(impl->m_scale.sx);
  filer->writeDouble(impl->m_scale.sy);
  filer->writeDouble(impl->m_scale.sz);
}

OdResult OdDbBlkRefObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbBlkRefObjectContextDataImpl*>(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(impl->m_positionInEcs);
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
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlkRefObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbBlkRefObjectContextDataImpl* impl = readImpl<OdDbBlkRefObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeAngle(50, impl->m_rotation);
  filer->writePoint3d(10, impl->m_positionInEcs);
  filer->writeDouble(41, impl->m_scale.sx);
  filer->writeDouble(42, impl->m_scale.sy);
  filer->writeDouble(43, impl->m_scale.sz);
}

OdResult OdDbFcfObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbFcfObjectContextDataImpl*>(m_pImpl);
  impl->m_location = filer->readPoint3d();
  impl->m_direction = filer->readVector3d();
  return eOk;
}

void OdDbFcfObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbFcfObjectContextDataImpl* impl = readImpl<OdDbFcfObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writePoint3d(impl->m_location);
  filer->writeVector3d(impl->m_direction);
}

OdResult OdDbFcfObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbFcfObjectContextDataImpl*>(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(impl->m_location);
      break;
    case 11:
      filer->readVector3d(impl->m_direction);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbFcfObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbFcfObjectContextDataImpl* impl = readImpl<OdDbFcfObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writePoint3d(10, impl->m_location);
  filer->writeVector3d(11, impl->m_direction);
}

OdGePoint3d OdDbFcfObjectContextData::location() const {
  return readImpl<OdDbFcfObjectContextDataImpl>(this)->m_location;
}

void OdDbFcfObjectContextData::setLocation(const OdGePoint3d& location) {
  writeImpl<OdDbFcfObjectContextDataImpl>(this)->m_location = location;
}

OdGeVector3d OdDbFcfObjectContextData::direction() const {
  return readImpl<OdDbFcfObjectContextDataImpl>(this)->m_direction;
}

void OdDbFcfObjectContextData::setDirection(const OdGeVector3d& direction) {
  writeImpl<OdDbFcfObjectContextDataImpl>(this)->m_direction = direction;
}

void OdDbFcfObjectContextData::transformBy(const OdGeMatrix3d& transform) {
  OdDbFcfObjectContextDataImpl* impl = writeImpl<OdDbFcfObjectContextDataImpl>(this);
  impl->m_location.transformBy(transform);
  impl->m_direction.transformBy(transform);
}

OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager) {
  return subManager.getDefaultContextData();
}
