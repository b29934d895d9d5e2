// The DXF loader's order of work: progress and events, the release, the section loops, the
// messages of a failed load, the preview alone, the class dictionary and the module's start.

#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <set>
#include <span>

namespace {

using namespace dxf_test;

const DxfGroups kLine = {{0, "LINE"}, {5, "2A"}, {8, "0"},  {10, "1"}, {20, "2"},
                         {30, "0"},   {11, "3"}, {21, "4"}, {31, "0"}};

// Counts what the meter is told.
class CountingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString& text) override { m_started.push_back(text); }
  void stop() override { ++m_stopped; }
  void meterProgress() override { ++m_steps; }
  void setLimit(OdInt32 limit) override { m_limit = limit; }

  std::vector<OdString> m_started;
  int m_stopped = 0;
  int m_steps = 0;
  OdInt32 m_limit = 0;
};

// Counts the notices of DXF input.
class DxfInReactor : public OdRxEventReactor {
public:
  void onDxfInBegin(OdDbDatabase*) override { ++m_begun; }
  void onDxfInAbort(OdDbDatabase*) override { ++m_aborted; }
  void onDxfInEnd(OdDbDatabase*) override { ++m_ended; }
  int m_begun = 0;
  int m_aborted = 0;
  int m_ended = 0;
};

TEST(DxfLoader, ProgressInAtMostAHundredStepsAndTheInputNotices) {
  DxfEngineScope scope;
  CountingMeter meter;
  scope.host().m_pMeter = &meter;
  const OdSmartPtr<DxfInReactor> reactor = OdRxObjectImpl<DxfInReactor>::createObject();
  odrxGetEvent()->addReactor(reactor);
  scope.host().readDrawingStream(corpusStream("libredwg/sample_2000.dxf"), false, false);
  ASSERT_FALSE(meter.m_started.empty());
  EXPECT_EQ(meter.m_started.front(), OdString(u"Loading .dxf file..."));
  EXPECT_EQ(meter.m_limit, 100);
  EXPECT_GT(meter.m_steps, 50);
  EXPECT_LE(meter.m_steps, 100);
  EXPECT_GE(meter.m_stopped, 1);
  EXPECT_EQ(reactor->m_begun, 1);
  EXPECT_EQ(reactor->m_ended, 1);
  EXPECT_EQ(reactor->m_aborted, 0);

  // A file that fails: its input is aborted.
  EXPECT_EQ(errorCodeOf([&] {
              loadDxf(scope.host(), dxfFile("AC1032", {}, dxfSection("ENTITIES", kLine)));
            }),
            eInvalidFileVersion);
  EXPECT_EQ(reactor->m_aborted, 1);
  odrxGetEvent()->removeReactor(reactor);
  scope.host().m_pMeter = nullptr;
}

