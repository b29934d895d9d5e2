// Suns of corpus drawings: their settings read from DXF and DWG, the saved-by-version marker
// dropped when an older release is loaded and kept for later ones, and saves to releases before
// the class that leave the sun out of the file (DXF, saying so) or mark it (DWG) while it stays in
// memory.
// Cameras of perspective views stay out of every file, are unchanged in memory after saves and come
// back from their views when a drawing read is readied for display.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbSun.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace dxf_test;

// The tests here load or build a drawing, save it to a memory stream, read the bytes into a second
// drawing and compare the two. Suns are found by walking the handle map and skipping erased ids,
// so they count wherever they are owned. One source drawing serves all the saves of a test, so
// each save has to leave it unchanged or the next case starts from a different state. For that
// reason the source objects are checked again after a save as well as the copy read back.
std::vector<OdDbSunPtr> sunsOf(OdDbDatabase* database) {
  std::vector<OdDbSunPtr> suns;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    if (id.isErased())
      continue;
    if (const OdDbSunPtr sun = OdDbSun::cast(id.openObjectOrNull()); !sun.isNull())
      suns.push_back(sun);
  }
  return suns;
}

// Counts matching string items rather than stopping at the first, so repeated markers show: three
// matches give 3. A sun without this application's data gives 0, as the loop never starts.
int versionMarkers(const OdDbObject* object) {
  int count = 0;
  for (OdResBufPtr item = object->getXData(u"ACAD"); !item.isNull(); item = item->next())
    count += item->groupCode() == 1000 && item->getString() == u"AcDbSavedByObjectVersion";
  return count;
}

// A failed read is recorded without ending the test and leaves the pointer null, so callers assert
// on the result before they use it.
OdDbDatabasePtr load(DxfEngineScope& scope, const OdStreamBufPtr& stream) {
  OdDbDatabasePtr database;
  EXPECT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(stream, false, false); }),
            eOk);
  return database;
}

// The filed values of a sun.
struct SunValues {
  // Members are held by value, so a snapshot taken before a save can't follow later changes to the
  // sun and needs no open object.
  bool on;
  double intensity;
  OdUInt32 color;
  OdJulianDateTime dateTime;
  bool daylight;
  OdGiLightShadowSettings shadow;

  explicit SunValues(const OdDbSun* sun)
      : on(sun->isOn()), intensity(sun->intensity()), color(sun->sunColor().color()),
        dateTime(sun->dateTime()), daylight(sun->isDaylightSavingsOn()),
        shadow(sun->shadowParameters()) {}
};

// Values are compared exactly, the intensity included, so a text DXF has to give back the same
// double. The colour is compared with all its 32 bits, not just red, green and blue.
void expectSameSun(const SunValues& expected, const OdDbSun* actual) {
  const SunValues values(actual);
  EXPECT_EQ(values.on, expected.on);
  EXPECT_EQ(values.intensity, expected.intensity);
  EXPECT_EQ(values.color, expected.color);
  EXPECT_EQ(values.dateTime, expected.dateTime);
  EXPECT_EQ(values.daylight, expected.daylight);
  EXPECT_EQ(values.shadow.m_shadowsOn, expected.shadow.m_shadowsOn);
  EXPECT_EQ(values.shadow.m_shadowKind, expected.shadow.m_shadowKind);
  EXPECT_EQ(values.shadow.m_mapSize, expected.shadow.m_mapSize);
  EXPECT_EQ(values.shadow.m_softness, expected.shadow.m_softness);
}

// The test framework builds a new fixture for each test, so messages gathered by the host in one
// test don't reach another.
class SunCorpus : public ::testing::Test {
protected:
  DxfEngineScope m_scope;
};

} // namespace

