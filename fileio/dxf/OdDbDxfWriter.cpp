/*
 * Writes a database out as DXF, section by section, through a filer that produces the text or
 * binary form. The writer and its filer point at each other: the writer sends groups to the filer
 * and is set as the filer's controller, and object ids that get reported back collect in one
 * shared list. That list starts with the named objects dictionary, grows while earlier sections
 * are written and is drained by the OBJECTS section, so OBJECTS has to come after them. The
 * filer's release number decides which sections, tables and groups appear. Event reactors hear of
 * the start and of either the end or the abandonment of the save.
 */
#include "fileio/dxf/OdDbDxfWriter.h"

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/base/OdDbEntity.h"
#include "fileio/dwg/ds/OdDsObjects.h"
#include "fileio/dwg/r12/OdDwgR12FileWriter.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

// Largest number of bitmap bytes put into one group 310.
constexpr OdUInt32 kThumbnailChunk = 127;
// A class with this item id gets 1 in group 281 of its CLASS entry; other classes get 0.
constexpr OdUInt32 kEntityClassItem = 0x1F2;
// Releases up to this one keep model and paper space out of BLOCKS and paper space out of
// ENTITIES.
constexpr OdInt32 kLastReleaseWithoutLayoutBlocks = 13;

// Tells the event reactors that a DXF save started; when it goes, that it ended or, while the
// save is still pending, that it was abandoned.
class DxfWriteEventScope {
public:
  // If a reactor throws here, construction fails and the destructor does not run, so neither an
  // end nor an abort event follows.
  explicit DxfWriteEventScope(OdDbDatabase* database)
      : m_pDatabase(database), m_pEvent(odrxGetEventImpl()) {
    if (!m_pEvent.isNull())
      m_pEvent->fireDxfOutBegin(m_pDatabase);
  }
  ~DxfWriteEventScope() {
    if (m_pEvent.isNull())
      return;
    // Destructors are noexcept by default, so an exception leaving this one would end the program,
    // even when the scope closes because of an earlier error.
    try {
      if (m_pending)
        m_pEvent->fireDxfOutAbort(m_pDatabase);
      else
        m_pEvent->fireDxfOutEnd(m_pDatabase);
    } catch (...) {
      // A reactor failing on the way out cannot undo the write.
    }
  }
  // Not copyable, since a second instance would fire the closing event a second time.
  DxfWriteEventScope(const DxfWriteEventScope&) = delete;
  DxfWriteEventScope& operator=(const DxfWriteEventScope&) = delete;

  // To be called once nothing that can fail is left; leaving the scope before that counts as an
  // abort.
  void finished() { m_pending = false; }

private:
  // Starts out true, so an exception at any point of the save is reported as an abort without
  // extra handling.
  bool m_pending = true;
  OdDbDatabase* m_pDatabase;
  OdRxEventImplPtr m_pEvent;
};

OdRxObjectPtr newWriter() {
  return OdRxObjectImpl<OdDbDxfWriter>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDxfWriter, OdDbFilerController, newWriter)

OdRxObjectPtr OdDbDxfWriter::pseudoConstructor() {
  return newWriter();
}

OdDbDxfWriter::OdDbDxfWriter() = default;

// The filer may live longer than this writer, so its link back is cleared here. The link is left
// alone when another controller has taken the filer over meanwhile.
OdDbDxfWriter::~OdDbDxfWriter() {
  if (!m_pFiler.isNull() && m_pFiler->controller() == this)
    m_pFiler->setController(nullptr);
}

// Detaches the old filer before attaching the new one, so that a replaced filer no longer reports
// to this writer. Passing null leaves the writer without a filer, and writeDatabase then falls
// back to a text one.
void OdDbDxfWriter::setFiler(OdDbDxfFiler* filer) {
  if (!m_pFiler.isNull() && m_pFiler->controller() == this)
    m_pFiler->setController(nullptr);
  m_pFiler = filer;
  if (filer)
    filer->setController(this);
}

