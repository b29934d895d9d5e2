/*
 * Sweeps a line along the a axis over a set of edges and reports each event point with the edges
 * active just before it. Starts and ends are queued first; crossings are found between neighbours
 * in the active set and queued as the sweep advances. The active set is a tree ordered by height,
 * whose comparator reads the shared sweep state, so position, event height and mode must be set
 * before the tree is searched or changed. Edges lying on each other compare equal and form runs,
 * which the neighbour tests treat as a whole. Where tolerances disturb the order, lookups repair
 * the tree or fall back to a linear search.
 */
#include "geometry/hatch/OdGeSweepLine.h"

#include "geometry/curves/OdGeLineSeg2d.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Marks an edge without extent along the sweep axis. buildQueue gives it no events, so it does not
// enter the active set.
constexpr double kNoSlope = DBL_MAX;

// Queue order: p before q when q lies beyond p along a, or level with it (within tp) and above.
struct PointLess {
  double tp;
  bool operator()(const OdGePoint2d& p, const OdGePoint2d& q) const {
    // Points closer than tp in both coordinates are neither before nor after each other, so the
    // queue treats them as one event.
    if (q.x - p.x > tp)
      return true;
    return std::fabs(q.x - p.x) < tp && q.y - p.y > tp;
  }
};

// Either one sub-event or, once a second one arrives, a map from edge to kind in which the first
// kind recorded for an edge stays.
struct Event {
  bool isMap = false;
  OdGeSweepSubEvent single{OdGeSweepSubEvent::kStart, -1, -1};
  std::map<OdInt32, OdInt32> entries;

  explicit Event(const OdGeSweepSubEvent& sub) : single(sub) {}

  // Merges a further sub-event at the same point. A crossing of edges 3 and 5 followed by a
  // crossing of 5 and 3 stays single; a start of edge 7 then turns it into a map with 3 and 5 as
  // crossings and 7 as a start.
  void add(const OdGeSweepSubEvent& sub) {
    const bool crossing = sub.kind == OdGeSweepSubEvent::kCrossing;
    if (!isMap) {
      const bool ownCrossing = single.kind == OdGeSweepSubEvent::kCrossing;
      auto holds = [&](OdInt32 edge) {
        return edge == single.firstEdge || (ownCrossing && edge == single.secondEdge);
      };
      if (holds(sub.firstEdge) && (!crossing || holds(sub.secondEdge)))
        return;
      isMap = true;
      entries.emplace(single.firstEdge, single.kind);
      if (ownCrossing)
        entries.emplace(single.secondEdge, single.kind);
    }
    // emplace does not overwrite, which is what lets the first recorded kind win.
    entries.emplace(sub.firstEdge, sub.kind);
    if (crossing)
      entries.emplace(sub.secondEdge, sub.kind);
  }
};

using EventQueue = std::map<OdGePoint2d, Event, PointLess>;

// Comparator state shared by the active set: sweep position a0, event height h and the mode
// (0: edges meeting at the event ordered as they run before it, 1: as they run after it).
struct SweepState {
  const OdGeSweepEdge* edges = nullptr;
  double a0 = 0.0;
  double h = std::numeric_limits<double>::lowest();
  int mode = 0;
  double tv = 0.0;
  double tp = 0.0;

  // Orders by height at a0 and, when the heights agree within tp, by slope. Edges equal in height
  // and slope are below in neither direction and so count as equivalent.
  bool below(OdInt32 e1, OdInt32 e2) const {
    const OdGeSweepEdge& edge1 = edges[e1];
    const OdGeSweepEdge& edge2 = edges[e2];
    const double c = edge1.valueAt(a0);
    const double e = edge2.valueAt(a0);
    if (e - c > tp)
      return true;
    if (c - e > tp)
      return false;
    // Two edges that meet at a point run in opposite order on its two sides: the steeper one is
    // below before it and above after it.
    const bool beforeRule = edge1.slope - edge2.slope > tv;
    const bool afterRule = edge2.slope - edge1.slope > tv;
    // With slopes 1 and -1 meeting at height 5 and the event at height 2, that meeting is still to
    // come and slope 1 is below. With the event at height 8 it has been passed, and slope -1 is
    // below.
    if (c - h > tp && e - h > tp)
      return beforeRule;
    if (h - c > tp && h - e > tp)
      return afterRule;
    return mode == 0 ? beforeRule : afterRule;
  }
};

