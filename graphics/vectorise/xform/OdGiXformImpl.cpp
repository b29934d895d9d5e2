/*
 * Carries conveyor primitives through a matrix and passes the results to the destination geometry.
 * Setting the matrix sorts it into a kind, and the kind decides where sources draw: straight into
 * the destination for an identity, into a translation companion for a pure shift, otherwise into
 * the transform node itself. The node's primitive methods pick the cheapest form that survives the
 * matrix: a circle stays a circle under a similarity, becomes an ellipse under other affine
 * matrices and a sampled polyline under a projective one. Carried points, normals, face lists and
 * curves live in member buffers that later calls overwrite, so a destination can rely on them only
 * during the call. The companion delegates source and destination links to its owner while
 * attached, and keeps its own when it stands alone.
 */
#include "graphics/vectorise/xform/OdGiXformImpl.h"

#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/internal/OdGiCurveSetup.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The middle registration passes no pseudo-constructor because OdGiXformOptimizer is only an
// interface; a concrete companion has to be created through OdGiTranslationXform.
OD_RX_DEFINE_CLASS(OdGiXform, OdGiConveyorNode, OdGiXformImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiXformOptimizer, OdGiConveyorNode, nullptr)
OD_RX_DEFINE_CLASS(OdGiTranslationXform, OdGiXformOptimizer,
                   OdGiTranslationXformImpl::pseudoConstructor)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Compared with 1.0 this amounts to exact equality, since neighbouring doubles there lie about
// 1e-16 apart; compared with 0.0 it lets through residues up to 1e-25. A matrix with ordinary
// rounding noise is therefore not taken for an identity or a translation.
constexpr double kIdentityTol = 1e-25;
// Compared with a squared length, so an axis counts as zero when its length is at most 1e-25.
constexpr double kZeroAxisTol = 1e-50;
// Limit on the dot product of two unit axes, that is, on the cosine of the angle between them.
constexpr double kSkewTol = 1e-14;
// An absolute limit, used for differences between axis lengths, for dot products of unit axes and
// for off-diagonal entries.
constexpr double kUniformTol = 1e-10;

// Read from the context at each call, so a changed global tolerance takes effect at once. Callers
// that hold a squared length must compare it with the square of this value.
double globalTol() {
  return OdGeContext::tol.equalVector();
}

// The bound is inclusive, and a NaN is near nothing, so a matrix with a NaN in its 3×3 part is not
// classed as an identity or a translation.
bool near(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}

// Tests unit axes for coinciding on one line, in either direction. The tolerance is so tight that
// only practically identical components pass; it finds collapsed axes, not nearly parallel ones.
bool sameOrOpposite(const OdGeVector3d& a, const OdGeVector3d& b) {
  auto equal = [](const OdGeVector3d& u, const OdGeVector3d& v) {
    return near(u.x, v.x, kIdentityTol) && near(u.y, v.y, kIdentityTol) &&
           near(u.z, v.z, kIdentityTol);
  };
  return equal(a, b) || equal(a, -b);
}

// The count of every loop of the face list, each checked to end within it; OdError 28 when one
// runs past the end.
template <typename OnLoop>
void walkFaceList(OdInt32 faceListSize, const OdInt32* faceList, OnLoop&& onLoop) {
  // The callback never asks the walk to stop, so a false result can only come from the list
  // itself. onLoop receives the index of the loop's count entry, the count as stored and the
  // number of vertex indices that follow it.
  if (!odgiWalkFaceListLoops(faceListSize, faceList, [&](OdInt32 at, OdInt32 count, OdInt32 size) {
        onLoop(at, count, size);
        return true;
      }))
    throw OdError(eInvalidIndex);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Classification

OdGiXformImpl::OdGiXformImpl() = default;
// Defaulted here, where the curve types held by the unique pointers are complete.
OdGiXformImpl::~OdGiXformImpl() = default;

// OdRxObjectImpl supplies the reference counting. The attach flag makes the smart pointer take
// over the reference the new object starts with; adding another would leave the object alive for
// good.
OdRxObjectPtr OdGiXformImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiXform*>(new OdRxObjectImpl<OdGiXformImpl, OdGiXformImpl>()),
                       kOdRxObjAttach);
}

