// Subdivision mesh entity: edges built from faces, drawing in its regenerations with markers and
// per-face overrides, damaged data, selection-marker queries, extents, transform, explode and
// the per-vertex xrecords.

#include "database/entities/solids/OdDbSubDMesh.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/solids/OdDbSubDMeshImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registers the mesh class for the length of one test and supplies a drawing, a strip of three
// squares and a recorder for what the mesh draws. The scope is declared before the drawing, so it
// is built first and destroyed last.
class SubDMesh : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  SubDMesh() { OdDbSubDMesh::registerClass(); }
  ~SubDMesh() override {
    // Members are destroyed only after this body has run. Without the explicit release the
    // database, with any meshes added to it, would outlive the registration of their class.
    drawing.database.release();
    OdDbSubDMesh::unregisterClass();
  }

  // Three unit squares in a row: vertices 0-7, faces {0 1 5 4}, {1 2 6 5}, {2 3 7 6}, edges
  // built from the faces.
  static OdDbSubDMeshPtr strip(OdUInt8 level = 0) {
    const OdDbSubDMeshPtr mesh = OdDbSubDMesh::createObject();
    OdDbSubDMeshImpl* data = OdDbSubDMeshImpl::getImpl(mesh.get());
    // Vertex numbers are 4 * row + column, so vertex 5 lies at (1, 1, 0) and vertex 7 at (3, 1,
    // 0).
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 4; ++column)
        data->m_vertices.append(OdGePoint3d(column, row, 0));
    for (const OdInt32 value : {4, 0, 1, 5, 4, 4, 1, 2, 6, 5, 4, 2, 3, 7, 6})
      data->m_faces.append(value);
    // Needs the face list complete. Three quads have twelve sides, two of them shared, which
    // leaves ten edges.
    data->buildEdgesFromFaces();
    data->m_level = level;
    return mesh;
  }

  // Gives access to the mesh's own data, not a copy, so tests change or damage a mesh through it.
  static OdDbSubDMeshImpl* dataOf(const OdDbSubDMeshPtr& mesh) {
    return OdDbSubDMeshImpl::getImpl(mesh.get());
  }

  static std::vector<OdInt32> items(const OdArray<OdInt32>& array) {
    return std::vector<OdInt32>(array.begin(), array.end());
  }

  // Every call replaces the recorder, so a reference from an earlier call, or to a shell inside
  // it, is dead after the next one. The regeneration type has to be set before worldDraw, because
  // it selects what is drawn.
  OdTestGiRecorder& drawn(const OdDbSubDMeshPtr& mesh, OdGiRegenType regen) {
    m_recorder = std::make_unique<OdTestGiRecorder>(drawing.database.get());
    m_recorder->m_regenType = regen;
    mesh->worldDraw(&m_recorder->worldDraw());
    return *m_recorder;
  }

  std::unique_ptr<OdTestGiRecorder> m_recorder;
};

TEST_F(SubDMesh, EdgesAreBuiltOncePerVertexPairInFirstSeenOrder) {
  const OdDbSubDMeshPtr mesh = strip();
  // Each pair is stored with the lower index first: face {0 1 5 4} gives 0-1, 1-5, 4-5 and 0-4.
  // The second face closes with 5-1, which is already there as 1-5, so it adds only three edges,
  // as does the third.
  EXPECT_EQ(items(dataOf(mesh)->m_edges),
            (std::vector<OdInt32>{0, 1, 1, 5, 4, 5, 0, 4, 1, 2, 2, 6, 5, 6, 2, 3, 3, 7, 6, 7}));
  EXPECT_EQ(dataOf(mesh)->m_creases.length(), 10u);
  for (const double crease : dataOf(mesh)->m_creases)
    EXPECT_EQ(crease, 0.0);

  // Edges already there stay; a face entry that runs past the list ends the walk.
  OdDbSubDMeshImpl cut;
  cut.m_vertices = dataOf(mesh)->m_vertices;
  // The triangle 2 1 0 gives its three edges; then a face of 9 corners is announced with only two
  // entries left, and the walk ends there.
  for (const OdInt32 value : {3, 2, 1, 0, 9, 4, 5})
    cut.m_faces.append(value);
  cut.buildEdgesFromFaces();
  EXPECT_EQ(items(cut.m_edges), (std::vector<OdInt32>{1, 2, 0, 1, 0, 2}));
  // The second run finds all three pairs present and adds nothing.
  cut.buildEdgesFromFaces();
  EXPECT_EQ(cut.m_edges.length(), 6u);
}

