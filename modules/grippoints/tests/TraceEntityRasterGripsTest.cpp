// Grips of traces and solids, of entities without an extension of their own, of block references
// with attributes, of paper-space viewports, and of raster images and wipeouts.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewportDataForAbstractViewTabRec.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbAbstractViewportDataForDbViewport.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/entities/raster/OdDbRasterImageImpl.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks which grip, stretch and snap points entities report and how grip moves change them. The
// fixture registers the extra classes, then starts the grip points module, and takes both down in
// reverse, so the entities answer through the extensions that module supplies. A typical test
// builds an entity with known numbers, reads its points through small collecting helpers, moves
// grips by index and offset, and compares the geometry with a table row. A grip index is a
// position in the reported list, so the order of the points is part of what is tested.
std::vector<OdGePoint3d> gripsOf(const OdDbEntity* entity, OdResult expected = eOk) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getGripPoints(points), expected);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// Passes a zero marker, default pick and last points and identity matrices, so it suits modes that
// work from the entity alone. An empty result means the mode was accepted with eOk but has no
// points; another return code fails the test here.
std::vector<OdGePoint3d> snapsOf(const OdDbEntity* entity, OdDb::OsnapMode mode) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getOsnapPoints(mode, 0, OdGePoint3d(), OdGePoint3d(), OdGeMatrix3d::kIdentity,
                                   points, OdGeMatrix3d::kIdentity),
            eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// Points are compared index by index, since a grip's index is how it is later moved. The ASSERT on
// the size keeps the loop from reading past a shorter list, but it returns only from this helper,
// so the calling test runs on.
void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  const char* what, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[i].distanceTo(expected[i]) < tolerance)
        << what << " " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

