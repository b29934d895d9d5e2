#include "fileio/dwg/tools/OdDwgSaveCheck.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "fileio/dwg/OdDwgAnonymousBlocks.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>

namespace {

// Whether the object's owners lead to the database: none is gone, and none is a dictionary that
// no longer lists what it owns. An object without owner counts only as one of the database's
// roots (a sequence end left by a converted polyline does not).
bool reachable(OdDbObject* object) {
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256; ++depth) {
    // An object a damaged file left outside any database leads nowhere.
    OdDbDatabase* database = current->database();
    if (!database)
      return false;
    const OdDbObjectId ownerId = current->ownerId();
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    if (owner.isNull()) {
      if (ownerId == database->objectId())
        return true;
      return ownerId.isNull() &&
             OdDbDatabaseImpl::getImpl(database)->isRootObject(current->objectId());
    }
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner);
    if (!dictionary.isNull() && !dictionary->hasEntryWithId(current->objectId()))
      return false;
    current = owner;
  }
  return false;
}

// Whether the drawing let the object go: an owner of it, or of an owner, is erased (what it owns
// goes with it; also what one the read took in owned), or is a dictionary that no longer lists
// what it owns, or its owners end in none (neither the database nor one of its roots holds it).
// An object whose owner is gone (a damaged read lost it) is still the drawing's.
bool letGo(OdDbObject* object) {
  // What an object the read took in on purpose owned went with it.
  if (object->database() &&
      oddbNotSavedReport(object->database()).goesWithTakenIn(object->objectId()))
    return true;
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256 && !current.isNull(); ++depth) {
    OdDbDatabase* database = current->database();
    const OdDbObjectId ownerId = current->ownerId();
    if (ownerId.isNull())
      return !database || !OdDbDatabaseImpl::getImpl(database)->isRootObject(current->objectId());
    if (ownerId == database->objectId())
      return false;
    if (ownerId.isErased() &&
        !ownerId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true).isNull())
      return true;
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner);
    if (!dictionary.isNull() && !dictionary->hasEntryWithId(current->objectId()))
      return true;
    current = owner;
  }
  return false;
}

// Whether the object is an anonymous block record that no hard pointer reaches and no entity
// names, or lies in one.
bool inUnnamedAnonymousBlock(OdDbObject* object) {
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256 && !current.isNull(); ++depth) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(current);
    if (!block.isNull()) {
      const OdDbStub* stub = block->objectId().stub();
      return block->isAnonymous() && stub && !stub->hasFlag(OdDbStub::kHardPointerTarget);
    }
    current = current->ownerId().openObjectOrNull();
  }
  return false;
}

// Whether the object is the named-objects dictionary's entry of the name or lies in it.
bool inNamedObject(OdDbObject* object, const OdChar* name) {
  if (!object->database())
    return false;
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(object->database()->getNamedObjectsDictionaryId().openObjectOrNull());
  const OdDbObjectId entry = named.isNull() ? OdDbObjectId() : named->getEntryId(OdString(name));
  if (entry.isNull())
    return false;
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256 && !current.isNull(); ++depth) {
    if (current->objectId() == entry)
      return true;
    current = current->ownerId().openObjectOrNull();
  }
  return false;
}

// Whether the object is the history object of a 3D solid, or lies in one, recorded from a file of
// a later release than 2007: a save to a release before 2010 drops the solid's link to it.
bool inLaterSolidHistory(OdDbObject* object) {
  OdDbObjectPtr current = object;
  for (int depth = 0; depth < 256 && !current.isNull(); ++depth) {
    const OdDbObjectPtr owner = current->ownerId().openObjectOrNull();
    const OdDb3dSolidPtr solid = OdDb3dSolid::cast(owner);
    if (!solid.isNull()) {
      const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(current.get());
      return static_cast<OdDb3dSolidImpl*>(OdDbModelerGeometryImpl::getImpl(solid.get()))
                     ->m_historyId == current->objectId() &&
             impl->isProxy() && (impl->proxyDataVersion() & 0xFFFF) > OdDb::kAC1021;
    }
    current = owner;
  }
  return false;
}

