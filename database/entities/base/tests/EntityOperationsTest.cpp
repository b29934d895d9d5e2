/*
 * Checks how an entity answers its operations by default, and how those answers change once a grip
 * or intersection extension is attached to its class. Two recording extensions note what reaches
 * them, and a table of callable operations runs twice: first against a bare entity, then with the
 * recorders attached. Later tests cover grip moves that fall back to a transform, transformed
 * copies, entity links during hand-over, swap and copy, partial undo and the modified flag.
 * Attached extensions belong to the class descriptor, not to one entity, so the test that attaches
 * them must also detach them.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbEntityIntersectionPE.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/RxClass.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An extension that answers 0 and remembers which operation reached it with which entity.
class RecordingGripPoints : public OdDbGripPointsPE {
public:
  OdResult getGripPointsWithInfo(const OdDbEntity* entity, OdDbGripDataPtrArray&, double, OdInt32,
                                 const OdGeVector3d&, OdInt32) const override {
    return note("getGripPointsWithInfo", entity);
  }
  // Besides noting the call, this one appends a point, so a test can see that the caller's own
  // array reaches the extension and comes back filled.
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& points) const override {
    points.append(OdGePoint3d(1, 2, 3));
    return note("getGripPoints", entity);
  }
  OdResult moveGripPointsWithInfo(OdDbEntity* entity, const OdDbVoidPtrArray&, const OdGeVector3d&,
                                  OdInt32) const override {
    return note("moveGripPointsWithInfo", entity);
  }
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray&,
                            const OdGeVector3d&) const override {
    return note("moveGripPointsAt", entity);
  }
  OdResult getStretchPoints(const OdDbEntity* entity, OdGePoint3dArray&) const override {
    return note("getStretchPoints", entity);
  }
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray&,
                               const OdGeVector3d&) const override {
    return note("moveStretchPointsAt", entity);
  }
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode, OdGsMarker, const OdGePoint3d&,
                          const OdGePoint3d&, const OdGeMatrix3d&, OdGePoint3dArray&,
                          const OdGeMatrix3d&) const override {
    return note("getOsnapPoints", entity);
  }
  OdResult getOsnapPointsWithTransform(const OdDbEntity* entity, OdDb::OsnapMode, OdGsMarker,
                                       const OdGePoint3d&, const OdGePoint3d&, const OdGeMatrix3d&,
                                       OdGePoint3dArray&) const override {
    return note("getOsnapPointsWithTransform", entity);
  }
  OdResult getSubentGripPoints(const OdDbEntity* entity, const OdDbSubentityPath&,
                               OdDbGripDataPtrArray&, double, OdInt32, const OdGeVector3d&,
                               OdInt32) const override {
    return note("getSubentGripPoints", entity);
  }
  OdResult moveSubentGripPoints(OdDbEntity* entity, const OdDbSubentityPathArray&,
                                const OdDbVoidPtrArray&, const OdGeVector3d&,
                                OdInt32) const override {
    return note("moveSubentGripPoints", entity);
  }

  // The overridden operations are const, so both records have to be mutable. The calls pile up
  // until a test clears them, while the entity is only the one from the latest call.
  mutable std::vector<std::string> m_calls;
  mutable const OdDbEntity* m_pEntity = nullptr;

private:
  // Shared tail of the overrides. The name passed in must match the key used in extensionCalls,
  // because the test compares the two strings.
  OdResult note(const char* name, const OdDbEntity* entity) const {
    m_calls.push_back(name);
    m_pEntity = entity;
    return eOk;
  }
};

// Remembers the two entities in the order they arrive, so a test can tell the entity that was
// asked from the one it is intersected with. The two overrides return different results, which
// shows which of them was reached.
class RecordingIntersections : public OdDbEntityIntersectionPE {
public:
  OdResult intersectWith(const OdDbEntity* entity, const OdDbEntity* other, OdDb::Intersect,
                         const OdGePlane&, OdGePoint3dArray&, OdGsMarker,
                         OdGsMarker) const override {
    m_pair = {entity, other};
    return eOk;
  }
  OdResult intersectWithSimple(const OdDbEntity* entity, const OdDbEntity* other, OdDb::Intersect,
                               OdGePoint3dArray&, OdGsMarker, OdGsMarker) const override {
    // An error code on purpose: the test expects it back from the entity unchanged, which a second
    // eOk could not tell apart from the other override.
    m_pair = {entity, other};
    return eInvalidInput;
  }
  mutable std::pair<const OdDbEntity*, const OdDbEntity*> m_pair{nullptr, nullptr};
};

// Members are built in declaration order and destroyed in reverse, so scope exists before drawing
// is made and outlives it. Keep this order when adding members.
class EntityOperationsTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }

  // One call of each operation the grip and intersection extensions serve, with its result.
  std::vector<std::pair<std::string, std::function<OdResult()>>>
  extensionCalls(OdTestEntity* entity, const OdDbEntity* other) {
    // These locals are copied into the lambdas by [=], because the calls run after this function
    // has returned. The two entity pointers are copied as raw pointers, so the caller must keep
    // both entities open while it uses the table.
    const OdGeMatrix3d identity;
    const OdGePlane plane;
    const OdGeVector3d view(0, 0, 1);
    OdDbSubentityPath path;
    OdDbSubentityPathArray paths;
    OdGeIntArray indices;
    indices.append(0);
    // Output arrays are declared inside the lambdas, since values captured by copy are const
    // there. moveGripPointsAt and moveStretchPointsAt have no row: without an extension they do
    // not answer eNotImplementedYet but try to move the entity.
    return {
        {"getOsnapPoints",
         [=] {
           OdGePoint3dArray points;
           return entity->getOsnapPoints(OdDb::kOsnapEnd, 0, OdGePoint3d(), OdGePoint3d(), identity,
                                         points, identity);
         }},
        {"getOsnapPointsWithTransform",
         [=] {
           OdGePoint3dArray points;
           return entity->getOsnapPointsWithTransform(OdDb::kOsnapMid, 0, OdGePoint3d(),
                                                      OdGePoint3d(), identity, points);
         }},
        {"getGripPointsWithInfo",
         [=] {
           OdDbGripDataPtrArray grips;
           return entity->getGripPointsWithInfo(grips, 1.0, 5, view, 0);
         }},
        {"getGripPoints",
         [=] {
           OdGePoint3dArray points;
           return entity->getGripPoints(points);
         }},
        {"moveGripPointsWithInfo",
         [=] { return entity->moveGripPointsWithInfo(OdDbVoidPtrArray(), view, 0); }},
        {"getStretchPoints",
         [=] {
           OdGePoint3dArray points;
           return entity->getStretchPoints(points);
         }},
        {"getSubentGripPoints",
         [=] {
           OdDbGripDataPtrArray grips;
           return entity->getSubentGripPoints(path, grips, 1.0, 5, view, 0);
         }},
        {"moveSubentGripPoints",
         [=] { return entity->moveSubentGripPoints(paths, OdDbVoidPtrArray(), view, 0); }},
        {"intersectWith",
         [=] {
           OdGePoint3dArray points;
           return entity->intersectWith(other, OdDb::kIntersectOnBoth, plane, points);
         }},
        {"intersectWithSimple",
         [=] {
           OdGePoint3dArray points;
           return entity->intersectWithSimple(other, OdDb::kIntersectExtendBoth, points);
         }},
    };
  }
};

// Pins the result of each operation when neither the entity nor an extension supplies one. The
// codes differ by group: eNotApplicable for transform, plane, explode and subentity queries,
// eNullExtents for the extents, eNotImplementedYet for what an extension would serve.
TEST_F(EntityOperationsTest, BareEntityAnswersTheDefaults) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // A rotation keeps the scale uniform and gets the general refusal. The scaling by (1, 2, 1)
  // below stretches one axis only and gets its own code, so the kind of matrix is looked at even
  // though neither transform is carried out.
  EXPECT_EQ(entity->transformBy(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis)), eNotApplicable);
  EXPECT_EQ(entity->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
  OdGeExtents3d extents;
  EXPECT_EQ(entity->getGeomExtents(extents), eNullExtents);
  for (auto& [name, call] : extensionCalls(entity, entity)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), eNotImplementedYet);
  }
  EXPECT_TRUE(entity->isContentSnappable());
  EXPECT_TRUE(entity->cloneForDragging());
  EXPECT_FALSE(entity->hideForDragging());
  EXPECT_TRUE(entity->queryDefaultTrue());
  EXPECT_FALSE(entity->isPlanar());
  OdGePlane plane;
  // 7 is just a marker value: finding it again after the call proves that a refused getPlane
  // leaves the output argument untouched.
  OdInt32 planarity = 7;
  EXPECT_EQ(entity->getPlane(plane, planarity), eNotApplicable);
  EXPECT_EQ(planarity, 7);
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(entity->explode(pieces), eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());

  // Starts as a translation so that the reset shows. Unlike getPlane, this query writes its output
  // even when it answers eNotApplicable, leaving the identity in it.
  OdGeMatrix3d transform = OdGeMatrix3d::translation(OdGeVector3d(1, 1, 1));
  EXPECT_EQ(entity->subentityQuery20(transform), eNotApplicable);
  EXPECT_EQ(transform, OdGeMatrix3d::kIdentity);

  const OdDbSubentityPath path;
  const OdDbSubentityPathArray paths;
  OdDbSubentityPathArray found;
  OdGsMarkerArray markers;
  OdRxClass* partClass = nullptr;
  EXPECT_EQ(
      entity->subentityQuery17(OdDb::kEdgeSubentType, 1, OdGePoint3d(), OdGeMatrix3d(), found),
      eNotApplicable);
  EXPECT_EQ(entity->getGsMarkersAtSubentPath(path, markers), eNotApplicable);
  EXPECT_EQ(entity->subentityQuery12(paths), eNotApplicable);
  EXPECT_EQ(entity->subentityQuery13(paths), eNotApplicable);
  EXPECT_EQ(entity->subentityQuery14(paths, OdGeMatrix3d()), eNotApplicable);
  EXPECT_EQ(entity->subentityQuery23(path, extents), eNotApplicable);
  EXPECT_EQ(entity->subentityQuery21(path, partClass), eNotApplicable);
  EXPECT_TRUE(entity->subentityAsEntity(path).isNull());
  // These four give no result to compare. The check is that they return at all, since an exception
  // would fail the test.
  entity->subentityQuery22(1, path);
  entity->gripStatusChanged(0);
  entity->entityHookOneArg(nullptr);
  entity->listProperties();
}

// With extensions attached, the operations must reach them with the right entity and hand their
// result back unchanged.
TEST_F(EntityOperationsTest, ExtensionsAttachedToTheClassGetTheEntityFirst) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  const OdTestEntityPtr other = drawing.open(drawing.addEntity());
  // Both recorders live on the stack while the class descriptor refers to them, so they have to be
  // detached before this function ends.
  OdStaticRxObject<RecordingGripPoints> grips;
  OdStaticRxObject<RecordingIntersections> intersections;
  OdRxClass* entityClass = OdTestEntity::classDescriptor();
  entityClass->attachExtension(OdDbGripPointsPE::classDescriptor(), &grips);
  entityClass->attachExtension(OdDbEntityIntersectionPE::classDescriptor(), &intersections);

  for (auto& [name, call] : extensionCalls(entity, other)) {
    SCOPED_TRACE(name);
    // Without clearing, the list would still hold the earlier rows, and the comparison with a
    // single name would fail from the second row on.
    grips.m_calls.clear();
    const OdResult result = call();
    if (name == "intersectWith" || name == "intersectWithSimple") {
      EXPECT_EQ(result, name == "intersectWith" ? eOk : eInvalidInput);
      EXPECT_EQ(intersections.m_pair.first, entity.get());
      EXPECT_EQ(intersections.m_pair.second, other.get());
      continue;
    }
    EXPECT_EQ(result, eOk);
    EXPECT_EQ(grips.m_calls, std::vector<std::string>{name});
    EXPECT_EQ(grips.m_pEntity, entity.get());
  }
  OdGePoint3dArray points;
  entity->getGripPoints(points);
  // Exactly one point, the one the recorder appended: the entity adds none of its own once an
  // extension has answered.
  ASSERT_EQ(points.length(), 1u);
  // Moving grips and stretch points also goes to the extension.
  OdGeIntArray none;
  // The index list is empty, which gives eInvalidInput when there is no extension. Getting eOk
  // here shows that the extension is asked before the indices are checked.
  EXPECT_EQ(entity->moveGripPointsAt(none, OdGeVector3d(1, 0, 0)), eOk);
  EXPECT_EQ(entity->moveStretchPointsAt(none, OdGeVector3d(1, 0, 0)), eOk);

  // The descriptor is shared by the entities of this class, so a recorder left attached would also
  // answer in later tests, after its own lifetime.
  entityClass->detachExtension(OdDbGripPointsPE::classDescriptor());
  entityClass->detachExtension(OdDbEntityIntersectionPE::classDescriptor());
}

// Without an extension, a grip or stretch move becomes a translation of the whole entity, provided
// at least one index is given. The point goes from (0, 0, 0) by (1, 2, 0) to (1, 2, 0), then by
// (1, 0, 0) to (2, 2, 0).
TEST_F(EntityOperationsTest, MovingGripsWithoutAnExtensionMovesTheEntity) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  impl(entity)->m_points.append(OdGePoint3d(0, 0, 0));
  // Lets the test entity accept transforms. A bare one answers eNotApplicable, and the moves below
  // depend on transformBy succeeding.
  impl(entity)->m_transformable = true;
  OdGeIntArray indices;
  // An empty index list is refused before anything moves, which the unchanged point confirms after
  // both calls.
  EXPECT_EQ(entity->moveGripPointsAt(indices, OdGeVector3d(1, 2, 0)), eInvalidInput);
  EXPECT_EQ(entity->moveStretchPointsAt(indices, OdGeVector3d(1, 2, 0)), eInvalidInput);
  EXPECT_EQ(impl(entity)->m_points[0], OdGePoint3d(0, 0, 0));
  indices.append(0);
  EXPECT_EQ(entity->moveGripPointsAt(indices, OdGeVector3d(1, 2, 0)), eOk);
  EXPECT_EQ(impl(entity)->m_points[0], OdGePoint3d(1, 2, 0));
  EXPECT_EQ(entity->moveStretchPointsAt(indices, OdGeVector3d(1, 0, 0)), eOk);
  EXPECT_EQ(impl(entity)->m_points[0], OdGePoint3d(2, 2, 0));
}

TEST_F(EntityOperationsTest, TransformedCopyIsEmptyUnlessTheTransformSucceeds) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // Starts out non-null, so the null check after the failed call proves that the pointer was
  // cleared and not merely left alone.
  OdDbEntityPtr copy = drawing.newEntity();
  EXPECT_EQ(entity->getTransformedCopy(OdGeMatrix3d::kIdentity, copy), eNotApplicable);
  EXPECT_TRUE(copy.isNull());

  impl(entity)->m_transformable = true;
  impl(entity)->m_points.append(OdGePoint3d(1, 0, 0));
  entity->setColorIndex(4);
  // Moves the copy from (1, 0, 0) to (1, 1, 0) while the source keeps its point. The copy takes
  // the colour along but stays outside the database.
  ASSERT_EQ(entity->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(0, 1, 0)), copy),
            eOk);
  ASSERT_FALSE(copy.isNull());
  const OdTestEntityPtr moved = OdTestEntity::cast(copy.get());
  ASSERT_FALSE(moved.isNull());
  EXPECT_FALSE(moved->isInDatabase());
  EXPECT_EQ(moved->colorIndex(), 4);
  EXPECT_EQ(impl(moved)->m_points[0], OdGePoint3d(1, 1, 0));
  EXPECT_EQ(impl(entity)->m_points[0], OdGePoint3d(1, 0, 0));
}

// Follows the previous and next links, and the calls made on the containers, through the three
// ways of passing an entity's data on.
TEST_F(EntityOperationsTest, CopyHandOverAndSwapCarryTheEntityLinks) {
  const OdDbObjectId a = drawing.addEntity();
  const OdDbObjectId b = drawing.addEntity();
  OdTestEntityContainer sourceContainer;
  OdTestEntityContainer targetContainer;
  const OdTestEntityPtr source = drawing.open(drawing.addEntity());
  impl(source)->m_pContainer = &sourceContainer;
  // The first argument is the previous entity and the second the next. The target gets the reverse
  // pair, so finding a as its previous link later can only come from the source.
  impl(source)->setEntityLinks(a, b);
  const OdTestEntityPtr target = drawing.newEntity();
  impl(target)->m_pContainer = &targetContainer;
  impl(target)->setEntityLinks(b, a);

  // Handing over moves the links: the source ends with none, the target's old pair is replaced,
  // and the source's container is told to turn its chain into a list.
  source->handOverDataTo(target);
  EXPECT_TRUE(impl(source)->hasNoEntityLinks());
  EXPECT_EQ(OdDbEntityImpl::previousEntityOf(target), a);
  EXPECT_EQ(sourceContainer.m_log, std::vector<std::string>{"convertChainToList"});
  const OdDbObjectPtr dictionary = OdDbDictionary::createObject();
  EXPECT_EQ(odTestCodeOf([&] { source->handOverDataTo(dictionary.get()); }), eNotThatKindOfClass);

  // Swap: the links change places and both containers convert their chains.
  const OdDbObjectId otherId = drawing.addEntity();
  {
    // The inner block closes this entity again before swapIdentityWith is given its id.
    const OdTestEntityPtr other = drawing.open(otherId);
    impl(other)->setEntityLinks(b, b);
  }
  sourceContainer.m_log.clear();
  // One id on both sides here, and the other id on both sides of the partner, so checking a single
  // link of each entity is enough to see the exchange.
  impl(source)->setEntityLinks(a, a);
  source->swapIdentityWith(otherId, false, false);
  EXPECT_EQ(OdDbEntityImpl::nextEntityOf(source), b);
  EXPECT_EQ(OdDbEntityImpl::nextEntityOf(drawing.open(otherId)), a);
  EXPECT_EQ(sourceContainer.m_log, std::vector<std::string>{"convertChainToList"});
  // A layer is a database object but not an entity, so the swap is refused with an exception.
  EXPECT_EQ(odTestCodeOf([&] { source->swapIdentityWith(drawing.layerZeroId, false, false); }),
            eNotThatKindOfClass);

  // Copying an entity with sub-entities copies the source's container too.
  targetContainer.m_log.clear();
  target->copyFromObject(source);
  EXPECT_EQ(targetContainer.m_log, std::vector<std::string>{"copyFrom"});
  EXPECT_EQ(targetContainer.m_copiedFrom, &sourceContainer);
  EXPECT_EQ(odTestCodeOf([&] { target->copyFromObject(dictionary.get()); }), eNotThatKindOfClass);
}

TEST_F(EntityOperationsTest, PartialUndoOfTheEntityReadsItsOpcodeOnly) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kUndoFiler);
  // 3 is the opcode and 99 a value that must stay unread. A read position of 1 after the call
  // means that just the first of the two was consumed.
  filer->writeInt16(3);
  filer->writeInt16(99);
  filer->rewind();
  entity->applyPartialUndo(filer, OdDbEntity::classDescriptor());
  EXPECT_EQ(filer->readPosition(), 1u);
}

// The setter obeys an entity open for write and is silently ignored on one open for read, where
// other setters throw eNotOpenedForWrite.
TEST_F(EntityOperationsTest, ModifiedFlagFollowsOnlyWhenWritable) {
  const OdDbObjectId id = drawing.addEntity();
  {
    const OdTestEntityPtr entity = drawing.open(id);
    entity->setModifiedFlagIfWritable(false);
    EXPECT_FALSE(entity->isModified());
    entity->setModifiedFlagIfWritable(true);
    EXPECT_TRUE(entity->isModified());
  }
  const OdTestEntityPtr reader = drawing.open(id, OdDb::kForRead);
  // The call must neither throw nor set the flag. The result also shows that the flag set during
  // the write open above did not survive the close.
  reader->setModifiedFlagIfWritable(true);
  EXPECT_FALSE(reader->isModified());
}

} // namespace
