/*
 * Covers colours from the bare 32-bit word up to filing. The top byte of a word selects the colour
 * method and the lower bits hold either an index or the red, green and blue channels. The tests
 * start with the palette and nearest-index search, go on to the word operations that normalise or
 * refuse input, then to the colour class with its names, and end with DWG and DXF input and
 * output. Recording filers show which items were written, and an audit record attached through a
 * controller collects reported index errors.
 */
#include "database/core/values/OdCmColor.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbFiler.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// A colour holding a word exactly as a file gives it (no normalisation).
OdCmColor rawColor(OdUInt32 word) {
  // The three items mirror what dwgOutFullColor writes for an unnamed colour: a 16-bit 0, the
  // word, and a byte saying that no names follow. The setters cannot be used here, as they would
  // turn 0xC7000005 into 0xC3000005 and refuse 0xC6000000 outright.
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  filer->writeInt16(0);
  filer->writeUInt32(word);
  filer->writeUInt8(0);
  // The filer reads from its current position, so it has to go back to the start before the colour
  // is read.
  filer->rewind();
  OdCmColor color;
  color.dwgInFullColor(filer.get());
  return color;
}

// ---------------------------------------------------------------------------------------------
// AciPalette

// clang-format off
const OdCmRgb kGoldenPalette[256] = {
    {0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0},
    {0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255},
    {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {255, 127, 127},
    {204, 0, 0}, {204, 102, 102}, {153, 0, 0}, {153, 76, 76},
    {127, 0, 0}, {127, 63, 63}, {76, 0, 0}, {76, 38, 38},
    {255, 63, 0}, {255, 159, 127}, {204, 51, 0}, {204, 127, 102},
    {153, 38, 0}, {153, 95, 76}, {127, 31, 0}, {127, 79, 63},
    {76, 19, 0}, {76, 47, 38}, {255, 127, 0}, {255, 191, 127},
    {204, 102, 0}, {204, 153, 102}, {153, 76, 0}, {153, 114, 76},
    {127, 63, 0}, {127, 95, 63}, {76, 38, 0}, {76, 57, 38},
    {255, 191, 0}, {255, 223, 127}, {204, 153, 0}, {204, 178, 102},
    {153, 114, 0}, {153, 133, 76}, {127, 95, 0}, {127, 111, 63},
    {76, 57, 0}, {76, 66, 38}, {255, 255, 0}, {255, 255, 127},
    {204, 204, 0}, {204, 204, 102}, {153, 153, 0}, {153, 153, 76},
    {127, 127, 0}, {127, 127, 63}, {76, 76, 0}, {76, 76, 38},
    {191, 255, 0}, {223, 255, 127}, {153, 204, 0}, {178, 204, 102},
    {114, 153, 0}, {133, 153, 76}, {95, 127, 0}, {111, 127, 63},
    {57, 76, 0}, {66, 76, 38}, {127, 255, 0}, {191, 255, 127},
    {102, 204, 0}, {153, 204, 102}, {76, 153, 0}, {114, 153, 76},
    {63, 127, 0}, {95, 127, 63}, {38, 76, 0}, {57, 76, 38},
    {63, 255, 0}, {159, 255, 127}, {51, 204, 0}, {127, 204, 102},
    {38, 153, 0}, {95, 153, 76}, {31, 127, 0}, {79, 127, 63},
    {19, 76, 0}, {47, 76, 38}, {0, 255, 0}, {127, 255, 127},
    {0, 204, 0}, {102, 204, 102}, {0, 153, 0}, {76, 153, 76},
    {0, 127, 0}, {63, 127, 63}, {0, 76, 0}, {38, 76, 38},
    {0, 255, 63}, {127, 255, 159}, {0, 204, 51}, {102, 204, 127},
    {0, 153, 38}, {76, 153, 95}, {0, 127, 31}, {63, 127, 79},
    {0, 76, 19}, {38, 76, 47}, {0, 255, 127}, {127, 255, 191},
    {0, 204, 102}, {102, 204, 153}, {0, 153, 76}, {76, 153, 114},
    {0, 127, 63}, {63, 127, 95}, {0, 76, 38}, {38, 76, 57},
    {0, 255, 191}, {127, 255, 223}, {0, 204, 153}, {102, 204, 178},
    {0, 153, 114}, {76, 153, 133}, {0, 127, 95}, {63, 127, 111},
    {0, 76, 57}, {38, 76, 66}, {0, 255, 255}, {127, 255, 255},
    {0, 204, 204}, {102, 204, 204}, {0, 153, 153}, {76, 153, 153},
    {0, 127, 127}, {63, 127, 127}, {0, 76, 76}, {38, 76, 76},
    {0, 191, 255}, {127, 223, 255}, {0, 153, 204}, {102, 178, 204},
    {0, 114, 153}, {76, 133, 153}, {0, 95, 127}, {63, 111, 127},
    {0, 57, 76}, {38, 66, 76}, {0, 127, 255}, {127, 191, 255},
    {0, 102, 204}, {102, 153, 204}, {0, 76, 153}, {76, 114, 153},
    {0, 63, 127}, {63, 95, 127}, {0, 38, 76}, {38, 57, 76},
    {0, 63, 255}, {127, 159, 255}, {0, 51, 204}, {102, 127, 204},
    {0, 38, 153}, {76, 95, 153}, {0, 31, 127}, {63, 79, 127},
    {0, 19, 76}, {38, 47, 76}, {0, 0, 255}, {127, 127, 255},
    {0, 0, 204}, {102, 102, 204}, {0, 0, 153}, {76, 76, 153},
    {0, 0, 127}, {63, 63, 127}, {0, 0, 76}, {38, 38, 76},
    {63, 0, 255}, {159, 127, 255}, {51, 0, 204}, {127, 102, 204},
    {38, 0, 153}, {95, 76, 153}, {31, 0, 127}, {79, 63, 127},
    {19, 0, 76}, {47, 38, 76}, {127, 0, 255}, {191, 127, 255},
    {102, 0, 204}, {153, 102, 204}, {76, 0, 153}, {114, 76, 153},
    {63, 0, 127}, {95, 63, 127}, {38, 0, 76}, {57, 38, 76},
    {191, 0, 255}, {223, 127, 255}, {153, 0, 204}, {178, 102, 204},
    {114, 0, 153}, {133, 76, 153}, {95, 0, 127}, {111, 63, 127},
    {57, 0, 76}, {66, 38, 76}, {255, 0, 255}, {255, 127, 255},
    {204, 0, 204}, {204, 102, 204}, {153, 0, 153}, {153, 76, 153},
    {127, 0, 127}, {127, 63, 127}, {76, 0, 76}, {76, 38, 76},
    {255, 0, 191}, {255, 127, 223}, {204, 0, 153}, {204, 102, 178},
    {153, 0, 114}, {153, 76, 133}, {127, 0, 95}, {127, 63, 111},
    {76, 0, 57}, {76, 38, 66}, {255, 0, 127}, {255, 127, 191},
    {204, 0, 102}, {204, 102, 153}, {153, 0, 76}, {153, 76, 114},
    {127, 0, 63}, {127, 63, 95}, {76, 0, 38}, {76, 38, 57},
    {255, 0, 63}, {255, 127, 159}, {204, 0, 51}, {204, 102, 127},
    {153, 0, 38}, {153, 76, 95}, {127, 0, 31}, {127, 63, 79},
    {76, 0, 19}, {76, 38, 47}, {51, 51, 51}, {91, 91, 91},
    {132, 132, 132}, {173, 173, 173}, {214, 214, 214}, {255, 255, 255},
};
// clang-format on

TEST(AciPalette, MatchesGoldenTable) {
  const OdCmRgb* palette = odcmAciPalette();
  for (int i = 0; i < 256; ++i) {
    // Names the palette index in a failure message, which the bare channel comparison would not
    // show.
    SCOPED_TRACE(i);
    EXPECT_EQ(palette[i].red, kGoldenPalette[i].red);
    EXPECT_EQ(palette[i].green, kGoldenPalette[i].green);
    EXPECT_EQ(palette[i].blue, kGoldenPalette[i].blue);
  }
}

TEST(AciPalette, NearestIndexSearchesEntriesOneTo255FirstWins) {
  struct Row {
    OdUInt8 red, green, blue;
    OdUInt8 expected;
  };
  // Red and white appear twice (1/10 and 7/255): the lower index wins. Black is no entry of
  // the searched range, so it maps to the darkest red.
  const Row rows[] = {{255, 0, 0, 1}, {255, 255, 255, 7}, {0, 0, 0, 18},      {255, 128, 0, 30},
                      {1, 2, 3, 178}, {128, 128, 128, 8}, {100, 200, 50, 72}, {76, 38, 47, 249}};
  // By squared distance, (255,128,0) is 1 away from entry 30. Black is 5776 from entries 18, 98
  // and 178 alike, so the lowest of them is expected, while the dark grey at 250 is farther off at
  // 7803. For (1,2,3) the blue entry 178 wins with 5334 against 5638 for entry 18.
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.expected));
    EXPECT_EQ(OdCmPackedColor::nearestColorIndex(row.red, row.green, row.blue), row.expected);
  }
}

