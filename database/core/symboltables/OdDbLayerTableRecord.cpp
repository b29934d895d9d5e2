// Layer records: properties, the special layers, description and transparency in extended data,
// per-viewport overrides, drawing traits and the audit.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/PlotStyleRef.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCaseFold.h"

namespace {

using Impl = OdDbLayerTableRecordImpl;

// Keeps a layer's properties, supplies them to drawing and repairs them in an audit. The public
// methods open the record for read or write and then work on the implementation object, which
// replaces null linetype, material and plot style ids with the database's defaults when they are
// asked for. Description and transparency live in extended data instead of plain fields. Viewport
// overrides are searched for in xrecords of the extension dictionary, and the layer's own value is
// the fallback. World drawing looks for such overrides once and leaves the traits to viewport
// drawing if there are some.
constexpr OdUInt32 kOpaqueByAlpha = 0x020000FF;
// This and the next three bits are added by subSetAttributes to the flags of the base class, and
// only when the traits are layer traits.
constexpr OdUInt32 kLayerZeroFlag = 0x8000;
constexpr OdUInt32 kFrozenFlag = 0x10000;
constexpr OdUInt32 kOffFlag = 0x20000;
constexpr OdUInt32 kPlottableFlag = 0x40000;
constexpr OdUInt16 kDefaultColorIndex = 7;
// Plot style of the traits by id.
constexpr OdInt32 kPlotStyleById = 3;

const OdString kDescriptionApp(u"AcAecLayerStandard");
const OdString kTransparencyApp(u"AcCmTransparency");

// The overridable properties: the key of each xrecord and the tag of each viewport's entry.
struct OverrideKind {
  const char16_t* key;
  const char16_t* tag;
};
constexpr OverrideKind kColorOverride = {u"ADSK_XREC_LAYER_COLOR_OVR", u"{ADSK_LYR_COLOR_OVERRIDE"};
constexpr OverrideKind kLinetypeOverride = {u"ADSK_XREC_LAYER_LINETYPE_OVR",
                                            u"{ADSK_LYR_LINETYPE_OVERRIDE"};
constexpr OverrideKind kLineWeightOverride = {u"ADSK_XREC_LAYER_LINEWT_OVR",
                                              u"{ADSK_LYR_LINEWT_OVERRIDE"};
constexpr OverrideKind kPlotStyleOverride = {u"ADSK_XREC_LAYER_PLOTSTYLE_OVR",
                                             u"{ADSK_LYR_PLOTSTYLE_OVERRIDE"};
constexpr OverrideKind kTransparencyOverride = {u"ADSK_XREC_LAYER_ALPHA_OVR",
                                                u"{ADSK_LYR_ALPHA_OVERRIDE"};
// hasViewportOverrides walks this array, so a kind left out of it would not make the layer count
// as overridden, even though its own getter could still find the value.
constexpr OverrideKind kOverrideKinds[] = {kColorOverride, kLinetypeOverride, kLineWeightOverride,
                                           kPlotStyleOverride, kTransparencyOverride};

Impl* implOf(const OdDbLayerTableRecord* record) {
  return Impl::getImpl(record);
}

bool isDefpoints(const OdString& name) {
  return odrxCompareNoCase(name.wideChars(), u"Defpoints") == 0;
}

// Joins the five override getters to the shared search. When the caller passes found, it is
// written on both outcomes, so it needs no initial value; a null result tells the getter to fall
// back to the layer's own property.
OdDbXrecordIteratorPtr findOverride(const OdDbLayerTableRecord* record,
                                    const OdDbObjectId& viewportId, const OverrideKind& kind,
                                    bool* found) {
  OdDbXrecordIteratorPtr iterator =
      oddbFindViewportOverride(record, viewportId, OdString(kind.key), OdString(kind.tag));
  if (found)
    *found = !iterator.isNull();
  return iterator;
}

} // namespace

// --- override lookup ---

