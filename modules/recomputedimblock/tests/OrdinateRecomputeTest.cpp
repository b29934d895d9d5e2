// The rebuild of ordinate dimension blocks: the measurement along X or Y of the horizontal frame,
// the leader with or without its dogleg, the text above the leader and a moved text.

#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace recompute_test;

// Keeps only the low byte of each character, so the result is exact for ASCII text such as class
// names and the plain digits and format codes compared here.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) {
  return a.distanceTo(b) <= tol;
}

// Tests build a dimension with addOrdinate, which hands back only its id, then read the results
// through that id. None of them asks for a rebuild: the block is expected to be current once the
// writing pointer has been released, so edits sit in an inner scope that ends before the first
// read.
class OrdinateRecompute : public DrawingFixture {
protected:
  OdDbOrdinateDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbOrdinateDimension::cast(id.openObjectOrThrow(mode));
  }
  // Returns the block's entities in iteration order. The helpers below keep that order, and the
  // tests rely on it when they index lines and points.
  std::vector<OdDbEntityPtr> entities(const OdDbObjectId& id) {
    std::vector<OdDbEntityPtr> found;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(open(id)->dimBlockId().openObjectOrThrow(OdDb::kForRead));
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      found.push_back(it->entity());
    return found;
  }
  std::vector<std::string> kinds(const OdDbObjectId& id) {
    std::vector<std::string> names;
    for (const OdDbEntityPtr& entity : entities(id))
      names.push_back(narrow(entity->getRxClass()->name()));
    return names;
  }
  // The cast yields null for entities of other classes, which are skipped, so index n means the
  // n-th entity of this type and not the n-th in the block.
  template <class T>
  std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& id) {
    std::vector<OdSmartPtr<T>> found;
    for (const OdDbEntityPtr& entity : entities(id))
      if (OdSmartPtr<T> typed = T::cast(entity.get()); !typed.isNull())
        found.push_back(typed);
    return found;
  }
  // The setup callback runs last, after the defaults, the style and the geometry, so its values
  // win, and before the dimension is added, so they already count in the first block. It is a
  // plain function pointer: a lambda passed here cannot capture.
  OdDbObjectId addOrdinate(const OdGePoint3d& feature, const OdGePoint3d& leaderEnd, bool xAxis,
                           void (*setup)(OdDbOrdinateDimension*) = nullptr) {
    const OdDbOrdinateDimensionPtr dimension = OdDbOrdinateDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    // With the origin at zero the expected measurement is simply a coordinate of the feature
    // point.
    dimension->setOrdinateOrigin(OdGePoint3d(0, 0, 0));
    dimension->setFeatureLocation(feature);
    dimension->setLeaderEnd(leaderEnd);
    if (xAxis)
      dimension->setMeasureXAxis();
    else
      dimension->setMeasureYAxis();
    if (setup)
      setup(dimension.get());
    return add(dimension.get());
  }
};

