/*
 * Starts and stops the fonts as a chain in which each step relies on the ones before it. Control
 * passes through nested try blocks, and shutdown walks the same chain backwards.
 */
#include "database/entities/fonts/OdFontModule.h"

#include "database/entities/fonts/OdDbFontServices.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/OdTrueTypeFont.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

namespace {
void removeFontServices() {
  odrxGetSystemRegistry()->removeByKey(odrxFontServicesKey());
}
} // namespace

void odInitFontModule() {
  OdShxFont::rxInit();
  try {
    OdShxBigFont::rxInit();
    try {
      odInitTrueTypeFonts();
      try {
        odInitFontTable();
        try {
          OdDbFontServices::rxInit();
          OdRxObjectPtr services = OdDbFontServices::createObject();
          odrxGetSystemRegistry()->putByKey(odrxFontServicesKey(), services.get());
        } catch (...) {
          // Each handler undoes the step completed before its try, then rethrows to the next one
          // out. A failure in odInitFontTable thus undoes the TrueType fonts, OdShxBigFont and
          // OdShxFont, in that order.
          odUninitFontTable();
          throw;
        }
      } catch (...) {
        odUninitTrueTypeFonts();
        throw;
      }
    } catch (...) {
      OdShxBigFont::rxUninit();
      throw;
    }
  } catch (...) {
    OdShxFont::rxUninit();
    throw;
  }
}

void odUninitFontModule() {
  // The class descriptor serves as the started mark, tested before anything is removed.
  if (!OdDbFontServices::classDescriptor())
    throw OdError(eNotInitializedYet);
  removeFontServices();
  OdDbFontServices::rxUninit();
  odUninitFontTable();
  odUninitTrueTypeFonts();
  OdShxBigFont::rxUninit();
  OdShxFont::rxUninit();
  odClearReportedFonts();
}
