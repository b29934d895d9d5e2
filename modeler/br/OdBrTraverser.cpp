/*
 * Walks the topology of a solid model from an owner to its items, such as a shell's faces or a
 * loop's edges. Each traverser creates its own implementation, which holds the owner and the
 * current item. A set function must bind it to an owner first; after that done(), next() and the
 * getter form the loop. Items come out as handles that share the id path taken from the starting
 * entity. Loop-edge and edge-loop traversers can also start from each other's current coedge,
 * which allows moving across neighbouring faces.
 */
#include "modeler/br/OdBrTraverser.h"

#include "modeler/br/OdBrException.h"
#include "modeler/br/internal/OdITraverser.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <memory>

namespace {

template <class Imp>
OdIBaseTraverser* newImp() {
  return new OdRxObjectImpl<Imp>();
}

template <class Imp>
Imp* impOf(const OdBrTraverser& traverser) {
  // The cast is unchecked: it relies on each traverser's constructor having created the
  // implementation class that its own functions name here.
  return static_cast<Imp*>(traverser.implementation());
}

// A handle of class H on the item, with the traverser's path; null item: null handle.
template <class H>
H handleOf(OdIBrEntity* item, const OdBrTraverser& traverser) {
  H handle;
  if (!item)
    return handle;
  handle.setImplementation(item);
  handle.setIdPath(traverser.idPath());
  return handle;
}

// Set-up of an owner-item traverser from an entity: the owner's first item by its step with no
// start, then the implementation's init.
template <class Imp, class Owner, class Item>
OdResult setUp(OdBrTraverser& traverser, const OdBrEntity& entity, OdBrIdPathPtr& path,
               Item* (Owner::*step)(Item*, Item*&), OdResult refused) {
  Imp* imp = impOf<Imp>(traverser);
  // The cast gives null both for an unbound entity and for one of another kind, so both end in
  // 121.
  Owner* owner = dynamic_cast<Owner*>(entity.implementation());
  if (!owner)
    return brErrUnrecoverable;
  // An owner without items leaves this null, and init() decides whether that is accepted. The
  // caller chooses the status for a refusal.
  Item* first = nullptr;
  (owner->*step)(nullptr, first);
  if (!imp->init(owner, first, nullptr))
    return refused;
  // Taken over only after a successful init, so a refused start keeps the earlier path.
  path = entity.idPath();
  return eOk;
}

} // namespace

// The new object arrives with one reference, which is attached rather than counted again.
OdBrTraverser::OdBrTraverser(OdIBaseTraverser* imp) : m_imp(imp, kOdRxObjAttach) {}

OdBrTraverser::OdBrTraverser(const OdBrTraverser& source) : m_imp(source.m_imp) {}

// Both traversers then share one implementation and therefore one position: advancing either moves
// the other.
OdBrTraverser& OdBrTraverser::operator=(const OdBrTraverser& source) {
  m_imp = source.m_imp;
  m_path = source.m_path;
  return *this;
}

OdBrTraverser::~OdBrTraverser() {
  m_path = OdBrIdPathPtr();
  m_imp.release();
}

OdIBaseTraverser* OdBrTraverser::checkedImp() const {
  if (m_imp.isNull())
    odbrThrow(brErrNotInitialised);
  return m_imp.get();
}

bool OdBrTraverser::done() const {
  return checkedImp()->done();
}

OdResult OdBrTraverser::next() {
  OdIBaseTraverser* imp = checkedImp();
  imp->next();
  // The step is made first and then checked; a traversal that was cut short is reported as 121
  // instead of passing for a normal end.
  return imp->cut() ? brErrUnrecoverable : eOk;
}

OdResult OdBrTraverser::restart() {
  checkedImp()->restart();
  return eOk;
}

bool OdBrTraverser::isEqualTo(const OdBrTraverser& other) const {
  return checkedImp()->isEqual(other.m_imp.get());
}

// Brep complexes

OdBrBrepComplexTraverser::OdBrBrepComplexTraverser() : OdBrTraverser(newImp<OdITrBrepComplex>()) {}

OdResult OdBrBrepComplexTraverser::setBrep(const OdBrBrep& brep) {
  // Called for its exception alone: setUp() uses the implementation without testing it. The other
  // set functions that go through setUp() do the same.
  checkedImp();
  return setUp<OdITrBrepComplex>(*this, brep, m_path, &OdIBrFile::nextLump, brErrNothingToTraverse);
}

OdBrComplex OdBrBrepComplexTraverser::getComplex() const {
  return handleOf<OdBrComplex>(impOf<OdITrBrepComplex>(*this)->item(), *this);
}

// Complex shells

OdBrComplexShellTraverser::OdBrComplexShellTraverser()
    : OdBrTraverser(newImp<OdITrComplexShell>()) {}

