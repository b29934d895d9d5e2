// The registered system variables: their getters, notifying setters and translators.

#include "database/services/OdDbSysVarCallbacks.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarConvert.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/services/OdDbSmallObjects.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGsView.h"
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
// booleanReading also uses this code as a relabel, turning a copied boolean buffer into one that
// getInt16 can read, so the two codes must share the same storage inside OdResBuf.
constexpr int kRtShort = 5003;
constexpr int kRtString = 5005;
constexpr int kRtPoint3d = 5009;
constexpr int kRtLong = 5010;
constexpr int kRtNone = 5000;
constexpr int kRtInt8 = 280;
// convertUCSNAME tells a named UCS from an orthographic one by this group code alone, so
// getUCSNAME must keep using it for ids and never for the numbered views.
constexpr int kRtId = 330;

// Groups the value kinds that hold text, whatever their role, so that idReading and applyCTAB can
// branch on "text or not" without listing group codes. A kind outside these four counts as not
// text.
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

// Reads through getPoint3d and drops z, so a 3D point given to a 2D variable is accepted: (3, 4,
// 9) becomes (3, 4). The comparison and the setters both go through here and so agree on what was
// passed.
OdGePoint2d point2dOf(const OdResBuf* value) {
  const OdGePoint3d& point = value->getPoint3d();
  return OdGePoint2d(point.x, point.y);
}

// How the protocol compares the current value with the new one.
enum class Compare { Int16, Bool, Int8, Real, Point2d, Point3d, Id, Text };

// A switch as 0 or 1: a boolean buffer gives its byte as stored, a 16-bit one non-zero as 1.
int booleanReading(const OdResBuf* value) {
  // The two branches differ on purpose. A 16-bit 5 reads as 1 and passes checkSwitch, while a
  // boolean byte of 5 stays 5 and is refused there.
  if (oddbDxfCodeValueType(value->groupCode()) != OdDxfValueKind::Boolean)
    return value->getBool() ? 1 : 0;
  // The byte itself: a copy read through a 16-bit code of the same storage.
  const OdResBufPtr copy = OdResBuf::newRb();
  // The relabelling is done on a copy because the caller's buffer is const and must keep its group
  // code.
  copy->copyFrom(value);
  copy->setGroupCode(kRtShort);
  // The mask keeps the stored byte and drops whatever the 16-bit read adds above it, so a byte of
  // 0xFF gives 255 and not -1.
  return copy->getInt16() & 0xFF;
}

// An id value as stored; a text is a hexadecimal handle of the database.
OdDbObjectId idReading(OdDbDatabase* database, const OdResBuf* value) {
  // Text is parsed as hexadecimal and looked up in this database, so "1F" means the object with
  // handle 0x1F (31). Other kinds hand the id over directly. Comparison, check and apply of
  // TEXTSTYLE share this reading and so cannot disagree about which object was meant.
  if (isTextKind(value->groupCode())) {
    const OdDbHandle handle = OdDbHandle::parseHex(value->getString().wideChars());
    return database->getObjectIdByHandle(handle);
  }
  return value->getObjectId(database);
}

// Decides whether a set is a no-op. Reals must match exactly, while points go through isEqualTo,
// so a move within its tolerance is treated as no change and neither stored nor announced.
// Booleans compare after booleanReading, so a 16-bit 7 equals a stored 1.
bool sameValue(Compare kind, OdDbDatabase* database, const OdResBuf* current,
               const OdResBuf* value) {
  switch (kind) {
  case Compare::Int16:
    return current->getInt16() == value->getInt16();
  case Compare::Bool:
    return booleanReading(current) == booleanReading(value);
  case Compare::Int8:
    // Both sides are cut to their low byte before comparing. The byte getters build their buffer
    // from an unsigned byte narrowed to a signed one, and the casts undo any sign extension on the
    // way back.
    return OdUInt8(current->getInt16()) == OdUInt8(value->getInt16());
  case Compare::Real:
    return current->getDouble() == value->getDouble();
  case Compare::Point2d:
    return point2dOf(current).isEqualTo(point2dOf(value));
  case Compare::Point3d:
    return current->getPoint3d().isEqualTo(value->getPoint3d());
  case Compare::Id:
    // Ids are compared after text handles have been resolved, so a handle text and an object id
    // that name the same object count as equal.
    return !(idReading(database, current) != idReading(database, value));
  case Compare::Text:
    return current->getString().compare(value->getString()) == 0;
  }
  // Reached when the kind is not one of the enumerators. Answering false means the set goes ahead.
  return false;
}

using PreCheck = void (*)(OdDbDatabase* database, const OdResBuf* value);
using Apply = void (*)(OdDbDatabase* database, const OdResBuf* value);

// Tells the database's own listeners first and then the global event object. That object may be
// absent, in which case just the database's listeners hear of the change. fireChanged keeps the
// same order.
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
  // A null database is ignored silently, whereas a null value is an error. This is why the setters
  // can be registered without a wrapper like the one the getters need.
  if (!database)
    return;
  // A change may move the current viewport.
  OdDbSysVarViewportScope::forget(database);
  // The hold on the viewport is dropped before this test and before the getter runs, so the
  // current value below comes from a freshly opened viewport and not from the one a scope was
  // keeping.
  if (!value)
    throw OdError_InvalidResBuf();
  // The registered getter supplies the current value, so the comparison uses the same space,
  // viewport and rounding that a caller reading the variable would see.
  const OdResBufPtr current = get(database);
  // An equal value ends here: no check, no notice, no write. An out-of-range value is never equal
  // to a valid current one and so still reaches its check.
  if (sameValue(kind, database, current, value))
    return;
  const OdString variable(name);
  // Runs ahead of the notices, so a value refused here reaches no listener. Range tests written
  // inside an apply function run after the will-change notice instead.
  if (check)
    check(database, value);
  // The notices bracket the write, so a listener that reads the variable sees the old value in the
  // first and the new one in the second. An exception from apply passes straight to the caller and
  // the second notice is not sent.
  fireWillChange(database, variable);
  apply(database, value);
  fireChanged(database, variable);
}

// The check of the switches, before any notice.
template <const OdChar* Name>
void checkSwitch(OdDbDatabase*, const OdResBuf* value) {
  // The name is a template argument because PreCheck is a plain function pointer with no room for
  // it. Each instantiation therefore has the common signature and can still name its variable in
  // the error. Only a boolean buffer can fail, as a 16-bit one has already been folded to 0 or 1.
  const int reading = booleanReading(value);
  if (reading != 0 && reading != 1)
    throw OdError_InvalidSysvarValue(OdString(Name), 0, 1);
}

// Narrows to 16 bits without a test, so callers must pass values that fit. Flags, viewport numbers
// and the small enumerations here do.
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
// Directions travel under the 3D point code, so a reader handles UCSXDIR or VIEWDIR just like a
// point such as UCSORG.
OdResBufPtr vectorBuffer(const OdGeVector3d& value) {
  return OdResBuf::newRbVector3d(kRtPoint3d, value);
}
OdResBufPtr stringBuffer(const OdString& value) {
  return OdResBuf::newRbFromOdString(kRtString, value);
}
OdResBufPtr idBuffer(const OdDbObjectId& value) {
  return OdResBuf::newRbObjectId(kRtId, value);
}
// The byte getters pass a value widened from an unsigned byte, and the cast brings it back to the
// byte that the buffer stores. Compare::Int8 is the matching way to read it.
OdResBufPtr int8Buffer(OdInt32 value) {
  return OdResBuf::newRbInt8(kRtInt8, static_cast<OdInt8>(value));
}

