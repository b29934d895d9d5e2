// The update host of the end-to-end test on 127.0.0.1: answers every request with the given file
// (UTF-8 text), prints its port, and when its standard input closes prints the request lines it
// took, one a line, and ends.
//   lumdex_e2e_update_server <file>

#include "platform/winhttp/testsupport/LoopbackServer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

using lumdex::winhttp::test::LoopbackServer;
using lumdex::winhttp::test::Reply;
using lumdex::winhttp::test::response;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream body;
  body << file.rdbuf();
  // Enough connections for a few starts of the program.
  LoopbackServer server(
      {Reply{response(200, {"Content-Type: text/plain; charset=utf-8"}, body.str())}}, 8);
  std::printf("%d\n", server.port());
  std::fflush(stdout);
  char unit = 0;
  while (::read(0, &unit, 1) > 0) {
  }
  for (const std::string& line : server.requestLines())
    std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}
