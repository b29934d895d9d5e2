/*
 * Defines the context data classes for texts, multiline texts and multiline attributes, with
 * accessors for their fields. Every accessor goes through one of two helpers, which pass the read
 * or write gate and cast the implementation to the type that holds the field. The casts are
 * unchecked, so they rely on the implementation classes deriving from each other in the same way
 * as the public ones.
 */
#include "database/entities/OdDbObjectContextData.h"

#include "database/entities/OdDbObjectContextDataImpl.h"

// The base class gets no pseudo-constructor below; the three derived classes do.
OD_DB_DEFINE_CLASS(OdDbObjectContextData, OdDbObject)
OD_DB_DEFINE_CLASS(OdDbTextObjectContextData, OdDbObjectContextData,
                   .className = u"AcDbTextObjectContextData")
OD_DB_DEFINE_CLASS(OdDbMTextObjectContextData, OdDbObjectContextData,
                   .className = u"AcDbMTextObjectContextData")
OD_DB_DEFINE_CLASS(OdDbMTextAttributeObjectContextData, OdDbTextObjectContextData,
                   .className = u"AcDbMTextAttributeObjectContextData")
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTextObjectContextData, OdDbTextObjectContextDataImpl)
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMTextObjectContextData, OdDbMTextObjectContextDataImpl)
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMTextAttributeObjectContextData,
                                OdDbMTextAttributeObjectContextDataImpl)

namespace {

// TImpl must be the object's implementation class or a base of it. The pointer is not const
// although only the read gate was passed, so callers must not write through it.
template <class TImpl>
TImpl* readImpl(const OdDbObject* object) {
  return static_cast<TImpl*>(object->requireOpenForRead());
}

// The gate comes first, so the implementation is fetched only once writing is allowed.
template <class TImpl>
TImpl* writeImpl(OdDbObject* object) {
  object->requireOpenForWrite();
  return static_cast<TImpl*>(OdDbObjectImpl::getImpl(object));
}

} // namespace

bool OdDbObjectContextData::isDefaultContext() const {
  return readImpl<OdDbObjectContextDataImpl>(this)->m_bDefault;
}

void OdDbObjectContextData::setIsDefaultContext(bool isDefault) {
  writeImpl<OdDbObjectContextDataImpl>(this)->m_bDefault = isDefault;
}

// Works for multiline attribute contexts too, because their implementation derives from the text
// one and inherits the position.
OdGePoint2d OdDbTextObjectContextData::position() const {
  return readImpl<OdDbTextObjectContextDataImpl>(this)->m_position;
}

void OdDbTextObjectContextData::setPosition(const OdGePoint2d& position) {
  writeImpl<OdDbTextObjectContextDataImpl>(this)->m_position = position;
}

OdGePoint3d OdDbMTextObjectContextData::location() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_location;
}

// Leaves the needs-layout flag as it is; a caller that wants a new layout sets it separately.
void OdDbMTextObjectContextData::setLocation(const OdGePoint3d& location) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_location = location;
}

bool OdDbMTextObjectContextData::needsLayout() const {
  return readImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout;
}

void OdDbMTextObjectContextData::setNeedsLayout(bool needsLayout) {
  writeImpl<OdDbMTextObjectContextDataImpl>(this)->m_bNeedsLayout = needsLayout;
}

OdDbMTextObjectContextDataPtr
OdDbMTextAttributeObjectContextData::getMTextObjectContextData() const {
  return readImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext;
}

// Keeps a pointer to the given context rather than a copy of its data, so later changes to that
// object show through getMTextObjectContextData.
void OdDbMTextAttributeObjectContextData::setMTextObjectContextData(
    OdDbMTextObjectContextData* context) {
  writeImpl<OdDbMTextAttributeObjectContextDataImpl>(this)->m_pMTextContext = context;
}
