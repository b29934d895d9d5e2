/*
 * Checks a block reference from its bare values up to its place in a drawing: rotation, scale,
 * normal and position, the placement kept per annotation scale, and the ties to its block,
 * attributes and SEQEND. The first tests use a loose reference; later fixtures add a drawing with
 * scales or a block. blockTransform() is the common measure, because different scale and rotation
 * pairs can describe one placement. Refusals show as a returned result or as a thrown error that
 * odTestCodeOf() turns into a code. Some work is done when an object closes, so inner blocks and
 * temporaries decide when that happens.
 */
#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Compares the stored values one by one, so it is stricter than comparing transforms: scale (2,
// -3, 4) and scale (-2, 3, 4) with a half turn place a block alike but do not pass here.
void expectSamePlacement(const OdDbBlockReference* actual, const OdDbBlockReference* expected) {
  EXPECT_TRUE(actual->position().isEqualTo(expected->position(), OdGeTol(1e-9)));
  const OdGeScale3d a = actual->scaleFactors();
  const OdGeScale3d e = expected->scaleFactors();
  EXPECT_NEAR(a.sx, e.sx, 1e-9);
  EXPECT_NEAR(a.sy, e.sy, 1e-9);
  EXPECT_NEAR(a.sz, e.sz, 1e-9);
  // Rotations compare as angles.
  const double turn = std::remainder(actual->rotation() - expected->rotation(), 2 * kPi);
  // std::remainder() maps the difference to the range from -π to π, so 0 and 2π count as the same
  // angle.
  EXPECT_NEAR(turn, 0.0, 1e-9);
  EXPECT_TRUE(actual->normal().isEqualTo(expected->normal(), OdGeTol(1e-9)));
}

// Provides the runtime that entities need but no drawing, so the references in these tests have no
// id and no owner.
class BlockReferenceTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

// The stored angle lies between 0 and 2π, both ends included: -π/2 becomes 3π/2, 7.0 becomes about
// 0.717, and both 2π and -2π are kept as a full turn instead of 0. For 1e16, where neighbouring
// doubles lie 2 apart, 0 is stored.
TEST_F(BlockReferenceTest, RotationIsNormalised) {
  struct Row {
    double angle;
    double stored;
  };
  // clang-format off
  const Row rows[] = {
      {-kPi / 2, 3 * kPi / 2},
      {7.0, 7.0 - 2 * kPi},
      {1e16, 0.0},
      {2 * kPi, 2 * kPi},
      {-2 * kPi, 2 * kPi},
  };
  // clang-format on
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    reference->setRotation(row.angle);
    EXPECT_DOUBLE_EQ(reference->rotation(), row.stored);
  }
  // What is no finite number is refused, the rotation unchanged.
  reference->setRotation(1.0);
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(odTestCodeOf([&] { reference->setRotation(bad); }), eInvalidInput);
    // Set to 1.0 before the loop, so a refused value that still got through, or a reset to 0,
    // would show here.
    EXPECT_EQ(reference->rotation(), 1.0);
  }
}

// A factor may not be zero or nearly so (1e-16), nor huge in either direction (1e99, -2e99). One
// bad factor refuses the whole scale, while negative factors of ordinary size are accepted as
// mirrors.
TEST_F(BlockReferenceTest, ScaleFactorsAreChecked) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  for (const OdGeScale3d& bad : {OdGeScale3d(0, 1, 1), OdGeScale3d(1, 1e-16, 1),
                                 OdGeScale3d(1, 1, 1e99), OdGeScale3d(1, -2e99, 1)}) {
    EXPECT_EQ(odTestCodeOf([&] { reference->setScaleFactors(bad); }), eInvalidInput);
  }
  // The reference still has its initial factors after the four refusals.
  EXPECT_EQ(reference->scaleFactors().sx, 1.0);
  reference->setScaleFactors(OdGeScale3d(-1, 2, 3));
  EXPECT_EQ(reference->scaleFactors().sy, 2.0);
}

TEST_F(BlockReferenceTest, NormalKeepsTheObjectCoordinates) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setPosition(OdGePoint3d(1, 2, 3));
  // The point stays (1, 2, 3) in object coordinates while the axes turn under it: for a normal
  // along -z, x and z are reversed, so in the world it moves to (-1, 2, -3).
  reference->setNormal(OdGeVector3d(0, 0, -1));
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(-1, 2, -3)));
  // The length does not matter, as the normal is stored as a unit vector. Turning back to +z also
  // restores the world position.
  reference->setNormal(OdGeVector3d(0, 0, 4));
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_EQ(reference->normal(), OdGeVector3d::kZAxis);
  // A zero vector is refused and changes nothing.
  EXPECT_EQ(odTestCodeOf([&] { reference->setNormal(OdGeVector3d(0, 0, 0)); }), eInvalidInput);
  EXPECT_EQ(reference->normal(), OdGeVector3d::kZAxis);
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(1, 2, 3)));
}

