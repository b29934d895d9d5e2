#include "database/core/dbimpl/OdDbHandleTree.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct TreeFixture {
  TreeFixture()
      : factory(oddbCreateStubFactory()), tree(std::make_unique<OdDbHandleTree>(factory)) {
    factory->release();
  }
  OdDbStubExtFactory* factory;
  std::unique_ptr<OdDbHandleTree> tree;
};

std::vector<OdUInt64> iterated(const OdDbHandleTree& tree) {
  std::vector<OdUInt64> handles;
  for (OdDbHandleTreeIterator it(tree); !it.done(); it.next())
    handles.push_back(it.stub()->handle());
  return handles;
}

TEST(HandleTree, NewTreeIsEmptyWithSeedOne) {
  TreeFixture f;
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(1));
  EXPECT_EQ(f.tree->count(), 0);
  EXPECT_EQ(f.tree->find(1), nullptr);
  EXPECT_EQ(f.tree->find(0), nullptr);
  OdDbHandleTreeIterator it(*f.tree);
  EXPECT_TRUE(it.done());
  EXPECT_EQ(it.stub(), nullptr);
  it.next();
  EXPECT_TRUE(it.done());
}

TEST(HandleTree, SeedFollowsLargestHandleAndDuplicateChangesNothing) {
  const OdTestServicesScope services;
  TreeFixture f;
  OdDbStub* five = f.tree->addStub(nullptr, 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->handle(), OdDbHandle(5));
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(6));
  f.tree->addStub(nullptr, 3);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(6));

  try {
    f.tree->addStub(nullptr, 3);
    FAIL() << "duplicate accepted";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eHandleAlreadyExists);
    EXPECT_EQ(error.description(), OdString(u"Handle already exists"));
  }
  EXPECT_EQ(f.tree->count(), 2);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(6));
  EXPECT_EQ(iterated(*f.tree), (std::vector<OdUInt64>{3, 5}));
  EXPECT_EQ(f.tree->find(5), five);
}

// The orders a file's handles come in: ascending, descending, shuffled, gaps filled after the
// handles around them (a DXF file's entities after the blocks), and runs that overlap.
TEST(HandleTree, HandlesInAnyOrderIterateAscendingAndAreFound) {
  struct Row {
    const char* order;
    std::vector<OdUInt64> handles;
  };
  std::vector<Row> rows;
  std::vector<OdUInt64> ascending(10000);
  std::iota(ascending.begin(), ascending.end(), OdUInt64(1));
  rows.push_back({"ascending", ascending});
  rows.push_back({"descending", {ascending.rbegin(), ascending.rend()}});
  std::vector<OdUInt64> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261213));
  rows.push_back({"shuffled", shuffled});
  std::vector<OdUInt64> gaps;
  for (OdUInt64 handle = 1; handle <= 10000; handle += 20)
    gaps.push_back(handle);
  for (OdUInt64 handle = 1; handle <= 10000; ++handle)
    if (handle % 20 != 1)
      gaps.push_back(handle);
  rows.push_back({"gaps filled", gaps});
  std::vector<OdUInt64> runs;
  for (OdUInt64 start : {5001, 1, 7501, 2501})
    for (OdUInt64 handle = start; handle < start + 2500; ++handle)
      runs.push_back(handle);
  rows.push_back({"overlapping runs", runs});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.order);
    TreeFixture f;
    std::vector<OdDbStub*> stubs(10001);
    for (OdUInt64 handle : row.handles)
      stubs[handle] = f.tree->addStub(nullptr, handle);
    EXPECT_EQ(f.tree->count(), 10000);
    EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(10001));
    EXPECT_EQ(iterated(*f.tree), ascending);
    for (OdUInt64 handle = 1; handle <= 10000; ++handle)
      ASSERT_EQ(f.tree->find(handle), stubs[handle]) << handle;
    EXPECT_EQ(f.tree->find(0), nullptr);
    EXPECT_EQ(f.tree->find(10001), nullptr);
  }
}

