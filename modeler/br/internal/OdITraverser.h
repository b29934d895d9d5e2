#pragma once
// The implementation traversers behind the public ones: an owner, its first item and the current
// one (null while on the first). Stepping asks the owner for the item after the current one.
//
// A step depends only on the item it leaves, so a walk that meets an item again before its first
// one circles for ever: damaged data. Each lap keeps the items it met; a step onto one of them
// ends the lap on the first item and marks the walk cut. A lap therefore takes at most as many
// steps as the model has items.

#include "modeler/acis/brep/OdIBrEntity.h"
#include "runtime/objects/RxObject.h"

#include <cstddef>
#include <typeinfo>
#include <unordered_set>
#include <vector>

class OdIBaseTraverser : public OdRxObject {
public:
  virtual bool done() const = 0;
  virtual void next() = 0;
  virtual void restart() = 0;
  virtual bool isEqual(const OdIBaseTraverser* other) const = 0;
  virtual bool isNull() const = 0;
  // True when the last step came back to an item of the lap other than its first.
  bool cut() const { return m_cut; }

protected:
  // A new lap from the first item.
  void startLap() {
    m_cut = false;
    m_seenFew.clear();
    m_seenMany.clear();
  }
  // Records the item the walk landed on; false when the lap had met it already.
  bool visit(const void* item) {
    if (m_seenMany.empty()) {
      for (const void* seen : m_seenFew)
        if (seen == item)
          return false;
      if (m_seenFew.size() < kFew) {
        m_seenFew.push_back(item);
        return true;
      }
      m_seenMany.insert(m_seenFew.begin(), m_seenFew.end());
    }
    return m_seenMany.insert(item).second;
  }
  // Ends the lap on the first item as cut.
  void markCut() { m_cut = true; }

private:
  // Loops and chains are mostly short: a list before a hash set.
  static constexpr std::size_t kFew = 32;
  std::vector<const void*> m_seenFew;
  std::unordered_set<const void*> m_seenMany;
  bool m_cut = false;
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
    startLap();
    return true;
  }

  bool done() const override { return m_first == m_current; }
  void next() override {
    if (!m_owner)
      return;
    if (m_current == nullptr || m_current == m_first)
      startLap();
    step(m_owner, m_first, m_current);
    // A step onto no item (damaged data) ends the walk as a step back onto a met one does.
    if (m_current == nullptr || (m_current != m_first && !visit(m_current))) {
      m_current = m_first;
      markCut();
    }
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
    startLap();
    return true;
  }

  bool done() const override { return m_first == m_current; }
  void next() override {
    if (!m_first)
      return;
    if (m_current == nullptr || m_current == m_first)
      startLap();
    m_first->nextPartner(m_first, m_current);
    if (m_current == nullptr || (m_current != m_first && !visit(m_current))) {
      m_current = m_first;
      markCut();
    }
  }
  void restart() override {
    m_current = nullptr;
    startLap();
  }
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
