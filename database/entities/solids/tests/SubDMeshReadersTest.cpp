// Subdivision mesh data: the DWG and DXF readers, their damaged-count and bad-sequence answers,
// the smoothed mesh, and the two meshes of a corpus drawing read from its MESH records.

#include "database/entities/solids/OdDbSubDMeshImpl.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/objects/OdError.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using OdTestDwgFilerPtr = OdSmartPtr<OdTestDwgFiler>;

// Replaces whatever the mesh held with one unit square. The face list is flat, a corner count
// followed by that many vertex indices, so one quad takes five entries.
void setQuad(OdDbSubDMeshImpl& mesh) {
  mesh.clearData();
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)})
    mesh.m_vertices.append(point);
  for (const OdInt32 value : {4, 0, 1, 2, 3})
    mesh.m_faces.append(value);
  // Edges are index pairs, here 0-1 and 1-2. Only two of the four sides are listed, so a round
  // trip also shows that a reader adds no edges when some are filed.
  for (const OdInt32 value : {0, 1, 1, 2})
    mesh.m_edges.append(value);
  // One crease per edge, in edge order: -1 belongs to 0-1 and 0 to 1-2. The crease list must stay
  // half as long as the edge list.
  mesh.m_creases.append(-1.0);
  mesh.m_creases.append(0.0);
}

template <class T>
std::vector<T> items(const OdArray<T>& array) {
  return std::vector<T>(array.begin(), array.end());
}

// Leaves the overrides out, so tests that write them compare them on their own. The checks are
// EXPECT, so one run reports all differing fields.
void expectSameControlMesh(const OdDbSubDMeshImpl& read, const OdDbSubDMeshImpl& written) {
  EXPECT_EQ(read.m_creaseBlend, written.m_creaseBlend);
  EXPECT_EQ(read.m_level, written.m_level);
  EXPECT_EQ(items(read.m_vertices), items(written.m_vertices));
  EXPECT_EQ(items(read.m_faces), items(written.m_faces));
  EXPECT_EQ(items(read.m_edges), items(written.m_edges));
  EXPECT_EQ(items(read.m_creases), items(written.m_creases));
}

TEST(SubDMeshReaders, DwgDataReadBackWithEveryOverrideKind) {
  OdDbSubDMeshImpl written;
  setQuad(written);
  written.m_creaseBlend = true;
  written.m_level = 2;
  OdDbSubDMeshOverrideEntry& entry = written.appendOverrideEntry();
  entry.subentity = 7;
  OdCmColor color;
  color.setColorIndex(3);
  // The kind number decides which type the value holds: 0 a colour, 1 an object id, 2 an integer.
  // Kind 3 is given no value and must come back with its number alone.
  entry.overrides.append(OdDbSubDMeshOverride{0, color});
  entry.overrides.append(OdDbSubDMeshOverride{1, OdDbObjectId()});
  entry.overrides.append(OdDbSubDMeshOverride{2, OdInt32(42)});
  entry.overrides.append(OdDbSubDMeshOverride{3, {}});

  // A file filer: the material goes out as a hard pointer and comes back as a soft one.
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler);
  written.writeDwgData(filer.get());
  filer->rewind();
  OdDbSubDMeshImpl read;
  ASSERT_EQ(read.readDwgData(filer.get()), eOk);
  expectSameControlMesh(read, written);
  // The length checks are ASSERT because the lines after them index into the arrays.
  ASSERT_EQ(read.m_overrides.length(), 1u);
  const OdDbSubDMeshOverrideEntry& back = read.m_overrides[0];
  EXPECT_EQ(back.subentity, 7);
  ASSERT_EQ(back.overrides.length(), 4u);
  EXPECT_EQ(int(std::get<OdCmColor>(back.overrides[0].value).colorIndex()), 3);
  // The id written was null, so the type of the value is all there is to check.
  EXPECT_TRUE(std::holds_alternative<OdDbObjectId>(back.overrides[1].value));
  EXPECT_EQ(std::get<OdInt32>(back.overrides[2].value), 42);
  EXPECT_EQ(back.overrides[3].kind, 3);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(back.overrides[3].value));
}

