// Filing of the common entity data: the DWG file form of every release from R13 on, the
// in-memory DWG form of copies, undo, paging and clones, DXF from R13 on and R12 DXF, and the
// resolvers that bind a layer or colour-book colour named by a DXF file when loading ends.

#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbKeptGraphics.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/objects/OdDbLineweights.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

// Colour flags of the DWG form from release 2004 on.
constexpr OdUInt16 kColorIndexBits = 0x01FF;
// These three flags lie above the nine index bits, which reach 511 and so have room for the
// special indices 256 and 257.
constexpr OdUInt16 kHasTransparency = 0x2000;
constexpr OdUInt16 kHasColorBookReference = 0x4000;
constexpr OdUInt16 kHasFullColor = 0x8000;
// Stands in the file for a lineweight that has no index in the table.
constexpr OdUInt8 kNoLineweightIndex = 0xFF;
constexpr OdInt16 kByLayerIndex = 256;
constexpr OdInt16 kNoColorIndex = 257;
// Walks up an owner chain stop after this many steps (a damaged chain may loop).
constexpr int kMaxOwnerDepth = 64;

// Heads the common entity data in DXF: writeDxfFields() emits it and readDxfFields() takes the
// groups after it only when it is found.
const OdChar kEntityMarker[] = u"AcDbEntity";

// The entity's own database comes first; one that has none yet is read against the filer's. The
// result can still be null.
OdDbDatabase* databaseOf(const OdDbEntityImpl* impl, const OdDbFiler* filer) {
  return impl->database() ? impl->database() : filer->database();
}

OdDbHostAppServices* hostOf(OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

// A table that a damaged file lost leaves its ids null while its entities are read (the recover
// makes the table again, the audit the records).
template <typename LookUp>
OdDbObjectId foundOrNull(const LookUp& lookUp) {
  // Only OdError is turned into a null id; other exceptions pass through to the caller.
  try {
    return lookUp();
  } catch (const OdError&) {
    return OdDbObjectId();
  }
}

// The standard records and materials the DWG forms name by flags; null ids without a database.
struct StandardIds {
  // Each lookup is guarded on its own, so one missing table does not cost the ids of the others.
  // Ids that stay null would equal an unset id of an entity, so the code comparing them tests its
  // own id for null first.
  explicit StandardIds(OdDbDatabase* database) : m_pDatabase(database) {
    if (!database)
      return;
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    const auto found = [](const auto& lookUp) { return foundOrNull(lookUp); };
    modelSpace = found([&] { return database->getModelSpaceId(); });
    layerZero = found([&] { return database->getLayerZeroId(); });
    byLayer = found([&] { return database->getLinetypeByLayerId(); });
    byBlock = found([&] { return database->getLinetypeByBlockId(); });
    continuous = found([&] { return database->getLinetypeContinuousId(); });
    // The cached materials: filing makes none.
    materialByLayer = impl->m_materialByLayerId;
    materialByBlock = impl->m_materialByBlockId;
    materialGlobal = impl->m_materialGlobalId;
  }
  // Looked up on first use: paper space has no cached id, and most entities never ask.
  const OdDbObjectId& paperSpace() const {
    if (!m_paperSpaceKnown && m_pDatabase) {
      m_paperSpace = foundOrNull([this] { return m_pDatabase->getPaperSpaceId(); });
      // While the block table is being read its paper space is not known yet: an entity the
      // file places there (a viewport a table record loads early) belongs to the file's own.
      if (m_paperSpace.isNull())
        m_paperSpace = OdDbDatabaseImpl::getImpl(m_pDatabase)->m_filePaperSpaceId;
    }
    // Set even when the lookup gave null, so a failed search is not repeated and the answer stays
    // the same for the life of this object.
    m_paperSpaceKnown = true;
    return m_paperSpace;
  }
  OdDbObjectId modelSpace, layerZero;
  OdDbObjectId byLayer, byBlock, continuous;
  OdDbObjectId materialByLayer, materialByBlock, materialGlobal;

private:
  OdDbDatabase* m_pDatabase;
  mutable OdDbObjectId m_paperSpace;
  mutable bool m_paperSpaceKnown = false;
};

// A bad layer or linetype reference met while reading DWG, repaired by the caller.
void reportBadReference(const OdDbEntity* entity, OdDbDwgFiler* filer, OdDbDatabase* database,
                        bool layer, const OdDbObjectId& id) {
  // Only the report is made here. With audit info the error is counted as found and fixed and no
  // warning follows; otherwise the host, if there is one, gets a warning.
  OdDbHostAppServices* host = hostOf(database);
  if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(
        entity, oddbFormatMessage(host, layer ? eLayerId : eLineTypeId, oddbFormatObjectId(id)),
        oddbFormatMessage(host, eInvalid),
        layer ? oddbFormatMessage(host, eSetToDefaultLayer, OdString(u"0"))
              : oddbFormatMessage(host, eSetToDefaultLineType, OdString(u"ByLayer")));
    return;
  }
  if (!host)
    return;
  const OdResult code = layer ? eInvalidLayer : eUndefinedLineType;
  const OdDbFilerController* controller = filer->controller();
  // In a recovery the warning carries a text that describes the entity, otherwise just the code
  // and the entity's id.
  if (controller && controller->isRecovering()) {
    OdString text = oddbFormatMessage(host, code);
    text += u"\n";
    text += oddbFormatObject(entity);
    host->warning(text);
  } else {
    host->warning(code, entity->objectId());
  }
}

// The nearest block table record up the owner chain; null when the chain ends without one.
OdDbObjectId owningBlockId(const OdDbEntityImpl* impl) {
  OdDbObjectId id = impl->ownerId();
  for (int depth = 0; depth < kMaxOwnerDepth && !id.isNull(); ++depth) {
    // Erased owners are opened too, so that an erased container in the middle does not end the
    // walk before its block is reached.
    const OdDbObjectPtr owner = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (owner.isNull())
      return OdDbObjectId();
    if (!OdDbBlockTableRecord::cast(owner.get()).isNull())
      return id;
    id = owner->ownerId();
  }
  return OdDbObjectId();
}

// R12: whether the walk up the owners meets paper space before model space.
bool ownedByPaperSpace(const OdDbEntityImpl* impl, const StandardIds& standard) {
  // Ids are compared before the owner is opened, so reaching either space costs no further
  // opening. The loop runs only on non-null ids, so a standard id that is null matches nothing.
  OdDbObjectId id = impl->ownerId();
  for (int depth = 0; depth < kMaxOwnerDepth && !id.isNull(); ++depth) {
    if (id == standard.paperSpace())
      return true;
    if (id == standard.modelSpace)
      return false;
    const OdDbObjectPtr owner = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (owner.isNull())
      return false;
    id = owner->ownerId();
  }
  return false;
}

