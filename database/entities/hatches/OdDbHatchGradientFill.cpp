// The colouring of a gradient hatch's fill shell: a colour per vertex, and the triangles split
// where blending the corner colours would differ visibly from the gradient.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Gives each vertex of a hatch's fill shell its gradient colour, then splits triangles until
// blending the corners comes close enough or a limit is reached. evaluateGradient works out shape,
// box and end colours and runs GradientRefiner, where colourVertices has to come before refine,
// since splitting reads corner colours by vertex index. refine feeds triangles through process,
// which keeps, drops or divides one at a time and stacks the pieces. Midpoints are remembered per
// edge, so neighbours share them and a last pass can close gaps along edges split from one side
// only.
struct WorkTriangle {
  OdInt32 corner[3];
  OdUInt8 flag[3];
};

// Weighted squared difference of two packed colours (11 blue, 30 red, 59 green).
OdInt64 colourDistance(OdUInt32 a, OdUInt32 b) {
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte takes no part.
  // The weights add up to 100, so two greys that differ by 6 are 3600 apart.
  const OdInt64 dr = OdInt64((a >> 16) & 0xFF) - OdInt64((b >> 16) & 0xFF);
  const OdInt64 dg = OdInt64((a >> 8) & 0xFF) - OdInt64((b >> 8) & 0xFF);
  const OdInt64 db = OdInt64(a & 0xFF) - OdInt64(b & 0xFF);
  return 11 * db * db + 30 * dr * dr + 59 * dg * dg;
}

// Per-channel average, halves rounded down.
OdUInt32 averageColour(OdUInt32 a, OdUInt32 b) {
  OdUInt32 result = a & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    result |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return result;
}

OdGePoint2d flat(const OdGePoint3d& point) {
  return OdGePoint2d(point.x, point.y);
}