// Edge indices in the nodes are swapped in place at a crossing.
struct Node {
  // Mutable because set elements are const; a write must leave the node in its place under the
  // comparator.
  mutable OdInt32 edge;
};

struct NodeBelow {
  const SweepState* state;
  bool operator()(const Node& x, const Node& y) const { return state->below(x.edge, y.edge); }
};

using ActiveSet = std::multiset<Node, NodeBelow>;
using NodeIt = ActiveSet::iterator;

// A crossing found while an event is processed; it waits in m_crossings until recordCrossings
// queues it.
struct Crossing {
  OdInt32 lower;
  OdInt32 upper;
  OdGePoint2d point;
};

class SweepRun {
public:
  SweepRun(OdGeSwLnEventCatcher& catcher, const OdGeSweepEdgeArray& edges, const OdGeTol& tol)
      : m_catcher(catcher), m_edges(edges), m_tol(tol), m_queue(PointLess{tol.equalPoint()}),
        m_active(NodeBelow{&m_state}) {
    m_state.edges = edges.asArrayPtr();
    m_state.tv = tol.equalVector();
    m_state.tp = tol.equalPoint();
  }

  void run();

private:
  bool below(OdInt32 e1, OdInt32 e2) const { return m_state.below(e1, e2); }
  void addSubEvent(const OdGePoint2d& point, const OdGeSweepSubEvent& sub);
  void buildQueue();
  void reduceDuplicates();
  void notifyCatcher(const Event& event);
  void processMap(Event& event);
  void processStart(OdInt32 edge);
  void processEnd(OdInt32 edge);
  void processCrossing(OdInt32 lower, OdInt32 upper);
  void recordCrossings();

  NodeIt lookup(OdInt32 edge);
  NodeIt linearLookup(OdInt32 edge);
  NodeIt lookupInMap(OdInt32 edge);
  NodeIt lookupRepairing(OdInt32 edge);
  NodeIt locate(OdInt32 edge);
  bool repair();
  NodeIt runFirst(NodeIt it) const;
  NodeIt runLast(NodeIt it) const;
  void test(OdInt32 lower, OdInt32 upper, bool startTest);
  bool confirms(OdInt32 lower, OdInt32 upper) const;
  bool collinear(OdInt32 e1, OdInt32 e2) const;

  OdGeSwLnEventCatcher& m_catcher;
  const OdGeSweepEdgeArray& m_edges;
  OdGeTol m_tol;
  // The comparator of m_active points here, so a change of a0, h or mode affects the next
  // comparison without any node being touched.
  SweepState m_state;
  EventQueue m_queue;
  ActiveSet m_active;
  // Key of the event being processed; crossings not beyond it are rejected, except in start tests.
  OdGePoint2d m_current;
  std::vector<Crossing> m_crossings;
  // This buffer and m_snapshot are refilled for each event, so the pointer and array handed to the
  // catcher describe the current event.
  std::vector<OdGeSweepSubEvent> m_entries;
  OdGeIntArray m_snapshot;
};

// A point within tolerance of a queued one joins that event, whose key stays the point that
// arrived first.
void SweepRun::addSubEvent(const OdGePoint2d& point, const OdGeSweepSubEvent& sub) {
  auto it = m_queue.find(point);
  if (it == m_queue.end())
    m_queue.emplace(point, Event(sub));
  else
    it->second.add(sub);
}

void SweepRun::buildQueue() {
  const OdUInt32 n = m_edges.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    const OdGeSweepEdge& edge = m_edges[i];
    if (edge.slope == kNoSlope)
      continue;
    const OdInt32 index = static_cast<OdInt32>(i);
    addSubEvent({edge.aMin, edge.bAtMin}, {OdGeSweepSubEvent::kStart, index, -1});
    addSubEvent({edge.aMax, edge.bAtMax}, {OdGeSweepSubEvent::kEnd, index, -1});
  }
}

