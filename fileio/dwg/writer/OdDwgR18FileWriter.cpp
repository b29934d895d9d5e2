/*
 * Saves a drawing as named sections cut into pages, followed by a section map, a page map and the
 * file header. writeDatabase drives it: planSections fixes which sections exist, with their page
 * sizes, encryption and ids, and writeSections then sends each body through its section's paged
 * stream to the file. On the way, the page list grows and the positions of some sections are
 * noted. Both maps and the header are built from these, so they have to come last, the front of
 * the file being filled in at the very end.
 */
#include "fileio/dwg/writer/OdDwgR18FileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/services/OdDbSmallObjects.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/writer/OdDwgAppInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

OdRxObjectPtr newWriter() {
  return OdRxObjectImpl<OdDwgR18FileWriter>::createObject();
}

constexpr OdUInt32 kPageSize = OdDwgR18PagedStream::kDefaultPageSize;
constexpr OdUInt32 kStored = OdDwgR18PagedStream::kStored;
constexpr OdUInt32 kCompressed = OdDwgR18PagedStream::kCompressed;
constexpr OdUInt32 kSystemPageCompression = 2;
constexpr OdUInt32 kFileHeaderSize = 0x100;

// Gives the next multiple of 32, leaving multiples alone: 0 stays 0, 1 becomes 32, 32 stays 32.
// The sum is made in 64 bits, so adding 31 can't wrap a 32-bit size.
OdUInt32 roundUp32(OdUInt64 value) {
  return OdUInt32((value + 31) & ~OdUInt64(31));
}

OdMemoryStreamPtr newMemoryStream() {
  return OdMemoryStream::createWithPageSize(2048);
}

