/*
 * Reads whitespace-separated text tokens, either from a whole text stream or from a text block on
 * behalf of the binary reader. Single values go to the source's parsers, while strings are taken
 * by a byte count. Token lists look at the first character of each token to tell references,
 * counted strings and subtype blocks from plain words. The version decides how enums and strings
 * are written, so it has to be right before records are read. The end marks "#" and "}" are left
 * unread by the list reader for the caller to consume.
 */
#include "modeler/acis/streams/AUXStreamInTextOD.h"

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

// Below this version an enum is written as its number, from it on as its name.
constexpr OdInt32 kEnumNameVersion = 106;
constexpr OdInt32 kAtSignVersion = 700;

// Gives a text string the tag its length would need in binary form, so token lists from both forms
// use the same kinds: 255 bytes still fit the 8-bit length, 256 need the 16-bit one.
OdUInt8 stringKind(int length) {
  if (length < 256)
    return kTagString8;
  if (length < 65536)
    return kTagString16;
  return kTagString32;
}

} // namespace

AUXStreamInTextOD::AUXStreamInTextOD(AUXStreamBufODIn* source, OdInt32 version)
    : AUXStreamIn(source, version) {}

// White space is consumed for good, but the byte returned is put back, so the next read starts
// with it.
OdUInt8 AUXStreamInTextOD::peekAfterWhiteSpace() {
  OdUInt8 byte = m_source->getByte();
  while (acisIsWhiteSpace(byte))
    byte = m_source->getByte();
  m_source->seek(-1, OdSeek::kFromCurrent);
  return byte;
}

AUXStreamIn& AUXStreamInTextOD::readHeaderCounts(OdInt32& version, OdInt32& records,
                                                 OdInt32& bodies, OdInt32& flags) {
  version = m_source->readLong();
  records = m_source->readLong();
  bodies = m_source->readLong();
  flags = m_source->readLong();
  return *this;
}

void AUXStreamInTextOD::skipSubtype() {
  throw ABException(ABException::kNotImplemented);
}

