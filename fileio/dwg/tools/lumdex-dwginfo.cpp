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
#include "runtime/system/ExProgramModules.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdUtf8Text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// No progress meter: standard output holds the report only.
class InfoHost : public ExHostAppServices {
public:
  InfoHost() { setMtMode(kExMtModeProgram); }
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

// The modules linked into the tool: those of every program.
constexpr auto kModules = exProgramModuleTable();

int run(const char* path) {
  odrxSetStaticModuleTable(kModules.data());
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
      // The report is made whole and written at once.
      std::string report;
      report.reserve(16384);
      const auto line = [&report](const char* label, const std::string& text) {
        report.append(label).append(text).push_back('\n');
      };
      line("header string: ", info.headerString);
      line("version code: ", std::to_string(info.versionCode));
      line("release: ", info.releaseName);
      line("maintenance version: ", std::to_string(info.maintenanceVersion));
      line("code page: ", std::to_string(info.codePage));
      report.append("header variables:\n");
      {
        // "  NAME = VALUE\n" per variable, written into room made for all of them at once.
        std::size_t room = 0;
        for (const auto& [name, value] : info.variables)
          room += name.size() + value.size() + 6;
        const std::size_t start = report.size();
        report.resize(start + room);
        char* out = report.data() + start;
        for (const auto& [name, value] : info.variables) {
          *out++ = ' ';
          *out++ = ' ';
          out = std::copy(name.begin(), name.end(), out);
          *out++ = ' ';
          *out++ = '=';
          *out++ = ' ';
          out = std::copy(value.begin(), value.end(), out);
          *out++ = '\n';
        }
      }
      report.append("object map: ").append(std::to_string(info.objectMapCount));
      report.append(" objects\nobjects per class:\n");
      for (const auto& [name, count] : info.objectsPerClass)
        report.append("  ").append(name).append(" ").append(std::to_string(count)).push_back('\n');
      if (info.consumedObjects)
        line("  (consumed) ", std::to_string(info.consumedObjects));
      if (info.lostObjects)
        line("  (lost) ", std::to_string(info.lostObjects));
      line("warnings: ", std::to_string(info.warnings.size()));
      for (const std::string& warning : info.warnings)
        line("  ", warning);
      std::fwrite(report.data(), 1, report.size(), stdout);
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
    // Nothing started: the process ends without running the static destructors.
    oddbEndToolProcess(2, nullptr);
  }
  return run(argv[1]);
}
