/*
 * Writes ACIS data as tagged binary tokens straight to the sink, or as SAT text while a text block
 * is open. In a block, the value writes are handed to an inner SAT writer that fills a collector,
 * and ending the block sends the collected text out as one tagged token. Writes that mark
 * structure, such as names, subtype brackets and record ends, close an open block before they
 * touch the sink. This keeps the collected text ahead of them in the output.
 */
#include "modeler/acis/streams/AUXStreamOutBinaryOD.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include <cstring>

namespace ACIS {

namespace {

constexpr OdInt32 kDollarVersion = 700;
constexpr std::size_t kMaxNameLength = 255;

} // namespace

AUXStreamOutBinaryOD::AUXStreamOutBinaryOD(AUXStreamBufODOut* sink, OdInt32 version, double resabs)
    : AUXStreamOut(sink, version, true, resabs) {}

// May still write, so the sink must outlive this object. The virtual endTextBlock call resolves to
// this class's own version, because any derived part is already destroyed.
AUXStreamOutBinaryOD::~AUXStreamOutBinaryOD() {
  try {
    if (m_inTextBlock)
      endTextBlock();
    else
      flushTextBlock();
  } catch (...) {
    // The file ends its blocks before the writer goes; a failing sink here has nowhere to report.
  }
}

bool AUXStreamOutBinaryOD::isTextWriting() const {
  return m_inTextBlock;
}

void AUXStreamOutBinaryOD::beginTextBlock() {
  if (m_inTextBlock)
    return;
  // The collector is kept from block to block, while the SAT writer is new for each one and so
  // starts at subtype depth 0. It shares this writer's version and resolution, so numbers and
  // strings follow the same version rules as a SAT file.
  m_inTextBlock = true;
  if (!m_collector)
    m_collector = std::make_unique<AUXStringOutStream>(this);
  m_textWriter = std::make_unique<AUXStreamOutTextOD>(m_collector.get(), m_version, m_resabs);
}

void AUXStreamOutBinaryOD::endTextBlock() {
  m_inTextBlock = false;
  flushTextBlock();
  m_textWriter.reset();
}

template <class Write>
bool AUXStreamOutBinaryOD::writeToBlock(Write write) {
  // False sends the caller on to its tagged form. The callback runs before this returns, which is
  // why the callers can capture their arguments by reference.
  if (!m_inTextBlock)
    return false;
  write(*m_textWriter);
  return true;
}

void AUXStreamOutBinaryOD::flushTextBlock() {
  if (!m_collector || m_collector->text().isEmpty())
    return;
  // The text is copied because the collector is emptied before the sink is touched. If the sink
  // then throws, the destructor finds nothing left and does not write the block a second time.
  const OdAnsiString text = m_collector->text();
  m_collector->clear();
  m_sink->writeByte(kTagText);
  m_sink->writeInt32(text.length());
  m_sink->writeBytes(text.chars(), static_cast<OdUInt32>(text.length()));
}

AUXStreamOut& AUXStreamOutBinaryOD::writeTokenList(const AUXTokenList& tokens) {
  for (const AUXToken& token : tokens) {
    // Neighbouring text tokens share one block, since beginTextBlock does nothing when one is
    // open. "a" followed by "b" collects "a b " and goes out as one tag with length 4. After a
    // final text token the block stays open, and values written next join it until something ends
    // it.
    if (token.kind == kTagText) {
      beginTextBlock();
      OdAnsiString text = token.text;
      if (m_version < kDollarVersion)
        text.replaceChar('$', '_');
      m_textWriter->writeRawText(text.chars());
      continue;
    }
    // Without this the value writes below would be diverted into the block as text and lose their
    // tags.
    if (m_inTextBlock)
      endTextBlock();
    switch (token.kind) {
    case kTagString8:
    case kTagString16:
    case kTagString32:
      writeAnsiString(token.text);
      break;
    case kTagTrue:
    case kTagFalse:
      // The kind of a kept logical is already its SAB tag, so that one byte is the whole token.
      m_sink->writeByte(token.kind);
      break;
    default:
      writeToken(token);
      break;
    }
  }
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeHeaderCounts(OdInt32 version, OdInt32 records,
                                                      OdInt32 bodies, OdInt32) {
  // The four counts carry no tags. Text still collected has to go out first, or it would land
  // behind them.
  if (m_inTextBlock)
    endTextBlock();
  m_sink->writeInt32(version);
  m_sink->writeInt32(records);
  m_sink->writeInt32(bodies);
  m_sink->writeInt32(headerFlagWord(version));
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeSubtypeEnd() {
  if (m_inTextBlock)
    endTextBlock();
  m_sink->writeByte(kTagSubtypeEnd);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeSubtypeStart() {
  if (m_inTextBlock)
    endTextBlock();
  m_sink->writeByte(kTagSubtypeStart);
  return *this;
}

// Outside a block the text becomes a complete tagged block of its own, without the trailing blank
// that the SAT writer would add.
AUXStreamOut& AUXStreamOutBinaryOD::writeRawText(const char* text) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeRawText(text); }))
    return *this;
  const OdUInt32 length = text ? static_cast<OdUInt32>(std::strlen(text)) : 0;
  m_sink->writeByte(kTagText);
  m_sink->writeInt32(static_cast<OdInt32>(length));
  m_sink->writeBytes(text, length);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeRecordNumber(OdInt32) {
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeRecordEnd() {
  if (m_inTextBlock)
    endTextBlock();
  m_sink->writeByte(kTagRecordEnd);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeVector(const double xyz[3]) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeVector(xyz); }))
    return *this;
  m_sink->writeByte(kTagVector);
  for (int i = 0; i < 3; ++i)
    m_sink->writeDouble(xyz[i]);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writePosition(const double xyz[3]) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writePosition(xyz); }))
    return *this;
  m_sink->writeByte(kTagPosition);
  for (int i = 0; i < 3; ++i)
    m_sink->writeDouble(xyz[i]);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeEnum(const Enum::Base& value) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeEnum(value); }))
    return *this;
  m_sink->writeByte(kTagEnum);
  m_sink->writeInt32(value.value());
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeLogical(const AUXLogical& value) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeLogical(value); }))
    return *this;
  // The tag itself holds the value; no data follows.
  m_sink->writeByte(value.tag());
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writePointer(const AUXPointer& pointer) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writePointer(pointer); }))
    return *this;
  m_sink->writeByte(kTagPointer);
  m_sink->writeInt32(pointer.index());
  return *this;
}

