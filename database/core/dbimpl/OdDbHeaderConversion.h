#pragma once
// The header data a drawing carries across a save to an older release and the read that
// follows: the round-trip records of the named-objects dictionary ("ACDBHEADERROUNDTRIPXREC",
// "ACAD_2007HEADERVARS_RT"), the header round trip of the releases AC1010 to AC1014, and the
// helpers the conversions share. The recompose set lives on OdDbDatabaseImpl.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbDictionary;
class OdDbDictionaryVar;
class OdDbObject;
class OdGePoint2d;
class OdResBuf;

// Key of the header round-trip dictionary in the named-objects dictionary.
inline constexpr const char16_t* kHeaderRoundTripDictKey = u"ACDBHEADERROUNDTRIPXREC";
inline constexpr const char16_t* k2007HeaderVarsDictKey = u"ACAD_2007HEADERVARS_RT";

// Colour and material records of the round-trip dictionary, for saves older than 2004: the
// entries "COLORDICT" and "MATERIALDICT" hold (340 id) of "ACAD_COLOR" and "ACAD_MATERIAL" while
// those dictionaries exist (neither is made here); the round-trip dictionary is made when one is
// written. Old entries of those names are removed first.
void oddbSaveColorMaterialRecords(OdDbDatabase* database);
// After reading a file up to 2000: a missing "ACAD_COLOR" or "ACAD_MATERIAL" is made again as an
// empty dictionary under the handle its record names, and the record erased; then the round-trip
// dictionary is erased. A null handle, or one that already names an object, gives the new
// dictionary the next free handle. OdError_NotThatKindOfClass when the round-trip entry is no
// dictionary.
void oddbLoadColorMaterialRecords(OdDbDatabase* database);
// Applies the dimension variables of "ACAD_2007HEADERVARS_RT" through their setters (DIMFXL 40,
// DIMFXLON 290, DIMARCSYM 70, DIMJOGANG 40, DIMTFILL 70, DIMTFILLCLR 1004) and removes the entry.
// Entries of another class or group are skipped; so is a colour chunk shorter than 12 bytes. A
// refused value is reported (oddbReportInvalidSysVar) and the next entry follows.
// OdError_NotThatKindOfClass when the entry is no dictionary.
void oddbLoad2007HeaderVariables(OdDbDatabase* database);

// Builds the round-trip dictionary of a save to AC1010..AC1014 from the current header, replacing
// one that is there. Errors pass unchanged.
void oddbWriteHeaderRoundTrip(OdDbDatabase* database);
// After reading a file up to AC1014: puts the variables of the round-trip dictionary back into the
// header and erases each record used. Damaged records give the host warning 70 and end the
// reading (what was applied stays), a dimension pair of the wrong kind warning 311 (only that pair
// is skipped). OdError_NotThatKindOfClass when the entry is no dictionary.
void oddbReadHeaderRoundTrip(OdDbDatabase* database);
// Removes the entry and, when it was an xrecord, gives its items in `chain`: true when the first
// item has the group code (the record is then erased), false when there was no record;
// OdError_InvalidResBuf for an empty record or another first group (the record stays).
bool oddbTakeRoundTripEntry(OdDbDictionary* dictionary, const OdString& name, int groupCode,
                            OdSmartPtr<OdResBuf>& chain);

// The packed lineweight word of the round trip: CELWEIGHT index in bits 0-4, ENDCAPS 5-6,
// JOINSTYLE 7-8, LWDISPLAY off 9, XEDIT off 10, EXTNAMES 11, PSTYLEMODE 13, OLESTARTUP 14.
OdInt32 oddbPackLwEtcUnion(const OdDbDatabase* database);
// The reverse; PSTYLEMODE goes straight into the header, the others through their setters.
void oddbUnpackLwEtcUnion(OdDbDatabase* database, OdInt32 packed);
// The (1000 "DSTYLE")(1002 "{") (1070 code)(value)... (1002 "}") chain of the header dimension
// variables that differ from their defaults for MEASUREMENT; null when none differs.
OdSmartPtr<OdResBuf> oddbHeaderDimStyleData(const OdDbDatabase* database);
// Sets the header dimension variables from such a chain. OdError 2 for a malformed chain; a pair
// whose value does not fit gives the host warning 311.
void oddbApplyHeaderDimStyleData(OdDbDatabase* database, const OdResBuf* chain);

