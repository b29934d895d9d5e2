// Viewports in older releases: the "MVIEW" block of the "ACAD" extended data that carries the
// view of releases up to AC1014, the blocks of the round-trip xrecord, and the conversions.

#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewportImpl.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr OdChar kAcad[] = u"ACAD";
constexpr OdChar kMView[] = u"MVIEW";
constexpr OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
// The key looked up in a layer's extension dictionary. It is not the key under which a viewport
// records its own scale, "ASDK_XREC_ANNOTATION_SCALE_INFO", so the two cannot stand in for each
// other.
constexpr OdChar kLayerScaleInfo[] = u"ASDK_XREC_ANNO_SCALE_INFO";

// A chain built by appending.
class ChainBuilder {
public:
  // Clears the item's link to its successor before appending it, so code that walks a chain while
  // adding from it must read next() first. The item itself is relinked, not copied.
  ChainBuilder& add(const OdResBufPtr& item) {
    item->setNext(nullptr);
    if (m_head.isNull())
      m_head = item;
    else
      m_tail->setNext(item.get());
    m_tail = item;
    return *this;
  }
  ChainBuilder& int16(int code, OdInt32 value) {
    return add(OdResBuf::newRbInt16(code, static_cast<OdInt16>(value)));
  }
  ChainBuilder& real(int code, double value) { return add(OdResBuf::newRbDouble(code, value)); }
  ChainBuilder& point(const OdGePoint3d& value) { return add(OdResBuf::newRbPoint(1010, value)); }
  ChainBuilder& text(int code, const OdChar* value) {
    return add(OdResBuf::newRbFromOdString(code, OdString(value)));
  }
  // Appends a whole chain (its items are taken over).
  ChainBuilder& rest(OdResBufPtr item) {
    // The successor is saved before add() cuts the link; otherwise the walk would end after the
    // first item. A null chain appends nothing.
    while (!item.isNull()) {
      const OdResBufPtr next = item->next();
      add(item);
      item = next;
    }
    return *this;
  }
  const OdResBufPtr& head() const { return m_head; }

private:
  OdResBufPtr m_head;
  OdResBufPtr m_tail;
};

// The next item, which must have the group: OdError 68 otherwise.
OdResBufPtr take(OdResBufPtr& item, int code) {
  // Only the group code is checked, not the value, and null counts as a mismatch. The chain itself
  // stays linked: the caller's cursor moves on by one item, so a chain can be read through here
  // and still be handed on whole afterwards.
  if (item.isNull() || item->groupCode() != code)
    throw OdError_InvalidResBuf();
  OdResBufPtr taken = item;
  item = item->next();
  return taken;
}

// A marker is a group 102 string that starts a block in the round-trip xrecord. False for null, so
// callers can test the end of a chain without a check of their own.
bool isMarker(const OdResBufPtr& item, const OdChar* name) {
  return !item.isNull() && item->groupCode() == 102 && item->getString() == OdString(name);
}

bool isMView(const OdResBufPtr& item) {
  return !item.isNull() && item->groupCode() == 1000 && item->getString() == OdString(kMView);
}

// False without a database or without host services, so such a viewport writes no round-trip data.
bool saveRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host && host->getSAVEROUNDTRIP();
}

OdDbViewportImpl* viewportImpl(OdDbObject* object) {
  return OdDbViewportImpl::getImpl(object);
}

// The items of the application after its 1001 item, cut off the chain: the chain's own items
// before, the application's, and the next applications'.
struct ApplicationSplit {
  OdResBufPtr before;
  // Null when the chain holds no 1001 item of that name; the whole chain is then in "before". When
  // set, it still points at its old successor, so it must go through ChainBuilder::add, which
  // clears that link, before it is used in a new chain.
  OdResBufPtr appItem;
  OdResBufPtr items;
  OdResBufPtr after;
};