// Walks between the entries: each sees exactly the handles entered before it, in order; a
// duplicate of a handle not yet walked over is refused too.
TEST(HandleTree, WalksBetweenEntriesSeeEveryHandleEnteredBefore) {
  TreeFixture f;
  std::vector<OdUInt64> entered;
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    const OdUInt64 handle = random() % 5000 + 1;
    if (std::find(entered.begin(), entered.end(), handle) != entered.end()) {
      EXPECT_THROW(f.tree->addStub(nullptr, handle), OdError);
      continue;
    }
    f.tree->addStub(nullptr, handle);
    entered.push_back(handle);
    if (round % 7 == 0) {
      std::vector<OdUInt64> expected = entered;
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(iterated(*f.tree), expected) << round;
    }
  }
  EXPECT_EQ(f.tree->count(), OdInt32(entered.size()));
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(iterated(*f.tree), entered);
}

// A stub entered above every handle during a walk is met by that walk; one entered below the
// walk's position is not, and the next walk has both.
TEST(HandleTree, StubsEnteredDuringAWalk) {
  TreeFixture f;
  for (OdUInt64 handle : {10, 20, 30})
    f.tree->addStub(nullptr, handle);
  std::vector<OdUInt64> walked;
  for (OdDbHandleTreeIterator it(*f.tree); !it.done(); it.next()) {
    walked.push_back(it.stub()->handle());
    if (walked.size() == 2) {
      f.tree->addStub(nullptr, 40);
      f.tree->addStub(nullptr, 5);
    }
  }
  EXPECT_EQ(walked, (std::vector<OdUInt64>{10, 20, 30, 40}));
  EXPECT_EQ(iterated(*f.tree), (std::vector<OdUInt64>{5, 10, 20, 30, 40}));
}

TEST(HandleTree, DuplicateChangesNothing) {
  TreeFixture f;
  // The upper half first, then the lower half descending: stubs of both kinds, those in handle
  // order and those entered below them, not yet walked over.
  for (OdUInt64 handle = 602; handle <= 1200; handle += 2)
    f.tree->addStub(nullptr, handle);
  for (OdUInt64 handle = 600; handle >= 2; handle -= 2)
    f.tree->addStub(nullptr, handle);
  for (OdUInt64 duplicate : {OdUInt64(2), OdUInt64(600), OdUInt64(602), OdUInt64(1200)}) {
    SCOPED_TRACE(duplicate);
    EXPECT_THROW(f.tree->addStub(nullptr, duplicate), OdError);
    EXPECT_EQ(f.tree->count(), 600);
    EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(1201));
  }
  std::vector<OdUInt64> expected;
  for (OdUInt64 handle = 2; handle <= 1200; handle += 2)
    expected.push_back(handle);
  EXPECT_EQ(iterated(*f.tree), expected);
  for (OdUInt64 handle = 1; handle <= 1201; ++handle)
    EXPECT_EQ(f.tree->find(handle) != nullptr, handle % 2 == 0) << handle;
}

// Handles far apart (a damaged file's, or handles of the top bits) are found as near ones are.
TEST(HandleTree, HandlesOfEveryMagnitudeAreFound) {
  TreeFixture f;
  // Entered from the largest down, then ones just above: the order sorts keys of all 64 bits.
  std::vector<OdDbStub*> stubs(64);
  for (int bit = 63; bit >= 0; --bit)
    stubs[std::size_t(bit)] = f.tree->addStub(nullptr, OdUInt64(1) << bit);
  std::vector<OdUInt64> expected;
  for (int bit = 0; bit < 64; ++bit) {
    expected.push_back(OdUInt64(1) << bit);
    if (bit > 1) {
      f.tree->addStub(nullptr, (OdUInt64(1) << bit) + 3);
      expected.push_back((OdUInt64(1) << bit) + 3);
    }
  }
  EXPECT_EQ(iterated(*f.tree), expected);
  for (int bit = 0; bit < 64; ++bit) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(f.tree->find(OdUInt64(1) << bit), stubs[std::size_t(bit)]);
    if (bit > 1)
      EXPECT_EQ(f.tree->find((OdUInt64(1) << bit) + 1), nullptr);
    if (bit > 1)
      EXPECT_EQ(OdUInt64(f.tree->find((OdUInt64(1) << bit) + 3)->handle()),
                (OdUInt64(1) << bit) + 3);
  }
}

