#pragma once
// DWG file input and output.
// Umbrella header: includes every public header of the library.

#include "fileio/dwg/OdDwgR12Tables.h"
// The 2004 paged container and protected drawings.
#include "fileio/dwg/OdDwgChecksum32.h"
#include "fileio/dwg/OdDwgFileSecurity.h"
#include "fileio/dwg/OdDwgR18Compressor.h"
#include "fileio/dwg/OdDwgR18FileController.h"
#include "fileio/dwg/OdDwgR18PagedStream.h"
