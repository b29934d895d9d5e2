#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "fileio/dxf/OdDxfRealFormat.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

OD_RX_DEFINE_CLASS(OdDbAsciiDxfFilerImpl, OdDbCommonDxfFilerImpl, nullptr)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr OdUInt32 kBytesPerChunkLine = 127;

bool isBlank(char c) {
  // Space, or one of \t \n \v \f \r (9 to 13).
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Whether the byte ends a line (most bytes are above CR and need one comparison).
bool endsLine(char c) {
  return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n');
}

// The bytes of the end of a line that ends in `end` followed by `next`: CR LF and LF CR end one
// line, CR CR and LF LF two.
std::size_t lineEndLength(char end, char next) {
  return (next == '\r' || next == '\n') && next != end ? 2 : 1;
}

// The index of the first CR or LF of [data, data + limit), else `limit`. Eight bytes at a time: a
// byte below 14 marks its word (the first mark is exact, later ones may be false), and the marked
// bytes are looked at one by one.
inline std::size_t lineLength(const char* data, std::size_t limit) {
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (; at + 8 <= limit; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + at, sizeof word);
      for (std::uint64_t marks = (word - kOnes * ('\r' + 1)) & ~word & kHighBits; marks;
           marks &= marks - 1) {
        const std::size_t index = at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        if (endsLine(data[index]))
          return index;
      }
    }
  }
  while (at < limit && !endsLine(data[at]))
    ++at;
  return at;
}

// The bytes lineEndsOf16 looks at.
constexpr std::size_t kLineEndWindow = 16;

// A bit for each CR and LF of the 16 bytes at `data`, the first byte's lowest.
inline OdUInt32 lineEndsOf16(const char* data) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  return static_cast<OdUInt32>(_mm_movemask_epi8(ends));
#else
  OdUInt32 ends = 0;
  for (std::size_t i = 0; i < kLineEndWindow; ++i)
    ends |= endsLine(data[i]) ? OdUInt32(1) << i : 0;
  return ends;
#endif
}

// The code of a code line of three columns, the common form ("  0", " 10", "100"); false for
// any other three bytes.
inline bool parseThreeColumnCode(const char* line, int& code) {
  const unsigned last = static_cast<unsigned char>(line[2] - '0');
  const unsigned middle = static_cast<unsigned char>(line[1] - '0');
  const unsigned first = static_cast<unsigned char>(line[0] - '0');
  if (last < 10 && line[0] == ' ' && line[1] == ' ') {
    code = static_cast<int>(last);
    return true;
  }
  if (last < 10 && middle < 10 && (line[0] == ' ' || first < 10)) {
    code = static_cast<int>((first < 10 ? first * 100 : 0) + middle * 10 + last);
    return true;
  }
  return false;
}

// Powers of ten that doubles hold exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double degreesToRadians(double degrees) {
  return degrees * kPi / 180.0;
}

double radiansToDegrees(double radians) {
  return radians / kPi * 180.0;
}

// Replaces every caret that is not the last character, and the character after it, by one
// character: a caret for a space, otherwise the character 64 below it.
template <class Char>
std::size_t caretUnescape(Char* text, std::size_t length) {
  std::size_t out = 0;
  for (std::size_t in = 0; in < length; ++in) {
    if (text[in] == Char('^') && in + 1 < length) {
      const Char next = text[++in];
      text[out++] = next == Char(' ') ? Char('^') : static_cast<Char>(next - 64);
    } else {
      text[out++] = text[in];
    }
  }
  return out;
}

bool needsCaret(unsigned char c) {
  return c <= 31 || c == '^';
}

} // namespace

OdDbAsciiDxfFilerImpl::OdDbAsciiDxfFilerImpl()
    : m_zeroThreshold(oddbDxfZeroThreshold(kDefaultPrecision)) {
  m_lineCopy.reserve(1024);
  m_wide.reserve(1024);
}

OdDbAsciiDxfFilerImplPtr oddbCreateAsciiDxfFiler() {
  return OdRxObjectImpl<OdDbAsciiDxfFilerImpl>::createObject();
}

void OdDbAsciiDxfFilerImpl::setPrecision(int precision) {
  m_precision = std::clamp(precision, 0, 64);
  m_zeroThreshold = oddbDxfZeroThreshold(m_precision);
}

// ---------------------------------------------------------------------------------------------
// Position

OdUInt64 OdDbAsciiDxfFilerImpl::tell() const {
  return m_buffer.holdsBlock() ? m_buffer.heldPosition() : m_buffer.tell(controllerStream());
}

void OdDbAsciiDxfFilerImpl::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  m_pending = false;
  m_resync = false;
  m_buffer.seek(controllerStream(), offset, whence);
}

void OdDbAsciiDxfFilerImpl::restorePoint(OdUInt64& position, OdUInt64& line) {
  if (m_pending) {
    position = m_groupStart;
    line = m_groupStartLine;
    return;
  }
  position = tell();
  line = m_lineCount;
}

// ---------------------------------------------------------------------------------------------
// Lines and groups

