#include "display/bridge/plot/OdGsPlotPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double k = kOdGsPointsPerMm;

OdInt32 points(double millimetres) {
  return OdInt32(std::trunc(millimetres * k));
}

// An A4 sheet lying (297 x 210 mm) with margins L 5, R 10, T 15, B 20 and a field of 100 x 50.
OdGsPlotPlacementInput a4(OdInt32 rotation) {
  OdGsPlotPlacementInput input;
  input.paperWidth = 297;
  input.paperHeight = 210;
  input.leftMargin = 5;
  input.rightMargin = 10;
  input.topMargin = 15;
  input.bottomMargin = 20;
  input.rotation = rotation;
  input.fieldWidth = 100;
  input.fieldHeight = 50;
  return input;
}

TEST(PlotViewSetup, PrintableRectangleByRotation) {
  struct Row {
    OdInt32 rotation;
    double width, height, left, right, top, bottom;
  } rows[] = {
      {0, 297, 210, 5, 10, 15, 20},
      {1, 210, 297, 15, 20, 10, 5}, // the margins turn: T <- R, R <- B, B <- L, L <- T
      {2, 297, 210, 5, 10, 15, 20},
      {3, 210, 297, 15, 20, 10, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rotation);
    OdGsPlotPlacementInput input = a4(row.rotation);
    input.plotType = 5; // a layout plot keeps the whole printable rectangle
    const OdGsPlotPlacement placement = odgsPlacePlot(input);
    EXPECT_TRUE(placement.layoutPlot);
    EXPECT_EQ(placement.printable[0], points(row.left));
    EXPECT_EQ(placement.printable[1], points(row.bottom));
    EXPECT_EQ(placement.printable[2], OdInt32(std::trunc(row.width * k - row.right * k)));
    EXPECT_EQ(placement.printable[3], OdInt32(std::trunc(row.height * k - row.top * k)));
  }
}

TEST(PlotViewSetup, PlotRectangleByRotationTypeAndUnits) {
  // Scale 1: the area is the field in millimetres (inches x 25.4) from the lower-left margins
  // (rotations 0, 1) or to the upper-right ones (2, 3), handed over exchanged for 2 and 3.
  for (OdInt32 rotation = 0; rotation < 4; ++rotation) {
    for (OdInt32 plotType = 0; plotType < 5; ++plotType) {
      for (const bool inches : {false, true}) {
        SCOPED_TRACE(std::to_string(rotation) + " " + std::to_string(plotType) +
                     (inches ? " in" : " mm"));
        OdGsPlotPlacementInput input = a4(rotation);
        input.plotType = plotType;
        input.paperUnits = inches ? 0 : 1;
        const OdGsPlotPlacement placement = odgsPlacePlot(input);
        const bool turned = rotation % 2 == 1;
        const double width = turned ? 210 : 297, height = turned ? 297 : 210;
        const double left = turned ? 15 : 5, right = turned ? 20 : 10;
        const double top = turned ? 10 : 15, bottom = turned ? 5 : 20;
        const double areaWidth = inches ? 2540 : 100, areaHeight = inches ? 1270 : 50;
        double x1 = left, x2 = left + areaWidth, y1 = bottom, y2 = bottom + areaHeight;
        if (rotation >= 2) {
          x1 = width - right - areaWidth;
          x2 = width - right;
          y1 = height - top - areaHeight;
          y2 = height - top;
        }
        const OdInt32 expected[4] = {points(x1), points(y1), points(x2), points(y2)};
        EXPECT_FALSE(placement.layoutPlot);
        EXPECT_EQ(placement.scale, 1.0);
        if (rotation < 2) {
          EXPECT_EQ(placement.plotRect[0], expected[0]);
          EXPECT_EQ(placement.plotRect[1], expected[1]);
          EXPECT_EQ(placement.plotRect[2], expected[2]);
          EXPECT_EQ(placement.plotRect[3], expected[3]);
        } else {
          EXPECT_EQ(placement.plotRect[0], expected[2]);
          EXPECT_EQ(placement.plotRect[1], expected[3]);
          EXPECT_EQ(placement.plotRect[2], expected[0]);
          EXPECT_EQ(placement.plotRect[3], expected[1]);
        }
        // The printable rectangle narrows to the area where the area lies inside it.
        EXPECT_GE(placement.printable[0], points(left));
        EXPECT_LE(placement.printable[2], OdInt32(std::trunc(width * k - right * k)));
      }
    }
  }
}

TEST(PlotViewSetup, ScalesCentringAndLayoutPlots) {
  // Scaled to fit: the smaller of the two factors (equal ones give the vertical).
  OdGsPlotPlacementInput fit = a4(0);
  fit.useStandardScale = true;
  fit.standardScaleType = 0;
  EXPECT_DOUBLE_EQ(odgsPlacePlot(fit).scale, std::min(282.0 / 100.0, 175.0 / 50.0));
  fit.fieldWidth = 282;
  fit.fieldHeight = 175;
  EXPECT_DOUBLE_EQ(odgsPlacePlot(fit).scale, 1.0);

  // Custom 1:2, centred: the area sits in the middle of the printable part.
  OdGsPlotPlacementInput centred = a4(0);
  centred.customNumerator = 1;
  centred.customDenominator = 2;
  centred.centered = true;
  const OdGsPlotPlacement middle = odgsPlacePlot(centred);
  EXPECT_DOUBLE_EQ(middle.scale, 0.5);
  const double x0 = (282.0 - 50.0) / 2;
  EXPECT_EQ(middle.plotRect[0], points(5 + x0));
  EXPECT_EQ(middle.plotRect[2], points(5 + 50 + x0));

  // A layout plot ignores centring, fit, origin and image origin; its view is the paper.
  OdGsPlotPlacementInput layout = a4(0);
  layout.plotType = 5;
  layout.centered = true;
  layout.originX = 7;
  layout.imageOriginX = 3;
  layout.customNumerator = 1;
  layout.customDenominator = 1;
  const OdGsPlotPlacement paper = odgsPlacePlot(layout);
  EXPECT_DOUBLE_EQ(paper.fieldWidth, 282);
  EXPECT_DOUBLE_EQ(paper.fieldHeight, 175);
  EXPECT_DOUBLE_EQ(paper.targetX, 141 - 3 - 7);
  EXPECT_EQ(paper.plotRect[0], points(5));
}

TEST(PlotViewSetup, DegenerateScalesAndHugeAreasStaySound) {
  // A custom scale with denominator 0, and fit to empty extents: scale 1.
  OdGsPlotPlacementInput zero = a4(0);
  zero.customDenominator = 0;
  EXPECT_EQ(odgsPlacePlot(zero).scale, 1.0);
  OdGsPlotPlacementInput empty = a4(0);
  empty.useStandardScale = true;
  empty.fieldWidth = 0;
  empty.fieldHeight = 0;
  EXPECT_EQ(odgsPlacePlot(empty).scale, 1.0);
  // An area beyond the integer range saturates.
  OdGsPlotPlacementInput huge = a4(0);
  huge.fieldWidth = 1e300;
  const OdGsPlotPlacement placement = odgsPlacePlot(huge);
  EXPECT_EQ(placement.plotRect[2], std::numeric_limits<OdInt32>::max());
  EXPECT_EQ(odgsTruncateToInt(std::nan("")), 0);
  EXPECT_EQ(odgsTruncateToInt(-2.9), -2);
}

} // namespace
