// The DXF files of the corpus: every one is read, and the counts of its entities are compared
// with the reference counts of dxf-check.tsv; a few drawings are compared record by record with
// their files.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbMline.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbDataTable.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "fileio/dwg/tests/DwgStyleSnapshot.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using namespace dxf_test;

// One row of dxf-check.tsv.
struct Reference {
  std::string file;
  std::string release;
  bool binary = false;
  std::string layoutEntities;
  std::string blockEntities;
  std::string loadMode;
  std::map<std::string, int> kinds;
};

std::vector<Reference> references() {
  std::vector<Reference> rows;
  std::istringstream lines(readText(corpusPath("dxf-check.tsv")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> columns;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');)
      columns.push_back(field);
    columns.resize(12);
    Reference row;
    row.file = columns[0];
    row.release = columns[1];
    row.binary = columns[3] == "1";
    row.layoutEntities = columns[5];
    row.blockEntities = columns[6];
    row.loadMode = columns[9];
    std::stringstream kinds(columns[11]);
    for (std::string kind; std::getline(kinds, kind, ',');) {
      const std::size_t colon = kind.find(':');
      if (colon != std::string::npos)
        row.kinds[kind.substr(0, colon)] = std::stoi(kind.substr(colon + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

// The classes of the record names that read completely; every other counts as a proxy.
const std::vector<std::string> kPolylineClasses = {"AcDb2dPolyline", "AcDb3dPolyline",
                                                   "AcDbPolyFaceMesh", "AcDbPolygonMesh"};
const std::map<std::string, std::vector<std::string>> kReadKinds = {
    {"LINE", {"AcDbLine"}},
    {"CIRCLE", {"AcDbCircle"}},
    {"ARC", {"AcDbArc"}},
    {"TEXT", {"AcDbText"}},
    {"MTEXT", {"AcDbMText"}},
    {"POINT", {"AcDbPoint"}},
    {"ELLIPSE", {"AcDbEllipse"}},
    {"SPLINE", {"AcDbSpline"}},
    {"HELIX", {"AcDbHelix"}},
    {"LWPOLYLINE", {"AcDbPolyline"}},
    {"POLYLINE", kPolylineClasses},
    {"INSERT", {"AcDbBlockReference", "AcDbMInsertBlock"}},
    {"ATTDEF", {"AcDbAttributeDefinition"}},
    {"3DFACE", {"AcDbFace"}},
    {"3DSOLID", {"AcDb3dSolid"}},
    {"REGION", {"AcDbRegion"}},
    {"BODY", {"AcDbBody"}},
    {"SURFACE", {"AcDbSurface"}},
    {"NURBSURFACE", {"AcDbNurbSurface"}},
    {"EXTRUDEDSURFACE", {"AcDbExtrudedSurface"}},
    {"LOFTEDSURFACE", {"AcDbLoftedSurface"}},
    {"REVOLVEDSURFACE", {"AcDbRevolvedSurface"}},
    {"SWEPTSURFACE", {"AcDbSweptSurface"}},
    {"PLANESURFACE", {"AcDbPlaneSurface"}},
    {"MESH", {"AcDbSubDMesh"}},
    {"SOLID", {"AcDbSolid"}},
    {"TRACE", {"AcDbTrace"}},
    {"XLINE", {"AcDbXline"}},
    {"RAY", {"AcDbRay"}},
    {"SHAPE", {"AcDbShape"}},
    {"MLINE", {"AcDbMline"}},
    {"HATCH", {"AcDbHatch"}},
    {"IMAGE", {"AcDbRasterImage"}},
    {"WIPEOUT", {"AcDbWipeout"}},
    {"VIEWPORT", {"AcDbViewport"}},
    {"MULTILEADER", {"AcDbMLeader"}},
    {"TOLERANCE", {"AcDbFcf"}},
    {"ACAD_TABLE", {"AcDbTable"}},
    {"PDFUNDERLAY", {"AcDbPdfReference"}},
    {"DWFUNDERLAY", {"AcDbDwfReference"}},
    {"DGNUNDERLAY", {"AcDbDgnReference"}},
    {"LEADER", {"AcDbLeader"}},
    {"LIGHT", {"AcDbLight"}},
    {"CAMERA", {"AcDbCamera"}},
    {"MATERIAL", {"AcDbMaterial"}},
    {"VISUALSTYLE", {"AcDbVisualStyle"}},
    {"DIMENSION",
     {"AcDbRotatedDimension", "AcDbAlignedDimension", "AcDb2LineAngularDimension",
      "AcDbDiametricDimension", "AcDbRadialDimension", "AcDb3PointAngularDimension",
      "AcDbOrdinateDimension"}}};

// Where a file's counts differ from the reference, and why.
struct Difference {
  const char* file;
  int layoutEntities;
  int blockEntities;
  const char* why;
};

// clang-format off
const Difference kDifferences[] = {
  // The reference tool adds arrow blocks of its own to R13 and R14 drawings; the counts here are
  // those of the files' BLOCKS sections.
  {"ezdxf/integration_tests/data/bin_dxf_r13.dxf", 3, 0, "R13: no block entities"},
  {"ezdxf/integration_tests/data/bin_dxf_r14.dxf", 3, 0, "R14: no block entities"},
  {"ezdxf/integration_tests/data/duplicate_handles.dxf", 145, 0, "R13: no block entities"},
  {"ezdxf/integration_tests/data/small_r13.dxf", 16, 0, "R13: no block entities"},
  {"ezdxf/integration_tests/data/small_r14.dxf", 0, 0, "R14: no block entities"},
  // The blocks that drew hatches for older releases go once their hatches are read back (1297
  // pattern lines in example_r12 and example_r13, 1413 in sample_AC1009).
  {"acadsharp/sample_AC1009_ascii.dxf", 159, 824, "the blocks of older-release hatches go"},
  {"acadsharp/sample_AC1009_binary.dxf", 159, 824, "the blocks of older-release hatches go"},
  {"libredwg/example_r12.dxf", 65, 263, "the block of an older-release hatch goes"},
  {"libredwg/example_r13.dxf", 68, 156, "R13: the BLOCKS section holds 1453, less a hatch's"},
  {"libredwg/example_r14.dxf", 68, 152, "R14: the BLOCKS section holds 152"},
  {"libredwg/r13/v.dxf", 17, 0, "R13: no block entities"},
  {"libredwg/r14/Leader.dxf", 10, 3, "R14: the block _OPEN30 holds 3"},
  {"libredwg/sample_r14.dxf", 6, 0, "R14: no block entities"},
  // REPEAT and ENDREP of release 2.10 have no class: they are passed over as unknown records.
  {"libredwg/r2.10/entities.dxf", 13, 2, "REPEAT and ENDREP passed over"},
};

// Kinds a file has more of here than the reference lists, and why.
struct KindDifference {
  const char* file;
  const char* kind;
  int extra;
  const char* why;
};

// clang-format off
const KindDifference kKindDifferences[] = {
  {"libredwg/r10/entities.dxf", "LINE", 1, "a 3DLINE of old releases reads as a line"},
  {"libredwg/r2.6/entities.dxf", "LINE", 1, "a 3DLINE of old releases reads as a line"},
  {"libredwg/r9/entities.dxf", "LINE", 1, "a 3DLINE of old releases reads as a line"},
  {"acadsharp/sample_AC1009_ascii.dxf", "INSERT", -8, "inserts of R14 hatch data read as hatches"},
  {"acadsharp/sample_AC1009_binary.dxf", "INSERT", -8, "inserts of R14 hatch data read as hatches"},
  {"libredwg/example_r12.dxf", "INSERT", -1, "an insert of R14 hatch data reads as a hatch"},
  {"libredwg/example_r13.dxf", "INSERT", -1, "an insert of R14 hatch data reads as a hatch"},
};
// clang-format on

// Files the reference refuses: the error each ends in here, or eOk when it loads.
const std::map<std::string, OdResult> kRefused = {
    {"ezdxf/integration_tests/data/layout_broken_links.dxf", eOk},
    {"ezdxf/integration_tests/data/layout_missing_block_record.dxf", eOk},
    {"ezdxf/integration_tests/data/r12_blocks_with_no_names.dxf", eOk},
    {"ezdxf/integration_tests/data/r2000_blocks_with_no_names.dxf", eOk},
    {"libredwg/r1.4/entities.dxf", eInvalidGroupCode},
};
// clang-format on

// Loads the file; with `recover` through the recovery. OdError codes are returned; any other
// exception fails the test.
OdResult loadCorpus(DxfEngineScope& scope, const std::string& file, bool recover,
                    OdDbDatabasePtr& database) {
  RecordingAuditInfo audit;
  return errorCodeOf([&] {
    database = recover ? scope.host().recoverDrawingStream(corpusStream(file), &audit)
                       : scope.host().readDrawingStream(corpusStream(file), false, false);
  });
}

void checkCounts(const Reference& row, OdDbDatabase* database) {
  const EntityCounts counts = countEntities(database);
  std::map<std::string, int> kinds = row.kinds;
  std::map<std::string, std::vector<std::string>> readKinds = kReadKinds;
  // Under PLINETYPE 2 (the host's default) the 2D polylines of R14 and older files load as
  // lightweight polylines (3D polylines and meshes stay): where the reference lists polylines,
  // all of them are counted together.
  const auto polylines = kinds.find("POLYLINE");
  if (polylines != kinds.end() && database->originalFileVersion() <= OdDb::kAC1014 &&
      database->appServices()->getPLINETYPE() == 2) {
    kinds["LWPOLYLINE"] += polylines->second;
    kinds.erase(polylines);
    readKinds["LWPOLYLINE"].insert(readKinds["LWPOLYLINE"].end(), kPolylineClasses.begin(),
                                   kPolylineClasses.end());
  }
  int proxies = 0;
  for (const auto& [kind, count] : kinds) {
    const auto read = readKinds.find(kind);
    if (read == readKinds.end()) {
      proxies += count;
      continue;
    }
    SCOPED_TRACE(kind);
    int expected = count;
    for (const KindDifference& extra : kKindDifferences) {
      if (row.file == extra.file && kind == extra.kind) {
        expected += extra.extra;
        SCOPED_TRACE(extra.why);
      }
    }
    int found = 0;
    for (const std::string& className : read->second) {
      if (const auto classCount = counts.layoutKinds.find(className);
          classCount != counts.layoutKinds.end())
        found += classCount->second;
    }
    EXPECT_EQ(found, expected);
  }
  // Proxy records of R13 and R14 files that read as their classes (multileaders).
  if (row.file == std::string("libredwg/r14/Leader.dxf"))
    proxies -= 1;
  const auto found = counts.layoutKinds.find("AcDbProxyEntity");
  EXPECT_GE(found == counts.layoutKinds.end() ? 0 : found->second, proxies);

  // The entities of the layouts and of the other blocks.
  int layoutEntities = std::stoi(row.layoutEntities);
  int blockEntities = std::stoi(row.blockEntities);
  for (const Difference& difference : kDifferences) {
    if (row.file == difference.file) {
      SCOPED_TRACE(difference.why);
      layoutEntities = difference.layoutEntities;
      blockEntities = difference.blockEntities;
    }
  }
  EXPECT_EQ(counts.layoutEntities, layoutEntities) << "layouts";
  EXPECT_EQ(counts.blockEntities, blockEntities) << "blocks";
}

TEST(DxfCorpus, EveryFileReadsAndMatchesTheReferenceCounts) {
  DxfEngineScope scope;
  const std::vector<Reference> rows = references();
  ASSERT_EQ(rows.size(), 117u);
  int loaded = 0;
  for (const Reference& row : rows) {
    SCOPED_TRACE(row.file);
    OdDbDatabasePtr database;
    const bool recover = row.loadMode == "recover";
    OdResult result = loadCorpus(scope, row.file, false, database);
    if (row.release == "AC1032") {
      EXPECT_EQ(result, eInvalidFileVersion);
      continue;
    }
    if (const auto refused = kRefused.find(row.file); refused != kRefused.end()) {
      EXPECT_EQ(result, refused->second);
      continue;
    }
    if (recover && result != eOk)
      result = loadCorpus(scope, row.file, true, database);
    ASSERT_EQ(result, eOk);
    checkCounts(row, database);
    ++loaded;
  }
  EXPECT_EQ(loaded, 117 - 16 - 5);
}

// The groups of a DXF text file.
DxfGroups groupsOfFile(const std::string& file) {
  DxfGroups groups;
  std::istringstream lines(readText(corpusPath(file)));
  std::string code;
  std::string value;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    groups.emplace_back(std::stoi(code), value);
  }
  return groups;
}

// The records of a section: name and groups.
std::vector<DxfGroups> recordsOf(const DxfGroups& groups, const std::string& section) {
  std::vector<DxfGroups> records;
  bool inside = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [code, value] = groups[i];
    if (code == 0 && value == "SECTION" && i + 1 < groups.size()) {
      inside = groups[i + 1].second == section;
      continue;
    }
    if (!inside)
      continue;
    if (code == 0) {
      if (value == "ENDSEC")
        break;
      records.push_back({});
    }
    if (!records.empty())
      records.back().push_back(groups[i]);
  }
  return records;
}

std::string valueOf(const DxfGroups& record, int code) {
  for (const auto& [c, value] : record) {
    if (c == code)
      return value;
  }
  return std::string();
}

TEST(DxfCorpus, OneDrawingInSixReleases) {
  DxfEngineScope scope;
  const std::pair<const char*, int> files[] = {
      {"libredwg/sample_2000.dxf", 23}, {"libredwg/sample_2004.dxf", 25},
      {"libredwg/sample_2007.dxf", 27}, {"libredwg/sample_2010.dxf", 29},
      {"libredwg/sample_2013.dxf", 31}, {"libredwg/sample_r14.dxf", 21}};
  for (const auto& [file, version] : files) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, false);
    EXPECT_EQ(database->originalFileVersion(), version);
    const DxfGroups groups = groupsOfFile(file);
    // The entities with their files' handles.
    std::multiset<std::string> expected;
    for (const DxfGroups& record : recordsOf(groups, "ENTITIES"))
      expected.insert(record.front().second + " " + valueOf(record, 5));
    std::multiset<std::string> read;
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
      const OdDbObjectPtr entity = it->objectId().openObjectOrNull();
      read.insert(narrow(entity->getRxClass()->dxfClassName()) + " " +
                  narrow(entity->objectId().getHandle().toHexString()));
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(expected.size(), 6u);
    // The layer, linetype and text style names, and the handle seed.
    for (const auto& [table, idOf] : {std::pair{"LAYER", &OdDbDatabase::getLayerTableId},
                                      std::pair{"LTYPE", &OdDbDatabase::getLinetypeTableId},
                                      std::pair{"STYLE", &OdDbDatabase::getTextStyleTableId}}) {
      SCOPED_TRACE(table);
      const OdDbSymbolTablePtr records =
          OdDbSymbolTable::cast(((*database).*idOf)().openObjectOrNull().get());
      ASSERT_FALSE(records.isNull());
      for (const DxfGroups& record : recordsOf(groups, "TABLES")) {
        if (record.front().second == table) {
          EXPECT_FALSE(records->getAt(OdString(OdAnsiString(valueOf(record, 2).c_str()))).isNull())
              << valueOf(record, 2);
        }
      }
    }
    const std::size_t seed =
        std::distance(groups.begin(), std::find(groups.begin(), groups.end(),
                                                std::pair<int, std::string>{9, "$HANDSEED"}));
    ASSERT_LT(seed + 1, groups.size());
    EXPECT_EQ(narrow(OdDbDatabaseImpl::getImpl(database)->m_handseed.toHexString()),
              groups[seed + 1].second);
  }
}

TEST(DxfCorpus, EntitiesKeepTheirHandlesTextsAndLineweights) {
  DxfEngineScope scope;
  for (const char* file :
       {"ezdxf/examples_dxf/text_alignments.dxf", "ezdxf/examples_dxf/valid_lineweights.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, false);
    const std::vector<DxfGroups> records = recordsOf(groupsOfFile(file), "ENTITIES");
    EXPECT_EQ(records.size(),
              std::string(file).find("lineweights") != std::string::npos ? 50u : 58u);
    for (const DxfGroups& record : records) {
      const std::string handle = valueOf(record, 5);
      SCOPED_TRACE(handle);
      const OdDbEntityPtr entity =
          OdDbEntity::cast(database->getObjectIdByHandle(OdDbHandle::parseHexNarrow(handle.c_str()))
                               .openObjectOrNull()
                               .get());
      ASSERT_FALSE(entity.isNull());
      EXPECT_EQ(narrow(entity->getRxClass()->dxfClassName()), record.front().second);
      if (const std::string weight = valueOf(record, 370); !weight.empty()) {
        EXPECT_EQ(static_cast<int>(entity->lineWeight()), std::stoi(weight));
      }
      if (const OdDbTextPtr text = OdDbText::cast(entity.get())) {
        EXPECT_EQ(narrow(text->textString()), valueOf(record, 1));
      }
    }
  }
  const OdDbDatabasePtr unicode = scope.host().readDrawingStream(
      corpusStream("ezdxf/integration_tests/data/dxf_unicode.dxf"), false, false);
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(unicode->getLayerTableId().openObjectOrNull().get());
  EXPECT_FALSE(layers->getAt(OdString(u"Tsch\u00FCss mit \\U+00FC")).isNull());
}

// An MTEXT of release 2007 keeps its second and later columns in MTEXT records of their own;
// loading joins them into the first: their texts follow its own, and the records are gone.
TEST(DxfCorpus, FurtherColumnsOfAnMTextJoinTheFirst) {
  DxfEngineScope scope;
  const char* file = "ezdxf/examples_dxf/mtext_columns_R2007.dxf";
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file), false, false);
  std::map<std::string, std::string> texts;
  for (const DxfGroups& record : recordsOf(groupsOfFile(file), "ENTITIES")) {
    std::string& text = texts[valueOf(record, 5)];
    for (const auto& [code, value] : record) {
      if (code == 3 || code == 1)
        text += value;
    }
  }
  const auto idOf = [&](const char* handle) {
    return database->getObjectIdByHandle(OdDbHandle::parseHexNarrow(handle));
  };
  struct Row {
    const char* handle;
    OdDbMText::ColumnType type;
    const char* columns[2];
  };
  const Row rows[] = {{"2D", OdDbMText::kStaticColumns, {"2E", "2F"}},
                      {"30", OdDbMText::kDynamicColumns, {"31", "32"}},
                      {"33", OdDbMText::kDynamicColumns, {"34", "35"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.handle);
    const OdDbMTextPtr mtext = OdDbMText::cast(idOf(row.handle).openObjectOrNull().get());
    ASSERT_FALSE(mtext.isNull());
    EXPECT_EQ(mtext->getColumnType(), row.type);
    EXPECT_EQ(mtext->getColumnCount(), 3);
    std::string joined = texts[row.handle];
    for (const char* column : row.columns) {
      SCOPED_TRACE(column);
      const OdDbObjectId record = idOf(column);
      EXPECT_TRUE(record.isNull() || record.isErased());
      joined += texts[column];
    }
    EXPECT_EQ(narrow(mtext->contents()), joined);
  }
  EXPECT_EQ(countEntities(database).layoutKinds.at("AcDbMText"), 3);
}

// The layouts of DXF drawings load as layouts (not proxies): each LAYOUT record's name, paper,
// plot-style table, plot flags and block, and the viewport list rebuilt from the VIEWPORT records
// its block owns.
TEST(DxfCorpus, LayoutsLoadWithTheirPaperAndViewports) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/example_2000.dxf", "libredwg/sample_2004.dxf", "libredwg/sample_2013.dxf",
        "ezdxf/examples_dxf/mtext_columns_R2007.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, false);
    const DxfGroups groups = groupsOfFile(file);
    std::map<std::string, int> viewports;
    for (const char* section : {"ENTITIES", "BLOCKS"}) {
      for (const DxfGroups& record : recordsOf(groups, section)) {
        if (record.front().second == "VIEWPORT")
          ++viewports[valueOf(record, 330)];
      }
    }
    int layouts = 0;
    for (const DxfGroups& record : recordsOf(groups, "OBJECTS")) {
      if (record.front().second != "LAYOUT")
        continue;
      ++layouts;
      // The groups of the layout's own subclass follow its marker.
      const auto marker =
          std::find(record.begin(), record.end(), std::pair<int, std::string>(100, "AcDbLayout"));
      const DxfGroups own(marker, record.end());
      SCOPED_TRACE(valueOf(own, 1));
      const OdDbLayoutPtr layout = OdDbLayout::cast(
          database->getObjectIdByHandle(OdDbHandle::parseHexNarrow(valueOf(record, 5).c_str()))
              .openObjectOrNull()
              .get());
      ASSERT_FALSE(layout.isNull());
      EXPECT_EQ(narrow(layout->getLayoutName()), valueOf(own, 1));
      EXPECT_EQ(narrow(layout->canonicalMediaName()), valueOf(record, 4));
      EXPECT_EQ(narrow(layout->styleSheetName()), valueOf(record, 7));
      EXPECT_EQ(layout->plotFlags(), std::stoi(valueOf(record, 70)));
      const std::string block = valueOf(own, 330);
      EXPECT_EQ(narrow(layout->getBlockTableRecordId().getHandle().toHexString()), block);
      EXPECT_EQ(static_cast<int>(layout->getViewportArray().length()), viewports[block]);
    }
    EXPECT_GE(layouts, 2);
  }
}

