// Shells, mesh triangles and tessellated polygons against the prism. Faces of up to four vertices
// without holes keep their vertices and attributes: vertices made by the cut get normals and
// colours interpolated over the face, edges made by the cut are invisible. Larger faces and faces
// with holes are cut in their plane and tessellated, and the shell then loses its attributes.
// Without a boundary, whole shells are cut by the z planes alone, each crossing vertex shared by
// the faces of its edge.

#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/internal/OdGiPrismClip.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/polygon/OdGeClipping.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/gpc/Gpc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Tolerance for the work in a face's plane and for matching contour points to source vertices in
// shellProc. The weight code and triangleOut compare points with the default tolerance instead.
constexpr double kPlaneTol = 1e-8;

template <class T>
using PlainArray = OdArray<T, OdMemoryAllocator<T>>;

// An attribute array that received nothing goes into the records as a null pointer, which stands
// for an absent attribute. Passing the address of empty storage would announce data that is not
// there.
template <class T>
const T* dataOrNull(const PlainArray<T>& array) {
  return array.isEmpty() ? nullptr : array.asArrayPtr();
}

// Rounds half up and clamps each channel, so 127.5 gives 128, -3 gives 0 and 300 gives 255. The
// clamp is needed because weights of a point slightly outside its triangle can be negative or
// above 1.
OdCmPackedColor packedRgb(double red, double green, double blue) {
  auto byte = [](double value) {
    const double rounded = std::floor(value + 0.5);
    return OdUInt32(rounded <= 0.0 ? 0.0 : rounded >= 255.0 ? 255.0 : rounded);
  };
  return OdCmPackedColor((OdUInt32(OdCmPackedColor::kByColor) << 24) | (byte(red) << 16) |
                         (byte(green) << 8) | byte(blue));
}

// The barycentric weights of the point's projection onto the triangle's plane; false for a
// triangle whose third vertex lies on the line of the first two.
bool planeWeights(const OdGePoint3d& point, const OdGePoint3d& v0, const OdGePoint3d& v1,
                  const OdGePoint3d& v2, double* weights) {
  // On false the weights are left unwritten, so a caller must test the result before reading them.
  const OdGeVector3d e1 = v1 - v0;
  const OdGeVector3d e2 = v2 - v0;
  const double length = e1.length();
  // The cross product's length divided by the base is the height of v2 over the line through v0
  // and v1, so both tests compare a distance with the point tolerance.
  if (length <= OdGeContext::tol.equalPoint() ||
      e1.crossProduct(e2).length() / length <= OdGeContext::tol.equalPoint())
    return false;
  const OdGeVector3d p = point - v0;
  // Solves p = w1·e1 + w2·e2 by dot products; the part of p off the plane is perpendicular to both
  // edges and drops out. For v0 (0,0,0), v1 (2,0,0), v2 (0,4,0) and point (1,1,5) the products are
  // 4, 0, 16, 2 and 4, the denominator is 64, and the weights come out as 0.25, 0.5 and 0.25.
  const double d00 = e1.dotProduct(e1);
  const double d01 = e1.dotProduct(e2);
  const double d11 = e2.dotProduct(e2);
  const double d20 = p.dotProduct(e1);
  const double d21 = p.dotProduct(e2);
  const double denominator = d00 * d11 - d01 * d01;
  if (denominator == 0.0)
    return false;
  weights[1] = (d11 * d20 - d01 * d21) / denominator;
  weights[2] = (d00 * d21 - d01 * d20) / denominator;
  weights[0] = 1.0 - weights[1] - weights[2];
  return true;
}

// Clamping t keeps the nearest point between the two ends. A segment of zero length has no
// direction to divide by, so t stays 0 and the distance is measured to a.
double distanceToSegment(const OdGePoint3d& point, const OdGePoint3d& a, const OdGePoint3d& b) {
  const OdGeVector3d ab = b - a;
  const double lengthSquared = ab.lengthSqrd();
  double t = lengthSquared > 0.0 ? (point - a).dotProduct(ab) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return point.distanceTo(a + ab * t);
}

// If the projection falls inside the triangle, the distance to that projection counts. Outside it,
// or when planeWeights rejects the triangle, the nearest point lies on an edge, so the smallest of
// the three segment distances is taken.
double distanceToTriangle(const OdGePoint3d& point, const OdGePoint3d* v) {
  double weights[3];
  if (planeWeights(point, v[0], v[1], v[2], weights) && weights[0] >= 0.0 && weights[1] >= 0.0 &&
      weights[2] >= 0.0)
    return point.distanceTo(v[0] + (v[1] - v[0]) * weights[1] + (v[2] - v[0]) * weights[2]);
  return std::min({distanceToSegment(point, v[0], v[1]), distanceToSegment(point, v[1], v[2]),
                   distanceToSegment(point, v[2], v[0])});
}

