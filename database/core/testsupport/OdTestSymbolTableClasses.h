#pragma once
// Test support: the symbol-table base classes and the record classes registered for the life of
// a scope (the database module registers the records through its class map), so that tables
// built in core tests accept their records.

#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "runtime/objects/RxClass.h"

#include <vector>

class OdTestSymbolTableClassesScope {
public:
  OdTestSymbolTableClassesScope() {
    OdDbSymbolTable::registerClass();
    OdDbSymbolTableRecord::registerClass();
    add<OdDbBlockTableRecord>(u"AcDbBlockTableRecord");
    add<OdDbLayerTableRecord>(u"AcDbLayerTableRecord");
    add<OdDbTextStyleTableRecord>(u"AcDbTextStyleTableRecord");
    add<OdDbLinetypeTableRecord>(u"AcDbLinetypeTableRecord");
    add<OdDbRegAppTableRecord>(u"AcDbRegAppTableRecord");
    add<OdDbUCSTableRecord>(u"AcDbUCSTableRecord");
    add<OdDbDimStyleTableRecord>(u"AcDbDimStyleTableRecord");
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

  template <class Record>
  void add(const OdChar* name) {
    Record::setClassDescriptor(odrxRegisterNewClass(
        name, OdDbSymbolTableRecord::classDescriptor(), &Record::pseudoConstructor));
    m_undo.push_back([] {
      odrxUnregisterClass(Record::classDescriptor());
      Record::setClassDescriptor(nullptr);
    });
  }

  std::vector<Undo> m_undo;
};