TEST_F(SubDMesh, FaceCountsAndExtentsNeedVertices) {
  const OdDbSubDMeshPtr mesh = strip();
  OdUInt32 count = 0;
  ASSERT_EQ(dataOf(mesh)->faceCount(count), eOk);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(dataOf(mesh)->faceListVertexTotal(count), eOk);
  // Corners only: the face list itself has 15 entries, as it also holds the three counts.
  EXPECT_EQ(count, 12u);
  OdGeExtents3d extents;
  ASSERT_EQ(mesh->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(3, 1, 0));
  ASSERT_EQ(mesh->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 2))), eOk);
  ASSERT_EQ(mesh->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(3, 1, 2));

  // Without vertices these calls give an error instead of empty extents or a count of 0. The
  // matrix is the identity, so the refusal comes from the empty mesh and not from the transform.
  const OdDbSubDMeshPtr empty = OdDbSubDMesh::createObject();
  EXPECT_EQ(empty->getGeomExtents(extents), eInvalidContextOfExecution);
  EXPECT_EQ(empty->transformBy(OdGeMatrix3d()), eInvalidContextOfExecution);
  EXPECT_EQ(dataOf(empty)->faceCount(count), eInvalidContextOfExecution);
  EXPECT_TRUE(drawn(empty, kOdGiRegenHideOrShade).primitives().empty());
}

TEST_F(SubDMesh, ShadedRegenerationsDrawOneShellOfTheLevel) {
  OdTestGiRecorder answer(drawing.database.get());
  answer.m_regenType = kOdGiRegenHideOrShade;
  // The answer is false although the same kind of mesh draws its shell below, so false is no sign
  // of failure. The helper drawn() discards this value, hence the separate recorder.
  EXPECT_FALSE(strip()->worldDraw(&answer.worldDraw()));
  for (const OdGiRegenType regen :
       {kOdGiRegenHideOrShade, kOdGiRegenRender, kOdGiRegenForExplode}) {
    SCOPED_TRACE(int(regen));
    const OdTestGiRecorder& level0 = drawn(strip(), regen);
    ASSERT_EQ(level0.shells().size(), 1u);
    EXPECT_EQ(level0.shells()[0].faceList, items(dataOf(strip())->m_faces));
    // A face marker is 8 * face + 1, so faces 0, 1 and 2 give 1, 9 and 17.
    EXPECT_EQ(level0.shells()[0].faceMarkers, (std::vector<OdGsMarker>{1, 9, 17}));
    // With no overrides the shell carries no per-face colours, not a list of identical ones.
    EXPECT_TRUE(level0.shells()[0].faceTrueColors.empty());
    EXPECT_TRUE(level0.polylines().empty());
  }
  // Each level makes four quads of each: a smoothed face keeps its level-0 face's marker.
  const OdTestGiRecorder& level2 = drawn(strip(2), kOdGiRegenHideOrShade);
  ASSERT_EQ(level2.shells().size(), 1u);
  const std::vector<OdGsMarker>& markers = level2.shells()[0].faceMarkers;
  ASSERT_EQ(markers.size(), 3u * 16u);
  // Face 1 has marker 9. Its quad becomes 4 at level 1 and 16 at level 2, all keeping that marker.
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 9), 16);
  // Only levels 0 to 4 draw.
  EXPECT_TRUE(drawn(strip(5), kOdGiRegenHideOrShade).shells().empty());
}