// Names of the variables, as the notices carry them.
constexpr OdChar kCTAB[] = u"CTAB";
// These constants serve twice, as the text in the notices and as the name in range errors. For the
// switches they are also template arguments, which needs a named array and not a bare literal.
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

// Declared early because oddbUseModelSpaceVars calls it, while its definition below needs
// oddbCollectActiveViewportHandles, which stands outside this namespace.
OdResBufPtr getCVPORT(OdDbDatabase* database);

// The number of the active layout's active viewport (1 the overall paper viewport, -1 when it is
// off). A layout without an active viewport answers 1.
OdInt32 paperViewportNumber(OdDbDatabase* database) {
  const OdDbLayoutPtr layout = openLayout(database->getActiveLayoutId());
  // Opened without throwing, since a layout may have no active viewport. The cast of a null object
  // is then null too and the function answers 1, which oddbUseModelSpaceVars reads as "in paper
  // space".
  const OdDbViewportPtr active =
      OdDbViewport::cast(layout->findActiveViewportId().openObjectOrNull(OdDb::kForRead).get());
  return active.isNull() ? 1 : active->number();
}

// Makes the layout's viewport of that number the active one; OdError_InvalidIndex when the
// layout has no viewport of that number.
void setPaperViewportNumber(OdDbLayout* layout, OdInt16 number) {
  // Counting starts at 1, so the first viewport of the iterator is number 1, the overall one. Zero
  // and negative numbers match nothing and fall through to the throw.
  OdInt32 at = 1;
  for (OdDbObjectIteratorPtr it = layout->newViewportIterator(); !it->done(); it->step(), ++at) {
    if (at == number) {
      // The upgrade waits for a match, so a wrong number leaves the layout unopened for write.
      layout->upgradeToWrite();
      layout->setActiveViewport(it->objectId());
      return;
    }
  }
  throw OdError_InvalidIndex();
}

// Makes the "*Active" record the table's first, so that it is the current one.
void makeActiveViewport(OdDbDatabase* database, const OdDbObjectId& recordId) {
  // The table is opened for write here and nowhere earlier in applyCVPORT, after the number has
  // been validated.
  const OdDbViewportTablePtr table = OdDbViewportTable::castChecked(
      database->getViewportTableId().openObjectOrThrow(OdDb::kForWrite));
  table->setActiveViewportId(recordId);
}

} // namespace

// Gives the handles of the "*Active" records in ascending order, which is the numbering CVPORT
// uses while TILEMODE is on. The sort makes that numbering independent of the order in the table,
// which makeActiveViewport changes. Without such records the array is empty and the output id is
// left untouched, so callers should pass in a null id.
OdArray<OdDbHandle> oddbCollectActiveViewportHandles(OdDbDatabase* database,
                                                     OdDbObjectId* firstActiveId) {
  const OdDbViewportTablePtr table =
      OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
  OdArray<OdDbHandle> handles;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::castChecked(it->getRecord());
    // Several records can carry this name, one for each tiled viewport on screen, so the whole
    // table is walked instead of looking the name up once.
    if (odrxCompareNoCase(record->getName().wideChars(), OdString(kActiveName).wideChars()) == 0)
      handles.append(record->objectId().getHandle());
  }
  // Must come before the sort. The first record in table order is the current viewport, whereas
  // after sorting handles[0] is merely the lowest handle.
  if (firstActiveId && !handles.isEmpty())
    *firstActiveId = database->getObjectIdByHandle(handles[0]);
  // The handles are compared as 64-bit numbers.
  std::sort(handles.begin(), handles.end(),
            [](const OdDbHandle& a, const OdDbHandle& b) { return OdUInt64(a) < OdUInt64(b); });
  return handles;
}

// Chooses between the model and the paper copy of a header variable. True with TILEMODE on, and
// also when a layout is active but the user works inside one of its floating viewports.
bool oddbUseModelSpaceVars(OdDbDatabase* database) {
  if (database->getTILEMODE() != 0)
    return true;
  // With TILEMODE off, getCVPORT returns the paper number: 1 for the overall viewport, -1 for one
  // that is off, 2 and up for a floating one. So 1 and -1 select the paper copy, and 2 or more the
  // model copy. The getter does not call back into this function, so there is no recursion.
  return getCVPORT(database)->getInt32() > 1;
}

