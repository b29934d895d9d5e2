/*
 * Lays a dash pattern along a bounded curve and hands the resulting dashes, dots and shapes to a
 * SegTaker as curve parameters. A linetype and scale are set first; apply then keeps the curve,
 * its interval and the taker in members that the later steps read. layoutPattern works out the
 * repetitions, effective scale and start offset, and layDashes walks the elements with them. When
 * no pattern can be laid, apply gives the whole interval as one piece, provided the linetype has a
 * dash at all. A shared one-entry array stands in for linetypes without elements.
 */
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGiLinetypeApplier, OdRxObject, OdGiLinetypeApplierImpl::pseudoConstructor)

namespace {

constexpr double kTol = 1e-10;
// Above this count layoutPattern declines, so a very fine pattern on a long curve becomes one
// dash.
constexpr OdInt32 kMaxRepetitions = 10000;
constexpr int kAbortInterval = 10;

OdGiLinetypeDashEntryArray* g_pEmptyDashArray = nullptr;

// The element at the index; OdError_InvalidIndex past the end.
const OdGiLinetypeDashEntry& elementAt(const OdGiLinetypeDashEntryArray& dashes, OdUInt32 index) {
  if (index >= dashes.length())
    throw OdError_InvalidIndex();
  return dashes[index];
}

bool isShapeElement(const OdGiLinetypeDashEntry& dash) {
  return (dash.m_flags & (OdGiLinetypeDashEntry::kShape | OdGiLinetypeDashEntry::kText)) != 0;
}

} // namespace

// Null before odgiCreateEmptyDashArray and after odgiReleaseEmptyDashArray; the array is not the
// caller's to delete.
OdGiLinetypeDashEntryArray* odgiEmptyDashArray() {
  return g_pEmptyDashArray;
}

void odgiCreateEmptyDashArray() {
  if (g_pEmptyDashArray)
    return;
  g_pEmptyDashArray = new OdGiLinetypeDashEntryArray();
  g_pEmptyDashArray->resize(1);
}

// Resetting the pointer lets the array be created again and sends setLinetype back to inserting an
// entry itself.
void odgiReleaseEmptyDashArray() {
  delete g_pEmptyDashArray;
  g_pEmptyDashArray = nullptr;
}

OdGiLinetypeApplierImpl::OdGiLinetypeApplierImpl() = default;

OdRxObjectPtr OdGiLinetypeApplierImpl::pseudoConstructor() {
  return OdRxObjectPtr(new OdRxObjectImpl<OdGiLinetypeApplierImpl>(), kOdRxObjAttach);
}

// Puts a default entry in front when every element but the last is a gap or a zero-length shape.
// Lengths -1, -2, 3 get one; 2, -1 return early unchanged. A single element also gets one, as the
// loop never runs for it.
void OdGiLinetypeApplierImpl::setLinetype(const OdGiLinetype& linetype, double scale) {
  m_linetype = linetype;
  m_scale = scale;
  const OdUInt32 count = m_linetype.m_dashes.length();
  // Written as i + 1 < count because count - 1 would wrap round for an empty unsigned count.
  for (OdUInt32 i = 0; i + 1 < count; ++i) {
    const OdGiLinetypeDashEntry& dash = m_linetype.m_dashes[i];
    const bool zeroShape =
        (dash.m_flags & OdGiLinetypeDashEntry::kShape) != 0 && std::fabs(dash.m_length) <= kTol;
    if (dash.m_length >= 0.0 && !zeroShape)
      return;
  }
  if (count == 0 && g_pEmptyDashArray) {
    m_linetype.m_dashes = *g_pEmptyDashArray;
  } else {
    m_linetype.m_dashes.insertAt(0, OdGiLinetypeDashEntry());
  }
  // The element list has changed, so a pattern length stored with the linetype can no longer be
  // relied on.
  m_linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
}

// Takes the elements as they are, without the leading entry setLinetype may add. A pattern that
// starts with zero length needs a second element, or layoutPattern can throw OdError_InvalidIndex.
void OdGiLinetypeApplierImpl::setPreparedLinetype(const OdGiLinetype& linetype, double scale) {
  m_linetype = linetype;
  m_scale = scale;
}

