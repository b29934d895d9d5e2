#include "platform/win32/time/WinThreadId.h"

#include <pthread.h>
#include <unistd.h>

namespace {

// The calling thread's id, asked of the kernel once; 0 until then. A fork's child, whose one
// thread has an id of its own, asks again.
thread_local DWORD t_threadId = 0;

void forgetThreadId() noexcept {
  t_threadId = 0;
}

const int g_forkHandler = pthread_atfork(nullptr, nullptr, &forgetThreadId);

} // namespace

DWORD GetCurrentThreadId() {
  (void)g_forkHandler;
  if (t_threadId == 0)
    t_threadId = static_cast<DWORD>(gettid());
  return t_threadId;
}
