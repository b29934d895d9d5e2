// W2D drawables, attributes and information as database objects. Objects made by hand reach the
// importer's handlers through a file that read a stream whose units map logical coordinates
// one to one; streams written by the tests carry what only a reader can set (materialized
// colours, layers by number, nodes).

#include "modules/dwfimport/tests/DwfImportFixture.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <cmath>
#include <numbers>

using namespace dwfimport_test;
using lumdex::dwf::test::Offset;
using lumdex::dwf::test::W2dStreamWriter;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kIdentityUnits = "(Units '' ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))";

// The stream holds a header, units and an end, and no drawable, so a test that starts from it
// meets only the entities it makes by hand.
std::vector<std::uint8_t> identityStream() {
  W2dStreamWriter stream;
  stream.header().ascii(kIdentityUnits).endOfDwf();
  return stream.data();
}

// A test calls enterImportPass first, hands its objects to `file` through process(), then reads
// the results with made(). The handlers on `file` write into the block made current there, model
// space, so made() looks in the same block.
class W2dGeometry : public DwfImportFixture {
protected:
  // Imports a stream of identity units, then leaves the importer in its import pass with `file`
  // carrying its handlers.
  void enterImportPass() {
    // ASSERT_EQ returns from the function it stands in, so it needs one that returns void; this is
    // why the steps sit in a void method and not in a constructor or a helper with a result.
    ASSERT_EQ(importBytes(identityStream()), OdDwfImport::success);
    importer->tables().setCurrentLayout(database->getActiveLayoutId());
    importer->tables().setCurrentBlock(database->getModelSpaceId());
    // The const reference keeps the returned temporary alive to the end of the method. The three
    // streams below are built over its memory, so it must outlive them.
    const std::vector<std::uint8_t>& bytes = identityStream();
    DWFBufferInputStream extents(bytes.data(), bytes.size());
    // The extents pass (true) comes before the import pass (false), in the order a sheet is read.
    // Each pass has its own stream object over the same bytes, since reading moves a stream to its
    // end.
    importer->readW2dStream(extents, true, 297.0, 210.0, true);
    DWFBufferInputStream import(bytes.data(), bytes.size());
    importer->readW2dStream(import, false, 297.0, 210.0, true);
    DWFBufferInputStream handlers(bytes.data(), bytes.size());
    // Reading once more through `file` is what attaches the importer's handlers to it; a WT_File
    // that had read nothing would give process() no importer to reach.
    importer->readW2dObjects(&handlers, file);
    // Counted last, after each of the reads above, so that whatever they left in model space is
    // excluded from made().
    m_before = entitiesOf(database->getModelSpaceId()).size();
  }

  // The entities made since enterImportPass, in order.
  std::vector<OdDbEntityPtr> made() const {
    std::vector<OdDbEntityPtr> entities;
    const auto ids = entitiesOf(database->getModelSpaceId());
    // The first m_before ids are skipped, so index 0 of the result is the first entity a test
    // made. The tests rely on this order to match entities to their process() calls.
    for (std::size_t i = m_before; i < ids.size(); ++i)
      entities.push_back(OdDbEntity::cast(ids[i].openObjectOrThrow()));
    return entities;
  }

  std::vector<OdGePoint2d> verticesOf(const OdDbPolyline& polyline) const {
    // getPointAt writes through its second argument, so the vector is sized to the vertex count
    // before the loop.
    std::vector<OdGePoint2d> points(polyline.numVerts());
    for (OdUInt32 i = 0; i < polyline.numVerts(); ++i)
      polyline.getPointAt(i, points[i]);
    return points;
  }

  // Works for loops stored as vertices. The bulges are required by the call but dropped, so a
  // comparison of the result says nothing of curved sides. A loop made of curves is read through
  // the other getLoopAt overload, as in the filled ellipse test.
  std::vector<OdGePoint2d> loopOf(const OdDbHatch& hatch, OdInt32 index) const {
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    hatch.getLoopAt(index, vertices, bulges);
    return std::vector<OdGePoint2d>(vertices.begin(), vertices.end());
  }

  WT_File file;

private:
  std::size_t m_before = 0;
};

std::vector<WT_Logical_Point> points(std::initializer_list<WT_Logical_Point> list) {
  return std::vector<WT_Logical_Point>(list);
}

