// The module and the rebuild of aligned and rotated dimension blocks in a running engine: the
// extensions attached and taken off, the measurement, the entities in their order, identities
// kept across rebuilds, the layer rule, a failed layout keeping the old block.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"
#include "modules/recomputedimblock/base/OdDimRecomputor.h"
#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace recompute_test;

constexpr double kPi = std::numbers::pi;

std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Adds a dimension, lets its close build the block and then reads that block through the
// dimension's id. The helpers open things for the length of a call, and blockIds() gives the
// stored order on which the index-based checks depend. An edit takes effect when the pointer
// opened for writing is closed, so tests close it before they look at the block.
class LinearRecompute : public DrawingFixture {
protected:
  OdDbDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbDimension::cast(id.openObjectOrThrow(mode));
  }
  // The block's entities in their stored order.
  std::vector<OdDbObjectId> blockIds(const OdDbObjectId& dimensionId) {
    // Collects ids and not pointers, so two lists taken before and after a rebuild can be compared
    // and an erased entity can still be asked for.
    std::vector<OdDbObjectId> ids;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
        open(dimensionId)->dimBlockId().openObjectOrThrow(OdDb::kForRead));
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  std::vector<std::string> kinds(const OdDbObjectId& dimensionId) {
    std::vector<std::string> names;
    for (const OdDbObjectId& id : blockIds(dimensionId))
      names.push_back(narrow(id.openObjectOrThrow(OdDb::kForRead)->getRxClass()->name()));
    return names;
  }
  template <class T>
  std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& dimensionId) {
    std::vector<OdSmartPtr<T>> found;
    for (const OdDbObjectId& id : blockIds(dimensionId)) {
      OdSmartPtr<T> entity = T::cast(id.openObjectOrThrow(OdDb::kForRead).get());
      if (!entity.isNull())
        found.push_back(entity);
    }
    return found;
  }
};

// --- The module
// -----------------------------------------------------------------------------------

