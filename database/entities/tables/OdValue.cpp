/*
 * Turns calendar dates into seconds since 1970 and back, and gives a value its life cycle, typed
 * setters and typed getters. An OdValue owns one OdValueImpl, which holds the variant content next
 * to the data type, unit, format, shown text and flags. A setter stores the content and then calls
 * setData, which names the type and marks the value set; a typed getter compares that type before
 * it touches the content. The date helpers know two stored forms, eight bytes of seconds and a
 * sixteen-byte record of calendar fields, each with its own reader.
 */
#include "database/entities/tables/OdValue.h"

#include "database/core/OdDbObjectId.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
OdInt64 daysFromCivil(OdInt64 year, unsigned month, unsigned day) {
  // Years run from March here, so that a leap day falls at the very end: January and February
  // count to the year before.
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 rounds negative years down, which keeps yearOfEra in 0..399: year -1 gives era
  // -1 and yearOfEra 399.
  const OdInt64 era = (year >= 0 ? year : year - 399) / 400;
  const OdInt64 yearOfEra = year - era * 400;
  const OdInt64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const OdInt64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 1970-01-01 arrives as year 1969 with dayOfYear 306: era 4, yearOfEra 369, dayOfEra 135080, and
  // 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(OdInt64 days, OdInt64& year, unsigned& month, unsigned& day) {
  days += 719468;
  const OdInt64 era = (days >= 0 ? days : days - 146096) / 146097;
  const OdInt64 dayOfEra = days - era * 146097;
  // Takes out the leap days already passed before dividing by 365: dayOfEra 135080 gives (135080 -
  // 92 + 3) / 365 = 369.
  const OdInt64 yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const OdInt64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const OdInt64 monthIndex = (5 * dayOfYear + 2) / 153;
  day = unsigned(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  // monthIndex 0 is March, so 10 is January; the next line adds the year that the March start took
  // off.
  month = unsigned(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// `index` counts 16-bit fields, low byte first. Bytes past the end read as 0, so a short record
// acts as if padded with zeros.
OdUInt16 readUInt16At(const OdUInt8* bytes, OdUInt32 count, unsigned index) {
  const unsigned at = index * 2;
  const OdUInt16 low = at < count ? bytes[at] : 0;
  const OdUInt16 high = at + 1 < count ? bytes[at + 1] : 0;
  return OdUInt16(low | (high << 8));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dates

OdBinaryData oddbValueDateBytes(OdInt64 seconds) {
  OdBinaryData bytes;
  bytes.resize(8);
  // The shifts work on the unsigned bit pattern, so negative times keep all their bits. 86400
  // (0x15180) becomes 80 51 01 and five zero bytes.
  const OdUInt64 bits = OdUInt64(seconds);
  for (unsigned i = 0; i < 8; ++i)
    bytes[i] = OdUInt8(bits >> (8 * i));
  return bytes;
}

OdInt64 oddbValueDateFromBytes(const OdUInt8* bytes, OdUInt32 count) {
  OdUInt64 bits = 0;
  for (unsigned i = 0; i < 8 && i < count; ++i)
    bits |= OdUInt64(bytes[i]) << (8 * i);
  return OdInt64(bits);
}

OdBinaryData oddbValueDateRecord(OdInt64 seconds) {
  constexpr OdInt64 kDay = 86400;
  OdInt64 days = seconds / kDay;
  OdInt64 secondOfDay = seconds % kDay;
  // Division truncates towards zero, so times before 1970 need a step back: -1 becomes day -1,
  // second 86399, which is 1969-12-31 23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += kDay;
    --days;
  }
  OdInt64 year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(days, year, month, day);
  const OdUInt16 fields[8] = {OdUInt16(year),
                              OdUInt16(month),
                              0, // day of week: not read back
                              OdUInt16(day),
                              OdUInt16(secondOfDay / 3600),
                              OdUInt16(secondOfDay / 60 % 60),
                              OdUInt16(secondOfDay % 60),
                              0};
  OdBinaryData record;
  record.resize(16);
  for (unsigned i = 0; i < 8; ++i) {
    record[2 * i] = OdUInt8(fields[i]);
    record[2 * i + 1] = OdUInt8(fields[i] >> 8);
  }
  return record;
}

OdInt64 oddbValueDateFromRecord(const OdUInt8* bytes, OdUInt32 count) {
  const OdUInt16 year = readUInt16At(bytes, count, 0);
  const OdUInt16 month = readUInt16At(bytes, count, 1);
  const OdUInt16 day = readUInt16At(bytes, count, 3);
  const OdUInt16 hour = readUInt16At(bytes, count, 4);
  const OdUInt16 minute = readUInt16At(bytes, count, 5);
  const OdUInt16 second = readUInt16At(bytes, count, 6);
  const OdUInt16 milliseconds = readUInt16At(bytes, count, 7);
  // An empty or all-zero record ends here, because its month is 0; callers must handle an empty
  // block themselves. Milliseconds are checked but do not enter the result.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      milliseconds > 999)
    throw OdError(eOutOfRange);
  return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// ---------------------------------------------------------------------------------------------
// Implementation

void OdValueImpl::assign(const OdValueImpl& source) {
  copyFrom(source);
  m_dataType = source.m_dataType;
  m_unitType = source.m_unitType;
  m_format = source.m_format;
  m_formattedText = source.m_formattedText;
  m_flags = source.m_flags;
}

void OdValueImpl::setData(OdInt32 dataType) {
  m_dataType = dataType;
  m_flags &= ~kOdValueNotSet;
}

// Changes the content alone; the caller sets data type and flags. Types without a case keep
// whatever the variant held.
void OdValueImpl::setEmptyOf(OdInt32 dataType) {
  switch (dataType) {
  case kOdValueLong:
    setInt32(0);
    break;
  case kOdValueDouble:
    setDouble(0.0);
    break;
  case kOdValueString:
    setString(OdString());
    break;
  case kOdValueDate:
    setInt64(0);
    break;
  case kOdValuePoint3d:
    setPoint3d(OdGePoint3d());
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// OdValue

OD_RX_DEFINE_CLASS(OdValue, OdRxObject, &OdValue::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdFieldValue, OdValue, &OdFieldValue::pseudoConstructor)

OdRxObjectPtr OdValue::pseudoConstructor() {
  return OdRxObjectImpl<OdValue>::createObject();
}

OdRxObjectPtr OdFieldValue::pseudoConstructor() {
  return OdRxObjectImpl<OdFieldValue>::createObject();
}

void oddbRegisterValueClasses() {
  OdValue::rxInit();
  try {
    OdFieldValue::rxInit();
  } catch (...) {
    // The base class must be registered first, and it is taken back when the derived one fails, so
    // the pair is registered together or not at all.
    OdValue::rxUninit();
    throw;
  }
}

void oddbUnregisterValueClasses() {
  OdFieldValue::rxUninit();
  OdValue::rxUninit();
}

OdValue::OdValue() : m_pImpl(new OdValueImpl) {}

OdValue::OdValue(const OdValue& source) : OdStaticRxObject<OdRxObject>(), m_pImpl(new OdValueImpl) {
  // The destructor does not run for a constructor that throws, so the new implementation has to be
  // deleted here.
  try {
    m_pImpl->assign(*source.m_pImpl);
  } catch (...) {
    delete m_pImpl;
    throw;
  }
}

// Once the delegated constructor has finished, the destructor does run if setDouble throws, so no
// catch is needed as in the copy constructor.
OdValue::OdValue(double value) : OdValue() {
  setDouble(value);
}

OdValue::OdValue(const OdDbObjectId& value) : OdValue() {
  setObjectId(value);
}

OdValue::~OdValue() {
  delete m_pImpl;
}

// Copies into the existing implementation; the two values never share one.
OdValue& OdValue::operator=(const OdValue& source) {
  if (this != &source)
    m_pImpl->assign(*source.m_pImpl);
  return *this;
}

// As in the other setters, the content is stored before setData, so a throw while storing leaves
// data type and flags as they were.
void OdValue::setLong(OdInt32 value) {
  m_pImpl->setInt32(value);
  m_pImpl->setData(kOdValueLong);
}

void OdValue::setDouble(double value) {
  m_pImpl->OdVariant::setDouble(value);
  m_pImpl->setData(kOdValueDouble);
}

void OdValue::setString(const OdString& value) {
  m_pImpl->OdVariant::setString(value);
  m_pImpl->setData(kOdValueString);
}

void OdValue::setDate(const OdBinaryData& value) {
  m_pImpl->setInt64(oddbValueDateFromBytes(value.asArrayPtr(), value.length()));
  m_pImpl->setData(kOdValueDate);
}

void OdValue::setObjectId(const OdDbObjectId& value) {
  m_pImpl->OdFieldVariant::setObjectId(value);
  m_pImpl->setData(kOdValueObjectId);
}

bool OdValue::getLong(OdInt32& value) const {
  if (m_pImpl->m_dataType != kOdValueLong)
    return false;
  value = m_pImpl->getInt32Value();
  return true;
}

bool OdValue::getString(OdString& value) const {
  if (m_pImpl->m_dataType != kOdValueString)
    return false;
  value = m_pImpl->OdVariant::getString();
  return true;
}

bool OdValue::getDate(OdInt64& seconds) const {
  if (m_pImpl->m_dataType != kOdValueDate)
    return false;
  seconds = m_pImpl->getInt64();
  return true;
}

bool OdValue::getPoint2d(OdGePoint2d& value) const {
  if (m_pImpl->m_dataType != kOdValuePoint2d)
    return false;
  value = m_pImpl->OdFieldVariant::getPoint2d();
  return true;
}

bool OdValue::getPoint3d(OdGePoint3d& value) const {
  if (m_pImpl->m_dataType != kOdValuePoint3d)
    return false;
  value = m_pImpl->OdFieldVariant::getPoint3d();
  return true;
}

bool OdValue::getObjectId(OdDbObjectId& value) const {
  if (m_pImpl->m_dataType != kOdValueObjectId)
    return false;
  value = m_pImpl->OdFieldVariant::getObjectId();
  return true;
}

double OdValue::getDouble() const {
  return m_pImpl->m_dataType == kOdValueDouble ? m_pImpl->OdVariant::getDouble() : 0.0;
}

// Relies on getObjectId leaving `id` untouched, and so null, when the type differs.
OdDbObjectId OdValue::objectIdOrNull() const {
  OdDbObjectId id;
  getObjectId(id);
  return id;
}

OdInt32 OdValue::dataType() const {
  return m_pImpl->m_dataType;
}

OdInt32 OdValue::unitType() const {
  return m_pImpl->m_unitType;
}

bool OdValue::isValid() const {
  return m_pImpl->m_dataType != kOdValueUnknown;
}

bool OdValue::reset() {
  m_pImpl->m_dataType = kOdValueUnknown;
  return true;
}

OdString OdValue::getFormat() const {
  return m_pImpl->m_format;
}

void OdValue::setFormat(const OdString& format) {
  m_pImpl->m_format = format;
}