OdResult OdBrComplexShellTraverser::setComplex(const OdBrComplex& complex) {
  // The owner must be a complex, which is normally what getComplex() of the brep traverser
  // delivered; shells are then passed on to the shell-face traverser in the same way.
  checkedImp();
  return setUp<OdITrComplexShell>(*this, complex, m_path, &OdIBrComplex::nextShell,
                                  brErrNothingToTraverse);
}

OdBrShell OdBrComplexShellTraverser::getShell() const {
  return handleOf<OdBrShell>(impOf<OdITrComplexShell>(*this)->item(), *this);
}

// Shell faces

OdBrShellFaceTraverser::OdBrShellFaceTraverser() : OdBrTraverser(newImp<OdITrShellFace>()) {}

OdResult OdBrShellFaceTraverser::setShell(const OdBrShell& shell) {
  checkedImp();
  return setUp<OdITrShellFace>(*this, shell, m_path, &OdIBrShell::nextFace, brErrNothingToTraverse);
}

OdBrFace OdBrShellFaceTraverser::getFace() const {
  return handleOf<OdBrFace>(impOf<OdITrShellFace>(*this)->item(), *this);
}

// Brep faces

OdBrBrepFaceTraverser::OdBrBrepFaceTraverser() : OdBrTraverser(newImp<OdITrBrepFace>()) {}

OdResult OdBrBrepFaceTraverser::setBrep(const OdBrBrep& brep) {
  checkedImp();
  // The faces are stepped through on the file itself, so no complex or shell traverser is needed
  // to reach them.
  return setUp<OdITrBrepFace>(*this, brep, m_path, &OdIBrFile::nextFace, brErrNothingToTraverse);
}

OdBrFace OdBrBrepFaceTraverser::getFace() const {
  return handleOf<OdBrFace>(impOf<OdITrBrepFace>(*this)->item(), *this);
}

// Brep edges

OdBrBrepEdgeTraverser::OdBrBrepEdgeTraverser() : OdBrTraverser(newImp<OdITrBrepEdge>()) {}

OdResult OdBrBrepEdgeTraverser::setBrep(const OdBrBrep& brep) {
  checkedImp();
  // Edges too are taken from the file, not from the loops that use them.
  return setUp<OdITrBrepEdge>(*this, brep, m_path, &OdIBrFile::nextEdge, brErrNothingToTraverse);
}

OdBrEdge OdBrBrepEdgeTraverser::getEdge() const {
  return handleOf<OdBrEdge>(impOf<OdITrBrepEdge>(*this)->item(), *this);
}

// Face loops

OdBrFaceLoopTraverser::OdBrFaceLoopTraverser() : OdBrTraverser(newImp<OdITrFaceLoop>()) {}

OdResult OdBrFaceLoopTraverser::setFace(const OdBrFace& face) {
  checkedImp();
  return setUp<OdITrFaceLoop>(*this, face, m_path, &OdIBrFace::nextLoop, brErrNothingToTraverse);
}

OdBrLoop OdBrFaceLoopTraverser::getLoop() const {
  return handleOf<OdBrLoop>(impOf<OdITrFaceLoop>(*this)->item(), *this);
}

// Loop edges

OdBrLoopEdgeTraverser::OdBrLoopEdgeTraverser() : OdBrTraverser(newImp<OdITrLoopEdge>()) {}

// Written out instead of using setUp(), because the first coedge has to be examined before the
// start is accepted and refusals give 3020.
OdResult OdBrLoopEdgeTraverser::setLoop(const OdBrLoop& loop) {
  OdITrLoopEdge* imp = static_cast<OdITrLoopEdge*>(checkedImp());
  OdIBrLoop* owner = dynamic_cast<OdIBrLoop*>(loop.implementation());
  if (!owner)
    return brErrUnrecoverable;
  OdIBrCoedge* first = nullptr;
  owner->nextCoedge(nullptr, first);
  // A loop without coedges skips these checks and is left to init().
  if (first) {
    OdIBrEdge* edge = first->getEdge();
    if (!edge)
      return brErrTopologyUnsuited;
    // A loop of one vertex (a cone's apex) has an edge without curve.
    if (edge->getCurveType() == 56 && !std::unique_ptr<OdGeCurve3d>(edge->getCurve()))
      return brErrTopologyUnsuited;
  }
  if (!imp->init(owner, first, nullptr))
    return brErrTopologyUnsuited;
  m_path = loop.idPath();
  return eOk;
}

OdResult OdBrLoopEdgeTraverser::setEdgeLoop(const OdBrEdgeLoopTraverser& edgeLoop) {
  OdITrLoopEdge* imp = static_cast<OdITrLoopEdge*>(checkedImp());
  const OdITrEdgeLoop* other = impOf<OdITrEdgeLoop>(edgeLoop);
  OdIBrCoedge* coedge = other ? other->item() : nullptr;
  // The owner is the loop of the current coedge and the start is that coedge, not the loop's first
  // one. The walk thus begins at the edge where the other traverser stands.
  if (!coedge || !imp->init(coedge->getLoop(), coedge, nullptr))
    return brErrNothingToTraverse;
  m_path = edgeLoop.idPath();
  return eOk;
}

