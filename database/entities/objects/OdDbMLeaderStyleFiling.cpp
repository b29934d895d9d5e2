// The DWG and DXF records of multileader styles and their round trip through older releases.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbMLeaderStyleImpl.h"
#include "database/entities/objects/OdDbStyles.h"

namespace {

// Both DXF methods depend on this marker: the writer puts it ahead of the style's groups, and the
// reader takes no style data unless it finds the same text.
const OdChar kSubclass[] = u"AcDbMLeaderStyle";
// Key of the xrecord in the style's extension dictionary. decomposeForSave stores newer settings
// under it and composeForLoad looks them up by it, so a changed spelling would strand the data in
// drawings already saved.
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
// Each block in the xrecord starts with a group 102 holding one of these two names, and the groups
// up to the next 102 belong to it. The loader compares the names exactly.
const OdChar kBlock2010[] = u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE";
const OdChar kBlock2012[] = u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE";
// Release codes past the 2007 and 2010 formats.
constexpr int kAfter2007 = 27;
// Both limits are tested with a strict "greater than" when fields are written or read, so a
// release coded exactly 27 or 29 still counts as lacking the newer fields.
constexpr int kAfter2010 = 29;

// The cast is unchecked: the caller must pass the implementation object of a multileader style.
// The methods here do so by passing their own.
OdDbMLeaderStyleImpl* leaderImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMLeaderStyleImpl*>(impl);
}

// Only the presence of the extended data counts here; the version number stored in it is not
// looked at.
bool hasVersionXData(const OdDbObject* style) {
  return !style->getXData(OdLiteralString(u"ACAD_MLEADERVER")).isNull();
}

// Whether a record read holds the text angle type and the always-left switch: copies always;
// files after 2007, of a later 2007 maintenance release, or of a style with the version extended
// data (which saves before 2010 give every style).
bool isWholeRecord(OdDbDwgFiler* filer, const OdDbObject* style) {
  // Filers that are not files carry what writeDwgFields produced, and that method writes both
  // fields unconditionally, so no version test is needed for them.
  if (filer->filerType() != OdDb::kFileFiler)
    return true;
  OdDb::MaintReleaseVer maintenance = OdDb::MaintReleaseVer(0);
  const int version = filer->dwgVersion(&maintenance);
  // For example, code 27 with maintenance 22 passes at once, while code 27 with maintenance 21, or
  // code 26, passes only if the style has the extended data.
  return version > kAfter2007 || (version == kAfter2007 && int(maintenance) > 21) ||
         hasVersionXData(style);
}

// Tells whether data may be stored for a later reload. An object without a database, or a database
// without host services, counts as having the setting off, which makes decomposeForSave erase the
// style for R13 and R14.
bool saveRoundTrip(const OdDbObjectImpl* impl) {
  const OdDbDatabase* database = impl->database();
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host && host->getSAVEROUNDTRIP();
}

// The packed word of a colour as DXF files it: a signed 32-bit group.
OdInt32 packedColor(const OdCmColor& color) {
  // The cast keeps the bits and changes only the sign: 0xC1000000, which is 3238002688 unsigned,
  // is filed as -1056964608. The reader casts back to unsigned before unpacking, so the word
  // survives.
  return OdInt32(color.color());
}

} // namespace