// Weights of the vertices of a face for a point on it: over a triangle the plane through the
// values, over a collinear triangle the two nearest vertices; a larger face as a fan from its
// first vertex, by the fan triangle that holds the point, else by the nearest one.
void faceWeights(const OdGePoint3d& point, const OdGePoint3d* vertices, const OdInt32* face,
                 OdInt32 count, std::vector<std::pair<OdInt32, double>>& weights) {
  weights.clear();
  if (count <= 0)
    return;
  // Takes positions within the face, not vertex indices, and writes source vertex indices with
  // their weights. With containedOnly a point may lie outside by a weight of 1e-9, so that
  // rounding cannot make both neighbours of a fan diagonal refuse a point on it.
  auto triangle = [&](OdInt32 a, OdInt32 b, OdInt32 c, bool containedOnly) {
    const OdGePoint3d corners[3] = {vertices[face[a]], vertices[face[b]], vertices[face[c]]};
    double w[3];
    if (planeWeights(point, corners[0], corners[1], corners[2], w)) {
      if (containedOnly && (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9))
        return false;
    } else {
      odgiNearestVertexWeights(point, corners, w);
    }
    weights = {{face[a], w[0]}, {face[b], w[1]}, {face[c], w[2]}};
    return true;
  };
  if (count < 3) {
    // A face of one or two vertices repeats its last one to fill three corners. planeWeights
    // rejects such a triangle, so the weights come from the nearest vertices.
    triangle(0, count - 1, count - 1, false);
    return;
  }
  if (count == 3) {
    // A single triangle is not tested for containment: a point just outside it is extrapolated
    // over the triangle's plane.
    triangle(0, 1, 2, false);
    return;
  }
  for (OdInt32 k = 1; k + 1 < count; ++k)
    if (triangle(0, k, k + 1, true))
      return;
  // Reached when no fan triangle accepted the point, for instance because it lies just outside the
  // face. The nearest fan triangle is then chosen, and its two nearest vertices share the weight,
  // which stays between 0 and 1 instead of being extrapolated. A negative best means that no
  // distance has been measured yet.
  OdInt32 nearest = 1;
  double best = -1.0;
  for (OdInt32 k = 1; k + 1 < count; ++k) {
    const OdGePoint3d corners[3] = {vertices[face[0]], vertices[face[k]], vertices[face[k + 1]]};
    const double distance = distanceToTriangle(point, corners);
    if (best < 0.0 || distance < best) {
      best = distance;
      nearest = k;
    }
  }
  const OdGePoint3d corners[3] = {vertices[face[0]], vertices[face[nearest]],
                                  vertices[face[nearest + 1]]};
  double w[3];
  odgiNearestVertexWeights(point, corners, w);
  weights = {{face[0], w[0]}, {face[nearest], w[1]}, {face[nearest + 1], w[2]}};
}

// Appends the normal and colour of a point on the face, for the arrays the vertex data has.
void interpolateVertexData(const OdGePoint3d& point, PlainArray<OdGeVector3d>& normals,
                           PlainArray<OdCmPackedColor>& colors, const OdGiVertexData& vertexData,
                           const OdGePoint3d* vertices, const OdInt32* face, OdInt32 count) {
  // The caller must append the point itself to the output vertices in the same step. The normals
  // and colours have no index of their own and are matched to the vertices by position alone.
  std::vector<std::pair<OdInt32, double>> weights;
  faceWeights(point, vertices, face, count, weights);
  if (const OdGeVector3d* source = vertexData.normals()) {
    OdGeVector3d normal;
    for (const auto& [index, weight] : weights)
      normal += source[index] * weight;
    normals.append(normal);
  }
  if (const OdCmPackedColor* source = vertexData.trueColors()) {
    double red = 0.0, green = 0.0, blue = 0.0;
    for (const auto& [index, weight] : weights) {
      // The channels are blended one by one, red from bits 16 to 23, green from 8 to 15 and blue
      // from 0 to 7. The source's top byte is dropped, and packedRgb sets kByColor in its place.
      const OdUInt32 word = source[index].color();
      red += weight * double((word >> 16) & 0xFF);
      green += weight * double((word >> 8) & 0xFF);
      blue += weight * double(word & 0xFF);
    }
    colors.append(packedRgb(red, green, blue));
  }
}

} // namespace

// --- free functions ---

void odgiNearestVertexWeights(const OdGePoint3d& point, const OdGePoint3d* vertices,
                              double* weights) {
  // A point that coincides with a vertex takes that vertex's data unmixed. The first match wins,
  // so coinciding vertices give the lowest index.
  for (int i = 0; i < 3; ++i) {
    if (point.isEqualTo(vertices[i])) {
      weights[0] = weights[1] = weights[2] = 0.0;
      weights[i] = 1.0;
      return;
    }
  }
  // Squared distances make the nearer vertex count more. With squares 4, 1 and 9 the second and
  // first vertices are chosen, and they get 4/5 = 0.8 and 1/5 = 0.2, while the third gets nothing.
  const double d[3] = {point.distanceTo(vertices[0]) * point.distanceTo(vertices[0]),
                       point.distanceTo(vertices[1]) * point.distanceTo(vertices[1]),
                       point.distanceTo(vertices[2]) * point.distanceTo(vertices[2])};
  // Orders the first two vertices, lets the third replace the farther one if it is closer, then
  // puts the pair in order again. Equal distances go to the lower index, so the choice does not
  // depend on the path taken here.
  int nearer = d[1] < d[0] ? 1 : 0;
  int farther = 1 - nearer;
  if (d[2] < d[farther])
    farther = 2;
  if (d[farther] < d[nearer] || (d[farther] == d[nearer] && farther < nearer))
    std::swap(nearer, farther);
  weights[0] = weights[1] = weights[2] = 0.0;
  const double sum = d[nearer] + d[farther];
  weights[nearer] = sum > 0.0 ? d[farther] / sum : 0.5;
  weights[farther] = 1.0 - weights[nearer];
}

