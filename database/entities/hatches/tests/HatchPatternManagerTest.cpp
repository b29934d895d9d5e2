// The hatch pattern manager: the PAT grammar, the built-in tables and their reader, loading and
// caching predefined and custom patterns from files or the tables, the listing of names, and the
// one manager of a host.

#include "database/entities/hatches/OdHatchPatternManagerImpl.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace hatch_test;

namespace {

// Checks hatch patterns from their text and binary sources up to the manager that serves them. The
// reader tests feed text or bytes to the two readers and collect what the callbacks deliver; the
// manager tests load and list patterns through a host that searches one folder and counts its
// searches. Those counts tell whether a result came from the manager's cache or from another look
// for the file. The cache lives in the manager, and SetUp makes a new one for each test, so the
// order of calls matters within a test but not between tests.
constexpr double kPi = std::numbers::pi;

struct ReadPattern {
  OdString name;
  OdHatchPattern lines;
};

// The size is passed explicitly, so text with zero bytes, such as UTF-16, goes in whole. Writing
// leaves the stream at its end, hence the rewind before reading. The callback receives references,
// so each pattern is copied into the list, in file order.
std::vector<ReadPattern> readPat(const std::string& text) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(1024);
  stream->putBytes(text.data(), OdUInt32(text.size()));
  stream->rewind();
  std::vector<ReadPattern> patterns;
  oddbReadPatFile(stream.get(), [&](const OdString& name, const OdHatchPattern& lines) {
    patterns.push_back({name, lines});
  });
  return patterns;
}

// Takes no size because a table block starts with the length of its data in four bytes.
std::vector<ReadPattern> readTable(const OdUInt8* block) {
  std::vector<ReadPattern> patterns;
  oddbReadPatternTable(block, [&](const OdString& name, const OdHatchPattern& lines) {
    patterns.push_back({name, lines});
  });
  return patterns;
}

// Takes the angle in degrees as PAT files write it and compares in radians, so 45 is checked
// against about 0.785398. A differing dash count ends this helper before the loop can index past
// the shorter list, but the calling test goes on.
void expectLine(const OdHatchPatternLine& line, double degrees, OdGePoint2d base,
                OdGeVector2d offset, std::vector<double> dashes) {
  EXPECT_NEAR(line.angle, degrees * kPi / 180.0, 1e-12);
  EXPECT_TRUE(line.basePoint.isEqualTo(base)) << line.basePoint.x << ", " << line.basePoint.y;
  EXPECT_TRUE(line.patternOffset.isEqualTo(offset))
      << line.patternOffset.x << ", " << line.patternOffset.y;
  ASSERT_EQ(line.dashes.length(), dashes.size());
  for (std::size_t i = 0; i < dashes.size(); ++i)
    EXPECT_NEAR(line.dashes[OdUInt32(i)], dashes[i], 1e-12);
}