// The brace list travels inside the parentheses of a call. Commas within bare braces would be
// taken by EXPECT_EQ as separators between macro arguments.
std::vector<OdGePoint2d> expected(std::initializer_list<OdGePoint2d> list) {
  return std::vector<OdGePoint2d>(list);
}

} // namespace

TEST_F(W2dGeometry, ShapesBecomeHatchesPolylinesAndPoints) {
  enterImportPass();
  // The second point equals the first: a hatch with a loop of three.
  WT_Polygon(points({{0, 0}, {0, 0}, {10, 0}, {10, 10}})).process(file);
  // Two of three points coincide: nothing.
  WT_Polygon(points({{20, 0}, {20, 0}, {30, 0}})).process(file);
  // Two points: a polyline.
  WT_Polygon(points({{40, 0}, {50, 0}})).process(file);
  // One point: a polyline of zero length.
  WT_Polyline(points({{60, 0}})).process(file);
  // A polyline without points is accepted and makes no entity, unlike the single point before it.
  WT_Polyline(points({})).process(file);
  WT_Polymarker(points({{70, 0}, {71, 1}})).process(file);
  // The strip's outline: even points up, odd points down.
  WT_Polytriangle(points({{0, 20}, {10, 20}, {0, 30}, {10, 30}, {0, 40}})).process(file);
  // Counts beyond the set's points stop at its end.
  WT_Contour_Set({4, 9}, points({{0, 50}, {10, 50}, {10, 60}, {0, 60}, {2, 52}, {4, 52}, {4, 54}}))
      .process(file);
  // Every contour collapses: a hatch without loops.
  WT_Contour_Set({3}, points({{5, 5}, {5, 5}, {6, 6}})).process(file);

  const auto entities = made();
  // Nine calls give eight entities: the polygon's hatch, the two-point and one-point polylines,
  // one point for each of the two markers, the strip and the two contour sets. The collapsed
  // polygon and the empty polyline add nothing, so a stray entity from either would shift the
  // indices used below.
  ASSERT_EQ(entities.size(), 8u);
  OdDbHatchPtr polygon = OdDbHatch::cast(entities[0]);
  ASSERT_FALSE(polygon.isNull());
  EXPECT_TRUE(polygon->isSolidFill());
  ASSERT_EQ(polygon->numLoops(), 1);
  EXPECT_EQ(polygon->loopTypeAt(0), 3);
  // Four points went in; the repeated (0, 0) is dropped and three distinct corners remain, just
  // enough for a loop.
  EXPECT_EQ(loopOf(*polygon, 0), expected({{0, 0}, {10, 0}, {10, 10}}));

  OdDbPolylinePtr pair = OdDbPolyline::cast(entities[1]);
  ASSERT_FALSE(pair.isNull());
  EXPECT_EQ(verticesOf(*pair), expected({{40, 0}, {50, 0}}));
  OdDbPolylinePtr lone = OdDbPolyline::cast(entities[2]);
  ASSERT_FALSE(lone.isNull());
  // The single point is doubled, so the polyline has two equal vertices and not one.
  EXPECT_EQ(verticesOf(*lone), expected({{60, 0}, {60, 0}}));

  OdDbPointPtr first = OdDbPoint::cast(entities[3]);
  OdDbPointPtr second = OdDbPoint::cast(entities[4]);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->position(), OdGePoint3d(71, 1, 0));

  OdDbHatchPtr strip = OdDbHatch::cast(entities[5]);
  ASSERT_FALSE(strip.isNull());
  ASSERT_EQ(strip->numLoops(), 1);
  // The order by index is 0, 2, 4, then 3, 1: up the left side and back down the right. Taking the
  // points as 0, 1, 2, 3, 4 would zigzag across the strip and give a boundary that crosses itself.
  EXPECT_EQ(loopOf(*strip, 0), expected({{0, 20}, {0, 30}, {0, 40}, {10, 30}, {10, 20}}));

  OdDbHatchPtr contours = OdDbHatch::cast(entities[6]);
  ASSERT_FALSE(contours.isNull());
  // Seven points are shared out by the counts 4 and 9. The first contour takes four, which leaves
  // three for the second although it asks for nine; the loop is made from those three.
  ASSERT_EQ(contours->numLoops(), 2);
  EXPECT_EQ(loopOf(*contours, 1), expected({{2, 52}, {4, 52}, {4, 54}}));
  // After the repeated (5, 5) is dropped two points are left, too few for a loop. A contour set
  // still makes its hatch in that case, whereas WT_Polygon with the same kind of input makes no
  // entity.
  OdDbHatchPtr collapsed = OdDbHatch::cast(entities[7]);
  ASSERT_FALSE(collapsed.isNull());
  EXPECT_EQ(collapsed->numLoops(), 0);
}

