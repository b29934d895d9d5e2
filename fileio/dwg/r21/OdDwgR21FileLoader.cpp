/*
 * Loads a DWG 2007 file. readFileHeader unwraps the file stream and reads the header block and the
 * two maps; later steps take named sections from the container and make them the current stream
 * for the base loader's parsers. loadDrawing runs these steps in a fixed order and sets up the
 * objects stream on which the record and thread methods depend. With audit info set, damaged maps
 * are reported and rebuilt; without it they end the load with an error.
 */
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

OdRxObjectPtr newR21Loader() {
  return OdRxObjectImpl<OdDwgR21FileLoader>::createObject();
}

// Bit 0x10 of the database implementation's option word: read the file's preview on load.
constexpr OdUInt32 kReadPreviewOption = 0x10;
constexpr std::size_t kPreambleSize = 0x30;

// Assembled byte by byte because the preamble holds longs at unaligned offsets such as 0x0D. `at`
// + 3 must stay below 0x30.
OdUInt32 longAt(const std::array<OdUInt8, kPreambleSize>& bytes, std::size_t at) {
  return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
         (OdUInt32(bytes[at + 3]) << 24);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR21FileLoader, OdDwgFileLoader, newR21Loader)

OdDwgR21FileLoader::OdDwgR21FileLoader() {
  m_gatherRecordOffsets = true;
}

OdDwgR21FileLoader::~OdDwgR21FileLoader() {
  // The sections read through the file stream: they go before it.
  m_objectsCrc.release();
  // The CRC wrapper was made over this stream, so it is let go first.
  m_objectsStream.release();
}

// A negative count is clamped to 0, since the cast to size_t would turn it into a huge buffer
// count.
OdDwgR21FileLoader::R21MTContext::R21MTContext(OdInt32 threadCount)
    : CursorMTContext(threadCount),
      m_pageBuffers(static_cast<std::size_t>(std::max(threadCount, 0))) {}

// The pointer leads into the context's own vector, so it must not outlive the context. An index
// past the thread count gives null.
OdDwgR21ThreadBuffers* OdDwgR21FileLoader::R21MTContext::threadBuffers(OdUInt32 threadIndex) {
  return threadIndex < m_pageBuffers.size() ? &m_pageBuffers[threadIndex] : nullptr;
}

OdResult OdDwgR21FileLoader::loadObjectInThread(OdSmartPtr<OdDbObject>& result,
                                                OdRxObject* resolver, OdInt32 threadIndex) {
  return loadObjectWithThreadCursor(result, resolver, threadIndex);
}

// Needs the objects stream that loadDrawing sets; a missing stream or one that is not paged fails
// the cast and ends in eInvalidInput.
void OdDwgR21FileLoader::prepareMTLoading(OdInt32 threadCount) {
  auto* objects = dynamic_cast<OdDwgR21PagedStream*>(m_objectsStream.get());
  if (!objects)
    throw OdError(eInvalidInput);
  // The threads share the pages from here; until then pages go as for a load on one thread.
  objects->assignPageLocks();
  auto context = std::make_unique<R21MTContext>(threadCount);
  for (OdInt32 i = 0; i < context->threadCount(); ++i) {
    // One cursor for each thread over the shared objects stream. The cursors are given the raw
    // context pointer, which stays good below because moving the unique_ptr leaves the context at
    // its address.
    OdStreamBufPtr cursor = oddbCreateR21MTCursor(objects, context.get(), static_cast<OdUInt32>(i));
    OdSmartPtr<OdStreamWithCrc16> crc;
    if (m_wrapCrc)
      crc = OdStreamWithCrc16::createObject(cursor);
    // Pushed even when null, so that index i names the same thread in both lists.
    context->m_crcStreams.push_back(crc);
    context->m_objectStreams.push_back(crc.isNull() ? cursor : OdStreamBufPtr(crc.get()));
  }
  // Installed before the base's own preparation, which then finds the context in place.
  m_pMTContext = std::move(context);
  OdDwgFileLoader::prepareMTLoading(threadCount);
}

OdSmartPtr<OdDwgFileSplitStream> OdDwgR21FileLoader::createObjectStream() {
  const OdSmartPtr<OdDwgFileSplitStream> objectStream =
      OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
  objectStream->setSplitHandles(true);
  return objectStream;
}

OdSmartPtr<OdDwgFileStream> OdDwgR21FileLoader::createSectionStream() {
  const OdSmartPtr<OdDwgR21FileSplitStream> sectionStream =
      OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
  sectionStream->setSplitHandles(true);
  return sectionStream;
}

