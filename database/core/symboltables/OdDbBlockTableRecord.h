#pragma once
// Block table records: block definitions. Model space, every paper-space layout and every block
// that block references insert (named, anonymous, external references) is one. A record owns an
// ordered list of entities, bracketed by a block begin and a block end entity that it owns but
// does not list; it keeps its base point, description, preview, layout, the block references
// that insert it, its insertion units and the explodable and scaling settings, and for an
// external reference its path and the drawing loaded for it.
//
// An anonymous block's name is kept twice: the base name ("*U") under which the table sorts it,
// and the full name getName returns: the base name followed by the record's position in the
// block table ("*U12").

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdBinaryData.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

class OdDbBlockTable;
class OdDbSortentsTable;
class OdGeExtents3d;
class OdGiPathNode;

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbBlockTableRecord)

public:
  // --- entities ---
  // Appends the entity (write gate; undo records the attribute-definition flag): OdError 20 for
  // null, 25 for a class a block does not take, 138 when a block not in a database already holds
  // entities, 31 when the entity belongs to another owner. Its id (null for a block not in a
  // database). An attribute definition flags the block (not a layout block).
  OdDbObjectId appendEntity(OdDbObject* entity);
  // Iterates the entities (read gate): an xref block with a loaded drawing walks that drawing's
  // model space; `sorted` asks for draw order: the order of the block's draw-order table when it
  // has one, else list order.
  OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true,
                                    bool sorted = false) const;
  // The draw-order table kept in the extension dictionary under "ACAD_SORTENTS", opened in the
  // mode; with `create` a missing one is made (the record is upgraded to write). Null when absent
  // and not asked for, or when the block is not in a database.
  OdSmartPtr<OdDbSortentsTable> getSortentsTable(OdDb::OpenMode mode = OdDb::kForRead,
                                                 bool create = false);
  // Outside loading, lets the draw-order table (when there is one) keep its moves as sort handles
  // and drop its cached order, so that the next use takes the block's entities as they are now.
  void refreshDrawOrderTable() const;
  // The block begin and end entities, created when missing (the record is upgraded to write);
  // null without a database. OdError_NotThatKindOfClass for an object of another class.
  OdDbObjectPtr openBlockBegin(OdDb::OpenMode mode = OdDb::kForRead);
  OdDbObjectPtr openBlockEnd(OdDb::OpenMode mode = OdDb::kForRead);
  // Empties the entity list (write gate); the entities are not touched.
  void removeAllEntityIds();
  // Takes the entity out of the list of a block that is not in a database (write gate), which
  // then no longer holds it; false when the block is in a database or does not hold it.
  bool removeTransientEntity(OdDbObject* entity);
  // Moves the entities of other blocks of the drawing here. 74 for a block not in a database;
  // 101 a non-entity, 62 not open for write, 122 not resident, 40 another database, 25 a
  // viewport or block begin/end, 131 owner not a block: the first failure changes nothing.
  OdResult assumeOwnershipOf(const OdArray<OdDbObjectId>& entitiesToMove);
  // Records the whole entity list for undo (opcode 5).
  void recordEntityListUndo();

  // --- settings ---
  OdDbObjectId getLayoutId() const;
  void setLayoutId(const OdDbObjectId& layoutId);
  bool isLayout() const;
  OdGePoint3d origin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdString comments() const;
  void setComments(const OdString& comments);
  // 0 any scaling, 1 uniform scaling only.
  OdUInt8 blockScaling() const;
  void setBlockScaling(OdUInt8 scaling);
  bool explodable() const;
  void setExplodable(bool explodable);
  OdInt16 blockInsertUnits() const;
  void setBlockInsertUnits(OdInt16 units);
  void getPreviewIcon(OdBinaryData& previewIcon) const;
  void setPreviewIcon(const OdBinaryData& previewIcon);
  // Flags of the record: anonymous (0x01), attribute definitions (0x02), xref (0x04), overlay
  // (0x08).
  bool isAnonymous() const;
  bool hasAttributeDefinitions() const;
  bool isFromExternalReference() const;
  bool isFromOverlayReference() const;
  // Stores the full name with undo (opcode 0).
  void setFullName(const OdString& fullName);

  // --- external references ---
  // The drawing loaded for an xref block; null when none is.
  OdDbDatabase* xrefDatabase() const;
  bool isUnloaded() const;
  void setIsUnloaded(bool unloaded);
  OdString pathName() const;
  // Write gate; a changed path clears the not-found state.
  void setPathName(const OdString& pathName);
  // Attaches the drawing (takes its base point and insertion units, marks the block resolved)
  // or, for null, detaches it.
  void setXrefDatabase(OdDbDatabase* database);
  // 0 not an xref, 2 unloaded, 1 resolved, 3 unreferenced, 4 file not found, 5 unresolved, tested
  // in that order.
  OdInt32 xrefStatus() const;
  // Loads the drawing of an xref that is neither unloaded, failed, missing nor resolved, through
  // the xref drawing loader (oddbSetXrefDrawingLoader) and answers its result; eOk for the
  // others. Without a loader such a block is marked as failed and not found, eOk.
  OdResult resolveXrefOnDemand();
  void getNestedXrefIds(OdArray<OdDbObjectId>& ids) const;
  void appendNestedXrefId(const OdDbObjectId& id);
  // False when the id is not in the list.
  bool removeNestedXrefId(const OdDbObjectId& id);
  void clearNestedXrefIds();

  // --- block references ---
  // The references inserting this block that are not erased; without `directOnly` also the
  // references of every block that contains one of them. `forceValidity` needs a database (122)
  // and completes a deferred load first.
  void getBlockReferenceIds(OdArray<OdDbObjectId>& ids, bool directOnly = true,
                            bool forceValidity = false);
  // Appends the id (duplicates allowed); false for the null id.
  bool addBlockReferenceId(const OdDbObjectId& id);
  // The id's first entry becomes null, so that positions stay; false when absent.
  bool removeBlockReferenceId(const OdDbObjectId& id);
  // Completes a deferred load of an R14 or older file first.
  bool hasBlockReferences() const;

  // --- loading ---
  // After a header or older-format load: the entity chain becomes the list, the entities
  // convert, the block begin is owned by this record, and an anonymous name carried by the block
  // begin is taken over.
  void completeOldFormatLoad(OdDb::SaveType format, OdDb::DwgVersion version);

  // --- object overrides ---
  // Extents of the entities relative to the base point: 35 for an empty block or one being
  // measured already (a block that contains itself).
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdGiDrawable* getDrawable() override { return this; }
  void copyFromObject(const OdRxObject* source) override;
  void handleClose() override;
  OdResult handleErase(bool erasing) override;
  void handOverDataTo(OdDbObject* newObject) override;
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void audit(OdAuditInfo* auditInfo) override;
  // Null for a record mapped already; overlays below an xref become one placeholder block of
  // the destination, and an xref block the destination holds already is reused.
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;

