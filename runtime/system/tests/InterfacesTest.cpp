/*
 * Checks the run-time classes of the editor, selection, drawing and overrule interfaces. One table
 * holds each class's name, its register and unregister functions and the way to its descriptor and
 * its parent's. The fixture registers the rows from first to last before a test and takes them
 * back in reverse after it. The tests cover registration itself, protocol queries along the class
 * chain, classes whose descriptor lives in a slot, and the overrule chains kept for each
 * descriptor and kind.
 */
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxOverrule.h"
#include "runtime/system/EdCommandContext.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/EdUserIO.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A class of the drawing interfaces, declared the way its own library will declare it.
class TestDrawable : public OdRxObject {
  OD_RX_DECLARE_CLASS(TestDrawable);
};

} // namespace

// Ties the class to the slot's descriptor, so TestDrawable::classDescriptor() and
// odrxGiDrawableClass.descriptor() return the same pointer.
OD_RX_DEFINE_SLOT_CLASS(TestDrawable, OdRxObject, odrxGiDrawableClass)

namespace {

// One class under test. The descriptors are functions and not stored pointers because a descriptor
// exists only between registration and unregistration, while the table lives for the whole
// program.
struct ClassRow {
  const char* name;
  void (*rxInit)();
  void (*rxUninit)();
  OdRxClass* (*descriptor)();
  OdRxClass* (*parent)();
};

// A slot is an object, so its member call needs a wrapper to fit the plain function pointer in
// ClassRow.
OdRxClass* giContext() {
  return odrxGiContextClass.descriptor();
}
OdRxClass* giDrawable() {
  return odrxGiDrawableClass.descriptor();
}
OdRxClass* giDrawableOverrule() {
  return odrxGiDrawableOverruleClass.descriptor();
}

// Fits classes with static functions of their own. CLASS_ROW(OdEdPointTracker, OdEdInputTracker)
// gives the text "OdEdPointTracker", three functions of that class and the parent's
// classDescriptor. Slot classes are written out by hand because their calls go through an object.
#define CLASS_ROW(Name, Parent)                                                                    \
  ClassRow {                                                                                       \
#Name, &Name::rxInit, &Name::rxUninit, &Name::classDescriptor, &Parent::classDescriptor        \
  }

// In the orders the run time and the database module register them.
const ClassRow kClasses[] = {
    CLASS_ROW(OdEdCommandContext, OdRxObject),
    CLASS_ROW(OdEdUserIO, OdRxObject),
    {"OdGiContext", [] { odrxGiContextClass.rxInit(); }, [] { odrxGiContextClass.rxUninit(); },
     &giContext, &OdRxObject::classDescriptor},
    {"AcGiDrawable", [] { odrxGiDrawableClass.rxInit(); }, [] { odrxGiDrawableClass.rxUninit(); },
     &giDrawable, &OdRxObject::classDescriptor},
    CLASS_ROW(OdRxOverrule, OdRxObject),
    {"OdGiDrawableOverrule", [] { odrxGiDrawableOverruleClass.rxInit(); },
     [] { odrxGiDrawableOverruleClass.rxUninit(); }, &giDrawableOverrule,
     &OdRxOverrule::classDescriptor},
    CLASS_ROW(OdSelectionSetIterator, OdRxObject),
    CLASS_ROW(OdSelectionSet, OdRxObject),
    CLASS_ROW(OdEdInputTracker, OdRxObject),
    CLASS_ROW(OdEdPointTracker, OdEdInputTracker),
    CLASS_ROW(OdEdPointDefTracker, OdEdPointTracker),
    CLASS_ROW(OdEdColorTracker, OdEdInputTracker),
    CLASS_ROW(OdEdIntegerTracker, OdEdInputTracker),
    CLASS_ROW(OdEdRealTracker, OdEdInputTracker),
    CLASS_ROW(OdEdStringTracker, OdEdInputTracker),
    CLASS_ROW(OdDbSelectionMethod, OdRxObject),
    CLASS_ROW(OdDbVisualSelection, OdDbSelectionMethod),
};

// The interfaces registered for one test, unregistered (children first) at its end.
class Interfaces : public ::testing::Test {
protected:
  // Parents stand before their children in the table, as OdEdInputTracker before OdEdPointTracker
  // before OdEdPointDefTracker. A new row has to keep to that, since a child's registration refers
  // to its parent.
  void SetUp() override {
    for (const ClassRow& row : kClasses)
      row.rxInit();
  }
  void TearDown() override {
    for (auto row = std::rbegin(kClasses); row != std::rend(kClasses); ++row) {
      // A test may have unregistered the class already. A second rxUninit would throw
      // eNotInitializedYet, so a null descriptor is skipped.
      if (row->descriptor())
        row->rxUninit();
    }
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it outlives the
  // registrations.
  OdTestRuntimeScope m_runtime;
};

// Turns a thrown OdError into its code, with eOk for a call that returned normally. It takes a
// plain function pointer, so a lambda with captures does not fit.
OdResult codeOf(void (*operation)()) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST_F(Interfaces, RegisteredUnderTheirNamesWithTheirParents) {
  OdRxDictionary* classes = m_runtime.classDictionary();
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    OdRxClass* descriptor = row.descriptor();
    ASSERT_NE(descriptor, nullptr);
    const std::string name = row.name;
    // The names are ASCII, so widening them char by char gives the right UTF-16 text.
    EXPECT_EQ(descriptor->name(), OdString(std::u16string(name.begin(), name.end()).c_str()));
    EXPECT_EQ(descriptor->parentClass(), row.parent());
    EXPECT_EQ(classes->getByKey(descriptor->name()).get(), descriptor);
    // No row can create instances yet: createInstance gives null until a pseudo-constructor is
    // set, as the slot test below does for its class.
    EXPECT_TRUE(descriptor->createInstance().isNull());
  }
  // OdGiDrawable goes by its other name only.
  EXPECT_TRUE(classes->getByKey(OdString(u"OdGiDrawable")).isNull());
}

TEST_F(Interfaces, RegisteringTwiceAndUnregisteringTwiceFail) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    OdRxClass* registered = row.descriptor();
    EXPECT_EQ(codeOf(row.rxInit), eExtendedError);
    // The refused second registration must leave the first descriptor in place, not replace it.
    EXPECT_EQ(row.descriptor(), registered);
  }
  // The database module's own order of unregistration.
  const std::vector<std::pair<void (*)(), OdRxClass* (*)()>> databaseOrder = {
      {&OdDbVisualSelection::rxUninit, &OdDbVisualSelection::classDescriptor},
      {&OdDbSelectionMethod::rxUninit, &OdDbSelectionMethod::classDescriptor},
      {&OdEdIntegerTracker::rxUninit, &OdEdIntegerTracker::classDescriptor},
      {&OdEdRealTracker::rxUninit, &OdEdRealTracker::classDescriptor},
      {&OdEdStringTracker::rxUninit, &OdEdStringTracker::classDescriptor},
      {&OdEdPointDefTracker::rxUninit, &OdEdPointDefTracker::classDescriptor},
      {&OdEdColorTracker::rxUninit, &OdEdColorTracker::classDescriptor},
      {&OdEdInputTracker::rxUninit, &OdEdInputTracker::classDescriptor},
      {&OdEdPointTracker::rxUninit, &OdEdPointTracker::classDescriptor},
  };
  // Here OdEdInputTracker goes before its child OdEdPointTracker, so a parent must be removable
  // while a child is still registered. The fixture's TearDown later skips these nine classes
  // because their descriptors are null.
  for (const auto& [rxUninit, descriptor] : databaseOrder) {
    rxUninit();
    EXPECT_EQ(descriptor(), nullptr);
    EXPECT_EQ(codeOf(rxUninit), eNotInitializedYet);
  }
  EXPECT_TRUE(m_runtime.classDictionary()->getByKey(OdString(u"OdEdPointTracker")).isNull());
}

