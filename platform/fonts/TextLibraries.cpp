/*
 * Fetches the text module's function table on first use and keeps the answer, even a null one, for
 * the rest of the process.
 */
#include "platform/fonts/internal/TextLibraries.h"

#include "platform/win32/module/EngineModule.h"

namespace lumdex::fonts {

const TextLibraries* textLibraries() {
  static const TextLibraries* const libraries = [] {
    using Entry = const TextLibraries* (*)();
    const auto entry = reinterpret_cast<Entry>(engineModuleSymbol(kTextModule, kTextEntry));
    return entry ? entry() : nullptr;
  }();
  return libraries;
}

} // namespace lumdex::fonts
