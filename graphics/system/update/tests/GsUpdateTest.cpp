/*
 * Runs the parts of a graphics update against two views of one model on a test device and checks
 * what they leave behind. Shared data is built from a root node and a view, a context is then
 * built on a vectorizer and that shared data, and states form a tree below the shared data's root
 * state. Moving the context from one state to another hands over collected results, transforms,
 * traits and descriptors. A context undoes its changes to the vectorizer when destroyed, so tests
 * open inner scopes and check again after them. The last groups drive the drawer that builds lists
 * of entity nodes, and the table of extents searched by node address.
 */
#include "graphics/system/update/OdGsUpdateContext.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/update/OdGsRegenDrawers.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "runtime/objects/OdError.h"
#include "spatialindex/OdSiShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An entity node whose update and display run the test's functions.
class ScriptedNode : public OdGsEntityNode {
public:
  explicit ScriptedNode(OdGsBaseModel* model) : OdGsEntityNode(model, nullptr) {}
  void update(OdGsUpdateContext&, OdGsContainerNode*, OdSiSpatialIndex*) override {
    // Calling an empty std::function throws std::bad_function_call, so a node without a script has
    // to skip the call.
    if (m_update)
      m_update();
  }
  void display(OdGsDisplayContext&) override {
    // The flags are read before the script runs because the script may throw, and because the
    // caller takes the highlight off again once this method is left. A test can see them only
    // through this member.
    m_highlightedWhileShown = hasFlag(kHighlighted) && hasFlag(kHighlightedWhole);
    if (m_display)
      m_display();
  }
  std::function<void()> m_update;
  std::function<void()> m_display;
  bool m_highlightedWhileShown = false;
};

// Two views of one model on a test device; nodes made by the tests go with the model.
class GsUpdate : public OdTestGsFixture {
protected:
  // Both views are added to the same model, which gives them local ids 0 and 1 there. Several
  // tests rely on 1 being the highest id and so the last view.
  GsUpdate() {
    for (OdGsViewImplPtr& view : m_views) {
      view = addView(OdGsDeviceRect{0, 10, 10, 0});
      m_model.addView(view.get());
    }
  }
  // Runs before the members are destroyed, so the nodes the model owns are deleted while the views
  // still exist.
  ~GsUpdate() override { m_model.deleteAllNodes(); }

  OdGsBaseVectorizer& vectorizer(const OdGsViewImplPtr& view) {
    // The test device's views are vectorizers themselves. The cast to a reference throws
    // std::bad_cast if that stops being true, so a test fails at once instead of using a null
    // pointer.
    return dynamic_cast<OdGsBaseVectorizer&>(*view);
  }
  ScriptedNode& node() {
    // Each node has its own heap allocation, so references handed out earlier stay valid when the
    // vector grows.
    m_nodes.push_back(std::make_unique<ScriptedNode>(&m_model));
    return *m_nodes.back();
  }

  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_views[2];
  // Declared after the model and so destroyed before it: the nodes go while the model they were
  // made for still exists.
  std::vector<std::unique_ptr<ScriptedNode>> m_nodes; // not linked into the model's lists
};

// An entity root takes its view counts from the model: two views, highest id 1. The loop runs once
// for each view, so viewIsLast is checked both where it must be false and where it must be true.
TEST_F(GsUpdate, SharedDataCountsTheViewsThatShowTheRootAndKnowsTheLast) {
  ScriptedNode& entity = node();
  for (int i = 0; i < 2; ++i) {
    OdGsSharedUpdateData shared(entity, *m_views[i]);
    EXPECT_EQ(shared.maxViewportId(), 1);
    EXPECT_EQ(shared.viewList().nonZeroCount(), 2u);
    // The answer of viewIsLast is worked out by this call, so it comes first.
    shared.checkViewIsLast();
    EXPECT_EQ(shared.viewIsLast(), m_views[i]->localViewId(&m_model) == 1);
    EXPECT_EQ(shared.rootState().depth(), 0);
    EXPECT_EQ(shared.rootState().spatialIndex(), nullptr);
  }
  // A container root brings its own counts and its index.
  OdGsContainerNode container(&m_model, nullptr);
  // One reference for view id 5, which neither view of the model has, proves that the highest id
  // comes from the container's own list and not from the model, where it would be 1.
  container.viewList().addRef(5);
  OdGsSharedUpdateData shared(container, *m_views[0]);
  EXPECT_EQ(shared.maxViewportId(), 5);
  EXPECT_EQ(shared.rootState().spatialIndex(), container.spatialIndex());
  shared.checkViewIsLast();
  // The highest id in the container is 5, so view 0 is not the last to come.
  EXPECT_FALSE(shared.viewIsLast());
}

