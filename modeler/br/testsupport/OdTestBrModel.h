#pragma once
// An in-memory solid model for tests of the brep handles, traversers and renderer: records that
// implement the topology interfaces, with builders of small solids. Faces point out of the solid
// and loops run counter-clockwise about the face normal. Markers are the 1-based positions in the
// model's face, edge and vertex lists, numbered as the pieces are added.

#include "modeler/acis/brep/OdIBrEntity.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"

#include <memory>
#include <optional>
#include <vector>

namespace brtest {

class Model;
class Face;
struct PlanarFace;
class Loop;
class Coedge;
class Edge;

class Vertex : public OdIBrVertex {
public:
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  // ACIS::ABException 2 when the vertex has no point.
  void getPoint(OdGePoint3d& point) const override;
  OdIBrEdge* nextEdgeAtVertex(OdIBrEdge*, OdIBrEdge*&) override { return nullptr; }
  OdIBrLoop* nextLoopAtVertex(OdIBrLoop*, OdIBrLoop*&) override { return nullptr; }
  bool getParamPoint(OdIBrLoop*, OdGePoint2d&) const override { return false; }

  std::optional<OdGePoint3d> m_point;
  OdInt32 m_marker = 0;
};

class Edge : public OdIBrEdge {
public:
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  OdIBrVertex* getVertex1() const override { return m_v1; }
  OdIBrVertex* getVertex2() const override { return m_v2; }
  OdInt32 getCurveType() const override { return m_curveType; }
  OdResult getCurveStatus(OdGeCurve3d*& curve) const override;
  OdGeCurve3d* getCurve() const override;
  bool getCurveAsNurb(OdGeNurbCurve3d&) const override { return false; }
  bool getOrientToCurve() const override { return m_orientToCurve; }
  OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  bool hasColor(OdUInt32 kinds) const override;
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;

  Vertex* m_v1 = nullptr;
  Vertex* m_v2 = nullptr;
  std::unique_ptr<OdGeCurve3d> m_curve; // in the curve's own direction
  OdInt32 m_curveType = 56;
  bool m_orientToCurve = true;
  Coedge* m_coedge = nullptr;
  std::optional<OdUInt32> m_trueColor;
  std::optional<OdUInt16> m_colorIndex;
  OdInt32 m_marker = 0;
};

class Coedge : public OdIBrCoedge {
public:
  OdIBrEdge* getEdge() const override { return m_edge; }
  OdIBrLoop* getLoop() const override;
  OdIBrCoedge* nextPartner(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  Vertex* startVertex() const;

  Edge* m_edge = nullptr;
  Loop* m_loop = nullptr;
  Coedge* m_next = nullptr;    // ring of the loop
  Coedge* m_partner = nullptr; // ring around the edge; null when alone
  bool m_forward = true;
  std::unique_ptr<OdGeNurbCurve2d> m_pcurve;
};

class Loop : public OdIBrLoop {
public:
  OdIBrFace* getFace() const override;
  OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) override;
  OdIBrCoedge* coedgeOfEdge(OdIBrEdge* edge) const override;
  OdGeCurve2d* getPcurve(OdIBrEdge* edge) const override;
  bool getPcurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve2d& curve) const override;
  OdGeCurve3d* getOrientedCurve(OdIBrEdge* edge) const override;
  bool getOrientedCurveAsNurb(OdIBrEdge*, OdGeNurbCurve3d&) const override { return false; }
  bool isCoedgeForward(OdIBrCoedge* coedge) const override;
  OdInt32 reservedQuery() const override { return 0; }

  Face* m_face = nullptr;
  Coedge* m_first = nullptr;
  Loop* m_next = nullptr;
};

class Shell;

class Face : public OdIBrFace {
public:
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  bool getSurfaceAsNurb(OdGeNurbSurface& surface) const override;
  // ACIS::ABException 6 when the face has no surface.
  OdGeSurface* getSurface() const override;
  bool getSurfaceType(OdInt32& kind) const override;
  bool getOrientToSurface() const override { return m_orientToSurface; }
  OdIBrShell* getShell() const override;
  OdIBrLoop* nextLoop(OdIBrLoop* start, OdIBrLoop*& current) override;
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;
  bool getMaterial(OdUInt64& materialId) const override;
  bool getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                         OdUInt8& autoTransform) const override;
  bool reservedQuery() const override { return false; }

  struct Mapper {
    OdGeMatrix3d transform;
    OdUInt8 projection = 1;
    OdUInt8 tiling = 1;
    OdUInt8 autoTransform = 1;
  };

  std::unique_ptr<OdGeSurface> m_surface;
  bool m_orientToSurface = true;
  Shell* m_shell = nullptr;
  Loop* m_first = nullptr;
  Face* m_next = nullptr;
  std::optional<OdUInt32> m_trueColor;
  std::optional<OdUInt16> m_colorIndex;
  std::optional<OdUInt64> m_material;
  std::optional<Mapper> m_mapper;
  OdInt32 m_marker = 0;
};

