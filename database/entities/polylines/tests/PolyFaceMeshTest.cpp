/*
 * Exercises the 3D face and the polyface mesh through editing, filing, drawing, exploding,
 * subentity queries and auditing. Small builders turn corner and index lists into entities, and
 * the tests then compare the ends of recorded field lists or the shells caught by a recorder. A
 * mesh keeps its vertices first and its face records after them in one sequence, and the records
 * name vertices by their 1-based place, so much of what is checked depends on that order. For the
 * DXF round trip a controller creates the child entities that the mesh asks for while it reads.
 */
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// Compares each coordinate by itself, so a failure names the axis that is off, and allows for
// rounding from transforms.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Bit i of invisible hides the edge that starts at corner i, so 0x05 hides edges 0 and 2. The mask
// must stay within the low four bits, as the loop looks at no others.
OdDbFacePtr newFace(const std::array<OdGePoint3d, 4>& corners, OdUInt8 invisible = 0) {
  OdDbFacePtr face = OdDbFace::createObject();
  for (OdUInt16 i = 0; i < 4; ++i) {
    face->setVertexAt(i, corners[i]);
    if (invisible & (1u << i))
      face->makeEdgeInvisibleAt(i);
  }
  return face;
}

// Indices are 1-based. A negative one names the same vertex but hides the edge starting there, and
// 0 stands for no corner, so {1, 2, 3, 0} is a triangle and {1, -2, 3, 4} a quadrilateral with its
// second edge hidden.
OdDbFaceRecordPtr newRecord(const std::array<OdInt16, 4>& indices) {
  OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
  for (OdUInt16 i = 0; i < 4; ++i)
    record->setVertexAt(i, indices[i]);
  return record;
}

