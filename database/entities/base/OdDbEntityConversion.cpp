// Entity conversion for older releases: the common data a release cannot hold travels as tagged
// runs of "ACAD" extended data and comes back after the load.

#include "database/entities/base/OdDbEntity.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/context/OdDbScaleLayers.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/explode/OdGrDataSaver.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/objects/OdDbLineweights.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

namespace {

// Converts entities for releases that cannot hold all their data, and restores that data on load.
// Before a save, properties the target release lacks are written as tagged runs into the "ACAD"
// extended data; on load a reader finds each run by tag, applies its value and cuts it out of the
// chain. Annotative entities are either replaced by a block with one clone per scale or put on a
// scale layer, and their ids are registered for recomposition. Two further routines write an
// entity's graphics as a byte buffer and replace an entity by its exploded pieces.
const OdChar kAcad[] = u"ACAD";
const OdChar kAnnotative[] = u"AcadAnnotative";
// The tags are the contract between save and load: a run is found again only by the exact text it
// was written with.
const OdChar kLineWeightRun[] = u"RTLwPs";
const OdChar kTrueColorRun[] = u"RTTcAl";
const OdChar kMaterialRun[] = u"RTMaterial";
const OdChar kShadowRun[] = u"RTShadowFlags";
const OdChar kBoundsRun[] = u"ASC_BOUNDS";
// Fills the name group when the colour has no colour object. Load does not take it for a name,
// because the colour-book flag is then not set.
const OdChar kNoName[] = u"$$NoName$$";
const OdChar* const kVisualStyleRuns[3] = {u"RTVisualStyle", u"RTFaceStyle", u"RTEdgeStyle"};

// The low byte is zero, leaving room for the nearest colour index. Index 30 gives 0x921E, or
// 0xD21E with the colour-book flag, and masking with 0xFF gives 30 back.
constexpr OdUInt16 kTrueColorFlags = 0x9200;
constexpr OdUInt16 kColorBookFlag = 0x4000;

OdDbHostAppServices* hostOf(OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

bool isKindOf(const OdDbObject* object, OdRxClass* objectClass) {
  return objectClass && object->getRxClass()->isDerivedFrom(objectClass);
}

// A dimension or feature control frame that stands for one annotation scale draws at that scale:
// its DIMSCALE override becomes 1 over the scale's factor. `scaleKey` is the scale object's id.
void setScaleDimscale(OdDbEntity* entity, const OdDbEntity* source, OdIntPtr scaleKey) {
  // A zero key means that no scale is known; other entity classes have no DIMSCALE to override
  // here.
  if (scaleKey == 0 || (!isKindOf(source, OdDbDimension::classDescriptor()) &&
                        !isKindOf(source, OdDbFcf::classDescriptor())))
    return;
  const OdDbScalePtr scale =
      OdDbScale::cast(OdDbObjectId(reinterpret_cast<OdDbStub*>(scaleKey)).openObjectOrNull().get());
  // A scale that cannot be opened counts as 0 and leaves the override alone, which also rules out
  // a division by zero. A factor of 0.02 gives a DIMSCALE of 50.
  const double factor = scale.isNull() ? 0.0 : scale->scale();
  if (factor > 0.0)
    oddbSetDimscaleOverride(entity, 1.0 / factor);
}

// Inserts the run right after the 1001 group of the object's "ACAD" chain (made when missing)
// and stores the chain back.
void insertRun(OdDbObject* object, const OdResBufPtr& run) {
  // An existing chain is extended rather than replaced, so other data under "ACAD" and runs added
  // earlier survive.
  OdResBufPtr chain = object->getXData(OdLiteralString(kAcad));
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(1001, OdString(kAcad));
  chain->appendToChain(run.get());
  object->setXData(chain.get());
}

// A run: its 1000 tag followed by the values.
OdResBufPtr makeRun(const OdChar* tag, std::initializer_list<OdResBufPtr> values) {
  const OdResBufPtr head = OdResBuf::newRbFromOdString(1000, OdString(tag));
  // Each value is linked behind the one before it, so the order of the list is the order of the
  // groups that load expects.
  OdResBufPtr last = head;
  for (const OdResBufPtr& value : values)
    last = last->setNext(value.get());
  return head;
}

// The colour-book key of a colour object: book name (or "UNNAMED"), "$", colour name; empty
// when the colour has no name.
OdString colorKey(const OdDbObjectId& colorId) {
  const OdDbColorPtr color = OdDbColor::cast(colorId.openObjectOrNull(OdDb::kForRead));
  if (color.isNull())
    return OdString();
  const OdCmColor cmColor = color->cmColor();
  if (cmColor.colorName().isEmpty())
    return OdString();
  // A colour named Brick without a book gives "UNNAMED$Brick". Load splits the key at the dollar
  // sign and turns "UNNAMED" back into an empty book name.
  OdString key = cmColor.bookName().isEmpty() ? OdString(u"UNNAMED") : cmColor.bookName();
  key += u"$";
  key += cmColor.colorName();
  return key;
}

// The runs of one "ACAD" chain, taken out by tag while the load conversion walks them.
class RunReader {
public:
  // Works on the chain in memory; nothing reaches the object until store() is called.
  RunReader(OdDbObject* object, OdResBufPtr chain) : m_pObject(object), m_chain(chain) {}

  // The tag and the group before it; false when the chain holds no such tag.
  bool find(const OdChar* tag, OdResBufPtr& found, OdResBufPtr& previous) const {
    return OdResBuf::findCodeWithString(m_chain.get(), 1000, OdLiteralString(tag), found, previous);
  }
  // Cuts the groups from after `previous` through `last` out of the chain.
  void cut(const OdResBufPtr& previous, const OdResBufPtr& last) {
    // If the run opens the chain there is no group before it, so the chain itself has to start at
    // the group after the run.
    const OdResBufPtr after = last->next();
    if (previous.isNull())
      m_chain = after;
    else
      previous->setNext(after.get());
    m_changed = true;
  }
  // A tag followed by one group of the code: the group is handed to `take` and both go. A value
  // of another code (or none) is warning 68 and the run stays.
  template <class Take>
  void takeOne(const OdChar* tag, int groupCode, Take take) {
    OdResBufPtr found;
    OdResBufPtr previous;
    if (!find(tag, found, previous))
      return;
    // The value is applied before the cut, while it is still linked into the chain.
    const OdResBufPtr value = found->next();
    if (value.isNull() || value->groupCode() != groupCode) {
      warnInvalid();
      return;
    }
    take(*value);
    cut(previous, value);
  }
  void warnInvalid() const {
    if (OdDbHostAppServices* host = hostOf(m_pObject->database()))
      host->warning(eInvalidResBuf, m_pObject->objectId());
  }
  // Only tests for the text; the chain stays as it is.
  bool chainHas(int groupCode, const OdChar* text) const {
    OdResBufPtr found;
    OdResBufPtr previous;
    return OdResBuf::findCodeWithString(m_chain.get(), groupCode, OdLiteralString(text), found,
                                        previous);
  }
  bool changed() const { return m_changed; }
  // Stores the chain back when a run was taken.
  void store() {
    if (!m_changed)
      return;
    // Extended data must open with its 1001 group, so a chain that lost it, or was emptied, is
    // stored as that group alone.
    if (m_chain.isNull() || m_chain->groupCode() != 1001)
      m_chain = OdResBuf::newRbFromOdString(1001, OdString(kAcad));
    m_pObject->setXData(m_chain.get());
  }

private:
  OdDbObject* m_pObject;
  OdResBufPtr m_chain;
  bool m_changed = false;
};

} // namespace

// Writes a run for each property the target release lacks. The version limits differ by property,
// so an R14 file can receive all of the runs while an AC1021 file gets only the visual styles.
// R12, DXF and a host with SAVEROUNDTRIP off get none.
void OdDbEntityImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // True means that a block reference has taken this entity's place and has been through its own
  // conversion, so there is nothing left to do here.
  if (decomposeAnnotativeForSave(object, format, version))
    return;
  OdDbDatabase* db = database();
  // Without a host, the round-trip data is written as if the setting were on.
  const OdDbHostAppServices* host = hostOf(db);
  if (format == OdDb::kDwg && version > OdDb::kAC1009 && (!host || host->getSAVEROUNDTRIP())) {
    if (m_lineWeight != -1 && version <= OdDb::kAC1014) {
      // The index is shifted by 128 when stored, and load adds 128 again and keeps the low byte.
      // Index 5 is written as 133, and 133 + 128 = 261, which masks back to 5.
      const OdInt8 index = OdInt8(oddbFindLineweightIndex(m_lineWeight));
      insertRun(object,
                makeRun(kLineWeightRun, {OdResBuf::newRbInt16(1070, OdInt16(index + 128))}));
    }
    if (m_entityColor.colorMethod() == OdCmPackedColor::kByColor && version <= OdDb::kAC1015) {
      // The full colour word travels beside the nearest index, which load uses to tell whether the
      // run still fits the entity.
      const OdUInt32 word = m_entityColor.color();
      OdUInt16 flags =
          OdUInt16(kTrueColorFlags | OdCmPackedColor::nearestColorIndex(
                                         OdUInt8(word >> 16), OdUInt8(word >> 8), OdUInt8(word)));
      OdString names(kNoName);
      if (!m_colorId.isNull()) {
        flags |= kColorBookFlag;
        names = colorKey(m_colorId);
      }
      insertRun(object, makeRun(kTrueColorRun, {OdResBuf::newRbInt16(1070, OdInt16(flags)),
                                                OdResBuf::newRbInt32(1071, OdInt32(word)),
                                                OdResBuf::newRbFromOdString(1000, names)}));
    }
    if (version <= OdDb::kAC1018b) {
      // By-layer can be expressed in two ways, as a null id with the by-layer kind or as the id of
      // the by-layer material. Neither needs a run.
      const bool byLayerMaterial = (m_materialId.isNull() && materialKind() == kMaterialByLayer) ||
                                   (db && m_materialId == db->getMaterialByLayerId());
      if (!byLayerMaterial)
        insertRun(object, makeRun(kMaterialRun, {OdResBuf::newRbObjectId(1005, materialId())}));
      // With no shadow bits set no run is written, and load then leaves the flags as they are.
      if (m_entityFlags & kShadowMask)
        insertRun(object,
                  makeRun(kShadowRun,
                          {OdResBuf::newRbInt16(1070, OdInt16(m_entityFlags & kShadowMask))}));
    }
    if (version <= OdDb::kAC1021) {
      // The kind indexes the tag table as well as the entity's three style ids; load walks them
      // with the same numbers.
      for (int kind = 0; kind < 3; ++kind) {
        if (!visualStyleIdOf(kind).isNull())
          insertRun(object, makeRun(kVisualStyleRuns[kind],
                                    {OdResBuf::newRbObjectId(1005, visualStyleIdOf(kind))}));
      }
    }
  }
  // The added runs belong to the conversion and are not an edit, so the entity must not count as
  // modified by them.
  setModified(false);
}

