// Small objects of corpus drawings: the named colour object of the 2004 samples and its trip to
// DWG 2000 through "DBColXD", the hyperlink of a TEXT entity in its "PE_URL" data, and the
// bookkeeping objects of dynamic blocks written back equal; a drawing's VBA project through DWG
// and DXF saves; subdivision meshes through saves and refined at every level, and the option
// records of surfaces through saves.

#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdDbColor.h"
#include "database/entities/curves/OdDbHelix.h"
#include "database/entities/dimensions/OdDbDimAssoc.h"
#include "database/entities/objects/OdDbGeoData.h"
#include "database/entities/objects/OdDbGeoDataImpl.h"
#include "database/entities/solids/OdDbSubDMesh.h"
#include "database/entities/solids/OdDbSubDMeshImpl.h"
#include "database/entities/solids/OdDbSubDMeshSubdivision.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSmallObjectsImpl.h"
#include "database/services/hyperlinks/OdDbHyperlink.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

using namespace dxf_test;

// The bytes of the drawing's VBA project ("ACAD_VBA" / "VBAProject"); "proxy" when the entry is
// not a project object, "none" without one.
std::string vbaBytes(OdDbDatabase* database) {
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
  const OdDbDictionaryPtr vba = OdDbDictionary::cast(
      named.isNull() ? OdDbObjectPtr() : named->getEntryId(u"ACAD_VBA").openObjectOrNull());
  const OdDbObjectPtr entry =
      vba.isNull() ? OdDbObjectPtr() : vba->getEntryId(u"VBAProject").openObjectOrNull();
  if (entry.isNull())
    return "none";
  const OdDbVbaProjectPtr project = OdDbVbaProject::cast(entry.get());
  if (project.isNull())
    return "proxy";
  const OdBinaryData data = project->getVbaProjectData();
  return std::string(data.begin(), data.end());
}

// The chain has a 1000 item with the text.
bool holdsText(const OdResBufPtr& chain, const OdChar* text) {
  for (OdResBufPtr item = chain; item; item = item->next())
    if (item->groupCode() == 1000 && item->getString() == OdString(text))
      return true;
  return false;
}

void expectRalColour(OdDbDatabase* database) {
  const OdDbColorPtr color =
      OdDbColor::cast(database->getObjectIdByHandle(OdDbHandle(0x996)).openObjectOrNull());
  ASSERT_FALSE(color.isNull());
  EXPECT_EQ(color->cmColor().color(), 0xC2E29000u);
  EXPECT_EQ(color->cmColor().bookName(), OdString(u"RAL CLASSIC"));
  EXPECT_EQ(color->cmColor().colorName(), OdString(u"RAL 1006"));
  EXPECT_FALSE(holdsText(color->getXData(u"ACAD"), u"DBColXD"));
}

TEST(DbColor, CorpusColourKeepsItsBookAndNameThroughDwg2000) {
  DxfEngineScope scope;
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1018.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    expectRalColour(database);
    const OdStreamBufPtr stream = memoryStream(std::string());
    database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1015);
    // The save's conversion is undone afterwards: the object in memory holds no round-trip data.
    expectRalColour(database);
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    expectRalColour(back);
  }
}

TEST(Hyperlink, CorpusTextCarriesOneHyperlinkAndWritesItBack) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(
      corpusStream("ezdxf/integration_tests/data/bin_dxf_r2000.dxf"));
  OdDbTextPtr text;
  for (const OdDbObjectId& id : dwg_test::allIds(database)) {
    const OdDbTextPtr candidate = OdDbText::cast(id.openObjectOrNull().get());
    if (!candidate.isNull() && !candidate->getXData(u"PE_URL").isNull())
      text = candidate;
  }
  ASSERT_FALSE(text.isNull());
  const OdDbEntityHyperlinkPEPtr extension = OdDbEntityHyperlinkPE::cast(text.get());
  ASSERT_FALSE(extension.isNull());
  const OdDbHyperlinkCollectionPtr links = extension->getHyperlinkCollection(text.get());
  ASSERT_EQ(links->count(), 1);
  EXPECT_EQ(links->item(0)->name(), OdString(u"http://ezdxf.mozman.at"));
  EXPECT_TRUE(links->item(0)->description().isEmpty());

  text->upgradeToWrite();
  extension->setHyperlinkCollection(text.get(), links.get());
  const OdResBufPtr data = text->getXData(u"PE_URL");
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(data->getString(), OdString(u"PE_URL"));
  ASSERT_FALSE(data->next().isNull());
  EXPECT_EQ(data->next()->groupCode(), 1000);
  EXPECT_EQ(data->next()->getString(), OdString(u"http://ezdxf.mozman.at"));
  EXPECT_TRUE(data->next()->next().isNull());
}

