#pragma once
// Implementations of the dimension entities.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/dimensions/DimStyleRef.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDimension;
class OdDbDimensionObjectContextData;
class OdDbDimStyleTableRecord;
class OdDbObject;
class OdGeMatrix3d;

// The data every dimension keeps. Points: the definition point in world coordinates, the text
// position and the block insertion point in the plane of the normal (z of the text position is
// the elevation); the three kind points (DXF 13, 14, 15) and the arc location (16, two-line
// angular) in world coordinates.
struct OdDbDimensionValues {
  // The flags of DXF group 70 besides the type code.
  enum TypeFlags : OdUInt8 {
    kOwnBlock = 0x20,
    kOrdinateX = 0x40,
    kUserPositioned = 0x80,
  };

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_arcPoint;
  OdDbObjectId m_dimBlockId;
  OdGePoint3d m_dimLinePoint;
  OdGePoint3d m_textPosition;
  OdGePoint2d m_cloneInsertionPoint;
  // Own block, ordinate X type and user-positioned text (TypeFlags); the own block by default.
  OdUInt8 m_typeFlags = kOwnBlock;
  OdString m_dimensionText;
  OdGePoint3d m_definitionPoints[3];
  double m_leaderLength = 0.0;
  double m_rotation = 0.0;
  double m_obliqueAngle = 0.0;
  double m_textRotation = 0.0;
  // The rotation of the block placement (DXF 54).
  double m_group54Value = 0.0;
  double m_horizontalRotation = 0.0;
  double m_blockScale[3] = {1.0, 1.0, 1.0};
  // The value of the last recompute; negative while none is known.
  double m_measurement = -1.0;
  OdInt32 m_lineSpacingStyle = 1;
  double m_lineSpacingFactor = 1.0;
  OdInt32 m_attachment = 5;
  bool m_firstArrowFlipped = false;
  bool m_secondArrowFlipped = false;
  // Bit 64 of the DWG flags byte, kept as read.
  bool m_dwgFlag64 = false;
  // DWG and DXF (280) of release 2010 and later: kept and written back.
  OdUInt8 m_dimVersion = 0;
};

class OdDbDimensionImpl : public DimStyleRef<OdDbEntityImpl>, public OdDbDimensionValues {
public:
  // The dimension-type value of DXF group 70.
  enum DimensionType : OdUInt8 {
    kRotated = 0,
    kAligned = 1,
    kTwoLineAngular = 2,
    kDiametric = 3,
    kRadial = 4,
    kThreePointAngular = 5,
    kOrdinate = 6,
    kArcLength = 8,
    kJoggedRadius = 9,
  };

  static OdDbDimensionImpl* getImpl(const OdDbDimension* dimension);

  virtual OdUInt8 dimensionType() const = 0;

  // The kind of a DXF record a read took (the type bits of its first group 70 in "AcDbDimension";
  // 0 without one). With m_stopAtOtherKind set, a read of release 13 on whose kind is not
  // dimensionType() stops after that subclass with eWrongObjectType: the record is another
  // class's to read (the loader's reading by the likely kind).
  OdUInt8 m_dxfKindRead = 0;
  bool m_stopAtOtherKind = false;

  // Up to release 14: arrowhead overrides by name (5, 6, 7), DIMUNIT (270) and DIMFIT (287) for
  // the overrides that release cannot hold, an angular dimension without the DIMADEC and DIMAZIN
  // a load takes from DIMDEC and DIMZIN; 2000 and 2004: the "ACAD_DSTYLE_*" applications; up
  // to 2010 a text without its strike-through codes (the full text in the round-trip xrecord);
  // up to 2007 a constraint dimension goes invisible. The modified mark is clear afterwards.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The forms above back into the current variables, text and visibility (and removed); an
  // angular dimension of release 14 or older takes DIMADEC and DIMAZIN from DIMDEC and DIMZIN;
  // the narrow text of a DWG before 2007 is decoded; a dimension without a block gets one.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Whether the extended data holds an entry of an application other than ACAD.
  bool hasOtherThanAcadXData() const;
  // The user text read from a DWG file before 2007 as wide text, in the fonts of the effective
  // DIMTXSTY (the standard text style when it is null).
  void decodeUserText(const OdDbDimension* dimension);

