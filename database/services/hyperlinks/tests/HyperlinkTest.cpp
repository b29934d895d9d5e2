// Hyperlinks: the collection, the display string and the "PE_URL" extended data of objects.

#include "database/services/hyperlinks/OdDbHyperlink.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dbobject_test;

using Items = std::vector<std::pair<int, std::u16string>>;

// Flattens a chain into pairs of group code and text, so that a test can compare order, codes and
// strings in one expectation. The item with code 1071 holds an integer and no string, so it is
// entered with an empty text.
Items itemsOf(const OdResBufPtr& chain) {
  Items items;
  for (OdResBufPtr item = chain; item; item = item->next()) {
    const int code = item->groupCode();
    items.emplace_back(code, code == 1071 ? std::u16string() : item->getString().wideChars());
  }
  return items;
}

// Each test gets its own database with one line in model space. The line has to be appended there
// because the tests also reach it through its object id, as an element of a path.
class Hyperlink : public ::testing::Test {
protected:
  Hyperlink() : database(scope.host().createDatabase(true, 0)) {
    const OdDbLinePtr created = OdDbLine::createObject();
    created->setDatabaseDefaults(database.get());
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(created.get());
    line = created;
    // The line does not derive from the extension class; the cast finds the instance attached to
    // OdDbEntity. It succeeds only while the hyperlink classes are registered, which one test
    // asserts before it uses the pointer.
    extension = OdDbEntityHyperlinkPE::cast(line.get());
  }

  // Declared first because the constructor takes the host from it to create the database, and
  // because members are destroyed in reverse order, so the scope outlives the three pointers
  // below.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectPtr line;
  OdDbEntityHyperlinkPEPtr extension;
};

TEST(HyperlinkValue, DisplayString) {
  struct Case {
    const OdChar *name, *description, *subLocation, *shown;
  };
  // One row for each form of the text. The first row fills all three strings to show that the
  // description wins over the other two; the next rows take away the description and then the
  // sub-location.
  const Case cases[] = {
      {u"a", u"text", u"b", u"text"},
      {u"a", u"", u"b", u"a - b"},
      {u"a", u"", u"", u"a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OdDbHyperlinkImpl(c.name, c.description, c.subLocation).displayString(),
              OdString(c.shown));
  OdDbHyperlinkImpl link;
  EXPECT_EQ(odTestCodeOf([&] { link.reservedA(); }), eNotImplementedYet);
}

// Runs through the index rules on one collection, from the empty state through insertions at both
// ends and in the middle to removals, checking which bad indexes throw and which are ignored.
TEST_F(Hyperlink, CollectionEditing) {
  const OdDbHyperlinkCollectionPtr links = OdDbHyperlinkCollection::createObject();
  EXPECT_EQ(odTestCodeOf([&] { links->removeHead(); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { links->removeTail(); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { links->item(0); }), eInvalidIndex);
  links->addTail(u"b", u"", u"");
  links->addHead(u"a", u"", u"");
  // Two links are stored, so index 2 equals the count and the link goes to the end: a, b, c.
  links->insertAt(2, u"c", u"", u"");
  // With three links stored, index 3 would still append; 4 is the first index that is ignored
  // without an error.
  links->insertAt(4, u"x", u"", u""); // beyond count + 0: nothing
  EXPECT_EQ(odTestCodeOf([&] { links->insertAt(-1, u"x", u"", u""); }), eInvalidIndex);
  // Goes in before the link now at index 1, giving a, ab, b, c. The count of four also proves that
  // neither attempt with "x" left anything behind.
  links->insertAt(1, u"ab", u"", u"");
  ASSERT_EQ(links->count(), 4);
  std::vector<std::u16string> names;
  for (int i = 0; i < links->count(); ++i)
    names.emplace_back(links->item(i)->name().wideChars());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"ab", u"b", u"c"}));
  // Takes out "ab"; the head "a" and the tail "c" follow, so "b" alone remains.
  links->removeAt(1);
  links->removeHead();
  links->removeTail();
  EXPECT_EQ(links->count(), 1);
  EXPECT_EQ(links->item(0)->name(), OdString(u"b"));
  EXPECT_EQ(odTestCodeOf([&] { links->removeAt(-1); }), eInvalidIndex);
}