// An id that cannot be opened, or that is not a symbol table record, gives an empty name.
OdString recordName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull().get());
  return record.isNull() ? OdString() : record->getName();
}

// The DXF name of a linetype: the fixed spellings of ByBlock and Continuous (upper case before
// release 2000's predecessor 22), others by record name.
OdString linetypeDxfName(const OdDbObjectId& id, const StandardIds& standard, bool upperCase) {
  // Callers deal with null and ByLayer before they come here, so both of these comparisons work on
  // a real id.
  if (id == standard.continuous)
    return OdString(upperCase ? u"CONTINUOUS" : u"Continuous");
  if (id == standard.byBlock)
    return OdString(upperCase ? u"BYBLOCK" : u"ByBlock");
  return recordName(id);
}

// A layout's name: its key in the layout dictionary.
OdString layoutName(OdDbDatabase* database, const OdDbObjectId& layoutId) {
  // Without a database or a layout dictionary the name is empty.
  if (!database)
    return OdString();
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull().get());
  return layouts.isNull() ? OdString() : layouts->nameOfEntry(layoutId);
}

// Whether the drawing's class list holds the class: classes other than the fixed DWG types
// that objects of the drawing use.
bool isRecordedClass(OdDbDatabase* database, OdRxClass* objectClass) {
  // The entry must be the very same class object, not just one of that name. The database must not
  // be null, which the caller checks first.
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
  return classes && classes->getByKey(objectClass->name()).get() == objectClass;
}

// A colour of a method above 0xC2 whose index is 257 counts as ByLayer in DXF.
OdCmColor dxfColor(const OdCmColor& color) {
  // Works on a copy, so the entity's colour is unchanged. Index 257 becomes 256, which the ByLayer
  // test in writeDxfFields() then recognises.
  OdCmColor result = color;
  if (result.colorMethod() > OdCmPackedColor::kByColor && result.colorIndex() == kNoColorIndex)
    result.setColorIndex(OdUInt16(kByLayerIndex));
  return result;
}

// The longest name a symbol table record holds.
constexpr int kMaxRecordNameLength = 65534;

// The name as the layer table takes it: every unit a record name may not hold becomes "_", and
// a name too long is cut; the name itself when it is valid.
OdString mendedRecordName(OdString name) {
  // The cut comes before the character scan, so the scan runs over the final text. A name of 65540
  // units loses its last 6.
  if (name.length() > kMaxRecordNameLength)
    name = name.leftPart(kMaxRecordNameLength);
  // Each pass replaces the one unit that was found and searches again from the start, until the
  // search answers with a negative position.
  for (int at = oddbFindInvalidNameChar(name, /*barAllowed=*/true); at >= 0;
       at = oddbFindInvalidNameChar(name, /*barAllowed=*/true))
    name.setCharAt(at, u'_');
  return name;
}

// The name in quotes with its control units written "\U+XXXX", so that a report shows them.
OdString quotedName(const OdString& name) {
  OdString text(u"\"");
  for (int i = 0; i < name.length(); ++i) {
    const OdChar unit = name.charAt(i);
    // A tab (0x09) comes out as \U+0009 and a delete (0x7F) as \U+007F; other units are copied
    // unchanged.
    if (unit < 0x20 || unit == 0x7F) {
      OdString escape;
      escape.format(u"\\U+%04X", unsigned(unit));
      text += escape;
    } else {
      text += unit;
    }
  }
  return text + u"\"";
}

// Puts an entity on a layer that was not found when its group 8 was read. readDxfGroup() queues
// one for each such entity and it runs when loading ends, by which time the layer may exist. It
// keeps the entity's id rather than a pointer and opens it only when it runs.
class MissingLayerReferenceResolver : public DxfLoadResolver {
public:
  // The line of the entity's layer group and the audit info of the read, for the report of a
  // mended name.
  MissingLayerReferenceResolver(const OdString& layerName, const OdDbObjectId& entityId,
                                OdUInt64 line, OdAuditInfo* auditInfo)
      : m_layerName(layerName), m_entityId(entityId), m_line(line), m_auditInfo(auditInfo) {}

  void resolve() override {
    // Entities erased during loading are left alone. A null id counts as erased as well, so an
    // entity without an id stops here.
    if (m_entityId.isErased())
      return;
    const OdDbEntityPtr entity =
        OdDbEntity::castChecked(m_entityId.openObjectOrThrow(OdDb::kForWrite).get());
    // The filer's database is preferred; the entity's own is used when there is no filer or the
    // filer has none.
    OdDbDatabase* database =
        filer() && filer()->database() ? filer()->database() : entity->database();
    if (!database)
      throw OdError(eNoDatabase);
    // A name no layer may have costs only its characters: the entity goes to the layer of the
    // mended name, and the rename is reported.
    const OdString name = mendedRecordName(m_layerName);
    // The comparison is with the name as it was read, so a report appears only when mending
    // changed something.
    if (name != m_layerName)
      reportRename(entity.get(), database, name);
    // The lookup must come before the creation: when several entities name the same missing layer,
    // the first resolver makes it and the later ones find it here.
    OdDbObjectId layerId = oddbLayerIdByName(database, name);
    if (layerId.isNull()) {
      const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
      // The record needs its name before it is added to the table, where it is found by that name.
      layer->setName(name);
      layerId = oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
    }
    entity->setLayerId(layerId, /*doSubents=*/true, /*allowHiddenLayer=*/false);
  }

private:
  // The rename goes to the audit info if there is one, else to the host as a warning; with neither
  // it passes unreported. The audit branch also raises both counters, so that found and fixed
  // errors stay in balance.
  void reportRename(const OdDbEntity* entity, OdDbDatabase* database, const OdString& name) {
    OdDbHostAppServices* host = hostOf(database);
    OdString value = oddbFormatMessage(host, eBadLayerName) + u" " + quotedName(m_layerName);
    if (m_line != 0) {
      OdString line;
      line.format(u" (line %llu)", static_cast<unsigned long long>(m_line));
      value += line;
    }
    const OdString fixed = oddbFormatMessage(host, eSetTo_504, quotedName(name));
    if (m_auditInfo) {
      m_auditInfo->addErrorsFound(1);
      m_auditInfo->addErrorsFixed(1);
      m_auditInfo->printError(entity, value, oddbFormatMessage(host, eInvalid), fixed);
    } else if (host) {
      host->warning(oddbFormatObject(entity) + u": " + value + u" - " + fixed);
    }
  }

