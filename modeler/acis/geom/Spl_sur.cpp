/*
 * Holds the part shared by spline-surface records: a level saying how much of an approximating
 * B-spline surface is stored, and the data belonging to that level. Reading resets the object and
 * fills the branch the level picks; writing takes the same branches in the same order, so the two
 * must change together. Geometry is served by evaluatedSurface(), which copies the approximation
 * through a virtual call and caches it. Separately, sweptSurfaceFromSections() builds a surface
 * from crossSection() curves, with SectionBlender filling the rows between them.
 */
#include "modeler/acis/geom/Spl_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "runtime/objects/OdError.h"

#include "geometry/surfaces/OdGePlane.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ACIS {

namespace {

// The plane through the corner V of A, V, C that holds the corner's bisector and stands
// perpendicular to the corner's plane; through V normal to V→A when the three are collinear with
// V between. False at a zero edge or a corner folded back on itself.
bool bisectingPlane(const OdGePoint3d& a, const OdGePoint3d& v, const OdGePoint3d& c,
                    OdGePlane& plane) {
  OdGeVector3d d1 = a - v;
  OdGeVector3d d2 = c - v;
  if (d1.isZeroLength() || d2.isZeroLength())
    return false;
  d1.normalize();
  d2.normalize();
  // The sum of two unit vectors halves the angle between them. With V at the origin, A at (-1, 0,
  // 0) and C at (0, 1, 0) it is (-1, 1, 0), and the plane holding it and the z axis is x + y = 0,
  // the mitre plane of the corner.
  OdGeVector3d r = d1 + d2;
  if (r.isZeroLength()) {
    plane = OdGePlane(v, d1);
    return true;
  }
  r.normalize();
  // Opposite edges have left above, so a zero product here means that both edges point the same
  // way and the corner has no plane of its own.
  OdGeVector3d n = d2.crossProduct(d1);
  if (n.isZeroLength())
    return false;
  n.normalize();
  plane = OdGePlane(v, n, r);
  return true;
}

OdGePoint3d cartesianOf(const AUXpPoint& point) {
  OdGePoint3d result;
  point.toPoint(result);
  return result;
}

// Fills the inner rows of each Bezier piece of the decomposed path from the sections at its ends.
class SectionBlender {
public:
  // Path and net are held by reference and must outlive the blender. The path has to be decomposed
  // already, and the net rows at the ends of its pieces filled.
  SectionBlender(const ABc_NURBSCurve& path, std::vector<AUXpPoint>& net, OdInt32 sectionCount)
      : m_path(path), m_net(net), m_sectionCount(sectionCount), m_order(path.order()),
        m_startRows(static_cast<std::size_t>(m_order)),
        m_endRows(static_cast<std::size_t>(m_order)) {}

  // A piece spans k rows and shares its last one with the next, hence the step of k - 1. With
  // order 4 and 7 control points the pieces start at rows 0 and 3, and rows 1, 2, 4 and 5 get
  // filled. Order 2 has no inner rows.
  bool run() {
    const OdInt32 k = m_order;
    if (k <= 2)
      return true;
    const OdInt32 count = m_path.numControlPoints();
    for (OdInt32 s = 0; s + k - 1 < count; s += k - 1)
      if (!blendPiece(s))
        return false;
    return true;
  }

private:
  OdGePoint3d pathPoint(OdInt32 index) const { return cartesianOf(m_path.controlPoints()[index]); }
  // The net is stored row by row along the path, with m_sectionCount points across each row.
  AUXpPoint& netAt(OdInt32 row, OdInt32 j) {
    return m_net[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_sectionCount) +
                 static_cast<std::size_t>(j)];
  }
  void takeRow(OdInt32 row, std::vector<OdGePoint3d>& points, std::vector<double>& weights) {
    points.resize(static_cast<std::size_t>(m_sectionCount));
    weights.resize(static_cast<std::size_t>(m_sectionCount));
    for (OdInt32 j = 0; j < m_sectionCount; ++j) {
      points[static_cast<std::size_t>(j)] = cartesianOf(netAt(row, j));
      weights[static_cast<std::size_t>(j)] = netAt(row, j).weight;
    }
  }
  // The points moved along predecessor → vertex onto the vertex's bisecting plane.
  bool project(const OdGePoint3d& predecessor, const OdGePoint3d& vertex,
               const OdGePoint3d& successor, const std::vector<OdGePoint3d>& from,
               std::vector<OdGePoint3d>& to) const {
    OdGePlane plane;
    if (!bisectingPlane(predecessor, vertex, successor, plane))
      return false;
    // Points travel parallel to the polygon edge until the mitre plane stops them. A point whose
    // line misses the plane fails the whole piece.
    OdGeVector3d edge = vertex - predecessor;
    if (edge.isZeroLength())
      return false;
    edge.normalize();
    to.resize(from.size());
    for (std::size_t j = 0; j < from.size(); ++j)
      if (!plane.intersectWith(from[j], edge, to[j]))
        return false;
    return true;
  }