// For callers that do not need the "ACAD" chain; the work is done in the overload below.
void OdDbEntityImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdResBufPtr acad;
  composeForLoad(object, format, version, auditInfo, acad);
}

// Restores what the runs carry and removes them. True means that acad holds the object's current
// "ACAD" chain, null if it has none; false means that the chain may have changed and has to be
// read again.
bool OdDbEntityImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* auditInfo,
                                    OdResBufPtr& acad) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  if (!m_colorId.isNull()) {
    // A reference to no colour (another class, erased, missing) is dropped: the entity keeps the
    // colour word it was read with.
    const OdDbColorPtr color = OdDbColor::cast(m_colorId.openObjectOrNull(OdDb::kForRead).get());
    if (!color.isNull()) {
      // The colour object is the authority: its colour replaces the word read with the entity.
      m_entityColor = color->entityColor();
    } else {
      if (auditInfo) {
        OdDbHostAppServices* host = hostOf(database());
        auditInfo->printError(object, oddbFormatMessage(host, eColorValue),
                              oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eRemoved));
        auditInfo->addErrorsFound(1);
        // Counted as fixed without asking for fix mode, because the bad reference is dropped in
        // either case.
        auditInfo->addErrorsFixed(1);
      }
      m_colorId = OdDbObjectId();
    }
  }

  OdDbDatabase* db = database();
  const OdResBufPtr chain = object->getXData(OdLiteralString(kAcad));
  bool chainKnown = true;
  if (!chain.isNull()) {
    RunReader runs(object, chain);
    runs.takeOne(kLineWeightRun, 1070, [&](const OdResBuf& value) {
      // Undoes the shift made at save; the mask keeps the table index within 0 to 255.
      m_lineWeight = OdInt16(oddbEntityLineweightOfIndex(OdUInt32(value.getInt16() + 128) & 0xFF));
    });

    OdResBufPtr found;
    OdResBufPtr previous;
    // The bounds run is left in place when the chain also holds a "HATCH" group.
    if (!runs.chainHas(1000, u"HATCH") && runs.find(kBoundsRun, found, previous)) {
      OdResBufPtr last = found->next(); // the opening brace, not checked
      if (last.isNull()) {
        last = found;
      } else {
        // Walks to the closing brace and turns each handle on the way into a persistent reactor.
        // If the brace is missing, last ends on the final group and the cut takes the rest of the
        // chain.
        for (OdResBufPtr item = last->next(); !item.isNull(); item = item->next()) {
          last = item;
          if (item->groupCode() == 1002 && item->getString() == u"}")
            break;
          if (item->groupCode() == 1005 && db) {
            const OdDbObjectId reactor = item->getObjectId(db);
            if (!reactor.isNull())
              object->addPersistentReactor(reactor);
          }
        }
      }
      runs.cut(previous, last);
    }

    if (runs.find(kTrueColorRun, found, previous)) {
      const OdResBufPtr flagsGroup = found->next();
      const OdResBufPtr wordGroup = flagsGroup.isNull() ? OdResBufPtr() : flagsGroup->next();
      // Both number groups must be present, in this order, before either is read.
      if (flagsGroup.isNull() || flagsGroup->groupCode() != 1070 || wordGroup.isNull() ||
          wordGroup->groupCode() != 1071) {
        runs.warnInvalid();
        // Unlike the single-value runs, a broken colour run is removed: the tag goes, and the
        // flags group with it if it has the right code. Groups after that stay.
        OdResBufPtr last = found;
        if (!flagsGroup.isNull() && flagsGroup->groupCode() == 1070)
          last = flagsGroup;
        runs.cut(previous, last);
      } else {
        const OdUInt16 flags = OdUInt16(flagsGroup->getInt16());
        const OdUInt32 word = OdUInt32(wordGroup->getInt32());
        OdResBufPtr last = wordGroup;
        OdString names;
        const OdResBufPtr namesGroup = wordGroup->next();
        // The name group is optional; without it the run ends at the colour word.
        if (!namesGroup.isNull() && namesGroup->groupCode() == 1000) {
          names = namesGroup->getString();
          last = namesGroup;
        }
        // The run counts only while the entity still shows the index it was saved with. If it was
        // saved with 30 and the entity now has 5, the colour was changed in between, so the
        // entity's own colour stays and the run is discarded.
        if (m_entityColor.colorIndex() == (flags & 0xFF)) {
          if ((flags & kColorBookFlag) && !names.isEmpty() && db) {
            const OdDbDictionaryPtr colors = OdDbDictionary::cast(
                db->getColorDictionaryId(true).openObjectOrNull(OdDb::kForWrite));
            OdDbObjectId colorId = colors.isNull() ? OdDbObjectId() : colors->getEntryId(names);
            // An existing entry under the same key is reused, so entities that share a colour
            // share one colour object; a new one is made only when the key is missing.
            if (colorId.isNull() && !colors.isNull()) {
              const OdDbColorPtr color = OdDbColor::createObject();
              OdCmColor cmColor;
              cmColor.setColor(word);
              // A key without a dollar sign is taken as a bare colour name with no book.
              const int dollar = names.findChar(u'$');
              OdString book = dollar < 0 ? OdString() : names.leftPart(dollar);
              const OdString name = dollar < 0 ? names : names.midPart(dollar + 1);
              if (book == u"UNNAMED")
                book = OdString();
              cmColor.setNames(name, book);
              color->setCmColor(cmColor);
              // A key such as "BOOK$" has no colour name, so no entry is made and the colour
              // reference stays as it was.
              if (!name.isEmpty())
                colorId = colors->setEntry(names, color);
            }
            if (!colorId.isNull())
              m_colorId = colorId;
          } else {
            m_entityColor = OdCmPackedColor(word);
          }
        }
        // Reached whether or not the colour was applied, so that a stale run does not linger in
        // the chain.
        runs.cut(previous, last);
      }
    }

    runs.takeOne(kMaterialRun, 1005, [&](const OdResBuf& value) {
      if (db)
        setMaterialId(value.getObjectId(db), false);
    });
    runs.takeOne(kShadowRun, 1070, [&](const OdResBuf& value) {
      // Only the shadow bits are replaced; the other entity flags share this byte and must
      // survive.
      m_entityFlags = OdUInt8((m_entityFlags & ~kShadowMask) | (value.getInt16() & kShadowMask));
    });
    for (int kind = 0; kind < 3; ++kind) {
      runs.takeOne(kVisualStyleRuns[kind], 1005, [&](const OdResBuf& value) {
        if (db)
          setVisualStyleId(value.getObjectId(db), kind, false);
      });
    }
    // Once a run is cut, the chain read at the start can no longer be vouched for to the caller.
    if (runs.changed())
      chainKnown = false;
    runs.store();
  }
  // Done after the runs are stored. It may alter the object's data, so the chain is reported as
  // unknown.
  if (contextManager()) {
    restoreFromScaleLayer(static_cast<OdDbEntity*>(object));
    chainKnown = false;
  }
  setModified(false);
  if (chainKnown)
    acad = chain;
  return chainKnown;
}