namespace {

// Tiled viewports are numbered from 2 by ascending handle. If the active records have handles 0x94
// and 0x29, and 0x94 comes first in the table, the sorted list is 0x29, 0x94, the index is 1 and
// the answer is 3.
OdResBufPtr getCVPORT(OdDbDatabase* database) {
  if (database->getTILEMODE() != 0) {
    OdDbObjectId firstActive;
    const OdArray<OdDbHandle> handles = oddbCollectActiveViewportHandles(database, &firstActive);
    OdArray<OdDbHandle>::size_type index = 0;
    // Without any "*Active" record the id stays null and control drops to the paper numbering
    // below, so a number is returned in that case too.
    if (!firstActive.isNull() && handles.find(firstActive.getHandle(), index))
      return shortBuffer(OdInt32(index) + 2);
  }
  return shortBuffer(paperViewportNumber(database));
}

// The inverse of getCVPORT, with one numbering for the model layout and another for paper layouts.
// It branches on the active layout's block and not on TILEMODE.
void applyCVPORT(OdDbDatabase* database, const OdResBuf* value) {
  const OdInt16 number = value->getInt16();
  OdDbLayoutPtr layout = openLayout(database->getActiveLayoutId());
  if (layout->getBlockTableRecordId() == database->getModelSpaceId()) {
    // Tiled numbers begin at 2. This test must precede the subtraction below, because 1 - 2
    // converted to an unsigned size would be a huge index.
    if (number <= 1)
      throw OdError(eInvalidInput);
    const OdArray<OdDbHandle> handles = oddbCollectActiveViewportHandles(database);
    // Undoes the offset of 2 that the getter adds: 3 gives position 1 in the sorted handles, the
    // same record that getCVPORT reports as 3.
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
  // The getter and its apply function ask the same question of oddbUseModelSpaceVars, so the value
  // compared and the value written belong to the same copy. The other space-dependent pairs below
  // work in the same way.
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

// The extents are registered without a setter, so they can be read through this interface but not
// set.
OdResBufPtr getEXTMIN(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getEXTMIN()
                                                       : database->getPEXTMIN());
}
OdResBufPtr getEXTMAX(OdDbDatabase* database) {
  return point3dBuffer(oddbUseModelSpaceVars(database) ? database->getEXTMAX()
                                                       : database->getPEXTMAX());
}

OdResBufPtr getLIMCHECK(OdDbDatabase* database) {
  // Any non-zero header value is reported as 1, which fits the range that checkSwitch allows for
  // the new value.
  return shortBuffer(
      (oddbUseModelSpaceVars(database) ? database->getLIMCHECK() : database->getPLIMCHECK()) != 0
          ? 1
          : 0);
}
void applyLIMCHECK(OdDbDatabase* database, const OdResBuf* value) {
  // The stored flag is normalised to 0 or 1 before it goes to either copy.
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

// The origin and the two axes follow one space test, so reading UCSORG, UCSXDIR and UCSYDIR in
// turn gives one consistent coordinate system as long as the current viewport does not change in
// between.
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

// Returns one of two buffer types. An orthographic view from 1 to 6 comes back as a short and
// takes precedence over any named UCS, otherwise the UCS id is returned, which may be null.
// convertUCSNAME depends on this distinction.
OdResBufPtr getUCSNAME(OdDbDatabase* database) {
  const bool model = oddbUseModelSpaceVars(database);
  const OdInt16 orthoView = model ? database->getUCSORTHOVIEW() : database->getPUCSORTHOVIEW();
  if (orthoView >= 1 && orthoView <= 6)
    return shortBuffer(orthoView);
  return idBuffer(model ? database->getUCSNAME() : database->getPUCSNAME());
}

// Turns what getUCSNAME returned into a name, in place. Direction 1 leaves the buffer as it is.
// Ids are passed on to the symbol-table conversion, and short codes are looked up in the fixed
// list.
void convertUCSNAME(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  if (direction == 1)
    return;
  if (value->groupCode() == kRtId) {
    oddbConvertSysVarSymbolName(database->getUCSTableId(), value, direction);
    return;
  }
  static const OdChar* const kOrthoNames[] = {u"*TOP*",  u"*BOTTOM*", u"*FRONT*",
                                              u"*BACK*", u"*LEFT*",   u"*RIGHT*"};
  // The code must be read before the group code changes to text, since afterwards the buffer no
  // longer holds a 16-bit value.
  const OdInt16 code = value->getInt16();
  value->setGroupCode(kRtString);
  // The list starts at 0 and the codes at 1, so 3 gives "*FRONT*". A code outside the range sets
  // no string, and getUCSNAME does not produce one as a short.
  if (code >= 1 && code <= 6)
    value->setString(kOrthoNames[code - 1]);
}

OdResBufPtr getWORLDUCS(OdDbDatabase* database) {
  // The space is decided once, so the origin and both axes are taken from the same copy.
  const bool model = oddbUseModelSpaceVars(database);
  const OdGePoint3d origin = model ? database->getUCSORG() : database->getPUCSORG();
  const OdGeVector3d xAxis = model ? database->getUCSXDIR() : database->getPUCSXDIR();
  const OdGeVector3d yAxis = model ? database->getUCSYDIR() : database->getPUCSYDIR();
  // Comparing x and y is enough, because z is their cross product. isEqualTo works within a
  // tolerance, so axes with slight rounding noise still count as the world system.
  const bool world = origin.isEqualTo(OdGePoint3d::kOrigin) &&
                     xAxis.isEqualTo(OdGeVector3d::kXAxis) && yAxis.isEqualTo(OdGeVector3d::kYAxis);
  return shortBuffer(world ? 1 : 0);
}

// -----------------------------------------------------------------------------------------------
// Viewport-bound variables: the current viewport read and written through its protocol extensions

constexpr OdChar kELEVATION[] = u"ELEVATION";
constexpr OdChar kGRIDMODE[] = u"GRIDMODE";
constexpr OdChar kGRIDUNIT[] = u"GRIDUNIT";
constexpr OdChar kGRIDDISPLAY[] = u"GRIDDISPLAY";
constexpr OdChar kGRIDMAJOR[] = u"GRIDMAJOR";
constexpr OdChar kSNAPANG[] = u"SNAPANG";
constexpr OdChar kSNAPBASE[] = u"SNAPBASE";
constexpr OdChar kSNAPISOPAIR[] = u"SNAPISOPAIR";
constexpr OdChar kSNAPMODE[] = u"SNAPMODE";
constexpr OdChar kSNAPSTYL[] = u"SNAPSTYL";
constexpr OdChar kSNAPUNIT[] = u"SNAPUNIT";
constexpr OdChar kUCSFOLLOW[] = u"UCSFOLLOW";
constexpr OdChar kUCSICON[] = u"UCSICON";
constexpr OdChar kUCSVP[] = u"UCSVP";
constexpr OdChar kPERSPECTIVE[] = u"PERSPECTIVE";

constexpr int kRtAngle = 5004;
constexpr int kRtOrientation = 5008;

// TILEMODE on: the first "*Active" viewport record; off: the paper layout's active viewport.
OdDbObjectPtr currentViewport(OdDbDatabase* database) {
  // Built without the attach flag, so this pointer takes a reference of its own and the scope
  // keeps the one it owns.
  if (OdDbObject* held = OdDbSysVarViewportScope::heldViewport(database))
    return OdDbObjectPtr(held);
  return database->activeViewportId().openObjectOrThrow();
}

// The extension supplies one interface for both a viewport table record and a paper-space viewport
// entity, so most of the code below need not know which of them is current. An object without the
// extension makes castChecked throw.
OdDbAbstractViewportDataPtr viewportData(const OdRxObject* viewport) {
  return OdDbAbstractViewportData::castChecked(viewport);
}

// What the screen shows: the attached graphics view, else the viewport itself.
OdRxObjectPtr viewOf(const OdRxObject* viewport, const OdDbAbstractViewportData* data) {
  if (OdGsView* view = data->gsView(viewport))
    return OdRxObjectPtr(view);
  // The const is cast away because the smart pointer holds a non-const object. The callers only
  // read through the result.
  return OdRxObjectPtr(const_cast<OdRxObject*>(viewport));
}

// Opens the viewport, finds its extension and hands both to the callable. The two smart pointers
// live until the callable returns, so the raw pointers it receives must not be kept, and the
// result has to be a self-contained buffer.
template <class Read>
OdResBufPtr readViewport(OdDbDatabase* database, Read read) {
  const OdDbObjectPtr viewport = currentViewport(database);
  const OdDbAbstractViewportDataPtr data = viewportData(viewport);
  return read(data.get(), viewport.get());
}

// Reads through the view's own extension.
template <class Read>
OdResBufPtr readView(OdDbDatabase* database, Read read) {
  return readViewport(database,
                      [&](const OdDbAbstractViewportData* data, const OdDbObject* viewport) {
                        const OdRxObjectPtr view = viewOf(viewport, data);
                        // The extension is asked for anew on the object that viewOf chose. A
                        // graphics view and a viewport are different classes, so the one obtained
                        // for the viewport cannot serve for the view.
                        return read(OdAbstractViewPE::castChecked(view).get(), view.get());
                      });
}

// Opens the current viewport for write for the change, and back to read afterwards.
template <class Write>
void writeViewport(OdDbDatabase* database, Write write) {
  // Scopes hold the viewport opened for read, so their hold is dropped before the object is
  // reopened and upgraded.
  OdDbSysVarViewportScope::forget(database);
  const OdDbObjectPtr viewport = currentViewport(database);
  // Remembers whether the upgrade happens here. An object that was already open for write stays
  // so, since whoever opened it may still be changing it.
  const bool upgraded = !viewport->isWriteEnabled();
  if (upgraded)
    viewport->upgradeToWrite();
  const OdDbAbstractViewportDataPtr data = viewportData(viewport);
  write(data.get(), viewport.get());
  if (upgraded)
    viewport->downgradeToRead();
}

// The grid and snap spacings are vectors in the viewport but points in the buffers. applyGRIDUNIT
// and applySNAPUNIT convert the other way.
OdGePoint2d pointOf(const OdGeVector2d& vector) {
  return OdGePoint2d(vector.x, vector.y);
}

// Builds a getter around an expression that may use the names data and viewport. The lambda
// captures nothing, so the expression cannot refer to the database.
#define ODDB_VIEWPORT_GET(NAME, EXPRESSION)                                                        \
  OdResBufPtr get##NAME(OdDbDatabase* database) {                                                  \
    return readViewport(database, [](const OdDbAbstractViewportData* data,                         \
                                     const OdDbObject* viewport) { return EXPRESSION; });          \
  }
// Like the macro above, but the expression gets the names data and view, where view is the
// attached graphics view if there is one. Lens length, view height and twist therefore follow what
// is on screen and not just what the viewport has stored.
#define ODDB_VIEW_GET(NAME, EXPRESSION)                                                            \
  OdResBufPtr get##NAME(OdDbDatabase* database) {                                                  \
    return readView(database, [](const OdAbstractViewPE* data, const OdRxObject* view) {           \
      return EXPRESSION;                                                                           \
    });                                                                                            \
  }

// clang-format off
ODDB_VIEWPORT_GET(BACKZ, realBuffer(data->backClipDistance(viewport)))
ODDB_VIEWPORT_GET(FRONTZ, realBuffer(data->frontClipDistance(viewport)))
ODDB_VIEWPORT_GET(ELEVATION, realBuffer(data->elevation(viewport)))
ODDB_VIEWPORT_GET(GRIDMODE, shortBuffer(data->isGridOn(viewport) ? 1 : 0))
ODDB_VIEWPORT_GET(GRIDUNIT, point2dBuffer(pointOf(data->gridIncrement(viewport))))
ODDB_VIEWPORT_GET(GRIDMAJOR, shortBuffer(data->gridMajor(viewport)))
ODDB_VIEWPORT_GET(GRIDDISPLAY, shortBuffer((data->isGridBoundToLimits(viewport) ? 0 : 1) +
                                           (data->isGridAdaptive(viewport) ? 2 : 0) +
                                           (data->isGridSubdivisionRestricted(viewport) ? 0 : 4) +
                                           (data->isGridFollow(viewport) ? 8 : 0)))
ODDB_VIEWPORT_GET(SNAPANG, OdResBuf::newRbDouble(kRtAngle, data->snapAngle(viewport)))
ODDB_VIEWPORT_GET(SNAPBASE, point2dBuffer(data->snapBase(viewport)))
ODDB_VIEWPORT_GET(SNAPISOPAIR, shortBuffer(data->snapIsoPair(viewport)))
ODDB_VIEWPORT_GET(SNAPMODE, shortBuffer(data->isSnapOn(viewport) ? 1 : 0))
ODDB_VIEWPORT_GET(SNAPSTYL, shortBuffer(data->isIsometricSnap(viewport) ? 1 : 0))
ODDB_VIEWPORT_GET(SNAPUNIT, point2dBuffer(pointOf(data->snapIncrement(viewport))))
ODDB_VIEWPORT_GET(UCSFOLLOW, shortBuffer(data->isUcsFollowModeOn(viewport) ? 1 : 0))
ODDB_VIEWPORT_GET(UCSVP, shortBuffer(data->isUcsSavedWithViewport(viewport) ? 1 : 0))
ODDB_VIEWPORT_GET(UCSICON, shortBuffer((data->iconEnabled(viewport) ? 1 : 0) +
                                       (data->iconAtOrigin(viewport) ? 2 : 0)))
ODDB_VIEWPORT_GET(PERSPECTIVE, shortBuffer(data->isPerspective(viewport) ? 1 : 0))
ODDB_VIEW_GET(LENSLENGTH, realBuffer(data->lensLength(view)))
ODDB_VIEW_GET(VIEWSIZE, realBuffer(data->fieldHeight(view)))
ODDB_VIEW_GET(VIEWTWIST, OdResBuf::newRbDouble(kRtOrientation, data->viewTwist(view)))
// clang-format on
#undef ODDB_VIEW_GET
#undef ODDB_VIEWPORT_GET

OdResBufPtr getVIEWMODE(OdDbDatabase* database) {
  // Builds a bit mask from two sources: perspective and clipping come from the view on screen, UCS
  // follow and the front clip at the eye from the viewport.
  return readViewport(database,
                      [](const OdDbAbstractViewportData* data, const OdDbObject* viewport) {
                        const OdRxObjectPtr view = viewOf(viewport, data);
                        const OdAbstractViewPEPtr viewData = OdAbstractViewPE::castChecked(view);
                        OdInt32 mode = 0;
                        if (viewData->isPerspective(view))
                          mode |= 1;
                        if (viewData->isFrontClipOn(view))
                          mode |= 2;
                        if (viewData->isBackClipOn(view))
                          mode |= 4;
                        if (data->isUcsFollowModeOn(viewport))
                          mode |= 8;
                        // This bit is inverted: it is set when the front clip is not at the eye. A
                        // perspective view with both clips on, no UCS follow and the front clip
                        // away from the eye gives 1 + 2 + 4 + 16 = 23.
                        if (!data->isFrontClipAtEyeOn(viewport))
                          mode |= 16;
                        return OdResBuf::newRbInt32(kRtLong, mode);
                      });
}

// The UCS of the viewport as a matrix: columns x, y and z = x cross y, translation the origin.
OdGeMatrix3d ucsMatrix(const OdDbAbstractViewportData* data, const OdDbObject* viewport) {
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  data->getUcs(viewport, origin, xAxis, yAxis);
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(origin, xAxis, yAxis, xAxis.crossProduct(yAxis));
  return matrix;
}

OdResBufPtr getVIEWDIR(OdDbDatabase* database) {
  return readViewport(
      database, [](const OdDbAbstractViewportData* data, const OdDbObject* viewport) {
        const OdRxObjectPtr view = viewOf(viewport, data);
        // The view stores its direction in world coordinates and the variable reports it in the
        // UCS, hence the inverse. A direction is a vector, so the UCS origin has no effect on it.
        const OdGeMatrix3d toUcs = ucsMatrix(data, viewport).inverse();
        OdGeVector3d direction = OdAbstractViewPE::castChecked(view)->direction(view);
        return vectorBuffer(direction.transformBy(toUcs));
      });
}

// Where the line of sight meets the UCS plane (else the UCS ZX plane), in UCS coordinates.
OdResBufPtr getVIEWCTR(OdDbDatabase* database) {
  return readViewport(database,
                      [](const OdDbAbstractViewportData* data, const OdDbObject* viewport) {
                        const OdRxObjectPtr view = viewOf(viewport, data);
                        const OdAbstractViewPEPtr viewData = OdAbstractViewPE::castChecked(view);
                        const OdGeMatrix3d ucs = ucsMatrix(data, viewport);
                        // The line runs through the target along the view direction. It is
                        // unbounded, so the plane may lie on either side of the target.
                        const OdGeLine3d sight(viewData->target(view), viewData->direction(view));
                        OdGePoint3d centre = OdGePoint3d::kOrigin;
                        // The plane is set up in UCS terms and then carried into the world, where
                        // the line of sight lives. With the UCS origin at (10, 0, 0), world axes,
                        // target (12, 3, 5) and a view along z, the line meets the plane at (12,
                        // 3, 0), which is (2, 3, 0) in the UCS.
                        OdGePlane xyPlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
                        xyPlane.transformBy(ucs);
                        // Fails when the line is parallel to the UCS plane, as in a side view. The
                        // ZX plane, whose normal is the UCS y axis, is tried next.
                        if (!sight.intersectWith(xyPlane, centre)) {
                          OdGePlane zxPlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis);
                          zxPlane.transformBy(ucs);
                          // The line misses both planes when it runs along the UCS x axis. The
                          // centre is then reset to the world origin, which is still converted to
                          // UCS coordinates below like any other result.
                          if (!sight.intersectWith(zxPlane, centre))
                            centre = OdGePoint3d::kOrigin;
                        }
                        return point3dBuffer(centre.transformBy(ucs.inverse()));
                      });
}

