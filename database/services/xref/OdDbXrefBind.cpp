#include "database/services/xref/OdDbXrefBind.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "database/services/xref/OdDbXrefGraph.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdPath.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using RecordImpl = OdDbSymbolTableRecordImpl;
using BlockImpl = OdDbBlockTableRecordImpl;

bool isLive(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

// Pairs a source object with a host object that stands in for it. The pair is marked as not
// cloned, so later passes such as the one in oddbBindXrefLayers leave the host object alone. A
// null id on either side adds no pair.
void mapPair(OdDbIdMapping& mapping, const OdDbObjectId& from, const OdDbObjectId& to) {
  if (!from.isNull() && !to.isNull())
    mapping.assign(OdDbIdPair(from, to, /*cloned=*/false, /*ownerXlated=*/true));
}

// The binding steps cannot run without a source database, so a missing one throws here instead of
// being passed over as in oddbMapXrefRoots.
OdDbDatabase* requireSource(const OdDbIdMapping& mapping) {
  OdDbDatabase* source = mapping.sourceDatabase();
  if (!source)
    throw OdError(eNoDatabase);
  return source;
}

OdDbSymbolTablePtr openTable(const OdDbObjectId& id, OdDb::OpenMode mode) {
  return OdDbSymbolTable::castChecked(id.openObjectOrThrow(mode).get());
}

// Wblock-clones the records of the source table that pass the filter into the destination table.
template <class Filter>
void cloneRecords(OdDbIdMapping& mapping, const OdDbObjectId& sourceTableId,
                  const OdDbObjectId& destinationTableId, Filter keep) {
  // Both tables stay open for the whole pass, the destination for write because it is the owner
  // handed to each clone call.
  const OdDbSymbolTablePtr source = openTable(sourceTableId, OdDb::kForRead);
  const OdDbSymbolTablePtr destination = openTable(destinationTableId, OdDb::kForWrite);
  for (OdDbSymbolTableIteratorPtr it = source->newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = it->getRecord(OdDb::kForRead, false);
    if (record.isNull() || !keep(record.get()))
      continue;
    record->wblockClone(mapping, destination.get());
  }
}

// Keeps the trailing separator, so folder and file name join without adding one: "C:\refs\a.dwg"
// has its last separator at index 7 and gives the first 8 characters, "C:\refs\". Without a
// separator, last stays -1 and the result is empty.
OdString directoryOf(const OdString& path) {
  int last = -1;
  for (int i = 0; i < path.length(); ++i) {
    const OdChar unit = path.wideChars()[i];
    if (unit == u'\\' || unit == u'/')
      last = i;
  }
  return path.leftPart(last + 1);
}

// Takes what directoryOf leaves over, so the two parts always add up to the whole path:
// "C:\refs\a.dwg" gives "a.dwg", and a bare name comes back whole.
OdString fileNameOf(const OdString& path) {
  return path.midPart(directoryOf(path).length());
}

// A colon at any position counts as absolute, which covers drive letters, and so does a leading
// forward slash. The empty test guards the read of the first character.
bool isAbsolute(const OdString& path) {
  return path.findChar(u':') >= 0 || (!path.isEmpty() && path.wideChars()[0] == u'/');
}

// Compares text only, ignoring case and the kind of slash, so "C:\A.dwg" equals "c:/a.dwg". An
// empty path matches nothing, not even another empty one, so a file that was not found is never
// taken for an unsaved host.
bool sameFile(const OdString& first, const OdString& second) {
  if (first.isEmpty() || second.isEmpty())
    return false;
  OdString a = first;
  OdString b = second;
  a.replaceChar(u'\\', u'/');
  b.replaceChar(u'\\', u'/');
  return a.compareIgnoringCase(b) == 0;
}

} // namespace

