#pragma once
// The visitor of the selection walk: a container's spatial index calls it for each entity node
// whose extents meet the query shape, and it hit-tests the node (or draws its drawable) through
// the walk's vectorizer, whose selection node decides what was hit.

#include "runtime/OdTypes.h"
#include "spatialindex/OdSiSpatialIndex.h"

class OdGeExtents3d;
class OdGePoint2d;
class OdGsBaseVectorizer;
class OdGsSelectionReactor;

class OdSiSelBaseVisitor : public OdSiVisitor {
public:
  OdSiSelBaseVisitor(OdGsBaseVectorizer* vectorizer, OdGsSelectionReactor* reactor, OdInt32 mode,
                     bool drawsDirectly)
      : m_pVectorizer(vectorizer), m_pReactor(reactor), m_nMode(mode),
        m_bDrawsDirectly(drawsDirectly) {}
  OdSiSelBaseVisitor(const OdSiSelBaseVisitor&) = delete;
  OdSiSelBaseVisitor& operator=(const OdSiSelBaseVisitor&) = delete;

  // Set before the query; null outside it.
  const OdSiShape* m_pQueryShape = nullptr;
  OdGsBaseVectorizer* m_pVectorizer;
  OdGsSelectionReactor* m_pReactor;
  OdInt32 m_nMode;
  // The vectorizer asks for a drawing pass (its deviceQueryC).
  bool m_bDrawsDirectly;

protected:
  ~OdSiSelBaseVisitor() = default;
};

class OdSiSelectVisitor : public OdSiSelBaseVisitor {
public:
  using OdSiSelBaseVisitor::OdSiSelBaseVisitor;

  // A node skipped for display (unless selectable when skipped) or without a drawable is passed
  // over; a reference draws its drawable unless its own hit test answers, any other node runs
  // its hit test. The completely-inside flag is not used.
  void visit(OdSiEntity* entity, bool completelyInside) override;
  // Queries the index with the view's shape of the index's and the container's extents, narrowed
  // to the area (2D eye coordinates; no points: the whole view).
  void searchIndex(const OdGeExtents3d& containerExtents, const OdSiSpatialIndex& index,
                   const OdGePoint2d* points, OdInt32 count);
};
