#pragma once
// Dimension entities: the common data of every kind, its filing, the "*D" block that carries
// the dimension's graphics, drawing and explode; the seven core kinds with their own points.

#include "database/core/symboltables/OdDimVarTypes.h"
#include "database/entities/base/OdDbEntity.h"

class OdCmColor;
class OdDbDimStyleTableRecord;
class OdDbDimensionObjectContextData;
class OdDbDimensionRecomputePE;
class OdResBuf;
class OdGeMatrix3d;
class OdGiGeometry;

// "AcDbDimension" (parent "AcDbEntity"), no pseudo-constructor.
class OdDbDimension : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbDimension)
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

public:
  // --- Common data (getters need read access, setters write access) ---

  // The text midpoint in world coordinates (kept in the plane of the normal).
  OdGePoint3d textPosition() const;
  void setTextPosition(const OdGePoint3d& position);
  bool isUsingDefaultTextPosition() const;
  void useSetTextPosition();
  void useDefaultTextPosition();
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  double elevation() const;
  OdString dimensionText() const;
  void setDimensionText(const OdString& text);
  double textRotation() const;
  void setTextRotation(double angle);
  double horizontalRotation() const;
  void setHorizontalRotation(double angle);
  // The value of the last recompute; negative while none is known.
  double measurement() const;
  void setMeasurement(double value);
  OdInt32 textAttachment() const;
  void setTextAttachment(OdInt32 attachment);
  OdInt32 textLineSpacingStyle() const;
  void setTextLineSpacingStyle(OdInt32 style);
  double textLineSpacingFactor() const;
  void setTextLineSpacingFactor(double factor);
  bool dimBlockOwn() const;
  OdDbObjectId dimensionStyle() const;
  // Moves the dimension's persistent reactor from the old style to the new one (not for a new
  // object), then stores the id.
  void setDimensionStyle(const OdDbObjectId& styleId);
  // The database's current style (header DIMSTYLE) with the header's dimension variables as
  // overrides relative to it (what a dimension without a style takes at its rebuild).
  void applyDatabaseDimStyle(OdDbDatabase* database);
  // DIMLTYPE, DIMLTEX1, DIMLTEX2; when null, the style record's own value (null when the style
  // does not open).
  OdDbObjectId effectiveDimLinetype() const;
  OdDbObjectId effectiveExt1Linetype() const;
  OdDbObjectId effectiveExt2Linetype() const;

  // --- The block ---

  OdDbObjectId dimBlockId() const;
  // A non-null id releases the in-memory block.
  void setDimBlockId(const OdDbObjectId& blockId, bool own = true);
  // The block placement: planeToWorld(normal) x translation(insertion x, y, elevation) x
  // scaling x rotation.
  OdGeMatrix3d blockTransform() const;
  // Puts the block at the identity placement (after a rebuild that drew in place).
  void resetBlockInsertion();
  // For write: the own block (un-erased when erased), else a new "*D" block that becomes the
  // own one; otherwise the block as it is (null for none). OdError_NotThatKindOfClass when the
  // id names no block.
  OdSmartPtr<OdDbObject> dimBlock(OdDb::OpenMode mode = OdDb::kForRead);
  // A block record in no database for a dimension in no database (clears its block id there).
  void setInMemoryDimBlock(OdDbBlockTableRecord* block);
  // Gives the target (open for write) a copy of the dimension's "TEXT" field with copies of its
  // child fields, replacing the target's own; OdError 5 when the dimension has no such field.
  void copyTextFieldTo(OdDbObject* target);
  // Whether the dimension's layer is named exactly "*ADSK_CONSTRAINTS".
  bool isOnConstraintsLayer() const;
  // Unless on the constraints layer: moves an in-memory block of a new dimension into the
  // database, then, when open for write with `forceUpdate` or marked modified (not undoing, not
  // erased), gives a null style the database's current one and asks the recompute extension of
  // the class for a rebuild; nothing more without one.
  void recomputeDimBlock(bool forceUpdate = true);
  // The recompute extension attached to the dimension's class; null when none is.
  OdSmartPtr<OdDbDimensionRecomputePE> recomputePE() const;

  // --- Dimension variables ---

  // The effective value of each of the 78 variables (the override, else the style's) and the
  // setter that checks it (unless undoing) and writes the override; the style is never touched.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  virtual ODDB_DIM_VAR_VALUE(kind) accessor() const;                                               \
  virtual void set##key(ODDB_DIM_VAR_PARAM(kind) value);
