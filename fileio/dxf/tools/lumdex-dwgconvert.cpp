// lumdex-dwgconvert [--release NAME] [--binary] [--verify] IN OUT: reads a drawing (DWG or DXF)
// and saves it as DWG of the release, or as DXF when OUT ends in ".dxf" (text, or binary with
// --binary). Releases: R12 (DXF only), R13, R14, 2000, 2004, 2007, 2010, 2013 (the default).
// --verify reads OUT back and fails unless it holds every object of IN that the release keeps
// (those not read back are listed).

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>
#include <cstring>
#include <map>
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

// Whether the object's owners lead to the database: none is gone, and none is a dictionary that
// no longer lists what it owns.
bool reachable(OdDbObject* object) {
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256; ++depth) {
    const OdDbObjectId ownerId = current->ownerId();
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    if (owner.isNull())
      return ownerId.isNull() || ownerId == current->database()->objectId();
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner);
    if (!dictionary.isNull() && !dictionary->hasEntryWithId(current->objectId()))
      return false;
    current = owner;
  }
  return false;
}

// The objects of the drawing that are not erased: class name and owner by handle. Those a save
// does not keep are left out: objects whose owner is gone or, for a dictionary, no longer lists
// them, and the viewport-entity table with its records where the file has none (2004 and later,
// and DXF files).
std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database, bool withVxTable) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return objects;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    if (!reachable(object.get()))
      continue;
    const std::string name = object->getRxClass()->name().ansiChars();
    if (!withVxTable && (name == "AcDbVXTable" || name == "AcDbVXTableRecord"))
      continue;
    const OdDbObjectPtr owner = object->ownerId().openObjectOrNull();
    objects[OdUInt64(id.getHandle())] =
        name + " of " + object->ownerId().getHandle().toHexString().ansiChars() + " " +
        (owner.isNull() ? "-" : owner->getRxClass()->name().ansiChars());
  }
  return objects;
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
      const bool withVxTable = !dxf && options.version <= OdDb::kAC1015;
      const std::map<OdUInt64, std::string> sourceObjects = objectsOf(database.get(), withVxTable);
      {
        const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
        file->open(OdString(OdAnsiString(options.out)), OdFile::kDenyNo, OdFile::kWrite,
                   OdFile::kCreateAlways);
        database->writeDrawing(file.get(), type, options.version);
        file->close();
      }
      std::printf("source objects: %zu\n", sourceObjects.size());
      if (options.verify) {
        const std::map<OdUInt64, std::string> written =
            objectsOf(readFile(host, options.out).get(), withVxTable);
        std::printf("written objects: %zu\n", written.size());
        for (const auto& [handle, name] : sourceObjects) {
          if (written.count(handle))
            continue;
          std::fprintf(stderr, "not read back: %llX %s\n", static_cast<unsigned long long>(handle),
                       name.c_str());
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
