// Dimension style records through the DWG object streams of every release, and the styles of real
// drawings.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestDimVars.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace dwg_test;

// Gives the variables inside the record itself, not a copy, so the test fills and compares them
// without any setter. The reference lives no longer than the record. When a temporary pointer is
// passed in, the use has to end within the same statement.
OdDimensionInfo& blockOf(const OdDbDimStyleTableRecordPtr& record) {
  return OdDbDimStyleTableRecordImpl::getImpl(record.get())->m_dimInfo;
}

// A drawing of the host with a controller of the release under test attached.
class DwgDimStyleRecords : public ::testing::Test {
protected:
  // Members are built in declaration order, scope, database, controller, so both the database and
  // the controller exist when the body joins them.
  DwgDimStyleRecords() : database(scope.host().createDatabase(true, 0)) {
    controller->startDbLoading(database.get());
  }
  // Undoes the link made in the constructor before any member goes. The database's own pointer to
  // the controller is dropped here. The members then go in reverse order, so the database is gone
  // before the scope that holds its host.
  ~DwgDimStyleRecords() override {
    controller->startDbLoading(nullptr);
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }

  // The record gets its name before it enters the table. The table stays open for writing only
  // until the end of the return statement.
  OdDbObjectId add(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record, const OdChar* name) {
    record->setName(OdString(name));
    return OdDbSymbolTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite))->add(record);
  }
  OdDbObjectId addStyle(const OdChar* name) {
    return add(database->getDimStyleTableId(), OdDbDimStyleTableRecord::createObject().get(), name);
  }
  OdDbObjectId addBlock(const OdChar* name) {
    return add(database->getBlockTableId(), OdDbBlockTableRecord::createObject().get(), name);
  }

  // What passes from write to read. The handle start travels beside the bytes because read sets it
  // on the stream by hand before the object's parts are opened.
  struct Record {
    OdBinaryData data;
    OdUInt32 handleStart = 0;
  };

  // Writes type number, optional size, then the object's fields. The handle and string buffers are
  // local and only the data buffer is returned, so read has to find every part of the record in
  // that one buffer once releaseBuffer has run.
  template <class Stream>
  Record write(const OdDbObject* object, bool sizeField) {
    OdBinaryData handles;
    OdBinaryData strings;
    const OdSmartPtr<Stream> out = OdRxObjectImpl<Stream>::createObject();
    out->setObjectId(object->objectId());
    Record record;
    // The branch not taken is not instantiated, so a stream class needs only the overload with its
    // own number of buffers. The stream of the older releases has no buffer for strings.
    if constexpr (std::is_same_v<Stream, OdDwgFileSplitStream>)
      out->openWriteSplit(&record.data, &handles, controller.get());
    else
      out->openWriteSplit(&record.data, &handles, &strings, controller.get());
    out->writeObjectType(69);
    // The size, when there is one, stands between the type number and the fields. roundTrip asks
    // for it up to AC1021 and leaves it out from AC1024.
    if (sizeField)
      out->writeSizePlaceholder();
    object->dwgOut(out.get());
    out->releaseBuffer();
    record.handleStart = out->handleStart();
    return record;
  }

  // Takes the steps in the order of the record: type number, handle start, the separate parts,
  // then the fields. The object must already be bound to its id, since the stream asks the object
  // for it.
  template <class Stream>
  OdResult read(OdDbObject* object, const Record& record) {
    const OdSmartPtr<Stream> in = OdRxObjectImpl<Stream>::createObject();
    in->setSplitHandles(true);
    in->setObjectId(object->objectId());
    in->openBuffer(&record.data, controller.get());
    in->readObjectType();
    in->setHandleStart(record.handleStart);
    in->readObjectStreams();
    const OdResult result = object->dwgIn(in.get());
    // An answer of eOk does not show that a field was skipped at the end of the record; bits left
    // over do.
    EXPECT_EQ(in->bitsLeft(OdDbDwgFiler::RecordPart::kData), 0u);
    return result;
  }

  // The style under `id` is written, replaced on its stub by a new record that reads the record
  // as a loader would, and written again: the same bits. The new record is returned.
  template <class Stream>
  OdDbDimStyleTableRecordPtr roundTrip(const OdDbObjectId& id, OdDb::DwgVersion version,
                                       bool sizeField) {
    // Both writes and the read take the release from the controller, so it is set before the first
    // of them.
    controller->setDwgVersion(version, 0);
    // The source is opened in a temporary that closes at the end of this statement, before another
    // object takes its place under the id.
    const Record first = write<Stream>(id.openObjectOrThrow(OdDb::kForRead).get(), sizeField);
    const OdDbDimStyleTableRecordPtr fresh = OdDbDimStyleTableRecord::createObject();
    // Binding comes before reading, because read hands the new record's objectId to the stream.
    id.bindObject(fresh.get());
    EXPECT_EQ(read<Stream>(fresh.get(), first), eOk);
    const Record second = write<Stream>(fresh.get(), sizeField);
    // Equal bytes show only that reader and writer agree with each other. A variable that neither
    // of them files would pass here, which is why the test also compares the variables of the
    // returned record.
    EXPECT_EQ(std::vector<OdUInt8>(first.data.begin(), first.data.end()),
              std::vector<OdUInt8>(second.data.begin(), second.data.end()));
    EXPECT_EQ(first.handleStart, second.handleStart);
    return fresh;
  }

  CorpusScope scope;
  OdDbDatabasePtr database;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
};

