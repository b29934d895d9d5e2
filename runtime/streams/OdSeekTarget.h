#pragma once
// The position a stream's seek reaches, for the streams that keep their own position.

#include "runtime/OdTypes.h"

// `offset` from `origin` (OdSeek) in a stream at `current` of `length` bytes: OdError 5 for an
// unknown origin, 46 beyond the length (compared unsigned, so a negative target is beyond too).
OdUInt64 odrxSeekTarget(OdInt64 offset, OdInt32 origin, OdUInt64 current, OdUInt64 length);
