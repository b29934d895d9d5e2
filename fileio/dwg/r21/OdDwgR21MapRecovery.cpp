// Recovering a DWG 2007 file whose section map or page map is lost (a file cut short, a damaged
// end or start): the pages found by the page map or, without it, by their code words, decoded
// without the sizes and checks the section map gave, known by their data and put together again
// into the sections the loader needs.

#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"

#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgObjectRecordWalk.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/internal/OdDwgSectionKinds.h"
#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

// The code's best ratio (see the system pages), and the most data one page is decoded to here.
constexpr OdUInt64 kMaxExpansion = 13160;
constexpr OdUInt64 kMaxPageData = OdUInt64(1) << 22;

} // namespace

bool OdDwgR21FileController::blockHolds(const OdUInt8* image, OdUInt64 area, OdUInt64 block) const {
  // The block (a last partial one filled up as the writer fills it) with its parity.
  const OdUInt64 k = OdUInt64(m_dataCoder.dataSize());
  const OdUInt64 parity = OdUInt64(m_dataCoder.paritySize());
  const OdUInt64 start = block * k;
  if (start >= area)
    return false;
  const OdUInt64 taken = std::min(k, area - start);
  OdUInt8 word[OdDwgReedSolomonCoder::kWordSize];
  std::memcpy(word, image + start, std::size_t(taken));
  std::memcpy(word + taken, m_random.fillBuffer(), std::size_t(k - taken));
  std::memcpy(word + k, image + area + block * parity, std::size_t(parity));
  return m_dataCoder.isCodeWord(word);
}

bool OdDwgR21FileController::parityFollowsData(const OdUInt8* image, OdUInt64 size) const {
  // The stored area (a multiple of 8), then 2t parity bytes per block of k, then fill bytes.
  const OdUInt64 k = OdUInt64(m_dataCoder.dataSize());
  const OdUInt64 parity = OdUInt64(m_dataCoder.paritySize());
  const OdUInt8* fill = m_random.fillBuffer();
  for (OdUInt64 area = 8; area < size; area += 8) {
    const OdUInt64 used = area + parity * ((area + k - 1) / k);
    if (used > size)
      break;
    if (used + 8 <= size && std::memcmp(image + used, fill, 8) != 0)
      continue;
    if (blockHolds(image, area, 0))
      return true;
  }
  return false;
}

namespace {

// The most code words of one page looked for (80 000 stored bytes): the pages of the files seen
// hold at most 0x11500 bytes of data, compressed.
constexpr OdUInt64 kMaxPageWords = 320;
constexpr OdUInt64 kPageAlignment = 32;

OdUInt64 alignedPage(OdUInt64 size) {
  return (size + kPageAlignment - 1) / kPageAlignment * kPageAlignment;
}

// The number of interleaved code words of the data coder that make up a data page at `at`: the
// first word is a code word as it is (and not of one byte repeated, which any code takes), the
// last ends with the fill bytes after the stored area, every one is a code word once corrected;
// 0 when no count does. With `correctFirst` the first word may be one once corrected, and then
// another word must be one as it is: about half of all words are within two bytes of a code word,
// so a correction alone tells nothing of where a page is.
OdUInt64 dataPageWordsAt(const std::vector<OdUInt8>& file, OdUInt64 at,
                         const OdDwgReedSolomonCoder& coder, const OdUInt8* fill,
                         bool correctFirst) {
  constexpr OdUInt64 kWord = OdDwgReedSolomonCoder::kWordSize;
  const OdUInt64 k = OdUInt64(coder.dataSize());
  OdUInt8 word[kWord];
  const OdUInt64 left = file.size() - at;
  const auto gather = [&](OdUInt64 words, OdUInt64 index) {
    for (OdUInt64 i = 0; i < kWord; ++i)
      word[i] = file[std::size_t(at + index + i * words)];
  };
  const auto exact = [&] {
    return !std::all_of(word + 1, word + kWord, [&](OdUInt8 byte) { return byte == word[0]; }) &&
           coder.isCodeWord(word);
  };
  for (OdUInt64 words = 1; words <= kMaxPageWords && words * kWord <= left; ++words) {
    gather(words, 0);
    if (std::all_of(word + 1, word + kWord, [&](OdUInt8 byte) { return byte == word[0]; }) ||
        !(correctFirst ? coder.decodeBlock(word) : coder.isCodeWord(word)))
      continue;
    gather(words, words - 1);
    bool confirmed = !correctFirst || (words > 1 && exact());
    if (!coder.decodeBlock(word))
      continue;
    // The stored area ends on a multiple of 8 within the last word's data.
    bool filled = false;
    const OdUInt64 lastStart = (words - 1) * k;
    for (OdUInt64 area = oddbAlign8(lastStart + 1); area <= lastStart + k && !filled; area += 8)
      filled = std::memcmp(word + (area - lastStart), fill, std::size_t(lastStart + k - area)) == 0;
    bool whole = filled;
    for (OdUInt64 d = 1; d + 1 < words && whole; ++d) {
      gather(words, d);
      confirmed = confirmed || exact();
      whole = coder.decodeBlock(word);
    }
    if (whole && confirmed)
      return words;
  }
  return 0;
}

} // namespace

