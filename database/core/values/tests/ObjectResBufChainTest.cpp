/*
 * Checks the conversion of a database object into a chain of result buffers, and the way back
 * through a bag filer. The first test writes an xrecord to a chain, feeds the chain to a filer and
 * reads it into a second xrecord, which must then match the source. The second varies the
 * application name pattern and checks which extended data reaches the chain. The fixture supplies
 * the database and must outlive the objects and filers made from it.
 */
#include "database/core/values/OdBagFiler.h"

#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::describe;
using dbobjdata_test::ObjectDataFixture;

// The object-data fixture with the bag filer's classes.
struct ChainFixture : ObjectDataFixture {
  // Registration goes from base to derived, because a class needs its parent's descriptor to exist
  // first.
  ChainFixture() {
    OdDbFiler::rxInit();
    OdDbDxfFiler::rxInit();
    OdBagFiler::rxInit();
  }
  ~ChainFixture() {
    // Undone in reverse order; this body runs before the ObjectDataFixture destructor, so the base
    // fixture is still intact.
    OdBagFiler::rxUninit();
    OdDbDxfFiler::rxUninit();
    OdDbFiler::rxUninit();
  }
  OdDbXrecordPtr xrecord() {
    OdDbXrecordPtr made = OdDbXrecord::createObject();
    database->addObject(made, database->getNamedObjectsDictionaryId());
    return made;
  }
};

std::vector<int> codesOf(const OdResBuf* chain) {
  std::vector<int> codes;
  // The smart pointer needs a non-const buffer, but the walk only reads. It ends at the null next
  // pointer, and a null chain gives an empty list.
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next())
    codes.push_back(buffer->groupCode());
  return codes;
}

std::vector<std::string> appsOf(const OdResBuf* chain) {
  std::vector<std::string> apps;
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next()) {
    if (buffer->groupCode() == 1001)
      apps.push_back(describe(buffer).front());
  }
  return apps;
}

TEST(ObjectResBufChain, AnObjectWrittenAndReadBackIsEqual) {
  ChainFixture f;
  OdDbXrecordPtr source = f.xrecord();
  source->setFromResBufChain(Chain().text(1, u"ABC").int16(70, 5).point(10, 1, 2, 3).head());
  source->setMergeStyle(3);
  const OdResBufPtr chain = oddbObjectToResBufChain(source, OdString());
  const std::vector<int> codes = codesOf(chain);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], -1);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(chain->storedObjectId(), source->objectId());
  // Extended data starts with a -3 group, and the empty pattern asks for none.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -3), 0);

  OdDbXrecordPtr copy = f.xrecord();
  const OdBagFilerPtr filer = OdBagFiler::createObject();
  filer->init(f.database, OdDb::kAC1027, chain);
  // The leading -1 group is not returned here. The 0 group comes first and must be consumed before
  // readDxfFields reads the object's own fields.
  ASSERT_EQ(filer->nextItem(), 0);
  ASSERT_EQ(copy->readDxfFields(filer), eOk);
  EXPECT_EQ(copy->mergeStyle(), 3);
  EXPECT_EQ(describe(copy->getResBufChain()), describe(source->getResBufChain()));
  EXPECT_EQ(copy->ownerId(), source->ownerId());
}

TEST(ObjectResBufChain, ExtendedDataOfTheApplicationsThePatternNames) {
  ChainFixture f;
  f.database->newRegApp(u"ACADX");
  OdDbXrecordPtr object = f.xrecord();
  object->setXData(Chain()
                       .app(u"ACAD")
                       .int16(1070, 1)
                       .app(u"APP1")
                       .int16(1070, 2)
                       .app(u"ACADX")
                       .int16(1070, 3)
                       .head());
  struct Row {
    const OdChar* pattern;
    std::vector<std::string> apps;
    int markers;
  };
  // Patterns match whole names, so ACAD does not select ACADX, while AC* takes both and ~APP1
  // takes all but APP1. The -3 marker appears once however many applications match, and not at all
  // when none does.
  const Row rows[] = {{u"", {}, 0},
                      {u"ACAD", {"1001:ACAD"}, 1},
                      {u"AC*", {"1001:ACAD", "1001:ACADX"}, 1},
                      {u"NONE", {}, 0},
                      {u"~APP1", {"1001:ACAD", "1001:ACADX"}, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(OdString(row.pattern)));
    const OdResBufPtr chain = oddbObjectToResBufChain(object, OdString(row.pattern));
    EXPECT_EQ(appsOf(chain), row.apps);
    const std::vector<int> codes = codesOf(chain);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), -3), row.markers);
    if (!row.apps.empty()) {
      // The application's items follow it.
      EXPECT_EQ(codes.back(), 1070);
    }
  }
}

} // namespace