// Takes the chain apart in place, so the caller must work with the returned pieces afterwards. For
// the items 1001 "A", 1070, 1001 "ACAD", 1000, 1001 "B" and the name "ACAD", before is 1001 "A"
// and 1070, items is the single 1000, and after starts at 1001 "B". Only the first match is split
// off; a later one stays in "after".
ApplicationSplit splitApplication(OdResBufPtr chain, const OdChar* name) {
  ApplicationSplit split;
  ChainBuilder before;
  ChainBuilder items;
  while (!chain.isNull()) {
    const OdResBufPtr next = chain->next();
    if (chain->groupCode() == 1001 && split.appItem.isNull() &&
        chain->getString() == OdString(name)) {
      split.appItem = chain;
      OdResBufPtr item = next;
      while (!item.isNull() && item->groupCode() != 1001) {
        const OdResBufPtr following = item->next();
        items.add(item);
        item = following;
      }
      split.after = item;
      break;
    }
    before.add(chain);
    chain = next;
  }
  split.before = before.head();
  split.items = items.head();
  return split;
}

} // namespace

// --- the "MVIEW" block ---

OdResBufPtr OdDbViewportImpl::buildViewXData(bool layersById) const {
  // Writes the block in the exact order in which parseViewXData takes it. The parser goes by
  // position and group code, so an item added, dropped or moved here must change there as well.
  // The view, snap and grid values are written as they stand, and layersById selects object ids or
  // layer names for the frozen layers.
  ChainBuilder chain;
  chain.text(1000, kMView).text(1002, u"{").int16(1070, 16);
  chain.point(m_target);
  chain.point(OdGePoint3d(m_viewDirection.x, m_viewDirection.y, m_viewDirection.z));
  chain.real(1040, m_twistAngle).real(1040, m_viewHeight);
  chain.real(1040, m_viewCenter.x).real(1040, m_viewCenter.y);
  chain.real(1040, m_lensLength).real(1040, m_frontClipDistance).real(1040, m_backClipDistance);
  // Only the low five status bits travel as the view mode; the other flags the block carries have
  // items of their own below. The parser masks with the same 0x1F.
  chain.int16(1070, OdInt32(m_flags & 0x1F)).int16(1070, m_circleSides);
  chain.int16(1070, hasFlag(kFastZoom) ? 1 : 0);
  // Two flags share one item: 1 for a visible icon, 2 for an icon at the origin. A visible icon at
  // the origin gives 3, a hidden one at the origin gives 2, and the parser tests each bit by
  // itself.
  chain.int16(1070, (hasFlag(kUcsIconVisible) ? 1 : 0) + (hasFlag(kUcsIconAtOrigin) ? 2 : 0));
  chain.int16(1070, hasFlag(kSnap) ? 1 : 0).int16(1070, hasFlag(kGrid) ? 1 : 0);
  chain.int16(1070, hasFlag(kIsometricSnap) ? 1 : 0).int16(1070, m_snapIsoPair);
  chain.real(1040, m_snapAngle).real(1040, m_snapBase.x).real(1040, m_snapBase.y);
  chain.real(1040, m_snapIncrement.x).real(1040, m_snapIncrement.y);
  chain.real(1040, m_gridIncrement.x).real(1040, m_gridIncrement.y);
  chain.int16(1070, hasFlag(kHiddenLines) ? 1 : 0);
  chain.text(1002, u"{");
  // Entries that are null, erased or not layer records are left out, so the written list can be
  // shorter than the stored one. With nothing left, the inner braces stay, because the parser
  // expects them.
  for (const OdDbObjectId& id : m_frozenLayers) {
    if (id.isNull() || id.isErased())
      continue;
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(id.openObjectOrNull(OdDb::kForRead).get());
    if (layer.isNull())
      continue;
    chain.add(layersById ? OdResBuf::newRbObjectId(1003, id)
                         : OdResBuf::newRbFromOdString(1003, layer->getName()));
  }
  chain.text(1002, u"}").text(1002, u"}");
  return chain.head();
}

