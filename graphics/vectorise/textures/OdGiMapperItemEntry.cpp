/*
 * Turns points into texture coordinates for one mapper and keeps the matrices this takes. The
 * setters merge mapper records and store matrices, updateTransforms derives the input and output
 * transforms from them, and mapCoords does the mapping. There a point passes through the combined
 * matrix (vertex transform undone, then the input transform), a projection rule that yields a raw
 * coordinate, and the output transform. mapCoords rebuilds just the combined matrix when it is
 * stale, so updateTransforms has to run after a new mapper or object matrix, or the old output
 * transform is still applied.
 */
#include "graphics/vectorise/textures/OdGiMapperItemEntry.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/textures/OdGiMappingIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTol = 1e-10;
constexpr double kPi = std::numbers::pi;

// The class definition below takes this as its creator, so an entry made through the descriptor is
// the Impl behind the abstract type.
OdRxObjectPtr createMapperItemEntry() {
  return OdRxObjectImpl<OdGiMapperItemEntryImpl, OdGiMapperItemEntry>::createObject();
}

enum class Rule {
  kPlanar,
  kBox,
  kCylinder,
  kSphere,
  kFaceAligned,
  kUnrolledCylinder,
  kUnrolledCylinderCapped,
  kUnrolledSphere
};
// What mapCoords hands to the iterator: kNone passes no normals, kFaceOnly holds back the vertex
// normals, kVertexOrFace passes both kinds.
enum class Normals { kNone, kFaceOnly, kVertexOrFace };

struct ProjectionRule {
  Rule rule;
  Normals normals;
  bool faceByFace; // walked face by face with seam correction
};

// A code without a case of its own falls to the box rule. That includes 0, which remains when
// neither record given to setMapper names a projection.
ProjectionRule projectionOf(OdInt32 code) {
  switch (code) {
  case OdGiMapperItemEntry::kMapPlanar:
    return {Rule::kPlanar, Normals::kNone, false};
  case OdGiMapperItemEntry::kMapCylinder:
    return {Rule::kCylinder, Normals::kVertexOrFace, true};
  case OdGiMapperItemEntry::kMapSphere:
    return {Rule::kSphere, Normals::kNone, true};
  case OdGiMapperItemEntry::kMapFaceAlignedVertex:
    return {Rule::kFaceAligned, Normals::kVertexOrFace, false};
  case OdGiMapperItemEntry::kMapFaceAligned:
    return {Rule::kFaceAligned, Normals::kFaceOnly, false};
  case OdGiMapperItemEntry::kMapUnrolledCylinder:
    return {Rule::kUnrolledCylinder, Normals::kNone, false};
  case OdGiMapperItemEntry::kMapUnrolledCylinderCapped:
    return {Rule::kUnrolledCylinderCapped, Normals::kVertexOrFace, false};
  case OdGiMapperItemEntry::kMapUnrolledSphere:
    return {Rule::kUnrolledSphere, Normals::kNone, false};
  default:
    return {Rule::kBox, Normals::kFaceOnly, false};
  }
}

// Angle around the Z axis as a fraction of a turn, counted from +X: (0, 1) gives 0.25, (-1, 0)
// gives 0.5, (0, -1) gives 0.75. The value jumps from 1 back to 0 at +X, which is the seam that
// walk corrects. On the axis the angle is undefined and the middle, 0.5, is used.
double cylinderU(double x, double y) {
  if (std::fabs(x) <= kTol && std::fabs(y) <= kTol)
    return 0.5;
  return (std::atan2(-y, -x) + kPi) / (2.0 * kPi);
}

// Polar angle as a fraction that rises with z: 0 on the -Z axis, 0.5 in the plane z = 0, 1 on the
// +Z axis.
double sphereV(double x, double y, double z) {
  return (kPi - std::atan2(std::sqrt(x * x + y * y), z)) / kPi;
}

