/*
 * Exercises the audit record in four parts: the fix flag, the running counts, the two print calls
 * and the stored last message. Plain records are used for state, while a test subclass that
 * collects whatever is printed shows what reaches it. The print test registers the result buffer
 * class first, because it needs an object whose class name can be reported.
 */
#include "database/core/values/OdAuditInfo.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/values/OdResBuf.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AuditInfo, NewRecordCountsNothing) {
  OdAuditInfo info;
  EXPECT_FALSE(info.isFixMode());
  EXPECT_EQ(info.errorsFound(), 0);
  EXPECT_EQ(info.errorsFixed(), 0);
  EXPECT_EQ(info.objectsAudited(), 0);
  info.setFixMode(true);
  EXPECT_TRUE(info.isFixMode());
  info.setFixMode(false);
  EXPECT_FALSE(info.isFixMode());
}

TEST(AuditInfo, CountsAddSignedAmountsIndependently) {
  OdAuditInfo info;
  // The amounts accumulate rather than replace: 3 and then 2 give 5 found, and 4 followed by -1
  // gives 3 fixed. Each count is checked again after the other has changed.
  info.addErrorsFound(3);
  info.addErrorsFound(2);
  EXPECT_EQ(info.errorsFound(), 5);
  EXPECT_EQ(info.errorsFixed(), 0);
  info.addErrorsFixed(4);
  info.addErrorsFixed(-1);
  EXPECT_EQ(info.errorsFixed(), 3);
  EXPECT_EQ(info.numErrorsFixed(), 3);
  EXPECT_EQ(info.errorsFound(), 5);
  info.incrementObjectsAudited();
  info.incrementObjectsAudited();
  EXPECT_EQ(info.objectsAudited(), 2);
}

TEST(AuditInfo, PrintErrorByObjectReachesThePrintByClassName) {
  const OdTestRuntimeScope runtime;
  OdResBuf::rxInit();
  {
    // The inner block releases the records and the buffer before rxUninit takes their class away.
    OdTestAuditInfo info;
    OdResBufPtr object = OdResBuf::newRb();
    info.printError(object.get(), u"value", u"validation", u"default");
    info.printInfo(u"12 objects audited");
    ASSERT_EQ(info.m_errors.size(), 1u);
    // The name was not passed in: it is the class name of the object handed to printError. The
    // other three texts arrive in the order they were given.
    EXPECT_EQ(info.m_errors[0].name, OdString(u"OdResBuf"));
    EXPECT_EQ(info.m_errors[0].value, OdString(u"value"));
    EXPECT_EQ(info.m_errors[0].validation, OdString(u"validation"));
    EXPECT_EQ(info.m_errors[0].defaultValue, OdString(u"default"));
    ASSERT_EQ(info.m_infos.size(), 1u);
    EXPECT_EQ(info.m_infos[0], OdString(u"12 objects audited"));
    // Printing changes no count.
    EXPECT_EQ(info.errorsFound(), 0);

    // The base prints nowhere.
    OdAuditInfo base;
    base.printError(object.get(), u"a", u"b", u"c");
    base.printInfo(u"d");
  }
  OdResBuf::rxUninit();
}

TEST(AuditInfo, LastInfoRoundTrips) {
  OdAuditInfo info;
  const OdAuditInfo::LastInfo* initial = info.getLastInfo();
  EXPECT_TRUE(initial->text1.isEmpty());
  EXPECT_EQ(initial->word, 0);
  OdAuditInfo::LastInfo given;
  given.text1 = u"one";
  given.text2 = u"two";
  given.text3 = u"three";
  given.text4 = u"four";
  given.word = 42;
  info.setLastInfo(given);
  // Changing the source after storing it proves that the record keeps its own copy, since text1
  // must still read "one" below.
  given.text1 = u"changed";
  const OdAuditInfo::LastInfo* stored = info.getLastInfo();
  EXPECT_EQ(stored->text1, OdString(u"one"));
  EXPECT_EQ(stored->text2, OdString(u"two"));
  EXPECT_EQ(stored->text3, OdString(u"three"));
  EXPECT_EQ(stored->text4, OdString(u"four"));
  EXPECT_EQ(stored->word, 42);
}

} // namespace