// Builds an anonymous block with one clone of the entity per annotation scale and lets a reference
// to it take over the entity's identity. All of it runs in one transaction: an OdError rolls it
// back and returns false, after which the caller saves the entity in the ordinary way. Other
// exceptions roll back too, but are passed on.
bool OdDbEntityImpl::decomposeIntoScaleBlock(OdDbEntity* entity, OdDbContextDataSubManager& scales,
                                             OdDb::SaveType format, OdDb::DwgVersion version) {
  OdDbDatabase* db = entity->database();
  db->startTransaction();
  try {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"*U");
    block->setBlockScaling(1);
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
    // The block joins the table first, because the reference needs its id and the clones are made
    // with the block as their owner.
    const OdDbObjectId blockId = blocks->add(block);
    reference->setBlockTableRecord(blockId);
    reference->setPropertiesFrom(entity);

    const OdDbObjectContextDataPtr defaultData = oddbGetDefaultContextData(scales);
    // The clone carries no context data (the in-memory form keeps none): it holds only the
    // values of its scale.
    for (OdUInt32 index = 0; index < scales.contextCount(); ++index) {
      const OdIntPtr scaleKey = scales.contextIdAt(index);
      // May be null for a scale; its clone then keeps the values copied from the entity.
      const OdDbObjectContextDataPtr data = OdDbObjectContextData::cast(scales.dataAt(index));
      const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
      mapping->setSourceDatabase(db);
      mapping->setDestinationDatabase(db);
      const OdDbEntityPtr clone = OdDbEntity::cast(entity->deepClone(*mapping, block.get()).get());
      if (clone.isNull())
        throw OdError(eNotThatKindOfClass);
      // The mapping gives the clone's id for the entity's id, and that pair is what appending to
      // the owner needs.
      OdDbIdPair pair(entity->objectId());
      mapping->lookup(pair);
      clone->appendToOwner(pair, block.get(), *mapping);
      // Same drawing, nothing to translate: the clone is complete.
      OdDbEntityImpl* cloneImpl = OdDbEntityImpl::getImpl(clone);
      cloneImpl->clearFlags(OdDbObjectImpl::kClonePending);
      if (!data.isNull()) {
        cloneImpl->applyContextData(clone, data, defaultData);
        if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(clone.get()))
          OdDbBlockReferenceImpl::applyScaleToAttributes(reference.get(), data.get());
      }
      // Each clone stands for one fixed scale, so it must not be annotative itself. Setting a
      // chain of just the 1001 group takes the data off.
      if (!clone->getXData(OdLiteralString(kAnnotative)).isNull())
        clone->setXData(OdResBuf::newRbFromOdString(1001, OdString(kAnnotative)).get());
      // The scale layer ties the clone to its scale once the context data is gone.
      if (scaleKey != 0)
        oddbPutOnScaleLayer(clone, OdDbObjectId(reinterpret_cast<OdDbStub*>(scaleKey)));
      setScaleDimscale(clone, entity, scaleKey);
    }

    const OdDbObjectPtr owner = entity->ownerId().openObjectOrNull(OdDb::kForWrite);
    // From here on the reference answers to the entity's id, so the registration below has to come
    // after this step.
    entity->transferIdentityTo(reference, false, false);
    // The entity's own conversion stops when this method returns true, so the reference has to
    // write its round-trip runs here.
    OdDbEntityImpl::getImpl(reference)->decomposeForSave(reference, format, version);
    oddbMarkDecompositionLayer(reference, OdString(u"AcadAnnotativeDecomposition"));
    OdDbDatabaseImpl::getImpl(db)->addRecomposeId(reference->objectId());
  } catch (const OdError&) {
    db->abortTransaction();
    return false;
  } catch (...) {
    db->abortTransaction();
    throw;
  }
  db->endTransaction();
  return true;
}

