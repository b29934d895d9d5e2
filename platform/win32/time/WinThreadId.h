#pragma once
// Thread ids as Windows hands them out: a number unique among the running threads.

#include "platform/win32/WinTypes.h"

// The kernel's id of the calling thread (gettid, asked once a thread): unique among the live
// threads of the system, never 0.
DWORD GetCurrentThreadId();