// Whether the object is an empty dictionary that is its owner's extension dictionary.
bool isEmptyExtensionDictionary(OdDbObject* object) {
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object);
  if (dictionary.isNull() || dictionary->numEntries() != 0)
    return false;
  const OdDbObjectPtr owner = object->ownerId().openObjectOrNull();
  return !owner.isNull() && owner->extensionDictionary() == object->objectId();
}

// The style dictionaries of 2004 and later by their key, with the variable that names the current
// style.
constexpr const OdChar* kNewStyleDictionaries[][2] = {
    {u"ACAD_TABLESTYLE", u"CTABLESTYLE"},
    {u"ACAD_DETAILVIEWSTYLE", u"CVIEWDETAILSTYLE"},
    {u"ACAD_SECTIONVIEWSTYLE", u"CVIEWSECTIONSTYLE"}};

// Whether the named-objects dictionary holds no entry of the key or an empty dictionary there.
bool emptyNamedDictionary(OdDbDatabase* database, const OdChar* key) {
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
  const OdDbDictionaryPtr styles = OdDbDictionary::cast(
      named.isNull() ? OdDbObjectPtr() : named->getEntryId(OdString(key)).openObjectOrNull());
  return styles.isNull() || styles->numEntries() == 0;
}

// Whether the object is the named-objects dictionary's entry of the key.
bool isNamedEntry(OdDbObject* object, const OdChar* key) {
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(object->database()->getNamedObjectsDictionaryId().openObjectOrNull());
  return !named.isNull() && named->getEntryId(OdString(key)) == object->objectId();
}

// Whether the object is the variable of the name in its owner dictionary.
bool isVariableNamed(OdDbObject* object, const OdChar* name) {
  if (object->getRxClass()->name() != OdString(u"AcDbDictionaryVar"))
    return false;
  const OdDbDictionaryPtr owner = OdDbDictionary::cast(object->ownerId().openObjectOrNull());
  return !owner.isNull() && owner->nameOfEntry(object->objectId()) == OdString(name);
}

// Whether the id is that of a block reference without attributes.
bool withoutAttributes(const OdDbObjectId& id) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrNull());
  if (reference.isNull())
    return false;
  const OdDbObjectIteratorPtr attributes = reference->attributeIterator();
  return attributes.isNull() || attributes->done();
}

