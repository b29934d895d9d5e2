#pragma once
// The clipboard and dropped-file lists. The clipboard calls keep their data in the global memory
// blocks of platform/win32/memory, owned by the clipboard once set; the binding puts what a
// session set on the desktop's clipboard at CloseClipboard, all at once (CF_UNICODETEXT as text,
// CF_HDROP as the desktop's file list, registered formats under their own MIME type); without it
// they stay in this process. A dropped-file list (HDROP) is a movable block holding a
// DROPFILES header, the UTF-16 paths each ended by a NUL, and a final NUL.

#include "platform/user/WinUser.h"
#include "platform/win32/memory/WinMemory.h"

#include <cstddef>
#include <string>
#include <vector>

using HDROP = HGLOBAL;

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;

inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// The "Preferred DropEffect" format's value: 4 bytes, little-endian.
inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;

struct DROPFILES {
  DWORD pFiles; // offset of the file list
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20);

// Opens the clipboard for this thread; FALSE while another thread has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns the block from now on (a null block is refused). Answers the block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A block the clipboard owns (valid until it is emptied or closed); null when the format is not
// there.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Ids from 0xC000, shared with the registered messages: one name (case ignored), one id.
UINT RegisterClipboardFormatW(LPCWSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR name, int capacity);
HWND GetOpenClipboardWindow();

// Accepting dropped files sets WS_EX_ACCEPTFILES; the binding posts WM_DROPFILES with a fresh
// HDROP for each drop.
void DragAcceptFiles(HWND window, BOOL accept);
// 0xFFFFFFFF: the number of files. A null buffer: the length of file `index` without its NUL.
// Else the name cut to the buffer with its NUL, its length copied. 0 for a bad block or index.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT capacity);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

namespace lumdex::user {

// A movable block with the DROPFILES list of the paths; null when it cannot be made.
HDROP makeDropFiles(const std::vector<std::u16string>& paths, POINT point, bool nonClient);
// The bytes of that list.
std::vector<BYTE> dropFilesBytes(const std::vector<std::u16string>& paths, POINT point,
                                 bool nonClient);
// The header and paths of a DROPFILES list held in `size` bytes (wide or narrow names); false for
// bytes that hold no list.
bool readDropFiles(const BYTE* bytes, std::size_t size, DROPFILES& header,
                   std::vector<std::u16string>& paths);

// A format set in a clipboard session: `name` is the registered format's name, empty for the
// standard formats.
struct ClipboardEntry {
  UINT format = 0;
  std::u16string name;
  std::vector<BYTE> data;
};

// The binding's desktop clipboard. Blocks are handed over as bytes.
class ClipboardHost {
public:
  virtual ~ClipboardHost() = default;
  virtual void clear() = 0;
  // What one session set, in the order it was set, added to what the clipboard holds.
  virtual void publish(const std::vector<ClipboardEntry>& entries) = 0;
  virtual bool hasData(UINT format, const std::u16string& name) = 0;
  virtual bool data(UINT format, const std::u16string& name, std::vector<BYTE>& data) = 0;
};
void setClipboardHost(ClipboardHost* host);

} // namespace lumdex::user
