// Viewport records and the viewport table: drafting aids, defaults of a new drawing, DWG and DXF
// filing, the corner check, audit, the active viewport and adding records of repeated names.

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/internal/OdDbViewRecordFiling.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"

#include <atomic>
#include <cmath>

// Holds the settings of tiled viewports and makes the active viewport's UCS the drawing's own. The
// DWG and DXF readers run validateCorners, which replaces an unusable tile rectangle by the full
// area. Several records may share the name *Active; the first unerased one in the table's item
// order is the active one, so that order matters. Closing the changed active record, or the
// changed table, in TILEMODE reaches synchroniseUcs, which passes a saved UCS and elevation to the
// drawing, resets viewports that follow the UCS and then asks for a sun.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord,
                            OdDbViewportTableRecordImpl)

namespace {

using Impl = OdDbViewportTableRecordImpl;

// The aspect ratio of a new drawing's viewport.
constexpr double kDefaultAspect = 0.5068493151;

const Impl* readImpl(const OdDbViewportTableRecord* record) {
  return static_cast<const Impl*>(record->requireOpenForRead());
}

Impl* writeImpl(OdDbViewportTableRecord* record) {
  record->requireOpenForWrite();
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(record));
}

void requireUnitCorner(const OdGePoint2d& corner) {
  // Written as a negated test so that NaN, for which these comparisons are false, is refused along
  // with values outside 0 to 1.
  if (!(corner.x >= 0.0 && corner.x <= 1.0 && corner.y >= 0.0 && corner.y <= 1.0))
    throw OdError(eInvalidInput);
}

OdInt16 withBit(OdInt16 value, OdInt16 bit, bool on) {
  // Sets or clears one bit and keeps the rest: value 5 with bit 4 off gives 1. The operators
  // promote to int, hence the cast.
  return static_cast<OdInt16>(on ? (value | bit) : (value & ~bit));
}

double aspectRatio(const Impl* impl) {
  // Avoids dividing by zero when the height is zero. With the defaults the width is 9 / 0.5068 =
  // 17.757, so the ratio is 17.757 / 9 = 1.973, the inverse of kDefaultAspect.
  return impl->m_viewHeight == 0.0 ? 0.0 : impl->m_viewWidth / impl->m_viewHeight;
}

OdInt16 iconBits(const Impl* impl, bool withFlag4) {
  // On is 1, at origin is 2 and flag 4 is 4, so an icon that is on and at the origin gives 3.
  // readCommonGroup takes the same bits apart for group 74.
  OdInt16 bits = 0;
  if (impl->m_iconOn)
    bits |= 1;
  if (impl->m_iconAtOrigin)
    bits |= 2;
  if (withFlag4 && impl->m_ucsIconFlag4)
    bits |= 4;
  return bits;
}

bool isActiveName(const OdString& name) {
  // The comparison ignores case, so *ACTIVE matches too.
  return odrxCompareNoCase(name.wideChars(), u"*Active") == 0;
}

// The groups of the DXF record that both DXF forms read (R12 without the icon's flag 4); false for
// groups of the newer form only.
bool readCommonGroup(OdDbViewportTableRecord* record, Impl* impl, OdDbDxfFiler* filer, int code,
                     bool iconFlag4) {
  // Several codes differ from those of a view record: 10 is the lower left corner here, not the
  // view centre, and 50 is the snap angle, not the twist. After false the item's value is still
  // unread and can be offered to another reader.
  switch (code) {
  case 2:
    impl->setNameRaw(filer->readStringValue());
    return true;
  case 10:
    filer->readPoint2d(impl->m_lowerLeft);
    return true;
  case 11:
    filer->readPoint2d(impl->m_upperRight);
    return true;
  case 12:
    filer->readPoint2d(impl->m_viewCenter);
    return true;
  case 13:
    filer->readPoint2d(impl->m_snapBase);
    return true;
  case 14:
    filer->readVector2d(impl->m_snapSpacing);
    return true;
  case 15:
    filer->readVector2d(impl->m_gridSpacing);
    return true;
  case 16:
    filer->readVector3d(impl->m_viewDirection);
    // No direction looks along nothing: the drawing is seen from above.
    if (impl->m_viewDirection.isZeroLength())
      impl->m_viewDirection = OdGeVector3d::kZAxis;
    return true;
  case 17:
    filer->readPoint3d(impl->m_target);
    return true;
  case 40:
    // Has to arrive before group 41, which is multiplied by it; writeCommonGroups writes them in
    // that order. A height of 9 and a ratio of 1.973 give a width of about 17.76.
    impl->m_viewHeight = filer->readDouble();
    return true;
  case 41:
    // The aspect ratio of the height read before it.
    impl->m_viewWidth = filer->readDouble() * impl->m_viewHeight;
    return true;
  case 42:
    record->setLensLength(filer->readDouble());
    return true;
  case 43:
    impl->m_frontClipDistance = filer->readDouble();
    return true;
  case 44:
    impl->m_backClipDistance = filer->readDouble();
    return true;
  case 50:
    impl->m_snapAngle = filer->readAngle();
    return true;
  case 51:
    impl->m_twistAngle = filer->readAngle();
    return true;
  case 68:
    // The values of groups 68 and 69 are kept in memory and copied between records, but
    // writeCommonGroups does not write them.
    impl->m_dxfStatus = filer->readInt16();
    return true;
  case 69:
    impl->m_dxfId = filer->readInt16();
    return true;
  case 70:
    impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
    return true;
  case 71:
    impl->m_viewMode = OdViInfo::viewModeFromDxf(filer->readInt16());
    return true;
  case 72:
    impl->m_circleSides = filer->readUInt16();
    return true;
  case 73:
    impl->m_fastZoom = filer->readInt16() == 1;
    return true;
  case 74: {
    // With iconFlag4 false the third bit is ignored and the stored flag keeps its value, since the
    // R12 form does not carry it.
    const OdInt16 bits = filer->readInt16();
    impl->m_iconOn = (bits & 1) != 0;
    impl->m_iconAtOrigin = (bits & 2) != 0;
    if (iconFlag4)
      impl->m_ucsIconFlag4 = (bits & 4) != 0;
    return true;
  }
  case 75:
    impl->m_snapOn = filer->readInt16() == 1;
    return true;
  case 76:
    impl->m_gridOn = filer->readInt16() == 1;
    return true;
  case 77:
    impl->m_isometricSnap = filer->readInt16() == 1;
    return true;
  case 78:
    impl->m_snapIsoPair = filer->readInt16();
    return true;
  default:
    return false;
  }
}