// The section is found in three steps: the accessor maps the block's id to the section's id, the
// model's open function turns that id into a drawable, and the context sets the drawable on the
// vectorizer for as long as the context lives.
TEST_F(GsUpdate, TheContextGivesTheVectorizerTheRootsLiveSectionForThePass) {
  OdStaticRxObject<OdTestGsAccessor> accessor;
  m_model.setEntityAccessor(&accessor);
  m_model.setOpenDrawableFn(&odTestGsOpen);
  const OdTestGsDrawablePtr block = odTestNewGsDrawable(odTestGsStub(1));
  const OdTestGsDrawablePtr section = odTestNewGsDrawable(odTestGsStub(2));
  // The table holds raw pointers. It is what odTestGsOpen can find the section in, and it has to
  // be cleared before the drawables of this test go.
  odTestGsOpenable()[section->id()] = section.get();
  accessor.m_liveSections[block->id()] = {section->id(), nullptr};
  // Made with new and not deleted here: deleteAllNodes on the model disposes of it.
  auto* container = new OdGsContainerNode(&m_model, block.get());
  container->viewList().addRef(0);
  OdGsBaseVectorizer& v = vectorizer(m_views[0]);
  {
    OdGsSharedUpdateData shared(*container, *m_views[0]);
    OdGsUpdateContext context(v, shared);
    EXPECT_EQ(v.sectionObject(), section.get());
    EXPECT_EQ(v.transformRecorder(), nullptr); // one thread: nothing is recorded
    EXPECT_EQ(v.stateFlags() & OdGsBaseVectorizer::kTransformRecording, 0u);
  }
  EXPECT_EQ(v.sectionObject(), nullptr);
  // The model outlives this test body, while the accessor is a local object. The nodes go first,
  // then the model lets go of the accessor, and last the table drops its pointers to the local
  // drawables.
  m_model.deleteAllNodes();
  m_model.setEntityAccessor(nullptr);
  odTestGsOpenable().clear();
}

// Follows results from the context into a child state and from there into its parent, and then
// checks that the completions run only when the state is released.
TEST_F(GsUpdate, StatesTakeTheContextsResultsAndCompleteNewestFirstWhenReleased) {
  ScriptedNode& entity = node();
  OdGsSharedUpdateData shared(entity, *m_views[0]);
  std::vector<std::string> calls;
  {
    OdGsUpdateContext context(vectorizer(m_views[0]), shared);
    EXPECT_EQ(context.currentState(), &shared.rootState());
    EXPECT_EQ(shared.stContext(), &context);
    ASSERT_NE(shared.rootState().traits(), nullptr); // the root state copies the traits

    // kOdRxObjAttach makes the pointer take over the reference the new object starts with. With
    // one reference more, the state would outlive the scope and its completions would not run
    // there.
    OdGsUpdateStatePtr child(new OdGsUpdateState(shared, context.currentState()), kOdRxObjAttach);
    EXPECT_EQ(child->depth(), 1);
    EXPECT_EQ(child->traits(), shared.rootState().traits());
    // Two equal callbacks that log the depth, then a third that logs a fixed word. The third is
    // registered last and must run first, which is how the test tells newest first from oldest
    // first.
    for (const char* name : {"first", "second"})
      child->addCompletion(
          [](void* argument, OdGsUpdateState& state) {
            auto* log = static_cast<std::vector<std::string>*>(argument);
            log->push_back(std::to_string(state.depth()));
          },
          &calls);
    child->addCompletion(
        [](void* argument, OdGsUpdateState&) {
          static_cast<std::vector<std::string>*>(argument)->push_back("last");
        },
        &calls);

    context.setCurrentState(child.get());
    context.addAwareFlags(0x8);
    context.addExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)));
    context.raiseLineweightIndex(4);
    // Leaving a state is what moves the flags, extents and lineweight index out of the context
    // into that state. The context is then empty again, so nothing of the child is counted for the
    // next state.
    context.setCurrentState(&shared.rootState()); // the child takes the results
    EXPECT_EQ(child->awareFlags(), 0x8u);
    EXPECT_EQ(child->maxLineweightIndex(), 4);
    EXPECT_TRUE(child->extents().isValidExtents());
    EXPECT_EQ(context.awareFlags(), 0u);
    EXPECT_FALSE(context.extents().isValidExtents());

    // A finished child's results join its parent's, the larger lineweight index kept.
    OdGsUpdateStatePtr below(new OdGsUpdateState(shared, child.get()), kOdRxObjAttach);
    // The child holds index 4 and flags 0x8. Merging index 2 leaves 4, merging 6 raises it to 6,
    // and the flags become 0x8 | 0x20 = 0x28 in both rounds.
    for (const OdInt32 index : {2, 6}) {
      context.setCurrentState(below.get());
      context.addAwareFlags(0x20);
      context.raiseLineweightIndex(index);
      context.setCurrentState(&shared.rootState());
      child->mergeState(*below);
      EXPECT_EQ(child->awareFlags(), 0x28u);
      EXPECT_EQ(child->maxLineweightIndex(), index == 2 ? 4 : 6);
    }
    // The child is finished and merged into by now, but a reference to it is still held, so no
    // completion may have run yet.
    EXPECT_TRUE(calls.empty());
  }
  // The child has depth 1, so the two equal callbacks each log "1" after the newest one has logged
  // "last".
  EXPECT_EQ(calls, (std::vector<std::string>{"last", "1", "1"}));
  EXPECT_EQ(shared.stContext(), nullptr);
}

