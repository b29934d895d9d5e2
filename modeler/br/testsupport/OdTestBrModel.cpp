/*
 * Builds small solids in memory and lets callers walk them through the brep topology interfaces.
 * The shape builders create vertices, edges, faces and loops, link them into chains and rings, and
 * append them to the model's lists, where the position gives the marker. The traversals read those
 * links under one cursor protocol: a null start asks for the first member, and a cursor that comes
 * back equal to the start ends the walk. Building has an order: edges need their vertices, and a
 * loop needs its face and edges, because making the loop also ties its coedges to those edges. The
 * model owns the records, while curves and surfaces returned by pointer are copies for the caller
 * to delete.
 */
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "modeler/acis/ABException.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeCone.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/surfaces/OdGeTorus.h"
#include "geometry/values/OdGeInterval.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace brtest {

namespace {

// The step over an owner's chain: with no start its first member; otherwise the member after the
// cursor (after the start when the cursor is null), or the start when there is none.
template <class T, class Next>
T* stepChain(T* firstMember, T* start, T*& current, Next next) {
  // An empty chain gives null here, so a caller must check the first result before passing it back
  // as the start.
  if (!start) {
    current = firstMember;
    return current;
  }
  // For a chain A, B, C started at A, successive calls give B, C and then A again, which is the
  // caller's signal to stop. A walk started at B gives C and then B, so members before the start
  // are not visited.
  T* after = next(current ? current : start);
  current = after ? after : start;
  return current;
}

// The same over a list.
template <class I, class T>
I* stepList(const std::vector<T*>& list, I* start, I*& current) {
  if (!start) {
    current = list.empty() ? nullptr : list.front();
    return current;
  }
  // The position is searched for again on each call, so no iterator is kept between calls. A
  // cursor that is not in the list is treated like the last member and ends the walk by returning
  // the start.
  I* at = current ? current : start;
  const auto found = std::find(list.begin(), list.end(), at);
  if (found == list.end() || found + 1 == list.end())
    current = start;
  else
    current = *(found + 1);
  return current;
}

OdGeNurbCurve3d* lineNurbs(const OdGePoint3d& start, const OdGePoint3d& end) {
  // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots. Doubling the end knots makes the
  // curve start and end exactly on the two points, with the parameter running from 0 to 1.
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint3dArray points;
  points.append(start);
  points.append(end);
  return new OdGeNurbCurve3d(1, OdGeKnotVector(4, knots), points);
}

OdGeNurbCurve2d* lineNurbs2d(const OdGePoint2d& start, const OdGePoint2d& end) {
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint2dArray points;
  points.append(start);
  points.append(end);
  return new OdGeNurbCurve2d(1, OdGeKnotVector(4, knots), points);
}

} // namespace

// Vertex

OdResult Vertex::getSubentityId(OdInt32& kind, OdInt32& index) const {
  // A marker of 0 means the record was not numbered by a model's builder; the outputs are then
  // left untouched.
  if (m_marker <= 0)
    return eUnrecoverableErrors;
  kind = 3;
  index = m_marker;
  return eOk;
}

void Vertex::getPoint(OdGePoint3d& point) const {
  if (!m_point)
    throw ACIS::ABException(ACIS::ABException::kMalformedData);
  point = *m_point;
}

// Edge

OdResult Edge::getSubentityId(OdInt32& kind, OdInt32& index) const {
  if (m_marker <= 0)
    return eUnrecoverableErrors;
  kind = 2;
  index = m_marker;
  return eOk;
}

OdResult Edge::getCurveStatus(OdGeCurve3d*& curve) const {
  // An edge without a curve, such as the apex edge of a cone, is reported as degenerate and leaves
  // the caller's pointer null. Otherwise the caller receives its own copy.
  curve = getCurve();
  return curve ? eOk : eDegenerateGeometry;
}

OdGeCurve3d* Edge::getCurve() const {
  return m_curve ? static_cast<OdGeCurve3d*>(m_curve->copy()) : nullptr;
}

// The edge only supplies the first coedge; later steps follow the partner ring from the coedge
// given as the start. An edge in no loop gives null.
OdIBrCoedge* Edge::nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) {
  if (!start) {
    current = m_coedge;
    return current;
  }
  return start->nextPartner(start, current);
}

