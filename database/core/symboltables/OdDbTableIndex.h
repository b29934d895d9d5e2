#pragma once
// Small numbers by which compact formats refer to table data: the 5-bit code of a lineweight and
// the position of a record in its symbol table.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"

class OdDbDatabase;
class OdDbSymbolTable;

// Lineweights in hundredths of a millimetre, coded in one table of 32 entries: codes 0-23 the
// plain weights (0, 5, 9 ... 211), 24-28 none, 29 ByLayer (-1), 30 ByBlock (-2), 31 the default
// (-3). Each pair of functions keeps its own answer for values outside the table.

// The code of a lineweight; 0 for a value not in the table.
OdUInt8 oddbLineWeightToIndex(OdInt32 lineWeight);
// The lineweight of a code (its low 8 bits); -1 (ByLayer) for 24-29 and codes above 31.
OdInt32 oddbIndexToLineWeight(OdUInt32 code);
// The first code of the lineweight; -1 when it is not in the table.
OdInt32 oddbFindLineweightIndex(OdInt32 lineWeight);
// The table's lineweight at the index (24-28 give 0); 0 for an index above 31.
OdInt32 oddbLineweightAtIndex(OdUInt32 index);

// The DWG index form of lineweights: a value table (24-27 give 0, 28 and 29 -1, 30 -2, 31 -3)
// and a search table (24-28 hold 0). The lineweight of an index (taken unsigned); 0 past 31.
OdInt32 oddbLineWeightByIndex(OdInt16 index);
// The first index of the lineweight (taken as 16 bits) in the search table; -1 when absent.
OdInt32 oddbLineWeightIndex(OdInt32 lineWeight);
// The standard plot scale whose stored factor is within 1e-5 of the scale, searched from entry 32
// down to 0 (entry 33, 1000 : 1, is never found); -1 when none is.
OdInt32 oddbStandardScaleIndex(double scale);

class OdDbMlineStyleBase;
class OdDbObject;
class OdResBuf;
template <class T>
class OdSmartPtr;

// Record positions: the order in which records were added to the table (open for read).
// The id at the position; `defaultId` outside the entries.
OdDbObjectId oddbTableRecordIdAtIndex(const OdDbSymbolTable* table, OdUInt16 index,
                                      const OdDbObjectId& defaultId);
// The position of the id; OdError_InvalidKey when it is not an entry of the table.
OdUInt16 oddbTableRecordIndex(const OdDbSymbolTable* table, const OdDbObjectId& id);
// The same on the database's linetype and layer tables.
OdDbObjectId oddbLinetypeIdAtIndex(OdUInt16 index, OdDbDatabase* database,
                                   const OdDbObjectId& defaultId);
OdDbObjectId oddbLayerIdAtIndex(OdUInt16 index, OdDbDatabase* database,
                                const OdDbObjectId& defaultId);
OdUInt16 oddbLinetypeIndex(const OdDbObjectId& id, OdDbDatabase* database);
OdUInt16 oddbLayerIndex(const OdDbObjectId& id, OdDbDatabase* database);
// The entry at the position (order of addition) of the plot style name dictionary; its default
// entry beyond the entries; null without the dictionary. OdError_NotThatKindOfClass when the
// dictionary has no default entry.
OdDbObjectId oddbPlotStyleNameIdAtIndex(OdUInt32 index, OdDbDatabase* database);
// A new multiline style "Standard" (not in a database): elements at 0.5 and -0.5, by layer, on
// the linetype.
OdSmartPtr<OdDbMlineStyleBase> oddbCreateStandardMlineStyle(const OdDbObjectId& linetypeId);
// Appends the chain to the object's "ACAD" extended data (made when missing); the object must
// be open for write.
void oddbAppendAcadXData(OdDbObject* object, OdResBuf* chain);
// The marker of an object newer than the release it is saved to: 1000 "AcDbSavedByObjectVersion"
// and 1070 0 appended to the object's "ACAD" extended data; the object must be open for write.
void oddbAppendSavedByObjectVersion(OdDbObject* object);
// Removes the first such 1000 item of the object's "ACAD" extended data with the item after it
// (the whole application's data when nothing else is left); false, nothing changed, when there
// is none. The object must be open for write.
bool oddbRemoveSavedByObjectVersion(OdDbObject* object);
