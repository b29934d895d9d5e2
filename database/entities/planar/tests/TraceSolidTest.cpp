/*
 * Checks solids and traces, figures of four corners with an optional thickness: access to corners
 * and plane, the shells they draw, extents, edge subentities, and filing in DWG and in both DXF
 * forms. Corners are kept in world coordinates, and several tests depend on their conversion to
 * and from the coordinate system of the normal. The drawing tests send an entity through
 * OdTestGiRecorder and compare face lists, edge markers and visibility element by element, so the
 * order in which faces and edges are emitted is part of what is fixed here. Tests on filing write,
 * rewind and read the same filer.
 */
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

class TraceSolidTest : public ::testing::Test {
protected:
  // Declared ahead of the drawing so that it outlives it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // The corners are passed in stored order, but the outline runs 1, 2, 4, 3. An upright square is
  // therefore given as lower left, lower right, upper left, upper right. The solid is not added to
  // a database.
  static OdDbSolidPtr newSolid(const OdGePoint3d& c1, const OdGePoint3d& c2, const OdGePoint3d& c3,
                               const OdGePoint3d& c4) {
    OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setPointAt(0, c1);
    solid->setPointAt(1, c2);
    solid->setPointAt(2, c3);
    solid->setPointAt(3, c4);
    return solid;
  }

  static OdTestGiShell drawnShell(const OdDbEntity* entity) {
    OdTestGiRecorder recorder;
    recorder.draw(entity);
    // An ASSERT cannot be used in a function that returns a value. After a wrong count the caller
    // still gets a shell, empty if none was drawn, so nothing indexes into an empty list.
    EXPECT_EQ(recorder.shells().size(), 1u);
    return recorder.shells().empty() ? OdTestGiShell() : recorder.shells()[0];
  }

  static void expectSameCorners(const OdDbSolid* a, const OdDbSolid* b) {
    for (OdUInt16 k = 0; k < 4; ++k) {
      OdGePoint3d pa;
      OdGePoint3d pb;
      a->getPointAt(k, pa);
      b->getPointAt(k, pb);
      // Filing converts corners to another coordinate system and back, so they are compared within
      // a tolerance and not exactly.
      EXPECT_TRUE(pa.isEqualTo(pb, OdGeTol(1e-9))) << k;
    }
  }
};

TEST_F(TraceSolidTest, CornersPlaneAndIndexErrors) {
  const OdDbSolidPtr solid = newSolid(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 2, 3),
                                      OdGePoint3d(1, 5, 3), OdGePoint3d(4, 5, 3));
  OdGePoint3d corner;
  solid->getPointAt(3, corner);
  EXPECT_EQ(corner, OdGePoint3d(4, 5, 3));
  // Index 4 is the first beyond the four corners and 0xFFFF the largest the type can hold.
  // Reading, writing and the converted read must all refuse both.
  for (const OdUInt16 bad : {OdUInt16(4), OdUInt16(0xFFFF)}) {
    try {
      solid->getPointAt(bad, corner);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
    EXPECT_THROW(solid->setPointAt(bad, corner), OdError);
    EXPECT_THROW(solid->getOcsPointAt(bad, corner), OdError);
  }

  // Corners stay in world coordinates; the coordinate system of the normal is computed.
  solid->setNormal(OdGeVector3d(0, 0, -1));
  solid->getPointAt(0, corner);
  EXPECT_EQ(corner, OdGePoint3d(1, 2, 3));
  // For the normal (0, 0, -1) the computed X axis is (-1, 0, 0) and Y stays (0, 1, 0), so x and z
  // change sign: (1, 2, 3) becomes (-1, 2, -3).
  solid->getOcsPointAt(0, corner);
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(-1, 2, -3)));

  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(solid->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  // A point away from the corners but at their height, z = 3, shows that the plane passes through
  // the corners and not through the origin.
  EXPECT_TRUE(plane.isOn(OdGePoint3d(7, 7, 3)));
  // The two classes answer differently here, and the solid says no even though getPlane has just
  // succeeded; code that asks isPlanar must expect that.
  EXPECT_FALSE(solid->isPlanar());
  EXPECT_TRUE(OdDbTrace::createObject()->isPlanar());

  OdRxObjectPtrArray pieces;
  EXPECT_EQ(solid->explode(pieces), eNotApplicable);
}

