/*
 * Supplies the common behaviour of the DWG and DXF filers and of the controller that drives them
 * through a load or save. The filer functions break compound and optional values down into calls
 * of the basic reads and writes, and pass references and audit queries to the controller if there
 * is one. The controller holds the database, stream and version of the operation. startDbSaving
 * clears the marks on the database's ids; addReference then sets them and queues owned objects,
 * which popTypedId hands out in the order they came.
 */
#include "database/core/values/OdDbFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"

OD_RX_DEFINE_CLASS(OdDbFiler, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbDxfFiler, OdDbFiler, nullptr)

OdDb::DwgVersion OdDbFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  // The maintenance release is optional for the caller. This default answers with the newest
  // version and its maintenance release.
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::kCurrentMaintRelease;
  return OdDb::kCurrentVersion;
}

// A filer may have no controller; getAuditInfo then gives null and addReference does nothing.
OdDbFilerController* OdDbFiler::controller() const {
  return nullptr;
}

void OdDbFiler::setController(OdDbFilerController*) {}

// Seeking and telling are refused by default; a filer with a real position has to provide its own.
void OdDbFiler::seek(OdInt64, OdDb::FilerSeekType) {
  odrxThrowNotApplicable();
}

OdUInt64 OdDbFiler::tell() const {
  odrxThrowNotApplicable();
}

OdAuditInfo* OdDbFiler::getAuditInfo() const {
  OdDbFilerController* filerController = controller();
  return filerController ? filerController->getAuditInfo() : nullptr;
}

// ---------------------------------------------------------------------------------------------

OdInt32 OdDbDwgFiler::readRawInt32() {
  OdUInt8 bytes[4];
  readBytes(bytes, 4);
  // Least significant byte first, whatever the byte order of the machine: 78 56 34 12 (hex) gives
  // 0x12345678. The bytes are widened to unsigned before shifting, so a high byte of 0x80 or more
  // does not shift into a sign bit.
  return OdInt32(OdUInt32(bytes[0]) | OdUInt32(bytes[1]) << 8 | OdUInt32(bytes[2]) << 16 |
                 OdUInt32(bytes[3]) << 24);
}

void OdDbDwgFiler::writeRawInt32(OdInt32 value) {
  // Shifting the unsigned form keeps negative values well defined: -2 is written as FE FF FF FF
  // and readRawInt32 gives -2 again.
  const OdUInt32 bits = OdUInt32(value);
  const OdUInt8 bytes[4] = {OdUInt8(bits), OdUInt8(bits >> 8), OdUInt8(bits >> 16),
                            OdUInt8(bits >> 24)};
  writeBytes(bytes, 4);
}

OdUInt64 OdDbDwgFiler::bitsLeft(RecordPart) const {
  // The largest value stands for "no known limit"; with it, the size test in checkedCount passes
  // for every count that its range test lets through.
  return ~OdUInt64(0);
}

// Checks a count read from a file before the caller relies on it, for instance to size an array.
// With 1000 bits left and at least 8 per item, 125 is accepted and 126 throws.
OdUInt32 OdDbDwgFiler::checkedCount(OdInt64 count, OdUInt32 minBitsPerItem, RecordPart part) const {
  if (count < 0 || count > OdInt64(0x7FFFFFFF))
    throw OdError(eObjectImproperlyRead);
  const OdUInt64 left = bitsLeft(part);
  // Dividing what is left, instead of multiplying the count, cannot overflow. A minimum of 0
  // switches this test off and also keeps the division from being by zero.
  if (minBitsPerItem && OdUInt64(count) > left / minBitsPerItem)
    throw OdError(eObjectImproperlyRead);
  return OdUInt32(count);
}

void OdDbDwgFiler::writeAddress(const void*) {
  odrxThrowNotApplicable();
}

void* OdDbDwgFiler::readAddress() {
  odrxThrowNotApplicable();
}

void OdDbDwgFiler::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  // The reference is only reported here; what it means for the save is decided in the controller's
  // addReference.
  if (OdDbFilerController* filerController = controller())
    filerController->addReference(id, referenceType);
}

// ---------------------------------------------------------------------------------------------

