/*
 * Calls the exploding drawers directly with single primitives and checks which database entities
 * come out, with what geometry, text and properties. A small template opens a drawer's protected
 * collection to the tests, and it also wraps the drawer kinds that treat a primitive differently.
 * The fixture starts the fonts and registers the two classes that are made through their
 * descriptors before each test body runs, and undoes this afterwards. Traits, styles and host
 * settings have to be in place before the primitive is called, since the entities are collected
 * during that call.
 */
#include "database/entities/explode/OdGiDrawObjectForExplode.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/OdError.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A drawer whose primitives a test calls directly; made() is what it collected.
template <class Drawer = OdGiDrawObjectForExplode>
class Probe : public Drawer {
public:
  // The context is a member of the template's dependent base, so it is found only through this->.
  // Tests that need no styles or host settings leave the database null.
  explicit Probe(OdDbDatabase* database = nullptr) { this->m_context.setDatabase(database); }
  // Gives a fresh copy of the smart pointers in the order of collection. Tests take raw pointers
  // out of the temporary vector, which works because the drawer's own list still holds the
  // entities; the drawer must therefore outlive those uses.
  std::vector<OdDbEntityPtr> made() const {
    return std::vector<OdDbEntityPtr>(this->m_entities.begin(), this->m_entities.end());
  }
};

// Gives the vertex positions as they are stored, in iteration order. For a 2D polyline these are
// coordinates in its own plane, without the elevation. An entity of another kind, or null, gives
// an empty list.
std::vector<OdGePoint3d> verticesOf(const OdDbEntity* polyline) {
  std::vector<OdGePoint3d> points;
  OdDbObjectIteratorPtr it;
  if (const auto* flat = dynamic_cast<const OdDb2dPolyline*>(polyline))
    it = flat->vertexIterator();
  else if (const auto* spatial = dynamic_cast<const OdDb3dPolyline*>(polyline))
    it = spatial->vertexIterator();
  // The iterator stays null when neither cast matched, so that has to be tested before done().
  for (; !it.isNull() && !it->done(); it->step()) {
    const OdDbEntityPtr vertex = it->entity();
    if (const auto* flatVertex = dynamic_cast<const OdDb2dVertex*>(vertex.get()))
      points.push_back(flatVertex->position());
    else if (const auto* spatialVertex = dynamic_cast<const OdDb3dPolylineVertex*>(vertex.get()))
      points.push_back(spatialVertex->position());
  }
  return points;
}

// Fonts started and the text and hatch classes registered.
class ExplodeDrawer : public ::testing::Test {
protected:
  // The members are already built when this body runs, so the classes are registered with the test
  // database in place. The pseudo-constructor is set on the descriptor after rxInit has registered
  // the class.
  ExplodeDrawer() {
    odInitFontModule();
    OdDbMText::rxInit();
    OdDbMText::classDescriptor()->setPseudoConstructor(OdDbMText::pseudoConstructor);
    OdDbHatch::rxInit();
    OdDbHatch::classDescriptor()->setPseudoConstructor(OdDbHatch::pseudoConstructor);
  }
  // Undoes the constructor in reverse order. The members are destroyed after this body, so the
  // classes and fonts go while the database still exists.
  ~ExplodeDrawer() override {
    OdDbHatch::rxUninit();
    OdDbMText::rxUninit();
    odUninitFontModule();
  }

