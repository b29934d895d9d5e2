// The Gi variant: kinds and typed reads, tables, deep copies, equality, and copying and cloning
// through the class.

#include "graphics/vectorise/variant/OdGiVariant.h"

#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

// Runs the action and gives the code of the OdError it throws, or eOk when it returns. An
// exception of another type is not caught here and fails the running test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Builds the variant through setItem alone, which is what turns it into a table. An empty list
// would therefore leave kind 0, and a repeated name would overwrite the earlier item instead of
// adding one.
OdGiVariant table(std::initializer_list<std::pair<const char16_t*, OdInt32>> items) {
  OdGiVariant result;
  for (const auto& [name, value] : items) {
    OdGiVariant item;
    item.set(value);
    result.setItem(OdString(name), item);
  }
  return result;
}

// Each kind answers its own getter and refuses the others with OdError_InvalidVariantType,
// leaving the value as it was.
TEST(GiVariant, TypedReadsCheckTheKind) {
  OdGiVariant undefined;
  OdGiVariant boolean;
  boolean.set(true);
  OdGiVariant integer;
  integer.set(OdInt32(-7));
  OdGiVariant real;
  real.set(2.5);
  OdGiVariant color;
  color.set(OdCmPackedColor(0xC2102030u));
  OdGiVariant text;
  text.set(u"abc");
  const OdGiVariant list = table({{u"a", 1}});

  struct Row {
    const OdGiVariant* variant;
    OdGiVariant::VariantType kind;
  };
  const Row rows[] = {{&undefined, OdGiVariant::kUndefined}, {&boolean, OdGiVariant::kBoolean},
                      {&integer, OdGiVariant::kInt},         {&real, OdGiVariant::kDouble},
                      {&color, OdGiVariant::kColor},         {&text, OdGiVariant::kString},
                      {&list, OdGiVariant::kTable}};
  // Taken from a constructed error, so the expected code follows the error class and no number is
  // repeated here.
  const OdResult wrong = OdError_InvalidVariantType().code();
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.kind));
    const OdGiVariant& v = *row.variant;
    EXPECT_EQ(v.type(), row.kind);
    // When a getter refuses, its exception leaves the read before the value is compared, so the
    // inner expectation counts for the matching kind alone. For the integer row asBoolean()
    // throws, codeOf returns `wrong`, and EXPECT_TRUE never judges a value.
    const auto expect = [&](OdGiVariant::VariantType kind, const std::function<void()>& read) {
      EXPECT_EQ(codeOf(read), row.kind == kind ? eOk : wrong) << "getter of kind " << int(kind);
    };
    expect(OdGiVariant::kBoolean, [&] { EXPECT_TRUE(v.asBoolean()); });
    expect(OdGiVariant::kInt, [&] { EXPECT_EQ(v.asInt(), -7); });
    expect(OdGiVariant::kDouble, [&] { EXPECT_EQ(v.asDouble(), 2.5); });
    expect(OdGiVariant::kColor, [&] { EXPECT_EQ(v.asColor().color(), 0xC2102030u); });
    expect(OdGiVariant::kString, [&] { EXPECT_EQ(v.asString(), OdString(u"abc")); });
    expect(OdGiVariant::kTable, [&] { EXPECT_EQ(v.itemCount(), 1); });
    expect(OdGiVariant::kTable, [&] { EXPECT_TRUE(v.item(u"a").get()); });
    OdString name;
    expect(OdGiVariant::kTable, [&] { EXPECT_TRUE(v.itemAt(0, name).get()); });
    // A refused read must not have converted the variant to the kind that was asked for.
    EXPECT_EQ(v.type(), row.kind);
  }
}