// Turns the point with the rotation that brings the normal onto +Z, then drops z. The first turn,
// about Z, takes the horizontal part of the normal to -Y; the second, about X, lifts it to +Z. For
// the normal (1, 0, 0) the point (0, 1, 2) becomes (1, 2), so u follows y and v follows z. A
// missing or near zero normal counts as +Z and gives (x, y).
OdGePoint2d faceAligned(const OdGePoint3d& p, const OdGeVector3d* n) {
  OdGeVector3d normal = n ? *n : OdGeVector3d::kZAxis;
  const double length = normal.length();
  normal = length > kTol ? normal / length : OdGeVector3d::kZAxis;
  OdGeVector3d horizontal(normal.x, normal.y, 0.0);
  double c = 0.0;
  const double hLength = horizontal.length();
  // A vertical normal has no horizontal direction to measure, so the turn about Z stays 0.
  if (hLength > kTol) {
    horizontal /= hLength;
    c = horizontal.angleTo(-OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
    normal.rotateBy(c, OdGeVector3d::kZAxis);
  }
  const double a = normal.angleTo(OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);
  const OdGeMatrix3d r = OdGeMatrix3d::rotation(a, OdGeVector3d::kXAxis) *
                         OdGeMatrix3d::rotation(c, OdGeVector3d::kZAxis);
  const OdGePoint3d q = r * p;
  return OdGePoint2d(q.x, q.y);
}

double unrolledU(double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  if (!(r > kTol))
    return 0.0;
  // Rounding can push x / r just past 1, where acos would return NaN; the clamp prevents that. The
  // angle is multiplied by r, so the result is a length and not a fraction: (0, 2) gives 2 * pi /
  // 2, about 3.14.
  return r * std::acos(std::clamp(x / r, -1.0, 1.0));
}

OdGePoint2d applyRule(Rule rule, const OdGePoint3d& p, const OdGeVector3d* n) {
  const double x = p.x, y = p.y, z = p.z;
  switch (rule) {
  case Rule::kPlanar:
    return OdGePoint2d(x, y);
  case Rule::kBox: {
    // The largest component of the normal picks the box side. On a tie X wins over Y and Z, and Y
    // wins over Z, so a missing normal, taken as zero, ends on the X side with (y, z).
    const OdGeVector3d v = n ? *n : OdGeVector3d();
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    int axis;
    if (ax >= ay)
      axis = az > ax ? 2 : 0;
    else
      axis = az > ay ? 2 : 1;
    // Opposite sides run u in opposite directions, and 1 - y or 1 - x keeps it within 0 to 1 for a
    // unit box. With the normal (0, 1, 0) the point (0.25, 1, 0.5) gives (0.75, 0.5).
    if (axis == 0)
      return OdGePoint2d(v.x < 0.0 ? 1.0 - y : y, z);
    if (axis == 1)
      return OdGePoint2d(v.y >= 0.0 ? 1.0 - x : x, z);
    return OdGePoint2d(v.z < 0.0 ? 1.0 - x : x, y);
  }
  case Rule::kCylinder:
    // A normal along the axis marks a cap, which is mapped flat. A zero normal passes this test
    // too, unlike in the capped unrolled rule below, which asks for a length first.
    if (n && std::fabs(n->x) <= kTol && std::fabs(n->y) <= kTol)
      return OdGePoint2d(x, y);
    return OdGePoint2d(cylinderU(x, y), z);
  case Rule::kSphere:
    return OdGePoint2d(cylinderU(x, y), sphereV(x, y, z));
  case Rule::kFaceAligned:
    return faceAligned(p, n);
  case Rule::kUnrolledCylinderCapped:
    if (n && n->length() > kTol && n->isParallelTo(OdGeVector3d::kZAxis))
      return OdGePoint2d(x, y);
    return OdGePoint2d(unrolledU(x, y), z);
  case Rule::kUnrolledCylinder:
    return OdGePoint2d(unrolledU(x, y), z);
  case Rule::kUnrolledSphere: {
    // Both coordinates scale with the point's own distance from the origin, so they are lengths
    // and not fractions.
    const double length = std::sqrt(x * x + y * y + z * z);
    return OdGePoint2d(length * kPi * cylinderU(x, y),
                       length * (kPi - std::atan2(std::sqrt(x * x + y * y), z)));
  }
  }
  return OdGePoint2d(x, y);
}

// A vertex is a side vertex for the seam unless its normal is parallel to the axis.
bool countsForSeam(const OdGeVector3d* n) {
  return !n || std::fabs(n->x) > kTol || std::fabs(n->y) > kTol;
}

// The coordinate is transformed as a point with z = 0, so the translation of the matrix takes
// effect; the resulting z is dropped.
OdGePoint2d output(const OdGeMatrix3d& transform, const OdGePoint2d& uv) {
  const OdGePoint3d q = transform * OdGePoint3d(uv.x, uv.y, 0.0);
  return OdGePoint2d(q.x, q.y);
}

void checkIndex(OdInt32 index, OdUInt32 pointCount) {
  if (index < 0 || static_cast<OdUInt32>(index) >= pointCount)
    throw OdError(eInvalidInput);
}

// Every vertex index the walk will read lies among the points.
void checkList(OdUInt32 pointCount, OdUInt32 listSize, const OdInt32* list, OdInt32 kind) {
  if (!list)
    return;
  // Outside the shell form each entry is a vertex index. A shell list mixes them with face counts,
  // which must not be tested as indices.
  if (kind != OdGiMapperItemEntry::kShellFaceList) {
    for (OdUInt32 i = 0; i < listSize; ++i)
      checkIndex(list[i], pointCount);
    return;
  }
  for (OdUInt32 position = 0; position < listSize;) {
    const OdUInt32 count = odgiFaceCount(list[position]);
    // Entries after the count. For {3, 0, 1, 2, 3, 2, 1, 0} this is 7 at the first face and 3 at
    // the second.
    const OdUInt32 left = listSize - position - 1;
    for (OdUInt32 i = 1; i <= std::min(count, left); ++i)
      checkIndex(list[position + i], pointCount);
    // Stops at the last face, complete or cut short. Leaving here also keeps a huge count from
    // overflowing the position below.
    if (count >= left)
      break;
    position += count + 1;
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiMapperItemEntry, OdRxObject, createMapperItemEntry)

void OdGiMapperItemEntryImpl::setMapper(const OdGiMapperSettings& settings,
                                        const OdGeMatrix3d& objectTransform) {
  setMapper(settings);
  setObjectTransform(objectTransform);
}

void OdGiMapperItemEntryImpl::setMapper(const OdGiMapperSettings& settings) {
  setMapper(settings, settings);
  // The form with two records sets the flag, so it can be cleared only after that call.
  m_hasFallback = false;
}

void OdGiMapperItemEntryImpl::setMapper(const OdGiMapperSettings& primary,
                                        const OdGiMapperSettings& fallback,
                                        const OdGeMatrix3d& objectTransform) {
  setMapper(primary, fallback);
  setObjectTransform(objectTransform);
}

// Lays the primary record over the fallback. The zero values of projection and tiling, and
// kAutoInherit, mean "take the fallback's". The stored transform always becomes the fallback's,
// while the primary's lives on in m_overrideTransform and, inverted, in the input transform. The
// object transform is left as it was.
void OdGiMapperItemEntryImpl::setMapper(const OdGiMapperSettings& primary,
                                        const OdGiMapperSettings& fallback) {
  // The fallback may be the entry's own record: keep what the steps below read of it.
  const OdGiMapperSettings fallbackCopy = fallback;
  m_hasFallback = true;
  if (&primary != &m_settings)
    m_settings = primary;
  if (m_settings.m_autoTransform == kAutoInherit)
    m_settings.m_autoTransform = fallbackCopy.m_autoTransform;
  // Must come before m_transform is replaced below, since it needs the primary's matrix.
  setInputTransform(m_settings.m_transform.inverse());
  m_overrideTransform = m_settings.m_transform;
  m_settings.m_transform = fallbackCopy.m_transform;
  if (m_settings.m_projection == 0)
    m_settings.m_projection = fallbackCopy.m_projection;
  if (m_settings.m_uTiling == 0)
    m_settings.m_uTiling = fallbackCopy.m_uTiling;
  if (m_settings.m_vTiling == 0)
    m_settings.m_vTiling = fallbackCopy.m_vTiling;
  m_vertexTransform.setToIdentity();
  m_cacheValid = false;
}

void OdGiMapperItemEntryImpl::setInputTransform(const OdGeMatrix3d& m) {
  m_inputTransform = m;
  m_cacheValid = false;
}

void OdGiMapperItemEntryImpl::setVertexTransform(const OdGeMatrix3d& m) {
  m_vertexTransform = m;
  m_cacheValid = false;
}

// Builds the matrix that takes the unit cube to the box, so that its inverse brings object points
// into 0 to 1. For a box from (2, 0, 0) to (6, 3, 0) the point (4, 1.5, 0) comes back as (0.5,
// 0.5, 0).
void OdGiMapperItemEntryImpl::setObjectExtents(const OdGeExtents3d& extents) {
  const OdGePoint3d& lo = extents.minPoint();
  const OdGeVector3d size = extents.maxPoint() - lo;
  // A flat side would scale by 0 and leave the matrix without an inverse, so it counts as 1.
  const auto side = [](double s) { return std::fabs(s) <= kTol ? 1.0 : s; };
  setObjectTransform(OdGeMatrix3d::translation(lo.asVector()) *
                     OdGeMatrix3d::scaling(OdGeScale3d(side(size.x), side(size.y), side(size.z))));
}

void OdGiMapperItemEntryImpl::setObjectPoints(OdUInt32 count, const OdGePoint3d* points) {
  OdGeExtents3d extents;
  for (OdUInt32 i = 0; points && i < count; ++i)
    extents.addPoint(points[i]);
  setObjectExtents(extents);
}

// Derives the output and input transforms from the settings by auto transform mode. In the object
// and model modes the input transform is overwritten, so one set by setInputTransform or
// setInputOrigin lasts only if it is given after this call.
void OdGiMapperItemEntryImpl::updateTransforms() {
  m_outputTransform = m_settings.m_transform;
  switch (m_settings.m_autoTransform) {
  case kAutoInherit:
    // The object transform replaces the mapper's own on the output side, and the input transform
    // stays as it was set.
    m_outputTransform = m_objectTransform;
    break;
  case kAutoObject:
    if (m_hasFallback) {
      // With a fallback only the axis lengths of the object transform count; its rotation and
      // translation are dropped. Lengths of 4, 3 and 1 under an identity override take (2, 3, 0)
      // to (0.5, 1, 0).
      const OdGeScale3d lengths(m_objectTransform.getXAxis().length(),
                                m_objectTransform.getYAxis().length(),
                                m_objectTransform.getZAxis().length());
      m_inputTransform = (m_overrideTransform * OdGeMatrix3d::scaling(lengths)).inverse();
    } else {
      m_inputTransform = m_objectTransform.inverse();
    }
    break;
  case kAutoModel:
    m_inputTransform = m_objectTransform.inverse();
    break;
  default:
    break;
  }
  refreshCombined();
}

void OdGiMapperItemEntryImpl::refreshCombined() {
  // Read from right to left: the point is first freed of the vertex transform, then taken into
  // mapper space. The vertex transform must be invertible.
  m_combinedTransform = m_inputTransform * m_vertexTransform.inverse();
  m_cacheValid = true;
}

void OdGiMapperItemEntryImpl::setInputOrigin(const OdGeExtents3d& extents) {
  setInputTransform(OdGeMatrix3d::translation(extents.minPoint().asVector()).inverse());
}

// Moves the lowest corner of the points to the origin. The minimum is taken for each coordinate
// apart, so the corner need not be one of the points: (1, 5, 0) and (3, 2, 0) give (1, 2, 0).
// Without points the input transform becomes the identity.
void OdGiMapperItemEntryImpl::setInputOrigin(OdUInt32 count, const OdGePoint3d* points) {
  if (count == 0 || !points) {
    setInputTransform(OdGeMatrix3d());
    return;
  }
  OdGePoint3d lo = points[0];
  for (OdUInt32 i = 1; i < count; ++i)
    lo.set(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y), std::min(lo.z, points[i].z));
  setInputTransform(OdGeMatrix3d::translation(lo.asVector()).inverse());
}

// Normal of a polygon as the sum of the cross products of its triangle fan around the first
// vertex. The points (0, 0, 0), (1, 0, 0), (1, 1, 0) give +Z. Fewer than three vertices, or
// vertices on one line, give the zero vector. The iterator is left at its end, so the caller has
// to reset it.
OdGeVector3d OdGiMapperItemEntryImpl::fanNormal(OdGiMappingIterator& iterator) {
  OdGeVector3d first, second;
  iterator.reset();
  if (iterator.atEnd())
    return first;
  const OdGePoint3d p0 = *iterator.point();
  bool have = false, started = false;
  OdGeVector3d previous;
  while (iterator.next()) {
    const OdGeVector3d edge = *iterator.point() - p0;
    if (have) {
      const OdGeVector3d c = previous.crossProduct(edge);
      // Triangles that turn against the sum so far are gathered apart, so that one direction is
      // still known when the two sums cancel out.
      if (!started || c.dotProduct(first) >= 0.0)
        first += c;
      else
        second += c;
      started = true;
    }
    previous = edge;
    have = true;
  }
  OdGeVector3d sum = first + second;
  const double length = sum.length();
  if (length > OdGeContext::tol.equalVector())
    return sum / length;
  const double secondLength = second.length();
  // The halves cancel, as in an outline shaped like a figure eight, so the second one alone gives
  // the direction.
  return secondLength > OdGeContext::tol.equalVector() ? second / secondLength : OdGeVector3d();
}

// Maps the vertices of one iterator run. With seam correction the run must be a single face,
// because the spread of u is judged over the whole run.
void OdGiMapperItemEntryImpl::walk(OdGiMappingIterator& it, bool seamCorrection) const {
  const Rule rule = projectionOf(m_settings.m_projection).rule;
  const auto raw = [&]() {
    const OdGePoint3d p = m_combinedTransform * *it.point();
    const OdGeVector3d* n = it.normal();
    OdGeVector3d transformed;
    if (n) {
      transformed = *n;
      // The 3 by 3 part only, not normalised.
      const OdGeMatrix3d& m = m_combinedTransform;
      transformed.set(m(0, 0) * n->x + m(0, 1) * n->y + m(0, 2) * n->z,
                      m(1, 0) * n->x + m(1, 1) * n->y + m(1, 2) * n->z,
                      m(2, 0) * n->x + m(2, 1) * n->y + m(2, 2) * n->z);
    }
    return std::pair(applyRule(rule, p, n ? &transformed : nullptr),
                     n ? transformed : OdGeVector3d());
  };
  if (!seamCorrection) {
    for (it.reset(); !it.atEnd(); it.next())
      *it.coord() = output(m_outputTransform, raw().first);
    return;
  }
  // The first pass stores raw coordinates in the output array and measures u; the second reads
  // them back, shifts and transforms them. The output transform has to wait, since a turn is
  // exactly 1 wide only in raw coordinates.
  bool counting = false;
  double largest = 0.0, smallest = 1.0;
  for (it.reset(); !it.atEnd(); it.next()) {
    const auto [uv, n] = raw();
    *it.coord() = uv;
    // Cap vertices ahead of the first side vertex are left out of the range, because their u is a
    // plain x. A face made of cap vertices alone never starts counting and is not shifted.
    if (!counting && (it.normal() == nullptr || countsForSeam(&n)))
      counting = true;
    if (counting) {
      largest = std::max(largest, uv.x);
      smallest = std::min(smallest, uv.x);
    }
  }
  // A spread of 0.75 or more is taken as a face lying across the seam. Raw values 0.9, 0.05 and
  // 0.95 spread by 0.9, so 0.05 becomes 1.05 and the texture does not run backwards over the whole
  // turn.
  const bool straddles = counting && largest - smallest >= 0.75;
  for (it.reset(); !it.atEnd(); it.next()) {
    OdGePoint2d uv = *it.coord();
    if (straddles && uv.x < 0.5)
      uv.x += 1.0;
    *it.coord() = output(m_outputTransform, uv);
  }
}

void OdGiMapperItemEntryImpl::mapCoords(OdUInt32 pointCount, const OdGePoint3d* points,
                                        OdGePoint2d* coords, OdUInt32 listSize, const OdInt32* list,
                                        OdInt32 kind, const OdGeVector3d* normal,
                                        const OdGeVector3d* faceNormals,
                                        const OdGeVector3d* vertexNormals) {
  if (!points || !coords)
    return;
  // Done before the first coordinate is written, so a bad index throws with the output untouched.
  checkList(pointCount, listSize, list, kind);
  const ProjectionRule projection = projectionOf(m_settings.m_projection);
  if (!m_cacheValid)
    refreshCombined();

  OdGiMappingIteratorSimple simple(0, points, coords);
  OdGiMappingIteratorPoly poly(points, coords, 0, list);
  OdGiMappingIteratorTri tri(points, coords, 0, list);
  OdGiMappingIteratorShell shell(points, coords, 0, list);
  OdGiMappingIterator* it = nullptr;
  bool faceByFace = projection.faceByFace;
  if (!list) {
    // Without a list only triangles have known face limits; other input is walked as one run
    // without seam correction.
    faceByFace = faceByFace && kind == kTriangleList;
    simple.restart(faceByFace ? std::min<OdUInt32>(3, pointCount) : pointCount, points, coords, 0,
                   nullptr);
    it = &simple;
  } else if (kind == kIndexList) {
    faceByFace = false;
    poly.restart(0, points, coords, listSize, list);
    it = &poly;
  } else if (kind == kTriangleList) {
    if (faceByFace) {
      tri.restart(0, points, coords, std::min<OdUInt32>(3, listSize), list);
      it = &tri;
    } else {
      poly.restart(0, points, coords, listSize, list);
      it = &poly;
    }
  } else if (faceByFace) {
    if (listSize == 0)
      return;
    const OdUInt32 count = odgiFaceCount(list[0]);
    // The face claims more entries than the list holds, so nothing is mapped.
    if (count > listSize - 1)
      return;
    poly.restart(0, points, coords, count, list + 1);
    it = &poly;
  } else {
    shell.restart(0, points, coords, listSize, list);
    it = &shell;
  }

  for (;;) {
    OdGeVector3d primitive;
    if (projection.normals == Normals::kNone) {
      it->setNormals(nullptr, nullptr, nullptr);
    } else {
      // Order of choice: the caller's normal, the current face normal, the normal of the first
      // vertex, then one computed from the points. The primitive variable has to outlive the walk,
      // as chosen may point to it.
      const OdGeVector3d* chosen = normal;
      if (!chosen && faceNormals)
        chosen = faceNormals;
      if (!chosen && vertexNormals) {
        it->reset();
        if (!it->atEnd())
          primitive = vertexNormals[it->currentIndex()];
        chosen = &primitive;
      }
      if (!chosen) {
        primitive = -fanNormal(*it);
        chosen = &primitive;
      }
      // Looking up a normal may have moved the iterator, so it goes back to the start before the
      // walk.
      it->reset();
      it->setNormals(chosen, faceNormals,
                     projection.normals == Normals::kFaceOnly ? nullptr : vertexNormals);
    }
    walk(*it, faceByFace);
    if (!faceByFace)
      return;

    // The next face.
    if (!list) {
      // The last batch may be short: 7 points are walked as 3, 3 and 1.
      const OdUInt32 used = std::min<OdUInt32>(3, pointCount);
      pointCount -= used;
      if (pointCount == 0)
        return;
      points += used;
      coords += used;
      // Without a list the vertex normals run parallel to the points and move along with them. In
      // the list forms they stay put, because they are looked up by vertex index.
      if (vertexNormals)
        vertexNormals += used;
      if (faceNormals)
        ++faceNormals;
      simple.restart(std::min<OdUInt32>(3, pointCount), points, coords, 0, nullptr);
    } else if (kind == kTriangleList) {
      const OdUInt32 used = std::min<OdUInt32>(3, listSize);
      listSize -= used;
      if (listSize == 0)
        return;
      list += used;
      if (faceNormals)
        ++faceNormals;
      tri.restart(0, points, coords, std::min<OdUInt32>(3, listSize), list);
    } else {
      // A count beyond the entries left ends the list (damaged shell data).
      const OdUInt32 used = odgiFaceCount(list[0]) + 1;
      // Cannot drop below zero: a face is walked only after its count was found to fit in the
      // entries left.
      listSize -= used;
      if (listSize == 0)
        return;
      list += used;
      const OdUInt32 count = odgiFaceCount(list[0]);
      if (count > listSize - 1)
        return;
      if (faceNormals)
        ++faceNormals;
      poly.restart(0, points, coords, count, list + 1);
    }
  }
}

void OdGiMapperItemEntryImpl::mapTriangle(const OdGePoint3d* points, const OdGeVector3d& normal,
                                          OdGePoint2d* coords) {
  // Passing kTriangleList without a list is what lets cylinder and sphere projections correct the
  // seam for this one triangle.
  mapCoords(3, points, coords, 0, nullptr, kTriangleList, &normal);
}

// Computes the same negated fan normal that mapCoords falls back to. Both arrays need three
// entries and must not be null, since they are used here before mapCoords tests them.
void OdGiMapperItemEntryImpl::mapTriangle(const OdGePoint3d* points, OdGePoint2d* coords) {
  for (int i = 0; i < 3; ++i)
    coords[i] = OdGePoint2d();
  OdGiMappingIteratorSimple it(3, points, coords);
  const OdGeVector3d normal = -fanNormal(it);
  mapTriangle(points, normal, coords);
}

// A null source fails the cast and throws, just as an object of another type does. The combined
// matrix is copied together with its validity flag, so a stale one stays marked as stale.
void OdGiMapperItemEntryImpl::copyFromObject(const OdRxObject* source) {
  const auto* other = dynamic_cast<const OdGiMapperItemEntryImpl*>(source);
  if (!other)
    throw OdError(eNotApplicable);
  if (other == this)
    return;
  m_settings = other->m_settings;
  m_inputTransform = other->m_inputTransform;
  m_vertexTransform = other->m_vertexTransform;
  m_objectTransform = other->m_objectTransform;
  m_outputTransform = other->m_outputTransform;
  m_combinedTransform = other->m_combinedTransform;
  m_hasFallback = other->m_hasFallback;
  // updateTransforms reads the override transform only when there is a fallback; otherwise this
  // entry keeps its previous one.
  if (other->m_hasFallback)
    m_overrideTransform = other->m_overrideTransform;
  m_cacheValid = other->m_cacheValid;
}
