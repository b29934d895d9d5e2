#pragma once
// Block references and the marker entities of block definitions and entity sequences.
//
// OdDbBlockReference places a block definition at a position (kept in world coordinates, filed
// in the object coordinate system of the normal) with three scale factors (negative ones mirror),
// a rotation about the normal in [0, 2π] (exactly 2π is kept) and a normal. Its block transform
// maps block coordinates to world coordinates.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGeScale3d.h"

class OdDbAttribute;
class OdGeMatrix3d;

// The start of a block definition's entities, owned by its block record. Its files carry the
// record's header data: in DWG the record's name (an anonymous one read back into the record),
// in DXF and R12 DXF the name, flags, base point, path and description. Reading DXF repairs an
// empty name and creates a record the block table lacks.
class OdDbBlockBegin : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbBlockBegin)

public:
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // OdError_NotThatKindOfClass for an owner that is not a block record.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The object's reading without the entity's model-space owner: the block record a DXF loader
  // found by name stays the owner.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  // A block begin whose record does not open erases itself: 88.
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbBlockBegin(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbBlockBeginPtr = OdSmartPtr<OdDbBlockBegin>;

// The end of a block definition's entities ("AcDbBlockEnd").
class OdDbBlockEnd : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbBlockEnd)

public:
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbBlockEnd(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbBlockEndPtr = OdSmartPtr<OdDbBlockEnd>;

// The entity that closes the owned list of a polyline, mesh or block reference ("SEQEND").
class OdDbSequenceEnd : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbSequenceEnd)

public:
  // After a bag filer's reading, the vertices of an owning 2D polyline that have no widths take
  // its default widths.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // The common data; a bag filer adds group -2 with the owner's id.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The common data; group -2 names the owner.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // A SEQEND goes with its owner only: erasing it alone answers 116 (undo may).
  OdResult handleErase(bool erasing) override;

protected:
  explicit OdDbSequenceEnd(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbSequenceEndPtr = OdSmartPtr<OdDbSequenceEnd>;

class OdDbBlockReference : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbBlockReference)

public:
  // Getters pass the read gate, setters the write gate.
  OdDbObjectId blockTableRecord() const;
  // A reference in a database leaves the old block's list of references and joins the new one's.
  virtual void setBlockTableRecord(const OdDbObjectId& blockId);
  virtual OdGePoint3d position() const;
  virtual void setPosition(const OdGePoint3d& position);
  OdGeScale3d scaleFactors() const;
  // Each factor needs 1e-15 < |f| < 1e99, else OdError 5; a block that must scale uniformly
  // refuses other factors with OdError 137.
  virtual void setScaleFactors(const OdGeScale3d& scale);
  double rotation() const;
  // Normalised: |angle| > 1e15 becomes 0, above 2π fmod(angle, 2π), below 0 fmod(angle, 2π) + 2π.
  // OdError 5 (nothing changed) for a value that is not finite.
  virtual void setRotation(double angle);
  OdGeVector3d normal() const;
  // The position keeps its coordinates in the object coordinate system. A zero vector throws
  // OdError 5 and changes nothing.
  virtual void setNormal(const OdGeVector3d& normal);
  // Rotation(rotation about the normal) × PlaneToWorld(normal) × Scaling(scale), translated to
  // the position, then × Translation(−base point of the block).
  OdGeMatrix3d blockTransform() const;
  // Position, scale, rotation and normal from the matrix: 5 when it is not scaled orthogonal, 137
  // when the block must scale uniformly and the matrix does not.
  virtual OdResult setBlockTransform(const OdGeMatrix3d& transform);
  // The reference takes ownership of the attribute and closes the list with a SEQEND. Its id;
  // the null id for a reference not in a database (the attribute follows it in).
  OdDbObjectId appendAttribute(OdDbAttribute* attribute);
  // The attributes in list order, erased ones skipped.
  OdDbObjectIteratorPtr attributeIterator() const;
  // false.
  virtual bool reservedQuery() const;
  // Explodes into the owner block: 138 when not in a database, 4 for non-uniform scale, 187 for
  // an owner that is no block.
  virtual OdResult explodeToOwnerSpace() const;

  // The plane of the block transform's X and Y axes; 4 without a block record.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  // null → OdError 20; the same class: the entity's copy and the placement; another block
  // reference class: its entity data and placement; anything else OdError 39.
  void copyFromObject(const OdRxObject* source) override;
  // After a change: attributes get their SEQEND (not while the database loads) and a reference
  // that is not in its block's list of references joins it.
  void handleClose() override;
  // A block reference of the same block that takes the id takes the place in the block's list of
  // references; for any other object the id leaves the list.
  void handOverDataTo(OdDbObject* newObject) override;

  // Filing. DWG: the insertion point in the object coordinate system of the normal, the scale
  // (packed by a file's bit stream from AC1500 on), rotation, normal, block record, and the
  // attributes with their SEQEND. DXF: "AcDbBlockReference" with 66, 2, 10, 41-43, 50, 210.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // The reference, then (file filers) its attributes and SEQEND.
  void writeDxf(OdDbDxfFiler* filer) const override;
  // The reference, then the ATTRIB entities that follow it up to their SEQEND (OdError 69 when
  // the next group is not 0).
  OdResult readDxf(OdDbDxfFiler* filer) override;

  // Clones the block's entities into the block record, placed by the block transform: 153 for a
  // block that cannot be exploded or a placement that fails. Entities that take no transform
  // are exploded, or kept in a new "*E" block inserted with the transform.
  OdResult explodeToBlock(OdDbBlockTableRecord* block, OdDbObjectIdArray* ids = nullptr) override;
  // The block's geometry, and the attributes as texts (invisible by ATTMODE); always 0.
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

