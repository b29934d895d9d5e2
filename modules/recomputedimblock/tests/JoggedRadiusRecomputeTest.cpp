// The rebuild of jogged-radius dimension blocks: the "R" prefix, the dimension line from the
// displayed centre with its jog, the text on or beside the last piece, the flipped arrowhead's
// tail, and a curve point on the centre that leaves the old block in place.

#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace recompute_test;

std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Builds a dimension with addJogged() and reads the finished block back through its id. entities()
// keeps the stored order, on which the tests rely when they index lines and points; kinds() and
// entitiesOf() are views of the same list.
class JoggedRadiusRecompute : public DrawingFixture {
protected:
  OdDbRadialDimensionLargePtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbRadialDimensionLarge::cast(id.openObjectOrThrow(mode));
  }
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
    for (const OdDbEntityPtr& entity : entities(id))
      if (OdSmartPtr<T> typed = T::cast(entity.get()); !typed.isNull())
        found.push_back(typed);
    return found;
  }
  // Centre (0,0), curve point (100,0), displayed centre (20,5), jog through (50,2.5).
  OdDbObjectId addJogged(void (*setup)(OdDbRadialDimensionLarge*) = nullptr) {
    // The pointer goes out of scope on return, so the caller gets the id of a dimension that is
    // closed and whose block is built.
    const OdDbRadialDimensionLargePtr dimension = OdDbRadialDimensionLarge::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setLargeRadiusCentre(OdGePoint3d(0, 0, 0));
    dimension->setCurvePoint(OdGePoint3d(100, 0, 0));
    dimension->setDisplayedCentre(OdGePoint3d(20, 5, 0));
    dimension->setJogLocation(OdGePoint3d(50, 2.5, 0));
    // Runs before the dimension joins the drawing, so the first build already uses the changed
    // values.
    if (setup)
      setup(dimension.get());
    return add(dimension.get());
  }
};

TEST_F(JoggedRadiusRecompute, PrefixUnlessThePlaceholderIsThere) {
  struct Case {
    const char* text;
    const char* contents;
  } const cases[] = {
      {"", "\\A1;R100.0000"},
      {"<> mm", "\\A1;100.0000 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // addJogged takes a plain function pointer, to which only a lambda without captures converts.
    // A static variable can be used without capture, and it must be assigned before the call that
    // runs the lambda.
    static const char* userText;
    userText = c.text;
    const OdDbObjectId id =
        addJogged([](OdDbRadialDimensionLarge* d) { d->setDimensionText(OdString(userText, 0)); });
    // Measured from the true centre (0, 0). From the displayed centre (20, 5) the distance would
    // be about 80.16.
    EXPECT_NEAR(open(id)->measurement(), 100.0, 1e-12);
    EXPECT_EQ(narrow(entitiesOf<OdDbMText>(id).front()->contents()), c.contents);
  }
}

TEST_F(JoggedRadiusRecompute, LineFromTheDisplayedCentreJogAndBrokenLastPiece) {
  const OdDbObjectId id = addJogged();
  // The four lines are the piece at the displayed centre, the jog and the two halves of the last
  // piece; the arrowhead, the text and the three definition points follow.
  EXPECT_EQ(kinds(id),
            (std::vector<std::string>{"AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbSolid",
                                      "AcDbMText", "AcDbPoint", "AcDbPoint", "AcDbPoint"}));
  const auto lines = entitiesOf<OdDbLine>(id);
  // Parallel to the radius from the displayed centre to the jog corner.
  EXPECT_TRUE(lines[0]->startPoint().isEqualTo(OdGePoint3d(20, 5, 0)));
  // The radius runs along the x axis, so the first piece keeps the displayed centre's y of 5 up to
  // the corner.
  EXPECT_NEAR(lines[0]->endPoint().y, 5.0, 1e-9);
  // The jog (45 degrees) joins the corner on the curve point's line.
  EXPECT_NEAR(lines[1]->startPoint().y, 0.0, 1e-9);
  // The jog is stored from the curve point's side back to the first piece. It drops from y = 5 to
  // y = 0, so at 45 degrees it also covers 5 units in x.
  EXPECT_TRUE(lines[1]->endPoint().isEqualTo(lines[0]->endPoint()));
  const OdGeVector3d jog = lines[1]->endPoint() - lines[1]->startPoint();
  EXPECT_NEAR(std::fabs(jog.x), std::fabs(jog.y), 1e-9);
  // The last piece is broken at the text, which sits on it midway.
  const double asz = open(id)->dimasz();
  // The last half stops at the back of the arrowhead, one DIMASZ short of the curve point at x =
  // 100.
  EXPECT_TRUE(lines[3]->endPoint().isEqualTo(OdGePoint3d(100 - asz, 0, 0)));
  const OdDbMTextPtr text = entitiesOf<OdDbMText>(id).front();
  EXPECT_NEAR(text->location().y, 0.0, 1e-9);
  EXPECT_GT(text->location().x, lines[2]->endPoint().x);
  EXPECT_LT(text->location().x, lines[3]->startPoint().x);
  const auto points = entitiesOf<OdDbPoint>(id);
  EXPECT_TRUE(points[0]->position().isEqualTo(OdGePoint3d(100, 0, 0)));
  EXPECT_TRUE(points[1]->position().isEqualTo(OdGePoint3d(20, 5, 0)));
  EXPECT_TRUE(points[2]->position().isEqualTo(OdGePoint3d(50, 2.5, 0)));
}

TEST_F(JoggedRadiusRecompute, TextAboveLeavesTheLastPieceWhole) {
  const OdDbObjectId id = addJogged([](OdDbRadialDimensionLarge* d) {
    d->setDimtad(1);
    d->setDimtih(false);
  });
  // One line fewer than with the text on the line: the first piece, the jog and an unbroken last
  // piece.
  EXPECT_EQ(entitiesOf<OdDbLine>(id).size(), 3u);
  const OdDbMTextPtr text = entitiesOf<OdDbMText>(id).front();
  EXPECT_GT(text->location().y, open(id)->dimgap());
}

TEST_F(JoggedRadiusRecompute, FlippedArrowheadDrawsATailBeyondTheCurvePoint) {
  const OdDbObjectId id = addJogged([](OdDbRadialDimensionLarge* d) {
    // The arrowhead now fills x = 100 to 102.5 outside the curve, and the tail goes on by the same
    // length to 105. The last piece gains the room inside and reaches the curve point itself.
    d->setDimasz(2.5);
    d->setArrowFirstIsFlipped(true);
  });
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0]->startPoint().isEqualTo(OdGePoint3d(102.5, 0, 0)));
  EXPECT_TRUE(lines[0]->endPoint().isEqualTo(OdGePoint3d(105, 0, 0)));
  EXPECT_TRUE(lines.back()->endPoint().isEqualTo(OdGePoint3d(100, 0, 0)));
}

TEST_F(JoggedRadiusRecompute, CurvePointOnTheCentreKeepsTheOldBlock) {
  const OdDbObjectId id = addJogged();
  const std::vector<std::string> before = kinds(id);
  const double measured = open(id)->measurement();
  open(id, OdDb::kForWrite)->setCurvePoint(OdGePoint3d(0, 0, 0)); // the close rebuilds
  EXPECT_EQ(kinds(id), before);
  // Compared exactly, because the stored value has to be the untouched old one, 100, and not the
  // zero distance of the new points.
  EXPECT_EQ(open(id)->measurement(), measured);
}

} // namespace
