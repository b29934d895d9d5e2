// The viewport lists of a layout: the viewport list (stored order, the overall viewport first)
// and the activation list (the active viewport first), kept lazily: whatever changes the block
// leaves the two of different lengths, and the next query rebuilds them from the block. Also the
// iterator over one list, the viewports' status and number, the sun step and the VX table.

#include "database/entities/objects/OdDbLayout.h"

#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/render/OdDbSun.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The impl comes back writable from a const layout. Const queries such as newViewportIterator need
// that, because they rebuild the lists on demand.
OdDbLayoutImpl* layoutImpl(const OdDbLayout* layout) {
  return OdDbLayoutImpl::getImpl(layout);
}

// Moves the id, when the list holds it and it is not first, from its first place to the front.
void moveToFront(OdDbObjectIdArray& ids, const OdDbObjectId& id) {
  // A null id is turned away first, since a reset activation list does hold a null entry. Removing
  // before inserting keeps the length unchanged: [A, B, C] with C gives [C, A, B]. The id must not
  // be a reference into the same array, because removeAt shifts the entries under it, so the
  // callers here pass copies.
  OdUInt32 index = 0;
  if (id.isNull() || !ids.find(id, index) || index == 0)
    return;
  ids.removeAt(index);
  ids.insertAt(0, id);
}

// The activation list becomes the viewport list, its former first entry (when listed) in front.
void copyActivationList(OdDbLayoutImpl* impl) {
  // The former first entry has to be copied out before the assignment below overwrites the list.
  // Nothing else of the old order survives: viewports [A, B, C] with activation [C, B, A] give [C,
  // A, B].
  const OdDbObjectId formerActive =
      impl->m_activationIds.isEmpty() ? OdDbObjectId() : impl->m_activationIds[0];
  impl->m_activationIds = impl->m_viewportIds;
  moveToFront(impl->m_activationIds, formerActive);
}

// The layout a viewport belongs to through its owner block, opened in the mode; null without an
// owner or when the owner has no layout. OdError_NotThatKindOfClass for an owner that is no block
// record or a layout id that names no layout.
OdDbLayoutPtr layoutOfViewport(const OdDbObject* viewport, OdDb::OpenMode mode) {
  const OdDbObjectId ownerId = viewport->ownerId();
  if (ownerId.isNull())
    return OdDbLayoutPtr();
  // Erased blocks and layouts are opened too, so a viewport still finds its layout after either
  // has been erased.
  const OdDbObjectPtr owner = ownerId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (owner.isNull())
    return OdDbLayoutPtr();
  const OdDbObjectId layoutId = OdDbBlockTableRecord::castChecked(owner)->getLayoutId();
  if (layoutId.isNull())
    return OdDbLayoutPtr();
  const OdDbObjectPtr layout = layoutId.openObjectOrNull(mode, /*openErased=*/true);
  if (layout.isNull())
    return OdDbLayoutPtr();
  return OdDbLayout::castChecked(layout);
}

// A viewport, or a viewport read from a file as a proxy: both have their place in the lists.
bool isViewport(const OdDbObject* entity) {
  return entity && oddbIsKindOrProxyOf(entity, OdDbViewport::classDescriptor());
}

// Throws when the id cannot be opened or names something other than a viewport. An erased viewport
// is opened like a live one, so callers that care must test for it.
OdDbViewportPtr openViewport(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbViewport::castChecked(id.openObjectOrThrow(mode, /*openErased=*/true));
}

} // namespace

// --- LayoutVpIter ---

// The iterator over one of a layout's lists: it keeps the layout alive and reads the live list.
class LayoutVpIter : public OdDbObjectIterator {
public:
  // The list is held by reference and lives inside the layout's impl, so it is valid just as long
  // as m_layout keeps the layout alive. A rebuild during a walk changes what the iterator sees.
  LayoutVpIter(const OdDbLayout* layout, const OdDbObjectIdArray& list)
      : m_layout(const_cast<OdDbLayout*>(layout)), m_list(list) {}

