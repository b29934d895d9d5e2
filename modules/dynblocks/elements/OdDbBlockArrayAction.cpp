/*
 * Repeats a set of block entities along a line or over a grid to fill the extent of the parameter
 * that drives the action. An evaluation first moves the entities with the parameter's base, then
 * derives item counts and step vectors from the updated points and hands each offset to a helper
 * that clones, moves and tags. Clones are taken from the already moved entities, so offsets are
 * measured from the updated base. The two offsets live in the impl object, shared by the
 * accessors, the evaluation and the DWG and DXF code.
 */
#include "modules/dynblocks/elements/OdDbBlockArrayAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

class OdDbBlockArrayActionImpl : public OdDbConnectionPointsImpl<4, OdDbBlockActionImpl> {
public:
  static OdDbBlockArrayActionImpl* getImpl(const OdDbBlockArrayAction* action) {
    // An unchecked cast: it holds because the class definition macro below pairs the action with
    // this impl class.
    return static_cast<OdDbBlockArrayActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockArrayActionImpl();

  // Moves the selected entities of the representation with the parameter's base, then adds the
  // tagged copies. OdError_NotThatKindOfClass for a driving node that is no two-point
  // parameter; false without a representation or driving node.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;

  // While both offsets are zero the item counts come out as 1, so an action without offsets makes
  // no copies.
  double m_rowOffset = 0.0;
  double m_columnOffset = 0.0;
};

namespace {

const OdChar kArrayMarker[] = u"AcDbBlockArrayAction";
const OdChar kArrayTagApp[] = u"AcDbBlockArrayActionTag";

// The number of entries has to match the template argument 4 of the impl's base. The connections
// are stored in this order, so it is part of the file format.
const OdDbConnectionPointName kArrayPoints[] = {
    {u"Base", 10}, {u"End", 10}, {u"UpdatedBase", 10}, {u"UpdatedEnd", 10}};

// Below this an offset or a difference counts as zero.
constexpr double kTolerance = 1e-10;

OdDbBlockArrayActionImpl* arrayImpl(const OdDbBlockArrayAction* action) {
  return OdDbBlockArrayActionImpl::getImpl(action);
}

// The tag after whatever extended data the entity has.
void tag(OdDbEntity* entity) {
  // Code 1001 starts an application's group in extended data and the items after it belong to that
  // group, so the tag is appended as a whole group at the end, where it cannot split another one.
  OdResBufPtr tagChain = OdResBuf::newRbFromOdString(1001, OdString(kArrayTagApp));
  tagChain->setNext(OdResBuf::newRbInt16(1070, 1));
  OdResBufPtr chain = entity->getXData();
  if (chain.isNull())
    chain = tagChain;
  else
    OdResBuf::lastInChain(chain)->setNext(tagChain);
  entity->setXData(chain);
}

// One copy of the entities, moved by the offset and tagged, in the representation block.
void addCopy(OdDbBlockTableRecord* block, const OdDbEntityPtrArray& entities,
             const OdGeVector3d& offset) {
  const OdGeMatrix3d move = OdGeMatrix3d::translation(offset);
  // Outside a database there are no object ids to clone by, so the entities are cloned and
  // appended one at a time.
  if (!block->isInDatabase()) {
    for (const OdDbEntityPtr& entity : entities) {
      const OdDbEntityPtr copy = OdDbEntity::castChecked(entity->cloneObject().get());
      copy->transformBy(move);
      tag(copy);
      block->appendEntity(copy);
    }
    return;
  }
  OdDbObjectIdArray ids;
  for (const OdDbEntityPtr& entity : entities)
    ids.append(entity->objectId());
  const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
  // Cloning all ids in one call makes the block the owner of the copies and lets references among
  // the entities follow to their copies. The mapping is the only way back from a source id to its
  // copy.
  block->database()->deepCloneObjects(ids, block->objectId(), *mapping);
  for (const OdDbObjectId& id : ids) {
    OdDbIdPair pair(id);
    // A source without a copy in the mapping is passed over; the rest are still moved and tagged.
    if (!mapping->lookup(pair) || pair.value().isNull())
      continue;
    const OdDbEntityPtr copy =
        OdDbEntity::castChecked(pair.value().openObjectOrThrow(OdDb::kForWrite).get());
    copy->transformBy(move);
    tag(copy);
  }
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockArrayAction, OdDbBlockAction, OdDbBlockArrayActionImpl)

OdDbBlockArrayActionImpl::OdDbBlockArrayActionImpl() : OdDbConnectionPointsImpl(kArrayPoints) {}

bool OdDbBlockArrayActionImpl::evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) {
  OdDbBlockRepresentationContext* representation = representationContext(context);
  if (!representation)
    return false;
  const OdDbBlockAction* action = OdDbBlockAction::cast(element);
  OdDbObjectIdArray selected;
  action->selectedEntities(selected);
  // Entities the representation lacks are left out.
  OdDbEntityPtrArray entities;
  representation->mapDefinitionEntities(selected, entities);
  OdDbEntityPtrArray opened;
  for (const OdDbEntityPtr& entity : entities) {
    if (!entity.isNull())
      opened.append(entity);
  }
  const OdDbEvalExprPtr node = representation->getNode(action->drivingNodeId());
  if (node.isNull())
    return false;
  const OdDbBlock2PtParameterPtr parameter = OdDbBlock2PtParameter::castChecked(node.get());
  // With the base at (1,0,0) and the updated base at (3,0,0) the entities move by (2,0,0), even
  // when no copies follow.
  const OdGeMatrix3d follow =
      OdGeMatrix3d::translation(parameter->updatedBasePoint() - parameter->basePoint());
  for (const OdDbEntityPtr& entity : opened)
    entity->transformBy(follow);
  // Extended data can only name an application registered in the database, so this has to precede
  // the first tag.
  if (OdDbDatabase* database = element->database())
    database->newRegApp(OdString(kArrayTagApp));

  const OdDbBlockTableRecordPtr block = representation->representationBlock();
  if (block.isNull() || opened.isEmpty())
    return true;
  if (block->isInDatabase() && !block->isWriteEnabled())
    block->upgradeToWrite();
  const OdGeVector3d extent = parameter->updatedEndPoint() - parameter->updatedBasePoint();
  if (const OdDbBlockXYParameterPtr xy = OdDbBlockXYParameter::cast(parameter.get())) {
    // With an extent of (-10, 6), a column offset of 4 and a row offset of 3, the quotients 2.5
    // and 2 give two columns and two rows, and the copies land at (0,3), (-4,0) and (-4,3).
    const OdInt64 columns = OdDbBlockArrayAction::itemCount(std::fabs(extent.x), m_columnOffset);
    const OdInt64 rows = OdDbBlockArrayAction::itemCount(std::fabs(extent.y), m_rowOffset);
    // The counts use absolute lengths, so the direction comes back in through the sign of the
    // step. A zero extent takes the negative branch without effect, because its index never leaves
    // 0.
    const OdGeVector3d columnStep(extent.x > 0.0 ? m_columnOffset : -m_columnOffset, 0, 0);
    const OdGeVector3d rowStep(0, extent.y > 0.0 ? m_rowOffset : -m_rowOffset, 0);
    for (OdInt64 i = 0; i < columns; ++i) {
      for (OdInt64 j = 0; j < rows; ++j) {
        // Cell (0, 0) is the moved selection itself.
        if (i != 0 || j != 0)
          addCopy(block, opened, columnStep * double(i) + rowStep * double(j));
      }
    }
    return true;
  }
  // Length 12 at a column offset of 3 gives four items: the selection and copies at 3, 6 and 9
  // along the line. The row offset plays no part here.
  const OdInt64 count = OdDbBlockArrayAction::itemCount(extent.length(), m_columnOffset);
  if (count < 2)
    return true;
  // At least two items means a length well above zero, so there is a direction to normalize. The
  // vector is copied first because normalize changes it in place.
  const OdGeVector3d step = OdGeVector3d(extent).normalize() * m_columnOffset;
  for (OdInt64 k = 1; k < count; ++k)
    addCopy(block, opened, step * double(k));
  return true;
}

// --- public class ---

OdInt64 OdDbBlockArrayAction::itemCount(double length, double offset) {
  // Written as negations so that NaN, which fails every ordered comparison, also yields one item.
  if (!(offset > kTolerance) || !(length >= 0.0))
    return 1;
  const double quotient = length / offset;
  // A count past any block's means is a damaged offset, not an array.
  if (!(quotient < 1e9))
    return 1;
  // Division can fall just short of a whole number: 0.3 / 0.1 gives 2.9999999999999996, which
  // truncation alone would make 2. The nearest whole number 3 is within the tolerance and wins,
  // while 10 / 3 is not close to one and truncates to 3. The bound above keeps the conversion
  // within range.
  const auto nearest = OdInt64(quotient + 0.5);
  return std::fabs(quotient - double(nearest)) <= kTolerance ? nearest : OdInt64(quotient);
}

double OdDbBlockArrayAction::rowOffset() const {
  requireOpenForRead();
  return arrayImpl(this)->m_rowOffset;
}

void OdDbBlockArrayAction::setRowOffset(double offset) {
  requireOpenForWrite();
  arrayImpl(this)->m_rowOffset = offset;
}

double OdDbBlockArrayAction::columnOffset() const {
  requireOpenForRead();
  return arrayImpl(this)->m_columnOffset;
}

void OdDbBlockArrayAction::setColumnOffset(double offset) {
  requireOpenForWrite();
  arrayImpl(this)->m_columnOffset = offset;
}

OdResult OdDbBlockArrayAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockArrayActionImpl* impl = arrayImpl(this);
  // DWG fields carry no codes and are known by position alone, so this order and the writer's must
  // change together.
  impl->readPointsDwg(filer);
  impl->m_rowOffset = filer->readDouble();
  impl->m_columnOffset = filer->readDouble();
  return eOk;
}

void OdDbBlockArrayAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockArrayActionImpl* impl = arrayImpl(this);
  impl->writePointsDwg(filer);
  filer->writeDouble(impl->m_rowOffset);
  filer->writeDouble(impl->m_columnOffset);
}

OdResult OdDbBlockArrayAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kArrayMarker))
    return result;
  OdDbBlockArrayActionImpl* impl = arrayImpl(this);
  impl->readPointsDxf(filer, 92, 301);
  // The connections are read before this loop, which takes the offsets in either order and passes
  // over other codes. An offset that is absent keeps its value.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 140:
      impl->m_rowOffset = filer->readDouble();
      break;
    case 141:
      impl->m_columnOffset = filer->readDouble();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockArrayAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockArrayActionImpl* impl = arrayImpl(this);
  filer->writeSubclassMarker(OdString(kArrayMarker));
  impl->writePointsDxf(filer, 92, 301);
  filer->writeDouble(140, impl->m_rowOffset);
  filer->writeDouble(141, impl->m_columnOffset);
}
