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
// the header, a length is 0, the compressed bytes do not fit the stream, the text would exceed
// 64 MiB or 1032 times the compressed length (more than zlib can give), or zlib refuses the
// bytes. Text that does not follow the format gives a table with what could be read.
OdPsPlotStyleTablePtr odpsReadPlotStyleTable(OdStreamBuf* stream);
