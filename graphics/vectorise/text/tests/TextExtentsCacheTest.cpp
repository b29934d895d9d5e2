// The text extents cache: keys (hash, ordering, owned text), one cache's eviction, the registry
// of shared, per-thread and locked caches, the module's start and stop, and measuring from
// several threads.

#include "graphics/vectorise/text/OdGiTextExtentsCache.h"

#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/system/OdMutex.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Four default-constructed strings, for the tests whose keys need no style names; a key takes its
// style strings as an array of exactly four.
const OdString kNoStrings[4];

// Builds a key from its parts, without a style object. With the default length of -1 the key only
// refers to `text`, so the characters must outlive the key.
OdGiTextExtentsKey keyOf(const OdChar* text, OdInt32 length = -1, OdUInt32 styleWord = 0,
                         const OdString* strings = kNoStrings, const OdUInt32* words = nullptr) {
  // The key reads all kStyleNumbersSize bytes, so the buffer is full-sized and zeroed even when no
  // words are given.
  OdUInt8 numbers[OdGiTextExtentsKey::kStyleNumbersSize] = {};
  // Copies 40 bytes, so `words` must point to at least ten 32-bit values.
  if (words)
    std::memcpy(numbers, words, sizeof(numbers));
  return OdGiTextExtentsKey(styleWord, strings, numbers, text, length);
}

// Copied into a standard vector so that the tests can compare the whole table, order included,
// with one expectation.
std::vector<OdUInt32> threadIds() {
  const OdArray<OdUInt32> ids = odgiTextExtentsCacheThreadIds();
  return std::vector<OdUInt32>(ids.begin(), ids.end());
}

// Each x gives a different box, and minPoint.x hands it back, so a test can tell which stored
// value a lookup returned.
OdGiTextExtentsValue valueOf(double x) {
  return {OdGePoint3d(x, 0, 0), OdGePoint3d(x, 1, 0), OdGePoint3d(x + 1, 0, 0)};
}

// Sets the engine's thread count for the scope.
class ThreadCount {
public:
  // The exchange sets the new count and fetches the old one in one step; the destructor puts the
  // old one back, so a changed count can't leak into later tests.
  explicit ThreadCount(OdInt32 count) : m_saved(odThreadsCounter().exchange(count)) {}
  ~ThreadCount() { odThreadsCounter().store(m_saved); }

private:
  OdInt32 m_saved;
};

// The registry belongs to the process, so it is destroyed on both sides of each test: before, in
// case something earlier left one, and after, so that nothing is handed on. Destroying when there
// is no registry has to be harmless, since some tests have already destroyed it themselves.
class GiTextExtentsCache : public ::testing::Test {
protected:
  GiTextExtentsCache() { odgiTextExtentsCacheDestroy(); }
  ~GiTextExtentsCache() override { odgiTextExtentsCacheDestroy(); }
};