// Retiring the handles from a seed on takes their stubs out of a tree of several levels and
// gives the seed back; the stubs stay valid, and a new stub may take one of their handles.
TEST(HandleTree, RetiredHandlesLeaveTheMapAndGiveTheSeedBack) {
  TreeFixture f;
  // Entered from 301 up, then from 300 down: the retire comes before any walk.
  std::vector<OdDbStub*> stubs(600);
  for (OdUInt64 handle = 301; handle <= 600; ++handle)
    stubs[handle - 1] = f.tree->addStub(nullptr, handle);
  for (OdUInt64 handle = 300; handle >= 1; --handle)
    stubs[handle - 1] = f.tree->addStub(nullptr, handle);
  f.tree->retireFrom(OdDbHandle(501));
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(501));
  EXPECT_EQ(f.tree->count(), 500);
  std::vector<OdUInt64> expected(500);
  std::iota(expected.begin(), expected.end(), OdUInt64(1));
  EXPECT_EQ(iterated(*f.tree), expected);
  for (OdUInt64 handle = 1; handle <= 600; ++handle)
    EXPECT_EQ(f.tree->find(handle), handle <= 500 ? stubs[handle - 1] : nullptr) << handle;
  EXPECT_EQ(OdUInt64(stubs[550]->handle()), 551u);
  OdDbStub* again = f.tree->addStub(nullptr, 501);
  EXPECT_NE(again, stubs[500]);
  EXPECT_EQ(f.tree->find(501), again);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(502));
  // Nothing at or above the seed: nothing changes.
  f.tree->retireFrom(OdDbHandle(900));
  EXPECT_EQ(f.tree->count(), 501);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(502));
}

TEST(HandleTree, AllOnesHandleNeverWrapsTheSeed) {
  TreeFixture f;
  f.tree->addStub(nullptr, ~OdUInt64(0));
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(1));
  f.tree->addStub(nullptr, 10);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(11));
  f.tree->addStub(nullptr, ~OdUInt64(0) - 1);
  EXPECT_EQ(OdUInt64(f.tree->handleSeed()), ~OdUInt64(0));
  EXPECT_NE(f.tree->find(~OdUInt64(0)), nullptr);
  EXPECT_EQ(f.tree->count(), 3);
}

