/*
 * Runs the shared tessellation algorithm over reference-counted contours and vertices that are
 * allocated one by one. CountedOps gives the algorithm its list and memory operations, so the
 * counting stays out of the algorithm itself. Contours own each other through next, and a contour
 * deletes its own ring when its last reference goes.
 */
#include "geometry/hatch/OdGeTess.h"

#include "geometry/internal/OdGeTessAlgorithm.h"
#include "runtime/objects/RxObjectImpl.h"

#include <utility>

namespace {

using Contour = OdGeTess::Contour;
using Vertex = OdGeTess::Vertex;

struct CountedOps {
  static Contour* next(Contour* c) { return c->next.get(); }
  // The new contour's first reference goes to whoever links it.
  static Contour* newContourLike(Contour* like) {
    // detach gives up the smart pointer without lowering the count; insertAfter later attaches
    // that same reference instead of adding one.
    return OdGeTess::createContour(like->points, (like->flags & kOdGeTessPoints2d) != 0).detach();
  }
  static void insertAfter(Contour* at, Contour* c) {
    OdGeTess::ContourPtr adopted(c, kOdRxObjAttach);
    adopted->next = at->next;
    at->next = std::move(adopted);
  }
  static void removeAfter(Contour* at) {
    OdGeTess::ContourPtr dropped = at->next;
    // dropped keeps the contour alive while the link moves past it.
    at->next = dropped->next;
    dropped->next = nullptr;
  }
  static Vertex* newVertex(Contour*) { return new Vertex{}; }
  static void releaseVertex(Contour*, Vertex* v) { delete v; }
};

} // namespace

OdGeTess::Contour::~Contour() {
  // Take over the chain link by link while only this chain holds it.
  while (!next.isNull() && next->getReferenceCount() == 1) {
    // The following link is taken out before detached dies at the end of the pass, so that
    // destructor finds an empty next and does not recurse.
    ContourPtr detached = std::move(next);
    next = std::move(detached->next);
  }
  if (head) {
    // Opens the ring behind its last vertex, so the loop ends at null.
    head->prev->next = nullptr;
    for (Vertex* v = head; v;) {
      Vertex* n = v->next;
      delete v;
      v = n;
    }
    head = nullptr;
  }
}

OdGeTess::ContourPtr OdGeTess::createContour(const void* points, bool is2d) {
  ContourPtr contour = OdRxObjectImpl<Contour>::createObject();
  contour->points = points;
  contour->flags = is2d ? OdUInt32(kOdGeTessPoints2d) : 0u;
  return contour;
}

OdGeTess::Vertex* OdGeTess::Contour::addVertex(OdInt32 pointIndex, OdInt32 edgeTag) {
  Vertex* v = new Vertex{this, nullptr, nullptr, pointIndex, edgeTag};
  if (!head) {
    head = v->next = v->prev = v;
  } else {
    v->next = head;
    v->prev = head->prev;
    head->prev->next = v;
    head->prev = v;
  }
  return v;
}

OdGeTess::ContourPtr OdGeTess::Contour::tessellate(OdUInt32 flags, double tolerance) {
  Contour* first = OdGeTessAlgorithm<Contour, CountedOps>::run(this, flags, tolerance);
  // The copied chain arrives with a reference to take over; otherwise the returned pointer adds
  // its own.
  if (flags & kOdGeTessCopyInput)
    return ContourPtr(first, kOdRxObjAttach);
  return ContourPtr(first);
}