std::string_view OdDbAsciiDxfFilerImpl::readLine(std::size_t maxLength) {
  // Most lines lie in the block held, with their end and the byte after it: they are read in
  // place. The view stays valid until the next line is read, which alone fetches a new block.
  if (m_buffer.holdsByte()) {
    const char* data = m_buffer.data();
    const std::size_t available = m_buffer.available();
    const std::size_t scan = std::min(available, maxLength);
    const std::size_t length = lineLength(data, scan);
    if (length < scan && length + 1 < available) {
      m_buffer.advance(length + lineEndLength(data[length], data[length + 1]));
      return std::string_view(data, length);
    }
    if (length == maxLength && length < available) {
      m_buffer.advance(length);
      return std::string_view(data, length);
    }
  }
  return readLineAcrossBlocks(maxLength);
}

std::string_view OdDbAsciiDxfFilerImpl::readLineAcrossBlocks(std::size_t maxLength) {
  if (!hasByte())
    throw OdError(eUnexpectedEndOfFile);
  m_lineCopy.clear();
  while (hasByte()) {
    const char* data = m_buffer.data();
    const std::size_t scan = std::min(m_buffer.available(), maxLength - m_lineCopy.size());
    const std::size_t length = lineLength(data, scan);
    m_lineCopy.append(data, length);
    m_buffer.advance(length);
    if (length < scan) {
      const char end = *m_buffer.data();
      m_buffer.advance(1);
      if (hasByte()) {
        const char next = *m_buffer.data();
        if ((next == '\r' || next == '\n') && next != end)
          m_buffer.advance(1);
      }
      break;
    }
    if (m_lineCopy.size() >= maxLength)
      break;
  }
  return std::string_view(m_lineCopy);
}

bool OdDbAsciiDxfFilerImpl::parseCode(std::string_view line, int& code, bool* wraps) {
  if (wraps)
    *wraps = false;
  if (line.size() == 3 && parseThreeColumnCode(line.data(), code))
    return true;
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at != end && isBlank(*at))
    ++at;
  const char* const first = at;
  OdUInt32 value = 0;
  for (; at != end && static_cast<unsigned char>(*at - '0') < 10 && at - first < 6; ++at)
    value = value * 10 + static_cast<OdUInt32>(*at - '0');
  const std::ptrdiff_t digits = at - first;
  if (digits == 0 || digits > 5)
    return false;
  // Blanks may follow the digits; anything else makes the line no code.
  for (; at != end; ++at) {
    if (!isBlank(*at))
      return false;
  }
  // The ten-thousands digit adds 0, 10000, 20000 or 30000 only; the sum wraps in 16 bits.
  if (wraps)
    *wraps = digits == 5 && (*first >= '4' || value > 32767);
  if (digits == 5 && *first >= '4')
    value -= static_cast<OdUInt32>(*first - '0') * 10000;
  code = static_cast<OdInt16>(static_cast<OdUInt16>(value));
  return true;
}

void OdDbAsciiDxfFilerImpl::reportWrappedCode(std::string_view line, int code) const {
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  if (!host)
    return;
  OdString shown;
  for (const char c : line)
    shown += OdChar(static_cast<unsigned char>(c) < 0x80 ? c : '?');
  OdString message;
  message.format(u"line %llu: group code \"%ls\" out of range: read as %d",
                 static_cast<unsigned long long>(m_lineCount), shown.wideChars(), code);
  host->warning(message);
}

bool OdDbAsciiDxfFilerImpl::opensRecord(int code, std::string_view value) {
  if (code == 0)
    return oddbDxfNamesRecord(value.data(), value.size());
  if (code != 9)
    return false;
  std::size_t at = 0;
  while (at < value.size() && isBlank(value[at]))
    ++at;
  return at < value.size() && value[at] == '$';
}

bool OdDbAsciiDxfFilerImpl::resyncAtRecord() {
  while (hasByte()) {
    const OdUInt64 start = tell();
    const OdUInt64 startLine = m_lineCount;
    m_value = readLine(kCodeLineLength);
    ++m_lineCount;
    int code = 0;
    if (!parseCode(m_value, code) || (code != 0 && code != 9) || !hasByte())
      continue;
    const OdUInt64 valueStart = tell();
    m_value = readLine(kNoLimit);
    ++m_lineCount;
    if (opensRecord(code, m_value)) {
      m_groupStart = start;
      m_groupStartLine = startLine;
      m_code = static_cast<OdInt16>(code);
      return true;
    }
    // The line after a "0" may itself be the code line of a record.
    m_buffer.seek(controllerStream(), static_cast<OdInt64>(valueStart), OdDb::kSeekFromStart);
    m_lineCount = startLine + 1;
  }
  return false;
}

bool OdDbAsciiDxfFilerImpl::resyncAfter(OdUInt64 position) {
  m_resync = false;
  if (m_pending && m_groupStart > position && opensRecord(m_code, m_value))
    return true;
  // From the line after the current group.
  m_pending = false;
  if (!resyncAtRecord())
    return false;
  m_pending = true;
  return true;
}

bool OdDbAsciiDxfFilerImpl::takeRefusedLineAsRecord(const char* name) {
  if (!m_resync || m_invalidCodeLine == 0)
    return false;
  std::string_view line = m_value;
  while (!line.empty() && isBlank(line.front()))
    line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back()))
    line.remove_suffix(1);
  const std::string_view wanted(name);
  if (line.size() != wanted.size() ||
      !std::equal(line.begin(), line.end(), wanted.begin(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? a - 0x20 : a) == (b >= 'a' && b <= 'z' ? b - 0x20 : b);
      }))
    return false;
  m_resync = false;
  m_invalidCodeLine = 0;
  m_code = 0;
  m_value = wanted;
  m_pending = true;
  return true;
}