  void start(bool atBeginning, bool skipErased) override {
    // From the end of an empty list the subtraction wraps to 0xFFFFFFFF, which done() reports as
    // finished. The test below then keeps the empty list from being indexed.
    m_index = atBeginning ? 0u : m_list.length() - 1u;
    if (skipErased && !m_list.isEmpty() && m_index < m_list.length() && m_list[m_index].isErased())
      step(atBeginning, true);
  }
  // One upper bound serves both directions, because stepping back from index 0 wraps to 0xFFFFFFFF
  // and is then past the length too.
  bool done() const override { return m_index >= m_list.length(); }
  OdDbObjectId objectId() const override {
    if (done())
      throw OdError(eInvalidIndex);
    return m_list[m_index];
  }
  OdDbObjectPtr entity(OdDb::OpenMode mode, bool openErasedEntity) override {
    const OdDbObjectPtr object = objectId().openObjectOrNull(mode, openErasedEntity);
    if (object.isNull())
      return object;
    return OdDbEntity::castChecked(object);
  }
  void step(bool forward, bool skipErased) override {
    // Adding 0xFFFFFFFF to the unsigned index is a step of minus one. The body runs before the
    // test, so the index moves at least once and then passes over erased ids: from 0 in a list
    // whose entry 1 is erased, a forward step lands on 2. The length is tested before the entry is
    // read.
    do
      m_index += forward ? 1u : 0xFFFFFFFFu;
    while (skipErased && m_index < m_list.length() && m_list[m_index].isErased());
  }
  bool seek(const OdDbObject* entity) override { return entity && seek(entity->objectId()); }
  // A failed search leaves the position where it was. An erased id is found like any other, since
  // seeking does not skip.
  bool seek(const OdDbObjectId& id) override {
    OdUInt32 index = 0;
    if (!m_list.find(id, index))
      return false;
    m_index = index;
    return true;
  }
  OdRxClass* getRxClass() const override { return OdDbObjectIterator::classDescriptor(); }

private:
  OdDbLayoutPtr m_layout;
  // A reference, not a copy: length and entries are read afresh at each call.
  const OdDbObjectIdArray& m_list;
  OdUInt32 m_index = 0;
};

OdDbObjectIteratorPtr oddbNewLayoutVpIter(const OdDbLayout* layout, const OdDbObjectIdArray& list,
                                          bool atBeginning, bool skipErased) {
  const OdDbObjectIteratorPtr iterator =
      OdRxObjectImpl<LayoutVpIter, OdDbObjectIterator>::createObject(layout, list);
  // A new iterator stands at index 0, which for an empty list is already done, so start is not
  // needed there.
  if (!list.isEmpty())
    iterator->start(atBeginning, skipErased);
  return iterator;
}

// --- the lists ---

void OdDbLayoutImpl::resetViewportLists() {
  m_viewportIds.clear();
  m_activationIds.clear();
  // The null entry makes the lengths 0 and 1, and that difference is what updateViewportList takes
  // for stale. Two empty lists would pass as up to date and the block would not be read again.
  m_activationIds.append(OdDbObjectId());
}

void OdDbLayoutImpl::updateViewportList() {
  if (m_viewportIds.length() == m_activationIds.length())
    return;
  // The model-space layout keeps both lists empty. Their lengths then agree, so later queries
  // return at the test above.
  if (isModelLayout()) {
    m_viewportIds.clear();
    m_activationIds.clear();
    return;
  }
  const OdDbObjectPtr object =
      m_blockTableRecordId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  // Without a block the lists keep their different lengths, so the next query tries again.
  if (object.isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(object);
  // The activation list is left alone here, because copyActivationList still needs its first entry
  // to carry the active viewport over.
  m_viewportIds.clear();
  // Erased viewports are listed as well. The public iterators skip them, while getFirstViewportId
  // and oddbViewportNumber see them in place.
  for (OdDbObjectIteratorPtr it = block->newIterator(true, /*skipErased=*/false); !it->done();
       it->step(true, false)) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, /*openErasedEntity=*/true);
    if (isViewport(entity.get()))
      m_viewportIds.append(it->objectId());
  }
  copyActivationList(this);
}

