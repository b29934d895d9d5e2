/*
 * Implements a named scale, the ratio of paper units to drawing units, together with its filing
 * and its cloning into another dictionary. The fields sit in an implementation class local to this
 * code; getters pass the read gate and setters the write gate, while the filing functions reach
 * the fields directly. During cloning, appendToOwner has makeUniqueName compare the name with the
 * scales already in the dictionary. The clone is then either mapped to an existing scale with
 * equal units or entered under a name not yet taken.
 */
#include "database/core/contexts/OdDbScale.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

class OdDbScaleImpl : public OdDbObjectImpl {
public:
  OdString m_name;
  // Both units start at 1.0, so a new scale has the factor 1.
  double m_paperUnits = 1.0;
  double m_drawingUnits = 1.0;
  // Stored as set and never computed from the units, so changing the units does not update it.
  bool m_unitScale = false;
  bool m_temporary = false;
};

OdDbScaleImpl* scaleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbScaleImpl*>(impl);
}

// The drawing units below which a ratio has no value.
constexpr double kZeroUnits = 1e-10;
// The largest difference of units between scales that count as the same.
constexpr double kEquivalentUnits = 1e-10;

const OdChar kSubclass[] = u"AcDbScale";
const OdChar kXrefSuffix[] = u"_XREF";

bool endsWithXrefSuffix(const OdString& name) {
  // This is the length of kXrefSuffix and must change with it. The length test comes first, so a
  // shorter name is never cut.
  const int suffixLength = 5;
  return name.length() >= suffixLength && name.rightPart(suffixLength) == OdString(kXrefSuffix);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbScale, OdDbObject, &OdDbScale::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 0x481, .dxfName = u"SCALE",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80, .className = u"AcDbScale")

void OdDbScale::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbScale, OdDbScaleImpl)

OdString OdDbScale::scaleName() const {
  return scaleImpl(requireOpenForRead())->m_name;
}

double OdDbScale::paperUnits() const {
  return scaleImpl(requireOpenForRead())->m_paperUnits;
}

double OdDbScale::drawingUnits() const {
  return scaleImpl(requireOpenForRead())->m_drawingUnits;
}

double OdDbScale::scale() const {
  const OdDbScaleImpl* impl = scaleImpl(requireOpenForRead());
  // Avoids dividing by zero or nearly zero: such a scale reports 0.0, which callers have to
  // expect. Otherwise 1 paper unit to 50 drawing units gives 0.02.
  if (std::fabs(impl->m_drawingUnits) <= kZeroUnits)
    return 0.0;
  return impl->m_paperUnits / impl->m_drawingUnits;
}

bool OdDbScale::isUnitScale() const {
  return scaleImpl(requireOpenForRead())->m_unitScale;
}

bool OdDbScale::isTemporary() const {
  return scaleImpl(requireOpenForRead())->m_temporary;
}

void OdDbScale::setScaleName(const OdString& name) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_name = name;
}

void OdDbScale::setPaperUnits(double units) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_paperUnits = units;
}

void OdDbScale::setDrawingUnits(double units) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_drawingUnits = units;
}

void OdDbScale::setIsUnitScale(bool unitScale) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_unitScale = unitScale;
}

void OdDbScale::setIsTemporary(bool temporary) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_temporary = temporary;
}

void OdDbScale::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  // This is the position from which readDwgFields takes the temporary flag, true only for 1, so
  // the flag does not survive being written and read back.
  filer->writeInt16(0);
  filer->writeString(impl->m_name);
  filer->writeDouble(impl->m_paperUnits);
  filer->writeDouble(impl->m_drawingUnits);
  filer->writeBool(impl->m_unitScale);
}

OdResult OdDbScale::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  // The reads follow the order of writeDwgFields exactly, as DWG fields carry no tags to tell them
  // apart.
  impl->m_temporary = filer->readInt16() == 1;
  impl->m_name = filer->readString();
  impl->m_paperUnits = filer->readDouble();
  impl->m_drawingUnits = filer->readDouble();
  impl->m_unitScale = filer->readBool();
  return eOk;
}

void OdDbScale::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeInt16(70, 0);
  filer->writeString(300, impl->m_name);
  filer->writeDouble(140, impl->m_paperUnits);
  filer->writeDouble(141, impl->m_drawingUnits);
  filer->writeBool(290, impl->m_unitScale);
}

