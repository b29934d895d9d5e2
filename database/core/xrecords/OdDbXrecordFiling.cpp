// Filing, audit and the save conversion of OdDbXrecord.

#include "database/core/xrecords/OdDbXrecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kChainEnd = -1;
constexpr OdInt32 kMaxMergeStyle = 5;
// Strings longer than this are split into groups of at most kDxfStringPiece characters when a
// DXF file is written.
constexpr int kDxfStringLimit = 2047;
constexpr int kDxfStringPiece = 255;
// Packed items are read in steps from a filer that does not know its end, so that a damaged count
// runs into the end of the data instead of allocating for it.
constexpr OdUInt32 kReadChunk = 0x10000;

bool translatesReferences(const OdDbXrecordImpl* impl, const OdDbFiler* filer) {
  return filer->filerType() >= OdDb::kIdXlateFiler && impl->translatesReferences();
}

} // namespace

// --- DWG ---

void OdDbXrecord::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbXrecordImpl* impl = static_cast<OdDbXrecordImpl*>(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  const OdDb::FilerType type = filer->filerType();
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (type == OdDb::kFileFiler)
    oddbXrecordReportOwnerReferences(this, filer);

  if (type != OdDb::kFileFiler && translatesReferences(impl, filer)) {
    OdDbDatabase* database = filer->database();
    const OdResBufPtr chain = impl->readChain(database);
    if (type == OdDb::kPurgeFiler) {
      // Only the references, so that the filer can count them.
      for (OdResBufPtr item = chain; item; item = item->next()) {
        switch (oddbDxfCodeValueType(item->groupCode())) {
        case OdDxfValueKind::HardPointer:
          filer->writeHardPointerId(item->getObjectId(database));
          break;
        case OdDxfValueKind::SoftOwner:
          filer->writeSoftOwnershipId(item->getObjectId(database));
          break;
        case OdDxfValueKind::HardOwner:
          filer->writeHardOwnershipId(item->getObjectId(database));
          break;
        default:
          break;
        }
      }
    } else {
      for (OdResBufPtr item = chain; item; item = item->next())
        oddbDwgOutResBuf(filer, item);
      oddbDwgOutResBuf(filer, OdResBuf::newRbObjectId(kChainEnd, OdDbObjectId()));
    }
  } else {
    const bool legacy = version < OdDb::kAC701a;
    const OdBinaryData bytes = impl->itemsInLayout(legacy, impl->database());
    filer->writeInt32(static_cast<OdInt32>(bytes.length()));
    filer->writeBytes(bytes.asArrayPtr(), bytes.length());
  }
  if (version >= OdDb::kAC1500)
    filer->writeInt16(impl->mergeStyle());
}

OdResult OdDbXrecord::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();

  if (translatesReferences(impl, filer)) {
    OdResBufPtr head;
    OdResBufPtr tail;
    for (OdResBufPtr item = oddbReadResBuf(filer); item->groupCode() != kChainEnd;
         item = oddbReadResBuf(filer)) {
      if (tail)
        tail->setNext(item);
      else
        head = item;
      tail = item;
    }
    if (head)
      setFromResBufChain(head, filer->database());
  } else {
    impl->m_layout = version < OdDb::kAC701a ? 1 : 0;
    const OdInt32 count = OdInt32(filer->checkedCount(filer->readInt32(), 8));
    impl->m_data.clear();
    // A filer that knows its end has checked the count: the bytes are read at once.
    const OdUInt32 chunk =
        filer->bitsLeft() != ~OdUInt64(0) ? static_cast<OdUInt32>(count) : kReadChunk;
    for (OdUInt32 done = 0; done < static_cast<OdUInt32>(count);) {
      const OdUInt32 step = std::min(static_cast<OdUInt32>(count) - done, chunk);
      impl->m_data.resize(done + step);
      filer->readBytes(impl->m_data.asArrayPtr() + done, step);
      done += step;
    }
    if (filer->filerType() == OdDb::kFileFiler)
      oddbXrecordReportOwnerReferences(this, filer);
  }
  impl->setMergeStyle(version < OdDb::kAC1500 ? 1 : static_cast<OdUInt8>(filer->readInt16()));
  return eOk;
}

