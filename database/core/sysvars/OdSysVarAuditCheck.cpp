/*
 * Audits stored system variable values and repairs them on request. A check tests the copy taken
 * at construction and, when it is bad, usually goes through report(), which counts and prints the
 * problem and in fix mode writes m_fixValue to the original place. Scalar checks use the repair
 * value the caller supplied, while reference checks put their own into m_fixValue before
 * reporting. Most reference checks run validators that throw and turn an OdError into an audit
 * finding. Colors take a separate path, with the repair made by oddbAuditColor.
 */
#include "database/core/sysvars/OdSysVarAuditCheck.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbColorAudit.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <functional>

namespace {

OdDbHostAppServices* servicesOf(OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

} // namespace

// Both place and fixValue are dereferenced at once, so neither may be null. Their values are
// copied, but the place pointer is kept for the repair and must stay valid as long as the checker
// is used.
template <class T>
OdSysVarAuditCheck<T>::OdSysVarAuditCheck(OdDbDatabase* database, const OdChar* name, T* place,
                                          const T* fixValue, OdAuditInfo* auditInfo,
                                          const OdDbObject* owner)
    : m_name(name), m_pDatabase(database), m_value(*place), m_pAuditInfo(auditInfo),
      m_pPlace(place), m_fixValue(*fixValue) {
  OdDbHostAppServices* services = servicesOf(database);
  // A variable stored in an object is reported under that object's label. Without an owner it is
  // reported under the database header, with a different message for the variable itself.
  if (owner) {
    m_ownerLabel = oddbFormatObject(owner);
    m_variableLabel = oddbFormatMessage(services, eCode_526, m_name);
  } else {
    m_ownerLabel = oddbFormatMessage(services, eDatabaseHeader);
    m_variableLabel = oddbFormatMessage(services, eSystemVariable, m_name);
  }
}

// The error is counted and printed in either mode, but counted as fixed only when the repair is
// written. m_value keeps the old value, so another check on the same checker still judges what was
// there at construction.
template <class T>
void OdSysVarAuditCheck<T>::report(const OdString& complaint, const OdString& repair) {
  m_pAuditInfo->addErrorsFound(1);
  m_pAuditInfo->printError(m_ownerLabel, m_variableLabel, complaint, repair);
  if (m_pAuditInfo->isFixMode()) {
    m_pAuditInfo->addErrorsFixed(1);
    *m_pPlace = m_fixValue;
  }
}

// Both ends belong to the range: with 0 and 4, the value 4 passes and 5 is reported. The limits
// are converted to OdInt32 for the message, so this general form suits integer types, and double
// has its own version below.
template <class T>
void OdSysVarAuditCheck<T>::checkRange(T low, T high) {
  if (low <= m_value && m_value <= high)
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot_492, OdInt32(low), OdInt32(high)),
         oddbFormatMessage(services, eSetTo_503, OdInt32(m_fixValue)));
}

template <>
void OdSysVarAuditCheck<double>::checkRange(double low, double high) {
  // Written as two negated comparisons so that NaN passes, since every ordering comparison with
  // NaN is false. The form used for integers would report it.
  if (!(m_value < low) && !(m_value > high))
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot_493, low, high),
         oddbFormatMessage(services, eSetTo, m_fixValue));
}

template <>
void OdSysVarAuditCheck<double>::checkNotNegative() {
  // Zero, negative zero and NaN all pass here.
  if (!(m_value < 0.0))
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot0_489), oddbFormatMessage(services, eSetTo, m_fixValue));
}

template <>
void OdSysVarAuditCheck<double>::checkPositive() {
  // NaN is let through explicitly, because it would fail the test for being above zero. Zero
  // itself is reported.
  if (m_value > 0.0 || std::isnan(m_value))
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot0), oddbFormatMessage(services, eSetTo, m_fixValue));
}

template <>
void OdSysVarAuditCheck<OdUInt8>::checkFlag() {
  if (m_value == 0 || m_value == 1)
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  // The repair text follows the replacement value: zero is announced as false, anything else as
  // true.
  report(oddbFormatMessage(services, eInvalid),
         oddbFormatMessage(services, m_fixValue == 0 ? eSetToFalse : eSetToTrue));
}

