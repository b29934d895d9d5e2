#pragma once
// Annotation-scale context data: the per-scale values of an annotative object, one context data
// object per scale. Here the default-context mark, the values that text and attribute
// positioning write, and the placement of block references.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

class OdGePoint2d;
class OdGePoint3d;

// "OdDbObjectContextData" (parent "AcDbObject"), no pseudo-constructor.
class OdDbObjectContextData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbObjectContextData);

  // True when this is the object's default context, whose values the object itself holds too.
  // OdError 61 when not open for read.
  bool isDefaultContext() const;
  // OdError 62 when not open for write.
  void setIsDefaultContext(bool isDefault);

protected:
  explicit OdDbObjectContextData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};

using OdDbObjectContextDataPtr = OdSmartPtr<OdDbObjectContextData>;

class OdDbContextDataSubManager;
// The data of the list's first pair that is the default context (each data opened for read, as
// isDefaultContext asks); pairs without data are passed over. Null when there is none.
OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager);

// The per-scale values of a single-line text.
class OdDbTextObjectContextData : public OdDbObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbTextObjectContextData);

  // The position in the text's own coordinate system; the gates as above.
  OdGePoint2d position() const;
  void setPosition(const OdGePoint2d& position);
  OdGePoint2d alignmentPoint() const;
  void setAlignmentPoint(const OdGePoint2d& alignmentPoint);
  double rotation() const;
  void setRotation(double rotation);
  OdInt16 horizontalMode() const;
  void setHorizontalMode(OdInt16 mode);
  // The scale object of the annotation scale (null for none).
  OdDbObjectId annotationScaleId() const;
  void setAnnotationScaleId(const OdDbObjectId& scaleId);
  // The ratio of the scale object; 5 (value untouched) when the id opens none.
  OdResult getScale(double& scale) const;

protected:
  explicit OdDbTextObjectContextData(OdDbObjectImpl* impl) noexcept : OdDbObjectContextData(impl) {}
};

using OdDbTextObjectContextDataPtr = OdSmartPtr<OdDbTextObjectContextData>;

// The per-scale values of a multi-line text.
class OdDbMTextObjectContextData : public OdDbObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMTextObjectContextData);

  // The location in world coordinates; the gates as above.
  OdGePoint3d location() const;
  void setLocation(const OdGePoint3d& location);
  // Set when the text must be laid out anew for this scale; the gates as above.
  bool needsLayout() const;
  void setNeedsLayout(bool needsLayout);
  // The text's x direction, reference width, defined height and attachment at this scale.
  OdGeVector3d direction() const;
  void setDirection(const OdGeVector3d& direction);
  double width() const;
  void setWidth(double width);
  double definedHeight() const;
  void setDefinedHeight(double height);
  OdUInt8 attachment() const;
  void setAttachment(OdUInt8 attachment);
  // The column settings at this scale: type 0 none, 1 static, 2 dynamic.
  OdInt32 columnType() const;
  void setColumnType(OdInt32 type);
  OdInt32 columnCount() const;
  void setColumnCount(OdInt32 count);
  double columnWidth() const;
  void setColumnWidth(double width);
  double columnGutter() const;
  void setColumnGutter(double gutter);
  bool columnAutoHeight() const;
  void setColumnAutoHeight(bool autoHeight);
  bool columnFlowReversed() const;
  void setColumnFlowReversed(bool reversed);
  OdArray<double> columnHeights() const;
  void setColumnHeights(const OdArray<double>& heights);
  // The scale object of the annotation scale (null for none).
  OdDbObjectId annotationScaleId() const;
  void setAnnotationScaleId(const OdDbObjectId& scaleId);
  // The ratio of the scale object; 5 (value untouched) when the id opens none.
  OdResult getScale(double& scale) const;

protected:
  explicit OdDbMTextObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbObjectContextData(impl) {}
};

using OdDbMTextObjectContextDataPtr = OdSmartPtr<OdDbMTextObjectContextData>;

// The per-scale values of a multi-line attribute or attribute definition: those of its text and,
// when there is one, the context data of its multi-line text.
class OdDbMTextAttributeObjectContextData : public OdDbTextObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMTextAttributeObjectContextData);

  // Null when there is none; the gates as above.
  OdDbMTextObjectContextDataPtr getMTextObjectContextData() const;
  void setMTextObjectContextData(OdDbMTextObjectContextData* context);

protected:
  explicit OdDbMTextAttributeObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbTextObjectContextData(impl) {}
};

using OdDbMTextAttributeObjectContextDataPtr = OdSmartPtr<OdDbMTextAttributeObjectContextData>;

// The per-scale placement of a block reference: its position in the object coordinate system of
// the reference's normal, its rotation and scale factors, and the annotation scale it belongs to.
class OdDbBlkRefObjectContextData : public OdDbObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbBlkRefObjectContextData);

  // The gates as above.
  OdGePoint3d positionInEcs() const;
  void setPositionInEcs(const OdGePoint3d& position);
  double rotation() const;
  void setRotation(double rotation);
  OdGeScale3d scaleFactors() const;
  void setScaleFactors(const OdGeScale3d& scale);
  // The scale object of the annotation scale (null for none).
  OdDbObjectId annotationScaleId() const;
  void setAnnotationScaleId(const OdDbObjectId& scaleId);

protected:
  explicit OdDbBlkRefObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbObjectContextData(impl) {}
};

using OdDbBlkRefObjectContextDataPtr = OdSmartPtr<OdDbBlkRefObjectContextData>;