// The stored target of the "*Active" record; a paper-space viewport's through its extension.
OdResBufPtr getTARGET(OdDbDatabase* database) {
  const OdDbObjectPtr viewport = currentViewport(database);
  // TILEMODE decides which class the current viewport is, and so which cast may succeed: a table
  // record when it is on, a viewport entity when it is off.
  if (database->getTILEMODE() != 0)
    return point3dBuffer(OdDbViewportTableRecord::castChecked(viewport)->target());
  const OdDbViewportPtr entity = OdDbViewport::castChecked(viewport);
  return point3dBuffer(OdAbstractViewPE::castChecked(entity)->target(entity));
}

void applyELEVATION(OdDbDatabase* database, const OdResBuf* value) {
  // The lambda captures the value by reference, which works because writeViewport calls it before
  // returning. The other apply functions rely on the same thing.
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setElevation(viewport, value->getDouble());
  });
}
void applyGRIDMODE(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setGridOn(viewport, value->getInt16() != 0);
  });
}
void applyGRIDUNIT(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    const OdGePoint2d spacing = point2dOf(value);
    data->setGridIncrement(viewport, OdGeVector2d(spacing.x, spacing.y));
  });
}
// The range is tested before writeViewport, so a refused value never opens the viewport for write.
void applyGRIDDISPLAY(OdDbDatabase* database, const OdResBuf* value) {
  const OdInt16 flags = value->getInt16();
  if (flags < 0 || flags > 15)
    throw OdError_InvalidSysvarValue(OdString(kGRIDDISPLAY), 0, 15);
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    // Bits 1 and 4 are inverted against the properties they control, while 2 and 8 are direct. The
    // value 5 means not bound to limits, not adaptive, subdivision unrestricted, no follow, and
    // getGRIDDISPLAY rebuilds it as 1 + 0 + 4 + 0. Both functions must be changed together or a
    // value will not survive a round trip.
    data->setGridBoundToLimits(viewport, (flags & 1) == 0);
    data->setGridAdaptive(viewport, (flags & 2) != 0);
    data->setGridSubdivisionRestricted(viewport, (flags & 4) == 0);
    data->setGridFollow(viewport, (flags & 8) != 0);
  });
}
void applyGRIDMAJOR(OdDbDatabase* database, const OdResBuf* value) {
  const OdInt16 major = value->getInt16();
  // Both ends are included: 1 and 100 pass, 0 and 101 throw. Negative values fail the lower test.
  if (major < 1 || major > 100)
    throw OdError_InvalidSysvarValue(OdString(kGRIDMAJOR), 1, 100);
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setGridMajor(viewport, major);
  });
}
// The angle is passed on as given, without bringing it into a full turn, and is compared exactly
// by the protocol, so two angles a full turn apart count as different.
void applySNAPANG(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setSnapAngle(viewport, value->getDouble());
  });
}
void applySNAPBASE(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setSnapBase(viewport, point2dOf(value));
  });
}
void applySNAPISOPAIR(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setSnapIsoPair(viewport, value->getInt16());
  });
}
void applySNAPMODE(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setSnapOn(viewport, value->getInt16() != 0);
  });
}
void applySNAPSTYL(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setIsometricSnap(viewport, value->getInt16() != 0);
  });
}
void applySNAPUNIT(OdDbDatabase* database, const OdResBuf* value) {
  const OdGePoint2d spacing = point2dOf(value);
  // Written as a negated "greater than" so that NaN is refused too, since any comparison with NaN
  // is false. Zero, negative and vanishingly small spacings fail in the same way, and one bad axis
  // is enough.
  if (!(spacing.x > 1e-13) || !(spacing.y > 1e-13))
    throw OdError_InvalidSysvarValue(OdString(kSNAPUNIT));
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setSnapIncrement(viewport, OdGeVector2d(spacing.x, spacing.y));
  });
}
void applyUCSFOLLOW(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setUcsFollowModeOn(viewport, value->getInt16() != 0);
  });
}
void applyUCSVP(OdDbDatabase* database, const OdResBuf* value) {
  writeViewport(database, [&](const OdDbAbstractViewportData* data, OdDbObject* viewport) {
    data->setUcsPerViewport(viewport, value->getInt16() != 0);
  });
}
// The range check follows the cast, before the viewport is opened for write.
void applyUCSICON(OdDbDatabase* database, const OdResBuf* value) {
  // Opens the viewport directly instead of through writeViewport. The scope's hold has already
  // been dropped by notifyingSet, which is the caller here.
  const OdDbObjectPtr viewport = currentViewport(database);
  const OdDbAbstractViewportDataPtr data = viewportData(viewport);
  const OdInt16 icon = value->getInt16();
  if (icon < 0 || icon > 3)
    throw OdError_InvalidSysvarValue(OdString(kUCSICON), 0, 3);
  const bool upgraded = !viewport->isWriteEnabled();
  if (upgraded)
    viewport->upgradeToWrite();
  // Bit 1 shows the icon and bit 2 places it at the origin, matching the sum in getUCSICON. The
  // value 2 therefore stores "at origin" while the icon stays hidden.
  data->setIconEnabled(viewport, (icon & 1) != 0);
  data->setIconAtOrigin(viewport, (icon & 2) != 0);
  if (upgraded)
    viewport->downgradeToRead();
}