void writeCommonGroups(const Impl* impl, OdDbDxfFiler* filer, bool iconFlag4) {
  filer->writePoint2d(10, impl->m_lowerLeft);
  filer->writePoint2d(11, impl->m_upperRight);
  filer->writePoint2d(12, impl->m_viewCenter);
  filer->writePoint2d(13, impl->m_snapBase);
  filer->writeVector2d(14, impl->m_snapSpacing);
  filer->writeVector2d(15, impl->m_gridSpacing);
  filer->writeVector3d(16, impl->m_viewDirection);
  filer->writePoint3d(17, impl->m_target);
  filer->writeDouble(40, impl->m_viewHeight);
  filer->writeDouble(41, aspectRatio(impl));
  filer->writeDouble(42, impl->m_lensLength);
  filer->writeDouble(43, impl->m_frontClipDistance);
  filer->writeDouble(44, impl->m_backClipDistance);
  filer->writeAngle(50, impl->m_snapAngle);
  filer->writeAngle(51, impl->m_twistAngle);
  filer->writeInt16(71, OdViInfo::viewModeToDxf(impl->m_viewMode));
  filer->writeInt16(72, static_cast<OdInt16>(impl->m_circleSides));
  filer->writeInt16(73, impl->m_fastZoom ? 1 : 0);
  filer->writeInt16(74, iconBits(impl, iconFlag4));
  filer->writeInt16(75, impl->m_snapOn ? 1 : 0);
  filer->writeInt16(76, impl->m_gridOn ? 1 : 0);
  filer->writeInt16(77, impl->m_isometricSnap ? 1 : 0);
  filer->writeInt16(78, impl->m_snapIsoPair);
}

} // namespace

OdString oddbViewportRoundTripKey(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) {
  // Builds a text key from the two corners: (0, 0) and (0.5, 1) give VTR_0.000_0.000_0.500_1.000_.
  // Corners that differ only beyond the third decimal can get the same key.
  OdString key;
  key.format(u"VTR_%04.3f_%04.3f_%04.3f_%04.3f_", lowerLeft.x, lowerLeft.y, upperRight.x,
             upperRight.y);
  // A decimal comma must never reach the key.
  key.replaceChar(u',', u'.');
  return key;
}

// --- implementation ---

OdDbViewportTableRecordImpl::OdDbViewportTableRecordImpl() {
  // The same view a non-metric setDefaults gives: 9 units high, about 17.757 wide, with the centre
  // at half the height.
  m_viewHeight = 9.0;
  m_viewWidth = 9.0 / kDefaultAspect;
  m_viewCenter = OdGePoint2d(10.42990654205607, 4.5);
  m_ucsSaved = true;
}

void OdDbViewportTableRecordImpl::setModified(bool modified) {
  OdDbAbstractViewTableRecordImpl::setModified(modified);
  // The graphics flag follows the modified state both ways: it is set and cleared together with
  // it.
  setFlags(kModifiedGraphics, modified);
}

void OdDbViewportTableRecordImpl::setName(const OdString& name) {
  // After the name is stored, the owner's sorted index is marked stale, because the record's place
  // in it came from the old name. A record without an owner has no index to mark.
  setNameRaw(name);
  const OdDbObjectId owner = ownerId();
  if (owner.isNull())
    return;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(owner.openObjectOrNull(OdDb::kForWrite));
  if (!table.isNull())
    OdDbSymbolTableImpl::getImpl(table)->m_sorted = false;
}

