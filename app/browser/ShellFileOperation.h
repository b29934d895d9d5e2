#pragma once
// The browser's file operations: a wrapper of the shell's file operation and the clipboard's
// shell file list of cut and copy.

#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/shell/WinShell.h"

#include <vector>

class CShellFileOperation {
public:
  BOOL AddSource(LPCTSTR path);
  BOOL AddDestination(LPCTSTR path);
  // Carries the operation out when it is valid: an operation 1 to 4, a source, and for all but
  // delete one destination or one per source. True only when the shell ran and answered 0.
  bool Execute(BOOL* executed = nullptr, int* result = nullptr, BOOL* aborted = nullptr);

  int m_bValid = 0;
  int m_bExecuted = 0;
  CStringList m_sources;
  CStringList m_destinations;
  SHFILEOPSTRUCTW m_operation{};
  CString m_strTitle;
};

// The shell's path list: every path with its NUL, then one more NUL.
std::vector<char16_t> BuildShellPathList(const CStringList& paths);

// Puts the paths on the clipboard as a CF_HDROP list with "Preferred DropEffect" 1 (copy) or
// 2 (cut); true when the clipboard was written.
bool CopyFilesToClipboard(BOOL copy, const CStringArray& paths);
