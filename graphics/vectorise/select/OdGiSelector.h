/*
 * Turns the arrival of geometry into a selection hit without looking at the geometry. The
 * implementation is both a conveyor node, which links it to its source, and a simplifier, whose
 * primitive callbacks all funnel into one private report(). That method takes the drawable from
 * the draw context, so a context must be set and must have a current drawable before primitives
 * arrive, or they are dropped silently. The reactor can be set or cleared at any time between
 * primitives.
 */
#pragma once
// OdGiSelector: a terminal conveyor node for clients that build their own selection conveyors.
// Whatever primitive reaches it is a hit: the drawable being vectorised is reported to the
// reactor once (its descriptor's kSelected bit marks it) and nothing goes on to the destination.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGsSelectionReactor;

class OdGiSelector : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiSelector);

public:
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  // Not counted; null reports nothing.
  virtual void setReactor(OdGsSelectionReactor* reactor) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiSelectorPtr = OdSmartPtr<OdGiSelector>;

// Parameters stay unnamed in most overrides because their values play no part: even a polyline
// with a count of 0 is a hit. Clipping to the selection area therefore has to happen upstream of
// this node.
class OdGiSelectorImpl : public OdGiConveyorNodeImpl<OdGiSelectorImpl, OdGiSelector>,
                         public OdGiGeometrySimplifier {
public:
  static OdRxObjectPtr pseudoConstructor();

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setReactor(OdGsSelectionReactor* reactor) override { m_pReactor = reactor; }
  // Passes the call to the node base by name. The destination is accepted, but no primitive
  // override here sends anything to it.
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  void polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGsMarker) override {
    report();
  }
  void polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override {
    report();
  }
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override { report(); }
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override { report(); }
  void meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
                const OdGiVertexData*) override {
    report();
  }
  void shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*,
                 const OdGiFaceData*, const OdGiVertexData*) override {
    report();
  }
  void circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                  const OdGeVector3d*) override {
    report();
  }
  void circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {
    report();
  }
  // Curves report directly and are not broken into segments first, since the shape cannot change
  // the result.
  void circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override {
    report();
  }
  void circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                       OdGiArcType, const OdGeVector3d*) override {
    report();
  }
  void ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType,
                    const OdGeVector3d*) override {
    report();
  }
  void nurbsProc(const OdGeNurbCurve3d&) override { report(); }
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*,
                OdInt32, bool, const OdGiTextStyle*, const OdGeVector3d*) override {
    report();
  }
  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                 const OdGiTextStyle*, const OdGeVector3d*) override {
    report();
  }
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                       const OdGiRasterImage*, const OdGePoint2d*, OdUInt32, bool, double, double,
                       double) override {
    report();
  }
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                    const OdGiMetafile*, bool, bool) override {
    report();
  }
  // Builds the second point from the direction and joins the two-point form, so both ways of
  // giving a line end in report().
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override {
    xlineProc(point, point + direction);
  }
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override {
    rayProc(point, point + direction);
  }
  // Extents are not a drawn primitive, so they must not count as a hit.
  void setExtentsProc(const OdGePoint3d*, bool) override {}
  // Bound blocks are declined here: support is 0 and boundBlockProc() answers false, without
  // reporting or marking anything.
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }

private:
  // Reports the current drawable unless it is marked already, then marks it.
  void report();

  // Held as a plain pointer and not released here, so the reactor must outlive its use or be
  // replaced by null first.
  OdGsSelectionReactor* m_pReactor = nullptr;
};
