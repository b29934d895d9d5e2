#pragma once
// Shell services: files, folders and links opened with the desktop's handlers (xdg-open), and the
// program started again. Nothing goes through a command shell.
//
// Test hook: with LUMDEX_SHELL_RECORD=<file> in the environment, ShellExecuteW and WinExec start
// nothing; each call that would start appends one UTF-8 line to the file instead: the call, the
// verb, the file or command, the parameters and the show command, separated by tabs (a tab, line
// break or backslash within a field written as \t, \n, \r or \\).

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
