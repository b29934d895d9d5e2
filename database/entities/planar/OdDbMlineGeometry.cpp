// Multiline geometry: justification offset, segment directions, miters and element parameters.
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/planar/OdDbMline.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Bounds lengths, component differences and the miter sine alike; a segment no longer than this
// counts as having no direction.
constexpr double kTolerance = 1e-10;

const OdGeVector3d kUp(0.0, 1.0, 0.0);
const OdGeVector3d kDown(0.0, -1.0, 0.0);

// The vector divided by its length when that is above the tolerance, else left as it is.
OdGeVector3d unitOrSame(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length > kTolerance ? vector / length : vector;
}

bool differs(const OdGeVector3d& a, const OdGeVector3d& b) {
  return std::fabs(a.x - b.x) > kTolerance || std::fabs(a.y - b.y) > kTolerance ||
         std::fabs(a.z - b.z) > kTolerance;
}

OdGeVector3d rotated(OdGeVector3d vector, double angle, const OdGeVector3d& axis) {
  vector.rotateBy(angle, axis);
  return unitOrSame(vector);
}

} // namespace

// Works from unit directions. With n = +Z, a = (0, 1, 0) and b = (1, 0, 0), m = (-1, 1, 0) already
// lies left of b and is returned as about (-0.707, 0.707, 0).
OdGeVector3d oddbMlineMiterDirection(const OdGeVector3d& a, const OdGeVector3d& b,
                                     const OdGeVector3d& n) {
  OdGeVector3d m = a - b;
  // Equal directions leave no difference to bisect, so the miter is the perpendicular on the left
  // of b: +Y for b = +X and n = +Z.
  if (m.isZeroLength()) {
    m = b.crossProduct(-n);
  } else {
    const OdGeVector3d cross = b.crossProduct(m);
    // For a full reversal, a = -b, the cross product vanishes and m = -2b; the dot product test
    // then keeps it, so the miter points back along b.
    const bool left = cross.isZeroLength() ? b.dotProduct(m) < 0.0 : n.dotProduct(cross) > 0.0;
    if (!left)
      m = -m;
  }
  return m.normalize();
}

OdSmartPtr<OdDbMlineStyleBase> OdDbMlineImpl::preparedStyle() {
  const bool assigned = m_styleId.isNull();
  if (assigned)
    assignDefaultStyle();
  OdSmartPtr<OdDbMlineStyleBase> style = openStyle();
  // An offset cached before the default style was assigned does not belong to that style, so it is
  // dropped together with the old element count.
  if (assigned) {
    m_elementCount = OdUInt8(style->numElements());
    m_justificationOffsetCache = kNotComputed;
  }
  return style;
}

// Justification 0 takes the largest element offset, 1 takes zero and any other value the smallest:
// offsets 0.5 and -0.5 give 0.5, 0 and -0.5. The result stays cached until the cache is reset to
// kNotComputed.
double OdDbMlineImpl::justificationOffset() {
  if (m_justificationOffsetCache != kNotComputed)
    return m_justificationOffsetCache;
  const OdSmartPtr<OdDbMlineStyleBase> style = preparedStyle();
  double offset = 0.0;
  const OdUInt32 count = style->numElements();
  // A style without elements leaves the justification line on its zero line.
  if (m_justification != 1 && count > 0) {
    OdCmColor color;
    OdDbObjectId linetypeId;
    style->getElementAt(0, offset, color, linetypeId);
    for (OdUInt32 e = 1; e < count; ++e) {
      double other = 0.0;
      style->getElementAt(e, other, color, linetypeId);
      offset = m_justification == 0 ? std::max(offset, other) : std::min(offset, other);
    }
  }
  // Stored last because preparedStyle may reset the cache on the way.
  m_justificationOffsetCache = offset;
  return offset;
}

