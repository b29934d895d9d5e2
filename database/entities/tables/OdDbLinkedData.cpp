/*
 * Stores a name and a description for the table data objects built on this class and saves them to
 * DWG and DXF. Getters and setters pass the open gate first and then reach the two strings through
 * the implementation object, cast by linkedImpl. The four filer methods run the OdDbObject step
 * before they handle the strings, and the two readers return the base's error before touching
 * them.
 */
#include "database/entities/tables/OdDbLinkedData.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/internal/OdDbLinkedDataImpl.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kLinkedDataMarker[] = u"AcDbLinkedData";

// The cast is unchecked: the pseudo constructor pairs the class with OdDbLinkedDataImpl, and a
// derived class has to bring an implementation derived from it.
OdDbLinkedDataImpl* linkedImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLinkedDataImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbLinkedData, OdDbObject, &OdDbLinkedData::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 25, .proxyFlags = 0x480, .customFlags = 128,
                   .className = u"AcDbLinkedData")

void OdDbLinkedData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLinkedData, OdDbLinkedDataImpl)

void OdDbLinkedDataImpl::dwgOutLinkedData(OdDbDwgFiler* filer) const {
  filer->writeString(m_name);
  filer->writeString(m_description);
}

// DWG strings carry no tags, so the reading order has to stay the writing order: name, then
// description.
void OdDbLinkedDataImpl::dwgInLinkedData(OdDbDwgFiler* filer) {
  m_name = filer->readString();
  m_description = filer->readString();
}

OdString OdDbLinkedData::getName() const {
  return linkedImpl(requireOpenForRead())->m_name;
}

void OdDbLinkedData::setName(const OdString& name) {
  requireOpenForWrite();
  linkedImpl(m_pImpl)->m_name = name;
}

OdString OdDbLinkedData::getDescription() const {
  return linkedImpl(requireOpenForRead())->m_description;
}

void OdDbLinkedData::setDescription(const OdString& description) {
  requireOpenForWrite();
  linkedImpl(m_pImpl)->m_description = description;
}

void OdDbLinkedData::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  linkedImpl(m_pImpl)->dwgOutLinkedData(filer);
}

OdResult OdDbLinkedData::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  linkedImpl(m_pImpl)->dwgInLinkedData(filer);
  return eOk;
}

void OdDbLinkedData::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbLinkedDataImpl* impl = linkedImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kLinkedDataMarker));
  filer->writeString(1, impl->m_name);
  filer->writeString(300, impl->m_description);
}

OdResult OdDbLinkedData::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kLinkedDataMarker)))
    return eOk;
  OdDbLinkedDataImpl* impl = linkedImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->m_name);
      break;
    case 300:
      filer->readString(impl->m_description);
      break;
    // Group codes other than 1 and 300 are passed over, so one unexpected item does not stop the
    // reading.
    default:
      break;
    }
  }
  return eOk;
}
