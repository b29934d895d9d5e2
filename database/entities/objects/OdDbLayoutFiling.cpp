// Layout filing: the DWG record after the plot settings (the viewport lists from AC1018), the DXF
// subclass "AcDbLayout", the "ACAD_LAYOUTSELFREF" record of R14 and older files, and the audit.

#include "database/entities/objects/OdDbLayout.h"

#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

namespace {

// Moves a layout between memory and its DWG or DXF record and repairs it on audit. Each write and
// read files the plot settings first and then the layout's own values, and the DWG reader takes
// them in the exact order the writer puts them. The two viewport lists share one convention: lists
// of different lengths count as stale and are rebuilt from the block, so paths that cannot supply
// both leave an empty viewport list beside one activation entry. What older formats cannot hold is
// prepared by decomposeForSave before the save and restored by composeForLoad once the objects are
// read.
constexpr OdChar kSubclass[] = u"AcDbLayout";
constexpr OdChar kSelfReference[] = u"ACAD_LAYOUTSELFREF";
// A reference in the handle part takes at least a byte.
constexpr OdUInt32 kMinReferenceBits = 8;

OdDbLayoutImpl* layoutImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLayoutImpl*>(impl);
}

// An id that filing drops: null, or its object erased. Stubs whose object a loading file has not
// read yet are kept.
bool isDropped(const OdDbObjectId& id) {
  // The null test comes first because a null id has no stub to ask. The flags are read from the
  // stub, so the object is not opened.
  return id.isNull() || id.stub()->hasFlag(OdDbStub::kErased | OdDbStub::kPermanentlyErased);
}

// The first entry of the list that is not dropped; null when there is none.
OdDbObjectId firstKept(const OdDbObjectIdArray& ids) {
  for (const OdDbObjectId& id : ids) {
    if (!isDropped(id))
      return id;
  }
  return OdDbObjectId();
}

// The last active viewport of a model layout read from a file of AC1021 or later becomes the
// viewport table's active record; an error there is ignored.
void makeActiveViewportRecord(OdDbDatabase* database, const OdDbObjectId& recordId) {
  if (!database)
    return;
  try {
    // Both the open and the checked cast sit inside the try, so a missing or unsuitable table
    // leaves the load running with the table's active record as it was.
    const OdDbViewportTablePtr table = OdDbViewportTable::castChecked(
        database->getViewportTableId().openObjectOrThrow(OdDb::kForWrite));
    table->setActiveViewportId(recordId);
  } catch (const OdError&) {
  }
}

// The id read for the last active viewport: dropped for the model layout, which makes it the
// viewport table's active record from AC1021 on.
OdDbObjectId takeLastActive(OdDbLayoutImpl* impl, const OdDbObjectId& id,
                            OdDb::DwgVersion version) {
  // A null id goes straight back, so a layout without an active viewport does not overwrite the
  // table's active record with null.
  if (id.isNull())
    return id;
  OdDbDatabase* database = impl->database();
  // The layout is recognised as the model layout by its block id, so that id must be stored before
  // this call. The DWG record has it ahead of the active id, and the DXF writer puts group 330
  // ahead of 331.
  if (!database || impl->m_blockTableRecordId != database->getModelSpaceId())
    return id;
  if (version >= OdDb::kAC1021)
    makeActiveViewportRecord(database, id);
  // The model layout's active viewport is a record of the viewport table and not an entity of its
  // block, so null is returned to keep it out of the activation list.
  return OdDbObjectId();
}

// Reads a count and that many ids, the counterpart of writeIdList. The count is checked against
// the reference part at 8 bits an id before the loop trusts it. An id that is dropped has still
// been read, which keeps the filer in step for what follows.
void readIdList(OdDbDwgFiler* filer, OdDbObjectIdArray& ids, bool keepAll) {
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinReferenceBits,
                                             OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbObjectId id = filer->readSoftPointerId();
    if (keepAll || !isDropped(id))
      ids.append(id);
  }
}