void OdDbDxfFiler::writeResBuf(const OdResBuf& value) {
  // The group code alone picks the getter and the write call, so the buffer must hold a value of
  // the kind its code stands for.
  const int code = value.groupCode();
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    writeString(code, value.getString());
    return;
  case OdDxfValueKind::Boolean:
    writeBool(code, value.getBool());
    return;
  case OdDxfValueKind::Int8:
    writeInt8(code, value.getInt8());
    return;
  case OdDxfValueKind::Int16:
    writeInt16(code, value.getInt16());
    return;
  case OdDxfValueKind::Int32:
    writeInt32(code, value.getInt32());
    return;
  case OdDxfValueKind::Int64:
    writeInt64(code, value.getInt64());
    return;
  case OdDxfValueKind::Real:
    writeDouble(code, value.getDouble());
    return;
  // A buffer holds an angle as a plain double; only the write call differs from that for a real.
  case OdDxfValueKind::Angle:
    writeAngle(code, value.getDouble());
    return;
  case OdDxfValueKind::Point:
    writePoint3d(code, value.getPoint3d());
    return;
  case OdDxfValueKind::Binary: {
    const OdBinaryData& bytes = value.getBinaryChunk();
    writeBinaryChunk(code, bytes.begin(), bytes.length());
    return;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    // The id codes hold an id rather than a handle.
    if (code == -1 || code == -2 || code == 5006)
      writeObjectId(code, value.storedObjectId());
    else
      writeHandle(code, value.getHandle());
    return;
  // Neither the code nor a value is written.
  case OdDxfValueKind::NoValue:
    return;
  }
}

void OdDbDxfFiler::copyItem(OdDbDxfFiler* source) {
  // nextItem yields the group code and the value is read after it, so one call moves exactly one
  // group. The kind is looked up as in writeResBuf, and the read and write calls of a branch must
  // match, or the source would be read as the wrong type.
  const int code = source->nextItem();
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    writeString(code, source->readStringValue());
    return;
  case OdDxfValueKind::Boolean:
    writeBool(code, source->readBool());
    return;
  case OdDxfValueKind::Int8:
    writeInt8(code, source->readInt8());
    return;
  case OdDxfValueKind::Int16:
    writeInt16(code, source->readInt16());
    return;
  case OdDxfValueKind::Int32:
    writeInt32(code, source->readInt32());
    return;
  case OdDxfValueKind::Int64:
    writeInt64(code, source->readInt64());
    return;
  case OdDxfValueKind::Real:
    writeDouble(code, source->readDouble());
    return;
  case OdDxfValueKind::Angle:
    writeAngle(code, source->readAngle());
    return;
  case OdDxfValueKind::Point: {
    OdGePoint3d point;
    source->readPoint3d(point);
    writePoint3d(code, point);
    return;
  }
  case OdDxfValueKind::Binary: {
    OdBinaryData bytes;
    source->readBinaryChunk(bytes);
    writeBinaryArray(code, bytes);
    return;
  }
  // Every handle-like kind is copied as an object id, with no distinction by code as in
  // writeResBuf.
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    writeObjectId(code, source->readObjectId());
    return;
  // The group is dropped: its code has been taken from the source, but nothing is read or written
  // for it.
  case OdDxfValueKind::NoValue:
    return;
  }
}

OdUInt64 OdDbDxfFiler::lineNumber() const {
  // Zero for a filer that does not count lines.
  return 0;
}

void OdDbDxfFiler::setLineNumber(OdUInt64) {}

void OdDbDxfFiler::dxfHookB() {}

// The text is widened and takes the path of ordinary strings; readNarrowString converts the other
// way after reading.
void OdDbDxfFiler::writeNarrowString(int groupCode, const OdAnsiString& value) {
  writeString(groupCode, OdString(value));
}

void OdDbDxfFiler::readNarrowString(OdAnsiString& value) {
  OdString text;
  readString(text);
  value = text;
}

void OdDbDxfFiler::writeSubclassMarker(const OdString& subClassName) {
  // In DXF, group 100 opens the data of a subclass; readers look for it with atSubclassData.
  writeString(100, subClassName);
}

// The rule for this whole family: a value equal to its default is left out unless the filer asks
// for defaults too. The reader must therefore start from the same default, because a missing group
// tells it nothing. With default 1, the value 1 is omitted and 0 is written.
void OdDbDxfFiler::writeBoolUnlessDefault(int groupCode, bool value, bool defaultValue) {
  if (OdUInt8(value) != OdUInt8(defaultValue) || includesDefaultValues())
    writeBool(groupCode, value);
}