OdDbXrecordPtr oddbOpenLayerOverrideXrecord(const OdDbObject* object, const OdString& key) {
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return OdDbXrecordPtr();
  const OdDbObjectPtr dictionaryObject = dictionaryId.openObjectOrNull();
  if (dictionaryObject.isNull())
    return OdDbXrecordPtr();
  const OdDbDictionaryPtr dictionary(dictionaryObject); // checked: another class throws
  // An entry that is not an xrecord ends up as null here, which callers treat the same as having
  // no overrides.
  return OdDbXrecord::cast(dictionary->openEntryByName(key));
}

OdDbXrecordIteratorPtr oddbNewLayerOverrideIterator(const OdDbObject* object, const OdString& key) {
  const OdDbXrecordPtr xrecord = oddbOpenLayerOverrideXrecord(object, key);
  return xrecord.isNull() ? OdDbXrecordIteratorPtr() : xrecord->newIterator(object->database());
}

// Moves the iterator to the value stored for one viewport, or to the end if there is none. An
// entry is the tag under code 102, the viewport's handle under code 335, then the value: for 102
// tag, 335 handle, 1071 value, it stops on the 1071 item. Callers must test atEnd before they
// read.
void oddbSeekViewportOverride(OdDbXrecordIterator* iterator, const OdDbObjectId& viewportId,
                              const OdString& tag) {
  OdDbXrecordIteratorImpl* items = iterator->impl();
  while (!items->atEnd()) {
    if (items->getGroupCode() == 102 && items->getString() == tag) {
      items->next();
      if (!items->atEnd() && items->getGroupCode() == 335 &&
          items->getHandle() == viewportId.getHandle()) {
        items->next();
        return;
      }
    }
    // The step past a matching tag may already have reached the end, so test again before moving.
    // If the tag matched but the handle belongs to another viewport, this step skips that handle
    // and the search goes on.
    if (!items->atEnd())
      items->next();
  }
}

OdDbXrecordIteratorPtr oddbFindViewportOverride(const OdDbObject* object,
                                                const OdDbObjectId& viewportId, const OdString& key,
                                                const OdString& tag) {
  // A null or erased viewport has no overrides, so the xrecord is not even opened for it.
  if (viewportId.isNull() || viewportId.isErased())
    return OdDbXrecordIteratorPtr();
  OdDbXrecordIteratorPtr iterator = oddbNewLayerOverrideIterator(object, key);
  if (iterator.isNull() || iterator->atEnd())
    return OdDbXrecordIteratorPtr();
  oddbSeekViewportOverride(iterator.get(), viewportId, tag);
  return iterator->atEnd() ? OdDbXrecordIteratorPtr() : iterator;
}

// --- implementation ---

OdDbLayerTableRecordImpl::OdDbLayerTableRecordImpl() {
  m_color.setColorIndex(kDefaultColorIndex);
}

// The effective value: a layer named Defpoints, in whatever letter case, does not plot even if
// m_isPlottable is true. The stored flag is left as it is, so it counts again once the layer has
// another name.
bool OdDbLayerTableRecordImpl::isPlottable() const {
  return m_isPlottable && !isDefpoints(m_name);
}

bool OdDbLayerTableRecordImpl::isLayerZero() const {
  return odrxCompareNoCase(m_name.wideChars(), u"0") == 0;
}

// Folds the off state into the sign of the index when asked to: colour 7 on a layer that is off
// gives -7, and on a layer that is on gives 7.
OdInt16 OdDbLayerTableRecordImpl::signedColorIndex(bool negateWhenOff) const {
  const OdInt16 index = static_cast<OdInt16>(m_color.colorIndex());
  return negateWhenOff && m_isOff ? static_cast<OdInt16>(-index) : index;
}

// Replaces a null id with the database's Continuous linetype and stores it, so even a read can
// change the member. Without a database the null id is returned.
OdDbObjectId OdDbLayerTableRecordImpl::linetypeId() {
  if (m_linetypeId.isNull() && database())
    m_linetypeId = database()->getLinetypeContinuousId();
  return m_linetypeId;
}

// A record that has no database yet takes over that of its linetype. A null id brings no database,
// and an existing one is not replaced.
void OdDbLayerTableRecordImpl::setLinetypeId(const OdDbObjectId& linetypeId, bool) {
  m_linetypeId = linetypeId;
  if (!database() && !linetypeId.isNull())
    m_pDatabase = linetypeId.database();
}

