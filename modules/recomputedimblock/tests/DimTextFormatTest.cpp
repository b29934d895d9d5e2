// Measurement texts: every linear unit format with rounding and zero suppression, tolerances,
// limits, prefixes and suffixes, sub-units, alternate units, the user's text and the switches;
// the angular formats; the Windows-desktop format without any locale switch.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"
#include "modules/recomputedimblock/linear/OdAlignedDimRecomputor.h"
#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"
#include "modules/recomputedimblock/text/OdDimTextFormat.h"
#include "runtime/text/OdFormatDouble.h"

#include <atomic>
#include <clocale>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace recompute_test;

// Cuts each character to a single char, so a comparison is exact for ASCII text alone. Expected
// strings in this file must therefore stay within ASCII.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Runs the text formatting on a bare recomputor, with no dimension entity and no block. A test
// sets dimension variables in record, and compose() puts the value and the user's text into the
// recomputor and returns the finished string. The record is not added to the drawing; it just
// carries the variables.
class DimTextFormat : public DrawingFixture {
protected:
  DimTextFormat() {
    recomputor = OdRxObjectImpl<OdAlignedDimRecomputor, OdDimRecomputor>::createObject();
    // Ties the recomputor to the fixture's drawing, the same one on which the metric tolerance
    // test sets MEASUREMENT.
    recomputor->database = database.get();
    record = OdDbDimStyleTableRecord::createObject();
    // With 0 the result has no alignment code in front. The DIMTOLJ case below shows the
    // difference: with 1 the text "fixed" becomes "\A1;fixed".
    record->setDimtolj(0);
    record->setDimdsep(u'.');
    // With 0 decimals keep their trailing zeros, so 5 reads 5.00, but zero feet and zero inches
    // are dropped, so 24 in engineering units reads 2'.
    record->setDimzin(0);
    record->setDimdec(2);
    record->setDimlunit(2);
    record->setDimtxt(2.5);
    record->setDimscale(1.0);
  }

  // Sets both inputs on each call, so no value or user text is left over from an earlier one.
  // Changes made to record between two calls do carry over, which lets a test vary one variable at
  // a time.
  std::string compose(double measurement, const OdString& text = OdString()) {
    recomputor->measurement = measurement;
    recomputor->dimensionText = text;
    OdString out;
    recomputor->composeMeasurementText(out, record.get());
    return narrow(out);
  }

  OdDimRecomputorPtr recomputor;
  OdDbDimStyleTableRecordPtr record;
};

// One row of the table: set changes a record that already holds the base values, value is the
// measurement, and text is the user's text, where an empty string gives the measured value alone.
struct Case {
  const char* name;
  std::function<void(OdDbDimStyleTableRecord*)> set;
  double value;
  const char16_t* text;
  const char* expected;
};