// UTF-8 of the text, for keys and messages.
std::string narrow(const OdString& text) {
  // The path class does the conversion from UTF-16. Its u8string result has its own character
  // type, so the bytes are copied into an ordinary string.
  const std::u8string utf8 = std::filesystem::path(std::u16string(text.wideChars())).u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Host services that find files in one folder only, counting the searches by name.
class FolderHost : public OdDbHostAppServices {
public:
  // Counts the search before looking, so misses count too, and under the spelling that was asked
  // for, not that of the file found.
  OdString findFile(const OdString& fileName, OdRxObject*, OdInt32 hint) override {
    EXPECT_EQ(hint, kPatternFile);
    ++m_searches[narrow(fileName)];
    // With no folder set, nothing is found and the manager has to fall back on its built-in
    // tables. Returning here also keeps the iterator below from throwing on an empty path.
    if (m_folder.empty())
      return OdString();
    // Compares names without regard to case on any platform, so a request for "tiles.pat" finds
    // "Tiles.pat" even where the file system tells them apart. The path returned has the spelling
    // on disk.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
      if (odrxCompareNoCase(OdString(entry.path().filename().u16string().c_str()).wideChars(),
                            fileName.wideChars()) == 0)
        return OdString(entry.path().u16string().c_str());
    return OdString();
  }

  std::filesystem::path m_folder;
  std::map<std::string, int> m_searches;
};

class HatchPatternManager : public ::testing::Test {
protected:
  // Builds the manager directly, without going through its registered class, and gives it the host
  // before any load. The new manager starts with an empty cache.
  void SetUp() override {
    m_host.m_folder.clear();
    m_manager = OdRxObjectImpl<OdHatchPatternManagerImpl>::createObject();
    m_manager->setHostServices(&m_host);
  }
  // The path is empty unless the test called temporaryFolder, so corpus folders assigned to the
  // host are left alone.
  void TearDown() override {
    if (!m_temporary.empty())
      std::filesystem::remove_all(m_temporary);
  }
  // A folder of its own for the test, with Chinese characters and a space in its name.
  std::filesystem::path temporaryFolder() {
    // The test's name keeps the folders of different tests apart. Removing the folder first clears
    // what an interrupted run may have left behind, since TearDown would not have run then.
    m_temporary =
        std::filesystem::temp_directory_path() /
        std::filesystem::u8path(std::string("图案 ") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_temporary);
    std::filesystem::create_directories(m_temporary);
    return m_temporary;
  }
  // Binary mode keeps the line ends as given; text mode would turn "\n" into "\r\n" on Windows.
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Keeps the order in which the manager lists the names, so comparing with an expected vector
  // checks the sorting as well. A type and measurement with nothing cached gives an empty list,
  // not an error.
  std::vector<std::string> names(OdInt32 type, OdInt32 measurement) {
    OdStringArray list;
    EXPECT_EQ(m_manager->listPatternNames(type, measurement, list), eOk);
    std::vector<std::string> result;
    for (const OdString& name : list)
      result.push_back(narrow(name));
    return result;
  }

  HatchScope m_scope;
  // PAT files are opened through the system services.
  OdStaticRxObject<ExSystemServices> m_files;
  // Holds the address of m_files and so must be declared after it: members are destroyed in
  // reverse order, which ends the scope while the services still exist. The manager likewise
  // stands after the host it was given and is released before it.
  OdTestServicesScope m_fileServices{&m_files};
  OdStaticRxObject<FolderHost> m_host;
  OdSmartPtr<OdHatchPatternManagerImpl> m_manager;
  std::filesystem::path m_temporary;
};

// The 80 names of the metric table in character order, which is why JIS_LC_20 comes before
// JIS_LC_8. Tests compare whole lists with it, so a new name has to go in at its sorted place.
const std::vector<std::string> kMetricNames = {"ACAD_ISO02W100",
                                               "ACAD_ISO03W100",
                                               "ACAD_ISO04W100",
                                               "ACAD_ISO05W100",
                                               "ACAD_ISO06W100",
                                               "ACAD_ISO07W100",
                                               "ACAD_ISO08W100",
                                               "ACAD_ISO09W100",
                                               "ACAD_ISO10W100",
                                               "ACAD_ISO11W100",
                                               "ACAD_ISO12W100",
                                               "ACAD_ISO13W100",
                                               "ACAD_ISO14W100",
                                               "ACAD_ISO15W100",
                                               "ANGLE",
                                               "ANSI31",
                                               "ANSI32",
                                               "ANSI33",
                                               "ANSI34",
                                               "ANSI35",
                                               "ANSI36",
                                               "ANSI37",
                                               "ANSI38",
                                               "AR-B816",
                                               "AR-B816C",
                                               "AR-B88",
                                               "AR-BRELM",
                                               "AR-BRSTD",
                                               "AR-CONC",
                                               "AR-HBONE",
                                               "AR-PARQ1",
                                               "AR-RROOF",
                                               "AR-RSHKE",
                                               "AR-SAND",
                                               "BOX",
                                               "BRASS",
                                               "BRICK",
                                               "BRSTONE",
                                               "CLAY",
                                               "CORK",
                                               "CROSS",
                                               "DASH",
                                               "DOLMIT",
                                               "DOTS",
                                               "EARTH",
                                               "ESCHER",
                                               "FLEX",
                                               "GRASS",
                                               "GRATE",
                                               "GRAVEL",
                                               "HEX",
                                               "HONEY",
                                               "HOUND",
                                               "INSUL",
                                               "JIS_LC_20",
                                               "JIS_LC_20A",
                                               "JIS_LC_8",
                                               "JIS_LC_8A",
                                               "JIS_RC_10",
                                               "JIS_RC_15",
                                               "JIS_RC_18",
                                               "JIS_RC_30",
                                               "JIS_STN_1E",
                                               "JIS_STN_2.5",
                                               "JIS_WOOD",
                                               "LINE",
                                               "MUDST",
                                               "NET",
                                               "NET3",
                                               "PLAST",
                                               "PLASTI",
                                               "SACNCR",
                                               "SOLID",
                                               "SQUARE",
                                               "STARS",
                                               "STEEL",
                                               "SWAMP",
                                               "TRANS",
                                               "TRIANG",
                                               "ZIGZAG"};

// The imperial table lacks the eleven JIS patterns, which leaves 69 names in the same order. rfind
// with position 0 can match just at the start and so serves as a prefix test.
std::vector<std::string> imperialNames() {
  std::vector<std::string> names;
  for (const std::string& name : kMetricNames)
    if (name.rfind("JIS_", 0) != 0)
      names.push_back(name);
  return names;
}

} // namespace

