/*
 * Decodes tagged binary tokens and switches to the text rules while a counted text block is open.
 * A typed read first asks beginValue where its value lies: in an open block it goes to the nested
 * text reader, otherwise the tag just read selects the raw layout. Both readers advance the same
 * byte source, so the source's binary mode and the count of unread block bytes have to change
 * together. The count is kept by measuring how far each text read moved the source, and the block
 * closes once it is used up.
 */
#include "modeler/acis/streams/AUXStreamInBinaryOD.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AcisText.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"

namespace ACIS {

namespace {

constexpr int kMaxNameLength = 255;

// A kept text block without the blanks that ended its last token.
void trimTrailingWhiteSpace(OdAnsiString& text) {
  int length = text.length();
  while (length > 0 && acisIsWhiteSpace(static_cast<OdUInt8>(text.chars()[length - 1])))
    --length;
  if (length != text.length())
    text = text.leftPart(length);
}

} // namespace

// The nested text reader gets the same source, so whatever it reads also moves this reader's
// position.
AUXStreamInBinaryOD::AUXStreamInBinaryOD(AUXStreamBufODIn* source, OdInt32 version)
    : AUXStreamIn(source, version), m_text(source, version) {}

// Does not move the source. Bytes of the block that are still unread would be taken for binary
// data next, so callers either have consumed them or go on to scan past them.
void AUXStreamInBinaryOD::closeBlock() {
  m_blockRemaining = 0;
  m_source->setBinary(true);
}

// The source's mode, not the count, tells whether a block is open. A block whose count has reached
// zero is therefore still closed here, and binary reading resumes at the byte after it.
bool AUXStreamInBinaryOD::settleBlock() {
  if (m_source->isBinary())
    return false;
  // White space left in a block ends it.
  while (m_blockRemaining > 0) {
    const OdUInt8 byte = m_source->getByte();
    if (!acisIsWhiteSpace(byte)) {
      // The byte that proved to be text is put back and stays in the count, so the value that
      // follows is read and measured from its first character.
      m_source->seek(-1, OdSeek::kFromCurrent);
      return true;
    }
    --m_blockRemaining;
  }
  closeBlock();
  return false;
}

// Loops because a text block may be empty or hold only white space. Such a block is closed by
// settleBlock on the next pass, and the tag after it is examined instead.
bool AUXStreamInBinaryOD::beginValue(OdUInt8& tag) {
  // Version and file can be set after construction, so they are handed on before each value. With
  // a stale version the text reader would pick the wrong enum or string rules.
  m_text.setVersion(m_version);
  m_text.setFile(m_file);
  for (;;) {
    if (settleBlock())
      return true;
    tag = m_source->getByte();
    if (tag != kTagText)
      return false;
    const OdInt32 count = m_source->readRawLong();
    if (count < 0 || static_cast<OdUInt64>(count) > m_source->bytesLeft())
      throw ABException(ABException::kMalformedData);
    m_blockRemaining = count;
    // The end is taken after the count has been read, so it covers the block's bytes alone: a
    // count of 20 read up to position 100 puts the text limit at 120.
    const OdUInt64 end = m_source->tell() + static_cast<OdUInt64>(count);
    m_source->setBinary(false);
    m_source->setTextLimit(end);
  }
}

// Takes the bytes as they stand, without splitting them into words. Trimming can leave the text
// empty, which readTokenList checks before it keeps the token.
AUXToken AUXStreamInBinaryOD::blockRest() {
  AUXToken token;
  token.kind = kTagText;
  if (m_blockRemaining > 0) {
    char* buffer = token.text.writableBufferSetLength(m_blockRemaining);
    m_source->getBytes(buffer, static_cast<OdUInt32>(m_blockRemaining));
  }
  closeBlock();
  trimTrailingWhiteSpace(token.text);
  return token;
}

template <class Read>
bool AUXStreamInBinaryOD::readFromBlock(OdUInt8& tag, Read read) {
  if (!beginValue(tag))
    return false;
  // Measured only after beginValue, which has already dealt with the tag, the count and any
  // leading blanks. Starting earlier would subtract those blanks twice.
  const OdUInt64 start = m_source->tell();
  read(m_text);
  endTextValue(start);
  return true;
}

// With 20 bytes left, a read that moves the source by 6 leaves 14. At zero the block closes at
// once, so the next byte is taken as a tag.
void AUXStreamInBinaryOD::endTextValue(OdUInt64 start) {
  const OdUInt64 consumed = m_source->tell() - start;
  m_blockRemaining -= static_cast<OdInt32>(consumed);
  if (m_blockRemaining <= 0)
    closeBlock();
}

OdUInt8 AUXStreamInBinaryOD::peekTag() {
  const OdUInt8 tag = m_source->getByte();
  m_source->seek(-1, OdSeek::kFromCurrent);
  return tag;
}

// The four header numbers carry no tags, so they are read raw. readLong would take the first byte
// of each as a tag.
AUXStreamIn& AUXStreamInBinaryOD::readHeaderCounts(OdInt32& version, OdInt32& records,
                                                   OdInt32& bodies, OdInt32& flags) {
  version = m_source->readRawLong();
  records = m_source->readRawLong();
  bodies = m_source->readRawLong();
  flags = m_source->readRawLong();
  return *this;
}

void AUXStreamInBinaryOD::skipSubtype() {
  closeBlock();
  while (m_source->getByte() != kTagSubtypeEnd) {
  }
  m_source->seek(-1, OdSeek::kFromCurrent);
  throw ABException(ABException::kNotImplemented);
}

// A true result from beginValue means that text is still waiting in a block, where a binary
// bracket cannot be, so it is refused just like a wrong tag.
AUXStreamIn& AUXStreamInBinaryOD::readSubtypeEnd() {
  OdUInt8 tag = 0;
  if (beginValue(tag) || tag != kTagSubtypeEnd)
    throw ABException(ABException::kMalformedData);
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readSubtypeStart() {
  OdUInt8 tag = 0;
  if (beginValue(tag) || tag != kTagSubtypeStart)
    throw ABException(ABException::kMalformedData);
  return *this;
}

// The tag is only peeked, which keeps the end marks in the stream and lets the typed readers
// consume their own tag. The cases that read raw values have to drop the tag byte themselves
// first.
AUXStreamIn& AUXStreamInBinaryOD::readTokenList(AUXTokenList& tokens, bool insideSubtype) {
  for (;;) {
    if (settleBlock()) {
      // The rest of a block that the record's class began to read.
      AUXToken token = blockRest();
      if (!token.text.isEmpty())
        tokens.push_back(std::move(token));
      // Starts over instead of falling through, since the end test below needs a binary tag and
      // the block has only now been closed.
      continue;
    }
    const OdUInt8 tag = peekTag();
    if (tag == kTagRecordEnd || (insideSubtype && tag == kTagSubtypeEnd))
      return *this;
    AUXToken token;
    token.kind = tag;
    switch (tag) {
    case kTagLong: {
      OdInt32 value = 0;
      readLong(value);
      token.text.formatPrintf("%d", value);
      break;
    }
    case kTagDouble: {
      double value = 0.0;
      readDouble(value);
      // 17 significant digits are enough to get the same double back from the text.
      token.text.formatPrintf("%.17lg", value);
      break;
    }
    case kTagString8:
    case kTagString16:
    case kTagString32:
      readString(token.text);
      break;
    case kTagTrue:
    case kTagFalse: {
      AUXLogical value;
      readLogical(value);
      token.text = value.name();
      break;
    }
    case kTagPointer: {
      AUXPointer pointer;
      readPointer(pointer);
      token.text.formatPrintf("%d", pointer.index());
      break;
    }
    case kTagName:
    case kTagNamePart:
      // readIdentifier joins all parts of a name, so a token that began with a part is stored as a
      // complete name.
      token.kind = kTagName;
      readIdentifier(token.text);
      break;
    case kTagSubtypeStart:
      if (m_file == nullptr)
        throw ABException(ABException::kUnresolved);
      // The start tag has only been peeked, so the subtype reader still finds it in the stream.
      token.subtype = acisReadSubtype(m_file, *this);
      break;
    case kTagText:
      readRawText(token.text);
      trimTrailingWhiteSpace(token.text);
      if (token.text.isEmpty())
        continue;
      break;
    case kTagPosition:
    case kTagVector: {
      m_source->getByte();
      double xyz[3];
      for (double& value : xyz)
        value = m_source->readRawDouble();
      token.text.formatPrintf("%.17lg %.17lg %.17lg", xyz[0], xyz[1], xyz[2]);
      break;
    }
    case kTagEnum: {
      Enum::Unknown value;
      readEnum(value);
      token.text = value.name();
      break;
    }
    case kTagInt64: {
      m_source->getByte();
      const OdUInt32 low = static_cast<OdUInt32>(m_source->readRawLong());
      const OdUInt32 high = static_cast<OdUInt32>(m_source->readRawLong());
      // The low half is stored first. A low half of 2 and a high half of 1 give 4294967298. Both
      // halves are made unsigned beforehand so that a negative low half does not spread its sign
      // into the high one.
      token.text.formatPrintf("%lld", static_cast<long long>(OdUInt64(high) << 32 | low));
      break;
    }
    default:
      throw ABException(ABException::kMalformedData);
    }
    tokens.push_back(std::move(token));
  }
}

// The byte before the count is taken as the tag without being compared, so the caller has to stand
// at a text block. The rest of a block already begun comes back trimmed, a whole block keeps its
// trailing blanks.
AUXStreamIn& AUXStreamInBinaryOD::readRawText(OdAnsiString& text) {
  if (settleBlock()) {
    text = blockRest().text;
    return *this;
  }
  m_source->getByte();
  const OdInt32 count = m_source->readRawLong();
  if (count < 0 || static_cast<OdUInt64>(count) > m_source->bytesLeft())
    throw ABException(ABException::kMalformedData);
  text.makeEmpty();
  if (count > 0) {
    char* buffer = text.writableBufferSetLength(count);
    m_source->getBytes(buffer, static_cast<OdUInt32>(count));
  }
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readString(OdAnsiString& text) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readString(text); }))
    return *this;
  // Wide enough for each of the three length forms, and signed so that a negative 4-byte length is
  // still seen as negative below.
  OdInt64 length = 0;
  switch (tag) {
  case kTagString8:
    length = m_source->getByte();
    break;
  case kTagString16:
    length = m_source->readUInt16();
    break;
  case kTagString32:
    length = m_source->readRawLong();
    break;
  default:
    throw ABException(ABException::kMalformedData);
  }
  // The length comes from the data: it must fit in what is left before anything is allocated.
  if (length < 0 || static_cast<OdUInt64>(length) > m_source->bytesLeft())
    throw ABException(ABException::kMalformedData);
  text.makeEmpty();
  if (length > 0) {
    char* buffer = text.writableBufferSetLength(static_cast<int>(length));
    m_source->getBytes(buffer, static_cast<OdUInt32>(length));
  }
  return *this;
}