  const OdGeVector3d& normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& normal) { m_normal = normal; }
  // The point that fixes where the arc of a two-line angular dimension lies, in world
  // coordinates.
  const OdGePoint3d& arcPoint() const { return m_arcPoint; }
  void setArcPoint(const OdGePoint3d& point) { m_arcPoint = point; }

  const OdDbObjectId& dimBlockId() const { return m_dimBlockId; }
  // A non-null id releases the in-memory block.
  void setDimBlockId(const OdDbObjectId& blockId);
  // The definition point (DXF 10).
  const OdGePoint3d& dimLinePoint() const { return m_dimLinePoint; }
  void setDimLinePoint(const OdGePoint3d& point) { m_dimLinePoint = point; }
  // The text midpoint (DXF 11) in the plane of the normal, the elevation as z.
  const OdGePoint3d& textPosition() const { return m_textPosition; }
  void setTextPosition(const OdGePoint3d& point) { m_textPosition = point; }
  // The block insertion point in the plane of the normal (DXF 12 as a world point).
  const OdGePoint2d& cloneInsertionPoint() const { return m_cloneInsertionPoint; }
  void setCloneInsertionPoint(const OdGePoint2d& point) { m_cloneInsertionPoint = point; }
  // Bits 0x20, 0x40 and 0x80 of DXF group 70.
  OdUInt8 typeFlags() const { return m_typeFlags; }
  void setTypeFlags(OdUInt8 flags) { m_typeFlags = OdUInt8(flags & 0xE0); }
  bool isOwnBlock() const { return (m_typeFlags & kOwnBlock) != 0; }
  void setOwnBlock(bool own) { setFlag(kOwnBlock, own); }
  bool isOrdinateX() const { return (m_typeFlags & kOrdinateX) != 0; }
  void setOrdinateX(bool xType) { setFlag(kOrdinateX, xType); }
  bool isUserPositioned() const { return (m_typeFlags & kUserPositioned) != 0; }
  void setUserPositioned(bool user) { setFlag(kUserPositioned, user); }
  const OdString& dimensionText() const { return m_dimensionText; }
  void setDimensionText(const OdString& text) { m_dimensionText = text; }
  // The points of the kind (DXF 13, 14, 15).
  const OdGePoint3d& definitionPoint(int index) const { return m_definitionPoints[index]; }
  void setDefinitionPoint(int index, const OdGePoint3d& point) {
    m_definitionPoints[index] = point;
  }
  double leaderLength() const { return m_leaderLength; }
  void setLeaderLength(double length) { m_leaderLength = length; }
  double rotation() const { return m_rotation; }
  void setRotation(double angle) { m_rotation = angle; }
  double obliqueAngle() const { return m_obliqueAngle; }
  void setObliqueAngle(double angle) { m_obliqueAngle = angle; }
  double textRotation() const { return m_textRotation; }
  void setTextRotation(double angle) { m_textRotation = angle; }
  // The rotation of the block placement (DXF 54).
  double group54Value() const { return m_group54Value; }
  void setGroup54Value(double value) { m_group54Value = value; }
  double horizontalRotation() const { return m_horizontalRotation; }
  void setHorizontalRotation(double angle) { m_horizontalRotation = angle; }
  const OdDbObjectId& dimStyleId() const { return m_dimStyleId; }
  void setDimStyleId(const OdDbObjectId& styleId) { m_dimStyleId = styleId; }

  // planeToWorld(normal) x translation(insertion x, y, text z) x scaling x rotation; a rotation
  // beyond 1e10 counts 0.
  OdGeMatrix3d blockTransform() const;

  // The block of a dimension outside a database; setting one there clears the block id.
  const OdRxObjectPtr& inMemoryBlock() const { return m_inMemoryBlock; }
  void setInMemoryBlock(const OdRxObjectPtr& block);

  // The block drawing uses: the block of the id (opened for read), else the in-memory block.
  OdRxObjectPtr blockForDrawing() const;
  // The same for the data of one annotation scale (its block id, else its in-memory block);
  // without data, blockForDrawing.
  OdRxObjectPtr blockForContext(const OdDbDimensionObjectContextData* context) const;

  // The dimension's data of the current annotation scale, null when it has none;
  // OdError_NotThatKindOfClass when the data there is of another class.
  static OdSmartPtr<OdDbDimensionObjectContextData> currentContext(const OdDbDimension* dimension);
  // The current data when it is not the default one (its values then stand for the entity's).
  static OdSmartPtr<OdDbDimensionObjectContextData>
  nonDefaultContext(const OdDbDimension* dimension);

  // Transforms the data: the normal, the definition point, the text position (in the plane),
  // the block placement of a dimension in no database, and the kind's points. `copy` is set for
  // a transformed copy (radial, diametric and ordinate kinds then turn the horizontal direction).
  OdResult transformBy(const OdGeMatrix3d& transform, bool copy);

  // The entity and style-link audit, then the angles beyond 1e10 ("Set to 0") and the effective
  // text style ("Set to Default"); a style repaired by the link audit gets the header's
  // variables as overrides.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // Moves the definition point into the plane of the normal at the elevation and gives the text
  // position that elevation; the kinds move their own points the same way.
  virtual void moveToElevation(double elevation, const OdGeMatrix3d& worldToPlane,
                               const OdGeMatrix3d& planeToWorld);

  // Sets the style by name in the dimension's database (null when none has it); OdError 122
  // without a database.
  void setDimensionStyleByName(const OdString& name, OdDbDatabase* database);
  // The name of the record the style id refers to; empty for a null id or one that opens nothing.
  OdString dimensionStyleName() const;