// Element parameters are cleared only where the miter really changes, so filed ones, dashes
// included, survive a recomputation that yields the same miters.
bool OdDbMlineImpl::recomputeDirections(const OdDbMlineStyleBase* style) {
  const OdUInt32 n = m_vertices.length();
  if (n == 0)
    return false;
  OdDbMlineVertex* v = m_vertices.asArrayPtr();
  if (n == 1) {
    v[0].direction = kUp;
    if (!v[0].elements.isEmpty() && differs(v[0].miter, kDown))
      v[0].elements.clear();
    v[0].miter = kDown;
    return true;
  }
  const bool closed = isClosed();
  // updateAroundVertex later measures a moved vertex's distance from the plane against this point.
  m_basePoint = v[0].position;
  // A segment within the tolerance keeps its tiny vector, which marks it for replacement below.
  for (OdUInt32 i = 0; i + 1 < n; ++i)
    v[i].direction = unitOrSame(v[i + 1].position - v[i].position);
  // The last vertex of an open multiline starts no segment and repeats the direction before it.
  v[n - 1].direction = closed ? unitOrSame(v[0].position - v[n - 1].position) : v[n - 2].direction;

  // Coincident vertices take the direction of the next segment that has one.
  OdGeVector3d reference = v[n - 1].direction;
  if (reference.isZeroLength(OdGeTol(kTolerance))) {
    reference = OdGeVector3d();
    for (OdUInt32 i = 0; i < n; ++i) {
      if (!v[i].direction.isZeroLength(OdGeTol(kTolerance))) {
        reference = unitOrSame(v[i].direction);
        break;
      }
    }
  }
  if (reference.isZeroLength(OdGeTol(kTolerance))) {
    for (OdUInt32 i = 0; i < n; ++i)
      v[i].direction = OdGeVector3d::kXAxis;
  } else {
    // Walking backwards carries the following direction along: for (0,0), (1,0), (1,0), (1,5),
    // open, vertex 1 has no direction of its own and takes +Y from vertex 2.
    for (OdUInt32 i = n; i-- > 0;) {
      if (v[i].direction.isZeroLength(OdGeTol(kTolerance)))
        v[i].direction = reference;
      else
        reference = v[i].direction;
    }
  }

  // The new miter must be compared before it overwrites the old one. If computing it throws, the
  // vertex loses its elements, which belong to an outdated direction, and the error goes on to the
  // caller.
  const auto setMiter = [](OdDbMlineVertex& vertex, const auto& compute) {
    OdGeVector3d miter;
    try {
      miter = compute();
    } catch (const OdError&) {
      vertex.elements.clear();
      throw;
    }
    if (!vertex.elements.isEmpty() && differs(miter, vertex.miter))
      vertex.elements.clear();
    vertex.miter = miter;
  };
  const double startAngle = style->startAngle();
  const double endAngle = style->endAngle();
  // Miters need the final directions of both adjoining segments, hence this second pass. A closed
  // multiline joins its last segment to its first here; an open one turns the first direction by
  // the style's start angle.
  setMiter(v[0], [&] {
    return closed ? oddbMlineMiterDirection(v[n - 1].direction, v[0].direction, m_normal)
                  : rotated(v[0].direction, startAngle, m_normal);
  });
  for (OdUInt32 i = 1; i + 1 < n; ++i)
    setMiter(v[i],
             [&] { return oddbMlineMiterDirection(v[i - 1].direction, v[i].direction, m_normal); });
  setMiter(v[n - 1], [&] {
    return closed ? oddbMlineMiterDirection(v[n - 2].direction, v[n - 1].direction, m_normal)
                  : rotated(v[n - 1].direction, endAngle, m_normal);
  });
  return true;
}

// Empty elements are the signal to recompute, so callers clear a vertex whose miter changed;
// filled vertices are left untouched.
void OdDbMlineImpl::fillMissingElementParams(const OdDbMlineStyleBase* style) {
  const OdUInt32 count = style->numElements();
  const double justification = justificationOffset();
  for (OdDbMlineVertex& vertex : m_vertices) {
    if (!vertex.elements.isEmpty())
      continue;
    vertex.elements.resize(count);
    double sine = vertex.direction.crossProduct(vertex.miter).length();
    // Keeps the division below finite when the miter runs along the segment, as at a full reversal
    // or a single vertex.
    if (std::fabs(sine) <= kTolerance)
      sine = sine > 0.0 ? 0.001 : -0.001;
    for (OdUInt32 e = 0; e < count; ++e) {
      double offset = 0.0;
      OdCmColor color;
      OdDbObjectId linetypeId;
      style->getElementAt(e, offset, color, linetypeId);
      OdDbMlineElementParams& element = vertex.elements[e];
      element.elementParams.clear();
      // Dividing by the sine stretches the perpendicular offset to a distance along the slanted
      // miter: offset 0.5, justification 0, a 45 degree miter and scale 2 give 0.5 / 0.7071 * 2,
      // about 1.414.
      element.elementParams.append((offset - justification) / sine * m_scale);
      element.elementParams.append(0.0);
      element.areaFillParams.clear();
    }
  }
}

