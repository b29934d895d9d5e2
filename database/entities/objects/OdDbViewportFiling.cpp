// Viewport filing: the DWG record of every release, the DXF subclass "AcDbViewport" and the R12
// DXF form.

#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewportImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

namespace {

constexpr OdChar kSubclass[] = u"AcDbViewport";
// A reference in the handle part takes at least a byte.
constexpr OdUInt32 kMinReferenceBits = 8;

OdDbViewportImpl* viewportImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbViewportImpl*>(impl);
}

// The null test must come first, because the flags are read through the id's stub.
bool isDropped(const OdDbObjectId& id) {
  return id.isNull() || id.stub()->hasFlag(OdDbStub::kErased | OdDbStub::kPermanentlyErased);
}

// Compares the owner with the one block the database names as paper space. A viewport without a
// database or an owner gives false.
bool ownedByPaperSpace(const OdDbObject* viewport) {
  const OdDbDatabase* db = viewport->database();
  return db && !viewport->ownerId().isNull() && viewport->ownerId() == db->getPaperSpaceId();
}

// A read status of 0 on a viewport of the paper-space block turns it off (file filers).
template <class Filer>
void applyReadStatus(OdDbViewport* viewport, Filer* filer) {
  // Has to run after the whole object is read. Group 90 replaces the flags as a whole and is
  // written after group 68, so turning the viewport off as soon as 68 arrives would be undone by
  // 90. A status of -1 means that none was read and changes nothing.
  OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  if (filer->filerType() == OdDb::kFileFiler && filer->database() && impl->m_readStatus == 0 &&
      ownedByPaperSpace(viewport))
    impl->m_flags |= OdDbViewportImpl::kOff;
}

} // namespace

// --- DWG ---

