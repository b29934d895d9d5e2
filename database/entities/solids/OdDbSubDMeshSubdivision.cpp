/*
 * Refines a polygon mesh into quads by computing a new point for each face, edge and vertex and
 * joining them, with creased and boundary edges kept sharper. A step checks the face list, pairs
 * the sides of neighbouring faces into a half-edge table, and then builds points, quads and edges
 * from that table. A half-edge is named by the position of its start vertex in the face list, so
 * the table's arrays run parallel to the list. Repeated refinement feeds each step's result into
 * the next, while the per-face values are handed from parent face to quads in place.
 */
#include "database/entities/solids/OdDbSubDMeshSubdivision.h"

#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// A face of the list: where its vertex indices start and how many there are.
struct Face {
  int first;
  int count;
};

// Entries are indexed by face-list position; those at the count positions keep their initial
// values. A twin or adjacentFace of -1 marks a boundary side, and an edgeNumber of 0 an edge
// absent from the edge list.
struct HalfEdges {
  std::vector<int> twin;
  std::vector<int> adjacentFace;
  std::vector<double> crease;
  std::vector<int> edgeNumber;
  std::vector<int> edgePoint;
  std::vector<int> faceOf;
};

// The faces of the list; every count positive and inside the list, every index a vertex.
std::vector<Face> checkedFaces(const OdArray<OdInt32>& faces, unsigned vertexCount) {
  std::vector<Face> result;
  const int length = static_cast<int>(faces.length());
  int position = 0;
  while (position < length) {
    const int count = faces[position];
    // The room left is found by subtraction, so a huge count cannot overflow the sum of position
    // and count.
    if (count <= 0 || count > length - position - 1)
      throw OdError(eInvalidInput);
    for (int i = 1; i <= count; ++i) {
      const OdInt32 index = faces[position + i];
      if (index < 0 || static_cast<unsigned>(index) >= vertexCount)
        throw OdError(eInvalidInput);
    }
    // The list 4 0 1 2 3 gives first 1 and count 4, and the walk ends at position 5.
    result.push_back({position + 1, count});
    position += count + 1;
  }
  if (result.empty())
    throw OdError(eInvalidInput);
  return result;
}

// The half-edge after h in its face.
int nextInFace(const Face& face, int h) {
  return h + 1 < face.first + face.count ? h + 1 : face.first;
}

int previousInFace(const Face& face, int h) {
  return h > face.first ? h - 1 : face.first + face.count - 1;
}

// The half-edge from a to b in the faces from `firstFace` on, or -1.
int oddbFindHalfEdge(const OdArray<OdInt32>& list, const std::vector<Face>& faces,
                     std::size_t firstFace, int a, int b) {
  // The search is directed: it finds a to b, not b to a. Neighbouring faces must therefore run
  // along their common side in opposite directions to be paired.
  for (std::size_t f = firstFace; f < faces.size(); ++f) {
    const Face& face = faces[f];
    for (int h = face.first; h < face.first + face.count; ++h)
      if (list[h] == a && list[nextInFace(face, h)] == b)
        return h;
  }
  return -1;
}

// The position of the edge {a, b} in the edge list, or -1.
int oddbFindEdgeCrease(const OdSubDEdgeData& edges, int a, int b) {
  const unsigned count = edges.vertexPairs.length() / 2;
  for (unsigned i = 0; i < count; ++i) {
    const int p = edges.vertexPairs[2 * i];
    const int q = edges.vertexPairs[2 * i + 1];
    if ((p == a && q == b) || (p == b && q == a))
      return static_cast<int>(i);
  }
  return -1;
}

double creaseOf(const OdSubDEdgeData& edges, int position) {
  // The cast turns a negative position into a huge one, so it reads as crease 0, as does an edge
  // whose crease entry is absent.
  return static_cast<unsigned>(position) < edges.creases.length() ? edges.creases[position] : 0.0;
}

HalfEdges oddbBuildHalfEdges(const OdArray<OdInt32>& list, const std::vector<Face>& faces,
                             const OdSubDEdgeData& edges) {
  const std::size_t size = list.length();
  HalfEdges table{std::vector<int>(size, -1),     std::vector<int>(size, -1),
                  std::vector<double>(size, 0.0), std::vector<int>(size, 0),
                  std::vector<int>(size, -1),     std::vector<int>(size, -1)};
  // Filled for all faces beforehand, because the pairing below reads the face of a twin that lies
  // in a later face.
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (int h = faces[f].first; h < faces[f].first + faces[f].count; ++h)
      table.faceOf[h] = static_cast<int>(f);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    for (int h = face.first; h < face.first + face.count; ++h) {
      // Already filled in from the twin's side by an earlier face.
      if (table.twin[h] != -1)
        continue;
      const int a = list[h];
      const int b = list[nextInFace(face, h)];
      // Later faces are enough, since an earlier one would have found this side when its own turn
      // came.
      const int t = oddbFindHalfEdge(list, faces, f + 1, b, a);
      const int edge = oddbFindEdgeCrease(edges, a, b);
      table.crease[h] = edge >= 0 ? creaseOf(edges, edge) : 0.0;
      if (edge >= 0)
        table.edgeNumber[h] = edge + 1;
      if (t >= 0) {
        table.twin[h] = t;
        table.twin[t] = h;
        table.adjacentFace[h] = table.faceOf[t];
        table.adjacentFace[t] = static_cast<int>(f);
        // Both halves must agree on the crease, as later steps read it from whichever half they
        // meet.
        table.crease[t] = table.crease[h];
        if (edge >= 0)
          table.edgeNumber[t] = table.edgeNumber[h];
      }
    }
  }
  return table;
}

} // namespace

