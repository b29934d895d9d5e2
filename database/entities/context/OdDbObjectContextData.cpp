/*
 * Keeps the values an annotative entity takes at one annotation scale: reads and writes them in
 * DWG and DXF, copies them from a live entity, and registers their classes with the runtime. The
 * public classes are thin faces over implementation objects, reached through readImpl and
 * writeImpl, which check the open state first. Readers and writers run an ancestor's version
 * before their own fields, so the order of the DWG calls is the record layout. The dimension kinds
 * share one implementation base and differ mainly in how many points they use. Registration must
 * come first, because embedded MText data is created through its registered class.
 */
#include "database/entities/context/OdDbObjectContextData.h"

#include "database/entities/context/OdDbHatchContextDataImpl.h"
#include "database/entities/context/OdDbMLeaderContextDataImpl.h"
#include "database/entities/context/OdDbObjectContextDataImpl.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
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

// Pairs a registration step with the step that undoes it, so that startup, rollback and shutdown
// can all walk one table. Both pointers must be set, since the loops call them without a null
// test.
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

// Registers the table from front to back. If an entry throws, the entries already finished are
// undone and the exception goes on to the caller, so a failed call does not leave earlier classes
// registered.
void oddbRegisterContextDataClasses() {
  std::size_t done = 0;
  try {
    // The counter rises only after registerClass returns, so it is the number of completed
    // registrations. It is declared outside the try block so that the handler can use it.
    for (; done < std::size(kContextDataClasses); ++done)
      kContextDataClasses[done].registerClass();
  } catch (...) {
    // When the entry at index 3 throws, done is 3 and the entries 2, 1 and 0 are undone in that
    // order. The entry that threw is not unregistered here. Going backwards takes children out
    // before their parents.
    while (done > 0)
      kContextDataClasses[--done].unregisterClass();
    // A bare throw passes on the original exception with its own type, so the caller sees the real
    // cause of the failure.
    throw;
  }
}

// Takes the classes out in the reverse of the table order, so the view form of the hatch data goes
// before the scale form it derives from. It expects a completed registration, as it keeps no
// record of which rows were registered.
void oddbUnregisterContextDataClasses() {
  // The index runs from the size down to 1 and the body uses index - 1. An unsigned counter cannot
  // drop below zero, so a test such as index >= 0 would never end the loop.
  for (std::size_t index = std::size(kContextDataClasses); index > 0; --index)
    kContextDataClasses[index - 1].unregisterClass();
}

namespace {

// Gives the implementation of an object for reading. The cast is not checked at run time, so TImpl
// must be the implementation class named for the object's class in its OD_CONTEXT_DATA_CLASS
// entry, or a base of it.
template <class TImpl>
TImpl* readImpl(const OdDbObject* object) {
  // The implementation pointer comes out of requireOpenForRead itself, so a getter cannot reach
  // the fields without passing that check.
  return static_cast<TImpl*>(object->requireOpenForRead());
}

// The counterpart of readImpl for setters and copies, with the same unchecked cast and the same
// demand on TImpl.
template <class TImpl>
TImpl* writeImpl(OdDbObject* object) {
  // Must stay ahead of the fetch and of the caller's assignment: the write check has to happen
  // before a field changes, not after.
  object->requireOpenForWrite();
  return static_cast<TImpl*>(OdDbObjectImpl::getImpl(object));
}

} // namespace

// The text accessors go straight to the stored field. Setters neither validate nor derive other
// values, so moving the position leaves the alignment point where it was, and a caller that needs
// both moved must set both.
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

// Stored as a plain 16-bit number without a range check. The same number goes out as a 16-bit
// value in DWG and as group 70 in DXF.
void OdDbTextObjectContextData::setHorizontalMode(OdInt16 mode) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_horizontalMode = mode;
}

// Placement and size sit in m_rendererData and the column values in m_columns. copyFromObject
// depends on this split, because it copies each of the two as a whole from the MText.
OdGePoint3d OdDbMTextObjectContextData::location() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_location;
}

void OdDbMTextObjectContextData::setLocation(const OdGePoint3d& value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_location = value;
}

// This flag lives beside the renderer data, not in it. The DWG and DXF methods of this class do
// not carry it, and copying from an MText leaves it as it was.
bool OdDbMTextObjectContextData::needsLayout() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout;
}

void OdDbMTextObjectContextData::setNeedsLayout(bool value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout = value;
}

OdGeVector3d OdDbMTextObjectContextData::direction() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_direction;
}

void OdDbMTextObjectContextData::setDirection(const OdGeVector3d& value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_direction = value;
}

double OdDbMTextObjectContextData::width() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_referenceWidth;
}

// Sets the width in drawing units and nothing else: the actual width and height keep their old
// values and the layout flag is not raised. setPaperDefinedWidth writes the same field from a
// paper size.
void OdDbMTextObjectContextData::setWidth(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_referenceWidth = value;
}

double OdDbMTextObjectContextData::definedHeight() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_definedHeight;
}

void OdDbMTextObjectContextData::setDefinedHeight(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_definedHeight = value;
}

double OdDbMTextObjectContextData::actualWidth() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_actualWidth;
}

void OdDbMTextObjectContextData::setActualWidth(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_actualWidth = value;
}

double OdDbMTextObjectContextData::actualHeight() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_actualHeight;
}

void OdDbMTextObjectContextData::setActualHeight(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_actualHeight = value;
}

OdUInt8 OdDbMTextObjectContextData::attachment() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_attachment;
}

void OdDbMTextObjectContextData::setAttachment(OdUInt8 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_attachment = value;
}

OdInt32 OdDbMTextObjectContextData::columnType() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnType;
}

// The type steers the file methods. With 0 the writers stop after the type itself and drop the
// other column values, and with 2 and no automatic height the DWG record also carries one height
// per column.
void OdDbMTextObjectContextData::setColumnType(OdInt32 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnType = value;
}

OdInt32 OdDbMTextObjectContextData::columnCount() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnCount;
}

// Changes the number alone, while m_columnHeights keeps its length. After raising the count from 2
// to 3 with two heights stored, setColumnHeight with index 2 still throws, until setColumnHeights
// has supplied a third value.
void OdDbMTextObjectContextData::setColumnCount(OdInt32 value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnCount = value;
}

double OdDbMTextObjectContextData::columnWidth() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnWidth;
}

void OdDbMTextObjectContextData::setColumnWidth(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnWidth = value;
}

double OdDbMTextObjectContextData::columnGutter() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_gutter;
}

void OdDbMTextObjectContextData::setColumnGutter(double value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_gutter = value;
}

bool OdDbMTextObjectContextData::columnAutoHeight() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_autoHeight;
}

void OdDbMTextObjectContextData::setColumnAutoHeight(bool value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_autoHeight = value;
}

bool OdDbMTextObjectContextData::columnFlowReversed() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_flowReversed;
}

void OdDbMTextObjectContextData::setColumnFlowReversed(bool value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_flowReversed = value;
}

