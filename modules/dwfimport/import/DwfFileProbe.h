#pragma once
// What kind of DWF input a stream holds, told from its first 12 bytes.

class OdStreamBuf;

namespace TD_DWF_IMPORT {

// The package reader's type code of the 12 bytes at the stream's position (DWFPackageReader::
// PackageType: 0 package, 2 W2D stream, 3 single-stream DWF, 4 zip file, 5 unknown …). The
// stream is left where it was; one shorter than 12 bytes is unknown.
int probeDwfFileType(OdStreamBuf& stream);

} // namespace TD_DWF_IMPORT
