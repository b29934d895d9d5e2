/*
 * Loads a DWG 2004 drawing from its paged container: the fixed header and the masked header block
 * lead to the page map and the section map, and each named section is then made the current stream
 * for an inherited reading step. loadDrawing keeps a strict order (object map, objects stream,
 * classes, header variables, then the remaining parts), because later steps use what earlier ones
 * set. With an audit present, damaged parts are reported and rebuilt where possible; on a plain
 * load, damage to a required part ends it. The objects stream and its CRC wrapper stay held after
 * loadDrawing, for single-object loads, page release and the cursors of the loading threads.
 */
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"

#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>

namespace {

OdRxObjectPtr newLoader() {
  return OdRxObjectImpl<OdDwgR18FileLoader>::createObject();
}

// The header block starts at this same offset, so the two reads in readFileHeader meet without
// overlapping.
constexpr OdUInt32 kFixedHeaderSize = 0x80;
constexpr OdUInt32 kReadPreviewOption = OdDbDatabaseImpl::kReadPreview;
// The VBA project's bytes follow a 16-byte head.
constexpr OdUInt64 kVbaProjectHead = 16;

// Puts the value together low byte first, whatever the byte order of the host.
OdUInt16 readShort(OdStreamBuf& stream) {
  OdUInt8 bytes[2];
  stream.getBytes(bytes, 2);
  return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
}

// Each section is a stream of its own, so its locator starts at 0 and not at a file offset. The
// locator's size has 32 bits: a longer section is clamped to 0xFFFFFFFF instead of wrapping to a
// small size.
OdDwgFileSectionsInfo::Locator wholeSection(OdStreamBuf* section) {
  return {0, static_cast<OdUInt32>(std::min<OdUInt64>(section->length(), 0xFFFFFFFFu))};
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR18FileLoader, OdDwgFileLoader, newLoader)

OdDwgR18FileLoader::R18MTContext::R18MTContext(OdInt32 threadCount)
    : CursorMTContext(threadCount), m_scratch(static_cast<std::size_t>(std::max(threadCount, 0))),
      m_engines(static_cast<std::size_t>(std::max(threadCount, 0))) {}

OdDwgR18FileLoader::OdDwgR18FileLoader() {
  // The offsets end up in m_recordOffsets, which loadDrawing moves into the objects section as its
  // read plan.
  m_gatherRecordOffsets = true;
}
OdDwgR18FileLoader::~OdDwgR18FileLoader() = default;

void OdDwgR18FileLoader::setPassword(const OdString& password) {
  protectionData().m_password = password;
}

// A missing section and an empty one give the same null, so callers need a single test before they
// read.
OdDwgR18PagedStream* OdDwgR18FileLoader::nonEmptySection(const OdChar* name) const {
  OdDwgR18PagedStream* section = findSection(OdString(name));
  return section && section->length() != 0 ? section : nullptr;
}

// Keeps stream() and m_pCrcStream in step: the wrapper is either the current stream or null, so no
// wrapper of an earlier section stays behind. A caller learns whether the section was wrapped by
// comparing the result with the section it passed.
OdStreamBufPtr OdDwgR18FileLoader::makeCurrent(OdStreamBuf* section, bool checked) {
  section->rewind();
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  if (checked && host && host->wrapStreamsWithCrc()) {
    m_pCrcStream = OdStreamWithCrc16::createObject(section);
    setStream(m_pCrcStream.get());
  } else {
    m_pCrcStream.release();
    setStream(section);
  }
  return stream();
}

void OdDwgR18FileLoader::makeFileCurrent() {
  m_pCrcStream.release();
  setStream(fileStream());
}

void OdDwgR18FileLoader::dataPageDamaged(const OdDwgR18PagedStream& section,
                                         const OdDwgR18PageRecord& record, OdUInt64 fileOffset,
                                         const OdString& damage) {
  // A header page whose data decodes is read as a header whose CRC fails: the variables the
  // damage spares are kept.
  if (getAuditInfo() && section.sectionName() == OdString(u"AcDb:Header") &&
      damage == OdString(OdDwgR18PagedStream::kChecksumMismatch)) {
    reportSectionDamage(section.sectionName().wideChars(), eRecover,
                        describePage(section, record, fileOffset) + OdString(u": ") + damage);
    return;
  }
  if (!getAuditInfo() || section.sectionName() != OdString(u"AcDb:AcDbObjects")) {
    // Set on a plain load only. loadDrawing clears it again when it finds that the drawing can do
    // without its data storage.
    m_damageEndsRead = !getAuditInfo();
    OdDwgR18FileController::dataPageDamaged(section, record, fileOffset, damage);
    return;
  }
  // Pages are told apart by file offset. A page that fails again on a later read returns here
  // without a second report, and the read still goes on with what the page gives.
  if (std::find(m_reportedPages.begin(), m_reportedPages.end(), fileOffset) !=
      m_reportedPages.end())
    return;
  m_reportedPages.push_back(fileOffset);
  reportSectionDamage(section.sectionName().wideChars(), eRecover,
                      describePage(section, record, fileOffset) + OdString(u": ") + damage);
}

// Each part is found through the one before: the header block gives the address of the page map
// and the id of the section map's page, and the page map turns that id into an offset. The
// security data comes last because it is itself a named section.
void OdDwgR18FileLoader::readFileHeader() {
  // The loader's own CRC wrapper of the file is not used: the container checks its pages.
  OdStreamBufPtr file = m_pCrcStream.isNull() ? OdStreamBufPtr(stream())
                                              : OdStreamBufPtr(m_pCrcStream->wrappedStream());
  m_pCrcStream.release();
  // Has to come before the header block and the maps are handled, as the controller reads its
  // pages through this stream and not through the current one.
  setFileStream(file);
  setStream(file);
  file->seek(0, OdSeek::kFromStart);
  std::array<OdUInt8, kFixedHeaderSize> head{};
  file->getBytes(head.data(), kFixedHeaderSize);
  const OdUInt8 maintenance = head[0x0B];
  setDwgVersion(dwgVersion(), maintenance);
  m_imageAddress = static_cast<OdInt32>(OdDwgLE::getUInt32(&head[0x0D]));
  protectionData().m_flags = OdDwgLE::getUInt32(&head[0x18]);
  m_summaryInfoAddress = OdDwgLE::getUInt32(&head[0x20]);
  m_vbaProjectAddress = OdDwgLE::getUInt32(&head[0x24]);
  storeFileVersions(maintenance, head[0x11], head[0x12],
                    static_cast<OdInt16>(head[0x13] | (head[0x14] << 8)));

  file->seek(static_cast<OdInt64>(OdDwgR18FileHeader::kBlockOffset), OdSeek::kFromStart);
  std::array<OdUInt8, OdDwgR18FileHeader::kBlockSize> block{};
  file->getBytes(block.data(), OdDwgR18FileHeader::kBlockSize);
  // A recover rebuilds the maps that the header block, or the maps themselves, no longer give:
  // the first part that fails is reported and the rest is not read.
  bool intact = true;
  // Once a part has failed in a recover, the later calls do nothing, since they would follow
  // addresses that were never read properly. Without an audit the error goes on to the caller.
  const auto readPart = [&](const OdChar* name, const auto& read) {
    if (!intact)
      return;
    try {
      read();
    } catch (const OdError& error) {
      if (!getAuditInfo())
        throw;
      reportSectionDamage(name, eReconstruct, error.description(), true);
      intact = false;
    }
  };
  readPart(u"file header", [&] { readFileHeaderBlock(block.data()); });
  readPart(u"page map", [&] { readPageMap(); });
  const bool pageMapRead = intact;
  readPart(u"section map", [&] { readSectionMap(); });
  // True only when the section map itself failed and so has its report already. If the header
  // block fails, pageMapRead is false and this stays false, so a section map that also had to be
  // rebuilt gets a report of its own.
  const bool sectionMapReported = pageMapRead && !intact;
  // The order of the tests matters: rebuildMaps must run after any failure, so it stands before
  // the test that only decides about the extra report.
  if (!intact && rebuildMaps() && !sectionMapReported)
    reportSectionDamage(u"section map", eReconstruct, OdString(u"no section map is intact"), true);

  OdDwgR18PagedStream* security = nonEmptySection(u"AcDb:Security");
  // Done before loadDrawing or loadDbHeader reads another section, because the sections of a
  // protected drawing may be encrypted.
  if (protectionData().m_flags != 0 && security) {
    security->rewind();
    readSecurityData(*security, database());
  }
}

void OdDwgR18FileLoader::loadDrawing() {
  OdAuditInfo* audit = getAuditInfo();
  const bool checked = !audit;
  readFileHeader();

  if (OdDwgR18PagedStream* aux = nonEmptySection(u"AcDb:AuxHeader")) {
    optionalStep(u"AcDb:AuxHeader", [&] {
      makeCurrent(aux, false);
      readAuxHeader();
    });
    aux->releaseReadPages();
  }

  // A recover that cannot read the object map finds the records by walking the objects.
  OdDwgR18PagedStream* handles = nonEmptySection(u"AcDb:Handles");
  // The second argument tells the step whether the section exists. The lambda uses the pointer
  // unchecked, so it may run only when that argument is true.
  m_objectMapLost = !reconstructibleStep(u"AcDb:Handles", handles != nullptr, [&] {
    makeCurrent(handles, checked);
    m_sections[kObjectMap] = wholeSection(handles);
    loadObjectMap();
  });
  if (handles)
    handles->releaseReadPages();

  OdDwgR18PagedStream* objects = nonEmptySection(u"AcDb:AcDbObjects");
  if (!objects)
    requiredSectionMissing(u"AcDb:AcDbObjects");
  // Kept apart from m_pCrcStream, which the next makeCurrent replaces. It is null when the section
  // was made current without a wrapper, and later code reads that as "no CRC checks on objects".
  m_pObjectsCrc = makeCurrent(objects, checked).get() == objects ? nullptr : m_pCrcStream;
  m_pObjectsStream = stream();
  // Record offsets count from the start of this section, so its length is the bound for them.
  setObjectsEnd(objects->length());

  if (OdDwgR18PagedStream* classes = nonEmptySection(u"AcDb:Classes")) {
    // Set as the last act of the step, so it stays false if anything before it failed. A half-read
    // class section is then treated like an unreadable one and the entries are rebuilt.
    bool read = false;
    guardedStep(u"AcDb:Classes", [&] {
      makeCurrent(classes, checked);
      m_sections[kClasses] = wholeSection(classes);
      loadClasses();
      read = true;
    });
    classes->releaseReadPages();
    if (!read)
      rebuildClassEntries({}, OdString(u"the section could not be read"));
  } else if (!audit) {
    // A plain load has nothing to rebuild the classes from, so a missing section ends it and asks
    // for a recover.
    throw OdError(eDwgFileNeedsRecovery);
  } else {
    reportSectionDamage(u"AcDb:Classes", eFailed);
    rebuildClassEntries({}, OdString(u"the file has no such section"));
  }

  // With the classes known, before the header variables name objects by their handles.
  if (m_objectMapLost && !m_objectMapRebuilt) {
    rebuildObjectMap(objects);
    objects->releaseReadPages();
  }
  // A load on several threads reads in the same order as one on one thread: its plan waits while
  // the threads read.
  objects->planRecordReads(std::move(m_recordOffsets));
  // Until this is set, the record and page hooks further down do nothing or answer false, so page
  // release starts only with the read plan in place. The pointer does not own the section; the
  // section list does.
  m_pReleasingObjects = objects;
  // A moved-from vector has no guaranteed content, so it is replaced by one known to be empty.
  m_recordOffsets = std::vector<OdUInt64>();

  // A recover that cannot read the header variables keeps their defaults and takes the roots
  // from the objects (takeRootsFromObjects).
  OdDwgR18PagedStream* header = nonEmptySection(u"AcDb:Header");
  m_headerLost = !reconstructibleStep(u"AcDb:Header", header != nullptr, [&] {
    makeCurrent(header, checked);
    m_sections[kHeaderVars] = wholeSection(header);
    loadHeader();
  });
  if (header)
    header->releaseReadPages();

  if (OdDwgR18PagedStream* templ = nonEmptySection(u"AcDb:Template")) {
    optionalStep(u"AcDb:Template", [&] {
      makeCurrent(templ, false);
      m_sections[kTemplate] = wholeSection(templ);
      readTemplateSection();
    });
    templ->releaseReadPages();
  }

  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  // The preview image is not a named section, so the file stream itself has to be current while it
  // is read.
  if (dbImpl->m_flags & kReadPreviewOption) {
    makeFileCurrent();
    readPreviewImage(&dbImpl->m_previewData);
  }

  if (OdDwgR18PagedStream* summary = nonEmptySection(u"AcDb:SummaryInfo")) {
    optionalStep(u"AcDb:SummaryInfo", [&] {
      makeCurrent(summary, false);
      readSummaryInfo();
    });
    summary->releaseReadPages();
  }

  if (OdDwgR18PagedStream* storage = nonEmptySection(u"AcDb:AcDsPrototype_1b")) {
    if (audit) {
      guardedStep(u"AcDb:AcDsPrototype", [&] {
        makeCurrent(storage, false);
        loadDataStorage();
      });
    } else {
      try {
        makeCurrent(storage, false);
        loadDataStorage();
      } catch (const OdError& error) {
        // The storage holds the solid-model data: a drawing without such entities does without
        // it.
        m_damageEndsRead = false;
        if (holdsModelerEntities())
          sectionNeedsRecovery(u"AcDb:AcDsPrototype_1b", error);
        warnSectionSkipped(u"AcDb:AcDsPrototype_1b", error);
        // The reader may have filled part of the storage before it failed, so an empty one takes
        // its place.
        OdDbDatabaseImpl::getImpl(database())->dataStorage() = OdDbDataStorage();
      }
    }
  }
  // From here the current stream is the file again, which is why loadObjectAt and
  // touchObjectRecord make the objects stream current themselves.
  makeFileCurrent();
}

void OdDwgR18FileLoader::loadDbHeader(OdSmartPtr<OdDbDatabase>& result,
                                      OdDbHostAppServices* services) {
  result = services->createDatabase(false);
  // The database has to be attached before anything is read, since readFileHeader and makeCurrent
  // both ask for database().
  OdDbFilerController::startDbLoading(result.get(), nullptr);
  readFileHeader();
  OdDwgR18PagedStream* header = nonEmptySection(u"AcDb:Header");
  // Unlike loadDrawing, this has no fallback to default variables: a missing header section is an
  // error even with an audit.
  if (!header)
    throw OdError(eDwgFileNeedsRecovery);
  makeCurrent(header, !getAuditInfo());
  m_sections[kHeaderVars] = wholeSection(header);
  loadHeader();
  makeFileCurrent();
}

// Gives a null result while no objects stream has been set up. Otherwise the stream and its CRC
// wrapper are put back as a pair, because another section or the file may have become current
// since the last object.
void OdDwgR18FileLoader::loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) {
  if (m_pObjectsStream.isNull()) {
    result.release();
    return;
  }
  setStream(m_pObjectsStream);
  m_pCrcStream = m_pObjectsCrc;
  OdDwgFileLoader::loadObjectAt(result, offset);
}