TEST_F(SunCorpus, SunsOfLaterReleasesReadWithTheirMarkers) {
  struct Case {
    const char* file;
    bool on;
    OdUInt32 julianDay, msec;
    int markers;
  };
  // The times are milliseconds past midnight: 54000000 / 3600000 is 15:00 and 36000000 / 3600000
  // is 10:00. The second file's sun carries three markers, and the load has to keep them all
  // rather than merge them into one.
  const Case cases[] = {{"acadsharp/geolocation/geoloc_AC1021.dxf", false, 2460940, 54000000, 1},
                        {"libredwg/2010/gh209_1.dxf", true, 2456039, 36000000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = load(m_scope, corpusStream(c.file));
    ASSERT_FALSE(database.isNull());
    const std::vector<OdDbSunPtr> suns = sunsOf(database);
    // Guards the call to front() below, which is undefined on an empty vector.
    ASSERT_EQ(suns.size(), 1u);
    const OdDbSun* sun = suns.front().get();
    EXPECT_EQ(sun->isOn(), c.on);
    EXPECT_EQ(sun->dateTime().julianDay(), c.julianDay);
    EXPECT_EQ(sun->dateTime().msecsPastMidnight(), c.msec);
    EXPECT_EQ(sun->shadowParameters().m_mapSize, 256);
    EXPECT_EQ(sun->shadowParameters().m_softness, 1);
    // The mask drops the top byte, which isn't part of the red, green and blue values, and leaves
    // white to compare.
    EXPECT_EQ(sun->sunColor().color() & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(versionMarkers(sun), c.markers);
  }
}

TEST_F(SunCorpus, SavesBeforeTheClassLeaveTheSunInMemory) {
  const OdDbDatabasePtr database = load(m_scope, corpusStream("libredwg/example_2000.dwg"));
  ASSERT_FALSE(database.isNull());
  OdDbObjectId sunId;
  // Optional because the snapshot has no default constructor and is filled inside the block below,
  // while the cases after it still need it.
  std::optional<SunValues> original;
  {
    // The block lets go of the open sun before the first save; only its id and the copied values
    // go on.
    const std::vector<OdDbSunPtr> suns = sunsOf(database);
    ASSERT_EQ(suns.size(), 1u);
    sunId = suns.front()->objectId();
    // Loading the 2000 file takes the marker away.
    EXPECT_EQ(versionMarkers(suns.front()), 0);
    original.emplace(suns.front());
  }
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    bool inFile;
  };
  const Case cases[] = {{OdDb::kDwg, OdDb::kAC1014, true}, {OdDb::kDwg, OdDb::kAC1015, true},
                        {OdDb::kDwg, OdDb::kAC1018, true}, {OdDb::kDwg, OdDb::kAC1024, true},
                        {OdDb::kDxf, OdDb::kAC1015, true}, {OdDb::kDxf, OdDb::kAC1018, true},
                        {OdDb::kDxf, OdDb::kAC1021, true}, {OdDb::kDxf, OdDb::kAC1027, true},
                        {OdDb::kDxb, OdDb::kAC1015, true}, {OdDb::kDxb, OdDb::kAC1018, true},
                        {OdDb::kDxb, OdDb::kAC1027, true}};
  for (const Case& c : cases) {
    // Packs both values into one number for the trace: type 2 with version 31 would show as 231.
    SCOPED_TRACE(int(c.type) * 100 + int(c.version));
    const OdStreamBufPtr stream = memoryStream(std::string());
    // Without this, a report left by an earlier case would be taken for one from this save.
    m_scope.host().m_texts.clear();
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, c.type, c.version, false); }), eOk);
    // A sun left out of the file is reported with its class and handle; one kept is not.
    const OdString notSaved =
        OdString(u"AcDbSun: 1 objects not saved: the format written has no form for them ") +
        oddbFormatObjectId(sunId);
    bool reported = false;
    // A match at the very start of a message has index 0, so the test is for 0 or more. Other
    // messages from the save are ignored.
    for (const OdString& text : m_scope.host().m_texts)
      reported = reported || text.findSubstring(notSaved.wideChars()) >= 0;
    EXPECT_EQ(reported, !c.inFile);
    // The save's preparation is undone: the sun is back, unmarked and unchanged.
    {
      // Checked before the sun is opened, so a sun left erased by the save is told apart from one
      // that can't be opened.
      ASSERT_FALSE(sunId.isErased());
      const OdDbSunPtr sun = OdDbSun::cast(sunId.openObjectOrNull());
      ASSERT_FALSE(sun.isNull());
      EXPECT_EQ(versionMarkers(sun), 0);
      expectSameSun(*original, sun);
    }
    // The bytes are copied into a new stream, so the read starts at their beginning without a
    // rewind of the one written.
    const OdDbDatabasePtr read = load(m_scope, memoryStream(streamText(stream)));
    ASSERT_FALSE(read.isNull());
    const std::vector<OdDbSunPtr> reread = sunsOf(read);
    if (!c.inFile) {
      EXPECT_TRUE(reread.empty());
      continue;
    }
    ASSERT_EQ(reread.size(), 1u);
    expectSameSun(*original, reread.front());
    // Holds for all the releases written: a marker that a save adds to the file has to be gone
    // after the load.
    EXPECT_EQ(versionMarkers(reread.front()), 0);
  }
}