void OdDbViewportTableRecordImpl::setDefaults(bool metric) {
  m_upperRight = OdGePoint2d(1.0, 1.0);
  m_snapIsoPair = 0;
  m_snapAngle = 0.0;
  m_dxfStatus = 0;
  m_dxfId = 0;
  m_fastZoom = true;
  m_iconOn = true;
  m_iconAtOrigin = true;
  m_gridOn = false;
  m_snapOn = false;
  m_isometricSnap = false;
  m_ucsIconFlag4 = false;
  m_lensLength = 50.0;
  m_ucsSaved = true;
  m_circleSides = 100;
  m_xAxis = OdGeVector3d::kXAxis;
  m_yAxis = OdGeVector3d::kYAxis;
  m_viewDirection = OdGeVector3d::kZAxis;
  // The view centre sits at half the height in both cases. Metric: 297 high, centre at 148.5,
  // width 297 / 0.5068 = about 586. Otherwise: 9 high, centre at 4.5, width about 17.757.
  if (metric) {
    m_viewCenter = OdGePoint2d(344.1869158878504, 148.5);
    m_snapSpacing = OdGeVector2d(10.0, 10.0);
    m_gridSpacing = OdGeVector2d(10.0, 10.0);
    m_viewHeight = 297.0;
  } else {
    m_viewCenter = OdGePoint2d(10.42990654205607, 4.5);
    m_snapSpacing = OdGeVector2d(0.5, 0.5);
    m_gridSpacing = OdGeVector2d(0.5, 0.5);
    m_viewHeight = 9.0;
  }
  m_viewWidth = m_viewHeight / kDefaultAspect;
  m_ambientColor.setColorIndex(250);
}

void OdDbViewportTableRecordImpl::validateCorners(OdDbViewportTableRecord* record,
                                                  OdDbFiler* filer) {
  // The corners are valid when all four values lie in 0 to 1 and the lower left is strictly below
  // and left of the upper right. (0.5, 0) to (0.5, 1) has no width and fails. NaN fails as well,
  // because its comparisons are false.
  const auto inUnit = [](double value) { return value >= 0.0 && value <= 1.0; };
  const bool valid = inUnit(m_lowerLeft.x) && inUnit(m_lowerLeft.y) && inUnit(m_upperRight.x) &&
                     inUnit(m_upperRight.y) && m_lowerLeft.x < m_upperRight.x &&
                     m_lowerLeft.y < m_upperRight.y;
  if (valid)
    return;
  OdDbDatabase* db = database() ? database() : filer->database();
  // Without an audit the corners are reset silently. The report has to come before the reset, as
  // its text shows the bad values.
  if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
    OdDbAuditReport report(record, auditInfo, db);
    report.error(report.text(eTilemodeViewportCorners, m_lowerLeft.x, m_lowerLeft.y, m_upperRight.x,
                             m_upperRight.y),
                 report.text(eNotWithin0011), report.text(eSetTo0011));
    // Repaired whatever the audit's mode.
    report.finish();
    // The reset below happens outside fix mode too, so the correction is added to the fixed count
    // here by hand.
    if (!auditInfo->isFixMode())
      auditInfo->addErrorsFixed(1);
  }
  m_lowerLeft = OdGePoint2d(0.0, 0.0);
  m_upperRight = OdGePoint2d(1.0, 1.0);
}

void OdDbViewportTableRecordImpl::auditRecord(OdDbAbstractViewTableRecord* record,
                                              OdAuditInfo* auditInfo) {
  OdDbAbstractViewTableRecordImpl::auditRecord(record, auditInfo);
  OdDbDatabase* db = database();
  // The snap spacing used for repair matches setDefaults: 10 for metric drawings, 0.5 for others
  // and for a record without a database.
  const double spacing = db && db->getMEASUREMENT() == 1 ? 10.0 : 0.5;
  OdDbAuditReport report(record, auditInfo, db);
  const bool fix = report.fix();
  oddbAuditSnapIncrement(report, record, m_snapSpacing, spacing);
  // Only negative spacing is an error here, zero is allowed. X and Y are handled apart, so (-1, 5)
  // becomes (0, 5).
  if (m_gridSpacing.x < 0.0) {
    report.error(report.text(eGridXIncrement, m_gridSpacing.x), report.text(eNot0_489),
                 report.text(eSetTo, 0.0));
    if (fix) {
      oddbOpenForRepair(record);
      m_gridSpacing.x = 0.0;
    }
  }
  if (m_gridSpacing.y < 0.0) {
    report.error(report.text(eGridYIncrement, m_gridSpacing.y), report.text(eNot0_489),
                 report.text(eSetTo, 0.0));
    if (fix) {
      oddbOpenForRepair(record);
      m_gridSpacing.y = 0.0;
    }
  }
  const auto auditAxis = [&](OdGeVector3d& axis, OdUInt32 message, const OdGeVector3d& world) {
    // An axis must have length 1 within the vector tolerance. (2, 0, 0) is scaled to (1, 0, 0); a
    // zero vector has no direction to keep, so the world axis takes its place.
    const double length = axis.length();
    if (length != 0.0 && std::fabs(length - 1.0) <= OdGeContext::tol.equalVector())
      return;
    report.error(report.text(message), OdString(), report.text(eResized));
    if (fix) {
      oddbOpenForRepair(record);
      axis = length == 0.0 ? world : axis.normal();
    }
  };
  auditAxis(m_xAxis, eUCSXAxisNonUnitLength, OdGeVector3d::kXAxis);
  auditAxis(m_yAxis, eUCSYAxisNonUnitLength, OdGeVector3d::kYAxis);
  if (std::fabs(m_viewCenter.x) > 1e100 || std::fabs(m_viewCenter.y) > 1e100) {
    report.error(report.text(eViewportCenter, m_viewCenter.x, m_viewCenter.y),
                 report.text(eInvalid), report.text(eSetTo00));
    if (fix) {
      oddbOpenForRepair(record);
      m_viewCenter = OdGePoint2d(0.0, 0.0);
      auditInfo->setFlagA();
      // The zoom to extents is tried only if the record provides OdDbAbstractViewportData;
      // otherwise the view stays centred at the origin.
      if (!OdDbAbstractViewportData::cast(record).isNull())
        oddbZoomViewportExtents(record);
    }
  }
}

