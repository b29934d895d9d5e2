// Records of DXF files: the class a record name gives, the handle and id of a record, proxies for
// classes the file only declares or that cannot read their groups yet, and records that fail.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbStub.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/services/proxy/OdDbEntityWithGrDataPEImpl.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <set>

#include <numbers>

namespace {

using namespace dxf_test;

// Handles are hexadecimal, so the seed is 0x400, above the handles the tests give to their
// records. In old files it also decides whether those handles are kept, as
// OldFilesTakeTheirHandlesOnlyWithAHandleSeed shows.
const DxfGroups kHandseed = {{9, "$HANDSEED"}, {5, "400"}};

// A LINE from (1,2,0) to (3,4,0). The handle is hexadecimal text: "31" is looked up later as 0x31.
// No owner group is given, so the section alone puts the line into model space.
DxfGroups line(const std::string& handle) {
  return {{0, "LINE"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"},  {100, "AcDbLine"}, {10, "1"},
          {20, "2"},   {30, "0"},   {11, "3"},           {21, "4"}, {31, "0"}};
}

// The handles of model space's entities, in order.
std::vector<OdUInt64> modelSpaceHandles(OdDbDatabase* database) {
  std::vector<OdUInt64> handles;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    handles.push_back(OdUInt64(it->objectId().getHandle()));
  return handles;
}

// The text an object writes to an ASCII DXF file of its database's release.
std::string writtenDxf(OdDbObject* object) {
  FilerFixture fixture(std::string(), OdDb::kAC1015, object->database());
  object->writeDxf(fixture.filer());
  return fixture.written();
}

// A record no class reads is passed over, and said.
TEST(DxfRecords, UnknownRecordsAreSkippedAndNamed) {
  DxfEngineScope scope;
  // The unknown record comes first, so the line after it also shows that skipping stops at the
  // next group 0.
  const std::string text = dxfFile(
      "AC1015", kHandseed,
      dxfSection("ENTITIES",
                 concat({{{0, "NO_SUCH_RECORD"}, {5, "30"}, {8, "0"}, {10, "1"}}, line("31")})));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(modelSpaceHandles(database), std::vector<OdUInt64>{0x31});
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(0x30)).isErased());
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  const std::string said = narrow(scope.host().m_texts[0]);
  // The text is checked in two halves around the line number, which depends on how dxfFile lays
  // out the header.
  EXPECT_EQ(said.find("Record \"NO_SUCH_RECORD\" (line "), 0u) << said;
  EXPECT_NE(said.find("): no class reads it; 1 record of this name passed over - Skip"),
            std::string::npos)
      << said;
}

