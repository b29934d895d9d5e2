#pragma once
// The vertex record: a point of the model where edges meet, with one edge that ends at it and
// which end of that edge it is.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

#include "geometry/values/OdGePoint3d.h"

namespace ACIS {

class Edge;
class Point;

class Vertex : public TopologyRecord<ENTITYPatTemplate, OdIBrVertex> {
public:
  // End index 2, no edge, no point.
  explicit Vertex(File* file);
  // On the point, without an edge.
  Vertex(File* file, Point* point);

  // Edge, from version 21200 the end index (below: 2), point.
  void read(AUXStreamIn& in) override;
  // From version 21200 an end index that no longer describes the edge is recomputed first: 0 its
  // start vertex, 1 its end vertex, 2 neither.
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The edge only when not collecting.
  void resolvePointers(bool collect) override;

  // Kind 3 and the vertex's position in the file's vertex list; 121 before it has one.
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  // The point record's position; ABException 2 without one.
  void getPoint(OdGePoint3d& point) const override;
  // The next edge of the file that starts or ends here, and the next loop through here, found
  // by cyclic searches of the file's records.
  OdIBrEdge* nextEdgeAtVertex(OdIBrEdge* start, OdIBrEdge*& current) override;
  OdIBrLoop* nextLoopAtVertex(OdIBrLoop* start, OdIBrLoop*& current) override;
  // The (u, v) of the position on the surface of the loop's face; false when the loop is not a
  // loop of this library, its face has no surface that gives an engine surface, or the vertex
  // has no point.
  bool getParamPoint(OdIBrLoop* loop, OdGePoint2d& point) const override;

  // The position; ABException 2 without a point record.
  OdGePoint3d position() const;
  Edge* edge() const;
  // Used when edges are built.
  void setEdge(Edge* edge);
  OdInt32 endIndex() const { return m_endIndex; }
  void setEndIndex(OdInt32 index) { m_endIndex = index; }
  Point* point() const;
  void setPoint(Point* point);
  OdInt32 subentityIndex() const { return m_subentityIndex; }
  void setSubentityIndex(OdInt32 index) { m_subentityIndex = index; }

private:
  AUXPointer m_edge;
  OdInt32 m_endIndex = 2;
  AUXPointer m_point;
  OdInt32 m_subentityIndex = 0;
};

// A point record at the position and a vertex on it (no edge, end index 2), both new records of
// the file. Allocation failure throws ABException 1.
Vertex* acisVertexFromPoint(File* file, const OdGePoint3d& position);

} // namespace ACIS
