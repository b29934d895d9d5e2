/*
 * Answers the graphics cache's questions about drawing objects by casting each drawable to its
 * database class and wrapping it in a small data object that reads from it on demand. A caller
 * sorts a drawable with isKind or isBlockReference, then asks kindData for the matching wrapper,
 * which holds a smart pointer to the object it describes. Databases arrive as plain runtime
 * objects and are cast on entry: the block and layout queries answer null for a wrong type, while
 * the unload reactor calls throw. Section cutting runs in the entity's world position and returns
 * its pieces in model coordinates. One static accessor serves every drawing context once it is
 * attached to their class.
 */
#include "display/bridge/accessor/OdGsIndirectEntityAccessorForDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/sections/OdDbSection.h"
#include "database/entities/sections/OdDbSectionSettings.h"
#include "database/entities/sections/OdGiSectionGeometryMapImpl.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The object attached to the context class by address. It has static storage, so detaching drops
// the link and frees nothing.
OdStaticRxObject<OdGsIndirectEntityAccessorForDbDatabase> g_accessor;

// The one wrapper that may be empty: kindData makes it even for a null drawable, so each method
// tests m_pLayout before using it.
class LayoutData : public OdGiIndirectEntityDataForLayout {
public:
  OdDbStub* blockId() const override {
    return m_pLayout.isNull() ? nullptr : m_pLayout->getBlockTableRecordId().stub();
  }
  bool isModelLayout() const override {
    // A layout that belongs to no database answers false here, since there is no model space to
    // compare its block with.
    OdDbDatabase* database = m_pLayout.isNull() ? nullptr : m_pLayout->database();
    return database && m_pLayout->getBlockTableRecordId() == database->getModelSpaceId();
  }
  bool layoutFlagA() const override { return !m_pLayout.isNull() && m_pLayout->getPsLtScale(); }

  OdDbLayoutPtr m_pLayout;
};

// Built by kindData around a block that has already passed the cast, so the methods use m_pBlock
// without a null test.
class BlockData : public OdGiIndirectEntityDataForBlock {
public:
  bool blockFlagA() const override {
    // Tests one bit of the block's state word, so other state flags set at the same time do not
    // change the answer.
    return (OdDbBlockTableRecordImpl::getImpl(m_pBlock.get())->m_stateFlags &
            OdDbBlockTableRecordImpl::kReferencesChanged) != 0;
  }
  bool isXref() const override { return m_pBlock->isFromExternalReference(); }
  OdRxObject* xrefDatabase() const override { return m_pBlock->xrefDatabase(); }

  OdDbBlockTableRecordPtr m_pBlock;
};

// Walks the attributes of one reference with a single cursor held in the object. Two walks over
// the same object would disturb each other; a second startAttributes restarts from the beginning.
class BlockReferenceData : public OdGiIndirectEntityDataForBlockRef {
public:
  OdGeMatrix3d blockTransform() const override { return m_pReference->blockTransform(); }
  void startAttributes() override {
    m_pAttributes = m_pReference->attributeIterator();
    // The first attribute may itself be erased, so the skip is needed here as well as after each
    // step.
    skipErased();
  }
  // Before startAttributes there is no iterator, and the walk then counts as finished instead of
  // failing.
  bool attributesDone() const override { return m_pAttributes.isNull() || m_pAttributes->done(); }
  void stepAttribute() override {
    if (m_pAttributes.isNull())
      return;
    m_pAttributes->step();
    skipErased();
  }
  OdDbStub* attributeId() const override {
    return attributesDone() ? nullptr : m_pAttributes->objectId().stub();
  }

  OdDbBlockReferencePtr m_pReference;

private:
  // Moves the cursor to the next attribute that is not erased, or to the end. With ids A, erased
  // B, C, a step from A lands on B and this loop carries it on to C. Both startAttributes and
  // stepAttribute end with it, so attributeId does not stop on an erased id.
  void skipErased() {
    while (!m_pAttributes.isNull() && !m_pAttributes->done() &&
           m_pAttributes->objectId().isErased())
      m_pAttributes->step();
  }

