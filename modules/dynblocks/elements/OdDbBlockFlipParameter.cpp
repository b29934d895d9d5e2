/*
 * Keeps a two-way state on a block parameter and mirrors an action's selection when that state
 * changes. Current and updated values are held apart: when the grip's two states differ, the
 * parameter's evaluation takes the new one into its updated flag, and the action then compares the
 * parameter's two flags. The end of evaluation copies updated to current in parameter and grip, so
 * it must come after the action, which would otherwise see no change. The updated flag can also be
 * set as a property, while loading an instance state sets both flags alike.
 */
#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <numbers>
#include <utility>

// Adds the two flags and one connection point to the two-point parameter, whose updated base and
// end points give the mirror line. The grip is a separate graph node, reached through m_gripIds[0]
// and opened only when needed.
class OdDbBlockFlipParameterImpl : public OdDbConnectionPointsImpl<1, OdDbBlock2PtParameterImpl> {
public:
  static OdDbBlockFlipParameterImpl* getImpl(const OdDbBlockFlipParameter* parameter) {
    return static_cast<OdDbBlockFlipParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  OdDbBlockFlipParameterImpl();

  // The two-point names, then "Flip" and "UpdatedFlip" (group 70, 0 or 1).
  void connectionNames(OdArray<OdString>& names) const override;
  OdResBufPtr connectionValue(const OdString& name) const override;
  // A click on the grip of slot 0 sets UpdatedFlip and reverses the grip's arrow. False without
  // that grip; OdError_NotThatKindOfClass for a grip of another kind.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // The two-point placing; then the flip grip's arrow across the line, to its left unless
  // flipped.
  void updateGrips(OdDbBlockElement* element) override;
  // After the two-point entries: UpdatedFlip (group 70).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // "UpdatedFlip" alone, shown whatever the parameter says, restricted to 0 and 1.
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // "UpdatedFlip": any nonzero value stores true.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // Shown as the property's name; lookups use the fixed name "UpdatedFlip" instead.
  OdString m_flipName;
  OdString m_flipDescription;
  OdString m_stateTexts[2];  // filed, read by nothing here
  OdGePoint3d m_storedPoint; // filed, read by nothing here
  // The state that the last finished evaluation left behind. It differs from m_updatedFlip only
  // while a change is pending, and that difference is what makes the action mirror.
  bool m_flip = false;
  // The requested state, set by a grip click, a property value or a loaded instance state.
  bool m_updatedFlip = false;
};

// Holds the arrow direction and a current and an updated state number. The grip does not act on a
// difference between the two; the flip parameter's evaluation does.
class OdDbBlockFlipGripImpl : public OdDbBlockGripImpl {
public:
  static OdDbBlockFlipGripImpl* getImpl(const OdDbBlockFlipGrip* grip) {
    return static_cast<OdDbBlockFlipGripImpl*>(OdDbObjectImpl::getImpl(grip));
  }

  // The base answers false; this grip has a state number to keep between sessions of the block
  // reference.
  bool hasInstanceState() const override { return true; }
  // After the element's entries: a group-70 entry passed over, then the state (group 70).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;