// Reads the block that starts at mview and returns the first item after it, or null at the end of
// the chain. Every item is taken before anything is stored, so a malformed block raises OdError 68
// with the viewport unchanged. The returned pointer is raw: callers hold the block's head until
// they have taken the remainder over.
OdResBuf* OdDbViewportImpl::parseViewXData(OdDbObject* object, OdResBuf* mview, bool throughSetters,
                                           bool layersById) {
  OdDbViewport* viewport = static_cast<OdDbViewport*>(object);
  OdDbDatabase* db = database();
  OdResBufPtr item(mview);
  take(item, 1000);
  take(item, 1002);
  // The value of this first integer is not looked at; only its group code has to fit.
  take(item, 1070);
  const OdGePoint3d target = take(item, 1010)->getPoint3d();
  const OdGePoint3d direction = take(item, 1010)->getPoint3d();
  const double twist = take(item, 1040)->getDouble();
  const double viewHeight = take(item, 1040)->getDouble();
  const double centerX = take(item, 1040)->getDouble();
  const double centerY = take(item, 1040)->getDouble();
  const double lens = take(item, 1040)->getDouble();
  const double front = take(item, 1040)->getDouble();
  const double back = take(item, 1040)->getDouble();
  const OdInt16 viewMode = take(item, 1070)->getInt16();
  const OdInt16 circleSides = take(item, 1070)->getInt16();
  const bool fastZoom = take(item, 1070)->getInt16() != 0;
  const OdInt16 icon = take(item, 1070)->getInt16();
  const bool snap = take(item, 1070)->getInt16() != 0;
  const bool grid = take(item, 1070)->getInt16() != 0;
  const bool isometric = take(item, 1070)->getInt16() != 0;
  const OdInt16 isoPair = take(item, 1070)->getInt16();
  const double snapAngle = take(item, 1040)->getDouble();
  const double snapBaseX = take(item, 1040)->getDouble();
  const double snapBaseY = take(item, 1040)->getDouble();
  const double snapX = take(item, 1040)->getDouble();
  const double snapY = take(item, 1040)->getDouble();
  const double gridX = take(item, 1040)->getDouble();
  const double gridY = take(item, 1040)->getDouble();
  const bool hiddenLines = take(item, 1070)->getInt16() != 0;
  take(item, 1002);
  OdDbObjectIdArray layers;
  // The list ends at the first item that is not group 1003. A name is looked up in the layer
  // table, and without a database it stays unresolved. Ids that are null or do not open are passed
  // over without an error.
  while (!item.isNull() && item->groupCode() == 1003) {
    OdDbObjectId id;
    if (layersById) {
      id = item->getObjectId(db);
    } else if (db) {
      const OdDbSymbolTablePtr table =
          OdDbSymbolTable::cast(db->getLayerTableId().openObjectOrNull(OdDb::kForRead).get());
      if (!table.isNull())
        id = table->getAt(item->getString());
    }
    if (!id.isNull() && !id.openObjectOrNull(OdDb::kForRead).isNull())
      layers.append(id);
    item = item->next();
  }
  // The layer list's closing brace, then the block's.
  for (int brace = 0; brace < 2; ++brace) {
    // Items other than group 1002 in front of a closing brace are skipped, so extra data at the
    // end of the block is tolerated. The next 1002 item must be "}"; an opening brace or the end
    // of the chain raises OdError 68.
    while (!item.isNull() && item->groupCode() != 1002)
      item = item->next();
    if (item.isNull() || item->getString() != OdString(u"}"))
      throw OdError_InvalidResBuf();
    item = item->next();
  }

  const OdUInt32 modeBits = static_cast<OdUInt32>(viewMode) & 0x1F;
  // Both components must be usable or neither is stored: 0.5 and 0 leave the former increment in
  // place on either path below.
  const bool snapIncrement = std::fabs(snapX) > 1e-10 && std::fabs(snapY) > 1e-10;
  if (throughSetters) {
    viewport->setViewTarget(target);
    viewport->setViewDirection(OdGeVector3d(direction.x, direction.y, direction.z));
    viewport->setTwistAngle(twist);
    // The setter raises OdError 5 for a height not above 1e-10, which would stop the load; such a
    // block leaves the former height in place instead.
    if (viewHeight > 1e-10)
      viewport->setViewHeight(viewHeight);
    viewport->setViewCenter(OdGePoint2d(centerX, centerY));
    viewport->setLensLength(lens);
    viewport->setFrontClipDistance(front);
    viewport->setBackClipDistance(back);
    viewport->setCircleSides(circleSides);
    viewport->setSnapIsoPair(isoPair);
    viewport->setSnapAngle(snapAngle);
    viewport->setSnapBasePoint(OdGePoint2d(snapBaseX, snapBaseY));
    if (snapIncrement)
      viewport->setSnapIncrement(OdGeVector2d(snapX, snapY));
    viewport->setGridIncrement(OdGeVector2d(gridX, gridY));
    // Adds to the layers already frozen, whereas the direct path below replaces the list.
    viewport->freezeLayersInViewport(layers);
  } else {
    m_target = target;
    m_viewDirection = OdGeVector3d(direction.x, direction.y, direction.z);
    m_twistAngle = twist;
    m_viewHeight = viewHeight;
    m_viewCenter = OdGePoint2d(centerX, centerY);
    m_lensLength = lens;
    m_frontClipDistance = front;
    m_backClipDistance = back;
    m_circleSides = circleSides;
    m_snapIsoPair = isoPair;
    m_snapAngle = snapAngle;
    m_snapBase = OdGePoint2d(snapBaseX, snapBaseY);
    if (snapIncrement)
      m_snapIncrement = OdGeVector2d(snapX, snapY);
    m_gridIncrement = OdGeVector2d(gridX, gridY);
    // The block's list takes the place of the old one, with each layer kept once. As names do not
    // resolve without a database, a viewport outside one ends up with an empty list here.
    m_frozenLayers.clear();
    for (const OdDbObjectId& id : layers) {
      OdUInt32 index = 0;
      if (!m_frozenLayers.find(id, index))
        m_frozenLayers.append(id);
    }
  }
  // Replaces the low five bits and keeps the rest: flags 0x63 with mode 0x11 become 0x60 | 0x11 =
  // 0x71. This line and the setFlag calls after it run on both paths and write the flags directly,
  // so the object must already be open for write.
  m_flags = (m_flags & ~0x1Fu) | modeBits;
  setFlag(kFastZoom, fastZoom);
  setFlag(kUcsIconVisible, (icon & 1) != 0);
  setFlag(kUcsIconAtOrigin, (icon & 2) != 0);
  setFlag(kSnap, snap);
  setFlag(kGrid, grid);
  setFlag(kIsometricSnap, isometric);
  setFlag(kHiddenLines, hiddenLines);
  return item.get();
}

