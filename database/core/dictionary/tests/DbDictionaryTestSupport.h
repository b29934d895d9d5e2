#pragma once
// Test support of the dictionary: the run time with the dictionary classes registered, and a
// database holding one dictionary with host services attached.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "runtime/objects/RxObjectImpl.h"

#include <string>
#include <vector>

namespace dbdictionary_test {

using dbobjects_test::codeOf;
using dbobjects_test::narrow;
using dbobjects_test::TestObject;
using dbobjects_test::TestObjectPtr;

class DictionaryScope {
public:
  DictionaryScope() {
    OdDbDictionary::rxInit();
    OdDbDictionaryIterator::registerClass();
  }
  ~DictionaryScope() {
    OdDbDictionaryIterator::unregisterClass();
    OdDbDictionary::rxUninit();
  }
  DictionaryScope(const DictionaryScope&) = delete;
  DictionaryScope& operator=(const DictionaryScope&) = delete;

private:
  dbobjects_test::DbObjectsScope m_objects;
};

// A database with host services and one resident dictionary, closed.
struct DictionaryFixture {
  DictionaryFixture() : database(dbobjects_test::DbObjectsScope::newDatabase()) {
    OdDbDatabaseImpl::getImpl(database)->m_pAppServices = &services;
    dictionaryId = database->addObject(OdDbDictionary::createObject());
  }
  ~DictionaryFixture() { OdDbDatabaseImpl::getImpl(database)->m_pAppServices = nullptr; }

  OdDbDictionaryPtr openDictionary(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDictionary::cast(dictionaryId.openObjectOrThrow(mode));
  }
  // Stores a new test object under the name.
  OdDbObjectId addEntry(const OdString& name) const {
    return openDictionary(OdDb::kForWrite)->setEntry(name, TestObject::create());
  }
  std::vector<std::string> namesInOrder(OdInt32 kind) const {
    std::vector<std::string> names;
    const OdDbDictionaryPtr dictionary = openDictionary();
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(kind); !it->atEnd();
         it->advance())
      names.push_back(narrow(it->entryName()));
    return names;
  }
  // Turns undo recording on and starts a step.
  void startUndo() {
    database->suspendUndoRecording(false);
    database->startUndoRecord();
  }

  DictionaryScope scope;
  OdStaticRxObject<OdDbHostAppServices> services;
  OdDbDatabasePtr database;
  OdDbObjectId dictionaryId;
};

} // namespace dbdictionary_test