// An R12 viewport's view comes from its "MVIEW" extended data, which the load takes out.
TEST(DxfCorpus, R12ViewportsTakeTheirViewFromTheirExtendedData) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_r12.dxf"), false, false);
  const OdDbViewportPtr viewport = OdDbViewport::cast(
      database->getObjectIdByHandle(OdDbHandle::parseHexNarrow("88")).openObjectOrNull().get());
  ASSERT_FALSE(viewport.isNull());
  EXPECT_NEAR(viewport->width(), 428.2916128921509, 1e-9);
  EXPECT_NEAR(viewport->viewHeight(), 228.4221935424805, 1e-9);
  EXPECT_NEAR(viewport->viewCenter().x, 133.3499908447265, 1e-9);
  EXPECT_EQ(viewport->circleSides(), 1000);
  EXPECT_EQ(viewport->snapIncrement(), OdGeVector2d(10.0, 10.0));
  EXPECT_EQ(viewport->viewDirection(), OdGeVector3d::kZAxis);
  const OdResBufPtr acad = viewport->getXData(OdString(u"ACAD"));
  EXPECT_TRUE(acad.isNull() || acad->next().isNull());
}

TEST(DxfCorpus, DuplicateHandlesKeepEveryRecord) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(
      corpusStream("ezdxf/integration_tests/data/duplicate_handles.dxf"), false, false);
  const EntityCounts counts = countEntities(database);
  EXPECT_EQ(counts.layoutKinds.at("AcDbLine"), 111);
  EXPECT_EQ(counts.layoutKinds.at("AcDbText"), 19);
  EXPECT_EQ(counts.layoutKinds.at("AcDbEllipse"), 8);
  EXPECT_EQ(counts.layoutKinds.count("AcDbProxyEntity"), 0u);
  int dimensions = 0;
  for (const auto& [kind, count] : counts.layoutKinds)
    dimensions += kind.find("Dimension") != std::string::npos ? count : 0;
  EXPECT_EQ(dimensions, 7);
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrNull().get());
  for (const char16_t* name : {u"0", u"CK_LEVEL_1", u"DEFPOINTS"}) {
    SCOPED_TRACE(narrow(OdString(name)));
    const OdDbObjectPtr layer = layers->getAt(OdString(name)).openObjectOrNull();
    EXPECT_FALSE(OdDbLayerTableRecord::cast(layer.get()).isNull());
  }
  // Each later record of a handle was reported.
  EXPECT_FALSE(scope.host().m_texts.empty());
}