  // Carries the start section forward and the end section backward over the control polygon, then
  // mixes the two versions of every inner row. After a false return the net may be partly filled,
  // and the caller drops it.
  bool blendPiece(OdInt32 s) {
    const OdInt32 k = m_order;
    takeRow(s, m_startRows[0], m_startWeights);
    takeRow(s + k - 1, m_endRows[static_cast<std::size_t>(k - 1)], m_endWeights);
    // Each pass builds on the rows of the pass before. For order 4 the start section reaches rows
    // 1 and 2 and the end section rows 2 and 1, so every inner row has both versions.
    for (OdInt32 i = 0; i <= k - 3; ++i) {
      if (!project(pathPoint(s + i), pathPoint(s + i + 1), pathPoint(s + i + 2),
                   m_startRows[static_cast<std::size_t>(i)],
                   m_startRows[static_cast<std::size_t>(i + 1)]))
        return false;
      if (!project(pathPoint(s + k - 1 - i), pathPoint(s + k - 2 - i), pathPoint(s + k - 3 - i),
                   m_endRows[static_cast<std::size_t>(k - 1 - i)],
                   m_endRows[static_cast<std::size_t>(k - 2 - i)]))
        return false;
    }
    // A quadratic piece has its middle weight scaled by the cosine of half the angle its tangent
    // turns through, as a circular arc requires: for a quarter circle cos 45° ≈ 0.7071. If a
    // tangent is zero or cannot be had, the factor stays 1.
    double weightFactor = 1.0;
    if (k == 3) {
      OdGeVector3d atStart[2];
      OdGeVector3d atEnd[2];
      const ABc_KnotVector& knots = *m_path.knotVector();
      // Inner knots of the decomposed path appear k - 1 times, so these indices are the ends of
      // the piece: for 0,0,0,1,1,2,2,2 and s = 2 they are 4 and 5, with the values 1 and 2.
      if (m_path.derivatives(knots.knotAt(s + k - 1), 1, atStart) &&
          m_path.derivatives(knots.knotAt(s + k), 1, atEnd) && !atStart[1].isZeroLength() &&
          !atEnd[1].isZeroLength())
        weightFactor = std::cos(atStart[1].angleTo(atEnd[1]) / 2.0);
    }
    for (OdInt32 i = 1; i <= k - 2; ++i) {
      // The nearer section counts more: for order 4, row 1 takes 1/3 of the end version and 2/3 of
      // the start version.
      const double t = static_cast<double>(i) / (k - 1);
      for (OdInt32 j = 0; j < m_sectionCount; ++j) {
        const std::size_t jj = static_cast<std::size_t>(j);
        const OdGePoint3d point = OdGePoint3d::kOrigin +
                                  m_endRows[static_cast<std::size_t>(i)][jj].asVector() * t +
                                  m_startRows[static_cast<std::size_t>(i)][jj].asVector() * (1 - t);
        const double weight = (t * m_endWeights[jj] + (1 - t) * m_startWeights[jj]) * weightFactor;
        netAt(s + i, j) = AUXpPoint(point, weight);
      }
    }
    return true;
  }

