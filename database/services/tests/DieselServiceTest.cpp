// The expression service over a database: variables as display text, the drawing's units, the
// environment, and whole evaluations against the drawing.
#include "database/core/diesel/OdDieselEvaluator.h"
#include "database/core/diesel/OdDieselService.h"
#include "database/services/tests/HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using header_test::HeaderFixture;

// Runs expressions through the evaluator against a fixture drawing and checks the variable, unit
// and environment answers it builds on. The first test queries the service directly; the second
// goes through this helper, which evaluates into a zeroed 256-character buffer, narrows the text
// and hands back the status if the caller asks for it. Both set header fields first, because
// results depend on the drawing's current values.
std::string evaluated(const char16_t* input, OdDbDatabase* database, int* status = nullptr) {
  OdChar output[256] = {};
  const int result = odDieselEvaluate(input, output, database);
  if (status)
    *status = result;
  return dbobject_test::narrow(OdString(output));
}

TEST(DieselService, VariablesUnitsAndEnvironment) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  fixture.impl()->m_header.m_LTSCALE = 1.5;
  OdDbDieselServiceImpl service(database);
  OdString value;
  ASSERT_TRUE(service.getVariable(OdString(u"CLAYER"), value));
  EXPECT_EQ(dbobject_test::narrow(value), "0");
  ASSERT_TRUE(service.getVariable(OdString(u"FONTALT"), value));
  EXPECT_EQ(dbobject_test::narrow(value), "simplex.shx");
  ASSERT_TRUE(service.getVariable(OdString(u"LTSCALE"), value));
  EXPECT_EQ(dbobject_test::narrow(value), "1.5000");
  EXPECT_FALSE(service.getVariable(OdString(u"NOSUCHVAR"), value));

  fixture.impl()->m_header.m_LUNITS = 2;
  fixture.impl()->m_header.m_LUPREC = 2;
  fixture.impl()->m_header.m_AUNITS = 3;
  OdInt32 linear = 0;
  OdInt32 precision = 0;
  OdInt32 angular = 0;
  // Null may be passed for a unit the caller does not want; here just three of the six are
  // requested.
  service.getUnits(&angular, nullptr, &linear, &precision, nullptr, nullptr);
  EXPECT_EQ(angular, 3);
  EXPECT_EQ(linear, 2);
  EXPECT_EQ(precision, 2);

  ::setenv("LUMDEX_DIESEL_PROBE", "\xE5\x9B\xBE", 1);
  ASSERT_TRUE(service.getEnvironment(OdString(u"LUMDEX_DIESEL_PROBE"), value));
  // The three bytes E5 9B BE are UTF-8 for the single character U+56FE, so the environment is
  // decoded, not widened byte by byte.
  EXPECT_EQ(value, OdString(u"\u56FE"));
  ::unsetenv("LUMDEX_DIESEL_PROBE");
  EXPECT_FALSE(service.getEnvironment(OdString(u"LUMDEX_DIESEL_PROBE"), value));
  // The value still held U+56FE from the earlier call, so a failed lookup must clear it.
  EXPECT_TRUE(value.isEmpty());
}

TEST(DieselService, EvaluatesAgainstTheDrawing) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  fixture.impl()->m_header.m_LUNITS = 2;
  fixture.impl()->m_header.m_LUPREC = 2;
  int status = 99;
  EXPECT_EQ(evaluated(u"Layer: $(getvar,clayer)", database, &status), "Layer: 0");
  EXPECT_EQ(status, 0);
  // No mode or precision is given, so the drawing's LUNITS 2 and LUPREC 2 apply and 3.14159
  // becomes 3.14.
  EXPECT_EQ(evaluated(u"$(rtos,3.14159)", database), "3.14");
  EXPECT_EQ(evaluated(u"[$(getenv,LUMDEX_DIESEL_UNSET_NAME)]", database), "[]");
  // The backslash keeps the two question marks and the parenthesis from being read as a trigraph.
  EXPECT_EQ(evaluated(u"$(getvar,nosuchvar)", database, &status), " $(GETVAR,?\?) ");
  EXPECT_EQ(status, 19);
}

} // namespace