TEST_F(Hyperlink, ExtendedDataForm) {
  ASSERT_FALSE(extension.isNull());
  // An object without hyperlink data gives an empty collection, not a null pointer, so the count
  // can be asked for directly.
  EXPECT_EQ(extension->getHyperlinkCollection(line.get())->count(), 0);
  EXPECT_EQ(extension->getHyperlinkCount(line.get()), 0u);
  EXPECT_FALSE(extension->hasHyperlink(line.get()));

  const OdDbHyperlinkCollectionPtr links = OdDbHyperlinkCollection::createObject();
  links->addTail(u"http://a", u"A site", u"part");
  // A sub-location without a description is not stored: the braced group is left out for this
  // link, and the text is empty when read back.
  links->addTail(u"http://b", u"", u"dropped");
  // A value other than the default, so that the zero read back later shows that the flags did not
  // travel through the data.
  links->item(0)->setFlags(7);
  extension->setHyperlinkCollection(line.get(), links.get());
  // The application name (1001) comes first, then each link's name as a string (1000). The
  // description and sub-location follow between braces (1002), and only the first link has such a
  // group.
  EXPECT_EQ(itemsOf(line->getXData(u"PE_URL")), (Items{{1001, u"PE_URL"},
                                                       {1000, u"http://a"},
                                                       {1002, u"{"},
                                                       {1000, u"A site"},
                                                       {1000, u"part"},
                                                       {1002, u"}"},
                                                       {1000, u"http://b"}}));

  const OdDbHyperlinkCollectionPtr read = extension->getHyperlinkCollection(line.get());
  ASSERT_EQ(read->count(), 2);
  EXPECT_EQ(read->item(0)->description(), OdString(u"A site"));
  EXPECT_EQ(read->item(0)->subLocation(), OdString(u"part"));
  EXPECT_EQ(read->item(0)->flags(), 0) << "flags are never written";
  EXPECT_EQ(read->item(1)->name(), OdString(u"http://b"));
  EXPECT_TRUE(read->item(1)->subLocation().isEmpty());
  EXPECT_EQ(extension->getHyperlinkCollection(line.get(), true)->count(), 1);
  EXPECT_EQ(extension->getHyperlinkCount(line.get()), 2u);
  EXPECT_TRUE(extension->hasHyperlink(line.get()));

  // The same line stands twice in the path. Each element is read on its own and duplicates are not
  // merged, so two links per element give four, while asking for one only gives a single link for
  // the whole path.
  OdArray<OdDbObjectId> path;
  path.append(line->objectId());
  path.append(line->objectId());
  EXPECT_EQ(extension->getHyperlinkCount(path), 4u);
  EXPECT_EQ(extension->getHyperlinkCollection(path)->count(), 4);
  EXPECT_EQ(extension->getHyperlinkCollection(path, true)->count(), 1);
  EXPECT_TRUE(extension->hasHyperlink(path));

  // An empty collection hands over the application name alone, which clears its data.
  extension->setHyperlinkCollection(line.get(), OdDbHyperlinkCollection::createObject().get());
  EXPECT_TRUE(line->getXData(u"PE_URL").isNull());
  EXPECT_FALSE(extension->hasHyperlink(line.get()));
}

// Feeds the reader a chain built by hand, n { d s { 9 } }, because the flags in the inner braces
// are a form that the writer does not produce.
TEST_F(Hyperlink, ReaderTakesNestedFlagsAndStopsAtDamage) {
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1000, u"n");
  chain->setNext(OdResBuf::newRbFromOdString(1002, u"{"))
      ->setNext(OdResBuf::newRbFromOdString(1000, u"d"))
      ->setNext(OdResBuf::newRbFromOdString(1000, u"s"))
      ->setNext(OdResBuf::newRbFromOdString(1002, u"{"))
      ->setNext(OdResBuf::newRbInt32(1071, 9))
      ->setNext(OdResBuf::newRbFromOdString(1002, u"}"))
      ->setNext(OdResBuf::newRbFromOdString(1002, u"}"));
  // A second pointer, since the reader moves the one it is given; the first keeps hold of the head
  // of the chain.
  OdResBufPtr cursor = chain;
  OdString name, description, subLocation;
  OdInt32 flags = 0;
  ASSERT_TRUE(oddbReadHyperlink(cursor, name, description, subLocation, flags));
  EXPECT_EQ(name, OdString(u"n"));
  EXPECT_EQ(description, OdString(u"d"));
  EXPECT_EQ(subLocation, OdString(u"s"));
  EXPECT_EQ(flags, 9);
  // The cursor rests on the outer closing brace, which no hyperlink starts with.
  ASSERT_FALSE(cursor.isNull());
  // A failed read returns false and also clears the cursor, so a caller that loops while the
  // cursor is set comes to an end on data that does not fit.
  EXPECT_FALSE(oddbReadHyperlink(cursor, name, description, subLocation, flags));
  EXPECT_TRUE(cursor.isNull());
}

} // namespace
