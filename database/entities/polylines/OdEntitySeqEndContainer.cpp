/*
 * Extends the base container's work on its list by a step for the closing SEQEND, which the list
 * does not hold. The shared state is m_seqEndId: openSequenceEnd turns it into an object or a null
 * pointer, and callers take null as nothing to do, except audit, which may report it. The property
 * setters go through passOn, so the walk over the entries is written once. Conversion and filing
 * call the base method first, and the DWG reader takes the id at the same place where the writer
 * puts it.
 */
#include "database/entities/polylines/OdEntitySeqEndContainer.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "runtime/objects/OdError.h"

OdDbSequenceEndPtr OdEntitySeqEndContainer::openSequenceEnd(OdDb::OpenMode mode) const {
  if (m_seqEndId.isNull())
    return OdDbSequenceEndPtr();
  const OdDbObjectPtr object = m_seqEndId.openObjectOrNull(mode, /*openErased=*/false);
  if (object.isNull())
    return OdDbSequenceEndPtr();
  // A wrong class raises an error here instead of giving null, so audit cannot mistake it for a
  // missing SEQEND and make another.
  return OdDbSequenceEnd::castChecked(object.get());
}

// The test is on the id alone, so once an id is set further calls change nothing.
void OdEntitySeqEndContainer::ensureSequenceEnd() {
  const OdDbObjectId ownerObjectId = ownerId();
  if (!m_seqEndId.isNull() || ownerObjectId.isErased())
    return;
  const OdDbSequenceEndPtr sequenceEnd = OdDbSequenceEnd::createObject();
  const OdDbObjectPtr owner = ownerObjectId.openObjectOrThrow(OdDb::kForRead);
  // Read access to the owner is enough, as it is just the source of the copied properties. They
  // are copied before addObject, so the SEQEND enters the database with them set.
  sequenceEnd->setPropertiesFrom(OdDbEntity::castChecked(owner.get()).get(), /*doSubents=*/false);
  m_seqEndId = ownerDatabase()->addObject(sequenceEnd.get(), ownerObjectId);
}

void OdEntitySeqEndContainer::audit(OdAuditInfo* auditInfo) {
  OdEntityContainer::audit(auditInfo);
  // needsSequenceEnd is asked first, so for an owner that needs none no SEQEND is opened and
  // nothing is reported.
  if (!needsSequenceEnd() || !openSequenceEnd(OdDb::kForRead).isNull())
    return;
  const OdDbObjectPtr owner = ownerId().openObjectOrThrow(OdDb::kForWrite);
  OdDbDatabase* database = ownerDatabase();
  auditInfo->addErrorsFound(1);
  auditInfo->printError(owner.get(), oddbAuditText(database, eEntryObject, OdString(u"SEQEND")),
                        oddbAuditText(database, eInvalid), oddbAuditText(database, eCreated));
  if (auditInfo->isFixMode()) {
    // ensureSequenceEnd changes m_seqEndId, which is part of the owner's data, so the owner must
    // be writable before the call.
    owner->requireOpenForWrite();
    ensureSequenceEnd();
    auditInfo->addErrorsFixed(1);
  }
}

// The flag handed to the setter tells the SEQEND from the entries; setDatabaseDefaults is the one
// caller that reads it.
template <class Setter>
void OdEntitySeqEndContainer::passOn(Setter setter) {
  if (!holdsNothing()) {
    for (OdDbObjectIteratorPtr it = newIterator(true, false); !it->done(); it->step(true, false)) {
      const OdDbObjectPtr object = it->entity(OdDb::kForWrite, /*openErasedEntity=*/true);
      // dynamic_cast gives null for a null pointer as well as for another class, so an entry that
      // did not open or is no entity is passed over.
      if (auto* entity = dynamic_cast<OdDbEntity*>(object.get()))
        setter(entity, /*isSequenceEnd=*/false);
    }
  }
  if (const OdDbSequenceEndPtr sequenceEnd = openSequenceEnd(OdDb::kForWrite))
    setter(sequenceEnd.get(), /*isSequenceEnd=*/true);
}

void OdEntitySeqEndContainer::setColorIndex(OdUInt16 colorIndex) {
  // Capturing by reference works because passOn calls the lambda before it returns and does not
  // keep it. The setters below rely on the same.
  passOn([&](OdDbEntity* entity, bool) { entity->setColorIndex(colorIndex, false); });
}

void OdEntitySeqEndContainer::setColor(const OdCmColor& color) {
  passOn([&](OdDbEntity* entity, bool) { entity->setColor(color, false); });
}

void OdEntitySeqEndContainer::setTransparency(const OdCmPackedTransparency& transparency) {
  passOn([&](OdDbEntity* entity, bool) { entity->setTransparency(transparency, false); });
}

void OdEntitySeqEndContainer::setDatabaseDefaults(OdDbDatabase* database) {
  passOn([&](OdDbEntity* entity, bool isSequenceEnd) {
    entity->setDatabaseDefaults(database, /*doSubents=*/!isSequenceEnd);
  });
}

void OdEntitySeqEndContainer::setColorObjectId(const OdDbObjectId& colorId) {
  passOn([&](OdDbEntity* entity, bool) { entity->setColorObjectId(colorId, false); });
}

