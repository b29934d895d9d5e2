#pragma once
// The framework's shell manager: the folder browser on Qt's folder dialog. With an answer script
// (platform/user/WinResponder.h) no dialog waits: the question "BrowseForFolder" (caption the
// title, text the initial folder) takes "OK" or "Cancel" and the chosen folder as tab-separated
// fields; a line that names no button is the chosen folder, and no answer left is a cancel.

#include "platform/mfc/AfxWin.h"

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BIF_EDITBOX = 0x10;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;

class CShellManager : public CObject {
public:
  // Lets the user choose a folder of the file system, starting in `initialFolder` ("\" or "/";
  // null or empty: the current folder), over `parent`'s window. TRUE with the folder (an absolute
  // path with "/" separators) in `folder`; FALSE on cancel, `folder` unchanged. Only file-system
  // folders are offered and the dialog has its name box whatever the flags; without
  // BIF_NEWDIALOGSTYLE no folder can be made in it.
  BOOL BrowseForFolder(CString& folder, CWnd* parent = nullptr, LPCTSTR initialFolder = nullptr,
                       LPCTSTR title = nullptr, UINT flags = BIF_RETURNONLYFSDIRS);
};