TEST_F(GiTextExtentsCache, KeysHashAndOrderTheirFields) {
  // The hash: the strings' and the text's (eight units at most, then the length), the numbers',
  // the style word and 0x28.
  EXPECT_EQ(keyOf(u"A").hash(), 0x68u);
  // The ten-unit text below gives the hash only A to H plus the length 10, so this expected value
  // also pins the limit of eight units.
  const OdString strings[4] = {OdString(u"txt"), OdString(u"big"), OdString(), OdString()};
  const OdUInt32 words[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
  EXPECT_EQ(keyOf(u"ABCDEFGHIJ", -1, 0x01000000u, strings, words).hash(), 0x53B4F78Bu);

  // Texts differing in the tenth unit hash alike and are still told apart.
  const OdGiTextExtentsKey first = keyOf(u"ABCDEFGHIJ");
  const OdGiTextExtentsKey second = keyOf(u"ABCDEFGHIK");
  EXPECT_EQ(first.hash(), second.hash());
  // Both directions are checked because the ordering must be antisymmetric for a sorted container
  // to keep the two keys apart.
  EXPECT_LT(OdGiTextExtentsKey::compare(first, second), 0);
  EXPECT_GT(OdGiTextExtentsKey::compare(second, first), 0);
  OdGiTextExtentsCache cache(OdGiTextExtentsCache::kThreadCapacity);
  // No lock is asked for, as this cache is local to the test and a single thread uses it.
  cache.add(first, valueOf(1), false);
  cache.add(second, valueOf(2), false);
  OdGiTextExtentsValue value;
  ASSERT_TRUE(cache.find(second, value, false));
  EXPECT_EQ(value.minPoint.x, 2.0);
  ASSERT_TRUE(cache.find(first, value, false));
  EXPECT_EQ(value.minPoint.x, 1.0);

  // Strings 3 and 4 do not enter the hash; string 3 decides before string 4.
  const OdString low[4] = {OdString(), OdString(), OdString(u"a"), OdString(u"z")};
  const OdString high[4] = {OdString(), OdString(), OdString(u"b"), OdString(u"a")};
  EXPECT_EQ(keyOf(u"x", -1, 0, low).hash(), keyOf(u"x", -1, 0, high).hash());
  // String 3 has "a" before "b" while string 4 has "z" after "a", so a negative result can only
  // come from string 3 being compared first.
  EXPECT_LT(OdGiTextExtentsKey::compare(keyOf(u"x", -1, 0, low), keyOf(u"x", -1, 0, high)), 0);
}

TEST_F(GiTextExtentsCache, KeysReferToTheirTextOrOwnACopy) {
  // Declared before the style so that it is destroyed after it; the style is given this object's
  // address.
  OdStaticRxObject<OdTestBoxFont> font;
  OdGiTextStyle style;
  style.setFont(&font);
  std::u16string text = u"ABC";
  const OdGiTextExtentsKey referring(style, text.c_str(), -1, 0);
  EXPECT_FALSE(referring.ownsText());
  // Compares addresses, not characters: the key must point into the caller's buffer.
  EXPECT_EQ(referring.text(), text.c_str());
  // Length 2 is neither -1 nor the terminated length 3, so the key has to copy "AB"; the buffer
  // has no terminator after the B.
  const OdGiTextExtentsKey cut(style, text.c_str(), 2, 0);
  EXPECT_TRUE(cut.ownsText());
  EXPECT_EQ(cut.textLength(), 2);
  // Ownership plays no part in the comparison: an owning and a referring key with the same text
  // are equal.
  EXPECT_EQ(OdGiTextExtentsKey::compare(cut, OdGiTextExtentsKey(style, u"AB", -1, 0)), 0);
  // The measuring flags and the style's settings are part of the key.
  EXPECT_NE(OdGiTextExtentsKey::compare(referring, OdGiTextExtentsKey(style, u"ABC", -1, 4)), 0);
  // A copy with one setting changed, so the width factor alone can make the keys differ.
  OdGiTextStyle wider = style;
  wider.setXScale(2.0);
  EXPECT_NE(OdGiTextExtentsKey::compare(referring, OdGiTextExtentsKey(wider, u"ABC", -1, 0)), 0);

  // A stored key owns its text: the caller's buffer may change.
  OdGiTextExtentsCache cache(10);
  cache.add(referring, valueOf(3), false);
  // If the stored key still pointed into this buffer, the lookup of "ABC" below would miss.
  text = u"XYZ";
  EXPECT_TRUE(cache.contains(OdGiTextExtentsKey(style, u"ABC", -1, 0)));
}

TEST_F(GiTextExtentsCache, TheLeastRecentKeyGoesWhenTheCacheIsFull) {
  OdGiTextExtentsCache cache(OdGiTextExtentsCache::kThreadCapacity);
  std::vector<std::u16string> texts;
  // Runs to 2000 inclusive, which gives 2001 distinct texts, one more than the capacity.
  for (int i = 0; i <= 2000; ++i) {
    const std::string digits = std::to_string(i);
    texts.emplace_back(digits.begin(), digits.end());
  }
  for (int i = 0; i < 2000; ++i)
    cache.add(keyOf(texts[std::size_t(i)].c_str()), valueOf(i), false);
  EXPECT_EQ(cache.size(), 2000u);
  OdGiTextExtentsValue value;
  // The hit moves "0" from least to most recent, which leaves "1" as the next key to go.
  ASSERT_TRUE(cache.find(keyOf(texts[0].c_str()), value, false));
  // The 2001st key pushes out exactly one entry, "1". The checks below use contains, which doesn't
  // refresh a key and so can't disturb the order.
  cache.add(keyOf(texts[2000].c_str()), valueOf(2000), false);
  EXPECT_EQ(cache.size(), 2000u);
  EXPECT_TRUE(cache.contains(keyOf(texts[0].c_str())));
  EXPECT_FALSE(cache.contains(keyOf(texts[1].c_str())));
  EXPECT_TRUE(cache.contains(keyOf(texts[2].c_str())));
  EXPECT_TRUE(cache.contains(keyOf(texts[2000].c_str())));
  // A key added again stays as it was.
  cache.add(keyOf(texts[2000].c_str()), valueOf(-1), false);
  ASSERT_TRUE(cache.find(keyOf(texts[2000].c_str()), value, false));
  // Still 2000 and not -1: adding a cached key doesn't overwrite its value.
  EXPECT_EQ(value.minPoint.x, 2000.0);
}

TEST_F(GiTextExtentsCache, ThreadsTakeCachesFromTheRegistry) {
  EXPECT_FALSE(odgiTextExtentsCacheExists());
  OdGiTextExtentsValue value;
  // A lookup on a missing registry creates it and then misses.
  EXPECT_FALSE(odgiTextExtentsCacheFind(keyOf(u"kept"), value));
  ASSERT_TRUE(odgiTextExtentsCacheExists());
  odgiTextExtentsCacheAdd(keyOf(u"kept"), valueOf(7));
  // The address is kept because the rest of the test follows this one cache as it changes hands.
  OdGiTextExtentsCache* shared = odgiTextExtentsSharedCache();
  EXPECT_TRUE(shared->contains(keyOf(u"kept")));

  // The first thread attached takes the shared cache with its entries; the table runs from the
  // highest id down.
  const OdUInt32 sevenThenThree[] = {7, 3};
  // The ids are plain table keys here and needn't belong to running threads. Thread 7 is listed
  // first and so takes the shared cache; 3 gets a new, empty one.
  odgiTextExtentsCacheAttachThreads(2, sevenThenThree);
  EXPECT_EQ(threadIds(), (std::vector<OdUInt32>{7, 3}));
  EXPECT_EQ(odgiTextExtentsCacheOfThread(7), shared);
  ASSERT_NE(odgiTextExtentsCacheOfThread(3), nullptr);
  EXPECT_NE(odgiTextExtentsCacheOfThread(3), shared);
  EXPECT_EQ(odgiTextExtentsCacheOfThread(3)->size(), 0u);

  // Detaching a thread never attached changes nothing; a detached cache becomes a spare, kept
  // as it is, that the next attached thread takes.
  const OdUInt32 five = 5;
  odgiTextExtentsCacheDetachThreads(1, &five);
  EXPECT_EQ(threadIds(), (std::vector<OdUInt32>{7, 3}));
  EXPECT_EQ(odgiTextExtentsCacheSpareCount(), 0u);
  const OdUInt32 seven = 7;
  odgiTextExtentsCacheDetachThreads(1, &seven);
  EXPECT_EQ(threadIds(), (std::vector<OdUInt32>{3}));
  EXPECT_EQ(odgiTextExtentsCacheSpareCount(), 1u);
  // The 9 is listed twice and must still get one entry. It comes first and takes the only spare,
  // so 7 has to get a new cache.
  const OdUInt32 nineAndSeven[] = {9, 7, 9};
  odgiTextExtentsCacheAttachThreads(3, nineAndSeven);
  EXPECT_EQ(threadIds(), (std::vector<OdUInt32>{9, 7, 3}));
  EXPECT_EQ(odgiTextExtentsCacheOfThread(9), shared);
  // The entry has survived the whole route: shared cache, thread 7, spare, thread 9.
  EXPECT_TRUE(odgiTextExtentsCacheOfThread(9)->contains(keyOf(u"kept")));
  EXPECT_EQ(odgiTextExtentsCacheSpareCount(), 0u);

  odgiTextExtentsCacheDestroy();
  EXPECT_FALSE(odgiTextExtentsCacheExists());
  // Inspecting a destroyed registry gives an empty list and doesn't bring the registry back.
  EXPECT_TRUE(odgiTextExtentsCacheThreadIds().isEmpty());
}

TEST_F(GiTextExtentsCache, TheCallingThreadsCacheFollowsTheThreadCount) {
  odgiTextExtentsCacheCreate();
  {
    // Several threads: one not attached uses the locked cache.
    ThreadCount count(2);
    odgiTextExtentsCacheAdd(keyOf(u"locked"), valueOf(1));
    EXPECT_TRUE(odgiTextExtentsLockedCache()->contains(keyOf(u"locked")));
    EXPECT_EQ(odgiTextExtentsLockedCache()->capacity(), 1000u);
    EXPECT_FALSE(odgiTextExtentsSharedCache()->contains(keyOf(u"locked")));
    // Attached, it uses its own.
    const OdUInt32 self = GetCurrentThreadId();
    odgiTextExtentsCacheAttachThreads(1, &self);
    odgiTextExtentsCacheAdd(keyOf(u"own"), valueOf(2));
    EXPECT_TRUE(odgiTextExtentsCacheOfThread(self)->contains(keyOf(u"own")));
    // The capacities tell the two kinds apart: 2000 for a thread's cache, 1000 for the locked one.
    EXPECT_EQ(odgiTextExtentsCacheOfThread(self)->capacity(), 2000u);
    EXPECT_FALSE(odgiTextExtentsLockedCache()->contains(keyOf(u"own")));
  }
  // One thread: the shared cache.
  odgiTextExtentsCacheAdd(keyOf(u"shared"), valueOf(3));
  // The thread is still attached, as nothing has detached it; leaving the scope only put the
  // thread count back.
  EXPECT_TRUE(odgiTextExtentsSharedCache()->contains(keyOf(u"shared")));
  EXPECT_FALSE(odgiTextExtentsLockedCache()->contains(keyOf(u"shared")));
}

TEST_F(GiTextExtentsCache, TheModuleStartsAndStopsTheRegistry) {
  OdTestStartedRuntime runtime;
  // The second round shows that the module can start again after a stop and gets a registry again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      OdTestGiModuleScope module;
      EXPECT_TRUE(odgiTextExtentsCacheExists());
      // Leaves an entry behind, so that the stop has to destroy a registry in use.
      odgiTextExtentsCacheAdd(keyOf(u"x"), valueOf(1));
    }
    EXPECT_FALSE(odgiTextExtentsCacheExists());
  }
}

