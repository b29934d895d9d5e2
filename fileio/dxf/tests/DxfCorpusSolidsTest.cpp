// Corpus drawings with 3D solids, regions and surfaces: their SAT text loads into raw bodies, a
// save to the file's own release writes the same text in the same groups, and saves to other
// releases write each body in the form and version the release holds (or report it not saved).

#include "fileio/dxf/tests/DxfTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Vertex.h"

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace dxf_test {
namespace {

using modeler_test::Bytes;
// The codes and lengths of one entity's SAT groups.
using Split = std::vector<std::pair<int, int>>;

// The bodies of the drawing's solids, regions and bodies by handle, with their format words.
std::map<OdUInt64, std::pair<Bytes, AcisFormatWord>> bodiesOf(OdDbDatabase* database) {
  std::map<OdUInt64, std::pair<Bytes, AcisFormatWord>> bodies;
  modeler_test::forEachModelerEntity(
      database, [&](OdUInt64 handle, OdDbModelerEntity*, OdDbModelerGeometryImpl* impl) {
        AcisFormatWord format = 0;
        Bytes bytes;
        if (impl->hasBody()) {
          format = modeler_test::heldFormat(impl->m_pBody.get());
          bytes = modeler_test::outOf(impl->m_pBody.get(), 0);
        }
        bodies[handle] = {bytes, format};
      });
  return bodies;
}

// Walks the groups of a DXF file (text or binary) and gives each "AcDbModelerGeometry" subclass
// its SAT groups, sorted.
template <class Filer>
std::vector<Split> splitsWith(const std::string& bytes, OdDb::DwgVersion version,
                              int codeWidth = 0) {
  BasicFilerFixture<Filer> fixture(bytes, version);
  Filer* filer = fixture.filer();
  if constexpr (std::is_same_v<Filer, OdDbBinaryDxfFilerImpl>)
    filer->setGroupCodeWidth(codeWidth);
  std::vector<Split> splits;
  bool inSat = false;
  try {
    for (;;) {
      const int code = filer->nextItem();
      OdString text;
      if (code == 0 || code == 100 || ((code == 1 || code == 3) && inSat))
        filer->readString(text);
      if (code == 0 && text == u"EOF")
        break;
      if (inSat && (code == 1 || code == 3)) {
        splits.back().emplace_back(code, text.length());
      } else if (!(inSat && code == 70)) {
        inSat = code == 100 && text == u"AcDbModelerGeometry";
        if (inSat)
          splits.emplace_back();
      }
    }
  } catch (const OdError&) {
    // The end of the stream.
  }
  std::sort(splits.begin(), splits.end());
  return splits;
}

std::vector<Split> splitsOf(const std::string& bytes, OdDb::DwgVersion version) {
  const std::string sentinel = "AutoCAD Binary DXF";
  if (bytes.rfind(sentinel, 0) != 0)
    return splitsWith<OdDbAsciiDxfFilerImpl>(bytes, version);
  const int width = OdDbBinaryDxfFilerImpl::groupCodeWidthOf(
      reinterpret_cast<const OdUInt8*>(bytes.data()), std::min<std::size_t>(bytes.size(), 24));
  return splitsWith<OdDbBinaryDxfFilerImpl>(bytes.substr(OdDbBinaryDxfFilerImpl::kSentinelLength),
                                            version, width);
}

struct SolidFile {
  const char* name;
  OdDb::DwgVersion version;
  std::size_t bodies;
  OdUInt32 satVersion;
};

const SolidFile kFiles[] = {
    {"libredwg/example_r13.dxf", OdDb::kAC1012, 3, 106},
    {"libredwg/example_r14.dxf", OdDb::kAC1014, 3, 106},
    {"libredwg/example_2000.dxf", OdDb::kAC1015, 3, 400},
    {"libredwg/2000/TS1.dxf", OdDb::kAC1015, 2, 400},
    {"acadsharp/sample_AC1015_binary.dxf", OdDb::kAC1015, 3, 400},
    {"acadsharp/sample_AC1018_ascii.dxf", OdDb::kAC1018, 3, 20800},
    {"acadsharp/sample_AC1024_binary.dxf", OdDb::kAC1024, 3, 21500},
};

// Each file's bodies hold SAT of its version; saved to the file's release in the file's form
// and read back, they hold the same bytes, written in the groups the file had.
TEST(DxfCorpusSolids, SatLoadsRawAndSavesInTheSameGroups) {
  DxfEngineScope scope;
  for (const SolidFile& file : kFiles) {
    SCOPED_TRACE(file.name);
    const std::string original = readText(corpusPath(file.name));
    const bool binary = original.rfind("AutoCAD Binary DXF", 0) == 0;
    const OdDbDatabasePtr database = scope.host().readDrawingStream(memoryStream(original).get());
    const auto loaded = bodiesOf(database.get());
    ASSERT_EQ(loaded.size(), file.bodies);
    for (const auto& [handle, body] : loaded) {
      SCOPED_TRACE(handle);
      EXPECT_EQ(body.second, kAcisSat | file.satVersion);
      EXPECT_FALSE(body.first.empty());
    }
    const OdStreamBufPtr saved = memoryStream(std::string());
    database->writeDrawing(saved.get(), binary ? OdDb::kDxb : OdDb::kDxf, file.version);
    const std::string written = streamText(saved.get());
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
    EXPECT_TRUE(bodiesOf(back.get()) == loaded);
    const std::vector<Split> splits = splitsOf(original, file.version);
    ASSERT_EQ(splits.size(), file.bodies);
    EXPECT_TRUE(splitsOf(written, file.version) == splits);
  }
}

// example_2000.dwg saved as R2000 DXF and read back: each body holds the SAT text of its DWG
// chunks, untransformed.
TEST(DxfCorpusSolids, SatOfDxfEqualsTheDwgChunks) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  const auto loaded = bodiesOf(database.get());
  ASSERT_EQ(loaded.size(), 3u);
  const OdStreamBufPtr saved = memoryStream(std::string());
  database->writeDrawing(saved.get(), OdDb::kDxf, OdDb::kAC1015);
  saved->rewind();
  const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
  const auto read = bodiesOf(back.get());
  for (const auto& [handle, body] : loaded) {
    SCOPED_TRACE(handle);
    ASSERT_EQ(read.count(handle), 1u);
    EXPECT_EQ(read.at(handle).first, body.first);
    EXPECT_EQ(std::string(body.first.begin(), body.first.begin() + 4), "400 ");
  }
}

// The solid-model data of a body parsed; false when it does not read.
bool parseBody(ACIS::File& file, const std::string& bytes) {
  return file.readStream(memoryStream(bytes).get(), nullptr, true);
}

// The body as SAB 21200, the time of writing in its header blanked.
std::string asSab21200(ACIS::File& file) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  EXPECT_TRUE(file.writeStream(stream.get(), ACIS::File::kSabWord | 21200, true));
  std::string bytes = streamText(stream.get());
  const std::string date = file.date().chars();
  if (const std::size_t at = bytes.find(date); !date.empty() && at != std::string::npos)
    bytes.replace(at, date.size(), std::string(date.size(), '-'));
  return bytes;
}