// An empty list gives an empty array, which is how the tables express a move with no grip
// selected.
OdGeIntArray indicesOf(const std::vector<OdInt32>& values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

// The raster classes, the viewport, the camera and the view extensions of viewports and view
// records, registered before the module starts so that it attaches to them.
class ExtraClassesScope {
public:
  // Parents come before the classes derived from them: the view records name
  // OdDbAbstractViewTableRecord's descriptor as their parent, so that class has to be registered
  // by then. The view extension classes are likewise set up before the viewport and view record
  // extensions are attached.
  ExtraClassesScope() {
    OdDbImage::registerClass();
    OdDbRasterImage::registerClass();
    OdDbRasterImageDef::registerClass();
    OdDbWipeout::registerClass();
    OdAbstractViewPE::rxInit();
    OdDbAbstractViewportData::rxInit();
    m_viewport = odTestRegisterCoreClass(u"OdDbViewport", OdDbEntity::classDescriptor(),
                                         &OdDbViewport::pseudoConstructor);
    // A class made by odTestRegisterCoreClass has its descriptor set by hand; the member keeps the
    // same pointer so that the destructor can unregister it.
    OdDbViewport::setClassDescriptor(m_viewport);
    oddbRegisterViewportViewExtension();
    OdDbAbstractViewTableRecord::registerClass();
    m_viewRecord = odTestRegisterCoreClass(u"OdDbViewTableRecord",
                                           OdDbAbstractViewTableRecord::classDescriptor(),
                                           &OdDbViewTableRecord::pseudoConstructor);
    OdDbViewTableRecord::setClassDescriptor(m_viewRecord);
    m_viewportRecord = odTestRegisterCoreClass(u"OdDbViewportTableRecord",
                                               OdDbAbstractViewTableRecord::classDescriptor(),
                                               &OdDbViewportTableRecord::pseudoConstructor);
    OdDbViewportTableRecord::setClassDescriptor(m_viewportRecord);
    oddbAttachViewRecordExtensions();
    OdDbCamera::registerClass();
  }
  // Undoes the constructor in exact reverse, so a class is not removed while one derived from it,
  // or an extension attached to it, is still registered. The descriptors set by hand are reset to
  // null so that they do not go on pointing at a removed class.
  ~ExtraClassesScope() {
    OdDbCamera::unregisterClass();
    oddbDetachViewRecordExtensions();
    odrxUnregisterClass(m_viewportRecord);
    OdDbViewportTableRecord::setClassDescriptor(nullptr);
    odrxUnregisterClass(m_viewRecord);
    OdDbViewTableRecord::setClassDescriptor(nullptr);
    OdDbAbstractViewTableRecord::unregisterClass();
    oddbUnregisterViewportViewExtension();
    odrxUnregisterClass(m_viewport);
    OdDbViewport::setClassDescriptor(nullptr);
    OdDbAbstractViewportData::rxUninit();
    OdAbstractViewPE::rxUninit();
    OdDbWipeout::unregisterClass();
    OdDbRasterImageDef::unregisterClass();
    OdDbRasterImage::unregisterClass();
    OdDbImage::unregisterClass();
  }
  // A copy would unregister the same classes a second time when destroyed.
  ExtraClassesScope(const ExtraClassesScope&) = delete;
  ExtraClassesScope& operator=(const ExtraClassesScope&) = delete;

private:
  OdRxClass* m_viewport = nullptr;
  OdRxClass* m_viewRecord = nullptr;
  OdRxClass* m_viewportRecord = nullptr;
};

class GripsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  // Runs before the fixture's members are destroyed, so the module lets go of the classes while
  // they are still registered.
  void TearDown() override {
    module->uninitApp();
    module->deleteModule();
  }

  // Must stay declared before extra: members are built in this order and destroyed in the opposite
  // one, so the basic entity classes, whose descriptor extra uses as a parent, are there first and
  // outlive it.
  OdTestEntityScope scope;
  ExtraClassesScope extra;
  OdRxModule* module = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Traces and solids

using TraceSolidGrips = GripsFixture;

// Corners run in a zigzag, so 2 lies above 0 and 3 above 1, and not around the outline. The square
// lies in the XY plane, which makes Z the direction of the thickness.
template <class Entity>
OdSmartPtr<Entity> unitSquare(double thickness) {
  const OdSmartPtr<Entity> entity = Entity::createObject();
  entity->setPointAt(0, OdGePoint3d(0, 0, 0));
  entity->setPointAt(1, OdGePoint3d(1, 0, 0));
  entity->setPointAt(2, OdGePoint3d(0, 1, 0));
  entity->setPointAt(3, OdGePoint3d(1, 1, 0));
  entity->setThickness(thickness);
  return entity;
}

// Reads the four stored corners, not the grips, so the move of a top-face grip shows up in the
// base corner it belongs to.
template <class Entity>
std::vector<OdGePoint3d> cornersOf(const Entity& entity) {
  std::vector<OdGePoint3d> corners(4);
  for (OdUInt16 i = 0; i < 4; ++i)
    entity.getPointAt(i, corners[i]);
  return corners;
}

// Runs the same expectations for either class. Without thickness there are four grips; otherwise
// grip i + 4 is corner i raised by the thickness, so corner 2 at (0, 1, 0) with thickness 2 gives
// grip 6 at (0, 1, 2).
template <class Entity>
void checkFourCornerGrips() {
  const std::vector<OdGePoint3d> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  expectPoints(gripsOf(unitSquare<Entity>(0.0).get()), flat, "flat");
  // The array is replaced, not appended to; the top face lies along the normal.
  OdGePoint3dArray grips;
  // A stray point goes in first: if the call appended, the count would be 9 and not 8.
  grips.append(OdGePoint3d(9, 9, 9));
  EXPECT_EQ(unitSquare<Entity>(2.0)->getGripPoints(grips), eOk);
  expectPoints(
      std::vector<OdGePoint3d>(grips.begin(), grips.end()),
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}},
      "thick");
  // Snaps leave out the top face: even with thickness 2 only the four base corners are end points.
  expectPoints(snapsOf(unitSquare<Entity>(2.0).get(), OdDb::kOsnapEnd), flat, "end snaps");
  EXPECT_TRUE(snapsOf(unitSquare<Entity>(2.0).get(), OdDb::kOsnapMid).empty());

  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    std::vector<OdGePoint3d> corners;
  };
  // The offset is split into a part in the plane and a part along the normal. The in-plane part
  // moves the picked corners, a top-face index counting as the corner below it, and a corner
  // picked twice moves once. The normal part lifts all four corners, even with no index. In "both
  // parts", (1, 0, 1) on grip 3 raises the four corners to z = 1 and takes corner 3 alone from x =
  // 1 to x = 2.
  const Case cases[] = {
      {"top-face grip", {6}, {0.5, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {1, 1, 0}}},
      {"corner and the one above it",
       {0, 4},
       {-1, -1, 0},
       {{-1, -1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
      {"along the normal", {1}, {0, 0, 3}, {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {1, 1, 3}}},
      {"both parts", {3}, {1, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {2, 1, 1}}},
      {"normal part with no index",
       {},
       {0, 0, -1},
       {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {1, 1, -1}}},
  };
  // A fresh entity for each row keeps the moves from adding up.
  for (const Case& row : cases) {
    const OdSmartPtr<Entity> entity = unitSquare<Entity>(2.0);
    EXPECT_EQ(entity->moveGripPointsAt(indicesOf(row.indices), row.offset), eOk) << row.name;
    expectPoints(cornersOf(*entity), row.corners, row.name);
  }
}

TEST_F(TraceSolidGrips, FourCornersWithTheTopFaceAndTheirMoves) {
  checkFourCornerGrips<OdDbTrace>();
  checkFourCornerGrips<OdDbSolid>();
}

// Calls the trace extension directly, not through the solid's own class. The lambda drops the
// return value, so the refusal has to arrive as a thrown error.
TEST_F(TraceSolidGrips, AnotherClassIsRefused) {
  const OdStaticRxObject<OdDbTraceGripPointsPE> trace;
  const OdDbSolidPtr solid = unitSquare<OdDbSolid>(0.0);
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { trace.getGripPoints(solid.get(), points); }), eNotThatKindOfClass);
}