// Extended data set on a viewport: an "MVIEW" block among the "ACAD" items goes into the
// viewport, the rest is stored.
void OdDbViewport::setXData(const OdResBuf* xdata) {
  // The split relinks the very items passed in, not copies of them, which is why both ways out of
  // this method build a new chain from the pieces.
  ApplicationSplit split = splitApplication(OdResBufPtr(const_cast<OdResBuf*>(xdata)), kAcad);
  OdResBufPtr mview = split.items;
  ChainBuilder kept;
  while (!mview.isNull() && !isMView(mview)) {
    const OdResBufPtr next = mview->next();
    kept.add(mview);
    mview = next;
  }
  if (mview.isNull()) {
    // Put the chain together again as it came.
    ChainBuilder whole;
    whole.rest(split.before);
    if (!split.appItem.isNull())
      whole.add(split.appItem).rest(kept.head()).rest(split.after);
    OdDbEntity::setXData(whole.head().get());
    return;
  }
  // The write gate has to come before the parse, because with throughSetters false the parser
  // writes the fields directly and passes no gate itself.
  requireOpenForWrite();
  OdResBufPtr after(viewportImpl(this)->parseViewXData(this, mview.get(), /*throughSetters=*/false,
                                                       /*layersById=*/false));
  // The items that stood before and after the block are joined in their old order; only the block
  // itself drops out of what is stored.
  kept.rest(after);
  ChainBuilder whole;
  whole.rest(split.before).add(split.appItem).rest(kept.head()).rest(split.after);
  OdDbEntity::setXData(whole.head().get());
}

// --- result-buffer output ---

