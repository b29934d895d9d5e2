// The round trip of view and viewport records: data that older releases cannot hold travels in
// the record's xrecord "ACAD_XREC_ROUNDTRIP" as marker groups (102) and their values.

#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Carries record data across a save to an older release and back. Each decomposeForSave runs its
// base class first, then builds a chain of markers and values and appends it to the xrecord. Each
// composeForLoad moves the blocks it knows back into the fields and hands what is left to
// storeRest, which rewrites or erases the xrecord. Views and viewport records use an xrecord of
// their own, while the viewport table keeps one for all its records and tells them apart by
// rectangle. Save and load must agree on group codes and their order, because Reader checks each
// group it steps over.
const OdString kRoundTrip(u"ACAD_XREC_ROUNDTRIP");

// A missing database or host counts as a refusal, so objects outside a database write no
// round-trip data.
bool keepsRoundTrip(const OdDbObjectImpl* impl, OdDb::SaveType format) {
  const OdDbDatabase* database = impl->database();
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return format == OdDb::kDwg && host && host->getSAVEROUNDTRIP();
}

// A view's data goes into text and binary DXF as into DWG: its sun is written there, and only
// the round-trip data gives it back to the view.
bool viewKeepsRoundTrip(const OdDbObjectImpl* impl, OdDb::SaveType /*format*/) {
  // Passing kDwg in place of the real format makes the format test succeed, which leaves only the
  // database, the host and its SAVEROUNDTRIP setting to decide.
  return keepsRoundTrip(impl, OdDb::kDwg);
}

void appendRoundTrip(OdDbObject* object, const OdResBufChain& chain) {
  // Returning early keeps an extension dictionary and xrecord from being created for nothing.
  // Otherwise the chain is appended, so items already in the xrecord stay.
  if (chain.isEmpty())
    return;
  object->openOrCreateExtensionXrecord(kRoundTrip)->appendResBufChain(chain.first().get());
}

// The round-trip xrecord of the object, open for write, with its dictionary; null when absent.
OdDbXrecordPtr roundTripXrecord(OdDbObject* object, OdDbDictionaryPtr& dictionary) {
  // The dictionary goes back to the caller because storeRest needs it, still open for write, to
  // remove the entry.
  dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull())
    return OdDbXrecordPtr();
  return OdDbXrecord::cast(dictionary->openEntryByName(kRoundTrip, OdDb::kForWrite));
}

// Stores what is left of the chain, or erases the xrecord (and, unless kept, an extension
// dictionary left empty) when nothing is.
void storeRest(OdDbObject* object, OdDbXrecordPtr& xrecord, OdDbDictionaryPtr& dictionary,
               const OdResBufPtr& rest, bool keepDictionary = false) {
  if (!rest.isNull()) {
    xrecord->setFromResBufChain(rest.get());
    return;
  }
  // The order matters: the xrecord is erased and its entry removed while both are open, then both
  // pointers are released, so that the extension dictionary is no longer held when it is tested
  // for being empty.
  xrecord->erase();
  dictionary->removeEntryByName(kRoundTrip);
  xrecord.release();
  dictionary.release();
  if (!keepDictionary)
    object->eraseEmptyExtensionDictionary();
}

// Axes are stored as vectors under group 10 but read back through the point accessor, so the
// coordinates are copied over one by one.
OdGeVector3d asVector(const OdResBufPtr& item) {
  const OdGePoint3d& point = item->getPoint3d();
  return OdGeVector3d(point.x, point.y, point.z);
}

// Steps over the items of a block, checking each group.
class Reader {
public:
  explicit Reader(OdResBufPtr item) : m_item(std::move(item)) {}
  // The next item, which must have the group (OdError_InvalidResBuf otherwise).
  OdResBufPtr take(int code) {
    // The end of the chain counts as a mismatch too. The position moves only after the check, so a
    // throw leaves the reader on the offending item.
    if (m_item.isNull() || m_item->groupCode() != code)
      throw OdError_InvalidResBuf();
    OdResBufPtr item = m_item;
    m_item = m_item->next();
    return item;
  }
  // The next item when it has the group; null otherwise.
  OdResBufPtr takeIf(int code) {
    // On a mismatch the position stays put, which lets a caller skip an optional item and go on
    // with the next expected group.
    return !m_item.isNull() && m_item->groupCode() == code ? take(code) : OdResBufPtr();
  }
  // Callers resume from here after a block; null means the chain is used up.
  const OdResBufPtr& current() const { return m_item; }

private:
  OdResBufPtr m_item;
};