TEST(RecomputeModule, StartBeforeTheDimensionClassesIsRefused) {
  // Runs without the engine scope that the other tests use, so the dimension classes are not
  // registered yet.
  OdRxModule* module =
      OdRecomputeDimBlockModule::createModule(OdRecomputeDimBlockModule::kModuleName);
  // The module is a raw pointer that nobody has counted a reference on, so the test frees it with
  // deleteModule at the end. There is no uninitApp before that because initApp did not succeed.
  EXPECT_EQ(module->getReferenceCount(), 0);
  EXPECT_EQ(module->moduleName(), OdString(u"RecomputeDimBlock"));
  try {
    module->initApp();
    ADD_FAILURE() << "initApp without the database classes";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  module->deleteModule();
}

TEST(RecomputeModule, ExtensionsAttachInOrderAndLeaveAgainAcrossReloads) {
  // The second round starts a new engine after the first has been torn down, so anything left
  // registered from the first would show here.
  for (int round = 0; round < 2; ++round) {
    RecomputeEngineScope scope;
    // Built inside the scope because class descriptors exist just while their classes are
    // registered; the check after the unload sees a null one.
    struct Row {
      OdRxClass* dimensionClass;
      int typeCode; // -1: no recomputor yet
      const char* extensionClass;
    } const rows[] = {
        {OdDbAlignedDimension::classDescriptor(), 1, "OdDbAlignedDimRecomputePEImpl"},
        {OdDbRotatedDimension::classDescriptor(), 0, "OdDbRotatedDimRecomputePEImpl"},
        {OdDb2LineAngularDimension::classDescriptor(), 2, "OdDb2LineAngularDimRecomputePEImpl"},
        {OdDb3PointAngularDimension::classDescriptor(), 5, "OdDb3PointAngularDimRecomputePEImpl"},
        {OdDbRadialDimension::classDescriptor(), 4, "OdDbRadialDimRecomputePEImpl"},
        {OdDbDiametricDimension::classDescriptor(), 3, "OdDbDiametricDimRecomputePEImpl"},
        {OdDbOrdinateDimension::classDescriptor(), 6, "OdDbOrdinateDimRecomputePEImpl"},
        {OdDbArcDimension::classDescriptor(), 8, "OdDbArcDimRecomputePEImpl"},
        {OdDbRadialDimensionLarge::classDescriptor(), 9, "OdDbRadialDimLargeRecomputePEImpl"},
    };
    for (const Row& row : rows) {
      const OdDbDimensionRecomputePEPtr extension = OdDbDimensionRecomputePE::cast(
          row.dimensionClass->extensionFor(OdDbDimensionRecomputePE::classDescriptor()).get());
      ASSERT_FALSE(extension.isNull()) << narrow(row.dimensionClass->name());
      ASSERT_NE(extension->getRxClass(), nullptr);
      EXPECT_EQ(narrow(extension->getRxClass()->name()), row.extensionClass);
      OdSmartPtr<OdDimRecomputor> recomputor;
      // The extension creates the recomputor and hands it out through the reference. Its type code
      // then tells whether the right kind was attached to the dimension class.
      extension->createRecomputor(recomputor);
      if (row.typeCode < 0)
        EXPECT_TRUE(recomputor.isNull());
      else
        ASSERT_FALSE(recomputor.isNull()) << row.typeCode;
      if (!recomputor.isNull())
        EXPECT_EQ(recomputor->dimensionType(), row.typeCode);
    }
    // Asserted, since the checks after it have a meaning just when the module is really gone.
    ASSERT_TRUE(odrxGetDynamicLinker()->unloadModule(OdRecomputeDimBlockModule::kModuleName));
    for (const Row& row : rows)
      EXPECT_TRUE(
          row.dimensionClass->extensionFor(OdDbDimensionRecomputePE::classDescriptor()).isNull());
    EXPECT_EQ(OdDbAlignedDimRecomputePEImpl::classDescriptor(), nullptr) << "unregistered";
    // Loads the module again, so the scope ends in the state in which the round found it.
    odrxGetDynamicLinker()->loadModule(OdRecomputeDimBlockModule::kModuleName, false);
  }
}

// --- Measurement
// ----------------------------------------------------------------------------------

TEST_F(LinearRecompute, MeasuresAlongTheRotationOrBetweenThePoints) {
  // The points (0, 0) and (10, 5) tell the kinds apart: rotation 0 takes the x distance 10, a
  // quarter turn the y distance 5, and the aligned kind the full distance √125, about 11.18,
  // without using the rotation.
  struct Case {
    const char* name;
    bool aligned;
    double rotation;
    double expected;
  } const cases[] = {
      {"horizontal", false, 0.0, 10.0},
      {"vertical", false, kPi / 2.0, 5.0},
      {"aligned", true, 0.0, std::sqrt(125.0)},
  };
  for (const Case& c : cases) {
    OdDbObjectId id;
    if (c.aligned)
      id = add(newAligned(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0), OdGePoint3d(0, 8, 0)).get());
    else
      id = add(
          newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0), OdGePoint3d(0, 8, 0), c.rotation)
              .get());
    EXPECT_NEAR(open(id)->measurement(), c.expected, 1e-12) << c.name;
  }
  // DIMLFAC scales; a negative one in model space counts as 1.
  style(OdDb::kForWrite)->setDimlfac(-2.0);
  const OdDbObjectId negative =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0), OdGePoint3d(0, 8, 0)).get());
  EXPECT_NEAR(open(negative)->measurement(), 10.0, 1e-12);
}

// --- The block
// ------------------------------------------------------------------------------------

