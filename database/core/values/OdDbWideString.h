#pragma once
// UTF-16 strings in byte buffers of files (little-endian units), as the linetype string area and
// other modules keep them.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

// With length -1 the zero-terminated string at the cursor, the cursor moved past its
// terminator; otherwise exactly `length` units, the cursor moved past them. `end` (when given)
// bounds the buffer: reading stops there and the cursor stays at most there.
void oddbReadWideString(OdString& result, const OdUInt8*& cursor, int length,
                        const OdUInt8* end = nullptr);
// The string's units (no terminator) at the cursor, which moves by twice the length.
void oddbWriteWideString(const OdString& text, OdUInt8*& cursor);