// Coincident copies of one segment (shared loop edges) are thinned before they enter the active
// set: of three or more edges starting at one point and ending at one point, one stays, or two
// when their number is even, so the parity of every strip is kept.
void SweepRun::reduceDuplicates() {
  const PointLess less{m_tol.equalPoint()};
  for (auto& [point, event] : m_queue) {
    // Events with ten or fewer edges are left as they are.
    if (!event.isMap || event.entries.size() <= 10)
      continue;
    std::vector<std::pair<OdGePoint2d, std::vector<OdInt32>>> groups;
    for (const auto& [edge, kind] : event.entries) {
      if (kind != OdGeSweepSubEvent::kStart)
        continue;
      const OdGePoint2d farEnd(m_edges[edge].aMax, m_edges[edge].bAtMax);
      auto group = groups.begin();
      // Linear search for a group whose end point is neither before nor after this one, which is
      // the queue's own notion of equal points.
      while (group != groups.end() && (less(farEnd, group->first) || less(group->first, farEnd)))
        ++group;
      if (group == groups.end())
        groups.emplace_back(farEnd, std::vector<OdInt32>{edge});
      else
        group->second.push_back(edge);
    }
    for (const auto& group : groups) {
      const std::size_t size = group.second.size();
      if (size < 3)
        continue;
      const std::size_t kept = size % 2 == 0 ? 2 : 1;
      // Five coincident starts leave one edge and four leave two. The end sub-events of removed
      // edges stay queued; their lookup finds no node and they are passed over.
      for (std::size_t i = kept; i < size; ++i)
        event.entries.erase(group.second[i]);
    }
  }
}

// Passes the event on before it is applied, so the snapshot is the bottom-to-top order of the
// strip that ends here. A merged event is sent as one entry for each edge, in index order and with
// -1 as second edge, while a single crossing names both edges.
void SweepRun::notifyCatcher(const Event& event) {
  m_entries.clear();
  if (event.isMap) {
    for (const auto& [edge, kind] : event.entries)
      m_entries.push_back({kind, edge, -1});
  } else {
    m_entries.push_back(event.single);
  }
  m_snapshot.clear();
  for (const Node& node : m_active)
    m_snapshot.append(node.edge);
  m_catcher.onEvent(m_current, m_snapshot, m_entries.data(),
                    static_cast<OdUInt32>(m_entries.size()));
}

// Finds the node holding exactly this edge. lower_bound reaches the first equivalent node and the
// loop walks through the equivalents, so the result is end when the tree is out of order around
// the edge, even if the edge is active.
NodeIt SweepRun::lookup(OdInt32 edge) {
  NodeIt it = m_active.lower_bound(Node{edge});
  for (; it != m_active.end() && !below(edge, it->edge); ++it) {
    if (it->edge == edge)
      return it;
  }
  return m_active.end();
}

// Does not depend on the order of the tree, at the price of visiting the nodes one by one.
NodeIt SweepRun::linearLookup(OdInt32 edge) {
  for (NodeIt it = m_active.begin(); it != m_active.end(); ++it) {
    if (it->edge == edge)
      return it;
  }
  return m_active.end();
}

// Tries the order before the event, then the order after it, then a full scan. After a failed
// first try the mode stays at 1 for the caller. There is no repair here, since processMap repairs
// before its lookups and holds iterators that a repair could invalidate.
NodeIt SweepRun::lookupInMap(OdInt32 edge) {
  NodeIt it = lookup(edge);
  if (it != m_active.end())
    return it;
  m_state.mode = 1;
  it = lookup(edge);
  if (it != m_active.end())
    return it;
  return linearLookup(edge);
}

// Like lookupInMap, but repairs the tree before the second try. Mode 1 remains set afterwards in
// this case too.
NodeIt SweepRun::lookupRepairing(OdInt32 edge) {
  NodeIt it = lookup(edge);
  if (it != m_active.end())
    return it;
  m_state.mode = 1;
  repair();
  it = lookup(edge);
  if (it != m_active.end())
    return it;
  return linearLookup(edge);
}

