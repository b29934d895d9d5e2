#pragma once
// A list of entries kept in a doubly linked chain of fixed-size pages: the base of the entity
// containers. The owning containers build and walk the chain; this base frees it.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/memory/OdAlloc.h"

#include <cstdint>

template <class T, class A>
class OdLinkedArray {
public:
  // One allocation: this header, then room for the page size of entries.
  struct Page {
    Page* m_pNext;
    Page* m_pPrev;
    OdUInt32 m_nCount; // entries in use
    T* entries() noexcept { return reinterpret_cast<T*>(this + 1); }
  };

  explicit OdLinkedArray(OdUInt32 pageSize) noexcept : m_nPageSize(pageSize) {}
  ~OdLinkedArray() {
    static_assert(alignof(T) <= alignof(Page), "entry alignment above the page header's");
    clear();
  }
  OdLinkedArray(const OdLinkedArray&) = delete;
  OdLinkedArray& operator=(const OdLinkedArray&) = delete;

  // Frees every page of the chain and empties the list; the page size stays.
  void clear() noexcept {
    Page* page = m_pFirstPage;
    while (page) {
      Page* next = page->m_pNext;
      A::destroy(page->entries(), page->m_nCount);
      odrxFreeMemory(page);
      page = next;
    }
    m_pFirstPage = nullptr;
    m_pLastPage = nullptr;
    m_nPageCount = 0;
    m_nCount = 0;
  }

  OdUInt32 pageSize() const noexcept { return m_nPageSize; }
  OdUInt32 pageCount() const noexcept { return m_nPageCount; }
  OdUInt32 size() const noexcept { return m_nCount; }
  Page* firstPage() const noexcept { return m_pFirstPage; }
  Page* lastPage() const noexcept { return m_pLastPage; }

protected:
  // An empty page, not yet linked. OdError 9 when it cannot be allocated.
  Page* newPage() const {
    if (m_nPageSize > (SIZE_MAX - sizeof(Page)) / sizeof(T))
      OdArrayBuffer::throwOutOfMemory();
    void* block = odrxAllocateMemory(sizeof(Page) + std::size_t(m_nPageSize) * sizeof(T));
    if (!block)
      OdArrayBuffer::throwOutOfMemory();
    return ::new (block) Page{nullptr, nullptr, 0};
  }

  Page* m_pFirstPage = nullptr;
  Page* m_pLastPage = nullptr;
  OdUInt32 m_nPageCount = 0;
  OdUInt32 m_nPageSize;
  OdUInt32 m_nCount = 0;
};
