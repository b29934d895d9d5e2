// lumdex-render FILE OUT.png [--size WxH]: draws a drawing's model space with the GDI bitmap
// device and writes the picture as a 24-bit PNG (800 × 600 by default).

#include "graphics/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool parseSize(const char* text, OdUInt32& width, OdUInt32& height) {
  unsigned w = 0;
  unsigned h = 0;
  char tail = 0;
  if (std::sscanf(text, "%ux%u%c", &w, &h, &tail) != 2 || w == 0 || h == 0 || w > 0x7FFF ||
      h > 0x7FFF)
    return false;
  width = w;
  height = h;
  return true;
}

} // namespace

int main(int argc, char** argv) {
  OdUInt32 width = 800;
  OdUInt32 height = 600;
  const bool sized = argc == 5 && std::strcmp(argv[3], "--size") == 0;
  if ((argc != 3 && !sized) || (sized && !parseSize(argv[4], width, height))) {
    std::fprintf(stderr, "usage: lumdex-render FILE OUT.png [--size WxH]\n");
    return 2;
  }
  int status = 0;
  ExRenderEngineScope engine;
  try {
    exRenderDrawingToPng(OdString(OdAnsiString(argv[1])), argv[2], width, height);
  } catch (const OdError& error) {
    std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                 error.description().ansiChars());
    status = 1;
  }
  return status;
}
