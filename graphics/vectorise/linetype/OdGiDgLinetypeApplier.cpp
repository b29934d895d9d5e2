// Laying the stroke patterns of a complex linetype along one curve.

#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiDgStrokeGeometry.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr double kTol = 1e-10;
// Layouts needing more repetitions fail. The test is made on the double, before the count is
// narrowed to OdInt32.
constexpr double kMaxIterations = 50000;
constexpr int kAbortInterval = 10;

bool isZero(double value) {
  return std::fabs(value) <= kTol;
}

OdGeInterval intervalOf(const OdGeCurve3d& curve) {
  OdGeInterval interval(1e-12);
  curve.getInterval(interval);
  return interval;
}

} // namespace

// The unit vector to the left of p to q, seen with the normal pointing at the viewer: along x with
// normal z it is y. Coincident points have no direction and get an arbitrary vector perpendicular
// to the normal.
OdGeVector3d odgiSegmentNormal(const OdGePoint3d& p, const OdGePoint3d& q,
                               const OdGeVector3d& normal) {
  OdGeVector3d v = q - p;
  if (v.isZeroLength())
    return normal.perpVector();
  v.rotateBy(1.5707963267948966, normal);
  return v.normal();
}

// Halves the angle between two segment normals and lengthens the result so that, multiplied by a
// distance, it reaches the crossing of the two offset lines. For a left turn from x to y, k1 = (0,
// 1) and k2 = (-1, 0) give (-1, 1), of length 1.41.
OdGeVector3d odgiMitreDirection(const OdGeVector3d& k1, const OdGeVector3d& k2,
                                const OdGeVector3d& normal, const OdGeVector3d& incoming) {
  OdGeVector3d w = k1 + k2;
  // When the path doubles back the normals cancel. The cross product then points straight on along
  // the incoming segment; its sine is zero, so it stays a unit vector.
  if (w.isZeroLength())
    w = k2.crossProduct(-normal);
  w.normalize();
  if (!incoming.isZeroLength()) {
    const double sine = incoming.normal().crossProduct(w).length();
    if (!isZero(sine))
      w /= sine;
  }
  return w;
}

// Returns exactly as many points as the polyline has, so vertex indices still match. Directions
// come from the distinct vertices alone, and repeated ones share a moved point: A, A, B has runs
// 0, 0, 1. The first and last vertices move square to their own segment, and a polyline collapsed
// to one point is not moved.
OdGePoint3dArray odgiOffsetPolyline(const OdGePolyline3d& polyline, const OdGeVector3d& normal,
                                    double distance) {
  const int count = polyline.numFitPoints();
  OdGePoint3dArray result;
  if (count == 0)
    return result;
  result.resize(OdUInt32(count));
  // The distinct vertices and the run each vertex belongs to.
  OdGePoint3dArray distinct;
  OdArray<OdUInt32> runOf;
  for (int i = 0; i < count; ++i) {
    const OdGePoint3d vertex = polyline.fitPointAt(i);
    if (distinct.isEmpty() || !vertex.isEqualTo(distinct.last()))
      distinct.append(vertex);
    runOf.append(distinct.length() - 1);
  }
  const OdUInt32 n = distinct.length();
  OdGePoint3dArray moved(n);
  for (OdUInt32 j = 0; j < n; ++j) {
    if (n == 1) {
      moved.append(distinct[0]);
    } else if (j == 0) {
      moved.append(distinct[0] + odgiSegmentNormal(distinct[0], distinct[1], normal) * distance);
    } else if (j == n - 1) {
      moved.append(distinct[j] +
                   odgiSegmentNormal(distinct[j - 1], distinct[j], normal) * distance);
    } else {
      const OdGeVector3d k1 = odgiSegmentNormal(distinct[j - 1], distinct[j], normal);
      const OdGeVector3d k2 = odgiSegmentNormal(distinct[j], distinct[j + 1], normal);
      moved.append(distinct[j] +
                   odgiMitreDirection(k1, k2, normal, distinct[j] - distinct[j - 1]) * distance);
    }
  }
  for (int i = 0; i < count; ++i)
    result[OdUInt32(i)] = moved[runOf[OdUInt32(i)]];
  return result;
}

// The curve is kept by address while its patterns are laid. Without a record nothing is drawn and
// the result is still true; a pattern that fails or is aborted stops the ones after it.
bool OdGiDgLinetypeApplierImpl::apply(const OdGeCurve3d& curve, SegTaker&, int) {
  curve.getInterval(m_interval);
  if (!m_interval.isBounded())
    throw OdError(eDegenerateGeometry);
  m_pCurve = &curve;
  if (!m_pRecord)
    return true;
  for (OdUInt32 i = 0; i < m_pRecord->m_strokePatterns.length(); ++i)
    if (!applyPattern(m_pRecord->m_strokePatterns[i]))
      return false;
  return true;
}