TEST_F(OrdinateRecompute, MeasuresAlongTheHorizontalFrame) {
  struct Case {
    const char* name;
    bool xAxis;
    double horizontal;
    double lfac;
    // Expected as a magnitude: for the feature (10, 5) the X axis of the turned frame gives -5,
    // listed as 5, and its Y axis gives 10. The factor multiplies the result, 10 × 2 = 20.
    double measurement;
  } const cases[] = {
      {"x", true, 0.0, 1.0, 10.0},
      {"y", false, 0.0, 1.0, 5.0},
      {"x scaled", true, 0.0, 2.0, 20.0},
      // The frame turned a quarter: X of the frame is -Y of the world.
      {"x in a turned frame", true, std::numbers::pi / 2.0, 1.0, 5.0},
      {"y in a turned frame", false, std::numbers::pi / 2.0, 1.0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = addOrdinate(OdGePoint3d(10, 5, 0), OdGePoint3d(14, 9, 0), c.xAxis);
    {
      // This pointer must be gone before the measurement is read, hence the scope around it.
      OdDbOrdinateDimensionPtr dimension = open(id, OdDb::kForWrite);
      dimension->setHorizontalRotation(c.horizontal);
      dimension->setDimlfac(c.lfac);
    }
    EXPECT_NEAR(open(id)->measurement(), c.measurement, 1e-12);
  }
}

TEST_F(OrdinateRecompute, LevelFeatureDrawsOneLineTextAndThreePoints) {
  // Feature and leader end share x = 10, so the leader is straight and needs no dogleg.
  const OdDbObjectId id = addOrdinate(OdGePoint3d(10, 5, 0), OdGePoint3d(10, 8, 0), true);
  EXPECT_EQ(kinds(id), (std::vector<std::string>{"AcDbLine", "AcDbMText", "AcDbPoint", "AcDbPoint",
                                                 "AcDbPoint"}));
  // The \A1; prefix is the MText code for centred vertical alignment; the value follows with four
  // decimals.
  EXPECT_EQ(narrow(entitiesOf<OdDbMText>(id).front()->contents()), "\\A1;10.0000");
  const auto lines = entitiesOf<OdDbLine>(id);
  const double exo = open(id)->dimexo();
  // The leader starts DIMEXO away from the feature, toward the leader end.
  EXPECT_TRUE(near(lines[0]->startPoint(), OdGePoint3d(10, 5 + exo, 0)));
  EXPECT_TRUE(near(lines[0]->endPoint(), OdGePoint3d(10, 8, 0)));
  const auto points = entitiesOf<OdDbPoint>(id);
  // The points come in a fixed order: feature, leader end, origin.
  EXPECT_TRUE(near(points[0]->position(), OdGePoint3d(10, 5, 0)));
  EXPECT_TRUE(near(points[1]->position(), OdGePoint3d(10, 8, 0)));
  EXPECT_TRUE(near(points[2]->position(), OdGePoint3d(0, 0, 0)));
  // The text reads along the leader, beyond its end.
  const OdDbMTextPtr text = entitiesOf<OdDbMText>(id).front();
  EXPECT_TRUE(text->direction().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_GT(text->location().y, 8.0);
  EXPECT_NEAR(text->location().x, 10.0, 1e-9);
}

// The leader end is at y = 8 with an arrow size of 0.18. The far feature puts the dogleg's end at
// 8 - 0.72 = 7.28. For the feature at 7.5 that would fall behind it, so the end moves to 7.5 +
// 0.36 = 7.86, past the dogleg's other end at 7.64.
TEST_F(OrdinateRecompute, DoglegPointsAndThePullBackNearTheFeature) {
  struct Case {
    const char* name;
    OdGePoint3d feature;
    OdGePoint3d dogleg; // the feature end of the dogleg
  } const cases[] = {
      // Two arrow sizes from the leader end, then two more toward the feature.
      {"far feature", OdGePoint3d(10, 5, 0), OdGePoint3d(10, 8 - 4 * 0.18, 0)},
      // The feature 0.5 from the leader end: the dogleg ends two arrow sizes before it.
      {"near feature", OdGePoint3d(10, 7.5, 0), OdGePoint3d(10, 7.5 + 2 * 0.18, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = addOrdinate(c.feature, OdGePoint3d(12, 8, 0), true);
    const auto lines = entitiesOf<OdDbLine>(id);
    // Stops here on a wrong count, since the checks below index three lines.
    ASSERT_EQ(lines.size(), 3u);
    const double exo = open(id)->dimexo();
    EXPECT_TRUE(near(lines[0]->startPoint(), c.feature + OdGeVector3d(0, exo, 0)));
    EXPECT_TRUE(near(lines[0]->endPoint(), c.dogleg));
    EXPECT_TRUE(near(lines[1]->startPoint(), c.dogleg));
    EXPECT_TRUE(near(lines[1]->endPoint(), OdGePoint3d(12, 8 - 2 * 0.18, 0)));
    EXPECT_TRUE(near(lines[2]->endPoint(), OdGePoint3d(12, 8, 0)));
  }
}

TEST_F(OrdinateRecompute, TextAboveTheLeaderAndTheLeaderRunsUnderIt) {
  const OdDbObjectId id = addOrdinate(OdGePoint3d(5, 3, 0), OdGePoint3d(9, 3, 0), false,
                                      [](OdDbOrdinateDimension* d) { d->setDimtad(1); });
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_EQ(lines.size(), 1u);
  const OdDbMTextPtr text = entitiesOf<OdDbMText>(id).front();
  const double gap = open(id)->dimgap();
  // The text is centred a half width plus the gap beyond the leader end, and above the line.
  const double halfWidth = text->location().x - 9.0 - gap;
  EXPECT_GT(halfWidth, 0.0);
  EXPECT_GT(text->location().y, 3.0);
  // The text centre is at 9 + gap + halfWidth, so this end is the text's far edge. With a half
  // width of 0.5 and a gap of 0.1 the centre is at 9.6 and the line ends at 10.1.
  EXPECT_NEAR(lines[0]->endPoint().x, 9.0 + 2.0 * halfWidth + gap, 1e-9);
  EXPECT_NEAR(lines[0]->endPoint().y, 3.0, 1e-12);
}

TEST_F(OrdinateRecompute, MovedTextTakesTheLeaderEndToItsNearEdge) {
  const OdDbObjectId id = addOrdinate(OdGePoint3d(5, 3, 0), OdGePoint3d(9, 3, 0), false);
  {
    OdDbOrdinateDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setTextPosition(OdGePoint3d(14, 3, 0));
    dimension->useSetTextPosition();
  }
  const OdDbOrdinateDimensionPtr dimension = open(id);
  // Read back from the dimension itself: the rebuild changes the stored leader end as well as the
  // drawn line.
  const OdGePoint3d end = dimension->leaderEnd();
  EXPECT_NEAR(end.y, 3.0, 1e-9);
  // Only bounds are checked, because the near edge depends on the text's width: beyond the old end
  // at 9, short of the text centre at 14.
  EXPECT_GT(end.x, 9.0);
  EXPECT_LT(end.x, 14.0);
  const OdDbMTextPtr text = entitiesOf<OdDbMText>(id).front();
  EXPECT_TRUE(near(text->location(), OdGePoint3d(14, 3, 0)));
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(near(lines[0]->endPoint(), end));
  // Point 1 marks the leader end, so it has to follow the move too.
  EXPECT_TRUE(near(entitiesOf<OdDbPoint>(id)[1]->position(), end));
}

} // namespace
