#pragma once
// A window class that records the messages its windows get, for the user library's tests.

#include "platform/user/WinUser.h"

#include <functional>
#include <vector>

namespace lumdex::user::test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages the recording class's windows received, in order, and an optional handler that may
// answer a message itself (true) with *result.
extern thread_local std::vector<Received> received;
extern thread_local std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

// "LumdexRecorder", registered on first use.
LPCWSTR recorderClass();
HWND makeRecorder(DWORD style = WS_POPUP, HWND parent = nullptr, int id = 0);
// The recorded messages of one number.
std::vector<Received> receivedOf(UINT message);
// Takes and dispatches every queued message without waiting.
void drain();

} // namespace lumdex::user::test
