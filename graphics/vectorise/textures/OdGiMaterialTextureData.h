#pragma once
// Texture data: the pixels of one material texture in the form a device keeps them, set from an
// image of 32-bit words (blue in the lowest byte, then green, red, alpha). The default class
// keeps them in memory.

#include "graphics/vectorise/textures/OdGiProceduralGenerator.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

// What a device passes with every load and its texture data receives unchanged; the default
// texture data ignores it.
struct OdGiTextureDeviceInfo {
  OdUInt32 m_word1 = 0;
  OdUInt32 m_word2 = 0;
  OdRxObjectPtr m_object;
};

class OdGiMaterialTextureData : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTextureData);

public:
  virtual void setTextureData(const OdGiTextureDeviceInfo& info, const OdGiTextureImage& image) = 0;
  virtual void textureData(OdArray<OdUInt32>& pixels, OdUInt32& width, OdUInt32& height) const = 0;
  virtual bool haveData() const = 0;
};
using OdGiMaterialTextureDataPtr = OdSmartPtr<OdGiMaterialTextureData>;

class OdGiDefaultMaterialTextureDataImpl : public OdGiMaterialTextureData {
  OD_RX_DECLARE_CLASS(OdGiDefaultMaterialTextureDataImpl);

public:
  // Copies width × height words; OdError 9 when that count does not fit the pixel array, which
  // is then left as it was.
  void setTextureData(const OdGiTextureDeviceInfo& info, const OdGiTextureImage& image) override;
  // Height is the pixel count over the width (0 for width 0).
  void textureData(OdArray<OdUInt32>& pixels, OdUInt32& width, OdUInt32& height) const override;
  bool haveData() const override { return !m_pixels.isEmpty(); }

  static OdRxObjectPtr pseudoConstructor();

private:
  OdArray<OdUInt32> m_pixels;
  OdUInt32 m_width = 0;
};

// Told about file loads when a host attaches it to the texture entry's class; `database` is
// what the drawing context's database operation returns.
class OdGiMaterialTextureLoadPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTextureLoadPE);

public:
  virtual void textureLoadStarted(const OdString& fileName, OdRxObject* database) = 0;
  virtual void textureLoaded(const OdString& fileName, OdRxObject* database) = 0;
  virtual void textureLoadFailed(const OdString& fileName, OdRxObject* database) = 0;
};
using OdGiMaterialTextureLoadPEPtr = OdSmartPtr<OdGiMaterialTextureLoadPE>;