void OdDbLayout::updateViewportList() {
  requireOpenForRead();
  layoutImpl(this)->updateViewportList();
}

// Read access is enough, because the lists can be derived again from the block.
void OdDbLayout::resetViewportLists() {
  requireOpenForRead();
  layoutImpl(this)->resetViewportLists();
}

OdDbObjectIteratorPtr OdDbLayout::newViewportIterator() const {
  OdDbLayoutImpl* impl = layoutImpl(this);
  requireOpenForRead();
  // The refresh must come before the iterator is made, since the iterator reads the list itself
  // and does not refresh it.
  impl->updateViewportList();
  return oddbNewLayoutVpIter(this, impl->m_viewportIds, true, true);
}

OdDbObjectIteratorPtr OdDbLayout::newActivationIterator() const {
  OdDbLayoutImpl* impl = layoutImpl(this);
  requireOpenForRead();
  impl->updateViewportList();
  return oddbNewLayoutVpIter(this, impl->m_activationIds, true, true);
}

// The result is a copy without the erased viewports, so it can be shorter than m_viewportIds and
// stays as it is through a later rebuild.
OdDbObjectIdArray OdDbLayout::getViewportArray() const {
  OdDbObjectIdArray ids;
  for (OdDbObjectIteratorPtr it = newViewportIterator(); !it->done(); it->step(true, true))
    ids.append(it->objectId());
  return ids;
}

// The first entry is returned even when it is erased, unlike the first element of
// getViewportArray.
OdDbObjectId OdDbLayout::getFirstViewportId() const {
  OdDbLayoutImpl* impl = layoutImpl(this);
  requireOpenForRead();
  impl->updateViewportList();
  return impl->m_viewportIds.isEmpty() ? OdDbObjectId() : impl->m_viewportIds[0];
}

OdDbObjectId OdDbLayout::findActiveViewportId() const {
  OdDbLayoutImpl* impl = layoutImpl(this);
  requireOpenForRead();
  // Model space has no viewport entities in the lists. Its active view is the *Active record of
  // the viewport table, so callers may get the id of a table record here and of an entity for a
  // paper layout.
  if (impl->isModelLayout()) {
    const OdDbSymbolTablePtr viewports =
        oddbOpenSymbolTable(impl->database()->getViewportTableId());
    return oddbSymbolTableRecordId(viewports.get(), OdString(u"*Active"));
  }
  // The iterator passes over erased ids, so when the viewport in front is erased the next live one
  // counts as active.
  const OdDbObjectIteratorPtr it = newActivationIterator();
  return it->done() ? OdDbObjectId() : it->objectId();
}

void OdDbLayout::setActiveViewport(const OdDbObjectId& viewportId) {
  // The opened object is dropped at once. The call is there for its exceptions: an id that does
  // not open for writing as a viewport fails before the lists are touched.
  openViewport(viewportId, OdDb::kForWrite);
  OdDbLayoutImpl* impl = layoutImpl(this);
  requireOpenForRead();
  impl->updateViewportList();
  OdUInt32 index = 0;
  if (!impl->m_viewportIds.find(viewportId, index))
    throw OdError(eInvalidInput);
  // Write access is asked for after the checks, so a refused id does not require it.
  requireOpenForWrite();
  // Taking the id out first keeps it from occurring twice and leaves the length as it was: [A, B,
  // C] with C becomes [C, A, B]. If the id was not in the list, the insertion makes the lengths
  // differ and the next query rebuilds, with this viewport still in front.
  if (impl->m_activationIds.find(viewportId, index))
    impl->m_activationIds.removeAt(index);
  impl->m_activationIds.insertAt(0, viewportId);
}

// --- status and number ---

