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

#include "runtime/text/OdFormatArg.h"

#include <cstddef>
#include <string>

// `out` receives the formatted text (its old content is replaced). A null format gives an empty
// text.
void odFormatWide(std::u16string& out, const OdChar* fmt, const OdFormatArg* args, std::size_t n);
// Narrow format; wide text and wide characters convert to `codePage` (an engine code-page id);
// narrow text is copied as bytes.
void odFormatNarrow(std::string& out, const char* fmt, const OdFormatArg* args, std::size_t n,
                    OdInt32 codePage = 45);

template <std::size_t N>
void odFormatWide(std::u16string& out, const OdChar* fmt, const std::array<OdFormatArg, N>& args) {
  odFormatWide(out, fmt, args.data(), N);
}
template <std::size_t N>
void odFormatNarrow(std::string& out, const char* fmt, const std::array<OdFormatArg, N>& args,
                    OdInt32 codePage = 45) {
  odFormatNarrow(out, fmt, args.data(), N, codePage);
}