void OdDwgR18FileLoader::threadCursorsDone() {
  if (m_pReleasingObjects)
    m_pReleasingObjects->letPagesGoAgain();
}

void OdDwgR18FileLoader::touchObjectRecord(OdUInt64 offset) {
  if (m_pObjectsStream.isNull())
    return;
  setStream(m_pObjectsStream);
  m_pCrcStream = m_pObjectsCrc;
  OdDwgFileLoader::touchObjectRecord(offset);
}

// The result tells the caller whether a section that lets its pages go has taken note of the
// record.
bool OdDwgR18FileLoader::threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) {
  if (!m_pReleasingObjects)
    return false;
  m_pReleasingObjects->threadRecordTaken(offset, bytes);
  return true;
}

void OdDwgR18FileLoader::objectRecordRead(OdUInt64 offset) {
  // An offset means a place in the objects section only while that stream is current, so reads
  // through another stream are not counted.
  if (m_pReleasingObjects && stream() == m_pObjectsStream.get())
    m_pReleasingObjects->recordRead(offset);
}

bool OdDwgR18FileLoader::objectRecordPage(OdUInt64 offset, std::size_t& page) const {
  return m_pReleasingObjects && m_pReleasingObjects->recordPage(offset, page);
}

bool OdDwgR18FileLoader::objectPageHeld(std::size_t page) const {
  return m_pReleasingObjects && m_pReleasingObjects->pageHeld(page);
}