// Steps by arc length, not by parameter, so dashes keep their length where the curve's speed
// varies. Without a positive deviation the tolerance falls back to kTol.
double OdGiDgLinetypeApplierImpl::advanceOn(double param, double length, bool forward) const {
  return m_pCurve->paramAtLength(param, length, forward,
                                 OdGeTol(m_deviation > 0.0 ? m_deviation : kTol));
}

// Lays one pattern, then its end symbols. m_firstEndSymbol links the stages: layoutPattern sets
// it, layStrokes stops ordinary symbols at it, and placeEndSymbols starts from it and resets it.
// The taker goes back to the source curve on the way out, before the offset curve owned here is
// destroyed.
bool OdGiDgLinetypeApplierImpl::applyPattern(const OdGiDgStrokePattern& pattern) {
  const OdGeCurve3d* curve = m_pCurve;
  m_firstEndSymbol = -1;
  if (pattern.m_strokes.isEmpty()) {
    m_pDgTaker->setCurve(curve);
    return true;
  }
  m_pDgTaker->prepareNormal();
  // applyPerSegment calls this method again for each segment with m_vertexMode off, so the nesting
  // is one level deep.
  if ((pattern.m_flags & OdGiDgStrokePattern::kRestartAtVertices) != 0 && m_vertexMode) {
    const bool laid = applyPerSegment(pattern);
    m_pDgTaker->setCurve(curve);
    if (!laid)
      return false;
    // The segments leave their end symbols undrawn but keep the index. When one is set, the code
    // below skips the laying and places those symbols once, on the whole curve or its offset.
    if (m_firstEndSymbol == -1)
      return true;
  }
  std::unique_ptr<OdGeCurve3d> offset;
  if (!isZero(pattern.m_offset)) {
    offset = offsetCurve(pattern);
    if (!offset) {
      m_pDgTaker->setCurve(curve);
      return false;
    }
    m_pDgTaker->setCurve(offset.get());
  }
  if (m_firstEndSymbol == -1) {
    bool laid = false;
    {
      // The pattern's own scale holds only for layout and laying. The offset distance was worked
      // out before this with the general scale, and layoutPattern copies the value to
      // m_effectiveScale, which outlives the block.
      OdGiValueScope<double> scale(m_scale);
      m_scale = patternScale(pattern);
      laid = layoutPattern(pattern, offset.get()) && layStrokes(pattern, offset.get());
    }
    if (!laid) {
      m_pDgTaker->setCurve(curve);
      return false;
    }
    if (m_firstEndSymbol == -1) {
      m_pDgTaker->setCurve(curve);
      return true;
    }
  }
  if (!m_inSegment)
    placeEndSymbols(pattern, offset.get());
  m_pDgTaker->setCurve(curve);
  return true;
}

// The view scale applies only to a view-scaled pattern whose record has several patterns, or which
// goes by field width and has at least two strokes. In the other cases the current scale stands.
double OdGiDgLinetypeApplierImpl::patternScale(const OdGiDgStrokePattern& pattern) {
  const bool byView = (pattern.m_flags & OdGiDgStrokePattern::kViewScaled) != 0;
  const bool byField = (pattern.m_flags & OdGiDgStrokePattern::kByFieldWidth) != 0;
  if (byView && ((m_pRecord->m_flags & OdGiDgLinetypeRecord::kSeveralPatterns) != 0 ||
                 (byField && pattern.m_strokes.length() >= 2)))
    return m_pDgTaker->viewScale(byField);
  return m_scale;
}