// Tells whether p and q both lie on the infinite line through a and b. There is no test against
// the ends, because a contour edge is often a shortened piece of the source edge and must still be
// recognised as part of it.
bool odgiIsOnEdgeLine(const OdGePoint3d& a, const OdGePoint3d& p, const OdGePoint3d& b,
                      const OdGePoint3d& q) {
  // An uncut edge, run in either direction, is settled here by the point tolerance, before the
  // much tighter plane test below.
  if ((a.isEqualTo(p) && b.isEqualTo(q)) || (a.isEqualTo(q) && b.isEqualTo(p)))
    return true;
  const OdGeVector3d d = b - a;
  OdGeVector3d first;
  OdGeVector3d second;
  // The line is described as the meeting of two planes through a, with both normals perpendicular
  // to d. Edges along z or x get axis normals directly, because the general formulas could give
  // them a normal of almost zero length.
  if (std::fabs(d.x) <= 1e-10 && std::fabs(d.y) <= 1e-10) {
    first = OdGeVector3d::kXAxis;
    second = OdGeVector3d::kYAxis;
  } else if (std::fabs(d.y) <= 1e-10 && std::fabs(d.z) <= 1e-10) {
    first = OdGeVector3d::kYAxis;
    second = OdGeVector3d::kZAxis;
  } else {
    // The second normal depends on d.y. With d.y near 0, (0, d.z, -d.y) would be parallel to the
    // first normal, or zero, and the two planes would no longer fix a line; (d.z, 0, -d.x) avoids
    // that.
    first.set(d.y, -d.x, 0.0);
    if (std::fabs(d.y) <= 1e-10)
      second.set(d.z, 0.0, -d.x);
    else
      second.set(0.0, d.z, -d.y);
  }
  auto onPlanes = [&](const OdGePoint3d& point) {
    const OdGeVector3d offset = point - a;
    return std::fabs(first.dotProduct(offset)) <= 1e-10 &&
           std::fabs(second.dotProduct(offset)) <= 1e-10;
  };
  return onPlanes(p) && onPlanes(q);
}

void odgiEdgeCrossingsZ(const OdGePoint3d* vertices, OdInt32 first, OdInt32 second,
                        const OdGiClip::Environment& environment, OdGePoint3d* crossings,
                        bool* present) {
  // The ends are ordered by index, not by direction of travel. Two faces that run the shared edge
  // in opposite directions therefore compute exactly the same point, with no rounding difference
  // between them.
  const OdGePoint3d& a = vertices[std::min(first, second)];
  const OdGePoint3d& b = vertices[std::max(first, second)];
  const double planes[2] = {environment.lower(), environment.upper()};
  const bool enabled[2] = {environment.lowerEnabled(), environment.upperEnabled()};
  for (int i = 0; i < 2; ++i) {
    // A horizontal edge has no crossing, and the test also keeps the division below from dividing
    // by zero. Present means that the edge's line meets the plane, not that the edge reaches it:
    // from z 0 to 10, a plane at 12 gives the factor 1.2. Callers must check the sides of the ends
    // themselves.
    present[i] = enabled[i] && b.z != a.z;
    if (present[i])
      crossings[i] = a + (b - a) * ((planes[i] - a.z) / (b.z - a.z));
  }
}

// --- the output of one clipped shell ---

struct OdGiOrthoPrismIntersectorImpl::ClippedShellData {
  // An attribute array here is either empty or parallel to what it describes: vertex arrays to
  // vertices, edge arrays to the edges in faceList order, face arrays to the loops in faceList.
  // The append methods must therefore be called once per output element, in that order.
  OdGePoint3dArray vertices;
  PlainArray<OdGeVector3d> vertexNormals;
  PlainArray<OdCmPackedColor> vertexColors;
  PlainArray<OdUInt16> edgeColors;
  PlainArray<OdCmPackedColor> edgeTrueColors;
  PlainArray<OdDbStub*> edgeLayers;
  PlainArray<OdDbStub*> edgeLinetypes;
  PlainArray<OdGsMarker> edgeMarkers;
  PlainArray<OdUInt8> edgeVisibility;
  PlainArray<OdUInt16> faceColors;
  PlainArray<OdCmPackedColor> faceTrueColors;
  PlainArray<OdDbStub*> faceLayers;
  PlainArray<OdGsMarker> faceMarkers;
  PlainArray<OdGeVector3d> faceNormals;
  PlainArray<OdUInt8> faceVisibility;
  PlainArray<OdDbStub*> faceMaterials;
  PlainArray<OdGiMapper> faceMappers;
  PlainArray<OdCmPackedTransparency> faceTransparencies;
  IndexArray faceList;
  // The three records take pointers into the arrays above. This object must stay alive, and its
  // arrays unchanged, from the filling of a record until the receiver has returned.
  OdGiEdgeData edgeRecord;
  OdGiFaceData faceRecord;
  OdGiVertexData vertexRecord;

  ClippedShellData(OdInt32 numVertices, OdInt32 faceListSize) {
    vertices.setCapacity(OdUInt32(std::max(numVertices, 1)));
    faceList.setCapacity(OdUInt32(std::max(faceListSize, 1)));
  }

