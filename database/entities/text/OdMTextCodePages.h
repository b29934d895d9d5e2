#pragma once
// MText contents and the narrow text of older releases. Formatted text (MText contents, and the
// dimension, tolerance, field and table strings that share its codes) can switch fonts inside
// the text; a font of a double-byte character set needs its own code page for the characters
// written in it, the rest is in the drawing's code page.

#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbObjectId;

// Wide contents from the narrow text of an older file (the string as read, its bytes in the
// drawing's code page). Without font codes the whole text may be taken in the style's big-font
// code page; with "\f" (else "\F") codes each font code's segment, up to its closing brace or
// the next font code, is read in the code page of the font's "|c" character set.
OdString oddbConvertMTextFromNarrow(const OdString& contents, OdDbDatabase* database,
                                    const OdDbObjectId& textStyleId);

// The narrow text of an older file: format codes in the drawing's code page, the characters of
// each fragment in its big font's or character set's code page when that differs; what a code
// page lacks becomes \M+ or \U+ escapes.
OdAnsiString oddbConvertMTextToNarrow(const OdString& contents, OdDbDatabase* database,
                                      const OdDbObjectId& textStyleId);

// The code page of the "|c" character-set option of the font code at `fontCode` (scanned to its
// ";"); 0 when the code has none.
OdInt32 oddbCharsetCodePageOfFontCode(const char* fontCode);
