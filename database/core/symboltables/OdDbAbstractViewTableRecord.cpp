// The abstract view record: the view description's accessors, the UCS operations, copying, DWG
// filing and audit shared by views and viewports.

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/internal/OdDbViewRecordFiling.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdStandardNames.h"

OD_DB_DEFINE_CLASS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, .dwgVersion = 19,
                   .className = u"AcDbAbstractViewTableRecord")

namespace {

using Impl = OdDbAbstractViewTableRecordImpl;

// The bound is exclusive: 1e-10 itself is too small, 2e-10 passes. The audit uses it too, so it
// does not report a width that setWidth accepted.
constexpr double kMinimumSize = 1e-10;

const Impl* readImpl(const OdDbAbstractViewTableRecord* record) {
  return static_cast<const Impl*>(record->requireOpenForRead());
}

// getImpl adds no open check of its own, so the check has to run first for the returned pointer to
// be written through.
Impl* writeImpl(OdDbAbstractViewTableRecord* record) {
  record->requireOpenForWrite();
  return Impl::getImpl(record);
}

// The test is negated so that NaN is refused together with zero, negative and tiny sizes. The
// setters call it before writeImpl, so a refused value leaves the record untouched.
void requireSize(double value) {
  if (!(value > kMinimumSize))
    throw OdError(eInvalidInput);
}

} // namespace

// Finds the origin and base axes from which an orthographic UCS of the given type is built. The
// database's base UCS record supplies them when it opens; otherwise the world axes are used with
// the origin the database keeps for that type. Without a base UCS, type 3 in paper space gives
// PUCSORGFRONT with axes (1,0,0) and (0,1,0). baseId is handed back even when its record does not
// open.
void oddbOrthographicBase(const OdDbDatabase* database, bool modelSpace, OdInt32 type,
                          OdGePoint3d& origin, OdGeVector3d& baseX, OdGeVector3d& baseY,
                          OdDbObjectId& baseId) {
  baseId = modelSpace ? database->getUCSBASE() : database->getPUCSBASE();
  if (!baseId.isNull()) {
    const OdDbObjectPtr object = baseId.openObjectOrNull(OdDb::kForRead);
    if (!object.isNull()) {
      const OdDbUCSTableRecordPtr base = OdDbUCSTableRecord::castChecked(object);
      origin = base->orthographicOrigin(static_cast<OdInt16>(type));
      baseX = base->xAxis();
      baseY = base->yAxis();
      return;
    }
  }
  baseX = OdGeVector3d::kXAxis;
  baseY = OdGeVector3d::kYAxis;
  switch (type) {
  case 1:
    origin = modelSpace ? database->getUCSORGTOP() : database->getPUCSORGTOP();
    break;
  case 2:
    origin = modelSpace ? database->getUCSORGBOTTOM() : database->getPUCSORGBOTTOM();
    break;
  case 3:
    origin = modelSpace ? database->getUCSORGFRONT() : database->getPUCSORGFRONT();
    break;
  case 4:
    origin = modelSpace ? database->getUCSORGBACK() : database->getPUCSORGBACK();
    break;
  case 5:
    origin = modelSpace ? database->getUCSORGLEFT() : database->getPUCSORGLEFT();
    break;
  case 6:
    origin = modelSpace ? database->getUCSORGRIGHT() : database->getPUCSORGRIGHT();
    break;
  // This check covers the path without a base record; with one, the type goes to
  // orthographicOrigin as it is. setUcs checks 1 to 6 before calling.
  default:
    throw OdError(eInvalidInput);
  }
}

OdDbAbstractViewTableRecordImpl*
OdDbAbstractViewTableRecordImpl::getImpl(const OdDbAbstractViewTableRecord* record) {
  return static_cast<OdDbAbstractViewTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
}

// --- accessors ---