TEST_F(W2dGeometry, EllipsesBecomeCirclesArcsEllipsesOrLines) {
  enterImportPass();
  // Radii are in logical units. Angles are in 65536ths of a full turn, so 16384 is a quarter turn
  // (π/2) and 8192 an eighth (π/4). Equal start and end mean the whole curve and not an empty one.
  struct Row {
    std::int32_t major;
    std::int32_t minor;
    std::uint16_t start;
    std::uint16_t end;
    std::uint16_t tilt;
  };
  const Row rows[] = {
      {10, 10, 0, 0, 0},     // circle
      {10, 10, 0, 16384, 0}, // arc to π/2
      {20, 10, 0, 0, 8192},  // ellipse tilted by π/4
      {10, 20, 0, 16384, 0}, // minor beyond major: turned by π/2, its range moved back
      {0, 5, 0, 0, 0},       // no major radius: a polyline at the centre
      {10, 0, 0, 0, 16384},  // no minor radius: a line along the tilt
  };
  // Each row makes exactly one entity, so entities[i] below belongs to rows[i].
  for (const Row& row : rows)
    WT_Outline_Ellipse({100, 100}, row.major, row.minor, row.start, row.end, row.tilt)
        .process(file);

  const auto entities = made();
  ASSERT_EQ(entities.size(), 6u);
  OdDbCirclePtr circle = OdDbCircle::cast(entities[0]);
  ASSERT_FALSE(circle.isNull());
  // A full turn must not come out as an arc from 0 to 0, so the type is checked from both sides.
  EXPECT_TRUE(OdDbArc::cast(entities[0]).isNull());
  EXPECT_DOUBLE_EQ(circle->radius(), 10.0);
  EXPECT_EQ(circle->center(), OdGePoint3d(100, 100, 0));

  OdDbArcPtr arc = OdDbArc::cast(entities[1]);
  ASSERT_FALSE(arc.isNull());
  EXPECT_NEAR(arc->startAngle(), 0.0, 1e-9);
  EXPECT_NEAR(arc->endAngle(), kPi / 2.0, 1e-9);

  OdDbEllipsePtr tilted = OdDbEllipse::cast(entities[2]);
  ASSERT_FALSE(tilted.isNull());
  EXPECT_NEAR(tilted->radiusRatio(), 0.5, 1e-12);
  // The expected angle is worked out in single precision and only then widened, as the result
  // demands. 2π as a float is off by about 1.7e-7, which makes π/4 off by about 2e-8 and the axis
  // of length 20 by about 3e-7: far more than the tolerance of 1e-9 if double arithmetic were used
  // here.
  const float quarter = float(8192) * 6.283185308f / 65536.0f;
  EXPECT_NEAR(tilted->majorAxis().x, std::cos(double(quarter)) * 20.0, 1e-9);
  EXPECT_NEAR(tilted->majorAxis().y, std::sin(double(quarter)) * 20.0, 1e-9);

  OdDbEllipsePtr turned = OdDbEllipse::cast(entities[3]);
  ASSERT_FALSE(turned.isNull());
  // The radii 10 and 20 change places, because an ellipse's major axis has to be the longer one.
  // The axis of length 20 then points along y, and the ratio becomes 10 / 20 = 0.5.
  EXPECT_NEAR(turned->majorAxis().x, 0.0, 1e-9);
  EXPECT_NEAR(turned->majorAxis().y, 20.0, 1e-9);
  EXPECT_NEAR(turned->radiusRatio(), 0.5, 1e-12);
  // The range 0 .. π/2 moved back by π/2: it ends where the turned axis starts.
  EXPECT_NEAR(std::remainder(turned->endAngle(), 2.0 * kPi), 0.0, 1e-9);

  OdDbPolylinePtr centre = OdDbPolyline::cast(entities[4]);
  ASSERT_FALSE(centre.isNull());
  // The minor radius of 5 has no effect once the major radius is 0: both vertices lie on the
  // centre.
  EXPECT_EQ(verticesOf(*centre), expected({{100, 100}, {100, 100}}));
  // cos(π/2) in single precision is cut to 0: a vertical line.
  OdDbPolylinePtr line = OdDbPolyline::cast(entities[5]);
  ASSERT_FALSE(line.isNull());
  // The line reaches one major radius to either side of the centre (100, 100). A tilt of 16384 is
  // π/2, so the ends are at y = 100 - 10 and y = 100 + 10.
  EXPECT_EQ(verticesOf(*line), expected({{100, 90}, {100, 110}}));
}