// The block representation data and purge preventers of a drawing: class, version and block
// handle by the object's handle.
using Representations = std::map<OdUInt64, std::pair<int, OdUInt64>>;

Representations representationsOf(OdDbDatabase* database) {
  Representations found;
  for (const OdDbObjectId& id : dwg_test::allIds(database)) {
    const OdDbBlockRepresentationDataPtr data =
        OdDbBlockRepresentationData::cast(id.openObjectOrNull().get());
    if (data.isNull())
      continue;
    const int kind = OdDbDynamicBlockPurgePreventer::cast(data.get()).isNull() ? 1 : 2;
    found[OdUInt64(id.getHandle())] = {kind * 100 + data->version(),
                                       OdUInt64(data->blockId().getHandle())};
  }
  return found;
}

TEST(BlockRepresentationData, CorpusObjectsLoadAndAreWrittenBackEqual) {
  DxfEngineScope scope;
  for (const char* file : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const Representations loaded = representationsOf(database);
    ASSERT_FALSE(loaded.empty());
    const OdStreamBufPtr stream = memoryStream(std::string());
    const OdDb::DwgVersion release = database->originalFileVersion();
    database->writeDrawing(stream, OdDb::kDwg, release);
    stream->rewind();
    EXPECT_EQ(representationsOf(scope.host().readDrawingStream(stream)), loaded);
    const OdDbDatabasePtr dxfBack = loadDxf(scope.host(), checkedDxf(database, release));
    EXPECT_EQ(representationsOf(dxfBack), loaded);
  }
}

} // namespace

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The "AcDbDimAssoc" sections of DXF text (from the marker to the next record), sorted.
std::vector<Groups> dimAssocSections(const std::string& text) {
  std::vector<Groups> sections;
  bool inside = false;
  for (const auto& [code, value] : parseGroups(text)) {
    if (code == 100 && trimmed(value) == "AcDbDimAssoc") {
      sections.emplace_back();
      inside = true;
    } else if (code == 0) {
      inside = false;
    }
    if (inside)
      sections.back().emplace_back(code, trimmed(value));
  }
  std::sort(sections.begin(), sections.end());
  return sections;
}

// The CLASS record of "DIMASSOC": its groups after the DXF name, but the instance count.
Groups dimAssocClass(const std::string& text) {
  Groups record;
  bool inside = false;
  for (const auto& [code, value] : parseGroups(text)) {
    if (code == 1 && trimmed(value) == "DIMASSOC")
      inside = true;
    else if (code == 0)
      inside = false;
    else if (inside && code != 91) // the instance count is the writer's own
      record.emplace_back(code, trimmed(value));
  }
  return record;
}

void expectSameSections(const std::vector<Groups>& written, const std::vector<Groups>& input) {
  ASSERT_EQ(written.size(), input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    ASSERT_EQ(written[i].size(), input[i].size()) << "section " << i;
    for (std::size_t j = 0; j < input[i].size(); ++j) {
      const auto& [code, value] = input[i][j];
      EXPECT_EQ(written[i][j].first, code);
      if (code >= 10 && code < 60)
        EXPECT_NEAR(std::stod(written[i][j].second), std::stod(value),
                    1e-12 * std::max(1.0, std::fabs(std::stod(value))));
      else
        EXPECT_EQ(written[i][j].second, value) << "group " << code;
    }
  }
}

// Associations and their filled slots, by handle.
std::map<OdUInt64, int> associations(OdDbDatabase* database) {
  std::map<OdUInt64, int> found;
  for (const OdDbObjectId& id : dwg_test::allIds(database)) {
    const OdDbDimAssocPtr assoc = OdDbDimAssoc::cast(id.openObjectOrNull().get());
    if (assoc.isNull())
      continue;
    int slots = 0;
    for (int slot = 0; slot < 4; ++slot)
      slots |= assoc->pointRef(slot).isNull() ? 0 : 1 << slot;
    found[OdUInt64(id.getHandle())] = slots;
  }
  return found;
}

} // namespace

