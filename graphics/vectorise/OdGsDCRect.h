#pragma once
// Rectangles in device pixels, {x0, y0, x1, y1}. Either axis may run backwards (x1 below x0 or
// y1 below y0): the direction says which way the device's axis points.

#include "runtime/OdTypes.h"

struct OdGsDCRect {
  OdInt32 x0 = 0;
  OdInt32 y0 = 0;
  OdInt32 x1 = 0;
  OdInt32 y1 = 0;

  bool operator==(const OdGsDCRect&) const = default;
};

struct OdGsDCRectDouble {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  bool operator==(const OdGsDCRectDouble&) const = default;
};
