#pragma once
// The layout engine of aligned and rotated dimensions: the dimension line's geometry, the fit of
// text and arrows, automatic and user text placement, leaders, line pieces, the jog and the lower
// part of a split text.

#include "geometry/values/OdGePoint3dArray.h"
#include "modules/recomputedimblock/base/OdRecomputorEngine.h"

class OdAlignedRecomputorEngine : public OdRecomputorEngine {
public:
  // Also moves dimLinePoint into the plane; keeps defPoint1's plane z as elevation.
  void transformToPlane(const OdGeMatrix3d& worldToPlane) override;
  void placeTextMovingDimLine(double fitArrow) override;
  void placeTextWithLeader(double fitArrow, double extension) override;
  void placeTextWithoutLeader(double extension) override;
  virtual void placeTextInside(double extension);
  virtual void applyVerticalPlacement();

  void setupGeometry(double oblique, bool rotated, double rotation);
  void fitTextAndArrows(OdInt16 fit, bool tix);
  void computeFit(bool withText, bool withArrows, bool reserveGaps);
  void placeTextAuto(OdUInt16 textMove, double extension);
  void placeTextOutside();
  void placeTextOutsideHorizontal();
  void placeTextOutsideAligned(double maxArrow);
  void placeTextOutsideMoved(OdUInt16 textMove, double extension);
  void computeTextOffsetDirection();
  double textOffsetDistance();
  double rotatedBoxHalfExtent();
  void extendForTextOverExtLine();
  void makeTextReadable();
  double alongLineTextExtent();
  double alongLineTextExtentUnrotated();
  // Crossings of the (rotated) text box with the dimension line or a line through the text.
  int intersectTextBox(OdGePoint3d& first, OdGePoint3d& second, bool useDimLine);
  void computeLineGap();
  void computeArrowDirections();
  void computeLineEnds();
  void computeOutsideLines(bool soxd, double dle);

  // User-placed text.
  void classifyTextOnDimLine();
  bool classifyTextWithLeader(double extension);
  void classifyTextFree(double extension);
  void moveDimLineToText(const OdGePoint3d& point);
  void computeLeader(const OdGePoint3d& point, const OdGeVector3d& direction);
  void placeTextBeyondPoint(const OdGePoint3d& start, const OdGePoint3d& point);
  void extendLineToText(const OdGePoint3d& end, double distance);
  void computeSuppressedHalfGap();
  // false (nothing changed) when no jog fits.
  bool buildJog(OdGePoint3d& jogPoint, double factor, OdGePoint3dArray& points, OdDbMText* lower,
                bool firstSuppressed, bool secondSuppressed);
  void placeLowerText(OdDbMText* lower, OdGePoint3dArray& corners);

  double alongLineExtent = 0.0;
  OdUInt8 alongLineExtentValid = 0;
  OdGeVector3d leaderDir = OdGeVector3d(1, 0, 0);
  OdUInt8 dimLineHorizontal = 0;
  OdGePoint3d dimLinePoint;
  OdGePoint3d dimLineMidpoint;
  OdGePoint3d line1Start;
  OdGePoint3d line2Start;
  OdGePoint3d line1End;
  OdGePoint3d line2End;
  OdGeVector3d dimDir = OdGeVector3d(1, 0, 0);
  OdGeVector3d extDir = OdGeVector3d(0, 1, 0);
  OdGePoint3d outside1Start;
  OdGePoint3d outside1End;
  OdUInt8 outside1Present = 0;
  OdGePoint3d outside2Start;
  OdGePoint3d outside2End;
  OdUInt8 outside2Present = 0;
  OdUInt8 oneHalfSuppressed = 0;
  OdUInt8 textAndArrowsFit = 1;
  double elevation = 0.0;
  OdUInt8 jogLinePresent = 0;
  OdGePoint3d jogLineStart;
  OdGePoint3d jogLineEnd;
  OdUInt8 textMovedAway = 0;
  OdInt32 fitMode = 0;

private:
  bool rotationGiven() const;
  // The point in the frame of the dimension line (origin dimLineMidpoint, x along dimDir).
  OdGePoint3d toLineFrame(const OdGePoint3d& point) const;
  void arrowsFitTest();
  void moveDimLineThrough(const OdGePoint3d& point);
  void classifyInsideCrossing(double halfWidth);
};
