#pragma once
// The record factory: a record's type name read from a file becomes an object of its class
// (EntityFactory.def); names with an unregistered leading part become the class of their
// registered tail with the rest kept; unregistered names become UnknownEntity records.

#include "modeler/acis/entities/NamedObjectFactory.h"

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;
class ENTITY;

using EntityFactory = NamedObjectFactory<ENTITY, OdAnsiString>;
using EntityCreator = EntityFactory::CreateFn;

// What acisReadEntityRecord met.
enum RecordReadResult : OdInt32 {
  kRecordRead = 0,
  kEndOfAcisData = 1,  // "End-of-ACIS-data"
  kBeginOfHistory = 2, // "Begin-of-ACIS-History-Data"
  kEndOfAsmData = 4,   // "End-of-ASM-data"
};

// Every registered type name; ended by an empty entry.
const EntityFactory::Entry* acisEntityTypeNames();

// The creation function registered for exactly this lower-case name, or null.
EntityCreator acisFindEntityCreator(const char* name);
// Drops leading parts up to a "-" until a rest has a creation function; `prefix` becomes the
// dropped parts without the last "-". No such rest: null, and the prefix is the whole name.
EntityCreator acisFindEntityCreatorBySuffix(const char* name, OdAnsiString& prefix);

// Reads one record of the file: its type name, the record, its kept tokens, the record end.
// Returns kRecordRead with the record in `result`, or the end marker met (compared without regard
// to case).
OdInt32 acisReadEntityRecord(File* file, AUXStreamIn& in, ENTITY*& result);
// The type name (after the kept leading part), the fields, the kept tokens and the record end.
void acisWriteEntityRecord(ENTITY* record, AUXStreamOut& out);

} // namespace ACIS
