#pragma once
// The implementation traversers behind the public ones: an owner, its first item and the current
// one (null while on the first). Stepping asks the owner for the item after the current one.

#include "modeler/acis/brep/OdIBrEntity.h"
#include "runtime/objects/RxObject.h"

#include <typeinfo>

class OdIBaseTraverser : public OdRxObject {
public:
  virtual bool done() const = 0;
  virtual void next() = 0;
  virtual void restart() = 0;
  virtual bool isEqual(const OdIBaseTraverser* other) const = 0;
  virtual bool isNull() const = 0;
};

template <class Owner, class Item>
class OdITraverser : public OdIBaseTraverser {
public:
  ~OdITraverser() override {
    m_owner = nullptr;
    m_first = nullptr;
    m_current = nullptr;
  }

  // Refused (nothing changed) without owner or first item.
  bool init(Owner* owner, Item* first, Item* current) {
    if (!owner || !first)
      return false;
    m_owner = owner;
    m_first = first;
    m_current = current == first ? nullptr : current;
    return true;
  }

  bool done() const override { return m_first == m_current; }
  void next() override {
    if (m_owner)
      step(m_owner, m_first, m_current);
  }
  void restart() override { init(m_owner, m_first, nullptr); }
  bool isEqual(const OdIBaseTraverser* other) const override {
    if (!other || typeid(*other) != typeid(*this))
      return false;
    const auto* same = static_cast<const OdITraverser*>(other);
    return same->m_owner == m_owner && same->item() == item();
  }
  bool isNull() const override { return m_owner == nullptr; }

  Owner* owner() const { return m_owner; }
  Item* first() const { return m_first; }
  // The item the traverser stands on.
  Item* item() const { return m_current ? m_current : m_first; }

protected:
  virtual void step(Owner* owner, Item* first, Item*& current) = 0;

private:
  Owner* m_owner = nullptr;
  Item* m_first = nullptr;
  Item* m_current = nullptr;
};

// An implementation whose step is the owner's step operation.
template <class Owner, class Item, Item* (Owner::*Step)(Item*, Item*&)>
class OdITrStepping : public OdITraverser<Owner, Item> {
  void step(Owner* owner, Item* first, Item*& current) override { (owner->*Step)(first, current); }
};

using OdITrBrepComplex = OdITrStepping<OdIBrFile, OdIBrComplex, &OdIBrFile::nextLump>;
using OdITrComplexShell = OdITrStepping<OdIBrComplex, OdIBrShell, &OdIBrComplex::nextShell>;
using OdITrShellFace = OdITrStepping<OdIBrShell, OdIBrFace, &OdIBrShell::nextFace>;
using OdITrBrepFace = OdITrStepping<OdIBrFile, OdIBrFace, &OdIBrFile::nextFace>;
using OdITrBrepEdge = OdITrStepping<OdIBrFile, OdIBrEdge, &OdIBrFile::nextEdge>;
using OdITrFaceLoop = OdITrStepping<OdIBrFace, OdIBrLoop, &OdIBrFace::nextLoop>;
using OdITrLoopEdge = OdITrStepping<OdIBrLoop, OdIBrCoedge, &OdIBrLoop::nextCoedge>;
using OdITrLoopVertex = OdITrStepping<OdIBrLoop, OdIBrVertex, &OdIBrLoop::nextVertex>;

// The coedges around one edge: the partner ring from the first coedge.
class OdITrEdgeLoop : public OdIBaseTraverser {
public:
  ~OdITrEdgeLoop() override {
    m_first = nullptr;
    m_current = nullptr;
  }

  // Refused without edge or coedge, for a coedge of another edge or one in no loop.
  bool init(OdIBrEdge* edge, OdIBrCoedge* coedge, OdIBrCoedge* current) {
    if (!edge || !coedge || coedge->getEdge() != edge || !coedge->getLoop())
      return false;
    m_first = coedge;
    m_current = current == coedge ? nullptr : current;
    return true;
  }

  bool done() const override { return m_first == m_current; }
  void next() override {
    if (m_first)
      m_first->nextPartner(m_first, m_current);
  }
  void restart() override { m_current = nullptr; }
  bool isEqual(const OdIBaseTraverser* other) const override {
    if (!other || typeid(*other) != typeid(*this))
      return false;
    const auto* same = static_cast<const OdITrEdgeLoop*>(other);
    return same->m_first == m_first && same->item() == item();
  }
  bool isNull() const override { return m_first == nullptr; }

  OdIBrCoedge* first() const { return m_first; }
  OdIBrCoedge* item() const { return m_current ? m_current : m_first; }

private:
  OdIBrCoedge* m_first = nullptr;
  OdIBrCoedge* m_current = nullptr;
};