bool OdDbAsciiDxfFilerImpl::readGroupInBlock(int& code) {
  if (!m_buffer.holdsByte())
    return false;
  // As readLine reads the two lines, when both lie in the block with their ends and the byte
  // after each; anything else (a code line that is no code among it) is left to readLine.
  const char* data = m_buffer.data();
  const std::size_t available = m_buffer.available();
  // Most groups are shorter than 16 bytes: the line ends of their first 16 bytes give both lines.
  OdUInt32 ends = available >= kLineEndWindow ? lineEndsOf16(data) : 0;
  const std::size_t codeLength = ends ? static_cast<std::size_t>(std::countr_zero(ends))
                                      : lineLength(data, std::min(available, kCodeLineLength));
  if (codeLength >= kCodeLineLength || codeLength + 1 >= available)
    return false;
  // A code that wraps is left to readLine, which reports it.
  bool wraps = false;
  if (!(codeLength == 3 && parseThreeColumnCode(data, code)) &&
      (!parseCode(std::string_view(data, codeLength), code, &wraps) || wraps))
    return false;
  const std::size_t valueStart = codeLength + lineEndLength(data[codeLength], data[codeLength + 1]);
  ends = valueStart < kLineEndWindow ? ends >> valueStart : 0;
  std::size_t valueEnd = 0;
  if (ends)
    valueEnd = valueStart + static_cast<std::size_t>(std::countr_zero(ends));
  else if (valueStart < kLineEndWindow && available >= kLineEndWindow)
    valueEnd = kLineEndWindow + lineLength(data + kLineEndWindow, available - kLineEndWindow);
  else
    valueEnd = valueStart + lineLength(data + valueStart, available - valueStart);
  if (valueEnd + 1 >= available)
    return false;
  m_groupStart = m_buffer.heldPosition();
  m_groupStartLine = m_lineCount;
  m_lineCount += 2;
  m_value = std::string_view(data + valueStart, valueEnd - valueStart);
  m_buffer.advance(valueEnd + lineEndLength(data[valueEnd], data[valueEnd + 1]));
  return true;
}

void OdDbAsciiDxfFilerImpl::readGroup() {
  // The common group, in few instructions and no call: a code line of three columns ("  8",
  // " 10", "100") and a value line that end within the first 31 bytes held. What it gives is
  // what readGroupInBlock gives such a group; any other group is left to readOtherGroup.
  constexpr std::size_t kWindow = 2 * kLineEndWindow;
  while (!m_resync && m_buffer.holdsByte()) {
    const std::size_t available = m_buffer.available();
    if (available < kWindow)
      break;
    const char* data = m_buffer.data();
    // A bit for each CR and LF of the window, of its first half first: the value line of most
    // groups ends there with the byte after its end.
    OdUInt32 ends = lineEndsOf16(data);
    int code = 0;
    if ((ends & 0xF) != 0x8 || !parseThreeColumnCode(data, code))
      break;
    // As lineEndLength: a line end followed by the other kind of end is one end of two bytes.
    const std::size_t valueStart = (ends & 0x10) != 0 && data[4] != data[3] ? 5 : 4;
    // No end in [valueStart, 14]: the value's end, or the byte after it, lies in the second half.
    if ((ends >> valueStart & 0x7FF >> (valueStart - 4)) == 0)
      ends |= lineEndsOf16(data + kLineEndWindow) << 16;
    const OdUInt32 valueEnds = ends >> valueStart;
    if (valueEnds == 0)
      break;
    const std::size_t valueEnd = valueStart + static_cast<std::size_t>(std::countr_zero(valueEnds));
    const std::size_t next = valueEnd + 1;
    if (next >= kWindow)
      break;
    m_groupStart = m_buffer.heldPosition();
    m_groupStartLine = m_lineCount;
    m_lineCount += 2;
    m_value = std::string_view(data + valueStart, valueEnd - valueStart);
    m_buffer.advance((ends >> next & 1) != 0 && data[next] != data[valueEnd] ? next + 1 : next);
    if (code == 999)
      continue;
    m_code = static_cast<OdInt16>(code);
    m_pending = true;
    return;
  }
  readOtherGroup();
}

void OdDbAsciiDxfFilerImpl::readOtherGroup() {
  // After a code line that was refused, it is not known whether its value line follows: reading
  // goes on at the next record.
  if (m_resync) {
    m_resync = false;
    if (resyncAtRecord()) {
      m_pending = true;
      return;
    }
  }
  for (;;) {
    int code = 0;
    if (!readGroupInBlock(code)) {
      m_groupStart = tell();
      m_groupStartLine = m_lineCount;
      m_value = readLine(kCodeLineLength);
      ++m_lineCount;
      bool wraps = false;
      if (!parseCode(m_value, code, &wraps)) {
        m_invalidCodeLine = m_lineCount;
        m_resync = true;
        throw OdError(eInvalidGroupCode);
      }
      if (wraps)
        reportWrappedCode(m_value, code);
      m_value = readLine(kNoLimit);
      ++m_lineCount;
    }
    if (code == 999)
      continue;
    m_code = static_cast<OdInt16>(code);
    m_pending = true;
    return;
  }
}