// A mesh of the unit square's corners (and the points given after them) and the faces.
OdDbPolyFaceMeshPtr newMesh(const std::vector<std::array<OdInt16, 4>>& faces,
                            std::vector<OdGePoint3d> points = {
                                {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) {
  OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
  // The vertices have to go in before any face record, because appendVertex refuses a vertex once
  // the mesh has a face.
  for (const OdGePoint3d& point : points) {
    OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
    vertex->setPosition(point);
    mesh->appendVertex(vertex);
  }
  for (const auto& indices : faces)
    mesh->appendFaceRecord(newRecord(indices));
  return mesh;
}

// Reads the VERTEX entities after a POLYLINE: the first ones the test names are mesh vertices,
// the others face records.
class TestMeshLoader : public OdDbFilerController {
public:
  OdDbDxfFiler* m_pFiler = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;
  // Counts down the mesh vertices still to come. It must be set before reading starts, since with
  // the initial 0 the first VERTEX would already become a face record.
  int m_vertices = 0;

  OdDbObjectPtr loadObject() override {
    // An item that does not open a new entity yields a null pointer, as does a name other than the
    // two handled below.
    if (m_pFiler->nextItem() != 0)
      return OdDbObjectPtr();
    OdString name;
    m_pFiler->readString(name);
    OdDbObjectPtr object;
    if (name == u"VERTEX") {
      // VERTEX is the name of both kinds of child, so only the position tells them apart here.
      // With a count of 4, the first four calls see 4, 3, 2 and 1 and make vertices; from the
      // fifth on the test fails and face records follow.
      if (m_vertices-- > 0)
        object = OdDbPolyFaceMeshVertex::createObject();
      else
        object = OdDbFaceRecord::createObject();
    } else if (name.compareIgnoringCase(u"SEQEND") == 0) {
      object = OdDbSequenceEnd::createObject();
    }
    if (object.isNull())
      return object;
    // The object joins the database before its fields are read, so that it already has an id and a
    // database when readDxf runs.
    m_pDatabase->addObject(object.get());
    object->readDxf(m_pFiler);
    return object;
  }
};

class Face3d : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

class PolyFaceMesh : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// 3D face

TEST_F(Face3d, CornersEdgesAndIndexErrors) {
  // The mask 0x05 is binary 0101: edges 0 and 2 start hidden, 1 and 3 visible.
  const OdDbFacePtr face = newFace({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0x05);
  OdGePoint3d corner;
  face->getVertexAt(2, corner);
  expectPoint(corner, OdGePoint3d(1, 1, 0));
  EXPECT_FALSE(face->isEdgeVisibleAt(0));
  EXPECT_TRUE(face->isEdgeVisibleAt(1));
  EXPECT_FALSE(face->isEdgeVisibleAt(2));
  // Corners and edges share the range 0 to 3, and an index beyond it raises an error instead of
  // wrapping or being ignored.
  EXPECT_EQ(odTestCodeOf([&] { face->makeEdgeInvisibleAt(4); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { face->getVertexAt(4, corner); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { face->setVertexAt(7, corner); }), eInvalidIndex);
  EXPECT_EQ(static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(face))->m_invisibleEdges, 0x05);
  face->makeEdgeVisibleAt(0);
  EXPECT_TRUE(face->isEdgeVisibleAt(0));
  // False is expected although all four corners lie in z = 0 at this point, so callers cannot take
  // it as a test of the geometry.
  EXPECT_FALSE(face->isPlanar());

  OdGeMatrix3d skew;
  // This entry adds z to x. Corner 3 is first lifted to (0,1,2) so that the skew shows, and it
  // moves to x = 0 + 2 = 2.
  skew.entry[0][2] = 1.0;
  face->setVertexAt(3, OdGePoint3d(0, 1, 2));
  ASSERT_EQ(face->transformBy(skew), eOk);
  face->getVertexAt(3, corner);
  expectPoint(corner, OdGePoint3d(2, 1, 2));
}

TEST_F(Face3d, CompressedDwgFormByFilerAndRelease) {
  OdTestEntityDatabase db;
  struct Row {
    OdGePoint3d first;
    OdUInt8 flags;
    std::vector<Kind> fields; // after the common entity data
  };
  // Three coordinates for each of the corners 1 to 3; corner 0 is written apart from them, as raw
  // doubles.
  const std::vector<Kind> corners = {Kind::DefaultDouble, Kind::DefaultDouble, Kind::DefaultDouble,
                                     Kind::DefaultDouble, Kind::DefaultDouble, Kind::DefaultDouble,
                                     Kind::DefaultDouble, Kind::DefaultDouble, Kind::DefaultDouble};
  auto join = [](std::vector<Kind> head, const std::vector<Kind>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The first flag says that all edges are visible, the second that the first corner has z = 0.
  // With both set, z and the trailing Int16 are left out, giving 13 fields; with neither set both
  // are written, giving 15.
  const Row rows[] = {
      {{1, 2, 0}, 0, join({Kind::Bool, Kind::Bool, Kind::RawDouble, Kind::RawDouble}, corners)},
      {{1, 2, 3},
       0x0A,
       join(join({Kind::Bool, Kind::Bool, Kind::RawDouble, Kind::RawDouble, Kind::RawDouble},
                 corners),
            {Kind::Int16})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.flags));
    const OdDbFacePtr face = newFace({{row.first, {4, 2, 0}, {4, 5, 0}, {4, 5, 0}}}, row.flags);
    db.database->addObject(face.get());
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, db.database);
    filer->setBitStream(true);
    face->writeDwgFields(filer);
    const std::vector<Kind> kinds = filer->kinds();
    ASSERT_GE(kinds.size(), row.fields.size());
    // Only the tail is compared, so the test does not depend on how many fields the common entity
    // data takes.
    EXPECT_EQ(std::vector<Kind>(kinds.end() - row.fields.size(), kinds.end()), row.fields);
    // Index of the first of the two flag bits, found by counting back from the end. Row one
    // expects 1 and 1 there, row two 0 and 0.
    const std::size_t bits = kinds.size() - row.fields.size();
    EXPECT_EQ(filer->values()[bits].integer, row.flags == 0 ? 1 : 0);
    EXPECT_EQ(filer->values()[bits + 1].integer, row.first.z == 0.0 ? 1 : 0);
    // The same filer is read back from its start, which proves that the reader uses the two flags
    // to decide which fields follow.
    filer->rewind();
    const OdDbFacePtr read = OdDbFace::createObject();
    db.database->addObject(read.get());
    ASSERT_EQ(read->readDwgFields(filer), eOk);
    for (OdUInt16 i = 0; i < 4; ++i) {
      OdGePoint3d expected;
      OdGePoint3d actual;
      face->getVertexAt(i, expected);
      read->getVertexAt(i, actual);
      EXPECT_EQ(actual, expected);
      EXPECT_EQ(read->isEdgeVisibleAt(i), face->isEdgeVisibleAt(i));
    }
  }

  // Before AC1500, and for filers that are not files: four points and the flags.
  for (const auto& [type, version] :
       {std::pair{OdDb::kFileFiler, OdDb::kAC1014}, std::pair{OdDb::kCopyFiler, OdDb::kAC1018}}) {
    const OdDbFacePtr face = newFace({{{1, 2, 3}, {4, 2, 0}, {4, 5, 0}, {0, 5, 0}}});
    db.database->addObject(face.get());
    // Either condition alone switches to the plain form: the first pair has an old version with a
    // file filer, the second a new version with a copy filer. The flags are written here even
    // though they are 0.
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, db.database);
    filer->setBitStream(true);
    face->writeDwgFields(filer);
    const std::vector<Kind> kinds = filer->kinds();
    EXPECT_EQ(std::vector<Kind>(kinds.end() - 5, kinds.end()),
              (std::vector<Kind>{Kind::Point3d, Kind::Point3d, Kind::Point3d, Kind::Point3d,
                                 Kind::Int16}));
  }
}

TEST_F(Face3d, DxfAndR12Groups) {
  OdTestEntityDatabase db;
  const OdDbFacePtr face = newFace({{{1, 2, 3}, {4, 2, 0}, {4, 5, 0}, {0, 5, 0}}});
  db.database->addObject(face.get());
  struct Row {
    OdDb::FilerType type;
    OdUInt8 flags;
    std::vector<int> tail;
  };
  // A file filer omits group 70 when no edge is hidden, while a bag filer writes it regardless.
  // Reading must therefore treat a missing 70 as all edges visible.
  const Row rows[] = {
      {OdDb::kFileFiler, 0, {100, 10, 11, 12, 13}},
      {OdDb::kFileFiler, 2, {100, 10, 11, 12, 13, 70}},
      {OdDb::kBagFiler, 0, {100, 10, 11, 12, 13, 70}},
  };
  for (const Row& row : rows) {
    // Sets the mask directly so that one face can serve every row. The value 2 hides edge 1, the
    // edge checked after reading.
    static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(face))->m_invisibleEdges = row.flags;
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(row.type, OdDb::kAC1015, db.database);
    face->writeDxfFields(filer);
    const std::vector<int> codes = filer->groupCodes();
    EXPECT_EQ(std::vector<int>(codes.end() - row.tail.size(), codes.end()), row.tail);
    filer->rewind();
    const OdDbFacePtr read = OdDbFace::createObject();
    db.database->addObject(read.get());
    ASSERT_EQ(read->readDxfFields(filer), eOk);
    OdGePoint3d corner;
    read->getVertexAt(0, corner);
    EXPECT_EQ(corner, OdGePoint3d(1, 2, 3));
    EXPECT_EQ(read->isEdgeVisibleAt(1), row.flags == 0);
  }

  // R12 before AC1005: 2D corners and no flags; from AC1005 3D corners and the flags.
  static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(face))->m_invisibleEdges = 8;
  const OdTestDxfFilerPtr old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(11));
  face->writeDxfFieldsR12(old);
  std::vector<int> codes = old->groupCodes();
  // Edge 3 is hidden by the mask 8, yet no group 70 follows the corners, so the visibility is
  // dropped in this form.
  EXPECT_EQ(std::vector<int>(codes.end() - 4, codes.end()), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(old->items().back().kind, Kind::Point2d);
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  face->writeDxfFieldsR12(r12);
  codes = r12->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()), (std::vector<int>{10, 11, 12, 13, 70}));
  // Read from separate coordinates.
  const OdTestDxfFilerPtr in = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, db.database);
  for (const auto& [code, value] :
       {std::pair{10, 1.0}, {20, 2.0}, {30, 3.0}, {13, 7.0}, {23, 8.0}, {33, 9.0}})
    in->writeDouble(code, value);
  // The value 3 sets bits 0 and 1, so edge 1 comes back hidden. Groups 11 and 12 are absent, and
  // the reader has to accept that.
  in->writeInt16(70, 3);
  in->rewind();
  const OdDbFacePtr read = OdDbFace::createObject();
  db.database->addObject(read.get());
  ASSERT_EQ(read->readDxfFieldsR12(in), eOk);
  OdGePoint3d corner;
  read->getVertexAt(3, corner);
  EXPECT_EQ(corner, OdGePoint3d(7, 8, 9));
  EXPECT_FALSE(read->isEdgeVisibleAt(1));
}