// --- record operations ---

OdGePoint2d OdDbViewportTableRecord::lowerLeftCorner() const {
  return readImpl(this)->m_lowerLeft;
}
void OdDbViewportTableRecord::setLowerLeftCorner(const OdGePoint2d& corner) {
  // Checked before the write gate, so a refused corner leaves the record unmodified. The other
  // corner is not consulted: the two may be out of order between two calls, and that order is
  // tested by validateCorners when a file is read.
  requireUnitCorner(corner);
  writeImpl(this)->m_lowerLeft = corner;
}
OdGePoint2d OdDbViewportTableRecord::upperRightCorner() const {
  return readImpl(this)->m_upperRight;
}
void OdDbViewportTableRecord::setUpperRightCorner(const OdGePoint2d& corner) {
  requireUnitCorner(corner);
  writeImpl(this)->m_upperRight = corner;
}
bool OdDbViewportTableRecord::isUcsFollowModeOn() const {
  // This switch is a bit of the view mode, not a field of its own, yet DWG files it as a separate
  // bool.
  return readImpl(this)->viewModeBit(OdViInfo::kUcsFollow);
}
void OdDbViewportTableRecord::setUcsFollowModeOn(bool on) {
  writeImpl(this)->setViewModeBit(OdViInfo::kUcsFollow, on);
}
OdUInt16 OdDbViewportTableRecord::circleSides() const {
  return readImpl(this)->m_circleSides;
}
void OdDbViewportTableRecord::setCircleSides(OdUInt16 sides) {
  writeImpl(this)->m_circleSides = sides;
}
bool OdDbViewportTableRecord::fastZoomsEnabled() const {
  return readImpl(this)->m_fastZoom;
}
void OdDbViewportTableRecord::setFastZoomsEnabled(bool enabled) {
  writeImpl(this)->m_fastZoom = enabled;
}
bool OdDbViewportTableRecord::iconEnabled() const {
  return readImpl(this)->m_iconOn;
}
void OdDbViewportTableRecord::setIconEnabled(bool enabled) {
  writeImpl(this)->m_iconOn = enabled;
}
bool OdDbViewportTableRecord::iconAtOrigin() const {
  return readImpl(this)->m_iconAtOrigin;
}
void OdDbViewportTableRecord::setIconAtOrigin(bool atOrigin) {
  writeImpl(this)->m_iconAtOrigin = atOrigin;
}
bool OdDbViewportTableRecord::gridEnabled() const {
  return readImpl(this)->m_gridOn;
}
void OdDbViewportTableRecord::setGridEnabled(bool enabled) {
  writeImpl(this)->m_gridOn = enabled;
}
OdGeVector2d OdDbViewportTableRecord::gridIncrements() const {
  return readImpl(this)->m_gridSpacing;
}
void OdDbViewportTableRecord::setGridIncrements(const OdGeVector2d& increments) {
  writeImpl(this)->m_gridSpacing = increments;
}
bool OdDbViewportTableRecord::snapEnabled() const {
  return readImpl(this)->m_snapOn;
}
void OdDbViewportTableRecord::setSnapEnabled(bool enabled) {
  writeImpl(this)->m_snapOn = enabled;
}
bool OdDbViewportTableRecord::isometricSnapEnabled() const {
  return readImpl(this)->m_isometricSnap;
}
void OdDbViewportTableRecord::setIsometricSnapEnabled(bool enabled) {
  writeImpl(this)->m_isometricSnap = enabled;
}
OdInt16 OdDbViewportTableRecord::snapPair() const {
  return readImpl(this)->m_snapIsoPair;
}
void OdDbViewportTableRecord::setSnapPair(OdInt16 pair) {
  writeImpl(this)->m_snapIsoPair = pair;
}
double OdDbViewportTableRecord::snapAngle() const {
  return readImpl(this)->m_snapAngle;
}
void OdDbViewportTableRecord::setSnapAngle(double angle) {
  writeImpl(this)->m_snapAngle = angle;
}
OdGePoint2d OdDbViewportTableRecord::snapBase() const {
  return readImpl(this)->m_snapBase;
}
void OdDbViewportTableRecord::setSnapBase(const OdGePoint2d& base) {
  writeImpl(this)->m_snapBase = base;
}
OdGeVector2d OdDbViewportTableRecord::snapIncrements() const {
  return readImpl(this)->m_snapSpacing;
}
void OdDbViewportTableRecord::setSnapIncrements(const OdGeVector2d& increments) {
  writeImpl(this)->m_snapSpacing = increments;
}
bool OdDbViewportTableRecord::isUcsSavedWithViewport() const {
  return readImpl(this)->m_ucsSaved;
}
void OdDbViewportTableRecord::setUcsPerViewport(bool saved) {
  writeImpl(this)->m_ucsSaved = saved;
}
bool OdDbViewportTableRecord::isGridBoundToLimits() const {
  // The stored bit has the opposite sense: set means the grid goes beyond the limits. A cleared
  // bit therefore reads as bound.
  return (readImpl(this)->m_gridDisplay & Impl::kGridBeyondLimits) == 0;
}
void OdDbViewportTableRecord::setGridBoundToLimits(bool bound) {
  Impl* impl = writeImpl(this);
  impl->m_gridDisplay = withBit(impl->m_gridDisplay, Impl::kGridBeyondLimits, !bound);
}
bool OdDbViewportTableRecord::isGridAdaptive() const {
  return (readImpl(this)->m_gridDisplay & Impl::kGridAdaptive) != 0;
}
void OdDbViewportTableRecord::setGridAdaptive(bool adaptive) {
  Impl* impl = writeImpl(this);
  impl->m_gridDisplay = withBit(impl->m_gridDisplay, Impl::kGridAdaptive, adaptive);
}
bool OdDbViewportTableRecord::isGridSubdivisionRestricted() const {
  return (readImpl(this)->m_gridDisplay & Impl::kGridSubdivision) == 0;
}
void OdDbViewportTableRecord::setGridSubdivisionRestricted(bool restricted) {
  Impl* impl = writeImpl(this);
  // Inverted like the limits bit: restricting subdivision clears kGridSubdivision.
  impl->m_gridDisplay = withBit(impl->m_gridDisplay, Impl::kGridSubdivision, !restricted);
}
bool OdDbViewportTableRecord::isGridFollow() const {
  return (readImpl(this)->m_gridDisplay & Impl::kGridFollow) != 0;
}
void OdDbViewportTableRecord::setGridFollow(bool follow) {
  Impl* impl = writeImpl(this);
  impl->m_gridDisplay = withBit(impl->m_gridDisplay, Impl::kGridFollow, follow);
}
OdInt16 OdDbViewportTableRecord::gridMajor() const {
  return readImpl(this)->m_gridMajor;
}
void OdDbViewportTableRecord::setGridMajor(OdInt16 gridMajor) {
  writeImpl(this)->m_gridMajor = gridMajor;
}
OdGsView* OdDbViewportTableRecord::gsView() const {
  return readImpl(this)->m_pGsView;
}
void OdDbViewportTableRecord::setGsView(OdGsView* view) {
  // Not part of the drawing: no write gate, no modification.
  const_cast<Impl*>(readImpl(this))->m_pGsView = view;
}
void OdDbViewportTableRecord::setDefaults(bool metric) {
  static_cast<Impl*>(OdDbObjectImpl::getImpl(this))->setDefaults(metric);
}