TEST(DimAssoc, CorpusSectionsAndClassRecordAreWrittenBackEqual) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/example_2000.dxf", "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(file);
    const std::string input = streamText(corpusStream(file).get());
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::map<OdUInt64, int> loaded = associations(database);
    ASSERT_FALSE(loaded.empty());
    const std::string written = checkedDxf(database, database->originalFileVersion());
    expectSameSections(dimAssocSections(written), dimAssocSections(input));
    EXPECT_EQ(dimAssocClass(written), dimAssocClass(input));
    for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1024}) {
      SCOPED_TRACE(int(release));
      const OdStreamBufPtr stream = memoryStream(std::string());
      database->writeDrawing(stream, OdDb::kDwg, release);
      stream->rewind();
      EXPECT_EQ(associations(scope.host().readDrawingStream(stream)), loaded);
    }
  }
}

namespace {

// A drawing's VBA project keeps its bytes through DWG saves (in the object up to 2000, in the
// "AcDb:VBAProject" section from 2004 on) and DXF saves after R14; DXF files of R14 and older
// hold none of it.
TEST(VbaProject, BytesTravelThroughDwgAndDxf) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes.push_back(char(i * 7 + 3));
  OdDbVbaProjectPtr project = OdDbVbaProject::createObject();
  OdBinaryData& data =
      static_cast<OdDbVbaProjectImpl*>(OdDbObjectImpl::getImpl(project.get()))->m_data;
  data.resize(OdUInt32(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), data.begin());
  {
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryPtr vba = OdDbDictionary::createObject();
    named->setEntry(u"ACAD_VBA", vba.get());
    vba->setEntry(u"VBAProject", project.get());
  }
  project.release();
  ASSERT_EQ(vbaBytes(database.get()), bytes);
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  for (const Case& c : {Case{OdDb::kDwg, OdDb::kAC1015}, Case{OdDb::kDwg, OdDb::kAC1018b},
                        Case{OdDb::kDwg, OdDb::kAC1021}, Case{OdDb::kDwg, OdDb::kAC1024},
                        Case{OdDb::kDxf, OdDb::kAC1024}, Case{OdDb::kDxf, OdDb::kAC1014}}) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(int(c.version)));
    try {
      const OdStreamBufPtr stream = memoryStream(std::string());
      database->writeDrawing(stream, c.type, c.version);
      stream->rewind();
      if (c.version <= OdDb::kAC1014) {
        for (const std::string& marker :
             valuesOf(sectionGroups(parseGroups(streamText(stream.get())), "OBJECTS"), 100))
          EXPECT_NE(marker, "AcDbVbaProject");
        continue;
      }
      const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
      EXPECT_EQ(vbaBytes(back.get()), bytes);
    } catch (const OdError& error) {
      ADD_FAILURE() << "OdError " << int(error.code());
    }
  }
}

// The subdivision meshes of model space, in order.
std::vector<OdDbSubDMeshPtr> meshesOf(OdDbDatabase* database) {
  std::vector<OdDbSubDMeshPtr> meshes;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  if (space.isNull())
    return meshes;
  for (OdDbObjectIteratorPtr entities = space->newIterator(); !entities->done(); entities->step())
    if (const OdDbSubDMeshPtr mesh = OdDbSubDMesh::cast(entities->objectId().openObjectOrNull()))
      meshes.push_back(mesh);
  return meshes;
}

// The control-mesh sizes of the subdivision meshes of model space, in order: vertices, face-list
// length and edges (each with its crease).
std::vector<std::vector<OdUInt32>> meshSizes(OdDbDatabase* database) {
  std::vector<std::vector<OdUInt32>> sizes;
  for (const OdDbSubDMeshPtr& mesh : meshesOf(database)) {
    const OdDbSubDMeshImpl* impl = OdDbSubDMeshImpl::getImpl(mesh.get());
    EXPECT_EQ(impl->m_creases.length() * 2, impl->m_edges.length());
    sizes.push_back({impl->m_vertices.length(), impl->m_faces.length(), impl->m_creases.length()});
  }
  return sizes;
}

