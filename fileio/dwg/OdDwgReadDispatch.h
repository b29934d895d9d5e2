#pragma once
// The door of drawing files: the loader a stream needs (told by its first 24 bytes, never by a
// file name), the read sequence of a database, the write dispatch, and the preview of a file.

#include "database/core/values/OdDbConstants.h"
#include "database/core/values/OdDbFilerController.h"

class OdAuditInfo;
class OdDbPreviewData;
class OdStreamBuf;
class OdString;

// The version code of a DWG header string (the first six bytes, compared as a zero-terminated
// string); OdDb::kUnknownVersion for any other.
OdDb::DwgVersion oddbDwgVersionOfHeader(const OdUInt8* firstBytes, std::size_t count);

// The class name of the loader a version code needs (recover classes where the family has one).
const OdChar* oddbDwgLoaderClassName(OdDb::DwgVersion version, bool recover);

// The loader of the stream, holding it: a DWG loader of the header's release (OdError 42 for an
// unknown "AC" header), else the binary or the ASCII DXF loader. A loader class that is not
// registered is OdError 254.
OdDbFilerControllerPtr oddbCreateLoader(OdStreamBuf* stream, bool recover = false);

// Fills the preview data from the file's preview block; DXF and R12 files leave it untouched.
void oddbReadPreviewImage(OdStreamBuf* stream, OdDbPreviewData* preview);

// The read sequence of OdDbDatabase::readStream and the write of OdDbDatabase::writeDrawing.
void oddbDwgReadStream(OdDbDatabase* database, OdStreamBuf* stream, bool partialLoad,
                       OdAuditInfo* auditInfo, const OdString& password);
void oddbDwgWriteDrawing(OdDbDatabase* database, OdStreamBuf* stream, OdDb::SaveType saveType,
                         OdDb::DwgVersion version, bool saveThumbnail, int dxfPrecision);

// Whether the first 18 bytes spell the binary DXF sentinel in any letter case.
bool oddbIsBinaryDxfSentinel(const OdUInt8* firstBytes, std::size_t count);
