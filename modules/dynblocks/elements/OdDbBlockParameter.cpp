/*
 * Gives parameters their common behaviour: access to properties by name, two flags, and the filing
 * of connection lists. The public methods hold no state and forward to the implementation object,
 * whose virtual methods a concrete parameter overrides; the defaults here describe no property and
 * refuse every name. The connection helpers are static and work on whatever list they are given,
 * so a derived parameter can file several lists under its own codes. Flags are filed after the
 * element's fields, in the same order on reading and writing.
 */
#include "modules/dynblocks/elements/OdDbBlockParameter.h"

#include "modules/dynblocks/elements/OdDbBlockParameterImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

namespace {

const OdChar kParameterMarker[] = u"AcDbBlockParameter";

OdDbBlockParameterImpl* parameterImpl(const OdDbBlockParameter* parameter) {
  return OdDbBlockParameterImpl::getImpl(parameter);
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlockParameter, OdDbBlockElement)

OdRxObjectPtr OdDbBlockParameter::pseudoConstructor() {
  // There is no instance to make: the implementation base leaves gripIndex pure virtual, so only
  // concrete parameters can be constructed.
  return OdRxObjectPtr();
}

// --- implementation base ---

void OdDbBlockParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& /*descriptors*/) const {}

OdResBufPtr OdDbBlockParameterImpl::propertyValue(const OdString& /*name*/,
                                                  const OdGeMatrix3d& /*blockXform*/) const {
  // Null tells the caller that the name is not a property of this parameter. An override has to
  // keep that answer for names it does not know.
  return OdResBufPtr();
}

bool OdDbBlockParameterImpl::setPropertyValue(const OdString& /*name*/, const OdResBuf* /*value*/,
                                              const OdGeMatrix3d& /*blockXform*/) {
  // False means nothing was set, which an override should also return for an unknown name or an
  // unsuitable value.
  return false;
}

OdString OdDbBlockParameterImpl::propertyNote(const OdString& /*name*/) const {
  return OdString();
}

void OdDbBlockParameterImpl::writeConnectionsDwg(OdDbDwgFiler* filer,
                                                 const OdDbBlockConnectionList& list) {
  filer->writeInt32(OdInt32(list.length()));
  for (const OdDbBlockConnection& entry : list) {
    filer->writeUInt32(entry.nodeId);
    filer->writeString(entry.name);
  }
}

void OdDbBlockParameterImpl::readConnectionsDwg(OdDbDwgFiler* filer,
                                                OdDbBlockConnectionList& list) {
  // The count is kept in 16 bits; an entry is at least an integer and a text.
  const OdInt16 count = OdInt16(filer->readInt32());
  // The stored count passes through checkedCount before it drives the loop, with 2 as the least
  // number of items an entry takes.
  const OdUInt32 entries = filer->checkedCount(count, 2);
  list.clear();
  for (OdUInt32 i = 0; i < entries; ++i) {
    OdDbBlockConnection entry;
    entry.nodeId = filer->readUInt32();
    entry.name = filer->readString();
    list.append(entry);
  }
}

void OdDbBlockParameterImpl::writeConnectionsDxf(OdDbDxfFiler* filer, int countCode, int idCode,
                                                 int nameCode,
                                                 const OdDbBlockConnectionList& list) {
  filer->writeInt16(countCode, OdInt16(list.length()));
  for (const OdDbBlockConnection& entry : list) {
    filer->writeUInt32(idCode, entry.nodeId);
    filer->writeString(nameCode, entry.name);
  }
}

// The caller must already have moved to the count group, because its value is read at once without
// asking for the next item. A count of zero or less leaves the list empty.
void OdDbBlockParameterImpl::readConnectionsDxf(OdDbDxfFiler* filer, int idCode, int nameCode,
                                                OdDbBlockConnectionList& list) {
  const OdInt16 count = filer->readInt16();
  list.clear();
  for (OdInt16 i = 0; i < count; ++i) {
    OdDbBlockConnection entry;
    if (filer->nextItem() != idCode) {
      filer->pushBackItem();
      return;
    }
    entry.nodeId = filer->readUInt32();
    // An entry is appended only once both its groups are read. With a count of 3 and the groups
    // id, name, id, then something else, the list ends with one entry; the second id is consumed
    // and dropped, and the odd group goes back.
    if (filer->nextItem() != nameCode) {
      filer->pushBackItem();
      return;
    }
    entry.name = filer->readStringValue();
    list.append(entry);
  }
}

