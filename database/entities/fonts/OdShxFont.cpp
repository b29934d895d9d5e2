/*
 * Loads compiled stroke fonts from a stream or an in-memory table and answers lookups by character
 * code and by shape name. A header test picks the font class, and the chosen reader then takes the
 * stream's bytes whole and enters each index entry as a code with the offset of its definition.
 * Lookups go through shapes(), which first enters a table index still waiting, so loading has to
 * be finished before the first lookup. Reads past the bytes raise eInvalidIndex, which
 * createFromStream tolerates and the name search skips.
 */
#include "database/entities/fonts/OdShxFont.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdCaseFold.h"

#include <cstring>
#include <limits>
#include <string>

namespace {
OdRxObjectPtr newShxFont() {
  return OdRxObjectImpl<OdShxFont>::createObject();
}
OdRxObjectPtr newShxBigFont() {
  return OdRxObjectImpl<OdShxBigFont>::createObject();
}

// Detection takes 23 bytes at once and, when the last of them is not this end byte, goes on byte
// by byte up to index 40, so at most 41 bytes are consumed.
constexpr OdUInt8 kHeaderEnd = 0x1A;
constexpr int kHeaderFirstRead = 23;
constexpr int kHeaderLastIndex = 40;

[[noreturn]] void throwInvalidIndex() {
  throw OdError(eInvalidIndex);
}

// Little-endian reading from a font's bytes; any read outside them is error 28.
class ByteCursor {
public:
  // The cursor keeps a reference, so the vector must outlive it. The position is not checked here
  // or in skip(); a bad one shows at the next byte().
  ByteCursor(const std::vector<OdUInt8>& data, OdInt64 position)
      : m_data(data), m_position(position) {}

