/*
 * Keeps display settings for section geometry in a two-level map, by section type and then by
 * geometry kind, and moves them to and from DWG and DXF. A new implementation object starts with
 * records for types 1, 2 and 4 built from a table, and both readers store their records over that
 * start. The writers walk the maps in ascending key order. DWG values carry no tags, so the DWG
 * reader must take the fields in exactly the order in which they were written. The DXF reader goes
 * by group codes and uses marker texts to tell nested records apart.
 */
#include "database/entities/sections/OdDbSectionSettings.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/sections/OdDbSectionSettingsImpl.h"
#include "runtime/objects/OdError.h"

OD_RX_DEFINE_CLASS(OdDbSectionSettings, OdDbObject, &OdDbSectionSettings::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 1024,
                   .dxfName = u"SECTION_SETTINGS", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbSectionSettings")

void OdDbSectionSettings::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSectionSettings, OdDbSectionSettingsImpl)

namespace {

using Impl = OdDbSectionSettingsImpl;

// The cast is unchecked; it relies on the pseudo constructor above pairing this class with
// OdDbSectionSettingsImpl. The result is not const, which lets the const getters below reach the
// inserting lookup.
Impl* settingsImpl(OdDbObjectImpl* impl) {
  return static_cast<Impl*>(impl);
}

// Written as the subclass marker and looked for by readDxfFields, so a changed text would make the
// reader pass over data written before.
const OdChar kSubclass[] = u"AcDbSectionSettings";
// Group 1 opens a type record with this text, but inside the record group 1 holds the output file
// name. Position decides: readDxfFields takes the marker before it calls readDxfType, which treats
// a later group 1 as the name.
const OdChar kTypeBegin[] = u"SectionTypeSettings";
const OdChar kTypeEnd[] = u"SectionTypeSettingsEnd";
// Group 2 carries this marker and, later in the same record, the hatch pattern name. readDxfType
// takes the marker before readDxfGeometry starts, so a group 2 met there is the name.
const OdChar kGeometryBegin[] = u"SectionGeometrySettings";
const OdChar kGeometryEnd[] = u"SectionGeometrySettingsEnd";

// One row of the type defaults: the fields that differ from a fresh geometry record.
struct DefaultRow {
  OdInt32 type;
  OdInt32 kind;
  OdUInt16 colorIndex;  // 0: unchanged
  bool liveLine;        // line weight -3 and an empty layer
  OdUInt32 flags;       // bits set besides clearing option bit 3
  bool solidHatch;      // pattern type 1 named "SOLID"
  bool solidName;       // the pattern name "SOLID" only
  bool dashed;          // linetype "DASHED"
  OdInt32 transparency; // both transparencies; 0: unchanged
};

constexpr OdUInt32 kShown = Impl::kShown;
constexpr OdUInt32 kFill = Impl::kShown | Impl::kHatchShown;
constexpr OdUInt32 kOption2 = Impl::kOptionBit2;

// clang-format off
constexpr DefaultRow kDefaults[] = {
    {1, 1, 8, true, 0, false, false, false, 0},
    {1, 2, 8, true, kFill, true, false, false, 0},
    {1, 4, 8, false, 0, false, true, false, 0},
    {1, 8, 1, true, 0, false, false, true, 50},
    {1, 16, 8, false, 0, false, true, false, 0},
    {2, 2, 8, false, kFill, true, false, false, 0},
    {2, 4, 0, false, kShown | kOption2, false, false, false, 0},
    {2, 8, 1, false, kOption2, false, false, true, 0},
    {2, 16, 1, false, kShown, false, false, true, 0},
    {4, 1, 0, false, kShown, false, false, false, 0},
    {4, 2, 8, false, kFill, true, false, false, 0},
    {4, 4, 0, false, 0, false, false, false, 0},
    {4, 8, 1, false, 0, false, false, true, 0},
    {4, 16, 0, false, 0, false, false, false, 0},
};
// clang-format on

// The pattern type precedes the name in both file forms: an empty name of type 1 is "SOLID".
void mendSolidName(Impl::GeometrySettings& geometry) {
  // An empty name of another type stays empty. Both fields have to be final before this test, so
  // the readers call it after their last field.
  if (geometry.hatchPatternType == 1 && geometry.hatchPatternName.isEmpty())
    geometry.hatchPatternName = u"SOLID";
}

// A new field or a changed order has to be mirrored at the same position in readDwgGeometry. The
// section type is repeated in front of each geometry record although the enclosing type record
// holds it already.
void writeDwgGeometry(OdDbDwgFiler* filer, OdInt32 sectionType,
                      const Impl::GeometrySettings& geometry) {
  filer->writeInt32(sectionType);
  filer->writeInt32(geometry.kind);
  // The four booleans travel as one word; shown and hatchShown alone give 1 + 2 = 3.
  filer->writeInt32(OdInt32(geometry.flags()));
  geometry.color.dwgOutColor(filer);
  filer->writeString(geometry.layer);
  filer->writeString(geometry.linetype);
  filer->writeDouble(geometry.linetypeScale);
  filer->writeString(geometry.plotStyleName);
  filer->writeInt32(geometry.lineWeight);
  // These three values are held in 32 bits but stored in 16, so they must lie between -32768 and
  // 32767 to come back unchanged.
  filer->writeInt16(OdInt16(geometry.primaryTransparency));
  filer->writeInt16(OdInt16(geometry.secondaryTransparency));
  filer->writeInt16(OdInt16(geometry.hatchPatternType));
  filer->writeString(geometry.hatchPatternName);
  filer->writeDouble(geometry.hatchAngle);
  filer->writeDouble(geometry.hatchScale);
  filer->writeDouble(geometry.hatchSpacing);
}

void readDwgGeometry(OdDbDwgFiler* filer, Impl::GeometrySettings& geometry) {
  // Read and dropped to keep the stream aligned; skipping the call would shift the fields after it
  // by one.
  filer->readInt32(); // the owning record's type
  geometry.kind = filer->readInt32();
  geometry.setFlags(OdUInt32(filer->readInt32()));
  geometry.color.dwgInColor(filer);
  geometry.layer = filer->readString();
  geometry.linetype = filer->readString();
  geometry.linetypeScale = filer->readDouble();
  geometry.plotStyleName = filer->readString();
  geometry.lineWeight = filer->readInt32();
  geometry.primaryTransparency = filer->readInt16();
  geometry.secondaryTransparency = filer->readInt16();
  geometry.hatchPatternType = filer->readInt16();
  geometry.hatchPatternName = filer->readString();
  geometry.hatchAngle = filer->readDouble();
  geometry.hatchScale = filer->readDouble();
  geometry.hatchSpacing = filer->readDouble();
  mendSolidName(geometry);
}

// The closing group 3 is what ends readDxfGeometry, so it has to stay last, and no field of the
// record may use group 3.
void writeDxfGeometry(OdDbDxfFiler* filer, OdInt32 sectionType,
                      const Impl::GeometrySettings& geometry) {
  filer->writeString(2, kGeometryBegin);
  filer->writeInt32(90, sectionType);
  filer->writeInt32(91, geometry.kind);
  filer->writeInt32(92, OdInt32(geometry.flags()));
  geometry.color.dxfOutColor(filer);
  filer->writeString(8, geometry.layer);
  filer->writeString(6, geometry.linetype);
  filer->writeDouble(40, geometry.linetypeScale);
  filer->writeString(1, geometry.plotStyleName);
  // The line weight goes out in 16 bits here but in 32 bits in DWG. The defaults, -1 for a fresh
  // record and -3 for some type 1 rows, fit both.
  filer->writeInt16(370, OdInt16(geometry.lineWeight));
  filer->writeInt16(70, OdInt16(geometry.primaryTransparency));
  filer->writeInt16(71, OdInt16(geometry.secondaryTransparency));
  filer->writeInt16(72, OdInt16(geometry.hatchPatternType));
  filer->writeString(2, geometry.hatchPatternName);
  filer->writeDouble(41, geometry.hatchAngle);
  filer->writeDouble(42, geometry.hatchScale);
  filer->writeDouble(43, geometry.hatchSpacing);
  filer->writeString(3, kGeometryEnd);
}

// The groups of one geometry record up to its first group 3, whatever that says.
void readDxfGeometry(OdDbDxfFiler* filer, Impl::GeometrySettings& geometry) {
  // Groups are accepted in whatever order they come, and a missing one leaves the default of the
  // caller's fresh record. Without group 91, for instance, the kind stays 1.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(geometry.plotStyleName);
      break;
    case 2:
      filer->readString(geometry.hatchPatternName);
      break;
    case 3:
      mendSolidName(geometry);
      return;
    case 6:
      filer->readString(geometry.linetype);
      break;
    case 8:
      filer->readString(geometry.layer);
      break;
    case 40:
      geometry.linetypeScale = filer->readDouble();
      break;
    case 41:
      geometry.hatchAngle = filer->readDouble();
      break;
    case 42:
      geometry.hatchScale = filer->readDouble();
      break;
    case 43:
      geometry.hatchSpacing = filer->readDouble();
      break;
    case 62:
      // dxfInColor takes its groups from the filer itself, so the item just fetched is handed back
      // for it to start with.
      filer->pushBackItem();
      geometry.color.dxfInColor(filer);
      break;
    case 70:
      geometry.primaryTransparency = filer->readInt16();
      break;
    case 71:
      geometry.secondaryTransparency = filer->readInt16();
      break;
    case 72:
      geometry.hatchPatternType = filer->readInt16();
      break;
    case 91:
      geometry.kind = filer->readInt32();
      break;
    case 92:
      geometry.setFlags(OdUInt32(filer->readInt32()));
      break;
    case 370:
      geometry.lineWeight = filer->readInt16();
      break;
    default: // 90 (the owning type) and unknown groups
      break;
    }
  }
  // Reached when the data ends without a group 3, so a record that breaks off gets the same
  // treatment of its pattern name.
  mendSolidName(geometry);
}

