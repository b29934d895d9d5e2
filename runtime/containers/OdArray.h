#pragma once
// Copy-on-write arrays. An OdArray is one pointer to its first element; a header {reference count,
// grow-by, capacity, length} sits right in front of the elements. Copies share the buffer until
// one of them writes. Every empty array shares one static buffer whose count never drops below 2,
// so it always reads as shared and is never written.

#include "runtime/OdTypes.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Header of an array buffer; the elements follow it directly. Aligned to 16 so that the elements
// of the static empty buffer and of heap blocks are aligned for any usual element type.
struct alignas(16) OdArrayBuffer {
  std::atomic<OdInt32> m_nRefCounter;
  // Above 0: capacity grows to the next multiple of it; 0 or below: by (-growBy)% of the length.
  OdInt32 m_nGrowBy;
  OdUInt32 m_nAllocated;
  OdUInt32 m_nLength;

  void addRef() noexcept { m_nRefCounter.fetch_add(1); }
  // Returns the count after the release.
  OdInt32 release() noexcept { return m_nRefCounter.fetch_sub(1) - 1; }
  bool isShared() const noexcept { return m_nRefCounter.load() > 1; }

  // Capacity for holding `needed` elements under a grow-by: a positive grow-by rounds up to its
  // next multiple, otherwise the length grows by (-growBy)% (the length, not the capacity), and
  // never less than `needed`. Capped at the 32-bit count range.
  static OdUInt32 grownCapacity(OdInt32 growBy, OdUInt32 length, OdUInt32 needed) noexcept;
  // A block for `capacity` elements with header {1, growBy, capacity, 0}. OdError 9 when the size
  // does not fit or the allocation fails.
  static OdArrayBuffer* allocate(OdUInt32 capacity, std::size_t elementSize, OdInt32 growBy);
  // Resizes the block of an unshared buffer to `capacity` elements and records the capacity.
  // OdError 9 on failure, the old block left as it was.
  static OdArrayBuffer* reallocate(OdArrayBuffer* buffer, OdUInt32 capacity,
                                   std::size_t elementSize);
  static void free(OdArrayBuffer* buffer) noexcept;
  // L + extra as a 32-bit count; OdError 9 when it does not fit.
  static OdUInt32 addCount(OdUInt32 length, std::uint64_t extra);

  [[noreturn]] static void throwInvalidIndex();      // OdError_InvalidIndex
  [[noreturn]] static void throwInvalidIndexError(); // plain OdError 28
  [[noreturn]] static void throwInvalidInputError(); // OdError 5
  [[noreturn]] static void throwOutOfMemory();       // OdError 9

  // The shared empty buffer {2, -200, 0, 0}, constant-initialised.
  static OdArrayBuffer s_emptyBuffer;
};
static_assert(sizeof(OdArrayBuffer) == 16);

// Element policy for raw values: copies and moves are byte copies, nothing is constructed or
// destroyed, and an unshared buffer may grow in place.
template <class T>
class OdMemoryAllocator {
public:
  static constexpr bool kUseRealloc = true;

  static void copyConstruct(T* dest, const T* source, OdUInt32 count) noexcept {
    checkType();
    if (count)
      std::memcpy(static_cast<void*>(dest), source, sizeof(T) * count);
  }
  // Overlap-safe.
  static void move(T* dest, const T* source, OdUInt32 count) noexcept {
    checkType();
    if (count)
      std::memmove(static_cast<void*>(dest), source, sizeof(T) * count);
  }
  static void constructn(T*, OdUInt32) noexcept {}
  static void constructn(T* dest, OdUInt32 count, const T& value) noexcept {
    checkType();
    while (count--)
      std::memcpy(static_cast<void*>(dest + count), &value, sizeof(T));
  }
  static void destroy(T*, OdUInt32) noexcept {}

private:
  static constexpr void checkType() {
    static_assert(std::is_trivially_copyable_v<T>,
                  "OdMemoryAllocator copies elements as bytes: use OdObjectsAllocator");
  }
};

// Element policy for objects: copy construction, element assignment and destruction; buffers
// never grow in place.
template <class T>
class OdObjectsAllocator {
public:
  static constexpr bool kUseRealloc = false;