// DWG values carry no tags, so their position is their only identity. The order, the types and the
// version conditions here must stay in step with readDwgFields; one field added or moved on one
// side alone shifts everything after it.
void OdDbMLeaderStyle::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbMLeaderStyleImpl* impl = leaderImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  const int version = filer->dwgVersion();
  // This number comes first in the record but exists only past code 27; the reader makes the same
  // test before taking it.
  if (version > kAfter2007)
    filer->writeInt16(impl->m_styleVersion);
  filer->writeInt16(OdInt16(impl->m_contentType));
  filer->writeInt16(impl->m_drawMLeaderOrder);
  filer->writeInt16(impl->m_drawLeaderOrder);
  filer->writeInt32(impl->m_maxLeaderPoints);
  filer->writeDouble(impl->m_firstSegmentAngle);
  filer->writeDouble(impl->m_secondSegmentAngle);
  filer->writeInt16(impl->m_leaderLineType);
  // DWG leaves the encoding to the colour's own methods, paired with dwgInColor on reading,
  // whereas the DXF record stores a single packed integer.
  impl->m_leaderLineColor.dwgOutColor(filer);
  filer->writeHardPointerId(impl->m_leaderLinetypeId);
  filer->writeInt32(impl->m_leaderLineWeight);
  filer->writeBool(impl->m_enableLanding);
  filer->writeDouble(impl->m_landingGap);
  filer->writeBool(impl->m_enableDogleg);
  filer->writeDouble(impl->m_doglegLength);
  filer->writeString(impl->m_description);
  filer->writeHardPointerId(impl->m_arrowBlockId);
  filer->writeDouble(impl->m_arrowSize);
  filer->writeString(impl->m_defaultText);
  filer->writeHardPointerId(impl->m_textStyleId);
  // Only the first two attachments are filed for every release. Elements 2 and 3 follow at the end
  // of the record, for newer releases only.
  filer->writeInt16(OdInt16(impl->m_textAttachment[0]));
  filer->writeInt16(OdInt16(impl->m_textAttachment[1]));
  // Written for every release, although some older files lack it. The extended data added by
  // decomposeForSave is what lets isWholeRecord recognise an older record that has it.
  filer->writeInt16(OdInt16(impl->m_textAngleType));
  filer->writeInt16(impl->m_textAlignmentType);
  impl->m_textColor.dwgOutColor(filer);
  filer->writeDouble(impl->m_textHeight);
  filer->writeBool(impl->m_enableFrameText);
  filer->writeBool(impl->m_textAlignAlwaysLeft);
  filer->writeDouble(impl->m_alignSpace);
  filer->writeHardPointerId(impl->m_blockId);
  impl->m_blockColor.dwgOutColor(filer);
  // Writes the factors in index order; the reader loops over the same array, so its size is part
  // of the record layout.
  for (const double factor : impl->m_blockScale)
    filer->writeDouble(factor);
  filer->writeBool(impl->m_enableBlockScale);
  filer->writeDouble(impl->m_blockRotation);
  filer->writeBool(impl->m_enableBlockRotation);
  filer->writeInt16(OdInt16(impl->m_blockConnectionType));
  filer->writeDouble(impl->m_scale);
  filer->writeBool(impl->m_propertyOverwritten);
  filer->writeBool(impl->m_annotative);
  filer->writeDouble(impl->m_breakGapSize);
  // Later additions sit at the end of the record, so the fields before them keep their places in
  // older releases. An older save leaves these values to the round-trip xrecord.
  if (version > kAfter2007) {
    filer->writeInt16(impl->m_textAttachmentDirection);
    filer->writeInt16(OdInt16(impl->m_textAttachment[2]));
    filer->writeInt16(OdInt16(impl->m_textAttachment[3]));
  }
  if (version > kAfter2010)
    filer->writeBool(impl->m_option2012);
}