void oddbMapXrefRoots(OdDbIdMapping& mapping) {
  OdDbDatabase* source = mapping.sourceDatabase();
  OdDbDatabase* destination = mapping.destinationDatabase();
  // Two null databases are equal and also leave here quietly; only a destination without a source
  // is an error.
  if (source == destination || !destination)
    return;
  if (!source)
    throw OdError(eNoDatabase);
  mapPair(mapping, source->getLayerTableId(), destination->getLayerTableId());
  if (isLive(source->getLayerZeroId()))
    mapPair(mapping, source->getLayerZeroId(), destination->getLayerZeroId());
  // The source is asked without creating the layer, and the host is asked to create it only when
  // the source has a live one, so a host does not gain a Defpoints layer for nothing.
  if (const OdDbObjectId defpoints = source->getLayerDefpointsId(false); isLive(defpoints))
    mapPair(mapping, defpoints, destination->getLayerDefpointsId(true));
  mapPair(mapping, source->getLinetypeTableId(), destination->getLinetypeTableId());
  mapPair(mapping, source->getLinetypeContinuousId(), destination->getLinetypeContinuousId());
  mapPair(mapping, source->getLinetypeByBlockId(), destination->getLinetypeByBlockId());
  mapPair(mapping, source->getLinetypeByLayerId(), destination->getLinetypeByLayerId());
  mapPair(mapping, source->getRegAppTableId(), destination->getRegAppTableId());
  mapPair(mapping, source->getTextStyleTableId(), destination->getTextStyleTableId());
  mapPair(mapping, source->getViewTableId(), destination->getViewTableId());
  mapPair(mapping, source->getViewportTableId(), destination->getViewportTableId());
  mapPair(mapping, source->getUCSTableId(), destination->getUCSTableId());
  mapPair(mapping, source->getNamedObjectsDictionaryId(),
          destination->getNamedObjectsDictionaryId());
}

// Works from the source ids alone, so the destination is not consulted. The pairs for layer zero
// and Defpoints are not in the list and stay in the mapping.
void oddbUnmapXrefRoots(OdDbIdMapping& mapping) {
  OdDbDatabase* source = requireSource(mapping);
  for (const OdDbObjectId& id :
       {source->getLayerTableId(), source->getLinetypeTableId(), source->getLinetypeContinuousId(),
        source->getLinetypeByBlockId(), source->getLinetypeByLayerId(), source->getRegAppTableId(),
        source->getTextStyleTableId(), source->getViewTableId(), source->getViewportTableId(),
        source->getUCSTableId(), source->getNamedObjectsDictionaryId()}) {
    if (!id.isNull())
      mapping.remove(id);
  }
}

void oddbBindXrefRegApps(OdDbIdMapping& mapping) {
  OdDbDatabase* source = requireSource(mapping);
  cloneRecords(mapping, source->getRegAppTableId(),
               mapping.destinationDatabase()->getRegAppTableId(),
               [](const OdDbSymbolTableRecord*) { return true; });
}

