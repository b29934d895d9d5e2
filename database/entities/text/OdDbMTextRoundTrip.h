#pragma once
// The round-trip records of an MText saved to an older release: blocks of its "ACAD" extended
// data (each a 1000 begin marker, pairs of a 1070 key and one value, and a 1000 end marker) and
// contents xrecords of its extension dictionary ("ACAD_MTEXT_RT", "ACAD_MTEXT_2008_RT",
// "ACAD_MTEXT_2013_RT": group 40 a checksum of the contents as the older release stores them,
// then the contents to restore in group 1 pieces).

#include "database/core/values/OdDbConstants.h"
#include "database/core/values/OdResBuf.h"

class OdDbMText;
class OdDbMTextImpl;

// Writers append their block to the chain (a null chain starts with 1001 "ACAD"):
// line spacing ("MTEXTBEGIN" .. "MTEXTEND": 73 style unless 1, 44 factor unless 1.0), background
// ("ACAD_MTEXT_BBRT" .. "ACAD_MTEXT_BERT"), defined height, column settings and the handles of
// the column texts a save split off.
void oddbMTextWriteLineSpacingBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain);
void oddbMTextWriteBackgroundBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain);
void oddbMTextWriteDefinedHeightBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain);
void oddbMTextWriteColumnInfoBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain);
void oddbMTextWriteColumnsBlock(const OdDbMTextImpl* impl, OdResBufPtr& chain);

// Readers start on the begin marker and leave the cursor after the end marker (or null). With
// `apply` the values go into the text; an item of the wrong kind throws OdError 68. Without it
// the block is only passed over.
void oddbMTextReadLineSpacingBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply);
void oddbMTextReadBackgroundBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply);
void oddbMTextReadDefinedHeightBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply);
void oddbMTextReadColumnInfoBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply);
void oddbMTextReadColumnsBlock(OdDbMTextImpl* impl, OdResBufPtr& cursor, bool apply);

// Reads one contents record: the contents are restored when the stored checksum matches the
// loaded contents (wide from AC1021, narrow in the drawing's code page before). A field (360)
// becomes the text's "TEXT" field. False only for an empty chain.
bool oddbMTextReadRoundTripRecord(const OdResBuf* chain, OdDbMTextImpl* impl,
                                  OdDb::DwgVersion version, OdDbMText* mtext);
// The data of a contents record: 40 the checksum, then the contents in group 1 pieces.
OdResBufPtr oddbMTextRoundTripRecordChain(double checksum, const OdString& contents,
                                          OdInt32 codePage);
