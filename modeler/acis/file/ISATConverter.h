#pragma once
// The read and write interface of a solid model in ACIS form; every exception of a read or write
// becomes false.

#include "runtime/OdTypes.h"

class OdIBrFile;
class OdStreamBuf;

class ISATConverter {
public:
  virtual ~ISATConverter() = default;

  // Reads SAT or SAB data (one-body checking off). The version word receives 0x1000000 (SAT) or
  // 0x2000000 (SAB) combined with the low 24 bits of the version read.
  virtual bool readStream(OdStreamBuf* stream, OdUInt32* versionWord, bool noGeometryCounts) = 0;
  // Flags: bit 25 SAB, bit 31 record numbers (SAT), the low 24 bits the version (0: the model's).
  virtual bool writeStream(OdStreamBuf* stream, OdUInt32 flags, bool noGeometryCounts) = 0;
  virtual OdIBrFile* brFile() = 0;
};
