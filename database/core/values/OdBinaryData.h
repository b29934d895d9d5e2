#pragma once
// A shared, counted byte array: binary chunks of result buffers and filers.

#include "runtime/OdArray.h"
#include "runtime/OdaCommon.h"

using OdBinaryData = OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>;
