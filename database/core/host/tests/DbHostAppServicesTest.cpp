/*
 * Checks how the host services turn result codes into text and how the warning overloads all
 * arrive at one function taking a group and a finished text. A recording subclass overrides that
 * function and keeps what it gets, so the tests compare the final wording and not the steps before
 * it.
 */
#include "database/core/host/OdDbHostAppServices.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the warnings it is handed.
class RecordingHostServices : public OdDbHostAppServices {
public:
  using OdDbHostAppServices::warning;
  // A null group is stored as an empty string, because a std::string must not be built from a null
  // pointer.
  void warning(const char* group, const OdString& text) override {
    m_groups.push_back(group ? group : "");
    m_texts.push_back(odTestPrintable(text));
  }
  std::vector<std::string> m_groups;
  std::vector<std::string> m_texts;
};

TEST(DbHostAppServices, MessagesComeFromTheResultTable) {
  OdTestStartedRuntime runtime;
  OdStaticRxObject<OdDbHostAppServices> services;
  EXPECT_EQ(odTestPrintable(services.formatMessage(eNotInitializedYet)), "Not initialized yet");
  // The extra argument is put into the message text. Code 900 has no text of its own, so the
  // answer carries the number instead.
  EXPECT_EQ(odTestPrintable(services.formatMessage(503, 7)), "Set to 7");
  EXPECT_EQ(odTestPrintable(services.formatMessage(900)), "Unknown message (code: 900)");
  EXPECT_TRUE(services.getSAVEROUNDTRIP());
  services.setSAVEROUNDTRIP(false);
  EXPECT_FALSE(services.getSAVEROUNDTRIP());
}

TEST(DbHostAppServices, WarningsAboutObjects) {
  OdTestStartedRuntime runtime;
  const OdTestDatabaseClassesScope classes;
  {
    OdStaticRxObject<RecordingHostServices> services;
    services.warning(eInvalidInput, OdDbObjectId());
    services.warning("group", OdString(u"plain"));

    OdDbDatabasePtr database(new OdDbDatabase, kOdRxObjAttach);
    // No object is bound to handle 0x2F, so the warning can only add the handle, in hexadecimal
    // and on a line of its own.
    const OdDbObjectId unbound = database->getObjectIdByHandle(OdDbHandle(0x2F), true);
    services.warning("audit", eInvalidInput, unbound);

    const std::vector<std::string> texts = {"Invalid input", "plain", "Invalid input\\u000A(2F)"};
    EXPECT_EQ(services.m_texts, texts);
    const std::vector<std::string> groups = {"", "group", "audit"};
    EXPECT_EQ(services.m_groups, groups);
  }
}

} // namespace