OdArray<double> OdDbMTextObjectContextData::columnHeights() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnHeights;
}

// Replaces the whole list but leaves the column count alone. The DWG writer goes by the count, so
// the two should be set together.
void OdDbMTextObjectContextData::setColumnHeights(const OdArray<double>& value) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_columns.m_columnHeights = value;
}

namespace {

// The factor of the data's scale: false when the scale id opens nothing (no stub or no object);
// the open's error when it fails otherwise, OdError_NotThatKindOfClass for an object that is no
// scale.
bool paperFactor(const OdDbAnnotScaleObjectContextData* data, double& factor) {
  // The id is tested before the open so that data without a scale is an ordinary false result,
  // while a failing open or an object of the wrong class raises an exception. The factor is left
  // untouched when the result is false.
  const OdDbObjectId scaleId = data->annotationScaleId();
  if (!scaleId.isValid())
    return false;
  const OdDbObjectPtr object = scaleId.openObjectOrThrow(OdDb::kForRead);
  const OdDbScalePtr scale = OdDbScale::cast(object.get());
  if (scale.isNull())
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbScale::classDescriptor());
  factor = scale->scale();
  return true;
}

// Paper size is drawing size times the scale factor: with a factor of 0.02 a width of 100 becomes
// 2. Without a scale the answer is 0, which a caller cannot tell from a true size of 0.
double toPaper(const OdDbMTextObjectContextData* data, double value) {
  double factor = 0.0;
  return paperFactor(data, factor) ? value * factor : 0.0;
}

// The drawing value of a paper value; false when there is no scale or its factor is about 0.
bool fromPaper(const OdDbMTextObjectContextData* data, double value, double& result) {
  // The near-zero test guards the division below. It covers both signs, so a factor of -0.5 passes
  // and one of 1e-12 is refused.
  double factor = 0.0;
  if (!paperFactor(data, factor) || (factor <= 1e-10 && factor >= -1e-10))
    return false;
  // The inverse of toPaper: 2 on paper with a factor of 0.02 gives 100 in the drawing. The result
  // is written only on this path, and the paper setters rely on that to keep the old value on
  // failure.
  result = value / factor;
  return true;
}

// Checks the index against the stored heights, not against the column count, and returns the whole
// array for the caller to subscript. With three heights the indexes 0 to 2 pass, and 3 or -1
// throws. The sign is tested first because the cast would turn -1 into a huge unsigned number.
OdArray<double>& heightsAt(OdArray<double>& heights, OdInt32 index) {
  if (index < 0 || OdUInt32(index) >= heights.length())
    throw OdError_InvalidIndex();
  return heights;
}

} // namespace

// Derived on each call from the stored drawing width and the current scale, so it follows a change
// of scale without being stored itself.
double OdDbMTextObjectContextData::paperDefinedWidth() const {
  return toPaper(this,
                 readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_referenceWidth);
}

// Stores the width converted to drawing units. The field is handed over as the output argument and
// the result is ignored, so without a usable scale the old width stays and the caller is not told.
// The write check has been made by then either way.
void OdDbMTextObjectContextData::setPaperDefinedWidth(double width) {
  OdDbMTextObjectContextDataImpl* impl = writeImpl<OdDbMTextObjectContextDataImpl>(this);
  fromPaper(this, width, impl->m_rendererData.m_referenceWidth);
}

double OdDbMTextObjectContextData::paperDefinedHeight() const {
  return toPaper(this,
                 readImpl<OdDbMTextObjectContextDataImpl>(this)->m_rendererData.m_definedHeight);
}

// Works as setPaperDefinedWidth does, on the defined height. The scale must therefore be assigned
// before a paper size is set, or the value is dropped.
void OdDbMTextObjectContextData::setPaperDefinedHeight(double height) {
  OdDbMTextObjectContextDataImpl* impl = writeImpl<OdDbMTextObjectContextDataImpl>(this);
  fromPaper(this, height, impl->m_rendererData.m_definedHeight);
}

// Reads one stored height and throws OdError_InvalidIndex for an index outside the list, even if
// the column count would allow it.
double OdDbMTextObjectContextData::columnHeight(OdInt32 index) const {
  OdDbMTextObjectContextDataImpl* impl = readImpl<OdDbMTextObjectContextDataImpl>(this);
  return heightsAt(impl->m_columns.m_columnHeights, index)[OdUInt32(index)];
}

// Overwrites an existing height only. It cannot lengthen the list, which is the job of
// setColumnHeights.
void OdDbMTextObjectContextData::setColumnHeight(OdInt32 index, double height) {
  OdDbMTextObjectContextDataImpl* impl = writeImpl<OdDbMTextObjectContextDataImpl>(this);
  heightsAt(impl->m_columns.m_columnHeights, index)[OdUInt32(index)] = height;
}

// Loads the record in exactly the order writeDwgFields stores it. DWG fields carry no tags, so a
// call added, dropped or moved on one side shifts the values that follow. A failure in the base
// part returns before a field of this class is touched.
OdResult OdDbMTextObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbMTextObjectContextDataImpl*>(m_pImpl);
  OdMTextRendererData& data = impl->m_rendererData;
  OdMTextColumnSettings& columns = impl->m_columns;
  // The record holds the attachment as a 32-bit number while the field has 8 bits, so only the low
  // byte is kept.
  data.m_attachment = OdUInt8(filer->readInt32());
  data.m_direction = filer->readVector3d();
  data.m_location = filer->readPoint3d();
  data.m_referenceWidth = filer->readDouble();
  data.m_definedHeight = filer->readDouble();
  data.m_actualWidth = filer->readDouble();
  data.m_actualHeight = filer->readDouble();
  columns.m_columnType = filer->readInt32();
  // A record without columns ends here, and reading on would take data that belongs to whatever
  // comes next. The remaining column settings keep the values they had before the read.
  if (columns.m_columnType == 0)
    return eOk;
  columns.m_columnCount = filer->readInt32();
  columns.m_columnWidth = filer->readDouble();
  columns.m_gutter = filer->readDouble();
  columns.m_autoHeight = filer->readBool();
  columns.m_flowReversed = filer->readBool();
  // The heights are present only under this exact condition, which the writer repeats word for
  // word. Both tests must change together.
  if (!columns.m_autoHeight && columns.m_columnType == 2) {
    // A bit double takes at least two bits.
    const OdUInt32 count = filer->checkedCount(columns.m_columnCount, 2);
    // The array is sized from the checked count and not straight from the number in the file. The
    // loop uses the same count, so it stays inside the array.
    columns.m_columnHeights.resize(count);
    for (OdUInt32 i = 0; i < count; ++i)
      columns.m_columnHeights[i] = filer->readDouble();
  }
  return eOk;
}

