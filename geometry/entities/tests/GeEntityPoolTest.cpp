/*
 * Checks how geometry entities own their pooled implementation objects, by reading pool counters
 * and implementation addresses around construction, copying, assignment and destruction. The pools
 * of the library classes outlive a single test, so their live counts are compared with a value
 * taken earlier in the same test, not with fixed numbers. Another group covers the table of kind
 * names and the error raised for an operation that an implementation does not provide. Those tests
 * depend on the error hook in force: a throwing hook delivers an OdError, while a GeErrorRecorder
 * in scope lets the call return and answer with a neutral value.
 */
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/entities/OdGeEntity3d.h"
#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/entities/OdGeImplPool.h"
#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Its constructor fails after the node was taken.
class TestFailingImpl : public OdGeEntity2dImpl {
  // Gives the class a pool of its own, which the test reads through implPool().
  // TestLargerSegmentImpl below has no such line, and its allocation is refused.
  ODGE_DECLARE_POOLED

public:
  TestFailingImpl() { throw std::runtime_error("construction failed"); }
};
ODGE_DEFINE_POOLED(TestFailingImpl)

class TestEntity3d : public OdGeEntity3d {
public:
  // Lets a test wrap an implementation of its choice, here the bare OdGeEntity3dImpl, whose
  // operations report that they are not implemented.
  explicit TestEntity3d(OdGeEntity3dImpl* impl) : OdGeEntity3d(impl) {}
};

// A segment implementation with more data than the segment's pool nodes hold.
class TestLargerSegmentImpl : public OdGeLineSeg2dImpl {
public:
  // The extra doubles raise sizeof above that of OdGeLineSeg2dImpl, while the class still inherits
  // the segment's allocation functions.
  double extra[8] = {};
};