void OdDbDxfFiler::writeInt8UnlessDefault(int groupCode, OdInt8 value, OdInt8 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeInt8(groupCode, value);
}

void OdDbDxfFiler::writeUInt8UnlessDefault(int groupCode, OdUInt8 value, OdUInt8 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeUInt8(groupCode, value);
}

void OdDbDxfFiler::writeInt16UnlessDefault(int groupCode, OdInt16 value, OdInt16 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeInt16(groupCode, value);
}

void OdDbDxfFiler::writeUInt16UnlessDefault(int groupCode, OdUInt16 value, OdUInt16 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeUInt16(groupCode, value);
}

void OdDbDxfFiler::writeInt32UnlessDefault(int groupCode, OdInt32 value, OdInt32 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeInt32(groupCode, value);
}

void OdDbDxfFiler::writeUInt32UnlessDefault(int groupCode, OdUInt32 value, OdUInt32 defaultValue) {
  if (value != defaultValue || includesDefaultValues())
    writeUInt32(groupCode, value);
}

void OdDbDxfFiler::writeAngleUnlessDefault(int groupCode, double value, double defaultValue,
                                           int precision) {
  // The comparison is exact: 0.1 + 0.2 is not equal to a default of 0.3 and is written.
  if (value != defaultValue || includesDefaultValues())
    writeAngle(groupCode, value, precision);
}

void OdDbDxfFiler::writeDoubleUnlessDefault(int groupCode, double value, double defaultValue,
                                            int precision) {
  if (value != defaultValue || includesDefaultValues())
    writeDouble(groupCode, value, precision);
}

void OdDbDxfFiler::writeVector3dUnlessDefault(int groupCode, const OdGeVector3d& value,
                                              const OdGeVector3d& defaultValue, int precision) {
  // Vectors and points are compared within the global tolerance, unlike the single numbers above.
  // A value that differs by less is left out, and a reader then ends up with the default itself.
  if (!value.isEqualTo(defaultValue, OdGeContext::tol) || includesDefaultValues())
    writeVector3d(groupCode, value, precision);
}

void OdDbDxfFiler::writePoint2dUnlessDefault(int groupCode, const OdGePoint2d& value,
                                             const OdGePoint2d& defaultValue, int precision) {
  if (!value.isEqualTo(defaultValue, OdGeContext::tol) || includesDefaultValues())
    writePoint2d(groupCode, value, precision);
}

void OdDbDxfFiler::writePoint3dUnlessDefault(int groupCode, const OdGePoint3d& value,
                                             const OdGePoint3d& defaultValue, int precision) {
  if (!value.isEqualTo(defaultValue, OdGeContext::tol) || includesDefaultValues())
    writePoint3d(groupCode, value, precision);
}

void OdDbDxfFiler::writeObjectIdOptional(int groupCode, const OdDbObjectId& value) {
  // The null id acts as the default, so there is no parameter for it.
  if (!value.isNull() || includesDefaultValues())
    writeObjectId(groupCode, value);
}

void OdDbDxfFiler::writeStringUnlessEmpty(int groupCode, const OdString& value) {
  // As for ids, with the empty string as the default.
  if (!value.isEmpty() || includesDefaultValues())
    writeString(groupCode, value);
}

void OdDbDxfFiler::writeBinaryArray(int groupCode, const OdBinaryData& bytes) {
  writeBinaryChunk(groupCode, bytes.begin(), bytes.length());
}

// Returns the text by value, so that a read can stand directly as an argument, as in copyItem.
OdString OdDbDxfFiler::readStringValue() {
  OdString value;
  readString(value);
  return value;
}

// ---------------------------------------------------------------------------------------------

OD_RX_DEFINE_CLASS(OdDbFilerController, OdRxObject, nullptr)

bool oddbIsFileFiler(const OdDbDwgFiler* filer) {
  // No filer counts as not being a file filer.
  return filer && filer->filerType() == OdDb::kFileFiler;
}

bool oddbIsFileFiler(const OdDbDxfFiler* filer) {
  return filer && filer->filerType() == OdDb::kFileFiler;
}