// Bit 1 asks for a color index and bit 2 for a true color, and with both bits set either one is
// enough. Only the edge's own values count, so this can be false for bit 2 while getTrueColor
// still succeeds through the face.
bool Edge::hasColor(OdUInt32 kinds) const {
  return ((kinds & 1) && m_colorIndex) || ((kinds & 2) && m_trueColor);
}

bool Edge::getTrueColor(OdUInt32& color) const {
  if (m_trueColor) {
    color = *m_trueColor;
    return true;
  }
  // The face on the loop of the first coedge.
  if (m_coedge && m_coedge->m_loop && m_coedge->m_loop->m_face)
    return m_coedge->m_loop->m_face->getTrueColor(color);
  return false;
}

bool Edge::getColorIndex(OdUInt16& index) const {
  if (!m_colorIndex)
    return false;
  index = *m_colorIndex;
  return true;
}

// Coedge

OdIBrLoop* Coedge::getLoop() const {
  return m_loop;
}

OdIBrCoedge* Coedge::nextPartner(OdIBrCoedge* start, OdIBrCoedge*& current) {
  if (!start) {
    current = this;
    return current;
  }
  // A null partner means the coedge is alone on its edge, so the first step already returns the
  // start. With two partners A and B, starting at A gives B and then A.
  const auto* at = static_cast<const Coedge*>(current ? current : start);
  current = at->m_partner ? at->m_partner : start;
  return current;
}

Vertex* Coedge::startVertex() const {
  if (!m_edge)
    return nullptr;
  // A coedge that runs against its edge starts at the edge's second vertex. On a closed edge both
  // vertices are the same, so the direction makes no difference.
  return m_forward ? m_edge->m_v1 : m_edge->m_v2;
}

// Loop

OdIBrFace* Loop::getFace() const {
  return m_face;
}

OdIBrCoedge* Loop::nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) {
  return stepChain<OdIBrCoedge>(m_first, start, current, [start](OdIBrCoedge* at) {
    // The coedges form a closed ring with no null end, so reaching the start again is turned into
    // the end of the chain. A walk may therefore begin at any coedge and still visits the whole
    // ring.
    Coedge* after = static_cast<Coedge*>(at)->m_next;
    return after == start ? nullptr : after;
  });
}

OdIBrVertex* Loop::nextVertex(OdIBrVertex* start, OdIBrVertex*& current) {
  if (!start) {
    current = m_first ? m_first->startVertex() : nullptr;
    return current;
  }
  OdIBrVertex* at = current ? current : start;
  // Vertices are not linked to each other, so the step finds the first coedge that starts at the
  // current vertex and takes the start vertex of the next one. Coming round to the first coedge
  // without a match clears the cursor, and the start is returned.
  Coedge* coedge = m_first;
  while (coedge && coedge->startVertex() != at) {
    coedge = coedge->m_next;
    if (coedge == m_first)
      coedge = nullptr;
  }
  Coedge* after = coedge ? coedge->m_next : nullptr;
  current = after && after->startVertex() != start ? after->startVertex() : start;
  if (!current)
    current = start;
  return current;
}

OdIBrCoedge* Loop::coedgeOfEdge(OdIBrEdge* edge) const {
  Coedge* coedge = m_first;
  // The test comes at the end because the ring closes on its first member; testing first would
  // skip the whole ring. If the loop uses an edge twice, the first coedge in ring order is the one
  // found.
  do {
    if (!coedge)
      return nullptr;
    if (coedge->m_edge == edge)
      return coedge;
    coedge = coedge->m_next;
  } while (coedge != m_first);
  return nullptr;
}

OdGeCurve2d* Loop::getPcurve(OdIBrEdge* edge) const {
  const auto* coedge = static_cast<const Coedge*>(coedgeOfEdge(edge));
  return coedge && coedge->m_pcurve ? new OdGeNurbCurve2d(*coedge->m_pcurve) : nullptr;
}

bool Loop::getPcurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve2d& curve) const {
  const auto* coedge = static_cast<const Coedge*>(coedgeOfEdge(edge));
  if (!coedge || !coedge->m_pcurve)
    return false;
  curve = *coedge->m_pcurve;
  return true;
}