  OdDbObjectIteratorPtr m_pAttributes;
};

class SortentsData : public OdGiIndirectEntityDataForSortents {
public:
  OdDbStub* owner() const override { return m_pTable->ownerBlockId().stub(); }

  OdDbSortentsTablePtr m_pTable;
};

// The external references that inserts name, resolved before the drawing's threads start: a
// resolve writes the block's and the host's state that every thread drawing the block reads.
void resolveReferencedXrefs(OdDbDatabase& database) {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database.getBlockTableId().openObjectOrNull().get());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    // A record that cannot be opened or cast gives null and is passed over, so one bad table entry
    // does not end the walk.
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
    if (block.isNull() || !block->isFromExternalReference() || block->xrefStatus() == 3)
      continue;
    // The try sits inside the loop so that a reference that fails to resolve does not keep the
    // later ones from being resolved.
    try {
      block->resolveXrefOnDemand();
    } catch (const OdError&) {
      // What cannot be resolved stays as a draw would leave it.
    }
  }
}

// Gives null both for a null object and for one that is not a database. The smart pointer from the
// cast is gone on return, so the result is good only while the caller keeps the database alive.
OdDbDatabase* databaseOf(OdRxObject* database) {
  return database ? OdDbDatabase::cast(database).get() : nullptr;
}

} // namespace

bool OdGsIndirectEntityAccessorForDbDatabase::isBlockReference(const OdGiDrawable* drawable,
                                                               OdUInt8* isMInsert) const {
  // Compares class descriptors for identity, so a class derived from either one is not accepted.
  // isKind goes through cast instead, which also takes derived classes.
  const OdRxClass* kind = drawable ? drawable->getRxClass() : nullptr;
  const bool multiple = kind && kind == OdDbMInsertBlock::classDescriptor();
  // The flag is written on every call that passes it, also for a null drawable, where it becomes
  // 0.
  if (isMInsert)
    *isMInsert = multiple ? 1 : 0;
  return multiple || (kind && kind == OdDbBlockReference::classDescriptor());
}

bool OdGsIndirectEntityAccessorForDbDatabase::isKind(const OdGiDrawable* drawable,
                                                     Kind kind) const {
  if (!drawable)
    return false;
  switch (kind) {
  case kLayout:
    return !OdDbLayout::cast(drawable).isNull();
  case kBlock:
    return !OdDbBlockTableRecord::cast(drawable).isNull();
  case kBlockReference:
    return !OdDbBlockReference::cast(drawable).isNull();
  case kAttribute:
    return !OdDbAttribute::cast(drawable).isNull();
  case kSortents:
    return !OdDbSortentsTable::cast(drawable).isNull();
  // Kinds without a class to test against, such as long transactions, are answered with false.
  default:
    return false;
  }
}

OdGiIndirectEntityDataBasePtr
OdGsIndirectEntityAccessorForDbDatabase::kindData(const OdGiDrawable* drawable, Kind kind) const {
  switch (kind) {
  case kLayout: {
    // A null drawable yields an empty layout wrapper, whose methods answer null or false. A
    // drawable that is present but is not a layout yields no wrapper at all.
    OdSmartPtr<LayoutData> data = OdRxObjectImpl<LayoutData>::createObject();
    if (drawable) {
      data->m_pLayout = OdDbLayout::cast(drawable);
      if (data->m_pLayout.isNull())
        return OdGiIndirectEntityDataBasePtr();
    }
    return OdGiIndirectEntityDataBasePtr(data.get());
  }
  case kBlock: {
    const OdDbBlockTableRecordPtr block =
        drawable ? OdDbBlockTableRecord::cast(drawable) : OdDbBlockTableRecordPtr();
    if (block.isNull())
      return OdGiIndirectEntityDataBasePtr();
    OdSmartPtr<BlockData> data = OdRxObjectImpl<BlockData>::createObject();
    data->m_pBlock = block;
    return OdGiIndirectEntityDataBasePtr(data.get());
  }
  case kBlockReference: {
    const OdDbBlockReferencePtr reference =
        drawable ? OdDbBlockReference::cast(drawable) : OdDbBlockReferencePtr();
    if (reference.isNull())
      return OdGiIndirectEntityDataBasePtr();
    OdSmartPtr<BlockReferenceData> data = OdRxObjectImpl<BlockReferenceData>::createObject();
    data->m_pReference = reference;
    return OdGiIndirectEntityDataBasePtr(data.get());
  }
  case kSortents: {
    const OdDbSortentsTablePtr table =
        drawable ? OdDbSortentsTable::cast(drawable) : OdDbSortentsTablePtr();
    if (table.isNull())
      return OdGiIndirectEntityDataBasePtr();
    OdSmartPtr<SortentsData> data = OdRxObjectImpl<SortentsData>::createObject();
    data->m_pTable = table;
    return OdGiIndirectEntityDataBasePtr(data.get());
  }
  // Attributes end up here too: isKind recognises them, but there is no data object for them.
  default:
    return OdGiIndirectEntityDataBasePtr();
  }
}

