#pragma once
// Annotation-scale context data: the per-scale values of an annotative object, one context data
// object per scale, each class on the bases of database/core/contexts/OdDbObjectContextData.h.
// Here those of texts, attributes, block references, feature control frames, dimensions,
// hatches, leaders and multileaders.

#include "database/core/contexts/OdDbObjectContextData.h"
#include "geometry/hatch/OdHatchPatternLine.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

class OdGeMatrix2d;
class OdGeMatrix3d;
class OdGePoint2d;
class OdGePoint3d;

class OdDbContextDataSubManager;
// The data of the list's first pair that is the default context (each data opened for read, as
// isDefaultContext asks); pairs without data are passed over. Null when there is none.
OdDbObjectContextDataPtr oddbGetDefaultContextData(const OdDbContextDataSubManager& subManager);

// The per-scale values of a single-line text (also an attribute or attribute definition).
class OdDbTextObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbTextObjectContextData);

public:
  // After the common fields: DWG BS horizontal mode, BD rotation, 2RD position, 2RD alignment
  // point; DXF 70, 50 (degrees), 10, 11 after the scale's 340, read in any order.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a text, its horizontal mode,
  // rotation and the x and y of its position and alignment point.
  void copyFromObject(const OdRxObject* source) override;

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

public:
  // After the common fields: DWG BL attachment, 3BD direction, 3BD location, BD defined width,
  // defined height, actual width, actual height, BL column type; for columns BL count, BD width,
  // BD gutter, B auto height, B reversed, and for dynamic columns without auto height one BD per
  // column (the defined height for a height the array lacks). DXF after the scale's 340: 70, 10,
  // 11, 40, 41, 42, 43, 71, then for columns 72, 44, 45, 73, 74 and one 46 per height.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a multi-line text, its placement
  // record and column settings.
  void copyFromObject(const OdRxObject* source) override;

  // The location in world coordinates; the gates as above.
  OdGePoint3d location() const;
  void setLocation(const OdGePoint3d& location);
  // Set when the text must be laid out anew for this scale; the gates as above.
  bool needsLayout() const;
  void setNeedsLayout(bool needsLayout);
  // The text's x direction, defined (reference) width and height, actual size and attachment at
  // this scale.
  OdGeVector3d direction() const;
  void setDirection(const OdGeVector3d& direction);
  double width() const;
  void setWidth(double width);
  double definedHeight() const;
  void setDefinedHeight(double height);
  double actualWidth() const;
  void setActualWidth(double width);
  double actualHeight() const;
  void setActualHeight(double height);
  OdUInt8 attachment() const;
  void setAttachment(OdUInt8 attachment);
  // The defined width and height in paper units: the stored value times the scale's factor (0
  // when the scale id opens nothing); the setters divide by a factor beyond ±1e-10 and do nothing
  // otherwise. OdError_NotThatKindOfClass when the id names an object that is no scale.
  double paperDefinedWidth() const;
  void setPaperDefinedWidth(double width);
  double paperDefinedHeight() const;
  void setPaperDefinedHeight(double height);
  // The column settings at this scale: type 0 none, 1 static, 2 dynamic. The count does not
  // resize the heights.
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
  // One height; OdError_InvalidIndex for an index outside the array.
  double columnHeight(OdInt32 index) const;
  void setColumnHeight(OdInt32 index, double height);

protected:
  explicit OdDbMTextObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};

using OdDbMTextObjectContextDataPtr = OdSmartPtr<OdDbMTextObjectContextData>;

// The per-scale values of a multi-line attribute or attribute definition: those of its text and,
// when there is one, the context data of its multi-line text (owned, not in the database).
class OdDbMTextAttributeObjectContextData : public OdDbTextObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMTextAttributeObjectContextData);

public:
  // After the text fields: DWG B has-embedded (set only when the embedded data's context
  // resolves) and the embedded data's whole field sequence; DXF 290, then 101 "Embedded Object"
  // and the embedded data's groups. An embedded data read without a scale takes this one's.
  // OdError 254 when the multi-line text's context-data class is not registered.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From an attribute or attribute definition: the text's values, then, for a multi-line one,
  // those of its multi-line text into the embedded data (made when missing).
  void copyFromObject(const OdRxObject* source) override;

  // Null when there is none; no gate.
  OdDbMTextObjectContextDataPtr mtextContextData() const;
  // Write gate; replaces the embedded data.
  void setMTextContextData(OdDbMTextObjectContextData* context);
  // The same under the names the attribute code uses; the gates as above.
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