OdGeCurve3d* Loop::getOrientedCurve(OdIBrEdge* edge) const {
  const auto* coedge = static_cast<const Coedge*>(coedgeOfEdge(edge));
  if (!coedge)
    return nullptr;
  // The curve is a copy, so reversing it leaves the edge's own curve unchanged.
  OdGeCurve3d* curve = edge->getCurve();
  if (!curve)
    return nullptr;
  // The first reversal brings the curve into the edge's direction, the second into the coedge's.
  // If both apply they cancel out, and the curve keeps its stored direction.
  if (!edge->getOrientToCurve())
    curve->reverseParam();
  if (!coedge->m_forward)
    curve->reverseParam();
  return curve;
}

bool Loop::isCoedgeForward(OdIBrCoedge* coedge) const {
  return coedge && static_cast<const Coedge*>(coedge)->m_forward;
}

// Face

OdResult Face::getSubentityId(OdInt32& kind, OdInt32& index) const {
  if (m_marker <= 0)
    return eUnrecoverableErrors;
  kind = 1;
  index = m_marker;
  return eOk;
}

bool Face::getSurfaceAsNurb(OdGeNurbSurface& surface) const {
  // The type check is what makes the downcast below valid; surfaces of other types are refused,
  // not converted.
  if (!m_surface || m_surface->type() != kNurbSurface)
    return false;
  surface = static_cast<const OdGeNurbSurface&>(*m_surface);
  return true;
}

OdGeSurface* Face::getSurface() const {
  if (!m_surface)
    throw ACIS::ABException(ACIS::ABException::kUnresolved);
  return static_cast<OdGeSurface*>(m_surface->copy());
}

bool Face::getSurfaceType(OdInt32& kind) const {
  // The output is set before the test, so a caller that ignores a false result still reads 60 and
  // not an uninitialized value.
  kind = 60;
  if (!m_surface || m_surface->type() == kExternalBoundedSurface)
    return false;
  kind = m_surface->type();
  return true;
}

OdIBrShell* Face::getShell() const {
  return m_shell;
}

OdIBrLoop* Face::nextLoop(OdIBrLoop* start, OdIBrLoop*& current) {
  return stepChain<OdIBrLoop>(m_first, start, current,
                              [](OdIBrLoop* at) { return static_cast<Loop*>(at)->m_next; });
}

bool Face::getTrueColor(OdUInt32& color) const {
  if (!m_trueColor)
    return false;
  color = *m_trueColor;
  return true;
}

bool Face::getColorIndex(OdUInt16& index) const {
  if (!m_colorIndex)
    return false;
  index = *m_colorIndex;
  return true;
}

bool Face::getMaterial(OdUInt64& materialId) const {
  if (!m_material)
    return false;
  materialId = *m_material;
  return true;
}

bool Face::getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                             OdUInt8& autoTransform) const {
  if (!m_mapper)
    return false;
  matrix = m_mapper->transform;
  projection = m_mapper->projection;
  tiling = m_mapper->tiling;
  autoTransform = m_mapper->autoTransform;
  return true;
}

// Shell, complex, body

OdIBrComplex* Shell::getComplex() const {
  return m_complex;
}

OdIBrFace* Shell::nextFace(OdIBrFace* start, OdIBrFace*& current) {
  return stepChain<OdIBrFace>(m_first, start, current,
                              [](OdIBrFace* at) { return static_cast<Face*>(at)->m_next; });
}

OdIBrShell* Complex::nextShell(OdIBrShell* start, OdIBrShell*& current) {
  return stepChain<OdIBrShell>(m_first, start, current,
                               [](OdIBrShell* at) { return static_cast<Shell*>(at)->m_next; });
}

bool Body::getTransformation(OdGeMatrix3d& matrix) const {
  if (!m_transform)
    return false;
  matrix = *m_transform;
  return true;
}

// Model

Model::Model() = default;

// The records are released with m_owned. The lists and the links between records are plain
// pointers, so pointers obtained from builders or traversals must not be used after the model is
// gone.
Model::~Model() = default;

OdResult Model::getSubentityId(OdInt32& kind, OdInt32& index) const {
  kind = 0;
  index = 0;
  return eOk;
}

OdIBrComplex* Model::nextLump(OdIBrComplex* start, OdIBrComplex*& current) {
  return stepList<OdIBrComplex>(m_complexes, start, current);
}