// The groups of one type record up to "SectionTypeSettingsEnd"; 69 for a geometry block that
// does not start with group 2.
OdResult readDxfType(OdDbDxfFiler* filer, Impl::TypeSettings& type) {
  // Running out of data before the end marker also counts as success, and the caller then stores
  // what was gathered.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(type.outputFileName);
      break;
    case 3: {
      OdString text;
      filer->readString(text);
      // A group 3 with another text is skipped and the loop goes on.
      if (text.compareIgnoringCase(kTypeEnd) == 0)
        return eOk;
      break;
    }
    case 90:
      type.sectionType = filer->readInt32();
      break;
    case 91:
      type.creationFlags = filer->readInt32();
      break;
    case 92:
      // The stored count is read past and not used: the ids are however many 330 groups follow
      // directly. The first other group is pushed back so that the outer loop sees it; in data
      // from writeDxfFields that is 331.
      filer->readInt32();
      while (!filer->atSubclassDataEnd()) {
        if (filer->nextItem() != 330) {
          filer->pushBackItem();
          break;
        }
        type.sourceObjectIds.append(filer->readObjectId());
      }
      break;
    case 331:
      type.outputBlockId = filer->readObjectId();
      break;
    case 93: {
      const OdInt32 count = filer->readInt32();
      // A zero or negative count runs no pass. A count that is too high runs into the groups after
      // the last record: with a count of 3 and two records, the third pass meets the closing group
      // 3 of the type and fails.
      for (OdInt32 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        if (filer->nextItem() != 2)
          return eBadDxfSequence;
        OdString text;
        filer->readString(text);
        // A group 2 with another text uses up one of the counted passes without adding a record.
        // This comparison heeds letter case, unlike those of the type markers.
        if (text != kGeometryBegin)
          continue;
        Impl::GeometrySettings geometry;
        readDxfGeometry(filer, geometry);
        // Keyed by the kind just read, so of two records with the same kind the later one stays.
        type.geometrySettings[geometry.kind] = geometry;
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

} // namespace

// Packs the booleans into the word that both file forms store. A fresh record has just optionBit3
// set and gives 8.
OdUInt32 OdDbSectionSettingsImpl::GeometrySettings::flags() const {
  return (shown ? kShown : 0u) | (hatchShown ? kHatchShown : 0u) | (optionBit2 ? kOptionBit2 : 0u) |
         (optionBit3 ? kOptionBit3 : 0u);
}

// A bit missing from the argument turns its boolean off. To add bits, a caller has to pass the old
// ones along, as applyTypeDefaults does.
void OdDbSectionSettingsImpl::GeometrySettings::setFlags(OdUInt32 flags) {
  shown = (flags & kShown) != 0;
  hatchShown = (flags & kHatchShown) != 0;
  optionBit2 = (flags & kOptionBit2) != 0;
  optionBit3 = (flags & kOptionBit3) != 0;
}

OdDbSectionSettingsImpl::GeometrySettings&
OdDbSectionSettingsImpl::TypeSettings::geometry(OdInt32 kind) {
  // The default kind of a new record is 1, so it is set to the key here. The writers store the
  // field and the readers key by it, and a mismatch would move the record to another kind after a
  // round trip.
  const auto [it, inserted] = geometrySettings.try_emplace(kind);
  if (inserted)
    it->second.kind = kind;
  // The reference stays valid when other kinds are inserted later, because std::map does not move
  // its elements.
  return it->second;
}

OdDbSectionSettingsImpl::OdDbSectionSettingsImpl() {
  // The order of this list does not show in files, since the map is walked as 1, 2, 4.
  for (const OdInt32 type : {2, 4, 1})
    applyTypeDefaults(type);
}

OdDbSectionSettingsImpl::TypeSettings& OdDbSectionSettingsImpl::typeSettings(OdInt32 sectionType) {
  // A new record has 2 in its type field, so the field is set to the key. Type 4 would otherwise
  // be written as type 2.
  TypeSettings& type = m_typeSettings[sectionType];
  type.sectionType = sectionType;
  return type;
}

// Lays the table rows over what is held instead of resetting it. A column at 0 or false leaves its
// field alone, so an existing record keeps, for example, its plot style name.
void OdDbSectionSettingsImpl::applyTypeDefaults(OdInt32 sectionType) {
  TypeSettings& type = typeSettings(sectionType);
  for (const DefaultRow& row : kDefaults) {
    if (row.type != sectionType)
      continue;
    GeometrySettings& geometry = type.geometry(row.kind);
    if (row.colorIndex != 0)
      geometry.color.setColorIndex(row.colorIndex);
    if (row.liveLine) {
      // These replace the -1 and the layer "0" of a fresh record.
      geometry.lineWeight = -3;
      geometry.layer = OdString();
    }
    // A fresh record has flags 8. With kFill the union is 8 | 3 = 11, and clearing bit 3 on the
    // next line leaves 3. A row with flags 0 takes a fresh record from 8 to 0, which is why even
    // an otherwise blank row has an effect.
    geometry.setFlags(geometry.flags() | row.flags);
    geometry.optionBit3 = false;
    if (row.solidHatch)
      geometry.hatchPatternType = 1;
    // Rows with solidName alone, such as type 1 with kind 4, get the name while the pattern type
    // stays 0.
    if (row.solidHatch || row.solidName)
      geometry.hatchPatternName = u"SOLID";
    if (row.dashed)
      geometry.linetype = u"DASHED";
    if (row.transparency != 0) {
      geometry.primaryTransparency = row.transparency;
      geometry.secondaryTransparency = row.transparency;
    }
  }
}

OdInt32 OdDbSectionSettings::currentSectionType() const {
  return settingsImpl(requireOpenForRead())->m_currentType;
}

// Returns a copy. A pair not yet held is inserted by the lookup although the method is const, and
// is written out with the rest afterwards: asking a new object for type 8 raises its type count
// from 3 to 4. The other geometry getters work the same way.
OdCmColor OdDbSectionSettings::geometryColor(OdInt32 sectionType, OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).color;
}

double OdDbSectionSettings::geometryLinetypeScale(OdInt32 sectionType, OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).linetypeScale;
}