OdDbObjectId OdDbLayerTableRecordImpl::materialId() {
  if (m_materialId.isNull() && database())
    m_materialId = database()->getMaterialGlobalId();
  return m_materialId;
}

// Returns the set id or else the default of the plot style dictionary. Without a database, or
// without a dictionary of the expected class, the result is null. Unlike linetypeId, it does not
// always store the default it found.
OdDbObjectId OdDbLayerTableRecordImpl::plotStyleNameId() {
  if (!m_plotStyleNameId.isNull() || !database())
    return m_plotStyleNameId;
  const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
      database()->getPlotStyleNameDictionaryId().openObjectOrNull().get());
  if (names.isNull())
    return OdDbObjectId();
  const OdDbObjectId defaultId = names->defaultId();
  // The default is stored only if it belongs to this record's database, so the member does not
  // come to hold an id of another drawing; the caller gets it either way.
  if (!defaultId.isNull() && defaultId.database() == database())
    m_plotStyleNameId = defaultId;
  return defaultId;
}

OdString OdDbLayerTableRecordImpl::plotStyleName() {
  return oddbGetPlotStyleName(database(), plotStyleNameId(), m_color.colorIndex());
}

// Opens erased linetypes too, so the name of a linetype that has been erased can still be
// reported. If the id does not open as a symbol table record, the name is empty.
OdString OdDbLayerTableRecordImpl::linetypeName() {
  const OdDbSymbolTableRecordPtr linetype = OdDbSymbolTableRecord::cast(
      linetypeId().openObjectOrNull(OdDb::kForRead, /*openErased=*/true));
  return linetype.isNull() ? OdString() : OdDbSymbolTableRecordImpl::getImpl(linetype)->name();
}

// Reads the packed word from extended data once and keeps it in m_transparencyCache until
// setTransparency releases that. The first 1071 item after the application name counts, and later
// ones are ignored.
OdUInt32 OdDbLayerTableRecordImpl::transparency(const OdDbObject* record) {
  if (!m_transparencyCache.isNull())
    return m_transparencyCache->m_transparency;
  OdUInt32 word = kOpaqueByAlpha;
  const OdResBufPtr chain = record->getXData(kTransparencyApp);
  for (OdResBufPtr item = chain.isNull() ? OdResBufPtr() : chain->next(); !item.isNull();
       item = item->next()) {
    if (item->groupCode() == 1071) {
      word = static_cast<OdUInt32>(item->getInt32());
      break;
    }
  }
  // Only transparency given by alpha is accepted for a layer. A word with another method is
  // replaced by the opaque one, the same result as when there is no data at all.
  if (OdCmPackedTransparency(word).method() != OdCmPackedTransparency::kByAlpha)
    word = kOpaqueByAlpha;
  m_transparencyCache =
      OdRxObjectImpl<OdDbLayerTableRecordImplTransparencyContainer>::createObject();
  m_transparencyCache->m_transparency = word;
  return word;
}

void OdDbLayerTableRecordImpl::setName(const OdString& name) {
  // The resident record that the database knows as layer "0" has to keep its name, while setting
  // "0" again passes. A record that is not resident, or has no database, is not held to this.
  if (isResident() && database() && m_id == database()->getLayerZeroId() && name != u"0")
    throw OdError(eInvalidInput);
  OdDbSymbolTableRecordImpl::setName(name);
}

// Runs the base class step under a duplicate record policy taken from the destination's VISRETAIN:
// 1 if it is on, 2 if it is off or there is no destination. The mapping is shared with the caller,
// so the previous policy is put back on the normal path and also before an exception is passed on.
void OdDbLayerTableRecordImpl::afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable,
                                              OdDbIdMapping& idMap, OdDbSymbolTableRecord* record) {
  const OdDbDatabase* destination = idMap.destinationDatabase();
  const OdInt32 previous = idMap.duplicateRecordPolicy();
  idMap.setDuplicateRecordPolicy(destination && destination->getVISRETAIN() ? 1 : 2);
  try {
    OdDbSymbolTableRecordImpl::afterXrefClone(idPair, ownerTable, idMap, record);
  } catch (...) {
    idMap.setDuplicateRecordPolicy(previous);
    throw;
  }
  idMap.setDuplicateRecordPolicy(previous);
}