OdGePoint2d OdDbAbstractViewTableRecord::centerPoint() const {
  return readImpl(this)->m_viewCenter;
}
void OdDbAbstractViewTableRecord::setCenterPoint(const OdGePoint2d& center) {
  writeImpl(this)->m_viewCenter = center;
}
double OdDbAbstractViewTableRecord::height() const {
  return readImpl(this)->m_viewHeight;
}
void OdDbAbstractViewTableRecord::setHeight(double height) {
  requireSize(height);
  writeImpl(this)->m_viewHeight = height;
}
double OdDbAbstractViewTableRecord::width() const {
  return readImpl(this)->m_viewWidth;
}
void OdDbAbstractViewTableRecord::setWidth(double width) {
  requireSize(width);
  writeImpl(this)->m_viewWidth = width;
}
OdGePoint3d OdDbAbstractViewTableRecord::target() const {
  return readImpl(this)->m_target;
}
void OdDbAbstractViewTableRecord::setTarget(const OdGePoint3d& target) {
  writeImpl(this)->m_target = target;
}
OdGeVector3d OdDbAbstractViewTableRecord::viewDirection() const {
  return readImpl(this)->m_viewDirection;
}
void OdDbAbstractViewTableRecord::setViewDirection(const OdGeVector3d& direction) {
  writeImpl(this)->m_viewDirection = direction;
}
double OdDbAbstractViewTableRecord::viewTwist() const {
  return readImpl(this)->m_twistAngle;
}
void OdDbAbstractViewTableRecord::setViewTwist(double angle) {
  writeImpl(this)->m_twistAngle = angle;
}
double OdDbAbstractViewTableRecord::lensLength() const {
  return readImpl(this)->m_lensLength;
}
void OdDbAbstractViewTableRecord::setLensLength(double length) {
  writeImpl(this)->m_lensLength = length;
}
double OdDbAbstractViewTableRecord::frontClipDistance() const {
  return readImpl(this)->m_frontClipDistance;
}
void OdDbAbstractViewTableRecord::setFrontClipDistance(double distance) {
  writeImpl(this)->m_frontClipDistance = distance;
}
double OdDbAbstractViewTableRecord::backClipDistance() const {
  return readImpl(this)->m_backClipDistance;
}
void OdDbAbstractViewTableRecord::setBackClipDistance(double distance) {
  writeImpl(this)->m_backClipDistance = distance;
}
bool OdDbAbstractViewTableRecord::perspectiveEnabled() const {
  return readImpl(this)->viewModeBit(OdViInfo::kPerspective);
}
void OdDbAbstractViewTableRecord::setPerspectiveEnabled(bool enabled) {
  writeImpl(this)->setViewModeBit(OdViInfo::kPerspective, enabled);
}
bool OdDbAbstractViewTableRecord::frontClipEnabled() const {
  return readImpl(this)->viewModeBit(OdViInfo::kFrontClip);
}
void OdDbAbstractViewTableRecord::setFrontClipEnabled(bool enabled) {
  writeImpl(this)->setViewModeBit(OdViInfo::kFrontClip, enabled);
}
bool OdDbAbstractViewTableRecord::backClipEnabled() const {
  return readImpl(this)->viewModeBit(OdViInfo::kBackClip);
}
void OdDbAbstractViewTableRecord::setBackClipEnabled(bool enabled) {
  writeImpl(this)->setViewModeBit(OdViInfo::kBackClip, enabled);
}
bool OdDbAbstractViewTableRecord::frontClipAtEye() const {
  return readImpl(this)->viewModeBit(OdViInfo::kFrontClipAtEye);
}
void OdDbAbstractViewTableRecord::setFrontClipAtEye(bool atEye) {
  writeImpl(this)->setViewModeBit(OdViInfo::kFrontClipAtEye, atEye);
}
OdUInt8 OdDbAbstractViewTableRecord::renderMode() const {
  return readImpl(this)->m_renderMode;
}
void OdDbAbstractViewTableRecord::setRenderMode(OdUInt8 renderMode) {
  writeImpl(this)->setRenderMode(renderMode);
}
OdDbObjectId OdDbAbstractViewTableRecord::visualStyle() const {
  return readImpl(this)->m_visualStyleId;
}
void OdDbAbstractViewTableRecord::setVisualStyle(const OdDbObjectId& visualStyleId) {
  Impl* impl = writeImpl(this);
  impl->m_visualStyleId = visualStyleId;
  impl->m_visualStyleChosen = false;
}
OdCmColor OdDbAbstractViewTableRecord::ambientLightColor() const {
  return readImpl(this)->m_ambientColor;
}
void OdDbAbstractViewTableRecord::setAmbientLightColor(const OdCmColor& color) {
  writeImpl(this)->m_ambientColor = color;
}
OdDbObjectId OdDbAbstractViewTableRecord::sunId() const {
  return readImpl(this)->m_sunId;
}
// Adds the sun to the record's database under the record's own id and keeps the new id. A record
// outside a database throws eNoDatabase.
OdDbObjectId OdDbAbstractViewTableRecord::setSun(OdDbObject* sun) {
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  // Asked for before addObject, so a record that is not open for writing fails before the sun has
  // entered the database.
  Impl* impl = writeImpl(this);
  const OdDbObjectId sunId = db->addObject(sun, objectId());
  impl->m_sunId = sunId;
  return sunId;
}
double OdDbAbstractViewTableRecord::elevation() const {
  return readImpl(this)->m_elevation;
}
void OdDbAbstractViewTableRecord::setElevation(double elevation) {
  writeImpl(this)->m_elevation = elevation;
}

