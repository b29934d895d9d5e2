#pragma once
// A shared, counted byte array: binary chunks of result buffers and filers.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

using OdBinaryData = OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>;
