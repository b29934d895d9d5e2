// Opening files, folders and links with the desktop's handlers; the program's restart.

#include "platform/shell/WinShell.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/text/WinText.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What ShellExecuteW answers for a start.
constexpr std::intptr_t kStarted = 42;
constexpr UINT kWinExecStarted = 33;

HINSTANCE answer(std::intptr_t value) {
  return reinterpret_cast<HINSTANCE>(value);
}

char16_t lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i]))
      return false;
  return true;
}

// The scheme of a URL ("http" of "http://…"), empty when the text has none. One letter before the
// colon is a drive, not a scheme.
std::u16string_view schemeOf(std::u16string_view text) {
  const std::size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos || colon < 2)
    return {};
  auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!letter(text[0]))
    return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char16_t c = text[i];
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
      return {};
  }
  return text.substr(0, colon);
}

bool openableScheme(std::u16string_view scheme) {
  for (std::u16string_view known : {u"http", u"https", u"mailto", u"file"})
    if (equalNoCase(scheme, known))
      return true;
  return false;
}

bool absolutePath(std::u16string_view path) {
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\');
}

std::u16string currentFolder() {
  std::string path(256, '\0');
  while (!::getcwd(path.data(), path.size())) {
    if (errno != ERANGE)
      return u"/";
    path.resize(path.size() * 2);
  }
  path.resize(std::char_traits<char>::length(path.c_str()));
  return lumdex::utf16FromSystemName(path);
}

// `path` made absolute against `folder` (itself made absolute against the current folder).
std::u16string absoluteOf(std::u16string_view path, std::u16string_view folder) {
  if (absolutePath(path))
    return std::u16string(path);
  std::u16string base = folder.empty() ? currentFolder() : std::u16string(folder);
  if (!absolutePath(base))
    base = currentFolder() + u"/" + base;
  return base + u"/" + std::u16string(path);
}

bool exists(const std::string& path, bool* folder = nullptr) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return false;
  if (folder)
    *folder = S_ISDIR(status.st_mode);
  return true;
}

std::string utf8Of(LPCWSTR text) {
  return text ? lumdex::utf8FromUtf16(text) : std::string();
}

// Appends a line for the call to the file LUMDEX_SHELL_RECORD names; false when it names none.
bool recorded(std::initializer_list<std::string_view> fields) {
  const char* file = std::getenv("LUMDEX_SHELL_RECORD");
  if (!file || !*file)
    return false;
  std::string line;
  for (std::string_view field : fields) {
    if (!line.empty())
      line += '\t';
    for (char c : field) {
      switch (c) {
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\\':
        line += "\\\\";
        break;
      default:
        line += c;
      }
    }
  }
  line += '\n';
  // One write of the whole line, so lines of concurrent calls do not mix.
  const int descriptor = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(descriptor, line.data(), line.size());
    ::close(descriptor);
  }
  return true;
}

// Starts the program with the arguments, detached, in `folder` (empty: the current one).
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder) {
  QStringList list;
  for (const std::string& argument : arguments)
    list << QFile::decodeName(QByteArray::fromStdString(argument));
  return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(program)), list,
                                 folder.empty() ? QString() : QFile::decodeName(folder.c_str()));
}

