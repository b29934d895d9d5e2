// The rebuild of two-line and three-point angular blocks in a running engine: the sector of the
// arc location, degenerate lines, the arc following a moved text, the arc under DIMTOFL, the
// definition points in their order and the angle texts.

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

constexpr double kPi = std::numbers::pi;

// Each character is cut to a char, so the result is exact only for ASCII. That is enough for the
// class names, layer names and dimension texts compared below.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// The angle is in degrees, counterclockwise from the x axis about the origin. The helpers below
// put the vertex at the origin too, so a result can be compared directly with points on the
// dimension arc.
OdGePoint3d polar(double r, double degrees) {
  const double a = degrees * kPi / 180.0;
  return OdGePoint3d(r * std::cos(a), r * std::sin(a), 0.0);
}

class AngularRecompute : public DrawingFixture {
protected:
  // A pointer used as a temporary, as in `open(id)->measurement()`, is released at the end of its
  // statement. One opened for writing has to leave its scope before the block is read.
  OdDbDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbDimension::cast(id.openObjectOrThrow(mode));
  }
  // The entities come in the block's own order, which the tests that index the points rely on.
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
  template <class T>
  std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& id) {
    std::vector<OdSmartPtr<T>> found;
    // The cast gives null for an entity of another class, so those are skipped and the block order
    // is kept among the rest.
    for (const OdDbEntityPtr& entity : entities(id))
      if (OdSmartPtr<T> typed = T::cast(entity.get()); !typed.isNull())
        found.push_back(typed);
    return found;
  }
  // Two lines from the origin at 0 and `degrees`, each 10 long.
  OdDbObjectId addTwoLine(double degrees, const OdGePoint3d& arc) {
    const OdDb2LineAngularDimensionPtr dimension = OdDb2LineAngularDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setFirstLineStart(OdGePoint3d(0, 0, 0));
    dimension->setFirstLineEnd(polar(10, 0));
    dimension->setSecondLineStart(OdGePoint3d(0, 0, 0));
    dimension->setSecondLineEnd(polar(10, degrees));
    dimension->setArcLocation(arc);
    // The local pointer is released on return, so the caller gets the id of a closed dimension
    // whose block is already built.
    return add(dimension.get());
  }
  OdDbObjectId addThreePoint(const OdGePoint3d& first, const OdGePoint3d& second,
                             const OdGePoint3d& arc) {
    const OdDb3PointAngularDimensionPtr dimension = OdDb3PointAngularDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setAngleVertex(OdGePoint3d(0, 0, 0));
    dimension->setFirstExtensionOrigin(first);
    dimension->setSecondExtensionOrigin(second);
    dimension->setArcLocation(arc);
    return add(dimension.get());
  }
};

