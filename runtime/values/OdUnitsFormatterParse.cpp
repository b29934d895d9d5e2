// Parsers of the units formatter: linear values, angles and bounded integers.

#include "runtime/values/OdUnitsFormatter.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdString.h"

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Serves both as the distance at which a number still counts as whole and as the size up to which
// a denominator counts as zero.
constexpr double kTolerance = 1e-10;

[[noreturn]] void throwInvalidInput() {
  throw OdError(eInvalidInput);
}

bool isDigit(OdChar ch) {
  return ch >= u'0' && ch <= u'9';
}

// Reads one text left to right. The end may be moved in to hide a trailing character.
class Cursor {
public:
  // Keeps the pointer without copying, so the characters must outlive the cursor. A copy of the
  // cursor is a bookmark: readNumber assigns one back to undo a partial read.
  Cursor(const OdChar* text, int length) : m_text(text), m_end(length) {}

  bool atEnd() const { return m_pos >= m_end; }
  // The 0 given at the end matches no digit, sign or unit, so scanning loops stop there without a
  // test of their own.
  OdChar peek() const { return atEnd() ? OdChar(0) : m_text[m_pos]; }
  void next() { ++m_pos; }
  bool take(OdChar ch) {
    if (atEnd() || m_text[m_pos] != ch)
      return false;
    ++m_pos;
    return true;
  }
  void skipOneBlank() { take(u' '); }
  void requireEnd() const {
    if (!atEnd())
      throwInvalidInput();
  }
  int end() const { return m_end; }
  // The character at an index before the end, else 0.
  OdChar charAt(int index) const {
    // An index the cursor has already passed gives 0 too.
    return index >= m_pos && index < m_end ? m_text[index] : OdChar(0);
  }
  void setEnd(int end) { m_end = end; }
  int position() const { return m_pos; }

private:
  const OdChar* m_text;
  int m_end;
  int m_pos = 0;
};

struct Number {
  double value = 0;
  // Written with a decimal point or an exponent.
  bool fractional = false;
};

bool canStartNumber(OdChar ch) {
  return isDigit(ch) || ch == u'.';
}

// digits [. digits] [(e|E) [+] [-] digits]; an exponent letter without digits is read and
// ignored. False, with nothing read, when no digit is found before the exponent.
bool readNumber(Cursor& cursor, Number& number) {
  const Cursor start = cursor;
  // The leading zero lets .5 be converted as 0.5 and does not change other numbers.
  std::string text = "0";
  bool anyDigit = false;
  while (isDigit(cursor.peek())) {
    text += static_cast<char>(cursor.peek());
    anyDigit = true;
    cursor.next();
  }
  bool fractional = false;
  if (cursor.take(u'.')) {
    fractional = true;
    text += '.';
    while (isDigit(cursor.peek())) {
      text += static_cast<char>(cursor.peek());
      anyDigit = true;
      cursor.next();
    }
  }
  // A lone point has been consumed by now, so the bookmark is put back.
  if (!anyDigit) {
    cursor = start;
    return false;
  }
  if (cursor.peek() == u'e' || cursor.peek() == u'E') {
    // Set even when no exponent digits follow, so 2e has the value 2 but is refused wherever a
    // whole number is required.
    fractional = true;
    cursor.next();
    cursor.take(u'+');
    const bool negativeExponent = cursor.take(u'-');
    std::string exponent;
    while (isDigit(cursor.peek())) {
      exponent += static_cast<char>(cursor.peek());
      cursor.next();
    }
    if (!exponent.empty())
      text += (negativeExponent ? "e-" : "e") + exponent;
  }
  number.value = odrxStrToD(text.c_str());
  number.fractional = fractional;
  return true;
}

// Digits only, with no sign, point or exponent; the parts of a fraction are read with it, so 3
// 1.5/2 fails at the point.
double readUnsigned(Cursor& cursor) {
  std::string text;
  while (isDigit(cursor.peek())) {
    text += static_cast<char>(cursor.peek());
    cursor.next();
  }
  if (text.empty())
    throwInvalidInput();
  return odrxStrToD(text.c_str());
}

bool isWhole(double value) {
  return std::fabs(value - std::round(value)) <= kTolerance;
}

// "/" and a denominator that is not zero.
double readDenominator(Cursor& cursor) {
  // The callers have consumed the slash, so reading starts at the first digit after it.
  const double denominator = readUnsigned(cursor);
  if (std::fabs(denominator) <= kTolerance)
    throwInvalidInput();
  return denominator;
}

// n/d of a mixed number: below one.
void readProperFraction(Cursor& cursor, double& numerator, double& denominator) {
  numerator = readUnsigned(cursor);
  if (!cursor.take(u'/'))
    throwInvalidInput();
  denominator = readDenominator(cursor);
  // 3 5/4 is refused here, whereas 5/4 without a whole number is accepted by odrxUnformatLinear.
  if (numerator >= denominator)
    throwInvalidInput();
}