void writeIdList(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids) {
  filer->writeInt32(static_cast<OdInt32>(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeSoftPointerId(id);
}

} // namespace

// --- DWG ---

void OdDbLayout::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbPlotSettings::writeDwgFields(filer);
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  const OdDb::FilerType type = filer->filerType();
  // Lists of different lengths are rebuilt from the block before they are filed. Id translation is
  // left out, so the ids it files are the stored ones, without a rebuild in the middle of the
  // translation.
  if (type != OdDb::kIdXlateFiler)
    impl->updateViewportList();
  filer->writeString(impl->m_layoutName);
  // A purge keeps the block of every layout.
  if (type == OdDb::kPurgeFiler)
    filer->writeHardPointerId(impl->m_blockTableRecordId);
  else
    filer->writeSoftPointerId(impl->m_blockTableRecordId);
  filer->writeInt32(impl->m_tabOrder);
  filer->writeInt16(static_cast<OdInt16>(impl->m_layoutFlags));
  // A file gets the active viewport as one id here, while the other filers get the whole
  // activation list at the end of the record. The reader tests the filer type in the same way, and
  // a difference between the two would shift every later reference.
  const bool fileFiler = type == OdDb::kFileFiler;
  // The model layout's active viewport is the viewport table's "*Active" record, which the read
  // gave to the table: it is written back from there, as DXF writes it.
  if (fileFiler)
    filer->writeSoftPointerId(impl->isModelLayout() ? findActiveViewportId()
                                                    : firstKept(impl->m_activationIds));
  filer->writePoint3d(impl->m_insertionBase);
  filer->writePoint2d(impl->m_limitsMin);
  filer->writePoint2d(impl->m_limitsMax);
  filer->writePoint3d(impl->m_origin);
  filer->writeVector3d(impl->m_xAxis);
  filer->writeVector3d(impl->m_yAxis);
  filer->writeDouble(impl->m_elevation);
  filer->writeInt16(static_cast<OdInt16>(impl->m_orthographicType));
  filer->writePoint3d(impl->m_extentsMin);
  filer->writePoint3d(impl->m_extentsMax);
  filer->writeHardPointerId(impl->m_baseUcsId);
  filer->writeHardPointerId(impl->m_namedUcsId);
  // Up to AC1015 the record ends here without viewport lists. For the current paper space of a
  // DWG, composeForLoad takes them from the viewport entity header table instead.
  if (filer->dwgVersion() < OdDb::kAC1018)
    return;
  // A file holds the viewport list without null or erased ids, and its activation order shrinks to
  // the single active id written above. The other filers carry both lists whole, so undo and
  // copying keep the full order.
  if (fileFiler) {
    OdDbObjectIdArray kept;
    for (const OdDbObjectId& id : impl->m_viewportIds) {
      if (!isDropped(id))
        kept.append(id);
    }
    writeIdList(filer, kept);
  } else {
    writeIdList(filer, impl->m_viewportIds);
    writeIdList(filer, impl->m_activationIds);
  }
}

