/*
 * Checks three separate behaviours of database objects: protocol queries and casts, the packing of
 * a 3d polyline vertex's type into two flag bits, and the refusal of a polygon mesh vertex to be
 * erased. Each test starts an engine scope of its own, so they share no state and can run in any
 * order. Failures are read as error codes, which dbErrorCodeOf takes from the call it runs.
 */
#include "database/services/tests/DbEngineScope.h"

#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassBoilerplate, OwnClassAnswersWithItselfAndUnknownProtocolsWithNull) {
  // This has to run before the engine scope below exists, since it checks that creating an object
  // fails until then.
  EXPECT_EQ(dbErrorCodeOf([] { OdDbLayerTableRecord::createObject(); }), eNotInitializedYet);
  DbEngineScope engine;
  const OdRxClass* protocol =
      odrxRegisterNewClass(OdString(u"ClassBoilerplateProtocol"), OdRxObject::classDescriptor());
  const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
  const OdDbLayerTablePtr table = OdDbLayerTable::createObject();
  for (const OdRxObject* object : {static_cast<const OdRxObject*>(record.get()),
                                   static_cast<const OdRxObject*>(table.get())}) {
    const OdInt32 count = object->getReferenceCount();
    {
      const OdRxObjectPtr own = object->queryProtocol(object->getRxClass());
      EXPECT_EQ(own.get(), object);
      // The returned pointer holds one reference of its own. The inner block ends its life, so the
      // count is back at its first value for the check after the failed query.
      EXPECT_EQ(object->getReferenceCount(), count + 1);
    }
    EXPECT_TRUE(object->queryProtocol(protocol).isNull());
    EXPECT_EQ(object->getReferenceCount(), count);
  }
  EXPECT_TRUE(OdDbSymbolTableRecord::cast(table.get()).isNull());
  EXPECT_EQ(OdDbSymbolTable::cast(table.get()).get(), table.get());
  EXPECT_EQ(dbErrorCodeOf([&] { OdDbSymbolTableRecord::castChecked(table.get()); }),
            eNotThatKindOfClass);
  odrxUnregisterClass(const_cast<OdRxClass*>(protocol));
}

TEST(ClassBoilerplate, VertexTypeOfA3dPolylineVertex) {
  DbEngineScope engine;
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  // A reference to the live flags, so each check below sees what the setter just wrote.
  auto& flags =
      static_cast<OdDb3dPolylineVertexImpl*>(OdDbObjectImpl::getImpl(vertex))->m_vertexFlags;
  EXPECT_EQ(vertex->vertexType(), 0);
  vertex->setVertexType(1);
  // The bits run against the numbers: type 1 is stored as 0x10 and type 2 as 0x08.
  EXPECT_EQ(flags & 0x18, 0x10);
  EXPECT_EQ(vertex->vertexType(), 1);
  vertex->setVertexType(2);
  EXPECT_EQ(flags & 0x18, 0x08);
  EXPECT_EQ(vertex->vertexType(), 2);
  const OdUInt8 before = flags;
  EXPECT_EQ(dbErrorCodeOf([&] { vertex->setVertexType(3); }), eInvalidInput);
  EXPECT_EQ(flags, before);
  vertex->setVertexType(0);
  EXPECT_EQ(flags & 0x18, 0);
  // Both bits: the control point wins.
  flags |= 0x18;
  EXPECT_EQ(vertex->vertexType(), 1);
}

TEST(ClassBoilerplate, PolygonMeshVerticesRefuseErase) {
  dbobject_test::DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
  database->addObject(vertex);
  EXPECT_EQ(vertex->erase(), eObjectCantBeErased);
  EXPECT_FALSE(vertex->isErased());
}

} // namespace