// Removes the marks left by an earlier save. Without this, addReference would take an owned object
// marked then for already handled, and would not queue it in the new save.
void oddbClearIdMarks(OdDbDatabase* database) {
  if (!database)
    return;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->m_pObjectMap;
  // A database without an object map has no ids to clear.
  if (!map)
    return;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
    it.stub()->clearFlags(OdDbStub::kWritten | OdDbStub::kHardPointerTarget);
}

OdDbFilerController::OdDbFilerController()
    : m_version(OdDb::kCurrentVersion), m_maintenance(OdDb::kCurrentMaintRelease) {}

OdDbFilerController::~OdDbFilerController() = default;

// By default a controller cannot load objects on a thread and says so by its result, without
// throwing.
OdResult OdDbFilerController::loadObjectInThread(OdSmartPtr<OdDbObject>&, OdRxObject*, OdInt32) {
  return eUnsupportedMethod;
}

void OdDbFilerController::loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64) {
  // The caller's pointer is released, so it does not go on holding an earlier object as if that
  // had been loaded.
  result.release();
}

void OdDbFilerController::setStream(OdStreamBuf* stream) {
  // Setting the stream already held changes nothing.
  if (m_pStream.get() != stream)
    m_pStream = stream;
}

void OdDbFilerController::setStreamAndPreview(OdStreamBuf* stream, OdDbPreviewData* preview) {
  setStream(stream);
  m_pPreview = preview;
}

void OdDbFilerController::readPreviewImage(OdDbPreviewData*) {}

// The base controller has no file format of its own, so writing and auditing throw, while the
// optional steps around them do nothing.
void OdDbFilerController::writeDatabase(OdDbDatabase*) {
  throw OdError(eNotApplicable);
}

void OdDbFilerController::loadPreviewImage(OdDbPreviewData*) {}

void OdDbFilerController::setDxfFormat(bool, int) {}

// Without a database there is no report to enter the entity in, and the call has no effect.
void OdDbFilerController::noteEntityNotSaved(const OdDbObject* entity) {
  if (m_pDatabase)
    oddbNotSavedReport(m_pDatabase).add(entity, OdDbNotSavedReport::kNoForm);
}

void OdDbFilerController::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  m_pDatabase = database;
  // A null meter keeps the one set before, whereas the database is replaced even by null.
  if (meter)
    m_pProgressMeter = meter;
  if (database) {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
    // The database learns its controller before paging is set up, so that initPaging already finds
    // it there.
    dbImpl->m_pFilerController = this;
    dbImpl->initPaging();
  }
}

void OdDbFilerController::endDbLoading() {}

OdRxObjectPtr OdDbFilerController::newUnloadResolver(const OdDbObjectId& /*id*/,
                                                     OdUInt64 /*position*/, OdGsCache* /*gsNode*/,
                                                     void* /*extra*/) const {
  return OdRxObjectPtr();
}

// Prepares a save. The version is taken from the database and replaces one given earlier through
// setDwgVersion. The stream should be set beforehand, since the progress message takes the file
// name from it.
void OdDbFilerController::startDbSaving(OdDbDatabase* database) {
  OdDb::MaintReleaseVer maintenance = 0;
  m_version = database->version(&maintenance);
  m_maintenance = maintenance;
  m_pDatabase = database;
  // Has to come before the first addReference of the save, which relies on clean marks.
  oddbClearIdMarks(database);
  // A save without a stream shows an empty name.
  const OdString name = m_pStream.isNull() ? OdString() : m_pStream->fileName();
  startProgress(database, oddbFormatMessage(database->appServices(), eSavingTo, name));
}

void OdDbFilerController::endDbSaving() {
  // Solid-model data that the objects put into the data storage for this save goes again.
  if (m_pDatabase)
    OdDbDatabaseImpl::getImpl(m_pDatabase)->endAsmDataForSave();
  // Ends the progress begun in startDbSaving, also when there is no database.
  stopProgress();
}

bool OdDbFilerController::supportsPartialLoading() const {
  return true;
}

void OdDbFilerController::auditDatabase(OdDbDatabase*, OdAuditInfo*) {
  throw OdError(eNotApplicable);
}

void OdDbFilerController::auditObjects(const OdDbObjectId&, OdAuditInfo*, OdDbDwgFiler*) {
  throw OdError(eNotApplicable);
}

void OdDbFilerController::setPassword(const OdString&) {}

