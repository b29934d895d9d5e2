/*
 * Plays scripted replies to HTTP clients from one background thread, which serves connections
 * strictly one after another. The constructor listens before it starts the thread, so clients can
 * connect as soon as it returns. For each connection the thread reads and records the request,
 * then writes the reply or runs a TLS handshake instead. Recorded requests and outcomes are shared
 * with the test under a mutex. The destructor signals an eventfd that the thread's poll calls
 * watch, then joins the thread.
 */
#include "platform/winhttp/testsupport/LoopbackServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumdex::winhttp::test {

namespace {

// Binds to port 0 so the system chooses a free port, then reads the choice back with getsockname.
// The backlog of 16 holds clients that connect while the thread is busy with an earlier one.
// `port` is written only on success.
int listeningSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return fd;
}

} // namespace

std::string response(int status, const std::vector<std::string>& headers, const std::string& body,
                     std::size_t chunkSize) {
  std::string text =
      "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Status") + "\r\n";
  bool hasLength = false;
  for (const std::string& header : headers) {
    text += header + "\r\n";
    // The match is exact in letter case and anchored at the start of the header. A length given
    // this way goes out unchanged, even when it differs from the body's real size.
    hasLength = hasLength || header.rfind("Content-Length:", 0) == 0;
  }
  if (chunkSize > 0)
    text += "Transfer-Encoding: chunked\r\n";
  else if (!hasLength)
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "Connection: close\r\n\r\n";
  if (chunkSize == 0)
    return text + body;
  char size[32];
  // Ten bytes with a chunk size of 4 become chunks of 4, 4 and 2, each led by its size in
  // hexadecimal. An empty body skips the loop and sends only the closing zero chunk.
  for (std::size_t at = 0; at < body.size(); at += chunkSize) {
    const std::size_t count = std::min(chunkSize, body.size() - at);
    std::snprintf(size, sizeof(size), "%zx\r\n", count);
    text += size + body.substr(at, count) + "\r\n";
  }
  return text + "0\r\n\r\n";
}

