// The dimension style and font tables: their own adds and the style list's filing.

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

namespace {

OdDbDimStyleTableImpl* styleImpl(const OdDbDimStyleTable* table) {
  return static_cast<OdDbDimStyleTableImpl*>(OdDbSymbolTableImpl::getImpl(table));
}

} // namespace

// The base table takes the record first and m_extra gets its id after that, so an add that throws
// leaves the style list as it was.
OdDbObjectId OdDbDimStyleTable::add(OdDbSymbolTableRecord* record) {
  // A null record skips the class check and is left to the base add; a record of another class is
  // refused before the table changes.
  if (record && OdDbDimStyleTableRecord::cast(record).isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbDimStyleTableRecord::classDescriptor());
  const OdDbObjectId id = OdDbSymbolTable::add(record);
  styleImpl(this)->m_extra.append(id);
  return id;
}

OdResult OdDbDimStyleTable::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTable::readDwgFields(filer); result != eOk)
    return result;
  // R14 and older files hold no style list, so m_extra keeps what it had.
  if (filer->dwgVersion() <= OdDb::kAC1014)
    return eOk;
  OdArray<OdDbObjectId>& styles = styleImpl(this)->m_extra;
  // The ids read replace the old list; the count is one byte, so at most 255 follow.
  styles.clear();
  const OdUInt8 count = filer->readUInt8();
  for (OdUInt8 item = 0; item < count; ++item)
    styles.append(filer->readHardPointerId());
  return eOk;
}

void OdDbDimStyleTable::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbSymbolTable::writeDwgFields(filer);
  // Other writers expect no list here.
  if (filer->dwgVersion() > OdDb::kAC1014)
    filer->writeUInt8(0);
}

OdResult OdDbDimStyleTable::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTable::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbDimStyleTable")))
    return eOk;
  OdArray<OdDbObjectId>& styles = styleImpl(this)->m_extra;
  // Counts the ids read, apart from the number group 71 announces: with 3 announced and four 340
  // groups the list grows from 3 to 4.
  OdUInt32 next = 0;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 71: {
      const OdInt16 count = filer->readInt16();
      styles.resize(count > 0 ? static_cast<OdUInt32>(count) : 0);
      break;
    }
    case 340:
      if (next >= styles.length())
        styles.resize(next + 1);
      styles[next++] = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbDimStyleTable::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbSymbolTable::writeDxfFields(filer);
  // The marker goes out without a count or ids, so readDxfFields finds nothing to store after it.
  if (filer->dwgVersion() > OdDb::kAC1014)
    filer->writeSubclassMarker(OdString(u"AcDbDimStyleTable"));
}

// Adds a font record named after the host's FONTALT; without a database, a host or a name the
// table stays as it is.
void OdDbFontTable::addFontAltRecord() {
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  const OdString fontAlt = host ? host->getFONTALT() : OdString();
  if (fontAlt.isEmpty())
    return;
  const OdDbFontTableRecordPtr record = OdDbFontTableRecord::createObject();
  record->setName(fontAlt);
  add(record);
}