OdString OdDbSectionSettings::geometryPlotStyleName(OdInt32 sectionType,
                                                    OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).plotStyleName;
}

// The defaults give an empty layer for type 1 with kinds 1, 2 and 8, and "0" elsewhere.
OdString OdDbSectionSettings::geometryLayer(OdInt32 sectionType, OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).layer;
}

OdString OdDbSectionSettings::geometryLinetype(OdInt32 sectionType, OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).linetype;
}

// The defaults give -3 for type 1 with kinds 1, 2 and 8, and -1 elsewhere.
OdInt32 OdDbSectionSettings::geometryLineWeight(OdInt32 sectionType, OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())->geometry(sectionType, geometryKind).lineWeight;
}

// The default is 50 for type 1 with kind 8 and 0 elsewhere; the secondary value starts out the
// same.
OdInt32 OdDbSectionSettings::geometryPrimaryTransparency(OdInt32 sectionType,
                                                         OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())
      ->geometry(sectionType, geometryKind)
      .primaryTransparency;
}

OdInt32 OdDbSectionSettings::geometrySecondaryTransparency(OdInt32 sectionType,
                                                           OdInt32 geometryKind) const {
  return settingsImpl(requireOpenForRead())
      ->geometry(sectionType, geometryKind)
      .secondaryTransparency;
}

