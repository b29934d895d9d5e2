#pragma once
// The application's static module table: the engine modules linked into the program, found by
// name. Names whose module is not built yet are left out, so their silent loads answer null.

struct OdRxStaticModuleEntry;

namespace lumdex::app {
const OdRxStaticModuleEntry* applicationModuleTable();
} // namespace lumdex::app
