/*
 * Moves ACIS bodies between modeler geometry and DWG or DXF filers. When writing, bodyBytes
 * renders the whole body into memory first, so the DWG block writer knows whether there is
 * anything to store before it commits to a form; the bytes are then copied out as chunks or DXF
 * lines. When reading, SAT text is gathered in memory, while SAB data outside undo is read through
 * a DwgAcisStream laid over the filer at the first data byte. Writers and readers both ask the
 * filer's type whether SAT characters are transformed, so the two sides have to change together.
 */
#include "database/entities/solids/OdDbAcisStream.h"

#include "database/core/values/OdDwgStream.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr OdInt16 kSatForm = 1;
constexpr OdInt16 kSabForm = 2;
constexpr OdUInt32 kChunkLength = 4096;
constexpr OdUInt32 kPageSize = 1024;

bool isFile(const OdDbFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

OdStreamBufPtr newMemoryStream() {
  return OdMemoryStream::createWithPageSize(kPageSize);
}

// The body written in the form into a new stream; null when it wrote nothing, failed or threw.
OdStreamBufPtr bodyBytes(OdModelerGeometry* body, AcisFormatWord format, bool standardSave) {
  const OdStreamBufPtr stream = newMemoryStream();
  try {
    // A body that reports success but leaves the stream empty counts as a failure, so callers have
    // just the null result to test.
    if (body->out(stream.get(), format, standardSave) != eOk || stream->length() == 0)
      return OdStreamBufPtr();
  } catch (...) {
    return OdStreamBufPtr();
  }
  stream->rewind();
  return stream;
}

} // namespace

// The tests are upper bounds taken from oldest to newest, so their order matters: a release
// between two named ones gets the version of the later one.
OdInt32 acisVersionForFiler(const OdDbFiler* filer) {
  if (filer->filerType() != OdDb::kFileFiler)
    return 0;
  const OdInt32 version = filer->dwgVersion();
  if (version < 0)
    throw OdError(eInvalidInput);
  if (version <= OdDb::kAC1014)
    return 106;
  if (version <= OdDb::kAC1015)
    return 400;
  if (version <= OdDb::kAC1018b)
    return 20800;
  if (version <= OdDb::kAC1021)
    return 21200;
  if (version <= 30)
    return 21500;
  if (version == OdDb::kAC1027)
    return 21800;
  throw OdError(eInvalidInput);
}

DwgAcisStreamPtr DwgAcisStream::createObject() {
  return OdRxObjectImpl<DwgAcisStream>::createObject();
}

// A unit of 0 is taken as 1, because tell() and the length divide by it. An incomplete last byte
// is dropped: a total of 20 with unit 8 gives a length of 2.
void DwgAcisStream::attachForReading(OdDbDwgFiler* filer, OdUInt64 unit, OdUInt64 total) {
  m_pFiler = filer;
  m_start = filer ? filer->tell() : 0;
  m_unit = unit == 0 ? 1 : unit;
  m_length = total / m_unit;
}

void DwgAcisStream::attachForWriting(OdDbDwgFiler* filer) {
  m_pFiler = filer;
  m_start = filer ? filer->tell() : 0;
  m_unit = 1;
  // A fixed length, not a count of what was written; the put methods do not consult it.
  m_length = 0xFFFF;
}

OdDbDwgFiler* DwgAcisStream::attached() const {
  if (m_pFiler.isNull())
    throw OdError(eNotApplicable);
  return m_pFiler.get();
}

bool DwgAcisStream::isEof() {
  return tell() >= m_length;
}

OdUInt64 DwgAcisStream::tell() {
  // With the start at bit 100, unit 8 and the filer at bit 180, the position is (180 - 100) / 8 =
  // 10 bytes.
  return (attached()->tell() - m_start) / m_unit;
}

OdUInt64 DwgAcisStream::length() {
  return m_length;
}

void DwgAcisStream::truncate() {
  throw OdError(eNotApplicable);
}

void DwgAcisStream::rewind() {
  seek(0, OdSeek::kFromStart);
}

OdUInt64 DwgAcisStream::seek(OdInt64 offset, OdInt32 origin) {
  OdDbDwgFiler* filer = attached();
  switch (origin) {
  case OdSeek::kFromStart:
    // Byte offsets are scaled back to filer steps here: offset 3 with start 100 and unit 8 goes to
    // 124. A relative seek needs the scaling but not the start.
    filer->seek(OdInt64(m_start + OdUInt64(offset) * m_unit), OdDb::kSeekFromStart);
    break;
  case OdSeek::kFromCurrent:
    filer->seek(offset * OdInt64(m_unit), OdDb::kSeekFromCurrent);
    break;
  default:
    throw OdError(eNotApplicable);
  }
  return tell();
}