template <>
void OdSysVarAuditCheck<OdInt16>::checkPointMode() {
  // The bits 0x20 and 0x40 may be combined freely with a base mode of 0 to 4, so they are cleared
  // before the test. For example 0x62 leaves 2 and passes, while 0x25 leaves 5 and is reported. A
  // negative value is sign-extended first and becomes a huge unsigned number, so it is reported
  // too.
  const auto mode = static_cast<OdUInt32>(static_cast<OdInt32>(m_value)) & ~OdUInt32(0x60);
  if (mode <= 4)
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eInvalid),
         oddbFormatMessage(services, eSetTo_503, OdInt32(m_fixValue)));
}

template <>
void OdSysVarAuditCheck<OdInt32>::checkLineWeight() {
  // Reuses the validator for line weights, so the audit accepts the same values it does. Only a
  // refused value counts as a finding; any other exception passes on to the caller.
  try {
    OdSysVarValueCheck<OdDb::LineWeight>(m_name.wideChars(), m_pDatabase,
                                         static_cast<OdDb::LineWeight>(m_value))
        .validate();
    return;
  } catch (const OdError_InvalidSysvarValue&) {
  }
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eInvalid),
         oddbFormatMessage(services, eSetTo_503, OdInt32(m_fixValue)));
}

template <>
void OdSysVarAuditCheck<OdCmColor>::checkColor() {
  // The color audit may alter its argument, so it gets a copy and the stored color stays untouched
  // outside fix mode.
  OdCmColor color = m_value;
  if (oddbAuditColor(color, m_pAuditInfo, servicesOf(m_pDatabase)))
    return;
  // This path does not use report(): it prints only the labels, adds nothing to the counts itself,
  // and writes the color as oddbAuditColor left it instead of m_fixValue.
  m_pAuditInfo->printError(m_ownerLabel, m_variableLabel, OdString(), OdString());
  if (m_pAuditInfo->isFixMode())
    *m_pPlace = color;
}

// --- references ---

namespace {

using IdCheck = OdSysVarAuditCheck<OdDbObjectId>;

// The database a reference is checked in: the record's, else the id's.
OdDbDatabase* databaseFor(OdDbDatabase* database, const OdDbObjectId& id) {
  return database ? database : id.database();
}

// Supplies the expected class for the error object; the acceptance test itself works from the
// name.
OdRxClass* classNamed(const OdChar* className) {
  return static_cast<OdRxClass*>(odrxGetClassDictionary()->getByKey(OdString(className)).get());
}

// Opens the id for read and requires the class, or a proxy standing for it;
// OdError_NotThatKindOfClass otherwise.
void requireClass(const OdDbObjectId& id, OdRxClass* objectClass) {
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
  // A null class accepts nothing, so a class that is not registered makes the check fail instead
  // of letting any object through.
  if (!objectClass || !oddbIsKindOrProxyOf(object.get(), objectClass))
    throw OdError_NotThatKindOfClass(object->getRxClass(), objectClass);
}

// The same for the class registered under the DXF class name; a proxy of a class of that name
// passes also while the class is not registered.
void requireClass(const OdDbObjectId& id, const OdChar* className) {
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
  if (!oddbIsKindOrProxyOf(object.get(), OdString(className)))
    throw OdError_NotThatKindOfClass(object->getRxClass(), classNamed(className));
}

// Runs the validation; true when it passed without an OdError.
bool passes(const std::function<void()>& validate) {
  // Failing to open an object, a wrong class and a refused value all come out as false, so callers
  // lose the reason and report a general "invalid" text. Exceptions that are not an OdError pass
  // through.
  try {
    validate();
    return true;
  } catch (const OdError&) {
    return false;
  }
}

} // namespace