TEST(DxfRecords, ClassesOnlyDeclaredBecomeProxiesThatKeepTheirGroups) {
  DxfEngineScope scope;
  // Group 1 is the record name, group 2 the class name and group 281 tells entities (1) from
  // objects (0). So MYENT has to become a proxy entity and MYOBJ a proxy object.
  const DxfGroups classes = {
      {0, "CLASS"}, {1, "MYENT"}, {2, "MyEntity"}, {3, "MyApp"}, {90, "0"}, {280, "0"}, {281, "1"},
      {0, "CLASS"}, {1, "MYOBJ"}, {2, "MyObject"}, {3, "MyApp"}, {90, "0"}, {280, "0"}, {281, "0"}};
  const DxfGroups entity = {{0, "MYENT"},      {5, "31"},    {100, "AcDbEntity"}, {8, "0"},
                            {100, "MyEntity"}, {1, "hello"}, {10, "1.0"},         {20, "2.0"},
                            {30, "3.0"},       {90, "7"}};
  // The dictionary comes first and holds the object under "MINE", which matches the owner the
  // object names in group 330. Of its two references, 31 is the entity above and 99 belongs to
  // nothing.
  const DxfGroups objects = {{0, "DICTIONARY"}, {5, "C"},    {100, "AcDbDictionary"},
                             {3, "MINE"},       {350, "32"}, {0, "MYOBJ"},
                             {5, "32"},         {330, "C"},  {100, "MyObject"},
                             {340, "31"},       {340, "99"}};
  const std::string text =
      dxfFile("AC1015", kHandseed,
              concat({dxfSection("CLASSES", classes), dxfSection("ENTITIES", entity),
                      dxfSection("OBJECTS", objects)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);

  const OdDbObjectPtr proxyEntity =
      database->getObjectIdByHandle(OdDbHandle(0x31)).openObjectOrNull();
  ASSERT_FALSE(OdDbProxyEntity::cast(proxyEntity.get()).isNull());
  EXPECT_EQ(OdDbProxyEntity::cast(proxyEntity.get())->sourceClassName(), OdString(u"MyEntity"));
  // The entity's record has no group 330; it gets its owner from standing in the ENTITIES section.
  EXPECT_EQ(proxyEntity->ownerId(), database->getModelSpaceId());
  const OdDbObjectPtr proxyObject =
      database->getObjectIdByHandle(OdDbHandle(0x32)).openObjectOrNull();
  ASSERT_FALSE(OdDbProxyObject::cast(proxyObject.get()).isNull());
  EXPECT_EQ(OdDbProxyObject::cast(proxyObject.get())->sourceDxfName(), OdString(u"MYOBJ"));
  // The file's first dictionary becomes the named objects dictionary under its own handle C, not
  // beside one the database made for itself.
  EXPECT_EQ(database->getNamedObjectsDictionaryId().getHandle(), OdDbHandle(0xC));

  // The groups after the common ones come back in their order under the record's own name;
  // a reference to a handle no object has is written as 0.
  const std::string entityText = writtenDxf(proxyEntity);
  // Twelve characters are the whole first group: five for the code line with its line end, seven
  // for "MYENT" with its own.
  EXPECT_EQ(entityText.substr(0, 12), "  0\r\nMYENT\r\n");
  // Reals come back as "1.0", the text they had in the file, while the integer 7 is padded to a
  // width of nine.
  EXPECT_NE(entityText.find("100\r\nMyEntity\r\n  1\r\nhello\r\n 10\r\n1.0\r\n 20\r\n2.0\r\n 30\r\n"
                            "3.0\r\n 90\r\n        7\r\n"),
            std::string::npos);
  const std::string objectText = writtenDxf(proxyObject);
  EXPECT_EQ(objectText.substr(0, 12), "  0\r\nMYOBJ\r\n");
  EXPECT_NE(objectText.find("100\r\nMyObject\r\n340\r\n31\r\n340\r\n0\r\n"), std::string::npos);
}

TEST(DxfRecords, DimensionRecordsLoadAsTheirClass) {
  DxfEngineScope scope;
  // DIMENSION is one record name for several classes. Here the low bits of group 70 are 0, a
  // rotated dimension, and the last subclass marker agrees; the remaining 32 says that the block
  // belongs to this dimension alone.
  const DxfGroups dimension = {{0, "DIMENSION"},
                               {5, "33"},
                               {100, "AcDbEntity"},
                               {8, "0"},
                               {100, "AcDbDimension"},
                               {2, "*D1"},
                               {10, "1.0"},
                               {20, "0.0"},
                               {30, "0.0"},
                               {70, "32"},
                               {100, "AcDbAlignedDimension"},
                               {13, "4.0"},
                               {23, "5.0"},
                               {33, "0.0"},
                               {50, "90.0"},
                               {100, "AcDbRotatedDimension"}};
  const OdDbDatabasePtr database =
      loadDxf(scope.host(),
              dxfFile("AC1015", kHandseed,
                      concat({dxfSection("TABLES", kTables), dxfSection("ENTITIES", dimension)})));
  const OdDbRotatedDimensionPtr read = OdDbRotatedDimension::cast(
      database->getObjectIdByHandle(OdDbHandle(0x33)).openObjectOrNull().get());
  ASSERT_FALSE(read.isNull());
  EXPECT_TRUE(read->dimensionLineLocation().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(read->firstExtensionOrigin().isEqualTo(OdGePoint3d(4, 5, 0)));
  // DXF gives the angle in degrees and the object in radians, so 90 becomes pi/2. The tolerance
  // allows for the rounding of that conversion.
  EXPECT_NEAR(read->rotationAngle(), std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(read->dimBlockOwn());
  // The record has no group 42, so no measurement was read and -1.0 stands for that.
  EXPECT_EQ(read->measurement(), -1.0);
  // Writing goes back to the shared record name, with the class told by its subclass marker.
  const std::string text = writtenDxf(read.get());
  EXPECT_NE(text.find("  0\r\nDIMENSION\r\n"), std::string::npos);
  EXPECT_NE(text.find("100\r\nAcDbRotatedDimension\r\n"), std::string::npos);
}

TEST(DxfRecords, RecordsThatFailAreReportedAndDropped) {
  DxfEngineScope scope;
  // An old file's block record cannot read itself.
  const DxfGroups tables = {{0, "TABLE"}, {2, "BLOCK_RECORD"}, {70, "1"}, {0, "BLOCK_RECORD"},
                            {5, "50"},    {2, "FOO"},          {70, "0"}, {0, "ENDTAB"}};
  const std::string text =
      dxfFile("AC1009", {{9, "$HANDSEED"}, {5, "400"}},
              concat({dxfSection("TABLES", tables), dxfSection("ENTITIES", line("60"))}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  // The record's handle and the line its group 0 stands on.
  EXPECT_EQ(scope.host().m_texts[0],
            OdString(u"Object AcDbBlockTableRecord(50) has invalid data (line 25)"));
  // The handle was already known when the record failed, so its id exists but must not lead to a
  // live object.
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(0x50)).isErased());
  EXPECT_EQ(modelSpaceHandles(database), std::vector<OdUInt64>{0x60});

  // The same text again with an audit: the failure now arrives as a report split into record name,
  // handle, finding and action, instead of one message.
  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  // Fatal, because front() of an empty vector is undefined.
  ASSERT_FALSE(audit.m_reports.empty());
  const RecordingAuditInfo::Report& report = audit.m_reports.front();
  EXPECT_EQ(report.where, OdString(u"BLOCK_RECORD"));
  EXPECT_EQ(report.what, OdString(u"(50)"));
  EXPECT_EQ(report.validation, OdString(u"Invalid"));
  EXPECT_EQ(report.action, OdString(u"Skip"));
}

// A record that throws costs that record: read or recovered, the drawing reads on.
TEST(DxfRecords, RecordsThatThrowCostThatRecord) {
  DxfEngineScope scope;
  // A code line that is no code inside the first line's groups.
  const std::string entities = dxfText(
      concat({{{0, "SECTION"}, {2, "ENTITIES"}}, {{0, "LINE"}, {5, "40"}, {100, "AcDbEntity"}}}));
  const std::string after = dxfText(concat({{{8, "0"}}, line("41"), {{0, "ENDSEC"}, {0, "EOF"}}}));
  // "xx" is a single line, not a code with a value. A reader that went on pairing lines would take
  // codes for values from here on, so it has to find its place again before the line of handle 41.
  const std::string text = dxfText({{0, "SECTION"},
                                    {2, "HEADER"},
                                    {9, "$ACADVER"},
                                    {1, "AC1015"},
                                    {9, "$HANDSEED"},
                                    {5, "400"},
                                    {0, "ENDSEC"}}) +
                           entities + "xx\r\n" + after;
  scope.host().m_texts.clear();
  // Declared outside the assertion because the checks after it need the drawing.
  OdDbDatabasePtr read;
  ASSERT_NO_THROW(read = loadDxf(scope.host(), text));
  EXPECT_EQ(modelSpaceHandles(read), std::vector<OdUInt64>{0x41});
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  // findSubstring gives a position, negative when the text is not there. The message has to name
  // the record that was lost.
  EXPECT_GE(scope.host().m_texts[0].findSubstring(u"(40)"), 0);

  // The audited load takes the same loss: the line of handle 41 is kept and the first report names
  // the LINE that was skipped.
  RecordingAuditInfo audit;
  const OdDbDatabasePtr database = loadDxf(scope.host(), text, &audit);
  EXPECT_EQ(modelSpaceHandles(database), std::vector<OdUInt64>{0x41});
  ASSERT_FALSE(audit.m_reports.empty());
  EXPECT_EQ(audit.m_reports.front().where, OdString(u"LINE"));
  EXPECT_EQ(audit.m_reports.front().action, OdString(u"Skip"));
}

// Neither line is lost. The first keeps 40, the second is appended under a new handle, and the
// change is said once.
TEST(DxfRecords, AHandleTwiceInOneFileGivesTheLaterRecordANewOne) {
  DxfEngineScope scope;
  const std::string text =
      dxfFile("AC1015", kHandseed, dxfSection("ENTITIES", concat({line("40"), line("40")})));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  const std::vector<OdUInt64> handles = modelSpaceHandles(database);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0], 0x40u);
  EXPECT_NE(handles[1], 0x40u);
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  // The first 23 characters end inside "Set", before the new handle, which the test leaves open.
  EXPECT_EQ(narrow(scope.host().m_texts[0]).substr(0, 23), "LINE (40): Invalid - Se");

  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  EXPECT_EQ(audit.m_reports.front().what, OdString(u"(40)"));
  // Seven characters cover "Set to "; the handle that follows is again not fixed by the test.
  EXPECT_EQ(narrow(audit.m_reports.front().action).substr(0, 7), "Set to ");
}

TEST(DxfRecords, OldFilesTakeTheirHandlesOnlyWithAHandleSeed) {
  DxfEngineScope scope;
  // Both lines claim 40, so the second needs a new handle whatever the header says, and only the
  // first line's handle tells the rows apart.
  const DxfGroups entities = dxfSection("ENTITIES", concat({line("40"), line("40")}));
  // One header and its outcome: firstKept says whether the first line may keep handle 40.
  struct Row {
    const char* what;
    DxfGroups header;
    bool firstKept;
  };
  // A seed of 0 counts like no seed: the handles in the file are then not taken, and both lines
  // get new ones. With 400 the first line keeps 40.
  const Row rows[] = {{"seed 0", {{9, "$HANDSEED"}, {5, "0"}}, false},
                      {"no seed", {}, false},
                      {"seed 400", {{9, "$HANDSEED"}, {5, "400"}}, true}};
  for (const Row& row : rows) {
    // Adds the row's name to a failure, which would otherwise look the same for the three headers.
    SCOPED_TRACE(row.what);
    const OdDbDatabasePtr database = loadDxf(scope.host(), dxfFile("AC1009", row.header, entities));
    const std::vector<OdUInt64> handles = modelSpaceHandles(database);
    ASSERT_EQ(handles.size(), 2u);
    // Compares two truth values, so a handle that is kept when it should not be fails as well as
    // one that is lost.
    EXPECT_EQ(handles[0] == 0x40, row.firstKept);
    EXPECT_NE(handles[1], 0x40u);
  }
}

TEST(DxfRecords, OldPolylinesBecomeLightweightUnlessTheyAre3dOrMeshes) {
  DxfEngineScope scope;
  // Builds the whole sequence: the POLYLINE, two VERTEX records at (1,2,7) and (5,2,7), and the
  // SEQEND that closes it. Only the polyline has a handle; its vertices and end have to be given
  // theirs.
  const auto polyline = [](const std::string& handle, const std::string& flags) {
    DxfGroups groups = {{0, "POLYLINE"}, {5, handle}, {8, "0"}, {66, "1"}, {70, flags}};
    for (const char* x : {"1", "5"}) {
      // Vertices carry a flag that matches their polyline: for "8", a 3D polyline, group 70 is 32,
      // a 3D polyline vertex; for "1", a closed 2D one, it is 0.
      const DxfGroups vertex = {{0, "VERTEX"}, {8, "0"},  {10, x},
                                {20, "2"},     {30, "7"}, {70, flags == "8" ? "32" : "0"}};
      groups.insert(groups.end(), vertex.begin(), vertex.end());
    }
    groups.push_back({0, "SEQEND"});
    groups.push_back({8, "0"});
    return groups;
  };
  // A closed 2D polyline and one flagged as a 3D polyline.
  const std::string text =
      dxfFile("AC1009", kHandseed,
              dxfSection("ENTITIES", concat({polyline("40", "1"), polyline("50", "8")})));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  // The lightweight polyline takes over handle 40 from the record it replaces, so references to it
  // still hold. The extra parentheses keep the comma in the list from splitting the macro's
  // arguments.
  EXPECT_EQ(modelSpaceHandles(database), (std::vector<OdUInt64>{0x40, 0x50}));

  const OdDbPolylinePtr lightweight =
      OdDbPolyline::cast(database->getObjectIdByHandle(OdDbHandle(0x40)).openObjectOrNull());
  ASSERT_FALSE(lightweight.isNull());
  // The two VERTEX records became points inside the one object, and bit 1 of the flags became its
  // closed state.
  EXPECT_EQ(lightweight->numVerts(), 2u);
  EXPECT_TRUE(lightweight->isClosed());

  // The 3D record is a 3D polyline whose vertices keep their heights.
  const OdDb3dPolylinePtr kept =
      OdDb3dPolyline::cast(database->getObjectIdByHandle(OdDbHandle(0x50)).openObjectOrNull());
  ASSERT_FALSE(kept.isNull());
  int vertices = 0;
  // The vertices of a 3D polyline stay objects of their own, so they are walked and cast one by
  // one. The count after the loop matters: with no vertices the checks inside would pass unseen.
  for (OdDbObjectIteratorPtr it = kept->vertexIterator(); !it->done(); it->step()) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::cast(it->entity());
    ASSERT_FALSE(vertex.isNull());
    EXPECT_EQ(vertex->position().z, 7.0);
    ++vertices;
  }
  EXPECT_EQ(vertices, 2);
}

// Every proxy of the drawing that is not erased.
std::vector<OdDbObjectPtr> proxiesOf(OdDbDatabase* database) {
  std::vector<OdDbObjectPtr> proxies;
  // The walk goes over the map of handles, not over blocks and dictionaries, so it also reaches
  // proxies that another object owns.
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    // An erased id is not opened at all; it gives a null pointer, which the next test drops
    // together with ids that open nothing.
    const OdDbObjectPtr object = id.isErased() ? OdDbObjectPtr() : id.openObjectOrNull();
    // oddbProxyStuff serves as the test for a proxy: other objects give null. Callers can
    // therefore use its result for the returned objects without a check.
    if (!object.isNull() && oddbProxyStuff(object.get()))
      proxies.push_back(object);
  }
  return proxies;
}