// Prepares an annotative entity for releases before AC1024. It returns true only if the scale
// block took the entity's place; every other path returns false, and the ordinary conversion goes
// on with the entity, changed or not.
bool OdDbEntityImpl::decomposeAnnotativeForSave(OdDbObject* object, OdDb::SaveType format,
                                                OdDb::DwgVersion version) {
  if (version >= OdDb::kAC1024)
    return false;
  if (version <= OdDb::kAC1009) {
    if (!object->getXData(OdLiteralString(kAnnotative)).isNull()) {
      // Dropping the annotative mark is part of the save, so an unmodified object is set back to
      // unmodified.
      const bool wasModified = object->isModified();
      object->setXData(OdResBuf::newRbFromOdString(1001, OdString(kAnnotative)).get());
      if (!wasModified)
        setModified(false);
    }
    return false;
  }
  if (format != OdDb::kDwg && version <= OdDb::kAC1014)
    return false;

  OdDbContextDataSubManager* scales = annotationScaleContexts();
  OdDbDatabase* db = database();
  // With no scales or no database there is nothing to break down.
  if (!scales || scales->contextCount() == 0 || !db)
    return false;
  auto* entity = static_cast<OdDbEntity*>(object);
  OdRxClass* extensionClass = OdDbAnnotativeObjectPE::classDescriptor();
  const OdDbAnnotativeObjectPEPtr annotative =
      extensionClass ? OdDbAnnotativeObjectPE::cast(entity->queryProtocol(extensionClass).get())
                     : OdDbAnnotativeObjectPEPtr();
  if (annotative.isNull() || !annotative->annotative(entity))
    return false;
  const OdDbHostAppServices* host = hostOf(db);
  const bool fidelity = !host || host->getSAVEFIDELITY() != 0;
  // A single scale needs no block: the entity itself can stand for it, as done below.
  if (fidelity && scales->contextCount() > 1)
    return decomposeIntoScaleBlock(entity, *scales, format, version);

  const OdDbObjectContextManagerPtr contexts = db->objectContextManager();
  OdDbObjectContextCollection* collection =
      contexts.isNull() ? nullptr
                        : contexts->getContextCollection(OdString(kAnnotationScalesCollectionName));
  const OdDbObjectContextPtr current =
      collection ? collection->currentContext(entity) : OdDbObjectContextPtr();
  const OdDbObjectContextDataPtr currentData =
      current.isNull() ? OdDbObjectContextDataPtr()
                       : OdDbObjectContextData::cast(scales->getContextData(current.get()));
  const OdDbObjectContextDataPtr defaultData = oddbGetDefaultContextData(*scales);
  OdIntPtr scaleKey = 0;
  if (!currentData.isNull() && !currentData->isDefaultContext()) {
    // The entity holds the values of the default scale, so those of the current scale are applied
    // when the two differ.
    applyContextData(entity, currentData, defaultData);
    if (!fidelity) {
      // The current scale's values become the entity's own.
      if (!defaultData.isNull())
        defaultData->setIsDefaultContext(false);
      currentData->setIsDefaultContext(true);
      contextManager()->objectChanged(entity);
      return false;
    }
    scaleKey = current->uniqueIdentifier();
  } else {
    // The current scale is already the default or has no data, so without fidelity there is
    // nothing to change.
    if (!fidelity)
      return false;
    if (!currentData.isNull()) {
      scaleKey = current->uniqueIdentifier();
    } else {
      // With no data for the current scale, the entity stands for its default scale, whose key is
      // found by comparing the data pointers. If none matches, the key stays 0 and the scale layer
      // is skipped.
      for (OdUInt32 index = 0; index < scales->contextCount(); ++index) {
        if (scales->dataAt(index) == defaultData.get())
          scaleKey = scales->contextIdAt(index);
      }
    }
  }
  if (scaleKey != 0)
    oddbPutOnScaleLayer(entity, OdDbObjectId(reinterpret_cast<OdDbStub*>(scaleKey)));
  // The entity is both target and source here, as no clone is involved.
  setScaleDimscale(entity, entity, scaleKey);
  // Comes last among the changes: the entity now represents one scale, and its registered id lets
  // it be recomposed.
  annotative->setAnnotative(entity, false);
  OdDbDatabaseImpl::getImpl(db)->addRecomposeId(entity->objectId());
  return false;
}