// Declares no run-time class of its own, so its objects report OdEdPointTracker as their class.
class PointTracker : public OdEdPointTracker {
public:
  OdInt32 addToView(OdGsView*) override { return 1; }
  void removeFromView(OdGsView*) override {}
  void trackPoint(const OdGePoint3d&) override {}
};

class SelectionSet : public OdSelectionSet {};

TEST_F(Interfaces, TrackersAnswerAlongTheirClassChain) {
  const auto tracker = OdRxObjectImpl<PointTracker>::createObject();
  EXPECT_EQ(tracker->getRxClass(), OdEdPointTracker::classDescriptor());
  // The query climbs from the object's class through its parents: OdEdPointTracker,
  // OdEdInputTracker, OdRxObject. A class on that path gives the object itself; a child such as
  // OdEdPointDefTracker or an unrelated class gives null.
  EXPECT_EQ(tracker->queryProtocol(OdEdInputTracker::classDescriptor()).get(), tracker.get());
  EXPECT_EQ(tracker->queryProtocol(OdRxObject::classDescriptor()).get(), tracker.get());
  EXPECT_FALSE(OdEdInputTracker::cast(tracker.get()).isNull());
  EXPECT_TRUE(tracker->queryProtocol(OdEdPointDefTracker::classDescriptor()).isNull());
  EXPECT_TRUE(tracker->queryProtocol(OdSelectionSet::classDescriptor()).isNull());

  // An extension of a level on the way answers for its class.
  const auto extension = OdRxObjectImpl<SelectionSet>::createObject();
  // The extension hangs on the parent of the tracker's class, so the query finds it one level up,
  // although OdDbSelectionMethod is not in the tracker's own chain.
  OdEdInputTracker::classDescriptor()->attachExtension(OdDbSelectionMethod::classDescriptor(),
                                                       extension.get());
  EXPECT_EQ(tracker->queryProtocol(OdDbSelectionMethod::classDescriptor()).get(), extension.get());
  OdEdInputTracker::classDescriptor()->detachExtension(OdDbSelectionMethod::classDescriptor());

  EXPECT_EQ(extension->queryProtocol(OdSelectionSet::classDescriptor()).get(), extension.get());
  EXPECT_TRUE(extension->queryProtocol(OdSelectionSetIterator::classDescriptor()).isNull());
}