// Whether the style is the 2D wire frame (none counts as one): known by its entry name in the
// visual-style dictionary.
bool isTwoDWireframe(OdDbDatabase* database, const OdDbObjectId& styleId) {
  // A null id and an id whose object can no longer be opened are treated alike, as no style at
  // all.
  if (styleId.isNull() || styleId.openObjectOrNull().isNull())
    return true;
  const OdDbObjectId dictionaryId = database->getVisualStyleDictionaryId(false);
  // The style object exists at this point, but without a dictionary its name cannot be found, so
  // it is not taken for the 2D wire frame and applyPERSPECTIVE leaves it in place.
  if (dictionaryId.isNull())
    return false;
  const OdDbDictionaryPtr styles = OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow());
  return odrxCompareNoCase(styles->nameOfEntry(styleId).wideChars(), u"2dWireframe") == 0;
}

// A perspective view needs a 3D style: a 2D wire frame (or none) becomes "Wireframe". The
// overall paper-space viewport stays as it is.
void applyPERSPECTIVE(OdDbDatabase* database, const OdResBuf* value) {
  const bool perspective = value->getInt16() != 0;
  const OdDbObjectPtr viewport = currentViewport(database);
  if (database->getTILEMODE() == 0) {
    const OdDbLayoutPtr layout = openLayout(database->getActiveLayoutId());
    const OdDbObjectIteratorPtr first = layout->newViewportIterator();
    // The overall viewport is the first one the iterator gives, the same one that counts as number
    // 1 for CVPORT. The return is silent, so notifyingSet still sends its second notice although
    // nothing was stored.
    if (!first->done() && first->objectId() == viewport->objectId())
      return;
  }
  viewport->upgradeToWrite();
  const OdDbAbstractViewportDataPtr data = viewportData(viewport);
  // setView takes the complete view, so the other parameters are read back and passed in
  // unchanged. Leaving one out would alter the picture along with the projection.
  data->setView(viewport, data->target(viewport), data->direction(viewport),
                data->upVector(viewport), data->fieldWidth(viewport), data->fieldHeight(viewport),
                perspective, data->viewOffset(viewport));
  if (!perspective)
    return;
  // Mode 0 is raised to 1 and any other mode is kept, so a viewport that already has another
  // render mode does not lose it.
  if (data->renderMode(viewport) == 0)
    data->setRenderMode(viewport, 1);
  // Tested after the render mode has been set, on the style the viewport has at that moment.
  if (isTwoDWireframe(database, data->visualStyle(viewport))) {
    const OdDbDictionaryPtr styles =
        OdDbDictionary::castChecked(database->getVisualStyleDictionaryId(true).openObjectOrThrow());
    const OdDbObjectId wireframe = styles->getEntryId(u"Wireframe");
    // Without a "Wireframe" entry there is no style to assign, so this throws rather than storing
    // a null id.
    if (wireframe.isNull())
      throw OdError(eNullObjectId);
    data->setVisualStyle(viewport, wireframe);
  }
}