  // Set by the parameter, which reverses it on a click and recomputes it when grips are placed.
  OdGeVector3d m_orientation;
  OdInt32 m_storedValue = 0; // filed, read by nothing here
  OdInt32 m_state = 0;
  OdInt32 m_updatedState = 0;
};

// Has four connection points but resolves only the first during evaluation; the mirror line is
// read from the parameter node itself.
class OdDbBlockFlipActionImpl : public OdDbConnectionPointsImpl<4, OdDbBlockActionImpl> {
public:
  static OdDbBlockFlipActionImpl* getImpl(const OdDbBlockFlipAction* action) {
    return static_cast<OdDbBlockFlipActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockFlipActionImpl();

  bool keepsPropertyHistory() const override { return true; }
  // The selection is mirrored about the line of the parameter the "Flip" connection names when
  // its state changes; false when the connection is unset (true at once for an empty selection).
  // OdError_NotThatKindOfClass when the node is no flip parameter.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
};

namespace {

const OdChar kFlipMarker[] = u"AcDbBlockFlipParameter";
const OdChar kFlipGripMarker[] = u"AcDbBlockFlipGrip";
const OdChar kFlipActionMarker[] = u"AcDbBlockFlipAction";

// The row order fixes the index of each point, and the number of rows must agree with the template
// argument of the implementation, here 1.
const OdDbConnectionPointName kFlipParameterPoints[] = {{u"Flip", 70}};
// Index 0 must stay "Flip", since evaluate follows m_points[0]. The order also decides the DXF
// groups: "Base" at index 2 is filed under 94 and 303.
const OdDbConnectionPointName kFlipActionPoints[] = {
    {u"Flip", 70}, {u"UpdatedFlip", 70}, {u"Base", 10}, {u"End", 10}};

OdDbBlockFlipParameterImpl* flipImpl(const OdDbBlockFlipParameter* parameter) {
  return OdDbBlockFlipParameterImpl::getImpl(parameter);
}

OdDbBlockFlipGripImpl* flipGripImpl(const OdDbBlockFlipGrip* grip) {
  return OdDbBlockFlipGripImpl::getImpl(grip);
}

OdDbBlockFlipActionImpl* flipActionImpl(const OdDbBlockFlipAction* action) {
  return OdDbBlockFlipActionImpl::getImpl(action);
}

// Both flags leave the parameter in this form, so connections, properties and the instance state
// agree on group 70 with 0 or 1.
OdResBufPtr state(bool value) {
  return OdResBuf::newRbInt16(70, value ? 1 : 0);
}

// The flip grip of slot 0 opened for write; null when the slot is empty or names no node.
OdDbBlockFlipGripPtr slotGrip(const OdDbBlockElement* element, OdDbEvalNodeId gripId) {
  // Zero marks an empty slot, so the graph is not asked for it.
  if (gripId == 0)
    return OdDbBlockFlipGripPtr();
  const OdDbEvalExprPtr node =
      OdDbBlockElementImpl::openGraphNode(element, gripId, OdDb::kForWrite);
  // A missing node yields null, while a node of another class raises the error of castChecked.
  return node.isNull() ? OdDbBlockFlipGripPtr() : OdDbBlockFlipGrip::castChecked(node.get());
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockFlipParameter, OdDbBlock2PtParameter,
                            OdDbBlockFlipParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockFlipGrip, OdDbBlockGrip, OdDbBlockFlipGripImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockFlipAction, OdDbBlockAction, OdDbBlockFlipActionImpl)

// --- parameter implementation ---

OdDbBlockFlipParameterImpl::OdDbBlockFlipParameterImpl()
    : OdDbConnectionPointsImpl(kFlipParameterPoints) {}

void OdDbBlockFlipParameterImpl::connectionNames(OdArray<OdString>& names) const {
  // Names the two-point class directly, so the call goes past the connection-point layer that lies
  // between the two.
  OdDbBlock2PtParameterImpl::connectionNames(names);
  names.append(OdString(u"Flip"));
  names.append(OdString(u"UpdatedFlip"));
}

OdResBufPtr OdDbBlockFlipParameterImpl::connectionValue(const OdString& name) const {
  if (name == u"Flip")
    return state(m_flip);
  if (name == u"UpdatedFlip")
    return state(m_updatedFlip);
  // Names not handled here fall through to the two-point values, so the points and the flags are
  // answered by one call.
  return OdDbBlock2PtParameterImpl::connectionValue(name);
}

bool OdDbBlockFlipParameterImpl::evaluate(OdDbBlockElement* element,
                                          const OdDbEvalContext* /*context*/) {
  const OdDbBlockFlipGripPtr grip = slotGrip(element, m_gripIds[0]);
  if (grip.isNull())
    return false;
  const OdInt32 updated = grip->updatedState();
  // Suppose the grip has state 0 and updated state 1: the flag becomes true, an arrow of (0, 2, 0)
  // turns to (0, -2, 0) and the state becomes 1. A repeated evaluation then finds 1 and 1 and
  // leaves the arrow alone. With equal states m_updatedFlip is also left alone, so a value set as
  // a property survives.
  if (updated != grip->state()) {
    // Only 1 means flipped; any other number counts as not flipped.
    m_updatedFlip = updated == 1;
    grip->setOrientation(-grip->orientation());
    // Without this step the next evaluation would see the same difference and turn the arrow back.
    grip->setState(updated);
  }
  return true;
}

void OdDbBlockFlipParameterImpl::updateGrips(OdDbBlockElement* element) {
  OdDbBlock2PtParameterImpl::updateGrips(element);
  const OdDbBlockFlipGripPtr grip = slotGrip(element, m_gripIds[0]);
  if (grip.isNull())
    return;
  OdGeVector3d arrow = m_updatedEnd - m_updatedBase;
  // A quarter turn counter-clockwise about Z: a line of (4, 0, 0) gives the arrow (0, 4, 0), or
  // (0, -4, 0) when flipped. The arrow keeps the line's length, as it is not normalised.
  arrow.rotateBy(std::numbers::pi / 2, OdGeVector3d::kZAxis);
  grip->setOrientation(m_updatedFlip ? -arrow : arrow);
}

bool OdDbBlockFlipParameterImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // The two-point part reads first and moves the chain to this parameter's entry. On a false
  // result the chain may therefore already have moved, and the two-point values may already be
  // set.
  if (!OdDbBlock2PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 70)
    return false;
  // Both flags get the value, so a loaded state does not look like a change and the action does
  // not mirror again.
  m_flip = m_updatedFlip = chain->getInt16() != 0;
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlockFlipParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  // The two-point part must come first, because loading expects its entries ahead of the flag.
  OdResBufPtr chain = OdDbBlock2PtParameterImpl::saveInstanceState(element);
  // Saves the updated flag, so a change still waiting for the end of evaluation is included.
  appendToChain(chain, state(m_updatedFlip));
  return chain;
}

void OdDbBlockFlipParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  OdDbBlockPropertyDescriptor flip;
  flip.propertyName = m_flipName;
  // This is the key that propertyValue and setPropertyValue accept, whatever text the user gave as
  // the flip name.
  flip.connectionName = OdString(u"UpdatedFlip");
  flip.valueType = 70;
  flip.readOnly = false;
  flip.show = true;
  flip.description = m_flipDescription;
  flip.unitsType = OdDbBlockPropertyDescriptor::kNoUnits;
  flip.listRestricted = true;
  // The allowed values are built by the same helper as the property's value, so they have the same
  // group and number form.
  flip.allowedValues.append(state(false));
  flip.allowedValues.append(state(true));
  descriptors.append(flip);
}

OdResBufPtr OdDbBlockFlipParameterImpl::propertyValue(const OdString& name,
                                                      const OdGeMatrix3d& /*blockXform*/) const {
  // The block transform plays no part, since a flag has no position or direction.
  return name == u"UpdatedFlip" ? state(m_updatedFlip) : OdResBufPtr();
}

bool OdDbBlockFlipParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                  const OdGeMatrix3d& /*blockXform*/) {
  // An unknown name or a null value leaves the flag as it was.
  if (name != u"UpdatedFlip" || !value)
    return false;
  // Reals are compared with zero and not truncated, so 0.5 sets the flag although its integer part
  // is 0.
  if (isRealValue(value)) {
    m_updatedFlip = value->getDouble() != 0.0;
    return true;
  }
  switch (oddbDxfCodeValueType(value->groupCode())) {
  case OdDxfValueKind::Boolean:
    m_updatedFlip = value->getBool();
    return true;
  case OdDxfValueKind::Int8:
  case OdDxfValueKind::Int16:
  case OdDxfValueKind::Int32:
    // The three integer widths share one read, and negative numbers count as set too.
    m_updatedFlip = value->getInt32() != 0;
    return true;
  // Text, points and other kinds are refused without touching the flag.
  default:
    return false;
  }
}

