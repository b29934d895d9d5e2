/*
 * Callers give the object a draw context, switch lineweight tracking on if they want it, draw
 * through geometry() and then read the extents and the largest lineweight. Tracking has to be on
 * before the drawing starts, because earlier primitives are not looked at again. To reuse the
 * object, setExtents gives it new starting extents and clears the index, while the context and the
 * tracking switch stay as they were.
 */
#pragma once
// OdGsExtAccum: the graphics system's extents accumulator. A conveyor node that passes every
// primitive to a core accumulator (OdGiExtAccum), which measures it, and notes the largest
// standard lineweight among the primitives that carry one while tracking is on.

#include "graphics/vectorise/extents/OdGiExtAccum.h"

// The two bases make the object both the accumulator that callers configure and the geometry sink
// that they draw into. That is how it sees each primitive before the inner accumulator does.
class OdGsExtAccum : public OdGiConveyorNodeImpl<OdGsExtAccum, OdGiExtAccum>,
                     public OdGiConveyorGeometry {
  OD_RX_DECLARE_CLASS(OdGsExtAccum);

public:
  // Makes the core accumulator (OdError 254 while its class is not registered).
  OdGsExtAccum();
  static OdRxObjectPtr pseudoConstructor();

  // Must be called before drawing if lineweights are wanted; the pointer is kept without
  // ownership.
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  // Returns this object and not the inner accumulator's geometry; drawing into the inner one
  // directly would measure correctly but bypass the lineweight search.
  OdGiConveyorGeometry& geometry() override { return *this; }
  bool getExtents(OdGeExtents3d& extents) const override;
  // Also forgets the largest lineweight.
  void setExtents(const OdGeExtents3d& extents) override;
  // Widens the current extents and leaves the largest lineweight as it is.
  void addExtents(const OdGeExtents3d& extents) override;
  // Only flips the switch. The index found so far is kept, so turning tracking off and on again
  // continues the same search.
  void setTrackLineweight(bool track) { m_trackLineweight = track; }
  bool isTrackingLineweight() const { return m_trackLineweight; }
  // An index into the standard lineweights, not a lineweight; maxLineweight() does the conversion.
  OdInt32 maxLineweightIndex() const { return m_maxLineweightIndex; }
  // Overwrites the index without a range check or comparison, so it can also lower it. Later
  // primitives raise it from the value given here, and maxLineweight() looks up whatever was
  // stored.
  void setMaxLineweightIndex(OdInt32 index) { m_maxLineweightIndex = index; }
  // The lineweight of the largest index met, 0 for none.
  OdInt32 maxLineweight() const;

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  // Swallowed here: the call reaches neither the inner accumulator nor the lineweight search.
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  // Measured without noting a lineweight, as are rays, raster images and metafiles.
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  // Texts raise the lineweight only when the style's flags have bit 0x20.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  // Takes a style as texts do, but notes the lineweight without looking at its flags.
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  // Returns false for every block and does not forward it, so nothing is measured by this call.
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }

private:
  // Called by the primitive methods after forwarding; raises the index from the context's current
  // traits and never lowers it.
  void noteLineweight();

  // Does all the measuring. It is created in the constructor and is expected to be non-null from
  // then on.
  OdGiExtAccumPtr m_inner;
  // Off by default, so a caller interested only in extents does not pay for reading the traits on
  // each primitive.
  bool m_trackLineweight = false;
  // Starts at 0, for which maxLineweight() gives 0, and grows only while tracking is on, unless
  // set directly.
  OdInt32 m_maxLineweightIndex = 0;
  // Borrowed from the caller of setDrawContext. Null until then, which noteLineweight treats as
  // nothing to note.
  OdGiConveyorContext* m_pTraitsContext = nullptr;
};

using OdGsExtAccumPtr = OdSmartPtr<OdGsExtAccum>;