TEST(AciPalette, IndexColoursAnswerPaletteChannels) {
  OdCmColor color;
  // Starts at 1 because index 0 means by block and has no palette entry of its own to answer with;
  // 256 and 257 are likewise special values.
  for (OdUInt16 index = 1; index < 256; ++index) {
    SCOPED_TRACE(index);
    color.setColorIndex(index);
    EXPECT_EQ(color.red(), kGoldenPalette[index].red);
    EXPECT_EQ(color.green(), kGoldenPalette[index].green);
    EXPECT_EQ(color.blue(), kGoldenPalette[index].blue);
  }
}

// ---------------------------------------------------------------------------------------------
// PackedColor

TEST(PackedColor, SetColorMethodTable) {
  struct Row {
    OdUInt8 method;
    OdUInt32 expected; // 0 when refused
  };
  // Changing the method keeps the low 16 bits for 0xC3, 0xC4 and 0xC7, and clears the lower bits
  // for 0xC0, 0xC1, 0xC2 and 0xC8. 0xC5 is stored as index colour 7. 0xC6 and bytes outside 0xC0
  // to 0xC8 are refused.
  const Row rows[] = {
      {0xC0, 0xC0000000u}, {0xC1, 0xC1000000u}, {0xC2, 0xC2000000u}, {0xC3, 0xC3003456u},
      {0xC4, 0xC4003456u}, {0xC5, 0xC3000007u}, {0xC6, 0},           {0xC7, 0xC7003456u},
      {0xC8, 0xC8000000u}, {0xBF, 0},           {0xC9, 0},           {0x00, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.method));
    // All three lower bytes are non-zero, so the result shows which of them were kept and which
    // were cleared.
    OdUInt32 word = 0xC2123456u;
    const auto method = static_cast<OdCmPackedColor::ColorMethod>(row.method);
    // Zero can mark a refusal because an accepted word has a method byte of at least 0xC0.
    if (row.expected == 0) {
      EXPECT_EQ(odTestCodeOf([&] { OdCmPackedColor::setColorMethod(word, method); }),
                eInvalidInput);
      EXPECT_EQ(word, 0xC2123456u);
    } else {
      OdCmPackedColor::setColorMethod(word, method);
      EXPECT_EQ(word, row.expected);
    }
  }
}