// Lower bound that must compare equal to the edge (the node may hold an equal edge).
NodeIt SweepRun::locate(OdInt32 edge) {
  NodeIt it = m_active.lower_bound(Node{edge});
  if (it != m_active.end() && !below(edge, it->edge))
    return it;
  return m_active.end();
}

// Tolerances can leave the tree out of order; nodes below their predecessor are taken out and
// inserted again.
bool SweepRun::repair() {
  if (m_active.size() < 2)
    return false;
  ActiveSet taken(NodeBelow{&m_state});
  NodeIt kept = m_active.begin();
  NodeIt it = std::next(kept);
  while (it != m_active.end()) {
    // Compares with the last node kept, not with the direct predecessor. For heights 1, 5, 2, 3, 6
    // the nodes at 2 and 3 are taken out and 1, 5, 6 stay.
    if (below(it->edge, kept->edge)) {
      NodeIt following = std::next(it);
      taken.insert(m_active.extract(it));
      it = following;
    } else {
      kept = it++;
    }
  }
  if (taken.empty())
    return false;
  NodeIt previous = m_active.end();
  bool first = true;
  while (!taken.empty()) {
    auto node = taken.extract(taken.begin());
    // The nodes leave taken in ascending order, so the previous position is a good hint for the
    // next insertion.
    previous =
        first ? m_active.insert(std::move(node)) : m_active.insert(previous, std::move(node));
    first = false;
  }
  return true;
}

// Goes down to the first node of a run, the neighbouring nodes that do not compare below one
// another. Must not be given end.
NodeIt SweepRun::runFirst(NodeIt it) const {
  while (it != m_active.begin()) {
    NodeIt previous = std::prev(it);
    if (below(previous->edge, it->edge))
      break;
    it = previous;
  }
  return it;
}

// Counterpart at the upper end of the run; the iterator must point to a node, as its successor is
// read at once.
NodeIt SweepRun::runLast(NodeIt it) const {
  for (;;) {
    NodeIt following = std::next(it);
    if (following == m_active.end() || below(it->edge, following->edge))
      return it;
    it = following;
  }
}

// Notes a crossing of two neighbours for recordCrossings. The tree and the queue stay unchanged,
// so callers can test while iterating over runs.
void SweepRun::test(OdInt32 lower, OdInt32 upper, bool startTest) {
  if (lower == upper)
    return;
  OdGePoint2d point;
  if (!odgeSweepEdgesCross(m_edges[lower], m_edges[upper], m_tol, point))
    return;
  // Edges that have just crossed become neighbours of others they may already have met, so a point
  // not beyond the current event is dropped. A start test skips this check.
  if (!startTest && !PointLess{m_tol.equalPoint()}(m_current, point))
    return;
  m_crossings.push_back({lower, upper, point});
}

// The same geometric conditions as a non-start test, but without recording anything.
bool SweepRun::confirms(OdInt32 lower, OdInt32 upper) const {
  OdGePoint2d point;
  return lower != upper && odgeSweepEdgesCross(m_edges[lower], m_edges[upper], m_tol, point) &&
         PointLess{m_tol.equalPoint()}(m_current, point);
}

bool SweepRun::collinear(OdInt32 e1, OdInt32 e2) const {
  const OdGeSweepEdge& edge1 = m_edges[e1];
  const OdGeSweepEdge& edge2 = m_edges[e2];
  const double tv = m_tol.equalVector();
  if (std::fabs(edge1.slope - edge2.slope) > tv)
    return false;
  // Compares the heights of the extended lines at a = 0. A line of slope 1 through (1, 2) and one
  // of slope 1 through (3, 4) both give 1.
  const double b1 = edge1.bAtMin - edge1.slope * edge1.aMin;
  const double b2 = edge2.bAtMin - edge2.slope * edge2.aMin;
  return std::fabs(b1 - b2) <= tv;
}

