#pragma once
// The end-point snaps of PDF underlays. The module "PdfModuleVI" (outside the program) derives
// from OdPdfSnapModule and draws the vector geometry of a reference's page, in world coordinates,
// into a PdfSnapGrabberImpl, which keeps the points snapped to.

#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/vectorizer/OdGiDummyGeometry.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

class OdDbEntity;

class OdPdfSnapModule : public OdRxModule {
public:
  // Draws the page of the PDF reference into the sink.
  virtual OdResult getSnapGeometry(const OdDbEntity* pdfReference, OdGiGeometry* sink) = 0;
};

// Keeps, of what is drawn into it with no transform applied: every polyline point, the start of
// a circle, the first and third points of a three-point arc, and the ends of a NURBS curve.
class PdfSnapGrabberImpl : public OdStaticRxObject<OdGiDummyGeometry<OdGiGeometry>> {
public:
  explicit PdfSnapGrabberImpl(OdGePoint3dArray& points) : m_points(points) {}

  void pushModelTransform(const OdGeMatrix3d&) override {}
  void pushModelTransform(const OdGeVector3d&) override {}
  void popModelTransform() override {}
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override {}
  void pushClipBoundary(OdGiClipBoundary*) override {}
  void popClipBoundary() override {}
  void draw(const OdGiDrawable*) override {}

  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circle(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&) override {}
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType arcType) override;
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {}
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
  void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType) override {}
  void pline(const OdGiPolyline&, OdUInt32, OdUInt32) override {}
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override {}
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32,
            bool, const OdGiTextStyle*) override {}
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override {}
  void worldLine(const OdGePoint3d[2]) override {}

private:
  OdGePoint3dArray& m_points;
};