// --- grip implementation ---

bool OdDbBlockFlipGripImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  if (!OdDbBlockGripImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 70)
    return false;
  // The first group-70 entry is stepped over whatever its value; saveInstanceState writes 0 there.
  // Its group is still checked, so a chain of another layout is refused.
  chain = chain->next();
  if (chain.isNull() || chain->groupCode() != 70)
    return false;
  // Setting both numbers keeps the parameter's next evaluation from taking the loaded state for a
  // click.
  m_state = m_updatedState = chain->getInt16();
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlockFlipGripImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlockGripImpl::saveInstanceState(element);
  appendToChain(chain, OdResBuf::newRbInt16(70, 0));
  // The current state is saved, not a pending updated one, and it is narrowed to 16 bits.
  appendToChain(chain, OdResBuf::newRbInt16(70, OdInt16(m_state)));
  return chain;
}

// --- action implementation ---

OdDbBlockFlipActionImpl::OdDbBlockFlipActionImpl() : OdDbConnectionPointsImpl(kFlipActionPoints) {}

bool OdDbBlockFlipActionImpl::evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) {
  // With nothing to mirror the connection does not matter, so this comes before the connection
  // test.
  if (m_selection.isEmpty())
    return true;
  const OdDbConnectionPoint& connection = m_points[0];
  if (connection.nodeId == 0)
    return false;
  // Read access is enough, because the action only looks at the flags and points; the parameter
  // itself moves its updated flag to the current one later.
  const OdDbEvalExprPtr node = openGraphNode(element, connection.nodeId, OdDb::kForRead);
  if (node.isNull())
    return false;
  const OdDbBlockFlipParameterPtr parameter = OdDbBlockFlipParameter::castChecked(node.get());
  // Only a change triggers the mirroring. A mirror undoes itself when applied twice, so flipping
  // on and flipping back use the same transform and the direction of the change need not be known.
  if (parameter->flipState() == parameter->updatedFlipState())
    return true;
  // Uses the updated points, so a parameter line moved in the same evaluation gives the mirror its
  // new position.
  const OdGeVector3d line = parameter->updatedEndPoint() - parameter->updatedBasePoint();
  // A line of no length, or along the normal, spans no plane to mirror about.
  if (line.isZeroLength() || line.isParallelTo(parameter->normal()))
    return false;
  // The plane contains the line and the parameter's normal. For a line from (0, 0) to (0, 5) with
  // a normal along Z it is the plane x = 0, which takes the point (2, 1) to (-2, 1).
  const OdGePlane plane(parameter->updatedBasePoint(), line, parameter->normal());
  return transformSelection(representationContext(context), OdGeMatrix3d::mirroring(plane));
}