  // Declared before the drawing on purpose: members are built in this order and destroyed in
  // reverse, so the scope surrounds the database's whole life.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

// The number and position of the points choose the entity: one point makes nothing, two make a
// line, points that fix a plane a 2D polyline, and collinear or non-planar points a 3D polyline.
// When the last point repeats the first, it is dropped and the polyline is closed, so the square's
// five points leave four vertices.
TEST_F(ExplodeDrawer, PolylineRule) {
  struct Row {
    const char* name;
    std::vector<OdGePoint3d> points;
    // Null when no entity is expected.
    OdRxClass* made;
    // Zero leaves the vertex count unchecked, as for the line, which has no vertices to iterate.
    std::size_t vertices;
    bool closed;
  } rows[] = {
      {"one point", {{1, 1, 0}}, nullptr, 0, false},
      {"two points", {{0, 0, 0}, {1, 1, 0}}, OdDbLine::classDescriptor(), 0, false},
      {"closed square",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
       OdDb2dPolyline::classDescriptor(),
       4,
       true},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, OdDb3dPolyline::classDescriptor(), 3, false},
      {"off a plane",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 5}},
       OdDb3dPolyline::classDescriptor(),
       4,
       false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Probe<> drawer;
    drawer.polyline(OdInt32(row.points.size()), row.points.data(), nullptr, -1);
    const std::vector<OdDbEntityPtr> made = drawer.made();
    // Rows without an expected class end here, since the assertions below need one entity.
    if (!row.made) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->getRxClass(), row.made);
    if (row.vertices)
      EXPECT_EQ(verticesOf(made[0].get()).size(), row.vertices);
    if (const auto* curve = dynamic_cast<const OdDbCurve*>(made[0].get()))
      EXPECT_EQ(curve->isClosed(), row.closed);
  }

  // A plane whose normal is (0, 0, -1): normal (0, 0, 1), vertices in world x and y.
  Probe<> drawer;
  // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), so the winding alone
  // would give a normal pointing down. With that normal the stored x or y would be mirrored and
  // the elevation would be -2.
  const OdGePoint3d clockwise[3] = {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}};
  drawer.polyline(3, clockwise, nullptr, -1);
  ASSERT_EQ(drawer.made().size(), 1u);
  const OdDb2dPolylinePtr flat = OdDb2dPolyline::cast(drawer.made()[0].get());
  ASSERT_FALSE(flat.isNull());
  EXPECT_EQ(flat->normal(), OdGeVector3d::kZAxis);
  EXPECT_DOUBLE_EQ(flat->elevation(), 2.0);
  const std::vector<OdGePoint3d> points = verticesOf(flat.get());
  ASSERT_EQ(points.size(), 3u);
  // The point (0, 1, 2) is stored as (0, 1, 0): its height has moved into the elevation.
  EXPECT_TRUE(points[1].isEqualTo(OdGePoint3d(0, 1, 0)));
}

// The fill type decides what a polygon becomes: a SOLID when filling is on, a closed 2D polyline
// when it is off. The trait is set before the polygon is drawn.
TEST_F(ExplodeDrawer, PolygonsBecomeSolidsOrClosedPolylines) {
  const OdGePoint3d quad[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  Probe<> filled;
  filled.subEntityTraits().setFillType(kOdGiFillAlways);
  filled.polygon(4, quad);
  ASSERT_EQ(filled.made().size(), 1u);
  const OdDbSolidPtr solid = OdDbSolid::cast(filled.made()[0].get());
  ASSERT_FALSE(solid.isNull());
  // A SOLID numbers its corners in a zigzag and not round the outline, so the last two change
  // places: (0, 0), (2, 0), (0, 1), (2, 1). Corners kept in outline order would draw a bow tie.
  const OdGePoint3d expected[4] = {quad[0], quad[1], quad[3], quad[2]};
  for (OdUInt16 corner = 0; corner < 4; ++corner) {
    OdGePoint3d point;
    solid->getPointAt(corner, point);
    EXPECT_EQ(point, expected[corner]) << corner;
  }

  Probe<> outlined;
  outlined.subEntityTraits().setFillType(kOdGiFillNever);
  outlined.polygon(4, quad);
  ASSERT_EQ(outlined.made().size(), 1u);
  const OdDb2dPolylinePtr closed = OdDb2dPolyline::cast(outlined.made()[0].get());
  ASSERT_FALSE(closed.isNull());
  EXPECT_TRUE(closed->isClosed());
}

// A simple arc makes one ARC; a chord or sector arc makes the ARC first and then a solid hatch
// that fills it.
TEST_F(ExplodeDrawer, ArcsAndFilledArcs) {
  const double pi = std::numbers::pi;
  Probe<> drawer;
  // An ARC runs counterclockwise, so a clockwise sweep has its ends exchanged. From angle 0 by
  // -pi/2 the curve ends at 3 pi/2, which becomes the start angle, while 0 becomes the end angle.
  drawer.circularArcProc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                         -pi / 2, kOdGiArcSimple, nullptr);
  ASSERT_EQ(drawer.made().size(), 1u);
  const OdDbArcPtr arc = OdDbArc::cast(drawer.made()[0].get());
  ASSERT_FALSE(arc.isNull());
  EXPECT_NEAR(arc->startAngle(), 3 * pi / 2, 1e-12);
  EXPECT_NEAR(arc->endAngle(), 0.0, 1e-12);

  // The loop's edges are the arc and its chord, two in all, or the arc and two radii, three in
  // all.
  for (const auto& [type, edges] : {std::pair{kOdGiArcChord, 2}, std::pair{kOdGiArcSector, 3}}) {
    Probe<> fill;
    fill.circularArcProc(OdGePoint3d(), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, pi / 2,
                         type, nullptr);
    ASSERT_EQ(fill.made().size(), 2u);
    EXPECT_FALSE(OdDbArc::cast(fill.made()[0].get()).isNull());
    const OdDbHatchPtr hatch = OdDbHatch::cast(fill.made()[1].get());
    ASSERT_FALSE(hatch.isNull());
    EXPECT_TRUE(hatch->isSolidFill());
    ASSERT_EQ(hatch->numLoops(), 1);
    OdArray<OdGeCurve2d*> loop;
    hatch->getLoopAt(0, loop);
    EXPECT_EQ(OdInt32(loop.length()), edges);
  }
}