// Plot style names are matched by entry name and no source object is cloned. A name the host
// already has keeps its host entry; a missing one gets a fresh placeholder, and either way the
// source entry is paired with the result.
void oddbBindXrefPlotStyleNames(OdDbIdMapping& mapping) {
  OdDbDatabase* source = requireSource(mapping);
  OdDbDatabase* destination = mapping.destinationDatabase();
  const OdDbDictionaryPtr sourceNames =
      OdDbDictionary::cast(source->getPlotStyleNameDictionaryId(true).openObjectOrThrow());
  const OdDbDictionaryPtr hostNames = OdDbDictionary::cast(
      destination->getPlotStyleNameDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  if (sourceNames.isNull() || hostNames.isNull())
    return;
  for (OdDbDictionaryIteratorPtr it = sourceNames->newEntryIterator(); !it->atEnd();
       it->advance()) {
    OdDbObjectId hostEntry = hostNames->getEntryId(it->entryName());
    if (hostEntry.isNull()) {
      const OdDbPlaceHolderPtr holder = OdDbPlaceHolder::createObject();
      hostEntry = hostNames->setEntry(it->entryName(), holder.get());
    }
    mapPair(mapping, it->entryId(), hostEntry);
  }
}

void oddbBindXrefMaterials(OdDbIdMapping& mapping) {
  OdDbDatabase* source = requireSource(mapping);
  const OdDbObjectId sourceId = source->getMaterialDictionaryId(false);
  // Without a live source dictionary there is nothing to bring over, and returning here avoids
  // creating one in the host.
  if (!isLive(sourceId))
    return;
  const OdDbDictionaryPtr sourceMaterials = OdDbDictionary::cast(sourceId.openObjectOrThrow());
  const OdDbObjectId hostId = mapping.destinationDatabase()->getMaterialDictionaryId(true);
  const OdDbDictionaryPtr hostMaterials =
      OdDbDictionary::cast(hostId.openObjectOrThrow(OdDb::kForWrite));
  if (sourceMaterials.isNull() || hostMaterials.isNull())
    return;
  // Pairs the dictionaries themselves before any material is cloned, so that the owner of a source
  // material already leads to the host dictionary.
  mapping.assign(OdDbIdPair(sourceId, hostId, /*cloned=*/true, /*ownerXlated=*/true));
  for (OdDbDictionaryIteratorPtr it = sourceMaterials->newEntryIterator(); !it->atEnd();
       it->advance()) {
    // The host's material wins on an equal name. With "Brick" and "Glass" in the source and
    // "Glass" in the host, "Brick" is cloned and "Glass" is only paired with the host's entry.
    const OdDbObjectId existing = hostMaterials->getEntryId(it->entryName());
    if (!existing.isNull()) {
      mapPair(mapping, it->entryId(), existing);
      continue;
    }
    const OdDbObjectPtr material = it->openedObject();
    const OdDbObjectPtr clone =
        material.isNull() ? OdDbObjectPtr() : material->wblockClone(mapping, hostMaterials.get());
    if (clone.isNull())
      continue;
    hostMaterials->setEntry(it->entryName(), clone.get());
    // setEntry has already placed the clone in the host dictionary, so its owner is marked as
    // translated. The lookup fills in the pair made during cloning; changing that one keeps its
    // value and cloned flag.
    OdDbIdPair pair(it->entryId());
    if (mapping.lookup(pair)) {
      pair.setOwnerXlated(true);
      mapping.assign(pair);
    }
  }
}

void oddbBindXrefScales(OdDbIdMapping& mapping) {
  OdDbDatabase* source = requireSource(mapping);
  const OdDbObjectId sourceId = source->getScaleListDictionaryId(false);
  if (!isLive(sourceId))
    return;
  const OdDbDictionaryPtr sourceScales = OdDbDictionary::cast(sourceId.openObjectOrThrow());
  const OdDbObjectId hostId = mapping.destinationDatabase()->getScaleListDictionaryId(true);
  const OdDbDictionaryPtr hostScales =
      OdDbDictionary::cast(hostId.openObjectOrThrow(OdDb::kForWrite));
  if (sourceScales.isNull() || hostScales.isNull())
    return;
  // The copies are owned by the host's list, where the translation merges them.
  mapping.assign(OdDbIdPair(sourceId, hostId, /*cloned=*/true, /*ownerXlated=*/true));
  for (OdDbDictionaryIteratorPtr it = sourceScales->newEntryIterator(); !it->atEnd();
       it->advance()) {
    // Unlike materials, scales are cloned without looking for an equal one in the host first.
    const OdDbObjectPtr scale = it->openedObject();
    if (!scale.isNull())
      scale->wblockClone(mapping, hostScales.get());
  }
}

// Works in two passes: the first clones the layers that are not themselves dependent on another
// reference, the second walks the source table again and finds each clone through the mapping. The
// mapping must already hold the xref block id.
void oddbBindXrefLayers(OdDbIdMapping& mapping, const OdString& /*blockName*/) {
  OdDbDatabase* source = requireSource(mapping);
  cloneRecords(mapping, source->getLayerTableId(), mapping.destinationDatabase()->getLayerTableId(),
               [](const OdDbSymbolTableRecord* record) { return !record->isDependent(); });
  // Every clone depends on the xref block.
  const OdDbObjectId xrefBlockId = mapping.xrefBlockId();
  const OdDbSymbolTablePtr layers = openTable(source->getLayerTableId(), OdDb::kForRead);
  for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
    OdDbIdPair pair(it->getRecordId());
    // Layers paired by oddbMapXrefRoots, such as layer zero, are not marked as cloned, so the
    // host's own layers are not made dependent on the xref.
    if (!mapping.lookup(pair) || !pair.isCloned() || pair.value().isNull())
      continue;
    const OdDbSymbolTableRecordPtr clone =
        OdDbSymbolTableRecord::cast(pair.value().openObjectOrNull(OdDb::kForWrite));
    if (clone.isNull() || clone->database() != mapping.destinationDatabase())
      continue;
    RecordImpl::getImpl(clone)->setXrefBlockId(clone.get(), xrefBlockId);
  }
}

