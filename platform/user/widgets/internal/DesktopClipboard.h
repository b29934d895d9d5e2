#pragma once
// The desktop's clipboard behind the clipboard calls (platform/user/WinClipboard.h).

#include "platform/user/WinClipboard.h"

namespace lumdex::widgets {

// What a clipboard session set reaches the desktop at once, at CloseClipboard.
// CF_UNICODETEXT is the desktop's text. A CF_HDROP list is the desktop's file list:
// text/uri-list (percent-encoded file URIs), x-special/gnome-copied-files ("copy" or "cut", then
// the URIs), text/plain (the paths) and, for a cut, application/x-kde-cutselection "1"; it is a
// cut while the "Preferred DropEffect" set with it holds DROPEFFECT_MOVE. Read back, file URIs of
// those formats (or of a text/plain "x-special/nautilus-clipboard" list) from any program make a
// CF_HDROP list, and "Preferred DropEffect" is 2 for a cut, else 1. Other formats travel under a
// type of their own.
class DesktopClipboard : public user::ClipboardHost {
public:
  void clear() override;
  void publish(const std::vector<user::ClipboardEntry>& entries) override;
  bool hasData(UINT format, const std::u16string& name) override;
  bool data(UINT format, const std::u16string& name, std::vector<BYTE>& data) override;
};

} // namespace lumdex::widgets