// Replaces the current filer. The precision matters for text output only; the binary branch
// ignores it.
void OdDbDxfWriter::setDxfFormat(bool binary, int precision) {
  if (!binary) {
    const OdDbAsciiDxfFilerImplPtr text = oddbCreateAsciiDxfFiler();
    text->setPrecision(precision);
    setFiler(text.get());
    return;
  }
  // The binary filer comes with its own module.
  const OdRxObjectPtr made = odrxCreateObjectByClassName(OdString(u"OdDbBinaryDxfFilerImpl"));
  const OdDbDxfFilerPtr binaryFiler = OdDbDxfFiler::cast(made.get());
  // Thrown before setFiler is reached, so a failed switch to binary keeps the filer that was set
  // before.
  if (binaryFiler.isNull())
    throw OdError(eNotInitializedYet);
  setFiler(binaryFiler.get());
}

// Collects the objects that OBJECTS has to write. Ownership references alone count: a pointer
// reference names an object that its own owner will report, and following it here would list that
// object again.
void OdDbDxfWriter::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  if ((referenceType == OdDb::kSoftOwnershipRef || referenceType == OdDb::kHardOwnershipRef) &&
      !id.isErased())
    m_ownershipIds.append(id);
}

// Opens a section with groups 0 and 2; each call needs a matching endSection once the content is
// written.
void OdDbDxfWriter::beginSection(const OdChar* name) {
  m_pFiler->writeString(0, OdString(u"SECTION"));
  m_pFiler->writeString(2, OdString(name));
}

void OdDbDxfWriter::endSection() {
  m_pFiler->writeString(0, OdString(u"ENDSEC"));
}

// Runs the whole save in file order. A null database is refused before the event scope exists, so
// reactors hear nothing of it. Any later exception leaves through the scope and is reported as an
// abort.
void OdDbDxfWriter::writeDatabase(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  DxfWriteEventScope events(database);
  if (m_pFiler.isNull())
    setDxfFormat(false, OdDbAsciiDxfFilerImpl::kDefaultPrecision);
  startDbSaving(database);
  // Proxies name their class by its number in the class list.
  if (m_pFiler->dwgVersion() > OdDb::kAC1009)
    oddbListProxyClasses(database);
  // Cleared so that a second save with the same writer does not carry over ids from the first.
  // This has to happen before any section is written, because ids reported from then on belong to
  // this save.
  m_ownershipIds.clear();
  m_ownershipIds.append(database->getNamedObjectsDictionaryId());
  const OdDb::DwgVersion version = m_pFiler->dwgVersion();

  // The handle seed the header gives lies above every handle the file holds.
  makeBlockBrackets();
  writeHeaderSection();
  if (version > OdDb::kAC1009)
    writeClassesSection();
  writeTablesSection();
  // R12 files hold one paper space: the entities of the layouts the save conversion dropped are
  // reported as not saved, with those no block holds.
  if (version <= OdDb::kAC1009)
    oddwgNoteEntitiesOutsideBlocks(*this);
  writeBlocksSection();
  writeEntitiesSection();
  if (version >= OdDb::kAC1012) {
    writeObjectsSection();
    if (version >= OdDb::kAC1015)
      writeThumbnailSection();
  }
  // The section is left out altogether when there is no ASM data to store, even if the release
  // supports it.
  if (version >= OdDb::kAC1027 && !OdDbDatabaseImpl::getImpl(database)->asmDataIsEmpty())
    writeAcDsDataSection();
  m_pFiler->writeString(0, OdString(u"EOF"));
  endDbSaving();
  // Comes last, after endDbSaving, so a failure there still counts as an abandoned save.
  events.finished();
}

// ---------------------------------------------------------------------------------------------
// CLASSES

void OdDbDxfWriter::writeClassesSection() {
  // Entries come out in ascending dictionary id. Without a class dictionary the section is still
  // written, but empty.
  beginSection(u"CLASSES");
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database())->m_pClassesDictionary.get();
  const OdUInt32 count = classes ? classes->entryCount() : 0;
  for (OdUInt32 index = 0; index < count; ++index) {
    const OdRxObjectPtr entry = classes->getById(index);
    auto* stored = dynamic_cast<OdRxClass*>(entry.get());
    if (stored)
      writeClassEntry(oddbProxyClassOf(stored));
  }
  endSection();
}