// Accepts two layouts: one position or vector tag followed by three raw doubles, 25 bytes in all,
// or three doubles that each carry their own tag, 27 bytes in all.
AUXStreamIn& AUXStreamInBinaryOD::readPosition(double xyz[3]) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readPosition(xyz); }))
    return *this;
  if (tag == kTagPosition || tag == kTagVector) {
    for (int i = 0; i < 3; ++i)
      xyz[i] = m_source->readRawDouble();
    return *this;
  }
  if (tag != kTagDouble)
    throw ABException(ABException::kMalformedData);
  xyz[0] = m_source->readRawDouble();
  for (int i = 1; i < 3; ++i) {
    if (m_source->getByte() != kTagDouble)
      throw ABException(ABException::kMalformedData);
    xyz[i] = m_source->readRawDouble();
  }
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readPointer(AUXPointer& pointer) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readPointer(pointer); }))
    return *this;
  if (tag != kTagPointer)
    throw ABException(ABException::kMalformedData);
  pointer.setRawIndex(m_source->readRawLong());
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readRecordNumber(OdInt32& number) {
  number = -1;
  return *this;
}

// A name is a run of part tokens closed by a name token: the part "plane" followed by the name
// "surface" gives "plane-surface".
AUXStreamIn& AUXStreamInBinaryOD::readIdentifier(OdAnsiString& name) {
  // Names are never written into text blocks.
  if (settleBlock())
    throw ABException(ABException::kMalformedData);
  OdUInt8 tag = m_source->getByte();
  while (tag != kTagName && tag != kTagNamePart)
    tag = m_source->getByte();
  char buffer[kMaxNameLength + 1];
  int length = 0;
  for (;;) {
    const int partLength = m_source->getByte();
    // Names have at most 255 bytes, parts and "-" joined.
    if (length + partLength > kMaxNameLength)
      throw ABException(ABException::kMalformedData);
    m_source->getBytes(buffer + length, static_cast<OdUInt32>(partLength));
    length += partLength;
    if (tag == kTagName)
      break;
    // The hyphen needs a byte of its own, so a name that is already full cannot take another part.
    if (length == kMaxNameLength)
      throw ABException(ABException::kMalformedData);
    buffer[length++] = '-';
    tag = m_source->getByte();
    if (tag != kTagName && tag != kTagNamePart)
      throw ABException(ABException::kMalformedData);
  }
  name = OdAnsiString(buffer, length);
  return *this;
}

