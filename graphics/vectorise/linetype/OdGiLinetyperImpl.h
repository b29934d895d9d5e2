#pragma once
// The implementation of the simple linetyper. OdGiLinetyperCore holds the state and the
// geometry side (a geometry simplifier that lays the pattern through an OdGiLinetypeApplier and
// receives its reports as a SegTaker); OdGiLinetyperNode binds a core to a conveyor node
// interface. OdGiLinetyperImpl is the simple node, OdGiDgLinetyperImpl (OdGiDgLinetyperImpl.h)
// the complex one.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/linetype/OdGiLinetyper.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "runtime/objects/RxObjectImpl.h"

#include <map>

class OdGePolyline3d;
class LinetypeWidthEvaluator;

// The curve as the class of its kind, or null (geometry entities are not polymorphic).
template <class T>
struct OdGiCurveKindOf;
#define ODGI_CURVE_KIND(Class, kind)                                                               \
  class Class;                                                                                     \
  template <>                                                                                      \
  struct OdGiCurveKindOf<Class> {                                                                  \
    static constexpr OdGeEntityKind value = kind;                                                  \
  };
ODGI_CURVE_KIND(OdGeCircArc3d, kCircArc3d)
ODGI_CURVE_KIND(OdGeEllipArc3d, kEllipArc3d)
ODGI_CURVE_KIND(OdGeNurbCurve3d, kNurbCurve3d)
ODGI_CURVE_KIND(OdGeLineSeg3d, kLineSeg3d)
ODGI_CURVE_KIND(OdGePolyline3d, kPolyline3d)
ODGI_CURVE_KIND(OdGeCompositeCurve3d, kCompositeCrv3d)
ODGI_CURVE_KIND(OdGeCachingCurve3d, kExternalCurve3d)
ODGI_CURVE_KIND(OdGeOffsetCurve3d, kOffsetCurve3d)
#undef ODGI_CURVE_KIND

// Sets a value for the duration of a scope and puts the old one back on every way out.
template <class T>
class OdGiValueScope {
public:
  explicit OdGiValueScope(T& value) : m_value(value), m_saved(value) {}
  OdGiValueScope(T& value, T newValue) : m_value(value), m_saved(value) { value = newValue; }
  ~OdGiValueScope() { m_value = m_saved; }
  OdGiValueScope(const OdGiValueScope&) = delete;
  OdGiValueScope& operator=(const OdGiValueScope&) = delete;

private:
  T& m_value;
  T m_saved;
};

template <class T>
const T* odgiCurveAs(const OdGeCurve3d* curve) {
  return curve && curve->type() == OdGiCurveKindOf<T>::value ? static_cast<const T*>(curve)
                                                             : nullptr;
}

class OdGiLinetyperCore : public OdGiGeometrySimplifier, public OdGiLinetypeApplier::SegTaker {
public:
  using Flags = OdGiLinetyper::Flags;

  // Creates the applier through its class: OdError 254 when it is not registered.
  OdGiLinetyperCore();
  ~OdGiLinetyperCore() override;

  // --- Node operations ---------------------------------------------------------------------------
  virtual OdUInt32 setLinetype(OdDbStub* linetypeId, double scale, double minPatternLength);
  OdGiLinetypeTraits* linetypeTraits() { return &m_linetypeTraits; }
  void enable();
  bool enabled() const { return (m_flags & OdGiLinetyper::kDisabled) == 0; }
  void disable();
  void setCirclesAnalytic(bool analytic) { m_circlesAnalytic = analytic; }
  bool circlesAnalytic() const { return m_circlesAnalytic; }
  void setCurvesAnalytic(bool analytic) { m_curvesAnalytic = analytic; }
  bool curvesAnalytic() const { return m_curvesAnalytic; }
  OdGiConveyorGeometry* processingGeometry();
  void cacheOn();
  void cacheOff();
  bool cacheIsOn() const { return (m_flags & OdGiLinetyper::kCacheOn) != 0; }
  virtual void dropCache();
  // Where the sources are to draw: the node's own geometry or the destination.
  OdGiConveyorGeometry& linkTarget();
  bool passesThrough() const { return (m_flags & OdGiLinetyper::kPassThrough) != 0; }
  OdUInt32 flags() const { return m_flags; }

