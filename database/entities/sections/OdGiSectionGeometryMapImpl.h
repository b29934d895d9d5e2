#pragma once
// The cache of the geometry that cutting entities with a live section produced, so that the
// graphics system does not ask the section again on every regeneration. Keyed by the section,
// then by the entity (drawn directly) or by the chain of block references leading to it; a value
// is made once through the entity accessor, and a failure is remembered. Built for several
// drawing threads: the locks (map, per entry, per slot) are taken only while the engine's thread
// count is 2 or more, and a value being made blocks other requests for it until it is stored.

#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "runtime/system/OdMutex.h"

#include <map>
#include <memory>
#include <vector>

class OdGiDrawable;
class OdGiIndirectEntityAccessor;

class OdGiSectionGeometryMapImpl : public OdGiSectionGeometryMap {
public:
  // A new map bound to the accessor that fills it (not counted).
  static OdSmartPtr<OdGiSectionGeometryMapImpl> create(OdGiIndirectEntityAccessor* accessor);

  ~OdGiSectionGeometryMapImpl() override;

  // The cached OdGiSectionGeometry of the drawable the path leads to, made on the first request
  // for its key; null when it cannot be made (then and on every later request). A path node
  // with a parent is keyed by the persistent ids from the outermost node with an id down to the
  // node; one id is the entity key.
  OdRxObjectPtr findGeometry(OdDbStub* sectionId, const OdGiPathNode& path,
                             const OdGeMatrix3d& transform) const override;
  // Drops every entry. Takes no lock: the owner calls it while no drawing thread uses the map.
  void clear();

  OdGiIndirectEntityAccessor* accessor() const { return m_pAccessor; }

protected:
  OdGiSectionGeometryMapImpl() = default;

private:
  // One cached value; `geometry` stays null for good when making it failed.
  struct Slot {
    OdMutexAux slotLock;
    OdRxObjectPtr geometry;
  };
  struct Entry {
    std::map<OdDbStub*, std::unique_ptr<Slot>> byEntity;
    std::map<std::vector<OdDbStub*>, std::unique_ptr<Slot>> byPath;
    OdMutexAux entityLock;
    OdMutexAux pathLock;
  };
  template <class Key>
  OdRxObjectPtr lookUp(std::map<Key, std::unique_ptr<Slot>>& slots, OdMutexAux& lock,
                       const Key& key, OdDbStub* sectionId, const OdGiPathNode& path,
                       const OdGeMatrix3d& transform) const;
  OdRxObjectPtr make(OdDbStub* sectionId, const OdGiPathNode& path,
                     const OdGeMatrix3d& transform) const;

  mutable std::map<OdDbStub*, std::unique_ptr<Entry>> m_sections;
  OdGiIndirectEntityAccessor* m_pAccessor = nullptr;
  mutable OdMutexAux m_mapLock;
};
