#include "platform/gpc/Gpc.h"

#include "platform/gpc/internal/GpcModule.h"
#include "platform/win32/module/EngineModule.h"

namespace {

// The clipper module's functions, loaded on the first clip; null when the module cannot load.
const lumdex::GpcClipFunctions* clipFunctions() {
  static const lumdex::GpcClipFunctions* const functions = [] {
    using Entry = const lumdex::GpcClipFunctions* (*)();
    const auto entry = reinterpret_cast<Entry>(
        lumdex::engineModuleSymbol(lumdex::kClipperModule, lumdex::kClipperEntry));
    return entry ? entry() : nullptr;
  }();
  return functions;
}

} // namespace

// Without the module the results stay empty, as for operands with nothing in common.
void gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                      gpc_polygon* result) {
  if (!result)
    return;
  *result = {0, nullptr, nullptr};
  if (const lumdex::GpcClipFunctions* functions = clipFunctions())
    functions->polygonClip(op, subject, clip, result);
}

void gpc_tristrip_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                       gpc_tristrip* result) {
  if (!result)
    return;
  *result = {0, nullptr};
  if (const lumdex::GpcClipFunctions* functions = clipFunctions())
    functions->tristripClip(op, subject, clip, result);
}