TEST(DxfCorpus, AFileCutInItsEntities) {
  DxfEngineScope scope;
  const std::string text = readText(corpusPath("libredwg/sample_2004.dxf"));
  const std::size_t entities = text.find("ENTITIES");
  const std::size_t cut = text.find("\nLINE", entities) + 200;
  const std::string copy = text.substr(0, cut);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(copy.begin(), copy.end(), '\n')) + 1;

  EXPECT_EQ(errorCodeOf([&] { loadDxf(scope.host(), copy); }), eUnexpectedEndOfFile);
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  EXPECT_EQ(scope.host().m_texts[0],
            OdString(u"Syntax error or premature end of file on line/offset ") +
                OdString(OdAnsiString(std::to_string(lines).c_str())) + OdString(u"."));

  // Recovering, what was read stays: the end of the file is reported once, and the completion
  // repairs what the missing OBJECTS section leaves out.
  RecordingAuditInfo audit;
  const OdDbDatabasePtr database = loadDxf(scope.host(), copy, &audit);
  EXPECT_FALSE(blockClasses(database->getModelSpaceId()).empty());
  ASSERT_FALSE(audit.m_reports.empty());
  EXPECT_EQ(audit.m_reports.front().where, OdString(u".dwg file"));
  EXPECT_EQ(audit.m_reports.front().what, OdString(u"File too short"));
  EXPECT_EQ(std::count_if(audit.m_reports.begin(), audit.m_reports.end(),
                          [](const RecordingAuditInfo::Report& report) {
                            return report.what == OdString(u"File too short");
                          }),
            1);
  EXPECT_EQ(audit.errorsFound(), audit.errorsFixed());
}

