/*
 * Treats a chain of curves as one by translating a length along the chain into a member and that
 * member's own parameter, then passing the work on to that member. The translation relies on
 * cached member lengths and intervals, which update() rebuilds whenever the members are replaced,
 * reversed or transformed. Searches go the other way: they ask the members and convert the best
 * answer back to a length. Closed chains wrap parameters by whole turns before the lookup. The
 * public class at the end only fetches the implementation and forwards to it.
 */
#include "geometry/curves/OdGeCompositeCurve3d.h"

#include "geometry/curves/OdGeCompositeCurve3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePeriods.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <limits>
#include <memory>

ODGE_DEFINE_POOLED(OdGeCompositeCurve3dImpl)

namespace {

// The tolerance of member lengths and of the last member's end.
constexpr double kLengthTolerance = 1e-10;
// Start equal to end within this makes the composite closed, so that its parameter wraps.
const OdGeTol kClosedTolerance(1e-5, 1e-5);

// Gives a modifiable implementation even for a const curve, so setters and const queries can share
// it.
OdGeCompositeCurve3dImpl& compositeImpl(const OdGeCompositeCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGeCompositeCurve3dImpl>(curve, kCompositeCrv3d);
}

// A public curve holding a copy of another curve's implementation, whatever its class.
class OdGeClonedCurve3d : public OdGeCurve3d {
public:
  explicit OdGeClonedCurve3d(OdGeEntity3dImpl* impl) : OdGeCurve3d(impl) {}
};

// The copy stays in the unique_ptr until the wrapper exists, so it is freed if creating the
// wrapper throws. It is released only afterwards, when the wrapper holds it.
OdSharedPtr<OdGeCurve3d> cloneCurve(const OdGeCurve3d& curve) {
  std::unique_ptr<OdGeEntity3dImpl> copied(OdGeEntityPriv::impl(curve)->copy());
  if (!copied)
    throw OdError(eNotImplementedYet);
  auto* clone = new OdGeClonedCurve3d(copied.get());
  copied.release();
  return OdSharedPtr<OdGeCurve3d>(clone);
}

// Compares the bounds alone, with the fixed length tolerance rather than a caller's.
bool boundsWithin(const OdGeInterval& a, const OdGeInterval& b) {
  return std::fabs(a.lowerBound() - b.lowerBound()) <= kLengthTolerance &&
         std::fabs(a.upperBound() - b.upperBound()) <= kLengthTolerance;
}

// Reports 5 through the hook and, should the hook return, stops with it as well: the callers
// need a member to work on.
[[noreturn]] void invalidParam() {
  OdGeContext::errorFunc(eInvalidInput);
  throw OdError(eInvalidInput);
}

} // namespace

// OdGeCompositeCurve3dImpl

OdGeCompositeCurve3dImpl::OdGeCompositeCurve3dImpl() : m_interval(0.0, 0.0, 0.0) {}

OdGeCompositeCurve3dImpl::OdGeCompositeCurve3dImpl(const OdGeCurve3dSharedPtrArray& curves)
    : m_curves(curves), m_interval(0.0, 0.0, 0.0) {
  update();
}

// The cached lengths and intervals are copied rather than recomputed, as the clones have the same
// geometry. This also keeps a range given through setInterval, which update() would reset.
OdGeCompositeCurve3dImpl::OdGeCompositeCurve3dImpl(const OdGeCompositeCurve3dImpl& source)
    : OdGeCurve3dImpl(source), m_lengths(source.m_lengths), m_intervals(source.m_intervals),
      m_interval(source.m_interval) {
  m_curves.setCapacity(source.m_curves.length());
  for (const OdSharedPtr<OdGeCurve3d>& curve : source.m_curves)
    m_curves.append(cloneCurve(*curve));
}

bool OdGeCompositeCurve3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kCompositeCrv3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeCompositeCurve3dImpl::type() const {
  return kCompositeCrv3d;
}

OdGeEntity3dImpl* OdGeCompositeCurve3dImpl::copy() const {
  return new OdGeCompositeCurve3dImpl(*this);
}