OdIBrEdge* Model::nextEdge(OdIBrEdge* start, OdIBrEdge*& current) {
  return stepList<OdIBrEdge>(m_edges, start, current);
}

OdIBrFace* Model::nextFace(OdIBrFace* start, OdIBrFace*& current) {
  return stepList<OdIBrFace>(m_faces, start, current);
}

OdIBrShell* Model::nextShell(OdIBrShell* start, OdIBrShell*& current) {
  // Gathers the shells of all complexes in order, so the walk passes from one complex into the
  // next, whereas Complex::nextShell stays within its own. The list is rebuilt on each call.
  std::vector<Shell*> shells;
  for (const Complex* complex : m_complexes)
    for (Shell* shell = complex->m_first; shell; shell = shell->m_next)
      shells.push_back(shell);
  return stepList<OdIBrShell>(shells, start, current);
}

OdIBrVertex* Model::nextVertex(OdIBrVertex* start, OdIBrVertex*& current) {
  return stepList<OdIBrVertex>(m_vertices, start, current);
}

OdIBrBrep* Model::nextBody(OdIBrBrep* start, OdIBrBrep*& current) {
  // There is a single body, so any step from a given start is already the end of the walk.
  current = start ? start : &m_body;
  return current;
}

OdIBrEntity* Model::entityByListIndex(OdInt32 kind, OdInt32 number) const {
  const auto pick = [number](const auto& list) -> OdIBrEntity* {
    // The kinds and numbers match what getSubentityId returns for faces, edges and vertices, so
    // number 1 is the first entry. The lower bound is tested before the cast because a negative
    // number would become a huge unsigned one.
    return number >= 1 && std::size_t(number) <= list.size() ? list[std::size_t(number) - 1]
                                                             : nullptr;
  };
  switch (kind) {
  case 1:
    return pick(m_faces);
  case 2:
    return pick(m_edges);
  case 3:
    return pick(m_vertices);
  default:
    return nullptr;
  }
}

Vertex* Model::makeVertex(const OdGePoint3d& point) {
  Vertex* vertex = make<Vertex>();
  vertex->m_point = point;
  m_vertices.push_back(vertex);
  // Read after the insertion, so the first vertex gets marker 1. Edges and faces are numbered the
  // same way, which entityByListIndex relies on.
  vertex->m_marker = OdInt32(m_vertices.size());
  return vertex;
}

Edge* Model::makeEdge(Vertex* v1, Vertex* v2, OdGeCurve3d* curve, OdInt32 curveType) {
  Edge* edge = make<Edge>();
  edge->m_v1 = v1;
  edge->m_v2 = v2;
  // The edge takes ownership of the curve, so the caller must pass a heap object that nobody else
  // deletes. Null is accepted and makes an edge without a curve.
  edge->m_curve.reset(curve);
  edge->m_curveType = curveType;
  m_edges.push_back(edge);
  edge->m_marker = OdInt32(m_edges.size());
  return edge;
}

Face* Model::makeFace(Shell* shell, OdGeSurface* surface, bool orientToSurface) {
  Face* face = make<Face>();
  face->m_surface.reset(surface);
  face->m_orientToSurface = orientToSurface;
  face->m_shell = shell;
  if (shell) {
    // Walking a pointer to the link, not to the face, lets an empty shell and a filled one be
    // handled alike. Appending at the tail keeps the shell's face order the same as the order of
    // creation.
    Face** tail = &shell->m_first;
    while (*tail)
      tail = &(*tail)->m_next;
    *tail = face;
  }
  m_faces.push_back(face);
  face->m_marker = OdInt32(m_faces.size());
  return face;
}

