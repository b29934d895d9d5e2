#pragma once
// Byte streams and a pinned clock for the ACIS tests: models written into memory and read back,
// and a fixed local time for the date of written headers.

#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"

#include "runtime/OdTypes.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/values/OdJulianDateTime.h"

#include <functional>
#include <string>
#include <vector>

namespace ACIS {
class ENTITY;
class File;
} // namespace ACIS

namespace acistest {

// A memory stream holding the bytes, positioned at 0.
OdStreamBufPtr streamOf(const std::string& bytes);
// Every byte of the stream; the position is left at the end.
std::string bytesOf(OdStreamBuf* stream);

// The model written with the flags (form, version, record numbers); fails the test when the
// write does.
std::string writeModel(ACIS::File& file, OdUInt32 flags);
// Reads bytes with one-body checking as given; the read's result.
bool readModel(ACIS::File& file, const std::string& bytes, bool oneBody = false,
               OdUInt32* versionWord = nullptr);

// The code of the ABException the action throws; 0 when it throws none.
OdInt32 abExceptionCode(const std::function<void()>& action);

// One record as a SAT writer of the version writes it.
std::string satRecord(ACIS::ENTITY* record, OdInt32 version, bool noGeometryCounts = true);
// The first record of SAT text, read into the file at the version; its references stay as read.
ACIS::ENTITY* readSatRecord(ACIS::File& file, const std::string& text, OdInt32 version,
                            bool noGeometryCounts = true);
// One record as a SAB writer of the version writes it (its text blocks ended).
std::string sabRecord(ACIS::ENTITY* record, OdInt32 version);
// The first record of SAB bytes (without a file header), read into the file at the version.
ACIS::ENTITY* readSabRecord(ACIS::File& file, const std::string& bytes, OdInt32 version);

// A SAT token reader over text at a version, bound to the file (brace blocks become its subtype
// objects).
class SatTextReader {
public:
  SatTextReader(ACIS::File& file, const std::string& text, OdInt32 version);
  ACIS::AUXStreamIn& in() { return m_in; }
  // The next byte after white space, not consumed; 0 at the end.
  char peek();

private:
  OdStreamBufPtr m_stream;
  ACIS::AUXStreamBufODInImpl m_source;
  ACIS::AUXStreamInTextOD m_in;
};

// SAT text of a whole model: the counts line (the records counted), the header lines of the
// version and the records (ended by "#" unless they hold one), then the end marker of the version.
std::string satModel(OdInt32 version, const std::vector<std::string>& records);

// While it lives the local clock reads Wed Jan 2 02:03:55 1980.
class PinnedClock {
public:
  PinnedClock();
  ~PinnedClock();
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;

  static constexpr const char* kText = "Wed Jan  2 02:03:55 1980";

private:
  OdLocalClockReader m_previous;
};

} // namespace acistest