// Decides how often the pattern repeats and how it meets the curve's ends, leaving the result in
// members for layStrokes. Centring and stretching are tried first; when they yield no repetitions,
// the plain repeated pattern with a clipped end is used. False means the curve is degenerate or
// the count too large.
bool OdGiDgLinetypeApplierImpl::layoutPattern(const OdGiDgStrokePattern& pattern,
                                              const OdGeCurve3d* offset) {
  const OdGeCurve3d& measured = offset ? *offset : *m_pCurve;
  const OdGeInterval range = offset ? intervalOf(*offset) : m_interval;
  const double a = range.lowerBound();
  const double b = range.upperBound();
  if (a > b - kTol)
    return false;
  m_effectiveScale = m_scale;
  const double s = m_scale;
  const double L = measured.length(a, b, OdGeTol(kTol));
  m_stretchCount = 0;
  bool noStretch = false;
  double G = 0.0;
  double T0 = m_pRecord->m_patternLength;
  const OdGiDgStrokeArray& strokes = pattern.m_strokes;
  // Stretchable strokes and end symbols are looked for only when the record gives no pattern
  // length. With a given length m_stretchCount stays 0 and nothing stretches.
  if (isZero(T0) && !strokes.isEmpty()) {
    T0 = 0.0;
    for (OdUInt32 i = 0; i < strokes.length(); ++i) {
      const OdGiDgStroke& stroke = strokes[i];
      T0 += stroke.m_length;
      if ((stroke.m_flags & OdGiDgStroke::kStretchable) != 0) {
        ++m_stretchCount;
        G += stroke.m_length;
      }
      if (m_firstEndSymbol == -1 &&
          (stroke.m_symbolFlags & (OdGiDgStroke::kSymbolAtStart | OdGiDgStroke::kSymbolAtEnd |
                                   OdGiDgStroke::kSymbolAtVertices)) != 0)
        m_firstEndSymbol = OdInt32(i);
      if ((stroke.m_flags & OdGiDgStroke::kNoStretch) != 0)
        noStretch = true;
    }
    // One kNoStretch stroke turns stretching off for the whole pattern.
    if (noStretch)
      m_stretchCount = 0;
  }
  m_repetitions = 0;
  m_clipLast = m_phasePending = m_centred = false;
  m_stretchLength = 0.0;
  m_phaseRest = 0.0;
  const double T = T0 * s;
  // No period means no repetitions, yet this is a success if there are strokes: layStrokes can
  // still draw a pattern of zero length as one continuous dash.
  if (isZero(T))
    return !strokes.isEmpty();

  double M = 0.0;
  // With this flag a phase does not shift the pattern. It is kept in M and changes the stretched
  // period below.
  if ((pattern.m_flags & OdGiDgStrokePattern::kStretchToIterations) != 0) {
    if (m_stretchCount > 0)
      M = -pattern.m_phase;
  } else if (!isZero(pattern.m_phase)) {
    m_phasePending = true;
    m_phaseRest = pattern.m_phase;
  } else if ((pattern.m_flags & OdGiDgStrokePattern::kCentred) != 0) {
    m_centred = true;
    double N = std::floor(L / T + 1e-10);
    const double first = s * strokes[0].m_length;
    const double R = (L - (N * T - first)) * 0.5;
    m_phaseRest = R;
    if (R >= first)
      N += 1;
    if (N > kMaxIterations)
      return false;
    m_repetitions = OdInt32(N);
    if (m_repetitions != 0)
      return true;
    // m_phaseRest holds the centred end length at this point; clearing the flag keeps layStrokes
    // from using it as the length of the first stroke.
    m_centred = false;
  }

  const bool fixed = (pattern.m_flags & OdGiDgStrokePattern::kFixedIterations) != 0;
  if (m_stretchCount > 0 &&
      (fixed || (pattern.m_flags & OdGiDgStrokePattern::kStretchToIterations) != 0)) {
    double N = fixed ? double(pattern.m_iterations) : std::floor(L / T - 1e-10);
    if (N <= 0)
      N = 1;
    // U is the length each repetition must fill. For a stretchable dash of 6 and a gap of 4 on a
    // curve of 33, three repetitions give U = 11; the gap keeps its 4 and the dash becomes 7.
    double U = L / N;
    if (T <= U) {
      if ((pattern.m_flags & OdGiDgStrokePattern::kStretchToIterations) != 0)
        U += G * M * s / N;
      m_stretchLength = (U - (T - G * s)) / m_stretchCount;
      if (!isZero(M)) {
        N = std::ceil(L / U);
        m_clipLast = true;
      }
      if (m_phasePending) {
        // A shifted pattern starts before the curve, so one more repetition is needed to reach the
        // end.
        N += 1;
        m_clipLast = true;
        m_phaseRest = std::fmod(m_phaseRest, U);
        if (m_phaseRest < 0.0)
          m_phaseRest += U;
      }
    } else {
      // Strokes are stretched, not shrunk: a period already longer than its share falls through to
      // the plain layout.
      N = 0;
    }
    if (N > kMaxIterations)
      return false;
    m_repetitions = OdInt32(N);
  }
  if (m_repetitions != 0)
    return true;
  if (T > L) {
    m_repetitions = 1;
    m_clipLast = true;
    return true;
  }
  if (m_phasePending) {
    m_phaseRest = std::fmod(m_phaseRest, T);
    // fmod keeps the sign of the phase, and layStrokes needs a length from 0 up to the period: -3
    // with a period of 10 becomes 7.
    if (m_phaseRest < 0.0)
      m_phaseRest += T;
  }
  // A phase shifts the pattern back: the iterations cover the phase too, so that the pattern
  // reaches the curve's end.
  const double N = std::ceil((L + (m_phasePending ? m_phaseRest : 0.0)) / T - 1e-10);
  if (N > kMaxIterations)
    return false;
  m_repetitions = OdInt32(N);
  m_clipLast = true;
  return true;
}

