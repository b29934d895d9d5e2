// The registered system variables: their getters, notifying setters and translators.

#include "database/services/OdDbSysVarCallbacks.h"

#include "database/core/classes/OdDbAbstractViewTableRecord.h"
#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableIterator.h"
#include "database/core/classes/OdDbSymbolTableLookup.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarConvert.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/OdDbLayout.h"
#include "database/entities/OdDbRasterVariables.h"
#include "database/services/OdDbSmallObjects.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "platform/win32/registry/WinSystemInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdStandardNames.h"
#include "runtime/values/OdJulianDateTime.h"

#include <algorithm>
#include <vector>

namespace {

// Result-buffer types of the getters.
constexpr int kRtReal = 5001;
constexpr int kRtPoint2d = 5002;
constexpr int kRtShort = 5003;
constexpr int kRtString = 5005;
constexpr int kRtPoint3d = 5009;
constexpr int kRtLong = 5010;
constexpr int kRtNone = 5000;
constexpr int kRtInt8 = 280;
constexpr int kRtId = 330;

bool isTextKind(int groupCode) {
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::Text:
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    return true;
  default:
    return false;
  }
}

OdGePoint2d point2dOf(const OdResBuf* value) {
  const OdGePoint3d& point = value->getPoint3d();
  return OdGePoint2d(point.x, point.y);
}

// How the protocol compares the current value with the new one.
enum class Compare { Int16, Bool, Int8, Real, Point2d, Point3d, Id, Text };

// A switch as 0 or 1: a boolean buffer gives its byte as stored, a 16-bit one non-zero as 1.
int booleanReading(const OdResBuf* value) {
  if (oddbDxfCodeValueType(value->groupCode()) != OdDxfValueKind::Boolean)
    return value->getBool() ? 1 : 0;
  // The byte itself: a copy read through a 16-bit code of the same storage.
  const OdResBufPtr copy = OdResBuf::newRb();
  copy->copyFrom(value);
  copy->setGroupCode(kRtShort);
  return copy->getInt16() & 0xFF;
}

// An id value as stored; a text is a hexadecimal handle of the database.
OdDbObjectId idReading(OdDbDatabase* database, const OdResBuf* value) {
  if (isTextKind(value->groupCode())) {
    const OdDbHandle handle = OdDbHandle::parseHex(value->getString().wideChars());
    return database->getObjectIdByHandle(handle);
  }
  return value->getObjectId(database);
}

bool sameValue(Compare kind, OdDbDatabase* database, const OdResBuf* current,
               const OdResBuf* value) {
  switch (kind) {
  case Compare::Int16:
    return current->getInt16() == value->getInt16();
  case Compare::Bool:
    return booleanReading(current) == booleanReading(value);
  case Compare::Int8:
    return OdUInt8(current->getInt16()) == OdUInt8(value->getInt16());
  case Compare::Real:
    return current->getDouble() == value->getDouble();
  case Compare::Point2d:
    return point2dOf(current).isEqualTo(point2dOf(value));
  case Compare::Point3d:
    return current->getPoint3d().isEqualTo(value->getPoint3d());
  case Compare::Id:
    return !(idReading(database, current) != idReading(database, value));
  case Compare::Text:
    return current->getString().compare(value->getString()) == 0;
  }
  return false;
}

using PreCheck = void (*)(OdDbDatabase* database, const OdResBuf* value);
using Apply = void (*)(OdDbDatabase* database, const OdResBuf* value);

void fireWillChange(OdDbDatabase* database, const OdString& name) {
  OdDbDatabaseImpl::getImpl(database)->fireVariableWillChange(database, name);
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableWillChange(database, name);
}

void fireChanged(OdDbDatabase* database, const OdString& name) {
  OdDbDatabaseImpl::getImpl(database)->fireVariableChanged(database, name);
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableChanged(database, name);
}

// The protocol every setter follows.
void notifyingSet(OdDbDatabase* database, const OdResBuf* value, const OdChar* name,
                  OdSysVarGetFn get, Compare kind, PreCheck check, Apply apply) {
  if (!database)
    return;
  if (!value)
    throw OdError_InvalidResBuf();
  const OdResBufPtr current = get(database);
  if (sameValue(kind, database, current, value))
    return;
  const OdString variable(name);
  if (check)
    check(database, value);
  fireWillChange(database, variable);
  apply(database, value);
  fireChanged(database, variable);
}

