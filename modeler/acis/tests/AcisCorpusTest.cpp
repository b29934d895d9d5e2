/*
 * Runs ACIS bodies taken from DXF files on disk through the reader, the writer and the model
 * queries. The bodies are extracted once and shared by the tests as SAT text; the tests read them
 * into File objects of their own, so no model state passes from one test to another. The write
 * tests go from text to model to text or binary and back, while others walk the records of a
 * loaded model. Where a loop filters or branches on its data, totals checked after it prove that
 * the interesting cases were met. The last tests feed data that must be refused or is cut short.
 */
#include "modeler/acis/file/File.h"

#include "modeler/acis/attributes/GenericAttributes.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Vertex.h"
#include "modeler/acis/transforms/Transform.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeInterval.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <regex>
#include <set>
#include <string>

namespace {

using namespace ACIS;
using acistest::CorpusBody;
using acistest::PinnedClock;
using acistest::printable;
using acistest::readModel;
using acistest::satTokenEqual;
using acistest::streamOf;
using acistest::writeModel;

// The list is built on the first call and kept until the program ends, so the DXF files are parsed
// once and the returned reference stays valid for every test.
const std::vector<CorpusBody>& corpusBodies() {
  static const std::vector<CorpusBody> bodies = acistest::corpusSatBodies(LUMDEX_CORPUS_DIR);
  return bodies;
}

std::string describe(const CorpusBody& body) {
  return body.file + " #" + std::to_string(body.index);
}

// SAT text opens with its version number. atoi stops at the first character that is not a digit,
// so "400 0 1 0" gives 400, and text without a leading number gives 0.
OdInt32 versionOf(const std::string& sat) {
  return std::atoi(sat.c_str());
}

TEST(AcisCorpus, ExtractsTheBodiesOfTheDxfFiles) {
  std::map<std::string, std::vector<OdInt32>> versions;
  for (const CorpusBody& body : corpusBodies())
    versions[body.file].push_back(versionOf(body.sat));
  const std::map<std::string, std::vector<OdInt32>> expected = {
      {"libredwg/example_r13.dxf", {106, 106, 106}},
      {"libredwg/example_r14.dxf", {106, 106, 106}},
      {"libredwg/example_2000.dxf", {400, 400, 400}},
      {"libredwg/2000/TS1.dxf", {400, 400}},
      {"libredwg/2004/Surface.dxf", {20800, 20800, 20800, 20800, 20800}},
      {"acadsharp/sample_AC1018_ascii.dxf", {20800, 20800, 20800}},
      {"acadsharp/sample_AC1015_binary.dxf", {400, 400, 400}},
      {"acadsharp/sample_AC1024_binary.dxf", {21500, 21500, 21500}},
  };
  // Comparing whole maps catches a missing file, an unexpected file and a changed number of bodies
  // in one go.
  EXPECT_EQ(versions, expected);
  // 3 + 3 + 3 + 2 + 5 + 3 + 3 + 3 bodies make 25. The check is fatal because back() below needs a
  // list that is not empty.
  ASSERT_EQ(corpusBodies().size(), 25u);
  EXPECT_EQ(acistest::splitSat(corpusBodies().back().sat).counts,
            (std::vector<std::string>{"21500", "113", "2", "24"}));
}

TEST(AcisCorpus, BodiesWriteBackTokenEqualInBothForms) {
  const PinnedClock clock;
  for (const CorpusBody& body : corpusBodies()) {
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, /*oneBody=*/true));
    ASSERT_NE(file.firstBody(), nullptr);
    // Unsigned because the version shares one word with the kSabWord flag: the bare version asks
    // for SAT, the version with the flag for SAB.
    const OdUInt32 version = static_cast<OdUInt32>(versionOf(body.sat));

    // SAT at its own version: the source's counts and records, token by token; straights and
    // ellipses are derived again, so their numbers agree within 1e-12 of their record's scale.
    const std::string sat = writeModel(file, version);
    EXPECT_TRUE(satTokenEqual(body.sat, sat, 1e-12));

    // SAB of the version, read back, writes the same SAT.
    const std::string sab = writeModel(file, File::kSabWord | version);
    File binary;
    OdUInt32 word = 0;
    ASSERT_TRUE(readModel(binary, sab, true, &word)) << printable(sab);
    EXPECT_EQ(word, File::kSabWord | version);
    // The reference is the text written from the first model, not the source, so a loss in the
    // binary form is not mixed up with a difference already found in the text form.
    EXPECT_TRUE(satTokenEqual(sat, writeModel(binary, version)));

