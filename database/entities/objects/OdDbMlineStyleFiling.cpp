// The DWG and DXF records of multiline styles.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/objects/OdDbMlineStyleImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// The cast is not checked, so pass only the implementation of a multiline style.
OdDbMlineStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMlineStyleImpl*>(impl);
}

// The writer puts this marker out and the reader looks for the same text; if the two differed,
// readDxfFields would return eOk with nothing read.
const OdChar kSubclass[] = u"AcDbMlineStyle";
// The DWG element count is one byte.
constexpr OdUInt32 kMaxDwgElements = 255;
// The linetype index words of ByLayer and ByBlock.
constexpr OdInt16 kByLayerIndex = 32767;
// Both words sit at the top of the OdInt16 range, so they can be told from real table places as
// long as the table holds fewer than 32767 linetypes.
constexpr OdInt16 kByBlockIndex = 32766;

// Gives a null pointer without a database or when the table does not open, so callers test isNull
// before they use it.
OdDbSymbolTablePtr linetypeTable(OdDbDatabase* database) {
  if (!database)
    return OdDbSymbolTablePtr();
  const OdDbObjectPtr table = database->getLinetypeTableId().openObjectOrNull();
  return OdDbSymbolTable::cast(table.get());
}

// ByLayer and ByBlock by their words, else the linetype's place in the table; an id the table
// does not hold is written as ByLayer.
OdInt16 linetypeIndex(OdDbDatabase* database, const OdDbObjectId& linetypeId) {
  if (!database || linetypeId.isNull() || linetypeId == database->getLinetypeByLayerId())
    return kByLayerIndex;
  if (linetypeId == database->getLinetypeByBlockId())
    return kByBlockIndex;
  const OdDbSymbolTablePtr table = linetypeTable(database);
  // Places are counted from 0 in iterator order. If the table yields A, B, C, the id of C gives 2,
  // and linetypeOfIndex turns 2 back into C. Both functions must count the same records in the
  // same order, or elements change linetype on a round trip.
  OdInt16 index = 0;
  // A null table gives a null iterator, so the loop is skipped and the function falls through to
  // ByLayer.
  for (OdDbSymbolTableIteratorPtr it = table.isNull() ? OdDbSymbolTableIteratorPtr()
                                                      : table->newIterator();
       !it.isNull() && !it->done(); it->step(), ++index) {
    if (it->getRecordId() == linetypeId)
      return index;
  }
  return kByLayerIndex;
}

// The reverse of linetypeIndex; an index past the table gives "Continuous".
OdDbObjectId linetypeOfIndex(OdDbDatabase* database, OdInt16 index) {
  if (!database)
    return OdDbObjectId();
  if (index == kByLayerIndex)
    return database->getLinetypeByLayerId();
  if (index == kByBlockIndex)
    return database->getLinetypeByBlockId();
  const OdDbSymbolTablePtr table = linetypeTable(database);
  // The position starts at 0 and only grows, so a negative index matches nothing and ends at the
  // continuous linetype, like one past the table.
  OdInt16 position = 0;
  for (OdDbSymbolTableIteratorPtr it = table.isNull() ? OdDbSymbolTableIteratorPtr()
                                                      : table->newIterator();
       !it.isNull() && !it->done(); it->step(), ++position) {
    if (position == index)
      return it->getRecordId();
  }
  return database->getLinetypeContinuousId();
}

// DXF names the linetype where DWG files give its place. The two words for ByLayer and ByBlock are
// the ones linetypeOfName tests first; an id that opens no table record gives an empty name, which
// linetypeOfName resolves to the continuous linetype.
OdString linetypeName(OdDbDatabase* database, const OdDbObjectId& linetypeId) {
  if (database && linetypeId == database->getLinetypeByLayerId())
    return OdString(u"BYLAYER");
  if (database && linetypeId == database->getLinetypeByBlockId())
    return OdString(u"BYBLOCK");
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(linetypeId.openObjectOrNull());
  return record.isNull() ? OdString() : record->getName();
}

// "BYLAYER", "BYBLOCK" or a record of the table; an unknown name gives "CONTINUOUS".
OdDbObjectId linetypeOfName(OdDbDatabase* database, const OdString& name) {
  if (!database)
    return OdDbObjectId();
  if (name.compareIgnoringCase(u"BYLAYER") == 0)
    return database->getLinetypeByLayerId();
  if (name.compareIgnoringCase(u"BYBLOCK") == 0)
    return database->getLinetypeByBlockId();
  const OdDbSymbolTablePtr table = linetypeTable(database);
  if (table.isNull())
    return database->getLinetypeContinuousId();
  // An empty name is not looked up; it takes the same way as an unknown one, first to the table's
  // own CONTINUOUS record and then to the id the database keeps for it.
  OdDbObjectId id = name.isEmpty() ? OdDbObjectId() : table->getAt(name);
  if (id.isNull())
    id = table->getAt(OdString(u"CONTINUOUS"));
  return id.isNull() ? database->getLinetypeContinuousId() : id;
}

} // namespace

