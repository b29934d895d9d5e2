#pragma once
// OdGiPolyline: the read-only view of a lightweight polyline that the geometry's pline primitive
// draws: 2D vertices in the plane of the normal at an elevation, a bulge and a pair of widths
// per segment, a constant width, thickness and the linetype-generation flag. Segment i runs from
// vertex i to vertex i + 1 (to vertex 0 for the last segment of a closed polyline).

#include "runtime/objects/RxObject.h"

class OdGeCircArc2d;
class OdGeCircArc3d;
class OdGeLineSeg2d;
class OdGeLineSeg3d;
class OdGePoint2d;
class OdGeVector3d;

class OdGiPolyline : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiPolyline);

public:
  enum SegType : OdInt32 {
    kLine = 0,       // a straight segment
    kArc = 1,        // a circular arc given by the bulge
    kCoincident = 2, // both ends at one point
    kPoint = 3,      // no following vertex
    kEmpty = 4,      // beyond the vertices
  };

  virtual OdUInt32 numVerts() const = 0;
  virtual bool isClosed() const = 0;
  virtual OdGeVector3d normal() const = 0;
  virtual double thickness() const = 0;
  virtual double getConstantWidth() const = 0;
  virtual bool hasWidth() const = 0;
  virtual bool hasPlinegen() const = 0;
  virtual double elevation() const = 0;
  virtual SegType segType(OdUInt32 index) const = 0;
  virtual void getLineSegAt(OdUInt32 index, OdGeLineSeg2d& segment) const = 0;
  virtual void getLineSegAt(OdUInt32 index, OdGeLineSeg3d& segment) const = 0;
  virtual void getArcSegAt(OdUInt32 index, OdGeCircArc2d& arc) const = 0;
  virtual void getArcSegAt(OdUInt32 index, OdGeCircArc3d& arc) const = 0;
  virtual void getPointAt(OdUInt32 index, OdGePoint2d& point) const = 0;
  virtual double getBulgeAt(OdUInt32 index) const = 0;
  virtual void getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const = 0;
  // The object the view reads (an entity of the database), with a reference added.
  virtual OdRxObjectPtr polyline() const = 0;
};
using OdGiPolylinePtr = OdSmartPtr<OdGiPolyline>;