// Measures the same strings from several threads against the answers of one.
class GiTextExtentsCacheThreads : public GiTextExtentsCache {
protected:
  GiTextExtentsCacheThreads() {
    m_font.m_logging = false;
    m_style.setFont(&m_font);
    m_style.setTextSize(2.5);
    // The factor 37 keeps the texts distinct, from "word 0" to "word 2183", so a full run caches
    // 60 keys.
    for (int i = 0; i < 60; ++i) {
      const std::string word = "word " + std::to_string(i * 37);
      m_texts.emplace_back(word.begin(), word.end());
    }
    m_expected = measureAll();
    // The reference run has filled the caches. A new registry makes the threads under test start
    // empty and measure for themselves.
    odgiTextExtentsCacheDestroy();
    odgiTextExtentsCacheCreate();
  }

  std::vector<OdGiTextExtentsValue> measureAll() {
    std::vector<OdGiTextExtentsValue> values;
    // The first pass measures and fills the cache, the later ones can be answered from it. Only
    // the last pass is returned, so the comparison covers cached answers.
    for (int pass = 0; pass < 3; ++pass) {
      values.clear();
      for (const std::u16string& text : m_texts) {
        OdGiTextExtentsValue value;
        m_context.textExtentsByVectorizing(m_style, text.c_str(), -1, 0, value.minPoint,
                                           value.maxPoint, &value.endPoint);
        values.push_back(value);
      }
    }
    return values;
  }
  void expectAll(const std::vector<OdGiTextExtentsValue>& values) {
    // Stops here on a size mismatch, before the loop could index past the end of m_expected.
    ASSERT_EQ(values.size(), m_expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(values[i].minPoint, m_expected[i].minPoint) << i;
      EXPECT_EQ(values[i].maxPoint, m_expected[i].maxPoint) << i;
      EXPECT_EQ(values[i].endPoint, m_expected[i].endPoint) << i;
    }
  }

