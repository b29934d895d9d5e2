#pragma once
// Arrays of 3d points and vectors (sample points, vertices, derivatives).

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

using OdGePoint3dArray = OdArray<OdGePoint3d, OdMemoryAllocator<OdGePoint3d>>;
using OdGeVector3dArray = OdArray<OdGeVector3d, OdMemoryAllocator<OdGeVector3d>>;