// A shell of plain small faces becomes 3DFACEs. Face colours or a face of more than four vertices
// lead to a polyface mesh instead, and a plain grid becomes a polygon mesh.
TEST_F(ExplodeDrawer, ShellsAndMeshes) {
  const OdGePoint3d points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // A triangle: a 3DFACE whose fourth corner repeats the third.
  {
    Probe<> drawer;
    // A face list holds each face as its vertex count followed by zero-based indices. The list
    // size passed counts both, here 1 + 3 = 4.
    const OdInt32 faces[4] = {3, 0, 1, 2};
    drawer.shellProc(3, points, 4, faces, nullptr, nullptr, nullptr);
    ASSERT_EQ(drawer.made().size(), 1u);
    const OdDbFacePtr face = OdDbFace::cast(drawer.made()[0].get());
    ASSERT_FALSE(face.isNull());
    OdGePoint3d third, fourth;
    face->getVertexAt(2, third);
    face->getVertexAt(3, fourth);
    EXPECT_EQ(third, fourth);
  }
  // A quad with edge visibility 1, 0, 1, 1: the second edge invisible.
  {
    Probe<> drawer;
    const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    // One value per edge in face-list order; edge 1 runs from vertex 1 to vertex 2.
    const OdUInt8 visibility[4] = {1, 0, 1, 1};
    OdGiEdgeData edges;
    edges.setVisibility(visibility);
    drawer.shellProc(4, points, 5, faces, &edges, nullptr, nullptr);
    const OdDbFacePtr face = OdDbFace::cast(drawer.made().at(0).get());
    ASSERT_FALSE(face.isNull());
    EXPECT_TRUE(face->isEdgeVisibleAt(0));
    EXPECT_FALSE(face->isEdgeVisibleAt(1));
  }
  // A first face count below 3 makes no face.
  {
    Probe<> drawer;
    const OdInt32 faces[3] = {2, 0, 1};
    drawer.shellProc(2, points, 3, faces, nullptr, nullptr, nullptr);
    EXPECT_TRUE(drawer.made().empty());
  }
  // Face colours: a polyface mesh of three vertices and one face.
  {
    Probe<> drawer;
    const OdInt32 faces[4] = {3, 0, 1, 2};
    // One colour per face. Its presence alone turns the triangle, a 3DFACE above, into a mesh.
    const OdUInt16 colours[1] = {3};
    OdGiFaceData faceData;
    faceData.setColors(colours);
    drawer.shellProc(3, points, 4, faces, nullptr, &faceData, nullptr);
    const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(drawer.made().at(0).get());
    ASSERT_FALSE(mesh.isNull());
    EXPECT_EQ(mesh->numVertices(), 3);
    EXPECT_EQ(mesh->numFaces(), 1);
  }
  // A face of six vertices: records of at most four, the diagonals invisible.
  {
    const OdGePoint3d hexagon[6] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0},
                                    {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}};
    // The hexagon is cut by one diagonal into two records of four corners. Their eight edges are
    // the six outer ones and the diagonal counted twice, once in each record, hence 6 visible and
    // 2 hidden.
    const OdInt32 faces[7] = {6, 0, 1, 2, 3, 4, 5};
    Probe<> drawer;
    drawer.shellProc(6, hexagon, 7, faces, nullptr, nullptr, nullptr);
    const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(drawer.made().at(0).get());
    ASSERT_FALSE(mesh.isNull());
    EXPECT_EQ(mesh->numVertices(), 6);
    EXPECT_EQ(mesh->numFaces(), 2);
    int visibleEdges = 0;
    int hiddenEdges = 0;
    // The iterator runs through the mesh's vertices and its face records alike; the cast is null
    // for the vertices, which are skipped.
    for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step()) {
      const OdDbFaceRecordPtr record = OdDbFaceRecord::cast(it->entity().get());
      if (record.isNull())
        continue;
      for (OdUInt16 corner = 0; corner < 4; ++corner) {
        // Face records number vertices from 1, and a negative number hides the edge that starts at
        // that corner. Zero is an unused corner and counts as neither.
        const OdInt16 index = record->getVertexAt(corner);
        if (index > 0)
          ++visibleEdges;
        else if (index < 0)
          ++hiddenEdges;
      }
    }
    EXPECT_EQ(visibleEdges, 6);
    EXPECT_EQ(hiddenEdges, 2);
  }
  // A 3 x 4 mesh: a polygon mesh; with face colours a polyface mesh, first face 1, 2, 6, 5.
  {
    // The grid is stored row by row, so the vertex at a row and column has index row * 4 + column.
    // Its 12 vertices enclose 2 * 3 = 6 faces, which is also the number of colours passed below.
    std::vector<OdGePoint3d> grid;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column)
        grid.emplace_back(column, row, 0);
    Probe<> plain;
    plain.meshProc(3, 4, grid.data(), nullptr, nullptr, nullptr);
    const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::cast(plain.made().at(0).get());
    ASSERT_FALSE(mesh.isNull());
    EXPECT_EQ(mesh->mSize(), 3);
    EXPECT_EQ(mesh->nSize(), 4);

    const OdUInt16 colours[6] = {1, 2, 3, 4, 5, 6};
    OdGiFaceData faceData;
    faceData.setColors(colours);
    Probe<> coloured;
    coloured.meshProc(3, 4, grid.data(), nullptr, &faceData, nullptr);
    const OdDbPolyFaceMeshPtr faces = OdDbPolyFaceMesh::cast(coloured.made().at(0).get());
    ASSERT_FALSE(faces.isNull());
    EXPECT_EQ(faces->numVertices(), 12);
    EXPECT_EQ(faces->numFaces(), 6);
    for (OdDbObjectIteratorPtr it = faces->vertexIterator(); !it->done(); it->step()) {
      const OdDbFaceRecordPtr record = OdDbFaceRecord::cast(it->entity().get());
      if (record.isNull())
        continue;
      // The first cell has the zero-based corners 0, 1, 5 and 4 in outline order, each raised by 1
      // in the record.
      EXPECT_EQ(record->getVertexAt(0), 1);
      EXPECT_EQ(record->getVertexAt(1), 2);
      EXPECT_EQ(record->getVertexAt(2), 6);
      EXPECT_EQ(record->getVertexAt(3), 5);
      EXPECT_EQ(record->colorIndex(), 1);
      // Only the first face record is checked.
      break;
    }
  }
}