    // Writing what was read is a fixed point, byte for byte, in both forms.
    File again;
    // The source cannot serve as the byte reference, since its derived numbers may differ in the
    // last digits. The first written text can: a second pass must not drift from it.
    ASSERT_TRUE(readModel(again, sat, true));
    EXPECT_EQ(writeModel(again, version), sat);
    EXPECT_EQ(writeModel(binary, File::kSabWord | version), sab);
  }
}

TEST(AcisCorpus, SurfaceBlocksKeepTheirBackReferences) {
  const PinnedClock clock;
  std::size_t pcurves = 0;
  std::size_t splines = 0;
  const std::regex reference(R"(\{ ref (\d+) \})");
  for (const CorpusBody& body : corpusBodies()) {
    // The five bodies of this file are all version 20800, which is why the write below can use
    // that number as a literal.
    if (body.file != "libredwg/2004/Surface.dxf")
      continue;
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, true));
    const acistest::SatParts source = acistest::splitSat(body.sat);
    const acistest::SatParts written = acistest::splitSat(writeModel(file, 20800));
    // Fatal, because the loop walks both record lists with one index.
    ASSERT_EQ(source.records.size(), written.records.size());
    for (std::size_t i = 0; i < source.records.size(); ++i) {
      const std::string& name = source.records[i].front();
      if (name != "pcurve" && name != "spline-surface")
        continue;
      (name == "pcurve" ? pcurves : splines) += 1;
      // Modelled subtypes write their numbers in the shortest form that reads back the same.
      const std::vector<std::string>& want = source.records[i];
      const std::vector<std::string>& got = written.records[i];
      ASSERT_EQ(want.size(), got.size()) << name;
      for (std::size_t t = 0; t < want.size(); ++t)
        EXPECT_TRUE(acistest::tokensEqual(want[t], got[t]))
            << name << " " << want[t] << " " << got[t];
    }
  }
  // The totals keep the test from passing without a single comparison, for instance if the file
  // filter or the record names stopped matching.
  EXPECT_EQ(pcurves, 16u);
  EXPECT_EQ(splines, 4u);
}

// The identifiers of the subtype object and of every block it keeps.
void collectSubtypeNames(const SUBTYPE_OBJECT* subtype, std::multiset<std::string>& names) {
  // Only a SubUnknown has raw tokens to search. For other classes, and for a null pointer, the
  // cast gives null, one "(modelled)" is recorded and the walk ends there.
  const auto* kept = dynamic_cast<const SubUnknown*>(subtype);
  names.insert(kept ? kept->subtypeName(0).chars() : "(modelled)");
  if (kept == nullptr)
    return;
  // A kept block can hold further blocks in its token list, so the walk descends into each nested
  // one and a block inside a block is reported too.
  for (const AUXToken& token : kept->tokens()) {
    if (token.kind == kTagSubtypeStart && token.subtype)
      collectSubtypeNames(token.subtype, names);
  }
}

TEST(AcisCorpus, EveryRecordIsModelled) {
  std::map<std::string, int> keptPrefixes;
  std::multiset<std::string> subtypeNames;
  for (const CorpusBody& body : corpusBodies()) {
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, true));
    for (OdInt32 i = 0; i < file.entityCount(); ++i) {
      const ENTITY* record = file.entityAt(i);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(dynamic_cast<const UnknownEntity*>(record), nullptr)
          << record->writtenTypeName(file.version()).chars();
      // Kept parts only where a name has an unregistered prefix: the int64 values of the
      // surface profiles, kept with their last token.
      if (const UnknownPart* part = record->unrecognisedPart()) {
        ++keptPrefixes[part->name().chars()];
        EXPECT_NE(dynamic_cast<const Attrib_Gen_Name*>(record), nullptr);
        EXPECT_EQ(part->tokens().size(), 1u);
      }
      if (const auto* spline = dynamic_cast<const Spline*>(record))
        collectSubtypeNames(spline->splineDef().subtype(), subtypeNames);
      if (const auto* pcurve = dynamic_cast<const PCurve*>(record))
        collectSubtypeNames(pcurve->definition().subtype(), subtypeNames);
    }
  }
  // The match is exact: a tenth int64_attrib fails, and so does any other prefix.
  EXPECT_EQ(keptPrefixes, (std::map<std::string, int>{{"int64_attrib", 9}}));
  // The set reduces the names to distinct ones. A kept block would add its own identifier, and
  // finding no subtype at all would leave the set empty; both fail here.
  EXPECT_EQ(std::set<std::string>(subtypeNames.begin(), subtypeNames.end()),
            (std::set<std::string>{"(modelled)"}));
}

