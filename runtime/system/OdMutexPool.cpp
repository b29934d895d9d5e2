/*
 * Hands out one recursive critical section per key address, so threads using the same key share a
 * lock. A key is hashed to a bucket, whose own lock is held just long enough to find, add or drop
 * an entry; acquireMutex returns the section unlocked, and the caller enters it. Each non-null
 * result is paired with one releaseMutex for the same key. The bucket vector must be sized first,
 * as a pool without buckets yields null.
 */
#include "runtime/system/OdMutexPool.h"

#include "runtime/containers/OdArray.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <cstdint>
#include <new>

void OdMutexPool::Bucket::freeEntries() noexcept {
  Entry* entry = m_pHead;
  while (entry) {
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
    OdUInt32 index = length;
    try {
      for (; index > m_nLength; --index)
        ::new (static_cast<void*>(m_pBuckets + index - 1)) Bucket();
    } catch (...) {
      // If making bucket index - 1 throws, buckets index to length - 1 exist and are destroyed
      // here; m_nLength still holds the old count.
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
  // The new block is obtained before the old one is freed, so a failed allocation leaves the
  // vector as it was.
  void* block = odrxAllocateMemory(std::size_t(capacity) * sizeof(Bucket));
  if (!block)
    throw OdError(eOutOfMemory);
  odrxFreeMemory(m_pBuckets);
  m_pBuckets = static_cast<Bucket*>(block);
  m_nCapacity = capacity;
}

OdMutexPool::Bucket* OdMutexPool::bucketOf(const void* key) noexcept {
  const OdUInt32 count = m_buckets.length();
  if (!key || count == 0)
    return nullptr;
  const OdUIntPtr address = reinterpret_cast<OdUIntPtr>(key);
  // With 8 buckets, 0x1230 gives 0x123 = 291 and 291 % 8 = 3; addresses up to 0x123F land in the
  // same bucket.
  return &m_buckets[OdUInt32((address >> 4) % count)];
}

OdMutex* OdMutexPool::acquireMutex(const void* key) {
  if (odThreadsCounter().load() < 2) {
    clear();
    return nullptr;
  }
  Bucket* bucket = bucketOf(key);
  if (!bucket)
    return nullptr;
  const OdUIntPtr address = reinterpret_cast<OdUIntPtr>(key);
  OdMutexAutoLock lock(bucket->m_mutex);
  if (!bucket->m_pHead)
    odInterlockedIncrement(m_nUsedBuckets);
  Entry* entry = bucket->m_pHead;
  while (entry && entry->m_nKey != address)
    entry = entry->m_pNext;
  try {
    if (!entry) {
      entry = new Entry;
      entry->m_nKey = address;
      entry->m_pNext = bucket->m_pHead;
      bucket->m_pHead = entry;
      ++bucket->m_nEntryCount;
    }
    // Also null for an entry that an earlier call linked before its mutex allocation threw.
    if (!entry->m_pMutex)
      entry->m_pMutex = new OdMutex;
  } catch (...) {
    if (!bucket->m_pHead)
      odInterlockedDecrement(m_nUsedBuckets);
    throw;
  }
  ++entry->m_nUseCount;
  return entry->m_pMutex;
}

void OdMutexPool::releaseMutex(const void* key) {
  Bucket* bucket = bucketOf(key);
  if (!bucket)
    return;
  const OdUIntPtr address = reinterpret_cast<OdUIntPtr>(key);
  OdMutexAutoLock lock(bucket->m_mutex);
  // link is the address of the pointer that leads to the entry, so unlinking the head needs no
  // special case.
  Entry** link = &bucket->m_pHead;
  while (*link && (*link)->m_nKey != address)
    link = &(*link)->m_pNext;
  Entry* entry = *link;
  if (!entry)
    return;
  if (--entry->m_nUseCount > 0)
    return;
  *link = entry->m_pNext;
  --bucket->m_nEntryCount;
  delete entry->m_pMutex;
  delete entry;
  if (!bucket->m_pHead)
    odInterlockedDecrement(m_nUsedBuckets);
}

void OdMutexPool::clear() {
  // With no used bucket this returns without taking a lock, which keeps acquireMutex cheap while
  // the thread count is below 2.
  if (m_nUsedBuckets.load() <= 0)
    return;
  for (OdUInt32 i = 0; i < m_buckets.length(); ++i) {
    Bucket& bucket = m_buckets[i];
    OdMutexAutoLock lock(bucket.m_mutex);
    bucket.freeEntries();
  }
  odInterlockedExchange(m_nUsedBuckets, 0);
}
