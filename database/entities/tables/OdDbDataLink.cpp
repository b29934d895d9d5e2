/*
 * Files a data link to DWG and DXF and readies it for saves to older releases. The link object
 * holds the gates and the field order, while its values live in OdDbDataLinkImpl, which both
 * filers fill and read through linkImpl. Writer and reader of a format must name the same fields
 * in the same order in DWG; in DXF the group codes tie them together. The time stamp passes
 * through an array of eight 16-bit values in both formats, and one bit of the option flags decides
 * whether custom data follows.
 */
#include "database/entities/tables/OdDbDataLink.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/OdDbDataLinkImpl.h"
#include "database/entities/tables/internal/OdDxfSubRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kDataLinkMarker[] = u"AcDbDataLink";
// The reader takes the custom data map up after group 305 only when its string equals this one, so
// writer and reader must share it.
const OdChar kCustomDataName[] = u"CUSTOMDATA";
// An id takes at least a byte of the references.
constexpr OdUInt32 kMinIdBits = 8;

// The cast is unchecked: it holds because the pseudo constructor below pairs OdDbDataLink with
// OdDbDataLinkImpl.
OdDbDataLinkImpl* linkImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbDataLinkImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDataLink, OdDbObject, &OdDbDataLink::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 25, .proxyFlags = 0x480, .dxfName = u"DATALINK",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbDataLink")

void OdDbDataLink::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDataLink, OdDbDataLinkImpl)

OdDbDataLinkImpl* OdDbDataLinkImpl::getImpl(const OdDbDataLink* link) {
  // A const link still yields a changeable impl, and this method itself asks for no read or write
  // gate.
  return linkImpl(OdDbObjectImpl::getImpl(link));
}

void OdDbDataLinkImpl::timeValues(OdInt16 values[8]) const {
  OdInt16 month = 0;
  OdInt16 day = 0;
  OdInt16 year = 0;
  m_timeStamp.getDate(month, day, year);
  OdUInt16 hour = 0;
  OdUInt16 minute = 0;
  OdUInt16 second = 0;
  OdUInt16 msec = 0;
  m_timeStamp.getTime(hour, minute, second, msec);
  // The filed order puts the year first, unlike getDate. 5 March 2004, 13:07:09.250 gives 2004, 3,
  // 5, 13, 7, 9, 250, 0.
  const OdInt16 filed[8] = {
      year, month, day, OdInt16(hour), OdInt16(minute), OdInt16(second), OdInt16(msec), 0};
  for (int i = 0; i < 8; ++i)
    values[i] = filed[i];
}

void OdDbDataLinkImpl::setTimeValues(const OdInt16 values[8]) {
  // The work is done on a copy, so a throw from the checks below leaves m_timeStamp as it was.
  OdJulianDateTime stamp = m_timeStamp;
  stamp.setDate(values[1], values[2], values[0]);
  // The time parts are tested before the casts to unsigned: a -1 would otherwise turn into 65535.
  // The eighth value is not looked at.
  for (int i = 3; i < 7; ++i)
    if (values[i] < 0)
      throw OdError(eOutOfRange);
  stamp.setTime(OdUInt16(values[3]), OdUInt16(values[4]), OdUInt16(values[5]), OdUInt16(values[6]));
  m_timeStamp = stamp;
}

void OdDbDataLinkImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  // Saves to AC1015 and later skip this block and go straight to the base class.
  if (version <= OdDb::kAC1014) {
    const OdDbDatabase* database = this->database();
    const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
    // Without a database or host services there is no setting to ask, and the link counts as kept
    // for round trip. So an AC1014 DWG save keeps it then, while an AC1014 DXF save erases it
    // whatever the setting.
    const bool roundTrip = !services || services->getSAVEROUNDTRIP();
    if (version <= OdDb::kAC1009 || !roundTrip || format != OdDb::kDwg) {
      object->erase();
      return;
    }
  }
  OdDbObjectImpl::decomposeForSave(object, format, version);
}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbDataLink::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdDbDataLinkImpl* impl = linkImpl(m_pImpl);
  filer->writeString(impl->m_leadText);
  filer->writeString(impl->m_secondText);
  filer->writeString(impl->m_thirdText);
  filer->writeString(impl->m_fourthText);
  filer->writeInt32(OdInt32(impl->m_optionFlags));
  filer->writeInt32(impl->m_firstSetting);
  filer->writeInt32(impl->m_secondSetting);
  OdInt16 time[8];
  impl->timeValues(time);
  for (const OdInt16 value : time)
    filer->writeInt16(value);
  filer->writeInt32(impl->m_thirdSetting);
  filer->writeString(impl->m_trailingText);
  filer->writeInt32(OdInt32(impl->m_objectIds.length()));
  for (const OdDbObjectId& id : impl->m_objectIds)
    filer->writeSoftPointerId(id);
  filer->writeHardOwnershipId(impl->m_ownedObjectId);
  // The map has no marker of its own in DWG. The flags written earlier carry the bit that tells
  // the reader whether to expect it.
  if (impl->m_optionFlags & OdDbDataLinkImpl::kHasCustomData)
    oddbDwgOutDataMap(filer, impl->m_customData);
}