TEST_F(LinearRecompute, BlockHoldsLinesArrowsTextAndDefinitionPointsInOrder) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  // The style changes first and the dimension is edited after it. Each temporary pointer closes at
  // the end of its statement, so the rebuild on the dimension's close sees both the text height
  // and the arrow size.
  style(OdDb::kForWrite)->setDimtxt(5.0);
  open(id, OdDb::kForWrite)->setDimasz(5.0);
  EXPECT_EQ(kinds(id), (std::vector<std::string>{"AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine",
                                                 "AcDbSolid", "AcDbSolid", "AcDbMText", "AcDbPoint",
                                                 "AcDbPoint", "AcDbPoint"}));
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_EQ(lines.size(), 4u);
  // Extension lines: from DIMEXO off the points to DIMEXE beyond the dimension line.
  const OdDbDimensionPtr dimension = open(id);
  const double exo = dimension->dimexo();
  const double exe = dimension->dimexe();
  // The dimension line lies above the points, so the extension line starts DIMEXO up from y = 0
  // and ends DIMEXE past y = 20.
  EXPECT_TRUE(lines[0]->startPoint().isEqualTo(OdGePoint3d(0, exo, 0)));
  EXPECT_TRUE(lines[0]->endPoint().isEqualTo(OdGePoint3d(0, 20 + exe, 0)));
  EXPECT_TRUE(lines[1]->startPoint().isEqualTo(OdGePoint3d(100, exo, 0)));
  // The dimension line in two halves behind the arrowheads, broken at the text.
  EXPECT_TRUE(lines[2]->startPoint().isEqualTo(OdGePoint3d(5, 20, 0)));
  // Both halves start at the back of their arrowhead, 0 + 5 and 100 - 5, and run towards the text
  // at x = 50, so the second one goes from right to left.
  EXPECT_TRUE(lines[3]->startPoint().isEqualTo(OdGePoint3d(95, 20, 0)));
  EXPECT_LT(lines[2]->endPoint().x, 50.0);
  EXPECT_GT(lines[3]->endPoint().x, 50.0);
  // Arrowhead corners T + D·s ± P·s/6, T, T.
  const auto solids = entitiesOf<OdDbSolid>(id);
  ASSERT_EQ(solids.size(), 2u);
  OdGePoint3d corner;
  solids[0]->getPointAt(0, corner);
  // For the first arrowhead T is (0, 20), D is +x and P is +y: the back is at x = 5 and the half
  // width is 5/6.
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(5, 20 + 5.0 / 6.0, 0)));
  solids[0]->getPointAt(2, corner);
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(0, 20, 0)));
  solids[1]->getPointAt(0, corner);
  // D and P are both turned round for the second arrowhead, which gives 100 - 5 = 95 and 20 - 5/6.
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(95, 20 - 5.0 / 6.0, 0)));
  const auto texts = entitiesOf<OdDbMText>(id);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0]->location().isEqualTo(OdGePoint3d(50, 20, 0)));
  const auto points = entitiesOf<OdDbPoint>(id);
  ASSERT_EQ(points.size(), 3u);
  // The third point is where the dimension line meets the second extension line, not the location
  // (0, 20) that the test passed in.
  EXPECT_TRUE(points[2]->position().isEqualTo(OdGePoint3d(100, 20, 0)));
  for (const auto& point : points) {
    EXPECT_EQ(narrow(point->layer()), "Defpoints");
    // Colour 0 is ByBlock.
    EXPECT_EQ(point->colorIndex(), 0);
  }
}

