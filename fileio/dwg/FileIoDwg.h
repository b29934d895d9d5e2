#pragma once
// DWG file input and output.
// Umbrella header: includes every public header of the library.

#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
