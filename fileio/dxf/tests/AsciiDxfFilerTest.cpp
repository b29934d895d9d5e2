// The ASCII DXF filer: lines and groups, look-ahead, the value texts it reads and writes, caret
// escaping and code pages, result buffers and the object-id rules of DXF files.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdResBuf.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdDToStr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

using namespace dxf_test;

constexpr double kDegree = std::numbers::pi / 180.0;

// A controller whose DXF loader reads the object the test names.
class ReadingController : public OdDbFilerController {
public:
  OdDbObjectId dxfLoaderObjectId() const override { return m_current; }
  OdDbObjectId m_current;
};

// Groups as the filer hands them out: code and the value line.
std::vector<std::pair<int, std::string>> groupsOf(OdDbAsciiDxfFilerImpl* filer, int count) {
  std::vector<std::pair<int, std::string>> groups;
  for (int i = 0; i < count; ++i) {
    const int code = filer->nextItem();
    groups.emplace_back(code, filer->valueLine());
  }
  return groups;
}

TEST(DxfAsciiFiler, StartsWithFullPrecision) {
  OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  EXPECT_EQ(filer->getReferenceCount(), 1);
  EXPECT_EQ(filer->precision(), 16);
  EXPECT_DOUBLE_EQ(filer->zeroThreshold(), 5e-17);
  EXPECT_EQ(filer->lineNumber(), 0u);
  EXPECT_EQ(filer->controller(), nullptr);
  EXPECT_EQ(filer->filerType(), OdDb::kFileFiler);
  EXPECT_EQ(static_cast<int>(OdDb::kFileFiler), 0);
  OdDb::MaintReleaseVer maintenance = 0;
  EXPECT_EQ(filer->dwgVersion(&maintenance), 31);
  EXPECT_EQ(maintenance, 8);
  EXPECT_FALSE(filer->includesDefaultValues());
}

TEST(DxfAsciiFiler, PrecisionChoosesItsZeroThreshold) {
  OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  filer->setPrecision(6);
  EXPECT_DOUBLE_EQ(filer->zeroThreshold(), 5e-7);
  filer->setPrecision(18);
  EXPECT_EQ(filer->precision(), 18);
  EXPECT_DOUBLE_EQ(filer->zeroThreshold(), 5e-19);
  filer->setPrecision(-3);
  EXPECT_EQ(filer->precision(), 0);
  EXPECT_DOUBLE_EQ(filer->zeroThreshold(), 0.5);
}

TEST(DxfAsciiFiler, EveryKindOfLineEndEndsOneLine) {
  // CR, CR LF, LF CR, then CR CR and LF LF (each ending an empty value line); the last line ends
  // with the stream.
  FilerFixture fixture("1\rA\r\n1\n\rB\n1\r\r1\n\n999\ncomment\n1\nlast");
  OdDbAsciiDxfFilerImpl* filer = fixture.filer();
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "A"}, {1, "B"}, {1, ""}, {1, ""}, {1, "last"}};
  EXPECT_EQ(groupsOf(filer, 5), expected);
  // Comments are dropped, and count their two lines.
  EXPECT_EQ(filer->lineNumber(), 12u);
  EXPECT_EQ(errorCodeOf([&] { filer->nextItem(); }), eUnexpectedEndOfFile);

  // A code line without its value line.
  FilerFixture cut("  0\r\n");
  EXPECT_EQ(errorCodeOf([&] { cut.filer()->nextItem(); }), eUnexpectedEndOfFile);
}

TEST(DxfAsciiFiler, LookAheadPushBackSeekAndTell) {
  FilerFixture fixture("100\r\nAcDbline\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n  0\r\nENDSEC\r\n");
  OdDbAsciiDxfFilerImpl* filer = fixture.filer();
  // The marker differs in letter case: it stays unread.
  EXPECT_FALSE(filer->atSubclassData(OdString(u"AcDbLine")));
  EXPECT_TRUE(filer->atSubclassDataEnd());
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDbline")));
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  filer->restorePoint(position, line);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(filer->nextItem(), 10);
  filer->pushBackItem();
  EXPECT_EQ(filer->nextItem(), 10);
  EXPECT_DOUBLE_EQ(filer->readDouble(), 1.5);
  EXPECT_FALSE(filer->atEndOfObject());
  // A pending group starts again where it began.
  OdUInt64 pendingPosition = 0;
  OdUInt64 pendingLine = 0;
  filer->restorePoint(pendingPosition, pendingLine);
  EXPECT_EQ(pendingLine, 4u);
  EXPECT_GT(filer->tell(), pendingPosition);
  filer->restore(position, line);
  EXPECT_EQ(filer->nextItem(), 10);
  filer->restore(pendingPosition, pendingLine);
  EXPECT_EQ(filer->nextItem(), 20);
  EXPECT_TRUE(filer->atEndOfObject());
  EXPECT_EQ(filer->lineNumber(), 8u);
}