// The table geometry objects of a drawing by handle: "rows x columns", or "proxy".
std::map<std::string, std::string> tableGeometries(OdDbDatabase* database) {
  std::map<std::string, std::string> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const std::string handle = narrow(object->objectId().getHandle().toHexString());
    OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
    if (original && original->name() == u"AcDbTableGeometry")
      found[handle] = "proxy";
    const OdDbTableGeometryPtr geometry = OdDbTableGeometry::cast(object.get());
    if (!geometry.isNull())
      found[handle] =
          std::to_string(geometry->numRows()) + "x" + std::to_string(geometry->numColumns());
  }
  return found;
}

// The groups of every TABLEGEOMETRY record of DXF text from its subclass marker on.
std::vector<DxfGroups> tableGeometryRecords(const std::string& text) {
  std::vector<DxfGroups> records;
  const DxfGroups groups = parseGroups(text);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != DxfGroups::value_type{0, "TABLEGEOMETRY"})
      continue;
    DxfGroups record;
    bool inside = false;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      inside = inside || groups[j] == DxfGroups::value_type{100, "AcDbTableGeometry"};
      if (inside)
        record.push_back(groups[j]);
    }
    records.push_back(record);
  }
  return records;
}

// The data tables of a drawing as "types/rows" (a proxy as "proxy"), and its tables as the size of
// their content, each list sorted.
std::vector<std::string> dataTables(OdDbDatabase* database) {
  std::vector<std::string> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
    if (original && original->name() == u"AcDbDataTable")
      found.push_back("proxy");
    const OdDbDataTablePtr table = OdDbDataTable::cast(object.get());
    if (table.isNull())
      continue;
    std::string text;
    for (OdUInt32 c = 0; c < table->columnCount(); ++c)
      text += std::to_string(table->columnTypeAt(c));
    found.push_back(text + "/" + std::to_string(table->rowCount()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> tableContents(OdDbDatabase* database) {
  std::vector<std::string> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbTablePtr table = OdDbTable::cast(OdDbObjectId(it.stub()).openObjectOrNull().get());
    if (!table.isNull())
      found.push_back(std::to_string(table->numRows()) + "x" + std::to_string(table->numColumns()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Data tables read whole and come back the same from a DXF and a DWG write at the file's
// release; tables of files that carry the entity grid get their content rebuilt.
TEST(DxfCorpus, DataTablesAndTableContents) {
  struct Row {
    const char* file;
    std::vector<std::string> dataTables;
    std::vector<std::string> tables;
  };
  const std::vector<Row> rows = {
      {"libredwg/2010/gh209_1.dxf", {"3311/15"}, {}},
      {"acadsharp/sample_AC1018_ascii.dxf", {"2116/20", "2116/21"}, {"4x5", "7x3"}},
      {"libredwg/2000/TS1.dxf", {"2116/15"}, {"3x5"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    DxfEngineScope scope;
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(row.file), false, false);
    EXPECT_EQ(dataTables(database), row.dataTables);
    EXPECT_EQ(tableContents(database), row.tables);
    const std::string saved = checkedDxf(database, database->originalFileVersion());
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved), false, false);
    EXPECT_EQ(dataTables(back), dataTables(database));
    EXPECT_EQ(tableContents(back), row.tables);
    // And through DWG of the same release.
    const OdStreamBufPtr dwg = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] {
                database->writeDrawing(dwg, OdDb::kDwg, database->originalFileVersion());
              }),
              eOk);
    dwg->rewind();
    OdDbDatabasePtr fromDwg;
    ASSERT_EQ(errorCodeOf([&] { fromDwg = scope.host().readDrawingStream(dwg); }), eOk);
    EXPECT_EQ(dataTables(fromDwg), dataTables(database));
    EXPECT_EQ(tableContents(fromDwg), row.tables);
  }
}

// The tables of DXF files of every release read that has them load as tables (no proxy of a
// table), their contents of the sizes the files give; the pre-2007 section of
// sample_AC1018_ascii restores every cell through its cell tag. The R12 files, which have no
// tables, keep the two "*T" blocks of theirs (renamed as anonymous blocks are at a load).
TEST(DxfCorpus, TablesOfDxfFilesLoadAsTables) {
  struct Row {
    const char* file;
    std::vector<std::string> tables;
    int tableBlocks;
  };
  const std::vector<Row> rows = {{"libredwg/example_2000.dxf", {"20x9"}, -1},
                                 {"libredwg/2000/TS1.dxf", {"3x5"}, -1},
                                 {"acadsharp/sample_AC1015_binary.dxf", {"4x5", "7x3"}, 2},
                                 {"acadsharp/sample_AC1018_ascii.dxf", {"4x5", "7x3"}, 2},
                                 {"acadsharp/sample_AC1024_binary.dxf", {"4x5", "7x3"}, 2},
                                 {"acadsharp/sample_AC1009_ascii.dxf", {}, 2},
                                 {"acadsharp/sample_AC1009_binary.dxf", {}, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] {
                database = scope.host().readDrawingStream(corpusStream(row.file), false, false);
              }),
              eOk);
    EXPECT_EQ(tableContents(database), row.tables);
    int tableProxies = 0;
    int tableBlocks = 0;
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      if (object.isNull())
        continue;
      const OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
      tableProxies += original && original->name() == u"AcDbTable" ? 1 : 0;
      if (const OdDbTablePtr table = OdDbTable::cast(object.get())) {
        if (std::string(row.file).find("AC1018_ascii") != std::string::npos)
          EXPECT_TRUE(odTestRestorePre2007Cells(table.get()));
      }
      if (const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(object.get()))
        tableBlocks += block->getName().leftPart(2) == u"*T" ? 1 : 0;
    }
    EXPECT_EQ(tableProxies, 0);
    if (row.tableBlocks >= 0)
      EXPECT_EQ(tableBlocks, row.tableBlocks);
  }
}