// --- properties ---

bool OdDbLayerTableRecord::isFrozen() const {
  return static_cast<Impl*>(requireOpenForRead())->isFrozen();
}

void OdDbLayerTableRecord::setIsFrozen(bool frozen) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  // Frozen, locked and frozen in new viewports share m_flags, so each setter changes its own bit
  // and leaves the others alone. The cast is needed because the bit operators yield an int.
  impl->m_flags = static_cast<OdUInt8>(frozen ? (impl->m_flags | Impl::kFrozen)
                                              : (impl->m_flags & ~Impl::kFrozen));
}

bool OdDbLayerTableRecord::isOff() const {
  return static_cast<Impl*>(requireOpenForRead())->m_isOff;
}

void OdDbLayerTableRecord::setIsOff(bool off) {
  requireOpenForWrite();
  implOf(this)->m_isOff = off;
}

bool OdDbLayerTableRecord::isFrozenInNewViewports() const {
  return (static_cast<Impl*>(requireOpenForRead())->m_flags & Impl::kFrozenInNewViewports) != 0;
}

void OdDbLayerTableRecord::setIsFrozenInNewViewports(bool frozen) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  impl->m_flags = static_cast<OdUInt8>(frozen ? (impl->m_flags | Impl::kFrozenInNewViewports)
                                              : (impl->m_flags & ~Impl::kFrozenInNewViewports));
}

bool OdDbLayerTableRecord::isLocked() const {
  return static_cast<Impl*>(requireOpenForRead())->isLocked();
}

void OdDbLayerTableRecord::setIsLocked(bool locked) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  impl->m_flags = static_cast<OdUInt8>(locked ? (impl->m_flags | Impl::kLocked)
                                              : (impl->m_flags & ~Impl::kLocked));
}

bool OdDbLayerTableRecord::isPlottable() const {
  return static_cast<Impl*>(requireOpenForRead())->isPlottable();
}

void OdDbLayerTableRecord::setIsPlottable(bool plottable) {
  requireOpenForWrite();
  implOf(this)->m_isPlottable = plottable;
}

OdCmColor OdDbLayerTableRecord::color() const {
  return static_cast<Impl*>(requireOpenForRead())->m_color;
}

void OdDbLayerTableRecord::setColor(const OdCmColor& color) {
  requireOpenForWrite();
  implOf(this)->m_color = color;
}

OdUInt16 OdDbLayerTableRecord::colorIndex() const {
  return static_cast<Impl*>(requireOpenForRead())->m_color.colorIndex();
}

void OdDbLayerTableRecord::setColorIndex(OdUInt16 index) {
  requireOpenForWrite();
  // Indexes 0 and 256 mean ByBlock and ByLayer, which make no sense on a layer itself. The index
  // is tested before it is stored, so the old colour survives the exception.
  if (index < 1 || index > 255)
    throw OdError(eInvalidInput);
  implOf(this)->m_color.setColorIndex(index);
}

OdDbObjectId OdDbLayerTableRecord::linetypeObjectId() const {
  return static_cast<Impl*>(requireOpenForRead())->linetypeId();
}

void OdDbLayerTableRecord::setLinetypeObjectId(const OdDbObjectId& linetypeId) {
  requireOpenForWrite();
  implOf(this)->setLinetypeId(linetypeId);
}

OdDb::LineWeight OdDbLayerTableRecord::lineWeight() const {
  return static_cast<OdDb::LineWeight>(static_cast<Impl*>(requireOpenForRead())->m_lineWeight);
}

void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight lineWeight) {
  requireOpenForWrite();
  implOf(this)->m_lineWeight = static_cast<OdInt16>(lineWeight);
}

OdString OdDbLayerTableRecord::plotStyleName() const {
  return static_cast<Impl*>(requireOpenForRead())->plotStyleName();
}

OdResult OdDbLayerTableRecord::setPlotStyleName(const OdString& name) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  OdDbObjectId id = impl->m_plotStyleNameId;
  // Works on a copy of the id, so a result other than the two accepted below leaves the layer's
  // plot style as it was. With eKeyNotFound the id is stored as well, and the caller still
  // receives that code.
  const OdResult result = oddbSetPlotStyleName(impl->database(), name, id);
  if (result == eOk || result == eKeyNotFound)
    impl->m_plotStyleNameId = id;
  return result;
}

