// Block references through older releases: the attributes follow the reference's conversion,
// a hatch written as a reference for R14 becomes a hatch again, an annotative entity written as
// a reference of one block per scale is composed back, and an annotative block's reference gets
// its annotation context.

#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

const OdChar kNonAnnoHatchMarker[] = u"AcadNonAnnoHatchDecomposition";
const OdChar kMAttributeMarker[] = u"AcadMAttdefInAnnoBlockDecomposition";

using ContextList = std::vector<OdDbObjectContextDataPtr>;
using AttributeContexts = std::vector<ContextList>;

template <class T>
OdSmartPtr<T> extensionOf(const OdDbObject* object) {
  OdRxClass* extensionClass = T::classDescriptor();
  return extensionClass ? T::cast(object->queryProtocol(extensionClass).get()) : OdSmartPtr<T>();
}

OdDbContextDataSubManager* annotationScales(const OdDbObject* object, bool create) {
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  if (create && impl->isEntity())
    static_cast<OdDbEntityImpl*>(impl)->createContextDataManager();
  OdDbContextDataManager* manager = impl->contextDataManager();
  if (!manager)
    return nullptr;
  const OdString name(kAnnotationScalesCollectionName);
  OdDbContextDataSubManager* contexts = manager->findSubManager(name);
  if (!contexts && create) {
    manager->addSubManager(new OdDbContextDataSubManager(name));
    contexts = manager->findSubManager(name);
  }
  return contexts;
}

// The annotation scale (a context of the database's collection) whose scale object is the id.
OdDbObjectContextPtr annotationScaleOf(OdDbDatabase* database, const OdDbObjectId& scaleId) {
  const OdDbObjectContextManagerPtr manager =
      database ? database->objectContextManager() : OdDbObjectContextManagerPtr();
  const OdDbObjectContextCollection* collection =
      manager ? manager->getContextCollection(OdString(kAnnotationScalesCollectionName)) : nullptr;
  const OdDbScalePtr scale = OdDbScale::cast(scaleId.openObjectOrNull().get());
  if (!collection || !scale)
    return OdDbObjectContextPtr();
  return collection->getContext(scale->scaleName());
}

// The attributes of a reference that are not erased, opened in the mode.
std::vector<OdDbEntityPtr> attributesOf(const OdDbBlockReference* reference, OdDb::OpenMode mode) {
  std::vector<OdDbEntityPtr> attributes;
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    if (OdDbEntityPtr attribute = it->entity(mode))
      attributes.push_back(attribute);
  }
  return attributes;
}

// Appends each attribute's annotation contexts to its list (lists made on the first call).
void collectAttributeContexts(AttributeContexts& lists, const OdDbBlockReference* reference) {
  const bool fresh = lists.empty();
  std::size_t index = 0;
  for (const OdDbEntityPtr& attribute : attributesOf(reference, OdDb::kForRead)) {
    if (fresh)
      lists.emplace_back();
    if (index >= lists.size())
      break;
    if (OdDbContextDataSubManager* contexts = annotationScales(attribute.get(), false)) {
      for (OdUInt32 item = 0; item < contexts->contextCount(); ++item) {
        if (const OdDbObjectContextDataPtr data =
                OdDbObjectContextData::cast(contexts->dataAt(item).get()))
          lists[index].push_back(data);
      }
    }
    ++index;
  }
}

// Gives each attribute the contexts of its list back.
void restoreAttributeContexts(OdDbBlockReference* reference, const AttributeContexts& lists) {
  std::size_t index = 0;
  for (const OdDbEntityPtr& attribute : attributesOf(reference, OdDb::kForWrite)) {
    if (index >= lists.size())
      break;
    OdDbContextDataSubManager* contexts = annotationScales(attribute.get(), true);
    OdDbDatabase* database = attribute->database();
    for (const OdDbObjectContextDataPtr& data : lists[index]) {
      const OdDbTextObjectContextDataPtr text = OdDbTextObjectContextData::cast(data.get());
      const OdDbObjectContextPtr scale =
          text ? annotationScaleOf(database, text->annotationScaleId()) : OdDbObjectContextPtr();
      if (!contexts || !scale || contexts->hasContext(scale.get()))
        continue;
      data->setIsDefaultContext(contexts->contextCount() == 0);
      data->setContext(scale.get());
      contexts->addContextData(data.get());
    }
    ++index;
  }
}