void OdDbViewport::writeDwgFields(OdDbDwgFiler* filer) const {
  // The DWG record has no field codes: a value is known by its position. readDwgFields must
  // therefore read the same fields in the same order under the same version tests, and a field
  // added to one has to be added to the other at the same place.
  OdDbEntity::writeDwgFields(filer);
  const OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const OdDb::FilerType type = filer->filerType();
  // A viewport outside the current paper-space block writes a null reference here, even if
  // m_vxRecordId is set. The slot itself is still written, which keeps the following fields in
  // place.
  const OdDbObjectId header = ownedByPaperSpace(this) ? impl->m_vxRecordId : OdDbObjectId();
  filer->writePoint3d(impl->m_centerPoint);
  filer->writeDouble(impl->m_width);
  filer->writeDouble(impl->m_height);
  // Before kAC1500 the record ends with the header reference, and none of the view settings below
  // are stored in it.
  if (version < OdDb::kAC1500) {
    filer->writeHardPointerId(header);
  } else {
    filer->writePoint3d(impl->m_target);
    filer->writeVector3d(impl->m_viewDirection);
    filer->writeDouble(impl->m_twistAngle);
    filer->writeDouble(impl->m_viewHeight);
    filer->writeDouble(impl->m_lensLength);
    filer->writeDouble(impl->m_frontClipDistance);
    filer->writeDouble(impl->m_backClipDistance);
    // Snap angle and snap base are left out for kAC701a, while the major grid value is present
    // from that version on. The reader repeats these tests; a difference in one of them would
    // shift the fields that follow.
    if (version != OdDb::kAC701a)
      filer->writeDouble(impl->m_snapAngle);
    filer->writePoint2d(impl->m_viewCenter);
    if (version != OdDb::kAC701a)
      filer->writePoint2d(impl->m_snapBase);
    filer->writeVector2d(impl->m_snapIncrement);
    filer->writeVector2d(impl->m_gridIncrement);
    filer->writeInt16(impl->m_circleSides);
    if (version >= OdDb::kAC701a)
      filer->writeInt16(impl->m_gridMajor);
    // A file gets the layers that still exist; the other filers every entry.
    OdDbObjectIdArray layers;
    // The count is written ahead of the ids, so the list has to be filtered before either goes
    // out. Five entries, one null and one erased, give a count of 3 and three references. Undo and
    // other non-file filers get the list unchanged, so that it comes back exactly as it was.
    if (type == OdDb::kFileFiler) {
      for (const OdDbObjectId& id : impl->m_frozenLayers) {
        if (!isDropped(id))
          layers.append(id);
      }
    } else {
      layers = impl->m_frozenLayers;
    }
    filer->writeInt32(static_cast<OdInt32>(layers.length()));
    for (const OdDbObjectId& id : layers) {
      // Frozen layers are hard pointers up to kAC1015 and soft pointers after it. The reader
      // chooses by the same version test.
      if (version <= OdDb::kAC1015)
        filer->writeHardPointerId(id);
      else
        filer->writeSoftPointerId(id);
    }
    filer->writeHardPointerId(impl->m_clipEntityId);
    // The header reference changes place with the version: right after the size before kAC1500,
    // after the clip entity in kAC1500 and kAC1015, and absent in later ones.
    if (version == OdDb::kAC1500 || version == OdDb::kAC1015)
      filer->writeHardPointerId(header);
    filer->writeHardPointerId(impl->m_namedUcsId);
    filer->writeHardPointerId(impl->m_baseUcsId);
    // The cast keeps the 32 bits as they are, and the reader casts them back to unsigned, so a set
    // top bit survives as well.
    filer->writeInt32(static_cast<OdInt32>(impl->m_flags));
    filer->writeString(impl->m_plotStyleSheet);
    filer->writeUInt8(impl->m_renderMode);
    filer->writeBool(impl->m_ucsIconAtUcs);
    filer->writeBool(impl->m_ucsPerViewport);
    filer->writePoint3d(impl->m_origin);
    filer->writeVector3d(impl->m_xAxis);
    filer->writeVector3d(impl->m_yAxis);
    filer->writeDouble(impl->m_elevation);
    filer->writeInt16(static_cast<OdInt16>(impl->m_orthographicType));
    // The end of the record grows with the version: the shade plot mode from kAC1018, then
    // background, visual style, lighting and sun from kAC701a.
    if (version >= OdDb::kAC1018)
      filer->writeInt16(impl->m_shadePlotMode);
    if (version >= OdDb::kAC701a) {
      filer->writeSoftPointerId(impl->m_backgroundId);
      filer->writeHardPointerId(impl->m_visualStyleId);
      filer->writeSoftPointerId(impl->m_shadePlotId);
      filer->writeBool(impl->m_defaultLightingOn);
      filer->writeUInt8(impl->m_defaultLightingType);
      filer->writeDouble(impl->m_brightness);
      filer->writeDouble(impl->m_contrast);
      impl->m_ambientColor.dwgOutColor(filer);
      filer->writeHardOwnershipId(impl->m_sunId);
    }
  }
  // The view pointer is a plain memory address and means something just within the running
  // process, so it goes to the page filer and not into a file. It comes last, after the
  // version-dependent part.
  if (type == OdDb::kPageFiler)
    filer->writeAddress(impl->m_gsView);
}