// Everything a mesh files, as one comparable value.
struct MeshRecord {
  OdUInt8 level = 0;
  bool creaseBlend = false;
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  std::vector<OdInt32> edges;
  std::vector<double> creases;
  std::vector<std::pair<OdInt32, std::vector<OdInt32>>> overrides; // marker, kinds
  bool operator==(const MeshRecord&) const = default;
};
std::vector<MeshRecord> meshRecords(OdDbDatabase* database) {
  std::vector<MeshRecord> records;
  for (const OdDbSubDMeshPtr& mesh : meshesOf(database)) {
    const OdDbSubDMeshImpl* impl = OdDbSubDMeshImpl::getImpl(mesh.get());
    MeshRecord record{impl->m_level,
                      impl->m_creaseBlend,
                      {impl->m_vertices.begin(), impl->m_vertices.end()},
                      {impl->m_faces.begin(), impl->m_faces.end()},
                      {impl->m_edges.begin(), impl->m_edges.end()},
                      {impl->m_creases.begin(), impl->m_creases.end()},
                      {}};
    for (const OdDbSubDMeshOverrideEntry& entry : impl->m_overrides) {
      std::vector<OdInt32> kinds;
      for (const OdDbSubDMeshOverride& item : entry.overrides)
        kinds.push_back(item.kind);
      record.overrides.emplace_back(entry.subentity, kinds);
    }
    records.push_back(std::move(record));
  }
  return records;
}

// The meshes of the corpus load as meshes, not proxies, two in each file, and keep their
// control meshes through DWG and DXF saves of their own release. Those of the 2004 sample also
// survive saves of R13 and later (a release without the class keeps it through its class
// record); R12 files have no place for them.
TEST(SubDMeshReaders, CorpusMeshesLoadAsTheirClassAndSurviveSaves) {
  DxfEngineScope scope;
  for (const char* file :
       {"acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1015_binary.dxf",
        "acadsharp/sample_AC1024_binary.dxf", "acadsharp/sample_AC1018.dwg",
        "acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<MeshRecord> expected = meshRecords(database.get());
    ASSERT_EQ(expected.size(), 2u);
    for (const MeshRecord& mesh : expected) {
      EXPECT_FALSE(mesh.vertices.empty());
      EXPECT_FALSE(mesh.faces.empty());
      EXPECT_EQ(mesh.edges.size(), mesh.creases.size() * 2);
    }
    for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
      SCOPED_TRACE(int(type));
      try {
        const OdStreamBufPtr stream = memoryStream(std::string());
        database->writeDrawing(stream, type, database->originalFileVersion());
        stream->rewind();
        const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
        EXPECT_TRUE(meshRecords(back.get()) == expected);
      } catch (const OdError& error) {
        ADD_FAILURE() << "OdError " << int(error.code());
      }
    }
  }
  const std::vector<std::vector<OdUInt32>> expected = {{14, 30, 19}, {169, 714, 312}};
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  for (const char* file : {"libredwg/2004/Surface.dxf", "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    EXPECT_EQ(meshSizes(database.get()), expected);
    const std::vector<MeshRecord> records = meshRecords(database.get());
    for (const Case& c : {Case{OdDb::kDwg, OdDb::kAC1015}, Case{OdDb::kDwg, OdDb::kAC1018b},
                          Case{OdDb::kDwg, OdDb::kAC1024}, Case{OdDb::kDxf, OdDb::kAC1015},
                          Case{OdDb::kDxf, OdDb::kAC1018}, Case{OdDb::kDxf, OdDb::kAC1024},
                          Case{OdDb::kDwg, OdDb::kAC1012}, Case{OdDb::kDwg, OdDb::kAC1014},
                          Case{OdDb::kDxf, OdDb::kAC1012}, Case{OdDb::kDxf, OdDb::kAC1014},
                          Case{OdDb::kDwg, OdDb::kAC1009}, Case{OdDb::kDxf, OdDb::kAC1009}}) {
      SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(int(c.version)));
      try {
        const OdStreamBufPtr stream = memoryStream(std::string());
        database->writeDrawing(stream, c.type, c.version);
        stream->rewind();
        const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
        if (c.version == OdDb::kAC1009)
          EXPECT_TRUE(meshSizes(back.get()).empty());
        else
          EXPECT_TRUE(meshRecords(back.get()) == records);
      } catch (const OdError& error) {
        ADD_FAILURE() << "OdError " << int(error.code());
      }
    }
  }
}