  // Index order; on an exception the elements made so far are destroyed.
  static void copyConstruct(T* dest, const T* source, OdUInt32 count) {
    OdUInt32 done = 0;
    try {
      for (; done < count; ++done)
        ::new (static_cast<void*>(dest + done)) T(source[done]);
    } catch (...) {
      destroy(dest, done);
      throw;
    }
  }
  // Element assignment; downward when the target lies above the source inside its range.
  static void move(T* dest, const T* source, OdUInt32 count) {
    if (dest > source && dest < source + count) {
      while (count--)
        dest[count] = source[count];
    } else {
      for (OdUInt32 i = 0; i < count; ++i)
        dest[i] = source[i];
    }
  }
  // Default construction from the last slot down.
  static void constructn(T* dest, OdUInt32 count) {
    OdUInt32 left = count;
    try {
      for (; left > 0; --left)
        ::new (static_cast<void*>(dest + left - 1)) T();
    } catch (...) {
      destroy(dest + left, count - left);
      throw;
    }
  }
  // Copies of a value from the last slot down.
  static void constructn(T* dest, OdUInt32 count, const T& value) {
    OdUInt32 left = count;
    try {
      for (; left > 0; --left)
        ::new (static_cast<void*>(dest + left - 1)) T(value);
    } catch (...) {
      destroy(dest + left, count - left);
      throw;
    }
  }
  // From the last element to the first.
  static void destroy(T* elements, OdUInt32 count) noexcept {
    while (count--)
      elements[count].~T();
  }
};

template <class T, class A = OdObjectsAllocator<T>>
class OdArray {
public:
  using value_type = T;
  using size_type = OdUInt32;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;
  using allocator_type = A;

  // On the shared empty buffer.
  OdArray() noexcept : m_pData(emptyData()) { OdArrayBuffer::s_emptyBuffer.addRef(); }
  // A buffer of capacity exactly `physicalLength`; grow-by 0 becomes 8.
  explicit OdArray(size_type physicalLength, int growLength = 8)
      : m_pData(dataOf(OdArrayBuffer::allocate(physicalLength, sizeof(T),
                                               growLength == 0 ? 8 : growLength))) {}
  OdArray(const OdArray& source) noexcept : m_pData(source.m_pData) { buffer()->addRef(); }
  ~OdArray() {
    static_assert(alignof(T) <= alignof(OdArrayBuffer), "element alignment above 16");
    releaseBuffer(buffer());
  }
  OdArray& operator=(const OdArray& source) noexcept {
    assignBuffer(source);
    return *this;
  }

  // Reading: never copies the buffer.
  size_type length() const noexcept { return buffer()->m_nLength; }
  bool isEmpty() const noexcept { return length() == 0; }
  size_type physicalLength() const noexcept { return buffer()->m_nAllocated; }
  int growLength() const noexcept { return buffer()->m_nGrowBy; }

  const T& constAt(size_type index) const {
    if (index >= length())
      OdArrayBuffer::throwInvalidIndex();
    return m_pData[index];
  }
  const T& operator[](size_type index) const { return constAt(index); }
  const T& last() const {
    if (isEmpty())
      OdArrayBuffer::throwInvalidIndex();
    return m_pData[length() - 1];
  }
  // First element at or after `start` equal to `value`. An empty array gives false for any start.
  bool find(const T& value, size_type& foundIndex, size_type start = 0) const;
  // Null for an empty array.
  const T* begin() const noexcept { return isEmpty() ? nullptr : m_pData; }
  const T* end() const noexcept { return isEmpty() ? nullptr : m_pData + length(); }
  const T* asArrayPtr() const noexcept { return begin(); }

  // Writing: each makes the buffer unshared first.
  T& at(size_type index) {
    if (index >= length())
      OdArrayBuffer::throwInvalidIndex();
    copyIfShared();
    return m_pData[index];
  }
  T& operator[](size_type index) { return at(index); }
  T& last() {
    if (isEmpty())
      OdArrayBuffer::throwInvalidIndex();
    copyIfShared();
    return m_pData[length() - 1];
  }
  // Null for an empty array, whose buffer is left alone.
  T* begin() {
    if (isEmpty())
      return nullptr;
    copyIfShared();
    return m_pData;
  }
  T* end() {
    if (isEmpty())
      return nullptr;
    copyIfShared();
    return m_pData + length();
  }
  // Unshares even an empty array (a block of its own); null when the length is 0.
  T* asArrayPtr() {
    copyIfShared();
    return isEmpty() ? nullptr : m_pData;
  }