TEST_F(TraceSolidTest, FlatOutlines) {
  const OdGePoint3d o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), xy(1, 1, 0);
  struct Row {
    const char* name;
    OdGePoint3d corners[4];
    // Each face is a count followed by that many vertex indices: 3, 0, 1, 4 is a triangle.
    std::vector<OdInt32> faces;
    std::vector<OdGsMarker> markers;
    // One entry per edge in the order of the faces, 0 for a hidden edge; an empty list means that
    // the shell gave no visibility.
    std::vector<OdUInt8> visibility;
  };
  // clang-format off
  const Row rows[] = {
      // Corner 4 on corner 1: the triangle of corners 1 to 3 without the edge from 2 to 3.
      {"triangle", {o, x, y, o}, {3, 1, 0, 2}, {1, 2, 3}, {1, 1, 0}},
      // Outline 1, 2, 4, 3 is convex.
      {"convex", {o, x, y, xy}, {4, 0, 1, 2, 3}, {1, 2, 3, 4}, {}},
      // Corner 4 on corner 3: one face with a repeated vertex.
      {"repeated", {o, x, y, y}, {4, 0, 1, 2, 3}, {1, 2, 3, 4}, {}},
      // Edges 2-4 and 3-1 cross.
      {"crossed on A-D", {o, x, xy, y}, {3, 0, 1, 4, 3, 4, 2, 3}, {1, 2, 3, 2, 4, 3}, {}},
      // Edges 1-2 and 3-4 cross.
      {"crossed on A-B", {o, xy, y, x}, {3, 0, 4, 3, 3, 4, 1, 2}, {1, 2, 3, 1, 4, 2}, {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    // In the crossed rows index 4 is the crossing, and the outline becomes two triangles meeting
    // there. Both halves of a cut edge keep that edge's marker, which is why 2 and 3 each appear
    // twice in the A-D row, and 1 and 2 in the A-B row.
    SCOPED_TRACE(row.name);
    const OdDbSolidPtr solid =
        newSolid(row.corners[0], row.corners[1], row.corners[2], row.corners[3]);
    const OdTestGiShell shell = drawnShell(solid.get());
    EXPECT_EQ(shell.faceList, row.faces);
    EXPECT_EQ(shell.edgeMarkers, row.markers);
    EXPECT_EQ(shell.edgeVisibility, row.visibility);
    // Only an outline that crosses itself adds a fifth vertex; both such rows are unit squares,
    // whose diagonals meet in the middle.
    if (shell.vertices.size() == 5) {
      EXPECT_TRUE(shell.vertices[4].isEqualTo(OdGePoint3d(0.5, 0.5, 0)));
    }
  }
}

// With a thickness the vertices hold the outline first and then the same points moved along the
// normal, and side faces join the two. The three cases are a triangle, a crossed outline and a
// degenerate one.
TEST_F(TraceSolidTest, ThickShells) {
  // The triangle: no side face on the missing edge.
  const OdDbSolidPtr triangle = newSolid(OdGePoint3d(0, 0, 1), OdGePoint3d(2, 0, 1),
                                         OdGePoint3d(0, 2, 1), OdGePoint3d(0, 0, 1));
  triangle->setThickness(3.0);
  const OdTestGiShell prism = drawnShell(triangle.get());
  ASSERT_EQ(prism.vertices.size(), 8u);
  // Index 6 is index 2 in the raised half: four further on, with z lifted from 1 to 1 + 3. The
  // triangle keeps room for four points in each half.
  EXPECT_EQ(prism.vertices[6], OdGePoint3d(0, 2, 4));
  // The base, two side quads and the top. The side over the edge from index 1 to 2 is left out
  // because the flat triangle does not show that edge either.
  EXPECT_EQ(prism.faceList,
            (std::vector<OdInt32>{3, 0, 1, 2, 4, 0, 1, 5, 4, 4, 0, 2, 6, 4, 3, 4, 5, 6}));
  // There are 3 + 4 + 4 + 3 = 14 edges. An edge shared by two faces is visible in just one of
  // them: the base shows 0-1, so the first side hides it, and the top hides all three of its
  // edges.
  EXPECT_EQ(prism.edgeVisibility, (std::vector<OdUInt8>{1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(prism.edgeMarkers,
            (std::vector<OdGsMarker>{1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));

  // The crossed outline with the crossing on A-D: ten faces over ten vertices.
  const OdDbSolidPtr crossed = newSolid(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                        OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0));
  crossed->setThickness(2.0);
  const OdTestGiShell twisted = drawnShell(crossed.get());
  // Four corners below, four above, and the crossing once at each level as indices 8 and 9.
  ASSERT_EQ(twisted.vertices.size(), 10u);
  EXPECT_TRUE(twisted.vertices[8].isEqualTo(OdGePoint3d(0.5, 0.5, 0)));
  EXPECT_TRUE(twisted.vertices[9].isEqualTo(OdGePoint3d(0.5, 0.5, 2)));
  // clang-format off
  EXPECT_EQ(twisted.faceList, (std::vector<OdInt32>{
      3, 0, 1, 8,  3, 4, 5, 9,  4, 0, 8, 9, 4,  4, 0, 1, 5, 4,  4, 1, 8, 9, 5,
      4, 8, 2, 6, 9,  4, 2, 3, 7, 6,  4, 3, 8, 9, 7,  3, 8, 2, 3,  3, 6, 7, 9}));
  EXPECT_EQ(twisted.edgeVisibility, (std::vector<OdUInt8>{
      1, 1, 1,  1, 1, 1,  0, 0, 0, 1,  0, 1, 0, 0,  0, 0, 0, 0,
      1, 1, 1, 0,  1, 1, 1, 0,  1, 0, 1, 0,  0, 0, 0,  0, 0, 0}));
  // Four triangles and six quads have 36 edges; those not listed here carry -1. Entries 18, 22 and
  // 26 are the first edges of the sixth to eighth faces: 8-2, 2-3 and 3-8.
  std::vector<OdGsMarker> markers(36, -1);
  markers[0] = 1; markers[1] = 2; markers[2] = 3;
  markers[18] = 2; markers[22] = 4; markers[26] = 3;
  // clang-format on
  EXPECT_EQ(twisted.edgeMarkers, markers);

  // A degenerate outline keeps the plain prism.
  const OdDbSolidPtr degenerate = newSolid(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                           OdGePoint3d(0, 1, 0), OdGePoint3d(0, 1, 0));
  degenerate->setThickness(1.0);
  // Six quads of one count and four indices make 30 entries: bottom, top and four sides, one of
  // them over an edge of zero length.
  EXPECT_EQ(drawnShell(degenerate.get()).faceList.size(), 30u);
}

TEST_F(TraceSolidTest, ExtentsFillAndLinetype) {
  const OdDbSolidPtr solid = newSolid(OdGePoint3d(0, 0, 5), OdGePoint3d(2, 0, 5),
                                      OdGePoint3d(0, 1, 5), OdGePoint3d(2, 1, 5));
  solid->setThickness(2.0);
  OdGeExtents3d extents;
  ASSERT_EQ(solid->getGeomExtents(extents), eOk);
  // The thickness extends the solid along its normal, here +Z, so only the upper z moves: 5 + 2 =
  // 7.
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, 0, 5));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(2, 1, 7));

  // Without any database: filled, no linetype.
  OdTestGiRecorder alone;
  alone.draw(solid.get());
  EXPECT_EQ(alone.traits().m_fillType, kOdGiFillAlways);
  EXPECT_EQ(alone.traits().m_linetype, nullptr);

  // From here on the solid has a database, and the fill and linetype it draws with come from
  // there.
  drawing.database->addObject(solid.get(), drawing.modelSpaceId);
  OdTestGiRecorder filled;
  filled.draw(solid.get());
  EXPECT_EQ(filled.traits().m_fillType, kOdGiFillAlways);
  EXPECT_EQ(filled.traits().m_linetype, drawing.continuousId.stub());
  // The solid is not touched after this change, so the fill mode must be read at each draw.
  drawing.database->setFILLMODE(0);
  OdTestGiRecorder outline;
  outline.draw(solid.get());
  EXPECT_EQ(outline.traits().m_fillType, kOdGiFillNever);
  // Drawn without fill, the solid still reports that it has drawn itself.
  EXPECT_TRUE(outline.m_drawAnswer);
}

TEST_F(TraceSolidTest, TransformAndEdgeSubentities) {
  const OdDbSolidPtr solid = newSolid(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0),
                                      OdGePoint3d(1, 2, 0), OdGePoint3d(2, 2, 0));
  solid->setThickness(1.0);
  // An uneven scale is accepted. Corner 4 goes from (2, 2, 0) to (6, 2, 0), and the thickness
  // takes the factor along the normal: 1 * 2.
  ASSERT_EQ(solid->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(3, 1, 2))), eOk);
  OdGePoint3d corner;
  solid->getPointAt(3, corner);
  EXPECT_EQ(corner, OdGePoint3d(6, 2, 0));
  EXPECT_DOUBLE_EQ(solid->thickness(), 2.0);

  OdDbSubentityPathArray paths;
  const OdGeMatrix3d view;
  // The marker given to the query comes back as the index of the single edge path.
  EXPECT_EQ(solid->subentityQuery17(OdDb::kEdgeSubentType, 4, OdGePoint3d(), view, paths), eOk);
  ASSERT_EQ(paths.length(), 1u);
  EXPECT_EQ(paths[0].index(), 4);
  EXPECT_EQ(paths[0].type(), OdDb::kEdgeSubentType);
  // The outline has four edges, so 5 is out of range. The refused queries have to leave the paths
  // alone, since the first path is used again below.
  EXPECT_EQ(solid->subentityQuery17(OdDb::kEdgeSubentType, 5, OdGePoint3d(), view, paths),
            eInvalidInput);
  EXPECT_EQ(solid->subentityQuery17(OdDb::kVertexSubentType, 1, OdGePoint3d(), view, paths),
            eInvalidInput);
  OdGsMarkerArray markers;
  EXPECT_EQ(solid->getGsMarkersAtSubentPath(paths[0], markers), eOk);
  ASSERT_EQ(markers.length(), 1u);
  EXPECT_EQ(markers[0], 4);
  // Edge indices start at 1, so 0 names no edge.
  EXPECT_EQ(solid->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kEdgeSubentType, 0), markers),
            eInvalidInput);
}