TEST_F(SubDMesh, OverridesGiveTheirFacesColourMaterialAndTransparency) {
  const OdDbSubDMeshPtr mesh = strip();
  OdCmColor color;
  color.setRGB(255, 128, 0);
  OdDbSubDMeshOverrideEntry& face2 = dataOf(mesh)->appendOverrideEntry();
  // Overrides name their face by its marker: 17 is 8 * 2 + 1, face 2, and the 1 below is face 0.
  // Face 2 is entered first on purpose of no ordering: the shell's lists below run by face,
  // whatever the order of the entries.
  face2.subentity = 17;
  face2.overrides.append(OdDbSubDMeshOverride{0, color});
  face2.overrides.append(OdDbSubDMeshOverride{7, {}}); // an unknown kind is skipped
  OdDbSubDMeshOverrideEntry& face0 = dataOf(mesh)->appendOverrideEntry();
  face0.subentity = 1;
  // Kind 2 is the transparency, and the integer must reach the shell unchanged.
  face0.overrides.append(OdDbSubDMeshOverride{2, OdInt32(0x0200007F)});
  // The layer's id serves as the material here. The test compares only the id's stub, so an id
  // that exists in the drawing is enough.
  face0.overrides.append(OdDbSubDMeshOverride{1, drawing.layerZeroId});

  OdTestGiRecorder& recorder = drawn(mesh, kOdGiRegenHideOrShade);
  ASSERT_EQ(recorder.shells().size(), 1u);
  const OdTestGiShell& shell = recorder.shells()[0];
  // Faces without an override of their own take the current trait, so the expected values are read
  // from the recorder's traits instead of being written out.
  const OdUInt32 current = recorder.worldDraw().subEntityTraits().trueColor().color();
  // The low three bytes are the colour set above: FF is 255, 80 is 128 and 00 is 0.
  EXPECT_EQ(shell.faceTrueColors, (std::vector<OdUInt32>{current, current, 0xC2FF8000}));
  const OdUInt32 clear = recorder.worldDraw().subEntityTraits().transparency().value();
  EXPECT_EQ(shell.faceTransparencies, (std::vector<OdUInt32>{0x0200007F, clear, clear}));
  ASSERT_EQ(shell.faceMaterials.size(), 3u);
  EXPECT_EQ(shell.faceMaterials[0], drawing.layerZeroId.stub());

  // Smoothed, each quad takes the values of the face it comes from.
  dataOf(mesh)->m_level = 1;
  // This call replaces the recorder, so the earlier shell reference must not be used from here on.
  // At level 1 the three faces give twelve quads, and a quad has the override colour exactly when
  // its marker is 17.
  const OdTestGiShell& smooth = drawn(mesh, kOdGiRegenHideOrShade).shells().at(0);
  ASSERT_EQ(smooth.faceTrueColors.size(), 12u);
  ASSERT_EQ(smooth.faceMarkers.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_EQ(smooth.faceTrueColors[i] == 0xC2FF8000, smooth.faceMarkers[i] == 17) << i;
  // Back to the level that drew before, so that the override changed next is the only reason for
  // drawing nothing.
  dataOf(mesh)->m_level = 0;

  // An override past the last face: the mesh cannot draw itself and nothing of it is drawn.
  face0.subentity = 8 * 3 + 1;
  // Marker 25 stands for face 3, while the strip has faces 0 to 2. One bad entry stops the whole
  // shell, not just its own colour.
  EXPECT_TRUE(drawn(mesh, kOdGiRegenHideOrShade).shells().empty());
}

TEST_F(SubDMesh, WireframeDrawsEdgesThenVerticesWithTheirMarkers) {
  const OdTestGiRecorder& recorder = drawn(strip(), kOdGiRegenStandardDisplay);
  EXPECT_TRUE(recorder.shells().empty());
  // The ten edges come first and the eight vertices after them, so vertex v is found at position
  // 10 + v.
  ASSERT_EQ(recorder.polylines().size(), 10u + 8u);
  EXPECT_EQ(recorder.polylines()[1], (std::vector<OdGePoint3d>{{1, 0, 0}, {1, 1, 0}}));
  // Edge markers are 8 * edge + 2. Edge 1 joins vertices 1 and 5, which is the line from (1, 0, 0)
  // to (1, 1, 0) checked above.
  EXPECT_EQ(recorder.primitiveMarkers()[1], 8 * 1 + 2);
  EXPECT_EQ(recorder.primitiveMarkers()[9], 8 * 9 + 2);
  // A vertex is drawn as a line whose two ends are the same point. Vertex 5 has the marker 8 * 5 +
  // 3 = 43.
  EXPECT_EQ(recorder.polylines()[10 + 5], (std::vector<OdGePoint3d>{{1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(recorder.polylineMarkers()[10 + 5], 8 * 5 + 3);

  // Smoothed, each piece of a level-0 edge takes that edge's marker; no vertices are drawn.
  const OdTestGiRecorder& smooth = drawn(strip(1), kOdGiRegenStandardDisplay);
  // Each of the ten control edges splits in two. The new edges inside the faces, which lead to the
  // face points, are not drawn.
  ASSERT_EQ(smooth.polylines().size(), 20u);
  // Sorting and dropping repeats leaves one marker per control edge. Ten distinct values, each
  // with remainder 2, mean that every edge is still represented.
  std::vector<OdGsMarker> markers(smooth.primitiveMarkers());
  std::sort(markers.begin(), markers.end());
  markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
  EXPECT_EQ(markers.size(), 10u);
  for (const OdGsMarker marker : markers)
    EXPECT_EQ(marker % 8, 2);
}

TEST_F(SubDMesh, DamagedFaceListsAndEdgesAreRefusedBeforeDrawing) {
  struct Case {
    const char* what;
    std::vector<OdInt32> faces;
    std::vector<OdInt32> edges;
    OdGiRegenType regen;
  };
  // Each case breaks one thing. The face cases are drawn shaded with a valid edge, the edge case
  // as wireframe with a valid face. The strip has vertices 0 to 7, so 8 is the first index out of
  // range.
  const Case cases[] = {
      {"empty face list", {}, {0, 1}, kOdGiRegenHideOrShade},
      {"face of no corner", {0, 3, 0, 1, 2}, {0, 1}, kOdGiRegenHideOrShade},
      {"face past the list", {4, 0, 1, 2}, {0, 1}, kOdGiRegenHideOrShade},
      {"index past the vertices", {3, 0, 1, 8}, {0, 1}, kOdGiRegenHideOrShade},
      {"negative index", {3, 0, -1, 2}, {0, 1}, kOdGiRegenHideOrShade},
      {"edge past the vertices", {3, 0, 1, 2}, {0, 8}, kOdGiRegenStandardDisplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OdDbSubDMeshPtr mesh = strip();
    dataOf(mesh)->m_faces.clear();
    for (const OdInt32 value : c.faces)
      dataOf(mesh)->m_faces.append(value);
    dataOf(mesh)->m_edges.clear();
    for (const OdInt32 value : c.edges)
      dataOf(mesh)->m_edges.append(value);
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = c.regen;
    // Calls draw on the data itself, because the error code can be seen only there. The recorder
    // must still be empty afterwards: the lists are checked before a shell goes out.
    EXPECT_EQ(odTestCodeOf([&] { dataOf(mesh)->draw(&recorder.worldDraw()); }), eInvalidIndex);
    EXPECT_TRUE(recorder.shells().empty());
    // Through the entity the error is caught.
    EXPECT_TRUE(drawn(mesh, c.regen).shells().empty());
  }
}

TEST_F(SubDMesh, MarkersNameFacesEdgesAndVertices) {
  const OdDbSubDMeshPtr mesh = strip();
  struct Case {
    OdDb::SubentType type;
    OdGsMarker marker;
    OdResult result;
    OdInt32 index;
  };
  // A marker is 8 * index plus 1 for a face, 2 for an edge or 3 for a vertex. So 26 is edge 3 and
  // 17 is face 2, while 25 belongs to a face and is refused when an edge is asked for. The
  // remainders 0 and 4 of the last two cases name no kind.
  const Case cases[] = {
      {OdDb::kEdgeSubentType, 26, eOk, 3},
      {OdDb::kEdgeSubentType, 25, eWrongSubentityType, 0},
      {OdDb::kFaceSubentType, 17, eOk, 2},
      {OdDb::kVertexSubentType, 3, eOk, 0},
      {OdDb::kNullSubentType, 8, eWrongSubentityType, 0},
      {OdDb::SubentType(4), 12, eWrongSubentityType, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.marker));
    OdDbSubentityPathArray paths;
    ASSERT_EQ(mesh->subentityQuery17(c.type, c.marker, OdGePoint3d(), OdGeMatrix3d(), paths),
              c.result);
    if (c.result != eOk) {
      EXPECT_TRUE(paths.isEmpty());
      continue;
    }
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].type(), c.type);
    EXPECT_EQ(paths[0].index(), c.index);
    OdGsMarkerArray markers;
    // The way back: the path found from a marker must give that same marker again.
    ASSERT_EQ(mesh->getGsMarkersAtSubentPath(paths[0], markers), eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], c.marker);
  }
  OdGsMarkerArray markers;
  EXPECT_EQ(mesh->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kNullSubentType, 1), markers),
            eWrongSubentityType);
}