// Does nothing at this level. The callers set the scale layer and DIMSCALE themselves, so those
// steps do not depend on it.
void OdDbEntityImpl::applyContextData(OdDbEntity* /*entity*/,
                                      const OdDbObjectContextData* /*context*/,
                                      const OdDbObjectContextData* /*defaultContext*/) {}

void OdDbEntityImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                        OdDb::DwgVersion version) const {
  OdGrDataSaverR14 r14Saver;
  OdGrDataSaver plainSaver;
  // Binds to one of the two savers without copying it; releases up to R14 need their own.
  OdGrDataSaver& saver = version <= OdDb::kAC1014 ? r14Saver : plainSaver;
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(2048);
  saver.init(stream, entity->database(), version);
  // Room for the header: the total size and the number of records.
  const OdUInt8 header[8] = {};
  // Reserves the eight header bytes, as both numbers are known only after the entity is drawn.
  stream->putBytes(header, 8);
  saver.saveEntity(entity);
  // Read at the end of the stream, so the size includes the header itself.
  const OdUInt32 size = OdUInt32(stream->tell());
  const OdUInt32 count = OdUInt32(saver.recordCount());
  stream->seek(0, OdSeek::kFromStart);
  // Both numbers go out low byte first, whatever the platform: a size of 300 becomes 2C 01 00 00.
  const OdUInt8 counts[8] = {OdUInt8(size),        OdUInt8(size >> 8),  OdUInt8(size >> 16),
                             OdUInt8(size >> 24),  OdUInt8(count),      OdUInt8(count >> 8),
                             OdUInt8(count >> 16), OdUInt8(count >> 24)};
  stream->putBytes(counts, 8);
  // Sized before the copy, because the stream writes straight into the array.
  buffer.resize(size);
  stream->seek(0, OdSeek::kFromStart);
  stream->getBytes(buffer.asArrayPtr(), size);
}