TEST(DxfLoader, FailedLoadsAndDamageNameTheirLine) {
  DxfEngineScope scope;
  // A file cut short in ENTITIES: line 23 is the value line the last code line lacks.
  const std::string text = dxfFile("AC1015", {}, dxfSection("ENTITIES", kLine));
  const std::string cut = text.substr(0, text.find(" 20\r\n2\r\n") + 5);
  EXPECT_EQ(errorCodeOf([&] { loadDxf(scope.host(), cut); }), eUnexpectedEndOfFile);
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  EXPECT_EQ(scope.host().m_texts[0],
            OdString(u"Syntax error or premature end of file on line/offset 23."));

  // Damage costs what it is in, and the warning names its line: a code line that is no code in
  // ENTITIES (line 15), in the header (line 13), and a group where a header variable must start
  // (line 14).
  struct Row {
    const char* what;
    std::string text;
    const char16_t* warning;
  };
  std::string badCode = dxfFile("AC1015", {}, dxfSection("ENTITIES", {}));
  badCode.replace(badCode.find("  0\r\nENDSEC\r\n  0\r\nEOF"), 5, "abc\r\n");
  const Row rows[] = {
      {"no code in ENTITIES", badCode, u"ENTITIES: Invalid group code (line 15) - Skip"},
      {"no code in the header", dxfFile("AC1015", {{9, "$CLAYER"}, {8, "0"}, {999999, "x"}}, {}),
       u"Database header: Invalid group code (line 13) - Ignored"},
      {"a group where a name must be",
       dxfFile("AC1015", {{9, "$CECOLOR"}, {62, "1"}, {420, "5"}}, {}),
       u"Database header: group 420 where a variable must start (line 14) - Ignored"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scope.host().m_texts.clear();
    EXPECT_EQ(errorCodeOf([&] { loadDxf(scope.host(), row.text); }), eOk);
    EXPECT_NE(
        std::find(scope.host().m_texts.begin(), scope.host().m_texts.end(), OdString(row.warning)),
        scope.host().m_texts.end())
        << (scope.host().m_texts.empty() ? std::string() : narrow(scope.host().m_texts[0]));
  }
}

// A stream that is no DXF file (empty, text, binary bytes, lines of numbers) is refused by the
// recover as by the plain read: no empty drawing stands for it.
TEST(DxfLoader, TheRecoverRefusesWhatIsNoDxfFile) {
  DxfEngineScope scope;
  const std::string rows[] = {std::string(), "not a drawing\r\n",
                              std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18),
                              "1\r\n2\r\n3\r\n4\r\n"};
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    const OdResult plain = errorCodeOf([&] { loadDxf(scope.host(), text); });
    EXPECT_NE(plain, eOk);
    RecordingAuditInfo audit;
    EXPECT_EQ(errorCodeOf([&] { loadDxf(scope.host(), text, &audit); }), plain);
  }
}

TEST(DxfLoader, ReleaseAndSectionLoops) {
  DxfEngineScope scope;
  struct Row {
    const char* what;
    std::string text;
    OdResult error;
    int version;
    int lines;
  };
  const DxfGroups entities = dxfSection("ENTITIES", kLine);
  DxfGroups lowerTables = dxfSection(
      "tables", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Lower"}, {70, "0"}, {0, "ENDTAB"}});
  lowerTables.insert(lowerTables.end(), entities.begin(), entities.end());
  DxfGroups noHeader = entities;
  noHeader.push_back({0, "EOF"});
  DxfGroups lowerEof = dxfSection("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}});
  lowerEof.insert(lowerEof.end(), entities.begin(), entities.end());
  lowerEof.push_back({0, "eof"});
  lowerEof.push_back({0, "after the end"});
  const Row rows[] = {
      {"release 2000", dxfFile("AC1015", {}, entities), eOk, 23, 1},
      {"unknown release", dxfFile("AC1032", {}, entities), eInvalidFileVersion, 0, 0},
      {"release in lower case", dxfFile("ac1015", {}, entities), eInvalidFileVersion, 0, 0},
      {"no header: release 12", dxfText(noHeader), eOk, 16, 1},
      {"a section name in lower case is passed over", dxfFile("AC1015", {}, lowerTables), eOk, 23,
       1},
      {"eof in lower case", dxfText(lowerEof), eOk, 23, 1},
      {"SECTION then a group 3 is passed over",
       dxfFile("AC1015", {}, {{0, "SECTION"}, {3, "ENTITIES"}}), eOk, 23, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OdDbDatabasePtr database;
    EXPECT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), row.text); }), row.error);
    if (row.error != eOk)
      continue;
    EXPECT_EQ(database->originalFileVersion(), row.version);
    EXPECT_EQ(blockClasses(database->getModelSpaceId()).size(), std::size_t(row.lines));
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrNull().get());
    EXPECT_TRUE(layers->getAt(OdString(u"Lower")).isNull());
  }
}

