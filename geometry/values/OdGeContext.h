#pragma once
// Process-wide geometry hooks and tolerances. Constant-initialised data: usable from any static
// initialiser. Nothing in the engine replaces them; an embedding program may, before it uses the
// geometry library.

#include "geometry/values/OdGeTol.h"
#include "runtime/objects/OdResult.h"

class OdGeVector3d;

// Called for every geometric error condition. The default throws OdError with the code; a hook
// that returns makes the caller go on with its documented fallback.
using OdGeErrorFunc = void (*)(OdResult code);
// Computes OdGeVector3d::perpVector of the source into the result.
using OdGePerpVectorFunc = void (*)(const OdGeVector3d& source, OdGeVector3d& result);

struct OdGeContext {
  static OdGeErrorFunc errorFunc;
  static OdGePerpVectorFunc perpVectorFunc;
  // Used wherever an operation takes no tolerance argument.
  static OdGeTol tol;
  // Accepts any non-zero length (2d angles, the direction of a 3d segment).
  static OdGeTol zeroTol;
};

// The default of OdGeContext::perpVectorFunc: the arbitrary-axis rule (1/64 threshold).
void odgePerpendicularVector(const OdGeVector3d& source, OdGeVector3d& result);