// Up to three parts (degrees, minutes, seconds, in that order) or one plain number.
double parseDms(Cursor& cursor) {
  // One sign covers the whole angle: -10d30' sums 10 + 30/60 = 10.5 and returns -10.5.
  bool negative = false;
  if (cursor.take(u'-'))
    negative = true;
  else
    cursor.take(u'+');
  double sum = 0;
  int parts = 0;
  int lastRank = 0;
  bool plain = false;
  bool lastFractional = false;
  while (parts < 3 && canStartNumber(cursor.peek())) {
    // A plain number stands alone, and a part with a point or an exponent ends the angle.
    if (plain || (parts > 0 && lastFractional))
      throwInvalidInput();
    Number number;
    if (!readNumber(cursor, number))
      throwInvalidInput();
    int rank = 0;
    double perDegree = 1;
    switch (cursor.peek()) {
    case u'd':
    case u'D':
      rank = 1;
      break;
    case u'\'':
      rank = 2;
      perDegree = 60;
      break;
    case u'"':
      rank = 3;
      perDegree = 3600;
      break;
    default:
      break;
    }
    // A number without a mark is accepted only as the sole part, so 10d30 throws. What follows it
    // stays unread, which leaves the g of 100g for odrxUnformatAngle.
    if (rank == 0) {
      if (parts > 0)
        throwInvalidInput();
      plain = true;
    } else {
      // Ranks must rise but may skip: 10d30" is fine, while 10'5d and 10d5d throw.
      if (rank <= lastRank)
        throwInvalidInput();
      cursor.next();
      lastRank = rank;
    }
    sum += number.value / perDegree;
    lastFractional = number.fractional;
    ++parts;
  }
  if (parts == 0)
    throwInvalidInput();
  return negative ? -sum : sum;
}

// After N or S: an angle of at most 90 degrees from the meridian, then E or W.
double parseBearing(Cursor& cursor, bool north) {
  cursor.next();
  cursor.skipOneBlank();
  // A final E would read as the exponent of the angle before it: hide it while reading.
  const int end = cursor.end();
  const OdChar last = cursor.charAt(end - 1);
  if (last == u'E' || last == u'e')
    cursor.setEnd(end - 1);
  const double offset = parseDms(cursor);
  // The hidden letter has to come back before the side is read below.
  cursor.setEnd(end);
  if (std::fabs(offset) > 90)
    throwInvalidInput();
  cursor.skipOneBlank();
  const OdChar side = cursor.peek();
  double degrees = 0;
  // Turns the offset from the meridian into degrees anticlockwise from east: N45d30'E is 90 - 45.5
  // = 44.5, S45dW is 270 - 45 = 225.
  if (side == u'E' || side == u'e')
    degrees = north ? 90 - offset : 270 + offset;
  else if (side == u'W' || side == u'w')
    degrees = north ? 90 + offset : 270 - offset;
  else
    throwInvalidInput();
  cursor.next();
  return degrees;
}

bool isBlank(OdChar ch) {
  return ch == u' ' || ch == u'\t';
}

} // namespace

double odrxUnformatLinear(const OdString& text) {
  Cursor cursor(text.wideChars(), text.length());
  while (isBlank(cursor.peek()))
    cursor.next();
  // The sign is held back and applied to the finished sum, so -5'3" is -(60 + 3) = -63.
  bool negative = false;
  if (cursor.take(u'-'))
    negative = true;
  else
    cursor.take(u'+');

  Number first;
  if (!readNumber(cursor, first))
    throwInvalidInput();
  double feet = 0;
  double inches = 0;
  double numerator = 0;
  double denominator = 0;

  const OdChar next = cursor.peek();
  if (cursor.atEnd()) {
    inches = first.value;
  } else if (next == u'"') {
    cursor.next();
    cursor.requireEnd();
    inches = first.value;
  } else if (next == u' ' || next == u'-') {
    // Mixed number: 3 1/2 or 3-1/2.
    cursor.next();
    // A blank or hyphen after the first number promises a fraction, so that number must be plain
    // digits, and text that ends after the separator throws.
    if (first.fractional)
      throwInvalidInput();
    inches = first.value;
    readProperFraction(cursor, numerator, denominator);
    cursor.take(u'"');
    cursor.requireEnd();
  } else if (next == u'\'') {
    cursor.next();
    feet = first.value;
    // Takes one blank or one hyphen, not both. With nothing after it, 5' is simply 60.
    if (!cursor.take(u' '))
      cursor.take(u'-');
    if (!cursor.atEnd()) {
      Number inchNumber;
      if (!readNumber(cursor, inchNumber))
        throwInvalidInput();
      const OdChar afterInches = cursor.peek();
      if (afterInches == u' ' || afterInches == u'-') {
        cursor.next();
        if (inchNumber.fractional)
          throwInvalidInput();
        inches = inchNumber.value;
        readProperFraction(cursor, numerator, denominator);
      } else if (afterInches == u'/') {
        // 5'3/4: the number is the numerator of inches below one.
        cursor.next();
        if (inchNumber.fractional)
          throwInvalidInput();
        numerator = inchNumber.value;
        denominator = readDenominator(cursor);
        if (numerator >= denominator)
          throwInvalidInput();
      } else {
        inches = inchNumber.value;
      }
      cursor.take(u'"');
      cursor.requireEnd();
      // Applies only after feet: 5'12" throws, but 15" alone is accepted.
      if (inches >= 12)
        throwInvalidInput();
    }
    // 5.5' is 66, but 5.5'3" is refused because the fraction of a foot and the inches would
    // overlap.
    if (!isWhole(feet) && (inches != 0 || numerator != 0))
      throwInvalidInput();
  } else if (next == u'/') {
    cursor.next();
    if (!isWhole(first.value))
      throwInvalidInput();
    numerator = first.value;
    denominator = readDenominator(cursor);
    cursor.take(u'"');
    cursor.requireEnd();
  } else {
    throwInvalidInput();
  }

  double value = feet * 12 + inches;
  // The denominator is still 0 when no fraction was read, so this test also guards the division.
  // 5'3 1/2" gives 60 + 3 + 0.5 = 63.5.
  if (std::fabs(denominator) > kTolerance)
    value += numerator / denominator;
  return negative ? -value : value;
}

