#pragma once
// Background drawers: they put a view's background (a copy of the background's traits record)
// behind its contents through the vectorizer, or through a device's direct output when it offers
// one. Solid, gradient and image backgrounds draw; ground-plane and sky backgrounds draw nothing.

#include "geometry/values/OdGePoint3d.h"
#include "graphics/system/properties/OdGsProperties.h"

class OdGiRasterImage;
class OdGsBaseVectorizer;
class OdGsViewImpl;
using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;

// Primitives a device takes directly, in output coordinates.
class OdGsPropertiesDirectRenderOutput {
public:
  enum DirectRenderFlags : OdUInt32 {
    kDirectRenderPolygon = 0x20,
    kDirectRenderGradient = 0x40,
    kDirectRenderImage = 0x80
  };

  virtual ~OdGsPropertiesDirectRenderOutput();
  // Operations of the display devices; no background calls them.
  virtual void directRenderHookA() {}
  virtual void directRenderHookB() {}
  virtual void directRenderHookC() {}
  virtual void directRenderHookD() {}
  virtual void directRenderPolygon(OdUInt32 count, const OdGePoint3d* points,
                                   const OdCmPackedColor& color);
  // One colour per point.
  virtual void directRenderGradientPolygon(OdUInt32 count, const OdGePoint3d* points,
                                           const OdCmPackedColor* colors);
  // Four corners; the column and row counts of tiles (0, 0 for one image).
  virtual void directRenderImage(const OdGePoint3d* points, const OdGiRasterImage* image,
                                 OdUInt32 columns, OdUInt32 rows);
  virtual OdUInt32 directRenderFlags() const = 0;
};

class OdGsBackground : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsBackground);

public:
  // 0 solid, 1 gradient, 2 image, 3 ground plane, 4 sky.
  virtual OdInt32 backgroundKind() const = 0;
  virtual void display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable* drawable,
                       const OdGsBackgroundProperties::Record& record,
                       OdGsPropertiesDirectRenderOutput* directOutput) = 0;
};
using OdGsBackgroundPtr = OdSmartPtr<OdGsBackground>;

class OdGsBackgroundImpl {
public:
  // The drawer of the kind made through its class (OdError 254 unregistered); null for a kind
  // outside 0-4.
  static OdGsBackgroundPtr createForKind(OdInt32 kind);
};

// The view's field as a closed outline in eye coordinates: lower left, lower right, upper right,
// upper left, lower left.
void odgsViewFieldRectangle(const OdGsViewImpl& view, OdGePoint3d points[5]);

// The diagnostic grid's colour of row i, column j.
OdCmPackedColor odgsDiagnosticGridColor(OdInt32 row, OdInt32 column);

class OdGsSolidBackgroundImpl : public OdGsBackground, public OdGsBackgroundImpl {
  OD_RX_DECLARE_CLASS(OdGsSolidBackgroundImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 backgroundKind() const override { return 0; }
  // One filled rectangle of the record's colour.
  void display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable* drawable,
               const OdGsBackgroundProperties::Record& record,
               OdGsPropertiesDirectRenderOutput* directOutput) override;
};

class OdGsGradientBackgroundImpl : public OdGsBackground, public OdGsBackgroundImpl {
  OD_RX_DECLARE_CLASS(OdGsGradientBackgroundImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 backgroundKind() const override { return 1; }
  // Two bands (one without height) of interpolated colour, rotated and shifted, and flat
  // extensions where the view reaches beyond them.
  void display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable* drawable,
               const OdGsBackgroundProperties::Record& record,
               OdGsPropertiesDirectRenderOutput* directOutput) override;
};

class OdGsImageBackgroundImpl : public OdGsBackground, public OdGsBackgroundImpl {
  OD_RX_DECLARE_CLASS(OdGsImageBackgroundImpl);

public:
  OdGsImageBackgroundImpl();
  ~OdGsImageBackgroundImpl() override;
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 backgroundKind() const override { return 2; }
  // The image fitted, placed or tiled; nothing when it does not load (tried again next time),
  // has no pixels, the view has no area or a tile would have no size.
  void display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable* drawable,
               const OdGsBackgroundProperties::Record& record,
               OdGsPropertiesDirectRenderOutput* directOutput) override;
  // Moves the output point onto the next whole device pixel (ceil(x + 0.1), ceil(y + 0.1)).
  static OdGePoint3d snapToDevicePixel(const OdGsBaseVectorizer& vectorizer,
                                       const OdGePoint3d& point);

private:
  OdGiRasterImagePtr m_image;
};

class OdGsGroundPlaneBackgroundImpl : public OdGsBackground, public OdGsBackgroundImpl {
  OD_RX_DECLARE_CLASS(OdGsGroundPlaneBackgroundImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 backgroundKind() const override { return 3; }
  void display(OdGsBaseVectorizer&, const OdGiDrawable*, const OdGsBackgroundProperties::Record&,
               OdGsPropertiesDirectRenderOutput*) override {}
};

class OdGsSkyBackgroundImpl : public OdGsBackground, public OdGsBackgroundImpl {
  OD_RX_DECLARE_CLASS(OdGsSkyBackgroundImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 backgroundKind() const override { return 4; }
  void display(OdGsBaseVectorizer&, const OdGiDrawable*, const OdGsBackgroundProperties::Record&,
               OdGsPropertiesDirectRenderOutput*) override {}
};