// Works out the kind, mirror flag, diagonal flag and scale in local variables, stores them
// together, then relinks the sources if their target changed. The primitive methods trust these
// members and do not look at the matrix again to choose a path, so the matrix must not be changed
// anywhere else without reclassifying it.
void OdGiXformImpl::setTransform(const OdGeMatrix3d& transform) {
  const OdGeMatrix3d& m = transform;
  const bool wasIdentity = m_kind == kIdentity;
  const bool wasTranslation = m_kind == kTranslation;

  bool linearIdentity = true;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      linearIdentity =
          linearIdentity && near(m(row, column), row == column ? 1.0 : 0.0, kIdentityTol);
  // Anything but (0, 0, 0, 1) in the bottom row. This is kept apart from the kind, because a
  // projective matrix still receives a kind from its 3×3 part; the primitive methods must
  // therefore test m_projective before they trust a similarity.
  const bool projective = !(near(m(3, 0), 0.0, kIdentityTol) && near(m(3, 1), 0.0, kIdentityTol) &&
                            near(m(3, 2), 0.0, kIdentityTol) && near(m(3, 3), 1.0, kIdentityTol));
  const bool translated = !(near(m(0, 3), 0.0, kIdentityTol) && near(m(1, 3), 0.0, kIdentityTol) &&
                            near(m(2, 3), 0.0, kIdentityTol));

  OdInt32 kind = kIdentity;
  bool mirror = false;
  bool diagonal = false;
  double scale = 1.0;
  if (linearIdentity && !projective && !translated) {
    kind = kIdentity;
  } else if (linearIdentity && !projective) {
    kind = kTranslation;
  } else {
    // A negative determinant means the matrix turns orientation over, as diag(-1, 1, 1) does.
    // shellProc and ttfPolyDrawProc then reverse their face loops.
    mirror = m.determinant() < 0.0;
    // The axes are the images of the unit vectors. Once divided by their lengths, their dot
    // products measure angles alone, independent of scale.
    OdGeVector3d axes[3] = {m.getXAxis(), m.getYAxis(), m.getZAxis()};
    double lengths[3] = {1.0, 1.0, 1.0};
    bool zeroAxis = false;
    bool allUnit = true;
    for (int i = 0; i < 3; ++i) {
      const double squared = axes[i].lengthSqrd();
      // A collapsed axis is left undivided, which avoids a division by zero; its length stays at
      // 1.0, but the degenerate branch below is taken before the lengths are used.
      if (squared <= kZeroAxisTol)
        zeroAxis = true;
      else if (squared != 1.0) {
        lengths[i] = std::sqrt(squared);
        axes[i] /= lengths[i];
        allUnit = false;
      }
    }
    const OdGeVector3d& x = axes[0];
    const OdGeVector3d& y = axes[1];
    const OdGeVector3d& z = axes[2];
    // Tests run from the most to the least damaged shape, so each later branch may assume that the
    // earlier defects are absent. Circles of all these non-similar kinds take the ellipse path.
    if (zeroAxis || sameOrOpposite(y, x) || sameOrOpposite(z, y) || sameOrOpposite(x, z)) {
      kind = kDegenerate;
    } else if (std::fabs(x.dotProduct(y)) > kSkewTol || std::fabs(z.dotProduct(y)) > kSkewTol) {
      kind = kSkewed;
    } else {
      // With diag(2, 2, 2) the squared lengths are 4, the lengths 2, and the result is a
      // similarity with scale 2. With diag(2, 1, 1) the lengths 2 and 1 differ by more than the
      // tolerance, so the kind is orthogonal and a circle turns into an ellipse.
      const double largest = allUnit ? 1.0 : std::max({lengths[0], lengths[1], lengths[2]});
      const bool uniform = allUnit || (near(lengths[0], lengths[1], kUniformTol) &&
                                       near(lengths[0], lengths[2], kUniformTol));
      const bool orthogonal = std::fabs(x.dotProduct(y)) <= kUniformTol &&
                              std::fabs(y.dotProduct(z)) <= kUniformTol &&
                              std::fabs(z.dotProduct(x)) <= kUniformTol;
      if (uniform && (largest >= 1.0 || orthogonal)) {
        kind = kSimilarity;
        // m_scale differs from 1.0 only for a similarity; circle and arc radii are multiplied by
        // it, and the sign of a reflection is carried by the mirror flag instead.
        scale = largest;
        // Points are carried by the diagonal alone only when every other entry of the 3×3 part
        // is zero.
        diagonal = true;
        // A uniform scaling keeps the flag; a quarter turn about z loses it, because its entries
        // (0, 1) and (1, 0) are -1 and 1. carry() and carryPoints() would drop those terms if the
        // flag stayed set.
        for (int row = 0; row < 3; ++row)
          for (int column = 0; column < 3; ++column)
            if (row != column && !near(m(row, column), 0.0, kUniformTol))
              diagonal = false;
      } else {
        kind = kOrthogonal;
      }
    }
  }

  // The companion is made before anything changes, so a failure leaves the node as it was.
  bool newOptimizer = false;
  // A companion from an earlier translation is reused, so a series of pure shifts allocates one
  // object. It is also kept when the matrix becomes something else, ready for the next
  // translation.
  if (kind == kTranslation && (m_pOptimizer.isNull() || m_optimizerKind != kTranslation)) {
    OdGiTranslationXformPtr made = OdGiTranslationXform::createObject();
    m_pOptimizer = made.get();
    m_optimizerKind = kTranslation;
    newOptimizer = true;
  }

  // From here on the node has its new state. inputGeometry() reads m_kind and the companion reads
  // the matrix, so the stores must precede both attach() and relinkSources().
  m_matrix = transform;
  m_projective = projective;
  m_kind = kind;
  m_mirror = mirror;
  m_diagonal = diagonal;
  m_scale = scale;
  // Needed at each new translation, not just the first: attach() copies the vector out of this
  // node's matrix, and a reused companion would otherwise go on adding the old one.
  if (kind == kTranslation)
    m_pOptimizer->attach(this);

  // Sources have three possible targets, and only a change of target needs relinking. Going from
  // shift (1, 0, 0) to (5, 0, 0) keeps the companion as target, and going from a rotation to a
  // scaling keeps this node, so both return here. A newly made companion is a new address and must
  // be linked.
  if ((kind == kIdentity) == wasIdentity && (kind == kTranslation) == wasTranslation &&
      !newOptimizer)
    return;
  relinkSources(inputGeometry());
}

// Chooses the geometry that sources are linked to. For an identity the node drops out of the chain
// altogether; for a translation the companion takes its place if it offers a geometry, with the
// destination as the fallback. Every other kind needs this node's own primitive methods.
OdGiConveyorGeometry& OdGiXformImpl::inputGeometry() {
  switch (m_kind) {
  case kIdentity:
    return destGeometry();
  case kTranslation:
    if (m_pOptimizer)
      if (OdGiConveyorGeometry* optimized = m_pOptimizer->optimizedGeometry())
        return *optimized;
    return destGeometry();
  default:
    return *this;
  }
}

// ---------------------------------------------------------------------------------------------
// Points and vectors

OdGePoint3d OdGiXformImpl::carry(const OdGePoint3d& point) const {
  // Three routes with one meaning. The sums below read only the top three rows, so a projective
  // matrix has to go through the full product; the diagonal route skips terms that are zero within
  // the tolerance.
  const OdGeMatrix3d& m = m_matrix;
  if (m_projective)
    return m * point;
  if (m_diagonal)
    return OdGePoint3d(m(0, 0) * point.x + m(0, 3), m(1, 1) * point.y + m(1, 3),
                       m(2, 2) * point.z + m(2, 3));
  return OdGePoint3d(m(0, 0) * point.x + m(0, 1) * point.y + m(0, 2) * point.z + m(0, 3),
                     m(1, 0) * point.x + m(1, 1) * point.y + m(1, 2) * point.z + m(1, 3),
                     m(2, 0) * point.x + m(2, 1) * point.y + m(2, 2) * point.z + m(2, 3));
}