  // Kept exactly as read, because resolve() compares it with the mended name and the report quotes
  // it.
  OdString m_layerName;
  OdDbObjectId m_entityId;
  OdUInt64 m_line = 0;
  // A plain pointer that is not owned, so the audit info must live until the resolvers have run.
  OdAuditInfo* m_auditInfo = nullptr;
};

// Binds an entity to a colour-book entry after loading. The plain colour was already stored by
// readDxfGroup(), so the entity has a usable colour until then.
class ColorNameDxfLoadResolver : public DxfLoadResolver {
public:
  ColorNameDxfLoadResolver(const OdDbObjectId& entityId, const OdString& key)
      : m_entityId(entityId), m_key(key) {}

  void resolve() override {
    // As with layers, an erased or null entity id ends the work without an error.
    if (m_entityId.isErased())
      return;
    const OdDbEntityPtr entity =
        OdDbEntity::castChecked(m_entityId.openObjectOrThrow(OdDb::kForWrite).get());
    OdDbEntityImpl::getImpl(entity)->bindColorBookEntry(m_key);
  }

private:
  OdDbObjectId m_entityId;
  // The combined book and colour name as OdCmColor::bookAndNameKey() gave it; readDxfGroup()
  // queues no resolver for an empty one.
  OdString m_key;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

bool oddbKeptGraphicsFitRelease(const OdDbDatabase* database, OdDb::DwgVersion version) {
  // Puts a release into one of three groups: up to R14, then up to just below kAC701a, then the
  // rest. Graphics fit when the loaded and the target release fall into the same group, so a
  // drawing loaded from R14 and saved as 2000 gives 0 against 1 and does not fit.
  const auto form = [](OdInt32 release) {
    return release <= OdDb::kAC1014 ? 0 : (release < OdDb::kAC701a ? 1 : 2);
  };
  // Without a database the loaded release counts as 0, which falls into the oldest group.
  const OdInt32 loaded = database ? OdInt32(database->originalFileVersion()) : 0;
  return form(loaded) == form(OdInt32(version));
}

void OdDbEntity::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  const OdDb::FilerType filerType = filer->filerType();
  // Two separate forms follow. Filers other than the file filer get the members almost as they
  // stand, with no regard to release; files get the numbered steps below. readDwgFields() mirrors
  // both item by item, so a change of order or type here needs the same change there.
  if (filerType != OdDb::kFileFiler) {
    OdDbObject::writeDwgFields(filer);
    filer->writeHardPointerId(impl->m_colorId);
    filer->writeInt32(OdInt32(impl->m_entityColor.color()));
    filer->writeInt32(OdInt32(impl->m_transparency.value()));
    filer->writeDouble(impl->m_linetypeScale);
    filer->writeHardPointerId(impl->layerId());
    filer->writeHardPointerId(impl->linetypeId());
    filer->writeUInt8(impl->m_plotStyleNameType);
    filer->writeHardPointerId(impl->m_plotStyleNameId);
    for (int kind = 0; kind < 3; ++kind)
      filer->writeHardPointerId(impl->visualStyleIdOf(kind));
    filer->writeHardPointerId(impl->m_materialId);
    // The mapper-cached bit describes the state of this object in memory, so it is left out; the
    // reader keeps its own bit.
    filer->writeUInt8(OdUInt8(impl->m_entityFlags & ~OdDbEntityImpl::kMapperCached));
    filer->writeInt16(impl->m_lineWeight);
    // The neighbour links travel only in the paging form. The reader tests the same filer type, so
    // other filers must not receive them.
    if (filerType == OdDb::kPageFiler) {
      filer->writeSoftPointerId(impl->m_entityLinks.previous);
      filer->writeSoftPointerId(impl->m_entityLinks.next);
    }
    // Only these filers carry the stored graphics: a byte count, then the bytes if there are any.
    // For other types not even a zero count is written, and the reader has the same list.
    switch (filerType) {
    case OdDb::kCopyFiler:
    case OdDb::kUndoFiler:
    case OdDb::kBagFiler:
    case OdDb::kPageFiler:
    case OdDb::kDeepCloneFiler:
    case OdDb::kWblockCloneFiler: {
      OdUInt32 size = 0;
      const OdUInt8* bytes = impl->graphicsData(size);
      filer->writeUInt32(size);
      if (size)
        filer->writeBytes(bytes, size);
      break;
    }
    default:
      break;
    }
    // The form holds data that only the class's context extension can make again: without one
    // nothing is written, and the reader keeps the data it has.
    OdDbContextDataManager* manager = impl->contextDataManager();
    const bool withManager = manager && !oddbObjectContextPE(this).isNull();
    // The flag is written in either case, because the reader expects it before it decides whether
    // context data follows.
    filer->writeBool(withManager);
    if (withManager)
      manager->writeContextData(filer);
    return;
  }

  const OdDb::DwgVersion version = filer->dwgVersion();
  OdDbDatabase* database = impl->database();
  // Without a database these ids are null. The short codes that depend on a match then drop out,
  // and owner, linetype or material are written in full when they are set.
  const StandardIds standard(database);

  // 1. Entity mode: model space, paper space, or the owner among the object's fields.
  const OdDbObjectId owner = impl->ownerId();
  // The null test comes first because a null owner would otherwise equal a null model space id.
  // Paper space is looked up only when the owner is not model space.
  const bool inModelSpace = !owner.isNull() && owner == standard.modelSpace;
  const bool inPaperSpace = !owner.isNull() && !inModelSpace && owner == standard.paperSpace();
  filer->writeBool(inModelSpace);
  filer->writeBool(inPaperSpace);
  // The two bits already name the owner of an entity in either space, so only the reactors and the
  // extension dictionary follow. The bits are 1,0 for model space, 0,1 for paper space and 0,0 for
  // other owners, which the base class then writes.
  if (inModelSpace || inPaperSpace)
    impl->writeReactorsAndExtensionDictionary(filer);
  else
    OdDbObject::writeDwgFields(filer);

