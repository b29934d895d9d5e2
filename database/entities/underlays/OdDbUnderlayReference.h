#pragma once
// Underlay references: entities placing an underlay definition (a DWF sheet, DGN model or PDF
// page) in a drawing, with an optional clip outline in the item's own coordinates (two points a
// rectangle, more a polygon; flag 0x10 inverts it). The item draws through the definition; a
// definition that cannot load draws a three-line placeholder naming the file.

#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/underlays/OdDbUnderlayDefinition.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdGeMatrix3d;

using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

class OdDbUnderlayReference : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbUnderlayReference)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  enum Flags : OdUInt8 {
    kClipped = 1,
    kUnderlayOn = 2,
    kMonochrome = 4,
    kAdjustForBackground = 8,
    kClipInverted = 0x10,
  };

  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  OdGeScale3d scaleFactors() const;
  void setScaleFactors(const OdGeScale3d& scale);
  double rotation() const;
  void setRotation(double rotation);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  OdDbObjectId definitionId() const;
  void setDefinitionId(const OdDbObjectId& id);
  OdUInt8 flags() const;
  void setFlags(OdUInt8 flags);
  bool isOn() const { return (flags() & kUnderlayOn) != 0; }
  bool isClipped() const { return (flags() & kClipped) != 0; }
  bool isClipInverted() const { return (flags() & kClipInverted) != 0; }
  OdUInt8 contrast() const;
  void setContrast(OdUInt8 contrast);
  OdUInt8 fade() const;
  void setFade(OdUInt8 fade);
  const OdGePoint2dArray& clipBoundary() const;
  void setClipBoundary(const OdGePoint2dArray& points);
  // The keyhole polygon of inverted clipping (computed on first use and kept).
  OdGePoint2dArray invertedClipBoundary() const;

  // planeToWorld(normal) × translation(position) × rotation × scaling.
  OdGeMatrix3d transform() const;
  // 136 for a matrix whose axes are not perpendicular or whose z axis is too short (nothing
  // changes); else takes scale (negative x for a mirror), normal, rotation (0 … 2π), position.
  OdResult setTransform(const OdGeMatrix3d& transform);

  // 0 unless the definition is loaded and holds an item.
  OdUInt32 underlayLayerCount() const;
  // 21 without a definition, 57 when it is not loaded; else the item's answer, the state taken
  // from the "AdeskUnderlayLayerOverrideData" extended data (a name listed there is off).
  OdResult getUnderlayLayer(OdUInt32 index, OdUnderlayLayer& layer) const;
  // Lists the names in the layer override extended data (none removes it).
  void setLayerOverrides(const OdArray<OdString, OdObjectsAllocator<OdString>>& offLayers);

  // 4 in every class.
  virtual OdResult underlayHookA(OdInt32, OdInt32, OdInt32, OdInt32, OdInt32, OdInt32,
                                 OdInt32) const;
  // The kind's frame variable (DWFFRAME, DGNFRAME, PDFFRAME) is not 0 / is 1. OdError 122
  // outside a database.
  virtual bool isFrameVisible() const;
  virtual bool isFramePlottable() const;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbUnderlayReference(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetOsnapPoints(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                             const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                             const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                             const OdGeMatrix3d& insertionTransform) const override;
  bool subIsContentSnappable() const override;
};
using OdDbUnderlayReferencePtr = OdSmartPtr<OdDbUnderlayReference>;

class OdDbDwfReference : public OdDbUnderlayReference {
  OD_DB_DECLARE_CLASS(OdDbDwfReference)
public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbDwfReference(OdDbObjectImpl* impl) noexcept : OdDbUnderlayReference(impl) {}
};
using OdDbDwfReferencePtr = OdSmartPtr<OdDbDwfReference>;

class OdDbDgnReference : public OdDbUnderlayReference {
  OD_DB_DECLARE_CLASS(OdDbDgnReference)
public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbDgnReference(OdDbObjectImpl* impl) noexcept : OdDbUnderlayReference(impl) {}
};
using OdDbDgnReferencePtr = OdSmartPtr<OdDbDgnReference>;

class OdDbPdfReference : public OdDbUnderlayReference {
  OD_DB_DECLARE_CLASS(OdDbPdfReference)
public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbPdfReference(OdDbObjectImpl* impl) noexcept : OdDbUnderlayReference(impl) {}

  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
};
using OdDbPdfReferencePtr = OdSmartPtr<OdDbPdfReference>;