void OdDbViewportTableRecord::copyFromObject(const OdRxObject* source) {
  OdDbAbstractViewTableRecord::copyFromObject(source);
  // The fields below exist only in viewport records, so they need a source of this class. Any
  // other source stops here with just the base class part copied.
  const OdDbViewportTableRecordPtr other = OdDbViewportTableRecord::cast(source);
  if (other.isNull())
    return;
  const Impl* from = static_cast<const Impl*>(OdDbObjectImpl::getImpl(other));
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  impl->m_fastZoom = from->m_fastZoom;
  impl->m_iconOn = from->m_iconOn;
  impl->m_iconAtOrigin = from->m_iconAtOrigin;
  impl->m_gridOn = from->m_gridOn;
  impl->m_snapOn = from->m_snapOn;
  impl->m_isometricSnap = from->m_isometricSnap;
  impl->m_ucsIconFlag4 = from->m_ucsIconFlag4;
  impl->m_lowerLeft = from->m_lowerLeft;
  impl->m_upperRight = from->m_upperRight;
  impl->m_snapBase = from->m_snapBase;
  impl->m_snapSpacing = from->m_snapSpacing;
  impl->m_gridSpacing = from->m_gridSpacing;
  impl->m_snapAngle = from->m_snapAngle;
  impl->m_dxfStatus = from->m_dxfStatus;
  impl->m_dxfId = from->m_dxfId;
  impl->m_circleSides = from->m_circleSides;
  impl->m_snapIsoPair = from->m_snapIsoPair;
}

// --- DWG ---

