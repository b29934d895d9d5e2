#pragma once
// OdJulianDateTime: a date and time of day as {Julian day number, milliseconds since midnight},
// both unsigned 32-bit. Day 0 means that no date is set and reads as 1 January 1990.
//
// Day numbers and calendar dates convert with the Fliegel and Van Flandern rule in signed 32-bit
// arithmetic (1 January 1970 is day 2440588); dates whose year reads below 1801 come back as
// 1 January 1601. Bad calendar or time fields throw OdError 145 ("Out of range").

#include "runtime/OdTypes.h"

class OdAnsiString;
class OdString;
struct SYSTEMTIME;

class OdJulianDateTime {
public:
  enum InitialValue {
    kInitZero = 1,
    kInitLocalTime = 2,
    kInitUniversalTime = 3,
  };

  OdJulianDateTime() = default;
  // kInitLocalTime reads the local clock, kInitUniversalTime the local clock converted to
  // universal time; any other value gives the zero stamp.
  explicit OdJulianDateTime(InitialValue initialValue);

  OdUInt32 julianDay() const { return m_julianDay; }
  OdUInt32 msecsPastMidnight() const { return m_msec; }
  // The day alone; the milliseconds stay.
  void setJulianDay(OdUInt32 julianDay) { m_julianDay = julianDay; }
  // Both fields as given, unchecked.
  void setJulianDate(OdUInt32 julianDay, OdUInt32 msec) {
    m_julianDay = julianDay;
    m_msec = msec;
  }
  // Day + milliseconds / 86400000.
  double asJulianDouble() const;
  // The integer part becomes the day, the fraction the milliseconds (both truncated). A negative
  // value, or one beyond the 32-bit day range, leaves the stamp unchanged.
  void setJulianDouble(double value);

  void getDate(OdInt16& month, OdInt16& day, OdInt16& year) const;
  // Month 1..12, day 1..31, year above 0; the day is not checked against the month's length
  // (31 February is 3 March, or 2 March in a leap year). The milliseconds stay.
  void setDate(OdInt16 month, OdInt16 day, OdInt16 year);
  OdInt16 month() const;
  OdInt16 day() const;
  OdInt16 year() const;
  void setMonth(OdInt16 month);
  void setDay(OdInt16 day);
  // 0 = Sunday; day 0 reads as a Monday.
  OdInt16 dayOfWeek() const;

  void getTime(OdUInt16& hour, OdUInt16& minute, OdUInt16& second, OdUInt16& msec) const;
  // Field by field: stops with OdError 145 at the first bad field, keeping those set before it.
  void setTime(OdUInt16 hour, OdUInt16 minute, OdUInt16 second, OdUInt16 msec);
  OdUInt16 hour() const;
  OdUInt16 minute() const;
  OdUInt16 second() const;
  OdUInt16 millisecond() const;
  void setHour(OdUInt16 hour);
  void setMinute(OdUInt16 minute);

  bool operator==(const OdJulianDateTime& other) const {
    return m_julianDay == other.m_julianDay && m_msec == other.m_msec;
  }
  bool operator!=(const OdJulianDateTime& other) const { return !(*this == other); }
  bool operator<(const OdJulianDateTime& other) const {
    return m_julianDay < other.m_julianDay ||
           (m_julianDay == other.m_julianDay && m_msec < other.m_msec);
  }
  // Adds both fields, carrying whole days out of the milliseconds.
  OdJulianDateTime& operator+=(const OdJulianDateTime& other);
  // The span from an earlier stamp to this one; an other stamp later than this one gives the
  // zero stamp.
  OdJulianDateTime& operator-=(const OdJulianDateTime& other);

  // The current local time of the system clock.
  void getLocalTime();
  // The current local time converted to universal time.
  void getUniversalTime();
  void localToUniversal();
  void universalToLocal();

  // Seconds since 1 January 1970, as they stand (no time-zone conversion).
  void setTime(OdInt64 unixTime);
  // The stamp read as local time, as seconds since 1 January 1970 UTC; -1 outside 1970..3000.
  OdInt64 getTime() const;
  // Formats with the C library's wide strftime (Windows conventions). An empty format, or a
  // result that is empty or longer than 255 characters, leaves `out` as it was.
  void strftime(const OdString& format, OdString& out) const;
  // "Wed Jan 02 02:03:55 1980" for getTime(); empty when that is outside the library's range.
  void ctime(OdString& out) const;

private:
  void setFromSystemTime(const SYSTEMTIME& systemTime);
  void fillSystemTime(SYSTEMTIME& systemTime) const;
  // Converts through file times with one of the two local/universal conversions.
  void convertZone(bool toUniversal);

  OdUInt32 m_julianDay = 0;
  OdUInt32 m_msec = 0;
};

// The current local time (getLocalTime) as the C library's ctime writes it, without the line end:
// "Www Mmm dd hh:mm:ss yyyy", the day padded with a blank ("Wed Jan  2 02:03:55 1980").
OdAnsiString odrxCurrentTimeText();

// The local clock reader behind getLocalTime: GetLocalTime unless replaced. Returns the reader
// in place before; null restores GetLocalTime.
using OdLocalClockReader = void (*)(SYSTEMTIME* systemTime);
OdLocalClockReader odrxSetLocalClockReader(OdLocalClockReader reader);
