// Named views: the record's own fields, DWG and DXF filing, audit and the view-information xrecord.

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/internal/OdDbViewRecordFiling.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

// Keeps a saved view's settings consistent between memory, DWG, two DXF forms and a linked camera.
// Accessors pass a read or write gate and then work directly on the implementation object's
// fields. Both DXF readers share readViewGroup, and both DXF writers send the lens through
// dxfLensLength, which agrees with the audit on a paper-space lens of 50. When a changed record
// closes, its camera is erased with it or brought up to date through a callback, which must first
// be registered with oddbSetViewCameraStep.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord,
                            OdDbViewTableRecordImpl)

namespace {

using Impl = OdDbViewTableRecordImpl;

constexpr double kPaperSpaceLens = 50.0;

const Impl* readImpl(const OdDbViewTableRecord* record) {
  return static_cast<const Impl*>(record->requireOpenForRead());
}

Impl* writeImpl(OdDbViewTableRecord* record) {
  record->requireOpenForWrite();
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(record));
}

bool isPaperSpace(const Impl* impl) {
  return (impl->getFlags() & Impl::kPaperSpaceView) != 0;
}

// Reads a DXF group that R12 and later files give a view alike: name, flags, the view
// description and its mode. False for any other group.
bool readViewGroup(OdDbViewTableRecord* record, Impl* impl, OdDbDxfFiler* filer, int code) {
  // The item whose code is passed is already current, and a matching case takes its value. The
  // default branch touches nothing, so after false the caller can still offer the same item to
  // another reader.
  switch (code) {
  case 2:
    impl->setNameRaw(filer->readStringValue());
    return true;
  case 10:
    filer->readPoint2d(impl->m_viewCenter);
    return true;
  case 11:
    filer->readVector3d(impl->m_viewDirection);
    // No direction looks along nothing: the view is from above.
    if (impl->m_viewDirection.isZeroLength())
      impl->m_viewDirection = OdGeVector3d::kZAxis;
    return true;
  case 12:
    filer->readPoint3d(impl->m_target);
    return true;
  case 40:
    impl->m_viewHeight = filer->readDouble();
    return true;
  case 41:
    impl->m_viewWidth = filer->readDouble();
    return true;
  case 42:
    record->setLensLength(filer->readDouble());
    return true;
  case 43:
    impl->m_frontClipDistance = filer->readDouble();
    return true;
  case 44:
    impl->m_backClipDistance = filer->readDouble();
    return true;
  case 50:
    // Group 50 is the twist here, while in a viewport record 50 is the snap angle and the twist is
    // 51, so the two readers cannot be merged.
    impl->m_twistAngle = filer->readAngle();
    return true;
  case 70:
    // The group replaces the whole flag byte, the paper-space bit included, and only the low 8
    // bits survive: 257 is stored as 1.
    impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
    return true;
  case 71:
    impl->m_viewMode = OdViInfo::viewModeFromDxf(filer->readInt16());
    return true;
  default:
    return false;
  }
}

// The lens length a DXF file gets: a paper-space view's other than 50 is written as 50 after a
// warning, since other readers fail on such files.
double dxfLensLength(const OdDbViewTableRecord* record, const Impl* impl) {
  // The stored lens is left as it is; only the written value changes. A paper-space lens of 35
  // gives a warning and 50 in the file, while a model-space lens of 35 is written as 35.
  if (!isPaperSpace(impl) || impl->m_lensLength == kPaperSpaceLens)
    return impl->m_lensLength;
  OdDbDatabase* database = impl->database();
  if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
    host->warning(host->formatMessage(ePaperSpaceViewHasLensLengthValueOtherThan500,
                                      oddbFormatObject(record), impl->m_lensLength));
  }
  return kPaperSpaceLens;
}

const OdString kViewInfoKey(u"ADSK_XREC_VTRVIEWINFO");

} // namespace

bool OdDbViewTableRecord::isPaperspaceView() const {
  return isPaperSpace(readImpl(this));
}

