/*
 * Produces the DWG 2007 container. writeDatabase copies the protection settings, lets planSections
 * create the sections, clears the header area and appends two reserved pages. Each section writer
 * then finds its section by name, makes it the output stream, directly or through a CRC-16 stream,
 * writes the body and gives the stream back to the file; a name that was not planned is skipped.
 * Because they share one current stream and one file, sections are written one after another and
 * do not nest. finishFile comes last, since the maps and header fields depend on the pages and
 * addresses gathered before.
 */
#include "fileio/dwg/writer/OdDwgR21FileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"
#include "fileio/dwg/writer/OdDwgAppInfo.h"
#include "fileio/dwg/writer/OdDwgR18FileWriter.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

OdRxObjectPtr newWriter() {
  return OdRxObjectImpl<OdDwgR21FileWriter>::createObject();
}

constexpr OdUInt64 kMaxSize = 0xF800;
// The encoding value also decides compression: addPlannedSection switches compression on for
// kCoded and off for kPlain.
constexpr OdUInt64 kPlain = 1;
constexpr OdUInt64 kCoded = 4;
// Equals the smallest result of oddbR21SystemPageSize, so a short page map fits a reserved page
// exactly; writePageMap compares against it.
constexpr OdUInt32 kReservedPageSize = 0x400;
// Each 255-byte block carries 239 data bytes, which leaves 16 for parity.
constexpr OdUInt64 kReedSolomonData = 239;
constexpr OdUInt64 kReedSolomonBlock = 255;

// Adding 31 before clearing the low five bits keeps exact multiples: 32 stays 32, 33 becomes 64.
OdUInt64 roundUp32(OdUInt64 value) {
  return (value + 31) & ~OdUInt64(31);
}

OdMemoryStreamPtr newMemoryStream() {
  return OdMemoryStream::createWithPageSize(2048);
}

// Low half first, so the eight bytes form one little-endian number: 0x100000002 goes out as the
// words 2 and 1.
void write64(OdStreamBuf& stream, OdUInt64 value) {
  OdDwgLE::writeUInt32(stream, OdUInt32(value));
  OdDwgLE::writeUInt32(stream, OdUInt32(value >> 32));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR21FileWriter, OdDwgFileWriter, newWriter)

OdUInt64 oddbR21PreviewBytes(const OdDbPreviewData* preview) {
  // The fixed part is 37 bytes, which is also the result for a null preview. A single image of
  // 1000 bytes adds 1009 and gives 1046; empty images add nothing, not even their nine-byte entry.
  OdUInt64 bytes = 16 + 4 + 1 + 16;
  if (preview) {
    for (const OdBinaryData* image :
         {&preview->m_header, &preview->m_bmp, &preview->m_wmf, &preview->m_png}) {
      if (!image->isEmpty())
        bytes += 9 + OdUInt64(image->length());
    }
  }
  return bytes;
}

OdUInt64 oddbR21PreviewPageSize(OdUInt64 previewBytes) {
  // Rounds up to a multiple of 1024: 1046 bytes need a page of 2048.
  return (previewBytes + 0x3FF) & ~OdUInt64(0x3FF);
}

OdUInt64 oddbR21SystemPageSize(OdUInt64 length) {
  // For a length of 1000 the doubled data is 2000 bytes, which takes 9 blocks or 2295 bytes,
  // rounded up to 2304. A length of 400 takes 4 blocks, 1020 bytes, and is raised to the minimum
  // of 1024.
  const OdUInt64 aligned = (length + 7) & ~OdUInt64(7);
  const OdUInt64 blocks = (2 * aligned + kReedSolomonData - 1) / kReedSolomonData;
  const OdUInt64 size = blocks * kReedSolomonBlock;
  return size < 1024 ? 1024 : roundUp32(size);
}

OdDwgR21FileWriter::OdDwgR21FileWriter()
    : m_pR21SplitStream(OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject()) {}

OdDwgR21FileWriter::~OdDwgR21FileWriter() = default;

void OdDwgR21FileWriter::writeString16(const OdString& value) {
  oddbR21WriteString16(stream(), value);
}

