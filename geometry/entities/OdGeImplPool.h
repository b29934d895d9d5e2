#pragma once
// Per-class pools of geometry implementation objects.
//
// Geometry code makes and drops temporary entities in inner loops, so every concrete
// implementation class takes its objects from a pool of its own: a node (two links followed by
// storage for one object) is reused from the pool's free list and only allocated when that list is
// empty. Nodes go back to the heap only in odgeTrimImplPools (odgeFreePooledMemory) or when the
// pool is destroyed at exit. Under AddressSanitizer the storage of a free node is poisoned, so a
// use after release is reported.
//
// A concrete implementation class declares ODGE_DECLARE_POOLED in its body and
// ODGE_DEFINE_POOLED(Class) in its source file; `new Class(...)` then takes a node of the class's
// pool (OdError 9 when none can be allocated; a throwing constructor gives the node back) and
// deleting the object returns its node. A class derived from a pooled class must declare its own
// pool; without one, `new` of it throws OdError 5 rather than overrun the node.

#include "runtime/OdTypes.h"

#include <cstddef>
#include <mutex>

class OdGeImplPool {
public:
  // A pool for objects of at most objectSize bytes; it enters the pool registry.
  OdGeImplPool(const char* className, std::size_t objectSize);
  // Frees the free nodes and leaves the registry; live nodes (objects still alive) are left.
  ~OdGeImplPool();
  OdGeImplPool(const OdGeImplPool&) = delete;
  OdGeImplPool& operator=(const OdGeImplPool&) = delete;

  // Storage for one object: the head of the free list, else a new node. Throws OdError 9 when
  // no node can be allocated.
  void* acquire();
  // Returns the node of storage from acquire to the free list; null does nothing.
  void release(void* storage) noexcept;
  // Frees every free node; live nodes stay.
  void freeUnusedNodes() noexcept;

  OdUInt32 liveCount() const;
  OdUInt32 freeCount() const;
  const char* className() const { return m_className; }
  std::size_t objectSize() const { return m_objectSize; }

  // The number of pools in the registry (each pool in existence).
  static OdUInt32 registeredCount();

private:
  struct Node;

  const char* m_className;
  std::size_t m_objectSize;
  Node* m_liveHead = nullptr;
  Node* m_freeHead = nullptr;
  OdUInt32 m_liveCount = 0;
  OdUInt32 m_freeCount = 0;
  mutable std::mutex m_lock;
};

// Frees the free nodes of every registered pool, in registry order, leaving every free list empty
// (and its count 0). Live objects are untouched. Meant for module shutdown, when no geometry work
// is under way.
void odgeTrimImplPools();
// The same trim under the name the database root module calls at its uninitialisation.
void odgeFreePooledMemory();

// Storage for `new` of a pooled class; `size` is that of the object being made and must fit.
void* odgeAcquirePooled(OdGeImplPool& pool, std::size_t size);

#define ODGE_DECLARE_POOLED                                                                        \
public:                                                                                            \
  /* The class's own pool, created on first use and kept until exit. */                            \
  static OdGeImplPool& implPool();                                                                 \
  static void* operator new(std::size_t size) {                                                    \
    return odgeAcquirePooled(implPool(), size);                                                    \
  }                                                                                                \
  static void operator delete(void* storage) noexcept {                                            \
    implPool().release(storage);                                                                   \
  }                                                                                                \
  static void* operator new(std::size_t, void* place) noexcept {                                   \
    return place;                                                                                  \
  }                                                                                                \
  static void operator delete(void*, void*) noexcept {}                                            \
                                                                                                   \
private:

#define ODGE_DEFINE_POOLED(ClassName)                                                              \
  static_assert(alignof(ClassName) <= alignof(std::max_align_t));                                  \
  OdGeImplPool& ClassName::implPool() {                                                            \
    static OdGeImplPool pool(#ClassName, sizeof(ClassName));                                       \
    return pool;                                                                                   \
  }

// An implementation object of static storage (the axis lines and planes shared by the program):
// its deleting destructor destroys the object and never frees or pools the storage, so the
// public object that holds it may be destroyed at exit like any other. Construct it with
// placement new into storage that lives as long as the program.
template <class Impl>
class OdGeStaticImpl : public Impl {
public:
  using Impl::Impl;
  constexpr explicit OdGeStaticImpl(const Impl& source) : Impl(source) {}

  static void operator delete(void*) noexcept {}
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};
