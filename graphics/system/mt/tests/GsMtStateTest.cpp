/*
 * Tests the state that worker threads share while they regenerate a model: when shared work is
 * given up, how a waiting state gets queued again, which section geometry shared contents accept,
 * and how nested entities are handed over in batches. A recording run takes the place of the real
 * one, so states and items handed to it stay in its lists for the test to look at and no thread is
 * started. The run counts only once it is set on the shared update data, and the vectorizer acts
 * as a worker only while it has the run set as well. Tests that change the context's current state
 * put the root state back before their own states are released.
 */
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/mt/OdGsMtBatching.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A run that only notes the states handed to it.
class NotingMtContext : public OdGsMtContext {
public:
  OdUInt32 threadCount() const override { return m_threads; }
  void queueStates(std::vector<OdGsUpdateStatePtr> states) override {
    for (OdGsUpdateStatePtr& state : states)
      m_queued.push_back(std::move(state));
  }
  // The smart pointer keeps the item in the list, so a test can compare it with the queue the
  // drawer reports as running.
  void queueItem(OdGsUpdateContext&, OdGsMtQueueItem* item) override {
    m_items.push_back(OdGsMtQueueItemPtr(item));
  }
  void queueNodes(OdGsUpdateContext&, OdGsEntityNode* first, OdInt32 count) override {
    m_nodes.emplace_back(first, count);
  }
  void runQueue(OdGsUpdateContext&) override {}
  void threadMain(OdUInt32) override {}
  OdGsBaseModel* model() const override { return nullptr; }
  bool run() override { return false; }
  void addSharedQueue(OdGsMtQueue*) override {}
  void removeSharedQueue(OdGsMtQueue*) override {}
  void takeOverQueue(OdGsUpdateContext&, OdGsMtQueue&) override {}
  bool queueSingleThreadNodes(OdGsUpdateState*, OdGsEntityNode*) override { return false; }

  std::vector<OdGsUpdateStatePtr> m_queued;
  std::vector<OdGsMtQueueItemPtr> m_items;
  std::vector<std::pair<OdGsEntityNode*, OdInt32>> m_nodes;
  OdUInt32 m_threads = 2;
};