OdDbStub* OdGsIndirectEntityAccessorForDbDatabase::modelSpaceBlockId(OdRxObject* database) const {
  OdDbDatabase* db = databaseOf(database);
  return db ? db->getModelSpaceId().stub() : nullptr;
}

OdDbStub* OdGsIndirectEntityAccessorForDbDatabase::paperSpaceBlockId(OdRxObject* database) const {
  OdDbDatabase* db = databaseOf(database);
  return db ? db->getPaperSpaceId().stub() : nullptr;
}

OdDbStub* OdGsIndirectEntityAccessorForDbDatabase::activeLayoutId(OdRxObject* database) const {
  OdDbDatabase* db = databaseOf(database);
  return db ? db->getActiveLayoutId().stub() : nullptr;
}

OdRxObjectPtr
OdGsIndirectEntityAccessorForDbDatabase::addUnloadReactor(OdRxObject* database, OdRxObject* current,
                                                          DatabaseUnloadReactor* reactor) {
  const OdDbDatabasePtr db = OdDbDatabase::castChecked(database);
  // A registration passed in is reused as it is, so one reactor can watch several databases. Its
  // target stays the one set when it was made; the reactor argument counts only when a new
  // registration is created.
  OdSmartPtr<OdDbDatabaseReactor> registration = OdDbDatabaseReactor::cast(current);
  if (registration.isNull()) {
    OdSmartPtr<OdGsXrefUnloadReactor> made = OdRxObjectImpl<OdGsXrefUnloadReactor>::createObject();
    // The target is held as a raw pointer, so it must outlive the registration or the registration
    // must be removed first.
    made->m_pTarget = reactor;
    registration = made.get();
  }
  db->addReactor(registration.get());
  return OdRxObjectPtr(registration.get());
}

void OdGsIndirectEntityAccessorForDbDatabase::removeUnloadReactor(OdRxObject* database,
                                                                  OdRxObject* registration) {
  const OdDbDatabasePtr db = OdDbDatabase::castChecked(database);
  const OdSmartPtr<OdDbDatabaseReactor> reactor = OdDbDatabaseReactor::cast(registration);
  // A registration that is null or of another class is ignored, but a wrong database still throws
  // from castChecked above.
  if (!reactor.isNull())
    db->removeReactor(reactor.get());
}

void OdGsIndirectEntityAccessorForDbDatabase::setMultithreadedMode(OdRxObject* database, bool on) {
  OdDbDatabase* db = databaseOf(database);
  if (!db)
    return;
  // Resolving has to come before the mode changes, because afterwards drawing threads may already
  // be reading the state that a resolve writes. Switching the mode off resolves nothing.
  if (on)
    resolveReferencedXrefs(*db);
  db->setThreadingMode(on ? 1 : 0);
}

void OdGsXrefUnloadReactor::databaseDestroying(const OdDbDatabase* database) {
  // The const is cast away only because the target's interface takes a plain object pointer. The
  // database is already being destroyed at this point.
  if (m_pTarget)
    m_pTarget->databaseUnloaded(const_cast<OdDbDatabase*>(database));
}