// Members are compared pairwise in chain order, so the same curves in another order are not equal.
// The caller's tolerance applies to the members only; the cached values have to agree within
// 1e-10.
bool OdGeCompositeCurve3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  if (other.type() != kCompositeCrv3d)
    return false;
  const auto& composite = static_cast<const OdGeCompositeCurve3dImpl&>(other);
  const OdUInt32 count = m_curves.length();
  if (composite.m_curves.length() != count)
    return false;
  for (OdUInt32 i = 0; i < count; ++i) {
    if (!m_curves[i]->isEqualTo(*composite.m_curves[i], tol))
      return false;
    if (std::fabs(m_lengths[i] - composite.m_lengths[i]) > kLengthTolerance)
      return false;
    if (!boundsWithin(m_intervals[i], composite.m_intervals[i]))
      return false;
  }
  return boundsWithin(m_interval, composite.m_interval);
}

// Members are transformed in place, so everyone else who shares them sees the change. A scaling
// matrix alters their lengths, hence the update.
OdGeEntity3dImpl& OdGeCompositeCurve3dImpl::transformBy(const OdGeMatrix3d& matrix) {
  for (const OdSharedPtr<OdGeCurve3d>& curve : m_curves)
    curve->transformBy(matrix);
  update();
  return *this;
}

void OdGeCompositeCurve3dImpl::getInterval(OdGeInterval& interval) const {
  interval = m_interval;
}

// Both the order and each member's direction must be reversed, or the end of one member would no
// longer meet the start of the next. A member of length 2 followed by one of length 3 turns into
// the second covering 0 to 3 and the first covering 3 to 5. The members are reversed in place,
// visibly to others who share them.
OdGeCurve3dImpl& OdGeCompositeCurve3dImpl::reverseParam() {
  const OdUInt32 count = m_curves.length();
  OdGeCurve3dSharedPtrArray reversed;
  reversed.setCapacity(count);
  for (OdUInt32 i = count; i > 0; --i)
    reversed.append(m_curves[i - 1]);
  m_curves = reversed;
  for (const OdSharedPtr<OdGeCurve3d>& curve : m_curves)
    curve->reverseParam();
  update();
  return *this;
}

// Changes the reported range only, leaving members and lengths alone. The next update() puts it
// back to 0 up to the total length.
bool OdGeCompositeCurve3dImpl::setInterval(const OdGeInterval& interval) {
  if (!interval.isBounded())
    return false;
  m_interval = interval;
  return true;
}

// Each member offers its own nearest parameter, and the distance to the point it evaluates to
// decides between them. An empty chain has no answer and throws.
double OdGeCompositeCurve3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (m_curves.isEmpty())
    throw OdError_InvalidIndex();
  double bestDistance = std::numeric_limits<double>::infinity();
  double bestParam = 0.0;
  int bestIndex = 0;
  for (OdUInt32 i = 0; i < m_curves.length(); ++i) {
    const OdGeCurve3d& curve = *m_curves[i];
    const double param = curve.paramOf(point, tol);
    const double distance = curve.evalPoint(param).distanceTo(point);
    // Strict: of equally near members the earlier one wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      bestParam = param;
      bestIndex = static_cast<int>(i);
    }
  }
  // The result is brought into the current range when the chain is closed. With a length of 10 and
  // the range set to 5 to 15, a hit at 2 is returned as 12.
  return wrapParam(localToGlobalParam(bestParam, bestIndex), m_interval.lowerBound(),
                   m_interval.upperBound());
}

// The parameter already is arc length, so a difference suffices. It is negative when toParam lies
// before fromParam.
double OdGeCompositeCurve3dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  return toParam - fromParam;
}

// Plain addition for the same reason as in length(); the result is not clipped to the range.
double OdGeCompositeCurve3dImpl::paramAtLength(double datumParam, double length,
                                               bool positiveParamDir, const OdGeTol&) const {
  return positiveParamDir ? datumParam + length : datumParam - length;
}

bool OdGeCompositeCurve3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  return !m_curves.isEmpty() && m_curves[0]->hasStartPoint(startPoint);
}

bool OdGeCompositeCurve3dImpl::hasEndPoint(OdGePoint3d& endPoint) const {
  return !m_curves.isEmpty() && m_curves.last()->hasEndPoint(endPoint);
}

// At a joint the lookup settles on the member that ends there, not on the one that starts there,
// unless the former has no length.
OdGePoint3d OdGeCompositeCurve3dImpl::evalPoint(double param, int derivativeCount,
                                                OdGeVector3dArray& derivatives) const {
  int index = 0;
  const double local = globalToLocalParam(param, index);
  return m_curves[index]->evalPoint(local, derivativeCount, derivatives);
}