void OdDwgR21FileWriter::writeString32(const OdString& value) {
  oddbR21WriteString32(stream(), value);
}

void OdDwgR21FileWriter::beginSplitStream(bool withHandleStream) {
  // The buffers are members reused by every run, so they are emptied first; otherwise data of the
  // previous record would remain in them.
  m_workBuffer.clear();
  m_handleBuffer.clear();
  m_stringBuffer.clear();
  m_pR21SplitStream->openWriteSplit(&m_workBuffer, &m_handleBuffer, &m_stringBuffer, this);
  m_pR21SplitStream->setObjectId(OdDbObjectId());
  if (!withHandleStream)
    m_pR21SplitStream->writeSizePlaceholder();
}

void OdDwgR21FileWriter::endSplitStream() {
  m_pR21SplitStream->releaseBuffer();
}

OdDwgFileSplitStream* OdDwgR21FileWriter::splitStream() {
  return m_pR21SplitStream.get();
}

// ---------------------------------------------------------------------------------------------
// Sections

OdDwgR21FileSection* OdDwgR21FileWriter::plannedSection(const OdChar* name) const {
  return section(OdString(name)).get();
}

OdDwgR21FileSection* OdDwgR21FileWriter::addPlannedSection(const OdChar* name, OdUInt64 hashCode,
                                                           OdUInt64 maxSize, OdUInt64 encryption,
                                                           OdUInt64 encoding) {
  // The returned raw pointer must outlive this local smart pointer, so it relies on the controller
  // keeping the section after addSection.
  const OdDwgR21FileSectionPtr created = oddbCreateR21FileSection(this);
  created->setName(OdString(name));
  created->setHashCode(hashCode);
  created->setPageSize(maxSize);
  created->setEncryption(encryption);
  created->setEncoding(encoding);
  created->setCompressed(encoding == kCoded);
  created->setCompressedFlag(encoding == kCoded ? 1 : 0);
  addSection(created.get());
  return created.get();
}

void OdDwgR21FileWriter::planSections() {
  OdDbDatabase* db = database();
  const OdDbSecurityParams& security = protectionData();
  const bool secured = security.isProtected();
  // Flag bit 0 encrypts the objects, handles, classes and header sections, bit 1 the preview and
  // summary. With m_flags of 3 both values are 1; when isProtected is false both stay 0 whatever
  // the flags hold.
  const OdUInt64 data = secured && (security.m_flags & 1) != 0 ? 1 : 0;
  const OdUInt64 properties = secured && (security.m_flags & 2) != 0 ? 1 : 0;
  if (secured) {
    // The crypt object has to be ready before encrypted sections are written. A provider that
    // cannot be initialized ends the save here, before writeDatabase puts down the header area.
    initCrypt();
    if (!crypt()->initialize(protectionData()))
      throw CryptError(security.m_providerName);
    addPlannedSection(u"AcDb:Security", 0x4A0204EA, kMaxSize, 0, kPlain);
  }
  // A negative count is treated as 0. Ten entries give (10 + 5) * 0x80 = 0x780 bytes, none or one
  // give 0x100; this is provisional, as writeAcDbFileDepList sets the size again from the finished
  // body.
  const OdUInt64 dependencies =
      OdUInt64(std::max(0, oddbGetFileDependencyManager(db)->entryCount()));
  addPlannedSection(u"AcDb:FileDepList", 0x6C4205CA,
                    dependencies > 1 ? (dependencies + dependencies / 2) * 0x80 : 0x100, 2, kPlain);
  // Fetched now because the length decides both whether the section exists and how large its page
  // is; writeAcDbVbaProject writes the same bytes later.
  m_vbaData = oddbDwgVbaProjectData(db);
  if (!m_vbaData.isEmpty())
    addPlannedSection(u"AcDb:VBAProject", 0x586E0544, oddbVbaProjectPageSize(m_vbaData.length()), 2,
                      kPlain);
  addPlannedSection(u"AcDb:AppInfo", 0x3FA0043E, 0x300, 0, kPlain);
  addPlannedSection(u"AcDb:AppInfoHistory", 0x96DE0737, 0x80, 0, kPlain);
  addPlannedSection(u"AcDb:Preview", 0x40AA0473,
                    oddbR21PreviewPageSize(oddbR21PreviewBytes(previewData())), properties, kPlain);
  if (!OdDbDatabaseImpl::getImpl(db)->m_pStoredSummaryInfo.isNull())
    addPlannedSection(u"AcDb:SummaryInfo", 0x717A060F, 0x80, properties, kPlain);
  addPlannedSection(u"AcDb:RevHistory", 0x60A205B3, 0x1000, 0, kCoded);
  addPlannedSection(u"AcDb:AcDbObjects", 0x674C05A9, kMaxSize, data, kCoded);
  addPlannedSection(u"AcDb:ObjFreeSpace", 0x77E2061F, kMaxSize, 0, kCoded);
  addPlannedSection(u"AcDb:Template", 0x4A1404CE, 0x400, 0, kCoded);
  addPlannedSection(u"AcDb:Handles", 0x3F6E0450, kMaxSize, data, kCoded);
  addPlannedSection(u"AcDb:Classes", 0x3F54045F, kMaxSize, data, kCoded);
  addPlannedSection(u"AcDb:AuxHeader", 0x54F0050A, 0x800, 0, kCoded);
  addPlannedSection(u"AcDb:Header", 0x32B803D9, 0x800, data, kCoded);
  // One more than the named sections, for the unnamed description with which writeSectionMap
  // closes the map.
  header().sectionCount = sectionNames().size() + 1;
}

