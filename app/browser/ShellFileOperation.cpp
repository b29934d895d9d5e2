/*
 * Runs shell file operations on collected paths and puts file lists on the clipboard for a later
 * paste. Sources and destinations are added first, then Execute checks their counts, packs them
 * into the shell's list format and makes the call. CopyFilesToClipboard works on its own, writing
 * the paths together with a copy or move marker.
 */
#include "app/browser/ShellFileOperation.h"

#include "platform/user/WinClipboard.h"

#include <cstring>

BOOL CShellFileOperation::AddSource(LPCTSTR path) {
  m_sources.AddTail(path);
  return TRUE;
}

BOOL CShellFileOperation::AddDestination(LPCTSTR path) {
  m_destinations.AddTail(path);
  return TRUE;
}

// Each path ends in a null and one more null closes the list, so "a" and "b" become a, 0, b, 0, 0.
// An empty path would look like the end of the list.
std::vector<char16_t> BuildShellPathList(const CStringList& paths) {
  std::vector<char16_t> list;
  for (POSITION position = paths.GetHeadPosition(); position;) {
    const CString& path = const_cast<CStringList&>(paths).GetNext(position);
    list.insert(list.end(), path.GetString(), path.GetString() + path.GetLength());
    list.push_back(u'\0');
  }
  list.push_back(u'\0');
  return list;
}

bool CShellFileOperation::Execute(BOOL* executed, int* result, BOOL* aborted) {
  m_bExecuted = 0;
  if (executed)
    *executed = FALSE;
  const UINT operation = m_operation.wFunc;
  if (!m_bValid || operation < FO_MOVE || operation > FO_RENAME || m_sources.IsEmpty())
    return false;
  // Either one destination serves all sources or each source has its own, paired by the order of
  // adding; 3 sources with 2 destinations are refused. A delete ignores destinations.
  const INT_PTR destinations = m_destinations.GetCount();
  if (operation != FO_DELETE &&
      (destinations == 0 || (destinations > 1 && destinations != m_sources.GetCount())))
    return false;
  const std::vector<char16_t> from = BuildShellPathList(m_sources);
  std::vector<char16_t> to;
  if (operation != FO_DELETE)
    to = BuildShellPathList(m_destinations);
  m_operation.pFrom = from.data();
  m_operation.pTo = operation != FO_DELETE ? to.data() : nullptr;
  m_operation.lpszProgressTitle = m_strTitle;
  if (destinations > 1)
    m_operation.fFlags |= FOF_MULTIDESTFILES;
  // Records that the shell was asked, not that it succeeded. The refusals above leave `result` and
  // `aborted` unwritten.
  m_bExecuted = 1;
  if (executed)
    *executed = TRUE;
  const int answer = SHFileOperationW(&m_operation);
  if (result)
    *result = answer;
  if (aborted)
    *aborted = m_operation.fAnyOperationsAborted;
  // The lists are local vectors, so the pointers must not outlive this call.
  m_operation.pFrom = nullptr;
  m_operation.pTo = nullptr;
  return answer == 0;
}

bool CopyFilesToClipboard(BOOL copy, const CStringArray& paths) {
  const UINT effectFormat = RegisterClipboardFormatW(u"Preferred DropEffect");
  HGLOBAL effect = GlobalAlloc(GHND, sizeof(DWORD));
  if (!effect)
    return false;
  if (void* bytes = GlobalLock(effect)) {
    const DWORD value = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    std::memcpy(bytes, &value, sizeof value);
    GlobalUnlock(effect);
  }
  // The extra character is the closing null of the list, already zero because GHND clears the
  // block. Paths of 4 and 6 characters need 20 + 2 + 10 + 14 = 46 bytes.
  std::size_t size = sizeof(DROPFILES) + sizeof(char16_t);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    size += (std::size_t(paths[i].GetLength()) + 1) * sizeof(char16_t);
  HGLOBAL files = GlobalAlloc(GHND, size);
  if (!files) {
    GlobalFree(effect);
    return false;
  }
  if (auto* bytes = static_cast<BYTE*>(GlobalLock(files))) {
    // The first field is the offset of the paths, right behind the header; the last marks them as
    // wide characters.
    const DROPFILES header{sizeof(DROPFILES), POINT{0, 0}, 0, 1};
    std::memcpy(bytes, &header, sizeof header);
    std::size_t at = sizeof header;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
      const std::size_t length = (std::size_t(paths[i].GetLength()) + 1) * sizeof(char16_t);
      std::memcpy(bytes + at, paths[i].GetString(), length);
      at += length;
    }
    GlobalUnlock(files);
  }
  // Both blocks are complete before the clipboard is opened, so a failure up to here leaves its
  // old contents in place.
  if (!OpenClipboard(nullptr)) {
    GlobalFree(files);
    GlobalFree(effect);
    return false;
  }
  EmptyClipboard();
  SetClipboardData(CF_HDROP, files);
  SetClipboardData(effectFormat, effect);
  CloseClipboard();
  return true;
}