// Handles far above the pages wait in the sparse index and move into the pages once the map
// holds enough stubs; found and walked in handle order whatever the order they came in.
TEST(HandleTree, SparseHandlesJoinThePagesAsTheMapFills) {
  std::vector<OdUInt64> dense(40000);
  std::iota(dense.begin(), dense.end(), OdUInt64(1));
  const std::vector<OdUInt64> far = {150000, 200000, 200001, OdUInt64(1) << 33, ~OdUInt64(0) - 7};
  struct Row {
    const char* order;
    std::vector<OdUInt64> handles;
  };
  std::vector<Row> rows;
  std::vector<OdUInt64> farFirst = far;
  farFirst.insert(farFirst.end(), dense.begin(), dense.end());
  rows.push_back({"far first", farFirst});
  std::vector<OdUInt64> farLast = dense;
  farLast.insert(farLast.end(), far.begin(), far.end());
  rows.push_back({"far last", farLast});
  std::vector<OdUInt64> shuffled = farFirst;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261228));
  rows.push_back({"shuffled", shuffled});
  rows.push_back({"descending", {farFirst.rbegin(), farFirst.rend()}});
  std::vector<OdUInt64> expected = farFirst;
  std::sort(expected.begin(), expected.end());

  for (const Row& row : rows) {
    SCOPED_TRACE(row.order);
    TreeFixture f;
    std::map<OdUInt64, OdDbStub*> stubs;
    for (std::size_t i = 0; i < row.handles.size(); ++i) {
      stubs[row.handles[i]] = f.tree->addStub(nullptr, row.handles[i]);
      // Walks along the way see every handle entered so far.
      if (i == 3 || i == 20000)
        ASSERT_EQ(iterated(*f.tree).size(), i + 1);
    }
    EXPECT_EQ(f.tree->count(), OdInt32(expected.size()));
    EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(~OdUInt64(0) - 6));
    EXPECT_EQ(iterated(*f.tree), expected);
    for (const auto& [handle, stub] : stubs)
      ASSERT_EQ(f.tree->find(handle), stub) << handle;
    for (OdUInt64 absent : {OdUInt64(0), OdUInt64(40001), OdUInt64(149999), OdUInt64(199999),
                            OdUInt64(200002), (OdUInt64(1) << 33) + 1, ~OdUInt64(0)})
      EXPECT_EQ(f.tree->find(absent), nullptr) << absent;
    EXPECT_THROW(f.tree->addStub(nullptr, 200000), OdError);
    EXPECT_EQ(f.tree->count(), OdInt32(expected.size()));
  }
}

// A walk goes on by handle: stubs entered above its position are met, also when entering them
// moved a sparse stub into the pages under the walk.
TEST(HandleTree, WalkGoesOnByHandleWhileSparseStubsMoveToPages) {
  TreeFixture f;
  for (OdUInt64 handle : {OdUInt64(1), OdUInt64(2), OdUInt64(100000), OdUInt64(1) << 40})
    f.tree->addStub(nullptr, handle);
  std::vector<OdUInt64> walked;
  for (OdDbHandleTreeIterator it(*f.tree); !it.done(); it.next()) {
    walked.push_back(it.stub()->handle());
    if (walked.size() == 2) {
      for (OdUInt64 handle = 3; handle <= 20000; ++handle)
        f.tree->addStub(nullptr, handle);
    }
  }
  std::vector<OdUInt64> expected(20000);
  std::iota(expected.begin(), expected.end(), OdUInt64(1));
  expected.push_back(100000);
  expected.push_back(OdUInt64(1) << 40);
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(iterated(*f.tree), expected);
}

// Retiring from a seed takes out paged and sparse stubs alike.
TEST(HandleTree, RetireTakesPagedAndSparseStubs) {
  TreeFixture f;
  std::vector<OdDbStub*> stubs;
  for (OdUInt64 handle = 1; handle <= 1000; ++handle)
    stubs.push_back(f.tree->addStub(nullptr, handle));
  OdDbStub* far = f.tree->addStub(nullptr, OdUInt64(1) << 40);
  f.tree->retireFrom(OdDbHandle(500));
  EXPECT_EQ(f.tree->count(), 499);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(500));
  std::vector<OdUInt64> expected(499);
  std::iota(expected.begin(), expected.end(), OdUInt64(1));
  EXPECT_EQ(iterated(*f.tree), expected);
  EXPECT_EQ(f.tree->find(499), stubs[498]);
  EXPECT_EQ(f.tree->find(500), nullptr);
  EXPECT_EQ(f.tree->find(OdUInt64(1) << 40), nullptr);
  EXPECT_EQ(OdUInt64(far->handle()), OdUInt64(1) << 40);
  OdDbStub* again = f.tree->addStub(nullptr, 700);
  EXPECT_EQ(f.tree->find(700), again);
  EXPECT_EQ(f.tree->count(), 500);
}