// Works ahead of the normal read: every early return merely leaves the pages to be loaded when a
// record needs them. The section is taken out of its CRC wrapper because pages are loaded below
// the level of the CRC.
void OdDwgR18FileLoader::recordHeadsToRead(
    const std::vector<std::pair<OdUInt64, OdUInt64>>& records) {
  if (!isMultiThreadedLoading() || loadingThreadCount() < 2 || getAuditInfo() ||
      isPartialLoading() || m_pObjectsStream.isNull())
    return;
  auto* objects = dynamic_cast<OdDwgR18PagedStream*>(
      m_pObjectsCrc.isNull() ? m_pObjectsStream.get() : m_pObjectsCrc->wrappedStream());
  // The cipher of a protected drawing is the controller's alone.
  if (!objects || objects->encryption() != 0 || objects->pageSize() == 0)
    return;
  // The pages the heads start in, each once: the read on this thread loads them all, and any a
  // head runs on into.
  const std::size_t pageCount = objects->records().size();
  std::vector<bool> wanted(pageCount, false);
  std::vector<std::size_t> pages;
  const OdUInt64 length = objects->length();
  for (const auto& record : records) {
    const OdUInt64 offset = record.second;
    if (offset >= length)
      continue;
    // With a page size of 29696, for example, offset 30000 lies in page 1 and offset 59392 is the
    // first byte of page 2.
    const auto page = static_cast<std::size_t>(offset / objects->pageSize());
    if (page < pageCount && !wanted[page] && !objects->pageHeld(page)) {
      wanted[page] = true;
      pages.push_back(page);
    }
  }
  // A single page gives the threads nothing to share.
  if (pages.size() < 2)
    return;
  objects->placePagesTogether();
  // Hands each page index to exactly one thread, and a thread that finishes early simply takes the
  // next. With 5 pages and 2 threads, indexes 0 to 4 go out once each, then each thread draws one
  // index past the end and stops.
  std::atomic<std::size_t> next{0};
  const std::function<void(OdInt32)> work = [&](OdInt32) {
    // The controller has one scratch buffer and one engine, which threads cannot use at the same
    // time, so each thread brings its own.
    OdBinaryData scratch;
    OdDwgR18Compressor engine;
    for (std::size_t at = next.fetch_add(1); at < pages.size(); at = next.fetch_add(1))
      objects->preloadPage(pages[at], scratch, engine);
  };
  // The work refers to local variables of this function, so the call must not return before the
  // threads are done with it.
  runOnLoadingThreads(work);
}