TEST_F(BlockReferenceTest, BlockTransformPlacesTheBlock) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setPosition(OdGePoint3d(10, 0, 0));
  reference->setScaleFactors(OdGeScale3d(2, 3, 4));
  reference->setRotation(kPi / 2);
  // Traced through the transform: scaling gives (2, 3, 4), the quarter turn gives (-3, 2, 4), and
  // the position moves that to (7, 2, 4). No block is set, so there is no base point to subtract.
  OdGePoint3d point(1, 1, 1);
  point.transformBy(reference->blockTransform());
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(10 - 3, 2, 4)));
  OdGeMatrix3d query;
  // For a reference, this query hands out the block transform itself.
  EXPECT_EQ(reference->subentityQuery20(query), eOk);
  EXPECT_TRUE(query.isEqualTo(reference->blockTransform()));
}

// A mirror is stored as a negative x factor. The mirror in y, (1, -1, 1), equals (-1, 1, 1)
// followed by a half turn, hence the rotation of π in the second row.
TEST_F(BlockReferenceTest, MirrorsNegateXAndKeepTheRotationPositive) {
  struct Row {
    OdGeScale3d mirror;
    double rotation;
  };
  for (const Row& row : {Row{OdGeScale3d(-1, 1, 1), 0.0}, Row{OdGeScale3d(1, -1, 1), kPi}}) {
    SCOPED_TRACE(row.rotation);
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    ASSERT_EQ(reference->transformBy(OdGeMatrix3d::scaling(row.mirror)), eOk);
    EXPECT_EQ(reference->scaleFactors().sx, -1.0);
    EXPECT_EQ(reference->scaleFactors().sy, 1.0);
    EXPECT_NEAR(reference->rotation(), row.rotation, 1e-12);
    // Catches a half turn stored as -π, which would place the block alike but break the range that
    // setRotation() keeps.
    EXPECT_GE(reference->rotation(), 0.0);
  }
  // Factors within 1e-8 of 1 after a transform are exactly 1.
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // The factor 1 + 1e-9 is closer to 1 than 1e-8, so it is snapped. This keeps repeated transforms
  // from leaving factors just beside 1.
  ASSERT_EQ(reference->transformBy(OdGeMatrix3d::scaling(1.0 + 1e-9)), eOk);
  EXPECT_EQ(reference->scaleFactors().sx, 1.0);
  EXPECT_EQ(reference->scaleFactors().sz, 1.0);
  // Factors that differ in size are refused with a returned code. The mirrors above pass because
  // their factors differ in sign alone.
  EXPECT_EQ(reference->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
}

// Holds transformBy(), setBlockTransform() and getTransformedCopy() against plain matrix
// multiplication for random placements. They work out scale, rotation and normal from a matrix, so
// an error in one of them shows as a different block transform.
TEST_F(BlockReferenceTest, TransformAgreesWithSetBlockTransform) {
  // A fixed seed, so a failing round can be run again with the same numbers.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setPosition(OdGePoint3d(unit(random) * 10, unit(random) * 10, unit(random) * 10));
    // Three different sizes and a negative y, so a swap of axes or a lost mirror changes the
    // result.
    reference->setScaleFactors(OdGeScale3d(1.5, -0.5, 2.0));
    reference->setRotation(unit(random) * 4);
    // z is fixed at 1, so the vector cannot have zero length, which setNormal() would refuse.
    reference->setNormal(OdGeVector3d(unit(random), unit(random), 1.0));
    OdGeVector3d axis(unit(random), unit(random), unit(random));
    if (axis.isZeroLength())
      axis = OdGeVector3d::kZAxis;
    // A rotation times a uniform scaling between 1 and 2: the kind of transform a reference can
    // take without skew.
    OdGeMatrix3d transform = OdGeMatrix3d::rotation(unit(random) * 3, axis) *
                             OdGeMatrix3d::scaling(1.0 + std::fabs(unit(random)));
    // Odd rounds add a mirror in y, so both orientations are covered.
    if (round % 2)
      transform = transform * OdGeMatrix3d::scaling(OdGeScale3d(1, -1, 1));
    transform.setTranslation(OdGeVector3d(unit(random), unit(random), unit(random)) * 5);
    // Worked out before transformBy(), which changes the placement that it is built from.
    const OdGeMatrix3d expected = transform * reference->blockTransform();
    ASSERT_EQ(reference->transformBy(transform), eOk);
    EXPECT_TRUE(reference->blockTransform().isEqualTo(expected, OdGeTol(1e-9)));

    const OdDbBlockReferencePtr second = OdDbBlockReference::createObject();
    // A second reference built from the matrix alone must give the same transform, even if its
    // scale and rotation are split up differently.
    ASSERT_EQ(second->setBlockTransform(reference->blockTransform()), eOk);
    EXPECT_TRUE(second->blockTransform().isEqualTo(expected, OdGeTol(1e-9)));
    OdDbEntityPtr copy;
    ASSERT_EQ(second->getTransformedCopy(OdGeMatrix3d::kIdentity, copy), eOk);
    // The identity must not rearrange the values, so here the stored placement is compared and not
    // just the transform.
    expectSamePlacement(OdDbBlockReference::cast(copy.get()).get(), second.get());
  }
}

