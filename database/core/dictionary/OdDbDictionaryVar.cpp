/*
 * Keeps a system variable as text plus a schema byte and converts on demand. The typed getters
 * parse the text through oddbReadDictVar and the typed setters replace it with oddbDictVarText's
 * output, so the text is the one stored value. Getters pass the read gate and setters the write
 * gate; the two floating setters check their range before that. DWG and DXF filing carry the
 * schema first and the text second, after the fields of the object base.
 */
#include "database/core/dictionary/OdDbDictionaryVar.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// No parsed number is cached here, so a typed read after setValue or after loading always sees the
// current text.
class OdDbDictionaryVarImpl : public OdDbObjectImpl {
public:
  OdUInt8 m_schema = 0;
  OdString m_value;
};

// The cast is unchecked. It holds because the pseudo-constructor below pairs OdDbDictionaryVar
// with this data class.
OdDbDictionaryVarImpl* varImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbDictionaryVarImpl*>(impl);
}

// The bound itself is excluded: 1e100 is refused, 9.9e99 is accepted.
constexpr double kLargestValue = 1e100;

// Throws for a value the variable cannot hold, naming the variable by its key in the variable
// dictionary; OdError 5 for an object in no database.
void refuseValue(const OdDbDictionaryVar* variable) {
  // The database is reached through the object's id, so this has to be settled before the key can
  // be looked up.
  OdDbDatabase* database = variable->objectId().database();
  if (database == nullptr)
    throw OdError(eInvalidInput);
  OdString name;
  const OdDbDictionaryPtr namedObjects =
      OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
  // A dictionary that is absent or does not open leaves the name empty. The value is still
  // refused, just without a name in the error.
  if (!namedObjects.isNull()) {
    const OdDbDictionaryPtr variables = OdDbDictionary::cast(
        namedObjects->getEntryId(OdString(u"AcDbVariableDictionary")).openObjectOrNull());
    if (!variables.isNull())
      name = variables->nameOfEntry(variable->objectId());
  }
  throw OdError_InvalidSysvarValue(name);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDictionaryVar, OdDbObject, &OdDbDictionaryVar::pseudoConstructor,
                   .dwgVersion = 20, .dxfName = u"DICTIONARYVAR", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbDictionaryVar")

void OdDbDictionaryVar::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDictionaryVar, OdDbDictionaryVarImpl)

OdString OdDbDictionaryVar::value() const {
  return varImpl(requireOpenForRead())->m_value;
}

void OdDbDictionaryVar::setValue(const OdString& value) {
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = value;
}

void OdDbDictionaryVar::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeUInt8(varImpl(m_pImpl)->m_schema);
  filer->writeString(varImpl(m_pImpl)->m_value);
}

OdResult OdDbDictionaryVar::readDwgFields(OdDbDwgFiler* filer) {
  // A failed base read returns before the schema and the text are touched.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  varImpl(m_pImpl)->m_schema = filer->readUInt8();
  varImpl(m_pImpl)->m_value = filer->readString();
  return eOk;
}

bool OdDbDictionaryVar::getIntValue(OdInt32& value) const {
  return oddbReadDictVar(varImpl(requireOpenForRead())->m_value, value);
}

bool OdDbDictionaryVar::getBoolValue(bool& value) const {
  // Set first so that an empty text, for which the function returns false, still leaves the caller
  // with a defined value.
  value = false;
  return oddbReadDictVar(varImpl(requireOpenForRead())->m_value, value);
}

bool OdDbDictionaryVar::getDoubleValue(double& value) const {
  return oddbReadDictVar(varImpl(requireOpenForRead())->m_value, value);
}

bool OdDbDictionaryVar::getPoint2dValue(OdGePoint2d& value) const {
  return oddbReadDictVar(varImpl(requireOpenForRead())->m_value, value);
}

void OdDbDictionaryVar::setIntValue(OdInt32 value) {
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = oddbDictVarText(value);
}

void OdDbDictionaryVar::setBoolValue(bool value) {
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = oddbDictVarText(value);
}

void OdDbDictionaryVar::setDoubleValue(double value) {
  // The comparison is negated so that NaN is refused too: fabs(NaN) < 1e100 is false, as it is for
  // infinity.
  if (!(std::fabs(value) < kLargestValue))
    refuseValue(this);
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = oddbDictVarText(value);
}

void OdDbDictionaryVar::setPoint2dValue(const OdGePoint2d& value) {
  // One coordinate out of range refuses the whole point, and the old text stays.
  if (!(std::fabs(value.x) < kLargestValue) || !(std::fabs(value.y) < kLargestValue))
    refuseValue(this);
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = oddbDictVarText(value);
}

void OdDbDictionaryVar::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"DictionaryVariables"));
  filer->writeUInt8(280, varImpl(m_pImpl)->m_schema);
  filer->writeString(1, varImpl(m_pImpl)->m_value);
}

OdResult OdDbDictionaryVar::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Without this subclass section the schema and text keep their values and the read still
  // succeeds.
  if (!filer->atSubclassData(OdString(u"DictionaryVariables")))
    return eOk;
  // The groups may come in any order, and a code other than 1 or 280 is passed over.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(varImpl(m_pImpl)->m_value);
      break;
    case 280:
      varImpl(m_pImpl)->m_schema = filer->readUInt8();
      break;
    default:
      break;
    }
  }
  return eOk;
}
