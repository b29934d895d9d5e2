#pragma once
// The engine with a new drawing of host services that lend a recording progress meter, and an
// importer aimed at that drawing.

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dwfimport_test {

class RecordingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString&) override { ++starts; }
  void stop() override {}
  void meterProgress() override { ++steps; }
  void setLimit(OdInt32 max) override { limit = max; }

  int starts = 0;
  int steps = 0;
  OdInt32 limit = 0;
};

struct ImportHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override {
    ++lent;
    return &meter;
  }
  void releaseProgressMeter(OdDbHostAppProgressMeter* given) override {
    if (given == &meter)
      ++returned;
  }
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override { warnings.push_back(text); }

  std::vector<OdString> warnings;

  RecordingMeter meter;
  int lent = 0;
  int returned = 0;
};

// The test system services with a code page and GUIDs, which new drawings take.
class ImportSystemServices : public ExSystemServices {
public:
  OdInt32 systemCodePage() const override { return 30; }
  OdString createGuid() override {
    OdString guid;
    guid.format(u"{00000000-0000-0000-0000-%012X}", ++m_guidCount);
    return guid;
  }

private:
  unsigned m_guidCount = 0;
};

class DwfImportFixture : public ::testing::Test {
protected:
  DwfImportFixture() { oddbStartEngine(&s_services); }
  ~DwfImportFixture() override {
    importer.release();
    database.release();
    oddbStopEngine();
  }

  void SetUp() override {
    database = host.createDatabase(true);
    importer = OdRxObjectImpl<TD_DWF_IMPORT::DwfImporter>::createObject();
    properties().setDatabase(database.get());
  }

  TD_DWF_IMPORT::DwfProperties& properties() { return importer->dwfProperties(); }

  // Imports the bytes given as the "Stream" property.
  OdInt32 importBytes(const std::vector<std::uint8_t>& bytes);

  // The entities of a block by class name, in order.
  std::vector<OdDbObjectId> entitiesOf(const OdDbObjectId& blockId) const;
  std::map<std::string, int> classCounts(const OdDbObjectId& blockId) const;
  OdDbObjectId blockNamed(const OdString& name) const;

  static inline OdStaticRxObject<ImportSystemServices> s_services;
  OdStaticRxObject<ImportHost> host;
  OdDbDatabasePtr database;
  OdSmartPtr<TD_DWF_IMPORT::DwfImporter> importer;
};

// The corpus package and its W2D stream.
std::string underlayPath();
const std::vector<std::uint8_t>& underlayBytes();
const std::vector<std::uint8_t>& underlayW2d();

} // namespace dwfimport_test