TEST(DxfCorpus, TableGeometryObjectsReadWhole) {
  struct Row {
    const char* file;
    std::vector<std::string> grids;
  };
  const std::vector<Row> rows = {{"libredwg/example_2000.dxf", {"20x9"}},
                                 {"acadsharp/sample_AC1018_ascii.dxf", {"7x3", "4x5"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    DxfEngineScope scope;
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(row.file), false, false);
    std::vector<std::string> grids;
    for (const auto& [handle, grid] : tableGeometries(database))
      grids.push_back(grid);
    std::vector<std::string> expected = row.grids;
    std::sort(grids.begin(), grids.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(grids, expected);

    // Written at the file's release: the groups of the file (numbers as the writer spells them),
    // and the same groups again after a read of the written text.
    const std::vector<DxfGroups> source = tableGeometryRecords(readText(corpusPath(row.file)));
    const std::string saved = checkedDxf(database, database->originalFileVersion());
    const std::vector<DxfGroups> written = tableGeometryRecords(saved);
    ASSERT_EQ(written.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
      ASSERT_EQ(written[i].size(), source[i].size());
      for (std::size_t g = 0; g < source[i].size(); ++g) {
        EXPECT_EQ(written[i][g].first, source[i][g].first);
        const int code = source[i][g].first;
        if (code >= 90 && code <= 95)
          EXPECT_EQ(std::stoll(written[i][g].second), std::stoll(source[i][g].second));
        else if (code >= 40 && code <= 46)
          EXPECT_DOUBLE_EQ(std::stod(written[i][g].second), std::stod(source[i][g].second));
      }
    }
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved), false, false);
    EXPECT_EQ(tableGeometries(back), tableGeometries(database));
    EXPECT_EQ(tableGeometryRecords(checkedDxf(back, database->originalFileVersion())), written);
  }
}

// The objects of a drawing whose class (or, for a proxy, original class) has the name.
std::vector<OdDbObjectPtr> objectsOf(OdDbDatabase* database, const OdString& className) {
  std::vector<OdDbObjectPtr> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    OdRxClass* objectClass = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
    if (!objectClass)
      objectClass = object->getRxClass();
    if (objectClass->name() == className)
      found.push_back(object);
  }
  return found;
}

// The groups of every record of the name in DXF text, from the subclass marker on.
std::vector<DxfGroups> recordsNamed(const std::string& text, const std::string& name,
                                    const std::string& marker) {
  std::vector<DxfGroups> records;
  const DxfGroups groups = parseGroups(text);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != DxfGroups::value_type{0, name})
      continue;
    DxfGroups record;
    bool inside = false;
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      inside = inside || groups[j] == DxfGroups::value_type{100, marker};
      if (inside)
        record.push_back(groups[j]);
    }
    records.push_back(record);
  }
  return records;
}