bool OdGiLinetypeApplierImpl::apply(const OdGeCurve3d& curve, SegTaker& taker, int mode) {
  curve.getInterval(m_interval);
  if (!m_interval.isBounded())
    throw OdError(eDegenerateGeometry);
  // Raw pointers to the caller's objects, which must outlive the walk in layDashes.
  m_pCurve = &curve;
  m_pTaker = &taker;
  // Any other mode leaves m_fit as it was.
  if (mode == kAutomatic)
    m_fit = curve.isClosed(OdGeTol(kTol));
  else if (mode == kFitted)
    m_fit = true;
  else if (mode == kOpen)
    m_fit = false;

  if (layoutPattern()) {
    layDashes();
    return true;
  }
  const OdGiLinetypeDashEntryArray& dashes = m_linetype.m_dashes;
  // No pattern was laid: one element longer than kTol is enough to draw the whole interval, as a
  // dot if it is too short for a dash. With gaps, dots or shapes alone nothing is drawn and the
  // result is false.
  for (OdUInt32 i = 0; i < dashes.length(); ++i) {
    if (dashes[i].m_length > kTol) {
      const double lower = m_interval.lowerBound();
      const double upper = m_interval.upperBound();
      if (std::fabs(upper - lower) <= kTol)
        taker.dot(lower);
      else
        taker.dash(lower, upper);
      return true;
    }
  }
  return false;
}

double OdGiLinetypeApplierImpl::advance(double param, double length) const {
  return m_pCurve->paramAtLength(param, length, true,
                                 OdGeTol(m_deviation > 0.0 ? m_deviation : kTol));
}

// A parameter past the end by no more than kTol is returned as it is.
double OdGiLinetypeApplierImpl::clampToUpper(double param) const {
  const double upper = m_interval.upperBound();
  return param > upper + kTol ? upper : param;
}

bool OdGiLinetypeApplierImpl::layoutPattern() {
  const double lower = m_interval.lowerBound();
  const double upper = m_interval.upperBound();
  m_repetitions = 0;
  m_startOffset = 0.0;
  if (lower > upper - kTol)
    return false;
  const double length = m_pCurve->length(lower, upper, OdGeTol(kTol));

  const OdGiLinetypeDashEntryArray& dashes = m_linetype.m_dashes;
  bool continuous = true;
  double sum = 0.0;
  for (OdUInt32 i = 0; i < dashes.length(); ++i) {
    if (dashes[i].m_length < 0.0 || isShapeElement(dashes[i]))
      continuous = false;
    sum += std::fabs(dashes[i].m_length);
  }
  if (continuous)
    return false;

  const double stored = m_linetype.patternLength();
  // A stored length that differs from the sum wins, provided it is positive.
  const double used = (std::fabs(sum - stored) > kTol && stored > kTol) ? stored : sum;
  // A negative scale lays the pattern as its magnitude would.
  const double scale = std::fabs(m_scale);
  const double period = used * scale;
  m_effectiveScale = scale;
  // A pattern that cannot be laid (no period, or a scale or length that is not a finite number)
  // is one dash.
  if (!std::isfinite(period) || !std::isfinite(length) || std::fabs(period) <= kTol)
    return false;
  // From here at least one repetition fits, so the fitted count below is never zero as a divisor.
  if (length < period)
    return false;

  // Rounds to the nearest whole count and stretches the scale to match. Length 10 with period 3
  // gives 3 repetitions and a scale factor of 10 / 9; the start offset stays 0.
  if (m_fit) {
    const double count = std::floor(length / period + 0.5);
    if (count > kMaxRepetitions)
      return false;
    m_repetitions = OdInt32(count);
    m_effectiveScale = scale * length / (period * count);
    return true;
  }

  // The small addend keeps a whole multiple that rounding left just short from losing a
  // repetition.
  const double count = std::floor(length / period + 1e-10);
  if (count > kMaxRepetitions)
    return false;
  m_repetitions = OdInt32(count);
  const double first = m_effectiveScale * elementAt(dashes, 0).m_length;
  if (first > 0.0) {
    // The leftover is shared between the first dash and an extra closing one. For 2, -1 on length
    // 10: 3 repetitions, offset (10 - (9 - 2)) / 2 = 1.5, so the curve starts and ends with a dash
    // of 1.5.
    m_startOffset = (length - (count * period - first)) / 2.0;
  } else if (first == 0.0) {
    const double gap = std::fabs(m_effectiveScale * elementAt(dashes, 1).m_length);
    // The negative sign tells layDashes to stretch the first and last gaps instead. For 0, -1, 2,
    // -1 on length 10: 2 repetitions, offset -(10 - (8 - 2)) / 2 = -2, giving dots at 0 and 10
    // with a gap of 2 beside each.
    m_startOffset = -(length - (count * period - 2.0 * gap)) / 2.0;
  } else {
    // A leading gap: the whole repetitions are centred, the leftover lies as a gap at both ends
    // (a positive offset that layDashes skips before the first element).
    m_startOffset = (length - count * period) / 2.0;
  }
  return true;
}