TEST(DxfAsciiFiler, LinesAcrossTheEndOfABufferBlockReadWhole) {
  // A comment of a length that puts the end of the first buffer block at each place of the
  // groups after it: a code line, a value, a line end split between its CR and LF.
  const std::string groups = "  1\r\nA value\r\n 10\r\n12.5\r\n100\r\nAcDbLine\r\n  0\r\nEOF\r\n";
  for (int shift = -2; shift <= static_cast<int>(groups.size()) + 2; ++shift) {
    SCOPED_TRACE(shift);
    const std::size_t comment =
        OdDxfReadBuffer::kBlockSize - std::string("999\r\n\r\n").size() + shift;
    FilerFixture fixture("999\r\n" + std::string(comment, 'c') + "\r\n" + groups);
    OdDbAsciiDxfFilerImpl* filer = fixture.filer();
    EXPECT_EQ(filer->nextItem(), 1);
    EXPECT_EQ(filer->readStringValue(), OdString(u"A value"));
    EXPECT_EQ(filer->nextItem(), 10);
    EXPECT_EQ(filer->readDouble(), 12.5);
    EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDbLine")));
    EXPECT_TRUE(filer->atEndOfObject());
    EXPECT_EQ(filer->nextItem(), 0);
    EXPECT_EQ(std::string(filer->valueLine()), "EOF");
    EXPECT_EQ(filer->lineNumber(), 10u);
  }
}

TEST(DxfAsciiFiler, LinesOfEveryLengthAndEveryEndReadWholeAnywhereInABlock) {
  // Values of 0 to 19 bytes with bytes that do not end a line (tab, VT, FF, and bytes with the
  // high bit whose low bits are CR and LF), each line ended in every way, placed against the end
  // of the first buffer block at each offset; three-column and other code lines between them.
  const std::string bytes = "a\tb\vc\fd\x8A"
                            "e\x8D"
                            "f\x0E"
                            "g hijklmno";
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
  const char* const codeLines[] = {"  1", " 10", "100", "1", "  1 ", "\t1\t", "    1001"};
  const int codes[] = {1, 10, 100, 1, 1, 1, 1001};
  for (const char* end : ends) {
    std::string groups;
    std::vector<std::pair<int, std::string>> expected;
    for (std::size_t length = 0; length < 20; ++length) {
      const std::size_t kind = length % std::size(codeLines);
      groups += codeLines[kind] + std::string(end) + bytes.substr(0, length) + end;
      expected.emplace_back(codes[kind], bytes.substr(0, length));
    }
    groups += std::string("  0") + end + "EOF" + end;
    expected.emplace_back(0, "EOF");
    // The block ends `at` bytes into the groups (before them for less than 0).
    for (int at = -2; at <= static_cast<int>(groups.size()) + 2; ++at) {
      SCOPED_TRACE(::testing::Message()
                   << "end " << int(end[0]) << "," << std::strlen(end) << " at " << at);
      const std::string comment = "999" + std::string(end);
      const std::size_t fill = OdDxfReadBuffer::kBlockSize - comment.size() - std::strlen(end);
      FilerFixture fixture(comment + std::string(fill - at, 'c') + end + groups);
      OdDbAsciiDxfFilerImpl* filer = fixture.filer();
      ASSERT_EQ(groupsOf(filer, static_cast<int>(expected.size())), expected);
      EXPECT_EQ(filer->lineNumber(), 2 * (expected.size() + 1));
      EXPECT_EQ(errorCodeOf([&] { filer->nextItem(); }), eUnexpectedEndOfFile);
    }
  }
}

