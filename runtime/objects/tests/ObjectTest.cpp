/*
 * Checks who destroys an object and when, for the counting OdSmartPtr and for the holders that
 * keep their count or ownership outside the object. Test objects add one to a counter in their
 * destructor, so a test can tell an early, a missing and a double destruction apart. The remaining
 * tests cover the root object's defaults, the allocation functions and the conversions from double
 * to a 32-bit integer with their behaviour at the limits.
 */
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/values/OdRoundToInt.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Counts the destructions of its instances.
class Tracked : public OdRxObject {
public:
  // The counter belongs to the test and must outlive the object; null means that nobody counts.
  explicit Tracked(int* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~Tracked() override {
    if (m_destroyed)
      ++*m_destroyed;
  }

  // An object that holds another one, to release a holder that owns the next object assigned.
  OdRxObjectPtr m_child;

private:
  int* m_destroyed;
};

using TrackedImpl = OdRxObjectImpl<Tracked>;

TEST(Object, NewObjectCountsOneAndDiesOnceWithItsLastPointer) {
  int destroyed = 0;
  {
    // createObject hands over the object's first reference, so storing it adds none and the count
    // stays 1.
    OdSmartPtr<Tracked> first = TrackedImpl::createObject(&destroyed);
    EXPECT_EQ(first->getReferenceCount(), 1);
    {
      OdSmartPtr<Tracked> second = first;
      EXPECT_EQ(first->getReferenceCount(), 2);
    }
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Object, AssigningTheHeldObjectAtCountOneKeepsItAlive) {
  int destroyed = 0;
  OdSmartPtr<Tracked> holder = TrackedImpl::createObject(&destroyed);
  Tracked* raw = holder.get();
  // Must do nothing: releasing first would take the count from 1 to 0 and destroy the object
  // before it is stored again.
  holder = raw;
  EXPECT_EQ(destroyed, 0);
  holder = holder;
  EXPECT_EQ(destroyed, 0);
  const OdSmartPtr<Tracked>& alias = holder;
  holder = alias;
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holder->getReferenceCount(), 1);
  // The move assignment empties holder into a temporary and swaps it back, so the same object
  // returns with its count unchanged.
  holder = std::move(holder);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holder.get(), raw);
}

TEST(Object, AssigningAnotherObjectReleasesTheHeldOne) {
  int destroyedOld = 0;
  int destroyedNew = 0;
  OdSmartPtr<Tracked> holder = TrackedImpl::createObject(&destroyedOld);
  OdSmartPtr<Tracked> other = TrackedImpl::createObject(&destroyedNew);
  holder = other;
  EXPECT_EQ(destroyedOld, 1);
  // One reference each for other and holder; the old object had only holder's and is gone.
  EXPECT_EQ(other->getReferenceCount(), 2);
  holder = nullptr;
  EXPECT_TRUE(holder.isNull());
  EXPECT_EQ(other->getReferenceCount(), 1);
  EXPECT_EQ(destroyedNew, 0);
}

TEST(Object, AssigningAnObjectOwnedByTheHeldOneKeepsItAlive) {
  int destroyedParent = 0;
  int destroyedChild = 0;
  OdSmartPtr<Tracked> parent = TrackedImpl::createObject(&destroyedParent);
  parent->m_child = TrackedImpl::createObject(&destroyedChild);
  OdRxObject* child = parent->m_child.get();
  // Passes on the parent's single reference without adding one, so holder is now the only owner of
  // the parent.
  OdRxObjectPtr holder(parent.detach(), kOdRxObjAttach);
  // Releasing the parent drops the child's only other reference.
  holder = child;
  EXPECT_EQ(destroyedParent, 1);
  EXPECT_EQ(destroyedChild, 0);
  // The child went from 1 to 2 when assign added holder's reference, then back to 1 when the dying
  // parent released m_child. Releasing before adding would have destroyed it.
  EXPECT_EQ(holder->getReferenceCount(), 1);
}

TEST(Object, AdoptionDetachAndRelease) {
  int destroyed = 0;
  Tracked* raw = new TrackedImpl(&destroyed);
  // Takes over the reference that new left with the object; without the tag, as for counted below,
  // the constructor adds one.
  OdSmartPtr<Tracked> adopted(raw, kOdRxObjAttach);
  EXPECT_EQ(raw->getReferenceCount(), 1);

  OdSmartPtr<Tracked> counted(raw);
  EXPECT_EQ(raw->getReferenceCount(), 2);
  EXPECT_EQ(counted.detach(), raw);
  EXPECT_TRUE(counted.isNull());
  EXPECT_EQ(raw->getReferenceCount(), 2);
  // detach left the second reference without an owner. Giving it back by hand takes the count from
  // 2 to 1, so that adopted.release() below is the last one.
  raw->releaseReference();

  adopted.release();
  EXPECT_TRUE(adopted.isNull());
  EXPECT_EQ(destroyed, 1);
  // A release of an empty pointer does nothing, so the object is not destroyed twice.
  adopted.release();
  EXPECT_EQ(destroyed, 1);
}