// Applies only the 3×3 part, since a direction has no position to shift. The length is not
// restored: under a scale of 2 a unit vector comes back with length 2, which text and image axes
// need and which normals must have removed.
OdGeVector3d OdGiXformImpl::carryDirection(const OdGeVector3d& v) const {
  const OdGeMatrix3d& m = m_matrix;
  return OdGeVector3d(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
                      m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                      m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

// Returns null for a missing normal and for one the matrix squashes to nothing, so the destination
// never gets a normal without direction. The result points to m_normal and lasts until the next
// call.
const OdGeVector3d* OdGiXformImpl::carryNormal(const OdGeVector3d* normal) {
  if (!normal)
    return nullptr;
  m_normal = carryDirection(*normal);
  const double squared = m_normal.lengthSqrd();
  const double tolerance = globalTol() * globalTol();
  if (squared <= tolerance)
    return nullptr;
  // Skips the square root and division when the vector is already of unit length, as it is after a
  // plain rotation or reflection up to rounding.
  if (std::fabs(squared - 1.0) > tolerance)
    m_normal /= std::sqrt(squared);
  return &m_normal;
}

// Unlike a normal, an extrusion keeps its carried length, because that length is the depth: 3
// units become 6 under a scale of 2. It has its own member, so a carried normal and a carried
// extrusion can be passed in the same call.
const OdGeVector3d* OdGiXformImpl::carryExtrusion(const OdGeVector3d* extrusion) {
  if (!extrusion)
    return nullptr;
  m_extrusion = carryDirection(*extrusion);
  if (m_extrusion.lengthSqrd() <= globalTol() * globalTol())
    return nullptr;
  return &m_extrusion;
}

// Returns a pointer into m_points, valid until the next call, or the caller's own pointer when
// there is nothing to carry. The caller must go by its own count, since the buffer may be longer
// than the current primitive.
const OdGePoint3d* OdGiXformImpl::carryPoints(OdInt32 count, const OdGePoint3d* points,
                                              bool flatten) {
  if (count <= 0 || !points)
    return points;
  // The buffer only grows: most calls carry a few points into room made before.
  if (m_points.size() < std::size_t(count))
    m_points.resize(std::size_t(count));
  OdGePoint3d* out = m_points.data();
  const OdGeMatrix3d& m = m_matrix;
  // The flatten request is not applied on this route; z comes from the product.
  if (m_projective) {
    for (OdInt32 i = 0; i < count; ++i)
      out[i] = m * points[i];
    return out;
  }
  // The affine cases as loops of their own, each term as carry() computes it.
  const double m00 = m(0, 0), m01 = m(0, 1), m02 = m(0, 2), m03 = m(0, 3);
  const double m10 = m(1, 0), m11 = m(1, 1), m12 = m(1, 2), m13 = m(1, 3);
  const double m20 = m(2, 0), m21 = m(2, 1), m22 = m(2, 2), m23 = m(2, 3);
  // The flatten choice is made outside the loops, so the common diagonal case does no test for
  // each point.
  if (m_diagonal) {
    if (flatten) {
      for (OdInt32 i = 0; i < count; ++i)
        out[i] = OdGePoint3d(m00 * points[i].x + m03, m11 * points[i].y + m13, 0.0);
    } else {
      for (OdInt32 i = 0; i < count; ++i)
        out[i] =
            OdGePoint3d(m00 * points[i].x + m03, m11 * points[i].y + m13, m22 * points[i].z + m23);
    }
    return out;
  }
  for (OdInt32 i = 0; i < count; ++i) {
    const OdGePoint3d& p = points[i];
    out[i] = OdGePoint3d(m00 * p.x + m01 * p.y + m02 * p.z + m03,
                         m10 * p.x + m11 * p.y + m12 * p.z + m13,
                         flatten ? 0.0 : m20 * p.x + m21 * p.y + m22 * p.z + m23);
  }
  return out;
}

// Carries the face normals of a shell into m_faceNormals and returns a copy of the face data that
// points to them. The other face traits stay the caller's arrays. Without normals the caller's
// data is returned as it is.
const OdGiFaceData* OdGiXformImpl::carryShellFaceData(OdInt32 faceListSize, const OdInt32* faceList,
                                                      const OdGiFaceData* faceData) {
  // The walk runs whether or not normals are given, so that a damaged face list is refused
  // before the destination sees it.
  OdUInt32 faces = 0;
  // Only loops with a positive count are faces with a normal of their own. A list such as 4, a, b,
  // c, d, -3, e, f, g has two loops but one face, so one normal is read from the caller's array.
  walkFaceList(faceListSize, faceList, [&faces](OdInt32, OdInt32 count, OdInt32) {
    if (count > 0)
      ++faces;
  });
  if (!faceData || !faceData->normals())
    return faceData;
  m_faceNormals.resize(faces);
  for (OdUInt32 i = 0; i < faces; ++i)
    m_faceNormals[i] = carryDirection(faceData->normals()[i]);
  // The copy must come before setNormals(); the other way round it would bring the caller's
  // normals back.
  m_faceData = *faceData;
  m_faceData.setNormals(m_faceNormals.asArrayPtr());
  return &m_faceData;
}

// Works as carryShellFaceData() does, with one normal for each vertex: a copy of the data with
// only the normals replaced. The carried normals are not brought back to unit length.
const OdGiVertexData* OdGiXformImpl::carryVertexData(OdInt32 numVertices,
                                                     const OdGiVertexData* vertexData) {
  if (!vertexData || !vertexData->normals() || numVertices <= 0)
    return vertexData;
  m_vertexNormals.resize(OdUInt32(numVertices));
  for (OdInt32 i = 0; i < numVertices; ++i)
    m_vertexNormals[OdUInt32(i)] = carryDirection(vertexData->normals()[i]);
  m_vertexData = *vertexData;
  m_vertexData.setNormals(m_vertexNormals.asArrayPtr());
  return &m_vertexData;
}

// Reverses the direction of each loop, because a reflection would otherwise turn the faces'
// winding over. The result is in m_faceList. When edge data and an output pointer are given, the
// edge traits are reordered to match; otherwise *mirroredEdges, if asked for, is the caller's edge
// data.
const OdInt32* OdGiXformImpl::mirrorFaceList(OdInt32 faceListSize, const OdInt32* faceList,
                                             const OdGiEdgeData* edgeData,
                                             const OdGiEdgeData** mirroredEdges) {
  if (mirroredEdges)
    *mirroredEdges = edgeData;
  if (!faceList || faceListSize <= 0)
    return faceList;
  m_faceList.resize(OdUInt32(faceListSize));
  OdInt32* out = m_faceList.asArrayPtr();
  walkFaceList(faceListSize, faceList, [&](OdInt32 at, OdInt32 count, OdInt32 size) {
    // The count is copied with its sign, so a hole stays a hole.
    out[at] = count;
    if (size == 0)
      return;
    // The first vertex stays in place and the rest are reversed. The loop 4, 10, 11, 12, 13
    // becomes 4, 10, 13, 12, 11: for k = 1 the entry read is the last one, for k = 3 the second.
    out[at + 1] = faceList[at + 1];
    for (OdInt32 k = 1; k < size; ++k)
      out[at + 1 + k] = faceList[at + 1 + size - k];
  });
  if (!edgeData || !mirroredEdges)
    return out;

  // An upper bound on the number of edges. Each loop spends one entry on its count, so a list of 5
  // entries with one loop has 4 edges, and further loops leave fewer.
  const OdUInt32 edges = OdUInt32(std::max(faceListSize - 1, 0));
  // Cleared so that arrays set for an earlier shell do not linger when this one lacks the trait.
  m_edgeData = OdGiEdgeData();
  // One routine for traits of different types: it fills the scratch array and hands it to the
  // matching setter. A trait the caller did not give stays unset. The scratch arrays are members
  // because m_edgeData keeps pointers into them after this lambda returns.
  auto reverse = [&](auto* source, auto& scratch, auto setter) {
    if (!source)
      return;
    scratch.resize(edges);
    auto* target = scratch.asArrayPtr();
    OdInt32 edge = 0;
    // Edge traits are reversed completely, unlike the vertices. Vertices A, B, C, D have edges AB,
    // BC, CD, DA; the mirrored loop A, D, C, B runs DA, CD, BC, AB, which is the old order read
    // backwards. The running offset advances past holes as well, since their edges are counted
    // too.
    walkFaceList(faceListSize, faceList, [&](OdInt32, OdInt32, OdInt32 size) {
      for (OdInt32 k = 0; k < size; ++k)
        target[edge + k] = source[edge + size - 1 - k];
      edge += size;
    });
    (m_edgeData.*setter)(scratch.asArrayPtr());
  };
  reverse(edgeData->visibility(), m_edgeVisibility, &OdGiEdgeData::setVisibility);
  reverse(edgeData->selectionMarkers(), m_edgeMarkers, &OdGiEdgeData::setSelectionMarkers);
  reverse(edgeData->linetypeIds(), m_edgeLinetypes, &OdGiEdgeData::setLinetypes);
  reverse(edgeData->layerIds(), m_edgeLayers, &OdGiEdgeData::setLayers);
  reverse(edgeData->trueColors(), m_edgeTrueColors, &OdGiEdgeData::setTrueColors);
  reverse(edgeData->colors(), m_edgeColors, &OdGiEdgeData::setColors);
  *mirroredEdges = &m_edgeData;
  return out;
}

// Made on first use and then reused, as are the other two temporaries. Each caller overwrites the
// whole curve, and a reference is good only until the next primitive takes the same temporary.
OdGeCircArc3d& OdGiXformImpl::tempCircArc() {
  if (!m_pCircArc)
    m_pCircArc = std::make_unique<OdGeCircArc3d>();
  return *m_pCircArc;
}

OdGeEllipArc3d& OdGiXformImpl::tempEllipArc() {
  if (!m_pEllipArc)
    m_pEllipArc = std::make_unique<OdGeEllipArc3d>();
  return *m_pEllipArc;
}

OdGeNurbCurve3d& OdGiXformImpl::tempNurbCurve() {
  if (!m_pNurbCurve)
    m_pNurbCurve = std::make_unique<OdGeNurbCurve3d>();
  return *m_pNurbCurve;
}

// Used for curves under a projective matrix, where the carried curve need not be an ellipse with
// the same parameters. The curve, normal and extrusion must come in uncarried: polylineProc()
// applies the matrix to all of them, and carrying them earlier would apply it twice.
void OdGiXformImpl::drawSampled(const OdGeEllipArc3d& curve, double from, double to, bool closed,
                                const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  OdGePoint3dArray samples;
  curve.appendSamplePoints(from, to, 0.0, samples);
  // No samples means nothing is drawn; it also keeps samples[0] and last() from being read on an
  // empty array.
  if (samples.isEmpty())
    return;
  // Replaces the last sample, evaluated at the end angle, with the first, so rounding leaves no
  // gap in a closed curve.
  if (closed)
    samples.last() = samples[0];
  // Through this node's own polyline, so that each point is carried projectively.
  polylineProc(OdInt32(samples.length()), samples.asArrayPtr(), normal, extrusion, -1);
}

// ---------------------------------------------------------------------------------------------
// Primitives

void OdGiXformImpl::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                              OdUInt32 firstSegment, OdUInt32 numSegments) {
  // The product applies the right-hand matrix first: the polyline goes through the caller's
  // transform, then through the node's. The polyline itself is not touched, so the destination
  // must apply the matrix it is given.
  const OdGeMatrix3d carried = transform ? m_matrix * *transform : m_matrix;
  destGeometry().plineProc(polyline, &carried, firstSegment, numSegments);
}

// Puts nothing out; a reserved call ends at this node.
void OdGiXformImpl::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) {}

void OdGiXformImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                 const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                 OdGsMarker baseSubEntMarker) {
  // The points, the normal and the extrusion are carried into three separate members, so none of
  // the pointers passed on overwrites another, whatever order the arguments are evaluated in.
  const OdGePoint3d* points = carryPoints(numPoints, vertexList, m_flattenZ);
  destGeometry().polylineProc(numPoints, points, carryNormal(normal), carryExtrusion(extrusion),
                              baseSubEntMarker);
}

void OdGiXformImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  const OdGePoint3d* points = carryPoints(numPoints, vertexList, m_flattenZ);
  destGeometry().polygonProc(numPoints, points, carryNormal(normal), carryExtrusion(extrusion));
}

// Both arguments are positions, so both get the shift. The variant with a direction must use
// carryDirection() for its second argument instead.
void OdGiXformImpl::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  destGeometry().xlineProc(carry(firstPoint), carry(secondPoint));
}

void OdGiXformImpl::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  destGeometry().rayProc(carry(basePoint), carry(throughPoint));
}

void OdGiXformImpl::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                             const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                             const OdGiVertexData* vertexData) {
  // A mesh without rows or columns yields a count of zero, and then neither the points nor the
  // vertex normals are read.
  const OdInt32 vertices = numRows > 0 && numColumns > 0 ? numRows * numColumns : 0;
  const OdGePoint3d* points = carryPoints(vertices, vertexList, false);
  const OdGiVertexData* carriedVertices = carryVertexData(vertices, vertexData);
  const OdGiFaceData* carriedFaces = faceData;
  if (faceData && faceData->normals() && numRows > 1 && numColumns > 1) {
    // The faces are the cells between grid lines: 3 rows by 4 columns have 12 vertices but 2 × 3 =
    // 6 faces. The loop relies on one face normal for each cell.
    const OdUInt32 faces = OdUInt32((numRows - 1) * (numColumns - 1));
    m_faceNormals.resize(faces);
    for (OdUInt32 i = 0; i < faces; ++i)
      m_faceNormals[i] = carryDirection(faceData->normals()[i]);
    m_faceData = *faceData;
    m_faceData.setNormals(m_faceNormals.asArrayPtr());
    carriedFaces = &m_faceData;
  }
  destGeometry().meshProc(numRows, numColumns, points, edgeData, carriedFaces, carriedVertices);
}

void OdGiXformImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                              OdInt32 faceListSize, const OdInt32* faceList,
                              const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                              const OdGiVertexData* vertexData) {
  // Runs first because it checks the face list, so a damaged one throws before the other arrays
  // are carried. It uses the original list; mirroring keeps the order of the loops, so the face
  // normals still match.
  const OdGiFaceData* carriedFaces = carryShellFaceData(faceListSize, faceList, faceData);
  const OdGiEdgeData* carriedEdges = edgeData;
  const OdInt32* faces =
      m_mirror ? mirrorFaceList(faceListSize, faceList, edgeData, &carriedEdges) : faceList;
  const OdGiVertexData* carriedVertices = carryVertexData(numVertices, vertexData);
  const OdGePoint3d* points = carryPoints(numVertices, vertexList, false);
  destGeometry().shellProc(numVertices, points, faceListSize, faces, carriedEdges, carriedFaces,
                           carriedVertices);
}

void OdGiXformImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                    OdInt32 faceListSize, const OdInt32* faceList,
                                    const OdUInt8* pointTypes, const OdGiFaceData* faceData) {
  // As in shellProc(), but without edge data, so both edge arguments of mirrorFaceList() are null.
  // Mirroring reorders entries of the face list, not the vertices, and pointTypes goes on
  // unchanged.
  const OdGiFaceData* carriedFaces = carryShellFaceData(faceListSize, faceList, faceData);
  const OdInt32* faces =
      m_mirror ? mirrorFaceList(faceListSize, faceList, nullptr, nullptr) : faceList;
  const OdGePoint3d* points = carryPoints(numVertices, vertexList, false);
  destGeometry().ttfPolyDrawProc(numVertices, points, faceListSize, faces, pointTypes,
                                 carriedFaces);
}

void OdGiXformImpl::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d* extrusion) {
  if (m_kind == kIdentity) {
    destGeometry().circleProc(center, radius, normal, extrusion);
    return;
  }
  // Must come before the similarity test, since a projective matrix can have a 3×3 part that is
  // classed as a similarity.
  if (m_projective) {
    OdGeCircArc3d& arc = tempCircArc();
    arc.set(center, normal, radius);
    tempEllipArc().set(arc);
    drawSampled(tempEllipArc(), 0.0, kTwoPi, true, &normal, extrusion);
    return;
  }
  const OdGeVector3d* carriedExtrusion = carryExtrusion(extrusion);
  if (m_kind == kSimilarity || m_kind == kTranslation) {
    // The carried normal has taken on the scale, so it is divided back to unit length; a normal
    // too short to divide is passed as carried. The radius takes the scale from m_scale, which is
    // 1.0 for a translation.
    OdGeVector3d carriedNormal = carryDirection(normal);
    const double length = carriedNormal.length();
    if (length > globalTol())
      carriedNormal /= length;
    destGeometry().circleProc(carry(center), m_scale * radius, carriedNormal, carriedExtrusion);
    return;
  }
  // A circle without radius gives an ellipse without axes, so it goes out as a polyline of one
  // point. The absolute value lets a negative radius of real size go on to the ellipse.
  if (std::fabs(radius) <= globalTol()) {
    const OdGePoint3d point = carry(center);
    destGeometry().polylineProc(1, &point, nullptr, carriedExtrusion, -1);
    return;
  }
  // The circle is turned into an equal ellipse first, because only the ellipse can hold what the
  // matrix makes of it: radius 1 in the xy plane under diag(2, 1, 1) has half-axes 2 and 1.
  OdGeCircArc3d& arc = tempCircArc();
  arc.set(center, normal, radius);
  OdGeEllipArc3d& ellipse = tempEllipArc();
  ellipse.set(arc);
  ellipse.transformBy(m_matrix);
  // Both ends are evaluated at the start angle, so they are the same point and the outline closes
  // without a rounding gap.
  const OdGePoint3d ends[2] = {ellipse.evalPoint(ellipse.startAng()),
                               ellipse.evalPoint(ellipse.startAng())};
  destGeometry().ellipArcProc(ellipse, ends, kOdGiArcChord, carriedExtrusion);
}

void OdGiXformImpl::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                               const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  if (m_kind == kIdentity) {
    destGeometry().circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
    return;
  }
  // The image of a circle under a similarity passes through the images of its three points, so
  // neither the radius nor the normal has to be worked out here.
  if (!m_projective && (m_kind == kSimilarity || m_kind == kTranslation)) {
    destGeometry().circleProc(carry(firstPoint), carry(secondPoint), carry(thirdPoint),
                              carryExtrusion(extrusion));
    return;
  }
  OdGeCircArc3d& arc = tempCircArc();
  OdGeStatus status = kGeStatusOk;
  arc.set(firstPoint, secondPoint, thirdPoint, status);
  if (status != kGeStatusOk) {
    const OdGeVector3d* carriedExtrusion = carryExtrusion(extrusion);
    // Collinear points lie on no circle and are joined as a polyline; any other failure is reduced
    // to the first point.
    if (status == kGeStatusCollinear) {
      const OdGePoint3d points[3] = {carry(firstPoint), carry(secondPoint), carry(thirdPoint)};
      destGeometry().polylineProc(3, points, nullptr, carriedExtrusion, -1);
    } else {
      const OdGePoint3d point = carry(firstPoint);
      destGeometry().polylineProc(1, &point, nullptr, carriedExtrusion, -1);
    }
    return;
  }
  // Three points set an arc that runs from the first to the third. It is opened out to the full
  // turn before the ellipse copies it, or only that part of the circle would be drawn.
  arc.setAngles(0.0, kTwoPi);
  OdGeEllipArc3d& ellipse = tempEllipArc();
  ellipse.set(arc);
  if (m_projective) {
    // No normal is given in this form, so it is taken from the arc, before the matrix is applied.
    const OdGeVector3d normal = arc.normal();
    drawSampled(ellipse, 0.0, kTwoPi, true, &normal, extrusion);
    return;
  }
  ellipse.transformBy(m_matrix);
  destGeometry().ellipArcProc(ellipse, nullptr, kOdGiArcChord, carryExtrusion(extrusion));
}

void OdGiXformImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                    const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                    double sweepAngle, OdGiArcType arcType,
                                    const OdGeVector3d* extrusion) {
  if (m_kind == kIdentity) {
    destGeometry().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                   extrusion);
    return;
  }
  if (m_projective) {
    OdGeCircArc3d& arc = tempCircArc();
    // The sampled range is the arc's own start and end angle, and the curve is left open.
    odgiSetArcBySweep(arc, center, radius, normal, startVector, sweepAngle);
    tempEllipArc().set(arc);
    drawSampled(tempEllipArc(), arc.startAng(), arc.endAng(), false, &normal, extrusion);
    return;
  }
  const OdGeVector3d* carriedExtrusion = carryExtrusion(extrusion);
  if (m_kind == kSimilarity || m_kind == kTranslation) {
    const OdGeVector3d carriedStart = carryDirection(startVector);
    // The normal is rebuilt from the carried start vector and the carried direction of travel, so
    // the unchanged sweep angle still turns the right way in a mirror. With normal z, start x and
    // diag(-1, 1, 1), the start becomes -x and the direction y stays, so the new normal is -z;
    // carrying z directly would give +z and sweep towards -y.
    const OdGeVector3d carriedNormal =
        carriedStart.crossProduct(carryDirection(normal.crossProduct(startVector)));
    destGeometry().circularArcProc(carry(center), m_scale * radius, carriedNormal, carriedStart,
                                   sweepAngle, arcType, carriedExtrusion);
    return;
  }
  OdGeCircArc3d& arc = tempCircArc();
  odgiSetArcBySweep(arc, center, radius, normal, startVector, sweepAngle);
  OdGeEllipArc3d& ellipse = tempEllipArc();
  ellipse.set(arc);
  ellipse.transformBy(m_matrix);
  destGeometry().ellipArcProc(ellipse, nullptr, arcType, carriedExtrusion);
}

void OdGiXformImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                    const OdGePoint3d& end, OdGiArcType arcType,
                                    const OdGeVector3d* extrusion) {
  if (m_kind == kIdentity) {
    destGeometry().circularArcProc(start, point, end, arcType, extrusion);
    return;
  }
  if (!m_projective && (m_kind == kSimilarity || m_kind == kTranslation)) {
    destGeometry().circularArcProc(carry(start), carry(point), carry(end), arcType,
                                   carryExtrusion(extrusion));
    return;
  }
  OdGeCircArc3d& arc = tempCircArc();
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  if (status != kGeStatusOk) {
    // When no arc fits the points, all three are still shown: an open polyline for a simple arc, a
    // closed polygon for the other arc types.
    const OdGePoint3d points[3] = {carry(start), carry(point), carry(end)};
    const OdGeVector3d* carriedExtrusion = carryExtrusion(extrusion);
    if (arcType == kOdGiArcSimple)
      destGeometry().polylineProc(3, points, nullptr, carriedExtrusion, -1);
    else
      destGeometry().polygonProc(3, points, nullptr, carriedExtrusion);
    return;
  }
  OdGeEllipArc3d& ellipse = tempEllipArc();
  ellipse.set(arc);
  if (m_projective) {
    const OdGeVector3d normal = arc.normal();
    drawSampled(ellipse, arc.startAng(), arc.endAng(), false, &normal, extrusion);
    return;
  }
  ellipse.transformBy(m_matrix);
  // The ends are the given points carried directly, not points evaluated on the ellipse, so the
  // arc meets neighbouring geometry carried by the same matrix.
  const OdGePoint3d ends[2] = {carry(start), carry(end)};
  destGeometry().ellipArcProc(ellipse, ends, arcType, carryExtrusion(extrusion));
}

void OdGiXformImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                 const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                 const OdGeVector3d* extrusion) {
  if (m_kind == kIdentity) {
    destGeometry().ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
    return;
  }
  if (m_projective) {
    const OdGeVector3d normal = ellipArc.normal();
    drawSampled(ellipArc, ellipArc.startAng(), ellipArc.endAng(), false, &normal, extrusion);
    return;
  }
  OdGeEllipArc3d& ellipse = tempEllipArc();
  // The incoming arc is const and belongs to the caller, so the matrix is applied to the temporary
  // copy.
  ellipse = ellipArc;
  ellipse.transformBy(m_matrix);
  OdGePoint3d ends[2];
  // Overrides are optional. If there are none, null is passed on below, so the destination is not
  // given the unset array.
  if (endPointOverrides) {
    ends[0] = carry(endPointOverrides[0]);
    ends[1] = carry(endPointOverrides[1]);
  }
  destGeometry().ellipArcProc(ellipse, endPointOverrides ? ends : nullptr, arcType,
                              carryExtrusion(extrusion));
}

void OdGiXformImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  // One path serves every kind of matrix. The copy protects the caller's curve, and the fit data
  // is dropped before the transform, which leaves the control-point form to be carried.
  OdGeNurbCurve3d& curve = tempNurbCurve();
  curve = nurbsCurve;
  curve.dropFitData();
  curve.transformBy(m_matrix);
  destGeometry().nurbsProc(curve);
}

// The size, slant and mirroring of the text travel in u and v, so they are carried without being
// normalised: u = (1, 0, 0) under a scale of 2 goes out as (2, 0, 0).
void OdGiXformImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                             const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                             const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  destGeometry().textProc(carry(position), carryDirection(u), carryDirection(v), text, length, raw,
                          style, carryExtrusion(extrusion));
}

void OdGiXformImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                               const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                               const OdGiTextStyle* style, const OdGeVector3d* extrusion,
                               const OdGeExtents3d* extents) {
  destGeometry().textProcEx(carry(position), carryDirection(u), carryDirection(v), text, length,
                            raw, style, carryExtrusion(extrusion), extents);
}

void OdGiXformImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                              const OdGeVector3d& v, int shapeNumber, const OdGiTextStyle* style,
                              const OdGeVector3d* extrusion) {
  destGeometry().shapeProc(carry(position), carryDirection(u), carryDirection(v), shapeNumber,
                           style, carryExtrusion(extrusion));
}

// Origin, u and v place the whole image, so carrying those three is enough; the two-dimensional
// boundary is passed on unchanged.
void OdGiXformImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdGiRasterImage* image,
                                    const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                    bool transparency, double brightness, double contrast,
                                    double fade) {
  destGeometry().rasterImageProc(carry(origin), carryDirection(u), carryDirection(v), image,
                                 boundary, numBoundary, transparency, brightness, contrast, fade);
}

void OdGiXformImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                 const OdGeVector3d& v, const OdGiMetafile* metafile,
                                 bool dcAligned, bool allowClipping) {
  destGeometry().metafileProc(carry(origin), carryDirection(u), carryDirection(v), metafile,
                              dcAligned, allowClipping);
}

void OdGiXformImpl::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  destGeometry().xlineDirProc(carry(point), carryDirection(direction));
}

void OdGiXformImpl::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  destGeometry().rayDirProc(carry(point), carryDirection(direction));
}

void OdGiXformImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  // With nothing to carry, the points go on as they are and the flag goes down as false, even if
  // it was set and only the points were missing.
  if (!transform || !points) {
    destGeometry().setExtentsProc(points, false);
    return;
  }
  // A box is built so that all its corners are carried, not just the two given. Turning (0, 0)–(1,
  // 1) by 45° about z sends those two to (0, 0) and (0, 1.41), a box without width, while the full
  // box spans x from -0.71 to 0.71.
  OdGeExtents3d box;
  box.addPoint(points[0]);
  box.addPoint(points[1]);
  box.transformBy(m_matrix);
  const OdGePoint3d corners[2] = {box.minPoint(), box.maxPoint()};
  destGeometry().setExtentsProc(corners, true);
}

OdUInt32 OdGiXformImpl::boundBlockSupport() const {
  return destGeometry().boundBlockSupport();
}