private:
  // DIMADEC from an overridden DIMDEC and DIMAZIN from a DIMZIN above 3, unless overridden.
  void takeAngularFromLinear(OdDbDimension* dimension);
  // The inverse for a save up to release 14: the overrides of DIMADEC and DIMAZIN that loading
  // would take from DIMDEC and DIMZIN again are removed, so the file holds what it was read with.
  void dropAngularTakenFromLinear(OdDbDimension* dimension);
  // The strike-through text and the visibility of a constraint dimension from the round-trip
  // xrecord, which is then erased (an entry of another kind stays).
  void restoreFromRoundTripRecord(OdDbDimension* dimension, int release);
  void setFlag(OdUInt8 flag, bool on) {
    m_typeFlags = OdUInt8(on ? (m_typeFlags | flag) : (m_typeFlags & ~flag));
  }

  OdRxObjectPtr m_inMemoryBlock;
};

// Rebuilds, for drawing, a dimension that has no block: one open for write at once; one open for
// read in a database that is not loading is upgraded, marked modified and downgraded again, so
// that its close rebuilds it. Nothing without the recompute extension.
void oddbRebuildDimensionForDrawing(const OdDbDimension* dimension);

// A new style record in no database holding the header's dimension variables.
OdSmartPtr<OdDbDimStyleTableRecord> oddbHeaderDimStyleRecord(OdDbDatabase* database);

// The two-line angular arc location from the plane of the normal to world coordinates, unless
// the normal is (0, 0, 1) within the global tolerance (files keep it in the plane).
void oddbR12ArcPointToWorld(OdDbDimensionImpl* impl);

#define OD_DB_DECLARE_DIMENSION_IMPL(ImplClass, type)                                              \
  class ImplClass : public OdDbDimensionImpl {                                                     \
  public:                                                                                          \
    OdUInt8 dimensionType() const override { return type; }                                        \
  };

OD_DB_DECLARE_DIMENSION_IMPL(OdDbOrdinateDimensionImpl, kOrdinate)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRotatedDimensionImpl, kRotated)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbAlignedDimensionImpl, kAligned)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb3PointAngularDimensionImpl, kThreePointAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb2LineAngularDimensionImpl, kTwoLineAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRadialDimensionImpl, kRadial)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbDiametricDimensionImpl, kDiametric)

// The arc point is kept in the arc location field; the extension origins and the arc centre in
// the kind points 0, 1 and 2.
class OdDbArcDimensionImpl : public OdDbDimensionImpl {
public:
  OdUInt8 dimensionType() const override { return kArcLength; }
  // Exploded into an anonymous block up to release 12, and for release 14 ASCII DXF.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The graphics read with the dimension while its block has not been rebuilt.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;
  bool m_partial = false;
  double m_startParameter = 0.0;
  double m_endParameter = 0.0;
  bool m_leaderShown = false;
  OdGePoint3d m_leader1;
  OdGePoint3d m_leader2;
};

// The centre is kept in the arc location field; displayed centre, jog location and curve point
// in the kind points 0, 1 and 2.
class OdDbRadialDimensionLargeImpl : public OdDbDimensionImpl {
public:
  OdUInt8 dimensionType() const override { return kJoggedRadius; }
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;
};

#undef OD_DB_DECLARE_DIMENSION_IMPL