// Shape-file styles are matched by font file, not by record name. A source style whose file the
// host does not use gets no pair here.
void oddbBindXrefShapeStyles(OdDbIdMapping& mapping, const OdDbObjectId& xrefBlockId) {
  OdDbDatabase* source = requireSource(mapping);
  // The host's shape-file styles by font file; the first of a name wins.
  std::map<OdString, OdDbObjectId> hostStyles;
  {
    // The inner scope releases the host table before matching styles are opened for write below.
    const OdDbSymbolTablePtr table =
        openTable(mapping.destinationDatabase()->getTextStyleTableId(), OdDb::kForRead);
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbTextStyleTableRecordPtr style =
          OdDbTextStyleTableRecord::cast(it->getRecord(OdDb::kForRead, false));
      // emplace does not overwrite, which is what keeps the first style of a file name.
      if (!style.isNull() && style->isShapeFile())
        hostStyles.emplace(style->fileName(), it->getRecordId());
    }
  }
  const OdDbSymbolTablePtr table = openTable(source->getTextStyleTableId(), OdDb::kForRead);
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(it->getRecord(OdDb::kForRead, false));
    if (style.isNull() || !style->isShapeFile())
      continue;
    const auto found = hostStyles.find(style->fileName());
    if (found == hostStyles.end())
      continue;
    mapPair(mapping, it->getRecordId(), found->second);
    const OdDbSymbolTableRecordPtr hostStyle =
        OdDbSymbolTableRecord::cast(found->second.openObjectOrThrow(OdDb::kForWrite, true));
    RecordImpl* impl = RecordImpl::getImpl(hostStyle);
    // A host style that came from this same xref block is marked as resolved, since the source
    // still has it. Host styles of other origin keep their flags.
    if (impl->isDependent() && impl->m_xrefBlockId == xrefBlockId)
      impl->m_flags = OdUInt8(impl->m_flags | RecordImpl::kResolved);
  }
}

// Sets found to the located file and may rewrite path, which was relative to the xref's file, so
// that it works from the host's folder. Without host services both strings stay as they were.
void oddbResolveNestedXrefPath(OdString& path, OdString& found, OdDbDatabase* xrefDatabase,
                               OdDbDatabase* host) {
  OdDbHostAppServices* services = host ? host->appServices() : nullptr;
  if (!services)
    return;
  found = services->findFile(path, xrefDatabase, kXRefDrawing);
  // An absolute path means the same from any drawing, so it is kept even when the search found
  // nothing.
  if (isAbsolute(path))
    return;
  // The second search starts from the host. Whatever it finds, path needs no rewriting, as it is
  // already being read from the host's side.
  if (found.isEmpty()) {
    found = services->findFile(path, host, kXRefDrawing);
    return;
  }
  OdString hostFolder = directoryOf(host->getFilename());
  OdString foundFolder = directoryOf(found);
  OdString relative;
  // The folders are normalised in place before they are compared. A host without a folder, such as
  // an unsaved drawing, or a failed step falls back to the full found path.
  if (!hostFolder.isEmpty() && odrxNormalisePath(hostFolder) && odrxNormalisePath(foundFolder) &&
      odrxRelativePath(hostFolder, foundFolder, relative))
    path = relative + fileNameOf(found);
  else
    path = found;
}

void oddbWarnCircularXref(OdDbDatabase* host, const OdString& from, const OdString& to) {
  OdDbHostAppServices* services = host ? host->appServices() : nullptr;
  if (!services)
    return;
  services->warning(services->formatMessage(eBreakingCircularReferenceFromTo, from, to));
}

