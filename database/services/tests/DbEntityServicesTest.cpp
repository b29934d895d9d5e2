// What the database module does for entities: it registers their extension, overrule and
// colour-book classes and answers the fixed DWG object types; clones of entities keep the
// modified state of their source and go into their owner's entity container.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/values/OdDbColor.h"
#include "database/entities/base/OdDbEntityIntersectionPE.h"
#include "database/entities/base/OdDbEntityOverrules.h"
#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include "database/entities/testsupport/OdTestEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The class pointers exist only while the engine runs, so a row holds functions that fetch them
// and not the pointers. The same table can then be read inside the engine's scope and again after
// it, when the descriptor function answers null.
struct EntityClassRow {
  const OdChar* name;
  std::function<OdRxClass*()> descriptor;
  std::function<OdRxClass*()> parent;
  std::function<void()> registerAgain;
};

// Building the table calls none of the stored functions, so it also works with the engine stopped.
// The parent is one of two: the overrules derive from OdRxOverrule, and the extension classes come
// straight from OdRxObject.
std::vector<EntityClassRow> entityClasses() {
  const auto overrule = [] { return OdRxOverrule::classDescriptor(); };
  const auto object = [] { return OdRxObject::classDescriptor(); };
  return {
      {u"OdDbGripPointsPE", &OdDbGripPointsPE::classDescriptor, object, &OdDbGripPointsPE::rxInit},
      {u"OdDbGripOverrule", &OdDbGripOverrule::classDescriptor, overrule,
       &OdDbGripOverrule::rxInit},
      {u"OdDbOsnapOverrule", &OdDbOsnapOverrule::classDescriptor, overrule,
       &OdDbOsnapOverrule::rxInit},
      {u"OdDbTransformOverrule", &OdDbTransformOverrule::classDescriptor, overrule,
       &OdDbTransformOverrule::rxInit},
      {u"OdDbSubentityOverrule", &OdDbSubentityOverrule::classDescriptor, overrule,
       &OdDbSubentityOverrule::rxInit},
      {u"OdDbHighlightOverrule", &OdDbHighlightOverrule::classDescriptor, overrule,
       &OdDbHighlightOverrule::rxInit},
      {u"OdDbVisibilityOverrule", &OdDbVisibilityOverrule::classDescriptor, overrule,
       &OdDbVisibilityOverrule::rxInit},
      {u"OdDbGeometryOverrule", &OdDbGeometryOverrule::classDescriptor, overrule,
       &OdDbGeometryOverrule::rxInit},
      {u"OdDbEntityIntersectionPE", &OdDbEntityIntersectionPE::classDescriptor, object,
       &OdDbEntityIntersectionPE::rxInit},
      {u"OdDbEntityWithGrDataPE", &OdDbEntityWithGrDataPE::classDescriptor, object,
       &OdDbEntityWithGrDataPE::rxInit},
  };
}

// The table is walked twice: with the engine up each row must be fully registered, and after the
// inner block ends each descriptor must be null again.
TEST(DbEntityServices, ModuleRegistersTheEntityExtensionsAndOverrules) {
  {
    const DbEngineScope engine;
    // Declared after the engine, so this reference to the class dictionary is dropped before the
    // engine stops.
    const OdSmartPtr<OdRxDictionary> classes = odrxGetClassDictionary();
    for (const EntityClassRow& row : entityClasses()) {
      SCOPED_TRACE(OdString(row.name).ansiChars());
      OdRxClass* descriptor = row.descriptor();
      // An assertion and not an expectation, because the next checks dereference the descriptor.
      ASSERT_NE(descriptor, nullptr);
      EXPECT_EQ(classes->getByKey(OdString(row.name)).get(), descriptor);
      EXPECT_EQ(descriptor->parentClass(), row.parent());
      // These classes are registered but cannot be instantiated through their descriptor: the call
      // answers null and does not throw. They have no DXF name either.
      EXPECT_TRUE(descriptor->createInstance().isNull());
      EXPECT_TRUE(descriptor->dxfClassName().isEmpty());
      // Registering a class that is already there is refused with an error.
      EXPECT_EQ(dbErrorCodeOf(row.registerAgain), eExtendedError);
    }

    // The colour class is the opposite case to the rows: it has a DXF name, an application name
    // and a version, and objects of it can be created.
    OdRxClass* color = OdDbColor::classDescriptor();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->name(), OdString(u"AcDbColor"));
    EXPECT_EQ(color->dxfClassName(), OdString(u"DBCOLOR"));
    EXPECT_EQ(color->applicationName(), OdString(u"ObjectDBX Classes"));
    // Starts at 0 so that the 14 checked below can only have been written by classVersion, which
    // returns the main version, 23, and hands back the maintenance number through the pointer.
    OdInt32 maintenance = 0;
    EXPECT_EQ(color->classVersion(&maintenance), 23);
    EXPECT_EQ(maintenance, 14);
    EXPECT_EQ(color->customFlags(), 128u);
    EXPECT_FALSE(OdDbColor::createObject().isNull());
  }
  // The module's shut-down removed them.
  for (const EntityClassRow& row : entityClasses())
    EXPECT_EQ(row.descriptor(), nullptr);
  // Unregistering a second time is an error. That it fails here, for one extension and for the
  // colour class, shows that stopping the engine had already done it.
  EXPECT_EQ(dbErrorCodeOf(&OdDbGripPointsPE::rxUninit), eNotInitializedYet);
  EXPECT_EQ(dbErrorCodeOf(&OdDbColor::unregisterClass), eNotInitializedYet);
}