OdBrEdge OdBrLoopEdgeTraverser::getEdge() const {
  const OdIBrCoedge* coedge = impOf<OdITrLoopEdge>(*this)->item();
  // The items of this traverser are coedges, and the edge is fetched from the current one. Without
  // a coedge or edge the handle is null.
  return handleOf<OdBrEdge>(coedge ? coedge->getEdge() : nullptr, *this);
}

bool OdBrLoopEdgeTraverser::getEdgeOrientToLoop() const {
  const OdITrLoopEdge* imp = static_cast<const OdITrLoopEdge*>(checkedImp());
  OdIBrCoedge* coedge = imp->item();
  // False can mean a reversed coedge or that there is no current one; done() tells the two apart
  // only for a traversal that has run out.
  return coedge && imp->owner()->isCoedgeForward(coedge);
}

OdGeCurve3d* OdBrLoopEdgeTraverser::getOrientedCurve() const {
  const OdITrLoopEdge* imp = static_cast<const OdITrLoopEdge*>(checkedImp());
  const OdIBrCoedge* coedge = imp->item();
  if (!coedge || !coedge->getEdge())
    return nullptr;
  // The loop is asked, not the edge, because the direction depends on how this loop uses the edge.
  return imp->owner()->getOrientedCurve(coedge->getEdge());
}

OdResult OdBrLoopEdgeTraverser::getParamCurveAsNurb(OdGeNurbCurve2d& curve) const {
  const OdITrLoopEdge* imp = static_cast<const OdITrLoopEdge*>(checkedImp());
  const OdIBrCoedge* coedge = imp->item();
  // The order matters: the coedge is tested before its edge is read, and both before the loop is
  // asked for the parameter curve. All three failures give the same status.
  if (!coedge || !coedge->getEdge() || !imp->owner()->getPcurveAsNurb(coedge->getEdge(), curve))
    return eDegenerateGeometry;
  return eOk;
}

// Loop vertices

OdBrLoopVertexTraverser::OdBrLoopVertexTraverser() : OdBrTraverser(newImp<OdITrLoopVertex>()) {}

OdResult OdBrLoopVertexTraverser::setLoop(const OdBrLoop& loop) {
  checkedImp();
  // Vertices come from the loop's own step function, so the checks on the first edge in the
  // loop-edge traverser do not apply here.
  return setUp<OdITrLoopVertex>(*this, loop, m_path, &OdIBrLoop::nextVertex,
                                brErrNothingToTraverse);
}

OdBrVertex OdBrLoopVertexTraverser::getVertex() const {
  return handleOf<OdBrVertex>(impOf<OdITrLoopVertex>(*this)->item(), *this);
}

// Edge loops

OdBrEdgeLoopTraverser::OdBrEdgeLoopTraverser() : OdBrTraverser(newImp<OdITrEdgeLoop>()) {}

OdResult OdBrEdgeLoopTraverser::setEdge(const OdBrEdge& edge) {
  OdITrEdgeLoop* imp = static_cast<OdITrEdgeLoop*>(checkedImp());
  OdIBrEdge* owner = dynamic_cast<OdIBrEdge*>(edge.implementation());
  if (!owner)
    return brErrUnrecoverable;
  OdIBrCoedge* first = nullptr;
  owner->nextCoedge(nullptr, first);
  // An edge that no coedge uses belongs to no loop and is refused before init() is called.
  if (!first || !imp->init(owner, first, nullptr))
    return brErrTopologyUnsuited;
  m_path = edge.idPath();
  return eOk;
}

OdResult OdBrEdgeLoopTraverser::setEdgeAndLoop(const OdBrLoopEdgeTraverser& loopEdge) {
  OdITrEdgeLoop* imp = static_cast<OdITrEdgeLoop*>(checkedImp());
  const OdITrLoopEdge* other = impOf<OdITrLoopEdge>(loopEdge);
  OdIBrCoedge* coedge = other ? other->item() : nullptr;
  // Null is carried along from a missing implementation, coedge or edge, so the single test below
  // covers all three.
  OdIBrEdge* edge = coedge ? coedge->getEdge() : nullptr;
  if (!edge)
    return brErrTopologyUnsuited;
  // Starting at the given coedge makes getLoop() return the loop the other traverser was walking;
  // next() then moves on to other uses of the edge.
  if (!imp->init(edge, coedge, nullptr))
    return brErrNothingToTraverse;
  m_path = loopEdge.idPath();
  return eOk;
}

OdBrLoop OdBrEdgeLoopTraverser::getLoop() const {
  const OdIBrCoedge* coedge = impOf<OdITrEdgeLoop>(*this)->item();
  // As with edges of a loop, the item is a coedge, and the handle is made from the loop it belongs
  // to.
  return handleOf<OdBrLoop>(coedge ? coedge->getLoop() : nullptr, *this);
}