// --- The PAT grammar ----------------------------------------------------------------------------

// Text without a byte-order mark is read in the code page of the system services.
class HatchPatternFile : public ::testing::Test {
protected:
  HatchScope m_scope;
  OdStaticRxObject<ExSystemServices> m_system;
  // Installs m_system for the length of a test; it is declared after the object it points to, so
  // it goes first.
  OdTestServicesScope m_services{&m_system};
};

// A field counts as long as it begins with a number: "+1.5e1abc" gives 15 and the letters after it
// are ignored. The first field that does not, whether "x", empty or "nan", ends the list, so
// "1,x,2" gives just the 1 and the later 2 is lost.
TEST_F(HatchPatternFile, DefinitionLinesGiveTheirNumbersUpToTheFirstFieldWithoutOne) {
  const struct {
    const char16_t* line;
    std::vector<double> numbers;
  } cases[] = {
      {u"45, 0,0, 0,.125 ", {45, 0, 0, 0, 0.125}},
      {u"\t+1.5e1abc, -2", {15, -2}},
      {u"1,x,2", {1}},
      {u"1,,2", {1}},
      {u"", {}},
      {u"nan,1", {}},
  };
  for (const auto& c : cases) {
    const OdGeDoubleArray numbers = oddbParsePatNumbers(OdString(c.line));
    ASSERT_EQ(numbers.length(), c.numbers.size()) << narrow(OdString(c.line));
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
      EXPECT_EQ(numbers[OdUInt32(i)], c.numbers[i]);
  }
}

// Plain text before the first header is skipped. A definition line gives the angle, the base
// point, the offset and then the dashes, so "0,1,2,3,4,0.5,-0.25,0" has base (1, 2), offset (3, 4)
// and three dashes. "1,2,3,4" is one number short of a line and ends its pattern, but the header
// right after it lets reading go on.
TEST_F(HatchPatternFile, HeadersCommentsAndShortLinesShapeThePatterns) {
  const std::vector<ReadPattern> patterns =
      readPat("; a comment line\n"
              "free text without separators\n"
              "*First, the description ; comment\n"
              "45, 0,0, 0,.125 ;x\n"
              "0,1,2,3,4,0.5,-0.25,0\n"
              "*Empty\n"
              "* Spaced Name ,x\n"
              "90,0,0,0,1\n"
              "1,2,3,4\n"
              "*After, a four-number line ended the one before\n"
              "0,0,0,0,2\n"
              "*Last;comment\n");
  ASSERT_EQ(patterns.size(), 5u);
  EXPECT_EQ(patterns[0].name, OdString(u"First"));
  ASSERT_EQ(patterns[0].lines.length(), 2u);
  expectLine(patterns[0].lines[0], 45, {0, 0}, {0, 0.125}, {});
  expectLine(patterns[0].lines[1], 0, {1, 2}, {3, 4}, {0.5, -0.25, 0});
  // A header without lines is still delivered, as an empty pattern, and so is one that ends the
  // file, like "Last".
  EXPECT_EQ(patterns[1].name, OdString(u"Empty"));
  EXPECT_EQ(patterns[1].lines.length(), 0u);
  // The name is everything between the star and the comma, blanks included. Without a comma it
  // runs up to the comment sign, as "*Last;comment" shows.
  EXPECT_EQ(patterns[2].name, OdString(u" Spaced Name "));
  EXPECT_EQ(patterns[2].lines.length(), 1u);
  EXPECT_EQ(patterns[3].name, OdString(u"After"));
  EXPECT_EQ(patterns[3].lines.length(), 1u);
  EXPECT_EQ(patterns[4].name, OdString(u"Last"));
}

