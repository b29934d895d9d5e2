/*
 * Exercises loading of SHX fonts: telling the file kind from the header text, reading index and
 * font information, and answering lookups by code and name. The file tests build bytes in memory
 * with the odTest helpers, load them and compare flags, metrics and codes; others call initialize
 * or initFromTable directly to see the result code. The damage tests patch or shorten the bytes at
 * computed positions, so they depend on the exact layout the helpers write. The last test loads
 * corpus fonts from disk.
 */
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/tests/ShxTestSupport.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {
const std::string kCorpus = LUMDEX_CORPUS_DIR;

OdShxFontPtr loadCorpusFont(const std::string& relative) {
  static ExSystemServices files;
  OdString path;
  path = (kCorpus + "/" + relative).c_str();
  OdStreamBufPtr stream = files.createFile(path);
  return OdShxFont::createFromStream(stream.get());
}

// The program bytes go into the file as given, with no end byte added, so a valid shape must carry
// its own closing 0. A program of just {0} is a shape that ends at once.
OdTestShape shape(OdUInt16 code, const char* name, OdTestBytes program) {
  return {code, name, std::move(program)};
}

TEST(ShxFont, HeaderDecidesTheKind) {
  struct Row {
    std::string header;
    bool terminated;
    OdUInt32 kind;
  };
  // "shapes 1.1" after the AutoCAD-86 prefix gives both 1.1 flags, while another program's 1.1
  // header gives kShapes11 alone. In the row without an end byte, 1.0 sits at bytes 37 to 39, just
  // inside the 41 that are searched. Kind 0 means the header is not recognised.
  const Row rows[] = {
      {"AutoCAD-86 shapes 1.0\r\n", true, OdFont::kShapes10},
      {"AutoCAD-86 shapes 1.1\r\n", true, OdFont::kShapes11Header | OdFont::kShapes11},
      {"AutoCAD-86 unifont 1.0\r\n", true, OdFont::kUnifont},
      {"AutoCAD-86 bigfont 1.0\r\n", true, OdFont::kBigFont},
      {"OtherCAD font 1.1\r\n", true, OdFont::kShapes11},
      {"AutoCAD-86 shapes 2.0\r\n", true, 0},
      // No 0x1A within 41 bytes: the 41 bytes are still searched.
      {"An SHX header without its end byte, 1.0 and more and more", false, OdFont::kShapes10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    OdTestBytes bytes(row.header.begin(), row.header.end());
    if (row.terminated)
      bytes.push_back(0x1A);
    // Forty zero bytes follow the header so that a reader taking up to 41 bytes does not meet the
    // end of the stream; the shortest header is 19 characters plus 0x1A.
    bytes.resize(bytes.size() + 40, 0);
    EXPECT_EQ(OdShxFont::detectKind(odTestStream(bytes).get()), row.kind);
  }
}

TEST(ShxFont, HeaderStopsAtEndByteOrAfterFortyOneBytes) {
  OdTestBytes exact = odTestHeader("AutoCAD-86 shapes 1.0\r"); // 0x1A is the 23rd byte
  exact.resize(60, 'x');
  OdStreamBufPtr stream = odTestStream(exact);
  OdShxFont::detectKind(stream.get());
  EXPECT_EQ(stream->tell(), 23u);

  OdTestBytes endless(80, 'x');
  stream = odTestStream(endless);
  EXPECT_EQ(OdShxFont::detectKind(stream.get()), 0u);
  EXPECT_EQ(stream->tell(), 41u);

  // A header holding "bigfont" and "1.0" is a big font; a short stream is no SHX file.
  OdTestBytes both = odTestHeader("AutoCAD-86 bigfont 1.0\r\n");
  both.resize(40, 0);
  EXPECT_EQ(OdShxFont::detectKind(odTestStream(both).get()), OdUInt32(OdFont::kBigFont));
  OdTestBytes shortStream{'A', 'B'};
  EXPECT_TRUE(odTestLoadFont(shortStream).isNull());
}

TEST(ShxFont, ShapeFileIndexAndLookups) {
  // Code 0 carries the font information: 21 above, 6 below, modes 2, then the end byte. The height
  // is the sum, 21 + 6 = 27. Modes 2 makes the font support vertical text, which the Unicode font
  // with modes 0 does not.
  OdTestBytes file = odTestShapeFile({
      shape(0, "test font", {21, 6, 2, 0}),
      shape(65, "circle", {1, 0x10, 0}),
      shape(65, "second A", {1, 0x20, 0}),
      shape(127, "", {0}),
      shape(248, "", {0}),
  });
  OdShxFontPtr font = odTestLoadFont(file);
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(font->flags(), OdUInt32(OdFont::kShapes10 | OdFont::kExtendedShapes));
  EXPECT_EQ(font->firstCode(), 0);
  EXPECT_EQ(font->lastCode(), 248);
  EXPECT_DOUBLE_EQ(font->getAbove(), 21.0);
  EXPECT_DOUBLE_EQ(font->getBelow(), 6.0);
  EXPECT_DOUBLE_EQ(font->getHeight(), 27.0);
  EXPECT_TRUE(font->supportsVerticalMode());
  EXPECT_TRUE(font->hasCharacter(u'A'));
  EXPECT_FALSE(font->hasCharacter(u'B'));
  // The first definition of a duplicated code is kept.
  EXPECT_EQ(font->getShapeName(65), OdString(u"circle"));
  // Names are matched without regard to case. A failed lookup returns 0, which is also the code of
  // the font information entry, so 0 alone does not tell a caller that the name exists.
  EXPECT_EQ(font->getShapeCode(OdString(u"CIRCLE")), 65);
  EXPECT_EQ(font->getShapeCode(OdString(u"none")), 0);
  EXPECT_TRUE(font->getShapeName(66).isEmpty());
  OdArray<OdUInt16> chars;
  EXPECT_EQ(font->getAvailableChars(chars), 4u);
  EXPECT_EQ(chars[0], 0);
  EXPECT_EQ(chars[1], 65);
  EXPECT_EQ(chars[3], 248);

  // 127 and 248 mark extended shapes only in a "1.0"-style file.
  OdTestBytes newer =
      odTestShapeFile({shape(127, "", {0}), shape(248, "", {0})}, "AutoCAD-86 shapes 1.1\r\n");
  font = odTestLoadFont(newer);
  EXPECT_EQ(font->flags(), OdUInt32(OdFont::kShapes11 | OdFont::kShapes11Header));
  // Without font information: above 1, below 0.
  EXPECT_DOUBLE_EQ(font->getAbove(), 1.0);
  EXPECT_DOUBLE_EQ(font->getBelow(), 0.0);
}

TEST(ShxFont, UnicodeFontInformationOnlyAsFirstEntry) {
  OdTestBytes file = odTestUnifontFile({
      shape(0, "uni", {32, 4, 0, 0}),
      shape(0x4E00, "", {1, 0x10, 0}),
  });
  OdShxFontPtr font = odTestLoadFont(file);
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(font->flags(), OdUInt32(OdFont::kUnifont));
  EXPECT_DOUBLE_EQ(font->getAbove(), 32.0);
  EXPECT_DOUBLE_EQ(font->getBelow(), 4.0);
  EXPECT_FALSE(font->supportsVerticalMode());
  EXPECT_TRUE(font->hasCharacter(0x4E00));

  // Here code 0 comes second, so it is an ordinary character: its 9, 9 are not read as metrics and
  // the defaults stay.
  OdTestBytes late = odTestUnifontFile({shape(65, "", {0}), shape(0, "", {9, 9, 2, 0})});
  font = odTestLoadFont(late);
  EXPECT_TRUE(font->hasCharacter(0));
  EXPECT_DOUBLE_EQ(font->getAbove(), 1.0);
  EXPECT_DOUBLE_EQ(font->getBelow(), 0.0);
}

TEST(ShxFont, BigFontRangesAndInformation) {
  OdTestBytes file =
      odTestBigFontFile({{0x81, 0x9F}, {0xE0, 0xFC}},
                        {shape(0, "big", {0, 0, 2, 20, 0, 0}), shape(0x8140, "", {1, 0x10, 0})});
  OdShxFontPtr font = odTestLoadFont(file);
  ASSERT_FALSE(font.isNull());
  auto* bigFont = dynamic_cast<OdShxBigFont*>(font.get());
  ASSERT_NE(bigFont, nullptr);
  EXPECT_EQ(bigFont->flags(), OdUInt32(OdFont::kBigFont));
  EXPECT_EQ(bigFont->fontKind(), 3);
  // b0 = 0 gives height 8; b1 = 0 takes the modes from b2 and the width from b3.
  EXPECT_EQ(bigFont->bigFontHeight(), 8);
  EXPECT_EQ(bigFont->bigFontWidth(), 20);
  EXPECT_EQ(bigFont->modes(), 2);
  EXPECT_DOUBLE_EQ(bigFont->getAbove(), 8.0);
  EXPECT_DOUBLE_EQ(bigFont->getBelow(), 0.0);
  // Ranges include both ends: 0x81 opens the first and 0xFC closes the second. 0xA0 lies one past
  // 0x9F and before 0xE0, so it falls in the gap.
  EXPECT_TRUE(bigFont->isLeadByte(0x81));
  EXPECT_TRUE(bigFont->isLeadByte(0xFC));
  EXPECT_FALSE(bigFont->isLeadByte(0xA0));
  EXPECT_TRUE(bigFont->hasCharacter(0x8140));

  OdTestBytes wide = odTestBigFontFile({}, {shape(0, "big", {24, 12, 0, 0, 0, 0})});
  font = odTestLoadFont(wide);
  bigFont = dynamic_cast<OdShxBigFont*>(font.get());
  ASSERT_NE(bigFont, nullptr);
  EXPECT_EQ(bigFont->bigFontHeight(), 24);
  EXPECT_EQ(bigFont->bigFontWidth(), 12);
  EXPECT_FALSE(bigFont->isLeadByte(0x81));

  // No index entries and no definitions: an empty big font of the default height.
  OdTestBytes empty = odTestBigFontFile({{0x81, 0x9F}}, {});
  // initialize is called directly to see its result code. The ranges are kept even without index
  // entries, so 0x81 still counts as a lead byte.
  const OdShxBigFontPtr none = OdRxObjectImpl<OdShxBigFont>::createObject();
  EXPECT_EQ(none->initialize(odTestStream(empty).get()), eOk);
  EXPECT_EQ(none->bigFontHeight(), 8);
  EXPECT_DOUBLE_EQ(none->getAbove(), 8.0);
  EXPECT_FALSE(none->hasCharacter(0x8140));
  EXPECT_TRUE(none->isLeadByte(0x81));
}

TEST(ShxFont, DamagedFilesGiveEngineErrors) {
  // A negative index or range count is a corrupt file.
  OdTestBytes negative = odTestBigFontFile({}, {shape(0, "", {8, 8, 0, 0, 0, 0})});
  negative[27] = 0xFF; // index count, after the 25 header bytes and the header word
  // 0xFF 0xFF makes the 16-bit count 0xFFFF, which is -1 when read as signed.
  negative[28] = 0xFF;
  OdShxBigFontPtr bigFont = OdRxObjectImpl<OdShxBigFont>::createObject();
  EXPECT_EQ(bigFont->initialize(odTestStream(negative).get()), eFileInternalError);

  // An index offset outside the bytes: the font is returned as far as it was read.
  OdTestBytes outside =
      odTestBigFontFile({}, {shape(0, "", {8, 8, 0, 0, 0, 0}), shape(0x8140, "", {0x10, 0})});
  // The definitions take the last 7 + 3 = 10 bytes of the file and the little-endian offset the
  // four before them, so its high byte is at size - 11. 0x7F there moves the offset far beyond the
  // file, while the font information still gives 8 above.
  outside[outside.size() - 11] = 0x7F; // last index entry's offset, high byte
  OdShxFontPtr font = odTestLoadFont(outside);
  ASSERT_FALSE(font.isNull());
  EXPECT_DOUBLE_EQ(font->getAbove(), 8.0);

  // An index that runs past the file, a name without its end byte, a definition cut short.
  OdTestBytes shortIndex = odTestShapeFile({shape(65, "", {0x10, 0})});
  // The whole file is 37 bytes: 24 of header, 6 for first, last and count, 4 of index, 3 of
  // definition. Dropping 4 leaves 33, one byte short of the only index entry, and the count at
  // byte 28 then promises 50.
  shortIndex.resize(shortIndex.size() - 4);
  shortIndex[28] = 50; // count
  font = odTestLoadFont(shortIndex);
  ASSERT_FALSE(font.isNull());
  EXPECT_FALSE(font->hasCharacter(65));

  // The program has no end byte, and shortening removes its second vector as well, while the index
  // still claims 7 bytes. Loading accepts this; the damage shows when the character is drawn.
  OdTestBytes cut = odTestShapeFile({shape(65, "name", {0x10, 0x10})});
  cut.resize(cut.size() - 1);
  font = odTestLoadFont(cut);
  ASSERT_FALSE(font.isNull());
  OdTestConveyor conveyor;
  OdGePoint2d advance;
  try {
    font->drawCharacterToConveyor(u'A', advance, &conveyor, OdCharProperties());
    ADD_FAILURE() << "no error for a definition cut short";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  OdTestBytes unnamed = odTestShapeFile({shape(65, "name", {})});
  unnamed.resize(unnamed.size() - 1);
  font = odTestLoadFont(unnamed);
  EXPECT_THROW(font->getShapeName(65), OdError);
}

TEST(ShxFont, InMemoryTable) {
  OdTestBytes table;
  // Two six-byte entries {code, offset} come first, then the 8 bytes of definitions from which the
  // offsets count. Offset 0 is an empty name and a pen-up move of 1; offset 4 is an empty name and
  // the pen-down vector 0x20, length 2 in direction 0, hence the advance of (2, 0).
  odTestPut16(table, 32);
  odTestPut32(table, 0);
  odTestPut16(table, 65);
  odTestPut32(table, 4);
  for (OdUInt8 byte : {0, 2, 0x10, 0, 0, 1, 0x20, 0})
    table.push_back(byte);
  OdShxFontPtr font = OdRxObjectImpl<OdShxFont>::createObject();
  EXPECT_EQ(font->initFromTable(odTestStream(table).get(), 2, 8, 10.0, 3.0, 0, 0x48), eOk);
  EXPECT_EQ(font->flags(), 0x48u);
  EXPECT_DOUBLE_EQ(font->getAbove(), 10.0);
  EXPECT_DOUBLE_EQ(font->getBelow(), 3.0);
  OdTestConveyor conveyor;
  OdGePoint2d advance;
  EXPECT_EQ(font->drawCharacterToConveyor(u'A', advance, &conveyor, OdCharProperties()), eOk);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));
}

// The table's index is entered on first use, which threads may make at once: each sees every
// code once, in ascending order, the first definition of a repeated code winning.
TEST(ShxFont, InMemoryTableIndexOnFirstUse) {
  // Codes 1000 down to 1 at offset 4, then code 66 again at offset 0.
  constexpr OdUInt32 kCodes = 1000;
  OdTestBytes table;
  // With the codes written in descending order, an ascending result cannot simply be the table
  // order.
  for (OdUInt32 code = kCodes; code > 0; --code) {
    odTestPut16(table, static_cast<OdUInt16>(code));
    odTestPut32(table, 4);
  }
  odTestPut16(table, 66);
  odTestPut32(table, 0);
  for (OdUInt8 byte : {0, 2, 0x10, 0, 0, 1, 0x20, 0})
    table.push_back(byte);
  std::vector<OdUInt16> expected(kCodes);
  for (OdUInt32 i = 0; i < kCodes; ++i)
    expected[i] = static_cast<OdUInt16>(i + 1);

  // Each round needs a new font, because the index is entered on a font's first use and only that
  // use can race.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    OdShxFontPtr font = OdRxObjectImpl<OdShxFont>::createObject();
    ASSERT_EQ(font->initFromTable(odTestStream(table).get(), kCodes + 1, 8, 10.0, 3.0, 0, 0x48),
              eOk);
    constexpr int kThreads = 8;
    // A start gate: each thread counts down, then spins until the count is 0, so the eight calls
    // begin close together.
    std::atomic<int> waiting{kThreads};
    std::vector<std::vector<OdUInt16>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value because the loop changes it. Each thread writes only its own
      // element of seen, which was sized beforehand, so no lock is needed, and the joins come
      // before the results are read.
      threads.emplace_back([&, t] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        OdArray<OdUInt16> chars;
        font->getAvailableChars(chars);
        seen[t].assign(chars.begin(), chars.end());
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    for (const std::vector<OdUInt16>& codes : seen)
      EXPECT_EQ(codes, expected);
    OdTestConveyor conveyor;
    OdGePoint2d advance;
    EXPECT_EQ(font->drawCharacterToConveyor(u'B', advance, &conveyor, OdCharProperties()), eOk);
    EXPECT_EQ(advance, OdGePoint2d(2, 0)); // the first definition of 66, at offset 4
    EXPECT_FALSE(font->hasCharacter(OdChar(kCodes + 1)));
  }
}

TEST(ShxFont, CorpusFilesLoad) {
  OdShxFontPtr shapes = loadCorpusFont("acadsharp/test_shape.shx");
  ASSERT_FALSE(shapes.isNull());
  EXPECT_EQ(shapes->flags(), OdUInt32(OdFont::kShapes10));
  OdArray<OdUInt16> chars;
  EXPECT_EQ(shapes->getAvailableChars(chars), 1u);
  EXPECT_EQ(shapes->getShapeName(1), OdString(u"MY-SHAPE"));
  EXPECT_EQ(shapes->getShapeCode(OdString(u"my-shape")), 1);

  struct Row {
    const char* file;
    OdUInt32 entries;
    const OdChar* name;
  };
  const Row rows[] = {{"ezdxf/fonts/strokefonts/iso3098.shx", 319, u"iso3098"},
                      {"ezdxf/fonts/strokefonts/kst32b.shx", 6722, u"kst32b"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    OdShxFontPtr font = loadCorpusFont(row.file);
    ASSERT_FALSE(font.isNull());
    EXPECT_EQ(font->flags(), OdUInt32(OdFont::kUnifont));
    EXPECT_EQ(font->getAvailableChars(chars), row.entries);
    EXPECT_EQ(font->getShapeName(0), OdString(row.name));
    EXPECT_DOUBLE_EQ(font->getAbove(), 32.0);
    EXPECT_DOUBLE_EQ(font->getBelow(), 0.0);
    EXPECT_EQ(font->modes(), 2);
  }
  OdShxFontPtr cjk = loadCorpusFont("ezdxf/fonts/strokefonts/kst32b.shx");
  // 0x4E00 is a CJK ideograph and 0x3042 a hiragana letter, so two distant parts of the index are
  // looked up.
  EXPECT_TRUE(cjk->hasCharacter(0x4E00));
  EXPECT_TRUE(cjk->hasCharacter(0x3042));
}
} // namespace