// Gives each external reference in the source a host block record and rebuilds the block's list of
// nested ids. It then breaks circles and finally clears out records left from a former load.
void oddbBindNestedXrefs(OdDbIdMapping& mapping, OdDbBlockTableRecord* block) {
  OdDbDatabase* source = requireSource(mapping);
  OdDbDatabase* host = block->database();
  if (!host)
    throw OdError(eNoDatabase);
  const OdDbSymbolTablePtr sourceBlocks = openTable(source->getBlockTableId(), OdDb::kForRead);
  const OdDbBlockTablePtr hostBlocks =
      OdDbBlockTable::castChecked(host->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
  block->upgradeToWrite();
  // The old list is copied before it is cleared. Ids are struck from it as their records are met
  // again, so what is left at the end is no longer nested.
  OdArray<OdDbObjectId> former;
  block->getNestedXrefIds(former);
  block->clearNestedXrefIds();
  std::vector<OdDbObjectId> nestedSources;

  for (OdDbSymbolTableIteratorPtr it = sourceBlocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr nested =
        OdDbBlockTableRecord::cast(it->getRecord(OdDb::kForRead, false));
    if (nested.isNull() || !nested->isFromExternalReference())
      continue;
    OdDbIdPair pair(it->getRecordId(), OdDbObjectId(), /*cloned=*/true, /*ownerXlated=*/true);
    // Overlays are not carried through to the host: they map onto the sink block and get no host
    // record.
    if (nested->isFromOverlayReference()) {
      pair.setValue(host->xrefSinkBlockId());
      mapping.assign(pair);
      continue;
    }
    OdString path = nested->pathName();
    OdString found;
    oddbResolveNestedXrefPath(path, found, source, host);
    // The nested reference is the host drawing itself, a circle that can be seen from the file
    // name before any record is made.
    if (sameFile(found, host->getFilename())) {
      pair.setValue(host->xrefSinkBlockId());
      oddbWarnCircularXref(host, OdString(u"current drawing"), nested->getName());
      mapping.assign(pair);
      continue;
    }
    OdDbBlockTableRecordPtr hostRecord = OdDbBlockTableRecord::createObject();
    hostRecord->setName(nested->getName());
    BlockImpl* recordImpl = BlockImpl::getImpl(hostRecord.get());
    recordImpl->m_flags = OdUInt8(recordImpl->m_flags | BlockImpl::kXref);
    recordImpl->m_xrefNestingCount = 1;
    if (nested->isUnloaded())
      recordImpl->m_stateFlags |= BlockImpl::kXrefUnloaded;
    // Adding first and catching the duplicate finds an existing record of the same name in one
    // step; the error carries its id. The unused new record is then replaced by the existing one.
    try {
      pair.setValue(hostBlocks->add(hostRecord.get()));
    } catch (const OdError_DuplicateRecordName& error) {
      hostRecord = OdDbBlockTableRecord::cast(error.objectId().openObjectOrThrow(OdDb::kForWrite));
      // An ordinary block of that name cannot stand in for a reference, so the duplicate error
      // goes on to the caller.
      if (!hostRecord->isFromExternalReference())
        throw;
      pair.setValue(error.objectId());
      // A record this xref nested before is taken back; one another xref nests is shared.
      if (OdArray<OdDbObjectId>::size_type index = 0; former.find(error.objectId(), index))
        former.removeAt(index);
      else
        ++BlockImpl::getImpl(hostRecord.get())->m_xrefNestingCount;
    }
    // The path changes only while no database is loaded for the record. A record that is already
    // inserted and whose present path still leads to a file keeps that path, so one xref does not
    // redirect a reference others use.
    if (hostRecord->pathName() != path && !found.isEmpty() && !hostRecord->xrefDatabase()) {
      OdDbHostAppServices* services = host->appServices();
      const bool keepCurrent =
          hostRecord->hasBlockReferences() && services &&
          !services->findFile(hostRecord->pathName(), host, kXRefDrawing).isEmpty();
      if (!keepCurrent) {
        hostRecord->upgradeToWrite();
        hostRecord->setPathName(path);
      }
    }
    // Only references the source really inserts count as nested, though the others are mapped too.
    // nestedSources keeps the source ids because the circle pass below has to look their pairs up
    // again.
    if (nested->hasBlockReferences()) {
      block->appendNestedXrefId(pair.value());
      nestedSources.push_back(it->getRecordId());
    }
    mapping.assign(pair);
  }

  // References that close a cycle through this block map onto the sink block.
  OdDbXrefGraph graph;
  // Built only after the loop, when the host holds the new records and this block's new nested
  // list.
  oddbBuildXrefGraph(host, graph);
  OdDbXrefGraphNode* own = graph.nodeForBlock(block->objectId());
  if (own && graph.detectCycles() && own->numCycleOut() > 0) {
    std::set<OdDbObjectId> cyclic;
    for (std::size_t i = 0; i < own->numCycleOut(); ++i) {
      auto* target = static_cast<OdDbXrefGraphNode*>(own->cycleOut(i));
      cyclic.insert(target->blockId());
      oddbWarnCircularXref(host, own->name(), target->name());
    }
    // Example: this block A nests B, and B nests A. B is then a cycle target of A, so it leaves
    // A's nested list and the source's B leads to the sink block, while B's host record remains.
    for (const OdDbObjectId& sourceId : nestedSources) {
      if (cyclic.empty())
        break;
      OdDbIdPair pair(sourceId);
      if (!mapping.lookup(pair) || !cyclic.count(pair.value()))
        continue;
      // The pair's value is still the host block here; both removals need it before it is replaced
      // by the sink.
      block->removeNestedXrefId(pair.value());
      cyclic.erase(pair.value());
      pair.setValue(host->xrefSinkBlockId());
      mapping.assign(pair);
    }
  }

  // Nested blocks of a former load that are no longer nested go when nothing inserts them.
  for (const OdDbObjectId& id : former) {
    // Opened without throwing, so an id that can no longer be opened is passed over.
    const OdDbBlockTableRecordPtr stale =
        OdDbBlockTableRecord::cast(id.openObjectOrNull(OdDb::kForWrite));
    if (!stale.isNull() && !stale->hasBlockReferences())
      stale->erase();
  }
}
