/*
 * Lays numbers out as distance and angle text. The public formatters clamp the precision first.
 * odrxFormatLinear then writes a minus sign, picks a layout by style and size, and passes the
 * magnitude to a helper; where feet and inches, fractions or decimals round to zero, the sign is
 * taken back. odrxFormatAngle reduces the angle to a fraction of a turn and scales that to the
 * unit asked for. Plain decimal numbers in both come from decimalDigits, with limitPrecision
 * choosing the places beforehand, and odrxAppendDecimalLinear uses the same pair so that its text
 * agrees.
 */
#include "runtime/values/OdUnitsFormatter.h"

#include "runtime/objects/RxClass.h"
#include "runtime/text/OdFormatDouble.h"
#include "runtime/text/OdString.h"

#include <charconv>
#include <cmath>
#include <string>

OD_RX_DEFINE_CLASS(OdUnitsFormatter, OdRxObject, nullptr)

namespace {

constexpr double kPi = 3.14159265358979323846;

enum LinearStyle {
  kScientific = 1,
  kDecimal = 2,
  kEngineering = 3,
  kArchitectural = 4,
  kFractional = 5
};
enum AngularStyle { kDegrees = 0, kDegMinSec = 1, kGrads = 2, kRadians = 3, kSurveyor = 4 };

// Beyond 52 places a double has no more digits to show, and 2^52 is the largest denominator
// whose numerators stay exact.
constexpr int kMaxPrecision = 52;

// -3 becomes 0 and 60 becomes 52. The public formatters call this before anything else, because
// the size limits and the powers of two, ten and twelve further down are computed from the result.
int usablePrecision(int precision) {
  if (precision < 0)
    return 0;
  return precision > kMaxPrecision ? kMaxPrecision : precision;
}

void appendInteger(OdString& out, OdInt64 value) {
  for (const char digit : std::to_string(value))
    out += static_cast<OdChar>(digit);
}

// The largest magnitude the decimal style lays out in fixed form; beyond it the exponent form.
constexpr double kLargestDecimal = 9999999999999998.0;

// The widest fixed text: 309 integer digits, a sign, a point and 52 places.
constexpr std::size_t kDecimalRoom = 400;

// Fixed form with p places into `digits`, the point as '.'; zero suppression 8 drops trailing
// zeros, 4 the leading zero of a value below 1. The text is digits[first, returned length).
std::size_t decimalDigits(char (&digits)[kDecimalRoom], double value, int precision,
                          int zeroSuppression, std::size_t& first) {
  std::size_t length = 0;
  if (value >= 0 && value < 9007199254740992.0 && value == std::floor(value) && precision >= 0 &&
      precision <= kMaxPrecision) {
    // A whole number below 2^53 is exact: its digits and `precision` zeros after the point are
    // the correctly rounded fixed form.
    char* end = std::to_chars(digits, digits + 20, static_cast<OdUInt64>(value)).ptr;
    if (precision > 0) {
      *end++ = '.';
      for (int place = 0; place < precision; ++place)
        *end++ = '0';
    }
    length = static_cast<std::size_t>(end - digits);
  } else if (std::isfinite(value) && precision >= 0 && precision <= kMaxPrecision) {
    // Correctly rounded fixed digits, as the general formatter's 'f' lays them out.
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    length = static_cast<std::size_t>(end.ptr - digits);
  } else {
    length = odrxFormatDoubleToBuffer(digits, sizeof digits, value, 'f', precision, 0);
  }
  // Only digits after the point may go, hence the precision test: without it 100 with no places
  // would shrink to 1. With places, 2.50 becomes 2.5, and 3.00 becomes 3 once the second loop has
  // removed the bare point.
  if ((zeroSuppression & 8) && precision > 0) {
    while (length && digits[length - 1] == '0')
      --length;
    while (length && digits[length - 1] == '.')
      --length;
  }
  first = 0;
  // The digit itself is tested as well as the value, since 0.999 with two places has become 1.00
  // and must keep its 1. The length test keeps a lone 0 from vanishing. 0.50 becomes .50 by
  // starting at index 1, without moving any characters.
  if ((zeroSuppression & 4) && value < 1 && length > 1 && digits[0] == '0')
    first = 1;
  return length;
}

// decimalDigits as one OdString; the separator replaces the point.
OdString decimalText(double value, int precision, int zeroSuppression, OdChar separator) {
  char digits[kDecimalRoom];
  std::size_t first = 0;
  const std::size_t length = decimalDigits(digits, value, precision, zeroSuppression, first);
  OdChar units[sizeof digits];
  int count = 0;
  for (std::size_t at = first; at < length; ++at) {
    const OdChar unit = static_cast<OdChar>(digits[at]);
    units[count++] = (unit == u'.' && separator != 0) ? separator : unit;
  }
  return OdString(units, count);
}

// At most 16 significant digits: fewer places as the integer part grows.
int limitPrecision(double value, int precision) {
  // The negated test also catches NaN, and it keeps zero away from the logarithm below.
  if (!(value > 1e-16))
    return precision > 15 ? 15 : precision;
  if (!std::isfinite(value))
    return 0;
  const double logarithm = std::log10(value);
  const double ceiling = std::ceil(logarithm);
  int integerDigits = static_cast<int>(ceiling);
  // An exact power of ten has one digit more than its logarithm's ceiling.
  if (ceiling - logarithm <= 1e-16)
    ++integerDigits;
  if (integerDigits > 16)
    return 0;
  // 1234.5678 has a logarithm of about 3.09, so 4 integer digits; asked for 15 places it gets 16 -
  // 4 = 12. Below 0.1 the digit count turns negative and allows more places: 0.05 counts as -1 and
  // may have up to 17.
  if (integerDigits + precision > 16)
    return 16 - integerDigits;
  return precision;
}

// True when the value is less than half a unit in the last place shown: 0.004 with two places, as
// 0.005 > 0.004. Exactly half a unit does not count as zero. The callers use it to decide whether
// a minus sign may stay.
bool roundsToZero(double value, int precision) {
  return 0.5 / std::pow(10.0, precision) > value;
}

struct FractionParts {
  OdInt64 whole;
  OdInt64 numerator;
  OdInt64 denominator;
};

// x rounded to the nearest 1/2^p, as whole + numerator/denominator in lowest terms.
FractionParts splitFraction(double x, int precision) {
  double denominator = std::ldexp(1.0, precision);
  // 5.75 with precision 4 is 92 sixteenths, giving whole 5 and numerator 12. Rounding comes before
  // the split, so a fraction that rounds up to one carries into the whole part instead of showing
  // as 16/16.
  const double rounded = std::floor(x * denominator + 0.5) / denominator;
  const double whole = std::floor(rounded);
  OdInt64 numerator = static_cast<OdInt64>((rounded - whole) * denominator);
  OdInt64 reducedDenominator = static_cast<OdInt64>(denominator);
  // The denominator is a power of two, so halving while the numerator is even reaches lowest
  // terms: 12/16, 6/8, 3/4. A zero numerator skips the loop and leaves the denominator unreduced;
  // callers test the numerator before writing it.
  while (numerator != 0 && numerator % 2 == 0) {
    numerator /= 2;
    reducedDenominator /= 2;
  }
  return {static_cast<OdInt64>(whole), numerator, reducedDenominator};
}

// Feet and inches after a "-" the caller wrote for a negative value.
void appendFeetInches(OdString& out, bool negative, OdInt64 feet, OdInt64 inches, OdInt64 numerator,
                      OdInt64 denominator, int zeroSuppression, int fractionJoint) {
  bool feetWritten = false;
  bool showZeroInches = true;
  // Bit 1 drops the feet only when there are none. Bit 2 is looked at only once feet are written,
  // because without them the zero inches are all that is left to show.
  if (!(feet <= 0 && (zeroSuppression & 1))) {
    appendInteger(out, feet);
    out += u'\'';
    feetWritten = true;
    showZeroInches = !(zeroSuppression & 2);
  }
  if (inches != 0 || numerator != 0) {
    if (fractionJoint == 0 && feetWritten)
      out += u'-';
    bool inchesWritten = false;
    // Zero inches are still written between feet and a fraction, as in 5'-0 1/2", but a fraction
    // standing alone with bit 1 set is just 1/2".
    if (inches != 0 || feetWritten || !(zeroSuppression & 1)) {
      appendInteger(out, inches);
      inchesWritten = true;
    }
    if (numerator != 0) {
      if (feetWritten || inchesWritten)
        out += fractionJoint != 0 ? u'-' : u' ';
      appendInteger(out, numerator);
      out += u'/';
      appendInteger(out, denominator);
    }
    out += u'"';
    return;
  }
  // The value has rounded to nothing, so the minus sign at the front of the text goes: -0.01 must
  // not read as -0'-0". The test relies on the caller having written the sign as the first
  // character.
  if (negative && feet == 0 && out.length() > 0 && out.charAt(0) == u'-')
    out.removeRange(0, 1);
  if (!feetWritten || showZeroInches) {
    if (fractionJoint == 0 && feetWritten)
      out += u'-';
    out += u"0\"";
  }
}

void appendScientific(OdString& out, double value, int precision) {
  OdString text = odrxFormatDouble(value, 'E', precision > 15 ? 15 : precision);
  // Two exponent digits where the third is not needed: 1.5000E+01.
  const int letter = text.findChar(u'E');
  // The character two after the letter, past the exponent's sign, is the first exponent digit. It
  // goes only when it is 0, so E+100 keeps all three digits; text without an E is left alone.
  if (letter >= 0 && letter + 2 < text.length() && text.charAt(letter + 2) == u'0')
    text.removeRange(letter + 2, 1);
  if (precision == 0)
    text.removeChar(u'.');
  out += text;
}

void appendEngineering(OdString& out, bool negative, double value, int precision,
                       int zeroSuppression, int fractionJoint, OdChar separator) {
  const double scale = std::pow(10.0, precision);
  // The whole length is rounded before it is split into feet and inches. 11.999 with two places
  // becomes 1200 hundredths, so 1 foot and 0 inches; rounding the inches afterwards would give
  // 0'-12.00".
  const double rounded = std::floor(scale * value + 0.5);
  const auto feet = static_cast<OdInt64>(std::floor(rounded / scale / 12));
  const double inches = rounded / scale - 12.0 * static_cast<double>(feet);
  const int inchPrecision = limitPrecision(inches, precision);
  bool feetWritten = false;
  if (feet > 0 || !(zeroSuppression & 1)) {
    appendInteger(out, feet);
    out += u'\'';
    feetWritten = true;
  }
  // The inches are a difference of two doubles and may hold a tiny residue instead of zero, so
  // they are compared at the precision shown. Only when feet are already written may bit 2 end the
  // text here; otherwise the zero inches follow.
  if (roundsToZero(inches, inchPrecision)) {
    if (negative && feet == 0 && out.length() > 0 && out.charAt(0) == u'-')
      out.removeRange(0, 1);
    if (feetWritten && (zeroSuppression & 2))
      return;
  }
  if (fractionJoint == 0 && feetWritten)
    out += u'-';
  const OdString inchText = decimalText(inches, inchPrecision, zeroSuppression, separator);
  out += inchText;
  if (!inchText.isEmpty())
    out += u'"';
}

void appendArchitectural(OdString& out, bool negative, double value, int precision,
                         int zeroSuppression, int fractionJoint) {
  // A finer rounding in twelfths first, so that inches close below a whole foot carry over.
  const double grain = std::pow(12.0, precision);
  const double rounded =
      precision <= 8 ? std::floor(grain * value + 0.5) / grain : value + 0.5 / grain;
  OdInt64 feet = static_cast<OdInt64>(std::floor(rounded / 12));
  FractionParts inches = splitFraction(rounded - 12.0 * static_cast<double>(feet), precision);
  // Rounding to the fraction can still reach a full foot. 11.8 with precision 1 first becomes 142
  // twelfths, or 11.833, which is below a foot, but to the nearest half it is 12; the carry makes
  // this 1 foot 0 inches.
  if (inches.whole == 12) {
    ++feet;
    inches.whole = 0;
  }
  appendFeetInches(out, negative, feet, inches.whole, inches.numerator, inches.denominator,
                   zeroSuppression, fractionJoint);
}

void appendFractional(OdString& out, double value, int precision, int fractionJoint) {
  const FractionParts parts = splitFraction(value, precision);
  // Assigning instead of appending also discards the minus sign the caller wrote.
  if (parts.whole == 0 && parts.numerator == 0) {
    out = u"0";
    return;
  }
  if (parts.whole != 0)
    appendInteger(out, parts.whole);
  if (parts.numerator != 0) {
    if (parts.whole != 0)
      out += fractionJoint != 0 ? u'-' : u' ';
    appendInteger(out, parts.numerator);
    out += u'/';
    appendInteger(out, parts.denominator);
  }
}

// Subdivisions of a degree that the precision shows: degrees, minutes, seconds, then tenths of
// seconds and so on.
double dmsUnitFactor(int precision) {
  if (precision == 0)
    return 1;
  if (precision <= 2)
    return 60;
  if (precision <= 4)
    return 3600;
  return 3600 * std::pow(10.0, precision - 4);
}

OdString dmsText(double degrees, int precision) {
  const double unit = dmsUnitFactor(precision);
  // Rounding to the smallest unit shown before splitting lets carries run upwards: 29.99999
  // degrees at whole seconds counts 108000 and reads 30d0'0", not 29d59'60".
  const double count = std::floor(unit * degrees + 0.5);
  const double wholeDegrees = std::floor(count / unit);
  // The remainder times 60 may fall just short of a whole minute through floating-point error.
  // Rounding again keeps the floor below from turning 21 minutes into 20.
  const double minuteCount = std::floor(unit * ((count / unit - wholeDegrees) * 60) + 0.5);
  const double wholeMinutes = std::floor(minuteCount / unit);
  const double seconds = (minuteCount / unit - wholeMinutes) * 60;
  OdString text;
  appendInteger(text, static_cast<OdInt64>(wholeDegrees));
  text += u'd';
  if (precision == 0)
    return text;
  appendInteger(text, static_cast<OdInt64>(wholeMinutes));
  text += u'\'';
  if (precision <= 2)
    return text;
  text += odrxFormatDouble(seconds, 'f', precision > 4 ? precision - 4 : 0);
  text += u'"';
  return text;
}

// Takes degrees counted anticlockwise from east and measures from the nearer of north (90) and
// south (270). At precision 0, 45 gives N 45d E, and 200 gives S 70d W because 270 - 200 = 70 and
// 200 lies on the west side.
OdString surveyorText(double degrees, int precision, int bearingSpacing) {
  const double unit = dmsUnitFactor(precision);
  const double bearing = std::floor(unit * degrees + 0.5) / unit;
  const double tolerance = 0.5 / unit;
  const auto at = [&](double direction) { return std::fabs(bearing - direction) < tolerance; };
  const OdChar* blank = bearingSpacing == 0 ? u" " : u"";
  // The four compass directions are settled before the quadrants, so the code after them sees only
  // bearings strictly between two directions. 360 needs its own test because 359.9 rounds up to it
  // at precision 0.
  if (at(180))
    return precision > 0 ? OdString(u"W") : OdString(u"S 90d W");
  if (at(0) || at(360))
    return precision > 0 ? OdString(u"E") : OdString(u"N 90d E");
  const bool north = bearing < 180;
  const double axis = north ? 90 : 270;
  OdString text(north ? u"N" : u"S");
  if (at(axis)) {
    if (precision == 0)
      text += u" 0d E";
    return text;
  }
  text += blank;
  text += dmsText(std::fabs(axis - bearing), precision);
  text += blank;
  if (north)
    text += bearing < 90 ? u"E" : u"W";
  else
    text += bearing < 270 ? u"W" : u"E";
  return text;
}

} // namespace