// The order matters: the header block locates the maps, the maps locate the sections, and the
// security section is read before other sections are used. The stream must be set beforehand.
void OdDwgR21FileLoader::readFileHeader() {
  OdStreamBuf* current = stream();
  if (!current)
    throw OdError(eInvalidInput);
  // The base may have wrapped the file for CRC checks; the container reads the file itself.
  if (m_rawFile.isNull()) {
    // Done once; a second call keeps the file found by the first, whatever stream is current by
    // then.
    auto* wrapper = dynamic_cast<OdStreamWithCrc*>(current);
    m_rawFile = wrapper ? wrapper->wrappedStream() : current;
  }
  // m_rawFile holds the inner stream by now, so the wrapper can go without taking the file with
  // it.
  m_pCrcStream.release();
  OdStreamBuf* file = m_rawFile.get();
  setFileStream(file);
  setStream(file);
  // The header block fills 0x80 to 0x480, so a shorter file cannot hold it whole.
  if (file->length() < OdDwgR21Layout::kPagesOffset)
    throw OdError(eDwgFileNeedsRecovery);
  file->seek(0, OdDb::kSeekFromStart);
  std::array<OdUInt8, kPreambleSize> head{};
  file->getBytes(head.data(), static_cast<OdUInt32>(kPreambleSize));
  const OdUInt8 maintenance = head[0x0B];
  // The maintenance release goes both to the base loader and to the container, which keep separate
  // version fields.
  setDwgVersion(dwgVersion(), maintenance);
  setVersions(dwgVersion(), maintenance);
  setImageAddress(static_cast<OdInt32>(longAt(head, 0x0D)));
  // Two bytes, low byte first: 1E 00 gives 30.
  const OdUInt16 codePage = static_cast<OdUInt16>(head[0x13] | (head[0x14] << 8));
  storeFileVersions(maintenance, head[0x11], head[0x12], static_cast<OdInt16>(codePage));
  protectionData().m_flags = longAt(head, 0x18);
  try {
    readFileHeaderBlock();
  } catch (const OdError& error) {
    // The file ends with a copy of the header block.
    const OdUInt64 length = file->length();
    // The copy takes the last 0x400 bytes. Below 0x880 bytes in all it would overlap the first
    // block, and the first error stands.
    if (length < OdDwgR21Layout::kPagesOffset + OdDwgR21Layout::kHeaderBlockSize)
      throw;
    try {
      readFileHeaderBlock(length - OdDwgR21Layout::kHeaderBlockSize);
    } catch (const OdError&) {
      // When the copy fails as well, the error of the block at 0x80 is the one passed on.
      throw error;
    }
    if (getAuditInfo())
      reportSectionDamage(u"file header", eReconstruct, error.description(), true);
  }
  // Takes randomSeed from the record, so a header block must have been read by now.
  reseedFromHeader();
  readMaps();
  // Pages of encrypted sections cannot be decrypted until the security data has supplied a cipher.
  // A file with flags but no such section passes here; decryptPageData is where the missing cipher
  // raises an error.
  if (protectionData().m_flags != 0) {
    if (OdStreamBuf* security = optionalSection(u"AcDb:Security")) {
      security->seek(0, OdDb::kSeekFromStart);
      readSecurityData(*security, database());
    }
  }
  if (OdDbDatabase* db = database()) {
    if (OdDbHostAppServices* services = db->appServices())
      m_wrapCrc = services->wrapStreamsWithCrc();
  }
}

