/*
 * These tests cover a plot style table as callers see it: its numbered list of styles, the
 * case-blind name index beside that list, its custom lineweights, copying, and the services module
 * that makes tables. Most tests build a table directly from OdPsPlotStyleTableImpl, change it,
 * then compare the list and the index, since the two can differ. The last test goes through the
 * module loader instead and replaces the process-wide static module table while it runs. Styles
 * are held by smart pointers, so a style can outlive its place in a table or the table itself.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PlotStyleTable : public ::testing::Test {
protected:
  // As a fixture member it is built before the test body and destroyed after it, so the smart
  // pointers local to a body are released while the runtime is still up.
  OdTestStartedRuntime runtime;

  // Adds the styles in the order given, so with distinct names the n-th name is found at
  // plotStyleAt(n), counting from 0. The rows of the deletion test rely on this.
  static OdPsPlotStyleTablePtr tableOf(std::initializer_list<const OdChar*> names) {
    const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
    for (const OdChar* name : names)
      table->addNewPlotStyle(OdString(name));
    return table;
  }

  // Walks the table by index, so the result shows the present order of the list and not the name
  // index, which needs checks of its own.
  static std::vector<OdString> orderedNames(const OdPsPlotStyleTable* table) {
    std::vector<OdString> names;
    for (OdUInt32 i = 0; i < table->plotStyleCount(); ++i)
      names.push_back(table->plotStyleAt(i)->localizedName());
    return names;
  }
};

TEST_F(PlotStyleTable, NewTableHasTheDefaultLineweightsAndNothingElse) {
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
  EXPECT_EQ(table->plotStyleCount(), 0u);
  EXPECT_EQ(table->scaleFactor(), 0.0);
  EXPECT_FALSE(table->isApplyScaleFactor());
  EXPECT_FALSE(table->isDisplayInches());
  EXPECT_FALSE(table->isColorDependent());
  ASSERT_EQ(table->lineweightCount(), 27u);
  EXPECT_EQ(table->lineweightAt(0), 0.0);
  EXPECT_EQ(table->lineweightAt(2), 0.09);
  EXPECT_EQ(table->lineweightAt(26), 2.11);
  // With 27 lineweights the valid indices are 0 to 26, so 27 is the first one refused. An empty
  // style list refuses even 0.
  EXPECT_THROW(table->lineweightAt(27), OdError_InvalidIndex);
  EXPECT_THROW(table->plotStyleAt(0), OdError_InvalidIndex);
  // EXPECT_THROW compares only the exception type. The explicit catch also checks the error code,
  // and ADD_FAILURE reports a call that returns normally.
  try {
    table->setLineweightAt(1.0, 27);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  table->setLineweightAt(0.3, 26);
  EXPECT_EQ(table->lineweightAt(26), 0.3);
}

TEST_F(PlotStyleTable, UnnamedStylesAreNumberedAndFoundIgnoringCase) {
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
  const OdPsPlotStylePtr first = table->addNewPlotStyle(OdString());
  const OdPsPlotStylePtr second = table->addNewPlotStyle(OdString());
  // Numbering starts at 0, and the generated text is readable through both name() and
  // localizedName().
  EXPECT_EQ(first->name(), OdString(u"Style 0"));
  EXPECT_EQ(second->localizedName(), OdString(u"Style 1"));
  EXPECT_EQ(table->findPlotStyle(OdString(u"style 1")).get(), second.get());
  EXPECT_TRUE(table->findPlotStyle(OdString(u"Style 2")).isNull());

  // A second style of a taken name is listed but not indexed.
  const OdPsPlotStylePtr twin = table->addNewPlotStyle(OdString(u"STYLE 0"));
  EXPECT_EQ(table->plotStyleCount(), 3u);
  EXPECT_EQ(table->findPlotStyle(OdString(u"Style 0")).get(), first.get());
  // Three styles are listed but two are indexed, because "STYLE 0" differs from "Style 0" only in
  // case and the first holder keeps the entry.
  EXPECT_EQ(table->styleIndex().size(), 2u);

  // A style's lineweight value k refers to custom lineweight k - 1.
  OdPsPlotStyleValues values;
  first->getValues(values);
  // A new style holds -1.0, which names no custom lineweight and must not be converted to an
  // unsigned index. The test therefore sets 3 first, which leads to index 2 and its default 0.09.
  EXPECT_EQ(values.m_lineweight, -1.0);
  values.m_lineweight = 3;
  first->setValues(values);
  first->getValues(values);
  EXPECT_EQ(table->lineweightAt(OdUInt32(values.m_lineweight) - 1), 0.09);
}

// The answer is the style before the deleted one. At index 0 there is none, so the style that
// moves into its place is returned: deleting A from A, B, C gives B. Deleting the last remaining
// style gives null.
TEST_F(PlotStyleTable, DeletingAStyleAnswersItsPredecessor) {
  struct Row {
    const char* what;
    std::initializer_list<const OdChar*> names;
    int deleted;
    const OdChar* answer; // null: no style
    std::vector<OdString> left;
  };
  const Row rows[] = {
      {"first of three", {u"A", u"B", u"C"}, 0, u"B", {OdString(u"B"), OdString(u"C")}},
      {"middle of three", {u"A", u"B", u"C"}, 1, u"A", {OdString(u"A"), OdString(u"C")}},
      {"last of three", {u"A", u"B", u"C"}, 2, u"B", {OdString(u"A"), OdString(u"B")}},
      {"the only one", {u"A"}, 0, nullptr, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdPsPlotStyleTablePtr table = tableOf(row.names);
    // This pointer keeps the style alive after the table drops it, because its name is read again
    // below for the index check.
    const OdPsPlotStylePtr deleted = table->plotStyleAt(OdUInt32(row.deleted));
    const OdPsPlotStylePtr answer = table->deletePlotStyle(deleted.get());
    if (row.answer)
      EXPECT_EQ(answer->localizedName(), OdString(row.answer));
    else
      EXPECT_TRUE(answer.isNull());
    // The list and the index are checked separately, as a deletion has to remove the style from
    // both.
    EXPECT_EQ(orderedNames(table.get()), row.left);
    EXPECT_TRUE(table->findPlotStyle(deleted->localizedName()).isNull());
  }

  // A style the index does not know.
  const OdPsPlotStyleTablePtr table = tableOf({u"A"});
  // The temporary table is gone at the end of this statement, while the smart pointer keeps its
  // style. The style is valid but belongs to no entry of the table under test.
  const OdPsPlotStylePtr stranger = tableOf({u"Z"})->plotStyleAt(0);
  try {
    table->deletePlotStyle(stranger.get());
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  EXPECT_EQ(table->plotStyleCount(), 1u);
}

TEST_F(PlotStyleTable, OrderingByNamesFallsBackToTheOrderOfAddition) {
  const OdPsPlotStyleTablePtr table = tableOf({u"A", u"B", u"C"});
  OdArray<OdString> names;
  names.append(OdString(u"c"));
  names.append(OdString(u"A"));
  names.append(OdString(u"B"));
  // Names are matched without regard to case, so "c" places C first.
  table->orderStylesByNames(names);
  EXPECT_EQ(orderedNames(table.get()),
            (std::vector<OdString>{OdString(u"C"), OdString(u"A"), OdString(u"B")}));

  names[1] = OdString(u"missing");
  // One unknown name discards the whole requested order. The result is A, B, C as added, not the
  // C, A, B left by the previous call.
  table->orderStylesByNames(names);
  EXPECT_EQ(orderedNames(table.get()),
            (std::vector<OdString>{OdString(u"A"), OdString(u"B"), OdString(u"C")}));

  table->orderStylesByNames(OdArray<OdString>());
  EXPECT_EQ(table->plotStyleCount(), 3u);
}

TEST_F(PlotStyleTable, CloneAndCopyShareTheStyles) {
  const OdPsPlotStyleTablePtr table = tableOf({u"A", u"B"});
  table->setDescription(OdString(u"Pens"));
  table->setScaleFactor(1.5);
  table->setApplyScaleFactor(true);
  table->setColorDependent(true);
  table->setLineweightAt(0.7, 1);

  const OdPsPlotStyleTablePtr clone = OdPsPlotStyleTable::cast(table->cloneObject());
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(clone->description(), OdString(u"Pens"));
  EXPECT_EQ(clone->scaleFactor(), 1.5);
  EXPECT_TRUE(clone->isApplyScaleFactor());
  EXPECT_TRUE(clone->isColorDependent());
  EXPECT_FALSE(clone->isDisplayInches());
  EXPECT_EQ(clone->lineweightAt(1), 0.7);
  ASSERT_EQ(clone->plotStyleCount(), 2u);
  // Comparing addresses shows that the clone refers to the same style objects, so a change to a
  // style is seen through both tables.
  EXPECT_EQ(clone->plotStyleAt(1).get(), table->plotStyleAt(1).get());
  EXPECT_EQ(clone->findPlotStyle(OdString(u"a")).get(), table->plotStyleAt(0).get());
  // The clone's all-styles list is empty: ordering by a missing name leaves no style.
  OdArray<OdString> missing;
  missing.append(OdString(u"missing"));
  clone->orderStylesByNames(missing);
  EXPECT_EQ(clone->plotStyleCount(), 0u);
  // Only the style objects are shared. Each table has its own list, so emptying the clone's leaves
  // the source's two entries in place.
  EXPECT_EQ(table->plotStyleCount(), 2u);

  const OdPsPlotStyleTablePtr copy = OdPsPlotStyleTableImpl::createObject();
  copy->copyFromObject(table.get());
  EXPECT_EQ(copy->description(), OdString(u"Pens"));
  EXPECT_EQ(copy->plotStyleAt(0).get(), table->plotStyleAt(0).get());
  // The source must itself be a plot style table; a single style is refused.
  EXPECT_THROW(copy->copyFromObject(table->plotStyleAt(0).get()), OdError_NotThatKindOfClass);
}

// The program's module table holds the services under their name.
const OdRxStaticModuleEntry kModules[] = {
    {OdPsPlotStyleServices::kModuleName, &OdPsPlotStyleServicesImpl::createModule},
    {nullptr, nullptr},
};

TEST_F(PlotStyleTable, TheServicesModuleMakesTablesThatHoldIt) {
  // The module table is global to the process, so the earlier pointer is kept to be put back once
  // the module is unloaded.
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kModules);
  {
    // Without the module the classes create nothing.
    EXPECT_TRUE(OdPsPlotStyleTable::createObject().isNull());
    // The enclosing block ends the life of this pointer before unloadModule is called.
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)));
    ASSERT_FALSE(services.isNull());
    const OdInt32 before = services->getReferenceCount();
    {
      const OdPsPlotStyleTablePtr table = services->createPlotStyleTable();
      const OdPsPlotStyleTablePtr made = OdPsPlotStyleTable::createObject();
      EXPECT_FALSE(OdPsPlotStyle::createObject().isNull());
      // Each of the two living tables holds one reference to the services, whichever way it was
      // made. The style created just above was a temporary and is already gone, so it does not
      // count here.
      EXPECT_EQ(services->getReferenceCount(), before + 2);
    }
    EXPECT_EQ(services->getReferenceCount(), before);
  }
  EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(OdString(OdPsPlotStyleServices::kModuleName)));
  EXPECT_TRUE(OdPsPlotStyle::createObject().isNull());
  odrxSetStaticModuleTable(previous);
}

} // namespace
