#pragma once
// The SAB writer: tagged binary tokens. Inside a text block the values go out as SAT text, which
// is collected and written as one tag-18 block when the block ends; every token that is not
// written into the block ends it first, so the order of the data is kept.

#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"

#include <memory>

namespace ACIS {

class AUXStreamOutBinaryOD : public AUXStreamOut {
public:
  AUXStreamOutBinaryOD(AUXStreamBufODOut* sink, OdInt32 version, double resabs = 1e-7);
  // Text still collected is written as a block.
  ~AUXStreamOutBinaryOD() override;

  bool isTextWriting() const override;
  void beginTextBlock() override;
  AUXStreamOut& writeTokenList(const AUXTokenList& tokens) override;
  AUXStreamOut& writeHeaderCounts(OdInt32 version, OdInt32 records, OdInt32 bodies,
                                  OdInt32 flags) override;
  AUXStreamOut& writeSubtypeEnd() override;
  AUXStreamOut& writeSubtypeStart() override;
  AUXStreamOut& writeRawText(const char* text) override;
  // Nothing: SAB records carry no numbers.
  AUXStreamOut& writeRecordNumber(OdInt32 number) override;
  AUXStreamOut& writeRecordEnd() override;
  AUXStreamOut& writeVector(const double xyz[3]) override;
  AUXStreamOut& writePosition(const double xyz[3]) override;
  AUXStreamOut& writeEnum(const Enum::Base& value) override;
  AUXStreamOut& writeLogical(const AUXLogical& value) override;
  AUXStreamOut& writePointer(const AUXPointer& pointer) override;
  // Tag 14 for each part followed by "-", tag 13 for the last; a part over 255 bytes throws
  // ABException 2.
  AUXStreamOut& writeIdentifier(const char* name) override;
  AUXStreamOut& writeNewline() override;
  AUXStreamOut& writeDouble(double value) override;
  AUXStreamOut& writeLong(OdInt32 value) override;
  // Tag 7, 8 or 9 by length.
  AUXStreamOut& writeString(const char* text, OdInt32 length) override;
  virtual void endTextBlock();

  using AUXStreamOut::writePosition;
  using AUXStreamOut::writeString;
  using AUXStreamOut::writeVector;

private:
  // Writes the value as SAT text into the open block; false when no block is open.
  template <class Write>
  bool writeToBlock(Write write);
  void flushTextBlock();

  bool m_inTextBlock = false;
  std::unique_ptr<AUXStringOutStream> m_collector;
  std::unique_ptr<AUXStreamOutTextOD> m_textWriter;
};

} // namespace ACIS