TEST_F(BlockReferenceTest, SetBlockTransformRefusesSkew) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  OdGeMatrix3d skew;
  // Each point gains half its y in x. The x and y axes are then no longer at right angles, and no
  // mix of scale, rotation and normal can express that.
  skew(0, 1) = 0.5;
  EXPECT_EQ(reference->setBlockTransform(skew), eInvalidInput);
  OdDbEntityPtr copy;
  // The two refusals have different codes: eInvalidInput for skew, and the code for non-uniform
  // scaling when the axes stay square but the factors differ.
  EXPECT_EQ(reference->getTransformedCopy(skew, copy), eInvalidInput);
  EXPECT_EQ(reference->getTransformedCopy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1)), copy),
            eCannotTransformByNonUniformScalingMatrix);
  // A refused copy leaves the output pointer null, so a caller is not handed a half-made entity.
  EXPECT_TRUE(copy.isNull());
}

TEST_F(BlockReferenceTest, DecomposeBlockMatrix) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // Set ahead of the position, since a later setNormal() would move the point in the world.
  reference->setNormal(OdGeVector3d(0, 1, 0));
  reference->setPosition(OdGePoint3d(1, 2, 3));
  reference->setScaleFactors(OdGeScale3d(-2, 3, 4));
  reference->setRotation(1.25);
  OdGePoint3d position;
  OdGeScale3d scale;
  double rotation = 0.0;
  OdGeVector3d normal;
  // Takes the placement apart again from the matrix alone. The negative x factor has to come back
  // as such, not as a mirror in another axis.
  decomposeBlockMatrix(reference->blockTransform(), position, scale, rotation, normal);
  EXPECT_TRUE(position.isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_NEAR(scale.sx, -2.0, 1e-12);
  EXPECT_NEAR(scale.sz, 4.0, 1e-12);
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d(0, 1, 0)));
  // A negative X factor shows as the opposite direction.
  EXPECT_NEAR(std::remainder(rotation - 1.25, 2 * kPi), 0.0, 1e-12);
}

TEST_F(BlockReferenceTest, CopyAndOwnerSpaceNeedTheRightObjects) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // A null source and a source of another class have different codes, and both are thrown, whereas
  // the calls further down return theirs.
  EXPECT_EQ(odTestCodeOf([&] { reference->copyFromObject(nullptr); }), eNullObjectPointer);
  OdTestEntityDatabase drawing;
  const OdTestEntityPtr other = drawing.newEntity();
  EXPECT_EQ(odTestCodeOf([&] { reference->copyFromObject(other.get()); }), eWrongObjectType);
  // The pieces would go into the owner's space, and a loose reference has none.
  EXPECT_EQ(reference->explodeToOwnerSpace(), eObjectNotInDatabase);
  OdGePlane plane;
  OdInt32 planarity = 0;
  // Without a block there is no content to find a plane for. With a block of one line, the same
  // call succeeds in a later test.
  EXPECT_EQ(reference->getPlane(plane, planarity), eNotApplicable);
}