// Stores the fields in the order readDwgFields expects them, base part first. Here the direction
// comes before the location.
void OdDbMTextObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  // The implementation is fetched before the base class writes, so the read check is made before
  // the first value reaches the filer.
  const auto* impl = readImpl<OdDbMTextObjectContextDataImpl>(this);
  const OdMTextRendererData& data = impl->m_rendererData;
  const OdMTextColumnSettings& columns = impl->m_columns;
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writeInt32(data.m_attachment);
  filer->writeVector3d(data.m_direction);
  filer->writePoint3d(data.m_location);
  filer->writeDouble(data.m_referenceWidth);
  filer->writeDouble(data.m_definedHeight);
  filer->writeDouble(data.m_actualWidth);
  filer->writeDouble(data.m_actualHeight);
  filer->writeInt32(columns.m_columnType);
  if (columns.m_columnType == 0)
    return;
  filer->writeInt32(columns.m_columnCount);
  filer->writeDouble(columns.m_columnWidth);
  filer->writeDouble(columns.m_gutter);
  filer->writeBool(columns.m_autoHeight);
  filer->writeBool(columns.m_flowReversed);
  // The loop runs to the column count because that number is already in the record and the reader
  // will ask for as many heights. With a count of 3, stored heights 10 and 12 and a defined height
  // of 8, it writes 10, 12, 8.
  if (!columns.m_autoHeight && columns.m_columnType == 2) {
    // The count's setter does not resize the heights: a missing height is the defined height,
    // as the DXF reader fills it.
    for (OdInt32 i = 0; i < columns.m_columnCount; ++i)
      filer->writeDouble(OdUInt32(i) < columns.m_columnHeights.length()
                             ? columns.m_columnHeights[OdUInt32(i)]
                             : data.m_definedHeight);
  }
}

// Reads tagged groups in whatever order they come, skips codes it does not know, and brings the
// heights into line with the count at the end. A field whose group is missing keeps its earlier
// value, except for the heights.
OdResult OdDbMTextObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbMTextObjectContextDataImpl*>(m_pImpl);
  OdMTextRendererData& data = impl->m_rendererData;
  OdMTextColumnSettings& columns = impl->m_columns;
  // Group 46 appends one height each time it occurs, so without this clear a second read into the
  // same object would add to the old list.
  columns.m_columnHeights.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      // Group 10 is the direction and group 11 the location in this record. The feature control
      // frame data further down uses the two codes the other way round.
      filer->readVector3d(data.m_direction);
      break;
    case 11:
      filer->readPoint3d(data.m_location);
      break;
    case 40:
      data.m_referenceWidth = filer->readDouble();
      break;
    case 41:
      data.m_definedHeight = filer->readDouble();
      break;
    case 42:
      data.m_actualWidth = filer->readDouble();
      break;
    case 43:
      data.m_actualHeight = filer->readDouble();
      break;
    case 44:
      columns.m_columnWidth = filer->readDouble();
      break;
    case 45:
      columns.m_gutter = filer->readDouble();
      break;
    case 46:
      columns.m_columnHeights.append(filer->readDouble());
      break;
    case 70:
      data.m_attachment = OdUInt8(filer->readInt16());
      break;
    case 71:
      columns.m_columnType = filer->readInt16();
      break;
    case 72:
      columns.m_columnCount = filer->readInt16();
      break;
    case 73:
      // Only the value 1 switches the flag on, and another number counts as off. The same holds
      // for group 74.
      columns.m_autoHeight = filer->readInt16() == 1;
      break;
    case 74:
      columns.m_flowReversed = filer->readInt16() == 1;
      break;
    default:
      break;
    }
  }
  // Heights the record lacks are the defined height; a count is a 16-bit value, so it never
  // sizes more than 32767 of them.
  if (columns.m_columnType != 0 && !columns.m_autoHeight && columns.m_columnCount >= 0 &&
      OdUInt32(columns.m_columnCount) != columns.m_columnHeights.length())
    columns.m_columnHeights.resize(OdUInt32(columns.m_columnCount), data.m_definedHeight);
  return eOk;
}

// Writes the tagged form of the record. Numbers that are wider in memory, the column type and the
// column count, are cut to 16 bits here.
void OdDbMTextObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = readImpl<OdDbMTextObjectContextDataImpl>(this);
  const OdMTextRendererData& data = impl->m_rendererData;
  const OdMTextColumnSettings& columns = impl->m_columns;
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeInt16(70, OdInt16(data.m_attachment));
  filer->writeVector3d(10, data.m_direction);
  filer->writePoint3d(11, data.m_location);
  filer->writeDouble(40, data.m_referenceWidth);
  filer->writeDouble(41, data.m_definedHeight);
  filer->writeDouble(42, data.m_actualWidth);
  filer->writeDouble(43, data.m_actualHeight);
  filer->writeInt16(71, OdInt16(columns.m_columnType));
  // As in DWG, data without columns ends after the type, so the reader finds no column groups.
  if (columns.m_columnType == 0)
    return;
  filer->writeInt16(72, OdInt16(columns.m_columnCount));
  filer->writeDouble(44, columns.m_columnWidth);
  filer->writeDouble(45, columns.m_gutter);
  filer->writeInt16(73, columns.m_autoHeight ? 1 : 0);
  filer->writeInt16(74, columns.m_flowReversed ? 1 : 0);
  // The heights go out as stored, one group 46 each, without being filled up to the count. That is
  // left to readDxfFields: a count of 3 with the single height 5 and a defined height of 8 comes
  // back as 5, 8, 8. Unlike DWG, this applies to every nonzero column type.
  if (!columns.m_autoHeight) {
    for (double height : columns.m_columnHeights)
      filer->writeDouble(46, height);
  }
}

// Takes over the present layout of an MText. A source that is not an MText, a null one included,
// goes to the base class copy instead. The MText path does not touch the annotation scale, so the
// data keeps the scale it was made for.
void OdDbMTextObjectContextData::copyFromObject(const OdRxObject* source) {
  const OdDbMText* mtext = OdDbMText::cast(source).get();
  // The null test has to come first: the class comparison reads through source, which is only
  // known to be set once the cast has succeeded.
  if (mtext == nullptr || getRxClass() == source->getRxClass()) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  OdDbMTextObjectContextDataImpl* impl = writeImpl<OdDbMTextObjectContextDataImpl>(this);
  const OdDbMTextImpl* text = OdDbMTextImpl::getImpl(mtext);
  // The cast picks the renderer-data base out of the MText implementation, so the assignment
  // copies that part as a whole and a field added to it is copied without a change here. The
  // columns are a separate member and need their own line.
  impl->m_rendererData = static_cast<const OdMTextRendererData&>(*text);
  impl->m_columns = text->m_columns;
}

// The mode comes first in this layout, then the rotation and the two planar points. The attribute
// form continues directly after these fields, so nothing may be added at the end without changing
// its record as well.
OdResult OdDbTextObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbTextObjectContextDataImpl*>(m_pImpl);
  impl->m_horizontalMode = filer->readInt16();
  impl->m_rotation = filer->readDouble();
  impl->m_position = filer->readPoint2d();
  impl->m_alignmentPoint = filer->readPoint2d();
  return eOk;
}

