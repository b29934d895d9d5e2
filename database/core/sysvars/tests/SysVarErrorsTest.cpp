/*
 * Covers the system variable errors and the value checks that throw them: the wording for each
 * kind of range, the limits an error carries, and which values pass. The tests build errors
 * directly or run a check on a literal value, then compare the description, name, code and limits.
 * None of them has a database, so the id checks are exercised only up to the point where one is
 * needed. Each test opens a SysVarScope first, because the limits are result buffers and need
 * their class registered.
 */
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The run time with the result-buffer class the limits are made of.
class SysVarScope {
public:
  // The member m_runtime is constructed before this body runs, so the run time is already started
  // when the class is registered. On the way out the destructor body unregisters the class before
  // the member stops the run time.
  SysVarScope() { OdResBuf::rxInit(); }
  ~SysVarScope() { OdResBuf::rxUninit(); }
  // A copy would unregister the result buffer class a second time.
  SysVarScope(const SysVarScope&) = delete;
  SysVarScope& operator=(const SysVarScope&) = delete;

private:
  OdTestStartedRuntime m_runtime;
};

struct DescriptionRow {
  const char* label;
  // A function instead of a finished error, so that each error is made inside the loop, under the
  // trace that names its row.
  std::function<OdError_InvalidSysvarValue()> make;
  const OdChar* expected;
};