int OdDbAsciiDxfFilerImpl::nextItem() {
  if (!m_pending) {
    readGroup();
    noteGroupRead(m_code);
  }
  m_pending = false;
  return m_code;
}

void OdDbAsciiDxfFilerImpl::pushBackItem() {
  m_pending = true;
}

// ---------------------------------------------------------------------------------------------
// Reading values

bool OdDbAsciiDxfFilerImpl::valueIsPlainText() const {
  // Seven-bit text without carets, NULs or (in code-page text) the backslash of an escape reads
  // as its bytes.
  bool backslash = false;
  for (const char c : m_value) {
    const auto unit = static_cast<unsigned char>(c);
    if (unit == 0 || unit >= 0x80 || unit == '^')
      return false;
    backslash = backslash || unit == '\\';
  }
  return !backslash || textIsUtf8();
}

void OdDbAsciiDxfFilerImpl::readString(OdString& value) {
  // Short texts come again (record, layer and style names): a text read lately is shared. Only
  // texts whose bytes read as themselves in code-page and UTF-8 text alike (no backslash) are
  // kept, so bytes equal to one are such bytes too.
  const std::size_t length = m_value.size();
  OdString* recent = nullptr;
  if (length - 1 < kRecentTextLength) {
    const auto first = static_cast<unsigned char>(m_value[0]);
    const auto last = static_cast<unsigned char>(m_value[length - 1]);
    recent = &m_recentTexts[(length * 7 + first * 3 + last) % kRecentTexts];
    if (static_cast<std::size_t>(recent->length()) == length) {
      const OdChar* units = recent->wideChars();
      std::size_t i = 0;
      while (i < length && units[i] == static_cast<OdChar>(static_cast<unsigned char>(m_value[i])))
        ++i;
      if (i == length) {
        value = *recent;
        return;
      }
    }
  }
  if (valueIsPlainText()) {
    if (length == 0) {
      value.makeEmpty();
      return;
    }
    OdChar* units = value.writableBufferSetLength(static_cast<int>(length));
    bool backslash = false;
    for (std::size_t i = 0; i < length; ++i) {
      units[i] = static_cast<OdChar>(static_cast<unsigned char>(m_value[i]));
      backslash = backslash || units[i] == u'\\';
    }
    if (recent && !backslash)
      *recent = value;
    return;
  }
  decodeText(m_value.data(), m_value.size(), m_wide);
  const std::size_t count = caretUnescape(m_wide.data(), m_wide.size());
  value = OdString(m_wide.data(), static_cast<int>(count));
}

bool OdDbAsciiDxfFilerImpl::valueNamesRecord() {
  // Letters, digits and "_" alone (a record's name as files give it) read as themselves in any
  // text: one pass decides.
  bool letter = false;
  bool named = true;
  for (const char c : m_value) {
    const auto unit = static_cast<unsigned char>(c);
    const bool isLetter = static_cast<unsigned>((unit | 0x20) - 'a') < 26;
    if (!isLetter && static_cast<unsigned>(unit - '0') >= 10 && unit != '_') {
      named = false;
      break;
    }
    letter = letter || isLetter;
  }
  if (named)
    return letter;
  // Plain text is its own code units; other text is decoded first (an escape may be a blank).
  if (valueIsPlainText())
    return oddbDxfNamesRecord(m_value.data(), m_value.size());
  return OdDbCommonDxfFilerImpl::valueNamesRecord();
}

bool OdDbAsciiDxfFilerImpl::valueEquals(const OdString& text) {
  // Plain bytes are their own code units: a plain byte that differs from the text's unit at its
  // place, or the text's end before it, decides. Any other byte is left to the decoded text.
  const OdChar* units = text.wideChars();
  const std::size_t length = static_cast<std::size_t>(text.length());
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight bytes at a time while they are plain.
  if (m_value.size() == length) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= length; i += 8) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_value.data() + i));
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, zero), bytes),
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('^')),
                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
      if (_mm_movemask_epi8(special) & 0xFF)
        break;
      const __m128i wide = _mm_unpacklo_epi8(bytes, zero);
      const __m128i expected = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, expected)) != 0xFFFF)
        return false;
    }
  }
#endif
  for (; i < m_value.size(); ++i) {
    const auto unit = static_cast<unsigned char>(m_value[i]);
    if (unit == 0 || unit >= 0x80 || unit == '^' || unit == '\\')
      return OdDbCommonDxfFilerImpl::valueEquals(text);
    if (i >= length || units[i] != static_cast<OdChar>(unit))
      return false;
  }
  return m_value.size() == length;
}

OdInt64 OdDbAsciiDxfFilerImpl::parseInteger() const {
  const std::string_view line = m_value;
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at]))
    ++at;
  bool negative = false;
  if (at < line.size() && (line[at] == '-' || line[at] == '+'))
    negative = line[at++] == '-';
  OdUInt64 value = 0;
  const std::size_t digits = at;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
    value = value * 10 + static_cast<OdUInt64>(line[at] - '0');
  // A fraction of zeros is taken as the integer it is.
  const std::size_t end = at;
  if (at < line.size() && line[at] == '.') {
    for (++at; at < line.size() && line[at] == '0'; ++at) {
    }
  }
  while (at < line.size() && isBlank(line[at]))
    ++at;
  if (end == digits || at != line.size() || end - digits > 19) {
    reportBadValue(line.data(), line.size(), u"no integer",
                   end == digits ? u"read as 0" : u"read as far as it is one");
    if (end == digits)
      return 0;
  }
  return static_cast<OdInt64>(negative ? ~value + 1 : value);
}

