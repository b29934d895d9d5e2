// A program for the restart tests. "<helper> restart <file>" starts itself again through WinExec
// with "written <file> -r" and exits with 0 when WinExec answered 33; "<helper> written <file> …"
// writes its arguments after "written", one a line, to a new file renamed to <file>.

#include "platform/shell/WinShell.h"

#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/text/WinText.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "written") {
    const std::string file = argv[2];
    {
      std::ofstream out(file + ".part");
      for (int i = 2; i < argc; ++i)
        out << argv[i] << '\n';
    }
    return std::rename((file + ".part").c_str(), file.c_str()) == 0 ? 0 : 1;
  }
  if (mode == "restart" && argc == 3) {
    WCHAR self[4096];
    if (GetModuleFileNameW(nullptr, self, 4096) == 0)
      return 1;
    // The command as the options dialog builds it: the path in the ANSI code page, not quoted.
    char narrow[8192];
    if (WideCharToMultiByte(CP_ACP, 0, self, -1, narrow, sizeof narrow, nullptr, nullptr) == 0)
      return 1;
    const std::string command = std::string(narrow) + " written " + argv[2] + " -r";
    return WinExec(command.c_str(), SW_SHOW) == 33 ? 0 : 1;
  }
  return 2;
}