// The check of the switches, before any notice.
template <const OdChar* Name>
void checkSwitch(OdDbDatabase*, const OdResBuf* value) {
  const int reading = booleanReading(value);
  if (reading != 0 && reading != 1)
    throw OdError_InvalidSysvarValue(OdString(Name), 0, 1);
}

OdResBufPtr shortBuffer(OdInt32 value) {
  return OdResBuf::newRbInt16(kRtShort, static_cast<OdInt16>(value));
}
OdResBufPtr realBuffer(double value) {
  return OdResBuf::newRbDouble(kRtReal, value);
}
OdResBufPtr point2dBuffer(const OdGePoint2d& value) {
  return OdResBuf::newRbPoint2d(kRtPoint2d, value);
}
OdResBufPtr point3dBuffer(const OdGePoint3d& value) {
  return OdResBuf::newRbPoint(kRtPoint3d, value);
}
OdResBufPtr vectorBuffer(const OdGeVector3d& value) {
  return OdResBuf::newRbVector3d(kRtPoint3d, value);
}
OdResBufPtr stringBuffer(const OdString& value) {
  return OdResBuf::newRbFromOdString(kRtString, value);
}
OdResBufPtr idBuffer(const OdDbObjectId& value) {
  return OdResBuf::newRbObjectId(kRtId, value);
}
OdResBufPtr int8Buffer(OdInt32 value) {
  return OdResBuf::newRbInt8(kRtInt8, static_cast<OdInt8>(value));
}

// Names of the variables, as the notices carry them.
constexpr OdChar kCTAB[] = u"CTAB";
constexpr OdChar kCPLOTSTYLE[] = u"CPLOTSTYLE";
constexpr OdChar kCVPORT[] = u"CVPORT";
constexpr OdChar kINSBASE[] = u"INSBASE";
constexpr OdChar kLIMCHECK[] = u"LIMCHECK";
constexpr OdChar kLIMMAX[] = u"LIMMAX";
constexpr OdChar kLIMMIN[] = u"LIMMIN";
constexpr OdChar kDIMUNIT[] = u"DIMUNIT";
constexpr OdChar kIMAGEFRAME[] = u"IMAGEFRAME";
constexpr OdChar kFRAME[] = u"FRAME";
constexpr OdChar kPDFFRAME[] = u"PDFFRAME";
constexpr OdChar kXCLIPFRAME[] = u"XCLIPFRAME";
constexpr OdChar kDWFFRAME[] = u"DWFFRAME";
constexpr OdChar kDGNFRAME[] = u"DGNFRAME";
constexpr OdChar kOLEFRAME[] = u"OLEFRAME";
constexpr OdChar kTEXTSTYLE[] = u"TEXTSTYLE";
constexpr OdChar kTEXTSIZE[] = u"TEXTSIZE";

// -----------------------------------------------------------------------------------------------
// Viewports and spaces

OdDbLayoutPtr openLayout(const OdDbObjectId& layoutId, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbLayout::castChecked(layoutId.openObjectOrThrow(mode));
}

OdResBufPtr getCVPORT(OdDbDatabase* database);

// The number of the active layout's active viewport.
OdInt32 paperViewportNumber(OdDbDatabase*) {
  throw OdError(eNotImplementedYet);
}

void setPaperViewportNumber(OdDbLayout*, OdInt16) {
  throw OdError(eNotImplementedYet);
}

void makeActiveViewport(OdDbDatabase*, const OdDbObjectId&) {
  throw OdError(eNotImplementedYet);
}

} // namespace

OdArray<OdDbHandle> oddbCollectActiveViewportHandles(OdDbDatabase* database,
                                                     OdDbObjectId* firstActiveId) {
  const OdDbViewportTablePtr table =
      OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
  OdArray<OdDbHandle> handles;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::castChecked(it->getRecord());
    if (odrxCompareNoCase(record->getName().wideChars(), OdString(kActiveName).wideChars()) == 0)
      handles.append(record->objectId().getHandle());
  }
  if (firstActiveId && !handles.isEmpty())
    *firstActiveId = database->getObjectIdByHandle(handles[0]);
  std::sort(handles.begin(), handles.end(),
            [](const OdDbHandle& a, const OdDbHandle& b) { return OdUInt64(a) < OdUInt64(b); });
  return handles;
}