OdResult OdDbLayout::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbPlotSettings::readDwgFields(filer); result != eOk)
    return result;
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  const OdDb::FilerType type = filer->filerType();
  const OdDb::DwgVersion version = filer->dwgVersion();
  impl->m_layoutName = filer->readString();
  impl->m_blockTableRecordId =
      type == OdDb::kPurgeFiler ? filer->readHardPointerId() : filer->readSoftPointerId();
  impl->m_tabOrder = filer->readInt32();
  impl->m_layoutFlags = static_cast<OdUInt16>(filer->readInt16());
  // The reads below append, so ids left from an earlier state must go first.
  impl->m_activationIds.clear();
  const bool fileFiler = type == OdDb::kFileFiler;
  OdDbObjectId lastActive;
  if (fileFiler)
    lastActive = takeLastActive(impl, filer->readSoftPointerId(), version);
  impl->m_insertionBase = filer->readPoint3d();
  impl->m_limitsMin = filer->readPoint2d();
  impl->m_limitsMax = filer->readPoint2d();
  impl->m_origin = filer->readPoint3d();
  impl->m_xAxis = filer->readVector3d();
  impl->m_yAxis = filer->readVector3d();
  impl->m_elevation = filer->readDouble();
  impl->m_orthographicType = filer->readInt16();
  impl->m_extentsMin = filer->readPoint3d();
  impl->m_extentsMax = filer->readPoint3d();
  impl->m_baseUcsId = filer->readHardPointerId();
  impl->m_namedUcsId = filer->readHardPointerId();
  impl->m_viewportIds.clear();
  if (version < OdDb::kAC1018) {
    // The activation list now has one entry, perhaps null, and the viewport list none. The lengths
    // 1 and 0 differ, so the next viewport query rebuilds both from the block.
    impl->m_activationIds.append(lastActive);
    return eOk;
  }
  // Undo takes back every id, erased ones too, so the lists return exactly as they were recorded.
  // For other filers the erased and null ids are left out.
  const bool keepAll = type == OdDb::kUndoFiler;
  readIdList(filer, impl->m_viewportIds, keepAll);
  if (!fileFiler) {
    readIdList(filer, impl->m_activationIds, keepAll);
    return eOk;
  }
  // The activation order is made from the stored order with the active viewport moved to the
  // front. With viewports A, B, C and C active, C is found at index 2, removed and inserted at 0,
  // which gives C, A, B. A saved order of C, B, A also comes back as C, A, B, since the file keeps
  // just its first id.
  impl->m_activationIds = impl->m_viewportIds;
  const bool validActive = !isDropped(lastActive);
  if (!impl->m_activationIds.isEmpty()) {
    OdUInt32 index = 0;
    // An active id that is already first needs no move, and one that the viewport list lacks is
    // ignored, so both lists keep the same members and length.
    if (validActive && impl->m_activationIds.find(lastActive, index) && index > 0) {
      impl->m_activationIds.removeAt(index);
      impl->m_activationIds.insertAt(0, lastActive);
    }
  } else if (validActive) {
    // With no stored viewports the active id stands alone, and the unequal lengths make the next
    // query rebuild the lists. For the model layout the id is null by now, so both lists stay
    // empty.
    impl->m_activationIds.append(lastActive);
  }
  return eOk;
}

// --- DXF ---

void OdDbLayout::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbPlotSettings::writeDxfFields(filer);
  const OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(1, impl->m_layoutName);
  filer->writeInt16(70, static_cast<OdInt16>(impl->m_layoutFlags));
  // DXF holds the tab order in 16 bits, whereas DWG files all 32, so a value outside -32768 to
  // 32767 does not survive a DXF round trip.
  filer->writeInt16(71, static_cast<OdInt16>(impl->m_tabOrder));
  filer->writePoint2d(10, impl->m_limitsMin);
  filer->writePoint2d(11, impl->m_limitsMax);
  filer->writePoint3d(12, impl->m_insertionBase);
  filer->writePoint3d(14, impl->m_extentsMin);
  filer->writePoint3d(15, impl->m_extentsMax);
  filer->writeDouble(146, impl->m_elevation);
  filer->writePoint3d(13, impl->m_origin);
  filer->writeVector3d(16, impl->m_xAxis);
  filer->writeVector3d(17, impl->m_yAxis);
  filer->writeInt16(76, static_cast<OdInt16>(impl->m_orthographicType));
  filer->writeObjectId(330, impl->m_blockTableRecordId);
  // A null reference is left out unless the filer asks for default values, so a reader must take
  // an absent group as null.
  const auto writeOptional = [filer](int code, const OdDbObjectId& id) {
    if (!id.isNull() || filer->includesDefaultValues())
      filer->writeObjectId(code, id);
  };
  writeOptional(331, findActiveViewportId());
  writeOptional(345, impl->m_namedUcsId);
  writeOptional(346, impl->m_baseUcsId);
}

