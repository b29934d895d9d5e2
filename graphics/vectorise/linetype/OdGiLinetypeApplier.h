#pragma once
// OdGiLinetypeApplier: lays the dash pattern of a simple linetype along one curve and reports
// what falls on it to a SegTaker: dots (one curve parameter), dashes (two parameters) and the
// shapes or texts of pattern elements (a parameter and the element, its offset and scale
// multiplied by the effective scale). It decides how many whole repetitions fit, the effective
// scale, where the pattern starts so that a line begins and ends alike, and when a curve is drawn
// without a pattern (too short, continuous, more than 10000 repetitions).
//
// Reports come in increasing parameter order within the curve's interval [L, U].

#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "runtime/objects/RxObject.h"

class OdGeCurve3d;

class OdGiLinetypeApplier : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiLinetypeApplier);

public:
  // Modes of apply.
  enum ApplyMode : int {
    kAutomatic = 0, // fitted when the curve is closed
    kFitted = 1,    // whole repetitions stretched to fill the curve
    kOpen = 2,      // never fitted; the leftover is shared between both ends
  };

  // The receiver of the applier's reports.
  class SegTaker {
  public:
    virtual void dot(double param) = 0;
    virtual void dash(double fromParam, double toParam) = 0;
    // The shape or text of an element at the parameter; offset and shape scale already scaled.
    virtual void shape(double param, const OdGiLinetypeDashEntry& record) = 0;
    // Asked before every tenth element; true stops the laying at once.
    virtual bool abort() { return false; }

  protected:
    ~SegTaker() = default;
  };

  // The tolerance of every parameter-at-length query.
  virtual void setDeviation(double deviation) = 0;
  // Stores a normalised copy: an empty pattern becomes the shared one-dot array, and a pattern
  // with no visible line element among its elements 0 .. n-2 gets a leading dot.
  virtual void setLinetype(const OdGiLinetype& linetype, double scale) = 0;
  // Lays the pattern along the curve. False when nothing was reported (a pattern without any
  // element longer than 1e-10 that cannot be laid). OdError 147 for an unbounded interval.
  virtual bool apply(const OdGeCurve3d& curve, SegTaker& taker, int mode) = 0;
  // The stored linetype (its dashes shared).
  virtual void getLinetype(OdGiLinetype& linetype) const = 0;
  virtual double linetypeScale() const = 0;
  // Stores the linetype unchanged (one that came out of getLinetype).
  virtual void setPreparedLinetype(const OdGiLinetype& linetype, double scale) = 0;
};
using OdGiLinetypeApplierPtr = OdSmartPtr<OdGiLinetypeApplier>;

class OdGiLinetypeApplierImpl : public OdGiLinetypeApplier {
public:
  OdGiLinetypeApplierImpl();

  static OdRxObjectPtr pseudoConstructor();

  void setDeviation(double deviation) override { m_deviation = deviation; }
  void setLinetype(const OdGiLinetype& linetype, double scale) override;
  bool apply(const OdGeCurve3d& curve, SegTaker& taker, int mode) override;
  void getLinetype(OdGiLinetype& linetype) const override { linetype = m_linetype; }
  double linetypeScale() const override { return m_scale; }
  void setPreparedLinetype(const OdGiLinetype& linetype, double scale) override;

  // The layout of the last apply: effective scale, repetitions and start offset.
  double effectiveScale() const { return m_effectiveScale; }
  OdInt32 repetitions() const { return m_repetitions; }
  double startOffset() const { return m_startOffset; }

protected:
  // Advances by the length from the parameter along the current curve.
  double advance(double param, double length) const;
  // Computes K, N and S; false when the curve is drawn without a pattern.
  bool layoutPattern();
  void layDashes();
  // A parameter more than 1e-10 beyond U becomes U.
  double clampToUpper(double param) const;

  OdGiLinetype m_linetype;
  double m_scale = 0.0;
  double m_deviation = 0.0;
  bool m_fit = false;
  const OdGeCurve3d* m_pCurve = nullptr;
  OdGeInterval m_interval{1e-12};
  double m_effectiveScale = 0.0;
  OdInt32 m_repetitions = 0;
  double m_startOffset = 0.0;
  SegTaker* m_pTaker = nullptr;
};

// The shared array of one default dash (a dot) for linetypes without dashes; null until the
// vectorisation module (or a test) creates it.
OdGiLinetypeDashEntryArray* odgiEmptyDashArray();
// Creates the shared array when it does not exist.
void odgiCreateEmptyDashArray();
// Frees the shared array when it exists.
void odgiReleaseEmptyDashArray();