bool oddbUseModelSpaceVars(OdDbDatabase* database) {
  if (database->getTILEMODE() != 0)
    return true;
  return getCVPORT(database)->getInt32() > 1;
}

namespace {

OdResBufPtr getCVPORT(OdDbDatabase* database) {
  if (database->getTILEMODE() != 0) {
    OdDbObjectId firstActive;
    const OdArray<OdDbHandle> handles = oddbCollectActiveViewportHandles(database, &firstActive);
    OdArray<OdDbHandle>::size_type index = 0;
    if (!firstActive.isNull() && handles.find(firstActive.getHandle(), index))
      return shortBuffer(OdInt32(index) + 2);
  }
  return shortBuffer(paperViewportNumber(database));
}

void applyCVPORT(OdDbDatabase* database, const OdResBuf* value) {
  const OdInt16 number = value->getInt16();
  OdDbLayoutPtr layout = openLayout(database->getActiveLayoutId());
  if (layout->getBlockTableRecordId() == database->getModelSpaceId()) {
    if (number <= 1)
      throw OdError(eInvalidInput);
    const OdArray<OdDbHandle> handles = oddbCollectActiveViewportHandles(database);
    const auto position = static_cast<OdArray<OdDbHandle>::size_type>(number - 2);
    if (position >= handles.length())
      throw OdError_InvalidIndex();
    makeActiveViewport(database, database->getObjectIdByHandle(handles[position]));
    return;
  }
  setPaperViewportNumber(layout, number);
}

void setCVPORT(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kCVPORT, &getCVPORT, Compare::Int16, nullptr, &applyCVPORT);
}

// Space-dependent header variables: the model copy or the paper copy.
OdResBufPtr getINSBASE(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getINSBASE()
                                                       : database->getPINSBASE());
}
void applyINSBASE(OdDbDatabase* database, const OdResBuf* value) {
  if (oddbUseModelSpaceVars(database))
    database->setINSBASE(value->getPoint3d());
  else
    database->setPINSBASE(value->getPoint3d());
}
void setINSBASE(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kINSBASE, &getINSBASE, Compare::Point3d, nullptr, &applyINSBASE);
}

OdResBufPtr getEXTMIN(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getEXTMIN()
                                                       : database->getPEXTMIN());
}
OdResBufPtr getEXTMAX(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getEXTMAX()
                                                       : database->getPEXTMAX());
}

OdResBufPtr getLIMCHECK(OdDbDatabase* database) {
  return shortBuffer(
      (oddbUseModelSpaceVars(database) ? database->getLIMCHECK() : database->getPLIMCHECK()) != 0
          ? 1
          : 0);
}
void applyLIMCHECK(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt8 on = OdUInt8(value->getInt16()) != 0 ? 1 : 0;
  if (oddbUseModelSpaceVars(database))
    database->setLIMCHECK(on);
  else
    database->setPLIMCHECK(on);
}
void setLIMCHECK(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kLIMCHECK, &getLIMCHECK, Compare::Bool, &checkSwitch<kLIMCHECK>,
               &applyLIMCHECK);
}

OdResBufPtr getLIMMIN(OdDbDatabase* database) {
  return point2dBuffer(oddbUseModelSpaceVars(database) ? database->getLIMMIN()
                                                       : database->getPLIMMIN());
}
void applyLIMMIN(OdDbDatabase* database, const OdResBuf* value) {
  if (oddbUseModelSpaceVars(database))
    database->setLIMMIN(point2dOf(value));
  else
    database->setPLIMMIN(point2dOf(value));
}
void setLIMMIN(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kLIMMIN, &getLIMMIN, Compare::Point2d, nullptr, &applyLIMMIN);
}