// Pastes the name into four identifiers, so a variable listed below needs its k constant, its get
// function and its apply function under exactly that name. The second argument is an enumerator of
// Compare, the third a pre-check or nullptr. Variables with a wider range than a switch pass
// nullptr and test the range in their apply function.
#define ODDB_VIEWPORT_SET(NAME, COMPARE, CHECK)                                                    \
  void set##NAME(OdDbDatabase* database, const OdResBuf* value) {                                  \
    notifyingSet(database, value, k##NAME, &get##NAME, Compare::COMPARE, CHECK, &apply##NAME);     \
  }
// clang-format off
ODDB_VIEWPORT_SET(ELEVATION, Real, nullptr)
ODDB_VIEWPORT_SET(GRIDMODE, Bool, &checkSwitch<kGRIDMODE>)
ODDB_VIEWPORT_SET(GRIDUNIT, Point2d, nullptr)
ODDB_VIEWPORT_SET(GRIDDISPLAY, Int16, nullptr)
ODDB_VIEWPORT_SET(GRIDMAJOR, Int16, nullptr)
ODDB_VIEWPORT_SET(SNAPANG, Real, nullptr)
ODDB_VIEWPORT_SET(SNAPBASE, Point2d, nullptr)
ODDB_VIEWPORT_SET(SNAPISOPAIR, Int16, nullptr)
ODDB_VIEWPORT_SET(SNAPMODE, Bool, &checkSwitch<kSNAPMODE>)
ODDB_VIEWPORT_SET(SNAPSTYL, Bool, &checkSwitch<kSNAPSTYL>)
ODDB_VIEWPORT_SET(SNAPUNIT, Point2d, nullptr)
ODDB_VIEWPORT_SET(UCSFOLLOW, Bool, &checkSwitch<kUCSFOLLOW>)
ODDB_VIEWPORT_SET(UCSICON, Int16, nullptr)
ODDB_VIEWPORT_SET(UCSVP, Bool, &checkSwitch<kUCSVP>)
ODDB_VIEWPORT_SET(PERSPECTIVE, Int16, nullptr)
// clang-format on
#undef ODDB_VIEWPORT_SET

// -----------------------------------------------------------------------------------------------
// Layout, plot style, frames, styles

OdResBufPtr getCTAB(OdDbDatabase* database) {
  // Returns the layout's id and not its name. convertCTAB does the translation through the layout
  // dictionary when a name is wanted.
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
  // The id must belong to an entry of the layout dictionary. This runs as the pre-check, so an id
  // of some other object is refused before any listener is told.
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
  // The test relies on the order of the enumerators: the kinds from ObjectHandle to HardOwner must
  // stay together, as any kind inserted between them would be accepted as an id.
  const OdDxfValueKind kind = oddbDxfCodeValueType(code);
  if (kind < OdDxfValueKind::ObjectHandle || kind > OdDxfValueKind::HardOwner)
    throw OdError(eInvalidInput);
  database->setCurrentLayout(value->getObjectId(database));
}

void setCTAB(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kCTAB, &getCTAB, Compare::Id, &checkCTAB, &applyCTAB);
}

// The dictionary comes with a default entry, which the plot style functions need in order to tell
// "the default style" (type 2) from "a chosen style" (type 3).
OdDbDictionaryWithDefaultPtr openPlotStyleNames(OdDbDatabase* database, OdDb::OpenMode mode) {
  return OdDbDictionaryWithDefault::castChecked(
      database->getPlotStyleNameDictionaryId(true).openObjectOrThrow(mode));
}

