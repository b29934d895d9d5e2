/*
 * Keeps a moment as a whole day number plus the milliseconds into that day, and converts the pair
 * to and from doubles, calendar fields, Unix seconds, Windows time structures and text. Clock
 * readings come through a replaceable process-wide reader and are stored by setDate and then
 * setTime. Month, day and year are read back through getDate, so its fallback dates also reach the
 * setters, the text output and the zone conversion. Addition and subtraction go through one 64-bit
 * millisecond total, which takes care of carries and borrows between day and time.
 */
#include "runtime/values/OdJulianDateTime.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

#include "platform/win32/time/WinTime.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {

constexpr OdInt64 kMsecPerDay = 86400000;
constexpr OdInt64 kMsecPerHour = 3600000;
constexpr OdInt64 kMsecPerMinute = 60000;
// Julian day number of 1 January 1970.
constexpr OdInt64 kUnixEpochDay = 2440588;

// Null means no reader has been chosen yet; the first clock reading then settles on GetLocalTime.
std::atomic<OdLocalClockReader> g_clockReader{nullptr};

[[noreturn]] void throwOutOfRange() {
  throw OdError(eOutOfRange);
}

// The date rule works in signed 32-bit arithmetic; products are wrapped to 32 bits as that
// arithmetic does, so that day numbers far beyond any calendar date cannot overflow here.
OdInt32 wrap32(OdInt64 value) {
  return static_cast<OdInt32>(static_cast<OdUInt32>(static_cast<OdUInt64>(value)));
}

// A day-and-milliseconds total normalised into the stamp's fields; totals outside the 32-bit day
// range are refused.
bool splitTotal(OdInt64 totalMsec, OdUInt32& julianDay, OdUInt32& msec) {
  // Refused before dividing, because integer division truncates toward zero and -1 ms would land
  // on day 0. On refusal the outputs keep their values.
  if (totalMsec < 0)
    return false;
  const OdInt64 days = totalMsec / kMsecPerDay;
  if (days > OdInt64(0xFFFFFFFFu))
    return false;
  julianDay = static_cast<OdUInt32>(days);
  msec = static_cast<OdUInt32>(totalMsec - days * kMsecPerDay);
  return true;
}

// Milliseconds are dropped, and weekday and day of year stay zero, so a caller that needs the
// weekday takes it from dayOfWeek.
struct tm cTimeFields(const OdJulianDateTime& stamp) {
  OdInt16 month = 0;
  OdInt16 day = 0;
  OdInt16 year = 0;
  stamp.getDate(month, day, year);
  OdUInt16 hour = 0;
  OdUInt16 minute = 0;
  OdUInt16 second = 0;
  OdUInt16 msec = 0;
  stamp.getTime(hour, minute, second, msec);
  struct tm fields {};
  fields.tm_sec = second;
  fields.tm_min = minute;
  fields.tm_hour = hour;
  fields.tm_mday = day;
  fields.tm_mon = month - 1;
  fields.tm_year = year - 1900;
  // Zero makes the C library read the fields as standard time, even for a summer date.
  fields.tm_isdst = 0;
  return fields;
}

} // namespace

// The result is never null, so a caller can pass it back later to restore the earlier reader.
// Passing null brings GetLocalTime back at the next reading.
OdLocalClockReader odrxSetLocalClockReader(OdLocalClockReader reader) {
  const OdLocalClockReader previous = g_clockReader.exchange(reader);
  return previous ? previous : &GetLocalTime;
}

OdJulianDateTime::OdJulianDateTime(InitialValue initialValue) {
  if (initialValue == kInitLocalTime)
    getLocalTime();
  else if (initialValue == kInitUniversalTime)
    getUniversalTime();
}

// For present-day dates a double resolves about 0.04 ms, fine enough for setJulianDouble to round
// back to the same millisecond.
double OdJulianDateTime::asJulianDouble() const {
  return static_cast<double>(m_julianDay) + static_cast<double>(m_msec) / double(kMsecPerDay);
}

void OdJulianDateTime::setJulianDouble(double value) {
  // A negative value is ignored; so are NaN and days beyond 32 bits, which have no stamp.
  if (!(value >= 0.0) || value >= 4294967296.0)
    return;
  // The nearest millisecond: a day fraction written with a few decimals (DXF dates) names the
  // millisecond it was written from; truncating would lose one about half the time.
  const double wholeDays = std::trunc(value);
  OdUInt32 day = static_cast<OdUInt32>(wholeDays);
  OdInt64 msec = std::llround((value - wholeDays) * double(kMsecPerDay));
  // Rounding can reach a full day: a fraction of 0.999999999 is 86399999.91 ms, which rounds to
  // 86400000 and becomes midnight of the next day.
  if (msec >= kMsecPerDay) {
    if (day == 0xFFFFFFFFu) {
      msec = kMsecPerDay - 1;
    } else {
      ++day;
      msec -= kMsecPerDay;
    }
  }
  m_julianDay = day;
  m_msec = static_cast<OdUInt32>(msec);
}

