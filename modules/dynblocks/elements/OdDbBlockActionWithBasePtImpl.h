#pragma once
// The implementations between the action base and the concrete actions: the action with base
// point (with its "BaseX" and "BaseY" connection points) and the angle-offset base of the move
// and stretch actions, which scales and turns the displacement they read. Each concrete action's
// own connection points replace those of its base in the connection operations.

#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockActionWithBasePt.h"
#include "modules/dynblocks/elements/OdDbBlockStretchAction.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbBlockActionWithBasePtImpl : public OdDbConnectionPointsImpl<2, OdDbBlockActionImpl> {
public:
  static OdDbBlockActionWithBasePtImpl* getImpl(const OdDbBlockActionWithBasePt* action) {
    return static_cast<OdDbBlockActionWithBasePtImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockActionWithBasePtImpl();

  // The computed point is per-reference state.
  bool hasInstanceState() const override { return true; }
  // An independent computed point moves with the matrix; a dependent one is computed anew.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // After the header: the computed point (group 10).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;

  // A dependent point with both connections naming nodes: x and y from their real values plus
  // the offset's (the offset's z is the point's z). Otherwise the computed point stays.
  // OdError_NotThatKindOfClass for a node that is no connectable.
  void computeBasePoint();

  // The connection points of this level, whatever the concrete action's are.
  const OdDbConnectionPoint& baseConnection(int index) const {
    return OdDbConnectionPointsImpl<2, OdDbBlockActionImpl>::point(index);
  }
  OdDbConnectionPoint& baseConnection(int index) { return m_points[index]; }

  OdGePoint3d m_basePoint;
  bool m_independent = true; // filed inverted, as "dependent"
  OdGeVector3d m_offset;
  OdGePoint3d m_computedBasePoint;
};

class OdDbBlockAngleOffsetActionImpl : public OdDbBlockActionImpl {
public:
  // 2π as the reversal of the angle offset writes it.
  static constexpr double kFullTurn = 6.283185307179586;

  // The angle offset is per-reference state.
  bool hasInstanceState() const override { return true; }
  // A mirroring matrix turns the current angle offset into 2π − itself.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // After the header: the current angle offset (group 40).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;

  // (dx, dy, 0) times the distance multiplier, turned by the current angle offset about Z.
  OdGeVector3d displacement(double dx, double dy) const;

  // The multiplier, the angle offset and, for filers other than file filers, the current one (a
  // file read takes the angle offset); then the XY kind: 8-bit in the move and stretch form, in
  // the polar form 32-bit followed by one (kind 1) or two (kind 2) polar-stretch values.
  void readAngleOffsetDwg(OdDbDwgFiler* filer, bool polarForm);
  void writeAngleOffsetDwg(OdDbDwgFiler* filer, bool polarForm) const;
  // 140 multiplier, 141 angle offset (the current one too when read), 280 XY kind; reading ends
  // at another group, which goes back to the filer.
  void readAngleOffsetDxf(OdDbDxfFiler* filer);
  void writeAngleOffsetDxf(OdDbDxfFiler* filer) const;

  // The lists of the stretch actions in DWG, each a 32-bit count (none when not above 0, checked
  // against the bits left) and its entries: the frame's 2D points; entities as a soft pointer and
  // an index list; elements as a node id and an index list (index lists: a count and 32-bit
  // indices).
  static OdUInt32 readCountDwg(OdDbDwgFiler* filer, OdUInt32 minBitsPerItem,
                               OdDbDwgFiler::RecordPart part = OdDbDwgFiler::RecordPart::kData);
  static void readFrameDwg(OdDbDwgFiler* filer, OdArray<OdGePoint2d>& frame);
  static void writeFrameDwg(OdDbDwgFiler* filer, const OdArray<OdGePoint2d>& frame);
  static void readStretchEntitiesDwg(OdDbDwgFiler* filer, OdDbBlockStretchEntityArray& entities);
  static void writeStretchEntitiesDwg(OdDbDwgFiler* filer,
                                      const OdDbBlockStretchEntityArray& entities);
  static void readStretchElementsDwg(OdDbDwgFiler* filer, OdDbBlockStretchElementArray& elements);
  static void writeStretchElementsDwg(OdDbDwgFiler* filer,
                                      const OdDbBlockStretchElementArray& elements);

  double m_distanceMultiplier = 1.0;
  double m_angleOffset = 0.0;
  double m_currentAngleOffset = 0.0;
  OdInt32 m_polarValues[2] = {0, 0}; // the polar stretch's
};