// Two groups alike: the same code, and the same value (numbers compared as numbers, handles as
// written; values that do not parse as numbers compared as text).
bool sameGroup(const DxfGroups::value_type& a, const DxfGroups::value_type& b) {
  if (a.first != b.first)
    return false;
  const int code = a.first;
  const bool real = (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
                    (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
  const bool integer = (code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
                       (code >= 270 && code <= 289) || (code >= 420 && code <= 429);
  try {
    if (real)
      return std::fabs(std::stod(a.second) - std::stod(b.second)) <= 1e-9;
    if (integer)
      return std::stoll(a.second) == std::stoll(b.second);
  } catch (const std::logic_error&) {
  }
  return a.second == b.second;
}

// A value of the general kind (90 512) that holds a text (group 1) reads as a text value and is
// written as one (90 4).
bool generalValueAsText(const DxfGroups& written, const DxfGroups& source, std::size_t i) {
  return source[i].first == 90 && written[i].first == 90 && i + 1 < source.size() &&
         source[i + 1].first == 1 && sameGroup(source[i], {90, "512"}) &&
         sameGroup(written[i], {90, "4"});
}

void expectSameGroups(const DxfGroups& written, const DxfGroups& source) {
  ASSERT_EQ(written.size(), source.size());
  for (std::size_t i = 0; i < source.size(); ++i)
    EXPECT_TRUE(sameGroup(written[i], source[i]) || generalValueAsText(written, source, i))
        << "group " << i << ": " << written[i].first << " '" << written[i].second << "' for "
        << source[i].first << " '" << source[i].second << "'";
}

// The styles of a cell style map record, each from its 300 "CELLSTYLE" on, sorted: the writer
// puts a table style's title and header styles before its data style.
std::vector<DxfGroups> styleBlocks(const DxfGroups& record) {
  std::vector<DxfGroups> blocks;
  for (const auto& group : record) {
    if (group == DxfGroups::value_type{300, "CELLSTYLE"})
      blocks.emplace_back();
    if (!blocks.empty())
      blocks.back().push_back(group);
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// Whether DXF bytes hold a record (group 0) of the name, not only its class.
bool holdsRecord(const std::string& bytes, const std::string& name) {
  if (bytes.compare(0, 18, "AutoCAD Binary DXF") == 0) {
    // Two-byte group code 0, then the name; a class gives its name with code 1.
    return bytes.find(std::string(2, '\0') + name + std::string(1, '\0')) != std::string::npos;
  }
  for (std::size_t at = bytes.find("\n" + name); at != std::string::npos;
       at = bytes.find("\n" + name, at + 1)) {
    const std::size_t end = at + 1 + name.size();
    if (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
      continue;
    const std::size_t lineStart = at == 0 ? 0 : bytes.rfind('\n', at - 1) + 1;
    std::string code = bytes.substr(lineStart, at - lineStart);
    code.erase(
        std::remove_if(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\r'; }),
        code.end());
    if (code == "0")
      return true;
  }
  return false;
}

// The ASCII and binary DXF files of the corpus that hold a record of the name.
std::vector<std::string> corpusFilesWith(const std::string& recordName) {
  std::vector<std::string> files;
  const std::filesystem::path root(corpusPath(""));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".dxf" &&
        holdsRecord(readText(entry.path().string()), recordName))
      files.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpus, CellStyleMapsReadAsTheirClassAndWriteTheirStylesAgain) {
  const std::vector<std::string> files = corpusFilesWith("CELLSTYLEMAP");
  int loaded = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    const OdResult result = loadCorpus(scope, file, false, database);
    // Releases after the engine's own are refused.
    if (result == eInvalidFileVersion)
      continue;
    ASSERT_EQ(result, eOk);
    ++loaded;
    // A map that the drawing lists for recomposing is taken into its table style on load.
    const std::vector<OdDbObjectPtr> maps = objectsOf(database, u"AcDbCellStyleMap");
    ASSERT_FALSE(maps.empty() && objectsOf(database, u"AcDbTableStyle").empty());
    for (const OdDbObjectPtr& object : maps) {
      const OdDbCellStyleMapPtr map = OdDbCellStyleMap::cast(object.get());
      ASSERT_FALSE(map.isNull());
      const OdArray<OdCellStyle>& styles = map->cellStyles();
      ASSERT_GE(styles.length(), 3u);
      EXPECT_EQ(styles[0].cellStyleName, u"_TITLE");
      EXPECT_EQ(styles[1].cellStyleName, u"_HEADER");
      EXPECT_EQ(styles[2].cellStyleName, u"_DATA");
    }
    // The groups of each style written again (ASCII files at their release).
    const std::string text = readText(corpusPath(file));
    if (text.compare(0, 18, "AutoCAD Binary DXF") == 0)
      continue;
    const std::vector<DxfGroups> source = recordsNamed(text, "CELLSTYLEMAP", "AcDbCellStyleMap");
    const std::vector<DxfGroups> written = recordsNamed(
        checkedDxf(database, database->originalFileVersion()), "CELLSTYLEMAP", "AcDbCellStyleMap");
    ASSERT_EQ(written.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
      ASSERT_GE(written[i].size(), 2u);
      EXPECT_EQ(written[i][1], source[i][1]);
      const std::vector<DxfGroups> writtenStyles = styleBlocks(written[i]);
      const std::vector<DxfGroups> sourceStyles = styleBlocks(source[i]);
      ASSERT_EQ(writtenStyles.size(), sourceStyles.size());
      for (std::size_t s = 0; s < sourceStyles.size(); ++s)
        expectSameGroups(writtenStyles[s], sourceStyles[s]);
    }
  }
  EXPECT_GE(loaded, 36);
}

TEST(DxfCorpus, TableContentsReadAsTheirClassAndWriteTheirRecordsAgain) {
  struct Row {
    const char* file;
    std::vector<std::string> grids;
  };
  const std::vector<Row> rows = {{"libredwg/example_2000.dxf", {"20x9"}},
                                 {"acadsharp/sample_AC1018_ascii.dxf", {"4x5", "7x3"}}};
  const auto grids = [](OdDbDatabase* database) {
    std::vector<std::string> found;
    for (const OdDbObjectPtr& object : objectsOf(database, u"AcDbTableContent")) {
      const OdDbTableContentPtr content = OdDbTableContent::cast(object.get());
      found.push_back(content.isNull() ? "proxy"
                                       : std::to_string(content->numRows()) + "x" +
                                             std::to_string(content->numColumns()));
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    DxfEngineScope scope;
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(row.file), false, false);
    EXPECT_EQ(grids(database), row.grids);
    // Written at the file's release: the file's groups, and the same again after a read.
    const std::vector<DxfGroups> source =
        recordsNamed(readText(corpusPath(row.file)), "TABLECONTENT", "AcDbLinkedData");
    const std::string saved = checkedDxf(database, database->originalFileVersion());
    const std::vector<DxfGroups> written = recordsNamed(saved, "TABLECONTENT", "AcDbLinkedData");
    ASSERT_EQ(written.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
      expectSameGroups(written[i], source[i]);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved), false, false);
    EXPECT_EQ(grids(back), row.grids);
    EXPECT_EQ(recordsNamed(checkedDxf(back, database->originalFileVersion()), "TABLECONTENT",
                           "AcDbLinkedData"),
              written);
  }
}

} // namespace

namespace {

// Multiline and multileader styles read as their classes with their data; the multileader style
// of a 2000 file gets its newer values back from its round-trip xrecord and loses the xrecord.
TEST(DxfCorpus, MultilineAndMultileaderStylesReadAsTheirClasses) {
  int mlineStyles = 0;
  int leaderStyles = 0;
  for (const std::string& file : corpusFilesWith("MLINESTYLE")) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    const OdResult result = loadCorpus(scope, file, false, database);
    if (result == eInvalidFileVersion)
      continue;
    ASSERT_EQ(result, eOk);
    for (const OdDbObjectPtr& object : objectsOf(database, u"AcDbMlineStyle")) {
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
      const OdDbMlineStylePtr style = OdDbMlineStyle::cast(object.get());
      ASSERT_FALSE(style.isNull());
      ++mlineStyles;
      if (style->name() != u"Standard")
        continue;
      ASSERT_GE(style->numElements(), 2u);
      double offset = 0.0;
      OdCmColor color;
      OdDbObjectId linetype;
      style->getElementAt(0, offset, color, linetype);
      EXPECT_EQ(offset, 0.5);
      style->getElementAt(1, offset, color, linetype);
      EXPECT_EQ(offset, -0.5);
    }
    // Files before 2000 know no multileader style: theirs stay proxies.
    const bool leaderStylesKnown = database->originalFileVersion() >= OdDb::kAC1015;
    for (const OdDbObjectPtr& object : objectsOf(database, u"AcDbMLeaderStyle")) {
      if (!leaderStylesKnown)
        continue;
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
      const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(object.get());
      ASSERT_FALSE(style.isNull());
      ++leaderStyles;
      const OdDbDictionaryPtr extension =
          OdDbDictionary::cast(style->extensionDictionary().openObjectOrNull());
      EXPECT_TRUE(extension.isNull() || !extension->hasEntryNamed(u"ACAD_XREC_ROUNDTRIP"));
    }
  }
  EXPECT_GE(mlineStyles, 30);
  EXPECT_GE(leaderStyles, 10);
}

TEST(DxfCorpus, MultileaderStyleTakesItsRoundTripValuesBack) {
  DxfEngineScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(loadCorpus(scope, "libredwg/2000/PolyLine2D.dxf", false, database), eOk);
  const std::string text = readText(corpusPath("libredwg/2000/PolyLine2D.dxf"));
  ASSERT_NE(text.find("ACAD_ROUNDTRIP_2010_MLEADER_STYLE"), std::string::npos);
  const std::vector<OdDbObjectPtr> styles = objectsOf(database, u"AcDbMLeaderStyle");
  ASSERT_EQ(styles.size(), 2u);
  for (const OdDbObjectPtr& object : styles) {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(object.get());
    ASSERT_FALSE(style.isNull());
    // The file's blocks are empty: the values are those the block leaves out.
    EXPECT_EQ(style->textAttachmentType(3), 9);
    EXPECT_EQ(style->textAttachmentType(4), 9);
    EXPECT_EQ(style->textAttachmentDirection(), 0);
    EXPECT_TRUE(style->extensionDictionary().isNull());
  }
}

} // namespace

namespace {

using dwg_test::kTableStyleDrawings;

// Table styles read as their class with every cell style; the pre-2007 round-trip record of the
// file gives their data types back and goes.
TEST(DxfCorpus, TableStylesReadAsTheirClass) {
  for (const char* file : kTableStyleDrawings) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    ASSERT_EQ(loadCorpus(scope, file, false, database), eOk);
    const bool withPre2007 =
        readText(corpusPath(file)).find("ACAD_ROUNDTRIP_PRE2007_TABLESTYLE") != std::string::npos;
    const std::vector<OdDbObjectPtr> styles = objectsOf(database, u"AcDbTableStyle");
    ASSERT_FALSE(styles.empty());
    for (const OdDbObjectPtr& object : styles) {
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
      const OdDbTableStylePtr style = OdDbTableStyle::cast(object.get());
      ASSERT_FALSE(style.isNull());
      EXPECT_EQ(style->cellStyleIdByName(u"_TITLE"), 1);
      EXPECT_EQ(style->cellStyleIdByName(u"_HEADER"), 2);
      EXPECT_EQ(style->cellStyleIdByName(u"_DATA"), 3);
      EXPECT_EQ(style->cellStyleIdByName(u"Table"), 4);
      const OdDbDictionaryPtr extension =
          OdDbDictionary::cast(style->extensionDictionary().openObjectOrNull());
      EXPECT_TRUE(extension.isNull() || !extension->hasEntryNamed(u"ACAD_XREC_ROUNDTRIP"));
      if (withPre2007) {
        OdInt32 dataType = 0, unitType = 0;
        style->getDataType(dataType, unitType, 1);
        EXPECT_EQ(dataType, 512);
      }
    }
  }
}

// Saved as 2000 and 2004 DXF with the round-trip data and read back, the table and multileader
// styles are those first read; the drawing in memory is unchanged by each save. (The DWG saves
// are tested with the DWG writer.)
TEST(DxfCorpus, StylesComeBackFrom2000And2004Saves) {
  struct Form {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  const Form forms[] = {{OdDb::kDxf, OdDb::kAC1015}, {OdDb::kDxf, OdDb::kAC1018}};
  for (const char* file : kTableStyleDrawings) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    scope.host().setSAVEROUNDTRIP(true);
    OdDbDatabasePtr database;
    ASSERT_EQ(loadCorpus(scope, file, false, database), eOk);
    const std::map<std::string, std::string> first = dwg_test::styleSnapshot(database);
    ASSERT_FALSE(first.empty());
    for (const Form& form : forms) {
      SCOPED_TRACE(int(form.type) * 100 + int(form.version));
      const std::string saved = checkedDxf(database, form.version, 16, form.type);
      EXPECT_EQ(dwg_test::styleSnapshot(database), first);
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] {
                  back = scope.host().readDrawingStream(memoryStream(saved), false, false);
                }),
                eOk);
      EXPECT_EQ(dwg_test::styleSnapshot(back), first);
    }
  }
}