TEST_F(LinearRecompute, RebuildsKeepHandlesAppendAndErase) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  const std::vector<OdDbObjectId> first = blockIds(id);
  ASSERT_EQ(first.size(), 10u);

  // The same count: every handle kept.
  OdDbRotatedDimension::cast(open(id, OdDb::kForWrite).get())
      ->setDimensionLineLocation(OdGePoint3d(0, 30, 0));
  EXPECT_EQ(blockIds(id), first);
  EXPECT_EQ(entitiesOf<OdDbLine>(id)[2]->startPoint().y, 30.0) << "rebuilt in place";

  // Fewer: the first ones keep their handles, the surplus is erased.
  open(id, OdDb::kForWrite)->setDimse1(true);
  const std::vector<OdDbObjectId> fewer = blockIds(id);
  ASSERT_EQ(fewer.size(), 9u);
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), first.begin()));
  EXPECT_TRUE(first[9].openObjectOrNull(OdDb::kForRead).isNull()) << "the surplus is erased";

  // More: appended after the kept ones.
  open(id, OdDb::kForWrite)->setDimse1(false);
  const std::vector<OdDbObjectId> more = blockIds(id);
  ASSERT_EQ(more.size(), 10u);
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), more.begin()));
  // The tenth entity gets a new id; the erased one is not brought back.
  EXPECT_NE(more[9], first[9]);
}

TEST_F(LinearRecompute, NewEntitiesTakeTheLayerExceptThePoints) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(u"L");
  const OdDbObjectId layerId =
      OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(layer.get());
  // Closes the layer before the dimension refers to it.
  layer.release();
  OdDbRotatedDimensionPtr dimension =
      newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0));
  // Set before the dimension joins the drawing, so the block's first build creates its entities
  // with this layer.
  dimension->setLayerId(layerId);
  const OdDbObjectId id = add(dimension.get());
  dimension.release();
  for (const OdDbObjectId& entityId : blockIds(id)) {
    const OdDbEntityPtr entity = OdDbEntity::cast(entityId.openObjectOrThrow(OdDb::kForRead));
    const bool point = !OdDbPoint::cast(entity.get()).isNull();
    EXPECT_EQ(narrow(entity->layer()), point ? "Defpoints" : "L");
  }
}

TEST_F(LinearRecompute, TicksReplaceArrowheadsAndSplitTextsFollowThePosition) {
  OdDbRotatedDimensionPtr dimension =
      newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0));
  // A tick size above zero replaces the arrowheads, which is why the block has no solids.
  dimension->setDimtsz(2.0);
  dimension->setDimtolj(0);
  dimension->setDimensionText(u"<>\\Xlower");
  const OdDbObjectId id = add(dimension.get());
  dimension.release();
  EXPECT_TRUE(entitiesOf<OdDbSolid>(id).empty());
  const auto lines = entitiesOf<OdDbLine>(id);
  // Two extension lines, the line, and two ticks of 2 × DIMTSZ / cos 45° at 45 degrees.
  int ticks = 0;
  for (const auto& line : lines) {
    const OdGeVector3d d = line->endPoint() - line->startPoint();
    // Equal x and y extents single out the ticks, since the other lines are horizontal or
    // vertical. The length check leaves out a line of no length, which would also pass the
    // comparison. The expected length is 4 / cos 45°, about 5.66.
    if (std::fabs(std::fabs(d.x) - std::fabs(d.y)) < 1e-9 && d.length() > 1e-9) {
      ++ticks;
      EXPECT_NEAR(d.length(), 2.0 * 2.0 / std::cos(kPi / 4.0), 1e-9);
    }
  }
  EXPECT_EQ(ticks, 2);
  auto texts = entitiesOf<OdDbMText>(id);
  ASSERT_EQ(texts.size(), 2u) << "split at its automatic position";
  // The part before the mark stands above the line and the part after it below.
  EXPECT_GT(texts[0]->location().y, texts[1]->location().y);
  EXPECT_EQ(narrow(texts[1]->contents()), "lower");

  // At a user position the parts join with a line break in one text.
  OdDbDimensionPtr edited = open(id, OdDb::kForWrite);
  edited->setTextPosition(OdGePoint3d(50, 40, 0));
  // Makes the dimension use the stored position; the position and this switch are set together
  // before the close that rebuilds the block.
  edited->useSetTextPosition();
  edited.release();
  texts = entitiesOf<OdDbMText>(id);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(narrow(texts[0]->contents()).find("\\Plower"), std::string::npos);
}