TEST_F(BlockReferenceTest, SubentityQueriesFollowTheNestingPath) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  OdDbSubentityPathArray paths;
  // The kinds of unusable nesting path are kept apart: no array gives eInvalidInput, an empty
  // array throws eInvalidIndex, and an array with a null id gives eNullObjectId.
  EXPECT_EQ(reference->subentityQuery17(OdDb::kEdgeSubentType, 1, OdGePoint3d(),
                                        OdGeMatrix3d::kIdentity, paths, nullptr),
            eInvalidInput);
  OdDbObjectIdArray nesting;
  EXPECT_EQ(odTestCodeOf([&] {
              reference->subentityQuery17(OdDb::kEdgeSubentType, 1, OdGePoint3d(),
                                          OdGeMatrix3d::kIdentity, paths, &nesting);
            }),
            eInvalidIndex);
  nesting.append(OdDbObjectId());
  EXPECT_EQ(reference->subentityQuery17(OdDb::kEdgeSubentType, 1, OdGePoint3d(),
                                        OdGeMatrix3d::kIdentity, paths, &nesting),
            eNullObjectId);
  OdGsMarkerArray markers;
  // The same holds for markers: an empty path is invalid input, while a path whose object id is
  // null gets as far as that id.
  EXPECT_EQ(reference->getGsMarkersAtSubentPath(OdDbSubentityPath(), markers), eInvalidInput);
  EXPECT_EQ(reference->getGsMarkersAtSubentPath(
                OdDbSubentityPath(nesting, OdDb::kNullSubentType, 3), markers),
            eNullObjectId);
}

// An entity may carry extended data of more than one decomposition application, and the search
// returns one of them by a fixed preference.
TEST(DecompositionMarker, FirstMarkerPresentWins) {
  const OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  EXPECT_TRUE(findDecompositionMarker(entity.get()).isNull());
  // The hatch marker is attached first and the text marker last. The text one is still returned,
  // so the order of attaching does not decide.
  for (const OdChar* application :
       {u"AcadNonAnnoHatchDecomposition", u"AcadAnnotativeMTextDecomposition"}) {
    // The application name is registered in the drawing before extended data is filed under it.
    drawing.database->newRegApp(application);
    // Extended data opens with group 1001, the application name, which says whom the groups after
    // it belong to.
    OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, application);
    chain->setNext(OdResBuf::newRbFromOdString(1000, u"AnnotativeData"));
    entity->setXData(chain);
  }
  const OdResBufPtr marker = findDecompositionMarker(entity.get());
  ASSERT_FALSE(marker.isNull());
  EXPECT_EQ(marker->getString(), OdString(u"AcadAnnotativeMTextDecomposition"));
}

// A reference with one context per annotation scale: 1:1 as the default context, 1:2 with a
// placement of its own.
class BlockReferenceContextTest : public ::testing::Test {
protected:
  BlockReferenceContextTest() {
    // The classes must be registered before a scale or context data object is created, the base
    // context data before the class derived from it. The destructor undoes this in reverse.
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbBlkRefObjectContextData::rxInit();
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        drawing.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
    fullScale = addScale(u"1:1", 1.0);
    // One paper unit stands for two drawing units, so content shown at this scale is twice as
    // large in the drawing.
    halfScale = addScale(u"1:2", 2.0);
    reference->setDatabaseDefaults(drawing.database.get());
    OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference.get());
    // The chain is built by hand: the reference gets a manager, the manager a sub-manager for
    // annotation scales, and that one holds the data of each scale. The manager takes the
    // sub-manager made with new; the fixture does not delete it.
    impl->createContextDataManager();
    auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
    impl->contextDataManager()->addSubManager(contexts);
    contexts->addContextData(newData(fullScale, true, OdGePoint3d()).get());
    // The 1:2 data has its own position, so a test can tell from the position alone which context
    // was used.
    contexts->addContextData(newData(halfScale, false, OdGePoint3d(5, 0, 0)).get());
  }
  // Members are destroyed after this body, which would be too late: the reference and the drawing
  // hold objects of the classes about to be unregistered, so they are released by hand first.
  ~BlockReferenceContextTest() override {
    reference.release();
    drawing.database.release();
    OdDbBlkRefObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
  }

  OdDbAnnotationScalePtr addScale(const OdChar* name, double drawingUnits) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    // The scale has to be in the database first, because the context data refer to it by id.
    drawing.database->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  }

  // Makes loose context data for one scale. The position is given in object coordinates, which
  // equal world coordinates as long as the normal is +z.
  static OdDbBlkRefObjectContextDataPtr newData(const OdDbAnnotationScale* scale, bool isDefault,
                                                const OdGePoint3d& position) {
    const OdDbBlkRefObjectContextDataPtr data =
        OdDbBlkRefObjectContextData::cast(OdDbBlkRefObjectContextData::pseudoConstructor().get());
    data->setIsDefaultContext(isDefault);
    data->setAnnotationScaleId(scale->scaleId());
    data->setPositionInEcs(position);
    return data;
  }

  // Reads the data of a scale straight from the manager, whichever context is current, so tests
  // can see what a setter did to the others.
  OdDbBlkRefObjectContextDataPtr dataOf(const OdDbAnnotationScale* scale) const {
    OdDbContextDataManager* manager =
        OdDbBlockReferenceImpl::getImpl(reference.get())->contextDataManager();
    return OdDbBlkRefObjectContextData::cast(
        manager->findSubManager(OdString(kAnnotationScalesCollectionName))
            ->getContextData(scale)
            .get());
  }

  // The order counts: the scope comes up before the drawing, and the reference is created last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbAnnotationScaleCollection* collection = nullptr;
  OdDbAnnotationScalePtr fullScale;
  OdDbAnnotationScalePtr halfScale;
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
};

