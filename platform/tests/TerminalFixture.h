#pragma once
// Test helpers for console output: standard output redirected for a scope, and a pseudo terminal
// to print to and read back.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool available() const { return m_slave >= 0; }
  int slave() const { return m_slave; }

  // Everything that arrives until the terminal has been quiet for 200 ms.
  std::string read() const {
    std::string text;
    pollfd ready{m_master, POLLIN, 0};
    while (::poll(&ready, 1, 200) > 0) {
      char buffer[512];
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
