/*
 * Tests the reader and writer of plot-style table files, mostly in memory. Small helpers build a
 * file around a given text, save a table to bytes and unpack the text of a saved file, so a test
 * can check the raw header, the text lines and the values read back. The helpers use zlib
 * directly, which checks the format independently of the code under test. Two corpus files serve
 * as real input, and damaged copies of one show which faults give no table and which throw.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// A file that cannot be opened gives an empty vector, so callers check the size or the loaded
// table before going on.
Bytes corpusFile(const char* name) {
  std::ifstream file(std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/" + name,
                     std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes are taken by value and live until the read has ended, so the stream can work on the
// buffer and the caller's copy stays unchanged.
OdPsPlotStyleTablePtr load(Bytes bytes) {
  const OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  return odpsReadPlotStyleTable(stream.get());
}

Bytes save(const OdPsPlotStyleTable* table) {
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  odpsWritePlotStyleTable(stream.get(), table);
  // The writer must leave the stream just after its last byte; a position short of the length
  // would mean that it had moved back.
  EXPECT_EQ(stream->tell(), stream->length());
  Bytes bytes(stream->length());
  stream->seek(0, OdSeek::kFromStart);
  stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

// Puts four bytes together with the lowest first, whatever the machine's byte order: 01 02 00 00
// gives 0x0201, or 513. The caller makes sure that four bytes follow the offset.
OdUInt32 wordAt(const Bytes& bytes, std::size_t offset) {
  return OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
         OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24;
}

// The reverse of wordAt: for 513 the shifts by 0, 8, 16 and 24 bits store 01 02 00 00. The vector
// must already be long enough.
void setWordAt(Bytes& bytes, std::size_t offset, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = OdUInt8(value >> (8 * i));
}

std::string textOf(const Bytes& file) {
  // The header's text length sizes the buffer; the compressed bytes start at 60, after the 48-byte
  // header and three 4-byte words.
  std::string text(wordAt(file, 52), '\0');
  uLongf length = text.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &length, file.data() + 60,
                       wordAt(file, 56)),
            Z_OK);
  // uncompress sets length to the bytes it really produced, so an unused tail is cut off.
  text.resize(length);
  return text;
}

// A file of the kind around the text, compressed at zlib's default level.
Bytes fileOf(const std::string& text, bool colorDependent = true) {
  const char* header = colorDependent ? "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec"
                                      : "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
  // Exactly 48 characters are copied, which leaves out the literal's closing zero.
  Bytes file(header, header + 48);
  file.resize(60);
  // compressBound gives the largest size the result can have; compress then lowers length to the
  // real size, and the buffer is cut to it.
  uLongf length = compressBound(text.size());
  Bytes compressed(length);
  compress(compressed.data(), &length, reinterpret_cast<const Bytef*>(text.data()), text.size());
  compressed.resize(length);
  // The inner adler32 call gives the checksum's starting value. The sum covers the compressed
  // bytes, not the text, so it can only be taken after compressing.
  setWordAt(file, 48, OdUInt32(adler32(adler32(0, Z_NULL, 0), compressed.data(), length)));
  setWordAt(file, 52, OdUInt32(text.size()));
  setWordAt(file, 56, OdUInt32(length));
  file.insert(file.end(), compressed.begin(), compressed.end());
  return file;
}

// A named table with one style whose lines follow.
std::string styleText(const std::string& styleLines) {
  // Strings have an opening quote only and end at the line feed. Each line passed in must
  // therefore bring its own line feed, or it would run into the closing brace.
  return "description=\"Test\naci_table_available=FALSE\nscale_factor=1.0\napply_factor=FALSE\n"
         "custom_lineweight_display_units=0\nplot_style{\n 0{\n  name=\"One\n"
         "  localized_name=\"One\n" +
         styleLines + " }\n}\ncustom_lineweight_table{\n  0=0.0\n}\n";
}

// Returns a copy, so changing it leaves the style alone; an index past the ordered list throws
// from plotStyleAt.
OdPsPlotStyleValues valuesOf(const OdPsPlotStyleTable* table, OdUInt32 index) {
  OdPsPlotStyleValues values;
  table->plotStyleAt(index)->getValues(values);
  return values;
}

class PlotStyleFile : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so this member is constructed before the test body
  // and destroyed after it.
  OdTestStartedRuntime runtime;
};

TEST_F(PlotStyleFile, CorpusColorTableLoadsAndSavesAlike) {
  const OdPsPlotStyleTablePtr table = load(corpusFile("ctbtest.ctb"));
  ASSERT_FALSE(table.isNull());
  EXPECT_TRUE(table->isColorDependent());
  EXPECT_EQ(table->description(), OdString(u"Comment"));
  EXPECT_EQ(table->scaleFactor(), 2.0);
  EXPECT_TRUE(table->isApplyScaleFactor());
  EXPECT_FALSE(table->isDisplayInches());
  ASSERT_EQ(table->plotStyleCount(), 255u);
  EXPECT_EQ(table->plotStyleAt(0)->name(), OdString(u"Color_1"));
  EXPECT_EQ(table->plotStyleAt(254)->localizedName(), OdString(u"Color_255"));
  // A new table supplies the 27 default lineweights to compare with, so the list is not repeated
  // here.
  const OdPsPlotStyleTablePtr fresh = OdPsPlotStyleTableImpl::createObject();
  ASSERT_EQ(table->lineweightCount(), 27u);
  for (OdUInt32 i = 0; i < 27; ++i)
    EXPECT_EQ(table->lineweightAt(i), fresh->lineweightAt(i)) << i;

  const Bytes saved = save(table.get());
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 48),
            "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec");
  // The checksum is computed again over everything after byte 60, and the stored length must cover
  // the same range, so nothing may follow the compressed bytes.
  EXPECT_EQ(wordAt(saved, 48),
            adler32(adler32(0, Z_NULL, 0), saved.data() + 60, uInt(saved.size() - 60)));
  EXPECT_EQ(wordAt(saved, 56), saved.size() - 60);
  const std::string text = textOf(saved);
  // rfind with position 0 can match only at the start, so this checks the beginning of the text
  // and not just any place in it.
  EXPECT_EQ(text.rfind("description=\"Comment\naci_table_available=TRUE\nscale_factor=2.0\n", 0),
            0u);
  EXPECT_NE(text.find("aci_table{\n 0=\"Color_1\n"), std::string::npos);
  // Entries count from 0, so the last of the 255 styles stands at 254. The match also shows that
  // the style list follows the colour table directly.
  EXPECT_NE(text.find(" 254=\"Color_255\n}\nplot_style{\n 0{\n  name=\"Color_1\n"),
            std::string::npos);
  // Colours are written as signed 32-bit numbers: -1006632961 is 0xC3FFFFFF, white in its low
  // three bytes.
  EXPECT_NE(text.find("  color=-1006632961\n  mode_color=-1006632961\n"), std::string::npos);
  EXPECT_NE(text.find("custom_lineweight_table{\n  0=0.0\n  1=0.05\n"), std::string::npos);
  // Entry 20 of the defaults is 1.00; a whole number keeps one decimal in the lineweight table.
  EXPECT_NE(text.find("  20=1.0\n"), std::string::npos);

  // Loading the saved bytes must give the same styles in the same order, which also shows that the
  // reader accepts the writer's output.
  const OdPsPlotStyleTablePtr again = load(saved);
  ASSERT_FALSE(again.isNull());
  EXPECT_TRUE(again->isColorDependent());
  EXPECT_EQ(again->description(), table->description());
  EXPECT_EQ(again->scaleFactor(), 2.0);
  ASSERT_EQ(again->plotStyleCount(), 255u);
  for (OdUInt32 i = 0; i < 255; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again->plotStyleAt(i)->name(), table->plotStyleAt(i)->name());
    const OdPsPlotStyleValues before = valuesOf(table, i);
    const OdPsPlotStyleValues after = valuesOf(again, i);
    EXPECT_EQ(after.m_color, before.m_color);
    EXPECT_EQ(after.m_colorPolicy, before.m_colorPolicy);
    EXPECT_EQ(after.m_linePatternSize, before.m_linePatternSize);
    EXPECT_EQ(after.m_lineweight, before.m_lineweight);
    EXPECT_EQ(after.m_adaptiveLinetype, before.m_adaptiveLinetype);
  }
}

TEST_F(PlotStyleFile, CorpusNamedTableKeepsItsStyleOrder) {
  const OdPsPlotStyleTablePtr table = load(corpusFile("stbtest.stb"));
  ASSERT_FALSE(table.isNull());
  EXPECT_FALSE(table->isColorDependent());
  ASSERT_EQ(table->plotStyleCount(), 3u);
  EXPECT_EQ(table->plotStyleAt(0)->name(), OdString(u"Normal"));
  EXPECT_EQ(valuesOf(table, 0).m_colorPolicy, 1);
  // The comparison is of pointers: the index and the ordered list must hold the same style object,
  // not two equal ones.
  EXPECT_EQ(table->findPlotStyle(OdString(u"style 1")).get(), table->plotStyleAt(1).get());
  const OdPsPlotStyleValues second = valuesOf(table, 1);
  EXPECT_EQ(second.m_physicalPenNumber, 11);
  EXPECT_EQ(second.m_virtualPenNumber, 5);
  EXPECT_EQ(second.m_screening, 95);
  EXPECT_EQ(second.m_fillStyle, 64);
  EXPECT_EQ(valuesOf(table, 2).m_lineweight, 4.0);

  const Bytes saved = save(table.get());
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 48),
            "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec");
  // A named table is written without the colour table that a colour-dependent one has.
  EXPECT_EQ(textOf(saved).find("aci_table{"), std::string::npos);
}

// The colour of a style line: true colour, the style's colour applies unless it is white, and a
// colour of the index palette is kept as its index. A later line wins; a policy line afterwards
// replaces the whole policy.
TEST_F(PlotStyleFile, ColorLinesFollowTheColorRule) {
  struct Row {
    const char* lines;
    OdUInt32 color;
    OdInt16 policy;
  };
  // The numbers are signed forms of 0xC3RRGGBB: -1006698496 is 0xC3FF0000, red, which becomes
  // palette index 1 (0xC3000001). -1021695148 is 0xC31A2B54 and stays a true colour, with 0xC2 as
  // its top byte.
  const Row rows[] = {
      {"  color=-1006632961\n", 0xC2FFFFFF, 0},
      {"  color=-1006698496\n", 0xC3000001, 4},
      {"  color=-1021695148\n", 0xC21A2B54, 4}, // no palette entry
      {"  color=-1006698496\n  mode_color=-1006632961\n", 0xC2FFFFFF, 0},
      {"  color=-1006698496\n  color_policy=1\n", 0xC3000001, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    const OdPsPlotStyleTablePtr table = load(fileOf(styleText(row.lines), false));
    ASSERT_FALSE(table.isNull());
    ASSERT_EQ(table->plotStyleCount(), 1u);
    const OdPsPlotStyleValues values = valuesOf(table, 0);
    EXPECT_EQ(values.m_color.color(), row.color);
    EXPECT_EQ(values.m_colorPolicy, row.policy);
  }
}

// A table of 255 styles goes round through its file in its order; a named table with a style
// "Normal" stays named whatever its colour-table line says.
TEST_F(PlotStyleFile, TablesGoRoundThroughTheirFiles) {
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
  table->setColorDependent(true);
  table->setDisplayInches(true);
  table->setLineweightAt(0.25, 1);
  // Adding in descending order puts "Pen 247" at position 7, so the later checks hold only if
  // orderStylesByNames really sorted the table.
  for (int i = 254; i >= 0; --i) {
    OdString name;
    name.format(u"Pen %d", i);
    table->addNewPlotStyle(name);
  }
  OdArray<OdString> order;
  for (int i = 0; i < 255; ++i) {
    OdString name;
    name.format(u"Pen %d", i);
    order.append(name);
  }
  table->orderStylesByNames(order);
  OdPsPlotStyleValues values;
  values.m_color = OdCmPackedColor(0xC3000005u);
  values.m_lineweight = 12;
  values.m_linePatternSize = 2.5;
  values.m_endStyle = 2;
  // The style is changed in place; the index and both lists share it, so the table needs no
  // further call.
  table->plotStyleAt(7)->setValues(values);

  const Bytes saved = save(table.get());
  const std::string text = textOf(saved);
  EXPECT_NE(text.find("custom_lineweight_display_units=1\naci_table{\n 0=\"Pen 0\n"),
            std::string::npos);
  EXPECT_NE(text.find("  1=0.25\n"), std::string::npos);
  // Colour 5 is written as the RGB of its palette entry (blue), the lineweight as a number.
  EXPECT_NE(text.find(" 7{\n  name=\"Pen 7\n  localized_name=\"Pen 7\n  description=\"\n"
                      "  color=-1023409921\n  mode_color=-1023409921\n  color_policy=0\n"
                      "  physical_pen_number=-1\n  virtual_pen_number=-1\n  screen=100\n"
                      "  linepattern_size=2.5\n  linetype=31\n  adaptive_linetype=FALSE\n"
                      "  lineweight=12\n  fill_style=73\n  end_style=2\n  join_style=5\n }\n"),
            std::string::npos);
  const OdPsPlotStyleTablePtr again = load(saved);
  ASSERT_FALSE(again.isNull());
  EXPECT_TRUE(again->isColorDependent());
  EXPECT_TRUE(again->isDisplayInches());
  EXPECT_EQ(again->lineweightAt(1), 0.25);
  ASSERT_EQ(again->plotStyleCount(), 255u);
  EXPECT_EQ(again->plotStyleAt(0)->name(), OdString(u"Pen 0"));
  EXPECT_EQ(again->plotStyleAt(254)->name(), OdString(u"Pen 254"));
  const OdPsPlotStyleValues read = valuesOf(again, 7);
  EXPECT_EQ(read.m_color.color(), 0xC3000005u);
  // The policy line after the colour lines replaces what the colour set.
  EXPECT_EQ(read.m_colorPolicy, 0);
  EXPECT_EQ(read.m_lineweight, 12.0);
  EXPECT_EQ(read.m_linePatternSize, 2.5);
  EXPECT_EQ(read.m_endStyle, 2);

  const OdPsPlotStyleTablePtr named = OdPsPlotStyleTableImpl::createObject();
  named->addNewPlotStyle(OdString(u"Normal"));
  named->addNewPlotStyle(OdString(u"Thin"));
  const Bytes namedFile = save(named.get());
  // The type name starts after the 19 characters of "PIAFILEVERSION_2.0," and is 7 long, hence the
  // range 19 to 26.
  EXPECT_EQ(std::string(namedFile.begin() + 19, namedFile.begin() + 26), "STBVER1");
  std::string namedText = textOf(namedFile);
  // The description is empty, so the first "FALSE" in the text belongs to the colour-table line.
  namedText.replace(namedText.find("FALSE"), 5, "TRUE");
  // fileOf writes the colour-dependent header by default, so header and text line both claim a
  // colour table and only the style names speak against it.
  const OdPsPlotStyleTablePtr stillNamed = load(fileOf(namedText));
  ASSERT_FALSE(stillNamed.isNull());
  EXPECT_FALSE(stillNamed->isColorDependent());
  ASSERT_EQ(stillNamed->plotStyleCount(), 2u);
  EXPECT_EQ(stillNamed->plotStyleAt(1)->name(), OdString(u"Thin"));
}

// Lines the writer cannot keep apart and lines read loosely: a description with a line feed
// splits, a lineweight line with a space after "=" reads, one past the list is skipped, and
// numbers too large for their field are clamped.
TEST_F(PlotStyleFile, LooseLinesReadAsFarAsTheyGo) {
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
  table->setDescription(OdString(u"first\nsecond"));
  const OdPsPlotStyleTablePtr split = load(save(table.get()));
  ASSERT_FALSE(split.isNull());
  // The text after the line feed becomes a line of its own, and the reader goes past it without
  // losing the table.
  EXPECT_EQ(split->description(), OdString(u"first"));

  std::string text = styleText("  screen=99999999999999\n  physical_pen_number=-70000\n"
                               "  linetype= 7 trailing\n  end_style=x\n");
  // The 8 characters replaced are the only lineweight line. Valid indexes run from 0 to 26, so 27
  // is the first one past the end and -1 lies before the start.
  text.replace(text.find("  0=0.0\n"), 8, "  1= 0.5\n  27=9.0\n  -1=9.0\n");
  const OdPsPlotStyleTablePtr loose = load(fileOf(text, false));
  ASSERT_FALSE(loose.isNull());
  const OdPsPlotStyleValues values = valuesOf(loose, 0);
  // The fields are 16 bits wide: 99999999999999 stops at 32767 and -70000 at -32768, instead of
  // wrapping round.
  EXPECT_EQ(values.m_screening, 32767);
  EXPECT_EQ(values.m_physicalPenNumber, -32768);
  // A leading space is skipped and reading stops at the first character that is no digit, so " 7
  // trailing" gives 7.
  EXPECT_EQ(values.m_linetype, 7);
  EXPECT_EQ(values.m_endStyle, 4);
  EXPECT_EQ(loose->lineweightAt(1), 0.5);
  // The count is still 27, so neither of the two outside indexes made the list grow.
  EXPECT_EQ(loose->lineweightCount(), 27u);
}

// Numbers are read the same under a locale with a decimal comma.
TEST_F(PlotStyleFile, NumbersIgnoreTheProcessLocale) {
  // The name is copied into a string because the next setlocale call may overwrite the buffer the
  // pointer leads to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  std::string text = styleText("  linepattern_size=0.75\n");
  text.replace(text.find("scale_factor=1.0"), 16, "scale_factor=2.0");
  const OdPsPlotStyleTablePtr table = load(fileOf(text, false));
  // Saving also runs under the comma locale, so the writer's decimal point is tested as well as
  // the reader's.
  const Bytes saved = table.isNull() ? Bytes() : save(table.get());
  // The locale is put back before the assertions, since a failed ASSERT leaves the test at once
  // and would pass the comma locale on to later tests.
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(table->scaleFactor(), 2.0);
  EXPECT_EQ(valuesOf(table, 0).m_linePatternSize, 0.75);
  EXPECT_NE(textOf(saved).find("scale_factor=2.0\n"), std::string::npos);
}

// Turns an OdError into its code so that one comparison covers both outcomes; other kinds of
// exception go through and fail the test.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Damaged copies of the corpus table: what is no table gives none; bytes that fail the header's
// checksum or zlib's own check are OdError 81 (never a table of what could be read); a text
// whose length the header gives wrongly is damaged too.
TEST_F(PlotStyleFile, DamagedFilesGiveNoTable) {
  const Bytes original = corpusFile("ctbtest.ctb");
  // The rows write to fixed offsets up to byte 60, so a missing or tiny corpus file has to stop
  // the test here.
  ASSERT_GT(original.size(), 100u);
  enum Outcome { kNoTable, kDamaged };
  struct Row {
    const char* what;
    void (*damage)(Bytes&);
    Outcome outcome;
  };
  // The limits are passed by the smallest step: b.size() - 60 compressed bytes are there and the
  // row claims one more; 1032 times the compressed length is allowed and the row claims 1033
  // times.
  const Row rows[] = {
      {"wrong checksum", [](Bytes& b) { setWordAt(b, 48, 12345); }, kDamaged},
      {"text length 0", [](Bytes& b) { setWordAt(b, 52, 0); }, kNoTable},
      {"compressed length 0", [](Bytes& b) { setWordAt(b, 56, 0); }, kNoTable},
      {"text length 0xFFFFFFFF", [](Bytes& b) { setWordAt(b, 52, 0xFFFFFFFF); }, kNoTable},
      {"compressed length 0xFFFFFFFF", [](Bytes& b) { setWordAt(b, 56, 0xFFFFFFFF); }, kNoTable},
      {"compressed past the end", [](Bytes& b) { setWordAt(b, 56, OdUInt32(b.size() - 59)); },
       kNoTable},
      {"text beyond what the bytes hold", [](Bytes& b) { setWordAt(b, 52, wordAt(b, 56) * 1033); },
       kNoTable},
      {"header only", [](Bytes& b) { b.resize(50); }, kNoTable},
      {"body cut short", [](Bytes& b) { b.resize(b.size() / 2); }, kNoTable},
      {"zlib header damaged", [](Bytes& b) { b[60] ^= 0xFF; }, kDamaged},
      {"text shorter than said", [](Bytes& b) { setWordAt(b, 52, 2000); }, kDamaged},
      {"text longer than said", [](Bytes& b) { setWordAt(b, 52, wordAt(b, 52) + 1); }, kDamaged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row damages a new copy, so the faults do not add up.
    Bytes damaged = original;
    row.damage(damaged);
    // Declared outside the lambda, the table stays null when load throws, and the null check holds
    // for both outcomes.
    OdPsPlotStyleTablePtr table;
    const OdResult code = codeOf([&] { table = load(damaged); });
    EXPECT_TRUE(table.isNull());
    EXPECT_EQ(code, row.outcome == kDamaged ? eCRCDoesNotMatch : eOk);
  }
  // A flipped bit anywhere in the compressed body fails the checks: never a table of what could
  // be read.
  for (std::size_t at = 60; at < original.size(); at += 97) {
    Bytes damaged = original;
    // The bit moves with the position: byte 60 has bit 4 flipped and byte 157 bit 5. A step of 97
    // is 1 modulo 8, so successive samples go through all eight bits.
    damaged[at] ^= OdUInt8(1u << (at % 8));
    EXPECT_EQ(codeOf([&] { load(damaged); }), eCRCDoesNotMatch) << at;
  }
}

// A damaged table read from a file: the error names the file.
TEST_F(PlotStyleFile, DamagedFileErrorNamesTheFile) {
  Bytes damaged = corpusFile("ctbtest.ctb");
  // With more than 200 bytes the middle lies at 100 or later, past the 60 bytes before the
  // compressed data, so the flip hits the body.
  ASSERT_GT(damaged.size(), 200u);
  damaged[damaged.size() / 2] ^= 0x04;
  const std::string path = ::testing::TempDir() + "damaged-plot-styles.ctb";
  // The stream is a temporary and closes at the end of this statement, so the whole file is on
  // disk before the reader opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
  OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
  file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kRead,
             OdFile::kOpenExisting);
  // If nothing is thrown the description stays empty, and the search for the file name at the end
  // fails the test.
  std::string description;
  try {
    odpsReadPlotStyleTable(file.get());
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eCRCDoesNotMatch);
    description = error.description().ansiChars();
  }
  // The reader is let go before the file is removed, because some platforms refuse to delete an
  // open file.
  file.release();
  std::remove(path.c_str());
  // Only the file name is looked for, as the temporary directory differs between machines.
  EXPECT_NE(description.find("damaged-plot-styles.ctb"), std::string::npos) << description;
}

} // namespace
