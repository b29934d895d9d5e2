#pragma once
// Tolerant topology: vertices, edges and coedges that carry a tolerance within which their
// geometry may miss. Each behaves as its ordinary class and adds fields after its record.

#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Vertex.h"

#include <memory>

namespace ACIS {

class CurveDef;

// "tvertex-vertex": a tolerance, from version 21500 two further doubles (copies of the first
// when read from older data).
class Tvertex : public Vertex {
public:
  explicit Tvertex(File* file) : Vertex(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  double tolerance() const { return m_values[0]; }
  double value(int index) const { return m_values[index]; }

private:
  double m_values[3] = {0.0, 0.0, 0.0};
};

// "tedge-edge": a tolerance, from version 21500 a long (read and dropped; written as 21301).
class Tedge : public Edge {
public:
  explicit Tedge(File* file) : Edge(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  double tolerance() const { return m_tolerance; }

private:
  double m_tolerance = 0.0;
};

// "tcoedge-coedge": a parameter pair, from version 21200 a curve reference, from version 21800 a
// flag and, when the flag is not 0 or in SAB whatever the flag, a curve definition written inline
// (an empty null curve when the data gives none).
class Tcoedge : public Coedge {
public:
  explicit Tcoedge(File* file);
  ~Tcoedge() override;

  // A definition name outside the table throws ABException 6.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  // The curve reference is resolved like every other one, so that it follows its record when the
  // file renumbers its records.
  void resolvePointers(bool collect) override;

  double parameter(int index) const { return m_parameters[index]; }
  AUXPointer& curve() { return m_curve; }
  OdInt32 flag() const { return m_flag; }
  // Never null after a read.
  CurveDef* curveDefinition() const { return m_definition.get(); }

private:
  double m_parameters[2] = {0.0, 0.0};
  AUXPointer m_curve;
  OdInt32 m_flag = 0;
  std::unique_ptr<CurveDef> m_definition;
};

} // namespace ACIS
