// Damaged copies of corpus DXF files made by the tests: a dictionary that is its owner's entry,
// a multiline attribute whose record names a missing object, a handle replaced by a long text.

#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace dxf_test;

// The corpus file with value line `line` (1-based) replaced.
std::string withLine(const std::string& relative, std::size_t line, const std::string& value) {
  const std::string text = readText(corpusPath(relative));
  std::size_t start = 0;
  for (std::size_t i = 1; i < line; ++i)
    start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start);
  if (end > start && text[end - 1] == '\r')
    --end;
  return text.substr(0, start) + value + text.substr(end);
}

std::string streamBytes(OdStreamBuf* stream) {
  return streamText(stream);
}

OdDbDictionaryPtr dictionaryOf(OdDbDatabase* database, OdUInt64 handle) {
  return OdDbDictionary::cast(database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
}

// Dictionary 17's entry "Standard" names C, the named-objects dictionary that owns 17: the read,
// saves to DXF and to DWG, the read of that DWG, a second save and a clone of 17 each walk the
// cycle once; the recover's audit breaks it by removing the entry that closes it.
TEST(DxfDamagedFiles, DictionaryCycleIsWalkedOnceAndBrokenByTheAudit) {
  DxfEngineScope scope;
  const std::string damaged = withLine("libredwg/2000/entities-2d.dxf", 2540, "C");
  ASSERT_NE(damaged, readText(corpusPath("libredwg/2000/entities-2d.dxf")));
  const OdDbDatabasePtr database = loadDxf(scope.host(), damaged);
  ASSERT_FALSE(dictionaryOf(database.get(), 0x17).isNull());
  EXPECT_EQ(dictionaryOf(database.get(), 0x17)->getEntryId(OdString(u"Standard")).getHandle(),
            OdDbHandle(0xC));

  const OdStreamBufPtr dxf = memoryStream(std::string());
  database->writeDrawing(dxf.get(), OdDb::kDxf, OdDb::kAC1015);
  const OdStreamBufPtr dwg = memoryStream(std::string());
  database->writeDrawing(dwg.get(), OdDb::kDwg, OdDb::kAC1014);
  const OdDbDatabasePtr fromDwg =
      scope.host().readDrawingStream(memoryStream(streamBytes(dwg.get())), false, false);
  const OdStreamBufPtr again = memoryStream(std::string());
  fromDwg->writeDrawing(again.get(), OdDb::kDwg, OdDb::kAC1014);
  EXPECT_GT(again->length(), 0u);

  OdDbObjectIdArray ids;
  ids.append(database->getObjectIdByHandle(OdDbHandle(0x17)));
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  database->deepCloneObjects(ids, database->getNamedObjectsDictionaryId(), *map);

  RecordingAuditInfo audit;
  const OdDbDatabasePtr recovered = loadDxf(scope.host(), damaged, &audit);
  const auto broken = std::find_if(audit.m_reports.begin(), audit.m_reports.end(), [](auto& r) {
    return narrow(r.what) == "Breaking circular reference from \"(17)\" to \"(C)\"";
  });
  EXPECT_NE(broken, audit.m_reports.end());
  EXPECT_FALSE(dictionaryOf(recovered.get(), 0x17)->hasEntryNamed(OdString(u"Standard")));
  EXPECT_FALSE(dictionaryOf(recovered.get(), 0xC).isNull());
}

// The multiline record of attribute definition 796 names an object the file lacks: the
// definition stays single-line, and the read says so.
TEST(DxfDamagedFiles, MissingMultilineRecordLeavesTheAttributeSingleLine) {
  DxfEngineScope scope;
  const OdDbDatabasePtr whole =
      loadDxf(scope.host(), readText(corpusPath("acadsharp/sample_AC1018_ascii.dxf")));
  const auto definition = [](OdDbDatabase* database) {
    return OdDbAttributeDefinition::cast(
        database->getObjectIdByHandle(OdDbHandle(0x796)).openObjectOrNull());
  };
  ASSERT_FALSE(definition(whole.get()).isNull());
  EXPECT_TRUE(definition(whole.get())->hasMText());

  const std::string damaged = withLine("acadsharp/sample_AC1018_ascii.dxf", 35882, "FFFFF");
  scope.host().m_texts.clear();
  const OdDbDatabasePtr database = loadDxf(scope.host(), damaged);
  ASSERT_FALSE(definition(database.get()).isNull());
  EXPECT_FALSE(definition(database.get())->hasMText());
  EXPECT_TRUE(std::any_of(
      scope.host().m_texts.begin(), scope.host().m_texts.end(), [](const OdString& text) {
        return narrow(text).find("AcDbAttributeDefinition(796)") != std::string::npos &&
               narrow(text).find("ACAD_MLATT") != std::string::npos;
      }));

  RecordingAuditInfo audit;
  const OdDbDatabasePtr recovered = loadDxf(scope.host(), damaged, &audit);
  EXPECT_FALSE(definition(recovered.get())->hasMText());
  EXPECT_TRUE(std::any_of(audit.m_reports.begin(), audit.m_reports.end(), [](auto& report) {
    return narrow(report.what) == "Entry \"ACAD_MLATT\" of the extension dictionary of "
                                  "AcDbAttributeDefinition(796) names no object (line 35882)";
  }));
}

// An extension-dictionary handle replaced by 300,000 characters (a LEADER's in Leader.dxf, the
// table style 87's in TS1.dxf): the reader drops the value and says so with its line.
TEST(DxfDamagedFiles, DroppedValuesAreWarnedWithTheirLines) {
  DxfEngineScope scope;
  struct Row {
    const char* file;
    std::size_t line;
  };
  for (const Row& row :
       {Row{"libredwg/2000/Leader.dxf", 2276}, Row{"libredwg/2000/TS1.dxf", 33116}}) {
    SCOPED_TRACE(row.file);
    scope.host().m_texts.clear();
    loadDxf(scope.host(), readText(corpusPath(row.file)));
    EXPECT_FALSE(std::any_of(
        scope.host().m_texts.begin(), scope.host().m_texts.end(),
        [](const OdString& text) { return narrow(text).find(" holds \"") != std::string::npos; }));
    scope.host().m_texts.clear();
    loadDxf(scope.host(), withLine(row.file, row.line, std::string(300000, 'x')));
    const std::string expected = "line " + std::to_string(row.line) + ": group 360 holds \"" +
                                 std::string(40, 'x') + "...\", no handle: dropped";
    EXPECT_TRUE(std::any_of(scope.host().m_texts.begin(), scope.host().m_texts.end(),
                            [&](const OdString& text) { return narrow(text) == expected; }))
        << expected;
  }
}

// The first INSERT of r2.6/entities.dxf given 30000 rows and columns, 1 and 2 apart: its extents
// come from its corners, and a draw places a bounded number of copies (and the array's outline)
// and stops when the regeneration is aborted.
TEST(DxfDamagedFiles, HugeArrayIsMeasuredAndDrawnWithinABound) {
  DxfEngineScope scope;
  std::string text = readText(corpusPath("libredwg/r2.6/entities.dxf"));
  const std::size_t insert = text.find("\nINSERT");
  ASSERT_NE(insert, std::string::npos);
  const std::size_t next = text.find("\n  0", insert + 1);
  text.insert(next + 1, " 70\r\n30000\r\n 71\r\n30000\r\n 44\r\n1.0\r\n 45\r\n2.0\r\n");
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  OdDbMInsertBlockPtr array;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && array.isNull(); it->step())
    array = OdDbMInsertBlock::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(array.isNull());
  ASSERT_EQ(array->rows(), 30000);
  ASSERT_EQ(array->columns(), 30000);

  // The extents: those of one copy moved to the four corners, together.
  OdGeExtents3d extents;
  ASSERT_EQ(array->getGeomExtents(extents), eOk);
  const OdDbMInsertBlockPtr one = OdDbMInsertBlock::cast(array->cloneObject());
  one->setRows(1);
  one->setColumns(1);
  OdGeExtents3d corners;
  for (const int row : {0, 29999}) {
    for (const int column : {0, 29999}) {
      OdGeVector3d offset(column * 1.0 / array->scaleFactors().sx,
                          row * 2.0 / array->scaleFactors().sy, 0.0);
      offset.transformBy(array->blockTransform());
      const OdDbMInsertBlockPtr copy = OdDbMInsertBlock::cast(one->cloneObject());
      copy->transformBy(OdGeMatrix3d::translation(offset));
      OdGeExtents3d part;
      ASSERT_EQ(copy->getGeomExtents(part), eOk);
      corners.addExt(part);
    }
  }
  EXPECT_TRUE(extents.minPoint().isEqualTo(corners.minPoint(), OdGeTol(1e-6)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(corners.maxPoint(), OdGeTol(1e-6)));

  // A draw: at most about 65,536 copies of the block (each draws a few entities), with the
  // outline; an abort after 100 checks stops it there.
  const auto draws = [](const OdTestGiRecorder& recorder) {
    return std::count(recorder.primitives().begin(), recorder.primitives().end(), "draw");
  };
  {
    OdTestGiRecorder recorder(database.get());
    recorder.draw(array.get());
    EXPECT_GT(draws(recorder), 60000);
    EXPECT_LT(draws(recorder), 10 * 70000);
    // The outline comes before the copies.
    const auto& primitives = recorder.primitives();
    const auto first = std::find(primitives.begin(), primitives.end(), "draw");
    EXPECT_NE(std::find(primitives.begin(), first, "polyline(5)"), first);
  }
  OdTestGiRecorder aborted(database.get());
  aborted.m_abortAfter = 100;
  aborted.draw(array.get());
  EXPECT_LT(draws(aborted), 10 * 110);
}

// The converter on example_r13 with two bytes of the cell style map 1F93 changed (its record's
// CRC made right): in its handle, which the read names and reads past; or in its data, where the
// read skips the object, naming it, and the save writes the drawing without it. The drawing is
// written and verified: the table style's extension dictionary, which the read of the damaged
// file keeps, is taken in by the read back as it is from the whole file.
TEST(DxfDamagedFiles, ConverterReadsADamagedR13Drawing) {
  struct Row {
    std::size_t at;
    std::vector<OdUInt8> bytes;
    const char* options;
  };
  const Row rows[] = {{2, {0x80, 0x80}, " --verify"}, {8, {0xFF, 0xFF}, " --verify"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.at);
    std::vector<OdUInt8> bytes = dwg_test::readBytes(corpusPath("libredwg/example_r13.dwg"));
    dwg_test::patchR15Object(bytes, 0x1F93, row.at, row.bytes);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("lumdex-damaged-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(&bytes)) + "-" +
         std::to_string(row.at));
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / "damaged_r13.dwg";
    const std::filesystem::path output = folder / "converted.dwg";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = std::string(LUMDEX_DWGCONVERT) + " '" + input.string() + "' '" +
                                output.string() + "' --release 2000" + row.options + " 2>&1";
    std::string printed;
    EXPECT_EQ(runPrinting(command, printed), 0) << printed;
    EXPECT_NE(printed.find("release: AC1015"), std::string::npos) << printed;
    EXPECT_NE(printed.find("(1F93)"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::exists(output));
    std::filesystem::remove_all(folder);
  }
}

// The corpus file's lines with line `line` (1-based) deleted, doubled or replaced by `value`.
enum class LineEdit { Delete, Double, Replace };
std::string editedLine(const std::string& relative, std::size_t line, LineEdit edit,
                       const std::string& value = std::string()) {
  if (edit == LineEdit::Replace)
    return withLine(relative, line, value);
  const std::string text = readText(corpusPath(relative));
  std::size_t start = 0;
  for (std::size_t i = 1; i < line; ++i)
    start = text.find('\n', start) + 1;
  const std::size_t next = text.find('\n', start) + 1;
  const std::string own = text.substr(start, next - start);
  return text.substr(0, start) + (edit == LineEdit::Double ? own + own : std::string()) +
         text.substr(next);
}

// The bytes of a corpus DWG with bytes of a 2004-2013 data page changed (`at` file offsets),
// the page's checksums written again, or 16 bytes inverted at `at`.
std::vector<OdUInt8> damagedPage(const std::string& relative, OdUInt64 page,
                                 const std::vector<std::pair<std::size_t, OdUInt8>>& bytes) {
  std::vector<OdUInt8> file = dwg_test::readBytes(corpusPath(relative));
  const std::size_t data = std::size_t(page) + OdDwgR18DataPageHeader::kSize;
  for (const auto& [at, value] : bytes)
    dwg_test::patchR18Page(file, page, at - data, {value});
  return file;
}

// From outside, saves of drawings whose read lost something (an application record, an
// object's owner or entries, a record of its extended data), each a recipe of a damaged corpus
// file: the converter's --verify passes (every object the drawing held is read back or named),
// and the save names what it left out; a text file holds no group 1001 without a name.
TEST(DxfDamagedFiles, SavesOfDamagedReadsKeepOrNameEveryObject) {
  std::vector<OdUInt8> sample = dwg_test::readBytes(corpusPath("acadsharp/sample_AC1018.dwg"));
  dwg_test::invertR18PageBytes(sample, 0xE8A0, 0x11484 - 0xE8A0 - OdDwgR18DataPageHeader::kSize);
  const std::vector<OdUInt8> ray = damagedPage("libredwg/2010/RAY.dwg", 0x7860,
                                               {{0x82DD, 0xB2}, {0x8D12, 0x61}, {0x7957, 0x9C}});
  const auto text = [](const std::string& dxf) {
    return std::vector<OdUInt8>(dxf.begin(), dxf.end());
  };
  struct Row {
    const char* what;
    std::vector<OdUInt8> input;
    const char* extension;
    const char* options;
    const char* printed;
    const char* output = "saved.dxf";
  };
  const Row rows[] = {
      {"RAY.dwg, an application record lost", ray, "dwg", "--release 2013",
       "warning: Extended data of 1 object not saved: its application ("},
      {"RAY.dwg to binary DXF", ray, "dwg", "--release 2013 --binary",
       "warning: Extended data of 1 object not saved: its application ("},
      {"sample_AC1018.dwg recovered, a cell style map replaced", sample, "dwg",
       "--release 2013 --recover",
       "warning: AcDbCellStyleMap: 1 objects not saved: the conversion for the release let them "
       "go (F64)"},
      {"sample_AC1018.dwg recovered, saved as DWG 2004", sample, "dwg", "--release 2004 --recover",
       "warning: AcDbCellStyleMap: 1 objects not saved: the conversion for the release let them "
       "go (F64)",
       "saved.dwg"},
      {"sample_2004.dxf, {ACAD_REACTORS doubled",
       text(editedLine("libredwg/sample_2004.dxf", 8322, LineEdit::Double)), "dxf",
       "--release 2013",
       "warning: AcDbDictionary(A0): Entry \"OPACITYTILE\" of the extension dictionary of "
       "AcDbMaterial(9F) names no object (line 7384) - Removed"},
      {"sample_2010.dxf, a 330 deleted",
       text(editedLine("libredwg/sample_2010.dxf", 9877, LineEdit::Delete)), "dxf",
       "--release 2013",
       "warning: AcDbDictionary(B0): Entry \"DIFFUSETILE\" of the extension dictionary of "
       "AcDbMaterial(AF) names no object (line 8958) - Removed"},
      {"2000/Leader.dxf, a scale's 300 made a tab",
       text(editedLine("libredwg/2000/Leader.dxf", 5193, LineEdit::Replace, "\t")), "dxf",
       "--release 2013",
       "warning: AcDbLeaderObjectContextData: 1 objects not saved: the conversion for the release "
       "let them go (783)"},
      // Before 2010 the read makes per-scale data again, but not data whose scale is lost.
      {"2000/Leader.dxf, a scale's 300 made a tab, saved as DXF 2000",
       text(editedLine("libredwg/2000/Leader.dxf", 5193, LineEdit::Replace, "\t")), "dxf",
       "--release 2000",
       "warning: AcDbLeaderObjectContextData: 1 objects not saved: the conversion for the release "
       "let them go (783)"},
      {"2000/Leader.dxf, a scale's 300 made a tab, saved as DWG 2000",
       text(editedLine("libredwg/2000/Leader.dxf", 5193, LineEdit::Replace, "\t")), "dxf",
       "--release 2000",
       "warning: AcDbLeaderObjectContextData: 1 objects not saved: the conversion for the release "
       "let them go (783)",
       "saved.dwg"},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lumdex-damaged-saves-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::filesystem::path input = folder / (std::string("damaged.") + row.extension);
    const std::filesystem::path output = folder / row.output;
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(row.input.data()), std::streamsize(row.input.size()));
    const std::string command = std::string(LUMDEX_DWGCONVERT) + " '" + input.string() + "' '" +
                                output.string() + "' " + row.options + " --verify 2>&1";
    std::string printed;
    EXPECT_EQ(runPrinting(command, printed), 0) << printed;
    EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
    EXPECT_EQ(printed.find("\nnot read back: "), std::string::npos) << printed;
    if (std::string(row.options).find("--binary") == std::string::npos &&
        output.extension() == ".dxf")
      EXPECT_EQ(readText(output.string()).find("\r\n1001\r\n\r\n"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

// A DXF file whose HEADER section name is damaged (2000, 2013 and R14 Leader.dxf, "HEADEX"): the
// section is known by its variables and read as the HEADER, and said; every leader keeps its
// vertices and its dimension style, and a save of the drawing reads back whole.
TEST(DxfDamagedFiles, AHeaderWithADamagedNameIsReadByItsVariables) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/2000/Leader.dxf", "libredwg/2013/Leader.dxf", "libredwg/r14/Leader.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr whole = loadDxf(scope.host(), readText(corpusPath(file)));
    scope.host().m_texts.clear();
    const OdDbDatabasePtr damaged = loadDxf(scope.host(), withLine(file, 4, "HEADEX"));
    EXPECT_TRUE(std::any_of(
        scope.host().m_texts.begin(), scope.host().m_texts.end(), [](const OdString& warning) {
          return narrow(warning) ==
                 "SECTION \"HEADEX\": no section has this name (line 4) - Set to HEADER";
        }));
    EXPECT_EQ(damaged->originalFileVersion(), whole->originalFileVersion());
    const auto leaders = [](OdDbDatabase* database) {
      std::vector<std::string> found;
      const OdDbBlockTableRecordPtr space =
          OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        const OdDbLeaderPtr leader = OdDbLeader::cast(it->objectId().openObjectOrNull());
        if (leader.isNull())
          continue;
        const OdDbObjectPtr style = leader->dimensionStyle().openObjectOrNull();
        found.push_back(std::to_string(leader->numVertices()) + " " +
                        (style.isNull() ? std::string("-")
                                        : narrow(OdDbSymbolTableRecord::cast(style)->getName())));
      }
      return found;
    };
    const std::vector<std::string> expected = leaders(whole.get());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(leaders(damaged.get()), expected);
    const OdDbDatabasePtr back = loadDxf(scope.host(), savedDxf(damaged.get(), OdDb::kAC1027));
    EXPECT_EQ(leaders(back.get()), expected);
  }
}

} // namespace

namespace {

// A run of 256 FF bytes in an R12 file from the dummy point of POLYLINE 1713 on: its vertices and
// the group 0 of POLYLINE 1717 are gone, and the groups of 1717 are read as 1713's. The read
// names the second handle with its line; the undamaged file has none.
TEST(DxfDamagedFiles, ARecordMergedIntoTheOneBeforeItIsNamedByItsHandle) {
  DxfEngineScope scope;
  const std::string whole = readText(corpusPath("acadsharp/sample_AC1009_ascii.dxf"));
  std::string damaged = whole;
  ASSERT_GT(damaged.size(), 0xEFFDu + 256);
  damaged.replace(0xEFFD, 256, std::string(256, '\xFF'));
  const auto named = [&](const std::string& part) {
    return std::any_of(
        scope.host().m_texts.begin(), scope.host().m_texts.end(),
        [&](const OdString& text) { return narrow(text).find(part) != std::string::npos; });
  };
  scope.host().m_texts.clear();
  ASSERT_FALSE(loadDxf(scope.host(), damaged).isNull());
  EXPECT_TRUE(named("group 5 holds a second handle, 1717 (line 10100)"));
  scope.host().m_texts.clear();
  ASSERT_FALSE(loadDxf(scope.host(), whole).isNull());
  EXPECT_FALSE(named("second handle"));
}

} // namespace
