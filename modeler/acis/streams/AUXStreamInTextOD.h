#pragma once
// The SAT reader: blank-separated tokens, strings counted ("@5 hello" from version 700),
// pointers "$N", records ending with "#".

#include "modeler/acis/streams/AUXStreamIn.h"

namespace ACIS {

class AUXStreamInTextOD : public AUXStreamIn {
public:
  // Version 400 until the header is read.
  explicit AUXStreamInTextOD(AUXStreamBufODIn* source, OdInt32 version = 400);

  AUXStreamIn& readHeaderCounts(OdInt32& version, OdInt32& records, OdInt32& bodies,
                                OdInt32& flags) override;
  // Always ABException 3.
  void skipSubtype() override;
  AUXStreamIn& readSubtypeEnd() override;
  AUXStreamIn& readSubtypeStart() override;
  AUXStreamIn& readTokenList(AUXTokenList& tokens, bool insideSubtype = false) override;
  // A bare word, up to white space or "#" (not consumed).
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

private:
  // The next byte after white space, not consumed.
  OdUInt8 peekAfterWhiteSpace();
};

} // namespace ACIS
