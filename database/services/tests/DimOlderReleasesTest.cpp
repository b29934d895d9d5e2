// Dimensions saved to and loaded from files of release 14 and older: the overrides that release
// cannot hold go into its own forms and come back.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

class DimOlderReleases : public ::testing::Test {
protected:
  DimOlderReleases() : database(scope.host().createDatabase(true, 0)) {
    styleId = database->getDIMSTYLE();
  }

  template <class T>
  OdSmartPtr<T> add() {
    const OdSmartPtr<T> dimension = T::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(styleId);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(dimension.get());
    return dimension;
  }
  static void save(OdDbDimension* dimension, OdDb::DwgVersion version,
                   OdDb::SaveType format = OdDb::kDwg) {
    OdDbDimensionImpl::getImpl(dimension)->decomposeForSave(dimension, format, version);
  }
  static void load(OdDbDimension* dimension, OdDb::DwgVersion version) {
    OdDbDimensionImpl::getImpl(dimension)->composeForLoad(dimension, OdDb::kDwg, version, nullptr);
  }
  static void setOverride(OdDbDimension* dimension, int code, OdInt16 value) {
    oddbSetDimVarOverride(dimension, code, OdResBuf::newRbInt16(1070, value).get());
  }
  static bool has(const OdDbDimension* dimension, int code) {
    return !oddbGetDimVarOverride(dimension, code).isNull();
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId styleId;
};

// An arrowhead override by id becomes the block's older name; 2000 keeps the id.
TEST_F(DimOlderReleases, ArrowheadOverridesGoByNameUpToRelease14) {
  const OdDbObjectId oblique = oddbFindOrCreateArrowBlock(u"_Oblique", database.get());
  ASSERT_FALSE(oblique.isNull());
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(int(version));
    const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
    oddbSetDimblk2(dimension.get(), oblique);
    save(dimension.get(), version);
    const bool older = version == OdDb::kAC1014;
    EXPECT_EQ(has(dimension.get(), 344), !older);
    const OdResBufPtr name = oddbGetDimVarOverride(dimension.get(), 7);
    ASSERT_EQ(name.isNull(), !older);
    if (older)
      EXPECT_EQ(odTestPrintable(name->getString()), "OBLIQUE");
    EXPECT_FALSE(dimension->isModified());
  }
}

// DIMLUNIT and DIMFRAC travel as DIMUNIT (270), DIMATFIT and DIMTMOVE as DIMFIT (287); loading
// sets them back from the legacy tables and removes the legacy overrides.
TEST_F(DimOlderReleases, UnitAndFitOverridesTravelInTheirLegacyForms) {
  const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
  oddbSetDimlunit(dimension.get(), 4);
  oddbSetDimfrac(dimension.get(), 2);
  oddbSetDimatfit(dimension.get(), 1);
  save(dimension.get(), OdDb::kAC1014);
  const OdResBufPtr unit = oddbGetDimVarOverride(dimension.get(), 270);
  const OdResBufPtr fit = oddbGetDimVarOverride(dimension.get(), 287);
  ASSERT_FALSE(unit.isNull());
  ASSERT_FALSE(fit.isNull());
  EXPECT_EQ(unit->getInt16(), oddbDimunitFromLunitFrac(4, 2));
  EXPECT_EQ(fit->getInt16(), 1);

  // A file written elsewhere: DIMUNIT 7 (DIMLUNIT 5, DIMFRAC 2) and DIMFIT 4 (DIMATFIT 3,
  // DIMTMOVE 1).
  const OdDbRotatedDimensionPtr read = add<OdDbRotatedDimension>();
  setOverride(read.get(), 270, 7);
  setOverride(read.get(), 287, 4);
  load(read.get(), OdDb::kAC1014);
  EXPECT_FALSE(has(read.get(), 270));
  EXPECT_FALSE(has(read.get(), 287));
  EXPECT_EQ(oddbDimlunit(styleId, read.get()), 5);
  EXPECT_EQ(oddbDimfrac(styleId, read.get()), 2);
  EXPECT_EQ(oddbDimatfit(styleId, read.get()), 3);
  EXPECT_EQ(oddbDimtmove(styleId, read.get()), 1);
  EXPECT_FALSE(read->isModified());

  // Release 12 drops DIMUNIT unread; 2000 leaves DIMFIT, which it does not hold, alone.
  const OdDbRotatedDimensionPtr r12 = add<OdDbRotatedDimension>();
  setOverride(r12.get(), 270, 7);
  load(r12.get(), OdDb::kAC1009);
  EXPECT_FALSE(has(r12.get(), 270));
  EXPECT_FALSE(has(r12.get(), 277));
  const OdDbRotatedDimensionPtr r2000 = add<OdDbRotatedDimension>();
  setOverride(r2000.get(), 287, 4);
  load(r2000.get(), OdDb::kAC1015);
  EXPECT_TRUE(has(r2000.get(), 287));
  EXPECT_FALSE(has(r2000.get(), 289));
}

} // namespace
