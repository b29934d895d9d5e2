/*
 * Tests a graphics model together with the helpers it relies on: the entity accessor and its stub,
 * the support object that watches databases and caches the live section, the property records kept
 * per view, and the nodes attached to drawables. A fake accessor writes its calls to a log of
 * short strings, so tests can check which calls were made and in what order. Tests without views
 * build their own model under a system scope, while those with views share a fixture that holds a
 * model beside the device. Accessors and models live on the stack or in the fixture, so the order
 * of their declaration decides which may still use the other at the end.
 */
#include "graphics/system/model/OdGsBaseModel.h"

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/model/OdGsCheckDrawableTraits.h"
#include "graphics/system/model/OdGsIndirectEntityAccessorStubImpl.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A block node that does nothing on invalidation and counts the requests to destroy its subitems,
// so that a test can tell an unload that reached the node from one that did not.
class TestBlockNode : public OdGsNode {
public:
  TestBlockNode(OdGsBaseModel* model, const OdGiDrawable* drawable) : OdGsNode(model, drawable) {}
  NodeType nodeType() const override { return kBlockNodeType; }
  void invalidate(OdGsContainerNode*, OdGsViewImpl*, OdUInt32) override {}
  void destroySubitems() override { ++m_destroyed; }
  int m_destroyed = 0;
};

// The system scope has to exist before a test body creates a model, since a model cannot be
// constructed until the material cache class is registered.
class GsModel : public testing::Test {
protected:
  OdTestGsSystemScope m_system;
};