void OdDbFilerController::loadDbHeader(OdSmartPtr<OdDbDatabase>& result, OdDbHostAppServices*) {
  result.release();
}

void OdDbFilerController::setAuditInfo(OdAuditInfo* auditInfo) {
  m_pAuditInfo = auditInfo;
}

OdAuditInfo* OdDbFilerController::getAuditInfo() const {
  return m_pAuditInfo;
}

OdDb::DwgVersion OdDbFilerController::dwgVersion(OdDb::MaintReleaseVer* maintRelease) const {
  // Gives the pair set by the constructor, setDwgVersion or startDbSaving.
  if (maintRelease)
    *maintRelease = m_maintenance;
  return static_cast<OdDb::DwgVersion>(m_version);
}

void OdDbFilerController::setDwgVersion(OdDb::DwgVersion version,
                                        OdDb::MaintReleaseVer maintRelease) {
  m_version = version;
  m_maintenance = maintRelease;
}

// Adds to the back of the queue that popTypedId empties from the front. The lock lets several
// threads use the queue at once.
void OdDbFilerController::appendTypedId(const OdDbObjectId& id, OdInt32 type) {
  OdMutexAutoLock lock(m_typedIdLock);
  m_typedIds.push_back(OdDbTypedId{id, type});
}

// The restore list has a lock of its own, so it does not hold up users of the typed ids.
void OdDbFilerController::appendRestoreId(const OdDbObjectId& id) {
  OdMutexAutoLock lock(m_restoreLock);
  m_restoreIds.push_back(id);
}

// Takes the whole list and leaves an empty one behind in one locked step. The caller can work
// through the ids without the lock; ids appended meanwhile wait for the next call.
std::vector<OdDbObjectId> OdDbFilerController::takeRestoreIds() {
  OdMutexAutoLock lock(m_restoreLock);
  std::vector<OdDbObjectId> result;
  result.swap(m_restoreIds);
  return result;
}

bool OdDbFilerController::popTypedId(OdDbTypedId& result) {
  OdMutexAutoLock lock(m_typedIdLock);
  // The test and the removal share one lock, so two threads cannot take the same entry. When the
  // queue is empty, `result` is left unchanged.
  if (m_typedIds.empty())
    return false;
  result = m_typedIds.front();
  m_typedIds.pop_front();
  return true;
}

void OdDbFilerController::clearTypedIds() {
  OdMutexAutoLock lock(m_typedIdLock);
  m_typedIds.clear();
}

// Turns a filed reference into marks on the id and, for owned objects, into an entry in the queue.
// If a block's entity is filed by its owner twice, the first call queues and marks it, and the
// second finds the mark and stops.
void OdDbFilerController::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  switch (referenceType) {
  // A hard pointer only marks its target and queues nothing; a null id is passed over.
  case OdDb::kHardPointerRef:
    if (!id.isNull())
      id.stub()->setFlags(OdDbStub::kHardPointerTarget);
    break;
  case OdDb::kSoftOwnershipRef:
  case OdDb::kHardOwnershipRef:
    if (id.isErased() || id.stub()->hasFlag(OdDbStub::kWritten))
      break;
    // The queue can be switched off or left unused in multithreaded work; the id is marked as
    // written all the same.
    if (!m_noOwnedQueue && !m_multiThreadedActive)
      appendTypedId(id, referenceType);
    id.stub()->setFlags(OdDbStub::kWritten);
    break;
  // Soft pointers leave no trace.
  default:
    break;
  }
}

OdSmartPtr<OdDbObject> OdDbFilerController::loadObject() {
  return OdSmartPtr<OdDbObject>();
}

bool OdDbFilerController::isRecovering() const {
  return false;
}

void OdDbFilerController::addLoadResolver(DxfLoadResolver* resolver) {
  // Nothing is collected here, so the resolver runs at once; OdDbDxfLoader overrides this to keep
  // it until loading ends.
  if (resolver)
    resolver->resolve();
}

OdDbObjectId OdDbFilerController::dxfLoaderObjectId() const {
  return OdDbObjectId();
}

void OdDbFilerController::requestOwnerRepair(const OdDbObjectId&) {}

OdDbHostAppProgressMeter* OdDbFilerController::progressMeter() const {
  // The meter last given to startDbLoading with a non-null value, unless it was set elsewhere.
  return m_pProgressMeter;
}