TEST_F(Face3d, DrawsOneMeshWithEdgeVisibilityBySplframe) {
  OdTestEntityDatabase db;
  const OdDbFacePtr face = newFace({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0x05);
  db.database->addObject(face.get());
  for (bool frame : {false, true}) {
    SCOPED_TRACE(frame);
    // The same face is drawn twice with only SPLFRAME changed, so a difference in the result comes
    // from that setting.
    db.database->setSPLFRAME(frame ? 1 : 0);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(face);
    ASSERT_EQ(recorder.primitives(), (std::vector<std::string>{"mesh(2,2)"}));
    const OdTestGiShell& mesh = recorder.shells()[0];
    // Corners 0, 1, 3, 2; edges 0-1, 3-2, 0-3, 1-2.
    expectPoint(mesh.vertices[2], OdGePoint3d(0, 1, 0));
    // Markers follow the mesh's edge order and not the corner numbers: marker 2 belongs to edge
    // 3-2 and marker 4 to edge 1-2.
    EXPECT_EQ(mesh.edgeMarkers, (std::vector<OdGsMarker>{1, 2, 3, 4}));
    // With SPLFRAME on, hidden edges are shown and no visibility list is passed at all. With it
    // off, the mask 0x05 hides 0-1 and 2-3, the first two edges in mesh order.
    if (frame)
      EXPECT_TRUE(mesh.edgeVisibility.empty());
    else
      EXPECT_EQ(mesh.edgeVisibility, (std::vector<OdUInt8>{0, 0, 1, 1}));
    EXPECT_TRUE(mesh.faceMarkers.empty());
    EXPECT_EQ(recorder.traits().m_linetype, db.continuousId.stub());
  }

  // An extents calculation only reports the corners.
  OdTestGiRecorder extents(db.database.get());
  extents.m_regenType = kOdGiRegenForExtents;
  extents.draw(face);
  EXPECT_TRUE(extents.shells().empty());

  // Edges and vertices 1 to 4.
  OdDbSubentityPathArray paths;
  EXPECT_EQ(face->subentityQuery17(OdDb::kEdgeSubentType, 4, OdGePoint3d(), OdGeMatrix3d(), paths),
            eOk);
  EXPECT_EQ(face->subentityQuery17(OdDb::kEdgeSubentType, 5, OdGePoint3d(), OdGeMatrix3d(), paths),
            eInvalidInput);
  EXPECT_EQ(face->subentityQuery17(OdDb::kFaceSubentType, 1, OdGePoint3d(), OdGeMatrix3d(), paths),
            eInvalidInput);
  OdGsMarkerArray markers;
  // The two failed queries leave the array's first entry alone, so paths[0] is still the path
  // found for edge 4 and must lead back to marker 4.
  ASSERT_EQ(face->getGsMarkersAtSubentPath(paths[0], markers), eOk);
  EXPECT_EQ(markers[0], 4);
}

// ---------------------------------------------------------------------------------------------
// Polyface mesh

TEST_F(PolyFaceMesh, CountsAppendOrderAndEraseHandling) {
  OdTestEntityDatabase db;
  const OdDbPolyFaceMeshPtr mesh = newMesh({{1, 2, 3, 4}});
  EXPECT_EQ(mesh->numVertices(), 4);
  EXPECT_EQ(mesh->numFaces(), 1);
  // The refused vertex must not be counted either, which is why the count is read again
  // afterwards.
  EXPECT_EQ(odTestCodeOf([&] { mesh->appendVertex(OdDbPolyFaceMeshVertex::createObject()); }),
            ePolyfaceMeshVertexAfterFace);
  EXPECT_EQ(mesh->numVertices(), 4);
  db.database->addObject(mesh.get(), db.modelSpaceId);

  std::vector<OdDbObjectId> entries;
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    entries.push_back(it->objectId());
  // The iterator runs over vertices and face records alike: entries 0 to 3 are the vertices and
  // entry 4 is the face.
  ASSERT_EQ(entries.size(), 5u);
  auto erase = [](const OdDbObjectId& id) {
    return id.openObjectOrThrow(OdDb::kForWrite)->erase(true);
  };
  // A vertex of a mesh with faces cannot go; a face record can, and then the vertex.
  EXPECT_EQ(erase(entries[0]), eObjectCantBeErased);
  EXPECT_EQ(mesh->numVertices(), 4);
  // Erasing a child through its own id has to update the mesh's counts, and dropping the last face
  // lifts the ban on erasing vertices.
  EXPECT_EQ(erase(entries[4]), eOk);
  EXPECT_EQ(mesh->numFaces(), 0);
  EXPECT_EQ(erase(entries[0]), eOk);
  EXPECT_EQ(mesh->numVertices(), 3);

  // Face record corners.
  const OdDbFaceRecordPtr record = newRecord({1, 2, 3, 0});
  record->makeEdgeInvisibleAt(1);
  // Visibility lives in the sign of the index: hiding turns 2 into -2 and showing turns it back,
  // so the vertex named stays the same.
  EXPECT_EQ(record->getVertexAt(1), -2);
  record->makeEdgeVisibleAt(1);
  EXPECT_EQ(record->getVertexAt(1), 2);
  EXPECT_EQ(odTestCodeOf([&] { record->getVertexAt(4); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { record->makeEdgeInvisibleAt(4); }), eInvalidIndex);
}

TEST_F(PolyFaceMesh, DrawsOneShellMatchingTheFaceRecords) {
  OdTestEntityDatabase db;
  const OdDbObjectId layer = db.addLayer(u"Faces");
  // A quadrilateral with its second edge invisible, a triangle given with a repeated index, a
  // face without corners, a triangle ended by 0, and a face naming a vertex not met before it.
  const OdDbPolyFaceMeshPtr mesh =
      newMesh({{1, -2, 3, 4}, {1, 2, 4, 4}, {0, 1, 2, 3}, {2, 3, 4, 0}, {1, 2, 9, 0}},
              {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  db.database->addObject(mesh.get(), db.modelSpaceId);
  {
    OdDbObjectIteratorPtr it = mesh->vertexIterator();
    // Five steps pass the four vertices and the first face record, leaving the iterator on the
    // second record, the triangle {1, 2, 4, 4}.
    for (int i = 0; i < 5; ++i)
      it->step();
    const OdDbEntityPtr second = OdDbEntity::cast(it->entity(OdDb::kForWrite).get());
    second->setColorIndex(3);
    second->setLayerId(layer);
    second->setVisibility(OdDb::kInvisible);
  }

  for (bool frame : {false, true}) {
    SCOPED_TRACE(frame);
    db.database->setSPLFRAME(frame ? 1 : 0);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(mesh);
    // The 4 is the vertex count. All faces go out in a single shell and not one by one.
    ASSERT_EQ(recorder.primitives(), (std::vector<std::string>{"shell(4)"}));
    const OdTestGiShell& shell = recorder.shells()[0];
    // Each face is its corner count followed by 0-based indices. {1, -2, 3, 4} gives 4,0,1,2,3 and
    // {1, 2, 4, 4} gives 3,0,1,3. The record starting with 0 and the one naming vertex 9 add
    // nothing, so three of the five records remain.
    EXPECT_EQ(shell.faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3, 3, 0, 1, 3, 3, 1, 2, 3}));
    const OdUInt8 hidden = frame ? 1 : 0;
    // One entry per drawn edge, 4 + 3 + 3 = 10. Only the second one depends on SPLFRAME, because
    // only the index -2 is negative.
    EXPECT_EQ(shell.edgeVisibility, (std::vector<OdUInt8>{1, hidden, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Edge n has marker 4n + 2 and face n has 4n + 1, both counted from 1. Skipped records use up
    // no number: the fourth record is the third face drawn and gets 13.
    EXPECT_EQ(shell.edgeMarkers, (std::vector<OdGsMarker>{6, 10, 14, 18, 22, 26, 30, 34, 38, 42}));
    EXPECT_EQ(shell.faceMarkers, (std::vector<OdGsMarker>{5, 9, 13}));
    EXPECT_EQ(shell.faceColors[1], 3);
    EXPECT_EQ(shell.faceLayers[1], layer.stub());
    // An invisible face record stays in the shell with visibility 0, so the faces after it keep
    // their places and markers.
    EXPECT_EQ(shell.faceVisibility, (std::vector<OdUInt8>{1, 0, 1}));
    EXPECT_FALSE(shell.hasVertexData);
    EXPECT_EQ(recorder.traits().m_linetype, db.continuousId.stub());
  }

  // Dragging: no markers.
  OdTestGiRecorder dragged(db.database.get());
  dragged.m_dragging = true;
  dragged.draw(mesh);
  EXPECT_TRUE(dragged.shells()[0].edgeMarkers.empty());
  EXPECT_TRUE(dragged.shells()[0].faceMarkers.empty());
  // An aborted drawing draws nothing.
  OdTestGiRecorder aborted(db.database.get());
  aborted.m_abortAfter = 3;
  aborted.draw(mesh);
  EXPECT_TRUE(aborted.shells().empty());
  // Two vertices: nothing.
  OdTestGiRecorder small;
  // A face record is present, but two vertices are too few for a shell.
  small.draw(newMesh({{1, 2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(small.shells().empty());
}

TEST_F(PolyFaceMesh, ExplodesIntoFacesWithTheirVisibility) {
  OdTestEntityDatabase db;
  const OdDbPolyFaceMeshPtr mesh = newMesh({{1, 2, 3, 0}, {0, 1, 2, 3}, {1, -2, 3, 4}});
  mesh->setColorIndex(4);
  OdRxObjectPtrArray faces;
  ASSERT_EQ(mesh->explode(faces), eOk);
  // The record whose first index is 0 has no corners and gives no face, so three records yield two
  // faces and faces[1] comes from the third record.
  ASSERT_EQ(faces.length(), 2u);
  const OdDbFacePtr triangle = OdDbFace::cast(faces[0].get());
  ASSERT_TRUE(triangle);
  OdGePoint3d corner;
  // A 3D face always has four corners, so a triangle repeats its third one, here vertex 3 at
  // (1,1,0), and the extra edge is left visible.
  triangle->getVertexAt(3, corner);
  expectPoint(corner, OdGePoint3d(1, 1, 0));
  EXPECT_TRUE(triangle->isEdgeVisibleAt(3));
  EXPECT_EQ(triangle->colorIndex(), 4);
  const OdDbFacePtr quad = OdDbFace::cast(faces[1].get());
  EXPECT_TRUE(quad->isEdgeVisibleAt(0));
  EXPECT_FALSE(quad->isEdgeVisibleAt(1));
  quad->getVertexAt(3, corner);
  expectPoint(corner, OdGePoint3d(0, 1, 0));

  // A face beyond the vertices met: 28.
  const OdDbPolyFaceMeshPtr broken = newMesh({{1, 2, 7, 0}});
  OdRxObjectPtrArray none;
  // Exploding fails on an index past the four vertices, whereas drawing leaves such a face out and
  // carries on.
  EXPECT_EQ(odTestCodeOf([&] { broken->explodeGeometry(none); }), eInvalidIndex);

  // Extents from the vertices; transform moves them and leaves the records.
  OdGeExtents3d extents;
  ASSERT_EQ(mesh->getGeomExtents(extents), eOk);
  expectPoint(extents.maxPoint(), OdGePoint3d(1, 1, 0));
  ASSERT_EQ(mesh->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 2))), eOk);
  ASSERT_EQ(mesh->getGeomExtents(extents), eOk);
  expectPoint(extents.minPoint(), OdGePoint3d(0, 0, 2));
}

TEST_F(PolyFaceMesh, SubentityMarkers) {
  const OdDbPolyFaceMeshPtr mesh = newMesh({{1, 2, 3, 4}, {1, 2, 3, 0}});
  OdDbSubentityPathArray paths;
  auto pathsAt = [&](OdDb::SubentType type, OdGsMarker marker) {
    // Emptied before each query, so that the length and paths[0] checked below belong to the
    // current row alone.
    paths.clear();
    return mesh->subentityQuery17(type, marker, OdGePoint3d(), OdGeMatrix3d(), paths);
  };
  struct Row {
    OdDb::SubentType type;
    OdGsMarker marker;
    OdResult result;
    OdInt32 index;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFaceSubentType,   9,  eOk,                 2},
      {OdDb::kEdgeSubentType,   6,  eOk,                 1},
      {OdDb::kVertexSubentType, 7,  eOk,                 1},
      {OdDb::kEdgeSubentType,   30, eOk,                 7},  // 4 + 3 edges
      {OdDb::kEdgeSubentType,   34, eInvalidInput,       0},
      {OdDb::kFaceSubentType,   13, eInvalidInput,       0},
      {OdDb::kEdgeSubentType,   9,  eWrongSubentityType, 0},
      {OdDb::kEdgeSubentType,   8,  eInvalidInput,       0},
      {OdDb::kEdgeSubentType,   4,  eInvalidInput,       0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.marker);
    EXPECT_EQ(pathsAt(row.type, row.marker), row.result);
    if (row.result == eOk) {
      ASSERT_EQ(paths.length(), 1u);
      EXPECT_EQ(paths[0].index(), row.index);
    }
  }
  OdGsMarkerArray markers;
  EXPECT_EQ(mesh->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kFaceSubentType, 2), markers),
            eOk);
  // The reverse mapping: face 2 gives 4 * 2 + 1 = 9, the marker used in the first row.
  EXPECT_EQ(markers.last(), 9);
  EXPECT_EQ(mesh->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::SubentType(5), 1), markers),
            eWrongSubentityType);
  EXPECT_EQ(mesh->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kFaceSubentType, 3), markers),
            eInvalidInput);
}