template <>
void IdCheck::checkTextStyleId(bool allowNull) {
  if (allowNull && m_value.isNull())
    return;
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  OdDbHostAppServices* services = servicesOf(database);
  // Stays empty while the style is acceptable; any text in it is what triggers the report further
  // down.
  OdString complaint;
  try {
    // A failed open or an object of another class lands in the outer handler, where the error's
    // own description becomes the complaint.
    const OdDbObjectPtr object = m_value.openObjectOrThrow(OdDb::kForRead);
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(object.get());
    if (style.isNull())
      throw OdError_NotThatKindOfClass(object->getRxClass(),
                                       OdDbTextStyleTableRecord::classDescriptor());
    // A shape-file style joins the table's entries without a name of its own, so the table's
    // member check does not know it.
    if (OdDbSymbolTableRecordImpl::getImpl(style.get())->getFlags() & 1) {
      complaint = oddbFormatMessage(services, eIsShapeFile);
    } else {
      // The inner handler takes only the refusal of the value, which here means the style is not
      // in the table. Other errors go on to the outer handler and keep their own wording.
      try {
        oddbCheckTextStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value), allowNull);
      } catch (const OdError_InvalidSysvarValue&) {
        complaint = oddbFormatMessage(services, eIsNotInTable);
      }
    }
  } catch (const OdError& error) {
    complaint = error.description();
  }
  if (complaint.isEmpty())
    return;
  // The lookup is needed only in fix mode, since report() writes nothing otherwise. Without a
  // database the replacement given to the constructor stays in place.
  if (m_pAuditInfo->isFixMode() && database)
    m_fixValue = oddbSymbolTableGetAt(database->getTextStyleTableId(), OdString(u"Standard"));
  report(complaint, OdString(u"Standard"));
}

template <>
void IdCheck::checkLayerId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  // Two conditions must hold: the validator accepts the id for this database, and the object opens
  // as a layer record or a proxy for one. The repair is layer "0", fetched only when it will be
  // written.
  if (passes([&] {
        oddbCheckLayerId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
        requireClass(m_value, OdDbLayerTableRecord::classDescriptor());
      }))
    return;
  if (m_pAuditInfo->isFixMode() && database)
    m_fixValue = database->getLayerZeroId();
  report(oddbFormatMessage(servicesOf(database), eInvalid), OdString(u"0"));
}

template <>
void IdCheck::checkLinetypeId(bool allowNull) {
  if (allowNull && m_value.isNull())
    return;
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  if (passes([&] {
        // A null id gets this far only when null is not allowed, so it is turned into a failure
        // here, whatever the validator below makes of a null id.
        if (m_value.isNull())
          throw OdError(eNullObjectId);
        oddbCheckLinetypeId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
        requireClass(m_value, OdDbLinetypeTableRecord::classDescriptor());
      }))
    return;
  if (m_pAuditInfo->isFixMode() && database)
    m_fixValue = database->getLinetypeByLayerId();
  report(oddbFormatMessage(servicesOf(database), eInvalid), OdString(u"ByLayer"));
}

template <>
void IdCheck::checkDimStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  if (passes([&] {
        oddbCheckDimStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
        requireClass(m_value, OdDbDimStyleTableRecord::classDescriptor());
      }))
    return;
  // A database with nonzero MEASUREMENT falls back to "ISO-25"; a zero value or no database gives
  // "Standard". The same name serves the lookup and the message, so the two agree.
  const OdString name(database && database->getMEASUREMENT() != 0 ? u"ISO-25" : u"Standard");
  if (m_pAuditInfo->isFixMode() && database)
    m_fixValue = oddbSymbolTableGetAt(database->getDimStyleTableId(), name);
  report(oddbFormatMessage(servicesOf(database), eInvalid), name);
}

template <>
void IdCheck::checkMLineStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  if (passes([&] {
        oddbCheckMLineStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
        requireClass(m_value, u"AcDbMlineStyle");
      }))
    return;
  // This repair may add a style to the drawing, so it is confined to fix mode and a plain audit
  // leaves the dictionary unchanged.
  if (m_pAuditInfo->isFixMode() && database) {
    // Starting from the null id means the reference is cleared if the style dictionary cannot be
    // opened.
    m_fixValue = OdDbObjectId();
    const OdDbObjectPtr object =
        database->getMLineStyleDictionaryId(true).openObjectOrNull(OdDb::kForRead);
    if (const OdDbDictionaryPtr styles = OdDbDictionary::cast(object.get()); !styles.isNull()) {
      const OdString standard(u"Standard");
      m_fixValue = styles->getEntryId(standard);
      // An existing "Standard" entry is reused, and a new style is built only when the dictionary
      // has none.
      if (m_fixValue.isNull()) {
        // The dictionary was opened for read, so it must be upgraded before setEntry can change
        // it.
        styles->upgradeToWrite();
        const OdDbMlineStyleBasePtr style = OdDbMlineStyleBase::createObject();
        style->setName(standard);
        const OdCmColor byLayer;
        // The new style has two lines, half a unit to either side of the middle and so one unit
        // apart, both with the ByLayer linetype.
        style->addElement(0.5, byLayer, database->getLinetypeByLayerId());
        style->addElement(-0.5, byLayer, database->getLinetypeByLayerId());
        // The replacement id is the one setEntry returns once the style has been stored under its
        // name.
        m_fixValue = styles->setEntry(standard, style.get());
      }
    }
  }
  report(oddbFormatMessage(servicesOf(database), eInvalid), OdString(u"Standard"));
}

