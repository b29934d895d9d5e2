/*
 * Manages the pool's storage: a raw block of buckets, each heading a linked list of entries that
 * own their mutexes. Buckets are built and destroyed in place, apart from allocating the block.
 */
#include "database/core/OdMutexPool.h"

#include "runtime/OdAlloc.h"
#include "runtime/OdArray.h"
#include "runtime/OdError.h"

#include <cstdint>
#include <new>

OdMutexPool::Bucket::~Bucket() {
  Entry* entry = m_pHead;
  while (entry) {
    // Read the link before the entry that holds it is deleted.
    Entry* next = entry->m_pNext;
    delete entry->m_pMutex;
    delete entry;
    entry = next;
  }
  m_pHead = nullptr;
  m_nEntryCount = 0;
}

OdMutexPool::BucketVector::~BucketVector() {
  for (OdUInt32 i = m_nLength; i > 0; --i)
    m_pBuckets[i - 1].~Bucket();
  odrxFreeMemory(m_pBuckets);
}

void OdMutexPool::BucketVector::resize(OdUInt32 length) {
  if (length > m_nLength) {
    if (m_nCapacity < length)
      grow(length);
    // Builds from the top slot down. Growing from 0 to 8, a throw at index 5 means slot 4 failed
    // and slots 5 to 7 exist; the handler destroys just those, and m_nLength stays 0.
    OdUInt32 index = length;
    try {
      for (; index > m_nLength; --index)
        ::new (static_cast<void*>(m_pBuckets + index - 1)) Bucket();
    } catch (...) {
      for (OdUInt32 made = index; made < length; ++made)
        m_pBuckets[made].~Bucket();
      throw;
    }
  } else {
    for (OdUInt32 i = m_nLength; i > length; --i)
      m_pBuckets[i - 1].~Bucket();
  }
  m_nLength = length;
}

void OdMutexPool::BucketVector::grow(OdUInt32 length) {
  // Moving a bucket would move the critical sections its entries' owners hold.
  if (m_nLength != 0)
    throw OdError(eNotApplicable);
  const OdUInt32 capacity = OdArrayBuffer::grownCapacity(m_nGrowBy, m_nLength, length);
  if (capacity > SIZE_MAX / sizeof(Bucket))
    throw OdError(eOutOfMemory);
  void* block = odrxAllocateMemory(std::size_t(capacity) * sizeof(Bucket));
  if (!block)
    throw OdError(eOutOfMemory);
  odrxFreeMemory(m_pBuckets);
  m_pBuckets = static_cast<Bucket*>(block);
  m_nCapacity = capacity;
}