// A polyface mesh has a limited number of vertices, so a large shell must be divided among several
// meshes. The count is 40000 - 1 = 39999, which makes 13333 separate triangles.
TEST_F(ExplodeDrawer, LargeShellsAreSplit) {
  // 40,000 vertices in triangles: meshes below the vertex limit.
  const OdInt32 count = 40000 - 40000 % 3;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  for (OdInt32 i = 0; i < count; ++i)
    points.emplace_back(i % 200, i / 200, (i % 3) * 0.5);
  // No two triangles share a vertex, so a split repeats none and the vertex counts of the parts
  // must add up to the original count.
  for (OdInt32 i = 0; i < count; i += 3)
    faces.insert(faces.end(), {3, i, i + 1, i + 2});
  const OdUInt16 colour = 1;
  std::vector<OdUInt16> colours(count / 3, colour);
  OdGiFaceData faceData;
  faceData.setColors(colours.data());
  Probe<> drawer;
  drawer.shellProc(count, points.data(), OdInt32(faces.size()), faces.data(), nullptr, &faceData,
                   nullptr);
  ASSERT_GE(drawer.made().size(), 2u);
  OdInt32 total = 0;
  for (const OdDbEntityPtr& made : drawer.made()) {
    const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(made.get());
    ASSERT_FALSE(mesh.isNull());
    // Face records name vertices by signed 16-bit numbers, as getVertexAt shows, and the largest
    // of these is 32767.
    EXPECT_LT(mesh->numVertices(), 32767);
    total += mesh->numVertices();
  }
  EXPECT_EQ(total, count);

  // One face of 32,767 vertices cannot be split: nothing, and no endless recursion.
  std::vector<OdGePoint3d> ring(32767);
  // The list starts with the face's vertex count, followed by the indices 0 to 32766.
  std::vector<OdInt32> one(1, 32767);
  for (OdInt32 i = 0; i < 32767; ++i) {
    ring[std::size_t(i)] = OdGePoint3d(std::cos(i * 1e-4), std::sin(i * 1e-4), 0);
    one.push_back(i);
  }
  Probe<> single;
  single.shellProc(32767, ring.data(), OdInt32(one.size()), one.data(), nullptr, nullptr, nullptr);
  EXPECT_TRUE(single.made().empty());
}