// The page map comes first because the section map is itself reached through page ids. If the page
// map is lost, the section map is not tried at all.
void OdDwgR21FileLoader::readMaps() {
  OdDwgR21FileHeader& record = header();
  // Serves the error text only, so an id outside the table gives 0 instead of the error
  // pageFileOffset would throw over the one being described.
  const auto fileOffsetOf = [this](OdUInt64 id) {
    return id < pageTable().size() ? pageFileOffset(OdInt64(id)) : OdUInt64(0);
  };
  // What the map's pages (the first copy and the second) met.
  const auto describe = [this](const OdChar* map, OdUInt64 first, OdUInt64 second,
                               const OdError& error) {
    OdString where;
    if (second != 0 && second != first)
      where.format(u"the %ls at file offsets 0x%llX and 0x%llX", map, (unsigned long long)first,
                   (unsigned long long)second);
    else
      where.format(u"the %ls at file offset 0x%llX", map, (unsigned long long)first);
    OdString what = error.description();
    const OdStreamBufPtr file = fileStream();
    // The CRC case is tested first; other errors count as a page past the end when the code says
    // so or when the first copy starts beyond the file's length. The rest keep their own
    // description.
    if (error.code() == eCRCDoesNotMatch)
      what = OdString(u"its CRC does not match its data");
    else if (error.code() == eUnexpectedEndOfFile || (file.get() && first >= file->length()))
      what = OdString(u"the page lies past the end of the file");
    return where + OdString(u": ") + what;
  };
  try {
    readPageMap();
  } catch (const OdError& error) {
    const OdString detail =
        describe(u"page map", OdDwgR21Layout::kPagesOffset + record.pageMapOffset,
                 OdDwgR21Layout::kPagesOffset + record.pageMap2Offset, error);
    if (!getAuditInfo())
      throw oddwgDetailedError(eDwgFileNeedsRecovery, detail);
    // The pages are found by their code words; without their ids the section map names none.
    OdString found;
    // rebuildPageTable does its work inside this call; its answer is the count put into the
    // report.
    found.format(u"; %u pages found by their code words", unsigned(rebuildPageTable()));
    reportSectionDamage(u"page map", eReconstruct, detail + found, true);
    rebuildSections(OdString(u"the section map names its pages by the ids the page map gave"));
    return;
  }
  try {
    readSectionMap();
  } catch (const OdError& error) {
    const OdString detail = describe(u"section map", fileOffsetOf(record.sectionMapId),
                                     fileOffsetOf(record.sectionMap2Id), error);
    if (!getAuditInfo())
      throw oddwgDetailedError(eDwgFileNeedsRecovery, detail);
    // The page table was read in full here, so only the sections have to be made again.
    rebuildSections(detail);
  }
}

// Does nothing for a null stream or one that is not paged, so callers need not test.
void OdDwgR21FileLoader::releaseReadPages(OdStreamBuf* section) {
  if (auto* paged = dynamic_cast<OdDwgR21PagedStream*>(section))
    paged->releaseReadPages();
}

// An empty section counts as missing. The plain pointer stays good after `found` goes because the
// controller's section map holds its own reference.
OdStreamBuf* OdDwgR21FileLoader::optionalSection(const OdChar* name) const {
  const OdDwgR21FileSectionPtr found = OdDwgR21FileController::section(OdString(name));
  if (found.isNull() || found->length() == 0)
    return nullptr;
  return found.get();
}

OdStreamBuf* OdDwgR21FileLoader::requiredSection(const OdChar* name) const {
  OdStreamBuf* found = optionalSection(name);
  if (!found)
    throw OdError(eDwgFileNeedsRecovery);
  return found;
}

// m_pCrcStream keeps the wrapper alive while it is the current stream. Without wrapping it is
// released, so that no wrapper of an earlier section stays behind.
void OdDwgR21FileLoader::makeCurrent(OdStreamBuf* sectionStream) {
  sectionStream->seek(0, OdDb::kSeekFromStart);
  if (m_wrapCrc) {
    m_pCrcStream = OdStreamWithCrc16::createObject(sectionStream);
    setStream(m_pCrcStream.get());
  } else {
    m_pCrcStream.release();
    setStream(sectionStream);
  }
}

void OdDwgR21FileLoader::readHeaderVariables() {
  OdStreamBuf* header = requiredSection(u"AcDb:Header");
  makeCurrent(header);
  // The section is a stream of its own, so its locator starts at 0 and not at a file offset. The
  // class name is spelled out because the container has an m_sections too.
  OdDwgFileController::m_sections[kHeaderVars] = {0, static_cast<OdUInt32>(header->length())};
  readHeaderSection();
  releaseReadPages(header);
}

void OdDwgR21FileLoader::loadObjectMap() {
  OdStreamBuf* handles = requiredSection(u"AcDb:Handles");
  makeCurrent(handles);
  OdDwgFileController::m_sections[kObjectMap] = {0, static_cast<OdUInt32>(handles->length())};
  OdDwgFileLoader::loadObjectMap();
  releaseReadPages(handles);
}

void OdDwgR21FileLoader::dataPageDamaged(const OdString& sectionName, OdUInt64 sectionOffset,
                                         OdUInt64 fileOffset, const OdString& damage) {
  if (!getAuditInfo() || sectionName != OdString(u"AcDb:AcDbObjects")) {
    // Set before the base call, which throws by default and would not come back here. Only damage
    // in the objects section during an audit gets past this branch, and reading then goes on.
    m_damageEndsRead = !getAuditInfo();
    OdDwgR21FileController::dataPageDamaged(sectionName, sectionOffset, fileOffset, damage);
    return;
  }
  // A page may be read more than once; its file offset serves as the key, so its damage is
  // reported a single time.
  if (std::find(m_reportedPages.begin(), m_reportedPages.end(), fileOffset) !=
      m_reportedPages.end())
    return;
  m_reportedPages.push_back(fileOffset);
  reportSectionDamage(sectionName.wideChars(), eRecover,
                      describePage(sectionName, sectionOffset, fileOffset) + OdString(u": ") +
                          damage);
}

