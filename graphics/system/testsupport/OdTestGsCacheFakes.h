#pragma once
// Fakes for tests of the graphics cache: a drawable that keeps its node, stub queries over fake
// stubs (installed for a scope), an indirect entity accessor whose answers per kind are set by
// the test and which records its notifications, and a section geometry map.

#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/objects/OdError.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// An opaque stub address for tests; never dereferenced.
inline OdDbStub* odTestGsStub(std::uintptr_t n) {
  return reinterpret_cast<OdDbStub*>(n * 16);
}
inline OdRxObject* odTestGsDatabase(std::uintptr_t n) {
  return reinterpret_cast<OdRxObject*>(n * 16 + 8);
}

// Drawables a model's open function finds by id (odTestGsOpen); tests clear it when they end.
inline std::map<OdDbStub*, OdGiDrawable*>& odTestGsOpenable() {
  static std::map<OdDbStub*, OdGiDrawable*> drawables;
  return drawables;
}
inline OdGiDrawablePtr odTestGsOpen(OdDbStub* id) {
  const auto it = odTestGsOpenable().find(id);
  return it == odTestGsOpenable().end() ? OdGiDrawablePtr() : OdGiDrawablePtr(it->second);
}

// A drawable that keeps the node it is given.
class OdTestGsDrawable : public OdTestDrawable {
public:
  void setGsNode(OdGsCache* node) override {
    m_pNode = node;
    ++m_setGsNodeCalls;
  }
  OdGsCache* gsNode() const override { return m_pNode; }

  OdGsCache* m_pNode = nullptr;
  int m_setGsNodeCalls = 0;
  // Bit 0: the drawable may be regenerated on any thread; the class's flags while unset.
  static constexpr OdUInt32 kClassRegenFlags = ~0u;
  OdUInt32 m_regenFlags = kClassRegenFlags;

protected:
  OdUInt32 subRegenFlags() const override {
    return m_regenFlags == kClassRegenFlags ? OdTestDrawable::subRegenFlags() : m_regenFlags;
  }
};
using OdTestGsDrawablePtr = OdSmartPtr<OdTestGsDrawable>;

inline OdTestGsDrawablePtr odTestNewGsDrawable(OdDbStub* id = nullptr) {
  OdTestGsDrawablePtr drawable = OdRxObjectImpl<OdTestGsDrawable>::createObject();
  drawable->m_id = id;
  return drawable;
}

// An entity (attributes 1) keeping its node and drawing a closed square polyline from the corner
// with the side.
inline OdTestGsDrawablePtr odTestGsSquareEntity(const OdGePoint3d& corner, double side) {
  OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  drawable->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  drawable->m_worldDraw = [corner, side](OdGiWorldDraw* draw) {
    const OdGePoint3d points[5] = {corner, corner + OdGeVector3d(side, 0, 0),
                                   corner + OdGeVector3d(side, side, 0),
                                   corner + OdGeVector3d(0, side, 0), corner};
    draw->geometry().polyline(5, points);
    return true;
  };
  return drawable;
}

// A block (attributes 0x2: a container) drawing the entities of the list in order; the list
// must outlive the block's drawing.
inline OdTestGsDrawablePtr odTestGsBlockOf(const std::vector<OdTestGsDrawablePtr>& entities) {
  OdTestGsDrawablePtr block = odTestNewGsDrawable();
  block->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  block->m_worldDraw = [&entities](OdGiWorldDraw* draw) {
    for (const OdTestGsDrawablePtr& entity : entities)
      draw->geometry().draw(entity.get());
    return true;
  };
  return block;
}

// Stub queries over records the test fills; installed while the object lives.
class OdTestGsStubQueries : public OdGsStubQueries {
public:
  struct Record {
    OdUInt32 flags = 0;
    OdDbStub* owner = nullptr;
    OdRxObject* database = nullptr;
    OdDbStub* target = nullptr;
  };

  OdTestGsStubQueries() { odgsSetStubQueries(this); }
  ~OdTestGsStubQueries() override { odgsSetStubQueries(nullptr); }
  OdTestGsStubQueries(const OdTestGsStubQueries&) = delete;
  OdTestGsStubQueries& operator=(const OdTestGsStubQueries&) = delete;

  OdUInt32 flags(const OdDbStub* stub) const override { return record(stub).flags; }
  void setFlags(OdDbStub* stub, OdUInt32 mask) const override { m_records[stub].flags |= mask; }
  void clearFlags(OdDbStub* stub, OdUInt32 mask) const override { m_records[stub].flags &= ~mask; }
  OdDbStub* owner(const OdDbStub* stub) const override { return record(stub).owner; }
  OdRxObject* database(const OdDbStub* stub) const override { return record(stub).database; }
  OdDbStub* redirectionTarget(const OdDbStub* stub) const override { return record(stub).target; }

  mutable std::map<const OdDbStub*, Record> m_records;

private:
  Record record(const OdDbStub* stub) const {
    const auto it = m_records.find(stub);
    return it == m_records.end() ? Record() : it->second;
  }
};

class OdTestGsSectionGeometryMap : public OdGiSectionGeometryMap {
public:
  OdRxObjectPtr findGeometry(OdDbStub* sectionId, const OdGiPathNode&,
                             const OdGeMatrix3d&) const override {
    const auto it = m_geometry.find(sectionId);
    return it == m_geometry.end() ? OdRxObjectPtr() : it->second;
  }
  std::map<OdDbStub*, OdRxObjectPtr> m_geometry;
};