OdResBufPtr getLIMMAX(OdDbDatabase* database) {
  return point2dBuffer(oddbUseModelSpaceVars(database) ? database->getLIMMAX()
                                                       : database->getPLIMMAX());
}
void applyLIMMAX(OdDbDatabase* database, const OdResBuf* value) {
  if (oddbUseModelSpaceVars(database))
    database->setLIMMAX(point2dOf(value));
  else
    database->setPLIMMAX(point2dOf(value));
}
void setLIMMAX(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kLIMMAX, &getLIMMAX, Compare::Point2d, nullptr, &applyLIMMAX);
}

OdResBufPtr getUCSORG(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getUCSORG()
                                                       : database->getPUCSORG());
}
OdResBufPtr getUCSXDIR(OdDbDatabase* database) {
  return vectorBuffer(oddbUseModelSpaceVars(database) ? database->getUCSXDIR()
                                                      : database->getPUCSXDIR());
}
OdResBufPtr getUCSYDIR(OdDbDatabase* database) {
  return vectorBuffer(oddbUseModelSpaceVars(database) ? database->getUCSYDIR()
                                                      : database->getPUCSYDIR());
}

OdResBufPtr getUCSNAME(OdDbDatabase* database) {
  const bool model = oddbUseModelSpaceVars(database);
  const OdInt16 orthoView = model ? database->getUCSORTHOVIEW() : database->getPUCSORTHOVIEW();
  if (orthoView >= 1 && orthoView <= 6)
    return shortBuffer(orthoView);
  return idBuffer(model ? database->getUCSNAME() : database->getPUCSNAME());
}

void convertUCSNAME(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  if (direction == 1)
    return;
  if (value->groupCode() == kRtId) {
    oddbConvertSysVarSymbolName(database->getUCSTableId(), value, direction);
    return;
  }
  static const OdChar* const kOrthoNames[] = {u"*TOP*",  u"*BOTTOM*", u"*FRONT*",
                                              u"*BACK*", u"*LEFT*",   u"*RIGHT*"};
  const OdInt16 code = value->getInt16();
  value->setGroupCode(kRtString);
  if (code >= 1 && code <= 6)
    value->setString(kOrthoNames[code - 1]);
}

OdResBufPtr getWORLDUCS(OdDbDatabase* database) {
  const bool model = oddbUseModelSpaceVars(database);
  const OdGePoint3d origin = model ? database->getUCSORG() : database->getPUCSORG();
  const OdGeVector3d xAxis = model ? database->getUCSXDIR() : database->getPUCSXDIR();
  const OdGeVector3d yAxis = model ? database->getUCSYDIR() : database->getPUCSYDIR();
  const bool world = origin.isEqualTo(OdGePoint3d::kOrigin) &&
                     xAxis.isEqualTo(OdGeVector3d::kXAxis) && yAxis.isEqualTo(OdGeVector3d::kYAxis);
  return shortBuffer(world ? 1 : 0);
}

// -----------------------------------------------------------------------------------------------
// Layout, plot style, frames, styles

OdResBufPtr getCTAB(OdDbDatabase* database) {
  return idBuffer(database->getActiveLayoutId());
}

void convertCTAB(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getLayoutDictionaryId(true), value, direction);
}

void checkCTAB(OdDbDatabase* database, const OdResBuf* value) {
  const OdDbObjectId layoutId = idReading(database, value);
  OdDbDatabase* owner = database ? database : layoutId.database();
  if (!owner)
    throw OdError_InvalidSysvarValue(OdString(kCTAB));
  const OdSysVarIdCheck check(kCTAB, owner, layoutId);
  check.validateDictionaryEntry(owner->getLayoutDictionaryId(true));
}

void applyCTAB(OdDbDatabase* database, const OdResBuf* value) {
  const int code = value->groupCode();
  if (isTextKind(code)) {
    const OdDbDictionaryPtr layouts =
        OdDbDictionary::castChecked(database->getLayoutDictionaryId(true).openObjectOrThrow());
    const OdDbObjectId layoutId = layouts->getEntryId(value->getString());
    if (layoutId.isNull())
      throw OdError(eSettingActiveLayoutFailed);
    database->setCurrentLayout(layoutId);
    return;
  }
  const OdDxfValueKind kind = oddbDxfCodeValueType(code);
  if (kind < OdDxfValueKind::ObjectHandle || kind > OdDxfValueKind::HardOwner)
    throw OdError(eInvalidInput);
  database->setCurrentLayout(value->getObjectId(database));
}

