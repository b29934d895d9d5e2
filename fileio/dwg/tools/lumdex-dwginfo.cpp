// lumdex-dwginfo FILE: prints what a DWG file holds (header string, release, code page, header
// variables, object map and objects per class) and the warnings the readers gave. FILE is UTF-8
// under every locale, and so is what the tool prints.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/ExThreadPoolModule.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdUtf8Text.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// No progress meter: standard output holds the report only.
class InfoHost : public ExHostAppServices {
public:
  InfoHost() { setMtMode(kExMtModeLoad); }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  using ExHostAppServices::warning;
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    m_warnings.emplace_back(code, id);
  }
  // Warnings given as texts (objects a damaged file lost, among them) count as well.
  void warning(const char*, const OdString& text) override { m_texts.push_back(text); }
  OdDwgInfoWarnings m_warnings;
  std::vector<OdString> m_texts;
};

// The modules linked into the tool.
const OdRxStaticModuleEntry kModules[] = {
    {ExThreadPoolModule::kModuleName, &ExThreadPoolModule::createModule}, {nullptr, nullptr}};

int run(const char* path) {
  odrxSetStaticModuleTable(kModules);
  OdStaticRxObject<ExSystemServices> services;
  oddbStartFileIoEngine(&services);
  int status = 0;
  // Lives until the process ends, as the drawing kept for it does.
  OdStaticRxObject<InfoHost> host;
  {
    try {
      const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
      file->open(odrxStringFromUtf8(path), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
      OdDbDatabasePtr database;
      const OdDwgInfo info =
          oddbCollectDwgInfo(file.get(), &host, &host.m_warnings, &host.m_texts, &database);
      // The process's end frees the drawing: it is not taken apart object by object.
      oddbKeepUntilToolEnds(database.get());
      std::printf("header string: %s\n", info.headerString.c_str());
      std::printf("version code: %d\n", info.versionCode);
      std::printf("release: %s\n", info.releaseName.c_str());
      std::printf("maintenance version: %d\n", info.maintenanceVersion);
      std::printf("code page: %d\n", info.codePage);
      std::printf("header variables:\n");
      for (const auto& [name, value] : info.variables)
        std::printf("  %s = %s\n", name.c_str(), value.c_str());
      std::printf("object map: %u objects\n", info.objectMapCount);
      std::printf("objects per class:\n");
      for (const auto& [name, count] : info.objectsPerClass)
        std::printf("  %s %u\n", name.c_str(), count);
      if (info.consumedObjects)
        std::printf("  (consumed) %u\n", info.consumedObjects);
      if (info.lostObjects)
        std::printf("  (lost) %u\n", info.lostObjects);
      std::printf("warnings: %zu\n", info.warnings.size());
      for (const std::string& warning : info.warnings)
        std::printf("  %s\n", warning.c_str());
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   odrxUtf8FromString(error.description()).c_str());
      status = 1;
    }
  }
  // Nothing is written after the stop.
  oddbEndToolProcess(status, &oddbStopFileIoEngine);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumdex-dwginfo FILE\n");
    return 2;
  }
  return run(argv[1]);
}