#include "database/core/symboltables/OdDimVars.def"

  // Fills the record (open for write) with the dimension's effective variables.
  void getDimstyleData(OdDbDimStyleTableRecord* record) const;
  // Makes the overrides express the record relative to the dimension's style.
  void setDimstyleData(const OdDbDimStyleTableRecord* record);
  // DIMTFILL, with DIMTFILLCLR copied into `color`.
  OdInt16 textFillSettings(OdCmColor& color) const;
  bool dimfxlonValue() const;
  double dimfxlValue() const;
  bool isArrowFirstFlipped() const;
  bool isArrowSecondFlipped() const;
  void setArrowFirstIsFlipped(bool flipped);
  void setArrowSecondIsFlipped(bool flipped);
  // Gives a dimension whose style is null or erased the database's current style and its
  // header variables as overrides.
  void ensureDimensionStyle();

  // --- Settings kept only in "ACAD_DSTYLE_*" extended data (absent: off, 0, empty) ---

  bool inspectionOn() const;
  OdInt32 inspectionFlags() const;
  OdString inspectionLabel() const;
  OdString inspectionRate() const;
  // The jog of a linear dimension: flags bit 1 "has a jog", bit 2 "position set".
  bool hasJog() const;
  OdGePoint3d jogPosition() const;
  // Sets the "position set" bit (flags 3 when there were none) and the position.
  void setJogPosition(const OdGePoint3d& position);
  double jogHeightFactor() const;
  // The linear kinds' names of the jog.
  bool jagEnabled() const {
    return hasJog();
  }
  OdGePoint3d jagLocation() const {
    return jogPosition();
  }
  void setJagLocation(const OdGePoint3d& position) {
    setJogPosition(position);
  }
  bool angularExtensionOn() const;
  bool radialExtensionOn() const;
  double radialExtensionStart() const;
  double radialExtensionEnd() const;
  // The dimension's own DIMTALN setting, else its style's; false without either.
  bool dimtaln() const;

  // --- Filing ---

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

  // --- Drawing and geometry ---

  bool isPlanar() const override;
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

protected:
  explicit OdDbDimension(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;

public:
  // Close: a new or modified dimension with an effective DIMSCALE of 0 gets a 1.0 override, is
  // rebuilt (not on the constraints layer) and, when new or un-erased, becomes a persistent
  // reactor of its style; an erased one leaves its style's reactors.
  void handleClose() override;
  // A change of the dimension's style variables reaches the dimension's watcher extension (a
  // style that changes no graphics reports through onModified).
  void onModifiedGraphics(const OdDbObject* object) override;
  void onModified(const OdDbObject* object) override;
  // A deep clone of objects keeps its own block only when the source owned it and it was cloned
  // with it; otherwise the clone is marked modified and builds one of its own at its close.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;
  // A write-block clone into a database that already has a block of the source block's name gets
  // no block (own block set), so that it builds its own.
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;

private:
  // Draws the block of the scale data (or the entity's); a dimension without one is rebuilt
  // first when `rebuild` allows.
  void drawBlock(OdGiGeometry& geometry, const OdDbDimensionObjectContextData* context = nullptr,
                 bool rebuild = true) const;
  void notifyStyleChange(const OdDbObject* object);
  // Moves the jog position of a dimension with a jog by the matrix.
  void transformJogBy(const OdGeMatrix3d& transform);
};
using OdDbDimensionPtr = OdSmartPtr<OdDbDimension>;

// Attach the dimension's watcher (a style change opens the dimension for write) to
// OdDbDimension as its OdDbEvalWatcherPE, and detach it again.
void oddbAttachDimensionWatcher();
void oddbDetachDimensionWatcher();
// Install and remove the release conversion of dimension styles (their "ACAD_DSTYLE_*"
// applications and round-trip entries).
void oddbAttachDimStyleConversion();
void oddbDetachDimStyleConversion();

// The value item after the first marker (a 1070 item) of that number in an application's
// extended-data section (starting with its 1001 item); null when absent. OdError 68 when a marker
// item is no 16-bit integer.
OdSmartPtr<OdResBuf> oddbDimXDataValue(const OdSmartPtr<OdResBuf>& section, int marker);

// The jog height factor of the style's "ACAD_DSTYLE_DIMJAG" data, 1.5 when absent or about 0;
// its DIMTALN of "ACAD_DSTYLE_DIMTALN", false when absent (read gate on the style).
double oddbDimStyleJogHeightFactor(const OdDbObject* style);
bool oddbDimStyleDimtaln(const OdDbObject* style);