void OdDbDxfWriter::writeClassEntry(OdRxClass* descriptor) {
  const OdDb::DwgVersion version = m_pFiler->dwgVersion();
  OdUInt32 proxyFlags = descriptor->proxyFlags();
  // Releases after kAC1012 are written without bit 0x8000: flags of 0x8401 become 0x0401, while
  // for kAC1012 they stay 0x8401.
  if (version > OdDb::kAC1012)
    proxyFlags &= ~0x8000u;
  m_pFiler->writeString(0, OdString(u"CLASS"));
  m_pFiler->writeString(1, descriptor->dxfClassName());
  m_pFiler->writeString(2, descriptor->name());
  m_pFiler->writeString(3, descriptor->applicationName());
  m_pFiler->writeInt32(90, OdInt32(proxyFlags));
  if (version >= OdDb::kAC1018)
    m_pFiler->writeInt32(91, descriptor->getReferenceCount());
  m_pFiler->writeInt8(280, oddbClassIsZombie(descriptor) ? 1 : 0);
  m_pFiler->writeInt8(281, oddbClassItemId(descriptor) == kEntityClassItem ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// TABLES, BLOCKS, ENTITIES

void OdDbDxfWriter::writeTablesSection() {
  OdDbDatabase* db = database();
  const OdDb::DwgVersion version = m_pFiler->dwgVersion();
  struct Table {
    OdDbObjectId id;
    // Lowest release number for which the table is written; 0 means no limit. The block table,
    // with 17, is left out at 16 and written at 17.
    int first;
  };
  const Table tables[] = {
      {db->getViewportTableId(), 12}, {db->getLinetypeTableId(), 0},  {db->getLayerTableId(), 0},
      {db->getTextStyleTableId(), 0}, {db->getViewTableId(), 0},      {db->getUCSTableId(), 12},
      {db->getRegAppTableId(), 14},   {db->getDimStyleTableId(), 14}, {db->getBlockTableId(), 17},
  };
  beginSection(u"TABLES");
  for (const Table& table : tables) {
    if (version < table.first)
      continue;
    const OdDbObjectPtr object = table.id.openObjectOrNull();
    if (object.isNull())
      continue;
    OdDbSymbolTable::castChecked(object.get())->writeDxf(m_pFiler.get());
  }
  endSection();
}

// Writes the entities of one block in iterator order, without the block's begin and end. A block
// or entity that cannot be opened is skipped and the save goes on.
void OdDbDxfWriter::writeBlockEntities(const OdDbObjectId& blockId) {
  const OdDbObjectPtr object = blockId.openObjectOrNull();
  if (object.isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(object.get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->objectId().openObjectOrNull();
    if (!entity.isNull())
      entity->writeDxf(m_pFiler.get());
  }
}

// Asked by both makeBlockBrackets and writeBlocksSection, so the two always pick the same blocks.
// Were they to differ, a begin or end object could first be made after the header was written.
// Model and paper space are refused at release 13 and accepted at 14; other blocks always pass.
bool OdDbDxfWriter::writesBlock(const OdDbObjectId& recordId) const {
  OdDbDatabase* db = database();
  const bool layout = recordId == db->getModelSpaceId() || recordId == db->getPaperSpaceId();
  return !layout || m_pFiler->dwgVersion() > kLastReleaseWithoutLayoutBlocks;
}

void OdDbDxfWriter::makeBlockBrackets() {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database()->getBlockTableId().openObjectOrNull().get());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    if (!writesBlock(it->getRecordId()))
      continue;
    const OdDbBlockTableRecordPtr record =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull().get());
    if (record.isNull())
      continue;
    // The returned objects are dropped on purpose: the calls are made so that the begin and end
    // objects exist before the header states its handle seed.
    record->openBlockBegin();
    record->openBlockEnd();
  }
}