// A null item gives false, so callers may ask at the end of a chain.
bool isMarker(const OdResBufPtr& item, const OdChar* name) {
  return !item.isNull() && item->groupCode() == 102 && item->getString() == name;
}

// A sun the round-trip data gives back to its record after the record's own conversion ran: it
// is converted now, as the record converts its sun (a DWG reader converts every object itself).
void convertRestoredSun(const OdDbObjectId& sunId, OdDb::SaveType format, OdDb::DwgVersion version,
                        OdAuditInfo* auditInfo) {
  if (const OdDbObjectPtr sun = sunId.openObjectOrNull(OdDb::kForWrite))
    sun->convertAfterLoad(format, version, auditInfo);
}

} // namespace

// --- the abstract record: the sun follows the record ---

void OdDbAbstractViewTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                       OdDb::DwgVersion version) {
  // The sun is a separate object, so it is opened and converted here with the same format and
  // version as its record; a record without a sun skips this.
  OdDbSymbolTableRecordImpl::decomposeForSave(object, format, version);
  if (const OdDbObjectPtr sun = m_sunId.openObjectOrNull(OdDb::kForWrite))
    OdDbObjectImpl::getImpl(sun)->decomposeForSave(sun, format, version);
}

void OdDbAbstractViewTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                                     OdDb::DwgVersion version,
                                                     OdAuditInfo* auditInfo) {
  // This runs before the derived classes read their xrecords, so it reaches only a sun the record
  // already knows. One that comes back from round-trip data is handled where it is restored.
  OdDbSymbolTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  if (const OdDbObjectPtr sun = m_sunId.openObjectOrNull(OdDb::kForWrite))
    sun->convertAfterLoad(format, version);
}

// --- views ---

void OdDbViewTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                               OdDb::DwgVersion version) {
  OdDbAbstractViewTableRecordImpl::decomposeForSave(object, format, version);
  // Targets up to and including AC1018b get the data; for AC1021, for example, the method ends
  // here.
  if (!viewKeepsRoundTrip(this, format) || version > OdDb::kAC1018b)
    return;
  OdResBufChain chain;
  // This block has no condition, so a view that gets this far always ends up with a round-trip
  // xrecord.
  chain.addString(102, OdString(u"CAMERAPLOTTABLE"))
      .add(OdResBuf::newRbInt16(70, m_cameraPlottable ? 1 : 0));
  // Null ids write no block at all, and loading then leaves the matching field as it was.
  if (!m_liveSectionId.isNull())
    chain.addString(102, OdString(u"LIVESECTIONID"))
        .add(OdResBuf::newRbObjectId(330, m_liveSectionId));
  if (!m_backgroundId.isNull())
    chain.addString(102, OdString(u"BACKGROUND")).add(OdResBuf::newRbObjectId(330, m_backgroundId));
  // A style chosen after loading is left out, as the viewport table does below.
  if (!m_visualStyleId.isNull() && !m_visualStyleChosen)
    chain.addString(102, OdString(u"VISUALSTYLE"))
        .add(OdResBuf::newRbObjectId(340, m_visualStyleId));
  if (!m_sunId.isNull())
    chain.addString(102, OdString(u"SUNID")).add(OdResBuf::newRbObjectId(360, m_sunId));
  // AC1014 and older targets additionally need the UCS and the render mode carried along.
  if (version <= OdDb::kAC1014) {
    // Starting from 0 gives group 79 a defined value even if the call does not set one; its return
    // value is not used.
    OdInt32 orthographicType = 0;
    static_cast<OdDbAbstractViewTableRecord*>(object)->isUcsOrthographic(orthographicType);
    // The load expects exactly this order: 72, three times 10 for origin, x axis and y axis, then
    // 146, an optional 340, and 79.
    chain.addString(102, OdString(u"UCS")).add(OdResBuf::newRbInt16(72, m_ucsSaved ? 1 : 0));
    chain.add(OdResBuf::newRbPoint(10, m_origin))
        .add(OdResBuf::newRbVector3d(10, m_xAxis))
        .add(OdResBuf::newRbVector3d(10, m_yAxis));
    chain.add(OdResBuf::newRbDouble(146, m_elevation));
    // The base UCS can be left out because the reader tells 340 from the 79 that follows.
    if (!m_baseUcsId.isNull())
      chain.add(OdResBuf::newRbObjectId(340, m_baseUcsId));
    chain.add(OdResBuf::newRbInt16(79, static_cast<OdInt16>(orthographicType)));
    chain.addString(102, OdString(u"VIEW"))
        .add(OdResBuf::newRbInt8(281, static_cast<OdInt8>(m_renderMode)));
  }
  appendRoundTrip(object, chain);
}

void OdDbViewTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                             OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // The base class goes first; the round-trip data then overwrites what it set.
  OdDbAbstractViewTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDictionaryPtr dictionary;
  OdDbXrecordPtr xrecord = isResident() ? roundTripXrecord(object, dictionary) : OdDbXrecordPtr();
  if (!xrecord.isNull()) {
    OdDbDatabase* db = database();
    OdResBufChain rest;
    OdResBufPtr item = xrecord->getResBufChain(db);
    // Each pass handles one marker with its values, or one loose item. Whatever is not recognised
    // moves to rest in its old order: from FOO, 70, BACKGROUND, 330 the rest is FOO, 70.
    while (!item.isNull()) {
      // The successor is fetched before anything else because adding the item to rest cuts its
      // link.
      const OdResBufPtr next = item->next();
      // An item that is not a marker belongs to a block that was not recognised, so it follows its
      // marker into rest.
      if (item->groupCode() != 102) {
        item->setNext(nullptr);
        rest.add(item);
        item = next;
        continue;
      }
      const OdString marker = item->getString();
      // Marker names are compared without regard to case.
      const auto is = [&marker](const OdChar* name) {
        return odrxCompareNoCase(marker.wideChars(), name) == 0;
      };
      // The reader starts behind the marker and moves only over values it accepts. If BACKGROUND
      // is followed by a 340 instead of a 330, the field stays as it was and the 340 is treated as
      // a loose item in the next pass.
      Reader reader(next);
      if (is(u"BACKGROUND")) {
        if (const OdResBufPtr value = reader.takeIf(330))
          m_backgroundId = value->getObjectId(db);
      } else if (is(u"CAMERAPLOTTABLE")) {
        if (const OdResBufPtr value = reader.takeIf(70))
          m_cameraPlottable = value->getInt16() != 0;
      } else if (is(u"LIVESECTIONID")) {
        if (const OdResBufPtr value = reader.takeIf(330))
          m_liveSectionId = value->getObjectId(db);
      } else if (is(u"SUNID")) {
        if (const OdResBufPtr value = reader.takeIf(360)) {
          m_sunId = value->getObjectId(db);
          // While a DWG is loading, the sun is announced to the filer controller, if there is one,
          // as a hard-owned reference. For other formats it has to be converted on the spot, since
          // the base class has already run.
          if (format == OdDb::kDwg && db) {
            // The loader takes over the sun as owned by the record.
            if (auto* controller = dynamic_cast<OdDbFilerController*>(
                    OdDbDatabaseImpl::getImpl(db)->m_pFilerController.get()))
              controller->addReference(m_sunId, OdDb::kHardOwnershipRef);
          } else {
            convertRestoredSun(m_sunId, format, version, auditInfo);
          }
        }
      } else if (is(u"UCS")) {
        try {
          // A second reader walks the block, so that after an error the outer one still stands at
          // the block's first item and can skip from there.
          Reader ucs(next);
          // All values go into locals first; a wrong or missing group throws before any field of
          // the record has changed.
          const bool saved = ucs.take(72)->getInt16() != 0;
          const OdGePoint3d origin = ucs.take(10)->getPoint3d();
          const OdGeVector3d xAxis = asVector(ucs.take(10));
          const OdGeVector3d yAxis = asVector(ucs.take(10));
          const double elevation = ucs.take(146)->getDouble();
          const OdResBufPtr base = ucs.takeIf(340);
          const OdInt16 type = ucs.take(79)->getInt16();
          m_ucsSaved = saved;
          m_origin = origin;
          m_xAxis = xAxis;
          m_yAxis = yAxis;
          m_elevation = elevation;
          // Without a 340 the record keeps the base UCS it had.
          if (!base.isNull())
            m_baseUcsId = base->getObjectId(db);
          m_orthographicType = type;
          // Only a fully read block moves the outer reader past it.
          reader = ucs;
        } catch (const OdError&) {
          // A damaged block is passed over up to the next marker.
          while (!reader.current().isNull() && reader.current()->groupCode() != 102)
            reader.take(reader.current()->groupCode());
        }
      } else if (is(u"VIEW")) {
        // The render mode goes through its setter, not straight into the member.
        if (const OdResBufPtr value = reader.takeIf(281))
          setRenderMode(static_cast<OdUInt8>(value->getInt8()));
      } else if (is(u"VISUALSTYLE")) {
        if (const OdResBufPtr value = reader.takeIf(340))
          m_visualStyleId = value->getObjectId(db);
      } else {
        // An unknown marker is kept; its values follow in the next passes as loose items.
        item->setNext(nullptr);
        rest.add(item);
      }
      // Continues behind whatever the block consumed; for an unknown marker this is simply the
      // next item.
      item = reader.current();
    }
    // When every item was recognised, rest is empty and the xrecord goes, along with the extension
    // dictionary if nothing else is in it.
    storeRest(object, xrecord, dictionary, rest.first());
  }
  // Runs with or without an xrecord, and after the fields are restored, so that it sees their
  // final values.
  OdViInfo::upgradeAfterLoad(object, format, version);
}