void OdDbLayerTableRecord::setPlotStyleName(const OdDbObjectId& plotStyleNameId) {
  requireOpenForWrite();
  implOf(this)->m_plotStyleNameId = plotStyleNameId;
}

OdDbObjectId OdDbLayerTableRecord::materialId() const {
  return static_cast<Impl*>(requireOpenForRead())->materialId();
}

void OdDbLayerTableRecord::setMaterialId(const OdDbObjectId& materialId) {
  requireOpenForWrite();
  implOf(this)->m_materialId = materialId;
}

OdCmPackedTransparency OdDbLayerTableRecord::transparency() const {
  return OdCmPackedTransparency(static_cast<Impl*>(requireOpenForRead())->transparency(this));
}

void OdDbLayerTableRecord::setTransparency(const OdCmPackedTransparency& transparency) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  // Extended data has to carry the name of a registered application, so the name is registered
  // before the chain is attached.
  if (OdDbDatabase* database = impl->database())
    database->newRegApp(kTransparencyApp);
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, kTransparencyApp);
  chain->setNext(OdResBuf::newRbInt32(1071, static_cast<OdInt32>(transparency.value())).get());
  setXData(chain.get());
  // Drop the cached word last, or transparency() would go on returning the old value instead of
  // reading the new extended data.
  impl->m_transparencyCache.release();
}

// The description is the second 1000 string of the application's data; the first is passed over.
// With the strings "" and "Walls" the result is "Walls", and with fewer than two it is empty.
OdString OdDbLayerTableRecord::description() const {
  requireOpenForRead();
  const OdResBufPtr chain = getXData(kDescriptionApp);
  bool first = true;
  for (OdResBufPtr item = chain.isNull() ? OdResBufPtr() : chain->next(); !item.isNull();
       item = item->next()) {
    if (item->groupCode() != 1000)
      continue;
    if (!first)
      return item->getString();
    first = false;
  }
  return OdString();
}

// Changes only the second 1000 string, the one description() reads, and keeps the other items of
// an existing chain. A record without a database can be changed only if it already has this chain,
// because a new one needs its application registered.
void OdDbLayerTableRecord::setDescription(const OdString& description) {
  requireOpenForWrite();
  OdResBufPtr chain = getXData(kDescriptionApp);
  OdResBufPtr firstText;
  OdResBufPtr secondText;
  if (chain.isNull()) {
    OdDbDatabase* database = implOf(this)->database();
    if (!database)
      throw OdError(eNoDatabase);
    database->newRegApp(kDescriptionApp);
    chain = OdResBuf::newRbFromOdString(1001, kDescriptionApp);
  } else {
    for (OdResBufPtr item = chain->next(); !item.isNull() && secondText.isNull();
         item = item->next()) {
      if (item->groupCode() != 1000)
        continue;
      if (firstText.isNull())
        firstText = item;
      else
        secondText = item;
    }
  }
  // Fills the place of the first string, so that the description does not land in the slot
  // description() skips. If both are missing, this empty string is appended first and the
  // description's item goes after it.
  if (firstText.isNull())
    OdResBuf::lastInChain(chain.get())
        ->setNext(OdResBuf::newRbFromOdString(1000, OdString()).get());
  if (secondText.isNull())
    secondText = OdResBuf::lastInChain(chain.get())
                     ->setNext(OdResBuf::newRbFromOdString(1000, OdString()).get());
  secondText->setString(description);
  setXData(chain.get());
}

// Tells the state left by the layer table's generateUsageData, not a fresh count, so call that
// first when current usage matters.
bool OdDbLayerTableRecord::isInUse() const {
  return static_cast<Impl*>(requireOpenForRead())->m_isInUse;
}

bool OdDbLayerTableRecord::isHidden() const {
  const OdString name = getName();
  // The test for an empty name comes first because the next one reads the first character.
  return !name.isEmpty() && name.wideChars()[0] == u'*';
}

// --- viewport overrides ---