  const ABc_NURBSCurve& m_path;
  std::vector<AUXpPoint>& m_net;
  OdInt32 m_sectionCount;
  OdInt32 m_order;
  std::vector<std::vector<OdGePoint3d>> m_startRows;
  std::vector<std::vector<OdGePoint3d>> m_endRows;
  std::vector<double> m_startWeights;
  std::vector<double> m_endWeights;
};

// The comparison is exact, and the counts are tested first so that std::equal does not read past
// the shorter array.
bool sameKnots(const ABc_NURBSCurve& a, const ABc_NURBSCurve& b) {
  return a.numKnots() == b.numKnots() && std::equal(a.knots(), a.knots() + a.numKnots(), b.knots());
}

} // namespace

namespace {

constexpr OdInt32 kLevelVersion = 500;
constexpr OdInt32 kFitToleranceVersion = 103;
constexpr OdInt32 kDiscontinuityVersion = 300;
constexpr OdInt32 kNumberVersion = 21199;
constexpr OdInt32 kApproximationRangesVersion = 201;
constexpr double kIntervalTolerance = 1e-12;
constexpr double kAlignTolerance = 1e-10;

OdGeInterval unbounded() {
  return OdGeInterval(kIntervalTolerance);
}

OdGeInterval knotRange(const OdGeKnotVector& knots) {
  if (knots.length() == 0)
    return unbounded();
  return OdGeInterval(knots.startParam(), knots.endParam(), kIntervalTolerance);
}

// Moves the knots onto the summary's range when that range is the knots' own shifted by whole
// periods. Non-finite or empty ranges are left alone.
bool alignedKnots(const OdGeInterval& summary, OdGeKnotVector& knots) {
  if (!summary.isBounded() || knots.length() == 0)
    return false;
  const double lowS = summary.lowerBound();
  const double highS = summary.upperBound();
  const double lowR = knots.startParam();
  const double step = knots.endParam() - lowR;
  if (!std::isfinite(lowS) || !std::isfinite(highS) || !std::isfinite(lowR) ||
      !std::isfinite(step) || step <= 0.0)
    return false;
  // The widths must agree and the starts must differ; a range already in place returns false
  // because nothing has to move. Knots 0 to 4 with a summary of 4 to 8 give step 4 and periods -1,
  // and become 4 to 8. A summary of 1 to 5 gives periods 0, misses by 1 and is refused.
  if (std::fabs((highS - lowS) - step) > kAlignTolerance ||
      std::fabs(lowS - lowR) <= kAlignTolerance)
    return false;
  // As many whole periods as bring the summary's start onto the knots' start.
  const double periods = std::round((lowR - lowS) / step);
  if (!std::isfinite(periods) || std::fabs(lowS + periods * step - lowR) > kAlignTolerance)
    return false;
  knots.setRange(lowS, highS);
  return true;
}

} // namespace

// A virtual call here would not reach a subtype's defaultSubtypeNumber(), so the member's initial
// value stands until initBelow21200() or resetApproximation() brings in the subtype's own.
Spl_sur::Spl_sur(File* file)
    : SUBTYPE_OBJECT(file), discontinuityU(file), discontinuityV(file), m_approxLevel(kNone),
      m_rangeU(kIntervalTolerance), m_rangeV(kIntervalTolerance) {}

Spl_sur::~Spl_sur() {
  releaseApproximation();
}

// Deletes only an owned surface and leaves the ownership flag as it was, so code that stores a new
// pointer has to set the flag too.
void Spl_sur::releaseApproximation() {
  if (m_ownsApproximation)
    delete m_approximation;
  m_approximation = nullptr;
}

void Spl_sur::resetApproximation() {
  releaseApproximation();
  m_evaluatedCache.reset();
  m_approxLevel.setValue(kNone);
  m_fitTolerance = 0.0;
  m_ownsApproximation = false;
  m_summary.set(OdGeDoubleArray(), OdGeDoubleArray());
  closureU.setValue(0);
  closureV.setValue(0);
  singularityU.setValue(0);
  singularityV.setValue(0);
  m_rangeU = unbounded();
  m_rangeV = unbounded();
  discontinuityU.clear();
  discontinuityV.clear();
  m_recordSubtypeNumber = defaultSubtypeNumber();
}

