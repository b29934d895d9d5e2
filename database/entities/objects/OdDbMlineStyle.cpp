#include "database/entities/objects/OdDbMlineStyle.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbMlineStyleImpl.h"
#include "runtime/objects/OdError.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbMlineStyle, OdDbObject, OdDbMlineStyleImpl)

namespace {

OdDbMlineStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMlineStyleImpl*>(impl);
}

constexpr double kRightAngle = 1.57079632679489661923;

// The linetype as DWG data before 2018 names it: 32767 by layer, 32766 by block, else its place
// in the linetype table.
OdInt16 linetypeIndex(OdDbDatabase* database, const OdDbObjectId& linetypeId) {
  if (!database || linetypeId.isNull() || linetypeId == database->getLinetypeByLayerId())
    return 32767;
  if (linetypeId == database->getLinetypeByBlockId())
    return 32766;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrNull());
  OdInt16 index = 0;
  for (OdDbSymbolTableIteratorPtr it = table.isNull() ? OdDbSymbolTableIteratorPtr()
                                                      : table->newIterator();
       !it.isNull() && !it->done(); it->step(), ++index) {
    if (it->getRecordId() == linetypeId)
      return index;
  }
  return 32767;
}

OdString linetypeName(const OdDbObjectId& linetypeId) {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(linetypeId.openObjectOrNull());
  return record.isNull() ? OdString(u"BYLAYER") : record->getName();
}

} // namespace

OdString OdDbMlineStyle::name() const {
  return styleImpl(requireOpenForRead())->m_name;
}

OdUInt32 OdDbMlineStyle::numElements() const {
  return styleImpl(requireOpenForRead())->m_elements.length();
}

void OdDbMlineStyle::getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                                  OdDbObjectId& linetypeId) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  if (index >= impl->m_elements.length())
    throw OdError_InvalidIndex();
  const OdDbMlineStyleImpl::Element& element = impl->m_elements[index];
  offset = element.m_offset;
  color = element.m_color;
  linetypeId = element.m_linetypeId;
}

void OdDbMlineStyle::setName(const OdString& name) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbMlineStyle::addElement(double offset, const OdCmColor& color,
                                const OdDbObjectId& linetypeId) {
  requireOpenForWrite();
  OdDbMlineStyleImpl::Element element;
  element.m_offset = offset;
  element.m_color = color;
  element.m_linetypeId = linetypeId;
  styleImpl(m_pImpl)->m_elements.append(element);
}

void OdDbMlineStyle::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbMlineStyleBase::writeDwgFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  filer->writeString(impl->m_name);
  filer->writeString(OdString());
  filer->writeInt16(0);
  OdCmColor fill;
  fill.setColorMethod(OdCmPackedColor::kByLayer);
  fill.dwgOutColor(filer);
  filer->writeDouble(kRightAngle);
  filer->writeDouble(kRightAngle);
  filer->writeUInt8(OdUInt8(impl->m_elements.length()));
  for (const OdDbMlineStyleImpl::Element& element : impl->m_elements) {
    filer->writeDouble(element.m_offset);
    element.m_color.dwgOutColor(filer);
    filer->writeInt16(linetypeIndex(database(), element.m_linetypeId));
  }
}

void OdDbMlineStyle::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbMlineStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbMlineStyleBase::writeDxfFields(filer);
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  filer->writeSubclassMarker(OdString(u"AcDbMlineStyle"));
  filer->writeString(2, impl->m_name);
  filer->writeInt16(70, 0);
  filer->writeString(3, OdString());
  filer->writeInt16(62, 256);
  filer->writeAngle(51, kRightAngle);
  filer->writeAngle(52, kRightAngle);
  filer->writeInt16(71, OdInt16(impl->m_elements.length()));
  for (const OdDbMlineStyleImpl::Element& element : impl->m_elements) {
    filer->writeDouble(49, element.m_offset);
    filer->writeInt16(62, OdInt16(element.m_color.colorIndex()));
    filer->writeString(6, linetypeName(element.m_linetypeId));
  }
}
