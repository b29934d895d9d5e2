#pragma once
// OdDbMaterial ("AcDbMaterial", DXF "MATERIAL"): a material of the drawing's "ACAD_MATERIAL"
// dictionary: an ambient colour, six mapped channels (diffuse, specular, reflection, opacity,
// bump, refraction), a few reals and integers and a block of advanced values, all handed to the
// vectoriser's material traits. Each channel keeps a live map (what the accessors and the
// vectoriser see) and a filed map (what filing writes, made from the live map before a save).

#include "database/core/objects/OdDbMaterialBase.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbMaterial : public OdDbMaterialBase {
  OD_DB_DECLARE_CLASS(OdDbMaterial)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Getters: read gate; setters: write gate. No setter checks its values.
  OdString name() const override;
  OdResult setName(const OdString& name) override;
  OdString description() const;
  void setDescription(const OdString& description);
  void setAmbient(const OdGiMaterialColorValue& color) override;
  void ambient(OdGiMaterialColorValue& color) const override;
  void setDiffuse(const OdGiMaterialColorValue& color, const OdGiMaterialMapValue& map) override;
  void diffuse(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map) const override;
  void setSpecular(const OdGiMaterialColorValue& color, const OdGiMaterialMapValue& map,
                   double glossFactor) override;
  void specular(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map,
                double& glossFactor) const override;
  void setReflection(const OdGiMaterialMapValue& map);
  void reflection(OdGiMaterialMapValue& map) const;
  void setOpacity(double opacityFactor, const OdGiMaterialMapValue& map);
  void opacity(double& opacityFactor, OdGiMaterialMapValue& map) const;
  void setBump(const OdGiMaterialMapValue& map);
  void bump(OdGiMaterialMapValue& map) const;
  void setRefraction(double refractionIndex, const OdGiMaterialMapValue& map);
  void refraction(double& refractionIndex, OdGiMaterialMapValue& map) const;
  double extendedRealA() const;
  void setExtendedRealA(double value);
  double extendedRealB() const;
  void setExtendedRealB(double value);
  double extendedRealC() const;
  void setExtendedRealC(double value);
  OdInt32 extendedIntC() const;
  void setExtendedIntC(OdInt32 value);
  // The channel flags (127: all seven channel bits).
  OdInt32 extendedIntB() const;
  void setExtendedIntB(OdInt32 value);
  OdInt32 extendedIntA() const;
  void setExtendedIntA(OdInt32 value);
  // The advanced setters mark the material as holding advanced data, whatever the value.
  double advancedRealA() const;
  void setAdvancedRealA(double value);
  double advancedRealB() const;
  void setAdvancedRealB(double value);
  double advancedRealC() const;
  void setAdvancedRealC(double value);
  double advancedRealD() const;
  void setAdvancedRealD(double value);
  bool advancedFlagA() const;
  void setAdvancedFlagA(bool value);
  OdInt32 advancedIntA() const;
  void setAdvancedIntA(OdInt32 value);
  double advancedRealE() const;
  void setAdvancedRealE(double value);
  // The gloss factor of the specular channel.
  double glossFactor() const;
  void setGlossFactor(double value);
  void extraMap(OdGiMaterialMapValue& map, OdInt32& kind, double& factor) const;
  // Needs the write gate and stores nothing: the extra map keeps its defaults.
  void setExtraMap(const OdGiMaterialMapValue& map, OdInt32 kind, double factor);
  bool advancedFlagB() const;
  void setAdvancedFlagB(bool value);
  OdInt32 advancedIntB() const;
  void setAdvancedIntB(OdInt32 value);
  OdInt32 advancedIntC() const;
  void setAdvancedIntC(OdInt32 value);
  // Whether an advanced setter ran (or a file held advanced values).
  bool hasAdvancedData() const;

  // Flags 0x8000 for the database's "ByBlock" material, 0x10000 for its "ByLayer" one; the whole
  // material to material traits.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // eObjectCantBeErased (116) for erasing the database's current material.
  OdResult handleErase(bool erasing) override;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbMaterial(OdDbObjectImpl* impl) noexcept : OdDbMaterialBase(impl) {}
};
using OdDbMaterialPtr = OdSmartPtr<OdDbMaterial>;
