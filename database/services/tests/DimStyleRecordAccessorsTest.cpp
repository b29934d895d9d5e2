// The plain getters and setters of a dimension style's variables: four value checks, the id
// checks, and the change count every setter keeps.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/testsupport/OdTestDimVars.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace dbobject_test;
using Impl = OdDbDimStyleTableRecordImpl;

// Shared by both tests: a fresh database, a way to add named styles, and direct access to a
// style's variable block.
struct AccessorFixture {
  AccessorFixture() : database(scope.host().createDatabase(true, 0)) {}

  // The record is returned still open for writing, so a test can call setters on it at once; it
  // closes when the last pointer lets go.
  OdDbDimStyleTableRecordPtr addStyle(const OdChar* name) {
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    record->setName(OdString(name));
    oddbSymbolTableAdd(database->getDimStyleTableId(), record.get());
    return record;
  }
  // Writing through this reference goes past the setters, so there is no value check and no change
  // count.
  static OdDimensionInfo& block(const OdDbDimStyleTableRecord* record) {
    return Impl::getImpl(record)->m_dimInfo;
  }

  // The scope must be declared before the database: the constructor takes the host from it, and
  // members are destroyed in reverse order, so the database goes first.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(DimStyleRecordAccessors, EveryVariableReadsBackWhatWasSet) {
  AccessorFixture f;
  const OdDbDimStyleTableRecordPtr target = f.addStyle(u"Target");
  const OdDbDimStyleTableRecordPtr source = f.addStyle(u"Source");
  // Every value away from the target's: the metric column, and references of the drawing.
  OdDimensionInfo& given = f.block(source);
  given.setDefaults(1);
  given.m_DIMTXSTY = f.database->getTextStyleStandardId();
  given.m_DIMBLK = oddbFindOrCreateArrowBlock(u"Dot", f.database.get());
  given.m_DIMLDRBLK = oddbFindOrCreateArrowBlock(u"Open", f.database.get());
  given.m_DIMBLK1 = given.m_DIMBLK;
  given.m_DIMLTYPE = f.database->getLinetypeByBlockId();
  given.m_DIMCLRT.setColorIndex(5);
  given.m_DIMPOST = OdString(u"<> mm");
  given.m_DIMLWD = 35;
  given.m_DIMSAH = 1;
  given.m_DIMFXLON = 1;
  given.m_DIMJOGANG = 0.5;
  given.m_DIMMZS = OdString(u"cm");
  const OdUInt32 before = Impl::getImpl(target.get())->changeCount();
// Each row of the included table expands to one call that feeds the source's getter into the
// target's setter. The other columns are ignored here.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  target->set##key(source->accessor());
#include "database/core/symboltables/OdDimVars.def"
  EXPECT_EQ(odTestDifferingDimVars(f.block(target), given), std::vector<int>());
  // One count for each setter call, so 78 must follow the number of rows in the table when a
  // variable is added or removed.
  EXPECT_EQ(Impl::getImpl(target.get())->changeCount(), before + 78);
  EXPECT_TRUE(oddbIsChangedDimStyle(target));
  // Getters give the stored values in the accessor types.
  EXPECT_TRUE(target->dimsah());
  EXPECT_EQ(target->dimlwd(), OdDb::kLnWt035);
  // Not assigned above, so the 8 comes from the metric column.
  EXPECT_EQ(target->dimtzin(), 8);
  EXPECT_EQ(target->dimmzs(), OdString(u"cm"));
}