// --- UCS ---

void OdDbAbstractViewTableRecord::getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis,
                                         OdGeVector3d& yAxis) const {
  const Impl* impl = readImpl(this);
  if (!impl->ucsCounts())
    throw OdError(eBadUCS);
  origin = impl->m_origin;
  xAxis = impl->m_xAxis;
  yAxis = impl->m_yAxis;
}

// Asks the same ucsCounts question as getUcs but answers a null id instead of throwing. Null
// therefore means either no UCS that counts or one without a name, as after setUcs with an origin
// and axes.
OdDbObjectId OdDbAbstractViewTableRecord::ucsName() const {
  const Impl* impl = readImpl(this);
  return impl->ucsCounts() ? impl->m_namedUcsId : OdDbObjectId();
}

// True when a UCS counts, its type is 1 to 6 and the stored base is still the database's current
// one. A record set to type 3 turns false once UCSBASE (PUCSBASE for paper space) names another
// UCS, though its axes have not changed. The type is written out even when the answer is false.
bool OdDbAbstractViewTableRecord::isUcsOrthographic(OdInt32& orthographicType,
                                                    const OdDbDatabase* database) const {
  const Impl* impl = readImpl(this);
  orthographicType = impl->m_orthographicType;
  if (!impl->ucsCounts())
    return false;
  if (orthographicType < 1 || orthographicType > 6)
    return false;
  // The record's own database wins; the argument serves a record that is in none.
  const OdDbDatabase* db = impl->database() ? impl->database() : database;
  // Without a database there is no base UCS to compare with.
  if (!db)
    return false;
  const OdDbObjectId base = impl->isModelSpaceView() ? db->getUCSBASE() : db->getPUCSBASE();
  return impl->m_baseUcsId == base;
}

// Stores unit axes and makes the UCS an unnamed, non-orthographic one; the other two overloads go
// through here and then set their name or type. Axes (2,0,0) and (0,5,0) are kept as (1,0,0) and
// (0,1,0), while (1,0,0) with (1,1,0) throws eInvalidAxis and leaves the old UCS in place.
void OdDbAbstractViewTableRecord::setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                         const OdGeVector3d& yAxis) {
  const OdGeVector3d unitX = xAxis.normal();
  const OdGeVector3d unitY = yAxis.normal();
  if (!unitX.isPerpendicularTo(unitY))
    throw OdError(eInvalidAxis);
  Impl* impl = writeImpl(this);
  impl->m_origin = origin;
  impl->m_xAxis = unitX;
  impl->m_yAxis = unitY;
  impl->m_namedUcsId = OdDbObjectId();
  impl->m_baseUcsId = OdDbObjectId();
  impl->m_orthographicType = 0;
  if (impl->ucsNeedsSavedFlag())
    impl->m_ucsSaved = true;
}

// Takes the base origin and axes from oddbOrthographicBase, turns them into the type's axes with
// oddbOrthographicAxes and stores them through the plain setUcs. The type is checked before the
// database, so type 7 on a record without a database gives eInvalidInput, not eNoDatabase.
void OdDbAbstractViewTableRecord::setUcs(OdInt32 orthographicType, const OdDbDatabase* database) {
  const Impl* impl = readImpl(this);
  const OdDbDatabase* db = impl->database() ? impl->database() : database;
  if (orthographicType < 1 || orthographicType > 6)
    throw OdError(eInvalidInput);
  if (!db)
    throw OdError(eNoDatabase);
  OdGePoint3d origin;
  OdGeVector3d baseX;
  OdGeVector3d baseY;
  OdDbObjectId baseId;
  oddbOrthographicBase(db, impl->isModelSpaceView(), orthographicType, origin, baseX, baseY,
                       baseId);
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  oddbOrthographicAxes(orthographicType, baseX, baseY, xAxis, yAxis);
  setUcs(origin, xAxis, yAxis);
  // The type and base go in after setUcs, which resets both. That call has also done the write
  // check, so getImpl is enough here.
  Impl* written = Impl::getImpl(this);
  written->m_orthographicType = orthographicType;
  written->m_baseUcsId = impl->isModelSpaceView() ? db->getUCSBASE() : db->getPUCSBASE();
}

