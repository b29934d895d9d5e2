/*
 * Paints wood and marble pictures by turning a pixel's position into noise and the noise into an
 * entry of a colour ramp. Both painters convert their colours to the ramp's byte order, fill the
 * ramp through `fillGradient` when it is empty, and give `paint` a lambda that finds one pixel's
 * colour. The ramp is the state kept between calls: once filled, a later call ignores its two
 * colours, even if the other painter filled it. Other textures are passed to an extension object
 * found through the generator's class.
 */
#include "graphics/vectorise/textures/OdGiProceduralGenerator.h"

#include "graphics/vectorise/textures/OdGiNoiseGenerator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdRoundToInt.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

// Fixed, so that equal arguments and an equal ramp give equal pixels; both painters reseed the
// thread's random generator with it.
constexpr OdUInt32 kNoiseSeed = 32000;

OdRxObjectPtr createProceduralGenerator() {
  return OdRxObjectImpl<OdGiProceduralGeneratorImpl, OdGiProceduralGenerator>::createObject();
}

// Exchanges bits 0-7 and 16-23: the caller's order and the ramp's.
OdUInt32 swapRedBlue(OdUInt32 color) {
  // Its own inverse, so it serves both directions: 0x00112233 becomes 0x00332211 and back.
  return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

double reduced(double t) {
  // Exactly 1 stays 1 and so still reaches the end of a ramp; 1.25 gives 0.25 and -0.25 gives
  // 0.75.
  return (t < 0.0 || t > 1.0) ? t - std::floor(t) : t;
}

// Paints every pixel with `colorAt` (u, v) converted back to the caller's order.
template <class ColorAt>
void paint(OdGiTextureImage& image, double scale, ColorAt colorAt) {
  const std::size_t width = image.width;
  for (std::size_t i = 0; i < image.height; ++i) {
    // Both axes run from 0 up to but not including `scale`, whatever the picture's proportions:
    // width 4 at scale 1 gives u = 0, 0.25, 0.5 and 0.75.
    const double v = scale * static_cast<double>(i) / image.height;
    for (std::size_t j = 0; j < width; ++j) {
      const double u = scale * static_cast<double>(j) / image.width;
      image.pixels[j + i * width] = swapRedBlue(colorAt(u, v));
    }
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiProceduralGeneratorPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiProceduralGenerator, OdRxObject, createProceduralGenerator)

OdUInt32 OdGiProceduralGeneratorImpl::mixColors(OdUInt32 a, OdUInt32 b, double t, int kind) {
  t = reduced(t);
  OdUInt32 result = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const double ca = (a >> shift) & 0xFFu;
    const double cb = (b >> shift) & 0xFFu;
    double value;
    switch (kind) {
    case 1:
      // The weight of b grows from 1/256 at t = 0 to 1 at t = 1. From byte 0 to 255, t = 0.5 gives
      // 16/256 × 255 = 15.9, stored as 15.
      value = ca + std::pow(2.0, 8.0 * t) / 256.0 * (cb - ca);
      break;
    case 2:
      // Mirror image of kind 1, fast at first: the same bytes at t = 0.5 give 255 - 15.9, stored
      // as 239.
      value = cb + std::pow(2.0, 8.0 * (1.0 - t)) / 256.0 * (ca - cb);
      break;
    case 3: {
      const double d = (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
      value = (1.0 - d) * ca + d * cb;
      break;
    }
    default:
      value = ca + (cb - ca) * t;
      break;
    }
    // Fractions are cut off, not rounded: the linear middle of 0 and 255 is 127.
    result |= (static_cast<OdUInt32>(odrxTruncateToInt(value)) & 0xFFu) << shift;
  }
  return result;
}

OdUInt32 OdGiProceduralGeneratorImpl::rampIndex(double t, OdUInt32 count, bool wrap) {
  if (wrap)
    t = reduced(t);
  else
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  // Truncation leaves the last entry to t = 1: with 5 entries, 0.5 gives 2, 0.99 gives 3 and 1
  // gives 4.
  const OdInt32 index = odrxTruncateToInt(t * (count - 1.0));
  // A position that is no number gives the first entry.
  return (index < 0 || static_cast<OdUInt32>(index) >= count) ? 0u : static_cast<OdUInt32>(index);
}

void OdGiProceduralGeneratorImpl::fillGradient(OdUInt32 start, OdUInt32 end, OdUInt32 a, OdUInt32 b,
                                               int kind) {
  const OdUInt32 n = m_ramp.colors.length();
  if (n == 0)
    return;
  const auto adjust = [&](OdUInt32 index) {
    return index < n ? index : (m_ramp.wrap ? index % n : n - 1);
  };
  start = adjust(start);
  end = adjust(end);
  // A single entry takes colour a; returning here also keeps the division below from being 0 / 0.
  if (start == end) {
    m_ramp.colors[start] = a;
    return;
  }
  // Both ends are included, so `start` gets position 0 and `end` position 1. The casts to double
  // keep the differences out of unsigned arithmetic.
  for (OdUInt32 i = start; i <= end; ++i)
    m_ramp.colors[i] = mixColors(a, b, (double(i) - start) / (double(end) - start), kind);
}

bool OdGiProceduralGeneratorImpl::generateProceduralTexture(OdGiProceduralTexturePtr texture,
                                                            OdGiTextureImage& image, double scale) {
  OdRxClass* peClass = OdGiProceduralGeneratorPE::classDescriptor();
  const OdGiProceduralGeneratorPEPtr pe =
      peClass ? OdGiProceduralGeneratorPE::cast(queryProtocol(peClass).get())
              : OdGiProceduralGeneratorPEPtr();
  // Without an extension the image is left untouched.
  if (pe.isNull())
    return false;
  return pe->generateProceduralTexture(texture, image, scale);
}

void OdGiProceduralGeneratorImpl::generateWoodTexture(OdUInt32 color1, OdUInt32 color2,
                                                      double noiseAmount, double ringFrequency,
                                                      double ringSpacing, OdGiTextureImage& image,
                                                      double scale) {
  const OdGiNoiseGeneratorPtr noise = OdGiNoiseGenerator::createInitialized(kNoiseSeed);
  color1 = swapRedBlue(color1);
  color2 = swapRedBlue(color2);
  if (m_ramp.colors.isEmpty() && image.width > 0) {
    m_ramp.colors.resize(image.width, 0u);
    const OdUInt32 n = image.width;
    // The ramp runs from color1 to color2 and back, so its ends match where rings wrap. With 5
    // entries the middle is 2 and entries 0, 2 and 4 are color1, color2 and color1.
    const OdUInt32 middle = rampIndex(0.5, n, m_ramp.wrap != 0);
    fillGradient(0, middle, color1, color2, 0);
    fillGradient(middle, rampIndex(1.0, n, m_ramp.wrap != 0), color2, color1, 0);
  }
  const OdUInt32 n = m_ramp.colors.length();
  // Taken after the ramp is filled, since resizing may move the colours; nothing changes the ramp
  // while painting.
  const OdUInt32* ramp = std::as_const(m_ramp.colors).asArrayPtr();
  const bool wrap = m_ramp.wrap != 0;
  paint(image, scale, [&](double u, double v) -> OdUInt32 {
    if (n == 0)
      return 0;
    // This is a ramp index, not a position in [0, 1]. With n = 256, spacing 1, frequency 2 and no
    // noise, v = 0.75 gives 384, which wraps to 128 or clamps to 255.
    const double value =
        (noise->noise3(OdGePoint3d(u, v, 0.0)) * static_cast<double>(n / 4) * noiseAmount +
         (n / ringSpacing) * v) *
        ringFrequency;
    // Non-finite and huge values truncate to INT32_MIN as the x86 conversion does.
    std::int64_t k = odrxTruncateToInt(value);
    // Negative indices wrap even for a clamping ramp: -10 of 256 becomes 246. The 64-bit k keeps
    // the remainder signed, as n is unsigned.
    if (k < 0)
      k = (k % n + n) % n;
    if (k >= n)
      k = wrap ? k % n : n - 1;
    return ramp[k];
  });
}

void OdGiProceduralGeneratorImpl::generateMarbleTexture(OdUInt32 color1, OdUInt32 color2,
                                                        double veinAmount, double veinScale,
                                                        OdGiTextureImage& image, double scale) {
  const OdGiNoiseGeneratorPtr noise = OdGiNoiseGenerator::createInitialized(kNoiseSeed);
  color1 = swapRedBlue(color1);
  color2 = swapRedBlue(color2);
  if (m_ramp.colors.isEmpty() && image.width > 0) {
    m_ramp.colors.resize(image.width, 0u);
    fillGradient(0, rampIndex(1.0, image.width, m_ramp.wrap != 0), color2, color1, 0);
  }
  const OdUInt32 n = m_ramp.colors.length();
  const OdUInt32* ramp = std::as_const(m_ramp.colors).asArrayPtr();
  const bool wrap = m_ramp.wrap != 0;
  paint(image, scale, [&](double u, double v) -> OdUInt32 {
    const double x = 2.0 * u / veinScale;
    const double y = 2.0 * v / veinScale;
    // Frequency 1 makes this a single octave, the absolute value of noise3.
    const double t = noise->turbulence(OdGePoint3d(x, y, 0.0), 1.0);
    // Brings the sine into [0, 1] as a ramp position. Without veins, u = 0 gives 0.5, the middle
    // of the ramp; the added u shifts the bands across the picture.
    const double s = (std::sin(10.0 * veinAmount * t + u) + 1.0) / 2.0;
    return n == 0 ? 0u : ramp[rampIndex(s, n, wrap)];
  });
}

void OdGiProceduralGeneratorImpl::setColorRamp(const OdGiColorRamp& ramp) {
  // Taken without conversion, so the colours must already be in the ramp's order, with red and
  // blue exchanged against the painters' arguments.
  m_ramp.colors = ramp.colors;
  m_ramp.wrap = ramp.wrap;
}

void OdGiProceduralGeneratorImpl::copyFromObject(const OdRxObject*) {
  throw OdError(eNotApplicable);
}
