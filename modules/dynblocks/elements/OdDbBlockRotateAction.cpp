/*
 * Turns an action's selection by an angle taken from a connected rotation parameter, and files
 * that connection in DWG and DXF. Evaluation computes the base point, opens the connected node
 * through the graph, asks it for the angle under the connection's name and uses its normal as the
 * axis. The implementation object holds the connection; the public class forwards its filing to it
 * once the base class has handled its own fields.
 */
#include "modules/dynblocks/elements/OdDbBlockRotateAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

class OdDbBlockRotateActionImpl
    : public OdDbConnectionPointsImpl<1, OdDbBlockActionWithBasePtImpl> {
public:
  // The cast is unchecked and relies on the class macro below pairing this implementation with the
  // action class.
  static OdDbBlockRotateActionImpl* getImpl(const OdDbBlockRotateAction* action) {
    return static_cast<OdDbBlockRotateActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockRotateActionImpl();

  bool keepsPropertyHistory() const override { return true; }
  // The selection turns about the computed base point by the connected angle; false when the
  // connection is unset or answers no real (true at once for an empty selection).
  // OdError_NotThatKindOfClass when the connected node is no rotation parameter.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
};

namespace {

// The record's marker is not its class name.
const OdChar kRotateMarker[] = u"AcDbBlockRotationAction";

const OdDbConnectionPointName kRotatePoints[] = {{u"DeltaRotation", 40}};

OdDbBlockRotateActionImpl* rotateImpl(const OdDbBlockRotateAction* action) {
  return OdDbBlockRotateActionImpl::getImpl(action);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockRotateAction, OdDbBlockActionWithBasePt,
                            OdDbBlockRotateActionImpl)

OdDbBlockRotateActionImpl::OdDbBlockRotateActionImpl() : OdDbConnectionPointsImpl(kRotatePoints) {}

bool OdDbBlockRotateActionImpl::evaluate(OdDbBlockElement* element,
                                         const OdDbEvalContext* context) {
  if (m_selection.isEmpty())
    return true;
  // Has to run before the matrix is built, which takes m_computedBasePoint as its centre.
  computeBasePoint();
  const OdDbConnectionPoint& connection = m_points[0];
  if (connection.nodeId == 0)
    return false;
  const OdDbEvalExprPtr node = openGraphNode(element, connection.nodeId, OdDb::kForRead);
  if (node.isNull())
    return false;
  // The node itself is opened, not just its real fetched, because the parameter's normal is needed
  // as well as the angle.
  const OdDbBlockRotationParameterPtr parameter =
      OdDbBlockRotationParameter::castChecked(node.get());
  const OdResBufPtr angle = parameter->connectionValue(connection.otherName);
  if (!isRealValue(angle))
    return false;
  // With an angle of pi/2, normal +Z and base point (1,0,0), a selected point at (2,0,0) ends at
  // (1,1,0).
  return transformSelection(
      representationContext(context),
      OdGeMatrix3d::rotation(angle->getDouble(), parameter->normal(), m_computedBasePoint));
}

OdResult OdDbBlockRotateAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockActionWithBasePt::readDwgFields(filer);
  if (result != eOk)
    return result;
  // Read after the base fields, in the order writeDwgFields puts them; a failed base read leaves
  // the connection as it was.
  rotateImpl(this)->readPointsDwg(filer);
  return eOk;
}

void OdDbBlockRotateAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockActionWithBasePt::writeDwgFields(filer);
  rotateImpl(this)->writePointsDwg(filer);
}

OdResult OdDbBlockRotateAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockActionWithBasePt::readDxfFields(filer), filer, kRotateMarker))
    return result;
  rotateImpl(this)->readPointsDxf(filer, 94, 303);
  return eOk;
}

void OdDbBlockRotateAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockActionWithBasePt::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kRotateMarker));
  rotateImpl(this)->writePointsDxf(filer, 94, 303);
}