TEST_F(SubDMesh, ExplodesThroughItsPolyfaceMesh) {
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(strip()->explode(pieces), eOk);
  // One face entity for each face of the control mesh.
  ASSERT_EQ(pieces.length(), 3u);
  for (const OdRxObjectPtr& piece : pieces)
    EXPECT_FALSE(OdDbFace::cast(piece.get()).isNull());
  // A mesh that cannot draw itself has nothing to explode into.
  pieces.clear();
  EXPECT_EQ(OdDbSubDMesh::createObject()->explode(pieces), eCanNotExplodeEntity);
  EXPECT_TRUE(pieces.isEmpty());
}

TEST_F(SubDMesh, CountsTheDataCannotHoldAreRefusedBeforeAnythingIsSized) {
  // Each count announces a million items over a stream that holds a handful.
  for (int damaged = 0; damaged < 5; ++damaged) {
    SCOPED_TRACE(damaged);
    const OdSmartPtr<OdTestStreamDwgFiler> filer =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
    filer->writeInt16(2);
    filer->writeBool(false);
    filer->writeInt32(0);
    // One count at a time is damaged and those before it are 0, so the reader gets as far as the
    // damaged one. A million is a valid positive number, so it can be refused only by comparing it
    // with what the stream still holds.
    for (int count = 0; count < 5; ++count)
      filer->writeInt32(count == damaged ? 1000000 : 0);
    filer->rewind();
    OdDbSubDMeshImpl read;
    EXPECT_EQ(read.readDwgData(filer.get()), eObjectImproperlyRead);
  }
}