// ---------------------------------------------------------------------------------------------
// Entities, block references, viewports

using EntityBlockViewportCameraGrips = GripsFixture;

TEST_F(EntityBlockViewportCameraGrips, AnyOtherEntityHasTheCentreOfItsExtents) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(3, 4, 0));
  circle->setRadius(2.0);
  expectPoints(gripsOf(circle.get()), {{3, 4, 0}}, "circle");
  // No index means no move, whatever the offset. An index is not checked against the reported
  // grips: 7 names none of them, yet the whole circle shifts by (1, 1, 0).
  EXPECT_EQ(circle->moveGripPointsAt(OdGeIntArray(), {1, 1, 0}), eOk);
  EXPECT_EQ(circle->center(), OdGePoint3d(3, 4, 0));
  EXPECT_EQ(circle->moveGripPointsAt(indicesOf({7}), {1, 1, 0}), eOk);
  EXPECT_EQ(circle->center(), OdGePoint3d(4, 5, 0));
}

TEST_F(EntityBlockViewportCameraGrips, BlockReferenceOffersItsInsertionAndUnlockedAttributes) {
  OdTestEntityDatabase drawing;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  drawing.database->addObject(reference, drawing.modelSpaceId);
  reference->setPosition(OdGePoint3d(10, 0, 0));
  for (int i = 0; i < 3; ++i) {
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setPosition(OdGePoint3d(10, i + 1.0, 0));
    // The attributes stand at y = 1, 2 and 3 and the middle one is locked, so grip numbers and
    // attribute numbers part from grip 2 on.
    attribute->setPositionLocked(i == 1);
    reference->appendAttribute(attribute.get());
  }
  // Rereads the positions in iteration order, locked attributes included, so a move of one that
  // has no grip is seen as well.
  const auto attributePositions = [&] {
    std::vector<OdGePoint3d> positions;
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step())
      positions.push_back(OdDbAttribute::cast(it->entity().get())->position());
    return positions;
  };
  // The insertion point comes first, then the unlocked attributes in their order; (10, 2, 0) is
  // absent because its position is locked.
  expectPoints(gripsOf(reference.get()), {{10, 0, 0}, {10, 1, 0}, {10, 3, 0}}, "grips");

  // Grip 2 is the second unlocked attribute, the third of the reference.
  EXPECT_EQ(reference->moveGripPointsAt(indicesOf({2}), {1, 0, 0}), eOk);
  expectPoints(attributePositions(), {{10, 1, 0}, {10, 2, 0}, {11, 3, 0}}, "grip 2");
  EXPECT_EQ(reference->position(), OdGePoint3d(10, 0, 0));
  // Grip 0 carries every attribute, locked or not; grips past the unlocked ones do nothing.
  EXPECT_EQ(reference->moveGripPointsAt(indicesOf({0, 5}), {0, 0, 1}), eOk);
  EXPECT_EQ(reference->position(), OdGePoint3d(10, 0, 1));
  expectPoints(attributePositions(), {{10, 1, 1}, {10, 2, 1}, {11, 3, 1}}, "grip 0");
}

