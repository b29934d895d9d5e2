#pragma once
// Conveyor nodes that flatten geometry onto a plane: OdGiXYProjector drops every primitive onto
// the XY plane along +Z, OdGiPlaneProjector projects orthogonally onto a plane the caller sets.
// While enabled a projector takes the primitives of its sources, projects them and forwards them,
// rewriting curves that do not stay curves of their kind (a slanted circle becomes an elliptical
// arc); while disabled its sources draw straight into its destination. A projector is created
// disabled; forwarded pointers into its scratch arrays are valid only during the forwarding call.

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "runtime/containers/OdArray.h"

class OdGiXYProjector : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiXYProjector);

public:
  // Sources are pointed at the projector.
  virtual void enable() = 0;
  // Sources are pointed at the destination.
  virtual void disable() = 0;
  virtual bool enabled() const = 0;
};
using OdGiXYProjectorPtr = OdSmartPtr<OdGiXYProjector>;

class OdGiPlaneProjector : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiPlaneProjector);

public:
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual bool enabled() const = 0;
  // The plane's normal becomes the projection direction.
  virtual void setProjectionPlane(const OdGePlane& plane) = 0;
  virtual const OdGePlane& projectionPlane() const = 0;
  virtual const OdGeVector3d& projectionDirection() const = 0;
};
using OdGiPlaneProjectorPtr = OdSmartPtr<OdGiPlaneProjector>;

// The projection of every primitive onto one plane (the XY plane until set), forwarded to the
// destination the node gives.
class OdGiProjectorGeometry : public OdGiConveyorGeometry {
public:
  OdGiProjectorGeometry();

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  OdUInt32 boundBlockSupport() const override;
  bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                      const OdGeBoundBlock3d* block) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

  // The parts of a primitive, projected.
  OdGePoint3d projectPoint(const OdGePoint3d& point) const;
  OdGeVector3d projectVector(const OdGeVector3d& vector) const;
  // The direction, or its negation when it points against the normal given.
  OdGeVector3d projectNormal(const OdGeVector3d& normal) const;
  const OdGeMatrix3d& projectionMatrix() const { return m_projection; }

protected:
  virtual OdGiConveyorGeometry& projectorDestination() const = 0;
  void setPlane(const OdGePlane& plane);

  OdGePlane m_plane;
  OdGeVector3d m_direction;
  OdGeVector3d m_negatedDirection;

private:
  const OdGePoint3d* projectPoints(OdInt32 count, const OdGePoint3d* points);
  // A null extrusion for none or one of zero length, else the projected one.
  const OdGeVector3d* projectExtrusion(const OdGeVector3d* extrusion);
  const OdGeVector3d* projectNormals(OdInt32 count, const OdGeVector3d* normals,
                                     OdArray<OdGeVector3d>& scratch);
  const OdGiFaceData* projectShellFaceData(OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdGiFaceData* faceData);
  const OdGiVertexData* projectVertexData(OdInt32 count, const OdGiVertexData* vertexData);
  void forwardEllipse(const OdGeEllipArc3d& arc, const OdGePoint3d* endPoints, OdGiArcType arcType,
                      const OdGeVector3d* extrusion);

  OdGeMatrix3d m_projection;
  OdArray<OdGePoint3d> m_points;
  OdArray<OdGeVector3d> m_vertexNormals;
  OdArray<OdGeVector3d> m_faceNormals;
  OdGiVertexData m_vertexData;
  OdGiFaceData m_faceData;
  OdGeVector3d m_extrusion;
  OdGeCircArc3d m_circArc;
  OdGeEllipArc3d m_ellipArc;
  OdGeNurbCurve3d m_nurbs;
};

// The node part of both projectors: enabling points the sources at the projector, disabling at
// the destination; setting the destination or adding a source links by the flag.
template <class TNode, class TInterface>
class OdGiProjectorImpl : public OdGiConveyorNodeImpl<TNode, TInterface>,
                          public OdGiProjectorGeometry {
public:
  void enable() override {
    if (m_enabled)
      return;
    m_enabled = true;
    this->relinkSources(inputGeometry());
  }
  void disable() override {
    if (!m_enabled)
      return;
    m_enabled = false;
    this->relinkSources(inputGeometry());
  }
  bool enabled() const override { return m_enabled; }
  OdGiConveyorGeometry& inputGeometry() {
    return m_enabled ? static_cast<OdGiConveyorGeometry&>(*this) : this->destGeometry();
  }

protected:
  OdGiConveyorGeometry& projectorDestination() const override { return this->destGeometry(); }

private:
  bool m_enabled = false;
};

class OdGiXYProjectorImpl : public OdGiProjectorImpl<OdGiXYProjectorImpl, OdGiXYProjector> {};

class OdGiPlaneProjectorImpl
    : public OdGiProjectorImpl<OdGiPlaneProjectorImpl, OdGiPlaneProjector> {
public:
  void setProjectionPlane(const OdGePlane& plane) override { setPlane(plane); }
  const OdGePlane& projectionPlane() const override { return m_plane; }
  const OdGeVector3d& projectionDirection() const override { return m_direction; }
};
