/*
 * Gives tests windows whose procedure appends each message it gets to received, then lets handler
 * answer it or falls back to DefWindowProcW; both variables are per thread, so a test sees what
 * its own thread's windows got.
 */
#include "platform/user/tests/UserTestSupport.h"

namespace lumdex::user::test {

thread_local std::vector<Received> received;
thread_local std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

namespace {

LRESULT recorderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before handler runs, so a message that handler answers itself is in the list too.
  received.push_back({window, message, wParam, lParam});
  LRESULT result = 0;
  if (handler && handler(window, message, wParam, lParam, &result))
    return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

LPCWSTR recorderClass() {
  static const ATOM atom = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = recorderProcedure;
    windowClass.lpszClassName = u"LumdexRecorder";
    return RegisterClassW(&windowClass);
  }();
  (void)atom;
  return u"LumdexRecorder";
}

HWND makeRecorder(DWORD style, HWND parent, int id) {
  return CreateWindowExW(0, recorderClass(), u"", style, 0, 0, 64, 48, parent,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                         nullptr);
}

std::vector<Received> receivedOf(UINT message) {
  std::vector<Received> result;
  for (const Received& entry : received) {
    if (entry.message == message)
      result.push_back(entry);
  }
  return result;
}

void drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit is posted again, since taking it here would hide it from an outer message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

} // namespace lumdex::user::test
