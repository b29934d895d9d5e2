#include "geometry/values/OdGeContext.h"

#include "runtime/objects/OdError.h"

namespace {

void throwGeometryError(OdResult code) {
  throw OdError(code);
}

} // namespace

// Constant-initialised, so static objects of any library may run geometry code.
constinit OdGeErrorFunc OdGeContext::errorFunc = &throwGeometryError;
constinit OdGePerpVectorFunc OdGeContext::perpVectorFunc = &odgePerpendicularVector;
constinit OdGeTol OdGeContext::tol{1e-10, 1e-10};
constinit OdGeTol OdGeContext::zeroTol{0.0, 0.0};
