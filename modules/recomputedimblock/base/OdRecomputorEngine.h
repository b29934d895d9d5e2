#pragma once
// The layout engine base of a dimension block rebuild: a plain object on the stack of one layout
// that measures the text, builds its boxes and decides by DIMATFIT what fits between the
// extension lines. All geometry lies in the dimension's plane (z = 0).

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"

class OdDbMText;
class OdGeMatrix3d;

class OdRecomputorEngine {
public:
  OdRecomputorEngine() = default;
  virtual ~OdRecomputorEngine() = default;
  OdRecomputorEngine(const OdRecomputorEngine&) = delete;
  OdRecomputorEngine& operator=(const OdRecomputorEngine&) = delete;

  // --- Virtual operations ---

  // Moves defPoint1 and defPoint2 into the plane and clears their z.
  virtual void transformToPlane(const OdGeMatrix3d& worldToPlane);
  virtual void setArrowParams(double arrow1, double arrow2, double fitArrow, OdUInt8 flipped1,
                              OdUInt8 flipped2);
  // textBox: the text's extents with its direction along X (the point textPosition without a
  // text); a valid box is kept unless `remeasure`.
  virtual void measureText(OdDbMText* text, OdUInt8 remeasure);
  virtual void measureInspectionTexts(OdDbMText* label, OdDbMText* rate, OdUInt8 remeasure);
  virtual void computeFrameBox(OdUInt8 unused);
  virtual double rotatedFrameWidth();
  virtual double textHeight(OdUInt8 withGaps);
  virtual double textWidth(OdUInt8 withGaps);
  // DIMTMOVE 0, 1, 2 to the three placements below; other values do nothing.
  virtual void placeMovedText(OdUInt16 textMove, double fitArrow, double extension);
  virtual void placeTextMovingDimLine(double fitArrow);
  virtual void placeTextWithLeader(double fitArrow, double extension);
  virtual void placeTextWithoutLeader(double extension);

  // --- Shared operations ---

  void setTextParams(OdUInt16 just, OdUInt16 tad, double gap);
  void setInspectionParams(OdUInt8 label, OdUInt8 rate, OdUInt8 frameShape);
  // Where text and arrows go when not all fit (the fit flags set beforehand).
  void decideFit(OdInt16 fit);
  double totalTextWidth() const;
  double maxTextHeight() const;
  // The angle a chord subtends on a circle; pi for a zero radius.
  static double chordAngle(double chord, double radius);

  static double boxWidth(const OdGeExtents3d& box) { return box.maxPoint().x - box.minPoint().x; }
  static double boxHeight(const OdGeExtents3d& box) { return box.maxPoint().y - box.minPoint().y; }

  // --- Fields ---

  OdUInt16 dimJust = 0;
  OdUInt16 dimTad = 0;
  double textGap = 0.0;
  OdUInt8 boxedText = 0;
  double arrow1Size = 0.0;
  double arrow2Size = 0.0;
  double fitArrowLength = 0.0;
  OdUInt8 arrow1Flipped = 0;
  OdUInt8 arrow2Flipped = 0;
  OdUInt8 arrow1Inward = 1;
  OdUInt8 arrow2Inward = 1;
  OdUInt8 labelShown = 0;
  OdUInt8 rateShown = 0;
  OdUInt8 inspectionFrame = 0;
  OdGePoint3d defPoint1;
  OdGePoint3d defPoint2;
  OdGePoint3d xLine1End;
  OdGePoint3d xLine2End;
  OdGeVector3d auxDir1 = OdGeVector3d(1, 0, 0);
  OdGeVector3d auxDir2 = OdGeVector3d(1, 0, 0);
  OdGeVector3d arrow1Dir = OdGeVector3d(1, 0, 0);
  OdGeVector3d arrow2Dir = OdGeVector3d(1, 0, 0);
  OdGePoint3d arrow1Point;
  OdGePoint3d arrow2Point;
  OdUInt8 arrowsInside = 1;
  OdUInt8 textInside = 1;
  OdUInt8 allFit = 0;
  OdUInt8 textFits = 0;
  OdUInt8 textWide = 1;
  OdUInt8 arrowsFit = 0;
  OdGePoint3d storedTextPosition;
  OdGePoint3d textPosition;
  OdGeVector3d textDirection = OdGeVector3d(1, 0, 0);
  double textRotation = 0.0;
  OdUInt8 textRotated = 0;
  OdGeVector3d textOffsetDir = OdGeVector3d(0, 1, 0);
  OdGePoint3d labelPosition;
  OdGePoint3d ratePosition;
  OdUInt8 textOnLine = 1;
  OdGeExtents3d textBox;
  OdGeExtents3d frameBox;
  OdGeExtents3d labelBox;
  OdGeExtents3d rateBox;
  OdUInt8 userTextPosition = 0;
  OdGePoint3d lineExtStart;
  OdGePoint3d lineExtEnd;
  OdUInt8 lineExtPresent = 0;
  OdInt16 lineSegmentCount = 2;
  OdGePoint3d leaderEnd;
  OdGePoint3d leaderBend;
  OdGePoint3d leaderStart;
  OdUInt8 leaderPresent = 0;
  OdGeVector3d horizontalX = OdGeVector3d(1, 0, 0);
  OdGeVector3d horizontalY = OdGeVector3d(0, 1, 0);
  OdUInt8 dimTih = 0;
  OdUInt8 dimToh = 0;
  double dimTvp = 0.0;
  OdUInt8 textHorizontal = 0;
  OdUInt8 textSplit = 0;
  double lowerPartHeight = 0.0;
  double upperPartHeight = 0.0;
  double splitTextWidth = 0.0;

protected:
  // The text's extents with its direction along X, or the point textPosition without a text.
  void measureInto(OdDbMText* text, OdGeExtents3d& box) const;
};
