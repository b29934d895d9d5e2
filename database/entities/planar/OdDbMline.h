#pragma once
// OdDbMline: a multiline, a run of vertices along which the elements of a multiline style (lines
// at the style's offsets, colours and linetypes) are drawn. The entity keeps the vertices, the
// derived per-vertex data (segment direction, miter, element parameters), a scale, a
// justification, a normal, flags and the style's id.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbMline : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbMline)

public:
  // Bits of the flags word.
  enum : OdInt16 {
    kHasVertices = 0x1,
    kClosed = 0x2,
    kSuppressStartCaps = 0x4,
    kSuppressEndCaps = 0x8,
    kExplodeNoCapsOrJoints = OdInt16(0x8000)
  };

  // Read gate (61).
  OdUInt32 vertexCount() const;
  // Read gate; the origin for an index out of range.
  OdGePoint3d vertexPosition(OdInt32 index) const;
  // Write gate (62); replaces the position (an index in range) and updates the derived data
  // around it: OdError 4 without vertices, OdError 28 for an index out of range.
  void moveVertex(OdInt32 index, const OdGePoint3d& position);

  // The names the grip module uses: moveVertexAt ignores an index out of range.
  OdInt32 numVertices() const { return OdInt32(vertexCount()); }
  OdGePoint3d vertexAt(OdInt32 index) const { return vertexPosition(index); }
  void moveVertexAt(OdInt32 index, const OdGePoint3d& position);

  // Recomputes the derived data after a modification (outside loading and undo).
  void handleClose() override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // Nothing for AC1009 and older; OdError 168 for a style that does not open.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbMline(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Fill, element lines with dashes, joints and caps in the style's colours and linetypes; for
  // explode (regeneration type 5) two-point lines and no fill. Always true.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // 137 for a matrix that is not uniform and orthogonal; a mirror makes the scale negative.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 135 for a matrix that is not uniform and orthogonal.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
  // The entities the explode drawing makes.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbMlinePtr = OdSmartPtr<OdDbMline>;