std::string patternBody(std::size_t bytes) {
  static const char pattern[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string body(bytes, ' ');
  // sizeof counts the terminating zero, so the period is 37 - 1 = 36 and byte 36 is '0' again.
  for (std::size_t i = 0; i < bytes; ++i)
    body[i] = pattern[i % (sizeof(pattern) - 1)];
  return body;
}

// Has the system pick a free port, then closes the listener at once and keeps only the number.
int closedPort() {
  int port = 0;
  close(listeningSocket(port));
  return port;
}

// The thread holds a plain pointer to this, so it must be joined before the state is destroyed.
// The mutex guards `requests`, `tlsOutcomes` and `tlsBegun`; the replies, connection limit, port
// and eventfd stay unchanged while the thread runs.
struct LoopbackServer::State {
  std::vector<Reply> replies;
  std::size_t connections = 0;
  int listener = -1;
  int stop = -1; // an eventfd, readable once the server stops
  int port = 0;
  mutable std::mutex mutex;
  std::vector<std::string> requests;
  std::vector<std::string> tlsOutcomes;
  std::size_t tlsBegun = 0; // handshakes begun; each ends in an outcome
  mutable std::condition_variable tlsEnded;
  std::thread thread;

  // Waits for `fd` to become readable or the server to stop; whether `fd` is readable.
  bool waitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
      return false;
    // A stop wins over data waiting on `fd`. Hang-ups and errors count as readable, so that the
    // caller's next recv meets and reports them.
    return (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
  }
  // Looks without waiting. Nothing reads the eventfd, so once signalled it stays readable for
  // every later check.
  bool stopped() const {
    pollfd fd{stop, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
  }
  // Sleeps `ms` or until the server stops; false when it stopped.
  bool pause(int ms) const {
    pollfd fd{stop, POLLIN, 0};
    return poll(&fd, 1, ms) == 0;
  }

  // The request's head and body; empty when the client closed before its head ended.
  std::string readRequest(int client) const {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    while (true) {
      if (headEnd == std::string::npos) {
        headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          std::string lower = data.substr(0, headEnd);
          std::transform(lower.begin(), lower.end(), lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          // The head is lowered first because header names ignore case. The 17 skips
          // "\r\ncontent-length:", and strtoul skips the blank after it. With the head ending at
          // 60 and a length of 5, `wanted` is 60 + 4 + 5 = 69.
          const std::size_t at = lower.find("\r\ncontent-length:");
          const std::size_t body =
              at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
          wanted = headEnd + 4 + body;
        }
      }
      // The body is waited for but dropped: the result is the head with its blank line.
      if (headEnd != std::string::npos && data.size() >= wanted)
        return data.substr(0, headEnd + 4);
      if (!waitReadable(client, -1))
        return {};
      const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0)
        return {};
      data.append(buffer, static_cast<std::size_t>(got));
    }
  }

  void write(int client, const Reply& reply) const {
    // Ten bytes in pieces of 4 go out as 4, 4 and 2, with 5 ms after each. Size 0 sends everything
    // as one piece.
    const std::size_t piece = reply.pieceSize ? reply.pieceSize : reply.bytes.size();
    for (std::size_t at = 0; at < reply.bytes.size(); at += piece) {
      const std::size_t count = std::min(piece, reply.bytes.size() - at);
      std::size_t done = 0;
      while (done < count) {
        const ssize_t sent =
            send(client, reply.bytes.data() + at + done, count - done, MSG_NOSIGNAL);
        if (sent <= 0)
          return; // the client went away
        done += static_cast<std::size_t>(sent);
      }
      if (reply.pieceSize && !pause(5))
        return;
    }
  }

  void serve(int client, const Reply& reply) {
    if (reply.tlsHandshake) {
      {
        // Counted before the handshake starts, so that tlsOutcomes() knows an outcome is still
        // due. The lock is released during the handshake, which would otherwise block the test's
        // own calls.
        std::lock_guard lock(mutex);
        ++tlsBegun;
      }
      std::string outcome = acceptTls(client);
      std::lock_guard lock(mutex);
      tlsOutcomes.push_back(std::move(outcome));
      tlsEnded.notify_all();
      return;
    }
    // The request is recorded before the reply is written, so a client that holds the reply finds
    // its request in requests(). An incomplete request is neither recorded nor answered.
    if (!reply.beforeRequest) {
      std::string request = readRequest(client);
      if (request.empty())
        return;
      std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
    }
    if (reply.silent) {
      waitReadable(stop, -1);
      return;
    }
    if (reply.delayMs > 0 && !pause(reply.delayMs))
      return;
    write(client, reply);
    if (reply.closeAtOnce)
      return;
    // Tells the client the reply is over while this side can still receive. Closing with unread
    // input can make TCP reset the connection and lose reply bytes, so input is drained until the
    // client closes, stays quiet for a second or the server stops.
    shutdown(client, SHUT_WR);
    // Lets the client read everything before the socket closes under it.
    char buffer[256];
    while (waitReadable(client, 1000) && recv(client, buffer, sizeof(buffer), 0) > 0) {
    }
  }

  void run() {
    // OpenSSL writes to the socket with write(): a client that went away must not end the test
    // program through this thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (std::size_t served = 0; served < connections && !stopped(); ++served) {
      if (!waitReadable(listener, -1))
        break;
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      // Two replies and five connections use replies 0, 1, 1, 1, 1. The constructor rejects an
      // empty list, which keeps size() - 1 from wrapping.
      serve(client, replies[std::min(served, replies.size() - 1)]);
      close(client);
    }
    // Further connections are refused.
    close(listener);
    listener = -1;
  }
};

LoopbackServer::LoopbackServer(std::vector<Reply> replies, std::size_t connections)
    : m_state(std::make_unique<State>()) {
  if (replies.empty())
    throw std::invalid_argument("a server needs a reply");
  // The count is taken before the move below empties `replies`.
  m_state->connections = connections ? connections : replies.size();
  m_state->replies = std::move(replies);
  m_state->listener = listeningSocket(m_state->port);
  m_state->stop = eventfd(0, EFD_CLOEXEC);
  // Started last, because run() uses all the members set above.
  m_state->thread = std::thread([state = m_state.get()] { state->run(); });
}

// The write wakes a waiting thread. The eventfd may close only after the join, since the thread
// polls it until it ends.
LoopbackServer::~LoopbackServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_state->stop, &one, sizeof(one));
  m_state->thread.join();
  close(m_state->stop);
}

int LoopbackServer::port() const {
  return m_state->port;
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_state->port) + path;
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->requests;
}

std::vector<std::string> LoopbackServer::tlsOutcomes() const {
  // Returns at once when no handshake is open. After 30 seconds it returns the outcomes recorded
  // so far.
  std::unique_lock lock(m_state->mutex);
  // The client may know the handshake failed before the server has recorded why.
  m_state->tlsEnded.wait_for(lock, std::chrono::seconds(30), [state = m_state.get()] {
    return state->tlsOutcomes.size() >= state->tlsBegun;
  });
  return m_state->tlsOutcomes;
}

std::vector<std::string> LoopbackServer::requestLines() const {
  std::vector<std::string> lines;
  for (const std::string& request : requests())
    lines.push_back(request.substr(0, request.find("\r\n")));
  return lines;
}

} // namespace lumdex::winhttp::test