// The annotation context a layer made for one scale stands for, and the layer to give back.
OdDbBlkRefObjectContextDataPtr annoContextFromLayer(const OdDbObjectId& layerId,
                                                    OdDbObjectId* cameFrom) {
  const OdDbObjectId scaleId = oddbReadAnnoScaleInfo(layerId, cameFrom);
  if (scaleId.isNull())
    return OdDbBlkRefObjectContextDataPtr();
  const OdDbBlkRefObjectContextDataPtr context =
      OdDbBlkRefObjectContextData::cast(OdDbBlkRefObjectContextData::pseudoConstructor().get());
  if (context) {
    context->setAnnotationScaleId(scaleId);
    context->setIsDefaultContext(false);
  }
  return context;
}

// The context filled with the reference's stored placement.
OdDbObjectContextDataPtr placementContext(const OdDbBlockReference* reference,
                                          OdDbBlkRefObjectContextData* context) {
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference);
  context->setPositionInEcs(oddbWorldToOcs(impl->m_position, impl->m_normal));
  context->setRotation(impl->m_rotation);
  context->setScaleFactors(impl->m_scale);
  return context;
}

// A matrix that is not uniformly scaled orthogonal made orthonormal (its axes of unit length,
// its origin kept).
OdGeMatrix3d orthonormal(const OdGeMatrix3d& transform) {
  if (transform.isUniformOrthogonal())
    return transform;
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  transform.getCoordSystem(origin, xAxis, yAxis, zAxis);
  OdGeMatrix3d result;
  result.setCoordSystem(origin, xAxis.normal(), yAxis.normal(), zAxis.normal());
  return result;
}

// Composes the entity a per-scale decomposition stands for from the entities of the
// reference's block; the block goes and the composed entity takes the reference's id.
void recompose(OdDbBlockReference* reference, const OdResBuf* marker) {
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(impl->m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get());
  if (!block)
    return;
  OdDbEntityPtr composed;
  OdDbObjectContextPEPtr contextsPE;
  ContextList collected;
  AttributeContexts attributeContexts;
  bool lastWasProxy = false;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
    if (!entity)
      continue;
    lastWasProxy = OdDbObjectImpl::getImpl(entity.get())->isProxy();
    OdDbObjectId cameFrom;
    const OdDbBlkRefObjectContextDataPtr scale =
        annoContextFromLayer(OdDbEntityImpl::getImpl(entity.get())->m_layerId, &cameFrom);
    if (!scale)
      continue;
    if (!composed) {
      composed = OdDbEntity::cast(entity->cloneObject().get());
      if (!composed)
        continue;
      if (!cameFrom.isNull())
        composed->setLayerId(cameFrom, true, false);
      if (!lastWasProxy)
        contextsPE = extensionOf<OdDbObjectContextPE>(composed.get());
    }
    if (lastWasProxy)
      break;
    const OdDbObjectContextPtr context =
        annotationScaleOf(entity->database(), scale->annotationScaleId());
    OdDbObjectContextDataPtr data;
    if (contextsPE && context)
      data = contextsPE->getContextData(entity.get(), *context);
    else if (const OdDbBlockReferencePtr visited = OdDbBlockReference::cast(entity.get()))
      data = placementContext(visited.get(), scale.get()); // no extension: its own placement
    if (!data)
      continue;
    data->setIsDefaultContext(collected.empty());
    collected.push_back(data);
    if (const OdDbBlockReferencePtr nested = OdDbBlockReference::cast(entity.get()))
      collectAttributeContexts(attributeContexts, nested.get());
  }
  if (!composed)
    return;
  reference->transferIdentityTo(composed.get());
  if (!lastWasProxy) {
    if (OdDbContextDataSubManager* contexts = annotationScales(composed.get(), true)) {
      for (const OdDbObjectContextDataPtr& data : collected) {
        const OdDbObjectContextPtr context = annotationScaleOf(
            composed->database(),
            OdDbBlkRefObjectContextData::cast(data.get())
                ? OdDbBlkRefObjectContextData::cast(data.get())->annotationScaleId()
                : OdDbObjectId());
        if (context && !contexts->hasContext(context.get())) {
          data->setContext(context.get());
          contexts->addContextData(data.get());
        }
      }
    }
    if (const OdDbBlockReferencePtr composedReference = OdDbBlockReference::cast(composed.get()))
      restoreAttributeContexts(composedReference.get(), attributeContexts);
    // A composed dimension draws at every scale again: no scale of its own.
    OdRxClass* dimensionClass = OdDbDimension::classDescriptor();
    if (dimensionClass && composed->getRxClass()->isDerivedFrom(dimensionClass))
      oddbSetDimscaleOverride(composed.get(), 0.0);
  }
  const OdString application = marker->getString();
  composed->setXData(OdResBuf::newRbFromOdString(1001, application).get());
  if (application != kNonAnnoHatchMarker) {
    if (const OdDbAnnotativeObjectPEPtr annotative =
            extensionOf<OdDbAnnotativeObjectPE>(composed.get()))
      annotative->setAnnotative(composed.get(), true);
  }
  // The decomposition's block transform, base point included.
  OdGeMatrix3d transform = impl->placement();
  const OdGePoint3d base = block->origin();
  if (!base.isEqualTo(OdGePoint3d::kOrigin))
    transform = transform * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - base);
  block->erase(true);
  if (!transform.isEqualTo(OdGeMatrix3d::kIdentity))
    composed->transformBy(orthonormal(transform));
  OdDbObjectImpl::getImpl(composed.get())->setModified(false);
}

} // namespace