OdResult OdDwgR18FileLoader::loadObjectInThread(OdSmartPtr<OdDbObject>& result,
                                                OdRxObject* resolver, OdInt32 threadIndex) {
  return loadObjectWithThreadCursor(result, resolver, threadIndex);
}

void OdDwgR18FileLoader::loadVbaProject(OdUInt32 size, OdBinaryData& destination) {
  if (size == 0)
    return;
  OdDwgR18PagedStream* vba = nonEmptySection(u"AcDb:VBAProject");
  // The length is compared with the head first, so the subtraction cannot wrap. A section of 100
  // bytes, for example, can give at most 84.
  if (!vba || vba->length() < kVbaProjectHead || size > vba->length() - kVbaProjectHead)
    throw OdError(eDwgFileNeedsRecovery);
  // An object's record asks while the objects section is current: it is again afterwards.
  const OdStreamBufPtr current = stream();
  const OdSmartPtr<OdStreamWithCrc16> crc = m_pCrcStream;
  // Puts back the stream and the CRC wrapper together, on the normal path and after an error
  // alike.
  const auto restore = [&] {
    m_pCrcStream = crc;
    setStream(current);
  };
  // Read into a local array first, so that a failed read leaves the caller's destination as it
  // was.
  OdBinaryData bytes;
  try {
    makeCurrent(vba, false);
    vba->seek(static_cast<OdInt64>(kVbaProjectHead), OdSeek::kFromStart);
    bytes.resize(size);
    vba->getBytes(bytes.asArrayPtr(), size);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  destination = bytes;
}

// The strings vary in length, so they have to be read to get past them; the stream ends up behind
// the last one.
void OdDwgR18FileLoader::loadAppInfo() {
  OdString dropped;
  readString16(dropped);
  OdDwgLE::readUInt32(*stream());
  for (int i = 0; i < 3; ++i)
    readString16(dropped);
}

void OdDwgR18FileLoader::loadRevHistory() {
  OdStreamBuf* current = stream();
  for (int i = 0; i < 3; ++i)
    OdDwgLE::readUInt32(*current);
  if (current->isEof())
    return;
  OdDwgR18PagedStream* history = findSection(OdString(u"AcDb:RevHistory"));
  if (!history)
    return;
  // A section of 16 bytes or fewer gives 0 here instead of a wrapped difference, and the smaller
  // of the two values below keeps the seek inside the current stream.
  const OdUInt64 rest = history->length() > 16 ? history->length() - 16 : 0;
  const OdUInt64 left = current->length() - current->tell();
  current->seek(static_cast<OdInt64>(std::min(rest, left)), OdSeek::kFromCurrent);
}

void OdDwgR18FileLoader::loadDataStorage() {
  OdStreamBuf* current = stream();
  OdMemoryStreamPtr whole = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  // Copies from the current position to the end. The storage reader then works on a memory stream
  // starting at 0, independent of the section's pages.
  current->copyDataTo(whole, current->tell(), current->length());
  whole->rewind();
  const OdDs::FileControllerPtr controller = OdDs::FileController::createObject();
  controller->setDatabase(database());
  controller->setStream(whole);
  controller->read();
}

// Looks only at the class of each record and loads no object. Without an objects stream or an
// object map the answer is false.
bool OdDwgR18FileLoader::holdsModelerEntities() {
  OdStreamBuf* objects = m_pObjectsStream.get();
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database())->objectMap();
  if (!objects || !map)
    return false;
  const OdRxClass* modelerClasses[] = {OdDbRegion::classDescriptor(),
                                       OdDb3dSolid::classDescriptor(), OdDbBody::classDescriptor(),
                                       OdDbSurface::classDescriptor()};
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    // An entry whose stub holds no load resolver gives null here and is passed over, since there
    // is no offset at which to find its record.
    const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object());
    const OdRxClass* objectClass = resolver ? recordClassAt(objects, resolver->offset()) : nullptr;
    for (const OdRxClass* modeler : modelerClasses) {
      // Derived classes count too, so a specific kind of surface is found through the surface base
      // class.
      if (objectClass && modeler && objectClass->isDerivedFrom(modeler))
        return true;
    }
  }
  return false;
}

