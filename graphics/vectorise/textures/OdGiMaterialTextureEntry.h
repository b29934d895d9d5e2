#pragma once
// A texture entry: the pixels of one texture in the texture-data class a device names, loaded
// from an image file (read through the raster services and converted to 32-bit pixels), from a
// procedural description, from a material map, or as an 8 by 8 opacity pattern. A texture
// manager given to a load shares the data with other entries.

#include "graphics/vectorise/render/OdGiMaterialTexture.h"

#include "graphics/vectorise/textures/OdGiMaterialTextureData.h"
#include <array>

class OdGiContext;
class OdGiMaterialTextureManager;
struct OdGiMaterialMapValue;

class OdGiMaterialTextureEntry : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTextureEntry);

public:
  virtual OdGiMaterialTextureDataPtr textureData() const = 0;
  // Texture data is set and has pixels.
  virtual bool isTextureLoaded() const = 0;
  virtual OdUInt32 proceduralTextureWidth() const = 0;
  virtual void setProceduralTextureWidth(OdUInt32 width) = 0;
  virtual OdUInt32 proceduralTextureHeight() const = 0;
  virtual void setProceduralTextureHeight(OdUInt32 height) = 0;
  virtual void setProceduralTextureSize(OdUInt32 width, OdUInt32 height) = 0;
  virtual double proceduralTextureScale() const = 0;
  virtual void setProceduralTextureScale(double scale) = 0;

  // Every load that the manager does not serve first replaces the texture data with a new
  // object of `dataClass`; each answers isTextureLoaded.
  //
  // 8 by 8 pixels of 0 or 0xFFFFFFFF, denser as the opacity rises (0 to 1).
  virtual bool loadOpacityPattern(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                                  OdGiContext* context, double opacity) = 0;
  // An OdGiMaterialTextureLoadPE attached to the entry's class hears of the file's load.
  virtual bool loadFromFile(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                            OdGiContext* context, const OdString& fileName,
                            OdGiMaterialTextureManager* manager) = 0;
  // Procedural textures are generated; an image-file texture loads its file; others give false.
  virtual bool loadFromTexture(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                               OdGiContext* context, OdGiMaterialTexturePtr texture,
                               OdGiMaterialTextureManager* manager) = 0;
  virtual bool loadFromMap(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                           OdGiContext* context, const OdGiMaterialMapValue& map,
                           OdGiMaterialTextureManager* manager) = 0;
  virtual void setTextureData(OdGiMaterialTextureData* data) = 0;
};
using OdGiMaterialTextureEntryPtr = OdSmartPtr<OdGiMaterialTextureEntry>;

class OdGiMaterialTextureEntryImpl : public OdGiMaterialTextureEntry {
public:
  // Rows of the opacity patterns: 8 bytes each (byte = scan line, lowest bit = first column),
  // nested, from empty (rows 0 and 1) to full (row 99).
  using OpacityPatterns = std::array<std::array<OdUInt8, 8>, 100>;
  static const OpacityPatterns& opacityPatterns();
  // The pattern row of an opacity: 3 − trunc(opacity × −100), clamped to 0..99.
  static OdUInt32 opacityLevel(double opacity);

  OdGiMaterialTextureDataPtr textureData() const override { return m_data; }
  bool isTextureLoaded() const override { return !m_data.isNull() && m_data->haveData(); }
  OdUInt32 proceduralTextureWidth() const override { return m_width; }
  void setProceduralTextureWidth(OdUInt32 width) override { m_width = width; }
  OdUInt32 proceduralTextureHeight() const override { return m_height; }
  void setProceduralTextureHeight(OdUInt32 height) override { m_height = height; }
  void setProceduralTextureSize(OdUInt32 width, OdUInt32 height) override {
    setProceduralTextureWidth(width);
    setProceduralTextureHeight(height);
  }
  double proceduralTextureScale() const override { return m_scale; }
  void setProceduralTextureScale(double scale) override { m_scale = scale; }
  bool loadOpacityPattern(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                          OdGiContext* context, double opacity) override;
  bool loadFromFile(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass, OdGiContext* context,
                    const OdString& fileName, OdGiMaterialTextureManager* manager) override;
  bool loadFromTexture(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                       OdGiContext* context, OdGiMaterialTexturePtr texture,
                       OdGiMaterialTextureManager* manager) override;
  bool loadFromMap(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass, OdGiContext* context,
                   const OdGiMaterialMapValue& map, OdGiMaterialTextureManager* manager) override;
  void setTextureData(OdGiMaterialTextureData* data) override {
    if (m_data.get() != data)
      m_data = data;
  }

private:
  // A new object of the data class as the entry's texture data; null when it creates nothing.
  OdGiMaterialTextureData* createTextureData(OdRxClass* dataClass);
  bool loadProcedural(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass, OdGiContext* context,
                      OdGiProceduralTexture* texture, OdGiMaterialTextureManager* manager);

  OdGiMaterialTextureDataPtr m_data;
  OdUInt32 m_width = 256;
  OdUInt32 m_height = 256;
  double m_scale = 1.0;
};