OdResult OdDbViewportTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbAbstractViewTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  const OdDb::DwgVersion version = filer->dwgVersion();
  // DWG has no codes, so the reads from here on must keep the order and version tests of
  // writeDwgFields; one mismatch shifts every later value.
  impl->m_lowerLeft = filer->readPoint2d();
  impl->m_upperRight = filer->readPoint2d();
  impl->setViewModeBit(OdViInfo::kUcsFollow, filer->readBool());
  impl->m_circleSides = filer->readUInt16();
  impl->m_fastZoom = filer->readBool();
  impl->m_iconOn = filer->readBool();
  impl->m_iconAtOrigin = filer->readBool();
  impl->m_gridOn = filer->readBool();
  impl->m_gridSpacing = filer->readVector2d();
  impl->m_snapOn = filer->readBool();
  impl->m_isometricSnap = filer->readBool();
  impl->m_snapIsoPair = filer->readInt16();
  if (version != OdDb::kAC701a) {
    impl->m_snapAngle = filer->readDouble();
    impl->m_snapBase = filer->readPoint2d();
  }
  impl->m_snapSpacing = filer->readVector2d();
  if (version > OdDb::kAC1014) {
    impl->m_ucsIconFlag4 = filer->readBool();
    impl->m_ucsSaved = filer->readBool();
    // Read whatever m_ucsSaved says. A view record differs: its UCS block is there only when its
    // flag is true.
    oddbReadViewUcsDwg(impl, filer);
  }
  // Can stand between reads because it takes none of the filed values; it needs only the corners
  // read above.
  impl->validateCorners(this, filer);
  if (version > OdDb::kAC1018b) {
    impl->m_gridDisplay = filer->readInt16();
    impl->m_gridMajor = filer->readInt16();
  }
  // A raw pointer is meaningful only inside the running process, so it goes through the page filer
  // and is kept out of other DWG data.
  if (filer->filerType() == OdDb::kPageFiler)
    impl->m_pGsView = static_cast<OdGsView*>(filer->readAddress());
  return eOk;
}

void OdDbViewportTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbAbstractViewTableRecord::writeDwgFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  filer->writePoint2d(impl->m_lowerLeft);
  filer->writePoint2d(impl->m_upperRight);
  filer->writeBool(impl->viewModeBit(OdViInfo::kUcsFollow));
  filer->writeUInt16(impl->m_circleSides);
  filer->writeBool(impl->m_fastZoom);
  filer->writeBool(impl->m_iconOn);
  filer->writeBool(impl->m_iconAtOrigin);
  filer->writeBool(impl->m_gridOn);
  filer->writeVector2d(impl->m_gridSpacing);
  filer->writeBool(impl->m_snapOn);
  filer->writeBool(impl->m_isometricSnap);
  filer->writeInt16(impl->m_snapIsoPair);
  if (version != OdDb::kAC701a) {
    filer->writeDouble(impl->m_snapAngle);
    filer->writePoint2d(impl->m_snapBase);
  }
  filer->writeVector2d(impl->m_snapSpacing);
  if (version > OdDb::kAC1014) {
    filer->writeBool(impl->m_ucsIconFlag4);
    // The flag and the block are written together in any case, as the reader expects the block
    // even when the flag is false.
    filer->writeBool(impl->m_ucsSaved);
    oddbWriteViewUcsDwg(impl, filer);
  }
  if (version > OdDb::kAC1018b) {
    filer->writeInt16(impl->m_gridDisplay);
    filer->writeInt16(impl->m_gridMajor);
  }
  if (filer->filerType() == OdDb::kPageFiler)
    filer->writeAddress(impl->m_pGsView);
}

// --- DXF ---

OdResult OdDbViewportTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbViewportTableRecord")))
    return eOk;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (readCommonGroup(this, impl, filer, code, /*iconFlag4=*/true) ||
        oddbReadViewCommonDxfGroup(impl, filer, code))
      continue;
    switch (code) {
    case 60:
      impl->m_gridDisplay = filer->readInt16();
      break;
    case 61:
      impl->m_gridMajor = filer->readInt16();
      break;
    case 63:
      // nextItem has already moved onto the colour item, and the colour reads its own groups, so
      // the item is put back first.
      filer->pushBackItem();
      impl->m_ambientColor.dxfInColor(filer, 1);
      break;
    case 65:
      impl->m_ucsSaved = filer->readInt16() == 1;
      break;
    case 141:
      impl->m_brightness = filer->readDouble();
      break;
    case 142:
      impl->m_contrast = filer->readDouble();
      break;
    case 282:
      impl->m_defaultLightingType = filer->readUInt8();
      break;
    case 292:
      impl->m_defaultLightingOn = filer->readBool();
      break;
    default:
      break;
    }
  }
  // Corners arrive as separate groups, so they can be compared only once the loop has ended.
  impl->validateCorners(this, filer);
  return eOk;
}

void OdDbViewportTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool defaults = filer->includesDefaultValues();
  const auto writeId = [filer, defaults](int code, const OdDbObjectId& id) {
    if (defaults || !id.isNull())
      filer->writeObjectId(code, id);
  };
  writeCommonGroups(impl, filer, /*iconFlag4=*/true);
  if (version > OdDb::kAC1014) {
    filer->writeUInt8(281, impl->m_renderMode);
    // The UCS groups are written even when this is 0, unlike in a view record, which then leaves
    // them out.
    filer->writeInt16(65, impl->m_ucsSaved ? 1 : 0);
    filer->writePoint3d(110, impl->m_origin);
    filer->writeVector3d(111, impl->m_xAxis, 16);
    filer->writeVector3d(112, impl->m_yAxis, 16);
    writeId(345, impl->m_namedUcsId);
    // The base UCS is written only beside a nonzero orthographic type. This is stricter than
    // writeId: a null id is left out even when defaults were asked for.
    if (impl->m_orthographicType != 0 && !impl->m_baseUcsId.isNull())
      filer->writeObjectId(346, impl->m_baseUcsId);
    filer->writeInt16(79, static_cast<OdInt16>(impl->m_orthographicType));
    filer->writeDouble(146, impl->m_elevation);
  }
  if (version >= OdDb::kAC701a) {
    writeId(332, impl->m_backgroundId);
    writeId(348, impl->m_visualStyleId);
    filer->writeInt16(60, impl->m_gridDisplay);
    filer->writeInt16(61, impl->m_gridMajor);
    filer->writeBool(292, impl->m_defaultLightingOn);
    filer->writeUInt8(282, impl->m_defaultLightingType);
    filer->writeDouble(141, impl->m_brightness);
    filer->writeDouble(142, impl->m_contrast);
    impl->m_ambientColor.dxfOutColor(filer, 1);
    writeId(361, impl->m_sunId);
  }
}