void OdDbAbstractViewTableRecord::setUcs(const OdDbObjectId& ucsId) {
  // A UCS that does not open leaves the record as it is; its open error goes to the caller.
  const OdDbObjectPtr object = ucsId.openObjectOrThrow(OdDb::kForRead);
  const OdDbUCSTableRecordPtr ucs = OdDbUCSTableRecord::castChecked(object);
  setUcs(ucs->origin(), ucs->xAxis(), ucs->yAxis());
  Impl* impl = Impl::getImpl(this);
  // Set after the call above, which clears the name. The type stays 0, so isUcsOrthographic
  // answers false for a named UCS.
  impl->m_namedUcsId = ucsId;
  impl->m_baseUcsId = OdDbObjectId();
}

// --- drawing ---

bool OdDbAbstractViewTableRecord::toneOperatorParameters(OdGiToneOperatorParameters& parameters,
                                                         double* group40) const {
  requireOpenForRead();
  return oddbReadToneOperatorParameters(this, parameters, group40);
}

// Reads the parameters from an Xrecord in the object's extension dictionary. False means that no
// such dictionary or entry was found and the parameters are untouched; true means the Xrecord was
// found, even if its chain is empty. A group that does not occur leaves its parameter as the
// caller passed it. group40 may be null.
bool oddbReadToneOperatorParameters(const OdDbObject* object,
                                    OdGiToneOperatorParameters& parameters, double* group40) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForRead));
  if (dictionary.isNull())
    return false;
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(kToneOperatorInfoKey, OdDb::kForRead));
  if (xrecord.isNull())
    return false;
  OdCmPackedColor work = parameters.whiteColor();
  OdResBufPtr item = xrecord->getResBufChain(object->database());
  while (!item.isNull()) {
    switch (item->groupCode()) {
    case 40:
      if (group40)
        *group40 = item->getDouble();
      break;
    case 41:
      parameters.setLevelA(item->getDouble());
      break;
    case 42:
      parameters.setLevelB(item->getDouble());
      break;
    case 43:
      parameters.setLevelC(item->getDouble());
      break;
    case 62:
      // One colour can take three items. For the chain 62, 420, 430, 40 this case steps to the 420
      // and falls into the next case, which stores the value and steps to the 430; the step at the
      // loop's end then moves on to the 40.
      work.setColorIndex(static_cast<OdUInt16>(item->getInt16()));
      // The item after the index holds the colour's value, read as a 420 item.
      item = item->next();
      if (item.isNull())
        return true;
      [[fallthrough]];
    case 420:
      // The constant sets bits in the top byte and leaves the lower 24 as read: 0x00102030 becomes
      // 0xC2102030.
      work = OdCmPackedColor(static_cast<OdUInt32>(item->getInt32()) | 0xC2000000u);
      parameters.setWhiteColor(work);
      // The colour's name follows.
      item = item->next();
      if (item.isNull())
        return true;
      break;
    case 291:
      parameters.setWhiteColor(work);
      break;
    case 70:
      parameters.setActive(item->getInt16() != 0);
      break;
    case 71:
      parameters.setSecondFlag(item->getInt16() != 0);
      break;
    case 72:
      parameters.setThirdFlag(item->getInt16() != 0);
      break;
    case 73:
      parameters.setBackgroundFlag(item->getInt16() != 0);
      break;
    case 74:
      parameters.setModeValue(static_cast<OdUInt32>(item->getInt16()));
      break;
    default:
      break;
    }
    item = item->next();
  }
  return true;
}

