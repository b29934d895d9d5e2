// lumdex-dwgconvert IN OUT --release R [--binary] [--verify] [--recover] [--strict] [--list FILE]:
// reads a DWG or DXF drawing and saves it as a DWG file of release R (R12, R13, R14, 2000, 2004,
// 2007, 2010, 2013), or as DXF when OUT ends in ".dxf" (binary DXF with --binary), with the
// drawing's preview;
// prints the release written, the objects the drawing read holds that the release keeps, the
// objects the written file holds, how many of the first the save named as not saved, and how
// many objects the read dropped as damaged (the save names them too). The file is written beside
// OUT and renamed to it once complete. Warnings (among them the save's "not saved" lines, one per
// reason and class) go to standard error. --recover reads IN in recover mode and prints the
// recover's and the audit's lines on standard error. --verify reads OUT back and fails unless the
// objects of IN that it lacks are exactly those the save named (those not read back without a word,
// and those named but read back, are listed), and prints how many of the objects held it reads back
// and how many it lacks; what a read drops by design is not asked for (anonymous blocks nothing
// names, round-trip records it applies, the histories of later solids before 2010, a material's
// xrecords held as proxies that it takes in once they are written as xrecords); per-scale data that
// a release before 2010 keeps as a scale layer counts as read back when the read makes it again.
// --list FILE writes the objects of the drawing read from IN to FILE, one line each (handle in
// hexadecimal, a tab, the class name; "(erased)" or "(lost)" for an id without an object), before
// the save.
// --strict reads a DWG OUT back in the readers' strict mode: a section or record that a reader
// of the release would flag fails the conversion.
// As the viewer, the tool reads and writes dynamic blocks with "TD_DynBlocks" loaded and solids
// with the modeler module ("ModelerGeometry") at hand. Names on the command line are UTF-8 under
// every locale, and so is what the tool prints.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExProgramModules.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdUtf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// The host without a progress meter: the tool prints its results only, and the warnings on
// standard error.
class ConvertHost : public ExHostAppServices {
public:
  ConvertHost() { setMtMode(kExMtModeProgram); }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override {
    std::fprintf(stderr, "warning: %s\n", odrxUtf8FromString(text).c_str());
  }
};

// The recover's and the audit's lines, on standard error.
class PrintedAuditInfo : public OdDbAuditInfo {
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    std::fprintf(stderr, "recover: %s | %s | %s | %s\n", odrxUtf8FromString(name).c_str(),
                 odrxUtf8FromString(value).c_str(), odrxUtf8FromString(validation).c_str(),
                 odrxUtf8FromString(defaultValue).c_str());
  }
  void printInfo(const OdString& text) override {
    std::fprintf(stderr, "recover: %s\n", odrxUtf8FromString(text).c_str());
  }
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
  bool recover = false;
  bool strict = false;
  const char* list = nullptr;
};

OdDbDatabasePtr readFile(OdDbHostAppServices& host, const char* path, bool recover = false,
                         bool strict = false) {
  const OdSmartPtr<OdRdFileBuf> in = OdRdFileBuf::createObject();
  in->open(odrxStringFromUtf8(path), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  const OdDbDatabasePtr database = host.createDatabase(false);
  oddwgSetStrictRead(database, strict);
  // The preview images are kept for the save.
  OdDbDatabaseImpl::getImpl(database)->m_flags |= OdDbDatabaseImpl::kReadPreview;
  if (recover) {
    PrintedAuditInfo audit;
    audit.setFixMode(true);
    database->readStream(in.get(), false, &audit);
  } else {
    database->readStream(in.get(), false);
  }
  return database;
}

OdUInt32 objectCount(OdDbDatabase* database) {
  OdDwgInfo info;
  oddbCountObjectsPerClass(database, info);
  // Records a load consumed (folded into others, some only when the load finishes) are still
  // records of the file.
  OdUInt32 objects = info.consumedObjects + info.lostObjects;
  for (const auto& [name, count] : info.objectsPerClass)
    objects += count;
  return objects;
}

// Writes the drawing to a new file beside the path and renames it to the path once complete; a
// failed write leaves no file.
void writeFile(OdDbDatabase* database, const std::string& path, OdDb::SaveType type,
               OdDb::DwgVersion release) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0)
    throw OdError(eFileAccessError);
  ::close(descriptor);
  try {
    const OdSmartPtr<OdWrFileBuf> out = OdWrFileBuf::createObject();
    out->open(odrxStringFromUtf8(temporary.c_str()), OdFile::kDenyNo, OdFile::kWrite,
              OdFile::kCreateAlways);
    database->writeDrawing(out.get(), type, release, /*saveThumbnail=*/true);
    out->close();
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  // The permissions of a new file (a temporary file is the owner's only).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary.c_str(), 0666 & ~mask);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw OdError(eFileAccessError);
  }
}