// The third argument of odgsUpdateNode decides how a failure ends: with a parent container the
// error is caught and the call still returns true, with null the node is the root and the error
// reaches the caller.
TEST_F(GsUpdate, AFailingEntityInAContainerIsReportedAndTheUpdateGoesOn) {
  OdGsContainerNode container(&m_model, nullptr);
  ScriptedNode& failing = node();
  OdGsSharedUpdateData shared(container, *m_views[0]);
  OdGsUpdateContext context(vectorizer(m_views[0]), shared);

  failing.m_update = [] { throw OdError(eInvalidInput); };
  // A tag is stored by hand so that the check below shows the failed update still left the node
  // idle.
  failing.workTag().store(0);
  EXPECT_TRUE(odgsUpdateNode(context, failing, &container, nullptr));
  ASSERT_EQ(m_device->m_errors.size(), 1u);
  EXPECT_EQ(m_device->m_errors[0].code, eInvalidInput);
  EXPECT_EQ(failing.workTag().load(), OdGsEntityNode::kIdleWorkTag);

  failing.m_update = [] { throw std::runtime_error("not an engine error"); };
  EXPECT_TRUE(odgsUpdateNode(context, failing, &container, nullptr)); // swallowed
  // The count stays at 1: an exception that is not an OdError is caught too, but does not reach
  // the device's error list.
  EXPECT_EQ(m_device->m_errors.size(), 1u);

  failing.m_update = [] { throw OdError(eInvalidInput); }; // the root passes its errors on
  EXPECT_THROW(odgsUpdateNode(context, failing, nullptr, nullptr), OdError);
}

// The second argument of odgsDisplayNode asks for the node to be shown highlighted as a whole. The
// flags must be off again afterwards, also when the display throws.
TEST_F(GsUpdate, ANodeShownAsAWholeIsHighlightedForTheTimeOnly) {
  ScriptedNode& entity = node();
  OdGsDisplayContext context(vectorizer(m_views[0]));
  odgsDisplayNode(context, true, entity);
  EXPECT_TRUE(entity.m_highlightedWhileShown);
  EXPECT_FALSE(entity.hasFlag(OdGsNode::kHighlighted));

  entity.m_display = [] { throw OdError(eInvalidInput); };
  EXPECT_NO_THROW(odgsDisplayNode(context, true, entity));
  EXPECT_FALSE(entity.hasFlag(OdGsNode::kHighlighted));
  // Without the highlight the same error passes through to the caller. The node recorded its flags
  // before throwing, so the next check still sees this last display.
  EXPECT_THROW(odgsDisplayNode(context, false, entity), OdError);
  EXPECT_FALSE(entity.m_highlightedWhileShown);
}

// The visitor is built for one thread bit, 0x2, and clears that bit in the work tag of an entity
// that counts as visible. The other bits belong to other threads and must stay.
TEST_F(GsUpdate, TheQueryVisitorMarksTheEntitiesThatMeetTheShape) {
  const OdSi::Extent3d shape(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
  const OdGeTol tolerance(1e-10, 1e-10);
  struct Case {
    OdGeExtents3d extents;
    bool completelyInside;
    OdInt32 workTag;
    OdInt32 expected;
  };
  const OdGeExtents3d inside(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0));
  const OdGeExtents3d outside(OdGePoint3d(20, 20, 0), OdGePoint3d(30, 30, 0));
  // 0x7 has bits 0, 1 and 2 set; clearing bit 1 leaves 0x5. The third row has a box that misses
  // the shape, so its result shows that the box is not tested when the index already reports it
  // inside.
  const Case cases[] = {
      {inside, false, 0x7, 0x5},          // met: bit 1 cleared
      {outside, false, 0x7, 0x7},         // missed
      {outside, true, 0x7, 0x5},          // reported inside: trusted
      {OdGeExtents3d(), false, 0x7, 0x5}, // no extents: visible
      {inside, false, 0x5, 0x5},          // not due for this thread
  };
  SpIndxQueryResult visitor(shape, tolerance, 0x2);
  for (const Case& c : cases) {
    ScriptedNode& entity = node();
    entity.setExtents(c.extents);
    // The box was set by hand, so the flags that depend on it have to be computed again before the
    // visitor looks at the node.
    entity.recomputeExtentFlags();
    entity.workTag().store(c.workTag);
    visitor.visit(&entity, c.completelyInside);
    EXPECT_EQ(entity.workTag().load(), c.expected);
  }
}

// The holder owns a transformed copy when one is needed. The two shapes that stand for nothing and
// for everything are the same after any shift, so they come back as they are and the holder stays
// null.
TEST_F(GsUpdate, QueryShapesAreTransformedAsCopies) {
  std::unique_ptr<OdSiShape> holder;
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0));
  EXPECT_EQ(&transformedQueryShape(OdSi::NoSpace::instance(), holder, shift),
            &OdSi::NoSpace::instance());
  EXPECT_EQ(&transformedQueryShape(OdSi::OverallSpace::instance(), holder, shift),
            &OdSi::OverallSpace::instance());
  EXPECT_EQ(holder, nullptr);
  const OdSi::Extent3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  const auto& moved =
      dynamic_cast<const OdSi::Extent3d&>(transformedQueryShape(box, holder, shift));
  // The returned reference points into the holder, so it is valid only while the holder keeps that
  // copy.
  EXPECT_EQ(holder.get(), &moved);
  EXPECT_TRUE(moved.minPoint().isEqualTo(OdGePoint3d(5, 0, 0)));
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
}

