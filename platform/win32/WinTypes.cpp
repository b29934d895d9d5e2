/*
 * Compares GUIDs byte for byte, as their 16 bytes have no padding, and keeps each thread's
 * last-error code.
 */
#include "platform/win32/WinTypes.h"

#include <cstring>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

} // namespace

bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

DWORD GetLastError() {
  return t_lastError;
}

void SetLastError(DWORD errorCode) {
  t_lastError = errorCode;
}
