#pragma once
// The single-instance channel: the first top-level window of a class serves a per-user local
// socket named after the class; another process finds it with FindWindowW, brings it to the front
// with SetForegroundWindow and hands data over with WM_COPYDATA through a proxy window.
//
// The socket lies in $XDG_RUNTIME_DIR, else in a folder of the temporary folder named with the
// user id that only the user may enter (a folder of that name that is not the user's own, or that
// others may enter, is not used). Frames are a 32-bit little-endian length and that many bytes,
// at most 64 KiB: kind 1 (activate) alone, or kind 2 (copy data) with the 64-bit dwData, the
// 32-bit cbData and the cbData bytes. The server answers an 8-byte result after the window's
// handler returned. A process never takes over a socket that another one serves, and removes
// only the socket file it made itself.

#include "platform/user/WinUser.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

class QLocalSocket;

namespace lumdex::widgets {

class SingleInstance {
public:
  SingleInstance();
  ~SingleInstance();

  // Serves the class's socket for the window, when no process of the user serves it yet.
  void serve(const std::u16string& className, HWND window);
  // A proxy for the window of another process that serves the class; null when none answers
  // within 500 ms.
  HWND find(const std::u16string& className);
  // WM_COPYDATA is handed over and its result awaited up to 10 s; other messages answer 0.
  LRESULT send(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL activate(HWND proxy);

  // The socket's path for a class; empty when no safe folder exists.
  static QString socketPath(const std::u16string& className);

private:
  struct Server;
  std::map<std::u16string, std::unique_ptr<Server>> m_servers;
  std::map<HWND, std::unique_ptr<QLocalSocket>> m_proxies;
};

} // namespace lumdex::widgets
