#pragma once
// Annotation-scale context data: the per-scale values of an annotative object, one context data
// object per scale, each class on the bases of database/core/contexts/OdDbObjectContextData.h.
// Here the values that text and attribute positioning write, the placement of block references,
// and the classes of the other annotative objects, whose own fields are not read from files yet:
// a file's object of such a class loads as a proxy that keeps its data.

#include "database/core/contexts/OdDbObjectContextData.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

class OdGePoint2d;
class OdGePoint3d;

class OdDbContextDataSubManager;
// The data of the list's first pair that is the default context (each data opened for read, as
// isDefaultContext asks); pairs without data are passed over. Null when there is none.
OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager);

// The per-scale values of a single-line text.
class OdDbTextObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbTextObjectContextData);
  OD_DB_UNREAD_DWG_FIELDS(OdDbAnnotScaleObjectContextData)
  OD_DB_UNREAD_DXF_FIELDS(OdDbAnnotScaleObjectContextData)

public:
  // The position in the text's own coordinate system; the gates as above.
  OdGePoint2d position() const;
  void setPosition(const OdGePoint2d& position);
  OdGePoint2d alignmentPoint() const;
  void setAlignmentPoint(const OdGePoint2d& alignmentPoint);
  double rotation() const;
  void setRotation(double rotation);
  OdInt16 horizontalMode() const;
  void setHorizontalMode(OdInt16 mode);

protected:
  explicit OdDbTextObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};

using OdDbTextObjectContextDataPtr = OdSmartPtr<OdDbTextObjectContextData>;

// The per-scale values of a multi-line text.
class OdDbMTextObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMTextObjectContextData);
  OD_DB_UNREAD_DWG_FIELDS(OdDbAnnotScaleObjectContextData)
  OD_DB_UNREAD_DXF_FIELDS(OdDbAnnotScaleObjectContextData)

public:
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

protected:
  explicit OdDbMTextObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};

using OdDbMTextObjectContextDataPtr = OdSmartPtr<OdDbMTextObjectContextData>;

// The per-scale values of a multi-line attribute or attribute definition: those of its text and,
// when there is one, the context data of its multi-line text.
class OdDbMTextAttributeObjectContextData : public OdDbTextObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMTextAttributeObjectContextData);
  OD_DB_UNREAD_DWG_FIELDS(OdDbTextObjectContextData)
  OD_DB_UNREAD_DXF_FIELDS(OdDbTextObjectContextData)

public:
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
class OdDbBlkRefObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbBlkRefObjectContextData);

public:
  // After the common fields: DWG BD rotation, 3BD position, BD x, y and z scale; DXF 50
  // (degrees), 10, 41, 42, 43 after the scale's 340.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // The gates as above.
  OdGePoint3d positionInEcs() const;
  void setPositionInEcs(const OdGePoint3d& position);
  double rotation() const;
  void setRotation(double rotation);
  OdGeScale3d scaleFactors() const;
  void setScaleFactors(const OdGeScale3d& scale);

protected:
  explicit OdDbBlkRefObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};

using OdDbBlkRefObjectContextDataPtr = OdSmartPtr<OdDbBlkRefObjectContextData>;

class OdGeMatrix3d;

// The per-scale placement of a feature control frame: its location and x direction.
class OdDbFcfObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbFcfObjectContextData);

public:
  // After the common fields: DWG 3BD location, 3BD direction; DXF 10, 11 after the scale's 340.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // Read and write gates; stored as given (a new one has a zero direction).
  OdGePoint3d location() const;
  void setLocation(const OdGePoint3d& location);
  OdGeVector3d direction() const;
  void setDirection(const OdGeVector3d& direction);
  // The location as a point, the direction as a vector (not normalised). Write gate.
  void transformBy(const OdGeMatrix3d& transform);

protected:
  explicit OdDbFcfObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};

using OdDbFcfObjectContextDataPtr = OdSmartPtr<OdDbFcfObjectContextData>;

// The classes of the other annotative objects: dimensions, leaders, multileaders and hatches
// (with the hatch's view data).
OD_DB_DECLARE_UNREAD_CLASS(OdDbDimensionObjectContextData, OdDbAnnotScaleObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAlignedDimensionObjectContextData, OdDbDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAngularDimensionObjectContextData, OdDbDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbDiametricDimensionObjectContextData, OdDbDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbOrdinateDimensionObjectContextData, OdDbDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRadialDimensionObjectContextData, OdDbDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRadialDimensionLargeObjectContextData,
                           OdDbRadialDimensionObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbLeaderObjectContextData, OdDbAnnotScaleObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbMLeaderObjectContextData, OdDbAnnotScaleObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbHatchScaleContextData, OdDbAnnotScaleObjectContextData)
OD_DB_DECLARE_UNREAD_CLASS(OdDbHatchViewContextData, OdDbHatchScaleContextData)

// Registers the context-data classes after their bases, in the order of the database module:
// the annotation-scale base, mtext, block reference, the dimensions, feature control frame,
// hatch scale and view, leader, multileader, text, mtext attribute. 312 for a class registered
// already (the ones registered before it are unregistered again); the second unregisters them in
// the reverse order (254 for one not registered).
void oddbRegisterContextDataClasses();
void oddbUnregisterContextDataClasses();