TEST(DbEntityServices, FixedDwgObjectTypesComeFromTheModule) {
  {
    const DbEngineScope engine;
    // Each of these concrete classes has a fixed type number, from 1 for text to 82 for a layout.
    EXPECT_EQ(oddbDwgClassType(OdDbText::classDescriptor()), 1);
    EXPECT_EQ(oddbDwgClassType(OdDbLine::classDescriptor()), 19);
    EXPECT_EQ(oddbDwgClassType(OdDbDictionary::classDescriptor()), 42);
    EXPECT_EQ(oddbDwgClassType(OdDbLayout::classDescriptor()), 82);
    // Zero means that there is no fixed number: the entity base class, the colour class although
    // it is registered with a DXF name, and a null class all get it.
    EXPECT_EQ(oddbDwgClassType(OdDbEntity::classDescriptor()), 0);
    EXPECT_EQ(oddbDwgClassType(OdDbColor::classDescriptor()), 0);
    EXPECT_EQ(oddbDwgClassType(nullptr), 0);
  }
  // The engine is stopped by now, and the query must still answer 0 instead of failing.
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 0);
}

// Entities in two drawings, with the engine's classes and the test entity.
class EntityCloneTest : public ::testing::Test {
protected:
  // Runs after the fixture's members are built, so the engine is already up when the class is
  // registered. TearDown runs before they are destroyed, so the class is taken out while the
  // engine still runs.
  void SetUp() override { OdTestEntity::registerClass(); }
  void TearDown() override { OdTestEntity::unregisterClass(); }

  // Must stay the first member. Members are destroyed in reverse order, so the drawings declared
  // below go before the engine stops.
  const DbEngineScope engine;
  // The attach tag makes the pointer take over the reference that new gave, without adding one;
  // otherwise the database would never be freed.
  OdDbDatabasePtr source = OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
  OdDbDatabasePtr destination = OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
  // Both with their tables and standard records.
  dbobject_test::Drawing sourceTables{source};
  dbobject_test::Drawing destinationTables{destination};
};

TEST_F(EntityCloneTest, DeepCloneKeepsTheModifiedStateOfTheSource) {
  // Both states are tried, so a clone that always came out modified, or never, would fail one
  // round.
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified);
    const OdDbObjectId id = source->addObject(OdTestEntity::createObject());
    const OdDbObjectPtr entity = id.openObjectOrThrow(OdDb::kForWrite);
    // Set in both rounds, so the result does not depend on the state that adding and opening left
    // the entity in.
    entity->setModifiedFlagIfWritable(modified);
    {
      // One live mapping at a time: the entries live on the source stubs.
      const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source, 0);
      // Declared after the mapping, so the clone's pointer is released first when the block ends.
      const OdDbObjectPtr clone = entity->deepClone(*map);
      ASSERT_FALSE(clone.isNull());
      EXPECT_FALSE(OdTestEntity::cast(clone.get()).isNull());
      EXPECT_EQ(clone->isModified(), modified);
    }
    // The block above has ended and released the first mapping, so the same source entity can be
    // mapped anew for the second way of cloning.
    const OdDbIdMappingImplPtr wblockMap = OdDbIdMappingImpl::createObject(destination, source, 0);
    const OdDbObjectPtr wblockClone = entity->wblockClone(*wblockMap);
    ASSERT_FALSE(wblockClone.isNull());
    EXPECT_EQ(wblockClone->isModified(), modified);
  }
}

TEST_F(EntityCloneTest, CloneGoesIntoTheEntityContainerOfItsOwner) {
  // Declared before the owner's pointer because the owner's implementation gets its bare address.
  OdTestEntityContainer container;
  const OdDbObjectId ownerId = destination->addObject(OdTestEntity::createObject());
  const OdDbObjectId entityId = destination->addObject(OdTestEntity::createObject());
  const OdSmartPtr<OdTestEntity> owner =
      OdTestEntity::cast(ownerId.openObjectOrThrow(OdDb::kForWrite).get());
  // Nothing keeps the container alive through this pointer. The owner stays in the destination
  // database, which outlives the test body, so the pointer is cleared again below.
  owner->testImpl()->m_pContainer = &container;
  const OdDbObjectPtr entity = entityId.openObjectOrThrow(OdDb::kForWrite);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source, 0);
  // Only the key is given; the pair has no value yet.
  OdDbIdPair pair(entityId);
  entity->appendToOwner(pair, owner.get(), *map);
  // The whole log is compared, so a second append or a call of another kind would fail as well.
  EXPECT_EQ(container.m_log, std::vector<std::string>{"appendEntity"});
  // Besides dropping the address of a local, this changes the case: the same owner now has no
  // entity container and is no dictionary, so the same call must throw.
  owner->testImpl()->m_pContainer = nullptr;

  // Any other owner must be a dictionary.
  EXPECT_EQ(dbErrorCodeOf([&] { entity->appendToOwner(pair, owner.get(), *map); }),
            eInvalidOwnerObject);
}

} // namespace