// Walks the strokes along the curve, u being the start of the current one and e its end. It relies
// on the members layoutPattern has just set and uses up m_phaseRest, so a second pass needs a new
// layout. False is returned only on abort.
bool OdGiDgLinetypeApplierImpl::layStrokes(const OdGiDgStrokePattern& pattern,
                                           const OdGeCurve3d* offset) {
  const OdGeInterval range = offset ? intervalOf(*offset) : m_interval;
  const double a = range.lowerBound();
  const double b = range.upperBound();
  const OdGiDgStrokeArray& strokes = pattern.m_strokes;
  if (!strokes.isEmpty() && isZero(pattern.m_length)) {
    m_pDgTaker->strokeDash(a, b, strokes[0], nullptr, nullptr);
    return true;
  }
  int counter = kAbortInterval;
  // The clip values live outside the loops because the taker is handed pointers to them; a null
  // pointer means that end is not clipped.
  double clipStartValue = 0.0;
  double clipEndValue = 0.0;
  const double* clipStart = nullptr;
  const double* clipEnd = nullptr;
  double u = a;
  const OdInt32 N = m_repetitions;
  if (N <= 0)
    return true;
  const double K = m_effectiveScale;
  for (OdInt32 j = 0; j < N; ++j) {
    for (OdUInt32 i = 0; i < strokes.length(); ++i) {
      if (--counter == 0) {
        if (m_pDgTaker->abort())
          return false;
        counter = kAbortInterval;
      }
      const OdGiDgStroke& stroke = strokes[i];
      double len = K * stroke.m_length;
      // m_phaseRest has two meanings: in a centred pattern it is the length of the first stroke in
      // the first and last repetitions, otherwise the phase still to be consumed. layoutPattern
      // does not leave both flags set.
      if (m_centred && i == 0 && (j == 0 || j == N - 1))
        len = m_phaseRest;
      else if ((stroke.m_flags & OdGiDgStroke::kStretchable) != 0 && !isZero(m_stretchLength))
        len = m_stretchLength;
      if (m_phasePending) {
        if (!isZero(m_phaseRest)) {
          // Strokes wholly inside the phase are dropped without moving u. The one that outlasts it
          // starts before the curve and is clipped at its start. For dash 6 and gap 4 from 0, a
          // phase of 2 lays the dash from -2 to 4, clipped at 0; a phase of 7 drops the dash and
          // starts the gap at -1.
          if (len <= m_phaseRest) {
            m_phaseRest -= len;
            continue;
          }
          clipStartValue = u;
          clipStart = &clipStartValue;
          u = advanceOn(u, m_phaseRest, false);
          m_phaseRest = 0.0;
        } else {
          // The start clip belongs to one stroke only; the next one must be drawn whole.
          clipStart = nullptr;
        }
      }
      double e = u;
      const bool zeroLength = isZero(stroke.m_length);
      if ((stroke.m_flags & OdGiDgStroke::kDash) != 0) {
        if (!zeroLength) {
          e = advanceOn(u, len, true);
          if (e > u) {
            // The dash is passed at its full length with the clip beside it, so that a taper is
            // still worked out over the whole dash.
            if (m_clipLast && e > b) {
              clipEndValue = b;
              clipEnd = &clipEndValue;
            }
            m_pDgTaker->strokeDash(u, e, stroke, clipEnd, clipStart);
          }
        } else {
          m_pDgTaker->strokeDot(u, stroke);
        }
      } else if (!zeroLength) {
        e = advanceOn(u, len, true);
      }
      // With no end symbol the index is -1, which becomes the largest unsigned value and lets
      // every stroke pass. Otherwise only strokes before the first end symbol draw theirs here;
      // the rest are left to placeEndSymbols.
      if (stroke.m_symbolPosition != 0 && stroke.m_symbolId &&
          OdUInt32(i) < OdUInt32(m_firstEndSymbol) && u < e) {
        if (m_clipLast && e > b) {
          clipEndValue = b;
          clipEnd = &clipEndValue;
        }
        m_pDgTaker->strokeSymbol(u, e, stroke, clipEnd, clipStart);
      }
      u = e;
      // Repetitions beyond the end of the curve are not laid, even if the count was generous.
      if (e >= b)
        return true;
    }
  }
  return true;
}