protected:
  explicit OdDbBlockReference(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // An annotative block draws per viewport (world drawing only for extents).
  // The entity's flags with the compound-object flag: what the block holds takes the
  // reference's traits by block.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // The block's entities placed by the block transform, without attributes: 153 for a block
  // that cannot be exploded or cannot be opened.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;

  // 137 for a matrix that is not uniformly scaled orthogonal. Factors within 1e-8 of 1 become 1;
  // a mirror negates the X factor and turns the rotation by π.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 5 for a matrix that is not scaled orthogonal, 137 for one not uniformly so; else a copy with
  // setBlockTransform(transform × blockTransform()).
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
  // The block record's extents mapped by the block transform; 35 for a block without extents;
  // the entity default without a block record.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The block transform.
  OdResult subSubentityQuery20(OdGeMatrix3d& transform) const override;
  // The nesting path names the entity: 5 without a path, OdError 28 for an empty one, 21 for a
  // null first id; a first entity that is no block reference answers for itself, else 5.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  // 5 for an empty path, 21 for a null first id; this reference with sub-entity type 0 appends
  // the path's index (when not 0); another block reference 25; other entities answer.
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbBlockReferencePtr = OdSmartPtr<OdDbBlockReference>;

// The array insert: the block of a reference shown in rows and columns, spaced along the
// reference's own x (columns) and y (rows) axes. A count below 1 is drawn as 1 and is an audit
// error. It never explodes into separate references.
class OdDbMInsertBlock : public OdDbBlockReference {
  OD_DB_DECLARE_CLASS(OdDbMInsertBlock)

public:
  OdInt16 rows() const;
  void setRows(OdInt16 rows);
  OdInt16 columns() const;
  void setColumns(OdInt16 columns);
  double rowSpacing() const;
  void setRowSpacing(double spacing);
  double columnSpacing() const;
  void setColumnSpacing(double spacing);

  // 153.
  OdResult explodeToBlock(OdDbBlockTableRecord* block, OdDbObjectIdArray* ids = nullptr) override;
  // The reference's fields, then columns, rows (BS), column and row spacing (BD).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbMInsertBlock" in place of the reference's groups; 70 and 71 always written.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbMInsertBlock(OdDbObjectImpl* impl) noexcept : OdDbBlockReference(impl) {}

  // Every element through the block transform; the block steps are the spacings divided by the
  // scale factors. An array of more than 65,536 copies draws its outline and every n-th row and
  // column (the last ones too), at most about that many copies; the regeneration's abort stops it.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // One copy's extents at the array's four corners.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The reference's transform; the spacings follow its scale.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbMInsertBlockPtr = OdSmartPtr<OdDbMInsertBlock>;

// Position, scale, rotation and normal of a placing matrix (of a block reference or of other
// entities that place blocks): normal = Z/|Z|; Q = WorldToPlane(normal) × M; the scale is the
// lengths of Q's axes (x negated when det(Q) ≤ 0); rotation = atan2(Q[1][0], Q[0][0]) in
// [0, 2π); position = M's origin.
void decomposeBlockMatrix(const OdGeMatrix3d& transform, OdGePoint3d& position, OdGeScale3d& scale,
                          double& rotation, OdGeVector3d& normal);