OdResult OdDbViewport::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The base class's data comes first in the record. If it fails, the viewport's own fields have
  // not been touched yet.
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const OdDb::FilerType type = filer->filerType();
  // The ids below are appended, so a list left from an earlier state would otherwise be kept and
  // mixed with the one read.
  impl->m_frozenLayers.clear();
  impl->m_centerPoint = filer->readPoint3d();
  impl->m_width = filer->readDouble();
  impl->m_height = filer->readDouble();
  // An old record carries the header reference and nothing more; the remaining fields keep the
  // values the object had before the read.
  if (version < OdDb::kAC1500) {
    impl->m_vxRecordId = filer->readHardPointerId();
  } else {
    impl->m_target = filer->readPoint3d();
    impl->m_viewDirection = filer->readVector3d();
    impl->m_twistAngle = filer->readDouble();
    impl->m_viewHeight = filer->readDouble();
    impl->m_lensLength = filer->readDouble();
    impl->m_frontClipDistance = filer->readDouble();
    impl->m_backClipDistance = filer->readDouble();
    if (version != OdDb::kAC701a)
      impl->m_snapAngle = filer->readDouble();
    impl->m_viewCenter = filer->readPoint2d();
    if (version != OdDb::kAC701a)
      impl->m_snapBase = filer->readPoint2d();
    impl->m_snapIncrement = filer->readVector2d();
    impl->m_gridIncrement = filer->readVector2d();
    impl->m_circleSides = filer->readInt16();
    if (version >= OdDb::kAC701a)
      impl->m_gridMajor = filer->readInt16();
    // A damaged count is a read error, never an allocation of that size.
    const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinReferenceBits,
                                               OdDbDwgFiler::RecordPart::kReferences);
    const bool fileFiler = type == OdDb::kFileFiler;
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdDbObjectId id =
          version <= OdDb::kAC1015 ? filer->readHardPointerId() : filer->readSoftPointerId();
      // The reference is consumed before this test, so a skipped null does not shift the data
      // after it. From a file the list can thus be shorter than the count; other filers keep nulls
      // in place to give back the same list that was written.
      if (!fileFiler || !id.isNull())
        impl->m_frozenLayers.append(id);
    }
    impl->m_clipEntityId = filer->readHardPointerId();
    if (version == OdDb::kAC1500 || version == OdDb::kAC1015)
      impl->m_vxRecordId = filer->readHardPointerId();
    impl->m_namedUcsId = filer->readHardPointerId();
    impl->m_baseUcsId = filer->readHardPointerId();
    impl->m_flags = static_cast<OdUInt32>(filer->readInt32());
    impl->m_plotStyleSheet = filer->readString();
    impl->setRenderMode(filer->readUInt8());
    impl->m_ucsIconAtUcs = filer->readBool();
    impl->m_ucsPerViewport = filer->readBool();
    impl->m_origin = filer->readPoint3d();
    impl->m_xAxis = filer->readVector3d();
    impl->m_yAxis = filer->readVector3d();
    impl->m_elevation = filer->readDouble();
    impl->m_orthographicType = filer->readInt16();
    if (version >= OdDb::kAC1018)
      impl->m_shadePlotMode = filer->readInt16();
    if (version >= OdDb::kAC701a) {
      impl->m_backgroundId = filer->readSoftPointerId();
      impl->m_visualStyleId = filer->readHardPointerId();
      impl->m_shadePlotId = filer->readSoftPointerId();
      impl->m_defaultLightingOn = filer->readBool();
      impl->m_defaultLightingType = filer->readUInt8();
      impl->m_brightness = filer->readDouble();
      impl->m_contrast = filer->readDouble();
      impl->m_ambientColor.dwgInColor(filer);
      impl->m_sunId = filer->readHardOwnershipId();
    }
  }
  // Mirrors the last step of writeDwgFields: the address is there to be read for a page filer and
  // for no other type.
  if (type == OdDb::kPageFiler)
    impl->m_gsView = static_cast<OdGsView*>(filer->readAddress());
  return eOk;
}

// --- DXF ---