void OdDbViewTableRecord::setIsPaperspaceView(bool paperSpace) {
  Impl* impl = writeImpl(this);
  const OdUInt8 flags = impl->getFlags();
  impl->setFlags(static_cast<OdUInt8>(paperSpace ? (flags | Impl::kPaperSpaceView)
                                                 : (flags & ~Impl::kPaperSpaceView)));
}

bool OdDbViewTableRecord::isCameraPlottable() const {
  return readImpl(this)->m_cameraPlottable;
}

void OdDbViewTableRecord::setIsCameraPlottable(bool plottable) {
  writeImpl(this)->m_cameraPlottable = plottable;
}

OdDbObjectId OdDbViewTableRecord::cameraId() const {
  return readImpl(this)->m_cameraId;
}

void OdDbViewTableRecord::setCameraId(const OdDbObjectId& cameraId) {
  // A link the camera code keeps: no undo, and the view does not count as changed.
  requireOpenForWrite(false, false);
  static_cast<Impl*>(OdDbObjectImpl::getImpl(this))->m_cameraId = cameraId;
}

OdDbObjectId OdDbViewTableRecord::liveSection() const {
  return readImpl(this)->m_liveSectionId;
}

void OdDbViewTableRecord::setLiveSection(const OdDbObjectId& sectionId) {
  writeImpl(this)->m_liveSectionId = sectionId;
}

bool OdDbViewTableRecord::isUcsAssociatedToView() const {
  return readImpl(this)->m_ucsSaved;
}

void OdDbViewTableRecord::disassociateUcsFromView() {
  // Only the flag is cleared. The origin and axes stay in memory, but the DWG and DXF writers
  // leave the UCS out while the flag is false.
  writeImpl(this)->m_ucsSaved = false;
}

// Finds the xrecord in the extension dictionary and returns it open for write. With create false a
// missing dictionary or entry gives a null pointer and nothing is added; with create true both are
// made on demand and an empty xrecord is filled with its starting values.
OdDbXrecordPtr OdDbViewTableRecord::viewInfoXrecord(bool create) {
  OdDbObjectId dictionaryId = extensionDictionary();
  if (dictionaryId.isNull()) {
    if (!create)
      return OdDbXrecordPtr();
    if (!isWriteEnabled())
      upgradeToWrite();
    createExtensionDictionary();
    dictionaryId = extensionDictionary();
  }
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull())
    return OdDbXrecordPtr();
  OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(kViewInfoKey, OdDb::kForWrite));
  if (xrecord.isNull()) {
    if (!create)
      return OdDbXrecordPtr();
    xrecord = OdDbXrecord::createObject();
    dictionary->setEntry(kViewInfoKey, xrecord);
  }
  // Catches a new xrecord and also an existing one that was found empty. One that already holds
  // data is returned untouched.
  if (create && xrecord->getResBufChain().isNull()) {
    const OdResBufPtr chain = OdResBuf::newRbBool(290, false);
    // chain keeps the head while last moves along the tail, giving 290, 292, 293, 294 in that
    // order, all false. viewInfoObjectId depends on 293 marking the end of the part it searches.
    OdResBufPtr last = chain;
    for (int code : {292, 293, 294}) {
      last->setNext(OdResBuf::newRbBool(code, false));
      last = last->next();
    }
    xrecord->setFromResBufChain(chain.get());
  }
  return xrecord;
}

OdDbObjectId OdDbViewTableRecord::viewInfoObjectId() const {
  requireOpenForRead();
  if (!database())
    return OdDbObjectId();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(extensionDictionary().openObjectOrNull(OdDb::kForRead));
  if (dictionary.isNull())
    return OdDbObjectId();
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(kViewInfoKey, OdDb::kForRead));
  if (xrecord.isNull())
    return OdDbObjectId();
  // Returns the first 330 that comes before any 293. A chain of 290, 292, 330, 293 yields that
  // 330's id; the starting chain of 290, 292, 293, 294 stops at 293 and yields a null id.
  for (OdResBufPtr item = xrecord->getResBufChain(database()); !item.isNull();
       item = item->next()) {
    if (item->groupCode() == 293)
      break;
    if (item->groupCode() == 330)
      return item->getObjectId(database());
  }
  return OdDbObjectId();
}

