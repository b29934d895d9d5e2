#include "database/entities/objects/OdDbMlineStyle.h"

#include "database/entities/objects/OdDbMlineStyleImpl.h"
#include "runtime/objects/OdError.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbMlineStyle, OdDbObject, OdDbMlineStyleImpl)

namespace {

OdDbMlineStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMlineStyleImpl*>(impl);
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