TEST_F(DwgDimStyleRecords, EveryReleaseCarriesItsVariables) {
  // Two distinct blocks, so that arrowhead references filed in each other's place would show as a
  // difference.
  const OdDbObjectId dot = addBlock(u"_DOT");
  const OdDbObjectId open = addBlock(u"_OPEN");
  OdDimensionInfo rich;
  // Neighbours differ, so that a value filed in another's place shows.
  for (OdUInt8* flag : {&rich.m_DIMTOL, &rich.m_DIMTOH, &rich.m_DIMSE2, &rich.m_DIMALT,
                        &rich.m_DIMSAH, &rich.m_DIMSOXD, &rich.m_DIMSD1, &rich.m_DIMUPT})
    *flag = 1;
  rich.m_DIMTIH = 0;
  rich.m_DIMALTD = 5;
  rich.m_DIMZIN = 12;
  rich.m_DIMTOLJ = 2;
  rich.m_DIMJUST = 3;
  rich.m_DIMATFIT = 3;
  rich.m_DIMTMOVE = 1;
  rich.m_DIMTZIN = 4;
  rich.m_DIMALTZ = 3;
  rich.m_DIMALTTZ = 9;
  rich.m_DIMTAD = 4;
  rich.m_DIMLUNIT = 4;
  rich.m_DIMFRAC = 2;
  rich.m_DIMAUNIT = 1;
  rich.m_DIMDEC = 7;
  rich.m_DIMTDEC = 0;
  rich.m_DIMALTU = 8;
  rich.m_DIMALTTD = 6;
  rich.m_DIMADEC = 3;
  rich.m_DIMAZIN = 1;
  rich.m_DIMDSEP = 44;
  // Value i goes to place i, so both lists need the same length and order: index 10 puts -0.1 into
  // m_DIMCEN and index 12 puts 10.0 into m_DIMALTF. The 22 values all differ, so two swapped
  // variables cannot compare equal.
  const double reals[] = {2.5,  0.3,  0.1, 0.5, 0.2, 0.25,  0.05, 0.01, 0.02, 0.35, -0.1,
                          0.07, 10.0, 2.0, 0.4, 0.8, 0.125, 0.75, 3.5,  0.6,  60.0, 70.0};
  double* places[] = {&rich.m_DIMSCALE, &rich.m_DIMASZ,    &rich.m_DIMEXO, &rich.m_DIMDLI,
                      &rich.m_DIMEXE,   &rich.m_DIMRND,    &rich.m_DIMDLE, &rich.m_DIMTP,
                      &rich.m_DIMTM,    &rich.m_DIMTXT,    &rich.m_DIMCEN, &rich.m_DIMTSZ,
                      &rich.m_DIMALTF,  &rich.m_DIMLFAC,   &rich.m_DIMTVP, &rich.m_DIMTFAC,
                      &rich.m_DIMGAP,   &rich.m_DIMALTRND, &rich.m_DIMFXL, &rich.m_DIMJOGANG,
                      &rich.m_DIMMZF,   &rich.m_DIMALTMZF};
  for (std::size_t i = 0; i < std::size(places); ++i)
    *places[i] = reals[i];
  rich.m_DIMCLRD.setColorIndex(1);
  rich.m_DIMCLRE.setColorIndex(2);
  rich.m_DIMCLRT.setColorIndex(5);
  rich.m_DIMLWD = 35;
  rich.m_DIMLWE = -1;
  rich.m_DIMPOST = OdString(u"<> mm");
  rich.m_DIMAPOST = OdString(u"[] in");
  rich.m_DIMTXSTY = database->getTextStyleStandardId();
  rich.m_DIMBLK = dot;
  rich.m_DIMBLK2 = open;
  rich.m_DIMLDRBLK = open;
  rich.m_DIMTFILL = 2;
  rich.m_DIMTFILLCLR.setRGB(200, 100, 50);
  rich.m_DIMARCSYM = 1;
  rich.m_DIMFXLON = 1;
  rich.m_DIMLTYPE = database->getLinetypeContinuousId();
  rich.m_DIMLTEX2 = database->getLinetypeByBlockId();
  rich.m_DIMTXTDIRECTION = 1;
  rich.m_DIMMZS = OdString(u"cm");
  rich.m_DIMALTMZS = OdString(u"mm");

  // These lists hold the codes by which odTestDifferingDimVars reports a variable, grouped by the
  // first release that carries it.
  const std::vector<int> since2010 = {294, 295, 296, 297, 298};
  const std::vector<int> since2007 = {49, 50, 69, 70, 90, 290, 345, 346, 347};
  const std::vector<int> since2000 = {79, 148, 179, 278, 341, 371, 372};
  struct Row {
    OdDb::DwgVersion version;
    std::vector<std::vector<int>> lost;
  };
  // Each row names the codes that may differ after a round trip. For AC1015 a difference under 49
  // is accepted, while one under 148 fails, since 148 is given up only for AC1014. From AC1024
  // nothing may differ.
  const Row rows[] = {{OdDb::kAC1014, {since2000, since2007, since2010}},
                      {OdDb::kAC1015, {since2007, since2010}},
                      {OdDb::kAC1018, {since2007, since2010}},
                      {OdDb::kAC1021, {since2010}},
                      {OdDb::kAC1024, {}},
                      {OdDb::kAC1027, {}}};
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    OdString name;
    // Gives Rich1 to Rich6, a style of its own for each release, so no release starts from a
    // record that an earlier one has already read back.
    name.format(u"Rich%d", ++number);
    const OdDbObjectId id = addStyle(name.wideChars());
    blockOf(OdDbDimStyleTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite))) = rich;

    OdDbDimStyleTableRecordPtr read;
    if (row.version <= OdDb::kAC1018)
      read = roundTrip<OdDwgFileSplitStream>(id, row.version, true);
    else if (row.version == OdDb::kAC1021)
      read = roundTrip<OdDwgR21FileSplitStream>(id, row.version, true);
    else
      read = roundTrip<OdDwgR24FileSplitStream>(id, row.version, false);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->getName(), name);
    std::vector<int> unexpected;
    // Keeps the differing codes that no list of the row excuses. A listed code that comes through
    // unchanged is no failure either.
    for (int code : odTestDifferingDimVars(rich, blockOf(read))) {
      bool lost = false;
      for (const std::vector<int>& codes : row.lost)
        lost = lost || std::find(codes.begin(), codes.end(), code) != codes.end();
      if (!lost)
        unexpected.push_back(code);
    }
    EXPECT_EQ(unexpected, std::vector<int>());
    // Colours go in full from AC1018.
    if (row.version > OdDb::kAC1018b) {
      EXPECT_EQ(blockOf(read).m_DIMTFILLCLR, rich.m_DIMTFILLCLR);
    }
    // A file read counts one change.
    EXPECT_EQ(OdDbDimStyleTableRecordImpl::getImpl(read.get())->changeCount(), 1u);
  }
}

