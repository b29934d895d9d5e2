#pragma once
// The ACIS token readers: the interface every record reads its fields through, and the
// composite reads built on the primitive ones. The SAT form is AUXStreamInTextOD, the SAB form
// AUXStreamInBinaryOD. Malformed data throws ABException; reading past the end of the byte
// stream throws the stream's OdError.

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
class AUXStreamBufODIn;
class File;

namespace Enum {
class Base;
}

class AUXStream {
public:
  virtual ~AUXStream() = default;
};

class AUXStreamIn : public AUXStream {
public:
  // The source is not owned.
  AUXStreamIn(AUXStreamBufODIn* source, OdInt32 version);
  ~AUXStreamIn() override;

  // From version 106 "F"/"I" and the bound per end (lower, then upper); below, two doubles.
  virtual AUXStreamIn& readInterval(OdGeInterval& interval);
  virtual AUXStreamIn& readHeaderInfo(OdAnsiString& product, OdAnsiString& acisVersion,
                                      OdAnsiString& date, double& units, double& resabs,
                                      double& resnor);
  virtual AUXStreamIn& readHeaderCounts(OdInt32& version, OdInt32& records, OdInt32& bodies,
                                        OdInt32& flags) = 0;
  virtual void skipSubtype() = 0;
  // Matrix, scale, rotate, reflect and shear.
  virtual AUXStreamIn& readTransform(OdGeMatrix3d& matrix, double& scale, AUXLogical& rotate,
                                     AUXLogical& reflect, AUXLogical& shear);
  // Four positions: x axis, y axis, z axis, translation.
  virtual AUXStreamIn& readMatrix(OdGeMatrix3d& matrix);
  virtual AUXStreamIn& readSubtypeEnd() = 0;
  virtual AUXStreamIn& readSubtypeStart() = 0;
  // The tokens up to the record end; with insideSubtype, up to the subtype's closing bracket.
  // Neither end is consumed. Brace blocks inside are read as subtype objects of the file.
  virtual AUXStreamIn& readTokenList(AUXTokenList& tokens, bool insideSubtype = false) = 0;
  virtual AUXStreamIn& readRawText(OdAnsiString& text) = 0;
  virtual AUXStreamIn& readString(OdAnsiString& text) = 0;
  // Three doubles; serves positions and vectors alike.
  virtual AUXStreamIn& readPosition(double xyz[3]) = 0;
  // The index is kept unresolved.
  virtual AUXStreamIn& readPointer(AUXPointer& pointer) = 0;
  // SAT "-N"; -1 when the record has no number (always in SAB).
  virtual AUXStreamIn& readRecordNumber(OdInt32& number) = 0;
  virtual AUXStreamIn& readIdentifier(OdAnsiString& name) = 0;
  virtual AUXStreamIn& readEnum(Enum::Base& value) = 0;
  // A keyword the logical refuses throws ABException 2.
  virtual AUXStreamIn& readLogical(AUXLogical& value) = 0;
  virtual AUXStreamIn& skipToRecordEnd() = 0;
  virtual AUXStreamIn& readDouble(double& value) = 0;
  virtual AUXStreamIn& readLong(OdInt32& value) = 0;
  // The 28 bytes "End-of-ACIS-History-Section" and a zero byte.
  virtual AUXStreamIn& readHistoryEnd();
  virtual OdUInt64 tell();
  virtual void seek(OdInt64 offset, OdInt32 whence);

  AUXStreamIn& readPosition(OdGePoint3d& point);
  AUXStreamIn& readVector(OdGeVector3d& vector);
  // A long counting the items that follow: a negative count, or one beyond the bytes the stream
  // can still hold (every item takes one at least), throws ABException 2 before anything is
  // allocated for it.
  AUXStreamIn& readCount(OdInt32& count);

  OdInt32 version() const { return m_version; }
  void setVersion(OdInt32 version) { m_version = version; }
  bool noGeometryCounts() const { return m_noGeometryCounts; }
  void setNoGeometryCounts(bool value) { m_noGeometryCounts = value; }
  // The file whose subtype objects brace blocks become; null outside a file's read.
  File* file() const { return m_file; }
  void setFile(File* file) { m_file = file; }
  AUXStreamBufODIn* source() const { return m_source; }
  // Brace blocks being read, the outer ones included.
  OdInt32& subtypeDepth() { return m_subtypeDepth; }

protected:
  AUXStreamBufODIn* m_source;
  OdInt32 m_version;
  bool m_noGeometryCounts = true;
  File* m_file = nullptr;
  OdInt32 m_subtypeDepth = 0;
};

} // namespace ACIS
