// Variables of the variable dictionary "AcDbVariableDictionary": look-up, creation, and writing a
// value in its text form unless the stored one equals it.

#include "database/core/dbimpl/OdDbHeaderConversion.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormatDouble.h"

#include <cmath>
#include <type_traits>

namespace {

// Reals must stay below this magnitude; the bound itself is refused.
constexpr double kLargestReal = 1e100;
// The reason a save gives for an entry of another class that a new variable (dictionary) replaced.
constexpr OdChar kReplaced[] = u"a variable of their name takes their place";

template <class T>
bool sameValue(const T& current, const T& value) {
  return current == value;
}
template <>
bool sameValue(const OdString& current, const OdString& value) {
  return current.compare(value) == 0;
}
// Points are compared through isEqualTo instead of ==, so a point it accepts as equal leaves the
// stored text alone.
template <>
bool sameValue(const OdGePoint2d& current, const OdGePoint2d& value) {
  return current.isEqualTo(value);
}

template <class T>
void setVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary, const OdString& name,
                 const T& value, const T& initial) {
  // `initial` stands for the value while no variable exists or its text cannot be read. Setting a
  // missing variable to its initial value therefore creates nothing.
  T current = initial;
  OdDbDictionaryVarPtr variable = oddbGetDictionaryVariable(database, dictionary, name, false);
  if (!variable.isNull()) {
    // Read into a separate copy, so that a failed read cannot disturb `current`.
    T stored = initial;
    if (oddbReadDictVar(variable->value(), stored))
      current = stored;
  }
  // Leaving before anything is opened for write keeps an unchanged variable unmodified. With
  // initial 0 and stored "3", setting 3 stops here, while setting 0 writes "0" and does not remove
  // the entry.
  if (sameValue(current, value))
    return;
  // The look-up without `create` opened the variable for read only, so it needs the upgrade before
  // setValue.
  if (!variable.isNull())
    variable->upgradeToWrite();
  else
    variable = oddbGetDictionaryVariable(database, dictionary, name, true);
  // A string is its own text form; the other types are converted first.
  if constexpr (std::is_same_v<T, OdString>)
    variable->setValue(value);
  else
    variable->setValue(oddbDictVarText(value));
}

} // namespace

OdDbDictionaryVarPtr oddbGetDictionaryVariable(OdDbDatabase* database,
                                               OdDbDictionaryPtr& dictionary, const OdString& name,
                                               bool create) {
  if (dictionary.isNull()) {
    // A null `dictionary` without `create` counts as absent, and the named objects are not
    // searched. Callers who want stored values found must pass the dictionary already open.
    if (!create)
      return OdDbDictionaryVarPtr();
    const OdDbObjectId namedObjectsId = database->getNamedObjectsDictionaryId();
    const OdDbDictionaryPtr namedObjects =
        OdDbDictionary::castChecked(namedObjectsId.openObjectOrThrow());
    // An entry of another class (a damaged file's) is no variable dictionary: a new one takes
    // its place.
    const OdDbObjectPtr entry =
        namedObjects->getEntryId(kVariableDictKey).openObjectOrNull(OdDb::kForWrite);
    // The cast gives null both for a missing entry and for one of another class; `entry` tells the
    // two apart below.
    dictionary = OdDbDictionary::cast(entry);
    if (dictionary.isNull()) {
      if (!entry.isNull())
        oddbNoteNotSaved(entry, OdString(kReplaced));
      dictionary = OdDbDictionary::createObject();
      // The named objects dictionary is opened for write only when an entry must really be placed.
      // `dictionary` is the caller's reference, so later calls reuse the new one.
      const OdDbDictionaryPtr writable =
          OdDbDictionary::castChecked(namedObjectsId.openObjectOrThrow(OdDb::kForWrite));
      writable->setEntry(kVariableDictKey, dictionary);
    }
  }
  // An entry of another class is no variable: none without `create`, else a new one in its
  // place.
  const OdDbObjectPtr entry =
      dictionary->openEntryByName(name, create ? OdDb::kForWrite : OdDb::kForRead);
  OdDbDictionaryVarPtr variable = OdDbDictionaryVar::cast(entry);
  if (variable.isNull() && create) {
    if (!entry.isNull())
      oddbNoteNotSaved(entry, OdString(kReplaced));
    // The caller may have opened the dictionary for read, and adding an entry needs write access.
    dictionary->upgradeToWrite();
    variable = OdDbDictionaryVar::createObject();
    dictionary->setEntry(name, variable);
  }
  return variable;
}