void Spl_sur::read(AUXStreamIn& in) {
  const OdInt32 number = m_recordSubtypeNumber;
  resetApproximation();
  // The number read by the framework before this record stays.
  m_recordSubtypeNumber = number;
  if (in.version() < kLevelVersion)
    m_approxLevel.setValue(kFull);
  else
    in.readEnum(m_approxLevel);
  switch (m_approxLevel.value()) {
  case kFull: {
    if (m_approximation == nullptr) {
      // Stored in the member before it is read, so that after an exception from the stream the
      // destructor still frees it.
      m_approximation = new BS3_Surface();
      m_ownsApproximation = true;
    }
    m_approximation->read(in);
    if (in.version() >= kFitToleranceVersion)
      in.readDouble(m_fitTolerance);
    deriveFromApproximation();
    break;
  }
  case kSummary:
    m_summary.read(in);
    in.readDouble(m_fitTolerance);
    in.readEnum(closureU).readEnum(closureV).readEnum(singularityU).readEnum(singularityV);
    break;
  default:
    in.readInterval(m_rangeU).readInterval(m_rangeV);
    in.readEnum(closureU).readEnum(closureV).readEnum(singularityU).readEnum(singularityV);
    break;
  }
  if (in.version() >= kDiscontinuityVersion) {
    discontinuityU.read(in);
    discontinuityV.read(in);
  }
}

// A full record has no closure, singularity or range fields, so they come from the surface. Relies
// on the reset done by read(): if either direction lacks knots, the ranges are not set and stay
// unbounded.
void Spl_sur::deriveFromApproximation() {
  const BS3_Surface& surface = *m_approximation;
  closureU.setValue(surface.formU.value());
  closureV.setValue(surface.formV.value());
  singularityU.setValue(surface.singularityU.value());
  singularityV.setValue(surface.singularityV.value());
  OdGeKnotVector uKnots;
  OdGeKnotVector vKnots;
  if (surface.numKnotsInU() > 0)
    surface.getUKnots(uKnots);
  if (surface.numKnotsInV() > 0)
    surface.getVKnots(vKnots);
  OdGeDoubleArray u;
  OdGeDoubleArray v;
  for (int i = 0; i < uKnots.length(); ++i)
    u.append(uKnots[i]);
  for (int i = 0; i < vKnots.length(); ++i)
    v.append(vKnots[i]);
  m_summary.set(u, v);
  if (uKnots.length() > 0 && vKnots.length() > 0) {
    surface.getEnvelope(m_rangeU, m_rangeV);
  }
}

// Before version 500 there is no level word and read() assumes full, so any other level is refused
// there rather than written in a form that would be misread.
void Spl_sur::write(AUXStreamOut& out) {
  if (out.version() >= kLevelVersion)
    out.writeEnum(m_approxLevel);
  else if (m_approxLevel.value() != kFull)
    throw ABException(ABException::kUnresolved);
  switch (m_approxLevel.value()) {
  case kFull:
    if (m_approximation == nullptr)
      throw ABException(ABException::kUnresolved);
    m_approximation->write(out);
    if (out.version() >= kFitToleranceVersion) {
      out.writeDouble(m_fitTolerance);
      out.writeNewline();
    }
    break;
  case kSummary:
    m_summary.write(out);
    out.writeNewline();
    out.writeDouble(m_fitTolerance);
    out.writeEnum(closureU).writeEnum(closureV).writeEnum(singularityU).writeEnum(singularityV);
    out.writeNewline();
    break;
  default:
    out.writeInterval(m_rangeU).writeInterval(m_rangeV);
    out.writeNewline();
    out.writeEnum(closureU).writeEnum(closureV);
    out.writeNewline();
    out.writeEnum(singularityU).writeEnum(singularityV);
    out.writeNewline();
    break;
  }
  if (out.version() >= kDiscontinuityVersion) {
    discontinuityU.write(out);
    discontinuityV.write(out);
  }
}

OdAnsiString Spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("spl_sur");
}

void Spl_sur::initBelow21200() {
  m_recordSubtypeNumber = defaultSubtypeNumber();
}

