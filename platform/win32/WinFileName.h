#pragma once
// File names between UTF-16 and the system's bytes. Private to the platform layer.
//
// Linux names are bytes, mostly UTF-8. A byte that is no UTF-8 travels as U+DC00 + the byte
// (U+DC80 to U+DCFF), so every name read from a folder names the same file again when given back.

#include <string>
#include <string_view>

namespace lumdex {

// UTF-16 to the system's bytes: a lone U+DC80 to U+DCFF becomes its byte again, any other lone
// surrogate U+FFFD.
std::string systemNameFromUtf16(const char16_t* name);

// The system's bytes to UTF-16, each byte that is no UTF-8 kept as U+DC00 + the byte.
std::u16string utf16FromSystemName(std::string_view name);

// Text between UTF-8 and UTF-16. utf16FromUtf8 is false when the bytes are no UTF-8 (overlong
// forms and encoded surrogates included); utf8FromUtf16 writes a lone surrogate as U+FFFD.
bool utf16FromUtf8(std::string_view text, std::u16string& out);
std::string utf8FromUtf16(std::u16string_view text);

// The path the system opens for `path`: backslashes become slashes when the name as given does not
// exist (names written for Windows).
std::string systemPathOf(std::string path);

// systemPathOf(systemNameFromUtf16(name)).
std::string systemPath(const char16_t* name);

// The path the functions that read or test files use for `name`, as Windows finds files:
// - systemPath(name) when that exists;
// - else the path looked up again component by component with letter case ignored (among names
//   that differ only in case, the first in byte order);
// - else, with `fontsFolder`, for a plain file name in the Windows fonts folder
//   (GetWindowsDirectoryW() + "\fonts", compared ignoring case), the font file that stands for it
//   (platform/fonts/internal/FontSystem.h, windowsFontFile);
// - else systemPath(name), which names nothing.
// Creating, writing, renaming and deleting use systemPath: they never take this road.
std::string systemPathForReading(const char16_t* name, bool fontsFolder = true);

} // namespace lumdex
