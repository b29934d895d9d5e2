/*
 * Converts between colour words, palette indices and RGB values. The palette is computed at
 * compile time from a few brightness and hue rules, and the nearest-index search runs over it. The
 * setters build a complete word first and store it last, with one helper deciding which methods
 * are accepted, so a throw leaves the caller's word as it was.
 */
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include "runtime/objects/OdError.h"

#include <array>

namespace {

// Fractions (in quarters) of the fully saturated colour of hue group g (15 degrees each): within
// each 60-degree sector one channel is full, one empty and the third moves in quarter steps.
constexpr std::array<int, 3> hueQuarters(int group) {
  // Groups run from 0 to 23, giving sectors 0 to 5; group 1 is sector 0, step 1, or quarters {4,
  // 1, 0}.
  const int sector = group / 4;
  const int step = group % 4;
  switch (sector) {
  case 0:
    return {4, step, 0};
  case 1:
    return {4 - step, 4, 0};
  case 2:
    return {0, 4, step};
  case 3:
    return {0, 4 - step, 4};
  case 4:
    return {step, 0, 4};
  default:
    return {4, 0, 4 - step};
  }
}

constexpr OdUInt8 hueChannel(int brightness, int quarters, bool pale) {
  if (!pale)
    return static_cast<OdUInt8>(brightness * quarters / 4);
  // Pale colours start from half the brightness instead of 0. Scaling only the remainder makes a
  // full channel reach the exact brightness even when it is odd: 127 + 128 = 255.
  const int base = brightness / 2;
  return static_cast<OdUInt8>(base + (brightness - base) * quarters / 4);
}

constexpr std::array<OdCmRgb, 256> buildAciPalette() {
  std::array<OdCmRgb, 256> palette{};
  constexpr OdCmRgb kFirst[10] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                  {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i)
    palette[i] = kFirst[i];
  constexpr int kBrightness[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    // Index 23 is hue group 1 with brightness 204 and pale, so its quarters {4, 1, 0} become 204,
    // 127 and 102.
    const auto quarters = hueQuarters((i - 10) / 10);
    const int brightness = kBrightness[(i % 10) / 2];
    const bool pale = (i % 2) != 0;
    palette[i] = {hueChannel(brightness, quarters[0], pale),
                  hueChannel(brightness, quarters[1], pale),
                  hueChannel(brightness, quarters[2], pale)};
  }
  constexpr OdUInt8 kGreys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i)
    palette[250 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  return palette;
}

// Being a compile-time constant, the table is ready even for code that runs during static
// initialisation.
constexpr std::array<OdCmRgb, 256> kAciPalette = buildAciPalette();

// The word that setColorMethod makes; OdError 5 for a refused method.
OdUInt32 wordWithMethod(OdUInt32 word, OdCmPackedColor::ColorMethod method) {
  switch (method) {
  case OdCmPackedColor::kByLayer:
  case OdCmPackedColor::kByBlock:
  case OdCmPackedColor::kByColor:
  case OdCmPackedColor::kNone:
    // The old value bits are dropped, so switching to by-colour gives black until a colour is set.
    return OdUInt32(method) << 24;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kByPen:
  case OdCmPackedColor::kLayerFrozen:
    // An index survives the change: 0xC3000005 set to kLayerFrozen becomes 0xC7000005.
    return (OdUInt32(method) << 24) | (word & 0xFFFFu);
  case OdCmPackedColor::kForeground:
    return 0xC3000007u;
  case OdCmPackedColor::kLayerOff:
    break;
  }
  // Method bytes that match no enumerator also end here.
  throw OdError(eInvalidInput);
}

} // namespace

const OdCmRgb* odcmAciPalette() {
  // The pointer refers to static storage and stays valid for the whole program.
  return kAciPalette.data();
}

OdUInt16 OdCmPackedColor::colorIndex() const {
  switch (methodOf(m_value)) {
  case kByLayer:
    return 256;
  case kByColor:
    return nearestColorIndex(OdUInt8(m_value >> 16), OdUInt8(m_value >> 8), OdUInt8(m_value));
  case kByACI:
  case kLayerFrozen:
    return OdUInt16(m_value & 0xFFFFu);
  case kByPen:
  case kForeground:
    return 7;
  case kNone:
    return 257;
  case kByBlock:
  case kLayerOff:
    break;
  }
  // A default-constructed word has method byte 0, matches no case and also gives 0.
  return 0;
}

OdUInt32 OdCmPackedColor::wordOfColorIndex(OdUInt16 index) {
  switch (index) {
  case 0:
    return 0xC1000000u;
  case 256:
    return 0xC0000000u;
  case 257:
    return 0xC8000000u;
  default:
    break;
  }
  // The check must precede the final line, which would otherwise pack any 16-bit value as an
  // index.
  if (index > 257)
    throw OdError(eInvalidInput);
  return 0xC3000000u | index;
}

void OdCmPackedColor::setColorMethod(OdUInt32& word, ColorMethod method) {
  word = wordWithMethod(word, method);
}

void OdCmPackedColor::setColor(OdUInt32& word, OdUInt32 newWord) {
  // The new word is complete before the stored one changes, so a refused index leaves it as it
  // was.
  OdUInt32 result = wordWithMethod(word, methodOf(newWord));
  // Refused methods have already thrown above. By layer, by block, foreground and none need no
  // value, so they keep the word made there.
  switch (methodOf(newWord)) {
  case kByColor:
    result = 0xC2000000u | (newWord & 0xFFFFFFu);
    break;
  case kByACI:
  case kLayerFrozen:
    // The method can change here: 0xC3000100 holds index 256 and becomes 0xC0000000, and
    // 0xC7000005 becomes 0xC3000005.
    result = wordOfColorIndex(OdUInt16(newWord & 0xFFFFu));
    break;
  case kByPen:
    // The helper kept the low bits of the old word, so they are replaced by those of the new one.
    result = 0xC4000000u | (newWord & 0xFFFFu);
    break;
  default:
    break;
  }
  word = result;
}

void OdCmPackedColor::setRGB(OdUInt32& word, OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  word = 0xC2000000u | (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | blue;
}

OdUInt8 OdCmPackedColor::nearestColorIndex(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  // Entries 1..255 only: index 0 is no colour of its own.
  int bestIndex = 1;
  // A negative distance means that no entry has been compared yet.
  int bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const OdCmRgb& entry = kAciPalette[i];
    const int dr = int(entry.red) - red;
    const int dg = int(entry.green) - green;
    const int db = int(entry.blue) - blue;
    // The largest possible sum is 3 × 255² = 195075, which fits an int.
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the earlier entry on a tie: white matches both 7 and 255 and
    // yields 7.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      bestIndex = i;
    }
  }
  return OdUInt8(bestIndex);
}
