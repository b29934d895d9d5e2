#pragma once
// DWG file input and output.
// Umbrella header: includes every public header of the library.

#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgInController.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdDwgWriterSignature.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
// The 2004 paged container and protected drawings.
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgFileSecurity.h"
#include "fileio/dwg/r18/OdDwgR18Classes.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/OdStreamWithCrc32.h"