class ViewportGrips : public GripsFixture {
protected:
  // A 4 × 2 viewport centred at (5, 5) on a view of height 20 (5 model units per paper unit).
  static OdDbViewportPtr viewport() {
    const OdDbViewportPtr result = OdDbViewport::createObject();
    result->setCenterPoint(OdGePoint3d(5, 5, 0));
    result->setWidth(4.0);
    result->setHeight(2.0);
    // A view height of 10 over a paper height of 2 gives the scale of 5 model units per paper
    // unit.
    result->setViewHeight(10.0);
    result->setViewTarget(OdGePoint3d(100, 50, 0));
    return result;
  }
  // The model point seen at a paper point.
  static OdGePoint3d modelAt(const OdDbViewport* viewport, const OdGePoint3d& paper) {
    // Maps paper to model independently of the grip code: the offset from the viewport centre is
    // multiplied by view height over paper height and laid along the view's right and up axes from
    // the target. Right is up × direction, with direction pointing from the target to the eye.
    // Paper (3, 4) lies (-2, -1) from the centre (5, 5), so at scale 5 it shows the point 10 left
    // of the target and 5 below it.
    const OdAbstractViewPEPtr view = OdAbstractViewPE::castChecked(viewport);
    const OdGeVector3d up = view->upVector(viewport);
    const OdGeVector3d x = up.crossProduct(view->direction(viewport)).normal();
    const double scale = view->fieldHeight(viewport) / viewport->height();
    const OdGeVector3d fromCentre = paper - viewport->centerPoint();
    return view->target(viewport) + x * (fromCentre.x * scale) + up * (fromCentre.y * scale);
  }
};