OdUInt32 OdDwgR21FileController::rebuildPageTable() {
  OdStreamBuf* stream = m_fileStream.get();
  const OdUInt64 length = stream ? stream->length() : 0;
  m_pageTable.assign(1, PageEntry{});
  m_pageTableRebuilt = true;
  if (length <= OdDwgR21Layout::kPagesOffset || length > (OdUInt64(1) << 31))
    return 0;
  std::vector<OdUInt8> file(static_cast<std::size_t>(length));
  stream->seek(0, OdSeek::kFromStart);
  stream->getBytes(file.data(), OdUInt32(length));
  const OdUInt64 k = OdUInt64(m_dataCoder.dataSize());
  const OdUInt64 parity = OdUInt64(m_dataCoder.paritySize());
  const OdUInt8* fill = m_random.fillBuffer();
  // Where the fill bytes start: after a page whose parity follows its data, they tell its end.
  std::vector<OdUInt64> fillStarts;
  for (OdUInt64 at = OdDwgR21Layout::kPagesOffset; at + 8 <= length; at += 4) {
    if (std::memcmp(file.data() + at, fill, 8) == 0)
      fillStarts.push_back(at);
  }
  OdUInt32 found = 0;
  // Where the page before (or a run of zeros) ends, the next one starts: only there is a first
  // word whose damage its parity corrects taken (elsewhere correcting every word tried would cost
  // too much).
  OdUInt64 expected = OdDwgR21Layout::kPagesOffset;
  for (OdUInt64 at = OdDwgR21Layout::kPagesOffset; at + kPageAlignment <= length;) {
    const OdUInt8* image = file.data() + at;
    // Zeros are code words of any length: a run of them starts no page.
    if (std::all_of(image, image + std::min<OdUInt64>(64, length - at),
                    [](OdUInt8 byte) { return byte == 0; })) {
      at += kPageAlignment;
      expected = at;
      continue;
    }
    OdUInt64 size = 0;
    OdUInt64 words = dataPageWordsAt(file, at, m_dataCoder, fill, false);
    if (words == 0 && at == expected)
      words = dataPageWordsAt(file, at, m_dataCoder, fill, true);
    if (words != 0)
      size = alignedPage(words * OdDwgReedSolomonCoder::kWordSize);
    if (size == 0) {
      // Its stored area, the parity of each block, then the fill bytes: the first fill after it
      // gives the area the first block's parity confirms.
      auto next = std::lower_bound(fillStarts.begin(), fillStarts.end(), at + 8 + parity);
      for (int tried = 0; next != fillStarts.end() && tried < 2 && size == 0; ++next, ++tried) {
        // used = area + parity x ceil(area / k) leaves one multiple of 8 for the area.
        const OdUInt64 used = *next - at;
        const OdUInt64 area = (used * k / (k + parity)) & ~OdUInt64(7);
        const OdUInt64 blocks = (area + k - 1) / k;
        // The first block, or the last where damage took the first.
        if (area != 0 && area + parity * blocks == used &&
            (blockHolds(image, area, 0) || blockHolds(image, area, blocks - 1)))
          size = alignedPage(used);
      }
    }
    if (size != 0) {
      m_pageTable.push_back({OdInt64(m_pageTable.size()), at - OdDwgR21Layout::kPagesOffset, size});
      ++found;
      at += size;
      expected = at;
      continue;
    }
    // Anything else (a map's own page, damage) is passed a step at a time.
    at += kPageAlignment;
  }
  return found;
}