OdGePoint3d OdGeCompositeCurve3dImpl::evalPoint(double param) const {
  int index = 0;
  const double local = globalToLocalParam(param, index);
  return m_curves[index]->evalPoint(local);
}

void OdGeCompositeCurve3dImpl::appendSamplePoints(double fromParam, double toParam,
                                                  double approxEps, OdGePoint3dArray& points,
                                                  OdGeDoubleArray* params) const {
  int first = 0;
  int last = 0;
  const double firstLocal = globalToLocalParam(fromParam, first);
  const double lastLocal = globalToLocalParam(toParam, last);

  // One member's samples, their parameters turned into composite ones.
  auto appendMember = [&](int index, double from, double to) {
    // The array may already hold entries from the caller or from earlier members, so only those
    // added after this mark are converted.
    const OdUInt32 mark = params ? params->length() : 0;
    m_curves[index]->appendSamplePoints(from, to, approxEps, points, params);
    if (!params)
      return;
    for (OdUInt32 k = mark; k < params->length(); ++k)
      (*params)[k] = localToGlobalParam((*params)[k], index);
  };

  // The first member is sampled to its end, those between in full, and the last from its start.
  // With lengths 2, 3 and 4, the range 1 to 6 takes the second half of the first, all of the
  // second and one unit of the third.
  if (first < last) {
    appendMember(first, firstLocal, m_intervals[first].upperBound());
    for (int i = first + 1; i < last; ++i)
      appendMember(i, m_intervals[i].lowerBound(), m_intervals[i].upperBound());
    appendMember(last, m_intervals[last].lowerBound(), lastLocal);
  } else if (first == last && lastLocal >= firstLocal) {
    // A range within one member needs a single call. Ranges that run backwards add nothing.
    appendMember(first, firstLocal, lastLocal);
  }
}

void OdGeCompositeCurve3dImpl::getCurveList(OdGeCurve3dSharedPtrArray& curveList) const {
  curveList = m_curves;
}

// The array must hold count valid pointers, since each is dereferenced. The clones are gathered
// before m_curves is replaced, so a failure to clone leaves the composite as it was. A count of
// zero or less empties it.
OdGeCompositeCurve3dImpl& OdGeCompositeCurve3dImpl::setCurveList(const OdGeCurve3d* const* curves,
                                                                 int count) {
  OdGeCurve3dSharedPtrArray clones;
  if (count > 0)
    clones.setCapacity(static_cast<OdUInt32>(count));
  for (int i = 0; i < count; ++i)
    clones.append(cloneCurve(*curves[i]));
  m_curves = clones;
  update();
  return *this;
}

OdGeCompositeCurve3dImpl&
OdGeCompositeCurve3dImpl::setCurveList(const OdGeCurve3dSharedPtrArray& curveList) {
  // Members stay shared with the caller. A later change made directly to one of them does not
  // refresh the cached lengths until update() runs again.
  m_curves = curveList;
  update();
  return *this;
}

double OdGeCompositeCurve3dImpl::globalToLocalParam(double param, int& segNum) const {
  // Wraps into 0 up to the total rather than into m_interval, because the search below counts
  // lengths from the start of the chain.
  param = wrapParam(param, 0.0, totalLength());
  const OdUInt32 count = m_curves.length();
  if (count == 0)
    invalidParam();
  double start = 0.0;
  OdUInt32 index = 0;
  for (; index < count; ++index) {
    // With lengths 2 and 3, a parameter of 4 passes the first end at 2 and stops at the second,
    // leaving 2 to travel along that member. Only the last end gets the tolerance, which absorbs
    // rounding in the summed lengths.
    double end = start + m_lengths[index];
    if (index + 1 == count)
      end += kLengthTolerance;
    if (param <= end)
      break;
    start += m_lengths[index];
  }
  // Reached with an empty chain, a parameter beyond the last end, or one that is not a number, as
  // every comparison with it fails.
  if (index == count)
    invalidParam();
  // A member of no length is never the one at its joint: the next member starts there too.
  while (m_lengths[index] == 0.0 && index + 1 < count)
    ++index;
  segNum = static_cast<int>(index);
  const OdGeInterval& range = m_intervals[index];
  // No way to go: the member's start, also for a member of no length, which has no direction to
  // measure along.
  if (param == start)
    return range.lowerBound();
  // Converts the remaining length into the member's own parameter, which need not be a length. On
  // a circular arc of radius 2, a length of 3 is an angle 1.5 past the start.
  return m_curves[index]->paramAtLength(range.lowerBound(), param - start, true,
                                        OdGeTol(kLengthTolerance));
}

