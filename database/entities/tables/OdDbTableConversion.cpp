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
  if (version <= OdDb::kAC1014 && format == OdDb::kDxf)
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
  // A table kept as a table is filed as it is: saves do not run decomposeKeptTable yet, for its
  // grid refresh is not rolled back after the write and loads do not take its sections back.
  if (!savesAsBlockReference(database(), format, version))
    return;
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

void OdDbTableImpl::decomposeKeptTable(OdDbTable* table, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  table->requireOpenForRead();
  const bool roundTrip = saveRoundTrip(database());
  const bool section2008 =
      roundTrip && !(version <= OdDb::kAC1015 && format == OdDb::kDxf) &&
      (version <= OdDb::kAC1021 || m_hasBreakData != 0 || format == OdDb::kDxf);
  // A release that breaks tables itself keeps one table, unless the round-trip data lists the
  // parts for the load to erase.
  if ((m_breakData.breakOptions & kOdTableBreakEnabled) &&
      (version <= OdDb::kAC1021 || section2008)) {
    computeBreakParts(table, true);
    splitIntoPartTables(table, m_breakData);
  }
  updateEntityGridFromContent(m_content.get(), true);
  if (!section2008)
    return;
  writeRoundTrip2008Section(table, format, version);
  if (version <= OdDb::kAC1018b)
    appendRoundTripPre2007Section(table);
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