TEST(DxfAsciiFiler, LongLinesAndDamagedCodeLines) {
  // A value longer than a buffer block reads whole; a code line is read to 256 bytes, and the
  // rest of a longer one is the next line.
  const std::string longValue(3 * OdDxfReadBuffer::kBlockSize + 17, 'v');
  FilerFixture longLines("  1\n" + longValue + "\n" + std::string(253, ' ') + "10\n1.5\n" +
                         std::string(298, ' ') + "10\n1.5\n");
  OdDbAsciiDxfFilerImpl* filer = longLines.filer();
  EXPECT_EQ(filer->nextItem(), 1);
  EXPECT_EQ(filer->valueLine(), longValue);
  EXPECT_EQ(filer->nextItem(), 10);
  EXPECT_EQ(filer->readDouble(), 1.5);
  EXPECT_EQ(errorCodeOf([&] { filer->nextItem(); }), eInvalidGroupCode);
  EXPECT_EQ(filer->invalidCodeLine(), 5u);

  // A code line that is no code is the engine's error wherever it lies, and names its line.
  const char* const damaged[] = {" 1x", "1 0", " -1", "  -", "x  ", "1\t0", "123456", "1e1"};
  for (const char* line : damaged) {
    // The block ends `at` bytes into the damaged line.
    for (const std::size_t at : {0, 1, 2, 3, 4, 5, 6}) {
      SCOPED_TRACE(::testing::Message() << line << " at " << at);
      const std::string comment =
          "999\n" + std::string(OdDxfReadBuffer::kBlockSize - 11 - at, 'c') + "\n";
      FilerFixture fixture(comment + "  1\nA\n" + line + "\nvalue\n  0\nEOF\n");
      OdDbAsciiDxfFilerImpl* reader = fixture.filer();
      EXPECT_EQ(reader->nextItem(), 1);
      EXPECT_EQ(errorCodeOf([&] { reader->nextItem(); }), eInvalidGroupCode);
      EXPECT_EQ(reader->invalidCodeLine(), 5u);
      // Reading goes on at the next record.
      EXPECT_EQ(reader->nextItem(), 0);
      EXPECT_EQ(reader->valueLine(), "EOF");
    }
  }
}

TEST(DxfAsciiFiler, TextsReadAgainAreTheirOwnStrings) {
  // "AxB" and "AyB" are alike in length, first and last byte; a text changed after it was read
  // leaves the next reading of the same text alone.
  FilerFixture fixture("  8\n0\n  8\nAxB\n  8\nAyB\n  8\n0\n  8\nAxB\n  8\n0\n  8\nAyB\n");
  OdDbAsciiDxfFilerImpl* filer = fixture.filer();
  std::vector<OdString> read;
  for (int i = 0; i < 7; ++i) {
    filer->nextItem();
    read.push_back(filer->readStringValue());
    if (i == 3)
      read.back() += u"!";
  }
  const std::vector<OdString> expected = {u"0", u"AxB", u"AyB", u"0!", u"AxB", u"0", u"AyB"};
  EXPECT_EQ(read, expected);

  // A backslash is itself in UTF-8 text and starts an escape in code-page text: the same bytes
  // read after the release changed are read anew.
  FilerFixture escapes("  1\n\\U+00FC\n  1\n\\U+00FC\n", OdDb::kAC1027);
  escapes.filer()->nextItem();
  EXPECT_EQ(escapes.filer()->readStringValue(), OdString(u"\\U+00FC"));
  escapes.controller()->setDwgVersion(OdDb::kAC1015, 0);
  escapes.filer()->nextItem();
  EXPECT_EQ(escapes.filer()->readStringValue(), OdString(u"\u00FC"));
}

TEST(DxfAsciiFiler, RealsReadAsTheGeneralParserReadsThem) {
  const std::string too_long_digits(350, '7');
  const std::string lines[] = {"1.5",
                               "-0",
                               "-0.0",
                               "+2.",
                               ".5",
                               "-.25",
                               "00012.5000",
                               "  3.25  ",
                               "\t7",
                               "1e5",
                               "1.5E-3",
                               "0x10",
                               "1.5abc",
                               "abc",
                               "",
                               "-",
                               ".",
                               "1..2",
                               "0.1",
                               "0.3",
                               "-987654.321",
                               "123456789012345",
                               "12345678.9012345",
                               "0.000000000000001",
                               "1234567890123456",
                               "0.1000000000000000055511151231257827",
                               "9007199254740993",
                               "123456789012345678901234567890.125",
                               too_long_digits,
                               "0." + too_long_digits};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    FilerFixture fixture(" 40\r\n" + line + "\r\n");
    fixture.filer()->nextItem();
    const double read = fixture.filer()->readDouble();
    const double expected = odrxStrToD(line.c_str());
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " " << expected;
  }
}

TEST(DxfAsciiFiler, IntegersHandlesAndChunksAreWrittenInTheirColumns) {
  FilerFixture fixture;
  OdDbAsciiDxfFilerImpl* filer = fixture.filer();
  filer->writeBool(290, true);
  filer->writeInt8(280, -5);
  filer->writeUInt8(281, 200);
  filer->writeInt16(70, -300);
  filer->writeUInt16(71, 60000);
  filer->writeInt32(90, -7);
  filer->writeUInt32(91, 0xFFFFFFFFu);
  filer->writeInt64(160, -1234567890123);
  filer->writeHandle(5, OdDbHandle(0x1F));
  filer->writeHandle(1005, OdDbHandle());
  filer->writeBinaryChunk(310, nullptr, 0);
  EXPECT_EQ(fixture.written(),
            "290\r\n     1\r\n280\r\n    -5\r\n281\r\n   200\r\n 70\r\n  -300\r\n"
            " 71\r\n 60000\r\n 90\r\n       -7\r\n 91\r\n       -1\r\n"
            "160\r\n    -1234567890123\r\n  5\r\n1F\r\n1005\r\n0\r\n310\r\n\r\n");
}