Loop* Model::makeLoop(Face* face, const std::vector<std::pair<Edge*, bool>>& coedges) {
  Loop* loop = make<Loop>();
  loop->m_face = face;
  Loop** tail = &face->m_first;
  while (*tail)
    tail = &(*tail)->m_next;
  *tail = loop;
  Coedge* previous = nullptr;
  for (const auto& [edge, forward] : coedges) {
    Coedge* coedge = make<Coedge>();
    coedge->m_edge = edge;
    coedge->m_loop = loop;
    coedge->m_forward = forward;
    if (previous)
      previous->m_next = coedge;
    else
      loop->m_first = coedge;
    previous = coedge;
    // Join the partner ring of the edge: first -> ... -> this -> first.
    if (!edge->m_coedge) {
      edge->m_coedge = coedge;
    } else {
      // The first coedge on an edge keeps a null partner. A second one, B, gives A -> B -> A. For
      // a third, the walk stops at B, whose partner is A, and the ring becomes A -> B -> C -> A.
      Coedge* last = edge->m_coedge;
      while (last->m_partner && last->m_partner != edge->m_coedge)
        last = last->m_partner;
      last->m_partner = coedge;
      coedge->m_partner = edge->m_coedge;
    }
  }
  if (previous)
    previous->m_next = loop->m_first;
  return loop;
}

// Each call starts a new complex holding this one shell, so solids added one after another stay
// separate lumps.
Shell* Model::makeShell() {
  Complex* complex = make<Complex>();
  Shell* shell = make<Shell>();
  shell->m_complex = complex;
  complex->m_first = shell;
  m_complexes.push_back(complex);
  return shell;
}

// A planar face: its outward normal, whether its plane runs against it, and its loops as vertex
// indices (the outer loop counter-clockwise about the normal, holes clockwise).
struct PlanarFace {
  OdGeVector3d normal;
  bool reversed;
  std::vector<std::vector<int>> loops;
};

void Model::addPlanarFaces(const std::vector<OdGePoint3d>& points,
                           const std::vector<PlanarFace>& faces) {
  Shell* shell = makeShell();
  std::vector<Vertex*> v;
  for (const OdGePoint3d& point : points)
    v.push_back(makeVertex(point));
  // Edges run as the first loop that uses them.
  std::map<std::pair<int, int>, Edge*> edges;
  for (const PlanarFace& spec : faces) {
    // The face normal stays outward in both cases; only the plane may be flipped. For the box top
    // the normal is +z, the plane gets -z, and the face is marked as running against its surface.
    const OdGeVector3d surfaceNormal = spec.reversed ? -spec.normal : spec.normal;
    Face* face =
        makeFace(shell, new OdGePlane(points[spec.loops[0][0]], surfaceNormal), !spec.reversed);
    for (const std::vector<int>& corners : spec.loops) {
      std::vector<std::pair<Edge*, bool>> coedges;
      for (std::size_t side = 0; side < corners.size(); ++side) {
        const int from = corners[side];
        const int to = corners[(side + 1) % corners.size()];
        // Ordering the two indices gives both directions of a side the same key, so neighboring
        // faces share one edge. In a box the bottom loop 0, 3, 2, 1 closes with the side 1 to 0
        // and creates that edge from vertex 1; the front face later needs 0 to 1, finds it, and
        // gets a coedge that is not forward.
        const auto key = std::minmax(from, to);
        // The reference points at the map's slot, so the assignment below also records the new
        // edge for later faces.
        Edge*& edge = edges[{key.first, key.second}];
        if (!edge)
          edge = makeEdge(v[from], v[to], new OdGeLineSeg3d(points[from], points[to]), 23);
        coedges.emplace_back(edge, edge->m_v1 == v[from]);
      }
      makeLoop(face, coedges);
    }
  }
}

namespace {

// The corners of an axis-aligned box: the bottom ring, then the top ring, counter-clockwise
// from the origin.
void appendBoxCorners(std::vector<OdGePoint3d>& points, const OdGePoint3d& origin, double sizeX,
                      double sizeY, double sizeZ) {
  // Each corner of the top ring has the index of the one below it plus 4, which appendSides
  // depends on.
  for (int level = 0; level < 2; ++level) {
    const double z = origin.z + level * sizeZ;
    points.emplace_back(origin.x, origin.y, z);
    points.emplace_back(origin.x + sizeX, origin.y, z);
    points.emplace_back(origin.x + sizeX, origin.y + sizeY, z);
    points.emplace_back(origin.x, origin.y + sizeY, z);
  }
}

const OdGeVector3d kDown(0.0, 0.0, -1.0);
const OdGeVector3d kUp(0.0, 0.0, 1.0);

// The four sides of a box ring starting at corner `base`: front, right, back, left.
void appendSides(std::vector<PlanarFace>& faces, int base, bool inward) {
  const OdGeVector3d normals[4] = {OdGeVector3d(0.0, -1.0, 0.0), OdGeVector3d(1.0, 0.0, 0.0),
                                   OdGeVector3d(0.0, 1.0, 0.0), OdGeVector3d(-1.0, 0.0, 0.0)};
  // With base 0, side 0 is the loop 0, 1, 5, 4 facing -y. Side 3 wraps round to 3, 0, 4, 7 facing
  // -x.
  for (int side = 0; side < 4; ++side) {
    const int a = base + side;
    const int b = base + (side + 1) % 4;
    // Outside: a, b, b above, a above. Inside a hole the wall faces the other way.
    if (!inward)
      faces.push_back({normals[side], false, {{a, b, b + 4, a + 4}}});
    else
      faces.push_back({-normals[side], false, {{b, a, a + 4, b + 4}}});
  }
}

} // namespace

