#pragma once
// The clipping functions of the clipper module (lumdex_clipper.so), which holds the clipper
// library so that programs that never clip do not load it.

#include "platform/gpc/Gpc.h"

namespace lumdex {

struct GpcClipFunctions {
  void (*polygonClip)(gpc_op, const gpc_polygon*, const gpc_polygon*, gpc_polygon*);
  void (*tristripClip)(gpc_op, const gpc_polygon*, const gpc_polygon*, gpc_tristrip*);
};

inline constexpr const char* kClipperModule = "lumdex_clipper.so";
// The entry, extern "C": `const GpcClipFunctions* lumdex_gpc_clip_functions()`.
inline constexpr const char* kClipperEntry = "lumdex_gpc_clip_functions";

} // namespace lumdex