OdResult OdDbMLeaderStyle::readDwgFields(OdDbDwgFiler* filer) {
  // The common object data precedes the style's own in the stream. If reading it fails, the error
  // is returned before any style field has changed.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  const int version = filer->dwgVersion();
  // This has to follow the base class read, since the answer can depend on the extended data,
  // which belongs to the common part of the object.
  const bool whole = isWholeRecord(filer, this);
  if (version > kAfter2007)
    impl->m_styleVersion = filer->readInt16();
  impl->m_contentType = OdUInt16(filer->readInt16());
  impl->m_drawMLeaderOrder = filer->readInt16();
  impl->m_drawLeaderOrder = filer->readInt16();
  impl->m_maxLeaderPoints = filer->readInt32();
  impl->m_firstSegmentAngle = filer->readDouble();
  impl->m_secondSegmentAngle = filer->readDouble();
  impl->m_leaderLineType = filer->readInt16();
  impl->m_leaderLineColor.dwgInColor(filer);
  impl->m_leaderLinetypeId = filer->readHardPointerId();
  impl->m_leaderLineWeight = filer->readInt32();
  impl->m_enableLanding = filer->readBool();
  impl->m_landingGap = filer->readDouble();
  impl->m_enableDogleg = filer->readBool();
  impl->m_doglegLength = filer->readDouble();
  impl->m_description = filer->readString();
  impl->m_arrowBlockId = filer->readHardPointerId();
  impl->m_arrowSize = filer->readDouble();
  impl->m_defaultText = filer->readString();
  impl->m_textStyleId = filer->readHardPointerId();
  impl->m_textAttachment[0] = OdUInt16(filer->readInt16());
  impl->m_textAttachment[1] = OdUInt16(filer->readInt16());
  // In a record without the angle type, the alignment type comes directly after the second
  // attachment. Reading an angle there would swallow the alignment type and misplace every later
  // value, so the field is skipped and keeps its present value.
  if (whole)
    impl->m_textAngleType = OdUInt16(filer->readInt16());
  impl->m_textAlignmentType = filer->readInt16();
  impl->m_textColor.dwgInColor(filer);
  impl->m_textHeight = filer->readDouble();
  impl->m_enableFrameText = filer->readBool();
  // Tied to the same flag as the angle type: a record has both fields or neither. When it is
  // absent, the next value is already the align space.
  if (whole)
    impl->m_textAlignAlwaysLeft = filer->readBool();
  impl->m_alignSpace = filer->readDouble();
  impl->m_blockId = filer->readHardPointerId();
  impl->m_blockColor.dwgInColor(filer);
  for (double& factor : impl->m_blockScale)
    factor = filer->readDouble();
  impl->m_enableBlockScale = filer->readBool();
  impl->m_blockRotation = filer->readDouble();
  impl->m_enableBlockRotation = filer->readBool();
  impl->m_blockConnectionType = OdUInt16(filer->readInt16());
  impl->m_scale = filer->readDouble();
  impl->m_propertyOverwritten = filer->readBool();
  impl->m_annotative = filer->readBool();
  impl->m_breakGapSize = filer->readDouble();
  if (version > kAfter2007) {
    impl->m_textAttachmentDirection = filer->readInt16();
    impl->m_textAttachment[2] = OdUInt16(filer->readInt16());
    impl->m_textAttachment[3] = OdUInt16(filer->readInt16());
  }
  if (version > kAfter2010)
    impl->m_option2012 = filer->readBool();
  return eOk;
}

