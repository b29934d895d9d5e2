/*
 * Builds the composite reads from the primitive virtual reads, so one field order serves the text
 * and the binary form alike. A composite calls its primitives in stream order and lets whatever
 * they throw pass through to the caller. The version held by the reader selects the interval
 * layout, so it has to be set before the first interval is read. The history end mark, the byte
 * positions and the limit on a count go to the byte source directly.
 */
#include "modeler/acis/streams/AUXStreamIn.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdAnsiString.h"

#include <cstring>

namespace ACIS {

namespace {

constexpr OdInt32 kIntervalKeywordVersion = 106;
constexpr char kHistoryEnd[] = "End-of-ACIS-History-Section";

} // namespace

AUXStreamIn::AUXStreamIn(AUXStreamBufODIn* source, OdInt32 version)
    : m_source(source), m_version(version) {}

AUXStreamIn::~AUXStreamIn() = default;

AUXStreamIn& AUXStreamIn::readInterval(OdGeInterval& interval) {
  if (m_version < kIntervalKeywordVersion) {
    double lower = 0.0;
    double upper = 0.0;
    readDouble(lower);
    readDouble(upper);
    interval.set(lower, upper);
    return *this;
  }
  // Both ends start from the state set() gives, since a bound is assigned only when its flag is
  // true. If only the second flag is true and 5 follows it, setUpper(5) is the only bound call.
  interval.set();
  AUXLogicalFiniteInterval finite;
  readLogical(finite);
  if (finite.value()) {
    double lower = 0.0;
    readDouble(lower);
    interval.setLower(lower);
  }
  readLogical(finite);
  if (finite.value()) {
    double upper = 0.0;
    readDouble(upper);
    interval.setUpper(upper);
  }
  return *this;
}

AUXStreamIn& AUXStreamIn::readHeaderInfo(OdAnsiString& product, OdAnsiString& acisVersion,
                                         OdAnsiString& date, double& units, double& resabs,
                                         double& resnor) {
  readString(product);
  readString(acisVersion);
  readString(date);
  readDouble(units);
  readDouble(resabs);
  readDouble(resnor);
  return *this;
}

AUXStreamIn& AUXStreamIn::readTransform(OdGeMatrix3d& matrix, double& scale, AUXLogical& rotate,
                                        AUXLogical& reflect, AUXLogical& shear) {
  readMatrix(matrix);
  readDouble(scale);
  readLogical(rotate);
  readLogical(reflect);
  readLogical(shear);
  return *this;
}

AUXStreamIn& AUXStreamIn::readMatrix(OdGeMatrix3d& matrix) {
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  OdGePoint3d origin;
  readVector(xAxis);
  readVector(yAxis);
  readVector(zAxis);
  readPosition(origin);
  // The origin comes last in the stream but is the first argument here.
  matrix.setCoordSystem(origin, xAxis, yAxis, zAxis);
  return *this;
}

AUXStreamIn& AUXStreamIn::readHistoryEnd() {
  // sizeof counts the terminating zero, so 28 bytes are taken and that zero has to match as well.
  char bytes[sizeof(kHistoryEnd)];
  m_source->getBytes(bytes, sizeof(bytes));
  if (std::memcmp(bytes, kHistoryEnd, sizeof(bytes)) != 0)
    throw ABException(ABException::kMalformedData);
  return *this;
}

OdUInt64 AUXStreamIn::tell() {
  return m_source ? m_source->tell() : 0;
}

void AUXStreamIn::seek(OdInt64 offset, OdInt32 whence) {
  if (m_source)
    m_source->seek(offset, whence);
}

AUXStreamIn& AUXStreamIn::readPosition(OdGePoint3d& point) {
  double xyz[3] = {0.0, 0.0, 0.0};
  readPosition(xyz);
  point.set(xyz[0], xyz[1], xyz[2]);
  return *this;
}

AUXStreamIn& AUXStreamIn::readCount(OdInt32& count) {
  OdInt32 value = 0;
  readLong(value);
  // With 10 bytes left a count of 12 is refused and a count of 10 passes. The argument is assigned
  // only after this test, so it keeps its old value when the test throws.
  if (value < 0 || (m_source != nullptr && static_cast<OdUInt64>(value) > m_source->bytesLeft()))
    throw ABException(ABException::kMalformedData);
  count = value;
  return *this;
}

AUXStreamIn& AUXStreamIn::readVector(OdGeVector3d& vector) {
  double xyz[3] = {0.0, 0.0, 0.0};
  readPosition(xyz);
  vector.set(xyz[0], xyz[1], xyz[2]);
  return *this;
}

} // namespace ACIS
