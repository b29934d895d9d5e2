/*
 * Connects the engine's strings and code pages to the platform's printf core. The printfArgOf
 * overloads wrap strings as arguments, and both formatting functions pass the same codec, through
 * which the core converts between narrow and wide text.
 */
#include "runtime/text/OdFormat.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

#include "platform/win32/text/WinPrintf.h"

namespace {

// The engine's converters take 32-bit counts, so a longer piece is refused rather than cut by the
// cast.
OdInt32 pieceLength(std::size_t n) {
  if (n > kOdMaxCount32)
    odrxThrowOdError(eInvalidInput);
  return static_cast<OdInt32>(n);
}

// The engine's code pages for the formatting core: ids of OdCodePage.h, 45 the current ANSI one.
const lumdex::PrintfCodec kEngineCodec{
    [](std::int32_t codePage, const char* s, std::size_t n, std::u16string& out) {
      OdWideCharArray wide;
      odrxNarrowToWide(static_cast<OdCodePageIndex>(codePage), s, pieceLength(n), wide);
      // An empty array has no terminator to subtract; `out` is then left as it was.
      if (!wide.isEmpty())
        out.assign(wide.asArrayPtr(), wide.length() - 1); // without the terminator
    },
    [](std::int32_t codePage, const OdChar* s, std::size_t n, std::string& out) {
      OdAnsiCharArray narrow;
      odrxWideToNarrow(static_cast<OdCodePageIndex>(codePage), s, pieceLength(n), narrow);
      if (!narrow.isEmpty())
        out.assign(narrow.asArrayPtr(), narrow.length() - 1);
    },
    CP_CNT};

} // namespace

lumdex::PrintfArg printfArgOf(const OdString& s) {
  return lumdex::PrintfArg::wideText(s.wideChars(), static_cast<std::size_t>(s.length()));
}

lumdex::PrintfArg printfArgOf(const OdAnsiString& s) {
  // The code page travels with the bytes, so each narrow argument can differ from the code page of
  // the format.
  return lumdex::PrintfArg::narrowText(s.chars(), static_cast<std::size_t>(s.length()),
                                       s.codePage());
}

void odFormatWide(std::u16string& out, const OdChar* fmt, const OdFormatArg* args, std::size_t n) {
  lumdex::printfWide(out, fmt, args, n, kEngineCodec);
}

void odFormatNarrow(std::string& out, const char* fmt, const OdFormatArg* args, std::size_t n,
                    OdInt32 codePage) {
  lumdex::printfNarrow(out, fmt, args, n, codePage, kEngineCodec);
}
