#include "runtime/text/OdFormat.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// --- Code-page conversion -------------------------------------------------------------------

// The converters stop at a zero unit, so text holding zeros converts piece by piece.
template <class From, class To, class Convert>
void convertPieces(const From* s, std::size_t n, std::basic_string<To>& out, Convert convert) {
  out.clear();
  std::size_t i = 0;
  while (i < n) {
    if (s[i] == 0) {
      out.push_back(0);
      ++i;
      continue;
    }
    const std::size_t piece = std::find(s + i, s + n, From(0)) - (s + i);
    if (piece > kOdMaxCount32)
      odrxThrowOdError(eInvalidInput);
    auto converted = convert(s + i, static_cast<OdInt32>(piece));
    if (!converted.isEmpty())
      out.append(converted.asArrayPtr(), converted.length() - 1); // without the terminator
    i += piece;
  }
}

void narrowToWide(OdInt32 codePage, const char* s, std::size_t n, std::u16string& out) {
  convertPieces(s, n, out, [codePage](const char* piece, OdInt32 length) {
    OdWideCharArray wide;
    odrxNarrowToWide(static_cast<OdCodePageIndex>(codePage), piece, length, wide);
    return wide;
  });
}

void wideToNarrow(OdInt32 codePage, const OdChar* s, std::size_t n, std::string& out) {
  convertPieces(s, n, out, [codePage](const OdChar* piece, OdInt32 length) {
    OdAnsiCharArray narrow;
    odrxWideToNarrow(static_cast<OdCodePageIndex>(codePage), piece, length, narrow);
    return narrow;
  });
}

// --- Conversion directives -----------------------------------------------------------------

enum class SizePrefix : OdUInt8 { kNone, kHH, kH, kL, kLL, kW };

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  OdInt64 width = 0;
  bool hasPrecision = false;
  OdInt64 precision = 0;
  SizePrefix size = SizePrefix::kNone;
  bool wide64 = false; // I64, ll, I, z, j, t
};

template <class CharT>
bool isDigit(CharT c) {
  return c >= CharT('0') && c <= CharT('9');
}

// Decimal digits of a width or precision, saturated so that no digit string overflows.
template <class CharT>
OdInt64 readNumber(const CharT*& p) {
  OdInt64 v = 0;
  while (isDigit(*p)) {
    v = std::min<OdInt64>(v * 10 + (*p - CharT('0')), INT_MAX);
    ++p;
  }
  return v;
}

// Reads the size prefix at p (after flags, width and precision). Unknown letters stay.
template <class CharT>
void readSizePrefix(const CharT*& p, Directive& dir) {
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
OdUInt64 cutInteger(OdUInt64 v, unsigned bytes, bool asSigned) {
  if (bytes >= 8)
    return v;
  const unsigned bits = bytes * 8;
  const OdUInt64 mask = (OdUInt64(1) << bits) - 1;
  v &= mask;
  if (asSigned && (v >> (bits - 1)) != 0)
    v |= ~mask;
  return v;
}

// A double read by an integer conversion: truncated toward zero and saturated.
OdUInt64 doubleToInteger(double d, unsigned bytes, bool asSigned) {
  if (std::isnan(d))
    return 0;
  const unsigned bits = bytes * 8;
  if (asSigned) {
    const double hi = std::ldexp(1.0, static_cast<int>(bits) - 1);
    if (d >= hi)
      return cutInteger((OdUInt64(1) << (bits - 1)) - 1, bytes, true);
    if (d <= -hi)
      return cutInteger(OdUInt64(1) << (bits - 1), bytes, true);
    return static_cast<OdUInt64>(static_cast<OdInt64>(d));
  }
  const double hi = std::ldexp(1.0, static_cast<int>(bits));
  if (d <= 0)
    return 0;
  if (d >= hi)
    return bits >= 64 ? ~OdUInt64(0) : (OdUInt64(1) << bits) - 1;
  return static_cast<OdUInt64>(d);
}

// Width or precision given by '*': the argument read as a 32-bit int.
OdInt64 starValue(const OdFormatArg& a) {
  switch (a.kind) {
  case OdFormatArg::Kind::kInteger:
    return static_cast<OdInt32>(static_cast<OdUInt32>(a.u));
  case OdFormatArg::Kind::kDouble:
    return static_cast<OdInt32>(doubleToInteger(a.d, 4, true));
  default:
    return 0;
  }
}

// --- Number text (ASCII, locale-free) ----------------------------------------------------------

void appendUnsigned(std::string& s, OdUInt64 v, int base, bool upper) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  for (char* q = buf; q != r.ptr; ++q)
    s.push_back(upper && *q >= 'a' ? static_cast<char>(*q - 'a' + 'A') : *q);
}