void OdDbMlineImpl::recomputeGeometry() {
  const OdSmartPtr<OdDbMlineStyleBase> style = preparedStyle();
  // Directions and miters come first, since the parameters are derived from them and this step
  // clears the outdated ones.
  if (recomputeDirections(style.get()))
    fillMissingElementParams(style.get());
}

// Expects the new position to be in place already. Only the directions and miters that the move
// can affect are recomputed, and their elements are cleared without comparing miters.
void OdDbMlineImpl::updateAroundVertex(OdInt32 index) {
  const OdUInt32 n = m_vertices.length();
  if (n == 0)
    throw OdError(eNotApplicable);
  const OdSmartPtr<OdDbMlineStyleBase> style = preparedStyle();
  if (index < 0 || OdUInt32(index) >= n)
    throw OdError(eInvalidIndex);
  const OdUInt32 k = OdUInt32(index);
  OdDbMlineVertex* v = m_vertices.asArrayPtr();
  if (n == 1) {
    v[0].direction = kUp;
    v[0].miter = kDown;
    fillMissingElementParams(style.get());
    return;
  }
  const bool closed = isClosed();
  // The moved vertex stays in the plane of the multiline.
  const OdGeVector3d unitNormal = unitOrSame(m_normal);
  // Removes the component along the normal: with normal +Z and base point (0,0,0), (3,4,2) becomes
  // (3,4,0). The base point itself stays, even when vertex 0 moves.
  v[k].position -= unitNormal * (v[k].position - m_basePoint).dotProduct(unitNormal);

  // The segment arriving at k is stored at the vertex before it. This runs before the direction of
  // k is set, because k may fall back on v[k - 1].direction.
  if (k > 0 || closed) {
    const OdUInt32 p = k > 0 ? k - 1 : n - 1;
    OdGeVector3d d = v[k].position - v[p].position;
    if (!d.isZeroLength(OdGeTol(kTolerance)))
      d = unitOrSame(d);
    else
      d = k >= 2 ? v[k - 2].direction : (k == 1 ? kUp : v[n - 2].direction);
    v[p].direction = d;
  }
  OdGeVector3d d;
  if (k + 1 < n)
    d = v[k + 1].position - v[k].position;
  else
    d = closed ? v[0].position - v[k].position : v[k - 1].direction;
  if (!d.isZeroLength(OdGeTol(kTolerance)))
    d = unitOrSame(d);
  else
    d = k == 0 ? kUp : v[k - 1].direction;
  v[k].direction = d;
  // The last vertex of an open multiline repeats this direction, so it has to follow the change.
  if (!closed && k + 2 == n)
    v[n - 1].direction = v[k].direction;

  const double startAngle = style->startAngle();
  const double endAngle = style->endAngle();
  if (k <= 1 || (closed && k + 2 >= n)) {
    v[0].miter = closed ? oddbMlineMiterDirection(v[n - 1].direction, v[0].direction, m_normal)
                        : rotated(v[0].direction, startAngle, m_normal);
    v[0].elements.clear();
  }
  if (k + 2 >= n || (closed && k <= 1)) {
    v[n - 1].miter = closed
                         ? oddbMlineMiterDirection(v[n - 2].direction, v[n - 1].direction, m_normal)
                         : rotated(v[n - 1].direction, endAngle, m_normal);
    v[n - 1].elements.clear();
  }
  // New directions at k - 1 and k affect the miters from k - 1 to k + 1; for k = 3 of 6 vertices
  // that is 2 to 4. The end vertices were handled above, and two vertices give the empty range 1
  // to 0.
  const OdUInt32 from = k > 1 ? k - 1 : 1;
  const OdUInt32 to = std::min(k + 1, n - 2);
  for (OdUInt32 i = from; i <= to && i + 1 < n; ++i) {
    v[i].miter = oddbMlineMiterDirection(v[i - 1].direction, v[i].direction, m_normal);
    v[i].elements.clear();
  }
  fillMissingElementParams(style.get());
}