protected:
  explicit OdDbBlockTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}

  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

private:
  void moveEntitiesHere(const OdArray<OdDbObjectId>& entities,
                        const OdArray<OdDbObjectId>& oldBlocks);
};
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

// Whether the name is the model-space (paper-space) name of the file version, ignoring case:
// "*Model_Space" above 16, "$MODEL_SPACE" at 16 and below.
bool oddbIsModelSpaceName(const OdString& name, OdDb::DwgVersion version);
bool oddbIsPaperSpaceName(const OdString& name, OdDb::DwgVersion version);
// Splits a block name: `fullName` becomes the name and `name` its base name (an anonymous "*U12"
// gives "*U"; "*" alone becomes "*U"). False when a star name above version 16 has no number.
bool oddbSplitBlockName(OdString& name, OdString& fullName, OdDb::DwgVersion version);
// Whether a drawable containing the one being drawn (the path's first node) is the block.
bool oddbIsBlockInDrawablePath(const OdGiPathNode* path, const OdDbStub* blockId);
// Opens the block for write and removes the reference from its list.
void oddbRemoveBlockReferenceFromBlock(const OdDbObjectId& blockId, const OdDbObjectId& refId);
// Whether the object carries extended data of "AcadAnnotativeDecomposition",
// "AcadAnnotativeMTextDecomposition" or "AcadNonAnnoHatchDecomposition".
bool oddbGetDecompositionXData(const OdDbObject* object);

// The loader of xref drawings (installed by the database module): loads the drawing of the
// block's external reference, attaches it to the block and answers the result. The one hook of
// the on-demand load and of the undo that loads a block again (oddbLoadXrefBlock).
using OdDbXrefDrawingLoader = OdResult (*)(OdDbBlockTableRecord* block);
void oddbSetXrefDrawingLoader(OdDbXrefDrawingLoader loader);
OdDbXrefDrawingLoader oddbXrefDrawingLoader();
