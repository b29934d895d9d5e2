#pragma once
// Test support of the header conversions: host services that record their warnings and the
// progress they are shown, on a new drawing of the engine.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/testsupport/OdTestHostAppServices.h"
#include "database/services/tests/DbEngineScope.h"

#include <string>
#include <vector>

namespace conversion_test {

using dbobject_test::Log;

// A meter that logs "start <text>", "limit <n>", "step <count>" and "stop".
class RecordingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString& text) override {
    m_log.push_back(std::string("start ") + text.ansiChars());
  }
  void stop() override { m_log.push_back("stop"); }
  void meterProgress() override { m_log.push_back("step " + std::to_string(++m_steps)); }
  void setLimit(OdInt32 max) override { m_log.push_back("limit " + std::to_string(max)); }

  Log m_log;
  int m_steps = 0;
};

// Host services that lend the recording meter (when `m_lendMeter`) and keep their warnings.
class ConversionHost : public OdTestHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override {
    if (!m_lendMeter)
      return nullptr;
    ++m_lent;
    return &m_meter;
  }
  void releaseProgressMeter(OdDbHostAppProgressMeter* meter) override {
    if (meter == &m_meter)
      ++m_returned;
  }

  bool m_lendMeter = true;
  RecordingMeter m_meter;
  int m_lent = 0;
  int m_returned = 0;
};

// The engine with a new imperial drawing of the conversion host.
struct ConversionFixture : ::testing::Test {
  dbobject_test::DatabaseEngineScope scope;
  OdStaticRxObject<ConversionHost> host;
  OdDbDatabasePtr database;

  void SetUp() override { database = host.createDatabase(true, 0); }
  void TearDown() override { database.release(); }

  OdDbDictionaryPtr namedObjects(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow(mode));
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> texts;
    for (const OdString& text : host.m_warnings)
      texts.push_back(text.ansiChars());
    return texts;
  }
};

} // namespace conversion_test