// With a scale current that is not the default, the getters and setters of the placement work on
// the data of that scale, and the entity's own fields stay as they are.
TEST_F(BlockReferenceContextTest, NonDefaultContextHoldsThePlacement) {
  ASSERT_EQ(collection->setCurrentContext(halfScale.get()), eOk);
  EXPECT_EQ(reference->position(), OdGePoint3d(5, 0, 0));
  reference->setPosition(OdGePoint3d(7, 0, 0));
  EXPECT_EQ(reference->position(), OdGePoint3d(7, 0, 0));
  // The origin, although position() now gives (7, 0, 0): the setter wrote to the context data
  // alone.
  EXPECT_EQ(OdDbBlockReferenceImpl::getImpl(reference.get())->m_position, OdGePoint3d());
  // No block is set, so the transform takes the origin to the position. It has to follow the
  // current context just as position() does.
  OdGePoint3d origin;
  origin.transformBy(reference->blockTransform());
  EXPECT_EQ(origin, OdGePoint3d(7, 0, 0));

  // The default context mirrors the entity's own values.
  ASSERT_EQ(collection->setCurrentContext(fullScale.get()), eOk);
  EXPECT_EQ(reference->position(), OdGePoint3d());
  // In the default context the setter writes twice, to the entity and to the data, so the two
  // agree.
  reference->setPosition(OdGePoint3d(1, 1, 0));
  EXPECT_EQ(reference->position(), OdGePoint3d(1, 1, 0));
  EXPECT_EQ(dataOf(fullScale.get())->positionInEcs(), OdGePoint3d(1, 1, 0));
}

// The factors given hold for the 1:1 context. For 1:2 they are multiplied by the ratio of the
// scales: 2 × 2 = 4.
TEST_F(BlockReferenceContextTest, ScaleFactorsReachEveryContext) {
  reference->setScaleFactors(OdGeScale3d(2, 2, 2));
  EXPECT_EQ(dataOf(fullScale.get())->scaleFactors().sx, 2.0);
  EXPECT_EQ(dataOf(halfScale.get())->scaleFactors().sx, 4.0);
  EXPECT_EQ(reference->scaleFactors().sx, 2.0);
}

// Current context data are null for a reference without a manager, even though the drawing has
// scales, and the setters and getters then use the entity's own fields.
TEST_F(BlockReferenceContextTest, WithoutContextsTheStoredValuesServe) {
  const OdDbBlockReferencePtr plain = OdDbBlockReference::createObject();
  plain->setDatabaseDefaults(drawing.database.get());
  plain->setPosition(OdGePoint3d(3, 0, 0));
  EXPECT_TRUE(
      OdDbBlockReferenceImpl::getImpl(plain.get())->getCurrentContextData(plain.get()).isNull());
  EXPECT_EQ(plain->position(), OdGePoint3d(3, 0, 0));
}

// A quarter turn followed by a move of 1 in x. The default position (0, 0, 0) goes to (1, 0, 0).
// The 1:2 position (5, 0, 0) turns to (0, 5, 0) and moves to (1, 5, 0), although that context is
// not current.
TEST_F(BlockReferenceContextTest, TransformMovesEveryContextLikeThePosition) {
  OdGeMatrix3d transform = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis);
  transform.setTranslation(OdGeVector3d(1, 0, 0));
  ASSERT_EQ(collection->setCurrentContext(fullScale.get()), eOk);
  ASSERT_EQ(reference->transformBy(transform), eOk);
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(dataOf(halfScale.get())->positionInEcs().isEqualTo(OdGePoint3d(1, 5, 0)));
  // The turn reaches the rotation of the other context too, not just its position.
  EXPECT_NEAR(dataOf(halfScale.get())->rotation(), kPi / 2, 1e-12);
  ASSERT_EQ(collection->setCurrentContext(halfScale.get()), eOk);
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(1, 5, 0)));
}

