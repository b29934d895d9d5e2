#pragma once
// printf-style formatting with the Windows C library's conventions, fed by typed arguments.
//
// The engine's messages and strings format with the Windows rules (in a wide format %s and %ls take
// wide text, %S and %hs narrow; in a narrow format %s and %hs narrow, %S and %ls wide; I64 and ll
// are 64-bit, l on integers 32-bit; %p prints 16 upper-case hex digits; %e and %g write three
// exponent digits). glibc's printf reads these differently and C varargs cannot carry string
// objects, so every argument is captured with its real type in an OdFormatArg and formatted by that
// type. Numbers never depend on the process locale.
//
//   std::u16string out;
//   odFormatWide(out, u"%ls: %d", odFormatArgs(name, count));
//
// An argument whose type does not match its conversion is never reinterpreted:
//   - text given to a numeric or %c conversion prints as text (%s with the same flags, width and
//     precision); %p given text prints the text's address;
//   - an integer given to %s prints in decimal (signed or not by its own type), a double as %g,
//     a pointer as %p; an integer given to %e/%f/%g is converted to double; a double given to an
//     integer or %c conversion is truncated toward zero (saturated to the conversion's width); a
//     pointer given to an integer conversion is read as its address, and given to %e/%f/%g or %c
//     prints as %p; an integer given to %p prints as an address, a double as %g;
//   - a conversion with no argument left is copied to the output as written.
// Integers are cut or extended to the width the conversion asks (hh 8, h 16, none, l and I32 32,
// I64, ll, I, z, j and t 64 bits), as the Windows library reads a 64-bit slot; an argument
// narrower than 64 bits read at 64 is extended by its own signedness. %c and %C take the low 16
// bits (wide character) or the low byte (narrow character, converted in the current ANSI code
// page for a wide result). %n consumes its argument and writes nothing. A letter that is no
// conversion copies the conversion text as written; a lone % ending the format writes nothing.
// Non-finite doubles print as inf, -inf, nan (upper case for E and G). Text holding zero
// characters keeps them, and %c of 0 writes a zero character.

#include "runtime/OdaCommon.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

class OdString;
class OdAnsiString;

struct OdFormatArg {
  enum class Kind : OdUInt8 { kNone, kInteger, kDouble, kWideText, kNarrowText, kPointer };

  Kind kind = Kind::kNone;
  OdUInt8 intBytes = 0; // integer width in bytes
  bool intSigned = false;
  OdInt32 codePage = 45; // narrow text: its code-page id (45: the current ANSI code page)
  union {
    OdUInt64 u; // integers: the value sign- or zero-extended to 64 bits
    double d;
    const void* ptr;
    const OdChar* wide; // null: a null text pointer
    const char* narrow;
  };
  std::size_t length = 0; // text length in its own units (code units or bytes)

  OdFormatArg() : u(0) {}

  template <class T>
  requires std::is_integral_v<T> OdFormatArg(T v)
      : kind(Kind::kInteger), intBytes(static_cast<OdUInt8>(sizeof(T))),
        intSigned(std::is_signed_v<T>), u(static_cast<OdUInt64>(v)) {
    if constexpr (std::is_signed_v<T>)
      u = static_cast<OdUInt64>(static_cast<OdInt64>(v));
  }

  template <class T>
  requires std::is_enum_v<T> OdFormatArg(T v)
      : OdFormatArg(static_cast<std::underlying_type_t<T>>(v)) {}

  OdFormatArg(double v) : kind(Kind::kDouble), d(v) {}
  OdFormatArg(float v) : kind(Kind::kDouble), d(v) {}
  OdFormatArg(long double v) : kind(Kind::kDouble), d(static_cast<double>(v)) {}

  OdFormatArg(const OdChar* s);
  OdFormatArg(const char* s, OdInt32 textCodePage = 45);
  OdFormatArg(std::nullptr_t) : kind(Kind::kPointer), ptr(nullptr) {}

  template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
           !std::is_same_v<std::remove_cv_t<T>, OdChar>) OdFormatArg(T* p)
      : kind(Kind::kPointer), ptr(reinterpret_cast<const void*>(p)) {}

  // The text of the string; it must outlive the formatting call (as a temporary of the call does).
  OdFormatArg(const OdString& s);
  // The bytes of the string with its code page.
  OdFormatArg(const OdAnsiString& s);
};

// Captures each argument by its real type: odFormatWide(out, fmt, odFormatArgs(a, b)).
template <class... A>
std::array<OdFormatArg, sizeof...(A)> odFormatArgs(const A&... a) {
  return {{OdFormatArg(a)...}};
}

// `out` receives the formatted text (its old content is replaced). A null format gives an empty
// text.
void odFormatWide(std::u16string& out, const OdChar* fmt, const OdFormatArg* args, std::size_t n);
// Narrow format; wide text and wide characters convert to `codePage` (an engine code-page id);
// narrow text is copied as bytes.
void odFormatNarrow(std::string& out, const char* fmt, const OdFormatArg* args, std::size_t n,
                    OdInt32 codePage = 45);

// Length estimate of the result, in code units (wide) or bytes (narrow): 2 per literal wide
// character, 1 per narrow one; 32 at least for integers and %p, 128 at least for %e and %g,
// precision + 319 for %f, the text length for strings (6 for a null text). Callers reserve it, but
// the formatters never rely on it.
std::size_t odFormatEstimate(const OdChar* fmt, const OdFormatArg* args, std::size_t n);
std::size_t odFormatEstimate(const char* fmt, const OdFormatArg* args, std::size_t n);

template <std::size_t N>
void odFormatWide(std::u16string& out, const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
  odFormatWide(out, fmt, args.data(), N);
}
template <std::size_t N>
void odFormatNarrow(std::string& out, const char* fmt, const std::array<OdFormatArg, N>& args,
                    OdInt32 codePage = 45) {
  odFormatNarrow(out, fmt, args.data(), N, codePage);
}
template <std::size_t N>
std::size_t odFormatEstimate(const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
template <std::size_t N>
std::size_t odFormatEstimate(const char* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