TEST_F(PolyFaceMesh, AuditOrderIndicesAndCounts) {
  OdTestEntityDatabase db;
  const OdDbPolyFaceMeshPtr mesh = newMesh({{1, 2, 3, 0}, {1, 2, 5, 0}});
  // A vertex after the faces, as an unaudited file may hold it.
  const OdDbPolyFaceMeshVertexPtr late = OdDbPolyFaceMeshVertex::createObject();
  // Goes through the implementation because appendVertex would refuse a vertex behind the face
  // records.
  OdDbPolyFaceMeshImpl::getImpl(mesh.get())->appendEntity(late.get());
  const OdDbObjectId id = db.database->addObject(mesh.get(), db.modelSpaceId);
  // Gives up write access so that the audits below can open the mesh again through its id, first
  // for reading and then for writing.
  mesh->downgradeToRead();

  OdTestAuditInfo check;
  id.openObjectOrThrow()->audit(&check);
  // The second face names vertex 5, but only four vertices come before it, so the late vertex does
  // not make the index valid. With that face rejected the stored face number is wrong too, which
  // is the third error.
  ASSERT_EQ(check.m_errors.size(), 3u);
  EXPECT_EQ(check.m_errors[0].validation, OdString(u"Invalid vertex index"));
  EXPECT_EQ(check.m_errors[1].validation, OdString(u"Polyface Mesh vertex after face"));
  EXPECT_EQ(check.m_errors[2].value, OdString(u"Polyface Mesh face's number"));
  EXPECT_EQ(check.errorsFixed(), 0);

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  // Taken before the audit, since the fix erases the late vertex and the id is then used to
  // confirm it.
  const OdDbObjectId lateId = late->objectId();
  id.openObjectOrThrow(OdDb::kForWrite)->audit(&fix);
  EXPECT_EQ(fix.errorsFound(), 3);
  EXPECT_EQ(fix.errorsFixed(), 3);
  const OdDbPolyFaceMeshPtr fixed = OdDbPolyFaceMesh::cast(id.openObjectOrThrow().get());
  // The fix drops the bad face and the late vertex and corrects the face number, and the next
  // audit must then find nothing left to report.
  EXPECT_EQ(fixed->numVertices(), 4);
  EXPECT_EQ(fixed->numFaces(), 1);
  EXPECT_TRUE(lateId.isErased());

  OdTestAuditInfo again;
  id.openObjectOrThrow()->audit(&again);
  EXPECT_EQ(again.errorsFound(), 0);

  // No valid faces: the mesh itself goes in fix mode.
  const OdDbPolyFaceMeshPtr empty = newMesh({});
  const OdDbObjectId emptyId = db.database->addObject(empty.get(), db.modelSpaceId);
  empty->downgradeToRead();
  OdTestAuditInfo removal;
  removal.setFixMode(true);
  emptyId.openObjectOrThrow(OdDb::kForWrite)->audit(&removal);
  ASSERT_EQ(removal.m_errors.size(), 1u);
  EXPECT_EQ(removal.m_errors[0].value, OdString(u"Polyface Mesh has no valid faces"));
  EXPECT_TRUE(emptyId.isErased());
}

