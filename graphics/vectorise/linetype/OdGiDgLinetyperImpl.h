#pragma once
// The implementation of the complex linetyper: OdGiDgLinetypeApplierImpl lays the stroke
// patterns of a record along a curve and hands dashes, dots and symbols to a DgSegTaker;
// OdGiDgLinetyperCore is the simple linetyper's core with the record selection and cache, the
// dash output (wide outlines with end caps) and the symbol output (recorded drawables played
// through a transform and, for cut strokes, a clipper).

#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyper.h"
#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"
#include "graphics/vectorise/xform/OdGiXform.h"

#include <memory>

class OdGiDgLinetypeApplierImpl : public OdGiLinetypeApplierImpl {
public:
  // The complex linetyper's callbacks. Parameters are those of the current curve.
  class DgSegTaker : public OdGiLinetypeApplier::SegTaker {
  public:
    virtual void strokeDot(double param, const OdGiDgStroke& stroke) = 0;
    // The dash [from, to]; a clip start replaces from and a clip end replaces to for what is
    // drawn (null: none).
    virtual void strokeDash(double from, double to, const OdGiDgStroke& stroke,
                            const double* clipEnd, const double* clipStart) = 0;
    virtual void strokeSymbol(double from, double to, const OdGiDgStroke& stroke,
                              const double* clipEnd, const double* clipStart) = 0;
    virtual void setCurve(const OdGeCurve3d* curve) = 0;
    // Copies the normal out; answers whether it is unknown.
    virtual bool normal(OdGeVector3d& normal) const = 0;
    // An unknown normal becomes (0, 0, 1); a normal pointing down is reversed.
    virtual void prepareNormal() = 0;
    virtual double viewScale(bool byFieldWidth) = 0;

  protected:
    ~DgSegTaker() = default;
  };

  explicit OdGiDgLinetypeApplierImpl(DgSegTaker* taker) : m_pDgTaker(taker) {}

  // The record's patterns take the place of a simple linetype.
  void setLinetype(const OdGiLinetype&, double) override {}
  void getLinetype(OdGiLinetype&) const override {}
  void setPreparedLinetype(const OdGiLinetype&, double) override {}
  // Lays every stroke pattern of the record; false as soon as one cannot be laid. The taker and
  // mode arguments are not used.
  bool apply(const OdGeCurve3d& curve, SegTaker& taker, int mode) override;

  void setRecord(const OdGiDgLinetypeRecord* record, double scale) {
    m_pRecord = record;
    m_scale = scale;
  }
  // The curve a caching curve wraps (for offsets); null when there is none.
  void setBaseCurve(const OdGeCurve3d* curve) { m_pBaseCurve = curve; }
  bool vertexMode() const { return m_vertexMode; }
  void setVertexMode(bool on) { m_vertexMode = on; }
  // The iterations of the last pattern laid.
  OdInt32 iterations() const { return m_repetitions; }

private:
  bool applyPattern(const OdGiDgStrokePattern& pattern);
  double patternScale(const OdGiDgStrokePattern& pattern);
  bool layoutPattern(const OdGiDgStrokePattern& pattern, const OdGeCurve3d* offset);
  bool layStrokes(const OdGiDgStrokePattern& pattern, const OdGeCurve3d* offset);
  void placeEndSymbols(const OdGiDgStrokePattern& pattern, const OdGeCurve3d* offset);
  bool applyPerSegment(const OdGiDgStrokePattern& pattern);
  std::unique_ptr<OdGeCurve3d> offsetCurve(const OdGiDgStrokePattern& pattern);
  double advanceOn(double param, double length, bool forward) const;

  const OdGiDgLinetypeRecord* m_pRecord = nullptr;
  DgSegTaker* m_pDgTaker;
  const OdGeCurve3d* m_pBaseCurve = nullptr;
  bool m_clipLast = false;
  OdInt32 m_stretchCount = 0;
  double m_stretchLength = 0.0;
  bool m_vertexMode = true;
  bool m_inSegment = false;
  OdInt32 m_firstEndSymbol = -1;
  double m_phaseRest = 0.0;
  bool m_phasePending = false;
  bool m_centred = false;
};

class OdGiDgLinetyperCore : public OdGiLinetyperCore, public OdGiDgLinetypeApplierImpl::DgSegTaker {
public:
  OdGiDgLinetyperCore();
  ~OdGiDgLinetyperCore() override;

  OdUInt32 setLinetype(OdDbStub* linetypeId, double scale, double minPatternLength) override;
  void dropCache() override;
  OdGiDgLinetypeTraits& dgLinetypeTraits() { return m_dgTraits; }
  const OdGiDgLinetypeRecord& currentRecord() const { return *m_pCurrentRecord; }
  OdGiDgLinetypeApplierImpl& dgApplier() { return *m_pDgApplier; }

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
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

