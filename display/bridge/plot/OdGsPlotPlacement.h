#pragma once
// The placement of a plot on its paper, as the active layout's plot view set-up computes it from
// the plot settings: the plot scale (standard, custom or scaled to fit), the printable rectangle
// inside the margins and the rectangle of the plotted area (centred or at the plot origin), both
// in points (72 per inch) for the device. Rotations 1 and 3 turn the paper and its margins.
// A layout plot (type 5) gives the view its own target and field from the paper. Conversions to
// integers truncate toward zero and saturate; a scale that is zero, infinite or NaN counts as 1.

#include "runtime/OdTypes.h"

struct OdGsPlotPlacementInput {
  double paperWidth = 0.0; // millimetres, as the plot settings keep them
  double paperHeight = 0.0;
  double leftMargin = 0.0;
  double rightMargin = 0.0;
  double topMargin = 0.0;
  double bottomMargin = 0.0;
  double originX = 0.0; // the plot origin
  double originY = 0.0;
  double imageOriginX = 0.0; // the paper image origin
  double imageOriginY = 0.0;
  OdInt32 rotation = 0;   // 0 to 3, quarter turns
  OdInt32 paperUnits = 1; // 0 inches, 1 millimetres, 2 pixels
  OdInt32 plotType = 0;   // 0 display ... 5 layout
  bool useStandardScale = false;
  OdInt32 standardScaleType = 0; // 0: scaled to fit
  double standardScaleFactor = 1.0;
  double customNumerator = 1.0;
  double customDenominator = 1.0;
  bool centered = false;
  // The field of the view plotted, in drawing units (for plot types 0 to 4).
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
};

struct OdGsPlotPlacement {
  // x min, y min, x max, y max.
  OdInt32 printable[4] = {0, 0, 0, 0};
  // The rectangle handed to the device: (x1, y1, x2, y2), for rotations 2 and 3 (x2, y2, x1, y1).
  OdInt32 plotRect[4] = {0, 0, 0, 0};
  double scale = 1.0;
  bool layoutPlot = false;
  // For a layout plot: the view's target in paper space and its field.
  double targetX = 0.0;
  double targetY = 0.0;
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
};

// Points per millimetre.
inline constexpr double kOdGsPointsPerMm = 72.0 / 25.4;

OdGsPlotPlacement odgsPlacePlot(const OdGsPlotPlacementInput& input);
// A double as an integer: truncated toward zero, saturated to the 32-bit range, 0 for NaN.
OdInt32 odgsTruncateToInt(double value);