// SAB bytes as they come back from SAT text, whose whole numbers (a negative zero among them) are
// written as integers.
std::string throughSatText(const std::string& sab) {
  ACIS::File file;
  EXPECT_TRUE(parseBody(file, sab));
  const OdStreamBufPtr text = memoryStream(std::string());
  EXPECT_TRUE(file.writeStream(text.get(), ACIS::File::kSatWord | 21200, true));
  ACIS::File again;
  EXPECT_TRUE(parseBody(again, streamText(text.get())));
  return asSab21200(again);
}

// The surface-intersection edges of a parsed body: each a NURBS curve (kind 44) that runs from
// vertex to vertex within a millionth of the body's size.
int checkIntersectionEdges(ACIS::File& file) {
  OdGeExtents3d box;
  for (OdInt32 index : file.vertexList()) {
    OdGePoint3d point;
    static_cast<ACIS::Vertex*>(file.entityAt(index))->getPoint(point);
    box.addPoint(point);
  }
  const double tolerance = 1e-6 * (box.maxPoint() - box.minPoint()).length();
  int count = 0;
  for (OdInt32 index : file.edgeList()) {
    const auto* edge = static_cast<ACIS::Edge*>(file.entityAt(index));
    const auto* intcurve = dynamic_cast<const ACIS::Intcurve*>(edge->curveRecord());
    if (intcurve == nullptr ||
        dynamic_cast<const ACIS::Int_int_cur*>(intcurve->intcurveDef().subtype()) == nullptr)
      continue;
    ++count;
    EXPECT_EQ(edge->getCurveType(), 44);
    std::unique_ptr<OdGeCurve3d> curve(edge->getCurve());
    if (curve == nullptr || curve->type() != kNurbCurve3d) {
      ADD_FAILURE() << "no NURBS curve";
      continue;
    }
    OdGePoint3d start;
    OdGePoint3d end;
    EXPECT_TRUE(curve->hasStartPoint(start) && curve->hasEndPoint(end));
    OdGePoint3d first;
    OdGePoint3d second;
    edge->getVertex1()->getPoint(first);
    edge->getVertex2()->getPoint(second);
    EXPECT_LE(std::min(start.distanceTo(first), start.distanceTo(second)), tolerance);
    EXPECT_LE(std::min(end.distanceTo(first), end.distanceTo(second)), tolerance);
  }
  return count;
}

