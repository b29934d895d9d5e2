// The records every drawing relies on, added to old files that do not bring them: layer "0", text
// style "Standard", application "ACAD", linetype "Continuous" and a current dimension style,
// before the first block or entity is read.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

namespace {

using namespace dxf_test;

// One LINE from (0,0,0) to (1,1,0) on layer "0". It has no group 5, so the load must give it a
// handle, and the handle comparison in the first test rests on that.
const DxfGroups kLine = {{0, "LINE"}, {8, "0"},  {10, "0"}, {20, "0"},
                         {30, "0"},   {11, "1"}, {21, "1"}, {31, "0"}};

// A null id stands for "no such record"; RecordsTheFileDefinesStay relies on that to show that a
// record was not added.
OdDbObjectId recordOf(const OdDbObjectId& tableId, const char16_t* name) {
  return oddbSymbolTableGetAt(tableId, OdString(name));
}

// The result is null when the id opens nothing or the object is of another class, so the tests
// assert on it before they read a value whose absence is a possible outcome.
template <class Record>
OdSmartPtr<Record> open(const OdDbObjectId& id) {
  return Record::cast(id.openObjectOrNull().get());
}

// The five records and their values, as the defaults of a drawing that is not metric.
void expectDefaults(OdDbDatabase* database) {
  EXPECT_FALSE(recordOf(database->getLayerTableId(), u"0").isNull());
  // The id is kept, not just tested, because the dimension style at the end has to refer to this
  // very record.
  const OdDbObjectId standard = recordOf(database->getTextStyleTableId(), u"Standard");
  const OdDbTextStyleTableRecordPtr style = open<OdDbTextStyleTableRecord>(standard);
  // A fatal assertion leaves only this helper: the calling test goes on with its own checks after
  // it.
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->fileName(), OdString(u"txt"));
  EXPECT_EQ(style->lastHeightUsed(), 0.2);
  EXPECT_FALSE(oddbRegAppIdByName(database, OdString(u"ACAD")).isNull());
  const OdDbObjectId continuous = recordOf(database->getLinetypeTableId(), u"Continuous");
  ASSERT_FALSE(continuous.isNull());
  EXPECT_EQ(open<OdDbLinetypeTableRecord>(continuous)->comments(), OdString(u"Solid line"));
  // The id the database holds for this linetype and the one found by name must be the same record;
  // a second "Continuous" would split them.
  EXPECT_EQ(database->getLinetypeContinuousId(), continuous);
  const OdDbObjectId dimStyle = database->getDIMSTYLE();
  EXPECT_EQ(oddbSymbolRecordName(dimStyle), OdString(u"Standard"));
  const OdDbDimStyleTableRecordPtr current = open<OdDbDimStyleTableRecord>(dimStyle);
  ASSERT_FALSE(current.isNull());
  // The style's text style is read from its implementation object. It must be the id found above,
  // so the text style has to exist before the dimension style can refer to it.
  EXPECT_EQ(static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(current.get()))
                ->m_dimInfo.m_DIMTXSTY,
            standard);
}

TEST(DxfOldFileDefaults, AFileOfEntitiesOnlyGetsThemBeforeItsFirstEntity) {
  // Declared before the database so that it is destroyed after it, as locals go in reverse order.
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      loadDxf(scope.host(), dxfFile("AC1009", {}, dxfSection("ENTITIES", kLine)));
  expectDefaults(database);
  // Handles are given in order: the records came first.
  const std::vector<std::string> classes = blockClasses(database->getModelSpaceId());
  // Fatal, because the handle below is taken from the first position of the iterator, which needs
  // an entity there.
  ASSERT_EQ(classes, std::vector<std::string>{"AcDbLine"});
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  const OdDbHandle line = modelSpace->newIterator()->objectId().getHandle();
  // Compared as numbers: a default made after the line would have drawn a later, larger handle.
  // The id of a missing record would be caught earlier, in expectDefaults.
  for (const OdDbObjectId& id :
       {recordOf(database->getLayerTableId(), u"0"), database->getLinetypeContinuousId(),
        database->getDIMSTYLE(), oddbRegAppIdByName(database, OdString(u"ACAD"))})
    EXPECT_LT(OdUInt64(id.getHandle()), OdUInt64(line));
}