// Replaces an entity by what it draws. A null result means that the entity has been dealt with:
// erased, swapped or replaced. An object comes back only when replace is false, and the caller
// then has to put it in place.
OdDbObjectPtr oddbExplodeIntoAnonymousBlock(OdDbEntity* entity, OdDb::DwgVersion version,
                                            bool replace) {
  // The pieces, not in a database; for R12 in the forms it holds, curves approximated within
  // R12SaveDeviation.
  OdRxObjectPtrArray pieces;
  if (version <= OdDb::kAC1009) {
    OdGiDrawObjectForExplodeAsR12 drawer;
    const OdDbDatabase* database = entity->database();
    const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
    OdGeDoubleArray deviations;
    // All five deviations get the same value; without a host it is 0.
    deviations.resize(5, host ? host->getR12SaveDeviation() : 0.0);
    drawer.setDeviation(deviations);
    drawer.explode(entity, pieces);
  } else {
    OdGiDrawObjectForExplode drawer;
    drawer.explode(entity, pieces);
  }
  if (pieces.isEmpty()) {
    // Nothing holds the entity in the release: it is left out of the save, and said so.
    oddbNoteNotSaved(entity, OdDbNotSavedReport::kDrawsNothing);
    // The note is made first, while the entity is not yet erased.
    entity->erase(true);
    return OdDbObjectPtr();
  }
  if (pieces.length() == 1) {
    const OdDbEntityPtr piece = OdDbEntity::cast(pieces[0]);
    // A single piece is used directly, with no block around it.
    if (!replace && piece->objectId().isNull())
      return piece;
    if (!piece->objectId().isNull()) {
      // A piece that already has an id is in a database, so the two objects trade ids, even when
      // replace is false.
      entity->swapIdWith(piece->objectId(), false, false);
    } else {
      entity->transferIdentityTo(piece, true, true);
      const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
          piece->extensionDictionary().openObjectOrNull(OdDb::kForWrite).get());
      // The piece is plain geometry, so the per-scale data that came with the entity's dictionary
      // is removed.
      if (!dictionary.isNull() && dictionary->hasEntryNamed(u"AcDbContextDataManager"))
        dictionary->removeEntryByName(u"AcDbContextDataManager");
    }
    return OdDbObjectPtr();
  }

  OdDbDatabase* database = entity->database();
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"*X");
  // The block is in the database from here on, also when replace is false and only the reference
  // is handed back.
  const OdDbObjectId blockId = blocks->add(block);
  for (const OdRxObjectPtr& piece : pieces)
    block->appendEntity(OdDbEntity::cast(piece).get());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // Gives the reference the entity's common properties, so that it takes the entity's place in the
  // drawing.
  reference->setPropertiesFrom(entity);
  reference->setBlockTableRecord(blockId);
  if (!replace)
    return reference;
  const OdDbObjectPtr owner = entity->ownerId().openObjectOrNull(OdDb::kForWrite);
  // The reference takes no extension dictionary: the entity's is left out with what it holds,
  // and said so.
  if (version > OdDb::kAC1009) {
    // Must run before the identity moves, while the entity still gives access to its dictionary.
    if (const OdDbObjectPtr dictionary = entity->extensionDictionary().openObjectOrNull())
      oddbNoteNotSavedWithOwned(dictionary.get(), OdDbNotSavedReport::kNoForm);
  }
  entity->transferIdentityTo(reference, false, false);
  return OdDbObjectPtr();
}