void OdDbBlockReferenceImpl::takeFromContextData(const OdDbObjectContextData* context) {
  const OdDbBlkRefObjectContextData* data =
      dynamic_cast<const OdDbBlkRefObjectContextData*>(context);
  if (!data)
    return;
  m_rotation = data->rotation();
  m_position = oddbOcsToWorld(data->positionInEcs(), m_normal);
  m_scale = data->scaleFactors();
}

void OdDbBlockReferenceImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                              OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  if (isResident())
    OdEntitySeqEndContainer::decomposeForSave(format, version);
}

namespace {

// Whether a block reference other than `id` names the block.
bool isReferencedElsewhere(OdDbBlockTableRecord* block, const OdDbObjectId& id) {
  OdDbObjectIdArray ids;
  block->getBlockReferenceIds(ids, /*directOnly=*/true, /*forceValidity=*/false);
  for (const OdDbObjectId& other : ids) {
    if (other != id && !other.isNull() &&
        !OdDbBlockReference::cast(other.openObjectOrNull()).isNull())
      return true;
  }
  return false;
}

} // namespace

void OdDbBlockReferenceImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                            OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  auto* reference = static_cast<OdDbBlockReference*>(object);
  const auto* controller = dynamic_cast<const OdDbFilerController*>(
      database() ? OdDbDatabaseImpl::getImpl(database())->m_pFilerController.get() : nullptr);
  const bool recovering = controller && controller->isRecovering();
  // An R14 hatch kept as a reference of its geometry becomes a hatch again.
  if (const OdResBufPtr hatchData = reference->getXData(OdLiteralString(u"ACAD"))) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    if (hatch->rebuildFromR14Data(hatchData.get(), reference)) {
      const OdDbObjectId blockId = m_blockRecordId;
      const OdDbObjectId id = objectId();
      // The reference kept the hatch's layer, linetype, colour and the other common properties.
      hatch->setPropertiesFrom(reference);
      reference->transferIdentityTo(hatch.get());
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForWrite).get());
      // The block of the hatch's drawing is left to no one: a DWG load of R13 and later drops
      // it when it completes; other loads convert after that, so it goes here, unless another
      // reference already uses it.
      if (block && (format != OdDb::kDwg || !block->hasBlockReferences()))
        if (OdDbStub* stub = blockId.stub())
          stub->setFlags(OdDbStub::kHardPointerTarget, false);
      if (block && block->isAnonymous() && (format != OdDb::kDwg || version < OdDb::kAC1010) &&
          !isReferencedElsewhere(block.get(), id)) {
        // What it drew is the hatch's now: its entities go with it.
        oddbNotSavedReport(block->database()).noteTakenIn(blockId);
        block->erase();
      }
      return;
    }
  }
  if (const OdResBufPtr marker = findDecompositionMarker(reference)) {
    const OdDbObjectId id = objectId();
    recompose(reference, marker.get());
    // The reference is gone when the composed entity took its id.
    if (id.isNull() || id.openObjectOrNull().get() != reference)
      return;
  }
  if (!recovering)
    OdEntitySeqEndContainer::composeForLoad(format, version);
  if (isBlockAnnotative()) {
    // The default context mirrors the stored placement; without one the current annotation
    // scale becomes the reference's context.
    const OdDbObjectContextPEPtr extension = extensionOf<OdDbObjectContextPE>(reference);
    const OdString collection(kAnnotationScalesCollectionName);
    OdDbContextDataSubManager* contexts = annotationScales(reference, !extension);
    OdDbObjectContextDataPtr found;
    if (extension)
      found = extension->getDefaultContextData(reference, collection);
    else if (contexts)
      found = oddbGetDefaultContextData(*contexts);
    if (const OdDbBlkRefObjectContextDataPtr data =
            OdDbBlkRefObjectContextData::cast(found.get())) {
      data->setScaleFactors(m_scale);
      data->setRotation(m_rotation);
      data->setPositionInEcs(oddbWorldToOcs(m_position, m_normal));
    } else if (OdDbDatabase* owningDatabase = database()) {
      const OdDbAnnotationScalePtr current = owningDatabase->getCANNOSCALE();
      if (current && extension) {
        extension->addContext(reference, *current);
      } else if (current && contexts && !contexts->hasContext(current.get())) {
        const OdDbBlkRefObjectContextDataPtr data = OdDbBlkRefObjectContextData::cast(
            OdDbBlkRefObjectContextData::pseudoConstructor().get());
        if (data) {
          data->setContext(current.get());
          data->setIsDefaultContext(contexts->contextCount() == 0);
          placementContext(reference, data.get());
          contexts->addContextData(data.get());
        }
      }
    }
  }
  if (isResident() && !m_registered) {
    if (const OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get()))
      m_registered = block->addBlockReferenceId(objectId());
  }
}