OdInt64 OdDbAsciiDxfFilerImpl::parseInteger(OdInt64 low, OdInt64 high) const {
  const OdInt64 value = parseInteger();
  if (value >= low && value <= high)
    return value;
  reportBadValue(m_value.data(), m_value.size(), u"out of its group's range", u"read as 0");
  return 0;
}

double OdDbAsciiDxfFilerImpl::parseDouble() const {
  // The common form, digits with or without a point after an optional minus and no blanks, in
  // one pass: up to 15 digits make an integer a double holds exactly, which divided by an exact
  // power of ten is rounded once, correctly. Any other form is left to parseOtherDouble.
  const char* next = m_value.data();
  const char* const end = next + m_value.size();
  const bool negative = next != end && *next == '-';
  next += negative ? 1 : 0;
  const char* const firstDigit = next;
  const char* point = nullptr;
  std::uint64_t mantissa = 0;
  for (; next != end; ++next) {
    const unsigned digit = static_cast<unsigned char>(*next - '0');
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
    } else if (*next == '.' && !point) {
      point = next;
    } else {
      break;
    }
  }
  const std::size_t units = static_cast<std::size_t>(next - firstDigit);
  const std::size_t fraction = point ? static_cast<std::size_t>(next - point) - 1 : 0;
  const std::size_t digits = point ? units - 1 : units;
  if (next == end && digits > 0 && digits <= 15) {
    const double value = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
    return negative ? -value : value;
  }
  return parseOtherDouble();
}

double OdDbAsciiDxfFilerImpl::parseOtherDouble() const {
  const std::string_view line = m_value;
  // Digits with or without a point, between blanks and after a sign, are read in place, giving
  // what the general parser gives them: up to 15 digits make an integer a double holds exactly,
  // which divided by an exact power of ten is rounded once, correctly; more digits go to the
  // correctly rounding parser.
  constexpr std::size_t kPlainDigits = 300;
  constexpr std::size_t kExactDigits = 15;
  const char* next = line.data();
  const char* const end = next + line.size();
  while (next != end && isBlank(*next))
    ++next;
  bool negative = false;
  if (next != end && (*next == '-' || *next == '+'))
    negative = *next++ == '-';
  const char* const firstDigit = next;
  // Wraps past 19 digits; used only up to kExactDigits.
  std::uint64_t mantissa = 0;
  const auto digitOf = [](char c) { return static_cast<unsigned char>(c - '0'); };
  for (; next != end && digitOf(*next) < 10; ++next)
    mantissa = mantissa * 10 + digitOf(*next);
  std::size_t digits = static_cast<std::size_t>(next - firstDigit);
  std::size_t fraction = 0;
  if (next != end && *next == '.') {
    const char* const firstFraction = ++next;
    for (; next != end && digitOf(*next) < 10; ++next)
      mantissa = mantissa * 10 + digitOf(*next);
    fraction = static_cast<std::size_t>(next - firstFraction);
    digits += fraction;
  }
  const char* const numberEnd = next;
  while (next != end && isBlank(*next))
    ++next;
  if (digits > 0 && digits <= kExactDigits && next == end) {
    const double value = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
    return negative ? -value : value;
  }
  if (digits > 0 && digits <= kPlainDigits && next == end) {
    double value = 0.0;
    const auto result = std::from_chars(firstDigit, numberEnd, value);
    if (result.ec == std::errc() && result.ptr == numberEnd)
      return negative ? -value : value;
  }
  const std::string text(line);
  const char* parsed = nullptr;
  const double value = odrxStrToD(text.c_str(), &parsed);
  const char* last = text.c_str() + text.size();
  while (parsed && parsed != last && isBlank(*parsed))
    ++parsed;
  if (!parsed || parsed != last)
    reportBadValue(line.data(), line.size(), u"no number", u"read as far as it is one");
  return value;
}

bool OdDbAsciiDxfFilerImpl::readBool() {
  return parseInteger() != 0;
}

OdInt8 OdDbAsciiDxfFilerImpl::readInt8() {
  return static_cast<OdInt8>(parseInteger(-0x80, 0xFF));
}

OdUInt8 OdDbAsciiDxfFilerImpl::readUInt8() {
  return static_cast<OdUInt8>(parseInteger(-0x80, 0xFF));
}

OdInt16 OdDbAsciiDxfFilerImpl::readInt16() {
  return static_cast<OdInt16>(parseInteger(-0x8000, 0xFFFF));
}

OdUInt16 OdDbAsciiDxfFilerImpl::readUInt16() {
  return static_cast<OdUInt16>(parseInteger(-0x8000, 0xFFFF));
}

OdInt32 OdDbAsciiDxfFilerImpl::readInt32() {
  return static_cast<OdInt32>(parseInteger(-0x80000000LL, 0xFFFFFFFFLL));
}