OdInt16 oddbViewportStatus(const OdDbObject* viewport) {
  // The result is 0 for a viewport that is off or has no layout, its place among the viewports
  // that are on in activation order, or -1 when that place lies beyond MAXACTVP. With A on, B off
  // and C on, C has status 2 under a limit of 2 and -1 under a limit of 1.
  if (!OdDbViewport::castChecked(viewport)->isOn())
    return 0;
  const OdDbLayoutPtr layout = layoutOfViewport(viewport, OdDb::kForRead);
  if (layout.isNull())
    return 0;
  const OdDbObjectIteratorPtr it = layout->newActivationIterator();
  // Both lists were refreshed when the activation iterator was made, so this query does not change
  // the list under it.
  if (layout->newViewportIterator()->done())
    return 0;
  const OdInt16 maximum = viewport->database()->getMAXACTVP();
  if (maximum <= 0)
    return -1;
  OdInt16 position = 1;
  for (; !it->done(); it->step(true, true)) {
    const OdDbViewportPtr listed = openViewport(it->objectId());
    if (listed->isOn()) {
      if (listed->objectId() == viewport->objectId())
        return position;
      ++position;
    }
    // Once the count has passed the limit no later viewport can get a place, so the walk stops
    // without opening the rest.
    if (position > maximum)
      return -1;
  }
  // Reached when the walk did not meet the viewport, as for an erased one, which the iterator
  // skips.
  return -1;
}

// The number is the place in stored order counted from 1. For [A, B, C] with B erased, C is 2 when
// erased ones are skipped and 3 otherwise. B itself gets -1 either way, from the test at the match
// or from the end of the loop.
OdInt16 oddbViewportNumber(const OdDbObject* viewport, bool skipErased) {
  const OdDbLayoutPtr layout = layoutOfViewport(viewport, OdDb::kForRead);
  if (layout.isNull())
    return -1;
  layout->updateViewportList();
  const OdDbObjectIdArray& ids = layoutImpl(layout)->m_viewportIds;
  const OdDbObjectId id = viewport->objectId();
  OdInt16 count = 0;
  for (const OdDbObjectId& listed : ids) {
    if (skipErased && listed.isErased())
      continue;
    ++count;
    if (listed == id)
      return !skipErased && listed.isErased() ? OdInt16(-1) : count;
  }
  return -1;
}

// --- a new viewport ---

void oddbAddViewportToLayout(OdDbObject* viewport) {
  const OdDbLayoutPtr layout = layoutOfViewport(viewport, OdDb::kForWrite);
  if (layout.isNull())
    return;
  layout->requireOpenForWrite();
  OdDbLayoutImpl* impl = layoutImpl(layout);
  // This happens before the lists change, so the front entry is still the viewport that was active
  // before the new one arrived.
  if (!impl->m_viewportIds.isEmpty() && !impl->m_activationIds.isEmpty()) {
    // The model view: the active viewport unless that is the overall one, else the next.
    OdDbObjectId modelViewId;
    if (impl->m_activationIds[0] != impl->m_viewportIds[0])
      modelViewId = impl->m_activationIds[0];
    else if (impl->m_activationIds.length() > 1)
      modelViewId = impl->m_activationIds[1];
    // The new viewport may already be listed and must not serve as its own model. The flag is just
    // added when the model view has it; a flag already set on the new viewport stays.
    if (!modelViewId.isNull() && modelViewId != viewport->objectId()) {
      const OdDbObjectPtr modelView =
          modelViewId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
      if (!modelView.isNull() &&
          (OdDbViewportImpl::getImpl(OdDbViewport::castChecked(modelView))->m_flags &
           OdDbViewportImpl::kUcsFollow) != 0)
        OdDbViewportImpl::getImpl(viewport)->m_flags |= OdDbViewportImpl::kUcsFollow;
    }
  }
  // Appending to stale lists could make the lengths agree by chance. After a reset they are [] and
  // [null]; adding one id would give 1 and 1, and the null would pass as the active viewport. The
  // rebuild avoids that.
  if (impl->m_viewportIds.length() != impl->m_activationIds.length()) {
    impl->updateViewportList();
    return;
  }
  OdUInt32 index = 0;
  if (impl->m_viewportIds.find(viewport->objectId(), index))
    return;
  // The stored order grows at its end and the active viewport stays in front: viewports [A, B] and
  // activation [B, A] with C become [A, B, C] and [B, A, C].
  impl->m_viewportIds.append(viewport->objectId());
  if (impl->m_activationIds.isEmpty())
    impl->m_activationIds.append(viewport->objectId());
  else
    copyActivationList(impl);
}