  // Called once for each output edge, with the position of the source edge it lies on. A source
  // edge cut into several pieces passes its attributes to each of them.
  void appendEdgeData(const OdGiEdgeData* source, OdInt32 index) {
    if (source) {
      if (source->colors())
        edgeColors.append(source->colors()[index]);
      if (source->trueColors())
        edgeTrueColors.append(source->trueColors()[index]);
      if (source->layerIds())
        edgeLayers.append(source->layerIds()[index]);
      if (source->linetypeIds())
        edgeLinetypes.append(source->linetypeIds()[index]);
      if (source->selectionMarkers())
        edgeMarkers.append(source->selectionMarkers()[index]);
    }
    // Visibility is stored even when the source has none, because a later cut edge may need to be
    // hidden and the array must already hold an entry for the edges before it.
    edgeVisibility.append(source && source->visibility() ? source->visibility()[index]
                                                         : OdUInt8(kOdGiVisible));
  }
  // A cut edge has no source edge to copy from, but it still needs an entry in each array in use.
  // Without these fillers the attributes of the edges after it would shift by one.
  void appendCutEdgeData(const OdGiEdgeData* source) {
    if (source) {
      if (source->colors())
        edgeColors.append(0);
      if (source->trueColors())
        edgeTrueColors.append(OdCmPackedColor(OdUInt32(OdCmPackedColor::kByColor) << 24));
      if (source->layerIds())
        edgeLayers.append(nullptr);
      if (source->linetypeIds())
        edgeLinetypes.append(nullptr);
      if (source->selectionMarkers())
        edgeMarkers.append(0);
    }
    edgeVisibility.append(kOdGiInvisible);
  }
  // Called once per output loop, so a face that the cut splits into two contours has its
  // attributes stored twice.
  void appendFaceData(const OdGiFaceData* source, OdInt32 index) {
    if (!source)
      return;
    if (source->colors())
      faceColors.append(source->colors()[index]);
    if (source->trueColors())
      faceTrueColors.append(source->trueColors()[index]);
    if (source->layerIds())
      faceLayers.append(source->layerIds()[index]);
    if (source->selectionMarkers())
      faceMarkers.append(source->selectionMarkers()[index]);
    if (source->normals())
      faceNormals.append(source->normals()[index]);
    if (source->visibility())
      faceVisibility.append(source->visibility()[index]);
    if (source->materials())
      faceMaterials.append(source->materials()[index]);
    if (source->mappers())
      faceMappers.append(source->mappers()[index]);
    if (source->transparency())
      faceTransparencies.append(source->transparency()[index]);
  }
  // The copy of a source vertex's normal and colour.
  void copyVertexData(const OdGiVertexData* source, OdInt32 index) {
    if (!source)
      return;
    if (source->normals())
      vertexNormals.append(source->normals()[index]);
    if (source->trueColors())
      vertexColors.append(source->trueColors()[index]);
  }

  // The edge record when the input had edge data or an edge is invisible; visibilities only
  // when one of them is 0.
  const OdGiEdgeData* edges(bool inputHadEdgeData) {
    const bool invisible = std::find(edgeVisibility.begin(), edgeVisibility.end(),
                                     OdUInt8(kOdGiInvisible)) != edgeVisibility.end();
    if (!inputHadEdgeData && !invisible)
      return nullptr;
    edgeRecord.setColors(dataOrNull(edgeColors));
    edgeRecord.setTrueColors(dataOrNull(edgeTrueColors));
    edgeRecord.setLayers(dataOrNull(edgeLayers));
    edgeRecord.setLinetypes(dataOrNull(edgeLinetypes));
    edgeRecord.setSelectionMarkers(dataOrNull(edgeMarkers));
    edgeRecord.setVisibility(invisible ? dataOrNull(edgeVisibility) : nullptr);
    return &edgeRecord;
  }
  const OdGiFaceData* faces() {
    faceRecord.setColors(dataOrNull(faceColors));
    faceRecord.setTrueColors(dataOrNull(faceTrueColors));
    faceRecord.setLayers(dataOrNull(faceLayers));
    faceRecord.setSelectionMarkers(dataOrNull(faceMarkers));
    faceRecord.setNormals(dataOrNull(faceNormals));
    faceRecord.setVisibility(dataOrNull(faceVisibility));
    faceRecord.setMaterials(dataOrNull(faceMaterials));
    faceRecord.setMappers(dataOrNull(faceMappers));
    faceRecord.setTransparency(dataOrNull(faceTransparencies));
    return &faceRecord;
  }
  const OdGiVertexData* vertexData() {
    vertexRecord.setNormals(dataOrNull(vertexNormals));
    vertexRecord.setTrueColors(dataOrNull(vertexColors));
    vertexRecord.setOrientationFlag(0);
    return &vertexRecord;
  }
};

// --- shells ---