TEST(DxfAsciiFiler, BinaryChunksTakeAtMost127BytesALine) {
  FilerFixture writing;
  std::vector<OdUInt8> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<OdUInt8>(i);
  writing.filer()->writeBinaryChunk(310, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  const std::string text = writing.written();
  EXPECT_EQ(text.substr(0, 11), "310\r\n000102");

  FilerFixture reading(text + "310\r\nABC\r\n310\r\n\r\n");
  OdDbAsciiDxfFilerImpl* filer = reading.filer();
  std::vector<OdUInt8> read;
  for (std::size_t expected : {std::size_t(127), std::size_t(127), std::size_t(46)}) {
    EXPECT_EQ(filer->nextItem(), 310);
    OdBinaryData chunk;
    filer->readBinaryChunk(chunk);
    EXPECT_EQ(chunk.length(), expected);
    read.insert(read.end(), chunk.begin(), chunk.end());
  }
  EXPECT_EQ(read, bytes);
  // An odd number of digits: the first byte is the first digit alone.
  filer->nextItem();
  OdBinaryData odd;
  filer->readBinaryChunk(odd);
  EXPECT_EQ(std::vector<OdUInt8>(odd.begin(), odd.end()), (std::vector<OdUInt8>{0x0A, 0xBC}));
  filer->nextItem();
  OdBinaryData empty;
  filer->readBinaryChunk(empty);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(DxfAsciiFiler, PointsVectorsAndScales) {
  // Extended-data points of old files repeat their y and z; reading takes all five groups.
  FilerFixture old(std::string(), OdDb::kAC1009);
  old.filer()->writePoint3d(1010, OdGePoint3d(1, 2, 3));
  const std::string text = old.written();
  EXPECT_EQ(text, "1010\r\n1.0\r\n1020\r\n2.0\r\n1030\r\n3.0\r\n1020\r\n2.0\r\n1030\r\n3.0\r\n");
  FilerFixture oldRead(text + "  0\r\nEOF\r\n", OdDb::kAC1009);
  oldRead.filer()->nextItem();
  OdGePoint3d point;
  oldRead.filer()->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(oldRead.filer()->nextItem(), 0);

  // A 2D point swallows a z; a 2D vector leaves it.
  const std::string xyz = " 10\r\n1.0\r\n 20\r\n2.0\r\n 30\r\n3.0\r\n  0\r\nEOF\r\n";
  FilerFixture point2d(xyz);
  point2d.filer()->nextItem();
  OdGePoint2d p2;
  point2d.filer()->readPoint2d(p2);
  EXPECT_EQ(p2, OdGePoint2d(1, 2));
  EXPECT_EQ(point2d.filer()->nextItem(), 0);
  FilerFixture vector2d(xyz);
  vector2d.filer()->nextItem();
  OdGeVector2d v2;
  vector2d.filer()->readVector2d(v2);
  EXPECT_EQ(v2, OdGeVector2d(1, 2));
  EXPECT_EQ(vector2d.filer()->nextItem(), 30);

  // A scale starts from (x, 1, 1).
  FilerFixture scale(" 41\r\n2.0\r\n  0\r\nEOF\r\n");
  scale.filer()->nextItem();
  OdGeScale3d factors;
  scale.filer()->readScale3d(factors);
  EXPECT_EQ(factors.sx, 2.0);
  EXPECT_EQ(factors.sy, 1.0);
  EXPECT_EQ(factors.sz, 1.0);

  // Vectors are written in the full form whatever the precision.
  FilerFixture vector3d;
  vector3d.filer()->writeVector3d(210, OdGeVector3d(0, 0, 1), 3);
  vector3d.filer()->writeVector3d(210, OdGeVector3d(1e-5, 0, 0));
  EXPECT_EQ(vector3d.written(), "210\r\n0.0\r\n220\r\n0.0\r\n230\r\n1.0\r\n"
                                "210\r\n1.000000000000000E-5\r\n220\r\n0.0\r\n230\r\n0.0\r\n");
}

TEST(DxfAsciiFiler, AnglesAreDegreesInTheFile) {
  const std::string text = " 50\r\n-90\r\n 40\r\n-90\r\n";
  FilerFixture old(text, OdDb::kAC1009);
  old.filer()->nextItem();
  EXPECT_NEAR(old.filer()->readAngle(), 270 * kDegree, 1e-12);
  FilerFixture current(text);
  current.filer()->nextItem();
  EXPECT_NEAR(current.filer()->readAngle(), -90 * kDegree, 1e-12);
  current.filer()->pushBackItem();
  current.filer()->nextItem();
  EXPECT_NEAR(current.filer()->readDouble(), -90 * kDegree, 1e-12);
  current.filer()->nextItem();
  EXPECT_EQ(current.filer()->readDouble(), -90.0);

  FilerFixture writing;
  writing.filer()->writeAngle(40, std::numbers::pi);
  writing.filer()->writeDouble(50, std::numbers::pi / 2);
  writing.filer()->writeDouble(40, std::numbers::pi, 3);
  EXPECT_EQ(writing.written(), " 40\r\n180.0\r\n 50\r\n90.0\r\n 40\r\n3.142\r\n");
}

// A drawing of the engine's host, for the filers that need one.
class DxfAsciiFilerInDrawing : public ::testing::Test {
protected:
  DxfAsciiFilerInDrawing() : database(scope.host().createDatabase(true)) {}
  OdDbDatabaseImpl* impl() { return OdDbDatabaseImpl::getImpl(database); }

  DxfEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(DxfAsciiFilerInDrawing, MarkersAndTextsCompareAsTheirDecodedText) {
  impl()->m_header.m_DWGCODEPAGE = 30;
  // Escapes and carets are decoded before a marker is compared.
  FilerFixture old("100\r\nAcDb\\U+00FC\r\n100\r\nAcDb^ 1\r\n100\r\nAcDbLin\r\n", OdDb::kAC1015,
                   database);
  OdDbAsciiDxfFilerImpl* filer = old.filer();
  EXPECT_FALSE(filer->atSubclassData(OdString(u"AcDb\\U+00FC")));
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDb\u00FC")));
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDb^1")));
  // A marker that is the start of the name asked for is another one.
  EXPECT_FALSE(filer->atSubclassData(OdString(u"AcDbLine")));
  EXPECT_FALSE(filer->atSubclassData(OdString(u"AcDbLi")));
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDbLin")));
  // A text read into a string that held a longer one keeps only its own units.
  FilerFixture texts("  1\r\nA longer text\r\n  1\r\nShort\r\n  1\r\n\r\n", OdDb::kAC1015,
                     database);
  OdString value;
  for (const OdChar* expected : {u"A longer text", u"Short", u""}) {
    texts.filer()->nextItem();
    texts.filer()->readString(value);
    EXPECT_EQ(value, OdString(expected));
  }
}

TEST_F(DxfAsciiFilerInDrawing, MarkersCompareAsTheirTextsOfEveryLength) {
  // Markers shorter and longer than eight bytes, differing before, at and after the eighth, with
  // carets, escapes and bytes above 127 among them: a marker is taken exactly when the text read
  // from its line equals the name asked for, in code-page and in UTF-8 text.
  const std::string values[] = {"",
                                "AcDbEntity",
                                "AcDbEntitx",
                                "AcDxEntity",
                                "AcDbBlockReference",
                                "AcDbBlocKReference",
                                "AcDbBlockReferencf",
                                "12345678",
                                "1234567",
                                "123456789",
                                "AcDb^JEntity",
                                "AcDb^ Entity",
                                "AcDbEnti^ y",
                                "AcDb\xC3\xBC"
                                "Entity",
                                "AcDb\xFC"
                                "Entity",
                                "AcDb\\U+00FCEntity"};
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1027}) {
    std::vector<OdString> names;
    for (const std::string& value : values) {
      FilerFixture reading("100\n" + value + "\n", version, database);
      reading.filer()->nextItem();
      names.push_back(reading.filer()->readStringValue());
      names.push_back(OdString(std::u16string(value.begin(), value.end()).c_str()));
    }
    for (const std::string& value : values) {
      for (const OdString& name : names) {
        SCOPED_TRACE(::testing::Message() << value << " release " << int(version));
        FilerFixture fixture("100\n" + value + "\n", version, database);
        OdDbAsciiDxfFilerImpl* filer = fixture.filer();
        filer->nextItem();
        const bool same = filer->readStringValue() == name;
        filer->pushBackItem();
        EXPECT_EQ(filer->atSubclassData(name), same);
      }
    }
  }
}

TEST_F(DxfAsciiFilerInDrawing, HandlesReadByTheirReaders) {
  struct Row {
    const char* line;
    OdUInt64 handle;
    OdUInt64 objectHandle;
  };
  const Row rows[] = {{"1F", 0x1F, 0x1F}, {" 1F", 0x1F, 0}, {"1F ", 0, 0}, {"\t1f", 0x1F, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    FilerFixture fixture(std::string("330\r\n") + row.line + "\r\n", OdDb::kAC1027, database);
    fixture.filer()->nextItem();
    EXPECT_EQ(OdUInt64(fixture.filer()->readHandle()), row.handle);
    EXPECT_EQ(OdUInt64(fixture.filer()->readObjectId().getHandle()), row.objectHandle);
  }
}

TEST(DxfAsciiFiler, HandlesTakeEveryHexadecimalDigitAndNoOtherByte) {
  // Each byte but the line ends after a digit: the digits of both cases add to the handle, any
  // other byte makes the value no handle.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r' || byte == '\n')
      continue;
    SCOPED_TRACE(byte);
    const int digit = byte >= '0' && byte <= '9'   ? byte - '0'
                      : byte >= 'a' && byte <= 'f' ? byte - 'a' + 10
                      : byte >= 'A' && byte <= 'F' ? byte - 'A' + 10
                                                   : -1;
    FilerFixture fixture(std::string("  5\n7") + char(byte) + "\n");
    fixture.filer()->nextItem();
    OdDbHandle handle;
    EXPECT_EQ(fixture.filer()->readHandleIfValid(handle), digit >= 0);
    EXPECT_EQ(OdUInt64(handle), digit >= 0 ? OdUInt64(0x70 + digit) : 0u);
  }
}

TEST(DxfAsciiFiler, RecordNamesAreLettersDigitsAndUnderscoresWithALetter) {
  // Every byte alone, before and after a letter, and names as files give them: a value names a
  // record as oddbDxfNamesRecord tells of its bytes (up to a zero byte, where its text ends).
  std::vector<std::string> values = {"LINE", "line", "3DFACE",  "_X",    "ACAD_PROXY_ENTITY",
                                     "123",  "",     " LINE ",  "LI NE", "LINE\t",
                                     "A-B",  "A^B",  "END$SEC", "\tX"};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\r' || byte == '\n')
      continue;
    values.push_back(std::string(1, char(byte)));
    values.push_back(std::string("A") + char(byte));
    values.push_back(char(byte) + std::string("9"));
  }
  for (const std::string& value : values) {
    SCOPED_TRACE(::testing::Message()
                 << "value of " << value.size() << " bytes, first "
                 << (value.empty() ? -1 : int(static_cast<unsigned char>(value[0]))) << " last "
                 << (value.empty() ? -1 : int(static_cast<unsigned char>(value.back()))));
    FilerFixture fixture("  0\n" + value + "\n");
    fixture.filer()->nextItem();
    const std::string text = value.substr(0, value.find('\0'));
    EXPECT_EQ(fixture.filer()->valueNamesRecord(), oddbDxfNamesRecord(text.data(), text.size()));
  }
}