TEST(GiVariant, SettersReplaceKindAndValue) {
  OdGiVariant v = table({{u"a", 1}, {u"b", 2}});
  // This is the table's own item and not a copy, so the item has two owners until the table goes.
  const OdGiVariantPtr held = v.item(u"a");
  // A boolean on a table releases the table; the item the caller holds stays valid.
  v.set(false);
  EXPECT_EQ(v.type(), OdGiVariant::kBoolean);
  EXPECT_FALSE(v.asBoolean());
  EXPECT_EQ(codeOf([&] { v.itemCount(); }), OdError_InvalidVariantType().code());
  EXPECT_EQ(held->asInt(), 1);
  // The count of 1 is the caller's reference; a 2 would mean that the table had not let go of its
  // item.
  EXPECT_EQ(held->getReferenceCount(), 1);

  // The word starts with method byte 0xC3. Writing through the reference from asColor() must reach
  // the container itself: setRGB(1, 2, 3) changes the method to 0xC2 and fills the lower bytes
  // with 01, 02, 03.
  v.set(OdCmPackedColor(0xC3000005u));
  v.asColor().setRGB(1, 2, 3);
  EXPECT_EQ(v.asColor().color(), 0xC2010203u);
  v.set(u"text");
  EXPECT_EQ(v.type(), OdGiVariant::kString);
  v.set(OdInt32(4));
  EXPECT_EQ(v.asInt(), 4);
}

TEST(GiVariant, TablesKeepInsertionOrderAndReplaceInPlace) {
  OdGiVariant v = table({{u"first", 1}, {u"second", 2}});
  OdGiVariant replacement;
  replacement.set(u"two");
  // Kept so that the pointer can be compared after the replacement; equal values alone would not
  // show that the item stayed the same object.
  const OdGiVariantPtr before = v.item(u"second");
  v.setItem(u"second", replacement);
  v.setItem(u"Second", replacement); // letter case counts: a new item
  ASSERT_EQ(v.itemCount(), 3);
  // Replaced in place: the same held variant, now a string.
  EXPECT_EQ(v.item(u"second").get(), before.get());
  EXPECT_EQ(before->asString(), OdString(u"two"));

  const char16_t* const names[] = {u"first", u"second", u"Second"};
  for (OdInt32 i = 0; i < 3; ++i) {
    OdString name;
    ASSERT_TRUE(v.itemAt(i, name).get());
    EXPECT_EQ(name, OdString(names[i]));
  }
  // Index 3 equals the count and -1 lies below zero. Both must give null and leave the caller's
  // string unwritten.
  OdString untouched(u"keep");
  EXPECT_TRUE(v.itemAt(3, untouched).isNull());
  EXPECT_TRUE(v.itemAt(-1, untouched).isNull());
  EXPECT_EQ(untouched, OdString(u"keep"));
  EXPECT_TRUE(v.item(u"third").isNull());

  // The appended item is a copy: changing the given variant later changes nothing.
  replacement.set(u"changed");
  EXPECT_EQ(v.item(u"Second")->asString(), OdString(u"two"));

  // A variant made an item of itself gets a copy of what it held.
  OdGiVariant self;
  self.set(OdInt32(9));
  // The argument is the target itself. Becoming a table releases the old value, so the 9 has to be
  // copied before that; otherwise the item would hold something else.
  self.setItem(u"me", self);
  ASSERT_EQ(self.itemCount(), 1);
  EXPECT_EQ(self.item(u"me")->asInt(), 9);
}

TEST(GiVariant, AssignmentCopiesDeeply) {
  // A colour copy has a container of its own.
  OdGiVariant color;
  color.set(OdCmPackedColor(0xC2000001u));
  OdGiVariant colorCopy(color);
  // With a shared container this write would show up in `color` as 0xC2090909.
  colorCopy.asColor().setRGB(9, 9, 9);
  EXPECT_EQ(color.asColor().color(), 0xC2000001u);

  // A nested table is rebuilt item by item.
  OdGiVariant inner = table({{u"x", 1}});
  OdGiVariant outer = table({{u"a", 2}});
  outer.setItem(u"inner", inner);
  OdGiVariant outerCopy;
  outerCopy = outer;
  ASSERT_EQ(outerCopy.itemCount(), 2);
  // item() gives the held variant, so the chain writes into the nested table of the copy. If the
  // tables were shared, the source would read 5 below.
  outerCopy.item(u"inner")->item(u"x")->set(OdInt32(5));
  EXPECT_EQ(outer.item(u"inner")->item(u"x")->asInt(), 1);
  EXPECT_TRUE(OdGiVariant::isEqualTo(*outerCopy.item(u"a"), *outer.item(u"a")));

  // Kind 0 copies as kind 0 whatever the target held.
  OdGiVariant target = table({{u"a", 1}});
  target = OdGiVariant();
  EXPECT_EQ(target.type(), OdGiVariant::kUndefined);

  // Self-assignment keeps the value.
  OdGiVariant& alias = outer;
  // Source and target are one object here. An assignment that released the old value before
  // reading the source would lose both items.
  outer = alias;
  EXPECT_EQ(outer.itemCount(), 2);
}