void oddbSubdivideOnce(const OdArray<OdGePoint3d>& vertices, const OdArray<OdInt32>& list,
                       const OdSubDEdgeData& edges, OdArray<OdGePoint3d>& outVertices,
                       OdArray<OdInt32>& outFaces, OdSubDEdgeData& outEdges,
                       OdSubDFaceData& faceData) {
  const std::vector<Face> faces = checkedFaces(list, vertices.length());
  const HalfEdges table = oddbBuildHalfEdges(list, faces, edges);
  const int nV = static_cast<int>(vertices.length());
  const int nF = static_cast<int>(faces.size());

  // Crease counts.
  std::vector<int> creaseCount(nV, 0);
  const unsigned edgeCount = edges.vertexPairs.length() / 2;
  for (unsigned i = 0; i < edgeCount; ++i) {
    // Only interior edges with a nonzero crease count towards a vertex; boundary sides are tallied
    // apart, in boundaryCount.
    if (creaseOf(edges, static_cast<int>(i)) == 0.0)
      continue;
    const int a = edges.vertexPairs[2 * i];
    const int b = edges.vertexPairs[2 * i + 1];
    const int h = oddbFindHalfEdge(list, faces, 0, a, b);
    if (h >= 0 && table.twin[h] >= 0 && a >= 0 && a < nV && b >= 0 && b < nV) {
      ++creaseCount[a];
      ++creaseCount[b];
    }
  }

  // Face points.
  std::vector<OdGePoint3d> facePoints(nF);
  for (int f = 0; f < nF; ++f) {
    OdGeVector3d sum;
    for (int h = faces[f].first; h < faces[f].first + faces[f].count; ++h)
      sum += vertices[list[h]].asVector();
    facePoints[f] = OdGePoint3d::kOrigin + sum / faces[f].count;
  }

  // Edge points.
  std::vector<int> edgePoint = table.edgePoint;
  std::vector<OdGePoint3d> edgePoints;
  for (int f = 0; f < nF; ++f) {
    const Face& face = faces[f];
    for (int h = face.first; h < face.first + face.count; ++h) {
      if (edgePoint[h] != -1)
        continue;
      const OdGeVector3d a = vertices[list[h]].asVector();
      const OdGeVector3d b = vertices[list[nextInFace(face, h)]].asVector();
      OdGePoint3d point;
      // A smooth interior edge averages its two ends and the two face points beside it. A crease
      // or a boundary takes the plain midpoint, so the faces beside it do not pull it.
      if (table.crease[h] == 0.0 && table.adjacentFace[h] >= 0)
        point = OdGePoint3d::kOrigin +
                (a + b + facePoints[f].asVector() + facePoints[table.adjacentFace[h]].asVector()) *
                    0.25;
      else
        point = OdGePoint3d::kOrigin + (a + b) * 0.5;
      edgePoint[h] = static_cast<int>(edgePoints.size());
      // Both halves share one point; a second one would split the surface along the edge.
      if (table.twin[h] >= 0)
        edgePoint[table.twin[h]] = edgePoint[h];
      edgePoints.push_back(point);
    }
  }

  // Vertex points.
  std::vector<int> valence(nV, 0), boundaryCount(nV, 0);
  std::vector<OdGeVector3d> sum(nV), boundarySum(nV);
  for (int f = 0; f < nF; ++f) {
    const Face& face = faces[f];
    for (int h = face.first; h < face.first + face.count; ++h) {
      const int v = list[h];
      const int w = list[nextInFace(face, h)];
      // With two creases the vertex follows the crease line, so only the neighbours along creases
      // are summed.
      if (creaseCount[v] == 2 && table.crease[h] != 0.0) {
        sum[v] += vertices[w].asVector();
      } else if (creaseCount[v] < 2) {
        ++valence[v];
        sum[v] += vertices[w].asVector() + facePoints[f].asVector();
        // Valence counts outgoing sides, and a boundary edge that arrives at the vertex has none
        // there, so it is added here.
        if (table.adjacentFace[previousInFace(face, h)] < 0)
          ++valence[v];
      }
      if (table.twin[h] == -1) {
        ++boundaryCount[v];
        ++boundaryCount[w];
        boundarySum[v] += vertices[w].asVector();
        boundarySum[w] += vertices[v].asVector();
      }
    }
  }
  std::vector<OdGePoint3d> vertexPoints(nV);
  for (int v = 0; v < nV; ++v) {
    const OdGeVector3d V = vertices[v].asVector();
    const int c = creaseCount[v];
    const int k = boundaryCount[v];
    const double n = valence[v];
    OdGeVector3d moved = V;
    // In the smooth case the weights sum to 1: for n = 3 the vertex has 1/3 and its three
    // neighbours and three face points 1/9 each. On a crease or boundary line the vertex has 3/4
    // and its two neighbours 1/8 each. A vertex that fits no case stays put, such as one with
    // three creases or the corner of a single boundary face.
    if (c <= 1 && k == 0 && n > 0)
      moved = V * ((n - 2) / n) + sum[v] / (n * n);
    else if (c == 2 && k == 0)
      moved = V * 0.75 + sum[v] * 0.125;
    else if (c == 0 && k == 2 && n > 2)
      moved = V * 0.75 + boundarySum[v] * 0.125;
    vertexPoints[v] = OdGePoint3d::kOrigin + moved;
  }

  // Output.
  OdArray<OdGePoint3d> points;
  // The order fixes the indices used below: old vertices keep theirs, face point f is nV + f, and
  // edge point e is nV + nF + e.
  points.setCapacity(static_cast<unsigned>(nV + nF + static_cast<int>(edgePoints.size())));
  for (const OdGePoint3d& p : vertexPoints)
    points.append(p);
  for (const OdGePoint3d& p : facePoints)
    points.append(p);
  for (const OdGePoint3d& p : edgePoints)
    points.append(p);

  OdArray<OdInt32> quads;
  OdSubDEdgeData newEdges;
  // A positive crease loses 1 with each step, so 2 is sharp for two steps and then smooth. A
  // negative one is passed on unchanged and stays sharp.
  const auto addEdge = [&](int a, int b, int h) {
    const double crease = table.crease[h];
    newEdges.vertexPairs.append(a);
    newEdges.vertexPairs.append(b);
    newEdges.creases.append(crease > 0.0 ? crease - 1.0 : crease);
    newEdges.numbers.append(table.edgeNumber[h]);
  };
  for (int i = 0; i < 4; ++i) {
    if (!faceData.values[i].isEmpty()) {
      faceData.count = faceData.values[i].length();
      break;
    }
  }
  // The quads' values are appended behind those of the parents, which are still being read, and
  // the parents are cut off at the end.
  const unsigned parentCount = faceData.count;
  unsigned quadNumber = parentCount;
  const int base = nV + nF;
  for (int f = 0; f < nF; ++f) {
    const Face& face = faces[f];
    for (int h = face.first; h < face.first + face.count; ++h) {
      const int g = nextInFace(face, h);
      const int corner = list[g];
      // Each side yields one quad around its end vertex. A lone face 0 1 2 3 has nV + nF = 5, and
      // its first quad is 5 1 6 4.
      quads.append(4);
      quads.append(base + edgePoint[h]);
      quads.append(corner);
      quads.append(base + edgePoint[g]);
      quads.append(nV + f);
      // A paired edge gets its second half from the twin's pass. A boundary edge has no twin, so
      // both halves are added from this face.
      if (table.twin[h] == -1 && (table.crease[h] != 0.0 || table.edgeNumber[h] != 0))
        addEdge(base + edgePoint[h], corner, h);
      if (table.crease[g] != 0.0 || table.edgeNumber[g] != 0)
        addEdge(corner, base + edgePoint[g], g);
      for (int i = 0; i < 4; ++i) {
        OdArray<OdUInt64>& values = faceData.values[i];
        if (values.isEmpty())
          continue;
        if (values.length() <= quadNumber)
          values.resize(quadNumber + 1, faceData.defaults[i]);
        values[quadNumber] =
            static_cast<unsigned>(f) < parentCount ? values[f] : faceData.defaults[i];
      }
      ++quadNumber;
    }
  }
  for (int i = 0; i < 4; ++i)
    if (!faceData.values[i].isEmpty() && parentCount != 0)
      faceData.values[i].removeSubArray(0, parentCount - 1);
  faceData.count = 0;

  // Assigned last, after everything has been read from the inputs.
  outVertices = points;
  outFaces = quads;
  outEdges = newEdges;
}

bool oddbSubdivideMesh(const OdArray<OdGePoint3d>& vertices, const OdArray<OdInt32>& faces,
                       const OdSubDEdgeData& edges, OdArray<OdGePoint3d>& outVertices,
                       OdArray<OdInt32>& outFaces, OdSubDEdgeData& outEdges,
                       OdSubDFaceData& faceData, OdUInt8 level) {
  if (level < 1 || level > 4)
    return true;
  try {
    OdArray<OdGePoint3d> stepVertices = vertices;
    OdArray<OdInt32> stepFaces = faces;
    OdSubDEdgeData stepEdges = edges;
    // Each step turns a quad into four, so four levels make 256 quads of one.
    for (OdUInt8 step = 0; step < level; ++step) {
      oddbSubdivideOnce(stepVertices, stepFaces, stepEdges, outVertices, outFaces, outEdges,
                        faceData);
      stepVertices = outVertices;
      stepFaces = outFaces;
      stepEdges = outEdges;
    }
  } catch (const OdError&) {
    // Only OdError becomes false; other exceptions pass through to the caller.
    return false;
  }
  return true;
}
