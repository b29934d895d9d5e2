/*
 * Provides three owners for polymorphic objects that carry no count of their own. Two of them
 * share an object through a count in its own memory block: copying raises it, destruction lowers
 * it, and the holder that brings it to zero destroys the object. The third is a sole, move-only
 * owner, which the second sharing holder uses as its inner layer. An empty holder has no count
 * block, so a null count marks it throughout. An object must enter shared ownership from a bare
 * pointer only once, since each such entry starts a separate count.
 */
#pragma once
// Pointer holders not counted through the object: OdSharedPtr, OwningPtr and SharedOwningPtr.
// Their counts are plain integers: a holder and its copies stay on one thread.

#include "runtime/OdTypes.h"
#include "runtime/memory/OdAlloc.h"

#include <new>
#include <utility>

// Shares one polymorphic object (allocated with new) through a separately allocated count.
template <class T>
class OdSharedPtr {
public:
  OdSharedPtr() noexcept = default;
  // A null object gets no count, which leaves the holder equal to a default-constructed one.
  explicit OdSharedPtr(T* object) : m_object(object) {
    if (!m_object)
      return;
    try {
      m_count = newCount();
    } catch (...) {
      // The destructor does not run for a holder whose constructor throws, so the object passed in
      // is deleted here.
      delete object;
      throw;
    }
  }
  OdSharedPtr(const OdSharedPtr& other) noexcept
      : m_object(other.m_object), m_count(other.m_count) {
    if (m_count)
      ++*m_count;
  }
  OdSharedPtr(OdSharedPtr&& other) noexcept
      : m_object(std::exchange(other.m_object, nullptr)),
        m_count(std::exchange(other.m_count, nullptr)) {}
  ~OdSharedPtr() { release(); }

  OdSharedPtr& operator=(const OdSharedPtr& other) {
    // The copy takes its reference before the old one is dropped, so self-assignment is harmless:
    // a count of 1 goes to 2 and back to 1.
    OdSharedPtr copy(other);
    swap(copy);
    return *this;
  }
  OdSharedPtr& operator=(OdSharedPtr&& other) noexcept {
    OdSharedPtr taken(std::move(other));
    swap(taken);
    return *this;
  }
  OdSharedPtr& operator=(T* object) {
    // The new count is allocated before the swap; if that throws, this holder keeps its old
    // object.
    OdSharedPtr taken(object);
    swap(taken);
    return *this;
  }

  void swap(OdSharedPtr& other) noexcept {
    std::swap(m_object, other.m_object);
    std::swap(m_count, other.m_count);
  }

  T* get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T& operator*() const noexcept { return *m_object; }
  bool isNull() const noexcept { return m_object == nullptr; }
  OdInt32 refCount() const noexcept { return m_count ? *m_count : 0; }

private:
  // The count's memory comes from the engine's allocator, so it goes back through odrxFreeMemory
  // and not through delete.
  static OdInt32* newCount() { return new (odrxAllocOrThrow(sizeof(OdInt32))) OdInt32(1); }

  void release() noexcept {
    if (!m_count)
      return;
    // With two holders the first release takes the count from 2 to 1 and frees nothing; the second
    // reaches 0 and frees both blocks.
    if (--*m_count == 0) {
      // Deletes through T, so T needs a virtual destructor when the object is of a derived class.
      delete m_object;
      odrxFreeMemory(m_count);
    }
    m_object = nullptr;
    m_count = nullptr;
  }

  T* m_object = nullptr;
  OdInt32* m_count = nullptr;
};

// Owns one polymorphic object alone and deletes it on destruction.
template <class T>
class OwningPtr {
public:
  OwningPtr() noexcept = default;
  explicit OwningPtr(T* object) noexcept : m_object(object) {}
  OwningPtr(const OwningPtr&) = delete;
  OwningPtr& operator=(const OwningPtr&) = delete;
  OwningPtr(OwningPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  OwningPtr& operator=(OwningPtr&& other) noexcept {
    // The source is emptied before reset stores the pointer, so moving a holder onto itself first
    // nulls it, then puts the same object back and deletes nothing.
    reset(std::exchange(other.m_object, nullptr));
    return *this;
  }
  ~OwningPtr() { delete m_object; }

  void reset(T* object = nullptr) noexcept {
    // The new pointer is in place before the old object is deleted, so a destructor that reaches
    // this holder does not see the dying object.
    T* old = std::exchange(m_object, object);
    delete old;
  }

  T* get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T& operator*() const noexcept { return *m_object; }
  bool isNull() const noexcept { return m_object == nullptr; }

private:
  T* m_object = nullptr;
};

// Shares one heap-allocated OwningPtr through a separately allocated count; the last holder
// destroys the OwningPtr (and so its object), frees its memory, then frees the count.
template <class T>
class SharedOwningPtr {
public:
  SharedOwningPtr() noexcept = default;
  explicit SharedOwningPtr(T* object) {
    if (!object)
      return;
    // Declared outside the try block so that the handler can free it when only the second
    // allocation fails.
    void* ownerBlock = nullptr;
    try {
      ownerBlock = odrxAllocOrThrow(sizeof(OwningPtr<T>));
      m_count = new (odrxAllocOrThrow(sizeof(OdInt32))) OdInt32(1);
    } catch (...) {
      odrxFreeMemory(ownerBlock);
      delete object;
      throw;
    }
    // Built after both allocations have succeeded; the constructor is noexcept, so nothing can
    // fail from here on.
    m_owner = new (ownerBlock) OwningPtr<T>(object);
  }
  SharedOwningPtr(const SharedOwningPtr& other) noexcept
      : m_owner(other.m_owner), m_count(other.m_count) {
    if (m_count)
      ++*m_count;
  }
  SharedOwningPtr(SharedOwningPtr&& other) noexcept
      : m_owner(std::exchange(other.m_owner, nullptr)),
        m_count(std::exchange(other.m_count, nullptr)) {}
  ~SharedOwningPtr() { release(); }

  SharedOwningPtr& operator=(const SharedOwningPtr& other) {
    SharedOwningPtr copy(other);
    swap(copy);
    return *this;
  }
  SharedOwningPtr& operator=(SharedOwningPtr&& other) noexcept {
    SharedOwningPtr taken(std::move(other));
    swap(taken);
    return *this;
  }

  void swap(SharedOwningPtr& other) noexcept {
    std::swap(m_owner, other.m_owner);
    std::swap(m_count, other.m_count);
  }

  // Two steps to the object: an empty holder has no owner to ask and answers null.
  T* get() const noexcept { return m_owner ? m_owner->get() : nullptr; }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  bool isNull() const noexcept { return get() == nullptr; }
  OdInt32 refCount() const noexcept { return m_count ? *m_count : 0; }

private:
  void release() noexcept {
    if (!m_count)
      return;
    if (--*m_count == 0) {
      // The owner was built by placement new, so its destructor is called by hand, which deletes
      // the object, before the block is freed.
      m_owner->~OwningPtr<T>();
      odrxFreeMemory(m_owner);
      odrxFreeMemory(m_count);
    }
    m_owner = nullptr;
    m_count = nullptr;
  }

  OwningPtr<T>* m_owner = nullptr;
  OdInt32* m_count = nullptr;
};