TEST(DxfLoader, ThePreviewAlone) {
  DxfEngineScope scope;
  // The bytes of the 310 groups, whatever group 90 says: PolyLine3D.dxf's bitmap has the 28968
  // bytes its group 90 gives; sample_2000.dxf's group 90 says 17007 and its 310 groups hold
  // 16891 bytes of another preview form.
  struct Row {
    const char* file;
    OdUInt32 length;
    std::vector<OdUInt8> start;
  };
  const Row rows[] = {{"libredwg/2000/PolyLine3D.dxf", 28968, {0x28, 0, 0, 0}},
                      {"libredwg/sample_2000.dxf", 16891, {0x6B, 0x42, 0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    OdDbPreviewData preview;
    oddbReadPreviewImage(corpusStream(row.file), &preview);
    ASSERT_EQ(preview.m_bmp.length(), row.length);
    EXPECT_EQ(std::vector<OdUInt8>(preview.m_bmp.begin(), preview.m_bmp.begin() + 4), row.start);
  }

  // Release 14 keeps no preview; nor does a file under 1024 bytes, or one whose last section is
  // not THUMBNAILIMAGE.
  for (const char* file : {"libredwg/sample_r14.dxf", "ezdxf/integration_tests/data/MODEL.dxf"}) {
    SCOPED_TRACE(file);
    OdDbPreviewData none;
    oddbReadPreviewImage(corpusStream(file), &none);
    EXPECT_FALSE(none.hasImage());
  }
  OdDbPreviewData shortFile;
  oddbReadPreviewImage(memoryStream(dxfFile("AC1015", {}, {})), &shortFile);
  EXPECT_FALSE(shortFile.hasImage());
}

// A record name and the class the loader finds for it (none: null).
struct RecordClassRow {
  const char16_t* name;
  const char16_t* className;
};

void expectRecordClasses(OdDbDxfLoaderImpl& loader, std::span<const RecordClassRow> rows) {
  for (const RecordClassRow& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdRxClass* objectClass = loader.findClass(OdString(row.name));
    if (!row.className) {
      EXPECT_EQ(objectClass, nullptr);
      continue;
    }
    ASSERT_NE(objectClass, nullptr);
    EXPECT_EQ(objectClass->name(), OdString(row.className));
  }
}

TEST(DxfLoader, RecordNamesChooseTheirClasses) {
  DxfEngineScope scope;
  const OdRxObjectPtr made = OdDbDxfLoader::classDescriptor()->createInstance();
  auto* loader = dynamic_cast<OdDbDxfLoaderImpl*>(made.get());
  ASSERT_NE(loader, nullptr);
  const RecordClassRow rows[] = {{u"DIMENSION", u"OdDbDxfDimension"},
                                 {u"INSERT", u"OdDbDxfInsert"},
                                 {u"VERTEX", u"OdDbDxfVertex"},
                                 {u"POLYLINE", u"OdDbDxfPolyline"},
                                 {u"3DLINE", u"AcDbLine"},
                                 {u"line", u"AcDbLine"},
                                 {u"LwPolyline", u"AcDbPolyline"},
                                 {u"NO_SUCH_RECORD", nullptr}};
  expectRecordClasses(*loader, rows);
  EXPECT_EQ(loader->getRxClass()->name(), OdString(u"OdDbDxfLoader"));
  EXPECT_FALSE(loader->supportsPartialLoading());
}

// A record name makes a new object of its class, any letter case; an unknown name makes none.
TEST(DxfLoader, RecordNamesCreateObjectsOfTheirClasses) {
  DxfEngineScope scope;
  const OdRxObjectPtr made = OdDbDxfLoader::classDescriptor()->createInstance();
  auto* loader = dynamic_cast<OdDbDxfLoaderImpl*>(made.get());
  ASSERT_NE(loader, nullptr);
  const RecordClassRow rows[] = {{u"LINE", u"AcDbLine"},        {u"circle", u"AcDbCircle"},
                                 {u"INSERT", u"OdDbDxfInsert"}, {u"DICTIONARY", u"AcDbDictionary"},
                                 {u"NO_SUCH_RECORD", nullptr},  {u"", nullptr}};
  for (const RecordClassRow& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdDbObjectPtr first = loader->createObjectByDxfName(OdString(row.name));
    if (!row.className) {
      EXPECT_TRUE(first.isNull());
      continue;
    }
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->getRxClass()->name(), OdString(row.className));
    EXPECT_TRUE(first->objectId().isNull());
    // Each call makes an object of its own.
    const OdDbObjectPtr second = loader->createObjectByDxfName(OdString(row.name));
    EXPECT_NE(first.get(), second.get());
  }
}

// The DXF loader casts to itself; another controller, or none, to null.
TEST(DxfLoader, OnlyLoadersCastToTheLoader) {
  DxfEngineScope scope;
  const OdRxObjectPtr made = OdDbDxfLoader::classDescriptor()->createInstance();
  auto* loader = dynamic_cast<OdDbFilerController*>(made.get());
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(OdDbDxfLoader::cast(loader).get(), loader);
  const OdSmartPtr<OdTestFilerController> other = OdTestFilerController::create();
  EXPECT_TRUE(OdDbDxfLoader::cast(other.get()).isNull());
  EXPECT_TRUE(OdDbDxfLoader::cast(nullptr).isNull());
}

TEST(DxfLoader, RecordNamesLookedUpInTurnsKeepTheirClasses) {
  // Names of one length and first and last letter ("LINE", "line", "LONE"), names no class reads
  // among them, each looked up in turns: every lookup gives the name's own class.
  DxfEngineScope scope;
  const OdRxObjectPtr made = OdDbDxfLoader::classDescriptor()->createInstance();
  auto* loader = dynamic_cast<OdDbDxfLoaderImpl*>(made.get());
  ASSERT_NE(loader, nullptr);
  const RecordClassRow rows[] = {
      {u"LINE", u"AcDbLine"},        {u"LONE", nullptr},  {u"line", u"AcDbLine"},
      {u"POINT", u"AcDbPoint"},      {u"PRINT", nullptr}, {u"TEXT", u"AcDbText"},
      {u"TEXT ", nullptr},           {u"", nullptr},      {u"INSERT", u"OdDbDxfInsert"},
      {u"INSERT", u"OdDbDxfInsert"}, {u"IN", nullptr}};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(::testing::Message() << "pass " << pass);
    expectRecordClasses(*loader, rows);
  }
}

