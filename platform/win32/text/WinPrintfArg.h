#pragma once
// One argument of the printf formatting core (platform/win32/text/WinPrintf.h), captured with its
// real type, and the length estimate that string formatting reserves. This header stays free of
// <string>: the engine's string headers include it.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lumdex {

// Narrow text whose code page is the codec's ANSI code page.
inline constexpr std::int32_t kPrintfAnsiCodePage = -1;

struct PrintfArg {
  enum class Kind : std::uint8_t { kNone, kInteger, kDouble, kWideText, kNarrowText, kPointer };

  Kind kind = Kind::kNone;
  std::uint8_t intBytes = 0; // integer width in bytes
  bool intSigned = false;
  std::int32_t codePage = kPrintfAnsiCodePage; // narrow text: its code page
  union {
    std::uint64_t u; // integers: the value sign- or zero-extended to 64 bits
    double d;
    const void* ptr;
    const char16_t* wide; // null: a null text pointer
    const char* narrow;
  };
  std::size_t length = 0; // text length in its own units (code units or bytes)

  PrintfArg() : u(0) {}

  template <class T>
  requires std::is_integral_v<T> PrintfArg(T v)
      : kind(Kind::kInteger), intBytes(static_cast<std::uint8_t>(sizeof(T))),
        intSigned(std::is_signed_v<T>), u(static_cast<std::uint64_t>(v)) {
    if constexpr (std::is_signed_v<T>)
      u = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
  }

  template <class T>
  requires std::is_enum_v<T> PrintfArg(T v)
      : PrintfArg(static_cast<std::underlying_type_t<T>>(v)) {}

  PrintfArg(double v) : kind(Kind::kDouble), d(v) {}
  PrintfArg(float v) : kind(Kind::kDouble), d(v) {}
  PrintfArg(long double v) : kind(Kind::kDouble), d(static_cast<double>(v)) {}

  // Zero-terminated text; the pointer must outlive the formatting call.
  PrintfArg(const char16_t* s);
  PrintfArg(const char* s, std::int32_t textCodePage = kPrintfAnsiCodePage);
  // Counted text, which may hold zero units.
  static PrintfArg wideText(const char16_t* s, std::size_t length);
  static PrintfArg narrowText(const char* s, std::size_t length,
                              std::int32_t textCodePage = kPrintfAnsiCodePage);
  PrintfArg(std::nullptr_t) : kind(Kind::kPointer), ptr(nullptr) {}

  template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
           !std::is_same_v<std::remove_cv_t<T>, char16_t>) PrintfArg(T* p)
      : kind(Kind::kPointer), ptr(reinterpret_cast<const void*>(p)) {}

  // Text types of the callers: a type whose namespace declares `PrintfArg printfArgOf(const T&)`
  // is captured through it.
  template <class T>
  requires requires(const T& t) {
    { printfArgOf(t) } -> std::same_as<PrintfArg>;
  }
  PrintfArg(const T& t) : PrintfArg(printfArgOf(t)) {}
};

// Captures each argument by its real type: printfWide(out, fmt, printfArgs(a, b)).
template <class... A>
std::array<PrintfArg, sizeof...(A)> printfArgs(const A&... a) {
  return {{PrintfArg(a)...}};
}

// Length estimate of the result, in code units (wide) or bytes (narrow): 2 per literal wide
// character, 1 per narrow one; 32 at least for integers and %p, 128 at least for %e and %g,
// precision + 319 for %f, the text length for strings (6 for a null text). Callers reserve it, but
// the formatters never rely on it.
std::size_t printfEstimate(const char16_t* fmt, const PrintfArg* args, std::size_t n);
std::size_t printfEstimate(const char* fmt, const PrintfArg* args, std::size_t n);

} // namespace lumdex