// Classes come before the rebuilding of the object map, and the map before the plan of record
// reads; moving a step breaks what the next one builds on.
void OdDwgR21FileLoader::loadDrawing() {
  readFileHeader();
  auto& locators = OdDwgFileController::m_sections;
  // While recovering, a step that fails is reported and loading goes on; the object map and the
  // header variables are made good from the objects, and without the objects the recover ends.
  m_objectMapLost = !reconstructibleStep(u"AcDb:Handles", optionalSection(u"AcDb:Handles"),
                                         [&] { loadObjectMap(); });

  if (!optionalSection(u"AcDb:AcDbObjects"))
    requiredSectionMissing(u"AcDb:AcDbObjects");
  m_objectsStream = requiredSection(u"AcDb:AcDbObjects");
  auto* paged = dynamic_cast<OdDwgR21PagedStream*>(m_objectsStream.get());
  // One wrapper serves the whole load; touchObjectRecord and loadObjectAt make it current again
  // when they need it.
  m_objectsCrc = m_wrapCrc ? OdStreamWithCrc16::createObject(m_objectsStream.get())
                           : OdSmartPtr<OdStreamWithCrc16>();
  setObjectsEnd(m_objectsStream->length());

  if (OdStreamBuf* classes = optionalSection(u"AcDb:Classes")) {
    bool read = false;
    guardedStep(u"AcDb:Classes", [&] {
      makeCurrent(classes);
      locators[kClasses] = {0, static_cast<OdUInt32>(classes->length())};
      readClasses();
      // The last statement of the step, so a failure anywhere before it leaves `read` false and
      // the class entries are rebuilt below.
      read = true;
    });
    releaseReadPages(classes);
    if (!read)
      rebuildClassEntries({}, OdString(u"the section could not be read"));
  } else if (!getAuditInfo()) {
    throw OdError(eDwgFileNeedsRecovery);
  } else {
    reportSectionDamage(u"AcDb:Classes", eFailed);
    rebuildClassEntries({}, OdString(u"the file has no such section"));
  }

  // With the classes known, before the header variables name objects by their handles.
  if (m_objectMapLost && !m_objectMapRebuilt) {
    rebuildObjectMap(m_objectsStream.get());
    releaseReadPages(m_objectsStream.get());
  }
  // A load on several threads reads in the same order as one on one thread: its plan waits while
  // the threads read.
  if (paged) {
    paged->planRecordReads(std::move(m_recordOffsets));
    // Set only after a possible rebuildObjectMap, so records read during that pass are not counted
    // against the plan.
    m_releasingObjects = paged;
  }
  // Empties the list whether or not it was handed over above: a moved-from vector has no specified
  // content, and without a paged stream it is still full.
  m_recordOffsets = std::vector<OdUInt64>();

  m_headerLost = !reconstructibleStep(u"AcDb:Header", optionalSection(u"AcDb:Header"),
                                      [&] { readHeaderVariables(); });

  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  if (OdStreamBuf* templ = optionalSection(u"AcDb:Template")) {
    // The measurement system is the template's last short.
    optionalStep(u"AcDb:Template", [&] {
      // For a length of 6 the short is read at offset 4. Only the bytes 01 00 change the setting;
      // any other value or a shorter section leaves it as it was.
      if (templ->length() >= 4) {
        templ->seek(static_cast<OdInt64>(templ->length()) - 2, OdDb::kSeekFromStart);
        std::array<OdUInt8, 2> measurement{};
        templ->getBytes(measurement.data(), 2);
        if (measurement[0] == 1 && measurement[1] == 0)
          dbImpl->m_header.m_MEASUREMENT = 1;
      }
    });
    releaseReadPages(templ);
  }
  // The section work is over: the preview is read with the file itself as the current stream.
  m_pCrcStream.release();
  setStream(m_rawFile.get());
  if (dbImpl->m_flags & kReadPreviewOption)
    readPreviewImage(&dbImpl->m_previewData);
  if (OdStreamBuf* summary = optionalSection(u"AcDb:SummaryInfo")) {
    optionalStep(u"AcDb:SummaryInfo", [&] {
      summary->seek(0, OdDb::kSeekFromStart);
      // Set directly instead of through makeCurrent, so the summary is read without a CRC wrapper.
      setStream(summary);
      readSummaryInfo();
    });
    releaseReadPages(summary);
  }
  // The summary step leaves its section current, also when it stops half-way, so the file is put
  // back here.
  setStream(m_rawFile.get());
}