TEST(Object, RootComparisonAndCopyDefaults) {
  OdRxObjectPtr first = TrackedImpl::createObject();
  OdRxObjectPtr second = TrackedImpl::createObject();
  // The root class gives no order: the result is 2 for another object, for the object itself and
  // for null. isEqualToObject still tells the object from another one.
  EXPECT_EQ(first->compareWith(second.get()), 2);
  EXPECT_EQ(first->compareWith(first.get()), 2);
  EXPECT_EQ(first->compareWith(nullptr), 2);
  EXPECT_TRUE(first->isEqualToObject(first.get()));
  EXPECT_FALSE(first->isEqualToObject(second.get()));
  try {
    first->copyFromObject(second.get());
    FAIL() << "copyFromObject succeeded";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
}

TEST(Object, StaticObjectCountingIsInert) {
  int destroyed = 0;
  {
    OdStaticRxObject<Tracked> object(&destroyed);
    // On a counted object these five releases would go below zero. Here the count still reads 1,
    // and the destructor runs at the end of the scope and not through a release.
    for (int i = 0; i < 5; ++i)
      object.releaseReference();
    object.addReference();
    EXPECT_EQ(object.getReferenceCount(), 1);
    OdSmartPtr<Tracked> held(&object);
    held.release();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

// The exception leaves before an object exists, so no reference count can free the memory;
// createObject has to give the block back while the exception passes.
class ThrowingConstruction : public OdRxObject {
public:
  ThrowingConstruction() { throw std::runtime_error("constructor failed"); }
};

TEST(Object, FailedConstructionFreesTheBlock) {
  // A leak of the block would be reported by the leak checker of the sanitizer build.
  EXPECT_THROW(OdRxObjectImpl<ThrowingConstruction>::createObject(), std::runtime_error);
}

TEST(Object, BadAllocationText) {
  try {
    odrxThrowBadAlloc();
    FAIL() << "no exception";
  } catch (const std::bad_alloc& error) {
    EXPECT_STREQ(error.what(), "bad allocation");
  }
}

TEST(Object, ReallocationKeepsContentsAndIgnoresTheOldSize) {
  // Four bytes hold "abc" and its terminator. They must survive both the growth to 4096 bytes and
  // the shrinking to 8, and the returned pointer replaces block because the memory may move.
  auto* block = static_cast<char*>(odrxAllocOrThrow(4));
  std::memcpy(block, "abc", 4);
  // The old size given is wrong on purpose: it is ignored.
  block = static_cast<char*>(odrxReallocateMemory(block, 4096, 123456));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  block = static_cast<char*>(odrxReallocateMemory(block, 8, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  odrxFreeMemory(block);
}

TEST(Object, RoundToIntHalvesAwayFromZero) {
  struct Row {
    double value;
    OdInt32 expected;
  };
  // The last two rows are the limits that still convert: 2147483646.5 goes up to the highest value
  // and -2147483647.5 down to the lowest. The lowest is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int.
  const Row rows[] = {
      {0.0, 0},
      {0.4, 0},
      {0.5, 1},
      {2.5, 3},
      {-2.5, -3},
      {-0.4, 0},
      {-0.5, -1},
      {2147483646.5, 2147483647},
      {-2147483647.5, -2147483647 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(odrxRoundToInt(row.value), row.expected);
  }
}

TEST(Object, RoundToIntOutsideTheRangeOverflows) {
  // The first two values lie one tenth beyond the last halves that convert in the test above.
  const double values[] = {2147483646.6, -2147483647.6, 1e300, -1e300};
  for (double value : values) {
    SCOPED_TRACE(value);
    try {
      odrxRoundToInt(value);
      ADD_FAILURE() << "no overflow";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eAnArithmeticOverflow);
    }
  }
}

TEST(Object, TruncateToIntGivesTheLowestValueOutsideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    OdInt32 expected;
  };
  // The fraction is dropped toward zero, so 2147483647.9 and -2147483648.9 are still in range.
  // From 2147483648.0 and -2147483649.0 outward, and for infinities and NaN, the lowest value is
  // returned without an exception; a caller cannot tell it from a true -2147483648.
  const Row rows[] = {{12.7, 12},
                      {-50.5, -50},
                      {-0.9, 0},
                      {2147483647.9, 2147483647},
                      {-2147483648.9, -2147483647 - 1},
                      {2147483648.0, -2147483647 - 1},
                      {-2147483649.0, -2147483647 - 1},
                      {1e300, -2147483647 - 1},
                      {infinity, -2147483647 - 1},
                      {-infinity, -2147483647 - 1},
                      {nan, -2147483647 - 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(odrxTruncateToInt(row.value), row.expected);
  }
}

// A plain polymorphic object for the holders that do not count through the object.
struct Plain {
  explicit Plain(int* destroyed) : m_destroyed(destroyed) {}
  // Unlike Tracked, this needs a counter that is not null.
  virtual ~Plain() { ++*m_destroyed; }
  int* m_destroyed;
};

// Created as this type but held as Plain, so its deletion goes through the virtual destructor.
struct DerivedPlain : Plain {
  using Plain::Plain;
};

TEST(Object, SharedPtrDeletesWithItsLastHolder) {
  int destroyed = 0;
  {
    OdSharedPtr<Plain> first(new DerivedPlain(&destroyed));
    EXPECT_EQ(first.refCount(), 1);
    OdSharedPtr<Plain> second = first;
    EXPECT_EQ(first.refCount(), 2);
    first = second;
    EXPECT_EQ(first.refCount(), 2);
    // Drops one of the two references; the object lives on with second.
    first = OdSharedPtr<Plain>();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second.refCount(), 1);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Object, OwningPtrsDeleteTheirObjectOnce) {
  int destroyed = 0;
  {
    OwningPtr<Plain> owner(new DerivedPlain(&destroyed));
    // The first object is destroyed at once and the second at the end of the scope, hence the
    // counts 1 and 2.
    owner.reset(new DerivedPlain(&destroyed));
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);

  destroyed = 0;
  {
    SharedOwningPtr<Plain> first(new DerivedPlain(&destroyed));
    {
      SharedOwningPtr<Plain> second = first;
      EXPECT_EQ(first.refCount(), 2);
      EXPECT_EQ(second.get(), first.get());
    }
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

} // namespace
