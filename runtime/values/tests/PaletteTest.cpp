/*
 * Checks the two 256-entry colour palettes and the rule that picks one from a background colour.
 * The first test pins the choice itself, the second compares sample entries with literal colours,
 * and the third walks the hue range and derives the expected brightness from the index.
 */
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Colour words are 0x00BBGGRR: red in the low byte.
constexpr OdUInt32 rgb(OdUInt32 red, OdUInt32 green, OdUInt32 blue) {
  // Each component must be at most 0xFF, or it would spill into the next one. For example, rgb(0,
  // 0, 0x80) gives 0x800000.
  return red | (green << 8) | (blue << 16);
}

const OdUInt32* darkPalette() {
  return odcmPaletteForBackground(0);
}

TEST(Palette, BackgroundSelectsThePalette) {
  const OdUInt32* light = odcmLightBackgroundPalette();
  const OdUInt32* dark = darkPalette();
  // If both were the same array, the rows below would pass whatever the selection did, so the test
  // stops here.
  ASSERT_NE(light, dark);
  struct Row {
    OdUInt32 background;
    bool light;
  };
  // The rows pin the border between 127 and 128: 0x7F7F7F is still dark, while 128 in a single
  // component is enough for light. The top byte has no say, as 0xFF000000 stays dark.
  const Row rows[] = {
      {0x000000, false},      {0xFFFFFF, true},        {0x7F7F7F, false},   {0x000080, true},
      {0x008000, true},       {0x800000, true},        {0xFF000000, false}, {0xFF7F7F7F, false},
      {rgb(128, 0, 0), true}, {rgb(0, 0, 127), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.background));
    EXPECT_EQ(odcmPaletteForBackground(row.background), row.light ? light : dark);
  }
}

TEST(Palette, EntriesAreColourWords) {
  const OdUInt32* light = odcmLightBackgroundPalette();
  const OdUInt32* dark = darkPalette();
  struct Row {
    int index;
    OdUInt32 dark;
    OdUInt32 light;
  };
  // Entries 0 and 7 swap black and white between the palettes, while pure hues such as 1 and 5 are
  // the same in both.
  const Row rows[] = {
      {0, rgb(0, 0, 0), rgb(0xFF, 0xFF, 0xFF)},
      {1, rgb(0xFF, 0, 0), rgb(0xFF, 0, 0)},
      {5, rgb(0, 0, 0xFF), rgb(0, 0, 0xFF)},
      {7, rgb(0xFF, 0xFF, 0xFF), rgb(0, 0, 0)},
      {8, rgb(0x80, 0x80, 0x80), rgb(0x80, 0x80, 0x80)},
      {12, rgb(0xCC, 0, 0), rgb(0xA5, 0, 0)},
      {21, rgb(0xFF, 0x9F, 0x7F), rgb(0xFF, 0x9F, 0x7F)},
      {63, rgb(0xB2, 0xCC, 0x66), rgb(0x91, 0xA5, 0x52)},
      {143, rgb(0x66, 0xB2, 0xCC), rgb(0x52, 0x91, 0xA5)},
      {249, rgb(0x4C, 0x26, 0x2F), rgb(0x26, 0x13, 0x17)},
      {250, rgb(0x33, 0x33, 0x33), rgb(0, 0, 0)},
      {254, rgb(0xD6, 0xD6, 0xD6), rgb(0xB7, 0xB7, 0xB7)},
      {255, rgb(0xFF, 0xFF, 0xFF), rgb(0xB3, 0xB3, 0xB3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(dark[row.index], row.dark);
    EXPECT_EQ(light[row.index], row.light);
  }
}

TEST(Palette, HueGroupsFollowTheBrightnessLevels) {
  // Each of the 24 hue groups (10 to 249) holds five pairs of a full colour and its pastel at
  // falling brightness; the largest component of each full colour is that brightness.
  const OdUInt32 darkLevels[5] = {0xFF, 0xCC, 0x99, 0x7F, 0x4C};
  const OdUInt32 lightLevels[5] = {0xFF, 0xA5, 0x7F, 0x4C, 0x26};
  const auto largest = [](OdUInt32 word) {
    const OdUInt32 red = word & 0xFF, green = (word >> 8) & 0xFF, blue = (word >> 16) & 0xFF;
    return std::max(red, std::max(green, blue));
  };
  for (int index = 10; index < 250; ++index) {
    SCOPED_TRACE(index);
    // Index 63 gives 53 % 10 = 3, so level 1 (0xCC dark, 0xA5 light) and, being odd, a pastel.
    const int level = (index - 10) % 10 / 2;
    const bool pastel = (index - 10) % 2 == 1;
    EXPECT_EQ(darkPalette()[index] >> 24, 0u);
    EXPECT_EQ(odcmLightBackgroundPalette()[index] >> 24, 0u);
    // Pastels get only the top-byte check here; a few of them are compared exactly in the sample
    // rows above.
    if (!pastel) {
      EXPECT_EQ(largest(darkPalette()[index]), darkLevels[level]);
      EXPECT_EQ(largest(odcmLightBackgroundPalette()[index]), lightLevels[level]);
    }
  }
}

} // namespace
