/*
 * A printf formatter for wide and narrow output whose arguments carry their own type, so a
 * conversion that does not fit its argument still prints something sensible. formatImpl walks the
 * format, collects flags, width, precision and size into a Directive, and takes arguments strictly
 * in order. Numbers are first built as ASCII in a NumberText and then padded into the output;
 * texts pass through the codec when their width differs from the output's. estimateImpl walks the
 * same syntax without formatting and adds up a length per conversion, so a change to how
 * directives consume arguments belongs in both walks.
 */
#include "platform/win32/text/WinPrintf.h"

#include "platform/win32/text/WinText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace lumdex {
namespace {

// --- Code-page conversion -------------------------------------------------------------------

// What a call formats into: the codec and, for a narrow result, its code page.
struct Target {
  // Held by reference: the codec must outlive the formatting call.
  const PrintfCodec& codec;
  std::int32_t codePage;
};

// Replaces the marker for "the ANSI code page" with the codec's own value; other pages pass
// unchanged.
std::int32_t resolved(const PrintfCodec& codec, std::int32_t codePage) {
  return codePage == kPrintfAnsiCodePage ? codec.ansiCodePage : codePage;
}

// The codecs stop at a zero unit, so text holding zeros converts piece by piece.
template <class From, class To, class Convert>
void convertPieces(const From* s, std::size_t n, std::basic_string<To>& out, Convert convert) {
  out.clear();
  std::basic_string<To> piece;
  std::size_t i = 0;
  while (i < n) {
    // A zero is copied by hand between the pieces: "ab", zero, "cd" is converted as "ab", then the
    // zero, then "cd".
    if (s[i] == 0) {
      out.push_back(0);
      ++i;
      continue;
    }
    const std::size_t length = std::find(s + i, s + n, From(0)) - (s + i);
    // A codec may return without touching its output, as the Windows one does on failure. Without
    // this the previous piece would be appended a second time.
    piece.clear();
    convert(s + i, length, piece);
    out += piece;
    i += length;
  }
}

void narrowToWide(const PrintfCodec& codec, std::int32_t codePage, const char* s, std::size_t n,
                  std::u16string& out) {
  const std::int32_t page = resolved(codec, codePage);
  convertPieces(s, n, out, [&](const char* piece, std::size_t length, std::u16string& converted) {
    codec.toWide(page, piece, length, converted);
  });
}

void wideToNarrow(const PrintfCodec& codec, std::int32_t codePage, const char16_t* s, std::size_t n,
                  std::string& out) {
  const std::int32_t page = resolved(codec, codePage);
  convertPieces(s, n, out, [&](const char16_t* piece, std::size_t length, std::string& converted) {
    codec.toNarrow(page, piece, length, converted);
  });
}

// --- Conversion directives -----------------------------------------------------------------

enum class SizePrefix : std::uint8_t { kNone, kHH, kH, kL, kLL, kW };

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  // 64 bits wide because a '*' width of -2147483648 is negated to 2147483648, which an int cannot
  // hold.
  std::int64_t width = 0;
  bool hasPrecision = false;
  std::int64_t precision = 0;
  SizePrefix size = SizePrefix::kNone;
  bool wide64 = false; // I64, ll, I, z, j, t
};

template <class CharT>
bool isDigit(CharT c) {
  return c >= CharT('0') && c <= CharT('9');
}

// Decimal digits of a width or precision, saturated so that no digit string overflows.
template <class CharT>
std::int64_t readNumber(const CharT*& p) {
  // Without any digit the result is 0 and p stays where it is. The cap is applied at each digit,
  // so the product stays far inside 64 bits: "99999999999" gives 2147483647 and all its digits are
  // still consumed.
  std::int64_t v = 0;
  while (isDigit(*p)) {
    v = std::min<std::int64_t>(v * 10 + (*p - CharT('0')), INT_MAX);
    ++p;
  }
  return v;
}

