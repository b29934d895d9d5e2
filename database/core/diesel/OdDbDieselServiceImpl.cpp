// The expression service over one database: variables through the system-variable dictionary,
// units from the header, the environment through getenv with UTF-8 names.
#include "database/core/diesel/OdDieselService.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

#include <cstdlib>

// Answers the evaluator's requests for system variables, units settings and environment values,
// with the bound database as the source of the first two. The lookups report failure through their
// bool result, which the GETVAR and GETENV handlers turn into a failed macro and an empty text
// respectively.
OdDbDieselServiceImpl::OdDbDieselServiceImpl(OdDbDatabase* database) : m_pDatabase(database) {}

OdDbDieselServiceImpl::~OdDbDieselServiceImpl() = default;

bool OdDbDieselServiceImpl::getVariable(const OdString& name, OdString& value) {
  return oddbSysVarDisplayText(m_pDatabase.get(), name, value);
}

// A null pointer skips that setting, so ANGTOS can leave out the linear pair and RTOS the angular
// pair.
void OdDbDieselServiceImpl::getUnits(OdInt32* angularMode, OdInt32* angularPrecision,
                                     OdInt32* linearMode, OdInt32* linearPrecision,
                                     OdInt32* zeroSuppression, OdInt32* unitMode) {
  OdDbDatabase* database = m_pDatabase.get();
  if (angularMode)
    *angularMode = database->getAUNITS();
  if (angularPrecision)
    *angularPrecision = database->getAUPREC();
  if (linearMode)
    *linearMode = database->getLUNITS();
  if (linearPrecision)
    *linearPrecision = database->getLUPREC();
  // Keeps the low four bits: 28 (0x1C) becomes 12.
  if (zeroSuppression)
    *zeroSuppression = OdInt32(database->getDIMZIN() & 0xF);
  if (unitMode)
    *unitMode = database->getUNITMODE();
}

bool OdDbDieselServiceImpl::getEnvironment(const OdString& name, OdString& value) {
  // Cleared first, so a false return leaves an empty value and not the caller's old text.
  value = OdString();
  OdAnsiCharArray narrow;
  odrxWideToUtf8(name.wideChars(), name.length(), narrow);
  if (name.isEmpty() || narrow.isEmpty())
    return false;
  const char* found = std::getenv(narrow.asArrayPtr());
  if (!found)
    return false;
  OdWideCharArray wide;
  odrxUtf8ToWide(found, 0, wide);
  value = OdString(wide.isEmpty() ? u"" : wide.asArrayPtr());
  return true;
}