TEST_F(PolyFaceMesh, FilingByRelease) {
  OdTestEntityDatabase db;
  // Face record groups.
  const OdDbFaceRecordPtr record = newRecord({1, -2, 3, 0});
  db.database->addObject(record.get());
  const OdTestDxfFilerPtr file =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, db.database);
  record->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 6, codes.end()),
            (std::vector<int>{100, 10, 70, 71, 72, 73}));
  // Fourth from the end is group 70, which marks the entity as a face record with 128. Its indices
  // follow in 71 to 73.
  EXPECT_EQ(file->items()[codes.size() - 4].integer, 128);
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1015, db.database);
  record->writeDxfFields(bag);
  codes = bag->groupCodes();
  // A bag filer also writes the groups a file filer leaves out, with 50 placed after 70 and not in
  // numeric order.
  EXPECT_EQ(std::vector<int>(codes.end() - 10, codes.end()),
            (std::vector<int>{100, 10, 40, 41, 42, 70, 50, 71, 72, 73}));
  file->rewind();
  const OdDbFaceRecordPtr read = OdDbFaceRecord::createObject();
  db.database->addObject(read.get());
  ASSERT_EQ(read->readDxfFields(file), eOk);
  // The sign survives filing, and so does the hidden edge it stands for.
  EXPECT_EQ(read->getVertexAt(1), -2);
  EXPECT_EQ(read->getVertexAt(3), 0);

  // Mesh groups: 70 with 0x40; a file filer leaves out what is 0.
  const OdDbPolyFaceMeshPtr mesh = newMesh({{1, 2, 3, 4}});
  const OdTestDxfFilerPtr meshFile = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  mesh->writeDxfFields(meshFile);
  codes = meshFile->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 6, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 71, 72}));
  EXPECT_EQ(meshFile->items()[codes.size() - 3].integer, 0x40);
  const OdTestDxfFilerPtr meshBag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1015);
  mesh->writeDxfFields(meshBag);
  codes = meshBag->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 12, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 40, 41, 210, 71, 72, 73, 74, 75}));
  const OdTestDxfFilerPtr meshR12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  mesh->writeDxfFieldsR12(meshR12);
  codes = meshR12->groupCodes();
  // The R12 form has the same groups as the file form above, without the subclass marker 100.
  EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()), (std::vector<int>{66, 10, 70, 71, 72}));

  // DWG: the two counts before the list.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1018);
  mesh->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbPolyFaceMeshPtr copy = OdDbPolyFaceMesh::createObject();
  // This mesh was never added to a database, so the copy gets its counts from the filed values.
  ASSERT_EQ(copy->readDwgFields(dwg), eOk);
  EXPECT_EQ(copy->numVertices(), 4);
  EXPECT_EQ(copy->numFaces(), 1);
}