// --- DWG ---

OdResult OdDbViewTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAbstractViewTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  // DWG keeps the paper-space state in a bool of its own, which overrides that bit in the flags
  // left by the base class read.
  const OdUInt8 flags = impl->getFlags();
  impl->setFlags(static_cast<OdUInt8>(filer->readBool() ? (flags | Impl::kPaperSpaceView)
                                                        : (flags & ~Impl::kPaperSpaceView)));
  const OdDb::DwgVersion version = filer->dwgVersion();
  // DWG values carry no codes, so these version tests and the order of reads must match
  // writeDwgFields exactly; one value too many or too few would shift everything after it.
  if (version > OdDb::kAC1014) {
    impl->m_ucsSaved = filer->readBool();
    if (impl->m_ucsSaved)
      oddbReadViewUcsDwg(impl, filer);
  }
  if (version > OdDb::kAC1018b) {
    impl->m_cameraPlottable = filer->readBool();
    impl->m_liveSectionId = filer->readSoftPointerId();
  }
  return eOk;
}

void OdDbViewTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbAbstractViewTableRecord::writeDwgFields(filer);
  filer->writeBool(isPaperSpace(impl));
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1014) {
    filer->writeBool(impl->m_ucsSaved);
    if (impl->m_ucsSaved)
      oddbWriteViewUcsDwg(impl, filer);
  }
  if (version > OdDb::kAC1018b) {
    filer->writeBool(impl->m_cameraPlottable);
    filer->writeSoftPointerId(impl->m_liveSectionId);
  }
}

// --- DXF ---

OdResult OdDbViewTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // Starts from the symbol table record, not from the abstract view class, whose DXF method is
  // bypassed: the shared view fields are read by the group loop below.
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbViewTableRecord")))
    return eOk;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // The first reader to accept an item consumes it, so the order decides who owns a shared code.
    // The switch sees only what both refused.
    if (readViewGroup(this, impl, filer, code) || oddbReadViewCommonDxfGroup(impl, filer, code))
      continue;
    switch (code) {
    case 72:
      impl->m_ucsSaved = filer->readInt16() != 0;
      break;
    case 73:
      impl->m_cameraPlottable = filer->readInt16() != 0;
      break;
    case 334:
      impl->m_liveSectionId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbViewTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool defaults = filer->includesDefaultValues();
  const auto writeId = [filer, defaults](int code, const OdDbObjectId& id) {
    if (defaults || !id.isNull())
      filer->writeObjectId(code, id);
  };
  filer->writeDouble(40, impl->m_viewHeight);
  filer->writePoint2d(10, impl->m_viewCenter);
  filer->writeDouble(41, impl->m_viewWidth);
  filer->writeVector3d(11, impl->m_viewDirection);
  if (version > 11) {
    filer->writePoint3d(12, impl->m_target);
    filer->writeDouble(42, dxfLensLength(this, impl));
    filer->writeDouble(43, impl->m_frontClipDistance);
    filer->writeDouble(44, impl->m_backClipDistance);
    filer->writeAngle(50, impl->m_twistAngle);
    if (version > OdDb::kAC1021)
      writeId(361, impl->m_sunId);
    filer->writeInt16(71, OdViInfo::viewModeToDxf(impl->m_viewMode));
  }
  if (version >= OdDb::kAC1500) {
    filer->writeUInt8(281, impl->m_renderMode);
    filer->writeInt16(72, impl->m_ucsSaved ? 1 : 0);
  }
  if (version > OdDb::kAC1018b) {
    filer->writeBool(73, impl->m_cameraPlottable);
    writeId(332, impl->m_backgroundId);
    writeId(334, impl->m_liveSectionId);
    writeId(348, impl->m_visualStyleId);
  }
  // The remaining groups describe the UCS only, so a view without one ends here; group 72 above
  // has recorded that for versions that carry it.
  if (!impl->m_ucsSaved)
    return;
  // A bag filer or a request for defaults gets all three vectors. Otherwise an origin at zero and
  // axes of zero length are left out. Groups 79 and 146 below are written even when they are zero.
  const bool allAxes = filer->filerType() == OdDb::kBagFiler || defaults;
  if (allAxes || impl->m_origin != OdGePoint3d::kOrigin)
    filer->writePoint3d(110, impl->m_origin);
  if (allAxes || !impl->m_xAxis.isZeroLength())
    filer->writeVector3d(111, impl->m_xAxis);
  if (allAxes || !impl->m_yAxis.isZeroLength())
    filer->writeVector3d(112, impl->m_yAxis);
  filer->writeInt16(79, static_cast<OdInt16>(impl->m_orthographicType));
  filer->writeDouble(146, impl->m_elevation);
  writeId(345, impl->m_namedUcsId);
  writeId(346, impl->m_baseUcsId);
}

