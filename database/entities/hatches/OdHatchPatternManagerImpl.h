#pragma once
// The engine's hatch pattern manager, the PAT file reader and the built-in pattern tables.
//
// The cache keeps every pattern read or added under its name ignoring letter case (the first
// entry of a name stays): predefined patterns with the suffix "_eng" (from "acad.pat", or added
// as imperial) or "_iso" (from "acadiso.pat", or added as metric), others under the bare name.
// "acad.pat" and "acadiso.pat" are read whole, once each until the cache is cleared; when the
// host finds neither, the built-in tables stand for them. A custom pattern is read from the file
// named after it with ".pat" added. The cache is guarded by a lock: one manager serves every
// thread of its host.

#include "database/core/host/OdHatchPatternManager.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdCaseFold.h"

#include <functional>
#include <map>

class OdStreamBuf;

class OdHatchPatternManagerImpl : public OdHatchPatternManager {
public:
  // "OdHatchPatternManager" with a constructor that makes this class: OdError 312 when registered
  // already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

  void setHostServices(OdDbHostAppServices* services) override;
  OdResult loadPattern(OdInt32 patternType, const OdString& name, OdInt32 measurement,
                       OdHatchPattern& lines) override;
  void addPattern(OdInt32 patternType, const OdString& name, const OdHatchPattern& lines,
                  OdInt32 measurement) override;
  OdResult listPatternNames(OdInt32 patternType, OdInt32 measurement,
                            OdStringArray& names) override;
  OdResult clearCache() override;

private:
  // Caches each pattern of the file whose name matches `wantedName` (a wildcard pattern, letter
  // case ignored) under its name and the suffix. The file is found through the host (hint 6);
  // not found, "acad.pat" and "acadiso.pat" (exactly so written) read the built-in tables and
  // other names give 57. 303 when no pattern matched; the errors of opening a found file.
  OdResult readPatternFile(const OdString& fileName, const OdString& wantedName,
                           const OdString& suffix);
  void insert(const OdString& key, const OdHatchPattern& lines);

  OdMutex m_lock;
  std::map<OdString, OdHatchPattern, lessnocase<OdString>> m_cache;
  OdDbHostAppServices* m_pHost = nullptr;
  bool m_imperialLoaded = false;
  bool m_metricLoaded = false;
};

// Receives the patterns read, in their order: the name as its header writes it and the lines.
using OdHatchPatternSink = std::function<void(const OdString& name, const OdHatchPattern& lines)>;

// Reads PAT text (encoding by the byte-order mark) to its end. Each line is cut at its first ";";
// lines then holding neither "," nor "*" are skipped. "*" starts a header: the name runs to the
// first ",". Other lines are comma-separated numbers: five or more make a line family (angle in
// degrees, stored in radians; base point; offset along and across; dashes), four or fewer end the
// pattern and are dropped. After a pattern has ended so, a line that is no header ends the file;
// so does a line of numbers before the first header.
void oddbReadPatFile(OdStreamBuf* stream, const OdHatchPatternSink& sink);

// The numbers of a definition line: each comma-separated field read as a decimal number (leading
// blanks and a sign allowed, anything after the number ignored) up to the first field that holds
// none.
OdGeDoubleArray oddbParsePatNumbers(const OdString& line);

// The built-in table that stands for "acad.pat" (imperial) or "acadiso.pat" (metric): a 32-bit
// little-endian length of the data, then the data: a 32-bit pattern count; per pattern an 8-bit
// name length, the narrow name, a 32-bit line count; per line five 64-bit doubles (angle in
// radians, base x and y, offset x and y), a 32-bit dash count and the dashes. Integers and
// doubles are little-endian.
const OdUInt8* oddbBuiltInPatternTable(bool metric);
// Reads a table block byte by byte; a double whose exponent bits are all 0 or all 1 (zero,
// subnormal, infinite, not a number) reads as 0. OdError 5 when a count runs past the data.
void oddbReadPatternTable(const OdUInt8* block, const OdHatchPatternSink& sink);
