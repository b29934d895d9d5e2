// The database's layout operations: the current layout, finding, creating, deleting and renaming
// layouts. Layouts are reached through OdDbLayoutBase; each change is told to the reactors of the
// host's layout manager.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// Asks for the dictionary with createIfNotFound set, so even a lookup opened for read can add an
// empty layout dictionary to the database. A failed open throws, so callers use the result without
// a null test.
OdDbDictionaryPtr openLayoutDictionary(OdDbDatabase* database, OdDb::OpenMode mode) {
  return OdDbDictionary::castChecked(
      database->getLayoutDictionaryId(/*createIfNotFound=*/true).openObjectOrThrow(mode));
}

OdDbBlockTablePtr openBlockTable(OdDbDatabase* database) {
  return OdDbBlockTable::castChecked(
      database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
}

// Tells the reactors of the database's layout manager, when there is one.
template <class Notice>
void tellManager(const OdDbDatabase* database, const Notice& notice) {
  // The smart pointer holds the manager until the notice has run. Without a manager the notice is
  // skipped and the layout operation goes on unannounced.
  if (const OdDbLayoutManagerPtr manager = oddbLayoutManagerOf(database))
    notice(manager.get());
}

} // namespace

void OdDbDatabase::setTILEMODE(bool tileMode) {
  // TILEMODE is stored as a number, so it is reduced to a bool before comparing.
  if (tileMode == (getTILEMODE() != 0))
    return;
  // The variable is not written here. Passing true selects the model-space layout and false the
  // current paper-space layout, and setCurrentLayout stores TILEMODE as part of the switch.
  setCurrentLayout(oddbLayoutIdOfBlock(tileMode ? getModelSpaceId() : getPaperSpaceId()));
}

void OdDbDatabase::setCurrentLayout(const OdDbObjectId& layoutId) {
  const OdDbObjectId currentId = getActiveLayoutId();
  if (currentId == layoutId)
    return;
  if (!currentId.isNull()) {
    OdDbObjectPtr current;
    const OdString currentName = oddbOpenLayout(currentId, current)->getLayoutName();
    // Ends the read open before the reactors run, so this function does not hold the outgoing
    // layout open during the notice. The name was copied out for that reason.
    current.release();
    tellManager(this, [&](OdDbLayoutManager* manager) {
      manager->fireLayoutToBeDeactivated(currentName, currentId);
    });
  }
  OdDbObjectPtr object;
  OdDbLayoutBase* layout = oddbOpenLayout(layoutId, object);
  layout->updateViewportList();
  const OdDbObjectId blockId = layout->getBlockTableRecordId();
  // Read before setPaperSpaceBlock changes it, because the undo record needs the old paper-space
  // block.
  const OdDbObjectId paperSpaceId = getPaperSpaceId();
  const bool model = blockId == getModelSpaceId();
  // Another paper layout becomes current through its block becoming the paper-space block.
  const bool exchange = !model && blockId != paperSpaceId;
  // Recorded before any state changes. A null second id means the paper-space block stays the
  // same, as when switching to Model or back to the paper layout that already owns that block.
  recordLayoutSwitchUndo(currentId, exchange ? paperSpaceId : OdDbObjectId());
  if (exchange)
    openBlockTable(this)->setPaperSpaceBlock(blockId);

  // The layout's close hook announces the switch (and the TILEMODE change) once it is done here.
  object->upgradeToWrite();
  OdDbDatabaseImpl* databaseImpl = impl();
  // True only when crossing between model and paper. From Model (TILEMODE 1) to a paper layout,
  // model is false and the stored value is true, so TILEMODE becomes 0. Between two paper layouts
  // both sides are false and the variable is left alone.
  if (model != (databaseImpl->m_header.m_TILEMODE != 0)) {
    const OdString name(u"TILEMODE");
    // The will-change notices go out while the header still holds the old value, so reactors can
    // read it.
    databaseImpl->fireVariableWillChange(this, name);
    databaseImpl->fireWillChangeTILEMODE(this);
    if (const OdRxEventImplPtr event = odrxGetEventImpl())
      event->fireVariableWillChange(this, name);
    // No full undo copy of the database is requested; recordLayoutSwitchUndo has already recorded
    // this switch.
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    databaseImpl->m_header.m_TILEMODE = model ? 1 : 0;
    layout->storeStateFlag(OdDbLayoutBase::kTileModePending, true);
  }
  // Brings the layout's own flag into line with the database's PSLTSCALE. This is skipped during
  // undo, so replaying a switch does not add this change to the layout.
  if (!isUndoing() && layout->getPsLtScale() != (getPSLTSCALE() != 0))
    layout->setPsLtScale(getPSLTSCALE() != 0);
  layout->activate();
  if (exchange) {
    // The record of the current space: its block, the block's last entity and the handle seed.
    databaseImpl->m_loadedModelSpaceId = blockId;
    // Reset first, so an empty or unopenable block leaves a null id and not an entity of the
    // previous block.
    databaseImpl->m_loadedLastEntityId = OdDbObjectId();
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead));
    if (!block.isNull()) {
      // Starts at the end of the block, so the first id delivered is the last entity; done() is
      // true at once for an empty block.
      const OdDbObjectIteratorPtr entities = block->newIterator(/*atBeginning=*/false);
      if (!entities->done())
        databaseImpl->m_loadedLastEntityId = entities->objectId();
    }
    databaseImpl->m_loadedHandseed = handseed();
  }
}