// --- rebuilds after reading ---

void oddbRebuildViewportListsFromEntities(OdDbLayout* layout) {
  // Orders the lists by the numbers and statuses the viewports were read with, where
  // updateViewportList goes by block order. Each live viewport of the block is collected once, and
  // the same collection is sorted twice, once per list.
  OdDbLayoutImpl* impl = layoutImpl(layout);
  const OdDbObjectPtr object =
      impl->m_blockTableRecordId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (object.isNull())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(object);
  impl->m_viewportIds.clear();
  struct Read {
    OdDbObjectId id;
    // The keys are unsigned so that the special values sort last. Number 1 becomes 0 and 2 becomes
    // 1, while -1 becomes 65534 and 0 becomes 65535.
    OdUInt16 numberKey;
    // A status is kept as it is, apart from -1, which turns into 65535.
    OdUInt16 statusKey;
  };
  std::vector<Read> viewports;
  // The classes of the last entities met that are no viewports (proxies are asked each time).
  std::array<const OdRxClass*, 16> passedClasses{};
  // The next slot to overwrite. It runs round the array, so a seventeenth class replaces the
  // first.
  std::size_t nextPassed = 0;
  const OdDbDatabase* database = block->database();
  const bool inPlaceAllowed = oddbObjectsInPlace(database);
  const auto visit = [&](const OdDbObjectId& id) {
    // An entity in memory that is no viewport is passed over without an open.
    if (const OdDbObject* inPlace = inPlaceAllowed ? oddbObjectInPlaceOf(id, database) : nullptr) {
      const OdRxClass* entityClass = inPlace->getRxClass();
      const bool plain = entityClass && !OdDbObjectImpl::getImpl(inPlace)->isProxy();
      // The unused slots hold null and cannot match, because plain requires a class.
      if (plain &&
          std::find(passedClasses.begin(), passedClasses.end(), entityClass) != passedClasses.end())
        return;
      if (!isViewport(inPlace)) {
        if (plain) {
          passedClasses[nextPassed] = entityClass;
          nextPassed = (nextPassed + 1) % passedClasses.size();
        }
        return;
      }
    }
    // Erased entities give null here and are left out, unlike in updateViewportList.
    const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/false);
    if (!isViewport(entity.get()))
      return;
    // Numbers 1, 2, 3 ... first, then -1 (none read), then 0; statuses 0, 1, 2 ..., -1 last. A
    // proxy read none.
    OdInt16 number = -1;
    OdInt16 status = -1;
    if (OdDbViewport::cast(entity.get())) {
      const OdDbViewportImpl* viewport = OdDbViewportImpl::getImpl(entity);
      number = viewport->m_readNumber;
      status = viewport->m_readStatus;
    }
    viewports.push_back({id, static_cast<OdUInt16>(number - 1), static_cast<OdUInt16>(status)});
  };
  // The block's own list of ids is walked in place, as its iterator would walk it, passing over
  // erased entities; an xref block, a pending chain or held pointers take the iterator.
  const auto* blockImpl = OdDbBlockTableRecordImpl::getImpl(block);
  if (!blockImpl->m_pXrefDatabase && !blockImpl->hasPendingChain() && blockImpl->holdsIds()) {
    const OdDbObjectIdLinkedArray& list = *blockImpl;
    // The walk ends at the last page itself and does not rely on what that page has as its next
    // pointer.
    for (auto* page = list.firstPage(); page;
         page = page == list.lastPage() ? nullptr : page->m_pNext) {
      for (OdUInt32 i = 0; i < page->m_nCount; ++i) {
        const OdDbObjectId& id = page->entries()[i];
        if (!id.isErased())
          visit(id);
      }
    }
  } else {
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      visit(it->objectId());
  }
  // Without viewports the activation list stays untouched. If it holds a remembered id, the
  // lengths are 0 and 1 and the next query goes back to the block.
  if (viewports.empty())
    return;
  std::sort(viewports.begin(), viewports.end(),
            [](const Read& a, const Read& b) { return a.numberKey < b.numberKey; });
  for (const Read& read : viewports)
    impl->m_viewportIds.append(read.id);
  // A single entry is taken as the active viewport remembered from before, and it has to be copied
  // before the list is cleared. A longer list is not used.
  const OdDbObjectId remembered =
      impl->m_activationIds.length() == 1 ? impl->m_activationIds[0] : OdDbObjectId();
  std::sort(viewports.begin(), viewports.end(),
            [](const Read& a, const Read& b) { return a.statusKey < b.statusKey; });
  impl->m_activationIds.clear();
  for (const Read& read : viewports)
    impl->m_activationIds.append(read.id);
  // The remembered viewport goes ahead of the one the statuses put first. A null or unlisted id
  // changes nothing.
  moveToFront(impl->m_activationIds, remembered);
}