// Carries the block as a base point and three side vectors, which can describe a turned or slanted
// block. The origin is carried as a point in either case, with or without a block.
bool OdGiXformImpl::boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                                   const OdGeBoundBlock3d* block) {
  if (!block)
    return destGeometry().boundBlockProc(character, carry(origin), nullptr);
  OdGePoint3d base;
  OdGeVector3d sides[3];
  block->get(base, sides[0], sides[1], sides[2]);
  bool alongAxes = true;
  for (OdGeVector3d& side : sides) {
    side = carryDirection(side);
    // A side of zero length has no direction to compare, so it is accepted separately; a flat
    // block can then still count as lying along the axes.
    const bool zero = side.isZeroLength(OdGeContext::tol);
    const bool axis = side.isParallelTo(OdGeVector3d::kXAxis, OdGeContext::tol) ||
                      side.isParallelTo(OdGeVector3d::kYAxis, OdGeContext::tol) ||
                      side.isParallelTo(OdGeVector3d::kZAxis, OdGeContext::tol);
    alongAxes = alongAxes && (zero || axis);
  }
  OdGeBoundBlock3d carried(carry(base), sides[0], sides[1], sides[2]);
  // Only a block whose sides all lie along axes may be marked as a box. A quarter turn about z
  // keeps that true; a turn by 45° does not, and the block stays a general one.
  if (alongAxes)
    carried.setToBox(true);
  return destGeometry().boundBlockProc(character, carry(origin), &carried);
}

// ---------------------------------------------------------------------------------------------
// OdGiTranslationXformImpl

OdGiTranslationXformImpl::OdGiTranslationXformImpl() = default;
// Defaulted here for the same reason as the transform node's destructor: the curve types are
// complete.
OdGiTranslationXformImpl::~OdGiTranslationXformImpl() = default;

OdRxObjectPtr OdGiTranslationXformImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiTranslationXform*>(
          new OdRxObjectImpl<OdGiTranslationXformImpl, OdGiTranslationXformImpl>()),
      kOdRxObjAttach);
}

// While attached, sources are registered with the owner, not here. The owner can then relink them
// when its matrix stops being a translation; a source listed only in the companion would be
// missed.
void OdGiTranslationXformImpl::addSourceNode(OdGiConveyorOutput& sourceNode) {
  if (m_pOwner) {
    m_pOwner->addSourceNode(sourceNode);
    return;
  }
  OdGiConveyorNodeImpl::addSourceNode(sourceNode);
}

void OdGiTranslationXformImpl::removeSourceNode(OdGiConveyorOutput& sourceNode) {
  if (m_pOwner) {
    m_pOwner->removeSourceNode(sourceNode);
    return;
  }
  OdGiConveyorNodeImpl::removeSourceNode(sourceNode);
}

// The owner holds the destination while attached, so setting it through the companion changes the
// whole transform node's output.
void OdGiTranslationXformImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  if (m_pOwner) {
    m_pOwner->setDestGeometry(destGeometry);
    return;
  }
  OdGiConveyorNodeImpl::setDestGeometry(destGeometry);
}

OdGiConveyorGeometry& OdGiTranslationXformImpl::destGeometry() const {
  return m_pOwner ? m_pOwner->destGeometry() : *m_pDestGeom;
}

// The standalone counterpart of the owner's choice: with no translation in force, sources are
// linked past this node to its destination.
OdGiConveyorGeometry& OdGiTranslationXformImpl::inputGeometry() {
  if (m_enabled)
    return *this;
  return *m_pDestGeom;
}

// Makes the node stand alone and takes only the translation column; the rest of the matrix is not
// read.
void OdGiTranslationXformImpl::setTransform(const OdGeMatrix3d& transform) {
  m_pOwner = nullptr;
  setOffset(transform.getTranslation());
}

OdGeMatrix3d OdGiTranslationXformImpl::transform() const {
  return OdGeMatrix3d::translation(m_translation);
}

// Binding copies the owner's current vector, so the owner has to call this again after each change
// of its matrix. The owner is held as a plain pointer. Unbinding switches the translation off but
// leaves the vector in place.
void OdGiTranslationXformImpl::attach(OdGiXformImpl* owner) {
  m_pOwner = owner;
  if (owner) {
    m_translation = owner->transform().getTranslation();
    m_enabled = true;
  } else {
    m_enabled = false;
  }
}

// Copies the owner's current destination into m_pDestGeom before handing itself out, because that
// pointer is not updated by setDestGeometry() while attached. This implementation never answers
// null.
OdGiConveyorGeometry* OdGiTranslationXformImpl::optimizedGeometry() {
  if (m_pOwner)
    m_pDestGeom = &m_pOwner->destGeometry();
  return this;
}

void OdGiTranslationXformImpl::setTranslation(const OdGeVector3d& translation) {
  setOffset(translation);
}

// Setting a vector directly detaches the node from its owner, so the two cannot disagree about the
// shift. The vector is stored even when it is too short to be in force: (3, 0, 0) answers true,
// (0, 0, 0) false.
bool OdGiTranslationXformImpl::setOffset(const OdGeVector3d& offset) {
  m_pOwner = nullptr;
  m_translation = offset;
  m_enabled = !offset.isZeroLength(OdGeContext::tol);
  return m_enabled;
}

// Returns a pointer into m_points, valid until the next call, or the caller's pointer when the
// count is not positive or there are no points. The source array is left unchanged.
const OdGePoint3d* OdGiTranslationXformImpl::moved(OdInt32 count, const OdGePoint3d* points) {
  if (count <= 0 || !points)
    return points;
  m_points.resize(OdUInt32(count));
  OdGePoint3d* out = m_points.asArrayPtr();
  for (OdInt32 i = 0; i < count; ++i)
    out[i] = points[i] + m_translation;
  return out;
}

void OdGiTranslationXformImpl::plineProc(const OdGiPolyline& polyline,
                                         const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                                         OdUInt32 numSegments) {
  const OdGeMatrix3d moving = OdGeMatrix3d::translation(m_translation);
  // The caller's transform acts first and the shift last. In the other order a scale of 2 in the
  // caller's matrix would double the shift as well.
  const OdGeMatrix3d carried = transform ? moving * *transform : moving;
  target().plineProc(polyline, &carried, firstSegment, numSegments);
}

void OdGiTranslationXformImpl::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32,
                                                     OdUInt32) {}

void OdGiTranslationXformImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                            const OdGeVector3d* normal,
                                            const OdGeVector3d* extrusion,
                                            OdGsMarker baseSubEntMarker) {
  // Normal and extrusion go on untouched, here and in the methods below, because a shift changes
  // positions but neither directions nor lengths.
  target().polylineProc(numPoints, moved(numPoints, vertexList), normal, extrusion,
                        baseSubEntMarker);
}

void OdGiTranslationXformImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                           const OdGeVector3d* normal,
                                           const OdGeVector3d* extrusion) {
  target().polygonProc(numPoints, moved(numPoints, vertexList), normal, extrusion);
}