OdResult OdDbScale::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      // The value is read and dropped, so unlike the DWG reader this one leaves the temporary flag
      // as it was.
      filer->readInt16();
      break;
    case 140:
      impl->m_paperUnits = filer->readDouble();
      break;
    case 141:
      impl->m_drawingUnits = filer->readDouble();
      break;
    case 290:
      impl->m_unitScale = filer->readBool();
      break;
    case 300:
      filer->readString(impl->m_name);
      break;
    default:
      break;
    }
  }
  return eOk;
}

// Returns whether the name was taken, and gives a name no entry has. With "A" and "A(2)" present,
// "A" clashes and becomes "A(2)", which clashes too and becomes "A(3)"; the third pass finds no
// match and ends the search. The equivalent id is the first clashing entry whose units equal those
// of the scale, and stays null if there is none.
bool OdDbScale::makeUniqueName(const OdString& name, const OdDbDictionary* dictionary,
                               const OdDbScale* scale, OdString& uniqueName,
                               OdDbObjectId& equivalentId) {
  uniqueName = name;
  equivalentId = OdDbObjectId();
  bool clash = false;
  int counter = 2;
  for (bool restart = true; restart;) {
    restart = false;
    for (OdDbDictionaryIteratorPtr entry = dictionary->newEntryIterator(); !entry->atEnd();
         entry->advance()) {
      const OdDbObjectPtr object = entry->openObjectInMode(OdDb::kForRead);
      // Each entry is expected to be a scale; the checked cast raises an error for an object of
      // another kind.
      const OdDbScalePtr other = OdDbScale::castChecked(object.get());
      // Compares the scale's own name, not its dictionary key, because scales are entered under
      // anonymous keys.
      if (other->scaleName() != uniqueName)
        continue;
      clash = true;
      // Built from the original name each time, so the counters do not pile up as in "A(2)(3)".
      uniqueName = OdString().formatPrintf(u"%ls(%d)", name, counter);
      ++counter;
      if (equivalentId.isNull() &&
          std::fabs(other->drawingUnits() - scale->drawingUnits()) <= kEquivalentUnits &&
          std::fabs(other->paperUnits() - scale->paperUnits()) <= kEquivalentUnits)
        equivalentId = entry->entryId();
      // The search starts over because an entry already passed may hold the new name. It ends
      // because the counter grows while the dictionary holds a finite number of entries.
      restart = true;
      break;
    }
  }
  return clash;
}

void OdDbScale::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) {
  // The owner is checked before anything is changed, so a wrong owner leaves the scale untouched.
  const OdDbDictionaryPtr owner = OdDbDictionary::cast(ownerObject);
  if (owner.isNull())
    throw OdError(eInvalidOwnerObject);
  removePersistentReactor(m_pImpl->ownerId());

  const OdString name = scaleName();
  OdString uniqueName;
  OdDbObjectId equivalentId;
  bool clash = makeUniqueName(name, owner.get(), this, uniqueName, equivalentId);
  const OdInt32 cloneContext = idMap.cloneContext();
  if (!clash || (equivalentId.isNull() && !idMap.xrefBlockId().isNull() &&
                 (cloneContext & 0xE) == 0 && !endsWithXrefSuffix(name))) {
    OdString suffixed = name;
    suffixed += kXrefSuffix;
    clash = makeUniqueName(suffixed, owner.get(), this, uniqueName, equivalentId);
  }

  const OdDbObjectId ownerId = owner->objectId();
  if (clash && !equivalentId.isNull()) {
    // References to the cloned scale will resolve to the scale already present, so this branch
    // returns without renaming the clone or entering it in the dictionary.
    idPair.setValue(equivalentId);
    if (idMap.duplicateRecordPolicy() == OdDb::kDrcReplace) {
      swapIdWith(equivalentId, /*swapXData=*/false, /*swapExtDict=*/false);
      const OdDbObjectPtr replaced = equivalentId.openObjectOrNull(OdDb::kForWrite);
      if (!replaced.isNull() && replaced.get() != this)
        replaced->removePersistentReactor(ownerId);
      addPersistentReactor(ownerId);
    } else if (OdDbDatabase* destination = idMap.destinationDatabase()) {
      // Without replacement the existing scale stays as it is, and the clone is given the
      // destination database itself as owner instead of the dictionary.
      setOwnerId(OdDbObjectImpl::getImpl(destination)->m_id);
    }
    return;
  }
  // Renamed only when needed, and before the entry is made, so the scale enters the dictionary
  // with its final name.
  if (uniqueName != name)
    setScaleName(uniqueName);
  // The asterisk key asks the dictionary for an anonymous name, so the key does not tell the
  // scale's name.
  owner->setEntry(OdString(u"*A"), this);
}
