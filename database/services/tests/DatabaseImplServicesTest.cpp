/*
 * Checks a database's scratch block, the making of its object context manager, and the
 * registration data of the abstract view table. Each test opens an engine scope first and works
 * inside it. The last two also take a class registration away to see the error, and must put it
 * back before the scope ends.
 */
#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// The id must name a block table record that can be opened, because the cast result is used
// without a null check.
OdString blockName(const OdDbObjectId& id) {
  return OdDbBlockTableRecord::cast(id.openObjectOrThrow().get())->getName();
}

TEST(ScratchBlock, KeptUntilErasedThenMadeAnew) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbObjectId first = database->xrefSinkBlockId();
  ASSERT_FALSE(first.isNull());
  const OdString firstName = blockName(first);
  EXPECT_EQ(narrow(firstName).substr(0, 2), "*U");
  EXPECT_EQ(database->xrefSinkBlockId(), first);

  // Erasing the block makes the next request create another one with a new name. The first name
  // was read earlier, while the block could still be opened.
  first.openObjectOrThrow(OdDb::kForWrite)->erase();
  const OdDbObjectId second = database->xrefSinkBlockId();
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(second, first);
  EXPECT_FALSE(second.isErased());
  EXPECT_NE(blockName(second), firstName);
}

TEST(ObjectContextManager, MadeThroughItsRegisteredClass) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  EXPECT_NE(database->objectContextManager(), nullptr);
  EXPECT_FALSE(OdDbDatabaseImpl::createObjectContextManager().isNull());

  OdDbObjectContextManager::rxUninit();
  EXPECT_EQ(dbErrorCodeOf([] { OdDbDatabaseImpl::createObjectContextManager(); }),
            eNotInitializedYet);
  OdDbObjectContextManager::rxInit();
}

TEST(AbstractViewTable, RegistrationData) {
  DatabaseEngineScope scope;
  OdRxClass* descriptor = OdDbAbstractViewTable::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_TRUE(descriptor->name() == OdString(u"AcDbAbstractViewTable"));
  EXPECT_EQ(descriptor->parentClass(), OdDbSymbolTable::classDescriptor());
  // Starting from -1 shows that classVersion really writes the 0 checked below.
  OdInt32 maintenance = -1;
  EXPECT_EQ(descriptor->classVersion(&maintenance), 19);
  EXPECT_EQ(maintenance, 0);
  EXPECT_EQ(descriptor->proxyFlags(), 0u);
  EXPECT_EQ(descriptor->customFlags(), 0x80u);
  EXPECT_TRUE(descriptor->dxfClassName().isEmpty());

  // Its pseudo-constructor makes an empty table of its own class.
  const OdRxObjectPtr table = descriptor->createInstance();
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(table->getRxClass(), descriptor);
  EXPECT_EQ(OdDbAbstractViewTable::cast(table.get())->newIterator()->done(), true);

  // The order matters: registering twice fails, unregistering twice fails, and the last call
  // leaves the class registered again.
  EXPECT_EQ(dbErrorCodeOf([] { OdDbAbstractViewTable::registerClass(); }), eExtendedError);
  OdDbAbstractViewTable::unregisterClass();
  EXPECT_EQ(dbErrorCodeOf([] { OdDbAbstractViewTable::unregisterClass(); }), eNotInitializedYet);
  OdDbAbstractViewTable::registerClass();
}

} // namespace
