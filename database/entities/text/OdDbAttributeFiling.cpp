// DWG, DXF and R12 DXF filing of attributes and attribute definitions: the text's fields, then
// the attribute's own.

#include "database/entities/text/OdDbText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

const OdChar kAttributeMarker[] = u"AcDbAttribute";
const OdChar kDefinitionMarker[] = u"AcDbAttributeDefinition";
// An elevation whose size is no more than this counts as zero, so it does not displace a Z taken
// from the alignment point.
constexpr double kElevationTol = 1e-10;
// Past this size neighbouring doubles are 2 apart, about a third of a turn in radians, so the
// number no longer says anything about direction and is read as 0.
constexpr double kMaxRotation = 1e16;

// Takes a const object but gives back a writable impl, so writers and readers share it. The
// definition's methods downcast the result to reach the prompt.
OdDbAttributeImpl* attributeImpl(const OdDbObject* object) {
  return OdDbAttributeImpl::getImpl(object);
}

bool isFileFiler(const OdDbFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

// The attribute's DWG fields after the text's.
void writeAttributeDwg(const OdDbAttributeImpl* impl, OdDbDwgFiler* filer) {
  // The DWG stream carries no field tags, so each version test here has to match the one in
  // readAttributeDwg. A mismatch shifts every field after it.
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1021)
    filer->writeUInt8(impl->m_formatByte);
  filer->writeString(impl->m_tag);
  // The length is unsigned in memory but signed in the stream. A length of 40000 goes out as
  // -25536, and the cast in the reader turns it back into 40000.
  filer->writeInt16(OdInt16(impl->m_fieldLength));
  // Only the bits under the mask are stored here; the position lock travels as a bool of its own,
  // in newer versions only.
  filer->writeUInt8(OdUInt8(impl->m_attributeFlags & OdDbAttributeImpl::kFlagsMask));
  if (version <= OdDb::kAC1018b)
    return;
  filer->writeBool(impl->hasFlag(OdDbAttributeImpl::kLockPosition));
  // A file carries the embedded text in its multi-line file form instead.
  if (isFileFiler(filer))
    return;
  // This bool tells the reader whether an embedded text follows. It is written even when there is
  // none, so that a restore can also remove one.
  filer->writeBool(!impl->m_pMText.isNull());
  if (!impl->m_pMText.isNull())
    impl->m_pMText->writeDwgFields(filer);
  // An undo gives back the position the file gave too, which the next save writes.
  if (filer->filerType() == OdDb::kUndoFiler) {
    filer->writeBool(impl->m_bLoadedPositionValid);
    filer->writePoint3d(impl->m_loadedPosition);
  }
}

// Takes the fields back in exactly the order writeAttributeDwg puts them. The text's own fields
// must have been read already.
OdResult readAttributeDwg(OdDbAttributeImpl* impl, OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1021)
    impl->m_formatByte = filer->readUInt8();
  impl->m_tag = filer->readString();
  impl->m_fieldLength = OdUInt16(filer->readInt16());
  const OdUInt8 flags = filer->readUInt8();
  // Replaces the bits under the mask and keeps the others. Were the mask 0x0F, a held 0x35 and a
  // read 0x02 would give 0x32.
  impl->m_attributeFlags = OdUInt8((impl->m_attributeFlags & ~OdDbAttributeImpl::kFlagsMask) |
                                   (flags & OdDbAttributeImpl::kFlagsMask));
  // In these versions the stream ends here for the attribute, so the lock flag and the embedded
  // text keep the values they had.
  if (version <= OdDb::kAC1018b)
    return eOk;
  impl->setFlag(OdDbAttributeImpl::kLockPosition, filer->readBool());
  if (isFileFiler(filer))
    return eOk;
  // False means the saved state had no embedded text, so one added since is dropped.
  if (!filer->readBool()) {
    impl->m_pMText.release();
  } else {
    // An embedded text already present is refilled in place, and is invalidated first because its
    // fields are about to change.
    if (impl->m_pMText.isNull())
      impl->m_pMText = OdDbMText::createObject();
    else
      OdDbMTextImpl::getImpl(impl->m_pMText.get())->invalidate();
    // A failure ends the read at once. The tag, length and flags taken above stay changed, so the
    // caller must heed the result.
    const OdResult result = impl->m_pMText->readDwgFields(filer);
    if (result != eOk)
      return result;
    // The embedded text is given the filer's database before its contexts are brought in line with
    // the attribute.
    OdDbMTextImpl::getImpl(impl->m_pMText.get())->m_pDatabase = filer->database();
    impl->syncMTextContexts();
  }
  if (filer->filerType() == OdDb::kUndoFiler) {
    impl->m_bLoadedPositionValid = filer->readBool();
    impl->m_loadedPosition = filer->readPoint3d();
  }
  return eOk;
}

