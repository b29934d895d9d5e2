/*
 * Evaluates a move action and files its data. Evaluation reads two reals through the DeltaX and
 * DeltaY connections, drops one of them if the XY kind says so, and hands a translation to the
 * selection. The connections, kind, multiplier and angle offsets live in the implementation
 * object, which the public class reaches through its gated accessors. The DWG and DXF readers
 * first let the base action read its part and stop if that fails, so their own fields follow in
 * the order the writers put them.
 */
#include "modules/dynblocks/elements/OdDbBlockMoveAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

// Adds no fields of its own: the two connection points, the mode byte, the multiplier and both
// angle offsets come from its base classes.
class OdDbBlockMoveActionImpl : public OdDbConnectionPointsImpl<2, OdDbBlockAngleOffsetActionImpl> {
public:
  static OdDbBlockMoveActionImpl* getImpl(const OdDbBlockMoveAction* action) {
    // The cast is unchecked. It holds because the class definition macro below pairs
    // OdDbBlockMoveAction with this implementation type.
    return static_cast<OdDbBlockMoveActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockMoveActionImpl();

  // The selection moves by the connected displacement; false when a connection is unset or
  // answers no real (true at once for an empty selection).
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
};

namespace {

const OdChar kMoveMarker[] = u"AcDbBlockMoveAction";

// The order matters: evaluate takes slot 0 as the X displacement and slot 1 as the Y displacement.
const OdDbConnectionPointName kMovePoints[] = {{u"DeltaX", 40}, {u"DeltaY", 40}};

OdDbBlockMoveActionImpl* moveImpl(const OdDbBlockMoveAction* action) {
  return OdDbBlockMoveActionImpl::getImpl(action);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockMoveAction, OdDbBlockAction, OdDbBlockMoveActionImpl)

OdDbBlockMoveActionImpl::OdDbBlockMoveActionImpl() : OdDbConnectionPointsImpl(kMovePoints) {}

bool OdDbBlockMoveActionImpl::evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) {
  if (m_selection.isEmpty())
    return true;
  double dx = 0.0;
  double dy = 0.0;
  // Both connections must answer even when the kind drops one of them below, so an X only action
  // with DeltaY unset still returns false and moves nothing.
  if (!connectedReal(element, m_points[0].nodeId, m_points[0].otherName, dx) ||
      !connectedReal(element, m_points[1].nodeId, m_points[1].otherName, dy))
    return false;
  // The component is dropped before displacement applies the multiplier and the turn, so the
  // restriction holds in the unturned axes. With kind 1, deltas (3, 4) become (3, 0), and an angle
  // offset of 90 degrees then sends the move along Y. Any value other than 1 or 2 keeps both.
  if (m_modeByte == 1)
    dy = 0.0;
  else if (m_modeByte == 2)
    dx = 0.0;
  return transformSelection(representationContext(context),
                            OdGeMatrix3d::translation(displacement(dx, dy)));
}

OdUInt8 OdDbBlockMoveAction::xyKind() const {
  requireOpenForRead();
  return moveImpl(this)->m_modeByte;
}

void OdDbBlockMoveAction::setXYKind(OdUInt8 kind) {
  requireOpenForWrite();
  moveImpl(this)->m_modeByte = kind;
}

double OdDbBlockMoveAction::distanceMultiplier() const {
  requireOpenForRead();
  return moveImpl(this)->m_distanceMultiplier;
}

void OdDbBlockMoveAction::setDistanceMultiplier(double multiplier) {
  requireOpenForWrite();
  moveImpl(this)->m_distanceMultiplier = multiplier;
}

double OdDbBlockMoveAction::angleOffset() const {
  requireOpenForRead();
  return moveImpl(this)->m_angleOffset;
}

void OdDbBlockMoveAction::setAngleOffset(double angle) {
  requireOpenForWrite();
  OdDbBlockMoveActionImpl* impl = moveImpl(this);
  // The current offset is the one used for moving, so it has to follow the authored one here or
  // the new angle would have no effect on evaluation.
  impl->m_angleOffset = impl->m_currentAngleOffset = angle;
}

double OdDbBlockMoveAction::currentAngleOffset() const {
  requireOpenForRead();
  return moveImpl(this)->m_currentAngleOffset;
}

OdResult OdDbBlockMoveAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockMoveActionImpl* impl = moveImpl(this);
  impl->readPointsDwg(filer);
  // The polarForm argument must be the same here and in writeDwgFields, since it is passed to both
  // halves of the same filing.
  impl->readAngleOffsetDwg(filer, /*polarForm=*/false);
  return eOk;
}

void OdDbBlockMoveAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockMoveActionImpl* impl = moveImpl(this);
  impl->writePointsDwg(filer);
  impl->writeAngleOffsetDwg(filer, /*polarForm=*/false);
}

OdResult OdDbBlockMoveAction::readDxfFields(OdDbDxfFiler* filer) {
  // A result other than zero, whether from the base or from the marker step, returns before any
  // group of this class is taken.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kMoveMarker))
    return result;
  OdDbBlockMoveActionImpl* impl = moveImpl(this);
  impl->readPointsDxf(filer, 92, 301);
  impl->readAngleOffsetDxf(filer);
  return eOk;
}

void OdDbBlockMoveAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockMoveActionImpl* impl = moveImpl(this);
  filer->writeSubclassMarker(OdString(kMoveMarker));
  impl->writePointsDxf(filer, 92, 301);
  impl->writeAngleOffsetDxf(filer);
}