// The position of a vertex record.
OdGePoint3d pointOf(const ENTITY* vertex) {
  // The cast result is used unchecked, so the argument must be a Vertex record, as the callers'
  // vertex list entries and edge ends are.
  return dynamic_cast<const Vertex*>(vertex)->position();
}

TEST(AcisCorpus, EdgeCurvesMeetTheirVertices) {
  std::map<std::string, int> surfaceKinds;
  std::size_t edges = 0;
  std::size_t closed = 0;
  for (const CorpusBody& body : corpusBodies()) {
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, true));
    // The body's size: the box of its vertices and of its edges' middle points.
    OdGeExtents3d box;
    for (const OdInt32 index : file.vertexList())
      box.addPoint(pointOf(file.entityAt(index)));
    for (const OdInt32 index : file.edgeList()) {
      const std::unique_ptr<OdGeCurve3d> curve(
          dynamic_cast<const Edge*>(file.entityAt(index))->createGeCurve(0));
      OdGeInterval range;
      curve->getInterval(range);
      // A closed edge has one vertex, so vertices alone could give a box that is too small or even
      // a single point. The middle of a full circle of radius 5 lies 10 away from its vertex and
      // restores the size.
      box.addPoint(curve->evalPoint((range.lowerBound() + range.upperBound()) / 2));
    }
    // The tolerance grows with the body: a box diagonal of 100 allows 1e-7, a diagonal of 1 only
    // 1e-9.
    const double tolerance = 1e-9 * (box.maxPoint() - box.minPoint()).length();
    for (const OdInt32 index : file.edgeList()) {
      const auto* edge = dynamic_cast<const Edge*>(file.entityAt(index));
      ASSERT_NE(edge, nullptr);
      ++edges;
      const OdInt32 kind = edge->curveKindCode();
      EXPECT_TRUE(kind == kLineSeg3d || kind == kEllipArc3d) << kind;
      const std::unique_ptr<OdGeCurve3d> curve(edge->createGeCurve(0));
      ASSERT_NE(curve, nullptr);
      // Mode 0 runs with the curve: a reversed edge starts at its end vertex.
      const ENTITY* first = edge->isReversed() ? edge->endVertex() : edge->startVertex();
      const ENTITY* last = edge->isReversed() ? edge->startVertex() : edge->endVertex();
      // Closed edges are recognised by the position of their ends, so two separate vertex records
      // at one point count as closed too.
      if (pointOf(first).isEqualTo(pointOf(last))) {
        // A closed edge: the whole ellipse, through its vertex.
        ++closed;
        // Fatal, because the static_cast below is valid only for an elliptical arc.
        ASSERT_EQ(curve->type(), kEllipArc3d);
        const auto* ellipse = static_cast<const OdGeEllipArc3d*>(curve.get());
        EXPECT_DOUBLE_EQ(ellipse->endAng() - ellipse->startAng(), 2 * std::numbers::pi);
        // The vertex is turned into an angle and back into a point. The distance between the two
        // is zero only if the vertex lies on the ellipse, wherever on it the curve starts.
        EXPECT_LE(ellipse->evalPoint(ellipse->paramOf(pointOf(first))).distanceTo(pointOf(first)),
                  tolerance);
        continue;
      }
      OdGePoint3d start;
      OdGePoint3d end;
      ASSERT_TRUE(curve->hasStartPoint(start) && curve->hasEndPoint(end));
      EXPECT_LE(start.distanceTo(pointOf(first)), tolerance) << edge->recordIndex();
      EXPECT_LE(end.distanceTo(pointOf(last)), tolerance) << edge->recordIndex();
    }
    for (const OdInt32 index : file.faceList()) {
      OdInt32 kind = 0;
      EXPECT_TRUE(dynamic_cast<const Face*>(file.entityAt(index))->getSurfaceType(kind));
      if (body.file == "libredwg/2004/Surface.dxf")
        ++surfaceKinds[kind == kPlane ? "plane" : kind == kNurbSurface ? "spline" : "analytic"];
      else
        EXPECT_EQ(kind, kPlane);
    }
  }
  EXPECT_GT(edges, 200u);
  EXPECT_GT(closed, 0u);
  // Three keys mean that plane, spline and analytic faces each occurred at least once.
  EXPECT_EQ(surfaceKinds.size(), 3u);
}