// Mirrors readDwgFields call for call. The attribute writer also runs it for its leading part.
void OdDbTextObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = readImpl<OdDbTextObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writeInt16(impl->m_horizontalMode);
  filer->writeDouble(impl->m_rotation);
  filer->writePoint2d(impl->m_position);
  filer->writePoint2d(impl->m_alignmentPoint);
}

namespace {

// A text group of the context data into the implementation; false for any other group.
bool readTextGroup(OdDbDxfFiler* filer, int code, OdDbTextObjectContextDataImpl* impl) {
  switch (code) {
  case 10:
    filer->readPoint2d(impl->m_position);
    return true;
  case 11:
    filer->readPoint2d(impl->m_alignmentPoint);
    return true;
  case 50:
    impl->m_rotation = filer->readAngle();
    return true;
  case 70:
    impl->m_horizontalMode = filer->readInt16();
    return true;
  default:
    return false;
  }
}

} // namespace

// Hands each group to readTextGroup and ignores its answer, which has the effect of skipping
// unknown codes. The loop runs to the end of the subclass data, so a derived reader with groups of
// its own cannot call it first and then go on.
OdResult OdDbTextObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbTextObjectContextDataImpl*>(m_pImpl);
  while (!filer->atSubclassDataEnd())
    readTextGroup(filer, filer->nextItem(), impl);
  return eOk;
}

// The rotation goes through writeAngle, matching readAngle in readTextGroup. The two must stay a
// pair, or the angle would change its unit on a round trip.
void OdDbTextObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = readImpl<OdDbTextObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeInt16(70, impl->m_horizontalMode);
  filer->writeAngle(50, impl->m_rotation);
  filer->writePoint2d(10, impl->m_position);
  filer->writePoint2d(11, impl->m_alignmentPoint);
}

namespace {

// The current values of a text (those of its current context data when that is not the default
// one) into the implementation.
void copyTextValues(const OdDbText* text, OdDbTextObjectContextDataImpl* impl) {
  // The values come from the implementation objects and not from the public getters, so the choice
  // between the context's values and the text's own is made once, just below.
  const OdDbTextImpl* textImpl = OdDbTextImpl::getImpl(text);
  text->requireOpenForRead();
  // A non-null context means that the text currently shows the values of another scale. Those are
  // what should be copied, as the text's own fields then hold only the default ones.
  if (const OdDbTextObjectContextDataPtr context = textImpl->readContext(text); !context.isNull()) {
    const OdDbTextObjectContextDataImpl* from =
        static_cast<const OdDbTextObjectContextDataImpl*>(OdDbObjectImpl::getImpl(context.get()));
    impl->m_horizontalMode = from->m_horizontalMode;
    impl->m_rotation = from->m_rotation;
    impl->m_position = from->m_position;
    impl->m_alignmentPoint = from->m_alignmentPoint;
    return;
  }
  // The text keeps its mode in another type, so it is narrowed to the 16-bit form that the context
  // data stores.
  impl->m_horizontalMode = OdInt16(textImpl->m_horizontalMode);
  impl->m_rotation = textImpl->m_rotation;
  impl->m_position = textImpl->m_position;
  impl->m_alignmentPoint = textImpl->m_alignmentPoint;
}

} // namespace

// Takes the displayed values of a text and keeps the annotation scale of this object. A source
// that is no text, or is null, is passed to the base class copy.
void OdDbTextObjectContextData::copyFromObject(const OdRxObject* source) {
  const OdDbText* text = OdDbText::cast(source).get();
  if (text == nullptr || getRxClass() == source->getRxClass()) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  copyTextValues(text, writeImpl<OdDbTextObjectContextDataImpl>(this));
}

namespace {

// Both attribute readers and the attribute copy make their embedded data here. The MText data
// class stands near the front of the registration table and the attribute class at its end, so it
// is available once registration is complete.
OdDbMTextObjectContextDataPtr newEmbeddedMTextData() {
  // OdError 254 while the class is not registered.
  return OdDbMTextObjectContextData::createObject();
}

} // namespace

// Goes directly to the implementation without the open check that getMTextObjectContextData makes.
// Apart from that the two return the same pointer, which is null when the attribute has no
// embedded MText data.
OdDbMTextObjectContextDataPtr OdDbMTextAttributeObjectContextData::mtextContextData() const {
  return static_cast<OdDbMTextAttributeObjectContextDataImpl*>(m_pImpl)->m_pMTextContext;
}

// Stores the pointer as given. The scale of the embedded data is not adjusted here, whereas the
// readers and copyFromObject do give it the scale of the attribute.
void OdDbMTextAttributeObjectContextData::setMTextContextData(OdDbMTextObjectContextData* context) {
  writeImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext = context;
}

OdDbMTextObjectContextDataPtr
OdDbMTextAttributeObjectContextData::getMTextObjectContextData() const {
  return readImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext;
}

// A second name for setMTextContextData, which does the write check.
void OdDbMTextAttributeObjectContextData::setMTextObjectContextData(
    OdDbMTextObjectContextData* context) {
  setMTextContextData(context);
}

// The layout is the text record, then one flag, then a complete MText context record if the flag
// is set. The flag is what tells the reader whether more data follows.
OdResult OdDbMTextAttributeObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbTextObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
  // Dropped before the flag is read, so a record without embedded data, or one that fails part
  // way, does not leave the previous object attached.
  impl->m_pMTextContext.release();
  if (!filer->readBool())
    return eOk;
  const OdDbMTextObjectContextDataPtr embedded = newEmbeddedMTextData();
  if (const OdResult result = embedded->readDwgFields(filer); result != eOk)
    return result;
  // Embedded data that brings no scale of its own takes the one of the enclosing record. Without a
  // scale its paper sizes would come out as 0.
  if (embedded->annotationScaleId().isNull())
    embedded->setAnnotationScaleId(impl->m_scaleId);
  // Attached only after the whole embedded record has been read, so a partly filled object is not
  // left behind on an error.
  impl->m_pMTextContext = embedded;
  return eOk;
}

// Writes the text part, the flag and then the embedded record, as readDwgFields expects them.
void OdDbMTextAttributeObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = readImpl<OdDbMTextAttributeObjectContextDataImpl>(this);
  OdDbTextObjectContextData::writeDwgFields(filer);
  const OdDbMTextObjectContextDataPtr& embedded = impl->m_pMTextContext;
  // Embedded data counts as present only if it also has a context. The value is computed once
  // because the flag and the record after it must agree: a true flag without a record would make
  // the reader consume foreign data.
  const bool written = !embedded.isNull() && !embedded->context().isNull();
  filer->writeBool(written);
  if (written)
    embedded->writeDwgFields(filer);
}