void OdDbDxfWriter::writeBlocksSection() {
  OdDbDatabase* db = database();
  const OdDbObjectId modelSpace = db->getModelSpaceId();
  const OdDbObjectId paperSpace = db->getPaperSpaceId();
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::castChecked(db->getBlockTableId().openObjectOrThrow(OdDb::kForRead).get());
  beginSection(u"BLOCKS");
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbObjectId recordId = it->getRecordId();
    const bool layout = recordId == modelSpace || recordId == paperSpace;
    if (!writesBlock(recordId))
      continue;
    const OdDbBlockTableRecordPtr record =
        OdDbBlockTableRecord::castChecked(recordId.openObjectOrThrow(OdDb::kForRead).get());
    const OdDbObjectPtr begin = record->openBlockBegin();
    if (begin.isNull())
      throw OdError(eNullObjectPointer);
    OdDbEntity::castChecked(begin.get())->writeDxf(m_pFiler.get());
    // Model and paper space get only their begin and end here, since their entities go to ENTITIES
    // and would otherwise appear twice. Blocks from external or overlay references are also
    // written without content. Further layouts match neither id, so their entities are written
    // here like those of an ordinary block.
    if (!layout && !record->isFromExternalReference() && !record->isFromOverlayReference())
      writeBlockEntities(recordId);
    const OdDbObjectPtr end = record->openBlockEnd();
    if (end.isNull())
      throw OdError(eNullObjectPointer);
    end->writeDxf(m_pFiler.get());
  }
  endSection();
}

void OdDbDxfWriter::writeEntitiesSection() {
  OdDbDatabase* db = database();
  beginSection(u"ENTITIES");
  writeBlockEntities(db->getModelSpaceId());
  if (m_pFiler->dwgVersion() > kLastReleaseWithoutLayoutBlocks)
    writeBlockEntities(db->getPaperSpaceId());
  endSection();
}

// ---------------------------------------------------------------------------------------------
// OBJECTS, THUMBNAILIMAGE, ACDSDATA

void OdDbDxfWriter::writeObjectsSection() {
  beginSection(u"OBJECTS");
  // Ids the objects' records add during the walk are written too.
  for (OdUInt32 index = 0; index < m_ownershipIds.length(); ++index) {
    const OdDbObjectPtr object = m_ownershipIds[index].openObjectOrNull();
    if (!object.isNull())
      object->writeDxf(m_pFiler.get());
  }
  endSection();
}

void OdDbDxfWriter::writeThumbnailSection() {
  const OdDbPreviewData* preview = previewData();
  // Without a bitmap the section is omitted, not written empty.
  if (!preview || preview->m_bmp.isEmpty())
    return;
  const OdBinaryData& bitmap = preview->m_bmp;
  beginSection(u"THUMBNAILIMAGE");
  m_pFiler->writeInt32(90, OdInt32(bitmap.length()));
  // Group 90 has given the total size, and the bytes follow in pieces. A bitmap of 300 bytes gives
  // chunks of 127, 127 and 46; the minimum keeps the last one from reading past the end.
  for (OdUInt32 at = 0; at < bitmap.length(); at += kThumbnailChunk)
    m_pFiler->writeBinaryChunk(310, bitmap.asArrayPtr() + at,
                               std::min(kThumbnailChunk, bitmap.length() - at));
  endSection();
}

void OdDbDxfWriter::writeAcDsDataSection() {
  OdDbDatabase* db = database();
  // Called before the storage is read, so that the loops below see the schemas and data as
  // prepared for this save.
  odDsPrepareForSave(db);
  const OdDbDataStorage& storage = OdDbDatabaseImpl::getImpl(db)->dataStorage();
  beginSection(u"ACDSDATA");
  m_pFiler->writeInt16(70, 2);
  m_pFiler->writeInt16(71, 2);
  for (const OdRxObjectPtr& schema : storage.m_schemas) {
    m_pFiler->writeString(0, OdString(u"ACDSSCHEMA"));
    OdDs::Schema::castChecked(schema.get())->writeDxf(m_pFiler.get());
  }
  // Each stored entry, a handle with its bytes, is wrapped in a temporary record that does the
  // writing. Records follow the schemas.
  for (const auto& [handle, bytes] : storage.m_asmData) {
    const OdDs::RecordPtr record = OdDs::newAsmDataRecord(handle, bytes);
    m_pFiler->writeString(0, OdString(u"ACDSRECORD"));
    record->writeDxf(m_pFiler.get());
  }
  endSection();
}