// With no block and no entity, nothing in the file triggers the defaults, so they have to be added
// when the reading ends.
TEST(DxfOldFileDefaults, AFileWithoutSectionsGetsThemAfterTheLast) {
  DxfEngineScope scope;
  expectDefaults(loadDxf(scope.host(), dxfFile("AC1009", {}, {})));
}

TEST(DxfOldFileDefaults, RecordsTheFileDefinesStay) {
  DxfEngineScope scope;
  // The values differ from the defaults so that a replaced record shows: "My solid" for "Solid
  // line", "romans" for "txt", 2.5 for 0.2. CONTINUOUS and STANDARD are in capitals while the
  // lookups below use mixed case, so the search for existing records must ignore case or it would
  // add a second one.
  const DxfGroups tables = {
      {0, "TABLE"},    {2, "LTYPE"},    {70, "1"},       {0, "LTYPE"},      {2, "CONTINUOUS"},
      {70, "0"},       {3, "My solid"}, {72, "65"},      {73, "0"},         {40, "0.0"},
      {0, "ENDTAB"},   {0, "TABLE"},    {2, "LAYER"},    {70, "1"},         {0, "LAYER"},
      {2, "0"},        {70, "0"},       {62, "3"},       {6, "CONTINUOUS"}, {0, "ENDTAB"},
      {0, "TABLE"},    {2, "STYLE"},    {70, "1"},       {0, "STYLE"},      {2, "STANDARD"},
      {70, "0"},       {40, "0.0"},     {41, "1.0"},     {50, "0.0"},       {71, "0"},
      {42, "2.5"},     {3, "romans"},   {4, ""},         {0, "ENDTAB"},     {0, "TABLE"},
      {2, "DIMSTYLE"}, {70, "2"},       {0, "DIMSTYLE"}, {2, "FIRST"},      {70, "0"},
      {0, "DIMSTYLE"}, {2, "SECOND"},   {70, "0"},       {0, "ENDTAB"}};
  const OdDbDatabasePtr database = loadDxf(
      scope.host(),
      dxfFile("AC1009", {}, concat({dxfSection("TABLES", tables), dxfSection("ENTITIES", kLine)})));
  const OdDbLayerTableRecordPtr layer =
      open<OdDbLayerTableRecord>(recordOf(database->getLayerTableId(), u"0"));
  ASSERT_FALSE(layer.isNull());
  EXPECT_EQ(layer->colorIndex(), 3);
  const OdDbTextStyleTableRecordPtr style =
      open<OdDbTextStyleTableRecord>(recordOf(database->getTextStyleTableId(), u"Standard"));
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->fileName(), OdString(u"romans"));
  EXPECT_EQ(style->lastHeightUsed(), 2.5);
  const OdDbObjectId continuous = recordOf(database->getLinetypeTableId(), u"Continuous");
  EXPECT_EQ(open<OdDbLinetypeTableRecord>(continuous)->comments(), OdString(u"My solid"));
  // The database's own id has to be set for a linetype that came from the file too, not just for
  // one the defaults make.
  EXPECT_EQ(database->getLinetypeContinuousId(), continuous);
  // No "Standard" dimension style: the first of the file's is current, none is made.
  EXPECT_EQ(oddbSymbolRecordName(database->getDIMSTYLE()), OdString(u"FIRST"));
  EXPECT_TRUE(recordOf(database->getDimStyleTableId(), u"Standard").isNull());
}

// expectDefaults is not used here: the dimension style has to open, but its name and its text
// style are left open.
TEST(DxfOldFileDefaults, AnOldFileOfTheCorpus) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/r11/entities-2d.dxf"), false, false);
  EXPECT_FALSE(recordOf(database->getLayerTableId(), u"0").isNull());
  const OdDbTextStyleTableRecordPtr style =
      open<OdDbTextStyleTableRecord>(recordOf(database->getTextStyleTableId(), u"Standard"));
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->fileName(), OdString(u"txt"));
  EXPECT_FALSE(oddbRegAppIdByName(database, OdString(u"ACAD")).isNull());
  const OdDbObjectId continuous = recordOf(database->getLinetypeTableId(), u"Continuous");
  ASSERT_FALSE(continuous.isNull());
  EXPECT_EQ(open<OdDbLinetypeTableRecord>(continuous)->comments(), OdString(u"Solid line"));
  EXPECT_FALSE(open<OdDbDimStyleTableRecord>(database->getDIMSTYLE()).isNull());
}

} // namespace
