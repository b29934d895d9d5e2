// The section readers of the DXF loader: tables of unknown names, blocks and what they refuse,
// entities and their owners, and the root dictionary of OBJECTS.

#include "database/core/objects/OdDbStub.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

namespace {

using namespace dxf_test;

// The seed for new handles is hexadecimal 400, above every handle written by hand in these tests
// (the largest is 90), so objects created while loading do not collide with them.
const DxfGroups kHandseed = {{9, "$HANDSEED"}, {5, "400"}};

// Builds one LINE record from (1, 2, 0) to (3, 4, 0) on layer "0". It carries no end marker: the
// next 0 group ends it, so records can be joined with concat in any order.
DxfGroups line(const std::string& handle, const std::string& owner = std::string()) {
  DxfGroups groups = {{0, "LINE"}, {5, handle}};
  // The owner has to stand before the first 100 group, among the data common to all objects;
  // behind a subclass marker, 330 would belong to that subclass. With an empty owner the group is
  // left out altogether.
  if (!owner.empty())
    groups.push_back({330, owner});
  groups.insert(groups.end(), {{100, "AcDbEntity"},
                               {8, "0"},
                               {100, "AcDbLine"},
                               {10, "1"},
                               {20, "2"},
                               {30, "0"},
                               {11, "3"},
                               {21, "4"},
                               {31, "0"}});
  return groups;
}

// Writes only the opening record, with the name in both group 2 and group 3. The caller adds the
// entities and the ENDBLK, which lets a test leave a block open on purpose.
DxfGroups block(const std::string& handle, const std::string& name) {
  return {{0, "BLOCK"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"},  {100, "AcDbBlockBegin"},
          {2, name},    {70, "0"},   {10, "0"},           {20, "0"}, {30, "0"},
          {3, name},    {1, ""}};
}

// Looks the block up by name, as the handle of its table record is not fixed by the BLOCK groups.
// The result can go straight to blockClasses, which gives an empty list for an id that opens no
// block record.
OdDbObjectId blockNamed(OdDbDatabase* database, const char16_t* name) {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
  return blocks->getAt(OdString(name));
}

// The unknown table stands before the known ones, so the layers checked below are found only if
// reading resumes after it. Its end marker is in lower case, unlike those of kTables.
TEST(DxfSections, TablesOfUnknownNamesArePassedOver) {
  // Declared before any database: locals are destroyed in reverse order, so the drawing is
  // released before the scope stops the engine and its host goes away.
  DxfEngineScope scope;
  const DxfGroups tables = concat({{{0, "TABLE"},
                                    {2, "NO_SUCH_TABLE"},
                                    {5, "60"},
                                    {70, "1"},
                                    {0, "NO_SUCH_RECORD"},
                                    {2, "x"},
                                    {0, "endtab"}},
                                   kTables,
                                   {{0, "TABLE"},
                                    {2, "LAYER"},
                                    {5, "61"},
                                    {0, "LAYER"},
                                    {5, "62"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {100, "AcDbLayerTableRecord"},
                                    {2, "Second"},
                                    {70, "0"},
                                    {62, "1"},
                                    {6, "Continuous"},
                                    {0, "ENDTAB"}}});
  const std::string text = dxfFile("AC1015", kHandseed, dxfSection("TABLES", tables));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  // The plain read names the table it passes over, as the recover does.
  ASSERT_EQ(scope.host().m_texts.size(), 1u);
  // The host gets the message as one text, made of the same parts that a recovery reports
  // separately: place, finding and action.
  EXPECT_EQ(scope.host().m_texts.front(),
            OdString(u"Database: Unknown Symbol Table NO_SUCH_TABLE - Ignored"));
  // A second LAYER table fills the same table.
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrNull().get());
  // Layer "0" comes from the table in kTables and "Second" from the later one, so finding both
  // shows that the later table adds to the first and does not replace it.
  EXPECT_FALSE(layers->getAt(OdString(u"0")).isNull());
  EXPECT_FALSE(layers->getAt(OdString(u"Second")).isNull());

  // The same text is now read as a recovery. The host's lists are never cleared between loads, so
  // checks on the number of its warnings belong before this point.
  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  // Stops the test here when nothing was reported, since front() on an empty vector is undefined.
  ASSERT_FALSE(audit.m_reports.empty());
  const RecordingAuditInfo::Report& report = audit.m_reports.front();
  EXPECT_EQ(report.where, OdString(u"Database"));
  EXPECT_EQ(report.what, OdString(u"Unknown Symbol Table NO_SUCH_TABLE"));
  EXPECT_EQ(report.validation, OdString(u"Invalid"));
  EXPECT_EQ(report.action, OdString(u"Ignored"));
}

TEST(DxfSections, BlocksTakeTheirEntitiesAndRefuseOthers) {
  DxfEngineScope scope;
  // B1 has no ENDBLK: B2 starts as usual. A vertex outside its polyline is refused.
  const DxfGroups vertex = {{0, "VERTEX"}, {5, "90"},           {100, "AcDbEntity"},
                            {8, "0"},      {100, "AcDbVertex"}, {100, "AcDb2dVertex"},
                            {10, "0"},     {20, "0"},           {30, "0"}};
  // B1 is followed directly by B2, whose line is followed by the stray vertex. Only B2 is closed,
  // by the ENDBLK with handle 74.
  const DxfGroups blocks =
      concat({block("70", "B1"),
              line("71"),
              block("72", "B2"),
              line("73"),
              vertex,
              {{0, "ENDBLK"}, {5, "74"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}}});
  const std::string text = dxfFile(
      "AC1015", kHandseed, concat({dxfSection("TABLES", kTables), dxfSection("BLOCKS", blocks)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(blockClasses(blockNamed(database, u"B1")), std::vector<std::string>{"AcDbLine"});
  EXPECT_EQ(blockClasses(blockNamed(database, u"B2")), std::vector<std::string>{"AcDbLine"});
  // Searches all texts instead of taking the first, so the check does not depend on other messages
  // or their order. The 90 in the text is the handle of the vertex.
  bool refused = false;
  for (const OdString& text : scope.host().m_texts)
    refused = refused || text == OdString(u"Invalid subentity type AcDb2dVertex(90)");
  EXPECT_TRUE(refused);

  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  bool reported = false;
  // Finding, validation and action must match within one report; matches spread over different
  // reports do not count.
  for (const RecordingAuditInfo::Report& report : audit.m_reports) {
    reported = reported ||
               (report.what == OdString(u"Invalid subentity type AcDb2dVertex(90)") &&
                report.validation == OdString(u"Invalid") && report.action == OdString(u"Removed"));
  }
  EXPECT_TRUE(reported);
}

// An object record among a block's or the layouts' entities is no entity: a block passes over it,
// ENTITIES drops it with a finding; the entities around it stay.
TEST(DxfSections, ObjectRecordsAmongEntitiesAreNoEntities) {
  DxfEngineScope scope;
  const auto xrecord = [](const std::string& handle) {
    return DxfGroups{{0, "XRECORD"}, {5, handle}, {100, "AcDbXrecord"}, {280, "1"}, {1, "x"}};
  };
  const DxfGroups blocks =
      concat({block("70", "B1"),
              line("71"),
              xrecord("72"),
              line("73"),
              {{0, "ENDBLK"}, {5, "74"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}}});
  const DxfGroups entities = concat({line("81"), xrecord("82"), line("83")});
  const std::string text =
      dxfFile("AC1015", kHandseed,
              concat({dxfSection("TABLES", kTables), dxfSection("BLOCKS", blocks),
                      dxfSection("ENTITIES", entities)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  // The second line in each list stands behind the XRECORD, so it is present only if reading went
  // on after that record.
  EXPECT_EQ(blockClasses(blockNamed(database, u"B1")),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
  EXPECT_EQ(blockClasses(database->getModelSpaceId()),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
  // Keeps only the texts that name AcDbXrecord. The whole list is compared below, so it also
  // proves that the XRECORD inside B1 left no such text.
  std::vector<std::string> findings;
  for (const OdString& text : scope.host().m_texts) {
    if (narrow(text).find("AcDbXrecord") != std::string::npos)
      findings.push_back(narrow(text));
  }
  EXPECT_EQ(findings, std::vector<std::string>{"XRECORD (line 237): Object of class AcDbXrecord "
                                               "can't be cast to AcDbEntity (line 248) - Skip"});
}

TEST(DxfSections, EntitiesOfAForeignOwnerGoToModelSpace) {
  DxfEngineScope scope;
  // The BLOCK_RECORD table ties handles to blocks, so that the 330 groups of the entities can
  // refer to them: 1F is model space, 1B paper space and 80 the ordinary block B.
  const DxfGroups tables = concat({kTables,
                                   {{0, "TABLE"},
                                    {2, "BLOCK_RECORD"},
                                    {5, "1"},
                                    {70, "1"},
                                    {0, "BLOCK_RECORD"},
                                    {5, "1F"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {100, "AcDbBlockTableRecord"},
                                    {2, "*Model_Space"},
                                    {0, "BLOCK_RECORD"},
                                    {5, "1B"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {100, "AcDbBlockTableRecord"},
                                    {2, "*Paper_Space"},
                                    {0, "BLOCK_RECORD"},
                                    {5, "80"},
                                    {100, "AcDbSymbolTableRecord"},
                                    {100, "AcDbBlockTableRecord"},
                                    {2, "B"},
                                    {0, "ENDTAB"}}});
  // Stray groups stand before the first record.
  const DxfGroups entities =
      concat({{{8, "0"}, {62, "1"}}, line("81", "1F"), line("82", "80"), line("83", "1B")});
  const std::string text =
      dxfFile("AC1015", kHandseed,
              concat({dxfSection("TABLES", tables), dxfSection("ENTITIES", entities)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(blockClasses(database->getModelSpaceId()).size(), 2u);
  EXPECT_EQ(blockClasses(database->getPaperSpaceId()).size(), 1u);
  EXPECT_TRUE(blockClasses(blockNamed(database, u"B")).empty());
  ASSERT_EQ(scope.host().m_codes.size(), 1u);
  EXPECT_EQ(scope.host().m_codes[0].first, eInvalidOwnerObject);
  // The id passed with the warning is that of the entity (82), not of the refused owner (80).
  EXPECT_EQ(scope.host().m_codes[0].second.getHandle(), OdDbHandle(0x82));

  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  // The recovery names the owners instead: the one refused, 80, and the one set in its place, 1F
  // for model space.
  EXPECT_EQ(audit.m_reports.front().what, OdString(u"Owner Id (80)"));
  EXPECT_EQ(audit.m_reports.front().action, OdString(u"Set to (1F)"));
}

TEST(DxfSections, NamesThatStartAsAnEndAreRecordsOfTheirOwn) {
  // Records whose names begin or end like ENDSEC, SECTION, EOF, BLOCK and ENDBLK are records no
  // class reads: each is passed over, and its section and block read on to their own ends.
  DxfEngineScope scope;
  // Each name differs from a marker by a letter added or missing, so a comparison by prefix or by
  // part of the name would end the section too early.
  const char* const names[] = {"ENDSECX", "ENDSE", "SECTIONS", "EOFX", "XEOF"};
  DxfGroups entities = line("81");
  for (const char* name : names)
    entities = concat({entities, {{0, name}, {5, "0"}}});
  entities = concat({entities, line("82")});
  const DxfGroups blocks =
      concat({block("70", "B1"),
              line("71"),
              {{0, "BLOCKS"}, {5, "0"}, {0, "ENDBLKX"}, {5, "0"}, {0, "BLOC"}, {5, "0"}},
              line("73"),
              {{0, "ENDBLK"}, {5, "74"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}}});
  const std::string text =
      dxfFile("AC1015", kHandseed,
              concat({dxfSection("TABLES", kTables), dxfSection("BLOCKS", blocks),
                      dxfSection("ENTITIES", entities)}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(blockClasses(database->getModelSpaceId()),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
  EXPECT_EQ(blockClasses(blockNamed(database, u"B1")),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
}

// Nothing in the record of C marks it as the root; its place as the first object decides. The link
// to D is written from both sides, as 350 in C and as 330 in D.
TEST(DxfSections, TheFirstObjectIsTheRootDictionary) {
  DxfEngineScope scope;
  const DxfGroups objects = {{0, "DICTIONARY"}, {5, "C"},   {100, "AcDbDictionary"},
                             {3, "ACAD_GROUP"}, {350, "D"}, {0, "DICTIONARY"},
                             {5, "D"},          {330, "C"}, {100, "AcDbDictionary"}};
  const OdDbDatabasePtr database =
      loadDxf(scope.host(),
              dxfFile("AC1015", kHandseed,
                      concat({dxfSection("TABLES", kTables), dxfSection("OBJECTS", objects)})));
  EXPECT_EQ(database->getNamedObjectsDictionaryId().getHandle(), OdDbHandle(0xC));
  // The owner is read from the stub behind the id, with no call here to open dictionary D.
  EXPECT_EQ(database->getObjectIdByHandle(OdDbHandle(0xD)).stub()->owner().getHandle(),
            OdDbHandle(0xC));
}

} // namespace
