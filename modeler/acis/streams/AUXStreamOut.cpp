/*
 * Composes the larger ACIS writes (intervals, transforms, header lines, kept token lists) from the
 * primitive virtual writes that the SAT and SAB writers supply. One call here therefore yields
 * either form, and the version held in m_version decides details such as interval layout. Kept
 * lists pass token by token through writeToken, which turns the stored text back into a value and
 * calls the matching primitive. A brace block goes back out through its subtype object, which
 * receives this same writer.
 */
#include "modeler/acis/streams/AUXStreamOut.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AcisText.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdDToStr.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace ACIS {

namespace {

constexpr OdInt32 kIntervalKeywordVersion = 106;
constexpr OdInt32 kDollarVersion = 700;

// Three numbers of a kept position or vector.
void parseTriple(const OdAnsiString& text, double xyz[3]) {
  // One cursor runs through the whole string: each parse starts where the previous one stopped, so
  // the three numbers must be stored in x, y, z order.
  const char* cursor = text.chars();
  for (int i = 0; i < 3; ++i) {
    const char* end = nullptr;
    xyz[i] = odrxParseDouble(cursor, &end);
    cursor = end;
  }
}

} // namespace

AUXStreamOut::AUXStreamOut(AUXStreamBufODOut* sink, OdInt32 version, bool isBinary, double resabs)
    : m_sink(sink), m_version(version), m_isBinary(isBinary), m_resabs(resabs) {}

AUXStreamOut::~AUXStreamOut() = default;

bool AUXStreamOut::isTextWriting() const {
  return true;
}

void AUXStreamOut::beginTextBlock() {}

AUXStreamOut& AUXStreamOut::writeInterval(const OdGeInterval& interval) {
  // The old layout has no finiteness marks, so both bounds are written even for an open end.
  if (m_version < kIntervalKeywordVersion) {
    writeDouble(interval.lowerBound());
    writeDouble(interval.upperBound());
    return *this;
  }
  // The mark precedes its bound and an open end writes no number. In SAT at version 700, an
  // interval bounded below at 0 and open above gives "F 0 I ".
  const AUXLogicalFiniteInterval lowerFinite(interval.isBoundedBelow());
  writeLogical(lowerFinite);
  if (lowerFinite.value())
    writeDouble(interval.lowerBound());
  const AUXLogicalFiniteInterval upperFinite(interval.isBoundedAbove());
  writeLogical(upperFinite);
  if (upperFinite.value())
    writeDouble(interval.upperBound());
  return *this;
}

AUXStreamOut& AUXStreamOut::writeTokenList(const AUXTokenList& tokens) {
  for (const AUXToken& token : tokens)
    writeToken(token);
  return *this;
}

// Reached from the base writeTokenList for whole lists, and from the SAB writer for the kinds it
// does not handle itself. The numeric kinds are parsed from their stored text, so the output
// follows the writer's own number format rather than the spelling that was read.
void AUXStreamOut::writeToken(const AUXToken& token) {
  switch (token.kind) {
  case kTagLong:
    // Saturates instead of failing: the text "3000000000" is written as 2147483647.
    writeLong(acisParseLong(token.text.chars(), static_cast<std::size_t>(token.text.length())));
    return;
  case kTagDouble:
    writeDouble(odrxParseDouble(token.text.chars()));
    return;
  case kTagString8:
  case kTagString16:
  case kTagString32: {
    OdAnsiString text = token.text;
    // Below version 700 a "$" in text becomes "_". The swap is one byte for one byte, so the
    // length written in front of the string still holds.
    if (m_version < kDollarVersion)
      text.replaceChar('$', '_');
    writeAnsiString(text);
    return;
  }
  case kTagTrue:
  case kTagFalse:
    writeLogical(AUXLogical10(token.kind == kTagTrue));
    return;
  case kTagPointer: {
    AUXPointer pointer;
    // A resolved token is written through its entity. The index that was read serves only for a
    // token not yet resolved.
    if (token.resolved)
      pointer.set(token.entity);
    else
      pointer.setRawIndex(acisParseLong(token.text.chars()));
    writePointer(pointer);
    return;
  }
  case kTagName:
    writeIdentifier(token.text.chars());
    return;
  case kTagSubtypeStart:
    // A brace block has no text to fall back on, so a token without its subtype object cannot be
    // written.
    if (token.subtype == nullptr)
      throw ABException(ABException::kMalformedData);
    acisWriteSubtype(token.subtype, *this);
    return;
  case kTagText: {
    OdAnsiString text = token.text;
    if (m_version < kDollarVersion)
      text.replaceChar('$', '_');
    writeRawText(text.chars());
    return;
  }
  case kTagPosition:
  case kTagVector: {
    double xyz[3];
    parseTriple(token.text, xyz);
    if (token.kind == kTagPosition)
      writePosition(xyz);
    else
      writeVector(xyz);
    return;
  }
  case kTagEnum: {
    Enum::Unknown value;
    value.setName(token.text.chars());
    writeEnum(value);
    return;
  }
  case kTagInt64: {
    OdInt64 value = 0;
    const char* first = token.text.chars();
    const char* last = first + token.text.length();
    const auto parsed = std::from_chars(first, last, value);
    // The entire text must be one decimal number that fits 64 bits. Empty text, a leading "+",
    // trailing characters and overflow all throw, before anything is written and in both output
    // forms.
    if (parsed.ec != std::errc() || parsed.ptr != last)
      throw ABException(ABException::kMalformedData);
    // Text output has no tag to carry the width, so the digits go out as they were kept. The SAB
    // writer takes this path only while a text block is open.
    if (!m_isBinary || isTextWriting()) {
      writeRawText(token.text.chars());
      return;
    }
    m_sink->writeByte(kTagInt64);
    // Low half first, then the high half. 4294967298, which is 2^32 + 2, is written as 2 and then
    // 1. Going through the unsigned type keeps the shift well defined for negative values.
    m_sink->writeInt32(static_cast<OdInt32>(static_cast<OdUInt64>(value) & 0xFFFFFFFFu));
    m_sink->writeInt32(static_cast<OdInt32>(static_cast<OdUInt64>(value) >> 32));
    return;
  }
  // Name parts, subtype ends and record ends land here as well: they are SAB tags but not kinds
  // this switch writes back.
  default:
    throw ABException(ABException::kMalformedData);
  }
}