// "1,2" is too short and ends the pattern One. The line after it is no header, so reading stops
// there and "*Lost" is never reached, although it is well formed.
TEST_F(HatchPatternFile, ANonHeaderAfterAnEndedPatternEndsTheFile) {
  const std::vector<ReadPattern> patterns = readPat("*One\n"
                                                    "0,0,0,0,1\n"
                                                    "1,2\n"
                                                    "0,0,0,0,2\n"
                                                    "*Lost\n"
                                                    "0,0,0,0,3\n");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].lines.length(), 1u);
  // Numbers before any header end the file as well.
  EXPECT_TRUE(readPat("0,0,0,0,1\n*Never\n0,0,0,0,1\n").empty());
}

TEST_F(HatchPatternFile, ByteOrderMarksNameTheEncoding) {
  // EF BB BF marks UTF-8. This text also has "\r\n" line ends and a two-byte letter in its
  // description, neither of which may disturb the one definition line.
  const std::string utf8 = "\xEF\xBB\xBF*Eins,\xC3\xBC\r\n0,0,0,0,1\r\n";
  // FF FE marks UTF-16 with the low byte first, so each ASCII letter is followed by a zero byte.
  // The zero is appended as a character, because a string literal would end at it.
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("*Zwei\n45,0,0,0,1\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  for (const std::string& text : {utf8, utf16}) {
    const std::vector<ReadPattern> patterns = readPat(text);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].lines.length(), 1u);
  }
  EXPECT_EQ(readPat(utf16)[0].name, OdString(u"Zwei"));
}

// --- The built-in tables ------------------------------------------------------------------------

TEST(HatchPatternTables, HoldTheNamesAndLineCountsOfTheStandardFiles) {
  for (const bool metric : {false, true}) {
    const std::vector<ReadPattern> patterns = readTable(oddbBuiltInPatternTable(metric));
    std::vector<std::string> names;
    OdUInt32 lines = 0;
    for (const ReadPattern& pattern : patterns) {
      names.push_back(narrow(pattern.name));
      lines += pattern.lines.length();
    }
    // Compares the whole list, so a missing name, an extra one or a changed order fails. The line
    // totals below catch lines lost or added within a pattern.
    EXPECT_EQ(names, metric ? kMetricNames : imperialNames());
    EXPECT_EQ(lines, metric ? 283u : 257u);
  }
}