// The groups of the "AcDbAttribute" subclass data.
void readAttributeGroups(OdDbText* text, OdDbAttributeImpl* impl, OdDbDxfFiler* filer) {
  // Lives as long as the loop because readDxfGroup gets it by reference for every group passed on,
  // so data can build up from one group to the next.
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 2: {
      OdString tag;
      filer->readString(tag);
      impl->m_tag = tag;
      break;
    }
    case 7: {
      OdString name;
      filer->readString(name);
      impl->setTextStyleByName(text, name, filer);
      break;
    }
    // The alignment point and the normal are skipped in this subclass, so the values the object
    // already holds stay.
    case 11:
    case 210:
      break;
    case 41:
      impl->m_widthFactor = filer->readDouble();
      break;
    case 50: {
      const double rotation = filer->readAngle();
      impl->m_rotation = rotation > kMaxRotation ? 0.0 : rotation;
      break;
    }
    case 51:
      impl->m_oblique = filer->readAngle();
      break;
    case 70:
      impl->m_attributeFlags = OdUInt8((impl->m_attributeFlags & ~OdDbAttributeImpl::kFlagsMask) |
                                       (filer->readInt16() & OdDbAttributeImpl::kFlagsMask));
      break;
    case 71: {
      // Only the two mirror bits come from group 71; the other generation flags are kept.
      const OdUInt8 mirror = OdDbTextImpl::kMirroredInX | OdDbTextImpl::kMirroredInY;
      impl->m_generationFlags =
          OdUInt8((impl->m_generationFlags & ~mirror) | (filer->readInt16() & mirror));
      break;
    }
    case 72:
      impl->m_horizontalMode = OdUInt8(filer->readInt16());
      break;
    // Group 73 is the field length here and 74 the vertical mode, whereas in plain text data 73 is
    // the vertical mode.
    case 73:
      impl->m_fieldLength = OdUInt16(filer->readInt16());
      break;
    case 74:
      impl->m_verticalMode = OdUInt8(filer->readInt16());
      break;
    case 280:
      impl->setFlag(OdDbAttributeImpl::kLockPosition, filer->readInt8() != 0);
      break;
    // Other groups go to the text's own handler, so text groups that turn up under the attribute's
    // marker still count.
    default:
      impl->readDxfGroup(text, filer, groupCode, graphics);
      break;
    }
  }
}