OdResult OdDbViewportTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  // The constructor sets this to true, but the R12 form carries no UCS for a viewport. It is
  // cleared before the early return so that an empty record gets it too.
  impl->m_ucsSaved = false;
  if (filer->atEndOfObject())
    return eOk;
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    readCommonGroup(this, impl, filer, filer->nextItem(), /*iconFlag4=*/false);
  impl->validateCorners(this, filer);
  return eOk;
}

void OdDbViewportTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = readImpl(this);
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  writeCommonGroups(impl, filer, /*iconFlag4=*/false);
}

void OdDbViewportTableRecord::audit(OdAuditInfo* auditInfo) {
  // This class's own checks are in OdDbViewportTableRecordImpl::auditRecord.
  OdDbAbstractViewTableRecord::audit(auditInfo);
}

// --- the viewport table ---

OdDbObjectId OdDbViewportTable::getActiveViewportId() const {
  requireOpenForRead();
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  // Walks the items in table order, not sorted by name, since several tiles may be named *Active
  // and the first unerased one wins. With an erased *Active, then A and B both named *Active, the
  // result is A.
  for (const OdSymbolTableItem& item : impl->m_items) {
    if (item.m_id.isErased())
      continue;
    if (isActiveName(item.getKey()))
      return item.m_id;
  }
  return OdDbObjectId();
}

void OdDbViewportTable::setActiveViewportId(const OdDbObjectId& recordId) {
  // Nothing to do for the record already active; returning here also keeps the table from being
  // opened for a change.
  if (recordId == getActiveViewportId())
    return;
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  // Membership and class are checked before the write gate, so a bad id throws with the table
  // unchanged.
  if (impl->indexOfId(recordId) < 0)
    throw OdError(eKeyNotFound);
  OdDbViewportTableRecord::castChecked(recordId.openObjectOrThrow(OdDb::kForRead));
  requireOpenForWrite();
  // Activation is a matter of order alone: the record goes ahead of the others and its name stays
  // as it is, so being first counts only for a record named *Active.
  impl->moveToFront(recordId);
}

OdDbObjectId OdDbViewportTable::add(OdDbSymbolTableRecord* record) {
  OdDbObjectImpl* objectImpl = requireOpenForRead();
  if (!record)
    throw OdError(eNullObjectPointer);
  if (OdDbViewportTableRecord::cast(record).isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbViewportTableRecord::classDescriptor());
  if (!objectImpl->database())
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  const OdString name = record->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  OdUInt32 position = 0;
  // Whether the name exists does not matter, as repeated names are allowed; only the position in
  // the sorted index is needed.
  impl->findByName(name, position);
  OdDbObjectId id = record->objectId();
  // A record without an id is new and is added to the database; one that has an id only changes
  // owner.
  if (id.isNull())
    id = database()->addObject(record, objectId());
  else
    record->setOwnerId(objectId());
  impl->m_items.append(OdSymbolTableItem{id});
  // The sorted index holds places in m_items, so the item is appended first. With three items and
  // position 1, the new item gets place 3 and that 3 is inserted at 1.
  impl->m_sortedItems.insertAt(position, impl->m_items.length() - 1);
  impl->nameIndexChanged();
  return id;
}

// --- closing: the active record's UCS becomes the drawing's ---

namespace {

bool acts(const OdDbObject* object) {
  OdDbDatabase* database = object->database();
  // Only real edits in TILEMODE count. Undo and loading are left out, as they restore a state that
  // must not be overwritten by the active record's UCS.
  const bool modified = OdDbObjectImpl::getImpl(object)->hasFlag(OdDbObjectImpl::kModified);
  return database && modified && !object->isUndoing() && !OdDbDatabaseImpl::isLoading(database) &&
         database->getTILEMODE() != 0;
}

// Plan view of the UCS for a record following it, then its extents.
void followUcs(OdDbViewportTableRecord* record, const OdGeVector3d& xAxis,
               const OdGeVector3d& yAxis) {
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(record));
  if (!impl->viewModeBit(OdViInfo::kUcsFollow))
    return;
  record->requireOpenForWrite();
  // The view direction is the UCS's Z: X (1, 0, 0) and Y (0, 1, 0) give (0, 0, 1), the view from
  // above.
  const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
  impl->m_target = OdGePoint3d::kOrigin;
  impl->m_viewCenter = OdGePoint2d(0.0, 0.0);
  impl->m_viewDirection = zAxis;
  // The twist is the angle about Z from the UCS X axis to the perpendicular that perpVector picks,
  // so it is 0 when the two coincide.
  impl->m_twistAngle = xAxis.angleTo(zAxis.perpVector(), zAxis);
  oddbZoomViewportExtents(record);
}