  // --- Geometry ---------------------------------------------------------------------------------
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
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
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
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
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }
  // Each edge of a run as its own two-point polyline through polylineProc.
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  using OdGiGeometrySimplifier::polylineOut;

  // --- SegTaker ---------------------------------------------------------------------------------
  void dot(double param) override { takeDot(param); }
  void dash(double fromParam, double toParam) override { takeDash(fromParam, toParam); }
  void shape(double param, const OdGiLinetypeDashEntry& record) override {
    takeShape(param, record);
  }
  bool abort() override;

  // The pattern as the record gave it, and the scale it is laid with.
  const OdGiLinetype& linetype() const { return m_linetype; }
  double effectiveScale() const { return m_effectiveScale; }

protected:
  class LinetypeTraits : public OdGiLinetypeTraits {
  public:
    double patternLength() const override;
    void dashes(OdArray<OdGiLinetypeDashEntry>& dashes) const override;
    double scale() const override { return m_pCore->m_effectiveScale; }
    void setDashes(const OdArray<OdGiLinetypeDashEntry>& dashes) override;
    void setScale(double scale) override { m_pCore->m_effectiveScale = scale; }
    void setPatternLength(double length) override;
    OdGiLinetyperCore* m_pCore = nullptr;
  };
  class TextStyleTraits : public OdGiTextStyleTraits {
  public:
    void setTextStyle(const OdGiTextStyle& style) override { m_pCore->m_loadedStyle = style; }
    OdGiLinetyperCore* m_pCore = nullptr;
  };
  struct CacheEntry {
    OdUInt32 flags = 0;
    double scaleRatio = 1.0;
    OdGiLinetype linetype;
    OdGiLinetype prepared;
  };
  // What the node needs of the conveyor node it is part of.
  virtual OdGiConveyorGeometry& destGeom() const = 0;
  // Points every source at linkTarget().
  virtual void relink() = 0;

  // The pattern-length accessors of the linetype traits (the complex linetyper redirects them).
  virtual double traitsPatternLength() const;
  virtual void setTraitsPatternLength(double length);
  // Opens the linetype's drawable and lets it fill the traits; the flag word.
  OdUInt32 loadLinetype(OdDbStub* linetypeId, OdGiDrawableTraits* traits);

  void takeDot(double param);
  void takeDash(double fromParam, double toParam);
  void takeShape(double param, const OdGiLinetypeDashEntry& record);
  // The dash on one curve (the pieces of a composite are handed back here).
  void dashOn(const OdGeCurve3d& curve, double fromParam, double toParam);
  void dotOn(const OdGeCurve3d& curve, double param);
  // Emits a thin or wide run of a polyline dash.
  void polylineDashOut(const OdGePoint3dArray& points, const OdGeDoubleArray& params);
  bool loadTextStyle(OdDbStub* styleId);
  // The node's normal from the given one or the points.
  void setNormalFrom(const OdGeVector3d* normal, OdInt32 numPoints, const OdGePoint3d* points,
                     bool usePreset);
  // Lays the pattern along the curve (currentCurve is set by the caller).
  virtual bool applyCurve(const OdGeCurve3d& curve, int mode);
  // The traits guard of a piece: thin pieces are not filled, wide ones drawn with lineweight 0
  // when filled.
  class PieceGuard;
  // Lightweight polyline laying (whole or per segment, also wide).
  void plineWhole(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 from,
                  OdUInt32 end, bool closedAll, bool conformal, bool markers);
  void plinePerSegment(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 from,
                       OdUInt32 end, bool markers);

  OdGiLinetype m_linetype;
  OdDbStub* m_currentLinetypeId = nullptr;
  double m_requestedScale = 1.0;
  double m_effectiveScale = 1.0;
  OdGiTextStyle m_loadedStyle;
  OdGiTextStyle m_workStyle;
  OdDbStub* m_loadedStyleId = nullptr;
  bool m_styleLoaded = false;
  const OdGeVector3d* m_pExtrusion = nullptr;
  OdGeVector3d m_extrusion;
  bool m_normalUnknown = true;
  OdGeVector3d m_normal;
  OdGePoint3dArray m_workPoints;
  OdGeDoubleArray m_workParams;
  OdGeVector3dArray m_derivatives;
  OdGeVector3d m_segmentFrame[3];
  OdInt32 m_segmentIndex = -1;
  OdUInt32 m_flags = OdGiLinetyper::kContinuous;
  bool m_circlesAnalytic = false;
  bool m_curvesAnalytic = false;
  int m_applyMode = OdGiLinetypeApplier::kOpen;
  bool m_normalPreset = false;
  OdGiLinetypeApplierPtr m_pApplier;
  const OdGeCurve3d* m_pCurrentCurve = nullptr;
  // The curve a caching curve wraps, for its dashes.
  const OdGeCurve3d* m_pCachedBase = nullptr;
  double m_widths[2] = {0.0, 0.0};
  bool m_thin = true;
  bool m_constantSegmentWidths = false;
  LinetypeWidthEvaluator* m_pWidthEvaluator = nullptr;
  std::map<OdDbStub*, CacheEntry> m_cache;
  OdStaticRxObject<LinetypeTraits> m_linetypeTraits;
  OdStaticRxObject<TextStyleTraits> m_textStyleTraits;
};