AUXStreamOut& AUXStreamOut::writeEndOfAsmData() {
  // The SAB writer splits this name at its dashes like any other identifier, giving the parts
  // "End", "of", "ASM" and "data".
  writeIdentifier("End-of-ASM-data");
  return writeNewline();
}

AUXStreamOut& AUXStreamOut::writeEndOfAcisData() {
  writeIdentifier("End-of-ACIS-data");
  return writeNewline();
}

// Three strings and then three numbers, on two lines in SAT. The resabs given here is just a value
// to write; the resolution that writeDouble tests against in SAT stays the one passed to the
// constructor.
AUXStreamOut& AUXStreamOut::writeHeaderInfo(const OdAnsiString& product,
                                            const OdAnsiString& acisVersion,
                                            const OdAnsiString& date, double units, double resabs,
                                            double resnor) {
  writeAnsiString(product);
  writeAnsiString(acisVersion);
  writeAnsiString(date);
  writeNewline();
  writeDouble(units);
  writeDouble(resabs);
  writeDouble(resnor);
  return writeNewline();
}

// The order is fixed: twelve numbers from the matrix, the scale, then the three flags.
AUXStreamOut& AUXStreamOut::writeTransform(const OdGeMatrix3d& matrix, double scale,
                                           const AUXLogical& rotate, const AUXLogical& reflect,
                                           const AUXLogical& shear) {
  writeMatrix(matrix);
  writeDouble(scale);
  writeLogical(rotate);
  writeLogical(reflect);
  return writeLogical(shear);
}

AUXStreamOut& AUXStreamOut::writeMatrix(const OdGeMatrix3d& matrix) {
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  matrix.getCoordSystem(origin, xAxis, yAxis, zAxis);
  writeVector(xAxis);
  writeVector(yAxis);
  writeVector(zAxis);
  // The translation goes out as a vector, not a position, so in SAB it carries the same tag as the
  // axes.
  return writeVector(origin.asVector());
}

AUXStreamOut& AUXStreamOut::writeAnsiString(const OdAnsiString& text) {
  return writeString(text.chars(), text.length());
}

AUXStreamOut& AUXStreamOut::writeString(const char* text) {
  // A null pointer counts as an empty string, which keeps strlen from being called on it.
  return writeString(text, text ? static_cast<OdInt32>(std::strlen(text)) : 0);
}

AUXStreamOut& AUXStreamOut::writePosition(const OdGePoint3d& point) {
  const double xyz[3] = {point.x, point.y, point.z};
  return writePosition(xyz);
}

AUXStreamOut& AUXStreamOut::writeVector(const OdGeVector3d& vector) {
  const double xyz[3] = {vector.x, vector.y, vector.z};
  return writeVector(xyz);
}

// Versions from 21200 up that have no case of their own get 26, so 21200 and 21900 share it.
OdInt32 AUXStreamOut::headerFlagWord(OdInt32 version) {
  if (version < 21200)
    return 0;
  switch (version) {
  case 21500:
    return 24;
  case 21600:
    return 8;
  case 21700:
    return 4;
  case 21800:
    return 12;
  default:
    return 26;
  }
}

} // namespace ACIS