void OdGiLinetypeApplierImpl::layDashes() {
  // A copy (shared, not duplicated): a dash handed out may change the traits, and the linetype
  // set again replaces the array being walked.
  const OdGiLinetypeDashEntryArray dashes = m_linetype.m_dashes;
  const OdInt32 count = OdInt32(dashes.length());
  const double upper = m_interval.upperBound();
  const double K = m_effectiveScale;
  const double S = m_startOffset;
  const bool leadingGap = count > 0 && dashes[0].m_length < 0.0 && S > 0.0;
  double cur = m_interval.lowerBound();
  if (leadingGap)
    cur = advance(cur, S);
  int counter = kAbortInterval;
  bool stop = false;
  for (OdInt32 j = 0; j < m_repetitions && !stop; ++j) {
    for (OdInt32 i = 0; i < count; ++i) {
      if (--counter == 0) {
        // Polled at every tenth element; an abort also skips the closing dash or dot.
        if (m_pTaker->abort())
          return;
        counter = kAbortInterval;
      }
      const OdGiLinetypeDashEntry& dash = dashes[i];
      double next = cur;
      if (j == 0 && i == 0 && S > 0.0 && !leadingGap) {
        next = clampToUpper(advance(cur, S));
        m_pTaker->dash(cur, next);
      } else if (j == m_repetitions - 1 && i == count - 1 && S < 0.0) {
        // The last gap is left out here, since the closing step after the loops advances by the
        // stretched gap and puts the final dot.
        stop = true;
        break;
      } else if (j == 0 && i == 1 && S < 0.0) {
        next = advance(cur, -S);
      } else {
        const double M = K * dash.m_length;
        if (M > 0.0) {
          next = clampToUpper(advance(cur, M));
          if (cur < next)
            m_pTaker->dash(cur, next);
        } else if (M < 0.0) {
          // Not clamped: a gap may run past the end, which stops the walk below.
          next = advance(cur, -M);
        } else {
          // A dot directly after a dash would fall on the dash's end, so it is dropped. The first
          // element of a later repetition looks back to the last element of the pattern.
          const double previous = K * dashes[i > 0 ? i - 1 : count - 1].m_length;
          const bool afterDash = (i > 0 || j > 0) && previous > kTol;
          if (!(upper - cur < -kTol) && !afterDash)
            m_pTaker->dot(cur);
        }
      }
      // The shape sits at the end of its element, with offset and scale multiplied by the
      // effective scale, so fitting resizes it along with the dashes.
      if (isShapeElement(dash) && next <= upper) {
        OdGiLinetypeDashEntry scaled = dash;
        scaled.m_shapeOffset.x *= K;
        scaled.m_shapeOffset.y *= K;
        scaled.m_shapeScale *= K;
        m_pTaker->shape(next, scaled);
      }
      cur = next;
      if (next >= upper) {
        stop = true;
        break;
      }
    }
  }
  if (leadingGap)
    return;
  if (S > 0.0) {
    const double end = clampToUpper(advance(cur, S));
    if (cur < end)
      m_pTaker->dash(cur, end);
  } else if (S < 0.0) {
    m_pTaker->dot(clampToUpper(advance(cur, -S)));
  }
}