// A recomputor whose layout fails.
class FailingRecomputor : public OdDimRecomputor {
public:
  OdUInt8 dimensionType() const override { return 0; }
  void buildDimension(OdDbEntityPtrList&, OdDbDimStyleTableRecord*) override {
    throw OdError(eInvalidInput);
  }
  // 77 differs from the real 100, so a measurement left behind by the failed run would be noticed.
  void calculateMeasurement(OdDbDimStyleTableRecord*) override { measurement = 77.0; }
};
class FailingPE : public OdDbDimRecomputePEImpl {
public:
  void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) override {
    recomputor = OdRxObjectImpl<FailingRecomputor, OdDimRecomputor>::createObject();
  }
};

TEST_F(LinearRecompute, FailedLayoutKeepsBlockAndMeasurement) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  const std::vector<OdDbObjectId> before = blockIds(id);
  // Called directly and not attached to the dimension class, so it affects this one call and ends
  // with the test.
  OdStaticRxObject<FailingPE> failing;
  OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
  // The error thrown by the layout has to stop inside recomputeDimBlock and not reach the caller.
  EXPECT_NO_THROW(failing.recomputeDimBlock(dimension.get(), nullptr));
  // Read before the dimension is closed, so it shows what the failed call itself left behind.
  EXPECT_EQ(dimension->measurement(), 100.0);
  dimension.release();
  EXPECT_EQ(blockIds(id), before);
}

TEST_F(LinearRecompute, ZeroScaleLaysOutAtScaleOne) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  // Read before the scale changes. A scale of 0 taken literally would shrink DIMEXE to nothing and
  // end the line at 20; the expected end is 20 + exe.
  const double exe = open(id)->dimexe();
  OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
  dimension->setDimscale(0.0);
  const OdDbDimensionRecomputePEPtr extension = dimension->recomputePE();
  ASSERT_FALSE(extension.isNull());
  // Calls the extension itself, so the layout with scale 0 runs while the dimension is still open.
  extension->recomputeDimBlock(dimension.get(), nullptr);
  dimension.release();
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_FALSE(lines.empty());
  EXPECT_NEAR(lines[0]->endPoint().y, 20.0 + exe, 1e-12);
}

TEST_F(LinearRecompute, MeasurementAndTextWithoutTouchingTheBlock) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  const std::vector<OdDbObjectId> before = blockIds(id);
  OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
  dimension->setDimdec(1);
  dimension->setDimtolj(0);
  const OdDbDimensionRecomputePEPtr extension = dimension->recomputePE();
  OdString text;
  // Formats the value passed in, 12.34, and not the stored measurement of 100. DIMDEC 1 rounds it
  // to 12.3, and DIMTOLJ 0 keeps the alignment code off the front.
  extension->formatMeasurement(dimension.get(), text, 12.34, u"L=<>");
  EXPECT_EQ(narrow(text), "L=12.3");
  OdDbRotatedDimension::cast(dimension.get())->setSecondExtensionOrigin(OdGePoint3d(40, 0, 0));
  // Works from the points the open dimension holds at this moment, 0 and 40, without waiting for
  // the close.
  extension->updateMeasurement(dimension.get());
  EXPECT_NEAR(dimension->measurement(), 40.0, 1e-12);
  dimension.release();
}