// A number split into its sign or radix prefix and its digits; zero padding goes between them.
struct NumberText {
  std::string prefix;
  std::string digits;
  bool zeroPadAllowed = true;
};

NumberText integerText(OdUInt64 raw, bool asSigned, char conv, const Directive& dir) {
  NumberText t;
  bool negative = false;
  OdUInt64 magnitude = raw;
  if (asSigned && static_cast<OdInt64>(raw) < 0) {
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
  if (!(dir.hasPrecision && dir.precision == 0 && magnitude == 0))
    appendUnsigned(t.digits, magnitude, base, conv == 'X');
  if (dir.hasPrecision && static_cast<OdInt64>(t.digits.size()) < dir.precision)
    t.digits.insert(0, static_cast<std::size_t>(dir.precision) - t.digits.size(), '0');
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

NumberText pointerText(const void* p) {
  NumberText t;
  const auto v = reinterpret_cast<OdUIntPtr>(p);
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
constexpr OdInt64 kMaxFixedDigits = 1100;
constexpr OdInt64 kMaxSignificantDigits = 800;

// |v| in scientific layout with `prec` fraction digits; returns the decimal exponent.
int scientificDigits(double v, OdInt64 prec, std::string& mantissa) {
  const int p = static_cast<int>(std::min(prec, kMaxSignificantDigits));
  char buf[kMaxSignificantDigits + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
  const char* e = std::find(buf, r.ptr, 'e');
  mantissa.assign(buf, static_cast<std::size_t>(e - buf));
  if (prec > p)
    mantissa.append(static_cast<std::size_t>(prec - p), '0');
  int exp = 0;
  const char* q = e + 1;
  if (q < r.ptr && *q == '+')
    ++q;
  std::from_chars(q, r.ptr, exp);
  return exp;
}

void fixedDigits(double v, OdInt64 prec, std::string& out) {
  const int p = static_cast<int>(std::min(prec, kMaxFixedDigits));
  char buf[kMaxFixedDigits + 400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p);
  out.assign(buf, r.ptr);
  if (prec > p)
    out.append(static_cast<std::size_t>(prec - p), '0');
}

NumberText doubleText(double v, char conv, const Directive& dir) {
  NumberText t;
  const bool upper = conv == 'E' || conv == 'G';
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
    t.zeroPadAllowed = false;
    return t;
  }
  const OdInt64 prec = dir.hasPrecision ? dir.precision : 6;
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
    const OdInt64 p = prec == 0 ? 1 : prec;
    std::string mantissa;
    const int exp = scientificDigits(a, p - 1, mantissa);
    bool expForm = !(exp >= -4 && exp < p);
    if (!expForm)
      fixedDigits(a, p - 1 - exp, t.digits);
    else
      t.digits = mantissa;
    if (!dir.alt) {
      const auto dot = t.digits.find('.');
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
NumberText naturalText(const OdFormatArg& a) {
  Directive plain;
  switch (a.kind) {
  case OdFormatArg::Kind::kInteger:
    return integerText(a.u, a.intSigned, 'd', plain);
  case OdFormatArg::Kind::kDouble:
    return doubleText(a.d, 'g', plain);
  case OdFormatArg::Kind::kPointer:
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
  const OdInt64 pad = dir.width - static_cast<OdInt64>(body.size());
  if (pad > 0 && !dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
  out += body;
  if (pad > 0 && dir.left)
    out.append(static_cast<std::size_t>(pad), CharT(' '));
}

template <class CharT>
void appendNumber(Str<CharT>& out, const NumberText& t, const Directive& dir) {
  const OdInt64 len = static_cast<OdInt64>(t.prefix.size() + t.digits.size());
  const OdInt64 pad = dir.width > len ? dir.width - len : 0;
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
void textOf(const OdFormatArg& a, OdInt32, std::u16string& s) {
  if (a.kind == OdFormatArg::Kind::kWideText)
    s.assign(a.wide, a.length);
  else
    narrowToWide(a.codePage, a.narrow, a.length, s);
}

void textOf(const OdFormatArg& a, OdInt32 outCodePage, std::string& s) {
  if (a.kind == OdFormatArg::Kind::kNarrowText)
    s.assign(a.narrow, a.length);
  else
    wideToNarrow(outCodePage, a.wide, a.length, s);
}

bool isText(const OdFormatArg& a) {
  return a.kind == OdFormatArg::Kind::kWideText || a.kind == OdFormatArg::Kind::kNarrowText;
}

bool isNullText(const OdFormatArg& a) {
  return (a.kind == OdFormatArg::Kind::kWideText && a.wide == nullptr) ||
         (a.kind == OdFormatArg::Kind::kNarrowText && a.narrow == nullptr);
}

template <class CharT>
void appendText(Str<CharT>& out, const OdFormatArg& a, const Directive& dir, OdInt32 outCodePage) {
  Str<CharT> s;
  if (isNullText(a))
    appendAscii(s, std::string("(null)"));
  else
    textOf(a, outCodePage, s);
  if (dir.hasPrecision && static_cast<OdInt64>(s.size()) > dir.precision)
    s.resize(static_cast<std::size_t>(dir.precision));
  appendPadded(out, s, dir);
}

// One character of a %c conversion; `declaredWide` is the character width the conversion names.
template <class CharT>
void appendChar(Str<CharT>& out, OdUInt64 v, bool declaredWide, const Directive& dir,
                OdInt32 outCodePage) {
  Str<CharT> s;
  if constexpr (sizeof(CharT) == 2) {
    if (declaredWide) {
      s.push_back(static_cast<OdChar>(v & 0xFFFF));
    } else {
      const char b = static_cast<char>(v & 0xFF);
      narrowToWide(CP_CNT, &b, 1, s);
    }
  } else {
    if (declaredWide) {
      const OdChar w = static_cast<OdChar>(v & 0xFFFF);
      wideToNarrow(outCodePage, &w, 1, s);
    } else {
      s.push_back(static_cast<char>(v & 0xFF));
    }
  }
  appendPadded(out, s, dir);
}

template <class CharT>
void appendNatural(Str<CharT>& out, const OdFormatArg& a, const Directive& dir, OdInt32 outCodePage) {
  if (isText(a)) {
    appendText(out, a, dir, outCodePage);
    return;
  }
  Directive s = dir;
  s.zero = false;
  appendNumber(out, naturalText(a), s);
}

template <class CharT>
void formatImpl(Str<CharT>& out, const CharT* fmt, const OdFormatArg* args, std::size_t n,
                OdInt32 outCodePage) {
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
    auto take = [&]() -> const OdFormatArg* {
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
      if (const OdFormatArg* a = take()) {
        dir.width = starValue(*a);
        if (dir.width < 0) {
          dir.left = true;
          dir.width = -dir.width;
        }
      }
    } else {
      dir.width = readNumber(p);
    }
    if (*p == CharT('.')) {
      ++p;
      dir.hasPrecision = true;
      if (*p == CharT('*')) {
        ++p;
        if (const OdFormatArg* a = take()) {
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
    const char conv = letter < 0x80 ? static_cast<char>(letter) : 0;
    if (!isKnownConversion(conv)) {
      out.append(start, p);
      continue;
    }
    const OdFormatArg* a = take();
    if (missing) {
      out.append(start, p);
      continue;
    }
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
      const unsigned bytes = dir.wide64                    ? 8
                             : dir.size == SizePrefix::kH  ? 2
                             : dir.size == SizePrefix::kHH ? 1
                                                            : 4;
      OdUInt64 raw;
      if (a->kind == OdFormatArg::Kind::kInteger)
        raw = cutInteger(a->u, bytes, asSigned);
      else if (a->kind == OdFormatArg::Kind::kDouble)
        raw = doubleToInteger(a->d, bytes, asSigned);
      else if (a->kind == OdFormatArg::Kind::kPointer)
        raw = cutInteger(reinterpret_cast<OdUIntPtr>(a->ptr), bytes, asSigned);
      else {
        appendNatural(out, *a, dir, outCodePage);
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
      if (a->kind == OdFormatArg::Kind::kDouble) {
        appendNumber(out, doubleText(a->d, conv, dir), dir);
      } else if (a->kind == OdFormatArg::Kind::kInteger) {
        const double d = a->intSigned ? static_cast<double>(static_cast<OdInt64>(a->u))
                                      : static_cast<double>(a->u);
        appendNumber(out, doubleText(d, conv, dir), dir);
      } else {
        appendNatural(out, *a, dir, outCodePage);
      }
      break;
    }
    case 'c':
    case 'C': {
      bool declaredWide = (conv == 'c') == kWideFormat;
      if (dir.size == SizePrefix::kH || dir.size == SizePrefix::kHH)
        declaredWide = false;
      else if (dir.size == SizePrefix::kL || dir.size == SizePrefix::kW)
        declaredWide = true;
      if (a->kind == OdFormatArg::Kind::kInteger)
        appendChar(out, a->u, declaredWide, dir, outCodePage);
      else if (a->kind == OdFormatArg::Kind::kDouble)
        appendChar(out, doubleToInteger(a->d, 4, true), declaredWide, dir, outCodePage);
      else
        appendNatural(out, *a, dir, outCodePage);
      break;
    }
    case 's':
    case 'S':
      appendNatural(out, *a, dir, outCodePage);
      break;
    case 'p': {
      Directive s = dir;
      s.zero = false;
      if (a->kind == OdFormatArg::Kind::kInteger)
        appendNumber(out, pointerText(reinterpret_cast<const void*>(a->u)), s);
      else if (a->kind == OdFormatArg::Kind::kDouble)
        appendNumber(out, naturalText(*a), s);
      else if (a->kind == OdFormatArg::Kind::kWideText)
        appendNumber(out, pointerText(a->wide), s);
      else if (a->kind == OdFormatArg::Kind::kNarrowText)
        appendNumber(out, pointerText(a->narrow), s);
      else if (a->kind == OdFormatArg::Kind::kPointer)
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
std::size_t estimateImpl(const CharT* fmt, const OdFormatArg* args, std::size_t n) {
  if (fmt == nullptr)
    return 0;
  constexpr std::size_t kPerChar = sizeof(CharT) == 2 ? 2 : 1;
  std::size_t total = 0;
  std::size_t next = 0;
  auto take = [&]() -> const OdFormatArg* { return next < n ? &args[next++] : nullptr; };
  auto clampAdd = [&](OdInt64 v) { total += static_cast<std::size_t>(std::max<OdInt64>(v, 0)); };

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
    OdInt64 width = 0;
    OdInt64 precision = 0;
    for (;; ++p) {
      if (*p == CharT('#')) {
        total += 2;
      } else if (*p == CharT('*')) {
        if (const OdFormatArg* a = take()) {
          const OdInt64 w = starValue(*a);
          width = w < 0 ? -w : w; // a negative width left-justifies: its size still counts
        }
      } else if (!(*p == CharT('-') || *p == CharT('+') || *p == CharT('0') || *p == CharT(' '))) {
        break;
      }
    }
    if (width == 0)
      width = readNumber(p);
    else
      readNumber(p);
    if (*p == CharT('.')) {
      ++p;
      if (*p == CharT('*')) {
        ++p;
        if (const OdFormatArg* a = take())
          precision = std::max<OdInt64>(starValue(*a), 0);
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
      OdInt64 item = 2;
      if (precision > 0 && item >= precision)
        item = precision;
      clampAdd(std::max(item, width));
      break;
    }
    case CharT('s'):
    case CharT('S'): {
      const OdFormatArg* a = take();
      OdInt64 item = 32;
      if (a != nullptr && isText(*a))
        item = isNullText(*a) ? 6 : std::max<OdInt64>(static_cast<OdInt64>(a->length), 1);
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
      clampAdd(std::max<OdInt64>(width + precision, 128));
      break;
    case CharT('f'):
      take();
      clampAdd(std::max<OdInt64>(precision + 319, 128));
      break;
    case CharT('d'):
    case CharT('i'):
    case CharT('o'):
    case CharT('u'):
    case CharT('x'):
    case CharT('X'):
    case CharT('p'):
      take();
      clampAdd(std::max<OdInt64>(width + precision, 32));
      break;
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

OdFormatArg::OdFormatArg(const OdChar* s)
    : kind(Kind::kWideText), wide(s), length(s ? std::char_traits<OdChar>::length(s) : 0) {}

OdFormatArg::OdFormatArg(const char* s, OdInt32 textCodePage)
    : kind(Kind::kNarrowText), codePage(textCodePage), narrow(s), length(s ? std::strlen(s) : 0) {}

OdFormatArg::OdFormatArg(const OdString& s)
    : kind(Kind::kWideText), wide(s.wideChars()), length(static_cast<std::size_t>(s.length())) {}

OdFormatArg::OdFormatArg(const OdAnsiString& s)
    : kind(Kind::kNarrowText), codePage(s.codePage()), narrow(s.chars()),
      length(static_cast<std::size_t>(s.length())) {}

void odFormatWide(std::u16string& out, const OdChar* fmt, const OdFormatArg* args, std::size_t n) {
  formatImpl(out, fmt, args, n, CP_CNT);
}

void odFormatNarrow(std::string& out, const char* fmt, const OdFormatArg* args, std::size_t n,
                    OdInt32 codePage) {
  formatImpl(out, fmt, args, n, codePage);
}

std::size_t odFormatEstimate(const OdChar* fmt, const OdFormatArg* args, std::size_t n) {
  return estimateImpl(fmt, args, n);
}

std::size_t odFormatEstimate(const char* fmt, const OdFormatArg* args, std::size_t n) {
  return estimateImpl(fmt, args, n);
}
