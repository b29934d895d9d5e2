#pragma once
// The traits of a material: OdGiMaterialTraits is what a material object's setAttributes fills
// (the properties of the drawing's material object), OdGiMaterialTraitsData the record of one
// material and OdGiMaterialTraitsTaker the traits object that fills it.

#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/text/OdString.h"

// A colour of a material: the colour applies only with method 1; the factor scales it.
struct OdGiMaterialColor {
  // Methods: 0 the material has no colour of its own, 1 it has.
  enum Method : OdUInt32 { kOwnColorNone = 0, kOwnColor = 1 };

  OdUInt32 m_method = 0;
  double m_factor = 1.0;
  OdCmPackedColor m_color{0xC2000000u};
};
// The name under which material objects and their filing know the colour.
using OdGiMaterialColorValue = OdGiMaterialColor;

// A map of a material: where its image comes from (source 1: a file), how much of it blends in,
// how it is laid on, and the texture when it is not a file. Copies share the texture: a texture
// put in a map is never changed afterwards, only replaced.
struct OdGiMaterialMapValue {
  // Sources: none, an image file, a procedural texture held in m_texture.
  enum Source : OdUInt32 { kSourceNone = 0, kSourceFile = 1, kSourceProcedural = 2 };

  OdGiMaterialMapValue() = default;
  OdGiMaterialMapValue(const OdGiMaterialMapValue& other) = default;
  // Source, file name and blend factor; the mapper unless the map is assigned to itself; the
  // texture only when it is another one.
  OdGiMaterialMapValue& operator=(const OdGiMaterialMapValue& other) {
    m_source = other.m_source;
    m_fileName = other.m_fileName;
    m_blendFactor = other.m_blendFactor;
    if (this != &other)
      m_mapper = other.m_mapper;
    if (m_texture.get() != other.m_texture.get())
      m_texture = other.m_texture;
    return *this;
  }
  ~OdGiMaterialMapValue() { m_texture.release(); }

  void setTexture(const OdRxObjectPtr& texture) {
    if (m_texture.get() != texture.get())
      m_texture = texture;
  }
  OdRxObjectPtr texture() const { return m_texture; }

  OdUInt32 m_source = kSourceFile;
  OdString m_fileName;
  double m_blendFactor = 1.0;
  OdGiMapper m_mapper;
  OdRxObjectPtr m_texture;
};

class OdGiMaterialTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiMaterialTraits);

public:
  virtual void ambient(OdGiMaterialColor& color) const = 0;
  virtual void diffuse(OdGiMaterialColor& color, OdGiMaterialMapValue& map) const = 0;
  virtual void specular(OdGiMaterialColor& color, OdGiMaterialMapValue& map,
                        double& glossFactor) const = 0;
  virtual void reflection(OdGiMaterialMapValue& map) const = 0;
  virtual void opacity(double& percentage, OdGiMaterialMapValue& map) const = 0;
  virtual void bump(OdGiMaterialMapValue& map) const = 0;
  virtual void refraction(double& index, OdGiMaterialMapValue& map) const = 0;
  virtual double translucence() const = 0;
  virtual double selfIllumination() const = 0;
  virtual double reflectivity() const = 0;
  virtual OdUInt32 illuminationModel() const = 0;
  virtual OdUInt32 channelFlags() const = 0;
  virtual OdUInt32 mode() const = 0;
  virtual void setAmbient(const OdGiMaterialColor& color) = 0;
  virtual void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMapValue& map) = 0;
  virtual void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMapValue& map,
                           double glossFactor) = 0;
  virtual void setReflection(const OdGiMaterialMapValue& map) = 0;
  virtual void setOpacity(double percentage, const OdGiMaterialMapValue& map) = 0;
  virtual void setBump(const OdGiMaterialMapValue& map) = 0;
  virtual void setRefraction(double index, const OdGiMaterialMapValue& map) = 0;
  virtual void setTranslucence(double value) = 0;
  virtual void setSelfIllumination(double value) = 0;
  virtual void setReflectivity(double value) = 0;
  virtual void setIlluminationModel(OdUInt32 model) = 0;
  virtual void setChannelFlags(OdUInt32 flags) = 0;
  virtual void setMode(OdUInt32 mode) = 0;
  virtual void setColorBleedScale(double scale) = 0;
  virtual double colorBleedScale() const = 0;
  virtual void setIndirectBumpScale(double scale) = 0;
  virtual double indirectBumpScale() const = 0;
  virtual void setReflectanceScale(double scale) = 0;
  virtual double reflectanceScale() const = 0;
  virtual void setTransmittanceScale(double scale) = 0;
  virtual double transmittanceScale() const = 0;
  virtual void setTwoSided(bool twoSided) = 0;
  virtual bool twoSided() const = 0;
  virtual void setLuminanceMode(OdUInt32 mode) = 0;
  virtual OdUInt32 luminanceMode() const = 0;
  virtual void setLuminance(double value) = 0;
  virtual double luminance() const = 0;
  virtual void setNormalMap(const OdGiMaterialMapValue& map, OdUInt32 method, double strength) = 0;
  virtual void normalMap(OdGiMaterialMapValue& map, OdUInt32& method, double& strength) const = 0;
  virtual void setGlobalIllumination(OdUInt32 mode) = 0;
  virtual OdUInt32 globalIllumination() const = 0;
  virtual void setFinalGather(OdUInt32 mode) = 0;
  virtual OdUInt32 finalGather() const = 0;
};
using OdGiMaterialTraitsPtr = OdSmartPtr<OdGiMaterialTraits>;