TEST_F(DimTextFormat, UnitFormatsTolerancesAndAffixes) {
  using R = OdDbDimStyleTableRecord;
  const std::vector<Case> cases = {
      {"trailing zeros", [](R* r) { r->setDimzin(8); }, 2.5, u"", "2.5"},
      {"trailing zeros whole", [](R* r) { r->setDimzin(8); }, 3.0, u"", "3"},
      {"leading zeros", [](R* r) { r->setDimzin(4); }, 0.75, u"", ".75"},
      {"DIMRND half rounds down",
       [](R* r) {
         // 1.25 is 2.5 steps of 0.5, an exact tie that goes down to 2 steps, hence 1.0. The next
         // case is a tie as well, but in the decimal precision, and there 0.25 goes up to 0.3.
         r->setDimrnd(0.5);
         r->setDimdec(1);
       },
       1.25, u"", "1.0"},
      {"precision half rounds up", [](R* r) { r->setDimdec(1); }, 0.25, u"", "0.3"},
      {"separator", [](R* r) { r->setDimdsep(u','); }, 3.14159, u"", "3,14"},
      {"scientific",
       [](R* r) {
         // 1250 is 1.25 × 10^3; four decimals give 1.2500, and the exponent is padded to two
         // digits. The next case shows that a third exponent digit is kept when the value needs
         // it.
         r->setDimlunit(1);
         r->setDimdec(4);
       },
       1250.0, u"", "1.2500E+03"},
      {"scientific keeps a needed exponent digit",
       [](R* r) {
         r->setDimlunit(1);
         r->setDimdec(1);
       },
       1e100, u"", "1.0E+100"},
      {"architectural",
       [](R* r) {
         // 40.5 inches are 3 × 12 + 4.5, so 3 feet, 4 inches and a half. Precision 4 rounds to
         // sixteenths, and 8/16 is reduced to 1/2. DIMFRAC 0 stacks the fraction with "/".
         r->setDimlunit(4);
         r->setDimdec(4);
         r->setDimfrac(0);
       },
       40.5, u"", "3'-4{\\H1.000000x;\\S1/2;}\""},
      {"architectural whole feet",
       [](R* r) {
         r->setDimlunit(4);
         r->setDimdec(4);
       },
       36.0, u"", "3'"},
      {"architectural fraction only",
       [](R* r) {
         // Both the zero feet and the zero inches are left out, so the stacked fraction stands
         // alone before the inch mark.
         r->setDimlunit(4);
         r->setDimdec(4);
       },
       0.5, u"", "{\\H1.000000x;\\S1/2;}\""},
      {"engineering",
       [](R* r) {
         r->setDimlunit(3);
         r->setDimzin(1);
       },
       30.0, u"", "2'-6.00\""},
      {"engineering whole feet", [](R* r) { r->setDimlunit(3); }, 24.0, u"", "2'"},
      // A negative value: one sign before the whole text, never inside feet and inches.
      {"engineering negative",
       [](R* r) {
         r->setDimlunit(3);
         r->setDimzin(1);
       },
       -30.0, u"", "-2'-6.00\""},
      {"engineering negative inches only", [](R* r) { r->setDimlunit(3); }, -6.0, u"", "-6.00\""},
      {"architectural negative",
       [](R* r) {
         r->setDimlunit(4);
         r->setDimdec(4);
         r->setDimfrac(0);
       },
       -40.5, u"", "-3'-4{\\H1.000000x;\\S1/2;}\""},
      {"architectural negative whole feet",
       [](R* r) {
         r->setDimlunit(4);
         r->setDimdec(4);
       },
       -36.0, u"", "-3'"},
      {"fractional plain",
       [](R* r) {
         // Precision 3 means eighths: 2.375 is 2 and 3/8. DIMFRAC 2 writes the fraction as plain
         // text after a space, while DIMFRAC 1 in the next case stacks it with "#".
         r->setDimlunit(5);
         r->setDimfrac(2);
         r->setDimdec(3);
       },
       2.375, u"", "2 3/8"},
      {"fractional diagonal",
       [](R* r) {
         r->setDimlunit(5);
         r->setDimfrac(1);
         r->setDimdec(3);
       },
       2.375, u"", "2{\\H1.000000x;\\S3#8;}"},
      {"symmetric tolerance",
       [](R* r) {
         r->setDimtol(true);
         // Equal deviations collapse into one value behind the plus-minus code. It has one decimal
         // from DIMTDEC, while the measurement keeps the two of DIMDEC.
         r->setDimtp(0.1);
         r->setDimtm(0.1);
         r->setDimtdec(1);
       },
       5.0, u"", "5.00%%p0.1"},
      {"stacked tolerance",
       [](R* r) {
         r->setDimtol(true);
         r->setDimtp(0.2);
         r->setDimtm(0.1);
         r->setDimtdec(1);
       },
       5.0, u"", "5.00\\S+0.2^-0.1;"},
      {"limits with a text factor",
       [](R* r) {
         r->setDimlim(true);
         // The limits are 10 + 0.1 = 10.1 and 10 - 0.2 = 9.8, and they replace the measurement.
         // The height code is DIMTXT × DIMTFAC, 2.5 × 0.5 = 1.25.
         r->setDimtp(0.1);
         r->setDimtm(0.2);
         r->setDimtdec(1);
         r->setDimtfac(0.5);
       },
       10.0, u"", "{\\H1.250000;\\S10.1^9.8;}"},
      {"tolerance wins over limits",
       [](R* r) {
         r->setDimlim(true);
         r->setDimtol(true);
         r->setDimtp(0.2);
         r->setDimtm(0.1);
         r->setDimtdec(1);
       },
       5.0, u"", "5.00\\S+0.2^-0.1;"},
      {"user text around the value", [](R* r) { r->setDimdec(0); }, 5.0, u"L=<> mm", "L=5 mm"},
      {"user text without placeholder", [](R*) {}, 5.0, u"fixed", "fixed"},
      {"user text with DIMTOLJ", [](R* r) { r->setDimtolj(1); }, 5.0, u"fixed", "\\A1;fixed"},
      {"suffix after placeholder", [](R* r) { r->setDimpost(u"<> mm"); }, 5.0, u"", "5.00 mm"},
      {"suffix without placeholder", [](R* r) { r->setDimpost(u"mm"); }, 5.0, u"", "5.00mm"},
      {"both placeholders: value at []", [](R* r) { r->setDimpost(u"a[]b<>c"); }, 5.0, u"",
       "a5.00b<>c"},
      {"sub-units",
       [](R* r) {
         // 0.25 × 100 gives 25, and the "cm" of DIMMZS takes the place of the "m" from DIMPOST.
         r->setDimmzf(100.0);
         r->setDimmzs(u"cm");
         r->setDimpost(u"<>m");
         r->setDimdec(0);
       },
       0.25, u"", "25cm"},
      {"alternate units",
       [](R* r) {
         r->setDimalt(true);
         r->setDimaltf(25.4);
         r->setDimaltu(2);
         r->setDimaltd(1);
         r->setDimdec(0);
       },
       1.0, u"", "1 [25.4]"},
      {"alternate units at []",
       [](R* r) {
         // DIMALT is not set here: the "[]" in the user's text is enough to bring in the alternate
         // value, 1 × 25.4. The two spaces in the result are the user's own and the one that leads
         // the bracketed value.
         r->setDimaltf(25.4);
         r->setDimaltu(2);
         r->setDimaltd(1);
         r->setDimdec(0);
       },
       1.0, u"<> or [] inch", "1 or  [25.4] inch"},
      {"underline switches stay for compose", [](R* r) { r->setDimdec(0); }, 5.0, u"%%Uword%%U <>",
       "%%Uword%%U 5"},
  };
  for (const Case& c : cases) {
    // A fresh record with the fixture's base values for each case, so that the variables set by
    // one row cannot reach the next.
    record = OdDbDimStyleTableRecord::createObject();
    record->setDimtolj(0);
    record->setDimdsep(u'.');
    record->setDimzin(0);
    record->setDimdec(2);
    record->setDimlunit(2);
    record->setDimtxt(2.5);
    record->setDimscale(1.0);
    c.set(record.get());
    EXPECT_EQ(compose(c.value, OdString(c.text)), c.expected) << c.name;
  }
}

