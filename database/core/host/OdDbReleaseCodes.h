#pragma once
// DWG file release codes and their six-character names, the fixed record that files of release
// 20 and later carry for the database, and the conversion factors between drawing units.

#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

class OdDbDwgFiler;

// The name a file of the release carries ("AC1015" for 23); empty for codes that are only read
// or have no name.
// (Codes below 16 are those of old releases that files may still carry.)
OdAnsiString oddbDwgReleaseName(OdDb::DwgVersion releaseCode);
// The code of a release name, compared exactly; OdDb::kUnknownVersion for any other text.
OdDb::DwgVersion oddbDwgReleaseFromName(const OdAnsiString& name);

// Size of the first unit divided by the size of the second, for the unit codes 1 (inch) to 20
// (parsec); 1.0 when either code is outside that range.
double oddbUnitsConversionFactor(OdInt32 fromUnits, OdInt32 toUnits);

// The values of the fixed file record: a new drawing's, or those a file of `m_version` gave.
struct OdDwgFixedFileRecord {
  OdInt16 m_shorts[4] = {-1, -1, -1, -1};
  OdInt32 m_longs[2] = {0, 0};
  OdUInt8 m_flag = 0;
  OdInt32 m_version = 0;
};

// The database's fixed file record at the filer's version: nothing below release 20; from 20 on
// four 16-bit values; from 24 on also two 32-bit values and a flag. The values are those of
// `kept` when it came from a file of the filer's release, else -1, -1, -1, -1, 0, 0 and false.
// (The database implementation's writeFixedFileRecord / readFixedFileRecord.)
void oddbWriteFixedFileRecord(OdDbDwgFiler* filer, const OdDwgFixedFileRecord* kept = nullptr);
// Reads the same fields into `kept` (with the filer's release), or drops them without it; an
// object-improperly-read error (83) while reading them is swallowed.
void oddbReadFixedFileRecord(OdDbDwgFiler* filer, OdDwgFixedFileRecord* kept = nullptr);