  // 2. Releases up to R14: layer and the ByLayer-linetype flag.
  if (version <= OdDb::kAC1014) {
    filer->writeHardPointerId(impl->layerId());
    // An unset linetype counts as ByLayer, so no id follows the flag for it.
    const bool byLayer = impl->m_linetypeId.isNull() || impl->m_linetypeId == standard.byLayer;
    filer->writeBool(byLayer);
    if (!byLayer)
      filer->writeHardPointerId(impl->linetypeId());
  }

  // 3. Releases up to 2000: the neighbours, or the flag that they are at handle -1 and +1. The
  // owner's container gave them for this one write.
  if (version <= OdDb::kAC1015) {
    if (impl->isResident()) {
      // The links are taken from the entity, not just read, so they serve this write only. If none
      // were given, both neighbours are null.
      const OdDbEntityLinks links = impl->takeEntityLinks().value_or(OdDbEntityLinks());
      const OdDbObjectId previous = links.previous;
      const OdDbObjectId next = links.next;
      const OdUInt64 handle = impl->objectId().getHandle();
      // An entity with handle 0x2A between 0x29 and 0x2B needs just the one flag; otherwise both
      // ids follow it.
      const bool adjacent =
          OdUInt64(previous.getHandle()) == handle - 1 && OdUInt64(next.getHandle()) == handle + 1;
      filer->writeBool(adjacent);
      if (!adjacent) {
        filer->writeSoftPointerId(previous);
        filer->writeSoftPointerId(next);
      }
    } else {
      // An entity outside a database has no neighbours to name, but the reader still skips two
      // 32-bit values.
      filer->writeInt32(0);
      filer->writeInt32(0);
    }
  }

  // 4. Colour.
  if (version <= OdDb::kAC1015) {
    // These releases hold the index alone, so a full colour is reduced to the index it answers
    // with.
    filer->writeInt16(OdInt16(impl->m_entityColor.colorIndex()));
  } else {
    // The index shares one 16-bit word with the flags. Index 7 with a full colour and a
    // transparency gives 0x0007 + 0x8000 + 0x2000 = 0xA007; with a book reference and no
    // transparency it gives 0xC007.
    OdUInt16 flags = OdUInt16(impl->m_entityColor.colorIndex() & kColorIndexBits);
    // A transparency whose top byte is zero counts as unset and is left out; the reader then
    // stores 0.
    if (impl->m_transparency.value() >> 24)
      flags |= kHasTransparency;
    const OdCmPackedColor::ColorMethod method = impl->m_entityColor.colorMethod();
    // A colour-book entry that still exists goes by reference (null ids count as erased).
    if (!impl->m_colorId.isErased())
      flags |= kHasFullColor | kHasColorBookReference;
    else if (method == OdCmPackedColor::kByColor || method == OdCmPackedColor::kByPen)
      flags |= kHasFullColor;
    filer->writeInt16(OdInt16(flags));
    // The order is fixed: the book reference or the colour value first, the transparency after it.
    // Only the flags tell the reader which of them are present.
    if (flags & kHasFullColor) {
      if (flags & kHasColorBookReference)
        filer->writeHardPointerId(impl->m_colorId);
      else
        filer->writeInt32(OdInt32(impl->m_entityColor.color()));
    }
    if (flags & kHasTransparency)
      filer->writeInt32(OdInt32(impl->m_transparency.value()));
  }

  // 5. Linetype scale; 6. up to R14 the visibility ends the form.
  filer->writeDouble(impl->m_linetypeScale);
  // R14 and older already received layer and linetype in step 2, so writing them again below would
  // put the reader out of step.
  if (version <= OdDb::kAC1014) {
    filer->writeInt16(impl->isInvisible() ? 1 : 0);
    return;
  }

  // 7. Layer; 8. linetype.
  filer->writeHardPointerId(impl->layerId());
  // The member itself is used so that an unset linetype can be told apart. Two flags encode the
  // result: 0,0 for ByLayer, 0,1 for ByBlock, 1,0 for Continuous, and 1,1 followed by an id for
  // others.
  const OdDbObjectId linetype = impl->m_linetypeId;
  if (linetype.isNull() || linetype == standard.byLayer) {
    filer->writeBool(false);
    filer->writeBool(false);
  } else if (linetype == standard.byBlock) {
    filer->writeBool(false);
    filer->writeBool(true);
  } else if (linetype == standard.continuous) {
    filer->writeBool(true);
    filer->writeBool(false);
  } else {
    filer->writeBool(true);
    filer->writeBool(true);
    filer->writeHardPointerId(linetype);
  }

  // 9. From release 2007: material and shadows.
  if (version > OdDb::kAC1018b) {
    // The member is read directly because materialId() may fill in a default, and writing must
    // leave the entity as it was.
    const OdDbObjectId material = impl->m_materialId;
    const OdDbEntityImpl::MaterialKind kind = impl->materialKind();
    const bool unset = material.isNull();
    // With no id set the material kind decides, otherwise the id is compared with the cached
    // materials. The flags are 0,0 for ByLayer, 0,1 for ByBlock and 1,0 for the global material;
    // 1,1 is followed by the id.
    if ((unset && kind == OdDbEntityImpl::kMaterialByLayer) ||
        (!unset && material == standard.materialByLayer)) {
      filer->writeBool(false);
      filer->writeBool(false);
    } else if ((unset && kind == OdDbEntityImpl::kMaterialByBlock) ||
               (!unset && material == standard.materialByBlock)) {
      filer->writeBool(false);
      filer->writeBool(true);
    } else if ((unset && kind == OdDbEntityImpl::kMaterialGlobal) ||
               (!unset && material == standard.materialGlobal)) {
      filer->writeBool(true);
      filer->writeBool(false);
    } else {
      filer->writeBool(true);
      filer->writeBool(true);
      filer->writeHardPointerId(material);
    }
    // The shadow bits go out as the entity stores them, without the swap that subSetAttributes()
    // makes for the traits.
    filer->writeUInt8(OdUInt8(impl->m_entityFlags & OdDbEntityImpl::kShadowMask));
  }

  // 10. Plot style.
  const OdUInt8 plotStyleType = impl->m_plotStyleNameType;
  // The low bit goes first here, unlike the material flags, whose first bit is the high one.
  filer->writeBool((plotStyleType & 1) != 0);
  filer->writeBool((plotStyleType & 2) != 0);
  if (plotStyleType == OdDb::kPlotStyleNameById)
    filer->writeHardPointerId(impl->plotStyleNameIdResolved());