// The objects of the drawing that are not erased: class name and owner by handle. Those a save
// does not keep by design are left out: objects a dictionary no longer lists, the
// viewport-entity table with its records where the file has none (2004 and later, and DXF
// files), the annotation scale's variable before 2007, empty extension dictionaries at R13 and
// R14, the histories of later solids before 2010, and all but the entities for R12 files. Of a
// drawing read back (`readBack`) only the objects whose owners lead to the database count.
std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database, const OdDwgSaveCheck::Kept& kept,
                                          bool readBack) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return objects;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || !object->database() ||
        (readBack ? !reachable(object.get()) : letGo(object.get())))
      continue;
    // R12 files keep the handles of entities, not of the blocks' begin and end.
    if (kept.entitiesOnly && (!OdDbEntity::cast(object) || !OdDbBlockBegin::cast(object).isNull() ||
                              !OdDbBlockEnd::cast(object).isNull()))
      continue;
    // A sequence end left by a polyline the read made lightweight (it has none, or no owner), or
    // by a block reference whose attributes were all lost: a save writes none.
    if (!OdDbSequenceEnd::cast(object).isNull() &&
        (object->ownerId().isNull() ||
         !OdDbPolyline::cast(object->ownerId().openObjectOrNull()).isNull() ||
         withoutAttributes(object->ownerId())))
      continue;
    if (!kept.annotationScale && isVariableNamed(object.get(), u"CANNOSCALE"))
      continue;
    // A read of a file before 2004 takes these variables into the header.
    if (!kept.polysolidVariables && (isVariableNamed(object.get(), u"PSOLWIDTH") ||
                                     isVariableNamed(object.get(), u"PSOLHEIGHT")))
      continue;
    if (!kept.emptyExtensionDictionaries && isEmptyExtensionDictionary(object.get()))
      continue;
    if (!kept.unnamedAnonymousBlocks && inUnnamedAnonymousBlock(object.get()))
      continue;
    if (!kept.headerVariables2007 && inNamedObject(object.get(), u"ACAD_2007HEADERVARS_RT"))
      continue;
    if (!kept.laterSolidHistories && inLaterSolidHistory(object.get()))
      continue;
    if (!kept.emptyNewStyleDictionaries) {
      bool dropped = false;
      for (const auto& [key, variable] : kNewStyleDictionaries) {
        dropped |= emptyNamedDictionary(database, key) &&
                   (isNamedEntry(object.get(), key) || isVariableNamed(object.get(), variable));
      }
      if (dropped)
        continue;
    }
    if (!kept.drawingPropertiesRecord && isNamedEntry(object.get(), u"DWGPROPS"))
      continue;
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    const std::string name = (original ? original : object->getRxClass())->name().ansiChars();
    if (!kept.withVxTable && (name == "AcDbVXTable" || name == "AcDbVXTableRecord"))
      continue;
    // Not every file keeps the font table (nor a save asks for it).
    if (name == "AcDbFontTable" || name == "AcDbFontTableRecord")
      continue;
    const OdDbObjectPtr owner = object->ownerId().openObjectOrNull();
    objects[OdUInt64(id.getHandle())] =
        name + " of " + object->ownerId().getHandle().toHexString().ansiChars() + " " +
        (owner.isNull() ? "-" : owner->getRxClass()->name().ansiChars());
  }
  return objects;
}

// Whether the description (see objectsOf) is that of a 2D polyline's vertex or sequence end whose
// polyline was read back as a lightweight polyline.
bool isVertexOfLightweight(const std::string& description,
                           const std::map<OdUInt64, std::string>& after) {
  const std::string name = description.substr(0, description.find(' '));
  if (name != "AcDb2dVertex" && name != "AcDbSequenceEnd")
    return false;
  const std::size_t of = description.find(" of ");
  const std::size_t end = of == std::string::npos ? of : description.find(' ', of + 4);
  if (end == std::string::npos ||
      description.compare(end + 1, std::string::npos, "AcDb2dPolyline") != 0)
    return false;
  const auto owner = after.find(std::stoull(description.substr(of + 4, end - of - 4), nullptr, 16));
  return owner != after.end() && owner->second.rfind("AcDbPolyline ", 0) == 0;
}

// Proxies of xrecords in the extension dictionary of a material (an R14 DXF file holds a
// material's advanced values so): a save may write them as xrecords, which the material takes in
// when the written file is read.
std::set<OdUInt64> materialXrecordProxies(OdDbDatabase* database) {
  std::set<OdUInt64> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return found;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    const OdRxClass* original =
        object.isNull() ? nullptr : OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    if (!original || original->name() != OdString(u"AcDbXrecord"))
      continue;
    const OdDbObjectPtr dictionary = object->ownerId().openObjectOrNull();
    const OdDbObjectPtr owner =
        dictionary.isNull() ? OdDbObjectPtr() : dictionary->ownerId().openObjectOrNull();
    if (!owner.isNull() && owner->getRxClass()->name() == OdString(u"AcDbMaterial") &&
        owner->extensionDictionary() == dictionary->objectId())
      found.insert(OdUInt64(object->objectId().getHandle()));
  }
  return found;
}

// Handles a read took in and erased (round-trip data folded into its owner): read back, though
// no object stands under them.
std::set<OdUInt64> consumedByTheRead(OdDbDatabase* database) {
  std::set<OdUInt64> found;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      if (it.stub()->hasFlag(OdDbStub::kErased))
        found.insert(OdUInt64(OdDbObjectId(it.stub()).getHandle()));
    }
  }
  return found;
}