TEST_F(ViewportGrips, CornersResizeTheViewportWithTheModelKeptOnTheSheet) {
  // Corners run anticlockwise from the lower left, so grips 1 and 2 share the right edge.
  expectPoints(gripsOf(viewport().get()), {{3, 4, 0}, {7, 4, 0}, {7, 6, 0}, {3, 6, 0}}, "grips");
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    OdGePoint3d center;
    double width;
    double height;
  };
  // An edge moves once even when both its corners are picked, and edges that cross are put back in
  // order. In the third row the left edge goes from 3 to 9, past the right one at 7, and the
  // bottom from 4 to 7, past the top at 6. That leaves 7 to 9 by 6 to 7: centre (8, 6.5), size 2
  // by 1. Indices such as 4 and -1 are ignored with eOk.
  const Case cases[] = {
      {"upper right grows", {2}, {1, 1, 0}, {5.5, 5.5, 0}, 5.0, 3.0},
      {"right edge once", {1, 2}, {1, 0, 0}, {5.5, 5, 0}, 5.0, 2.0},
      {"lower left past upper right", {0}, {6, 3, 0}, {8, 6.5, 0}, 2.0, 1.0},
      {"not a grip", {4, -1}, {1, 1, 0}, {5, 5, 0}, 4.0, 2.0},
  };
  for (const Case& row : cases) {
    const OdDbViewportPtr vp = viewport();
    // The old lower-left corner serves as the probe. It may lie outside the moved viewport, as in
    // the third row, which does no harm because modelAt extends the mapping beyond the border.
    const OdGePoint3d fixedPaper(3, 4, 0);
    const OdGePoint3d fixedModel = modelAt(vp.get(), fixedPaper);
    // Taken before the move: 10 / 2.0 = 5. In the first row the paper height grows to 3, so the
    // view height has to follow to 15 for the ratio to hold.
    const double scale = OdAbstractViewPE::castChecked(vp.get())->fieldHeight(vp.get()) / 2.0;
    EXPECT_EQ(vp->moveGripPointsAt(indicesOf(row.indices), row.offset), eOk) << row.name;
    EXPECT_TRUE(vp->centerPoint().isEqualTo(row.center)) << row.name;
    EXPECT_NEAR(vp->width(), row.width, 1e-12) << row.name;
    EXPECT_NEAR(vp->height(), row.height, 1e-12) << row.name;
    // A model point keeps its place on the sheet (the scale stays).
    EXPECT_NEAR(OdAbstractViewPE::castChecked(vp.get())->fieldHeight(vp.get()) / vp->height(),
                scale, 1e-9)
        << row.name;
    EXPECT_TRUE(modelAt(vp.get(), fixedPaper).isEqualTo(fixedModel)) << row.name;
  }
}

TEST_F(ViewportGrips, PerspectiveAndNonRectangularViewports) {
  const OdDbViewportPtr vp = viewport();
  vp->setPerspectiveOn();
  const OdGePoint3d target = vp->viewTarget();
  // With perspective on, the target and view height stay put although the paper height goes from 2
  // to 4. The viewport now spans 3 to 9 by 4 to 8, so the later move of grip 3 by 6 brings the
  // left edge exactly onto the right one and asks for a width of zero.
  EXPECT_EQ(vp->moveGripPointsAt(indicesOf({2}), {2, 2, 0}), eOk);
  EXPECT_NEAR(vp->width(), 6.0, 1e-12);
  EXPECT_EQ(vp->viewTarget(), target);
  EXPECT_NEAR(vp->viewHeight(), 10.0, 1e-12);
  // Collapsing an edge is refused by the size setters.
  EXPECT_EQ(odTestCodeOf([&] { vp->moveGripPointsAt(indicesOf({3}), {6, 0, 0}); }), eInvalidInput);
}

// ---------------------------------------------------------------------------------------------
// Cameras

class CameraGrips : public GripsFixture {
protected:
  // A camera outside a database looking from (0, 0, 10) at (0, 0, 0), up along Y.
  static OdDbCameraPtr camera() {
    const OdDbCameraPtr result = OdDbCamera::createObject();
    const OdDbViewTableRecordPtr view = result->openView(OdDb::kForWrite);
    // setView takes the target and the direction towards the eye, so these values put the eye at z
    // = 10; the field is 4 wide and 3 high, and the last argument turns perspective on.
    OdAbstractViewPE::castChecked(view.get())
        ->setView(view.get(), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 10), OdGeVector3d::kYAxis,
                  4.0, 3.0, true);
    return result;
  }
  struct Aim {
    OdGePoint3d eye;
    OdGePoint3d target;
  };
  // The eye is worked out as the target plus the direction, so the length of the direction carries
  // the distance between them.
  static Aim aimOf(const OdDbCamera* entity) {
    const OdDbViewTableRecordPtr view = entity->openView(OdDb::kForRead);
    const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
    const OdGePoint3d target = viewPE->target(view.get());
    return {target + viewPE->direction(view.get()), target};
  }
};

