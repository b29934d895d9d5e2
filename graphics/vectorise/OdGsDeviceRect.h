#pragma once
// Rectangles in device pixels, {x0, y0, x1, y1}: minimum x, minimum y, maximum x, maximum y when
// normalised. Either axis may run backwards (x1 below x0 or y1 below y0): the direction says which
// way the device's axis points.

#include "runtime/OdTypes.h"

struct OdGsDeviceRect {
  OdInt32 x0 = 0;
  OdInt32 y0 = 0;
  OdInt32 x1 = 0;
  OdInt32 y1 = 0;

  bool operator==(const OdGsDeviceRect&) const = default;

  // (2147483647, 2147483647, -2147483648, -2147483648): what an empty intersection gives.
  static constexpr OdGsDeviceRect nullRect() {
    return {kOdInt32Max, kOdInt32Max, kOdInt32Min, kOdInt32Min};
  }
  // Some maximum below its minimum (the null rectangle among them).
  constexpr bool isEmpty() const { return x1 < x0 || y1 < y0; }
  // Each minimum not above its maximum.
  constexpr OdGsDeviceRect normalized() const {
    return {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
  }
  // Of two normalised rectangles: the larger minima and the smaller maxima, the null rectangle
  // when nothing is left.
  constexpr OdGsDeviceRect intersectWith(const OdGsDeviceRect& other) const {
    const OdGsDeviceRect result{x0 > other.x0 ? x0 : other.x0, y0 > other.y0 ? y0 : other.y0,
                                x1 < other.x1 ? x1 : other.x1, y1 < other.y1 ? y1 : other.y1};
    return result.isEmpty() ? nullRect() : result;
  }
  // The smallest rectangle holding two normalised ones.
  constexpr OdGsDeviceRect unionWith(const OdGsDeviceRect& other) const {
    return {x0 < other.x0 ? x0 : other.x0, y0 < other.y0 ? y0 : other.y0,
            x1 > other.x1 ? x1 : other.x1, y1 > other.y1 ? y1 : other.y1};
  }

private:
  static constexpr OdInt32 kOdInt32Max = 2147483647;
  static constexpr OdInt32 kOdInt32Min = -2147483647 - 1;
};

// A point in device pixels.
struct OdGsDevicePoint {
  OdInt32 x = 0;
  OdInt32 y = 0;

  bool operator==(const OdGsDevicePoint&) const = default;
};

struct OdGsDeviceRectDouble {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  bool operator==(const OdGsDeviceRectDouble&) const = default;
};
