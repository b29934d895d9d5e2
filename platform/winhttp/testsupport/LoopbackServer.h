#pragma once
// HTTP servers of the tests on 127.0.0.1, on a port the system picks. Each connection reads one
// request (its head and a body of Content-Length bytes), records it and answers with the next
// scripted reply, then closes. A server serves a bounded number of connections and stops in its
// destructor, also while a reply waits or stays silent. Used as a proxy, it records the
// absolute-form request line and answers itself: nothing is forwarded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumdex::winhttp::test {

struct Reply {
  std::string bytes;          // written as they stand
  int delayMs = 0;            // wait before answering
  std::size_t pieceSize = 0;  // written in pieces of this size (0: at once), a pause between
  bool silent = false;        // never answers; the connection stays open until the server stops
  bool beforeRequest = false; // answers at once, without reading the request
  bool closeAtOnce = false;   // closes after the reply without reading what the client still sends
  // Only a TLS handshake with a new self-signed certificate for 127.0.0.1, whose outcome
  // tlsOutcomes() records; no HTTP follows.
  bool tlsHandshake = false;
};

// "HTTP/1.1 <status> <reason>", the headers, Content-Length (unless chunked or given), Connection:
// close, then the body; chunked: the body in chunks of `chunkSize`.
std::string response(int status, const std::vector<std::string>& headers, const std::string& body,
                     std::size_t chunkSize = 0);
// `bytes` bytes of a repeating pattern ("0123456789abcdef…").
std::string patternBody(std::size_t bytes);
// A loopback port that nothing listens on.
int closedPort();
// The server side of a TLS handshake on `socket`: "accepted" or OpenSSL's reason for the failure.
std::string acceptTls(int socket);

class LoopbackServer {
public:
  // Connection i gets replies[min(i, size - 1)]; at most `connections` are served (0: one a reply).
  explicit LoopbackServer(std::vector<Reply> replies, std::size_t connections = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "/") const;
  // The heads of the requests received so far (request line and headers, CR LF kept).
  std::vector<std::string> requests() const;
  // The request lines alone.
  std::vector<std::string> requestLines() const;
  // Of each TLS handshake: "accepted", or OpenSSL's reason for its failure; waits for the
  // outcomes of handshakes under way.
  std::vector<std::string> tlsOutcomes() const;

private:
  struct State;
  std::unique_ptr<State> m_state;
};

} // namespace lumdex::winhttp::test
