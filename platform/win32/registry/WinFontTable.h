#pragma once
// The contents of the virtual font keys, from the fonts layer's catalogue. Private to the registry.

#include "platform/win32/registry/WinRegistry.h"

#include <vector>

namespace lumdex {

// {"Family [Bold] [Italic] (TrueType)" or "A & B (TrueType)"} = absolute path, one value per
// TrueType face or collection file, sorted by name.
std::vector<RegStringValue> fontValuesFromFontconfig();

// {"Face,charset"} = the installed family that stands for a Windows face that is not installed:
// every name of the substitution table with its first installed target, then common Windows
// faces the table does not hold with fontconfig's match. Character sets 0, 1, 134 and 136.
std::vector<RegStringValue> fontSubstitutesFromFontconfig();

} // namespace lumdex
