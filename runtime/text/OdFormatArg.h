#pragma once
// One argument of the engine's printf-style formatting: the platform's typed argument
// (platform/win32/text/WinPrintfArg.h), which also captures OdString and OdAnsiString through
// printfArgOf below. Narrow text without a code page is in the engine's current ANSI code page.
// The formatters are in runtime/text/OdFormat.h; this header stays free of <string> because every
// string header includes it.

#include "runtime/OdTypes.h"

#include "platform/win32/text/WinPrintfArg.h"

#include <array>
#include <cstddef>

class OdString;
class OdAnsiString;

using OdFormatArg = lumdex::PrintfArg;

// The text of the string; it must outlive the formatting call (as a temporary of the call does).
lumdex::PrintfArg printfArgOf(const OdString& s);
// The bytes of the string with its code page.
lumdex::PrintfArg printfArgOf(const OdAnsiString& s);

// Captures each argument by its real type: odFormatWide(out, fmt, odFormatArgs(a, b)).
template <class... A>
std::array<OdFormatArg, sizeof...(A)> odFormatArgs(const A&... a) {
  return {{OdFormatArg(a)...}};
}

// Length estimate of the result (lumdex::printfEstimate).
inline std::size_t odFormatEstimate(const OdChar* fmt, const OdFormatArg* args, std::size_t n) {
  return lumdex::printfEstimate(fmt, args, n);
}
inline std::size_t odFormatEstimate(const char* fmt, const OdFormatArg* args, std::size_t n) {
  return lumdex::printfEstimate(fmt, args, n);
}

template <std::size_t N>
std::size_t odFormatEstimate(const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
template <std::size_t N>
std::size_t odFormatEstimate(const char* fmt, const std::array<OdFormatArg, N>& args) {
  return odFormatEstimate(fmt, args.data(), N);
}