// A view of a model on the test device, a pass over one entity node published as multithreaded,
// and a shared reference whose states carry an owner chain.
class GsMtState : public OdTestGsFixture {
protected:
  GsMtState()
      : m_view(addView(OdGsDeviceRect{0, 10, 10, 0})), m_node(&m_model, nullptr),
        m_shared(m_node, *m_view), m_vectorizer(dynamic_cast<OdGsBaseVectorizer&>(*m_view)) {
    m_model.addView(m_view.get());
    auto* contents = new OdGsReferenceImpl();
    m_definition = new OdGsSharedRefDefinition(contents);
    // The definition holds the contents from here on, so the creating reference is given back.
    contents->releaseReference();
    m_reference =
        new OdGsSharedReferenceImpl(m_definition, OdGePoint3d(5, 0, 0), OdGeVector3d::kXAxis,
                                    OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
  }
  // The order matters. The run is destroyed before the shared data because it is declared later,
  // so both pointers to it are reset first. Queued states and items go next, while the nodes, the
  // reference and the definition they may point to still exist.
  ~GsMtState() override {
    m_shared.setMtContext(nullptr);
    m_vectorizer.setMtContext(nullptr);
    m_run.m_queued.clear();
    m_run.m_items.clear();
    m_model.deleteAllNodes();
    m_reference->releaseReference();
    m_definition->releaseReference();
  }

  // The declaration order is the construction order: the node needs the model, and the shared data
  // needs the node and the view.
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  OdGsEntityNode m_node;
  OdGsSharedUpdateData m_shared;
  OdGsBaseVectorizer& m_vectorizer;
  NotingMtContext m_run;
  OdGsSharedRefDefinition* m_definition;
  OdGsSharedReferenceImpl* m_reference;
  std::vector<OdTestGsDrawablePtr> m_drawables;
};

TEST_F(GsMtState, AWorkerInSharedWorkGivesItUpForADrawableThatDependsOnItsTransform) {
  OdGsUpdateContext context(m_vectorizer, m_shared);
  m_shared.setMtContext(&m_run);
  // Attaching takes over the reference that the new object starts with, so the smart pointer is
  // its only owner.
  OdGsUpdateStatePtr plain(new OdGsUpdateState(context), kOdRxObjAttach);
  OdGsUpdateStatePtr shared(new OdGsUpdateState(context, m_reference), kOdRxObjAttach);
  // The owner key of a state made for a shared reference is that reference's definition; a state
  // made without one has a null key.
  EXPECT_EQ(shared->ownerKey(), m_definition);
  EXPECT_EQ(plain->ownerKey(), nullptr);

  struct Row {
    bool worker;
    OdGsUpdateState* state;
    OdUInt32 aware;
    bool abort;
  };
  // An abort needs three things at once: a worker, a state with an owner chain, and the model
  // transform among the awareness flags. Each of the first three rows lacks one of them. The
  // aborting row has to stay last, because the cancellation sticks to the chain and would make a
  // later row with the shared state abort too.
  const Row rows[] = {
      {false, shared.get(), kAwareModelTransform, false}, // not a worker
      {true, plain.get(), kAwareModelTransform, false},   // no shared work around
      {true, shared.get(), kAwareViewport, false},
      {true, shared.get(), kAwareModelTransform, true},
  };
  for (const Row& row : rows) {
    m_vectorizer.setMtContext(row.worker ? &m_run : nullptr);
    context.setCurrentState(row.state);
    m_vectorizer.setAwareFlags(row.aware);
    EXPECT_EQ(m_vectorizer.regenAbort(), row.abort) << row.aware;
  }
  // Given up for the whole chain: every state of it aborts, whatever it depends on.
  EXPECT_TRUE(shared->isCancelled());
  // With no flags left, only the cancelled chain can be the cause of this abort.
  m_vectorizer.setAwareFlags(0);
  EXPECT_TRUE(m_vectorizer.regenAbort());
  // The placements of the shared references lead to the world.
  EXPECT_TRUE(m_vectorizer.composePathTransform().isEqualTo(
      OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))));
  // The plain state has no owner chain, so there is no placement to compose and the result is the
  // identity.
  context.setCurrentState(plain.get());
  EXPECT_TRUE(m_vectorizer.composePathTransform().isEqualTo(OdGeMatrix3d()));
  m_vectorizer.setMtContext(nullptr);
  // The context outlives both smart pointers, as it was declared before them, so it must not be
  // left pointing at a state they release.
  context.setCurrentState(&m_shared.rootState());
}

TEST_F(GsMtState, AStateThatWaitedIsQueuedAgainWhenTheWorkItWaitedForCompletes) {
  OdGsUpdateContext context(m_vectorizer, m_shared);
  m_shared.setMtContext(&m_run);
  OdGsUpdateState* waiting = new OdGsUpdateState(context);
  std::vector<OdGsUpdateContext*> resumed;
  // The callback is a plain function pointer and can capture nothing, so the log travels as the
  // untyped argument beside it.
  waiting->setResumeCall(
      [](void* log, OdGsUpdateContext& in) {
        static_cast<std::vector<OdGsUpdateContext*>*>(log)->push_back(&in);
      },
      &resumed);
  waiting->setValid(false);
  OdGsUpdateState* working = new OdGsUpdateState(context);
  working->addPendingItem(waiting);
  waiting->releaseReference(); // the working state holds it now
  EXPECT_TRUE(m_run.m_queued.empty());

  // Releasing the only reference ends the working state, and that is when its pending item goes to
  // the run set on the shared data.
  working->releaseReference();
  ASSERT_EQ(m_run.m_queued.size(), 1u);
  EXPECT_EQ(m_run.m_queued[0].get(), waiting);
  // Being queued does not run the state. It stays invalid until resume, which makes the callback
  // with the resuming context and marks the state valid.
  EXPECT_FALSE(waiting->isValid());
  waiting->resume(context);
  EXPECT_TRUE(waiting->isValid());
  EXPECT_EQ(resumed, std::vector<OdGsUpdateContext*>{&context});
}