OdString& odrxFormatLinear(OdString& out, double value, int linearStyle, int precision,
                           int zeroSuppression, int fractionJoint, OdChar decimalSeparator) {
  precision = usablePrecision(precision);
  out.makeEmpty();
  const bool negative = value < 0;
  if (negative)
    out += u'-';
  const double magnitude = std::fabs(value);

  int style = linearStyle;
  // The limits keep the counts of the layouts within 31 bits. 2^31 feet are 25769803776 inches;
  // engineering stops one inch short of that and architectural one step of its fraction short.
  // Every other style number ends up as decimal or scientific.
  switch (linearStyle) {
  case kScientific:
    break;
  case kEngineering:
    if (magnitude > 25769803775.0)
      style = kScientific;
    break;
  case kArchitectural:
    if (magnitude > 25769803776.0 - std::ldexp(1.0, -precision))
      style = kScientific;
    break;
  case kFractional:
    if (magnitude > 2147483647.0)
      style = kScientific;
    break;
  default:
    style = magnitude > kLargestDecimal ? kScientific : kDecimal;
    break;
  }
  // NaN passes every comparison above; only the exponent layout writes it.
  if (std::isnan(value))
    style = kScientific;

  switch (style) {
  case kScientific:
    appendScientific(out, magnitude, precision);
    break;
  case kEngineering:
    appendEngineering(out, negative, magnitude, precision, zeroSuppression, fractionJoint,
                      decimalSeparator);
    break;
  case kArchitectural:
    appendArchitectural(out, negative, magnitude, precision, zeroSuppression, fractionJoint);
    break;
  case kFractional:
    appendFractional(out, magnitude, precision, fractionJoint);
    break;
  default: {
    // The places are settled once and used for both the digits and the zero test, so the sign
    // always agrees with the digits shown: -0.001 with two places is 0.00.
    const int places = limitPrecision(magnitude, precision);
    const OdString text = decimalText(magnitude, places, zeroSuppression, decimalSeparator);
    // A value that rounds to zero shows no sign.
    if (roundsToZero(magnitude, places))
      out = text;
    else
      out += text;
    break;
  }
  }
  return out;
}