OdResult OdDbLayout::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbPlotSettings::readDxfFields(filer); result != eOk)
    return result;
  // Without the subclass marker the layout's own fields keep their present values and the read
  // still counts as successful.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  // The lists return to their stale state, empty beside one null id, so a record without group 331
  // still leads to a rebuild.
  impl->resetViewportLists();
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->m_layoutName);
      break;
    case 10:
      filer->readPoint2d(impl->m_limitsMin);
      break;
    case 11:
      filer->readPoint2d(impl->m_limitsMax);
      break;
    case 12:
      filer->readPoint3d(impl->m_insertionBase);
      break;
    case 13:
      filer->readPoint3d(impl->m_origin);
      break;
    case 14:
      filer->readPoint3d(impl->m_extentsMin);
      break;
    case 15:
      filer->readPoint3d(impl->m_extentsMax);
      break;
    case 16:
      filer->readVector3d(impl->m_xAxis);
      break;
    case 17:
      filer->readVector3d(impl->m_yAxis);
      break;
    case 70:
      impl->m_layoutFlags = static_cast<OdUInt16>(filer->readInt16());
      break;
    case 71:
      impl->m_tabOrder = filer->readInt16();
      break;
    // This group sets a plot settings field although it stands under the layout's marker. The
    // writer above puts no 72 in this subclass.
    case 72:
      impl->m_paperUnits = filer->readInt16();
      break;
    case 76:
      impl->m_orthographicType = filer->readInt16();
      break;
    case 146:
      impl->m_elevation = filer->readDouble();
      break;
    case 330:
      impl->m_blockTableRecordId = filer->readObjectId();
      break;
    case 331: {
      // In a file the model layout's id goes to the viewport table and comes back null, which
      // relies on group 330 having been read already. Other filers keep the id as it is.
      OdDbObjectId active = filer->readObjectId();
      if (fileFiler)
        active = takeLastActive(impl, active, filer->dwgVersion());
      // Replaces the null entry left by the reset, so the list holds one id however often the
      // group occurs.
      impl->m_activationIds.clear();
      impl->m_activationIds.append(active);
      break;
    }
    case 345:
      impl->m_namedUcsId = filer->readObjectId();
      break;
    case 346:
      impl->m_baseUcsId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  // In a DXF file the entities come before the objects section, so the viewports and their numbers
  // and statuses are already read when the layout is. The rebuild must follow the loop, since it
  // needs the block id.
  if (fileFiler)
    oddbRebuildViewportListsFromEntities(this);
  return eOk;
}

// --- older releases ---

void OdDbLayoutImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  // For R14 and older the layout's id link is also kept on the block side, as an extension record
  // of the block with the block's own id under group 340. A layout whose block is null or cannot
  // be opened gets no record.
  if (version <= OdDb::kAC1014 && !m_blockTableRecordId.isNull()) {
    const OdDbObjectPtr block = m_blockTableRecordId.openObjectOrNull(OdDb::kForWrite);
    if (!block.isNull()) {
      const OdResBufPtr chain = OdResBuf::newRbObjectId(340, m_blockTableRecordId);
      block->openOrCreateExtensionXrecord(OdString(kSelfReference))->setFromResBufChain(chain);
    }
  }
  OdDbPlotSettingsImpl::decomposeForSave(object, format, version);
}

void OdDbLayoutImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // The block is opened even when erased, so its self-reference record is still cleared away. When
  // there is no block to open, nothing below runs, the plot settings' own step included.
  const OdDbObjectPtr block =
      m_blockTableRecordId.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
  if (block.isNull())
    return;
  OdDbPlotSettingsImpl::composeForLoad(object, format, version, auditInfo);
  if (const OdDbObjectId dictionaryId = block->extensionDictionary(); !dictionaryId.isNull()) {
    if (const OdDbDictionaryPtr dictionary =
            OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get())) {
      // The record has served its purpose once the file is loaded. It is erased as an object and
      // its entry is removed as well, so the dictionary can count as empty below.
      if (const OdDbObjectPtr record =
              dictionary->openEntryByName(OdString(kSelfReference), OdDb::kForWrite)) {
        record->erase();
        dictionary->removeEntryByName(OdString(kSelfReference));
      }
      // Write access to the dictionary is given up before the block is asked to erase it, which
      // happens when the self reference was its last entry.
      dictionary->downgradeToRead();
      block->eraseEmptyExtensionDictionary();
    }
  }
  OdDbDatabase* db = database();
  auto* layout = static_cast<OdDbLayout*>(object);
  // The header table describes the viewports of the current paper space alone, so other layouts
  // must not take their lists from it. They get theirs from their blocks at the next query.
  if (db && version <= OdDb::kAC1015 && format == OdDb::kDwg &&
      m_blockTableRecordId == db->getPaperSpaceId())
    oddbRebuildViewportListsFromVxTable(layout, db);
  // For these releases the link from the block back to its layout is set here, which completes the
  // two-way binding.
  if (version <= OdDb::kAC1014)
    OdDbBlockTableRecord::castChecked(block)->setLayoutId(objectId());
}