// The per-scale state of a dimension: the block built for the scale, the text placement, the
// arrow flips and the fitting variables it holds for the scale; the kinds below add their points.
class OdDbDimensionObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbDimensionObjectContextData);

public:
  // Bits of the override flags: the variables this data holds.
  enum OverrideFlags : OdUInt8 {
    kDimtofl = 1,
    kDimsoxd = 2,
    kDimatfit = 4,
    kDimtix = 8,
    kDimtmove = 16,
  };

  // After the common fields: DWG 2RD text position, B default position, BD rotation, H block, B,
  // B DIMTOFL, B DIMSOXD, B DIMATFIT (not 0), B DIMTIX, B DIMTMOVE (not 0), RC override flags, B,
  // B second flip, B first flip, then the kind's points (3BD each). DXF subclass
  // "AcDbDimensionObjectContextData": 2 block name (none for a null or erased block), 293, 10,
  // 294, 140, 298, 291, 70, 292, 71, 280, 295, 296, 297; the kinds follow with subclasses of
  // their own. The reader stops (0) where a subclass marker is missing.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a dimension of the kind the class
  // serves, its block, text placement, arrow flips, the variables it overrides and the kind's
  // points (the source's own-block flag is cleared); else the object copy.
  void copyFromObject(const OdRxObject* source) override;

  // Read gates for the getters, write gates for the setters; stored as given unless said.
  OdDbObjectId blockId() const;
  // A non-null id releases the cached block.
  void setBlockId(const OdDbObjectId& blockId);
  // The block built for the scale while it is not in the database; null for none.
  OdDbObjectPtr cachedBlock() const;
  void setCachedBlock(OdDbObject* block);
  bool hasOverride(OdUInt8 mask) const;
  void setOverride(OdUInt8 mask, bool on = true);
  OdInt16 dimatfit() const;
  bool dimsoxd() const;
  bool dimtix() const;
  OdInt16 dimtmove() const;
  bool dimtofl() const;
  void setDimatfit(OdInt16 value);
  void setDimsoxd(bool value);
  void setDimtix(bool value);
  void setDimtmove(OdInt16 value);
  // Also sets or clears the DIMTOFL override bit.
  void setDimtofl(bool value);
  bool defaultTextPosition() const;
  OdGePoint2d textPosition() const;
  double textRotation() const;
  bool firstArrowFlipped() const;
  bool secondArrowFlipped() const;
  void setDefaultTextPosition(bool value);
  void setTextPosition(const OdGePoint2d& position);
  void setTextRotation(double rotation);
  void setFirstArrowFlipped(bool value);
  void setSecondArrowFlipped(bool value);
  // Write gate: the text position as the point (x, y, 0) keeping the new x and y, and each point
  // of the kind.
  void transformBy(const OdGeMatrix3d& transform);

protected:
  explicit OdDbDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};
using OdDbDimensionObjectContextDataPtr = OdSmartPtr<OdDbDimensionObjectContextData>;

// Aligned and rotated dimensions: the dimension line point (DXF 11).
class OdDbAlignedDimensionObjectContextData : public OdDbDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbAlignedDimensionObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d dimLinePoint() const;
  void setDimLinePoint(const OdGePoint3d& point);

protected:
  explicit OdDbAlignedDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbDimensionObjectContextData(impl) {}
};
using OdDbAlignedDimensionObjectContextDataPtr = OdSmartPtr<OdDbAlignedDimensionObjectContextData>;

// Angular dimensions: the arc point (DXF 11).
class OdDbAngularDimensionObjectContextData : public OdDbDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbAngularDimensionObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d arcPoint() const;
  void setArcPoint(const OdGePoint3d& point);

protected:
  explicit OdDbAngularDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbDimensionObjectContextData(impl) {}
};
using OdDbAngularDimensionObjectContextDataPtr = OdSmartPtr<OdDbAngularDimensionObjectContextData>;