TEST_F(TraceSolidTest, DwgRoundTrips) {
  // Corners at one elevation in the coordinate system of a slanted normal.
  const OdGeVector3d normal = OdGeVector3d(0, 1, 1).normal();
  // Takes points from the coordinate system of the normal to the world, so the corners built from
  // it share the elevation 4 exactly as a file stores them.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  const auto at = [&](double x, double y) {
    OdGePoint3d point(x, y, 4.0);
    return point.transformBy(toWorld);
  };
  const OdDbSolidPtr solid = newSolid(at(1, 2), at(3, 2), at(1, 5), at(3, 6));
  solid->setNormal(normal);
  solid->setThickness(0.5);
  // Turns normal and corners together; the corners stay in one plane at right angles to the
  // normal, which four 2D points plus one elevation can still describe.
  solid->transformBy(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin));
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    // The newer layout puts a Bool before the first double and another before the normal; the
    // older one writes both values without them.
    std::vector<Kind> own;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, {Kind::Double, Kind::Double, Kind::Point2d, Kind::Point2d,
                                         Kind::Point2d, Kind::Point2d, Kind::Vector3d}},
      {OdDb::kFileFiler, OdDb::kAC1027, {Kind::Bool, Kind::Double, Kind::Double, Kind::Point2d,
                                         Kind::Point2d, Kind::Point2d, Kind::Point2d, Kind::Bool,
                                         Kind::Vector3d}},
      {OdDb::kCopyFiler, OdDb::kAC1027, {Kind::Bool, Kind::Double, Kind::Double, Kind::Point2d,
                                         Kind::Point2d, Kind::Point2d, Kind::Point2d, Kind::Bool,
                                         Kind::Vector3d}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.type) * 100 + int(row.version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, row.version, drawing.database);
    filer->setBitStream(true);
    solid->writeDwgFields(filer.get());
    const std::vector<Kind> kinds = filer->kinds();
    // Only the tail is compared, because the fields of the entity base come first.
    EXPECT_EQ(std::vector<Kind>(kinds.end() - std::ptrdiff_t(row.own.size()), kinds.end()),
              row.own);
    filer->rewind();
    const OdDbSolidPtr copy = OdDbSolid::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectSameCorners(solid.get(), copy.get());
    EXPECT_TRUE(copy->normal().isEqualTo(solid->normal()));
    EXPECT_DOUBLE_EQ(copy->thickness(), 0.5);
  }
}