OdUInt8 DwgAcisStream::getByte() {
  return attached()->readUInt8();
}

void DwgAcisStream::getBytes(void* buffer, OdUInt32 count) {
  attached()->readBytes(buffer, count);
}

void DwgAcisStream::putByte(OdUInt8 value) {
  attached()->writeUInt8(value);
}

void DwgAcisStream::putBytes(const void* buffer, OdUInt32 count) {
  attached()->writeBytes(buffer, count);
}

// ---------------------------------------------------------------------------------------------
// The ACIS data block of DWG objects

void transformSatText(OdUInt8* buffer, OdUInt32 length) {
  // Spaces and control bytes other than the tab pass unchanged, so line breaks survive. 'A' (65)
  // becomes '^' (94), and 94 becomes 65 again.
  for (OdUInt32 i = 0; i < length; ++i) {
    const OdUInt8 byte = buffer[i];
    if (byte >= 33 && byte <= 127)
      buffer[i] = OdUInt8(159 - byte);
    else if (byte == '\t')
      buffer[i] = ' ';
  }
}

bool isSevenBitText(const OdAnsiString& text) {
  const char* chars = text.chars();
  return std::none_of(chars, chars + text.length(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

OdInt32 acisVersionForBody(const OdDbFiler* filer, OdModelerGeometry* body) {
  OdInt32 version = acisVersionForFiler(filer);
  // Versions up to 21199, including the 0 of filers that are not files, are returned without
  // asking the body. Above that, a release version of 21500 with a body holding 21200 gives 21200,
  // and a body holding 106 gives 400.
  if (version > 21199 && body) {
    AcisFormatWord held = 0;
    body->in(nullptr, &held, true);
    const OdInt32 heldVersion = std::max<OdInt32>(OdInt32(held & kAcisVersionMask), 400);
    version = std::min(version, heldVersion);
  }
  return version;
}

OdStreamBufPtr readChunkedSat(OdDbDwgFiler* filer) {
  const OdStreamBufPtr stream = newMemoryStream();
  std::vector<OdUInt8> chunk;
  // Each chunk is a length and its bytes, and a zero length ends the text. The count is checked
  // before the buffer is sized from it.
  for (OdUInt32 count = filer->checkedCount(filer->readInt32(), 8); count != 0;
       count = filer->checkedCount(filer->readInt32(), 8)) {
    chunk.resize(count);
    filer->readBytes(chunk.data(), count);
    if (isFile(filer))
      transformSatText(chunk.data(), count);
    stream->putBytes(chunk.data(), count);
  }
  stream->rewind();
  return stream;
}

void writeChunkedSat(OdDbDwgFiler* filer, OdStreamBuf* stream) {
  OdUInt8 chunk[kChunkLength];
  // Copying starts at the stream's current position, so the caller has to rewind first. 10000
  // bytes go out as chunks of 4096, 4096 and 1808.
  for (OdUInt64 left = stream->length() - stream->tell(); left != 0;
       left = stream->length() - stream->tell()) {
    const OdUInt32 count = OdUInt32(std::min<OdUInt64>(left, kChunkLength));
    stream->getBytes(chunk, count);
    // The transformation touches the local chunk, so the source stream keeps its plain text.
    if (isFile(filer))
      transformSatText(chunk, count);
    filer->writeInt32(OdInt32(count));
    filer->writeBytes(chunk, count);
  }
  // The zero length that readChunkedSat stops at; it is written even when there was no text.
  filer->writeInt32(0);
}

void readAcisDataBlock(OdDbDwgFiler* filer, OdModelerGeometryPtr& body, bool standardSave) {
  if (filer->readBool()) {
    body.release();
    return;
  }
  filer->readBool();
  const OdInt16 form = filer->readInt16();
  OdStreamBufPtr stream;
  // Declared out here so that the undo bytes still exist when the body reads the stream built from
  // them.
  std::vector<OdUInt8> copy;
  if (form == kSatForm) {
    stream = readChunkedSat(filer);
  } else if (form == kSabForm) {
    const DwgAcisStreamPtr acis = DwgAcisStream::createObject();
    if (isFile(filer)) {
      // The body's reader stops at the SAB end marker, right after the data.
      const OdUInt64 start = filer->tell();
      // A file stores no length for SAB, so the rest of the filer is the upper limit. The position
      // must be put back before attaching, which takes it as the start of the data. From bit 400
      // to bit 1200 the limit is 800 / 8 = 100 bytes.
      filer->seek(0, OdDb::kSeekFromEnd);
      const OdUInt64 end = filer->tell();
      filer->seek(OdInt64(start), OdDb::kSeekFromStart);
      acis->attachForReading(filer, 8, end > start ? end - start : 0);
      stream = acis;
    } else if (filer->filerType() == OdDb::kUndoFiler) {
      // Undo filers have no positions, which DwgAcisStream needs for tell() and seek(), so the
      // bytes are taken out of the filer first.
      const OdUInt32 count = filer->checkedCount(filer->readInt32(), 8);
      copy.resize(count);
      if (count != 0)
        filer->readBytes(copy.data(), count);
      stream = OdFlatMemStream::createNew(copy.data(), count);
    } else {
      const OdUInt32 count = filer->checkedCount(filer->readInt32(), 8);
      // Memory filers count their positions in bytes, bit streams in bits.
      const OdUInt64 unit = OdDwgStream::cast(filer).isNull() ? 1 : 8;
      // The total is given in filer steps and divided by the unit again when attaching: 100 bytes
      // over a bit stream are 800 steps and a length of 100.
      acis->attachForReading(filer, unit, count * unit);
      stream = acis;
    }
  } else {
    throw OdError(eInvalidInput);
  }
  if (!body.isNull())
    body->in(stream.get(), nullptr, standardSave);
  else
    body = createModelerFromStream(stream.get(), standardSave);
}

bool writeAcisDataBlock(OdDbDwgFiler* filer, OdModelerGeometry* body, bool standardSave) {
  // The release's choice stands for file filers, and for a held form that is neither SAT nor SAB.
  OdInt16 form = filer->dwgVersion() < OdDb::kAC1018 ? kSatForm : kSabForm;
  OdStreamBufPtr stream;
  if (body && !isFile(filer)) {
    // A copy in memory keeps the form the body holds: nothing is converted for it.
    AcisFormatWord held = 0;
    body->in(nullptr, &held, true);
    if ((held & kAcisFormMask) == kAcisSat)
      form = kSatForm;
    else if ((held & kAcisFormMask) == kAcisSab)
      form = kSabForm;
  }
  if (body) {
    const AcisFormatWord version = AcisFormatWord(acisVersionForBody(filer, body));
    stream = bodyBytes(body, version + (form == kSatForm ? kAcisSat : kAcisSab), standardSave);
    // A body that cannot give SAB gets a second try as SAT. This has to come before the form is
    // written, so that the stored form matches the bytes that follow.
    if (stream.isNull() && form == kSabForm) {
      form = kSatForm;
      stream = bodyBytes(body, version + kAcisSat, standardSave);
    }
  }
  // The first flag says that the block is empty, and the reader stops there. The second flag is
  // read and dropped; the 16-bit form decides.
  filer->writeBool(stream.isNull());
  if (stream.isNull())
    return false;
  filer->writeBool(form == kSatForm);
  filer->writeInt16(form);
  if (form == kSatForm) {
    writeChunkedSat(filer, stream.get());
    return true;
  }
  if (!isFile(filer))
    filer->writeInt32(OdInt32(stream->length()));
  // The bytes go through the filer's writeBytes; no filer position is needed (undo filers have
  // none).
  OdUInt8 chunk[kChunkLength];
  for (OdUInt64 left = stream->length(); left != 0; left = stream->length() - stream->tell()) {
    const OdUInt32 count = OdUInt32(std::min<OdUInt64>(left, kChunkLength));
    stream->getBytes(chunk, count);
    filer->writeBytes(chunk, count);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// SAT text in DXF groups

const char kEmptyBodySat[] =
    "400 1 1 0\n"
    "33 Rave Dezuza Vizidivi ACIS Builder 12 ACIS 4.00 NT 24 Wed May 02 09:40:07 2007\n"
    "25.399999999999999 9.9999999999999995e-007 1e-010\n"
    "body $-1 $-1 $-1 $-1 #\n"
    "End-of-ACIS-data";

DxfOutSatStream::~DxfOutSatStream() {
  try {
    flushLine(1);
  } catch (const OdError&) {
    // A destructor cannot report the filer's failure; the filer keeps its own state.
  }
}

void DxfOutSatStream::setFiler(OdDbDxfFiler* filer) {
  m_pFiler = filer;
  m_transform = filer && isFile(filer);
}

void DxfOutSatStream::putByte(OdUInt8 value) {
  putBytes(&value, 1);
}

void DxfOutSatStream::putBytes(const void* buffer, OdUInt32 count) {
  const OdUInt8* bytes = static_cast<const OdUInt8*>(buffer);
  // A full line is flushed when its next character arrives, not when it reaches 255. So 600
  // characters give groups 3, 3 and 1 of 255, 255 and 90, while exactly 255 stay a single group 1.
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt8 byte = bytes[i];
    if (byte == '\t' || byte == ' ') {
      if (m_line.length() >= kLineLength)
        flushLine(3);
      m_line += ' ';
    } else if (byte == '\r' || byte == '\n') {
      flushLine(1);
      // Two breaks in a row count as one, which covers CR LF. If the pair is split between two
      // calls, the second break finds an empty line and flushLine writes nothing.
      if (i + 1 < count && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n'))
        ++i;
    } else {
      if (m_line.length() >= kLineLength)
        flushLine(3);
      m_line += char(m_transform && byte <= 126 ? OdUInt8(159 - byte) : byte);
    }
  }
}

void DxfOutSatStream::flushLine(int groupCode) {
  // An empty line writes no group, so the closing flush and the destructor's flush can follow each
  // other without a stray group.
  if (m_line.isEmpty() || m_pFiler.isNull())
    return;
  if (isSevenBitText(m_line))
    m_pFiler->writeNarrowString(groupCode, m_line);
  else
    m_pFiler->writeString(groupCode, OdString(m_line));
  m_line.makeEmpty();
}

void DxfOutSatStream::getBytes(void*, OdUInt32) {
  throw OdError(eNotApplicable);
}

OdUInt8 DxfOutSatStream::getByte() {
  throw OdError(eNotApplicable);
}

OdUInt64 DxfOutSatStream::seek(OdInt64, OdInt32) {
  throw OdError(eNotApplicable);
}

OdUInt64 DxfOutSatStream::length() {
  throw OdError(eNotApplicable);
}

void DxfOutSatStream::truncate() {
  throw OdError(eNotApplicable);
}

void writeDxfSat(OdDbDxfFiler* filer, OdModelerGeometry* body) {
  // The group is written for a null body too, with no text after it.
  filer->writeInt16(70, 1);
  if (!body)
    return;
  const AcisFormatWord version = AcisFormatWord(acisVersionForBody(filer, body));
  const OdStreamBufPtr text = bodyBytes(body, version + kAcisSat, true);
  OdStaticRxObject<DxfOutSatStream> groups;
  groups.setFiler(filer);
  if (text.isNull())
    groups.putBytes(kEmptyBodySat, OdUInt32(sizeof kEmptyBodySat - 1));
  else
    text->copyDataTo(&groups);
  // The last line may lack a line break, as the empty body's text does. Flushing it here lets a
  // filer error reach the caller, which the destructor would swallow.
  groups.flushLine(1);
}

bool readDxfSat(OdDbDxfFiler* filer, OdStreamBuf* stream, const char* stopLine) {
  const bool transform = isFile(filer);
  bool pending = false;
  OdAnsiString line;
  // Ends one SAT line: the joined text is transformed as a whole, and the line break is added
  // afterwards so that it stays plain.
  const auto emit = [&] {
    OdUInt32 length = OdUInt32(line.length());
    if (transform && length != 0)
      transformSatText(reinterpret_cast<OdUInt8*>(line.writableBuffer(int(length))), length);
    if (length != 0)
      stream->putBytes(line.chars(), length);
    stream->putByte('\n');
    line.makeEmpty();
    pending = false;
  };
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
    case 3: {
      OdAnsiString text;
      filer->readNarrowString(text);
      // The stop text is compared with the group as read, before any transformation, and not in
      // the middle of a continued line. The matching group is consumed but not put into the
      // stream.
      if (groupCode == 1 && !pending && stopLine && std::strcmp(text.chars(), stopLine) == 0)
        return true;
      if (pending)
        line += text;
      else
        line = text;
      // The length tested is that of the joined line, so groups 3, 3 and 1 of 255, 255 and 90
      // characters make one line of 600. A short group 3 ends its line like a group 1.
      if (groupCode == 3 && line.length() > 254)
        pending = true;
      else
        emit();
      break;
    }
    case 2:
    case 290: {
      OdString ignored;
      filer->readString(ignored);
      break;
    }
    case 70:
      filer->readInt16();
      break;
    default:
      filer->pushBackItem();
      if (pending)
        emit();
      return false;
    }
  }
  // Data that ends after a full group 3 still delivers the part collected so far.
  if (pending)
    emit();
  return false;
}

OdModelerGeometryPtr readDxfSatBody(OdDbDxfFiler* filer) {
  const OdStreamBufPtr stream = newMemoryStream();
  readDxfSat(filer, stream.get());
  // Writing left the position at the end; the modeler has to read from the first byte.
  stream->rewind();
  return createModelerFromStream(stream.get(), true);
}