TEST_F(CameraGrips, PositionMiddleAndTargetAimTheView) {
  // Grip 1 lies halfway between the eye at z = 10 and the target at z = 0.
  expectPoints(gripsOf(camera().get()), {{0, 0, 10}, {0, 0, 5}, {0, 0, 0}}, "grips");
  EXPECT_TRUE(snapsOf(camera().get(), OdDb::kOsnapEnd).empty());
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    OdGePoint3d eye;
    OdGePoint3d target;
  };
  const OdGeVector3d v(2, 1, 0);
  // Grip 0 moves the eye, grip 2 the target and grip 1 both; index 7, which is none of these, acts
  // as the target grip. Moving the eye onto the target would leave a direction of zero length, so
  // the last row returns eOk and the view stays as it was.
  const Case cases[] = {
      {"position", {0}, v, {2, 1, 10}, {0, 0, 0}},
      {"middle", {1}, v, {2, 1, 10}, {2, 1, 0}},
      {"target", {2}, v, {0, 0, 10}, {2, 1, 0}},
      {"not a grip moves the target", {7}, v, {0, 0, 10}, {2, 1, 0}},
      {"position and target", {0, 2}, v, {2, 1, 10}, {2, 1, 0}},
      {"none", {}, v, {0, 0, 10}, {0, 0, 0}},
      {"position onto the target", {0}, {0, 0, -10}, {0, 0, 10}, {0, 0, 0}},
  };
  for (const Case& row : cases) {
    const OdDbCameraPtr entity = camera();
    EXPECT_EQ(entity->moveGripPointsAt(indicesOf(row.indices), row.offset), eOk) << row.name;
    const Aim aim = aimOf(entity.get());
    EXPECT_TRUE(aim.eye.isEqualTo(row.eye)) << row.name;
    EXPECT_TRUE(aim.target.isEqualTo(row.target)) << row.name;
    // The projection and field stay.
    const OdDbViewTableRecordPtr view = entity->openView(OdDb::kForRead);
    const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
    EXPECT_TRUE(viewPE->isPerspective(view.get())) << row.name;
    EXPECT_NEAR(viewPE->fieldHeight(view.get()), 3.0, 1e-12) << row.name;
  }
}