TEST_F(Interfaces, SlotClassesAnswerFromTheRunTimesDescriptor) {
  EXPECT_EQ(TestDrawable::classDescriptor(), odrxGiDrawableClass.descriptor());
  // OdRxObjectImpl builds the object directly. TestDrawable::createObject() below asks the
  // descriptor instead and gives null until a pseudo-constructor is set.
  const auto drawable = OdRxObjectImpl<TestDrawable>::createObject();
  EXPECT_EQ(drawable->getRxClass(), odrxGiDrawableClass.descriptor());
  EXPECT_EQ(drawable->queryProtocol(odrxGiDrawableClass.descriptor()).get(), drawable.get());
  EXPECT_TRUE(TestDrawable::createObject().isNull());
  // SetUp has already registered the slot, and the class shares it, so this counts as a second
  // registration.
  EXPECT_EQ(codeOf(&TestDrawable::rxInit), eExtendedError);

  // A later library supplies the pseudo-constructor.
  odrxGiDrawableClass.descriptor()->setPseudoConstructor(
      [] { return OdRxObjectPtr(OdRxObjectImpl<TestDrawable>::createObject()); });
  EXPECT_FALSE(TestDrawable::createObject().isNull());

  // Unregistering through the class empties the slot as well, and TearDown then passes over its
  // row.
  TestDrawable::rxUninit();
  EXPECT_EQ(odrxGiDrawableClass.descriptor(), nullptr);
  EXPECT_EQ(codeOf(&TestDrawable::rxUninit), eNotInitializedYet);
}

