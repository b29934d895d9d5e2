#pragma once
// The standard arrowhead blocks: the 19 blocks ("_Closed", "_Dot" ...) a drawing makes the first
// time a dimension style, a dimension or a file names them. Block units: the tip at the origin,
// the arrowhead pointing along +x, its tail ending at x = -1.

#include "database/core/OdDbObjectId.h"

class OdDbDatabase;
class OdString;

// Makes the standard block of the name (letter case ignored, with or without its leading "_")
// under its own name ("dot" makes "_Dot"), with its block begin and end and its entities in
// their fixed order: colour and linetype ByBlock, lineweight ByBlock on lines, circles and arcs.
// Null, with nothing made, for any other name. OdError_NotThatKindOfClass when the block table
// opens to another class; open and add failures pass on.
OdDbObjectId oddbCreateStandardArrowBlock(const OdString& name, OdDbDatabase* database);

// Installs the maker as the builder that oddbFindOrCreateArrowBlock uses, and removes it.
void oddbInstallStandardArrowBlockBuilder();
void oddbRemoveStandardArrowBlockBuilder();
