#include "database/core/dbimpl/OdDbHandleTree.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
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

// Node by node, breadth first: the handles each node holds.
std::vector<std::vector<OdUInt64>> shape(const OdDbHandleTree& tree) {
  std::vector<std::vector<OdUInt64>> nodes;
  std::vector<const OdDbHandleTree::Node*> pending;
  if (tree.root())
    pending.push_back(tree.root());
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const OdDbHandleTree::Node* node = pending[i];
    std::vector<OdUInt64>& handles = nodes.emplace_back();
    for (int s = 0; s < node->m_nCount; ++s)
      handles.push_back(node->m_stubs[s]->handle());
    for (int c = 0; c <= node->m_nCount; ++c)
      if (node->m_children[c])
        pending.push_back(node->m_children[c]);
  }
  return nodes;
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

TEST(HandleTree, TenThousandHandlesInRandomOrderIterateAscending) {
  TreeFixture f;
  std::vector<OdUInt64> handles(10000);
  std::iota(handles.begin(), handles.end(), OdUInt64(1));
  std::shuffle(handles.begin(), handles.end(), std::mt19937(20261213));
  for (OdUInt64 handle : handles)
    f.tree->addStub(nullptr, handle);

  EXPECT_EQ(f.tree->count(), 10000);
  EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(10001));
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(iterated(*f.tree), handles);
  for (OdUInt64 handle : handles) {
    const OdDbStub* stub = f.tree->find(handle);
    ASSERT_NE(stub, nullptr) << handle;
    EXPECT_EQ(OdUInt64(stub->handle()), handle);
  }
  EXPECT_EQ(f.tree->find(0), nullptr);
  EXPECT_EQ(f.tree->find(10001), nullptr);

  // Every node but the root keeps at least 11 stubs.
  const auto nodes = shape(*f.tree);
  for (std::size_t i = 1; i < nodes.size(); ++i)
    EXPECT_GE(nodes[i].size(), std::size_t(OdDbHandleTree::kMinStubs));
}

TEST(HandleTree, TwentyThirdStubSplitsTheRootElevenMedianEleven) {
  TreeFixture f;
  std::vector<OdUInt64> handles(23);
  std::iota(handles.begin(), handles.end(), OdUInt64(100));
  std::shuffle(handles.begin(), handles.end(), std::mt19937(7));
  for (int i = 0; i < 22; ++i)
    f.tree->addStub(nullptr, handles[i]);
  ASSERT_EQ(shape(*f.tree).size(), 1u);

  f.tree->addStub(nullptr, handles[22]);
  const auto nodes = shape(*f.tree);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0], (std::vector<OdUInt64>{111}));
  std::vector<OdUInt64> left(11), right(11);
  std::iota(left.begin(), left.end(), OdUInt64(100));
  std::iota(right.begin(), right.end(), OdUInt64(112));
  EXPECT_EQ(nodes[1], left);
  EXPECT_EQ(nodes[2], right);
}

TEST(HandleTree, DuplicateInDeepTreeLeavesItsShape) {
  TreeFixture f;
  for (OdUInt64 handle = 1; handle <= 600; ++handle)
    f.tree->addStub(nullptr, handle * 2);
  const auto before = shape(*f.tree);
  for (OdUInt64 duplicate : {OdUInt64(2), OdUInt64(600), OdUInt64(1200)}) {
    SCOPED_TRACE(duplicate);
    EXPECT_THROW(f.tree->addStub(nullptr, duplicate), OdError);
    EXPECT_EQ(shape(*f.tree), before);
    EXPECT_EQ(f.tree->count(), 600);
    EXPECT_EQ(f.tree->handleSeed(), OdDbHandle(1201));
  }
  for (OdUInt64 handle = 1; handle <= 1201; ++handle)
    EXPECT_EQ(f.tree->find(handle) != nullptr, handle % 2 == 0) << handle;
}

// Handles far apart (a damaged file's, or handles of the top bits) are found as near ones are.
TEST(HandleTree, HandlesOfEveryMagnitudeAreFound) {
  TreeFixture f;
  std::vector<OdDbStub*> stubs;
  for (int bit = 0; bit < 64; ++bit)
    stubs.push_back(f.tree->addStub(nullptr, OdUInt64(1) << bit));
  for (int bit = 0; bit < 64; ++bit) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(f.tree->find(OdUInt64(1) << bit), stubs[std::size_t(bit)]);
    if (bit > 1)
      EXPECT_EQ(f.tree->find((OdUInt64(1) << bit) + 1), nullptr);
  }
}

// Retiring the handles from a seed on takes their stubs out of a tree of several levels and
// gives the seed back; the stubs stay valid, and a new stub may take one of their handles.
TEST(HandleTree, RetiredHandlesLeaveTheMapAndGiveTheSeedBack) {
  TreeFixture f;
  std::vector<OdDbStub*> stubs;
  for (OdUInt64 handle = 1; handle <= 600; ++handle)
    stubs.push_back(f.tree->addStub(nullptr, handle));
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
