/*
 * Measures output without storing it: both put methods discard their data and pass the byte count
 * to advance, which moves the position and raises the mark that length and isEof answer from.
 */
#include "database/core/values/OdMeasurementIo.h"

#include "runtime/objects/OdError.h"

void OdMeasurementIo::advance(OdUInt64 count) {
  // Adding in 64 bits keeps the sum from wrapping before the check, so a throw leaves both
  // counters unchanged.
  const OdUInt64 position = OdUInt64(m_nPosition) + count;
  // The counters are 32-bit like the section sizes they measure.
  if (position > 0xFFFFFFFFull)
    throw OdError(eOutOfRange);
  m_nPosition = OdUInt32(position);
  if (m_nPosition > m_nHighest)
    m_nHighest = m_nPosition;
}

void OdMeasurementIo::putByte(OdUInt8) {
  advance(1);
}

void OdMeasurementIo::putBytes(const void*, OdUInt32 count) {
  advance(count);
}

OdUInt64 OdMeasurementIo::tell() {
  return m_nPosition;
}

OdUInt64 OdMeasurementIo::length() {
  return m_nHighest - m_nStart;
}

bool OdMeasurementIo::isEof() {
  return m_nPosition == m_nHighest;
}

OdUInt8 OdMeasurementIo::getByte() {
  return 0;
}

void OdMeasurementIo::getBytes(void*, OdUInt32) {}

OdUInt64 OdMeasurementIo::seek(OdInt64, OdInt32) {
  odrxThrowNotApplicable();
}

OdString OdMeasurementIo::fileName() {
  odrxThrowNotApplicable();
}
