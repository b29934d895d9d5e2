#include "database/core/values/OdDwgStream.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <cstring>

OD_RX_DEFINE_CLASS(OdDwgStream, OdDbFiler, nullptr)

namespace {

// Release values above AC1014 carry the one-bit shortcuts.
bool hasBitShortcuts(const OdDbDwgFiler* filer) {
  return filer->dwgVersion() > OdDb::kAC1014;
}

OdUInt64 bitsOf(double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

} // namespace

OdDwgStream::DefaultDoubleCode OdDwgStream::defaultDoubleCode(double value, double defaultValue) {
  const OdUInt64 bits = bitsOf(value);
  const OdUInt64 defaultBits = bitsOf(defaultValue);
  if (bits == defaultBits)
    return kDefaultUnchanged;
  if ((bits >> 32) == (defaultBits >> 32))
    return kLow4Bytes;
  if ((bits >> 48) == (defaultBits >> 48))
    return kLow6Bytes;
  return kRawDouble;
}

double oddbReadThickness(OdDbDwgFiler* filer) {
  if (hasBitShortcuts(filer) && filer->readBool())
    return 0.0;
  return filer->readDouble();
}

void oddbWriteThickness(OdDbDwgFiler* filer, double thickness) {
  if (hasBitShortcuts(filer)) {
    const bool zero = std::fabs(thickness) <= 1e-10;
    filer->writeBool(zero);
    if (zero)
      return;
  }
  filer->writeDouble(thickness);
}

void oddbReadNormal(OdDbDwgFiler* filer, OdGeVector3d& normal) {
  normal.x = filer->readDouble();
  normal.y = filer->readDouble();
  normal.z = filer->readDouble();
  if (normal.x == 0.0 && normal.y == 0.0)
    normal.z = normal.z < 0.0 ? -1.0 : 1.0;
}

void oddbWriteNormal(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  filer->writeDouble(normal.x);
  filer->writeDouble(normal.y);
  if (normal.x == 0.0 && normal.y == 0.0)
    filer->writeDouble(normal.z < 0.0 ? -1.0 : 1.0);
  else
    filer->writeDouble(normal.z);
}

void oddbReadExtrusion(OdDbDwgFiler* filer, OdGeVector3d& normal) {
  if (hasBitShortcuts(filer) && filer->readBool())
    normal = OdGeVector3d::kZAxis;
  else
    oddbReadNormal(filer, normal);
}

void oddbWriteExtrusion(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  if (hasBitShortcuts(filer)) {
    const bool zAxis = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    filer->writeBool(zAxis);
    if (zAxis)
      return;
  }
  oddbWriteNormal(filer, normal);
}

void OdDwgStream::readLinePoints(OdGePoint3d& start, OdGePoint3d& end) {
  const bool flat = readBool();
  start.x = readRawDouble();
  end.x = readDoubleWithDefault(start.x);
  start.y = readRawDouble();
  end.y = readDoubleWithDefault(start.y);
  start.z = end.z = 0.0;
  if (!flat) {
    start.z = readRawDouble();
    end.z = readDoubleWithDefault(start.z);
  }
}

void OdDwgStream::writeLinePoints(const OdGePoint3d& start, const OdGePoint3d& end) {
  const bool flat = start.z == 0.0 && end.z == 0.0;
  writeBool(flat);
  writeRawDouble(start.x);
  writeDoubleWithDefault(end.x, start.x);
  writeRawDouble(start.y);
  writeDoubleWithDefault(end.y, start.y);
  if (!flat) {
    writeRawDouble(start.z);
    writeDoubleWithDefault(end.z, start.z);
  }
}