// An accessor whose answers for the kinds 0 to 5 the test sets, recording its notifications as
// "add <db>", "remove <db>", "mt <db> <0|1>", "begin", "end" (databases by odTestGsDatabase
// number).
class OdTestGsAccessor : public OdGiIndirectEntityAccessor {
public:
  // The registration addUnloadReactor answers: one token, counted.
  class Token : public OdRxObject {};

  bool isBlockReference(const OdGiDrawable* drawable, OdUInt8* isMInsert) const override {
    if (isMInsert)
      *isMInsert = m_mInserts.count(drawable) ? 1 : 0;
    return isKind(drawable, kBlockReference);
  }
  bool isProxyObject(const OdGiDrawable* drawable) const override {
    return m_proxies.count(drawable) != 0;
  }
  OdInt32 classifyBySection(OdDbStub*, const OdGeExtents3d&) const override { return m_section; }
  bool isKind(const OdGiDrawable* drawable, Kind kind) const override {
    return m_kinds.count({drawable, kind}) != 0;
  }
  OdGiIndirectEntityDataBasePtr kindData(const OdGiDrawable* drawable, Kind kind) const override {
    const auto it = m_kinds.find({drawable, kind});
    return it == m_kinds.end() ? OdGiIndirectEntityDataBasePtr() : it->second;
  }
  OdDbStub* modelSpaceBlockId(OdRxObject*) const override { return m_modelSpace; }
  OdDbStub* paperSpaceBlockId(OdRxObject*) const override { return m_paperSpace; }
  OdDbStub* activeLayoutId(OdRxObject*) const override { return m_activeLayout; }
  OdDbStub* liveSectionFor(OdDbStub* drawableId, OdDbStub** outValue) const override {
    ++m_liveSectionQueries;
    const auto it = m_liveSections.find(drawableId);
    if (outValue)
      *outValue = it == m_liveSections.end() ? nullptr : it->second.second;
    return it == m_liveSections.end() ? nullptr : it->second.first;
  }
  bool isLiveSection(const OdGiDrawable* drawable) const override {
    return m_liveSectionDrawables.count(drawable) != 0;
  }
  OdRxObjectPtr addUnloadReactor(OdRxObject* database, OdRxObject* current,
                                 DatabaseUnloadReactor* reactor) override {
    m_log.push_back("add " + name(database));
    m_reactors.insert(reactor);
    if (current)
      return OdRxObjectPtr(current);
    return OdRxObjectImpl<Token>::createObject();
  }
  void removeUnloadReactor(OdRxObject* database, OdRxObject* registration) override {
    m_log.push_back("remove " + name(database));
    m_lastRegistration = registration;
  }
  void setMultithreadedMode(OdRxObject* database, bool on) override {
    m_log.push_back("mt " + name(database) + (on ? " 1" : " 0"));
  }
  // Called on the regeneration threads.
  bool beginThread() override {
    const std::lock_guard<std::mutex> lock(m_threadLogLock);
    m_log.push_back("begin");
    if (m_beginThreadFailures > 0) {
      --m_beginThreadFailures;
      throw OdError(eInvalidInput);
    }
    return true;
  }
  bool endThread() override {
    const std::lock_guard<std::mutex> lock(m_threadLogLock);
    m_log.push_back("end");
    return true;
  }
  OdSmartPtr<OdGiSectionGeometryMap> newSectionGeometryMap() override {
    return OdRxObjectImpl<OdTestGsSectionGeometryMap, OdGiSectionGeometryMap>::createObject();
  }
  bool sectionGeometry(OdDbStub*, const OdGiDrawable*, const OdGeMatrix3d&, OdRxObjectPtr& out,
                       bool* pending) override {
    out = nullptr;
    if (pending)
      *pending = false;
    return false;
  }

  // Makes the drawable answer the kind, with the data (may be null).
  void setKind(const OdGiDrawable* drawable, Kind kind,
               OdGiIndirectEntityDataBasePtr data = OdGiIndirectEntityDataBasePtr()) {
    m_kinds[{drawable, kind}] = data;
  }

  std::map<std::pair<const OdGiDrawable*, Kind>, OdGiIndirectEntityDataBasePtr> m_kinds;
  std::set<const OdGiDrawable*> m_mInserts;
  std::set<const OdGiDrawable*> m_proxies;
  std::set<const OdGiDrawable*> m_liveSectionDrawables;
  std::map<OdDbStub*, std::pair<OdDbStub*, OdDbStub*>> m_liveSections; // id → section, value
  OdInt32 m_section = -2;
  OdDbStub* m_modelSpace = nullptr;
  OdDbStub* m_paperSpace = nullptr;
  OdDbStub* m_activeLayout = nullptr;
  mutable int m_liveSectionQueries = 0;
  std::vector<std::string> m_log;
  std::mutex m_threadLogLock;
  int m_beginThreadFailures = 0; // so many beginThread calls throw OdError eInvalidInput
  std::set<DatabaseUnloadReactor*> m_reactors;
  OdRxObject* m_lastRegistration = nullptr;

private:
  static std::string name(OdRxObject* database) {
    return std::to_string((reinterpret_cast<std::uintptr_t>(database) - 8) / 16);
  }
};

// A drawing context that offers the accessor (a view takes it as its entity accessor).
template <class Accessor>
class OdTestGiContextWithAccessor : public OdTestGiContext {
public:
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (protocolClass == OdGiIndirectEntityAccessor::classDescriptor())
      return OdRxObjectPtr(
          static_cast<OdRxObject*>(const_cast<OdStaticRxObject<Accessor>*>(&m_accessor)));
    return OdTestGiContext::queryProtocol(protocolClass);
  }
  OdStaticRxObject<Accessor> m_accessor;
};
