// The DIESEL evaluator over a scripted service: arithmetic, comparisons, logic, strings, quoting,
// the error texts, the limits and the date pictures.

#include "database/core/diesel/OdDieselEvaluator.h"
#include "database/core/diesel/OdDieselService.h"

#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

#include "platform/win32/time/WinTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

// Stands in for the database: a variable table that tests may extend, fixed unit settings, and a
// record of the last environment name asked for.
class ScriptedService : public OdDieselService {
public:
  // The lookup is exact and case-sensitive, so keys in `variables` must be upper case:
  // $(getvar,clayer) finds "CLAYER" because the evaluator passes the name on in upper case.
  bool getVariable(const OdString& name, OdString& value) override {
    const auto found = variables.find(std::u16string(name.wideChars(), name.length()));
    if (found == variables.end())
      return false;
    value = OdString(found->second.c_str());
    return true;
  }
  // Null pointers are skipped, as the interface allows. The linear precision of 3 is what turns
  // $(rtos,2.5) into "2.500"; explicit arguments, as in $(rtos,2.5,2,1), override it.
  void getUnits(OdInt32* angularMode, OdInt32* angularPrecision, OdInt32* linearMode,
                OdInt32* linearPrecision, OdInt32* zeroSuppression, OdInt32* unitMode) override {
    if (angularMode)
      *angularMode = 0;
    if (angularPrecision)
      *angularPrecision = 2;
    if (linearMode)
      *linearMode = 2;
    if (linearPrecision)
      *linearPrecision = 3;
    if (zeroSuppression)
      *zeroSuppression = 0;
    if (unitMode)
      *unitMode = 0;
  }
  // Reports every name as unset, so GETENV yields empty text, but keeps the name so a test can
  // check how the evaluator prepared it.
  bool getEnvironment(const OdString& name, OdString& /*value*/) override {
    lastEnvironmentName = std::u16string(name.wideChars(), name.length());
    return false;
  }

  std::map<std::u16string, std::u16string> variables{{u"CLAYER", u"Walls"}};
  std::u16string lastEnvironmentName;
};

class DieselEvaluator : public ::testing::Test {
protected:
  // Each call builds a new evaluator, while the service and its variables last for the whole test.
  std::u16string run(const std::u16string& input, int* status = nullptr) {
    OdDieselEvaluator evaluator(&service);
    std::u16string output;
    const int result = evaluator.evaluate(input, output);
    if (status)
      *status = result;
    // The depth must return to 0 on failure paths too, otherwise a later evaluation with the same
    // evaluator would have fewer EVAL levels left.
    EXPECT_EQ(evaluator.m_evalDepth, 0);
    return output;
  }
  ScriptedService service;
};

// Cuts each UTF-16 unit down to a char, which is lossless only for ASCII; the texts compared
// through it must stay within that range.
std::string narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

TEST_F(DieselEvaluator, FunctionsGiveTheirResults) {
  struct Case {
    std::u16string input;
    std::u16string want;
  };
  // Some rows pin less obvious rules. A leading 0 means octal, so 010 or 1 is 8 | 1 = 9. The pair
  // 1 and 1.00000000001 passes both = and <, so equality has a tolerance that less-than lacks.
  // INDEX and NTH count from 0, SUBSTR from 1.
  const Case cases[] = {
      {u"$(+,1,2)", u"3"},
      {u"$(/,7,2)", u"3.5"},
      {u"$(*)", u"1"},
      {u"$(-,10,1,2)", u"7"},
      {u"$(+)", u"0"},
      {u"$(=,1,1.00000000001)", u"1"},
      {u"$(<,1,1.00000000001)", u"1"},
      {u"$(!=,1,2)", u"1"},
      {u"$(>=,2,2)", u"1"},
      {u"$(and,true,3)", u"1"},
      {u"$(or,010,1)", u"9"},
      {u"$(xor,0x0F,1)", u"14"},
      {u"$(eq,abc,abc)", u"1"},
      {u"$(eq,abc,ABC)", u"0"},
      {u"$(fix,-3.9)", u"-3"},
      {u"$(if,1,yes,no)", u"yes"},
      {u"$(if,0,yes)", u""},
      {u"$(index,1,\"a,b,c\")", u"b"},
      {u"$(index,5,\"a,b,c\")", u""},
      {u"$(nth,1,a,b,c)", u"b"},
      {u"$(strfill,ab,3)", u"ababab"},
      {u"$(strlen,hello)", u"5"},
      {u"$(substr,hello,2,3)", u"ell"},
      {u"$(substr,hello,9)", u""},
      {u"$(substr,hello,3)", u"llo"},
      {u"$(upper,abc)", u"ABC"},
      {u"$(UpPeR,x)", u"X"},
      {u"$(getvar,clayer)", u"Walls"},
      {u"$(getenv,\"'path'\")", u""},
      {u"$(rtos,2.5)", u"2.500"},
      {u"$(rtos,2.5,2,1)", u"2.5"},
      {u"$(eval,\"$(+,1,1)\")", u"2"},
      {u"a $(+,1,$(*,2,3)) b", u"a 7 b"},
      {u"say \"\"hi\"\"", u"say hi"},
      {u"\"$(+,1,2)\" and \"\"\"q\"", u"$(+,1,2) and \"q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.input));
    int status = 99;
    EXPECT_EQ(narrow(run(c.input, &status)), narrow(c.want));
    EXPECT_EQ(status, 0);
  }
  // Left behind by the GETENV row: the quotes around path are gone and the name is in upper case.
  EXPECT_EQ(narrow(service.lastEnvironmentName), "PATH");
}

TEST_F(DieselEvaluator, ErrorsLeaveTheirTextAndStop) {
  struct Case {
    std::u16string input;
    std::u16string want;
    int status;
  };
  const Case cases[] = {
      {u"x $(foo,1) y", u"x  $(FOO)?? ", 10},
      {u"$(nth,5,a,b)", u" $(NTH,?\?) ", 12},
      {u"ab$(+,1,2", u"ab$?", 9},
      {u"$(+,1,2,3,4,5,6,7,8,9,10)", u"$?", 25},
      {u"$(+,x)", u" $(+,?\?) ", 6},
      {u"$(getvar,nosuch)", u" $(GETVAR,?\?) ", 16},
      {u"$(time,1)", u" $(TIME,?\?) ", 9},
      {u"$(strfill,ab,200)", u" $(++)", 17},
      {u"open \"quote", u"open quote", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.input));
    int status = 99;
    EXPECT_EQ(narrow(run(c.input, &status)), narrow(c.want));
    EXPECT_EQ(status, c.status);
  }
  // Ten items are allowed.
  EXPECT_EQ(narrow(run(u"$(+,1,2,3,4,5,6,7,8,9)")), "45");
}