// --- DXF ---

void OdDbXrecord::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbXrecordImpl* impl = static_cast<OdDbXrecordImpl*>(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbXrecord"));
  if (filer->dwgVersion() > OdDb::kAC1014 && impl->mergeStyle() != 0)
    filer->writeUInt8(280, impl->mergeStyle());

  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  const std::unique_ptr<OdDbXrecordIteratorImpl> items(impl->newIteratorImpl());
  for (; items->m_nPos < impl->m_data.length(); items->next()) {
    const OdResBufPtr item = items->readItem(database);
    const int code = item->groupCode();
    const OdDxfValueKind kind = oddbDxfCodeValueType(code);
    if (fileFiler && kind == OdDxfValueKind::Text && item->getString().length() > kDxfStringLimit) {
      if (OdDbHostAppServices* host = database ? database->appServices() : nullptr)
        host->warning(eStringTooLong, impl->objectId());
      const OdString text = item->getString();
      for (int start = 0; start < text.length(); start += kDxfStringPiece)
        filer->writeString(code, text.midPart(start, kDxfStringPiece));
      continue;
    }
    if (kind == OdDxfValueKind::SoftOwner || kind == OdDxfValueKind::HardOwner) {
      // An owned object that is not in the database is left out.
      if (!database || database->getObjectIdByHandle(item->getHandle()).isNull())
        continue;
    }
    filer->writeResBuf(*item);
  }
}

OdResult OdDbXrecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbXrecord")))
    return eOk;
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(this);
  if (filer->dwgVersion() > OdDb::kAC1014) {
    if (filer->nextItem() == 280) {
      impl->setMergeStyle(filer->readUInt8());
    } else {
      impl->setMergeStyle(1);
      filer->pushBackItem();
    }
  }
  impl->m_layout = 0;
  impl->m_data.clear();
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  const std::unique_ptr<OdDbXrecordIteratorImpl> writer(impl->newIteratorImpl());
  while (!filer->atSubclassDataEnd()) {
    const OdResBufPtr item = filer->readResBuf();
    if (item.isNull())
      break;
    // One buffer: a bag filer hands out its own chain, whose next buffers are not this item's.
    writer->writeItem(item, database);
    writer->next();
  }
  return eOk;
}

// --- audit ---

void OdDbXrecord::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbXrecordImpl::getImpl(this)->auditXrecord(this, auditInfo);
}

void OdDbXrecordImpl::auditXrecord(OdDbXrecord* xrecord, OdAuditInfo* auditInfo) {
  OdDbAuditReport report(xrecord, auditInfo, database());
  if (mergeStyle() > kMaxMergeStyle) {
    report.error(report.text(eDuplicateRecordCloningMergeFlag, static_cast<OdInt32>(mergeStyle())),
                 report.text(eNot_492, 0, kMaxMergeStyle), report.text(eSetTo_503, 1));
    if (report.fix()) {
      xrecord->requireOpenForWrite();
      setMergeStyle(1);
    }
  }
  OdResult status = eOk;
  xrecord->getResBufChain(nullptr, &status);
  if (status != eOk) {
    const OdString what = status == eInvalidGroupCode
                              ? report.text(eXRecordContainsInvalidGroupcode)
                              : report.text(static_cast<OdUInt32>(status));
    report.error(what, report.text(eInvalid), report.text(eRemoved));
    if (report.fix()) {
      xrecord->requireOpenForWrite();
      m_data.clear();
    }
  }
}

// --- save conversion ---

void OdDbXrecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  if (version <= OdDb::kAC1009) {
    object->erase(true);
    return;
  }
  // DXF files from 2000 on carry every group code the data holds (readers take the groups of an
  // xrecord as they come): the data is written as it is.
  if (version > OdDb::kAC1014 || format == OdDb::kDwg)
    return;
  if (oddbXrecordFitsVersion(static_cast<OdDbXrecord*>(object), version))
    return;
  // R13 and R14 DXF files have no place for the data: the xrecord is left out with what it owns,
  // and said so.
  oddbNoteNotSavedWithOwned(object, OdDbNotSavedReport::kNewerCodes);
  object->erase(true);
}
