/*
 * Registers the run-time classes of the index, filter and block iterator bases and files the data
 * the first two share with their derived classes. The state behind the index methods is one Julian
 * date, the time of the last update: the setter and both readers store it, both writers file it,
 * and isUpToDate compares it with the database's own update time. Filtering and rebuilding are
 * left to derived classes, so the base throws for an iterator and does nothing on a rebuild.
 */
#include "database/entities/planar/OdDbFilter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/planar/OdDbIndexImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdJulianDateTime.h"

namespace {

// 24 × 60 × 60 × 1000, one more than the last valid time of a day, 86399999.
constexpr OdUInt32 kMsecsPerDay = 86400000;

// A run-time class of the index family without a constructor.
class OdDbBlockChangeIteratorImpl : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBlockChangeIteratorImpl);
};

} // namespace

OD_RX_DEFINE_CLASS(OdDbBlockIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbFilteredBlockIterator, OdDbBlockIterator, nullptr)
OD_RX_DEFINE_CLASS(OdDbBlockChangeIteratorImpl, OdRxObject, nullptr)
OD_DB_DEFINE_CLASS(OdDbFilter, OdDbObject, .className = u"AcDbFilter")
OD_RX_DEFINE_CLASS(OdDbIndex, OdDbObject, &OdDbIndex::pseudoConstructor, .dwgVersion = 20,
                   .dxfName = u"INDEX", .appName = u"AutoCAD 2000", .customFlags = 0x80,
                   .className = u"AcDbIndex")

void OdDbIndex::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbIndex, OdDbIndexImpl)

void OdDbIndex::registerClass() {
  rxInit();
  // The base goes before the filtered iterator that names it as parent; unregisterClass takes them
  // down in reverse.
  OdDbBlockIterator::rxInit();
  OdDbFilteredBlockIterator::rxInit();
  OdDbBlockChangeIteratorImpl::rxInit();
}

void OdDbIndex::unregisterClass() {
  OdDbBlockChangeIteratorImpl::rxUninit();
  OdDbFilteredBlockIterator::rxUninit();
  OdDbBlockIterator::rxUninit();
  rxUninit();
}

// --- filter ---

void OdDbFilter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbFilter"));
}

OdResult OdDbFilter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // The filter's own groups are read past so that the filer stands at the next subclass when a
  // derived class goes on reading.
  if (filer->atSubclassData(OdString(u"AcDbFilter"))) {
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  return eOk;
}

// --- index ---

OdDbFilteredBlockIteratorPtr OdDbIndex::newIterator(const OdDbFilter*) const {
  throw OdError(eNotApplicable);
}

void OdDbIndex::rebuildAll() {}

void OdDbIndex::rebuildChanged() {}

bool OdDbIndex::isUpToDate() const {
  const OdJulianDateTime date = OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt;
  requireOpenForRead();
  OdDbDatabase* db = database();
  if (db == nullptr)
    return false;
  const OdJulianDateTime updated = db->localUpdateTime();
  // The day decides first and the milliseconds count only within the same day: an index of day 101
  // at 0 ms is newer than an update of day 100 at 86399999 ms. Equal times count as up to date.
  if (date.julianDay() != updated.julianDay())
    return date.julianDay() > updated.julianDay();
  return date.msecsPastMidnight() >= updated.msecsPastMidnight();
}

OdJulianDateTime OdDbIndex::lastUpdatedAt() const {
  requireOpenForRead();
  return OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt;
}

void OdDbIndex::setLastUpdatedAt(const OdJulianDateTime& date) {
  OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt = date;
}

void OdDbIndex::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdJulianDateTime& date = OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt;
  filer->writeInt32(static_cast<OdInt32>(date.julianDay()));
  filer->writeInt32(static_cast<OdInt32>(date.msecsPastMidnight()));
}

OdResult OdDbIndex::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  const auto day = static_cast<OdUInt32>(filer->readInt32());
  const auto msecs = static_cast<OdUInt32>(filer->readInt32());
  // Keeps the time within the day: 90000000 becomes 86399999, and so does a filed -1, which the
  // cast has turned into a very large unsigned value.
  OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt.setJulianDate(
      day, msecs >= kMsecsPerDay ? kMsecsPerDay - 1 : msecs);
  return eOk;
}

void OdDbIndex::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbIndex"));
  // Day and time go out as one number, unlike the two integers of the DWG form.
  filer->writeDouble(40, OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt.asJulianDouble());
}

OdResult OdDbIndex::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbIndex")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() == 40) {
      const double value = filer->readDouble();
      // The comparison is also false for NaN, so neither that nor a negative date replaces the
      // stored one.
      if (value >= 0)
        OdDbIndexImpl::getImpl(this)->m_lastUpdatedAt.setJulianDouble(value);
    }
  }
  return eOk;
}
