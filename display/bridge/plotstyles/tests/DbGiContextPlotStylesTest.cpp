// The drawing context of a database with a plot-style table read through "PlotStyleServices":
// pen n is the table's style n - 1 with its lineweight index resolved, a named style is found by
// the name of its plot-style-name entry, and without the module the table stays as it was.

#include "display/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

namespace {

const OdRxStaticModuleEntry kModules[] = {
    {OdPsPlotStyleServices::kModuleName, &OdPsPlotStyleServicesImpl::createModule},
    {nullptr, nullptr},
};

class DbGiContextPlotStyles : public ::testing::Test {
protected:
  DbGiContextPlotStyles() : m_previous(odrxStaticModuleTable()) { oddbStartEngine(&s_services); }
  ~DbGiContextPlotStyles() override {
    oddbStopEngine();
    odrxSetStaticModuleTable(m_previous);
  }

  // A named table: "Thin" (lineweight index 0), "Fine" (index 3) and "Normal" (screening 42),
  // written as an STB stream.
  OdSmartPtr<OdMemoryStream> tableStream() {
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)));
    const OdPsPlotStyleTablePtr table = services->createPlotStyleTable();
    OdPsPlotStyleValues values;
    values.m_lineweight = 0.0;
    table->addNewPlotStyle(u"Thin")->setValues(values);
    values.m_lineweight = 3.0;
    table->addNewPlotStyle(u"Fine")->setValues(values);
    values.m_lineweight = 0.0;
    values.m_screening = 42;
    table->addNewPlotStyle(u"Normal")->setValues(values);
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
    services->savePlotStyleTable(stream.get(), table.get());
    stream->rewind();
    return stream;
  }

  static inline OdStaticRxObject<ExSystemServices> s_services;
  const OdRxStaticModuleEntry* m_previous;
  OdStaticRxObject<ExHostAppServices> m_host;
};

TEST_F(DbGiContextPlotStyles, PensAndNamesComeFromTheLoadedTable) {
  OdDbDatabasePtr database = m_host.createDatabase(true);
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database.get());

  // Without the module the table stays as it was: none.
  OdSmartPtr<OdMemoryStream> early = OdMemoryStream::createWithPageSize(64);
  context.loadPlotStyleTable(early.get());
  EXPECT_EQ(context.plotStyleTable(), nullptr);

  odrxSetStaticModuleTable(kModules);
  context.loadPlotStyleTable(tableStream().get());
  ASSERT_NE(context.plotStyleTable(), nullptr);
  EXPECT_EQ(context.plotStyleType(), 1); // PSTYLEMODE of a new drawing: colour-dependent

  const struct {
    OdInt32 pen;
    double lineweight;
    OdInt16 screening;
  } pens[] = {{1, -1.0, 100}, {2, 0.09, 100}, {3, -1.0, 42}, {4, -1.0, 100}, {0, -1.0, 100}};
  for (const auto& p : pens) {
    OdPsPlotStyleValues data;
    data.m_screening = 7;
    context.plotStyleByColorIndex(p.pen, data);
    EXPECT_DOUBLE_EQ(data.m_lineweight, p.lineweight) << p.pen;
    EXPECT_EQ(data.m_screening, p.screening) << p.pen;
  }

  // The drawing's plot-style name "Normal" is the table's style of that name.
  const OdDbDictionaryPtr names = OdDbDictionary::cast(
      database->getPlotStyleNameDictionaryId().openObjectOrThrow(OdDb::kForRead));
  const OdDbDictionaryIteratorPtr it = names->newEntryIterator();
  ASSERT_FALSE(it->atEnd());
  ASSERT_EQ(it->entryName(), OdString(u"Normal"));
  OdPsPlotStyleValues named;
  context.plotStyleById(it->entryId().stub(), named);
  EXPECT_EQ(named.m_screening, 42);
  // An id that names no entry gets the defaults.
  named.m_screening = 5;
  context.plotStyleById(database->getModelSpaceId().stub(), named);
  EXPECT_EQ(named.m_screening, 100);

  odrxGetDynamicLinker()->unloadModule(OdString(OdPsPlotStyleServices::kModuleName));
  context.setDatabase(nullptr);
}

} // namespace