void OdDwgR21FileWriter::beginSection(OdDwgR21FileSection* section, bool checked) {
  // The reset comes before the section receives output. In the checked case the body writes to the
  // CRC stream, which passes its data to the section.
  section->resetForWriting();
  if (checked) {
    setCrcStream(oddbCreateCrc16Stream(section));
    setStream(m_pCrcStream.get());
  } else {
    setStream(section);
  }
}

void OdDwgR21FileWriter::endSection(OdDwgR21FileSection* section) {
  // The file goes to its end before the remaining data is flushed, so the position left by earlier
  // work does not matter. A section without data is not flushed, and writeSectionMap leaves it out
  // as well.
  m_pFile->seek(0, OdDb::kSeekFromEnd);
  if (section->length() != 0)
    section->flush();
  setStream(m_pFile.get());
}

void OdDwgR21FileWriter::writeAcDbHeader() {
  writeSection(u"AcDb:Header", true, [this] { writeHeaderSection(); });
}

void OdDwgR21FileWriter::writeAcDbClasses() {
  writeSection(u"AcDb:Classes", true, [this] { writeClassesSection(); });
}

void OdDwgR21FileWriter::writeAcDbHandles() {
  writeSection(u"AcDb:Handles", true, [this] { writeObjectMap(); });
}

void OdDwgR21FileWriter::writeAcDbObjects() {
  // Tested ahead of writeSection so that the object queue is seeded only when the objects will be
  // written; the seeding must precede writeObjects.
  if (plannedSection(u"AcDb:AcDbObjects")) {
    seedQueueFromHeader();
    writeSection(u"AcDb:AcDbObjects", true, [this] { writeObjects(); });
  }
}

void OdDwgR21FileWriter::writeAcDbPreview() {
  // Taken before the section becomes the output stream: pages are appended, so the current file
  // length is where the preview page will start, a position the section's own stream does not
  // give.
  const OdUInt64 base = m_pFile->length();
  writeSection(u"AcDb:Preview", true, [this, base] { writePreview(base); });
}

void OdDwgR21FileWriter::writeAcDbSummaryInfo() {
  OdDwgR21FileSection* section = plannedSection(u"AcDb:SummaryInfo");
  if (!section)
    return;
  const std::vector<OdUInt8> body = summaryInfoBody();
  // Replaces the planned 0x80 before any data is written, so that the body fits one page with 32
  // to 63 bytes to spare: 96 bytes give 128, 97 give 160.
  section->setPageSize((body.size() + 63) & ~OdUInt64(31));
  m_summaryInfoAddress = seekerOf(m_pFile->length());
  writeSection(u"AcDb:SummaryInfo", false,
               [this, &body] { writeRawBytes(body.data(), OdUInt32(body.size())); });
}

