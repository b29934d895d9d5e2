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

// A bit stream writes a bit; other filers keep it as a bool.
void putBit(OdDbDwgFiler* filer, bool value) {
  if (const OdDwgStreamPtr stream = OdDwgStream::cast(filer))
    stream->writeBit(value);
  else
    filer->writeBool(value);
}

bool getBit(OdDbDwgFiler* filer) {
  if (const OdDwgStreamPtr stream = OdDwgStream::cast(filer))
    return stream->readBit();
  return filer->readBool();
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

double oddbReadBitThickness(OdDbDwgFiler* filer) {
  if (hasBitShortcuts(filer) && getBit(filer))
    return 0.0;
  return filer->readDouble();
}

void oddbWriteBitThickness(OdDbDwgFiler* filer, double thickness) {
  if (hasBitShortcuts(filer)) {
    const bool zero = std::fabs(thickness) <= 1e-10;
    putBit(filer, zero);
    if (zero)
      return;
  }
  filer->writeDouble(thickness);
}

OdGeVector3d oddbReadNormal(OdDbDwgFiler* filer) {
  OdGeVector3d normal;
  normal.x = filer->readDouble();
  normal.y = filer->readDouble();
  normal.z = filer->readDouble();
  if (normal.x == 0.0 && normal.y == 0.0)
    normal.z = normal.z < 0.0 ? -1.0 : 1.0;
  return normal;
}

void oddbWriteNormal(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  filer->writeDouble(normal.x);
  filer->writeDouble(normal.y);
  if (normal.x == 0.0 && normal.y == 0.0)
    filer->writeDouble(normal.z < 0.0 ? -1.0 : 1.0);
  else
    filer->writeDouble(normal.z);
}

OdGeVector3d oddbReadBitExtrusion(OdDbDwgFiler* filer) {
  if (hasBitShortcuts(filer) && getBit(filer))
    return OdGeVector3d::kZAxis;
  return oddbReadNormal(filer);
}

void oddbWriteBitExtrusion(OdDbDwgFiler* filer, const OdGeVector3d& normal) {
  if (hasBitShortcuts(filer)) {
    const bool zAxis = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    putBit(filer, zAxis);
    if (zAxis)
      return;
  }
  oddbWriteNormal(filer, normal);
}

void oddbReadLinePoints(OdDwgStream* stream, OdGePoint3d& start, OdGePoint3d& end) {
  const bool flat = stream->readBit();
  start.x = stream->readRawDouble();
  end.x = stream->readDefaultDouble(start.x);
  start.y = stream->readRawDouble();
  end.y = stream->readDefaultDouble(start.y);
  start.z = end.z = 0.0;
  if (!flat) {
    start.z = stream->readRawDouble();
    end.z = stream->readDefaultDouble(start.z);
  }
}

void oddbWriteLinePoints(OdDwgStream* stream, const OdGePoint3d& start, const OdGePoint3d& end) {
  const bool flat = start.z == 0.0 && end.z == 0.0;
  stream->writeBit(flat);
  stream->writeRawDouble(start.x);
  stream->writeDefaultDouble(end.x, start.x);
  stream->writeRawDouble(start.y);
  stream->writeDefaultDouble(end.y, start.y);
  if (!flat) {
    stream->writeRawDouble(start.z);
    stream->writeDefaultDouble(end.z, start.z);
  }
}
