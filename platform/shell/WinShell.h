#pragma once
// Shell services: files, folders and links opened with the desktop's handlers (xdg-open), the
// program started again, file operations and paths shortened to fit a width. Nothing goes through
// a command shell.
//
// Test hook: with LUMDEX_SHELL_RECORD=<file> in the environment, ShellExecuteW and WinExec start
// nothing; each call that would start appends one UTF-8 line to the file instead: the call, the
// verb, the file or command, the parameters and the show command, separated by tabs (a tab, line
// break or backslash within a field written as \t, \n, \r or \\).

#include "platform/fonts/WinGdiTypes.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/module/WinModule.h"

inline constexpr int SE_ERR_NOASSOC = 31;

// Opens a file, folder or link as the desktop does (verb null or "open", letter case ignored):
// an http, https, mailto or file URL as given, or an existing file or folder as its absolute path
// (a relative one taken in `directory`, else in the current folder) goes to xdg-open, found on
// PATH, as its one argument, started on its own in `directory` when that is a folder. A value
// above 32 when started; SE_ERR_NOASSOC for another verb, a string that is neither such a URL nor
// a path (an empty one, a URL of another scheme), or when xdg-open cannot be started;
// ERROR_FILE_NOT_FOUND (2) when the path names nothing. The parameters and the show command are
// not used.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT show);

// Starts this program again: the command, text in the ANSI code page, must begin with the
// program's own path (GetModuleFileNameW, as converted to that code page) followed by its end or
// a blank; the rest, split at blanks, is its argument list. 33 when started, ERROR_FILE_NOT_FOUND
// (2) for a command naming another program or a start that fails. The show command is not used.
UINT WinExec(LPCSTR commandLine, UINT show);

// File operations.
inline constexpr UINT FO_MOVE = 1;
inline constexpr UINT FO_COPY = 2;
inline constexpr UINT FO_DELETE = 3;
inline constexpr UINT FO_RENAME = 4;

using FILEOP_FLAGS = WORD;
inline constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x1;
inline constexpr FILEOP_FLAGS FOF_SILENT = 0x4;
inline constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x8;
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x10;
inline constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x40;
inline constexpr FILEOP_FLAGS FOF_FILESONLY = 0x80;
inline constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x200;
inline constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x400;

inline constexpr DWORD ERROR_CANCELLED = 1223;

struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom; // paths, each ended by a NUL, and a final NUL
  LPCWSTR pTo;   // the same; null for FO_DELETE
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  void* hNameMappings;       // not used
  LPCWSTR lpszProgressTitle; // not used: there is no progress window
};
static_assert(sizeof(SHFILEOPSTRUCTW) == 56);

// Copies, moves, renames or deletes files and folders (folders with everything in them; links
// as links, never followed). Paths take "\" or "/"; a last part with * or ? stands for the
// matching names of its folder (letter case ignored; only files with FOF_FILESONLY).
// - The one destination is a folder when it is one, ends with a separator or receives several
//   sources (a missing one is made, asked first unless FOF_NOCONFIRMMKDIR); else it is the one
//   source's new name. FOF_MULTIDESTFILES pairs each source with its destination; FO_RENAME
//   always pairs them.
// - A copy is written under a temporary name beside its target and renamed into place, with the
//   source's permission bits and modification time: no partial file, no truncated one. A move is
//   a rename, across file systems a copy and then the source's removal.
// - A target that is the source itself (same file) is never opened: a copy takes the free name
//   "name - 副本.ext", then "name - 副本 (2).ext" …; a move or rename onto itself does nothing.
//   Another file of the target's name is replaced after the owner's question (Yes), skipped (No:
//   fAnyOperationsAborted), or the operation stops (Cancel: ERROR_CANCELLED and the flag);
//   FOF_NOCONFIRMATION replaces unasked, FOF_RENAMEONCOLLISION takes a free name. Folders of the
//   same name merge.
// - FO_DELETE asks first unless FOF_NOCONFIRMATION (No: ERROR_CANCELLED and the flag); with
//   FOF_ALLOWUNDO the items go to the desktop's trash, else they are removed.
// Answers 0, ERROR_FILE_NOT_FOUND for a missing source (nothing done), ERROR_INVALID_PARAMETER
// for no source, another operation, destinations that do not pair or a folder copied or moved
// into itself, or the error that ended the operation (shown to the owner unless FOF_NOERRORUI;
// the work done before it stays).
int SHFileOperationW(SHFILEOPSTRUCTW* operation);

// Shortens `path` in place so that its extent in the device context's font is at most `width`
// pixels: as many leading characters as fit, "...", the path's own separator and the file name;
// when even "..." with the separator and the name is too wide, the name's first characters and
// "...". The result is never longer than the path. FALSE for a null path or device context.
BOOL PathCompactPathW(HDC hdc, LPWSTR path, UINT width);