void OdDbSectionSettings::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = settingsImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(impl->m_currentType);
  filer->writeInt32(OdInt32(impl->m_typeSettings.size()));
  // The map key is not written; the type's own field stands for it. The two agree because
  // typeSettings and both readers keep them equal.
  for (const auto& [key, type] : impl->m_typeSettings) {
    filer->writeInt32(type.sectionType);
    filer->writeInt32(type.creationFlags);
    oddbWriteIdArray(filer, type.sourceObjectIds);
    filer->writeHardPointerId(type.outputBlockId);
    filer->writeString(type.outputFileName);
    filer->writeInt32(OdInt32(type.geometrySettings.size()));
    for (const auto& [kind, geometry] : type.geometrySettings)
      writeDwgGeometry(filer, type.sectionType, geometry);
  }
}

OdResult OdDbSectionSettings::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = settingsImpl(m_pImpl);
  impl->m_currentType = filer->readInt32();
  // Counts the data cannot hold fail the read: a type record takes at least four packed values
  // of 2 bits, a geometry record more than eight.
  const OdUInt32 typeCount = filer->checkedCount(filer->readInt32(), 8);
  for (OdUInt32 i = 0; i < typeCount; ++i) {
    // A fresh record for each pass keeps the ids and geometry of one type out of the next.
    Impl::TypeSettings type;
    type.sectionType = filer->readInt32();
    type.creationFlags = filer->readInt32();
    oddbReadIdArray(filer, type.sourceObjectIds);
    type.outputBlockId = filer->readHardPointerId();
    type.outputFileName = filer->readString();
    const OdUInt32 geometryCount = filer->checkedCount(filer->readInt32(), 16);
    for (OdUInt32 j = 0; j < geometryCount; ++j) {
      Impl::GeometrySettings geometry;
      readDwgGeometry(filer, geometry);
      type.geometrySettings[geometry.kind] = geometry;
    }
    // The whole record is replaced, so geometry kinds that the old record had and the data lacks
    // are gone afterwards.
    impl->m_typeSettings[type.sectionType] = type;
  }
  return eOk;
}

