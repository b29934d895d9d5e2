#pragma once
// The names of table and multileader styles: their keys in the owner dictionary.

#include "database/core/OdDbObjectId.h"
#include "runtime/text/OdString.h"

class OdDbObject;

// The key of the style in its owner dictionary; OdError 188 without an owner, 187 when the
// owner is no dictionary.
OdString oddbStyleNameInOwner(const OdDbObject* style);
// Renames the style's entry: OdError 5 for an empty or invalid name, or one the dictionary
// holds already or refuses; 188 and 187 as above.
void oddbRenameStyleInOwner(OdDbObject* style, const OdString& name);
// A style in a database keeps its id; else it is stored under the name in the dictionary.
// OdError 5 for an empty name.
OdDbObjectId oddbPostStyleToDictionary(OdDbObject* style, const OdDbObjectId& dictionaryId,
                                       const OdString& name);
