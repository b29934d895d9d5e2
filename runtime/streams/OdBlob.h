#pragma once
// OdBlob: a growable in-memory byte stream with a 64-bit position and length, made of pages of
// the size its owner sets before the first byte is written. Writing at the position overwrites
// or extends; reading past the end throws OdError 46 before anything is copied; the pages are
// freed with the blob.

#include "runtime/streams/MemoryStreamImpl.h"

class OdBlob : public OdMemoryStreamImpl<OdMemoryStreamDummyBase> {};
