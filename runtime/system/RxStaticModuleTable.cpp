/*
 * Holds the application's table as a bare pointer and searches it row by row up to the null name.
 */
#include "runtime/system/RxStaticModuleTable.h"

#include "runtime/text/OdString.h"

#include <atomic>

namespace {

constinit std::atomic<const OdRxStaticModuleEntry*> g_staticModules{nullptr};

} // namespace

void odrxSetStaticModuleTable(const OdRxStaticModuleEntry* table) {
  g_staticModules.store(table);
}

const OdRxStaticModuleEntry* odrxStaticModuleTable() {
  return g_staticModules.load();
}

const OdRxStaticModuleEntry* odrxFindStaticModule(const OdString& moduleName) {
  const OdRxStaticModuleEntry* entry = g_staticModules.load();
  if (!entry)
    return nullptr;
  for (; entry->name; ++entry) {
    const OdString name(entry->name);
    if (moduleName == name)
      return entry;
    // A row "Foo" answers "Foo" and also "Foo.tx", the form the linker makes of a name without a
    // dot.
    OdString withExtension = name;
    withExtension += u".tx";
    if (moduleName == withExtension)
      return entry;
  }
  return nullptr;
}