bool OdGiOrthoPrismIntersectorImpl::clipShellByZ(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                                 OdInt32 faceListSize, const OdInt32* faceList,
                                                 const OdGiEdgeData* edgeData,
                                                 const OdGiFaceData* faceData,
                                                 const OdGiVertexData* vertexData) {
  // Returns true when the shell is dealt with, including when nothing of it remains. It returns
  // false, with nothing sent, only for a shell with holes, which shellProc then cuts face by face.
  OdGiConveyorGeometry& destination = destGeometry();
  const bool lower = m_environment.lowerEnabled();
  const bool upper = m_environment.upperEnabled();
  if (!lower && !upper) {
    destination.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                          vertexData);
    return true;
  }
  // The comparisons are strict, so a vertex exactly on a plane counts as inside. A face that
  // merely touches a plane is then kept whole and gets no extra vertices. A disabled plane never
  // puts a vertex outside.
  auto below = [&](OdInt32 i) { return lower && vertexList[i].z < m_environment.lower(); };
  auto above = [&](OdInt32 i) { return upper && vertexList[i].z > m_environment.upper(); };
  bool allBelow = true;
  bool allAbove = true;
  bool noneOut = true;
  for (OdInt32 i = 0; i < numVertices; ++i) {
    allBelow = allBelow && below(i);
    allAbove = allAbove && above(i);
    noneOut = noneOut && !below(i) && !above(i);
  }
  // Only a shell wholly on one side can be dropped here. With some vertices below and the rest
  // above, none is inside, yet a face may still pass through the space between the planes.
  if (allBelow || allAbove)
    return true;
  if (noneOut) {
    destination.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                          vertexData);
    return true;
  }
  bool holes = false;
  // A negative count marks a hole loop. The cut below treats each loop as a face of its own and
  // could not keep a hole tied to its outer loop. Returning false ends the walk at the first hole.
  odgiWalkShellLoops(numVertices, faceListSize, faceList,
                     [&](OdInt32 count, const OdInt32*, OdInt32) {
                       holes = holes || count < 0;
                       return !holes;
                     });
  if (holes)
    return false;

  ClippedShellData out(numVertices, faceListSize);
  // Maps source to output vertices, with -1 for those not yet written. Vertices are copied on
  // first use, so clipped ones are not copied, and faces that shared a vertex still share it.
  std::vector<OdInt32> outputIndex(std::size_t(numVertices), -1);
  // Keyed by the edge's smaller and larger vertex index, so both directions find the same entry.
  // The value holds the output indices of the lower and upper crossing, or -1 where there is none.
  // A crossing's normal and colour come from the face that reaches the edge first.
  std::map<std::pair<OdInt32, OdInt32>, std::pair<OdInt32, OdInt32>> crossings;
  // One entry per point of the face's output loop: its index and the source edge it arrives
  // along (−1 for an edge made by the cut).
  std::vector<std::pair<OdInt32, OdInt32>> loop;
  OdInt32 faceIndex = 0;
  OdInt32 edgeIndex = 0;
  odgiWalkShellLoops(
      numVertices, faceListSize, faceList, [&](OdInt32, const OdInt32* q, OdInt32 n) {
        loop.clear();
        auto sourceVertex = [&](OdInt32 v) {
          if (outputIndex[std::size_t(v)] < 0) {
            outputIndex[std::size_t(v)] = OdInt32(out.vertices.length());
            out.vertices.append(vertexList[v]);
            out.copyVertexData(vertexData, v);
          }
          return outputIndex[std::size_t(v)];
        };
        // Each source edge adds the points it arrives at; its start, if inside, was added by the
        // edge before. For a triangle A, B, C with z 0, 10, 10 and the lower plane at 4, the loop
        // is the crossing on AB, then B, C and the crossing on CA.
        for (OdInt32 k = 0; k < n; ++k) {
          const OdInt32 from = q[k];
          const OdInt32 to = q[(k + 1) % n];
          const bool crossesLower = below(from) != below(to);
          const bool crossesUpper = above(from) != above(to);
          if (crossesLower || crossesUpper) {
            const std::pair<OdInt32, OdInt32> key(std::min(from, to), std::max(from, to));
            auto found = crossings.find(key);
            if (found == crossings.end()) {
              OdGePoint3d points[2];
              bool present[2];
              odgiEdgeCrossingsZ(vertexList, from, to, m_environment, points, present);
              OdInt32 indices[2] = {-1, -1};
              // Both crossings of the edge's line are stored when present, even if this edge
              // reaches just one of the planes. A stored point that no loop refers to can
              // therefore remain among the output vertices.
              for (int i = 0; i < 2; ++i) {
                if (!present[i])
                  continue;
                indices[i] = OdInt32(out.vertices.length());
                out.vertices.append(points[i]);
                if (vertexData)
                  interpolateVertexData(points[i], out.vertexNormals, out.vertexColors, *vertexData,
                                        vertexList, q, n);
              }
              found = crossings.emplace(key, std::make_pair(indices[0], indices[1])).first;
            }
            const auto [lowerCrossing, upperCrossing] = found->second;
            // The edge starts outside, so the loop first has to reach its entry point along the
            // plane. That step is an edge made by the cut, hence -1.
            if (below(from))
              loop.emplace_back(lowerCrossing, -1);
            else if (above(from))
              loop.emplace_back(upperCrossing, -1);
            // The rest of the step runs along the source edge, up to its end or to the plane it
            // leaves through. An edge from z 0 to 10 with planes at 4 and 6 adds the lower
            // crossing as a cut edge, then the upper one with the source edge's number.
            if (below(to))
              loop.emplace_back(lowerCrossing, edgeIndex + k);
            else if (above(to))
              loop.emplace_back(upperCrossing, edgeIndex + k);
            else
              loop.emplace_back(sourceVertex(to), edgeIndex + k);
          } else if (!below(to) && !above(to)) {
            loop.emplace_back(sourceVertex(to), edgeIndex + k);
          }
        }
        // The loop is empty for a face wholly beyond one plane; it gets neither a list entry nor
        // attributes.
        if (!loop.empty()) {
          out.faceList.append(OdInt32(loop.size()));
          for (const auto& point : loop)
            out.faceList.append(point.first);
          // The edges in the order of the loop: each point's arriving edge belongs to the edge that
          // ends there, so the first point's comes last.
          for (std::size_t i = 1; i <= loop.size(); ++i) {
            // In the triangle example the arriving numbers are -1, 0, 1, 2. Read from the second
            // point on they give 0, 1, 2, -1, so the closing edge from CA back to AB is the hidden
            // one.
            const OdInt32 arriving = loop[i % loop.size()].second;
            if (arriving >= 0)
              out.appendEdgeData(edgeData, arriving);
            else
              out.appendCutEdgeData(edgeData);
          }
          if (faceData)
            out.appendFaceData(faceData, faceIndex);
        }
        // Both counters follow the source, not the output, and advance past dropped faces too.
        // Otherwise the faces after a dropped one would read their neighbours' attributes.
        ++faceIndex;
        edgeIndex += n;
        return true;
      });
  if (!out.faceList.isEmpty())
    destination.shellProc(OdInt32(out.vertices.length()), out.vertices.asArrayPtr(),
                          OdInt32(out.faceList.length()), out.faceList.asArrayPtr(),
                          out.edges(edgeData != nullptr), faceData ? out.faces() : nullptr,
                          vertexData ? out.vertexData() : nullptr);
  return true;
}

void OdGiOrthoPrismIntersectorImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                              OdInt32 faceListSize, const OdInt32* faceList,
                                              const OdGiEdgeData* edgeData,
                                              const OdGiFaceData* faceData,
                                              const OdGiVertexData* vertexData) {
  // Set before the arguments are checked, so a call with an empty shell counts as well.
  m_shellSeen = 1;
  if (numVertices <= 0 || !vertexList || faceListSize <= 0 || !faceList)
    return;
  if (!m_environment.hasBoundary() &&
      clipShellByZ(numVertices, vertexList, faceListSize, faceList, edgeData, faceData, vertexData))
    return;

  ClippedShellData out(numVertices, faceListSize);
  // All source vertices are copied first, in their order, so source indices stay valid in the
  // output and new points follow them. clipFaceInPlane relies on this when it copies a face's
  // loops unchanged.
  out.vertices.insertRange(out.vertices.begin(), vertexList, vertexList + numVertices);
  for (OdInt32 v = 0; v < numVertices; ++v)
    out.copyVertexData(vertexData, v);
  // Set once any face goes through clipFaceInPlane, which adds vertices and faces without
  // attributes. The arrays then no longer match the geometry, so they are withheld for the whole
  // shell, including faces that were cut with their data.
  bool kitUsed = false;
  OdInt32 faceIndex = 0;
  OdInt32 edgeIndex = 0;
  Contours contours;
  odgiWalkShellFaces(numVertices, faceListSize, faceList, [&](const OdInt32* face, OdInt32 size) {
    const OdInt32 n = std::abs(face[0]);
    const OdInt32* indices = face + 1;
    // size covers all loops of the face with their counts, so it equals n + 1 only without holes.
    // A triangle with a triangular hole has size 8, not 4. The limit of four also protects the
    // fixed points array below.
    const bool simple = n <= 4 && size == n + 1;
    if (simple) {
      OdGePoint3d points[4];
      for (OdInt32 i = 0; i < n; ++i)
        points[i] = vertexList[indices[i]];
      contours.clear();
      clipPolygon(OdUInt32(n), points, contours);
      for (const OdGePoint3dArray& contour : contours) {
        const OdInt32 m = OdInt32(contour.length());
        out.faceList.append(m);
        if (faceData)
          out.appendFaceData(faceData, faceIndex);
        for (OdInt32 k = 0; k < m; ++k) {
          const OdGePoint3d& point = contour[OdUInt32(k)];
          const OdGePoint3d& next = contour[OdUInt32((k + 1) % m)];
          OdInt32 source = -1;
          // A contour point that matches a vertex of this face reuses the source index, and with
          // it the copied normal and colour. If vertices coincide, the last match wins.
          for (OdInt32 i = 0; i < n; ++i)
            if (point.isEqualTo(points[i], OdGeTol(kPlaneTol, kPlaneTol)))
              source = indices[i];
          OdInt32 edge = -1;
          // Finds the source edge whose line carries this contour edge, so that a shortened edge
          // keeps its attributes. Without a match the edge was made by the cut and is hidden.
          for (OdInt32 i = 0; i < n; ++i)
            if (odgiIsOnEdgeLine(points[i], point, points[(i + 1) % n], next))
              edge = i;
          if (edge >= 0)
            out.appendEdgeData(edgeData, edgeIndex + edge);
          else
            out.appendCutEdgeData(edgeData);
          if (source < 0) {
            if (vertexData)
              interpolateVertexData(point, out.vertexNormals, out.vertexColors, *vertexData,
                                    vertexList, indices, n);
            // The new index is the length before the append. The lookup covers just the face's own
            // vertices, so cut points are not shared between neighbouring faces here, unlike in
            // clipShellByZ.
            source = OdInt32(out.vertices.length());
            out.vertices.append(point);
          }
          out.faceList.append(source);
        }
      }
    } else {
      kitUsed = true;
      clipFaceInPlane(vertexList, face, size, faceData ? faceData->normals() : nullptr, faceIndex,
                      out.vertices, out.faceList);
    }
    // The next face's first edge follows every loop of this one.
    for (OdInt32 at = 0; at < size; at += std::abs(face[at]) + 1)
      edgeIndex += std::abs(face[at]);
    ++faceIndex;
    return true;
  });
  if (out.faceList.isEmpty())
    return;
  destGeometry().shellProc(OdInt32(out.vertices.length()), out.vertices.asArrayPtr(),
                           OdInt32(out.faceList.length()), out.faceList.asArrayPtr(),
                           kitUsed ? nullptr : out.edges(edgeData != nullptr),
                           kitUsed || !faceData ? nullptr : out.faces(),
                           kitUsed || !vertexData ? nullptr : out.vertexData());
}