// Files the same data as the DWG record, but each value has a group code, which readDxfFields uses
// to find its field. A code changed here must change there too.
void OdDbMLeaderStyle::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbMLeaderStyleImpl* impl = leaderImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  const int version = filer->dwgVersion();
  if (version > kAfter2007)
    filer->writeInt16(179, impl->m_styleVersion);
  filer->writeUInt16(170, impl->m_contentType);
  filer->writeInt16(171, impl->m_drawMLeaderOrder);
  filer->writeInt16(172, impl->m_drawLeaderOrder);
  filer->writeInt32(90, impl->m_maxLeaderPoints);
  filer->writeDouble(40, impl->m_firstSegmentAngle);
  filer->writeDouble(41, impl->m_secondSegmentAngle);
  filer->writeInt16(173, impl->m_leaderLineType);
  filer->writeInt32(91, packedColor(impl->m_leaderLineColor));
  filer->writeObjectId(340, impl->m_leaderLinetypeId);
  filer->writeInt32(92, impl->m_leaderLineWeight);
  filer->writeBool(290, impl->m_enableLanding);
  filer->writeDouble(42, impl->m_landingGap);
  filer->writeBool(291, impl->m_enableDogleg);
  filer->writeDouble(43, impl->m_doglegLength);
  filer->writeString(3, impl->m_description);
  filer->writeObjectId(341, impl->m_arrowBlockId);
  filer->writeDouble(44, impl->m_arrowSize);
  filer->writeString(300, impl->m_defaultText);
  filer->writeObjectId(342, impl->m_textStyleId);
  filer->writeInt16(174, OdInt16(impl->m_textAttachment[0]));
  filer->writeInt16(178, OdInt16(impl->m_textAttachment[1]));
  filer->writeInt16(175, OdInt16(impl->m_textAngleType));
  filer->writeInt16(176, impl->m_textAlignmentType);
  filer->writeInt32(93, packedColor(impl->m_textColor));
  filer->writeDouble(45, impl->m_textHeight);
  filer->writeBool(292, impl->m_enableFrameText);
  filer->writeBool(297, impl->m_textAlignAlwaysLeft);
  filer->writeDouble(46, impl->m_alignSpace);
  filer->writeObjectId(343, impl->m_blockId);
  filer->writeInt32(94, packedColor(impl->m_blockColor));
  // The codes of the three factors are not consecutive (47, 49, 140), so they are written one by
  // one rather than in a loop as in DWG.
  filer->writeDouble(47, impl->m_blockScale[0]);
  filer->writeDouble(49, impl->m_blockScale[1]);
  filer->writeDouble(140, impl->m_blockScale[2]);
  filer->writeBool(293, impl->m_enableBlockScale);
  filer->writeDouble(141, impl->m_blockRotation);
  filer->writeBool(294, impl->m_enableBlockRotation);
  filer->writeInt16(177, OdInt16(impl->m_blockConnectionType));
  filer->writeDouble(142, impl->m_scale);
  filer->writeBool(295, impl->m_propertyOverwritten);
  filer->writeBool(296, impl->m_annotative);
  filer->writeDouble(143, impl->m_breakGapSize);
  if (version > kAfter2007) {
    filer->writeInt16(271, impl->m_textAttachmentDirection);
    // Group 272 carries element 3 and group 273 element 2, the reverse of the DWG order. The
    // round-trip xrecord numbers them differently again, with 273 and 274, so codes cannot be
    // carried over from one form to the other.
    filer->writeInt16(272, OdInt16(impl->m_textAttachment[3]));
    filer->writeInt16(273, OdInt16(impl->m_textAttachment[2]));
  }
  if (version > kAfter2010)
    filer->writeBool(298, impl->m_option2012);
}