void setCTAB(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kCTAB, &getCTAB, Compare::Id, &checkCTAB, &applyCTAB);
}

OdDbDictionaryWithDefaultPtr openPlotStyleNames(OdDbDatabase* database, OdDb::OpenMode mode) {
  return OdDbDictionaryWithDefault::castChecked(
      database->getPlotStyleNameDictionaryId(true).openObjectOrThrow(mode));
}

OdResBufPtr getCPLOTSTYLE(OdDbDatabase* database) {
  if (database->getPSTYLEMODE() != 0) {
    OdResBufPtr byColor = stringBuffer(u"ByColor");
    byColor->setNext(OdResBuf::newRb(kRtNone));
    return byColor;
  }
  switch (database->getCEPSNTYPE()) {
  case 0:
    return stringBuffer(kByLayerName);
  case 1:
    return stringBuffer(kByBlockName);
  case 2: {
    const OdDbDictionaryWithDefaultPtr names = openPlotStyleNames(database, OdDb::kForRead);
    return stringBuffer(names->nameOfEntry(names->defaultId()));
  }
  case 3: {
    const OdDbDictionaryWithDefaultPtr names = openPlotStyleNames(database, OdDb::kForRead);
    return stringBuffer(names->nameOfEntry(database->getCEPSNID()));
  }
  default:
    throw OdError(eNotApplicable);
  }
}

void applyCPLOTSTYLE(OdDbDatabase* database, const OdResBuf* value) {
  OdString name = value->getString();
  name.convertToUpper();
  const bool byColor = name == u"BYCOLOR";
  if (database->getPSTYLEMODE() != 0) {
    if (!byColor)
      throw OdError(eNotApplicable);
    return;
  }
  if (byColor)
    throw OdError(eNotApplicable);
  if (name == u"BYLAYER" || name == u"BYBLOCK") {
    database->setCEPSNTYPE(name == u"BYLAYER" ? 0 : 1);
    database->setCEPSNID(OdDbObjectId());
    return;
  }
  const OdDbDictionaryWithDefaultPtr names = openPlotStyleNames(database, OdDb::kForWrite);
  OdDbObjectId entryId = names->getEntryId(name);
  if (!entryId.isNull() && entryId == names->defaultId()) {
    database->setCEPSNTYPE(2);
    database->setCEPSNID(OdDbObjectId());
    return;
  }
  if (entryId.isNull())
    entryId = names->setEntry(name, OdDbPlaceHolder::createObject());
  database->setCEPSNTYPE(3);
  database->setCEPSNID(entryId);
}

void setCPLOTSTYLE(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kCPLOTSTYLE, &getCPLOTSTYLE, Compare::Text, nullptr,
               &applyCPLOTSTYLE);
}

OdResBufPtr getIMAGEFRAME(OdDbDatabase* database) {
  const OdDbRasterVariablesPtr variables = OdDbRasterVariables::openRasterVariables(
      database, OdDb::kForRead, /*createIfNotFound=*/false);
  if (variables.isNull())
    return shortBuffer(1);
  switch (variables->imageFrame()) {
  case 1:
  case 2:
    return shortBuffer(1);
  case 3:
    return shortBuffer(2);
  case 0:
  case -1:
    return shortBuffer(0);
  default:
    return shortBuffer(1);
  }
}

void applyIMAGEFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdInt16 frame = value->getInt16();
  if (frame < 0 || frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kIMAGEFRAME), 0, 2);
  const OdDbRasterVariablesPtr variables =
      OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite, true);
  OdInt32 stored = variables->imageFrame();
  if (frame == 0)
    stored = 0;
  else if (frame == 1)
    stored = stored == 2 ? 2 : 1;
  else
    stored = 3;
  variables->setImageFrame(stored);
  database->setFRAME(3);
}

void setIMAGEFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kIMAGEFRAME, &getIMAGEFRAME, Compare::Int16, nullptr,
               &applyIMAGEFRAME);
}