// The box of the gradient: the vertices' extents, turned about its centre by the angle for the
// shapes that have a direction.
OdGeExtents2d gradientBox(const OdGePoint3dArray& vertices, int shape, double angle) {
  OdGeExtents2d box;
  for (const OdGePoint3d& vertex : vertices)
    box.addPoint(flat(vertex));
  // Shapes 1 and 2 ignore the angle and keep the plain extents.
  if (shape < 3 || std::fabs(angle) <= 1e-10)
    return box;
  const OdGePoint2d lo = box.minPoint();
  const OdGePoint2d hi = box.maxPoint();
  const OdGePoint2d centre((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  OdGeExtents2d turned;
  // The result is the upright box around the turned corners: a box of 4 by 2 turned a quarter
  // becomes 2 by 4 about the same centre.
  const OdGePoint2d corners[4] = {lo, OdGePoint2d(hi.x, lo.y), hi, OdGePoint2d(lo.x, hi.y)};
  for (const OdGePoint2d& corner : corners) {
    const OdGeVector2d d = corner - centre;
    turned.addPoint(OdGePoint2d(centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c));
  }
  return turned;
}

// Vertices and their colours grow in step inside the caller's shell, while new faces and edge
// flags are gathered apart and replace the shell's at the end of refine.
class GradientRefiner {
public:
  GradientRefiner(const OdDbHatchImpl* hatch, OdDbHatchImpl::FillShell& shell,
                  const OdGeExtents2d& box, int shape, bool inverted, const OdUInt8 (&first)[3],
                  const OdUInt8 (&second)[3], OdUInt32 budget, OdUInt32 limit)
      : m_hatch(hatch), m_shell(shell), m_box(box), m_shape(shape), m_inverted(inverted),
        m_first(first), m_second(second), m_budget(budget), m_limit(limit) {}

  OdUInt32 colourAt(const OdGePoint2d& point) const {
    const double t = oddbHatchGradientParameter(m_hatch, m_box.minPoint(), m_box.maxPoint(), point,
                                                m_shape, m_inverted);
    OdCmPackedColor colour;
    oddbInterpolateGradientColor(t, m_first, m_second, colour);
    return colour.color();
  }

  void colourVertices() {
    const OdUInt32 count = m_shell.vertices.length();
    OdArray<OdCmPackedColor, OdMemoryAllocator<OdCmPackedColor>> colours(
        count > m_budget ? count : m_budget, int(m_budget ? m_budget : 8));
    for (OdUInt32 i = 0; i < count; ++i)
      colours.append(OdCmPackedColor(colourAt(flat(m_shell.vertices[i]))));
    m_shell.vertexColors = colours;
  }

  void refine() {
    const OdGeIntArray oldFaces = m_shell.faceList;
    const auto oldFlags = m_shell.edgeVisibility;
    std::vector<WorkTriangle> remaining;
    // A face takes four entries, the corner count and three indices, with three edge flags beside
    // it. An incomplete record at the end is left out.
    for (OdUInt32 at = 0, edge = 0; at + 3 < oldFaces.length(); at += 4, edge += 3) {
      WorkTriangle triangle{};
      for (int k = 0; k < 3; ++k) {
        triangle.corner[k] = oldFaces[at + 1 + k];
        // An edge without a stored flag counts as visible.
        triangle.flag[k] = edge + k < oldFlags.length() ? oldFlags[edge + k] : OdUInt8(1);
      }
      remaining.push_back(triangle);
    }
    const int grow = int(m_budget ? m_budget : 8);
    m_faces = OdGeIntArray(m_budget, grow);
    m_flags = decltype(m_flags)(m_budget, grow);
    m_stack.reserve(m_budget);
    // Pieces on the stack go before the next original triangle, so one triangle is refined to the
    // end before another starts and the stack stays short.
    while (!m_stack.empty() || !remaining.empty()) {
      std::vector<WorkTriangle>& source = m_stack.empty() ? remaining : m_stack;
      // Copied, not referenced: process pushes onto m_stack, which may move its elements.
      const WorkTriangle triangle = source.back();
      source.pop_back();
      process(triangle, remaining.size());
    }
    // Possible only now, when no more edges will be split and m_midpoints is complete.
    closeSplitEdges();
    m_shell.faceList = m_faces;
    m_shell.edgeVisibility = m_flags;
  }

private:
  OdGePoint2d point(OdInt32 index) const { return flat(m_shell.vertices[OdUInt32(index)]); }
  OdUInt32 colour(OdInt32 index) const { return m_shell.vertexColors[OdUInt32(index)].color(); }

  // Position and colour are appended together, so one index serves both arrays.
  OdInt32 addVertex(const OdGePoint2d& at, OdUInt32 colour) {
    m_shell.vertices.append(OdGePoint3d(at.x, at.y, 0.0));
    m_shell.vertexColors.append(OdCmPackedColor(colour));
    return OdInt32(m_shell.vertices.length() - 1);
  }

  // Puts the lower index first, so that edge 7 to 3 and edge 3 to 7 find the same midpoint.
  static std::pair<OdInt32, OdInt32> edgeKey(OdInt32 a, OdInt32 b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  }

  // The midpoint of an edge, one vertex for both triangles that share the edge.
  OdInt32 addMidpoint(OdInt32 a, OdInt32 b) {
    const auto key = edgeKey(a, b);
    if (const auto found = m_midpoints.find(key); found != m_midpoints.end())
      return found->second;
    const OdGePoint2d pa = point(a);
    const OdGePoint2d pb = point(b);
    const OdGePoint2d mid((pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0);
    const OdInt32 made = addVertex(mid, colourAt(mid));
    m_midpoints.emplace(key, made);
    return made;
  }

  // The vertices from a to b along the edge, the midpoints that splits of the edge made included
  // (b itself excluded).
  void appendEdgeChain(OdInt32 a, OdInt32 b, std::vector<OdInt32>& chain) const {
    // Each half of a split edge may itself have been split, hence the recursion. If edge 4 to 9
    // has midpoint 12 and edge 4 to 12 has midpoint 15, the chain from 4 to 9 is 4, 15, 12.
    const auto found = m_midpoints.find(edgeKey(a, b));
    if (found == m_midpoints.end()) {
      chain.push_back(a);
      return;
    }
    appendEdgeChain(a, found->second, chain);
    appendEdgeChain(found->second, b, chain);
  }

  // A triangle one of whose edges a neighbour split keeps that edge whole, and the drawn
  // triangles would meet the neighbour's at a T with a crack between them: such a triangle is
  // fanned about its centroid through every vertex on its edges. Within the density limit.
  void closeSplitEdges() {
    if (m_midpoints.empty())
      return;
    const OdGeIntArray faces = m_faces;
    const auto flags = m_flags;
    m_faces.clear();
    m_flags.clear();
    std::vector<OdInt32> chain;
    std::vector<OdUInt8> chainFlags;
    for (OdUInt32 at = 0, edge = 0; at + 3 < faces.length(); at += 4, edge += 3) {
      const OdInt32 corners[3] = {faces[at + 1], faces[at + 2], faces[at + 3]};
      chain.clear();
      chainFlags.clear();
      for (int k = 0; k < 3; ++k) {
        const std::size_t before = chain.size();
        appendEdgeChain(corners[k], corners[(k + 1) % 3], chain);
        chainFlags.insert(chainFlags.end(), chain.size() - before, flags[edge + k]);
      }
      const std::size_t pending = (faces.length() - at) + chain.size() * 4;
      // Three vertices mean that no edge was split; the triangle is then copied unchanged, as it
      // is when a fan would pass the limit.
      if (chain.size() == 3 || m_faces.length() + pending > m_limit) {
        m_faces.append(3);
        for (int k = 0; k < 3; ++k) {
          m_faces.append(corners[k]);
          m_flags.append(flags[edge + k]);
        }
        continue;
      }
      const OdGePoint2d p[3] = {point(corners[0]), point(corners[1]), point(corners[2])};
      const OdGePoint2d centroid((p[0].x + p[1].x + p[2].x) / 3.0,
                                 (p[0].y + p[1].y + p[2].y) / 3.0);
      const OdInt32 centre = addVertex(centroid, colourAt(centroid));
      // One fan triangle per chain vertex: a single split edge gives four vertices and so four
      // triangles. The side on the old outline keeps its flag, the spokes to the centroid get 0.
      for (std::size_t i = 0; i < chain.size(); ++i) {
        m_faces.append(3);
        m_faces.append(chain[i]);
        m_faces.append(chain[(i + 1) % chain.size()]);
        m_faces.append(centre);
        m_flags.append(chainFlags[i]);
        m_flags.append(0);
        m_flags.append(0);
      }
    }
  }

  void output(const WorkTriangle& triangle) {
    m_faces.append(3);
    for (int k = 0; k < 3; ++k) {
      m_faces.append(triangle.corner[k]);
      m_flags.append(triangle.flag[k]);
    }
  }

  // The flags follow the edges in order: fa for a to b, fb for b to c, fc for c to a.
  void push(OdInt32 a, OdInt32 b, OdInt32 c, OdUInt8 fa, OdUInt8 fb, OdUInt8 fc) {
    m_stack.push_back(WorkTriangle{{a, b, c}, {fa, fb, fc}});
  }

  // A split into `parts` triangles keeps the face list, with everything still waiting, within
  // the density limit. The budget only sizes the arrays: splits stop at the pixel size.
  bool fits(std::size_t parts, std::size_t waiting) const {
    // The triangle being split has already been taken off its list, so it isn't counted. With 10
    // on the stack, 5 waiting and 3 parts, 72 entries are pending.
    const std::size_t pending = (m_stack.size() + waiting + parts) * 4;
    return m_faces.length() + pending <= m_limit;
  }

  // Chooses by the number of edges whose colours blend badly: none writes the triangle out, one
  // halves it, two cut it in three unless the angle between them is obtuse, and the rest give six
  // pieces.
  void process(const WorkTriangle& t, std::size_t waiting) {
    const OdGePoint2d p[3] = {point(t.corner[0]), point(t.corner[1]), point(t.corner[2])};
    bool marked[3] = {};
    int markCount = 0;
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      const OdUInt32 a = colour(t.corner[k]);
      const OdUInt32 b = colour(t.corner[n]);
      const OdGePoint2d mid((p[k].x + p[n].x) / 2.0, (p[k].y + p[n].y) / 2.0);
      // The first test compares the true midpoint colour with the blend, the second catches ends
      // too far apart even if the blend fits. In greys, a midpoint off by 6 (3600) or ends 18
      // apart (32400) mark the edge, while 5 (2500) and 17 (28900) do not.
      marked[k] =
          colourDistance(colourAt(mid), averageColour(a, b)) > 3000 || colourDistance(a, b) > 30000;
      markCount += marked[k] ? 1 : 0;
    }
    const OdGeVector2d e0 = p[1] - p[0];
    const double length0 = e0.length();
    if (length0 < 1e-6)
      return;
    const OdGeVector2d e2 = p[2] - p[0];
    // The cross product over the base length is the triangle's height. A sliver is dropped when it
    // would have to be split; one with no marked edge is still written.
    if (markCount > 0 && std::fabs(e0.x * e2.y - e0.y * e2.x) / length0 <= 1e-6)
      return;
    if (markCount == 0) {
      output(t);
      return;
    }
    const double pixelSize = m_hatch->m_cachedPixelSize;
    if (markCount == 1) {
      const int x = marked[0] ? 0 : marked[1] ? 1 : 2;
      const int y = (x + 1) % 3;
      const int z = (x + 2) % 3;
      if (p[x].distanceTo(p[y]) <= pixelSize || !fits(2, waiting)) {
        output(t);
        return;
      }
      const OdInt32 m = addMidpoint(t.corner[x], t.corner[y]);
      // Both halves keep the corner order of the old triangle. The new edge between m and corner z
      // gets flag 0, and each half of the split edge inherits its flag.
      push(m, t.corner[z], t.corner[x], 0, t.flag[z], t.flag[x]);
      push(m, t.corner[y], t.corner[z], t.flag[x], t.flag[y], 0);
      return;
    }
    if (markCount == 2) {
      // u is the unmarked edge, from B to A; S is the corner between the two marked ones.
      const int u = !marked[0] ? 0 : !marked[1] ? 1 : 2;
      const int ia = (u + 1) % 3; // the edge ia runs from A to S
      const int is = (u + 2) % 3; // the edge is runs from S to B
      const int ib = u;
      const OdGeVector2d toA = p[ia] - p[is];
      const OdGeVector2d toB = p[ib] - p[is];
      // The dot product is negative for an obtuse angle at S; such a triangle goes on to the
      // six-way split.
      if (toA.dotProduct(toB) >= 0.0) {
        if (!fits(3, waiting)) {
          output(t);
          return;
        }
        const OdInt32 a = t.corner[ia];
        const OdInt32 s = t.corner[is];
        const OdInt32 b = t.corner[ib];
        const OdInt32 m1 = addMidpoint(a, s);
        const OdInt32 m2 = addMidpoint(s, b);
        push(a, m1, m2, t.flag[ia], 0, 0);
        push(s, m2, m1, t.flag[is], 0, t.flag[ia]);
        push(b, a, m2, t.flag[u], 0, t.flag[is]);
        return;
      }
    }
    bool small = true;
    for (int k = 0; k < 3; ++k)
      small = small && p[k].distanceTo(p[(k + 1) % 3]) <= pixelSize;
    if (small || !fits(6, waiting)) {
      output(t);
      return;
    }
    // All three edges get a midpoint here, the unmarked one of an obtuse triangle too; with the
    // centroid that makes six triangles, two on each old edge.
    OdInt32 mids[3];
    for (int k = 0; k < 3; ++k)
      mids[k] = addMidpoint(t.corner[k], t.corner[(k + 1) % 3]);
    const OdGePoint2d centroid((p[0].x + p[1].x + p[2].x) / 3.0, (p[0].y + p[1].y + p[2].y) / 3.0);
    const OdInt32 c = addVertex(centroid, colourAt(centroid));
    for (int k = 0; k < 3; ++k) {
      push(t.corner[k], mids[k], c, t.flag[k], 0, 0);
      push(mids[k], t.corner[(k + 1) % 3], c, t.flag[k], 0, 0);
    }
  }

  const OdDbHatchImpl* m_hatch;
  OdDbHatchImpl::FillShell& m_shell;
  OdGeExtents2d m_box;
  int m_shape;
  bool m_inverted;
  // References to the caller's arrays, which must outlive this object.
  const OdUInt8 (&m_first)[3];
  const OdUInt8 (&m_second)[3];
  OdUInt32 m_budget;
  // Counted in face list entries, four to a triangle.
  OdUInt32 m_limit;
  std::vector<WorkTriangle> m_stack;
  std::map<std::pair<OdInt32, OdInt32>, OdInt32> m_midpoints;
  OdGeIntArray m_faces;
  OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> m_flags;
};

// The array with its capacity trimmed to its length.
template <class Array>
void trim(Array& array) {
  Array trimmed(array.length() ? array.length() : 1, 1);
  for (unsigned i = 0; i < array.length(); ++i)
    trimmed.append(array[i]);
  array = trimmed;
}

} // namespace

// Returns true just when the shell is already too dense for the limit, and then leaves it
// uncoloured. A null shell, an unusable gradient and a finished colouring all return false.
bool OdDbHatchImpl::evaluateGradient(OdUInt32 limit) {
  if (m_cachedGeometry.isNull())
    return false;
  FillShell& shell = *m_cachedGeometry;
  bool inverted = false;
  const int shape = gradientShape(inverted);
  // Without a known shape or two colours the fill stays in one colour.
  if (shape < 1 || shape > 5 || m_gradientColors.length() < 2)
    return false;
  // Multiplied in 64 bits so that a long list can't wrap round to a small budget. 1000 triangles
  // take 4000 entries and get a budget of 20000.
  const OdUInt64 budget64 = OdUInt64(shell.faceList.length()) * 5;
  const OdUInt32 budget = budget64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : OdUInt32(budget64);
  if (budget > limit)
    return true;

  OdUInt8 first[3];
  OdUInt8 second[3];
  gradientColorsRgb(first[0], first[1], first[2], second[0], second[1], second[2]);
  const OdGeExtents2d box = gradientBox(shell.vertices, shape, m_angle);
  GradientRefiner refiner(this, shell, box, shape, inverted, first, second, budget, limit);
  refiner.colourVertices();
  // Shape 4 gets colours at its vertices but isn't subdivided.
  if (shape == 4)
    return false;
  refiner.refine();
  trim(shell.vertices);
  trim(shell.faceList);
  trim(shell.edgeVisibility);
  trim(shell.vertexColors);
  return false;
}