// --- parameter ---

void OdDbBlockFlipParameter::onEvaluationEnd(bool active) {
  OdDbBlock2PtParameter::onEvaluationEnd(active);
  OdDbBlockFlipParameterImpl* impl = flipImpl(this);
  // Closes the change: from here on the action sees equal flags. It happens whatever the value of
  // active.
  impl->m_flip = impl->m_updatedFlip;
}

bool OdDbBlockFlipParameter::flipState() const {
  requireOpenForRead();
  return flipImpl(this)->m_flip;
}

bool OdDbBlockFlipParameter::updatedFlipState() const {
  requireOpenForRead();
  return flipImpl(this)->m_updatedFlip;
}

OdString OdDbBlockFlipParameter::flipName() const {
  requireOpenForRead();
  return flipImpl(this)->m_flipName;
}

void OdDbBlockFlipParameter::setFlipName(const OdString& name) {
  requireOpenForWrite();
  flipImpl(this)->m_flipName = name;
}

OdString OdDbBlockFlipParameter::flipDescription() const {
  requireOpenForRead();
  return flipImpl(this)->m_flipDescription;
}

void OdDbBlockFlipParameter::setFlipDescription(const OdString& description) {
  requireOpenForWrite();
  flipImpl(this)->m_flipDescription = description;
}

