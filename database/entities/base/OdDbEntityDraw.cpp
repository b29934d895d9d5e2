// What an entity hands to the vectoriser: its traits, its stored graphics, its extents and its
// highlight path.

#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "database/entities/base/OdDbGsPath.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

// ---------------------------------------------------------------------------------------------
// OdDbGsPath

OdDbGsPath::Node::Node(std::unique_ptr<Node> outer, const OdDbObjectId& id,
                       const OdGiDrawable* drawable, OdGsMarker marker)
    : m_pOuter(std::move(outer)), m_id(id), m_pDrawable(const_cast<OdGiDrawable*>(drawable)),
      m_marker(marker) {}

// The chain is taken down by clear() rather than by the default member destruction, which would
// recurse once for each nested node.
OdDbGsPath::~OdDbGsPath() {
  clear();
}

// The new node takes the old head as its outer node and becomes the head itself. Nodes must
// therefore be added from the outermost container inwards, and the head is always the innermost
// one.
void OdDbGsPath::addNode(const OdGiDrawable* drawable, const OdDbObjectId& id, OdGsMarker marker) {
  m_pHead = std::make_unique<Node>(std::move(m_pHead), id, drawable, marker);
}

void OdDbGsPath::addNodeById(const OdDbObjectId& id, OdGsMarker marker) {
  addNode(nullptr, id, marker);
}

// Unlinks the chain in a loop: each step takes the outer node out before the current one is freed,
// so the stack depth does not grow with the length of the path.
void OdDbGsPath::clear() {
  std::unique_ptr<Node> node = std::move(m_pHead);
  while (node)
    node = node->takeOuter();
}

// Builds the path from the owner of the first id down to the last id, which alone carries the
// marker. Ids A, B, C with marker 7 give owner(A):0, A:0, B:0, C:7. The old path is cleared first,
// so an empty list throws and leaves the path empty.
void OdDbGsPath::setFromIds(const OdDbObjectIdArray& ids, OdGsMarker marker) {
  clear();
  if (ids.isEmpty())
    throw OdError(eInvalidInput);
  const OdDbObjectPtr first = ids[0].openObjectOrThrow();
  addNodeById(first->ownerId(), 0);
  // The list holds at least one id here, so the unsigned subtraction cannot wrap.
  const OdUInt32 last = ids.length() - 1;
  for (OdUInt32 index = 0; index < last; ++index)
    addNodeById(ids[index], 0);
  addNodeById(ids[last], marker);
}

// ---------------------------------------------------------------------------------------------
// OdDbEntity

OdGiSubEntityTraitsPtr oddbQuerySubEntityTraits(OdGiDrawableTraits* traits) {
  // Null traits give a null result, which callers must test before use.
  return traits ? OdGiSubEntityTraits::cast(traits) : OdGiSubEntityTraitsPtr();
}

// Fills in the traits when they are sub-entity traits and returns the drawable flags in either
// case, so a caller that passes null still learns about visibility.
OdUInt32 OdDbEntity::subSetAttributes(OdGiDrawableTraits* traits) const {
  OdUInt32 flags = OdDbObject::subSetAttributes(traits);
  if (const OdGiSubEntityTraitsPtr subTraits = oddbQuerySubEntityTraits(traits)) {
    OdDbEntityImpl* impl = entityImpl();
    requireOpenForRead();
    const OdUInt32 wanted = subTraits->auxMode();
    subTraits->setLayer(impl->layerId().stub());
    subTraits->setTrueColor(impl->m_entityColor);
    subTraits->setLineType(impl->linetypeId().stub());
    if (wanted & OdGiSubEntityTraits::kWantsMaterial) {
      subTraits->setMaterial(impl->materialId().stub());
      subTraits->setMapper(materialMapper());
      // The traits keep the two shadow bits the other way round.
      const OdUInt8 shadows = impl->m_entityFlags & OdDbEntityImpl::kShadowMask;
      // The swap turns 1 into 2 and 2 into 1, while 0 and 3 stay as they are.
      subTraits->setShadowFlags(OdUInt8(((shadows & 1) << 1) | ((shadows & 2) >> 1)));
    }
    subTraits->setLineWeight(OdDb::LineWeight(impl->m_lineWeight));
    subTraits->setLineTypeScale(impl->m_linetypeScale);
    subTraits->setThickness(impl->thickness());
    subTraits->setTransparency(impl->m_transparency);
    if (wanted & OdGiSubEntityTraits::kWantsPlotStyle) {
      const auto type = OdDb::PlotStyleNameType(impl->m_plotStyleNameType);
      subTraits->setPlotStyleName(type, type == OdDb::kPlotStyleNameById
                                            ? impl->plotStyleNameIdResolved().stub()
                                            : nullptr);
    }
  }
  flags |= kDrawableIsEntity;
  if (isInvisible())
    flags |= kDrawableInvisible;
  return flags;
}