// Writes the fields in the order readDwgFields takes them. File filers and other filers differ in
// two places, the width of the element count and the form of the linetype, and both sides must
// branch on the same test.
void OdDbMlineStyle::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbMlineStyleBase::writeDwgFields(filer);
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  filer->writeString(impl->m_name);
  filer->writeString(impl->m_description);
  // DWG has its own bit layout for the flags, so they are converted here and back in
  // readDwgFields; DXF group 70 carries the in-memory value as it is.
  filer->writeInt16(OdInt16(OdDbMlineStyleImpl::flagsToDwg(impl->m_flags)));
  impl->m_fillColor.dwgOutColor(filer);
  filer->writeDouble(impl->m_startAngle);
  filer->writeDouble(impl->m_endAngle);
  // A file holds one byte of count, so at most 255 elements; copies keep every element.
  const OdUInt32 count =
      fileFiler ? std::min(impl->m_elements.length(), kMaxDwgElements) : impl->m_elements.length();
  if (fileFiler)
    filer->writeUInt8(OdUInt8(count));
  else
    filer->writeInt32(OdInt32(count));
  // A linetype index only has meaning within one drawing's table, so the style's own database
  // comes first and the filer's serves a style that has none.
  OdDbDatabase* database = this->database() ? this->database() : filer->database();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbMlineStyleImpl::Element& element = impl->m_elements[i];
    filer->writeDouble(element.m_offset);
    element.m_color.dwgOutColor(filer);
    // A file gets the linetype's place in the table as a 16-bit word; other filers get the id
    // itself, which needs no table to be resolved.
    if (fileFiler)
      filer->writeInt16(linetypeIndex(database, element.m_linetypeId));
    else
      filer->writeSoftPointerId(element.m_linetypeId);
  }
}

OdResult OdDbMlineStyle::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbMlineStyleBase::readDwgFields(filer); result != eOk)
    return result;
  OdDbMlineStyleImpl* impl = styleImpl(m_pImpl);
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  impl->m_name = filer->readString();
  impl->m_description = filer->readString();
  impl->m_flags = OdDbMlineStyleImpl::flagsFromDwg(OdUInt16(filer->readInt16()));
  impl->m_fillColor.dwgInColor(filer);
  impl->m_startAngle = filer->readDouble();
  impl->m_endAngle = filer->readDouble();
  // Mirrors the count written by writeDwgFields. The file's byte is read unsigned, so 200 stays
  // 200; other filers hold a 32-bit count, which goes through checkedCount before it drives the
  // loop.
  const OdUInt32 count =
      fileFiler ? filer->readUInt8() : filer->checkedCount(filer->readInt32(), 3);
  // Elements already held are dropped first, since the loop below only adds.
  impl->m_elements.clear();
  OdDbDatabase* database = filer->database() ? filer->database() : this->database();
  for (OdUInt32 i = 0; i < count; ++i) {
    const double offset = filer->readDouble();
    OdCmColor color;
    color.dwgInColor(filer);
    const OdDbObjectId linetypeId =
        fileFiler ? linetypeOfIndex(database, filer->readInt16()) : filer->readSoftPointerId();
    // Passing false appends the element, so the order of the record is kept instead of being
    // sorted by offset.
    impl->addElement(offset, color, linetypeId, false);
  }
  return eOk;
}

void OdDbMlineStyle::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbMlineStyleBase::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(2, impl->m_name);
  filer->writeInt16(70, OdInt16(impl->m_flags));
  filer->writeString(3, impl->m_description);
  impl->m_fillColor.dxfOutColor(filer);
  filer->writeAngle(51, impl->m_startAngle);
  filer->writeAngle(52, impl->m_endAngle);
  // Group 71 is a signed 16-bit number, so 32767 is the most it can state; of 40000 elements the
  // first 32767 are written, and the loop uses the same limit so that count and elements agree.
  const OdUInt32 count = std::min<OdUInt32>(impl->m_elements.length(), 32767);
  filer->writeInt16(71, OdInt16(count));
  OdDbDatabase* database = this->database() ? this->database() : filer->database();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbMlineStyleImpl::Element& element = impl->m_elements[i];
    filer->writeDouble(49, element.m_offset);
    element.m_color.dxfOutColor(filer);
    filer->writeString(6, linetypeName(database, element.m_linetypeId));
  }
}

OdResult OdDbMlineStyle::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbMlineStyleBase::readDxfFields(filer); result != eOk)
    return result;
  // A record that is not at this marker is no error: the style keeps the values it has.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbMlineStyleImpl* impl = styleImpl(m_pImpl);
  OdDbDatabase* database = filer->database() ? filer->database() : this->database();
  // Single groups may come in any order, but the elements are expected directly after their count
  // in group 71 and are consumed by the inner loop there.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString name = filer->readStringValue();
      name.trimLeadingSpaces();
      impl->m_name = name;
      // The name has to be stored before this call, because fixName checks and repairs m_name and
      // not an argument.
      impl->fixName(this, filer->getAuditInfo());
      break;
    }
    case 3:
      filer->readString(impl->m_description);
      break;
    case 51:
      impl->m_startAngle = filer->readAngle();
      break;
    case 52:
      impl->m_endAngle = filer->readAngle();
      break;
    case 62:
      // The colour reader takes the group code itself, so the item just fetched is handed back to
      // it.
      filer->pushBackItem();
      impl->m_fillColor.dxfInColor(filer);
      break;
    case 70:
      impl->m_flags = OdUInt16(filer->readInt16());
      break;
    case 71: {
      // A negative count reads nothing.
      const OdInt16 count = filer->readInt16();
      impl->m_elements.clear();
      // A count past the elements present stops at the first group that is not an element's.
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        // Each element is a 49, its colour and a 6. With a count of 3 but only two elements, the
        // third pass meets another group, hands it back for the outer switch to handle, and two
        // elements are stored.
        if (filer->nextItem() != 49) {
          filer->pushBackItem();
          break;
        }
        const double offset = filer->readDouble();
        OdCmColor color;
        if (!filer->atSubclassDataEnd())
          color.dxfInColor(filer);
        // An element whose linetype group is missing is left out whole; addElement is reached only
        // after offset, colour and linetype have been read.
        if (filer->atSubclassDataEnd())
          break;
        if (filer->nextItem() != 6) {
          filer->pushBackItem();
          break;
        }
        const OdDbObjectId linetypeId = linetypeOfName(database, filer->readStringValue());
        impl->addElement(offset, color, linetypeId, false);
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}
