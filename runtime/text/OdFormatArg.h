#pragma once
// One argument of the engine's printf-style formatting, captured with its real type, and the
// length estimate that string formatting reserves. The formatters themselves are in
// runtime/text/OdFormat.h; this header stays free of <string> because every string header includes it.

#include "runtime/OdTypes.h"

#include <array>
#include <cstddef>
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

// Length estimate of the result, in code units (wide) or bytes (narrow): 2 per literal wide
// character, 1 per narrow one; 32 at least for integers and %p, 128 at least for %e and %g,
// precision + 319 for %f, the text length for strings (6 for a null text). Callers reserve it, but
// the formatters never rely on it.
std::size_t odFormatEstimate(const OdChar* fmt, const OdFormatArg* args, std::size_t n);
std::size_t odFormatEstimate(const char* fmt, const OdFormatArg* args, std::size_t n);

template <std::size_t N>
std::size_t odFormatEstimate(const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
template <std::size_t N>
std::size_t odFormatEstimate(const char* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
