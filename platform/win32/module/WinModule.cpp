/*
 * Imitates Windows library loading with a table of named entries, without loading a library
 * itself. registerModule and setModuleProcedure fill the table with procedures of the program;
 * LoadLibraryW finds an entry by name and counts a use, GetProcAddress looks up a procedure
 * through the handle, and FreeLibrary takes the use back. A handle encodes the entry's position,
 * and one mutex guards the entries in all these calls.
 */
#include "platform/win32/module/WinModule.h"

#include "platform/win32/WinHandleTable.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/text/WinCase.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Module handles are ids of their own, away from the handle table's: the program's module, then
// one step per entry.
constexpr std::uint32_t kProgramModule = 0x60000000u;
constexpr std::uint32_t kModuleStep = 4;

// `uses` counts LoadLibraryW calls not yet matched by FreeLibrary. A disabled entry keeps its
// procedures and its count but is treated as not found.
struct Entry {
  std::u16string name;
  std::vector<std::pair<std::string, FARPROC>> procedures;
  bool enabled = true;
  int uses = 0;
};

// Entries are only appended, never removed or reordered, because handles are made from their
// index. Appending may move the vector's storage, so an Entry pointer is good only while the mutex
// is held.
class ModuleTable {
public:
  std::mutex mutex;
  std::vector<Entry> entries;

  Entry* find(std::u16string_view name) {
    for (Entry& entry : entries)
      if (lumdex::compareNoCase(entry.name.data(), static_cast<std::ptrdiff_t>(entry.name.size()),
                                name.data(), static_cast<std::ptrdiff_t>(name.size())) == 0)
        return &entry;
    return nullptr;
  }

  // Reverses handleOf: 0x60000004 is index 0 and 0x60000008 index 1. The program's own handle, a
  // value between two steps and an index past the end all give null.
  Entry* entryOf(HMODULE module) {
    const std::uint32_t id = lumdex::handleId(module);
    if (id <= kProgramModule || (id - kProgramModule) % kModuleStep != 0)
      return nullptr;
    const std::size_t index = (id - kProgramModule) / kModuleStep - 1;
    return index < entries.size() ? &entries[index] : nullptr;
  }

  // `entry` must be an element of `entries`, as its index comes from its address.
  HMODULE handleOf(const Entry& entry) const {
    const auto index = static_cast<std::uint32_t>(&entry - entries.data());
    return lumdex::handleOf<HMODULE>(kProgramModule + (index + 1) * kModuleStep);
  }
};

ModuleTable& table() {
  static ModuleTable instance;
  return instance;
}

// "C:\Windows\System32\MSIMG32.DLL" and "msimg32" both name the entry "msimg32".
std::u16string_view entryName(std::u16string_view fileName) {
  const std::size_t slash = fileName.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos)
    fileName.remove_prefix(slash + 1);
  constexpr std::u16string_view extension = u".dll";
  // The name must be longer than the extension, so ".dll" alone is not reduced to an empty name.
  if (fileName.size() > extension.size() &&
      lumdex::compareNoCase(fileName.data() + fileName.size() - extension.size(),
                            static_cast<std::ptrdiff_t>(extension.size()), extension.data(),
                            static_cast<std::ptrdiff_t>(extension.size())) == 0)
    fileName.remove_suffix(extension.size());
  return fileName;
}

// Unlike module names, procedure names are compared with their letter case.
FARPROC* procedureSlot(Entry& entry, const char* name) {
  for (auto& [procName, procedure] : entry.procedures)
    if (procName == name)
      return &procedure;
  return nullptr;
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.find(entryName(fileName));
  if (!entry || !entry->enabled) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++entry->uses;
  return modules.handleOf(*entry);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.entryOf(module);
  // The program's module has no entry, so its handle ends here with ERROR_INVALID_HANDLE.
  if (!entry || !procName) {
    SetLastError(entry ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!entry->enabled) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  FARPROC* slot = procedureSlot(*entry, procName);
  // A procedure registered as null counts as missing.
  if (!slot || !*slot) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return *slot;
}

BOOL FreeLibrary(HMODULE module) {
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.entryOf(module);
  // Each FreeLibrary needs a LoadLibraryW before it; a surplus call fails and the count does not
  // go below 0.
  if (!entry || entry->uses == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --entry->uses;
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName)
    return lumdex::handleOf<HMODULE>(kProgramModule);
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.find(entryName(moduleName));
  // Only a module in use is found. The handle returned does not count as a use, so it calls for no
  // FreeLibrary.
  if (!entry || !entry->enabled || entry->uses == 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return modules.handleOf(*entry);
}

namespace lumdex {

// `name` is compared as given, without entryName. It should be the bare form, such as "msimg32",
// since LoadLibraryW removes folder and extension before it searches.
void registerModule(std::u16string_view name, std::initializer_list<ModuleProcedure> procedures) {
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.find(name);
  if (!entry) {
    modules.entries.push_back(Entry{std::u16string(name), {}, true, 0});
    // The pointer is taken after push_back, which may have moved the entries.
    entry = &modules.entries.back();
  }
  // Registering a name again merges: known procedures are replaced, new ones added, and the use
  // count and enabled state stay.
  for (const ModuleProcedure& procedure : procedures) {
    if (FARPROC* slot = procedureSlot(*entry, procedure.name))
      *slot = procedure.procedure;
    else
      entry->procedures.emplace_back(procedure.name, procedure.procedure);
  }
}

// An unknown name is ignored. Handles given out earlier work again once the entry is re-enabled,
// as its index and count are kept.
void setModuleEnabled(std::u16string_view name, bool enabled) {
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  if (Entry* entry = modules.find(name))
    entry->enabled = enabled;
}

// Passing a null procedure makes GetProcAddress answer ERROR_PROC_NOT_FOUND for that name. The
// module must already be registered, otherwise nothing happens.
void setModuleProcedure(std::u16string_view name, const char* procName, FARPROC procedure) {
  ModuleTable& modules = table();
  std::lock_guard lock(modules.mutex);
  Entry* entry = modules.find(name);
  if (!entry || !procName)
    return;
  if (FARPROC* slot = procedureSlot(*entry, procName))
    *slot = procedure;
  else
    entry->procedures.emplace_back(procName, procedure);
}

} // namespace lumdex