void OdDwgR21FileWriter::writeAcDbAppInfo() {
  // The address must be read before the body is written, while the file still ends where the page
  // will begin. finishFile stores it at 0x2C.
  if (plannedSection(u"AcDb:AppInfo"))
    m_appInfoAddress = seekerOf(m_pFile->length());
  writeSection(u"AcDb:AppInfo", false, [this] {
    OdDwgAppInfo info;
    info.init();
    info.write2007(*this);
  });
}

// The history of the applications that saved the drawing, empty: 32 zero bytes, a zero value,
// the list's name and no entry. Readers of 2007 files expect the section, as the drawings' own
// program always writes it.
void OdDwgR21FileWriter::writeAcDbAppInfoHistory() {
  // The body takes 74 bytes: 32 zeros, 4 for the value, 34 for the string (a 2-byte count, 15
  // units and a zero unit) and 4 for the entry count. That fits the planned page of 0x80.
  writeSection(u"AcDb:AppInfoHistory", false, [this] {
    const std::array<OdUInt8, 32> zeros{};
    writeRawBytes(zeros.data(), OdUInt32(zeros.size()));
    writeRawInt32(0);
    writeString16(OdString(u"AppInfoDataList"));
    writeRawInt32(0);
  });
}

void OdDwgR21FileWriter::writeAcDbVbaProject() {
  // Without VBA data the section is not planned and the address keeps its initial 0, which
  // finishFile then writes.
  if (plannedSection(u"AcDb:VBAProject"))
    m_vbaProjectAddress = seekerOf(m_pFile->length());
  writeSection(u"AcDb:VBAProject", false, [this] { writeVbaProjectBody(m_vbaData); });
}

void OdDwgR21FileWriter::writeAcDbAuxHeader() {
  writeSection(u"AcDb:AuxHeader", false, [this] { writeAuxHeader(); });
}

void OdDwgR21FileWriter::writeAcDbObjFreeSpace() {
  writeSection(u"AcDb:ObjFreeSpace", false, [this] { writeObjFreeSpace(); });
}

void OdDwgR21FileWriter::writeAcDbTemplate() {
  writeSection(u"AcDb:Template", false, [this] { writeTemplate(); });
}

void OdDwgR21FileWriter::writeAcDbFileDepList() {
  OdDwgR21FileSection* section = plannedSection(u"AcDb:FileDepList");
  if (!section)
    return;
  // One page holds the whole list, its size rounded up to 0x80 bytes, as in the files of the
  // drawings' own program.
  const std::vector<OdUInt8> body = fileDepListBody();
  // A body of 300 bytes gets a page of 384, and one of up to 256 gets the minimum of 0x100. The
  // size has to be set before writeSection starts filling the page.
  section->setPageSize(std::max<OdUInt64>(0x100, (body.size() + 0x7F) & ~OdUInt64(0x7F)));
  writeSection(u"AcDb:FileDepList", false,
               [this, &body] { writeRawBytes(body.data(), OdUInt32(body.size())); });
}

void OdDwgR21FileWriter::writeAcDbSecurity() {
  if (protectionData().m_flags == 0)
    return;
  // The dereference inside the body is valid because writeSection runs it only after finding this
  // same section.
  writeSection(u"AcDb:Security", false,
               [this] { writeSecurityData(*plannedSection(u"AcDb:Security")); });
}

void OdDwgR21FileWriter::writeAcDbRevHistory() {
  writeSection(u"AcDb:RevHistory", false, [this] {
    for (OdUInt32 value : {0u, 0u, 1u, 0u})
      writeRawInt32(value);
  });
}

// ---------------------------------------------------------------------------------------------
// The file

