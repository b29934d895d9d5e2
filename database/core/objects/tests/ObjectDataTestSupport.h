#pragma once
// Test support of extended data, extension dictionaries and object filing: the run time with the
// dictionary and xrecord classes, a host that keeps its warnings, and a database with an
// application table, a layer table and a few registered applications.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestSymbolTableClasses.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/RxObjectImpl.h"

#include <string>
#include <vector>

namespace dbobjdata_test {

using dbobjects_test::codeOf;
using dbobjects_test::narrow;
using dbobjects_test::TestObject;
using dbobjects_test::TestObjectPtr;

class ObjectDataScope {
public:
  ObjectDataScope() {
    OdDbDictionary::rxInit();
    OdDbDictionaryIterator::registerClass();
    OdResBuf::rxInit();
    OdXDataIterator::rxInit();
    m_xrecordClass = odTestRegisterCoreClass(u"OdDbXrecord", OdDbObject::classDescriptor(),
                                             &OdDbXrecord::pseudoConstructor);
    OdDbXrecord::setClassDescriptor(m_xrecordClass);
  }
  ~ObjectDataScope() {
    OdDbXrecord::setClassDescriptor(nullptr);
    odrxUnregisterClass(m_xrecordClass);
    OdXDataIterator::rxUninit();
    OdResBuf::rxUninit();
    OdDbDictionaryIterator::unregisterClass();
    OdDbDictionary::rxUninit();
  }
  ObjectDataScope(const ObjectDataScope&) = delete;
  ObjectDataScope& operator=(const ObjectDataScope&) = delete;

private:
  dbobjects_test::DbObjectsScope m_objects;
  OdTestSymbolTableClassesScope m_symbolTables;
  OdRxClass* m_xrecordClass = nullptr;
};

// Host services that keep the warnings they are given.
class RecordingHost : public OdDbHostAppServices {
public:
  void warning(const char* group, const OdString& text) override {
    (void)group;
    m_warnings.push_back(narrow(text));
  }
  using OdDbHostAppServices::warning;
  std::vector<std::string> m_warnings;
};

// A database with host services, an application table holding "ACAD" and "APP1", and a layer
// table holding "0" and "WALLS".
struct ObjectDataFixture {
  ObjectDataFixture() : database(dbobjects_test::DbObjectsScope::newDatabase()) {
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    impl->m_pAppServices = &host;
    impl->m_regAppTableId = addTable(OdDbRegAppTable::pseudoConstructor());
    impl->m_layerTableId = addTable(OdDbLayerTable::pseudoConstructor());
    database->newRegApp(u"ACAD");
    database->newRegApp(u"APP1");
    addLayer(u"0");
    wallsId = addLayer(u"WALLS");
  }
  ~ObjectDataFixture() { OdDbDatabaseImpl::getImpl(database)->m_pAppServices = nullptr; }

  OdDbObjectId addTable(const OdRxObjectPtr& table) {
    return database->addObject(static_cast<OdDbObject*>(table.get()));
  }
  OdDbObjectId addLayer(const OdChar* name) {
    const OdRxObjectPtr created = OdDbLayerTableRecord::pseudoConstructor();
    auto* record = static_cast<OdDbSymbolTableRecord*>(created.get());
    record->setName(name);
    return oddbSymbolTableAdd(OdDbDatabaseImpl::getImpl(database)->m_layerTableId, record);
  }
  // A new resident test object, closed.
  OdDbObjectId addObject(const OdDbObjectId& owner = OdDbObjectId()) {
    return database->addObject(TestObject::create(), owner);
  }
  OdDbObjectPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return id.openObjectOrThrow(mode);
  }

  ObjectDataScope scope;
  OdStaticRxObject<RecordingHost> host;
  OdDbDatabasePtr database;
  OdDbObjectId wallsId;
};

// A chain built item by item.
class Chain {
public:
  // Appends the buffer alone: a buffer reused from an earlier chain leaves its old next behind.
  Chain& add(const OdResBufPtr& buffer) {
    buffer->setNext(nullptr);
    m_chain.add(buffer);
    return *this;
  }
  Chain& app(const OdChar* name) { return add(OdResBuf::newRbFromOdString(1001, name)); }
  Chain& text(int code, const OdString& value) {
    return add(OdResBuf::newRbFromOdString(code, value));
  }
  Chain& int16(int code, OdInt16 value) { return add(OdResBuf::newRbInt16(code, value)); }
  Chain& int32(int code, OdInt32 value) { return add(OdResBuf::newRbInt32(code, value)); }
  Chain& real(int code, double value) { return add(OdResBuf::newRbDouble(code, value)); }
  Chain& point(int code, double x, double y, double z) {
    return add(OdResBuf::newRbPoint(code, OdGePoint3d(x, y, z)));
  }
  OdResBufPtr head() const { return m_chain.first(); }

private:
  OdResBufChain m_chain;
};

// The buffers of a chain as lines "code:value" for comparisons.
std::vector<std::string> describe(const OdResBuf* chain);

} // namespace dbobjdata_test