// A pooled factory hands out distinct stubs across its blocks and takes freed ones back.
TEST(HandleTree, PooledStubFactoryReusesFreedStubs) {
  OdDbStubExtFactory* factory = oddbCreateStubFactory(/*pooled=*/true);
  std::vector<OdDbStub*> stubs;
  for (OdUInt64 handle = 1; handle <= 10000; ++handle)
    stubs.push_back(factory->newStub(handle, nullptr));
  std::set<OdDbStub*> distinct(stubs.begin(), stubs.end());
  EXPECT_EQ(distinct.size(), stubs.size());
  for (std::size_t i = 0; i < stubs.size(); i += 2)
    factory->freeStub(stubs[i]);
  for (std::size_t i = 0; i < stubs.size(); i += 2) {
    stubs[i] = factory->newStub(OdUInt64(20000 + i), nullptr);
    EXPECT_EQ(stubs[i]->flags(), 0u);
    EXPECT_EQ(stubs[i]->object(), nullptr);
  }
  EXPECT_EQ(std::set<OdDbStub*>(stubs.begin(), stubs.end()), distinct);
  for (std::size_t i = 0; i < stubs.size(); ++i)
    EXPECT_EQ(OdUInt64(stubs[i]->handle()), i % 2 ? OdUInt64(i + 1) : OdUInt64(20000 + i));
  for (OdDbStub* stub : stubs)
    factory->freeStub(stub);
  factory->release();
}

TEST(HandleTree, HandleText) {
  struct Row {
    OdUInt64 handle;
    const char16_t* text;
  };
  const Row rows[] = {
      {0, u"0"},
      {1, u"1"},
      {0xF, u"F"},
      {255, u"FF"},
      {0x100, u"100"},
      {4096, u"1000"},
      {0x1A2B, u"1A2B"},
      {0xABCDEF0123456789ull, u"ABCDEF0123456789"},
      {~OdUInt64(0), u"FFFFFFFFFFFFFFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handle);
    EXPECT_EQ(OdDbHandle(row.handle).toHexString(), OdString(row.text));
    OdChar buffer[17];
    OdDbHandle(row.handle).toHexBuffer(buffer);
    EXPECT_EQ(OdString(buffer), OdString(row.text));
  }
}

TEST(HandleTree, HandleParse) {
  struct Row {
    const char* text;
    OdUInt64 handle;
  };
  const Row rows[] = {
      {"1a2B", 6699},
      {"12G4", 0},
      {"", 0},
      {"0", 0},
      {"ff", 255},
      {" 1", 0},
      {"1 ", 0},
      {"FFFFFFFFFFFFFFFF", ~OdUInt64(0)},
      // Of more than 16 digits the last 16 count.
      {"12FFFFFFFFFFFFFFF1", 0xFFFFFFFFFFFFFFF1ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(OdUInt64(OdDbHandle::parseHexNarrow(row.text)), row.handle);
    const std::u16string wide(row.text, row.text + std::char_traits<char>::length(row.text));
    EXPECT_EQ(OdUInt64(OdDbHandle::parseHex(wide.c_str())), row.handle);
  }
  EXPECT_TRUE(OdDbHandle::parseHex(nullptr).isNull());
  EXPECT_TRUE(OdDbHandle::parseHexNarrow(nullptr).isNull());
  // A non-ASCII digit is no hexadecimal digit.
  EXPECT_TRUE(OdDbHandle::parseHex(u"1\u0661").isNull());
}

TEST(HandleTree, HexDigitValue) {
  EXPECT_EQ(oddbHexDigitValue('0'), 0);
  EXPECT_EQ(oddbHexDigitValue('9'), 9);
  EXPECT_EQ(oddbHexDigitValue('a'), 10);
  EXPECT_EQ(oddbHexDigitValue('F'), 15);
  EXPECT_EQ(oddbHexDigitValue('g'), -1);
  EXPECT_EQ(oddbHexDigitValue('/'), -1);
  EXPECT_EQ(oddbHexDigitValue(0x10030), -1);
}

} // namespace