// Handles several edges meeting at one point. Ending and crossing edges are taken out, crossing
// and starting ones are put in again in the order they have after the point, and the outermost
// edges are tested against their new neighbours.
void SweepRun::processMap(Event& event) {
  bool allEnds = true;
  for (const auto& entry : event.entries) {
    if (entry.second != OdGeSweepSubEvent::kEnd)
      allEnds = false;
  }
  // Comes before the lookups because these search by order and the iterators collected from them
  // must stay valid until the erase.
  repair();

  std::vector<NodeIt> found;
  std::vector<OdInt32> foundCrossings;
  for (const auto& [edge, kind] : event.entries) {
    if (kind == OdGeSweepSubEvent::kStart)
      continue;
    NodeIt it = lookupInMap(edge);
    if (it == m_active.end())
      continue;
    found.push_back(it);
    if (kind == OdGeSweepSubEvent::kCrossing)
      foundCrossings.push_back(edge);
  }

  auto isFound = [&](NodeIt it) {
    for (NodeIt f : found) {
      if (f == it)
        return true;
    }
    return false;
  };
  // The neighbours are needed when all edges end here, as the gap then closes. They are determined
  // before the erase, while the ending nodes still mark the place.
  NodeIt lowerNeighbour = m_active.end();
  NodeIt upperNeighbour = m_active.end();
  if (allEnds && !found.empty()) {
    NodeIt lowest = m_active.end();
    NodeIt highest = m_active.end();
    for (NodeIt it = m_active.begin(); it != m_active.end(); ++it) {
      if (!isFound(it))
        continue;
      if (lowest == m_active.end())
        lowest = it;
      highest = it;
    }
    // Steps over nodes that end here too, down to the nearest one that survives.
    for (NodeIt it = lowest; it != m_active.begin();) {
      --it;
      if (!isFound(it)) {
        lowerNeighbour = it;
        break;
      }
    }
    for (NodeIt it = std::next(highest); it != m_active.end(); ++it) {
      if (!isFound(it)) {
        upperNeighbour = it;
        break;
      }
    }
  }

  // Erasing from a multiset leaves iterators to other nodes valid, so the two neighbours can be
  // used afterwards.
  for (NodeIt it : found)
    m_active.erase(it);

  // The insertions below must sort the edges by their course after the point.
  m_state.mode = 1;
  // A crossing edge that was not found is not active any more and is not put back.
  OdInt32 steepest = -1;
  // After the point the steepest edge is the top of the bundle and the flattest one the bottom;
  // those between them spread out from the same point and need no test against outside neighbours.
  OdInt32 flattest = -1;
  for (const auto& [edge, kind] : event.entries) {
    if (kind == OdGeSweepSubEvent::kEnd)
      continue;
    if (kind == OdGeSweepSubEvent::kCrossing) {
      bool wasFound = false;
      for (OdInt32 e : foundCrossings)
        wasFound = wasFound || e == edge;
      if (!wasFound)
        continue;
    }
    m_active.insert(Node{edge});
    const double slope = m_edges[edge].slope;
    if (steepest < 0 || slope > m_edges[steepest].slope)
      steepest = edge;
    if (flattest < 0 || slope < m_edges[flattest].slope)
      flattest = edge;
  }

  // Nothing was put back. If edges remain on both sides of the gap they are now adjacent, and the
  // run below is tested against the top edge of the run above.
  if (steepest < 0) {
    if (lowerNeighbour == m_active.end() || upperNeighbour == m_active.end())
      return;
    const NodeIt upper = runLast(upperNeighbour);
    const NodeIt first = runFirst(lowerNeighbour);
    const NodeIt last = runLast(first);
    for (NodeIt it = first;; ++it) {
      test(it->edge, upper->edge, false);
      if (it == last)
        break;
    }
    return;
  }

  NodeIt steepNode = locate(steepest);
  NodeIt flatNode = locate(flattest);
  // A miss means the tree is not in order around the edge, so it is repaired and both searches are
  // done again, since the repair may move either node.
  if (steepNode == m_active.end() || flatNode == m_active.end()) {
    repair();
    steepNode = locate(steepest);
    flatNode = locate(flattest);
  }
  // Each edge level with the steepest is tested against each edge of the next run above, because
  // coincident copies cross at the same point and any of them may reach further.
  if (steepNode != m_active.end()) {
    const NodeIt first = runFirst(steepNode);
    const NodeIt last = runLast(steepNode);
    const NodeIt aboveFirst = std::next(last);
    if (aboveFirst != m_active.end()) {
      const NodeIt aboveLast = runLast(aboveFirst);
      for (NodeIt it = first;; ++it) {
        for (NodeIt above = aboveFirst;; ++above) {
          test(it->edge, above->edge, false);
          if (above == aboveLast)
            break;
        }
        if (it == last)
          break;
      }
    }
  }
  // The mirrored test at the bottom: the run below against the edges level with the flattest.
  if (flatNode != m_active.end()) {
    const NodeIt first = runFirst(flatNode);
    const NodeIt last = runLast(flatNode);
    if (first != m_active.begin()) {
      const NodeIt belowLast = std::prev(first);
      const NodeIt belowFirst = runFirst(belowLast);
      for (NodeIt under = belowFirst;; ++under) {
        for (NodeIt it = first;; ++it) {
          test(under->edge, it->edge, false);
          if (it == last)
            break;
        }
        if (under == belowLast)
          break;
      }
    }
  }
}

