#pragma once
// Pixels of procedural material textures: wood and marble from two colours, the seeded noise
// generator and a colour ramp; any other procedural kind goes to an OdGiProceduralGeneratorPE
// that a host attaches to the generator's class.

#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

using OdGiProceduralTexturePtr = OdSmartPtr<OdGiProceduralTexture>;

// A picture of 32-bit words: pixel (column j, row i) is pixels[j + i × width].
struct OdGiTextureImage {
  OdUInt32* pixels = nullptr;
  OdUInt32 width = 0;
  OdUInt32 height = 0;
};

// A ramp of colours looked up by a position in [0, 1]; positions outside wrap (t − floor(t)) or
// clamp.
struct OdGiColorRamp {
  OdArray<OdUInt32> colors;
  OdInt32 wrap = 1;
};

class OdGiProceduralGeneratorPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiProceduralGeneratorPE);

public:
  // Paints `texture` into `image`; true when it did.
  virtual bool generateProceduralTexture(OdGiProceduralTexturePtr texture, OdGiTextureImage& image,
                                         double scale) = 0;
};
using OdGiProceduralGeneratorPEPtr = OdSmartPtr<OdGiProceduralGeneratorPE>;

class OdGiProceduralGenerator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiProceduralGenerator);

public:
  // Through the OdGiProceduralGeneratorPE of the generator's class; false without one.
  virtual bool generateProceduralTexture(OdGiProceduralTexturePtr texture, OdGiTextureImage& image,
                                         double scale) = 0;
  // Colours are 0x00RRGGBB words as are the pixels written.
  virtual void generateWoodTexture(OdUInt32 color1, OdUInt32 color2, double noiseAmount,
                                   double ringFrequency, double ringSpacing,
                                   OdGiTextureImage& image, double scale) = 0;
  virtual void generateMarbleTexture(OdUInt32 color1, OdUInt32 color2, double veinAmount,
                                     double veinScale, OdGiTextureImage& image, double scale) = 0;
  // Shares the ramp's colours; an empty ramp is built by the next texture call and then kept.
  virtual void setColorRamp(const OdGiColorRamp& ramp) = 0;
  virtual const OdGiColorRamp& colorRamp() const = 0;
};
using OdGiProceduralGeneratorPtr = OdSmartPtr<OdGiProceduralGenerator>;

class OdGiProceduralGeneratorImpl : public OdGiProceduralGenerator {
public:
  bool generateProceduralTexture(OdGiProceduralTexturePtr texture, OdGiTextureImage& image,
                                 double scale) override;
  void generateWoodTexture(OdUInt32 color1, OdUInt32 color2, double noiseAmount,
                           double ringFrequency, double ringSpacing, OdGiTextureImage& image,
                           double scale) override;
  void generateMarbleTexture(OdUInt32 color1, OdUInt32 color2, double veinAmount, double veinScale,
                             OdGiTextureImage& image, double scale) override;
  void setColorRamp(const OdGiColorRamp& ramp) override;
  const OdGiColorRamp& colorRamp() const override { return m_ramp; }
  // OdError 4: generators are not copied.
  void copyFromObject(const OdRxObject* source) override;

  // Interpolation of two colours byte by byte; kinds 0 linear, 1 and 2 exponential from either
  // end, 3 cosine. Positions outside [0, 1] are reduced to t − floor(t).
  static OdUInt32 mixColors(OdUInt32 a, OdUInt32 b, double t, int kind);
  // The ramp entry index of a position for a ramp of `count` entries (count > 0).
  static OdUInt32 rampIndex(double t, OdUInt32 count, bool wrap);

private:
  void fillGradient(OdUInt32 start, OdUInt32 end, OdUInt32 a, OdUInt32 b, int kind);

  OdGiColorRamp m_ramp;
};
