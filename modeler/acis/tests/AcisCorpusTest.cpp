#include "modeler/acis/file/File.h"

#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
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

const std::vector<CorpusBody>& corpusBodies() {
  static const std::vector<CorpusBody> bodies = acistest::corpusSatBodies(LUMDEX_CORPUS_DIR);
  return bodies;
}

std::string describe(const CorpusBody& body) {
  return body.file + " #" + std::to_string(body.index);
}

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
  EXPECT_EQ(versions, expected);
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
    const OdUInt32 version = static_cast<OdUInt32>(versionOf(body.sat));

    // SAT at its own version: the source's counts and records, token by token.
    const std::string sat = writeModel(file, version);
    EXPECT_TRUE(satTokenEqual(body.sat, sat));

    // SAB of the version, read back, writes the same SAT.
    const std::string sab = writeModel(file, File::kSabWord | version);
    File binary;
    OdUInt32 word = 0;
    ASSERT_TRUE(readModel(binary, sab, true, &word)) << printable(sab);
    EXPECT_EQ(word, File::kSabWord | version);
    EXPECT_TRUE(satTokenEqual(sat, writeModel(binary, version)));

    // Writing what was read is a fixed point, byte for byte, in both forms.
    File again;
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
    if (body.file != "libredwg/2004/Surface.dxf")
      continue;
    SCOPED_TRACE(describe(body));
    File file;
    ASSERT_TRUE(readModel(file, body.sat, true));
    const acistest::SatParts source = acistest::splitSat(body.sat);
    const acistest::SatParts written = acistest::splitSat(writeModel(file, 20800));
    ASSERT_EQ(source.records.size(), written.records.size());
    for (std::size_t i = 0; i < source.records.size(); ++i) {
      const std::string& name = source.records[i].front();
      if (name != "pcurve" && name != "spline-surface")
        continue;
      (name == "pcurve" ? pcurves : splines) += 1;
      EXPECT_EQ(source.records[i], written.records[i]) << name;
    }
  }
  EXPECT_EQ(pcurves, 16u);
  EXPECT_EQ(splines, 4u);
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
    ASSERT_EQ(data.size(), row.bodies);
    for (const std::string& bytes : data) {
      EXPECT_EQ(bytes.compare(0, 15, "ASM BinaryFile4"), 0);
      File file;
      const OdStreamBufPtr stream = streamOf(bytes);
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
      for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        // SAT records end with "#"; a SAB record end is followed by the next record's name.
        const bool recordEnd =
            binary ? data[i] == 17 && (data[i + 1] == 13 || data[i + 1] == 14) : data[i] == '#';
        if (recordEnd)
          cuts.push_back(i + 1);
      }
      std::uniform_int_distribution<std::size_t> anywhere(0, data.size() - 1);
      for (int i = 0; i < 50; ++i)
        cuts.push_back(anywhere(random));
      for (const std::size_t cut : cuts) {
        File file;
        const OdStreamBufPtr stream = streamOf(data.substr(0, cut));
        if (file.readStream(stream.get(), nullptr, true)) {
          EXPECT_LE(file.entityCount(), source.entityCount()) << cut;
        }
      }
    }
  }
}

} // namespace