OdResBufPtr getFRAME(OdDbDatabase* database) {
  return shortBuffer(database->getFRAME());
}
void applyFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt16 frame = OdUInt16(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kFRAME), 0, 2);
  applyIMAGEFRAME(database, value);
  database->setDWFFRAME(OdInt8(frame));
  database->setDGNFRAME(OdInt8(frame));
  database->setPDFFRAME(OdInt16(frame));
  database->setXCLIPFRAME(OdInt16(frame));
  database->setFRAME(OdInt16(frame));
}
void setFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kFRAME, &getFRAME, Compare::Int16, nullptr, &applyFRAME);
}

OdResBufPtr getPDFFRAME(OdDbDatabase* database) {
  return shortBuffer(database->getPDFFRAME());
}
void applyPDFFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt16 frame = OdUInt16(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kPDFFRAME), 0, 2);
  database->setPDFFRAME(OdInt16(frame));
  database->setFRAME(3);
}
void setPDFFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kPDFFRAME, &getPDFFRAME, Compare::Int16, nullptr, &applyPDFFRAME);
}

OdResBufPtr getXCLIPFRAME(OdDbDatabase* database) {
  return shortBuffer(database->getXCLIPFRAME());
}
void applyXCLIPFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt16 frame = OdUInt16(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kXCLIPFRAME), 0, 2);
  database->setXCLIPFRAME(OdInt16(frame));
  database->setFRAME(3);
}
void setXCLIPFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kXCLIPFRAME, &getXCLIPFRAME, Compare::Int16, nullptr,
               &applyXCLIPFRAME);
}

OdResBufPtr getDWFFRAME(OdDbDatabase* database) {
  return int8Buffer(OdUInt8(database->getDWFFRAME()));
}
void applyDWFFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt8 frame = OdUInt8(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kDWFFRAME), 0, 2);
  database->setDWFFRAME(OdInt8(frame));
  database->setFRAME(3);
}
void setDWFFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kDWFFRAME, &getDWFFRAME, Compare::Int8, nullptr, &applyDWFFRAME);
}

OdResBufPtr getDGNFRAME(OdDbDatabase* database) {
  return int8Buffer(OdUInt8(database->getDGNFRAME()));
}
void applyDGNFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt8 frame = OdUInt8(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kDGNFRAME), 0, 2);
  database->setDGNFRAME(OdInt8(frame));
  database->setFRAME(3);
}
void setDGNFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kDGNFRAME, &getDGNFRAME, Compare::Int8, nullptr, &applyDGNFRAME);
}

// The variable dictionary, opened in the mode; null when absent.
OdDbDictionaryPtr openVariableDictionary(OdDbDatabase* database, OdDb::OpenMode mode) {
  const OdDbDictionaryPtr namedObjects =
      OdDbDictionary::castChecked(database->getNamedObjectsDictionaryId().openObjectOrThrow());
  const OdDbObjectPtr entry = namedObjects->openEntryByName(kVariableDictKey, mode);
  return entry.isNull() ? OdDbDictionaryPtr() : OdDbDictionary::castChecked(entry);
}

// OLEFRAME lives in the variable dictionary; no entry means 2.
OdInt32 oleFrame(OdDbDatabase* database) {
  OdDbDictionaryPtr dictionary = openVariableDictionary(database, OdDb::kForRead);
  const OdDbDictionaryVarPtr variable =
      oddbGetDictionaryVariable(database, dictionary, kOLEFRAME, false);
  if (variable.isNull())
    return 2;
  OdInt32 value = 0;
  oddbReadDictVar(variable->value(), value);
  return value;
}

OdResBufPtr getOLEFRAME(OdDbDatabase* database) {
  return int8Buffer(OdUInt8(oleFrame(database)));
}
void applyOLEFRAME(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt8 frame = OdUInt8(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kOLEFRAME), 0, 2);
  if (oleFrame(database) == frame)
    return;
  OdDbDictionaryPtr dictionary = openVariableDictionary(database, OdDb::kForWrite);
  if (frame == 2) {
    if (!dictionary.isNull())
      dictionary->removeEntryByName(kOLEFRAME);
    return;
  }
  oddbGetDictionaryVariable(database, dictionary, kOLEFRAME, true)
      ->setValue(oddbFormatDecimal(frame));
}
void setOLEFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kOLEFRAME, &getOLEFRAME, Compare::Int8, nullptr, &applyOLEFRAME);
}

