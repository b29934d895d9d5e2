// The view description: DWG filing of the view-info block, its audit and the orthographic axes.

#include "database/core/symboltables/OdViInfo.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Upper bound for the size of a direction component and of the twist angle in the audit. Both
// tests are written with <=, which is false for NaN, so a NaN fails them just as an infinite value
// does.
constexpr double kHuge = 1e100;

bool isUsableDirection(const OdGeVector3d& direction) {
  // Stops vectors too short to give a direction, such as (0.0005, 0, 0). A NaN length compares
  // false here and goes on to the component tests, which refuse it.
  if (direction.length() <= 0.001)
    return false;
  return std::fabs(direction.x) <= kHuge && std::fabs(direction.y) <= kHuge &&
         std::fabs(direction.z) <= kHuge;
}

} // namespace

// The header comment gives the contract; the result is a pair whose cross product points from the
// target to the camera. With world axes, front gives x = (1,0,0) and y = (0,0,1), and x cross y is
// (0,-1,0), so the camera looks along +Y.
void oddbOrthographicAxes(OdInt32 orthographicType, const OdGeVector3d& baseX,
                          const OdGeVector3d& baseY, OdGeVector3d& xAxis, OdGeVector3d& yAxis) {
  // Taken before an output is written, so the side views still get the right normal if a caller
  // passes the base axes as the outputs too.
  const OdGeVector3d baseZ = baseX.crossProduct(baseY);
  switch (orthographicType) {
  case 1: // top
    xAxis = baseX;
    yAxis = baseY;
    break;
  case 2: // bottom
    xAxis = -baseX;
    yAxis = baseY;
    break;
  case 3: // front
    xAxis = baseX;
    yAxis = baseZ;
    break;
  case 4: // back
    xAxis = -baseX;
    yAxis = baseZ;
    break;
  case 5: // left
    xAxis = -baseY;
    yAxis = baseZ;
    break;
  case 6: // right
    xAxis = baseY;
    yAxis = baseZ;
    break;
  default:
    // Type 0, the value for a UCS that is not orthographic, also ends here, with both outputs
    // untouched; callers must test for it first.
    throw OdError(eInvalidInput);
  }
}

// Must read the fields in the order and under the version conditions of writeDwg, or each later
// value of the record shifts. View height and the UCS are not part of this block.
void OdViInfo::readDwg(OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  m_viewCenter = filer->readPoint2d();
  m_target = filer->readPoint3d();
  m_viewDirection = filer->readVector3d();
  // A zero vector gives no view plane, so it is replaced at once. Other doubtful values are stored
  // as read and left to audit.
  if (m_viewDirection.isZeroLength())
    m_viewDirection = OdGeVector3d::kZAxis;
  m_twistAngle = filer->readDouble();
  m_lensLength = filer->readDouble();
  m_frontClipDistance = filer->readDouble();
  m_backClipDistance = filer->readDouble();
  // Bits are set one at a time so that kUcsFollow, which this block does not carry, keeps its
  // value.
  setViewModeBit(kPerspective, filer->readBool());
  setViewModeBit(kFrontClip, filer->readBool());
  setViewModeBit(kBackClip, filer->readBool());
  setViewModeBit(kFrontClipAtEye, filer->readBool());
  if (version > OdDb::kAC1014)
    m_renderMode = filer->readUInt8();
  if (version > OdDb::kAC1018b) {
    m_backgroundId = filer->readSoftPointerId();
    m_visualStyleId = filer->readHardPointerId();
    m_defaultLightingOn = filer->readBool();
    m_defaultLightingType = filer->readUInt8();
    m_brightness = filer->readDouble();
    m_contrast = filer->readDouble();
    m_ambientColor.dwgInColor(filer);
    m_sunId = filer->readHardOwnershipId();
  }
}

void OdViInfo::writeDwg(OdDbDwgFiler* filer) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  filer->writePoint2d(m_viewCenter);
  filer->writePoint3d(m_target);
  filer->writeVector3d(m_viewDirection);
  filer->writeDouble(m_twistAngle);
  filer->writeDouble(m_lensLength);
  filer->writeDouble(m_frontClipDistance);
  filer->writeDouble(m_backClipDistance);
  filer->writeBool(viewModeBit(kPerspective));
  filer->writeBool(viewModeBit(kFrontClip));
  filer->writeBool(viewModeBit(kBackClip));
  filer->writeBool(viewModeBit(kFrontClipAtEye));
  if (version > OdDb::kAC1014)
    filer->writeUInt8(m_renderMode);
  if (version > OdDb::kAC1018b) {
    filer->writeSoftPointerId(m_backgroundId);
    filer->writeHardPointerId(m_visualStyleId);
    filer->writeBool(m_defaultLightingOn);
    filer->writeUInt8(m_defaultLightingType);
    filer->writeDouble(m_brightness);
    filer->writeDouble(m_contrast);
    m_ambientColor.dwgOutColor(filer);
    filer->writeHardOwnershipId(m_sunId);
  } else if (version >= OdDb::kAC1010) {
    // Older releases cannot hold the sun; it still travels with the record.
    filer->addReference(m_sunId, OdDb::kHardOwnershipRef);
  }
}

