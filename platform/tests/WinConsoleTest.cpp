#include "platform/win32/console/WinConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Points the process's standard output at another descriptor for the life of the scope.
class StdoutRedirect {
public:
  explicit StdoutRedirect(int fd) {
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
  }
  ~StdoutRedirect() {
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
  }
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;

private:
  int m_saved;
};

// A pseudo terminal in raw mode (no newline translation); the test writes to the terminal side
// and reads what arrives at the other.
class Terminal {
public:
  Terminal() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
      return;
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    termios mode;
    if (m_slave >= 0 && ::tcgetattr(m_slave, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(m_slave, TCSANOW, &mode);
    }
  }
  ~Terminal() {
    if (m_slave >= 0)
      ::close(m_slave);
    if (m_master >= 0)
      ::close(m_master);
  }
  bool available() const { return m_slave >= 0; }
  int slave() const { return m_slave; }

  std::string read() const {
    std::string text;
    pollfd ready{m_master, POLLIN, 0};
    while (::poll(&ready, 1, 200) > 0) {
      char buffer[256];
      const ssize_t got = ::read(m_master, buffer, sizeof buffer);
      if (got <= 0)
        break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

private:
  int m_master = -1;
  int m_slave = -1;
};

std::string readFile(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

TEST(Console, OnlyTheThreeStandardNumbersGiveHandles) {
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), INVALID_HANDLE_VALUE);
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(IsStdHandle(GetStdHandle(STD_INPUT_HANDLE)));
  EXPECT_FALSE(IsStdHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), FILE_TYPE_UNKNOWN);
}

TEST(Console, FileTypeFollowsWhatTheOutputIs) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  {
    char path[] = "/tmp/lumdex-console-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    {
      StdoutRedirect redirect(file);
      EXPECT_EQ(GetFileType(output), FILE_TYPE_DISK);
    }
    ::close(file);
    ::unlink(path);
  }
  {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
      StdoutRedirect redirect(pipeEnds[1]);
      EXPECT_EQ(GetFileType(output), FILE_TYPE_PIPE);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
  }
  {
    const int null = ::open("/dev/null", O_WRONLY);
    StdoutRedirect redirect(null);
    EXPECT_EQ(GetFileType(output), FILE_TYPE_CHAR);
    // A character device that is no terminal is no console.
    DWORD written = 1;
    EXPECT_FALSE(WriteConsoleW(output, u"x", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    ::close(null);
  }
}

TEST(Console, ConsoleWritesUtf8ToATerminal) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "no pseudo terminal";
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const std::u16string text = u"进度 50%\n";
  DWORD written = 0;
  {
    StdoutRedirect redirect(terminal.slave());
    EXPECT_EQ(GetFileType(output), FILE_TYPE_CHAR);
    EXPECT_TRUE(WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written,
                              nullptr));
  }
  EXPECT_EQ(written, text.size());
  EXPECT_EQ(terminal.read(), "\xE8\xBF\x9B\xE5\xBA\xA6 50%\n");
}

TEST(Console, StandardHandlesTakeBytesAsTheyAre) {
  char path[] = "/tmp/lumdex-console-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  DWORD written = 0;
  {
    StdoutRedirect redirect(file);
    EXPECT_TRUE(WriteStdHandle(GetStdHandle(STD_OUTPUT_HANDLE), "ab\xD6\xD0", 4, &written));
  }
  EXPECT_EQ(written, 4u);
  EXPECT_FALSE(WriteConsoleW(GetStdHandle(STD_INPUT_HANDLE), u"x", 1, &written, nullptr));
  EXPECT_FALSE(WriteStdHandle(GetStdHandle(STD_INPUT_HANDLE), "x", 1, &written));
  ::close(file);
  EXPECT_EQ(readFile(path), "ab\xD6\xD0");
  ::unlink(path);
}

} // namespace