TEST_F(DxfAsciiFilerInDrawing, OwnershipGroupsGiveStubsTheObjectBeingRead) {
  const OdDbObjectId owner = database->getObjectIdByHandle(OdDbHandle(0x9001), true);
  const OdDbObjectId other = database->getObjectIdByHandle(OdDbHandle(0x9002), true);
  const OdDbObjectId owned = database->getObjectIdByHandle(OdDbHandle(0x9003), true);
  owned.stub()->setOwner(other);
  const OdSmartPtr<ReadingController> controller =
      OdRxObjectImpl<ReadingController>::createObject();
  const OdStreamBufPtr stream = memoryStream("360\r\n9004\r\n360\r\n9003\r\n340\r\n9005\r\n");
  controller->setStream(stream);
  controller->startDbLoading(database);
  controller->m_current = owner;
  const OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  filer->setController(controller);
  filer->nextItem();
  const OdDbObjectId fresh = filer->readObjectId();
  EXPECT_FALSE(fresh.isNull());
  EXPECT_TRUE(fresh.isErased()); // a stub made for an object not read yet
  EXPECT_EQ(fresh.stub()->owner(), owner);
  filer->nextItem();
  EXPECT_EQ(filer->readObjectId(), owned);
  EXPECT_EQ(owned.stub()->owner(), other);
  filer->nextItem();
  EXPECT_TRUE(filer->readObjectId().stub()->owner().isNull());

  // Ids of stubs without an object are written as handle 0.
  FilerFixture writing(std::string(), OdDb::kAC1027, database);
  writing.filer()->writeObjectId(330, fresh);
  writing.filer()->writeObjectId(330, database->getBlockTableId());
  writing.filer()->writeObjectIdOptional(340, OdDbObjectId());
  EXPECT_EQ(
      writing.written(),
      "330\r\n0\r\n330\r\n" +
          std::string(OdAnsiString(database->getBlockTableId().getHandle().toHexString(), CP_ASCII)
                          .chars()) +
          "\r\n");
}

