#pragma once
// OdDbDictionaryVar ("AcDbDictionaryVar", DXF "DICTIONARYVAR"): a system variable stored in the
// drawing as an entry of the dictionary "AcDbVariableDictionary", its value kept as text.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdGePoint2d;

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

  // Typed reading (read gate): false for an empty value. Integers read the decimal prefix with
  // 32-bit clamping ("12abc" is 12, "abc" is 0); a boolean is a non-zero integer; a point needs
  // both parts of "x;y".
  bool getIntValue(OdInt32& value) const;
  bool getBoolValue(bool& value) const;
  bool getDoubleValue(double& value) const;
  bool getPoint2dValue(OdGePoint2d& value) const;
  // Typed writing (write gate): "%d", "1"/"0", six decimals, "x;y". A floating value of
  // magnitude 1e100 or more is refused before the gate with OdError_InvalidSysvarValue naming the
  // variable (its key in "AcDbVariableDictionary"), or OdError 5 outside a database.
  void setIntValue(OdInt32 value);
  void setBoolValue(bool value);
  void setDoubleValue(double value);
  void setPoint2dValue(const OdGePoint2d& value);

  // The schema byte and the value after the object base's fields.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "DictionaryVariables", 280 the schema, 1 the value.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbDictionaryVar(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDictionaryVarPtr = OdSmartPtr<OdDbDictionaryVar>;