  // --- Reports of the simple applier are not used -------------------------------------------
  void dot(double) override {}
  void dash(double, double) override {}
  void shape(double, const OdGiLinetypeDashEntry&) override {}
  bool abort() override { return OdGiLinetyperCore::abort(); }

  // --- DgSegTaker -----------------------------------------------------------------------------
  void strokeDot(double param, const OdGiDgStroke&) override { takeDot(param); }
  void strokeDash(double from, double to, const OdGiDgStroke& stroke, const double* clipEnd,
                  const double* clipStart) override;
  void strokeSymbol(double from, double to, const OdGiDgStroke& stroke, const double* clipEnd,
                    const double* clipStart) override;
  void setCurve(const OdGeCurve3d* curve) override { m_pCurrentCurve = curve; }
  bool normal(OdGeVector3d& normal) const override {
    normal = m_normal;
    return m_normalUnknown;
  }
  void prepareNormal() override;
  double viewScale(bool byFieldWidth) override;

  // Records every symbol of the current record (entries whose recording fails stay null).
  void recordSymbols();

protected:
  class DgTraits : public OdGiDgLinetypeTraits {
  public:
    void strokePatterns(OdGiDgStrokePatternArray& patterns) const override {
      patterns = m_pCore->m_pCurrentRecord->m_strokePatterns;
    }
    void setStrokePatterns(const OdGiDgStrokePatternArray& patterns) override {
      m_pCore->m_pCurrentRecord->m_strokePatterns = patterns;
    }
    double patternLength() const override { return m_pCore->m_pCurrentRecord->m_patternLength; }
    void setPatternLength(double length) override {
      m_pCore->m_pCurrentRecord->m_patternLength = length;
    }
    double scale() const override { return m_pCore->m_effectiveScale; }
    void setScale(double scale) override { m_pCore->m_effectiveScale = scale; }
    OdGiDgLinetyperCore* m_pCore = nullptr;
  };

  bool applyCurve(const OdGeCurve3d& curve, int mode) override {
    m_pDgApplier->setBaseCurve(m_pCachedBase);
    return OdGiLinetyperCore::applyCurve(curve, mode);
  }
  double traitsPatternLength() const override { return m_pCurrentRecord->m_patternLength; }
  void setTraitsPatternLength(double length) override {
    m_pCurrentRecord->m_patternLength = length;
  }
  // Opens the linetype, lets it fill the record and finishes the record.
  OdUInt32 loadRecord(OdDbStub* linetypeId);
  void afterSetAttributes(OdUInt32 flags);
  void drawDash(double from, double to, const OdGiDgStroke& stroke, const double* clipEnd,
                const double* clipStart);
  // The outline of the band around the sampled centre line, with its end caps.
  void buildWideOutline(OdGePoint3dArray& points, OdGeDoubleArray& params,
                        const OdGiDgStroke& stroke, OdGePoint3dArray& outline);
  void addEndCap(OdGePoint3dArray& outline, const OdGiDgStroke& stroke, const OdGePoint3d& a,
                 const OdGePoint3d& b, double halfWidth, const OdGeVector3d& sideNormal, bool left,
                 bool right, bool atEnd);
  void chordParameters(const OdGePoint3dArray& points, OdGeDoubleArray& params) const;
  // The deviation for sampling the curve.
  double sampleDeviation(const OdGeCurve3d& curve) const;
  void playSymbol(const OdGiDrawable& symbol, const OdGiDgStroke& stroke, bool clipped);

  OdGiDgLinetypeRecord m_ownRecord;
  std::map<OdDbStub*, OdGiDgLinetypeRecord> m_dgCache;
  OdGiDgLinetypeRecord* m_pCurrentRecord = &m_ownRecord;
  OdGiDgLinetypeApplierImpl* m_pDgApplier = nullptr;
  OdGiXformPtr m_pSymbolXform;
  OdGiOrthoClipperPtr m_pSymbolClipper;
  OdGiConveyorEntryPoint m_entryA;
  OdGiConveyorEntryPoint m_entryB;
  OdStaticRxObject<DgTraits> m_dgTraits;
};

class OdGiDgLinetyperImpl
    : public OdGiLinetyperNode<OdGiDgLinetyperImpl, OdGiDgLinetyper, OdGiDgLinetyperCore> {
public:
  OdGiDgLinetyperImpl() = default;
  static OdRxObjectPtr pseudoConstructor();

  OdGiDgLinetypeTraits& dgLinetypeTraits() override {
    return OdGiDgLinetyperCore::dgLinetypeTraits();
  }
};