// Meshes draw from their own data, not from the graphics their file recorded: at level 0 one
// shell of the mesh's faces, with a marker per face, and nothing else.
TEST(SubDMeshReaders, CorpusMeshesDrawTheirOwnShell) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/2004/Surface.dwg", "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<OdDbSubDMeshPtr> meshes = meshesOf(database.get());
    ASSERT_EQ(meshes.size(), 2u);
    for (const OdDbSubDMeshPtr& mesh : meshes) {
      OdDbSubDMeshImpl* impl = OdDbSubDMeshImpl::getImpl(mesh.get());
      impl->m_level = 0;
      OdTestGiRecorder recorder(database.get());
      recorder.m_regenType = kOdGiRegenHideOrShade;
      recorder.draw(mesh.get());
      ASSERT_EQ(recorder.shells().size(), 1u);
      const OdTestGiShell& shell = recorder.shells()[0];
      OdUInt32 faces = 0;
      ASSERT_EQ(impl->faceCount(faces), eOk);
      EXPECT_EQ(shell.faceMarkers.size(), faces);
      EXPECT_EQ(shell.faceList, std::vector<OdInt32>(impl->m_faces.begin(), impl->m_faces.end()));
      EXPECT_EQ(recorder.primitives().size(), 1u);
    }
  }
}

// The groups of the object of the DXF name with the handle, from its subclass marker to the
// next object (the common groups before it are the object base's).
DxfGroups objectGroups(const DxfGroups& groups, const std::string& name, const std::string& handle,
                       const std::string& marker) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] != std::make_pair(0, name) || groups[i + 1] != std::make_pair(5, handle))
      continue;
    DxfGroups object;
    bool inSubclass = false;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      inSubclass = inSubclass || groups[j] == std::make_pair(100, marker);
      if (inSubclass)
        object.push_back(groups[j]);
    }
    return object;
  }
  return {};
}

// A group's value as written: surrounding blanks dropped, and reals to 12 significant digits
// (writers differ in how they lay the last digits out).
std::string comparable(const std::pair<int, std::string>& group) {
  const auto [code, text] = group;
  const std::size_t first = text.find_first_not_of(' ');
  const std::string value = first == std::string::npos ? std::string() : text.substr(first);
  const bool real = (code >= 10 && code < 60) || (code >= 110 && code < 150) ||
                    (code >= 210 && code < 240) || (code >= 1010 && code < 1060);
  if (!real || value.empty())
    return value;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.12g", std::stod(value) + 0.0);
  return buffer;
}

// Both corpus GEODATA objects load as geographic data of their format version (1 with its
// CIVIL3D block, 2) and their data are written back group for group in their own release.
TEST(GeoData, CorpusObjectsLoadAndWriteBackGroupForGroup) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    OdUInt64 handle;
    const char* handleText;
    OdInt32 formatVersion;
  };
  for (const Case& c : {Case{"acadsharp/geolocation/geoloc_AC1021.dxf", 0x241, "241", 1},
                        Case{"libredwg/2010/gh209_1.dxf", 0x4, "4", 2}}) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    const OdDbGeoDataPtr object = OdDbGeoData::cast(
        database->getObjectIdByHandle(OdDbHandle(c.handle)).openObjectOrNull().get());
    ASSERT_FALSE(object.isNull());
    const auto* data = static_cast<const OdDbGeoDataImpl*>(OdDbObjectImpl::getImpl(object.get()));
    EXPECT_EQ(data->m_formatVersion, c.formatVersion);

    const DxfGroups original = objectGroups(parseGroups(streamText(corpusStream(c.file).get())),
                                            "GEODATA", c.handleText, "AcDbGeoData");
    const DxfGroups written =
        objectGroups(parseGroups(checkedDxf(database.get(), database->originalFileVersion())),
                     "GEODATA", c.handleText, "AcDbGeoData");
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(written[i].first, original[i].first);
      EXPECT_EQ(comparable(written[i]), comparable(original[i]));
    }
  }
}

// The DWG twin of the version-2 file reads the same object and keeps it through a DWG save of
// its release.
TEST(GeoData, CorpusDwgObjectReadsLikeItsDxfTwin) {
  DxfEngineScope scope;
  const auto fieldsOf = [](OdDbDatabase* database) {
    const OdDbGeoDataPtr object =
        OdDbGeoData::cast(database->getObjectIdByHandle(OdDbHandle(0x4)).openObjectOrNull().get());
    EXPECT_FALSE(object.isNull());
    const auto* data =
        object.isNull()
            ? nullptr
            : static_cast<const OdDbGeoDataImpl*>(OdDbObjectImpl::getImpl(object.get()));
    return data ? std::vector<std::string>{std::to_string(data->m_formatVersion),
                                           std::to_string(data->m_coordinateType),
                                           std::to_string(data->m_referencePoint.x),
                                           std::to_string(data->m_referencePoint.y),
                                           std::to_string(data->m_horizontalUnits),
                                           std::to_string(data->m_northDirection.y),
                                           std::to_string(data->m_scaleEstimationMethod),
                                           OdAnsiString(data->m_geoRssTag, CP_ASCII).chars()}
                : std::vector<std::string>();
  };
  const OdDbDatabasePtr fromDxf =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/gh209_1.dxf"));
  const OdDbDatabasePtr fromDwg =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/gh209_1.dwg"));
  const std::vector<std::string> expected = fieldsOf(fromDxf.get());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(fieldsOf(fromDwg.get()), expected);
  const OdStreamBufPtr stream = memoryStream(std::string());
  fromDwg->writeDrawing(stream, OdDb::kDwg, fromDwg->originalFileVersion());
  stream->rewind();
  const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
  EXPECT_EQ(fieldsOf(back.get()), expected);
}