// A new edge exists from this point on, so it is placed by its course after the event and tested
// against the runs directly above and below it.
void SweepRun::processStart(OdInt32 edge) {
  m_state.mode = 1;
  const NodeIt node = m_active.insert(Node{edge});
  const NodeIt above = std::next(node);
  if (above != m_active.end()) {
    const NodeIt last = runLast(above);
    for (NodeIt it = runFirst(above);; ++it) {
      // A neighbour that compares equal to the new edge has the new node in its own run.
      if (it != node)
        test(edge, it->edge, true);
      if (it == last)
        break;
    }
  }
  if (node != m_active.begin()) {
    const NodeIt under = std::prev(node);
    const NodeIt last = runLast(under);
    for (NodeIt it = runFirst(under);; ++it) {
      if (it != node)
        test(it->edge, edge, true);
      if (it == last)
        break;
    }
  }
}

// Tests the edges around the gap and removes the node. An edge that is not active, such as a
// thinned duplicate, is passed over.
void SweepRun::processEnd(OdInt32 edge) {
  const NodeIt node = lookupRepairing(edge);
  if (node == m_active.end())
    return;
  // The neighbours are looked for outside the run of coincident edges, since copies within it do
  // not cross each other.
  const NodeIt first = runFirst(node);
  const NodeIt last = runLast(node);
  const NodeIt aboveFirst = std::next(last);
  if (first != m_active.begin() && aboveFirst != m_active.end()) {
    const OdInt32 under = std::prev(first)->edge;
    const NodeIt aboveLast = runLast(aboveFirst);
    for (NodeIt it = aboveFirst;; ++it) {
      test(under, it->edge, false);
      if (it == aboveLast)
        break;
    }
  }
  // Removes this node alone; equal copies stay until their own end sub-event.
  m_active.erase(node);
}

// Exchanges two edges at their crossing. Both must be found, by order, after a repair or by a full
// scan; otherwise the active set keeps its order.
void SweepRun::processCrossing(OdInt32 lower, OdInt32 upper) {
  NodeIt lowerNode = lookup(lower);
  NodeIt upperNode = lookup(upper);
  if (lowerNode == m_active.end() || upperNode == m_active.end()) {
    m_state.mode = 1;
    repair();
    lowerNode = lookup(lower);
    upperNode = lookup(upper);
    if (lowerNode == m_active.end())
      lowerNode = linearLookup(lower);
    if (upperNode == m_active.end())
      upperNode = linearLookup(upper);
    if (lowerNode == m_active.end() || upperNode == m_active.end())
      return;
  }
  // Beyond the point the former lower edge is on top and meets the next edge above, while the
  // former upper edge meets the next one below.
  const NodeIt aboveUpper = std::next(upperNode);
  if (aboveUpper != m_active.end())
    test(lower, aboveUpper->edge, false);
  if (lowerNode != m_active.begin())
    test(std::prev(lowerNode)->edge, upper, false);
  // The nodes stay and exchange their edges, which saves an erase and an insert. Mode 1 then makes
  // the comparator agree with the new order.
  lowerNode->edge = upper;
  upperNode->edge = lower;
  m_state.mode = 1;
}

