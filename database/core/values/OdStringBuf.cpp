/*
 * Splits a byte stream into UTF-16 lines. setStream stores the stream and works out its encoding
 * from the leading bytes; readLine then pulls units through getChar, whose width depends on that
 * encoding, until it meets a line end. UTF-16 and UTF-32 units go into the line as they come,
 * while ANSI and UTF-8 bytes are gathered and converted a whole line at a time. The stream's own
 * position is the state these methods share, so moving the stream from outside changes what the
 * next call reads.
 */
#include "database/core/values/OdStringBuf.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr OdChar kReplacement = u'?';

OdChar codePointToUtf16(OdUInt32 codePoint, OdChar& lowSurrogate) {
  // The constant 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same
  // addition. U+1F600 gives 0x7D + 0xD7C0 = 0xD83D, and its low ten bits, 0x200, give 0xDE00.
  if (codePoint >= 0x10000u && codePoint <= 0x10FFFFu) {
    lowSurrogate = static_cast<OdChar>(0xDC00u | (codePoint & 0x3FFu));
    return static_cast<OdChar>((codePoint >> 10) + 0xD7C0u);
  }
  // lowSurrogate is left untouched on this path, so the caller has to clear it beforehand, as
  // getChar does.
  return codePoint < 0xFFFFu ? static_cast<OdChar>(codePoint) : kReplacement;
}

OdCodePageIndex systemCodePage() {
  OdRxSystemServices* services = odrxSystemServices();
  if (!services)
    throw OdError(eNotInitializedYet);
  return static_cast<OdCodePageIndex>(services->systemCodePage());
}

bool isLineEnd(OdChar unit) {
  return unit == u'\n' || unit == u'\r';
}

// The length of the signature the encoding starts with.
int bomSize(OdInt32 encoding) {
  switch (encoding) {
  case OdStringBuf::kUtf8:
    return 3;
  case OdStringBuf::kUtf16Le:
  case OdStringBuf::kUtf16Be:
    return 2;
  case OdStringBuf::kUtf32Le:
  case OdStringBuf::kUtf32Be:
    return 4;
  default:
    return 0;
  }
}

} // namespace

OdSmartPtr<OdStringBuf> OdStringBuf::createObject() {
  return OdRxObjectImpl<OdStringBuf>::createObject();
}

OdInt32 OdStringBuf::setStream(OdStreamBuf* stream) {
  // Passing the stream already held keeps the reference, but detection still runs again and seeks
  // back to the start.
  if (stream != m_stream.get())
    m_stream = stream;
  m_encoding = detectEncoding();
  return m_encoding;
}

OdInt32 OdStringBuf::detectEncoding() {
  if (m_stream.isNull())
    return kUnknown;
  // A value of 1 left standing (too short a stream) counts as not recognised.
  OdUInt8 bytes[4] = {1, 0, 0, 0};
  const OdUInt64 start = m_stream->tell();
  const OdUInt64 available = m_stream->length() - start;
  // Bytes that the stream cannot supply keep their initial values. An empty stream therefore
  // leaves 1, 0, 0, 0 and is unknown, while a stream holding just "A" gives 0x41, 0, 0, 0 and is
  // ANSI.
  const OdUInt32 count = available < 4 ? static_cast<OdUInt32>(available) : 4u;
  if (count > 0)
    m_stream->getBytes(bytes, count);
  m_stream->seek(0, OdSeek::kFromStart);

  const auto starts = [&bytes](std::initializer_list<OdUInt8> prefix) {
    return std::memcmp(bytes, prefix.begin(), prefix.size()) == 0;
  };
  if (starts({0x01, 0x00, 0x00, 0x00}))
    return kUnknown;
  if (starts({0xEF, 0xBB, 0xBF}))
    return kUtf8;
  // This test must come before the UTF-16 one, because FF FE is also the beginning of the UTF-32
  // signature.
  if (starts({0xFF, 0xFE, 0x00, 0x00}))
    return kUtf32Le;
  if (starts({0x00, 0x00, 0xFE, 0xFF}))
    return kUtf32Be;
  if (starts({0xFF, 0xFE}))
    return kUtf16Le;
  if (starts({0xFE, 0xFF}))
    return kUtf16Be;
  return kAnsi;
}