TEST_F(DieselEvaluator, LimitsOfLengthAndEvalDepth) {
  // Literal text beyond 236 units ends with the overflow marker.
  const std::u16string longText(300, u'x');
  int literalStatus = 99;
  const std::u16string out = run(longText, &literalStatus);
  EXPECT_EQ(literalStatus, 0);
  // Literal text keeps 237 units ahead of the marker and the status stays 0. A macro result that
  // does not fit is left out whole, as in the next check, where 230 + 20 units would pass the
  // limit.
  EXPECT_EQ(out, std::u16string(237, u'x') + u" $(++)");
  // A result that would pass the limit is replaced by the marker.
  EXPECT_EQ(run(std::u16string(230, u'y') + u"$(strfill,ab,10)"),
            std::u16string(230, u'y') + u" $(++)");

  // Nested EVALs through quoting work.
  EXPECT_EQ(narrow(run(u"$(eval,\"$(eval,\"\"$(+,1,1)\"\")\")")), "2");
  // A variable whose text evaluates itself again: the 33rd nested EVAL fails, and with it
  // every outer one; the depth is back at 0 afterwards (checked by run).
  service.variables[u"SELF"] = u"$(eval,$(getvar,self))";
  int status = 0;
  EXPECT_EQ(narrow(run(u"$(eval,$(getvar,self))", &status)), " $(EVAL,?\?) ");
  // 22 is the length of the outer input alone; text evaluated inside the nested EVALs does not
  // count.
  EXPECT_EQ(status, 22);
}

TEST_F(DieselEvaluator, FormatRealAndEdtimePictures) {
  // 1e-13 vanishes at twelve decimals, so it must print as "0" with no leftover point or zeros.
  for (const auto& [value, want] : std::initializer_list<std::pair<double, const char*>>{
           {3.5, "3.5"}, {3.0, "3"}, {0.0, "0"}, {-0.25, "-0.25"}, {1e-13, "0"}}) {
    const OdString text = oddbDieselFormatReal(value);
    EXPECT_EQ(narrow(std::u16string(text.wideChars(), text.length())), want) << value;
  }

  // Julian day 2451545 is Saturday 1 January 2000; 0.75 of the day is 18:00.
  EXPECT_EQ(narrow(run(u"$(edtime,2451545.75,DDDD DDD D MONTH MON MO M YYYY YY HH:MM:SS)")),
            "Saturday Sat 1 January Jan 01 1 2000 00 18:00:00");
  // An am/pm or A/P mark in the picture switches H to the 12-hour clock, so the hour printed as 18
  // above becomes 6.
  EXPECT_EQ(narrow(run(u"$(edtime,2451545.75,H:MM am/pm A/P)")), "6:00 pm P");

  // Time 0 is now on the local clock, on a 12-hour clock with lower-case am or pm.
  const OdLocalClockReader previous = odrxSetLocalClockReader([](SYSTEMTIME* time) {
    *time = SYSTEMTIME{};
    time->wYear = 2024;
    time->wMonth = 3;
    time->wDay = 5;
    // Midnight is the edge case of the 12-hour clock: hour 0 must print as 12.
    time->wHour = 0;
    time->wMinute = 7;
  });
  EXPECT_EQ(narrow(run(u"$(edtime,0,H:MM am/pm D MON YYYY)")), "12:07 am 5 Mar 2024");
  // The EXPECT above does not leave the test on failure, so the earlier reader is put back either
  // way.
  odrxSetLocalClockReader(previous);
}

TEST_F(DieselEvaluator, TimeCountsSecondsWithoutTruncation) {
  // Universal calendar fields through the local conversion: under a pinned universal zone, the
  // clock's own seconds (past 2^31 on a 64-bit count alike).
  const char* previous = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = previous ? previous : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  const std::u16string out = run(u"$(time)");
  const std::time_t now = std::time(nullptr);
  // A variable that was not set is removed again rather than left empty.
  if (previous)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  // Guards stoll, which throws on empty text. It comes after the zone is restored because a
  // failing ASSERT returns at once.
  ASSERT_FALSE(out.empty());
  EXPECT_NEAR(double(std::stoll(narrow(out))), double(now), 5.0);
}

} // namespace
