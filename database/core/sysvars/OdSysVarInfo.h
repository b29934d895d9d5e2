#pragma once
// The system variables by name: one entry per variable in the case-insensitive dictionary
// "ODDB_SYSVARDICT" of the system registry, with the functions that read the variable of a
// database into a new result buffer (its internal form), write it from one, and convert a buffer
// between the internal form and the form callers by name see. "ODDB_SETVARDICT" maps names to
// display formatters (the first function field of an entry); nothing here adds one.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

#include <span>
#include <string_view>

class OdDbDatabase;
class OdResBuf;
class OdRxDictionary;

// A null database gives a null buffer.
using OdSysVarGetFn = OdSmartPtr<OdResBuf> (*)(OdDbDatabase* database);
// A null database does nothing.
using OdSysVarSetFn = void (*)(OdDbDatabase* database, const OdResBuf* value);
// Direction 1 turns the external form into the internal one; any other value the reverse.
using OdSysVarConvertFn = void (*)(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
using OdSysVarFormatFn = OdString (*)(OdDbDatabase* database, const OdResBuf* value);

// One entry; its class query answers OdRxObject's descriptor.
class OdSysVarInfo : public OdRxObject {
public:
  // All three functions null, one reference.
  static OdSmartPtr<OdSysVarInfo> newInstance();

  // The formatter of a "ODDB_SETVARDICT" entry, kept in the place of getFn.
  OdSysVarFormatFn formatFn() const {
    return reinterpret_cast<OdSysVarFormatFn>(reinterpret_cast<void (*)()>(getFn));
  }
  void setFormatFn(OdSysVarFormatFn fn) {
    getFn = reinterpret_cast<OdSysVarGetFn>(reinterpret_cast<void (*)()>(fn));
  }

  OdSysVarGetFn getFn = nullptr;
  OdSysVarSetFn setFn = nullptr;
  OdSysVarConvertFn convertFn = nullptr;
};
using OdSysVarInfoPtr = OdSmartPtr<OdSysVarInfo>;

// Makes both dictionaries, registers them in the system registry and registers every variable:
// the 78 dimension variables (keys upper-cased; DIMADEC then gets the set function that accepts
// -1 to 8), then oddbRegisterSysVars. OdError 254 without a system registry.
void oddbInitSysVarDictionaries();
// Header variables, host-kept variables (keys upper-cased) and the database's own, then
// oddbRegisterExtraSysVars.
void oddbRegisterSysVars();
// The names the per-release header filing adds; a name already present is replaced.
void oddbRegisterExtraSysVars();
// Removes both dictionaries from the system registry; names not there are skipped.
void oddbUninitSysVarDictionaries();

// The system-variable dictionary while the database module runs, else null (not counted).
OdRxDictionary* oddbSysVarDictionary();
// Calls `visit(context, name, asciiName, entry)` for each variable of the system-variable
// dictionary in key order, as its key-order iterator walks them but without an iterator; nothing
// without the dictionary. `asciiName` is the name as ASCII text where it is known without a
// conversion (the table's variables), else empty with a null data pointer. The dictionary is
// locked meanwhile; a variable added by `visit` is not visited.
void oddbVisitSysVarsInKeyOrder(void (*visit)(void* context, const OdString& name,
                                              std::string_view asciiName,
                                              const OdSysVarInfo* entry),
                                void* context);
// Inserts a new entry under the key (replacing an entry of that name).
void oddbRegisterSysVar(const OdString& key, OdSysVarGetFn getFn, OdSysVarSetFn setFn,
                        OdSysVarConvertFn convertFn);

// A variable of a table in static storage: the dictionary shares its key's text and keeps its
// entry instead of a new one; an ASCII key's hash is computed at compile time.
struct OdSysVarStaticRow {
  constexpr OdSysVarStaticRow(const OdChar* name, OdSysVarGetFn get, OdSysVarSetFn set,
                              OdSysVarConvertFn convert) noexcept
      : key(name), getFn(get), setFn(set), convertFn(convert),
        keyHashed(odrxAsciiHashNoCase(name, keyHash)) {}
  OdSharedLiteral key;
  OdSysVarGetFn getFn;
  OdSysVarSetFn setFn;
  OdSysVarConvertFn convertFn;
  OdUInt32 keyHash = 0;
  bool keyHashed;
  OdStaticRxObject<OdSysVarInfo> entry;
};
// oddbRegisterSysVar of each row in turn, under one lock; each row's entry gets the row's
// functions first.
void oddbRegisterSysVarRows(std::span<OdSysVarStaticRow> rows);

// The value `entry`'s get function gives, put into `value` (a buffer of no value) without a new
// buffer; OdError as the get function throws it. False, with `value` untouched, for a null
// database and an entry whose value only its get function makes (a variable registered later
// by name, CANNOSCALE, an entry whose get function was replaced).
bool oddbSysVarFillValue(const OdSysVarInfo* entry, OdDbDatabase* database, OdResBuf& value);

// The display text of a variable as the expression service reads it: the value in its external
// form, a string as it stands, anything else through the name's formatter of "ODDB_SETVARDICT"
// or oddbFormatResBuf. False, with `text` untouched, for an unknown name or a null value.
bool oddbSysVarDisplayText(OdDbDatabase* database, const OdString& name, OdString& text);

// CANNOSCALE by name: the current annotation scale's name (5005) after the scale list is
// brought in; set from a string naming a scale of the list (OdError_InvalidSysvarValue for
// "CANNOSCALE" otherwise).
OdSmartPtr<OdResBuf> sysVarGet_CANNOSCALE(OdDbDatabase* database);
void sysVarSet_CANNOSCALE(OdDbDatabase* database, const OdResBuf* value);

// CETRANSPARENCY as text: "ByLayer", "ByBlock", the percentage of transparency for a value by
// alpha, else "" (group code 5005).
void oddbTransparencyToResBuf(OdUInt32 transparency, OdResBuf* value);
// The reverse, from a 5005 buffer (other codes OdError 68): blanks around it and case do not
// matter; OdError 5 for an empty text, 145 for a non-digit or a number above 90.
OdUInt32 oddbTransparencyFromResBuf(const OdResBuf* value);