// An accessor answering the section geometry the test sets, and a drawing context offering it.
class SectionAccessor : public OdTestGsAccessor {
public:
  bool sectionGeometry(OdDbStub*, const OdGiDrawable*, const OdGeMatrix3d& modelToWorld,
                       OdRxObjectPtr& out, bool* pending) override {
    // Notes the matrix of each query, so a test can check both how often it was asked and in which
    // coordinates.
    m_asked.push_back(modelToWorld);
    if (pending)
      *pending = m_pending;
    out = m_geometry;
    return m_atOnce;
  }
  OdRxObjectPtr m_geometry;
  bool m_pending = false;
  bool m_atOnce = true;
  std::vector<OdGeMatrix3d> m_asked;
};

using SectionContext = OdTestGiContextWithAccessor<SectionAccessor>;

TEST_F(GsMtState, SharedContentsTakeOnlyAFinalPlainSectionThatEveryDefinitionAgreesOn) {
  OdStaticRxObject<SectionContext> gi;
  m_device->setUserGiContext(&gi);
  // Undoes the settings when the scope is left, also when a failed assertion returns early. The
  // drawing context is a local declared before this object, so it still exists when the device is
  // told to let it go.
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    OdTestGsDevice& device;
    ~Restore() {
      vectorizer.setSectionGeometry(nullptr, false);
      vectorizer.setMtContext(nullptr);
      device.setUserGiContext(nullptr);
    }
  } restore{m_vectorizer, *m_device};
  OdGsUpdateContext context(m_vectorizer, m_shared);
  m_shared.setMtContext(&m_run);
  OdGsUpdateStatePtr shared(new OdGsUpdateState(context, m_reference), kOdRxObjAttach);
  context.setCurrentState(shared.get());
  m_vectorizer.setMtContext(&m_run);
  OdTestDrawablePtr section = odTestNewDrawable();
  m_vectorizer.setSectionGeometry(section.get(), false);
  OdTestDrawablePtr sectioned = odTestNewDrawable();
  // The entity is marked sectionable through its traits; traits of another kind are left alone.
  sectioned->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entity = dynamic_cast<OdGiSubEntityTraits*>(traits))
      entity->setSectionable(true);
    return 0;
  };
  OdTestDrawablePtr cut = odTestNewDrawable();

  struct Row {
    bool second; // the geometry has a list beside the first and third
    bool pending;
    bool atOnce;
    OdInt32 side; // the definition's mark before
    bool kept;    // the shared work goes on
  };
  // The work goes on only if the geometry has no second list, is not pending, is returned at once,
  // and the definition's mark is 0 or 1. The first two rows meet this and end with mark 1. Each of
  // the other four breaks one condition and leaves the mark as it was, so a mark of 2 stays 2.
  const Row rows[] = {
      {false, false, true, 0, true},   {false, false, true, 1, true},
      {true, false, true, 0, false},   {false, true, true, 0, false},
      {false, false, false, 0, false}, {false, false, true, 2, false},
  };
  for (const Row& row : rows) {
    // Cancelling sticks to the whole chain. Without this reset, the rows after the third, which is
    // the first to cancel, would read as cancelled whatever their own values.
    shared->ownerChain()->outermost->cancelWord = 0;
    m_definition->setSectionSide(row.side);
    OdSmartPtr<OdGiSectionGeometry> geometry = OdRxObjectImpl<OdGiSectionGeometry>::createObject();
    geometry->lists[OdGiSectionGeometry::kFirst].append(cut);
    if (row.second)
      geometry->lists[OdGiSectionGeometry::kSecond].append(cut);
    gi.m_accessor.m_geometry = geometry;
    gi.m_accessor.m_pending = row.pending;
    gi.m_accessor.m_atOnce = row.atOnce;
    gi.m_accessor.m_asked.clear();
    // A model transform flag left from the row before would by itself make a worker in shared work
    // abort, so each row starts without flags.
    m_vectorizer.setAwareFlags(0);
    m_vectorizer.draw(sectioned.get());
    EXPECT_EQ(shared->isCancelled(), !row.kept) << &row - rows;
    EXPECT_EQ(m_definition->sectionSide(), row.kept ? 1 : row.side) << &row - rows;
    // Asked in world coordinates: the placement of the shared reference leads there.
    ASSERT_EQ(gi.m_accessor.m_asked.size(), 1u);
    EXPECT_TRUE(
        gi.m_accessor.m_asked[0].isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))));
  }
  context.setCurrentState(&m_shared.rootState());
}