// Conversion helpers.
// A variable that cannot be restored: during a recovering read with audit information, an audit
// line ("Database header", "System Variable "<name>"", "Invalid", "Ignored"), one error found,
// and in fix mode the object erased and one error fixed; otherwise the host is warned with the
// invalid-value message and the object erased. A null object id erases nothing.
void oddbReportInvalidSysVar(OdDbDatabase* database, const OdString& name,
                             const OdDbObjectId& objectId);
// Erases the object when it opens for write; a null or erased id does nothing.
void oddbEraseObjectById(const OdDbObjectId& id);
// The leading signed decimal integer ("12ab" 12, "abc" 0), clamped to 32 bits.
OdInt32 oddbParseDecimal(const OdString& text);
// "%d".
OdString oddbFormatDecimal(OdInt32 value);
// The entry's value (read gate: "Not opened for read" unless open).
void oddbDictionaryVarValue(OdSmartPtr<OdDbDictionaryVar> entry, OdString& value);
// Lowers the object's undo suspension by one, never below zero.
void oddbResumeUndoRecording(const OdSmartPtr<OdDbObject>& object);

// The variable dictionary "AcDbVariableDictionary": header variables without a header slot in
// the release, one OdDbDictionaryVar per variable holding the value as text.
inline constexpr const char16_t* kVariableDictKey = u"AcDbVariableDictionary";

// The variable of that name. `dictionary` is the caller's handle on the variable dictionary: when
// it is null it is filled (made when missing) only with `create`; without `create` and without a
// dictionary the result is null. With `create` a missing variable is made. The entry is opened
// for write with `create`, else for read. An entry of another class (a damaged file's) counts as
// missing: with `create` a new variable, or a new variable dictionary, takes its place.
OdSmartPtr<OdDbDictionaryVar> oddbGetDictionaryVariable(OdDbDatabase* database,
                                                        OdSmartPtr<OdDbDictionary>& dictionary,
                                                        const OdString& name, bool create);
// The variable of that name in the variable dictionary, opened in `mode`; null when the
// dictionary or the variable is missing, except for OdDb::kForWrite, which makes what is missing.
// Entries of another class count as missing.
OdSmartPtr<OdDbDictionaryVar> oddbGetDictionaryVar(OdDbDatabase* database, const OdString& name,
                                                   OdDb::OpenMode mode);
// Writes the value in its text form unless the current one equals it; an absent variable, or one
// whose text does not read in the kind, holds `initial`. Nothing is made when equal.
void oddbSetDictionaryVariable(OdDbDatabase* database, OdSmartPtr<OdDbDictionary>& dictionary,
                               const OdString& name, const OdString& value,
                               const OdString& initial);
void oddbSetDictionaryVariable(OdDbDatabase* database, OdSmartPtr<OdDbDictionary>& dictionary,
                               const OdString& name, bool value, bool initial);
void oddbSetDictionaryVariable(OdDbDatabase* database, OdSmartPtr<OdDbDictionary>& dictionary,
                               const OdString& name, OdInt32 value, OdInt32 initial);
// Refuses a magnitude of 1e100 or more (OdError_InvalidSysvarValue naming the variable).
void oddbSetDictionaryVariable(OdDbDatabase* database, OdSmartPtr<OdDbDictionary>& dictionary,
                               const OdString& name, double value, double initial);
// Equal within the global tolerance.
void oddbSetDictionaryVariable(OdDbDatabase* database, OdSmartPtr<OdDbDictionary>& dictionary,
                               const OdString& name, const OdGePoint2d& value,
                               const OdGePoint2d& initial);

// Text forms of the variable dictionary: "%d", "1"/"0", six decimals, "x;y". The readers give
// false for a text that does not read (an empty text among them; a 2D point needs both parts).
OdString oddbDictVarText(OdInt32 value);
OdString oddbDictVarText(bool value);
OdString oddbDictVarText(double value);
OdString oddbDictVarText(const OdGePoint2d& value);
bool oddbReadDictVar(const OdString& text, OdInt32& value);
bool oddbReadDictVar(const OdString& text, bool& value);
bool oddbReadDictVar(const OdString& text, double& value);
bool oddbReadDictVar(const OdString& text, OdGePoint2d& value);
bool oddbReadDictVar(const OdString& text, OdString& value);