TEST_F(W2dGeometry, FilledEllipseIsAHatchBoundedByTheEllipse) {
  enterImportPass();
  WT_Filled_Ellipse({0, 0}, 20, 10, 0, 0, 0).process(file);
  const auto entities = made();
  ASSERT_EQ(entities.size(), 1u);
  OdDbHatchPtr hatch = OdDbHatch::cast(entities[0]);
  ASSERT_FALSE(hatch.isNull());
  ASSERT_EQ(hatch->numLoops(), 1);
  OdArray<OdGeCurve2d*> edges;
  // This overload returns the boundary as curves. One edge proves that the ellipse itself is the
  // boundary and has not been broken into a polygon. Parameter 0 is the end of the major axis, at
  // x = 20.
  hatch->getLoopAt(0, edges);
  ASSERT_EQ(edges.length(), 1u);
  EXPECT_NEAR(edges[0]->evalPoint(0.0).x, 20.0, 1e-9);
}

TEST_F(W2dGeometry, TextContentsCarryTheFontsCodes) {
  enterImportPass();
  // Spacing and width scale count in 1024ths, so 1024 means 1 and produces no code; 4096 gives 4
  // and 2048 gives 2. Oblique is an angle in 65536ths of a turn. The codes come in one fixed order
  // before the string: \W, \Q, \T, \O, \L.
  struct Row {
    std::int32_t flags;
    std::uint16_t spacing;
    std::uint16_t widthScale;
    std::uint16_t oblique;
    const char16_t* contents;
  };
  // The spacing of 512 would be 0.5, yet the contents hold \T0.75, the least tracking that MText
  // takes, so the value is raised to that bound.
  const Row rows[] = {
      {0, 1024, 1024, 0, u"abc"},
      {0, 4096, 1024, 0, u"\\T4;abc"},
      {0, 512, 1024, 0, u"\\T0.75;abc"},
      // Width, oblique (1824 units: 10.004°, cut to 10), tracking, overline, underline.
      {0x18, 2048, 2048, 1824, u"\\W2;\\Q10;\\T2;\\O\\Labc"},
  };
  for (const Row& row : rows) {
    // The handler reads the font from the rendition of `file` when the text is processed. The
    // rendition outlives a single text, so the font is reset for each row; otherwise a width or
    // flag of one row would carry over to the next.
    WT_Font& font = file.rendition().font();
    font = WT_Font();
    font.height().set(100);
    font.flags().set(row.flags);
    font.spacing().set(row.spacing);
    font.width_scale().set(row.widthScale);
    font.oblique().set(row.oblique);
    WT_Text({5, 5}, WT_String(u"abc")).process(file);
  }
  // A font of negative height gives the text its size instead of failing the sheet.
  file.rendition().font() = WT_Font();
  file.rendition().font().height().set(-40);
  WT_Text({5, 5}, WT_String(u"low")).process(file);

  const auto entities = made();
  // One text for each row plus the one of negative height, which is last and is therefore read
  // with back().
  ASSERT_EQ(entities.size(), std::size(rows) + 1);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    OdDbMTextPtr text = OdDbMText::cast(entities[i]);
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(text->contents(), OdString(rows[i].contents)) << i;
    EXPECT_EQ(text->attachment(), OdDbMText::kBottomLeft);
    EXPECT_DOUBLE_EQ(text->textHeight(), 100.0);
  }
  EXPECT_DOUBLE_EQ(OdDbMText::cast(entities.back())->textHeight(), 40.0);
}