// Each check stands alone and reports its finding in both modes; a value changes only in fix mode,
// after the object has been opened for the repair.
void OdViInfo::audit(OdAuditInfo* auditInfo, OdDbObject* object, const OdDbDatabase* database) {
  OdDbAuditReport report(object, auditInfo, database);
  const bool fix = report.fix();
  // The negated comparison also catches NaN, which a plain <= 1e-10 would let through.
  if (!(m_viewHeight > 1e-10)) {
    report.error(report.text(eViewHeight, m_viewHeight), report.text(eNot0),
                 report.text(eSetTo, 1.0));
    if (fix) {
      oddbOpenForRepair(object);
      m_viewHeight = 1.0;
    }
  }
  if (!(m_lensLength > 1e-10)) {
    report.error(report.text(eLensLength, m_lensLength), report.text(eNot0),
                 report.text(eSetTo, 50.0));
    if (fix) {
      oddbOpenForRepair(object);
      m_lensLength = 50.0;
    }
  }
  if (!isUsableDirection(m_viewDirection)) {
    report.error(report.text(eViewDirection), report.text(eInvalid), report.text(eSetTo001));
    if (fix) {
      oddbOpenForRepair(object);
      m_viewDirection = OdGeVector3d::kZAxis;
    }
  }
  // 31 is 0x1F, the five ViewMode bits together. The repair drops only the higher bits: 0x31
  // becomes 0x11, which keeps perspective and front clip at eye.
  if (m_viewMode > 31) {
    report.error(report.text(eViewMode, static_cast<int>(m_viewMode)), report.text(eInvalid),
                 report.text(eSetTo_510, static_cast<unsigned>(m_viewMode & 0x1F)));
    if (fix) {
      oddbOpenForRepair(object);
      m_viewMode &= 0x1F;
    }
  }
  // Modes 0 to 6 are also the indexes of the style table in upgradeAfterLoad.
  if (m_renderMode > 6) {
    report.error(report.text(eRenderMode, static_cast<int>(m_renderMode)),
                 report.text(eNot_492, 0, 6), report.text(eSetTo_503, 0));
    if (fix) {
      oddbOpenForRepair(object);
      m_renderMode = 0;
    }
  }
  if (!(std::fabs(m_twistAngle) <= kHuge)) {
    report.error(report.text(eTwistAngle, m_twistAngle), report.text(eInvalid),
                 report.text(eSetTo, 0.0));
    if (fix) {
      oddbOpenForRepair(object);
      m_twistAngle = 0.0;
    }
  }
}

void OdViInfo::upgradeAfterLoad(OdDbObject* object, int /*saveType*/, int version) {
  OdDbDatabase* database = object ? object->database() : nullptr;
  if (!m_visualStyleId.isNull() || !database)
    return;
  // Files of release 2007 and later carry the visual style themselves: without one the view is
  // plain 2D wireframe; older files choose the style by the render mode, which stays.
  static constexpr const OdChar* kStyleOfRenderMode[7] = {
      u"2dWireframe", u"Wireframe",     u"Hidden",          u"Flat",
      u"Gouraud",     u"FlatWithEdges", u"GouraudWithEdges"};
  // This name stays for newer files and for older ones whose render mode is above 6. An older file
  // with mode 2 gets "Hidden" and keeps mode 2.
  const OdChar* name = kStyleOfRenderMode[0];
  if (version > OdDb::kAC1018b)
    m_renderMode = 0;
  else if (m_renderMode < 7)
    name = kStyleOfRenderMode[m_renderMode];
  const OdDbDictionaryPtr styles = OdDbDictionary::cast(
      database->getVisualStyleDictionaryId(false).openObjectOrNull(OdDb::kForRead));
  // Without the dictionary the id stays null, and the flag below then stays false.
  if (!styles.isNull())
    m_visualStyleId = styles->getEntryId(OdString(name));
  m_visualStyleChosen = !m_visualStyleId.isNull();
}