void OdDwgR21FileWriter::writeDatabase(OdDbDatabase* database) {
  // The version, the stream and the database used below belong to the save started here, so this
  // call stays first.
  startDbSaving(database);
  listProxyClasses();
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  setVersions(version, maintenance);
  // Kept apart from stream(), which beginSection redirects to a section; endSection needs the file
  // itself to switch back.
  m_pFile = stream();
  setFileStream(m_pFile.get());
  database->securityParams(protectionData());
  planSections();

  m_pFile->seek(0, OdDb::kSeekFromStart);
  // Holds the place of the header area, whose contents are known only at the end. The buffer is
  // longer than a reserved page, so the two calls below can reuse it.
  const std::vector<OdUInt8> zeros(OdDwgR21Layout::kPagesOffset, 0);
  m_pFile->putBytes(zeros.data(), OdUInt32(zeros.size()));
  // These must be the first pages appended, because writePageMap takes entries 1 and 2 of the
  // table to be the reserved ones.
  appendPage(zeros.data(), kReservedPageSize);
  appendPage(zeros.data(), kReservedPageSize);

  writeAcDbSummaryInfo();
  writeAcDbPreview();
  writeAcDbVbaProject();
  writeAcDbAppInfo();
  writeAcDbAppInfoHistory();
  writeAcDbFileDepList();
  writeAcDbRevHistory();
  writeAcDbSecurity();
  // Objects go before the handles section, since the object map records where each object was
  // written.
  writeAcDbObjects();
  writeAcDbObjFreeSpace();
  writeAcDbTemplate();
  writeAcDbHandles();
  writeAcDbClasses();
  writeAcDbAuxHeader();
  writeAcDbHeader();
  finishFile();
  endDbSaving();
}

void OdDwgR21FileWriter::writeSectionMap() {
  const OdMemoryStreamPtr map = newMemoryStream();
  for (const OdString& name : sectionNames()) {
    // Only sections that received data are described; a planned but empty one has no pages to
    // list.
    OdDwgR21FileSection* entry = section(name).get();
    if (entry && entry->length() != 0)
      entry->writeDescription(map.get());
  }
  const OdDwgR21FileSectionPtr unnamed = oddbCreateR21FileSection(this);
  unnamed->setPageSize(kMaxSize);
  unnamed->setEncoding(kCoded);
  unnamed->writeDescription(map.get());

  OdDwgR21FileHeader& record = header();
  SystemPage page;
  const std::vector<OdUInt8> image = writeSystemPage(
      map.get(), oddbR21SystemPageSize(map->length()), record.sectionMapCrcSeed, page);
  m_pFile->seek(0, OdDb::kSeekFromEnd);
  // The same image is appended twice under two page ids, so the header can name a second copy of
  // the map.
  record.sectionMapId = OdUInt64(appendPage(image.data(), image.size()));
  record.sectionMap2Id = OdUInt64(appendPage(image.data(), image.size()));
  record.sectionMapSizeStored = page.storedSize;
  record.sectionMapSizeData = page.dataSize;
  record.sectionMapCrcStored = page.crcStored;
  record.sectionMapCrcData = page.crcData;
  record.sectionMapCopies = page.copies;
}