// A crossing at a point that already is an event is left to the comparator and the repair.
void SweepRun::recordCrossings() {
  for (std::size_t i = 0; i < m_crossings.size(); ++i) {
    const Crossing crossing = m_crossings[i];
    // The event being processed is still in the queue, so a crossing at its own point is skipped
    // here as well.
    if (m_queue.find(crossing.point) != m_queue.end())
      continue;
    auto inserted = m_queue.emplace(
        crossing.point, Event({OdGeSweepSubEvent::kCrossing, crossing.lower, crossing.upper}));
    Event& event = inserted.first->second;
    const NodeIt lowerNode = lookupRepairing(crossing.lower);
    const NodeIt upperNode = lookupRepairing(crossing.upper);
    if (lowerNode == m_active.end() || upperNode == m_active.end())
      continue;
    // Collinear bundles: copies of the lower edge below it and of the upper edge above it cross
    // at the same point.
    std::vector<OdInt32> lowerBundle{crossing.lower};
    for (NodeIt it = lowerNode; it != m_active.begin();) {
      --it;
      if (!collinear(it->edge, crossing.lower))
        break;
      lowerBundle.push_back(it->edge);
    }
    // Starts at 1 because the pair of the first entry is already the event itself. If edge 6 is a
    // copy of lower edge 4 and the upper edge is 9, the event grows from (4, 9) to a map of 4, 6
    // and 9.
    for (std::size_t k = 1; k < lowerBundle.size(); ++k) {
      if (confirms(lowerBundle[k], crossing.upper))
        event.add({OdGeSweepSubEvent::kCrossing, lowerBundle[k], crossing.upper});
    }
    // Each copy above the upper edge is paired with the whole lower bundle; confirms drops pairs
    // whose own extents do not reach the crossing.
    for (NodeIt it = std::next(upperNode); it != m_active.end(); ++it) {
      if (!collinear(it->edge, crossing.upper))
        break;
      for (OdInt32 under : lowerBundle) {
        if (confirms(under, it->edge))
          event.add({OdGeSweepSubEvent::kCrossing, under, it->edge});
      }
    }
  }
}

// Takes events in order of a and then height until the queue is empty. For each one the catcher is
// told first, then the active set is updated, and the crossings found on the way are queued last.
void SweepRun::run() {
  buildQueue();
  reduceDuplicates();
  while (!m_queue.empty()) {
    const EventQueue::iterator current = m_queue.begin();
    m_current = current->first;
    m_state.a0 = m_current.x;
    m_state.h = std::numeric_limits<double>::lowest();
    m_state.mode = 0;
    notifyCatcher(current->second);
    // From here on, edges meeting below this height count as past their meeting point and edges
    // meeting above it as still before it.
    m_state.h = m_current.y;
    m_state.mode = 0;
    m_crossings.clear();

    Event& event = current->second;
    if (event.isMap) {
      processMap(event);
    } else {
      const OdGeSweepSubEvent sub = event.single;
      switch (sub.kind) {
      case OdGeSweepSubEvent::kStart:
        processStart(sub.firstEdge);
        break;
      case OdGeSweepSubEvent::kEnd:
        processEnd(sub.firstEdge);
        break;
      default:
        processCrossing(sub.firstEdge, sub.secondEdge);
        break;
      }
    }
    recordCrossings();
    // Erased after recordCrossings, which relies on finding the current point in the queue; map
    // insertions in between leave the iterator valid.
    m_queue.erase(current);
  }
  m_active.clear();
}

} // namespace

