/*
 * Pins the constant tables that tie R12 record kinds, symbol tables and entity codes to database
 * classes. Record kinds and table id accessors are checked by position, entity writers by class
 * name and entity readers by code, so reordering a positional table fails here even if its rows
 * are unchanged. Only the accessor test needs a live database; the others read the tables alone,
 * and no test depends on another. Table sizes are asserted before the rows, since later loops
 * index by them.
 */
#include "fileio/dwg/OdDwgR12Tables.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// Turns each UTF-16 unit into one char, which keeps ASCII class names readable in trace messages;
// other characters would be mangled.
std::string narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

TEST(R12Tables, RecordKindsNameTheirTables) {
  struct Row {
    std::u16string_view className;
    OdDwgR12SymbolTable table;
  };
  const Row rows[] = {
      {u"AcDbSymbolTableRecord", kR12NoSymbolTable},
      {u"AcDbBlockTableRecord", kR12BlockTable},
      {u"AcDbLinetypeTableRecord", kR12LinetypeTable},
      {u"AcDbLayerTableRecord", kR12LayerTable},
      {u"AcDbTextStyleTableRecord", kR12TextStyleTable},
      {u"AcDbViewTableRecord", kR12ViewTable},
      {u"AcDbUCSTableRecord", kR12UcsTable},
      {u"AcDbViewportTableRecord", kR12ViewportTable},
      {u"AcDbRegAppTableRecord", kR12RegAppTable},
      {u"AcDbDimStyleTableRecord", kR12DimStyleTable},
      {u"AcDbVXTableRecord", kR12VxTable},
  };
  // An assertion that stops the test, because the loop below uses one index for both arrays and
  // would run past the end of a shorter table.
  ASSERT_EQ(std::size(oddwgR12RecordKinds), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(narrow(rows[i].className));
    EXPECT_EQ(oddwgR12RecordKinds[i].className, rows[i].className);
    EXPECT_EQ(oddwgR12RecordKinds[i].symbolTable, rows[i].table);
  }
  // The base record kind has no data.
  const auto& base = oddwgR12RecordKinds[0].data;
  EXPECT_TRUE(std::all_of(std::begin(base), std::end(base), [](OdUInt8 b) { return b == 0; }));
}

TEST(R12Tables, AccessorsReachTheDatabaseTableIds) {
  // Declared before the database, so it is destroyed after it: locals go in reverse order.
  dwg_test::FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // In the database's table order: block, layer, ..., VX; each reaches the id the database
  // answers for that table.
  const OdDbObjectId expected[] = {database->getBlockTableId(),     database->getLayerTableId(),
                                   database->getTextStyleTableId(), database->getLinetypeTableId(),
                                   database->getViewTableId(),      database->getUCSTableId(),
                                   database->getViewportTableId(),  database->getRegAppTableId(),
                                   database->getDimStyleTableId(),  impl->m_vxTableId};
  ASSERT_EQ(std::size(oddwgR12SymbolTableIds), std::size(expected));
  std::set<OdDbObjectId*> fields;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(oddwgR12SymbolTableIds[i], nullptr);
    // The accessor yields the address of the id inside the database, not a copy, so the same
    // pointer serves for comparing and for storing.
    OdDbObjectId* field = oddwgR12SymbolTableIds[i](impl);
    EXPECT_EQ(*field, expected[i]);
    fields.insert(field);
  }
  // Catches two accessors that reach one field: the set holds addresses, so a repeated one leaves
  // fewer than ten entries.
  EXPECT_EQ(fields.size(), std::size(expected));
  // A reader that stores a table id through the accessor changes what the database answers.
  const OdDbObjectId layers = database->getLayerTableId();
  *oddwgR12SymbolTableIds[kR12LayerTable](impl) = OdDbObjectId();
  // A non-fatal check, so the line after it still puts the saved layer table id back when this one
  // fails.
  EXPECT_TRUE(database->getLayerTableId().isNull());
  *oddwgR12SymbolTableIds[kR12LayerTable](impl) = layers;
}