OdResult OdDbDataLink::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbDataLinkImpl* impl = linkImpl(m_pImpl);
  impl->m_leadText = filer->readString();
  impl->m_secondText = filer->readString();
  impl->m_thirdText = filer->readString();
  impl->m_fourthText = filer->readString();
  // Read before the custom data, whose presence depends on a bit of this value.
  impl->m_optionFlags = OdUInt32(filer->readInt32());
  impl->m_firstSetting = filer->readInt32();
  impl->m_secondSetting = filer->readInt32();
  // Held aside until the rest of the record is read, since the impl takes the stamp as a whole.
  OdInt16 time[8];
  for (OdInt16& value : time)
    value = filer->readInt16();
  impl->m_thirdSetting = filer->readInt32();
  impl->m_trailingText = filer->readString();
  impl->m_objectIds.clear();
  // The count is checked against the references part, because that is where the ids lie; a count
  // too large for it must not drive the loop.
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), kMinIdBits, OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < count; ++i)
    impl->m_objectIds.append(filer->readSoftPointerId());
  impl->m_ownedObjectId = filer->readHardOwnershipId();
  // Cleared even when the flag is off, so that a reread object does not keep an earlier map.
  impl->m_customData.clear();
  if (impl->m_optionFlags & OdDbDataLinkImpl::kHasCustomData)
    oddbDwgInDataMap(filer, impl->m_customData);
  // Comes last, when the filer has passed the whole record. If a value is out of range this throws
  // with the other fields already replaced and the old stamp kept.
  impl->setTimeValues(time);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbDataLink::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbDataLinkImpl* impl = linkImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kDataLinkMarker));
  filer->writeString(1, impl->m_leadText);
  filer->writeString(300, impl->m_secondText);
  filer->writeString(301, impl->m_thirdText);
  filer->writeString(302, impl->m_fourthText);
  // The custom data bit is left out of group 90, as group 305 tells of the map here. Flags of 0xB
  // go out as 3, and the reader's 305 branch adds 8 to give 0xB again.
  filer->writeInt32(90, OdInt32(impl->m_optionFlags & ~OdDbDataLinkImpl::kHasCustomData));
  filer->writeInt32(91, impl->m_firstSetting);
  filer->writeInt32(92, impl->m_secondSetting);
  OdInt16 time[8];
  impl->timeValues(time);
  for (int i = 0; i < 8; ++i)
    filer->writeInt16(170 + i, time[i]);
  filer->writeInt32(93, impl->m_thirdSetting);
  filer->writeString(304, impl->m_trailingText);
  filer->writeInt32(94, OdInt32(impl->m_objectIds.length()));
  for (const OdDbObjectId& id : impl->m_objectIds)
    filer->writeObjectId(330, id);
  filer->writeObjectId(360, impl->m_ownedObjectId);
  // This has to follow group 90: the reader replaces the flags whole at 90 and would lose the bit
  // set at 305.
  if (impl->m_optionFlags & OdDbDataLinkImpl::kHasCustomData) {
    filer->writeString(305, OdString(kCustomDataName));
    oddbDxfOutDataMap(filer, impl->m_customData);
  }
}

OdResult OdDbDataLink::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  // A record without the marker leaves the link's own data untouched and still counts as read.
  if (!filer->atSubclassData(OdString(kDataLinkMarker)))
    return eOk;
  OdDbDataLinkImpl* impl = linkImpl(m_pImpl);
  // Groups 170-177 that the record lacks keep the stored stamp's values.
  OdInt16 time[8];
  impl->timeValues(time);
  // The ids are appended one by one below, so the old ones must go first or a reread would double
  // the list.
  impl->m_objectIds.clear();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
      filer->readString(impl->m_leadText);
      break;
    case 300:
      filer->readString(impl->m_secondText);
      break;
    case 301:
      filer->readString(impl->m_thirdText);
      break;
    case 302:
      filer->readString(impl->m_fourthText);
      break;
    case 304:
      filer->readString(impl->m_trailingText);
      break;
    case 90:
      impl->m_optionFlags = OdUInt32(filer->readInt32());
      break;
    case 91:
      impl->m_firstSetting = filer->readInt32();
      break;
    case 92:
      impl->m_secondSetting = filer->readInt32();
      break;
    case 93:
      impl->m_thirdSetting = filer->readInt32();
      break;
    case 330:
      impl->m_objectIds.append(filer->readObjectId());
      break;
    case 360:
      impl->m_ownedObjectId = filer->readObjectId();
      break;
    case 305:
      // Another string under 305 is passed over, and neither the map nor the flag changes.
      if (filer->readStringValue() == kCustomDataName) {
        impl->m_customData.clear();
        oddbDxfInDataMap(filer, impl->m_customData);
        impl->m_optionFlags |= OdDbDataLinkImpl::kHasCustomData;
      }
      break;
    default:
      if (groupCode >= 170 && groupCode <= 177)
        time[groupCode - 170] = filer->readInt16();
      // 94 repeats the count of the 330 groups.
      break;
    }
  }
  // The groups may come in any order, so the stamp is built once the loop has gathered them.
  impl->setTimeValues(time);
  return eOk;
}
