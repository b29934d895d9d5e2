#pragma once
// DXF file input and output.
// Umbrella header: includes every public header of the library.

#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"
#include "fileio/dxf/OdDbDxfBase.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "fileio/dxf/OdDxfReadBuffer.h"
#include "fileio/dxf/OdDxfRealFormat.h"