void OdDbSectionSettings::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = settingsImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeInt32(90, impl->m_currentType);
  // This count has to match the number of records the loop writes, because the reader uses it to
  // decide how many group 1 markers to expect.
  filer->writeInt32(91, OdInt32(impl->m_typeSettings.size()));
  for (const auto& [key, type] : impl->m_typeSettings) {
    filer->writeString(1, kTypeBegin);
    filer->writeInt32(90, type.sectionType);
    filer->writeInt32(91, type.creationFlags);
    filer->writeInt32(92, OdInt32(type.sourceObjectIds.length()));
    for (const OdDbObjectId& id : type.sourceObjectIds)
      filer->writeObjectId(330, id);
    filer->writeObjectId(331, type.outputBlockId);
    filer->writeString(1, type.outputFileName);
    filer->writeInt32(93, OdInt32(type.geometrySettings.size()));
    for (const auto& [kind, geometry] : type.geometrySettings)
      writeDxfGeometry(filer, type.sectionType, geometry);
    filer->writeString(3, kTypeEnd);
  }
}

OdResult OdDbSectionSettings::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Data without this subclass is accepted, and the object keeps the settings it had.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  Impl* impl = settingsImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    // At this level 90 is the current type and 91 the number of type records. The same codes
    // inside a type record are taken by readDxfType and do not reach this switch.
    switch (filer->nextItem()) {
    case 90:
      impl->m_currentType = filer->readInt32();
      break;
    case 91: {
      const OdInt32 count = filer->readInt32();
      for (OdInt32 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        if (filer->nextItem() != 1)
          return eBadDxfSequence;
        OdString text;
        filer->readString(text);
        // A group 1 with another text uses up one of the counted passes without adding a record.
        if (text.compareIgnoringCase(kTypeBegin) != 0)
          continue;
        Impl::TypeSettings type;
        // On failure the partly read type is dropped, as it is stored only after this check.
        if (const OdResult result = readDxfType(filer, type); result != eOk)
          return result;
        impl->m_typeSettings[type.sectionType] = type;
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}