TEST(DxfLoader, TheEngineStartOpensDxfThroughTheHost) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawing(
      OdString(OdAnsiString(corpusPath("libredwg/sample_2000.dxf").c_str())));
  EXPECT_EQ(blockClasses(database->getModelSpaceId()).size(), 6u);
  // The standard styles by name.
  const OdDbObjectId standard = oddbStandardTextStyleId(database);
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(OdDbSymbolTableRecord::cast(standard.openObjectOrNull().get())->getName(),
            OdString(u"Standard"));
  EXPECT_FALSE(oddbStandardDimStyleId(database).isNull());
  EXPECT_FALSE(oddbStandardMLineStyleId(database).isNull());
}

// The error a failed load ends with names the place where reading stopped: the line of a text
// file, the byte offset of a binary one.
TEST(DxfLoader, ErrorsNameThePlace) {
  DxfEngineScope scope;
  const std::string text = dxfFile("AC1015", {}, dxfSection("ENTITIES", kLine));
  const std::string bad = text.substr(0, text.find(" 20\r\n2\r\n") + 5);
  std::string description;
  try {
    loadDxf(scope.host(), bad);
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
    description = narrow(error.description());
  }
  EXPECT_NE(description.find("(line 23)"), std::string::npos) << description;

  // A binary file cut in its ENTITIES section.
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/sample_2000.dxf"), false, false);
  std::string binary = savedDxf(source.get(), OdDb::kAC1015, 16, OdDb::kDxb);
  binary.resize(binary.size() / 2);
  description.clear();
  try {
    loadDxf(scope.host(), binary);
  } catch (const OdError& error) {
    description = narrow(error.description());
  }
  EXPECT_NE(description.find("(byte offset "), std::string::npos) << description;
}