std::vector<OdDwgR21FoundPage> OdDwgR21FileController::findDataPages(OdUInt32& pastTheEnd,
                                                                     OdUInt32& damaged) {
  pastTheEnd = 0;
  damaged = 0;
  std::vector<OdDwgR21FoundPage> found;
  OdStreamBuf* file = m_fileStream.get();
  if (!file)
    return found;
  const OdUInt64 length = file->length();
  const auto isMapPage = [this](OdUInt64 id) {
    return !m_pageTableRebuilt && (id == m_header.pageMapId || id == m_header.pageMap2Id ||
                                   id == m_header.sectionMapId || id == m_header.sectionMap2Id);
  };
  const OdUInt64 k = OdUInt64(m_dataCoder.dataSize());
  const OdUInt8* fill = m_random.fillBuffer();
  std::vector<OdUInt8> image;
  std::vector<OdUInt8> output;
  // Unused pages (negative ids) and the maps' own pages hold no section's data.
  std::vector<const PageEntry*> entries;
  for (const PageEntry& entry : m_pageTable) {
    if (entry.id > 0 && !isMapPage(OdUInt64(entry.id)))
      entries.push_back(&entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const PageEntry* a, const PageEntry* b) { return a->offset < b->offset; });
  for (const PageEntry* entry : entries) {
    const OdUInt64 at = OdDwgR21Layout::kPagesOffset + entry->offset;
    if (at > length || entry->size > length - at) {
      ++pastTheEnd;
      continue;
    }
    const OdUInt64 words = entry->size / OdDwgReedSolomonCoder::kWordSize;
    if (words == 0)
      continue;
    image.resize(std::size_t(entry->size));
    file->seek(OdInt64(at), OdSeek::kFromStart);
    file->getBytes(image.data(), OdUInt32(image.size()));
    OdDwgR21FoundPage page;
    page.id = entry->id;
    page.fileOffset = at;
    page.stored.resize(std::size_t(words * k));
    if (oddbRsDecodeInterleaved(page.stored.data(), image.data(), words * k, words, m_dataCoder) !=
        0) {
      // A page whose parity follows its data holds none of the sections a recover needs; any
      // other is damaged beyond what its code corrects.
      if (!parityFollowsData(image.data(), entry->size))
        ++damaged;
      continue;
    }
    // The stored bytes, padded to a multiple of 8, are followed by the fill buffer.
    const OdUInt64 total = words * k;
    OdUInt64 area = 0;
    for (OdUInt64 candidate = oddbAlign8((words - 1) * k + 1); candidate <= total; candidate += 8) {
      if (std::memcmp(page.stored.data() + candidate, fill, std::size_t(total - candidate)) == 0) {
        area = candidate;
        break;
      }
    }
    if (area == 0)
      continue;
    // The stored size lies within 8 bytes of the area: each size that decompresses gives a prefix
    // of the data the longest gives.
    for (OdUInt64 stored = area; stored > 0 && stored + 8 > area; --stored) {
      const OdUInt64 capacity = std::min((stored + 1) * kMaxExpansion, kMaxPageData);
      output.resize(std::size_t(capacity));
      OdUInt32 written = 0;
      try {
        written = m_compressor.decompress(page.stored.data(), OdUInt32(stored), output.data(),
                                          OdUInt32(capacity));
      } catch (const OdError&) {
        continue;
      }
      if (written == 0)
        continue;
      if (written > page.data.size())
        page.data.assign(output.begin(), output.begin() + written);
      const auto same =
          std::find_if(page.ends.begin(), page.ends.end(),
                       [&](const OdDwgR21FoundPage::End& end) { return end.dataSize == written; });
      if (same == page.ends.end())
        page.ends.push_back({written, OdUInt32(stored)});
    }
    if (page.ends.empty())
      continue;
    std::sort(page.ends.begin(), page.ends.end(),
              [](const OdDwgR21FoundPage::End& a, const OdDwgR21FoundPage::End& b) {
                return a.dataSize < b.dataSize;
              });
    found.push_back(std::move(page));
  }
  return found;
}

