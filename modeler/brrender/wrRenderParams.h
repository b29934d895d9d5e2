#pragma once
// The tessellation settings of the brep renderer, copied by value into every tessellation pass;
// the host keeps one record for all its renderers. In memory only: copy it by assignment.

#include "runtime/OdTypes.h"

struct wrRenderParams {
  OdUInt32 limitParam = 10000; // carried and compared only
  double realParamA = 0.0;     // largest diagonal of a grid cell in model units; 0: no limit
  double realParamB = 15.0;    // largest angle in degrees a grid cell may span; 0: no limit
  double realParamC = 0.0;     // carried and compared only
  double realParamD = 0.0;     // carried and compared only
  OdInt16 shortParam = 2;      // extra grid lines in each thinned knot span of a NURBS surface
  OdInt32 intParam = 0;        // samples per edge between flat faces; 0: the curve's own
  bool flagParamA = false;     // carried only
  bool flagParamB = false;     // generic point inversion on NURBS surfaces
};