  OdInt64 position() const { return m_position; }
  void skip(OdInt64 count) { m_position += count; }
  OdUInt8 byte() {
    if (m_position < 0 || m_position >= static_cast<OdInt64>(m_data.size()))
      throwInvalidIndex();
    return m_data[static_cast<std::size_t>(m_position++)];
  }
  OdUInt16 uint16() {
    const OdUInt16 low = byte();
    return static_cast<OdUInt16>(low | (byte() << 8));
  }
  OdInt16 int16() { return static_cast<OdInt16>(uint16()); }
  OdUInt32 uint32() {
    const OdUInt32 low = uint16();
    return low | (static_cast<OdUInt32>(uint16()) << 16);
  }
  // Past a zero-terminated name; a name that runs off the end is error 28.
  void skipName() {
    while (byte() != 0) {
    }
  }

private:
  const std::vector<OdUInt8>& m_data;
  OdInt64 m_position;
};

// The size comes from the stream's length, limited to the 32-bit signed range; a start at or past
// the end leaves the buffer empty and reads nothing.
void readWhole(OdStreamBuf* stream, std::vector<OdUInt8>& bytes, OdUInt64 from) {
  const OdUInt64 length = stream->length();
  if (length > static_cast<OdUInt64>(std::numeric_limits<OdInt32>::max()))
    throw OdError(eFileInternalError);
  bytes.assign(static_cast<std::size_t>(length > from ? length - from : 0), 0);
  stream->seek(static_cast<OdInt64>(from), OdSeek::kFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
}
} // namespace

OD_RX_DEFINE_CLASS(OdShxFont, OdFont, newShxFont)
OD_RX_DEFINE_CLASS(OdShxBigFont, OdShxFont, newShxBigFont)

OdUInt32 OdShxFont::detectKind(OdStreamBuf* stream) {
  // Index 40 is the last one written, so index 41 stays zero and terminates the text for strstr.
  char header[kHeaderLastIndex + 2] = {};
  stream->seek(0, OdSeek::kFromStart);
  stream->getBytes(header, kHeaderFirstRead);
  int stored = kHeaderFirstRead;
  if (static_cast<OdUInt8>(header[stored - 1]) != kHeaderEnd) {
    while (stored <= kHeaderLastIndex) {
      header[stored] = static_cast<char>(stream->getByte());
      if (static_cast<OdUInt8>(header[stored++]) == kHeaderEnd)
        break;
    }
  }
  // The text is searched as a zero-terminated narrow string.
  if (std::strstr(header, "bigfont"))
    return kBigFont;
  // The longer texts are tested before the bare version numbers they contain: "unifont 1.0" would
  // otherwise match "1.0" below.
  if (std::strstr(header, "unifont 1.0"))
    return kUnifont;
  if (std::strstr(header, "shapes 1.1"))
    return kShapes11Header | kShapes11;
  if (std::strstr(header, "1.0"))
    return kShapes10;
  if (std::strstr(header, "1.1"))
    return kShapes11;
  return 0;
}

OdShxFontPtr OdShxFont::createFromStream(OdStreamBuf* stream) {
  if (!stream)
    return OdShxFontPtr();
  OdUInt32 kind = 0;
  try {
    kind = detectKind(stream);
  } catch (const OdError&) {
    kind = 0;
  }
  if (kind == 0)
    return OdShxFontPtr();
  OdShxFontPtr font = (kind & kBigFont) ? OdShxFontPtr(OdRxObjectImpl<OdShxBigFont>::createObject())
                                        : OdRxObjectImpl<OdShxFont>::createObject();
  try {
    font->initialize(stream);
  } catch (const OdError& error) {
    // An index that points outside the bytes leaves the font as far as it was read.
    if (error.code() != eInvalidIndex)
      throw;
  }
  return font;
}

// Goes through shapes(), so a pending table index is entered before the new code. An existing
// entry keeps its offset and its cached glyphs.
void OdShxFont::insertShape(OdUInt16 code, OdInt64 offset) {
  auto [entry, inserted] = shapes().try_emplace(code);
  if (inserted)
    entry->second.offset = offset;
}

// The returned pointer stays good while other codes are inserted, because a std::map does not move
// its elements.
const OdShxShapeEntry* OdShxFont::findShape(OdUInt16 code) const {
  const std::map<OdUInt16, OdShxShapeEntry>& map = shapes();
  const auto found = map.find(code);
  return found == map.end() ? nullptr : &found->second;
}

std::map<OdUInt16, OdShxShapeEntry>& OdShxFont::shapes() const {
  // One thread enters the index while the others wait. For a file font the pending index is empty
  // and the loop does nothing. Once this has run, a newly filled pending index would not be
  // entered.
  std::call_once(m_pendingEntered, [this] {
    // Codes in ascending order are placed at the map's end.
    const std::size_t count = m_pendingIndex.size() / 6;
    for (std::size_t i = 0; i < count; ++i) {
      // Six bytes per entry, low byte first: 41 00 10 02 00 00 (hexadecimal) is code 0x41 at
      // offset 0x210.
      const OdUInt8* entry = m_pendingIndex.data() + i * 6;
      const OdUInt16 code = static_cast<OdUInt16>(entry[0] | (entry[1] << 8));
      const OdUInt32 offset =
          entry[2] | (entry[3] << 8) | (entry[4] << 16) | (static_cast<OdUInt32>(entry[5]) << 24);
      // The hinted try_emplace returns just an iterator, so a grown map is the sign that the code
      // was new; a duplicate keeps its first offset.
      const std::size_t before = m_shapes.size();
      const auto placed = m_shapes.try_emplace(m_shapes.end(), code);
      if (m_shapes.size() != before)
        placed->second.offset = offset;
    }
    std::vector<OdUInt8>().swap(m_pendingIndex);
  });
  return m_shapes;
}

// Reads a shape file, whose index comes first and gives lengths, or a Unicode font, whose records
// carry code, length and definition together. m_data holds the whole file, so offsets count from
// the file's start.
OdResult OdShxFont::initialize(OdStreamBuf* stream) {
  const OdUInt32 kind = detectKind(stream);
  setFlags(kind);
  if (kind == 0)
    return eFileInternalError;
  // Taken before readWhole moves the stream: this is where the data after the header begins.
  const OdInt64 headerEnd = static_cast<OdInt64>(stream->tell());
  const double aboveBefore = m_above;
  readWhole(stream, m_data, 0);

  ByteCursor cursor(m_data, headerEnd);
  OdInt64 infoOffset = -1;
  if (!(kind & kUnifont)) {
    m_firstCode = cursor.uint16();
    m_lastCode = cursor.uint16();
    const OdUInt16 count = cursor.uint16();
    if (cursor.position() + 4 * static_cast<OdInt64>(count) > static_cast<OdInt64>(m_data.size()))
      throwInvalidIndex();
    std::vector<std::pair<OdUInt16, OdInt64>> index;
    index.reserve(count);
    OdInt64 runningSum = 0;
    int extendedCodes = 0;
    for (OdUInt16 i = 0; i < count; ++i) {
      const OdUInt16 code = cursor.uint16();
      const OdInt16 length = cursor.int16();
      // Offsets are running sums of the lengths before: lengths 10, 20 and 5 give 0, 10 and 30.
      // The start of the definitions is added once the index is read.
      index.emplace_back(code, runningSum);
      if (code == 0 && infoOffset < 0)
        infoOffset = runningSum;
      if (code == 127 || code == 248)
        ++extendedCodes;
      runningSum += length;
    }
    const OdInt64 definitions = cursor.position();
    for (const auto& [code, offset] : index)
      insertShape(code, offset + definitions);
    if (infoOffset >= 0)
      infoOffset += definitions;
    if (extendedCodes == 2 && !(kind & kShapes11Header))
      setFlags(flags() | kExtendedShapes);
  } else {
    const OdUInt16 count = cursor.uint16();
    for (OdUInt16 i = 0; i < count; ++i) {
      const OdUInt16 code = cursor.uint16();
      const OdInt16 length = cursor.int16();
      // A negative length would send the cursor backwards.
      if (length < 0)
        return eFileInternalError;
      insertShape(code, cursor.position());
      // The word read as the first code is the high half of a 32-bit count: code 0 there is the
      // font information, anywhere else an ordinary shape.
      if (i == 0 && code == 0)
        infoOffset = cursor.position();
      cursor.skip(length);
    }
  }

  if (infoOffset >= 0) {
    // Font information is a zero-terminated name followed by the height above, the depth below and
    // the mode bits, one byte each.
    ByteCursor info(m_data, infoOffset);
    info.skipName();
    m_above = info.byte();
    m_below = info.byte();
    m_modes = info.byte();
  } else if (aboveBefore != 0.0) {
    return eFileInternalError;
  }
  // A height of 0 becomes 1, so a completed read leaves m_above nonzero; aboveBefore relies on
  // that to recognise a second read.
  if (m_above == 0.0) {
    m_above = 1.0;
    m_below = 0.0;
  }
  return eOk;
}

// After the header come a word, the entry count, the range count, the escape ranges, 8-byte index
// entries and the definitions. Bytes up to the end of the index are dropped, so file offsets are
// rebased by m_indexEnd: with the index ending at 840, file offset 900 becomes 60.
OdResult OdShxBigFont::initialize(OdStreamBuf* stream) {
  const OdUInt32 kind = detectKind(stream);
  setFlags(kind);
  if (kind == 0)
    return eFileInternalError;
  const OdInt64 headerEnd = static_cast<OdInt64>(stream->tell());
  std::vector<OdUInt8> file;
  readWhole(stream, file, 0);

  ByteCursor cursor(file, headerEnd);
  m_headerWord = cursor.uint16();
  m_indexCount = cursor.int16();
  const OdInt16 rangeCount = cursor.int16();
  if (m_indexCount < 0 || rangeCount < 0)
    return eFileInternalError;
  if (cursor.position() + 4 * static_cast<OdInt64>(rangeCount) > static_cast<OdInt64>(file.size()))
    throwInvalidIndex();
  m_escapeRanges.resize(static_cast<std::size_t>(rangeCount));
  for (EscapeRange& range : m_escapeRanges) {
    range.first = cursor.uint16();
    range.last = cursor.uint16();
  }
  m_indexStart = cursor.position();
  m_indexEnd = m_indexStart + 8 * static_cast<OdInt64>(m_indexCount);
  if (m_indexEnd > static_cast<OdInt64>(file.size()))
    throwInvalidIndex();
  const OdInt64 dataSize = static_cast<OdInt64>(file.size()) - m_indexEnd;
  m_data.assign(file.begin() + static_cast<std::ptrdiff_t>(m_indexEnd), file.end());
  // A bad offset is noted and thrown at the end, so the other entries, the height and the width
  // are set before createFromStream catches the error.
  bool outside = false;
  for (OdInt16 i = 0; i < m_indexCount; ++i) {
    const OdUInt16 code = cursor.uint16();
    cursor.uint16(); // length: not used
    const OdInt64 offset = static_cast<OdInt64>(cursor.uint32()) - m_indexEnd;
    if (offset < 0 || offset >= dataSize)
      outside = true;
    insertShape(code, offset);
  }

  // A big font without entries and without definitions has no font information either: it keeps
  // the default height.
  if (m_indexCount == 0 && m_data.empty()) {
    m_bigFontHeight = 8;
    m_above = m_bigFontHeight;
    m_below = 0.0;
    return eOk;
  }
  // The font information is the first definition, whatever its code.
  ByteCursor info(m_data, 0);
  info.skipName();
  const OdUInt8 b0 = info.byte();
  const OdUInt8 b1 = info.byte();
  const OdUInt8 b2 = info.byte();
  const OdUInt8 b3 = info.byte();
  // The value is dropped, but a fifth byte has to exist or the read throws.
  info.byte();
  m_bigFontHeight = b0 != 0 ? b0 : 8;
  // A nonzero second byte is the width; a zero one moves the width to the fourth byte. The bytes
  // 16, 0, 2, 12 give height 16, width 12 and modes 2.
  if (b1 != 0) {
    m_bigFontWidth = b1;
    m_modes = b2;
  } else {
    m_modes = b2;
    m_bigFontWidth = b3;
  }
  m_above = m_bigFontHeight;
  m_below = 0.0;
  if (outside)
    throwInvalidIndex();
  return eOk;
}

bool OdShxBigFont::isLeadByte(OdUInt16 byte) const {
  for (const EscapeRange& range : m_escapeRanges) {
    if (range.first <= byte && byte <= range.last)
      return true;
  }
  return false;
}

// Height, depth, modes and kind come from the arguments, so no font information is parsed. The
// stream must stand at the index with the data right after it, and the offsets count from the
// start of that data.
OdResult OdShxFont::initFromTable(OdStreamBuf* stream, OdUInt32 count, OdUInt32 dataSize,
                                  double above, double below, OdUInt8 modes, OdUInt32 kind) {
  // The index in one read, entered on first use.
  m_pendingIndex.resize(std::size_t(count) * 6);
  if (count)
    stream->getBytes(m_pendingIndex.data(), static_cast<OdUInt32>(m_pendingIndex.size()));
  m_data.assign(dataSize, 0);
  if (dataSize)
    stream->getBytes(m_data.data(), dataSize);
  m_above = above;
  m_below = below;
  m_modes = modes;
  setFlags(kind);
  return eOk;
}

OdUInt32 OdShxFont::getAvailableChars(OdArray<OdUInt16>& chars) {
  const std::map<OdUInt16, OdShxShapeEntry>& map = shapes();
  chars.resize(static_cast<OdUInt32>(map.size()));
  OdUInt32 index = 0;
  for (const auto& shape : map)
    chars[index++] = shape.first;
  return index;
}

// Tests the code itself: the '?' that getGlyph falls back to does not count.
bool OdShxFont::hasCharacter(OdChar character) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  return findShape(character) != nullptr;
}

namespace {
// The zero-terminated narrow name at the offset, in the current ANSI code page.
OdString shapeNameAt(const std::vector<OdUInt8>& data, OdInt64 offset) {
  ByteCursor cursor(data, offset);
  std::string name;
  for (OdUInt8 byte = cursor.byte(); byte != 0; byte = cursor.byte())
    name.push_back(static_cast<char>(byte));
  OdString result;
  result = name.c_str();
  return result;
}
} // namespace

OdString OdShxFont::getShapeName(OdUInt16 code) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  const OdShxShapeEntry* shape = findShape(code);
  return shape ? shapeNameAt(m_data, shape->offset) : OdString();
}

OdUInt16 OdShxFont::getShapeCode(const OdString& name) {
  for (const auto& [code, shape] : shapes()) {
    OdString shapeName;
    // A shape whose name lies outside the data is passed over and the search goes on.
    try {
      shapeName = shapeNameAt(m_data, shape.offset);
    } catch (const OdError&) {
      continue;
    }
    if (odrxCompareNoCase(shapeName.wideChars(), name.wideChars()) == 0)
      return code;
  }
  return 0;
}

void OdShxFont::getFontDescriptor(OdFontDescriptor& descriptor) const {
  descriptor.setFileName(m_fileName);
}
