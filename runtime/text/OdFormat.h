#pragma once
// printf-style formatting with the Windows C library's conventions, fed by typed arguments: the
// platform's formatting core (platform/win32/text/WinPrintf.h, which states the rules) with the
// engine's code pages. Narrow text and narrow results use the engine's code-page ids; 45 is the
// current ANSI code page.
//
//   std::u16string out;
//   odFormatWide(out, u"%ls: %d", odFormatArgs(name, count));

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
