/*
 * Holds the wipeout frame setting as one 16-bit number and files it to DWG and DXF. The object is
 * reached through openWipeoutVariables, which looks it up in the named-objects dictionary and
 * makes it on the first open for write. The setting is stored as given, and displayFrame reduces
 * it to yes or no.
 */
#include "database/entities/raster/OdDbWipeoutVariables.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

namespace {

constexpr const OdChar* kWipeoutVarsKey = u"ACAD_WIPEOUT_VARS";

class OdDbWipeoutVariablesImpl : public OdDbObjectImpl {
public:
  OdInt16 m_frame = 1;
};

// The cast is unchecked; it relies on the pseudo-constructor below pairing this class with its own
// data class.
OdDbWipeoutVariablesImpl* varsImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbWipeoutVariablesImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbWipeoutVariables, OdDbObject, &OdDbWipeoutVariables::pseudoConstructor,
                   .dwgVersion = 23, .maintVersion = 0, .proxyFlags = 0,
                   .dxfName = u"WIPEOUTVARIABLES", .appName = kOdDbWipeoutAppName,
                   .customFlags = 128, .className = u"AcDbWipeoutVariables")

void OdDbWipeoutVariables::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbWipeoutVariables, OdDbWipeoutVariablesImpl)

bool OdDbWipeoutVariables::displayFrame() const {
  // A stored 2 answers false here, though frameSetting still returns 2.
  return varsImpl(requireOpenForRead())->m_frame == 1;
}

OdInt16 OdDbWipeoutVariables::frameSetting() const {
  return varsImpl(requireOpenForRead())->m_frame;
}

void OdDbWipeoutVariables::setDisplayFrame(bool show) {
  setFrameSetting(show ? 1 : 0);
}

void OdDbWipeoutVariables::setFrameSetting(OdInt16 setting) {
  requireOpenForWrite();
  varsImpl(m_pImpl)->m_frame = setting;
}

OdDbWipeoutVariablesPtr OdDbWipeoutVariables::openWipeoutVariables(OdDbDatabase* database,
                                                                   OdDb::OpenMode mode) {
  if (!database)
    return OdDbWipeoutVariablesPtr();
  const OdDbObjectId namedId = database->getNamedObjectsDictionaryId();
  OdDbDictionaryPtr named = OdDbDictionary::castChecked(namedId.openObjectOrThrow());
  const OdDbObjectId entryId = named->getEntryId(kWipeoutVarsKey);
  if (!entryId.isNull()) {
    // An existing entry that cannot be opened gives null even for write; no new object replaces
    // it. An entry of another class makes castChecked throw, which the wipeout drawing catches.
    const OdDbObjectPtr entry = entryId.openObjectOrNull(mode);
    return entry.isNull() ? OdDbWipeoutVariablesPtr() : OdDbWipeoutVariables::castChecked(entry);
  }
  if (mode != OdDb::kForWrite)
    return OdDbWipeoutVariablesPtr();
  // The dictionary is opened for write just when an entry has to be added, so lookups leave it
  // open for read.
  named = OdDbDictionary::castChecked(namedId.openObjectOrThrow(OdDb::kForWrite));
  const OdDbWipeoutVariablesPtr variables = OdDbWipeoutVariables::createObject();
  named->setEntry(kWipeoutVarsKey, variables);
  return variables;
}

void OdDbWipeoutVariables::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt16(varsImpl(m_pImpl)->m_frame);
}

OdResult OdDbWipeoutVariables::readDwgFields(OdDbDwgFiler* filer) {
  // The base fields come first, in the order writeDwgFields wrote them; a failure there leaves the
  // setting untouched.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  varsImpl(m_pImpl)->m_frame = filer->readInt16();
  return eOk;
}

void OdDbWipeoutVariables::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbWipeoutVariables"));
  filer->writeInt16(70, varsImpl(m_pImpl)->m_frame);
}

OdResult OdDbWipeoutVariables::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Data without this marker is accepted and keeps the current setting, 1 for a new object.
  if (!filer->atSubclassData(OdString(u"AcDbWipeoutVariables")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    // Groups other than 70 are passed over, and a repeated 70 overwrites the earlier one.
    if (filer->nextItem() == 70)
      varsImpl(m_pImpl)->m_frame = filer->readInt16();
  }
  return eOk;
}
