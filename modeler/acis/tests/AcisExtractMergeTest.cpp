// Extraction, splitting, merging and recolouring of ACIS files: faces and bodies copied into new
// files, files merged into one, colour, material and mapper attributes removed and set.
#include "modeler/acis/file/File.h"

#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Face.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ACIS;

using Files = std::vector<std::unique_ptr<File>>;
using Curves = std::vector<std::unique_ptr<OdGeCurve3d>>;

// Faces, edges and vertices of the lists.
std::vector<std::size_t> countsOf(const File& file) {
  return {file.faceList().size(), file.edgeList().size(), file.vertexList().size()};
}

template <class T>
int recordsOf(const File& file) {
  int count = 0;
  for (OdInt32 i = 0; i < file.entityCount(); ++i)
    count += dynamic_cast<const T*>(file.entityAt(i)) ? 1 : 0;
  return count;
}

// Every slot filled and every record numbered by its position.
bool tableIsDense(const File& file) {
  for (OdInt32 i = 0; i < file.entityCount(); ++i)
    if (!file.entityAt(i) || file.entityAt(i)->recordIndex() != i)
      return false;
  return true;
}

std::unique_ptr<File> box(double x, double y, double z) {
  auto file = std::make_unique<File>();
  file->createBox(x, y, z);
  return file;
}

std::unique_ptr<File> triangleRegion() {
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 3, 0)};
  OdGeLineSeg3d sides[3];
  const OdGeCurve3d* pointers[3];
  for (int i = 0; i < 3; ++i) {
    sides[i].set(corners[i], corners[(i + 1) % 3]);
    pointers[i] = &sides[i];
  }
  auto file = std::make_unique<File>();
  EXPECT_TRUE(file->createRegion(pointers, 3));
  return file;
}

TEST(AcisExtractMerge, BoxExplodesIntoSixDoubleSidedFaces) {
  const std::unique_ptr<File> source = box(1, 2, 3);
  const std::string before = acistest::writeModel(*source, File::kSatWord);
  Files parts;
  Curves curves;
  std::vector<OdGePoint3d> points;
  ASSERT_TRUE(source->explodeToCurvesAndFaces(parts, curves, points));
  EXPECT_EQ(source->selectionMode(), File::kSelectNone);
  EXPECT_TRUE(curves.empty());
  EXPECT_TRUE(points.empty());
  ASSERT_EQ(parts.size(), 6u);
  for (const auto& part : parts) {
    EXPECT_EQ(countsOf(*part), (std::vector<std::size_t>{1, 4, 4}));
    EXPECT_EQ(recordsOf<Body>(*part), 1);
    auto* face = dynamic_cast<Face*>(part->entityByListIndex(1, 1));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isDoubleSided());
    // A planar single face: a region.
    EXPECT_EQ(part->bodyKind(), 3);
  }
  // The source is as it was: numbering, first members and edges' coedges restored.
  EXPECT_TRUE(acistest::satTokenEqual(before, acistest::writeModel(*source, File::kSatWord)));

  std::unique_ptr<File> face;
  EXPECT_FALSE(source->extractFaceByIndex(0, face));
  EXPECT_FALSE(source->extractFaceByIndex(7, face));
  ASSERT_TRUE(source->extractFaceByIndex(1, face));
  EXPECT_EQ(countsOf(*face), (std::vector<std::size_t>{1, 4, 4}));
}

TEST(AcisExtractMerge, RegionExplodesIntoItsBoundaryCurves) {
  const std::unique_ptr<File> region = triangleRegion();
  Files parts;
  Curves curves;
  std::vector<OdGePoint3d> points;
  ASSERT_TRUE(region->explodeToCurvesAndFaces(parts, curves, points));
  EXPECT_TRUE(parts.empty());
  ASSERT_EQ(curves.size(), 3u);
  double length = 0.0;
  for (const auto& curve : curves) {
    EXPECT_EQ(curve->type(), kLineSeg3d);
    length += curve->length();
  }
  EXPECT_NEAR(length, 12.0, 1e-9);
}

