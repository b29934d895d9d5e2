#pragma once
// What the expression evaluator needs of the outside world: system variables as text, the
// drawing's unit settings and environment variables. OdDbDieselServiceImpl answers for one
// database.

#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDatabase;
class OdString;

class OdDieselService {
public:
  virtual ~OdDieselService() = default;
  // The variable's display text; false when it is unknown or has no value.
  virtual bool getVariable(const OdString& name, OdString& value) = 0;
  // AUNITS, AUPREC, LUNITS, LUPREC, DIMZIN and UNITMODE; a null pointer skips its value.
  virtual void getUnits(OdInt32* angularMode, OdInt32* angularPrecision, OdInt32* linearMode,
                        OdInt32* linearPrecision, OdInt32* zeroSuppression, OdInt32* unitMode) = 0;
  // The environment variable (by its UTF-8 name); false when it is not set.
  virtual bool getEnvironment(const OdString& name, OdString& value) = 0;
};

class OdDbDieselServiceImpl : public OdDieselService {
public:
  // Holds a reference to the database while it lives.
  explicit OdDbDieselServiceImpl(OdDbDatabase* database);
  ~OdDbDieselServiceImpl() override;
  bool getVariable(const OdString& name, OdString& value) override;
  void getUnits(OdInt32* angularMode, OdInt32* angularPrecision, OdInt32* linearMode,
                OdInt32* linearPrecision, OdInt32* zeroSuppression, OdInt32* unitMode) override;
  bool getEnvironment(const OdString& name, OdString& value) override;

private:
  OdSmartPtr<OdDbDatabase> m_pDatabase;
};