TEST(GiVariant, EqualityByKindAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto make = [](const std::function<void(OdGiVariant&)>& fill) {
    OdGiVariant v;
    fill(v);
    return v;
  };
  struct Row {
    const char* name;
    OdGiVariant a;
    OdGiVariant b;
    bool equal;
  };
  // The zeros are equal because doubles compare by value and not by bits, and for the same reason
  // NaN is unequal even to itself.
  const Row rows[] = {
      {"undefined", OdGiVariant(), OdGiVariant(), true},
      {"booleans", make([](auto& v) { v.set(true); }), make([](auto& v) { v.set(true); }), true},
      {"kinds differ", make([](auto& v) { v.set(true); }), make([](auto& v) { v.set(OdInt32(1)); }),
       false},
      {"integers", make([](auto& v) { v.set(OdInt32(3)); }),
       make([](auto& v) { v.set(OdInt32(4)); }), false},
      {"NaN", make([&](auto& v) { v.set(nan); }), make([&](auto& v) { v.set(nan); }), false},
      {"zeros", make([](auto& v) { v.set(0.0); }), make([](auto& v) { v.set(-0.0); }), true},
      {"colours", make([](auto& v) { v.set(OdCmPackedColor(0xC2000001u)); }),
       make([](auto& v) { v.set(OdCmPackedColor(0xC2000001u)); }), true},
      {"strings by case", make([](auto& v) { v.set(u"Abc"); }),
       make([](auto& v) { v.set(u"abc"); }), false},
      {"tables in another order", table({{u"a", 1}, {u"b", 2}}), table({{u"b", 2}, {u"a", 1}}),
       true},
      {"names by case", table({{u"a", 1}}), table({{u"A", 1}}), false},
      {"values differ", table({{u"a", 1}}), table({{u"a", 2}}), false},
      {"sizes differ", table({{u"a", 1}}), table({{u"a", 1}, {u"b", 2}}), false},
      {"empty copy and table", OdGiVariant(), table({{u"a", 1}}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Checked both ways round, because a lookup in one direction is not enough: the items of {a:1}
    // are all found in {a:1, b:2}, yet the tables differ.
    EXPECT_EQ(OdGiVariant::isEqualTo(row.a, row.b), row.equal);
    EXPECT_EQ(OdGiVariant::isEqualTo(row.b, row.a), row.equal);
  }
}

TEST(GiVariant, CopyAndCloneThroughTheClass) {
  // The runtime is started first and the module scope opened later, so the clone in between meets
  // a class that has no constructor yet. Opening the module earlier would remove the failure
  // expected below.
  OdTestStartedRuntime runtime;
  OdGiVariant source = table({{u"a", 1}});

  // Unregistered constructor: the class creates nothing.
  EXPECT_EQ(codeOf([&] { OdGiVariant::clone(source); }), eNotInitializedYet);

  OdTestGiModuleScope module;
  const OdGiVariantPtr copy = OdGiVariant::clone(source);
  // The returned pointer is the sole owner of the new object.
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getRxClass(), OdGiVariant::classDescriptor());
  EXPECT_TRUE(OdGiVariant::isEqualTo(*copy, source));

  // The copy operation of the object: null 20, another class 39.
  OdGiVariant target;
  EXPECT_EQ(codeOf([&] { target.copyFromObject(nullptr); }), eNullObjectPointer);
  OdStaticRxObject<OdTestGiContext> other;
  EXPECT_EQ(codeOf([&] { target.copyFromObject(&other); }), eWrongObjectType);
  // Both refused copies must have left the target undefined.
  EXPECT_EQ(target.type(), OdGiVariant::kUndefined);
  target.copyFromObject(copy.get());
  EXPECT_TRUE(OdGiVariant::isEqualTo(target, source));
  // cloneObject goes through the class and the copy operation.
  const OdRxObjectPtr cloned = copy->cloneObject();
  ASSERT_FALSE(cloned.isNull());
  EXPECT_TRUE(OdGiVariant::isEqualTo(*OdGiVariant::cast(cloned.get()), source));
}

} // namespace