void OdGiOrthoPrismIntersectorImpl::clipFaceInPlane(const OdGePoint3d* vertexList,
                                                    const OdInt32* face, OdInt32 size,
                                                    const OdGeVector3d* faceNormals,
                                                    OdInt32 faceIndex, OdGePoint3dArray& vertices,
                                                    IndexArray& faceList) {
  // Adds triangles for what remains of the face, its loops unchanged when nothing cuts it, or
  // nothing when it is dropped or its plane cannot be found.
  const OdInt32 n = std::abs(face[0]);
  const OdInt32* outer = face + 1;
  auto copyLoops = [&] {
    for (OdInt32 i = 0; i < size; ++i)
      faceList.append(face[i]);
  };
  // The face's plane: through its first vertex with its given normal, else fitted.
  OdGeVector3d normal;
  // A given normal of nearly zero length cannot define a plane and is treated like a missing one.
  // The fit uses the outer loop alone.
  if (faceNormals && !faceNormals[faceIndex].isZeroLength(OdGeContext::tol)) {
    normal = faceNormals[faceIndex].normal();
  } else {
    OdGePoint3dArray points;
    for (OdInt32 i = 0; i < n; ++i)
      points.append(vertexList[outer[i]]);
    if (!odgiFitPolygonPlane(points.length(), points.asArrayPtr(), normal))
      return;
  }
  const OdGePoint3d origin = vertexList[outer[0]];
  const OdGeMatrix3d planeToWorld = odgiPlaneToWorld(origin, normal);
  const OdGeMatrix3d worldToPlane = planeToWorld.inverse();
  const OdGePlane plane(origin, normal);
  // Drops the coordinate across the plane, so vertices slightly off it are flattened. The result
  // is lifted back with that coordinate at 0, which puts all new points in one plane.
  auto toPlane = [&](OdInt32 index) {
    const OdGePoint3d point = worldToPlane * vertexList[index];
    return OdGePoint2d(point.x, point.y);
  };

  OdArray<OdGiPoint2dArray> region;
  region.resize(1);
  odgeProjectBoundaryToPlane(m_clipOutline.asArrayPtr(), m_clipOutline.length(), region[0], plane,
                             worldToPlane);
  // With no projected outline, the face's own outer loop serves as the region. The z cuts below
  // then have an area to trim, and intersecting it with the face removes nothing more.
  if (region[0].isEmpty()) {
    for (OdInt32 i = 0; i < n; ++i)
      region[0].append(toPlane(outer[i]));
  } else {
    m_polygonCut = 1;
  }
  const bool boundary = m_environment.hasBoundary();
  // A face parallel to the z planes has one height, so its first vertex decides for all of it. It
  // has no line in common with the plane z = 0, on which the other branch depends.
  if (normal.isParallelTo(OdGeVector3d::kZAxis, OdGeTol(kPlaneTol, kPlaneTol))) {
    if ((m_environment.upperEnabled() && origin.z > m_environment.upper()) ||
        (m_environment.lowerEnabled() && origin.z < m_environment.lower())) {
      m_polygonCut = 1;
      return;
    }
    if (!boundary) {
      copyLoops();
      return;
    }
  } else {
    OdGeLine3d trace;
    if (plane.intersectWith(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis), trace,
                            OdGeTol(kPlaneTol, kPlaneTol))) {
      // The trace is the line where the face's plane passes through z = 0, so base has height 0.
      // The vector up lies in the plane, perpendicular to the trace, and is turned to point
      // upwards.
      const OdGePoint3d onPlane = worldToPlane * trace.pointOnLine();
      OdGeVector3d up = normal.crossProduct(trace.direction());
      if (up.z < 0.0)
        up = -up;
      up.normalize();
      OdGeVector3d inPlane = up;
      inPlane.transformBy(worldToPlane);
      const OdGeVector2d u(inPlane.x, inPlane.y);
      const OdGePoint2d base(onPlane.x, onPlane.y);
      bool changed = false;
      if (m_environment.upperEnabled()) {
        OdArray<OdGiPoint2dArray> pieces;
        // A step of length s along the unit vector up raises z by s times up.z, so height h lies
        // at h / up.z. With up.z 0.5 and the upper plane at 3, the cutting line passes through
        // base + 6u. The direction given points to the side that is kept, down for the upper plane
        // and up for the lower.
        changed = odgeCutPolygonsByLine(region, pieces, base + u * (m_environment.upper() / up.z),
                                        -u, OdGeTol(kPlaneTol, kPlaneTol)) ||
                  changed;
        region = pieces;
      }
      if (m_environment.lowerEnabled()) {
        OdArray<OdGiPoint2dArray> pieces;
        // The call stands before the || so that it still runs when the upper plane has already
        // changed the region. In the other order this cut would be skipped.
        changed = odgeCutPolygonsByLine(region, pieces, base + u * (m_environment.lower() / up.z),
                                        u, OdGeTol(kPlaneTol, kPlaneTol)) ||
                  changed;
        region = pieces;
      }
      if (changed)
        m_polygonCut = 1;
      else if (!boundary) {
        // Neither plane touched the face and there is no boundary, so its loops are copied as they
        // are, holes included, and tessellation is avoided.
        copyLoops();
        return;
      }
    }
  }

  // The face's loops and the region in the plane, intersected and tessellated.
  std::vector<std::vector<gpc_vertex>> subjectLoops;
  std::vector<int> subjectHoles;
  for (OdInt32 at = 0; at < size; at += std::abs(face[at]) + 1) {
    std::vector<gpc_vertex> loop;
    for (OdInt32 i = 0; i < std::abs(face[at]); ++i) {
      const OdGePoint2d point = toPlane(face[at + 1 + i]);
      loop.push_back({point.x, point.y});
    }
    subjectLoops.push_back(std::move(loop));
    // The first loop of a face is its outline, and the loops after it are holes.
    subjectHoles.push_back(at == 0 ? 0 : 1);
  }
  std::vector<std::vector<gpc_vertex>> clipLoops;
  for (const OdGiPoint2dArray& contour : region) {
    std::vector<gpc_vertex> loop;
    for (const OdGePoint2d& point : contour)
      loop.push_back({point.x, point.y});
    clipLoops.push_back(std::move(loop));
  }
  // The polygon returned owns nothing: it points into the loops, flags and lists passed in. These
  // must outlive the clip call and must not be resized before it.
  auto polygonOf = [](std::vector<std::vector<gpc_vertex>>& loops, std::vector<int>& holes,
                      std::vector<gpc_vertex_list>& lists) {
    // Fills in missing flags with 0. The clip region passes none, so its contours count as solid,
    // while the subject's flags already have the right length and stay as set.
    holes.resize(loops.size(), 0);
    for (auto& loop : loops)
      lists.push_back({int(loop.size()), loop.data()});
    return gpc_polygon{int(lists.size()), holes.data(), lists.data()};
  };
  std::vector<gpc_vertex_list> subjectLists;
  std::vector<gpc_vertex_list> clipLists;
  std::vector<int> clipHoles;
  const gpc_polygon subject = polygonOf(subjectLoops, subjectHoles, subjectLists);
  const gpc_polygon clip = polygonOf(clipLoops, clipHoles, clipLists);
  gpc_polygon result{};
  gpc_polygon_clip(GPC_INT, &subject, &clip, &result);
  // The clipper allocates the result's contours, and this guard frees them on each way out below,
  // including the early returns.
  struct Free {
    gpc_polygon& polygon;
    ~Free() { gpc_free_polygon(&polygon); }
  } release{result};
  if (result.num_contours <= 0)
    return;
  OdArray<OdGiPoint2dArray> pieces;
  std::vector<bool> holes;
  for (int c = 0; c < result.num_contours; ++c) {
    OdGiPoint2dArray piece;
    for (int k = 0; k < result.contour[c].num_vertices; ++k)
      piece.append(OdGePoint2d(result.contour[c].vertex[k].x, result.contour[c].vertex[k].y));
    pieces.append(piece);
    holes.push_back(result.hole[c] != 0);
  }
  OdGiPoint2dArray points;
  IndexArray triangles;
  // On failure nothing has been added yet, so the face disappears without leaving unused vertices
  // behind.
  if (!odgiTessellateContours(pieces, holes, kPlaneTol, points, triangles))
    return;
  // Triangle indices count from 0 within points, so they are shifted by the number of vertices
  // before the append: with 12 present, local index 2 becomes 14. Taking the length after the
  // append would make them point past the end.
  const OdInt32 offset = OdInt32(vertices.length());
  // The triangles come in groups of four, a count followed by three indices. The count is skipped
  // and written anew as 3.
  for (OdUInt32 i = 0; i < triangles.length(); i += 4) {
    faceList.append(3);
    for (OdUInt32 k = 1; k < 4; ++k)
      faceList.append(triangles[i + k] + offset);
  }
  for (const OdGePoint2d& point : points)
    vertices.append(planeToWorld * OdGePoint3d(point.x, point.y, 0.0));
}

