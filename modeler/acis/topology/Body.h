#pragma once
// The body record: the root of a solid model, with its lumps, its wires and its transform.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

class OdGePlane;

namespace ACIS {

class Loop;
class Lump;
class Transform;
class Wire;

class Body : public TopologyRecord<ENTITYPatTemplate, OdIBrBrep> {
public:
  explicit Body(File* file);

  // First lump, first wire, transform.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  // The transform record's transformation (its matrix with its scale); false without one.
  bool getTransformation(OdGeMatrix3d& matrix) const override;

  // The matrix is applied after the transform record's transformation; a body without one gets
  // a new record from the matrix (scale the largest axis length, reflect from the determinant).
  void setTransform(const OdGeMatrix3d& matrix);
  // A plane record for the plane, a face on the loop and that plane, a shell and a lump, hung on
  // the body; a failed creation throws ABException 1.
  void makePlanarBody(Loop* loop, const OdGePlane& plane);
  // At least one lump, and every lump one shell of one face on a plane.
  bool isPlanarRegion() const;
  // The transform record, or null.
  Transform* transform() const;

  Lump* lump() const;
  // Stores the lump and gives it this body.
  void setLump(Lump* lump);
  Wire* wire() const;
  void setWire(Wire* wire);
  AUXPointer& transformPointer() { return m_transform; }

private:
  AUXPointer m_lump;
  AUXPointer m_wire;
  AUXPointer m_transform;
};

} // namespace ACIS