void OdJulianDateTime::getDate(OdInt16& month, OdInt16& day, OdInt16& year) const {
  // Day 0 counts as an unset date and reads as 1 January 1990.
  if (m_julianDay == 0) {
    month = 1;
    day = 1;
    year = 1990;
    return;
  }
  // Integer steps peel off centuries (n), years within the century (i) and months counted from
  // March (j), which puts the leap day at the end of the counted year. Day 2440588 gives n = 68, i
  // = 69 and j = 11, with 1 as the day of the month.
  OdInt32 l = wrap32(OdInt64(static_cast<OdInt32>(m_julianDay)) + 68569);
  const OdInt32 n = wrap32(4 * OdInt64(l)) / 146097;
  l = wrap32(OdInt64(l) - wrap32(146097 * OdInt64(n) + 3) / 4);
  const OdInt32 i = wrap32(4000 * (OdInt64(l) + 1)) / 1461001;
  l = wrap32(OdInt64(l) - wrap32(1461 * OdInt64(i)) / 4 + 31);
  const OdInt32 j = wrap32(80 * OdInt64(l)) / 2447;
  const OdInt32 dayOfMonth = wrap32(OdInt64(l) - wrap32(2447 * OdInt64(j)) / 80);
  // This is 1 for January and February, which belong to the next calendar year. With j = 11 the
  // month is 11 + 2 - 12 = 1 and the year 100 * (68 - 49) + 69 + 1 = 1970.
  l = j / 11;
  const OdInt32 monthOfYear = wrap32(j + 2 - 12 * OdInt64(l));
  const OdInt32 fullYear = wrap32(100 * (OdInt64(n) - 49) + i + l);
  // Narrowing comes before the comparison, so year 32768 turns negative and also reads as 1
  // January 1601, like the years before 1801.
  const auto year16 = static_cast<OdInt16>(fullYear);
  if (year16 < 1801) {
    month = 1;
    day = 1;
    year = 1601;
    return;
  }
  month = static_cast<OdInt16>(monthOfYear);
  day = static_cast<OdInt16>(dayOfMonth);
  year = year16;
}

// Replaces the day number and leaves the time of day alone. The day is not checked against the
// month's length: 30 February 2023 is stored as 2 March.
void OdJulianDateTime::setDate(OdInt16 month, OdInt16 day, OdInt16 year) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year <= 0)
    throwOutOfRange();
  // This is -1 for January and February and 0 otherwise, moving those two months to the end of the
  // previous year. For 1 January 1970 the sum is 2472377 + 336 - 51 + 1 - 32075 = 2440588.
  const OdInt32 a = (month - 14) / 12;
  const OdInt32 julianDay = 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
                            3 * ((year + 4900 + a) / 100) / 4 + day - 32075;
  m_julianDay = static_cast<OdUInt32>(julianDay);
}

OdInt16 OdJulianDateTime::month() const {
  OdInt16 month = 0, day = 0, year = 0;
  getDate(month, day, year);
  return month;
}

OdInt16 OdJulianDateTime::day() const {
  OdInt16 month = 0, day = 0, year = 0;
  getDate(month, day, year);
  return day;
}

OdInt16 OdJulianDateTime::year() const {
  OdInt16 month = 0, day = 0, year = 0;
  getDate(month, day, year);
  return year;
}

void OdJulianDateTime::setMonth(OdInt16 month) {
  if (month < 1 || month > 12)
    throwOutOfRange();
  OdInt16 oldMonth = 0, day = 0, year = 0;
  getDate(oldMonth, day, year);
  setDate(month, day, year);
}

// The other fields come from getDate, so a fallback date becomes real here: day 5 set on a stamp
// with day number 0 stores 5 January 1990.
void OdJulianDateTime::setDay(OdInt16 day) {
  if (day < 1 || day > 31)
    throwOutOfRange();
  OdInt16 month = 0, oldDay = 0, year = 0;
  getDate(month, oldDay, year);
  setDate(month, day, year);
}

