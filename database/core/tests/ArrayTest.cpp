/*
 * Checks that OdArray finds object ids by the stub they hold, and that ids default to null. The
 * same search runs under both allocation policies, since each instantiates the array separately.
 */
#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/containers/OdArray.h"

#include <gtest/gtest.h>

namespace {

// Stubs of one database (none): their ids compare by address.
OdDbStub stubs[4] = {{1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}};
OdDbStub* stub(int i) {
  return &stubs[i];
}

template <class Arr>
void checkFindById() {
  Arr ids;
  // The array becomes null, null, stub 1, stub 2, stub 1. A search for null stops at index 0, and
  // one for stub 1 starting at index 3 skips the match at 2 and gives 4.
  ids.resize(2, OdDbObjectId::kNull);
  ids.append(OdDbObjectId(stub(1)));
  ids.append(OdDbObjectId(stub(2)));
  ids.append(OdDbObjectId(stub(1)));
  OdUInt32 index = 99;
  EXPECT_TRUE(ids.find(OdDbObjectId::kNull, index));
  EXPECT_EQ(index, 0u);
  EXPECT_TRUE(ids.find(OdDbObjectId(stub(1)), index, 3));
  EXPECT_EQ(index, 4u);
  EXPECT_FALSE(ids.find(OdDbObjectId(stub(3)), index));
  // A failed search leaves the index from the previous one in place.
  EXPECT_EQ(index, 4u);
}

TEST(DbArray, FindsObjectIdsByTheirStubs) {
  EXPECT_TRUE(OdDbObjectId::kNull.isNull());
  EXPECT_EQ(OdDbObjectId(), OdDbObjectId::kNull);
  EXPECT_NE(OdDbObjectId(stub(0)), OdDbObjectId::kNull);
  OdArray<OdDbObjectId> defaults;
  defaults.resize(2);
  EXPECT_TRUE(defaults[1].isNull());
  {
    SCOPED_TRACE("objects policy");
    checkFindById<OdArray<OdDbObjectId>>();
  }
  {
    SCOPED_TRACE("memory policy");
    checkFindById<OdArray<OdDbObjectId, OdMemoryAllocator<OdDbObjectId>>>();
  }
}

} // namespace