TEST(SubDMeshReaders, AnEmptyMeshKeepsLevelAndFlagAndADamagedCountIsRefused) {
  OdDbSubDMeshImpl written;
  written.m_creaseBlend = true;
  written.m_level = 3;
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  written.writeDwgData(filer.get());
  filer->rewind();
  OdDbSubDMeshImpl read;
  // The target starts out with a quad, so the comparison below also proves that reading an empty
  // record removes the old vertices, faces, edges and creases.
  setQuad(read);
  ASSERT_EQ(read.readDwgData(filer.get()), eOk);
  expectSameControlMesh(read, written);
  EXPECT_TRUE(read.m_overrides.isEmpty());

  // A negative vertex count: nothing is sized by it, and the record is refused.
  OdTestDwgFilerPtr damaged = OdTestDwgFiler::create(OdDb::kCopyFiler);
  // Items go in the order the reader takes them: an Int16, the flag, the level 1 and then the
  // vertex count -5. No vertices follow.
  damaged->writeInt16(2);
  damaged->writeBool(false);
  damaged->writeInt32(1);
  damaged->writeInt32(-5);
  damaged->rewind();
  EXPECT_EQ(read.readDwgData(damaged.get()), eObjectImproperlyRead);
}

OdSmartPtr<OdTestDxfFiler> dxfOf(const OdDbSubDMeshImpl& mesh) {
  OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  mesh.writeDxfData(filer.get());
  filer->rewind();
  return filer;
}

TEST(SubDMeshReaders, DxfDataReadBackAndCountsOnlySayWhatFollows) {
  OdDbSubDMeshImpl written;
  setQuad(written);
  OdDbSubDMeshImpl read;
  // The temporary filer lives until the end of this full expression, so the raw pointer stays
  // valid for the whole read.
  ASSERT_EQ(read.readDxfData(dxfOf(written).get()), eOk);
  expectSameControlMesh(read, written);

  // A vertex count of 1000 with two points: the two points.
  OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  // The target still holds the four vertices of the first half. Finding two afterwards shows that
  // they are replaced, and that group 93 ends the run of points, not the count.
  filer->writeInt32(92, 1000);
  filer->writePoint3d(10, OdGePoint3d(1, 2, 3));
  filer->writePoint3d(10, OdGePoint3d(4, 5, 6));
  filer->writeInt32(93, 0);
  filer->rewind();
  ASSERT_EQ(read.readDxfData(filer.get()), eOk);
  ASSERT_EQ(read.m_vertices.length(), 2u);
  EXPECT_EQ(read.m_vertices[1], OdGePoint3d(4, 5, 6));
}

TEST(SubDMeshReaders, UnexpectedDxfGroupsAreABadSequence) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, OdInt32>> groups;
  };
  // A code's meaning depends on its place: 91 is the level at the start, but the subentity inside
  // an override entry. An entry reads 90 (how many entries), 91, 92 (how many overrides), then 90
  // for each kind and the group of its value. The last three cases break off where 92, 330 and 90
  // are due.
  const Case cases[] = {
      {"unknown group", {{91, 2}, {62, 1}}},
      {"entry without its override count", {{90, 1}, {91, 4}, {93, 0}}},
      {"id override without 330", {{90, 1}, {91, 4}, {92, 1}, {90, 1}, {90, 5}}},
      {"integer override without 90", {{90, 1}, {91, 4}, {92, 1}, {90, 2}, {91, 5}}},
  };
  for (const Case& c : cases) {
    OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
    for (const auto& [code, value] : c.groups)
      filer->writeInt32(code, value);
    filer->rewind();
    OdDbSubDMeshImpl read;
    EXPECT_EQ(read.readDxfData(filer.get()), eBadDxfSequence) << c.what;
  }
  // What was read before the bad group stays.
  OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  filer->writeInt32(91, 2);
  filer->writeInt32(62, 1);
  filer->rewind();
  OdDbSubDMeshImpl read;
  // The result is dropped here because the first case of the table already checks it for the same
  // two groups.
  read.readDxfData(filer.get());
  EXPECT_EQ(read.m_level, 2);
}

TEST(SubDMeshReaders, TheSmoothedMeshFollowsTheLevel) {
  OdDbSubDMeshImpl mesh;
  setQuad(mesh);
  OdArray<OdGePoint3d> vertices;
  OdArray<OdInt32> faces;
  OdSubDEdgeData edges;
  OdSubDFaceData faceData;
  mesh.computeSmoothedMesh(vertices, faces, edges, faceData);
  EXPECT_EQ(items(vertices), items(mesh.m_vertices));
  EXPECT_EQ(items(faces), items(mesh.m_faces));

  mesh.m_level = 1;
  mesh.computeSmoothedMesh(vertices, faces, edges, faceData);
  // Four corners, one face point and four edge points make 9 vertices; four quads of five entries
  // make 20. The arrays still held the level 0 result, so they are replaced, not extended.
  EXPECT_EQ(vertices.length(), 9u);
  EXPECT_EQ(faces.length(), 20u);

  // A face naming a vertex that does not exist.
  mesh.m_faces[4] = 9;
  // Entry 0 is the corner count, so entry 4 is the last corner, and 9 lies beyond vertices 0 to 3.
  // The level is still 1, so the subdivision is attempted and its failure arrives as an exception.
  try {
    mesh.computeSmoothedMesh(vertices, faces, edges, faceData);
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
  }
}