// A held recording may be used again only if the view properties it depends on match the saved
// record and the device class is the same. Each case builds a fresh container, context and node,
// so no case sees the state of another.
TEST_F(GsUpdate, HeldRecordingsComeBackWhenTheSavedViewStateFits) {
  // The model fills its record for view 0 here; the copy of it then serves as the saved state that
  // fits.
  m_model.updateViewProps(m_views[0].get());
  const OdGsBaseModel::ViewPropsRecord current = m_model.viewProps(0);
  struct Case {
    OdUInt32 aware;
    bool sameDevice;
    bool otherRenderMode; // the saved record's
    bool reused;
  };
  // The render mode row is refused only when the saved mode differs. A recording that depends on
  // the viewport is refused although the record is equal, and one that depends on nothing is still
  // refused when the device class differs.
  const Case cases[] = {
      {0, true, false, true},
      {OdUInt32(kAwareRenderMode), true, false, true},
      {OdUInt32(kAwareRenderMode), true, true, false},
      {OdUInt32(kAwareViewport), true, false, false},
      {0, false, false, false},
  };
  for (const Case& c : cases) {
    OdGsContainerNode container(&m_model, nullptr);
    OdGsContainerNode::HeldViewState& held = container.heldViewState();
    held.records.append(current);
    if (c.otherRenderMode)
      held.records[0].renderMode = current.renderMode + 1;
    held.deviceClass = c.sameDevice ? m_device->getRxClass() : nullptr;
    // The shared data is built after the records are filled in, because a container without held
    // records gives a null held state, as the end of this test checks.
    OdGsSharedUpdateData shared(container, *m_views[0]);
    ASSERT_EQ(shared.heldViewState(), &held);
    OdGsUpdateContext context(vectorizer(m_views[0]), shared);

    ScriptedNode& entity = node();
    OdGsEntityNode::MetafilePtr recording =
        OdRxObjectImpl<OdGsEntityNode::Metafile>::createObject();
    recording->m_awareFlags = c.aware;
    entity.storeForRegenType(recording.get(), 2);
    // The model's count keeps growing over the cases, so the difference is compared and not the
    // count itself.
    const OdInt32 reusedBefore = m_model.reusedMetafileCount();
    entity.holdMetafile();
    ASSERT_TRUE(entity.heldMetafileSlot().hasContent());
    EXPECT_EQ(entity.reuseHeldMetafile(context), c.reused);
    EXPECT_EQ(m_model.reusedMetafileCount() - reusedBefore, c.reused ? 1 : 0);
    // Holding the recording took it out of its normal place. Getting the same pointer from
    // getMetafile therefore proves that it was put back.
    EXPECT_EQ(entity.getMetafile(*m_views[0], nullptr, false) == recording.get(), c.reused);
  }
  // Without held view records nothing comes back.
  OdGsContainerNode container(&m_model, nullptr);
  OdGsSharedUpdateData shared(container, *m_views[0]);
  EXPECT_EQ(shared.heldViewState(), nullptr);
}

} // namespace

namespace {

using GsUpdateState = GsUpdate;

// A small tolerance is allowed because the matrices compared are products of several transforms.
bool sameMatrix(const OdGeMatrix3d& a, const OdGeMatrix3d& b) {
  return a.isEqualTo(b, OdGeTol(1e-12));
}

// Builds the branches root, a, a1 and root, b, then moves between them. A switch climbs to the
// common ancestor, undoing transforms on the way, and then replays those on the way down to the
// target.
TEST_F(GsUpdateState, SwitchingBetweenNestedStatesReplaysAndUndoesTheirTransforms) {
  ScriptedNode& entity = node();
  OdGsSharedUpdateData shared(entity, *m_views[0]);
  OdGsBaseVectorizer& v = vectorizer(m_views[0]);
  OdGsUpdateContext context(v, shared);
  // A context on a single thread does not record, so the test turns recording on after the context
  // is built.
  v.setTransformRecording(true);
  const OdGeMatrix3d t1 = OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0));
  const OdGeMatrix3d t2 = OdGeMatrix3d::scaling(2.0);
  const OdGeMatrix3d t3 = OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0));
  auto current = [&v] {
    OdGeMatrix3d matrix;
    v.getModelToWorldTransform(matrix);
    return matrix;
  };
  OdGsUpdateState* root = context.currentState();

  // Down: each child takes what was pushed in its parent on the way to it.
  v.pushModelTransform(t1);
  // The new state becomes a child of the context's current state. The transform t1 was pushed
  // while the root was current, and passing true on the next line hands that recording to the
  // child.
  OdGsUpdateStatePtr a(new OdGsUpdateState(context), kOdRxObjAttach);
  context.setCurrentState(a.get(), true);
  v.pushModelTransform(t2);
  OdGsUpdateStatePtr a1(new OdGsUpdateState(context), kOdRxObjAttach);
  context.setCurrentState(a1.get(), true);
  ASSERT_NE(a->recorder(), nullptr);
  ASSERT_NE(a1->recorder(), nullptr);
  // The inner transform acts first. The point (1, 0, 0) is scaled to (2, 0, 0) by t2 and then
  // moved to (3, 0, 0) by t1; the other order would give (4, 0, 0).
  EXPECT_TRUE(sameMatrix(current(), t1 * t2));

  // When one state lies above the other, the upper one is itself the common ancestor, whichever
  // argument comes first.
  EXPECT_EQ(OdGsUpdateState::commonAncestor(a1.get(), a.get()), a.get());
  EXPECT_EQ(OdGsUpdateState::commonAncestor(a.get(), a1.get()), a.get());
  EXPECT_EQ(OdGsUpdateState::commonAncestor(root, a1.get()), root);

  // Going to the root undoes t2 and then t1, which leaves the identity.
  context.switchToState(root);
  EXPECT_EQ(context.currentState(), root);
  EXPECT_TRUE(sameMatrix(current(), OdGeMatrix3d()));
  context.switchToState(a1.get());
  EXPECT_EQ(context.currentState(), a1.get());
  EXPECT_TRUE(sameMatrix(current(), t1 * t2));

  // A sibling branch: up to the root and down again.
  context.switchToState(root);
  v.pushModelTransform(t3);
  OdGsUpdateStatePtr b(new OdGsUpdateState(context), kOdRxObjAttach);
  context.setCurrentState(b.get(), true);
  EXPECT_TRUE(sameMatrix(current(), t3));
  EXPECT_EQ(OdGsUpdateState::commonAncestor(b.get(), a1.get()), root);
  // The two states meet only at the root, so t3 is undone before t1 and t2 are replayed. A
  // leftover t3 would show up in the product.
  context.switchToState(a1.get());
  EXPECT_TRUE(sameMatrix(current(), t1 * t2));
  context.switchToState(b.get());
  EXPECT_TRUE(sameMatrix(current(), t3));
  context.switchToState(root);
  EXPECT_TRUE(sameMatrix(current(), OdGeMatrix3d()));
}