// A backward style makes TEXT, which can be mirrored; the other rows make MTEXT, whose contents
// start with formatting codes for font, width, tracking and lines. The expected strings are exact,
// so a change in the order of the codes or in their ten decimals fails here.
TEST_F(ExplodeDrawer, StyledTextBecomesTextOrMText) {
  drawing.addTextStyleTable();
  OdGiTextStyle shx;
  shx.setFontFileName(OdString(u"txt"));
  shx.setTextSize(2.0);
  struct Row {
    const char* name;
    const OdChar* text;
    bool backward, underlined, overlined, raw;
    OdRxClass* made;
    const OdChar* contents;
  } rows[] = {
      {"backward", u"AB", true, false, false, false, OdDbText::classDescriptor(), u"AB"},
      {"raw doubled", u"5%%d", true, false, false, true, OdDbText::classDescriptor(), u"5%%%%d"},
      {"lines", u"A", true, true, true, false, OdDbText::classDescriptor(), u"%%O%%UA"},
      {"trailing spaces", u"ABC   ", true, false, false, false, OdDbText::classDescriptor(),
       u"ABC"},
      {"mtext", u"a{b", false, false, false, false, OdDbMText::classDescriptor(),
       u"\\Ftxt.shx;\\W1.0000000000;\\T1.0000000000;\\o\\la{b"},
      {"escaped brace", u"{", false, false, false, false, OdDbMText::classDescriptor(),
       u"\\Ftxt.shx;\\W1.0000000000;\\T1.0000000000;\\o\\l\\{"},
  };
  // Each row works on its own copy of the style, so no flag carries over to the next. The font
  // file "txt" appears in the expected MTEXT codes with its extension added.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGiTextStyle style = shx;
    style.setBackward(row.backward);
    style.setUnderlined(row.underlined);
    style.setOverlined(row.overlined);
    Probe<> drawer(drawing.database.get());
    // The length -1 stands for the whole zero-terminated string. With raw set, percent signs are
    // literal, so "5%%d" is stored as "5%%%%d" and not read as a control code; without it,
    // overline and underline are put in front of a TEXT as %%O and %%U.
    drawer.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, row.text, -1, row.raw,
                &style);
    ASSERT_EQ(drawer.made().size(), 1u);
    ASSERT_EQ(drawer.made()[0]->getRxClass(), row.made);
    // A null result from the cast means an MTEXT, as the class was checked above.
    if (const OdDbTextPtr text = OdDbText::cast(drawer.made()[0].get())) {
      EXPECT_EQ(text->textString(), OdString(row.contents));
      EXPECT_EQ(text->isMirroredInX(), row.backward);
    } else {
      EXPECT_EQ(OdDbMText::cast(drawer.made()[0].get())->contents(), OdString(row.contents));
    }
  }

  // Font codes: an SHX style with a big font, a TrueType style.
  OdGiTextStyle big = shx;
  big.setBigFontFileName(OdString(u"big.shx"));
  OdGiTextStyle trueType;
  // The arguments reappear in the code as bold b1, italic i0, character set c0 and pitch and
  // family p34. An SHX font is named with a capital F and its big font after a comma, a TrueType
  // font with a small f.
  trueType.setTypeface(OdString(u"Arial"), true, false, 0, 34);
  trueType.setObliquingAngle(0.25);
  const std::pair<OdGiTextStyle*, const OdChar*> codes[] = {
      {&big, u"\\Ftxt.shx,big.shx;"},
      {&trueType, u"\\fArial|b1|i0|c0|p34;"},
  };
  for (const auto& [style, prefix] : codes) {
    Probe<> drawer(drawing.database.get());
    drawer.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, u"x", -1, false, style);
    const OdDbMTextPtr mtext = OdDbMText::cast(drawer.made().at(0).get());
    ASSERT_FALSE(mtext.isNull());
    // Only the beginning is compared, because further codes and the text itself follow the font
    // code.
    EXPECT_EQ(mtext->contents().leftPart(OdString(prefix).length()), OdString(prefix));
  }
  Probe<> oblique(drawing.database.get());
  oblique.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, u"x", -1, false,
               &trueType);
  // The position of the obliquing code is left open; a search result below zero would mean it is
  // absent.
  EXPECT_GE(
      OdDbMText::cast(oblique.made().at(0).get())->contents().findSubstring(u"\\Q0.2500000000;"),
      0);
}

