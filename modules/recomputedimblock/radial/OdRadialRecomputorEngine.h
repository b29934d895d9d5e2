#pragma once
// The layout engine of radial and diametric dimensions: where the text goes, whether text and
// arrowheads fit inside the circle, where the radius or diameter line breaks around the text and
// which extra line pieces are drawn. Arrowhead 1 is the one at the curve point (defPoint2),
// arrowhead 2 the one at defPoint1 (the centre, or the opposite curve point).

#include "modules/recomputedimblock/base/OdRecomputorEngine.h"

class OdRadialRecomputorEngine : public OdRecomputorEngine {
public:
  // --- Overrides for a user-placed text ---

  // The refinement of a user-placed text after `placeUserText`; `extension` is not used.
  void placeMovedText(OdUInt16 textMove, double fitArrow, double extension) override;
  // The lines of a user-placed text.
  void placeTextMovingDimLine(double fitArrow) override;
  void placeTextWithoutLeader(double extension) override;

  // --- Default text, fit and line pieces ---

  void computeCircleCenter();
  // The text direction: horizontal, rotated by the user, or along the radius read left to right.
  void radialTextDirection();
  bool isRadiusNearHorizontal() const;
  void computeArrowDirections();
  void decideFit(OdUInt16 textMove, OdInt16 fit, bool tix, bool tofl);
  bool needsTextOffset();
  double horizontalTextClearance();
  void applyTextOffset();
  void placeDefaultText();
  void buildDefaultLines(bool tofl);
  // The cuts of the text box's edges with the line through the arrow points or, without them,
  // through the text parallel to the radius line: zero, one or two points.
  int intersectTextBox(bool useArrowPoints, OdGePoint3d& first, OdGePoint3d& second);
  // Whether the arrowheads may stay as they were (fewer than two cuts or both ends inside).
  bool checkArrowsAroundText();
  void splitLineAtText();
  void buildFlippedArrowTails();
  // A leader length turned into a user text position (leaderLength becomes 0).
  void applyLeaderLength();
  // extArcStart/extArcEnd of the arc from `start` to `end` extended to the curve point; false
  // when no arc is drawn.
  bool computeExtensionArc(double start, double end, double extension, double offset);

  // --- User-placed text ---

  void placeUserText(OdUInt16 textMove);
  void classifyMovedText(OdUInt16 textMove);
  void placeTextNoLeader();
  void buildOuterTails();
  void decideArrow2ForMovedText(bool tofl);
  double textLengthAlongLine();

  // A measured text of some size.
  bool hasTextBox() const;

  // --- Fields ---

  OdGePoint3d circleCenter;
  double radius = 0.0;
  OdGePoint3d textAnchor;
  OdUInt8 isRadius = 1;
  OdGePoint3d outerLineStart;
  OdGePoint3d outerLineEnd;
  OdUInt8 outerLinePresent = 0;
  OdUInt8 singleSegment = 0;
  double leaderLength = 0.0;
  OdGePoint3d farTailStart;
  OdGePoint3d farTailEnd;
  OdUInt8 farTailPresent = 0;
  OdGePoint3d flipTailStart;
  OdGePoint3d flipTailEnd;
  OdUInt8 flipTailPresent = 0;
  OdGeVector3d radiusDir = OdGeVector3d(0, 0, 0);
  OdUInt8 textOffsetApplied = 0;
  OdUInt8 arrow2Drawn = 0;
  OdUInt8 textBeyondCenter = 0;
  OdInt16 dimAtfit = 3;
  OdUInt8 dimTix = 0;
  OdInt16 dimTmove = 0;
  double extArcStart = 0.0;
  double extArcEnd = 0.0;
  OdUInt8 leaderOnRadius = 0;

private:
  void makeOuterLine(const OdGePoint3d& from, double length);
};
