#include "platform/win32/time/WinThreadId.h"

#include <unistd.h>

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(gettid());
}