  // Inserts a copy of `value` as it was at the call, also when it is an element of this array.
  // index > length: OdError 28.
  OdArray& insertAt(size_type index, const T& value);
  OdArray& append(const T& value) { return insertAt(length(), value); }
  // Constructs a new last element from `args` in place and returns it; an argument may refer to
  // an element of this array. A constructor that throws leaves the elements as they were.
  template <class... Args>
  T& emplaceLast(Args&&... args) {
    const size_type len = length();
    OdArrayBuffer* current = buffer();
    if (current->isShared() || current->m_nAllocated <= len)
      return emplaceLastGrown(std::forward<Args>(args)...);
    T* slot = m_pData + len;
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    current->m_nLength = len + 1;
    return *slot;
  }
  // Inserts copies of [first, last) before `position` (null or begin() for an empty array).
  // A position outside 0..length or last < first: OdError 5.
  void insertRange(const T* position, const T* first, const T* last);
  // Inserts `count` copies of `value` before `position`; returns the first inserted element.
  // A position outside 0..length: OdError 28.
  T* insertCopies(const T* position, size_type count, const T& value);
  OdArray& append(const OdArray& other) {
    insertRange(m_pData + length(), other.begin(), other.end());
    return *this;
  }
  // index >= length: OdError_InvalidIndex.
  OdArray& removeAt(size_type index);
  // Removes first..last inclusive. first >= length, last < first or last >= length: OdError 28.
  OdArray& removeSubArray(size_type first, size_type last);
  // Removes [first, last); returns the element now at first's index (null when none is left).
  T* erase(const T* first, const T* last);
  // Removes every element; the capacity stays.
  void clear() { erase(begin(), end()); }
  // New slots are default-constructed (objects) or left as they are (memory).
  void resize(size_type newLength);
  void resize(size_type newLength, const T& value);
  OdArray& setLogicalLength(size_type newLength) {
    resize(newLength);
    return *this;
  }
  // 0 returns the array to the shared empty buffer; otherwise an exact capacity, the length
  // truncated to it.
  OdArray& setCapacity(size_type capacity);

private:
  class BufferGuard;

  static T* dataOf(OdArrayBuffer* block) noexcept { return reinterpret_cast<T*>(block + 1); }
  static T* emptyData() noexcept { return dataOf(&OdArrayBuffer::s_emptyBuffer); }
  OdArrayBuffer* buffer() const noexcept {
    return reinterpret_cast<OdArrayBuffer*>(const_cast<T*>(m_pData)) - 1;
  }
  // Drops one reference; the last holder destroys the elements and frees the block.
  static void releaseBuffer(OdArrayBuffer* block) noexcept {
    if (block->release() == 0 && block != &OdArrayBuffer::s_emptyBuffer) {
      A::destroy(dataOf(block), block->m_nLength);
      OdArrayBuffer::free(block);
    }
  }
  void assignBuffer(const OdArray& source) noexcept {
    OdArrayBuffer* old = buffer();
    source.buffer()->addRef();
    m_pData = source.m_pData;
    releaseBuffer(old);
  }
  // A shared buffer is copied with the capacity the rule gives for the old capacity.
  void copyIfShared() {
    if (buffer()->isShared())
      copyBuffer(physicalLength(), false, false);
  }
  // Moves the first min(length, n) elements into a buffer sized for n.
  void copyBuffer(size_type n, bool inPlace, bool exact);
  // emplaceLast into a new block; the old one stays until the element is made, since an argument
  // may refer into it.
  template <class... Args>
  T& emplaceLastGrown(Args&&... args) {
    const size_type len = length();
    const size_type needed = OdArrayBuffer::addCount(len, 1);
    OdArrayBuffer* old = buffer();
    old->addRef();
    struct Release {
      OdArrayBuffer* block;
      ~Release() { releaseBuffer(block); }
    } keep{old};
    copyBuffer(needed, false, false);
    T* slot = m_pData + len;
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    buffer()->m_nLength = len + 1;
    return *slot;
  }
  void shrink(size_type newLength);

  // Element distance of `p` from the first element, wide enough for any pointer.
  OdInt64 indexOf(const T* p) const noexcept {
    return static_cast<OdInt64>(reinterpret_cast<OdIntPtr>(p) -
                                reinterpret_cast<OdIntPtr>(m_pData)) /
           static_cast<OdInt64>(sizeof(T));
  }
  // An empty array counts its first element as null.
  OdInt64 positionIndex(const T* position) const noexcept {
    return (isEmpty() && position == nullptr) ? 0 : indexOf(position);
  }
  bool holds(const T* p) const noexcept {
    const OdUIntPtr address = reinterpret_cast<OdUIntPtr>(p);
    const OdUIntPtr first = reinterpret_cast<OdUIntPtr>(m_pData);
    return address >= first && address < first + OdUIntPtr(length()) * sizeof(T);
  }

