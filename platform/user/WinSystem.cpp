// System metrics and parameters, the cursor position.

#include "platform/user/WinUser.h"

#include "platform/user/WinUserHost.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Guards lastCursor, which GetCursorPos and SetCursorPos may touch from different threads.
std::mutex cursorMutex;
POINT lastCursor{0, 0};

// Fills the font with a regular-weight face of the given point size at 96 dots an inch. Nine
// points give -MulDiv(9, 96, 72) = -12; a negative lfHeight asks for the character height rather
// than the cell height.
void messageFont(LOGFONTW& font, int points) {
  font = {};
  font.lfHeight = -MulDiv(points, 96, 72);
  font.lfWeight = 400;
  font.lfCharSet = 134; // GB2312_CHARSET
  const char16_t face[] = u"MS Shell Dlg";
  std::memcpy(font.lfFaceName, face, sizeof face);
}

} // namespace

// The screen entries follow the desktop window's rectangle; the rest are fixed pixel sizes. An
// index not listed gives 0.
int GetSystemMetrics(int index) {
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  switch (index) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
  case SM_CXMAXIMIZED:
    return screen.right - screen.left;
  case SM_CYSCREEN:
  case SM_CYFULLSCREEN:
  case SM_CYMAXIMIZED:
    return screen.bottom - screen.top;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
    return 17;
  case SM_CYCAPTION:
    return 23;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 3;
  case SM_CXEDGE:
  case SM_CYEDGE:
    return 2;
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CXSMICON:
  case SM_CYSMICON:
    return 16;
  case SM_CYMENU:
    return 20;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  case SM_CXDRAG:
  case SM_CYDRAG:
    return 4;
  case SM_CMONITORS:
    return 1;
  default:
    return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* data, UINT) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
  case SPI_GETNONCLIENTMETRICS: {
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
    // Two sizes are accepted: the whole structure, and the shorter layout without its last int.
    if (metrics->cbSize != sizeof(NONCLIENTMETRICSW) &&
        metrics->cbSize != sizeof(NONCLIENTMETRICSW) - sizeof(int)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The size is kept aside because the memset clears cbSize too, and clearing just that many
    // bytes keeps a caller's shorter structure from being overrun.
    const UINT size = metrics->cbSize;
    std::memset(metrics, 0, size);
    metrics->cbSize = size;
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = metrics->iScrollHeight = 17;
    metrics->iCaptionWidth = metrics->iCaptionHeight = 22;
    metrics->iSmCaptionWidth = metrics->iSmCaptionHeight = 22;
    metrics->iMenuWidth = metrics->iMenuHeight = 19;
    messageFont(metrics->lfCaptionFont, 9);
    messageFont(metrics->lfSmCaptionFont, 9);
    messageFont(metrics->lfMenuFont, 9);
    messageFont(metrics->lfStatusFont, 9);
    messageFont(metrics->lfMessageFont, 9);
    return TRUE;
  }
  case SPI_GETWORKAREA:
    return GetWindowRect(GetDesktopWindow(), static_cast<RECT*>(data));
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
}

// The host's position wins and is remembered. With no host, or one that has no position to give,
// the last remembered point is returned, so a non-null point gets a value either way.
BOOL GetCursorPos(POINT* point) {
  if (!point)
    return FALSE;
  if (auto* host = lumdex::user::windowHost()) {
    POINT position;
    if (host->cursorPos(position)) {
      std::lock_guard lock(cursorMutex);
      lastCursor = position;
    }
  }
  std::lock_guard lock(cursorMutex);
  *point = lastCursor;
  return TRUE;
}

// Moves just the remembered point. The next GetCursorPos replaces it if a host reports a position.
BOOL SetCursorPos(int x, int y) {
  std::lock_guard lock(cursorMutex);
  lastCursor = {x, y};
  return TRUE;
}

BOOL MessageBeep(UINT) {
  return TRUE;
}

namespace {
// Atomic, so the host can be installed on one thread and read on another without a lock.
std::atomic<lumdex::user::WindowHost*> installedHost{nullptr};
} // namespace

void lumdex::user::setWindowHost(WindowHost* host) {
  installedHost = host;
}

lumdex::user::WindowHost* lumdex::user::windowHost() {
  return installedHost;
}
