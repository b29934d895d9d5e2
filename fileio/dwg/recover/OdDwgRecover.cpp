// The recover controller: its class, its start, the recover sequence and the handles that objects
// refer to but the rebuilt object map lacks.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/OdDwgAnonymousBlocks.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "fileio/dwg/recover/OdObjRecoverResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

// clang-format off
constexpr OdDwgRootTableRow oddwgRootTables[kR12SymbolTableCount] = {
    {&OdDbBlockTable::classDescriptor, &OdDbBlockTableRecord::classDescriptor},
    {&OdDbLayerTable::classDescriptor, &OdDbLayerTableRecord::classDescriptor},
    {&OdDbTextStyleTable::classDescriptor, &OdDbTextStyleTableRecord::classDescriptor},
    {&OdDbLinetypeTable::classDescriptor, &OdDbLinetypeTableRecord::classDescriptor},
    {&OdDbViewTable::classDescriptor, &OdDbViewTableRecord::classDescriptor},
    {&OdDbUCSTable::classDescriptor, &OdDbUCSTableRecord::classDescriptor},
    {&OdDbViewportTable::classDescriptor, &OdDbViewportTableRecord::classDescriptor},
    {&OdDbRegAppTable::classDescriptor, &OdDbRegAppTableRecord::classDescriptor},
    {&OdDbDimStyleTable::classDescriptor, &OdDbDimStyleTableRecord::classDescriptor},
    {&OdDbVXTable::classDescriptor, &OdDbVXTableRecord::classDescriptor},
};
// clang-format on

OdDbObjectId& oddwgRootTableId(OdDbDatabase* database, int row) {
  // Returns a reference to the database's own id field, so assigning to the result changes the
  // root table. The row is not checked and must be a valid index of the table.
  return *oddwgR12SymbolTableIds[row](OdDbDatabaseImpl::getImpl(database));
}

namespace {

OdRxObjectPtr newRecover() {
  return OdRxObjectImpl<OdDwgRecover>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgRecover, OdDwgInController, newRecover)

OdDwgRecover::OdDwgRecover() = default;
OdDwgRecover::~OdDwgRecover() = default;

void OdDwgRecover::setAuditInfo(OdAuditInfo* auditInfo) {
  if (!auditInfo)
    throw OdError(eNullObjectPointer);
  // The pointer is kept twice: here for the recover's own findings, and in the base class for the
  // loader. Setting only one would split the reports.
  m_pRecoverInfo = auditInfo;
  OdDwgInController::setAuditInfo(auditInfo);
}

void OdDwgRecover::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  // The wrapper must be in place before the base class starts, so that reading goes through the
  // CRC stream. The null check keeps a second call from wrapping the wrapper.
  if (stream() && m_pCrc.isNull()) {
    m_pCrc = OdStreamWithCrc16::createObject(stream());
    setStream(m_pCrc.get());
  }
  OdDwgInController::startDbLoading(database, meter);
  setRestoreDeferred(true);
  // Audit information has to be set before this call, since fix mode and the starting error count
  // are taken here.
  startRecover(database);
}

// Runs the recover in an order the steps depend on: the file structure fills m_entries, then root
// tables, dictionaries and standard records are secured, and only then are the remaining objects
// read. Without a database it returns at once, with no totals. An OdError that no step handles
// frees the file copy, reports the totals and is passed on.
void OdDwgRecover::endDbLoading() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  try {
    m_objectMapRebuilt = false;
    recoverFileStructure();
    clearTypedIds();
    {
      startProgress(db, message(eRecoveringObjects));
      const OdDwgProgressScope progress(this);
      if (OdDbHostAppProgressMeter* progressMeter = meter())
        progressMeter->setLimit(static_cast<OdInt32>(m_entries.size()));
      recoverRootTables(kR12BlockTable, kR12DimStyleTable);
      recoverDictionaries();
      recoverStandardRecords();
      if (dwgVersion() <= OdDb::kAC1014) {
        // A failure here does not end the recover, but its finding raises errorCount and so
        // selects the repairing branch below.
        try {
          resolveArrowBlockNames(db);
        } catch (const OdError&) {
          reportError(message(eDatabaseHeaderHasErrors), message(eSkip));
        }
      }
      // The count covers everything found up to this point, including errors that object readers
      // reported through the audit information, so a single one is enough to choose the repairs.
      if (errorCount() != 0) {
        // The VX table is kept as it was read, unchecked.
        try {
          oddwgRootTableId(db, kR12VxTable).openObjectOrNull();
        } catch (const OdError&) {
          // Reported by the load.
        }
        loadRemainingEntities();
        repairLayouts();
      } else {
        recoverRootTables(kR12VxTable, kR12VxTable);
        checkRecordClasses(kR12VxTable);
        loadPendingObjects();
      }
      // Has to follow the loading above, because reading objects can still add missing references
      // or supply the objects they name.
      flagMissingReferences();
      resolveEntityChains();
      convertOldPolylines();
      oddbKeepNamedAnonymousBlocks(db);
    }
    if (dwgVersion() <= OdDb::kAC1014)
      oddbReadHeaderRoundTrip(db);
    oddbLoadHeaderVariablesPre2004(db, OdDb::kDwg);
    restoreQueuedProxies();
    // The numbers a rebuilt class list holds no class for go; the classes after them take lower
    // numbers, those their objects are saved with.
    if (m_classesRebuilt)
      oddbDropClassCopies(db);
    reportTotals();
  } catch (const OdError&) {
    releaseFileCopy();
    reportTotals();
    reportInfo(message(eRecoveryFailed_730));
    throw;
  }
}

