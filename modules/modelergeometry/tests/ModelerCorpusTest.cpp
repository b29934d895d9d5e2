// Solids, bodies and regions of drawings written by other programs, with the module in the
// engine's module table: their bodies' kinds and counts, what they explode into, and the ACIS
// form their data takes when the drawing is saved for another release.
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Vertex.h"
#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"
#include "modeler/brrender/OdBrepRenderer.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/values/OdPalette.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

OdString corpusPath(const char* file) {
  return OdString((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), 0);
}

// The solids, bodies and regions of model space, opened for write.
std::vector<OdSmartPtr<OdDbModelerEntity>> modelerEntities(OdDbDatabase* database) {
  std::vector<OdSmartPtr<OdDbModelerEntity>> found;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->entity(OdDb::kForWrite);
    if (auto* entity = dynamic_cast<OdDbModelerEntity*>(object.get()))
      found.emplace_back(entity);
  }
  return found;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return text;
}

// Kind, faces, edges and vertices of the entity's body (loaded by the query).
using Counts = std::tuple<OdUInt32, std::size_t, std::size_t, std::size_t>;
Counts countsOf(OdDbModelerEntity* entity) {
  const OdUInt32 kind = entity->modelerGeometry()->bodyKind();
  const OdModelerGeometryPtr body = entity->modelerGeometry();
  const auto* real = dynamic_cast<const OdModelerGeometryNRImpl*>(body.get());
  if (!real || !real->file())
    return {kind, 0, 0, 0};
  return {kind, real->file()->faceList().size(), real->file()->edgeList().size(),
          real->file()->vertexList().size()};
}

class ModelerCorpus : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }

  static ExRenderEngineScope* s_engine;
  OdStaticRxObject<QuietHost> host;
};

ExRenderEngineScope* ModelerCorpus::s_engine = nullptr;

