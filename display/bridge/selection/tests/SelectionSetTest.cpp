/*
 * Checks the selection set as an ordered container of object ids, each with an optional method and
 * its subentity paths, without any view or drawing on a device. Each test first builds a
 * SelectionEngineScope, then takes ids from its database and changes a set through append and
 * remove. Results are read back through the iterator, by membership and by count. The scope has to
 * be the first local, so that the sets are destroyed while the engine still runs. Failing calls go
 * through errorCodeOf, which makes their error comparable.
 */
#include "display/bridge/selection/OdDbSelectionSet.h"

#include "display/bridge/selection/tests/SelectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

class Method : public OdDbSelectionMethod {};

// The tests need only distinct ids to put in a set, so they look them up by small handles and do
// not open the objects.
OdDbObjectId idOf(OdDbDatabase* database, OdUInt64 handle) {
  return database->getObjectIdByHandle(OdDbHandle(handle));
}

// The first id decides which member the path belongs to: pathOf({c, a}, 2) is filed under c, not
// a.
OdDbSubentityPath pathOf(std::initializer_list<OdDbObjectId> ids, OdInt32 index) {
  OdDbObjectIdArray array;
  for (const OdDbObjectId& id : ids)
    array.append(id);
  return OdDbSubentityPath(array, OdDb::kEdgeSubentType, index);
}

// Goes through the iterator rather than objectIdArray, so the iterator's own order is what gets
// compared. Since done is asked before the first read, an empty set gives an empty vector.
std::vector<OdDbObjectId> walk(const OdDbSelectionSet* set) {
  std::vector<OdDbObjectId> ids;
  for (OdDbSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next())
    ids.push_back(it->objectId());
  return ids;
}

TEST(SelectionSet, CreationNeedsADatabase) {
  SelectionEngineScope engine;
  EXPECT_EQ(errorCodeOf([] { OdDbSelectionSet::createObject(nullptr); }), eNoDatabase);
  const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(engine.database.get());
  EXPECT_EQ(set->database(), engine.database.get());
  EXPECT_EQ(set->numEntities(), 0u);
  // An empty set's iterator is done at once and does not move.
  const OdDbSelectionSetIteratorPtr it = set->newIterator();
  EXPECT_TRUE(it->done());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->objectId().isNull());
  EXPECT_EQ(it->subentCount(), 0u);
}

TEST(SelectionSet, MembersKeepTheirOrderFirstMethodAndPaths) {
  SelectionEngineScope engine;
  OdDbDatabase* database = engine.database.get();
  const OdDbObjectId a = idOf(database, 1), b = idOf(database, 2), c = idOf(database, 3);
  // Declared before the set and therefore destroyed after it, so a pointer the set holds to either
  // one does not dangle. The tests tell them apart by address.
  OdStaticRxObject<Method> first, second;
  const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);

  set->append(b, &first);
  set->append(a);
  set->append(b, &second); // a member already: the first method stays
  EXPECT_EQ(walk(set.get()), (std::vector<OdDbObjectId>{b, a}));
  EXPECT_EQ(set->method(b).get(), &first);
  EXPECT_TRUE(set->method(c).isNull());

  // A path of a non-member adds it after the others; the same path twice is one path.
  const OdDbSubentityPath edge = pathOf({c, a}, 2);
  // The second call finds an equal path under c, so the count stays at 1 and the first method is
  // kept.
  set->append(edge, &first);
  set->append(edge, &second);
  EXPECT_EQ(walk(set.get()), (std::vector<OdDbObjectId>{b, a, c}));
  EXPECT_EQ(set->subentCount(c), 1u);
  EXPECT_EQ(set->method(c).get(), &first);
  // A new path of a member replaces its method when one is given.
  set->append(pathOf({c}, 5), &second);
  EXPECT_EQ(set->subentCount(c), 2u);
  EXPECT_EQ(set->method(c).get(), &second);
  EXPECT_TRUE(set->isMember(edge));
  EXPECT_FALSE(set->isMember(pathOf({c, a}, 3)));
  EXPECT_FALSE(set->isMember(OdDbSubentityPath()));

  // Index 99 is a marker: c has paths 0 and 1, so asking for path 2 must fail and leave the output
  // argument as it was.
  OdDbSubentityPath path = pathOf({a}, 99);
  EXPECT_FALSE(set->getSubentity(c, 2, path));
  EXPECT_EQ(path.index(), 99);
  ASSERT_TRUE(set->getSubentity(c, 0, path));
  EXPECT_EQ(path.index(), 2);

  // The iterator answers for the current member.
  OdDbSelectionSetIteratorPtr it = set->newIterator();
  // The iterator starts on b, so two steps reach c by way of a. The third step finds no further
  // member and returns false.
  EXPECT_TRUE(it->next());
  EXPECT_TRUE(it->next());
  EXPECT_EQ(it->objectId(), c);
  EXPECT_EQ(it->subentCount(), 2u);
  EXPECT_TRUE(it->getSubentity(1, path));
  EXPECT_EQ(path.index(), 5);
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
}

