#pragma once
// OdGiLinetyper: the conveyor node that lays simple linetypes (dashes, gaps, dots, embedded
// shapes and text) along the curves that flow through it. The vectoriser selects the linetype of
// each entity with setLinetype; the node then replaces every polyline, polygon outline, circle,
// arc, ellipse, NURBS curve, lightweight polyline and wire edge of shells and meshes by the
// visible pieces of the pattern. While the linetype is continuous, ByBlock, ByLayer or too dense
// to show, or the node is disabled, its sources draw straight into its destination.
//
// OdGiLinetyperImpl.h holds the implementation; OdGiDgLinetyper extends it with complex
// linetypes, OdGiLinetypeRedir switches between the two.

#include "geometry/values/OdGeDoubleArray.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

class OdDbStub;
class OdGiConveyorContext;
class OdGiDeviation;
class OdGiLinetypeTraits;

class OdGiLinetyper : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiLinetyper);

public:
  // The flag word setLinetype answers (without kDisabled and kCacheOn). The record's
  // setAttributes gives the first four; bits the node does not know come back unchanged.
  enum Flags : OdUInt32 {
    kByBlock = 0x8000,
    kByLayer = 0x10000,
    kContinuous = 0x20000,
    kComplex = 0x80000,   // for the complex linetyper; the simple one does not apply it
    kTooDense = 0x100000, // continuous, or pattern length × scale below the minimum
    kDisabled = 0x200000,
    kCacheOn = 0x400000,
    kPassThrough = 0x138000, // any of these: primitives pass unchanged
  };

  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  // Selects the linetype of the following primitives: opens the id's drawable through the draw
  // context and lets it fill the node's linetype traits. Answers the flag word.
  virtual OdUInt32 setLinetype(OdDbStub* linetypeId, double scale = 1.0,
                               double minPatternLength = 0.0) = 0;
  virtual OdGiLinetypeTraits* linetypeTraits() = 0;
  virtual void enable() = 0;
  virtual bool enabled() const = 0;
  virtual void disable() = 0;
  // Circles and arcs (ellipses and NURBS curves) are laid as analytic pieces instead of
  // tessellated ones.
  virtual void setCirclesAnalytic(bool analytic) = 0;
  virtual bool circlesAnalytic() const = 0;
  virtual void setCurvesAnalytic(bool analytic) = 0;
  virtual bool curvesAnalytic() const = 0;
  // The node's own geometry while it is enabled and not passing through, else null.
  virtual OdGiConveyorGeometry* processingGeometry() = 0;
  // The cache keeps, per linetype id, the flags and the prepared pattern.
  virtual void cacheOn() = 0;
  virtual void cacheOff() = 0;
  virtual bool cacheIsOn() const = 0;
  virtual void dropCache() = 0;
  // Stores the destination without relinking the sources.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiLinetyperPtr = OdSmartPtr<OdGiLinetyper>;