// References to a block "B" with base point (10, 0, 0) holding a line (10,0,0)-(12,0,0).
class BlockReferenceBlockTest : public ::testing::Test {
protected:
  BlockReferenceBlockTest() {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    // The base point lies off the origin and at the start of the line, so a transform that forgets
    // to subtract it is out by 10.
    block->setOrigin(OdGePoint3d(10, 0, 0));
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(10, 0, 0));
    line->setEndPoint(OdGePoint3d(12, 0, 0));
    block->appendEntity(line.get());
  }

  OdDbBlockReferencePtr insert() {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    // Appended before the block is set, so the reference has an id when it registers with its
    // block.
    space->appendEntity(reference.get());
    reference->setBlockTableRecord(blockId);
    return reference;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId blockId;
};

TEST_F(BlockReferenceBlockTest, BasePointMapsToThePosition) {
  const OdDbBlockReferencePtr reference = insert();
  // The reference stands at the origin, so the base point must land there.
  OdGePoint3d base(10, 0, 0);
  base.transformBy(reference->blockTransform());
  EXPECT_TRUE(base.isEqualTo(OdGePoint3d::kOrigin));

  reference->setNormal(OdGeVector3d(0, 1, 1));
  reference->setPosition(OdGePoint3d(1, 2, 3));
  reference->setScaleFactors(OdGeScale3d(2, 3, 4));
  reference->setRotation(0.75);
  const OdDbBlockReferencePtr second = insert();
  // The matrix has the base point folded into its translation. setBlockTransform() has to take it
  // out again, so `second` gets its block first, through insert().
  ASSERT_EQ(second->setBlockTransform(reference->blockTransform()), eOk);
  expectSamePlacement(second.get(), reference.get());
  // A mirror in Y comes back as a mirror in X turned by π: the same transform.
  reference->setScaleFactors(OdGeScale3d(2, -3, 4));
  ASSERT_EQ(second->setBlockTransform(reference->blockTransform()), eOk);
  // The size and the half turn are not checked one by one; the transforms are compared instead, as
  // the stored values differ.
  EXPECT_LT(second->scaleFactors().sx, 0.0);
  EXPECT_TRUE(second->blockTransform().isEqualTo(reference->blockTransform(), OdGeTol(1e-9)));

  OdGeExtents3d extents;
  const OdDbBlockReferencePtr plain = insert();
  // The line runs from the base point 2 units along x, so it ends up between (5, 5, 0) and (7, 5,
  // 0).
  plain->setPosition(OdGePoint3d(5, 5, 0));
  ASSERT_EQ(plain->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(5, 5, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(7, 5, 0)));
}

// References whose attributes have text to measure: the font module and a text style.
class BlockReferenceAttributeExtentsTest : public BlockReferenceBlockTest {
protected:
  BlockReferenceAttributeExtentsTest() {
    // By now the member `files` has put the file services in place, since members are initialised
    // before the constructor body runs.
    odInitFontModule();
    styleId = drawing.addTextStyleTable();
  }
  ~BlockReferenceAttributeExtentsTest() override { odUninitFontModule(); }

  void addAttribute(OdDbBlockReference* reference, const OdGePoint3d& position) {
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setDatabaseDefaults(drawing.database.get());
    // Style, text and height together give the attribute something to measure.
    attribute->setTextStyle(styleId);
    attribute->setTextString(u"TAG");
    attribute->setHeight(1.0);
    attribute->setPosition(position);
    // Appended last, when the attribute is complete.
    reference->appendAttribute(attribute.get());
  }

  static ExSystemServices& fileServices() {
    // Created on first use and kept until the program ends, so the services outlive the fixtures
    // that point to them.
    static ExSystemServices services;
    return services;
  }
  OdTestServicesScope files{&fileServices()};
  OdDbObjectId styleId;
};

// The extents take in the attributes, also where the block has nothing to measure.
TEST_F(BlockReferenceAttributeExtentsTest, AttributesJoinTheExtents) {
  const OdDbBlockReferencePtr reference = insert();
  // Far to the right of the line, which covers 0 to 2 in x. The minimum then comes from the block
  // and the maximum from the text.
  addAttribute(reference.get(), OdGePoint3d(100, 0, 0));
  OdGeExtents3d extents;
  ASSERT_EQ(reference->getGeomExtents(extents), eOk);
  EXPECT_NEAR(extents.minPoint().x, 0.0, 1e-9);
  EXPECT_GT(extents.maxPoint().x, 101.0);
  EXPECT_GT(extents.maxPoint().y, 0.5);

  // A block without entities: only the attributes measure; without them 35.
  const OdDbBlockTableRecordPtr empty = OdDbBlockTableRecord::createObject();
  empty->setName(u"EMPTY");
  const OdDbObjectId emptyId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), empty.get());
  const OdDbBlockReferencePtr bare = insert();
  // Moves the reference from "B" to the empty block, so the line no longer counts.
  bare->setBlockTableRecord(emptyId);
  // Nothing to measure is a failure with its own code, not an empty box.
  EXPECT_EQ(bare->getGeomExtents(extents), eInvalidExtents);
  addAttribute(bare.get(), OdGePoint3d(-5, 2, 0));
  ASSERT_EQ(bare->getGeomExtents(extents), eOk);
  // With the attribute as the sole content, the box starts at its position and is not drawn out to
  // the reference at the origin.
  EXPECT_NEAR(extents.minPoint().x, -5.0, 1e-6);
  EXPECT_NEAR(extents.minPoint().y, 2.0, 1e-6);
  EXPECT_GT(extents.maxPoint().x, -4.0);
}