// Each block gives one specialised drawer a primitive and checks the entities that its kind makes
// of it.
TEST_F(ExplodeDrawer, KindsChangeTheirPrimitives) {
  // R12: a ray becomes a line of no length at its base point; an xline likewise.
  Probe<OdGiDrawObjectForExplodeAsR12> r12;
  r12.ray(OdGePoint3d(1, 2, 3), OdGePoint3d(5, 5, 5));
  r12.xline(OdGePoint3d(4, 0, 0), OdGePoint3d(5, 0, 0));
  ASSERT_EQ(r12.made().size(), 2u);
  for (const OdDbEntityPtr& made : r12.made()) {
    const OdDbLinePtr line = OdDbLine::cast(made.get());
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->startPoint(), line->endPoint());
  }

  // Polylines: one LINE per segment.
  Probe<OdGiDrawObjectForExplodePolylineGeometry> segments;
  // Three points in a plane would be one polyline for the general drawer; here the two segments
  // are separate lines, and the second ends at the last point.
  const OdGePoint3d path[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  segments.polyline(3, path, nullptr, -1);
  ASSERT_EQ(segments.made().size(), 2u);
  EXPECT_EQ(OdDbLine::cast(segments.made()[1].get())->endPoint(), path[2]);

  // Leader: a NURBS curve becomes a SPLINE.
  Probe<OdGiDrawObjectForExplodeLeader> leader;
  // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The triple knots at both ends make
  // the curve start and end on the outer control points.
  OdGePoint3dArray control;
  control.append(OdGePoint3d(0, 0, 0));
  control.append(OdGePoint3d(1, 1, 0));
  control.append(OdGePoint3d(2, 0, 0));
  OdGeKnotVector knots;
  for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  leader.nurbs(OdGeNurbCurve3d(2, knots, control));
  ASSERT_EQ(leader.made().size(), 1u);
  EXPECT_FALSE(OdDbSpline::cast(leader.made()[0].get()).isNull());

  // Hatch: shell faces become SOLIDs, five corners as triangles.
  Probe<OdGiDrawObjectForExplodeHatch> hatch;
  const OdGePoint3d pentagon[5] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}};
  // The face of four corners makes one SOLID and the face of five makes 5 - 2 = 3 triangles, four
  // entities in all.
  const OdInt32 faces[11] = {4, 0, 1, 2, 3, 5, 0, 1, 2, 3, 4};
  hatch.shellProc(5, pentagon, 11, faces, nullptr, nullptr, nullptr);
  ASSERT_EQ(hatch.made().size(), 4u);
  for (const OdDbEntityPtr& made : hatch.made())
    EXPECT_FALSE(OdDbSolid::cast(made.get()).isNull());

  // A square with a square hole is triangulated (eight triangles round the hole); a triangle
  // stays whole; a face naming a vertex that does not exist is an invalid index.
  Probe<OdGiDrawObjectForExplodeHatch> holed;
  // The outer square runs counterclockwise and the hole clockwise.
  const OdGePoint3d ring[8] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                               {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  // A negative count marks a hole in the face before it. The list is 5 + 5 + 4 = 14 numbers long:
  // the square, its hole and a triangle. The ring gives 8 + 2 - 2 = 8 triangles, and the triangle
  // makes the ninth solid.
  const OdInt32 ringFaces[14] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7, 3, 0, 1, 2};
  holed.shellProc(8, ring, 14, ringFaces, nullptr, nullptr, nullptr);
  const OdInt32 badFace[4] = {3, 0, 1, 9};
  Probe<OdGiDrawObjectForExplodeHatch> bad;
  // Caught by hand because the error's code is checked as well as its type.
  try {
    bad.shellProc(8, ring, 4, badFace, nullptr, nullptr, nullptr);
    ADD_FAILURE() << "no error for a face naming vertex 9 of 8";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  EXPECT_TRUE(bad.made().empty());
  ASSERT_EQ(holed.made().size(), 9u);
  // The count alone would not notice a triangle laid across the hole, so the areas are added too:
  // 16 - 4 = 12 for the ring and 8 for the triangle, 20 in all. The z component is enough because
  // all points lie in the plane z = 0, and its absolute value makes the winding irrelevant.
  double area = 0.0;
  for (const OdDbEntityPtr& made : holed.made()) {
    const OdDbSolidPtr solid = OdDbSolid::cast(made.get());
    ASSERT_FALSE(solid.isNull());
    OdGePoint3d p[4];
    for (OdUInt16 i = 0; i < 4; ++i)
      solid->getPointAt(i, p[i]);
    // Corners 0, 1, 3 of a triangle's solid (2 repeats 3).
    area += std::fabs((p[1] - p[0]).crossProduct(p[3] - p[0]).z) / 2.0;
  }
  EXPECT_NEAR(area, 16.0 - 4.0 + 8.0, 1e-9) << "the ring and the whole triangle";
}

