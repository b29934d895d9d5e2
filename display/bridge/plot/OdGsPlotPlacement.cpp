/*
 * Works out where a plot lands on its sheet in a single pass. Paper and margins are turned first,
 * then the scale is chosen, the area is sized in millimetres and anchored at the lower-left or
 * upper-right margins, and only then do edges become integer points. A layout plot takes its field
 * from the printable paper, clears the origins and keeps its printable rectangle whole.
 */
#include "display/bridge/plot/OdGsPlotPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double soundScale(double scale) {
  return std::isfinite(scale) && scale != 0.0 ? scale : 1.0;
}

} // namespace

OdInt32 odgsTruncateToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for values the
  // integer cannot hold.
  if (std::isnan(value))
    return 0;
  if (value >= double(std::numeric_limits<OdInt32>::max()))
    return std::numeric_limits<OdInt32>::max();
  if (value <= double(std::numeric_limits<OdInt32>::min()))
    return std::numeric_limits<OdInt32>::min();
  return OdInt32(std::trunc(value));
}

OdGsPlotPlacement odgsPlacePlot(const OdGsPlotPlacementInput& input) {
  constexpr double k = kOdGsPointsPerMm;
  OdGsPlotPlacement out;
  bool scaleToFit = input.useStandardScale && input.standardScaleType == 0;
  bool centered = input.centered;
  const bool inches = input.paperUnits == 0;
  double width = input.paperWidth;
  double height = input.paperHeight;
  double x0 = input.originX;
  double y0 = input.originY;
  double imageX = input.imageOriginX;
  double imageY = input.imageOriginY;
  double left = input.leftMargin;
  double right = input.rightMargin;
  double top = input.topMargin;
  double bottom = input.bottomMargin;
  const bool turned = input.rotation == 1 || input.rotation == 3;
  if (turned) {
    // The copies are needed because the margins move in a cycle: L 5, R 10, T 15, B 20 become L
    // 15, R 20, T 10, B 5.
    const double oldTop = top, oldRight = right, oldBottom = bottom, oldLeft = left;
    top = oldRight;
    right = oldBottom;
    bottom = oldLeft;
    left = oldTop;
    std::swap(width, height);
    std::swap(x0, y0);
  }
  // A custom denominator of 0 gives infinity or NaN here, which soundScale turns into 1.
  double scale =
      soundScale(input.useStandardScale ? input.standardScaleFactor
                                        : input.customNumerator / input.customDenominator);

  double fieldWidth = input.fieldWidth;
  double fieldHeight = input.fieldHeight;
  if (input.plotType == 5) {
    const double pw = ((width - right) - left) / scale;
    const double ph = ((height - top) - bottom) / scale;
    // With 282 mm between the margins, scale 1, image origin 3 and plot origin 7, the target is
    // 141 - 3 - 7 = 131.
    out.targetX = pw / 2 - imageX - x0 / scale;
    out.targetY = ph / 2 - imageY - y0 / scale;
    fieldWidth = pw;
    fieldHeight = ph;
    if (inches) {
      out.targetX /= 25.4;
      out.targetY /= 25.4;
      fieldWidth /= 25.4;
      fieldHeight /= 25.4;
    }
    // The target already holds the origins; left set, x0 and y0 would shift the plot rectangle as
    // well.
    x0 = y0 = imageX = imageY = 0.0;
    scaleToFit = false;
    centered = false;
    out.layoutPlot = true;
  }
  out.fieldWidth = fieldWidth;
  out.fieldHeight = fieldHeight;

  const double paperFieldWidth = inches ? fieldWidth * 25.4 : fieldWidth;
  const double paperFieldHeight = inches ? fieldHeight * 25.4 : fieldHeight;
  if (scaleToFit) {
    const double sx = ((width - right) - left) / paperFieldWidth;
    const double sy = ((height - top) - bottom) / paperFieldHeight;
    // A 100 x 50 field in 282 x 175 mm gives 2.82 and 3.5; the smaller factor keeps both sides
    // inside.
    scale = soundScale(sy <= sx ? sy : sx);
  }
  out.scale = scale;
  const double areaWidth = paperFieldWidth * scale;
  const double areaHeight = paperFieldHeight * scale;
  if (centered) {
    x0 = (((width - right) - left) - areaWidth) / 2;
    y0 = (((height - top) - bottom) - areaHeight) / 2;
  }
  const bool fromTopRight = input.rotation == 2 || input.rotation == 3;
  double areaX1 = left, areaX2 = left + areaWidth;
  double areaY1 = bottom, areaY2 = bottom + areaHeight;
  if (fromTopRight) {
    areaX1 = (width - right) - areaWidth;
    areaX2 = width - right;
    areaY1 = (height - top) - areaHeight;
    areaY2 = height - top;
    // Offsets now run inwards from the upper-right margins. An area 50 wide centred in 282 has x0
    // = 116, so its left edge is 287 - 50 - 116 = 121, the same as 5 + 116.
    x0 = -x0;
    y0 = -y0;
  }

  OdInt32* printable = out.printable;
  printable[0] = odgsTruncateToInt(left * k);
  printable[1] = odgsTruncateToInt(bottom * k);
  printable[2] = odgsTruncateToInt(width * k - right * k);
  printable[3] = odgsTruncateToInt(height * k - top * k);
  if (!out.layoutPlot) {
    // 64 bits hold the sum of two saturated 32-bit values until clamp brings it back into range.
    OdInt64 area[4];
    if (!fromTopRight) {
      area[0] = printable[0];
      area[2] = odgsTruncateToInt(printable[0] + areaWidth * k);
      area[1] = printable[1];
      // Counted from the truncated margin, so it can differ by a point from plotRect: bottom 20
      // and height 50 give 56 + 141.73, cut to 197, where plotRect has 198.
      area[3] = odgsTruncateToInt(printable[1] + areaHeight * k);
    } else {
      area[0] = odgsTruncateToInt(printable[2] - areaWidth * k);
      area[2] = printable[2];
      area[1] = odgsTruncateToInt(printable[3] - areaHeight * k);
      area[3] = printable[3];
    }
    const OdInt64 shiftX = odgsTruncateToInt(x0 * k);
    const OdInt64 shiftY = odgsTruncateToInt(y0 * k);
    const auto clamp = [](OdInt64 value) {
      return OdInt32(std::clamp<OdInt64>(value, std::numeric_limits<OdInt32>::min(),
                                         std::numeric_limits<OdInt32>::max()));
    };
    printable[0] = std::max(printable[0], clamp(area[0] + shiftX));
    printable[1] = std::max(printable[1], clamp(area[1] + shiftY));
    printable[2] = std::min(printable[2], clamp(area[2] + shiftX));
    printable[3] = std::min(printable[3], clamp(area[3] + shiftY));
  }

  const OdInt32 x1 = odgsTruncateToInt((areaX1 + x0) * k);
  const OdInt32 x2 = odgsTruncateToInt((areaX2 + x0) * k);
  const OdInt32 y1 = odgsTruncateToInt((areaY1 + y0) * k);
  const OdInt32 y2 = odgsTruncateToInt((areaY2 + y0) * k);
  if (fromTopRight) {
    out.plotRect[0] = x2;
    out.plotRect[1] = y2;
    out.plotRect[2] = x1;
    out.plotRect[3] = y1;
  } else {
    out.plotRect[0] = x1;
    out.plotRect[1] = y1;
    out.plotRect[2] = x2;
    out.plotRect[3] = y2;
  }
  return out;
}