TEST_F(BlockReferenceBlockTest, UniformBlocksRefuseNonUniformScale) {
  // Marks the block as uniform. The temporary pointer closes the block at the end of the
  // statement, before the reference is made.
  OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())->setBlockScaling(1);
  const OdDbBlockReferencePtr reference = insert();
  // The setter throws its refusal, while setBlockTransform() below returns the same code.
  EXPECT_EQ(odTestCodeOf([&] { reference->setScaleFactors(OdGeScale3d(1, 2, 1)); }),
            eCannotTransformByNonUniformScalingMatrix);
  reference->setScaleFactors(OdGeScale3d(2, 2, 2));
  EXPECT_EQ(reference->scaleFactors().sy, 2.0);
  EXPECT_EQ(reference->setBlockTransform(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
}

TEST_F(BlockReferenceBlockTest, ReferencesJoinTheirBlocksList) {
  const OdDbBlockReferencePtr reference = insert();
  OdArray<OdDbObjectId> ids;
  // The list is already up to date while the reference is still open, because it was in the
  // database when it got its block.
  OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get())->getBlockReferenceIds(ids);
  ASSERT_EQ(ids.length(), 1u);
  EXPECT_EQ(ids[0], reference->objectId());
  OdGePlane plane;
  OdInt32 planarity = 0;
  EXPECT_EQ(reference->getPlane(plane, planarity), eOk);
  // A line alone does not fix one plane, yet the call succeeds and gives 1.
  EXPECT_EQ(planarity, 1);
}

std::vector<OdDbObjectId> attributeIds(const OdDbBlockReference* reference) {
  std::vector<OdDbObjectId> ids;
  // The iterator passes over erased attributes, so the result is the attributes still in use, in
  // list order.
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  return ids;
}

TEST_F(BlockReferenceBlockTest, AttributesAreOwnedAndClosedBySequenceEnd) {
  const OdDbBlockReferencePtr reference = insert();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference.get());
  // Asking for a SEQEND does nothing while the list is empty, so a reference without attributes
  // carries no extra object.
  impl->ensureSequenceEnd();
  EXPECT_TRUE(impl->sequenceEndId().isNull()); // no attributes, no SEQEND

  std::vector<OdDbObjectId> ids;
  for (int i = 0; i < 2; ++i) {
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    // The reference is in the database, so the attribute is added at once and its id comes back.
    // For a loose reference the id is null.
    ids.push_back(reference->appendAttribute(attribute.get()));
    ASSERT_FALSE(ids.back().isNull());
  }
  const OdDbObjectId sequenceEndId = impl->sequenceEndId();
  ASSERT_FALSE(impl->openSequenceEnd(OdDb::kForRead).isNull());
  EXPECT_EQ(sequenceEndId.openObjectOrThrow()->ownerId(), reference->objectId());
  EXPECT_EQ(attributeIds(reference.get()), ids);
  for (const OdDbObjectId& id : ids)
    EXPECT_EQ(id.openObjectOrThrow()->ownerId(), reference->objectId());

  // Only attributes are taken; erased ones are skipped; the SEQEND stays the same.
  const OdDbLinePtr line = OdDbLine::createObject();
  EXPECT_EQ(odTestCodeOf([&] { impl->appendEntity(line.get()); }), eIllegalEntityType);
  ids.front().openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(attributeIds(reference.get()), std::vector<OdDbObjectId>{ids.back()});
  // The SEQEND is made once. Appending a second attribute or erasing one does not replace it.
  EXPECT_EQ(impl->sequenceEndId(), sequenceEndId);
}

TEST_F(BlockReferenceBlockTest, AttributesFollowTheReferenceIntoTheDatabase) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  // Outside a database there is no id to give. The attribute is held by pointer until the
  // reference gets into a drawing.
  EXPECT_TRUE(reference->appendAttribute(attribute.get()).isNull());
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference.get());
  EXPECT_TRUE(impl->sequenceEndId().isNull());

  // Adding the reference brings its attributes along, makes the reference their owner and creates
  // the SEQEND, which it could not have before.
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(reference.get());
  EXPECT_EQ(attributeIds(reference.get()), std::vector<OdDbObjectId>{attribute->objectId()});
  EXPECT_EQ(attribute->ownerId(), reference->objectId());
  ASSERT_FALSE(impl->openSequenceEnd(OdDb::kForRead).isNull());
}

