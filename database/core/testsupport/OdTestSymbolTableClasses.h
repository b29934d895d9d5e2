#pragma once
// Test support: the symbol-table base classes and the record classes registered for the life of
// a scope (the database module registers the records through its class map), so that tables
// built in core tests accept their records.

#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "runtime/objects/RxClass.h"

#include <vector>

class OdTestSymbolTableClassesScope {
public:
  OdTestSymbolTableClassesScope() {
    OdDbSymbolTable::registerClass();
    OdDbSymbolTableRecord::registerClass();
    add<OdDbBlockTableRecord>(u"OdDbBlockTableRecord");
    add<OdDbLayerTableRecord>(u"OdDbLayerTableRecord");
    add<OdDbTextStyleTableRecord>(u"OdDbTextStyleTableRecord");
    add<OdDbLinetypeTableRecord>(u"OdDbLinetypeTableRecord");
    add<OdDbRegAppTableRecord>(u"OdDbRegAppTableRecord");
    add<OdDbUCSTableRecord>(u"OdDbUCSTableRecord");
    add<OdDbDimStyleTableRecord>(u"OdDbDimStyleTableRecord");
  }
  ~OdTestSymbolTableClassesScope() {
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
      (*it)();
    OdDbSymbolTableRecord::unregisterClass();
    OdDbSymbolTable::unregisterClass();
  }
  OdTestSymbolTableClassesScope(const OdTestSymbolTableClassesScope&) = delete;
  OdTestSymbolTableClassesScope& operator=(const OdTestSymbolTableClassesScope&) = delete;

private:
  using Undo = void (*)();

  // Registered under the class's row of the core-class table.
  template <class Record>
  void add(const OdChar* className) {
    Record::setClassDescriptor(odTestRegisterCoreClass(
        className, OdDbSymbolTableRecord::classDescriptor(), &Record::pseudoConstructor));
    m_undo.push_back([] {
      odrxUnregisterClass(Record::classDescriptor());
      Record::setClassDescriptor(nullptr);
    });
  }

  std::vector<Undo> m_undo;
};
