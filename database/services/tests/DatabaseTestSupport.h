#pragma once
// Test support of the database object: the engine started on system services that answer a code
// page, the event object the module registers as "OdRxEvent", host
// services the databases are made by, recording reactors, and a drawing whose tables and
// named-objects dictionary a test builds by hand.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dbobject_test {

using Log = std::vector<std::string>;

inline std::string narrow(const OdString& text) {
  return text.ansiChars();
}

// System services whose code page is ANSI_1252 (30) and whose GUIDs count up.
class CodePageServices : public OdTestSystemServices {
public:
  OdInt32 systemCodePage() const override { return 30; }
  OdString createGuid() override {
    OdString guid;
    guid.format(u"{00000000-0000-0000-0000-%012X}", ++m_guidCount);
    return guid;
  }

private:
  unsigned m_guidCount = 0;
};

// The engine with the database module, its event object and the host services.
class DatabaseEngineScope {
public:
  DatabaseEngineScope() {
    oddbStartEngine(&s_services);
    m_event = odrxGetEventImpl();
  }
  ~DatabaseEngineScope() {
    m_event.release();
    try {
      oddbStopEngine();
    } catch (const OdError& error) {
      ADD_FAILURE() << "oddbStopEngine failed: code " << static_cast<int>(error.code());
    }
  }
  DatabaseEngineScope(const DatabaseEngineScope&) = delete;
  DatabaseEngineScope& operator=(const DatabaseEngineScope&) = delete;

  OdRxEventImpl* event() const { return m_event.get(); }
  ExHostAppServices& host() { return m_host; }
  // An empty database of the host services, as for reading a file, recording undo.
  OdDbDatabasePtr newDatabase() {
    OdDbDatabasePtr database = m_host.createDatabase(false);
    database->suspendUndoRecording(false);
    return database;
  }

private:
  static inline OdStaticRxObject<CodePageServices> s_services;
  OdStaticRxObject<ExHostAppServices> m_host;
  OdRxEventImplPtr m_event;
};

// Records the object, variable and destruction notices of a database.
class RecordingDatabaseReactor : public OdDbDatabaseReactor {
public:
  Log* m_pLog = nullptr;
  std::function<void(const OdDbDatabase*)> m_onDestroying;

  void objectAppended(const OdDbDatabase*, const OdDbObject*) override {
    m_pLog->push_back("objectAppended");
  }
  void variableWillChange(const OdDbDatabase*, const OdString& name) override {
    m_pLog->push_back("variableWillChange " + narrow(name));
  }
  void willChangeTILEMODE(const OdDbDatabase*) override { m_pLog->push_back("willChangeTILEMODE"); }
  void variableChanged(const OdDbDatabase*, const OdString& name) override {
    m_pLog->push_back("variableChanged " + narrow(name));
  }
  void changedTILEMODE(const OdDbDatabase*) override { m_pLog->push_back("changedTILEMODE"); }
  void databaseDestroying(const OdDbDatabase* database) override {
    m_pLog->push_back("databaseDestroying");
    if (m_onDestroying)
      m_onDestroying(database);
  }
};

// Records the notices of the event object.
class RecordingEditorReactor : public OdEditorReactor {
public:
  Log* m_pLog = nullptr;

  void onDatabaseCreated(OdDbDatabase*) override { m_pLog->push_back("onDatabaseCreated"); }
  void onDatabaseDestroying(OdDbDatabase*) override { m_pLog->push_back("onDatabaseDestroying"); }
  void onSysVarWillChange(OdDbDatabase*, const OdString& name) override {
    m_pLog->push_back("onSysVarWillChange " + narrow(name));
  }
  void onSysVarChanged(OdDbDatabase*, const OdString& name) override {
    m_pLog->push_back("onSysVarChanged " + narrow(name));
  }
};

template <class T>
OdSmartPtr<T> makeRecorder(Log& log) {
  OdSmartPtr<T> reactor = OdRxObjectImpl<T>::createObject();
  reactor->m_pLog = &log;
  return reactor;
}

// A drawing built by hand: the named-objects dictionary and the nine tables with the standard
// records a test asks for, made through their registered classes.
struct Drawing {
  explicit Drawing(OdDbDatabase* drawing) : database(drawing) {
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    impl->m_namedObjectsDictionaryId = add(OdDbDictionary::createObject());
    impl->m_blockTableId = add(OdDbBlockTable::createObject());
    impl->m_layerTableId = add(OdDbLayerTable::createObject());
    impl->m_linetypeTableId = add(OdDbLinetypeTable::createObject());
    impl->m_textStyleTableId = add(OdDbTextStyleTable::createObject());
    impl->m_dimStyleTableId = add(OdDbDimStyleTable::createObject());
    impl->m_ucsTableId = add(OdDbUCSTable::createObject());
    impl->m_viewTableId = add(OdDbViewTable::createObject());
    impl->m_viewportTableId = add(OdDbViewportTable::createObject());
    impl->m_regAppTableId = add(OdDbRegAppTable::createObject());
    modelSpaceId = record<OdDbBlockTableRecord>(impl->m_blockTableId, u"*Model_Space");
    paperSpaceId = record<OdDbBlockTableRecord>(impl->m_blockTableId, u"*Paper_Space");
    layerZeroId = record<OdDbLayerTableRecord>(impl->m_layerTableId, u"0");
    byLayerId = record<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"ByLayer");
    byBlockId = record<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"ByBlock");
    continuousId = record<OdDbLinetypeTableRecord>(impl->m_linetypeTableId, u"Continuous");
    acadId = record<OdDbRegAppTableRecord>(impl->m_regAppTableId, u"ACAD");
  }

  template <class T>
  OdDbObjectId add(const OdSmartPtr<T>& object, const OdDbObjectId& owner = OdDbObjectId()) {
    return database->addObject(object.get(), owner);
  }
  template <class Record>
  OdDbObjectId record(const OdDbObjectId& tableId, const OdChar* name) {
    const OdSmartPtr<Record> created = Record::createObject();
    created->setName(OdString(name));
    return oddbSymbolTableAdd(tableId, created.get());
  }
  OdDbDictionaryPtr namedObjects(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow(mode));
  }

  OdDbDatabase* database;
  OdDbObjectId modelSpaceId;
  OdDbObjectId paperSpaceId;
  OdDbObjectId layerZeroId;
  OdDbObjectId byLayerId;
  OdDbObjectId byBlockId;
  OdDbObjectId continuousId;
  OdDbObjectId acadId;
};

} // namespace dbobject_test
