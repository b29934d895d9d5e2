/*
 * Runs OdSysVarAuditCheck on local variables without a database and reads the result from an audit
 * info that records each printed error. The check is given the address of the value and of its
 * replacement. A bad value is reported in both modes, but it is overwritten and counted as fixed
 * only in fix mode.
 */
#include "database/core/sysvars/OdSysVarAuditCheck.h"
#include "database/core/testsupport/OdTestAuditInfo.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SysVarAuditCheck, ByteOutsideItsRangeIsReportedAndFixedInFixMode) {
  const OdTestStartedRuntime runtime;
  for (bool fixMode : {false, true}) {
    SCOPED_TRACE(fixMode);
    // A new audit info for each pass keeps the counts below from adding up over the two modes.
    OdTestAuditInfo auditInfo;
    auditInfo.setFixMode(fixMode);
    // One above the upper bound of 15, so the smallest value that fails on that side.
    OdUInt8 dimzin = 16;
    const OdUInt8 metricDefault = 8;
    OdSysVarAuditCheck<OdUInt8>(nullptr, u"DIMZIN", &dimzin, &metricDefault, &auditInfo)
        .checkRange(0, 15);
    ASSERT_EQ(auditInfo.m_errors.size(), 1u);
    EXPECT_EQ(auditInfo.m_errors[0].name, OdString(u"Database header"));
    EXPECT_EQ(auditInfo.m_errors[0].value, OdString(u"System Variable \"DIMZIN\""));
    EXPECT_EQ(auditInfo.m_errors[0].validation, OdString(u"Not 0..15"));
    // The replacement is announced in both modes, even where the value then stays 16.
    EXPECT_EQ(auditInfo.m_errors[0].defaultValue, OdString(u"Set to 8"));
    EXPECT_EQ(auditInfo.errorsFound(), 1);
    EXPECT_EQ(auditInfo.errorsFixed(), fixMode ? 1 : 0);
    EXPECT_EQ(dimzin, fixMode ? 8 : 16);
  }
}

TEST(SysVarAuditCheck, ValuesInsideTheirRangePass) {
  const OdTestStartedRuntime runtime;
  OdTestAuditInfo auditInfo;
  auditInfo.setFixMode(true);
  OdUInt8 dimzin = 15;
  const OdUInt8 fix = 0;
  OdSysVarAuditCheck<OdUInt8>(nullptr, u"DIMZIN", &dimzin, &fix, &auditInfo).checkRange(0, 15);
  double dimexe = 0.0;
  // Negative zero equals 0.0 in a comparison and must pass; a test of the sign bit would report
  // it.
  double negativeZero = -0.0;
  const double fixReal = 0.18;
  OdSysVarAuditCheck<double>(nullptr, u"DIMEXE", &dimexe, &fixReal, &auditInfo).checkNotNegative();
  OdSysVarAuditCheck<double>(nullptr, u"DIMEXE", &negativeZero, &fixReal, &auditInfo)
      .checkNotNegative();
  EXPECT_TRUE(auditInfo.m_errors.empty());
  EXPECT_EQ(dimzin, 15);
}

TEST(SysVarAuditCheck, NegativeRealIsReported) {
  const OdTestStartedRuntime runtime;
  OdTestAuditInfo auditInfo;
  auditInfo.setFixMode(true);
  double dimexe = -0.5;
  const double imperialDefault = 0.18;
  OdSysVarAuditCheck<double>(nullptr, u"DIMEXE", &dimexe, &imperialDefault, &auditInfo)
      .checkNotNegative();
  ASSERT_EQ(auditInfo.m_errors.size(), 1u);
  EXPECT_EQ(auditInfo.m_errors[0].validation, OdString(u"Not >=0"));
  EXPECT_EQ(auditInfo.m_errors[0].defaultValue, OdString(u"Set to 0.18"));
  EXPECT_EQ(dimexe, 0.18);
}

} // namespace
