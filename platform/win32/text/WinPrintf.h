#pragma once
// The formatting core of the C library's printf family with the Windows conventions, fed by typed
// arguments. It stands in for _vsnwprintf and its kin, and serves every caller above the platform
// (the engine's string formatting, message texts and the library stand-ins).
//
// In a wide format %s and %ls take wide text, %S and %hs narrow; in a narrow format %s and %hs
// narrow, %S and %ls wide; I64 and ll are 64-bit, l on integers 32-bit; %p prints 16 upper-case
// hex digits; %e and %g write three exponent digits. glibc's printf reads these differently and C
// varargs cannot carry typed text, so every argument is captured with its real type in a
// PrintfArg and formatted by that type. Numbers never depend on the process locale.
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
// bits (wide character) or the low byte (narrow character, converted in the ANSI code page for a
// wide result). %n consumes its argument and writes nothing. A letter that is no conversion copies
// the conversion text as written; a lone % ending the format writes nothing. Non-finite doubles
// print as inf, -inf, nan (upper case for E and G). Text holding zero characters keeps them, and
// %c of 0 writes a zero character.
//
// Code pages are numbered as the caller's codec defines them; the Windows codec takes Windows
// code-page numbers (CP_ACP for the ANSI code page).

#include "platform/win32/text/WinPrintfArg.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumdex {

// Code-page conversion for text of the other width. The formatter hands over pieces without zero
// units (it keeps the zeros itself) and never kPrintfAnsiCodePage: that becomes ansiCodePage.
struct PrintfCodec {
  void (*toWide)(std::int32_t codePage, const char* s, std::size_t n, std::u16string& out);
  void (*toNarrow)(std::int32_t codePage, const char16_t* s, std::size_t n, std::string& out);
  std::int32_t ansiCodePage;
};

// Windows code-page numbers through MultiByteToWideChar and WideCharToMultiByte; ANSI is CP_ACP.
const PrintfCodec& windowsPrintfCodec();

// `out` receives the formatted text (its old content is replaced). A null format gives an empty
// text.
void printfWide(std::u16string& out, const char16_t* fmt, const PrintfArg* args, std::size_t n,
                const PrintfCodec& codec = windowsPrintfCodec());
// Narrow format; wide text and wide characters convert to `codePage`; narrow text is copied as
// bytes.
void printfNarrow(std::string& out, const char* fmt, const PrintfArg* args, std::size_t n,
                  std::int32_t codePage = kPrintfAnsiCodePage,
                  const PrintfCodec& codec = windowsPrintfCodec());

} // namespace lumdex
