#pragma once
// A list of entries kept in a doubly linked chain of fixed-size pages: the base of the entity
// containers. Insertion and removal move entries within one page (or into the page before a
// full one). Shrinking keeps the emptied pages chained behind the last page as spares, which
// growing fills again; only clear frees them. Entries are copied as bytes.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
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

  // A place in the list: a page and an index in it. The end position is {last page, its count}
  // ({null, 0} without pages).
  struct Position {
    Page* m_pPage = nullptr;
    OdUInt32 m_nIndex = 0;
    bool operator==(const Position&) const = default;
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
  Position begin() const noexcept { return {m_pFirstPage, 0}; }
  Position end() const noexcept { return {m_pLastPage, m_pLastPage ? m_pLastPage->m_nCount : 0}; }
  // Whether the position stands on no entry.
  static bool isDone(const Position& position) noexcept {
    return !position.m_pPage || position.m_nIndex >= position.m_pPage->m_nCount;
  }
  // One entry forward, passing over empty pages; from the last entry to the end position.
  // Spare pages behind the last page are never entered.
  void moveForward(Position& position) const noexcept {
    Page* page = position.m_pPage;
    if (!page)
      return;
    OdUInt32 index = position.m_nIndex + 1;
    while (page != m_pLastPage && page->m_pNext && index >= page->m_nCount) {
      index -= page->m_nCount;
      page = page->m_pNext;
    }
    position = {page, index};
  }
  // One entry back, passing over empty pages; from the first entry the index wraps to the
  // largest unsigned value, which is done.
  static void moveBackward(Position& position) noexcept {
    Page* page = position.m_pPage;
    if (!page)
      return;
    OdUInt32 index = position.m_nIndex;
    while (index == 0 && page->m_pPrev) {
      page = page->m_pPrev;
      index = page->m_nCount;
    }
    position = {page, index - 1};
  }

  // Links a new empty page behind the last page (spares stay behind it).
  Page* appendPage() {
    Page* page = newPage();
    if (m_pLastPage) {
      page->m_pPrev = m_pLastPage;
      page->m_pNext = m_pLastPage->m_pNext;
      if (page->m_pNext)
        page->m_pNext->m_pPrev = page;
      m_pLastPage->m_pNext = page;
    } else {
      // Without a last page there are no pages (spares sit behind a last page only).
      m_pFirstPage = page;
    }
    m_pLastPage = page;
    ++m_nPageCount;
    return page;
  }
  // Links a new empty page right after `after`, or in front of the first page for null.
  Page* insertPage(Page* after) {
    if (!after || after == m_pLastPage) {
      if (after || !m_pFirstPage)
        return appendPage();
    }
    Page* page = newPage();
    if (after) {
      page->m_pPrev = after;
      page->m_pNext = after->m_pNext;
      if (page->m_pNext)
        page->m_pNext->m_pPrev = page;
      after->m_pNext = page;
    } else {
      page->m_pNext = m_pFirstPage;
      m_pFirstPage->m_pPrev = page;
      m_pFirstPage = page;
    }
    ++m_nPageCount;
    return page;
  }
  // Appends the first `count` entries of `source` to `target` and closes the gap in `source`.
  static void moveEntries(Page* target, Page* source, OdUInt32 count) noexcept {
    A::copyConstruct(target->entries() + target->m_nCount, source->entries(), count);
    target->m_nCount += count;
    A::move(source->entries(), source->entries() + count, source->m_nCount - count);
    source->m_nCount -= count;
  }
  // Inserts the value right before the entry at the position (appends at or past the end);
  // returns the position of the new entry.
  Position insertAt(const Position& position, const T& value) {
    Page* page = position.m_pPage;
    const OdUInt32 index = position.m_nIndex;
    Position result;
    if (page && index < page->m_nCount) {
      if (page->m_nCount < m_nPageSize) {
        A::move(page->entries() + index + 1, page->entries() + index, page->m_nCount - index);
        page->entries()[index] = value;
        ++page->m_nCount;
        result = {page, index};
      } else {
        Page* previous = page->m_pPrev;
        if (!previous || m_nPageSize - previous->m_nCount < index + 1)
          previous = insertPage(previous);
        moveEntries(previous, page, index);
        previous->entries()[previous->m_nCount] = value;
        result = {previous, previous->m_nCount++};
      }
    } else {
      Page* last = m_pLastPage;
      if (!last || last->m_nCount >= m_nPageSize)
        last = appendPage();
      last->entries()[last->m_nCount] = value;
      result = {last, last->m_nCount++};
    }
    ++m_nCount;
    return result;
  }
  // Removes and returns the entry at the position. OdError 28 for an index beyond its page.
  T removeAt(const Position& position) {
    Page* page = position.m_pPage;
    if (!page || position.m_nIndex >= page->m_nCount)
      throw OdError(eInvalidIndex);
    if (page == m_pLastPage && position.m_nIndex + 1 == page->m_nCount)
      return removeLast();
    T value = page->entries()[position.m_nIndex];
    if (page->m_nCount == 1) {
      unlinkPage(page);
    } else {
      A::move(page->entries() + position.m_nIndex, page->entries() + position.m_nIndex + 1,
              page->m_nCount - position.m_nIndex - 1);
      --page->m_nCount;
    }
    --m_nCount;
    return value;
  }
  // Removes and returns the last entry (a default value for an empty list); a last page left
  // empty is freed.
  T removeLast() {
    if (!m_nCount)
      return T();
    Page* page = m_pLastPage;
    while (page->m_nCount == 0) // empty pages before the end hold nothing
      page = page->m_pPrev;
    T value = page->entries()[--page->m_nCount];
    --m_nCount;
    if (page->m_nCount == 0)
      unlinkPage(page);
    return value;
  }
  // The first position whose entry equals the value (by `equal`), or the end position. Spare
  // pages are never entered. OdError 28 for a position beyond its page before the end.
  template <class Equal>
  Position find(const T& value, Equal equal) const {
    const Position last = end();
    Position position = begin();
    while (position != last) {
      if (position.m_nIndex >= position.m_pPage->m_nCount)
        throw OdError(eInvalidIndex);
      if (equal(position.m_pPage->entries()[position.m_nIndex], value))
        return position;
      moveForward(position);
    }
    return last;
  }
  Position find(const T& value) const {
    return find(value, [](const T& entry, const T& wanted) { return entry == wanted; });
  }
  // Sets the number of entries. New entries have no defined value: callers write them all.
  // Shrinking keeps emptied pages as spares; growing fills spares before making pages.
  void resize(OdUInt32 count) {
    if (count > m_nCount) {
      OdUInt32 remaining = count - m_nCount;
      if (m_pLastPage) {
        const OdUInt32 room = std::min(remaining, m_nPageSize - m_pLastPage->m_nCount);
        m_pLastPage->m_nCount += room;
        m_nCount += room;
        remaining -= room;
      }
      while (remaining && m_pLastPage && m_pLastPage->m_pNext) {
        m_pLastPage = m_pLastPage->m_pNext;
        const OdUInt32 taken = std::min(remaining, m_nPageSize);
        m_pLastPage->m_nCount = taken;
        m_nCount += taken;
        remaining -= taken;
      }
      while (remaining) {
        Page* page = appendPage();
        const OdUInt32 taken = std::min(remaining, m_nPageSize);
        page->m_nCount = taken;
        m_nCount += taken;
        remaining -= taken;
      }
    } else {
      OdUInt32 toRemove = m_nCount - count;
      while (m_pLastPage && m_pLastPage->m_nCount < toRemove) {
        toRemove -= m_pLastPage->m_nCount;
        m_pLastPage->m_nCount = 0;
        if (!m_pLastPage->m_pPrev)
          break;
        m_pLastPage = m_pLastPage->m_pPrev;
      }
      if (m_pLastPage)
        m_pLastPage->m_nCount -= std::min(toRemove, m_pLastPage->m_nCount);
      m_nCount = count;
    }
  }
  // The entry at the position (which must stand on one).
  static T& at(const Position& position) noexcept {
    return position.m_pPage->entries()[position.m_nIndex];
  }

protected:
  // Unlinks and frees a page of the chain; spares behind a freed last page stay behind the new
  // last page.
  void unlinkPage(Page* page) noexcept {
    if (page->m_pPrev)
      page->m_pPrev->m_pNext = page->m_pNext;
    else
      m_pFirstPage = page->m_pNext;
    if (page->m_pNext)
      page->m_pNext->m_pPrev = page->m_pPrev;
    if (page == m_pLastPage) {
      m_pLastPage = page->m_pPrev;
      if (!m_pLastPage) {
        // No page holds entries any more: spares go too, the list is empty.
        Page* spare = m_pFirstPage;
        while (spare) {
          Page* next = spare->m_pNext;
          odrxFreeMemory(spare);
          --m_nPageCount;
          spare = next;
        }
        m_pFirstPage = nullptr;
      }
    }
    odrxFreeMemory(page);
    --m_nPageCount;
  }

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