  T* m_pData;
};

// Keeps the buffer that holds an inserted value alive until the insertion is done: a value taken
// by address from the array itself must survive the reallocation that makes room for it.
template <class T, class A>
class OdArray<T, A>::BufferGuard {
public:
  BufferGuard(OdArray& array, const T* value) noexcept
      : m_array(array), m_outside(!array.holds(value)) {}
  ~BufferGuard() {
    if (m_held)
      releaseBuffer(m_held);
  }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;

  bool valueOutside() const noexcept { return m_outside; }

  // Makes room for n elements in an unshared buffer. Returns whether the elements moved to
  // another block (a value inside the array then still sits in the held old block).
  bool ensureCapacity(size_type n) {
    OdArrayBuffer* current = m_array.buffer();
    const bool shared = current->isShared();
    if (!shared && current->m_nAllocated >= n)
      return false;
    if (!m_outside) {
      current->addRef();
      m_held = current;
    }
    m_array.copyBuffer(n, !shared && m_outside, false);
    return true;
  }

private:
  OdArray& m_array;
  bool m_outside;
  OdArrayBuffer* m_held = nullptr;
};

template <class T, class A>
bool OdArray<T, A>::find(const T& value, size_type& foundIndex, size_type start) const {
  const size_type len = length();
  if (len == 0)
    return false;
  if (start >= len)
    OdArrayBuffer::throwInvalidIndex();
  for (size_type i = start; i < len; ++i) {
    if (m_pData[i] == value) {
      foundIndex = i;
      return true;
    }
  }
  return false;
}

template <class T, class A>
void OdArray<T, A>::copyBuffer(size_type n, bool inPlace, bool exact) {
  OdArrayBuffer* old = buffer();
  const size_type capacity =
      exact ? n : OdArrayBuffer::grownCapacity(old->m_nGrowBy, old->m_nLength, n);
  const size_type kept = old->m_nLength < n ? old->m_nLength : n;
  if constexpr (A::kUseRealloc) {
    if (inPlace && old->m_nLength != 0) {
      OdArrayBuffer* moved = OdArrayBuffer::reallocate(old, capacity, sizeof(T));
      moved->m_nLength = kept;
      m_pData = dataOf(moved);
      return;
    }
  }
  OdArrayBuffer* fresh = OdArrayBuffer::allocate(capacity, sizeof(T), old->m_nGrowBy);
  try {
    A::copyConstruct(dataOf(fresh), m_pData, kept);
  } catch (...) {
    OdArrayBuffer::free(fresh);
    throw;
  }
  fresh->m_nLength = kept;
  m_pData = dataOf(fresh);
  releaseBuffer(old);
}

template <class T, class A>
OdArray<T, A>& OdArray<T, A>::insertAt(size_type index, const T& value) {
  const size_type len = length();
  if (index == len) {
    resize(OdArrayBuffer::addCount(len, 1), value);
    return *this;
  }
  if (index > len)
    OdArrayBuffer::throwInvalidIndexError();
  BufferGuard guard(*this, &value);
  const bool moved = guard.ensureCapacity(OdArrayBuffer::addCount(len, 1));
  const T* source = &value;
  // Without a reallocation the value, when it is an element at or above index, moves up too.
  if (!guard.valueOutside() && !moved && source >= m_pData + index)
    ++source;
  A::constructn(m_pData + len, 1);
  buffer()->m_nLength = len + 1;
  A::move(m_pData + index + 1, m_pData + index, len - index);
  m_pData[index] = *source;
  return *this;
}

template <class T, class A>
void OdArray<T, A>::insertRange(const T* position, const T* first, const T* last) {
  const size_type len = length();
  const OdInt64 index = positionIndex(position);
  if (index < 0 || index > OdInt64(len) ||
      reinterpret_cast<OdUIntPtr>(last) < reinterpret_cast<OdUIntPtr>(first))
    OdArrayBuffer::throwInvalidInputError();
  const std::uint64_t count =
      (reinterpret_cast<OdUIntPtr>(last) - reinterpret_cast<OdUIntPtr>(first)) / sizeof(T);
  if (count == 0)
    return;
  BufferGuard guard(*this, first);
  // A range that starts among the elements must end among them.
  if (!guard.valueOutside() && OdInt64(count) > OdInt64(len) - indexOf(first))
    OdArrayBuffer::throwInvalidInputError();
  const size_type newLength = OdArrayBuffer::addCount(len, count);
  const size_type added = newLength - len;
  const size_type at = size_type(index);
  const bool moved = guard.ensureCapacity(newLength);
  A::copyConstruct(m_pData + len, first, added);
  buffer()->m_nLength = newLength;
  if (at == len)
    return;
  A::move(m_pData + at + added, m_pData + at, len - at);
  // Without a reallocation, range elements at or above the insertion point moved up too.
  const bool shifted = !guard.valueOutside() && !moved;
  for (size_type k = 0; k < added; ++k) {
    const T* source = first + k;
    if (shifted && source >= m_pData + at)
      source += added;
    m_pData[at + k] = *source;
  }
}

