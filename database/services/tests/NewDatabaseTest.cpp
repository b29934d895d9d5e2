/*
 * Builds databases through the test host's createDatabase and checks the objects, header values
 * and reactors they start with. Passing true gives a finished drawing, with the second argument
 * choosing the measurement. Passing false gives a bare database, which a test then fills through
 * initializeDefaults or setHeaderDefaults after planting values of its own, so that it can tell
 * what is overwritten from what is kept. The load tests first run loadingDatabase, because the
 * release and the DXF-source value decide which standard records are made. Every test declares its
 * DatabaseEngineScope before its databases, so the databases are destroyed first.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbLayoutUpdater.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/objects/OdDbLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// What the object of a handle is: its DXF class name and, for records, dictionaries' entries and
// layouts, its name.
std::string describeHandle(OdDbDatabase* database, OdUInt64 handle) {
  // A handle that leads to no object that can be opened gives "-" instead of an error, so its
  // place in the list is kept and the handles after it still line up.
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return "-";
  // The class name always comes first. A symbol table record adds its name, and a layout, which is
  // not such a record, adds its name and tab order, as in "AcDbLayout Layout1 1".
  std::string text = narrow(object->getRxClass()->name());
  if (const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get()))
    text += " " + narrow(record->getName());
  if (auto* layout = oddbLayoutCast(object.get()))
    text += " " + narrow(layout->getLayoutName()) + " " + std::to_string(layout->getTabOrder());
  return text;
}

OdString nameOf(const OdDbObjectId& id) {
  return oddbSymbolRecordName(id);
}

// The id must be that of a dictionary: an id that cannot be opened raises an error, and the cast
// result is used without a check.
OdDbObjectId entryOf(const OdDbObjectId& dictionaryId, const OdChar* name) {
  return OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForRead))
      ->getEntryId(OdString(name));
}

TEST(NewDatabase, ImperialDrawingHasItsObjectsInHandleOrder) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // The entry at index i describes handle i + 1, so the 33 entries cover handles 1 to 33. Handles
  // follow the order of creation, so one more object made early would shift every entry after it.
  // The nineteenth entry is "-": that handle is used up without an object to open.
  const std::vector<std::string> expected = {
      "AcDbBlockTable",
      "AcDbLayerTable",
      "AcDbTextStyleTable",
      "AcDbFontTable",
      "AcDbLinetypeTable",
      "AcDbViewTable",
      "AcDbUCSTable",
      "AcDbViewportTable",
      "AcDbRegAppTable",
      "AcDbDimStyleTable",
      "AcDbVXTable",
      "AcDbDictionary",
      "AcDbDictionary",
      "AcDbDictionaryWithDefault",
      "AcDbPlaceHolder",
      "AcDbLayerTableRecord 0",
      "AcDbTextStyleTableRecord Standard",
      "AcDbRegAppTableRecord ACAD",
      "-",
      "AcDbLinetypeTableRecord ByBlock",
      "AcDbLinetypeTableRecord ByLayer",
      "AcDbLinetypeTableRecord Continuous",
      "AcDbDictionary",
      "AcDbMlineStyle",
      "AcDbDictionary",
      "AcDbDictionary",
      "AcDbBlockTableRecord *Paper_Space",
      "AcDbLayout Layout1 1",
      "AcDbBlockTableRecord *Model_Space",
      "AcDbLayout Model 0",
      "AcDbBlockTableRecord *Paper_Space0",
      "AcDbLayout Layout2 2",
      "AcDbDimStyleTableRecord Standard",
  };
  std::vector<std::string> actual;
  // Counting starts at 1 because handle 0 is the null handle.
  for (OdUInt64 handle = 1; handle <= expected.size(); ++handle)
    actual.push_back(describeHandle(database, handle));
  // The lists are compared whole, so a failure shows both sequences and makes a shifted handle
  // easy to spot.
  EXPECT_EQ(actual, expected);

  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // The plot style dictionary is the one with a default, and that default has to be its own
  // "Normal" entry, not a separate object.
  const OdDbObjectId plotStyles = impl->m_plotStyleNameDictionaryId;
  EXPECT_EQ(
      OdDbDictionaryWithDefault::cast(plotStyles.openObjectOrThrow(OdDb::kForRead))->defaultId(),
      entryOf(plotStyles, u"Normal"));
  EXPECT_EQ(nameOf(database->getCLAYER()), OdString(u"0"));
  EXPECT_EQ(nameOf(database->getTEXTSTYLE()), OdString(u"Standard"));
  // Ids are compared here, so dimension text must use the very same style record as ordinary text
  // and not one of the same name.
  EXPECT_EQ(database->getDIMTXSTY(), database->getTEXTSTYLE());
  EXPECT_EQ(nameOf(database->getCELTYPE()), OdString(u"ByLayer"));
  EXPECT_EQ(nameOf(database->getDIMSTYLE()), OdString(u"Standard"));
  EXPECT_EQ(database->getCMLSTYLE(), entryOf(impl->m_mlineStyleDictionaryId, u"Standard"));
  EXPECT_EQ(database->getMEASUREMENT(), 0);
  EXPECT_EQ(database->getDWGCODEPAGE(), 30);
  const OdDbTextStyleTableRecordPtr standard =
      OdDbTextStyleTableRecord::cast(database->getTEXTSTYLE().openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(standard->lastHeightUsed(), 0.2);
  EXPECT_EQ(standard->fileName(), OdString(u"txt"));
  EXPECT_EQ(OdDbLinetypeTableRecord::cast(
                database->getLinetypeContinuousId().openObjectOrThrow(OdDb::kForRead))
                ->comments(),
            OdString(u"Solid line"));
  EXPECT_FALSE(database->activeViewportId().isNull());
  EXPECT_EQ(database->getActiveLayoutId(), entryOf(impl->m_layoutDictionaryId, u"Model"));
  EXPECT_FALSE(impl->m_visualStyleDictionaryId.isNull());
  EXPECT_FALSE(impl->m_materialByLayerId.isNull());
  EXPECT_FALSE(database->getScaleListDictionaryId().isNull());
  // Creation must end with no suspension of undo left, or the new drawing would not start out
  // recording changes.
  EXPECT_EQ(impl->undoSuspension(), 0);
  EXPECT_GT(database->getTDUCREATE().julianDay(), 0u);
  // FONTALT gives the font table its one record.
  const OdDbSymbolTablePtr fonts = oddbOpenSymbolTable(impl->m_fontTableId);
  EXPECT_FALSE(oddbSymbolTableRecordId(fonts.get(), OdString(u"simplex.shx")).isNull());
  OdUInt32 index = 0;
  // The layout updater is one shared instance, so it is looked up by address among the database's
  // reactors. The index is only an output that find requires.
  EXPECT_TRUE(impl->reactors().find(OdDbDatabaseReactorPtr(OdDbLayoutUpdater::instance()), index));
}

TEST(NewDatabase, MetricDrawingTakesTheMetricStyleAndHeights) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr first = scope.host().createDatabase(true, 1);
  // A measurement of 2 ends up as 1, the same as for the first drawing: the value is normalised
  // and not stored as passed.
  const OdDbDatabasePtr second = scope.host().createDatabase(true, 2);
  EXPECT_EQ(first->getMEASUREMENT(), 1);
  EXPECT_EQ(second->getMEASUREMENT(), 1);
  EXPECT_EQ(nameOf(first->getDIMSTYLE()), OdString(u"ISO-25"));
  EXPECT_EQ(OdDbTextStyleTableRecord::cast(first->getTEXTSTYLE().openObjectOrThrow(OdDb::kForRead))
                ->lastHeightUsed(),
            2.5);
  EXPECT_EQ(first->getTEXTSIZE(), 2.5);
  EXPECT_EQ(first->getINSUNITS(), 4);
  EXPECT_EQ(first->getLIMMAX(), OdGePoint2d(420.0, 297.0));
  EXPECT_EQ(first->getPSOLHEIGHT(), 80.0);
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(first)->m_DIMASZ, 2.5);
  // Two fresh drawings share the version GUID but not the fingerprint GUID, so only the latter
  // tells one drawing from another at this point.
  EXPECT_EQ(first->getVERSIONGUID(), second->getVERSIONGUID());
  EXPECT_NE(first->getFINGERPRINTGUID(), second->getFINGERPRINTGUID());
  // A minimum above the maximum is the inverted box of an empty drawing, ready to be replaced by
  // the first real extents.
  EXPECT_GT(first->getEXTMIN().x, first->getEXTMAX().x);
}

// A database being loaded, bound to a controller of the release, with the DXF-source value.
OdDbDatabasePtr loadingDatabase(DatabaseEngineScope& scope, OdDb::DwgVersion release,
                                OdInt32 dxfSource) {
  // The bare database has no default content yet, so the caller can still plant header values
  // before it runs initializeDefaults.
  OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdDbFilerControllerPtr controller = OdRxObjectImpl<OdDbFilerController>::createObject();
  // The release is set before loading starts, so the database is never bound to a controller that
  // lacks it.
  controller->setDwgVersion(release, 0);
  controller->startDbLoading(database);
  impl->setLoading(true);
  // The two load tests differ here: 0 stands for a DWG source and 1 for a DXF source. The database
  // is returned still marked as loading.
  impl->m_readFlag = dxfSource;
  return database;
}

TEST(NewDatabase, Release12DwgLoadGetsNoStandardRecords) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = loadingDatabase(scope, OdDb::kAC1009, 0);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // These values are planted to show what initializeDefaults does to each: the insertion units go
  // from 6 to 0, the text size stays 7.0 and the undo suspension count drops from 2 to 1.
  impl->m_header.m_DWGCODEPAGE = 40;
  impl->m_header.m_INSUNITS = 6;
  impl->m_header.m_TEXTSIZE = 7.0;
  impl->m_nUndoSuspended = 2;
  // The code page is carried across the call by hand, so the 40 expected below is the value put
  // back here.
  const OdInt32 codePage = impl->m_header.m_DWGCODEPAGE;
  database->initializeDefaults(0);
  impl->m_header.m_DWGCODEPAGE = codePage;
  impl->setLoading(false);

  EXPECT_TRUE(oddbSymbolTableGetAt(database->getLayerTableId(), OdString(u"0")).isNull());
  EXPECT_TRUE(
      oddbSymbolTableGetAt(database->getLinetypeTableId(), OdString(u"Continuous")).isNull());
  // ByBlock is there although Continuous is not, so the linetype table is not simply left empty
  // for this kind of load.
  EXPECT_FALSE(oddbSymbolTableGetAt(database->getLinetypeTableId(), OdString(u"ByBlock")).isNull());
  EXPECT_TRUE(oddbSymbolTableGetAt(database->getViewportTableId(), OdString(u"*Active")).isNull());
  EXPECT_TRUE(database->getDIMSTYLE().isNull());
  EXPECT_TRUE(database->getCLAYER().isNull());
  EXPECT_EQ(database->getINSUNITS(), 0);
  EXPECT_EQ(database->getTEXTSIZE(), 7.0);
  EXPECT_EQ(database->getDWGCODEPAGE(), 40);
  // The layout blocks carry the "$" names in this release, where a new drawing has "*Model_Space"
  // and "*Paper_Space".
  EXPECT_FALSE(
      oddbSymbolTableGetAt(database->getBlockTableId(), OdString(u"$MODEL_SPACE")).isNull());
  EXPECT_FALSE(
      oddbSymbolTableGetAt(database->getBlockTableId(), OdString(u"$PAPER_SPACE")).isNull());
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(impl->m_layoutDictionaryId.openObjectOrThrow(OdDb::kForRead));
  // Two entries are the model layout and one paper layout. A new drawing has three: Model, Layout1
  // and Layout2.
  EXPECT_EQ(layouts->numEntries(), 2u);
  // One level of suspension is taken off, and the level that remains belongs to whoever added it.
  EXPECT_EQ(impl->undoSuspension(), 1);
}

TEST(NewDatabase, OldDxfLoadGetsTheStandardRecordsButOnePaperLayout) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = loadingDatabase(scope, OdDb::kAC1009, 1);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Starting from zero checks the lower end: the count must still be 0 afterwards and not fall to
  // -1.
  impl->m_nUndoSuspended = 0;
  database->initializeDefaults(0);
  // The release is the same as in the DWG test, so the DXF source alone brings in layer 0 and
  // Continuous. The dimension style stays null in both.
  EXPECT_FALSE(oddbSymbolTableGetAt(database->getLayerTableId(), OdString(u"0")).isNull());
  EXPECT_FALSE(
      oddbSymbolTableGetAt(database->getLinetypeTableId(), OdString(u"Continuous")).isNull());
  EXPECT_TRUE(database->getDIMSTYLE().isNull());
  EXPECT_EQ(OdDbDictionary::cast(impl->m_layoutDictionaryId.openObjectOrThrow(OdDb::kForRead))
                ->numEntries(),
            2u);
  EXPECT_EQ(impl->undoSuspension(), 0);
}

TEST(NewDatabase, EmptyFontAltAddsNoFontRecord) {
  DatabaseEngineScope scope;
  // The host setting is read while the database is created, so it has to be changed before
  // createDatabase.
  scope.host().setFONTALT(OdString());
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbSymbolTablePtr fonts =
      oddbOpenSymbolTable(OdDbDatabaseImpl::getImpl(database)->m_fontTableId);
  // A null first record id means that the table itself exists but holds nothing.
  EXPECT_TRUE(oddbSymbolTableFirstRecordId(fonts.get()).isNull());
}

TEST(NewDatabase, HeaderDefaultsFollowTheMeasurement) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Both fields are spoiled first, so the checks prove that the defaults overwrite old values. The
  // id need not be a layer's, since only its reset to null matters.
  impl->m_header.m_LTSCALE = 9.0;
  impl->m_header.m_CLAYER = database->objectId();
  impl->setHeaderDefaults(0);
  EXPECT_EQ(database->getLTSCALE(), 1.0);
  EXPECT_TRUE(database->getCLAYER().isNull());
  EXPECT_EQ(database->getMENUNAME(), OdString(u"."));
  EXPECT_EQ(database->getFILLETRAD(), 0.5);
  EXPECT_EQ(database->getTREEDEPTH(), 3020);
  // A second call on the same database must replace the results of the first: the fillet radius
  // goes from 0.5 to 10.0. The 7 is stored as measurement 1.
  impl->setHeaderDefaults(7);
  EXPECT_EQ(database->getMEASUREMENT(), 1);
  EXPECT_EQ(database->getFILLETRAD(), 10.0);
  EXPECT_EQ(database->getCMLSCALE(), 20.0);
}

TEST(NewDatabase, MultiThreadedModeFollowsTheThreadingMode) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  EXPECT_FALSE(database->isMultiThreadedMode());
  // The mode is read at each call, so changing the field is enough. It is put back to 0 below so
  // that the database is not torn down with mode 2 still set.
  OdDbDatabaseImpl::getImpl(database)->m_threadingMode = 2;
  EXPECT_TRUE(database->isMultiThreadedMode());
  OdDbDatabaseImpl::getImpl(database)->m_threadingMode = 0;
}

TEST(NewDatabase, ControllerBecomesTheDatabasesFileController) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = OdRxObjectImpl<OdDbFilerController>::createObject();
  controller->startDbLoading(database);
  // The link runs both ways: the controller knows its database, and the database holds the
  // controller.
  EXPECT_EQ(controller->database(), database.get());
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get(), controller.get());
  // The database lets go of the controller before both leave the scope, so neither is destroyed
  // while still tied to the other.
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

} // namespace
