#pragma once
// Load resolvers: what an object id's stub holds in place of an object that is still in the
// file. Asked for the object protocol, a resolver reads its object through the database's
// attached loader and returns it; with no loader attached any more it answers null.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

#include <cstddef>

class OdDbFilerController;
class OdDbObject;

// Where the resolvers of one object map are carved: one after another from blocks of their own,
// so that a map of a million objects costs a few hundred allocations rather than one an object.
// A block is freed when every resolver carved from it is released and the source has moved on
// (or gone): resolvers outlive the source safely. Carved by one thread; released on any.
class OdObjLoadResolverCells {
public:
  OdObjLoadResolverCells() = default;
  ~OdObjLoadResolverCells();
  OdObjLoadResolverCells(const OdObjLoadResolverCells&) = delete;
  OdObjLoadResolverCells& operator=(const OdObjLoadResolverCells&) = delete;

  // Memory for one resolver of `size` bytes (at most kMaxCell); std::bad_alloc when memory runs
  // out.
  void* take(std::size_t size);
  // Gives back a cell that take returned.
  static void giveBack(void* cell) noexcept;

  static constexpr std::size_t kMaxCell = 64;

private:
  struct Block;
  static void release(Block* block) noexcept;

  Block* m_pBlock = nullptr;
  std::size_t m_nNext = 0;
};

class OdObjLoadResolver : public OdRxObject {
public:
  // A resolver for the object of `id` at the file offset; a multi-threaded one when asked. Carved
  // from `cells` when given, else on the heap.
  static OdRxObjectPtr create(const OdDbObjectId& id, OdUInt64 offset, bool multiThreaded,
                              OdObjLoadResolverCells* cells = nullptr);

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;

  OdDbObjectId objectId() const { return m_id; }
  OdUInt64 offset() const { return m_offset; }

  // Reads the object on a loading thread (index -1: the main thread) through the controller's
  // loadObjectInThread; the stub is claimed by the caller.
  OdResult loadInThread(OdDbFilerController* controller, OdInt32 threadIndex);

protected:
  OdObjLoadResolver(const OdDbObjectId& id, OdUInt64 offset) : m_id(id), m_offset(offset) {}
  // Reads the object through the attached controller; null without one.
  virtual OdRxObjectPtr load() const;

  OdDbObjectId m_id;
  OdUInt64 m_offset;
};

class OdGsCache;

// The resolver of an object that was read and then unloaded again: loading the object back
// gives it the graphics-cache node it had.
class OdObjUnloadResolver : public OdObjLoadResolver {
public:
  static OdRxObjectPtr create(const OdDbObjectId& id, OdUInt64 offset, OdGsCache* gsNode);

  OdGsCache* gsNode() const { return m_pGsNode; }

protected:
  OdObjUnloadResolver(const OdDbObjectId& id, OdUInt64 offset, OdGsCache* gsNode)
      : OdObjLoadResolver(id, offset), m_pGsNode(gsNode) {}
  OdRxObjectPtr load() const override;

  OdGsCache* m_pGsNode;
};

// The unload resolver of a viewport table record, which also gives the record back the view
// pointer it held.
class OdObjUnloadResolverEx : public OdObjUnloadResolver {
public:
  static OdRxObjectPtr create(const OdDbObjectId& id, OdUInt64 offset, OdGsCache* gsNode,
                              void* extra);

  void* extra() const { return m_pExtra; }

protected:
  OdObjUnloadResolverEx(const OdDbObjectId& id, OdUInt64 offset, OdGsCache* gsNode, void* extra)
      : OdObjUnloadResolver(id, offset, gsNode), m_pExtra(extra) {}
  OdRxObjectPtr load() const override;

  void* m_pExtra;
};

// The resolver of a multi-threaded load: a worker that read its object leaves the object here,
// the id not loaded, and the ownership references its read recorded with the loader: the main
// thread takes it in (OdDwgFileLoader::takeInThreadRead) when the load's walk comes to it, as it
// would read it then. One is made for every object of the map, on the thread that reads the map
// and frees them: it holds no more than that, and takes the heap block of the plain resolver.
class OdObjMTLoadResolver : public OdObjLoadResolver {
public:
  ~OdObjMTLoadResolver() override;

  OdSmartPtr<OdDbObject> m_read;
  // The bytes of the record a loading thread read for it (size fields, data, CRC); 0 until then.
  OdUInt32 m_recordBytes = 0;

protected:
  using OdObjLoadResolver::OdObjLoadResolver;
  friend class OdObjLoadResolver;
  // The object a worker read, taken in; else read as the base reads.
  OdRxObjectPtr load() const override;
};