// The groups of the xrecord of the mesh's extension dictionary, as (code, value) pairs.
std::vector<std::pair<int, double>> recordGroups(OdDbObject* object, const OdChar* name) {
  // A missing dictionary or record gives an empty list, so a comparison fails with a readable
  // difference instead of reaching through a null pointer.
  std::vector<std::pair<int, double>> groups;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull().get());
  if (dictionary.isNull())
    return groups;
  const OdDbXrecordPtr record = OdDbXrecord::cast(dictionary->openEntryByName(name).get());
  if (record.isNull())
    return groups;
  for (OdResBufPtr item = record->getResBufChain(); !item.isNull(); item = item->next()) {
    const int code = item->groupCode();
    // Codes from 70 up hold 16-bit integers and the 40s hold doubles. Both are widened to double
    // so that one pair type serves all three records.
    groups.emplace_back(code, code >= 70 ? double(item->getInt16()) : item->getDouble());
  }
  return groups;
}

TEST_F(SubDMesh, PerVertexDataTravelInXrecordsReplacedOnEverySave) {
  const OdDbSubDMeshPtr mesh = strip();
  // The mesh joins the database first, because its xrecords hang in an extension dictionary, which
  // is itself a database object.
  drawing.database->addObject(mesh.get(), drawing.modelSpaceId);
  OdDbSubDMeshImpl* data = dataOf(mesh);
  OdCmPackedColor orange;
  orange.setRGB(255, 128, 0);
  data->m_vertexColors.append(orange);
  data->m_vertexColors.append(OdCmPackedColor(0xC2000102));
  data->m_normals.append(OdGeVector3d(0, 0, 1));
  data->m_textureCoordinates.append(OdGePoint3d(0.5, 0.25, 0));

  // Saves twice with the same expectations: if the second save appended to the records instead of
  // replacing them, each list would come out doubled.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    data->decomposeForSave(mesh.get(), OdDb::kDxf, OdDb::kAC1018);
    EXPECT_EQ(recordGroups(mesh.get(), u"ADSK_XREC_SUBDVERTEXCOLORS"),
              (std::vector<std::pair<int, double>>{
                  {70, 255}, {71, 128}, {72, 0}, {70, 0}, {71, 1}, {72, 2}}));
    EXPECT_EQ(recordGroups(mesh.get(), u"ADSK_XREC_SUBDVERTEXNORMALS"),
              (std::vector<std::pair<int, double>>{{40, 0}, {41, 0}, {42, 1}}));
    EXPECT_EQ(recordGroups(mesh.get(), u"ADSK_XREC_SUBDVERTEXTEXCOORDS"),
              (std::vector<std::pair<int, double>>{{43, 0.5}, {44, 0.25}, {45, 0}}));
  }

  // Emptied so that whatever the arrays hold after loading can have come only from the xrecords.
  data->m_vertexColors.clear();
  data->m_normals.clear();
  data->m_textureCoordinates.clear();
  data->composeForLoad(mesh.get(), OdDb::kDxf, OdDb::kAC1018, nullptr);
  ASSERT_EQ(data->m_vertexColors.length(), 2u);
  // The records hold just three components per colour, so the high byte C2 is put back on loading.
  EXPECT_EQ(data->m_vertexColors[0].color(), 0xC2FF8000u);
  EXPECT_EQ(data->m_vertexColors[1].color(), 0xC2000102u);
  ASSERT_EQ(data->m_normals.length(), 1u);
  EXPECT_EQ(data->m_normals[0], OdGeVector3d(0, 0, 1));
  ASSERT_EQ(data->m_textureCoordinates.length(), 1u);
  EXPECT_EQ(data->m_textureCoordinates[0], OdGePoint3d(0.5, 0.25, 0));
  // The xrecords stay.
  EXPECT_EQ(recordGroups(mesh.get(), u"ADSK_XREC_SUBDVERTEXNORMALS").size(), 3u);

  // R12 has no place for them (the mesh goes out exploded into a block).
  const OdDbSubDMeshPtr old = strip();
  drawing.database->addObject(old.get(), drawing.modelSpaceId);
  // The normal gives the save something to file, so the missing dictionary below shows that the
  // version kept it out.
  dataOf(old)->m_normals.append(OdGeVector3d(0, 0, 1));
  dataOf(old)->decomposeForSave(old.get(), OdDb::kDwg, OdDb::kAC1009);
  EXPECT_TRUE(old->extensionDictionary().isNull());
}

