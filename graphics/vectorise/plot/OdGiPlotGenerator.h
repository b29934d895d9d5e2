#pragma once
// OdGiPlotGenerator: the conveyor node that gives plotted output the look of its plot style, in
// device coordinates. Every curve reaches it as points through the simplifier; it lays the
// plot-style linetype (one of 30 fixed dash patterns in hundredths of an inch) along them, draws
// lines wider than 1.25 device units as filled quads with end caps and joins, and replaces the
// filling of polygons by one of eight fill patterns. A device that draws wide polylines itself
// plugs in a PolylineOut, which is offered every solid wide polyline first. Switched off, the
// node's sources draw straight into its destination.

#include "geometry/hatch/OdHatchPatternLine.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGeCurve3d;
class OdGiDeviation;

class OdGiPlotGenerator : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiPlotGenerator);

public:
  // The device's own drawing of wide polylines.
  class PolylineOut {
  public:
    // True when the device drew the polyline (cap and join codes of the plot style, width in
    // device units); false leaves it to the node.
    virtual bool polylineOut(const OdGePoint3d* points, OdInt32 numPoints, OdInt32 capStyle,
                             OdInt32 joinStyle, double lineweight) = 0;

  protected:
    ~PolylineOut() = default;
  };

  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  // Relinks the sources when the value changes.
  virtual void enable(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual double dotPerInch() const = 0;
  // Rebuilds the fill patterns; setPlotStyle derives the dash scale and the device lineweight
  // from the resolution, so the resolution comes first.
  virtual void setDotPerInch(double dotsPerInch) = 0;
  // OdError_InvalidIndex for a plot-style linetype outside the table; nothing changes then.
  virtual void setPlotStyle(const OdPsPlotStyleValues& values) = 0;
  virtual void setExternalPolylineOut(PolylineOut* polylineOut) = 0;
  virtual PolylineOut* externalPolylineOut() const = 0;
  // Stores the destination without relinking the sources.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiPlotGeneratorPtr = OdSmartPtr<OdGiPlotGenerator>;

class OdGiPlotGeneratorImpl : public OdGiConveyorNodeImpl<OdGiPlotGeneratorImpl, OdGiPlotGenerator>,
                              public OdGiGeometrySimplifier {
  using NodeBase = OdGiConveyorNodeImpl<OdGiPlotGeneratorImpl, OdGiPlotGenerator>;

public:
  // Codes of the plot style's fields.
  static constexpr OdInt16 kSolidLinetype = 0;
  static constexpr OdInt16 kFirstPatternFill = 65;
  static constexpr OdInt16 kLastPatternFill = 72;
  // Lines at most this wide (device units) are drawn thin.
  static constexpr double kThinLineweight = 1.25;

  OdGiPlotGeneratorImpl();
  ~OdGiPlotGeneratorImpl() override;
  static OdRxObjectPtr pseudoConstructor();

  using NodeBase::destGeometry;
  using NodeBase::setDestGeometry;
  // The node's own geometry while enabled, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void enable(bool enabled) override;
  bool enabled() const override { return m_enabled; }
  double dotPerInch() const override { return m_dotsPerInch; }
  void setDotPerInch(double dotsPerInch) override;
  void setPlotStyle(const OdPsPlotStyleValues& values) override;
  void setExternalPolylineOut(PolylineOut* polylineOut) override { m_pPolylineOut = polylineOut; }
  PolylineOut* externalPolylineOut() const override { return m_pPolylineOut; }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    NodeBase::replaceDestGeometry(destGeometry);
  }

  const OdPsPlotStyleValues& plotStyle() const { return m_plotStyle; }
  double deviceLineweight() const { return m_deviceLineweight; }
  // The fill pattern of fill style 65 to 72.
  const OdArray<OdHatchPatternLine>& fillPattern(OdInt16 fillStyle) const;
  // The linetype is neither solid nor the object's.
  bool linetypeApplies() const;
  // The lineweight (millimetres) in device units: through the view's lineweight scale when it
  // has one, else by the resolution.
  double lineweightToDevice(double lineweight) const;

  // Primitives the simplifier does not take.
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  // Without a plot-style linetype; drawn as geometry only for SHX-font styles.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal = nullptr) override;

  // A polyline of the device lineweight: thin, a dot, the device's own, or quads with caps and
  // joins (a closed list only loses its caps).
  void drawWidePolyline(OdInt32 numPoints, const OdGePoint3d* points, bool closed, OdInt32 startCap,
                        OdInt32 endCap, OdInt32 join);
  // A dot of the lineweight: a bar one device unit across, a square or a disc.
  void drawDot(const OdGePoint3d& point, OdInt32 cap, OdInt32 join);
  // Samples of the curve between two parameters as a wide polyline.
  void drawWideDash(const OdGeCurve3d& curve, double fromParam, double toParam, OdInt32 startCap,
                    OdInt32 endCap);
  // Samples of the curve between two parameters, or its point, as a thin polyline.
  void drawThinDash(const OdGeCurve3d& curve, double fromParam, double toParam);
  void drawThinDot(const OdGeCurve3d& curve, double param);
  // The draw context's answer; false without one.
  bool abortRequested() const;
  // Sends a two-point stroke of a fill pattern.
  void drawStroke(const OdGePoint2d& start, const OdGePoint2d& end);

private:
  // Appends the cap at the start (atEnd false) or end of the points.
  void buildCap(const OdGePoint3d* points, OdInt32 numPoints, bool atEnd, OdInt32 cap, double h,
                OdGePoint3dArray& out);
  // The join at the vertex between the offsets a and b of its two segments; direction is the
  // unit direction of the segment that starts there.
  void buildJoin(const OdGePoint3d& vertex, OdInt32 join, const OdGeVector2d& a,
                 const OdGeVector2d& b, const OdGeVector2d& direction, double h,
                 OdGePoint3dArray& out);
  // Points of an arc around the centre in the XY plane, from the reference vector turned by
  // startAngle to it turned by endAngle (either way round).
  void appendArc(const OdGePoint3d& center, const OdGeVector2d& refVector, double radius,
                 double startAngle, double endAngle, OdGePoint3dArray& out);
  void polygonOutToDestination(const OdGePoint3dArray& points);
  void thinPolylineOut(OdInt32 numPoints, const OdGePoint3d* points);
  void fillWithPattern(OdInt32 numPoints, const OdGePoint3d* points);
  void buildFillPatterns();
  // Whether a shell or mesh is tessellated here rather than passed on.
  bool shouldSimplifyShell(const OdGiVertexData* vertexData) const;

  bool m_enabled = true;
  PolylineOut* m_pPolylineOut = nullptr;
  double m_dotsPerInch = 48.0;
  OdPsPlotStyleValues m_plotStyle;
  double m_deviceLineweight = 0.0;
  OdGePoint3dArray m_curvePoints;
  OdGePoint3dArray m_outPoints;
  OdGePoint3dArray m_dashPoints;
  OdArray<OdArray<OdHatchPatternLine>> m_fillPatterns;
  OdStaticRxObject<OdGiLinetypeApplierImpl> m_applier;
};

// The 31 plot-style linetypes (index 0 solid, 1 to 30 the fixed patterns, lengths in hundredths
// of an inch); empty outside the vectorisation module's life. Laid out on first use after
// odgiBuildPlotStyleLinetypes.
const OdArray<OdGiLinetype>& odgiPlotStyleLinetypes();
void odgiBuildPlotStyleLinetypes();
void odgiReleasePlotStyleLinetypes();