// The reference's part of a per-scale decomposition: the context joins its annotation scales,
// each attribute makes its context of that scale the default and takes its values from it.
void OdDbBlockReferenceImpl::applyScaleToAttributes(OdDbBlockReference* reference,
                                                    OdDbObjectContextData* context) {
  OdDbContextDataSubManager* contexts = annotationScales(reference, true);
  OdDbDatabase* database = reference->database();
  const auto* data = dynamic_cast<const OdDbBlkRefObjectContextData*>(context);
  const OdDbObjectContextPtr scale =
      data ? annotationScaleOf(database, data->annotationScaleId()) : OdDbObjectContextPtr();
  if (contexts && scale && !contexts->hasContext(scale.get()) && context) {
    context->setContext(scale.get());
    contexts->addContextData(context);
  }
  if (!scale)
    return;
  for (const OdDbEntityPtr& attribute : attributesOf(reference, OdDb::kForWrite)) {
    OdDbContextDataSubManager* attributeContexts = annotationScales(attribute.get(), false);
    if (!attributeContexts || !attributeContexts->hasContext(scale.get()))
      continue;
    const OdDbObjectPtr chosen = attributeContexts->getContextData(scale.get());
    const OdDbObjectContextDataPtr previous = oddbGetDefaultContextData(*attributeContexts);
    for (OdUInt32 index = 0; index < attributeContexts->contextCount(); ++index) {
      if (const OdDbObjectContextDataPtr item =
              OdDbObjectContextData::cast(attributeContexts->dataAt(index).get()))
        item->setIsDefaultContext(item.get() == chosen.get());
    }
    // The attribute takes the values of its new default context.
    auto* chosenData = dynamic_cast<OdDbObjectContextData*>(chosen.get());
    if (auto* textImpl = dynamic_cast<OdDbTextImpl*>(OdDbObjectImpl::getImpl(attribute.get()));
        textImpl && chosenData)
      textImpl->setFromContextData(chosenData, previous ? previous.get() : chosenData);
    const OdDbAttributeImpl* attributeImpl =
        dynamic_cast<const OdDbAttributeImpl*>(OdDbObjectImpl::getImpl(attribute.get()));
    if (attributeImpl && attributeImpl->m_pMText) {
      attribute->setXData(OdResBuf::newRbFromOdString(1001, OdString(kMAttributeMarker)).get());
      if (database)
        OdDbDatabaseImpl::getImpl(database)->addRecomposeId(attribute->objectId());
    }
  }
}
