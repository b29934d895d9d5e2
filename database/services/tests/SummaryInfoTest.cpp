// The summary information of a drawing: its custom list, its undo, and the "DWGPROPS" xrecord
// through which drawings up to 2000 carry it.

#include "database/services/OdDbSummaryInfoImpl.h"
#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using header_test::HeaderFixture;

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Reads the pairs by index from 0 upward, so comparing two results checks the order of the list as
// well as its content. An empty list gives an empty vector.
Pairs customsOf(const OdDbDatabaseSummaryInfo* info) {
  Pairs pairs;
  for (OdInt32 i = 0; i < info->customCount(); ++i) {
    OdString key;
    OdString value;
    info->getCustomAt(i, key, value);
    pairs.emplace_back(key.wideChars(), value.wideChars());
  }
  return pairs;
}

// Looks the entry up in the named objects dictionary and returns it under the general object type:
// null when the entry is missing, and otherwise whatever class is stored there, which the caller
// has to cast.
OdDbObjectPtr dwgPropsEntry(OdDbDatabase* database) {
  return oddbOpenNamedObjects(database, OdDb::kForRead)
      ->openEntryByName(OdString(u"DWGPROPS"), OdDb::kForRead);
}

// The xrecord's items as (group code, text of a string item or the number).
using Items = std::vector<std::pair<int, std::u16string>>;

// Walks the chain with next() until it is null. Items that are neither a 90 nor in the text
// ranges, such as the reals 40 to 42, get an empty text, so an expected list shows their place but
// not their value.
Items itemsOf(const OdDbXrecord* xrecord) {
  Items items;
  // The xrecord hands out its chain as a smart pointer, and `item` holds each link while it is
  // read.
  for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next()) {
    const int code = item->groupCode();
    std::u16string text;
    if (code == 90)
      text = OdString().formatPrintf(u"%d", item->getInt32()).wideChars();
    else if (code < 10 || (code >= 300 && code < 310))
      text = item->getString().wideChars();
    items.emplace_back(code, text);
  }
  return items;
}

// Stores a DWGPROPS xrecord made of the items (group code, text).
void putDwgProps(OdDbDatabase* database, const Items& items) {
  OdResBufPtr chain;
  OdResBufPtr last;
  for (const auto& [code, text] : items) {
    // Each item is built from text whatever its group code is, so the callers pass only codes that
    // can be given as a text.
    const OdResBufPtr item = OdResBuf::newRbFromOdString(code, OdString(text.c_str()));
    // The first item becomes both the head and the tail. Later ones are hung on the tail, and the
    // result of setNext is taken as the new tail, so the chain keeps the order of `items`. With no
    // items both pointers stay null.
    last = last.isNull() ? (chain = item) : last->setNext(item.get());
  }
  const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
  oddbOpenNamedObjects(database, OdDb::kForWrite)->setEntry(OdString(u"DWGPROPS"), xrecord.get());
  xrecord->setFromResBufChain(chain.get(), database);
}