TEST_F(LinearRecompute, FramesOutsideArrowsAndLeaders) {
  // Applies the caller's changes after the common sizes, so a test can override them, and closes
  // the dimension before it returns the id, so the block is ready to be read.
  const auto build = [&](const std::function<void(OdDbRotatedDimension*)>& set, double length) {
    OdDbRotatedDimensionPtr dimension =
        newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0), OdGePoint3d(0, 20, 0));
    dimension->setDimtxt(5.0);
    dimension->setDimasz(5.0);
    set(dimension.get());
    const OdDbObjectId id = add(dimension.get());
    dimension.release();
    return id;
  };
  const auto count = [&](const OdDbObjectId& id, const char* kind) {
    const std::vector<std::string> all = kinds(id);
    return std::count(all.begin(), all.end(), std::string(kind));
  };

  // A negative gap frames the text with four lines after it.
  const OdDbObjectId framed = build([](OdDbRotatedDimension* d) { d->setDimgap(-0.5); }, 100);
  EXPECT_EQ(kinds(framed),
            (std::vector<std::string>{"AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbSolid",
                                      "AcDbSolid", "AcDbMText", "AcDbLine", "AcDbLine", "AcDbLine",
                                      "AcDbLine", "AcDbPoint", "AcDbPoint", "AcDbPoint"}));

  // Too short for text and arrows: with DIMTOFL the line between the extension lines is drawn.
  const OdDbObjectId without = build([](OdDbRotatedDimension* d) { d->setDimtofl(false); }, 1);
  const OdDbObjectId with = build([](OdDbRotatedDimension* d) { d->setDimtofl(true); }, 1);
  EXPECT_EQ(count(with, "AcDbLine"), count(without, "AcDbLine") + 1);
  EXPECT_EQ(count(with, "AcDbSolid"), 2);
  for (const auto& solid : entitiesOf<OdDbSolid>(without)) {
    OdGePoint3d tip, back;
    solid->getPointAt(2, tip);
    solid->getPointAt(0, back);
    // Distances are taken from the middle at x = 0.5. Corner 2 is the tip and corner 0 the back;
    // an arrowhead outside has its back farther from the middle than its tip.
    EXPECT_GT(std::fabs(back.x - 0.5), std::fabs(tip.x - 0.5))
        << "the arrowheads sit outside the extension lines";
  }

  // A text moved far above with DIMTMOVE 1 gets a leader from the middle of the line.
  const OdDbObjectId led = build(
      [](OdDbRotatedDimension* d) {
        // The text is placed 40 units above the line and off its middle, so the leader has to join
        // two different x positions.
        d->setDimtmove(1);
        d->setTextPosition(OdGePoint3d(70, 60, 0));
        d->useSetTextPosition();
      },
      100);
  const auto lines = entitiesOf<OdDbLine>(led);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[1]->endPoint().isEqualTo(OdGePoint3d(50, 20, 0)));
  EXPECT_TRUE(lines[0]->endPoint().isEqualTo(lines[1]->startPoint()));
  EXPECT_GT(lines[0]->startPoint().y, 40.0);
}

TEST_F(LinearRecompute, JogCutsTheLineAndIsLeftOutNearAnEnd) {
  // A negative position stands for no jog, which gives the count to compare with.
  const auto lineCount = [&](double jogAt) {
    OdDbRotatedDimensionPtr dimension =
        newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0));
    dimension->setDimtxt(5.0);
    dimension->setDimasz(5.0);
    const OdDbObjectId id = add(dimension.get());
    dimension.release();
    if (jogAt >= 0.0) {
      // The local name hides the fixture's method, hence the this->. The pointer closes at the end
      // of the block, so the jog is built before the lines are counted.
      OdDbDimensionPtr open = this->open(id, OdDb::kForWrite);
      open->setJogPosition(OdGePoint3d(jogAt, 20, 0));
    }
    return entitiesOf<OdDbLine>(id).size();
  };
  const std::size_t plain = lineCount(-1.0);
  // 85 lies on the right half, between the text and the arrowhead's back at 95. The cut turns that
  // half into two lines and the zigzag adds three, four more in total.
  EXPECT_EQ(lineCount(85.0), plain + 4) << "the cut piece and three zigzag lines";
  // 98 falls within the 5 units of the arrowhead, where no line is left to cut.
  EXPECT_EQ(lineCount(98.0), plain) << "too near the end: no jog";
}

} // namespace