TEST(R12Tables, EntityWritersFoundByClassName) {
  ASSERT_EQ(std::size(oddwgR12EntityWriters), 36u);
  struct Row {
    const OdChar* className;
    OdInt32 entityCode;
  };
  // Codes repeat across classes: 19 belongs to both AcDb2dPolyline and AcDbPolyFaceMesh, and 20 to
  // three vertex classes, so a code alone does not give back the class.
  const Row found[] = {
      {u"AcDb2LineAngularDimension", 23},
      {u"AcDb2dPolyline", 19},
      {u"AcDb3dPolylineVertex", 20},
      {u"AcDbBlockEnd", 13},
      {u"AcDbEllipse", 5},
      {u"AcDbFaceRecord", 20},
      {u"AcDbLine", 1},
      {u"AcDbMInsertBlock", 14},
      {u"AcDbPolyFaceMesh", 19},
      {u"AcDbPolygonMeshVertex", 20},
      {u"AcDbRegion", 10},
      {u"AcDbSpline", 6},
      {u"AcDbTrace", 9},
      {u"AcDbViewport", 24},
  };
  for (const Row& row : found) {
    SCOPED_TRACE(narrow(row.className));
    const OdDwgR12EntityWriterRow* entry = oddwgR12FindEntityWriter(row.className);
    ASSERT_NE(entry, nullptr);
    // The view makes this a comparison of characters; two bare pointers would compare addresses.
    EXPECT_EQ(std::u16string_view(entry->className), row.className);
    EXPECT_EQ(entry->entityCode, row.entityCode);
  }
  // Every row is reachable by the search.
  for (const OdDwgR12EntityWriterRow& entry : oddwgR12EntityWriters) {
    SCOPED_TRACE(narrow(entry.className));
    // Compares row addresses, so a duplicated class name fails too: the search returns one row for
    // a name, and the other row would not match it.
    EXPECT_EQ(oddwgR12FindEntityWriter(entry.className), &entry);
    EXPECT_GE(entry.entityCode, 1);
    EXPECT_LE(entry.entityCode, 24);
  }
  // Exact names only: other classes, other case, prefixes and extensions find nothing.
  for (const OdChar* missing : {u"AcDbHatch", u"acdbline", u"AcDbLin", u"AcDbLineX", u"", u"ZZZ",
                                static_cast<const OdChar*>(nullptr)}) {
    // A null pointer cannot be made into a string view, so it gets its own label.
    SCOPED_TRACE(missing ? narrow(missing) : std::string("null"));
    EXPECT_EQ(oddwgR12FindEntityWriter(missing), nullptr);
  }
}

TEST(R12Tables, EntityReadersIndexedByEntityCode) {
  ASSERT_EQ(std::size(oddwgR12EntityReaders), 24u);
  struct Row {
    OdInt32 entityCode;
    std::u16string_view className;
  };
  // Code 18 has a row with an empty class name, which differs from a code without a row. Codes 1
  // and 21 both give AcDbLine and are told apart by the number column, 0 against 10.
  const Row rows[] = {
      {1, u"AcDbLine"},         {5, u"AcDbEllipse"}, {9, u"AcDbTrace"},      {11, u"AcDbSolid"},
      {17, u"AcDbSequenceEnd"}, {18, u""},           {19, u"AcDbPolyline"},  {20, u"AcDbVertex"},
      {21, u"AcDbLine"},        {22, u"AcDbFace"},   {23, u"AcDbDimension"}, {24, u"AcDbViewport"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entityCode);
    const OdDwgR12EntityReaderRow* entry = oddwgR12EntityReader(row.entityCode);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->className, row.className);
  }
  // The number column: 0 for codes 1 to 20, 10 for 21 to 23, 16 for 24.
  for (OdInt32 code = 1; code <= 24; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(oddwgR12EntityReader(code)->number, code <= 20 ? 0 : code <= 23 ? 10 : 16);
  }
  // Codes read from a damaged file.
  for (OdInt32 code : {0, -1, 25, 255, INT32_MIN, INT32_MAX})
    EXPECT_EQ(oddwgR12EntityReader(code), nullptr) << code;
}

} // namespace