template <class T, class A>
T* OdArray<T, A>::insertCopies(const T* position, size_type count, const T& value) {
  const size_type len = length();
  const OdInt64 index = positionIndex(position);
  if (index < 0 || index > OdInt64(len))
    OdArrayBuffer::throwInvalidIndexError();
  const size_type newLength = OdArrayBuffer::addCount(len, count);
  const size_type at = size_type(index);
  BufferGuard guard(*this, &value);
  const bool moved = guard.ensureCapacity(newLength);
  A::constructn(m_pData + len, count, value);
  buffer()->m_nLength = newLength;
  if (at != len) {
    A::move(m_pData + at + count, m_pData + at, len - at);
    const T* source = &value;
    if (!guard.valueOutside() && !moved && source >= m_pData + at)
      source += count;
    for (size_type k = count; k-- > 0;)
      m_pData[at + k] = *source;
  }
  return m_pData + at;
}

template <class T, class A>
OdArray<T, A>& OdArray<T, A>::removeAt(size_type index) {
  const size_type len = length();
  if (index >= len)
    OdArrayBuffer::throwInvalidIndex();
  if (index < len - 1) {
    copyIfShared();
    A::move(m_pData + index, m_pData + index + 1, len - 1 - index);
  }
  resize(len - 1);
  return *this;
}

template <class T, class A>
OdArray<T, A>& OdArray<T, A>::removeSubArray(size_type first, size_type last) {
  const size_type len = length();
  if (first >= len || last < first || last >= len)
    OdArrayBuffer::throwInvalidIndexError();
  copyIfShared();
  const size_type removed = last - first + 1;
  A::move(m_pData + first, m_pData + last + 1, len - last - 1);
  A::destroy(m_pData + len - removed, removed);
  buffer()->m_nLength = len - removed;
  return *this;
}

template <class T, class A>
T* OdArray<T, A>::erase(const T* first, const T* last) {
  const OdInt64 start = indexOf(first);
  if (first != last) {
    const OdInt64 stop = indexOf(last);
    // Pointers outside the elements give indexes beyond 32 bits or in the wrong order.
    if (start < 0 || stop <= start || stop > OdInt64(length()))
      OdArrayBuffer::throwInvalidIndexError();
    removeSubArray(size_type(start), size_type(stop - 1));
  }
  if (isEmpty())
    return nullptr;
  return begin() + start;
}

template <class T, class A>
void OdArray<T, A>::resize(size_type newLength) {
  const size_type len = length();
  if (newLength > len) {
    OdArrayBuffer* current = buffer();
    if (current->isShared())
      copyBuffer(newLength, false, false);
    else if (current->m_nAllocated < newLength)
      copyBuffer(newLength, true, false);
    A::constructn(m_pData + len, newLength - len);
    buffer()->m_nLength = newLength;
  } else if (newLength < len) {
    shrink(newLength);
  }
}

template <class T, class A>
void OdArray<T, A>::resize(size_type newLength, const T& value) {
  const size_type len = length();
  if (newLength > len) {
    BufferGuard guard(*this, &value);
    guard.ensureCapacity(newLength);
    A::constructn(m_pData + len, newLength - len, value);
    buffer()->m_nLength = newLength;
  } else if (newLength < len) {
    shrink(newLength);
  }
}

template <class T, class A>
void OdArray<T, A>::shrink(size_type newLength) {
  if (buffer()->isShared()) {
    copyBuffer(newLength, false, false);
    return;
  }
  A::destroy(m_pData + newLength, length() - newLength);
  buffer()->m_nLength = newLength;
}

template <class T, class A>
OdArray<T, A>& OdArray<T, A>::setCapacity(size_type capacity) {
  if (capacity == 0) {
    OdArrayBuffer* old = buffer();
    OdArrayBuffer::s_emptyBuffer.addRef();
    m_pData = emptyData();
    releaseBuffer(old);
  } else if (capacity != physicalLength()) {
    copyBuffer(capacity, !buffer()->isShared(), true);
  }
  return *this;
}