OdUInt32 OdDbAsciiDxfFilerImpl::readUInt32() {
  return static_cast<OdUInt32>(parseInteger(-0x80000000LL, 0xFFFFFFFFLL));
}

OdInt64 OdDbAsciiDxfFilerImpl::readInt64() {
  return parseInteger();
}

OdUInt64 OdDbAsciiDxfFilerImpl::readUInt64() {
  return static_cast<OdUInt64>(parseInteger());
}

double OdDbAsciiDxfFilerImpl::readDouble() {
  const double value = parseDouble();
  return oddbDxfCodeValueType(m_code) == OdDxfValueKind::Angle ? degreesToRadians(value) : value;
}

double OdDbAsciiDxfFilerImpl::readAngle() {
  double degrees = parseDouble();
  if (dwgVersion() <= OdDb::kAC1009 && std::isfinite(degrees))
    degrees -= 360.0 * std::floor(degrees / 360.0);
  return degreesToRadians(degrees);
}

OdDbHandle OdDbAsciiDxfFilerImpl::readHandle() {
  return checkedHandle(m_value.data(), m_value.data() + m_value.size(), /*leadingBlanks=*/true);
}

OdDbHandle OdDbAsciiDxfFilerImpl::readObjectHandle() {
  return checkedHandle(m_value.data(), m_value.data() + m_value.size(), false);
}

bool OdDbAsciiDxfFilerImpl::readHandleIfValid(OdDbHandle& handle) {
  bool valid = false;
  handle = checkedHandle(m_value.data(), m_value.data() + m_value.size(), true, &valid);
  return valid;
}

OdString OdDbAsciiDxfFilerImpl::placeOf(OdUInt64 mark) const {
  OdString place;
  place.format(u"line %llu", static_cast<unsigned long long>(mark));
  return place;
}

int OdDbAsciiDxfFilerImpl::readFollowingCoordinates(int code, double* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (nextItem() != code + 10 * (i + 1)) {
      pushBackItem();
      return i;
    }
    values[i] = parseDouble();
  }
  return count;
}

void OdDbAsciiDxfFilerImpl::readPoint2d(OdGePoint2d& value) {
  double c[3] = {parseDouble(), 0.0, 0.0};
  // A z coordinate after a 2D point is dropped.
  readFollowingCoordinates(m_code, c + 1, 2);
  value.set(c[0], c[1]);
}

void OdDbAsciiDxfFilerImpl::readVector2d(OdGeVector2d& value) {
  double c[2] = {parseDouble(), 0.0};
  readFollowingCoordinates(m_code, c + 1, 1);
  value.set(c[0], c[1]);
}

void OdDbAsciiDxfFilerImpl::readPoint3d(OdGePoint3d& value) {
  const int code = m_code;
  double c[3] = {parseDouble(), 0.0, 0.0};
  // Extended-data points of old files repeat their y and z.
  if (readFollowingCoordinates(code, c + 1, 2) == 2 && code + 10 > 1000 &&
      dwgVersion() <= OdDb::kAC1009)
    readFollowingCoordinates(code, c + 1, 2);
  value.set(c[0], c[1], c[2]);
}

void OdDbAsciiDxfFilerImpl::readVector3d(OdGeVector3d& value) {
  double c[3] = {parseDouble(), 0.0, 0.0};
  readFollowingCoordinates(m_code, c + 1, 2);
  value.set(c[0], c[1], c[2]);
}

void OdDbAsciiDxfFilerImpl::readScale3d(OdGeScale3d& value) {
  double c[3] = {parseDouble(), 1.0, 1.0};
  readFollowingCoordinates(m_code, c + 1, 2);
  value = OdGeScale3d(c[0], c[1], c[2]);
}

void OdDbAsciiDxfFilerImpl::readBinaryChunk(OdBinaryData& buffer) {
  const std::size_t digits = m_value.size();
  buffer.resize(static_cast<OdUInt32>((digits + 1) / 2));
  if (digits == 0)
    return;
  OdUInt8* out = buffer.asArrayPtr();
  const auto digitValue = [](char c) {
    const OdInt32 value = oddbHexDigitValue(static_cast<unsigned char>(c));
    return static_cast<OdUInt8>(value < 0 ? 0 : value);
  };
  std::size_t at = 0;
  if (digits % 2 != 0)
    *out++ = digitValue(m_value[at++]);
  for (; at < digits; at += 2)
    *out++ = static_cast<OdUInt8>(digitValue(m_value[at]) << 4 | digitValue(m_value[at + 1]));
}

// ---------------------------------------------------------------------------------------------
// Writing

void OdDbAsciiDxfFilerImpl::putText(const char* text, std::size_t length) {
  // Writing leaves the read buffer behind.
  m_buffer.invalidate();
  if (length)
    controllerStream()->putBytes(text, static_cast<OdUInt32>(length));
}

void OdDbAsciiDxfFilerImpl::putCodeLine(int groupCode) {
  char line[32];
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, groupCode);
  const std::size_t count = static_cast<std::size_t>(result.ptr - digits);
  std::size_t at = 0;
  for (std::size_t pad = count; pad < 3; ++pad)
    line[at++] = ' ';
  std::memcpy(line + at, digits, count);
  at += count;
  line[at++] = '\r';
  line[at++] = '\n';
  putText(line, at);
}