// Sunday is 0. Day 2440588 gives 2440589 % 7 = 4, a Thursday. The stored day is used directly,
// without getDate's fallbacks.
OdInt16 OdJulianDateTime::dayOfWeek() const {
  return static_cast<OdInt16>((m_julianDay + 1) % 7);
}

void OdJulianDateTime::getTime(OdUInt16& hour, OdUInt16& minute, OdUInt16& second,
                               OdUInt16& msec) const {
  hour = this->hour();
  minute = this->minute();
  second = this->second();
  msec = millisecond();
}

// There is no modulo 24, so a millisecond count of a day or more shows as hour 24 or higher.
OdUInt16 OdJulianDateTime::hour() const {
  return static_cast<OdUInt16>(m_msec / kMsecPerHour);
}

OdUInt16 OdJulianDateTime::minute() const {
  return static_cast<OdUInt16>(m_msec / kMsecPerMinute % 60);
}

OdUInt16 OdJulianDateTime::second() const {
  return static_cast<OdUInt16>(m_msec / 1000 % 60);
}

OdUInt16 OdJulianDateTime::millisecond() const {
  return static_cast<OdUInt16>(m_msec % 1000);
}

void OdJulianDateTime::setHour(OdUInt16 hour) {
  if (hour > 23)
    throwOutOfRange();
  m_msec = static_cast<OdUInt32>(hour * kMsecPerHour + m_msec % kMsecPerHour);
}

void OdJulianDateTime::setMinute(OdUInt16 minute) {
  if (minute >= 60)
    throwOutOfRange();
  // Adding the signed difference keeps hour, seconds and milliseconds. Going from 10:45 to minute
  // 5 adds -40 * 60000, taking 38700000 to 36300000, which is 10:05.
  m_msec =
      static_cast<OdUInt32>(OdInt64(m_msec) + (OdInt64(minute) - this->minute()) * kMsecPerMinute);
}

// Each field is stored before the next is checked, so a throw for a bad second leaves the new hour
// and minute in place.
void OdJulianDateTime::setTime(OdUInt16 hour, OdUInt16 minute, OdUInt16 second, OdUInt16 msec) {
  setHour(hour);
  setMinute(minute);
  if (second >= 60)
    throwOutOfRange();
  m_msec = static_cast<OdUInt32>(OdInt64(m_msec) + (OdInt64(second) - this->second()) * 1000);
  if (msec >= 1000)
    throwOutOfRange();
  m_msec = m_msec / 1000 * 1000 + msec;
}

OdJulianDateTime& OdJulianDateTime::operator+=(const OdJulianDateTime& other) {
  const OdInt64 total =
      (OdInt64(m_julianDay) + other.m_julianDay) * kMsecPerDay + m_msec + other.m_msec;
  // Two 32-bit days never leave the 64-bit range; a sum beyond 32-bit days wraps the day as the
  // stored field does.
  m_julianDay = static_cast<OdUInt32>(total / kMsecPerDay);
  m_msec = static_cast<OdUInt32>(total % kMsecPerDay);
  return *this;
}

OdJulianDateTime& OdJulianDateTime::operator-=(const OdJulianDateTime& other) {
  const OdInt64 total =
      (OdInt64(m_julianDay) - other.m_julianDay) * kMsecPerDay + m_msec - other.m_msec;
  // The total is complete before the fields are overwritten through the references. One day minus
  // 1 ms gives day 0 with 86399999 ms; a negative difference becomes zero.
  if (!splitTotal(total, m_julianDay, m_msec))
    setJulianDate(0, 0);
  return *this;
}

void OdJulianDateTime::setTime(OdInt64 unixTime) {
  // Beyond about ten million years either way the day no longer fits its 32 bits.
  constexpr OdInt64 kLimit = OdInt64(1) << 45;
  // The limit is about 407 million days, which keeps the millisecond products below well inside 64
  // bits.
  if (unixTime < -kLimit || unixTime > kLimit)
    throwOutOfRange();
  // Truncation leaves a negative remainder before 1970, which the combined total absorbs: -1 gives
  // 0 days and -1000 ms, hence day 2440587 at 23:59:59. No zone is applied.
  const OdInt64 days = unixTime / 86400;
  const OdInt64 msec = (unixTime - days * 86400) * 1000;
  OdUInt32 julianDay = 0;
  OdUInt32 msecOfDay = 0;
  if (!splitTotal((days + kUnixEpochDay) * kMsecPerDay + msec, julianDay, msecOfDay))
    throwOutOfRange();
  setJulianDate(julianDay, msecOfDay);
}