TEST_F(PolyFaceMesh, DxfSequenceRecountsAndRoundTrips) {
  OdTestEntityDatabase db;
  for (OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbPolyFaceMeshPtr source =
        newMesh({{1, 2, -3, 0}, {1, 3, 4, 0}}, {{0, 0, 0}, {2, 0, 1}, {2, 2, 1}, {0, 2, 3}});
    db.database->addObject(source.get(), db.modelSpaceId);
    const OdDbObjectId sourceId = source->objectId();
    source->downgradeToRead();
    const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, version, db.database);
    // The mesh writes its vertices and face records after itself, which is the sequence the loader
    // later takes apart.
    sourceId.openObjectOrThrow()->writeDxf(dxf);

    OdStaticRxObject<TestMeshLoader> loader;
    loader.m_pFiler = dxf.get();
    loader.m_pDatabase = db.database.get();
    dxf->setController(&loader);
    dxf->rewind();
    // readDxf expects the item that opens the entity to be consumed already, just as the loader
    // consumes it for each child.
    dxf->nextItem(); // "0 POLYLINE"
    // Has to match the four points of the source, and is set anew for each version because every
    // pass uses a new loader.
    loader.m_vertices = 4;
    const OdDbPolyFaceMeshPtr read = OdDbPolyFaceMesh::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    ASSERT_EQ(read->readDxf(dxf), eOk);
    EXPECT_EQ(read->numVertices(), 4);
    EXPECT_EQ(read->numFaces(), 2);
    std::vector<OdDbObjectPtr> entries;
    for (OdDbObjectIteratorPtr it = read->vertexIterator(); !it->done(); it->step())
      entries.push_back(it->entity());
    // Four vertices and two face records; the SEQEND object that the loader also creates is not
    // part of the iteration.
    ASSERT_EQ(entries.size(), 6u);
    expectPoint(OdDbPolyFaceMeshVertex::cast(entries[3].get())->position(), OdGePoint3d(0, 2, 3));
    const OdDbFaceRecordPtr first = OdDbFaceRecord::cast(entries[4].get());
    ASSERT_TRUE(first);
    // Entry 4 is the first face record, {1, 2, -3, 0}, whose hidden third edge must come back as a
    // negative index in every version.
    EXPECT_EQ(first->getVertexAt(2), -3);
  }
}