// The stub gets a resolver that knows the entry by its index, the first entry being 0. Growing
// m_entries leaves indexes valid, but removing or reordering entries would make resolvers read the
// wrong record.
void OdDwgRecover::addEntry(const OdDbObjectId& id, OdUInt64 offset) {
  m_entries.push_back(ObjectMapEntry{id, offset});
  OdDbStub* stub = id.stub();
  const OdRxObjectPtr resolver =
      oddbCreateObjRecoverResolver(database(), static_cast<OdUInt32>(m_entries.size() - 1));
  stub->setObject(resolver.get());
  stub->setFlags(OdDbStub::kLoadPending);
}

// Undoes what addEntry did to the stub; the entry itself stays in m_entries and still counts in
// the totals. A null id is ignored.
void OdDwgRecover::releaseStubObject(const OdDbObjectId& id) {
  if (id.isNull())
    return;
  OdDbStub* stub = id.stub();
  stub->setObject(nullptr);
  stub->clearFlags(OdDbStub::kLoadPending);
}

OdUInt32 OdDwgRecover::readRecordSize(OdStreamBuf* stream) {
  const OdUInt16 first = OdDwgLE::readUInt16(*stream);
  if ((first & 0x8000) == 0)
    return first;
  const OdUInt16 second = OdDwgLE::readUInt16(*stream);
  // The first word holds the low 15 bits: 0x8005 followed by 0x0002 gives 5 + 2 * 32768 = 65541.
  // Bit 15 of the second word is masked off and no third word is read.
  return OdUInt32(first & 0x7FFF) | (OdUInt32(second & 0x7FFF) << 15);
}

OdUInt64 OdDwgRecover::objectsEnd() const {
  return m_objectMapAddress != 0 ? m_objectMapAddress : stream()->length();
}

OdDbObjectId OdDwgRecover::missingReference(const OdDbHandle& handle) {
  OdDbDatabase* db = database();
  // With a handle seed of 0x200, handle 0x1FF is accepted and 0x200 is refused.
  if (!m_objectMapRebuilt || !db || OdUInt64(handle) >= OdUInt64(db->handseed()))
    return OdDbObjectId();
  const OdDbObjectId id = db->getObjectIdByHandle(handle, true);
  m_missingReferences.append(id);
  return id;
}

void OdDwgRecover::flagMissingReferences() {
  for (const OdDbObjectId& id : m_missingReferences) {
    // An empty stub is flagged without an attempt to open it. One that holds something is opened,
    // and flagged only if that yields no object.
    if (!id.stub()->object() || id.openObjectOrNull().isNull())
      id.stub()->setFlags(OdDbStub::kErased);
  }
  m_missingReferences.clear();
}

void OdDwgRecover::convertOldPolylines() {
  // As a normal read of R14 and older files with PLINETYPE 2 does it object by object, once every
  // object is read: a simple or fit-curve 2D polyline becomes a lightweight one under its handle.
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db->appServices();
  if (dwgVersion() > OdDb::kAC1014 || !host || host->getPLINETYPE() != 2)
    return;
  // Ids are gathered first and converted afterwards, because a conversion replaces the object
  // under its handle and must not happen while a block is being iterated.
  OdArray<OdDbObjectId> polylines;
  const OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      if (!OdDb2dPolyline::cast(entities->objectId().openObjectOrNull()).isNull())
        polylines.append(entities->objectId());
    }
  }
  for (const OdDbObjectId& id : polylines) {
    // The try encloses one polyline at a time, so a failure leaves the rest of the list to be
    // converted.
    try {
      const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObjectOrNull(OdDb::kForWrite));
      if (!polyline.isNull())
        OdDb2dPolylineImpl::getImpl(polyline)->convertToLightweight(polyline.get());
    } catch (const OdError&) {
      // A polyline that does not convert stays what it is.
    }
  }
}
