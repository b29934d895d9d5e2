/*
 * Translates between DWG release codes and names by scanning one table, converts drawing units
 * through their sizes in metres, and writes or reads the database's fixed file record. The write
 * and read functions branch on the filer's version at the same releases and must keep the same
 * field order. A record filled by a read can be handed to a later write, which uses it only if
 * both releases agree.
 */
#include "database/core/host/OdDbReleaseCodes.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <array>
#include <cstring>

namespace {

struct DwgRelease {
  OdInt32 code;
  const char* name;
  bool readable;
  bool writable;
};

// Each row fills the struct by position, so the two flags must keep their order: swapping them
// would still compile.
constexpr DwgRelease kReleases[] = {
#define ODDB_DWG_RELEASE(Code, Name, Readable, Writable) {Code, Name, Readable, Writable},
#include "database/core/host/DwgReleases.def"
};

// Metres per unit, for the unit codes 1 to 20.
constexpr std::array<double, 21> kUnitSizes = {
    0.0,           // 0: unitless, never used
    0.0254,        // inch
    0.3048,        // foot
    1609.344,      // mile
    0.001,         // millimetre
    0.01,          // centimetre
    1.0,           // metre
    1000.0,        // kilometre
    2.54e-8,       // microinch
    2.54e-5,       // mil
    0.9144,        // yard
    1e-10,         // angstrom
    1e-9,          // nanometre
    1e-6,          // micron
    0.1,           // decimetre
    10.0,          // decametre
    100.0,         // hectometre
    1e9,           // gigametre
    1.49598e11,    // astronomical unit
    9.4605284e15,  // light year
    3.08568025e16, // parsec
};

bool isSizedUnit(OdInt32 units) {
  return units >= 1 && units <= 20;
}

} // namespace

OdAnsiString oddbDwgReleaseName(OdDb::DwgVersion releaseCode) {
  for (const DwgRelease& release : kReleases) {
    // Only writable releases give a name, while the reverse search accepts readable ones, so a
    // code obtained from a name can still yield an empty text here.
    if (release.writable && release.code == releaseCode)
      return OdAnsiString(release.name);
  }
  return OdAnsiString();
}

OdDb::DwgVersion oddbDwgReleaseFromName(const OdAnsiString& name) {
  for (const DwgRelease& release : kReleases) {
    // Length first: a name read from a file may hold a zero byte.
    if (release.readable && std::strlen(release.name) == static_cast<std::size_t>(name.length()) &&
        std::memcmp(release.name, name.chars(), std::strlen(release.name)) == 0)
      return static_cast<OdDb::DwgVersion>(release.code);
  }
  return OdDb::kUnknownVersion;
}

// From inches (1) to millimetres (4) the factor is 0.0254 / 0.001 = 25.4, by which a length in the
// first unit is multiplied.
double oddbUnitsConversionFactor(OdInt32 fromUnits, OdInt32 toUnits) {
  if (!isSizedUnit(fromUnits) || !isSizedUnit(toUnits))
    return 1.0;
  return kUnitSizes[static_cast<std::size_t>(fromUnits)] /
         kUnitSizes[static_cast<std::size_t>(toUnits)];
}

void oddbWriteFixedFileRecord(OdDbDwgFiler* filer, const OdDwgFixedFileRecord* kept) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version < OdDb::kAC1013)
    return;
  // A record read at release 23 is not reused at 24, since its 32-bit values and flag did not come
  // from the file.
  const OdDwgFixedFileRecord values =
      kept && kept->m_version == version ? *kept : OdDwgFixedFileRecord();
  for (OdInt16 value : values.m_shorts)
    filer->writeInt16(value);
  if (version < OdDb::kAC1018)
    return;
  filer->writeInt32(values.m_longs[0]);
  filer->writeInt32(values.m_longs[1]);
  filer->writeBool(values.m_flag != 0);
}

void oddbReadFixedFileRecord(OdDbDwgFiler* filer, OdDwgFixedFileRecord* kept) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version < OdDb::kAC1013)
    return;
  OdDwgFixedFileRecord values;
  try {
    for (OdInt16& value : values.m_shorts)
      value = filer->readInt16();
    if (version >= OdDb::kAC1018) {
      values.m_longs[0] = filer->readInt32();
      values.m_longs[1] = filer->readInt32();
      values.m_flag = filer->readBool() ? 1 : 0;
    }
  } catch (const OdError& error) {
    if (error.code() != eObjectImproperlyRead)
      throw;
    // Returning here leaves `kept` and its version untouched, so half-read values do not reach a
    // later write.
    return;
  }
  values.m_version = version;
  if (kept)
    *kept = values;
}