// States keep the chain of drawable descriptors under which they were made, so that a state taken
// up later draws as if its references were still open.
TEST_F(GsUpdateState, AStateTakenUpDrawsUnderItsReferencesDescriptor) {
  ScriptedNode& entity = node();
  OdGsSharedUpdateData shared(entity, *m_views[0]);
  OdGsBaseVectorizer& v = vectorizer(m_views[0]);
  v.beginVectorization();
  // Declared outside the block so that the states outlive the context and can be released in a
  // chosen order below.
  OdGsUpdateStatePtr outer, again, inner;
  {
    OdGsUpdateContext context(v, shared);
    OdGsUpdateState* root = context.currentState();
    EXPECT_EQ(root->descriptor(), nullptr);
    const OdTestGsDrawablePtr r1 = odTestNewGsDrawable();
    const OdTestGsDrawablePtr r2 = odTestNewGsDrawable(odTestGsStub(3));
    {
      // Reference r1 drawn with marker 7: its two states collapse into one level.
      OdGiLocalDrawableDesc desc(v.drawableDescSlot());
      desc.m_pDrawable = r1.get();
      v.subEntityTraits().setSelectionMarker(7);
      outer = OdGsUpdateStatePtr(new OdGsUpdateState(context), kOdRxObjAttach);
      context.setCurrentState(outer.get());
      again = OdGsUpdateStatePtr(new OdGsUpdateState(context), kOdRxObjAttach);
      context.setCurrentState(again.get());
      // Reference r2 (by id) inside it.
      OdGiLocalDrawableDesc nested(v.drawableDescSlot());
      // The inner reference is given by id as well as by pointer, so that its state can be checked
      // through persistentDrawableId.
      nested.m_persistId = r2->id();
      nested.m_pDrawable = r2.get();
      inner = OdGsUpdateStatePtr(new OdGsUpdateState(context), kOdRxObjAttach);
      context.setCurrentState(inner.get());
    }
    // The local descriptors and their scopes have ended by now, so the states must hold
    // descriptors of their own for these reads to be valid.
    EXPECT_EQ(outer->descriptor()->m_pParent, nullptr);
    EXPECT_EQ(outer->descriptor()->transientDrawable(), r1.get());
    EXPECT_EQ(outer->descriptor()->selectionMarker(), 7);
    EXPECT_EQ(again->descriptor()->m_pParent, nullptr) << "a child of the depth-1 state";
    // The parent link goes to the descriptor of the state directly above, not to that of the
    // outermost one.
    EXPECT_EQ(inner->descriptor()->m_pParent, again->descriptor());
    EXPECT_EQ(inner->descriptor()->persistentDrawableId(), r2->id());

    // Taking a state up puts its descriptor and marker in force; the root clears them.
    context.switchToState(root);
    // At the root no reference is open: the slot is null and the marker is -1, the value for no
    // marker.
    EXPECT_EQ(v.drawableDescSlot(), nullptr);
    EXPECT_EQ(v.selectionMarker(), -1);
    context.switchToState(inner.get());
    EXPECT_EQ(v.drawableDescSlot(), inner->descriptor());
    EXPECT_EQ(v.currentDrawablePath(), static_cast<const OdGiPathNode*>(inner->descriptor()));
    EXPECT_EQ(v.selectionMarker(), 7);
    context.switchToState(outer.get());
    EXPECT_EQ(v.drawableDescSlot(), outer->descriptor());
  }
  // The context leaves the chain as it found it.
  EXPECT_EQ(v.drawableDescSlot(), nullptr);
  // Released from the inside out, because the inner descriptor points to the one of the state
  // above it.
  inner.release();
  again.release();
  outer.release();
  v.endVectorization();
}