TEST(AcisCorpus, SolidsCarryTheirTransforms) {
  std::map<std::string, int> transformed;
  for (const CorpusBody& body : corpusBodies()) {
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, true));
    OdGeMatrix3d matrix;
    if (file.firstBody()->getTransformation(matrix))
      ++transformed[body.file];
    // The remaining checks quote the numbers of one record, so they apply to the first body of
    // this file alone.
    if (body.file != "acadsharp/sample_AC1018_ascii.dxf" || body.index != 0)
      continue;
    // "transform $-1 -1 1 0 0 0 1 0 0 0 1 17.77… -220.85… 2.5 1 no_rotate no_reflect no_shear"
    const Transform* transform = file.firstBody()->transform();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->scale(), 1.0);
    EXPECT_FALSE(transform->rotates() || transform->reflects() || transform->shears());
    OdGeMatrix3d rotation = transform->matrix();
    // Clearing the translation leaves the rotation and scale part, which can then be compared with
    // the identity on its own.
    rotation.setTranslation(OdGeVector3d());
    EXPECT_EQ(rotation, OdGeMatrix3d::kIdentity);
    EXPECT_EQ(transform->matrix().getTranslation(),
              OdGeVector3d(17.77672546982375934, -220.8501226607159253, 2.5));
    EXPECT_EQ(matrix, transform->matrix());
  }
  // A file without any transformed body has no key; operator[] then adds a 0 and the comparison
  // fails normally.
  EXPECT_EQ(transformed["acadsharp/sample_AC1018_ascii.dxf"], 3);
  EXPECT_EQ(transformed["acadsharp/sample_AC1024_binary.dxf"], 3);
}

TEST(AcisCorpus, NewerAsmDataIsRefused) {
  struct Row {
    const char* file;
    std::size_t bodies;
  };
  const Row rows[] = {{"libredwg/example_2018.dxf", 3}, {"libredwg/2018/TS1.dxf", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::vector<std::string> data =
        acistest::asmDataFromDxf(std::string(LUMDEX_CORPUS_DIR) + "/" + row.file);
    // Pins the number of data blocks, so the loop below cannot pass by having nothing to refuse.
    ASSERT_EQ(data.size(), row.bodies);
    for (const std::string& bytes : data) {
      EXPECT_EQ(bytes.compare(0, 15, "ASM BinaryFile4"), 0);
      File file;
      const OdStreamBufPtr stream = streamOf(bytes);
      // Refusal is a false return; an exception leaving readStream would fail the test as well.
      EXPECT_FALSE(file.readStream(stream.get(), nullptr, true));
    }
  }
}

TEST(AcisCorpus, TruncatedBodiesFailCleanly) {
  // Every cut at a record end and at 50 random places reads false or as part of the model.
  std::mt19937 random(141);
  for (const CorpusBody& body : corpusBodies()) {
    SCOPED_TRACE(describe(body));
    File source;
    ASSERT_TRUE(readModel(source, body.sat, true));
    const OdUInt32 version = static_cast<OdUInt32>(versionOf(body.sat));
    for (const std::string& data : {body.sat, writeModel(source, File::kSabWord | version)}) {
      std::vector<std::size_t> cuts;
      const bool binary = data.compare(0, 15, "ACIS BinaryFile") == 0;
      // Stopping one short of the end keeps data[i + 1] in range, and the largest cut is size - 1,
      // so the complete data is never among the cuts.
      for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        // SAT records end with "#"; a SAB record end is followed by the next record's name.
        const bool recordEnd =
            binary ? data[i] == 17 && (data[i + 1] == 13 || data[i + 1] == 14) : data[i] == '#';
        if (recordEnd)
          cuts.push_back(i + 1);
      }
      // The range includes 0, which gives an empty stream, and excludes the full size.
      std::uniform_int_distribution<std::size_t> anywhere(0, data.size() - 1);
      for (int i = 0; i < 50; ++i)
        cuts.push_back(anywhere(random));
      for (const std::size_t cut : cuts) {
        // A new File for each cut, so that records left by a failed read cannot affect the next
        // one.
        File file;
        const OdStreamBufPtr stream = streamOf(data.substr(0, cut));
        // Both results are allowed, since a cut may fall where the records before it still form a
        // readable model. An accepted read must not hold more records than the source.
        if (file.readStream(stream.get(), nullptr, true)) {
          EXPECT_LE(file.entityCount(), source.entityCount()) << cut;
        }
      }
    }
  }
}

} // namespace
