#pragma once
// The SAB reader: tagged binary tokens. A tag-18 text block carries SAT text: values are read
// from it with the SAT rules until its counted bytes are used up.

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"

namespace ACIS {

class AUXStreamInBinaryOD : public AUXStreamIn {
public:
  // Version 0 until the header is read.
  explicit AUXStreamInBinaryOD(AUXStreamBufODIn* source, OdInt32 version = 0);

  AUXStreamIn& readHeaderCounts(OdInt32& version, OdInt32& records, OdInt32& bodies,
                                OdInt32& flags) override;
  // Skips to the subtype end (not consumed) and throws ABException 3.
  void skipSubtype() override;
  AUXStreamIn& readSubtypeEnd() override;
  AUXStreamIn& readSubtypeStart() override;
  AUXStreamIn& readTokenList(AUXTokenList& tokens, bool insideSubtype = false) override;
  // A whole text block: its tag, a 4-byte count and the bytes.
  AUXStreamIn& readRawText(OdAnsiString& text) override;
  AUXStreamIn& readString(OdAnsiString& text) override;
  AUXStreamIn& readPosition(double xyz[3]) override;
  AUXStreamIn& readPointer(AUXPointer& pointer) override;
  AUXStreamIn& readRecordNumber(OdInt32& number) override;
  AUXStreamIn& readIdentifier(OdAnsiString& name) override;
  AUXStreamIn& readEnum(Enum::Base& value) override;
  AUXStreamIn& readLogical(AUXLogical& value) override;
  AUXStreamIn& skipToRecordEnd() override;
  AUXStreamIn& readDouble(double& value) override;
  AUXStreamIn& readLong(OdInt32& value) override;

  using AUXStreamIn::readPosition;

  // Text-block bytes not read yet.
  OdInt32 blockRemaining() const { return m_blockRemaining; }

private:
  // Ends a text block whose rest is white space; true while a block with more text is open.
  bool settleBlock();
  // True when the value is to be read as SAT text from an open block, else false with the tag
  // read in `tag`; tag 18 opens a block.
  bool beginValue(OdUInt8& tag);
  // The bytes left in the open block, which ends, as one kept text token.
  AUXToken blockRest();
  // Reads the value with the SAT rules when beginValue finds it in a block, counting the bytes it
  // takes; false with the tag read otherwise.
  template <class Read>
  bool readFromBlock(OdUInt8& tag, Read read);
  // Counts the bytes a SAT read took from the block since `start`.
  void endTextValue(OdUInt64 start);
  void closeBlock();
  OdUInt8 peekTag();

  AUXStreamInTextOD m_text;
  OdInt32 m_blockRemaining = 0;
};

} // namespace ACIS