// The faces and corners of a face list (each face its vertex count, then its indices); the walk
// stops at a count that is not positive.
struct FaceWalk {
  OdUInt32 faces = 0;
  OdUInt32 corners = 0;
};
FaceWalk walkFaces(const OdArray<OdInt32>& faces) {
  FaceWalk walk;
  for (OdUInt32 at = 0; at < faces.length() && faces[at] > 0; at += OdUInt32(faces[at]) + 1) {
    ++walk.faces;
    walk.corners += OdUInt32(faces[at]);
  }
  return walk;
}
OdUInt32 faceCount(const OdArray<OdInt32>& faces) {
  return walkFaces(faces).faces;
}

// Both corpus meshes refine at levels 1 to 4: level 1 makes one quad per face corner, and every
// further level four quads of each.
TEST(SubdivideMesh, CorpusMeshesRefineAtEveryLevel) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dwg"));
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  int meshes = 0;
  for (OdDbObjectIteratorPtr entities = space->newIterator(); !entities->done(); entities->step()) {
    const OdDbSubDMeshPtr mesh = OdDbSubDMesh::cast(entities->objectId().openObjectOrNull());
    if (mesh.isNull())
      continue;
    SCOPED_TRACE(meshes++);
    const OdDbSubDMeshImpl* impl = OdDbSubDMeshImpl::getImpl(mesh.get());
    OdSubDEdgeData edges;
    edges.vertexPairs = impl->m_edges;
    edges.creases = impl->m_creases;
    OdUInt32 expected = walkFaces(impl->m_faces).corners;
    for (OdUInt8 level = 1; level <= 4; ++level) {
      SCOPED_TRACE(int(level));
      OdArray<OdGePoint3d> vertices;
      OdArray<OdInt32> faces;
      OdSubDEdgeData outEdges;
      OdSubDFaceData faceData;
      ASSERT_TRUE(oddbSubdivideMesh(impl->m_vertices, impl->m_faces, edges, vertices, faces,
                                    outEdges, faceData, level));
      EXPECT_EQ(faceCount(faces), expected);
      EXPECT_EQ(faces.length(), expected * 5);
      expected *= 4;
    }
  }
  EXPECT_EQ(meshes, 2);
}

// The numeric values of the groups with the codes in each record of the ENTITIES section that
// holds the subclass, from its marker to the extended data.
std::vector<std::vector<std::pair<int, double>>>
optionGroups(const DxfGroups& entities, const std::string& marker, const std::vector<int>& codes) {
  std::vector<std::vector<std::pair<int, double>>> records;
  std::vector<std::pair<int, double>> current;
  bool found = false;
  bool inSubclass = false;
  const auto endRecord = [&] {
    if (found)
      records.push_back(current);
    current.clear();
    found = inSubclass = false;
  };
  for (const auto& [code, value] : entities) {
    if (code == 0) {
      endRecord();
    } else if (code == 100) {
      inSubclass = value == marker;
      found = found || inSubclass;
    } else if (code >= 1000) {
      inSubclass = false;
    } else if (inSubclass && std::find(codes.begin(), codes.end(), code) != codes.end()) {
      current.emplace_back(code, std::stod(value));
    }
  }
  endRecord();
  return records;
}

