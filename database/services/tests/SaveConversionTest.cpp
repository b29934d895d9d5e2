// The save conversion of objects whose classes releases before AC1015 lack: erased for R12 and,
// without SAVEROUNDTRIP, for R13 and R14; with it DXF saves put a proxy in the object's place.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbSaveConversion.h"
#include "database/entities/render/OdDbSun.h"
#include "database/services/OdDbProxy.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

TEST(SaveConversion, NewObjectsAreErasedOrStandInProxiesForOlderReleases) {
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    bool erased, proxy;
  };
  const Row rows[] = {{OdDb::kAC1009, OdDb::kDxf, true, true, false},
                      {OdDb::kAC1014, OdDb::kDwg, false, true, false},
                      {OdDb::kAC1014, OdDb::kDxf, false, true, false},
                      {OdDb::kAC1014, OdDb::kDwg, true, false, false},
                      {OdDb::kAC1014, OdDb::kDxf, true, false, true},
                      {OdDb::kAC1012, OdDb::kDxb, true, false, true},
                      {OdDb::kAC1015, OdDb::kDxf, false, false, false}};
  DatabaseEngineScope scope;
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 100 + int(row.format) * 10 + int(row.roundTrip));
    scope.host().setSAVEROUNDTRIP(row.roundTrip);
    const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
    // As during a save, erases are recorded (without undo an erase frees the object).
    database->suspendUndoRecording(false);
    database->startUndoRecord();
    const OdDbSunPtr sun = OdDbSun::createObject();
    const OdDbObjectId id = database->addObject(sun.get());
    oddbDecomposeNewObjectForSave(sun, row.format, row.version);
    EXPECT_EQ(id.isErased(), row.erased);
    const OdDbObjectPtr now = id.openObjectOrNull(OdDb::kForRead, true);
    ASSERT_FALSE(now.isNull());
    EXPECT_EQ(!OdDbProxyObject::cast(now).isNull(), row.proxy);
  }
}

} // namespace
