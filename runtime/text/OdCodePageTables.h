#pragma once
// Built-in tables of the bytes 0x80 to 0xFF of the engine's single-byte code pages: the fallback
// when the system converter does not know a code page.

#include "runtime/OdTypes.h"

// The 128 code units of the bytes 0x80..0xFF for code-page slot 0..44: the identity table for
// slots 0 and 43, a table of zeros for the slots that have none.
const OdChar* odCodePageByteTable(OdInt32 slot);

// Whether the slot has a table of its own (not the shared table of zeros).
bool odCodePageHasOwnTable(OdInt32 slot);
