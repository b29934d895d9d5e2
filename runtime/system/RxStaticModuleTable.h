#pragma once
// The program's table of modules linked into it: {module name, entry point} pairs ended by a pair
// whose name is null. The application hands it over before the run time starts and keeps it.

#include "runtime/OdTypes.h"

class OdRxModule;
class OdString;

// Creates a new module object holding `moduleName`, with reference count 0, and returns it
// uncounted.
using OdRxModuleEntryPoint = OdRxModule* (*)(const OdString& moduleName);

struct OdRxStaticModuleEntry {
  const OdChar* name;
  OdRxModuleEntryPoint entryPoint;
};

// Stores the table (null forgets it); the table must outlive its use.
void odrxSetStaticModuleTable(const OdRxStaticModuleEntry* table);
const OdRxStaticModuleEntry* odrxStaticModuleTable();

// The first entry whose name equals `moduleName`, or whose name followed by ".tx" does, code unit
// by code unit (letter case matters); null when none does or there is no table.
const OdRxStaticModuleEntry* odrxFindStaticModule(const OdString& moduleName);
