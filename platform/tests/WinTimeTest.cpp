/*
 * Checks the Win32-style time calls, the wide C time functions and the thread ids against fixed
 * expected values. Tests that depend on local time set TZ through the shared fixture, which puts
 * the process's own zone back afterwards so that no rule leaks into the next test. File times are
 * compared as single 64-bit tick counts, and wide text is narrowed first so that it can be held
 * against plain literals.
 */
#include "platform/win32/time/WinTime.h"
#include "platform/win32/time/WinThreadId.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::uint64_t ticksOf(const FILETIME& fileTime) {
  return (std::uint64_t(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

FILETIME fileTimeOf(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A null pointer gives an empty string, so a failed call shows as a mismatch and not as a crash.
// Dropping the high byte is exact for the ASCII text expected here.
std::string narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

// Fixes the process's time zone for one test and restores it after.
class WinTime : public ::testing::Test {
protected:
  void SetUp() override {
    // Copied, because a later setenv can invalidate the pointer getenv returned. An empty optional
    // means TZ was not set at all, which differs from an empty value.
    if (const char* current = std::getenv("TZ"))
      m_savedTz = current;
  }
  void TearDown() override {
    if (m_savedTz)
      setenv("TZ", m_savedTz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void useZone(const char* rule) {
    setenv("TZ", rule, 1);
    tzset();
  }

private:
  std::optional<std::string> m_savedTz;
};

// POSIX counts offsets westward, so CET-1 is UTC+1. Summer time runs from the last Sunday of
// March, 02:00, to the last Sunday of October, 03:00.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr std::uint64_t kTicksPerSecond = 10000000;
// 1 January 1970 in file-time ticks.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000;

TEST_F(WinTime, SystemAndFileTimesRoundTrip) {
  struct Row {
    SYSTEMTIME fields;
    std::uint64_t ticks;
  };
  // The third field is the day of the week from Sunday as 0, so Tuesday 29 February 2000 carries
  // 2.
  const Row rows[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, kUnixEpochTicks},
      {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fields.wYear);
    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&row.fields, &fileTime));
    EXPECT_EQ(ticksOf(fileTime), row.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    // Comparing the bytes also covers the day of the week, which has to be worked out from the
    // ticks alone.
    EXPECT_EQ(std::memcmp(&back, &row.fields, sizeof back), 0);
  }
}

TEST_F(WinTime, InvalidFieldsFail) {
  const SYSTEMTIME rows[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0},   {2000, 13, 0, 1, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 1, 0, 1, 24, 0, 0, 0},   {2000, 1, 0, 1, 0, 60, 0, 0},
      {2000, 1, 0, 1, 0, 0, 60, 0},  {2000, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& row : rows) {
    SCOPED_TRACE(row.wYear);
    FILETIME fileTime{1, 2};
    // Clears the code left by the row before, so the one read below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&row, &fileTime));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  const FILETIME tooLarge = fileTimeOf(std::uint64_t(1) << 63);
  SYSTEMTIME fields{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &fields));
}

TEST_F(WinTime, LocalConversionUsesTheDatesOwnRule) {
  useZone(kCentralEurope);
  struct Row {
    std::uint64_t universalSeconds; // since 1970
    std::int64_t offsetSeconds;
  };
  const Row rows[] = {
      {1579089600, 3600}, // 15 January 2020 12:00 UTC
      {1594814400, 7200}, // 15 July 2020 12:00 UTC
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.universalSeconds);
    // The 5 extra ticks, half a microsecond, show that the shift keeps what lies below a whole
    // second.
    const FILETIME universal =
        fileTimeOf(kUnixEpochTicks + row.universalSeconds * kTicksPerSecond + 5);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&universal, &local));
    EXPECT_EQ(ticksOf(local), ticksOf(universal) + row.offsetSeconds * kTicksPerSecond);
    FILETIME back{};
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(ticksOf(back), ticksOf(universal));
  }
  // 29 March 2020 02:30 does not exist locally: the standard offset applies (01:30 UTC).
  const std::uint64_t gapLocal = 1585449000; // 2020-03-29 02:30 as if UTC
  const FILETIME local = fileTimeOf(kUnixEpochTicks + gapLocal * kTicksPerSecond);
  FILETIME universal{};
  // Summer time starts at 01:00 UTC, so 01:30 UTC converts forward to 03:30. A time in the gap
  // cannot round-trip, and just this direction is tested.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &universal));
  EXPECT_EQ(ticksOf(universal), ticksOf(local) - 3600 * kTicksPerSecond);
  // Shifting below 1601 fails.
  const FILETIME first = fileTimeOf(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&first, &universal));
}

