#pragma once
// CTB and STB files: a 48-byte text header ("PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec",
// STBVER1 for named tables), the Adler-32 of the compressed bytes, the text length and the
// compressed length (unsigned 32-bit, low byte first), then the table as narrow text in the
// engine's ANSI code page, compressed as one zlib stream.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"

class OdStreamBuf;

// Writes the table at the stream's position, leaving the stream after the compressed bytes;
// failures of the stream throw.
void odpsWritePlotStyleTable(OdStreamBuf* stream, const OdPsPlotStyleTable* table);
// Reads a table from the stream. Null, without an exception, when the stream is too short for
// the header, a length is 0, the compressed bytes do not fit the stream, or the text would exceed
// 64 MiB or 1032 times the compressed length (more than zlib can give). Damaged bytes (the
// header's Adler-32 of the compressed bytes does not match them, or zlib's stream does not end
// with exactly the text length and its own check) are OdError 81 naming the stream's file. Text
// that does not follow the format gives a table with what could be read.
OdPsPlotStyleTablePtr odpsReadPlotStyleTable(OdStreamBuf* stream);