TEST(SummaryInfo, CustomListKeepsItsOrderAndComparesKeysExactly) {
  HeaderFixture f;
  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(f.database.get());
  EXPECT_EQ(info->customCount(), 0);
  // Setting index 5 of an empty list makes it six long: the pair lands at 5 and indexes 0 to 4 are
  // filled with empty keys and values.
  info->setCustomAt(5, OdString(u"k"), OdString(u"v"));
  ASSERT_EQ(info->customCount(), 6);
  EXPECT_EQ(customsOf(info.get())[0], (std::pair<std::u16string, std::u16string>()));
  info->setCustom(OdString(u"K"), OdString(u"upper")); // another key: appended
  info->setCustom(OdString(u"k"), OdString(u"w"));     // the same key: replaced
  OdString value;
  EXPECT_TRUE(info->findCustom(OdString(u"k"), value));
  EXPECT_EQ(value, OdString(u"w"));
  // The six pairs and the appended "K" make seven. Setting "k" again changed the pair at index 5
  // and added nothing.
  EXPECT_EQ(info->customCount(), 7);
  EXPECT_TRUE(info->removeCustom(OdString(u"K")));
  EXPECT_FALSE(info->removeCustom(OdString(u"K")));
  EXPECT_EQ(odTestCodeOf([&] { info->setCustomAt(-1, OdString(), OdString()); }), eInvalidIndex);
  // With "K" removed the valid indexes are 0 to 5 again, so 6 is the first one past the end.
  EXPECT_EQ(odTestCodeOf([&] { info->removeCustomAt(6); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([] { oddbGetSummaryInfo(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(odTestCodeOf([] { oddbPutSummaryInfo(nullptr); }), eNullObjectPointer);
}

TEST(SummaryInfo, UndoRestoresThePreviousListInOrderAndRedoTheStoredOne) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  // The keys are in neither rising nor falling order, so a list that came back sorted would not
  // compare equal.
  const Pairs before{{u"b", u"2"}, {u"a", u"1"}, {u"c", u"3"}};
  const OdDbDatabaseSummaryInfoPtr first = oddbGetSummaryInfo(database);
  for (const auto& [key, value] : before)
    first->appendCustom(OdString(key.c_str()), OdString(value.c_str()));
  first->setAuthor(OdString(u"作者"));
  // Each put gets an undo record of its own. Without the second one further down, the single undo
  // would take back both puts and leave no list to compare.
  f.database->startUndoRecord();
  oddbPutSummaryInfo(first.get());

  const OdDbDatabaseSummaryInfoPtr second = oddbGetSummaryInfo(database);
  // Dropping the first pair and adding one at the end turns b, a, c into a, c, z, so the undo has
  // to put a pair back at the front and not merely cut the tail.
  second->removeCustomAt(0);
  second->appendCustom(OdString(u"z"), OdString(u"26"));
  second->setAuthor(OdString(u"other"));
  f.database->startUndoRecord();
  oddbPutSummaryInfo(second.get());
  // Taken from the database and not from `second`, so the redo is compared with what the put
  // really stored.
  const Pairs after = customsOf(oddbGetSummaryInfo(database).get());

  f.database->undo();
  EXPECT_EQ(customsOf(oddbGetSummaryInfo(database).get()), before);
  EXPECT_EQ(oddbGetSummaryInfo(database)->getAuthor(), OdString(u"作者"));
  f.database->redo();
  EXPECT_EQ(customsOf(oddbGetSummaryInfo(database).get()), after);
  EXPECT_EQ(oddbGetSummaryInfo(database)->getAuthor(), OdString(u"other"));
}

TEST(DwgPropsXrecord, SaveWritesTheChainInItsOrder) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  oddbSaveDwgPropsXrecord(database); // no summary information: nothing written
  EXPECT_TRUE(dwgPropsEntry(database).isNull());

  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
  // Each property has its own letter, so two swapped group codes would show. Comments and keywords
  // are the pair to watch: the comments go to group 6 and the keywords to group 7.
  info->setTitle(OdString(u"T"));
  info->setSubject(OdString(u"S"));
  info->setAuthor(OdString(u"A"));
  info->setKeywords(OdString(u"K"));
  info->setComments(OdString(u"C"));
  info->setLastSavedBy(OdString(u"L"));
  info->setRevisionNumber(OdString(u"R"));
  info->setHyperlinkBase(OdString(u"H"));
  // Twelve pairs against the ten group codes 300 to 309: k0 to k9 are written and k10 and k11 are
  // left out of the xrecord.
  for (int i = 0; i < 12; ++i)
    info->appendCustom(OdString().formatPrintf(u"k%d", i), OdString().formatPrintf(u"v%d", i));
  oddbPutSummaryInfo(info.get());
  oddbSaveDwgPropsXrecord(database);

  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(dwgPropsEntry(database));
  ASSERT_FALSE(xrecord.isNull());
  // Group 5 is passed over between the author and the comments, and the chain is compared item by
  // item, so both the codes and their order are fixed here.
  Items expected{{1, u"DWGPROPS COOKIE"},
                 {2, u"T"},
                 {3, u"S"},
                 {4, u"A"},
                 {6, u"C"},
                 {7, u"K"},
                 {8, u"L"},
                 {9, u"R"}};
  for (int i = 0; i < 10; ++i)
    expected.emplace_back(300 + i, OdString().formatPrintf(u"k%d=v%d", i, i).wideChars());
  // The hyperlink base uses group 1 a second time, after the three reals. A reader can tell it
  // from the leading cookie by its position, not by its code.
  expected.insert(expected.end(), {{40, u""}, {41, u""}, {42, u""}, {1, u"H"}, {90, u"10"}});
  EXPECT_EQ(itemsOf(xrecord.get()), expected);
  // The dates are the database's as Julian reals.
  OdResBufPtr item = xrecord->getResBufChain();
  // Eight text items and ten custom items come before the reals, so 8 + 10 = 18 steps from the
  // head reach group 40. Groups 41 and 42 are the two after it.
  for (int i = 0; i < 18; ++i)
    item = item->next();
  EXPECT_EQ(item->getDouble(), 0.0);
  EXPECT_EQ(item->next()->getDouble(), database->getTDCREATE().asJulianDouble());
  EXPECT_EQ(item->next()->next()->getDouble(), database->getTDUPDATE().asJulianDouble());

  // Read back, ten pairs come again and the entry goes.
  oddbPutSummaryInfo(oddbGetSummaryInfo(database).get());
  // An empty summary is stored over the filled one, so that what is read back below can come only
  // from the xrecord. A newly created object belongs to no database, and oddbPutSummaryInfo takes
  // no database argument, hence the setDatabase call before it.
  const OdDbDatabaseSummaryInfoPtr empty = OdDbSummaryInfoImpl::createObject();
  empty->setDatabase(database);
  oddbPutSummaryInfo(empty.get());
  oddbLoadDwgPropsXrecord(database);
  EXPECT_TRUE(dwgPropsEntry(database).isNull());
  const OdDbDatabaseSummaryInfoPtr back = oddbGetSummaryInfo(database);
  EXPECT_EQ(back->customCount(), 10);
  EXPECT_EQ(back->getComments(), OdString(u"C"));
  EXPECT_EQ(back->getKeywords(), OdString(u"K"));
  EXPECT_EQ(back->getHyperlinkBase(), OdString(u"H"));
  EXPECT_EQ(back->getRevisionNumber(), OdString(u"R"));
}

TEST(DwgPropsXrecord, LoadSplitsAtTheFirstEqualsSign) {
  struct Case {
    const char* name;
    Items items;
    Pairs custom;
    std::u16string title;
    // An empty text here means that the load must leave the base stored beforehand, "kept", as it
    // was.
    std::u16string hyperlinkBase;
  };
  // The second case walks through the edges of the split: "=" alone and "plain" give no pair, "=v"
  // gives an empty key with the value "v", and "k=" gives the key "k" with an empty value.
  const std::vector<Case> cases{
      {"key with equals", {{1, u"DWGPROPS COOKIE"}, {300, u"a=b=c"}}, {{u"a", u"b=c"}}, u"", u""},
      {"unused slots and no sign",
       {{1, u"DWGPROPS COOKIE"}, {300, u"="}, {301, u"plain"}, {302, u"=v"}, {303, u"k="}},
       {{u"", u"v"}, {u"k", u""}},
       u"",
       u""},
      // Without a leading cookie the first item is read too; without the second group 1 the
      // hyperlink base stays.
      {"no cookie", {{2, u"title"}, {90, u"0"}}, {}, u"title", u"kept"},
      {"hyperlink base last", {{1, u"cookie"}, {2, u"t"}, {1, u"http://h"}}, {}, u"t", u"http://h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderFixture f;
    OdDbDatabase* database = f.database.get();
    const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
    // Stored before the load, so that a case without a second group 1 can show that the load
    // leaves an existing base alone instead of clearing it.
    info->setHyperlinkBase(OdString(u"kept"));
    oddbPutSummaryInfo(info.get());
    Items items = c.items;
    // Changed in a copy because the case itself is const. The item keeps its place in the chain,
    // so the reader still meets an item there.
    for (auto& item : items) {
      if (item.first == 90)
        item.first = 5; // a code the reader passes over, as a text
    }
    putDwgProps(database, items);
    oddbLoadDwgPropsXrecord(database);
    const OdDbDatabaseSummaryInfoPtr back = oddbGetSummaryInfo(database);
    EXPECT_EQ(customsOf(back.get()), c.custom);
    EXPECT_EQ(std::u16string(back->getTitle().wideChars()), c.title);
    EXPECT_EQ(std::u16string(back->getHyperlinkBase().wideChars()),
              c.hyperlinkBase.empty() ? u"kept" : c.hyperlinkBase);
    // The load removes the entry in each case, also when the cookie is missing or no pair came out
    // of it.
    EXPECT_TRUE(dwgPropsEntry(database).isNull());
  }
}

TEST(DwgPropsXrecord, AnEntryOfAnotherClassIsRemovedOnLoadAndRefusedOnSave) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  OdDbDictionaryPtr other = OdDbDictionary::createObject();
  oddbOpenNamedObjects(database, OdDb::kForWrite)->setEntry(OdString(u"DWGPROPS"), other.get());
  // Gives the database summary information. Without any, the save has nothing to write, as the
  // save test shows, and the class of the entry would not come into question.
  oddbPutSummaryInfo(oddbGetSummaryInfo(database).get());
  EXPECT_EQ(odTestCodeOf([&] { oddbSaveDwgPropsXrecord(database); }), eNotThatKindOfClass);
  // The test gives up its own reference to the dictionary before the load removes the entry.
  other.release();
  oddbLoadDwgPropsXrecord(database);
  EXPECT_TRUE(dwgPropsEntry(database).isNull());
  EXPECT_EQ(odTestCodeOf([] { oddbLoadDwgPropsXrecord(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(odTestCodeOf([] { oddbSaveDwgPropsXrecord(nullptr); }), eNullObjectPointer);
}

} // namespace