// The records of the name in DXF text by handle (group 5), each with the groups after it.
std::map<std::string, DxfGroups> recordsByHandle(const std::string& text, const std::string& name) {
  std::map<std::string, DxfGroups> records;
  const DxfGroups groups = parseGroups(text);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != DxfGroups::value_type{0, name} || i + 1 >= groups.size() ||
        groups[i + 1].first != 5)
      continue;
    DxfGroups& record = records[groups[i + 1].second];
    for (std::size_t j = i + 2; j < groups.size() && groups[j].first != 0; ++j)
      record.push_back(groups[j]);
  }
  return records;
}

// The number a class has in the CLASSES section of DXF text (500 on); -1 when not listed.
int classNumber(const std::string& text, const std::string& dxfName) {
  const DxfGroups classes = sectionGroups(parseGroups(text), "CLASSES");
  int number = 500;
  for (std::size_t i = 0; i + 1 < classes.size(); ++i) {
    if (classes[i] != DxfGroups::value_type{0, "CLASS"})
      continue;
    if (classes[i + 1] == DxfGroups::value_type{1, dxfName})
      return number;
    ++number;
  }
  return -1;
}

// The value of the first group of the code; empty without one.
std::string groupValue(const DxfGroups& record, int code) {
  for (const auto& [groupCode, value] : record) {
    if (groupCode == code)
      return value;
  }
  return std::string();
}

// The same as a number; -1 without one.
long long groupNumber(const DxfGroups& record, int code) {
  const std::string value = groupValue(record, code);
  return value.empty() ? -1 : std::stoll(value);
}

// The multileader styles of the snapshot as an R14 record holds them, sorted: without
// option2012 (the corpus styles keep their other newer values at their defaults) and without
// their names, which R14 dictionaries hold in capitals.
std::vector<std::string> leaderStyles(OdDbDatabase* database) {
  std::vector<std::string> styles;
  for (const auto& [name, snapshot] : dwg_test::styleSnapshot(database)) {
    if (name.rfind("leader ", 0) != 0)
      continue;
    std::string style = snapshot;
    if (const std::size_t option = style.find(" option "); option != std::string::npos)
      style.erase(option, 10);
    styles.push_back(style);
  }
  std::sort(styles.begin(), styles.end());
  return styles;
}

// A DXF save to R13 or R14 with SAVEROUNDTRIP writes each multileader style as a proxy of its data
// under its handle; the read takes the proxies back to the styles, and the drawing in memory is
// unchanged. Without SAVEROUNDTRIP the styles are left out.
TEST(DxfCorpus, MultileaderStylesGoToR14DxfAsProxies) {
  int proxies = 0;
  for (const char* file : kTableStyleDrawings) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    scope.host().setSAVEROUNDTRIP(true);
    OdDbDatabasePtr database;
    ASSERT_EQ(loadCorpus(scope, file, false, database), eOk);
    const std::vector<std::string> first = leaderStyles(database);
    std::set<std::string> handles;
    for (const OdDbObjectPtr& style : objectsOf(database, u"AcDbMLeaderStyle"))
      handles.insert(narrow(style->objectId().getHandle().toHexString()));
    if (handles.empty())
      continue;
    ASSERT_EQ(first.size(), handles.size());
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1012}) {
      SCOPED_TRACE(int(version));
      const std::string saved = checkedDxf(database, version);
      EXPECT_EQ(leaderStyles(database), first);
      EXPECT_TRUE(recordsByHandle(saved, "MLEADERSTYLE").empty());
      const std::map<std::string, DxfGroups> written = recordsByHandle(saved, "ACAD_PROXY_OBJECT");
      const int number = classNumber(saved, "MLEADERSTYLE");
      for (const std::string& handle : handles) {
        SCOPED_TRACE(handle);
        ASSERT_EQ(written.count(handle), 1u);
        EXPECT_EQ(groupNumber(written.at(handle), 91), number);
        ++proxies;
      }
      const OdDbDatabasePtr back =
          scope.host().readDrawingStream(memoryStream(saved), false, false);
      for (const std::string& handle : handles) {
        const OdDbObjectPtr style =
            back->getObjectIdByHandle(OdDbHandle::parseHexNarrow(handle.c_str()))
                .openObjectOrNull();
        ASSERT_FALSE(style.isNull());
        EXPECT_FALSE(OdDbObjectImpl::getImpl(style)->isProxy());
        EXPECT_FALSE(OdDbMLeaderStyle::cast(style).isNull());
      }
      EXPECT_EQ(leaderStyles(back), first);
    }
    scope.host().setSAVEROUNDTRIP(false);
    const std::string plain = checkedDxf(database, OdDb::kAC1014);
    EXPECT_EQ(leaderStyles(database), first);
    const std::map<std::string, DxfGroups> written = recordsByHandle(plain, "ACAD_PROXY_OBJECT");
    for (const std::string& handle : handles)
      EXPECT_EQ(written.count(handle), 0u) << handle;
  }
  EXPECT_GE(proxies, 8);
}

// A style made in memory with its settings away from their defaults comes back from the proxy of
// an R14 DXF save, which the read takes back to the style.
TEST(DxfCorpus, BuiltMultileaderStyleComesBackFromItsR14Proxy) {
  DxfEngineScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbObjectId id;
  {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
    id = style->postMLeaderStyleToDb(database, u"Built");
    style->setDescription(u"notes");
    style->setContentType(1);
    style->setTextAttachmentType(3, 1);
    style->setTextAttachmentType(5, 2);
    style->setLandingGap(0.5);
    style->setDoglegLength(1.5);
    style->setArrowSize(0.7);
    style->setTextHeight(0.3);
    style->setBreakSize(0.9);
    style->setMaxLeaderSegmentsPoints(7);
    style->setScale(2.5);
    OdCmColor red;
    red.setColorIndex(1);
    style->setLeaderLineColor(red);
  }
  const std::vector<std::string> first = leaderStyles(database);
  const std::string saved = checkedDxf(database, OdDb::kAC1014);
  EXPECT_EQ(leaderStyles(database), first);
  const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved), false, false);
  EXPECT_EQ(leaderStyles(back), first);
  const OdDbMLeaderStylePtr restored =
      OdDbMLeaderStyle::cast(back->getObjectIdByHandle(id.getHandle()).openObjectOrNull());
  ASSERT_FALSE(restored.isNull());
  EXPECT_EQ(restored->description(), u"notes");
  EXPECT_EQ(restored->textAttachmentType(1), 3);
  EXPECT_EQ(restored->textAttachmentType(2), 5);
}

// The "Standard" multiline style the engine makes for an R12 drawing or a new one is written
// whole to DXF 2013, binary DXF 2000 and DWG 2000, and reads back as its class with its defaults.
TEST(DxfCorpus, MadeStandardMultilineStyleIsWrittenWhole) {
  struct Form {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  const Form forms[] = {
      {OdDb::kDxf, OdDb::kAC1027}, {OdDb::kDxb, OdDb::kAC1015}, {OdDb::kDwg, OdDb::kAC1015}};
  const char* const sources[] = {"libredwg/example_r12.dxf", "acadsharp/sample_AC1009_binary.dxf",
                                 "libredwg/r11/ACEB10.dwg", "libredwg/r11/entities-2d.dwg", ""};
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    if (*source)
      ASSERT_EQ(loadCorpus(scope, source, false, database), eOk);
    else
      database = scope.host().createDatabase(true, 0);
    for (const Form& form : forms) {
      SCOPED_TRACE(int(form.type) * 100 + int(form.version));
      const std::string saved = checkedDxf(database, form.version, 16, form.type);
      if (form.type == OdDb::kDxf) {
        const std::vector<DxfGroups> records = recordsNamed(saved, "MLINESTYLE", "AcDbMlineStyle");
        ASSERT_EQ(records.size(), 1u);
        const DxfGroups& record = records.front();
        EXPECT_EQ(groupValue(record, 2), "Standard");
        EXPECT_EQ(groupNumber(record, 71), 2);
        EXPECT_EQ(std::count_if(record.begin(), record.end(),
                                [](const auto& group) { return group.first == 49; }),
                  2);
      }
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] {
                  back = scope.host().readDrawingStream(memoryStream(saved), false, false);
                }),
                eOk);
      const std::vector<OdDbObjectPtr> styles = objectsOf(back, u"AcDbMlineStyle");
      ASSERT_EQ(styles.size(), 1u);
      EXPECT_FALSE(OdDbObjectImpl::getImpl(styles.front())->isProxy());
      const OdDbMlineStylePtr style = OdDbMlineStyle::cast(styles.front().get());
      ASSERT_FALSE(style.isNull());
      EXPECT_EQ(style->name(), u"Standard");
      EXPECT_EQ(style->flags(), 0);
      EXPECT_TRUE(style->fillColor().isByLayer());
      EXPECT_DOUBLE_EQ(style->startAngle(), std::numbers::pi / 2);
      EXPECT_DOUBLE_EQ(style->endAngle(), std::numbers::pi / 2);
      ASSERT_EQ(style->numElements(), 2u);
      double offset = 0.0;
      OdCmColor color;
      OdDbObjectId linetype;
      style->getElementAt(0, offset, color, linetype);
      EXPECT_EQ(offset, 0.5);
      style->getElementAt(1, offset, color, linetype);
      EXPECT_EQ(offset, -0.5);
    }
  }
}