namespace {

// The data of a page up to an end.
struct PagePart {
  const OdDwgR21FoundPage* page = nullptr;
  OdDwgR21FoundPage::End end;
};

// A section as the section map would describe it, made of whole found pages one after the other,
// for the section's own reader: each page's checks are those of the bytes found.
void writeDescription(OdStreamBuf& out, const OdString& name, const std::vector<PagePart>& parts,
                      OdUInt64 seed) {
  OdUInt64 length = 0;
  OdUInt64 pageSize = 0;
  for (const PagePart& part : parts) {
    length += part.end.dataSize;
    pageSize = std::max<OdUInt64>(pageSize, part.end.dataSize);
  }
  for (const OdUInt64 value :
       {length, pageSize, OdUInt64(0), OdUInt64(0), OdUInt64((name.length() + 1) * 2), OdUInt64(1),
        OdUInt64(4), OdUInt64(parts.size())})
    OdDwgLE::writeUInt64(out, value);
  for (int i = 0; i <= name.length(); ++i) {
    const OdChar unit = i < name.length() ? name.charAt(i) : OdChar(0);
    const OdUInt8 bytes[2] = {OdUInt8(unit & 0xFF), OdUInt8(unit >> 8)};
    out.putBytes(bytes, 2);
  }
  OdUInt64 offset = 0;
  for (const PagePart& part : parts) {
    const OdDwgR21FoundPage& page = *part.page;
    const OdUInt64 checksum = oddbDwgR21Checksum(page.data.data(), part.end.dataSize, seed);
    const OdUInt64 crc = oddbDwgCrc64Seeded(page.stored.data(), part.end.storedSize, seed);
    for (const OdUInt64 value :
         {offset, OdUInt64(part.end.dataSize), OdUInt64(page.id), OdUInt64(part.end.dataSize),
          OdUInt64(part.end.storedSize), checksum, crc})
      OdDwgLE::writeUInt64(out, value);
    offset += part.end.dataSize;
  }
}

// A modular char of the object map (7 bits a byte, the high bit set while more follow; the last
// byte's bit 6 is the sign when signed), read from `bytes` before `end`.
OdInt64 modularChar(const std::vector<OdUInt8>& bytes, std::size_t& at, std::size_t end,
                    bool isSigned) {
  OdUInt64 value = 0;
  for (int shift = 0; at < end && shift < 63; shift += 7) {
    const OdUInt8 byte = bytes[at++];
    if (byte & 0x80) {
      value |= OdUInt64(byte & 0x7F) << shift;
      continue;
    }
    if (!isSigned)
      return OdInt64(value | (OdUInt64(byte & 0x7F) << shift));
    value |= OdUInt64(byte & 0x3F) << shift;
    return (byte & 0x40) ? -OdInt64(value) : OdInt64(value);
  }
  return 0;
}

// The smallest end of the page at or after `at`; the longest when none is.
OdDwgR21FoundPage::End endAtOrAfter(const OdDwgR21FoundPage& page, OdUInt64 at) {
  for (const OdDwgR21FoundPage::End& end : page.ends) {
    if (end.dataSize >= at)
      return end;
  }
  return page.ends.back();
}

} // namespace