// Checks which traits are in force after beginNodeTraits, depending on the state entered, the
// state left and whether the last node asked about frozen layers.
TEST_F(GsUpdateState, EnteringAStateAcrossOneThatOwnsTraitsAppliesTheTraitsOfTheStateEntered) {
  ScriptedNode& entity = node();
  OdGsSharedUpdateData shared(entity, *m_views[0]);
  OdGsBaseVectorizer& v = vectorizer(m_views[0]);
  v.beginVectorization();
  {
    OdGsUpdateContext context(v, shared);
    OdGsUpdateState* root = context.currentState();
    // Takes the traits in force and changes only the color, so any difference seen later comes
    // from the color alone.
    auto paint = [&v](OdUInt32 color) {
      OdGiSubEntityTraitsValues record = v.effectiveTraits();
      record.m_color = OdCmPackedColor(color);
      v.applyTraitsRecord(record, nullptr);
    };
    // Read before the first paint, since the root state took its copy of the traits when the
    // context was built.
    const OdUInt32 rootColor = v.effectiveTraits().m_color.color();
    paint(0xC3000001u);
    OdGsUpdateStatePtr child(new OdGsUpdateState(context), kOdRxObjAttach);
    child->recordTraits(v); // the traits changed: the child owns a record of them
    ASSERT_TRUE(child->flags() & OdGsUpdateState::kOwnsTraits);

    const struct {
      const char* name;
      OdGsUpdateState* state;
      OdGsUpdateState* previous;
      OdUInt32 aware;
      OdUInt32 color;
    } rows[] = {
        {"down into the child", child.get(), root, 0, 0xC3000001u},
        {"up out of the child", root, child.get(), 0, rootColor},
        {"staying, nothing changed", child.get(), child.get(), 0, 0xC3000003u},
        {"staying after frozen layers were asked", child.get(), child.get(), kAwareFrozenLayers,
         0xC3000001u},
    };
    for (const auto& row : rows) {
      // Every row starts from a third color that belongs to neither state. If it is still there
      // afterwards, the traits were left alone; otherwise the color tells whose traits were
      // applied.
      paint(0xC3000003u);
      // Painting marks the traits as changed. The mark is cleared so that the state and the aware
      // flags of the row alone decide whether traits are applied again.
      v.clearTraitsChanged();
      v.setAwareFlags(row.aware);
      v.beginNodeTraits(row.state, row.previous);
      EXPECT_EQ(v.effectiveTraits().m_color.color(), row.color) << row.name;
      EXPECT_FALSE(v.traitsChanged()) << row.name;
    }
  }
  v.endVectorization();
}

// Unwinding takes back pushes made while recording, but a pop of something older stays done, since
// the recording does not bring the popped transform back.
TEST_F(GsUpdateState, UnwindingUndoesOnlyWhatTheRecordingPushed) {
  OdGsBaseVectorizer& v = vectorizer(m_views[0]);
  const OdGeMatrix3d before1 = OdGeMatrix3d::translation(OdGeVector3d(3, 0, 0));
  const OdGeMatrix3d before2 = OdGeMatrix3d::scaling(4.0);
  const OdGeMatrix3d pushed = OdGeMatrix3d::translation(OdGeVector3d(0, 7, 0));
  v.pushModelTransform(before1);
  // Two earlier transforms are needed: the recorded pop removes this one, and the replay further
  // down pops again and removes the first.
  v.pushModelTransform(before2);
  OdGiClipBoundary boundary;
  for (const OdGePoint2d& corner :
       {OdGePoint2d(-10, -10), OdGePoint2d(10, -10), OdGePoint2d(10, 10)})
    boundary.m_Points.append(corner);

  v.setTransformRecording(true);
  v.popModelTransform(); // of a transform pushed before: recorded as 1
  v.pushModelTransform(pushed);
  v.pushClipBoundary(&boundary);
  ASSERT_NE(v.transformRecorder(), nullptr);
  // The recorder is taken while recording is still on, and the test owns it from here. Its three
  // entries are the pop, the transform and the clip boundary.
  std::unique_ptr<OdGsUpdateState::Recorder> recorder = v.takeTransformRecorder();
  v.setTransformRecording(false);
  EXPECT_EQ(recorder->entries().length(), 3u);
  EXPECT_TRUE(v.modelToViewProc().isClipping());

  // Removes the clip boundary and the pushed transform, which leaves before1 as the only transform
  // on the stack.
  OdGsUpdateState::unwind(*recorder, v);
  OdGeMatrix3d matrix;
  v.getModelToWorldTransform(matrix);
  EXPECT_TRUE(sameMatrix(matrix, before1)); // the earlier pop is not undone
  EXPECT_FALSE(v.modelToViewProc().isClipping());

  // Replaying does it again; a copy replays alike.
  const std::unique_ptr<OdGsUpdateState::Recorder> copy = OdGsUpdateState::copyRecorder(*recorder);
  // The replayed pop now removes before1, so the result is the pushed transform alone and not its
  // product with before1.
  OdGsUpdateState::replay(*copy, v);
  v.getModelToWorldTransform(matrix);
  EXPECT_TRUE(sameMatrix(matrix, pushed));
  EXPECT_TRUE(v.modelToViewProc().isClipping());
  // The replay left one clip boundary and one transform in place; they are taken off by hand in
  // reverse order.
  v.popClipBoundary();
  v.popModelTransform();
}

} // namespace

