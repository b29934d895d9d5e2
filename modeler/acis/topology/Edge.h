#pragma once
// The edge record: a piece of a curve between two vertices, used by the coedges of its partner
// ring.

#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/topology/TopologyRecord.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"

namespace ACIS {

class Coedge;
class Curve;
class Vertex;

class Edge : public TopologyRecord<ColoredEntity, OdIBrEdge> {
public:
  // Convexity "unknown".
  explicit Edge(File* file);
  // An edge in the curve's file (else a vertex's) with convexity "unknown"; each vertex is told
  // that the edge uses it; with a curve the parameters are computed at once. Without any a file
  // throws ABException 1.
  Edge(ENTITY* curve, ENTITY* startVertex, ENTITY* endVertex, bool reversed);

  // Start vertex, [start parameter], end vertex, [end parameter], coedge, curve, sense,
  // [convexity]; the bracketed fields from version 500.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The coedge only when not collecting.
  void resolvePointers(bool collect) override;

  // Kind 2 and the edge's position in the file's edge list; 121 before it has one.
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  OdIBrVertex* getVertex1() const override;
  OdIBrVertex* getVertex2() const override;
  // curveKindCode.
  OdInt32 getCurveType() const override;
  // 0 and the mode-0 curve; 147 and null without one.
  OdResult getCurveStatus(OdGeCurve3d*& curve) const override;
  // The mode-0 curve; null also when its definition cannot give one.
  OdGeCurve3d* getCurve() const override;
  bool getCurveAsNurb(OdGeNurbCurve3d& curve) const override;
  bool getOrientToCurve() const override;
  OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  // The edge's own colour attributes (ColoredEntity).
  bool hasColor(OdUInt32 kinds) const override;
  // The edge's own true colour, else that of the face of the loop of its first coedge.
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;

  // 56 without a curve; by the curve's kind: straight 23, ellipse 17, intcurve 44 when its
  // definition has a NURBS form, else 56.
  OdInt32 curveKindCode() const;
  // A new engine curve over the edge's range: mode 0 in the curve's direction, mode 1 reversed
  // for a reversed edge; null for other modes or without a curve. An edge whose vertices lie
  // together gives the whole curve in its own direction.
  OdGeCurve3d* createGeCurve(OdInt32 mode) const;
  // The same into the caller's NURBS curve; false when the definition cannot convert.
  bool toNurbs(OdGeNurbCurve3d& curve, OdInt32 mode) const;
  // The curve's parameter interval that the edge covers (tolerance 1e-12); unbounded for an edge
  // whose vertices lie together.
  OdGeInterval curveInterval() const;

  // The same vertex at both ends and no curve.
  bool isDegenerate() const;
  // The coedges met from the edge's coedge along partner references until a null one or the
  // first again.
  OdInt32 partnerCount() const;
  // Computes the parameters when they are not known.
  void ensureParameters();

  ENTITY* startVertex() const { return m_start.get(); }
  ENTITY* endVertex() const { return m_end.get(); }
  void setStartVertex(ENTITY* vertex) { m_start.set(vertex); }
  void setEndVertex(ENTITY* vertex) { m_end.set(vertex); }
  // The curve record, or null (also for a record of another class).
  Curve* curveRecord() const;
  Coedge* coedge() const;
  void setCoedge(Coedge* coedge);
  AUXPointer& curve() { return m_curve; }
  const AUXPointer& curve() const { return m_curve; }
  bool isReversed() const { return m_sense.value(); }
  bool parametersKnown() const { return m_parametersKnown; }
  double startParameter() const { return m_startParameter; }
  double endParameter() const { return m_endParameter; }
  const OdAnsiString& convexity() const { return m_convexity; }
  void setParameters(double start, double end);
  OdInt32 subentityIndex() const { return m_subentityIndex; }
  void setSubentityIndex(OdInt32 index) { m_subentityIndex = index; }

private:
  // Steps of the parameter computation over the curve's definition.
  void computeParameters();

  AUXPointer m_start;
  AUXPointer m_end;
  AUXPointer m_coedge;
  AUXPointer m_curve;
  AUXLogicalReverse m_sense;
  OdAnsiString m_convexity;
  double m_startParameter = 0.0;
  double m_endParameter = 1.0;
  bool m_parametersKnown = false;
  OdInt32 m_subentityIndex = 0;
};

} // namespace ACIS