struct OdGiMaterialTraitsData {
  OdGiMaterialColor m_ambient;
  OdGiMaterialColor m_diffuse;
  OdGiMaterialMapValue m_diffuseMap;
  OdGiMaterialColor m_specular;
  OdGiMaterialMapValue m_specularMap;
  double m_glossFactor = 0.0;
  OdGiMaterialMapValue m_reflectionMap;
  double m_opacityPercentage = 0.0;
  OdGiMaterialMapValue m_opacityMap;
  OdGiMaterialMapValue m_bumpMap;
  double m_refractionIndex = 0.0;
  OdGiMaterialMapValue m_refractionMap;
  double m_translucence = 0.0;
  double m_selfIllumination = 0.0;
  double m_reflectivity = 0.0;
  OdUInt32 m_illuminationModel = 0;
  OdUInt32 m_channelFlags = 1;
  OdUInt32 m_mode = 0;
  double m_colorBleedScale = 100.0;
  double m_indirectBumpScale = 100.0;
  double m_reflectanceScale = 100.0;
  double m_transmittanceScale = 100.0;
  bool m_twoSided = true;
  OdUInt32 m_luminanceMode = 0;
  double m_luminance = 0.0;
  OdGiMaterialMapValue m_normalMap;
  OdUInt32 m_normalMapMethod = 0;
  double m_normalMapStrength = 1.0;
  OdUInt32 m_globalIllumination = 3;
  OdUInt32 m_finalGather = 3;
};

// Every getter answers and every setter stores the data field of its name. Counting does
// nothing: the owner embeds it.
class OdGiMaterialTraitsTaker : public OdGiMaterialTraits {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  const OdGiMaterialTraitsData& materialTraitsData() const { return m_data; }
  void setMaterialTraitsData(const OdGiMaterialTraitsData& data) { m_data = data; }

  void ambient(OdGiMaterialColor& color) const override { color = m_data.m_ambient; }
  void diffuse(OdGiMaterialColor& color, OdGiMaterialMapValue& map) const override;
  void specular(OdGiMaterialColor& color, OdGiMaterialMapValue& map,
                double& glossFactor) const override;
  void reflection(OdGiMaterialMapValue& map) const override { map = m_data.m_reflectionMap; }
  void opacity(double& percentage, OdGiMaterialMapValue& map) const override;
  void bump(OdGiMaterialMapValue& map) const override { map = m_data.m_bumpMap; }
  void refraction(double& index, OdGiMaterialMapValue& map) const override;
  double translucence() const override { return m_data.m_translucence; }
  double selfIllumination() const override { return m_data.m_selfIllumination; }
  double reflectivity() const override { return m_data.m_reflectivity; }
  OdUInt32 illuminationModel() const override { return m_data.m_illuminationModel; }
  OdUInt32 channelFlags() const override { return m_data.m_channelFlags; }
  OdUInt32 mode() const override { return m_data.m_mode; }
  void setAmbient(const OdGiMaterialColor& color) override { m_data.m_ambient = color; }
  void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMapValue& map) override;
  void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMapValue& map,
                   double glossFactor) override;
  void setReflection(const OdGiMaterialMapValue& map) override { m_data.m_reflectionMap = map; }
  void setOpacity(double percentage, const OdGiMaterialMapValue& map) override;
  void setBump(const OdGiMaterialMapValue& map) override { m_data.m_bumpMap = map; }
  void setRefraction(double index, const OdGiMaterialMapValue& map) override;
  void setTranslucence(double value) override { m_data.m_translucence = value; }
  void setSelfIllumination(double value) override { m_data.m_selfIllumination = value; }
  void setReflectivity(double value) override { m_data.m_reflectivity = value; }
  void setIlluminationModel(OdUInt32 model) override { m_data.m_illuminationModel = model; }
  void setChannelFlags(OdUInt32 flags) override { m_data.m_channelFlags = flags; }
  void setMode(OdUInt32 mode) override { m_data.m_mode = mode; }
  void setColorBleedScale(double scale) override { m_data.m_colorBleedScale = scale; }
  double colorBleedScale() const override { return m_data.m_colorBleedScale; }
  void setIndirectBumpScale(double scale) override { m_data.m_indirectBumpScale = scale; }
  double indirectBumpScale() const override { return m_data.m_indirectBumpScale; }
  void setReflectanceScale(double scale) override { m_data.m_reflectanceScale = scale; }
  double reflectanceScale() const override { return m_data.m_reflectanceScale; }
  void setTransmittanceScale(double scale) override { m_data.m_transmittanceScale = scale; }
  double transmittanceScale() const override { return m_data.m_transmittanceScale; }
  void setTwoSided(bool twoSided) override { m_data.m_twoSided = twoSided; }
  bool twoSided() const override { return m_data.m_twoSided; }
  void setLuminanceMode(OdUInt32 mode) override { m_data.m_luminanceMode = mode; }
  OdUInt32 luminanceMode() const override { return m_data.m_luminanceMode; }
  void setLuminance(double value) override { m_data.m_luminance = value; }
  double luminance() const override { return m_data.m_luminance; }
  void setNormalMap(const OdGiMaterialMapValue& map, OdUInt32 method, double strength) override;
  void normalMap(OdGiMaterialMapValue& map, OdUInt32& method, double& strength) const override;
  void setGlobalIllumination(OdUInt32 mode) override { m_data.m_globalIllumination = mode; }
  OdUInt32 globalIllumination() const override { return m_data.m_globalIllumination; }
  void setFinalGather(OdUInt32 mode) override { m_data.m_finalGather = mode; }
  OdUInt32 finalGather() const override { return m_data.m_finalGather; }

protected:
  OdGiMaterialTraitsData m_data;
};
