/*
 * Exercises the in-memory side of a symbol table: its list of items, the separate array of indices
 * that holds their name order, and the flag that tells whether that order is current. NamedItems
 * appends straight to both arrays and clears the flag, so the sort() that follows has real work to
 * do. Tests that store records in a database declare a SymbolTableScope first, because the runtime
 * and the classes must outlive the database and its objects. The remaining tests look at the memo
 * of classes, the DXF names and the test for acceptable record classes.
 */
#include "database/core/symboltables/OdDbSymbolTableImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The run time with the classes a database and its records need.
class SymbolTableScope {
public:
  // Both members are built before this body runs, so the two base classes are registered in a
  // runtime that has already started. The destructor body likewise runs before the members go.
  SymbolTableScope() {
    OdDbSymbolTable::registerClass();
    OdDbSymbolTableRecord::registerClass();
  }
  ~SymbolTableScope() {
    OdDbSymbolTableRecord::unregisterClass();
    OdDbSymbolTable::unregisterClass();
  }
  SymbolTableScope(const SymbolTableScope&) = delete;
  SymbolTableScope& operator=(const SymbolTableScope&) = delete;

private:
  // Declaration order counts: the runtime is built first and destroyed last, so the class scope
  // lives entirely inside it.
  OdTestStartedRuntime m_runtime;
  OdTestDatabaseClassesScope m_classes;
};

// The cast is unchecked, so the pointer must really hold a symbol table.
OdDbSymbolTableImpl* implOf(const OdRxObjectPtr& table) {
  return OdDbSymbolTableImpl::getImpl(static_cast<const OdDbSymbolTable*>(table.get()));
}

// A table with one item per name: records of the database, or the null id for a null name.
class NamedItems {
public:
  NamedItems(OdDbDatabase* database, const std::vector<const OdChar*>& names)
      : m_table(OdDbLayerTable::pseudoConstructor()) {
    OdDbSymbolTableImpl* impl = implOf(m_table);
    for (const OdChar* name : names) {
      OdDbObjectId id;
      if (name) {
        OdDbSymbolTableRecordPtr record = OdDbLayerTableRecord::pseudoConstructor();
        record->setName(OdString(name));
        id = database->addObject(record);
      }
      // The length is read before the item is appended, so it equals the position the item is
      // about to take. The first name gets index 0, the second index 1, and the index array starts
      // in insertion order.
      impl->m_sortedItems.append(impl->m_items.length());
      impl->m_items.append(OdSymbolTableItem{id});
    }
    // The arrays were filled behind the table's back, so the order has to be marked stale for
    // sort() to act on it.
    impl->m_sorted = false;
  }

  OdDbSymbolTableImpl* impl() const { return implOf(m_table); }

  // Follows the index array rather than the items, so before a sort it gives insertion order and
  // afterwards name order.
  std::vector<std::string> sortedNames() const {
    std::vector<std::string> names;
    for (OdUInt32 item : impl()->m_sortedItems)
      names.push_back(odTestPrintable(impl()->itemName(item)));
    return names;
  }

private:
  OdRxObjectPtr m_table;
};

// A block's memo of the classes it met forgets them when any class is unregistered: a freed
// descriptor's address may come back as another class's.
TEST(BlockClassMemo, ForgetsItsClassesWhenAClassIsUnregistered) {
  const SymbolTableScope scope;
  const OdRxClass* table = OdDbSymbolTable::classDescriptor();
  const OdRxClass* record = OdDbSymbolTableRecord::classDescriptor();
  OdDbBlockClassMemo memo;
  EXPECT_FALSE(memo.holds(table));
  memo.add(table);
  EXPECT_TRUE(memo.holds(table));
  EXPECT_FALSE(memo.holds(record));
  // The class removed here was never in the memo, yet the entry for the table class is gone
  // afterwards: one unregistration empties the memo as a whole.
  odrxUnregisterClass(
      odrxRegisterNewClass(u"LumdexTestPassingClass", OdRxObject::classDescriptor()));
  EXPECT_FALSE(memo.holds(table));
  // The memo stays usable after being emptied, and adding a new class does not bring the old entry
  // back.
  memo.add(record);
  EXPECT_TRUE(memo.holds(record));
  EXPECT_FALSE(memo.holds(table));
}