namespace {

using GsRegenDrawers = GsUpdate;

// Drops the nodes of a list made by a drawer.
void dropList(OdGsEntityNode* node) {
  while (node) {
    // The next node is read first, because the node may be gone after dropEntityNode.
    OdGsEntityNode* next = node->nextEntity();
    dropEntityNode(node, nullptr);
    node = next;
  }
}

// A new node that drew nothing leaves the list, unless a view still to come may draw it (it
// depends on more than the regeneration type and render mode) or it asked for the regeneration
// option.
TEST_F(GsRegenDrawers, NewNodesThatDrawNothingStayOnlyWhereTheyMayDrawLater) {
  enum class Empty { kWorld, kViewport, kRegenOption };
  // The viewport rows differ only by view: in view 0 the node stays because view 1 is still to
  // come, in view 1 nobody is left to draw it. The other kinds give the same answer in both views.
  const struct {
    int view; // 1 is the model's last view
    Empty empty;
    bool kept;
  } rows[] = {
      {0, Empty::kWorld, false},    {1, Empty::kWorld, false},      {0, Empty::kViewport, true},
      {1, Empty::kViewport, false}, {0, Empty::kRegenOption, true}, {1, Empty::kRegenOption, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.view << " " << int(row.empty));
    OdGsBaseVectorizer& v = vectorizer(m_views[row.view]);
    const OdTestGsDrawablePtr square = odTestGsSquareEntity(OdGePoint3d(1, 1, 0), 2);
    const OdTestGsDrawablePtr empty = odTestNewGsDrawable();
    empty->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    empty->m_worldDraw = [&v, kind = row.empty](OdGiWorldDraw*) {
      if (kind == Empty::kRegenOption)
        v.setStateFlags(v.stateFlags() | OdGsBaseVectorizer::kRegenOption);
      return kind != Empty::kViewport; // false: the viewport draw follows
    };
    // Asking for the camera location draws nothing, but it makes the node depend on the view,
    // which is what sets the viewport rows apart from the world rows.
    empty->m_viewportDraw = [](OdGiViewportDraw* draw) { draw->viewport().getCameraLocation(); };
    OdGsSharedUpdateData shared(node(), *m_views[row.view]);
    // Must come before the drawing, as the drawer's choice to keep an empty node depends on
    // whether this is the last view.
    shared.checkViewIsLast();
    OdGsEntityNode* head = nullptr;
    v.beginVectorization();
    v.setCurrentModel(&m_model);
    {
      OdGsUpdateContext context(v, shared);
      WorldDrawRegenUpdate drawer(context, &m_model, &head, nullptr);
      // The square goes first and does draw something, so it stays at the head and the list is not
      // empty whatever happens to the second node.
      EXPECT_TRUE(drawer.drawNested(square.get()));
      EXPECT_EQ(drawer.drawNested(empty.get()), row.kept);
      EXPECT_EQ(drawer.count(), row.kept ? 2 : 1);
      EXPECT_EQ(drawer.listChanged(), !row.kept);
      // A dropped node can no longer tell what it depended on, so the drawer passes its aware
      // flags on. For a node that stays the value is 0.
      EXPECT_EQ(drawer.droppedAwareFlags(),
                !row.kept && row.empty == Empty::kViewport ? OdUInt32(kAwareCameraLocation) : 0u);
      EXPECT_EQ(drawer.cutRest(), nullptr);
    }
    v.setCurrentModel(nullptr);
    v.endVectorization();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head, square->gsNode());
    EXPECT_EQ(head->nextEntity() != nullptr, row.kept);
    dropList(head);
  }
}

// A second listing reuses the nodes in drawing order and takes their thread flags anew; a
// drawable with attribute 0x10 is not listed, and the nodes no longer drawn are cut off.
TEST_F(GsRegenDrawers, ASecondListingReusesTheNodesAndTakesTheirThreadFlagsAnew) {
  OdGsBaseVectorizer& v = vectorizer(m_views[1]);
  std::vector<OdTestGsDrawablePtr> entities;
  for (int i = 0; i < 3; ++i) {
    entities.push_back(odTestGsSquareEntity(OdGePoint3d(i, 0, 0), 0.5));
    entities.back()->m_regenFlags = 2; // any thread
  }
  OdGsSharedUpdateData shared(node(), *m_views[1]);
  OdGsEntityNode* head = nullptr;
  OdInt32 count = 0;
  OdInt32 singleThread = 0;
  v.beginVectorization();
  v.setCurrentModel(&m_model);
  // Each call uses a new context and drawer but the same head, so the second call starts from the
  // nodes the first one left. The counts are copied out because the drawer ends with the call.
  const auto list = [&](const std::vector<OdTestGsDrawablePtr>& drawn) {
    OdGsUpdateContext context(v, shared);
    WorldDrawRegenUpdate drawer(context, &m_model, &head, nullptr);
    for (const OdTestGsDrawablePtr& entity : drawn)
      drawer.draw(entity.get());
    count = drawer.count();
    singleThread = drawer.singleThreadCount();
    return drawer.cutRest();
  };
  EXPECT_EQ(list(entities), nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(singleThread, 0);
  OdGsEntityNode* const first = head;
  OdGsEntityNode* const second = first->nextEntity();
  OdGsEntityNode* const third = second->nextEntity();

  // The node's flag must be taken again from the drawable; a flag kept from the first listing
  // would still allow any thread.
  entities[0]->m_regenFlags = 0; // now on one thread only
  const OdTestGsDrawablePtr skipped = odTestGsSquareEntity(OdGePoint3d(5, 5, 0), 1);
  skipped->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x10 | 1; };
  // The first two nodes are reused in order and the skipped drawable takes no place between them.
  // The third node has no drawable left in this listing, so it is cut off and returned.
  OdGsEntityNode* rest = list({entities[0], skipped, entities[1]});
  v.setCurrentModel(nullptr);
  v.endVectorization();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(singleThread, 1);
  EXPECT_EQ(head, first);
  EXPECT_TRUE(first->hasFlag(OdGsEntityNode::kSingleThreadOnly));
  EXPECT_EQ(first->nextEntity(), second);
  EXPECT_EQ(second->nextEntity(), nullptr);
  EXPECT_EQ(skipped->gsNode(), nullptr);
  EXPECT_EQ(rest, third);
  // After the cut there are two separate lists, and each has to be dropped.
  dropList(head);
  dropList(rest);
}

} // namespace