// The object listing of --list.
void writeList(OdDbDatabase* database, const char* path) {
  const std::string text = oddbListObjects(database);
  std::FILE* file = std::fopen(path, "wb");
  if (!file)
    throw OdError(eFileAccessError);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written)
    throw OdError(eFileWriteError);
}

// The modules linked into the tool, then those of every program.
constexpr auto kModules = exProgramModuleTable(
    OdRxStaticModuleEntry{u"ModelerGeometry", &odrxCreateModelerGeometryModule},
    OdRxStaticModuleEntry{u"TD_DynBlocks", &odrxCreateDynBlocksModule});

int run(const Options& options) {
  odrxSetStaticModuleTable(kModules.data());
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  odrxGetDynamicLinker()->loadModule(OdString(u"TD_DynBlocks"), true);
  int status = 0;
  // Lives until the process ends, as the drawings kept for it do.
  OdStaticRxObject<ConvertHost> host;
  {
    try {
      const OdDb::DwgVersion release = releaseOf(options.release);
      const bool dxf = endsWithDxf(options.output);
      if (options.binary && !dxf)
        throw OdError(eInvalidInput);
      const OdDbDatabasePtr database = readFile(host, options.input, options.recover);
      if (options.list)
        writeList(database.get(), options.list);
      const OdDwgSaveCheck check(database.get(), release, dxf);
      const OdDb::SaveType type = !dxf ? OdDb::kDwg : (options.binary ? OdDb::kDxb : OdDb::kDxf);
      writeFile(database.get(), options.output, type, release);
      const OdDbDatabasePtr written = readFile(host, options.output, false, options.strict && !dxf);
      // The process's end frees both drawings: they are not taken apart object by object.
      oddbKeepUntilToolEnds(database.get());
      oddbKeepUntilToolEnds(written.get());
      std::printf("release: %s\n", oddbDwgReleaseName(release).chars());
      std::printf("objects held: %zu\n", check.heldCount());
      std::printf("objects: %u\n", objectCount(written.get()));
      std::printf("objects not saved: %zu\n", check.notSavedCount(database.get()));
      std::printf("objects dropped by the read: %u\n",
                  OdDbDatabaseImpl::getImpl(database)->m_objectsSkippedOnRead);
      if (options.verify) {
        const OdDwgSaveCheck::Result result = check.compare(database.get(), written.get());
        std::printf("objects read back: %zu of %zu\n", result.readBack, result.objects);
        for (const std::string& line : result.notReadBack)
          std::fprintf(stderr, "not read back: %s\n", line.c_str());
        for (const std::string& line : result.namedButReadBack)
          std::fprintf(stderr, "named not saved but read back: %s\n", line.c_str());
        std::printf("objects not read back: %zu\n", result.missing);
        if (!result.passes())
          status = 1;
      }
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   odrxUtf8FromString(error.description()).c_str());
      status = 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "error: %s\n", error.what());
      status = 1;
    } catch (...) {
      std::fprintf(stderr, "error: unknown failure\n");
      status = 1;
    }
  }
  // Nothing is written after the stop.
  oddbEndToolProcess(status, &oddbStopDxfFileIoEngine);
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
    else if (std::strcmp(argv[i], "--recover") == 0)
      options.recover = true;
    else if (std::strcmp(argv[i], "--strict") == 0)
      options.strict = true;
    else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc)
      options.list = argv[++i];
    else if (!options.input)
      options.input = argv[i];
    else if (!options.output)
      options.output = argv[i];
    else
      usable = false;
  }
  if (!usable || !options.input || !options.output || !options.release) {
    std::fprintf(stderr, "usage: lumdex-dwgconvert IN OUT --release "
                         "R12|R13|R14|2000|2004|2007|2010|2013 [--binary] [--verify] "
                         "[--recover] [--strict] [--list FILE]\n");
    // Nothing started: the process ends without running the static destructors.
    oddbEndToolProcess(2, nullptr);
  }
  return run(options);
}
