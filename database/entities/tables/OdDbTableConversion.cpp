// The table's conversion for a save to a release that has no table entity: the table goes out
// as a plain reference of its "*T" block.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbStub.h"
#include "database/entities/base/OdDbKeptGraphics.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/streams/MemoryStream.h"

namespace {

bool saveRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host ? host->getSAVEROUNDTRIP() : true;
}

} // namespace

bool OdDbTableImpl::savesAsBlockReference(const OdDbDatabase* database, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  if (version <= OdDb::kAC1009)
    return true;
  if (version <= OdDb::kAC1014 && format != OdDb::kDwg)
    return true;
  return version <= OdDb::kAC1015 && !saveRoundTrip(database);
}

void OdDbTableImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  // Once per object and save, as the base converts it.
  const OdDbStub* stub = objectId().stub();
  if (stub && stub->hasFlag(OdDbStub::kWritten))
    return;
  OdDbBlockReferenceImpl::decomposeForSave(object, format, version);
  if (!isResident())
    return;
  if (!savesAsBlockReference(database(), format, version)) {
    // Forms filed with the entity grid bring it into step with the content; a later DWG file
    // of a table with break data gets the 2008 round-trip section too.
    if (version <= OdDb::kAC1021 || format != OdDb::kDwg || holdsBreakData())
      decomposeKeptTable(static_cast<OdDbTable*>(object), format, version);
    return;
  }
  // Without a block there is no picture to keep: the table stays what it is.
  if (m_blockRecordId.isNull() || m_blockRecordId.isErased())
    return;
  auto* table = static_cast<OdDbTable*>(object);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  const OdSmartPtr<OdDbDwgCopyFiler> filer = OdDbDwgCopyFiler::createObject(database());
  // The block reference part (block, position, scale, rotation, normal, entity properties) is
  // all the reference reads back.
  table->OdDbBlockReference::writeDwgFields(filer.get());
  filer->rewind();
  table->transferIdentityTo(reference.get(), true, true);
  reference->readDwgFields(filer.get());
}

OdUInt64 OdDbTableImpl::contentPrint() const {
  const OdSmartPtr<OdDbDwgCopyFiler> filer = OdDbDwgCopyFiler::createObject(database());
  m_content->writeDwgFields(filer.get());
  OdMemoryStream* stream = filer->stream();
  stream->seek(0, OdDb::kSeekFromStart);
  // FNV-1a over the filed bytes, read a piece at a time.
  OdUInt64 hash = 14695981039346656037ull;
  OdUInt8 piece[4096];
  for (OdUInt64 left = stream->length(); left > 0;) {
    const OdUInt32 count = OdUInt32(left < sizeof piece ? left : sizeof piece);
    stream->getBytes(piece, count);
    for (OdUInt32 i = 0; i < count; ++i) {
      hash ^= piece[i];
      hash *= 1099511628211ull;
    }
    left -= count;
  }
  return hash ? hash : 1;
}

bool OdDbTableImpl::gridInStep() const {
  return m_gridContentPrint != 0 && m_gridContentPrint == contentPrint();
}

void OdDbTableImpl::decomposeKeptTable(OdDbTable* table, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  table->requireOpenForRead();
  const bool roundTrip = saveRoundTrip(database());
  const bool section2008 = roundTrip && !(version <= OdDb::kAC1015 && format != OdDb::kDwg) &&
                           (version <= OdDb::kAC1021 || holdsBreakData() || format != OdDb::kDwg);
  // A release that breaks tables itself keeps one table (a later DWG file files the break data
  // itself), unless the round-trip data lists the parts for the load to erase.
  const bool split = (m_breakData.breakOptions & kOdTableBreakEnabled) &&
                     (version <= OdDb::kAC1021 || (section2008 && format != OdDb::kDwg));
  // An unchanged table goes out as it was read, with the records it came with, unless they do not
  // fit the save: none go without SAVEROUNDTRIP; a release before 2007 that gets the sections
  // reads its cells' values from the cell data table, which records of a later release lack.
  const bool recordsFit = section2008 ? version > OdDb::kAC1018b || !roundTripCellTable().isNull()
                                      : roundTrip || roundTripRecordId().isNull();
  if (!split && gridInStep() && recordsFit)
    return;
  // Every change below is undone when the save rolls back; the close keeps the block the file
  // gets.
  table->requireOpenForWrite();
  m_implFlags |= kOdTableSaveConversion;
  if (split) {
    computeBreakParts(table, true);
    splitIntoPartTables(table, m_breakData);
    // The parts are filed with their own grids and no round-trip data.
    for (const OdDbObjectId& partId : m_breakData.breakPartIds) {
      const OdDbTablePtr part = OdDbTable::cast(partId.openObjectOrNull(OdDb::kForWrite));
      if (part.isNull())
        continue;
      OdDbTableImpl* partImpl = getImpl(part.get());
      partImpl->updateEntityGridFromContent(partImpl->m_content.get(), false);
      partImpl->OdDbBlockReferenceImpl::decomposeForSave(part.get(), format, version);
    }
  }
  // A later DWG file keeps the whole table: its grid holds every row.
  updateEntityGridFromContent(m_content.get(), version <= OdDb::kAC1021 || format != OdDb::kDwg);
  if (!section2008) {
    // Records of an earlier form would give the load a content this save did not write.
    eraseRoundTripRecord(table);
    return;
  }
  const OdDbObjectId cellTableId = roundTripCellTable();
  writeRoundTrip2008Section(table, format, version);
  if (version <= OdDb::kAC1018b) {
    appendRoundTripPre2007Section(table, cellTableId);
  } else {
    eraseCellTable(cellTableId);
  }
}

void OdDbTableImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                       OdDb::DwgVersion version) const {
  // Stored graphics go only to a release of the form they were read in; others get them drawn.
  if (!m_graphicsData.isEmpty() && version > OdDb::kAC1014 &&
      oddbKeptGraphicsFitRelease(entity->database(), version)) {
    buffer = m_graphicsData;
    return;
  }
  OdDbBlockReferenceImpl::writeProxyGraphics(entity, buffer, version);
}
