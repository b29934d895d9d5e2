#pragma once
// Version information of files. Only the program's own executable has any: the version its build
// declared with the CMake function lumdex_set_file_version (cmake/LumdexHelpers.cmake). Every
// other file, and an executable that declared none, answers as a file without version
// information.

#include "platform/win32/WinTypes.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;

// The size of the file's version information block (the executable is found after resolving
// links); 0 with ERROR_RESOURCE_TYPE_NOT_FOUND for a file without, ERROR_FILE_NOT_FOUND for a
// missing one. *handle, when given, receives 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);
// Fills `data` with the block; `length` must hold GetFileVersionInfoSizeW's answer
// (ERROR_INSUFFICIENT_BUFFER otherwise).
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, void* data);
// In a block GetFileVersionInfoW filled, the root block u"\\" answers the VS_FIXEDFILEINFO
// (*length 52). Other blocks answer FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length);
