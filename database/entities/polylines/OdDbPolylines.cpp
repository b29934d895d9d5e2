/*
 * Registers the run-time classes of vertices, face records, polylines and meshes, and holds what
 * the old-style kinds share: the DXF frame of a vertex and the upkeep of a vertex list closed by a
 * SEQEND. When DXF is read, readVertexSequence loads entities through the filer's controller and
 * keeps those that the kind's isAllowedEntityClass accepts. The same filter decides which
 * subobject changes mark the polyline as modified. The SEQEND of a resident polyline is ensured
 * when it joins a database, after its load conversion and when it closes after a change. The audit
 * repairs vertices only in fix mode.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

// The vertex base names no implementation class, unlike the concrete kinds below. OdDbFaceRecord
// derives from OdDbEntity, not from OdDbVertex, so the vertex DXF frame does not apply to it.
OD_DB_DEFINE_CLASS(OdDbVertex, OdDbEntity, .dwgVersion = 19, .className = u"AcDbVertex")
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2dVertex, OdDbVertex, OdDb2dVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dPolylineVertex, OdDbVertex, OdDb3dPolylineVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolygonMeshVertex, OdDbVertex, OdDbPolygonMeshVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex, OdDbPolyFaceMeshVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFaceRecord, OdDbEntity, OdDbFaceRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2dPolyline, OdDbCurve, OdDb2dPolylineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dPolyline, OdDbCurve, OdDb3dPolylineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyFaceMesh, OdDbEntity, OdDbPolyFaceMeshImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolygonMesh, OdDbEntity, OdDbPolygonMeshImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyline, OdDbCurve, OdDbPolylineImpl)

OdResult OdDbPolygonMeshVertex::handleErase(bool erasing) {
  // Only erasing is refused; a call with false (unerase) still goes to the base class.
  return erasing ? eObjectCantBeErased : OdDbVertex::handleErase(erasing);
}
// ---------------------------------------------------------------------------------------------
// OdDbVertex: the DXF frame of every vertex kind

namespace {

const OdChar kVertexMarker[] = u"AcDbVertex";
// The markers of the vertex kinds a vertex's DXF data may follow.
const OdChar* const kVertexKindMarkers[] = {u"AcDb3dPolylineVertex", u"AcDbPolyFaceMeshVertex",
                                            u"AcDbPolygonMeshVertex", u"AcDb2dVertex"};

// The cast is unchecked: the implementation class of a vertex kind must derive from
// OdDbVertexImpl.
OdDbVertexImpl* vertexImpl(const OdDbVertex* vertex) {
  return static_cast<OdDbVertexImpl*>(OdDbObjectImpl::getImpl(vertex));
}

} // namespace

void OdDbVertexImpl::writeDxfData(const OdDbEntity*, OdDbDxfFiler*) const {}

OdResult OdDbVertexImpl::readDxfData(OdDbEntity*, OdDbDxfFiler*) {
  return eOk;
}

void OdDbVertex::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kVertexMarker));
  const OdChar* kindMarker = vertexImpl(this)->dxfKindMarker();
  // Up to AC1009 the kind marker is left out, but the kind's data still follows. For a newer
  // version a 2D vertex gives the entity's groups, AcDbVertex, AcDb2dVertex, then its own groups.
  if (kindMarker && filer->dwgVersion() > OdDb::kAC1009)
    filer->writeSubclassMarker(OdString(kindMarker));
  vertexImpl(this)->writeDxfData(this, filer);
}

OdResult OdDbVertex::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Groups under AcDbVertex are read past and dropped, which brings the filer to the kind's
  // marker. Data without this marker goes straight to the search below.
  if (filer->atSubclassData(OdString(kVertexMarker))) {
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  // The marker only locates the data; the vertex's own implementation parses it. A 2D vertex whose
  // data stands under AcDb3dPolylineVertex is therefore still read as a 2D vertex.
  for (const OdChar* marker : kVertexKindMarkers) {
    if (filer->atSubclassData(OdString(marker)))
      return vertexImpl(this)->readDxfData(this, filer);
  }
  // Without a known kind marker the vertex keeps the values it has, and this is not an error.
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdPolylineBaseImpl

OdPolylineBaseImpl* OdPolylineBaseImpl::getImpl(const OdDbObject* polyline) {
  // Unchecked cast for 2D and 3D polylines and the two meshes. An OdDbPolyline must not be passed:
  // its implementation does not derive from OdPolylineBaseImpl.
  return static_cast<OdPolylineBaseImpl*>(OdDbObjectImpl::getImpl(polyline));
}

void OdPolylineBaseImpl::makeDbResident() {
  OdEntitySeqEndContainer::makeDbResident();
  // Tested after the container's step, so a polyline that is still not resident gets no SEQEND.
  if (isResident())
    ensureSequenceEnd();
}

void OdPolylineBaseImpl::audit(OdAuditInfo* auditInfo) {
  if (isResident())
    OdEntitySeqEndContainer::audit(auditInfo);
}

void OdPolylineBaseImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  // Virtual call of the one-argument overload, which checks the list and does nothing for a
  // polyline that is not resident.
  audit(auditInfo);

  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  const OdString shouldMatch = oddbFormatMessage(host, eShouldMatchToOwner);
  // Without a database the stored ids are compared directly instead of going through the
  // accessors; the vertices below are read the same way, so like is compared with like.
  const OdDbObjectId ownLayer = owningDatabase ? layerId() : m_layerId;
  const OdDbObjectId ownLinetype = owningDatabase ? linetypeId() : m_linetypeId;
  // Gives an empty name when the id opens nothing or opens something other than a symbol table
  // record.
  auto recordName = [](const OdDbObjectId& id) {
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrNull().get());
    return record ? record->getName() : OdString();
  };

  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    OdDbEntity* vertex = dynamic_cast<OdDbEntity*>(object.get());
    // Face records share the list with the vertices of a polyface mesh but are not held to the
    // owner's properties. The class is compared exactly, so a class derived from OdDbFaceRecord
    // would be checked.
    if (!vertex || vertex->getRxClass() == OdDbFaceRecord::classDescriptor())
      continue;
    OdDbEntityImpl* vertexData = OdDbEntityImpl::getImpl(vertex);

    bool layerDiffers = false;
    OdDbObjectId vertexLayer;
    try {
      vertexLayer = owningDatabase ? vertexData->layerId() : vertexData->m_layerId;
      layerDiffers = vertexLayer != ownLayer;
    } catch (const OdError&) {
      // A layer that cannot be read counts as a mismatch. vertexLayer is then still null, and the
      // message shows that null id.
      layerDiffers = true;
    }
    if (layerDiffers) {
      ++errors;
      auditInfo->printError(
          entity,
          oddbFormatMessage(host, eLayerDoesntMatchToOwner, oddbFormatObjectId(vertexLayer)),
          shouldMatch, oddbFormatMessage(host, eSetToDefaultLayer, recordName(ownLayer)));
      if (fix) {
        // The vertex was opened for reading only, so it must be opened for repair before its data
        // changes.
        oddbOpenForRepair(vertex);
        vertexData->setLayerId(ownLayer, false);
      }
    }

    bool linetypeDiffers = false;
    OdDbObjectId vertexLinetype;
    try {
      vertexLinetype = owningDatabase ? vertexData->linetypeId() : vertexData->m_linetypeId;
      linetypeDiffers = vertexLinetype != ownLinetype;
    } catch (const OdError&) {
      // As with the layer: an unreadable linetype is reported, and replaced in fix mode, instead
      // of ending the audit.
      linetypeDiffers = true;
    }
    if (linetypeDiffers) {
      ++errors;
      auditInfo->printError(
          entity,
          oddbFormatMessage(host, eLineTypeDoesntMatchToOwner, oddbFormatObjectId(vertexLinetype)),
          shouldMatch, oddbFormatMessage(host, eSetToDefaultLineType, recordName(ownLinetype)));
      if (fix) {
        oddbOpenForRepair(vertex);
        vertexData->setLinetypeId(ownLinetype, false);
      }
    }

    // The colour values decide; the colour index serves only the message. The repair copies the
    // owner's whole colour object.
    if (vertexData->m_entityColor.color() != m_entityColor.color()) {
      ++errors;
      auditInfo->printError(
          entity,
          oddbFormatMessage(host, eColorDoesntMatchToOwner,
                            OdInt32(vertexData->m_entityColor.colorIndex())),
          shouldMatch, oddbFormatMessage(host, eSetTo_506, OdInt32(m_entityColor.colorIndex())));
      if (fix) {
        oddbOpenForRepair(vertex);
        vertexData->m_entityColor = m_entityColor;
      }
    }
  }

  // A smooth type of 7, for example, is reported and becomes 0 in fix mode, while 0, 5, 6 and 8
  // pass.
  if (m_smoothType != 0 && m_smoothType != 5 && m_smoothType != 6 && m_smoothType != 8) {
    ++errors;
    auditInfo->printError(
        entity, oddbFormatMessage(host, eCurvesAndSmoothSurfaceType, OdInt32(m_smoothType)),
        oddbFormatMessage(host, eNotOr_500, OdInt32(0), OdInt32(5), OdInt32(6), OdInt32(8)),
        oddbFormatMessage(host, eSetTo_503, OdInt32(0)));
    if (fix)
      m_smoothType = 0;
  }

  // The total is handed over once. A vertex with a wrong layer and a wrong colour in a polyline of
  // smooth type 7 adds 3 errors found, and 3 fixed in fix mode.
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

void OdPolylineBaseImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::composeForLoad(object, format, version, auditInfo);
  OdEntitySeqEndContainer::composeForLoad(format, version);
  // Comes last, once both the entity and the list have been converted.
  if (isResident())
    ensureSequenceEnd();
}

void OdPolylineBaseImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  OdDbCurveImpl::decomposeForSave(object, format, version);
  OdEntitySeqEndContainer::decomposeForSave(format, version);
}

void OdPolylineBaseImpl::onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) {
  if (!subObject || !isAllowedEntityClass(subObject->getRxClass()))
    return;
  // A polyline that is not open for write is left unmarked; the hook does not open it by itself.
  if (object->isWriteEnabled())
    object->requireOpenForWrite(false, true);
}

void OdPolylineBaseImpl::closeVertices(const OdDbObject* polyline) {
  // An undo restores the SEQEND (or its absence) with the polyline's own records.
  if (!polyline->isAnyModified() || !isResident() || polyline->isErased() || polyline->isUndoing())
    return;
  // During loading the SEQEND may not have been read yet; composeForLoad ensures it afterwards.
  if (OdDbDatabaseImpl::isLoading(database()))
    return;
  ensureSequenceEnd();
}

namespace {

// Compares whole names without regard to case. SEQEND is not listed because the caller handles it
// as the regular end.
bool endsSequenceWithoutSeqEnd(const OdString& name) {
  static constexpr const OdChar* kEnds[] = {u"POLYLINE", u"ENDBLK",  u"BLOCK",
                                            u"ENDSEC",   u"SECTION", u"EOF"};
  for (const OdChar* end : kEnds) {
    if (name.compareIgnoringCase(end) == 0)
      return true;
  }
  return false;
}

void reportMissingSequenceEnd(const OdDbEntity* polyline, OdDbDxfFiler* filer,
                              const OdString& name) {
  OdDbDatabase* database = polyline->database();
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  OdString value = OdString(u"SEQEND missing before ") + name;
  if (filer->lineNumber() > 0) {
    OdString line;
    line.format(u" (line %llu)", static_cast<unsigned long long>(filer->lineNumber()));
    value += line;
  }
  // With an audit the problem counts as both found and fixed, whatever the fix mode. Without one
  // the host gets a warning, and with neither nothing is reported.
  if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(polyline, value, oddbFormatMessage(host, eInvalid),
                          oddbFormatMessage(host, eIgnored));
  } else if (host) {
    host->warning("", oddbFormatObject(polyline) + OdString(u": ") + value);
  }
}

} // namespace

OdResult OdPolylineBaseImpl::readVertexSequence(OdDbEntity* polyline, OdDbDxfFiler* filer) {
  OdDbFilerController* controller = filer->controller();
  // Group 0 starts an entity; a different group code leaves the loop for the check at the end.
  while (filer->nextItem() == 0) {
    OdString name;
    filer->readString(name);
    // The name is only peeked at. It goes back so that the controller, or the reader of the
    // section, finds the entity from its group 0.
    filer->pushBackItem();
    if (endsSequenceWithoutSeqEnd(name)) {
      // The records of a section's frame, or the next polyline, end a sequence whose SEQEND is
      // missing (damaged): they stay for the reader of the section.
      reportMissingSequenceEnd(polyline, filer, name);
      return eOk;
    }
    const OdDbObjectPtr object = controller ? controller->loadObject() : OdDbObjectPtr();
    // The name alone ends the sequence, so a SEQEND that could not be loaded still gives eOk, with
    // no id recorded.
    if (name.compareIgnoringCase(u"SEQEND") == 0) {
      if (object) {
        OdDbEntity* sequenceEnd = dynamic_cast<OdDbEntity*>(object.get());
        if (!sequenceEnd)
          throw OdError(eNotThatKindOfClass);
        setSequenceEndId(sequenceEnd->objectId());
        sequenceEnd->setOwnerId(polyline->objectId());
      }
      return eOk;
    }
    // Without a controller no entity can be loaded, so the read fails at once. With one, an entity
    // that gave no object is skipped; loadObject must have moved past it, or the same name would
    // be read again.
    if (object.isNull()) {
      if (!controller)
        return eBadDxfSequence;
      continue;
    }
    OdDbEntity* entity = dynamic_cast<OdDbEntity*>(object.get());
    if (!entity)
      throw OdError(eNotThatKindOfClass);
    if (isAllowedEntityClass(entity->getRxClass())) {
      // The owner is cleared first, so that the vertex reaches appendEntity without one.
      entity->setOwnerId(OdDbObjectId());
      appendEntity(entity);
      continue;
    }
    // A foreign entity inside the sequence is dropped.
    OdDbDatabase* owningDatabase = database();
    OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
    const OdString described =
        entity->getRxClass()->name() + oddbFormatObjectId(entity->objectId());
    const OdString value = oddbFormatMessage(host, eInvalidSubentityType, described);
    if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
      auditInfo->addErrorsFound(1);
      auditInfo->addErrorsFixed(1);
      auditInfo->printError(polyline, value, oddbFormatMessage(host, eInvalid),
                            oddbFormatMessage(host, eRemoved));
    } else if (host) {
      host->warning("", value);
    }
    // An entity without an id or not open for write is not erased, just left out of the list.
    if (!entity->objectId().isNull() && entity->isWriteEnabled())
      entity->erase(true);
  }
  // The group that broke the sequence goes back to the filer, so the end test sees it. A bag filer
  // may stop at the end of its subclass data; otherwise a group such as 10 in place of 0 throws.
  filer->pushBackItem();
  if (filer->filerType() == OdDb::kBagFiler && filer->atSubclassDataEnd())
    return eOk;
  throw OdError(eBadDxfSequence);
}

bool OdDb2dPolylineImpl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  return entityClass && entityClass->isDerivedFrom(OdDb2dVertex::classDescriptor());
}

// Mesh vertices are refused here although their implementations derive from the 3D polyline
// vertex's: the run-time classes derive from OdDbVertex directly, and those are what is compared.
bool OdDb3dPolylineImpl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  return entityClass && entityClass->isDerivedFrom(OdDb3dPolylineVertex::classDescriptor());
}

// Vertices and face records stand in one list, so both classes must pass; refusing face records
// would make readVertexSequence drop the faces.
bool OdDbPolyFaceMeshImpl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  return entityClass && (entityClass->isDerivedFrom(OdDbPolyFaceMeshVertex::classDescriptor()) ||
                         entityClass->isDerivedFrom(OdDbFaceRecord::classDescriptor()));
}

// A null class is refused, as in the other kinds, before its ancestry is asked for.
bool OdDbPolygonMeshImpl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  return entityClass && entityClass->isDerivedFrom(OdDbPolygonMeshVertex::classDescriptor());
}