TEST(HatchPatternTables, TellingRowsAndTheMetricRule) {
  // Looking up an absent name in these maps creates an empty pattern, which is why the checks
  // assert the length before they index a line.
  std::map<std::string, OdHatchPattern> imperial;
  std::map<std::string, OdHatchPattern> metric;
  for (const ReadPattern& pattern : readTable(oddbBuiltInPatternTable(false)))
    imperial[narrow(pattern.name)] = pattern.lines;
  for (const ReadPattern& pattern : readTable(oddbBuiltInPatternTable(true)))
    metric[narrow(pattern.name)] = pattern.lines;

  ASSERT_EQ(imperial["ANSI31"].length(), 1u);
  expectLine(imperial["ANSI31"][0], 45, {0, 0}, {0, 0.125}, {});
  ASSERT_EQ(imperial["ANSI37"].length(), 2u);
  expectLine(imperial["ANSI37"][0], 45, {0, 0}, {0, 0.125}, {});
  expectLine(imperial["ANSI37"][1], 135, {0, 0}, {0, 0.125}, {});
  ASSERT_EQ(imperial["DOTS"].length(), 1u);
  expectLine(imperial["DOTS"][0], 0, {0, 0}, {0.03125, 0.0625}, {0, -0.0625});
  ASSERT_EQ(imperial["ANGLE"].length(), 2u);
  expectLine(imperial["ANGLE"][0], 0, {0, 0}, {0, 0.275}, {0.2, -0.075});
  expectLine(imperial["ANGLE"][1], 90, {0, 0}, {0, 0.275}, {0.2, -0.075});
  ASSERT_EQ(imperial["ACAD_ISO02W100"].length(), 1u);
  expectLine(imperial["ACAD_ISO02W100"][0], 0, {0, 0}, {0, 5}, {12, -3});
  ASSERT_EQ(metric["ANSI31"].length(), 1u);
  // The metric values are the imperial ones times 25.4: 0.125 gives 3.175 here, and for DOTS
  // 0.03125 gives 0.79375 and 0.0625 gives 1.5875. SOLID keeps 0.125 in both tables.
  expectLine(metric["ANSI31"][0], 45, {0, 0}, {0, 3.175}, {});
  ASSERT_EQ(metric["DOTS"].length(), 1u);
  expectLine(metric["DOTS"][0], 0, {0, 0}, {0.79375, 1.5875}, {0, -1.5875});
  for (auto* table : {&imperial, &metric}) {
    ASSERT_EQ((*table)["SOLID"].length(), 1u);
    expectLine((*table)["SOLID"][0], 45, {0, 0}, {0, 0.125}, {});
  }

  // The ACAD_ISO patterns and SOLID are the same in both tables; eight patterns have metric
  // values of their own; all others are the imperial ones times 25.4.
  const std::vector<std::string> own = {"ANSI34", "AR-BRELM", "AR-CONC", "DOLMIT",
                                        "ESCHER", "GRAVEL",   "SACNCR",  "SWAMP"};
  // Walks the imperial names, so the JIS patterns, which the metric table alone has, are not
  // compared.
  for (const auto& [name, lines] : imperial) {
    SCOPED_TRACE(name);
    const OdHatchPattern& metricLines = metric[name];
    ASSERT_EQ(metricLines.length(), lines.length());
    const bool same = name.rfind("ACAD_ISO", 0) == 0 || name == "SOLID";
    // Stays true only while each base point, offset and dash matches its scaled counterpart, so
    // one differing value is enough to clear it. Angles and dash counts are checked apart from it,
    // because they must agree even in the patterns with metric values of their own.
    bool scaled = true;
    for (OdUInt32 i = 0; i < lines.length(); ++i) {
      const double factor = same ? 1.0 : 25.4;
      const OdHatchPatternLine& a = lines[i];
      const OdHatchPatternLine& b = metricLines[i];
      EXPECT_EQ(a.angle, b.angle);
      ASSERT_EQ(a.dashes.length(), b.dashes.length());
      scaled = scaled && std::fabs(b.basePoint.x - a.basePoint.x * factor) < 1e-9 &&
               std::fabs(b.basePoint.y - a.basePoint.y * factor) < 1e-9 &&
               std::fabs(b.patternOffset.x - a.patternOffset.x * factor) < 1e-9 &&
               std::fabs(b.patternOffset.y - a.patternOffset.y * factor) < 1e-9;
      for (OdUInt32 d = 0; d < a.dashes.length(); ++d)
        scaled = scaled && std::fabs(b.dashes[d] - a.dashes[d] * factor) < 1e-9;
    }
    const bool deviates = std::find(own.begin(), own.end(), name) != own.end();
    // Works both ways: a listed pattern that turns out to be plainly scaled fails, just like an
    // unlisted one that deviates. A change to the tables may therefore call for a change to the
    // list of eight.
    EXPECT_EQ(scaled, !deviates);
  }
  // Every family has a spacing across its lines.
  for (const auto& [name, lines] : metric)
    for (const OdHatchPatternLine& line : lines)
      EXPECT_NE(line.patternOffset.y, 0.0) << name;
}

