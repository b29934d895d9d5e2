#pragma once
// The SAT writer: every token followed by one blank, records ending "#\r\n", doubles in integer
// form when they are whole within the resolution, else with 17 significant digits.

#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

class AUXStreamOutTextOD : public AUXStreamOut {
public:
  AUXStreamOutTextOD(AUXStreamBufODOut* sink, OdInt32 version, double resabs = 1e-7);

  AUXStreamOut& writeHeaderCounts(OdInt32 version, OdInt32 records, OdInt32 bodies,
                                  OdInt32 flags) override;
  AUXStreamOut& writeSubtypeEnd() override;
  AUXStreamOut& writeSubtypeStart() override;
  AUXStreamOut& writeRawText(const char* text) override;
  AUXStreamOut& writeRecordNumber(OdInt32 number) override;
  AUXStreamOut& writeRecordEnd() override;
  AUXStreamOut& writeVector(const double xyz[3]) override;
  AUXStreamOut& writePosition(const double xyz[3]) override;
  AUXStreamOut& writeEnum(const Enum::Base& value) override;
  AUXStreamOut& writeLogical(const AUXLogical& value) override;
  AUXStreamOut& writePointer(const AUXPointer& pointer) override;
  AUXStreamOut& writeIdentifier(const char* name) override;
  // "\r\n" and one tab per open subtype.
  AUXStreamOut& writeNewline() override;
  AUXStreamOut& writeDouble(double value) override;
  AUXStreamOut& writeLong(OdInt32 value) override;
  // From version 700 "@", then the length and the bytes.
  AUXStreamOut& writeString(const char* text, OdInt32 length) override;

  using AUXStreamOut::writePosition;
  using AUXStreamOut::writeString;
  using AUXStreamOut::writeVector;

  OdInt32 depth() const { return m_depth; }

private:
  OdInt32 m_depth = 0;
};

} // namespace ACIS