void OdDbViewport::writeDxfFields(OdDbDxfFiler* filer) const {
  // Writes the groups in stages by version: early versions stop after the base class, those before
  // kAC1500 after the viewport number, and the later stages add view, UCS and lighting settings.
  // Unlike DWG, a value is found by its code, so a left-out group does not disturb the others.
  OdDbEntity::writeDxfFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (static_cast<OdInt32>(version) <= 13)
    return;
  const OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kSubclass));
  const bool defaults = filer->includesDefaultValues();
  const OdInt16 status = oddbViewportStatus(this);
  if (version <= OdDb::kAC1012)
    filer->writeInt16(68, status);
  filer->writePoint3d(10, impl->m_centerPoint);
  filer->writeDouble(40, impl->m_width);
  filer->writeDouble(41, impl->m_height);
  // From kAC1500 on a status of 0 is left out unless default values are asked for. The reader then
  // sees no status, and the off state still travels in the flags of group 90.
  if (version >= OdDb::kAC1010 && version <= OdDb::kAC1014)
    filer->writeInt16(68, status);
  else if (version >= OdDb::kAC1500 && (status != 0 || defaults))
    filer->writeInt16(68, status);
  filer->writeInt16(69, number());
  if (version < OdDb::kAC1500)
    return;
  // Null references are left out unless the filer wants default values. On reading, a missing
  // group leaves the field as it was.
  const auto writeId = [filer, defaults](int code, const OdDbObjectId& id) {
    if (!id.isNull() || defaults)
      filer->writeObjectId(code, id);
  };
  filer->writePoint2d(12, impl->m_viewCenter);
  filer->writePoint2d(13, impl->m_snapBase);
  filer->writeVector2d(14, impl->m_snapIncrement);
  filer->writeVector2d(15, impl->m_gridIncrement);
  filer->writeVector3d(16, impl->m_viewDirection);
  filer->writePoint3d(17, impl->m_target);
  filer->writeDouble(42, impl->m_lensLength);
  filer->writeDouble(43, impl->m_frontClipDistance);
  filer->writeDouble(44, impl->m_backClipDistance);
  filer->writeDouble(45, impl->m_viewHeight);
  filer->writeAngle(50, impl->m_snapAngle);
  filer->writeAngle(51, impl->m_twistAngle);
  filer->writeInt16(72, impl->m_circleSides);
  // The code follows the kind of reference, as in DWG: 341 lies in the DXF range of hard pointers,
  // 331 in that of soft ones. readDxfFields accepts both whatever the version.
  const int layerCode = version <= OdDb::kAC1015 ? 341 : 331;
  for (const OdDbObjectId& id : impl->m_frozenLayers) {
    // Erased layers are dropped here for every filer type, whereas writeDwgFields drops them for
    // file filers alone.
    if (!isDropped(id))
      filer->writeObjectId(layerCode, id);
  }
  filer->writeInt32(90, static_cast<OdInt32>(impl->m_flags));
  writeId(340, impl->m_clipEntityId);
  filer->writeString(1, impl->m_plotStyleSheet);
  filer->writeUInt8(281, impl->m_renderMode);
  filer->writeInt16(71, impl->m_ucsPerViewport ? 1 : 0);
  filer->writeInt16(74, impl->m_ucsIconAtUcs ? 1 : 0);
  filer->writePoint3d(110, impl->m_origin, 16);
  filer->writeVector3d(111, impl->m_xAxis, 16);
  filer->writeVector3d(112, impl->m_yAxis, 16);
  writeId(345, impl->m_namedUcsId);
  writeId(346, impl->m_baseUcsId);
  filer->writeInt16(79, static_cast<OdInt16>(impl->m_orthographicType));
  filer->writeDouble(146, impl->m_elevation, 16);
  if (version >= OdDb::kAC1018)
    filer->writeInt16(170, impl->m_shadePlotMode);
  if (version < OdDb::kAC701a)
    return;
  filer->writeInt16(61, impl->m_gridMajor);
  writeId(332, impl->m_backgroundId);
  writeId(333, impl->m_shadePlotId);
  writeId(348, impl->m_visualStyleId);
  filer->writeBool(292, impl->m_defaultLightingOn);
  filer->writeUInt8(282, impl->m_defaultLightingType);
  filer->writeDouble(141, impl->m_brightness);
  filer->writeDouble(142, impl->m_contrast);
  // The offset of 1 moves the colour from the usual group 62 to 63, so it cannot be confused with
  // the entity's own colour. The reader passes the same offset.
  impl->m_ambientColor.dxfOutColor(filer, 1);
  writeId(361, impl->m_sunId);
}