void OdDwgR21FileWriter::writePageMap() {
  std::vector<PageEntry>& table = pageTable();
  // Index 0 of the table stands for no page; the reserved pages are entries 1 and 2.
  if (table.size() < 3)
    throw OdError_InvalidIndex();
  const OdUInt64 entries = table.size() - 1;
  // Sized before the map's own entries exist, with room for five more records of 16 bytes. With 24
  // entries the map counts as 464 bytes and fits 1024; with 25 it counts as 480, needs 5 blocks
  // and takes 1280, so the reserved pages are too small.
  const OdUInt64 size = oddbR21SystemPageSize((entries + 5) * 16);
  std::size_t first = 1;
  std::size_t second = 2;
  if (size <= kReservedPageSize) {
    table[1].id = OdInt64(entries + 3);
    table[2].id = OdInt64(entries + 4);
  } else {
    // The reserved pages stay unused: the map and its copy go to the end of the file.
    table[1].id = -OdInt64(entries + 3);
    // The negative ids mark the pages as unused while their sizes stay in the map. With 30 entries
    // the reserved pages get -33 and -34, and the new ones 35 and 36.
    table[2].id = -OdInt64(entries + 4);
    m_pFile->seek(0, OdDb::kSeekFromEnd);
    // Table offsets count from the end of the header area, so kPagesOffset is taken off here and
    // added back when the image is written.
    const OdUInt64 offset = m_pFile->tell() - OdDwgR21Layout::kPagesOffset;
    table.push_back({OdInt64(entries + 5), offset, size});
    table.push_back({OdInt64(entries + 6), offset + size, size});
    first = table.size() - 2;
    second = table.size() - 1;
  }
  OdDwgR21FileHeader& record = header();
  record.pageMapId = OdUInt64(table[first].id);
  record.pageMapOffset = table[first].offset;
  record.pageMap2Id = OdUInt64(table[second].id);
  record.pageMap2Offset = table[second].offset;
  // Ids were handed out in ascending order, so the second copy has the highest.
  record.maxPageId = OdUInt64(table[second].id);
  record.pageCount = table.size() - 1;

  const OdMemoryStreamPtr map = newMemoryStream();
  // Offsets are not written, only size and id, so the entries must stay in file order for
  // positions to follow from adding up the sizes. The unused reserved pages are therefore listed
  // too.
  for (std::size_t i = 1; i < table.size(); ++i) {
    write64(*map, table[i].size);
    write64(*map, OdUInt64(table[i].id));
  }
  SystemPage page;
  const std::vector<OdUInt8> image = writeSystemPage(map.get(), size, record.pageMapCrcSeed, page);
  record.pageMapSizeStored = page.storedSize;
  record.pageMapSizeData = page.dataSize;
  record.pageMapCrcStored = page.crcStored;
  record.pageMapCrcData = page.crcData;
  record.pageMapCopies = page.copies;
  for (const std::size_t index : {first, second}) {
    m_pFile->seek(OdInt64(OdDwgR21Layout::kPagesOffset + table[index].offset),
                  OdDb::kSeekFromStart);
    m_pFile->putBytes(image.data(), OdUInt32(image.size()));
  }
  // Writing into the reserved pages leaves the position near the start of the file, so it is moved
  // back to the end.
  m_pFile->seek(0, OdDb::kSeekFromEnd);
}

void OdDwgR21FileWriter::finishFile() {
  // The order is fixed: the section map appends pages that the page map must list, and the header
  // block stores the ids, sizes and checksums that both leave in header().
  writeSectionMap();
  writePageMap();
  writeFileHeaderBlock();

  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  // Ends where the header block begins, so writing it at the start of the file does not touch what
  // writeFileHeaderBlock wrote.
  std::array<OdUInt8, OdDwgR21Layout::kHeaderBlockOffset> head{};
  const OdAnsiString name = oddbDwgReleaseName(version);
  for (int i = 0; i < 6 && i < name.length(); ++i)
    head[std::size_t(i)] = OdUInt8(name.chars()[i]);
  head[0x0B] = OdUInt8(maintenance);
  head[0x0C] = 3;
  OdDwgLE::setUInt32(&head[0x0D], m_imageSeeker);
  head[0x11] = 0x1F;
  head[0x12] = 0x08;
  const OdInt32 codePage = OdDbDatabaseImpl::getImpl(database())->m_header.m_DWGCODEPAGE;
  // Low byte first: a code page value of 0x012C is stored as 0x2C, 0x01.
  head[0x13] = OdUInt8(codePage);
  head[0x14] = OdUInt8(codePage >> 8);
  OdDwgLE::setUInt32(&head[0x18], protectionData().m_flags);
  OdDwgLE::setUInt32(&head[0x20], m_summaryInfoAddress);
  OdDwgLE::setUInt32(&head[0x24], m_vbaProjectAddress);
  OdDwgLE::setUInt32(&head[0x28], 0x80);
  OdDwgLE::setUInt32(&head[0x2C], m_appInfoAddress);
  m_pFile->seek(0, OdDb::kSeekFromStart);
  m_pFile->putBytes(head.data(), OdUInt32(head.size()));
  m_pFile->seek(0, OdDb::kSeekFromEnd);
  setStream(m_pFile.get());
}