namespace {

void rebuildFromVxTable(OdDbLayoutImpl* impl, OdDbDatabase* database) {
  impl->m_viewportIds.clear();
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  const OdDbSymbolTablePtr table = oddbOpenSymbolTable(databaseImpl->m_vxTableId);
  OdUInt32 records = 0;
  OdDbSymbolTableIteratorPtr it = table->newIterator(true, true);
  // The first live record is stepped over: its viewport is not listed here and it does not count
  // in records.
  if (!it->done())
    it->step(true, true);
  for (; !it->done(); it->step(true, true)) {
    const OdDbVXTableRecordPtr record =
        OdDbVXTableRecord::castChecked(it->getRecordId().openObjectOrThrow());
    OdUInt32 index = 0;
    // Two records naming the same viewport list it once, yet both count in records, which bounds
    // the chain walk below.
    if (!impl->m_viewportIds.find(record->viewportId(), index))
      impl->m_viewportIds.append(record->viewportId());
    ++records;
  }
  if (records == 0)
    return;
  // The viewports the chain has not reached yet; what remains is added after the chain.
  OdDbObjectIdArray left = impl->m_viewportIds;
  const OdDbObjectId currentId = databaseImpl->m_vxFirstRecordId;
  if (currentId.isNull()) {
    impl->m_activationIds = impl->m_viewportIds;
    return;
  }
  impl->m_activationIds.clear();
  const auto take = [&](const OdDbObjectId& viewportId) {
    // The id is appended even when it is not in left. A chain that names a viewport twice, or one
    // that is not listed, therefore makes the activation list longer than the viewport list, and
    // the next query rebuilds both.
    impl->m_activationIds.append(viewportId);
    OdUInt32 index = 0;
    if (left.find(viewportId, index))
      left.removeAt(index);
  };
  OdDbVXTableRecordPtr record = OdDbVXTableRecord::castChecked(currentId.openObjectOrThrow());
  take(record->viewportId());
  // A null link or a record linked to itself ends the chain.
  for (OdDbObjectId next = record->nextRecordId(); !next.isNull() && next != record->objectId();
       next = record->nextRecordId()) {
    // The count stops a chain that runs in a ring. With two counted records linked A to B to A,
    // the walk takes A, B and A, then throws on the next link.
    if (records == 0)
      throw OdError(eDwgFileNeedsRecovery);
    --records;
    record = OdDbVXTableRecord::castChecked(next.openObjectOrThrow());
    take(record->viewportId());
  }
  for (const OdDbObjectId& id : left)
    impl->m_activationIds.append(id);
}

} // namespace