OdResult OdDbBlockFlipParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockFlipParameterImpl* impl = flipImpl(this);
  impl->m_flipName = filer->readString();
  impl->m_flipDescription = filer->readString();
  impl->m_stateTexts[0] = filer->readString();
  impl->m_stateTexts[1] = filer->readString();
  impl->m_storedPoint = filer->readPoint3d();
  // The connection point lies between the stored point and the flags in the DWG data, so this call
  // cannot be moved.
  impl->readPointsDwg(filer);
  // File filers carry neither flag, so after reading a drawing they keep the values they had.
  // Other filers transfer both, which preserves a pending change.
  if (filer->filerType() != OdDb::kFileFiler) {
    impl->m_updatedFlip = filer->readBool();
    impl->m_flip = filer->readBool();
  }
  return eOk;
}

void OdDbBlockFlipParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockFlipParameterImpl* impl = flipImpl(this);
  filer->writeString(impl->m_flipName);
  filer->writeString(impl->m_flipDescription);
  filer->writeString(impl->m_stateTexts[0]);
  filer->writeString(impl->m_stateTexts[1]);
  filer->writePoint3d(impl->m_storedPoint);
  impl->writePointsDwg(filer);
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeBool(impl->m_updatedFlip);
    filer->writeBool(impl->m_flip);
  }
}

OdResult OdDbBlockFlipParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kFlipMarker))
    return result;
  OdDbBlockFlipParameterImpl* impl = flipImpl(this);
  // The const overload of point is chosen on purpose and its const removed, so that the two cases
  // below can fill the one connection point. The implementation object is not const, which makes
  // the writes valid.
  OdDbConnectionPoint& connection = const_cast<OdDbConnectionPoint&>(std::as_const(*impl).point(0));
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 305:
      impl->m_flipName = filer->readStringValue();
      break;
    case 306:
      impl->m_flipDescription = filer->readStringValue();
      break;
    case 307:
      impl->m_stateTexts[0] = filer->readStringValue();
      break;
    case 308:
      impl->m_stateTexts[1] = filer->readStringValue();
      break;
    case 1012:
      filer->readPoint3d(impl->m_storedPoint);
      break;
    // The connection arrives as two separate groups, the name here and the node id under 96, in
    // either order.
    case 309:
      connection.otherName = filer->readStringValue();
      break;
    case 96:
      connection.nodeId = filer->readUInt32();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockFlipParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  const OdDbBlockFlipParameterImpl* impl = flipImpl(this);
  filer->writeSubclassMarker(OdString(kFlipMarker));
  filer->writeString(305, impl->m_flipName);
  filer->writeString(306, impl->m_flipDescription);
  filer->writeString(307, impl->m_stateTexts[0]);
  filer->writeString(308, impl->m_stateTexts[1]);
  filer->writePoint3d(1012, impl->m_storedPoint);
  // With a single connection point the name and id have fixed groups, which must match the cases
  // 309 and 96 of the reader.
  filer->writeString(309, impl->point(0).otherName);
  filer->writeUInt32(96, impl->point(0).nodeId);
}

// --- grip ---

void OdDbBlockFlipGrip::onEvaluationEnd(bool active) {
  OdDbBlockGrip::onEvaluationEnd(active);
  OdDbBlockFlipGripImpl* impl = flipGripImpl(this);
  // After this the parameter's evaluation finds equal states until setUpdatedState asks for
  // another one.
  impl->m_state = impl->m_updatedState;
}

OdInt32 OdDbBlockFlipGrip::state() const {
  requireOpenForRead();
  return flipGripImpl(this)->m_state;
}

// Changes the current number only. The parameter calls it to mark a click as handled.
void OdDbBlockFlipGrip::setState(OdInt32 state) {
  requireOpenForWrite();
  flipGripImpl(this)->m_state = state;
}

OdInt32 OdDbBlockFlipGrip::updatedState() const {
  requireOpenForRead();
  return flipGripImpl(this)->m_updatedState;
}