// The "ACAD_DSTYLE_*" applications that carry newer variables through files of older releases.
enum class OdDbDimXDataApp : OdUInt8 {
  kExtEnabled,   // DIMFXLON, marker 383
  kExtLength,    // DIMFXL, 378
  kLinetype,     // DIMLTYPE, 380
  kExt1Linetype, // DIMLTEX1, 381
  kExt2Linetype, // DIMLTEX2, 382
  kArcSymbol,    // DIMARCSYM, 379
  kJogAngle,     // DIMJOGANG, 384
  kTextFill,     // DIMTFILL 376 and, for a fill of 2, DIMTFILLCLR 377 (24-byte value)
  kFlipArrow,    // the arrow flips: 385 (always 0) and 386 in a second application (dimension)
};
// Writes the application's section on a dimension or a dimension style in a database: a
// dimension when its value differs from its style's (always without a style), a style when its
// value is not the default. Nothing for another owner.
void oddbWriteDimXData(OdDbObject* owner, OdDbDimXDataApp app);
// Takes the application's value back into the owner's variable (a dimension checks the groups)
// and leaves only the name in its section; a value too short for the fill colour leaves
// DIMTFILLCLR as it is.
void oddbReadDimXData(OdDbObject* owner, OdDbDimXDataApp app);
// The text-fill application of either owner.
void oddbWriteDimTextFillXData(OdDbObject* owner);
void oddbReadDimTextFillXData(OdDbObject* owner);

// Whether one of the object's persistent reactors is an associative dependency (or a proxy of
// one).
bool oddbHasAssocDependency(const OdDbObject* object);

// The record of that name in the database's dimension style table; null when absent.
OdDbObjectId oddbDimStyleIdByName(OdDbDatabase* database, const OdString& name);

#define OD_DB_DECLARE_DIMENSION_CLASS(ClassName)                                                   \
  OD_DB_DECLARE_CLASS(ClassName)                                                                   \
                                                                                                   \
protected:                                                                                         \
  explicit ClassName(OdDbObjectImpl* impl) noexcept : OdDbDimension(impl) {}                       \
                                                                                                   \
public:

#define OD_DB_DIMENSION_POINT(getter, setter)                                                      \
  OdGePoint3d getter() const;                                                                      \
  void setter(const OdGePoint3d& point);

// Aligned: the distance between the two extension-line origins (13, 14); the definition point
// is the dimension line location.
class OdDbAlignedDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbAlignedDimension)
  OD_DB_DIMENSION_POINT(firstExtensionOrigin, setFirstExtensionOrigin)
  OD_DB_DIMENSION_POINT(secondExtensionOrigin, setSecondExtensionOrigin)
  OD_DB_DIMENSION_POINT(dimensionLineLocation, setDimensionLineLocation)
  double obliqueAngle() const;
  void setObliqueAngle(double angle);
};
using OdDbAlignedDimensionPtr = OdSmartPtr<OdDbAlignedDimension>;

// Rotated: as aligned, measured along the rotation angle (50).
class OdDbRotatedDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbRotatedDimension)
  OD_DB_DIMENSION_POINT(firstExtensionOrigin, setFirstExtensionOrigin)
  OD_DB_DIMENSION_POINT(secondExtensionOrigin, setSecondExtensionOrigin)
  OD_DB_DIMENSION_POINT(dimensionLineLocation, setDimensionLineLocation)
  double obliqueAngle() const;
  void setObliqueAngle(double angle);
  double rotationAngle() const;
  void setRotationAngle(double angle);
};
using OdDbRotatedDimensionPtr = OdSmartPtr<OdDbRotatedDimension>;

// Three-point angular: extension-line origins (13, 14), vertex (15); the definition point is
// the arc location.
class OdDb3PointAngularDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDb3PointAngularDimension)
  OD_DB_DIMENSION_POINT(firstExtensionOrigin, setFirstExtensionOrigin)
  OD_DB_DIMENSION_POINT(secondExtensionOrigin, setSecondExtensionOrigin)
  OD_DB_DIMENSION_POINT(angleVertex, setAngleVertex)
  OD_DB_DIMENSION_POINT(arcLocation, setArcLocation)
};
using OdDb3PointAngularDimensionPtr = OdSmartPtr<OdDb3PointAngularDimension>;