TEST(HatchPatternTables, TheReaderTakesLittleEndianFieldsAndZeroesOddDoubles) {
  std::vector<OdUInt8> data;
  // Writes the low byte first by shifting, so the block is the same whatever the byte order of the
  // machine running the test.
  const auto u32 = [&](OdUInt32 value) {
    for (int i = 0; i < 4; ++i)
      data.push_back(OdUInt8(value >> (8 * i)));
  };
  // Takes the raw bits, so values such as a subnormal or a NaN reach the block exactly as spelled.
  // The real helper copies the bits of an ordinary double and passes them on here.
  const auto f64 = [&](OdUInt64 bits) {
    for (int i = 0; i < 8; ++i)
      data.push_back(OdUInt8(bits >> (8 * i)));
  };
  const auto real = [&](double value) {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &value, 8);
    f64(bits);
  };
  // Lays out one table by hand: the pattern count, the name length in one byte and the name, the
  // line count, then angle, base point and offset as five doubles, the dash count and the dashes.
  // That makes 4 + 1 + 2 + 4 + 40 + 4 + 16 = 71 bytes, preceded in the block by their length.
  u32(1);
  data.push_back(2);
  data.push_back('A');
  data.push_back('B');
  u32(1);
  real(kPi / 2);
  f64(0x0000000000000001ull); // subnormal
  f64(0x7FF0000000000000ull); // infinity
  f64(0x7FF8000000000000ull); // not a number
  real(-0.5);
  u32(2);
  f64(0x8000000000000000ull); // negative zero
  real(0.25);
  std::vector<OdUInt8> block;
  const OdUInt32 length = OdUInt32(data.size());
  for (int i = 0; i < 4; ++i)
    block.push_back(OdUInt8(length >> (8 * i)));
  block.insert(block.end(), data.begin(), data.end());

  const std::vector<ReadPattern> patterns = readTable(block.data());
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].name, OdString(u"AB"));
  ASSERT_EQ(patterns[0].lines.length(), 1u);
  const OdHatchPatternLine& line = patterns[0].lines[0];
  EXPECT_EQ(line.angle, kPi / 2);
  // The base point was written as a subnormal and an infinity, and the x offset as a NaN; each is
  // read as 0. The neighbouring -0.5 is kept, so one odd value does not spoil the rest of the
  // line.
  EXPECT_EQ(line.basePoint, OdGePoint2d(0.0, 0.0));
  EXPECT_EQ(line.patternOffset, OdGeVector2d(0.0, -0.5));
  ASSERT_EQ(line.dashes.length(), 2u);
  EXPECT_EQ(line.dashes[0], 0.0);
  EXPECT_EQ(line.dashes[1], 0.25);

  // A count running past the data is refused, not read.
  block[0] = OdUInt8(length - 9);
  EXPECT_EQ(errorOf([&] { readTable(block.data()); }), eInvalidInput);
  // Declares nine bytes and a count of 0x7FFFFFFF patterns. The five zero bytes after the count
  // make up one nameless pattern without lines, so the count has to be refused for want of data
  // for the others.
  std::vector<OdUInt8> huge = {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0};
  EXPECT_EQ(errorOf([&] { readTable(huge.data()); }), eInvalidInput);
}

// --- Loading and listing ------------------------------------------------------------------------

TEST_F(HatchPatternManager, PredefinedPatternsComeFromTheBuiltInTablesWhenNoFileIsFound) {
  OdHatchPattern lines;
  // Names are matched without regard to case. The third argument picks the table, 0 for imperial
  // and 1 for metric, and each of the two loads below fills its own list of names.
  EXPECT_EQ(m_manager->loadPattern(1, u"ansi31", 0, lines), eOk);
  ASSERT_EQ(lines.length(), 1u);
  expectLine(lines[0], 45, {0, 0}, {0, 0.125}, {});
  EXPECT_EQ(m_manager->loadPattern(1, u"ANSI31", 1, lines), eOk);
  expectLine(lines[0], 45, {0, 0}, {0, 3.175}, {});
  EXPECT_EQ(names(1, 0), imperialNames());
  EXPECT_EQ(names(1, 1), kMetricNames);
  // Predefined names never show among the custom ones.
  EXPECT_TRUE(names(2, 0).empty());
}