// Converts segments to edges in sweep and cross coordinates. Dropped segments leave no hole:
// edges, edgeLoops and the front of sourceIndices share one index, which is not the segment index.
void odgeBuildSweepEdges(const OdGeLineSeg2dArray& segments, OdGeSweepEdgeArray& edges,
                         OdGeIntArray& edgeLoops, OdGeIntArray* sourceIndices,
                         const OdGeIntArray& segmentLoops, const OdGeTol& tol, int axis) {
  const OdUInt32 n = segments.length();
  edges.clear();
  edgeLoops.clear();
  if (sourceIndices)
    sourceIndices->resize(n, -1);
  const unsigned int sweep = axis == 0 ? 0 : 1;
  const unsigned int cross = 1 - sweep;
  OdUInt32 kept = 0;
  for (OdUInt32 i = 0; i < n; ++i) {
    const OdGeLineSeg2d& segment = segments[i];
    const OdGePoint2d start = segment.startPoint();
    const OdGePoint2d end = segment.endPoint();
    OdGeSweepEdge edge{start[sweep], start[cross], end[sweep], end[cross], 0.0};
    // Orients the edge along the sweep. With axis 1 the segment (2, 5) to (4, 1) becomes aMin 1,
    // bAtMin 4, aMax 5, bAtMax 2, with slope -0.5.
    if (edge.aMax < edge.aMin) {
      std::swap(edge.aMin, edge.aMax);
      std::swap(edge.bAtMin, edge.bAtMax);
    }
    // Segments parallel to the sweep lines bound no strip from above or below, so they take no
    // part in the sweep.
    if (edge.aMax - edge.aMin < tol.equalPoint())
      continue;
    edge.slope =
        edge.aMax == edge.aMin ? kNoSlope : (edge.bAtMax - edge.bAtMin) / (edge.aMax - edge.aMin);
    const OdInt32 loop = segmentLoops[i];
    edges.append(edge);
    edgeLoops.append(loop);
    if (sourceIndices)
      (*sourceIndices)[kept] = static_cast<OdInt32>(i);
    ++kept;
  }
}

void odgeSweepLine(OdGeSwLnEventCatcher& catcher, const OdGeSweepEdgeArray& edges,
                   const OdGeTol& tol) {
  SweepRun(catcher, edges, tol).run();
}

// Solves for the common point of two edges and accepts it strictly inside both, so edges that
// merely share an end point do not cross. crossing is written on success alone.
bool odgeSweepEdgesCross(const OdGeSweepEdge& edgeA, const OdGeSweepEdge& edgeB, const OdGeTol& tol,
                         OdGePoint2d& crossing) {
  const double daA = edgeA.aMax - edgeA.aMin;
  const double dbA = edgeA.bAtMax - edgeA.bAtMin;
  const double daB = edgeB.aMax - edgeB.aMin;
  const double dbB = edgeB.bAtMax - edgeB.bAtMin;
  // Cross product of the two directions; zero means parallel.
  const double g = dbA * daB - daA * dbB;
  if (g == 0.0)
    return false;
  const double tv = tol.equalVector();
  // The quotient is the squared sine of the angle between the edges, 0.5 for 45 degrees, so nearly
  // parallel edges are rejected independently of their lengths.
  if (g * g / ((daB * daB + dbB * dbB) * (daA * daA + dbA * dbA)) <= tv * tv)
    return false;
  // Parameter along edge A. For A from (0, 0) to (4, 4) and B from (0, 4) to (4, 0), g is 32 and t
  // is 16 / 32 = 0.5, which gives (2, 2).
  const double t = (daB * (edgeB.bAtMin - edgeA.bAtMin) - dbB * (edgeB.aMin - edgeA.aMin)) / g;
  const OdGePoint2d point(edgeA.aMin + daA * t, edgeA.bAtMin + dbA * t);
  // Strictly inside in both coordinates; a coordinate in which an edge is constant takes only
  // that value.
  auto inside = [](double value, double end1, double end2) {
    if (end1 == end2)
      return value == end1;
    const double low = end1 < end2 ? end1 : end2;
    const double high = end1 < end2 ? end2 : end1;
    return low < value && value < high;
  };
  if (!inside(point.x, edgeA.aMin, edgeA.aMax) || !inside(point.y, edgeA.bAtMin, edgeA.bAtMax) ||
      !inside(point.x, edgeB.aMin, edgeB.aMax) || !inside(point.y, edgeB.bAtMin, edgeB.bAtMax))
    return false;
  crossing = point;
  return true;
}
