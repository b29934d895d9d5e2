#pragma once
// The convex pieces of a tessellation as triangles.

#include "geometry/hatch/OdGeTess2.h"

#include <vector>

// Each piece from `first` on as a fan from its first corner: onTriangle(three point indices).
template <class OnTriangle>
void odgiForEachFanTriangle(OdGeTess2::Contour* first, OnTriangle&& onTriangle) {
  std::vector<OdInt32> ring;
  for (OdGeTess2::Contour* piece = first; piece; piece = piece->next) {
    if (!piece->head)
      continue;
    ring.clear();
    const OdGeTess2::Vertex* vertex = piece->head;
    do {
      ring.push_back(vertex->pointIndex);
      vertex = vertex->next;
    } while (vertex && vertex != piece->head);
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
      const OdInt32 triangle[3] = {ring[0], ring[k], ring[k + 1]};
      onTriangle(triangle);
    }
  }
}
