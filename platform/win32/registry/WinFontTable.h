#pragma once
// The contents of the virtual font keys, read from fontconfig. Private to the registry.

#include "platform/win32/registry/WinRegistry.h"

#include <vector>

namespace lumdex {

// {"Family [Bold] [Italic] (TrueType)" or "A & B (TrueType)"} = absolute path, one value per
// TrueType face or collection file, sorted by name.
std::vector<RegStringValue> fontValuesFromFontconfig();

// {"Face,charset"} = installed family that fontconfig picks for a common Windows face that is
// not installed.
std::vector<RegStringValue> fontSubstitutesFromFontconfig();

} // namespace lumdex