// Reads without testing the version, so calling it for a record that has no number would swallow
// the next field.
void Spl_sur::readCommon(AUXStreamIn& in) {
  in.readLong(m_recordSubtypeNumber);
}

void Spl_sur::writeCommon(AUXStreamOut& out) {
  if (out.version() > kNumberVersion)
    out.writeLong(m_recordSubtypeNumber);
}

OdInt32 Spl_sur::defaultSubtypeNumber() const {
  return 20900;
}

void Spl_sur::newApproximation(BS3_Surface** out) {
  if (out == nullptr)
    throw ABException(ABException::kUnresolved);
  // Allocated before the old surface is released, so a failed allocation leaves the object
  // unchanged. The pointer handed out does not transfer ownership.
  auto fresh = std::make_unique<BS3_Surface>();
  releaseApproximation();
  m_approximation = fresh.release();
  m_ownsApproximation = true;
  m_approxLevel.setValue(kFull);
  *out = m_approximation;
}

void Spl_sur::setApproximation(BS3_Surface* surface, bool owns) {
  if (surface == nullptr)
    throw ABException(ABException::kUnresolved);
  // Passing the surface already held may change its ownership but must not delete it. With owns
  // false the caller keeps the surface alive while this object uses it.
  if (surface != m_approximation)
    releaseApproximation();
  m_approximation = surface;
  m_ownsApproximation = owns;
  m_approxLevel.setValue(kFull);
}

OdGeSurface* Spl_sur::makeGeSurface() const {
  return nullptr;
}

bool Spl_sur::copyApproximationTo(BS3_Surface& target) const {
  if (m_approximation == nullptr)
    return false;
  target = *m_approximation;
  return true;
}

// The virtual copy lets a subtype supply a surface even when no approximation is stored. The
// result stays owned by this object.
const OdGeNurbSurface* Spl_sur::evaluatedSurface() {
  if (m_evaluatedCache)
    return m_evaluatedCache.get();
  auto cache = std::make_unique<BS3_Surface>();
  if (!copyApproximationTo(*cache))
    return nullptr;
  if (m_approxLevel.value() == kSummary && cache->numKnotsInU() > 0 && cache->numKnotsInV() > 0) {
    OdGeInterval u;
    OdGeInterval v;
    summaryRanges(u, v);
    OdGeKnotVector uKnots;
    OdGeKnotVector vKnots;
    cache->getUKnots(uKnots);
    cache->getVKnots(vKnots);
    const bool movedU = alignedKnots(u, uKnots);
    const bool movedV = alignedKnots(v, vKnots);
    if (movedU || movedV) {
      int degreeU = 0;
      int degreeV = 0;
      int propsU = 0;
      int propsV = 0;
      int countU = 0;
      int countV = 0;
      OdGePoint3dArray points;
      OdGeDoubleArray weights;
      OdGeKnotVector oldU;
      OdGeKnotVector oldV;
      // The surface is taken apart and set again with the new knots. The old vectors are fetched
      // only because the call returns them; a direction that was not moved gets its own knots
      // back.
      cache->getDefinition(degreeU, degreeV, propsU, propsV, countU, countV, points, weights, oldU,
                           oldV);
      try {
        cache->set(degreeU, degreeV, propsU, propsV, countU, countV, points, weights, uKnots,
                   vKnots);
      } catch (const OdError&) {
        // Same knot spacing as before: cannot be refused; keep the surface as it was if it is.
      }
    }
  }
  m_evaluatedCache = std::move(cache);
  return m_evaluatedCache.get();
}

bool Spl_sur::makeApproximationFull() {
  const OdGeNurbSurface* evaluated = evaluatedSurface();
  if (evaluated == nullptr)
    return false;
  // Relies on evaluatedSurface() leaving its result in m_evaluatedCache. The copy is finished
  // before the old approximation goes, and the cache itself is untouched, so pointers to it stay
  // valid.
  auto copy = std::make_unique<BS3_Surface>(*m_evaluatedCache);
  releaseApproximation();
  m_approximation = copy.release();
  m_ownsApproximation = true;
  m_approxLevel.setValue(kFull);
  return true;
}

