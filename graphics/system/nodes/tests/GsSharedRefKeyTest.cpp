/*
 * Pins down the ordering of the key under which shared block definitions are found in a map. The
 * fields are compared one after another, the scales with a tolerance of 1e-10, and two keys count
 * as equal when neither is less than the other. make builds a key from traits and puts fixed
 * values in the plot style fields unless plotting, so that styles without effect do not separate
 * keys.
 */
#include "graphics/system/nodes/OdGsSharedRefKey.h"

#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Equality as std::map sees it, derived from the less-than operator alone.
bool equivalent(const SharedRefKey& a, const SharedRefKey& b) {
  return !(a < b) && !(b < a);
}

TEST(GsBlockNode, SharedRefKeysCompareFieldByFieldInTheirOrder) {
  const SharedRefKey base;
  // A row changes one field of a default key and states whether the result still counts as equal
  // to it.
  struct Row {
    const char* name;
    std::function<void(SharedRefKey&)> change;
    bool equal;
  };
  const Row rows[] = {
      {"root block", [](SharedRefKey& k) { k.rootBlockId = odTestGsStub(1); }, false},
      {"layer", [](SharedRefKey& k) { k.layer = odTestGsStub(1); }, false},
      {"colour", [](SharedRefKey& k) { k.color = 1; }, false},
      {"lineweight", [](SharedRefKey& k) { k.lineweight = -1; }, false},
      {"scale within 1e-10", [](SharedRefKey& k) { k.scaleX += 5e-11; }, true},
      {"scale beyond 1e-10", [](SharedRefKey& k) { k.scaleY += 2e-10; }, false},
      {"linetype scale within", [](SharedRefKey& k) { k.linetypeScale -= 9e-11; }, true},
      {"plot style type", [](SharedRefKey& k) { k.plotStyleNameType = 3; }, false},
  };
  for (const Row& row : rows) {
    // A fresh copy for each row keeps the changes from adding up.
    SharedRefKey changed = base;
    row.change(changed);
    EXPECT_EQ(equivalent(base, changed), row.equal) << row.name;
  }
  // Lineweights compare signed, colours unsigned.
  SharedRefKey negative = base;
  negative.lineweight = -3;
  EXPECT_TRUE(negative < base);
  SharedRefKey high = base;
  // The top bit is set, so read as a signed 32-bit number this colour would be negative and sort
  // before the non-negative ones.
  high.color = 0xC3000001u;
  EXPECT_TRUE(base < high);
  // An earlier field decides before a later one.
  SharedRefKey early = base;
  early.layer = odTestGsStub(2);
  SharedRefKey late = base;
  late.layer = odTestGsStub(1);
  late.scaleZ = 100.0;
  // The layer decides: stub 1 lies below stub 2, so late comes first although its scaleZ of 100 is
  // far larger.
  EXPECT_TRUE(late < early);
}

TEST(GsBlockNode, PlotStyleFieldsCountOnlyWhilePlotting) {
  OdGiSubEntityTraitsValues traits;
  traits.m_plotStyleNameType = 3;
  traits.m_plotStyleNameId = odTestGsStub(7);
  OdGiSubEntityTraitsValues other = traits;
  other.m_plotStyleNameId = odTestGsStub(8);
  // Without plotting, type 3 and style 7 are replaced by 2 and null. The traits with style 8
  // therefore give an equal key here, but a different one when plotting.
  const SharedRefKey a = SharedRefKey::make(odTestGsStub(1), traits, false, 1, 1, 1);
  EXPECT_EQ(a.plotStyleNameType, 2);
  EXPECT_EQ(a.plotStyleId, nullptr);
  EXPECT_TRUE(equivalent(a, SharedRefKey::make(odTestGsStub(1), other, false, 1, 1, 1)));
  const SharedRefKey plotted = SharedRefKey::make(odTestGsStub(1), traits, true, 1, 1, 1);
  EXPECT_EQ(plotted.plotStyleNameType, 3);
  EXPECT_FALSE(equivalent(plotted, SharedRefKey::make(odTestGsStub(1), other, true, 1, 1, 1)));
  // Different root blocks never share.
  EXPECT_FALSE(equivalent(a, SharedRefKey::make(odTestGsStub(2), traits, false, 1, 1, 1)));
  // Keys within the tolerance find one map entry.
  std::map<SharedRefKey, int> definitions;
  // Stored under the scales 2, 2, 1. The lookup uses 2 + 1e-11 and 1 - 1e-11, both off by less
  // than 1e-10, and so finds this entry.
  definitions[SharedRefKey::make(odTestGsStub(1), traits, false, 2, 2, 1)] = 1;
  EXPECT_EQ(definitions.count(
                SharedRefKey::make(odTestGsStub(1), traits, false, 2 + 1e-11, 2, 1 - 1e-11)),
            1u);
}

} // namespace