// The AcDbSubDMesh groups of each MESH record of a text DXF file, as test-filer items.
std::vector<OdSmartPtr<OdTestDxfFiler>> meshRecords(const std::string& path) {
  // A text DXF file alternates a line with the group code and a line with its value. If the file
  // can't be opened, no groups are found and the caller's check of the record count fails.
  std::ifstream file(path);
  std::vector<std::pair<int, std::string>> groups;
  std::string code;
  std::string value;
  while (std::getline(file, code) && std::getline(file, value)) {
    // getline leaves the carriage return of a CRLF file in place, and with it "AcDbSubDMesh" would
    // not match. The code line needs no such care, as stoi stops at the first character that is no
    // digit.
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    groups.emplace_back(std::stoi(code), value);
  }
  std::vector<OdSmartPtr<OdTestDxfFiler>> records;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 100 || groups[i].second != "AcDbSubDMesh")
      continue;
    OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
    // Starts behind the subclass marker, so the entity's common groups stay out, and stops at
    // group 0, where the next entity begins.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      const auto& [group, text] = groups[j];
      // The file spreads a point over three groups, while the test filer keeps it as one item. The
      // y and z groups must follow directly, and j steps over them.
      if (group == 10) {
        const double x = std::stod(text);
        const double y = std::stod(groups[j + 1].second);
        const double z = std::stod(groups[j + 2].second);
        filer->writePoint3d(10, OdGePoint3d(x, y, z));
        j += 2;
      } else if (group == 140) {
        filer->writeDouble(140, std::stod(text));
      } else if (group == 330) {
        // The value is a handle in hexadecimal text, which stoi would misread. A null id takes its
        // place, since the test looks at no ids.
        filer->writeObjectId(330, OdDbObjectId());
      } else if (group >= 70 && group < 80) {
        filer->writeInt16(group, static_cast<OdInt16>(std::stoi(text)));
      } else {
        filer->writeInt32(group, std::stoi(text));
      }
    }
    filer->rewind();
    records.push_back(filer);
  }
  return records;
}

TEST(SubDMeshReaders, CorpusMeshesReadAndSubdivide) {
  const auto records = meshRecords(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Surface.dxf");
  ASSERT_EQ(records.size(), 2u);
  struct Expected {
    OdUInt32 vertices;
    OdUInt32 faces;
    OdUInt32 edges;
  };
  // The middle number is the length of the flat face list with its corner counts, not the number
  // of faces. With 19 edges the first mesh holds 38 edge indices and 19 creases.
  const Expected expected[] = {{14, 30, 19}, {169, 714, 312}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    OdDbSubDMeshImpl mesh;
    ASSERT_EQ(mesh.readDxfData(records[i].get()), eOk);
    EXPECT_EQ(mesh.m_vertices.length(), expected[i].vertices);
    EXPECT_EQ(mesh.m_faces.length(), expected[i].faces);
    EXPECT_EQ(mesh.m_edges.length(), 2 * expected[i].edges);
    EXPECT_EQ(mesh.m_creases.length(), expected[i].edges);

    OdSubDEdgeData edges;
    edges.vertexPairs = mesh.m_edges;
    edges.creases = mesh.m_creases;
    OdUInt32 previousQuads = 0;
    // Each level is computed afresh from the control mesh, not from the output of the level
    // before.
    for (OdUInt8 level = 1; level <= 4; ++level) {
      OdArray<OdGePoint3d> outVertices;
      OdArray<OdInt32> outFaces;
      OdSubDEdgeData outEdges;
      OdSubDFaceData faceData;
      ASSERT_TRUE(oddbSubdivideMesh(mesh.m_vertices, mesh.m_faces, edges, outVertices, outFaces,
                                    outEdges, faceData, level))
          << "mesh " << i << " level " << int(level);
      // Refined faces are all quads, five entries each. The first level turns a face of n corners
      // into n quads, so the factor of four can be tested only from level 2 on.
      const OdUInt32 quads = outFaces.length() / 5;
      if (level > 1) {
        EXPECT_EQ(quads, 4 * previousQuads);
      }
      previousQuads = quads;
    }
  }
}

} // namespace