void OdGiTranslationXformImpl::xlineProc(const OdGePoint3d& firstPoint,
                                         const OdGePoint3d& secondPoint) {
  target().xlineProc(moved(firstPoint), moved(secondPoint));
}

void OdGiTranslationXformImpl::rayProc(const OdGePoint3d& basePoint,
                                       const OdGePoint3d& throughPoint) {
  target().rayProc(moved(basePoint), moved(throughPoint));
}

void OdGiTranslationXformImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                        const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                        const OdGiFaceData* faceData,
                                        const OdGiVertexData* vertexData) {
  // Guards the count as the transform node does, so an empty mesh reads no vertices.
  const OdInt32 vertices = numRows > 0 && numColumns > 0 ? numRows * numColumns : 0;
  target().meshProc(numRows, numColumns, moved(vertices, vertexList), edgeData, faceData,
                    vertexData);
}

void OdGiTranslationXformImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                         OdInt32 faceListSize, const OdInt32* faceList,
                                         const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                         const OdGiVertexData* vertexData) {
  // A translation cannot mirror, so the face list, edge data and normals are passed on as the
  // caller's own arrays, without copying or checking the list.
  target().shellProc(numVertices, moved(numVertices, vertexList), faceListSize, faceList, edgeData,
                     faceData, vertexData);
}

void OdGiTranslationXformImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                               OdInt32 faceListSize, const OdInt32* faceList,
                                               const OdUInt8* pointTypes,
                                               const OdGiFaceData* faceData) {
  target().ttfPolyDrawProc(numVertices, moved(numVertices, vertexList), faceListSize, faceList,
                           pointTypes, faceData);
}

void OdGiTranslationXformImpl::circleProc(const OdGePoint3d& firstPoint,
                                          const OdGePoint3d& secondPoint,
                                          const OdGePoint3d& thirdPoint,
                                          const OdGeVector3d* extrusion) {
  target().circleProc(moved(firstPoint), moved(secondPoint), moved(thirdPoint), extrusion);
}

void OdGiTranslationXformImpl::circleProc(const OdGePoint3d& center, double radius,
                                          const OdGeVector3d& normal,
                                          const OdGeVector3d* extrusion) {
  // The radius is unchanged too, so a circle stays a circle and no ellipse path is needed in this
  // class.
  target().circleProc(moved(center), radius, normal, extrusion);
}

void OdGiTranslationXformImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                               const OdGePoint3d& end, OdGiArcType arcType,
                                               const OdGeVector3d* extrusion) {
  target().circularArcProc(moved(start), moved(point), moved(end), arcType, extrusion);
}

void OdGiTranslationXformImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                               const OdGeVector3d& normal,
                                               const OdGeVector3d& startVector, double sweepAngle,
                                               OdGiArcType arcType, const OdGeVector3d* extrusion) {
  target().circularArcProc(moved(center), radius, normal, startVector, sweepAngle, arcType,
                           extrusion);
}

void OdGiTranslationXformImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                            const OdGePoint3d* endPointOverrides,
                                            OdGiArcType arcType, const OdGeVector3d* extrusion) {
  if (!m_pEllipArc)
    m_pEllipArc = std::make_unique<OdGeEllipArc3d>();
  *m_pEllipArc = ellipArc;
  // Moving the centre is enough to shift the arc; its axes, radii and angles stay as copied.
  m_pEllipArc->setCenter(ellipArc.center() + m_translation);
  OdGePoint3d ends[2];
  if (endPointOverrides) {
    ends[0] = moved(endPointOverrides[0]);
    ends[1] = moved(endPointOverrides[1]);
  }
  target().ellipArcProc(*m_pEllipArc, endPointOverrides ? ends : nullptr, arcType, extrusion);
}

void OdGiTranslationXformImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (!m_pNurbCurve)
    m_pNurbCurve = std::make_unique<OdGeNurbCurve3d>();
  *m_pNurbCurve = nurbsCurve;
  // Same order as in the transform node: copy, drop the fit data, then move, so both routes
  // deliver curves in the same form.
  m_pNurbCurve->dropFitData();
  m_pNurbCurve->transformBy(OdGeMatrix3d::translation(m_translation));
  target().nurbsProc(*m_pNurbCurve);
}

void OdGiTranslationXformImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                        bool raw, const OdGiTextStyle* style,
                                        const OdGeVector3d* extrusion) {
  target().textProc(moved(position), u, v, text, length, raw, style, extrusion);
}

void OdGiTranslationXformImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                          const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                          bool raw, const OdGiTextStyle* style,
                                          const OdGeVector3d* extrusion,
                                          const OdGeExtents3d* extents) {
  target().textProcEx(moved(position), u, v, text, length, raw, style, extrusion, extents);
}

void OdGiTranslationXformImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                         const OdGeVector3d& v, int shapeNumber,
                                         const OdGiTextStyle* style,
                                         const OdGeVector3d* extrusion) {
  target().shapeProc(moved(position), u, v, shapeNumber, style, extrusion);
}

void OdGiTranslationXformImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                               const OdGeVector3d& v, const OdGiRasterImage* image,
                                               const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                               bool transparency, double brightness,
                                               double contrast, double fade) {
  target().rasterImageProc(moved(origin), u, v, image, boundary, numBoundary, transparency,
                           brightness, contrast, fade);
}

void OdGiTranslationXformImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdGiMetafile* metafile,
                                            bool dcAligned, bool allowClipping) {
  target().metafileProc(moved(origin), u, v, metafile, dcAligned, allowClipping);
}

void OdGiTranslationXformImpl::xlineDirProc(const OdGePoint3d& point,
                                            const OdGeVector3d& direction) {
  target().xlineDirProc(moved(point), direction);
}

void OdGiTranslationXformImpl::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  target().rayDirProc(moved(point), direction);
}

void OdGiTranslationXformImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  if (!transform || !points) {
    target().setExtentsProc(points, transform);
    return;
  }
  // A shifted box keeps its orientation and the order of its corners, so moving the two corners is
  // exact and no box has to be rebuilt.
  const OdGePoint3d corners[2] = {moved(points[0]), moved(points[1])};
  target().setExtentsProc(corners, true);
}

OdUInt32 OdGiTranslationXformImpl::boundBlockSupport() const {
  return target().boundBlockSupport();
}

bool OdGiTranslationXformImpl::boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                                              const OdGeBoundBlock3d* block) {
  if (!block)
    return target().boundBlockProc(character, moved(origin), nullptr);
  // The shift is applied to a local copy, because the caller's block is const. Its sides keep
  // their directions, so no test for axis alignment is needed here.
  OdGeBoundBlock3d carried(*block);
  carried.translateBy(m_translation);
  return target().boundBlockProc(character, moved(origin), &carried);
}
