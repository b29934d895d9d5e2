// Groups: names through the owner dictionary, members and their persistent reactors, cloning,
// audit and filing.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class GroupTest : public ::testing::Test {
protected:
  // The entity class has to be registered before a test creates entities. The dictionary made here
  // serves as the owner that gives groups their names.
  void SetUp() override {
    OdTestEntity::registerClass();
    groupsId = tables.add(OdDbDictionary::createObject());
  }
  void TearDown() override { OdTestEntity::unregisterClass(); }

  // The new entity's pointer is temporary, so the entity is closed again once its id is returned
  // and a test can open it in the mode it needs.
  OdDbObjectId addEntity() { return database->addObject(OdTestEntity::createObject()); }

  // A group stored in the group dictionary under the name, with the members, closed.
  OdDbObjectId addGroup(const OdChar* name, const std::vector<OdDbObjectId>& members) {
    const OdDbGroupPtr group = OdDbGroup::createObject();
    const OdDbDictionaryPtr groups = groupsId.openObjectOrThrow(OdDb::kForWrite);
    // Storing the group first gives it an id, so each append below can register that id with its
    // member at once. The closing test takes the other order on purpose.
    const OdDbObjectId id = groups->setEntry(OdString(name), group.get());
    for (const OdDbObjectId& member : members)
      group->append(member);
    return id;
  }

  // Asks the entity, not the group, so it shows the member's side of the link. Erased entities are
  // opened too.
  static bool hasGroup(const OdDbObjectId& entityId, const OdDbObjectId& groupId) {
    return entityId.openObjectOrThrow(OdDb::kForRead, true)->hasPersistentReactor(groupId);
  }

  const DbEngineScope engine;
  // Attaching takes over the reference the new drawing starts with instead of adding another, so
  // the drawing is freed with this pointer. It is declared after the engine and therefore goes
  // before it.
  OdDbDatabasePtr database = OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
  dbobject_test::Drawing tables{database};
  OdDbObjectId groupsId;
};

TEST_F(GroupTest, AppendRegistersTheGroupWithItsMember) {
  const OdDbObjectId a = addEntity();
  const OdDbObjectId groupId = addGroup(u"Doors", {a});
  EXPECT_TRUE(hasGroup(a, groupId));
  const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_TRUE(group->has(a));
  // A repeated member is refused with an error, not skipped silently, and the list keeps its
  // single entry.
  EXPECT_EQ(dbErrorCodeOf([&] { group->append(a); }), eEntityAlreadyInGroup);
  EXPECT_EQ(group->numEntities(), 1u);
  EXPECT_TRUE(group->isSelectable());
  EXPECT_FALSE(group->isAnonymous());
}

TEST_F(GroupTest, ClosingANewOrErasedGroupUpdatesTheMembers) {
  const OdDbObjectId a = addEntity();
  const OdDbObjectId b = addEntity();
  // Members appended before the group has an id are registered when it is first closed.
  OdDbObjectId groupId;
  {
    const OdDbGroupPtr group = OdDbGroup::createObject();
    group->append(a);
    group->append(b);
    const OdDbDictionaryPtr groups = groupsId.openObjectOrThrow(OdDb::kForWrite);
    groupId = groups->setEntry(OdString(u"Windows"), group.get());
    // The group has its id by now but is still open. Registration waits for the close, which
    // happens when the pointers leave this block.
    EXPECT_FALSE(hasGroup(a, groupId));
  }
  EXPECT_TRUE(hasGroup(a, groupId));
  EXPECT_TRUE(hasGroup(b, groupId));

  // The erased group stays in the database; un-erasing it registers it again.
  groupId.openObjectOrThrow(OdDb::kForWrite)->erase();
  // Closing the erased group took its id from the members' reactors, while the group keeps its own
  // list; that list is what un-erasing uses to register again.
  EXPECT_FALSE(hasGroup(a, groupId));
  EXPECT_FALSE(hasGroup(b, groupId));
  // The final true allows an erased object to be opened; without it the group could not be reached
  // to un-erase it.
  groupId.openObjectOrThrow(OdDb::kForWrite, true)->erase(false);
  EXPECT_TRUE(hasGroup(a, groupId));
}

TEST_F(GroupTest, CopiesOfMembersAreNotMembers) {
  const OdDbObjectId a = addEntity();
  const OdDbObjectId groupId = addGroup(u"Doors", {a});
  const OdDbObjectId copyId = addEntity();
  const OdDbObjectPtr copy = copyId.openObjectOrThrow(OdDb::kForWrite);
  // Puts the copy in the state that copying a member leaves: it carries the group's id among its
  // reactors although the group does not list it.
  copy->addPersistentReactor(groupId);
  const OdDbObjectPtr member = a.openObjectOrThrow(OdDb::kForRead);
  // The group is open only for reading, because what changes is the copy's reactor list; the copy
  // is the object open for writing.
  groupId.openObjectOrThrow(OdDb::kForRead)->onCopied(member.get(), copy.get());
  EXPECT_FALSE(copy->hasPersistentReactor(groupId));
}