// A body stays raw until something beyond reading and writing is asked of it.
TEST_F(ModelerCorpus, BodiesLoadOnFirstUseWithTheirKindsAndCounts) {
  const struct {
    const char* file;
    std::vector<Counts> counts; // sorted
  } rows[] = {
      {"libredwg/example_2000.dwg", {{2, 8, 18, 12}, {3, 1, 4, 4}, {3, 1, 4, 4}}},
      {"libredwg/example_2000.dxf", {{2, 8, 18, 12}, {3, 1, 4, 4}, {3, 1, 4, 4}}},
      {"libredwg/2000/TS1.dxf", {{2, 6, 12, 8}, {3, 1, 4, 4}}},
      {"acadsharp/sample_AC1018_ascii.dxf", {{2, 6, 12, 8}, {2, 7, 15, 10}, {3, 1, 7, 7}}},
      {"acadsharp/sample_AC1015_binary.dxf", {{2, 6, 12, 8}, {2, 7, 15, 10}, {3, 1, 7, 7}}},
      {"acadsharp/sample_AC1024_binary.dxf", {{2, 6, 12, 8}, {2, 7, 15, 10}, {3, 1, 7, 7}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database = host.readDrawing(corpusPath(row.file));
    std::vector<Counts> counts;
    for (const auto& entity : modelerEntities(database.get())) {
      EXPECT_FALSE(OdModelerGeometryOnDemand::cast(entity->modelerGeometry().get()).isNull());
      counts.push_back(countsOf(entity.get()));
      EXPECT_FALSE(OdModelerGeometryImpl::cast(entity->modelerGeometry().get()).isNull());
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, row.counts);
  }
}

TEST_F(ModelerCorpus, SolidsExplodeIntoRegionsAndRegionsIntoLines) {
  const OdDbDatabasePtr example = host.readDrawing(corpusPath("libredwg/example_2000.dxf"));
  for (const auto& entity : modelerEntities(example.get())) {
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(entity->explode(pieces), eOk);
    const bool solid = !OdDb3dSolid::cast(entity.get()).isNull();
    EXPECT_EQ(pieces.length(), solid ? 8u : 4u);
    for (const OdRxObjectPtr& piece : pieces) {
      if (solid)
        EXPECT_FALSE(OdDbRegion::cast(piece.get()).isNull());
      else
        EXPECT_FALSE(OdDbLine::cast(piece.get()).isNull());
    }
  }

  // The region of sample_AC1018: seven lines whose ends are its (transformed) vertices.
  const OdDbDatabasePtr sample = host.readDrawing(corpusPath("acadsharp/sample_AC1018_ascii.dxf"));
  int regions = 0;
  for (const auto& entity : modelerEntities(sample.get())) {
    if (OdDbRegion::cast(entity.get()).isNull())
      continue;
    ++regions;
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(entity->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 7u);
    std::vector<OdGePoint3d> corners;
    const OdModelerGeometryPtr body = entity->modelerGeometry();
    const ACIS::File* file = dynamic_cast<const OdModelerGeometryNRImpl*>(body.get())->file();
    OdGeMatrix3d transform;
    const bool moved = body->getTransformation(transform);
    for (OdInt32 number = 1;
         auto* vertex = dynamic_cast<ACIS::Vertex*>(file->entityByListIndex(3, number)); ++number) {
      OdGePoint3d point = vertex->position();
      if (moved)
        point.transformBy(transform);
      corners.push_back(point);
    }
    for (const OdRxObjectPtr& piece : pieces) {
      const OdDbLinePtr line = OdDbLine::cast(piece.get());
      ASSERT_FALSE(line.isNull());
      for (const OdGePoint3d& end : {line->startPoint(), line->endPoint()})
        EXPECT_TRUE(
            std::any_of(corners.begin(), corners.end(),
                        [&](const OdGePoint3d& corner) { return corner.distanceTo(end) < 1e-6; }))
            << end.x << ", " << end.y;
    }
  }
  EXPECT_EQ(regions, 1);
}

// The surfaces of the 2004 sample explode by their bodies: the plane surface into one region
// with its data, the lofted and swept ones into four single-face surfaces, the revolved one
// (its first face on a torus) into four bodies, and the extruded one (one face, one loop) into
// its boundary curves, one per coedge: two ellipses and its seam line twice.
TEST_F(ModelerCorpus, CorpusSurfacesExplodeByTheirBodies) {
  const OdDbDatabasePtr database = host.readDrawing(corpusPath("libredwg/2004/Surface.dxf"));
  std::map<std::string, std::string> pieces;
  for (const auto& entity : modelerEntities(database.get())) {
    const OdDbSurfacePtr surface = OdDbSurface::cast(entity.get());
    if (surface.isNull())
      continue;
    OdRxObjectPtrArray parts;
    const OdResult result = surface->explode(parts);
    std::map<std::string, int> kinds;
    for (const OdRxObjectPtr& part : parts)
      ++kinds[OdAnsiString(part->getRxClass()->name(), 0).chars()];
    std::string text = std::to_string(int(result));
    for (const auto& [kind, count] : kinds)
      text += " " + std::to_string(count) + " " + kind;
    pieces[OdAnsiString(surface->getRxClass()->dxfClassName(), 0).chars()] = text;
  }
  const std::map<std::string, std::string> expected = {
      {"EXTRUDEDSURFACE", "0 2 AcDbEllipse 2 AcDbLine"},
      {"LOFTEDSURFACE", "0 4 AcDbSurface"},
      {"PLANESURFACE", "0 1 AcDbRegion"},
      {"REVOLVEDSURFACE", "0 4 AcDbBody"},
      {"SWEPTSURFACE", "0 4 AcDbSurface"},
  };
  EXPECT_EQ(pieces, expected);
}

// The bodies of a drawing saved for a release that keeps another ACIS form are converted: SAB
// of the release's version that reads back equal to the source.
TEST_F(ModelerCorpus, SavedForAnotherReleaseTheBodiesAreConverted) {
  const struct {
    const char* file;
    OdDb::DwgVersion target;
    OdUInt32 version;
  } rows[] = {{"libredwg/example_2000.dwg", OdDb::kAC1018, 20800},
              {"libredwg/example_2013.dwg", OdDb::kAC1024, 21500}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    // The source bodies as SAT text, from a copy of the drawing of their own.
    std::vector<std::string> sources;
    const OdDbDatabasePtr bodies = host.readDrawing(corpusPath(row.file));
    for (const auto& entity : modelerEntities(bodies.get())) {
      const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
      ASSERT_EQ(entity->modelerGeometry()->out(text.get(), ACIS::File::kSatWord | 400, true), eOk);
      sources.emplace_back(std::size_t(text->length()), '\0');
      text->rewind();
      text->getBytes(sources.back().data(), OdUInt32(text->length()));
    }
    ASSERT_FALSE(sources.empty());
    const OdDbDatabasePtr source = host.readDrawing(corpusPath(row.file));

    const std::string path = ::testing::TempDir() + "lumdex-modeler-" + std::to_string(::getpid()) +
                             "-" + std::to_string(row.version) + ".dwg";
    {
      const OdStreamBufPtr file = OdMemoryStream::createWithPageSize(65536);
      source->writeDrawing(file.get(), OdDb::kDwg, row.target);
      std::string bytes(std::size_t(file->length()), '\0');
      file->rewind();
      file->getBytes(bytes.data(), OdUInt32(bytes.size()));
      std::FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    const OdDbDatabasePtr saved = host.readDrawing(OdString(path.c_str(), 0));
    std::remove(path.c_str());
    std::size_t i = 0;
    for (const auto& entity : modelerEntities(saved.get())) {
      ASSERT_LT(i, sources.size());
      AcisFormatWord held = 0;
      entity->modelerGeometry()->in(nullptr, &held, true);
      EXPECT_EQ(held, ACIS::File::kSabWord | row.version);
      const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
      ASSERT_EQ(entity->modelerGeometry()->out(text.get(), ACIS::File::kSatWord | 400, true), eOk);
      std::string again(std::size_t(text->length()), '\0');
      text->rewind();
      text->getBytes(again.data(), OdUInt32(again.size()));
      // Record names are matched in lower case; the SAB writer spells them so.
      EXPECT_TRUE(acistest::satTokenEqual(lowered(sources[i]), lowered(again), 1e-12)) << i;
      ++i;
    }
    EXPECT_EQ(i, sources.size());
  }
}

// The drawing of procedural surfaces (lofted, revolved, swept, extruded and plane) saved by the
// DXF and DWG writers for three releases: every body reads back with the records it had.
TEST_F(ModelerCorpus, SurfaceBodiesSurviveDrawingSaves) {
  const std::string source = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Surface.dxf";
  const std::vector<std::string> bodies = acistest::satBodiesFromDxf(source);
  ASSERT_EQ(bodies.size(), 5u);
  // Each body as the model writes it at its own version.
  const auto written = [](const std::string& sat) {
    ACIS::File file;
    EXPECT_TRUE(acistest::readModel(file, sat, true)) << acistest::printable(sat);
    return acistest::writeModel(file, 20800);
  };
  std::vector<std::string> expected;
  for (const std::string& body : bodies)
    expected.push_back(written(body));

  const std::string base = ::testing::TempDir() + "lumdex-surface-" + std::to_string(::getpid());
  const auto save = [](OdDbDatabase* database, OdDb::SaveType type, OdDb::DwgVersion version,
                       const std::string& path) {
    const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(65536);
    database->writeDrawing(stream.get(), type, version);
    std::string bytes(std::size_t(stream->length()), '\0');
    stream->rewind();
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  };
  const struct {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    const char* name;
  } saves[] = {{OdDb::kDxf, OdDb::kAC1018, "dxf2004"}, {OdDb::kDxf, OdDb::kAC1021, "dxf2007"},
               {OdDb::kDxf, OdDb::kAC1024, "dxf2010"}, {OdDb::kDwg, OdDb::kAC1018, "dwg2004"},
               {OdDb::kDwg, OdDb::kAC1021, "dwg2007"}, {OdDb::kDwg, OdDb::kAC1024, "dwg2010"}};
  for (const auto& row : saves) {
    SCOPED_TRACE(row.name);
    const OdDbDatabasePtr drawing = host.readDrawing(corpusPath("libredwg/2004/Surface.dxf"));
    const std::string path = base + "-" + row.name + (row.type == OdDb::kDxf ? ".dxf" : ".dwg");
    save(drawing.get(), row.type, row.version, path);
    // Read again; a DWG is saved once more as DXF 2004 to reach its bodies' text.
    const OdDbDatabasePtr again = host.readDrawing(OdString(path.c_str(), 0));
    const std::string text = base + "-" + row.name + "-again.dxf";
    save(again.get(), OdDb::kDxf, OdDb::kAC1018, text);
    const std::vector<std::string> read = acistest::satBodiesFromDxf(text);
    std::remove(path.c_str());
    std::remove(text.c_str());
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
      EXPECT_TRUE(acistest::satTokenEqual(expected[i], written(read[i]), 1e-12)) << i;
  }
}

// The surface drawing and its DWG twin read and draw in 2D wireframe without error, and the
// picture is not empty.
namespace {

// The host's warnings, kept for the test.
struct WarningHost : QuietHost {
  using QuietHost::warning;
  void warning(const char*, const OdString& text) override { warnings.push_back(text); }
  std::vector<OdString> warnings;
};

// A copy of a corpus DXF file of 2004 (whose ACIS text is stored with each character c of 33 to
// 127 as 159 - c) in a folder of this process, the first ACIS line `plain` changed to `damaged`.
std::string damagedDxf(const char* file, const std::string& plain, const std::string& damaged) {
  const auto encode = [](std::string text) {
    for (char& c : text)
      if (static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 127)
        c = static_cast<char>(159 - static_cast<unsigned char>(c));
    return text;
  };
  std::FILE* in = std::fopen((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), "rb");
  std::string text;
  for (int c; in && (c = std::fgetc(in)) != EOF;)
    text += static_cast<char>(c);
  if (in)
    std::fclose(in);
  const std::size_t at = text.find(encode(plain));
  EXPECT_NE(at, std::string::npos) << file << " holds no " << plain;
  if (at != std::string::npos)
    text.replace(at, plain.size(), encode(damaged));
  static int copies = 0;
  const std::string path =
      "/tmp/lumdex-modeler-" + std::to_string(::getpid()) + "-" + std::to_string(++copies) + ".dxf";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return path;
}

} // namespace

// What a draw of a solid or surface leaves out reaches the drawing's host, naming the entity,
// once: looping topology shaded, and ACIS data no modeler can read in any display.
TEST_F(ModelerCorpus, DrawLossesAreToldToTheHostNamingTheEntity) {
  const struct {
    const char* what;
    std::string path;
    OdGiRegenType regen;
    const char16_t* text;
  } rows[] = {
      {"a coedge ring that loops",
       damagedDxf("acadsharp/sample_AC1018_ascii.dxf",
                  "coedge $-1 -1 $-1 $80 $61 $64 $81 forward $26 $-1 #",
                  "coedge $-1 -1 $-1 $80 $61 $49 $81 forward $26 $-1 #"),
       kOdGiRegenHideOrShade, u"): Damaged solid: a chain or ring of its topology does not close"},
      {"a surface whose ACIS header is damaged",
       damagedDxf("libredwg/2004/Surface.dxf", "20800 25 2 0", "2O8OO 25 2 0"),
       kOdGiRegenStandardDisplay,
       u"): its solid-model data cannot be read: nothing of it is drawn"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OdStaticRxObject<WarningHost> warned;
    const OdDbDatabasePtr database = warned.readDrawing(OdString(row.path.c_str(), 0));
    std::remove(row.path.c_str());
    warned.warnings.clear();
    const auto drawAll = [&] {
      const OdDbBlockTableRecordPtr space =
          OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdTestGiRecorder recorder(database.get());
        recorder.m_regenType = row.regen;
        recorder.draw(it->entity().get());
      }
    };
    // The warnings of the losses (a text of the drawing also warns of its font).
    const auto losses = [&] {
      std::vector<OdString> found;
      for (const OdString& warning : warned.warnings)
        if (warning.findSubstring(u"Damaged solid") != -1 ||
            warning.findSubstring(u"solid-model data") != -1)
          found.push_back(warning);
      return found;
    };
    drawAll();
    const std::vector<OdString> told = losses();
    ASSERT_EQ(told.size(), 1u);
    // "(handle): ..."
    EXPECT_EQ(told[0].findSubstring(u"("), 0) << told[0].ansiChars();
    EXPECT_NE(told[0].findSubstring(row.text), -1) << told[0].ansiChars();
    // Drawn again, it loses the same and says nothing new.
    drawAll();
    EXPECT_EQ(losses().size(), 1u);
  }
}

TEST_F(ModelerCorpus, SurfaceDrawingsRender) {
  for (const char* file : {"libredwg/2004/Surface.dxf", "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(file);
    std::size_t lit = 0;
    try {
      ExDrawingRenderer renderer(corpusPath(file), 800, 600);
      const ExRenderedImage image = renderer.render();
      ASSERT_EQ(image.width, 800u);
      for (OdUInt32 y = 0; y < image.height; ++y)
        for (OdUInt32 x = 0; x < image.width; ++x)
          lit += image.pixel(x, y) != 0 ? 1 : 0;
    } catch (const OdError& error) {
      ADD_FAILURE() << "not read: " << error.code();
      continue;
    }
    EXPECT_GT(lit, 1000u);
  }
}

// The pixels of a picture against its background (the corner pixel), counted in the rings
// around the projected disc of the sphere.
struct DiscFacts {
  std::size_t inside = 0;     // pixels inside the disc shrunk by 2
  std::size_t insideSet = 0;  // of those, not background
  std::size_t outsideSet = 0; // not background outside the disc grown by 2
  bool centreSet = false;
  bool ringSet = false; // a pixel on 0.707 × the radius
};

DiscFacts discFacts(const ExRenderedImage& image, const OdGeMatrix3d& toDevice, double radius) {
  const OdGePoint3d centre = toDevice * OdGePoint3d(0.0, 0.0, 0.0);
  const double r = (toDevice * OdGePoint3d(radius, 0.0, 0.0)).distanceTo(centre);
  const OdUInt32 background = image.pixel(0, 0);
  DiscFacts facts;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
      const bool set = image.pixel(x, y) != background;
      if (d <= r - 2.0) {
        ++facts.inside;
        facts.insideSet += set ? 1 : 0;
      } else if (d >= r + 2.0) {
        facts.outsideSet += set ? 1 : 0;
      }
      if (set && d <= 1.5)
        facts.centreSet = true;
      if (set && std::fabs(d - 0.707 * r) <= 1.0)
        facts.ringSet = true;
    }
  }
  return facts;
}

// One sphere solid of radius 10 at the origin (pole along z), DISPSILH 0, saved as DWG 2000.
TEST_F(ModelerCorpus, TheFixtureSpherePictures) {
  const auto render = [&](OdInt16 isolines, std::optional<OdInt32> mode) {
    const OdDbDatabasePtr database = host.createDatabase(true);
    database->setISOLINES(isolines);
    database->setDISPSILH(0);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDb3dSolidPtr sphere = OdDb3dSolid::createObject();
    sphere->setDatabaseDefaults(database.get());
    sphere->makeSphere(10.0);
    space->appendEntity(sphere.get());
    const std::string path =
        ::testing::TempDir() + "lumdex-sphere-" + std::to_string(::getpid()) + ".dwg";
    {
      const OdStreamBufPtr file = OdMemoryStream::createWithPageSize(65536);
      database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
      std::string bytes(std::size_t(file->length()), '\0');
      file->rewind();
      file->getBytes(bytes.data(), OdUInt32(bytes.size()));
      std::FILE* out = std::fopen(path.c_str(), "wb");
      EXPECT_NE(out, nullptr);
      if (out) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
      }
    }
    ExRenderSettings options;
    options.renderMode = mode.value_or(-1);
    // The GDI device draws shaded modes as wireframe: shading is the Direct3D device's.
    if (mode)
      options.deviceModule = u"WinDirectX.txv";
    ExDrawingRenderer renderer(OdString(path.c_str(), 0), 800, 600, OdString(), false, nullptr,
                               options);
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    std::remove(path.c_str());
    return discFacts(image, toDevice, 10.0);
  };
  // No isolines: a sphere has no edges, and the equator lies on the rim.
  const DiscFacts none = render(0, std::nullopt);
  EXPECT_EQ(none.insideSet, 0u);
  // Four: latitudes ±45° and the equator, meridians meeting at the pole in the middle.
  const DiscFacts four = render(4, std::nullopt);
  EXPECT_TRUE(four.centreSet);
  EXPECT_TRUE(four.ringSet);
  EXPECT_LT(four.insideSet * 10, four.inside);
  const DiscFacts eight = render(8, std::nullopt);
  EXPECT_GT(eight.insideSet, four.insideSet);
  // Flat shaded: the shells close and stay on the sphere.
  const DiscFacts shaded = render(4, OdGsView::kFlatShaded);
  EXPECT_GE(shaded.insideSet * 100, shaded.inside * 95);
  EXPECT_EQ(shaded.outsideSet, 0u);
}

// The shells of a body drawn in mode 4, and the markers of every primitive in a mode.
std::vector<OdTestGiPrimitive> drawnIn(OdDbModelerEntity* entity, OdUInt32 mode) {
  OdTestGiDrawRecorder recorder;
  const OdModelerGeometryPtr body = entity->modelerGeometry();
  auto* real = dynamic_cast<OdModelerGeometryImpl*>(body.get());
  EXPECT_NE(real, nullptr);
  if (real)
    real->worldDraw(&recorder.draw(), mode, nullptr);
  return recorder.m_primitives;
}

// Every boundary segment of non-zero length stands in exactly two shells, as the same points.
void expectClosedShells(const std::vector<OdTestGiPrimitive>& shells) {
  using Key = std::array<double, 3>;
  std::map<std::pair<Key, Key>, std::set<std::size_t>> segments;
  for (std::size_t s = 0; s < shells.size(); ++s) {
    const OdTestGiPrimitive& shell = shells[s];
    EXPECT_GE(shell.faceList.size(), 4u);
    for (std::size_t at = 0, t = 0; at + 3 < shell.faceList.size(); at += 4, ++t) {
      for (std::size_t i = 0; i < 3; ++i) {
        if (3 * t + i >= shell.edgeVisibility.size() || shell.edgeVisibility[3 * t + i] != 1)
          continue;
        const OdGePoint3d& a = shell.points[std::size_t(shell.faceList[at + 1 + i])];
        const OdGePoint3d& b = shell.points[std::size_t(shell.faceList[at + 1 + (i + 1) % 3])];
        Key p{a.x, a.y, a.z};
        Key q{b.x, b.y, b.z};
        if (p == q)
          continue;
        if (q < p)
          std::swap(p, q);
        segments[{p, q}].insert(s);
      }
    }
  }
  for (const auto& [segment, in] : segments)
    EXPECT_EQ(in.size(), 2u) << "shell " << *in.begin() << ": " << segment.first[0] << ","
                             << segment.first[1] << "," << segment.first[2] << " - "
                             << segment.second[0] << "," << segment.second[1] << ","
                             << segment.second[2];
}

TEST_F(ModelerCorpus, ShadedShellsOfCorpusSolids) {
  // example_2000.dxf: a 3DSOLID of 8 planar faces, two with holes, closes at its edges.
  const OdDbDatabasePtr example = host.readDrawing(corpusPath("libredwg/example_2000.dxf"));
  std::size_t solids = 0;
  for (const auto& entity : modelerEntities(example.get())) {
    if (entity->modelerGeometry()->bodyKind() != 2)
      continue;
    ++solids;
    const std::vector<OdTestGiPrimitive> drawn = drawnIn(entity.get(), OdBrepRenderer::kDrawShells);
    std::vector<OdTestGiPrimitive> shells;
    for (const OdTestGiPrimitive& p : drawn)
      if (p.kind == "shell")
        shells.push_back(p);
    EXPECT_EQ(shells.size(), 8u);
    expectClosedShells(shells);
  }
  EXPECT_EQ(solids, 1u);

  // The solids of other drawings close too.
  for (const char* file : {"libredwg/2000/TS1.dxf", "acadsharp/sample_AC1018_ascii.dxf",
                           "libredwg/example_2013.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = host.readDrawing(corpusPath(file));
    for (const auto& entity : modelerEntities(database.get())) {
      if (entity->modelerGeometry()->bodyKind() != 2)
        continue;
      std::vector<OdTestGiPrimitive> shells;
      for (const OdTestGiPrimitive& p : drawnIn(entity.get(), OdBrepRenderer::kDrawShells))
        if (p.kind == "shell")
          shells.push_back(p);
      EXPECT_FALSE(shells.empty());
      expectClosedShells(shells);
    }
  }

  // ATMOS-DC22S.dwg: every face of every solid gives a shell, and the markers of faces and edges
  // are those of the other modes.
  OdDbDatabasePtr atmos;
  try {
    atmos = host.readDrawing(corpusPath("libredwg/2007/ATMOS-DC22S.dwg"));
  } catch (const OdError& error) {
    GTEST_SKIP() << "the reader refuses ATMOS-DC22S.dwg: " << error.code();
  }
  std::size_t bodies = 0;
  for (const auto& entity : modelerEntities(atmos.get())) {
    entity->modelerGeometry()->bodyKind(); // loads the body
    const OdModelerGeometryPtr body = entity->modelerGeometry();
    const auto* real = dynamic_cast<const OdModelerGeometryNRImpl*>(body.get());
    if (!real || !real->file())
      continue;
    ++bodies;
    const std::size_t faces = real->file()->faceList().size();
    std::set<OdGsMarker> shellMarkers;
    for (const OdTestGiPrimitive& p : drawnIn(entity.get(), OdBrepRenderer::kDrawShells))
      if (p.kind == "shell")
        shellMarkers.insert(p.marker);
    EXPECT_EQ(shellMarkers.size(), faces) << bodies;
    for (const OdGsMarker marker : shellMarkers)
      EXPECT_EQ((marker - 5) % 4, 0);
    std::set<OdGsMarker> edgeMarkers;
    for (const OdTestGiPrimitive& p : drawnIn(entity.get(), OdBrepRenderer::kDrawEdges))
      edgeMarkers.insert(p.marker);
    std::set<OdGsMarker> orderedMarkers;
    for (const OdTestGiPrimitive& p : drawnIn(entity.get(), OdBrepRenderer::kDrawOrderedEdges))
      orderedMarkers.insert(p.marker);
    EXPECT_EQ(edgeMarkers, orderedMarkers) << bodies;
  }
  EXPECT_EQ(bodies, 58u);
}

// example_2000.dxf flat shaded: the faces of its 3DSOLID that face the top view are filled where
// their shells lie, and no longer once the solid is erased.
TEST_F(ModelerCorpus, AShadedSolidFillsItsFaces) {
  ExRenderSettings options;
  options.renderMode = OdGsView::kFlatShaded;
  options.deviceModule = u"WinDirectX.txv";
  ExDrawingRenderer renderer(corpusPath("libredwg/example_2000.dxf"), 800, 600, OdString(), false,
                             nullptr, options);
  const ExRenderedImage shaded = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  OdSmartPtr<OdDbModelerEntity> solid;
  for (const auto& entity : modelerEntities(renderer.database()))
    if (entity->modelerGeometry()->bodyKind() == 2)
      solid = entity;
  ASSERT_FALSE(solid.isNull());
  // Per upward or downward face, the device point of the centroid of its largest triangle.
  std::vector<OdGePoint3d> probes;
  for (const OdTestGiPrimitive& shell : drawnIn(solid.get(), OdBrepRenderer::kDrawShells)) {
    if (shell.kind != "shell" || shell.faceNormals.empty() ||
        std::fabs(shell.faceNormals[0].z) < 0.5)
      continue;
    double largest = -1.0;
    OdGePoint3d centroid;
    for (std::size_t at = 0; at + 3 < shell.faceList.size(); at += 4) {
      const OdGePoint3d& a = shell.points[std::size_t(shell.faceList[at + 1])];
      const OdGePoint3d& b = shell.points[std::size_t(shell.faceList[at + 2])];
      const OdGePoint3d& c = shell.points[std::size_t(shell.faceList[at + 3])];
      const double area = (b - a).crossProduct(c - a).length();
      if (area > largest) {
        largest = area;
        centroid.set((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
      }
    }
    probes.push_back(toDevice * (shell.transform * centroid));
  }
  ASSERT_FALSE(probes.empty());
  const auto at = [](const ExRenderedImage& image, const OdGePoint3d& p) {
    return image.pixel(OdUInt32(std::clamp(p.x, 0.0, double(image.width - 1))),
                       OdUInt32(std::clamp(p.y, 0.0, double(image.height - 1))));
  };
  const OdUInt32 background = shaded.pixel(0, 0);
  // Within one pixel: the solid is small in the picture.
  const auto setNear = [&](const ExRenderedImage& image, const OdGePoint3d& p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(image, p + OdGeVector3d(dx, dy, 0.0)) != background)
          return true;
    return false;
  };
  for (const OdGePoint3d& p : probes)
    EXPECT_TRUE(setNear(shaded, p)) << p.x << "," << p.y;
  solid->erase();
  const ExRenderedImage without = renderer.render();
  std::size_t cleared = 0;
  for (const OdGePoint3d& p : probes)
    cleared += at(without, p) == background ? 1 : 0;
  EXPECT_GE(2 * cleared, probes.size());
}

// ATMOS-DC22S.dwg (its viewport is shaded) in 2D wireframe: the solids show isolines, not only
// their outlines: with ISOLINES 0 fewer pixels are set inside their projected extents.
TEST_F(ModelerCorpus, WireframeSolidsShowTheirIsolines) {
  ExRenderSettings options;
  options.renderMode = OdGsView::k2DOptimized;
  std::unique_ptr<ExDrawingRenderer> renderer;
  try {
    renderer = std::make_unique<ExDrawingRenderer>(corpusPath("libredwg/2007/ATMOS-DC22S.dwg"), 800,
                                                   600, OdString(), false, nullptr, options);
  } catch (const OdError& error) {
    GTEST_SKIP() << "the reader refuses ATMOS-DC22S.dwg: " << error.code();
  }
  OdGeMatrix3d toDevice;
  renderer->worldToDeviceMatrix(toDevice);
  // Device boxes of the solids, strictly inside.
  std::vector<std::array<double, 4>> boxes;
  for (const auto& entity : modelerEntities(renderer->database())) {
    OdGeExtents3d extents;
    if (entity->getGeomExtents(extents) != eOk)
      continue;
    const OdGePoint3d a = toDevice * extents.minPoint();
    const OdGePoint3d b = toDevice * extents.maxPoint();
    boxes.push_back({std::min(a.x, b.x) + 1, std::min(a.y, b.y) + 1, std::max(a.x, b.x) - 1,
                     std::max(a.y, b.y) - 1});
  }
  ASSERT_FALSE(boxes.empty());
  const auto setInside = [&](const ExRenderedImage& image) {
    const OdUInt32 background = image.pixel(0, 0);
    std::size_t set = 0;
    for (OdUInt32 y = 0; y < image.height; ++y) {
      for (OdUInt32 x = 0; x < image.width; ++x) {
        bool inside = false;
        for (const auto& box : boxes)
          inside = inside || (x > box[0] && x < box[2] && y > box[1] && y < box[3]);
        set += inside && image.pixel(x, y) != background ? 1 : 0;
      }
    }
    return set;
  };
  renderer->database()->setISOLINES(4);
  const ExRenderedImage picture = renderer->render();
  const std::size_t four = setInside(picture);

  // Each solid with a cone or torus face shows a pixel of its own colour inside its extents.
  const OdUInt32* palette = odcmPaletteForBackground(0);
  std::size_t curved = 0;
  for (const auto& entity : modelerEntities(renderer->database())) {
    entity->modelerGeometry()->bodyKind(); // loads the body
    const OdModelerGeometryPtr body = entity->modelerGeometry();
    const auto* real = dynamic_cast<const OdModelerGeometryNRImpl*>(body.get());
    if (!real || !real->file())
      continue;
    OdBrBrep brep;
    brep.setImplementation(const_cast<ACIS::File*>(real->file()));
    bool coneOrTorus = false;
    OdBrBrepFaceTraverser faces;
    if (faces.setBrep(brep) == eOk) {
      for (; !faces.done(); faces.next()) {
        OdInt32 kind = 0;
        if (faces.getFace().getSurfaceType(kind) == eOk && (kind == 32 || kind == 33))
          coneOrTorus = true;
      }
    }
    OdGeExtents3d extents;
    if (!coneOrTorus || entity->getGeomExtents(extents) != eOk)
      continue;
    OdCmColor color = entity->color();
    if (color.isByLayer()) {
      const OdDbLayerTableRecordPtr layer =
          OdDbLayerTableRecord::cast(entity->layerId().openObjectOrNull());
      if (!layer.isNull())
        color = layer->color();
    }
    OdUInt32 rgb = 0;
    if (color.isByColor()) {
      rgb = (OdUInt32(color.red()) << 16) | (OdUInt32(color.green()) << 8) | color.blue();
    } else if (color.isByACI() && color.colorIndex() < 256) {
      const OdUInt32 word = palette[color.colorIndex()];
      rgb = ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF);
    } else {
      continue;
    }
    ++curved;
    const OdGePoint3d a = toDevice * extents.minPoint();
    const OdGePoint3d b = toDevice * extents.maxPoint();
    bool found = false;
    for (OdUInt32 y = 0; y < picture.height && !found; ++y)
      for (OdUInt32 x = 0; x < picture.width && !found; ++x)
        found = x > std::min(a.x, b.x) && x < std::max(a.x, b.x) && y > std::min(a.y, b.y) &&
                y < std::max(a.y, b.y) && picture.pixel(x, y) == rgb;
    EXPECT_TRUE(found) << "a solid of colour " << std::hex << rgb;
  }
  EXPECT_GT(curved, 0u);
  renderer->database()->setISOLINES(0);
  const std::size_t none = setInside(renderer->render());
  EXPECT_GT(four, none);
}

// The lofted surface of a drawing and the ACIS file of its body (loaded).
struct LoftedBody {
  OdSmartPtr<OdDbModelerEntity> entity;
  const ACIS::File* file = nullptr;
};

LoftedBody loftedBody(OdDbDatabase* database) {
  LoftedBody found;
  for (const auto& entity : modelerEntities(database)) {
    if (OdDbLoftedSurface::cast(entity.get()).isNull())
      continue;
    entity->modelerGeometry()->bodyKind(); // loads the body
    const OdModelerGeometryPtr body = entity->modelerGeometry();
    if (const auto* real = dynamic_cast<const OdModelerGeometryNRImpl*>(body.get())) {
      found.entity = entity;
      found.file = real->file();
    }
  }
  return found;
}

// Surface.dxf's lofted sheet shaded: its four spline faces give shells that meet at the edges
// two faces share (the same points, a segment in both shells) and are open only along the free
// edges of the sheet.
TEST_F(ModelerCorpus, TheLoftedSurfaceShadesInClosedShells) {
  const OdDbDatabasePtr database = host.readDrawing(corpusPath("libredwg/2004/Surface.dxf"));
  const LoftedBody loft = loftedBody(database.get());
  ASSERT_FALSE(loft.entity.isNull());
  ASSERT_NE(loft.file, nullptr);
  ASSERT_EQ(loft.file->faceList().size(), 4u);

  // The edge curves, free (one coedge) or shared.
  std::vector<std::unique_ptr<OdGeCurve3d>> freeCurves;
  std::vector<std::unique_ptr<OdGeCurve3d>> sharedCurves;
  for (const OdInt32 index : loft.file->edgeList()) {
    const auto* edge = dynamic_cast<const ACIS::Edge*>(loft.file->entityAt(index));
    ASSERT_NE(edge, nullptr);
    if (edge->isDegenerate())
      continue;
    std::unique_ptr<OdGeCurve3d> curve(edge->createGeCurve(0));
    ASSERT_NE(curve, nullptr);
    (edge->partnerCount() == 1 ? freeCurves : sharedCurves).push_back(std::move(curve));
  }
  ASSERT_FALSE(freeCurves.empty());
  ASSERT_FALSE(sharedCurves.empty());
  OdGeExtents3d box;
  ASSERT_EQ(loft.entity->getGeomExtents(box), eOk);
  const double tolerance = 1e-6 * (box.maxPoint() - box.minPoint()).length();
  const auto onAny = [&](const std::vector<std::unique_ptr<OdGeCurve3d>>& curves,
                         const OdGePoint3d& point) {
    return std::any_of(curves.begin(), curves.end(), [&](const auto& curve) {
      // A segment's distanceTo measures over [0, 1], not its interval.
      return curve->closestPointTo(point).distanceTo(point) <= tolerance;
    });
  };

  std::vector<OdTestGiPrimitive> shells;
  for (const OdTestGiPrimitive& p : drawnIn(loft.entity.get(), OdBrepRenderer::kDrawShells))
    if (p.kind == "shell")
      shells.push_back(p);
  ASSERT_EQ(shells.size(), 4u);
  // The boundary segments of the shells, by the shells they stand in.
  using Key = std::array<double, 3>;
  std::map<std::pair<Key, Key>, std::set<std::size_t>> segments;
  for (std::size_t s = 0; s < shells.size(); ++s) {
    const OdTestGiPrimitive& shell = shells[s];
    for (std::size_t at = 0, t = 0; at + 3 < shell.faceList.size(); at += 4, ++t) {
      for (std::size_t i = 0; i < 3; ++i) {
        if (3 * t + i >= shell.edgeVisibility.size() || shell.edgeVisibility[3 * t + i] != 1)
          continue;
        const OdGePoint3d& a = shell.points[std::size_t(shell.faceList[at + 1 + i])];
        const OdGePoint3d& b = shell.points[std::size_t(shell.faceList[at + 1 + (i + 1) % 3])];
        Key p{a.x, a.y, a.z};
        Key q{b.x, b.y, b.z};
        if (p == q)
          continue;
        if (q < p)
          std::swap(p, q);
        segments[{p, q}].insert(s);
      }
    }
  }
  std::size_t shared = 0;
  std::size_t open = 0;
  for (const auto& [segment, in] : segments) {
    const OdGePoint3d a(segment.first[0], segment.first[1], segment.first[2]);
    const OdGePoint3d b(segment.second[0], segment.second[1], segment.second[2]);
    ASSERT_LE(in.size(), 2u);
    if (in.size() == 2) {
      ++shared;
      EXPECT_TRUE(onAny(sharedCurves, a) && onAny(sharedCurves, b))
          << a.x << "," << a.y << "," << a.z << " - " << b.x << "," << b.y << "," << b.z;
    } else {
      // A segment in one shell only lies on a free edge: no crack along a shared one.
      ++open;
      EXPECT_TRUE(onAny(freeCurves, a) && onAny(freeCurves, b))
          << "shell " << *in.begin() << ": " << a.x << "," << a.y << "," << a.z << " - " << b.x
          << "," << b.y << "," << b.z;
    }
  }
  EXPECT_GT(shared, 0u);
  EXPECT_GT(open, 0u);
}

// The colour word 0x00RRGGBB of the entity's colour on the black background of the pictures.
OdUInt32 pictureColour(OdDbEntity* entity) {
  OdUInt16 index = entity->colorIndex();
  if (index == 256) {
    const OdDbObjectPtr layer = entity->layerId().openObjectOrThrow(OdDb::kForRead);
    if (const auto* record = dynamic_cast<const OdDbLayerTableRecord*>(layer.get()))
      index = record->colorIndex();
  }
  const OdUInt32 bgr = odcmPaletteForBackground(0)[index & 0xFF];
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// Surface.dxf and its DWG twin as lumdex-render draws them. In 2D wireframe the lofted surface
// draws the isolines of its spline faces: with its counts 6 and 6 more pixels of its colour lie
// strictly inside its projected extents than with 0 and 0. Flat and smooth shaded, the picture is
// set at the projected points of a 10 x 10 grid inside each of its faces.
TEST_F(ModelerCorpus, TheLoftedSurfacePictures) {
  for (const char* file : {"libredwg/2004/Surface.dxf", "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(file);
    {
      ExRenderSettings options;
      options.renderMode = OdGsView::k2DOptimized;
      std::unique_ptr<ExDrawingRenderer> renderer;
      try {
        renderer = std::make_unique<ExDrawingRenderer>(corpusPath(file), 800, 600, OdString(),
                                                       false, nullptr, options);
      } catch (const OdError& error) {
        ADD_FAILURE() << "not read: " << error.code();
        continue;
      }
      const ExRenderedImage six = renderer->render();
      OdGeMatrix3d toDevice;
      renderer->worldToDeviceMatrix(toDevice);
      OdGeExtents3d extents;
      OdUInt32 colour = 0;
      {
        // Closed again before the next picture.
        const LoftedBody loft = loftedBody(renderer->database());
        ASSERT_FALSE(loft.entity.isNull());
        ASSERT_EQ(loft.entity->getGeomExtents(extents), eOk);
        colour = pictureColour(loft.entity.get());
        auto* surface = OdDbSurface::cast(loft.entity.get()).get();
        ASSERT_EQ(surface->uIsolineCount(), 6);
        ASSERT_EQ(surface->vIsolineCount(), 6);
        surface->setUIsolineCount(0);
        surface->setVIsolineCount(0);
      }
      const ExRenderedImage none = renderer->render();
      const OdGePoint3d a = toDevice * extents.minPoint();
      const OdGePoint3d b = toDevice * extents.maxPoint();
      const double left = std::min(a.x, b.x) + 1;
      const double right = std::max(a.x, b.x) - 1;
      const double top = std::min(a.y, b.y) + 1;
      const double bottom = std::max(a.y, b.y) - 1;
      ASSERT_GT(right - left, 10.0);
      ASSERT_GT(bottom - top, 10.0);
      const auto ofColourInside = [&](const ExRenderedImage& image) {
        std::size_t count = 0;
        for (OdUInt32 y = 0; y < image.height; ++y)
          for (OdUInt32 x = 0; x < image.width; ++x)
            count += x > left && x < right && y > top && y < bottom && image.pixel(x, y) == colour
                         ? 1
                         : 0;
        return count;
      };
      EXPECT_GT(ofColourInside(six), ofColourInside(none));
    }
    for (const OdInt32 mode : {OdInt32(OdGsView::kFlatShaded), OdInt32(OdGsView::kGouraudShaded)}) {
      SCOPED_TRACE(mode);
      ExRenderSettings options;
      options.renderMode = mode;
      options.deviceModule = u"WinDirectX.txv";
      ExDrawingRenderer renderer(corpusPath(file), 800, 600, OdString(), false, nullptr, options);
      const ExRenderedImage image = renderer.render();
      const OdUInt32 background = image.pixel(0, 0);
      OdGeMatrix3d toDevice;
      renderer.worldToDeviceMatrix(toDevice);
      const LoftedBody loft = loftedBody(renderer.database());
      ASSERT_NE(loft.file, nullptr);
      OdGeMatrix3d placed;
      if (!loft.entity->modelerGeometry()->getTransformation(placed))
        placed.setToIdentity();
      toDevice = toDevice * placed;
      // The projected edges, as device segments of their sampled curves.
      std::vector<std::pair<OdGePoint2d, OdGePoint2d>> edges;
      for (const OdInt32 index : loft.file->edgeList()) {
        const auto* edge = dynamic_cast<const ACIS::Edge*>(loft.file->entityAt(index));
        std::unique_ptr<OdGeCurve3d> curve(edge ? edge->createGeCurve(0) : nullptr);
        if (!curve)
          continue;
        OdGePoint3dArray points;
        curve->getSamplePoints(200, points);
        for (OdUInt32 i = 0; i + 1 < points.length(); ++i) {
          const OdGePoint3d p = toDevice * points[i];
          const OdGePoint3d q = toDevice * points[i + 1];
          edges.emplace_back(OdGePoint2d(p.x, p.y), OdGePoint2d(q.x, q.y));
        }
      }
      ASSERT_FALSE(edges.empty());
      const auto nearAnEdge = [&](const OdGePoint2d& p) {
        for (const auto& [s, e] : edges) {
          const OdGeVector2d d = e - s;
          const double t = d.lengthSquared() > 0
                               ? std::clamp((p - s).dotProduct(d) / d.lengthSquared(), 0.0, 1.0)
                               : 0.0;
          if ((s + d * t).distanceTo(p) < 2.0)
            return true;
        }
        return false;
      };
      std::size_t faces = 0;
      for (const OdInt32 index : loft.file->faceList()) {
        const auto* face = dynamic_cast<const ACIS::Face*>(loft.file->entityAt(index));
        ASSERT_NE(face, nullptr);
        OdGeNurbSurface nurbs;
        ASSERT_TRUE(face->getSurfaceAsNurb(nurbs));
        ++faces;
        OdGeInterval u;
        OdGeInterval v;
        nurbs.getEnvelope(u, v);
        std::size_t probed = 0;
        std::size_t set = 0;
        for (int i = 0; i < 10; ++i) {
          for (int j = 0; j < 10; ++j) {
            const OdGePoint2d uv(u.lowerBound() + (i + 0.5) / 10 * u.length(),
                                 v.lowerBound() + (j + 0.5) / 10 * v.length());
            const OdGePoint3d p = toDevice * nurbs.evalPoint(uv);
            if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height ||
                nearAnEdge(OdGePoint2d(p.x, p.y)))
              continue;
            ++probed;
            // Within one pixel: the Direct3D device screens a transparent face.
            bool inked = false;
            for (int dy = -1; dy <= 1 && !inked; ++dy)
              for (int dx = -1; dx <= 1 && !inked; ++dx)
                inked =
                    image.pixel(OdUInt32(std::clamp(p.x + dx, 0.0, double(image.width - 1))),
                                OdUInt32(std::clamp(p.y + dy, 0.0, double(image.height - 1)))) !=
                    background;
            set += inked ? 1 : 0;
          }
        }
        EXPECT_GT(probed, 20u) << faces;
        // The Direct3D device culls lit faces seen from their back, which leaves out the part of
        // the open surface's first face that turns away from the view.
        EXPECT_GE(set * 100, probed * 70) << faces << ": " << set << " of " << probed;
      }
      EXPECT_EQ(faces, 4u);
    }
  }
}

} // namespace
