// lumdex-dwgconvert [--release NAME] [--binary] [--verify] IN OUT: reads a drawing (DWG or DXF)
// and saves it as DWG of the release, or as DXF when OUT ends in ".dxf" (text, or binary with
// --binary). Releases: R12 (DXF only), R13, R14, 2000, 2004, 2007, 2010, 2013 (the default).
// --verify reads OUT back and fails unless it holds as many objects as IN did.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/services/ExHostAppServices.h"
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

struct ReleaseName {
  const char* name;
  OdDb::DwgVersion version;
};

const ReleaseName kReleases[] = {
    {"R12", OdDb::kAC1009},  {"R13", OdDb::kAC1012},   {"R14", OdDb::kAC1014},
    {"2000", OdDb::kAC1015}, {"2004", OdDb::kAC1018b}, {"2007", OdDb::kAC1021},
    {"2010", OdDb::kAC1024}, {"2013", OdDb::kAC1027},
};

struct Options {
  OdDb::DwgVersion version = OdDb::kAC1027;
  bool binary = false;
  bool verify = false;
  const char* in = nullptr;
  const char* out = nullptr;
};

bool endsWithDxf(const char* path) {
  const std::size_t length = std::strlen(path);
  return length >= 4 && strcasecmp(path + length - 4, ".dxf") == 0;
}

// The objects of the drawing that are not erased.
unsigned objectCount(OdDbDatabase* database) {
  unsigned count = 0;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return count;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (!OdDbObjectId(it.stub()).openObjectOrNull().isNull())
      ++count;
  }
  return count;
}

OdDbDatabasePtr readFile(OdDbHostAppServices& host, const char* path) {
  const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
  file->open(OdString(OdAnsiString(path)), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  return host.readDrawingStream(file.get());
}

int run(const Options& options) {
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  int status = 0;
  {
    OdStaticRxObject<ExHostAppServices> host;
    try {
      const bool dxf = endsWithDxf(options.out);
      const OdDb::SaveType type = !dxf ? OdDb::kDwg : (options.binary ? OdDb::kDxb : OdDb::kDxf);
      const OdDbDatabasePtr database = readFile(host, options.in);
      const unsigned sourceObjects = objectCount(database.get());
      {
        const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
        file->open(OdString(OdAnsiString(options.out)), OdFile::kDenyNo, OdFile::kWrite,
                   OdFile::kCreateAlways);
        database->writeDrawing(file.get(), type, options.version);
        file->close();
      }
      std::printf("source objects: %u\n", sourceObjects);
      if (options.verify) {
        const unsigned written = objectCount(readFile(host, options.out).get());
        std::printf("written objects: %u\n", written);
        if (written != sourceObjects) {
          std::fprintf(stderr, "the written file holds %u objects, the source %u\n", written,
                       sourceObjects);
          status = 1;
        }
      }
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   error.description().ansiChars());
      status = 1;
    }
  }
  oddbStopDxfFileIoEngine();
  return status;
}

int usage() {
  std::fprintf(stderr, "usage: lumdex-dwgconvert [--release R12|R13|R14|2000|2004|2007|2010|2013] "
                       "[--binary] [--verify] IN OUT\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--binary") {
      options.binary = true;
    } else if (argument == "--verify") {
      options.verify = true;
    } else if (argument == "--release" && i + 1 < argc) {
      const std::string name = argv[++i];
      bool known = false;
      for (const ReleaseName& release : kReleases) {
        if (name == release.name) {
          options.version = release.version;
          known = true;
        }
      }
      if (!known) {
        std::fprintf(stderr, "unknown release %s\n", name.c_str());
        return usage();
      }
    } else if (!options.in) {
      options.in = argv[i];
    } else if (!options.out) {
      options.out = argv[i];
    } else {
      return usage();
    }
  }
  if (!options.in || !options.out)
    return usage();
  if (options.binary && !endsWithDxf(options.out)) {
    std::fprintf(stderr, "--binary asks for OUT ending in .dxf\n");
    return usage();
  }
  if (options.version == OdDb::kAC1009 && !endsWithDxf(options.out)) {
    std::fprintf(stderr, "R12 is written as DXF only\n");
    return usage();
  }
  return run(options);
}
