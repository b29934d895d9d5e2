#pragma once
// The loop record: a ring of coedges bounding a face.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

namespace ACIS {

class Coedge;
class Face;

class Loop : public TopologyRecord<ENTITYPatTemplate, OdIBrLoop> {
public:
  explicit Loop(File* file);
  // A loop in the first coedge's file: the coedges, in order, form its ring and take the loop as
  // owner. No coedge throws ABException 1.
  Loop(Coedge* const* coedges, OdInt32 count);

  // Next loop, first coedge, owning face.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  // ABException 6 when the loop has a first coedge already; otherwise every coedge of its ring
  // takes the loop as owner.
  virtual void setCoedges(Coedge* first);
  // ABException 6 when the loop has a face already.
  virtual void setFace(Face* face);

  OdIBrFace* getFace() const override;
  OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  OdIBrVertex* nextVertex(OdIBrVertex* start, OdIBrVertex*& current) override;
  OdIBrCoedge* coedgeOfEdge(OdIBrEdge* edge) const override;
  OdGeCurve2d* getPcurve(OdIBrEdge* edge) const override;
  bool getPcurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve2d& curve) const override;
  OdGeCurve3d* getOrientedCurve(OdIBrEdge* edge) const override;
  bool getOrientedCurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve3d& curve) const override;
  bool isCoedgeForward(OdIBrCoedge* coedge) const override;
  OdInt32 reservedQuery() const override { return 0; }

  // The first coedge of the closed ring of next references that the first coedge leads into;
  // null for an open chain. Kept until setCoedges.
  Coedge* startCoedge() const;
  // Whether an edge of the ring starts or ends at the vertex.
  bool containsVertex(const ENTITY* vertex) const;
  // The coedge of the ring that starts at the vertex, or null.
  Coedge* coedgeAtVertex(const ENTITY* vertex) const;
  Coedge* coedgeOnEdge(const ENTITY* edge) const;

  Loop* next() const;
  void setNext(Loop* loop);
  Coedge* coedge() const;
  Face* face() const;

private:
  AUXPointer m_next;
  AUXPointer m_coedge;
  AUXPointer m_face;
  mutable Coedge* m_startCoedge = nullptr;
  mutable bool m_startCoedgeKnown = false;
};

} // namespace ACIS