namespace {

// A reference whose null id passes and whose repair is the null id.
void checkNullable(IdCheck& check, OdDbDatabase* database, const OdDbObjectId& value,
                   const std::function<void()>& validate) {
  // The null test comes first, so the validator never sees a null id.
  if (value.isNull() || passes(validate))
    return;
  OdDbHostAppServices* services = servicesOf(databaseFor(database, value));
  check.report(oddbFormatMessage(services, eInvalid), oddbFormatMessage(services, eSetToNull));
}

} // namespace

template <>
void IdCheck::checkUcsId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  // checkNullable() announces a reset to null but leaves m_fixValue alone, so the null id must be
  // set before the call for report() to write it. The checks below follow the same order.
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckUcsId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
    requireClass(m_value, OdDbUCSTableRecord::classDescriptor());
  });
}

template <>
void IdCheck::checkTableStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckTableStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
    // The class is given by name, so a proxy can stand for the style even while its class is not
    // registered.
    requireClass(m_value, u"AcDbTableStyle");
  });
}

template <>
void IdCheck::checkMLeaderStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckMLeaderStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
    requireClass(m_value, u"AcDbMLeaderStyle");
  });
}

template <>
void IdCheck::checkDetailViewStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    // Relies on the validator alone, with no separate class test; the section view check below
    // does the same.
    oddbCheckDetailViewStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
  });
}

template <>
void IdCheck::checkSectionViewStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckSectionViewStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
  });
}

template <>
void IdCheck::checkVisualStyleId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckVisualStyleId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
    requireClass(m_value, u"AcDbVisualStyle");
  });
}

template <>
void IdCheck::checkMaterialId() {
  OdDbDatabase* database = databaseFor(m_pDatabase, m_value);
  m_fixValue = OdDbObjectId();
  checkNullable(*this, database, m_value, [&] {
    oddbCheckMaterialId(OdSysVarIdCheck(m_name.wideChars(), database, m_value));
    requireClass(m_value, u"AcDbMaterial");
  });
}

// The general member bodies are defined in this source file, so other files can link only against
// the types instantiated from here on. The specialized checks above must come before these lines,
// or the general versions would be instantiated in their place.
template class OdSysVarAuditCheck<OdInt8>;
template class OdSysVarAuditCheck<OdUInt8>;
template class OdSysVarAuditCheck<OdInt16>;
template class OdSysVarAuditCheck<OdUInt16>;
template class OdSysVarAuditCheck<OdInt32>;
template class OdSysVarAuditCheck<double>;
// Ids get only the constructor and report(): instantiating the whole class would pull in the
// general checkRange(), which needs ordering and a conversion to OdInt32. The specialized id
// checks are full definitions already.
template OdSysVarAuditCheck<OdDbObjectId>::OdSysVarAuditCheck(OdDbDatabase*, const OdChar*,
                                                              OdDbObjectId*, const OdDbObjectId*,
                                                              OdAuditInfo*, const OdDbObject*);
template void OdSysVarAuditCheck<OdDbObjectId>::report(const OdString&, const OdString&);
// Only the constructor is needed for colors, because checkColor() does not call report().
template OdSysVarAuditCheck<OdCmColor>::OdSysVarAuditCheck(OdDbDatabase*, const OdChar*, OdCmColor*,
                                                           const OdCmColor*, OdAuditInfo*,
                                                           const OdDbObject*);