// --- parameter ---

OdString OdDbBlockParameter::propertyNote(const OdString& name) const {
  return parameterImpl(this)->propertyNote(name);
}

void OdDbBlockParameter::describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const {
  requireOpenForRead();
  parameterImpl(this)->describeProperties(descriptors);
}

OdResBufPtr OdDbBlockParameter::propertyValue(const OdString& name,
                                              const OdGeMatrix3d& blockXform) const {
  // Unlike the overload without a transform, this one does not check that the object is open for
  // reading.
  return parameterImpl(this)->propertyValue(name, blockXform);
}

OdResBufPtr OdDbBlockParameter::propertyValue(const OdString& name) const {
  requireOpenForRead();
  // Goes straight to the implementation, not through the overload with a transform. A subclass
  // that overrides that overload does not change this one.
  return parameterImpl(this)->propertyValue(name, OdGeMatrix3d::kIdentity);
}

OdInt32 OdDbBlockParameter::gripIndex(OdDbEvalNodeId gripNodeId) const {
  return parameterImpl(this)->gripIndex(gripNodeId);
}

bool OdDbBlockParameter::setPropertyValue(const OdString& name, const OdGeMatrix3d& blockXform,
                                          const OdResBuf* value) {
  requireOpenForWrite();
  // The argument order differs: the public method takes the transform before the value, the
  // implementation takes the value first.
  return parameterImpl(this)->setPropertyValue(name, value, blockXform);
}

bool OdDbBlockParameter::setPropertyValue(const OdString& name, const OdResBuf* value) {
  return parameterImpl(this)->setPropertyValue(name, value, OdGeMatrix3d::kIdentity);
}

bool OdDbBlockParameter::chainsActions() const {
  return parameterImpl(this)->m_chainActions;
}

void OdDbBlockParameter::setChainsActions(bool chains) {
  parameterImpl(this)->m_chainActions = chains;
}

bool OdDbBlockParameter::showsProperties() const {
  return parameterImpl(this)->m_showProperties;
}

void OdDbBlockParameter::setShowsProperties(bool shows) {
  parameterImpl(this)->m_showProperties = shows;
}

OdResult OdDbBlockParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockElement::readDwgFields(filer);
  // On failure both flags keep their values, and the filer is not read further.
  if (result != eOk)
    return result;
  OdDbBlockParameterImpl* impl = parameterImpl(this);
  // The flags carry no codes in DWG, so they are told apart by position alone: shows properties
  // first, then chains actions, as writeDwgFields puts them.
  impl->m_showProperties = filer->readBool();
  impl->m_chainActions = filer->readBool();
  return eOk;
}

void OdDbBlockParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockElement::writeDwgFields(filer);
  const OdDbBlockParameterImpl* impl = parameterImpl(this);
  filer->writeBool(impl->m_showProperties);
  filer->writeBool(impl->m_chainActions);
}

OdResult OdDbBlockParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The element's own groups are read first, then the marker step runs. A nonzero result from
  // either ends the read before the flags are touched.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockElement::readDxfFields(filer), filer, kParameterMarker))
    return result;
  OdDbBlockParameterImpl* impl = parameterImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 280:
      impl->m_showProperties = filer->readInt8() != 0;
      break;
    case 281:
      impl->m_chainActions = filer->readInt8() != 0;
      break;
    // An unknown group is skipped, not pushed back, so the loop runs to the end of this subclass's
    // data. A flag whose group is absent keeps its current value; in a new object that is true for
    // showing properties and false for chaining.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockElement::writeDxfFields(filer);
  const OdDbBlockParameterImpl* impl = parameterImpl(this);
  filer->writeSubclassMarker(OdString(kParameterMarker));
  // Flags are written as 1 or 0, while the reader takes any nonzero value as true.
  filer->writeInt8(280, impl->m_showProperties ? 1 : 0);
  filer->writeInt8(281, impl->m_chainActions ? 1 : 0);
}