// The styles of an R14 file, which holds them as proxies that the read takes back to their class,
// give back the file's proxy data when saved to R14 again.
TEST(DxfCorpus, RestoredR14MultileaderStylesWriteTheFileProxyData) {
  const char* const file = "libredwg/r14/Leader.dxf";
  DxfEngineScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  OdDbDatabasePtr database;
  ASSERT_EQ(loadCorpus(scope, file, false, database), eOk);
  const std::string text = readText(corpusPath(file));
  const std::map<std::string, DxfGroups> source = recordsByHandle(text, "ACAD_PROXY_OBJECT");
  const int sourceNumber = classNumber(text, "MLEADERSTYLE");
  std::vector<std::string> handles;
  for (const OdDbObjectPtr& object : objectsOf(database, u"AcDbMLeaderStyle")) {
    handles.push_back(narrow(object->objectId().getHandle().toHexString()));
    EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
  }
  ASSERT_EQ(handles.size(), 2u);
  ASSERT_EQ(dwg_test::objectsNamed(database, u"AcDbMLeaderStyle").size(), 2u);
  const std::string saved = checkedDxf(database, OdDb::kAC1014);
  const std::map<std::string, DxfGroups> written = recordsByHandle(saved, "ACAD_PROXY_OBJECT");
  const int number = classNumber(saved, "MLEADERSTYLE");
  for (const std::string& handle : handles) {
    SCOPED_TRACE(handle);
    ASSERT_EQ(source.count(handle), 1u);
    ASSERT_EQ(written.count(handle), 1u);
    EXPECT_EQ(groupNumber(source.at(handle), 91), sourceNumber);
    EXPECT_EQ(groupNumber(written.at(handle), 91), number);
    for (const int code : {90, 93, 94})
      EXPECT_EQ(groupNumber(written.at(handle), code), groupNumber(source.at(handle), code))
          << code;
    EXPECT_EQ(groupValue(written.at(handle), 310), groupValue(source.at(handle), 310));
  }
}

// Multilines read as their class; their groups come back alike from a save at the file's
// release, and the stored directions, miters and first element parameters are what the geometry
// computes from the positions. An R12 save replaces each by a block reference.
TEST(DxfCorpus, MultilinesRoundTripAndRecomputeTheirStoredGeometry) {
  const char* const files[] = {"libredwg/example_2000.dxf", "libredwg/example_r13.dxf",
                               "libredwg/example_r14.dxf", "libredwg/2000/TS1.dxf",
                               "acadsharp/sample_AC1018_ascii.dxf"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, false);
    const std::vector<OdDbObjectPtr> mlines = objectsOf(database, u"AcDbMline");
    const std::vector<DxfGroups> source =
        recordsNamed(readText(corpusPath(file)), "MLINE", "AcDbMline");
    ASSERT_FALSE(mlines.empty());
    ASSERT_EQ(mlines.size(), source.size());
    for (const OdDbObjectPtr& object : mlines) {
      const OdDbMlinePtr mline = OdDbMline::cast(object.get());
      ASSERT_FALSE(mline.isNull());
      const OdDbMlineImpl* stored = OdDbMlineImpl::getImpl(mline);
      const OdDbMlinePtr fresh = OdDbMline::createObject();
      OdDbMlineImpl* computed = OdDbMlineImpl::getImpl(fresh);
      computed->m_styleId = stored->m_styleId;
      computed->m_flags = stored->m_flags;
      computed->m_justification = stored->m_justification;
      computed->m_scale = stored->m_scale;
      computed->m_normal = stored->m_normal;
      computed->m_elementCount = stored->m_elementCount;
      for (const OdDbMlineVertex& vertex : stored->m_vertices) {
        OdDbMlineVertex bare;
        bare.position = vertex.position;
        computed->m_vertices.append(bare);
      }
      computed->recomputeGeometry();
      for (OdUInt32 v = 0; v < stored->m_vertices.length(); ++v) {
        SCOPED_TRACE(v);
        const OdDbMlineVertex& a = computed->m_vertices[v];
        const OdDbMlineVertex& b = stored->m_vertices[v];
        EXPECT_TRUE(a.direction.isEqualTo(b.direction, OdGeTol(1e-9)));
        EXPECT_TRUE(a.miter.isEqualTo(b.miter, OdGeTol(1e-9)));
        ASSERT_EQ(a.elements.length(), b.elements.length());
        for (OdUInt32 e = 0; e < b.elements.length(); ++e)
          EXPECT_NEAR(a.elements[e].elementParams[0], b.elements[e].elementParams[0], 1e-9);
      }
    }
    const std::string saved = checkedDxf(database, database->originalFileVersion());
    const std::vector<DxfGroups> written = recordsNamed(saved, "MLINE", "AcDbMline");
    ASSERT_EQ(written.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
      expectSameGroups(written[i], source[i]);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved), false, false);
    EXPECT_EQ(objectsOf(back, u"AcDbMline").size(), source.size());
  }

  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dxf"), false, false);
  const std::string r12 = checkedDxf(database, OdDb::kAC1009);
  const DxfGroups groups = parseGroups(r12);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), DxfGroups::value_type{0, "MLINE"}), 0);
  const std::size_t anonymousInserts =
      std::count_if(groups.begin(), groups.end(), [](const DxfGroups::value_type& group) {
        return group.first == 2 && group.second.rfind("*X", 0) == 0;
      });
  EXPECT_GE(anonymousInserts, 2u);
  OdDbDatabasePtr back;
  EXPECT_EQ(
      errorCodeOf([&] { back = scope.host().readDrawingStream(memoryStream(r12), false, false); }),
      eOk);
}

TEST(DxfCorpus, DefaultsOfDictionariesWithDefaultOpenAsPlaceHolders) {
  int defaults = 0;
  for (const std::string& file : corpusFilesWith("ACDBDICTIONARYWDFLT")) {
    SCOPED_TRACE(file);
    DxfEngineScope scope;
    OdDbDatabasePtr database;
    if (loadCorpus(scope, file, false, database) != eOk)
      continue; // releases the loader refuses
    for (const OdDbObjectPtr& object : objectsOf(database, u"AcDbDictionaryWithDefault")) {
      const OdDbDictionaryWithDefaultPtr dictionary = OdDbDictionaryWithDefault::cast(object.get());
      ASSERT_FALSE(dictionary.isNull()); // no proxy
      const OdDbObjectId defaultId = dictionary->defaultId();
      if (defaultId.isNull())
        continue;
      ++defaults;
      EXPECT_FALSE(OdDbPlaceHolder::cast(defaultId.openObjectOrNull().get()).isNull());
    }
  }
  EXPECT_GT(defaults, 0);
}

} // namespace