void Model::addBox(const OdGePoint3d& origin, double sizeX, double sizeY, double sizeZ) {
  std::vector<OdGePoint3d> points;
  appendBoxCorners(points, origin, sizeX, sizeY, sizeZ);
  // The bottom ring is listed backwards because the face is seen from below, where 0, 3, 2, 1 runs
  // counter-clockwise.
  std::vector<PlanarFace> faces = {{kDown, false, {{0, 3, 2, 1}}}, {kUp, true, {{4, 5, 6, 7}}}};
  appendSides(faces, 0, false);
  addPlanarFaces(points, faces);
}

void Model::addBoxWithHole(const OdGePoint3d& origin) {
  std::vector<OdGePoint3d> points;
  appendBoxCorners(points, origin, 3.0, 3.0, 1.0);
  // The hole's corners follow the eight outer ones and so take indices 8 to 15. The hole has the
  // full height of the box, so its rings lie in the bottom and top planes.
  appendBoxCorners(points, origin + OdGeVector3d(1.0, 1.0, 0.0), 1.0, 1.0, 1.0);
  std::vector<PlanarFace> faces = {{kDown, false, {{0, 3, 2, 1}, {8, 9, 10, 11}}},
                                   {kUp, false, {{4, 5, 6, 7}, {12, 15, 14, 13}}}};
  appendSides(faces, 0, false);
  // The wall for side 0 is the loop 9, 8, 12, 13, facing +y into the hole. It uses the edge
  // between 8 and 9 against the direction of the bottom face's hole loop, as two faces sharing an
  // edge must.
  appendSides(faces, 8, true);
  addPlanarFaces(points, faces);
}

void Model::addCylinder(const OdGePoint3d& base, double radius, double height) {
  Shell* shell = makeShell();
  const OdGeVector3d axis(0.0, 0.0, 1.0);
  const OdGePoint3d top = base + axis * height;
  Vertex* bottomVertex = makeVertex(base + OdGeVector3d(radius, 0.0, 0.0));
  Vertex* topVertex = makeVertex(top + OdGeVector3d(radius, 0.0, 0.0));
  Edge* bottom = makeEdge(bottomVertex, bottomVertex, new OdGeCircArc3d(base, axis, radius), 17);
  Edge* topEdge = makeEdge(topVertex, topVertex, new OdGeCircArc3d(top, axis, radius), 17);
  Face* bottomCap = makeFace(shell, new OdGePlane(base, -axis), true);
  // Both circles run counter-clockwise about +z. The bottom cap faces -z and so uses its circle
  // backwards, while the side uses it forwards; at the top the roles are swapped.
  makeLoop(bottomCap, {{bottom, false}});
  Face* topCap = makeFace(shell, new OdGePlane(top, axis), true);
  makeLoop(topCap, {{topEdge, true}});
  Face* side =
      makeFace(shell,
               new OdGeCylinder(radius, base, axis, OdGeVector3d(1.0, 0.0, 0.0),
                                OdGeInterval(0.0, height), -std::numbers::pi, std::numbers::pi),
               true);
  makeLoop(side, {{bottom, true}});
  makeLoop(side, {{topEdge, false}});
}

void Model::addSphere(const OdGePoint3d& center, double radius) {
  Shell* shell = makeShell();
  // The surface is closed and needs no boundary, so nextLoop on this face gives null.
  makeFace(shell, new OdGeSphere(radius, center), true);
}