void OdDbDatabase::setCurrentLayoutByName(const OdString& name) {
  const OdDbObjectId layoutId = findLayoutNamed(name);
  if (layoutId.isNull())
    throw OdError(eSettingActiveLayoutFailed);
  setCurrentLayout(layoutId);
}

OdString OdDbDatabase::findActiveLayout(bool allowModel) {
  openLayoutDictionary(this, OdDb::kForRead);
  // With allowModel false the answer is the paper-space layout even while TILEMODE is 1 and Model
  // is current.
  const OdDbObjectId blockId =
      allowModel && getTILEMODE() != 0 ? getModelSpaceId() : getPaperSpaceId();
  OdDbObjectPtr object;
  return oddbOpenLayout(oddbLayoutIdOfBlock(blockId), object)->getLayoutName();
}

OdDbObjectId OdDbDatabase::activeLayoutBlockId() {
  return getTILEMODE() != 0 ? getModelSpaceId() : getPaperSpaceId();
}

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) {
  return openLayoutDictionary(this, OdDb::kForRead)->getEntryId(name);
}

void OdDbDatabase::deleteLayout(const OdString& name) {
  const OdDbObjectId layoutId = findLayoutNamed(name);
  if (layoutId.isNull() || layoutId.isErased())
    throw OdError(eInvalidKey);
  tellManager(this, [&](OdDbLayoutManager* m) { m->fireLayoutToBeRemoved(name, layoutId); });
  // Pairs the to-be-removed notice with an abort notice, then throws. It never returns, so the
  // checks below need no return after calling it.
  const auto abort = [&](OdResult code) {
    tellManager(this, [&](OdDbLayoutManager* m) { m->fireAbortLayoutRemoved(name, layoutId); });
    throw OdError(code);
  };
  OdDbObjectPtr object;
  OdDbLayoutBase* layout = oddbOpenLayout(layoutId, object, /*forWrite=*/true);
  const OdDbObjectId blockId = layout->getBlockTableRecordId();
  if (blockId == getModelSpaceId())
    abort(eModelSpaceLayoutCantBeDeleted);
  // The paper-space block is about to be erased, so another layout's block must take its place
  // first. TILEMODE is not touched here, so if Model is current it stays current.
  if (blockId == getPaperSpaceId()) {
    // The successor: the last other paper layout in the dictionary's stored order.
    OdDbObjectId successorId;
    {
      const OdDbDictionaryPtr layouts = openLayoutDictionary(this, OdDb::kForRead);
      for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(OdDbDictionary::kDictCollated);
           !it->atEnd(); it->advance()) {
        // Each match overwrites the one before. With entries Model, A, B, C, deleting C picks B
        // and deleting A picks C.
        const OdDbObjectId entryId = it->entryId();
        if (entryId == layoutId)
          continue;
        OdDbObjectPtr entry = entryId.openObjectOrNull(OdDb::kForRead);
        const OdDbLayoutBase* other = oddbLayoutCast(entry.get());
        if (other && other->getBlockTableRecordId() != getModelSpaceId())
          successorId = entryId;
      }
    }
    if (successorId.isNull())
      abort(eLastPaperSpaceLayoutCantBeDeleted);
    if (successorId != getActiveLayoutId()) {
      OdDbObjectPtr successorObject;
      OdDbLayoutBase* successor = oddbOpenLayout(successorId, successorObject, /*forWrite=*/true);
      successor->updateViewportList();
      if (successor->getBlockTableRecordId() != getPaperSpaceId())
        openBlockTable(this)->setPaperSpaceBlock(successor->getBlockTableRecordId());
      successor->activate();
    }
  }
  const OdDbObjectPtr block = blockId.openObjectOrThrow(OdDb::kForWrite);
  // Read now because the layout pointer is not usable once object is released, and the renumbering
  // below needs the old position.
  const OdInt32 tabOrder = layout->getTabOrder();
  object->erase();
  object.release();
  block->erase();
  tellManager(this, [&](OdDbLayoutManager* m) { m->fireLayoutRemoved(name, layoutId); });

  // Ids are gathered first so that the dictionary is closed again before the layouts are opened
  // and changed.
  std::vector<OdDbObjectId> later;
  {
    const OdDbDictionaryPtr layouts = openLayoutDictionary(this, OdDb::kForRead);
    for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(OdDbDictionary::kDictCollated);
         !it->atEnd(); it->advance()) {
      later.push_back(it->entryId());
    }
  }
  for (const OdDbObjectId& entryId : later) {
    OdDbObjectPtr entry = entryId.openObjectOrNull(OdDb::kForRead);
    OdDbLayoutBase* other = oddbLayoutCast(entry.get());
    // Closes the gap in the tab order. With orders 0, 1, 2, 3 and the layout at 1 deleted, 0
    // stays, 2 becomes 1 and 3 becomes 2. Layouts that keep their place are not opened for write.
    if (!other || other->getTabOrder() <= tabOrder)
      continue;
    entry->upgradeToWrite();
    other->setTabOrder(other->getTabOrder() - 1);
  }
}

