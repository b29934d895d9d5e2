#pragma once
// The edge record: a piece of a curve between two vertices, used by the coedges of its partner
// ring.

#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/topology/TopologyRecord.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class Coedge;

class Edge : public TopologyRecord<ColoredEntity, OdIBrEdge> {
public:
  // Convexity "unknown".
  explicit Edge(File* file);
  // An edge in the curve's file (else a vertex's) with convexity "unknown"; with a curve the
  // parameters are computed at once. Without any a file throws ABException 1.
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
  OdInt32 getCurveType() const override;
  OdResult getCurveStatus(OdGeCurve3d*& curve) const override;
  OdGeCurve3d* getCurve() const override;
  bool getCurveAsNurb(OdGeNurbCurve3d& curve) const override;
  bool getOrientToCurve() const override;
  OdIBrCoedge* nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) override;
  bool hasColor(OdUInt32 kinds) const override;
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;

  // The same vertex at both ends and no curve.
  bool isDegenerate() const;
  // The coedges met from the edge's coedge along partner references until a null one or the
  // first again.
  OdInt32 partnerCount() const;
  // Computes the parameters when they are not known.
  void ensureParameters();

  ENTITY* startVertex() const { return m_start.get(); }
  ENTITY* endVertex() const { return m_end.get(); }
  Coedge* coedge() const;
  void setCoedge(Coedge* coedge);
  AUXPointer& curve() { return m_curve; }
  const AUXPointer& curve() const { return m_curve; }
  bool isReversed() const { return m_sense.value(); }
  bool parametersKnown() const { return m_parametersKnown; }
  double startParameter() const { return m_startParameter; }
  double endParameter() const { return m_endParameter; }
  const OdAnsiString& convexity() const { return m_convexity; }
  OdInt32 subentityIndex() const { return m_subentityIndex; }
  void setSubentityIndex(OdInt32 index) { m_subentityIndex = index; }

private:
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
