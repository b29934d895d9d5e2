#pragma once
// The fixed DWG object type of a class: its type code in the database module's table of
// built-in classes (1..82), 499 for proxy objects, 498 for proxy entities, 0 for any other
// class. The module, which keeps the table, installs the lookup while it runs; without it every
// class answers 0.

#include "runtime/OdTypes.h"

class OdRxClass;

using OdDbDwgClassTypeLookup = OdUInt16 (*)(const OdRxClass* objectClass);

OdUInt16 oddbDwgClassType(const OdRxClass* objectClass);
// Null removes the lookup.
void oddbSetDwgClassTypeLookup(OdDbDwgClassTypeLookup lookup);