int OdStringBuf::charSize() const {
  switch (m_encoding) {
  case kUtf16Le:
  case kUtf16Be:
    return 2;
  case kUtf32Le:
  case kUtf32Be:
    return 4;
  default:
    return 1;
  }
}

OdChar OdStringBuf::utf32LeToUtf16(const OdUInt8 bytes[4], OdChar& lowSurrogate) {
  const OdUInt32 codePoint =
      static_cast<OdUInt32>(bytes[0]) | (static_cast<OdUInt32>(bytes[1]) << 8) |
      (static_cast<OdUInt32>(bytes[2]) << 16) | (static_cast<OdUInt32>(bytes[3]) << 24);
  return codePointToUtf16(codePoint, lowSurrogate);
}

OdChar OdStringBuf::utf32BeToUtf16(const OdUInt8 bytes[4], OdChar& lowSurrogate) {
  const OdUInt32 codePoint =
      (static_cast<OdUInt32>(bytes[0]) << 24) | (static_cast<OdUInt32>(bytes[1]) << 16) |
      (static_cast<OdUInt32>(bytes[2]) << 8) | static_cast<OdUInt32>(bytes[3]);
  return codePointToUtf16(codePoint, lowSurrogate);
}

OdChar OdStringBuf::getChar(OdChar& lowSurrogate) {
  lowSurrogate = 0;
  OdUInt8 bytes[4] = {};
  switch (m_encoding) {
  case kUnknown:
  case kAnsi:
  case kUtf8:
    // For these encodings the result is one raw byte, not a character; readLine joins the bytes
    // and decodes them.
    return m_stream->getByte();
  case kUtf16Le:
    m_stream->getBytes(bytes, 2);
    return static_cast<OdChar>(bytes[0] | (bytes[1] << 8));
  case kUtf16Be:
    m_stream->getBytes(bytes, 2);
    return static_cast<OdChar>((bytes[0] << 8) | bytes[1]);
  case kUtf32Le:
    m_stream->getBytes(bytes, 4);
    return utf32LeToUtf16(bytes, lowSurrogate);
  case kUtf32Be:
    m_stream->getBytes(bytes, 4);
    return utf32BeToUtf16(bytes, lowSurrogate);
  default:
    return 0;
  }
}

void OdStringBuf::readLine(OdString& line) {
  line = OdString();
  if (m_stream.isNull())
    return;
  // The signature is skipped only at position 0, so later lines are unaffected. Left in, it would
  // become part of the first line.
  if (m_stream->tell() == 0 && bomSize(m_encoding) > 0)
    m_stream->seek(bomSize(m_encoding), OdSeek::kFromStart);

  std::u16string units;
  OdChar low = 0;
  while (!m_stream->isEof()) {
    const OdChar unit = getChar(low);
    if (isLineEnd(unit)) {
      if (m_stream->isEof())
        break;
      // One unit is read ahead to pair line ends, and anything else is put back. So "a" LF LF "b"
      // reads as two lines, whereas CR LF CR LF between them gives an empty line in the middle.
      const OdChar next = getChar(low);
      if (!isLineEnd(next))
        m_stream->seek(-charSize(), OdSeek::kFromCurrent);
      break;
    }
    units.push_back(unit);
    if (low != 0)
      units.push_back(low);
  }
  if (units.empty())
    return;

  if (m_encoding == kAnsi || m_encoding == kUtf8) {
    // The units are bytes; a zero byte ends the text as it would a C string.
    std::string bytes;
    bytes.reserve(units.size());
    // A character can span several bytes, so conversion waits for the whole line. Masking loses
    // nothing, since getChar returned single bytes here.
    for (const OdChar unit : units)
      bytes.push_back(static_cast<char>(unit & 0xFF));
    OdWideCharArray wide;
    const OdInt32 length = static_cast<OdInt32>(bytes.size());
    if (m_encoding == kUtf8)
      odrxUtf8ToWide(bytes.c_str(), length, wide);
    else
      odrxNarrowToWide(systemCodePage(), bytes.c_str(), length, wide);
    line = OdString(wide.asArrayPtr());
    return;
  }
  line = OdString(units.data(), static_cast<int>(units.size()));
}