// Reads the header variables alone. No objects stream is set up, so on a loader used only for this
// loadObjectAt answers with a null object.
void OdDwgR21FileLoader::loadDbHeader(OdSmartPtr<OdDbDatabase>& result,
                                      OdDbHostAppServices* services) {
  result = services->createDatabase(false);
  // Must precede readFileHeader, which asks for the database when it reads security data and the
  // CRC setting.
  OdDbFilerController::startDbLoading(result.get(), nullptr);
  readFileHeader();
  readHeaderVariables();
  m_pCrcStream.release();
  setStream(m_rawFile.get());
}

// Only stores the password; nothing is checked at this point.
void OdDwgR21FileLoader::setPassword(const OdString& password) {
  protectionData().m_password = password;
}

// Reads at the current stream's position, so a step must have made its section current first.
void OdDwgR21FileLoader::readString16(OdString& result) {
  if (!stream())
    throw OdError(eInvalidInput);
  result = oddbR21ReadString16(stream());
}

void OdDwgR21FileLoader::readString32(OdString& result) {
  if (!stream())
    throw OdError(eInvalidInput);
  result = oddbR21ReadString32(stream());
}

void OdDwgR21FileLoader::loadVbaProject(OdUInt32 size, OdBinaryData& destination) {
  if (size == 0)
    return;
  // The project's bytes follow a 16-byte head.
  constexpr OdUInt64 kHead = 16;
  OdStreamBuf* vba = optionalSection(u"AcDb:VBAProject");
  // The length is compared with the head first, so the subtraction cannot wrap below zero. A
  // section of 100 bytes allows a size of up to 84.
  if (!vba || vba->length() < kHead || size > vba->length() - kHead)
    throw OdError(eDwgFileNeedsRecovery);
  vba->seek(static_cast<OdInt64>(kHead), OdDb::kSeekFromStart);
  destination.resize(size);
  vba->getBytes(destination.asArrayPtr(), size);
}

// Ends the waiting of the read plan that loadDrawing handed over, once the threads have finished
// with their cursors.
void OdDwgR21FileLoader::threadCursorsDone() {
  if (m_releasingObjects)
    m_releasingObjects->letPagesGoAgain();
}

// Selects the objects stream anew on each call, since reading another section may have changed the
// current stream.
void OdDwgR21FileLoader::touchObjectRecord(OdUInt64 offset) {
  if (m_objectsStream.isNull())
    return;
  if (m_objectsCrc) {
    m_pCrcStream = m_objectsCrc;
    setStream(m_objectsCrc.get());
  } else {
    m_pCrcStream.release();
    setStream(m_objectsStream.get());
  }
  OdDwgFileLoader::touchObjectRecord(offset);
}

// False tells the caller that no read plan is in force and the record was not counted.
bool OdDwgR21FileLoader::threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) {
  if (!m_releasingObjects)
    return false;
  m_releasingObjects->threadRecordTaken(offset, bytes);
  return true;
}

void OdDwgR21FileLoader::objectRecordRead(OdUInt64 offset) {
  // Offsets mean something to the plan only in the objects section, so a record read while another
  // stream is current is not counted.
  if (m_releasingObjects && (stream() == m_objectsStream.get() || stream() == m_objectsCrc.get()))
    m_releasingObjects->recordRead(offset);
}

bool OdDwgR21FileLoader::objectRecordPage(OdUInt64 offset, std::size_t& page) const {
  return m_releasingObjects && m_releasingObjects->recordPage(offset, page);
}

bool OdDwgR21FileLoader::objectPageHeld(std::size_t page) const {
  return m_releasingObjects && m_releasingObjects->pageHeld(page);
}

void OdDwgR21FileLoader::loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) {
  // Without an objects stream the result is null and no error is raised.
  if (m_objectsStream.isNull()) {
    result.release();
    return;
  }
  if (m_objectsCrc) {
    m_pCrcStream = m_objectsCrc;
    setStream(m_objectsCrc.get());
  } else {
    m_pCrcStream.release();
    setStream(m_objectsStream.get());
  }
  readObjectAt(result, offset);
}