TEST_F(BlockReferenceBlockTest, AttributesGetTheirSequenceEndOnCloseAndAudit) {
  // Only the id is kept, so the reference is closed here and can be opened and closed at will
  // below.
  const OdDbObjectId referenceId = insert()->objectId();
  // Opens for write. Used as a temporary, the pointer closes the reference at the end of the
  // statement, and that close is what the test is about.
  const auto open = [&] {
    return OdDbBlockReference::cast(referenceId.openObjectOrThrow(OdDb::kForWrite).get());
  };
  const auto impl = [](const OdDbBlockReferencePtr& reference) {
    return OdDbBlockReferenceImpl::getImpl(reference.get());
  };
  // Without attributes a changed reference closes without a SEQEND and audits clean.
  open()->setRotation(1.0);
  {
    const OdDbBlockReferencePtr reference = open();
    EXPECT_TRUE(impl(reference)->sequenceEndId().isNull());
    OdTestAuditInfo audit;
    reference->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 0);
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    reference->appendAttribute(attribute.get());
    // Done through the implementation, as the last step before the block ends, so the close is
    // what has to notice the loss.
    impl(reference)->setSequenceEndId(OdDbObjectId()); // lost, as in a damaged drawing
  }
  // Closing after a change makes the SEQEND again.
  EXPECT_FALSE(impl(open())->sequenceEndId().isNull());

  // The entity's audit reaches the list: a missing SEQEND is reported, and made in fix mode.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const OdDbBlockReferencePtr reference = open();
    // Needed in both rounds: the close before each round has restored the SEQEND.
    impl(reference)->setSequenceEndId(OdDbObjectId());
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    reference->audit(&audit);
    // One error stands for the list as a whole; the two counts tell a report from a repair.
    EXPECT_EQ(audit.errorsFound(), 1);
    EXPECT_EQ(audit.errorsFixed(), fix ? 1 : 0);
    // Looked at while the reference is still open. Its close would make the SEQEND even without
    // fix mode and hide the difference.
    EXPECT_EQ(impl(reference)->openSequenceEnd(OdDb::kForRead).isNull(), !fix);
  }
}

// The reference list of a block must hold each reference once. Joining can happen on the close, so
// the inner blocks below fix when that takes place.
TEST_F(BlockReferenceBlockTest, ReferencesJoinTheBlocksListOnceAndHandItOver) {
  // Opens the block anew for each call, so it reads the list as it is now and keeps no pointer
  // that would block a change.
  const auto referenceIds = [&] {
    OdArray<OdDbObjectId> ids;
    OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get())->getBlockReferenceIds(ids);
    return std::vector<OdDbObjectId>(ids.begin(), ids.end());
  };
  // A reference given its block before it is in the database joins the list on its close.
  OdDbObjectId id;
  {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    id = OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get())
             ->appendEntity(reference.get());
    // The reference is still open. Being in the database is not enough: it is entered in the list
    // when it closes.
    EXPECT_TRUE(referenceIds().empty());
  }
  EXPECT_EQ(referenceIds(), std::vector<OdDbObjectId>{id});
  // Changed and closed again, which runs the same step a second time. The reference must know that
  // it is in the list already.
  OdDbBlockReference::cast(id.openObjectOrThrow(OdDb::kForWrite).get())->setRotation(1.0);
  EXPECT_EQ(referenceIds(), std::vector<OdDbObjectId>{id}); // no second entry

  // A reference of the same block that takes the id keeps its place; a line gives it up.
  {
    const OdDbBlockReferencePtr replacement = OdDbBlockReference::createObject();
    replacement->setBlockTableRecord(blockId);
    // The replacement takes over the id. Its block is the same one, so the entry in the list still
    // holds and must be neither lost nor doubled.
    id.openObjectOrThrow(OdDb::kForWrite)->transferIdentityTo(replacement.get());
  }
  EXPECT_EQ(referenceIds(), std::vector<OdDbObjectId>{id});
  const OdDbLinePtr line = OdDbLine::createObject();
  // A line has no block, so the id must leave the list; otherwise the block would count a line
  // among its references.
  id.openObjectOrThrow(OdDb::kForWrite)->transferIdentityTo(line.get());
  EXPECT_TRUE(referenceIds().empty());
}

} // namespace