// --- viewports ---

void OdDbViewportTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                   OdDb::DwgVersion version) {
  OdDbAbstractViewTableRecordImpl::decomposeForSave(object, format, version);
  // Drawings from before AC1021 get the ambient colour that release expects.
  const OdDbDatabase* db = database();
  // This stands before the round-trip test because it does not depend on the format or on
  // SAVEROUNDTRIP. It applies to AC1021 exactly, not to later targets.
  if (version == OdDb::kAC1021 && db && db->originalFileVersion() < OdDb::kAC1021)
    m_ambientColor.setColorIndex(250);
  // Only targets from AC1010 to AC1014 get this block on the record itself; the table below stores
  // further viewport data in its own xrecord.
  if (!keepsRoundTrip(this, format) || version < OdDb::kAC1010 || version > OdDb::kAC1014)
    return;
  OdResBufChain chain;
  // The order is fixed by the load: 74, 71, three times 10, 146 and 79, directly followed by the
  // VIEW marker and 281. It differs from the UCS block of a view, which starts with 72.
  chain.addString(102, OdString(u"UCS")).add(OdResBuf::newRbInt16(74, m_ucsIconFlag4 ? 1 : 0));
  chain.add(OdResBuf::newRbInt16(71, m_ucsSaved ? 1 : 0));
  chain.add(OdResBuf::newRbPoint(10, m_origin))
      .add(OdResBuf::newRbVector3d(10, m_xAxis))
      .add(OdResBuf::newRbVector3d(10, m_yAxis));
  chain.add(OdResBuf::newRbDouble(146, m_elevation));
  chain.add(OdResBuf::newRbInt16(79, static_cast<OdInt16>(m_orthographicType)));
  chain.addString(102, OdString(u"VIEW"))
      .add(OdResBuf::newRbInt8(281, static_cast<OdInt8>(m_renderMode)));
  appendRoundTrip(object, chain);
}

void OdDbViewportTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                                 OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbAbstractViewTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDictionaryPtr dictionary;
  OdDbXrecordPtr xrecord = isResident() ? roundTripXrecord(object, dictionary) : OdDbXrecordPtr();
  if (!xrecord.isNull()) {
    OdDbDatabase* db = database();
    const OdResBufPtr chain = xrecord->getResBufChain(db);
    OdResBufPtr previous;
    OdResBufPtr marker = chain;
    // The search keeps the item before the marker, which is needed afterwards to cut the block out
    // of the chain.
    while (!marker.isNull() && !isMarker(marker, u"UCS")) {
      previous = marker;
      marker = marker->next();
    }
    // Without a UCS marker the xrecord stays exactly as it is.
    if (!marker.isNull()) {
      // Here the groups must match in sequence; a wrong one throws OdError_InvalidResBuf out of
      // the load instead of being passed over as in a view.
      Reader ucs(marker->next());
      m_ucsIconFlag4 = ucs.take(74)->getInt16() != 0;
      m_ucsSaved = ucs.take(71)->getInt16() != 0;
      m_origin = ucs.take(10)->getPoint3d();
      m_xAxis = asVector(ucs.take(10));
      m_yAxis = asVector(ucs.take(10));
      m_elevation = ucs.take(146)->getDouble();
      // The named UCS (340) and base UCS (341) are optional; without them the reader goes straight
      // on to 79.
      if (const OdResBufPtr named = ucs.takeIf(340))
        m_namedUcsId = named->getObjectId(db);
      if (const OdResBufPtr base = ucs.takeIf(341))
        m_baseUcsId = base->getObjectId(db);
      m_orthographicType = ucs.take(79)->getInt16();
      // The two blocks are read as one unit, so VIEW must come right after the UCS values.
      if (!isMarker(ucs.take(102), u"VIEW"))
        throw OdError_InvalidResBuf();
      setRenderMode(static_cast<OdUInt8>(ucs.take(281)->getInt8()));
      // Cuts the block out by linking its predecessor to its successor: A, UCS block, B becomes A,
      // B. With the block in front, the rest starts at B, and if nothing follows it is null and
      // the xrecord is erased.
      OdResBufPtr rest = chain;
      if (previous.isNull())
        rest = ucs.current();
      else
        previous->setNext(ucs.current());
      storeRest(object, xrecord, dictionary, rest);
    }
  }
  OdViInfo::upgradeAfterLoad(object, format, version);
}

// --- the viewport table: per rectangle ---