TEST_F(W2dGeometry, TextBoundsSetRotationAndHeight) {
  enterImportPass();
  file.rendition().font() = WT_Font();
  file.rendition().font().height().set(10);
  file.rendition().font().flags().set(0x2000);
  // The base line runs right to left: the rotation turns by π and the height stays positive.
  WT_Text text({100, 0}, WT_String(u"abc"));
  // The first two corners give the base line, (100, 0) to (0, 0), which points at π. The second
  // and third, (0, 0) to (0, 10), give the height of 10.
  text.set_text_bounds({WT_Logical_Point{100, 0}, {0, 0}, {0, 10}, {100, 10}});
  text.process(file);
  const auto entities = made();
  ASSERT_EQ(entities.size(), 1u);
  OdDbMTextPtr mtext = OdDbMText::cast(entities[0]);
  ASSERT_FALSE(mtext.isNull());
  // The rotation may be stored as 0 or as a full turn, and the cosine accepts both. Near 1 the
  // cosine is flat, so a tolerance of 1e-9 allows an angle error of about 4.5e-5 radians.
  EXPECT_NEAR(std::cos(mtext->rotation()), 1.0, 1e-9);
  EXPECT_NEAR(mtext->textHeight(), 10.0, 1e-9);
  const std::u16string contents(mtext->contents().wideChars());
  // Fitting the text into its bounds gives a width factor, so the contents open with a \W code.
  // Its number is left unchecked; what is fixed is that \Q0 follows and stands directly before the
  // text.
  EXPECT_EQ(contents.rfind(u"\\W", 0), 0u);
  EXPECT_NE(contents.find(u"\\Q0;abc"), std::u16string::npos);
}

TEST_F(W2dGeometry, AttributesGiveColoursLayersLinetypesGroupsAndSummary) {
  // Offsets are relative to the point before them, so each polyline starts one unit past the end
  // of the last and has a length of 1. None of them degenerates.
  const Offset step{1, 0};
  W2dStreamWriter stream;
  // An attribute applies to the drawables after it until it is replaced, so the order of these
  // calls is the test itself. The nine polylines become entities 0 to 8, and each is there to show
  // the state built up by the calls before it.
  stream.header()
      .ascii(kIdentityUnits)
      .polyline16({step, step})
      .colorIndex(2)
      .polyline16({step, step})
      .colorRgba(10, 20, 30, 255)
      .polyline16({step, step})
      .ascii("(Layer 3 '0')")
      .polyline16({step, step})
      .ascii("(Layer 4 'A|B')")
      .linePattern(2)
      .lineWeight(10)
      .polyline16({step, step})
      .ascii("(DashPattern 40 10,5,0,5)")
      .ascii("(Node 5 'Door')")
      .polyline16({step, step})
      .ascii("(Node 6 '')")
      .polyline16({step, step})
      .node(5)
      .polyline16({step, step})
      .ascii("(Node -1 '')")
      .polyline16({step, step})
      .ascii("(Description 'one')(Description 'two')")
      .endOfDwf();
  // Taken before the import, because the import moves CLAYER to the layer used last; read
  // afterwards it could not show the change.
  const OdDbObjectId clayer = database->getCLAYER();
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);

  std::vector<OdDbEntityPtr> entities;
  for (const OdDbObjectId& id : entitiesOf(database->getModelSpaceId()))
    entities.push_back(OdDbEntity::cast(id.openObjectOrThrow()));
  ASSERT_EQ(entities.size(), 9u);
  // No colour has been set before the first polyline, and it gets 256, the index for a colour
  // taken from the layer.
  EXPECT_EQ(entities[0]->colorIndex(), 256);
  EXPECT_EQ(entities[1]->colorIndex(), 2);
  EXPECT_EQ(entities[2]->color().red(), 10);
  EXPECT_EQ(entities[2]->color().blue(), 30);
  // A layer named '0' leads to the layer each drawing already has and not to a second one.
  EXPECT_EQ(entities[3]->layerId(), database->getLayerZeroId());

  OdDbLayerTablePtr layers = OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow());
  // The bar is not allowed in the name of an ordinary layer, since it separates the parts of names
  // that come from external references. It is replaced with an underscore, and A|B is found as
  // A_B.
  const OdDbObjectId walls = layers->getAt(u"A_B");
  ASSERT_FALSE(walls.isNull());
  EXPECT_EQ(entities[4]->layerId(), walls);
  EXPECT_EQ(database->getCLAYER(), walls);
  EXPECT_NE(clayer, walls);
  EXPECT_EQ(entities[4]->lineWeight(), OdDb::LineWeight(20));
  OdDbLinetypeTablePtr linetypes =
      OdDbLinetypeTable::cast(database->getLinetypeTableId().openObjectOrThrow());
  EXPECT_EQ(entities[4]->linetypeId(), linetypes->getAt(u"Dashed"));
  // The dash pattern gives one linetype, kept for every entity that uses it.
  EXPECT_EQ(entities[5]->linetypeId(), linetypes->getAt(u"LineType1"));
  // The node calls in between do not end the dash pattern: the last polyline still has it.
  EXPECT_EQ(entities[8]->linetypeId(), entities[5]->linetypeId());

  // Nodes 5 and 6 make groups; node 5 again goes back to its group; -1 ends it.
  OdDbDictionaryPtr groups =
      OdDbDictionary::cast(database->getGroupDictionaryId().openObjectOrThrow());
  OdDbGroupPtr door = OdDbGroup::cast(groups->openEntryByName(u"Door"));
  OdDbGroupPtr node6 = OdDbGroup::cast(groups->openEntryByName(u"Node6"));
  ASSERT_FALSE(door.isNull());
  ASSERT_FALSE(node6.isNull());
  EXPECT_TRUE(door->has(entities[5]->objectId()));
  EXPECT_TRUE(door->has(entities[7]->objectId()));
  EXPECT_TRUE(node6->has(entities[6]->objectId()));
  EXPECT_FALSE(door->has(entities[8]->objectId()));
  EXPECT_FALSE(node6->has(entities[8]->objectId()));

  OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database.get());
  std::vector<std::string> descriptions;
  for (OdInt32 i = 0; i < info->customCount(); ++i) {
    // Entries are read by position because both descriptions have the same key; a lookup by key
    // could return only one. The vector then also proves that they keep the order of the stream.
    OdString key;
    OdString value;
    info->getCustomAt(i, key, value);
    if (key == u"Description")
      descriptions.emplace_back(value.ansiChars());
  }
  EXPECT_EQ(descriptions, (std::vector<std::string>{"one", "two"}));
}