// The surfaces' option records come back unchanged from a DXF write and read.
TEST(SurfaceParams, CorpusSurfacesKeepTheirOptionRecordsThroughDxf) {
  DxfEngineScope scope;
  struct Surface {
    const char* marker;
    std::vector<int> codes;
  };
  const std::vector<int> sweep = {42,  43,  44,  45,  46,  47,  48, 49, 70, 71,
                                  290, 292, 293, 294, 295, 296, 11, 21, 31};
  const Surface surfaces[] = {
      {"AcDbExtrudedSurface", sweep},
      {"AcDbSweptSurface", sweep},
      {"AcDbLoftedSurface", {70, 41, 42, 43, 44, 290, 291, 292, 293, 294, 295, 296, 297}},
      {"AcDbRevolvedSurface", {43, 46, 291}},
  };
  const DxfGroups original =
      sectionGroups(parseGroups(readText(corpusPath("libredwg/2004/Surface.dxf"))), "ENTITIES");
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2004/Surface.dxf"));
  const std::string written = checkedDxf(database.get(), OdDb::kAC1018);
  const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(written));
  const DxfGroups rewritten =
      sectionGroups(parseGroups(checkedDxf(back.get(), OdDb::kAC1018)), "ENTITIES");
  for (const Surface& surface : surfaces) {
    SCOPED_TRACE(surface.marker);
    const auto read = optionGroups(original, surface.marker, surface.codes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_GE(read[0].size(), surface.codes.size());
    EXPECT_EQ(optionGroups(rewritten, surface.marker, surface.codes), read);
  }
  // The extruded surface's sweep record as the file holds it: scale 1, miter option 2, the
  // profile transform computed.
  const auto extruded = optionGroups(original, "AcDbExtrudedSurface", {48, 71, 295});
  ASSERT_EQ(extruded.size(), 1u);
  EXPECT_EQ(extruded[0], (std::vector<std::pair<int, double>>{{48, 1.0}, {71, 2.0}, {295, 1.0}}));
}

// The surfaces of the drawing's model space by DXF class name.
std::map<std::string, OdDbSurfacePtr> surfacesOf(OdDbDatabase* database) {
  std::map<std::string, OdDbSurfacePtr> surfaces;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr entities = space->newIterator(); !entities->done(); entities->step()) {
    const OdDbSurfacePtr surface = OdDbSurface::cast(entities->objectId().openObjectOrNull());
    if (!surface.isNull())
      surfaces[narrow(surface->getRxClass()->dxfClassName())] = surface;
  }
  return surfaces;
}

// The ACIS data the surface holds, as it would be written unchanged; with `compact`, SAT text
// without its empty lines (the DXF writer leaves them out).
std::string acisOf(const OdDbEntity* entity, bool compact = false) {
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(2048);
  oddbModelerEntityAcisOut(entity, stream.get(), 0);
  std::string bytes(std::size_t(stream->length()), '\0');
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  if (compact)
    for (std::size_t at = bytes.find("\n\n"); at != std::string::npos; at = bytes.find("\n\n", at))
      bytes.erase(at, 1);
  return bytes;
}

std::string classOf(const OdDbEntityPtr& entity) {
  return entity.isNull() ? "none" : narrow(entity->getRxClass()->name());
}

// What a surface of the sample keeps beside its body, in one line.
std::string creationData(const OdDbSurface* surface) {
  std::string text =
      std::to_string(surface->uIsolineCount()) + "/" + std::to_string(surface->vIsolineCount());
  if (const auto* extruded = dynamic_cast<const OdDbExtrudedSurface*>(surface)) {
    const OdDbSweepParams sweep = extruded->sweepParams();
    text += " " + classOf(extruded->profile()) + " dz=" + std::to_string(extruded->direction().z) +
            " miter=" + std::to_string(sweep.miterOption);
  } else if (const auto* lofted = dynamic_cast<const OdDbLoftedSurface*>(surface)) {
    text += " sections=" + std::to_string(lofted->crossSections().length());
    for (const OdDbEntityPtr& section : lofted->crossSections())
      text += " " + classOf(section);
    text +=
        " guides=" + std::to_string(lofted->guides().length()) + " path=" + classOf(lofted->path());
  } else if (const auto* revolved = dynamic_cast<const OdDbRevolvedSurface*>(surface)) {
    const OdGeVector3d axis = revolved->axisDirection();
    text += " " + classOf(revolved->profile()) + " axis=" + std::to_string(axis.x) + "," +
            std::to_string(axis.y) + "," + std::to_string(axis.z) +
            " angle=" + std::to_string(revolved->revolveAngle());
  } else if (const auto* swept = dynamic_cast<const OdDbSweptSurface*>(surface)) {
    text += " " + classOf(swept->profile()) + " " + classOf(swept->path());
  }
  return text;
}