// A table whose ENDTAB is missing ends at the next TABLE: the tables after it are read, and the
// host hears where.
TEST(DxfLoader, ATableWithoutItsEndEndsAtTheNextTable) {
  DxfEngineScope scope;
  DxfGroups tables = kTables;
  tables.erase(std::find(tables.begin(), tables.end(), std::pair<int, std::string>{0, "ENDTAB"}));
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = loadDxf(scope.host(), dxfFile("AC1015", {},
                                                       concat({dxfSection("TABLES", tables),
                                                               dxfSection("ENTITIES", kLine)})));
            }),
            eOk);
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrNull());
  EXPECT_TRUE(layers->has(OdString(u"0")));
  const OdDbSymbolTablePtr linetypes =
      OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrNull());
  EXPECT_TRUE(linetypes->has(OdString(u"Continuous")));
  bool reported = false;
  for (const OdString& text : scope.host().m_texts)
    reported = reported || narrow(text).find("ENDTAB missing before line") != std::string::npos;
  EXPECT_TRUE(reported);
}

// A TEXT record without a style (group 7) has DXF's default style, "Standard".
TEST(DxfLoader, ATextWithoutAStyleHasTheStandardOne) {
  DxfEngineScope scope;
  for (const char* release : {"AC1009", "AC1015"}) {
    SCOPED_TRACE(release);
    const bool r12 = std::string(release) == "AC1009";
    DxfGroups text = {{0, "TEXT"}, {5, "2B"}, {8, "0"}};
    if (!r12)
      text.insert(text.end(), {{100, "AcDbEntity"}, {100, "AcDbText"}});
    text.insert(text.end(), {{10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {1, "no style"}});
    if (!r12)
      text.push_back({100, "AcDbText"});
    DxfGroups styles = {{0, "TABLE"}, {2, "STYLE"}, {70, "1"}, {0, "STYLE"}};
    if (!r12)
      styles.insert(styles.end(),
                    {{5, "11"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbTextStyleTableRecord"}});
    styles.insert(styles.end(), {{2, "Standard"},
                                 {70, "0"},
                                 {40, "0"},
                                 {41, "1"},
                                 {50, "0"},
                                 {71, "0"},
                                 {42, "2.5"},
                                 {3, "txt"},
                                 {4, ""},
                                 {0, "ENDTAB"}});
    const OdDbDatabasePtr database = loadDxf(
        scope.host(),
        dxfFile(release, {}, concat({dxfSection("TABLES", styles), dxfSection("ENTITIES", text)})));
    OdDbTextPtr read;
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done() && read.isNull();
         it->step())
      read = OdDbText::cast(it->objectId().openObjectOrNull());
    ASSERT_FALSE(read.isNull());
    const OdDbSymbolTableRecordPtr style =
        OdDbSymbolTableRecord::cast(read->textStyle().openObjectOrNull());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName(), OdString(u"Standard"));
  }
}

// An R12 file (text or binary) cut inside its BLOCKS section and read in recover mode keeps what
// was read: the finding "File too short", and a drawing.
TEST(DxfLoader, AnR12FileCutInItsBlocksKeepsWhatWasRead) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/example_r12.dxf", "acadsharp/sample_AC1009_binary.dxf"}) {
    SCOPED_TRACE(file);
    std::string bytes = readText(corpusPath(file));
    const std::size_t blocks = bytes.find("BLOCKS");
    const std::size_t entities = bytes.find("ENTITIES");
    ASSERT_NE(blocks, std::string::npos);
    ASSERT_NE(entities, std::string::npos);
    bytes.resize(blocks + (entities - blocks) / 2);
    RecordingAuditInfo audit;
    audit.setFixMode(true);
    OdDbDatabasePtr database;
    EXPECT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), bytes, &audit); }), eOk);
    ASSERT_FALSE(database.isNull());
    bool tooShort = false;
    for (const RecordingAuditInfo::Report& report : audit.m_reports)
      tooShort = tooShort || narrow(report.what) == "File too short";
    EXPECT_TRUE(tooShort);
  }
}

} // namespace