TEST_F(W2dGeometry, FontsShareTextStylesByNameStyleAndFlags) {
  enterImportPass();
  // Builds fonts that differ only in name, height and style; the flags stay as WT_Font sets them.
  const auto fontOf = [](const char16_t* name, std::int32_t height, std::uint8_t style) {
    WT_Font font;
    font.font_name().set(WT_String(name));
    font.height().set(height);
    font.style().set(style);
    return font;
  };
  WT_Font first = fontOf(u"Serif", 10, 0);
  first.process(file);
  // Processing a font makes its text style the current one, so TEXTSTYLE tells which style the
  // font was given. This variable is the test's only view of the choice made.
  const OdDbObjectId style = database->getTEXTSTYLE();
  OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(style.openObjectOrThrow());
  const double size = record->textSize();
  // Releases the open record before the next font is processed, so the handler is free to open the
  // same style for writing.
  record.release();
  // Another height only: the same style, its size unchanged.
  WT_Font taller = fontOf(u"Serif", 40, 0);
  taller.process(file);
  EXPECT_EQ(database->getTEXTSTYLE(), style);
  EXPECT_DOUBLE_EQ(OdDbTextStyleTableRecord::cast(style.openObjectOrThrow())->textSize(), size);
  // Bold: a style of its own, named after the number of styles made.
  WT_Font bold = fontOf(u"Serif", 10, WT_Font_Option_Style::Bold);
  bold.process(file);
  EXPECT_NE(database->getTEXTSTYLE(), style);
  OdDbTextStyleTablePtr styles =
      OdDbTextStyleTable::cast(database->getTextStyleTableId().openObjectOrThrow());
  // The number in the name counts from 0: the first font made style0 and the bold one style1. The
  // taller font made none, otherwise bold would be style2.
  EXPECT_EQ(styles->getAt(u"style0"), style);
  EXPECT_EQ(styles->getAt(u"style1"), database->getTEXTSTYLE());
  // Back to the first font: its style again.
  first.process(file);
  EXPECT_EQ(database->getTEXTSTYLE(), style);
}

TEST_F(W2dGeometry, HiddenObjectsStayOutOfTheExtentsButAreImported) {
  W2dStreamWriter stream;
  // Offsets again: the line runs from (100, 100) to (150, 100). The stream carries no units, so it
  // has to be fitted to the paper from its extents, and its only drawable is hidden.
  stream.header().visibility(false).polyline16({{100, 100}, {50, 0}}).endOfDwf();
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);
  const auto ids = entitiesOf(database->getModelSpaceId());
  ASSERT_EQ(ids.size(), 1u);
  OdDbPolylinePtr polyline = OdDbPolyline::cast(ids[0].openObjectOrThrow());
  ASSERT_FALSE(polyline.isNull());
  EXPECT_EQ(polyline->visibility(), OdDb::kInvisible);
  // Nothing visible: the sheet fits a 1 x 1 extent, so logical units scale by the paper's
  // smaller side × 0.95 (a finite mapping).
  const auto points = verticesOf(*polyline);
  ASSERT_EQ(points.size(), 2u);
  // Only finiteness and direction are checked. Extents that were never set would give an infinite
  // or undefined scale, and this is where it would show.
  EXPECT_TRUE(std::isfinite(points[1].x));
  EXPECT_GT(points[1].x - points[0].x, 0.0);
}

