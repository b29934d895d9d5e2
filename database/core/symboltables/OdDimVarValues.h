#pragma once
// Dimension-variable values outside their block: the legacy DIMFIT and DIMUNIT tables, result
// buffers in the forms the block exchanges, the typed readers, the DSTYLE override list that
// dimensions and leaders keep in their "ACAD" extended data, the arrowhead block look-up, and
// the defaults by measurement system.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"

class OdCmColor;
class OdDbDatabase;
class OdDbObject;
class OdResBuf;
class OdString;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// Legacy values. Inputs are compared unsigned, so a negative one counts as out of range.
// DIMATFIT + 4 * DIMTMOVE into 0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5; 3 when either is out of range.
int oddbDimfitFromAtfitTmove(int dimatfit, int dimtmove);
// DIMFIT 0..5 to 0, 1, 2, 3, 3, 3 and 0, 0, 0, 0, 1, 2; else 3 and 0.
int oddbDimatfitFromDimfit(int dimfit);
int oddbDimtmoveFromDimfit(int dimfit);
// DIMLUNIT 1..6 with DIMFRAC 0 or 1: 1, 2, 3, 4, 5, 8; with DIMFRAC 2: 1, 2, 3, 6, 7, 8; else 2.
int oddbDimunitFromLunitFrac(int dimlunit, int dimfrac);
// DIMUNIT 1..8 to 1, 2, 3, 4, 5, 4, 5, 6 and 0, 0, 0, 0, 0, 2, 2, 0; else 2 and 2.
int oddbDimlunitFromDimunit(int dimunit);
int oddbDimfracFromDimunit(int dimunit);

// Group-code sets of the value fillers, one code per value type: string, handle, real, 16-bit
// integer, 32-bit integer.
extern const OdInt32 kDimVarXDataCodes[5]; // 1000, 1005, 1040, 1070, 1090
extern const OdInt32 kDimVarDxfCodes[5];   // 1, 340, 40, 70, 90

// Value to result buffer: sets the buffer's group code from the set, then the value. A flag as 1
// or 0, a byte as 0..255, a colour as its colour index (names and true-colour bytes are lost).
void dimVarToResBuf(bool value, OdResBuf* buffer, const OdInt32* groupCodes);
void dimVarToResBuf(OdUInt8 value, OdResBuf* buffer, const OdInt32* groupCodes);
void dimVarToResBuf(OdInt16 value, OdResBuf* buffer, const OdInt32* groupCodes);
void dimVarToResBuf(double value, OdResBuf* buffer, const OdInt32* groupCodes);
void dimVarToResBuf(const OdDbObjectId& value, OdResBuf* buffer, const OdInt32* groupCodes);
void dimVarToResBuf(const OdCmColor& value, OdResBuf* buffer, const OdInt32* groupCodes);

// A copy of a 5011 buffer's colour; from a 16-bit buffer the colour of that index (below 0 or
// above 257 counts as 0, by block). Any other buffer: a plain OdError 68, not
// OdError_InvalidResBuf.
OdCmColor oddbColorFromResBuf(const OdResBuf* value);
// The arrowhead block named by the buffer's string (oddbFindOrCreateArrowBlock).
OdDbObjectId oddbArrowIdFromResBuf(const OdResBuf* value, OdDbDatabase* database);

