// lumdex-render FILE OUT.png [--size WxH] [--layout NAME] [--cache] [--recover] [--device NAME]
// [--view DX,DY,DZ] [--render-mode N]: draws a drawing's model space, or the named layout, with
// the bitmap device of a display module ("WinGDI.txv" by default, or "WinDirectX.txv") and writes
// the picture as a 24-bit PNG (800 × 600 by default). It draws through the graphics model's cache
// (--cache, the default), whose regeneration runs on the threads of the "ThreadPool" module and
// whose first pass gives the extents the picture is fitted to; once the picture is written the
// process ends without taking the drawing and its cache apart. --recover reads the drawing in
// recover mode and prints the recover's and the audit's lines on standard error; --view looks along
// -(DX, DY, DZ) with the z axis up, fitted to the extents (the top view by default); --render-mode
// sets every view's render mode (0 to 6). As the viewer, it reads dynamic blocks with
// "TD_DynBlocks" loaded. The warnings of the read and of the drawing go to standard error as
// "warning: " lines. Names on the command line are UTF-8 under every locale, and so is what the
// tool prints.

#include "display/devices/tools/ExDrawingRenderer.h"

#include "database/core/values/OdDbAuditInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdUtf8Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

bool parseDirection(const char* text, OdGeVector3d& direction) {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  char tail = 0;
  if (std::sscanf(text, "%lf,%lf,%lf%c", &x, &y, &z, &tail) != 3 || !std::isfinite(x) ||
      !std::isfinite(y) || !std::isfinite(z) || (x == 0.0 && y == 0.0 && z == 0.0))
    return false;
  direction.set(x, y, z);
  return true;
}

bool parseRenderMode(const char* text, OdInt32& mode) {
  int value = -1;
  char tail = 0;
  if (std::sscanf(text, "%d%c", &value, &tail) != 1 || value < 0 || value > 6)
    return false;
  mode = value;
  return true;
}

// The recover's and the audit's lines, on standard error.
class PrintedAuditInfo : public OdDbAuditInfo {
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    std::fprintf(stderr, "recover: %s | %s | %s | %s\n", odrxUtf8FromString(name).c_str(),
                 odrxUtf8FromString(value).c_str(), odrxUtf8FromString(validation).c_str(),
                 odrxUtf8FromString(defaultValue).c_str());
  }
  void printInfo(const OdString& text) override {
    std::fprintf(stderr, "recover: %s\n", odrxUtf8FromString(text).c_str());
  }
};

} // namespace

int main(int argc, char** argv) {
  OdUInt32 width = 800;
  OdUInt32 height = 600;
  OdString layout;
  bool cache = true;
  bool recover = false;
  ExRenderSettings settings;
  settings.printWarnings = true;
  bool usable = argc >= 3;
  for (int i = 3; usable && i < argc; ++i) {
    if (std::strcmp(argv[i], "--cache") == 0)
      cache = true;
    else if (std::strcmp(argv[i], "--recover") == 0)
      recover = true;
    else if (i + 1 == argc)
      usable = false;
    else if (std::strcmp(argv[i], "--size") == 0)
      usable = parseSize(argv[++i], width, height);
    else if (std::strcmp(argv[i], "--layout") == 0 && argv[i + 1][0] != 0)
      layout = odrxStringFromUtf8(argv[++i]);
    else if (std::strcmp(argv[i], "--device") == 0 && argv[i + 1][0] != 0)
      settings.deviceModule = odrxStringFromUtf8(argv[++i]);
    else if (std::strcmp(argv[i], "--view") == 0)
      usable = settings.hasDirection = parseDirection(argv[++i], settings.direction);
    else if (std::strcmp(argv[i], "--render-mode") == 0)
      usable = parseRenderMode(argv[++i], settings.renderMode);
    else
      usable = false;
  }
  if (!usable) {
    std::fprintf(stderr, "usage: lumdex-render FILE OUT.png [--size WxH] [--layout NAME] [--cache] "
                         "[--recover] [--device NAME] [--view DX,DY,DZ] [--render-mode N]\n");
    return 2;
  }
  int status = 0;
  ExRenderEngineScope engine;
  try {
    odrxGetDynamicLinker()->loadModule(OdString(u"TD_DynBlocks"), true);
    PrintedAuditInfo audit;
    audit.setFixMode(true);
    auto renderer =
        std::make_unique<ExDrawingRenderer>(odrxStringFromUtf8(argv[1]), width, height, layout,
                                            cache, recover ? &audit : nullptr, settings);
    exWriteRasterPng(renderer->update(), argv[2]);
    // The picture is written and closed: the end of the process frees the drawing and its cache
    // (a third of the time of a large drawing's render went to taking them apart).
    renderer.release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
  } catch (const OdError& error) {
    std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                 odrxUtf8FromString(error.description()).c_str());
    status = 1;
  }
  return status;
}
