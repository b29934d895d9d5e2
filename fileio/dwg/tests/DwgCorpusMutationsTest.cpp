// Damaged copies of real drawings through the fuzz entry's body: cut at telling places and with
// bytes flipped in a fixed pattern, every copy ends in success or an OdError, read normally and,
// for the releases R12 and R13 to 2000, in recover mode.

#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/core/values/OdAuditInfo.h"

#include <random>

namespace {

using namespace dwg_test;

// Keeps the information lines of a recover.
class InfoLines : public OdAuditInfo {
public:
  void printInfo(const OdString& info) override { m_lines.push_back(odTestPrintable(info)); }
  std::vector<std::string> m_lines;
};

// A copy of an R12 or R13 to 2000 drawing read in recover mode: it ends with the totals and an
// opened database, or with an OdError after "Recovery failed." (R13 to 2000 report their totals
// then too; an R12 file refused before its recover starts prints nothing). A copy whose first
// bytes no longer name such a release is another kind of file and may end in any OdError.
void expectRecoverEnds(FileIoEngineScope& scope, const std::vector<OdUInt8>& copy) {
  InfoLines lines;
  int ended = 0;
  EXPECT_NO_THROW(ended = oddbFuzzRecoverDrawing(&scope.host(), copy.data(), copy.size(), &lines));
  const std::string head(copy.begin(), copy.begin() + std::min<std::size_t>(copy.size(), 6));
  const bool r13 = head == "AC1012" || head == "AC1014" || head == "AC1015";
  if (!r13 && head != "AC1009" && head != "AC1006")
    return;
  const auto has = [&](const std::string& prefix) {
    return std::any_of(lines.m_lines.begin(), lines.m_lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  if (r13 || ended == 0)
    EXPECT_TRUE(has("Total errors found during recover: "));
  if (ended != 0 && (r13 || !lines.m_lines.empty())) {
    ASSERT_FALSE(lines.m_lines.empty());
    EXPECT_EQ(lines.m_lines.back(), "Recovery failed.");
  }
}

// The offsets a copy is cut at: the start, inside the header string, the section locators, the
// header CRC, half, and one byte short.
std::vector<std::size_t> cutOffsets(const std::vector<OdUInt8>& bytes) {
  std::size_t locators = 0;
  if (bytes.size() >= 25)
    locators = bytes[21] | (bytes[22] << 8);
  return {0,
          6,
          24,
          30,
          25 + 9 * std::min<std::size_t>(locators, 6),
          bytes.size() / 2,
          bytes.size() - 1};
}

TEST(DwgCorpusMutations, DamagedCopiesEndInSuccessOrAnError) {
  FileIoEngineScope scope;
  std::mt19937 random(20261214u);
  int reads = 0;
  for (const char* file : {"libredwg/2000/Line.dwg", "libredwg/example_r14.dwg",
                           "acadsharp/sample_AC1015.dwg", "libredwg/example_r13.dwg"}) {
    SCOPED_TRACE(file);
    const std::vector<OdUInt8> original = readBytes(corpusPath(file));
    ASSERT_GT(original.size(), 1000u);
    // The undamaged drawing reads whole from memory, so the damaged copies reach the objects.
    EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), original.data(), original.size()), 0);
    for (std::size_t cut : cutOffsets(original)) {
      SCOPED_TRACE(cut);
      const std::vector<OdUInt8> copy(original.begin(), original.begin() + cut);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      expectRecoverEnds(scope, copy);
      ++reads;
    }
    // A few bytes flipped: in the file header, in the sections and among the objects.
    for (int round = 0; round < 6; ++round) {
      std::vector<OdUInt8> copy = original;
      const std::size_t region = round % 3 == 0 ? 64 : copy.size();
      for (int flip = 0; flip < 3; ++flip) {
        const std::size_t at = random() % region;
        copy[at] = static_cast<OdUInt8>(copy[at] ^ (1u << (random() % 8)));
      }
      SCOPED_TRACE(round);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      expectRecoverEnds(scope, copy);
      ++reads;
    }
  }
  EXPECT_EQ(reads, 4 * 13);
}