OdCmColor OdDbLayerTableRecord::colorOverride(const OdDbObjectId& viewportId, bool* found) const {
  const OdDbXrecordIteratorPtr value = findOverride(this, viewportId, kColorOverride, found);
  if (value.isNull())
    return color();
  OdCmColor result;
  // The colour is stored as one packed 32-bit word in a signed item; the cast gives setColor the
  // same bits back.
  result.setColor(static_cast<OdUInt32>(value->impl()->getInt32()));
  return result;
}

OdDbObjectId OdDbLayerTableRecord::linetypeOverride(const OdDbObjectId& viewportId,
                                                    bool* found) const {
  const OdDbXrecordIteratorPtr value = findOverride(this, viewportId, kLinetypeOverride, found);
  if (value.isNull())
    return linetypeObjectId();
  return value->getCurResBuf()->getObjectId(database());
}

OdDb::LineWeight OdDbLayerTableRecord::lineWeightOverride(const OdDbObjectId& viewportId,
                                                          bool* found) const {
  const OdDbXrecordIteratorPtr value = findOverride(this, viewportId, kLineWeightOverride, found);
  if (value.isNull())
    return lineWeight();
  return static_cast<OdDb::LineWeight>(value->getCurResBuf()->getInt32());
}

OdDbObjectId OdDbLayerTableRecord::plotStyleNameIdOverride(const OdDbObjectId& viewportId,
                                                           bool* found) const {
  const OdDbXrecordIteratorPtr value = findOverride(this, viewportId, kPlotStyleOverride, found);
  if (value.isNull())
    return static_cast<Impl*>(requireOpenForRead())->plotStyleNameId();
  return value->getCurResBuf()->getObjectId(database());
}

// Resolves the id for this viewport, but passes the layer's own colour index and not the
// viewport's colour override.
OdString OdDbLayerTableRecord::plotStyleNameOverride(const OdDbObjectId& viewportId,
                                                     bool* found) const {
  const OdDbObjectId id = plotStyleNameIdOverride(viewportId, found);
  return oddbGetPlotStyleName(database(), id, colorIndex());
}

OdCmPackedTransparency OdDbLayerTableRecord::transparencyOverride(const OdDbObjectId& viewportId,
                                                                  bool* found) const {
  const OdDbXrecordIteratorPtr value = findOverride(this, viewportId, kTransparencyOverride, found);
  if (value.isNull())
    return transparency();
  return OdCmPackedTransparency(static_cast<OdUInt32>(value->impl()->getInt32()));
}

// A quick test for the whole layer: one unerased entry under a known key is enough. The xrecords
// are not opened, so true does not promise an entry for a given viewport, and the single getters
// may still fall back.
bool OdDbLayerTableRecord::hasViewportOverrides() const {
  const OdDbObjectId dictionaryId = extensionDictionary();
  if (dictionaryId.isNull())
    return false;
  const OdDbObjectPtr object = dictionaryId.openObjectOrNull();
  if (object.isNull())
    return false;
  const OdDbDictionaryPtr dictionary(object); // checked: another class throws
  for (const OverrideKind& kind : kOverrideKinds) {
    const OdDbObjectId entry = dictionary->getEntryId(OdString(kind.key));
    if (!entry.isNull() && !entry.isErased())
      return true;
  }
  return false;
}

// --- drawing ---

OdUInt32 OdDbLayerTableRecord::subSetAttributes(OdGiDrawableTraits* traits) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdUInt32 flags = OdDbSymbolTableRecord::subSetAttributes(traits);
  const OdGiLayerTraitsPtr layerTraits =
      traits ? OdGiLayerTraits::cast(traits) : OdGiLayerTraitsPtr();
  // Other traits, or none, get just the base class flags; the layer bits and properties below are
  // meant for layer traits alone.
  if (layerTraits.isNull())
    return flags;
  if (impl->isLayerZero())
    flags |= kLayerZeroFlag;
  if (impl->isFrozen())
    flags |= kFrozenFlag;
  if (impl->m_isOff)
    flags |= kOffFlag;
  layerTraits->setColor(impl->m_color.entityColor());
  // Passes the stored id as it is, so null stays null here, while linetype and material go through
  // the getters that fill in the database's default.
  layerTraits->setPlotStyleName(static_cast<OdDb::PlotStyleNameType>(kPlotStyleById),
                                impl->m_plotStyleNameId.stub());
  layerTraits->setLinetype(impl->linetypeId().stub());
  layerTraits->setLineweight(static_cast<OdDb::LineWeight>(impl->m_lineWeight));
  layerTraits->setMaterial(impl->materialId().stub());
  layerTraits->setTransparency(OdCmPackedTransparency(impl->transparency(this)));
  // Asks the method and not the member, so that a Defpoints layer is drawn without the plottable
  // flag.
  if (impl->isPlottable())
    flags |= kPlottableFlag;
  return flags;
}