TEST(AcisExtractMerge, MergeAndSplitBodies) {
  // One body: nothing to split.
  Files split;
  EXPECT_FALSE(box(1, 1, 1)->splitBodies(split));
  EXPECT_TRUE(split.empty());

  std::unique_ptr<File> first = box(1, 2, 3);
  std::unique_ptr<File> second = triangleRegion();
  File merged;
  ASSERT_TRUE(merged.mergeFiles({first.get(), second.get()}, true));
  EXPECT_EQ(first->entityCount(), 0);
  EXPECT_EQ(second->entityCount(), 0);
  // One asmheader at the front, then both bodies; indexes are positions.
  ASSERT_GE(merged.entityCount(), 3);
  EXPECT_TRUE(merged.isAsmHeaderRecord(merged.entityAt(0)));
  EXPECT_EQ(recordsOf<Body>(merged), 2);
  EXPECT_NE(dynamic_cast<Body*>(merged.entityAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<Body*>(merged.entityAt(2)), nullptr);
  int headers = 0;
  for (OdInt32 i = 0; i < merged.entityCount(); ++i)
    headers += merged.isAsmHeaderRecord(merged.entityAt(i)) ? 1 : 0;
  EXPECT_EQ(headers, 1);
  EXPECT_TRUE(tableIsDense(merged));

  // Split again: the box and the region, in order.
  ASSERT_TRUE(merged.splitBodies(split));
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(countsOf(*split[0]), (std::vector<std::size_t>{6, 12, 8}));
  EXPECT_EQ(countsOf(*split[1]), (std::vector<std::size_t>{1, 3, 3}));
  EXPECT_EQ(split[1]->bodyKind(), 3);

  // Two consecutive data sets and a data set of two bodies read one file per body.
  const std::string twoBodies = acistest::writeModel(merged, File::kSatWord);
  const OdStreamBufPtr stream = acistest::streamOf(twoBodies + twoBodies);
  Files read;
  ASSERT_TRUE(File::readBodies(stream.get(), nullptr, true, read));
  ASSERT_TRUE(File::readBodies(stream.get(), nullptr, true, read));
  EXPECT_FALSE(File::readBodies(stream.get(), nullptr, true, read));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(countsOf(*read[2]), (std::vector<std::size_t>{6, 12, 8}));

  File empty;
  EXPECT_TRUE(empty.mergeFiles({}, false));
}

TEST(AcisExtractMerge, AttributesAreRemovedAndSet) {
  // The templates colour every face and edge.
  const std::unique_ptr<File> file = box(1, 2, 3);
  ASSERT_EQ(recordsOf<Adesk_attached_color>(*file), 18);
  file->removeColors();
  EXPECT_EQ(recordsOf<Adesk_attached_color>(*file), 0);
  EXPECT_TRUE(tableIsDense(*file));
  EXPECT_EQ(countsOf(*file), (std::vector<std::size_t>{6, 12, 8}));

  // Every coloured record takes the true colour and the index.
  file->setColorAll(0xC2FF0000u, 1, ColoredEntity::kColorIndex | ColoredEntity::kTrueColor, false);
  EXPECT_EQ(recordsOf<Adesk_attached_truecolor>(*file), 18);
  EXPECT_TRUE(tableIsDense(*file));

  // Materials by face number; 0 and numbers past the list change nothing.
  for (const OdInt32 number : {0, 7})
    EXPECT_TRUE(file->setFaceMaterial(number, 42));
  EXPECT_EQ(recordsOf<Adesk_material>(*file), 0);
  EXPECT_TRUE(file->setFaceMaterial(2, 42));
  OdUInt64 material = 0;
  EXPECT_TRUE(dynamic_cast<Face*>(file->entityByListIndex(1, 2))->getMaterial(material));
  EXPECT_EQ(material, 42u);
  // Only the faces without a material take the body's.
  file->setMaterialAll(7, true);
  EXPECT_EQ(recordsOf<Adesk_material>(*file), 6);
  EXPECT_TRUE(dynamic_cast<Face*>(file->entityByListIndex(1, 2))->getMaterial(material));
  EXPECT_EQ(material, 42u);
  file->removeMaterials();
  EXPECT_EQ(recordsOf<Adesk_material>(*file), 0);

  file->setMapperAll(1, 2, 3, OdGeMatrix3d::scaling(2.0), true);
  EXPECT_EQ(recordsOf<Adesk_MaterialMapper>(*file), 6);
  file->removeMaterialMappers();
  EXPECT_EQ(recordsOf<Adesk_MaterialMapper>(*file), 0);
  EXPECT_TRUE(tableIsDense(*file));
}

// Corpus bodies: the solid of example_2000 explodes into eight region faces, each of its
// regions into four lines; the region of sample_AC1018 into seven.
TEST(AcisExtractMerge, CorpusBodiesExplode) {
  const struct {
    const char* file;
    OdInt32 kind;
    std::size_t parts;
    std::size_t lines;
  } rows[] = {{"libredwg/example_2000.dxf", 2, 8, 0},
              {"libredwg/example_2000.dxf", 3, 0, 4},
              {"acadsharp/sample_AC1018_ascii.dxf", 3, 0, 7}};
  const std::vector<acistest::CorpusBody> bodies = acistest::corpusSatBodies(LUMDEX_CORPUS_DIR);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.file << " kind " << row.kind);
    int seen = 0;
    for (const acistest::CorpusBody& body : bodies) {
      File file;
      if (body.file != row.file || !acistest::readModel(file, body.sat) ||
          file.bodyKind() != row.kind)
        continue;
      ++seen;
      Files parts;
      Curves curves;
      std::vector<OdGePoint3d> points;
      ASSERT_TRUE(file.explodeToCurvesAndFaces(parts, curves, points));
      EXPECT_EQ(parts.size(), row.parts);
      EXPECT_EQ(curves.size(), row.lines);
      for (const auto& part : parts)
        EXPECT_EQ(part->bodyKind(), 3);
      for (const auto& curve : curves)
        EXPECT_EQ(curve->type(), kLineSeg3d);
    }
    EXPECT_GT(seen, 0);
  }
}

} // namespace