// Copies of the paged releases (2004 to 2013): cut in the fixed header, the header block, the
// first pages, half way and one byte short; flips aimed at the header block, at the file's end
// (where the page and section maps lie) and spread at random.
TEST(DwgCorpusMutations, DamagedPagedCopiesEndInSuccessOrAnError) {
  FileIoEngineScope scope;
  std::mt19937 random(20261215u);
  int reads = 0;
  for (const char* file :
       {"libredwg/2004/Line.dwg", "libredwg/2007/Line.dwg", "libredwg/2010/Line.dwg",
        "libredwg/2013/Line.dwg", "libredwg/example_2007.dwg"}) {
    SCOPED_TRACE(file);
    const std::vector<OdUInt8> original = readBytes(corpusPath(file));
    ASSERT_GT(original.size(), 0x2000u);
    EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), original.data(), original.size()), 0);
    for (std::size_t cut : {std::size_t(0x20), std::size_t(0x90), std::size_t(0x100),
                            std::size_t(0x500), original.size() / 2, original.size() - 1}) {
      SCOPED_TRACE(cut);
      const std::vector<OdUInt8> copy(original.begin(), original.begin() + cut);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      ++reads;
    }
    for (int round = 0; round < 30; ++round) {
      std::vector<OdUInt8> copy = original;
      std::size_t from = 0x80;
      std::size_t span = 0x80;
      if (round % 3 == 1) {
        from = copy.size() - copy.size() / 8;
        span = copy.size() / 8;
      } else if (round % 3 == 2) {
        from = 0x100;
        span = copy.size() - 0x100;
      }
      for (int flip = 0; flip < 3; ++flip) {
        const std::size_t at = from + random() % span;
        copy[at] = static_cast<OdUInt8>(copy[at] ^ (1u << (random() % 8)));
      }
      SCOPED_TRACE(round);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      ++reads;
    }
  }
  EXPECT_EQ(reads, 5 * 36);
}

// Copies of R12 drawings, two of the corpus and one the R12 writer made: cut in the header, at
// the end of the header, in the entities, half way and one byte short; flips in the header, the
// entities section and anywhere.
TEST(DwgCorpusMutations, DamagedR12CopiesEndInSuccessOrAnError) {
  FileIoEngineScope scope;
  std::mt19937 random(20261216u);
  int reads = 0;
  std::vector<std::pair<std::string, std::vector<OdUInt8>>> files;
  for (const char* file : {"libredwg/r11/entities-2d.dwg", "libredwg/r10/entities.dwg"})
    files.emplace_back(file, readBytes(corpusPath(file)));
  {
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg").get());
    const OdStreamBufPtr written = memoryStream({});
    database->writeDrawing(written, OdDb::kDwg, OdDb::kAC1009);
    std::vector<OdUInt8> bytes(std::size_t(written->length()));
    written->rewind();
    written->getBytes(bytes.data(), OdUInt32(bytes.size()));
    files.emplace_back("example_2000.dwg saved as R12", std::move(bytes));
  }
  for (const auto& [file, original] : files) {
    SCOPED_TRACE(file);
    ASSERT_GT(original.size(), 0x1000u);
    EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), original.data(), original.size()), 0);
    const std::size_t entitiesStart = original[20] | (original[21] << 8);
    for (std::size_t cut : {std::size_t(0), std::size_t(18), std::size_t(0x200), entitiesStart,
                            entitiesStart + 0x40, original.size() / 2, original.size() - 1}) {
      SCOPED_TRACE(cut);
      const std::vector<OdUInt8> copy(original.begin(), original.begin() + cut);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      expectRecoverEnds(scope, copy);
      ++reads;
    }
    for (int round = 0; round < 24; ++round) {
      std::vector<OdUInt8> copy = original;
      std::size_t from = 6;
      std::size_t span = entitiesStart - 6;
      if (round % 3 == 1) {
        from = entitiesStart;
        span = 0x400;
      } else if (round % 3 == 2) {
        span = copy.size() - from;
      }
      for (int flip = 0; flip < 3; ++flip) {
        const std::size_t at = from + random() % span;
        copy[at] = static_cast<OdUInt8>(copy[at] ^ (1u << (random() % 8)));
      }
      SCOPED_TRACE(round);
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
      expectRecoverEnds(scope, copy);
      ++reads;
    }
  }
  EXPECT_EQ(reads, 3 * 31);
}

// Damage the fuzzer found, each set into an otherwise whole drawing: bits are counted from the
// file's start, most significant bit of each byte first.
struct TargetedDamage {
  const char* file;
  std::size_t bit;
  int bitCount;
  OdUInt32 value;
  const char* what;
};

// clang-format off
const TargetedDamage kTargetedDamage[] = {
  {"libredwg/2000/Line.dwg", 229112, 8, 0, "a class's application name starting with a zero byte"},
};
// clang-format on

TEST(DwgCorpusMutations, TargetedDamageEndsInSuccessOrAnError) {
  FileIoEngineScope scope;
  for (const TargetedDamage& damage : kTargetedDamage) {
    SCOPED_TRACE(damage.what);
    std::vector<OdUInt8> copy = readBytes(corpusPath(damage.file));
    ASSERT_LE(damage.bit + damage.bitCount, copy.size() * 8);
    for (int i = 0; i < damage.bitCount; ++i) {
      const std::size_t at = damage.bit + i;
      const auto mask = static_cast<OdUInt8>(0x80u >> (at % 8));
      if ((damage.value >> (damage.bitCount - 1 - i)) & 1u)
        copy[at / 8] |= mask;
      else
        copy[at / 8] &= static_cast<OdUInt8>(~mask);
    }
    EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
    expectRecoverEnds(scope, copy);
  }
}

} // namespace
