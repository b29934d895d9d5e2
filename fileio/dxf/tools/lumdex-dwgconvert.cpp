// lumdex-dwgconvert IN OUT --release R [--binary] [--verify]: reads a DWG or DXF drawing and
// saves it as a DWG file of release R (R12, R13, R14, 2000, 2004, 2007, 2010, 2013), or as DXF
// when OUT ends in ".dxf" (binary DXF with --binary); prints the release written and the number
// of objects the drawing holds. --verify reads OUT back and fails unless it holds every object of
// IN that the release keeps (those not read back are listed).

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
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

struct Options {
  const char* input = nullptr;
  const char* output = nullptr;
  const char* release = nullptr;
  bool binary = false;
  bool verify = false;
};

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
    if (object.isNull() || !reachable(object.get()))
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
  const OdSmartPtr<OdRdFileBuf> in = OdRdFileBuf::createObject();
  in->open(OdString(OdAnsiString(path)), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  return host.readDrawingStream(in.get());
}

int run(const Options& options) {
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  int status = 0;
  {
    OdStaticRxObject<ConvertHost> host;
    try {
      const OdDb::DwgVersion release = releaseOf(options.release);
      const bool dxf = endsWithDxf(options.output);
      if (options.binary && !dxf)
        throw OdError(eInvalidInput);
      const OdDbDatabasePtr database = readFile(host, options.input);
      OdDwgInfo info;
      oddbCountObjectsPerClass(database.get(), info);
      const bool withVxTable = !dxf && release <= OdDb::kAC1015;
      const std::map<OdUInt64, std::string> kept = objectsOf(database.get(), withVxTable);
      {
        const OdSmartPtr<OdWrFileBuf> out = OdWrFileBuf::createObject();
        out->open(OdString(OdAnsiString(options.output)), OdFile::kDenyNo, OdFile::kWrite,
                  OdFile::kCreateAlways);
        const OdDb::SaveType type = !dxf ? OdDb::kDwg : (options.binary ? OdDb::kDxb : OdDb::kDxf);
        database->writeDrawing(out.get(), type, release);
        out->close();
      }
      OdUInt32 objects = 0;
      for (const auto& [name, count] : info.objectsPerClass)
        objects += count;
      std::printf("release: %s\n", oddbDwgReleaseName(release).chars());
      std::printf("objects: %u\n", objects);
      if (options.verify) {
        const std::map<OdUInt64, std::string> written =
            objectsOf(readFile(host, options.output).get(), withVxTable);
        std::printf("objects read back: %zu of %zu\n", written.size(), kept.size());
        for (const auto& [handle, name] : kept) {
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

} // namespace

int main(int argc, char** argv) {
  Options options;
  bool usable = true;
  for (int i = 1; i < argc && usable; ++i) {
    if (std::strcmp(argv[i], "--release") == 0 && i + 1 < argc)
      options.release = argv[++i];
    else if (std::strcmp(argv[i], "--binary") == 0)
      options.binary = true;
    else if (std::strcmp(argv[i], "--verify") == 0)
      options.verify = true;
    else if (!options.input)
      options.input = argv[i];
    else if (!options.output)
      options.output = argv[i];
    else
      usable = false;
  }
  if (!usable || !options.input || !options.output || !options.release) {
    std::fprintf(stderr, "usage: lumdex-dwgconvert IN OUT --release "
                         "R12|R13|R14|2000|2004|2007|2010|2013 [--binary] [--verify]\n");
    return 2;
  }
  return run(options);
}