namespace {

// Node addresses that are only compared, 64 bytes apart.
alignas(64) unsigned char g_fakeNodes[64 * 200];
// There is no node object at these addresses. The reference may be used for its address only;
// reading a member through it would be undefined behavior.
const OdGsEntityNode& fakeNode(int index) {
  return *reinterpret_cast<const OdGsEntityNode*>(g_fakeNodes + 64 * index);
}

// Extents kept from lists measured in and out of order (one node twice) are found from any place
// a search starts, ascending, descending and scattered, and hold the measured box; nodes not kept
// are not found.
TEST(GsViewPartExtents, KeptExtentsAreFoundFromAnyPlaceAndHoldTheMeasuredBox) {
  // The upper y lies near 1e7, where neighboring single precision values are 1 apart. This makes a
  // loss of precision in the kept box visible.
  const auto box = [](int index) {
    return OdGeExtents3d(OdGePoint3d(index + 0.1, -index - 0.3, 0.0),
                         OdGePoint3d(index + 1.7, 1e7 + index + 0.1, 0.5));
  };
  OdGsViewPartExtents kept;
  std::vector<bool> isKept(200, false);
  // The first list holds 67 nodes going up, the second 40 going down, with 13 in both. The third
  // repeats node 3 and adds node 199, so 95 different nodes are kept.
  OdGsViewPartExtents::Measured first, second, third;
  for (int i = 0; i < 200; i += 3)
    first.emplace_back(&fakeNode(i), box(i));
  for (int i = 197; i > 0; i -= 5)
    second.emplace_back(&fakeNode(i), box(i));
  third.emplace_back(&fakeNode(3), box(3));
  third.emplace_back(&fakeNode(199), box(199));
  // Two calls, so that the second has to merge its entries into what is already there, including a
  // node that was kept before.
  kept.add({&first, &second});
  kept.add({&third});
  for (const auto* list : {&first, &second, &third})
    for (const auto& entry : *list)
      isKept[std::size_t((reinterpret_cast<const unsigned char*>(entry.first) - g_fakeNodes) /
                         64)] = true;
  EXPECT_EQ(kept.size(), std::size_t(std::count(isKept.begin(), isKept.end(), true)));
  std::vector<int> ascending(200), descending(200), scattered(200);
  for (int i = 0; i < 200; ++i) {
    ascending[std::size_t(i)] = i;
    descending[std::size_t(i)] = 199 - i;
    // 73 and 200 have no common factor, so every index comes up once, in jumps: 0, 73, 146, 19 and
    // so on.
    scattered[std::size_t(i)] = (i * 73) % 200;
  }
  for (const std::vector<int>* order : {&ascending, &descending, &scattered}) {
    // The place is where a search starts, and it is carried from one find to the next. The value
    // 100000 lies far beyond the 95 entries and must still lead to the right answer.
    for (std::size_t start : {std::size_t(0), std::size_t(40), std::size_t(100000)}) {
      std::size_t place = start;
      for (int i : *order) {
        OdGeExtents3d found;
        ASSERT_EQ(kept.find(fakeNode(i), found, place), bool(isKept[std::size_t(i)])) << i;
        if (!isKept[std::size_t(i)])
          continue;
        const OdGeExtents3d wanted = box(i);
        // The kept box may be a little larger than the measured one but not smaller, since a
        // smaller one could leave out visible geometry. The last check limits the growth to 1.
        EXPECT_LE(found.minPoint().x, wanted.minPoint().x);
        EXPECT_LE(found.minPoint().y, wanted.minPoint().y);
        EXPECT_GE(found.maxPoint().x, wanted.maxPoint().x);
        EXPECT_GE(found.maxPoint().y, wanted.maxPoint().y);
        EXPECT_NEAR(found.maxPoint().y, wanted.maxPoint().y, 1.0);
      }
    }
  }
  OdGeExtents3d none;
  std::size_t place = 0;
  // An empty table must answer false without reading an entry.
  EXPECT_FALSE(OdGsViewPartExtents().find(fakeNode(0), none, place));
}

} // namespace