  // The order matters: the runtime and the module are constructed before the objects that need
  // them and destroyed after them.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestBoxFont> m_font;
  OdGiTextStyle m_style;
  std::vector<std::u16string> m_texts;
  std::vector<OdGiTextExtentsValue> m_expected;
};

TEST_F(GiTextExtentsCacheThreads, AnAttachedAndAnUnattachedThreadMeasureAlike) {
  ThreadCount count(2);
  const OdUInt32 self = GetCurrentThreadId();
  // Attached before the worker starts, since the registry's table must not change while another
  // thread finds or adds.
  odgiTextExtentsCacheAttachThreads(1, &self);
  std::vector<OdGiTextExtentsValue> fromWorker;
  // The worker is never attached, so with a count of 2 it goes through the locked cache while this
  // thread uses its own.
  std::thread worker([&] { fromWorker = measureAll(); });
  const std::vector<OdGiTextExtentsValue> fromMain = measureAll();
  // fromWorker may be read only after the join.
  worker.join();
  expectAll(fromMain);
  expectAll(fromWorker);
  EXPECT_GT(odgiTextExtentsCacheOfThread(self)->size(), 0u);
  EXPECT_GT(odgiTextExtentsLockedCache()->size(), 0u);
}

TEST_F(GiTextExtentsCacheThreads, TwoThreadsShareTheSharedCacheWhileTheCountIsOne) {
  // Checks the premise: with a count of 2 or more, unattached threads would use the locked cache
  // instead.
  ASSERT_LT(odThreadsCounter().load(), 2);
  std::vector<OdGiTextExtentsValue> fromFirst;
  std::vector<OdGiTextExtentsValue> fromSecond;
  std::thread first([&] { fromFirst = measureAll(); });
  std::thread second([&] { fromSecond = measureAll(); });
  first.join();
  second.join();
  expectAll(fromFirst);
  expectAll(fromSecond);
  // Both threads add the same texts, and a key already cached is not added twice, so the size is
  // 60 and not 120.
  EXPECT_EQ(odgiTextExtentsSharedCache()->size(), m_texts.size());
}

} // namespace