OdResBufPtr getCPLOTSTYLE(OdDbDatabase* database) {
  // With PSTYLEMODE non-zero the plot style follows the colour, so the stored type and id are not
  // consulted. The text buffer then carries a second, empty buffer behind it, and code that walks
  // the chain will meet two items.
  if (database->getPSTYLEMODE() != 0) {
    OdResBufPtr byColor = stringBuffer(u"ByColor");
    byColor->setNext(OdResBuf::newRb(kRtNone));
    return byColor;
  }
  // The type decides where the name comes from: 0 and 1 are the fixed names for layer and block, 2
  // is the dictionary's default entry, 3 the entry stored in CEPSNID. applyCPLOTSTYLE writes the
  // same four codes.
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
  // Upper case makes the comparisons with the reserved names independent of how the caller typed
  // them.
  OdString name = value->getString();
  name.convertToUpper();
  const bool byColor = name == u"BYCOLOR";
  // The mode and the name must agree. In the colour mode BYCOLOR is accepted as a no-op and
  // anything else throws, while in the named mode BYCOLOR throws.
  if (database->getPSTYLEMODE() != 0) {
    if (!byColor)
      throw OdError(eNotApplicable);
    return;
  }
  if (byColor)
    throw OdError(eNotApplicable);
  if (name == u"BYLAYER" || name == u"BYBLOCK") {
    // The id is cleared along with the type, so no leftover style id stays behind a type that does
    // not use it. The default case below does the same.
    database->setCEPSNTYPE(name == u"BYLAYER" ? 0 : 1);
    database->setCEPSNID(OdDbObjectId());
    return;
  }
  const OdDbDictionaryWithDefaultPtr names = openPlotStyleNames(database, OdDb::kForWrite);
  OdDbObjectId entryId = names->getEntryId(name);
  // The default entry is stored as type 2 without an id, so the reading follows the dictionary if
  // its default changes later. The null test comes first so that a missing name cannot match a
  // dictionary without a default.
  if (!entryId.isNull() && entryId == names->defaultId()) {
    database->setCEPSNTYPE(2);
    database->setCEPSNID(OdDbObjectId());
    return;
  }
  // An unknown name is not an error: a placeholder is entered under it and the new entry's id is
  // used.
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
  // A read must not add anything to the drawing, so the variables object is not created here. If
  // it is absent the answer is 1.
  const OdDbRasterVariablesPtr variables = OdDbRasterVariables::openRasterVariables(
      database, OdDb::kForRead, /*createIfNotFound=*/false);
  if (variables.isNull())
    return shortBuffer(1);
  // Folds the stored states into the three public values: 0 and -1 give 0, 1 and 2 give 1, 3 gives
  // 2. Anything else reads as 1, the same as a missing object.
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
  // Tested before the raster variables are opened, since that call may create them.
  if (frame < 0 || frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kIMAGEFRAME), 0, 2);
  const OdDbRasterVariablesPtr variables =
      OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite, true);
  // Two stored states share the public value 1, so the old one must be read before choosing. With
  // 2 stored, setting 1 keeps 2, and with 0 or 3 stored it writes 1. Public 2 is always stored as
  // 3.
  OdInt32 stored = variables->imageFrame();
  if (frame == 0)
    stored = 0;
  else if (frame == 1)
    stored = stored == 2 ? 2 : 1;
  else
    stored = 3;
  variables->setImageFrame(stored);
  // FRAME at 3 marks the frame variables as set individually. The other single frame setters write
  // it too, and applyFRAME then overwrites it with the common value.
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
  // The unsigned cast lets one comparison reject both ends: -1 becomes 65535 and fails just as 3
  // does. So FRAME can read as 3 but cannot be set to it.
  const OdUInt16 frame = OdUInt16(value->getInt16());
  if (frame > 2)
    throw OdError_InvalidSysvarValue(OdString(kFRAME), 0, 2);
  // applyIMAGEFRAME leaves FRAME at 3, so the common value has to be written last. The remaining
  // variables are written straight to the database and not through their apply functions, which
  // would each set 3 again.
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
  // The same unsigned test as for FRAME, so negative values are refused along with those above 2.
  // Nothing is written before it passes.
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
  // The byte is taken as unsigned before it is widened, so a stored value never turns up negative
  // on its way into the buffer.
  return int8Buffer(OdUInt8(database->getDWFFRAME()));
}
void applyDWFFRAME(OdDbDatabase* database, const OdResBuf* value) {
  // Works on the low byte, in line with Compare::Int8: -1 becomes 255 and is refused.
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
  // The dictionary may be null here, and the lookup is told not to create anything, so reading
  // OLEFRAME leaves the drawing unchanged.
  OdDbDictionaryPtr dictionary = openVariableDictionary(database, OdDb::kForRead);
  const OdDbDictionaryVarPtr variable =
      oddbGetDictionaryVariable(database, dictionary, kOLEFRAME, false);
  if (variable.isNull())
    return 2;
  OdInt32 value = 0;
  // Dictionary variables are stored as text, so the number has to be parsed here, just as
  // applyOLEFRAME formats it on the way in.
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
  // Ends before the dictionary is opened for write. For 2 this also covers the case where no entry
  // exists and there is nothing to remove.
  if (oleFrame(database) == frame)
    return;
  OdDbDictionaryPtr dictionary = openVariableDictionary(database, OdDb::kForWrite);
  // The default is stored as "no entry", so returning to 2 removes the entry instead of writing
  // the text "2". oleFrame then answers 2 again.
  if (frame == 2) {
    if (!dictionary.isNull())
      dictionary->removeEntryByName(kOLEFRAME);
    return;
  }
  // The values 0 and 1 are stored as decimal text. The entry is created when missing, for which a
  // possibly null dictionary is passed along.
  oddbGetDictionaryVariable(database, dictionary, kOLEFRAME, true)
      ->setValue(oddbFormatDecimal(frame));
}
void setOLEFRAME(OdDbDatabase* database, const OdResBuf* value) {
  notifyingSet(database, value, kOLEFRAME, &getOLEFRAME, Compare::Int8, nullptr, &applyOLEFRAME);
}

OdResBufPtr getTEXTSTYLE(OdDbDatabase* database) {
  return idBuffer(database->getTEXTSTYLE());
}
// Resolves the value through idReading, the same way as the comparison and applyTEXTSTYLE, so the
// id that is checked is the id that gets stored.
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
  // Negative values become large unsigned ones, so the single test limits the unit to 0 through 8.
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
// A drawing counts as titled once the database has a file name. For an unnamed one DWGNAME and
// DWGPREFIX are both empty.
OdResBufPtr getDWGTITLED(OdDbDatabase* database) {
  return shortBuffer(database->getFilename().isEmpty() ? 0 : 1);
}

OdResBufPtr getLOGINNAME(OdDbDatabase*) {
  DWORD size = 0;
  // The first call has no buffer and is expected to fail. It serves to learn the size needed, and
  // a size still at 0 means there is no name to fetch.
  GetUserNameW(nullptr, &size);
  if (size == 0)
    return stringBuffer(OdString());
  // One zeroed character more than requested, so the text is terminated whatever the second call
  // writes. That call can fail on its own, and the result is then an empty string instead of an
  // error.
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

// The whole part is the day number and the fraction the part of the day gone by since midnight, in
// local time: 18:00 is 64,800,000 ms, and divided by 86,400,000 that adds 0.75.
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
  // The date fills the digits before the point and the time those after it. 5 March 2024,
  // 14:07:09.250 gives 20240305 + 0.14 + 0.0007 + 0.000009 + 0.00000025 = 20240305.14070925. The
  // year is converted to double first, so the product is not formed in a narrow integer type.
  double value = double(now.year()) * 10000.0 + now.month() * 100.0 + now.day();
  value += hour * 0.01;
  value += minute * 0.0001;
  value += second * 0.000001;
  value += millisecond * 0.000000001;
  return realBuffer(value);
}

OdResBufPtr getSYSCODEPAGE(OdDbDatabase*) {
  const OdRxSystemServices* services = odrxSystemServices();
  // Without system services the code page is reported as 0. The number is what this getter
  // returns, and the registered translator handles its conversion.
  return shortBuffer(services ? services->systemCodePage() : 0);
}

} // namespace

namespace {

// Top of this thread's stack of scopes, linked through m_outer. Being thread-local it needs no
// lock, and a scope on one thread is never seen from another.
thread_local OdDbSysVarViewportScope* t_viewportScope = nullptr;

} // namespace

// Opens the database's active viewport once and keeps it, so that a run of getters inside the
// scope shares one opened object through currentViewport. Scopes nest, and the previous one is
// remembered for the destructor to restore.
OdDbSysVarViewportScope::OdDbSysVarViewportScope(OdDbDatabase* database)
    : m_database(database), m_outer(t_viewportScope) {
  if (database) {
    try {
      // detach moves the reference out of the smart pointer into the raw member. From here the
      // scope owns it, and either forget or the destructor must give it back.
      m_viewport = database->activeViewportId().openObjectOrNull(OdDb::kForRead).detach();
    } catch (const OdError&) {
      // Without a current viewport each read finds its own error.
    }
  }
  // Done last, after the viewport has been opened, so the scope is not visible while it is being
  // set up.
  t_viewportScope = this;
}