OdResBufPtr getTEXTSTYLE(OdDbDatabase* database) {
  return idBuffer(database->getTEXTSTYLE());
}
void checkTEXTSTYLE(OdDbDatabase* database, const OdResBuf* value) {
  oddbCheckTextStyleId(OdSysVarIdCheck(kTEXTSTYLE, database, idReading(database, value)), false);
}
void applyTEXTSTYLE(OdDbDatabase* database, const OdResBuf* value) {
  database->setTEXTSTYLE(idReading(database, value));
}
void setTEXTSTYLE(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kTEXTSTYLE, &getTEXTSTYLE, Compare::Id, &checkTEXTSTYLE,
               &applyTEXTSTYLE);
}

OdResBufPtr getTEXTSIZE(OdDbDatabase* database) {
  return realBuffer(database->getTEXTSIZE());
}
void applyTEXTSIZE(OdDbDatabase* database, const OdResBuf* value) {
  database->setTEXTSIZE(value->getDouble());
}
void setTEXTSIZE(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kTEXTSIZE, &getTEXTSIZE, Compare::Real, nullptr, &applyTEXTSIZE);
}

OdResBufPtr getDIMUNIT(OdDbDatabase* database) {
  return shortBuffer(OdDbDatabaseImpl::getImpl(database)->dimunit());
}
void applyDIMUNIT(OdDbDatabase* database, const OdResBuf* value) {
  const OdUInt16 unit = OdUInt16(value->getInt16());
  if (unit > 8)
    throw OdError_InvalidSysvarValue(OdString(kDIMUNIT), 0, 8);
  // Written straight into the header's dimension block: no undo, no per-variable notice.
  OdDbDatabaseImpl::getImpl(database)->setDimunit(unit);
}
void setDIMUNIT(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kDIMUNIT, &getDIMUNIT, Compare::Int16, nullptr, &applyDIMUNIT);
}

// -----------------------------------------------------------------------------------------------
// File, user, clock, code page

// The position after the last "/", else after the last "\"; 0 without a separator.
int nameStart(const OdString& fileName) {
  int separator = fileName.findLastChar(u'/');
  if (separator < 0)
    separator = fileName.findLastChar(u'\\');
  return separator + 1;
}

OdResBufPtr getDWGNAME(OdDbDatabase* database) {
  const OdString fileName = database->getFilename();
  return stringBuffer(fileName.midPart(nameStart(fileName)));
}
OdResBufPtr getDWGPREFIX(OdDbDatabase* database) {
  const OdString fileName = database->getFilename();
  const int start = nameStart(fileName);
  return stringBuffer(start == 0 ? fileName : fileName.leftPart(start));
}
OdResBufPtr getDWGTITLED(OdDbDatabase* database) {
  return shortBuffer(database->getFilename().isEmpty() ? 0 : 1);
}

OdResBufPtr getLOGINNAME(OdDbDatabase*) {
  DWORD size = 0;
  GetUserNameW(nullptr, &size);
  if (size == 0)
    return stringBuffer(OdString());
  std::vector<WCHAR> buffer(size + 1, 0);
  if (!GetUserNameW(buffer.data(), &size))
    return stringBuffer(OdString());
  return stringBuffer(OdString(buffer.data()));
}

OdJulianDateTime localTime() {
  OdJulianDateTime now;
  now.getLocalTime();
  return now;
}

OdResBufPtr getDATE(OdDbDatabase*) {
  const OdJulianDateTime now = localTime();
  return realBuffer(now.julianDay() + now.msecsPastMidnight() / 86400000.0);
}

// The milliseconds take the ninth and later decimals (HHMMSSmmm), below the seconds.
OdResBufPtr getCDATE(OdDbDatabase*) {
  const OdJulianDateTime now = localTime();
  OdUInt16 hour = 0;
  OdUInt16 minute = 0;
  OdUInt16 second = 0;
  OdUInt16 millisecond = 0;
  now.getTime(hour, minute, second, millisecond);
  double value = double(now.year()) * 10000.0 + now.month() * 100.0 + now.day();
  value += hour * 0.01;
  value += minute * 0.0001;
  value += second * 0.000001;
  value += millisecond * 0.000000001;
  return realBuffer(value);
}