// Whether the description (see objectsOf) is that of an annotative entity's per-scale data.
bool isContextData(const std::string& description) {
  const std::string name = description.substr(0, description.find(' '));
  const std::string suffix = "ObjectContextData";
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string described(OdUInt64 handle, const std::string& name) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX ", static_cast<unsigned long long>(handle));
  return text + name;
}

} // namespace

OdDwgSaveCheck::OdDwgSaveCheck(OdDbDatabase* source, OdDb::DwgVersion release, bool dxf)
    : m_release(release) {
  m_kept.withVxTable = !dxf && release <= OdDb::kAC1015;
  m_kept.entitiesOnly = release <= OdDb::kAC1009;
  m_kept.annotationScale = release >= OdDb::kAC1021;
  m_kept.polysolidVariables = release > OdDb::kAC1015;
  m_kept.emptyExtensionDictionaries = release > OdDb::kAC1014;
  m_kept.unnamedAnonymousBlocks = dxf || release <= OdDb::kAC1009;
  m_kept.headerVariables2007 = dxf || release >= OdDb::kAC1021;
  m_kept.laterSolidHistories = release >= OdDb::kAC1024;
  m_kept.emptyNewStyleDictionaries = release >= OdDb::kAC1018b;
  m_kept.drawingPropertiesRecord = dxf || release < OdDb::kAC1012 || release > OdDb::kAC1015;
  // The marks a DWG read sets on the anonymous blocks that entities name.
  if (!m_kept.unnamedAnonymousBlocks)
    oddbKeepNamedAnonymousBlocks(source);
  m_before = objectsOf(source, m_kept, false);
  m_takenIn = materialXrecordProxies(source);
}

std::size_t OdDwgSaveCheck::notSavedCount(OdDbDatabase* source) const {
  std::size_t count = 0;
  for (const OdDbNotSavedReport::Entry& entry : oddbNotSavedReport(source).entries())
    count += m_before.count(entry.handle);
  return count;
}

OdDwgSaveCheck::Result OdDwgSaveCheck::compare(OdDbDatabase* source, OdDbDatabase* written) const {
  // The source's objects the save named as left out.
  std::set<OdUInt64> named;
  for (const OdDbNotSavedReport::Entry& entry : oddbNotSavedReport(source).entries()) {
    if (m_before.count(entry.handle))
      named.insert(entry.handle);
  }
  const std::map<OdUInt64, std::string> after = objectsOf(written, m_kept, true);
  const std::set<OdUInt64> consumed = consumedByTheRead(written);
  Result result;
  result.objects = m_before.size();
  // Before 2010 a save puts an annotative entity on the layer of its scale and drops its
  // per-scale data, which a load makes again from that layer under new handles: such data is
  // read back when its dictionary holds data of the same class again. Likewise a save before
  // 2007 writes the variables of the header's variable dictionary anew.
  std::multiset<std::string> remade;
  for (const auto& [handle, name] : after) {
    if (m_before.count(handle))
      continue;
    if ((m_release < OdDb::kAC1024 && isContextData(name)) ||
        (m_release < OdDb::kAC1021 && name.rfind("AcDbDictionaryVar ", 0) == 0))
      remade.insert(name);
  }
  for (const auto& [handle, name] : m_before) {
    const bool isNamed = named.count(handle) != 0;
    // A handle the read erased was taken in by it, unless the save named the object (a reader
    // erases an anonymous block that only objects left out named).
    bool present =
        after.count(handle) || m_takenIn.count(handle) || (consumed.count(handle) && !isNamed);
    // An R12 read makes a simple 2D polyline lightweight: its vertices and sequence end are in
    // its vertex list.
    if (!present && isVertexOfLightweight(name, after))
      present = true;
    if (!present) {
      if (const auto found = remade.find(name); found != remade.end()) {
        remade.erase(found);
        present = true;
      }
    }
    if (present && isNamed)
      result.namedButReadBack.push_back(described(handle, name));
    if (present) {
      ++result.readBack;
      continue;
    }
    ++result.missing;
    if (!isNamed)
      result.notReadBack.push_back(described(handle, name));
  }
  return result;
}
