/*
 * Registers two stream classes as a pair: when the second registration throws, the first is
 * undone, so the caller gets both or neither.
 */
#include "fileio/dwg/r18/OdDwgR18Classes.h"

#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/OdStreamWithCrc32.h"

void oddwgInitR18Classes() {
  OdStreamWithCrc32::rxInit();
  try {
    OdDwgR18PagedStream::rxInit();
  } catch (...) {
    OdStreamWithCrc32::rxUninit();
    throw;
  }
}

void oddwgUninitR18Classes() {
  OdDwgR18PagedStream::rxUninit();
  OdStreamWithCrc32::rxUninit();
}