// Groups are matched by code, so their order is free, and a missing group leaves its field
// unchanged. No version is checked: a newer group is accepted wherever it turns up.
OdResult OdDbMLeaderStyle::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Data without the style's marker is not an error; the style then keeps its present values.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 179:
      impl->m_styleVersion = filer->readInt16();
      break;
    case 170:
      impl->m_contentType = filer->readUInt16();
      break;
    case 171:
      impl->m_drawMLeaderOrder = filer->readInt16();
      break;
    case 172:
      impl->m_drawLeaderOrder = filer->readInt16();
      break;
    case 90:
      impl->m_maxLeaderPoints = filer->readInt32();
      break;
    case 40:
      impl->m_firstSegmentAngle = filer->readDouble();
      break;
    case 41:
      impl->m_secondSegmentAngle = filer->readDouble();
      break;
    case 173:
      impl->m_leaderLineType = filer->readInt16();
      break;
    case 91:
      // The cast to unsigned restores the bits that packedColor filed as a signed number, so
      // -1056964608 becomes 0xC1000000 again.
      oddbDxfInPackedColor(OdUInt32(filer->readInt32()), impl->m_leaderLineColor);
      break;
    case 340:
      impl->m_leaderLinetypeId = filer->readObjectId();
      break;
    case 92:
      impl->m_leaderLineWeight = filer->readInt32();
      break;
    case 290:
      impl->m_enableLanding = filer->readBool();
      break;
    case 42:
      impl->m_landingGap = filer->readDouble();
      break;
    case 291:
      impl->m_enableDogleg = filer->readBool();
      break;
    case 43:
      impl->m_doglegLength = filer->readDouble();
      break;
    case 3:
      filer->readString(impl->m_description);
      break;
    case 341:
      impl->m_arrowBlockId = filer->readObjectId();
      break;
    case 44:
      impl->m_arrowSize = filer->readDouble();
      break;
    case 300:
      filer->readString(impl->m_defaultText);
      break;
    case 342:
      impl->m_textStyleId = filer->readObjectId();
      break;
    case 174:
      impl->m_textAttachment[0] = filer->readUInt16();
      break;
    case 178:
      impl->m_textAttachment[1] = filer->readUInt16();
      break;
    case 175:
      impl->m_textAngleType = filer->readUInt16();
      break;
    case 176:
      impl->m_textAlignmentType = filer->readInt16();
      break;
    case 93:
      oddbDxfInPackedColor(OdUInt32(filer->readInt32()), impl->m_textColor);
      break;
    case 45:
      impl->m_textHeight = filer->readDouble();
      break;
    case 292:
      impl->m_enableFrameText = filer->readBool();
      break;
    case 297:
      impl->m_textAlignAlwaysLeft = filer->readBool();
      break;
    case 46:
      impl->m_alignSpace = filer->readDouble();
      break;
    case 343:
      impl->m_blockId = filer->readObjectId();
      break;
    case 94:
      oddbDxfInPackedColor(OdUInt32(filer->readInt32()), impl->m_blockColor);
      break;
    case 47:
      impl->m_blockScale[0] = filer->readDouble();
      break;
    case 49:
      impl->m_blockScale[1] = filer->readDouble();
      break;
    case 140:
      impl->m_blockScale[2] = filer->readDouble();
      break;
    case 293:
      impl->m_enableBlockScale = filer->readBool();
      break;
    case 141:
      impl->m_blockRotation = filer->readDouble();
      break;
    case 294:
      impl->m_enableBlockRotation = filer->readBool();
      break;
    case 177:
      impl->m_blockConnectionType = filer->readUInt16();
      break;
    case 142:
      impl->m_scale = filer->readDouble();
      break;
    case 295:
      impl->m_propertyOverwritten = filer->readBool();
      break;
    case 296:
      impl->m_annotative = filer->readBool();
      break;
    case 143:
      impl->m_breakGapSize = filer->readDouble();
      break;
    case 271:
      impl->m_textAttachmentDirection = filer->readInt16();
      break;
    case 272:
      impl->m_textAttachment[3] = filer->readUInt16();
      break;
    case 273:
      impl->m_textAttachment[2] = filer->readUInt16();
      break;
    case 298:
      impl->m_option2012 = filer->readBool();
      break;
    // Unknown codes are passed over, so one unfamiliar group does not stop the rest of the style
    // from loading.
    default:
      break;
    }
  }
  return eOk;
}

