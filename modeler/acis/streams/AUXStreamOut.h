#pragma once
// The ACIS token writers: the interface every record writes its fields through, and the composite
// writes built on the primitive ones. The SAT form is AUXStreamOutTextOD, the SAB form
// AUXStreamOutBinaryOD.

#include "modeler/acis/streams/AUXTokenList.h"

#include "runtime/OdTypes.h"

class OdAnsiString;
class OdGeInterval;
class OdGeMatrix3d;
class OdGePoint3d;
class OdGeVector3d;

namespace ACIS {

class AUXLogical;
class AUXPointer;
class AUXStreamBufODOut;

namespace Enum {
class Base;
}

class AUXStreamOut {
public:
  // The sink is not owned.
  AUXStreamOut(AUXStreamBufODOut* sink, OdInt32 version, bool isBinary, double resabs);
  virtual ~AUXStreamOut();

  // Whether values go out as SAT text (always for SAT; inside a text block for SAB).
  virtual bool isTextWriting() const;
  virtual void beginTextBlock();
  // From version 106 "F"/"I" and the bound per end; below, the two bounds.
  virtual AUXStreamOut& writeInterval(const OdGeInterval& interval);
  // Kept tokens by kind; a kind outside the kept kinds throws ABException 2.
  virtual AUXStreamOut& writeTokenList(const AUXTokenList& tokens);
  virtual AUXStreamOut& writeEndOfAsmData();
  virtual AUXStreamOut& writeEndOfAcisData();
  virtual AUXStreamOut& writeHeaderInfo(const OdAnsiString& product,
                                        const OdAnsiString& acisVersion, const OdAnsiString& date,
                                        double units, double resabs, double resnor);
  // Version, records, bodies and the flag word of the version (the flags given are not used).
  virtual AUXStreamOut& writeHeaderCounts(OdInt32 version, OdInt32 records, OdInt32 bodies,
                                          OdInt32 flags) = 0;
  virtual AUXStreamOut& writeTransform(const OdGeMatrix3d& matrix, double scale,
                                       const AUXLogical& rotate, const AUXLogical& reflect,
                                       const AUXLogical& shear);
  // x axis, y axis, z axis and translation as vectors.
  virtual AUXStreamOut& writeMatrix(const OdGeMatrix3d& matrix);
  virtual AUXStreamOut& writeSubtypeEnd() = 0;
  virtual AUXStreamOut& writeSubtypeStart() = 0;
  virtual AUXStreamOut& writeRawText(const char* text) = 0;
  virtual AUXStreamOut& writeAnsiString(const OdAnsiString& text);
  virtual AUXStreamOut& writeRecordNumber(OdInt32 number) = 0;
  virtual AUXStreamOut& writeRecordEnd() = 0;
  virtual AUXStreamOut& writeVector(const double xyz[3]) = 0;
  virtual AUXStreamOut& writePosition(const double xyz[3]) = 0;
  virtual AUXStreamOut& writeEnum(const Enum::Base& value) = 0;
  virtual AUXStreamOut& writeLogical(const AUXLogical& value) = 0;
  virtual AUXStreamOut& writePointer(const AUXPointer& pointer) = 0;
  virtual AUXStreamOut& writeIdentifier(const char* name) = 0;
  virtual AUXStreamOut& writeNewline() = 0;
  virtual AUXStreamOut& writeDouble(double value) = 0;
  virtual AUXStreamOut& writeLong(OdInt32 value) = 0;
  // `length` bytes of text.
  virtual AUXStreamOut& writeString(const char* text, OdInt32 length) = 0;

  AUXStreamOut& writeString(const char* text);
  AUXStreamOut& writePosition(const OdGePoint3d& point);
  AUXStreamOut& writeVector(const OdGeVector3d& vector);

  OdInt32 version() const { return m_version; }
  bool isBinary() const { return m_isBinary; }
  bool noGeometryCounts() const { return m_noGeometryCounts; }
  void setNoGeometryCounts(bool value) { m_noGeometryCounts = value; }
  double resabs() const { return m_resabs; }
  AUXStreamBufODOut* sink() const { return m_sink; }

protected:
  // The flag word written for a version: 0 below 21200, then by version.
  static OdInt32 headerFlagWord(OdInt32 version);
  // Writes one kept token; the SAB writer overrides the kinds that differ.
  void writeToken(const AUXToken& token);

  AUXStreamBufODOut* m_sink;
  OdInt32 m_version;
  bool m_isBinary;
  bool m_noGeometryCounts = true;
  double m_resabs;
};

} // namespace ACIS