// The returned flags are those of the base class; the view itself is passed on by filling the
// traits. Null traits, or traits that are not viewport traits, leave just the base result.
OdUInt32 OdDbAbstractViewTableRecord::subSetAttributes(OdGiDrawableTraits* traits) const {
  const Impl* impl = readImpl(this);
  const OdUInt32 flags = OdDbSymbolTableRecord::subSetAttributes(traits);
  const OdGiViewportTraitsPtr viewportTraits =
      traits ? OdGiViewportTraits::cast(traits) : OdGiViewportTraitsPtr();
  if (viewportTraits.isNull())
    return flags;
  OdStaticRxObject<OdGiToneOperatorParameters> parameters;
  // The result can be ignored: without stored tone data the parameters keep the state they were
  // constructed with and are passed on like that.
  toneOperatorParameters(parameters);
  oddbSetViewTraits(viewportTraits, *impl, database(), OdDbObjectId(), parameters);
  return flags;
}

// Goes through the viewport and view tables and runs upgradeAfterLoad on records whose visual
// style is null or does not open; the others are skipped unchanged. It has to run once the styles
// can be opened, or valid ids would be cleared as missing.
void oddbChooseViewVisualStylesAfterLoad(OdDbDatabase* database, OdDb::DwgVersion fileVersion) {
  if (!database)
    return;
  for (const OdDbObjectId& tableId : {database->getViewportTableId(), database->getViewTableId()}) {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
    if (table.isNull())
      continue;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbAbstractViewTableRecordPtr record =
          OdDbAbstractViewTableRecord::cast(it->getRecordId().openObjectOrNull());
      if (record.isNull())
        continue;
      // A style the file names but does not hold counts as none.
      const OdDbObjectId styleId = Impl::getImpl(record)->m_visualStyleId;
      if (!styleId.isNull() && !styleId.openObjectOrNull().isNull())
        continue;
      record->upgradeToWrite();
      Impl* impl = Impl::getImpl(record);
      // Cleared first, so that upgradeAfterLoad starts from a null id and not from one that leads
      // nowhere.
      impl->m_visualStyleId = OdDbObjectId();
      impl->upgradeAfterLoad(record.get(), OdDb::kDwg, int(fileVersion));
    }
  }
}

// Passes a view description on to the drawing traits. Null visual style, sun and background ids
// are skipped, and the default lighting type is sent only while that lighting is on, so for these
// the traits are left as they were.
void oddbSetViewTraits(OdGiViewportTraits* viewportTraits, const OdViInfo& view,
                       OdDbDatabase* database, const OdDbObjectId& renderSettingsId,
                       const OdGiToneOperatorParameters& toneParameters) {
  if (!view.m_visualStyleId.isNull())
    viewportTraits->setVisualStyle(view.m_visualStyleId.stub());
  if (!view.m_sunId.isNull())
    viewportTraits->setSun(view.m_sunId.stub());
  if (!view.m_backgroundId.isNull())
    viewportTraits->setBackground(view.m_backgroundId.stub());
  viewportTraits->setDefaultLightingOn(view.m_defaultLightingOn);
  if (view.m_defaultLightingOn)
    viewportTraits->setDefaultLightingType(view.m_defaultLightingType);
  viewportTraits->setAmbientLightColor(view.m_ambientColor.entityColor());
  viewportTraits->setBrightness(view.m_brightness);
  viewportTraits->setContrast(view.m_contrast);
  // Environment and render settings both sit behind the named objects dictionary, so without a
  // database or that dictionary neither is set, even when renderSettingsId is given.
  if (database) {
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        database->getNamedObjectsDictionaryId().openObjectOrNull(OdDb::kForRead));
    if (!named.isNull()) {
      const OdDbObjectId environmentId = named->getEntryId(kRenderEnvironmentDictKey);
      if (environmentId.isValid())
        viewportTraits->setRenderEnvironment(environmentId.stub());
      // An id from the caller takes precedence over the dictionary's active settings.
      // subSetAttributes passes a null id and so gets the active ones.
      const OdDbObjectId settingsId = renderSettingsId.isNull()
                                          ? named->getEntryId(kRenderActiveSettingsDictKey)
                                          : renderSettingsId;
      if (settingsId.isValid())
        viewportTraits->setRenderSettings(settingsId.stub());
    }
  }
  viewportTraits->setToneOperatorParameters(toneParameters);
}

// --- copying, filing, audit ---

void OdDbAbstractViewTableRecord::copyFromObject(const OdRxObject* source) {
  OdDbSymbolTableRecord::copyFromObject(source);
  const OdDbAbstractViewTableRecordPtr other = OdDbAbstractViewTableRecord::cast(source);
  if (other.isNull())
    return;
  const Impl* from = Impl::getImpl(other);
  Impl* impl = Impl::getImpl(this);
  impl->m_ucsSaved = from->m_ucsSaved;
  impl->m_viewWidth = from->m_viewWidth;
}