void Model::addCone(const OdGePoint3d& base, double radius, double height) {
  Shell* shell = makeShell();
  const OdGeVector3d axis(0.0, 0.0, 1.0);
  // The slant gives the cosine and sine of the half angle at the apex. For radius 3 and height 4
  // it is 5, so they are 0.8 and 0.6.
  const double slant = std::hypot(radius, height);
  Vertex* rim = makeVertex(base + OdGeVector3d(radius, 0.0, 0.0));
  Vertex* apex = makeVertex(base + axis * height);
  Edge* circle = makeEdge(rim, rim, new OdGeCircArc3d(base, axis, radius), 17);
  // The side's boundary at the tip shrinks to a point, so this edge has a vertex but no curve, and
  // curve queries on it return null.
  Edge* apexEdge = makeEdge(apex, apex, nullptr, 56);
  Face* cap = makeFace(shell, new OdGePlane(base, -axis), true);
  makeLoop(cap, {{circle, false}});
  // The cone widens along its axis, so the axis points from the apex down to the base.
  Face* side = makeFace(shell,
                        new OdGeCone(height / slant, radius / slant, base, radius, -axis,
                                     OdGeVector3d(1.0, 0.0, 0.0), OdGeInterval(-height, 0.0),
                                     -std::numbers::pi, std::numbers::pi),
                        true);
  makeLoop(side, {{circle, true}});
  makeLoop(side, {{apexEdge, true}});
}

void Model::addTorus(const OdGePoint3d& center, double majorRadius, double minorRadius) {
  Shell* shell = makeShell();
  makeFace(shell, new OdGeTorus(majorRadius, minorRadius, center, OdGeVector3d(0.0, 0.0, 1.0)),
           true);
}

void Model::addNurbsPatch(double size) {
  Shell* shell = makeShell();
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint3dArray points;
  // The control points are listed with v running fastest: both points at u = 0 come first, then
  // both at u = 1. Swapping the middle two would exchange u and v, and the parameter curves below
  // would no longer match the edges.
  points.append(OdGePoint3d(0.0, 0.0, 0.0));
  points.append(OdGePoint3d(0.0, size, 0.0));
  points.append(OdGePoint3d(size, 0.0, 0.0));
  points.append(OdGePoint3d(size, size, 0.0));
  OdGeDoubleArray weights;
  auto* surface = new OdGeNurbSurface(1, 1, 0, 0, 2, 2, points, weights, OdGeKnotVector(4, knots),
                                      OdGeKnotVector(4, knots));
  Face* face = makeFace(shell, surface, true);
  const OdGePoint3d corners[4] = {OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(size, 0.0, 0.0),
                                  OdGePoint3d(size, size, 0.0), OdGePoint3d(0.0, size, 0.0)};
  const OdGePoint2d uv[4] = {OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 0.0), OdGePoint2d(1.0, 1.0),
                             OdGePoint2d(0.0, 1.0)};
  Vertex* v[4];
  for (int corner = 0; corner < 4; ++corner)
    v[corner] = makeVertex(corners[corner]);
  std::vector<std::pair<Edge*, bool>> coedges;
  for (int side = 0; side < 4; ++side) {
    const int to = (side + 1) % 4;
    coedges.emplace_back(makeEdge(v[side], v[to], lineNurbs(corners[side], corners[to]), 44), true);
  }
  Loop* loop = makeLoop(face, coedges);
  // The coedges exist only once makeLoop has run, so their parameter curves are attached
  // afterwards, in the same side order. Each one runs in step with its edge: halfway along side 0,
  // (0.5, 0) in the parameter plane is the point (size / 2, 0, 0).
  Coedge* coedge = loop->m_first;
  for (int side = 0; side < 4; ++side, coedge = coedge->m_next)
    coedge->m_pcurve.reset(lineNurbs2d(uv[side], uv[(side + 1) % 4]));
}

Edge* Model::addWireEdge(const OdGePoint3d& start, const OdGePoint3d& end) {
  // No loop is made, so the edge has no coedge and belongs to no complex. It is reached through
  // the model's edge list or its marker.
  Vertex* v1 = makeVertex(start);
  Vertex* v2 = makeVertex(end);
  return makeEdge(v1, v2, new OdGeLineSeg3d(start, end), 23);
}

} // namespace brtest