// Starts from the annotation-scale reader and not from the text reader, whose loop would run to
// the end and skip the embedded object. The text groups are therefore handled in this loop through
// readTextGroup.
OdResult OdDbMTextAttributeObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
  impl->m_pMTextContext.release();
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // Text groups are stored by the call itself and need no more work. Among the rest only 101,
    // which opens the embedded object, is of interest. Group 290 is skipped as well, since the
    // marker alone shows that the object is there.
    if (readTextGroup(filer, code, impl) || code != 101)
      continue;
    // The marker's text is read only to move past it and is not compared with anything.
    filer->readStringValue();
    const OdDbMTextObjectContextDataPtr embedded = newEmbeddedMTextData();
    // The embedded reader runs its own loop, so the codes 10, 11 and 70 that follow the marker are
    // taken as MText values and not as text ones. This is why the text groups must stand before
    // the marker.
    if (const OdResult result = embedded->readDxfFields(filer); result != eOk)
      return result;
    if (embedded->annotationScaleId().isNull())
      embedded->setAnnotationScaleId(impl->m_scaleId);
    impl->m_pMTextContext = embedded;
  }
  return eOk;
}

// Writes the text groups first and the embedded object last, an order the reader needs because the
// same codes mean different things on either side of the marker.
void OdDbMTextAttributeObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = readImpl<OdDbMTextAttributeObjectContextDataImpl>(this);
  OdDbTextObjectContextData::writeDxfFields(filer);
  const OdDbMTextObjectContextDataPtr& embedded = impl->m_pMTextContext;
  // The flag here depends only on the pointer, while the DWG form also asks for a context. The
  // groups that follow use the same test.
  filer->writeBool(290, !embedded.isNull());
  if (embedded.isNull())
    return;
  filer->writeString(101, OdString(u"Embedded Object"));
  embedded->writeDxfFields(filer);
}

// Copies the displayed text values of an attribute or attribute definition, and its MText layout
// if it has one. Other sources, a plain text among them, go to the annotation-scale copy, past the
// text class's version.
void OdDbMTextAttributeObjectContextData::copyFromObject(const OdRxObject* source) {
  OdDbMTextPtr mtext;
  if (const OdDbAttribute* attribute = OdDbAttribute::cast(source).get())
    mtext = attribute->hasMText() ? attribute->mtext() : OdDbMTextPtr();
  else if (const OdDbAttributeDefinition* definition = OdDbAttributeDefinition::cast(source).get())
    mtext = definition->hasMText() ? definition->mtext() : OdDbMTextPtr();
  else {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  auto* impl = writeImpl<OdDbMTextAttributeObjectContextDataImpl>(this);
  // The source pointer is cast down without a check. That holds because only an attribute or an
  // attribute definition reaches this line, and both are texts.
  copyTextValues(static_cast<const OdDbText*>(static_cast<const OdDbObject*>(source)), impl);
  if (mtext.isNull())
    return;
  // Existing embedded data is reused and keeps its scale. A new object is given the scale of the
  // attribute first, because the copy below transfers the layout but no scale.
  if (impl->m_pMTextContext.isNull()) {
    impl->m_pMTextContext = newEmbeddedMTextData();
    impl->m_pMTextContext->setAnnotationScaleId(impl->m_scaleId);
  }
  // The source here is an MText, so this takes the layout branch of the MText class's copy and not
  // its fallback.
  impl->m_pMTextContext->copyFromObject(mtext.get());
}

// The position is handed out in the entity's own coordinates exactly as stored. Neither this
// getter nor its setter converts to world coordinates.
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

// Replaces the three factors together without checking them, so zero or negative factors are
// stored like others.
void OdDbBlkRefObjectContextData::setScaleFactors(const OdGeScale3d& scale) {
  writeImpl<OdDbBlkRefObjectContextDataImpl>(this)->m_scale = scale;
}

// The DWG layout has the rotation first, then the position, then the three scale factors as
// separate doubles. writeDwgFields must keep the same order.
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

// Each factor has its own group, so a record that lacks one, say 43, changes the other two and
// leaves the z factor at its earlier value.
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

// The rotation is written as an angle and read back with readAngle, while the scale factors are
// plain doubles.
void OdDbBlkRefObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbBlkRefObjectContextDataImpl* impl = readImpl<OdDbBlkRefObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeAngle(50, impl->m_rotation);
  filer->writePoint3d(10, impl->m_positionInEcs);
  filer->writeDouble(41, impl->m_scale.sx);
  filer->writeDouble(42, impl->m_scale.sy);
  filer->writeDouble(43, impl->m_scale.sz);
}

// Location first, then direction. Both are stored as three doubles, so swapping the calls on one
// side would raise no error and merely exchange the values.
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

// Group 10 is the location and 11 the direction. Other codes are passed over.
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

// Applies the matrix to both values. The location is a point and takes part in a translation,
// while the direction is a vector and does not: a shift by (5, 0, 0) moves the location only. The
// direction is not brought back to unit length, so a scaling by 2 doubles it.
void OdDbFcfObjectContextData::transformBy(const OdGeMatrix3d& transform) {
  OdDbFcfObjectContextDataImpl* impl = writeImpl<OdDbFcfObjectContextDataImpl>(this);
  impl->m_location.transformBy(transform);
  impl->m_direction.transformBy(transform);
}

// --- Dimension context data ---

namespace {

// Used for both writing and recognising the common dimension part in DXF. It has to equal the name
// under which the dimension class is registered above.
constexpr const OdChar* kDimensionDataSubclass = u"AcDbDimensionObjectContextData";

// An unchecked cast in one place, for methods that work on m_pImpl directly. It is valid for all
// the dimension kinds because their implementations derive from this base.
OdDbDimensionObjectContextDataImpl* dimImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbDimensionObjectContextDataImpl*>(impl);
}

// One subclass of a kind: its marker, then points `first` .. `first + count - 1` as groups 11 +
// index.
void writeDimensionPoints(OdDbDxfFiler* filer, const OdRxObject* object, const OdRxClass* level,
                          int first, int count) {
  // The points are reached through the common base, so one function serves the kinds whatever they
  // call their points.
  const auto* impl = static_cast<const OdDbDimensionObjectContextDataImpl*>(
      OdDbObjectImpl::getImpl(static_cast<const OdDbObject*>(object)));
  filer->writeSubclassMarker(level->name());
  for (int index = first; index < first + count; ++index)
    filer->writePoint3d(11 + index, impl->m_points[index]);
}

// The subclass of a kind when its marker follows; false (nothing read) otherwise.
bool readDimensionPoints(OdDbDxfFiler* filer, OdDbObjectImpl* object, const OdRxClass* level,
                         int first, int count) {
  // A missing marker is not an error for the callers: they ignore the result, and the points keep
  // their earlier values.
  if (!filer->atSubclassData(level->name()))
    return false;
  OdDbDimensionObjectContextDataImpl* impl = dimImpl(object);
  while (!filer->atSubclassDataEnd()) {
    // Turns the group code back into an array index, so group 12 is point 1. Codes below 11 give a
    // negative index and fail the first test. The jogged radius level, with first 1 and count 2,
    // accepts the codes 12 and 13 and ignores 11.
    const int index = filer->nextItem() - 11;
    if (index >= first && index < first + count)
      filer->readPoint3d(impl->m_points[index]);
  }
  return true;
}

} // namespace