TEST_F(GroupTest, NamesComeFromTheOwnerDictionary) {
  const OdDbGroupPtr loose = OdDbGroup::createObject();
  // Without an owner there is no entry to take a name from, so the bare "*A" is returned. Setting
  // a name fails instead, as there is nowhere to store it.
  EXPECT_EQ(loose->name(), OdString(u"*A"));
  EXPECT_EQ(dbErrorCodeOf([&] { loose->setName(OdString(u"X")); }), eInvalidOwnerObject);

  const OdDbObjectId groupId = addGroup(u"*", {});
  const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForWrite);
  // The key "*" asks for a generated name. Just the first two characters are compared, since the
  // rest is made up by the dictionary.
  EXPECT_EQ(group->name().leftPart(2), OdString(u"*A"));
  // The anonymous flag comes from the files or from renaming; an anonymous group keeps its
  // name when given another that begins with "*".
  group->setName(OdString(u"*X"));
  EXPECT_TRUE(group->isAnonymous());
  // The "X" was not used: a name beginning with "*" asks for an anonymous group, and the generated
  // name is taken instead.
  const OdString anonymous = group->name();
  EXPECT_EQ(anonymous.leftPart(2), OdString(u"*A"));
  group->setName(OdString(u"*Y"));
  EXPECT_EQ(group->name(), anonymous);
  // An ordinary name replaces the dictionary entry and ends the anonymous state.
  group->setName(OdString(u"Stairs"));
  EXPECT_EQ(group->name(), OdString(u"Stairs"));
  EXPECT_FALSE(group->isAnonymous());

  // An owner that is not a dictionary.
  const OdDbObjectId ownerId = addEntity();
  // The second argument makes the entity the owner. Unlike a group with no owner, which answers
  // "*A", this one throws, because its owner cannot be read as a dictionary.
  const OdDbObjectId ownedId = database->addObject(OdDbGroup::createObject(), ownerId);
  const OdDbGroupPtr owned = ownedId.openObjectOrThrow(OdDb::kForRead);
  EXPECT_EQ(dbErrorCodeOf([&] { owned->name(); }), eNotThatKindOfClass);
}

TEST_F(GroupTest, ClonesAreStoredAnonymous) {
  const OdDbObjectId groupId = addGroup(u"Doors", {});
  const OdDbObjectId otherId = tables.add(OdDbDictionary::createObject());
  const OdDbDictionaryPtr other = otherId.openObjectOrThrow(OdDb::kForWrite);
  const OdDbGroupPtr clone = OdDbGroup::createObject();
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(database, database, 0);
  OdDbIdPair pair(groupId);
  clone->appendToOwner(pair, other.get(), *map);
  EXPECT_TRUE(clone->isAnonymous());
  EXPECT_EQ(clone->name().leftPart(2), OdString(u"*A"));
  // The bare "*A" is what a group without an owner answers, so a longer name shows that the clone
  // really was stored in the dictionary.
  EXPECT_NE(clone->name(), OdString(u"*A"));

  const OdDbObjectPtr entity = addEntity().openObjectOrThrow(OdDb::kForWrite);
  // Only a dictionary can take a group; another kind of owner is refused before anything is
  // stored.
  EXPECT_EQ(dbErrorCodeOf([&] { clone->appendToOwner(pair, entity.get(), *map); }),
            eInvalidOwnerObject);
}

TEST_F(GroupTest, AuditReportsMembersWithoutTheGroup) {
  const OdDbObjectId a = addEntity();
  const OdDbObjectId groupId = addGroup(u"Doors", {a});
  // Removes the link from the entity's side alone. The group still lists the member, and that
  // disagreement is what the audit reports.
  a.openObjectOrThrow(OdDb::kForWrite)->removePersistentReactor(groupId);
  // A member that is not an entity.
  const OdDbObjectId notEntity = tables.add(OdDbDictionary::createObject());
  {
    const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForWrite);
    // Append does not check for an entity, so the dictionary enters the list and is left for the
    // audit to find.
    group->append(notEntity);
  }
  // The reporting run comes first and must leave the damage as it is, so that the fixing run finds
  // the same two errors.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForWrite);
    group->audit(&audit);
    ASSERT_EQ(audit.m_errors.size(), 2u);
    EXPECT_EQ(audit.m_errors[0].value,
              OdString(u"Entity ") + oddbFormatObjectId(a) +
                  OdString(u" in group does not have group as persistent reactor"));
    EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Add persistent reactor"));
    EXPECT_EQ(audit.m_errors[1].value, OdString(u"Entry object ") + oddbFormatObjectId(notEntity));
    EXPECT_EQ(audit.m_errors[1].defaultValue, OdString(u"Removed"));
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 0);
  }
  EXPECT_TRUE(hasGroup(a, groupId));
  const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForRead);
  // The removed member leaves a null id in its place instead of moving later members up. The audit
  // below passes over that null.
  EXPECT_TRUE(group->allEntityIds()[1].isNull());
  OdTestAuditInfo clean;
  group->audit(&clean);
  EXPECT_TRUE(clean.m_errors.empty());
}