// Must stay in step with the default branch of odrxFormatLinear. Text already in `out` belongs to
// the caller, so nothing is written until the value is accepted, and the sign is decided before it
// is appended rather than removed later.
bool odrxAppendDecimalLinear(std::string& out, double value, int precision, int zeroSuppression) {
  precision = usablePrecision(precision);
  const double magnitude = std::fabs(value);
  // The exponent form's values, as odrxFormatLinear chooses them for the decimal style.
  if (std::isnan(value) || magnitude > kLargestDecimal)
    return false;
  const int places = limitPrecision(magnitude, precision);
  char digits[kDecimalRoom];
  std::size_t first = 0;
  const std::size_t length = decimalDigits(digits, magnitude, places, zeroSuppression, first);
  // A value that rounds to zero shows no sign.
  if (value < 0 && !roundsToZero(magnitude, places))
    out.push_back('-');
  out.append(digits + first, length - first);
  return true;
}

OdString& odrxFormatAngle(OdString& out, double angle, int angularStyle, int precision,
                          int zeroSuppression, int bearingSpacing, OdChar decimalSeparator) {
  precision = usablePrecision(precision);
  out.makeEmpty();
  if (angularStyle < kDegrees || angularStyle > kSurveyor)
    return out;
  // Infinities and NaN have no place within a turn; they go out as the general formatter writes
  // them, without a unit letter.
  if (!std::isfinite(angle)) {
    out = odrxFormatDouble(angle, 'f', 0);
    return out;
  }
  // The remainder keeps the sign of the angle, so negative ones are moved up by a full turn: -pi/2
  // gives -0.25, then 0.75, which is 270 degrees or 300 grads.
  double turn = std::fmod(angle / (2 * kPi), 1.0);
  if (turn < 0)
    turn += 1;
  const double degrees = 360 * turn;
  switch (angularStyle) {
  case kDegrees:
    out =
        decimalText(degrees, limitPrecision(degrees, precision), zeroSuppression, decimalSeparator);
    break;
  case kDegMinSec:
    // 18 leaves at most 14 decimal places for the seconds, as the first four steps of precision
    // cover minutes and whole seconds.
    out = dmsText(degrees, precision > 18 ? 18 : precision);
    break;
  case kGrads: {
    const double grads = 400 * turn;
    out = decimalText(grads, limitPrecision(grads, precision), zeroSuppression, decimalSeparator);
    out += u'g';
    break;
  }
  case kRadians: {
    const double radians = 2 * kPi * turn;
    out =
        decimalText(radians, limitPrecision(radians, precision), zeroSuppression, decimalSeparator);
    out += u'r';
    break;
  }
  case kSurveyor:
    out = surveyorText(degrees, precision > 18 ? 18 : precision, bearingSpacing);
    break;
  }
  return out;
}
