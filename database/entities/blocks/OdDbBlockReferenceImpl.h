#pragma once
// Implementations of block references and marker entities.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/polylines/OdEntitySeqEndContainer.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdString.h"

class OdDbBlockReference;
class OdDbDxfFiler;
class OdDbObjectContextData;
class OdGeMatrix3d;
class OdGiCommonDraw;
class OdGiGeometry;

class OdDbBlockBeginImpl : public OdDbEntityImpl {
public:
  OdString blockBeginName() const override { return m_name; }

  OdString m_name; // empty at construction
};

OD_DB_DECLARE_LEAST_IMPL(OdDbBlockEndImpl, OdDbEntityImpl)

class OdDbSequenceEndImpl : public OdDbEntityImpl {
public:
  // The common conversion, then the entity goes back from a per-scale layer.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};

// The container part holds the attributes; the entity part is the object's implementation.
class OdDbBlockReferenceImpl : public OdEntitySeqEndContainer, public OdDbEntityImpl {
public:
  static OdDbBlockReferenceImpl* getImpl(const OdDbBlockReference* reference);
  // The DXF records that follow the reference's own (OdDbBlockReference::readDxf): its attributes
  // and their SEQEND, read through the filer's controller.
  OdResult readDxfSequence(OdDbBlockReference* reference, OdDbDxfFiler* filer);
  // The block reference's part of a save that writes an annotative entity once per annotation
  // scale: the context joins the reference's annotation scales; each attribute with a context of
  // that scale makes it its default (a multi-line attribute is marked
  // "AcadMAttdefInAnnoBlockDecomposition" and listed for recomposition).
  static void applyScaleToAttributes(OdDbBlockReference* reference, OdDbObjectContextData* context);

  // --- container slots ---
  OdEntityContainer* entityContainer() override { return this; }
  OdDbObjectImpl* ownerImpl() const override { return const_cast<OdDbBlockReferenceImpl*>(this); }
  // Attributes only.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;
  // A SEQEND closes the list only while it holds attributes.
  bool needsSequenceEnd() const override { return hasAttributes(); }
  // The SEQEND of a resident reference that holds attributes; nothing otherwise.
  void ensureSequenceEnd() override;
  // Attributes held while the reference was not resident follow it, then the SEQEND is made.
  void makeDbResident() override;
  bool hasAttributes() const { return size() != 0 || hasPendingChain(); }
  // The close step of the list: one that holds attributes gets its SEQEND.
  void closeAttributes();
  // The attribute list and its SEQEND (of a reference in a database), the scale factors, then
  // the block record: an erased one is unerased, a missing one replaced by a block named
  // "$TD_AUDIT_GENERATED_(<handle>)" holding a text of that name (fix mode). In fix mode the
  // reference joins the block's list of references again.
  void audit(OdAuditInfo* auditInfo) override;
  // The array-insert counts and spacings of the R12 DXF reader: no effect here.
  virtual void setRowCount(OdUInt16 /*rows*/) {}
  virtual void setColumnCount(OdUInt16 /*columns*/) {}
  virtual void setRowSpacing(double /*spacing*/) {}
  virtual void setColumnSpacing(double /*spacing*/) {}
  // Factors with |f| <= 1e-15, |f| >= 1e99 or not a number become 1.0, reported (698/699) to the
  // audit info or, without one, as a warning.
  void validateScale(OdAuditInfo* auditInfo);

  // --- entity slots ---
  // The common entity audit, then audit(auditInfo).
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // The common conversion, then the attributes and SEQEND of a resident reference.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The common conversion; an R14 hatch kept as a reference becomes a hatch again, a
  // decomposed annotative entity is composed back; then the attributes, the annotation context
  // of an annotative block, and the block's list of references.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Rotation, position and scale from the context data.
  void takeFromContextData(const OdDbObjectContextData* context);
  // Whether the block record is annotative (false without one).
  bool isBlockAnnotative() const;
  // Pushes the spatial filter of the extension dictionary ("ACAD_FILTER" / "SPATIAL") onto the
  // geometry; true when a boundary was pushed (the caller pops it).
  bool pushSpatialClip(OdGiCommonDraw* draw, OdGiGeometry& geometry) const;
  // Draws the block through the block transform, then the attributes; `entity` is the
  // reference for viewport drawing and null for world drawing.
  void draw(OdGiCommonDraw* draw, OdGiGeometry& geometry, const OdDbBlockReference* entity) const;

  // The held block record, else the one the id opens (null without one; OdError 63 for another
  // class).
  OdSmartPtr<OdDbBlockTableRecord> blockRecord() const;
  // Steps 1 and 2 of the block transform: rotation, plane and scale, translated to the position.
  OdGeMatrix3d placement() const;
  // The same with the normal and the given values.
  OdGeMatrix3d placement(const OdGePoint3d& position, const OdGeScale3d& scale,
                         double rotation) const;

  // The position in the coordinate system of the normal, as filed: the point read last while it
  // still gives the position exactly (the conversion there and back may round), else converted.
  OdGePoint3d ocsPosition() const;
  // The position from a point in the coordinate system of the normal; the point is kept for
  // writing it again.
  void setOcsPosition(const OdGePoint3d& point);

  OdGePoint3d m_position; // world coordinates
  OdGePoint3d m_filedPosition;
  bool m_hasFiledPosition = false;
  OdGeScale3d m_scale;
  double m_rotation = 0.0;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  // The transient slots of the dynamic blocks, neither filed nor copied: the reference's
  // representation context, and for a reference outside a database its private copy of its block.
  const OdRxObjectPtr& representationContext() const { return m_pRepresentationContext; }
  void setRepresentationContext(OdRxObject* context) { m_pRepresentationContext = context; }
  const OdRxObjectPtr& privateBlock() const { return m_pPrivateBlock; }
  void setPrivateBlock(OdRxObject* block) { m_pPrivateBlock = block; }

  OdSmartPtr<OdDbBlockTableRecord> m_pHeldBlock; // used instead of opening m_blockRecordId
  OdDbObjectId m_blockRecordId;
  bool m_registered = false; // this id is in the block record's list of references
  OdRxObjectPtr m_pRepresentationContext;
  OdRxObjectPtr m_pPrivateBlock;
};

// The array: counts (0 at construction, drawn as 1) and spacings.
class OdDbMInsertBlockImpl : public OdDbBlockReferenceImpl {
public:
  // The reference's audit, then rows and columns below 1 (set to 1 in fix mode).
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdDbBlockReferenceImpl::audit;
  // The array groups of the reference's R12 DXF reader, stored unchecked.
  void setRowCount(OdUInt16 rows) override { m_rows = OdInt16(rows); }
  void setColumnCount(OdUInt16 columns) override { m_columns = OdInt16(columns); }
  void setRowSpacing(double spacing) override { m_rowSpacing = spacing; }
  void setColumnSpacing(double spacing) override { m_columnSpacing = spacing; }

  double m_rowSpacing = 0.0;
  double m_columnSpacing = 0.0;
  OdInt16 m_rows = 0;
  OdInt16 m_columns = 0;
};
