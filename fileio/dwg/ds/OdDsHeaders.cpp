/*
 * Copies the file header and the segment headers between memory and a filer, value by value. Each
 * read and its write must keep the same order and widths, because nothing in the data marks a
 * field.
 */
#include "fileio/dwg/ds/OdDsHeaders.h"

#include "database/core/values/OdDbFiler.h"

namespace {

constexpr OdUInt32 kFillLength = 8;
constexpr OdUInt32 kValueOfFlaggedSegments = 48;

} // namespace

void OdDs::FileHeader::read(OdDbDwgFiler* filer) {
  for (OdUInt32& value : m_values)
    value = filer->readUInt32();
}

void OdDs::FileHeader::write(OdDbDwgFiler* filer) const {
  for (OdUInt32 value : m_values)
    filer->writeUInt32(value);
}

// Takes 2 + 6 + 8 * 4 + 8 = 48 bytes; m_reserved has none in the file.
void OdDs::SegmentHeader::read(OdDbDwgFiler* filer) {
  m_signature = filer->readUInt16();
  filer->readBytes(m_name, sizeof m_name);
  m_reserved = 0;
  for (OdUInt32& value : m_values)
    value = filer->readUInt32();
  char fill[kFillLength];
  filer->readBytes(fill, kFillLength);
}

void OdDs::SegmentHeader::write(OdDbDwgFiler* filer) const {
  filer->writeUInt16(m_signature);
  filer->writeBytes(m_name, sizeof m_name);
  // Only the output is changed; m_values keeps its own number.
  for (int i = 0; i < kValueCount; ++i)
    filer->writeUInt32(i == 2 && m_values[1] == 1 ? kValueOfFlaggedSegments : m_values[i]);
  filer->writeBytes(kFillLiteral, kFillLength);
}