// --- triangles of meshes and shells broken down by the simplifier ---

void OdGiOrthoPrismIntersectorImpl::triangleOut(const OdInt32* vertexIndices,
                                                const OdGeVector3d* normal) {
  if (!vertexIndices || !m_pVertices)
    return;
  // All three indices are checked before any vertex is read, so a bad index throws without partial
  // output.
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] < 0 || vertexIndices[i] >= m_numVertices)
      throw OdError(eInvalidIndex);
  const OdGePoint3d corners[3] = {m_pVertices[vertexIndices[0]], m_pVertices[vertexIndices[1]],
                                  m_pVertices[vertexIndices[2]]};
  Contours contours;
  clipPolygon(3, corners, contours);
  // Each contour is sent as a shell of its own with one face, numbered from 0. Four points give
  // the list 4, 0, 1, 2, 3, which is why the size passed is n + 1.
  for (const OdGePoint3dArray& contour : contours) {
    const OdInt32 n = OdInt32(contour.length());
    IndexArray faceList;
    faceList.append(n);
    for (OdInt32 k = 0; k < n; ++k)
      faceList.append(k);
    PlainArray<OdUInt8> hidden;
    // All edges are hidden, not just those made by the cut, so the seams between the triangles of
    // a mesh or a broken-down shell do not show.
    hidden.resize(OdUInt32(n), OdUInt8(kOdGiInvisible));
    OdGiEdgeData edges;
    edges.setVisibility(hidden.asArrayPtr());
    OdGiFaceData faces;
    // One normal is enough because the shell has a single face. The pointer may be null; the face
    // record is then not passed at all.
    faces.setNormals(normal);
    OdGiVertexData vertices;
    PlainArray<OdGeVector3d> normals;
    PlainArray<OdCmPackedColor> colors;
    if (m_pVertexData) {
      for (const OdGePoint3d& point : contour) {
        int corner = -1;
        // A point on a corner copies that corner's data, with the first match winning; other
        // points are interpolated over the whole source triangle. Either way one entry is added
        // per point, which keeps the arrays parallel to the contour.
        for (int i = 0; i < 3 && corner < 0; ++i)
          if (point.isEqualTo(corners[i]))
            corner = i;
        if (corner >= 0) {
          if (m_pVertexData->normals())
            normals.append(m_pVertexData->normals()[vertexIndices[corner]]);
          if (m_pVertexData->trueColors())
            colors.append(m_pVertexData->trueColors()[vertexIndices[corner]]);
        } else {
          interpolateVertexData(point, normals, colors, *m_pVertexData, m_pVertices, vertexIndices,
                                3);
        }
      }
      vertices.setNormals(dataOrNull(normals));
      vertices.setTrueColors(dataOrNull(colors));
    }
    destGeometry().shellProc(n, contour.asArrayPtr(), n + 1, faceList.asArrayPtr(), &edges,
                             normal ? &faces : nullptr, m_pVertexData ? &vertices : nullptr);
  }
}