// Starts the desktop's opener on one argument, detached; false when it could not start or ended
// within its first second with a failure (nothing on the desktop opens the target: a link without
// a browser). An opener still running then is left to run. Between fork and exec only calls safe
// in a child of a threaded process are made.
bool startOpener(const std::string& program, const std::string& argument,
                 const std::string& folder) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0)
    return false;
  std::vector<char*> arguments{const_cast<char*>(program.c_str()),
                               const_cast<char*>(argument.c_str()), nullptr};
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return false;
  }
  if (middle == 0) {
    // The middle process: starts the opener, tells how it began and leaves it to the system.
    const pid_t opener = ::fork();
    if (opener == 0) {
      ::setsid();
      if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        ::_exit(127);
      ::execv(program.c_str(), arguments.data());
      ::_exit(127);
    }
    char started = opener > 0 ? 1 : 0;
    for (int tick = 0; started && tick < 100; ++tick) {
      int status = 0;
      if (::waitpid(opener, &status, WNOHANG) == opener) {
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        break;
      }
      const timespec pause{0, 10'000'000};
      ::nanosleep(&pause, nullptr);
    }
    while (::write(channel[1], &started, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  char started = 0;
  while (::read(channel[0], &started, 1) < 0 && errno == EINTR) {
  }
  ::close(channel[0]);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return started != 0;
}

std::u16string modulePath() {
  std::u16string path(1024, u'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Text between UTF-16 and the ANSI code page; false when it cannot be converted.
bool toAnsi(const std::u16string& text, std::string& narrow) {
  if (text.empty()) {
    narrow.clear();
    return true;
  }
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return false;
  narrow.assign(static_cast<std::size_t>(size), '\0');
  return WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                             size, nullptr, nullptr) == size;
}

bool fromAnsi(std::string_view narrow, std::u16string& text) {
  text.clear();
  if (narrow.empty())
    return true;
  const int size =
      MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  if (size <= 0)
    return false;
  text.assign(static_cast<std::size_t>(size), u'\0');
  return MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), text.data(),
                             size) == size;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show) {
  if (verb && *verb && !equalNoCase(verb, u"open"))
    return answer(SE_ERR_NOASSOC);
  if (!file || !*file)
    return answer(SE_ERR_NOASSOC);
  const std::u16string_view name(file);
  const std::u16string_view folder = directory ? directory : u"";
  std::string argument;
  if (openableScheme(schemeOf(name))) {
    argument = lumdex::utf8FromUtf16(name);
  } else {
    // An absolute path: never taken for an option of the opener.
    const std::u16string path = absoluteOf(name, folder);
    argument = lumdex::systemPathForReading(path.c_str(), false);
    if (!exists(argument))
      return answer(schemeOf(name).empty() ? ERROR_FILE_NOT_FOUND : SE_ERR_NOASSOC);
  }
  if (recorded({"ShellExecuteW", utf8Of(verb), argument, utf8Of(parameters), std::to_string(show)}))
    return answer(kStarted);
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty())
    return answer(SE_ERR_NOASSOC);
  std::string workingFolder;
  bool isFolder = false;
  if (!folder.empty()) {
    workingFolder = lumdex::systemPathForReading(absoluteOf(folder, u"").c_str(), false);
    if (!exists(workingFolder, &isFolder) || !isFolder)
      workingFolder.clear();
  }
  if (!startOpener(QFile::encodeName(opener).toStdString(), argument, workingFolder))
    return answer(SE_ERR_NOASSOC);
  return answer(kStarted);
}

UINT WinExec(LPCSTR commandLine, UINT show) {
  if (!commandLine)
    return ERROR_FILE_NOT_FOUND;
  const std::u16string self = modulePath();
  std::string selfAnsi;
  const std::string_view command(commandLine);
  // The path as the caller converted it, then its end or a blank.
  if (self.empty() || !toAnsi(self, selfAnsi) || !command.starts_with(selfAnsi) ||
      (command.size() > selfAnsi.size() && !blank(command[selfAnsi.size()])))
    return ERROR_FILE_NOT_FOUND;
  std::u16string rest;
  if (!fromAnsi(command.substr(selfAnsi.size()), rest))
    return ERROR_FILE_NOT_FOUND;
  const std::string restUtf8 = lumdex::utf8FromUtf16(rest);
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < restUtf8.size()) {
    while (at < restUtf8.size() && blank(restUtf8[at]))
      ++at;
    std::size_t end = at;
    while (end < restUtf8.size() && !blank(restUtf8[end]))
      ++end;
    if (end > at)
      arguments.emplace_back(restUtf8.substr(at, end - at));
    at = end;
  }
  const std::string program = lumdex::systemNameFromUtf16(self.c_str());
  if (recorded({"WinExec", "", program + restUtf8, "", std::to_string(show)}))
    return kWinExecStarted;
  return startDetached(program, arguments, {}) ? kWinExecStarted : ERROR_FILE_NOT_FOUND;
}