// Reads groups in whatever order they come until the subclass data ends, then applies the status.
// Fields without a group keep their values.
OdResult OdDbViewport::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Missing subclass data is not an error: the viewport is left with its base class data and its
  // present settings.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_frozenLayers.clear();
  // The value -1 tells a missing group from a real 0. If an old 0 were left here, a paper-space
  // viewport read from a file without group 68 would be turned off.
  impl->m_readStatus = -1;
  impl->m_readNumber = -1;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 1:
      filer->readString(impl->m_plotStyleSheet);
      break;
    case 10:
      filer->readPoint3d(impl->m_centerPoint);
      break;
    case 12:
      filer->readPoint2d(impl->m_viewCenter);
      break;
    case 13:
      filer->readPoint2d(impl->m_snapBase);
      break;
    case 14:
      filer->readVector2d(impl->m_snapIncrement);
      break;
    case 15:
      filer->readVector2d(impl->m_gridIncrement);
      break;
    case 16:
      filer->readVector3d(impl->m_viewDirection);
      break;
    case 17:
      filer->readPoint3d(impl->m_target);
      break;
    case 40:
      impl->m_width = filer->readDouble();
      break;
    case 41:
      impl->m_height = filer->readDouble();
      break;
    case 42:
      impl->m_lensLength = filer->readDouble();
      break;
    case 43:
      impl->m_frontClipDistance = filer->readDouble();
      break;
    case 44:
      impl->m_backClipDistance = filer->readDouble();
      break;
    case 45:
      impl->m_viewHeight = filer->readDouble();
      break;
    case 50:
      impl->m_snapAngle = filer->readAngle();
      break;
    case 51:
      impl->m_twistAngle = filer->readAngle();
      break;
    case 61:
      impl->m_gridMajor = filer->readInt16();
      break;
    case 63:
      // nextItem has already taken the group code, but the colour reader expects to meet it
      // itself, so the item is put back first.
      filer->pushBackItem();
      impl->m_ambientColor.dxfInColor(filer, 1);
      break;
    case 68:
      // Just remembered here; applyReadStatus evaluates it once the flags are final.
      impl->m_readStatus = filer->readInt16();
      break;
    case 69:
      impl->m_readNumber = filer->readInt16();
      break;
    case 71:
      impl->m_ucsPerViewport = filer->readInt16() != 0;
      break;
    case 72:
      impl->m_circleSides = filer->readInt16();
      break;
    case 74:
      impl->m_ucsIconAtUcs = filer->readInt16() != 0;
      break;
    case 79:
      impl->m_orthographicType = filer->readInt16();
      break;
    case 90:
      impl->m_flags = static_cast<OdUInt32>(filer->readInt32());
      break;
    case 110:
      filer->readPoint3d(impl->m_origin);
      break;
    case 111:
      filer->readVector3d(impl->m_xAxis);
      break;
    case 112:
      filer->readVector3d(impl->m_yAxis);
      break;
    case 141:
      impl->m_brightness = filer->readDouble();
      break;
    case 142:
      impl->m_contrast = filer->readDouble();
      break;
    case 146:
      impl->m_elevation = filer->readDouble();
      break;
    case 170:
      impl->m_shadePlotMode = filer->readInt16();
      break;
    case 281:
      impl->setRenderMode(filer->readUInt8());
      break;
    case 282:
      impl->m_defaultLightingType = filer->readUInt8();
      break;
    case 292:
      impl->m_defaultLightingOn = filer->readBool();
      break;
    case 331:
    case 341: {
      // Both layer codes feed one list in the order read. Null ids are dropped for all filer
      // types, unlike in readDwgFields.
      const OdDbObjectId id = filer->readObjectId();
      if (!id.isNull())
        impl->m_frozenLayers.append(id);
      break;
    }
    case 332:
      impl->m_backgroundId = filer->readObjectId();
      break;
    case 333:
      impl->m_shadePlotId = filer->readObjectId();
      break;
    case 340:
      impl->m_clipEntityId = filer->readObjectId();
      break;
    case 345:
      impl->m_namedUcsId = filer->readObjectId();
      break;
    case 346:
      impl->m_baseUcsId = filer->readObjectId();
      break;
    case 348:
      impl->m_visualStyleId = filer->readObjectId();
      break;
    case 361:
      impl->m_sunId = filer->readObjectId();
      break;
    default:
      // Groups not known here go to the shared reader. The buffer is declared outside the loop, so
      // the same one is passed each time and data can build up over several groups.
      impl->readDxfGroup(this, filer, code, graphics);
      break;
    }
  }
  applyReadStatus(this, filer);
  return eOk;
}

void OdDbViewport::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  // The R12 form holds the rectangle, status and number, with no subclass marker. The status is
  // written even when it is 0, unlike the newer form from kAC1500 on.
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  filer->writePoint3d(10, impl->m_centerPoint);
  filer->writeDouble(40, impl->m_width);
  filer->writeDouble(41, impl->m_height);
  filer->writeInt16(68, oddbViewportStatus(this));
  filer->writeInt16(69, number());
}

