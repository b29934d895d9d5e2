#pragma once
// OdHatchPatternManager: the host's store of hatch patterns read from PAT files (or the built-in
// tables that stand for "acad.pat" and "acadiso.pat"), cached by name. The database module
// registers the class "OdHatchPatternManager" with a constructor that makes the engine's
// implementation; the host services make one on first use (OdDbHostAppServices::patternManager)
// and hand it themselves for finding files.
//
// Pattern types: 0 user-defined (refused), 1 predefined (the standard files), 2 custom (a file
// named after the pattern). Measurement: 0 imperial, any other value metric. Names are compared
// ignoring letter case.

#include "geometry/hatch/OdHatchPatternLine.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdVariant.h"

class OdDbHostAppServices;

class OdHatchPatternManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdHatchPatternManager);

public:
  // Files are found through the services' findFile (hint 6); null: names are used as paths.
  virtual void setHostServices(OdDbHostAppServices* services) = 0;
  void setApplicationServices(OdDbHostAppServices* services) { setHostServices(services); }
  // The lines of a pattern, read from its file or the cache; on success `lines` shares the cached
  // array. 5 for type 0, 57 for a missing custom file, 303 for a name that no file holds.
  virtual OdResult loadPattern(OdInt32 patternType, const OdString& name, OdInt32 measurement,
                               OdHatchPattern& lines) = 0;
  // Caches the lines under the name (predefined ones as imperial or metric); an existing entry
  // stays. OdError 5 for type 0.
  virtual void addPattern(OdInt32 patternType, const OdString& name, const OdHatchPattern& lines,
                          OdInt32 measurement) = 0;
  // The cached names of the type (predefined names of one measurement, once that standard file
  // is read; any other type, the names that are no predefined ones). Reads nothing. 5 for type 0.
  virtual OdResult listPatternNames(OdInt32 patternType, OdInt32 measurement,
                                    OdStringArray& names) = 0;
  // Forgets every pattern; the standard files are read again when next asked for. eOk.
  virtual OdResult clearCache() = 0;
};
using OdHatchPatternManagerPtr = OdSmartPtr<OdHatchPatternManager>;