// Symbols are placed at single parameters, so from and to are equal. A stroke with several
// position flags uses one of them: start before end, end before vertices. Vertex symbols skip the
// first and last points of the polyline.
void OdGiDgLinetypeApplierImpl::placeEndSymbols(const OdGiDgStrokePattern& pattern,
                                                const OdGeCurve3d* offset) {
  const OdGeCurve3d& curve = offset ? *offset : *m_pCurve;
  const OdGeInterval range = offset ? intervalOf(*offset) : m_interval;
  const double a = range.lowerBound();
  const double b = range.upperBound();
  const OdGiDgStrokeArray& strokes = pattern.m_strokes;
  for (OdUInt32 i = OdUInt32(m_firstEndSymbol); i < strokes.length(); ++i) {
    const OdGiDgStroke& stroke = strokes[i];
    if (!stroke.m_symbolId)
      continue;
    if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtStart) != 0) {
      m_pDgTaker->strokeSymbol(a, a, stroke, nullptr, nullptr);
    } else if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtEnd) != 0) {
      m_pDgTaker->strokeSymbol(b, b, stroke, nullptr, nullptr);
    } else if ((stroke.m_symbolFlags & OdGiDgStroke::kSymbolAtVertices) != 0 && m_vertexMode) {
      if (const auto* polyline = odgiCurveAs<OdGePolyline3d>(&curve)) {
        const int count = polyline->numFitPoints();
        for (int j = 1; j + 1 < count; ++j) {
          const double x = curve.paramOf(polyline->fitPointAt(j));
          m_pDgTaker->strokeSymbol(x, x, stroke, nullptr, nullptr);
        }
      }
    }
  }
  m_firstEndSymbol = -1;
}

// Lays the pattern afresh on each segment. The scopes put back the curve, interval and modes on
// each return; turning m_vertexMode off stops applyPattern from coming back here, and m_inSegment
// holds back the end symbols. A curve that is not a polyline fails.
bool OdGiDgLinetypeApplierImpl::applyPerSegment(const OdGiDgStrokePattern& pattern) {
  OdGiValueScope<bool> vertexMode(m_vertexMode);
  OdGiValueScope<bool> inSegment(m_inSegment);
  OdGiValueScope<const OdGeCurve3d*> curve(m_pCurve);
  OdGiValueScope<OdGeInterval> interval(m_interval);
  m_vertexMode = false;
  m_inSegment = true;
  const auto* polyline = odgiCurveAs<OdGePolyline3d>(m_pCurve);
  if (!polyline)
    return false;
  OdGeLineSeg3d segment;
  // One segment object is reused for all the pieces, and applyPattern sets the taker back to it
  // after each of them.
  m_pDgTaker->setCurve(&segment);
  const int count = polyline->numFitPoints();
  OdGePoint3d start = count > 0 ? polyline->fitPointAt(0) : OdGePoint3d();
  for (int i = 1; i < count; ++i) {
    const OdGePoint3d end = polyline->fitPointAt(i);
    segment.set(start, end);
    // Moved on before the length test, so a skipped segment does not disturb the next one.
    start = end;
    if (isZero(segment.length()))
      continue;
    segment.getInterval(m_interval);
    m_pCurve = &segment;
    if (!applyPattern(pattern))
      return false;
  }
  return true;
}

// A polyline is offset vertex by vertex and stays a polyline, which placeEndSymbols needs to find
// its vertices. A caching curve is offset from its base curve when there is one. An OdError
// becomes a null result, which applyPattern reports as failure.
std::unique_ptr<OdGeCurve3d>
OdGiDgLinetypeApplierImpl::offsetCurve(const OdGiDgStrokePattern& pattern) {
  OdGeVector3d normal;
  m_pDgTaker->normal(normal);
  const double distance = pattern.m_offset * m_scale;
  try {
    if (const auto* polyline = odgiCurveAs<OdGePolyline3d>(m_pCurve))
      return std::make_unique<OdGePolyline3d>(odgiOffsetPolyline(*polyline, normal, distance));
    if (odgiCurveAs<OdGeCachingCurve3d>(m_pCurve) && m_pBaseCurve)
      return std::make_unique<OdGeOffsetCurve3d>(*m_pBaseCurve, normal, distance);
    return std::make_unique<OdGeOffsetCurve3d>(*m_pCurve, normal, distance);
  } catch (const OdError&) {
    return nullptr;
  }
}