namespace {

// The value right-aligned in `width` columns and CR LF.
template <class T>
std::size_t formatInteger(char* line, T value, std::size_t width) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t count = static_cast<std::size_t>(result.ptr - digits);
  std::size_t at = 0;
  for (std::size_t pad = count; pad < width; ++pad)
    line[at++] = ' ';
  std::memcpy(line + at, digits, count);
  at += count;
  line[at++] = '\r';
  line[at++] = '\n';
  return at;
}

} // namespace

void OdDbAsciiDxfFilerImpl::writeBool(int groupCode, bool value) {
  writeInt16(groupCode, value ? 1 : 0);
}

void OdDbAsciiDxfFilerImpl::writeInt8(int groupCode, OdInt8 value) {
  writeInt16(groupCode, value);
}

void OdDbAsciiDxfFilerImpl::writeUInt8(int groupCode, OdUInt8 value) {
  writeUInt16(groupCode, value);
}

void OdDbAsciiDxfFilerImpl::writeInt16(int groupCode, OdInt16 value) {
  putCodeLine(groupCode);
  char line[48];
  putText(line, formatInteger(line, static_cast<int>(value), 6));
}

void OdDbAsciiDxfFilerImpl::writeUInt16(int groupCode, OdUInt16 value) {
  putCodeLine(groupCode);
  char line[48];
  putText(line, formatInteger(line, static_cast<unsigned>(value), 6));
}

void OdDbAsciiDxfFilerImpl::writeInt32(int groupCode, OdInt32 value) {
  putCodeLine(groupCode);
  char line[48];
  putText(line, formatInteger(line, value, 9));
}

void OdDbAsciiDxfFilerImpl::writeUInt32(int groupCode, OdUInt32 value) {
  // Unsigned values are written as their signed 32 bits.
  writeInt32(groupCode, static_cast<OdInt32>(value));
}

void OdDbAsciiDxfFilerImpl::writeInt64(int groupCode, OdInt64 value) {
  putCodeLine(groupCode);
  char line[48];
  putText(line, formatInteger(line, static_cast<long long>(value), 18));
}

void OdDbAsciiDxfFilerImpl::writeUInt64(int groupCode, OdUInt64 value) {
  writeInt64(groupCode, static_cast<OdInt64>(value));
}

void OdDbAsciiDxfFilerImpl::writeHandle(int groupCode, const OdDbHandle& value) {
  noteWrittenGroup(groupCode, OdUInt64(value));
  putCodeLine(groupCode);
  char line[32];
  const auto result =
      std::to_chars(line, line + sizeof line - 2, static_cast<unsigned long long>(value), 16);
  char* end = result.ptr;
  for (char* at = line; at != end; ++at) {
    if (*at >= 'a' && *at <= 'f')
      *at = static_cast<char>(*at - 'a' + 'A');
  }
  *end++ = '\r';
  *end++ = '\n';
  putText(line, static_cast<std::size_t>(end - line));
}

int OdDbAsciiDxfFilerImpl::effectivePrecision(int precision) const {
  return precision == kDfltPrec ? m_precision : std::max(precision, 0);
}

void OdDbAsciiDxfFilerImpl::putRealLine(double value, int precision) {
  char line[kOdDxfRealTextSize + 2];
  std::size_t length = oddbDxfFormatPreciseReal(line, value, effectivePrecision(precision));
  line[length++] = '\r';
  line[length++] = '\n';
  putText(line, length);
}

void OdDbAsciiDxfFilerImpl::putFullRealLine(double value) {
  char line[kOdDxfRealTextSize + 2];
  std::size_t length = oddbDxfFormatFullReal(line, value);
  line[length++] = '\r';
  line[length++] = '\n';
  putText(line, length);
}

void OdDbAsciiDxfFilerImpl::writeDouble(int groupCode, double value, int precision) {
  if (oddbDxfCodeValueType(groupCode) == OdDxfValueKind::Angle)
    value = radiansToDegrees(value);
  putCodeLine(groupCode);
  putRealLine(value, precision);
}

void OdDbAsciiDxfFilerImpl::writeAngle(int groupCode, double value, int precision) {
  putCodeLine(groupCode);
  putRealLine(radiansToDegrees(value), precision);
}

void OdDbAsciiDxfFilerImpl::writePoint2d(int groupCode, const OdGePoint2d& value, int precision) {
  putCodeLine(groupCode);
  putRealLine(value.x, precision);
  putCodeLine(groupCode + 10);
  putRealLine(value.y, precision);
}

void OdDbAsciiDxfFilerImpl::writePoint3d(int groupCode, const OdGePoint3d& value, int precision) {
  const double coordinates[3] = {value.x, value.y, value.z};
  for (int i = 0; i < 3; ++i) {
    putCodeLine(groupCode + 10 * i);
    putRealLine(coordinates[i], precision);
  }
  // Extended-data points of old files repeat their y and z.
  if (groupCode > 1000 && dwgVersion() <= OdDb::kAC1009) {
    for (int i = 1; i < 3; ++i) {
      putCodeLine(groupCode + 10 * i);
      putRealLine(coordinates[i], precision);
    }
  }
}