TEST_F(DxfAsciiFilerInDrawing, ResultBuffersKeepHandlesAndCopiesKeepKinds) {
  const OdDbObjectId blocks = database->getBlockTableId();
  const std::string blockHandle = OdAnsiString(blocks.getHandle().toHexString(), CP_ASCII).chars();
  const std::string text = "330\r\n" + blockHandle +
                           "\r\n330\r\nABCD\r\n 10\r\n1.0\r\n 20\r\n2.0\r\n" +
                           " 30\r\n3.0\r\n 70\r\n    12\r\n  1\r\nname\r\n 50\r\n45.0\r\n";
  FilerFixture reading(text, OdDb::kAC1027, database);
  OdDbAsciiDxfFilerImpl* filer = reading.filer();
  const OdResBufPtr owner = filer->readResBuf();
  EXPECT_EQ(owner->getHandle(), blocks.getHandle());
  const OdResBufPtr unknown = filer->readResBuf();
  EXPECT_EQ(OdUInt64(unknown->getHandle()), 0xABCDu);
  EXPECT_EQ(filer->readResBuf()->getPoint3d(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(filer->readResBuf()->getInt16(), 12);

  FilerFixture writing(std::string(), OdDb::kAC1027, database);
  writing.filer()->writeResBuf(*owner);
  // A handle whose object the database lacks is written as 0.
  writing.filer()->writeResBuf(*unknown);
  writing.filer()->copyItem(filer);
  writing.filer()->copyItem(filer);
  EXPECT_EQ(writing.written(),
            "330\r\n" + blockHandle + "\r\n330\r\n0\r\n  1\r\nname\r\n" + " 50\r\n45.0\r\n");
}

// Writes a text and reads it back in a drawing of the code page and release.
std::string writeText(OdDbDatabase* database, OdDb::DwgVersion version, const OdString& text,
                      OdString& readBack) {
  FilerFixture writing(std::string(), version, database);
  writing.filer()->writeString(1, text);
  const std::string written = writing.written();
  FilerFixture reading(written, version, database);
  reading.filer()->nextItem();
  reading.filer()->readString(readBack);
  return written;
}

TEST_F(DxfAsciiFilerInDrawing, TextsAreCaretEscapedInTheirCodePage) {
  struct Row {
    OdInt32 codePage;
    OdDb::DwgVersion version;
    std::u16string text;
    std::string line;
  };
  const Row rows[] = {
      {30, OdDb::kAC1015, u"a\nb", "a^Jb"},
      {30, OdDb::kAC1015, u"x^y", "x^ y"},
      {30, OdDb::kAC1015, u"end^", "end^ "},
      {30, OdDb::kAC1015, u"  two blanks", "  two blanks"},
      // GBK: the trail byte 0x5E of "癪" is no caret.
      {39, OdDb::kAC1015, u"\u766A^", "\xB0\x5E^ "},
      // Shift-JIS: the trail byte 0x5C of "表" is no backslash.
      {38, OdDb::kAC1015, u"\u8868\u4E00", "\x95\x5C\x88\xEA"},
      // UTF-8 from release 26 on.
      {30, OdDb::kAC1021, u"Tsch\u00FCss",
       "Tsch\xC3\xBC"
       "ss"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    impl()->m_header.m_DWGCODEPAGE = row.codePage;
    OdString readBack;
    const std::string written =
        writeText(database, row.version, OdString(row.text.c_str()), readBack);
    EXPECT_EQ(written, "  1\r\n" + row.line + "\r\n");
    EXPECT_EQ(readBack, OdString(row.text.c_str()));
  }

  // A caret ending the line stays; escapes are characters in old files and text from 26 on.
  impl()->m_header.m_DWGCODEPAGE = 30;
  FilerFixture old("  1\r\nend^\r\n  1\r\n\\U+00FC\r\n", OdDb::kAC1015, database);
  old.filer()->nextItem();
  EXPECT_EQ(old.filer()->readStringValue(), OdString(u"end^"));
  old.filer()->nextItem();
  EXPECT_EQ(old.filer()->readStringValue(), OdString(u"\u00FC"));
  FilerFixture utf8("  1\r\n\\U+00FC\r\n", OdDb::kAC1027, database);
  utf8.filer()->nextItem();
  EXPECT_EQ(utf8.filer()->readStringValue(), OdString(u"\\U+00FC"));
}

TEST(DxfAsciiFiler, GroupsOfEveryFormGiveTheirPlaceAndLines) {
  // Code lines of three columns and others, comments among them, values of 0 to 40 bytes (the
  // short ones end in the first 32 bytes of their group, the long ones past them), every kind of
  // line end: each group gives its code, its value, the place where it starts and its line.
  const char* const codeLines[] = {"  0", "  8", " 10", "100", "999", "1001", "  1 ", "\t5"};
  const int codes[] = {0, 8, 10, 100, 999, 1001, 1, 5};
  const char* const ends[] = {"\n", "\r\n", "\r", "\n\r"};
  struct Group {
    int code;
    std::string value;
    OdUInt64 start;
    OdUInt64 line;
  };
  std::string text;
  std::vector<Group> expected;
  OdUInt64 lines = 0;
  for (std::size_t i = 0; i < 4 * 41 * std::size(codeLines); ++i) {
    const std::size_t kind = i % std::size(codeLines);
    const std::string end = ends[(i / 3) % std::size(ends)];
    std::string value;
    for (std::size_t length = (i * 7) % 41; value.size() < length;)
      value += char('a' + value.size() % 26);
    if (codes[kind] != 999)
      expected.push_back(Group{codes[kind], value, text.size(), lines});
    text += codeLines[kind] + end + value + end;
    lines += 2;
  }
  FilerFixture fixture(text);
  OdDbAsciiDxfFilerImpl* filer = fixture.filer();
  for (const Group& group : expected) {
    SCOPED_TRACE(::testing::Message() << "line " << group.line);
    ASSERT_EQ(filer->nextItem(), group.code);
    EXPECT_EQ(std::string(filer->valueLine()), group.value);
    filer->pushBackItem();
    OdUInt64 position = 0;
    OdUInt64 line = 0;
    filer->restorePoint(position, line);
    EXPECT_EQ(position, group.start);
    EXPECT_EQ(line, group.line);
    EXPECT_EQ(filer->nextItem(), group.code);
    EXPECT_EQ(filer->lineNumber(), group.line + 2);
  }
  EXPECT_EQ(filer->tell(), text.size());
  EXPECT_EQ(errorCodeOf([&] { filer->nextItem(); }), eUnexpectedEndOfFile);

  // A line end after a value's end is an empty line where a code line must be, whatever the
  // kind of end: reading goes on at the next record. (The first group fills the buffer.)
  for (const char* end : ends) {
    SCOPED_TRACE(::testing::Message() << "end " << int(end[0]) << "," << std::strlen(end));
    const std::string line = end;
    FilerFixture damaged("  5" + line + "A1" + line + "  8" + line + "0" + line + line + " 10" +
                         line + "1.5" + line + "  0" + line + "LINE" + line + "  8" + line +
                         std::string(40, 'x') + line);
    OdDbAsciiDxfFilerImpl* reader = damaged.filer();
    EXPECT_EQ(reader->nextItem(), 5);
    EXPECT_EQ(reader->nextItem(), 8);
    EXPECT_EQ(errorCodeOf([&] { reader->nextItem(); }), eInvalidGroupCode);
    EXPECT_EQ(reader->invalidCodeLine(), 5u);
    EXPECT_EQ(reader->nextItem(), 0);
    EXPECT_EQ(reader->valueLine(), "LINE");
    EXPECT_EQ(reader->lineNumber(), 9u);
  }
}

TEST(DxfAsciiFiler, RealsOfEveryDigitCountAndPointReadAsStrtod) {
  // Digits with and without a point, a minus or none, 1 to 18 digits with the point at every
  // place: each reads as the same double as strtod reads it (bit for bit, the sign of a zero
  // too). Numbers of 15 digits and fewer are read in place; more go to the general parser.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto nextDigit = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return char('0' + (state >> 33) % 10);
  };
  int compared = 0;
  for (std::size_t digits = 1; digits <= 18; ++digits) {
    for (std::size_t point = 0; point <= digits + 1; ++point) {
      for (int sample = 0; sample < 12; ++sample) {
        std::string number;
        for (std::size_t i = 0; i < digits; ++i)
          number += sample == 0 ? '0' : sample == 1 ? '9' : nextDigit();
        // point == digits + 1: no point at all.
        if (point <= digits)
          number.insert(point, ".");
        for (const std::string& line : {number, "-" + number}) {
          SCOPED_TRACE(line);
          FilerFixture fixture(" 40\n" + line + "\n");
          fixture.filer()->nextItem();
          const double read = fixture.filer()->readDouble();
          const double expected = std::strtod(line.c_str(), nullptr);
          ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " " << expected;
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 2 * 12 * (18 * 19 / 2 + 2 * 18));
}

} // namespace