// The rows run in order on one shared style. What a row stores stays for the checks after the
// loop.
TEST(DimStyleRecordAccessors, FourValueChecksAndTheIdChecks) {
  AccessorFixture f;
  OdDbDimStyleTableRecordPtr style = f.addStyle(u"Checked");
  const OdDbObjectId layer = f.database->getLayerZeroId();
  const OdDbObjectId arrow = oddbFindOrCreateArrowBlock(u"Closed", f.database.get());
  struct Row {
    const char* what;
    std::function<void()> set;
    const OdChar* refusedKey; // null: taken
    // True when the error must carry limits. It has no meaning for a row whose value is taken.
    bool ranged;
  };
  // Limits are tried from both sides: 3 is taken for Dimatfit while 4 and -1 are refused, and a
  // scale of 0 is taken while -1 is refused. The lambdas capture by reference, so the style may be
  // released only after the loop.
  const Row rows[] = {
      {"Dimatfit 4", [&] { style->setDimatfit(4); }, u"Dimatfit", true},
      {"Dimatfit -1", [&] { style->setDimatfit(-1); }, u"Dimatfit", true},
      {"Dimtad 5", [&] { style->setDimtad(5); }, u"Dimtad", true},
      {"Dimtmove 3", [&] { style->setDimtmove(3); }, u"Dimtmove", true},
      {"Dimscale -1", [&] { style->setDimscale(-1.0); }, u"Dimscale", false},
      {"Dimblk on a layer", [&] { style->setDimblk(layer); }, u"Dimblk", false},
      {"Dimldrblk on a layer", [&] { style->setDimldrblk(layer); }, u"Dimldrblk", false},
      {"Dimtxsty null", [&] { style->setDimtxsty(OdDbObjectId()); }, u"Dimtxsty", false},
      {"Dimtxsty on a layer", [&] { style->setDimtxsty(layer); }, u"Dimtxsty", false},
      {"Dimatfit 3", [&] { style->setDimatfit(3); }, nullptr, false},
      {"Dimscale 0", [&] { style->setDimscale(0.0); }, nullptr, false},
      {"Dimblk null", [&] { style->setDimblk(OdDbObjectId()); }, nullptr, false},
      {"Dimblk arrow", [&] { style->setDimblk(arrow); }, nullptr, false},
      // The other setters store without a check.
      {"Dimblk1 on a layer", [&] { style->setDimblk1(layer); }, nullptr, false},
      {"Dimdec 20", [&] { style->setDimdec(20); }, nullptr, false},
      {"Dimtxt 0", [&] { style->setDimtxt(0.0); }, nullptr, false},
      {"Dimlwd 12", [&] { style->setDimlwd(OdDb::LineWeight(12)); }, nullptr, false},
      {"Dimclrd true colour",
       [&] {
         OdCmColor color;
         color.setRGB(1, 2, 3);
         style->setDimclrd(color);
       },
       nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Impl* impl = Impl::getImpl(style.get());
    // Clears what the previous row left behind, so that the flag checked below can come only from
    // this row.
    impl->setModified(false);
    const OdUInt32 before = impl->changeCount();
    if (!row.refusedKey) {
      EXPECT_NO_THROW(row.set());
      EXPECT_EQ(impl->changeCount(), before + 1);
      EXPECT_TRUE(impl->dimVarsChanged());
      continue;
    }
    // Only this error type is caught. Another exception would leave the loop and fail the test.
    try {
      row.set();
      ADD_FAILURE() << "not refused";
    } catch (const OdError_InvalidSysvarValue& error) {
      EXPECT_EQ(error.name(), OdString(row.refusedKey));
      EXPECT_EQ(error.lowerLimit().isNull(), !row.ranged);
    }
    // A refused value must leave no trace, so the check has to come before the setter counts the
    // change.
    EXPECT_EQ(impl->changeCount(), before);
    EXPECT_FALSE(impl->dimVarsChanged());
    // While undoing nothing is checked.
    OdDbObjectImpl::getImpl(style.get())->setFlags(OdDbObjectImpl::kUndoing);
    // The value refused a moment ago now passes and counts once, like an ordinary set.
    EXPECT_NO_THROW(row.set());
    // The flag must go before the next row, or its check would be skipped too.
    OdDbObjectImpl::getImpl(style.get())->clearFlags(OdDbObjectImpl::kUndoing);
    EXPECT_EQ(impl->changeCount(), before + 1);
  }
  EXPECT_EQ(style->dimclrd().red(), 1);
  EXPECT_EQ(style->dimlwd(), OdDb::LineWeight(12));

  // The gates: a closed record refuses to be read, one open for read refuses to be set.
  const OdDbObjectId id = style->objectId();
  // Releasing the pointer closes the record, which lets it be opened again for reading only. The
  // id had to be taken first.
  style.release();
  const OdDbDimStyleTableRecordPtr reader =
      OdDbDimStyleTableRecord::cast(id.openObjectOrThrow(OdDb::kForRead));
  // The 0.0 was stored by the "Dimtxt 0" row.
  EXPECT_EQ(reader->dimtxt(), 0.0);
  EXPECT_THROW(reader->setDimtxt(0.2), OdError);
}

} // namespace
