// Recovering the maps of a DWG 2004 container: the pages of the file found by their own headers,
// the page map rebuilt from them and the section map, or the sections themselves from the data
// pages when the section map is lost too.

#include "fileio/dwg/r18/OdDwgR18FileController.h"

#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/internal/OdDwgSectionKinds.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr OdUInt64 kPageAlignment = 32;
constexpr OdUInt32 kDescriptionNameSize = 64;
// A file this large is not copied into memory for the search.
constexpr OdUInt64 kMaxSearchedFile = OdUInt64(1) << 31;

struct FoundDataPage {
  OdUInt64 offset = 0;
  OdDwgR18DataPageHeader header;
};

struct FoundPages {
  std::vector<FoundDataPage> data;
  std::vector<OdUInt64> sectionMaps;
};

OdUInt64 alignedEnd(OdUInt64 offset, OdUInt64 size) {
  return offset + (size + kPageAlignment - 1) / kPageAlignment * kPageAlignment;
}

// Every page from the first page offset on, at the page alignment, that its header names: a
// system page whose checksum holds, a data page whose header checksum holds.
FoundPages findPages(const std::vector<OdUInt8>& file) {
  FoundPages found;
  const OdUInt64 size = file.size();
  OdUInt64 offset = OdDwgR18FileController::kFirstPageOffset;
  while (offset + OdDwgR18FileController::kSystemPageHeaderSize <= size) {
    const OdUInt8* at = file.data() + offset;
    const OdUInt32 type = OdDwgLE::getUInt32(at);
    if (type == OdDwgR18FileController::kPageMapType ||
        type == OdDwgR18FileController::kSectionMapType) {
      const OdUInt32 stored = OdDwgLE::getUInt32(at + 8);
      const OdUInt64 dataStart = offset + OdDwgR18FileController::kSystemPageHeaderSize;
      if (stored <= size - dataStart) {
        OdUInt8 head[OdDwgR18FileController::kSystemPageHeaderSize];
        std::memcpy(head, at, sizeof head);
        OdDwgLE::setUInt32(head + 16, 0);
        const OdUInt32 checksum =
            oddbAdler32(oddbAdler32(0, head, sizeof head), file.data() + dataStart, stored);
        if (checksum == OdDwgLE::getUInt32(at + 16)) {
          if (type == OdDwgR18FileController::kSectionMapType)
            found.sectionMaps.push_back(offset);
          offset = alignedEnd(offset, OdDwgR18FileController::kSystemPageHeaderSize + stored);
          continue;
        }
      }
    }
    if (offset + OdDwgR18DataPageHeader::kSize <= size) {
      OdUInt8 bytes[OdDwgR18DataPageHeader::kSize];
      const OdUInt32 mask = OdDwgR18DataPageHeader::kMaskSeed ^ static_cast<OdUInt32>(offset);
      for (OdUInt32 word = 0; word < OdDwgR18DataPageHeader::kSize; word += 4)
        OdDwgLE::setUInt32(bytes + word, OdDwgLE::getUInt32(at + word) ^ mask);
      OdDwgR18DataPageHeader header;
      header.fromBytes(bytes);
      if (header.type == OdDwgR18FileController::kDataPageType &&
          header.storedSize <= size - offset - OdDwgR18DataPageHeader::kSize &&
          header.checksum(header.dataChecksum) == header.headerChecksum) {
        found.data.push_back({offset, header});
        offset = alignedEnd(offset, OdDwgR18DataPageHeader::kSize + header.storedSize);
        continue;
      }
    }
    offset += kPageAlignment;
  }
  return found;
}

// A section description as the section map holds it, for the section's own reader.
void writeDescription(OdStreamBuf& out, const OdString& name, OdUInt64 size, OdUInt32 pageSize,
                      OdUInt32 sectionId,
                      const std::vector<std::pair<OdInt32, FoundDataPage>>& pages) {
  OdDwgLE::writeUInt64(out, size);
  OdDwgLE::writeUInt32(out, static_cast<OdUInt32>(pages.size()));
  OdDwgLE::writeUInt32(out, pageSize);
  OdDwgLE::writeUInt32(out, 1);
  OdDwgLE::writeUInt32(out, OdDwgR18PagedStream::kCompressed);
  OdDwgLE::writeUInt32(out, sectionId);
  OdDwgLE::writeUInt32(out, 0);
  OdUInt8 rawName[kDescriptionNameSize] = {};
  for (int i = 0; i < name.length() && i < int(kDescriptionNameSize) - 1; ++i)
    rawName[i] = static_cast<OdUInt8>(name.charAt(i));
  out.putBytes(rawName, kDescriptionNameSize);
  for (const auto& [id, page] : pages) {
    OdDwgLE::writeUInt32(out, static_cast<OdUInt32>(id));
    OdDwgLE::writeUInt32(out, page.header.storedSize);
    OdDwgLE::writeUInt64(out, page.header.start);
  }
}

} // namespace