OdDbObjectId OdDbDatabase::createLayout(const OdString& name, OdDbObjectId* blockId) {
  // A refused name adds nothing, not even the block record.
  if (!oddbIsValidLayoutName(name, this))
    throw OdError(eInvalidLayoutName);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"*Paper_Space"));
  // The block joins the table before the layout is made, because the layout is created from the
  // block's id.
  const OdDbObjectId newBlockId = openBlockTable(this)->add(block.get());
  const OdDbObjectPtr layout = oddbCreateLayoutObject(this, name, newBlockId);
  // The out parameter is optional and is written only after the layout has been created, so a
  // throw leaves the caller's value as it was.
  if (blockId)
    *blockId = newBlockId;
  return layout->objectId();
}

OdUInt32 OdDbDatabase::countLayouts() {
  // Counts dictionary entries without filtering, so an entry for Model is included.
  return openLayoutDictionary(this, OdDb::kForRead)->numEntries();
}

void OdDbDatabase::renameLayout(const OdString& oldName, const OdString& newName) {
  const OdDbObjectId layoutId = findLayoutNamed(oldName);
  tellManager(this,
              [&](OdDbLayoutManager* m) { m->fireLayoutToBeRenamed(oldName, newName, layoutId); });
  try {
    // Lives inside the try block, so the layout is closed before either the abort or the renamed
    // notice goes out.
    OdDbObjectPtr object;
    oddbOpenLayout(layoutId, object, /*forWrite=*/true)->setLayoutName(newName);
  } catch (...) {
    tellManager(
        this, [&](OdDbLayoutManager* m) { m->fireAbortLayoutRename(oldName, newName, layoutId); });
    // Passes the original exception on to the caller after the reactors have heard of the abort.
    throw;
  }
  tellManager(this,
              [&](OdDbLayoutManager* m) { m->fireLayoutRenamed(oldName, newName, layoutId); });
}

OdDbObjectId OdDbDatabase::getActiveLayoutId() const {
  // The active layout is derived from TILEMODE and the paper-space block, not stored. Changing
  // either one changes the answer, which is why setCurrentLayout reads the old id before it
  // starts.
  return oddbLayoutIdOfBlock(getTILEMODE() != 0 ? getModelSpaceId() : getPaperSpaceId());
}

OdDbObjectId OdDbDatabase::activeViewportId() const {
  // In model space the viewport comes from the viewport table's *Active record; in paper space the
  // active layout supplies its own.
  if (getTILEMODE() != 0) {
    const OdDbSymbolTablePtr viewports = oddbOpenSymbolTable(getViewportTableId());
    return oddbSymbolTableRecordId(viewports.get(), OdString(u"*Active"));
  }
  OdDbObjectPtr layout;
  return oddbOpenLayout(getActiveLayoutId(), layout)->findActiveViewportId();
}

void OdDbDatabase::recordLayoutSwitchUndo(const OdDbObjectId& previousLayoutId,
                                          const OdDbObjectId& previousPaperSpaceId) {
  oddbRecordLayoutSwitchUndo(this, previousLayoutId, previousPaperSpaceId);
}