// A conveyor node of the interface whose geometry side is the core.
template <class TNode, class TInterface, class TCore>
class OdGiLinetyperNode : public OdGiConveyorNodeImpl<TNode, TInterface>, public TCore {
  using NodeBase = OdGiConveyorNodeImpl<TNode, TInterface>;

public:
  OdGiConveyorGeometry& inputGeometry() { return TCore::linkTarget(); }

  void setDrawContext(OdGiConveyorContext* drawContext) override {
    NodeBase::setDrawContext(drawContext);
    TCore::setDrawContext(drawContext);
  }
  void setDeviation(const OdGiDeviation* deviation) override {
    OdGiGeometrySimplifier::setDeviation(deviation);
  }
  void setDeviation(const OdGeDoubleArray& deviations) override {
    OdGiGeometrySimplifier::setDeviation(deviations);
  }
  OdUInt32 setLinetype(OdDbStub* linetypeId, double scale, double minPatternLength) override {
    return TCore::setLinetype(linetypeId, scale, minPatternLength);
  }
  OdGiLinetypeTraits* linetypeTraits() override { return TCore::linetypeTraits(); }
  void enable() override { TCore::enable(); }
  bool enabled() const override { return TCore::enabled(); }
  void disable() override { TCore::disable(); }
  void setCirclesAnalytic(bool analytic) override { TCore::setCirclesAnalytic(analytic); }
  bool circlesAnalytic() const override { return TCore::circlesAnalytic(); }
  void setCurvesAnalytic(bool analytic) override { TCore::setCurvesAnalytic(analytic); }
  bool curvesAnalytic() const override { return TCore::curvesAnalytic(); }
  OdGiConveyorGeometry* processingGeometry() override { return TCore::processingGeometry(); }
  void cacheOn() override { TCore::cacheOn(); }
  void cacheOff() override { TCore::cacheOff(); }
  bool cacheIsOn() const override { return TCore::cacheIsOn(); }
  void dropCache() override { TCore::dropCache(); }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    NodeBase::replaceDestGeometry(destGeometry);
  }

protected:
  OdGiConveyorGeometry& destGeom() const override { return NodeBase::destGeometry(); }
  void relink() override { NodeBase::relinkSources(TCore::linkTarget()); }
};

class OdGiLinetyperImpl
    : public OdGiLinetyperNode<OdGiLinetyperImpl, OdGiLinetyper, OdGiLinetyperCore> {
public:
  OdGiLinetyperImpl() = default;
  static OdRxObjectPtr pseudoConstructor();
};