// A piece on layer 0 with ByBlock colour and lineweight takes these properties from the block
// reference. The function is static, so no drawer is needed.
TEST_F(ExplodeDrawer, BlockReferencePiecesTakeItsProperties) {
  const OdDbObjectId layer = drawing.addLayer(u"L");
  const OdTestEntityPtr reference = drawing.newEntity();
  reference->setDatabaseDefaults(drawing.database.get());
  reference->setLayerId(layer);
  reference->setColorIndex(4);
  reference->setLineWeight(OdDb::kLnWt030);

  const OdDbLinePtr piece = OdDbLine::createObject();
  piece->setDatabaseDefaults(drawing.database.get());
  piece->setLayerId(drawing.layerZeroId);
  piece->setColorIndex(0); // ByBlock
  piece->setLineWeight(OdDb::kLnWtByBlock);
  OdGiDrawObjectForExplodeBlockRefGeometry::inheritProperties(piece.get(), reference.get());
  EXPECT_EQ(piece->layerId(), layer);
  EXPECT_EQ(piece->colorIndex(), 4);
  EXPECT_EQ(piece->lineWeight(), OdDb::kLnWt030);

  // A ByLayer reference hands on its layer's colour.
  {
    // The block closes the layer record, opened for writing, before the colour is read through the
    // reference below.
    const OdDbLayerTableRecordPtr record =
        OdDbLayerTableRecord::cast(layer.openObjectOrThrow(OdDb::kForWrite).get());
    OdCmColor green;
    green.setColorIndex(3);
    record->setColor(green);
  }
  // Index 256 is ByLayer. The piece must receive the resolved index 3 and not 256, which would
  // make its colour depend on the layer the piece itself is on.
  reference->setColorIndex(256);
  const OdDbLinePtr second = OdDbLine::createObject();
  second->setDatabaseDefaults(drawing.database.get());
  second->setColorIndex(0);
  OdGiDrawObjectForExplodeBlockRefGeometry::inheritProperties(second.get(), reference.get());
  EXPECT_EQ(second->colorIndex(), 3);
}

} // namespace