// The first request reads the whole standard source, here the built-in table since the host finds
// no file. The second miss and the hit on LINE are then answered from memory, which leaves the
// search count at 1.
TEST_F(HatchPatternManager, APredefinedMissIsAnsweredFromTheCacheWithoutReadingAgain) {
  OdHatchPattern lines;
  EXPECT_EQ(m_manager->loadPattern(1, u"NO_SUCH", 0, lines), eBadNameForHatchPattern);
  EXPECT_EQ(m_manager->loadPattern(1, u"NO_SUCH", 0, lines), eBadNameForHatchPattern);
  EXPECT_EQ(m_manager->loadPattern(1, u"LINE", 0, lines), eOk);
  EXPECT_EQ(m_host.m_searches["acad.pat"], 1);
  // Clearing the cache makes the standard file read again.
  EXPECT_EQ(m_manager->clearCache(), eOk);
  // Clearing empties the listing at once, and listing does not fill it again; the next load does,
  // at the price of a second search.
  EXPECT_TRUE(names(1, 0).empty());
  EXPECT_EQ(m_manager->loadPattern(1, u"LINE", 0, lines), eOk);
  EXPECT_EQ(m_host.m_searches["acad.pat"], 2);
}

TEST_F(HatchPatternManager, ListingReadsNothingAndTypeZeroIsRefused) {
  EXPECT_TRUE(names(1, 0).empty());
  // An empty map shows that listing did not even ask the host for a file.
  EXPECT_TRUE(m_host.m_searches.empty());
  OdHatchPattern lines;
  OdStringArray list;
  EXPECT_EQ(m_manager->loadPattern(0, u"ANSI31", 0, lines), eInvalidInput);
  EXPECT_EQ(m_manager->listPatternNames(0, 0, list), eInvalidInput);
  // A refused type comes back as a result code from loading and listing, but addPattern throws,
  // hence errorOf.
  EXPECT_EQ(errorOf([&] { m_manager->addPattern(0, u"X", lines, 0); }), eInvalidInput);
}

TEST_F(HatchPatternManager, AddedPatternsKeepTheirKeysAndTheFirstEntryStays) {
  OdHatchPattern mine;
  mine.append(OdHatchPatternLine{0.5, OdGePoint2d(), OdGeVector2d(0, 1), {}});
  // Mind the argument order: addPattern takes the lines before the measurement, loadPattern the
  // measurement before the lines.
  m_manager->addPattern(1, u"MINE", mine, 1);
  m_manager->addPattern(2, u"Custom", mine, 0);
  OdHatchPattern other;
  // Differs from the entry above in case alone and has no lines. It must not replace the first
  // one, which the single line loaded at the end of the test confirms.
  m_manager->addPattern(2, u"CUSTOM", other, 0);
  EXPECT_EQ(names(2, 0), std::vector<std::string>{"Custom"});
  OdHatchPattern lines;
  // The metric file is read first; the added entry stays beside its patterns.
  EXPECT_EQ(m_manager->loadPattern(1, u"mine", 1, lines), eOk);
  ASSERT_EQ(lines.length(), 1u);
  EXPECT_EQ(lines[0].angle, 0.5);
  // The 80 built-in metric names plus MINE. Adding an entry by hand thus does not make the manager
  // take the standard patterns as already read.
  EXPECT_EQ(names(1, 1).size(), 81u);
  EXPECT_EQ(m_manager->loadPattern(2, u"custom", 0, lines), eOk);
  EXPECT_EQ(lines.length(), 1u);
}

TEST_F(HatchPatternManager, CustomPatternsComeFromTheFileNamedAfterThem) {
  m_host.m_folder = temporaryFolder();
  write(m_host.m_folder / "Tiles.pat",
        "*TILES,squares\n0,0,0,0,1\n90,0,0,0,1\n*Other\n0,0,0,0,2\n");
  write(m_host.m_folder / "Empty.pat", "; nothing here\n");
  OdHatchPattern lines;
  // Case is ignored twice here, when the host finds "Tiles.pat" and when the header "*TILES" is
  // matched with the wanted name.
  EXPECT_EQ(m_manager->loadPattern(2, u"tiles", 0, lines), eOk);
  EXPECT_EQ(lines.length(), 2u);
  // Only the wanted pattern is cached, under its header's spelling.
  EXPECT_EQ(names(2, 0), std::vector<std::string>{"TILES"});
  // The two failures are kept apart: no file of that name gives eFileNotFound, while a file
  // without the wanted pattern gives eBadNameForHatchPattern.
  EXPECT_EQ(m_manager->loadPattern(2, u"Missing", 0, lines), eFileNotFound);
  EXPECT_EQ(m_manager->loadPattern(2, u"Empty", 0, lines), eBadNameForHatchPattern);
}