// The common base has no points to take, so it accepts each dimension. The kinds override this,
// and their false makes copyFromObject fall back to the base class copy.
bool OdDbDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* /*dimension*/) {
  return true;
}

// Aligned and rotated dimensions share this data, so either type is accepted. The single point is
// the one that places the dimension line.
bool OdDbAlignedDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  if (OdDbAlignedDimension::cast(dimension).isNull() &&
      OdDbRotatedDimension::cast(dimension).isNull())
    return false;
  m_points[0] = OdDbDimensionImpl::getImpl(dimension)->dimLinePoint();
  return true;
}

// The two angular types keep the arc position in different places: the two-line form has an arc
// point of its own, the three-point form uses its dimension line point. Both end up in point 0.
bool OdDbAngularDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension);
  if (!OdDb2LineAngularDimension::cast(dimension).isNull())
    m_points[0] = impl->arcPoint();
  else if (!OdDb3PointAngularDimension::cast(dimension).isNull())
    m_points[0] = impl->dimLinePoint();
  else
    return false;
  return true;
}

// Point 0 is what farChordPoint returns and point 1 what chordPoint returns, so this order must
// match those accessors.
bool OdDbDiametricDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  if (OdDbDiametricDimension::cast(dimension).isNull())
    return false;
  const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension);
  m_points[0] = impl->dimLinePoint();
  m_points[1] = impl->definitionPoint(2);
  return true;
}

// Point 0 is served by definingPoint and point 1 by leaderEndPoint. The type test comes before the
// first assignment, so a refused dimension leaves the points as they were.
bool OdDbOrdinateDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  if (OdDbOrdinateDimension::cast(dimension).isNull())
    return false;
  const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension);
  m_points[0] = impl->dimLinePoint();
  m_points[1] = impl->definitionPoint(1);
  return true;
}

// Keeps only the chord point, the dimension's definition point 2. The jogged form stores the same
// one at index 0, which lets it use the inherited chordPoint accessor.
bool OdDbRadialDimensionObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  if (OdDbRadialDimension::cast(dimension).isNull())
    return false;
  m_points[0] = OdDbDimensionImpl::getImpl(dimension)->definitionPoint(2);
  return true;
}

// Recognises the jogged radius by its type number and not by a cast. The order differs from the
// source: definition points 2, 0 and 1 become the chord point, the override centre and the jog
// point.
bool OdDbRadialDimensionLargeObjectContextDataImpl::copyPoints(const OdDbDimension* dimension) {
  const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension);
  if (impl->dimensionType() != OdDbDimensionImpl::kJoggedRadius)
    return false;
  m_points[0] = impl->definitionPoint(2);
  m_points[1] = impl->definitionPoint(0);
  m_points[2] = impl->definitionPoint(1);
  return true;
}

// The text position is planar, so it is lifted to z = 0, transformed, and its new z dropped: a
// shift by (1, 2, 3) takes (4, 5) to (5, 7). Only the points in use by the kind are transformed.
void OdDbDimensionObjectContextDataImpl::transformBy(const OdGeMatrix3d& transform) {
  OdGePoint3d text(m_textPosition.x, m_textPosition.y, 0.0);
  text.transformBy(transform);
  m_textPosition.set(text.x, text.y);
  for (int index = 0; index < pointCount(); ++index)
    m_points[index].transformBy(transform);
}

// Reads the common part and the points of the kind in one go. The kinds here define only DXF
// readers of their own, so a kind's DWG layout depends on pointCount.
OdResult OdDbDimensionObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  OdDbDimensionObjectContextDataImpl* impl = dimImpl(m_pImpl);
  impl->m_textPosition = filer->readPoint2d();
  impl->m_bDefaultTextPosition = filer->readBool();
  impl->m_textRotation = filer->readDouble();
  impl->m_blockId = filer->readHardPointerId();
  impl->m_flag293 = filer->readBool();
  impl->m_dimtofl = filer->readBool();
  impl->m_dimsoxd = filer->readBool();
  // The record has a single bit for this value, so a fit of 3 that was written to DWG comes back
  // as 1. DXF carries the full number in group 70.
  impl->m_dimatfit = filer->readBool() ? 1 : 0;
  impl->m_dimtix = filer->readBool();
  impl->m_dimtmove = filer->readBool() ? 1 : 0;
  impl->m_overrideFlags = filer->readUInt8();
  impl->m_flag295 = filer->readBool();
  impl->m_bSecondArrowFlipped = filer->readBool();
  impl->m_bFirstArrowFlipped = filer->readBool();
  // The points follow the common fields with no count in the record. The reader relies on the
  // object already being of the right kind.
  for (int index = 0; index < impl->pointCount(); ++index)
    impl->m_points[index] = filer->readPoint3d();
  return eOk;
}

// Writes the counterpart of readDwgFields. Note that the second arrow's flag stands before the
// first one's.
void OdDbDimensionObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbDimensionObjectContextDataImpl* impl =
      readImpl<OdDbDimensionObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writePoint2d(impl->m_textPosition);
  filer->writeBool(impl->m_bDefaultTextPosition);
  filer->writeDouble(impl->m_textRotation);
  filer->writeHardPointerId(impl->m_blockId);
  filer->writeBool(impl->m_flag293);
  filer->writeBool(impl->m_dimtofl);
  filer->writeBool(impl->m_dimsoxd);
  // The format keeps DIMATFIT and DIMTMOVE as one bit each.
  filer->writeBool(impl->m_dimatfit != 0);
  filer->writeBool(impl->m_dimtix);
  filer->writeBool(impl->m_dimtmove != 0);
  filer->writeUInt8(impl->m_overrideFlags);
  filer->writeBool(impl->m_flag295);
  filer->writeBool(impl->m_bSecondArrowFlipped);
  filer->writeBool(impl->m_bFirstArrowFlipped);
  for (int index = 0; index < impl->pointCount(); ++index)
    filer->writePoint3d(impl->m_points[index]);
}