TEST_F(CameraGrips, CameraWithoutAViewAndAnotherClass) {
  // In a database without a view record: no grips, and grip moves change nothing.
  OdTestEntityDatabase drawing;
  const OdDbCameraPtr entity = OdDbCamera::createObject();
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(entity.get());
  // Once in this drawing the camera has no view to open, whereas one outside a database, as
  // camera() makes it, can open its view even for writing.
  EXPECT_TRUE(entity->openView(OdDb::kForRead).isNull());
  EXPECT_TRUE(gripsOf(entity.get()).empty());
  for (const OdInt32 index : {0, 1, 2})
    EXPECT_EQ(entity->moveGripPointsAt(indicesOf({index}), {1, 1, 1}), eOk);
  // The moves above must not create a view as a side effect.
  EXPECT_TRUE(entity->openView(OdDb::kForRead).isNull());

  const OdStaticRxObject<OdDbCameraGripPointsPE> extension;
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  OdGePoint3dArray points;
  // A circle is refused by the camera extension both when its grips are read and when they are
  // moved.
  EXPECT_EQ(odTestCodeOf([&] { extension.getGripPoints(circle.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { extension.moveGripPointsAt(circle.get(), indicesOf({0}), {}); }),
            eNotThatKindOfClass);
}

// ---------------------------------------------------------------------------------------------
// Raster images and wipeouts

using RasterPdfGrips = GripsFixture;

// A W × H pixel image, one unit a pixel, with its origin at (10, 20).
template <class Image = OdDbRasterImage>
OdSmartPtr<Image> image(double width, double height) {
  const OdSmartPtr<Image> result = Image::createObject();
  // The pixel size is written straight into the implementation object, as no image definition is
  // attached here.
  OdDbRasterImageImpl::getImpl(result.get())->m_size = OdGeVector2d(width, height);
  // U and V span the whole picture, not one pixel: a U as long as the width in pixels gives one
  // unit a pixel.
  EXPECT_TRUE(result->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(width, 0, 0),
                                     OdGeVector3d(0, height, 0)));
  return result;
}

// The origin corner and the two full edge vectors, whose lengths are the picture's width and
// height in drawing units.
struct Frame {
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
};
Frame frameOf(const OdDbRasterImage& image) {
  Frame frame;
  image.getOrientation(frame.origin, frame.u, frame.v);
  return frame;
}

TEST_F(RasterPdfGrips, UnclippedImageOffersItsCentreAndCorners) {
  const OdDbRasterImagePtr picture = image(200, 100);
  // The order is O, O + V, O + U + V, O + U. The grip list puts the centre in front, so grip n is
  // corner n - 1, while the stretch list has no centre and starts at the origin.
  const std::vector<OdGePoint3d> corners = {{10, 20, 0}, {10, 120, 0}, {210, 120, 0}, {210, 20, 0}};
  std::vector<OdGePoint3d> grips = {{110, 70, 0}};
  grips.insert(grips.end(), corners.begin(), corners.end());
  expectPoints(gripsOf(picture.get()), grips, "grips");
  OdGePoint3dArray stretch;
  EXPECT_EQ(picture->getStretchPoints(stretch), eOk);
  expectPoints(std::vector<OdGePoint3d>(stretch.begin(), stretch.end()), corners, "stretch");
  expectPoints(snapsOf(picture.get(), OdDb::kOsnapEnd), corners, "end snaps");
  expectPoints(snapsOf(picture.get(), OdDb::kOsnapCenter), {{110, 70, 0}}, "centre snap");
  EXPECT_TRUE(snapsOf(picture.get(), OdDb::kOsnapMid).empty());
}

TEST_F(RasterPdfGrips, CornerGripsRescaleAboutTheOppositeCorner) {
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    OdGePoint3d origin;
    double width;
    double height;
  };
  // The opposite corner stays fixed and the proportions hold. The drag is read as a shrink
  // fraction along U and along V, negative when outwards, and the smaller one sets a single
  // factor. Grip 3 by (20, 0) shrinks by -0.1 and 0, so the factor is 1.1 and the size 220 by 110.
  // Grip 1 by (300, 150) shrinks by 1.5 both ways; the factor -0.5 is folded to 0.5, giving 100 by
  // 50 up to the fixed corner (210, 120), hence the origin (110, 70).
  const Case cases[] = {
      {"grip 3 outwards", {3}, {20, 0, 0}, {10, 20, 0}, 220, 110},
      // The smaller shrink wins: 20 across against 40 up.
      {"grip 3 inwards", {3}, {-20, -20, 0}, {10, 20, 0}, 180, 90},
      // Dragged past the opposite corner: folded back, not mirrored.
      {"grip 1 past the far corner", {1}, {300, 150, 0}, {110, 70, 0}, 100, 50},
      {"grip 2 keeps O + U", {2}, {20, -10, 0}, {30, 20, 0}, 180, 90},
      // No shrink along V: the smaller shrink, none, wins.
      {"grip 2 across only", {2}, {20, 0, 0}, {10, 20, 0}, 200, 100},
      {"grip 4 keeps O + V", {4}, {0, -10, 0}, {10, 10, 0}, 220, 110},
      {"only the first index", {2, 0}, {20, -10, 0}, {30, 20, 0}, 180, 90},
      {"centre first translates", {0, 2}, {20, 0, 0}, {30, 20, 0}, 200, 100},
  };
  // With several indices the first alone decides: {2, 0} rescales as grip 2 does, while {0, 2}
  // shifts the picture by the full offset and keeps its size.
  for (const Case& row : cases) {
    const OdDbRasterImagePtr picture = image(200, 100);
    EXPECT_EQ(picture->moveGripPointsAt(indicesOf(row.indices), row.offset), eOk) << row.name;
    const Frame frame = frameOf(*picture);
    EXPECT_TRUE(frame.origin.isEqualTo(row.origin))
        << row.name << ": " << frame.origin.x << ", " << frame.origin.y;
    EXPECT_NEAR(frame.u.length(), row.width, 1e-9) << row.name;
    EXPECT_NEAR(frame.v.length(), row.height, 1e-9) << row.name;
  }
}

