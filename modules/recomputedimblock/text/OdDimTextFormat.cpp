// Measurement texts: the linear unit formats, tolerances and limits, prefixes and suffixes,
// sub-units, alternate units and the user's text around "<>" and "[]".

#include "modules/recomputedimblock/text/OdDimTextFormat.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "modules/recomputedimblock/base/OdDimRecomputor.h"
#include "runtime/text/OdFormatDouble.h"
#include "runtime/values/OdUnitsFormatter.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <numbers>

namespace {

// Builds the text of a dimension from its measured value and style record, using MText codes for
// stacks, heights and brackets. composeMeasurementText reads the style and calls
// formatValueWithTolerances for the primary value and, when wanted, the alternate one; that method
// leaves the numbers themselves to formatValue. The decimal helpers work in a fixed order: round,
// print with '.', strip zeros, then swap the separator, because the stripping looks for '.'. The
// desktop format takes its separators from shared state instead: an injected pair if one is set,
// else the cached pair of the user's locale.
constexpr OdChar kInch = u'"';

// --- The user locale's separators, read once without switching any locale ---

struct DesktopSeparators {
  OdChar decimalPoint = u'.';
  // 0 means the digits are not grouped.
  OdChar thousands = 0;
};

// The first character of a UTF-8 text (0 for none).
OdChar firstChar(const char* text) {
  if (!text || !*text)
    return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (bytes[0] < 0x80)
    return OdChar(bytes[0]);
  // Two-byte form: C2 A0 gives (2 << 6) | 0x20 = 0xA0, the no-break space. The three-byte form
  // below turns E2 80 AF into 0x202F.
  if ((bytes[0] & 0xE0) == 0xC0 && bytes[1])
    return OdChar(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
  if ((bytes[0] & 0xF0) == 0xE0 && bytes[1] && bytes[2])
    return OdChar(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
  // Four-byte characters do not fit in one OdChar, so they count as no character, as do malformed
  // bytes.
  return 0;
}

const DesktopSeparators& localeSeparators() {
  // The static initialiser runs once, even with several threads, so a later change of the locale
  // environment is not seen.
  static const DesktopSeparators separators = [] {
    DesktopSeparators result;
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (user == locale_t(0))
      return result;
    // Both characters are copied out before freelocale, since the returned strings may belong to
    // the locale object. An empty radix keeps the '.' default; an empty thousands separator stays
    // 0.
    const OdChar point = firstChar(nl_langinfo_l(RADIXCHAR, user));
    if (point)
      result.decimalPoint = point;
    result.thousands = firstChar(nl_langinfo_l(THOUSEP, user));
    freelocale(user);
    return result;
  }();
  return separators;
}

// Injected separators packed in one word, so that a reader gets both from the same call: bit 31
// marks them as set, bits 16 to 30 hold the thousands separator and the low 16 bits the decimal
// point. 0 means nothing is injected.
std::atomic<OdUInt32> g_injected{0};

// --- Numbers ---

double roundHalfUp(double value) {
  return std::floor(value + 0.5);
}

// Rounding to DIMRND (an exact half step down) and then to the precision (an exact half up).
double roundDecimal(double value, double rounding, int precision) {
  const double r = std::fabs(rounding);
  if (r > 1e-10) {
    // The 1e-11 pulls an exact half below the middle: with a rounding of 1, 2.5 becomes
    // 2.49999999999 and gives 2, while 2.6 gives 3.
    const double e = (value - 1e-11) / r;
    const double f = std::floor(e);
    value = r * (e - f >= 0.5 ? f + 1.0 : f);
  }
  const double step = std::pow(10.0, -precision);
  // A multiple of a rounding step at least as coarse as the last decimal is returned as it is;
  // fixed() then cuts it to the precision when printing.
  if (r >= step)
    return value;
  // The 1e-10 lifts an exact half over the middle: 0.125 at precision 2 gives h just above 12.5
  // and so 0.13. Halves go towards positive infinity, so -0.125 gives -0.12.
  const double h = (value + 1e-10) / step;
  const double f = std::floor(h);
  return step * (h - f >= 0.5 ? f + 1.0 : f);
}

// Used by the scientific and fraction formats. Unlike roundDecimal, an exact half step goes up
// here: 2.5 with a rounding of 1 gives 3. A rounding of 0 leaves the value alone.
double roundToIncrement(double value, double rounding) {
  if (std::fabs(rounding) > 1e-10)
    value = rounding * roundHalfUp(value / rounding);
  return value;
}

OdString fixed(double value, int precision) {
  // Negative zero also compares equal to 0.0, so this assignment drops its sign.
  if (value == 0.0)
    value = 0.0; // no "-0"
  return odrxFormatDouble(value, 'f', precision < 0 ? 0 : precision);
}

// Expects '.' as the decimal point, so it must run before any separator is swapped in. With both
// flags "0.50" becomes ".5", and "0.00" loses everything and comes back as "0". A text with a
// minus sign keeps its leading zero.
OdString suppressZeros(OdString text, bool leading, bool trailing, int precision) {
  if (leading) {
    int start = 0;
    if (!text.isEmpty() && text.charAt(0) != u'-') {
      const int point = text.findChar(u'.');
      const int end = point < 0 ? text.length() : point;
      while (start < end && text.charAt(start) == u'0')
        ++start;
      text = text.midPart(start);
    }
  }
  // Only zeros behind a point may go; without these tests "100" would shrink to "1".
  if (trailing && precision > 0 && text.findChar(u'.') >= 0) {
    int length = text.length();
    while (length > 0 && text.charAt(length - 1) == u'0')
      --length;
    if (length > 0 && text.charAt(length - 1) == u'.')
      --length;
    text = text.leftPart(length);
  }
  if (text.isEmpty())
    text = u"0";
  return text;
}

// A separator of 0 means none was given, and the point stays.
void replaceSeparator(OdString& text, OdChar separator) {
  if (separator && separator != u'.')
    text.replaceChar(u'.', separator);
}

OdString decimalText(double value, int precision, double rounding, bool leading, bool trailing,
                     OdChar separator) {
  OdString text = suppressZeros(fixed(roundDecimal(value, rounding, precision), precision), leading,
                                trailing, precision);
  replaceSeparator(text, separator);
  return text;
}

struct Fraction {
  int whole = 0;
  int numerator = 0;
  int denominator = 1;
};

// Splits a value into whole part and reduced fraction, to the nearest 1/2^precision. 2.375 at
// precision 4 counts 6 sixteenths, which halve to 3/8, giving 2, 3, 8.
Fraction splitFraction(double value, int precision) {
  Fraction f;
  int d = 1 << std::clamp(precision, 0, 30);
  double a = std::fabs(value);
  // Rounding comes before the whole part is taken, so that a carry reaches it: 1.99 at precision 2
  // becomes 2 with numerator 0. Taken the other way round it would read 1 and 4/4.
  a = roundHalfUp(a * d) / d;
  const double w = std::floor(a);
  int n = int(roundHalfUp((a - w) * d));
  while (n != 0 && n % 2 == 0) {
    n /= 2;
    d /= 2;
  }
  f.whole = int(w) * (value < 0 ? -1 : 1);
  f.numerator = n;
  f.denominator = d;
  return f;
}

// The fraction part of the formats; `withWhole` prints the leading whole number.
OdString fractionText(int whole, int n, int d, bool withWhole, bool inlineFraction,
                      bool plainFraction, int fractionFormat, double height) {
  OdString text;
  // The inline form is meant for text that is itself inside a \S stack, where a bare '/' would
  // split the stack; the backslash keeps it a plain character. The plain form is for fractions
  // outside a stack.
  if (inlineFraction)
    return withWhole ? text.format(u"%i %i\\/%i", whole, n, d) : text.format(u"%i\\/%i", n, d);
  if (plainFraction)
    return withWhole ? text.format(u"%i %i/%i", whole, n, d) : text.format(u"%i/%i", n, d);
  // 0 stacks with a horizontal bar and 1 with a diagonal one, both scaled by `height` relative to
  // the current text height; 2 keeps the fraction on the line. Other codes give an empty text.
  switch (fractionFormat) {
  case 0:
    return withWhole ? text.format(u"%i{\\H%.6lfx;\\S%i/%i;}", whole, height, n, d)
                     : text.format(u"{\\H%.6lfx;\\S%i/%i;}", height, n, d);
  case 1:
    return withWhole ? text.format(u"%i{\\H%.6lfx;\\S%i#%i;}", whole, height, n, d)
                     : text.format(u"{\\H%.6lfx;\\S%i#%i;}", height, n, d);
  case 2:
    return withWhole ? text.format(u"%i %i/%i", whole, n, d) : text.format(u"%i/%i", n, d);
  default:
    return text;
  }
}

OdString desktopText(double value, int precision, double rounding, bool leading, bool trailing) {
  OdChar point = u'.';
  OdChar thousands = 0;
  oddbDimDesktopSeparators(point, thousands);
  OdString text = suppressZeros(fixed(roundDecimal(value, rounding, precision), precision), leading,
                                trailing, precision);
  const int dot = text.findChar(u'.');
  OdString integral = dot < 0 ? text : text.leftPart(dot);
  OdString rest = dot < 0 ? OdString() : text.midPart(dot + 1);
  // The first group takes the digits left over from threes: "1234567" has a head of 1 and becomes
  // "1,234,567" with a comma as separator. The decimals are never grouped.
  if (thousands && integral.length() > 3) {
    OdString grouped;
    const int head = integral.length() % 3;
    int index = 0;
    if (head) {
      grouped = integral.leftPart(head);
      index = head;
    }
    for (; index < integral.length(); index += 3) {
      if (!grouped.isEmpty())
        grouped += thousands;
      grouped += integral.midPart(index, 3);
    }
    integral = grouped;
  }
  if (dot < 0)
    return integral;
  integral += point;
  integral += rest;
  return integral;
}

} // namespace

// A decimal point of 0 removes the injected pair, and the locale's separators apply again. The
// thousands separator must be below 0x8000, as only 15 bits are kept for it.
void oddbDimSetDesktopSeparators(OdChar decimalPoint, OdChar thousands) {
  g_injected = decimalPoint ? (OdUInt32(1) << 31) | (OdUInt32(thousands) << 16) | decimalPoint : 0u;
}

void oddbDimDesktopSeparators(OdChar& decimalPoint, OdChar& thousands) {
  const OdUInt32 injected = g_injected;
  if (injected) {
    decimalPoint = OdChar(injected & 0xFFFF);
    thousands = OdChar((injected >> 16) & 0x7FFF);
    return;
  }
  const DesktopSeparators& separators = localeSeparators();
  decimalPoint = separators.decimalPoint;
  thousands = separators.thousands;
}

OdString& oddbDimFormatAngle(OdString& out, double value, OdInt16 units, OdInt16 precision,
                             OdInt16 zeroSuppression, OdChar separator) {
  // The zero bits are 1 and 2 here, not the 4 and 8 that formatValue uses for linear values. With
  // bit 2 set, a value of pi/4 at precision 1 goes from "45.0" to "45%%d".
  const bool leading = (zeroSuppression & 1) != 0;
  const bool trailing = (zeroSuppression & 2) != 0;
  switch (units) {
  case 0:
  case 4:
    out =
        decimalText(value * 180.0 / std::numbers::pi, precision, 0.0, leading, trailing, separator);
    out += u"%%d";
    break;
  case 1: {
    // A separator of 0 is turned into '.' before the call, and the plain "d" mark in the result is
    // then replaced by the degree control code.
    odrxFormatAngle(out, value, 1, precision, zeroSuppression, 0, separator ? separator : u'.');
    out.replaceSubstring(u"d", u"%%d");
    break;
  }
  case 2:
    out =
        decimalText(value * 200.0 / std::numbers::pi, precision, 0.0, leading, trailing, separator);
    out += u"g";
    break;
  case 3:
    out = decimalText(value, precision, 0.0, leading, trailing, separator);
    out += u"r";
    break;
  default:
    out.makeEmpty();
    break;
  }
  return out;
}

// Writes one number in the given linear unit code, without tolerance or affixes. inlineFraction
// and plainFraction select the fraction forms for tolerance texts, and fractionHeight scales
// stacked fractions. An unknown unit code leaves `out` empty.
void OdDimRecomputor::formatValue(OdString& out, double value, OdInt16 units, OdInt16 precision,
                                  double rounding, OdInt16 zeroSuppression, OdChar separator,
                                  OdInt16 fractionFormat, bool inlineFraction, bool plainFraction,
                                  double fractionHeight) {
  const bool leading = (zeroSuppression & 4) != 0;
  const bool trailing = (zeroSuppression & 8) != 0;
  // The two low bits form one choice for feet and inches: 0 drops both when zero, 1 keeps both, 2
  // drops only zero inches and 3 only zero feet.
  const int feetInches = zeroSuppression & 3;
  const bool zeroFeetSuppressed = feetInches == 0 || feetInches == 3;
  const bool zeroInchesSuppressed = feetInches == 0 || feetInches == 2;
  out.makeEmpty();
  switch (units) {
  case 1: {
    out = odrxFormatDouble(roundToIncrement(value, rounding), 'E', precision < 0 ? 0 : precision);
    // Three exponent digits become two; a needed first digit (1e100) stays.
    const int e = out.findChar(u'E');
    // e + 2 skips the 'E' and the exponent's sign, so "1.5E+003" becomes "1.5E+03".
    if (e >= 0 && out.length() - (e + 2) == 3 && out.charAt(e + 2) == u'0')
      out.removeRange(e + 2, 1);
    break;
  }
  case 2:
    out = decimalText(value, precision, rounding, leading, trailing, separator);
    break;
  case 3: {
    // A negative value is formatted by its magnitude behind one leading sign.
    const double v = roundDecimal(std::fabs(value), rounding, precision);
    // The sign is decided after rounding, so -0.001 at precision 2 prints without a minus.
    const bool negative = value < 0.0 && v > 0.0;
    // Feet are split off the rounded value, so 11.999 at precision 2 counts as 12 and gives one
    // foot and 0 inches, not 12.00 inches.
    const int feet = int(std::floor(v / 12.0));
    const double inches = std::fmod(v, 12.0);
    const OdString inchText = decimalText(inches, precision, rounding, leading, trailing, u'.');
    if (feet != 0 || !zeroFeetSuppressed) {
      if (std::fabs(inches) > 1e-10 || !zeroInchesSuppressed)
        out.format(u"%i'-%ls\"", feet, inchText.wideChars());
      else
        out.format(u"%i'", feet);
    } else {
      out.format(u"%ls\"", inchText.wideChars());
    }
    if (negative)
      out = OdString(u"-") + out;
    break;
  }
  case 4: {
    // The fraction is rounded before the inches are divided into feet, for the same carry. 30.5 at
    // precision 4 gives 30 and 1/2, then 2 feet and 6 inches: 2'-6 1/2" with unstacked fractions.
    const Fraction f = splitFraction(roundToIncrement(std::fabs(value), rounding), precision);
    const bool negative = value < 0.0 && (f.whole != 0 || f.numerator != 0);
    const int feet = f.whole / 12;
    const int inch = f.whole % 12;
    OdString inches;
    if (f.numerator != 0) {
      // A measurement below one inch reads 1/2" instead of 0 1/2" when zero feet are dropped.
      // Tolerance texts, inline or plain, keep the 0.
      const bool omitWhole =
          !inlineFraction && !plainFraction && zeroFeetSuppressed && inch == 0 && feet <= 0;
      inches = fractionText(inch, f.numerator, f.denominator, !omitWhole, inlineFraction,
                            plainFraction, fractionFormat, fractionHeight);
      if (!inches.isEmpty())
        inches += kInch;
    } else if (!(inch == 0 && zeroInchesSuppressed)) {
      inches.format(u"%i\"", inch);
    }
    if (feet != 0 || !zeroFeetSuppressed) {
      out.format(u"%i'", feet);
      if (!inches.isEmpty() || !zeroFeetSuppressed) {
        out += u"-";
        out += inches;
      }
    } else {
      out = inches;
    }
    // With zero feet and zero inches both dropped, a zero deviation or limit would leave its place
    // empty, so 0" is written.
    if ((inlineFraction || plainFraction) && out.isEmpty()) {
      out = u"0";
      out += kInch;
    }
    if (negative)
      out = OdString(u"-") + out;
    break;
  }
  case 5:
  case 7: {
    // Code 7 is code 5 with the fraction forced onto the line, whatever fractionFormat says. A
    // whole part of 0 is left out in front of a fraction.
    const Fraction f = splitFraction(roundToIncrement(value, rounding), precision);
    if (f.numerator == 0)
      out.format(u"%i", f.whole);
    else
      out = fractionText(f.whole, f.numerator, f.denominator, f.whole != 0, inlineFraction,
                         plainFraction, units == 7 ? 2 : fractionFormat, fractionHeight);
    break;
  }
  case 6:
    // The `separator` argument has no effect on this format; desktopText uses the desktop pair.
    out = desktopText(value, precision, rounding, leading, trailing);
    break;
  default:
    break;
  }
}

// Joins a value with its deviations, or replaces it by its two limits, and then puts the affixes
// around the result. `minus` is the size of the lower deviation, so 0.1 means 0.1 below the value.
void OdDimRecomputor::formatValueWithTolerances(OdString& out, bool limits, bool tolerance,
                                                double value, OdInt32 units, double minus,
                                                double plus, OdInt16 tolZeroSuppression,
                                                double tfac, OdInt16 tolPrecision, double rounding,
                                                OdChar separator, OdInt16 fractionFormat,
                                                double textHeight, OdInt16 zeroSuppression,
                                                OdInt16 precision, const OdString& affixes) {
  const OdInt16 code = OdInt16(units);
  const OdChar alignSeparator = separator ? separator : u'.';
  const bool scaledHeight = std::fabs(tfac - 1.0) > 1e-10;
  OdString text;
  if (limits) {
    OdString upper, lower;
    // The limits use the tolerance precision and zero suppression but are rounded like the value
    // itself. 10 with plus 0.2 and minus 0.1 at precision 1 gives \S10.2^9.9; as the whole text.
    formatValue(upper, value + plus, code, tolPrecision, rounding, tolZeroSuppression, separator,
                fractionFormat, true, false, 1.0);
    formatValue(lower, value - minus, code, tolPrecision, rounding, tolZeroSuppression, separator,
                fractionFormat, true, false, 1.0);
    // Aligned stacks are joined by '~' and the character to align on, which must not be 0; hence
    // alignSeparator falls back to '.'.
    if (toleranceAlignment) {
      text = u"\\S";
      text += upper;
      text += u"~";
      text += alignSeparator;
      text += lower;
      text += u";";
    } else {
      text.format(u"\\S%ls^%ls;", upper.wideChars(), lower.wideChars());
    }
    // tfac * textHeight is an absolute height. The braces end the height change with the stack, so
    // what follows keeps its size.
    if (scaledHeight) {
      OdString wrapped;
      text = wrapped.format(u"{\\H%.6lf;%ls}", tfac * textHeight, text.wideChars());
    }
  } else {
    formatValue(text, value, code, precision, rounding, zeroSuppression, separator, fractionFormat,
                false, false, tfac);
    if (tolerance) {
      OdString tol;
      // Equal deviations share one number behind the plus/minus code. It stands outside a stack,
      // so the plain fraction form is used. Deviations are passed a rounding of 0.0, so the
      // value's rounding does not apply to them.
      if (std::fabs(minus - plus) < 1e-14) {
        OdString deviation;
        formatValue(deviation, minus, code, tolPrecision, 0.0, tolZeroSuppression, separator,
                    fractionFormat, false, true, 1.0);
        tol = u"%%p";
        tol += deviation;
      } else {
        const bool metric = isMetric();
        // The deviations are printed by magnitude, so the sign comes from here. The lower part is
        // reversed: a minus of 0.1 shows "-0.1" and a minus of -0.1 shows "+0.1". In metric
        // drawings a zero deviation gets a space instead of a sign.
        auto sign = [&](double deviation, bool upperPart) {
          if (metric && std::fabs(deviation) <= 1e-11)
            return OdString(u" ");
          if (upperPart)
            return OdString(deviation >= 0.0 ? u"+" : u"-");
          return OdString(deviation >= 0.0 ? u"-" : u"+");
        };
        OdString up, low;
        formatValue(up, std::fabs(plus), code, tolPrecision, 0.0, tolZeroSuppression, separator,
                    fractionFormat, true, false, 1.0);
        formatValue(low, std::fabs(minus), code, tolPrecision, 0.0, tolZeroSuppression, separator,
                    fractionFormat, true, false, 1.0);
        tol = u"\\S";
        tol += sign(plus, true);
        tol += up;
        if (toleranceAlignment) {
          tol += u"~";
          tol += alignSeparator;
        } else {
          tol += u"^";
        }
        tol += sign(minus, false);
        tol += low;
        tol += u";";
      }
      if (scaledHeight) {
        OdString wrapped;
        tol = wrapped.format(u"{\\H%.6lf;%ls}", tfac * textHeight, tol.wideChars());
      }
      text += tol;
    }
  }
  // The prefix and suffix around "[]", else "<>", else the whole string after the value.
  int at = affixes.findSubstring(u"[]");
  if (at < 0)
    at = affixes.findSubstring(u"<>");
  // Both markers are two characters long, hence the + 2. "R<>" around 25 gives "R25"; an affix
  // without a marker, such as " mm", gives "25 mm".
  if (at >= 0) {
    out = affixes.leftPart(at);
    out += text;
    out += affixes.midPart(at + 2);
  } else {
    out = text;
    out += affixes;
  }
}

// Builds the complete text in `out`. An empty user text stands for the measurement alone; one with
// "<>" has it inserted there; any other text replaces it, and no number is formatted.
void OdDimRecomputor::composeMeasurementText(OdString& out, OdDbDimStyleTableRecord* record) {
  const bool tolerance = record->dimtol();
  // Tolerances win when the style asks for both.
  const bool limits = record->dimlim() && !tolerance;
  const double minus = record->dimtm();
  const double plus = record->dimtp();
  const double height = scaledDimtxt(record);
  const OdChar separator = OdChar(record->dimdsep());
  const OdInt16 fraction = record->dimfrac();
  const double tfac = record->dimtfac();
  const OdInt16 precision = record->dimdec() < 0 ? OdInt16(0) : record->dimdec();

  const int placeholder = dimensionText.findSubstring(u"<>");
  const bool altPlaceholder = dimensionText.findSubstring(u"[]") >= 0;
  OdString result;
  OdString alternatePart;
  bool composed = false;
  if (dimensionText.isEmpty() || placeholder >= 0) {
    composed = true;
    double value = measurement;
    OdString affixes = record->dimpost();
    const OdString subSuffix = record->dimmzs();
    const double subFactor = record->dimmzf();
    // For a positive factor this test means a value below 1: with a factor of 100 and suffix "cm",
    // 0.75 becomes 75 cm. The text before "<>" in the affixes stays, and the normal suffix gives
    // way to the sub-unit one.
    if (!subSuffix.isEmpty() && subFactor * value < subFactor) {
      value *= subFactor;
      const int at = affixes.findSubstring(u"<>");
      affixes = at >= 0 ? affixes.leftPart(at) : OdString();
      affixes += u"<>";
      affixes += subSuffix;
    }
    OdString primary;
    formatValueWithTolerances(primary, limits, tolerance, value, record->dimlunit(), minus, plus,
                              record->dimtzin(), tfac, record->dimtdec(), record->dimrnd(),
                              separator, fraction, height, record->dimzin(), precision, affixes);
    if (record->dimalt() || altPlaceholder) {
      OdInt32 units = record->dimaltu();
      OdInt16 altFraction = 2;
      // Translates the alternate unit codes into those of formatValue. Codes 4 and 5 take the
      // style's fraction format, while 6 and 7 are the same two formats with the fraction left on
      // the line. Decimal follows the primary units when those are desktop.
      switch (units) {
      case 2:
        units = record->dimlunit() == 6 ? 6 : 2;
        altFraction = fraction;
        break;
      case 4:
      case 5:
        altFraction = fraction;
        break;
      case 6:
        units = 4;
        break;
      case 7:
        units = 5;
        break;
      case 8:
        units = 6;
        break;
      default:
        break;
      }
      const double factor = record->dimaltf();
      OdString alternate;
      // Starts from the measurement itself, not from the sub-unit value, and scales the deviations
      // too: with a factor of 25.4, 2 and 0.1 become 50.8 and 2.54.
      formatValueWithTolerances(alternate, limits, tolerance, measurement * factor, units,
                                minus * factor, plus * factor, record->dimalttz(), tfac,
                                record->dimalttd(), record->dimaltrnd(), separator, altFraction,
                                height, record->dimaltz(), record->dimaltd(), record->dimapost());
      OdString open = u"[";
      OdString close = u"]";
      // A stack is taller than a line, so its brackets are enlarged: height 2.5 and tfac 1 give 6.
      // \o and \l switch overline and underline off for them.
      if (limits || (tolerance && std::fabs(minus - plus) > 1e-10)) {
        const double bracketHeight = 2.4 * height * tfac;
        open.format(u"{\\o\\l\\H%.6lf;[}", bracketHeight);
        close.format(u"{\\o\\l\\H%.6lf;]}", bracketHeight);
      }
      alternatePart = u" ";
      alternatePart += open;
      alternatePart += alternate;
      alternatePart += close;
      // When the user's text has its own "[]", the alternate part is held back and put there at
      // the end.
      if (!altPlaceholder)
        primary += alternatePart;
    }
    if (placeholder >= 0) {
      result = dimensionText.leftPart(placeholder);
      result += primary;
      result += dimensionText.midPart(placeholder + 2);
    } else {
      result = primary;
    }
  } else {
    result = dimensionText;
  }
  // Alignment 0 needs no code. The prefix also goes in front of a user text that replaces the
  // measurement.
  if (record->dimtolj() != 0) {
    OdString prefix;
    prefix.format(u"\\A%i;", int(record->dimtolj()));
    result = prefix + result;
  }
  if (composed && altPlaceholder)
    result.replaceSubstring(u"[]", alternatePart.wideChars());
  out = result;
}

// Turns the toggling codes %%u and %%o into MText's separate on and off codes: "%%uA%%u B" becomes
// "\LA\l B". The two states are independent, and other codes such as %%d pass through unchanged. A
// code left open is not closed at the end.
OdString OdDimRecomputor::convertUnderlineOverline(const OdString& text) {
  OdString out;
  bool underline = false;
  bool overline = false;
  const int length = text.length();
  for (int i = 0; i < length; ++i) {
    if (i + 2 < length && text.charAt(i) == u'%' && text.charAt(i + 1) == u'%') {
      const OdChar code = text.charAt(i + 2);
      if (code == u'U' || code == u'u') {
        out += underline ? u"\\l" : u"\\L";
        underline = !underline;
        // The loop's own step adds the third character.
        i += 2;
        continue;
      }
      if (code == u'O' || code == u'o') {
        out += overline ? u"\\o" : u"\\O";
        overline = !overline;
        i += 2;
        continue;
      }
    }
    out += text.charAt(i);
  }
  return out;
}