TEST(SelectionSet, RemovingPathsAndMembers) {
  SelectionEngineScope engine;
  OdDbDatabase* database = engine.database.get();
  const OdDbObjectId a = idOf(database, 1), b = idOf(database, 2), c = idOf(database, 3);
  const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);
  set->append(a);
  set->append(pathOf({b}, 1));
  set->append(pathOf({b}, 2));
  set->append(c);

  set->remove(pathOf({b}, 1));
  EXPECT_TRUE(set->isMember(b));
  set->remove(pathOf({b}, 2)); // its only path left: the member goes
  EXPECT_FALSE(set->isMember(b));
  set->remove(pathOf({a}, 7)); // a member without paths goes with any path naming it
  EXPECT_FALSE(set->isMember(a));
  set->remove(b); // not a member: nothing
  const OdDbObjectIdArray left = set->objectIdArray();
  ASSERT_EQ(left.length(), 1u);
  EXPECT_EQ(left[0], c);
  set->clear();
  EXPECT_EQ(set->numEntities(), 0u);
}

TEST(SelectionSet, SetsAddAndRemoveOtherSets) {
  SelectionEngineScope engine;
  OdDbDatabase* database = engine.database.get();
  const OdDbObjectId a = idOf(database, 1), b = idOf(database, 2), c = idOf(database, 3);
  OdStaticRxObject<Method> method;
  const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);
  const OdDbSelectionSetPtr other = OdDbSelectionSet::createObject(database);
  set->append(a);
  other->append(c, &method);
  other->append(pathOf({b}, 4), &method);
  other->append(pathOf({a}, 1));

  // New members arrive in the order of the other set, c and then b, behind a. As a member already,
  // a keeps its place and only gains the path with index 1.
  set->append(other.get());
  EXPECT_EQ(walk(set.get()), (std::vector<OdDbObjectId>{a, c, b}));
  EXPECT_EQ(set->method(c).get(), &method);
  EXPECT_EQ(set->subentCount(b), 1u);
  EXPECT_EQ(set->subentCount(a), 1u);

  // All three members go, a included, because its single path is also in the other set.
  set->remove(other.get());
  EXPECT_EQ(set->numEntities(), 0u);

  // Derives from the general selection set interface but is no OdDbSelectionSet, so both
  // operations refuse it.
  class Foreign : public OdSelectionSet {};
  OdStaticRxObject<Foreign> foreign;
  EXPECT_EQ(errorCodeOf([&] { set->append(&foreign); }), eNotThatKindOfClass);
  EXPECT_EQ(errorCodeOf([&] { set->remove(&foreign); }), eNotThatKindOfClass);
}

TEST(SelectionSet, ClassesRegisterOnce) {
  SelectionEngineScope engine;
  // The scope has registered the classes already, so a second registration is an error.
  EXPECT_EQ(errorCodeOf([] { OdDbSelectionSet::rxInit(); }), eExtendedError);
  odgsUninitSelectionClasses();
  EXPECT_EQ(errorCodeOf([] { OdDbSelectionSet::rxUninit(); }), eNotInitializedYet);
  EXPECT_EQ(errorCodeOf([&] { OdDbSelectionSet::createObject(engine.database.get()); }),
            eNotInitializedYet);
  // The scope's destructor unregisters the classes once more, and unregistering twice is an error,
  // so they have to be registered again before the test ends.
  odgsInitSelectionClasses();
}

} // namespace
