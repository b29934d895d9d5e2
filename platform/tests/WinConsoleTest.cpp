/*
 * Points the process's standard output at a file, a pipe, /dev/null and a pseudo terminal in turn,
 * then checks what the standard handles report and accept. WriteConsoleW is expected to turn
 * UTF-16 into UTF-8 for a terminal and to fail elsewhere, while WriteStdHandle passes bytes
 * through unchanged.
 */
#include "platform/win32/console/WinConsole.h"

#include "platform/tests/TerminalFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty string, which then fails the comparison in the test.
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
  // Fetched once, before the redirections, so the type has to follow the descriptor's present
  // target.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  {
    char path[] = "/tmp/lumdex-console-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    {
      // The inner scope puts standard output back before the file is closed and removed.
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
    // dup2 gives standard output its own reference, so null can be closed before this redirection
    // ends.
    StdoutRedirect redirect(null);
    EXPECT_EQ(GetFileType(output), FILE_TYPE_CHAR);
    // A character device that is no terminal is no console.
    DWORD written = 1;
    // The count starts at 1, so the 0 below shows that the failed call cleared it.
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
    EXPECT_TRUE(
        WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  }
  // Counted in UTF-16 units, not bytes: 7 units here, while 11 bytes reach the terminal.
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
    // D6 D0 is not valid UTF-8, so any conversion on the way would change the file.
    EXPECT_TRUE(WriteStdHandle(GetStdHandle(STD_OUTPUT_HANDLE), "ab\xD6\xD0", 4, &written));
  }
  EXPECT_EQ(written, 4u);
  // The input handle takes neither kind of write.
  EXPECT_FALSE(WriteConsoleW(GetStdHandle(STD_INPUT_HANDLE), u"x", 1, &written, nullptr));
  EXPECT_FALSE(WriteStdHandle(GetStdHandle(STD_INPUT_HANDLE), "x", 1, &written));
  ::close(file);
  EXPECT_EQ(readFile(path), "ab\xD6\xD0");
  ::unlink(path);
}

} // namespace
