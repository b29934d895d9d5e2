#pragma once
// Whether a character survives a drawing code page: the test names are fitted with for old
// releases.

#include "runtime/OdTypes.h"

// 0 when the UTF-16 unit converts to the code page of the id (the ANSI code page standing in for
// one that cannot hold it) and back to itself, `code` then holding its one- or two-byte form;
// non-zero otherwise.
int oddbCharFitsCodePage(OdChar unit, OdInt32 codePage, OdUInt32& code);