AUXStreamIn& AUXStreamInTextOD::readSubtypeEnd() {
  if (peekAfterWhiteSpace() != '}')
    throw ABException(ABException::kMalformedData);
  m_source->getByte();
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readSubtypeStart() {
  while (m_source->getByte() != '{') {
  }
  return *this;
}

// Each branch starts with its first character still unread, because the reader it calls checks or
// consumes that character itself.
AUXStreamIn& AUXStreamInTextOD::readTokenList(AUXTokenList& tokens, bool insideSubtype) {
  for (;;) {
    const OdUInt8 next = peekAfterWhiteSpace();
    if (next == '#' || (insideSubtype && next == '}'))
      return *this;
    AUXToken token;
    if (next == '{') {
      if (m_file == nullptr)
        throw ABException(ABException::kUnresolved);
      token.kind = kTagSubtypeStart;
      token.subtype = acisReadSubtype(m_file, *this);
    } else if (next == '$') {
      // readPointer consumes the "$" and the word after it before it can refuse them, so the
      // position is kept for a second attempt. "$12" becomes a pointer token holding 12, while
      // "$abc" throws and is read again as a word.
      const OdUInt64 start = m_source->tell();
      try {
        AUXPointer pointer;
        readPointer(pointer);
        token.kind = kTagPointer;
        token.text.formatPrintf("%d", pointer.index());
      } catch (const ABException&) {
        // Not a reference: a word that begins with "$".
        m_source->seek(static_cast<OdInt64>(start), OdSeek::kFromStart);
        token.kind = kTagText;
        readRawText(token.text);
        // Below version 700 a "$" inside a word is kept as "_", so "$abc" is stored as "_abc".
        if (m_version < kAtSignVersion)
          token.text.replaceChar('$', '_');
      }
    } else if (next == '@') {
      readString(token.text);
      token.kind = stringKind(token.text.length());
    } else {
      token.kind = kTagText;
      readRawText(token.text);
      if (m_version < kAtSignVersion)
        token.text.replaceChar('$', '_');
      if (token.text.isEmpty())
        continue;
    }
    tokens.push_back(std::move(token));
  }
}

// A word ends at white space, at "#" or at the end of the source. The "#" ends it even without a
// blank before it and is put back, since readTokenList recognizes the record end by it.
AUXStreamIn& AUXStreamInTextOD::readRawText(OdAnsiString& text) {
  text.makeEmpty();
  peekAfterWhiteSpace();
  char chunk[kAcisWordBuffer];
  int length = 0;
  while (!m_source->isEof()) {
    const OdUInt8 byte = m_source->getByte();
    if (acisIsWhiteSpace(byte) || byte == '#') {
      m_source->seek(-1, OdSeek::kFromCurrent);
      break;
    }
    chunk[length++] = static_cast<char>(byte);
    // A word may be longer than the chunk, so a full chunk is appended and filled again from the
    // start.
    if (length == kAcisWordBuffer) {
      text += OdAnsiString(chunk, length);
      length = 0;
    }
  }
  if (length > 0) {
    if (text.isEmpty())
      text = OdAnsiString(chunk, length);
    else
      text += OdAnsiString(chunk, length);
  }
  return *this;
}

// The bytes are copied by count and not by word, so blanks, "#" and brackets inside the string
// belong to it.
AUXStreamIn& AUXStreamInTextOD::readString(OdAnsiString& text) {
  if (m_version >= kAtSignVersion) {
    // The at sign is optional.
    if (peekAfterWhiteSpace() == '@')
      m_source->getByte();
  }
  const OdInt32 length = m_source->parseLong();
  // The count comes from the data: it must fit in what is left before anything is allocated.
  if (length < 0 || static_cast<OdUInt64>(length) > m_source->bytesLeft())
    throw ABException(ABException::kMalformedData);
  text.makeEmpty();
  if (length > 0) {
    char* buffer = text.writableBufferSetLength(length);
    m_source->getBytes(buffer, static_cast<OdUInt32>(length));
  }
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readPosition(double xyz[3]) {
  for (int i = 0; i < 3; ++i)
    xyz[i] = m_source->parseDouble();
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readPointer(AUXPointer& pointer) {
  if (peekAfterWhiteSpace() != '$')
    throw ABException(ABException::kMalformedData);
  m_source->getByte();
  char token[kAcisWordBuffer];
  const int length = m_source->readWord(token);
  bool whole = false;
  const OdInt32 index = acisParseLong(token, static_cast<std::size_t>(length), &whole);
  // The whole word has to be a number: "$12" passes and "$12a" is refused. The pointer is set only
  // after this test.
  if (!whole)
    throw ABException(ABException::kMalformedData);
  pointer.setRawIndex(index);
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readRecordNumber(OdInt32& number) {
  const OdInt32 result = m_source->readRecordNumberToken();
  // One result carries two meanings. Zero or less is the record number negated, so -5 gives 5. A
  // positive result is the number of bytes to step back because no number was there: 3 moves the
  // source back by 3.
  if (result <= 0) {
    number = -result;
    return *this;
  }
  number = -1;
  m_source->seek(-static_cast<OdInt64>(result), OdSeek::kFromCurrent);
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readIdentifier(OdAnsiString& name) {
  char word[kAcisWordBuffer];
  const int length = m_source->readWord(word);
  name = OdAnsiString(word, length);
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readEnum(Enum::Base& value) {
  if (m_version < kEnumNameVersion) {
    value.setValue(m_source->parseLong());
    return *this;
  }
  char word[kAcisWordBuffer];
  m_source->readWord(word);
  value.setName(word);
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readLogical(AUXLogical& value) {
  char word[kAcisWordBuffer];
  m_source->readWord(word);
  // Which keywords are valid depends on the logical passed in, so the decision is left to its
  // setName.
  if (!value.setName(word))
    throw ABException(ABException::kMalformedData);
  return *this;
}

// Consumes the "#", so it can follow readTokenList, which stops in front of it.
AUXStreamIn& AUXStreamInTextOD::skipToRecordEnd() {
  while (m_source->getByte() != '#') {
  }
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readDouble(double& value) {
  value = m_source->parseDouble();
  return *this;
}

AUXStreamIn& AUXStreamInTextOD::readLong(OdInt32& value) {
  value = m_source->parseLong();
  return *this;
}

} // namespace ACIS
