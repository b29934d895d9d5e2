/*
 * Stores a plot style table as a fixed header, three 32-bit words and a zlib stream of plain text,
 * and loads it again. Writing builds the whole text, compresses it and then goes back to fill in
 * the words, whose values are known only after compression. Reading checks the lengths, the
 * checksum and the inflated size before parseText walks the lines with one forward cursor, so the
 * sections must come in the order in which tableText writes them. Short or implausible input gives
 * a null table, while bytes that fail a checksum or do not inflate throw.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleFile.h"

#include "display/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormat.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kColorDependentHeader[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
constexpr char kNamedHeader[] = "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
// Header bytes in the stream, without the terminating zero of the literals; hence the + 1 in the
// checks below.
constexpr OdUInt32 kHeaderSize = 48;
static_assert(sizeof(kColorDependentHeader) == kHeaderSize + 1);
static_assert(sizeof(kNamedHeader) == kHeaderSize + 1);
// The header, then checksum, text length and compressed length.
constexpr OdUInt32 kBodyOffset = kHeaderSize + 12;
// A deflate stream expands at most 1032 times; a longer text cannot be in the bytes.
constexpr OdUInt64 kMaxExpansion = 1032;
// Upper limit on the text length a stream may claim, tested before a buffer of that size is
// allocated.
constexpr OdUInt64 kMaxTextLength = 64u * 1024u * 1024u;
// Positions 0 to 254 of the aci_table section; lines with other numbers are skipped on reading.
constexpr int kAciNames = 255;

// --- writing ---

template <class... A>
void appendFormatted(std::string& text, const char* fmt, const A&... values) {
  std::string line;
  odFormatNarrow(line, fmt, odFormatArgs(values...));
  text += line;
}

// The reader compares with TRUE exactly, so another spelling would load as false.
const char* boolText(bool value) {
  return value ? "TRUE" : "FALSE";
}

// Whole numbers fixed with one decimal ("2.0"), others with six significant digits ("0.25").
std::string lineweightText(double value) {
  std::string text;
  // Infinity equals its own floor, so it takes the finite test to send it to the %g branch.
  if (std::isfinite(value) && value == std::floor(value))
    odFormatNarrow(text, "%.1f", odFormatArgs(value));
  else
    odFormatNarrow(text, "%g", odFormatArgs(value));
  return text;
}

// The colour as 0xC3RRGGBB read as a signed number; an index colour gives the RGB of its palette
// entry.
OdInt32 colorValue(const OdCmPackedColor& color) {
  // For an index colour only the low byte counts, as the palette position. A colour of FF0000
  // becomes 0xC3FF0000, written as -1006698496; applyColor masks the top byte off again.
  OdUInt32 rgb = color.color() & 0xFFFFFFu;
  if (color.colorMethod() == OdCmPackedColor::kByACI) {
    const OdCmRgb& entry = odcmAciPalette()[color.color() & 0xFFu];
    rgb = (OdUInt32(entry.red) << 16) | (OdUInt32(entry.green) << 8) | entry.blue;
  }
  return static_cast<OdInt32>(0xC3000000u | rgb);
}

// Writes one numbered block; the style must not be null. The two blanks before each key are part
// of what applyStyleLine compares, and the blank before the closing brace keeps parseText from
// taking it for the end of the whole section.
void appendStyle(std::string& text, int position, const OdPsPlotStyle* style) {
  OdPsPlotStyleValues values;
  style->getValues(values);
  const OdInt32 color = colorValue(values.m_color);
  appendFormatted(text, " %d{\n  name=%c%s\n", position, '"', style->name().ansiChars());
  appendFormatted(text, "  localized_name=%c%s\n", '"', style->localizedName().ansiChars());
  appendFormatted(text, "  description=%c%s\n", '"', style->description().ansiChars());
  appendFormatted(text, "  color=%d\n", color);
  appendFormatted(text, "  mode_color=%ld\n", color);
  // Has to follow both colour lines: on reading, a colour sets or clears the kUseStyleColor bit,
  // and this line then replaces the whole field with the stored value.
  appendFormatted(text, "  color_policy=%d\n", int(values.m_colorPolicy));
  appendFormatted(text, "  physical_pen_number=%d\n", int(values.m_physicalPenNumber));
  appendFormatted(text, "  virtual_pen_number=%d\n", int(values.m_virtualPenNumber));
  appendFormatted(text, "  screen=%d\n", int(values.m_screening));
  std::string size;
  odFormatNarrow(size, "%.1f", odFormatArgs(values.m_linePatternSize));
  appendFormatted(text, "  linepattern_size=%s\n", size.c_str());
  appendFormatted(text, "  linetype=%d\n", int(values.m_linetype));
  appendFormatted(text, "  adaptive_linetype=%s\n", boolText(values.m_adaptiveLinetype));
  std::string lineweight;
  odFormatNarrow(lineweight, "%g", odFormatArgs(values.m_lineweight));
  appendFormatted(text, "  lineweight=%s\n", lineweight.c_str());
  appendFormatted(text, "  fill_style=%d\n", int(values.m_fillStyle));
  appendFormatted(text, "  end_style=%d\n", int(values.m_endStyle));
  appendFormatted(text, "  join_style=%d\n", int(values.m_joinStyle));
  text += " }\n";
}

std::string tableText(const OdPsPlotStyleTable* table) {
  std::string text;
  appendFormatted(text, "description=%c%s\n", '"', table->description().ansiChars());
  appendFormatted(text, "aci_table_available=%s\n", boolText(table->isColorDependent()));
  std::string scale;
  odFormatNarrow(scale, "%.1f", odFormatArgs(table->scaleFactor()));
  appendFormatted(text, "scale_factor=%s\n", scale.c_str());
  appendFormatted(text, "apply_factor=%s\n", boolText(table->isApplyScaleFactor()));
  appendFormatted(text, "custom_lineweight_display_units=%s\n",
                  table->isDisplayInches() ? "1" : "0");
  // One pass: the colour lines go into the text, the style blocks behind them.
  const bool colorDependent = table->isColorDependent();
  if (colorDependent)
    text += "aci_table{\n";
  std::string styles = "plot_style{\n";
  const OdPsPlotStyleArray ordered = table->orderedStyles();
  for (OdUInt32 i = 0; i < ordered.length(); ++i) {
    const OdPsPlotStyle* style = ordered[i].get();
    if (colorDependent)
      appendFormatted(text, " %d=%c%s\n", int(i), '"', style->name().ansiChars());
    appendStyle(styles, int(i), style);
  }
  if (colorDependent)
    text += "}\n";
  text += styles;
  text += "}\n";
  text += "custom_lineweight_table{\n";
  for (OdUInt32 i = 0; i < table->lineweightCount(); ++i)
    appendFormatted(text, "  %d=%s\n", int(i), lineweightText(table->lineweightAt(i)).c_str());
  text += "}\n";
  return text;
}

// Least significant byte first, whatever the machine: 0x00000102 is stored as 02 01 00 00, the
// order uint32At expects.
void putUInt32(std::array<OdUInt8, 12>& bytes, std::size_t offset, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<OdUInt8>(value >> (8 * i));
}

// --- reading ---

OdUInt32 uint32At(const OdUInt8* bytes) {
  // Each byte is widened to unsigned before its shift; as a signed int, a top byte of 0x80 or more
  // would not fit after 24 places.
  return OdUInt32(bytes[0]) | (OdUInt32(bytes[1]) << 8) | (OdUInt32(bytes[2]) << 16) |
         (OdUInt32(bytes[3]) << 24);
}

// A table whose bytes fail a check: OdError 81 naming the file (nothing is read from it).
[[noreturn]] void throwDamaged(OdStreamBuf* stream) {
  OdString name;
  try {
    name = stream->fileName();
  } catch (const OdError&) {
    // A stream that is no file: the error names none.
  }
  throw OdError_FileException(eCRCDoesNotMatch, name);
}

// Inflates the whole zlib stream into exactly `textLength` bytes; nothing when the stream ends
// early, runs long, or fails its own Adler-32 of the text.
std::optional<std::string> inflateText(std::vector<OdUInt8>& compressed, OdUInt32 textLength) {
  // The buffer has exactly the claimed length, so a stream that holds more text runs out of room
  // and fails instead of growing it.
  std::string text(textLength, '\0');
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return std::nullopt;
  zs.next_in = compressed.data();
  zs.avail_in = static_cast<uInt>(compressed.size());
  zs.next_out = reinterpret_cast<Bytef*>(text.data());
  zs.avail_out = textLength;
  int status = Z_OK;
  // Input and output are handed over whole, so inflate either reaches Z_STREAM_END or reports an
  // error such as Z_BUF_ERROR when one side runs out; both leave the loop.
  while (status == Z_OK)
    status = inflate(&zs, Z_FINISH);
  const uLong produced = zs.total_out;
  // Called before the results are judged, so that zlib's state is freed on the failing paths too.
  const int end = inflateEnd(&zs);
  // A stream that is shorter than claimed still ends with Z_STREAM_END; only the count of bytes
  // produced reveals it.
  if (status != Z_STREAM_END || end != Z_OK || produced != textLength)
    return std::nullopt;
  // The text ends at its first zero byte, as the format's readers take it.
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
    text.resize(zero);
  return text;
}

// substr stops at the end of the line, so a line shorter than the prefix simply compares unequal.
bool startsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// This test also ends the runs of key lines in parseText: section openings and closing braces hold
// no equals sign.
bool hasEquals(std::string_view line) {
  return line.find('=') != std::string_view::npos;
}

// Leading blanks stay in the key. Without an equals sign the whole line is the key.
std::string_view keyOf(std::string_view line) {
  return line.substr(0, line.find('='));
}

// After "=", without one opening double quote.
std::string_view valueOf(std::string_view line) {
  // Splits at the first equals sign only, so name="A=B gives A=B. Without one, npos + 1 wraps to 0
  // and the whole line is returned.
  std::string_view value = line.substr(line.find('=') + 1);
  if (!value.empty() && value.front() == '"')
    value.remove_prefix(1);
  return value;
}

bool isBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// A decimal integer after white space with an optional sign, as "%d" reads it, clamped to the
// 32-bit range; nothing when no digit follows.
std::optional<OdInt32> parseInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at]))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  if (at >= text.size() || text[at] < '0' || text[at] > '9')
    return std::nullopt;
  // One more than the largest 32-bit value, so that the magnitude of -2147483648 still counts as
  // within the limit.
  constexpr OdInt64 kLimit = OdInt64(std::numeric_limits<OdInt32>::max()) + 1;
  OdInt64 value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Past the limit further digits are consumed but not added, which keeps the 64-bit value from
    // overflowing however long the number is. For -99999999999 it stops at 9999999999, and the
    // clamp below returns the 32-bit minimum.
    if (value <= kLimit)
      value = value * 10 + (text[at] - '0');
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<OdInt32>::max())
    value = std::numeric_limits<OdInt32>::max();
  if (value < std::numeric_limits<OdInt32>::min())
    value = std::numeric_limits<OdInt32>::min();
  return static_cast<OdInt32>(value);
}

// Saturates instead of wrapping: 40000 becomes 32767, not a negative number.
OdInt16 clampInt16(OdInt32 value) {
  if (value > std::numeric_limits<OdInt16>::max())
    return std::numeric_limits<OdInt16>::max();
  if (value < std::numeric_limits<OdInt16>::min())
    return std::numeric_limits<OdInt16>::min();
  return static_cast<OdInt16>(value);
}

// After spaces and tabs, as strtod reads it, whatever the process locale.
double parseDouble(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  // The view ends inside a larger text without a terminating zero, so the number is copied to get
  // one.
  const std::string number(text.substr(at));
  return odrxStrToD(number.c_str());
}

OdString narrowToString(std::string_view text) {
  return OdString(OdAnsiString(text.data(), static_cast<int>(text.size())));
}

// True colour of the RGB; white leaves the style's colour to the object, any other colour replaces
// it, and a colour of the index palette is kept as that index.
void applyColor(OdPsPlotStyleValues& values, OdInt32 value) {
  // The top byte of the stored number is ignored; the colour method is set afresh below.
  const auto rgb = static_cast<OdUInt32>(value) & 0xFFFFFFu;
  const auto red = static_cast<OdUInt8>(rgb >> 16);
  const auto green = static_cast<OdUInt8>(rgb >> 8);
  const auto blue = static_cast<OdUInt8>(rgb);
  values.m_color = OdCmPackedColor(0xC2000000u | rgb);
  // White returns before the palette lookup, so m_color stays a true colour here.
  if (rgb == 0xFFFFFFu) {
    values.m_colorPolicy &= ~OdPsPlotStyleValues::kUseStyleColor;
    return;
  }
  values.m_colorPolicy |= OdPsPlotStyleValues::kUseStyleColor;
  // The nearest entry is only a candidate: the index is kept if all three components match,
  // otherwise the true colour stays and no shade is changed.
  const OdUInt8 index = OdCmPackedColor::nearestColorIndex(red, green, blue);
  const OdCmRgb& entry = odcmAciPalette()[index];
  if (entry.red == red && entry.green == green && entry.blue == blue)
    values.m_color = OdCmPackedColor(0xC3000000u | index);
}

// Names and description go straight to the style, while the other settings gather in values until
// parseText hands them over at the end of the block. Unknown keys are ignored, and when a key is
// repeated the last usable line counts.
void applyStyleLine(OdPsPlotStyle* style, OdPsPlotStyleValues& values, std::string_view line) {
  const std::string_view key = keyOf(line);
  const std::string_view value = valueOf(line);
  struct IntKey {
    std::string_view key;
    OdInt16 OdPsPlotStyleValues::*field;
  };
  // Maps each key to its 16-bit field, so another setting of this kind needs only a row here and a
  // line in appendStyle.
  static constexpr IntKey kIntKeys[] = {
      {"  color_policy", &OdPsPlotStyleValues::m_colorPolicy},
      {"  physical_pen_number", &OdPsPlotStyleValues::m_physicalPenNumber},
      {"  virtual_pen_number", &OdPsPlotStyleValues::m_virtualPenNumber},
      {"  screen", &OdPsPlotStyleValues::m_screening},
      {"  linetype", &OdPsPlotStyleValues::m_linetype},
      {"  fill_style", &OdPsPlotStyleValues::m_fillStyle},
      {"  end_style", &OdPsPlotStyleValues::m_endStyle},
      {"  join_style", &OdPsPlotStyleValues::m_joinStyle},
  };
  if (key == "  name") {
    style->setName(narrowToString(value));
  } else if (key == "  localized_name") {
    style->setLocalizedName(narrowToString(value));
  } else if (key == "  description") {
    style->setDescription(narrowToString(value));
  } else if (key == "  color" || key == "  mode_color") {
    // A value without a number leaves the field as it was. Both keys set the same colour, so the
    // later line decides.
    if (const auto number = parseInt(value))
      applyColor(values, *number);
  } else if (key == "  linepattern_size") {
    values.m_linePatternSize = parseDouble(value);
  } else if (key == "  adaptive_linetype") {
    values.m_adaptiveLinetype = value == "TRUE";
  } else if (key == "  lineweight") {
    if (const auto number = parseInt(value))
      values.m_lineweight = *number;
  } else {
    for (const IntKey& row : kIntKeys) {
      if (key != row.key)
        continue;
      if (const auto number = parseInt(value))
        values.*row.field = clampInt16(*number);
      break;
    }
  }
}

void readHeaderLine(OdPsPlotStyleTable* table, std::string_view line) {
  const std::string_view key = keyOf(line);
  const std::string_view value = valueOf(line);
  if (key == "description")
    table->setDescription(narrowToString(value));
  else if (key == "aci_table_available")
    table->setColorDependent(value == "TRUE");
  else if (key == "scale_factor")
    table->setScaleFactor(parseDouble(value));
  else if (key == "apply_factor")
    table->setApplyScaleFactor(value == "TRUE");
  else if (key == "custom_lineweight_display_units")
    table->setDisplayInches(value == "1");
}

OdPsPlotStyleTablePtr parseText(const std::string& text) {
  // These are views into text, which has to stay alive and unchanged while the lines are in use.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // A last line without a line break is still kept, whereas a break at the very end adds no
    // empty line.
    if (end == std::string::npos) {
      lines.push_back(std::string_view(text).substr(start));
      break;
    }
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTableImpl::createObject();
  std::size_t at = 0;
  const std::size_t count = lines.size();
  // Stops at the first line without an equals sign, normally the opening of the next section.
  for (; at < count && hasEquals(lines[at]); ++at)
    readHeaderLine(table.get(), lines[at]);

  OdArray<OdString> aciNames;
  if (at < count && lines[at] == "aci_table{") {
    // Sized up front so that lines may come in any order; positions with no line keep a default
    // string. Without this section the list stays empty.
    aciNames.resize(kAciNames);
    for (++at; at < count && hasEquals(lines[at]); ++at) {
      const auto index = parseInt(keyOf(lines[at]));
      if (index && *index >= 0 && *index < kAciNames)
        aciNames[static_cast<OdUInt32>(*index)] = narrowToString(valueOf(lines[at]));
    }
    if (at < count && startsWith(lines[at], "}"))
      ++at;
  }

  if (at < count && startsWith(lines[at], "plot_style{")) {
    ++at;
    // One empty line after the opening is tolerated; without this step it would be taken for the
    // opening of a style.
    if (at < count && lines[at].empty())
      ++at;
    while (at < count && !startsWith(lines[at], "}")) {
      // The line that opens the style; its number is not read.
      const OdPsPlotStylePtr style = OdPsPlotStyleImpl::createObject();
      OdPsPlotStyleValues values;
      for (++at; at < count && hasEquals(lines[at]); ++at)
        applyStyleLine(style.get(), values, lines[at]);
      style->setValues(values);
      table->addPlotStyle(style.get());
      if (at < count)
        ++at;
    }
    if (at < count)
      ++at;
  }

  // A style called Normal marks a table of named styles. That overrides the aci_table_available
  // line and drops the names read from aci_table, so this has to wait until all blocks are in.
  if (!table->findPlotStyle(OdString(u"Normal")).isNull()) {
    aciNames.clear();
    table->setColorDependent(false);
  }
  table->orderStylesByNames(aciNames);

  // The section's opening line has no equals sign and is passed over like other such lines, so its
  // name is not compared. An empty line or a closing brace ends the section.
  for (; at < count && !lines[at].empty() && !startsWith(lines[at], "}"); ++at) {
    if (!hasEquals(lines[at]))
      continue;
    const auto index = parseInt(keyOf(lines[at]));
    // Only existing entries are replaced; a number at or above lineweightCount does not enlarge
    // the table.
    if (index && *index >= 0 && OdUInt32(*index) < table->lineweightCount())
      table->setLineweightAt(parseDouble(valueOf(lines[at])), OdUInt32(*index));
  }
  return table;
}

} // namespace

void odpsWritePlotStyleTable(OdStreamBuf* stream, const OdPsPlotStyleTable* table) {
  if (!stream || !table)
    throw OdError(eInvalidInput);
  // Remembered because the table need not begin at offset 0; the words are later placed relative
  // to it.
  const OdUInt64 start = stream->tell();
  stream->putBytes(table->isColorDependent() ? kColorDependentHeader : kNamedHeader, kHeaderSize);
  // Twelve zero bytes hold the place of the words until the checksum and lengths are known.
  std::array<OdUInt8, 12> lengths{};
  stream->putBytes(lengths.data(), OdUInt32(lengths.size()));

  const std::string text = tableText(table);
  // Half the range leaves room for the reserve added below: 2147483647 + 214748364 + 12 still fits
  // in 32 bits, as do the narrowing casts further down.
  if (text.size() > std::numeric_limits<uInt>::max() / 2)
    throw OdError(eOutOfMemory);
  const auto textLength = static_cast<uLong>(text.size());
  // Room that a single deflate of the text always fits in.
  uLongf compressedLength = textLength + textLength / 10 + 12;
  std::vector<OdUInt8> compressed;
  try {
    compressed.resize(compressedLength);
  } catch (const std::bad_alloc&) {
    throw OdError(eOutOfMemory);
  }
  const int status =
      compress2(compressed.data(), &compressedLength, reinterpret_cast<const Bytef*>(text.data()),
                textLength, Z_DEFAULT_COMPRESSION);
  if (status == Z_MEM_ERROR)
    throw OdError(eOutOfMemory);
  if (status != Z_OK)
    throw OdError(eInvalidInput);
  // compress2 has replaced compressedLength with the size actually used; the rest of the buffer is
  // spare and must stay out of the stream and the checksum.
  stream->putBytes(compressed.data(), static_cast<OdUInt32>(compressedLength));
  const OdUInt64 end = stream->tell();

  // The inner adler32 call with Z_NULL supplies the starting value of the checksum, which covers
  // the compressed bytes and not the text.
  putUInt32(lengths, 0,
            static_cast<OdUInt32>(adler32(adler32(0L, Z_NULL, 0), compressed.data(),
                                          static_cast<uInt>(compressedLength))));
  putUInt32(lengths, 4, static_cast<OdUInt32>(textLength));
  putUInt32(lengths, 8, static_cast<OdUInt32>(compressedLength));
  stream->seek(static_cast<OdInt64>(start + kHeaderSize), OdSeek::kFromStart);
  stream->putBytes(lengths.data(), OdUInt32(lengths.size()));
  // Leaves the stream behind the table, so that a caller's next write does not land on the
  // compressed data.
  stream->seek(static_cast<OdInt64>(end), OdSeek::kFromStart);
}

OdPsPlotStyleTablePtr odpsReadPlotStyleTable(OdStreamBuf* stream) {
  if (!stream)
    return OdPsPlotStyleTablePtr();
  std::vector<OdUInt8> compressed;
  OdUInt32 textLength = 0;
  OdUInt32 storedChecksum = 0;
  try {
    const OdUInt64 streamLength = stream->length();
    // Also keeps the subtraction of kBodyOffset below from wrapping around.
    if (streamLength < kBodyOffset)
      return OdPsPlotStyleTablePtr();
    // Positions from the beginning of the stream, wherever it stood before. The header is skipped,
    // as the kind of table is settled by parseText.
    stream->seek(kHeaderSize, OdSeek::kFromStart);
    OdUInt8 words[12];
    stream->getBytes(words, sizeof words);
    textLength = uint32At(words + 4);
    const OdUInt32 compressedLength = uint32At(words + 8);
    // These tests come before either buffer is allocated. With 100 compressed bytes, a claimed
    // text of more than 103200 bytes is refused; the product is 64 bits wide, so it cannot wrap.
    if (textLength == 0 || compressedLength == 0 || compressedLength > streamLength - kBodyOffset ||
        textLength > kMaxTextLength || textLength > kMaxExpansion * compressedLength)
      return OdPsPlotStyleTablePtr();
    compressed.resize(compressedLength);
    stream->getBytes(compressed.data(), compressedLength);
    storedChecksum = uint32At(words);
  } catch (const OdError&) {
    // A stream that fails while being measured or read counts as holding no table, unlike one
    // whose bytes arrive but do not match their checksum.
    return OdPsPlotStyleTablePtr();
  } catch (const std::bad_alloc&) {
    throw OdError(eOutOfMemory);
  }
  // The header's Adler-32 of the compressed bytes, then zlib's own of the text.
  if (adler32(adler32(0L, Z_NULL, 0), compressed.data(), static_cast<uInt>(compressed.size())) !=
      storedChecksum)
    throwDamaged(stream);
  std::optional<std::string> text;
  try {
    text = inflateText(compressed, textLength);
  } catch (const std::bad_alloc&) {
    throw OdError(eOutOfMemory);
  }
  if (!text)
    throwDamaged(stream);
  return parseText(*text);
}
