#pragma once
// OdDbDictionaryVar ("AcDbDictionaryVar", DXF "DICTIONARYVAR"): a system variable stored in the
// drawing as an entry of the dictionary "AcDbVariableDictionary", its value kept as text.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDictionaryVar : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDictionaryVar);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate: a copy of the value text.
  OdString value() const;
  // Write gate.
  void setValue(const OdString& value);

  // The schema byte and the value after the object base's fields.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;

protected:
  explicit OdDbDictionaryVar(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDictionaryVarPtr = OdSmartPtr<OdDbDictionaryVar>;
