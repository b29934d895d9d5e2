#pragma once
// The boundary-representation interfaces through which the brep handles and traversers walk a
// solid model without knowing its record classes: the file, bodies (breps), lumps (complexes),
// shells, faces, loops, coedges, edges and vertices. The ACIS records implement them.
//
// Statuses are OdResult codes: 0 success, 3 not implemented, 5 invalid input, 121 no such
// subentity, 147 degenerate geometry. Step operations ("next...") take a start and an in/out
// cursor: with no start they give the first member; otherwise the member after the cursor (after
// the start when the cursor is null), which becomes the cursor, and the first member again after
// the last, so a walk ends when it comes back to its start. Objects handed out are owned by the
// model; geometry handed out as a new object is owned by the caller.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"

class OdGeCurve2d;
class OdGeCurve3d;
class OdGeMatrix3d;
class OdGeNurbCurve2d;
class OdGeNurbCurve3d;
class OdGeNurbSurface;
class OdGePoint2d;
class OdGePoint3d;
class OdGeSurface;

class OdIBrBrep;
class OdIBrCoedge;
class OdIBrComplex;
class OdIBrEdge;
class OdIBrFace;
class OdIBrFile;
class OdIBrLoop;
class OdIBrShell;
class OdIBrVertex;

class OdIBrEntity {
public:
  virtual ~OdIBrEntity() = default;

  // The same object.
  virtual bool isEqualTo(const OdIBrEntity* other) const { return other == this; }
  virtual bool isNull() const { return false; }
  virtual bool queryTrueA() const { return true; }
  // The file that owns the entity.
  virtual OdIBrFile* file() const { return nullptr; }
  // False for every loaded entity.
  virtual bool queryFlagB() const { return true; }
  // Kind 1 face, 2 edge, 3 vertex, and the 1-based position in the file's list of that kind.
  virtual OdResult getSubentityId(OdInt32& kind, OdInt32& index) const {
    kind = 0;
    index = 0;
    return eNotImplementedYet;
  }
  virtual OdResult unsupportedQueryA() const { return eNotImplementedYet; }
  virtual OdResult unsupportedQueryB() const { return eNotImplementedYet; }
};

class OdIBrFile : public OdIBrEntity {
public:
  // Lumps, shells, vertices and bodies are found by cyclic searches of the file's records; faces
  // and edges follow the file's numbered lists.
  virtual OdIBrComplex* nextLump(OdIBrComplex* start, OdIBrComplex*& current) = 0;
  virtual OdIBrEdge* nextEdge(OdIBrEdge* start, OdIBrEdge*& current) = 0;
  virtual OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) = 0;
  virtual OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) = 0;
  virtual OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) = 0;
  virtual OdIBrBrep* nextBody(OdIBrBrep* start, OdIBrBrep*& current) = 0;
  // The face (kind 1), edge (2) or vertex (3) at a 1-based list position; null for others.
  virtual OdIBrEntity* entityByListIndex(OdInt32 kind, OdInt32 number) const = 0;
};

class OdIBrBrep : public OdIBrEntity {
public:
  // False when the body has no transformation.
  virtual bool getTransformation(OdGeMatrix3d& matrix) const = 0;
};

class OdIBrComplex : public OdIBrEntity {
public:
  virtual OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) = 0;
};

class OdIBrShell : public OdIBrEntity {
public:
  virtual OdIBrComplex* getComplex() const = 0;
  virtual OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) = 0;
};

