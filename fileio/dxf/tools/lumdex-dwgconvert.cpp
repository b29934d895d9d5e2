// lumdex-dwgconvert IN OUT --release R: reads a DWG or DXF drawing and saves it as a DWG file of
// release R (R12, R13, R14, 2000, 2004, 2007, 2010, 2013), or as DXF when OUT ends in ".dxf";
// prints the release written and the number of objects the drawing holds.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Release {
  const char* name;
  OdDb::DwgVersion version;
};
constexpr Release kReleases[] = {
    {"R12", OdDb::kAC1009},  {"R13", OdDb::kAC1012},   {"R14", OdDb::kAC1014},
    {"2000", OdDb::kAC1015}, {"2004", OdDb::kAC1018b}, {"2007", OdDb::kAC1021},
    {"2010", OdDb::kAC1024}, {"2013", OdDb::kAC1027},
};

// The release of the name: OdError 42 for a name the tool does not write.
OdDb::DwgVersion releaseOf(const char* name) {
  for (const Release& release : kReleases) {
    if (std::strcmp(release.name, name) == 0)
      return release.version;
  }
  throw OdError(eInvalidFileVersion);
}

// The host without a progress meter: the tool prints its results only.
class ConvertHost : public ExHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

bool endsWithDxf(const std::string& path) {
  if (path.size() < 4)
    return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail)
    c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".dxf";
}

int run(const char* input, const char* output, const char* releaseName) {
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  int status = 0;
  {
    OdStaticRxObject<ConvertHost> host;
    try {
      const OdDb::DwgVersion release = releaseOf(releaseName);
      const OdSmartPtr<OdRdFileBuf> in = OdRdFileBuf::createObject();
      in->open(OdString(OdAnsiString(input)), OdFile::kDenyNo, OdFile::kRead,
               OdFile::kOpenExisting);
      const OdDbDatabasePtr database = host.readDrawingStream(in.get());
      OdDwgInfo info;
      oddbCountObjectsPerClass(database.get(), info);
      const OdSmartPtr<OdWrFileBuf> out = OdWrFileBuf::createObject();
      out->open(OdString(OdAnsiString(output)), OdFile::kDenyNo, OdFile::kWrite,
                OdFile::kCreateAlways);
      database->writeDrawing(out.get(), endsWithDxf(output) ? OdDb::kDxf : OdDb::kDwg, release);
      out->close();
      OdUInt32 objects = 0;
      for (const auto& [name, count] : info.objectsPerClass)
        objects += count;
      std::printf("release: %s\n", oddbDwgReleaseName(release).chars());
      std::printf("objects: %u\n", objects);
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   error.description().ansiChars());
      status = 1;
    }
  }
  oddbStopDxfFileIoEngine();
  return status;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[3], "--release") != 0) {
    std::fprintf(stderr, "usage: lumdex-dwgconvert IN OUT --release "
                         "R12|R13|R14|2000|2004|2007|2010|2013\n");
    return 2;
  }
  return run(argv[1], argv[2], argv[4]);
}