// A 2007 drawing's SAB bodies parse, and its two surface-intersection edges are NURBS curves
// from vertex to vertex. Each body written as SAB 21200 reads back the same, and so do the bodies
// of the drawing saved as DWG 2007 and 2010, and as DXF 2007 (SAT text made without a modeler).
TEST(DxfCorpusSolids, AsmBodiesWithIntersectionCurvesSurviveEverySave) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2007/ATMOS-DC22S.dwg"));
  const auto loaded = bodiesOf(database.get());
  ASSERT_EQ(loaded.size(), 58u);
  std::map<OdUInt64, std::string> records;
  int intersections = 0;
  for (const auto& [handle, body] : loaded) {
    SCOPED_TRACE(handle);
    ACIS::File file;
    ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
    EXPECT_EQ(file.version(), 21200);
    intersections += checkIntersectionEdges(file);
    records[handle] = asSab21200(file);
    ACIS::File again;
    ASSERT_TRUE(parseBody(again, records[handle]));
    EXPECT_EQ(asSab21200(again), records[handle]);
  }
  EXPECT_EQ(intersections, 2);

  const struct {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  } saves[] = {
      {OdDb::kDwg, OdDb::kAC1021}, {OdDb::kDwg, OdDb::kAC1024}, {OdDb::kDxf, OdDb::kAC1021}};
  for (const auto& save : saves) {
    SCOPED_TRACE(::testing::Message() << save.type << " " << save.version);
    const OdStreamBufPtr saved = memoryStream(std::string());
    database->writeDrawing(saved.get(), save.type, save.version);
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
    const auto read = bodiesOf(back.get());
    ASSERT_EQ(read.size(), records.size());
    int readIntersections = 0;
    for (const auto& [handle, body] : read) {
      SCOPED_TRACE(handle);
      ASSERT_EQ(records.count(handle), 1u);
      ACIS::File file;
      ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
      readIntersections += checkIntersectionEdges(file);
      EXPECT_EQ(asSab21200(file),
                save.type == OdDb::kDxf ? throughSatText(records[handle]) : records[handle]);
    }
    EXPECT_EQ(readIntersections, 2);
  }
}

// The surfaces of a 2004 drawing hold SAB with 64-bit integer attributes. Saved as DXF 2000 and
// 2010 without a modeler, each keeps a body of the release's SAT version with every face.
TEST(DxfCorpusSolids, SurfacesWithWideIntegersKeepTheirFacesInDxf) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dwg"));
  const auto loaded = bodiesOf(database.get());
  std::map<OdUInt64, std::size_t> faces;
  for (const auto& [handle, body] : loaded) {
    SCOPED_TRACE(handle);
    ACIS::File file;
    ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
    faces[handle] = file.faceList().size();
    EXPECT_GE(faces[handle], 1u);
  }
  ASSERT_EQ(faces.size(), 5u);
  for (const auto& [version, satVersion] :
       {std::pair{OdDb::kAC1015, 400}, std::pair{OdDb::kAC1024, 20800}}) {
    SCOPED_TRACE(version);
    const OdStreamBufPtr saved = memoryStream(std::string());
    database->writeDrawing(saved.get(), OdDb::kDxf, version);
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
    const auto read = bodiesOf(back.get());
    ASSERT_EQ(read.size(), faces.size());
    for (const auto& [handle, body] : read) {
      SCOPED_TRACE(handle);
      ASSERT_EQ(faces.count(handle), 1u);
      EXPECT_EQ(body.second, kAcisSat | OdUInt32(satVersion));
      ACIS::File file;
      ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
      EXPECT_EQ(file.faceList().size(), faces[handle]);
    }
  }
}

// SAT text of ACIS 20800 (a 2004 DXF) saved as DXF 2000 without a modeler is converted to the
// release's version 400, every face kept.
TEST(DxfCorpusSolids, SatOfALaterReleaseTakesTheVersionOfTheRelease) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dxf"));
  const auto loaded = bodiesOf(database.get());
  ASSERT_EQ(loaded.size(), 5u);
  std::map<OdUInt64, std::size_t> faces;
  for (const auto& [handle, body] : loaded) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(body.second, kAcisSat | 20800);
    ACIS::File file;
    ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
    faces[handle] = file.faceList().size();
  }
  const OdStreamBufPtr saved = memoryStream(std::string());
  database->writeDrawing(saved.get(), OdDb::kDxf, OdDb::kAC1015);
  saved->rewind();
  const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
  const auto read = bodiesOf(back.get());
  ASSERT_EQ(read.size(), faces.size());
  for (const auto& [handle, body] : read) {
    SCOPED_TRACE(handle);
    ASSERT_EQ(faces.count(handle), 1u);
    EXPECT_EQ(body.second, kAcisSat | 400);
    ACIS::File file;
    ASSERT_TRUE(parseBody(file, std::string(body.first.begin(), body.first.end())));
    EXPECT_EQ(file.version(), 400);
    EXPECT_EQ(file.faceList().size(), faces[handle]);
  }
}