TEST_F(GroupTest, FileFilersLeaveErasedMembersOut) {
  const OdDbObjectId a = addEntity();
  const OdDbObjectId b = addEntity();
  const OdDbObjectId c = addEntity();
  const OdDbObjectId groupId = addGroup(u"Doors", {a, b, c});
  // Erasing a member does not take it off the group's list, so the list still holds three ids when
  // it is written.
  b.openObjectOrThrow(OdDb::kForWrite)->erase();
  const OdDbGroupPtr group = groupId.openObjectOrThrow(OdDb::kForWrite);
  group->setDescription(OdString(u"front"));

  struct Row {
    OdDb::FilerType type;
    OdInt64 count;
  };
  // The file filer leaves the erased member out and writes 2 ids; the copy filer keeps all 3, so a
  // copy matches its original.
  for (const Row row : {Row{OdDb::kFileFiler, 2}, Row{OdDb::kCopyFiler, 3}}) {
    SCOPED_TRACE(int(row.type));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, OdDb::kAC1015, database);
    group->writeDwgFields(filer.get());
    const std::vector<OdTestFilerValue>& values = filer->values();
    const std::size_t ids =
        std::size_t(std::count_if(values.begin(), values.end(), [](const OdTestFilerValue& value) {
          return value.kind == OdTestFilerValueKind::HardPointerId;
        }));
    EXPECT_EQ(ids, std::size_t(row.count));
    // The member ids are the last values written and their number stands right before them: with 3
    // ids it is the fourth value from the end. It has to equal the ids that follow, not the length
    // of the group's list.
    EXPECT_EQ(values[values.size() - ids - 1].integer, row.count);
    // The recording filer replays in order, and file filers put the reactor count after the
    // reactors: only the copy is read back.
    if (row.type == OdDb::kFileFiler)
      continue;
    filer->rewind();
    const OdDbGroupPtr copy = OdDbGroup::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The copy has three members, the erased one among them.
    EXPECT_EQ(copy->numEntities(), OdUInt32(row.count));
    EXPECT_EQ(copy->description(), OdString(u"front"));
    EXPECT_FALSE(copy->isAnonymous());
  }

  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  group->writeDxfFields(dxf.get());
  // Collects the group's own codes. A marker with code 100 and the group's class name switches
  // collecting on, another marker switches it off, and the group's marker itself is included.
  std::vector<int> own;
  bool inGroup = false;
  for (const OdTestFilerValue& item : dxf->items()) {
    if (item.groupCode == 100)
      inGroup = item.text == OdString(u"AcDbGroup");
    if (inGroup)
      own.push_back(item.groupCode);
  }
  // One description (300), the two flags (70 and 71) and two members (340): the erased one is left
  // out here as well.
  EXPECT_EQ(own, (std::vector<int>{100, 300, 70, 71, 340, 340}));

  // The same member twice in DXF is kept once.
  const OdTestDxfFilerPtr twice = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  twice->writeSubclassMarker(OdString(u"AcDbGroup"));
  twice->writeString(300, OdString(u"d"));
  // In the two flags, 70 set to 1 makes the group anonymous and 71 set to 0 makes it not
  // selectable, as the checks at the end show.
  twice->writeInt16(70, 1);
  twice->writeInt16(71, 0);
  twice->writeObjectId(340, a);
  twice->writeObjectId(340, a);
  // Reading starts from the filer's current position, so it has to go back to the first item after
  // the writing.
  twice->rewind();
  const OdDbGroupPtr read = OdDbGroup::createObject();
  ASSERT_EQ(read->readDxfFields(twice.get()), eOk);
  EXPECT_EQ(read->numEntities(), 1u);
  EXPECT_TRUE(read->isAnonymous());
  EXPECT_FALSE(read->isSelectable());
}

TEST(GroupClassNames, ModuleRegistersTheIteratorAndHatchExtensionNames) {
  // Starting the engine registers both class names; the test creates no group or hatch and looks
  // at the class dictionary alone.
  const DbEngineScope engine;
  for (const OdChar* name : {u"OdDbGroupIterator", u"OdDbHatchPE"}) {
    SCOPED_TRACE(OdString(name).ansiChars());
    const OdRxClass* descriptor =
        static_cast<OdRxClass*>(odrxGetClassDictionary()->getByKey(OdString(name)).get());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
  }
  // Each class can be registered only once, and a second attempt throws.
  EXPECT_EQ(dbErrorCodeOf(&oddbRegisterGroupIteratorClass), eExtendedError);
  EXPECT_EQ(dbErrorCodeOf(&oddbRegisterHatchPEClass), eExtendedError);
  oddbUnregisterHatchPEClass();
  EXPECT_EQ(dbErrorCodeOf(&oddbUnregisterHatchPEClass), eNotInitializedYet);
  // Puts the class back, so that the engine's shutdown finds it registered as the start left it.
  oddbRegisterHatchPEClass();
}

} // namespace