  // 11. From release 2010: visual, face and edge style.
  if (version > OdDb::kAC1021) {
    for (int kind = 0; kind < 3; ++kind) {
      const OdDbObjectId& style = impl->visualStyleIdOf(kind);
      // Each of the three styles has its own flag, so an unset one costs a single bit and does not
      // shift the others.
      filer->writeBool(!style.isNull());
      if (!style.isNull())
        filer->writeHardPointerId(style);
    }
  }

  // 12. Visibility and lineweight index.
  filer->writeInt16(impl->isInvisible() ? 1 : 0);
  // The file holds a position in the lineweight table instead of the weight; a weight that is not
  // in the table becomes 0xFF.
  const OdInt32 index = oddbFindLineweightIndex(impl->m_lineWeight);
  filer->writeUInt8(index < 0 ? kNoLineweightIndex : OdUInt8(index));
}

OdResult OdDbEntity::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  const OdDb::FilerType filerType = filer->filerType();
  if (filerType != OdDb::kFileFiler) {
    // A failure in the base fields returns before the common entity members are touched.
    const OdResult result = OdDbObject::readDwgFields(filer);
    if (result != eOk)
      return result;
    impl->m_colorId = filer->readHardPointerId();
    impl->m_entityColor = OdCmPackedColor(OdUInt32(filer->readInt32()));
    impl->m_transparency.setValue(OdUInt32(filer->readInt32()));
    impl->m_linetypeScale = filer->readDouble();
    impl->m_layerId = filer->readHardPointerId();
    impl->m_linetypeId = filer->readHardPointerId();
    impl->m_plotStyleNameType = filer->readUInt8();
    impl->m_plotStyleNameId = filer->readHardPointerId();
    for (int kind = 0; kind < 3; ++kind)
      impl->storeVisualStyleId(kind, filer->readHardPointerId());
    impl->m_materialId = filer->readHardPointerId();
    // The stored flags replace all but the mapper-cached bit, which continues to describe this
    // object's own mapper.
    impl->m_entityFlags = OdUInt8((filer->readUInt8() & ~OdDbEntityImpl::kMapperCached) |
                                  (impl->m_entityFlags & OdDbEntityImpl::kMapperCached));
    impl->m_lineWeight = filer->readInt16();
    if (filerType == OdDb::kPageFiler) {
      const OdDbObjectId previous = filer->readSoftPointerId();
      const OdDbObjectId next = filer->readSoftPointerId();
      // Both ids are read first to keep the filer in step, but a pair of nulls leaves the links as
      // they are.
      if (!previous.isNull() || !next.isNull())
        impl->setEntityLinks(previous, next);
    }
    switch (filerType) {
    case OdDb::kCopyFiler:
    case OdDb::kUndoFiler:
    case OdDb::kBagFiler:
    case OdDb::kPageFiler:
    case OdDb::kDeepCloneFiler:
    case OdDb::kWblockCloneFiler: {
      // The count goes through checkedCount() before it is used, so the buffer size and the length
      // of the read come from its result and not from the raw number.
      const OdUInt32 size = filer->checkedCount(filer->readUInt32(), 8);
      OdUInt8* bytes = impl->resizeGraphicsData(size);
      if (size)
        filer->readBytes(bytes, size);
      break;
    }
    default:
      break;
    }
    // When the flag is false the context data the entity already has is left alone.
    if (filer->readBool()) {
      // The manager is made on demand, since an entity that is being filled may not have one yet.
      if (!impl->contextManager())
        impl->createContextDataManager();
      impl->contextManager()->readContextData(filer, this, &oddbCreateContextDataThroughPE);
    }
    return eOk;
  }

  const OdDb::DwgVersion version = filer->dwgVersion();
  OdDbDatabase* database = databaseOf(impl, filer);
  const StandardIds standard(database);

  // 1. Entity mode (first bit low).
  const int mode = (filer->readBool() ? 1 : 0) | (filer->readBool() ? 2 : 0);
  // In mode 0 the owner is among the base class's fields. Otherwise the mode itself gives the
  // owner: 1 is model space, and the remaining values are taken as paper space.
  if (mode == 0) {
    const OdResult result = OdDbObject::readDwgFields(filer);
    if (result != eOk)
      return result;
  } else {
    // An entity outside a database keeps its owner, but the reactors and the extension dictionary
    // are read all the same.
    if (impl->isResident())
      impl->setOwnerId(mode == 1 ? standard.modelSpace : standard.paperSpace());
    impl->readReactorsAndExtensionDictionary(filer);
  }

  // Layer and linetype are read at different points depending on the release. They wait in these
  // locals so that step 13 can check both in one place.
  OdDbObjectId layer;
  OdDbObjectId linetype;

  // 2. Up to R14: layer and linetype.
  if (version <= OdDb::kAC1014) {
    layer = filer->readHardPointerId();
    linetype = filer->readBool() ? standard.byLayer : filer->readHardPointerId();
  }

  // 3. Up to 2000: the neighbours.
  if (version <= OdDb::kAC1015) {
    if (impl->isResident()) {
      OdDbObjectId previous;
      OdDbObjectId next;
      // A set flag means that the neighbours have the adjacent handles: handle 0x2A stands for
      // 0x29 and 0x2B. Without a database they cannot be looked up and stay null.
      if (filer->readBool()) {
        const OdUInt64 handle = impl->objectId().getHandle();
        if (database) {
          previous = database->getObjectIdByHandle(OdDbHandle(handle - 1));
          next = database->getObjectIdByHandle(OdDbHandle(handle + 1));
        }
      } else {
        previous = filer->readSoftPointerId();
        next = filer->readSoftPointerId();
      }
      if (!previous.isNull() || !next.isNull())
        impl->setEntityLinks(previous, next);
      // Both neighbours are read: an entity that cannot be read breaks the chain forwards, and
      // those after it are still reached from the block's last entity backwards.
      if (!next.isNull())
        filer->addReference(next, OdDb::kSoftOwnershipRef);
      if (!previous.isNull())
        filer->addReference(previous, OdDb::kSoftOwnershipRef);
    } else {
      // Takes up the two values the writer puts out for an entity without links, so that the
      // colour is read from the right place.
      filer->readInt32();
      filer->readInt32();
    }
  }

  // 4. Colour.
  if (version <= OdDb::kAC1015) {
    OdInt16 index = filer->readInt16();
    oddbCheckColorIndex(index, filer, this);
    impl->m_entityColor.setColorIndex(OdUInt16(index));
  } else {
    const OdUInt16 flags = OdUInt16(filer->readInt16());
    // Masking removes the flags, so 0xA007 gives index 7.
    OdInt16 index = OdInt16(flags & kColorIndexBits);
    oddbCheckColorIndex(index, filer, this);
    // The index is stored first and serves as the colour unless a full colour follows. With a book
    // reference it stays beside the referenced entry.
    impl->m_entityColor.setColorIndex(OdUInt16(index));
    // Cleared so that an entity read again does not keep a book entry that the file no longer
    // names.
    impl->m_colorId = OdDbObjectId();
    if (flags & kHasFullColor) {
      if (flags & kHasColorBookReference)
        impl->m_colorId = filer->readHardPointerId();
      else
        impl->m_entityColor = OdCmPackedColor(OdUInt32(filer->readInt32()));
    }
    impl->m_transparency.setValue(flags & kHasTransparency ? OdUInt32(filer->readInt32()) : 0u);
  }

  // 5, 6.
  impl->m_linetypeScale = filer->readDouble();
  if (version <= OdDb::kAC1014) {
    // Only the value 1 hides the entity here, whereas DXF group 60 hides it for any value but 0.
    impl->setVisibility(filer->readInt16() == 1 ? OdDb::kInvisible : OdDb::kVisible, false);
  } else {
    // 7, 8.
    layer = filer->readHardPointerId();
    // Both flags must be read before either is judged, because the id follows only when both are
    // set.
    const bool first = filer->readBool();
    const bool second = filer->readBool();
    if (first && second)
      linetype = filer->readHardPointerId();
    else if (first)
      linetype = standard.continuous;
    else if (second)
      linetype = standard.byBlock;
    else
      linetype = standard.byLayer;

    // 9.
    if (version > OdDb::kAC1018b) {
      const bool kindHigh = filer->readBool();
      const bool kindLow = filer->readBool();
      // The first flag is the high bit, so 0,1 gives kind 1 and 1,0 gives kind 2.
      impl->setMaterialKind(OdDbEntityImpl::MaterialKind((kindHigh ? 2 : 0) | (kindLow ? 1 : 0)));
      // The id is present only when both flags are set. In the other cases it is cleared, and the
      // kind alone tells which material applies.
      impl->m_materialId = kindHigh && kindLow ? filer->readHardPointerId() : OdDbObjectId();
      // Replaces the shadow bits only; visibility and the other flags stored beside them must
      // survive.
      impl->m_entityFlags = OdUInt8((impl->m_entityFlags & ~OdDbEntityImpl::kShadowMask) |
                                    (filer->readUInt8() & OdDbEntityImpl::kShadowMask));
    }

    // 10.
    const OdUInt8 type = OdUInt8((filer->readBool() ? 1 : 0) | (filer->readBool() ? 2 : 0));
    impl->m_plotStyleNameType = type;
    impl->m_plotStyleNameId =
        type == OdDb::kPlotStyleNameById ? filer->readHardPointerId() : OdDbObjectId();

    // 11.
    if (version > OdDb::kAC1021) {
      // A style whose flag is off is stored as null, which also clears one left from before.
      for (int kind = 0; kind < 3; ++kind)
        impl->storeVisualStyleId(kind,
                                 filer->readBool() ? filer->readHardPointerId() : OdDbObjectId());
    }

    // 12.
    impl->setVisibility(filer->readInt16() == 1 ? OdDb::kInvisible : OdDb::kVisible, false);
    // The byte is a table index, which is turned back into a lineweight before it is stored.
    impl->m_lineWeight = OdInt16(oddbEntityLineweightOfIndex(filer->readUInt8()));
  }

  // 13. A bad layer leaves the entity on layer "0", a bad linetype makes it ByLayer.
  if (layer.isValid()) {
    // A valid layer id is accepted even if its record is erased, while a linetype is refused in
    // that case.
    impl->m_layerId = layer;
  } else {
    reportBadReference(this, filer, database, /*layer=*/true, layer);
    // A null id is left here rather than the id of layer "0"; the linetype below does receive the
    // actual ByLayer id.
    impl->m_layerId = OdDbObjectId();
  }
  if (linetype.isValid() && !linetype.isErased()) {
    impl->m_linetypeId = linetype;
  } else {
    reportBadReference(this, filer, database, /*layer=*/false, linetype);
    impl->m_linetypeId = standard.byLayer;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbEntity::writeDxf(OdDbDxfFiler* filer) const {
  // Releases after R12 need no filter by type, so the base class writes the entity directly.
  if (filer->dwgVersion() > OdDb::kAC1009) {
    OdDbObject::writeDxf(filer);
    return;
  }
  // Release 12 knows only the entities of the fixed object types 1..37; others are left out.
  const OdUInt16 type = oddbDwgClassType(classForFiling(getRxClass()));
  if (type >= 1 && type <= 37)
    OdDbObject::writeDxf(filer);
  else if (OdDbFilerController* controller = filer->controller())
    controller->noteEntityNotSaved(this);
}

OdResult OdDbEntity::readDxf(OdDbDxfFiler* filer) {
  OdDbEntityImpl* impl = entityImpl();
  if (filer->filerType() == OdDb::kFileFiler && impl->isResident()) {
    if (OdDbDatabase* database = filer->database()) {
      requireOpenForWrite();
      // Model space is the starting owner, set before any group is read. A group 67 can then move
      // the entity to paper space, since readDxfGroup() moves it only when its owner is one of the
      // two spaces.
      impl->setOwnerId(database->getModelSpaceId());
    }
  }
  return OdDbObject::readDxf(filer);
}

void OdDbEntity::writeDxfFields(OdDbDxfFiler* filer) const {
  // The base fields must come before the entity marker, as readDxfFields() reads them in that
  // order.
  OdDbObject::writeDxfFields(filer);
  OdDbEntityImpl* impl = entityImpl();
  const OdDb::DwgVersion version = filer->dwgVersion();
  OdDbDatabase* database = impl->database();
  const StandardIds standard(database);
  filer->writeSubclassMarker(OdString(kEntityMarker));

  // Paper space; the bag filer also names the layout.
  const OdDbObjectId block = owningBlockId(impl);
  if (filer->filerType() == OdDb::kBagFiler) {
    // Only a block with a layout names one. An entity inside an ordinary block definition has none
    // and gets a plain 67 = 0 from the bag filer.
    const OdDbObjectId layoutId = block.isNull() ? OdDbObjectId() : oddbLayoutIdOfBlock(block);
    if (!layoutId.isNull()) {
      // Here every layout block other than model space counts as paper, while for other filers
      // group 67 is written only for the block that is the current paper space.
      filer->writeInt16(67, block != standard.modelSpace ? 1 : 0);
      filer->writeString(410, layoutName(database, layoutId));
    } else {
      filer->writeInt16(67, 0);
    }
  } else if (!block.isNull() && block == standard.paperSpace()) {
    filer->writeInt16(67, 1);
  }

  const OdDbObjectId layer = impl->layerId();
  // A null or erased layer writes no group 8 at all.
  if (!layer.isNull() && !layer.isErased())
    filer->writeString(8, recordName(layer));

  const OdDbObjectId linetype = impl->m_linetypeId;
  // An unset linetype means ByLayer, which is also the meaning of a missing group 6, so neither is
  // written.
  if (!linetype.isNull() && linetype != standard.byLayer)
    filer->writeString(6, linetypeDxfName(linetype, standard, version < OdDb::kAC1500));

  if (version > OdDb::kAC1018b) {
    // Determined before materialId() is called, because that call can fill in the member and make
    // an unset material look set.
    const bool set =
        !impl->m_materialId.isNull() || impl->materialKind() != OdDbEntityImpl::kMaterialByLayer;
    // The default is answered for the file but not kept: writing leaves the entity as it was.
    const OdDbObjectId kept = impl->m_materialId;
    const OdDbObjectId material = impl->materialId();
    impl->m_materialId = kept;
    if (filer->includesDefaultValues() || (set && material != standard.materialByLayer))
      filer->writeObjectId(347, material);
  }

  const OdCmColor color = dxfColor(this->color());
  // ByLayer can appear in two ways, as a method of its own or as colour index 256. dxfColor() has
  // already brought index 257 to the second.
  const bool byLayer = color.colorMethod() == OdCmPackedColor::kByLayer ||
                       (color.colorMethod() == OdCmPackedColor::kByACI &&
                        color.colorIndex() == OdUInt16(kByLayerIndex));
  if (!byLayer || filer->includesDefaultValues())
    color.dxfOutColor(filer);

  // The same test of the top byte as in the DWG form: a transparency without it counts as unset.
  if (version > OdDb::kAC1015 && impl->m_transparency.value() >> 24)
    filer->writeInt32(440, OdInt32(impl->m_transparency.value()));
  if (impl->isInvisible())
    filer->writeInt16(60, 1);
  filer->writeDoubleUnlessDefault(48, impl->m_linetypeScale, 1.0);
  if (version > OdDb::kAC1014) {
    // The value -1 is the ByLayer lineweight, which a reader assumes when group 370 is missing.
    if (impl->m_lineWeight != -1)
      filer->writeInt16(370, impl->m_lineWeight);
    // A plot style given by id needs no group 380, because readDxfGroup() sets the type itself
    // when it meets group 390.
    if (impl->m_plotStyleNameType == OdDb::kPlotStyleNameById)
      filer->writeObjectId(390, impl->plotStyleNameIdResolved());
    else if (impl->m_plotStyleNameType != OdDb::kPlotStyleNameByLayer)
      filer->writeInt16(380, OdInt16(impl->m_plotStyleNameType));
  }
  if (version > OdDb::kAC1018b) {
    const OdUInt8 shadows = OdUInt8(impl->m_entityFlags & OdDbEntityImpl::kShadowMask);
    if (shadows || filer->includesDefaultValues())
      filer->writeUInt8(284, shadows);
  }

  // Proxy graphics for classes a reader may not know: those of the drawing's class list that
  // the database module does not register itself.
  OdRxClass* saveAs = classForFiling(getRxClass());
  // The order of these tests matters: isRecordedClass() uses both the class and the database
  // without checking them.
  if (!saveAs || oddbDwgClassType(saveAs) != 0 || !database || !isRecordedClass(database, saveAs))
    return;
  OdBinaryData graphics;
  impl->writeProxyGraphics(this, graphics, version);
  // Without graphics the size group is left out too, so no size is announced that no chunk
  // follows.
  if (graphics.isEmpty())
    return;
  // Up to release 2007 the size is a 32-bit group 92, later a 64-bit group 160; the reader accepts
  // either one.
  if (version <= OdDb::kAC1021)
    filer->writeInt32(92, OdInt32(graphics.length()));
  else
    filer->writeInt64(160, OdInt64(graphics.length()));
  // Chunks of at most 127 bytes, as DXF lines of binary data hold.
  constexpr OdUInt32 kChunk = 127;
  // The last chunk takes what is left: 300 bytes go out as 127, 127 and 46.
  for (OdUInt32 offset = 0; offset < graphics.length(); offset += kChunk) {
    const OdUInt32 count = std::min(kChunk, graphics.length() - offset);
    filer->writeBinaryChunk(310, graphics.asArrayPtr() + offset, count);
  }
}

OdResult OdDbEntity::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the marker there is no common entity data to read. The entity keeps its present values
  // and the read still counts as successful.
  if (!filer->atSubclassData(OdLiteralString(kEntityMarker)))
    return eOk;
  OdDbEntityImpl* impl = entityImpl();
  // Reset so that a size from an earlier read does not remain when the file gives neither group 92
  // nor 160.
  impl->m_graphicsDataSize = 0;
  OdBinaryData graphics;
  // nextItem() supplies the group code and readDxfGroup() then reads its value. The chunks of
  // group 310 collect in the local buffer and are stored together after the loop.
  while (!filer->atSubclassDataEnd())
    impl->readDxfGroup(this, filer, filer->nextItem(), graphics);
  if (!graphics.isEmpty())
    impl->m_graphicsData = graphics;
  return eOk;
}

