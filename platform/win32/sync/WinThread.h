#pragma once
// Threads, events and the waits on them. Thread and event handles are ids of the handle table,
// closed with CloseHandle (platform/win32/file/WinFile.h). A thread's handle is signalled when its
// routine returns; its record stays until the handle is closed and the routine has returned. The
// waits serve no window messages, as on Windows.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

#include <cstddef>

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x10000;

// Runs `start(parameter)` on a new thread. *threadId, when given, receives the thread's
// GetCurrentThreadId. The stack size is the system's; CREATE_SUSPENDED is refused
// (ERROR_INVALID_PARAMETER), as is a null routine.
HANDLE CreateThread(SECURITY_ATTRIBUTES* security, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId);
// STILL_ACTIVE while the routine runs, then what it returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// An event that stays signalled until reset (`manualReset`) or that a satisfied wait resets.
// Named events are refused (ERROR_INVALID_PARAMETER).
HANDLE CreateEventW(SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits up to `milliseconds` (INFINITE: without end) for the object to be signalled:
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is no
// thread or event.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Waits for any object (WAIT_OBJECT_0 + the lowest index signalled) or, with `waitAll`, for all
// of them at once (WAIT_OBJECT_0). 1 to MAXIMUM_WAIT_OBJECTS handles, no handle twice with
// `waitAll` (ERROR_INVALID_PARAMETER).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Sleep(0) yields the processor; INFINITE sleeps without end.
void Sleep(DWORD milliseconds);
// Milliseconds of the steady clock (since the system started), wrapping after 49.7 days.
DWORD GetTickCount();

namespace lumdex {

// A wake-up source of a wait besides its objects: true when it is ready.
using WaitSource = bool (*)(void* context);

// The one wait under WaitForMultipleObjects, for waits that have a wake-up source of their own
// (the message queue's MsgWaitForMultipleObjects): `source`, when given, is asked with `context`
// under the waits' lock whenever the wait looks again, and ends it with WAIT_OBJECT_0 + count.
// 0 handles are allowed with a source. The source's owner calls wakeWaiters() after it became
// ready.
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     WaitSource source = nullptr, void* context = nullptr);
void wakeWaiters();

} // namespace lumdex