void oddbRebuildViewportListsFromVxTable(OdDbLayout* layout, OdDbDatabase* database) {
  OdDbLayoutImpl* impl = layoutImpl(layout);
  try {
    rebuildFromVxTable(impl, database);
  } catch (const OdError&) {
    // A table that cannot be followed is dropped, half-built lists included, and the next query
    // reads the block instead.
    impl->resetViewportLists();
  }
}

// --- suns ---

namespace {

OdDbObjectPtr newSun() {
  const OdDbObjectPtr sun = OdDbObject::cast(OdDbSun::createObject().get());
  if (sun.isNull())
    throw OdError(eNotInitializedYet);
  return sun;
}

// The sun step of a paper-space viewport: a copy of the model view's sun, or a new sun for the
// overall viewport of the current paper layout and when the model view has none.
void ensureViewportSun(OdDbObject* object) {
  const OdDbViewportPtr viewport = OdDbViewport::cast(object);
  if (viewport.isNull() || !viewport->sunId().isNull())
    return;
  // The mode is noted so that a viewport opened for reading is handed back that way.
  const bool wasReadOnly = !viewport->isWriteEnabled();
  if (wasReadOnly)
    viewport->upgradeToWrite();
  OdDbDatabase* database = viewport->database();
  OdDbObjectPtr sun;
  const OdDbObjectId paperLayoutId = oddbLayoutIdOfBlock(database->getPaperSpaceId());
  const OdDbLayoutPtr paperLayout =
      OdDbLayout::cast(paperLayoutId.openObjectOrNull(OdDb::kForRead).get());
  // The overall viewport skips the search and gets a new sun. Another viewport looks to the active
  // view of model space first.
  if (paperLayout.isNull() || paperLayout->getFirstViewportId() != viewport->objectId()) {
    const OdDbLayoutPtr modelLayout = OdDbLayout::cast(
        oddbLayoutIdOfBlock(database->getModelSpaceId()).openObjectOrNull(OdDb::kForRead).get());
    const OdDbAbstractViewTableRecordPtr active =
        modelLayout.isNull()
            ? OdDbAbstractViewTableRecordPtr()
            : OdDbAbstractViewTableRecord::cast(
                  modelLayout->findActiveViewportId().openObjectOrNull(OdDb::kForRead).get());
    const OdDbObjectPtr modelSun =
        active.isNull() ? OdDbObjectPtr() : active->sunId().openObjectOrNull(OdDb::kForRead);
    // The sun is cloned so that the viewport gets an object of its own and the model view keeps
    // its sun.
    if (!modelSun.isNull())
      sun = OdDbObject::cast(modelSun->cloneObject());
  }
  if (sun.isNull())
    sun = newSun();
  viewport->setSun(sun.get());
  if (wasReadOnly)
    viewport->downgradeToRead();
}

} // namespace

void oddbInstallViewportSunStep() {
  oddbSetViewportSunStep(&ensureViewportSun);
}

void oddbRemoveViewportSunStep() {
  oddbSetViewportSunStep(nullptr);
}

void oddbEnsureActiveViewportSun(OdDbLayout* layout) {
  const OdDbObjectPtr active = layout->findActiveViewportId().openObjectOrNull(OdDb::kForRead);
  // Passed on as a plain object, because for the model layout it is a viewport table record and
  // not a viewport entity.
  oddbEnsureSun(active.get());
  if (OdDbDatabase* database = layout->database())
    oddbUpdateNamedViewCameras(database);
}

// --- the VX table ---

