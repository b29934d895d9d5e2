#pragma once
// The layout engine of jogged-radius dimensions: the dimension line from the displayed centre
// with its jog, the text on or beside the last piece, the break around the text and the
// extension arc.

#include "modules/recomputedimblock/base/OdRecomputorEngine.h"

class OdRadialLargeRecomputorEngine : public OdRecomputorEngine {
public:
  // Maps the four own points (not the base's) and clears their z.
  void transformToPlane(const OdGeMatrix3d& worldToPlane) override;

  void computeJogGeometry();
  // The text reads along the dimension line, never upside down (not for rotated or horizontal
  // texts).
  void jogTextDirection();
  // Lifts the text off the line by DIMTAD.
  void jogTextOffset(OdUInt16 textMove);
  // Midway between the back of the arrowhead and the jog corner, then lifted.
  void placeDefaultJogText(OdUInt16 textMove);
  // The last line piece broken at the text box.
  void computeTextGap();
  // The arc from the curve point toward the given arc (false for none).
  bool computeExtensionArc(double startAngle, double endAngle, double extension, double offset);

  OdGePoint3d trueCentre;
  OdGePoint3d curvePoint;
  OdGePoint3d displayedCentre;
  OdGePoint3d jogLocation;
  OdGePoint3d arrowBackPoint;
  OdGePoint3d centreJogPoint;
  OdGePoint3d curveJogPoint;
  double jogAngle = 1.5707963267948966;
  OdUInt8 textGapPresent = 0;
  OdGePoint3d gapStart;
  OdGePoint3d gapEnd;
  OdGeVector3d lineDir = OdGeVector3d(1, 0, 0);
  double extArcStart = 0.0;
  double extArcEnd = 0.0;
  OdInt16 gapHitCount = 0;
};
