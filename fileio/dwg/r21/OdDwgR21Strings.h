#pragma once
// The counted UTF-16 strings of DWG 2007 and later file sections.

#include "runtime/text/OdString.h"

class OdStreamBuf;

// A 16-bit count of UTF-16 units, then the units; the last one (the terminator) is dropped.
// OdError 83 when the units pass the end of the stream; nothing is allocated before that check.
OdString oddbR21ReadString16(OdStreamBuf* stream);
// A 32-bit byte count b, then b rounded down to even bytes as b / 2 units (no terminator).
// b < 2 is empty and reads nothing. OdError 83 when the bytes pass the end of the stream.
OdString oddbR21ReadString32(OdStreamBuf* stream);
// The writing forms: the count of units + 1, the units and a zero unit (OdError 5 beyond 0xFFFE
// units); the size in bytes (units × 2) and the units without terminator.
void oddbR21WriteString16(OdStreamBuf* stream, const OdString& text);
void oddbR21WriteString32(OdStreamBuf* stream, const OdString& text);
