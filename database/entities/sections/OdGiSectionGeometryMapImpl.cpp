// The section geometry cache: lookup by section, then by entity or block path, filling through
// the accessor under per-slot locks.
#include "database/entities/sections/OdGiSectionGeometryMapImpl.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObject.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Holds an OdMutexAux entered (when the thread count asked for it) until released.
class HeldLock {
public:
  explicit HeldLock(OdMutexAux& lock) : m_lock(&lock), m_entered(lock.enter()) {}
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  void release() {
    if (m_entered)
      m_lock->leave();
    m_entered = false;
  }

private:
  OdMutexAux* m_lock;
  bool m_entered;
};

// The drawable the node names: its transient drawable, else the object of its id.
OdGiDrawablePtr drawableOf(const OdGiPathNode& path, OdDbObjectPtr& keeper) {
  if (const OdGiDrawable* drawable = path.transientDrawable())
    return OdGiDrawablePtr(const_cast<OdGiDrawable*>(drawable));
  keeper = OdDbObjectId(path.persistentDrawableId()).openObjectOrNull();
  return OdGiDrawablePtr(keeper.get());
}

} // namespace

OdSmartPtr<OdGiSectionGeometryMapImpl>
OdGiSectionGeometryMapImpl::create(OdGiIndirectEntityAccessor* accessor) {
  OdSmartPtr<OdGiSectionGeometryMapImpl> map =
      OdRxObjectImpl<OdGiSectionGeometryMapImpl>::createObject();
  map->m_pAccessor = accessor;
  return map;
}

OdGiSectionGeometryMapImpl::~OdGiSectionGeometryMapImpl() {
  clear();
}

void OdGiSectionGeometryMapImpl::clear() {
  m_sections.clear();
}

OdRxObjectPtr OdGiSectionGeometryMapImpl::make(OdDbStub* sectionId, const OdGiPathNode& path,
                                               const OdGeMatrix3d& transform) const {
  if (!m_pAccessor)
    return OdRxObjectPtr();
  OdDbObjectPtr keeper;
  const OdGiDrawablePtr entity = drawableOf(path, keeper);
  if (entity.isNull())
    return OdRxObjectPtr();
  OdRxObjectPtr geometry;
  if (!m_pAccessor->sectionGeometry(sectionId, entity.get(), transform, geometry))
    return OdRxObjectPtr();
  if (!dynamic_cast<const OdGiSectionGeometry*>(geometry.get()))
    return OdRxObjectPtr();
  return geometry;
}

template <class Key>
OdRxObjectPtr OdGiSectionGeometryMapImpl::lookUp(std::map<Key, std::unique_ptr<Slot>>& slots,
                                                 OdMutexAux& lock, const Key& key,
                                                 OdDbStub* sectionId, const OdGiPathNode& path,
                                                 const OdGeMatrix3d& transform) const {
  HeldLock slotsHeld(lock);
  const auto found = slots.find(key);
  if (found != slots.end()) {
    Slot* slot = found->second.get();
    slotsHeld.release();
    // Waits while another thread is still making the value.
    HeldLock slotHeld(slot->slotLock);
    return slot->geometry;
  }
  Slot* slot = slots.emplace(key, std::make_unique<Slot>()).first->second.get();
  // The slot is held before the map is let go, so a concurrent request for the key waits.
  HeldLock slotHeld(slot->slotLock);
  slotsHeld.release();
  slot->geometry = make(sectionId, path, transform);
  return slot->geometry;
}

OdRxObjectPtr OdGiSectionGeometryMapImpl::findGeometry(OdDbStub* sectionId,
                                                       const OdGiPathNode& path,
                                                       const OdGeMatrix3d& transform) const {
  Entry* entry = nullptr;
  {
    HeldLock mapHeld(m_mapLock);
    std::unique_ptr<Entry>& stored = m_sections[sectionId];
    if (!stored)
      stored = std::make_unique<Entry>();
    entry = stored.get();
  }
  if (!path.parent())
    return lookUp(entry->byEntity, entry->entityLock, path.persistentDrawableId(), sectionId, path,
                  transform);
  // Outermost first; the walk stops at the first node without an id.
  std::vector<OdDbStub*> ids;
  for (const OdGiPathNode* node = &path; node && node->persistentDrawableId();
       node = node->parent())
    ids.insert(ids.begin(), node->persistentDrawableId());
  if (ids.empty())
    return OdRxObjectPtr();
  if (ids.size() == 1)
    return lookUp(entry->byEntity, entry->entityLock, ids.front(), sectionId, path, transform);
  return lookUp(entry->byPath, entry->pathLock, ids, sectionId, path, transform);
}
