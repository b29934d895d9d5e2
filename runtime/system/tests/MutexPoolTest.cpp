#include "runtime/system/OdMutexPool.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace {

TEST(MutexPool, BucketVectorResizes) {
  OdMutexPool pool;
  OdMutexPool::BucketVector& buckets = pool.buckets();
  EXPECT_EQ(buckets.length(), 0u);
  EXPECT_EQ(buckets.physicalLength(), 0u);
  EXPECT_EQ(buckets.growLength(), -200);
  EXPECT_EQ(pool.usedBucketCount(), 0u);

  buckets.resize(97);
  EXPECT_EQ(buckets.length(), 97u);
  EXPECT_EQ(buckets.physicalLength(), 97u); // 200% of length 0, raised to the 97 asked for
  for (OdUInt32 i = 0; i < 97; ++i) {
    EXPECT_EQ(buckets[i].m_pHead, nullptr);
    EXPECT_EQ(buckets[i].m_nEntryCount, 0u);
  }
  OdMutexPool::Bucket* first = &buckets[0];
  buckets.resize(97);
  buckets.resize(40);
  buckets.resize(97);
  EXPECT_EQ(&buckets[0], first);
  EXPECT_EQ(buckets.physicalLength(), 97u);
  OdMutexAutoLock lock(buckets[96].m_mutex);
}

TEST(MutexPool, BucketsNeverMove) {
  OdMutexPool::BucketVector buckets;
  buckets.resize(97);
  try {
    buckets.resize(98);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
  EXPECT_EQ(buckets.length(), 97u);
  EXPECT_EQ(buckets.physicalLength(), 97u);

  // Without buckets the block may be replaced.
  buckets.resize(0);
  buckets.resize(120);
  EXPECT_EQ(buckets.length(), 120u);
  EXPECT_EQ(buckets.physicalLength(), 120u);
}

TEST(MutexPool, BucketFreesItsEntries) {
  // A leak or a double free of entries or their mutexes shows under the address sanitizer.
  OdMutexPool::BucketVector buckets;
  buckets.resize(3);
  for (OdUInt32 b = 0; b < 3; ++b) {
    for (OdUInt32 key = 0; key < 3; ++key) {
      auto* entry = new OdMutexPool::Entry;
      entry->m_nKey = key * 16;
      if (key != 1)
        entry->m_pMutex = new OdMutex;
      entry->m_pNext = buckets[b].m_pHead;
      buckets[b].m_pHead = entry;
      ++buckets[b].m_nEntryCount;
    }
  }
  buckets.resize(1); // buckets 2 and 1; bucket 0 goes with the vector
  EXPECT_EQ(buckets[0].m_nEntryCount, 3u);
}

} // namespace