class Complex;

class Shell : public OdIBrShell {
public:
  OdIBrComplex* getComplex() const override;
  OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) override;

  Complex* m_complex = nullptr;
  Face* m_first = nullptr;
  Shell* m_next = nullptr;
};

class Complex : public OdIBrComplex {
public:
  OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) override;

  Shell* m_first = nullptr;
};

class Body : public OdIBrBrep {
public:
  bool getTransformation(OdGeMatrix3d& matrix) const override;

  std::optional<OdGeMatrix3d> m_transform;
};

// One solid-model file with one body. Builders append a complex of one shell (or, for the wire,
// a bare edge) and number the new faces, edges and vertices after those already there.
class Model : public OdIBrFile {
public:
  Model();
  ~Model() override;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  OdIBrComplex* nextLump(OdIBrComplex* start, OdIBrComplex*& current) override;
  OdIBrEdge* nextEdge(OdIBrEdge* start, OdIBrEdge*& current) override;
  OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) override;
  OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) override;
  OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) override;
  OdIBrBrep* nextBody(OdIBrBrep* start, OdIBrBrep*& current) override;
  OdIBrEntity* entityByListIndex(OdInt32 kind, OdInt32 number) const override;

  // An axis-aligned box from `origin` with the sides: faces bottom, top, front (y min), right
  // (x max), back, left; 12 line edges; 8 vertices (bottom ring then top ring, counter-clockwise
  // from the origin). Every face one loop of four coedges. The top face is built reversed against
  // its surface (normal -z, orientation false).
  void addBox(const OdGePoint3d& origin = OdGePoint3d(0.0, 0.0, 0.0), double sizeX = 1.0,
              double sizeY = 1.0, double sizeZ = 1.0);
  // A 3 × 3 × 1 box from `origin` with a 1 × 1 square hole through its middle along z: bottom
  // and top have an outer loop and a hole loop; then the four outer sides and the four walls of
  // the hole (facing into it); 24 line edges, 16 vertices.
  void addBoxWithHole(const OdGePoint3d& origin = OdGePoint3d(0.0, 0.0, 0.0));
  // A cylinder about z from `base`: bottom cap, top cap, side; two closed circle edges (bottom,
  // top), each with one vertex. The side has two loops of one coedge each.
  void addCylinder(const OdGePoint3d& base, double radius, double height);
  // A sphere: one face without loops, no edges.
  void addSphere(const OdGePoint3d& center, double radius);
  // A cone about z with its base circle at `base` and its apex above: base cap and side; the
  // side's second loop is the apex: one coedge on an edge without curve whose two vertices are
  // the apex vertex.
  void addCone(const OdGePoint3d& base, double radius, double height);
  // A torus: one face without loops.
  void addTorus(const OdGePoint3d& center, double majorRadius, double minorRadius);
  // A flat bilinear NURBS patch over [0, size]² at z = 0, u along x, v along y: one loop of
  // four degree-1 NURBS edges whose coedges carry their parameter curves.
  void addNurbsPatch(double size);
  // An edge between two points in no loop (a wire); a line.
  Edge* addWireEdge(const OdGePoint3d& start, const OdGePoint3d& end);

  void setTransform(const OdGeMatrix3d& matrix) { m_body.m_transform = matrix; }

  std::vector<Face*> m_faces;
  std::vector<Edge*> m_edges;
  std::vector<Vertex*> m_vertices;
  std::vector<Complex*> m_complexes;
  Body m_body;

  // Records owned by the model; Vertex, Edge and Face are also listed above.
  template <class T>
  T* make() {
    auto* made = new T();
    m_owned.emplace_back(made);
    return made;
  }
  Vertex* makeVertex(const OdGePoint3d& point);
  Edge* makeEdge(Vertex* v1, Vertex* v2, OdGeCurve3d* curve, OdInt32 curveType);
  Face* makeFace(Shell* shell, OdGeSurface* surface, bool orientToSurface);
  // A loop on the face from coedges (edge, forward) in order; the coedges join their edges'
  // partner rings.
  Loop* makeLoop(Face* face, const std::vector<std::pair<Edge*, bool>>& coedges);
  Shell* makeShell();

private:
  void addPlanarFaces(const std::vector<OdGePoint3d>& points, const std::vector<PlanarFace>& faces);

  std::vector<std::unique_ptr<OdIBrEntity>> m_owned;
};

// A handle of class H on a record of the model (no path).
template <class H>
H handleOn(OdIBrEntity* imp) {
  H handle;
  handle.setImplementation(imp);
  return handle;
}

} // namespace brtest
