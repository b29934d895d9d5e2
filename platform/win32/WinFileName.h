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

// The path the system opens for `path`: backslashes become slashes when the name as given does not
// exist (names written for Windows).
std::string systemPathOf(std::string path);

// systemPathOf(systemNameFromUtf16(name)).
std::string systemPath(const char16_t* name);

} // namespace lumdex