TEST(GeEntityPool, KindNamesFollowTheTable) {
  struct Row {
    OdInt32 kind;
    const char16_t* name;
  };
  // Besides ordinary names, the rows probe the places without one: the hole at 36, code 83
  // straight after kHelix, a negative code and the largest 32-bit value. These must give the
  // placeholder and not index outside the table.
  const Row rows[] = {
      {0, u"kEntity2d"},      {1, u"kEntity3d"},       {35, u"kPolyline2d"},
      {36, u"???"},           {37, u"kAugPolyline2d"}, {63, u"kBoundBlock2d"},
      {64, u"kBoundBlock3d"}, {82, u"kHelix"},         {83, u"???"},
      {-1, u"???"},           {0x7FFFFFFF, u"???"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(geText(odgeEntityKindName(row.kind)), row.name);
  }
}

TEST(GeEntityPool, EveryKindButThirtySixHasItsEnumeratorName) {
  std::set<std::u16string> names;
  int rows = 0;
// The .def file expands this macro once per listed kind, so the checks follow the list without
// being repeated by hand. The empty u"" literal joins the stringized name and turns the whole into
// a char16_t literal.
#define OD_GE_ENTITY_KIND(code, name)                                                              \
  ++rows;                                                                                          \
  EXPECT_EQ(static_cast<OdInt32>(name), code);                                                     \
  EXPECT_EQ(geText(odgeEntityKindName(code)), std::u16string(u"" #name));                          \
  names.insert(geText(odgeEntityKindName(code)));
#include "geometry/entities/OdGeEntityKind.def"
  // The kind count includes code 36, which has no enumerator, so the list is one row shorter.
  EXPECT_EQ(rows, kOdGeEntityKindCount - 1);
  // A set drops duplicates, so equal sizes prove that no two kinds share a name.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(rows));
}

TEST(GeEntityPool, CreateAndDestroyReuseOneNode) {
  OdGeImplPool& pool = OdGeLineSeg2dImpl::implPool();
  // Emptying the free list first makes the later count of 1 meaningful: it can then only be the
  // node this loop released.
  odgeFreePooledMemory();
  const OdUInt32 live = pool.liveCount();
  ASSERT_EQ(pool.freeCount(), 0u);
  for (int i = 0; i < 1000; ++i) {
    {
      OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(i, 1));
      EXPECT_EQ(pool.liveCount(), live + 1);
    }
    ASSERT_EQ(pool.liveCount(), live);
    // A larger count would mean that a pass took a fresh node from the heap while a released one
    // lay idle.
    ASSERT_EQ(pool.freeCount(), 1u);
  }
}

TEST(GeEntityPool, ReleasedNodeIsTheNextOneTaken) {
  // Only the address is kept. The implementation is gone once the inner block ends, so this
  // pointer may be compared but not dereferenced.
  const void* first = nullptr;
  {
    OdGeLine2d line;
    first = OdGeEntityPriv::impl(line);
  }
  OdGeLine2d reused(OdGePoint2d(1, 2), OdGeVector2d(3, 4));
  // The pool works last in, first out: the node given back by the inner block is the one handed to
  // the next line.
  EXPECT_EQ(OdGeEntityPriv::impl(reused), first);
  EXPECT_EQ(reused.basePoint(), OdGePoint2d(1, 2));
}

TEST(GeEntityPool, FreePooledMemoryKeepsLiveObjects) {
  OdGeImplPool& pool = OdGeLine2dImpl::implPool();
  OdGeLine2d kept(OdGePoint2d(1, 1), OdGeVector2d(1, 0));
  { OdGeLine2d dropped; }
  // The dropped line has just left its node in the free list, so the trim has something to
  // release.
  ASSERT_GE(pool.freeCount(), 1u);
  const OdUInt32 live = pool.liveCount();
  odgeFreePooledMemory();
  EXPECT_EQ(pool.freeCount(), 0u);
  EXPECT_EQ(pool.liveCount(), live);
  // The kept line is y = 1, so (7, 1) lies on it. Evaluating it after the trim shows that the data
  // in its node survived.
  EXPECT_TRUE(kept.isOn(OdGePoint2d(7, 1)));
}

// The registry grows with the number of pools instead of writing past a fixed table.
TEST(GeEntityPool, RegistryHoldsMorePoolsThanAnyFixedTable) {
  const OdUInt32 before = OdGeImplPool::registeredCount();
  std::vector<std::unique_ptr<OdGeImplPool>> pools;
  for (int i = 0; i < 300; ++i) {
    pools.push_back(std::make_unique<OdGeImplPool>("TestPool", 24));
    // One node taken and returned leaves each pool with a free node, so the trim below has work to
    // do in all 300.
    pools.back()->release(pools.back()->acquire());
  }
  EXPECT_EQ(OdGeImplPool::registeredCount(), before + 300);
  odgeFreePooledMemory();
  for (const auto& pool : pools) {
    EXPECT_EQ(pool->freeCount(), 0u);
    EXPECT_EQ(pool->liveCount(), 0u);
  }
  // Destroying a pool must also take it off the registry, otherwise the next trim would visit a
  // pool that no longer exists.
  pools.clear();
  EXPECT_EQ(OdGeImplPool::registeredCount(), before);
}

TEST(GeEntityPool, FailedConstructionGivesTheNodeBack) {
  OdGeImplPool& pool = TestFailingImpl::implPool();
  const OdUInt32 live = pool.liveCount();
  // Counts the nodes the pool owns, in use or free, so that a lost node shows up as well as a
  // wrong live count.
  const OdUInt32 nodes = live + pool.freeCount();
  // When a constructor throws, the language calls the matching operator delete, and that is what
  // returns the node. The outer delete is not reached.
  EXPECT_THROW(delete new TestFailingImpl(), std::runtime_error);
  EXPECT_EQ(pool.liveCount(), live);
  // With a free node at hand, the failed object borrows it and the total stays. With none, one
  // node is allocated and remains in the free list: 3 live and 0 free become 3 live and 1 free.
  EXPECT_EQ(pool.liveCount() + pool.freeCount(), nodes == live ? nodes + 1 : nodes);
}

TEST(GeEntityPool, ClassWithoutPoolOfItsOwnIsRefused) {
  try {
    // The request is for the size of the derived class, which does not fit a segment node. It must
    // fail with an error and not write past the node's end.
    delete new TestLargerSegmentImpl();
    FAIL() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST(GeEntityPool, GenericAssignmentReturnsTheOldNode) {
  OdGeImplPool& linePool = OdGeLine2dImpl::implPool();
  OdGeImplPool& arcPool = OdGeCircArc2dImpl::implPool();
  const OdUInt32 lines = linePool.liveCount();
  const OdUInt32 arcs = arcPool.liveCount();

  OdGeLine2d line(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  OdGeCurve2d curve(line);
  EXPECT_EQ(curve.type(), kLine2d);
  // The curve took a copy of the line's implementation and shares nothing with it, hence two live
  // nodes.
  EXPECT_EQ(linePool.liveCount(), lines + 2);

  const OdGeCircArc2d arc(OdGePoint2d(1, 1), 2.5);
  curve = arc;
  // The kinds differ, so the curve's line implementation goes back to its pool and a copy of the
  // arc's takes its place. One line node and two arc nodes remain in use.
  EXPECT_EQ(linePool.liveCount(), lines + 1);
  EXPECT_EQ(arcPool.liveCount(), arcs + 2);
  EXPECT_EQ(curve.type(), kCircArc2d);
  EXPECT_NE(OdGeEntityPriv::impl(curve), OdGeEntityPriv::impl(arc));
  // The downcast relies on the kind checked above; the radius then shows that the arc's data came
  // along.
  EXPECT_EQ(static_cast<const OdGeCircArc2dImpl*>(OdGeEntityPriv::impl(curve))->radius(), 2.5);
}

TEST(GeEntityPool, GenericAssignmentIn3dReturnsTheOldNode) {
  OdGeImplPool& linePool = OdGeLine3dImpl::implPool();
  OdGeImplPool& arcPool = OdGeCircArc3dImpl::implPool();
  const OdUInt32 lines = linePool.liveCount();
  const OdUInt32 arcs = arcPool.liveCount();
  {
    OdGeCurve3d curve = OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
    // The temporary line is destroyed at the end of its statement, so the curve's own
    // implementation is the one node left.
    ASSERT_EQ(linePool.liveCount(), lines + 1);
    const OdGeCircArc3d arc(OdGePoint3d(1, 2, 3), OdGeVector3d::kZAxis, 2.5);
    curve = arc;
    EXPECT_EQ(curve.type(), kCircArc3d);
    EXPECT_TRUE(curve.isKindOf(kEntity3d));
    EXPECT_NE(OdGeEntityPriv::impl(curve), OdGeEntityPriv::impl(arc));
    EXPECT_TRUE(curve.isEqualTo(arc));
    EXPECT_EQ(linePool.liveCount(), lines);
    EXPECT_EQ(arcPool.liveCount(), arcs + 2);
  }
  // Leaving the block destroys both the curve and the arc, and both arc nodes must be back.
  EXPECT_EQ(arcPool.liveCount(), arcs);
}

TEST(GeEntityPool, TypedAssignmentCopiesInPlace) {
  OdGeLineSeg2d target(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  const OdGeLineSeg2d source(OdGePoint2d(2, 3), OdGePoint2d(4, 5));
  const OdGeEntity2dImpl* before = OdGeEntityPriv::impl(target);
  target = source;
  // With the same kind on both sides the values are written into the existing implementation, so
  // its address stays. Assignment between different kinds replaces the implementation instead.
  EXPECT_EQ(OdGeEntityPriv::impl(target), before);
  EXPECT_EQ(target.startPoint(), OdGePoint2d(2, 3));
  EXPECT_EQ(target.endPoint(), OdGePoint2d(4, 5));
}

TEST(GeEntityPool, TypedAssignmentOfAnotherKindReplaces) {
  OdGeLineSeg2d target(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  // Through the base class the segment object takes a line's implementation.
  static_cast<OdGeEntity2d&>(target) = OdGeLine2d::kYAxis;
  // type() answers for the implementation held, not for the C++ class of the object, so a segment
  // object can report a line.
  EXPECT_EQ(target.type(), kLine2d);
  const OdGeLineSeg2d source(OdGePoint2d(2, 3), OdGePoint2d(4, 5));
  // The target still holds a line here. Copying in place would write segment data into a line's
  // implementation, so this assignment has to replace it even though both objects have the same
  // C++ class.
  target = source;
  EXPECT_EQ(target.type(), kLineSeg2d);
  EXPECT_EQ(target.endPoint(), OdGePoint2d(4, 5));
}

TEST(GeEntityPool, OperationOfAKindTheObjectNoLongerHasThrows) {
  OdGeLine2d line;
  static_cast<OdGeEntity2d&>(line) = OdGeBoundBlock2d();
  EXPECT_EQ(line.type(), kBoundBlock2d);
  try {
    // set() needs a line's implementation, but the object now holds a bound block. The kind has to
    // be checked before the data is touched.
    line.set(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
    FAIL() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

TEST(GeEntityPool, CopyIsANewHeapObjectWithItsOwnImplementation) {
  const OdGeLineSeg2d segment(OdGePoint2d(1, 1), OdGePoint2d(2, 3));
  // The caller owns the object returned by copy(), so it goes straight into a unique_ptr.
  std::unique_ptr<OdGeEntity2d> copied(segment.copy());
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->type(), kLineSeg2d);
  EXPECT_NE(OdGeEntityPriv::impl(*copied), OdGeEntityPriv::impl(segment));
  EXPECT_TRUE(copied->isEqualTo(segment));
  // Moving the copy while the original stays put proves that the two share no data.
  copied->translateBy(OdGeVector2d(1, 0));
  EXPECT_FALSE(copied->isEqualTo(segment));
}

TEST(GeEntityPool, EntitiesOfDifferentKindsAreNotEqual) {
  // Both entities come from the same two points, so the kind alone makes them unequal.
  const OdGeLine2d line(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  const OdGeLineSeg2d segment(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  EXPECT_FALSE(line.isEqualTo(segment));
  EXPECT_TRUE(segment.isKindOf(kLineSeg2d));
  // isKindOf() accepts the object's own kind and its ancestors up to the 2d root, but not a
  // sibling kind or the 3d root.
  EXPECT_TRUE(segment.isKindOf(kLinearEnt2d));
  EXPECT_TRUE(segment.isKindOf(kCurve2d));
  EXPECT_TRUE(segment.isKindOf(kEntity2d));
  EXPECT_FALSE(segment.isKindOf(kLine2d));
  EXPECT_FALSE(segment.isKindOf(kEntity3d));
}

TEST(GeEntityPool, NotImplementedNamesTheMethodAndTheKind) {
  OdGeBoundBlock2d block;
  // The reported method belongs to the base implementation, where the call ends up, while the
  // reported kind is that of the actual object.
  expectGeNotImplemented([&] { block.isOn(OdGePoint2d(0, 0)); }, u"OdGeEntity2dImpl::isOn",
                         u"kBoundBlock2d");
  try {
    block.isOn(OdGePoint2d(0, 0));
  } catch (const OdError& error) {
    // The smart pointer keeps the context alive while the raw pointer from the cast is in use.
    const OdSmartPtr<OdErrorContext> context = error.context();
    const auto* notImplemented =
        dynamic_cast<const OdGeNotImplementedAtErrorContext*>(context.get());
    ASSERT_NE(notImplemented, nullptr);
    EXPECT_EQ(notImplemented->code(), eNotImplementedYet);
    EXPECT_EQ(notImplemented->getPreviousError(), nullptr);
  }
}

TEST(GeEntityPool, NotImplementedWithReturningHookAnswersNeutrally) {
  // While the recorder is in scope, the error is noted and the hook returns, so isOn() runs on and
  // has to give an answer of its own.
  GeErrorRecorder recorder;
  OdGeBoundBlock2d block;
  EXPECT_FALSE(block.isOn(OdGePoint2d(0, 0)));
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
}

// A hook that throws another code: that error passes unchanged.
void throwInvalidInput(OdResult) {
  throw OdError(eInvalidInput);
}

TEST(GeEntityPool, NotImplementedPassesOtherErrorsUnchanged) {
  // The hook is global state shared with the other tests. Both handlers below fall through to the
  // line that restores it.
  const OdGeErrorFunc saved = OdGeContext::errorFunc;
  OdGeContext::errorFunc = &throwInvalidInput;
  OdGeBoundBlock2d block;
  // Tells a thrown error from a call that returned quietly, since neither handler would run in
  // that case.
  bool caught = false;
  try {
    block.isOn(OdGePoint2d(0, 0));
  } catch (const OdError_GeNotImplemted&) {
    ADD_FAILURE() << "the error was replaced";
  } catch (const OdError& error) {
    caught = true;
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  OdGeContext::errorFunc = saved;
  EXPECT_TRUE(caught);
}

TEST(GeEntityPool, MissingCopyFailsConstructionAndKeepsAssignedObject) {
  GeErrorRecorder recorder;
  OdGeLine3d target(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0));
  // The 3d entity base provides no copy: with a returning hook the copy is null.
  const TestEntity3d source(new OdGeEntity3dImpl());
  EXPECT_EQ(source.copy(), nullptr);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
  // The source yields no copy, so the target must keep the implementation it has. Releasing it
  // before the copy is known to exist would leave the target empty.
  static_cast<OdGeEntity3d&>(target) = source;
  EXPECT_EQ(target.type(), kLine3d);
  EXPECT_EQ(target.pointOnLine(), OdGePoint3d(1, 2, 3));
  try {
    // A new object has no earlier implementation to fall back on, so construction throws although
    // the hook returns.
    OdGeEntity3d copied(source);
    FAIL() << "an object without an implementation was made";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
  }
}

TEST(GeEntityPool, EntityBase3dReportsItsMethods) {
  const TestEntity3d entity(new OdGeEntity3dImpl());
  expectGeNotImplemented([&] { entity.copy(); }, u"OdGeEntity3dImpl::copy", u"kEntity3d");
  expectGeNotImplemented([&] { entity.isEqualTo(entity); }, u"OdGeEntity3dImpl::isEqualTo",
                         u"kEntity3d");
  expectGeNotImplemented([&] { entity.isOn(OdGePoint3d::kOrigin); }, u"OdGeEntity3dImpl::isOn",
                         u"kEntity3d");
  // The movements change the entity, so they need an object that is not const.
  TestEntity3d moved(new OdGeEntity3dImpl());
  // The movements go through transformBy, which reports under its own name.
  expectGeNotImplemented([&] { moved.translateBy(OdGeVector3d(1, 0, 0)); },
                         u"OdGeEntity3dImpl::transformBy", u"kEntity3d");
  expectGeNotImplemented([&] { moved.scaleBy(2.0); }, u"OdGeEntity3dImpl::transformBy",
                         u"kEntity3d");
}

TEST(GeEntityPool, StaticImplementationIsNeitherFreedNorPooled) {
  OdGeImplPool& pool = OdGeLine2dImpl::implPool();
  const OdUInt32 live = pool.liveCount();
  const OdUInt32 free = pool.freeCount();
  // A raw, suitably aligned buffer on the stack takes the object through placement new, so no pool
  // is asked for memory.
  alignas(
      OdGeStaticImpl<OdGeLine2dImpl>) unsigned char storage[sizeof(OdGeStaticImpl<OdGeLine2dImpl>)];
  OdGeEntity2dImpl* impl = new (storage)
      OdGeStaticImpl<OdGeLine2dImpl>(OdGeLine2dImpl(OdGePoint2d(0, 0), OdGeVector2d(1, 0)));
  // The virtual destructor selects the operator delete of OdGeStaticImpl, which must leave the
  // buffer alone. A line's ordinary delete would put this stack address into the free list.
  delete impl;
  EXPECT_EQ(pool.liveCount(), live);
  EXPECT_EQ(pool.freeCount(), free);
}

TEST(GeEntityPool, AxisLinesAreSharedStaticObjects) {
  EXPECT_EQ(OdGeLine2d::kXAxis.type(), kLine2d);
  EXPECT_EQ(OdGeLine2d::kXAxis.direction(), OdGeVector2d(1, 0));
  EXPECT_EQ(OdGeLine2d::kYAxis.direction(), OdGeVector2d(0, 1));
  EXPECT_EQ(OdGeLine2d::kYAxis.basePoint(), OdGePoint2d(0, 0));
  // A copy is an ordinary pooled line.
  OdGeImplPool& pool = OdGeLine2dImpl::implPool();
  // Read after the axis lines have been used, so the increase by one belongs to the copy alone.
  const OdUInt32 live = pool.liveCount();
  OdGeLine2d copied(OdGeLine2d::kXAxis);
  EXPECT_EQ(pool.liveCount(), live + 1);
  EXPECT_TRUE(copied.isEqualTo(OdGeLine2d::kXAxis));
}

} // namespace