// Corners read in the coordinate system of a normal off the axes are written again as read: the
// conversion to world coordinates and back may round in the last bit. A moved corner is converted
// anew.
TEST_F(TraceSolidTest, DwgCornersAreWrittenAsRead) {
  // Flattens all real numbers of a record into one list, so that two records can be compared bit
  // for bit. The filer is handed out only if the caller wants to read from it.
  const auto written = [&](const OdDbSolid* solid, OdTestDwgFilerPtr* kept = nullptr) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    filer->setBitStream(true);
    solid->writeDwgFields(filer.get());
    std::vector<double> reals;
    for (const OdTestFilerValue& value : filer->values())
      reals.insert(reals.end(), std::begin(value.reals), std::end(value.reals));
    if (kept)
      *kept = filer;
    return reals;
  };
  // Values such as 0.1 and 0.7 have no exact binary form, so a needless conversion to world
  // coordinates and back is likely to show in the last digits.
  const OdDbSolidPtr solid = newSolid(OdGePoint3d(0.1, 0.7, 0.3), OdGePoint3d(2.3, 0.1, 0.3),
                                      OdGePoint3d(0.7, 3.3, 0.3), OdGePoint3d(2.5, 3.5, 0.3));
  solid->setNormal(OdGeVector3d(0.1234567, -0.4567891, 0.7891234));
  drawing.database->addObject(solid.get(), drawing.modelSpaceId);
  OdTestDwgFilerPtr filer;
  const std::vector<double> first = written(solid.get(), &filer);
  filer->rewind();
  const OdDbSolidPtr copy = OdDbSolid::createObject();
  drawing.database->addObject(copy.get(), drawing.modelSpaceId);
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  // An exact comparison on purpose: a tolerance would hide the rounding this test is about.
  EXPECT_EQ(written(copy.get()), first);

  // After a move the values kept from reading no longer fit the corners and must not be written.
  copy->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0.25, 0, 0)));
  OdGePoint3d corners[4];
  for (OdUInt16 k = 0; k < 4; ++k)
    copy->getPointAt(k, corners[k]);
  // This solid was never read, so it has nothing but the moved world corners to write from. Equal
  // output means that the copy converted its corners anew.
  const OdDbSolidPtr same = newSolid(corners[0], corners[1], corners[2], corners[3]);
  same->setNormal(copy->normal());
  drawing.database->addObject(same.get(), drawing.modelSpaceId);
  EXPECT_EQ(written(copy.get()), written(same.get()));
}