// Adapts the style to the target release before its record is written. Releases up to R12 lose it,
// R13 and R14 keep it or a proxy only while round trip is on, and later ones keep it, with newer
// settings moved to an xrecord where needed.
void OdDbMLeaderStyleImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                            OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  const bool roundTrip = saveRoundTrip(this);
  if (version <= OdDb::kAC1009) {
    object->erase(true);
    return;
  }
  // The record of a DWG file before 2010 holds the text angle type and the always-left switch
  // (the writer always writes them); the version extended data tells its readers so.
  const bool olderDwg = format == OdDb::kDwg && int(version) <= kAfter2007;
  if (version <= OdDb::kAC1014) {
    // An R13 or R14 DWG keeps the style as it is; a DXF of these releases carries a proxy of
    // its data in its place, or nothing where no proxy can be made.
    if (!roundTrip) {
      // With round trip off the style is dropped for R13 and R14 in both formats, before any
      // extended data is added.
      object->erase(true);
      return;
    }
    // The proxy's data is a record of the release too: it takes the version extended data along.
    oddbEnsureMLeaderVersionXData(object);
    if (format != OdDb::kDwg)
      oddbReplaceByProxyForSave(object, format, version);
    return;
  }
  if (olderDwg)
    oddbEnsureMLeaderVersionXData(object);
  if (!roundTrip)
    return;
  OdResBufChain chain;
  // Covers exactly the releases for which the writers omit the option, as they write it only above
  // 29. Only a true value is stored, so a missing block means nothing to restore.
  if (int(version) < 30 && m_option2012) {
    chain.addString(102, OdString(kBlock2012));
    OdResBufPtr option = OdResBuf::newRb(298);
    option->setBool(true);
    chain.add(option);
  }
  // Direction 0 and attachment 9 are treated as the ordinary values and are not stored. With
  // direction 0, element 3 at 9 and element 2 at 5, the block is just its 102 name and 274 = 5;
  // for code 28 or above it is not made at all.
  if (int(version) <= kAfter2007 &&
      (m_textAttachmentDirection != 0 || m_textAttachment[3] != 9 || m_textAttachment[2] != 9)) {
    chain.addString(102, OdString(kBlock2010));
    if (m_textAttachmentDirection != 0)
      chain.addInt16(272, m_textAttachmentDirection);
    if (m_textAttachment[3] != 9)
      chain.addInt16(273, OdInt16(m_textAttachment[3]));
    if (m_textAttachment[2] != 9)
      chain.addInt16(274, OdInt16(m_textAttachment[2]));
  }
  // The xrecord is opened or created only when there is something to keep, so a style with
  // ordinary values gains no extension dictionary from this step.
  if (!chain.isEmpty())
    object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
        ->setFromResBufChain(chain.first().get());
}

// Reverses decomposeForSave once the record has been read: values found in the round-trip xrecord
// are put back into the fields, and the xrecord is then removed so it does not linger beside them.
void OdDbMLeaderStyleImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  // An old version 1 is raised to 2; a style of a file without the extended data keeps it that
  // way, so that reading a drawing registers no application and changes no record.
  if (!object->getXData(OdLiteralString(u"ACAD_MLEADERVER")).isNull())
    oddbEnsureMLeaderVersionXData(object);
  // Comes after the extended data step, so that raising the version does not leave the style
  // marked as modified by mere loading.
  setModified(false);
  // Opened for writing because the entry may be removed below. A style without an extension
  // dictionary has nothing to restore, and the method ends here.
  OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull())
    return;
  OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(kRoundTrip), OdDb::kForWrite));
  if (xrecord.isNull())
    return;
  OdResBufPtr item = xrecord->getResBufChain(database());
  // Each pass handles one block, in whatever order they come. An unknown name ends the method:
  // values from blocks ahead of it stay applied, while the xrecord is left whole.
  while (!item.isNull() && item->groupCode() == 102) {
    const OdString block = item->getString();
    item = item->next();
    if (block == kBlock2010) {
      // Stops at the next 102 without consuming it, so the outer loop can read it as a block name.
      // Values missing from the block leave their fields as they are, matching the save, which
      // omits ordinary ones.
      for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
        if (item->groupCode() == 272)
          m_textAttachmentDirection = item->getInt16();
        else if (item->groupCode() == 273)
          m_textAttachment[3] = OdUInt16(item->getInt16());
        else if (item->groupCode() == 274)
          m_textAttachment[2] = OdUInt16(item->getInt16());
      }
    } else if (block == kBlock2012) {
      for (; !item.isNull() && item->groupCode() != 102; item = item->next()) {
        if (item->groupCode() == 298)
          m_option2012 = item->getBool();
      }
    } else {
      // A block of another kind: the xrecord stays for whoever knows it.
      return;
    }
  }
  // Reached only when no unknown block was met, so everything of use has already been copied into
  // the fields.
  xrecord->erase();
  dictionary->removeEntryByName(OdString(kRoundTrip));
  // Both pointers are let go before the clean-up call, so that this method no longer holds the
  // dictionary open for writing when the style checks whether it is empty and can be erased.
  xrecord.release();
  dictionary.release();
  object->eraseEmptyExtensionDictionary();
}