// The associative actions beside those surfaces name an application of 27 characters in their
// extended data. R13 and R14 saves shorten the application's record to 26 characters; the
// actions' data follows the record (which a DWG file gives its long name again when read back),
// and the drawing keeps the long name.
TEST(DxfCorpusSolids, ExtendedDataFollowsApplicationsShortenedForOldReleases) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dxf"));
  const OdString longName(u"ACAD_ASSOCPERSSUBENTMANAGER");
  const OdDbHandle action(0x2DF);
  const auto dataOf = [&](OdDbDatabase* drawing, const OdString& name) {
    const OdDbObjectPtr object = drawing->getObjectIdByHandle(action).openObjectOrNull();
    return object.isNull() ? OdResBufPtr() : object->getXData(name);
  };
  ASSERT_FALSE(dataOf(database.get(), longName).isNull());
  const struct {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    OdString name;
  } saves[] = {{OdDb::kDwg, OdDb::kAC1012, longName},
               {OdDb::kDwg, OdDb::kAC1014, longName},
               {OdDb::kDxf, OdDb::kAC1014, longName.leftPart(26)}};
  for (const auto& save : saves) {
    SCOPED_TRACE(::testing::Message() << save.type << " " << save.version);
    const OdStreamBufPtr saved = memoryStream(std::string());
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), save.type, save.version));
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
    EXPECT_FALSE(OdDbSymbolTable::cast(back->getRegAppTableId().openObjectOrNull().get())
                     ->getAt(save.name)
                     .isNull());
    const OdResBufPtr chain = dataOf(back.get(), save.name);
    ASSERT_FALSE(chain.isNull());
    ASSERT_FALSE(chain->next().isNull());
    EXPECT_EQ(chain->next()->groupCode(), 1071);
    EXPECT_EQ(chain->next()->getInt32(), 1);
    EXPECT_FALSE(dataOf(database.get(), longName).isNull());
  }
}

// A body whose SAB data the ACIS reader cannot take: DWG 2004 and DXF 2013 keep its bytes; DWG
// and DXF 2000, which hold SAT text only, leave the surface out and report it by class and
// handle rather than write an empty body. The drawing keeps it.
TEST(DxfCorpusSolids, BodiesWithoutSatTextAreReportedNotSaved) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dwg"));
  const Bytes unreadable = modeler_test::sabBytes(21800);
  OdUInt64 damaged = 0;
  modeler_test::forEachModelerEntity(
      database.get(), [&](OdUInt64 handle, OdDbModelerEntity*, OdDbModelerGeometryImpl* impl) {
        if (damaged == 0 && impl->hasBody()) {
          damaged = handle;
          impl->m_pBody->in(modeler_test::streamOf(unreadable).get(), nullptr, true);
        }
      });
  ASSERT_NE(damaged, 0u);
  const OdDbObjectId damagedId = database->getObjectIdByHandle(OdDbHandle(damaged));
  const OdString report =
      damagedId.openObjectOrNull()->getRxClass()->name() +
      OdString(u": 1 entities not saved: their solid-model data has no form in the release (") +
      OdDbHandle(damaged).toHexString() + OdString(u")");
  const struct {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    bool kept;
  } saves[] = {{OdDb::kDxf, OdDb::kAC1015, false},
               {OdDb::kDwg, OdDb::kAC1015, false},
               {OdDb::kDxf, OdDb::kAC1024, false},
               {OdDb::kDwg, OdDb::kAC1018, true},
               {OdDb::kDxf, OdDb::kAC1027, true}};
  for (const auto& save : saves) {
    SCOPED_TRACE(::testing::Message() << save.type << " " << save.version);
    scope.host().m_texts.clear();
    const OdStreamBufPtr saved = memoryStream(std::string());
    database->writeDrawing(saved.get(), save.type, save.version);
    const auto reported =
        std::count(scope.host().m_texts.begin(), scope.host().m_texts.end(), report);
    EXPECT_EQ(reported, save.kept ? 0 : 1);
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get());
    const auto read = bodiesOf(back.get());
    EXPECT_EQ(read.size(), save.kept ? 5u : 4u);
    EXPECT_EQ(read.count(damaged), save.kept ? 1u : 0u);
    if (save.kept && read.count(damaged) == 1)
      EXPECT_EQ(read.at(damaged).first, unreadable);
    EXPECT_FALSE(damagedId.isErased());
  }
}

} // namespace
} // namespace dxf_test