// The proxies of a drawing with walls, doors and other objects of an application the engine
// lacks: their classes, and graphics that play without a faulty record.
TEST(DxfProxies, ProxiesOfAnApplicationKeepTheirClassesAndPlayTheirGraphics) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2013/gh109_1.dxf").get());
  int entities = 0;
  int withGraphics = 0;
  int objects = 0;
  std::set<std::string> names;
  for (const OdDbObjectPtr& proxy : proxiesOf(database.get())) {
    // The application's classes (others of the drawing are engine classes still read as
    // proxies).
    const std::string name = narrow(oddbProxyStuff(proxy.get())->originalClass()->name());
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    if (name.rfind("TDb", 0) != 0)
      continue;
    // Taken before entities and objects part, so the set compared at the end holds the class names
    // of both.
    names.insert(name);
    const OdDbProxyEntityPtr entity = OdDbProxyEntity::cast(proxy.get());
    // A proxy that is not an entity has no graphics to play; it is counted and left.
    if (entity.isNull()) {
      ++objects;
      continue;
    }
    ++entities;
    OdUInt32 count = 0;
    const OdUInt8* bytes = OdDbEntityImpl::getImpl(entity.get())->graphicsData(count);
    // Eight bytes or fewer are taken as no picture. Such a proxy still counts as an entity but not
    // in withGraphics.
    if (count <= 8)
      continue;
    ++withGraphics;
    // A new recorder for each proxy, so the primitives checked below come from this picture and
    // not from an earlier one.
    OdTestGiRecorder recorder(database.get());
    GrDataDrawer drawer(bytes, count, database.get());
    drawer.draw(&recorder.worldDraw());
    // The state is asked for after drawing, since faults are found while the records are played.
    // The handle is printed in hexadecimal, as the file writes it.
    EXPECT_FALSE(drawer.faulty()) << std::hex << OdUInt64(entity->objectId().getHandle());
    // A picture without a fault could still draw nothing, so at least one primitive is required as
    // well.
    EXPECT_FALSE(recorder.primitives().empty());
  }
  EXPECT_EQ(entities, 25);
  // Of the 25 entities at least 21 must have graphics, which leaves room for up to four without a
  // picture.
  EXPECT_GT(withGraphics, 20);
  EXPECT_EQ(objects, 1);
  const std::set<std::string> expected = {"TDbWall",         "TDbOpening",    "TDbColumn",
                                          "TDbAxisLabelSet", "TDbDimension2", "TDbRectStair",
                                          "TDbBlockInsert",  "TDbConfig"};
  EXPECT_EQ(names, expected);
}