// With no subclass marker to separate them, entity groups and viewport groups arrive in one
// stream. The loop picks out the viewport's own and leaves the others to readDxfGroup.
OdResult OdDbViewport::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  // The R12 form has no groups for a UCS, so a viewport from such a file must not claim one of its
  // own; the sync functions would otherwise copy its axes to the database.
  if (filer->filerType() == OdDb::kFileFiler)
    impl->m_ucsPerViewport = false;
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  // Kept outside the loop because the point reader carries it from one group to the next while the
  // centre is being put together.
  bool hasZ = false;
  OdBinaryData dropped;
  // Stops in front of extended data as well as at the end of the object, so that extended data is
  // not taken for viewport groups.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int code = filer->nextItem();
    // True means the group belonged to the centre point and has been consumed, so it must not
    // reach the switch, where the default branch would read it again.
    if (oddbReadR12PointGroup(filer, code, 10, bag, impl->m_centerPoint, hasZ))
      continue;
    switch (code) {
    case 40:
      impl->m_width = filer->readDouble();
      break;
    case 41:
      impl->m_height = filer->readDouble();
      break;
    case 68:
      impl->m_readStatus = filer->readInt16();
      break;
    case 69:
      impl->m_readNumber = filer->readInt16();
      break;
    default:
      impl->readDxfGroup(this, filer, code, dropped);
      break;
    }
  }
  applyReadStatus(this, filer);
  return eOk;
}

// --- audit ---

void OdDbViewportImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  // Runs the base class's checks first, then those on size, snap, layer and UCS axes. The checks
  // written out here report an error in either mode and change the viewport just when fixing is
  // on.
  OdDbEntityImpl::audit(entity, auditInfo);
  OdDbViewport* viewport = static_cast<OdDbViewport*>(entity);
  const OdDbDatabase* db = database();
  OdDbAuditReport report(entity, auditInfo, db);
  const bool fix = report.fix();
  const auto checkSize = [&](double& size, OdUInt32 item) {
    // Written as a test for a good size, so zero, negative values and NaN all fail it. A width of
    // -3 is reported and, when fixing, becomes 1.0. The size is taken by reference, so the repair
    // lands in the field itself.
    if (size > 1e-10)
      return;
    report.error(report.text(item, size), report.text(eNot0), report.text(eSetTo, 1.0));
    if (fix) {
      // The entity has to be opened for repair before the field changes; the repairs below keep
      // the same order.
      oddbOpenForRepair(entity);
      size = 1.0;
    }
  };
  checkSize(m_width, eWidth);
  checkSize(m_height, eHeight);
  // A MEASUREMENT of 1 means metric, with a default snap of 10; otherwise, and without a database,
  // it is 0.5.
  const double defaultSnap = db && db->getMEASUREMENT() == 1 ? 10.0 : 0.5;
  oddbAuditSnapIncrement(report, entity, m_snapIncrement, defaultSnap);
  // The overall viewport belongs on layer 0. The null id test stands before the number lookup, as
  // it does in isOverall.
  if (db && !entity->objectId().isNull() &&
      oddbViewportNumber(viewport, /*skipErased=*/false) == 1 &&
      entity->layerId() != db->getLayerZeroId()) {
    const OdString zero = report.text(eSetToDefaultLayer, OdString(u"0"));
    report.error(report.text(eLayerId, oddbFormatObjectId(entity->layerId())), zero, zero);
    if (fix) {
      oddbOpenForRepair(entity);
      entity->setLayerId(db->getLayerZeroId());
    }
  }
  // Axes matter just for a viewport with its own UCS, because the sync functions copy them to the
  // database under that same flag.
  if (m_ucsPerViewport && (m_xAxis.isZeroLength() || m_yAxis.isZeroLength())) {
    report.error(report.text(eViewportSavedUCS), report.text(eInvalid), OdString());
    if (fix) {
      oddbOpenForRepair(entity);
      // A usable axis is kept and the other is derived from it as a perpendicular, so the saved
      // orientation survives as far as possible. With X at (1, 0, 0) and Y zero, Y becomes a
      // vector at right angles to X. When both are zero, the world X and Y axes take their place.
      if (!m_xAxis.isZeroLength()) {
        m_yAxis = m_xAxis.perpVector();
      } else if (!m_yAxis.isZeroLength()) {
        m_xAxis = m_yAxis.perpVector();
      } else {
        m_xAxis = OdGeVector3d::kXAxis;
        m_yAxis = OdGeVector3d::kYAxis;
      }
    }
  }
}