namespace {

// Takes over the import pass and the loop helpers and adds coloured shapes. The setting for
// processing gradients decides which shapes come through: triangles when it is on, polylines when
// it is off.
class W2dGouraud : public W2dGeometry {
protected:
  static WT_RGBA32 rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {red, green, blue, 255};
  }

  static WT_Gouraud_Polytriangle triangle(std::vector<WT_Logical_Point> corners,
                                          std::vector<WT_RGBA32> colors) {
    return WT_Gouraud_Polytriangle(std::move(corners), std::move(colors));
  }

  // Packs each colour as 0xRRGGBB, so red 200 reads as 0xC80000. On the way it checks that there
  // are exactly two stops, at 0 and 1, which each caller thus gets for free.
  static std::vector<std::uint32_t> rgbOf(const OdDbHatch& hatch) {
    OdArray<OdCmColor> colors;
    OdGeDoubleArray values;
    hatch.getGradientColors(colors, values);
    EXPECT_EQ(std::vector<double>(values.begin(), values.end()), (std::vector<double>{0.0, 1.0}));
    std::vector<std::uint32_t> words;
    for (const OdCmColor& color : colors)
      words.push_back(std::uint32_t(color.red()) << 16 | std::uint32_t(color.green()) << 8 |
                      color.blue());
    return words;
  }
};

// The angle of a direction, up to a half turn.
double lineAngle(double angle) {
  // std::fmod keeps the sign of its first argument, hence the correction below: -π/2 becomes π/2,
  // and so does 3π/2. The folding loses which end the gradient starts at; the colour order from
  // rgbOf is checked separately.
  double folded = std::fmod(angle, kPi);
  return folded < 0.0 ? folded + kPi : folded;
}

} // namespace

TEST_F(W2dGouraud, TrianglesBecomeSolidOrLinearGradientHatches) {
  enterImportPass();
  // One colour: a solid fill over the three corners.
  triangle(points({{0, 0}, {10, 0}, {5, 10}}), {rgb(9, 9, 9), rgb(9, 9, 9), rgb(9, 9, 9)})
      .process(file);
  // Two red corners on the bottom edge: the gradient runs up, red at its start.
  triangle(points({{0, 0}, {10, 0}, {5, 10}}), {rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255)})
      .process(file);
  // Three reds: the colour grows along (1, 2), black at its start.
  triangle(points({{10, 0}, {0, 10}, {0, 0}}), {rgb(100, 0, 0), rgb(200, 0, 0), rgb(0, 0, 0)})
      .process(file);
  // Colours alike but for alpha: no direction, nothing made.
  triangle(points({{0, 0}, {10, 0}, {5, 10}}), {rgb(0, 0, 0), rgb(5, 5, 5), WT_RGBA32{5, 5, 5, 0}})
      .process(file);
  // Four points, and a polyline while gradients are processed: nothing.
  triangle(points({{0, 0}, {10, 0}, {5, 10}, {0, 10}}),
           {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0), rgb(4, 0, 0)})
      .process(file);
  WT_Gouraud_Polyline(points({{0, 0}, {10, 0}}), {rgb(1, 0, 0), rgb(2, 0, 0)}).process(file);

  const auto entities = made();
  // Six calls, three hatches: one solid and two gradients, in the order of the calls.
  ASSERT_EQ(entities.size(), 3u);
  OdDbHatchPtr solid = OdDbHatch::cast(entities[0]);
  ASSERT_FALSE(solid.isNull());
  EXPECT_TRUE(solid->isSolidFill());
  EXPECT_FALSE(solid->isGradient());
  ASSERT_EQ(solid->numLoops(), 1);
  // The type is 2 here, while the hatch of a plain polygon carries 3.
  EXPECT_EQ(solid->loopTypeAt(0), 2);
  EXPECT_EQ(loopOf(*solid, 0).size(), 3u);

  struct Expected {
    double angle;
    std::vector<std::uint32_t> colors;
  };
  // In the third triangle red is 100 at (10, 0), 200 at (0, 10) and 0 at the origin, so it grows
  // by 10 for each unit of x and 20 for each of y. That is the direction (1, 2), from 0 at the
  // origin to 200, or 0xC8, at (0, 10).
  const Expected expectedGradients[] = {
      {kPi / 2.0, {0xFF0000u, 0x0000FFu}},
      {std::atan2(2.0, 1.0), {0x000000u, 0xC80000u}},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Index 0 is the solid hatch, so the gradients start at 1.
    OdDbHatchPtr gradient = OdDbHatch::cast(entities[i + 1]);
    ASSERT_FALSE(gradient.isNull());
    ASSERT_TRUE(gradient->isGradient());
    EXPECT_EQ(gradient->gradientName(), OdString(u"LINEAR"));
    EXPECT_NEAR(lineAngle(gradient->patternAngle()), expectedGradients[i].angle, 1e-9);
    EXPECT_EQ(rgbOf(*gradient), expectedGradients[i].colors);
  }
}

