#pragma once
// Strict reads of DWG files: a read that refuses what a reader of the file's own release would
// flag, where the normal read reads over it. For R12 files: the sections and tables framed by
// their sentinels as their release frames them, the auxiliary header's copies of the section
// addresses and table descriptors equal to the file header's, the entity records tiling their
// sections and each record's body read to its end. For R13 and later files: every object's data,
// texts and references read to the end of its record, never past it. Set on the database before
// the read; tools and tests use it to check what the writers write.

#include "runtime/OdTypes.h"

class OdDbDatabase;
class OdString;

// Whether reads into the database are strict.
bool oddwgIsStrictRead(const OdDbDatabase* database);
void oddwgSetStrictRead(OdDbDatabase* database, bool strict);

// The failure of a strict read: OdError 202 ("Bad .dwg file") whose description names the
// finding.
[[noreturn]] void oddwgThrowStrictReadFailure(const OdString& finding);