OdResBufPtr OdDbViewportImpl::xDataWithView() const {
  // Returns the viewport's extended data with a freshly built view block in it. The block goes
  // right after the "ACAD" item, ahead of that application's other items; without such an item, a
  // new "ACAD" section is put in front of everything else.
  const OdResBufPtr xdata = getXData(OdString(), /*idForm=*/false);
  const OdResBufPtr block = buildViewXData(/*layersById=*/true);
  for (OdResBufPtr item = xdata; !item.isNull(); item = item->next()) {
    if (item->groupCode() == 1001 && item->getString() == OdString(kAcad)) {
      // The end of the block must be tied to the old successor first. Linking the item to the
      // block before that would lose the items that followed it.
      OdResBuf::lastInChain(block.get())->setNext(item->next().get());
      item->setNext(block.get());
      return xdata;
    }
  }
  ChainBuilder chain;
  chain.text(1001, kAcad).rest(block).rest(xdata);
  return chain.head();
}

bool OdDbViewportImpl::hasXDataForDxf(const OdDbDxfFiler* filer) const {
  // True for a bag filer even when the viewport stores no extended data, since writeXDataDxf then
  // still has the view block to write.
  return filer->filerType() == OdDb::kBagFiler || OdDbEntityImpl::hasXDataForDxf(filer);
}

void OdDbViewportImpl::writeXDataDxf(OdDbDxfFiler* filer) const {
  if (filer->filerType() != OdDb::kBagFiler) {
    OdDbEntityImpl::writeXDataDxf(filer);
    return;
  }
  // The view block is made for this output alone; the stored extended data is not set from here.
  for (OdResBufPtr item = xDataWithView(); !item.isNull(); item = item->next())
    filer->writeResBuf(*item);
}

// --- conversions ---

void OdDbViewportImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  OdDbDatabase* db = database();
  OdDbViewport* viewport = static_cast<OdDbViewport*>(object);
  // For these oldest formats only viewports on a layout's sheet are kept. One that is owned by
  // model space, by a block without a layout, or by something that is not a block is erased.
  // Either way the method ends here, without the base class conversion and without the steps
  // below.
  if (static_cast<OdInt32>(version) <= 13) {
    const OdDbBlockTableRecordPtr owner =
        OdDbBlockTableRecord::cast(object->ownerId().openObjectOrNull(OdDb::kForRead).get());
    if (owner.isNull() || (db && object->ownerId() == db->getModelSpaceId()) ||
        owner->getLayoutId().isNull()) {
      object->upgradeToWrite();
      object->erase();
    }
    return;
  }
  OdDbEntityImpl::decomposeForSave(object, format, version);
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;

  // Layers made for other annotation scales are frozen in the viewport.
  if (db && host && host->getSAVEFIDELITY() != 0 && version >= OdDb::kAC1010 &&
      oddbViewportNumber(object, /*skipErased=*/false) != 1) {
    const OdDbAnnotationScalePtr scale = viewport->annotationScale();
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(db->getLayerTableId().openObjectOrNull(OdDb::kForRead).get());
    if (!scale.isNull() && !layers.isNull()) {
      OdDbObjectIdArray frozen;
      for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        const OdDbObjectPtr layer = it->getRecordId().openObjectOrNull(OdDb::kForRead);
        const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
            layer.isNull() ? OdDbObjectPtr()
                           : layer->extensionDictionary().openObjectOrNull(OdDb::kForRead));
        // Layers without the scale entry are not tied to a scale and stay as they are. Of the
        // others, those whose scale name differs are frozen: in a viewport at "1:50", a layer
        // recorded for "1:20" is frozen and one for "1:50" is not.
        if (dictionary.isNull() || !dictionary->hasEntryNamed(OdString(kLayerScaleInfo)))
          continue;
        const OdDbAnnotationScalePtr layerScale =
            oddbGetAnnotationScale(layer, OdString(kLayerScaleInfo));
        if (!layerScale.isNull() && layerScale->getName() != scale->getName())
          frozen.append(it->getRecordId());
      }
      // The ids are gathered first, so the viewport is opened for write only when there is
      // something to freeze.
      if (!frozen.isEmpty()) {
        object->upgradeToWrite();
        viewport->freezeLayersInViewport(frozen);
      }
    }
  }

  const bool roundTrip = saveRoundTrip(db);
  if (version <= OdDb::kAC1014) {
    object->upgradeToWrite();
    ApplicationSplit split = splitApplication(object->getXData(OdString(kAcad)), kAcad);
    ChainBuilder acad;
    // The view block goes after the "ACAD" items the viewport already has. Layers are written by
    // name, the form that composeForLoad and setXData look up when they read the block.
    acad.text(1001, kAcad).rest(split.items).rest(buildViewXData(/*layersById=*/false));
    // The base class method is named on purpose: the viewport's own setXData would find the block
    // just added, take it back into the fields and store the rest without it.
    viewport->OdDbEntity::setXData(acad.head().get());
    if (roundTrip && !object->objectId().isNull()) {
      ChainBuilder chain;
      // This block must be followed directly by "VIEW", because composeForLoad demands that marker
      // right after item 79. The two optional ids are told apart by their groups, 340 and 341, and
      // must stay between 146 and 79.
      if (version >= OdDb::kAC1013) {
        chain.text(102, u"UCS").int16(74, m_ucsIconAtUcs ? 1 : 0).int16(71, m_ucsPerViewport);
        chain.add(OdResBuf::newRbPoint(10, m_origin));
        chain.add(OdResBuf::newRbPoint(10, OdGePoint3d(m_xAxis.x, m_xAxis.y, m_xAxis.z)));
        chain.add(OdResBuf::newRbPoint(10, OdGePoint3d(m_yAxis.x, m_yAxis.y, m_yAxis.z)));
        chain.real(146, m_elevation);
        if (!m_namedUcsId.isNull())
          chain.add(OdResBuf::newRbObjectId(340, m_namedUcsId));
        if (!m_baseUcsId.isNull())
          chain.add(OdResBuf::newRbObjectId(341, m_baseUcsId));
        chain.int16(79, m_orthographicType);
      }
      chain.text(102, u"VIEW").add(OdResBuf::newRbInt8(281, static_cast<OdInt8>(m_renderMode)));
      if (!m_clipEntityId.isNull())
        chain.text(102, u"NONRECTVIEWCLIP").add(OdResBuf::newRbObjectId(330, m_clipEntityId));
      chain.text(102, u"NEWVIEWCONTROL").add(OdResBuf::newRbInt8(280, isOn() ? 0 : 4));
      object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
          ->appendResBufChain(chain.head().get());
    }
  }
  // Mode 0 is not written, and a load that finds no such block leaves the mode alone. For AC1014
  // and older this block joins the ones appended above in the same xrecord.
  if (version <= OdDb::kAC1015 && roundTrip && m_shadePlotMode != 0 &&
      !object->objectId().isNull()) {
    object->upgradeToWrite();
    ChainBuilder chain;
    chain.text(102, u"SHADEPLOT").int16(70, m_shadePlotMode);
    object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
        ->appendResBufChain(chain.head().get());
  }
}