// The wrappers of an R13 file take back the class, data version and form their round-trip data
// names, which then leaves their extended data; saved to R13 again they are wrappers again.
TEST(DxfProxies, WrappersOfAnR13FileComeBackAndGoOutAgain) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_r13.dxf").get());
  // Those that a load reaches (through dictionaries and the proxies that own them) come back;
  // wrappers owned by other objects keep their round-trip data for now.
  int restored = 0;
  for (const OdDbObjectPtr& proxy : proxiesOf(database.get())) {
    const OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
    bool roundTrip = false;
    // The extended data of an application is a linked list. The string is read only from items of
    // code 1000, which hold one, and the round-trip data is known by its name there.
    for (OdResBufPtr item = proxy->getXData(OdString(u"ACAD")); !item.isNull(); item = item->next())
      roundTrip = roundTrip || (item->groupCode() == 1000 &&
                                item->getString() == OdString(u"AcadProxyRoundTripData"));
    // The data version picks out the proxies that were restored. The others are passed over
    // without a check, as the comment above the counter explains.
    if (stuff->m_dataVersion == 0xF0017) {
      ++restored;
      // Once the data is back in the proxy, its copy in the extended data must be gone and the
      // proxy must no longer count as a wrapper.
      EXPECT_FALSE(roundTrip);
      EXPECT_FALSE(stuff->m_isWrapper);
      EXPECT_FALSE(stuff->hasWrapperClass());
    }
  }
  // Without this bound the test would pass if no proxy were restored, because the checks in the
  // loop would never run.
  EXPECT_GE(restored, 10);

  const OdStreamBufPtr written = memoryStream(std::string());
  // kAC1012 is the release of R13. The drawing is written to memory and the text searched
  // directly, without a second load.
  database->writeDrawing(written, OdDb::kDxf, OdDb::kAC1012);
  const std::string text = streamText(written.get());
  std::size_t count = 0;
  // Going on one character after each hit finds the next one; the loop ends when find reports
  // npos.
  for (std::size_t at = text.find("AcadProxyRoundTripData"); at != std::string::npos;
       at = text.find("AcadProxyRoundTripData", at + 1))
    ++count;
  EXPECT_GE(count, 1u);
  EXPECT_NE(text.find("AcDbZombieObject"), std::string::npos);
}