TEST_F(TraceSolidTest, DxfForms) {
  // The R13 form gives corners 2 to 4 the z of corner 1.
  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  dxf->writeSubclassMarker(OdString(u"AcDbTrace"));
  dxf->writePoint3d(10, OdGePoint3d(0, 0, 3));
  dxf->writePoint3d(11, OdGePoint3d(1, 0, 7));
  // Corners 3 and 4 are left out on purpose; the read still succeeds.
  dxf->writeDouble(39, 2.0);
  dxf->rewind();
  const OdDbTracePtr trace = OdDbTrace::createObject();
  ASSERT_EQ(trace->readDxfFields(dxf.get()), eOk);
  OdGePoint3d corner;
  trace->getPointAt(1, corner);
  // Corner 2 came with z = 7 but takes the 3 of corner 1.
  EXPECT_EQ(corner, OdGePoint3d(1, 0, 3));
  EXPECT_EQ(trace->thickness(), 2.0);

  // Written back: the four corners, the thickness; the normal only when not +Z.
  trace->setNormal(OdGeVector3d(0, 0, -1));
  // The filer still holds the groups written by hand; without clearing it the next read would
  // begin with those.
  dxf->clear();
  trace->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 7, codes.end()),
            (std::vector<int>{100, 10, 11, 12, 13, 39, 210}));
  dxf->rewind();
  const OdDbTracePtr copy = OdDbTrace::createObject();
  ASSERT_EQ(copy->readDxfFields(dxf.get()), eOk);
  copy->getPointAt(1, corner);
  EXPECT_TRUE(corner.isEqualTo(OdGePoint3d(1, 0, 3)));
  EXPECT_EQ(copy->normal(), OdGeVector3d(0, 0, -1));

  // R12: the elevation replaces every z, also one read from 30 to 33.
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  // Each corner has its coordinates in separate groups: for k = 1 they are 11, 21 and 31. The z of
  // 5 is there only to be overridden.
  for (int k = 0; k < 4; ++k) {
    r12->writeDouble(10 + k, k);
    r12->writeDouble(20 + k, 1.0);
    r12->writeDouble(30 + k, 5.0);
  }
  // The elevation comes after the corners, so it has to be applied to values already read: all
  // four end at z = 2.
  r12->writeDouble(38, 2.0);
  r12->rewind();
  const OdDbSolidPtr old = OdDbSolid::createObject();
  ASSERT_EQ(old->readDxfFieldsR12(r12.get()), eOk);
  for (OdUInt16 k = 0; k < 4; ++k) {
    old->getPointAt(k, corner);
    EXPECT_EQ(corner, OdGePoint3d(k, 1, 2));
  }

  // Up to AC1004 the elevation and 2D corners; later 3D corners and the normal.
  struct Row {
    // 11 and 12 are the releases on either side of the change in layout.
    OdDb::DwgVersion version;
    std::vector<int> codes;
  };
  const Row rows[] = {{OdDb::DwgVersion(11), {38, 10, 11, 12, 13}},
                      {OdDb::DwgVersion(12), {10, 11, 12, 13, 210}}};
  // The normal must differ from +Z for group 210 to be worth writing; release 11 then still ends
  // at 13, without a normal.
  old->setNormal(OdGeVector3d(0, 0, -1));
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdTestDxfFilerPtr out =
        OdTestDxfFiler::create(OdDb::kFileFiler, row.version, drawing.database);
    old->writeDxfFieldsR12(out.get());
    const std::vector<int> written = out->groupCodes();
    // Guards the iterator arithmetic below against a record shorter than the expected codes.
    ASSERT_GE(written.size(), row.codes.size());
    EXPECT_EQ(std::vector<int>(written.end() - std::ptrdiff_t(row.codes.size()), written.end()),
              row.codes);
  }
}

} // namespace