// Diametric dimensions: the far and near chord points (DXF 11, 12).
class OdDbDiametricDimensionObjectContextData : public OdDbDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbDiametricDimensionObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d farChordPoint() const;
  void setFarChordPoint(const OdGePoint3d& point);
  OdGePoint3d chordPoint() const;
  void setChordPoint(const OdGePoint3d& point);

protected:
  explicit OdDbDiametricDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbDimensionObjectContextData(impl) {}
};
using OdDbDiametricDimensionObjectContextDataPtr =
    OdSmartPtr<OdDbDiametricDimensionObjectContextData>;

// Ordinate dimensions: the defining point and the leader end (DXF 11, 12).
class OdDbOrdinateDimensionObjectContextData : public OdDbDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbOrdinateDimensionObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d definingPoint() const;
  void setDefiningPoint(const OdGePoint3d& point);
  OdGePoint3d leaderEndPoint() const;
  void setLeaderEndPoint(const OdGePoint3d& point);

protected:
  explicit OdDbOrdinateDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbDimensionObjectContextData(impl) {}
};
using OdDbOrdinateDimensionObjectContextDataPtr =
    OdSmartPtr<OdDbOrdinateDimensionObjectContextData>;

// Radial dimensions: the chord point (DXF 11).
class OdDbRadialDimensionObjectContextData : public OdDbDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbRadialDimensionObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d chordPoint() const;
  void setChordPoint(const OdGePoint3d& point);

protected:
  explicit OdDbRadialDimensionObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbDimensionObjectContextData(impl) {}
};
using OdDbRadialDimensionObjectContextDataPtr = OdSmartPtr<OdDbRadialDimensionObjectContextData>;

// Jogged radial dimensions: the radial chord point, then the override centre and the jog point
// (DXF 12, 13 in a subclass of their own).
class OdDbRadialDimensionLargeObjectContextData : public OdDbRadialDimensionObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbRadialDimensionLargeObjectContextData);

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The gates as above; stored as given.
  OdGePoint3d overrideCenter() const;
  void setOverrideCenter(const OdGePoint3d& point);
  OdGePoint3d jogPoint() const;
  void setJogPoint(const OdGePoint3d& point);

protected:
  explicit OdDbRadialDimensionLargeObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbRadialDimensionObjectContextData(impl) {}
};
using OdDbRadialDimensionLargeObjectContextDataPtr =
    OdSmartPtr<OdDbRadialDimensionLargeObjectContextData>;

// The per-scale geometry of a leader: its vertices, the annotation's x direction, the side of
// the hook line and the offsets of the last vertex from the annotation.
class OdDbLeaderObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbLeaderObjectContextData);

public:
  // After the common fields: DWG BS count, 3BD each vertex, 3BD x direction, B hook side, 3BD
  // block offset, 3BD annotation offset; DXF after the scale's 340: 70 count (a hint only), 10
  // each vertex, 11, 290, 12, 13.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a leader, the vertices, offsets, x
  // direction and hook side of its own data.
  void copyFromObject(const OdRxObject* source) override;

  // Read gates for the queries, write gates for the changes; values stored as given.
  bool appendVertex(const OdGePoint3d& vertex);
  void clearVertices();
  // OdError_InvalidIndex when there is no vertex.
  void removeLastVertex();
  int numVertices() const;
  OdGePoint3dArray vertices() const;
  OdResult setVertices(const OdGePoint3dArray& vertices);
  // OdError 5 for an index outside the vertices.
  OdGePoint3d vertexAt(int index) const;
  void setVertexAt(int index, const OdGePoint3d& vertex);
  // 5 (the point untouched) when there is no vertex.
  OdResult lastVertex(OdGePoint3d& vertex) const;
  OdGeVector3d annotationOffset() const;
  OdResult setAnnotationOffset(const OdGeVector3d& offset);
  OdGeVector3d blockOffset() const;
  OdResult setBlockOffset(const OdGeVector3d& offset);
  OdGeVector3d xDirection() const;
  OdResult setXDirection(const OdGeVector3d& direction);
  bool hookLineOnXDir() const;
  OdResult setHookLineOnXDir(bool onXDirection);