OdDbDictionaryVarPtr oddbGetDictionaryVar(OdDbDatabase* database, const OdString& name,
                                          OdDb::OpenMode mode) {
  // Starts null so that the call below looks up the dictionary itself, creating it if necessary.
  // Only kForWrite can create anything; the other modes return null for whatever is missing or of
  // another class.
  OdDbDictionaryPtr variables;
  if (mode == OdDb::kForWrite)
    return oddbGetDictionaryVariable(database, variables, name, true);
  const OdDbDictionaryPtr namedObjects =
      OdDbDictionary::castChecked(database->getNamedObjectsDictionaryId().openObjectOrThrow());
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(namedObjects->getEntryId(kVariableDictKey).openObjectOrNull());
  if (dictionary.isNull())
    return OdDbDictionaryVarPtr();
  return OdDbDictionaryVar::cast(dictionary->openEntryByName(name, mode));
}

void oddbSetDictionaryVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                               const OdString& name, const OdString& value,
                               const OdString& initial) {
  setVariable(database, dictionary, name, value, initial);
}

void oddbSetDictionaryVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                               const OdString& name, bool value, bool initial) {
  setVariable(database, dictionary, name, value, initial);
}

void oddbSetDictionaryVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                               const OdString& name, OdInt32 value, OdInt32 initial) {
  setVariable(database, dictionary, name, value, initial);
}

void oddbSetDictionaryVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                               const OdString& name, double value, double initial) {
  // Written as a negated "less than" so that NaN, for which every comparison is false, is refused
  // along with infinities and magnitudes from 1e100 up. The throw comes before any look-up, so the
  // dictionary stays untouched.
  if (!(std::fabs(value) < kLargestReal))
    throw OdError_InvalidSysvarValue(name);
  setVariable(database, dictionary, name, value, initial);
}

void oddbSetDictionaryVariable(OdDbDatabase* database, OdDbDictionaryPtr& dictionary,
                               const OdString& name, const OdGePoint2d& value,
                               const OdGePoint2d& initial) {
  setVariable(database, dictionary, name, value, initial);
}

OdString oddbDictVarText(OdInt32 value) {
  return oddbFormatDecimal(value);
}

// Stored as digits because the bool reader goes through the integer one.
OdString oddbDictVarText(bool value) {
  return OdString(value ? u"1" : u"0");
}

OdString oddbDictVarText(double value) {
  return odrxFormatDouble(value, 'f', 6);
}

// The parts are joined by one character, which the point reader steps over without checking which
// it is.
OdString oddbDictVarText(const OdGePoint2d& value) {
  return oddbDictVarText(value.x) + u";" + oddbDictVarText(value.y);
}

// Empty text means no stored value: the result is false and `value` keeps what it had. The double
// reader follows the same rule.
bool oddbReadDictVar(const OdString& text, OdInt32& value) {
  if (text.isEmpty())
    return false;
  value = oddbParseDecimal(text);
  return true;
}

bool oddbReadDictVar(const OdString& text, bool& value) {
  OdInt32 number = 0;
  if (!oddbReadDictVar(text, number))
    return false;
  // Any nonzero number reads as true, so "2" does as well as "1".
  value = number != 0;
  return true;
}

bool oddbReadDictVar(const OdString& text, double& value) {
  if (text.isEmpty())
    return false;
  value = odrxWcsToD(text.wideChars());
  return true;
}

bool oddbReadDictVar(const OdString& text, OdGePoint2d& value) {
  const OdChar* start = text.wideChars();
  const OdChar* end = start;
  const double x = odrxWcsToD(start, &end);
  // Fails when no number was read or when the text ends right after x. The second test also keeps
  // `end + 1` from stepping past the terminator. For "1.5;2", `end` stands on the semicolon and y
  // is read from "2".
  if (end == start || *end == 0)
    return false;
  start = end + 1;
  const double y = odrxWcsToD(start, &end);
  if (end == start)
    return false;
  value.set(x, y);
  return true;
}

bool oddbReadDictVar(const OdString& text, OdString& value) {
  // Unlike the numeric readers, this accepts empty text, since an empty string is a value in its
  // own right.
  value = text;
  return true;
}
