#pragma once
// DXF file input and output.
// Umbrella header: includes every public header of the library.

#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
