// Solids, bodies and regions of drawings written by other programs, with the module in the
// engine's module table: their bodies' kinds and counts, what they explode into, and the ACIS
// form their data takes when the drawing is saved for another release.
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/topology/Vertex.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

} // namespace
