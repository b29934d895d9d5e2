/*
 * Drives dimension style records through DWG and DXF filers that log what is written, then checks
 * the logs and the records read back from them. The usual path is to put values straight into a
 * record's variable block, write the record to a filer, rewind it, read it into the same or
 * another record and compare the blocks. Some tests patch or hand-write the log first, to reach
 * values a current record would not produce. Further tests cover the change count, the choice of
 * arrow block, erasing and auditing. Records are reopened by id between steps, so a pointer open
 * for writing has to be gone before the next open, which is why many blocks have their own braces.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestDimVars.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Impl = OdDbDimStyleTableRecordImpl;

// Unlike a fixture that hands out open records, this one returns ids, and the tests open a record
// in the mode a step needs.
struct DimStyleFixture {
  DimStyleFixture() : database(scope.host().createDatabase(true, 0)) {
    database->startUndoRecord();
  }

  // The table must be open for writing to take the record. Both pointers let go on return, so the
  // new style is closed when the caller gets its id.
  OdDbObjectId addStyle(const OdChar* name) {
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    record->setName(OdString(name));
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    return table->add(record.get());
  }
  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    return table->add(block.get());
  }
  OdDbObjectId addTextStyle(const OdChar* name) {
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OdString(name));
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    return table->add(style.get());
  }
  // The second argument lets an erased object be opened, which the erase test needs to bring a
  // style back.
  static OdDbDimStyleTableRecordPtr open(const OdDbObjectId& id,
                                         OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbDimStyleTableRecord::cast(id.openObjectOrThrow(mode, true));
  }
  // The reference points into the record itself, and writes through it bypass the setters and
  // their count. Some tests keep it after a temporary pointer has gone, which relies on the
  // database holding the object in memory.
  static OdDimensionInfo& block(const OdDbDimStyleTableRecordPtr& record) {
    return Impl::getImpl(record.get())->m_dimInfo;
  }

  // Declared before the database because the constructor needs its host, and so destroyed after
  // it.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// The groups written after the record's name and flags (the first 70).
std::vector<int> ownGroups(const OdTestDxfFiler& dxf) {
  // The result starts just behind the first 70: a log of 2, 70, 340 gives {340}. The log must
  // contain a 70, since the start is moved one past the place where the search stops.
  const std::vector<int> all = dxf.groupCodes();
  std::size_t start = 0;
  while (start < all.size() && all[start] != 70)
    ++start;
  return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(start) + 1, all.end());
}

// Both ends are included: range(3, 7) gives 3, 4, 5, 6, 7.
std::vector<int> range(int first, int last) {
  std::vector<int> codes;
  for (int code = first; code <= last; ++code)
    codes.push_back(code);
  return codes;
}

// The order of the parts is kept, which matters where the result is compared with the groups as
// they were written.
std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const std::vector<int>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A block with most variables away from their defaults.
void fillRich(OdDimensionInfo& b, const OdDbObjectId& textStyle, const OdDbObjectId& arrow) {
  // Neighbours differ, so that a value filed in another's place shows.
  for (OdUInt8* flag : {&b.m_DIMTOL, &b.m_DIMTOH, &b.m_DIMSE2, &b.m_DIMALT, &b.m_DIMSAH,
                        &b.m_DIMSOXD, &b.m_DIMSD1, &b.m_DIMUPT, &b.m_DIMFXLON})
    *flag = 1;
  b.m_DIMTIH = 0;
  // Values and places are matched by position, so a change to one list needs the same change in
  // the other. DIMATFIT 3 with DIMTMOVE 1, and DIMLUNIT 4 with DIMFRAC 2, are pairs that R14 can
  // express as its combined values 4 and 6. A pair it cannot express would make the R14 round trip
  // report a difference.
  const OdInt16 shorts[] = {5, 2, 3, 3, 1, 4, 4, 2, 1, 7, 0, 8, 6, 3, 1, 44, 1};
  OdInt16* shortPlaces[] = {
      &b.m_DIMALTD,  &b.m_DIMTFILL, &b.m_DIMJUST,  &b.m_DIMATFIT, &b.m_DIMTMOVE, &b.m_DIMTAD,
      &b.m_DIMLUNIT, &b.m_DIMFRAC,  &b.m_DIMAUNIT, &b.m_DIMDEC,   &b.m_DIMTDEC,  &b.m_DIMALTU,
      &b.m_DIMALTTD, &b.m_DIMADEC,  &b.m_DIMAZIN,  &b.m_DIMDSEP,  &b.m_DIMARCSYM};
  for (std::size_t i = 0; i < std::size(shortPlaces); ++i)
    *shortPlaces[i] = shorts[i];
  b.m_DIMZIN = 12;
  b.m_DIMTOLJ = 2;
  b.m_DIMTZIN = 4;
  b.m_DIMALTZ = 3;
  b.m_DIMALTTZ = 9;
  // Matched by position as above: the tenth value, 0.35, goes to DIMTXT and the next, -0.1, to
  // DIMCEN. The twenty values are all different, so a swap of two of them shows.
  const double reals[] = {2.5,  0.3,  0.1,  0.5, 0.2, 0.25, 0.05,  0.01, 0.02, 0.35,
                          -0.1, 0.07, 10.0, 2.0, 0.4, 0.8,  0.125, 0.75, 3.5,  0.6};
  double* realPlaces[] = {&b.m_DIMSCALE, &b.m_DIMASZ, &b.m_DIMEXO,    &b.m_DIMDLI,  &b.m_DIMEXE,
                          &b.m_DIMRND,   &b.m_DIMDLE, &b.m_DIMTP,     &b.m_DIMTM,   &b.m_DIMTXT,
                          &b.m_DIMCEN,   &b.m_DIMTSZ, &b.m_DIMALTF,   &b.m_DIMLFAC, &b.m_DIMTVP,
                          &b.m_DIMTFAC,  &b.m_DIMGAP, &b.m_DIMALTRND, &b.m_DIMFXL,  &b.m_DIMJOGANG};
  for (std::size_t i = 0; i < std::size(realPlaces); ++i)
    *realPlaces[i] = reals[i];
  // Four different indexes, so that colours filed in each other's place are noticed.
  b.m_DIMTFILLCLR.setColorIndex(4);
  b.m_DIMCLRD.setColorIndex(1);
  b.m_DIMCLRE.setColorIndex(2);
  b.m_DIMCLRT.setColorIndex(3);
  b.m_DIMLWD = 35;
  b.m_DIMLWE = -1;
  b.m_DIMPOST = OdString(u"<> mm");
  b.m_DIMAPOST = OdString(u"[] in");
  // The references come from the caller because they must belong to the database under test.
  // DIMBLK2 is not touched, so one arrow reference keeps the value it had.
  b.m_DIMTXSTY = textStyle;
  b.m_DIMBLK = arrow;
  b.m_DIMBLK1 = arrow;
  b.m_DIMLDRBLK = arrow;
}

// --- DWG ---

// The n-th logged value of a kind from `from` on; its index.
std::size_t indexOf(const OdTestDwgFiler& filer, OdTestFilerValueKind kind, std::size_t from,
                    int n = 0) {
  // The countdown moves only on values of the wanted kind, and a match at `from` itself counts as
  // number 0. With n = 5 the sixth match is returned. Without a match the test is marked as failed
  // and the result lies one past the last value.
  const std::vector<OdTestFilerValue>& values = filer.values();
  for (std::size_t i = from; i < values.size(); ++i) {
    if (values[i].kind == kind && n-- == 0)
      return i;
  }
  ADD_FAILURE() << "no such value";
  return values.size();
}

// The filer hands out its log as const, so the cast is needed to change what a later read will
// get. The kind of the value stays as logged.
void patch(OdTestDwgFiler& filer, std::size_t index, OdInt64 value) {
  const_cast<OdTestFilerValue&>(filer.values()[index]).integer = value;
}

// A record is written as R14, the logged values are changed by hand, and a second record reads
// them. This reaches combinations that the fresh style would not write itself.
TEST(DimStyleDwg, R14CombinedValuesAndFlagByte) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Old");
  const auto dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database.get());
  f.open(id, OdDb::kForRead)->writeDwgFields(dwg.get());
  // The record's own values start after its name with the first byte: the eight flags.
  std::size_t name = 0;
  while (name < dwg->values().size() && dwg->values()[name].text != u"Old")
    ++name;
  // The search starts at the name so that bytes logged earlier are not taken for the flags.
  const std::size_t flags = indexOf(*dwg, OdTestFilerValueKind::UInt8, name);
  // The flag byte is number 0 in this count, so the fit value is the fifth byte after it.
  const std::size_t fit = indexOf(*dwg, OdTestFilerValueKind::UInt8, flags, 5);
  const std::size_t unit = indexOf(*dwg, OdTestFilerValueKind::Int16, flags);
  // The unit value is number 0 here, which makes this the sixth 16-bit value after it.
  const std::size_t clrd = indexOf(*dwg, OdTestFilerValueKind::Int16, unit, 6);
  // 0xA5 is 1010 0101 in binary, and the eight flags checked below come out as 1, 0, 1, 0, 0, 1,
  // 0, 1.
  patch(*dwg, flags, 0xA5);
  patch(*dwg, fit, 4);
  patch(*dwg, unit, 6);
  // A negative number is no colour index; the reader is expected to turn it into ByBlock.
  patch(*dwg, clrd, -3);

  const OdDbObjectId copyId = f.addStyle(u"Copy");
  {
    const OdDbDimStyleTableRecordPtr copy = f.open(copyId);
    dwg->rewind();
    ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
    // The reader must use up the whole log. A value too few or too many would mean that reading
    // and writing disagree about the layout.
    EXPECT_EQ(dwg->readPosition(), dwg->values().size());
    const OdDimensionInfo& b = f.block(copy);
    EXPECT_EQ(std::vector<int>({b.m_DIMTOL, b.m_DIMLIM, b.m_DIMTIH, b.m_DIMTOH, b.m_DIMSE1,
                                b.m_DIMSE2, b.m_DIMALT, b.m_DIMTOFL}),
              std::vector<int>({1, 0, 1, 0, 0, 1, 0, 1}));
    // One stored value splits in two: fit 4 becomes DIMATFIT 3 and DIMTMOVE 1, and below it unit 6
    // becomes DIMLUNIT 4 and DIMFRAC 2.
    EXPECT_EQ(b.m_DIMATFIT, 3);
    EXPECT_EQ(b.m_DIMTMOVE, 1);
    EXPECT_EQ(b.m_DIMLUNIT, 4);
    EXPECT_EQ(b.m_DIMFRAC, 2);
    EXPECT_TRUE(b.m_DIMCLRD.isByBlock());

    // Written back, the combined values compose again.
    const auto again = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database.get());
    copy->writeDwgFields(again.get());
    // The positions found in the first log serve for the second as well, since both have the same
    // version and the name was read along with the values.
    EXPECT_EQ(again->values()[flags].integer, 0xA5);
    EXPECT_EQ(again->values()[fit].integer, 4);
    EXPECT_EQ(again->values()[unit].integer, 6);
  }

  // DIMUNIT 9 is out of the table: DIMLUNIT 2, DIMFRAC 2.
  patch(*dwg, unit, 9);
  // The same log is read a second time, so it has to go back to its start.
  dwg->rewind();
  const OdDbDimStyleTableRecordPtr copy = f.open(copyId);
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  EXPECT_EQ(f.block(copy).m_DIMLUNIT, 2);
  EXPECT_EQ(f.block(copy).m_DIMFRAC, 2);
}

// A copy filer at the current version has to carry the whole block, including variables that the
// DXF releases tested further down leave out.
TEST(DimStyleDwg, InMemoryCopyKeepsEveryVariable) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Rich");
  const OdDbObjectId arrow = f.addBlock(u"_DOT");
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    OdDimensionInfo& b = f.block(style);
    fillRich(b, f.database->getTextStyleStandardId(), arrow);
    // These variables are not touched by fillRich, so they are set here to keep them from passing
    // merely because both records hold the default.
    b.m_DIMTXTDIRECTION = 1;
    b.m_DIMMZS = OdString(u"cm");
    b.m_DIMALTMZF = 25.0;
    b.m_DIMLTEX2 = f.database->getLinetypeContinuousId();
    // Replaces the index 2 set by fillRich, so that a colour given by its components travels too.
    b.m_DIMCLRE.setRGB(10, 20, 30);
  }
  const OdDbObjectId copyId = f.addStyle(u"Copy");
  const auto dwg =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, f.database.get());
  f.open(id, OdDb::kForRead)->dwgOut(dwg.get());
  const OdDbDimStyleTableRecordPtr copy = f.open(copyId);
  ASSERT_EQ(copy->dwgIn(dwg.get()), eOk);
  EXPECT_EQ(odTestDifferingDimVars(f.block(f.open(id, OdDb::kForRead)), f.block(copy)),
            std::vector<int>());
  // Compared once more as a whole colour, apart from the helper that compares the blocks.
  EXPECT_EQ(f.block(copy).m_DIMCLRE, f.block(f.open(id, OdDb::kForRead)).m_DIMCLRE);
  // The name is part of what is read, so the record added as "Copy" now answers to the name of its
  // source.
  EXPECT_EQ(copy->getName(), u"Rich");
}

// --- change count ---

TEST(DimStyleChanges, ReadsAndSettersCountUntilTheModifiedStateIsReset) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Counted");
  // Opens the record for reading and closes it again, so it is called while no pointer holds the
  // style for writing.
  const auto changes = [&] {
    return Impl::getImpl(f.open(id, OdDb::kForRead).get())->changeCount();
  };
  EXPECT_EQ(changes(), 0u);
  EXPECT_FALSE(oddbIsChangedDimStyle(f.open(id, OdDb::kForRead).get()));
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    // One setter call raises both the flag and the count. They part at closing, where only the
    // flag is reset.
    style->setDimtxsty(f.database->getTextStyleStandardId());
    EXPECT_TRUE(oddbIsChangedDimStyle(style.get()));
    EXPECT_EQ(Impl::getImpl(style.get())->changeCount(), 1u);
  }
  // Closing resets the modified state, and the flag with it; the count stays.
  EXPECT_FALSE(oddbIsChangedDimStyle(f.open(id, OdDb::kForRead).get()));
  EXPECT_EQ(changes(), 1u);

  // Pairs a filer type with whether reading from such a filer counts as a change.
  struct Row {
    OdDb::FilerType type;
    bool counts;
  };
  const Row rows[] = {{OdDb::kFileFiler, true},     {OdDb::kCopyFiler, true},
                      {OdDb::kUndoFiler, true},     {OdDb::kBagFiler, true},
                      {OdDb::kIdXlateFiler, false}, {OdDb::kDeepCloneFiler, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const OdUInt32 before = changes();
    const auto dwg = OdTestDwgFiler::create(row.type, OdDb::kCurrentVersion, f.database.get());
    // The record is given back its own values, so a count can come only from the act of reading,
    // not from a difference in the data.
    f.open(id, OdDb::kForRead)->writeDwgFields(dwg.get());
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    dwg->rewind();
    ASSERT_EQ(style->readDwgFields(dwg.get()), eOk);
    // A whole read adds one, however many variables it stores.
    EXPECT_EQ(Impl::getImpl(style.get())->changeCount(), before + (row.counts ? 1 : 0));
    EXPECT_EQ(oddbIsChangedDimStyle(style.get()), row.counts);
  }

  // A newer DXF read counts, an R12 one does not.
  for (const OdDb::DwgVersion version : {OdDb::kAC1027, OdDb::kAC1009}) {
    const OdUInt32 before = changes();
    const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, version, f.database.get());
    // R12 has its own pair of methods for writing and reading, so both sides must branch in the
    // same way.
    if (version == OdDb::kAC1009)
      f.open(id, OdDb::kForRead)->writeDxfFieldsR12(dxf.get());
    else
      f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
    dxf->rewind();
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    if (version == OdDb::kAC1009)
      ASSERT_EQ(style->readDxfFieldsR12(dxf.get()), eOk);
    else
      ASSERT_EQ(style->readDxfFields(dxf.get()), eOk);
    // The limit of 16 separates the two versions of the loop: AC1027 lies above it and adds one,
    // AC1009 does not and adds nothing.
    EXPECT_EQ(Impl::getImpl(style.get())->changeCount(), before + (version > 16 ? 1 : 0));
  }

  // Other objects, and none, never report a change.
  EXPECT_FALSE(oddbIsChangedDimStyle(nullptr));
  // A text style record is passed, so the function has to look at the type of the object before
  // its state.
  EXPECT_FALSE(oddbIsChangedDimStyle(
      f.database->getTextStyleStandardId().openObjectOrThrow(OdDb::kForRead).get()));
}

TEST(DimStyleChanges, ArrowsFromHandlesCountNothing) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Handles");
  const OdDbObjectId arrow = f.addBlock(u"_OPEN");
  const OdDbDimStyleTableRecordPtr style = f.open(id);
  Impl* impl = Impl::getImpl(style.get());
  const OdUInt64 handle = OdUInt64(arrow.getHandle());
  // These four take a raw handle and look up the block, in contrast to the setters that take an id
  // and count.
  impl->setDimblkFromHandle(handle);
  impl->setDimblk1FromHandle(handle);
  impl->setDimblk2FromHandle(handle);
  impl->setDimldrblkFromHandle(handle);
  const OdDimensionInfo& b = impl->m_dimInfo;
  EXPECT_EQ(std::vector<OdDbObjectId>({b.m_DIMBLK, b.m_DIMBLK1, b.m_DIMBLK2, b.m_DIMLDRBLK}),
            std::vector<OdDbObjectId>(4, arrow));
  // An unknown handle gives the null id and makes no stub.
  impl->setDimblk2FromHandle(0x7FFFFF);
  EXPECT_TRUE(b.m_DIMBLK2.isNull());
  // The lookup is repeated through the database to see that the failed one did not register the
  // handle.
  EXPECT_TRUE(f.database->getObjectIdByHandle(OdDbHandle(0x7FFFFF)).isNull());
  // Five calls were made, one of them with an unknown handle, and the count is still where it
  // began.
  EXPECT_EQ(impl->changeCount(), 0u);
}

// --- arrows, erase, audit ---

TEST(DimStyleRecord, ArrowBlockIdBySeparateArrows) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Arrows");
  const OdDbObjectId blk = f.addBlock(u"_DOT");
  const OdDbObjectId blk1 = f.addBlock(u"_OPEN");
  const OdDbObjectId blk2 = f.addBlock(u"_SMALL");
  // The state of the style, the index asked for and the block that must come back.
  struct Row {
    bool sah;
    bool withBlk1;
    int index;
    OdDbObjectId expected;
  };
  // With separate arrows on, index 0 gives DIMBLK1 and index 1 gives DIMBLK2. DIMBLK is the answer
  // when DIMBLK1 is null, when the index is neither 0 nor 1, and when separate arrows are off.
  const Row rows[] = {{true, true, 0, blk1}, {true, true, 1, blk2}, {true, false, 0, blk},
                      {true, true, 2, blk},  {true, true, -1, blk}, {false, true, 0, blk},
                      {false, true, 1, blk}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.sah << row.withBlk1 << row.index);
    {
      // The style is closed at the end of this block, before it is opened for reading below.
      const OdDbDimStyleTableRecordPtr style = f.open(id);
      OdDimensionInfo& b = f.block(style);
      b.m_DIMSAH = row.sah ? 1 : 0;
      b.m_DIMBLK = blk;
      b.m_DIMBLK1 = row.withBlk1 ? blk1 : OdDbObjectId();
      b.m_DIMBLK2 = blk2;
    }
    EXPECT_EQ(f.open(id, OdDb::kForRead)->arrowBlockId(row.index), row.expected);
  }
}

TEST(DimStyleRecord, CurrentStyleCannotBeErased) {
  DimStyleFixture f;
  const OdDbObjectId current = f.database->getDIMSTYLE();
  ASSERT_FALSE(current.isNull());
  // The refusal comes as a result code and not as an exception, both from the handler and from
  // erase itself.
  EXPECT_EQ(f.open(current)->handleErase(true), eObjectCantBeErased);
  EXPECT_EQ(f.open(current)->erase(true), eObjectCantBeErased);
  EXPECT_FALSE(current.isErased());

  const OdDbObjectId other = f.addStyle(u"Other");
  f.open(other)->erase(true);
  EXPECT_TRUE(other.isErased());
  // The record is erased at this point and can be reached only because open() accepts erased
  // objects.
  f.open(other)->erase(false);
  EXPECT_FALSE(other.isErased());
}

TEST(DimStyleRecord, AuditReportsTheBlockAndAZeroLengthFactor) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Broken");
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    f.block(style).m_DIMLFAC = 0.0;
    f.block(style).m_DIMTXT = 0.0;
  }
  // The order matters: the pass without fixing must leave both zeros in place, so that the second
  // pass finds the same two errors and repairs them.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    // Repairing writes to the record, so that pass needs it open for writing.
    f.open(id, fix ? OdDb::kForWrite : OdDb::kForRead)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.numErrorsFixed(), fix ? 2 : 0);
    ASSERT_EQ(audit.m_errors.size(), 2u);
    // The text height is reported first, although the test broke the length factor first. The
    // position in the list follows the audit's own order.
    EXPECT_EQ(odTestPrintable(audit.m_errors[0].validation), "Not >0");
    EXPECT_EQ(odTestPrintable(audit.m_errors[0].defaultValue), "Set to 0.18");
    EXPECT_EQ(odTestPrintable(audit.m_errors[1].value), "Dimlfac");
    EXPECT_EQ(odTestPrintable(audit.m_errors[1].validation), "Not >0");
    EXPECT_EQ(odTestPrintable(audit.m_errors[1].defaultValue), "Set to 1");
    EXPECT_NE(odTestPrintable(audit.m_errors[1].name).find("AcDbDimStyleTableRecord"),
              std::string::npos);
    const OdDimensionInfo& b = f.block(f.open(id, OdDb::kForRead));
    // Without fixing the zeros stay. With fixing, the values are the defaults named in the
    // messages, 1 and 0.18.
    EXPECT_EQ(b.m_DIMLFAC, fix ? 1.0 : 0.0);
    EXPECT_EQ(b.m_DIMTXT, fix ? 0.18 : 0.0);
  }
  // A repaired record audits clean.
  OdTestAuditInfo audit;
  f.open(id, OdDb::kForRead)->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 0);
}

// --- DXF ---

TEST(DimStyleDxf, DefaultsAreOmittedUnlessTheFilerIncludesThem) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Plain");
  const auto omitting = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(omitting.get());
  // For an untouched style only the text style reference is left; the other variables are at their
  // defaults.
  EXPECT_EQ(ownGroups(*omitting), std::vector<int>({340}));

  const auto including = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  including->setIncludesDefaultValues(true);
  f.open(id, OdDb::kForRead)->writeDxfFields(including.get());
  // The comparison is by order as well as by content, and the order is not purely numeric: 345 to
  // 347 come after 371 and 372. The colour groups 176 to 178 are absent because ByBlock colours
  // are left out even when defaults are included.
  const std::vector<int> expected = concat({{3, 4},
                                            range(40, 50),
                                            {69, 90, 290},
                                            range(71, 79),
                                            range(140, 148),
                                            range(170, 175),
                                            {179},
                                            range(271, 286),
                                            {288, 289},
                                            range(340, 344),
                                            {371, 372},
                                            range(345, 347)});
  EXPECT_EQ(ownGroups(*including), expected);
}

TEST(DimStyleDxf, ColoursByBlockAndTheBagFiler) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Colours");
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    f.block(style).m_DIMCLRD.setColorIndex(2);
    f.block(style).m_DIMCLRE.setColorIndex(3);
  }
  const auto file = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(file.get());
  // The third colour was not set and stays ByBlock, so 178 is missing.
  EXPECT_EQ(ownGroups(*file), std::vector<int>({176, 177, 340}));

  const auto bag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kCurrentVersion, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(bag.get());
  // A bag filer gets all three colours, ByBlock or not, and the arrows as names under 5, 6 and 7.
  // Other defaults are still left out.
  EXPECT_EQ(ownGroups(*bag), std::vector<int>({5, 6, 7, 176, 177, 178, 270, 340}));
}

TEST(DimStyleDxf, R14GroupsInTheOrderOfThatRelease) {
  DimStyleFixture f;
  const OdDbObjectId id = f.addStyle(u"R14");
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    // The one value away from its default, to be found again in the combined fit value under 287.
    f.block(style).m_DIMATFIT = 2;
  }
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
  // R14 omits no defaults, so a nearly untouched style gives the full list. Note that 340 comes
  // before 275.
  const std::vector<int> expected = concat({range(3, 7),
                                            range(40, 48),
                                            range(140, 147),
                                            range(71, 78),
                                            range(170, 178),
                                            range(270, 274),
                                            {340, 275},
                                            range(280, 288)});
  EXPECT_EQ(ownGroups(*dxf), expected);
  const std::vector<OdTestFilerValue>& items = dxf->items();
  // The group list checked above contains 270 and 287, so neither test in this loop is passed over
  // unnoticed.
  for (const OdTestFilerValue& item : items) {
    if (item.groupCode == 287) {
      EXPECT_EQ(item.integer, 2);
    }
    if (item.groupCode == 270) {
      EXPECT_EQ(item.integer, 2);
    }
  }

  // R12 files with handles give a dimension style its handle under 105.
  const auto r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFieldsR12(r12.get());
  // The whole log is compared here, not just the part after 70, because the handle under 105 comes
  // before the name. The list ends at 178: there is no text style reference in R12.
  EXPECT_EQ(r12->groupCodes(), concat({{105, 2, 70},
                                       range(3, 7),
                                       range(40, 48),
                                       range(140, 147),
                                       range(71, 78),
                                       range(170, 178)}));
}

TEST(DimStyleDxf, RoundTripByRelease) {
  DimStyleFixture f;
  const OdDbObjectId arrow = f.addBlock(u"_DOT");
  const OdDbObjectId source = f.addStyle(u"Rich");
  {
    const OdDbDimStyleTableRecordPtr style = f.open(source);
    fillRich(f.block(style), f.database->getTextStyleStandardId(), arrow);
    f.block(style).m_DIMLTYPE = f.database->getLinetypeContinuousId();
    f.block(style).m_DIMTFILLCLR.setRGB(200, 100, 50);
  }
  // A release and the codes, as odTestDifferingDimVars reports them, that may differ after a round
  // trip through it.
  struct Row {
    OdDb::DwgVersion version;
    std::vector<int> lost; // the variables the release does not carry
  };
  // Not carried even by AC1027, so these are in the list of every row.
  const std::vector<int> newer = {294, 295, 296, 297, 298};
  const std::vector<int> since2007 = {49, 50, 69, 70, 90, 290, 345, 346, 347};
  // An older release loses what a newer one loses and more, so the lists build on each other.
  const Row rows[] = {
      {OdDb::kAC1027, newer},
      {OdDb::kAC1015, concat({since2007, newer})},
      {OdDb::kAC1014, concat({{79, 148, 278, 341, 371, 372}, since2007, newer})},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, row.version, f.database.get());
    f.open(source, OdDb::kForRead)->writeDxfFields(dxf.get());
    OdString targetName;
    // Reading renames the target to "Rich", so a new record under its own number is added for each
    // round and addressed by id.
    targetName.format(u"Target%d", ++number);
    const OdDbObjectId target = f.addStyle(targetName.wideChars());
    dxf->rewind();
    {
      const OdDbDimStyleTableRecordPtr style = f.open(target);
      ASSERT_EQ(style->readDxfFields(dxf.get()), eOk);
      EXPECT_EQ(style->getName(), u"Rich");
    }
    const OdDimensionInfo& read = f.block(f.open(target, OdDb::kForRead));
    std::vector<int> differing =
        odTestDifferingDimVars(f.block(f.open(source, OdDb::kForRead)), read);
    std::vector<int> unexpected;
    // The lost variables are allowed to differ but not required to, since a value may happen to
    // equal the target's default.
    for (int code : differing) {
      if (std::find(row.lost.begin(), row.lost.end(), code) == row.lost.end())
        unexpected.push_back(code);
    }
    EXPECT_EQ(unexpected, std::vector<int>());
    // Of the three releases, just AC1027 passes this condition. For the other two the fill colour
    // is among the lost variables.
    if (row.version > OdDb::kAC1018b) {
      EXPECT_EQ(read.m_DIMTFILLCLR, f.block(f.open(source, OdDb::kForRead)).m_DIMTFILLCLR);
    }
    // R14 arrows travel by name: "_DOT" is found again.
    EXPECT_EQ(read.m_DIMBLK, arrow);
  }
}

TEST(DimStyleDxf, NamesAndTextStyleBoundWhenLoadingEnds) {
  DimStyleFixture f;
  const OdDbObjectId arrow = f.addBlock(u"_DOT");
  const OdDbObjectId first = f.database->getTextStyleStandardId();
  const OdDbObjectId current = f.addTextStyle(u"Current");
  // Makes the current text style differ from the standard one, so that the checks below can tell
  // which of the two a resolver chose.
  f.database->setTEXTSTYLE(current);
  const OdDbObjectId id = f.addStyle(u"Late");

  // A newer file without 340, naming "_Dot" before the block table exists.
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  // The controller ties the filer to the loader, where the reader leaves work that must wait until
  // loading ends.
  dxf->setController(loader.get());
  dxf->writeString(100, OdString(u"AcDbSymbolTableRecord"));
  dxf->writeString(100, OdString(u"AcDbDimStyleTableRecord"));
  dxf->writeString(2, OdString(u"Late"));
  dxf->writeInt16(70, 0);
  dxf->writeString(5, OdString(u"_Dot"));
  dxf->writeDouble(41, 2.5);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(f.database.get());
  const OdDbObjectId blocks = impl->m_blockTableId;
  // Hides the block table, as in a file that reaches its dimension styles before the blocks, so
  // the arrow name cannot be looked up during the read.
  impl->m_blockTableId = OdDbObjectId();
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id);
    // Cleared so that a text style found later must come from the resolver and not from the time
    // the style was created.
    f.block(style).m_DIMTXSTY = OdDbObjectId();
    dxf->rewind();
    ASSERT_EQ(style->readDxfFields(dxf.get()), eOk);
    // The arrow name has to wait, while the plain value 2.5 under 41 takes effect at once.
    EXPECT_TRUE(f.block(style).m_DIMBLK.isNull());
    EXPECT_EQ(f.block(style).m_DIMASZ, 2.5);
  }
  // Must be restored before the resolver runs, because that is when the arrow name is looked up.
  impl->m_blockTableId = blocks;
  // One resolver serves both the missing text style and the arrow name.
  ASSERT_EQ(loader->numLoadResolvers(), 1u);
  const OdUInt32 changes = Impl::getImpl(f.open(id, OdDb::kForRead).get())->changeCount();
  loader->resolveLoadResolvers();
  {
    const OdDbDimStyleTableRecordPtr style = f.open(id, OdDb::kForRead);
    // A newer file without a text style gets the standard one, even though another style is
    // current. The arrow "_Dot" is matched to the block "_DOT" without regard to case.
    EXPECT_EQ(f.block(style).m_DIMTXSTY, first);
    EXPECT_EQ(f.block(style).m_DIMBLK, arrow);
    // Finishing the load is not an edit, so the count stays where the read left it.
    EXPECT_EQ(Impl::getImpl(style.get())->changeCount(), changes);
  }

  // An R12 file: the current text style.
  const OdDbDxfLoaderPtr r12Loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const auto r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, f.database.get());
  r12->setController(r12Loader.get());
  // The record now holds the standard text style, but the R12 log has no group for it. The
  // resolver therefore replaces it with the current one, while the arrow comes back through its
  // name.
  f.open(id, OdDb::kForRead)->writeDxfFieldsR12(r12.get());
  r12->rewind();
  ASSERT_EQ(f.open(id)->readDxfFieldsR12(r12.get()), eOk);
  ASSERT_EQ(r12Loader->numLoadResolvers(), 1u);
  r12Loader->resolveLoadResolvers();
  EXPECT_EQ(f.block(f.open(id, OdDb::kForRead)).m_DIMTXSTY, current);
  EXPECT_EQ(f.block(f.open(id, OdDb::kForRead)).m_DIMBLK, arrow);

  // A file that names its text style and no arrows leaves nothing for later; an erased record
  // is left alone by its resolver.
  const OdDbDxfLoaderPtr quiet = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const auto named = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  named->setController(quiet.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(named.get());
  named->rewind();
  ASSERT_EQ(f.open(id)->readDxfFields(named.get()), eOk);
  // At this version the arrows go out as references, not names, and the text style is given under
  // 340, so the read leaves no resolver behind.
  EXPECT_EQ(quiet->numLoadResolvers(), 0u);
}

} // namespace
