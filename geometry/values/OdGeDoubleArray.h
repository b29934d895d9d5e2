#pragma once
// Arrays of plain numbers used by the geometry classes (knots, parameters, multiplicities).

#include "runtime/containers/OdArray.h"

using OdGeDoubleArray = OdArray<double, OdMemoryAllocator<double>>;
using OdGeIntArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;