void OdDbEntity::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  const OdDb::DwgVersion version = filer->dwgVersion();
  const StandardIds standard(impl->database());
  if (version >= 12) {
    // Up to version 13 a block end is written without its handle; other entities have theirs from
    // version 12 on.
    const bool blockEnd = !OdDbBlockEnd::cast(this).isNull();
    if (!(blockEnd && version <= 13))
      filer->writeHandle(5, impl->objectId().getHandle());
  }
  // The walk goes up through nested owners, so an entity owned by another entity in paper space is
  // marked as well.
  if (ownedByPaperSpace(impl, standard))
    filer->writeInt16(67, 1);
  filer->writeString(8, recordName(impl->layerId()));
  const OdDbObjectId linetype = impl->m_linetypeId;
  // The standard names are always in capitals in this form.
  if (!linetype.isNull() && linetype != standard.byLayer)
    filer->writeString(6, linetypeDxfName(linetype, standard, /*upperCase=*/true));
  // Only the index is written, so a full colour is reduced to the nearest thing the form holds,
  // its colour index.
  if (impl->m_entityColor.colorMethod() != OdCmPackedColor::kByLayer)
    filer->writeInt16(62, OdInt16(impl->m_entityColor.colorIndex()));
}

OdResult OdDbEntity::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  // readDxfGroup() needs somewhere to append graphics chunks. In this form they are collected here
  // and then discarded.
  OdBinaryData dropped;
  // There is no subclass marker to look for here, so the groups are taken until the object ends or
  // its extended data begins.
  while (!filer->atEndOfObject() && !filer->atExtendedData())
    impl->readDxfGroup(this, filer, filer->nextItem(), dropped);
  return eOk;
}