// Two-line angular: the first line (13, 14), the second line (15, definition point) and the arc
// location (16; world coordinates in memory, the plane of the normal in files).
class OdDb2LineAngularDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDb2LineAngularDimension)
  OD_DB_DIMENSION_POINT(firstLineStart, setFirstLineStart)
  OD_DB_DIMENSION_POINT(firstLineEnd, setFirstLineEnd)
  OD_DB_DIMENSION_POINT(secondLineStart, setSecondLineStart)
  OD_DB_DIMENSION_POINT(secondLineEnd, setSecondLineEnd)
  OD_DB_DIMENSION_POINT(arcLocation, setArcLocation)
};
using OdDb2LineAngularDimensionPtr = OdSmartPtr<OdDb2LineAngularDimension>;

// Radial: centre (definition point), curve point (15), signed leader length (40).
class OdDbRadialDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbRadialDimension)
  OD_DB_DIMENSION_POINT(centre, setCentre)
  OD_DB_DIMENSION_POINT(curvePoint, setCurvePoint)
  double leaderExtent() const;
  void setLeaderExtent(double length);
};
using OdDbRadialDimensionPtr = OdSmartPtr<OdDbRadialDimension>;

// Diametric: curve point (15), opposite point (definition point), signed leader length (40).
class OdDbDiametricDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbDiametricDimension)
  OD_DB_DIMENSION_POINT(curvePoint, setCurvePoint)
  OD_DB_DIMENSION_POINT(oppositeCurvePoint, setOppositeCurvePoint)
  double leaderExtent() const;
  void setLeaderExtent(double length);
};
using OdDbDiametricDimensionPtr = OdSmartPtr<OdDbDiametricDimension>;

// Ordinate: origin (definition point), feature location (13), leader end (14); X or Y by the
// X-type flag (group 70 bit 64).
class OdDbOrdinateDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbOrdinateDimension)
  OD_DB_DIMENSION_POINT(ordinateOrigin, setOrdinateOrigin)
  OD_DB_DIMENSION_POINT(featureLocation, setFeatureLocation)
  OD_DB_DIMENSION_POINT(leaderEnd, setLeaderEnd)
  bool measuresXAxis() const;
  void setMeasureXAxis();
  void setMeasureYAxis();
};
using OdDbOrdinateDimensionPtr = OdSmartPtr<OdDbOrdinateDimension>;

// Arc length: the arc point (first field, mirrored into the definition point), extension-line
// origins (13, 14), arc centre (15), partial flag and parameters (70, 40, 41), leader flag and
// points (71, 16, 17). Registered as "AcDbArcDimension" / "ARC_DIMENSION".
class OdDbArcDimension : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbArcDimension)
  // OdError 312 when registered already; unregistering 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  OD_DB_DIMENSION_POINT(arcLocation, setArcLocation)
  OD_DB_DIMENSION_POINT(firstExtensionOrigin, setFirstExtensionOrigin)
  OD_DB_DIMENSION_POINT(secondExtensionOrigin, setSecondExtensionOrigin)
  OD_DB_DIMENSION_POINT(arcCentre, setArcCentre)
  OD_DB_DIMENSION_POINT(leader1Point, setLeader1Point)
  OD_DB_DIMENSION_POINT(leader2Point, setLeader2Point)
  bool partialArc() const;
  void setPartialArc(bool partial);
  double arcStartParameter() const;
  void setArcStartParameter(double parameter);
  double arcEndParameter() const;
  void setArcEndParameter(double parameter);
  bool leaderShown() const;
  void setLeaderShown(bool shown);
  // DIMARCSYM of this dimension.
  OdInt16 arcSymbolKind() const;
};
using OdDbArcDimensionPtr = OdSmartPtr<OdDbArcDimension>;

// Jogged radius: the true centre (first field, mirrored into the definition point), curve point
// (15), displayed centre (13) and jog location (14). Registered as "AcDbRadialDimensionLarge" /
// "LARGE_RADIAL_DIMENSION".
class OdDbRadialDimensionLarge : public OdDbDimension {
  OD_DB_DECLARE_DIMENSION_CLASS(OdDbRadialDimensionLarge)
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  OD_DB_DIMENSION_POINT(curvePoint, setCurvePoint)
  OD_DB_DIMENSION_POINT(displayedCentre, setDisplayedCentre)
  OD_DB_DIMENSION_POINT(jogLocation, setJogLocation)
  OD_DB_DIMENSION_POINT(largeRadiusCentre, setLargeRadiusCentre)
  // DIMJOGANG of this dimension.
  double jogLineAngle() const;
  bool extensionArcEnabled() const;
  double extensionArcStart() const;
  double extensionArcEnd() const;
};
using OdDbRadialDimensionLargePtr = OdSmartPtr<OdDbRadialDimensionLarge>;

#undef OD_DB_DIMENSION_POINT
#undef OD_DB_DECLARE_DIMENSION_CLASS