// Reads the common dimension part only. Derived kinds call this first and then look for their own
// subclass marker.
OdResult OdDbDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  // Without the common marker the fields stay as they were and the result is still eOk, so a
  // derived reader goes on to try its own part.
  if (!filer->atSubclassData(OdString(kDimensionDataSubclass)))
    return eOk;
  OdDbDimensionObjectContextDataImpl* impl = dimImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      const OdString name = filer->readStringValue();
      // DXF names the block where DWG points to it, so the name is looked up in the filer's
      // database. Without a database there is nothing to search and the id becomes null.
      impl->m_blockId =
          filer->database() ? oddbGetBlockIdByName(filer->database(), name) : OdDbObjectId();
      break;
    }
    case 10:
      filer->readPoint2d(impl->m_textPosition);
      break;
    case 70:
      impl->m_dimatfit = filer->readInt16();
      break;
    case 71:
      impl->m_dimtmove = filer->readInt16();
      break;
    case 140:
      impl->m_textRotation = filer->readDouble();
      break;
    case 280:
      impl->m_overrideFlags = filer->readUInt8();
      break;
    case 291:
      impl->m_dimsoxd = filer->readBool();
      break;
    case 292:
      impl->m_dimtix = filer->readBool();
      break;
    case 293:
      impl->m_flag293 = filer->readBool();
      break;
    case 294:
      impl->m_bDefaultTextPosition = filer->readBool();
      break;
    case 295:
      impl->m_flag295 = filer->readBool();
      break;
    case 296:
      impl->m_bSecondArrowFlipped = filer->readBool();
      break;
    case 297:
      impl->m_bFirstArrowFlipped = filer->readBool();
      break;
    case 298:
      impl->m_dimtofl = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

// Writes the common part under its own marker. The kinds add their points under a second marker
// afterwards.
void OdDbDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbDimensionObjectContextDataImpl* impl =
      readImpl<OdDbDimensionObjectContextDataImpl>(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  // The block is optional: for a null or erased id group 2 is left out, and a reader then keeps
  // the block id it already has.
  filer->writeSubclassMarker(OdString(kDimensionDataSubclass));
  if (!impl->m_blockId.isNull() && !impl->m_blockId.isErased())
    filer->writeString(2, oddbSymbolRecordName(impl->m_blockId));
  filer->writeBool(293, impl->m_flag293);
  filer->writePoint2d(10, impl->m_textPosition);
  filer->writeBool(294, impl->m_bDefaultTextPosition);
  filer->writeDouble(140, impl->m_textRotation);
  filer->writeBool(298, impl->m_dimtofl);
  filer->writeBool(291, impl->m_dimsoxd);
  filer->writeInt16(70, impl->m_dimatfit);
  filer->writeBool(292, impl->m_dimtix);
  filer->writeInt16(71, impl->m_dimtmove);
  filer->writeUInt8(280, impl->m_overrideFlags);
  filer->writeBool(295, impl->m_flag295);
  filer->writeBool(296, impl->m_bSecondArrowFlipped);
  filer->writeBool(297, impl->m_bFirstArrowFlipped);
}

// Takes the current state of a dimension: its block, text placement, arrow flips, and those of
// five dimension variables that the dimension overrides. Sources that are not dimensions, or not
// of the matching kind, go to the base class copy.
void OdDbDimensionObjectContextData::copyFromObject(const OdRxObject* source) {
  const OdDbDimension* dimension = OdDbDimension::cast(source).get();
  OdDbDimensionObjectContextDataImpl* impl = dimImpl(m_pImpl);
  if (dimension == nullptr || getRxClass() == source->getRxClass()) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  // Needed here because impl was taken from m_pImpl without a check, and copyPoints already writes
  // into it.
  requireOpenForWrite();
  // The kind's points first: a dimension the kind does not serve is copied as an object.
  if (!impl->copyPoints(dimension)) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  OdDbDimensionImpl* from = OdDbDimensionImpl::getImpl(dimension);
  // The block held in memory is remembered next to the block id taken below, so either may be
  // present. cachedBlock and blockId return them separately.
  impl->m_pCachedBlock = OdDbObject::cast(from->inMemoryBlock().get());
  // This changes the source's implementation although the source is passed as const: the dimension
  // no longer counts as owner of the block that this data now refers to as well.
  from->setOwnBlock(false);
  impl->m_blockId = from->dimBlockId();
  // The sense is reversed: the dimension records that the user moved the text, the context data
  // that the text is at its default place.
  impl->m_bDefaultTextPosition = !from->isUserPositioned();
  impl->m_bFirstArrowFlipped = from->m_firstArrowFlipped;
  impl->m_bSecondArrowFlipped = from->m_secondArrowFlipped;
  impl->m_textPosition.set(from->textPosition().x, from->textPosition().y);
  impl->m_textRotation = from->textRotation();
  // Cleared first because the code below only sets values and adds bits. Otherwise overrides from
  // an earlier copy would stay on after the dimension had lost them.
  impl->m_dimsoxd = impl->m_dimtofl = impl->m_dimtix = false;
  impl->m_dimatfit = impl->m_dimtmove = 0;
  impl->m_overrideFlags = 0;
  // Looks up an override by the DXF group code of the dimension variable and, if there is one,
  // also marks it in the mask. Calling it is therefore more than a test.
  const auto overridden = [dimension, impl](int groupCode, OdUInt8 bit) {
    if (oddbGetDimVarOverride(dimension, groupCode).isNull())
      return false;
    impl->m_overrideFlags |= bit;
    return true;
  };
  // If DIMTIX is the only override, the mask ends as kDimtix alone, m_dimtix takes the dimension's
  // value and the other four stay at false or 0. An override that says off still sets its bit,
  // which is how it differs from having no override.
  if (overridden(172, kDimtofl))
    impl->m_dimtofl = dimension->dimtofl();
  if (overridden(175, kDimsoxd))
    impl->m_dimsoxd = dimension->dimsoxd();
  if (overridden(289, kDimatfit))
    impl->m_dimatfit = dimension->dimatfit();
  if (overridden(174, kDimtix))
    impl->m_dimtix = dimension->dimtix();
  if (overridden(279, kDimtmove))
    impl->m_dimtmove = dimension->dimtmove();
}

OdDbObjectId OdDbDimensionObjectContextData::blockId() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_blockId;
}

// A real id replaces the block held in memory, so that one is let go. Setting a null id clears the
// reference but keeps the cached block.
void OdDbDimensionObjectContextData::setBlockId(const OdDbObjectId& blockId) {
  OdDbDimensionObjectContextDataImpl* impl = writeImpl<OdDbDimensionObjectContextDataImpl>(this);
  impl->m_blockId = blockId;
  if (!blockId.isNull())
    impl->m_pCachedBlock.release();
}

OdDbObjectPtr OdDbDimensionObjectContextData::cachedBlock() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_pCachedBlock;
}

// Does not clear the block id, so the two can be set at the same time. setBlockId has the opposite
// effect on the cached block.
void OdDbDimensionObjectContextData::setCachedBlock(OdDbObject* block) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_pCachedBlock = block;
}

// True as soon as one of the given bits is set, so a mask of several bits asks whether at least
// one of those variables is overridden.
bool OdDbDimensionObjectContextData::hasOverride(OdUInt8 mask) const {
  return (readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_overrideFlags & mask) != 0;
}

// Sets or clears the given bits and leaves the others alone. The stored value of the variable is
// not changed, so an override needs its own setter call as well. The cast is there because the bit
// operations yield an int.
void OdDbDimensionObjectContextData::setOverride(OdUInt8 mask, bool on) {
  OdUInt8& flags = writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_overrideFlags;
  flags = OdUInt8(on ? (flags | mask) : (flags & ~mask));
}