double OdGeCompositeCurve3dImpl::localToGlobalParam(double param, int segNum) const {
  if (segNum < 0 || static_cast<OdUInt32>(segNum) >= m_curves.length())
    throw OdError_InvalidIndex();
  // Lengths of all earlier members come first. With lengths 2 and 3, a point one unit into the
  // second member gives 3.
  double before = 0.0;
  for (int i = 0; i < segNum; ++i)
    before += m_lengths[i];
  const double along =
      m_curves[segNum]->length(m_intervals[segNum].lowerBound(), param, OdGeTol(kLengthTolerance));
  // Capped at the member's length, so a parameter at or slightly past its end does not spill into
  // the next member.
  return before + std::min(along, m_lengths[segNum]);
}

// Must run after each change to m_curves: the lookups index m_lengths and m_intervals with the
// member's index and expect all three arrays to have the same size.
void OdGeCompositeCurve3dImpl::update() {
  const OdUInt32 count = m_curves.length();
  m_lengths.resize(count);
  m_intervals.resize(count);
  double total = 0.0;
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGeInterval range;
    m_curves[i]->getInterval(range);
    if (!range.isBounded())
      OdGeContext::errorFunc(eInvalidInput);
    m_intervals[i] = range;
    m_lengths[i] =
        m_curves[i]->length(range.lowerBound(), range.upperBound(), OdGeTol(kLengthTolerance));
    total += m_lengths[i];
  }
  // The range starts over at 0, dropping one given earlier through setInterval.
  m_interval = OdGeInterval(0.0, total, 0.0);
}

double OdGeCompositeCurve3dImpl::wrapParam(double param, double lower, double upper) const {
  // Only a positive, finite period wraps, and only a finite parameter: anything else would add
  // or subtract for ever.
  const double period = totalLength();
  if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(param))
    return param;
  // Both ends count as inside, so the end of a closed chain stays the end and is not folded onto
  // the start. Open chains keep their parameter unchanged.
  if ((param >= lower && param <= upper) || !isClosed(kClosedTolerance))
    return param;
  // For a period of 10 and a range of 0 to 10, -4 is raised to 6 and 23 is lowered to 3.
  return odgeLowerByPeriods(odgeRaiseByPeriods(param, lower, period), upper, period);
}

// Summed from the lengths instead of read from m_interval, since setInterval can make that range
// differ from the true length.
double OdGeCompositeCurve3dImpl::totalLength() const {
  double total = 0.0;
  for (double length : m_lengths)
    total += length;
  return total;
}

// OdGeCompositeCurve3d

OdGeCompositeCurve3d::OdGeCompositeCurve3d() : OdGeCurve3d(new OdGeCompositeCurve3dImpl()) {}

OdGeCompositeCurve3d::OdGeCompositeCurve3d(const OdGeCurve3dSharedPtrArray& curveList)
    : OdGeCurve3d(new OdGeCompositeCurve3dImpl(curveList)) {}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::operator=(const OdGeCompositeCurve3d& curve) {
  OdGeEntity3d::operator=(curve);
  return *this;
}

void OdGeCompositeCurve3d::getCurveList(OdGeCurve3dSharedPtrArray& curveList) const {
  compositeImpl(*this).getCurveList(curveList);
}

OdGeCompositeCurve3d&
OdGeCompositeCurve3d::setCurveList(const OdGeCurve3dSharedPtrArray& curveList) {
  compositeImpl(*this).setCurveList(curveList);
  return *this;
}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::setCurveList(const OdGeCurve3d* const* curves,
                                                         int count) {
  compositeImpl(*this).setCurveList(curves, count);
  return *this;
}

double OdGeCompositeCurve3d::globalToLocalParam(double param, int& segNum) const {
  return compositeImpl(*this).globalToLocalParam(param, segNum);
}

// Undoes globalToLocalParam apart from wrapping: on a closed chain of length 10, a parameter of 12
// comes back as 2.
double OdGeCompositeCurve3d::localToGlobalParam(double param, int segNum) const {
  return compositeImpl(*this).localToGlobalParam(param, segNum);
}
