// lumdex_read_drawing FILE: reads a DWG or DXF drawing as the tools do, opens every object it
// holds and prints their count: a read alone, timed as a whole process by
// scripts/large-drawing-bench.py against other readers of the same file.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdUtf8Text.h"

#include <cstdio>

namespace {

class ReadHost : public ExHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  using ExHostAppServices::warning;
  void warning(const char*, OdResult, const OdDbObjectId&) override {}
  void warning(const char*, const OdString&) override {}
};

int run(const char* path) {
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  int status = 0;
  {
    OdStaticRxObject<ReadHost> host;
    try {
      const OdSmartPtr<OdRdFileBuf> in = OdRdFileBuf::createObject();
      in->open(odrxStringFromUtf8(path), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
      const OdDbDatabasePtr database = host.createDatabase(false);
      database->readStream(in.get(), false);
      OdDwgInfo info;
      oddbCountObjectsPerClass(database, info);
      OdUInt64 objects = 0;
      for (const auto& [name, count] : info.objectsPerClass)
        objects += count;
      std::printf("objects: %llu\n", static_cast<unsigned long long>(objects));
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   odrxUtf8FromString(error.description()).c_str());
      status = 1;
    }
  }
  oddbEndToolProcess(status, &oddbStopDxfFileIoEngine);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumdex_read_drawing FILE\n");
    return 2;
  }
  return run(argv[1]);
}