TEST_F(W2dGouraud, PolylinesCarryTheirPointColoursWithoutGradients) {
  // With gradients off the outcome is reversed: the polyline is made, and the triangle at the end,
  // which would otherwise become a hatch, makes nothing.
  properties().setProcessGradients(false);
  enterImportPass();
  WT_Gouraud_Polyline(points({{0, 0}, {10, 0}, {10, 5}}),
                      {rgb(255, 0, 0), rgb(0, 128, 0), rgb(1, 2, 3)})
      .process(file);
  WT_Gouraud_Polyline(points({}), {}).process(file);
  triangle(points({{0, 0}, {10, 0}, {5, 10}}), {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0)})
      .process(file);

  const auto entities = made();
  ASSERT_EQ(entities.size(), 1u);
  // The older polyline type is needed because its vertices are entities of their own, each able to
  // hold a colour; an OdDbPolyline has one colour for the whole.
  OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entities[0]);
  ASSERT_FALSE(polyline.isNull());
  std::vector<OdGePoint3d> positions;
  std::vector<std::uint32_t> colors;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity());
    ASSERT_FALSE(vertex.isNull());
    positions.push_back(vertex->position());
    const OdCmColor color = vertex->color();
    colors.push_back(std::uint32_t(color.red()) << 16 | std::uint32_t(color.green()) << 8 |
                     color.blue());
  }
  EXPECT_EQ(positions, (std::vector<OdGePoint3d>{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}));
  EXPECT_EQ(colors, (std::vector<std::uint32_t>{0xFF0000u, 0x008000u, 0x010203u}));
}

TEST_F(W2dGouraud, GradientLiesOnTheFilledTriangleOfASheetWithoutUnits) {
  // No units: the sheet is fitted by offsets and scale, and the gradient hatch must be mapped
  // the same way as the plain triangle over the same points.
  W2dStreamWriter stream;
  // Both shapes must cover the same points. The first runs (100, 100), (1100, 100), (600, 900);
  // the second continues from (600, 900), so its first offset of (-500, -800) leads back to (100,
  // 100). Two equal colours and one different make it a gradient and not a solid fill.
  stream.header()
      .polytriangle32({{100, 100}, {1000, 0}, {-500, 800}})
      .gouraudPolytriangle32({{-500, -800}, {1000, 0}, {-500, 800}},
                             {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu})
      .endOfDwf();
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);
  std::vector<std::vector<OdGePoint2d>> loops;
  for (const OdDbObjectId& id : entitiesOf(database->getModelSpaceId())) {
    OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow());
    if (!hatch.isNull() && hatch->numLoops() == 1) {
      auto loop = loopOf(*hatch, 0);
      // The two hatches may list their corners from a different start or in the other direction.
      // Sorting by x and then y lets corner i of one be compared with corner i of the other.
      std::sort(loop.begin(), loop.end(), [](const OdGePoint2d& a, const OdGePoint2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
      });
      loops.push_back(loop);
    }
  }
  ASSERT_EQ(loops.size(), 2u);
  ASSERT_EQ(loops[0].size(), 3u);
  ASSERT_EQ(loops[1].size(), 3u);
  // Proves that the sheet was mapped at all. If both hatches kept their logical coordinates, the
  // comparison below would pass without testing anything.
  EXPECT_FALSE(loops[0][0].isEqualTo(OdGePoint2d(100, 100)));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(loops[0][i].isEqualTo(loops[1][i])) << i;
}