namespace {

OdDbVXTableRecordPtr newVXRecord(OdDbVXTable* table) {
  const OdDbVXTableRecordPtr record = OdDbVXTableRecord::createObject();
  // The record is added before it is returned, because the callers use its object id straight
  // away.
  table->add(record);
  return record;
}

// Works in two passes. The first pairs the live viewports in stored order with the table's
// records, and the second links those records in activation order, the form rebuildFromVxTable
// follows.
void rebuildVXTable(OdDbDatabase* database, const OdDbLayout* layout) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  OdDbVXTablePtr table =
      OdDbVXTable::cast(databaseImpl->m_vxTableId.openObjectOrNull(OdDb::kForWrite));
  if (table.isNull()) {
    table = OdDbVXTable::createObject();
    databaseImpl->m_vxTableId = database->addObject(table);
  }
  table->suspendUndoRecording(true);

  OdDbObjectIteratorPtr viewports = layout->newViewportIterator();
  if (viewports->done())
    return;
  // The records there are now, erased ones included, in entry order.
  OdDbObjectIdArray existing;
  for (OdDbSymbolTableIteratorPtr entries = table->newIterator(true, /*skipErased=*/false);
       !entries->done(); entries->step(true, /*skipErased=*/false))
    existing.append(entries->getRecordId());
  if (existing.isEmpty())
    existing.append(newVXRecord(table)->objectId());
  OdUInt32 next = 0;
  for (; !viewports->done(); viewports->step(true, true)) {
    OdDbVXTableRecordPtr record;
    if (next < existing.length()) {
      // Records are reused by position, erased ones revived. With records R1, R2 (erased) and R3
      // and two viewports, R1 and R2 are taken and R3 is erased further down.
      record = OdDbVXTableRecord::cast(
          existing[next++].openObjectOrNull(OdDb::kForWrite, /*openErased=*/true));
      if (!record.isNull() && record->isErased())
        record->erase(false);
    }
    if (record.isNull())
      record = newVXRecord(table);
    record->suspendUndoRecording(true);
    record->setViewportId(viewports->objectId());
    const OdDbViewportPtr viewport = openViewport(viewports->objectId(), OdDb::kForWrite);
    record->setIsOn(viewport->isOn());
    // The link back to the record is what the second pass reads, so this pass must be complete
    // before the chain is built.
    viewport->setVxRecordId(record->objectId());
  }
  for (; next < existing.length(); ++next) {
    const OdDbObjectPtr leftOver = existing[next].openObjectOrNull(OdDb::kForWrite);
    if (!leftOver.isNull())
      leftOver->erase();
  }

  OdDbObjectId previousRecordId;
  bool first = true;
  for (OdDbObjectIteratorPtr chain = layout->newActivationIterator(); !chain->done();
       chain->step(true, true)) {
    const OdDbObjectId recordId = openViewport(chain->objectId())->vxRecordId();
    if (first) {
      // The chain starts at the active viewport's record. If V1 has R1, V2 has R2 and V2 is
      // active, the start is R2, R2 points to R1 and R1 to null.
      databaseImpl->m_vxFirstRecordId = recordId;
      first = false;
    } else if (const OdDbVXTableRecordPtr previous =
                   OdDbVXTableRecord::cast(previousRecordId.openObjectOrNull(OdDb::kForWrite))) {
      previous->setNextRecordId(recordId);
    }
    previousRecordId = recordId;
  }
  // A reused record may still carry a link from an earlier chain, so the last one is cleared
  // explicitly to end the walk.
  if (const OdDbVXTableRecordPtr last =
          OdDbVXTableRecord::cast(previousRecordId.openObjectOrNull(OdDb::kForWrite)))
    last->setNextRecordId(OdDbObjectId());
}

} // namespace

void oddbUpdateVXTable(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr paperSpace =
      OdDbBlockTableRecord::castChecked(database->getPaperSpaceId().openObjectOrThrow());
  const OdDbLayoutPtr layout =
      OdDbLayout::castChecked(paperSpace->getLayoutId().openObjectOrThrow());
  // Begun after both objects are open, so a failure to open them leaves no transaction behind. An
  // exception during the rebuild aborts it before going on to the caller.
  database->startTransaction();
  try {
    rebuildVXTable(database, layout);
  } catch (...) {
    database->abortTransaction();
    throw;
  }
  database->endTransaction();
}