// The standard style of the example drawing in every release, as the drawing's own DXF export
// lists it.
TEST(DwgCorpusDimStyles, ExampleDrawingsHaveTheirIsoStyle) {
  CorpusScope scope;
  for (const char* file :
       {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg", "libredwg/example_2000.dwg",
        "libredwg/example_2004.dwg", "libredwg/example_2007.dwg", "libredwg/example_2010.dwg",
        "libredwg/example_2013.dwg"}) {
    SCOPED_TRACE(file);
    // One host serves all the drawings and gathers their warnings, so the list is emptied before
    // each of them.
    scope.host().m_warnings.clear();
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    // The style has the same handle, 0x27, in each of these drawings, so one lookup serves them
    // all.
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(0x27));
    const OdDbDimStyleTableRecordPtr style =
        OdDbDimStyleTableRecord::cast(id.openObjectOrNull(OdDb::kForRead));
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName(), u"ISO-25");
    const OdDimensionInfo& b = blockOf(style);
    EXPECT_EQ(b.m_DIMSCALE, 1.0);
    EXPECT_EQ(b.m_DIMASZ, 2.5);
    EXPECT_EQ(b.m_DIMEXO, 0.625);
    EXPECT_EQ(b.m_DIMDLI, 3.75);
    EXPECT_EQ(b.m_DIMEXE, 1.25);
    EXPECT_EQ(b.m_DIMTXT, 2.5);
    EXPECT_EQ(b.m_DIMCEN, 2.5);
    // The expected value is 1 / 25.4 rounded to 14 decimals. It differs from the exact quotient by
    // about 2.5e-15, which is inside the tolerance but would fail an exact comparison.
    EXPECT_NEAR(b.m_DIMALTF, 0.03937007874016, 1e-14);
    EXPECT_EQ(b.m_DIMGAP, 0.625);
    EXPECT_EQ(b.m_DIMTIH, 0);
    EXPECT_EQ(b.m_DIMTOH, 0);
    EXPECT_EQ(b.m_DIMTOFL, 1);
    EXPECT_EQ(b.m_DIMTAD, 1);
    EXPECT_EQ(b.m_DIMZIN, 8);
    EXPECT_EQ(b.m_DIMTZIN, 8);
    EXPECT_EQ(b.m_DIMALTD, 3);
    EXPECT_EQ(b.m_DIMALTTD, 3);
    EXPECT_EQ(b.m_DIMDEC, 2);
    EXPECT_EQ(b.m_DIMTDEC, 2);
    EXPECT_EQ(b.m_DIMTOLJ, 0);
    EXPECT_EQ(b.m_DIMATFIT, 3);
    EXPECT_EQ(b.m_DIMTMOVE, 0);
    EXPECT_EQ(b.m_DIMLUNIT, 2);
    EXPECT_EQ(b.m_DIMFRAC, 0);
    EXPECT_TRUE(b.m_DIMCLRD.isByBlock());
    EXPECT_TRUE(b.m_DIMBLK.isNull());
    EXPECT_EQ(b.m_DIMTXSTY, database->getObjectIdByHandle(OdDbHandle(0x11)));
    // R2000 and later files carry the decimal separator: a comma.
    if (database->originalFileVersion() > OdDb::kAC1014) {
      EXPECT_EQ(b.m_DIMDSEP, 44);
    }
    // Only a warning that this very style was read improperly counts; warnings about other objects
    // of the drawing are let through.
    EXPECT_EQ(std::count(scope.host().m_warnings.begin(), scope.host().m_warnings.end(),
                         std::make_pair(eObjectImproperlyRead, id)),
              0);
  }
}

} // namespace