class OdIBrFace : public OdIBrEntity {
public:
  virtual bool getSurfaceAsNurb(OdGeNurbSurface& surface) const = 0;
  // A new surface, or null.
  virtual OdGeSurface* getSurface() const = 0;
  // The geometry kind of the surface; false when it has none.
  virtual bool getSurfaceType(OdInt32& kind) const = 0;
  // True when the face's normal runs with its surface's.
  virtual bool getOrientToSurface() const = 0;
  virtual OdIBrShell* getShell() const = 0;
  virtual OdIBrLoop* nextLoop(OdIBrLoop* start, OdIBrLoop*& current) = 0;
  virtual bool getTrueColor(OdUInt32& color) const = 0;
  virtual bool getColorIndex(OdUInt16& index) const = 0;
  virtual bool getMaterial(OdUInt64& materialId) const = 0;
  virtual bool getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                                 OdUInt8& autoTransform) const = 0;
  // Always false.
  virtual bool reservedQuery() const = 0;
};

class OdIBrLoop : public OdIBrEntity {
public:
  virtual OdIBrFace* getFace() const = 0;
  virtual OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) = 0;
  // The start vertices of the loop's coedges in loop order.
  virtual OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) = 0;
  // The loop's coedge on the edge, or null.
  virtual OdIBrCoedge* coedgeOfEdge(OdIBrEdge* edge) const = 0;
  // The parameter-space curve of the loop's coedge on the edge: a new curve, or into the caller's.
  virtual OdGeCurve2d* getPcurve(OdIBrEdge* edge) const = 0;
  virtual bool getPcurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve2d& curve) const = 0;
  // The edge's curve in the direction of the loop's coedge: a new curve, or into the caller's.
  virtual OdGeCurve3d* getOrientedCurve(OdIBrEdge* edge) const = 0;
  virtual bool getOrientedCurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve3d& curve) const = 0;
  // True when the coedge runs with its edge.
  virtual bool isCoedgeForward(OdIBrCoedge* coedge) const = 0;
  // Always 0.
  virtual OdInt32 reservedQuery() const = 0;
};

class OdIBrCoedge : public OdIBrEntity {
public:
  virtual OdIBrEdge* getEdge() const = 0;
  // Null for a coedge of a wire.
  virtual OdIBrLoop* getLoop() const = 0;
  // The coedges on one edge: with no start the coedge itself, then along the partner ring; null
  // (the cursor back at the start) where the ring is open.
  virtual OdIBrCoedge* nextPartner(OdIBrCoedge* start, OdIBrCoedge*& current) = 0;
};

class OdIBrVertex : public OdIBrEntity {
public:
  virtual void getPoint(OdGePoint3d& point) const = 0;
  virtual OdIBrEdge* nextEdgeAtVertex(OdIBrEdge* start, OdIBrEdge*& current) = 0;
  virtual OdIBrLoop* nextLoopAtVertex(OdIBrLoop* start, OdIBrLoop*& current) = 0;
  // The vertex's (u, v) on the surface of the loop's face; false without one.
  virtual bool getParamPoint(OdIBrLoop* loop, OdGePoint2d& point) const = 0;
};

class OdIBrEdge : public OdIBrEntity {
public:
  virtual OdIBrVertex* getVertex1() const = 0;
  virtual OdIBrVertex* getVertex2() const = 0;
  // The geometry kind of the curve: 23 straight, 17 ellipse, 44 spline; 56 for any other curve
  // and without one.
  virtual OdInt32 getCurveType() const = 0;
  // 0 and a new curve, or 147 and null when the edge has no curve.
  virtual OdResult getCurveStatus(OdGeCurve3d*& curve) const = 0;
  // A new curve over the edge's range in the curve's direction, or null.
  virtual OdGeCurve3d* getCurve() const = 0;
  virtual bool getCurveAsNurb(OdGeNurbCurve3d& curve) const = 0;
  // True when the edge runs with its curve.
  virtual bool getOrientToCurve() const = 0;
  // The edge's coedge, then along its partner ring.
  virtual OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) = 0;
  // Colour attributes of the kinds in the mask: 1 colour index, 2 true colour, 4 RGB.
  virtual bool hasColor(OdUInt32 kinds) const = 0;
  virtual bool getTrueColor(OdUInt32& color) const = 0;
  virtual bool getColorIndex(OdUInt16& index) const = 0;
};