bool OdDwgR18FileController::rebuildMaps() {
  OdStreamBuf& stream = *m_pFileStream;
  const OdUInt64 length = stream.length();
  if (length <= kFirstPageOffset || length > kMaxSearchedFile)
    throw oddwgDetailedError(eRecoveryFailed, OdString(u"no page of the file can be read"));
  std::vector<OdUInt8> file(static_cast<std::size_t>(length));
  stream.seek(0, OdSeek::kFromStart);
  stream.getBytes(file.data(), static_cast<OdUInt32>(length));
  const FoundPages found = findPages(file);
  if (found.data.empty())
    throw oddwgDetailedError(eRecoveryFailed, OdString(u"no data page of the file can be read"));

  // Pages by section and start in the section: the last one found wins.
  std::map<std::pair<OdUInt32, OdUInt64>, const FoundDataPage*> bySection;
  for (const FoundDataPage& page : found.data)
    bySection[{page.header.sectionId, page.header.start}] = &page;

  // The section map, when one is found intact: its page ids are given the offsets of the data
  // pages of the same section and start.
  for (auto it = found.sectionMaps.rbegin(); it != found.sectionMaps.rend(); ++it) {
    try {
      readSectionMapAt(*it);
    } catch (const OdError&) {
      m_namedSections.clear();
      continue;
    }
    m_pageMap.assign(1, OdDwgR18PageMapEntry{0, static_cast<OdUInt32>(kFirstPageOffset), 0});
    for (const OdSmartPtr<OdDwgR18FileSection>& section : m_namedSections) {
      for (const OdDwgR18PageRecord& record : section->records()) {
        if (record.pageId <= 0)
          continue;
        if (std::size_t(record.pageId) >= m_pageMap.size())
          m_pageMap.resize(std::size_t(record.pageId) + 1);
        const auto page = bySection.find({section->sectionId(), record.start});
        if (page == bySection.end())
          continue;
        m_pageMap[record.pageId] = {
            record.pageId,
            static_cast<OdUInt32>(
                alignedEnd(0, OdDwgR18DataPageHeader::kSize + page->second->header.storedSize)),
            page->second->offset};
      }
    }
    return false;
  }

  // No section map: the sections from their data pages, those the loader needs known by their
  // first bytes. Each page gets a new id.
  std::map<OdUInt32, std::vector<const FoundDataPage*>> bySectionId;
  for (const auto& [key, page] : bySection)
    bySectionId[key.first].push_back(page);
  m_namedSections.clear();
  m_pageMap.assign(1, OdDwgR18PageMapEntry{0, static_cast<OdUInt32>(kFirstPageOffset), 0});
  std::vector<OdUInt8> first(OdDwgR18PagedStream::kDefaultPageSize);
  for (const auto& [sectionId, pages] : bySectionId) {
    const FoundDataPage& head = *pages.front();
    const FoundDataPage& last = *pages.back();
    if (head.header.start != 0)
      continue;
    // Every page of a section but the last holds the section's page size.
    const OdUInt64 pageSize =
        pages.size() > 1 ? pages[1]->header.start : OdDwgR18PagedStream::kDefaultPageSize;
    if (pageSize == 0 || pageSize > 0x100000)
      continue;
    // A damaged page decodes up to its damage: the section is still known by its first bytes
    // and the page is skipped when the section is read, as with an intact map.
    const auto decode = [&](const FoundDataPage& page, OdUInt8* out) {
      try {
        return m_compressor.decompress(file.data() + page.offset + OdDwgR18DataPageHeader::kSize,
                                       page.header.storedSize, out,
                                       static_cast<OdUInt32>(pageSize));
      } catch (const OdError& error) {
        if (error.code() != eInvalidInput)
          throw;
        return static_cast<OdUInt32>(pageSize);
      }
    };
    first.assign(static_cast<std::size_t>(pageSize), 0);
    const OdUInt32 firstSize = decode(head, first.data());
    std::vector<OdUInt8> tail(static_cast<std::size_t>(pageSize));
    const OdUInt32 lastSize = &head == &last ? firstSize : decode(last, tail.data());
    const OdString name = oddwgSectionNameOf(first.data(), firstSize);
    if (name.isEmpty())
      continue;
    std::vector<std::pair<OdInt32, FoundDataPage>> described;
    for (const FoundDataPage* page : pages) {
      const auto id = static_cast<OdInt32>(m_pageMap.size());
      m_pageMap.push_back({id,
                           static_cast<OdUInt32>(alignedEnd(0, OdDwgR18DataPageHeader::kSize +
                                                                   page->header.storedSize)),
                           page->offset});
      described.emplace_back(id, *page);
    }
    OdBinaryData bytes;
    bytes.resize(static_cast<OdUInt32>(96 + 16 * described.size()));
    const OdSmartPtr<OdFlatMemStream> description =
        OdFlatMemStream::createNew(bytes.asArrayPtr(), bytes.length());
    writeDescription(*description, name, last.header.start + lastSize,
                     static_cast<OdUInt32>(pageSize), sectionId, described);
    description->rewind();
    OdSmartPtr<OdDwgR18FileSection> section = OdDwgR18FileSection::createObject(this);
    try {
      section->readDescription(*description);
    } catch (const OdError&) {
      continue;
    }
    section->setSectionName(name);
    m_namedSections.push_back(section);
  }
  if (m_namedSections.empty())
    throw oddwgDetailedError(eRecoveryFailed, OdString(u"no section of the file can be read"));
  return true;
}