// A proxy entity saved to R12, which has no proxy records, goes out as what it draws (here the
// one line it plays). The drawing keeps the proxy.
TEST(DxfProxies, AnR12SaveWritesAProxyEntityAsItsPicture) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  // A line from (1,2) to (11,2). The 11 appears in no other coordinate set here, so it can be
  // recognised in the written file.
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(database.get());
  line->setStartPoint(OdGePoint3d(1, 2, 0));
  line->setEndPoint(OdGePoint3d(11, 2, 0));
  modelSpace->appendEntity(line.get());
  // The proxy is made from the line while the line is still there. The line is then erased, so
  // what the save writes for model space can come from the proxy alone.
  const OdDbProxyEntityPtr proxy = oddbMakeProxyEntityData(line.get(), OdDb::kAC1027, 0);
  line->erase(true);
  const OdDbObjectId proxyId = modelSpace->appendEntity(proxy.get());
  // Gives up the block, which was open for writing, before the save has to read it.
  modelSpace.release();

  const DxfGroups groups = parseGroups(checkedDxf(database.get(), OdDb::kAC1009));
  // One piece: the line itself; more: an insert of their block.
  const std::vector<std::string> entities = valuesOf(sectionGroups(groups, "ENTITIES"), 0);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_TRUE(entities[0] == "LINE" || entities[0] == "INSERT") << entities[0];
  // The line's far end is written (as a line's end or a vertex).
  std::vector<std::string> xs;
  // Both sections are searched: if the picture goes out as an insert, its geometry stands in the
  // block and not among the entities.
  for (const char* section : {"ENTITIES", "BLOCKS"})
    for (const int code : {10, 11}) {
      const std::vector<std::string> values = valuesOf(sectionGroups(groups, section), code);
      xs.insert(xs.end(), values.begin(), values.end());
    }
  // The characters are checked first because std::stod throws on text that is no number. Comparing
  // as numbers accepts "11.0" and "11.000000" alike.
  EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [](const std::string& x) {
    return x.find_first_not_of(" -.0123456789eE+") == std::string::npos && std::stod(x) == 11.0;
  }));
  EXPECT_FALSE(OdDbProxyEntity::cast(proxyId.openObjectOrNull().get()).isNull());
}