// The fields come back in the order writeDwgFields puts them out: base record, height, width, then
// the rest through readDwg. Both orders have to change together, or later values are read from the
// wrong place. A failure in the base part is returned before these view fields are touched.
OdResult OdDbAbstractViewTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = Impl::getImpl(this);
  impl->m_viewHeight = filer->readDouble();
  impl->m_viewWidth = filer->readDouble();
  impl->readDwg(filer);
  return eOk;
}

void OdDbAbstractViewTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writeDouble(impl->m_viewHeight);
  filer->writeDouble(impl->m_viewWidth);
  impl->writeDwg(filer);
}

void OdDbAbstractViewTableRecord::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecord::audit(auditInfo);
  Impl::getImpl(this)->auditRecord(this, auditInfo);
}

void OdDbAbstractViewTableRecordImpl::auditRecord(OdDbAbstractViewTableRecord* record,
                                                  OdAuditInfo* auditInfo) {
  OdViInfo::audit(auditInfo, record, database());
  // A NaN width fails this test as well and goes on to be reported.
  if (m_viewWidth > kMinimumSize)
    return;
  OdDbAuditReport report(record, auditInfo, database());
  // Reported whether or not repair is wanted; the value changes only when fix() agrees. A width of
  // 0 is reported with 1.0 as its replacement, which must stay the same as the value assigned
  // below.
  report.error(report.text(eViewWidth, m_viewWidth), report.text(eNot0), report.text(eSetTo, 1.0));
  if (report.fix()) {
    oddbOpenForRepair(record);
    m_viewWidth = 1.0;
  }
}

// --- Filing shared with the view and viewport records ---

void oddbReadViewUcsDwg(OdDbAbstractViewTableRecordImpl* impl, OdDbDwgFiler* filer) {
  // oddbWriteViewUcsDwg mirrors this order. The values carry no group codes in DWG, so two swapped
  // vectors would be read without an error.
  impl->m_origin = filer->readPoint3d();
  impl->m_xAxis = filer->readVector3d();
  impl->m_yAxis = filer->readVector3d();
  impl->m_elevation = filer->readDouble();
  impl->m_orthographicType = filer->readInt16();
  impl->m_namedUcsId = filer->readHardPointerId();
  impl->m_baseUcsId = filer->readHardPointerId();
}

void oddbWriteViewUcsDwg(const OdDbAbstractViewTableRecordImpl* impl, OdDbDwgFiler* filer) {
  filer->writePoint3d(impl->m_origin);
  filer->writeVector3d(impl->m_xAxis);
  filer->writeVector3d(impl->m_yAxis);
  filer->writeDouble(impl->m_elevation);
  filer->writeInt16(static_cast<OdInt16>(impl->m_orthographicType));
  filer->writeHardPointerId(impl->m_namedUcsId);
  filer->writeHardPointerId(impl->m_baseUcsId);
}

// True tells the caller that the group's value has been read from the filer; false, that the group
// is not one of these and its value is still unread, so the caller can try its own groups. The
// groups may come in any order, since each case fills its own field.
bool oddbReadViewCommonDxfGroup(OdDbAbstractViewTableRecordImpl* impl, OdDbDxfFiler* filer,
                                int groupCode) {
  switch (groupCode) {
  case 79:
    impl->m_orthographicType = filer->readInt16();
    return true;
  case 110:
    filer->readPoint3d(impl->m_origin);
    return true;
  case 111:
    filer->readVector3d(impl->m_xAxis);
    return true;
  case 112:
    filer->readVector3d(impl->m_yAxis);
    return true;
  case 146:
    impl->m_elevation = filer->readDouble();
    return true;
  case 281:
    impl->setRenderMode(filer->readUInt8());
    return true;
  case 332:
    impl->m_backgroundId = filer->readObjectId();
    return true;
  case 345:
    impl->m_namedUcsId = filer->readObjectId();
    return true;
  case 346:
    impl->m_baseUcsId = filer->readObjectId();
    return true;
  case 348:
    impl->m_visualStyleId = filer->readObjectId();
    return true;
  case 361:
    impl->m_sunId = filer->readObjectId();
    return true;
  default:
    return false;
  }
}
