#pragma once
// Raster image entities: OdDbImage (abstract), OdDbRasterImage ("AcDbRasterImage", DXF "IMAGE")
// which places the picture of an image definition in model space, clipped by a boundary in pixel
// coordinates, and OdDbWipeout ("AcDbWipeout", DXF "WIPEOUT"), which fills its clip outline with
// the background colour.
//
// Pixel coordinates: x to the right along a row, y downwards; the centre of the top left pixel
// is (0, 0), so a picture of w × h pixels covers (-0.5, -0.5) to (w - 0.5, h - 0.5).

#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

class OdDbDatabase;
class OdGeMatrix3d;
class OdGiContext;

using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

class OdDbImage : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbImage)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbImage(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};

class OdDbRasterImage : public OdDbImage {
  OD_DB_DECLARE_CLASS(OdDbRasterImage)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  enum ClipBoundaryType { kInvalid = 0, kRect = 1, kPoly = 2 };
  enum ImageDisplayOpt { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };

  OdDbObjectId imageDefId() const;
  // A non-null id refreshes the cached size from the definition.
  void setImageDefId(const OdDbObjectId& imageDefId);
  OdDbObjectId reactorId() const;
  void setReactorId(const OdDbObjectId& reactorId);

  // origin; u and v span the whole picture (pixel vectors × cached size).
  void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
  // false (nothing changed) while the size is below one pixel either way.
  bool setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
  // The pixel vectors (model extent of one pixel).
  OdGeVector3d pixelU() const;
  OdGeVector3d pixelV() const;
  OdGePoint3d origin() const;

  void setDisplayOpt(OdInt32 options, bool on);
  bool isSetDisplayOpt(OdInt32 options) const;
  OdUInt8 brightness() const;
  void setBrightness(OdUInt8 value);
  OdUInt8 contrast() const;
  void setContrast(OdUInt8 value);
  OdUInt8 fade() const;
  void setFade(OdUInt8 value);
  bool isClipped() const;
  void setClipped(bool on);
  bool isClipInverted() const;
  void setClipInverted(bool on);
  OdInt32 classVersion() const;

  // The cached size, refreshed from the definition unless `cached`.
  OdGeVector2d imageSize(bool cached = false) const;
  // OdError 5 for fewer than 2 points; switches clipping on.
  void setClipBoundary(const OdGePoint2dArray& points);
  const OdGePoint2dArray& clipBoundary() const;
  ClipBoundaryType clipBoundaryType() const;
  // The outline in model space: the clip outline when clipping with option 4, else the frame.
  void getVertices(OdGePoint3dArray& vertices) const;
  // The keyhole polygon whose inside is the picture outside the clip outline.
  void invertedClipBoundary(OdGePoint2dArray& points) const;

  virtual void setClipBoundaryToWholeImage();
  virtual void getPixelToModelTransform(OdGeMatrix3d& transform) const;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void handleClose() override;
  OdSmartPtr<OdDbObject> subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;

protected:
  explicit OdDbRasterImage(OdDbObjectImpl* impl) noexcept : OdDbImage(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // The fields behind the subclass marker.
  void writeImageDxf(OdDbDxfFiler* filer, const OdChar* marker) const;
  OdResult readImageDxf(OdDbDxfFiler* filer, const OdChar* marker);
};
using OdDbRasterImagePtr = OdSmartPtr<OdDbRasterImage>;

class OdDbWipeout : public OdDbRasterImage {
  OD_DB_DECLARE_CLASS(OdDbWipeout)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbWipeout(OdDbObjectImpl* impl) noexcept : OdDbRasterImage(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Uniform orthogonal matrices only (137 otherwise).
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
};
using OdDbWipeoutPtr = OdSmartPtr<OdDbWipeout>;

// Whether raster image frames are drawn: the "ACAD_IMAGE_VARS" frame setting (0 no, 1 and 2
// yes, 3 unless plotting), true when there is none. The setting goes to `frameSetting` when
// given (1 without the object).
bool oddbRasterFrameShown(OdDbDatabase* database, const OdGiContext* context,
                          OdInt32* frameSetting = nullptr);