TEST_F(RasterPdfGrips, ClipVertexGripsReshapeTheBoundary) {
  // Two points make a rectangular clip from opposite corners, in pixels: 100 wide and 50 high
  // inside the 200 by 100 picture.
  const auto clipped = [](const OdDbRasterImagePtr& picture) {
    OdGePoint2dArray rectangle;
    rectangle.append(OdGePoint2d(20, 10));
    rectangle.append(OdGePoint2d(120, 60));
    picture->setClipBoundary(rectangle);
    picture->setDisplayOpt(OdDbRasterImage::kClip, true);
    return picture;
  };
  const OdDbRasterImagePtr picture = clipped(image(200, 100));
  OdGePoint3dArray outline;
  picture->getVertices(outline);
  // The outline is closed by repeating its first vertex, so four corners give five entries. The
  // ASSERT guards the indexing below.
  ASSERT_EQ(outline.length(), 5u);
  std::vector<OdGePoint3d> expected = {outline[0], outline[1], outline[2], outline[3]};
  OdGePoint3dArray stretch;
  EXPECT_EQ(picture->getStretchPoints(stretch), eOk);
  expectPoints(std::vector<OdGePoint3d>(stretch.begin(), stretch.end()), expected, "clip");
  // The centre and four clip corners; the closing repetition gets no grip.
  EXPECT_EQ(gripsOf(picture.get()).size(), 5u);

  // Vertex 1 and its closing repetition move together; the clip becomes a five-point polygon.
  EXPECT_EQ(picture->moveGripPointsAt(indicesOf({1}), {-5, 0, 0}), eOk);
  EXPECT_EQ(picture->clipBoundaryType(), OdDbRasterImage::kPoly);
  OdGePoint3dArray moved;
  picture->getVertices(moved);
  ASSERT_EQ(moved.length(), 5u);
  // Grip 0 is the centre, so grip 1 is vertex 0. Its repetition at index 4 has to follow, or the
  // outline would no longer close.
  EXPECT_TRUE(moved[0].isEqualTo(outline[0] + OdGeVector3d(-5, 0, 0)));
  EXPECT_TRUE(moved[4].isEqualTo(moved[0]));
  for (OdUInt32 i = 1; i < 4; ++i)
    EXPECT_TRUE(moved[i].isEqualTo(outline[i])) << i;

  // A grip past the last clip vertex (the closing repetition) is no grip: nothing changes.
  EXPECT_EQ(odTestCodeOf([&] {
              picture->moveGripPointsAt(indicesOf({5}), {1, 1, 0});
            }),
            eInvalidIndex);
  OdGePoint3dArray unchanged;
  picture->getVertices(unchanged);
  expectPoints(std::vector<OdGePoint3d>(unchanged.begin(), unchanged.end()),
               std::vector<OdGePoint3d>(moved.begin(), moved.end()), "index 5");

  // Dragged off the picture: clamped to its edge for an image, kept for a wipeout.
  const auto draggedFar = [&](const OdDbRasterImagePtr& entity) {
    // The vertex starts at x = 20 in pixels, and 500 units to the left take it to about -480. An
    // image brings that back to 0, while a wipeout leaves it, well below the bound of -400.
    EXPECT_EQ(entity->moveGripPointsAt(indicesOf({1}), {-500, 0, 0}), eOk);
    return entity->clipBoundary()[0].x;
  };
  EXPECT_EQ(draggedFar(clipped(image(200, 100))), 0.0);
  EXPECT_LT(draggedFar(clipped(image<OdDbWipeout>(200, 100))), -400.0);
}

} // namespace
