#pragma once
// Hashed per-key mutex pool of multi-threaded loading: a vector of buckets, each a list of
// per-key entries under the bucket's own critical section. Keys are addresses (of stubs); a key's
// entry and its critical section exist only while the key is in use.

#include "runtime/OdTypes.h"
#include "runtime/system/OdMutex.h"

#include <atomic>

class OdMutexPool {
public:
  // One key's lock. Entries and their mutexes are allocated with new.
  struct Entry {
    Entry* m_pNext = nullptr;
    OdUIntPtr m_nKey = 0;
    OdMutex* m_pMutex = nullptr; // made on first use
    OdInt32 m_nUseCount = 0;
  };

  struct Bucket {
    Bucket() = default;
    ~Bucket() { freeEntries(); }
    Bucket(const Bucket&) = delete;
    Bucket& operator=(const Bucket&) = delete;

    // Frees the entry list with each entry's mutex.
    void freeEntries() noexcept;

    Entry* m_pHead = nullptr;
    OdUInt32 m_nEntryCount = 0;
    OdMutex m_mutex;
  };

  // Buckets in one block without a header; never shared. Buckets cannot move (their critical
  // sections and those of their entries stay where they were made), so the block grows only
  // while it holds no bucket.
  class BucketVector {
  public:
    BucketVector() noexcept = default;
    // Destroys the buckets from the last to the first and frees the block.
    ~BucketVector();
    BucketVector(const BucketVector&) = delete;
    BucketVector& operator=(const BucketVector&) = delete;

    // New buckets are made from the last down to the old length, surplus ones destroyed from
    // the last down. Growing a block that holds buckets: OdError 4; a count whose block does not
    // fit or fails to allocate: OdError 9; either leaves the vector unchanged.
    void resize(OdUInt32 length);

    OdUInt32 length() const noexcept { return m_nLength; }
    OdUInt32 physicalLength() const noexcept { return m_nCapacity; }
    OdInt32 growLength() const noexcept { return m_nGrowBy; }
    Bucket& operator[](OdUInt32 index) noexcept { return m_pBuckets[index]; }
    const Bucket& operator[](OdUInt32 index) const noexcept { return m_pBuckets[index]; }

  private:
    void grow(OdUInt32 length);

    Bucket* m_pBuckets = nullptr;
    OdUInt32 m_nCapacity = 0;
    OdUInt32 m_nLength = 0;
    OdInt32 m_nGrowBy = -200;
  };

  BucketVector& buckets() noexcept { return m_buckets; }
  const BucketVector& buckets() const noexcept { return m_buckets; }
  // Buckets whose entry list is not empty.
  OdUInt32 usedBucketCount() const noexcept { return OdUInt32(m_nUsedBuckets.load()); }

  // The key's critical section, made on first use, with one more use counted. None (null) while
  // the engine's thread count is below 2 (the pool is cleared then), for a null key, and while
  // the pool has no buckets. The bucket is (key address >> 4) modulo the bucket count.
  OdMutex* acquireMutex(const void* key);
  // Drops one use of the key; the last use destroys the entry and its section. A key without an
  // entry changes nothing.
  void releaseMutex(const void* key);
  // Destroys every entry with its section; the buckets stay.
  void clear();

private:
  Bucket* bucketOf(const void* key) noexcept;

  BucketVector m_buckets;
  std::atomic<OdInt32> m_nUsedBuckets{0};
};
