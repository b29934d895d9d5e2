#pragma once
// Test support of the DWG writers: the corpus drawings by release, the raw sections of a file as
// its container holds them, and the framing of a header-variables or classes section.

#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <string>
#include <vector>

namespace dwg_writer_test {

using Bytes = std::vector<OdUInt8>;

inline OdUInt32 littleLong(const Bytes& bytes, std::size_t at) {
  if (at + 4 > bytes.size())
    return 0;
  return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
         (OdUInt32(bytes[at + 3]) << 24);
}

inline OdUInt16 littleShort(const Bytes& bytes, std::size_t at) {
  return at + 2 > bytes.size() ? 0 : OdUInt16(bytes[at] | (bytes[at + 1] << 8));
}

// The DWG drawings of the corpus (dwg-check.tsv) whose header string lies between the two
// release names, both included ("AC1012" to "AC1027").
inline std::vector<std::string> corpusDrawings(const std::string& first, const std::string& last) {
  std::vector<std::string> files;
  const Bytes table = dwg_test::readBytes(dwg_test::corpusPath("dwg-check.tsv"));
  std::istringstream lines(std::string(table.begin(), table.end()));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> columns;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');)
      columns.push_back(field);
    if (columns.size() > 2 && columns[2] >= first && columns[2] <= last)
      files.push_back(columns[0]);
  }
  return files;
}

// All bytes of a stream.
inline Bytes streamBytes(OdStreamBuf* stream) {
  Bytes bytes(std::size_t(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

// The file of a DWG save of the database at the release, in memory.
inline Bytes savedDrawing(OdDbDatabase* database, OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = dwg_test::memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, version);
  return streamBytes(stream.get());
}

// The header block, page map and section map of a 2004-family file (whose bytes `stream`
// reads) in the controller.
inline void readR18Maps(OdDwgR18FileController& controller, OdStreamBuf* stream,
                        const Bytes& file) {
  controller.setFileStream(stream);
  OdUInt8 block[OdDwgR18FileHeader::kBlockSize];
  std::copy(file.begin() + OdDwgR18FileHeader::kBlockOffset,
            file.begin() + OdDwgR18FileHeader::kBlockOffset + OdDwgR18FileHeader::kBlockSize,
            block);
  controller.readFileHeaderBlock(block);
  controller.readPageMap();
  controller.readSectionMap();
}

// The bytes of the named section of a 2004-family (release name "AC1018", "AC1024", "AC1027")
// or 2007 file; empty when the file has none.
inline Bytes pagedSection(const Bytes& file, const OdChar* name) {
  const OdStreamBufPtr stream =
      OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
  Bytes bytes;
  const auto copy = [&bytes](OdStreamBuf* section) {
    if (!section)
      return;
    section->rewind();
    bytes.resize(std::size_t(section->length()));
    if (!bytes.empty())
      section->getBytes(bytes.data(), OdUInt32(bytes.size()));
  };
  if (std::string(file.begin(), file.begin() + 6) == "AC1021") {
    OdDwgR21FileController controller;
    controller.setFileStream(stream.get());
    controller.setVersions(27, file[11]);
    controller.readFileHeaderBlock();
    controller.reseedFromHeader();
    controller.readPageMap();
    controller.readSectionMap();
    copy(controller.section(OdString(name)).get());
    return bytes;
  }
  OdDwgR18FileController controller;
  readR18Maps(controller, stream.get(), file);
  copy(controller.findSection(OdString(name)));
  return bytes;
}

// The data of a header-variables or classes section framed as the writers frame it: sentinel,
// RL size, (RL high size from 2010 with maintenance above 3), the data, CRC, sentinel. `at` is
// where the section starts.
inline Bytes sectionData(const Bytes& section, std::size_t at, bool highSize) {
  const OdUInt32 size = littleLong(section, at + 16);
  const std::size_t start = at + 20 + (highSize ? 4 : 0);
  if (start + size > section.size())
    return Bytes();
  return Bytes(section.begin() + std::ptrdiff_t(start),
               section.begin() + std::ptrdiff_t(start + size));
}

// The header-variables data of a drawing of any release from R13 to 2013.
inline Bytes headerVariablesData(const Bytes& file) {
  const std::string name(file.begin(), file.begin() + 6);
  const bool highSize = name >= "AC1024" && file[11] > 3;
  if (name <= "AC1015") {
    // Locator record 0 of the file header.
    const OdUInt32 count = littleLong(file, 21);
    for (OdUInt32 i = 0; i < count; ++i) {
      const std::size_t record = 25 + 9 * std::size_t(i);
      if (file[record] == 0)
        return sectionData(file, littleLong(file, record + 1), false);
    }
    return Bytes();
  }
  return sectionData(pagedSection(file, u"AcDb:Header"), 0, highSize);
}

} // namespace dwg_writer_test