// The base write is called by its qualified name, since a virtual call from a subtype whose
// write() leads here would recurse without end. Streams below version 201 need no evaluated
// surface.
void Spl_sur::writeWithApproximationRanges(AUXStreamOut& out) {
  // The base record: subtypes that fall back to the exact form call this from their own write.
  Spl_sur::write(out);
  if (out.version() < kApproximationRangesVersion)
    return;
  const OdGeNurbSurface* evaluated = evaluatedSurface();
  if (evaluated == nullptr)
    throw ABException(ABException::kUnresolved);
  OdGeKnotVector uKnots;
  OdGeKnotVector vKnots;
  if (evaluated->numKnotsInU() > 0)
    evaluated->getUKnots(uKnots);
  if (evaluated->numKnotsInV() > 0)
    evaluated->getVKnots(vKnots);
  out.writeInterval(knotRange(uKnots));
  out.writeInterval(knotRange(vKnots));
}

void Spl_sur::summaryRanges(OdGeInterval& u, OdGeInterval& v) const {
  if (m_approxLevel.value() == kSummary) {
    u = m_summary.range(true);
    v = m_summary.range(false);
  } else {
    u = unbounded();
    v = unbounded();
  }
}

} // namespace ACIS

namespace ACIS {

std::unique_ptr<ABc_NURBSCurve> Spl_sur::crossSection(const ABc_NURBSCurve&, double) const {
  return nullptr;
}

// Puts one section at each end of a Bezier piece, in rows 0, k - 1, 2(k - 1) and so on. Sections
// are asked for with the original path; the decomposition supplies the parameters, the row count
// and the v knots.
std::unique_ptr<ABc_NURBSSurface>
Spl_sur::sweptSurfaceFromSections(const ABc_NURBSCurve& path) const {
  const std::unique_ptr<ABc_NURBSCurve> decomposed = path.bezierDecomposition();
  const ABc_KnotVector* pathKnots = decomposed->knotVector();
  const OdInt32 k = decomposed->order();
  const OdInt32 rows = decomposed->numControlPoints();
  // An order below 2 would make the row step k - 1 zero.
  if (pathKnots == nullptr || pathKnots->numKnots() == 0 || k < 2 || rows < 1)
    return nullptr;
  std::unique_ptr<ABc_NURBSCurve> first = crossSection(path, pathKnots->knotAt(0));
  if (!first || first->numControlPoints() < 1 || first->numKnots() == 0)
    return nullptr;
  const OdInt32 count = first->numControlPoints();
  std::vector<AUXpPoint> net(static_cast<std::size_t>(rows) * static_cast<std::size_t>(count));
  const auto copyRow = [&](const ABc_NURBSCurve& section, OdInt32 row) {
    std::copy(section.controlPoints(), section.controlPoints() + count,
              net.begin() + static_cast<std::ptrdiff_t>(row) * count);
  };
  copyRow(*first, 0);
  OdInt32 row = k - 1;
  OdInt32 knotIndex = 0;
  bool firstStep = true;
  while (knotIndex < pathKnots->numKnots() - k && row < rows) {
    // The first step passes the repeated start knot, later ones an inner knot of multiplicity k -
    // 1. For order 3 and knots 0,0,0,1,1,2,2,2 the index becomes 3, then 5, and the sections at 1
    // and 2 land in rows 2 and 4 of 5.
    knotIndex += firstStep ? pathKnots->multiplicity(0) : k - 1;
    firstStep = false;
    const std::unique_ptr<ABc_NURBSCurve> section =
        crossSection(path, pathKnots->knotAt(knotIndex));
    // Sections that differ from the first cannot share its net.
    if (!section || section->numControlPoints() != count || !sameKnots(*section, *first))
      return nullptr;
    copyRow(*section, row);
    row += k - 1;
  }
  SectionBlender blender(*decomposed, net, count);
  if (!blender.run())
    return nullptr;
  return std::make_unique<ABc_NURBSSurface>(net.data(), count, rows, first->knots(),
                                            first->numKnots(), pathKnots->knots(),
                                            pathKnots->numKnots());
}

} // namespace ACIS