// The fields are taken as local standard time, and _mktime64 returns -1 when it cannot represent
// them.
OdInt64 OdJulianDateTime::getTime() const {
  struct tm fields = cTimeFields(*this);
  return _mktime64(&fields);
}

void OdJulianDateTime::strftime(const OdString& format, OdString& out) const {
  if (format.isEmpty())
    return;
  struct tm fields = cTimeFields(*this);
  fields.tm_wday = dayOfWeek();
  fields.tm_yday = 0;
  WCHAR buffer[256];
  // Zero means the text was empty or did not fit in 256 characters; out then keeps its old value,
  // as it does for an empty format.
  if (wcsftime(buffer, 256, format.wideChars(), &fields) != 0)
    out = buffer;
}

void OdJulianDateTime::ctime(OdString& out) const {
  const OdInt64 seconds = getTime();
  // The C library owns this text and reuses its buffer, so it is copied into out before the
  // trailing newline is removed.
  const WCHAR* text = _wctime64(&seconds);
  if (!text) {
    out.makeEmpty();
    return;
  }
  out = text;
  out.removeChar(u'\n');
}

void OdJulianDateTime::getLocalTime() {
  OdLocalClockReader reader = g_clockReader.load();
  if (!reader) {
    reader = &GetLocalTime;
    g_clockReader.store(reader);
  }
  SYSTEMTIME now{};
  reader(&now);
  setFromSystemTime(now);
}

OdAnsiString odrxCurrentTimeText() {
  // Fixed English names keep the text independent of the locale; Sunday comes first to match
  // dayOfWeek.
  static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  OdJulianDateTime now;
  now.getLocalTime();
  const struct tm fields = cTimeFields(now);
  const int weekday = now.dayOfWeek();
  OdAnsiString text;
  text.formatPrintf("%s %s %2d %02d:%02d:%02d %d", kDays[weekday >= 0 && weekday < 7 ? weekday : 0],
                    kMonths[fields.tm_mon >= 0 && fields.tm_mon < 12 ? fields.tm_mon : 0],
                    fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                    fields.tm_year + 1900);
  return text;
}

// Derived from the local reading, so a replaced clock reader governs universal time too.
void OdJulianDateTime::getUniversalTime() {
  getLocalTime();
  localToUniversal();
}

void OdJulianDateTime::localToUniversal() {
  convertZone(true);
}

void OdJulianDateTime::universalToLocal() {
  convertZone(false);
}

void OdJulianDateTime::fillSystemTime(SYSTEMTIME& systemTime) const {
  OdInt16 month = 0, day = 0, year = 0;
  getDate(month, day, year);
  systemTime.wYear = static_cast<WORD>(year);
  systemTime.wMonth = static_cast<WORD>(month);
  systemTime.wDayOfWeek = static_cast<WORD>(dayOfWeek());
  systemTime.wDay = static_cast<WORD>(day);
  getTime(systemTime.wHour, systemTime.wMinute, systemTime.wSecond, systemTime.wMilliseconds);
}

// The weekday in the structure is ignored, as the day number already determines it. Fields out of
// range throw from the setters.
void OdJulianDateTime::setFromSystemTime(const SYSTEMTIME& systemTime) {
  setDate(static_cast<OdInt16>(systemTime.wMonth), static_cast<OdInt16>(systemTime.wDay),
          static_cast<OdInt16>(systemTime.wYear));
  setTime(systemTime.wHour, systemTime.wMinute, systemTime.wSecond, systemTime.wMilliseconds);
}

// Windows applies the zone offset in force now, not the one for the stamp's own date, so a winter
// stamp converted in summer gets the summer offset.
void OdJulianDateTime::convertZone(bool toUniversal) {
  SYSTEMTIME fields{};
  fillSystemTime(fields);
  FILETIME source{};
  FILETIME converted{};
  SYSTEMTIME result{};
  // A stamp the file-time range cannot hold (a time of day beyond 23:59:59.999, or a date that
  // the shift moves before 1601) is refused rather than converted from garbage.
  const bool ok = SystemTimeToFileTime(&fields, &source) &&
                  (toUniversal ? LocalFileTimeToFileTime(&source, &converted)
                               : FileTimeToLocalFileTime(&source, &converted)) &&
                  FileTimeToSystemTime(&converted, &result) && result.wYear <= 32767;
  if (!ok)
    throwOutOfRange();
  // Working on a copy leaves this stamp unchanged if a setter throws.
  OdJulianDateTime updated(*this);
  updated.setFromSystemTime(result);
  *this = updated;
}