OdResult OdDbViewTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (filer->atEndOfObject())
    return eOk;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  // The result is ignored, which drops groups this form does not know. Stopping at extended data
  // keeps its items from being taken for view groups.
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    readViewGroup(this, impl, filer, filer->nextItem());
  return eOk;
}

void OdDbViewTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  filer->writeDouble(40, impl->m_viewHeight);
  filer->writePoint2d(10, impl->m_viewCenter);
  filer->writeDouble(41, impl->m_viewWidth);
  filer->writeVector3d(11, impl->m_viewDirection);
  filer->writePoint3d(12, impl->m_target);
  filer->writeDouble(42, dxfLensLength(this, impl));
  filer->writeDouble(43, impl->m_frontClipDistance);
  filer->writeDouble(44, impl->m_backClipDistance);
  filer->writeAngle(50, impl->m_twistAngle);
  filer->writeInt16(71, OdViInfo::viewModeToDxf(impl->m_viewMode));
}

// --- audit ---

void OdDbViewTableRecordImpl::auditRecord(OdDbAbstractViewTableRecord* record,
                                          OdAuditInfo* auditInfo) {
  OdDbAbstractViewTableRecordImpl::auditRecord(record, auditInfo);
  // This check leaves model-space views alone. A paper-space view with a lens of 35 is reported,
  // and set to 50 if the audit repairs.
  if (!isPaperSpace(this) || m_lensLength == kPaperSpaceLens)
    return;
  OdDbAuditReport report(record, auditInfo, database());
  report.error(report.text(eLensLength, m_lensLength), report.text(eNot, kPaperSpaceLens),
               report.text(eSetTo, kPaperSpaceLens));
  if (report.fix()) {
    // The record must be opened for repair before the field changes. In an audit that does not
    // repair, the stored lens stays, and dxfLensLength still replaces it on output.
    oddbOpenForRepair(record);
    m_lensLength = kPaperSpaceLens;
  }
}

// --- closing ---

void OdDbViewTableRecord::handleClose() {
  OdDbAbstractViewTableRecord::handleClose();
  OdDbDatabase* db = database();
  // A new record counts as changed even if nothing was set on it. Storing a camera link alone does
  // not count, so setCameraId does not by itself lead to another camera update.
  const bool changed =
      isNewObject() || OdDbObjectImpl::getImpl(this)->hasFlag(OdDbObjectImpl::kModified);
  if (!db || !changed || isUndoing() || OdDbDatabaseImpl::isLoading(db))
    return;
  const Impl* impl = static_cast<const Impl*>(OdDbObjectImpl::getImpl(this));
  if (isErased()) {
    // The camera goes with its view. It may have been erased already, and one that cannot be
    // opened is passed over.
    if (!impl->m_cameraId.isNull() && !impl->m_cameraId.isErased()) {
      if (const OdDbObjectPtr camera = impl->m_cameraId.openObjectOrNull(OdDb::kForWrite))
        camera->erase();
    }
    return;
  }
  oddbUpdateViewCamera(this);
}

namespace {

OdDbViewCameraStep g_viewCameraStep = nullptr;

} // namespace

void oddbSetViewCameraStep(OdDbViewCameraStep step) {
  g_viewCameraStep = step;
}

void oddbUpdateViewCamera(OdDbViewTableRecord* view) {
  if (g_viewCameraStep)
    g_viewCameraStep(view);
}