// Reads the size prefix at p (after flags, width and precision). Unknown letters stay.
template <class CharT>
void readSizePrefix(const CharT*& p, Directive& dir) {
  // Prefixes may follow one another. The last h, l or w decides `size`, while `wide64` stays set
  // once given unless a later I32 clears it.
  for (;;) {
    const CharT c = *p;
    if (c == CharT('h')) {
      ++p;
      if (*p == CharT('h')) {
        ++p;
        dir.size = SizePrefix::kHH;
      } else {
        dir.size = SizePrefix::kH;
      }
    } else if (c == CharT('l')) {
      ++p;
      if (*p == CharT('l')) {
        ++p;
        dir.size = SizePrefix::kLL;
        dir.wide64 = true;
      } else {
        dir.size = SizePrefix::kL;
      }
    } else if (c == CharT('w')) {
      ++p;
      dir.size = SizePrefix::kW;
    } else if (c == CharT('I')) {
      // p[2] is read only after p[1] matched, so the look-ahead never passes the terminating zero.
      if (p[1] == CharT('6') && p[2] == CharT('4')) {
        p += 3;
        dir.wide64 = true;
      } else if (p[1] == CharT('3') && p[2] == CharT('2')) {
        p += 3;
        dir.wide64 = false;
      } else {
        ++p; // pointer-sized
        dir.wide64 = true;
      }
    } else if (c == CharT('z') || c == CharT('j') || c == CharT('t')) {
      ++p;
      dir.wide64 = true;
    } else if (c == CharT('F') || c == CharT('N') || c == CharT('L')) {
      ++p; // far/near pointers and long double: no effect here
    } else {
      return;
    }
  }
}

// 'F' is missing because readSizePrefix has already consumed it as a prefix. 'n' is listed so that
// it still takes its argument.
bool isKnownConversion(char c) {
  switch (c) {
  case 'c':
  case 'C':
  case 's':
  case 'S':
  case 'd':
  case 'i':
  case 'o':
  case 'u':
  case 'x':
  case 'X':
  case 'e':
  case 'E':
  case 'f':
  case 'g':
  case 'G':
  case 'p':
  case 'n':
    return true;
  default:
    return false;
  }
}

// --- Argument reading ---------------------------------------------------------------------------

// An integer argument read at `bytes` width, as the Windows library reads a 64-bit slot.
std::uint64_t cutInteger(std::uint64_t v, unsigned bytes, bool asSigned) {
  // Returning early also avoids a shift by 64 bits, which is undefined. At 2 bytes, 0x1FFFF is cut
  // to 0xFFFF; read as signed, its top bit is spread upward and gives -1, otherwise it stays
  // 65535.
  if (bytes >= 8)
    return v;
  const unsigned bits = bytes * 8;
  const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
  v &= mask;
  if (asSigned && (v >> (bits - 1)) != 0)
    v |= ~mask;
  return v;
}

// A double read by an integer conversion: truncated toward zero and saturated.
std::uint64_t doubleToInteger(double d, unsigned bytes, bool asSigned) {
  // NaN would pass both range checks below, and converting it, or a value out of range, to an
  // integer is undefined.
  if (std::isnan(d))
    return 0;
  const unsigned bits = bytes * 8;
  if (asSigned) {
    const double hi = std::ldexp(1.0, static_cast<int>(bits) - 1);
    // The limits are powers of two and therefore exact as doubles. At 4 bytes signed, 3e9 becomes
    // 2147483647 and -3e9 becomes -2147483648.
    if (d >= hi)
      return cutInteger((std::uint64_t(1) << (bits - 1)) - 1, bytes, true);
    if (d <= -hi)
      return cutInteger(std::uint64_t(1) << (bits - 1), bytes, true);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
  }
  const double hi = std::ldexp(1.0, static_cast<int>(bits));
  // Negative values saturate to 0 for unsigned conversions; they do not wrap.
  if (d <= 0)
    return 0;
  if (d >= hi)
    return bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
  return static_cast<std::uint64_t>(d);
}

// Width or precision given by '*': the argument read as a 32-bit int.
std::int64_t starValue(const PrintfArg& a) {
  // A pointer or text in the place of a number counts as 0, but the argument is used up all the
  // same.
  switch (a.kind) {
  case PrintfArg::Kind::kInteger:
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a.u));
  case PrintfArg::Kind::kDouble:
    return static_cast<std::int32_t>(doubleToInteger(a.d, 4, true));
  default:
    return 0;
  }
}

// --- Number text (ASCII, locale-free) ----------------------------------------------------------

void appendUnsigned(std::string& s, std::uint64_t v, int base, bool upper) {
  // Base 8, the smallest used here, needs at most 22 digits for 64 bits.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  for (char* q = buf; q != r.ptr; ++q)
    s.push_back(upper && *q >= 'a' ? static_cast<char>(*q - 'a' + 'A') : *q);
}

// A number split into its sign or radix prefix and its digits; zero padding goes between them.
struct NumberText {
  // Kept apart from the digits so that -42 in a zero-padded width of 6 becomes "-00042" and not
  // "000-42".
  std::string prefix;
  std::string digits;
  bool zeroPadAllowed = true;
};