// Arrowhead blocks. Dimension variables and older files name arrowheads by block: "" and "."
// stand for the default arrowhead, which has no block; the 19 standard arrowheads ("_Closed",
// "_Dot" ...) are blocks a drawing makes the first time a name needs them.
//
// The block of the name, letter case ignored, erased blocks skipped: that of the name itself,
// else of "_" and the name when it does not start with "_"; null when neither exists and for ""
// and ".". OdError 122 without a database. Nothing is created.
OdDbObjectId oddbFindArrowBlock(const OdString& name, OdDbDatabase* database);
// oddbFindArrowBlock, else the standard block of the name made through the builder below (null
// for a name that is no standard one, and while no builder is installed). A block made while the
// drawing was last saved as R13 or older gets the save conversion of that release.
OdDbObjectId oddbFindOrCreateArrowBlock(const OdString& name, OdDbDatabase* database);
// The name older formats carry for an arrowhead block: the block's name with one leading "_"
// removed; empty for the null id and for an object that is no block.
OdString oddbArrowBlockDxfName(const OdDbObjectId& blockId);
// The standard block name a name stands for, letter case ignored, with or without its leading
// "_" ("closed" gives "_Closed"); empty for any other name.
OdString oddbStandardArrowBlockName(const OdString& name);
// Whether the name, letter case ignored and with or without its "_", is one of the six
// arrowheads that stand apart from the trimmed ones: "_None", "_Oblique", "_ArchTick",
// "_DotSmall", "_Integral", "_Small".
bool oddbIsUntrimmedArrowName(const OdString& name);
// The builder of the standard arrowhead blocks: makes the block of a standard name in the
// drawing and returns its id (null for any other name). The entities' module installs it while
// the database module runs (null removes it).
using OdDbStandardArrowBlockBuilder = OdDbObjectId (*)(const OdString& name,
                                                       OdDbDatabase* database);
void oddbSetStandardArrowBlockBuilder(OdDbStandardArrowBlockBuilder builder);

// Typed readers: each reads the buffer it takes over, stores the value and returns true; on
// OdError_InvalidResBuf it leaves the place as it was and returns false. Other errors pass.
bool oddbResBufToInt16(OdInt16& place, OdResBufPtr value);
bool oddbResBufToBool(bool& place, OdResBufPtr value);
bool oddbResBufToInt8(OdUInt8& place, OdResBufPtr value);
bool oddbResBufToDouble(double& place, OdResBufPtr value);
bool oddbResBufToString(OdString& place, OdResBufPtr value);
bool oddbResBufToColor(OdCmColor& place, OdResBufPtr value);
bool oddbResBufToObjectId(OdDbObjectId& place, OdResBufPtr value, OdDbDatabase* database);
bool oddbResBufToLineWeight(OdInt32& place, OdResBufPtr value);

// The DSTYLE list: a 1000 "DSTYLE", a 1002 "{", pairs of a 1070 group code and its value, and a
// closing 1002 "}".
// The first 1002 "{" from `chain` on (any open brace, not only DSTYLE's); null when none.
OdResBufPtr oddbFindXDataOpenBrace(OdResBuf* chain);
// The value buffer of the pair for the code after the brace; null when there is none, or when
// the list breaks off (a buffer that is not 1070 where a code is expected ends it).
OdResBufPtr oddbFindDimVarOverride(OdResBuf* openBrace, int groupCode);
// The value of the object's override for the code, from its "ACAD" extended data; null without
// one.
OdResBufPtr oddbGetDimVarOverride(const OdDbObject* object, int groupCode);
// Removes the first pair of the code and writes the extended data back; nothing without one.
// OdError 69 when the list holds, where a code is expected, a buffer that is neither a 1070 nor
// the closing brace and has a next buffer; the extended data then stays as it was.
void oddbRemoveDimVarOverride(OdDbObject* object, int groupCode);
bool oddbHasDimatfitOverride(const OdDbObject* object);
bool oddbHasDimldrblkOverride(const OdDbObject* object);
bool oddbHasDimsoxdOverride(const OdDbObject* object);
bool oddbHasDimtixOverride(const OdDbObject* object);
bool oddbHasDimtmoveOverride(const OdDbObject* object);
bool oddbHasDimtoflOverride(const OdDbObject* object);

// The default of each variable for a measurement system (metric when `isMetric`), as the block's
// two columns give it: dimVarDefaultDIMALTF(true) is 0.03937007874016.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  type dimVarDefault##name(bool isMetric);
#include "database/core/symboltables/OdDimVars.def"