// Uses TEST with a suite name of its own: it must run without the fixture's system scope, and
// GoogleTest does not allow TEST and TEST_F to share a suite name.
TEST(GsModelStart, TheMaterialCacheClassMustBeRegistered) {
  try {
    // The constructor itself throws, so the failure below is reached only if a model could be made
    // without the registration.
    OdStaticRxObject<OdGsBaseModel> model;
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

TEST_F(GsModel, StartsWithTheAccessorStubAndDefaultSettings) {
  OdStaticRxObject<OdGsBaseModel> model;
  EXPECT_TRUE(OdGsIndirectEntityAccessorStubImpl::isAccessorStub(model.entityAccessor()));
  EXPECT_EQ(model.renderModeOverride(), 7);
  EXPECT_EQ(model.renderType(), 0);
  EXPECT_EQ(model.insertionMode(), 0);
  EXPECT_TRUE(model.transform().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_TRUE(model.open(odTestGsStub(1)).isNull()); // no open function

  model.setRenderModeOverride(2);
  model.setRenderType(3);
  model.setInsertionMode(1);
  model.setOptionWordB(9);
  OdGeMatrix3d shift;
  shift.setToTranslation(OdGeVector3d(1.0, 2.0, 3.0));
  model.setTransform(shift);
  EXPECT_EQ(model.renderModeOverride(), 2);
  EXPECT_EQ(model.renderType(), 3);
  EXPECT_EQ(model.insertionMode(), 1);
  EXPECT_EQ(model.optionWordB(), 9);
  EXPECT_TRUE(model.transform().isEqualTo(shift));
  // Without an argument the override goes back to the default of 7 checked at the start.
  model.setRenderModeOverride();
  EXPECT_EQ(model.renderModeOverride(), 7);

  // A view's accessor replaces the stub; none puts the stub back.
  OdStaticRxObject<OdTestGsAccessor> accessor;
  model.setEntityAccessor(&accessor);
  EXPECT_EQ(model.entityAccessor(), &accessor);
  // The accessor was declared after the model and is destroyed first, so the model must be back on
  // the stub before the scope ends.
  model.setEntityAccessor(nullptr);
  EXPECT_TRUE(OdGsIndirectEntityAccessorStubImpl::isAccessorStub(model.entityAccessor()));
}

TEST_F(GsModel, InvalidationHintsOutsideTheTableThrowInvalidInput) {
  OdStaticRxObject<OdGsBaseModel> model;
  for (OdInt32 hint : {0, 1, 2, 3, 4})
    EXPECT_NO_THROW(model.invalidate(OdGsModel::InvalidationHint(hint))) << hint;
  // 5 is the first value past the accepted hints 0 to 4, and -1 checks that the lower bound is
  // guarded too.
  for (OdInt32 hint : {5, -1}) {
    try {
      model.invalidate(OdGsModel::InvalidationHint(hint));
      ADD_FAILURE() << hint;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
}

TEST_F(GsModel, AccessorStubAnswersNothingAndClearsItsOutArguments) {
  OdGsIndirectEntityAccessorStubImpl& stub = OdGsIndirectEntityAccessorStubImpl::instance();
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  // The out arguments in this test start with values other than the expected ones (7, a stub, an
  // object, true), so the checks fail if the accessor stub merely leaves them alone.
  OdUInt8 mInsert = 7;
  EXPECT_FALSE(stub.isBlockReference(drawable.get(), &mInsert));
  EXPECT_EQ(mInsert, 0);
  OdDbStub* value = odTestGsStub(1);
  EXPECT_EQ(stub.liveSectionFor(odTestGsStub(2), &value), nullptr);
  EXPECT_EQ(value, nullptr);
  OdRxObjectPtr geometry = OdRxObjectImpl<OdTestGsAccessor::Token>::createObject();
  bool pending = true;
  EXPECT_FALSE(stub.sectionGeometry(nullptr, drawable.get(), OdGeMatrix3d(), geometry, &pending));
  EXPECT_TRUE(geometry.isNull());
  EXPECT_FALSE(pending);
  for (OdInt32 kind = 0; kind <= 6; ++kind) {
    EXPECT_FALSE(stub.isKind(drawable.get(), OdGiIndirectEntityAccessor::Kind(kind)));
    EXPECT_TRUE(stub.kindData(drawable.get(), OdGiIndirectEntityAccessor::Kind(kind)).isNull());
  }
  EXPECT_TRUE(stub.addUnloadReactor(odTestGsDatabase(1), nullptr, nullptr).isNull());
  EXPECT_TRUE(stub.newSectionGeometryMap().isNull());
  EXPECT_EQ(stub.modelSpaceBlockId(odTestGsDatabase(1)), nullptr);
  // A null accessor does not count as the stub, so isAccessorStub can be asked without a null
  // check first.
  EXPECT_FALSE(OdGsIndirectEntityAccessorStubImpl::isAccessorStub(nullptr));
}

TEST_F(GsModel, ModelWithTheStubWatchesNothing) {
  OdStaticRxObject<OdGsBaseModel> model;
  OdGsModelSupport& support = model.support();
  EXPECT_EQ(support.cachedLiveSection(odTestGsStub(1)), nullptr);
  EXPECT_EQ(support.liveSection(), nullptr);
  support.watchDatabase(odTestGsDatabase(1));
  ASSERT_NE(support.xrefReactor(), nullptr);
  // The accessor stub hands back a null registration, yet the reactor still lists the database as
  // watched.
  EXPECT_EQ(support.xrefReactor()->watchedCount(), 1u);
  support.setMultithreaded(true, odTestGsDatabase(1), 4);
  EXPECT_EQ(support.threadCount(), 4u);
}

TEST_F(GsModel, XrefReactorRegistersOncePerDatabaseAndForgetsUnloadedOnes) {
  OdTestGsStubQueries stubs;
  // Declared outside the inner block so that it outlives the model: the log is read after the
  // model's destruction has added its last entries.
  OdStaticRxObject<OdTestGsAccessor> accessor;
  {
    OdStaticRxObject<OdGsBaseModel> model;
    model.setEntityAccessor(&accessor);
    OdGsModelSupport& support = model.support();
    // A null database is ignored and does not even cause the reactor to be created.
    support.watchDatabase(nullptr);
    EXPECT_EQ(support.xrefReactor(), nullptr);
    support.watchDatabase(odTestGsDatabase(1));
    support.watchDatabase(odTestGsDatabase(1));
    support.watchDatabase(odTestGsDatabase(2));
    // Database 1 was watched twice but registered once; a repeated registration would show as a
    // second "add 1".
    EXPECT_EQ(accessor.m_log, (Log{"add 1", "add 2"}));
    OdGsXrefUnloadReactorImpl* reactor = support.xrefReactor();
    ASSERT_EQ(reactor->watchedCount(), 2u);

    // A block node of database 1 is unloaded with it.
    const OdTestGsDrawablePtr block = odTestNewGsDrawable(odTestGsStub(5));
    // The stub query record is what ties object 5, the block, to database 1, and so makes its node
    // a target of the unload below.
    stubs.m_records[odTestGsStub(5)].database = odTestGsDatabase(1);
    auto* node = new TestBlockNode(&model, block.get());
    node->setToDrawable(block.get());

    // Emptied so that the check further down can show that an unload makes no accessor call: no
    // "remove 1" is logged for a database that has gone by itself.
    accessor.m_log.clear();
    reactor->databaseUnloaded(odTestGsDatabase(1));
    EXPECT_EQ(reactor->watchedCount(), 1u);
    EXPECT_EQ(reactor->watched(0), odTestGsDatabase(2));
    EXPECT_TRUE(node->hasFlag(OdGsBaseModel::kBlockUnloaded));
    EXPECT_EQ(node->m_destroyed, 1);
    // A second unload only tells the model, which has nothing left to unload.
    reactor->databaseUnloaded(odTestGsDatabase(1));
    reactor->databaseUnloaded(nullptr);
    EXPECT_EQ(reactor->watchedCount(), 1u);
    EXPECT_EQ(node->m_destroyed, 1);
    EXPECT_TRUE(accessor.m_log.empty());
    try {
      // One database is left, at index 0, so index 1 is the first one out of range.
      reactor->watched(1);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
    accessor.m_log.clear();
  }
  // The reactor goes with the model: the mode re-applied, the registration removed.
  EXPECT_EQ(accessor.m_log, (Log{"mt 2 0", "remove 2"}));
  EXPECT_NE(accessor.m_lastRegistration, nullptr);
}

TEST_F(GsModel, MultithreadedModeSwitchesTheWatchedDatabasesOnce) {
  // Declared before the model and so destroyed after it: the model's reactor still calls the
  // accessor while it is being torn down.
  OdStaticRxObject<OdTestGsAccessor> accessor;
  OdStaticRxObject<OdGsBaseModel> model;
  model.setEntityAccessor(&accessor);
  OdGsModelSupport& support = model.support();
  support.watchDatabase(odTestGsDatabase(1));
  accessor.m_log.clear();

  support.setMultithreaded(true, odTestGsDatabase(3), 2);
  EXPECT_EQ(support.threadCount(), 2u);
  EXPECT_TRUE(support.flags() & OdGsModelSupport::kMtModeApplied);
  // Log entries read "mt", the database, then 1 for on or 0 for off. The database passed in is
  // switched first although it is not watched, then the watched ones follow.
  EXPECT_EQ(accessor.m_log, (Log{"mt 3 1", "mt 1 1"}));
  // The thread count is taken when the mode goes on. A call with 5 while it is on changes nothing,
  // so the count stays 2.
  support.setMultithreaded(true, odTestGsDatabase(3), 5); // already on: nothing
  EXPECT_EQ(support.threadCount(), 2u);
  EXPECT_EQ(accessor.m_log.size(), 2u);

  // A database watched while the mode is on joins it; an unloaded one leaves it.
  support.watchDatabase(odTestGsDatabase(4));
  EXPECT_EQ(accessor.m_log.back(), "mt 4 1");
  support.xrefReactor()->databaseUnloaded(odTestGsDatabase(4));
  EXPECT_EQ(accessor.m_log.back(), "mt 4 0");

  accessor.m_log.clear();
  // Switching off sets the thread count to 0 whatever number is passed. Database 4 is missing from
  // the log below because its unload already took it out of the mode and off the list.
  support.setMultithreaded(false, odTestGsDatabase(3), 2);
  EXPECT_EQ(support.threadCount(), 0u);
  EXPECT_FALSE(support.flags() & OdGsModelSupport::kMtModeApplied);
  EXPECT_EQ(accessor.m_log, (Log{"mt 3 0", "mt 1 0"}));
}

TEST_F(GsModel, LiveSectionIsCachedForTheIdItWasAskedFor) {
  OdStaticRxObject<OdTestGsAccessor> accessor;
  OdStaticRxObject<OdGsBaseModel> model;
  model.setEntityAccessor(&accessor);
  OdGsModelSupport& support = model.support();
  OdDbStub* root = odTestGsStub(1);
  OdDbStub* section = odTestGsStub(2);
  OdDbStub* value = odTestGsStub(3);

  // An empty answer is not kept, so the next call for the same root asks the accessor again and
  // finds the section added in between.
  EXPECT_EQ(support.cachedLiveSection(root), nullptr); // none reported: nothing cached
  EXPECT_EQ(accessor.m_liveSectionQueries, 1);
  accessor.m_liveSections[root] = {section, value};
  EXPECT_EQ(support.cachedLiveSection(root), section);
  EXPECT_EQ(support.liveSectionValue(), value);
  EXPECT_EQ(support.liveSectionOwner(), root);
  // While a section is cached for root, another id gets null without a query, and the cached
  // section stays in place.
  EXPECT_EQ(support.cachedLiveSection(odTestGsStub(9)), nullptr); // another id: not asked
  EXPECT_EQ(support.cachedLiveSection(root), section);
  // Two queries in all: the first, which found nothing, and the second, which filled the cache.
  // The later calls were answered without the accessor.
  EXPECT_EQ(accessor.m_liveSectionQueries, 2);
  support.clearLiveSection();
  EXPECT_EQ(support.liveSection(), nullptr);
}

} // namespace

namespace {

// The model is a member of the derived fixture, so it is destroyed before the base fixture and the
// device that the base holds.
class GsModelViews : public OdTestGsFixture {
protected:
  OdGsViewImplPtr view() { return addView(OdGsDeviceRect{0, 0, 100, 100}); }
  OdStaticRxObject<OdGsBaseModel> model;
};

TEST_F(GsModelViews, FirstUpdateFillsTheRecordAndOnlyCameraChangesMovingTheFieldAreReported) {
  const OdGsViewImplPtr v = view();
  // Records are indexed by the view's local id, and the first view the model meets gets id 0.
  EXPECT_FALSE(model.isViewPropsValid(0));
  model.updateViewProps(v.get());
  ASSERT_TRUE(model.isViewPropsValid(0));
  // All 25 low bits are set: with no earlier record to compare against, everything is reported as
  // changed.
  EXPECT_EQ(model.viewChanges(0), 0x1FFFFFFu);
  // A copy, not a reference, because later updates replace the record in place and the test
  // compares against the first state.
  const OdGsBaseModel::ViewPropsRecord first = model.viewProps(0);
  EXPECT_EQ(first.regenKind, v->regenerationKind());
  EXPECT_EQ(first.frontClip, std::numeric_limits<double>::max());

  // The camera moves along its direction, the field staying: the record stays as it was and
  // nothing is reported.
  v->setView(first.position + first.eyeVector * 5.0, first.target, first.upVector, v->fieldWidth(),
             v->fieldHeight());
  model.updateViewProps(v.get());
  EXPECT_EQ(model.viewChanges(0), 0u);
  EXPECT_TRUE(model.viewProps(0).position.isEqualTo(first.position));

  // A pan moves the field: the record is replaced, the world-to-eye transform, the field's
  // corners and the target reported, so that recordings drawn to the field's edges are made
  // again.
  v->setView(OdGePoint3d(5.0, 5.0, 10.0), OdGePoint3d(5.0, 5.0, 0.0), OdGeVector3d::kYAxis,
             v->fieldWidth(), v->fieldHeight());
  model.updateViewProps(v.get());
  const OdUInt32 panned = model.viewChanges(0);
  // Compared with the whole mask, since a plain nonzero test would pass with just one of the two
  // bits set.
  EXPECT_EQ(panned & 0x8008u, 0x8008u);
  EXPECT_EQ(panned & 0x1000u, 0x1000u);
  // Bits 0x2 and 0x4 stand for the regeneration kind and the render mode, as the checks after the
  // mode change show. A pan must leave both clear.
  EXPECT_EQ(panned & 0x6u, 0u);
  EXPECT_TRUE(model.viewProps(0).target.isEqualTo(OdGePoint3d(5.0, 5.0, 0.0)));

  // The render mode changes: the record is replaced and every differing bit reported.
  v->setMode(v->mode() == 2 ? 3 : 2);
  model.updateViewProps(v.get());
  const OdUInt32 changes = model.viewChanges(0);
  EXPECT_EQ(changes & 0x4u, 0x4u);
  EXPECT_EQ(changes & 0x1000u, 0u); // the target stayed since the pan
  // The regeneration bit must be set exactly when the kind differs. Comparing with the first
  // record is valid because the pan reported no change of kind.
  EXPECT_EQ((changes & 0x2u) != 0, model.viewProps(0).regenKind != first.regenKind);
  EXPECT_EQ(model.viewProps(0).renderMode, v->mode());

  // Records compare as everything changed when either was never filled.
  EXPECT_EQ(OdGsBaseModel::ViewPropsRecord::compare(OdGsBaseModel::ViewPropsRecord(), first),
            0x1FFFFFFu);
}

// The shaded modes share a regeneration type but not their pictures: a view switched to another
// shaded mode records its drawables again, views in different shaded modes keep a recording
// each, and a view switched to the mode of another takes that one's recording.
TEST_F(GsModelViews, EachShadedModeDrawsFromARecordingOfItsOwn) {
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d points[3] = {OdGePoint3d(1, 1, 0), OdGePoint3d(5, 1, 0),
                                   OdGePoint3d(1, 5, 0)};
    // The face list holds a vertex count followed by that many indices: 3, then points 0, 1 and 2,
    // for a single triangle of four entries.
    const OdInt32 faces[4] = {3, 0, 1, 2};
    draw->geometry().shell(3, points, 4, faces);
    return true;
  };
  const OdGsViewImplPtr a = view();
  a->setMode(OdGsView::kFlatShadedWithWireframe);
  a->add(drawable.get(), &model);
  m_device->update();
  // m_worldDraws counts how often the drawable was asked to draw itself, so it rises when a
  // recording is made and stays put when one is reused.
  EXPECT_EQ(drawable->m_worldDraws, 1);
  a->setMode(OdGsView::kGouraudShadedWithWireframe);
  m_device->update();
  EXPECT_EQ(drawable->m_worldDraws, 2);

  const OdGsViewImplPtr b = view();
  b->setMode(OdGsView::kFlatShaded);
  b->add(drawable.get(), &model);
  m_device->update();
  // Flat shading without wireframe is a mode that the first view has used neither before nor after
  // its switch, so there is no recording to borrow and a third one is made.
  EXPECT_EQ(drawable->m_worldDraws, 3);
  // Invalidating the device forces both views to be shown again, which must be done from their
  // recordings without asking the drawable.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(drawable->m_worldDraws, 3) << "each view keeps its own";
  b->setMode(OdGsView::kGouraudShadedWithWireframe);
  m_device->update();
  EXPECT_EQ(drawable->m_worldDraws, 3) << "the view of the same mode lends its recording";
  // Both views let go of the drawable before the model deletes its nodes, and all of it happens
  // while the test still holds the drawable.
  a->eraseAll();
  b->eraseAll();
  model.deleteAllNodes();
}

TEST_F(GsModelViews, InvalidatingAViewDropsOrInvalidatesItsRecord) {
  const OdGsViewImplPtr a = view();
  const OdGsViewImplPtr b = view();
  // The order of these two calls fixes the ids used below: a gets 0 and b gets 1.
  model.updateViewProps(a.get());
  model.updateViewProps(b.get());
  ASSERT_EQ(model.viewPropsCount(), 2u);
  model.invalidate(b.get()); // the highest id: its record goes
  EXPECT_EQ(model.viewPropsCount(), 1u);
  model.updateViewProps(b.get());
  model.invalidate(a.get()); // a lower id: its record is made invalid
  // The record of id 0 cannot be removed without shifting that of id 1, so it stays in place
  // marked invalid and the count remains 2.
  EXPECT_EQ(model.viewPropsCount(), 2u);
  EXPECT_FALSE(model.isViewPropsValid(0));
  EXPECT_TRUE(model.isViewPropsValid(1));

  // 2 is the first index past the two records and 7 lies well beyond; both must throw rather than
  // make the list grow.
  for (const OdUInt32 id : {2u, 7u}) {
    try {
      model.viewProps(id);
      ADD_FAILURE() << id;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
  // Unlike viewProps, this query accepts an id that has no record and answers that it is invalid.
  EXPECT_TRUE(model.isViewMarkedInvalid(5)); // beyond the records

  // This view was not made by the fixture's addView, and the model refuses it by its class instead
  // of looking up an id for it.
  OdStaticRxObject<OdTestGsView> foreign;
  try {
    model.invalidate(&foreign);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  // The hint clears the records of all views at once, whereas passing a view touches that view's
  // record alone.
  model.invalidate(OdGsModel::kInvalidateViewProps);
  EXPECT_EQ(model.viewPropsCount(), 0u);
}

} // namespace

namespace {

TEST_F(GsModel, CheckTraitsRecordWhichWatchedClassesWereAskedFor) {
  // The position in this array decides the bit: layer traits at index 0 give 1, material traits at
  // index 1 give 2.
  const OdRxClass* const watched[] = {OdGiLayerTraits::classDescriptor(),
                                      OdGiMaterialTraits::classDescriptor()};
  OdGsCheckDrawableTraits<OdGiDrawableTraits> checker(watched, 2);
  EXPECT_EQ(checker.askedBits(), 0u);
  // The cast goes through the protocol query, which is where the checker notes the class. The null
  // result means that asking is recorded without any traits being supplied.
  EXPECT_TRUE(OdGiLayerTraits::cast(&checker).isNull());         // asked, not answered
  checker.queryProtocol(OdGiSubEntityTraits::classDescriptor()); // not watched
  EXPECT_EQ(checker.askedBits(), 1u);

  OdGsCheckDrawableTraits<OdGiDrawableTraits> second(watched, 2);
  // Only the second class is asked for, so the result is 2 and not 3: bits do not carry over from
  // the other checker.
  second.queryProtocol(OdGiMaterialTraits::classDescriptor());
  EXPECT_EQ(second.askedBits(), 2u);
}

TEST_F(GsModel, ANodeWhoseKindNoLongerFitsIsDropped) {
  OdStaticRxObject<OdGsBaseModel> model;
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable(odTestGsStub(4));
  bool asksForLayerTraits = true;
  // The cast matters for the question it asks, not for its result: asking for layer traits is what
  // shows that the drawable still acts as a layer.
  drawable->m_setAttributes = [&asksForLayerTraits](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (asksForLayerTraits)
      OdGiLayerTraits::cast(traits);
    return 0;
  };
  auto* node = new OdGsLayerNode(&model, drawable.get());
  ++node->traitsFor(0).m_flags; // anything but not taken
  // Still a layer: modifying it queues it.
  model.onModified(drawable.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(model.changedLayers(), node);
  // Empties the queue of changed layers, so the layer node is no longer waiting there while the
  // other nodes are tested.
  model.flushChangedLayers();

  // A material node of a drawable that asks for no material traits any more goes.
  const OdTestGsDrawablePtr material = odTestNewGsDrawable(odTestGsStub(5));
  auto* materialNode = new OdGsMaterialNode(&model, material.get());
  // Confirms that the new node heads the model's list for its type, so that the null found there
  // after the modification proves its removal.
  EXPECT_EQ(model.firstNode(OdGsNode::kMaterialNodeType), materialNode);
  // The cast gives the null the type of an id, which selects the form of onModified that takes a
  // parent id.
  model.onModified(material.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(material->gsNode(), nullptr);
  EXPECT_EQ(model.firstNode(OdGsNode::kMaterialNodeType), nullptr);

  // An entity that became a light loses its entity node; one that stays plain keeps it.
  const OdTestGsDrawablePtr entity = odTestNewGsDrawable(odTestGsStub(6));
  auto* entityNode = new OdGsEntityNode(&model, entity.get());
  entityNode->setToDrawable(entity.get());
  // The control case: with the type unchanged, the very same node must still be attached
  // afterwards.
  model.onModified(entity.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(entity->gsNode(), entityNode);
  // Type 2 makes the drawable a light, so the entity node made for it no longer fits.
  entity->m_type = 2;
  model.onModified(entity.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(entity->gsNode(), nullptr);
  model.deleteAllNodes();
}

} // namespace

namespace {

TEST_F(GsModelViews, TheViewKeyIsTheBlockOfTheViewportOrModelSpace) {
  OdTestGsStubQueries stubs;
  OdStaticRxObject<OdTestGsAccessor> accessor;
  // The accessor names the two special blocks: 10 is model space and 20 is paper space. Block 30
  // in the cases below is neither.
  accessor.m_modelSpace = odTestGsStub(10);
  accessor.m_paperSpace = odTestGsStub(20);
  model.setEntityAccessor(&accessor);
  const OdGsViewImplPtr v = view();
  EXPECT_EQ(model.viewKey(*v), nullptr); // no viewport object

  struct Case {
    OdDbStub* owner;
    bool dependent;
    OdDbStub* key;
  };
  // The first and last case have the same owner, 30, so the dependent flag alone decides between
  // that block and model space. The middle case needs no flag, because its owner is the paper
  // space itself.
  const Case cases[] = {
      {odTestGsStub(30), true, odTestGsStub(30)},  // a viewport of a paper layout: its block
      {odTestGsStub(20), false, odTestGsStub(20)}, // the paper-space view
      {odTestGsStub(30), false, odTestGsStub(10)}, // any other: model space
  };
  for (const Case& c : cases) {
    // The viewport id stays 5 in every round while its owner changes, so viewKey must look up the
    // owner again and not reuse an answer kept for that id.
    stubs.m_records[odTestGsStub(5)].owner = c.owner;
    v->clientInfo().viewportObjectId = odTestGsStub(5);
    v->clientInfo().viewportFlags = c.dependent ? OdGsClientViewInfo::kDependentViewport : 0;
    EXPECT_EQ(model.viewKey(*v), c.key);
  }
  // The accessor is local to this test but the model belongs to the fixture and lives longer, so
  // the stub is put back before the accessor goes.
  model.setEntityAccessor(nullptr);
}

TEST_F(GsModelViews, AVisualStyleIdMakesPropertiesThatANullIdDrops) {
  OdTestGsDrawablePtr style = odTestNewGsDrawable(odTestGsStub(8));
  style->m_type = 8;
  odTestGsOpenable()[style->id()] = style.get();
  // setVisualStyle is given nothing but an id, so the model needs a way to open the drawable
  // behind it; this has to be set before the id is.
  model.setOpenDrawableFn(&odTestGsOpen);
  OdStaticRxObject<OdGiVisualStyleDataContainer> unused;
  // This form returns whether the model has visual style properties, which is false until an id
  // has been set.
  EXPECT_FALSE(model.visualStyle(unused));
  EXPECT_EQ(model.visualStyle(), nullptr);

  model.setVisualStyle(style->id());
  EXPECT_EQ(model.visualStyle(), style->id());
  EXPECT_TRUE(model.visualStyle(unused));
  // The typed null selects the form that takes an id, and a null id clears the one set before.
  model.setVisualStyle(static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(model.visualStyle(), nullptr);
  // The table is reached through a free function and is not part of the fixture, so the entry has
  // to be taken out by hand or later tests in the same process would find it.
  odTestGsOpenable().clear();
}

} // namespace