class GsMtNestedBatching : public GsMtState {
protected:
  // Entities that may be regenerated on any thread, or only on thread 0; they outlive the nodes.
  std::vector<OdTestGsDrawablePtr> entities(const std::vector<bool>& anyThread) {
    std::vector<OdTestGsDrawablePtr> made;
    for (const bool any : anyThread) {
      made.push_back(odTestNewGsDrawable());
      made.back()->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
      made.back()->m_regenFlags = any ? 3 : 0;
      // The fixture's list keeps the entities beyond the returned vector. It is destroyed after
      // the fixture's destructor body has deleted the nodes.
      m_drawables.push_back(made.back());
    }
    return made;
  }
};

TEST_F(GsMtNestedBatching, NestedListsGoToTheThreadsInBatchesOfTheThreadCount) {
  OdGsUpdateContext context(m_vectorizer, m_shared);
  OdGsEntityNode* head = nullptr;
  {
    // Without a run the drawer only lists.
    const std::vector<OdTestGsDrawablePtr> some = entities({true, true, true, true, true});
    WorldDrawRegenMT drawer(context, &m_model, &head);
    for (const OdTestGsDrawablePtr& entity : some)
      EXPECT_TRUE(drawer.drawNested(entity.get()));
    drawer.finish();
    EXPECT_EQ(drawer.count(), 5);
    EXPECT_EQ(drawer.runningQueue(), nullptr);
  }
  m_shared.setMtContext(&m_run);
  m_run.m_threads = 4;
  {
    // Single-thread-only entities make no batch: they are queued apart by the caller.
    OdGsEntityNode* stHead = nullptr;
    // Five entities exceed the thread count of 4, so a batch would have started here if
    // single-thread-only nodes were counted towards it.
    const std::vector<OdTestGsDrawablePtr> st = entities({false, false, false, false, false});
    WorldDrawRegenMT drawer(context, &m_model, &stHead);
    for (const OdTestGsDrawablePtr& entity : st)
      drawer.drawNested(entity.get());
    drawer.finish();
    EXPECT_EQ(drawer.singleThreadCount(), 5);
    EXPECT_EQ(drawer.runningQueue(), nullptr);
    EXPECT_TRUE(m_run.m_items.empty());
    EXPECT_TRUE(m_run.m_nodes.empty());
  }
  // The fourth node that any thread may update starts the first hand-over; later batches extend
  // the same running item, and the listing's end ends its production.
  OdGsEntityNode* mixedHead = nullptr;
  const std::vector<OdTestGsDrawablePtr> mixed =
      entities({true, false, true, true, true, true, true, true, true, true});
  WorldDrawRegenMT drawer(context, &m_model, &mixedHead);
  for (std::size_t i = 0; i < 4; ++i)
    drawer.drawNested(mixed[i].get());
  EXPECT_TRUE(m_run.m_items.empty());
  // Of the first four entities only 0, 2 and 3 count towards a batch, since 1 is for a single
  // thread. Entity 4 is the fourth that counts and triggers the hand-over with all five positions
  // listed so far.
  drawer.drawNested(mixed[4].get());
  ASSERT_EQ(m_run.m_items.size(), 1u);
  OdGsMtQueueNodesDyn* running = drawer.runningQueue();
  ASSERT_EQ(m_run.m_items[0].get(), running);
  EXPECT_EQ(running->count(), 5u); // positions, the single-thread-only one among them
  EXPECT_TRUE(running->producerActive());
  // Entities 5 to 8 make the next four, which moves the end of the running item from 5 to 9.
  // Entity 9 is left over and belongs to no full batch yet.
  for (std::size_t i = 5; i < mixed.size(); ++i)
    drawer.drawNested(mixed[i].get());
  EXPECT_EQ(m_run.m_items.size(), 1u);
  EXPECT_EQ(running->count(), 9u);
  // Finishing hands over the remainder, so the count goes from 9 to 10, and tells the consumers
  // that no more will come.
  drawer.finish();
  EXPECT_EQ(running->count(), 10u);
  EXPECT_FALSE(running->producerActive());
  EXPECT_TRUE(m_run.m_nodes.empty());
  m_shared.setMtContext(nullptr);
}

} // namespace
