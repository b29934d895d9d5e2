/*
 * Scales an action's selection uniformly about its computed base point by a real read from one of
 * three connections. The scale kind is an index into the connection array, so the name table and
 * the kind numbers have to stay in step. Evaluation checks the kind, fetches the real through the
 * graph and hands a scaling matrix to the selection. DWG stores the kind after the connections;
 * DXF does not carry it.
 */
#include "modules/dynblocks/elements/OdDbBlockScaleAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

class OdDbBlockScaleActionImpl : public OdDbConnectionPointsImpl<3, OdDbBlockActionWithBasePtImpl> {
public:
  static OdDbBlockScaleActionImpl* getImpl(const OdDbBlockScaleAction* action) {
    return static_cast<OdDbBlockScaleActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockScaleActionImpl();

  // The selection scales about the computed base point by the chosen connection's real; false
  // when that connection is unset or answers no real, or the kind chooses none (true at once for
  // an empty selection).
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
};

namespace {

const OdChar kScaleMarker[] = u"AcDbBlockScaleAction";

// The position in this table is the scale kind: kind 1 reads the "XScale" connection. Reordering
// the entries would change what a stored kind means.
const OdDbConnectionPointName kScalePoints[] = {{u"Scale", 40}, {u"XScale", 40}, {u"YScale", 40}};

OdDbBlockScaleActionImpl* scaleImpl(const OdDbBlockScaleAction* action) {
  return OdDbBlockScaleActionImpl::getImpl(action);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockScaleAction, OdDbBlockActionWithBasePt,
                            OdDbBlockScaleActionImpl)

OdDbBlockScaleActionImpl::OdDbBlockScaleActionImpl() : OdDbConnectionPointsImpl(kScalePoints) {}

bool OdDbBlockScaleActionImpl::evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) {
  if (m_selection.isEmpty())
    return true;
  // Sets the centre used by the scaling matrix at the end, so it has to come first.
  computeBasePoint();
  // The action has three connections only: another kind chooses none.
  if (m_modeByte > 2)
    return false;
  // The test above keeps the index in range, as the setter and the DWG reader store whatever byte
  // they get; a kind of 3 has already returned false.
  const OdDbConnectionPoint& connection = m_points[m_modeByte];
  // A starting value that is never applied on its own: the matrix is built after connectedReal has
  // succeeded.
  double factor = 1.0;
  if (!connectedReal(element, connection.nodeId, connection.otherName, factor))
    return false;
  // All axes scale alike, even for "XScale" and "YScale". A factor of 2 about (1,0,0) takes
  // (3,1,0) to (5,2,0).
  return transformSelection(representationContext(context),
                            OdGeMatrix3d::scaling(factor, m_computedBasePoint));
}

OdUInt8 OdDbBlockScaleAction::scaleKind() const {
  requireOpenForRead();
  return scaleImpl(this)->m_modeByte;
}

void OdDbBlockScaleAction::setScaleKind(OdUInt8 kind) {
  requireOpenForWrite();
  scaleImpl(this)->m_modeByte = kind;
}

OdResult OdDbBlockScaleAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockActionWithBasePt::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockScaleActionImpl* impl = scaleImpl(this);
  impl->readPointsDwg(filer);
  // Follows the connections in DWG, as writeDwgFields puts it.
  impl->m_modeByte = filer->readUInt8();
  return eOk;
}

void OdDbBlockScaleAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockActionWithBasePt::writeDwgFields(filer);
  const OdDbBlockScaleActionImpl* impl = scaleImpl(this);
  impl->writePointsDwg(filer);
  filer->writeUInt8(impl->m_modeByte);
}

OdResult OdDbBlockScaleAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockActionWithBasePt::readDxfFields(filer), filer, kScaleMarker))
    return result;
  OdDbBlockScaleActionImpl* impl = scaleImpl(this);
  // With no group for the kind in DXF, the reset keeps an object that is read again from holding
  // on to its former kind; "Scale" is then the one used.
  impl->m_modeByte = 0;
  // 94 and 303 are the codes of the first connection; the other two use the next pairs up.
  impl->readPointsDxf(filer, 94, 303);
  return eOk;
}

void OdDbBlockScaleAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockActionWithBasePt::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kScaleMarker));
  scaleImpl(this)->writePointsDxf(filer, 94, 303);
}
