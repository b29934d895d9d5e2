/*
 * Checks how a polygon mesh keeps its vertices, draws, explodes, answers marker queries,
 * transforms and files itself. Most cases build a grid through newMesh, whose points encode their
 * own row and column, so a wrong order shows up directly in a coordinate. Drawing goes through a
 * recorder that keeps the shells it was given, and filing goes through in-memory filers that are
 * written, rewound and read into a new object. Flags and densities are often set or read straight
 * on the implementation object, past the public interface.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Flags = OdDbPolygonMeshImpl;

class PolygonMeshTest : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the scope is there before the
  // drawing and outlasts it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // A mesh of m × n with `count` simple vertices at (row, column, 0) in row order.
  static OdDbPolygonMeshPtr newMesh(OdInt16 m, OdInt16 n, int count, OdUInt16 flags = 0) {
    // The point of vertex i is (i / n, i % n) in whole numbers: with n = 3, vertex 5 lies at (1,
    // 2) and vertex 6 starts row 2. So n must not be 0 when count is positive, while count may be
    // smaller than m * n to leave the grid incomplete.
    OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
    mesh->setMSize(m);
    mesh->setNSize(n);
    // The flags are or-ed in, which keeps the 16 that a new mesh already carries.
    OdDbPolygonMeshImpl::getImpl(mesh.get())->m_polyFlags |= flags;
    for (int i = 0; i < count; ++i)
      appendAt(mesh, OdGePoint3d(i / n, i % n, 0), 0);
    return mesh;
  }

  // The type is 0 for a simple vertex, 1 for a control vertex and 2 for a fitted one. Appending
  // can also change flags on both the vertex and the mesh, so the order of calls matters to a case
  // that looks at flags.
  static void appendAt(const OdDbPolygonMeshPtr& mesh, const OdGePoint3d& position, OdInt32 type) {
    const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
    vertex->setPosition(position);
    OdDbObjectId id;
    mesh->appendVertex(id, vertex, type);
  }

  // Expects exactly one shell and returns a reference into the recorder, which therefore has to
  // outlive the result. Cases where nothing may be drawn call the recorder directly, because
  // back() needs a shell to return.
  static const OdTestGiShell& drawnMesh(OdTestGiRecorder& recorder, const OdDbPolygonMesh* mesh) {
    recorder.draw(mesh);
    EXPECT_EQ(recorder.shells().size(), 1u);
    return recorder.shells().back();
  }
};

TEST_F(PolygonMeshTest, NewMeshAndVertexDefaults) {
  const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
  EXPECT_EQ(OdDbPolygonMeshImpl::getImpl(mesh.get())->m_polyFlags, 16);
  EXPECT_EQ(mesh->mSize(), 0);
  EXPECT_FALSE(mesh->isNClosed());
  EXPECT_FALSE(mesh->isPlanar());
  OdGePlane plane;
  // Starts at -1 so that the 0 expected below shows that getPlane sets the planarity even when it
  // fails.
  OdInt32 planarity = -1;
  EXPECT_EQ(mesh->getPlane(plane, planarity), eNonCoplanarGeometry);
  EXPECT_EQ(planarity, 0);

  const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
  EXPECT_EQ(OdDbPolygonMeshVertexImpl::getImpl(vertex.get())->m_vertexFlags, 0x40);
  OdDbObjectId id;
  // Type 3 is refused by throwing. The same vertex is then appended with type 2, which adds 0x08
  // to its 0x40 and sets 4 on the mesh.
  EXPECT_EQ(odTestCodeOf([&] { mesh->appendVertex(id, vertex, 3); }), eInvalidInput);
  mesh->appendVertex(id, vertex, 2);
  EXPECT_EQ(vertex->vertexType(), 2);
  EXPECT_EQ(OdDbPolygonMeshVertexImpl::getImpl(vertex.get())->m_vertexFlags, 0x48);
  EXPECT_EQ(OdDbPolygonMeshImpl::getImpl(mesh.get())->m_polyFlags, 16 | 4);
}

TEST_F(PolygonMeshTest, WalkDrawsTheGridWithFillerPointsAndMarkers) {
  // 3 × 3 with 7 vertices: two filler points complete the last row, the last two faces hide.
  const OdDbPolygonMeshPtr mesh = newMesh(3, 3, 7);
  OdTestGiRecorder recorder;
  const OdTestGiShell& drawn = drawnMesh(recorder, mesh.get());
  EXPECT_EQ(drawn.rows, 3);
  EXPECT_EQ(drawn.columns, 3);
  ASSERT_EQ(drawn.vertices.size(), 9u);
  EXPECT_EQ(drawn.vertices[6], OdGePoint3d(2, 0, 0));
  EXPECT_EQ(drawn.vertices[7], OdGePoint3d::kOrigin);
  EXPECT_EQ(drawn.vertices[8], OdGePoint3d::kOrigin);
  // The marker of face k, counted from 1, is 1 + 4 * k, which gives 5, 9, 13 and 17 for the four
  // faces. Edges use 2 + 4 * k, so edge 1 has 6 and edge 12 has 50.
  EXPECT_EQ(drawn.faceMarkers, (std::vector<OdGsMarker>{5, 9, 13, 17}));
  // Faces 3 and 4 both have point 7 as a corner, and point 8 belongs to face 4. Those two points
  // are fillers, so both faces are passed as hidden instead of being left out, which keeps the
  // markers in step with the grid.
  EXPECT_EQ(drawn.faceVisibility, (std::vector<OdUInt8>{1, 1, 0, 0}));
  ASSERT_EQ(drawn.edgeMarkers.size(), 12u);
  EXPECT_EQ(drawn.edgeMarkers[0], 6);
  EXPECT_EQ(drawn.edgeMarkers[11], 2 + 4 * 12);

  // A complete grid passes no visibilities.
  OdTestGiRecorder full;
  EXPECT_TRUE(drawnMesh(full, newMesh(3, 3, 9).get()).faceVisibility.empty());

  // Closed in N: each row repeats its first point; closed in M the first row comes again.
  struct Row {
    OdUInt16 flags;
    OdInt32 rows;
    OdInt32 columns;
  };
  for (const Row& row : {Row{Flags::kNClosed, 3, 5}, Row{Flags::kMClosed, 4, 4},
                         Row{Flags::kNClosed | Flags::kMClosed, 4, 5}}) {
    SCOPED_TRACE(row.flags);
    OdTestGiRecorder closed;
    // The mesh is a temporary that ends with this statement, while the shell is read from the
    // recorder, which lives to the end of the loop body.
    const OdTestGiShell& grid = drawnMesh(closed, newMesh(3, 4, 12, row.flags).get());
    EXPECT_EQ(grid.rows, row.rows);
    EXPECT_EQ(grid.columns, row.columns);
    ASSERT_EQ(grid.vertices.size(), std::size_t(row.rows * row.columns));
    if (row.flags & Flags::kNClosed) {
      // With 5 columns this is index 9, the last point of row 1, which must repeat that row's
      // first point (1, 0, 0).
      EXPECT_EQ(grid.vertices[std::size_t(row.columns) + 4], OdGePoint3d(1, 0, 0));
    }
    if (row.flags & Flags::kMClosed) {
      // Row 3 is the repeated first row. Its second point is index 13 with 4 columns and index 16
      // with 5, and must equal (0, 1, 0).
      EXPECT_EQ(grid.vertices[std::size_t(3 * row.columns) + 1], OdGePoint3d(0, 1, 0));
    }
  }

  // Counts of a damaged file far beyond the vertices: the grid is sized by the vertices there.
  OdTestGiRecorder huge;
  // The stated sizes would ask for more than a thousand million points. The four vertices do not
  // even fill one row, so no shell may come out.
  huge.draw(newMesh(32767, 32767, 4).get());
  EXPECT_TRUE(huge.shells().empty());

  // Fewer than two rows or columns: nothing drawn, explode 147.
  const OdDbPolygonMeshPtr thin = newMesh(1, 5, 5);
  OdTestGiRecorder none;
  none.draw(thin.get());
  EXPECT_TRUE(none.shells().empty());
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(thin->explode(pieces), eDegenerateGeometry);
}

TEST_F(PolygonMeshTest, SmoothedMeshDrawsFittedOrControlVertices) {
  // Two sets of vertices share this mesh: four control vertices for the 2 × 2 size and six fitted
  // ones for the 2 × 3 density. Control vertices have y = 0 and fitted ones y = 1, so the first
  // drawn point tells which set was used.
  const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
  mesh->setMSize(2);
  mesh->setNSize(2);
  OdDbPolygonMeshImpl* impl = OdDbPolygonMeshImpl::getImpl(mesh.get());
  impl->m_smoothType = 6;
  impl->m_mDensity = 2;
  impl->m_nDensity = 3;
  for (int i = 0; i < 4; ++i)
    appendAt(mesh, OdGePoint3d(i, 0, 0), 1);
  for (int i = 0; i < 6; ++i)
    appendAt(mesh, OdGePoint3d(i, 1, 0), 2);
  drawing.database->addObject(mesh.get(), drawing.modelSpaceId);

  for (const bool frame : {false, true}) {
    SCOPED_TRACE(frame);
    // SPLFRAME belongs to the database, so it is set before the recorder is made and the mesh is
    // drawn. With 0 the fitted grid of 3 columns appears, with 1 the control grid of 2.
    drawing.database->setSPLFRAME(frame ? 1 : 0);
    OdTestGiRecorder recorder(drawing.database.get());
    const OdTestGiShell& drawn = drawnMesh(recorder, mesh.get());
    EXPECT_EQ(drawn.columns, frame ? 2 : 3);
    EXPECT_EQ(drawn.vertices[0].y, frame ? 0.0 : 1.0);
    EXPECT_EQ(recorder.traits().m_linetype, drawing.continuousId.stub());
  }
}

TEST_F(PolygonMeshTest, ExplodeMakesFacesOfTheCells) {
  // 3 × 4 closed in N: a grid of 3 rows of 5 points, 8 faces.
  const OdDbPolygonMeshPtr mesh = newMesh(3, 4, 12, Flags::kNClosed);
  mesh->setColorIndex(5);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(mesh->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 8u);
  // The modulo folds the closing column 4 back to column 0, as the mesh does when it is closed in
  // N.
  auto grid = [](int row, int column) { return OdGePoint3d(row, column % 4, 0); };
  for (OdUInt32 k = 0; k < pieces.length(); ++k) {
    SCOPED_TRACE(k);
    const OdDbFacePtr face = OdDbFace::cast(pieces[k]);
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(face->colorIndex(), 5);
    // Pieces come row by row with four cells in each. Piece 7 gives i = 2 and j = 4, so its
    // corners are (1, 3), (1, 0), (2, 0) and (2, 3), going round the cell.
    const int i = int(k / 4) + 1;
    const int j = int(k % 4) + 1;
    OdGePoint3d corners[4];
    for (OdUInt16 c = 0; c < 4; ++c)
      face->getVertexAt(c, corners[c]);
    EXPECT_EQ(corners[0], grid(i - 1, j - 1));
    EXPECT_EQ(corners[1], grid(i - 1, j));
    EXPECT_EQ(corners[2], grid(i, j));
    EXPECT_EQ(corners[3], grid(i, j - 1));
  }

  // The cells that touch filler points are skipped.
  OdRxObjectPtrArray partial;
  ASSERT_EQ(newMesh(3, 3, 7)->explode(partial), eOk);
  EXPECT_EQ(partial.length(), 2u);
}

TEST_F(PolygonMeshTest, SubentityMarkers) {
  const OdDbPolygonMeshPtr mesh = newMesh(3, 4, 12);
  // A subentity path starts with object ids, so the mesh needs an id from the database before it
  // can be queried.
  const OdDbObjectId id = drawing.database->addObject(mesh.get(), drawing.modelSpaceId);
  OdDbObjectIdArray ids;
  ids.append(id);
  // Each row runs both ways: the index must give the marker, and the marker must lead back to the
  // index. The expected values are 4 * index plus 1 for a face, 2 for an edge and 3 for a vertex,
  // so vertex 12 has 51. The 17 edges are 3 * 3 along the rows and 2 * 4 across them.
  struct Row {
    OdDb::SubentType type;
    OdInt32 index;
    OdResult result;
    OdGsMarker marker;
  };
  // 6 faces, 17 edges, 12 vertices.
  // clang-format off
  const Row rows[] = {
      {OdDb::kFaceSubentType, 2, eOk, 9},
      {OdDb::kEdgeSubentType, 1, eOk, 6},
      {OdDb::kEdgeSubentType, 17, eOk, 70},
      {OdDb::kVertexSubentType, 12, eOk, 51},
      {OdDb::kFaceSubentType, 7, eInvalidInput, 0},
      {OdDb::kNullSubentType, 1, eWrongSubentityType, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.index));
    OdGsMarkerArray markers;
    EXPECT_EQ(mesh->getGsMarkersAtSubentPath(OdDbSubentityPath(ids, row.type, row.index), markers),
              row.result);
    // A refused path has no marker to send back through the query.
    if (row.result != eOk)
      continue;
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], row.marker);
    OdDbSubentityPathArray paths;
    ASSERT_EQ(
        mesh->subentityQuery17(row.type, row.marker, OdGePoint3d(), OdGeMatrix3d::kIdentity, paths),
        eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].index(), row.index);
  }
  OdDbSubentityPathArray paths;
  // Marker 4 leaves remainder 0 when divided by 4, which no subentity kind uses. Marker 9 below is
  // well formed but names face 2, so asking for an edge gives the other error.
  EXPECT_EQ(mesh->subentityQuery17(OdDb::kFaceSubentType, 4, OdGePoint3d(), OdGeMatrix3d::kIdentity,
                                   paths),
            eInvalidInput);
  EXPECT_EQ(mesh->subentityQuery17(OdDb::kEdgeSubentType, 9, OdGePoint3d(), OdGeMatrix3d::kIdentity,
                                   paths),
            eWrongSubentityType);
}

TEST_F(PolygonMeshTest, TransformMovesEveryVertex) {
  const OdDbPolygonMeshPtr mesh = newMesh(2, 2, 4);
  // All vertices start at z = 0, so a z of 5 can only come from the move reaching each of them.
  ASSERT_EQ(mesh->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5))), eOk);
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    EXPECT_EQ(OdDbPolygonMeshVertex::cast(it->entity().get())->position().z, 5.0);
}

TEST_F(PolygonMeshTest, FilingOfMeshAndVertex) {
  const OdDbPolygonMeshPtr mesh = newMesh(2, 3, 6, Flags::kNClosed);
  OdDbPolygonMeshImpl* impl = OdDbPolygonMeshImpl::getImpl(mesh.get());
  impl->m_smoothType = 5;
  impl->m_mDensity = 7;
  impl->m_nDensity = 8;
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1027}) {
    SCOPED_TRACE(version);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, version, drawing.database);
    mesh->writeDwgFields(filer.get());
    // The filer is read from where it stands, so it goes back to the start between writing and
    // reading.
    filer->rewind();
    const OdDbPolygonMeshPtr copy = OdDbPolygonMesh::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    const OdDbPolygonMeshImpl* read = OdDbPolygonMeshImpl::getImpl(copy.get());
    EXPECT_EQ(read->m_polyFlags, 16 | 32);
    EXPECT_EQ(read->m_smoothType, 5);
    EXPECT_EQ(copy->mSize(), 2);
    EXPECT_EQ(copy->nSize(), 3);
    EXPECT_EQ(read->m_mDensity, 7);
    EXPECT_EQ(read->m_nDensity, 8);

    const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
    vertex->setPosition(OdGePoint3d(1, 2, 3));
    const OdTestDwgFilerPtr vertexFiler =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    vertex->writeDwgFields(vertexFiler.get());
    const std::vector<OdTestFilerValueKind> kinds = vertexFiler->kinds();
    // The vertex's own fields are its flag byte and its position. They come after whatever the
    // base classes write, so only the last two kinds are compared.
    EXPECT_EQ(std::vector<OdTestFilerValueKind>(kinds.end() - 2, kinds.end()),
              (std::vector<OdTestFilerValueKind>{OdTestFilerValueKind::UInt8,
                                                 OdTestFilerValueKind::Point3d}));
    vertexFiler->rewind();
    const OdDbPolygonMeshVertexPtr vertexCopy = OdDbPolygonMeshVertex::createObject();
    ASSERT_EQ(vertexCopy->readDwgFields(vertexFiler.get()), eOk);
    EXPECT_EQ(vertexCopy->position(), OdGePoint3d(1, 2, 3));
  }

  // DXF: 70 always carries 0x10; the counts are written unless 0, for a bag filer always.
  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  // With a density of 0 in M, group 73 has to be missing from the file filer's tail, while the bag
  // filer below still writes it.
  impl->m_mDensity = 0;
  mesh->writeDxfFields(dxf.get());
  std::vector<int> codes = dxf->groupCodes();
  const std::vector<int> tail(codes.end() - 8, codes.end());
  EXPECT_EQ(tail, (std::vector<int>{100, 66, 10, 70, 71, 72, 74, 75}));
  dxf->rewind();
  const OdDbPolygonMeshPtr fromDxf = OdDbPolygonMesh::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(fromDxf->nSize(), 3);
  EXPECT_TRUE(fromDxf->isNClosed());
  EXPECT_EQ(OdDbPolygonMeshImpl::getImpl(fromDxf.get())->m_nDensity, 8);

  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1027);
  mesh->writeDxfFields(bag.get());
  codes = bag->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 9, codes.end()),
            (std::vector<int>{70, 40, 41, 210, 71, 72, 73, 74, 75}));

  // R12: 10 only after AC1004.
  for (const int version : {11, 16}) {
    // Only group 10 depends on the version here: 11 must leave it out and 16 must write it once.
    const OdTestDxfFilerPtr r12 =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(version), drawing.database);
    mesh->writeDxfFieldsR12(r12.get());
    codes = r12->groupCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 10), version > 11 ? 1 : 0);
  }
}

} // namespace