protected:
  explicit OdDbLeaderObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};
using OdDbLeaderObjectContextDataPtr = OdSmartPtr<OdDbLeaderObjectContextData>;

// The per-scale data of a multileader: a whole multileader context record.
class OdDbMLeaderObjectContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbMLeaderObjectContextData);

public:
  // The context record in its DXF form after the scale's 340: without its markers when the
  // file's release is 2010 or later (reading: 28 on; writing: above 27, or SAVEFIDELITY off).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a multileader, its default context
  // record; else the object copy.
  void copyFromObject(const OdRxObject* source) override;

protected:
  explicit OdDbMLeaderObjectContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};
using OdDbMLeaderObjectContextDataPtr = OdSmartPtr<OdDbMLeaderObjectContextData>;

// The per-scale data of a hatch: its pattern lines and pattern scale, its boundary loops at the
// scale and the hatch line segments computed for it (never filed).
class OdDbHatchScaleContextData : public OdDbAnnotScaleObjectContextData {
  OD_DB_DECLARE_CLASS(OdDbHatchScaleContextData);

public:
  // After the common fields: DWG the hatch's pattern-line form, BD pattern scale, 3BD vector, BL
  // loop count and the loops in the hatch's form. DXF subclass "AcDbHatchObjectContextData": the
  // pattern from 78, 40, 10, 90 loop count, per loop 90 type and 290 (no boundary), then the
  // polyline form for a compact polyline loop, else 93 and per edge 72 kind 1 to 4 and its groups
  // (255 with nothing after it for another curve). A polyline loop kept without the compact bit
  // is written as its lines and arcs, so that the reader finds the edges it expects. Reading an
  // edge of another kind is OdError 67.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // From a context data of the same class, everything; from a hatch, its pattern lines and the
  // pattern scale 1 / the data's scale factor (kept when the factor cannot be read or is about 0).
  void copyFromObject(const OdRxObject* source) override;

  // Read and write gates.
  OdHatchPattern patternLines() const;
  void setPatternLines(const OdHatchPattern& lines);
  double patternScale() const;
  void setPatternScale(double scale);
  // The cached hatch line segments; no gates. Setting them makes them valid.
  void cachedSegments(OdGePoint2dArray& starts, OdGePoint2dArray& ends) const;
  void setCachedSegments(const OdGePoint2dArray& starts, const OdGePoint2dArray& ends);
  void setSegmentsOutdated(bool outdated);
  bool segmentsValid() const;
  int numSegments() const;
  // OdError_InvalidIndex for an index outside either array.
  void segmentAt(int index, OdGePoint2d& start, OdGePoint2d& end) const;
  // The segments, the pattern lines (base point, offset, angle, dashes scaled with the line
  // direction) and the loops; no gate.
  void transformBy(const OdGeMatrix2d& transform);

protected:
  explicit OdDbHatchScaleContextData(OdDbObjectImpl* impl) noexcept
      : OdDbAnnotScaleObjectContextData(impl) {}
};
using OdDbHatchScaleContextDataPtr = OdSmartPtr<OdDbHatchScaleContextData>;

// The hatch data of a view context: the view values after the scale data (DWG H soft pointer,
// 3BD, BD, B; DXF subclass "AcDbHatchViewContextData" 330, 10, 51 degrees, 290). Copies only
// from its own class.
class OdDbHatchViewContextData : public OdDbHatchScaleContextData {
  OD_DB_DECLARE_CLASS(OdDbHatchViewContextData);

public:
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  void copyFromObject(const OdRxObject* source) override;

protected:
  explicit OdDbHatchViewContextData(OdDbObjectImpl* impl) noexcept
      : OdDbHatchScaleContextData(impl) {}
};
using OdDbHatchViewContextDataPtr = OdSmartPtr<OdDbHatchViewContextData>;

// Registers the context-data classes after their bases, in the order of the database module:
// the annotation-scale base, mtext, block reference, the dimensions, feature control frame,
// hatch scale and view, leader, multileader, text, mtext attribute. 312 for a class registered
// already (the ones registered before it are unregistered again); the second unregisters them in
// the reverse order (254 for one not registered).
void oddbRegisterContextDataClasses();
void oddbUnregisterContextDataClasses();