// The R12 groups of attributes and definitions (3, the prompt, for a definition only).
void readR12Groups(OdDbText* text, OdDbAttributeImpl* impl, OdDbDxfFiler* filer, OdString* prompt) {
  // No case below sets the lock, so the object starts unlocked whatever it held before.
  impl->setFlag(OdDbAttributeImpl::kLockPosition, false);
  // A result-buffer filer delivers a whole point in one item, so there group 10 or 11 brings the Z
  // that otherwise comes in 30 or 31.
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdGePoint3d position;
  OdGePoint3d alignment;
  bool hasZ = false;
  bool hasAlignmentZ = false;
  bool positionZRead = false;
  bool alignmentZRead = false;
  bool alignmentZLast = false;
  double elevation = 0.0;
  OdDbR12ExtrusionReader extrusion;
  OdBinaryData graphics;
  // Stops before extended data, which is left in the filer for whoever reads on.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, position, hasZ)) {
      if (groupCode == 30 || (bag && groupCode == 10)) {
        positionZRead = true;
        // Position and alignment share one elevation, so the order in which their Z values arrive
        // has to be remembered.
        alignmentZLast = false;
      }
      continue;
    }
    if (oddbReadR12PointGroup(filer, groupCode, 11, bag, alignment, hasAlignmentZ)) {
      if (groupCode == 31 || (bag && groupCode == 11)) {
        alignmentZRead = true;
        alignmentZLast = true;
      }
      continue;
    }
    // Parts of the normal are gathered here and applied only after the loop, once all of them have
    // been seen.
    if (extrusion.readGroup(filer, groupCode, bag))
      continue;
    switch (groupCode) {
    case 1: {
      OdString value;
      filer->readString(value);
      impl->m_text = value;
      break;
    }
    case 2: {
      OdString tag;
      filer->readString(tag);
      impl->m_tag = tag;
      break;
    }
    case 3:
      // A null prompt marks a plain attribute, for which group 3 is handled like any other text
      // group.
      if (prompt) {
        filer->readString(*prompt);
        break;
      }
      impl->readDxfGroup(text, filer, groupCode, graphics);
      break;
    case 7: {
      OdString name;
      filer->readString(name);
      impl->setTextStyleByName(text, name, filer);
      break;
    }
    case 38:
      elevation = filer->readDouble();
      break;
    case 40:
      impl->m_height = filer->readDouble();
      break;
    case 41:
      impl->m_widthFactor = filer->readDouble();
      break;
    case 50: {
      const double rotation = filer->readAngle();
      impl->m_rotation = rotation > kMaxRotation ? 0.0 : rotation;
      break;
    }
    case 51:
      impl->m_oblique = filer->readAngle();
      break;
    case 67:
      if (prompt) {
        impl->readDxfGroup(text, filer, groupCode, graphics);
        break;
      }
      // The value is read and dropped for an attribute; for a definition the text's handler gets
      // it.
      filer->readInt16();
      break;
    case 70:
      impl->m_attributeFlags = OdUInt8((impl->m_attributeFlags & ~OdDbAttributeImpl::kFlagsMask) |
                                       (filer->readInt16() & OdDbAttributeImpl::kFlagsMask));
      break;
    case 71: {
      const OdUInt8 mirror = OdDbTextImpl::kMirroredInX | OdDbTextImpl::kMirroredInY;
      impl->m_generationFlags =
          OdUInt8((impl->m_generationFlags & ~mirror) | (filer->readInt16() & mirror));
      break;
    }
    case 72:
      impl->m_horizontalMode = OdUInt8(filer->readInt16());
      break;
    case 73:
      impl->m_fieldLength = OdUInt16(filer->readInt16());
      break;
    case 74:
      impl->m_verticalMode = OdUInt8(filer->readInt16());
      break;
    default:
      impl->readDxfGroup(text, filer, groupCode, graphics);
      break;
    }
  }
  extrusion.applyTo(impl->m_normal, filer, impl->objectId());
  // Both points are kept in two dimensions; their Z survives only as the single elevation worked
  // out below.
  impl->m_position = OdGePoint2d(position.x, position.y);
  impl->m_alignmentPoint = OdGePoint2d(alignment.x, alignment.y);
  // The Z of the last of groups 30 and 31; without 30, an elevation (38) away from 0 wins.
  double z = 0.0;
  // With 30 = 5 followed by 31 = 7 the result is 7; in the opposite order it is 5.
  if (positionZRead || alignmentZRead)
    z = alignmentZLast ? alignment.z : position.z;
  // With 31 = 7, 38 = 3 and no 30 the elevation is 3. If 38 is 0 it stays 7, and if 30 = 5 is
  // present as well, 38 is ignored.
  if (!positionZRead && std::fabs(elevation) > kElevationTol)
    z = elevation;
  // Assigned even when no Z or elevation was read, which sets it to 0.
  impl->m_elevation = z;
}

// The bound is exclusive: the vertical mode is written only for versions later than it. Attributes
// and definitions pass different bounds.
void writeR12Tail(const OdDbAttributeImpl* impl, OdDbDxfFiler* filer, OdDb::DwgVersion above) {
  filer->writeString(2, impl->m_tag);
  filer->writeInt16(70, OdInt16(impl->m_attributeFlags & OdDbAttributeImpl::kFlagsMask));
  if (filer->dwgVersion() > above && (impl->m_verticalMode != 0 || filer->includesDefaultValues()))
    filer->writeInt16(74, impl->m_verticalMode);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbAttribute

void OdDbAttribute::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbText::writeDwgFields(filer);
  writeAttributeDwg(attributeImpl(this), filer);
}

OdResult OdDbAttribute::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The text's fields come first in the stream, and if they fail the attribute's own are left
  // untouched.
  const OdResult result = OdDbText::readDwgFields(filer);
  if (result != eOk)
    return result;
  return readAttributeDwg(attributeImpl(this), filer);
}

void OdDbAttribute::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // The text's first subclass only: the vertical mode goes with the attribute's groups.
  OdDbEntity::writeDxfFields(filer);
  const OdDbAttributeImpl* impl = attributeImpl(this);
  impl->writeDxfTextGroups(filer);
  // readDxfFields looks for this marker before it takes any attribute group.
  filer->writeSubclassMarker(OdString(kAttributeMarker));
  filer->writeString(2, impl->m_tag);
  filer->writeInt16(70, OdInt16(impl->m_attributeFlags & OdDbAttributeImpl::kFlagsMask));
  // A result-buffer filer takes every group.
  if (impl->m_verticalMode != 0 || filer->includesDefaultValues() ||
      filer->filerType() == OdDb::kBagFiler)
    filer->writeInt16(74, impl->m_verticalMode);
  if (filer->dwgVersion() > OdDb::kAC1018b)
    filer->writeUInt8(280, impl->hasFlag(OdDbAttributeImpl::kLockPosition) ? 1 : 0);
}

OdResult OdDbAttribute::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbText::readDxfFields(filer);
  if (result != eOk)
    return result;
  // A missing marker is not an error; the attribute's own fields then keep their values.
  if (!filer->atSubclassData(OdString(kAttributeMarker)))
    return eOk;
  readAttributeGroups(this, attributeImpl(this), filer);
  return eOk;
}

