// The strict read of R12 files: the files of the format's own programs read, and each way a
// written file can break the layout a reader of the release checks is refused with the finding
// named, where the normal read takes the file.

#include "fileio/dwg/r12/tests/R12TestSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace r12_test;
using dwg_writer_test::savedDrawing;

// The auxiliary header of an AC1009 file: 138 bytes before its 16-byte end sentinel.
constexpr std::size_t kAuxSize = 138;
std::size_t auxAt(const Bytes& file) {
  return file.size() - 16 - kAuxSize;
}
void fixAuxCrc(Bytes& file) {
  const std::size_t at = auxAt(file);
  putShort(file, at + kAuxSize - 2,
           OdUInt16(oddwgCrc16(0, file.data() + at, kAuxSize - 2) ^ 0xA904));
}

TEST(R12StrictRead, FilesOfTheirOwnProgramsRead) {
  FileIoEngineScope scope;
  for (const char* path :
       {"libredwg/r11/ACEB10.dwg", "libredwg/r11/entities-2d.dwg", "libredwg/r10/entities.dwg",
        "libredwg/r9/entities.dwg", "libredwg/r2.6/entities.dwg", "libredwg/r2.6/dim.dwg"}) {
    SCOPED_TRACE(path);
    std::string finding;
    EXPECT_FALSE(strictlyRead(scope.host(), corpusStream(path).get(), finding).isNull()) << finding;
  }
}

// Each case breaks one rule in a file the writer wrote; the strict read names it.
TEST(R12StrictRead, RefusesWhatPeersFlag) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/r11/entities-2d.dwg").get());
  const Bytes written = savedDrawing(source, OdDb::kAC1009);
  const std::size_t blocksEnd = getLong(written, 0x1C) + (getLong(written, 0x20) & 0x3FFFFFFF);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    const char* finding;
  };
  const Case cases[] = {
      // The auxiliary header's table list in the table numbers' order: LAYER's entry holds the
      // linetype table's size and count.
      {"table list out of order",
       [](Bytes& file) {
         const std::size_t layer = auxAt(file) + 32 + 10, linetype = auxAt(file) + 32 + 30;
         std::swap_ranges(file.begin() + layer + 2, file.begin() + layer + 10,
                          file.begin() + linetype + 2);
         fixAuxCrc(file);
       },
       "auxiliary header: table LAYER record size 191, file header 41"},
      {"handle seed little-endian",
       [](Bytes& file) {
         std::reverse(file.begin() + auxAt(file) + 22, file.begin() + auxAt(file) + 30);
         fixAuxCrc(file);
       },
       "auxiliary header: the handle seed differs from the file header's"},
      {"auxiliary CRC", [](Bytes& file) { file[auxAt(file) + kAuxSize - 1] ^= 1; },
       "auxiliary header: the CRC does not match"},
      // A table's sentinel before its records instead of after them.
      {"table sentinel missing",
       [](Bytes& file) {
         const std::size_t at = getLong(file, kDescriptorAt[3] + 6) +
                                std::size_t(getLong(file, kDescriptorAt[3] + 2)) * kRecordSize[3];
         std::fill(file.begin() + at, file.begin() + at + 16, 0);
       },
       "table LAYER: end sentinel is missing"},
      {"extra entities section at 0",
       [](Bytes& file) {
         putLong(file, 0x24, 0);
         R12File::fixHeaderCrc(file);
       },
       "the extra entities section starts at"},
      {"blocks section without its end sentinel",
       [blocksEnd](Bytes& file) {
         std::fill(file.begin() + blocksEnd, file.begin() + blocksEnd + 16, 0);
       },
       "the blocks section's end sentinel is missing"},
      {"bytes after the file's end", [](Bytes& file) { file.push_back(0); },
       "1 bytes follow the auxiliary header"},
  };
  std::string finding;
  ASSERT_FALSE(strictlyRead(scope.host(), memoryStream(written).get(), finding).isNull())
      << finding;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    Bytes file = written;
    row.change(file);
    EXPECT_TRUE(strictlyRead(scope.host(), memoryStream(file).get(), finding).isNull());
    EXPECT_NE(finding.find(row.finding), std::string::npos) << finding;
    // The normal read takes the file.
    EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(file).get()); }), eOk);
  }
}