void OdDwgR21FileLoader::rebuildSections(const OdString& why) {
  OdUInt32 pastTheEnd = 0;
  OdUInt32 damaged = 0;
  std::vector<OdDwgR21FoundPage> pages = findDataPages(pastTheEnd, damaged);

  // Records found in a page's data. Before the classes are read, records of the drawing's own
  // classes count by their form alone.
  class PageWalk : public OdDwgObjectRecordWalk {
  public:
    explicit PageWalk(OdDwgR21FileLoader* loader)
        : OdDwgObjectRecordWalk(loader), m_pLoader(loader) {}
    std::vector<Record> m_records;

  private:
    OdSmartPtr<OdDwgFileSplitStream> newRecordStream() override {
      return m_pLoader->createObjectStream();
    }
    void recordFound(const Record& record) override { m_records.push_back(record); }
    void damageFound(OdUInt64, OdUInt64, bool) override {}
    OdRxClass* classOfType(OdUInt32 type) override {
      try {
        return OdDwgObjectRecordWalk::classOfType(type);
      } catch (const OdError&) {
        if (type < 500)
          throw;
        return nullptr;
      }
    }
    OdDwgR21FileLoader* m_pLoader;
  };
  PageWalk probe(this);

  // The sections known by their first bytes; the other pages may continue the objects.
  std::map<OdString, std::size_t> firstPages;
  std::vector<std::size_t> objectPages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const OdDwgR21FoundPage& page = pages[i];
    const OdString name = oddwgSectionNameOf(page.data.data(), OdUInt32(page.data.size()));
    if (!name.isEmpty() && firstPages.emplace(name, i).second &&
        name != OdString(u"AcDb:AcDbObjects"))
      continue;
    objectPages.push_back(i);
  }
  const auto first = firstPages.find(OdString(u"AcDb:AcDbObjects"));
  const std::size_t head = first == firstPages.end() ? pages.size() : first->second;

  // Each objects page: where its last whole record ends.
  struct Walked {
    OdUInt64 lastEnd = 0;
    bool hasRecords = false;
  };
  std::map<std::size_t, Walked> walked;
  for (const std::size_t i : objectPages) {
    const std::vector<OdUInt8>& data = pages[i].data;
    probe.m_records.clear();
    const OdUInt64 start = i == head ? 4 : 0;
    probe.walk(data.data(), start, data.size());
    Walked& result = walked[i];
    result.lastEnd = start;
    for (const OdDwgObjectRecordWalk::Record& record : probe.m_records)
      result.lastEnd = std::max(result.lastEnd, record.offset + record.length);
    result.hasRecords = !probe.m_records.empty();
  }

  // The page that follows each: the one whose first bytes complete the record the page ends in
  // (or that starts with a record where one ends with the page), with the end that does. A record
  // that runs over more than two pages (a large solid, an embedded picture) goes on in the pages
  // that follow in file order and hold no record of their own, each to an end its data gives,
  // until the bytes its size asks for make it whole.
  struct Link {
    std::size_t next = 0;
    OdDwgR21FoundPage::End end;
  };
  std::map<std::size_t, Link> links;
  std::set<std::size_t> followers;
  std::vector<OdUInt8> joined;
  OdDwgObjectRecordWalk::Record record;
  const auto nextInFile = [&](std::size_t i) {
    const auto at = std::upper_bound(objectPages.begin(), objectPages.end(), i);
    return at == objectPages.end() ? pages.size() : *at;
  };
  // The page path of a record that runs on from `j` with `left` bytes, its CRC so far `crc`.
  std::vector<std::pair<std::size_t, OdDwgR21FoundPage::End>> path;
  int budget = 0;
  const std::function<bool(std::size_t, OdUInt64, OdUInt16)> across =
      [&](std::size_t j, OdUInt64 left, OdUInt16 crc) {
        if (j >= pages.size() || j == head || followers.count(j) || --budget < 0)
          return false;
        const OdDwgR21FoundPage& next = pages[j];
        if (left <= next.data.size() && oddwgCrc16(crc, next.data.data(), left) == 0) {
          path.push_back({j, {}});
          return true;
        }
        if (walked[j].hasRecords)
          return false;
        for (const OdDwgR21FoundPage::End& end : next.ends) {
          if (end.dataSize >= left)
            break;
          path.push_back({j, end});
          if (across(nextInFile(j), left - end.dataSize,
                     oddwgCrc16(crc, next.data.data(), end.dataSize)))
            return true;
          path.pop_back();
        }
        return false;
      };
  // Links the page to those that follow it; answers the page a record runs into and where the
  // record ends in it (there the next record starts), or pages.size().
  const auto link = [&](std::size_t i, OdUInt64& entry) {
    const OdDwgR21FoundPage& page = pages[i];
    const OdUInt64 from = walked[i].lastEnd;
    if (from + 2 > page.data.size())
      return pages.size();
    // The record's size comes first: at most two words.
    OdUInt64 size = OdDwgLE::getUInt16(page.data.data() + from) & 0x7FFF;
    OdUInt64 sizeBytes = 2;
    if ((page.data[std::size_t(from) + 1] & 0x80) && from + 4 <= page.data.size()) {
      size |= OdUInt64(OdDwgLE::getUInt16(page.data.data() + from + 2) & 0x7FFF) << 15;
      sizeBytes = 4;
    }
    const OdUInt64 whole = sizeBytes + size + 2;
    for (const OdDwgR21FoundPage::End& end : page.ends) {
      if (end.dataSize < from)
        continue;
      const OdUInt64 inPage = end.dataSize - from;
      for (const std::size_t j : objectPages) {
        if (j == i || j == head || followers.count(j))
          continue;
        const std::vector<OdUInt8>& next = pages[j].data;
        bool linked = false;
        if (inPage == 0) {
          linked = probe.recordAt(next.data(), next.size(), 0, record);
        } else if (inPage >= sizeBytes && whole > inPage && whole - inPage <= next.size()) {
          joined.assign(page.data.begin() + std::ptrdiff_t(from),
                        page.data.begin() + std::ptrdiff_t(end.dataSize));
          joined.insert(joined.end(), next.begin(), next.begin() + std::ptrdiff_t(whole - inPage));
          linked =
              probe.recordAt(joined.data(), joined.size(), 0, record) && record.length == whole;
        }
        if (linked) {
          links[i] = {j, end};
          followers.insert(j);
          entry = inPage == 0 ? 0 : whole - inPage;
          return j;
        }
      }
      if (inPage < sizeBytes || inPage >= whole)
        continue;
      path.clear();
      budget = 4096;
      if (!across(nextInFile(i), whole - inPage,
                  oddwgCrc16(0xC0C1, page.data.data() + from, inPage)) ||
          path.size() < 2)
        continue;
      // The record made whole must read as one.
      joined.assign(page.data.begin() + std::ptrdiff_t(from),
                    page.data.begin() + std::ptrdiff_t(end.dataSize));
      OdUInt64 left = whole - inPage;
      for (const auto& [j, pageEnd] : path) {
        const OdUInt64 taken = pageEnd.dataSize ? pageEnd.dataSize : left;
        joined.insert(joined.end(), pages[j].data.begin(),
                      pages[j].data.begin() + std::ptrdiff_t(taken));
        left -= taken;
      }
      if (!probe.recordAt(joined.data(), joined.size(), 0, record) || record.length != whole)
        continue;
      links[i] = {path.front().first, end};
      for (std::size_t step = 0; step < path.size(); ++step) {
        followers.insert(path[step].first);
        if (step + 1 < path.size())
          links[path[step].first] = {path[step + 1].first, path[step].second};
      }
      entry = whole - inPage;
      for (std::size_t step = 0; step + 1 < path.size(); ++step)
        entry -= path[step].second.dataSize;
      return path.back().first;
    }
    return pages.size();
  };
  // A record that ends in a page moves where the page's own last record may end: the page is
  // linked again from there.
  std::vector<std::size_t> toLink(objectPages.rbegin(), objectPages.rend());
  while (!toLink.empty()) {
    const std::size_t i = toLink.back();
    toLink.pop_back();
    if (links.count(i))
      continue;
    OdUInt64 entry = 0;
    const std::size_t j = link(i, entry);
    if (j < pages.size() && entry > walked[j].lastEnd && !links.count(j)) {
      walked[j].lastEnd = entry;
      toLink.push_back(j);
    }
  }

  // The objects: runs of linked pages, the objects' first page first, then the other runs in
  // file order. A page that neither holds a record nor is linked holds none of the objects.
  std::vector<PagePart> objects;
  std::set<std::size_t> placed;
  std::size_t runs = 0;
  const auto placeRun = [&](std::size_t i) {
    ++runs;
    for (;;) {
      placed.insert(i);
      const auto link = links.find(i);
      if (link == links.end()) {
        objects.push_back({&pages[i], endAtOrAfter(pages[i], walked[i].lastEnd)});
        return;
      }
      objects.push_back({&pages[i], link->second.end});
      if (placed.count(link->second.next)) {
        return;
      }
      i = link->second.next;
    }
  };
  if (head < pages.size())
    placeRun(head);
  for (const std::size_t i : objectPages) {
    if (!placed.count(i) && !followers.count(i) && (walked[i].hasRecords || links.count(i)))
      placeRun(i);
  }
  for (const std::size_t i : objectPages) {
    if (!placed.count(i) && walked[i].hasRecords)
      placeRun(i);
  }

  std::vector<std::pair<OdString, std::vector<PagePart>>> sections;
  if (!objects.empty())
    sections.emplace_back(OdString(u"AcDb:AcDbObjects"), objects);
  OdString handlesLeftOut;
  for (const auto& [name, index] : firstPages) {
    if (name == OdString(u"AcDb:AcDbObjects"))
      continue;
    const std::vector<PagePart> parts{{&pages[index], pages[index].ends.back()}};
    if (name == OdString(u"AcDb:Handles") && !objects.empty()) {
      // The object map names offsets of the objects as the file laid them out: it is kept only
      // when every record it names is where it says.
      std::vector<OdUInt8> laidOut;
      for (const PagePart& part : objects)
        laidOut.insert(laidOut.end(), part.page->data.begin(),
                       part.page->data.begin() + std::ptrdiff_t(part.end.dataSize));
      const std::vector<OdUInt8>& map = pages[index].data;
      bool fits = true;
      // Pages of the map: a size (high byte first) that counts itself, handle and offset deltas,
      // a CRC; an empty page ends it.
      for (std::size_t at = 0; fits && at + 2 <= map.size();) {
        const std::size_t size = (std::size_t(map[at]) << 8) | map[at + 1];
        if (size <= 2 || at + size + 2 > map.size())
          break;
        OdUInt64 handle = 0;
        OdInt64 offset = 0;
        for (std::size_t in = at + 2; fits && in < at + size;) {
          handle += OdUInt64(modularChar(map, in, at + size, false));
          offset += modularChar(map, in, at + size, true);
          fits = offset >= 0 && OdUInt64(offset) < laidOut.size() &&
                 probe.recordAt(laidOut.data(), laidOut.size(), OdUInt64(offset), record) &&
                 OdUInt64(record.handle) == handle;
        }
        at += size + 2;
      }
      if (!fits) {
        handlesLeftOut = OdString(u"; AcDb:Handles left out: its offsets do not fit the objects "
                                  u"found");
        continue;
      }
    }
    sections.emplace_back(name, parts);
  }
  if (objects.empty())
    throw oddwgDetailedError(eRecoveryFailed, why + OdString(u"; no page of the objects is in the "
                                                             u"file"));

  const OdUInt64 seed = header().dataCrcSeed;
  OdString rebuilt;
  for (const auto& [name, parts] : sections) {
    OdMemoryStreamPtr description = OdMemoryStream::createWithPageSize(4096);
    writeDescription(*description, name, parts, seed);
    description->rewind();
    const OdDwgR21FileSectionPtr section = oddbCreateR21FileSection(this);
    section->readDescription(description.get());
    addSection(section.get());
    OdString text = name;
    if (parts.size() > 1) {
      OdString count;
      count.format(u" (%u pages)", unsigned(parts.size()));
      text += count;
    }
    rebuilt += (rebuilt.isEmpty() ? OdString() : OdString(u", ")) + text;
  }
  OdString missing;
  for (const OdChar* name : {u"AcDb:Header", u"AcDb:Classes", u"AcDb:Handles"}) {
    if (section(OdString(name)).isNull())
      missing += (missing.isEmpty() ? OdString() : OdString(u", ")) + OdString(name);
  }
  OdString detail = why + OdString(u"; the sections rebuilt from the pages found: ") + rebuilt;
  if (runs > 1) {
    OdString text;
    text.format(u"; the objects' pages do not all follow each other (%u runs)", unsigned(runs));
    detail += text;
  }
  if (!missing.isEmpty())
    detail += OdString(u"; not found: ") + missing;
  detail += handlesLeftOut;
  if (pastTheEnd != 0 || damaged != 0) {
    OdString text;
    text.format(u"; of the pages the page map lists, %u lie past the end of the file and %u are "
                u"damaged",
                unsigned(pastTheEnd), unsigned(damaged));
    detail += text;
  }
  reportSectionDamage(u"section map", eReconstruct, detail, true);
}
