/*
 * Adapts the DWG 2004 loader to later files by choosing other stream classes and reading section
 * texts as UTF-16. The section methods expect the current stream to stand at the start of their
 * data and walk through it field by field, discarding the values. Fields of variable length still
 * have to be parsed, since only their counts tell where the next field begins.
 */
#include "fileio/dwg/r21/OdDwgR24FileLoader.h"

#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <array>

namespace {

OdRxObjectPtr newLoader() {
  return OdRxObjectImpl<OdDwgR24FileLoader>::createObject();
}

OdStreamBuf* currentStream(OdStreamBuf* stream) {
  if (!stream)
    throw OdError(eInvalidInput);
  return stream;
}

// Skips `count` bytes of the stream; OdError 46 when they pass its end.
void skipBytes(OdStreamBuf* stream, OdUInt64 count) {
  // Comparing with the bytes left avoids an overflowing sum of position and count. It needs a
  // position within the length, as the subtraction is unsigned.
  if (count > stream->length() - stream->tell())
    throw OdError(eUnexpectedEndOfFile);
  stream->seek(static_cast<OdInt64>(count), OdSeek::kFromCurrent);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR24FileLoader, OdDwgR18FileLoader, newLoader)

OdDwgR24FileLoader::OdDwgR24FileLoader() = default;
OdDwgR24FileLoader::~OdDwgR24FileLoader() = default;

OdSmartPtr<OdDwgFileSplitStream> OdDwgR24FileLoader::createObjectStream() {
  const OdSmartPtr<OdDwgFileSplitStream> objectStream =
      OdRxObjectImpl<OdDwgR24FileSplitStream>::createObject();
  objectStream->setSplitHandles(true);
  return objectStream;
}

OdSmartPtr<OdDwgFileStream> OdDwgR24FileLoader::createSectionStream() {
  const OdSmartPtr<OdDwgR21FileSplitStream> sectionStream =
      OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
  // Set before the stream is handed out, as in createObjectStream, so callers receive it already
  // configured.
  sectionStream->setSplitHandles(true);
  return sectionStream;
}

void OdDwgR24FileLoader::readString16(OdString& result) {
  result = oddbR21ReadString16(currentStream(stream()));
}

void OdDwgR24FileLoader::readString32(OdString& result) {
  result = oddbR21ReadString32(currentStream(stream()));
}

void OdDwgR24FileLoader::loadObjFreeSpace() {
  OdStreamBuf* current = currentStream(stream());
  OdDwgLE::readUInt64(*current);
  OdDwgLE::readUInt64(*current);
  OdDwgLE::readUInt32(*current); // Julian day
  OdDwgLE::readUInt32(*current); // milliseconds
  const OdUInt8 count = current->getByte();
  // The pairs take 16 bytes each: a count of 3 skips 48 bytes, and the largest count, 255, skips
  // 4080.
  skipBytes(current, OdUInt64(count) * 16);
}

void OdDwgR24FileLoader::loadAppInfo() {
  OdStreamBuf* current = currentStream(stream());
  OdString dropped;
  OdDwgLE::readUInt32(*current);
  readString16(dropped);
  OdDwgLE::readUInt32(*current);
  for (int i = 0; i < 3; ++i) {
    skipBytes(current, 16);
    readString16(dropped);
  }
}

void OdDwgR24FileLoader::loadAppInfoHistory() {
  // This must be the same stream that readString16 fetches through stream(), because the skips and
  // the text reads advance one common position.
  OdStreamBuf* current = currentStream(stream());
  OdString dropped;
  skipBytes(current, 32);
  OdDwgLE::readUInt32(*current);
  readString16(dropped);
  const OdUInt32 count = OdDwgLE::readUInt32(*current);
  // The count is not checked beforehand, but each entry takes at least 16 bytes, so an excessive
  // one ends in an exception once the stream runs out.
  for (OdUInt32 i = 0; i < count; ++i) {
    skipBytes(current, 16);
    readString16(dropped);
  }
}

void OdDwgR24FileLoader::loadRevHistory() {
  OdStreamBuf* current = currentStream(stream());
  for (int i = 0; i < 4; ++i)
    OdDwgLE::readUInt32(*current);
}
