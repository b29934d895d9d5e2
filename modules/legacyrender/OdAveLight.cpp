/*
 * Collects the lights that an old release stored as block references with extended data.
 * odaveLoadLights gathers the references of the three light blocks and passes each to
 * odaveReadLight, which takes kind and position from the reference itself and the other values
 * from its record. readRecord walks that record strictly in order through odaveNextItem, so one
 * missing or misplaced item stops the reading there. Fields not reached keep their defaults. The
 * accessors work out direction, colour word and attenuation from the stored fields on each call.
 */
#include "modules/legacyrender/OdAveLight.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>

OD_RX_DEFINE_CLASS(OdAveLight, OdGsLight, &OdAveLight::pseudoConstructor)

namespace {

// The index of a name is its OdAveLight::Kind: 0 point, 1 distant, 2 spot. The output arrays of
// odaveFindLightReferences follow the same order, so the three must be changed together.
constexpr const OdChar* kLightBlocks[] = {u"overhead", u"direct", u"sh_spot"};

// A colour component as a byte: times 255, truncated toward zero, held to 0..255.
OdUInt32 componentByte(double value) {
  // There is no rounding here: 0.5 gives 127.5 and so 127, while the material colours round the
  // same value to 128.
  const OdInt32 truncated = odrxTruncateToInt(value * 255.0);
  return static_cast<OdUInt32>(std::clamp<OdInt32>(truncated, 0, 255));
}

// Items 1 to 22 of the light record and the trailing handles.
void readRecord(OdAveLightImpl& light, OdResBufPtr item, OdDbDatabase* database) {
  // odaveNextItem moves before it checks, so the head item of the chain is never tested. Items
  // whose value is not needed are still stepped over one by one, since skipping one would put
  // every later field out of place.
  odaveNextItem(item, 1002);
  odaveNextItem(item, 1070);
  odaveNextItem(item, 1000);
  light.m_name = item->getString();
  odaveNextItem(item, 1011);
  light.m_target = item->getPoint3d();
  odaveNextItem(item, 1041);
  light.m_intensity = item->getDouble();
  odaveNextItem(item, 1010);
  const OdGePoint3d color = item->getPoint3d();
  light.m_color[0] = color.x;
  light.m_color[1] = color.y;
  light.m_color[2] = color.z;
  odaveNextItem(item, 1002);
  odaveNextItem(item, 1070);
  light.m_flags = static_cast<OdUInt16>(item->getInt16());
  odaveNextItem(item, 1070);
  // The sign carries the shadow type and the magnitude the map size: 256 gives true and 256, -256
  // gives false and 256, and 0 gives false and 0. The wider type lets -32768 be negated to 32768,
  // which still fits the unsigned field.
  const OdInt32 shadow = item->getInt16();
  light.m_shadowType = shadow > 0;
  light.m_shadowMapSize = static_cast<OdUInt16>(shadow > 0 ? shadow : -shadow);
  odaveNextItem(item, 1040);
  light.m_falloff = item->getDouble();
  odaveNextItem(item, 1040);
  // The record holds the distance from falloff to hotspot, not the hotspot itself, so the falloff
  // must be read first: 45 and then 5 give a hotspot of 40.
  light.m_hotspot = light.m_falloff - item->getDouble();
  odaveNextItem(item, 1040);
  light.m_shadowSoftness = item->getDouble();
  odaveNextItem(item, 1002);
  odaveNextItem(item, 1002);
  odaveNextItem(item, 1070);
  // The month is set while the day is still the default 21, a day that every month has. The record
  // has no year, so the 2004 of the constructor stays.
  light.m_sunDate.setMonth(item->getInt16());
  odaveNextItem(item, 1070);
  light.m_sunDate.setDay(item->getInt16());
  odaveNextItem(item, 1070);
  light.m_sunDate.setHour(static_cast<OdUInt16>(item->getInt16()));
  odaveNextItem(item, 1070);
  light.m_sunDate.setMinute(static_cast<OdUInt16>(item->getInt16()));
  odaveNextItem(item, 1040);
  light.m_latitude = item->getDouble();
  odaveNextItem(item, 1040);
  light.m_longitude = item->getDouble();
  odaveNextItem(item, 1002);
  odaveNextItem(item, 1002);
  // The rest of the chain may hold any number of handles, none included. An item with another
  // group code throws, but the ids appended before it stay in the light.
  for (item = item->next(); !item.isNull(); item = item->next()) {
    if (item->groupCode() != 1005)
      throw OdError_InvalidResBuf();
    light.m_referencedIds.append(item->getObjectId(database));
  }
}

} // namespace