void OdDbAsciiDxfFilerImpl::writeScale3d(int groupCode, const OdGeScale3d& value, int precision) {
  const double factors[3] = {value.sx, value.sy, value.sz};
  for (int i = 0; i < 3; ++i) {
    putCodeLine(groupCode + 10 * i);
    putRealLine(factors[i], precision);
  }
}

void OdDbAsciiDxfFilerImpl::writeVector2d(int groupCode, const OdGeVector2d& value, int) {
  putCodeLine(groupCode);
  putFullRealLine(value.x);
  putCodeLine(groupCode + 10);
  putFullRealLine(value.y);
}

void OdDbAsciiDxfFilerImpl::writeVector3d(int groupCode, const OdGeVector3d& value, int) {
  const double coordinates[3] = {value.x, value.y, value.z};
  for (int i = 0; i < 3; ++i) {
    putCodeLine(groupCode + 10 * i);
    putFullRealLine(coordinates[i]);
  }
}

void OdDbAsciiDxfFilerImpl::writeBinaryChunk(int groupCode, const OdUInt8* buffer,
                                             OdUInt32 numBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char line[kBytesPerChunkLine * 2 + 2];
  OdUInt32 done = 0;
  do {
    const OdUInt32 count = std::min(kBytesPerChunkLine, numBytes - done);
    std::size_t at = 0;
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdUInt8 byte = buffer[done + i];
      line[at++] = kHex[byte >> 4];
      line[at++] = kHex[byte & 0xF];
    }
    line[at++] = '\r';
    line[at++] = '\n';
    putCodeLine(groupCode);
    putText(line, at);
    done += count;
  } while (done < numBytes);
}

const std::string& OdDbAsciiDxfFilerImpl::caretEscaped(const char* text, std::size_t length,
                                                       OdInt32 codePage, bool walkByCharacter) {
  m_scratch.clear();
  m_scratch.reserve(length * 2);
  const auto id = static_cast<OdCodePageIndex>(codePage);
  const bool doubleByte = walkByCharacter && odrxIsDoubleByteCodePage(id);
  for (std::size_t at = 0; at < length;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (walkByCharacter) {
      // A lead byte and its trail byte, and a whole escape, are one character.
      std::size_t character = 1;
      if (doubleByte && at + 1 < length && odrxIsLeadByte(byte, id))
        character = 2;
      else if (byte == '\\' && odrxIsUnicodeEscape(text + at, length - at))
        character = 7;
      else if (byte == '\\' && odrxIsCodeEscape(text + at, length - at))
        character = 8;
      if (character > 1) {
        m_scratch.append(text + at, character);
        at += character;
        continue;
      }
    }
    if (byte == '^') {
      m_scratch += "^ ";
    } else if (byte <= 31) {
      m_scratch += '^';
      m_scratch += static_cast<char>(byte + 64);
    } else {
      m_scratch += static_cast<char>(byte);
    }
    ++at;
  }
  return m_scratch;
}

void OdDbAsciiDxfFilerImpl::writeString(int groupCode, const OdString& value) {
  noteWrittenGroup(groupCode);
  // Narrow text ends at a NUL (UTF-8 keeps it).
  if (!textIsUtf8() && oddbHoldsNul(value))
    noteTextCut();
  OdAnsiCharArray narrow;
  encodeText(value, narrow);
  const std::size_t length = narrow.isEmpty() ? 0 : narrow.length() - 1;
  writeNarrowText(groupCode, narrow.begin(), length, textIsUtf8() ? 0 : textCodePage());
}

void OdDbAsciiDxfFilerImpl::writeNarrowText(int groupCode, const char* text, std::size_t length,
                                            OdInt32 codePage) {
  putCodeLine(groupCode);
  bool escape = false;
  bool backslash = false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    escape = escape || needsCaret(byte);
    backslash = backslash || byte == '\\';
  }
  if (escape) {
    const bool walkByCharacter =
        backslash || odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(codePage));
    const std::string& escaped = caretEscaped(text, length, codePage, walkByCharacter);
    putText(escaped.data(), escaped.size());
  } else {
    putText(text, length);
  }
  putText("\r\n", 2);
}

void OdDbAsciiDxfFilerImpl::writeNarrowString(int groupCode, const OdAnsiString& value) {
  const OdInt32 codePage = textIsUtf8() ? 0 : textCodePage();
  writeNarrowText(groupCode, value.chars(), static_cast<std::size_t>(value.length()), codePage);
}

void OdDbAsciiDxfFilerImpl::readNarrowString(OdAnsiString& value) {
  const bool sevenBit = std::all_of(m_value.begin(), m_value.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!textIsUtf8() || sevenBit) {
    std::string bytes(m_value);
    bytes.resize(caretUnescape(bytes.data(), bytes.size()));
    value = OdAnsiString(bytes.c_str(), static_cast<int>(bytes.size()));
    return;
  }
  OdWideCharArray wide;
  odrxUtf8ToWide(m_value.data(), static_cast<OdInt32>(m_value.size()), wide);
  const std::size_t count =
      caretUnescape(wide.asArrayPtr(), wide.isEmpty() ? 0 : wide.length() - 1);
  OdAnsiCharArray narrow;
  odrxWideToNarrow(CP_CNT, wide.begin(), static_cast<OdInt32>(count), narrow);
  value =
      OdAnsiString(narrow.begin(), static_cast<int>(narrow.isEmpty() ? 0 : narrow.length() - 1));
}