// An R2000 file whose records hold no subclass markers (as R12 records): the records whose
// groups go unread are named, one finding each, in a load (as warnings) and in a recover; a
// record with its markers is read as it is.
TEST(DxfLoader, RecordsWithoutSubclassMarkersAreNamed) {
  DxfEngineScope scope;
  const DxfGroups layers = {{0, "TABLE"}, {2, "LAYER"},      {5, "2"},     {70, "1"},
                            {0, "LAYER"}, {5, "10"},         {2, "0"},     {70, "0"},
                            {62, "7"},    {6, "CONTINUOUS"}, {0, "ENDTAB"}};
  const DxfGroups entities = {{0, "LINE"}, {5, "2A"},         {8, "0"},  {10, "1"},
                              {20, "2"},   {30, "0"},         {11, "3"}, {21, "4"},
                              {31, "0"},   {0, "LINE"},       {5, "2B"}, {100, "AcDbEntity"},
                              {8, "0"},    {100, "AcDbLine"}, {10, "5"}, {20, "6"},
                              {30, "0"},   {11, "7"},         {21, "8"}, {31, "0"}};
  const std::string text = dxfFile(
      "AC1015", {}, concat({dxfSection("TABLES", layers), dxfSection("ENTITIES", entities)}));
  const auto named = [](const std::vector<std::string>& findings) {
    std::set<std::string> handles;
    for (const std::string& finding : findings)
      for (const char* handle : {"(10)", "(2A)", "(2B)"})
        if (finding.find(handle) != std::string::npos &&
            finding.find("outside its subclass markers") != std::string::npos)
          handles.insert(handle);
    return handles;
  };
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text); }), eOk);
  std::vector<std::string> warnings;
  for (const OdString& warning : scope.host().m_texts)
    warnings.push_back(narrow(warning));
  EXPECT_EQ(named(warnings), (std::set<std::string>{"(10)", "(2A)"}));
  const OdDbLinePtr marked =
      OdDbLine::cast(database->getObjectIdByHandle(OdDbHandle(0x2B)).openObjectOrThrow());
  EXPECT_EQ(marked->startPoint(), OdGePoint3d(5, 6, 0));

  RecordingAuditInfo audit;
  audit.setFixMode(true);
  ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), text, &audit); }), eOk);
  std::vector<std::string> reports;
  for (const RecordingAuditInfo::Report& report : audit.m_reports)
    reports.push_back(narrow(report.where + u" " + report.what + u" " + report.validation));
  EXPECT_EQ(named(reports), (std::set<std::string>{"(10)", "(2A)"}));
}

// A record of a later release without its handle group, whose first group is a subclass marker:
// its groups are read, and no finding names them.
TEST(DxfLoader, ARecordWithoutAHandleKeepsItsMarkers) {
  DxfEngineScope scope;
  const DxfGroups entities = {
      {0, "LINE"}, {100, "AcDbEntity"}, {8, "0"},  {100, "AcDbLine"}, {10, "1"},
      {20, "2"},   {30, "0"},           {11, "3"}, {21, "4"},         {31, "0"}};
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database =
                  loadDxf(scope.host(), dxfFile("AC1015", {}, dxfSection("ENTITIES", entities)));
            }),
            eOk);
  for (const OdString& warning : scope.host().m_texts)
    EXPECT_EQ(narrow(warning).find("outside its subclass markers"), std::string::npos)
        << narrow(warning);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  const OdDbObjectIteratorPtr it = space->newIterator();
  ASSERT_FALSE(it->done());
  const OdDbLinePtr line = OdDbLine::cast(it->objectId().openObjectOrThrow().get());
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(line->endPoint(), OdGePoint3d(3, 4, 0));
}