// These are the values that remain when a record ends before its date items.
OdAveLightImpl::OdAveLightImpl() {
  m_sunDate.setDate(9, 21, 2004);
  m_sunDate.setTime(15, 0, 0, 0);
}

OdRxObjectPtr OdAveLight::pseudoConstructor() {
  return OdRxObjectImpl<OdAveLight>::createObject();
}

OdInt32 OdAveLight::lightType() const {
  return m_impl.m_lightType;
}

OdGePoint3d OdAveLight::position() const {
  return m_impl.m_position;
}

OdGePoint3d OdAveLight::target() const {
  return m_impl.m_target;
}

// The vector is not normalised: target (10, 0, 0) and position (4, 0, 0) give (6, 0, 0), and equal
// points give the zero vector.
OdGeVector3d OdAveLight::direction() const {
  return m_impl.m_target - m_impl.m_position;
}

// The shifts bind tighter than the bitwise or, so the components (1.0, 0.5, 0.0) give 255 | 127 <<
// 8, which is 0x7FFF.
OdUInt32 OdAveLight::color() const {
  return componentByte(m_impl.m_color[0]) | componentByte(m_impl.m_color[1]) << 8 |
         componentByte(m_impl.m_color[2]) << 16;
}

double OdAveLight::intensity() const {
  return m_impl.m_intensity;
}

// The first test wins when both bits are set. The default flags 672 are 512 + 128 + 32, so a light
// without a flags item returns 1.
OdInt32 OdAveLight::attenuation() const {
  if (m_impl.m_flags & 128)
    return 1;
  if (m_impl.m_flags & 256)
    return 2;
  return 0;
}

// `current` is assigned only after both checks, so on a throw it still points at the last accepted
// item. A null `current` is treated like the end of the chain.
void odaveNextItem(OdResBufPtr& current, int groupCode) {
  OdResBufPtr next = current.isNull() ? OdResBufPtr() : current->next();
  if (next.isNull() || next->groupCode() != groupCode)
    throw OdError_InvalidResBuf();
  current = next;
}

OdInt32 odaveLightKind(const OdString& blockName) {
  for (OdInt32 kind = 0; kind < 3; ++kind)
    if (odrxCompareNoCase(blockName.wideChars(), kLightBlocks[kind]) == 0)
      return kind;
  return -1;
}

// A drawing without one of the blocks is normal and just adds nothing for that kind, while a block
// table that cannot be had is an error.
void odaveFindLightReferences(OdDbDatabase* database, OdArray<OdDbObjectId>& overhead,
                              OdArray<OdDbObjectId>& direct, OdArray<OdDbObjectId>& spot) {
  const OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  OdArray<OdDbObjectId>* outputs[] = {&overhead, &direct, &spot};
  for (int kind = 0; kind < 3; ++kind) {
    const OdDbObjectId blockId = table->getAt(kLightBlocks[kind]);
    if (blockId.isNull())
      continue;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
    if (!block.isNull())
      block->getBlockReferenceIds(*outputs[kind], true, false);
  }
}

// Tests the cheap reasons for not being a light first and returns null for them. Id, kind and
// position are set before the record is read, so even a light with a damaged record knows where it
// stands and which reference it came from.
OdAveLightPtr odaveReadLight(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull())
    return OdAveLightPtr();
  const OdResBufPtr record = reference->getXData(u"AVE_RENDER");
  if (record.isNull())
    return OdAveLightPtr();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
  if (block.isNull())
    return OdAveLightPtr();
  const OdInt32 kind = odaveLightKind(block->getName());
  if (kind < 0)
    return OdAveLightPtr();
  const OdAveLightPtr light = OdAveLight::createObject();
  OdAveLightImpl& data = light->impl();
  data.m_blockReferenceId = referenceId;
  data.m_lightType = kind;
  data.m_position = reference->position();
  try {
    readRecord(data, record, reference->database());
  } catch (const OdError& error) {
    // A damaged item ends the record; a bad date is damage like any other, so one old light never
    // stops the lights of a drawing from being collected.
    if (error.code() != eInvalidResBuf && error.code() != eOutOfRange)
      throw;
  }
  return light;
}

void odaveLoadLights(OdDbDatabase* database, OdRxObjectPtrArray& lights) {
  lights.clear();
  OdArray<OdDbObjectId> references[3];
  odaveFindLightReferences(database, references[0], references[1], references[2]);
  // Lights come out grouped by kind, overhead first and spots last, and references that yield no
  // light leave no gap.
  for (const OdArray<OdDbObjectId>& ids : references)
    for (const OdDbObjectId& id : ids)
      if (OdAveLightPtr light = odaveReadLight(id); !light.isNull())
        lights.append(OdRxObjectPtr(light.get()));
}