OdResBufPtr getSYSCODEPAGE(OdDbDatabase*) {
  const OdRxSystemServices* services = odrxSystemServices();
  return shortBuffer(services ? services->systemCodePage() : 0);
}

} // namespace

namespace {

// A null database gives a null buffer.
template <OdSysVarGetFn Get>
OdResBufPtr getOrNull(OdDbDatabase* database) {
  return database ? Get(database) : OdResBufPtr();
}

} // namespace

void oddbRegisterSysVarCallbacks() {
  struct Row {
    const OdChar* name;
    OdSysVarGetFn get;
    OdSysVarSetFn set;
    OdSysVarConvertFn convert;
  };
  // clang-format off
  static const Row kRows[] = {
      {u"CTAB", &getOrNull<&getCTAB>, &setCTAB, &convertCTAB},
      {u"CPLOTSTYLE", &getOrNull<&getCPLOTSTYLE>, &setCPLOTSTYLE, nullptr},
      {u"CVPORT", &getOrNull<&getCVPORT>, &setCVPORT, nullptr},
      {u"DWGNAME", &getOrNull<&getDWGNAME>, nullptr, nullptr},
      {u"DWGPREFIX", &getOrNull<&getDWGPREFIX>, nullptr, nullptr},
      {u"DWGTITLED", &getOrNull<&getDWGTITLED>, nullptr, nullptr},
      {u"EXTMAX", &getOrNull<&getEXTMAX>, nullptr, nullptr},
      {u"EXTMIN", &getOrNull<&getEXTMIN>, nullptr, nullptr},
      {u"INSBASE", &getOrNull<&getINSBASE>, &setINSBASE, nullptr},
      {u"LIMCHECK", &getOrNull<&getLIMCHECK>, &setLIMCHECK, nullptr},
      {u"LIMMAX", &getOrNull<&getLIMMAX>, &setLIMMAX, nullptr},
      {u"LIMMIN", &getOrNull<&getLIMMIN>, &setLIMMIN, nullptr},
      {u"SYSCODEPAGE", &getOrNull<&getSYSCODEPAGE>, nullptr, &oddbConvertSysVarCodePage},
      {u"UCSNAME", &getOrNull<&getUCSNAME>, nullptr, &convertUCSNAME},
      {u"UCSORG", &getOrNull<&getUCSORG>, nullptr, nullptr},
      {u"UCSXDIR", &getOrNull<&getUCSXDIR>, nullptr, nullptr},
      {u"UCSYDIR", &getOrNull<&getUCSYDIR>, nullptr, nullptr},
      {u"WORLDUCS", &getOrNull<&getWORLDUCS>, nullptr, nullptr},
      {u"LOGINNAME", &getOrNull<&getLOGINNAME>, nullptr, nullptr},
      {u"DATE", &getOrNull<&getDATE>, nullptr, nullptr},
      {u"CDATE", &getOrNull<&getCDATE>, nullptr, nullptr},
      {u"DIMUNIT", &getOrNull<&getDIMUNIT>, &setDIMUNIT, nullptr},
      {u"IMAGEFRAME", &getOrNull<&getIMAGEFRAME>, &setIMAGEFRAME, nullptr},
      {u"FRAME", &getOrNull<&getFRAME>, &setFRAME, nullptr},
      {u"PDFFRAME", &getOrNull<&getPDFFRAME>, &setPDFFRAME, nullptr},
      {u"XCLIPFRAME", &getOrNull<&getXCLIPFRAME>, &setXCLIPFRAME, nullptr},
      {u"DWFFRAME", &getOrNull<&getDWFFRAME>, &setDWFFRAME, nullptr},
      {u"DGNFRAME", &getOrNull<&getDGNFRAME>, &setDGNFRAME, nullptr},
      {u"OLEFRAME", &getOrNull<&getOLEFRAME>, &setOLEFRAME, nullptr},
      {u"TEXTSTYLE", &getOrNull<&getTEXTSTYLE>, &setTEXTSTYLE, &oddbConvertSysVarTextStyleName},
      {u"TEXTSIZE", &getOrNull<&getTEXTSIZE>, &setTEXTSIZE, nullptr},
  };
  // clang-format on
  for (const Row& row : kRows)
    oddbRegisterSysVar(OdString(row.name), row.get, row.set, row.convert);
}
