#pragma once
// Round trips of geometry records: an object written at a version in text or binary form into
// memory, and read back from those bytes by a fresh object.

#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutBinaryOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "runtime/streams/MemoryStream.h"

#include <array>
#include <functional>
#include <string>

namespace acistest {

// The versions every record is round-tripped at.
inline constexpr std::array<OdInt32, 12> kRoundTripVersions = {
    105, 106, 200, 201, 300, 400, 500, 700, 20800, 21200, 21500, 21700};

// The bytes the action writes at the version, in binary or text form.
inline std::string writeBytes(OdInt32 version, bool binary,
                              const std::function<void(ACIS::AUXStreamOut&)>& write) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  {
    ACIS::AUXStreamBufODOutImpl sink(stream.get());
    if (binary) {
      ACIS::AUXStreamOutBinaryOD out(&sink, version);
      write(out);
    } else {
      ACIS::AUXStreamOutTextOD out(&sink, version);
      write(out);
    }
  }
  return bytesOf(stream.get());
}

// Reads the bytes at the version in the given form.
inline void readBytes(const std::string& bytes, OdInt32 version, bool binary,
                      const std::function<void(ACIS::AUXStreamIn&)>& read) {
  OdStreamBufPtr stream = streamOf(bytes);
  ACIS::AUXStreamBufODInImpl source(stream.get());
  if (binary) {
    ACIS::AUXStreamInBinaryOD in(&source, version);
    read(in);
  } else {
    ACIS::AUXStreamInTextOD in(&source, version);
    read(in);
  }
}

// Writes `original`, reads the bytes into `copy`, and answers whether `copy` writes the same bytes
// again; `bytes` receives the first write.
template <class Original, class T>
bool roundTrip(Original& original, T& copy, OdInt32 version, bool binary,
               std::string* bytes = nullptr) {
  const std::string first =
      writeBytes(version, binary, [&](ACIS::AUXStreamOut& out) { original.write(out); });
  readBytes(first, version, binary, [&](ACIS::AUXStreamIn& in) { copy.read(in); });
  const std::string second =
      writeBytes(version, binary, [&](ACIS::AUXStreamOut& out) { copy.write(out); });
  if (bytes != nullptr)
    *bytes = first;
  return first == second;
}

} // namespace acistest