NumberText integerText(std::uint64_t raw, bool asSigned, char conv, const Directive& dir) {
  NumberText t;
  bool negative = false;
  std::uint64_t magnitude = raw;
  // Negated as unsigned, since the most negative value has no positive signed counterpart:
  // 0x8000000000000000 gives the magnitude 2^63.
  if (asSigned && static_cast<std::int64_t>(raw) < 0) {
    negative = true;
    magnitude = ~raw + 1;
  }
  if (negative)
    t.prefix = "-";
  else if (asSigned && dir.plus)
    t.prefix = "+";
  else if (asSigned && dir.space)
    t.prefix = " ";

  const int base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  // As in C, the value 0 with an explicit precision of 0 has no digits at all, though a sign
  // prefix remains.
  if (!(dir.hasPrecision && dir.precision == 0 && magnitude == 0))
    appendUnsigned(t.digits, magnitude, base, conv == 'X');
  // The precision is a minimum number of digits, not counting the sign: "%.5d" of -42 gets three
  // zeros and prints "-00042".
  if (dir.hasPrecision && static_cast<std::int64_t>(t.digits.size()) < dir.precision)
    t.digits.insert(0, static_cast<std::size_t>(dir.precision) - t.digits.size(), '0');
  // Zero gets no radix mark. Octal adds its 0 only when the precision has not already put one in
  // front: "%#.3o" of 8 is "010" either way.
  if (dir.alt && magnitude != 0) {
    if (base == 16)
      t.prefix += conv == 'X' ? "0X" : "0x";
    else if (base == 8 && (t.digits.empty() || t.digits[0] != '0'))
      t.digits.insert(0, 1, '0');
  }
  // A precision switches zero padding off, as in C.
  t.zeroPadAllowed = !dir.hasPrecision;
  return t;
}

// Upper-case hex filled to the full pointer size, 16 digits for 8-byte pointers, without a 0x
// prefix.
NumberText pointerText(const void* p) {
  NumberText t;
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  appendUnsigned(t.digits, v, 16, true);
  t.digits.insert(0, sizeof(void*) * 2 - t.digits.size(), '0');
  t.zeroPadAllowed = false;
  return t;
}

// Three-digit exponent field: e+005, e-012, e+308.
void appendExponent(std::string& s, int exp, bool upper) {
  s.push_back(upper ? 'E' : 'e');
  s.push_back(exp < 0 ? '-' : '+');
  const unsigned a = static_cast<unsigned>(exp < 0 ? -exp : exp);
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, a);
  for (auto k = r.ptr - buf; k < 3; ++k)
    s.push_back('0');
  s.append(buf, r.ptr);
}

// Fraction and exponent digits beyond these are zeros for every double.
constexpr std::int64_t kMaxFixedDigits = 1100;
// The longest exact expansion of a double has 767 significant digits and 1074 fraction digits, so
// both caps lie above what a value can use. They also size the stack buffers below.
constexpr std::int64_t kMaxSignificantDigits = 800;