TEST_F(DimTextFormat, MetricZeroDeviationHasNoSign) {
  // In a metric drawing a zero deviation gets a space where the sign would stand, which keeps the
  // digits of the two stacked values in step.
  database->setMEASUREMENT(1);
  record->setDimtol(true);
  record->setDimtp(0.0);
  record->setDimtm(0.1);
  record->setDimtdec(1);
  EXPECT_EQ(compose(5.0), "5.00\\S 0.0^-0.1;");
  // With 1 the values are stacked by "~." in place of "^". The upper deviation is raised to 0.2 as
  // well, so it has its plus sign again.
  recomputor->toleranceAlignment = 1;
  record->setDimtp(0.2);
  EXPECT_EQ(compose(5.0), "5.00\\S+0.2~.-0.1;");
}

TEST_F(DimTextFormat, UnderlineAndOverlineSwitchesAlternate) {
  // Each mark toggles, whatever its letter case: the first underline mark starts with "\L" and the
  // next ends with "\l". Overlines are counted apart from underlines, and other codes such as
  // "%%c" pass unchanged.
  EXPECT_EQ(narrow(OdDimRecomputor::convertUnderlineOverline(u"%%Uword%%u and %%O1%%o %%c")),
            "\\Lword\\l and \\O1\\o %%c");
}

TEST_F(DimTextFormat, FirstSplitMarkBecomesALineBreakInTheBaseFormat) {
  // The aligned kind keeps "\X" for its layout; the base turns the first one into "\P".
  record->setDimdec(0);
  recomputor->measurement = 5.0;
  recomputor->dimensionText = u"<>\\Xbelow\\Xagain";
  OdString aligned;
  recomputor->formatMeasurementText(aligned, record.get());
  EXPECT_EQ(narrow(aligned), "5\\Xbelow\\Xagain");
  OdString base;
  // The qualified name bypasses the aligned kind's override and runs the base version on the same
  // inputs, so the two results differ just by the handling of the first mark.
  recomputor->OdDimRecomputor::formatMeasurementText(base, record.get());
  EXPECT_EQ(narrow(base), "5\\Pbelow\\Xagain");
}

TEST(DimAngleFormat, AngularUnits) {
  // Values are in radians: a quarter turn is 100 gradians, an eighth is 45 degrees, and 1.5 stays
  // as it is in radians. A unit code outside the known ones, here 9, gives an empty text.
  struct AngleCase {
    double value;
    OdInt16 units;
    OdInt16 precision;
    const char* expected;
  } const cases[] = {
      {std::numbers::pi / 2.0, 2, 0, "100g"},
      {std::numbers::pi / 4.0, 0, 1, "45.0%%d"},
      {1.5, 3, 2, "1.50r"},
      {1.0, 9, 2, ""},
  };
  for (const AngleCase& c : cases) {
    OdString out;
    oddbDimFormatAngle(out, c.value, c.units, c.precision, 0, u'.');
    EXPECT_EQ(narrow(out), c.expected) << c.units;
  }
}

TEST_F(DimTextFormat, DesktopFormatGroupsWithTheUserSeparatorsAndSwitchesNoLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // The first argument is the decimal separator and the second the grouping one, both unlike those
  // of the "C" locale, so the expected text cannot come out by accident.
  oddbDimSetDesktopSeparators(u',', u'.');
  record->setDimlunit(6);
  record->setDimdec(2);

  // Another thread writes doubles the whole time; its text never changes.
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  // The C locale belongs to the whole process. If compose() switched it even for a moment, this
  // thread could print "1,5"; it counts such results, and the main thread checks the count after
  // the join.
  std::thread other([&] {
    while (!stop) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
      if (std::string(buffer) != "1.5")
        ++wrong;
      if (odrxFormatDouble(1.5, 'f', 1) != OdString(u"1.5"))
        ++wrong;
    }
  });
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(compose(1234567.891), "1.234.567,89");
  // Has to come before the join, since the thread loops until it sees this flag.
  stop = true;
  other.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(compose(123.5), "123,50");
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
  // The separators were set through a free function and are not part of the fixture, so the test
  // takes them back itself.
  oddbDimSetDesktopSeparators(0, 0);
}

} // namespace