TEST(SymbolTableImpl, DxfTableNames) {
  struct Row {
    OdPseudoConstructorType create;
    const char* name;
  };
  const Row rows[] = {
      {&OdDbBlockTable::pseudoConstructor, "BLOCK_RECORD"},
      {&OdDbTextStyleTable::pseudoConstructor, "STYLE"},
      {&OdDbViewportTable::pseudoConstructor, "VPORT"},
      {&OdDbViewTable::pseudoConstructor, "VIEW"},
      {&OdDbDimStyleTable::pseudoConstructor, "DIMSTYLE"},
      {&OdDbUCSTable::pseudoConstructor, "UCS"},
      {&OdDbRegAppTable::pseudoConstructor, "APPID"},
      {&OdDbLayerTable::pseudoConstructor, "LAYER"},
      {&OdDbLinetypeTable::pseudoConstructor, "LTYPE"},
      {&OdDbFontTable::pseudoConstructor, "SYMBOL_TABLE_RECORD"},
      {&OdDbVXTable::pseudoConstructor, "SYMBOL_TABLE_RECORD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdRxObjectPtr table = row.create();
    EXPECT_EQ(odTestPrintable(implOf(table)->dxfTableName()), row.name);
  }
  // This implementation is built directly, without a table object around it, and answers with the
  // same general name as the font and VX tables.
  OdDbAbstractViewTableImpl abstractViews;
  EXPECT_EQ(odTestPrintable(abstractViews.dxfTableName()), "SYMBOL_TABLE_RECORD");
}

TEST(SymbolTableImpl, NewTableIsEmptyAndSorted) {
  OdRxObjectPtr table = OdDbBlockTable::pseudoConstructor();
  OdDbSymbolTableImpl* impl = implOf(table);
  EXPECT_TRUE(impl->m_sorted);
  EXPECT_TRUE(impl->m_items.isEmpty());
  EXPECT_TRUE(impl->m_sortedItems.isEmpty());
  // Sorting an empty table must leave both the flag and the empty index array as they were.
  impl->sort();
  EXPECT_TRUE(impl->m_sorted);
  EXPECT_TRUE(impl->m_sortedItems.isEmpty());
  const auto* blockTable = static_cast<OdDbBlockTableImpl*>(impl);
  EXPECT_TRUE(blockTable->m_modelSpaceId.isNull());
  EXPECT_TRUE(blockTable->m_paperSpaceId.isNull());
}

TEST(SymbolTableImpl, SortsByNameIgnoringCase) {
  SymbolTableScope scope;
  OdDbDatabasePtr database(new OdDbDatabase, kOdRxObjAttach);
  // The items keep positions 0 to 7 and only the indices move. The expected index order is 7, 3,
  // 2, 0, 5, then 1 and 4 in either order, then 6.
  NamedItems items(database, {u"b", u"Standard", u"a", u"0", u"STANDARD", u"C", u"层1", nullptr});
  items.impl()->sort();
  EXPECT_TRUE(items.impl()->m_sorted);

  const std::vector<std::string> names = items.sortedNames();
  ASSERT_EQ(names.size(), 8u);
  // An id that does not open sorts as the empty name.
  EXPECT_EQ(names.front(), "");
  const std::vector<std::string> head = {"", "0", "a", "b", "C"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), head);
  // Names equal but for letter case come together, in either order.
  EXPECT_TRUE((names[5] == "Standard" && names[6] == "STANDARD") ||
              (names[5] == "STANDARD" && names[6] == "Standard"));
  EXPECT_EQ(names[7], "\\u5C421");

  // Sorting again with the flag set changes nothing.
  const OdSymbolTableIndexArray before = items.impl()->m_sortedItems;
  items.impl()->sort();
  EXPECT_EQ(items.impl()->m_sortedItems.length(), before.length());
  for (OdUInt32 i = 0; i < before.length(); ++i)
    EXPECT_EQ(items.impl()->m_sortedItems[i], before[i]);
}

TEST(SymbolTableImpl, ErasedRecordKeepsItsPlace) {
  SymbolTableScope scope;
  OdDbDatabasePtr database(new OdDbDatabase, kOdRxObjAttach);
  NamedItems items(database, {u"c", u"B", u"a"});
  database->startTransaction();
  // Item 1 is the record named "B", which belongs in the middle of the sorted result.
  OdDbObjectPtr erased = items.impl()->m_items[1].m_id.openObjectOrThrow(OdDb::kForWrite);
  ASSERT_EQ(erased->erase(), eOk);
  // The write-opened record is let go before the sort has to read its name.
  erased.release();
  EXPECT_TRUE(items.impl()->m_items[1].m_id.isErased());
  // The name of an erased record must still be readable here. If it were taken as empty, "B" would
  // move to the front instead of standing between "a" and "c".
  items.impl()->sort();
  const std::vector<std::string> names = {"a", "B", "c"};
  EXPECT_EQ(items.sortedNames(), names);
  database->abortTransaction();
}

TEST(SymbolTableImpl, NameOrderOfTwoItems) {
  SymbolTableScope scope;
  OdDbDatabasePtr database(new OdDbDatabase, kOdRxObjAttach);
  NamedItems items(database, {u"Beta", u"alpha", u"ALPHA"});
  OdDbSymbolTableImpl* impl = items.impl();
  // The arguments are positions in m_items, not in the sorted array. "alpha" precedes "Beta" only
  // because case is ignored: by plain character codes the capital B would come first.
  EXPECT_TRUE(impl->isBefore(1, 0));
  EXPECT_FALSE(impl->isBefore(0, 1));
  // Names that differ only in case are before each other in neither direction, the strict ordering
  // that a sort needs.
  EXPECT_FALSE(impl->isBefore(1, 2));
  EXPECT_FALSE(impl->isBefore(2, 1));
  // Three items make 0 to 2 the valid positions, so 3 is the first bad one. The pairs put it on
  // either side and then make both sides bad, so checking just one argument would not pass.
  for (auto [first, second] : {std::pair<OdUInt32, OdUInt32>{0, 3}, {3, 0}, {5, 7}}) {
    SCOPED_TRACE(::testing::Message() << first << ", " << second);
    try {
      impl->isBefore(first, second);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
}

TEST(SymbolTableImpl, RecordClassesOfTheTables) {
  SymbolTableScope scope;
  OdDbLayerTableImpl layers;
  OdDbSymbolTableImpl plain;
  // Only the bases are registered here: the plain table takes every record class.
  EXPECT_TRUE(plain.isValidRecordClass(OdDbSymbolTableRecord::classDescriptor()));
  // A registered class that is not a record class is refused, and so is a null descriptor.
  EXPECT_FALSE(plain.isValidRecordClass(OdDbSymbolTable::classDescriptor()));
  EXPECT_FALSE(plain.isValidRecordClass(nullptr));
  // The layer record class is not registered, so nothing belongs in the layer table.
  EXPECT_FALSE(layers.isValidRecordClass(OdDbSymbolTableRecord::classDescriptor()));
}

} // namespace
