#pragma once
// The edge samples shared by all faces of one tessellation pass: every edge of a brep sampled
// once in 3D into the pass's vertex list, with the parameters of each sample on every face that
// uses the edge, refined to the faces' grids and split at seams alike for all of them, so that
// neighbouring faces meet exactly at their common edges. Loops of a single vertex are kept apart.

#include "runtime/OdTypes.h"

#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"

#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/containers/OdArray.h"

#include <array>
#include <map>
#include <memory>

class OdBrBrep;
class OdGeCurve3d;
class wrFaceTable;
class wrMeshVertices;
struct wrFaceEntry;
struct wrIsolineOptions;
struct wrRenderParams;

// One face loop's use of an edge: the samples' parameters on the loop's face.
struct wrEdgeUse {
  const wrFaceEntry* face = nullptr;
  // One element per sample; (+∞, +∞) until computed.
  OdGePoint2dArray uv;
  // The edge's parameter curve on this face, or null; shared by copies of the use.
  std::shared_ptr<OdGeNurbCurve2d> paramCurve;
  // Subtracted from a curve parameter before it is evaluated on paramCurve.
  double paramOffset = 0.0;
  // On this edge inside the face's loop.
  OdBrLoopEdgeTraverser coedge;

  bool isSameCoedge(const OdBrLoopEdgeTraverser& other) const { return coedge.isEqualTo(other); }
};

struct wrEdgeEntry {
  double period = 0.0;
  // Per sample, in increasing curve parameter: the index in the vertex list, the parameter.
  OdArray<OdInt32> vertexIndices;
  OdArray<double> params;
  bool isNurbs = false;
  // Empty for an edge without a 3D curve.
  OdBrEdge edge;
  OdArray<wrEdgeUse> uses;
};

struct wrVertexLoopFace {
  const wrFaceEntry* face = nullptr;
  OdGePoint2dArray uv;
  OdBrLoop loop;

  bool isSameLoop(const OdBrLoop& other) const { return loop.isEqualTo(other); }
};

// A loop made of a single vertex.
struct wrVertexLoop {
  OdArray<OdInt32> vertexIndices;
  OdBrLoop loop;
  OdArray<wrVertexLoopFace> faces;
};

// The single-vertex loops of a brep.
class wrLoopVertexTable : public OdArray<wrVertexLoop> {
public:
  // The first record from `start` on whose loop equals the given one; false for an empty table
  // or no match; OdError_InvalidIndex for a start beyond the table.
  bool find(const OdBrLoop& loop, OdUInt32 start, OdUInt32& index) const;
};

class wrEdgeTable {
public:
  // The largest sample index the walk over one edge reaches before the build fails.
  static constexpr OdUInt32 kWalkLimit = 100000;

  explicit wrEdgeTable(wrMeshVertices* vertices);
  ~wrEdgeTable();
  wrEdgeTable(const wrEdgeTable&) = delete;
  wrEdgeTable& operator=(const wrEdgeTable&) = delete;

  // Samples every loop of every face; false when one edge failed.
  bool build(const OdBrBrep& brep, const wrFaceTable* faces, const wrRenderParams* params,
             const wrIsolineOptions* options);
  // The first entry from `start` on whose edge equals the given one.
  bool findEdge(const OdBrEdge& edge, OdUInt32& index, OdUInt32 start = 0) const;

  const OdArray<wrEdgeEntry>& entries() const { return m_entries; }
  const wrLoopVertexTable& vertexLoops() const { return m_vertexLoops; }
  wrMeshVertices* vertices() const { return m_vertices; }
  // True when a face, loop, coedge or partner walk of the last build circled short of its start
  // (damaged topology); what lies past the break has no samples.
  bool walkCut() const { return m_walkCut; }

private:
  class Sampler;

  void addVertexLoop(const OdBrLoop& loop);
  // Makes the end samples of the entry the vertices' own, shared with every edge ending there.
  void shareEndSamples(wrEdgeEntry& entry, const OdBrEdge& edge);
  bool sampleLoopEdges(OdBrLoopEdgeTraverser& loopEdges, const wrRenderParams* params,
                       const wrIsolineOptions* options);
  bool allFacesFlat(const OdBrEdge& edge, const wrIsolineOptions* options) const;
  void sampleCurve(wrEdgeEntry& entry, const OdGeCurve3d& curve, double t0, double t1,
                   const wrRenderParams* params, const wrIsolineOptions* options);
  const wrFaceEntry* faceEntry(const OdBrFace& face) const;

  OdArray<wrEdgeEntry> m_entries;
  OdGeNurbCurve2d m_scratchCurve;
  wrLoopVertexTable m_vertexLoops;
  // The vertex-list index of each brep vertex point, shared by the edges ending there.
  std::map<std::array<double, 3>, OdInt32> m_vertexSamples;
  const wrFaceTable* m_faces = nullptr;
  wrMeshVertices* m_vertices = nullptr;
  bool m_walkCut = false;
};
