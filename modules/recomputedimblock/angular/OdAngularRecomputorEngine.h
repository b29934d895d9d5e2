#pragma once
// The layout engines of dimensions drawn on an arc about a vertex (three-point and two-line
// angular, arc length): the arc's ends and radius, which extension line belongs to which end, the
// room each arrowhead takes on the arc, the fit and the pieces of arc drawn outside.

#include "geometry/curves/OdGeCircArc2d.h"
#include "modules/recomputedimblock/base/OdRecomputorEngine.h"

class OdAngularRecomputorEngine : public OdRecomputorEngine {
public:
  // --- Overrides ---

  // The base, then `center` and `arcPoint` (z cleared).
  void transformToPlane(const OdGeMatrix3d& worldToPlane) override;
  // The base, then the arc angles the arrowheads take (`radius` set beforehand).
  void setArrowParams(double arrow1, double arrow2, double fitArrow, OdUInt8 flipped1,
                      OdUInt8 flipped2) override;

  // --- Geometry ---

  virtual OdGeVector3d referenceDirection();
  // The measured sector always runs counter-clockwise from the first extension line to the
  // second and holds the arc point: the sides are exchanged otherwise.
  virtual void computeArcGeometry();
  virtual double measure();
  virtual void layoutArc();
  virtual void extensionDirections();

  void computeArcAngles();

  // --- Fit ---

  void testFit(OdUInt8 checkText, OdUInt8 checkArrows, OdUInt8 reserveGap);
  // Whether the text box lies between the guards through p and q across the arc's chord.
  OdUInt8 textFitsBetween(const OdGePoint3d& p, const OdGePoint3d& q);
  void fitTextAndArrows(OdInt16 fitMode, bool textInsideForced);

  // --- Text placement ---

  // The arc follows a user-placed text (DIMTMOVE 0).
  void placeTextMovingDimLine(double arrowLength) override;
  // A user-placed text with a leader from the arc (DIMTMOVE 1).
  void placeTextWithLeader(double arrowLength, double extension) override;
  // A user-placed text on its own (DIMTMOVE 2).
  void placeTextWithoutLeader(double extension) override;
  virtual void placeTextByJustification(double extension);
  virtual void applyVerticalPlacement();
  void placeDefaultText(OdUInt16 textMovement, double extension);
  void placeTextBeyondArcEnd(double lead, double turn);
  void moveTextOutsideRadially(OdUInt16 mode);
  void keepTextReadable();
  void fitArcToText();
  void placeArcPointAwayFromText();
  void gapArcAroundText(OdUInt8 remeasure);
  OdUInt8 computeExtensionArc(OdUInt16 textMovement);

  // --- What is drawn on the arc ---

  void resolveArrowSides();
  void computeArrowDirections();
  void trimArcForArrows();
  void computeOutsideArcs(double arrowLength, bool suppressOutside);
  void computeHalfLineLimits();

  // --- Fields ---

  OdGePoint3d center;
  OdGePoint3d arcCenter;
  OdGePoint3d arcPoint;
  OdGePoint3d defaultTextPosition;
  OdGeVector3d textRadialDirection = OdGeVector3d(0, 1, 0);
  double startAngle = 0.0;
  double endAngle = 0.0;
  double gapStartAngle = 0.0;
  double gapEndAngle = 0.0;
  double trimmedStartAngle = 0.0;
  double trimmedEndAngle = 0.0;
  double sweepAngle = 0.0;
  double radius = 0.0;
  double secondaryRadius = 0.0;
  double afterTextAngle = 0.0;
  double beforeTextAngle = 0.0;
  double arrow1Angle = 0.0;
  double arrow2Angle = 0.0;
  double gapAngle = 0.0;
  OdGeCircArc2d outsideArc1;
  OdGeCircArc2d outsideArc2;
  OdUInt8 drawOutsideArc1 = 0;
  OdUInt8 drawOutsideArc2 = 0;
  double extensionArcStart = 0.0;
  double extensionArcEnd = 0.0;

protected:
  // The bisector of the two extension directions, or the perpendicular of the origins' (or the
  // given fallback pair's) difference when they are opposite; normalised.
  OdGeVector3d bisector(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                        const OdGePoint3d& d) const;
  void setOutsideArc(OdGeCircArc2d& arc, OdUInt8& flag, double from, double to);
  void lengthenExtensionLineForText();
  // The crossings of the four edges of a box (corners in order, z 0) with the circle of the arc
  // between two angles (counter-clockwise), in edge order; at most `capacity`.
  int boxArcHits(const OdGePoint3d (&corners)[4], double from, double to, OdGePoint3d* hits,
                 int capacity) const;
};

class Od3PointAngularRecomputorEngine : public OdAngularRecomputorEngine {
public:
  // The frame box first, then the angular placement.
  void placeTextByJustification(double extension) override;
  double measure() override;
  void layoutArc() override;
  void extensionDirections() override;
};

class Od2LineAngularRecomputorEngine : public Od3PointAngularRecomputorEngine {
public:
  void extensionDirections() override { deriveDefaultGeometry(); }
  // The default geometry of a two-line layout; records a side exchange in `sidesSwapped`.
  void deriveDefaultGeometry();

  OdUInt8 extensionLine1Needed = 1;
  OdUInt8 extensionLine2Needed = 1;
  OdUInt8 sidesSwapped = 0;
};

class OdArcLenRecomputorEngine : public OdAngularRecomputorEngine {
public:
  OdGeVector3d referenceDirection() override;
  double measure() override;
  void layoutArc() override;
  void extensionDirections() override;
  // The base's measure, then the symbol for the new size.
  void measureText(OdDbMText* text, OdUInt8 remeasure) override;
  void measureInspectionTexts(OdDbMText* label, OdDbMText* rate, OdUInt8 remeasure) override;
  // The text box widened to the symbol (left edge for a symbol before the text, top edge for one
  // above it) when `withSymbol`, then grown by the gap; the base's with inspection texts.
  void computeFrameBox(OdUInt8 withSymbol) override;

  // The arc-length symbol about the text middle: before the text (kind 0) or above it (kind 1).
  void buildArcSymbol();
  // The symbol built and turned about the text middle by the text's rotation.
  void alignArcSymbol(const OdDbMText* text);
  // Crowded arrowheads whose chord crosses the text box invert `textFits`.
  void flipArrowsIfChordCrossesText();

  OdInt16 arcSymbolKind = 2;
  OdGeCircArc2d symbolArc;
};
