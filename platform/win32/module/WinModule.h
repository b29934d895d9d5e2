#pragma once
// Loadable modules: a table of named entries, each with its procedures, that libraries add at
// their start. LoadLibraryW finds an entry by name ("msimg32", "msimg32.dll", a path ending in
// either; letter case ignored) instead of loading a file.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using FARPROC = std::intptr_t (*)();

inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// The entry's handle, its use count raised; null with ERROR_MOD_NOT_FOUND for a name no entry has
// (or an entry switched off).
HMODULE LoadLibraryW(LPCWSTR fileName);
// The procedure of a loaded entry; null with ERROR_PROC_NOT_FOUND for a name it lacks, with
// ERROR_MOD_NOT_FOUND when the entry is switched off, with ERROR_INVALID_HANDLE for no entry's
// handle.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Lowers the use count of a loaded entry; FALSE with ERROR_INVALID_HANDLE when it is not loaded.
BOOL FreeLibrary(HMODULE module);
// Null: the program's own module. Otherwise the handle of a loaded entry of that name (the use
// count unchanged), null with ERROR_MOD_NOT_FOUND when none is loaded.
HMODULE GetModuleHandleW(LPCWSTR moduleName);

namespace lumdex {

struct ModuleProcedure {
  const char* name;
  FARPROC procedure;
};

// Adds an entry, or adds procedures to the entry of that name; a procedure of a name the entry
// has replaces it.
void registerModule(std::u16string_view name, std::initializer_list<ModuleProcedure> procedures);

// Test hooks: an entry switched off is not found by LoadLibraryW and its procedures are not
// answered; a procedure replaced (null: removed) answers the new one.
void setModuleEnabled(std::u16string_view name, bool enabled);
void setModuleProcedure(std::u16string_view name, const char* procName, FARPROC procedure);

} // namespace lumdex
