#include "runtime/text/OdStandardNames.h"

// Globals of a library that must come into being in a fixed order are defined in one source file
// in that order, and the run-time anchors they may use (empty string and array blocks, the root
// class descriptor) are constant-initialised, so no initialisation order across files can matter.
//
// The names themselves are constant-initialised too. Each public name refers to a writable object
// because reading a literal's narrow form caches it in the literal's block.
#define OD_STANDARD_NAME(constant, text)                                                           \
  namespace {                                                                                      \
  constinit OdLiteralString constant##Text(text);                                                  \
  }                                                                                                \
  constinit const OdLiteralString& constant = constant##Text;
#include "runtime/text/OdStandardNames.def"