// Drawing is left to the protocol extension found for the entity's class. Without one nothing is
// drawn and the answer is true.
bool OdDbEntity::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  OdRxClass* extensionClass = OdDbEntityWithGrDataPE::classDescriptor();
  const OdRxObjectPtr found = extensionClass ? queryProtocol(extensionClass) : OdRxObjectPtr();
  if (const OdDbEntityWithGrDataPEPtr extension = OdDbEntityWithGrDataPE::cast(found.get()))
    return extension->draw(this, worldDraw);
  return true;
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d& extents) const {
  return subGetGeomExtents(extents);
}

OdResult OdDbEntity::subGetGeomExtents(OdGeExtents3d& extents) const {
  // The calculator is given the address of this context, so the context is declared first and is
  // destroyed after it.
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database());
  OdStaticRxObject<OdGiExtCalc> calculator;
  calculator.setContext(&context);
  calculator.draw(this);
  // Measured apart from the caller's box, which stays untouched when nothing with valid extents
  // was drawn.
  OdGeExtents3d measured;
  calculator.getExtents(measured);
  if (!measured.isValidExtents())
    return eNullExtents;
  extents = measured;
  return eOk;
}

void OdDbEntity::forwardWorldDraw(OdGiWorldDraw* draw) const {
  worldDraw(draw);
}

void OdDbEntity::highlight(bool highlightOn, const OdDbSubentityPath* subentityPath,
                           bool highlightAll) const {
  subHighlight(highlightOn, subentityPath, highlightAll);
}

void OdDbEntity::subHighlight(bool highlightOn, const OdDbSubentityPath* subentityPath,
                              bool /*highlightAll*/) const {
  // Highlighting goes through the graphics model of the entity's node. An entity that still has no
  // node or model is passed over silently.
  OdGsCache* node = gsNode();
  if (!node && isWriteEnabled()) {
    // Ending the write access tells the graphics system of the entity.
    const_cast<OdDbEntity*>(this)->downgradeToRead();
    node = gsNode();
  }
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  OdDbGsPath path;
  if (subentityPath) {
    OdGsMarkerArray markers;
    getGsMarkersAtSubentPath(*subentityPath, markers);
    if (markers.isEmpty())
      markers.append(0);
    for (const OdGsMarker marker : markers) {
      // setFromIds() clears the path first, so one path object serves each marker in turn. It
      // throws when the subentity path has no ids.
      path.setFromIds(subentityPath->objectIds(), marker);
      model->highlight(*path.head(), highlightOn, nullptr);
    }
    return;
  }
  const OdDbObjectId id = objectId();
  path.addNodeById(ownerId(), 0);
  // An entity outside a database has a null id, so the node then identifies it by its drawable
  // pointer instead.
  path.addNode(id.isNull() ? static_cast<const OdGiDrawable*>(this) : nullptr, id, 0);
  model->highlight(*path.head(), highlightOn, nullptr);
}