TEST(PackedColor, ColorIndexOfValueTable) {
  struct Row {
    OdUInt32 word;
    OdUInt16 expected;
  };
  // A true colour answers with its nearest palette index, so 0xC2FF0000 gives 1. The index methods
  // return their stored number without a range check: 0xC7000105 gives 0x105, which is 261. 0xC4
  // and 0xC5 answer 7 whatever the rest of the word holds, and unknown method bytes answer 0.
  const Row rows[] = {{0xC0000000u, 256}, {0xC1000000u, 0},   {0xC2FF0000u, 1}, {0xC2FFFFFFu, 7},
                      {0xC3000005u, 5},   {0xC7000105u, 261}, {0xC4001234u, 7}, {0xC5000000u, 7},
                      {0xC6000000u, 0},   {0xC8000000u, 257}, {0x00000000u, 0}, {0xFF000001u, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(OdCmColor::colorIndexOfValue(row.word), row.expected);
  }
}

TEST(PackedColor, ValueOfColorIndexAndRoundTrip) {
  // Three indices become methods of their own: 0 is by block, 256 is by layer and 257 is no
  // colour. Indices 1 to 255 are stored under the index method 0xC3.
  EXPECT_EQ(OdCmColor::valueOfColorIndex(0), 0xC1000000u);
  EXPECT_EQ(OdCmColor::valueOfColorIndex(256), 0xC0000000u);
  EXPECT_EQ(OdCmColor::valueOfColorIndex(257), 0xC8000000u);
  EXPECT_EQ(OdCmColor::valueOfColorIndex(1), 0xC3000001u);
  EXPECT_EQ(OdCmColor::valueOfColorIndex(255), 0xC30000FFu);
  for (OdUInt16 index : {0, 1, 7, 255, 256, 257}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(OdCmColor::colorIndexOfValue(OdCmColor::valueOfColorIndex(index)), index);
  }
  OdUInt32 word = 0xC2010203u;
  // This overload writes through its first argument, so a refusal must leave that word as it was.
  // 258 is the first index past the special values.
  EXPECT_EQ(odTestCodeOf([&] { OdCmColor::valueOfColorIndex(word, 258); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { OdCmColor::valueOfColorIndex(word, 300); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { OdCmColor::valueOfColorIndex(word, 0xFFFF); }), eInvalidInput);
  EXPECT_EQ(word, 0xC2010203u);
}

TEST(PackedColor, SetColorNormalisesWholeWords) {
  struct Row {
    OdUInt32 word;
    OdUInt32 expected;
  };
  // Setting a whole word brings it to one standard form. An index word holding 0, 0x100 or 0x101
  // becomes by block, by layer or none. 0xC7 turns into 0xC3, and 0xC5 into index 7. Bits 16 to 23
  // are dropped from index words, so 0xC3AB0009 becomes 0xC3000009, while true colours keep their
  // 24 bits.
  const Row rows[] = {
      {0xC0123456u, 0xC0000000u}, {0xC1FFFFFFu, 0xC1000000u}, {0xC2ABCDEFu, 0xC2ABCDEFu},
      {0xC3000000u, 0xC1000000u}, {0xC3000100u, 0xC0000000u}, {0xC3000101u, 0xC8000000u},
      {0xC3AB0009u, 0xC3000009u}, {0xC7000005u, 0xC3000005u}, {0xC4ABCDEFu, 0xC400CDEFu},
      {0xC5123456u, 0xC3000007u}, {0xC8FFFFFFu, 0xC8000000u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    OdUInt32 word = 0xC2010203u;
    OdCmPackedColor::setColor(word, row.word);
    EXPECT_EQ(word, row.expected);
    // Each entry point gets a fresh word, since reusing the first result would hide a function
    // that did nothing.
    OdUInt32 forwarded = 0xC2010203u;
    OdCmColor::setColorMethodForward(forwarded, row.word);
    EXPECT_EQ(forwarded, row.expected);
    OdUInt32 fromWord = 0xC2010203u;
    OdCmPackedColor::setFromWord(fromWord, row.word);
    EXPECT_EQ(fromWord, row.expected);
  }
}

TEST(PackedColor, RefusedWordsLeaveTheWordUntouched) {
  // An index colour above 257 is refused before the method byte is replaced.
  for (OdUInt32 refused : {0xC3000102u, 0xC7000300u, 0xC6000000u, 0xC9000000u, 0x12345678u}) {
    SCOPED_TRACE(refused);
    OdUInt32 word = 0xC2010203u;
    EXPECT_EQ(odTestCodeOf([&] { OdCmPackedColor::setColor(word, refused); }), eInvalidInput);
    EXPECT_EQ(word, 0xC2010203u);
    OdCmColor color;
    // Red takes bits 16 to 23, green 8 to 15 and blue 0 to 7, so 1, 2, 3 gives 0xC2010203. The
    // colour class must hold on to that word just as the bare word operation does.
    color.setRGB(1, 2, 3);
    EXPECT_EQ(odTestCodeOf([&] { color.setColor(refused); }), eInvalidInput);
    EXPECT_EQ(color.color(), 0xC2010203u);
  }
}

TEST(PackedColor, ValueClassForwardsToWordOperations) {
  OdCmPackedColor packed(0xC2123456u);
  packed.setColorMethod(OdCmPackedColor::kByACI);
  // Switching the method does not check the index: 0x3456 lies far beyond the palette and is kept.
  // Setting a whole word or an index does check it.
  EXPECT_EQ(packed.color(), 0xC3003456u);
  packed.setRGB(255, 0, 0);
  EXPECT_EQ(packed.colorMethod(), OdCmPackedColor::kByColor);
  // The index is found by searching the palette for pure red, as the word itself now holds
  // channels and not an index.
  EXPECT_EQ(packed.colorIndex(), 1);
  packed.setColorIndex(257);
  EXPECT_EQ(packed.color(), 0xC8000000u);
}

// ---------------------------------------------------------------------------------------------
// CmColor

TEST(CmColor, NewColourIsByLayer) {
  OdCmColor color;
  EXPECT_EQ(color.color(), 0xC0000000u);
  EXPECT_EQ(color.colorIndex(), 256);
  EXPECT_TRUE(color.isByLayer());
  EXPECT_FALSE(color.isByBlock());
  EXPECT_EQ(color.getDisplayText(), OdString(u"BYLAYER"));
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  color.dwgOutFullColor(filer.get());
  EXPECT_EQ(filer->kinds(), (std::vector<Kind>{Kind::Int16, Kind::UInt32, Kind::UInt8}));
  EXPECT_EQ(filer->values()[0].integer, 0);
  // The word is filed unsigned. As a signed 32-bit value it would come back negative and not match
  // this constant.
  EXPECT_EQ(filer->values()[1].integer, 0xC0000000ll);
  EXPECT_EQ(filer->values()[2].integer, 0);
}

TEST(CmColor, SetColorIndexTable) {
  struct Row {
    OdUInt16 index;
    OdUInt32 word;
    const OdChar* text;
    bool byLayer, byBlock, none, foreground;
  };
  // Indices 1 to 7 have colour names as text and the rows from 8 up show the plain number. Index 7
  // is also the one that counts as the foreground colour.
  const Row rows[] = {
      {0, 0xC1000000u, u"BYBLOCK", false, true, false, false},
      {256, 0xC0000000u, u"BYLAYER", true, false, false, false},
      {257, 0xC8000000u, u"None", false, false, true, false},
      {7, 0xC3000007u, u"white", false, false, false, true},
      {1, 0xC3000001u, u"red", false, false, false, false},
      {2, 0xC3000002u, u"yellow", false, false, false, false},
      {3, 0xC3000003u, u"green", false, false, false, false},
      {4, 0xC3000004u, u"cyan", false, false, false, false},
      {5, 0xC3000005u, u"blue", false, false, false, false},
      {6, 0xC3000006u, u"magenta", false, false, false, false},
      {8, 0xC3000008u, u"8", false, false, false, false},
      {255, 0xC30000FFu, u"255", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    OdCmColor color;
    color.setColorIndex(row.index);
    EXPECT_EQ(color.color(), row.word);
    EXPECT_EQ(color.colorIndex(), row.index);
    EXPECT_EQ(color.getDisplayText(), OdString(row.text));
    EXPECT_EQ(color.isByLayer(), row.byLayer);
    EXPECT_EQ(color.isByBlock(), row.byBlock);
    EXPECT_EQ(color.isNone(), row.none);
    EXPECT_EQ(color.isForeground(), row.foreground);
    EXPECT_FALSE(color.isLayerFrozen());
  }
  OdCmColor color;
  // The refusal happens before the word is changed, so the new colour is still by layer
  // afterwards.
  EXPECT_EQ(odTestCodeOf([&] { color.setColorIndex(258); }), eInvalidInput);
  EXPECT_TRUE(color.isByLayer());
}

TEST(CmColor, RawWordsByMethod) {
  struct Row {
    OdUInt32 word;
    const OdChar* text;
    OdUInt16 index;
  };
  // Text and index do not always agree for words kept as read. 0xC7000005 shows "5" and not
  // "blue", and 0xC3000100 shows "256" although its index means by layer. 0xC4000012 answers 7 for
  // both and ignores its low bits. Unknown methods and 0xC6 give an empty text and index 0.
  const Row rows[] = {
      {0xC0000000u, u"BYLAYER", 256}, {0xC1000000u, u"BYBLOCK", 0}, {0xC2FF8000u, u"255,128,0", 30},
      {0xC3000003u, u"green", 3},     {0xC3000100u, u"256", 256},   {0xC4000012u, u"7", 7},
      {0xC5000000u, u"white", 7},     {0xC6000000u, u"", 0},        {0xC7000005u, u"5", 5},
      {0xC8000000u, u"None", 257},    {0x12345678u, u"", 0},        {0xC9000000u, u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    const OdCmColor color = rawColor(row.word);
    EXPECT_EQ(color.color(), row.word);
    EXPECT_EQ(color.getDisplayText(), OdString(row.text));
    EXPECT_EQ(color.colorIndex(), row.index);
  }
  // An index colour beyond the palette has no palette channels.
  const OdCmColor beyond = rawColor(0xC3000100u);
  EXPECT_EQ(beyond.red(), 0);
  // These questions go by meaning and not by the method byte alone: an index word with 0x100
  // counts as by layer, one with 0x101 as none, and method 0xC5 as foreground.
  EXPECT_TRUE(beyond.isByLayer());
  EXPECT_TRUE(rawColor(0xC5000000u).isForeground());
  EXPECT_TRUE(rawColor(0xC3000101u).isNone());
}

TEST(CmColor, TrueColourChannels) {
  OdCmColor color;
  color.setRGB(255, 128, 0);
  EXPECT_TRUE(color.isByColor());
  EXPECT_EQ(color.getDisplayText(), OdString(u"255,128,0"));
  EXPECT_EQ(color.red(), 255);
  EXPECT_EQ(color.green(), 128);
  EXPECT_EQ(color.blue(), 0);
  // The channels are set out of order with different values, so a setter that touched a
  // neighbour's byte would show in the final word.
  color.setGreen(1);
  color.setBlue(2);
  color.setRed(3);
  EXPECT_EQ(color.color(), 0xC2030102u);

  OdCmColor indexed;
  indexed.setColorIndex(3);
  EXPECT_EQ(indexed.red(), 0);
  EXPECT_EQ(indexed.green(), 255);
  // Channels can be read from an index colour through the palette, but writing one is refused
  // unless the colour is by colour. The index must survive the three attempts.
  EXPECT_EQ(odTestCodeOf([&] { indexed.setRed(1); }), eNotApplicable);
  EXPECT_EQ(odTestCodeOf([&] { indexed.setGreen(1); }), eNotApplicable);
  EXPECT_EQ(odTestCodeOf([&] { indexed.setBlue(1); }), eNotApplicable);
  EXPECT_EQ(indexed.color(), 0xC3000003u);
  // A by-layer colour has no channels of its own and answers 0.
  EXPECT_EQ(OdCmColor().red(), 0);
}

TEST(CmColor, MethodSettersAndConstructors) {
  OdCmColor color;
  color.setColorMethod(OdCmPackedColor::kForeground);
  // Foreground is not stored as a method. It becomes index 7, so colorMethod afterwards reports
  // the index method.
  EXPECT_EQ(color.color(), 0xC3000007u);
  EXPECT_EQ(color.colorMethod(), OdCmPackedColor::kByACI);
  // Choosing the index method alone leaves index 0 in place. The same word passed to setColor
  // would become by block.
  EXPECT_EQ(OdCmColor(OdCmPackedColor::kByACI).color(), 0xC3000000u);
  EXPECT_EQ(OdCmColor(OdCmPackedColor::kNone).color(), 0xC8000000u);
  EXPECT_EQ(odTestCodeOf([] { OdCmColor refused(OdCmPackedColor::kLayerOff); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { color.setColorMethod(OdCmPackedColor::kLayerOff); }), eInvalidInput);
  EXPECT_EQ(color.color(), 0xC3000007u);
  EXPECT_EQ(color.entityColor().color(), 0xC3000007u);
  // A raw 0xC7 word is normalised on its way into the entity colour, while the colour it came from
  // keeps it.
  EXPECT_EQ(rawColor(0xC7000005u).entityColor().color(), 0xC3000005u);
}

TEST(CmColor, NamesAndBookKeys) {
  OdCmColor color;
  color.setRGB(200, 150, 50);
  EXPECT_TRUE(color.setNames(u"GOLD", u"METALS"));
  // The key is the book name, a dollar sign and the colour name. When there is no book, UNNAMED
  // stands in its place, as the next key shows.
  EXPECT_EQ(color.bookAndNameKey(), OdString(u"METALS$GOLD"));
  // A colour name takes precedence over the channel text, which would otherwise be "200,150,50".
  EXPECT_EQ(color.getDisplayText(), OdString(u"GOLD"));
  EXPECT_TRUE(color.setNames(u"GOLD"));
  EXPECT_EQ(color.bookAndNameKey(), OdString(u"UNNAMED$GOLD"));

  // A book without a colour name is refused, but the names are emptied all the same.
  color.setNames(u"GOLD", u"METALS");
  EXPECT_FALSE(color.setNames(u"", u"METALS"));
  EXPECT_TRUE(color.colorName().isEmpty());
  EXPECT_TRUE(color.bookName().isEmpty());
  EXPECT_TRUE(color.bookAndNameKey().isEmpty());
  // Clearing both names is accepted; what is refused above is a book name without a colour name.
  EXPECT_TRUE(color.setNames(u"", u""));

  // Reading a key reverses the rule for writing one, so the book name UNNAMED comes back as an
  // empty book.
  EXPECT_TRUE(color.setNamesFromKey(u"UNNAMED$GOLD"));
  EXPECT_EQ(color.colorName(), OdString(u"GOLD"));
  EXPECT_TRUE(color.bookName().isEmpty());
  // The match on UNNAMED is case-sensitive, so the lower-case form is an ordinary book name. The
  // key is split at its first dollar sign, which leaves "SILVER$2" whole as the colour name.
  EXPECT_TRUE(color.setNamesFromKey(u"unnamed$SILVER$2"));
  EXPECT_EQ(color.bookName(), OdString(u"unnamed"));
  EXPECT_EQ(color.colorName(), OdString(u"SILVER$2"));
  // Without a dollar sign the key cannot be split, and the names stay as they were.
  EXPECT_FALSE(color.setNamesFromKey(u"NODOLLAR"));
  EXPECT_EQ(color.colorName(), OdString(u"SILVER$2"));
  EXPECT_EQ(color.bookName(), OdString(u"unnamed"));
  // This key does split, but into a book with an empty colour name. It is refused like the same
  // pair given to setNames, and the old colour name is lost.
  EXPECT_FALSE(color.setNamesFromKey(u"METALS$"));
  EXPECT_TRUE(color.colorName().isEmpty());
}

TEST(CmColor, CopyKeepsRawWordAssignmentNormalises) {
  const OdCmColor frozen = rawColor(0xC7000005u);
  // The copy constructor takes the word as it stands, whereas assignment and construction from the
  // base class both pass it through normalisation, turning 0xC7 into 0xC3.
  const OdCmColor copy(frozen);
  EXPECT_EQ(copy.color(), 0xC7000005u);
  OdCmColor assigned;
  assigned = frozen;
  EXPECT_EQ(assigned.color(), 0xC3000005u);
  const OdCmColor fromBase(static_cast<const OdCmColorBase&>(frozen));
  EXPECT_EQ(fromBase.color(), 0xC3000005u);

  // A refused word throws; neither the word nor the names change.
  OdCmColor layerOff = rawColor(0xC6000000u);
  layerOff.setNames(u"OFF");
  OdCmColor target;
  target.setRGB(1, 2, 3);
  // The target has names of its own, so a failed assignment that had already copied the source's
  // names would be noticed.
  target.setNames(u"KEEP", u"BOOK");
  EXPECT_EQ(odTestCodeOf([&] { target = layerOff; }), eInvalidInput);
  EXPECT_EQ(target.color(), 0xC2010203u);
  EXPECT_EQ(target.colorName(), OdString(u"KEEP"));
  EXPECT_EQ(target.bookName(), OdString(u"BOOK"));
  EXPECT_EQ(
      odTestCodeOf([&] { OdCmColor constructed(static_cast<const OdCmColorBase&>(layerOff)); }),
      eInvalidInput);
}

// Assignment takes the word and both names, through the class and through its base alike.
TEST(CmColor, AssignmentTakesWordAndBothNames) {
  OdCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(u"Teal", u"Book");
  OdCmColor assigned;
  // The old names make it visible if assignment took the word but left the names behind.
  assigned.setNames(u"OLD", u"OLDBOOK");
  assigned = named;
  OdCmColor fromBase;
  // The cast selects the assignment that takes the base class, which is a different overload from
  // the one used above.
  fromBase = static_cast<const OdCmColorBase&>(named);
  for (const OdCmColor* color : {&assigned, &fromBase}) {
    EXPECT_EQ(color->color(), named.color());
    EXPECT_EQ(color->colorName(), OdString(u"Teal"));
    EXPECT_EQ(color->bookName(), OdString(u"Book"));
    EXPECT_EQ(*color, named);
  }
  OdCmColor self = named;
  // Assigning a colour to itself through the base must not empty the names before they are read.
  self = static_cast<const OdCmColorBase&>(self);
  EXPECT_EQ(self, named);
}

TEST(CmColor, EqualityComparesWordAndNames) {
  OdCmColor first;
  OdCmColor second;
  first.setRGB(1, 2, 3);
  second.setRGB(1, 2, 3);
  EXPECT_TRUE(first == second);
  second.setNames(u"NAME");
  EXPECT_TRUE(first != second);
  // Names are compared with regard to case, so "name" and "NAME" make the colours unequal even
  // though the words match.
  first.setNames(u"name");
  EXPECT_FALSE(first == second);
  first.setNames(u"NAME", u"BOOK");
  second.setNames(u"NAME", u"BOOK");
  EXPECT_TRUE(first == second);
  second.setBlue(4);
  EXPECT_FALSE(first == second);
}

TEST(CmColor, DwgFilingByVersion) {
  OdCmColor named;
  named.setRGB(255, 128, 0);
  named.setNames(u"ORANGE", u"FRUIT");

  OdTestDwgFilerPtr old = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  named.dwgOutColor(old.get());
  // For kAC1015 a single 16-bit index is written, so the true colour is reduced to its nearest
  // palette entry, 30.
  ASSERT_EQ(old->kinds(), std::vector<Kind>{Kind::Int16});
  EXPECT_EQ(old->values()[0].integer, 30);
  old->rewind();
  OdCmColor readOld;
  readOld.dwgInColor(old.get());
  // Reading the old form back gives index colour 0x1E, which is 30. The exact channels and both
  // names are gone.
  EXPECT_EQ(readOld.color(), 0xC300001Eu);

  OdTestDwgFilerPtr full = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
  named.dwgOutColor(full.get());
  ASSERT_EQ(full->kinds(), (std::vector<Kind>{Kind::Int16, Kind::UInt32, Kind::UInt8, Kind::String,
                                              Kind::String}));
  EXPECT_EQ(full->values()[1].integer, 0xC2FF8000ll);
  // The byte tells the reader which names follow. It is 3 when both are present and 0 when there
  // are none, so it must agree with the strings written after it.
  EXPECT_EQ(full->values()[2].integer, 3);
  EXPECT_EQ(full->values()[3].text, OdString(u"ORANGE"));
  EXPECT_EQ(full->values()[4].text, OdString(u"FRUIT"));
  full->rewind();
  OdCmColor readFull;
  readFull.dwgInColor(full.get());
  EXPECT_TRUE(readFull == named);

  // Names of a colour that is not by colour are not filed.
  OdCmColor indexed;
  indexed.setColorIndex(5);
  indexed.setNames(u"IGNORED");
  OdTestDwgFilerPtr indexFiler = OdTestDwgFiler::create();
  indexed.dwgOutFullColor(indexFiler.get());
  EXPECT_EQ(indexFiler->kinds(), (std::vector<Kind>{Kind::Int16, Kind::UInt32, Kind::UInt8}));
  // The names are left out for an index colour even though one is set, and the byte says so;
  // otherwise a reader would look for a string that is not there.
  EXPECT_EQ(indexFiler->values()[2].integer, 0);
}

TEST(CmColor, DwgReadOfBadIndexIsReportedAndByLayer) {
  OdTestAuditInfo audit;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  // One value far too high, one negative, and 258, the lowest number above the accepted range.
  for (OdInt16 bad : {OdInt16(300), OdInt16(-1), OdInt16(258)}) {
    SCOPED_TRACE(bad);
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014);
    // With kAC1014 the colour is a lone 16-bit index, so a single item is enough to feed the
    // reader.
    filer->setController(controller.get());
    filer->writeInt16(bad);
    filer->rewind();
    OdCmColor color;
    // Starting from red shows that by layer is the result of the read and not just the state of a
    // new colour.
    color.setColorIndex(1);
    color.dwgInColor(filer.get());
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(color.color(), 0xC0000000u);
  }
  ASSERT_EQ(audit.m_errors.size(), 3u);
  EXPECT_EQ(audit.m_errors[0].name, OdString());
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Color index 300"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Not 1..255, ByBlock, or ByLayer"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to 256"));
  EXPECT_EQ(audit.m_errors[1].value, OdString(u"Color index -1"));
  // Each bad index counts once as found and once as fixed, because the reader replaces it with 256
  // at the same time as it reports it.
  EXPECT_EQ(audit.errorsFound(), 3);
  EXPECT_EQ(audit.errorsFixed(), 3);
}

TEST(CmColor, CheckAcceptsIndicesUpTo257) {
  OdTestAuditInfo audit;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  filer->setController(controller.get());
  // The index is passed by reference and must come back unchanged when it is acceptable. 0, 256
  // and 257 are accepted beside the palette index 7.
  for (OdInt16 index : {OdInt16(0), OdInt16(7), OdInt16(256), OdInt16(257)}) {
    OdInt16 checked = index;
    oddbCheckColorIndex(checked, filer.get(), nullptr);
    EXPECT_EQ(checked, index);
  }
  EXPECT_TRUE(audit.m_errors.empty());
  // Without audit information and without a database there is nobody to tell, but the index is
  // still replaced.
  OdTestDwgFilerPtr plain = OdTestDwgFiler::create();
  OdInt16 bad = 1000;
  oddbCheckColorIndex(bad, plain.get(), nullptr);
  EXPECT_EQ(bad, 256);
}

TEST(CmColor, DxfOutputByVersion) {
  OdCmColor named;
  named.setRGB(255, 128, 0);
  named.setNames(u"GOLD", u"METALS");

  OdTestDxfFilerPtr old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  named.dxfOutColor(old.get());
  // Up to this version the file has no groups for true colours, so the nearest palette index in
  // group 62 is what remains of the colour.
  ASSERT_EQ(old->groupCodes(), std::vector<int>{62});
  EXPECT_EQ(old->items()[0].integer, 30);

  OdTestDxfFilerPtr current = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
  named.dxfOutColor(current.get());
  ASSERT_EQ(current->groupCodes(), (std::vector<int>{62, 420, 430}));
  // Group 420 carries the 24 channel bits without the method byte, so 0xC2FF8000 is written as
  // 0xFF8000.
  EXPECT_EQ(current->items()[1].integer, 0xFF8000);
  EXPECT_EQ(current->items()[2].text, OdString(u"METALS$GOLD"));

  OdTestDxfFilerPtr shifted = OdTestDxfFiler::create();
  // The second argument is added to each of the three group codes, so 62, 420 and 430 become 64,
  // 422 and 432. This allows one object to file several colours.
  named.dxfOutColor(shifted.get(), 2);
  EXPECT_EQ(shifted->groupCodes(), (std::vector<int>{64, 422, 432}));

  OdCmColor unnamed;
  unnamed.setRGB(1, 2, 3);
  OdTestDxfFilerPtr noName = OdTestDxfFiler::create();
  unnamed.dxfOutColor(noName.get());
  // A true colour without a name has no key to write, so group 430 is left out.
  EXPECT_EQ(noName->groupCodes(), (std::vector<int>{62, 420}));

  OdCmColor indexed;
  indexed.setColorIndex(5);
  OdTestDxfFilerPtr index = OdTestDxfFiler::create();
  indexed.dxfOutColor(index.get());
  // An index colour is complete in group 62 and writes nothing more.
  EXPECT_EQ(index->groupCodes(), std::vector<int>{62});
}

TEST(CmColor, DxfInputReadsIndexTrueColourAndKey) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  // The codes are shifted by 1, matching the offset given to dxfInColor. The DXF test filer is
  // read from its first item without being rewound.
  filer->writeInt16(63, 5);
  filer->writeInt32(421, 0x102030);
  filer->writeString(431, u"METALS$GOLD");
  filer->writeString(8, u"0");
  OdCmColor color;
  color.dxfInColor(filer.get(), 1);
  // The true colour replaces index 5 read just before it. The method byte 0xC2 is added to the 24
  // bits from the file.
  EXPECT_EQ(color.color(), 0xC2102030u);
  EXPECT_EQ(color.colorName(), OdString(u"GOLD"));
  EXPECT_EQ(color.bookName(), OdString(u"METALS"));
  // The reader stops after the key, leaving the next group to the caller.
  EXPECT_EQ(filer->nextItem(), 8);

  // A group that is no 430 empties the names and stays for the caller.
  OdTestDxfFilerPtr noKey = OdTestDxfFiler::create();
  noKey->writeInt16(62, 3);
  noKey->writeString(8, u"LAYER");
  OdCmColor named;
  named.setNames(u"OLD", u"BOOK");
  named.dxfInColor(noKey.get());
  EXPECT_EQ(named.color(), 0xC3000003u);
  EXPECT_TRUE(named.colorName().isEmpty());
  EXPECT_TRUE(named.bookName().isEmpty());
  // The reader had to look at group 8 to see that it was no key, and must give it back or the
  // caller would lose it.
  EXPECT_EQ(noKey->nextItem(), 8);

  // The end of the subclass data stops the reader with the names kept.
  OdTestDxfFilerPtr ended = OdTestDxfFiler::create();
  ended->writeInt16(62, 4);
  ended->writeString(100, u"AcDbNext");
  OdCmColor kept;
  // The name is set beforehand to tell this ending apart from the previous case, where an ordinary
  // following group emptied it.
  kept.setNames(u"OLD");
  kept.dxfInColor(ended.get());
  EXPECT_EQ(kept.color(), 0xC3000004u);
  EXPECT_EQ(kept.colorName(), OdString(u"OLD"));
  // The subclass marker is still there for the caller, who needs it to move on to the next class's
  // data.
  EXPECT_EQ(ended->nextItem(), 100);
}

TEST(CmColor, DxfInputReportsBadIndex) {
  OdTestAuditInfo audit;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->setController(controller.get());
  // 300 is outside the accepted indices. DXF input is expected to replace it with by layer and
  // report it in the same words as DWG input.
  filer->writeInt16(62, 300);
  OdCmColor color;
  color.dxfInColor(filer.get());
  EXPECT_TRUE(color.isByLayer());
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Color index 300"));
}

TEST(CmColor, TransparencyFilesAs32Bits) {
  OdCmPackedTransparency transparency(0x020000FFu);
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  oddbDwgOutTransparency(transparency, filer.get());
  // Transparency is filed as one signed 32-bit item, unlike the colour word, which goes out
  // unsigned.
  ASSERT_EQ(filer->kinds(), std::vector<Kind>{Kind::Int32});
  filer->rewind();
  OdCmPackedTransparency read;
  oddbDwgInTransparency(read, filer.get());
  // The bits must come through the signed item unchanged, as the value is packed and not a plain
  // number.
  EXPECT_EQ(read.value(), 0x020000FFu);
}

} // namespace