// A named view's sun goes into text and binary DXF before 2007 through the view's round-trip
// data, marked as a DWG object is; reading the file gives the view its sun back without the mark.
TEST_F(SunCorpus, ViewSunsOfOlderDxfLoseTheirMarker) {
  const OdDbDatabasePtr database = m_scope.host().createDatabase(true, 0);
  OdDbObjectId viewId;
  {
    const OdDbViewTablePtr table =
        OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
    view->setName(u"Sunny");
    // The view joins its table first, so it already belongs to the drawing when it is given the
    // sun.
    viewId = table->add(view.get());
    view->setSun(OdDbSun::createObject().get());
  }
  // The pair type is spelled out because the element type of the list can't be deduced from bare
  // nested braces.
  for (const auto [type, version] :
       {std::pair{OdDb::kDxb, OdDb::kAC1015}, std::pair{OdDb::kDxb, OdDb::kAC1018},
        std::pair{OdDb::kDxf, OdDb::kAC1015}, std::pair{OdDb::kDxf, OdDb::kAC1018}}) {
    SCOPED_TRACE(int(type) * 100 + int(version));
    const OdStreamBufPtr stream = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, type, version, false); }), eOk);
    const OdDbDatabasePtr read = load(m_scope, memoryStream(streamText(stream)));
    ASSERT_FALSE(read.isNull());
    const OdDbViewTablePtr table = OdDbViewTable::cast(read->getViewTableId().openObjectOrThrow());
    const OdDbViewTableRecordPtr view =
        OdDbViewTableRecord::cast(table->getAt(u"Sunny").openObjectOrNull());
    ASSERT_FALSE(view.isNull());
    const OdDbSunPtr sun = OdDbSun::cast(view->sunId().openObjectOrNull());
    ASSERT_FALSE(sun.isNull());
    EXPECT_EQ(versionMarkers(sun), 0);
    // Compared with the source drawing rather than with 1, since a new drawing may hold other
    // suns. A sun lost or read twice changes the count.
    EXPECT_EQ(sunsOf(read).size(), sunsOf(database).size());
  }
}

TEST_F(SunCorpus, CamerasStayOutOfFilesAndInMemory) {
  const OdDbDatabasePtr database = m_scope.host().createDatabase(true, 0);
  OdDbObjectId viewId;
  {
    const OdDbViewTablePtr table =
        OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
    view->setName(u"Persp");
    OdAbstractViewPE::castChecked(view.get())
        ->setView(view.get(), OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 10), OdGeVector3d::kYAxis,
                  4.0, 3.0, true);
    view->setPerspectiveEnabled(true);
    viewId = table->add(view.get());
  }
  const OdDbObjectId cameraId = OdDbViewTableRecord::cast(viewId.openObjectOrThrow())->cameraId();
  // A null id would make the checks after each save meaningless, so the test ends here if the view
  // has no camera.
  ASSERT_FALSE(cameraId.isNull());
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(type));
    const OdStreamBufPtr stream = memoryStream(std::string());
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, type, OdDb::kAC1027, false); }),
              eOk);
    EXPECT_FALSE(cameraId.isErased());
    EXPECT_FALSE(viewId.isErased());
    EXPECT_EQ(OdDbViewTableRecord::cast(viewId.openObjectOrThrow())->cameraId(), cameraId);
    // The pattern includes the group code 0 that starts a record. A class entry also names its
    // class, but under group 1, and so doesn't match. DWG is binary, so only the walk below covers
    // it.
    if (type == OdDb::kDxf)
      EXPECT_EQ(streamText(stream).find("  0\nCAMERA\n"), std::string::npos);
    const OdDbDatabasePtr read = load(m_scope, memoryStream(streamText(stream)));
    ASSERT_FALSE(read.isNull());
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(read)->objectMap();
    // This walk has to come before the layout is readied, since that step creates a camera and the
    // check would then fail.
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      EXPECT_TRUE(OdDbCamera::cast(OdDbObjectId(it.stub()).openObjectOrNull()).isNull());
    // Readying the model layout for display (its active viewport's sun, then the named views'
    // cameras) gives the perspective view its camera again.
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(OdDbBlockTableRecord::cast(read->getModelSpaceId().openObjectOrThrow())
                             ->getLayoutId()
                             .openObjectOrThrow());
    oddbEnsureActiveViewportSun(layout.get());
    // The view is looked up by name in the drawing read, because the ids taken above belong to the
    // source drawing.
    const OdDbViewTableRecordPtr view =
        OdDbViewTableRecord::cast(OdDbViewTable::cast(read->getViewTableId().openObjectOrThrow())
                                      ->getAt(u"Persp")
                                      .openObjectOrThrow());
    const OdDbCameraPtr camera = OdDbCamera::cast(view->cameraId().openObjectOrNull());
    ASSERT_FALSE(camera.isNull());
    EXPECT_EQ(camera->layer(), OdString(u"*temporary_system_cameras_layer"));
  }
}
