#pragma once
// Backgrounds of rendered views ("AcDbBackground" and its five kinds): a solid colour, a
// three-colour gradient, an image, a ground plane of six colours and the sky of a sun. They are
// filed in DWG (class version 1) and DXF (fixed group order) and hand their values to the
// background traits of their kind.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/text/OdString.h"

// The abstract base.
class OdDbBackground : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbBackground)

public:
  // The background of each kind is its own drawable.
  OdGiDrawable* getDrawable() override { return this; }

protected:
  explicit OdDbBackground(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbBackgroundPtr = OdSmartPtr<OdDbBackground>;

// Registers the base and the five kinds (312 when registered already); unregistering: 254 when
// not registered.
void oddbRegisterBackgroundClasses();
void oddbUnregisterBackgroundClasses();

// The filing and traits every kind overrides. A DWG class version above 1 answers "Make me proxy";
// a DXF group out of order answers "Bad Dxf sequence"; colour words of an invalid method throw
// OdError 5.
#define OD_DB_BACKGROUND_MEMBERS(ClassName)                                                        \
  OD_DB_DECLARE_CLASS(ClassName)                                                                   \
                                                                                                   \
public:                                                                                            \
  DrawableType drawableType() const override;                                                      \
  OdResult readDwgFields(OdDbDwgFiler* filer) override;                                            \
  void writeDwgFields(OdDbDwgFiler* filer) const override;                                         \
  OdResult readDxfFields(OdDbDxfFiler* filer) override;                                            \
  void writeDxfFields(OdDbDxfFiler* filer) const override;                                         \
                                                                                                   \
protected:                                                                                         \
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;                            \
  explicit ClassName(OdDbObjectImpl* impl) noexcept : OdDbBackground(impl) {}                      \
                                                                                                   \
public:

class OdDbSolidBackground : public OdDbBackground {
  OD_DB_BACKGROUND_MEMBERS(OdDbSolidBackground)
  OdCmPackedColor colorSolid() const;
  void setColorSolid(const OdCmPackedColor& color);
};
using OdDbSolidBackgroundPtr = OdSmartPtr<OdDbSolidBackground>;

class OdDbGradientBackground : public OdDbBackground {
  OD_DB_BACKGROUND_MEMBERS(OdDbGradientBackground)
  // Index 0 top, 1 middle, 2 bottom.
  OdCmPackedColor color(int index) const;
  void setColor(int index, const OdCmPackedColor& color);
  double horizon() const;
  void setHorizon(double horizon);
  double height() const;
  void setHeight(double height);
  // Degrees.
  double rotation() const;
  void setRotation(double rotation);
};
using OdDbGradientBackgroundPtr = OdSmartPtr<OdDbGradientBackground>;

class OdDbImageBackground : public OdDbBackground {
  OD_DB_BACKGROUND_MEMBERS(OdDbImageBackground)
  OdString imageFileName() const;
  void setImageFileName(const OdString& fileName);
  bool fitToScreen() const;
  void setFitToScreen(bool fit);
  bool maintainAspectRatio() const;
  void setMaintainAspectRatio(bool keep);
  bool useTiling() const;
  void setUseTiling(bool tiled);
  double xOffset() const;
  double yOffset() const;
  void setOffset(double x, double y);
  double xScale() const;
  double yScale() const;
  void setScale(double x, double y);
};
using OdDbImageBackgroundPtr = OdSmartPtr<OdDbImageBackground>;

class OdDbGroundPlaneBackground : public OdDbBackground {
  OD_DB_BACKGROUND_MEMBERS(OdDbGroundPlaneBackground)
  // Index 0 to 5.
  OdCmPackedColor color(int index) const;
  void setColor(int index, const OdCmPackedColor& color);
};
using OdDbGroundPlaneBackgroundPtr = OdSmartPtr<OdDbGroundPlaneBackground>;

class OdDbSkyBackground : public OdDbBackground {
  OD_DB_BACKGROUND_MEMBERS(OdDbSkyBackground)
  // The sun whose sky parameters the background shows.
  OdDbObjectId sunId() const;
  void setSunId(const OdDbObjectId& sunId);
  // Without a sun: one error found; fixing erases the background.
  void audit(OdAuditInfo* auditInfo) override;
};
using OdDbSkyBackgroundPtr = OdSmartPtr<OdDbSkyBackground>;

#undef OD_DB_BACKGROUND_MEMBERS