// Returning true ends drawing here, and returning false asks for subViewportDraw in each viewport.
// The search for overrides is made on the first call, and its outcome stays in m_overrideState, so
// later calls just test the bit.
bool OdDbLayerTableRecord::subWorldDraw(OdGiWorldDraw*) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  if ((impl->m_overrideState & Impl::kOverridesLookedUp) == 0) {
    impl->m_overrideState |= Impl::kOverridesLookedUp;
    if (hasViewportOverrides())
      impl->m_overrideState |= Impl::kHasOverrides;
    else
      impl->m_overrideState &= static_cast<OdUInt8>(~Impl::kHasOverrides);
  }
  return (impl->m_overrideState & Impl::kHasOverrides) == 0;
}

// Sets the full group of traits for one viewport. Each getter falls back to the layer's own value,
// so a layer with only a colour override still gets its normal linetype, lineweight, plot style
// and transparency.
void OdDbLayerTableRecord::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
  const OdDbObjectId viewportId(viewportDraw->viewportObjectId());
  traits.setTrueColor(colorOverride(viewportId).entityColor());
  traits.setPlotStyleName(static_cast<OdDb::PlotStyleNameType>(kPlotStyleById),
                          plotStyleNameIdOverride(viewportId).stub());
  traits.setLineType(linetypeOverride(viewportId).stub());
  traits.setLineWeight(lineWeightOverride(viewportId));
  traits.setTransparency(transparencyOverride(viewportId));
}

// --- erase ---

OdResult OdDbLayerTableRecord::handleErase(bool erasing) {
  const Impl* impl = implOf(this);
  // The refusals apply only to erasing; bringing a record back goes straight to the base class.
  if (erasing) {
    // A record no table holds (a repeated one of an old file) is not the drawing's layer "0".
    if (impl->m_name == u"0" && !impl->ownerId().isNull())
      return eObjectCantBeErased;
    // The current layer of the drawing has to stay, since CLAYER refers to it by id.
    if (const OdDbDatabase* database = impl->database()) {
      if (objectId() == database->getCLAYER())
        return eObjectCantBeErased;
    }
  }
  return OdDbSymbolTableRecord::handleErase(erasing);
}

// --- audit ---