// The binary form stores the number in every version, whereas the text form changes to names at a
// certain version.
AUXStreamIn& AUXStreamInBinaryOD::readEnum(Enum::Base& value) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readEnum(value); }))
    return *this;
  if (tag != kTagEnum)
    throw ABException(ABException::kMalformedData);
  value.setValue(m_source->readRawLong());
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readLogical(AUXLogical& value) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readLogical(value); }))
    return *this;
  switch (tag) {
  // A plain long is accepted too, and any value other than zero counts as true.
  case kTagLong:
    value.setValue(m_source->readRawLong() != 0);
    return *this;
  case kTagTrue:
  case kTagFalse:
    value.setTag(tag);
    return *this;
  default:
    throw ABException(ABException::kMalformedData);
  }
}

// The block is closed first so that the scan runs in binary mode. Unlike readTokenList, this
// consumes the end tag and leaves the source at the next record.
AUXStreamIn& AUXStreamInBinaryOD::skipToRecordEnd() {
  closeBlock();
  while (m_source->getByte() != kTagRecordEnd) {
  }
  return *this;
}

// No conversion between number kinds takes place: a long where a double is expected throws.
AUXStreamIn& AUXStreamInBinaryOD::readDouble(double& value) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readDouble(value); }))
    return *this;
  if (tag != kTagDouble)
    throw ABException(ABException::kMalformedData);
  value = m_source->readRawDouble();
  return *this;
}

AUXStreamIn& AUXStreamInBinaryOD::readLong(OdInt32& value) {
  OdUInt8 tag = 0;
  if (readFromBlock(tag, [&](AUXStreamIn& block) { block.readLong(value); }))
    return *this;
  if (tag != kTagLong)
    throw ABException(ABException::kMalformedData);
  value = m_source->readRawLong();
  return *this;
}

} // namespace ACIS