TEST_F(WinTime, MkTime64KeepsTheWindowsRange) {
  useZone("UTC0");
  struct tm fields {};
  fields.tm_year = 80;
  fields.tm_mon = 0;
  fields.tm_mday = 32; // normalised to 1 February
  fields.tm_hour = 1;
  // 1 January 1980 is 315532800; 31 days add 2678400 and the hour adds 3600, which gives
  // 318214800.
  EXPECT_EQ(_mktime64(&fields), 318214800);
  EXPECT_EQ(fields.tm_mon, 1);
  EXPECT_EQ(fields.tm_mday, 1);
  EXPECT_EQ(fields.tm_wday, 5);

  struct tm early {};
  early.tm_year = 69;
  early.tm_mday = 31;
  early.tm_mon = 11;
  // 31 December 1969 was a Wednesday, so a normalised struct would hold 3 in tm_wday and not the 0
  // checked below.
  EXPECT_EQ(_mktime64(&early), -1);
  EXPECT_EQ(early.tm_wday, 0); // untouched
  struct tm late {};
  late.tm_year = 1101;
  late.tm_mday = 1;
  EXPECT_EQ(_mktime64(&late), -1);
}

TEST_F(WinTime, CtimeTextHasTheWindowsLayout) {
  useZone("UTC0");
  const std::int64_t time = 315626635; // 2 January 1980 02:03:55
  EXPECT_EQ(narrow(_wctime64(&time)), "Wed Jan 02 02:03:55 1980\n");
  const std::int64_t negative = -1;
  EXPECT_EQ(_wctime64(&negative), nullptr);
  // Midnight on 1 January 3001 UTC, the first second past the range.
  const std::int64_t beyond = 32535216000;
  EXPECT_EQ(_wctime64(&beyond), nullptr);
}

TEST_F(WinTime, WcsftimeConversions) {
  useZone("UTC0");
  struct tm fields {};
  fields.tm_year = 95;
  fields.tm_mon = 2;
  fields.tm_mday = 4;
  fields.tm_hour = 0;
  fields.tm_min = 41;
  fields.tm_sec = 9;
  fields.tm_wday = 6;
  fields.tm_yday = 62;
  struct Row {
    const WCHAR* format;
    const char* expected;
  };
  // A '#' drops leading zeros, or picks the long date for %c and %x. Hour 0 reads as 12 AM, and
  // day 62, counted from 0, prints as 063.
  const Row rows[] = {
      {u"%a %A %b %B %h", "Sat Saturday Mar March Mar"},
      {u"%c", "03/04/95 00:41:09"},
      {u"%#c", "Saturday, March 4, 1995 00:41:09"},
      {u"%x|%#x|%X", "03/04/95|Saturday, March 4, 1995|00:41:09"},
      {u"%d %#d %e %j %#j %m %y %Y %C", "04 4  4 063 63 03 95 1995 19"},
      {u"%H %I %p %M %S %#H", "00 12 AM 41 09 0"},
      {u"%D %F %R %T %r", "03/04/95 1995-03-04 00:41 00:41:09 12:41:09 AM"},
      {u"%u %w %U %W %V %G %g", "6 6 09 09 09 1995 95"},
      {u"%n%t%%", "\n\t%"},
      {u"%z %Z", "+0000 UTC"},
      {u"%Ey %Od", "95 04"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    WCHAR buffer[128];
    const std::size_t length = wcsftime(buffer, 128, row.format, &fields);
    EXPECT_EQ(narrow(buffer), row.expected);
    EXPECT_EQ(length, std::strlen(row.expected));
  }
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  // "1995" fills all four units and leaves no room for the NUL, so the call answers 0 and empties
  // the buffer.
  EXPECT_EQ(wcsftime(small, 4, u"%Y", &fields), 0u);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(wcsftime(small, 4, u"%Q", &fields), 0u);
  struct tm bad = fields;
  bad.tm_mon = 12;
  EXPECT_EQ(wcsftime(small, 4, u"%b", &bad), 0u);
}

TEST_F(WinTime, LocalClockAndThreadIds) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2024);
  EXPECT_LE(now.wMilliseconds, 999);
  const DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(mine, GetCurrentThreadId());
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
  // A fork's child, whose thread is another, has the kernel's id of that thread.
  const pid_t child = fork();
  if (child == 0) {
    // fork copies the parent's memory, so an id remembered there would come back equal to `mine`
    // and fail the test.
    const DWORD own = GetCurrentThreadId();
    _exit(own != mine && own == static_cast<DWORD>(gettid()) ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