namespace {

// The key depends on the two corners alone, so viewports with the same rectangle share it, and it
// can be computed again after loading.
OdString keyOf(const OdDbViewportTableRecordImpl* impl) {
  return oddbViewportRoundTripKey(impl->m_lowerLeft, impl->m_upperRight);
}

// Checks the id only, without opening the object.
bool opens(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

// The items of a chain, to cut from.
std::vector<OdResBufPtr> itemsOf(OdResBufPtr item) {
  // The items stay linked to each other here; chainOf cuts the links once the selection is made.
  std::vector<OdResBufPtr> items;
  for (; !item.isNull(); item = item->next())
    items.push_back(item);
  return items;
}

OdResBufPtr chainOf(const std::vector<OdResBufPtr>& items) {
  OdResBufChain chain;
  for (const OdResBufPtr& item : items) {
    // The old link has to go first, or an item taken out of the list would come back through its
    // predecessor.
    item->setNext(nullptr);
    chain.add(item);
  }
  return chain.first();
}

} // namespace

void OdDbViewportTableImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                             OdDb::DwgVersion version) {
  OdDbSymbolTableImpl::decomposeForSave(object, format, version);
  const OdDbDatabase* db = database();
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  if (format != OdDb::kDwg && version > OdDb::kAC1009 && version < OdDb::kAC1014) {
    // An R13 DXF file has no place for a record's sun: it is left out, and said so.
    for (const OdSymbolTableItem& item : m_items) {
      const OdDbViewportTableRecordPtr record =
          OdDbViewportTableRecord::cast(item.m_id.openObjectOrNull(OdDb::kForRead));
      if (record.isNull())
        continue;
      const auto* impl =
          static_cast<const OdDbViewportTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
      // The sun is opened for write because it is erased; it goes into the report while it still
      // exists.
      if (const OdDbObjectPtr sun = impl->m_sunId.openObjectOrNull(OdDb::kForWrite)) {
        oddbNoteNotSaved(sun, OdDbNotSavedReport::kNoForm);
        sun->erase(true);
      }
    }
    return;
  }
  // The range runs from AC1014 to AC1018b, both included. The format is not tested, so DXF files
  // get the data as well.
  if (version < OdDb::kAC1014 || version > OdDb::kAC1018b || !host || !host->getSAVEROUNDTRIP())
    return;
  OdResBufChain chain;
  // Viewports with equal rectangles would produce the same markers, so only the first one in table
  // order is stored for each key.
  std::vector<OdString> seen;
  for (const OdSymbolTableItem& item : m_items) {
    if (item.m_id.isErased())
      continue;
    const OdDbViewportTableRecordPtr record =
        OdDbViewportTableRecord::cast(item.m_id.openObjectOrNull(OdDb::kForRead));
    if (record.isNull())
      continue;
    const auto* impl =
        static_cast<const OdDbViewportTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
    const OdString key = keyOf(impl);
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
      continue;
    seen.push_back(key);
    const auto marker = [&](const OdChar* name) {
      // Each marker is the rectangle key followed by the field name, which is how the load finds
      // the right record.
      chain.add(OdResBuf::newRbFromOdString(102, key + OdString(name)));
    };
    // A style chosen after loading is chosen again when the file is read.
    if (opens(impl->m_visualStyleId) && !impl->m_visualStyleChosen) {
      marker(u"VISUALSTYLE");
      chain.add(OdResBuf::newRbObjectId(340, impl->m_visualStyleId));
      marker(u"GRIDDISPLAY");
      chain.add(OdResBuf::newRbInt16(70, impl->m_gridDisplay));
      marker(u"GRIDMAJOR");
      chain.add(OdResBuf::newRbInt16(70, impl->m_gridMajor));
      marker(u"DEFAULTLIGHTING");
      chain.add(OdResBuf::newRbInt8(280, impl->m_defaultLightingOn ? 1 : 0));
      marker(u"DEFAULTLIGHTINGTYPE");
      chain.add(OdResBuf::newRbInt16(70, impl->m_defaultLightingType));
      marker(u"BRIGHTNESS");
      chain.add(OdResBuf::newRbDouble(141, impl->m_brightness));
      marker(u"CONTRAST");
      chain.add(OdResBuf::newRbDouble(142, impl->m_contrast));
    }
    // The sun is stored independently of the style, and opened for write because its owner
    // changes.
    if (const OdDbObjectPtr sun = impl->m_sunId.openObjectOrNull(OdDb::kForWrite)) {
      marker(u"SUNID");
      chain.add(OdResBuf::newRbObjectId(360, impl->m_sunId));
      // An older release keeps the sun as an object of the xrecord.
      sun->setOwnerId(object->openOrCreateExtensionXrecord(kRoundTrip)->objectId());
    }
  }
  // If no viewport had anything to store, the chain is empty and nothing is appended.
  appendRoundTrip(object, chain);
}

void OdDbViewportTableImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbSymbolTableImpl::composeForLoad(object, format, version, auditInfo);
  // The base class has run by now; only a database-resident table goes on to look for an xrecord.
  if (!isResident())
    return;
  OdDbDictionaryPtr dictionary;
  OdDbXrecordPtr xrecord = roundTripXrecord(object, dictionary);
  if (xrecord.isNull())
    return;
  OdDbDatabase* db = database();
  // A vector makes it easy to search the items repeatedly and take out pairs from any position.
  std::vector<OdResBufPtr> items = itemsOf(xrecord->getResBufChain(db));
  enum class Slot {
    kVisualStyle,
    kGridDisplay,
    kGridMajor,
    kLighting,
    kLightingType,
    kBrightness,
    kContrast,
    kSun
  };
  // Ties a marker name to the group code its value must have and to the field it fills. Names,
  // codes and the save above have to be changed together.
  struct Field {
    const OdChar* name;
    int code;
    Slot slot;
  };
  // clang-format off
  static constexpr Field kFields[] = {
      {u"VISUALSTYLE", 340, Slot::kVisualStyle},
      {u"GRIDDISPLAY", 70, Slot::kGridDisplay},
      {u"GRIDMAJOR", 70, Slot::kGridMajor},
      {u"DEFAULTLIGHTING", 280, Slot::kLighting},
      {u"DEFAULTLIGHTINGTYPE", 70, Slot::kLightingType},
      {u"BRIGHTNESS", 141, Slot::kBrightness},
      {u"CONTRAST", 142, Slot::kContrast},
      {u"SUNID", 360, Slot::kSun},
  };
  // clang-format on
  for (const OdSymbolTableItem& entry : m_items) {
    if (entry.m_id.isErased())
      continue;
    const OdDbViewportTableRecordPtr record =
        OdDbViewportTableRecord::cast(entry.m_id.openObjectOrNull(OdDb::kForWrite));
    if (record.isNull())
      continue;
    auto* impl = static_cast<OdDbViewportTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
    const OdString key = keyOf(impl);
    // Every field is searched for separately, so the order of the blocks in the xrecord does not
    // matter and missing ones leave the field unchanged.
    for (const Field& field : kFields) {
      const OdString marker = key + OdString(field.name);
      // Testing index + 1 guarantees that a value follows the marker, and also holds for an empty
      // list, where size() - 1 would wrap around.
      for (std::size_t index = 0; index + 1 < items.size(); ++index) {
        if (items[index]->groupCode() != 102 || items[index]->getString() != marker)
          continue;
        const OdResBufPtr value = items[index + 1];
        // With an unexpected group code, marker and value both stay in the list and go back into
        // the xrecord.
        if (value->groupCode() != field.code)
          break;
        switch (field.slot) {
        case Slot::kVisualStyle:
          impl->m_visualStyleId = value->getObjectId(db);
          // Clearing the mark lets a later save to an older release store the style again.
          impl->m_visualStyleChosen = false;
          break;
        case Slot::kGridDisplay:
          impl->m_gridDisplay = value->getInt16();
          break;
        case Slot::kGridMajor:
          impl->m_gridMajor = value->getInt16();
          break;
        case Slot::kLighting:
          impl->m_defaultLightingOn = value->getInt8() != 0;
          break;
        case Slot::kLightingType:
          // Stored as a 16-bit integer but held in 8 bits, hence the cast.
          impl->m_defaultLightingType = static_cast<OdUInt8>(value->getInt16());
          break;
        case Slot::kBrightness:
          impl->m_brightness = value->getDouble();
          break;
        case Slot::kContrast:
          impl->m_contrast = value->getDouble();
          break;
        case Slot::kSun:
          impl->m_sunId = value->getObjectId(db);
          // Undoes the change of owner made on saving, so the sun belongs to its viewport record
          // again.
          if (const OdDbObjectPtr sun = impl->m_sunId.openObjectOrNull(OdDb::kForWrite))
            sun->setOwnerId(record->objectId());
          if (format != OdDb::kDwg)
            convertRestoredSun(impl->m_sunId, format, version, auditInfo);
          break;
        }
        // Marker and value leave together, so a later record with the same rectangle cannot take
        // them again and they are not stored back. The search must end here because the positions
        // have shifted.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index),
                    items.begin() + static_cast<std::ptrdiff_t>(index) + 2);
        break;
      }
    }
  }
  // The table's dictionary may have been there, empty, before a save put the record in it.
  storeRest(object, xrecord, dictionary, chainOf(items), /*keepDictionary=*/true);
}
