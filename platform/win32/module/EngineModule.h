#pragma once
// The engine's own loadable modules: shared objects in lib/lumdex that hold what only drawing and
// text need (the font stack, the polygon clipper), so that a program which never draws does not
// load their libraries at start.

namespace lumdex {

// The address of `symbol` in the module `fileName` ("lumdex_clipper.so"), the module opened on the
// first call. The module is looked for in lib/lumdex beside the folder that holds the executable
// (an install, and the build tree's bin/), then in the build tree's and the install's module
// folders. Null when no module of that name loads or it lacks the symbol; the reason goes to
// standard error once per module.
void* engineModuleSymbol(const char* fileName, const char* symbol);

} // namespace lumdex