// A proxy record whose size groups claim far more than its chunks deliver keeps only what
// arrived: nothing is sized from the claim, and the bit count is cut to the bytes read.
TEST(DxfProxies, ClaimedSizesBeyondTheChunksAreCut) {
  DxfEngineScope scope;
  const DxfGroups classes = {{0, "CLASS"}, {1, "MYOBJ"}, {2, "MyObject"}, {3, "MyApp"},
                             {90, "0"},    {280, "1"},   {281, "0"}};
  // Groups 161 and 162 claim 1099511627776 bits each, 2 to the power of 40, while the chunks in
  // 310 and 311 bring two bytes and one. Memory reserved from the claim would be 128 GiB for each.
  const DxfGroups objects = {{0, "DICTIONARY"},
                             {5, "C"},
                             {100, "AcDbDictionary"},
                             {3, "MINE"},
                             {350, "32"},
                             {0, "ACAD_PROXY_OBJECT"},
                             {5, "32"},
                             {330, "C"},
                             {100, "AcDbProxyObject"},
                             {90, "499"},
                             {1, "MyObject"},
                             {95, "31"},
                             {70, "0"},
                             {161, "1099511627776"},
                             {310, "A5B6"},
                             {162, "1099511627776"},
                             {311, "01"}};
  const std::string text =
      dxfFile("AC1027", kHandseed,
              concat({dxfSection("CLASSES", classes), dxfSection("OBJECTS", objects)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  const OdDbObjectPtr proxy = database->getObjectIdByHandle(OdDbHandle(0x32)).openObjectOrNull();
  const OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
  // Fatal, as is the next one, because the checks below read through the pointer. It also shows
  // that the record was kept as a proxy in spite of the false sizes.
  ASSERT_NE(stuff, nullptr);
  ASSERT_NE(stuff->originalClass(), nullptr);
  // Group 70 is 0, which marks the data as DWG and not DXF, so it is kept as bits and bytes and
  // not as groups.
  EXPECT_FALSE(stuff->m_dataIsDxfFormat);
  // "A5B6" is four hexadecimal digits, so two bytes, and the bit count is cut to 2 * 8 = 16.
  EXPECT_EQ(stuff->m_data.length(), 2u);
  EXPECT_EQ(stuff->m_dataBits, 16u);
  // The string data has a claim and a chunk of its own and is cut separately: "01" is one byte, so
  // 8 bits.
  EXPECT_EQ(stuff->m_stringData.length(), 1u);
  EXPECT_EQ(stuff->m_stringBits, 8u);
}

} // namespace