// Besides the value it sets or clears the kDimtofl bit, so true marks an override and false
// removes the mark. To keep an override whose value is off, call setOverride after it.
void OdDbDimensionObjectContextData::setDimtofl(bool value) {
  OdDbDimensionObjectContextDataImpl* impl = writeImpl<OdDbDimensionObjectContextDataImpl>(this);
  impl->m_dimtofl = value;
  impl->m_overrideFlags =
      OdUInt8(value ? (impl->m_overrideFlags | kDimtofl) : (impl->m_overrideFlags & ~kDimtofl));
}

void OdDbDimensionObjectContextData::transformBy(const OdGeMatrix3d& transform) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->transformBy(transform);
}

OdInt16 OdDbDimensionObjectContextData::dimatfit() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimatfit;
}

// Changes the value but not the override mask, as do the setters for DIMSOXD, DIMTIX and DIMTMOVE.
// setOverride must be called separately to mark the variable as overridden.
void OdDbDimensionObjectContextData::setDimatfit(OdInt16 value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimatfit = value;
}

bool OdDbDimensionObjectContextData::dimsoxd() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimsoxd;
}

void OdDbDimensionObjectContextData::setDimsoxd(bool value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimsoxd = value;
}

bool OdDbDimensionObjectContextData::dimtix() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimtix;
}

void OdDbDimensionObjectContextData::setDimtix(bool value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimtix = value;
}

OdInt16 OdDbDimensionObjectContextData::dimtmove() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimtmove;
}

void OdDbDimensionObjectContextData::setDimtmove(OdInt16 value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimtmove = value;
}

bool OdDbDimensionObjectContextData::defaultTextPosition() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bDefaultTextPosition;
}

void OdDbDimensionObjectContextData::setDefaultTextPosition(bool value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bDefaultTextPosition = value;
}

OdGePoint2d OdDbDimensionObjectContextData::textPosition() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_textPosition;
}

void OdDbDimensionObjectContextData::setTextPosition(const OdGePoint2d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_textPosition = value;
}

double OdDbDimensionObjectContextData::textRotation() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_textRotation;
}

void OdDbDimensionObjectContextData::setTextRotation(double value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_textRotation = value;
}

bool OdDbDimensionObjectContextData::firstArrowFlipped() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bFirstArrowFlipped;
}

void OdDbDimensionObjectContextData::setFirstArrowFlipped(bool value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bFirstArrowFlipped = value;
}

bool OdDbDimensionObjectContextData::secondArrowFlipped() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bSecondArrowFlipped;
}

void OdDbDimensionObjectContextData::setSecondArrowFlipped(bool value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_bSecondArrowFlipped = value;
}

bool OdDbDimensionObjectContextData::dimtofl() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_dimtofl;
}

// The named points of the dimension kinds are fixed places in the shared point array. The index
// must agree with copyPoints of the same kind, here 0.
OdGePoint3d OdDbAlignedDimensionObjectContextData::dimLinePoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0];
}

void OdDbAlignedDimensionObjectContextData::setDimLinePoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0] = value;
}

// Reads the common dimension part and then the kind's own subclass with one point, in group 11.
// The point reader's result is ignored, so a record without that subclass still loads.
OdResult OdDbAlignedDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDimensionObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 0, 1);
  return eOk;
}

void OdDbAlignedDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 0, 1);
}

// Point 0 again, but for a three-point angular dimension it was filled from the dimension line
// point.
OdGePoint3d OdDbAngularDimensionObjectContextData::arcPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0];
}

void OdDbAngularDimensionObjectContextData::setArcPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0] = value;
}

OdResult OdDbAngularDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDimensionObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 0, 1);
  return eOk;
}

void OdDbAngularDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 0, 1);
}

// Uses index 0, with the chord point at index 1. In DXF they are the groups 11 and 12.
OdGePoint3d OdDbDiametricDimensionObjectContextData::farChordPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0];
}

void OdDbDiametricDimensionObjectContextData::setFarChordPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0] = value;
}

OdGePoint3d OdDbDiametricDimensionObjectContextData::chordPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1];
}

void OdDbDiametricDimensionObjectContextData::setChordPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1] = value;
}

// Both points belong to one subclass, so a single call covers the indexes 0 and 1.
OdResult OdDbDiametricDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDimensionObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 0, 2);
  return eOk;
}

void OdDbDiametricDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 0, 2);
}

// Returns point 0, which copyPoints fills from the dimension's dimension line point. The leader
// end is point 1.
OdGePoint3d OdDbOrdinateDimensionObjectContextData::definingPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0];
}

void OdDbOrdinateDimensionObjectContextData::setDefiningPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0] = value;
}

OdGePoint3d OdDbOrdinateDimensionObjectContextData::leaderEndPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1];
}

void OdDbOrdinateDimensionObjectContextData::setLeaderEndPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1] = value;
}

OdResult OdDbOrdinateDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDimensionObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 0, 2);
  return eOk;
}

void OdDbOrdinateDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 0, 2);
}

// Also serves the jogged form, which keeps its chord point at the same index.
OdGePoint3d OdDbRadialDimensionObjectContextData::chordPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0];
}

void OdDbRadialDimensionObjectContextData::setChordPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[0] = value;
}

OdResult OdDbRadialDimensionObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDimensionObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 0, 1);
  return eOk;
}

void OdDbRadialDimensionObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 0, 1);
}

// Index 1, since 0 is the inherited chord point. The jog point follows at 2.
OdGePoint3d OdDbRadialDimensionLargeObjectContextData::overrideCenter() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1];
}

void OdDbRadialDimensionLargeObjectContextData::setOverrideCenter(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[1] = value;
}

OdGePoint3d OdDbRadialDimensionLargeObjectContextData::jogPoint() const {
  return readImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[2];
}

void OdDbRadialDimensionLargeObjectContextData::setJogPoint(const OdGePoint3d& value) {
  writeImpl<OdDbDimensionObjectContextDataImpl>(this)->m_points[2] = value;
}

// Goes through the radial reader, so three parts are read in turn: the common dimension part, the
// radial subclass with point 0, and this class's own subclass.
OdResult OdDbRadialDimensionLargeObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbRadialDimensionObjectContextData::readDxfFields(filer);
      result != eOk)
    return result;
  // Starts at index 1 because point 0 was read at the radial level. The two points here are the
  // groups 12 and 13, and the writer uses the same range.
  readDimensionPoints(filer, m_pImpl, classDescriptor(), 1, 2);
  return eOk;
}

void OdDbRadialDimensionLargeObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbRadialDimensionObjectContextData::writeDxfFields(filer);
  writeDimensionPoints(filer, this, classDescriptor(), 1, 2);
}

// Passes the sub-manager's answer on unchanged, so a caller has to handle whatever that may be, a
// null pointer included.
OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager) {
  return subManager.getDefaultContextData();
}
