/*
 * Keeps two process-wide atomic pointers, the current module and the static module table, and
 * loads modules by name through that table. The table is not copied, so it must outlive its use
 * and end with an entry whose name is null. Until odrxSetStaticModuleTable has run, lookups find
 * nothing.
 */
#include "runtime/RxModule.h"

#include "runtime/OdError.h"
#include "runtime/RxClass.h"
#include "runtime/internal/RxInit.h"

#include <atomic>

ODRX_DEFINE_MEMBERS(OdRxModule, OdRxObject, nullptr)

namespace {

constinit std::atomic<OdRxModule*> g_currentModule{nullptr};
constinit std::atomic<const OdRxStaticModuleEntry*> g_staticModules{nullptr};

// Exact comparison of `name` with `entryName`, alone or followed by ".tx".
bool matchesEntry(const OdString& name, const OdChar* entryName) {
  const OdChar* text = name.wideChars();
  const int length = name.length();
  int i = 0;
  for (; entryName[i] != 0; ++i) {
    if (i >= length || text[i] != entryName[i])
      return false;
  }
  if (i == length)
    return true;
  // For the entry "Db" the name "Db.tx" matches, its length 5 being 2 + 3; "Db.TX" does not.
  return length == i + 3 && text[i] == u'.' && text[i + 1] == u't' && text[i + 2] == u'x';
}

} // namespace

OdRxModule* odrxCurrentModule() {
  return g_currentModule.load();
}

void odrxSetCurrentModule(OdRxModule* module) {
  g_currentModule.store(module);
}

void odrxSetStaticModuleTable(const OdRxStaticModuleEntry* table) {
  g_staticModules.store(table);
}

const OdRxStaticModuleEntry* odrxStaticModuleTable() {
  return g_staticModules.load();
}

const OdRxStaticModuleEntry* odrxFindStaticModule(const OdString& name) {
  for (const OdRxStaticModuleEntry* entry = g_staticModules.load(); entry && entry->name;
       ++entry) {
    if (matchesEntry(name, entry->name))
      return entry;
  }
  return nullptr;
}

OdRxModule* odrxLoadStaticModuleLib(const OdString& name, bool silent) {
  const OdRxStaticModuleEntry* entry = odrxFindStaticModule(name);
  // An entry without an entry point counts as not found.
  if (entry && entry->entryPoint)
    return entry->entryPoint(name);
  if (silent)
    return nullptr;
  throw OdError_FileNotFound(name);
}
