/*
 * Defines the name under which the DWF import module is registered.
 */
#include "modules/dwfimport/OdDwfImport.h"

const OdChar* const OdDwfImportModule::kModuleName = u"TD_Dwf7Import";