double odrxUnformatAngle(const OdString& text) {
  OdString trimmed(text);
  trimmed.trimLeadingSet(u" \t");
  trimmed.trimTrailingSet(u" \t");
  Cursor cursor(trimmed.wideChars(), trimmed.length());
  bool negative = false;
  // Each minus flips the sign, so --30 is 30. The loop also ends on empty text, which parseDms
  // then rejects.
  for (;; cursor.next()) {
    const OdChar ch = cursor.peek();
    if (ch == u'-')
      negative = !negative;
    else if (ch != u' ' && ch != u'+')
      break;
  }

  // A single remaining letter is a compass direction; N or S with more behind it starts a bearing.
  const bool alone = cursor.position() + 1 == cursor.end();
  double degrees = 0;
  switch (cursor.peek()) {
  case u'E':
  case u'e':
  case u'W':
  case u'w':
    if (!alone)
      throwInvalidInput();
    degrees = (cursor.peek() == u'W' || cursor.peek() == u'w') ? 180 : 0;
    cursor.next();
    break;
  case u'N':
  case u'n':
    if (alone) {
      degrees = 90;
      cursor.next();
    } else {
      degrees = parseBearing(cursor, /*north=*/true);
    }
    break;
  case u'S':
  case u's':
    if (alone) {
      degrees = 270;
      cursor.next();
    } else {
      degrees = parseBearing(cursor, /*north=*/false);
    }
    break;
  default:
    degrees = parseDms(cursor);
    break;
  }

  cursor.skipOneBlank();
  // Degrees are assumed until a suffix says otherwise; the suffix then reinterprets the same
  // number, so 100g is 100 * pi / 200, a quarter turn.
  double radians = degrees * kPi / 180;
  if (!cursor.atEnd()) {
    switch (cursor.peek()) {
    case u'd':
    case u'D':
      // parseDms consumes a d that directly follows its number, so this case serves one set off by
      // a blank, as in 45 d.
      break;
    case u'g':
    case u'G':
      radians = degrees * kPi / 200;
      break;
    case u'r':
    case u'R':
      radians = degrees;
      break;
    default:
      throwInvalidInput();
    }
    cursor.next();
    cursor.requireEnd();
  }
  return negative ? -radians : radians;
}

double odrxUnformatAngleNormalised(const OdString& text) {
  const double angle = odrxUnformatAngle(text);
  const double turn = angle / (2 * kPi);
  // Truncation leaves the sign on the remainder: -90 degrees is -0.25 of a turn, giving -pi/2, and
  // the added turn makes it 3pi/2.
  double normalised = (turn - std::trunc(turn)) * 2 * kPi;
  if (normalised < 0)
    normalised += 2 * kPi;
  // A tiny negative angle plus a full turn can round up to the turn itself.
  if (normalised >= 2 * kPi)
    normalised = 0;
  return normalised;
}

OdInt32 odrxUnformatInteger(const OdString& text, OdInt32 lowest, OdInt32 highest) {
  const OdChar* chars = text.wideChars();
  const int length = text.length();
  int pos = 0;
  bool negative = false;
  for (; pos < length && (chars[pos] == u'+' || chars[pos] == u'-'); ++pos) {
    if (chars[pos] == u'-')
      negative = !negative;
  }
  // Reached by empty text and by text made only of signs.
  if (pos == length)
    throwInvalidInput();
  // 64 bits hold 2147483648 before it is negated, so the lowest 32-bit value can be read.
  OdInt64 magnitude = 0;
  for (; pos < length; ++pos) {
    if (!isDigit(chars[pos]))
      throwInvalidInput();
    magnitude = magnitude * 10 + (chars[pos] - u'0');
    // Far beyond every 32-bit bound: out of range whatever digits follow.
    if (magnitude > (OdInt64(1) << 40))
      throwInvalidInput();
  }
  const OdInt64 value = negative ? -magnitude : magnitude;
  if (value < lowest || value > highest)
    throwInvalidInput();
  return static_cast<OdInt32>(value);
}