// The five surfaces of the 2004 sample load as their classes with their creation data, and a DXF
// write and read keeps every field (and, from the DXF file, the same SAT text); the plane surface
// explodes into one region with that data.
TEST(SurfaceEntity, CorpusSurfacesLoadAsTheirClassesAndSurviveDxf) {
  DxfEngineScope scope;
  const std::map<std::string, std::string> expected = {
      {"EXTRUDEDSURFACE", "6/6 AcDbEllipse dz=200.000000 miter=2"},
      {"LOFTEDSURFACE", "6/6 sections=2 AcDbPolyline AcDbPolyline guides=0 path=none"},
      {"PLANESURFACE", "6/6"},
      {"REVOLVEDSURFACE", "6/6 AcDbPolyline axis=0.000000,1.000000,0.000000 angle=0.192987"},
      {"SWEPTSURFACE", "6/6 AcDbPolyline AcDbLine"},
  };
  for (const char* file : {"libredwg/2004/Surface.dxf", "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const auto surfaces = surfacesOf(database.get());
    std::map<std::string, std::string> read;
    for (const auto& [name, surface] : surfaces)
      read[name] = creationData(surface.get());
    EXPECT_EQ(read, expected);

    const OdDbDatabasePtr back =
        scope.host().readDrawingStream(memoryStream(checkedDxf(database.get(), OdDb::kAC1018)));
    const auto again = surfacesOf(back.get());
    ASSERT_EQ(again.size(), surfaces.size());
    for (const auto& [name, surface] : surfaces) {
      SCOPED_TRACE(name);
      const OdDbSurfacePtr copy = again.at(name);
      EXPECT_EQ(creationData(copy.get()), read[name]);
      EXPECT_FALSE(acisOf(copy.get()).empty());
      // The DWG holds SAB, which the DXF file carries as SAT.
      if (std::string(file).back() == 'f')
        EXPECT_EQ(acisOf(copy.get(), true), acisOf(surface.get(), true));
    }

    OdRxObjectPtrArray pieces;
    const OdDbSurfacePtr plane = surfaces.at("PLANESURFACE");
    ASSERT_EQ(plane->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 1u);
    const OdDbRegionPtr region = OdDbRegion::cast(pieces[0].get());
    ASSERT_FALSE(region.isNull());
    EXPECT_EQ(acisOf(region.get()), acisOf(plane.get()));
  }
}

} // namespace

namespace {

OdDbObjectPtr helixObjectOf(OdDbDatabase* database) {
  return database->getObjectIdByHandle(OdDbHandle(0x1BF)).openObjectOrNull();
}

} // namespace

TEST(HelixEntity, CorpusHelixLoadsKeepsItsParametersAndBecomesASplineInR14Dxf) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2007/Helix.dxf"));
  const OdDbHelixPtr helix = OdDbHelix::cast(helixObjectOf(database.get()));
  ASSERT_FALSE(helix.isNull());
  EXPECT_EQ(helix->axisPoint(), OdGePoint3d(2.254053240352249, 13.3778454279583, 0.0));
  EXPECT_EQ(helix->startPoint(), OdGePoint3d(3.604312273600513, 13.15303857240865, 0.0));
  EXPECT_EQ(helix->axisVector(), OdGeVector3d::kZAxis);
  EXPECT_NEAR(helix->endRadius(), 6.82783, 1e-5);
  EXPECT_EQ(helix->turns(), 3.0);
  EXPECT_TRUE(helix->twist());
  const int controlPoints = helix->numControlPoints();
  ASSERT_GT(controlPoints, 0);

  struct Case {
    const char* name;
    OdDb::DwgVersion version;
    bool helix;
  } const cases[] = {{"2007", OdDb::kAC1021, true}, {"R14", OdDb::kAC1014, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdStreamBufPtr stream = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, OdDb::kDxf, c.version); }), eOk);
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    const OdDbSplinePtr spline = OdDbSpline::cast(helixObjectOf(back.get()));
    ASSERT_FALSE(spline.isNull());
    EXPECT_EQ(spline->numControlPoints(), controlPoints);
    const OdDbHelixPtr read = OdDbHelix::cast(spline);
    EXPECT_EQ(read.isNull(), !c.helix);
    if (read) {
      EXPECT_EQ(read->startPoint(), helix->startPoint());
      EXPECT_EQ(read->endRadius(), helix->endRadius());
      EXPECT_EQ(read->turnHeight(), helix->turnHeight());
    }
  }
  // The save left the helix in the drawing in memory.
  EXPECT_FALSE(OdDbHelix::cast(helixObjectOf(database.get())).isNull());
}