void odgsAttachIndirectEntityAccessor() {
  OdGiContextForDbDatabase::classDescriptor()->attachExtension(
      OdGiIndirectEntityAccessor::classDescriptor(), &g_accessor);
}

void odgsDetachIndirectEntityAccessor() {
  // The descriptor can be null when the context class is no longer registered, and there is then
  // nothing to detach from.
  if (OdRxClass* contexts = OdGiContextForDbDatabase::classDescriptor())
    contexts->detachExtension(OdGiIndirectEntityAccessor::classDescriptor());
}

OdGiSectionGeometryMapPtr OdGsIndirectEntityAccessorForDbDatabase::newSectionGeometryMap() {
  return OdGiSectionGeometryMapImpl::create(this);
}

bool OdGsIndirectEntityAccessorForDbDatabase::sectionGeometry(OdDbStub* sectionId,
                                                              const OdGiDrawable* drawable,
                                                              const OdGeMatrix3d& modelToWorld,
                                                              OdRxObjectPtr& geometry,
                                                              bool* pending) {
  // Both outputs are reset before the first test, so every early return leaves a null geometry and
  // a pending flag of false, whatever the caller passed in.
  geometry = nullptr;
  if (pending)
    *pending = false;
  const OdDbSectionPtr section = OdDbSection::cast(OdDbObjectId(sectionId).openObjectOrNull());
  const OdDbEntityPtr entity = OdDbEntity::cast(drawable);
  if (section.isNull() || entity.isNull())
    return false;
  // With an identity transform the entity itself is cut and no copy is made. Otherwise a copy is
  // moved into world space, where the section plane lies.
  const bool moved = !modelToWorld.isEqualTo(OdGeMatrix3d::kIdentity);
  OdDbEntityPtr cut = entity;
  if (moved && entity->getTransformedCopy(modelToWorld, cut) != eOk)
    return false;
  OdDbEntityPtrArray lists[5];
  OdDbEntityPtrArray entities;
  entities.append(cut);
  if (section->makeSectionGeometry(entities, lists[0], lists[1], lists[2], lists[3], lists[4],
                                   /*skipSettings=*/true) != eOk)
    return false;
  // Pieces are cut in world space and must go back to the entity's own coordinates. With a
  // translation of (1, 0, 0) the copy is cut one unit further along X, and each piece is then
  // moved by (-1, 0, 0).
  const OdGeMatrix3d back = moved ? modelToWorld.inverse() : OdGeMatrix3d::kIdentity;
  const OdSmartPtr<OdGiSectionGeometry> made = OdRxObjectImpl<OdGiSectionGeometry>::createObject();
  made->transparencyPercent[0] = made->transparencyPercent[1] = 50;
  // Only the first four lists are handed on; the fifth is filled by the call and dropped here.
  for (int list = 0; list < 4; ++list) {
    for (const OdDbEntityPtr& piece : lists[list]) {
      if (piece.isNull())
        continue;
      if (moved)
        piece->transformBy(back);
      made->lists[list].append(OdRxObjectPtr(piece.get()));
    }
  }
  // The settings are opened only when there are foreground pieces; without them both percentages
  // stay at 50.
  if (!lists[3].isEmpty()) {
    // The live-section type's foreground settings; the set's second value takes the first.
    constexpr OdInt32 kLiveSectionType = 1;
    constexpr OdInt32 kForeground = 8;
    try {
      const OdDbSectionSettingsPtr settings = section->openSettings(OdDb::kForRead);
      if (!settings.isNull()) {
        made->transparencyPercent[1] =
            OdUInt32(settings->geometryPrimaryTransparency(kLiveSectionType, kForeground));
        made->transparencyPercent[0] =
            OdUInt32(settings->geometrySecondaryTransparency(kLiveSectionType, kForeground));
      }
    } catch (const OdError&) {
      // Settings of another class: the defaults stay.
    }
  }
  geometry = made;
  return true;
}
