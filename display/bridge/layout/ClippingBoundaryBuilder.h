#pragma once
// Turns the clip entity of a paper-space viewport into closed point loops in paper coordinates:
// a vectoriser draws the entity into a simplifier that collects every polyline it receives,
// chaining a polyline onto the previous loop when it starts where that loop ends. Curves are
// tessellated with the deviation of the sheet's overall view when one is given.

#include "database/core/OdDbObjectId.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/containers/OdArray.h"

class OdGsView;
class OdGsViewImpl;

class ClippingBoundaryBuilder : public OdGiBaseVectorizer {
public:
  // The collector of the loops.
  class Loops : public OdGiGeometrySimplifier {
  public:
    void clear();
    // Fewer than 2 points are ignored; a chain that starts at the last loop's end (and is not
    // closed itself) continues that loop, else it starts a new one.
    void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
    using OdGiGeometrySimplifier::polylineOut;
    void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
    // A polyline with width or thickness gives its centre line, its arcs sampled with the
    // circle deviation; a thin one goes to the simplifier.
    void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                   OdUInt32 firstSegment, OdUInt32 numSegments) override;
    // The first four vertices as a closed loop: 0, 1, 3, 2, 0.
    void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                  const OdGiVertexData* vertexData) override;
    // The outlines of the faces.
    void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                   const OdInt32* faceList, const OdGiEdgeData* edgeData,
                   const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;

    OdInt32 m_loopCount = 0;
    OdArray<OdInt32> m_loopSizes;
    OdArray<OdGePoint3d> m_points;
  };

  // Answers deviations with the held view's (an OdGsViewImpl).
  class DeviationRedir : public OdGiDeviation {
  public:
    double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

    OdSmartPtr<OdGsViewImpl> m_pView;
    OdUInt32 m_flag = 0;
  };

  ClippingBoundaryBuilder();
  ~ClippingBoundaryBuilder() override;

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  // The view whose deviations tessellate curves when it is a view of the graphics system (true
  // when it is); otherwise the simplifier keeps its preset deviations.
  bool setDeviationSource(OdGsView* view, bool flag);
  // The redirector's answer with a view, else 0.
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

  // Draws the entity of the id into the loops; whether any loop came out. An id that does not
  // open gives none; an object that is no entity raises OdError_NotThatKindOfClass.
  bool build(const OdDbObjectId& clipEntityId);

  OdInt32 loopCount() const { return m_loops.m_loopCount; }
  const OdArray<OdInt32>& loopSizes() const { return m_loops.m_loopSizes; }
  const OdArray<OdGePoint3d>& points() const { return m_loops.m_points; }

private:
  Loops m_loops;
  DeviationRedir m_redirector;
};