// Restores the outer scope, so scopes must end in reverse order of their creation and on the
// thread that made them, as local variables do.
OdDbSysVarViewportScope::~OdDbSysVarViewportScope() {
  t_viewportScope = m_outer;
  // Attaching takes over the owned reference without adding one, so it is released when this local
  // goes away. After forget the member is null and nothing is released.
  const OdDbObjectPtr released(m_viewport, kOdRxObjAttach);
}

OdDbObject* OdDbSysVarViewportScope::heldViewport(const OdDbDatabase* database) {
  for (const OdDbSysVarViewportScope* scope = t_viewportScope; scope; scope = scope->m_outer) {
    // The innermost scope of this database decides. If its viewport was dropped by forget the
    // result is null, even if an outer scope exists, and the caller opens the current viewport
    // itself.
    if (scope->m_database == database)
      return scope->m_viewport;
  }
  return nullptr;
}

// Called before a change, because the change may make another viewport current or need this one
// for write. The scopes stay on the stack but hold nothing, so later reads within them open the
// viewport each time.
void OdDbSysVarViewportScope::forget(const OdDbDatabase* database) {
  for (OdDbSysVarViewportScope* scope = t_viewportScope; scope; scope = scope->m_outer) {
    // The walk does not stop at the first match: nested scopes of the same database each own a
    // reference, and one left behind would keep the old viewport open.
    if (scope->m_database == database && scope->m_viewport) {
      const OdDbObjectPtr released(scope->m_viewport, kOdRxObjAttach);
      // The member is cleared so that the destructor does not release the same reference a second
      // time.
      scope->m_viewport = nullptr;
    }
  }
}

namespace {

// A null database gives a null buffer.
template <OdSysVarGetFn Get>
OdResBufPtr getOrNull(OdDbDatabase* database) {
  // The getter is a template argument, so each instantiation is a plain function that fits the
  // registration row. Calls between getters, such as getCVPORT from oddbUseModelSpaceVars, bypass
  // this guard and need a non-null database.
  return database ? Get(database) : OdResBufPtr();
}

} // namespace

// Hands over one row per variable: name, getter, setter, translator. A null setter means none is
// registered for the variable, and a null translator that it has no conversion of its own. The
// rows have static storage, so they outlive this call. The getters go through getOrNull, whereas
// the setters do their own null test in notifyingSet. A new variable needs its row here as well as
// its functions above.
void oddbRegisterSysVarCallbacks() {
  // In the order the variables are registered in.
  // clang-format off
  constinit static OdSysVarStaticRow kRows[] = {
      {u"BACKZ", &getOrNull<&getBACKZ>, nullptr, nullptr},
      {u"CTAB", &getOrNull<&getCTAB>, &setCTAB, &convertCTAB},
      {u"CPLOTSTYLE", &getOrNull<&getCPLOTSTYLE>, &setCPLOTSTYLE, nullptr},
      {u"CVPORT", &getOrNull<&getCVPORT>, &setCVPORT, nullptr},
      {u"DWGNAME", &getOrNull<&getDWGNAME>, nullptr, nullptr},
      {u"DWGPREFIX", &getOrNull<&getDWGPREFIX>, nullptr, nullptr},
      {u"DWGTITLED", &getOrNull<&getDWGTITLED>, nullptr, nullptr},
      {u"ELEVATION", &getOrNull<&getELEVATION>, &setELEVATION, nullptr},
      {u"EXTMAX", &getOrNull<&getEXTMAX>, nullptr, nullptr},
      {u"EXTMIN", &getOrNull<&getEXTMIN>, nullptr, nullptr},
      {u"FRONTZ", &getOrNull<&getFRONTZ>, nullptr, nullptr},
      {u"GRIDMODE", &getOrNull<&getGRIDMODE>, &setGRIDMODE, nullptr},
      {u"GRIDUNIT", &getOrNull<&getGRIDUNIT>, &setGRIDUNIT, nullptr},
      {u"INSBASE", &getOrNull<&getINSBASE>, &setINSBASE, nullptr},
      {u"LENSLENGTH", &getOrNull<&getLENSLENGTH>, nullptr, nullptr},
      {u"LIMCHECK", &getOrNull<&getLIMCHECK>, &setLIMCHECK, nullptr},
      {u"LIMMAX", &getOrNull<&getLIMMAX>, &setLIMMAX, nullptr},
      {u"LIMMIN", &getOrNull<&getLIMMIN>, &setLIMMIN, nullptr},
      {u"SNAPANG", &getOrNull<&getSNAPANG>, &setSNAPANG, nullptr},
      {u"SNAPBASE", &getOrNull<&getSNAPBASE>, &setSNAPBASE, nullptr},
      {u"SNAPISOPAIR", &getOrNull<&getSNAPISOPAIR>, &setSNAPISOPAIR, nullptr},
      {u"SNAPMODE", &getOrNull<&getSNAPMODE>, &setSNAPMODE, nullptr},
      {u"SNAPSTYL", &getOrNull<&getSNAPSTYL>, &setSNAPSTYL, nullptr},
      {u"SNAPUNIT", &getOrNull<&getSNAPUNIT>, &setSNAPUNIT, nullptr},
      {u"SYSCODEPAGE", &getOrNull<&getSYSCODEPAGE>, nullptr, &oddbConvertSysVarCodePage},
      {u"TARGET", &getOrNull<&getTARGET>, nullptr, nullptr},
      {u"UCSFOLLOW", &getOrNull<&getUCSFOLLOW>, &setUCSFOLLOW, nullptr},
      {u"UCSICON", &getOrNull<&getUCSICON>, &setUCSICON, nullptr},
      {u"UCSVP", &getOrNull<&getUCSVP>, &setUCSVP, nullptr},
      {u"UCSNAME", &getOrNull<&getUCSNAME>, nullptr, &convertUCSNAME},
      {u"UCSORG", &getOrNull<&getUCSORG>, nullptr, nullptr},
      {u"UCSXDIR", &getOrNull<&getUCSXDIR>, nullptr, nullptr},
      {u"UCSYDIR", &getOrNull<&getUCSYDIR>, nullptr, nullptr},
      {u"VIEWCTR", &getOrNull<&getVIEWCTR>, nullptr, nullptr},
      {u"VIEWDIR", &getOrNull<&getVIEWDIR>, nullptr, nullptr},
      {u"VIEWMODE", &getOrNull<&getVIEWMODE>, nullptr, nullptr},
      {u"VIEWSIZE", &getOrNull<&getVIEWSIZE>, nullptr, nullptr},
      {u"VIEWTWIST", &getOrNull<&getVIEWTWIST>, nullptr, nullptr},
      {u"WORLDUCS", &getOrNull<&getWORLDUCS>, nullptr, nullptr},
      {u"LOGINNAME", &getOrNull<&getLOGINNAME>, nullptr, nullptr},
      {u"DATE", &getOrNull<&getDATE>, nullptr, nullptr},
      {u"CDATE", &getOrNull<&getCDATE>, nullptr, nullptr},
      {u"PERSPECTIVE", &getOrNull<&getPERSPECTIVE>, &setPERSPECTIVE, nullptr},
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
      {u"GRIDDISPLAY", &getOrNull<&getGRIDDISPLAY>, &setGRIDDISPLAY, nullptr},
      {u"GRIDMAJOR", &getOrNull<&getGRIDMAJOR>, &setGRIDMAJOR, nullptr},
  };
  // clang-format on
  oddbRegisterSysVarRows(kRows);
}
