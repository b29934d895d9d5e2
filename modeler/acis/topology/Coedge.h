#pragma once
// The coedge record: the use of an edge by a loop (or a wire), linked in the loop's ring and in
// the ring of partners on the same edge.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class Edge;
class Loop;
class Wire;

class Coedge : public TopologyRecord<ENTITYPatTemplate, OdIBrCoedge> {
public:
  explicit Coedge(File* file);
  // A coedge in the edge's file on the edge (running against it when reversed), a ring of one,
  // without owner; it joins the end of the edge's partner ring.
  Coedge(Edge* edge, bool reversed);

  // Next, previous, partner, edge, sense (a long up to version 201), owner (loop or wire), from
  // version 21800 a long, pcurve.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The partner only when not collecting; an owner index that names a wire makes the wire the
  // owner.
  void resolvePointers(bool collect) override;

  OdIBrEdge* getEdge() const override;
  OdIBrLoop* getLoop() const override;
  OdIBrCoedge* nextPartner(OdIBrCoedge* start, OdIBrCoedge*& current) override;

  // Modes 0 and 1 are the edge's curve (Edge::createGeCurve); mode 2 the edge's mode 1, reversed
  // once more for a reversed coedge: the curve in the coedge's direction. A new curve or null.
  OdGeCurve3d* orientedCurve(OdInt32 mode) const;
  bool orientedCurveAsNurb(OdGeNurbCurve3d& curve, OdInt32 mode) const;
  // The pcurve's engine 2D curve; false without a pcurve or when it has none.
  bool pcurveAsNurb(OdGeNurbCurve2d& curve) const;

  // The edge's start vertex, its end vertex when the coedge is reversed; ABException 2 without
  // an edge.
  ENTITY* startVertex() const;

  Coedge* next() const;
  void setNext(Coedge* coedge);
  Coedge* previous() const;
  void setPrevious(Coedge* coedge);
  Coedge* partner() const;
  void setPartner(Coedge* coedge);
  Edge* edge() const;
  void setEdge(Edge* edge);
  bool isReversed() const { return m_sense.value(); }
  void setReversed(bool reversed) { m_sense.setValue(reversed); }
  Loop* loop() const;
  void setLoop(Loop* loop);
  Wire* wire() const;
  void setWire(Wire* wire);
  AUXPointer& pcurve() { return m_pcurve; }
  OdInt32 extraLong() const { return m_extraLong; }

private:
  AUXPointer m_next;
  AUXPointer m_previous;
  AUXPointer m_partner;
  AUXPointer m_edge;
  AUXLogicalReverse m_sense;
  AUXPointer m_loop;
  AUXPointer m_wire;
  OdInt32 m_extraLong = 0;
  AUXPointer m_pcurve;
};

} // namespace ACIS
