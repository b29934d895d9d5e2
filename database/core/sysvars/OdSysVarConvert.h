#pragma once
// Conversions of system-variable values between the external form callers by name see (direction
// 0 gives it) and the internal form the get and set functions use (direction 1 gives it). The
// group code changes only after the value was read and tested, so a failing conversion leaves
// the buffer as it was (the colour parse excepted).

#include "runtime/OdTypes.h"

class OdDbDatabase;
class OdDbObjectId;
class OdResBuf;
class OdString;

// 16-bit 0 or 1 (5003) and boolean (290); OdError_InvalidSysvarValue with an empty name and the
// range 0..1 for other values.
void oddbConvertSysVarBool(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// 16-bit 0..255 (5003) and 8-bit (280); the low byte, no sign.
void oddbConvertSysVarByte(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// Upper-case code-page name (5005) and number (5003); an unknown name is 0, a number outside
// 0..45 OdError 5.
void oddbConvertSysVarCodePage(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// Colour text (5005) and colour (5011), through the database's units formatter.
void oddbConvertSysVarColor(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// One-character text (5005) and its code (5003); OdError 5 unless exactly one character.
void oddbConvertSysVarDimSeparator(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// Record name (5005) and id (330) in a symbol table; the empty name (and `specialName`) is the
// null id; an unknown or erased record OdError 5. Direction 0 gives "" for anything but a record.
void oddbConvertSysVarSymbolName(const OdDbObjectId& tableId, OdResBuf* value, OdInt32 direction,
                                 const OdChar* specialName = nullptr);
// Entry name (5005) and id (330) in a dictionary; "" (and `specialName`) is the null id, an
// unknown name OdError 5.
void oddbConvertSysVarDictionaryName(const OdDbObjectId& dictionaryId, OdResBuf* value,
                                     OdInt32 direction, const OdChar* specialName = nullptr);
// Block names: "." is the null id; a leading single "_" is dropped from the name given out.
void oddbConvertSysVarBlockName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarTextStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarLayerName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarLinetypeName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarDimStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// "." is the null id.
void oddbConvertSysVarUcsName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// The dictionaries are made when missing.
void oddbConvertSysVarMaterialName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarVisualStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarTableStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarMLeaderStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
void oddbConvertSysVarDetailViewStyleName(OdDbDatabase* database, OdResBuf* value,
                                          OdInt32 direction);
void oddbConvertSysVarSectionViewStyleName(OdDbDatabase* database, OdResBuf* value,
                                           OdInt32 direction);
// Direction 1: the style of that name in "ACAD_MLINESTYLE" (made when missing), the null id for
// an unknown name. Direction 0: the style's own name; the id must open as a multiline style.
void oddbConvertSysVarMlineStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
// Leaves the buffer as it is (CETRANSPARENCY).
void oddbConvertSysVarNothing(OdDbDatabase* database, OdResBuf* value, OdInt32 direction);
