/*
 * Checks how a read model is classified and how many faces, edges and vertices it lists. Corpus
 * bodies are compared with known counts, while a small hand-written wire and bodies picked from
 * the corpus by kind serve the closer checks. The kind is worked out from the current state of the
 * faces, so the tests change their sidedness and ask again.
 */
#include "modeler/acis/file/File.h"

#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Face.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ACIS;
using acistest::readModel;

// Kind, faces, edges, vertices.
using Counts = std::tuple<OdInt32, std::size_t, std::size_t, std::size_t>;

// The kind comes first because tuples compare from the left, so sorted rows are grouped by kind.
Counts countsOf(const File& file) {
  return {file.bodyKind(), file.faceList().size(), file.edgeList().size(),
          file.vertexList().size()};
}

// The counts of every corpus body of a file, sorted.
std::vector<Counts> corpusCounts(const std::string& name) {
  // Static, so the corpus is loaded once and shared by the calls for the different file names.
  static const std::vector<acistest::CorpusBody> bodies =
      acistest::corpusSatBodies(LUMDEX_CORPUS_DIR);
  std::vector<Counts> counts;
  for (const acistest::CorpusBody& body : bodies) {
    if (body.file != name)
      continue;
    File file;
    // A failed read is reported without stopping, and the body still adds a row.
    EXPECT_TRUE(readModel(file, body.sat)) << name << " #" << body.index;
    counts.push_back(countsOf(file));
  }
  // Sorting makes the result independent of the order of the bodies in the file, so expected rows
  // must be listed in ascending order too.
  std::sort(counts.begin(), counts.end());
  return counts;
}

// The SAT of the first body of the corpus file whose model has the kind.
std::string corpusBodyOfKind(const std::string& name, OdInt32 kind) {
  // Bodies that cannot be read are passed over, and no match gives an empty string, which callers
  // test before using the result.
  for (const acistest::CorpusBody& body : acistest::corpusSatBodies(LUMDEX_CORPUS_DIR)) {
    File file;
    if (body.file == name && readModel(file, body.sat) && file.bodyKind() == kind)
      return body.sat;
  }
  return {};
}

// Records count from 0, so body 0 leads through lump 1, shell 2 and wire 3 to coedge 4 and edge 5.
// The coedge is its own neighbour, and the shell names a wire but no face.
const char* const kWireBody = "400 11 1 0 \r\n"
                              "4 test 4 ACIS 0 \r\n"
                              "1 9.9999999999999995e-007 1e-010 \r\n"
                              "body $-1 $1 $-1 $-1 #\r\n"
                              "lump $-1 $-1 $2 $0 #\r\n"
                              "shell $-1 $-1 $-1 $-1 $3 $1 #\r\n"
                              "wire $-1 $-1 $4 $2 $-1 out #\r\n"
                              "coedge $-1 $4 $4 $-1 $5 forward $3 $-1 #\r\n"
                              "edge $-1 $6 $7 $4 $8 forward #\r\n"
                              "vertex $-1 $5 $9 #\r\n"
                              "vertex $-1 $5 $10 #\r\n"
                              "straight-curve $-1 0 0 0 1 0 0 I I #\r\n"
                              "point $-1 0 0 0 #\r\n"
                              "point $-1 1 0 0 #\r\n"
                              "End-of-ACIS-data \r\n";

TEST(AcisBrepAccess, CorpusBodiesHaveTheirKindsAndCounts) {
  // The rows of kind 2 satisfy V - E + F = 2: the first has 12 - 18 + 8.
  const std::vector<Counts> example = {{2, 8, 18, 12}, {3, 1, 4, 4}, {3, 1, 4, 4}};
  const std::vector<Counts> sample = {{2, 6, 12, 8}, {2, 7, 15, 10}, {3, 1, 7, 7}};
  const std::map<std::string, std::vector<Counts>> expected = {
      {"libredwg/example_2000.dxf", example},
      {"libredwg/2000/TS1.dxf", {{2, 6, 12, 8}, {3, 1, 4, 4}}},
      {"acadsharp/sample_AC1018_ascii.dxf", sample},
      {"acadsharp/sample_AC1015_binary.dxf", sample},
      {"acadsharp/sample_AC1024_binary.dxf", sample},
      {"libredwg/2004/Surface.dxf",
       {{3, 1, 1, 1}, {4, 1, 3, 2}, {4, 4, 12, 8}, {4, 4, 12, 9}, {4, 4, 13, 10}}},
  };
  for (const auto& [name, counts] : expected)
    EXPECT_EQ(corpusCounts(name), counts) << name;
}

TEST(AcisBrepAccess, KindsOfModelsWithoutFacesAndOfDoubleSidedFaces) {
  File empty;
  EXPECT_EQ(empty.bodyKind(), 0);

  File wire;
  ASSERT_TRUE(readModel(wire, kWireBody));
  EXPECT_EQ(wire.bodyKind(), 1);
  // The wire has no faces, so position 1 is already outside the list and gives the plain answer.
  EXPECT_EQ(wire.faceKind(1), 2);

  const std::string box = corpusBodyOfKind("libredwg/2000/TS1.dxf", 2);
  ASSERT_FALSE(box.empty());
  File solid;
  ASSERT_TRUE(readModel(solid, box));
  ASSERT_EQ(solid.bodyKind(), 2);
  // Positions count from 1 up to the six faces; they are not the entity indices that faceList
  // holds.
  for (OdInt32 position = 1; position <= 6; ++position)
    EXPECT_EQ(solid.faceKind(position), 2) << position;
  // Double-sided faces make a sheet; single-sided again, a solid.
  solid.setAllFacesDoubleSided(true);
  for (const OdInt32 index : solid.faceList())
    EXPECT_TRUE(dynamic_cast<Face*>(solid.entityAt(index))->isDoubleSided());
  EXPECT_EQ(solid.faceKind(3), 4);
  EXPECT_EQ(solid.bodyKind(), 4);
  solid.setAllFacesDoubleSided(false);
  EXPECT_EQ(solid.bodyKind(), 2);
  // Positions outside the list are a plain face.
  EXPECT_EQ(solid.faceKind(0), 2);
  EXPECT_EQ(solid.faceKind(7), 2);

  // The region test comes first: a double-sided planar face stays a region.
  const std::string region = corpusBodyOfKind("libredwg/example_2000.dxf", 3);
  ASSERT_FALSE(region.empty());
  File planar;
  ASSERT_TRUE(readModel(planar, region));
  ASSERT_EQ(planar.bodyKind(), 3);
  planar.setAllFacesDoubleSided(true);
  // The face itself reports the change although the body's kind does not.
  EXPECT_EQ(planar.faceKind(1), 4);
  EXPECT_EQ(planar.bodyKind(), 3);
}

} // namespace