// Reverses decomposeForSave in steps that depend on their order: the view block is parsed before
// the base class conversion, the round-trip blocks are read after it, and the frozen layers are
// checked last, once the parser has added its own.
void OdDbViewportImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbViewport* viewport = static_cast<OdDbViewport*>(object);
  OdDbDatabase* db = database();
  // 1. The view of the "MVIEW" block.
  {
    ApplicationSplit split = splitApplication(object->getXData(OdString(kAcad)), kAcad);
    ChainBuilder kept;
    OdResBufPtr item = split.items;
    while (!item.isNull() && !isMView(item)) {
      const OdResBufPtr next = item->next();
      kept.add(item);
      item = next;
    }
    // Without a view block the stored extended data is not touched. With one, only the other
    // "ACAD" items are stored back, so the view lives in the fields alone and a later save builds
    // the block anew.
    if (!item.isNull()) {
      OdResBufPtr after(parseViewXData(object, item.get(), /*throughSetters=*/true,
                                       /*layersById=*/false));
      kept.rest(after);
      ChainBuilder acad;
      acad.text(1001, kAcad).rest(kept.head());
      viewport->OdDbEntity::setXData(acad.head().get());
    }
  }
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);

  // 2. The round-trip blocks.
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  OdDbXrecordPtr xrecord =
      dictionary.isNull()
          ? OdDbXrecordPtr()
          : OdDbXrecord::cast(dictionary->openEntryByName(OdString(kRoundTrip), OdDb::kForWrite));
  if (!xrecord.isNull()) {
    ChainBuilder rest;
    OdResBufPtr item = xrecord->getResBufChain(db);
    // Each branch moves the cursor past its own block. Items that no branch knows are collected in
    // their order and written back, so data of other kinds in the xrecord survives the load.
    while (!item.isNull()) {
      if (isMarker(item, u"UCS")) {
        OdResBufPtr ucs = item->next();
        m_ucsIconAtUcs = take(ucs, 74)->getInt16() != 0;
        m_ucsPerViewport = take(ucs, 71)->getInt16() != 0;
        m_origin = take(ucs, 10)->getPoint3d();
        const OdGePoint3d x = take(ucs, 10)->getPoint3d();
        const OdGePoint3d y = take(ucs, 10)->getPoint3d();
        m_xAxis = OdGeVector3d(x.x, x.y, x.z);
        m_yAxis = OdGeVector3d(y.x, y.y, y.z);
        m_elevation = take(ucs, 146)->getDouble();
        // Either id may be absent, so the group is tested before the item is taken. When one is
        // missing, its field keeps the value it had.
        if (!ucs.isNull() && ucs->groupCode() == 340)
          m_namedUcsId = take(ucs, 340)->getObjectId(db);
        if (!ucs.isNull() && ucs->groupCode() == 341)
          m_baseUcsId = take(ucs, 341)->getObjectId(db);
        m_orthographicType = take(ucs, 79)->getInt16();
        // The render mode belongs to this block whenever a UCS was written, so "VIEW" is required
        // here and is consumed together with it. The branch below sees only a "VIEW" that stands
        // without a UCS.
        if (!isMarker(take(ucs, 102), u"VIEW"))
          throw OdError_InvalidResBuf();
        setRenderMode(static_cast<OdUInt8>(take(ucs, 281)->getInt8()));
        item = ucs;
      } else if (isMarker(item, u"VIEW")) {
        // Written alone for AC1012 and older, and never taken: it leaves the chain, so that
        // saves do not pile up copies of it.
        item = item->next();
        if (!item.isNull() && item->groupCode() == 281)
          item = item->next();
      } else if (isMarker(item, u"NONRECTVIEWCLIP")) {
        OdResBufPtr clip = item->next();
        const OdDbObjectId clipId = take(clip, 330)->getObjectId(db);
        // Goes through the setter instead of the field, since the viewport also has to be a
        // persistent reactor of its clip entity.
        viewport->setNonRectClipEntityId(clipId);
        setFlag(kNonRectClip, true);
        item = clip;
      } else if (isMarker(item, u"NEWVIEWCONTROL")) {
        item = item->next();
        while (!item.isNull() && item->groupCode() != 102) {
          if (item->groupCode() == 280 && (item->getInt8() & 1) != 0)
            m_flags |= kOff;
          item = item->next();
        }
      } else if (isMarker(item, u"SHADEPLOT")) {
        OdResBufPtr value = item->next();
        // Only the presence of a value is checked, not its group code; a marker at the very end of
        // the chain raises OdError 68.
        if (value.isNull())
          throw OdError_InvalidResBuf();
        m_shadePlotMode = value->getInt16();
        item = value->next();
      } else {
        const OdResBufPtr next = item->next();
        rest.add(item);
        item = next;
      }
    }
    // Blocks that were taken must not stay behind, or the next save would append a second set to
    // them. With nothing left over, the xrecord is erased and its entry removed, before the
    // extension dictionary is checked for being empty.
    if (!rest.head().isNull()) {
      xrecord->setFromResBufChain(rest.head().get());
    } else {
      xrecord->erase();
      dictionary->removeEntryByName(OdString(kRoundTrip));
      xrecord.release();
      object->eraseEmptyExtensionDictionary();
    }
  }

  // 3. Frozen layers of an older file that do not open as layers.
  if (version <= OdDb::kAC1014) {
    // Runs from the end so that removeAt does not shift entries still to be visited. With three
    // layers the indices are 2, 1, 0; with none, the test fails at once and the wrapped unsigned
    // index is not used.
    for (OdUInt32 index = m_frozenLayers.length(); index-- > 0;) {
      if (OdDbLayerTableRecord::cast(m_frozenLayers[index].openObjectOrNull(OdDb::kForRead).get())
              .isNull())
        m_frozenLayers.removeAt(index);
    }
  }
}
