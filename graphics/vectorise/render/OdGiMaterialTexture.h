#pragma once
// The textures of a material's maps: a texture read from an image file, and the procedural wood,
// marble and generic textures. Small value objects shared by the material objects of the drawing
// and the graphics system; the four concrete classes are created by class name.

#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdGiMaterialTexture : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTexture);

public:
  // True when `other` is a texture of the same class with the same contents.
  virtual bool isEqual(const OdGiMaterialTexture* other) const = 0;
};
using OdGiMaterialTexturePtr = OdSmartPtr<OdGiMaterialTexture>;

class OdGiImageTexture : public OdGiMaterialTexture {
  OD_RX_DECLARE_CLASS(OdGiImageTexture);
};

class OdGiImageFileTexture : public OdGiImageTexture {
  OD_RX_DECLARE_CLASS(OdGiImageFileTexture);

public:
  // Names are compared by UTF-16 unit: letter case counts.
  bool isEqual(const OdGiMaterialTexture* other) const override;
  virtual void setSourceFileName(const OdString& fileName);
  virtual OdString sourceFileName() const;

  // OdError 4 when `source` is not an image file texture.
  void copyFromObject(const OdRxObject* source) override;
  static OdRxObjectPtr pseudoConstructor();

private:
  OdString m_sourceFileName;
};

class OdGiProceduralTexture : public OdGiMaterialTexture {
  OD_RX_DECLARE_CLASS(OdGiProceduralTexture);

public:
  enum Type : OdInt32 { kWood = 0, kMarble = 1, kGeneric = 2 };
  virtual Type type() const = 0;
};

class OdGiWoodTexture : public OdGiProceduralTexture {
  OD_RX_DECLARE_CLASS(OdGiWoodTexture);

public:
  bool isEqual(const OdGiMaterialTexture* other) const override;
  Type type() const override { return kWood; }
  // The setters copy the whole record; the getters answer the stored one.
  virtual void setColor1(const OdGiMaterialColor& color);
  virtual const OdGiMaterialColor& color1() const;
  virtual void setColor2(const OdGiMaterialColor& color);
  virtual const OdGiMaterialColor& color2() const;
  virtual void setParameter1(double value);
  virtual double parameter1() const;
  virtual void setParameter2(double value);
  virtual double parameter2() const;
  virtual void setParameter3(double value);
  virtual double parameter3() const;

  // OdError 4 when `source` is not a wood texture.
  void copyFromObject(const OdRxObject* source) override;
  static OdRxObjectPtr pseudoConstructor();

private:
  OdGiMaterialColor m_color1;
  OdGiMaterialColor m_color2;
  double m_parameters[3] = {0.0, 0.0, 0.0};
};

class OdGiMarbleTexture : public OdGiProceduralTexture {
  OD_RX_DECLARE_CLASS(OdGiMarbleTexture);

public:
  bool isEqual(const OdGiMaterialTexture* other) const override;
  Type type() const override { return kMarble; }
  virtual void setColor1(const OdGiMaterialColor& color);
  virtual const OdGiMaterialColor& color1() const;
  virtual void setColor2(const OdGiMaterialColor& color);
  virtual const OdGiMaterialColor& color2() const;
  virtual void setParameter1(double value);
  virtual double parameter1() const;
  virtual void setParameter2(double value);
  virtual double parameter2() const;

  // OdError 4 when `source` is not a marble texture.
  void copyFromObject(const OdRxObject* source) override;
  static OdRxObjectPtr pseudoConstructor();

private:
  OdGiMaterialColor m_color1;
  OdGiMaterialColor m_color2;
  double m_parameters[2] = {0.0, 0.0};
};

class OdGiGenericTexture : public OdGiProceduralTexture {
  OD_RX_DECLARE_CLASS(OdGiGenericTexture);

public:
  // Equal when both have no definition or both have equal definitions.
  bool isEqual(const OdGiMaterialTexture* other) const override;
  Type type() const override { return kGeneric; }
  // Assigns to the held definition, or holds a new copy when there is none.
  virtual void setDefinition(const OdGiVariant& definition);
  // A new variant: a copy of the definition, or an empty one (made through the class, OdError
  // 254 when it creates nothing) that the texture does not keep.
  virtual OdGiVariantPtr definition() const;
  // The held definition itself; null when there is none.
  virtual OdGiVariantPtr definitionRef() const;

  // OdError 4 when `source` is not a generic texture.
  void copyFromObject(const OdRxObject* source) override;
  static OdRxObjectPtr pseudoConstructor();

private:
  OdGiVariantPtr m_definition;
};