// |v| in scientific layout with `prec` fraction digits; returns the decimal exponent.
int scientificDigits(double v, std::int64_t prec, std::string& mantissa) {
  // Digits past the cap are appended as zeros rather than asked of to_chars: a precision of 1000
  // converts 800 digits and adds 200 zeros.
  const int p = static_cast<int>(std::min(prec, kMaxSignificantDigits));
  char buf[kMaxSignificantDigits + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
  const char* e = std::find(buf, r.ptr, 'e');
  // Layout and exponent are separated because to_chars writes at least two exponent digits,
  // whereas appendExponent writes at least three. 12345.678 with two fraction digits arrives as
  // "1.23e+04": the mantissa is "1.23" and 4 is returned.
  mantissa.assign(buf, static_cast<std::size_t>(e - buf));
  if (prec > p)
    mantissa.append(static_cast<std::size_t>(prec - p), '0');
  int exp = 0;
  const char* q = e + 1;
  // from_chars accepts a minus sign but no plus sign.
  if (q < r.ptr && *q == '+')
    ++q;
  std::from_chars(q, r.ptr, exp);
  return exp;
}

void fixedDigits(double v, std::int64_t prec, std::string& out) {
  const int p = static_cast<int>(std::min(prec, kMaxFixedDigits));
  // The extra room holds the 309 integer digits of the largest double and the point.
  char buf[kMaxFixedDigits + 400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p);
  out.assign(buf, r.ptr);
  if (prec > p)
    out.append(static_cast<std::size_t>(prec - p), '0');
}

NumberText doubleText(double v, char conv, const Directive& dir) {
  NumberText t;
  const bool upper = conv == 'E' || conv == 'G';
  // signbit, not a comparison with 0, so that negative zero keeps its sign and prints as
  // "-0.000000".
  const bool negative = std::signbit(v);
  if (negative)
    t.prefix = "-";
  else if (dir.plus)
    t.prefix = "+";
  else if (dir.space)
    t.prefix = " ";
  const double a = std::fabs(v);
  if (!std::isfinite(a)) {
    t.digits = std::isnan(a) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    // Zeros in front of "inf" or "nan" would make no number, so these are padded with spaces.
    t.zeroPadAllowed = false;
    return t;
  }
  const std::int64_t prec = dir.hasPrecision ? dir.precision : 6;
  if (conv == 'f') {
    fixedDigits(a, prec, t.digits);
    if (dir.alt && prec == 0)
      t.digits.push_back('.');
  } else if (conv == 'e' || conv == 'E') {
    const int exp = scientificDigits(a, prec, t.digits);
    if (dir.alt && prec == 0)
      t.digits.push_back('.');
    appendExponent(t.digits, exp, upper);
  } else { // g, G
    // Here the precision counts significant digits, and 0 is treated as 1.
    const std::int64_t p = prec == 0 ? 1 : prec;
    std::string mantissa;
    // The exponent is taken after rounding, which matters at the border: 999999.9 with six digits
    // rounds to 1.00000e+06, so its exponent is 6 and not 5, and it prints as "1e+006".
    const int exp = scientificDigits(a, p - 1, mantissa);
    bool expForm = !(exp >= -4 && exp < p);
    // The fraction digits are what the integer part leaves of the precision. For 1234.5 the
    // exponent is 3, so 6 - 1 - 3 = 2 digits give "1234.50", trimmed below to "1234.5".
    if (!expForm)
      fixedDigits(a, p - 1 - exp, t.digits);
    else
      t.digits = mantissa;
    if (!dir.alt) {
      const auto dot = t.digits.find('.');
      // Zeros are trimmed only behind a point; a plain "100" must keep its own. "100.000" loses
      // the point as well.
      if (dot != std::string::npos) {
        auto end = t.digits.find_last_not_of('0');
        if (end == dot)
          --end;
        t.digits.erase(end + 1);
      }
    } else if (t.digits.find('.') == std::string::npos) {
      t.digits.push_back('.');
    }
    if (expForm)
      appendExponent(t.digits, exp, upper);
  }
  return t;
}

// Natural form of an argument printed by a conversion that cannot read it.
NumberText naturalText(const PrintfArg& a) {
  // The directive's own flags and precision are left out here; the callers apply only its width
  // and left alignment.
  Directive plain;
  switch (a.kind) {
  case PrintfArg::Kind::kInteger:
    return integerText(a.u, a.intSigned, 'd', plain);
  case PrintfArg::Kind::kDouble:
    return doubleText(a.d, 'g', plain);
  case PrintfArg::Kind::kPointer:
    return pointerText(a.ptr);
  default:
    return {};
  }
}

// --- Output ---------------------------------------------------------------------------------

template <class CharT>
using Str = std::basic_string<CharT>;

template <class CharT>
void appendAscii(Str<CharT>& out, const std::string& s) {
  for (char c : s)
    out.push_back(static_cast<CharT>(static_cast<unsigned char>(c)));
}

template <class CharT>
void appendPadded(Str<CharT>& out, const Str<CharT>& body, const Directive& dir) {
  // The width counts code units of the output and is a minimum: a longer body gives a negative pad
  // and is never cut.
  const std::int64_t pad = dir.width - static_cast<std::int64_t>(body.size());
  if (pad > 0 && !dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
  out += body;
  if (pad > 0 && dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
}

template <class CharT>
void appendNumber(Str<CharT>& out, const NumberText& t, const Directive& dir) {
  const std::int64_t len = static_cast<std::int64_t>(t.prefix.size() + t.digits.size());
  const std::int64_t pad = dir.width > len ? dir.width - len : 0;
  // Left alignment overrides the zero flag: "%-06d" of -42 is "-42" followed by three spaces.
  if (pad > 0 && dir.zero && !dir.left && t.zeroPadAllowed) {
    appendAscii(out, t.prefix);
    out.append(static_cast<std::size_t>(pad), CharT('0'));
    appendAscii(out, t.digits);
    return;
  }
  if (pad > 0 && !dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
  appendAscii(out, t.prefix);
  appendAscii(out, t.digits);
  if (pad > 0 && dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
}

// The text of a text argument in the output's width.
void textOf(const PrintfArg& a, const Target& target, std::u16string& s) {
  // Narrow text is decoded with the code page its argument carries, not with that of the target.
  if (a.kind == PrintfArg::Kind::kWideText)
    s.assign(a.wide, a.length);
  else
    narrowToWide(target.codec, a.codePage, a.narrow, a.length, s);
}

// Narrow text is copied as it is, whatever code page it names; only wide text is converted to the
// target's page.
void textOf(const PrintfArg& a, const Target& target, std::string& s) {
  if (a.kind == PrintfArg::Kind::kNarrowText)
    s.assign(a.narrow, a.length);
  else
    wideToNarrow(target.codec, target.codePage, a.wide, a.length, s);
}

bool isText(const PrintfArg& a) {
  return a.kind == PrintfArg::Kind::kWideText || a.kind == PrintfArg::Kind::kNarrowText;
}

// Judged by the pointer alone: an empty text is not null, and a null pointer counts as null
// whatever its length says.
bool isNullText(const PrintfArg& a) {
  return (a.kind == PrintfArg::Kind::kWideText && a.wide == nullptr) ||
         (a.kind == PrintfArg::Kind::kNarrowText && a.narrow == nullptr);
}

template <class CharT>
void appendText(Str<CharT>& out, const PrintfArg& a, const Directive& dir, const Target& target) {
  Str<CharT> s;
  if (isNullText(a))
    appendAscii(s, std::string("(null)"));
  else
    textOf(a, target, s);
  // The precision applies after conversion and so counts output units. It cuts the replacement
  // text too: a null text under "%.3s" prints "(nu".
  if (dir.hasPrecision && static_cast<std::int64_t>(s.size()) > dir.precision)
    s.resize(static_cast<std::size_t>(dir.precision));
  appendPadded(out, s, dir);
}

// One character of a %c conversion; `declaredWide` is the character width the conversion names.
template <class CharT>
void appendChar(Str<CharT>& out, std::uint64_t v, bool declaredWide, const Directive& dir,
                const Target& target) {
  Str<CharT> s;
  // A character as wide as the output is stored directly, otherwise it goes through the codec,
  // which may turn one wide unit into several bytes. The character 0 is kept as a zero unit in the
  // output.
  if constexpr (sizeof(CharT) == 2) {
    if (declaredWide) {
      s.push_back(static_cast<char16_t>(v & 0xFFFF));
    } else {
      const char b = static_cast<char>(v & 0xFF);
      narrowToWide(target.codec, kPrintfAnsiCodePage, &b, 1, s);
    }
  } else {
    if (declaredWide) {
      const char16_t w = static_cast<char16_t>(v & 0xFFFF);
      wideToNarrow(target.codec, target.codePage, &w, 1, s);
    } else {
      s.push_back(static_cast<char>(v & 0xFF));
    }
  }
  appendPadded(out, s, dir);
}

template <class CharT>
void appendNatural(Str<CharT>& out, const PrintfArg& a, const Directive& dir,
                   const Target& target) {
  if (isText(a)) {
    appendText(out, a, dir, target);
    return;
  }
  // Numbers and pointers reach this point through conversions meant for something else, so they
  // are padded with spaces only.
  Directive s = dir;
  s.zero = false;
  appendNumber(out, naturalText(a), s);
}

template <class CharT>
void formatImpl(Str<CharT>& out, const CharT* fmt, const PrintfArg* args, std::size_t n,
                const Target& target) {
  // The output is emptied before anything is read, so neither the format nor a text argument may
  // point into it.
  out.clear();
  if (fmt == nullptr)
    return;
  constexpr bool kWideFormat = sizeof(CharT) == 2;
  std::size_t next = 0;
  const CharT* p = fmt;
  while (*p) {
    if (*p != CharT('%')) {
      const CharT* run = p;
      while (*p && *p != CharT('%'))
        ++p;
      out.append(run, p);
      continue;
    }
    // Remembered so that a directive that cannot be carried out is copied to the output exactly as
    // written.
    const CharT* start = p++;
    if (*p == CharT('%')) {
      out.push_back(CharT('%'));
      ++p;
      continue;
    }
    if (*p == 0)
      break; // a lone % ending the format

    Directive dir;
    bool missing = false;
    // Arguments are used in the order width, precision, value. If "%*d" gets only one argument,
    // the width uses it, the value is missing and "%*d" itself is printed.
    auto take = [&]() -> const PrintfArg* {
      if (next >= n) {
        missing = true;
        return nullptr;
      }
      return &args[next++];
    };

    for (;; ++p) {
      if (*p == CharT('-'))
        dir.left = true;
      else if (*p == CharT('+'))
        dir.plus = true;
      else if (*p == CharT(' '))
        dir.space = true;
      else if (*p == CharT('#'))
        dir.alt = true;
      else if (*p == CharT('0'))
        dir.zero = true;
      else
        break;
    }
    if (*p == CharT('*')) {
      ++p;
      if (const PrintfArg* a = take()) {
        dir.width = starValue(*a);
        // As in C, a negative width means left alignment: -5 acts like "%-5".
        if (dir.width < 0) {
          dir.left = true;
          dir.width = -dir.width;
        }
      }
    } else {
      dir.width = readNumber(p);
    }
    // A point without digits is an explicit precision of 0, which differs from having none.
    if (*p == CharT('.')) {
      ++p;
      dir.hasPrecision = true;
      if (*p == CharT('*')) {
        ++p;
        if (const PrintfArg* a = take()) {
          dir.precision = starValue(*a);
          if (dir.precision < 0) // a negative precision counts as none
            dir.hasPrecision = false;
        }
      } else {
        dir.precision = readNumber(p);
      }
    }
    readSizePrefix(p, dir);
    if (*p == 0)
      break; // the format ends inside a conversion
    const CharT letter = *p++;
    // A unit outside ASCII must not be narrowed to a letter: 0x0164 would otherwise end up as 'd'.
    const char conv = letter < 0x80 ? static_cast<char>(letter) : 0;
    // An unknown letter takes no value, though arguments already read for a '*' stay used.
    if (!isKnownConversion(conv)) {
      out.append(start, p);
      continue;
    }
    const PrintfArg* a = take();
    if (missing) {
      out.append(start, p);
      continue;
    }
    // Its argument has been taken above, so the conversions that follow keep their own.
    if (conv == 'n')
      continue; // never written

    switch (conv) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
      const bool asSigned = conv == 'd' || conv == 'i';
      // The l and w prefixes stay at 4 bytes because a long has 32 bits on Windows. A 64-bit
      // prefix wins over h and hh.
      const unsigned bytes = dir.wide64                    ? 8
                             : dir.size == SizePrefix::kH  ? 2
                             : dir.size == SizePrefix::kHH ? 1
                                                           : 4;
      std::uint64_t raw;
      // The conversion, not the argument, sets the width: "%hd" of 65537 prints 1.
      if (a->kind == PrintfArg::Kind::kInteger)
        raw = cutInteger(a->u, bytes, asSigned);
      else if (a->kind == PrintfArg::Kind::kDouble)
        raw = doubleToInteger(a->d, bytes, asSigned);
      else if (a->kind == PrintfArg::Kind::kPointer)
        raw = cutInteger(reinterpret_cast<std::uintptr_t>(a->ptr), bytes, asSigned);
      else {
        appendNatural(out, *a, dir, target);
        break;
      }
      appendNumber(out, integerText(raw, asSigned, conv, dir), dir);
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      if (a->kind == PrintfArg::Kind::kDouble) {
        appendNumber(out, doubleText(a->d, conv, dir), dir);
      } else if (a->kind == PrintfArg::Kind::kInteger) {
        // The 64 bits are reinterpreted as signed first; otherwise -1 would print as about 1.8e19.
        const double d = a->intSigned ? static_cast<double>(static_cast<std::int64_t>(a->u))
                                      : static_cast<double>(a->u);
        appendNumber(out, doubleText(d, conv, dir), dir);
      } else {
        appendNatural(out, *a, dir, target);
      }
      break;
    }
    case 'c':
    case 'C': {
      // Without a prefix, %c has the width of the format and %C the opposite one: in a wide format
      // %C is narrow, in a narrow format it is wide. A prefix then overrides either.
      bool declaredWide = (conv == 'c') == kWideFormat;
      if (dir.size == SizePrefix::kH || dir.size == SizePrefix::kHH)
        declaredWide = false;
      else if (dir.size == SizePrefix::kL || dir.size == SizePrefix::kW)
        declaredWide = true;
      if (a->kind == PrintfArg::Kind::kInteger)
        appendChar(out, a->u, declaredWide, dir, target);
      else if (a->kind == PrintfArg::Kind::kDouble)
        appendChar(out, doubleToInteger(a->d, 4, true), declaredWide, dir, target);
      else
        appendNatural(out, *a, dir, target);
      break;
    }
    case 's':
    case 'S':
      // Letter case and size prefix make no difference here, because the argument itself knows
      // whether its text is wide or narrow.
      appendNatural(out, *a, dir, target);
      break;
    case 'p': {
      // A text argument prints its address, not its content. The digits already fill the pointer
      // size, so the zero flag is dropped.
      Directive s = dir;
      s.zero = false;
      if (a->kind == PrintfArg::Kind::kInteger)
        appendNumber(out, pointerText(reinterpret_cast<const void*>(a->u)), s);
      else if (a->kind == PrintfArg::Kind::kDouble)
        appendNumber(out, naturalText(*a), s);
      else if (a->kind == PrintfArg::Kind::kWideText)
        appendNumber(out, pointerText(a->wide), s);
      else if (a->kind == PrintfArg::Kind::kNarrowText)
        appendNumber(out, pointerText(a->narrow), s);
      else if (a->kind == PrintfArg::Kind::kPointer)
        appendNumber(out, pointerText(a->ptr), s);
      break;
    }
    default:
      break;
    }
  }
}

// Length estimate: the walk consumes the arguments in step with the conversions.
template <class CharT>
std::size_t estimateImpl(const CharT* fmt, const PrintfArg* args, std::size_t n) {
  if (fmt == nullptr)
    return 0;
  // Literal text counts two per unit in a wide format and one in a narrow one.
  constexpr std::size_t kPerChar = sizeof(CharT) == 2 ? 2 : 1;
  std::size_t total = 0;
  std::size_t next = 0;
  // Arguments that have run out give null; the walk goes on and counts the conversion with its
  // default size.
  auto take = [&]() -> const PrintfArg* { return next < n ? &args[next++] : nullptr; };
  auto clampAdd = [&](std::int64_t v) {
    total += static_cast<std::size_t>(std::max<std::int64_t>(v, 0));
  };

  // The loop's own increment steps over the conversion letter, or over the second % of a pair.
  for (const CharT* p = fmt; *p; ++p) {
    if (*p != CharT('%')) {
      total += kPerChar;
      continue;
    }
    ++p;
    if (*p == 0)
      break;
    if (*p == CharT('%')) {
      total += kPerChar;
      continue;
    }
    std::int64_t width = 0;
    std::int64_t precision = 0;
    // The star is handled inside the flag loop here, so flags may also follow it. Each '#' adds 2,
    // the length of a "0x" prefix.
    for (;; ++p) {
      if (*p == CharT('#')) {
        total += 2;
      } else if (*p == CharT('*')) {
        if (const PrintfArg* a = take()) {
          const std::int64_t w = starValue(*a);
          width = w < 0 ? -w : w; // a negative width left-justifies: its size still counts
        }
      } else if (!(*p == CharT('-') || *p == CharT('+') || *p == CharT('0') || *p == CharT(' '))) {
        break;
      }
    }
    // Digits after a nonzero '*' width are skipped, not used, so that p still reaches the point or
    // the conversion letter.
    if (width == 0)
      width = readNumber(p);
    else
      readNumber(p);
    if (*p == CharT('.')) {
      ++p;
      if (*p == CharT('*')) {
        ++p;
        if (const PrintfArg* a = take())
          precision = std::max<std::int64_t>(starValue(*a), 0);
      } else {
        precision = readNumber(p);
      }
    }
    Directive dir;
    readSizePrefix(p, dir);
    if (*p == 0)
      break;
    switch (*p) {
    case CharT('c'):
    case CharT('C'): {
      take();
      // Two units leave room for a character that takes two bytes.
      std::int64_t item = 2;
      if (precision > 0 && item >= precision)
        item = precision;
      clampAdd(std::max(item, width));
      break;
    }
    case CharT('s'):
    case CharT('S'): {
      const PrintfArg* a = take();
      // 32 stands in for a missing or non-text argument. A null text counts the 6 characters of
      // "(null)", an empty one counts 1, and a positive precision lowers either figure.
      std::int64_t item = 32;
      if (a != nullptr && isText(*a))
        item = isNullText(*a) ? 6 : std::max<std::int64_t>(static_cast<std::int64_t>(a->length), 1);
      if (precision > 0 && item >= precision)
        item = precision;
      clampAdd(std::max(item, width));
      break;
    }
    case CharT('e'):
    case CharT('E'):
    case CharT('g'):
    case CharT('G'):
      take();
      clampAdd(std::max<std::int64_t>(width + precision, 128));
      break;
    case CharT('f'):
      take();
      // The fixed layout of the largest double has 309 digits before the point, hence a much
      // larger base than for the other numbers.
      clampAdd(std::max<std::int64_t>(precision + 319, 128));
      break;
    case CharT('d'):
    case CharT('i'):
    case CharT('o'):
    case CharT('u'):
    case CharT('x'):
    case CharT('X'):
    case CharT('p'):
      take();
      clampAdd(std::max<std::int64_t>(width + precision, 32));
      break;
    // Adds no length but uses up its argument, which keeps the walk in step with formatImpl.
    case CharT('n'):
      take();
      break;
    default:
      break;
    }
  }
  return total;
}

} // namespace

// The text must end with a zero unit, since its length is measured here. A null pointer is allowed
// and has length 0.
PrintfArg::PrintfArg(const char16_t* s)
    : kind(Kind::kWideText), wide(s), length(s ? std::char_traits<char16_t>::length(s) : 0) {}

PrintfArg::PrintfArg(const char* s, std::int32_t textCodePage)
    : kind(Kind::kNarrowText), codePage(textCodePage), narrow(s), length(s ? std::strlen(s) : 0) {}

PrintfArg PrintfArg::wideText(const char16_t* s, std::size_t length) {
  PrintfArg arg(s);
  arg.length = length;
  return arg;
}

// Built from a null pointer first so that s is never measured: it may contain zeros or lack a
// terminating one.
PrintfArg PrintfArg::narrowText(const char* s, std::size_t length, std::int32_t textCodePage) {
  PrintfArg arg(static_cast<const char*>(nullptr), textCodePage);
  arg.narrow = s;
  arg.length = length;
  return arg;
}

// Both conversions call the system function twice, first for the size and then to fill the buffer.
// On failure they return with the output untouched, which convertPieces allows for. Lengths are
// limited to INT_MAX because the functions take an int. The codec is static, so the returned
// reference stays valid.
const PrintfCodec& windowsPrintfCodec() {
  static constexpr PrintfCodec codec{
      [](std::int32_t codePage, const char* s, std::size_t n, std::u16string& out) {
        const int length = static_cast<int>(std::min<std::size_t>(n, INT_MAX));
        const int needed =
            MultiByteToWideChar(static_cast<UINT>(codePage), 0, s, length, nullptr, 0);
        if (needed <= 0)
          return;
        out.resize(static_cast<std::size_t>(needed));
        MultiByteToWideChar(static_cast<UINT>(codePage), 0, s, length, out.data(), needed);
      },
      [](std::int32_t codePage, const char16_t* s, std::size_t n, std::string& out) {
        const int length = static_cast<int>(std::min<std::size_t>(n, INT_MAX));
        const int needed = WideCharToMultiByte(static_cast<UINT>(codePage), 0, s, length, nullptr,
                                               0, nullptr, nullptr);
        if (needed <= 0)
          return;
        out.resize(static_cast<std::size_t>(needed));
        WideCharToMultiByte(static_cast<UINT>(codePage), 0, s, length, out.data(), needed, nullptr,
                            nullptr);
      },
      static_cast<std::int32_t>(CP_ACP)};
  return codec;
}

void printfWide(std::u16string& out, const char16_t* fmt, const PrintfArg* args, std::size_t n,
                const PrintfCodec& codec) {
  formatImpl(out, fmt, args, n, Target{codec, codec.ansiCodePage});
}

// The marker for the ANSI page is resolved here, so that the Target carries a concrete code page
// for all conversions of the call.
void printfNarrow(std::string& out, const char* fmt, const PrintfArg* args, std::size_t n,
                  std::int32_t codePage, const PrintfCodec& codec) {
  formatImpl(out, fmt, args, n, Target{codec, resolved(codec, codePage)});
}

std::size_t printfEstimate(const char16_t* fmt, const PrintfArg* args, std::size_t n) {
  return estimateImpl(fmt, args, n);
}

std::size_t printfEstimate(const char* fmt, const PrintfArg* args, std::size_t n) {
  return estimateImpl(fmt, args, n);
}

} // namespace lumdex
