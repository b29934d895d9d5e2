/*
 * Checks that the header getters hand back what the drawing stores, with values planted directly
 * in the implementation object and read through the public database class. The time tests also
 * control where time comes from: one swaps the local clock reader, and a scope class pins the TZ
 * variable while the drawing is alive. Stamps are stored in universal time, and the local-time
 * getters convert on each read, so the tests look at both the converted result and the unchanged
 * stored value.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/values/OdJulianDateTime.h"

#include "platform/win32/time/WinTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using namespace dbobject_test;

TEST(HeaderGetters, ReadTheStoredValues) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdDbHeaderBlock& header = impl->m_header;
  // The fields are assigned behind the setters' backs, so no range check or notification stands
  // between the planted value and the getter.
  header.m_ANGBASE = 0.5;
  header.m_DIMSHO = 2; // a flag byte out of its range is handed out as it is
  header.m_DRAWORDERCTL = -1;
  header.m_LIMMAX = OdGePoint2d(420.0, 297.0);
  header.m_UCSXDIR = OdGeVector3d(0.0, 1.0, 0.0);
  header.m_PROJECTNAME = OdString(u"P");
  header.m_REQUIREDVERSIONS = 0x8000000000000001ull;
  header.m_CETRANSPARENCY = 0x020000FFu;
  header.m_3DDWFPREC = 4.0;
  impl->setDimapost(OdString(u"[]"));
  impl->m_DIMLWD = -3;

  EXPECT_EQ(database->getANGBASE(), 0.5);
  EXPECT_EQ(database->getDIMSHO(), 2);
  EXPECT_EQ(database->getDRAWORDERCTL(), -1);
  EXPECT_EQ(database->getLIMMAX().x, 420.0);
  EXPECT_EQ(database->getUCSXDIR().y, 1.0);
  EXPECT_EQ(database->getPROJECTNAME(), OdString(u"P"));
  EXPECT_EQ(database->getREQUIREDVERSIONS(), 0x8000000000000001ull);
  EXPECT_EQ(database->getCETRANSPARENCY(), 0x020000FFu);
  EXPECT_EQ(database->get3DDWFPREC(), 4.0);
  EXPECT_EQ(database->getDIMAPOST(), OdString(u"[]"));
  EXPECT_EQ(database->getDIMLWD(), -3);
  // These two were not planted above, so they show what a new drawing starts with.
  EXPECT_EQ(database->getDIMTXT(), 0.18);
  EXPECT_EQ(database->getTEXTSIZE(), 0.2);

  // Colours and strings are copies.
  OdCmColor color = database->getCECOLOR();
  color.setColorIndex(1);
  EXPECT_TRUE(database->getCECOLOR().isByLayer());
}

// The time zone pinned (to universal time unless another is named) for the life of the scope.
class UniversalTimeZone {
public:
  // A TZ that was not set at all is remembered apart from one set to an empty text, because the
  // two must be restored differently.
  explicit UniversalTimeZone(const char* zone = "UTC") {
    if (const char* previous = std::getenv("TZ"))
      m_previous = previous;
    else
      m_unset = true;
    setenv("TZ", zone, 1);
    // The C library keeps its own zone state, and tzset makes it read the changed variable again.
    tzset();
  }
  ~UniversalTimeZone() {
    if (m_unset)
      unsetenv("TZ");
    else
      setenv("TZ", m_previous.c_str(), 1);
    tzset();
  }
  UniversalTimeZone(const UniversalTimeZone&) = delete;
  UniversalTimeZone& operator=(const UniversalTimeZone&) = delete;

private:
  std::string m_previous;
  bool m_unset = false;
};

// One millisecond before midnight on 15 June 2020.
void lastMillisecondOfTheDay(SYSTEMTIME* time) {
  *time = SYSTEMTIME{};
  time->wYear = 2020;
  time->wMonth = 6;
  time->wDay = 15;
  time->wHour = 23;
  time->wMinute = 59;
  time->wSecond = 59;
  time->wMilliseconds = 999;
}

TEST(HeaderGetters, TimeVariablesOfANewDrawing) {
  DatabaseEngineScope scope;
  const UniversalTimeZone utc;
  // The reader is process-wide, so the previous one is put back as soon as the stamps are taken,
  // before an expectation can fail.
  const OdLocalClockReader previous = odrxSetLocalClockReader(&lastMillisecondOfTheDay);
  const OdDbDatabasePtr database = scope.newDatabase();
  database->initTimeVariables();
  odrxSetLocalClockReader(previous);

  const OdJulianDateTime created = database->getTDUCREATE();
  const OdJulianDateTime updated = database->getTDUUPDATE();
  // A day has 86400000 milliseconds; 23:59:59.999 is one short of that.
  EXPECT_EQ(created.msecsPastMidnight(), 86399999u);
  // One millisecond later, not carried into the next day.
  EXPECT_EQ(updated.julianDay(), created.julianDay());
  EXPECT_EQ(updated.msecsPastMidnight(), 86400000u);
  EXPECT_EQ(database->getTDINDWG().julianDay(), 0u);
  EXPECT_EQ(database->getTDINDWG().msecsPastMidnight(), 1u);
  EXPECT_EQ(database->getTDUSRTIMER().msecsPastMidnight(), 1u);
  // The stamp the update holds is beyond the day: its local form keeps what it has.
  EXPECT_NO_THROW(database->getTDUPDATE());
}

TEST(HeaderGetters, CreationDateInLocalTime) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  // 15 June 2020, 12:30:00 universal time.
  OdJulianDateTime universal;
  universal.setDate(6, 15, 2020);
  universal.setTime(12, 30, 0, 0);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_TDUCREATE = universal;

  // The same instant in the local zone, by the C library.
  std::tm asUniversal{};
  asUniversal.tm_year = 2020 - 1900;
  asUniversal.tm_mon = 5;
  asUniversal.tm_mday = 15;
  asUniversal.tm_hour = 12;
  asUniversal.tm_min = 30;
  // timegm takes the fields as universal time and localtime_r applies the zone of the machine, so
  // the expected values hold wherever the test runs.
  const std::time_t seconds = timegm(&asUniversal);
  std::tm local{};
  localtime_r(&seconds, &local);

  const OdJulianDateTime created = database->getTDCREATE();
  EXPECT_EQ(created.hour(), local.tm_hour);
  EXPECT_EQ(created.minute(), local.tm_min);
  EXPECT_EQ(created.day(), local.tm_mday);
  // The stored value stays universal.
  EXPECT_EQ(database->getTDUCREATE(), universal);
}

TEST(HeaderGetters, LocalUpdateTimeIsTheStoredUpdateInTheLocalZone) {
  DatabaseEngineScope scope;
  // POSIX zone texts count westward, so the minus sign puts this zone eight hours ahead of
  // universal time.
  const UniversalTimeZone eightHoursEast("CST-8");
  const OdDbDatabasePtr database = scope.newDatabase();
  // 15 June 2020, 20:30:00.250 universal time: 16 June, 04:30 eight hours east.
  OdJulianDateTime universal;
  universal.setDate(6, 15, 2020);
  universal.setTime(20, 30, 0, 250);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_TDUUPDATE = universal;

  const OdJulianDateTime local = database->localUpdateTime();
  // 20:30 plus eight hours is 28:30, which has to carry into the next Julian day and leave 04:30.
  EXPECT_EQ(local.julianDay(), universal.julianDay() + 1);
  EXPECT_EQ(local.hour(), 4);
  EXPECT_EQ(local.minute(), 30);
  EXPECT_EQ(local.msecsPastMidnight() % 1000, 250u);
  EXPECT_EQ(database->getTDUUPDATE(), universal);
}

} // namespace