void OdEntitySeqEndContainer::setLayer(const OdDbObjectId& layerId) {
  passOn([&](OdDbEntity* entity, bool) {
    entity->setLayerId(layerId, false, /*allowHiddenLayer=*/true);
  });
}

void OdEntitySeqEndContainer::setLinetype(const OdDbObjectId& linetypeId) {
  passOn([&](OdDbEntity* entity, bool) { entity->setLinetypeId(linetypeId, false); });
}

void OdEntitySeqEndContainer::setMaterial(const OdDbObjectId& materialId) {
  passOn([&](OdDbEntity* entity, bool) { entity->setMaterialId(materialId, false); });
}

void OdEntitySeqEndContainer::setVisualStyle(const OdDbObjectId& visualStyleId, OdInt32 kind) {
  passOn([&](OdDbEntity* entity, bool) { entity->setVisualStyleId(visualStyleId, kind, false); });
}

void OdEntitySeqEndContainer::setPlotStyleName(OdDb::PlotStyleNameType type,
                                               const OdDbObjectId& plotStyleNameId) {
  passOn([&](OdDbEntity* entity, bool) { entity->setPlotStyleName(type, plotStyleNameId, false); });
}

void OdEntitySeqEndContainer::setMaterialMapper(const OdGiMapper* mapper) {
  passOn([&](OdDbEntity* entity, bool) { entity->setMaterialMapper(mapper, false); });
}

void OdEntitySeqEndContainer::setLinetypeScale(double scale) {
  passOn([&](OdDbEntity* entity, bool) { entity->setLinetypeScale(scale, false); });
}

void OdEntitySeqEndContainer::setVisibility(OdDb::Visibility visibility) {
  passOn([&](OdDbEntity* entity, bool) { entity->setVisibility(visibility, false); });
}

void OdEntitySeqEndContainer::setLineWeight(OdDb::LineWeight lineWeight) {
  passOn([&](OdDbEntity* entity, bool) { entity->setLineWeight(lineWeight, false); });
}

void OdEntitySeqEndContainer::setPropertiesFrom(const OdDbEntity* source) {
  passOn([&](OdDbEntity* entity, bool) { entity->setPropertiesFrom(source, false); });
}

void OdEntitySeqEndContainer::composeForLoad(OdDb::SaveType format, OdDb::DwgVersion version) {
  // A loader that converts each object as it reads it converts the entries and the SEQEND too.
  const OdDbDatabaseImpl* loading = ownerImpl()->databaseImpl();
  // The cast gives null when there is no database, no controller or a controller of another class;
  // in these cases the normal conversion below runs.
  const auto* controller = dynamic_cast<const OdDbFilerController*>(
      loading ? loading->m_pFilerController.get() : nullptr);
  if (controller && controller->convertsObjectsAsRead())
    return;
  OdEntityContainer::composeForLoad(format, version);
  if (const OdDbSequenceEndPtr sequenceEnd = openSequenceEnd(OdDb::kForWrite)) {
    const OdDbDatabaseImpl* databaseImpl = ownerImpl()->databaseImpl();
    sequenceEnd->convertAfterLoad(format, version,
                                  databaseImpl ? databaseImpl->m_pAuditInfo : nullptr);
  }
}

void OdEntitySeqEndContainer::decomposeForSave(OdDb::SaveType format, OdDb::DwgVersion version) {
  OdEntityContainer::decomposeForSave(format, version);
  if (const OdDbSequenceEndPtr sequenceEnd = openSequenceEnd(OdDb::kForWrite)) {
    OdDbObjectImpl::getImpl(sequenceEnd.get())
        ->decomposeForSave(sequenceEnd.get(), format, version);
    sequenceEnd->downgradeToRead();
  }
}

OdDbObjectId OdEntitySeqEndContainer::nextEntityId(const OdDbObjectId& id) {
  // For entries A and B with SEQEND S the walk goes A to B, B to S, S to null. S has to be caught
  // here: if the base list, which does not hold it, answered null, the last line would return S
  // again and the walk would not end.
  if (id == m_seqEndId)
    return OdDbObjectId();
  const OdDbObjectId next = OdEntityContainer::nextEntityId(id);
  return next.isNull() ? m_seqEndId : next;
}

void OdEntitySeqEndContainer::dwgOutFields(OdDbDwgFiler* filer) const {
  OdEntityContainer::dwgOutFields(filer);
  // A copy must not claim hard ownership of the original's SEQEND, so it gets a null id. The field
  // is still written, because dwgInFields reads one id whatever the filer; after a copy
  // ensureSequenceEnd can then make a new SEQEND.
  filer->writeHardOwnershipId(filer->filerType() == OdDb::kCopyFiler ? OdDbObjectId() : m_seqEndId);
}

void OdEntitySeqEndContainer::dwgInFields(OdDbDwgFiler* filer) {
  OdEntityContainer::dwgInFields(filer);
  m_seqEndId = filer->readHardOwnershipId();
}

void OdEntitySeqEndContainer::writeEntitiesDxf(OdDbDxfFiler* filer) const {
  // Filers of other kinds get neither the entries nor the SEQEND.
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  OdEntityContainer::writeEntitiesDxf(filer);
  if (const OdDbSequenceEndPtr sequenceEnd = openSequenceEnd(OdDb::kForRead))
    sequenceEnd->writeDxf(filer);
}