// --- audit ---

namespace {

// A repair of the audit passes the write gate, opening the object for write when it is not.
void writeAccess(OdDbObject* object) {
  if (!object->isWriteEnabled())
    object->upgradeToWrite();
  object->requireOpenForWrite();
}

} // namespace

// Checks that the first listed viewport lies in the layout's block and that the model-type plot
// flag agrees with the block. Findings are reported in either mode, and the layout is changed in
// fix mode only.
void OdDbLayoutImpl::audit(OdDbObject* object, OdAuditInfo* auditInfo) {
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  // An empty list or a null first id is no error, since it just means that the list has not been
  // built.
  if (!m_viewportIds.isEmpty() && !m_viewportIds[0].isNull()) {
    const OdDbObjectId overallId = m_viewportIds[0];
    bool found = false;
    const OdDbObjectPtr overall = overallId.openObjectOrNull(OdDb::kForRead, true);
    if (oddbIsKindOrProxyOf(overall.get(), OdDbViewport::classDescriptor())) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
          m_blockTableRecordId.openObjectOrNull(OdDb::kForRead, true).get());
      if (!block.isNull()) {
        // The walk over the block's entities stops at the first match. A viewport that exists but
        // belongs to another block is never met, and so counts as an error.
        for (OdDbObjectIteratorPtr it = block->newIterator(true, false); !it->done() && !found;
             it->step(true, false))
          found = it->objectId() == overallId;
      }
    }
    if (!found) {
      ++errors;
      auditInfo->printError(
          object, oddbFormatMessage(host, eOverallViewportId, oddbFormatObjectId(overallId)),
          oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eUpdated));
      // The repair picks no new overall viewport. It makes the lists stale, and the next query
      // fills them from the block.
      if (fix)
        resetViewportLists();
    }
  }
  const bool model = isModelLayout();
  // The block decides and the flag follows. A model layout with the flag clear counts as one
  // error, is reported as set to true, and in fix mode gains that bit while its other plot flags
  // stay.
  if (model != ((m_plotFlags & OdDbPlotSettings::kModelType) != 0)) {
    ++errors;
    auditInfo->printError(object, oddbFormatMessage(host, eLayoutHasInvalidModelTypeFlag),
                          oddbFormatMessage(host, eInvalid),
                          oddbFormatMessage(host, model ? eSetToTrue : eSetToFalse));
    if (fix) {
      writeAccess(object);
      m_plotFlags = static_cast<OdUInt16>(model ? (m_plotFlags | OdDbPlotSettings::kModelType)
                                                : (m_plotFlags & ~OdDbPlotSettings::kModelType));
    }
  }
  if (errors == 0)
    return;
  // The total is 0, 1 or 2. Each finding has its repair in fix mode, so the same number is added
  // as fixed.
  auditInfo->addErrorsFound(errors);
  if (fix)
    auditInfo->addErrorsFixed(errors);
}

// The plot settings are audited first, and the checks above then add their own counts to the same
// audit.
void OdDbLayout::audit(OdAuditInfo* auditInfo) {
  OdDbPlotSettings::audit(auditInfo);
  layoutImpl(m_pImpl)->audit(this, auditInfo);
}