void OdDbEntityImpl::readDxfGroup(OdDbEntity* entity, OdDbDxfFiler* filer, int groupCode,
                                  OdBinaryData& graphics) {
  // May be null. The linetype and layer groups throw in that case, since they cannot look up a
  // name without tables.
  OdDbDatabase* database = databaseOf(this, filer);
  switch (groupCode) {
  case 6: {
    const OdString name = filer->readStringValue();
    if (!database)
      throw OdError(eNoDatabase);
    OdDbObjectId linetype = oddbSymbolTableGetAt(database->getLinetypeTableId(), name);
    // An unknown linetype becomes ByLayer at once, unlike an unknown layer, which waits for the
    // end of loading. It is reported only when audit info is present.
    if (linetype.isNull()) {
      linetype = database->getLinetypeByLayerId();
      if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
        OdDbHostAppServices* host = hostOf(database);
        auditInfo->addErrorsFound(1);
        auditInfo->addErrorsFixed(1);
        auditInfo->printError(entity, oddbFormatMessage(host, eLineTypeName, name),
                              oddbFormatMessage(host, eInvalid),
                              oddbFormatMessage(host, eSetToDefaultLineType, OdString(u"ByLayer")));
      }
    }
    setLinetypeId(linetype, true);
    break;
  }
  case 8: {
    OdString name = filer->readStringValue();
    if (!database)
      throw OdError(eNoDatabase);
    // An empty name stands for layer "0" and so needs neither a search nor a resolver.
    if (name.isEmpty()) {
      setLayerId(database->getLayerZeroId(), true);
      break;
    }
    // The exact name is tried first, so a layer whose name really has outer spaces wins over the
    // trimmed one.
    OdDbObjectId layer = oddbLayerIdByName(database, name);
    if (layer.isNull()) {
      OdString trimmed = name;
      trimmed.trimLeadingSpaces();
      trimmed.trimTrailingSpaces();
      layer = oddbLayerIdByName(database, trimmed);
    }
    if (!layer.isNull()) {
      setLayerId(layer, true);
    } else {
      // The resolver receives the name as read, not the trimmed one, and until it runs the entity
      // keeps the layer it had.
      const DxfLoadResolverPtr resolver =
          OdRxObjectImpl<MissingLayerReferenceResolver, DxfLoadResolver>::createObject(
              name, entity->objectId(), filer->lineNumber(), filer->getAuditInfo());
      oddbAddDxfLoadResolver(filer, resolver.get());
    }
    break;
  }
  case 39:
    setThickness(filer->readDouble());
    break;
  case 48:
    m_linetypeScale = filer->readDouble();
    break;
  case 60:
    setVisibility(filer->readInt16() != 0 ? OdDb::kInvisible : OdDb::kVisible, false);
    break;
  case 62:
  case 420:
  case 430: {
    // The colour reader needs the group code as well as the value, and nextItem() has already
    // consumed the code, so the item is put back first.
    filer->pushBackItem();
    OdCmColor color;
    color.dxfInColor(filer);
    color = dxfColor(color);
    m_entityColor = color.entityColor();
    // A book colour is bound only after loading, when the objects it depends on have been read.
    // The colour stored above applies until then.
    const OdString key = color.bookAndNameKey();
    if (!key.isEmpty()) {
      const DxfLoadResolverPtr resolver =
          OdRxObjectImpl<ColorNameDxfLoadResolver, DxfLoadResolver>::createObject(
              entity->objectId(), key);
      oddbAddDxfLoadResolver(filer, resolver.get());
    }
    break;
  }
  case 67: {
    // The value is read before the tests below, so that the group is consumed even when the entity
    // does not move.
    const bool paper = filer->readInt16() != 0;
    const StandardIds standard(database);
    const OdDbObjectId owner = ownerId();
    if (!isResident())
      break;
    // Only a move between the two spaces is made. An entity owned by some other block stays there
    // whatever the group says.
    if (paper && !owner.isNull() && owner == standard.modelSpace)
      setOwnerId(standard.paperSpace());
    else if (!paper && !owner.isNull() && owner == standard.paperSpace())
      setOwnerId(standard.modelSpace);
    break;
  }
  case 92:
    m_graphicsDataSize = filer->readUInt32();
    break;
  case 160:
    // The size member has 32 bits, so only the low half is kept: 0x100000010 would give 16.
    m_graphicsDataSize = OdUInt32(filer->readUInt64() & 0xFFFFFFFFu);
    break;
  case 284:
    m_entityFlags = OdUInt8((m_entityFlags & ~kShadowMask) | (filer->readUInt8() & kShadowMask));
    break;
  case 310: {
    OdBinaryData chunk;
    filer->readBinaryChunk(chunk);
    // Chunks are joined in the order they arrive, which restores the data that the writer split
    // into pieces of 127 bytes.
    graphics.append(chunk);
    break;
  }
  case 347:
    setMaterialId(filer->readObjectId(), true);
    break;
  case 348:
    // Kind 0 is the first of the three style slots that the DWG form files in order.
    storeVisualStyleId(0, filer->readObjectId());
    break;
  case 370:
    m_lineWeight = filer->readInt16();
    break;
  case 380:
    m_plotStyleNameType = OdUInt8(filer->readInt16());
    break;
  case 390:
    m_plotStyleNameId = filer->readObjectId();
    // The id is of use only with this type, so the type is set with it and no group 380 is needed.
    m_plotStyleNameType = OdDb::kPlotStyleNameById;
    break;
  case 440:
    m_transparency.setValue(filer->readUInt32());
    break;
  case 480:
  case 481:
    // The values are read to move past these groups and are then dropped.
    filer->readStringValue();
    break;
  default:
    break;
  }
}