// Reads from the front whatever the current position, and so moves it; a caller that wants to go
// on writing must seek first.
std::vector<OdUInt8> bytesOf(OdStreamBuf* stream) {
  std::vector<OdUInt8> bytes(std::size_t(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR18FileWriter, OdDwgFileWriter, newWriter)

OdBinaryData oddbDwgVbaProjectData(OdDbDatabase* database) {
  // Each missing step on the way (no named objects dictionary, no ACAD_VBA entry, no VBAProject
  // entry) gives empty data, which planSections takes as no section needed.
  const OdDbDictionaryPtr namedObjects =
      OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
  if (namedObjects.isNull())
    return OdBinaryData();
  const OdDbObjectPtr vbaEntry = namedObjects->getEntryId(OdString(u"ACAD_VBA")).openObjectOrNull();
  if (vbaEntry.isNull())
    return OdBinaryData();
  const OdDbDictionaryPtr vba = OdDbDictionary::castChecked(vbaEntry);
  const OdDbObjectPtr project = vba->getEntryId(OdString(u"VBAProject")).openObjectOrNull();
  if (project.isNull())
    return OdBinaryData();
  if (const OdDbVbaProjectPtr vbaProject = OdDbVbaProject::cast(project); !vbaProject.isNull())
    return vbaProject->getVbaProjectData();
  // A project kept as a proxy has no bytes of its own to write.
  const OdRxClass* original = OdDbObjectImpl::getImpl(project)->proxyOriginalClass();
  // Only a proxy standing for a project class passes with empty data; an object of another class,
  // or a proxy with no known original class, raises an error.
  if (!(original && original->isDerivedFrom(OdDbVbaProject::classDescriptor())))
    throw OdError_NotThatKindOfClass(project->getRxClass(), OdDbVbaProject::classDescriptor());
  return OdBinaryData();
}

// Leaves 0x80 bytes beyond the data for what writeVbaProjectBody puts around it: 1000 bytes give
// 1128, rounded up to 1152.
OdUInt32 oddbVbaProjectPageSize(OdUInt32 size) {
  return roundUp32(OdUInt64(size) + 0x80);
}

// Pads from the current position, so callers seek to the end first. At position 70 with alignment
// 32 the remainder is 6, 26 bytes are written and 96 is returned. The pattern must hold at least
// alignment - 1 bytes.
OdUInt64 oddbAlignStream(OdStreamBuf* stream, OdUInt32 alignment, const OdUInt8* pattern) {
  const OdUInt64 remainder = stream->tell() % alignment;
  if (remainder != 0)
    stream->putBytes(pattern, OdUInt32(alignment - remainder));
  return stream->tell();
}

OdDwgR18FileWriter::OdDwgR18FileWriter() = default;
OdDwgR18FileWriter::~OdDwgR18FileWriter() = default;

// Both map writers place their page after this one, so a file without pages raises an error here
// instead of reading the back of an empty list.
const OdDwgR18PageMapEntry& OdDwgR18FileWriter::lastPage() const {
  if (m_pageMap.empty())
    throw OdError_InvalidIndex();
  return m_pageMap.back();
}

// Null when the section was not planned; callers use that to leave out optional sections.
OdDwgR18PagedStream* OdDwgR18FileWriter::plannedSection(const OdChar* name) const {
  return findSection(OdString(name));
}

// The id stays 0 until planSections numbers the whole list. The returned pointer doesn't own the
// section: it stays good because the writer's section list keeps it.
OdDwgR18PagedStream* OdDwgR18FileWriter::addPlannedSection(const OdChar* name, OdUInt32 pageSize,
                                                           OdUInt32 compression,
                                                           OdUInt32 encryption) {
  const OdSmartPtr<OdDwgR18FileSection> section = OdDwgR18FileSection::createObject(this);
  section->setSectionName(OdString(name));
  section->setLayout(pageSize, compression, 0, encryption);
  addSection(section.get());
  return section.get();
}

// Needs the security parameters already read from the database. The order of the calls below
// matters, because both the ids and the section map follow it.
void OdDwgR18FileWriter::planSections() {
  OdDbDatabase* db = database();
  const OdDbSecurityParams& security = protectionData();
  const bool secured = security.isProtected();
  // Bit 1 of the flags covers the drawing data, bit 2 the properties (preview and summary
  // information); neither counts unless the drawing is protected.
  m_encryptData = secured && (security.m_flags & 1) != 0;
  m_encryptProperties = secured && (security.m_flags & 2) != 0;

  addPlannedSection(u"", kPageSize, kCompressed, 0);
  if (secured) {
    // Done while planning, so a provider that can't be initialized stops the save before
    // writeDatabase puts out its first bytes.
    initCrypt();
    if (!crypt()->initialize(protectionData()))
      throw CryptError(security.m_providerName);
    addPlannedSection(u"AcDb:Security", kPageSize, kStored, 0);
  }
  // A first size from the number of entries, 3 giving 0x180; writeAcDbFileDepList replaces it once
  // the real body is known.
  const OdInt32 dependencies = oddbGetFileDependencyManager(db)->entryCount();
  addPlannedSection(u"AcDb:FileDepList", dependencies > 1 ? 0x80 * OdUInt32(dependencies) : 0x80,
                    kStored, 2);
  if (dwgVersion() > OdDb::kAC1024 && hasDataStorage())
    addPlannedSection(u"AcDb:AcDsPrototype_1b", kPageSize, kCompressed, 0);
  // Kept in a member because writeAcDbVbaProject writes these same bytes later, and the page size
  // planned here depends on their length.
  m_vbaData = oddbDwgVbaProjectData(db);
  if (!m_vbaData.isEmpty())
    addPlannedSection(u"AcDb:VBAProject", oddbVbaProjectPageSize(m_vbaData.length()), kStored, 2);
  addPlannedSection(u"AcDb:AppInfo", 0x80, kStored, 0);
  OdUInt32 previewSize = 0x400;
  // Room for all four parts and 0x40 bytes more: a header of 80 and a bitmap of 1000 bytes make
  // 1144, rounded up to 1152.
  if (const OdDbPreviewData* preview = previewData())
    previewSize = roundUp32(OdUInt64(preview->m_header.length()) + preview->m_bmp.length() +
                            preview->m_wmf.length() + preview->m_png.length() + 0x40);
  const OdUInt32 properties = m_encryptProperties ? 1 : 0;
  addPlannedSection(u"AcDb:Preview", previewSize, kStored, properties);
  if (!OdDbDatabaseImpl::getImpl(db)->m_pStoredSummaryInfo.isNull())
    addPlannedSection(u"AcDb:SummaryInfo", 0x80, kStored, properties);
  // Applies to the objects, handles, classes and header sections; the others planned from here on
  // stay unencrypted.
  const OdUInt32 data = m_encryptData ? 1 : 0;
  addPlannedSection(u"AcDb:RevHistory", kPageSize, kCompressed, 0);
  addPlannedSection(u"AcDb:AcDbObjects", kPageSize, kCompressed, data);
  addPlannedSection(u"AcDb:ObjFreeSpace", kPageSize, kCompressed, 0);
  addPlannedSection(u"AcDb:Template", kPageSize, kCompressed, 0);
  addPlannedSection(u"AcDb:Handles", kPageSize, kCompressed, data);
  addPlannedSection(u"AcDb:Classes", kPageSize, kCompressed, data);
  addPlannedSection(u"AcDb:AuxHeader", kPageSize, kCompressed, 0);
  addPlannedSection(u"AcDb:Header", kPageSize, kCompressed, data);

  // Ids in the order planned, as the files of the drawings' own program number them: the empty
  // name 0, then downwards to AcDb:Header with 1. Those files put their application history
  // between the application information and the sections planned before it; its id stays free,
  // so that AcDb:FileDepList and the sections before AcDb:AppInfo have the ids of those files.
  // The section map lists them in the same order.
  OdUInt32 id = OdUInt32(sections().size()) + 1;
  // With 13 sections, the empty one included, id starts at 14. AcDb:FileDepList takes 13,
  // AcDb:AppInfo skips 12 and takes 11, and the ten after it run from 10 down to 1. A section
  // added to the plan shifts the ids of those before it.
  for (const auto& section : sections()) {
    if (section->sectionName() == OdString(u"AcDb:AppInfo"))
      --id;
    const OdUInt32 sectionId = section->sectionName().isEmpty() ? 0 : --id;
    section->setLayout(section->pageSize(), section->compression(), sectionId,
                       section->encryption());
  }
}

// ---------------------------------------------------------------------------------------------
// Sections

OdUInt64 OdDwgR18FileWriter::nextPageDataPosition() {
  // Tells where the data of the next page will start: past the padding to a multiple of 32 and
  // past the page header. A file of 1000 bytes gives 1024 plus the header size. It holds only
  // until something more is written, so callers ask just before their section.
  const OdUInt64 end = m_pFile->length();
  return roundUp32(end) + OdDwgR18DataPageHeader::kSize;
}

void OdDwgR18FileWriter::beginSection(OdDwgR18PagedStream* section, bool checked) {
  section->resetForWriting();
  // A checked section is written through a CRC stream laid over the paged one; an unchecked one
  // goes to the paged stream directly.
  if (checked) {
    setCrcStream(oddbCreateCrc16Stream(section));
    setStream(m_pCrcStream.get());
  } else {
    setStream(section);
  }
}

void OdDwgR18FileWriter::endSection(OdDwgR18PagedStream* section) {
  // What the section still buffers has to reach the file before the writer turns back to it, or
  // the next section's position would be worked out from too short a file.
  section->flush();
  setStream(m_pFile.get());
}

void OdDwgR18FileWriter::writeAcDbHeader() {
  writeSection(u"AcDb:Header", true, [this] { writeHeaderSection(); });
}

void OdDwgR18FileWriter::writeAcDbClasses() {
  writeSection(u"AcDb:Classes", true, [this] { writeClassesSection(); });
}

void OdDwgR18FileWriter::writeAcDbHandles() {
  writeSection(u"AcDb:Handles", true, [this] { writeObjectMap(); });
}

void OdDwgR18FileWriter::writeAcDbObjects() {
  if (plannedSection(u"AcDb:AcDbObjects")) {
    // The queue is filled from the header's references before writeObjects starts to work through
    // it.
    seedQueueFromHeader();
    writeSection(u"AcDb:AcDbObjects", true, [this] { writeObjects(); });
  }
}

void OdDwgR18FileWriter::writeAcDbPreview() {
  // Taken before the section begins and handed on by value, so that writePreview knows where in
  // the file its data will lie.
  const OdUInt64 base = nextPageDataPosition();
  writeSection(u"AcDb:Preview", true, [this, base] { writePreview(base); });
}

void OdDwgR18FileWriter::writeAcDbSummaryInfo() {
  OdDwgR18PagedStream* section = plannedSection(u"AcDb:SummaryInfo");
  if (!section)
    return;
  // The body first, so that the page holds it whole and a failure leaves no section.
  const std::vector<OdUInt8> body = summaryInfoBody();
  // A body of 100 bytes gives a page of 128 + 32 = 160 bytes. Id, compression and encryption are
  // passed back unchanged, because setLayout sets all four together.
  section->setLayout(roundUp32(body.size()) + 32, section->compression(), section->sectionId(),
                     section->encryption());
  // Goes into the file header at 0x20, and must be noted before the section makes the file longer.
  m_summaryInfoAddress = seekerOf(nextPageDataPosition());
  writeSection(u"AcDb:SummaryInfo", false,
               [this, &body] { writeRawBytes(body.data(), OdUInt32(body.size())); });
}

// The position noted here goes into the file header at 0x2C.
void OdDwgR18FileWriter::writeAcDbAppInfo() {
  if (plannedSection(u"AcDb:AppInfo"))
    m_appInfoAddress = seekerOf(nextPageDataPosition());
  writeSection(u"AcDb:AppInfo", false, [this] {
    OdDwgAppInfo info;
    info.init();
    info.write2004(*this);
  });
}

void OdDwgR18FileWriter::writeAcDbVbaProject() {
  // Noted only if the section was planned, so without a project the header's address at 0x24 isn't
  // touched here.
  if (plannedSection(u"AcDb:VBAProject"))
    m_vbaProjectAddress = seekerOf(nextPageDataPosition());
  writeSection(u"AcDb:VBAProject", false, [this] { writeVbaProjectBody(m_vbaData); });
}

void OdDwgR18FileWriter::writeAcDbAuxHeader() {
  writeSection(u"AcDb:AuxHeader", false, [this] { writeAuxHeader(); });
}

void OdDwgR18FileWriter::writeAcDbObjFreeSpace() {
  writeSection(u"AcDb:ObjFreeSpace", false, [this] { writeObjFreeSpace(); });
}

void OdDwgR18FileWriter::writeAcDbTemplate() {
  writeSection(u"AcDb:Template", false, [this] { writeTemplate(); });
}

void OdDwgR18FileWriter::writeAcDbFileDepList() {
  OdDwgR18PagedStream* section = plannedSection(u"AcDb:FileDepList");
  if (!section)
    return;
  // One page holds the whole list, its size rounded up to 0x80 bytes, as in the files of the
  // drawings' own program: a reader may take a stored section as one page.
  const std::vector<OdUInt8> body = fileDepListBody();
  // Adding 0x7F and clearing the low seven bits rounds up: 300 bytes give 384. An empty body would
  // still get one page of 0x80.
  const OdUInt32 pageSize = std::max<OdUInt32>(0x80, (OdUInt32(body.size()) + 0x7F) & ~0x7Fu);
  section->setLayout(pageSize, section->compression(), section->sectionId(), section->encryption());
  writeSection(u"AcDb:FileDepList", false,
               [this, &body] { writeRawBytes(body.data(), OdUInt32(body.size())); });
}

void OdDwgR18FileWriter::writeAcDbSecurity() {
  if (protectionData().m_flags == 0)
    return;
  writeSection(u"AcDb:Security", false,
               [this] { writeSecurityData(*plannedSection(u"AcDb:Security")); });
}

void OdDwgR18FileWriter::writeAcDbRevHistory() {
  writeSection(u"AcDb:RevHistory", false, [this] {
    for (int i = 0; i < 3; ++i)
      writeRawInt32(0);
  });
}

// The order in the file, which differs from the order planned and so from the ids. Objects come
// before handles because the handle section maps each handle to the place its object was written.
// Sections must follow one another completely, as each noted address depends on the file's length
// at that moment.
void OdDwgR18FileWriter::writeSections() {
  writeAcDbSummaryInfo();
  writeAcDbPreview();
  writeAcDbVbaProject();
  writeAcDbAppInfo();
  writeAcDbFileDepList();
  writeExtraSection();
  writeAcDbRevHistory();
  writeAcDbSecurity();
  writeAcDbObjects();
  writeAcDbObjFreeSpace();
  writeAcDbTemplate();
  writeAcDbHandles();
  writeAcDbClasses();
  writeAcDbAuxHeader();
  writeAcDbHeader();
}

// ---------------------------------------------------------------------------------------------
// The file

void OdDwgR18FileWriter::writeDatabase(OdDbDatabase* database) {
  startDbSaving(database);
  listProxyClasses();
  // Keeps hold of the output, because the writer's current stream changes with every section from
  // here on.
  m_pFile = stream();
  setFileStream(m_pFile.get());
  // Must come before planSections, which chooses the security section and the encryption from
  // these values.
  database->securityParams(protectionData());
  planSections();

  m_pFile->seek(0, OdDb::kSeekFromStart);
  // Fills the front of the file so that the pages start behind it; writeR18FileHeader later writes
  // the real header over this place.
  m_pFile->putBytes(m_header.headerMask, OdDwgR18FileHeader::kMaskSize);
  writeSections();

  // Counted before the maps are written, since each adds its own page to the list. With 20 entries
  // the section map becomes page 21 and the page map page 22.
  const OdUInt32 entries = OdUInt32(m_pageMap.size());
  m_header.reserved50 = entries + 2; // the page map's page number
  m_header.maxPageId = entries + 2;
  m_header.reserved64 = 0;
  m_header.sectionMapId = entries + 1;
  writeSectionMap();
  writePageMap();
  writeR18FileHeader();
  setStream(m_pFile.get());
  endDbSaving();
}

// Writes one page outside the sections: a head, the compressed data and a tail. The caller gets
// back in position where the page starts after alignment.
void OdDwgR18FileWriter::writeSystemPage(OdUInt32 type, OdUInt64& position, OdStreamBuf* data) {
  OdStreamBuf* file = m_pFile.get();
  file->seek(0, OdDb::kSeekFromEnd);
  position = oddbAlignStream(file, 32, m_header.headerMask);
  const std::vector<OdUInt8> plain = bytesOf(data);
  OdBinaryData code;
  m_compressor.compress(plain.data(), OdUInt32(plain.size()), code);
  OdUInt8 head[kSystemPageHeaderSize] = {};
  OdDwgLE::setUInt32(head, type);
  OdDwgLE::setUInt32(head + 4, OdUInt32(plain.size()));
  OdDwgLE::setUInt32(head + 8, code.length());
  OdDwgLE::setUInt32(head + 12, kSystemPageCompression);
  // The checksum covers the head while its own field is still zero, then the compressed bytes. It
  // is stored only afterwards; storing it earlier would change the result.
  OdUInt32 checksum = oddbAdler32(0, head, kSystemPageHeaderSize);
  checksum = oddbAdler32(checksum, code.asArrayPtr(), code.length());
  OdDwgLE::setUInt32(head + 16, checksum);
  file->putBytes(head, kSystemPageHeaderSize);
  file->putBytes(code.asArrayPtr(), code.length());
  // As long as the head, but its sizes and checksum stay zero. writePageMap counts on both lengths
  // when it works out the page's size.
  OdUInt8 tail[kSystemPageHeaderSize] = {};
  OdDwgLE::setUInt32(tail, type);
  OdDwgLE::setUInt32(tail + 12, kSystemPageCompression);
  file->putBytes(tail, kSystemPageHeaderSize);
}

void OdDwgR18FileWriter::writeSectionMap() {
  // The descriptors in the order planned (the empty section first, AcDb:Header last): a reader
  // that stops at a descriptor ending at the end of the data still meets every section.
  const OdMemoryStreamPtr map = newMemoryStream();
  // The count takes in the empty section, and it is written twice, as the first and the last of
  // the five numbers.
  const OdUInt32 count = OdUInt32(sections().size());
  for (OdUInt32 value : {count, 2u, kPageSize, 0u, count})
    OdDwgLE::writeUInt32(*map, value);
  for (const auto& section : sections())
    section->writeDescription(*map);
  OdUInt64 position = 0;
  writeSystemPage(kSectionMapType, position, map.get());
  const OdDwgR18PageMapEntry& last = lastPage();
  const OdUInt64 offset = last.offset + last.size;
  // Measured from the aligned start to the end of the file: 340 bytes are listed as 352, and the
  // padding below fills the difference.
  const OdUInt32 size = roundUp32(m_pFile->length() - position);
  // The list grows only now, so the page's number is the old count plus one, the value
  // writeDatabase already gave as sectionMapId.
  m_pageMap.push_back({OdInt32(m_pageMap.size() + 1), size, offset});
  m_pFile->seek(0, OdDb::kSeekFromEnd);
  oddbAlignStream(m_pFile.get(), 32, m_header.headerMask);
}

void OdDwgR18FileWriter::writePageMap() {
  const OdUInt32 entries = OdUInt32(m_pageMap.size());
  const OdDwgR18PageMapEntry& last = lastPage();
  // Worked out before the push_back below, which may move the list's storage and leave last
  // referring to nothing.
  const OdUInt64 offset = last.offset + last.size;
  // The page's size: the estimate from the entry count, never less than what the page takes
  // (the map lists its own size, so it is found again until it holds).
  m_pageMap.push_back({OdInt32(entries + 1), roundUp32(OdUInt64(entries) * 8 - 8), offset});
  OdMemoryStreamPtr map;
  // The size only ever rises. With 21 entries the estimate is 21 * 8 - 8 = 160; if the page turns
  // out to take 192, that goes into the list and the map is built again, because its last pair
  // holds this very size.
  for (int pass = 0; pass < 4; ++pass) {
    map = newMemoryStream();
    // The first entry of the list is left out, which is why reserved40 below is one less than the
    // list's length.
    for (std::size_t i = 1; i < m_pageMap.size(); ++i) {
      OdDwgLE::writeUInt32(*map, OdUInt32(m_pageMap[i].id));
      OdDwgLE::writeUInt32(*map, m_pageMap[i].size);
    }
    const std::vector<OdUInt8> plain = bytesOf(map.get());
    OdBinaryData code;
    m_compressor.compress(plain.data(), OdUInt32(plain.size()), code);
    // Head, tail and compressed data, the same parts writeSystemPage puts out.
    const OdUInt32 taken = roundUp32(2 * OdUInt64(kSystemPageHeaderSize) + code.length());
    if (taken <= m_pageMap.back().size)
      break;
    m_pageMap.back().size = taken;
  }
  OdUInt64 position = 0;
  writeSystemPage(kPageMapType, position, map.get());
  const OdUInt32 size = m_pageMap.back().size;
  m_header.lastPageId = OdUInt32(m_pageMap.back().id);
  // Counted from the first page's offset, not from the start of the file.
  m_header.lastPageEnd = offset + size - kFirstPageOffset;
  m_header.reserved3C = 0;
  m_header.reserved40 = OdUInt32(m_pageMap.size() - 1);
  // The position actually reached in the file, as writeSystemPage reported it.
  m_header.pageMapAddress = position;
}

// Runs after both maps, whose positions and page numbers the header block holds. The block is
// written twice, at the end of the file and inside the header at the front.
void OdDwgR18FileWriter::writeR18FileHeader() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  OdStreamBuf* file = m_pFile.get();
  file->seek(0, OdDb::kSeekFromEnd);
  // Set before the block is made, so that the block can carry the position of its own copy at the
  // end.
  m_header.reserved34 = file->tell();
  OdUInt8 block[OdDwgR18FileHeader::kBlockSize];
  writeFileHeaderBlock(block);
  file->putBytes(block, OdDwgR18FileHeader::kBlockSize);

  // Bytes not set below stay zero.
  std::array<OdUInt8, kFileHeaderSize> head{};
  const OdAnsiString name = oddbDwgReleaseName(version);
  // Takes at most six characters of the release name and stops early at a shorter one.
  for (int i = 0; i < 6 && i < name.length(); ++i)
    head[i] = OdUInt8(name.chars()[i]);
  head[0x0B] = OdUInt8(maintenance);
  head[0x0C] = 3;
  OdDwgLE::setUInt32(&head[0x0D], m_imageSeeker);
  head[0x11] = 0x1F;
  head[0x12] = 0x08;
  const OdInt32 codePage = OdDbDatabaseImpl::getImpl(database())->m_header.m_DWGCODEPAGE;
  head[0x13] = OdUInt8(codePage);
  // Low byte first: code page 30 gives 30 here and 0 in the next byte.
  head[0x14] = OdUInt8(codePage >> 8);
  OdDwgLE::setUInt32(&head[0x18], protectionData().m_flags);
  OdDwgLE::setUInt32(&head[0x20], m_summaryInfoAddress);
  OdDwgLE::setUInt32(&head[0x24], m_vbaProjectAddress);
  OdDwgLE::setUInt32(&head[0x28], 0x80);
  OdDwgLE::setUInt32(&head[0x2C], m_appInfoAddress);
  std::memcpy(&head[OdDwgR18FileHeader::kBlockOffset], block, OdDwgR18FileHeader::kBlockSize);
  // The last 20 bytes of the 0x100 come from the mask at the same offset, not from the header's
  // own fields.
  std::memcpy(&head[0xEC], m_header.headerMask + 0xEC, kFileHeaderSize - 0xEC);
  file->seek(0, OdDb::kSeekFromStart);
  file->putBytes(head.data(), kFileHeaderSize);
  // Leaves the stream at the end, so that anything written later doesn't land on the pages behind
  // the header.
  file->seek(0, OdDb::kSeekFromEnd);
}