void OdDbLayerTableRecord::audit(OdAuditInfo* auditInfo) {
  // The base class audits first, then colour, linetype, plot style and material are tested one
  // after another. Each fault is reported even if fixing is off, and each repair opens the record
  // just before it changes the member.
  OdDbSymbolTableRecord::audit(auditInfo);
  Impl* impl = implOf(this);
  OdDbDatabase* database = impl->database();
  OdDbAuditReport report(this, auditInfo, database);
  const bool fix = report.fix();

  const OdUInt8 method = static_cast<OdUInt8>(impl->m_color.colorMethod());
  // An index is tested only for colours given by index, with the same range as setColorIndex: 0 or
  // 256 is reported and becomes 7. True colour and foreground pass as they are, and other methods
  // are replaced by index 7.
  if (method == OdCmPackedColor::kByACI) {
    const OdUInt16 index = impl->m_color.colorIndex();
    if (index < 1 || index > 255) {
      report.error(oddbAuditText(database, eColorIndex, OdInt32(index)), report.text(eNot1255),
                   report.text(eSetTo_503, OdInt32(kDefaultColorIndex)));
      if (fix) {
        oddbOpenForRepair(this);
        impl->m_color.setColorIndex(kDefaultColorIndex);
      }
    }
  } else if (method != OdCmPackedColor::kByColor && method != OdCmPackedColor::kForeground) {
    report.error(report.text(eColorMethod, OdInt32(method)),
                 report.text(eNotByLayerByBlockByPenForegroundLayerOffLaye),
                 report.text(eSetToByACI));
    if (fix) {
      oddbOpenForRepair(this);
      impl->m_color.setColorIndex(kDefaultColorIndex);
    }
  }

  bool badLinetype = false;
  // The getter has already turned a null id into Continuous if there is a database, so a layer
  // with no linetype set is not reported for that.
  const OdDbObjectId linetypeId = impl->linetypeId();
  try {
    // The id has to open as a linetype record, and must not be ByLayer or ByBlock, which would
    // refer a layer back to a layer or block.
    badLinetype = OdDbLinetypeTableRecord::cast(linetypeId.openObjectOrNull()).isNull() ||
                  (database && (linetypeId == database->getLinetypeByLayerId() ||
                                linetypeId == database->getLinetypeByBlockId()));
  } catch (const OdError& error) {
    // An invalid index raised by the lookup counts as a bad linetype, so the audit can go on and
    // repair it; other errors are passed on.
    if (error.code() != eInvalidIndex)
      throw;
    badLinetype = true;
  }
  if (badLinetype) {
    report.error(report.text(eLineTypeId, oddbFormatObjectId(linetypeId)), report.text(eInvalid),
                 report.text(eSetToDefaultLineType, OdString(u"Continuous")));
    if (fix && database) {
      oddbOpenForRepair(this);
      impl->setLinetypeId(database->getLinetypeContinuousId());
    }
  }

  // Reads the member and not plotStyleNameId(), so null stays a valid state and is not filled with
  // the default during the audit.
  const OdDbObjectId plotStyleId = impl->m_plotStyleNameId;
  if (!plotStyleId.isNull()) {
    bool valid = !plotStyleId.openObjectOrNull().isNull();
    // With a database the style must also be listed in its plot style dictionary; without one, it
    // is enough that the id opens.
    if (valid && database) {
      const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
          database->getPlotStyleNameDictionaryId(/*createIfNotFound=*/true)
              .openObjectOrNull()
              .get());
      valid = !names.isNull() && names->hasEntryWithId(plotStyleId);
    }
    if (!valid) {
      report.error(report.text(ePlotStyleNameId, oddbFormatObjectId(plotStyleId)),
                   report.text(eInvalid), report.text(eSetToNull));
      if (fix) {
        oddbOpenForRepair(this);
        impl->m_plotStyleNameId = OdDbObjectId();
      }
    }
  }

  const OdDbObjectId materialId = impl->m_materialId;
  if (!materialId.isNull()) {
    // Erased materials are opened too. One of the right class is accepted without the dictionary
    // test, while one that is not erased must be listed in the database's material dictionary, and
    // so fails if there is no database.
    const OdDbObjectPtr material = materialId.openObjectOrNull(OdDb::kForRead, true);
    OdRxClass* materialClass = static_cast<OdRxClass*>(
        odrxGetClassDictionary()->getByKey(OdString(u"AcDbMaterial")).get());
    bool valid = oddbIsKindOrProxyOf(material.get(), materialClass);
    if (valid && !material->isErased()) {
      const OdDbDictionaryPtr materials =
          database ? OdDbDictionary::cast(database->getMaterialDictionaryId().openObjectOrNull())
                   : OdDbDictionaryPtr();
      valid = !materials.isNull() && materials->hasEntryWithId(materialId);
    }
    if (!valid) {
      // The replacement is chosen before reporting, so that the message names what the repair will
      // store: the global material if it exists and is not erased, otherwise null.
      const OdDbObjectId global = database ? database->getMaterialGlobalId() : OdDbObjectId();
      const bool globalUsable = !global.isNull() && !global.isErased();
      report.error(report.text(eMaterialId, oddbFormatObjectId(materialId)), report.text(eInvalid),
                   report.text(globalUsable ? eSetToGlobal : eSetToNull));
      if (fix) {
        oddbOpenForRepair(this);
        impl->m_materialId = globalUsable ? global : OdDbObjectId();
      }
    }
  }
}