// Always leaves text mode, because names are written in tagged form only. The dashes are not
// stored: the tag of a part implies the one after it. "plane-surface" gives a name part of length
// 5, "plane", then the last part of length 7, "surface". A null or empty name still writes one
// last part of length 0.
AUXStreamOut& AUXStreamOutBinaryOD::writeIdentifier(const char* name) {
  if (m_inTextBlock)
    endTextBlock();
  if (name == nullptr)
    name = "";
  const std::size_t total = std::strlen(name);
  // Checked before the first byte of the name goes out, so a refused name leaves no partial token.
  // It also guarantees that a part's length fits its single length byte.
  if (total > kMaxNameLength)
    throw ABException(ABException::kMalformedData);
  const char* part = name;
  for (;;) {
    const char* dash = std::strchr(part, '-');
    const std::size_t length = dash ? std::size_t(dash - part) : std::strlen(part);
    m_sink->writeByte(dash ? kTagNamePart : kTagName);
    m_sink->writeByte(static_cast<OdUInt8>(length));
    m_sink->writeBytes(part, static_cast<OdUInt32>(length));
    if (!dash)
      return *this;
    part = dash + 1;
  }
}

AUXStreamOut& AUXStreamOutBinaryOD::writeNewline() {
  // The result is ignored on purpose: line breaks matter in collected text, and outside a block
  // there is nothing to write.
  writeToBlock([](AUXStreamOut& block) { block.writeNewline(); });
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeDouble(double value) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeDouble(value); }))
    return *this;
  m_sink->writeByte(kTagDouble);
  m_sink->writeDouble(value);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeLong(OdInt32 value) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeLong(value); }))
    return *this;
  m_sink->writeByte(kTagLong);
  m_sink->writeInt32(value);
  return *this;
}

AUXStreamOut& AUXStreamOutBinaryOD::writeString(const char* text, OdInt32 length) {
  if (writeToBlock([&](AUXStreamOut& block) { block.writeString(text, length); }))
    return *this;
  if (length < 0)
    length = 0;
  // The smallest length field that fits is chosen: 255 bytes take a one-byte length, 256 a
  // two-byte one and 65536 a four-byte one. The tag tells the reader which width follows.
  if (length < 256) {
    m_sink->writeByte(kTagString8);
    m_sink->writeByte(static_cast<OdUInt8>(length));
  } else if (length < 65536) {
    m_sink->writeByte(kTagString16);
    m_sink->writeUInt16(static_cast<OdUInt16>(length));
  } else {
    m_sink->writeByte(kTagString32);
    m_sink->writeInt32(length);
  }
  m_sink->writeBytes(text, static_cast<OdUInt32>(length));
  return *this;
}

} // namespace ACIS
