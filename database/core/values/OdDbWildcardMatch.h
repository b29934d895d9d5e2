#pragma once
// The engine's one wildcard matcher for names: layer filters, application-name patterns, selection
// filters and pattern lookups all match through it.

#include "runtime/text/OdString.h"

// Whether `string` fits `pattern`, letter case ignored. The pattern holds alternatives separated
// by ",", each negated by a leading "~"; within one, "?" is any character, "#" a digit, "@" a
// letter, "." a character that is neither, "*" any run, "[...]" a set (a leading "~" negates it,
// "a-z" is a range) and "`" takes the next character literally. Digits and letters are those of
// the C run time's single-byte table; characters from 256 up are neither.
bool oddbWildcardMatch(const OdString& string, const OdString& pattern);