void synchroniseUcs(OdDbViewportTableRecord* active, OdDbViewportTable* table) {
  const Impl* impl = static_cast<const Impl*>(OdDbObjectImpl::getImpl(active));
  OdDbDatabase* database = active->database();
  // A viewport without its own UCS leaves the drawing's elevation and UCS alone, but still gets
  // the sun step at the end.
  if (impl->m_ucsSaved) {
    if (database->getELEVATION() != impl->m_elevation)
      database->setELEVATION(impl->m_elevation);
    // The orthographic type is relative to a base UCS, so it holds only if that base is the
    // drawing's UCSBASE; otherwise 0 is passed.
    const OdInt32 orthoView =
        impl->m_baseUcsId == database->getUCSBASE() ? impl->m_orthographicType : 0;
    const bool changed = oddbSetModelUcs(database, impl->m_origin, impl->m_xAxis, impl->m_yAxis,
                                         impl->m_namedUcsId, orthoView);
    if (changed) {
      const OdGeVector3d xAxis = impl->m_xAxis;
      const OdGeVector3d yAxis = impl->m_yAxis;
      OdDbSymbolTablePtr owner;
      // The table's own close passes itself; a record's close passes null, and the table is then
      // opened through the owner.
      if (!table)
        owner = OdDbSymbolTable::cast(active->ownerId().openObjectOrNull(OdDb::kForRead));
      const OdDbSymbolTable* records = table ? table : owner.get();
      if (records) {
        for (const OdSymbolTableItem& item : OdDbSymbolTableImpl::getImpl(records)->m_items) {
          if (item.m_id.isErased())
            continue;
          if (item.m_id == active->objectId()) {
            followUcs(active, xAxis, yAxis);
            continue;
          }
          const OdDbViewportTableRecordPtr other =
              OdDbViewportTableRecord::cast(item.m_id.openObjectOrNull(OdDb::kForWrite));
          if (!other.isNull())
            followUcs(other, xAxis, yAxis);
        }
      }
    }
  }
  oddbEnsureViewportSun(active);
}

} // namespace

namespace {

std::atomic<OdDbViewportSunStep> g_viewportSunStep{nullptr};

} // namespace

void oddbSetViewportSunStep(OdDbViewportSunStep step) {
  g_viewportSunStep.store(step);
}

void oddbEnsureSun(OdDbObject* object) {
  OdDbDatabase* database = object ? object->database() : nullptr;
  // A sun is a new object, so none is created while the database is undoing or converting.
  if (!database || database->isUndoing() || oddbIsDatabaseConverting(database))
    return;
  OdDbViewportTableRecord* record = dynamic_cast<OdDbViewportTableRecord*>(object);
  if (!record) {
    // The pointer is loaded once, so the test and the call use the same step even if another
    // thread replaces it between them.
    if (const OdDbViewportSunStep step = g_viewportSunStep.load())
      step(object);
    return;
  }
  if (!record->sunId().isNull())
    return;
  // The open mode is remembered so that a record opened for read goes back to read after the sun
  // is attached.
  const bool wasReadOnly = !record->isWriteEnabled();
  if (wasReadOnly)
    record->upgradeToWrite();
  const OdDbObjectPtr sun = OdDbObject::cast(odrxCreateObjectByClassName(OdString(u"AcDbSun")));
  if (sun.isNull())
    throw OdError(eNotInitializedYet);
  record->setSun(sun.get());
  if (wasReadOnly)
    record->downgradeToRead();
}

void OdDbViewportTableRecord::handleClose() {
  OdDbAbstractViewTableRecord::handleClose();
  if (!acts(this) || isErased())
    return;
  try {
    const OdDbViewportTablePtr table =
        OdDbViewportTable::cast(ownerId().openObjectOrNull(OdDb::kForRead));
    if (table.isNull())
      return;
    // The first "*Active" record in table order; this record, being closed, answers its own name.
    const Impl* self = static_cast<const Impl*>(OdDbObjectImpl::getImpl(this));
    // The loop ends at whichever comes first: this record or another unerased *Active one. If
    // another stands ahead, this record is not the active one and the drawing's UCS is left alone.
    for (const OdSymbolTableItem& item : OdDbSymbolTableImpl::getImpl(table)->m_items) {
      if (item.m_id == objectId()) {
        if (isActiveName(self->m_name))
          synchroniseUcs(this, nullptr);
        return;
      }
      if (!item.m_id.isErased() && isActiveName(item.getKey()))
        return;
    }
  } catch (const OdError&) {
    // Closing never fails: the drawing's UCS stays as it was.
  }
}

void OdDbViewportTable::handleClose() {
  OdDbAbstractViewTable::handleClose();
  if (!acts(this))
    return;
  try {
    // Covers a change of the active viewport by order, as setActiveViewportId makes it, where no
    // record need have been modified.
    const OdDbObjectId activeId = getActiveViewportId();
    const OdDbViewportTableRecordPtr active =
        OdDbViewportTableRecord::cast(activeId.openObjectOrNull(OdDb::kForWrite));
    if (!active.isNull())
      synchroniseUcs(active, this);
  } catch (const OdError&) {
    // Closing never fails: the drawing's UCS stays as it was.
  }
}