namespace {

TEST_F(ExplodeDrawer, TrueColourIsKept) {
  // A piece takes the whole colour of the traits, a true colour included.
  Probe<> drawer;
  OdCmPackedColor rgb;
  rgb.setRGB(10, 20, 30);
  // Set before drawing, because the piece takes its colour from the traits when it is made.
  drawer.subEntityTraits().setTrueColor(rgb);
  const OdGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  drawer.polyline(2, line, nullptr, -1);
  ASSERT_EQ(drawer.made().size(), 1u);
  const OdCmColor colour = drawer.made()[0]->color();
  // Tells a true colour from an index colour that merely looks similar.
  EXPECT_TRUE(colour.isByColor());
  EXPECT_EQ(colour.red(), 10);
  EXPECT_EQ(colour.green(), 20);
  EXPECT_EQ(colour.blue(), 30);
}

} // namespace

namespace {

TEST_F(ExplodeDrawer, R12CurvesFollowTheSaveAccuracy) {
  // The setting belongs to the host, so the drawers must be bound to this database to follow it,
  // and it is set before they draw.
  drawing.host.setR12SaveAccuracy(16);
  Probe<OdGiDrawObjectForExplodeAsR12> drawer(drawing.database.get());
  // A quarter of an ellipse with radii 4 and 2, replaced by a polyline.
  const OdGeEllipArc3d quarter(OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                               4.0, 2.0, 0.0, std::numbers::pi / 2);
  drawer.ellipArcProc(quarter, nullptr, kOdGiArcSimple, nullptr);
  ASSERT_EQ(drawer.made().size(), 1u);
  // Sixteen segments have 17 end points; the test sets only this lower bound.
  EXPECT_GE(verticesOf(drawer.made()[0].get()).size(), 17u);

  Probe<OdGiDrawObjectForExplodeAsR12> curve(drawing.database.get());
  OdGePoint3dArray control;
  control.append(OdGePoint3d(0, 0, 0));
  control.append(OdGePoint3d(1, 1, 0));
  control.append(OdGePoint3d(2, 0, 0));
  OdGeKnotVector knots;
  for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  curve.nurbsProc(OdGeNurbCurve3d(2, knots, control));
  ASSERT_EQ(curve.made().size(), 1u);
  // At least 33 vertices mean at least 32 segments, twice the accuracy of 16.
  EXPECT_GE(verticesOf(curve.made()[0].get()).size(), 33u);
}

} // namespace