TEST_F(SubDMesh, FiledDataKeepTheLowByteOfTheLevelAndBuildMissingEdges) {
  OdDbSubDMeshImpl written;
  // The temporary strip lives to the end of the statement, long enough for its array to be
  // assigned. The edges are left out on purpose, as both readers have to build them.
  written.m_vertices = dataOf(strip())->m_vertices;
  written.m_faces = dataOf(strip())->m_faces;
  OdDbSubDMeshOverrideEntry& entry = written.appendOverrideEntry();
  entry.subentity = 9;
  OdCmColor color;
  color.setRGB(1, 2, 3);
  entry.overrides.append(OdDbSubDMeshOverride{0, color});
  entry.overrides.append(OdDbSubDMeshOverride{5, {}});

  // DWG: level 300 keeps 44; no edges are filed.
  OdSmartPtr<OdTestDwgFiler> dwg = OdTestDwgFiler::create(OdDb::kCopyFiler);
  // Filed item by item, to get a level into the record that does not fit one byte: 300 is 256 +
  // 44.
  dwg->writeInt16(2);
  dwg->writeBool(false);
  dwg->writeInt32(300);
  dwg->writeInt32(OdInt32(written.m_vertices.length()));
  for (const OdGePoint3d& point : written.m_vertices)
    dwg->writePoint3d(point);
  dwg->writeInt32(OdInt32(written.m_faces.length()));
  for (const OdInt32 value : written.m_faces)
    dwg->writeInt32(value);
  // The three lists after the faces, edges among them, are announced as empty.
  for (int count = 0; count < 3; ++count)
    dwg->writeInt32(0);
  dwg->rewind();
  OdDbSubDMeshImpl fromDwg;
  ASSERT_EQ(fromDwg.readDwgData(dwg.get()), eOk);
  EXPECT_EQ(fromDwg.m_level, 44);
  // Built from the faces, the edges equal those of the strip in the same order, each with a
  // crease.
  EXPECT_EQ(items(fromDwg.m_edges), items(dataOf(strip())->m_edges));
  EXPECT_EQ(fromDwg.m_creases.length(), 10u);

  // DXF: the override colour in 63 and 421, the unknown kind kept alone.
  OdSmartPtr<OdTestDxfFiler> dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
  written.writeDxfData(dxf.get());
  dxf->rewind();
  const std::vector<int> codes = dxf->groupCodes();
  // The seven groups are the number of entries, the subentity, the number of overrides, kind 0
  // with its colour in two groups, and kind 5, which has no value group.
  const std::vector<int> tail(codes.end() - 7, codes.end());
  EXPECT_EQ(tail, (std::vector<int>{90, 91, 92, 90, 63, 421, 90}));
  dxf->rewind();
  OdDbSubDMeshImpl fromDxf;
  ASSERT_EQ(fromDxf.readDxfData(dxf.get()), eOk);
  EXPECT_EQ(items(fromDxf.m_edges), items(dataOf(strip())->m_edges));
  ASSERT_EQ(fromDxf.m_overrides.length(), 1u);
  const OdArray<OdDbSubDMeshOverride>& read = fromDxf.m_overrides[0].overrides;
  ASSERT_EQ(read.length(), 2u);
  // The exact blue component comes back, so the colour is taken from the true-colour group and not
  // only from the index in 63.
  EXPECT_EQ(std::get<OdCmColor>(read[0].value).blue(), 3);
  EXPECT_EQ(read[1].kind, 5);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read[1].value));
}

} // namespace
