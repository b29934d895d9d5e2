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
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21Compressor.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21FileHeader.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21PagedStreamMTHelper.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"
#include "fileio/dwg/r21/OdDwgReedSolomonCoder.h"