// The entity records of an AC1009 file's entities section that are not deleted: kind, option
// word and the kind's fields (after the common part).
struct EntityRecord {
  int kind;
  OdUInt16 options;
  Bytes fields;
};
std::vector<EntityRecord> entityRecords(const Bytes& file) {
  std::vector<EntityRecord> records;
  const std::size_t end = getLong(file, 0x18);
  for (std::size_t at = getLong(file, 0x14); at + 8 <= end;) {
    const OdUInt8 type = file[at];
    const OdUInt8 flags = file[at + 1];
    const std::size_t length = getShort(file, at + 2);
    if (length < 10 || at + length > end)
      break;
    const int kind = type & 0x7F;
    std::size_t field = at + 8;
    if (flags & 0x40) {
      const OdUInt8 extra = file[field++];
      if (extra & 0x02)
        field += 2 + getShort(file, field);
    }
    field += (flags & 0x01 ? 1 : 0) + (flags & 0x02 ? 2 : 0) + (flags & 0x08 ? 8 : 0);
    if ((flags & 0x04) && kind != 1 && kind != 2 && kind != 21 && kind != 22)
      field += 8;
    if (flags & 0x20)
      field += 1 + file[field];
    if (!(type & 0x80))
      records.push_back(EntityRecord{kind, getShort(file, at + 6),
                                     Bytes(file.begin() + std::ptrdiff_t(field),
                                           file.begin() + std::ptrdiff_t(at + length - 2))});
    at += length;
  }
  return records;
}

// The program that wrote the corpus drawing and the writer lay each entity out alike: the same
// options announce the same fields. The writer may announce a text's style where the program
// leaves the default out (option 0x08 of TEXT, 0x10 of ATTDEF and ATTRIB); a SEQEND holds the
// address of its sequence's first record.
TEST(R12StrictRead, EntityRecordsAsTheReleaseWritesThem) {
  FileIoEngineScope scope;
  const char* path = "libredwg/r11/entities-2d.dwg";
  const Bytes own = readBytes(corpusPath(path));
  const OdDbDatabasePtr source = scope.host().readDrawingStream(memoryStream(own).get());
  const std::vector<EntityRecord> expected = entityRecords(own);
  const std::vector<EntityRecord> written = entityRecords(savedDrawing(source, OdDb::kAC1009));
  ASSERT_EQ(written.size(), expected.size());
  ASSERT_GT(expected.size(), 15u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const EntityRecord& theirs = expected[i];
    const EntityRecord& ours = written[i];
    SCOPED_TRACE(theirs.kind);
    ASSERT_EQ(ours.kind, theirs.kind);
    const OdUInt16 style = theirs.kind == 7                           ? 0x08
                           : (theirs.kind == 15 || theirs.kind == 16) ? 0x10
                                                                      : 0;
    EXPECT_EQ(ours.options & ~style, theirs.options & ~style);
    if (ours.options == theirs.options && theirs.kind != 17)
      EXPECT_EQ(ours.fields, theirs.fields);
  }
}

// An entity record whose body holds more than its kind's fields, and the blocks section with
// bytes no block's list reads: the layout of an older release, which a strict read checks by
// record only.
TEST(R12StrictRead, RecordsReadToTheirEnd) {
  FileIoEngineScope scope;
  for (const bool extraBytes : {false, true}) {
    SCOPED_TRACE(extraBytes);
    R12File built(15);
    built.addRecord(3, 0, "0", {7, 0, 0xFF, 0x7F});
    Bytes line(48, 0);
    if (extraBytes)
      line.insert(line.end(), {0xAB, 0xCD});
    built.m_entities = built.entity(1, line);
    std::string finding;
    const OdDbDatabasePtr database =
        strictlyRead(scope.host(), memoryStream(built.build()).get(), finding);
    EXPECT_EQ(database.isNull(), extraBytes) << finding;
    if (extraBytes)
      EXPECT_NE(finding.find("(type 1): 48 of its 50 body bytes read"), std::string::npos)
          << finding;
  }
}

} // namespace
