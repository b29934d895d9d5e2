#pragma once
// OdString to and from UTF-8 bytes whatever the process's locale: the names and texts a command
// line hands over and a terminal shows.

#include "runtime/text/OdString.h"

#include <string>

// The text of zero-terminated UTF-8 bytes; null gives the empty string.
OdString odrxStringFromUtf8(const char* text);
// The UTF-8 bytes of the text.
std::string odrxUtf8FromString(const OdString& text);
// Appends the UTF-8 bytes of the text (up to its first zero unit) to `out`.
void odrxAppendUtf8(std::string& out, const OdString& text);
