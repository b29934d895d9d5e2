#pragma once
// The DWF importer as its callers see it: the module "TD_Dwf7Import" makes importers; an
// importer takes its target database and package path as properties, imports, and gives the
// package's background colour as a property.

#include "runtime/containers/RxDictionary.h"
#include "runtime/system/RxModule.h"

class OdDwfImport : public OdRxObject {
public:
  // Results of import(): imported; the package could not be opened or the sheet asked for is
  // beyond its sheets; a wrong password; no usable input; no target database; encrypted content.
  enum ImportResult : OdInt32 {
    success = 0,
    fail = 1,
    bad_password = 2,
    bad_input = 3,
    no_database = 4,
    encrypted = 5
  };
  // "Database" (the target database, set by the caller), "DwfPath" (the package's path, a string
  // value, set by the caller) and "Background" (the package's background colour, a 32-bit
  // integer value, read after a successful import).
  virtual OdSmartPtr<OdRxDictionary> properties() = 0;
  virtual ImportResult import() = 0;
};

using OdDwfImportPtr = OdSmartPtr<OdDwfImport>;

class OdDwfImportModule : public OdRxModule {
public:
  // The module's name in the module registry.
  static const OdChar* const kModuleName;
  // A new importer.
  virtual OdDwfImportPtr create() = 0;
};