TEST_F(Interfaces, OverrulingIsOff) {
  EXPECT_FALSE(OdRxOverrule::isOverruling());
  OdRxOverrule::setIsOverruling(true);
  EXPECT_TRUE(OdRxOverrule::isOverruling());
  // The switch is static and outlives the fixture, so it is turned off again for the tests that
  // follow.
  OdRxOverrule::setIsOverruling(false);
  EXPECT_FALSE(OdRxOverrule::isOverruling());
}

TEST_F(Interfaces, OverruleChainsHoldTheirOverrulesInOrder) {
  OdRxClass* descriptor = giDrawable();
  const OdSmartPtr<OdRxOverrule> first = OdRxObjectImpl<OdRxOverrule>::createObject();
  const OdSmartPtr<OdRxOverrule> second = OdRxObjectImpl<OdRxOverrule>::createObject();
  OdRxOverrule::addOverrule(descriptor, 3, first);
  OdRxOverrule::addOverrule(descriptor, 3, second);
  // One reference is held by the local pointer and one by the chain.
  EXPECT_EQ(first->getReferenceCount(), 2);

  const OdRxOverruleNode* head = OdRxOverrule::firstOverrule(descriptor, 3);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->m_overrule, first.get());
  ASSERT_NE(head->m_next, nullptr);
  EXPECT_EQ(head->m_next->m_overrule, second.get());
  EXPECT_EQ(head->m_next->m_next, nullptr);
  // Chains are per kind and per descriptor; parents and children are not searched.
  EXPECT_EQ(OdRxOverrule::firstOverrule(descriptor, 4), nullptr);
  EXPECT_EQ(OdRxOverrule::firstOverrule(OdRxObject::classDescriptor(), 3), nullptr);
  // Kinds run from 0 to kKindCount - 1. A lookup with a kind past the end or a null class gives
  // null, while addOverrule below refuses both with eInvalidInput.
  EXPECT_EQ(OdRxOverrule::firstOverrule(descriptor, OdRxOverrule::kKindCount), nullptr);
  EXPECT_EQ(OdRxOverrule::firstOverrule(nullptr, 3), nullptr);

  // Each row spoils one argument and keeps the others valid, so the code can be put down to that
  // argument.
  struct BadAdd {
    const char* what;
    OdRxClass* descriptor;
    int kind;
    OdRxOverrule* overrule;
    OdResult code;
  };
  const BadAdd bad[] = {
      {"null overrule", descriptor, 3, nullptr, eInvalidInput},
      {"null class", nullptr, 3, second.get(), eInvalidInput},
      {"negative kind", descriptor, -1, second.get(), eInvalidInput},
      {"kind past the last", descriptor, OdRxOverrule::kKindCount, second.get(), eInvalidInput},
      {"already in the chain", descriptor, 3, second.get(), eDuplicateKey},
  };
  for (const BadAdd& row : bad) {
    SCOPED_TRACE(row.what);
    // Stays eOk when nothing is thrown, which then differs from every expected code and fails the
    // row.
    OdResult code = eOk;
    try {
      OdRxOverrule::addOverrule(row.descriptor, row.kind, row.overrule);
    } catch (const OdError& error) {
      code = error.code();
    }
    EXPECT_EQ(code, row.code);
  }
  // Still the local pointer and one chain entry: the refused calls must not keep a reference.
  EXPECT_EQ(second->getReferenceCount(), 2);

  EXPECT_TRUE(OdRxOverrule::removeOverrule(descriptor, 3, first));
  // Removing an overrule that is no longer in the chain is reported by the result, not by an
  // error.
  EXPECT_FALSE(OdRxOverrule::removeOverrule(descriptor, 3, first));
  EXPECT_EQ(first->getReferenceCount(), 1);
  ASSERT_NE(OdRxOverrule::firstOverrule(descriptor, 3), nullptr);
  // With the head removed, the next node moves up to take its place.
  EXPECT_EQ(OdRxOverrule::firstOverrule(descriptor, 3)->m_overrule, second.get());
  // `second` stays in the chain: unregistering the class releases it (the leak check sees it).
}

} // namespace