// Integer bounds that are neighbours in ascending order give the "or" wording, other integer
// bounds the "between" wording. So 0 and 1 give "0 or 1 only", while the reversed 1 and 0 do not
// count as neighbours. The row ending at 2147483647 would catch a neighbour test that adds one to
// the upper bound and overflows. Real bounds use "between" even for 0 and 1.
TEST(SysVarErrors, DescriptionsByKindOfRange) {
  const SysVarScope scope;
  const DescriptionRow rows[] = {
      {"0..1", [] { return OdError_InvalidSysvarValue(u"DIMALT", 0, 1); },
       u"Requires 0 or 1 only."},
      {"-1..0", [] { return OdError_InvalidSysvarValue(u"X", -1, 0); }, u"Requires -1 or 0 only."},
      {"0..4", [] { return OdError_InvalidSysvarValue(u"DIMTAD", 0, 4); },
       u"Requires an integer between 0 and 4."},
      {"upper at the top of the range",
       [] { return OdError_InvalidSysvarValue(u"X", 2147483646, 2147483647); },
       u"Requires 2147483646 or 2147483647 only."},
      {"reversed range", [] { return OdError_InvalidSysvarValue(u"X", 1, 0); },
       u"Requires an integer between 1 and 0."},
      {"real 0..1", [] { return OdError_InvalidSysvarValue(u"FACETRES", 0.0, 1.0); },
       u"Requires a real between 0 and 1."},
      // The formatter's %g writes three exponent digits.
      {"real with exponents", [] { return OdError_InvalidSysvarValue(u"STEPSIZE", 1e-6, 1e6); },
       u"Requires a real between 1e-006 and 1e+006."},
      {"name only", [] { return OdError_InvalidSysvarValue(u"TEST"); },
       u"Cannot set TEST to that value."},
      {"empty name", [] { return OdError_InvalidSysvarValue(OdString()); },
       u"Cannot set  to that value."},
  };
  for (const DescriptionRow& row : rows) {
    SCOPED_TRACE(row.label);
    const OdError_InvalidSysvarValue error = row.make();
    EXPECT_EQ(error.description(), OdString(row.expected));
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST(SysVarErrors, UnknownVariable) {
  const SysVarScope scope;
  try {
    throw OdError_UnknownSysvar(OdString(u"TEST"));
  } catch (const OdError_UnknownSysvar& error) {
    EXPECT_EQ(error.description(), OdString(u"Unknown System Variable TEST"));
    EXPECT_EQ(error.name(), OdString(u"TEST"));
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

// The group code of a limit tells how to read it: 5010 goes with getInt32 and 5001 with getDouble.
// An error made from a name alone has null limits, so a handler must test them before use.
TEST(SysVarErrors, LimitsTellTheKindOfRange) {
  const SysVarScope scope;
  const OdError_InvalidSysvarValue integers(u"DIMADEC", 0, 8);
  // An assertion that ends the test, because the next lines dereference the limits.
  ASSERT_FALSE(integers.lowerLimit().isNull());
  EXPECT_EQ(integers.lowerLimit()->groupCode(), 5010);
  EXPECT_EQ(integers.upperLimit()->getInt32(), 8);
  EXPECT_EQ(integers.name(), OdString(u"DIMADEC"));

  const OdError_InvalidSysvarValue reals(u"LATITUDE", -90.0, 90.0);
  EXPECT_EQ(reals.lowerLimit()->groupCode(), 5001);
  EXPECT_EQ(reals.upperLimit()->getDouble(), 90.0);

  const OdError_InvalidSysvarValue nameOnly(u"CELWEIGHT");
  EXPECT_TRUE(nameOnly.lowerLimit().isNull());
  EXPECT_TRUE(nameOnly.upperLimit().isNull());
}

TEST(SysVarErrors, CaughtAsOdErrorWithTheDescriptionAsMessage) {
  const SysVarScope scope;
  try {
    throw OdError_InvalidSysvarValue(u"DIMALT", 0, 1);
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
    EXPECT_EQ(error.description(), OdString(u"Requires 0 or 1 only."));
    // Copies share the context, limits included.
    const OdError copy = error;
    // Copying into an OdError keeps only the base part, so the name and limits survive through the
    // shared context. Comparing the pointers proves that it is shared and not duplicated.
    EXPECT_EQ(copy.context().get(), error.context().get());
  }
}

// Turns the throw into a result code so that a case fits on one line. Only the refusal is caught;
// another exception would fail the test. The null database does no harm, as a range check reads
// just the name and the value.
template <class T>
OdResult checkRange(T value, T min, T max) {
  try {
    OdSysVarValueCheck<T>(u"VAR", nullptr, value).validateRange(min, max);
  } catch (const OdError_InvalidSysvarValue& error) {
    return error.code();
  }
  return eOk;
}

TEST(SysVarErrors, RangeChecksIncludeTheBoundsAndPassNaN) {
  const SysVarScope scope;
  EXPECT_EQ(checkRange(0.01, 0.01, 10.0), eOk);
  EXPECT_EQ(checkRange(10.0, 0.01, 10.0), eOk);
  EXPECT_EQ(checkRange(0.00999, 0.01, 10.0), eInvalidInput);
  EXPECT_EQ(checkRange(std::numeric_limits<double>::quiet_NaN(), 0.01, 10.0), eOk);
  // The type is spelled out because plain literals would deduce int, for which validateRange has
  // no definition.
  EXPECT_EQ(checkRange<OdInt16>(-1, 0, 8), eInvalidInput);
  EXPECT_EQ(checkRange<OdInt16>(8, 0, 8), eOk);
  EXPECT_EQ(checkRange<OdUInt16>(9, 0, 8), eInvalidInput);

  // The helper drops the text, so this case calls the check directly. The bound 10.0 is printed as
  // "10", and the dot after it ends the sentence.
  try {
    OdSysVarValueCheck<double>(u"FACETRES", nullptr, 0.00999).validateRange(0.01, 10.0);
    ADD_FAILURE() << "no error";
  } catch (const OdError_InvalidSysvarValue& error) {
    EXPECT_EQ(error.description(), OdString(u"Requires a real between 0.01 and 10."));
    EXPECT_EQ(error.name(), OdString(u"FACETRES"));
  }
}

TEST(SysVarErrors, LineweightsOfTheStandardSetPass) {
  const SysVarScope scope;
  // Written out again instead of shared with the check, so that a change to its list shows up
  // here.
  const OdInt32 accepted[] = {-3, -2, -1, 0,  5,  9,  13,  15,  18,  20,  25,  30,  35, 40,
                              50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  for (OdInt32 value : accepted) {
    SCOPED_TRACE(value);
    const auto weight = static_cast<OdDb::LineWeight>(value);
    EXPECT_EQ(OdSysVarValueCheck<OdDb::LineWeight>(u"CELWEIGHT", nullptr, weight).validate(),
              weight);
  }
  // -4 and 212 lie just beyond the two ends, while 1 and 12 fall into gaps of the list, which a
  // plain range test would let through.
  for (OdInt32 value : {-4, 1, 12, 212, 1000}) {
    SCOPED_TRACE(value);
    try {
      OdSysVarValueCheck<OdDb::LineWeight>(u"CELWEIGHT", nullptr,
                                           static_cast<OdDb::LineWeight>(value))
          .validate();
      ADD_FAILURE() << "no error";
    } catch (const OdError_InvalidSysvarValue& error) {
      EXPECT_EQ(error.description(), OdString(u"Cannot set CELWEIGHT to that value."));
      // Null limits confirm the form with the name only, since a list of widths has no range to
      // report.
      EXPECT_TRUE(error.lowerLimit().isNull());
    }
  }
}

TEST(SysVarErrors, IdCheckWithoutAnyDatabaseRefuses) {
  const SysVarScope scope;
  // The null id gives no database; a check that does not let it pass has none to look in.
  const OdSysVarIdCheck check(u"CLAYER", nullptr, OdDbObjectId());
  try {
    oddbCheckLayerId(check);
    ADD_FAILURE() << "no error";
  } catch (const OdError_InvalidSysvarValue& error) {
    EXPECT_EQ(error.name(), OdString(u"CLAYER"));
  }
  // The text-style check passes its flag on to the table, so it needs a database too.
  EXPECT_THROW(oddbCheckTextStyleId(OdSysVarIdCheck(u"TEXTSTYLE", nullptr, OdDbObjectId()), true),
               OdError_InvalidSysvarValue);
  // Checks that let the null id pass return before looking for a database.
  EXPECT_NO_THROW(oddbCheckMaterialId(OdSysVarIdCheck(u"CMATERIAL", nullptr, OdDbObjectId())));
  // The UCS check goes through checkTable and the material check through checkDictionary, so the
  // two lines cover the early return of both.
  EXPECT_NO_THROW(oddbCheckUcsId(OdSysVarIdCheck(u"UCSNAME", nullptr, OdDbObjectId())));
}

} // namespace