// Requests a change; nothing turns or mirrors until the parameter is evaluated and finds this
// number different from the current state.
void OdDbBlockFlipGrip::setUpdatedState(OdInt32 state) {
  requireOpenForWrite();
  flipGripImpl(this)->m_updatedState = state;
}

OdGeVector3d OdDbBlockFlipGrip::orientation() const {
  requireOpenForRead();
  return flipGripImpl(this)->m_orientation;
}

void OdDbBlockFlipGrip::setOrientation(const OdGeVector3d& orientation) {
  requireOpenForWrite();
  flipGripImpl(this)->m_orientation = orientation;
}

OdResult OdDbBlockFlipGrip::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockGrip::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockFlipGripImpl* impl = flipGripImpl(this);
  // The stored number precedes the orientation in DWG, the reverse of the order in which the DXF
  // writer puts them.
  impl->m_storedValue = filer->readInt32();
  OdDbBlockGripImpl::readOrientationDwg(filer, impl->m_orientation);
  // As with the parameter, the pair of states passes only through filers that do not write a file,
  // updated state first.
  if (filer->filerType() != OdDb::kFileFiler) {
    impl->m_updatedState = filer->readInt16();
    impl->m_state = filer->readInt16();
  }
  return eOk;
}

void OdDbBlockFlipGrip::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockGrip::writeDwgFields(filer);
  const OdDbBlockFlipGripImpl* impl = flipGripImpl(this);
  filer->writeInt32(impl->m_storedValue);
  OdDbBlockGripImpl::writeOrientationDwg(filer, impl->m_orientation);
  if (filer->filerType() != OdDb::kFileFiler) {
    // Both states are held in 32 bits but transferred in 16, so only values from -32768 to 32767
    // come back unchanged.
    filer->writeInt16(OdInt16(impl->m_updatedState));
    filer->writeInt16(OdInt16(impl->m_state));
  }
}

OdResult OdDbBlockFlipGrip::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockGrip::readDxfFields(filer), filer, kFlipGripMarker))
    return result;
  OdDbBlockFlipGripImpl* impl = flipGripImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    // The direction is filed as three separate reals and not as one point group, so a missing
    // group leaves that component as it was.
    case 140:
      impl->m_orientation.x = filer->readDouble();
      break;
    case 141:
      impl->m_orientation.y = filer->readDouble();
      break;
    case 142:
      impl->m_orientation.z = filer->readDouble();
      break;
    case 93:
      impl->m_storedValue = filer->readInt32();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockFlipGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  const OdDbBlockFlipGripImpl* impl = flipGripImpl(this);
  filer->writeSubclassMarker(OdString(kFlipGripMarker));
  filer->writeDouble(140, impl->m_orientation.x);
  filer->writeDouble(141, impl->m_orientation.y);
  filer->writeDouble(142, impl->m_orientation.z);
  filer->writeInt32(93, impl->m_storedValue);
}

// --- action ---

OdResult OdDbBlockFlipAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The action's own data consists of its connection points alone, and they follow everything the
  // base action reads.
  flipActionImpl(this)->readPointsDwg(filer);
  return eOk;
}

void OdDbBlockFlipAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  flipActionImpl(this)->writePointsDwg(filer);
}

OdResult OdDbBlockFlipAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kFlipActionMarker))
    return result;
  // 92 and 301 are the groups of the first point's id and name; the writer counts up from the same
  // two numbers.
  flipActionImpl(this)->readPointsDxf(filer, 92, 301);
  return eOk;
}

void OdDbBlockFlipAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kFlipActionMarker));
  const OdDbBlockFlipActionImpl* impl = flipActionImpl(this);
  // All four ids are written before the four names, giving groups 92 to 95 and then 301 to 304.
  // The limit of 4 must follow the size of the action's point table.
  for (int i = 0; i < 4; ++i)
    filer->writeUInt32(92 + i, impl->point(i).nodeId);
  for (int i = 0; i < 4; ++i)
    filer->writeString(301 + i, impl->point(i).otherName);
}
