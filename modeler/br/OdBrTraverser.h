#pragma once
// The brep traversers: thin handles over a counted implementation that keeps the position. Set
// one up from its owner, then while not done get the current item and step with next. Copies
// share the implementation, so a copy moves with its source; the copy's path is null.

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrFace.h"
#include "runtime/objects/SmartPtr.h"

class OdGeCurve3d;
class OdGeNurbCurve2d;
class OdIBaseTraverser;

class OdBrTraverser {
public:
  OdBrTraverser(const OdBrTraverser& source);
  OdBrTraverser& operator=(const OdBrTraverser& source);
  virtual ~OdBrTraverser();

  // True when the walk is back on its first item; a traverser never set up is done.
  bool done() const;
  // 0; 121 when the step came back to an item met before the first one (damaged topology): the
  // walk is then done, on its first item.
  OdResult next();
  OdResult restart();
  // Same kind, same owner, same position.
  bool isEqualTo(const OdBrTraverser& other) const;

  OdIBaseTraverser* implementation() const { return m_imp.get(); }
  const OdBrIdPathPtr& idPath() const { return m_path; }

protected:
  // Adopts the new implementation (count 1).
  explicit OdBrTraverser(OdIBaseTraverser* imp);
  // The implementation, or OdBrException 3021.
  OdIBaseTraverser* checkedImp() const;

  OdSmartPtr<OdIBaseTraverser> m_imp;
  OdBrIdPathPtr m_path;
};

// Set-up statuses: 0; 121 for an uninitialised entity or one of another kind; 3013 when the owner
// has nothing to walk (3020 for the loop-edge and edge-loop cases). A failed set-up changes
// nothing. Gets before a set-up answer a null handle.

class OdBrBrepComplexTraverser : public OdBrTraverser {
public:
  OdBrBrepComplexTraverser();
  OdResult setBrep(const OdBrBrep& brep);
  OdBrComplex getComplex() const;
};

class OdBrComplexShellTraverser : public OdBrTraverser {
public:
  OdBrComplexShellTraverser();
  OdResult setComplex(const OdBrComplex& complex);
  OdBrShell getShell() const;
};

class OdBrShellFaceTraverser : public OdBrTraverser {
public:
  OdBrShellFaceTraverser();
  OdResult setShell(const OdBrShell& shell);
  OdBrFace getFace() const;
};

class OdBrBrepFaceTraverser : public OdBrTraverser {
public:
  OdBrBrepFaceTraverser();
  OdResult setBrep(const OdBrBrep& brep);
  OdBrFace getFace() const;
};

class OdBrBrepEdgeTraverser : public OdBrTraverser {
public:
  OdBrBrepEdgeTraverser();
  OdResult setBrep(const OdBrBrep& brep);
  OdBrEdge getEdge() const;
};

class OdBrFaceLoopTraverser : public OdBrTraverser {
public:
  OdBrFaceLoopTraverser();
  OdResult setFace(const OdBrFace& face);
  OdBrLoop getLoop() const;
};

class OdBrEdgeLoopTraverser;

// The coedges of a loop, reported as their edges.
class OdBrLoopEdgeTraverser : public OdBrTraverser {
public:
  OdBrLoopEdgeTraverser();
  // 3020 when the first coedge has no edge, or an edge whose curve of kind 56 cannot be made.
  OdResult setLoop(const OdBrLoop& loop);
  // Walks the loop of the other traverser's coedge, starting at that coedge.
  OdResult setEdgeLoop(const OdBrEdgeLoopTraverser& edgeLoop);
  OdBrEdge getEdge() const;
  // True when the current coedge runs with its edge.
  bool getEdgeOrientToLoop() const;
  // The edge's curve turned to run along the loop; new, owned by the caller; null without one.
  OdGeCurve3d* getOrientedCurve() const;
  // The parameter-space curve of the loop's coedge on the current edge: 0, or 147.
  OdResult getParamCurveAsNurb(OdGeNurbCurve2d& curve) const;
};

class OdBrLoopVertexTraverser : public OdBrTraverser {
public:
  OdBrLoopVertexTraverser();
  OdResult setLoop(const OdBrLoop& loop);
  OdBrVertex getVertex() const;
};

// The coedges around an edge, reported as their loops.
class OdBrEdgeLoopTraverser : public OdBrTraverser {
public:
  OdBrEdgeLoopTraverser();
  // 3020 when the edge lies in no loop.
  OdResult setEdge(const OdBrEdge& edge);
  // Walks around the edge of the other traverser's coedge, starting at that coedge.
  OdResult setEdgeAndLoop(const OdBrLoopEdgeTraverser& loopEdge);
  OdBrLoop getLoop() const;
};
