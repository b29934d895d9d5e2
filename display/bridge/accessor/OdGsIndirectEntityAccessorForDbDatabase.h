#pragma once
// The indirect entity accessor of drawing databases: tells the graphics cache which drawables are
// layouts, blocks, block references and attributes, hands out their data, the space blocks of a
// database, and watches databases for their destruction. Attached to OdGiContextForDbDatabase as
// its OdGiIndirectEntityAccessor by the bridge module. Classes the engine lacks yet (draw-order
// tables, long transactions, underlays) are never recognised. Sections cut entities through it,
// and it makes the cache of what they cut.

#include "database/core/objects/OdDbDatabaseReactor.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"

class OdGsIndirectEntityAccessorForDbDatabase : public OdGiIndirectEntityAccessor {
public:
  // The exact classes OdDbBlockReference and OdDbMInsertBlock.
  bool isBlockReference(const OdGiDrawable* drawable, OdUInt8* isMInsert = nullptr) const override;
  bool isKind(const OdGiDrawable* drawable, Kind kind) const override;
  // The data of layouts, blocks and block references; null for the other kinds and for a
  // drawable of another kind.
  OdGiIndirectEntityDataBasePtr kindData(const OdGiDrawable* drawable, Kind kind) const override;
  OdDbStub* modelSpaceBlockId(OdRxObject* database) const override;
  OdDbStub* paperSpaceBlockId(OdRxObject* database) const override;
  OdDbStub* activeLayoutId(OdRxObject* database) const override;
  // The reactor (an OdGsXrefUnloadReactor made for it when `current` is null) watches the
  // database, which must be an OdDbDatabase (OdError_NotThatKindOfClass otherwise).
  OdRxObjectPtr addUnloadReactor(OdRxObject* database, OdRxObject* current,
                                 DatabaseUnloadReactor* reactor) override;
  void removeUnloadReactor(OdRxObject* database, OdRxObject* registration) override;
  // Threading mode 1 or 0.
  void setMultithreadedMode(OdRxObject* database, bool on) override;
  // An OdGiSectionGeometryMapImpl that fills through this accessor.
  OdGiSectionGeometryMapPtr newSectionGeometryMap() override;
  // The OdGiSectionGeometry of the entity cut by the section (an OdDbSection): its boundary,
  // fill, background and foreground lists in that order, made on a copy of the entity moved by
  // the transform and moved back; transparencies 50 and 50 unless a foreground takes them from
  // the section's settings. False when the section or the entity is of another class, the copy
  // cannot be made or the section makes no geometry. Never pending.
  bool sectionGeometry(OdDbStub* sectionId, const OdGiDrawable* drawable,
                       const OdGeMatrix3d& modelToWorld, OdRxObjectPtr& geometry,
                       bool* pending = nullptr) override;
};

// Tells its target that the watched database is being destroyed.
class OdGsXrefUnloadReactor : public OdDbDatabaseReactor {
public:
  void databaseDestroying(const OdDbDatabase* database) override;

  OdGiIndirectEntityAccessor::DatabaseUnloadReactor* m_pTarget = nullptr;
};

// Attaches the accessor to OdGiContextForDbDatabase, and detaches it.
void odgsAttachIndirectEntityAccessor();
void odgsDetachIndirectEntityAccessor();