void OdDwgR18FileLoader::assignPageLocks(OdDwgR18PagedStream* section) {
  section->assignPageLocks();
}

// Gives each loading thread its own cursor, scratch array and engine over the one objects section.
// The page locks have to be in place before a cursor is made. Fails with eInvalidInput when there
// is no paged objects section.
void OdDwgR18FileLoader::prepareMTLoading(OdInt32 threadCount) {
  auto* objects = dynamic_cast<OdDwgR18PagedStream*>(
      m_pObjectsCrc.isNull() ? m_pObjectsStream.get() : m_pObjectsCrc->wrappedStream());
  if (!objects)
    throw OdError(eInvalidInput);
  // The threads share the pages from here; until then pages go as for a load on one thread.
  assignPageLocks(objects);
  auto context = std::make_unique<R18MTContext>(threadCount);
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  // The threads check CRCs only where the loader's own objects stream does, so a recover reads
  // without the wrapper here as well.
  const bool checked = !m_pObjectsCrc.isNull() && host && host->wrapStreamsWithCrc();
  for (OdInt32 i = 0; i < context->threadCount(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    // The cursor keeps pointers into the context's vectors. The constructor gave these their full
    // size, and they must not be resized while cursors exist.
    OdStreamBufPtr cursor = OdDwgR18PagedStreamMTHelper::createObject(
        objects, static_cast<OdUInt32>(i), &context->m_scratch[index], &context->m_engines[index]);
    OdSmartPtr<OdStreamWithCrc16> crc;
    if (checked)
      crc = OdStreamWithCrc16::createObject(cursor);
    // Added even when null, so that both lists keep the thread's number as their index.
    context->m_crcStreams.push_back(crc);
    context->m_objectStreams.push_back(crc.isNull() ? cursor : OdStreamBufPtr(crc.get()));
  }
  m_pMTContext = std::move(context);
  OdDwgFileLoader::prepareMTLoading(threadCount);
}

void OdDwgR18FileLoader::readTemplateSection() {
  OdStreamBuf* current = stream();
  // With fewer than two bytes the seek from the end would land before the start of the section.
  if (current->length() < 2)
    return;
  current->seek(-2, OdSeek::kFromEnd);
  // The bytes 01 00 give 1 and set MEASUREMENT; any other pair, such as 00 01, which gives 256,
  // leaves the value from the header variables alone.
  if (readShort(*current) == 1)
    OdDbDatabaseImpl::getImpl(database())->m_header.m_MEASUREMENT = 1;
}
