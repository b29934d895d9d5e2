#pragma once
// OdDwgStream: the DWG bit stream filer of the file loaders and writers. Besides the DWG filer
// operations it reads and writes raw doubles (64-bit IEEE, no bit code) and default-doubles. Code
// that wants the compact forms takes a filer as a stream through OdDwgStream::cast (null when the
// filer is not a bit stream).
//
// Also the compact field forms that entity filing shares: bit thickness (BT), bit extrusion (BE),
// a normal as three bit doubles, and the end points of a line.

#include "database/core/values/OdDbFiler.h"

class OdGePoint3d;
class OdGeVector3d;

class OdDwgStream : public OdDbDwgFiler {
  OD_RX_DECLARE_CLASS(OdDwgStream);

public:
  // How a default-double is stored: the two-bit code before its bytes.
  enum DefaultDoubleCode : OdUInt8 {
    kDefaultUnchanged = 0, // the default itself, no bytes
    kLow4Bytes = 1,        // the default with its 4 low bytes replaced
    kLow6Bytes = 2,        // the default with its 6 low bytes replaced
    kRawDouble = 3,        // a full raw double
  };

  virtual double readRawDouble() = 0;
  virtual void writeRawDouble(double value) = 0;
  virtual double readDoubleWithDefault(double defaultValue) = 0;
  // Stored in the shortest form against the default (see defaultDoubleCode).
  virtual void writeDoubleWithDefault(double value, double defaultValue) = 0;

  // The compact end points of a line: a bit that is 1 when both z are 0; start x raw, end x
  // default-double against it; start y raw, end y against it; when the bit is 0, start z raw and
  // end z against it.
  void readLinePoints(OdGePoint3d& start, OdGePoint3d& end);
  void writeLinePoints(const OdGePoint3d& start, const OdGePoint3d& end);

  // The shortest form of `value` against `defaultValue`, comparing the little-endian bytes:
  // unchanged when all 8 agree, 4 bytes when the high 4 agree, 6 bytes when the high 2 agree.
  static DefaultDoubleCode defaultDoubleCode(double value, double defaultValue);
};
using OdDwgStreamPtr = OdSmartPtr<OdDwgStream>;

// Thickness: from release value 22 (AC1500) on a bit 1 stands for 0.0 (written for a value within
// ±1e-10), a bit 0 is followed by a bit double; older releases a bit double only.
double oddbReadThickness(OdDbDwgFiler* filer);
void oddbWriteThickness(OdDbDwgFiler* filer, double thickness);

// A normal as three bit doubles; when x and y are both 0, z is exactly +1 or -1 by its sign.
void oddbReadNormal(OdDbDwgFiler* filer, OdGeVector3d& normal);
void oddbWriteNormal(OdDbDwgFiler* filer, const OdGeVector3d& normal);

// Extrusion: from release value 22 on a bit 1 stands for exactly (0, 0, 1), a bit 0 is followed by
// the normal (oddbReadNormal); older releases the normal only.
void oddbReadExtrusion(OdDbDwgFiler* filer, OdGeVector3d& normal);
void oddbWriteExtrusion(OdDbDwgFiler* filer, const OdGeVector3d& normal);