void OdDbAttribute::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbText::writeDxfFieldsR12(filer);
  writeR12Tail(attributeImpl(this), filer, OdDb::DwgVersion(11));
}

OdResult OdDbAttribute::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbAttributeImpl* impl = attributeImpl(this);
  readR12Groups(this, impl, filer, nullptr);
  // Comes after the loop, when group 7 has had its chance to name a style.
  impl->setDxfDefaultStyle(filer);
  // Written as a negation so that NaN is caught along with zero and negative heights.
  if (!(impl->m_height > 0.0)) {
    // The object's own database is preferred and the filer's is the fallback, for an object not
    // yet in one. With neither, the height stays as read.
    OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
    if (database)
      impl->m_height = database->getTEXTSIZE();
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbAttributeDefinition

void OdDbAttributeDefinition::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbText::writeDwgFields(filer);
  const auto* impl = static_cast<const OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  writeAttributeDwg(impl, filer);
  // The prompt and its format byte follow all the attribute's fields, so the definition's reader
  // must finish readAttributeDwg before it takes them.
  if (filer->dwgVersion() > OdDb::kAC1021)
    filer->writeUInt8(impl->m_promptFormatByte);
  filer->writeString(impl->m_prompt);
}

OdResult OdDbAttributeDefinition::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdResult result = OdDbText::readDwgFields(filer);
  if (result != eOk)
    return result;
  auto* impl = static_cast<OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  // Must succeed before the prompt is read, since a partial read leaves the stream at an unknown
  // place.
  result = readAttributeDwg(impl, filer);
  if (result != eOk)
    return result;
  if (filer->dwgVersion() > OdDb::kAC1021)
    impl->m_promptFormatByte = filer->readUInt8();
  impl->m_prompt = filer->readString();
  return eOk;
}

void OdDbAttributeDefinition::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const auto* impl = static_cast<const OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  impl->writeDxfTextGroups(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  filer->writeSubclassMarker(OdString(kDefinitionMarker));
  filer->writeString(3, impl->m_prompt);
  filer->writeString(2, impl->m_tag);
  filer->writeInt16(70, OdInt16(impl->m_attributeFlags & OdDbAttributeImpl::kFlagsMask));
  if (version > OdDb::kAC1012) {
    // The field length goes to a result-buffer filer only, so DXF output of a definition does not
    // carry it.
    if (bag)
      filer->writeInt16(73, OdInt16(impl->m_fieldLength));
    if (bag || impl->m_verticalMode != 0 || filer->includesDefaultValues())
      filer->writeInt16(74, impl->m_verticalMode);
  }
  if (version > OdDb::kAC1018b)
    filer->writeUInt8(280, impl->hasFlag(OdDbAttributeImpl::kLockPosition) ? 1 : 0);
}

OdResult OdDbAttributeDefinition::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbText::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the marker the prompt, tag and flags keep their values and the read still succeeds.
  if (!filer->atSubclassData(OdString(kDefinitionMarker)))
    return eOk;
  auto* impl = static_cast<OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString tag;
      filer->readString(tag);
      impl->m_tag = tag;
      break;
    }
    case 3: {
      OdString prompt;
      filer->readString(prompt);
      impl->m_prompt = prompt;
      break;
    }
    case 70:
      impl->m_attributeFlags = OdUInt8((impl->m_attributeFlags & ~OdDbAttributeImpl::kFlagsMask) |
                                       (filer->readInt16() & OdDbAttributeImpl::kFlagsMask));
      break;
    case 73:
      impl->m_fieldLength = OdUInt16(filer->readInt16());
      break;
    case 74:
      impl->m_verticalMode = OdUInt8(filer->readInt16());
      break;
    case 280:
      impl->setFlag(OdDbAttributeImpl::kLockPosition, filer->readInt8() != 0);
      break;
    // Unlike in the attribute's reader, groups not listed here are ignored instead of being passed
    // to the text's handler.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbAttributeDefinition::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbText::writeDxfFieldsR12(filer);
  const auto* impl = static_cast<const OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  // The prompt goes ahead of the tag and flags that writeR12Tail adds, the same order as in
  // writeDxfFields.
  filer->writeString(3, impl->m_prompt);
  writeR12Tail(impl, filer, OdDb::DwgVersion(13));
}

OdResult OdDbAttributeDefinition::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  // Starts from the current prompt, so input without group 3 leaves it unchanged.
  OdString prompt = impl->m_prompt;
  readR12Groups(this, impl, filer, &prompt);
  impl->m_prompt = prompt;
  impl->setDxfDefaultStyle(filer);
  return eOk;
}