TEST_F(AngularRecompute, TwoLineSectorFollowsTheArcLocation) {
  // Lines at 0 and 60 degrees, taken through the origin, make sectors of 60, 120, 60 and 120
  // degrees. An arc point at 120 falls between 60 and 180, so the angle is 120; one at 210 falls
  // between 180 and 240, so it is 60 again.
  struct Case {
    const char* name;
    double lines;
    OdGePoint3d arc;
    double angle;
    double arcMiddle; // degrees: the dimension arc passes here
  } const cases[] = {
      {"acute", 60, polar(5, 30), 60, 30},
      {"obtuse", 60, polar(5, 120), 120, 120},
      {"vertically opposite", 60, polar(5, 210), 60, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = addTwoLine(c.lines, c.arc);
    EXPECT_NEAR(open(id)->measurement(), c.angle * kPi / 180.0, 1e-12);
    const auto arcs = entitiesOf<OdDbArc>(id);
    ASSERT_FALSE(arcs.empty());
    bool through = false;
    for (const auto& arc : arcs) {
      EXPECT_NEAR(arc->radius(), 5.0, 1e-9);
      double at = c.arcMiddle * kPi / 180.0 - arc->startAngle();
      // `fmod` keeps the sign of its first argument, so two full turns are added first. An arc
      // starting at 330 degrees with its middle at 30 gives -300 + 720 = 420, hence 60 degrees
      // past the start.
      at = std::fmod(at + 4 * kPi, 2 * kPi);
      double sweep = std::fmod(arc->endAngle() - arc->startAngle() + 4 * kPi, 2 * kPi);
      // The text may break the arc around its middle, so a piece ending up to 0.3 radians (about
      // 17 degrees) short of it still counts, and one such piece is enough.
      through = through || (at <= sweep + 0.3);
    }
    EXPECT_TRUE(through) << "the arc spans the sector";
    EXPECT_EQ(entitiesOf<OdDbPoint>(id).size(), 5u);
  }
}

TEST_F(AngularRecompute, ZeroLengthLineGivesOnlyTheDefinitionPoints) {
  OdDb2LineAngularDimensionPtr dimension = OdDb2LineAngularDimension::createObject();
  dimension->setDatabaseDefaults(database.get());
  dimension->setDimensionStyle(database->getDIMSTYLE());
  // Both ends coincide, so the first line has no direction and no angle can be formed with the
  // second.
  dimension->setFirstLineStart(OdGePoint3d(1, 1, 0));
  dimension->setFirstLineEnd(OdGePoint3d(1, 1, 0));
  dimension->setSecondLineStart(OdGePoint3d(0, 0, 0));
  dimension->setSecondLineEnd(polar(10, 60));
  dimension->setArcLocation(polar(5, 30));
  const OdDbObjectId id = add(dimension.get());
  dimension.release(); // the close rebuilds
  EXPECT_EQ(kinds(id), std::vector<std::string>(5, "AcDbPoint"));
}

TEST_F(AngularRecompute, MovedTextCarriesTheArcAndTheArcPointStaysAway) {
  const OdDbObjectId id = addTwoLine(90, polar(5, 45));
  {
    OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setDimtmove(0);
    // The text moves from radius 5 to radius 8 and lies 10 degrees from the end of the 0 to 90
    // degree sector.
    dimension->setTextPosition(polar(8, 80));
    dimension->useSetTextPosition();
  }
  for (const auto& arc : entitiesOf<OdDbArc>(id))
    EXPECT_NEAR(arc->radius(), 8.0, 1e-9);
  // A third in from the end farther from the text.
  const OdGePoint3d location =
      OdDb2LineAngularDimension::cast(id.openObjectOrThrow())->arcLocation();
  // The text at 80 degrees is nearer the 90 degree end, so the third is counted from 0: 90 / 3 =
  // 30 degrees, on the new radius 8.
  EXPECT_LE(location.distanceTo(polar(8, 30)), 1e-9);
}

TEST_F(AngularRecompute, ArrowsOutsideDrawAnArcOnlyWithTofl) {
  for (const bool tofl : {false, true}) {
    SCOPED_TRACE(tofl ? "tofl" : "no tofl");
    const OdDbObjectId id = addThreePoint(polar(10, 0), polar(10, 20), polar(1, 10));
    {
      OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
      // At radius 1 a sector of 20 degrees has a chord of only about 0.35, so two arrowheads of
      // length 1 cannot fit between the extension lines.
      dimension->setDimasz(1.0);
      dimension->setDimtofl(tofl);
      dimension->setDimatfit(3);
    }
    // Outward arrowheads leave stubs beyond the extension lines; the arc between them only
    // with DIMTOFL, from end to end.
    const auto arcs = entitiesOf<OdDbArc>(id);
    int between = 0;
    for (const auto& arc : arcs)
      if (std::fabs(arc->startAngle()) < 1e-9 &&
          std::fabs(arc->endAngle() - 20.0 * kPi / 180.0) < 1e-9)
        ++between;
    EXPECT_EQ(between, tofl ? 1 : 0);
  }
}

TEST_F(AngularRecompute, ThreePointReflexSectorExchangesTheOrigins) {
  // The arc point at 225 degrees lies outside the quarter from 0 to 90, so the remaining 270
  // degrees are measured. Counterclockwise, that sector starts at the second origin, hence the
  // exchange checked below.
  const OdDbObjectId id = addThreePoint(polar(10, 0), polar(10, 90), polar(5, 225));
  EXPECT_NEAR(open(id)->measurement(), 1.5 * kPi, 1e-12);
  const auto points = entitiesOf<OdDbPoint>(id);
  // The vertex, the two origins and the arc point; the count must hold before the points are
  // indexed.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_LE(points[0]->position().distanceTo(OdGePoint3d(0, 0, 0)), 1e-9) << "the vertex";
  EXPECT_LE(points[1]->position().distanceTo(polar(10, 90)), 1e-9) << "exchanged origins";
  EXPECT_LE(points[2]->position().distanceTo(polar(10, 0)), 1e-9);
  for (const auto& point : points) {
    EXPECT_EQ(narrow(point->layer()), "Defpoints");
    // Colour index 0 is ByBlock.
    EXPECT_EQ(point->colorIndex(), 0);
  }
}

TEST_F(AngularRecompute, AngleTextsByUnitsAndUserText) {
  // All cases measure 45 degrees, which is 50 grads or 0.785 radians. The radian text 0.79 shows
  // that `adec` sets the precision, since the 4 places of `dec` would give 0.7854. In the user
  // texts `\X` becomes the paragraph break `\P`.
  struct Case {
    const char* name;
    OdInt16 units;
    OdInt16 adec;
    OdInt16 dec;
    const char* userText;
    const char* expected;
  } const cases[] = {
      {"decimal degrees", 0, 0, 4, "", "45%%d"},
      {"grads, trailing zeros suppressed", 2, 1, 4, "", "50g"},
      {"radians", 3, 2, 4, "", "0.79r"},
      {"placeholder", 0, 0, 4, "A=<>\\Xok", "A=\\A1;45%%d\\Pok"},
      {"user text", 0, 0, 4, "right\\Xangle", "right\\Pangle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = addThreePoint(polar(10, 0), polar(10, 45), polar(5, 20));
    {
      OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
      dimension->setDimaunit(c.units);
      dimension->setDimadec(c.adec);
      dimension->setDimdec(c.dec);
      // Suppresses trailing zeros, so one decimal place in grads gives 50g and not 50.0g.
      dimension->setDimazin(2);
      dimension->setDimensionText(OdString(c.userText, 0));
    }
    const auto texts = entitiesOf<OdDbMText>(id);
    ASSERT_EQ(texts.size(), 1u);
    std::string contents = narrow(texts[0]->contents());
    // Searching back from position 0 matches only a leading alignment code. The one that the
    // placeholder case has after `A=` stays and is part of its expected text.
    if (contents.rfind("\\A1;", 0) == 0)
      contents = contents.substr(4);
    EXPECT_EQ(contents, c.expected);
  }
}

} // namespace