TEST_F(HatchPatternManager, AnAcadPatOnTheSearchPathStandsForTheImperialTable) {
  m_host.m_folder = temporaryFolder();
  // Copied under a new name because the manager asks the host for "acad.pat" when it needs the
  // imperial patterns.
  std::filesystem::copy_file(std::string(LUMDEX_CORPUS_DIR) + "/freecad/FCPAT.pat",
                             m_host.m_folder / "acad.pat");
  OdHatchPattern lines;
  EXPECT_EQ(m_manager->loadPattern(1, u"diamond", 0, lines), eOk);
  EXPECT_EQ(lines.length(), 2u);
  // The names keep the spelling of the file and are listed in sorted order.
  const std::vector<std::string> expected = {"Diagonal4", "Diagonal5",   "Diamond", "Diamond2",
                                             "Diamond4",  "Horizontal5", "Square",  "Vertical5"};
  EXPECT_EQ(names(1, 0), expected);
  const std::map<std::string, OdUInt32> counts = {
      {"Diamond", 2},   {"Diamond2", 2}, {"Diamond4", 2},    {"Diagonal4", 1},
      {"Diagonal5", 1}, {"Square", 2},   {"Horizontal5", 1}, {"Vertical5", 1}};
  for (const auto& [name, count] : counts) {
    EXPECT_EQ(m_manager->loadPattern(1, OdString(name.c_str()), 0, lines), eOk) << name;
    EXPECT_EQ(lines.length(), count) << name;
  }
  // The built-in ANSI31 is not among them.
  EXPECT_EQ(m_manager->loadPattern(1, u"ANSI31", 0, lines), eBadNameForHatchPattern);
}

TEST_F(HatchPatternManager, CorpusPatternFilesLoadAsCustomPatterns) {
  m_host.m_folder = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/patterns";
  const struct {
    const char16_t* name;
    OdUInt32 lines;
  } cases[] = {{u"HVEGE100", 232}, {u"HSBDR3E0", 78}, {u"HSHP21E0", 69}, {u"HSHP31E0", 55}};
  for (const auto& c : cases) {
    OdHatchPattern lines;
    EXPECT_EQ(m_manager->loadPattern(2, c.name, 0, lines), eOk) << narrow(c.name);
    // The same lines array is used for both loads, so an equal count after the second shows that
    // loading replaces its contents and does not append to them.
    EXPECT_EQ(lines.length(), c.lines) << narrow(c.name);
    // A second load, in lower case, comes from the cache.
    OdString lower(c.name);
    lower.convertToLower();
    EXPECT_EQ(m_manager->loadPattern(2, lower, 0, lines), eOk);
    EXPECT_EQ(lines.length(), c.lines);
    // The host counts under the name it was asked for, so the key is the spelling of the first
    // load with ".pat" added.
    EXPECT_EQ(m_host.m_searches[narrow(OdString(c.name) + u".pat")], 1) << narrow(c.name);
  }
}

TEST_F(HatchPatternManager, TheHostServicesHandOutOneManagerMadeThroughItsClass) {
  // The host creates its manager through the registered class, so asking before registration
  // fails. The fixture's own manager is a separate object and plays no part here.
  EXPECT_EQ(errorOf([&] { m_host.patternManager(); }), eNotInitializedYet);
  OdHatchPatternManagerImpl::registerClass();
  {
    // The inner braces end this pointer before the class is unregistered below.
    const OdHatchPatternManagerPtr manager = m_host.patternManager();
    ASSERT_FALSE(manager.isNull());
    EXPECT_EQ(manager.get(), m_host.patternManager().get());
    // The manager finds its files through the host that made it.
    OdHatchPattern lines;
    EXPECT_EQ(manager->loadPattern(1, u"NET", 0, lines), eOk);
    // Nobody called setHostServices on this manager, so the search counted in m_host shows that
    // the host passed itself on when making it.
    EXPECT_EQ(m_host.m_searches["acad.pat"], 1);
  }
  OdHatchPatternManagerImpl::unregisterClass();
}
