// lumdex-dwgconvert IN OUT --release R [--binary] [--verify] [--recover] [--strict]: reads a DWG or
// DXF drawing and saves it as a DWG file of release R (R12, R13, R14, 2000, 2004, 2007, 2010,
// 2013), or as DXF when OUT ends in ".dxf" (binary DXF with --binary), with the drawing's preview;
// prints the release written and the number of objects the written file holds. The file is
// written beside OUT and renamed to it once complete. Warnings (among them the entities the
// format written has no form for) go to standard error. --recover reads IN in recover mode and
// prints the recover's and the audit's lines on standard error. --verify reads OUT back and fails
// unless it holds every object of IN that the release keeps (those not read back are listed);
// what a read drops by design is not asked for (anonymous blocks nothing names, round-trip
// records it applies, the histories of later solids before 2010, a material's xrecords held as
// proxies that it takes in once they are written as xrecords) nor what the save reported as left
// out; per-scale data that a release before 2010 keeps as a scale layer counts as read back when
// the read makes it again.
// --strict reads a DWG OUT back in the readers' strict mode: a section or record that a reader
// of the release would flag fails the conversion.
// As the viewer, the tool reads and writes dynamic blocks with "TD_DynBlocks" loaded and solids
// with the modeler module ("ModelerGeometry") at hand.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "fileio/dwg/OdDwgAnonymousBlocks.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Release {
  const char* name;
  OdDb::DwgVersion version;
};
constexpr Release kReleases[] = {
    {"R12", OdDb::kAC1009},  {"R13", OdDb::kAC1012},   {"R14", OdDb::kAC1014},
    {"2000", OdDb::kAC1015}, {"2004", OdDb::kAC1018b}, {"2007", OdDb::kAC1021},
    {"2010", OdDb::kAC1024}, {"2013", OdDb::kAC1027},
};

// The release of the name: OdError 42 for a name the tool does not write.
OdDb::DwgVersion releaseOf(const char* name) {
  for (const Release& release : kReleases) {
    if (std::strcmp(release.name, name) == 0)
      return release.version;
  }
  throw OdError(eInvalidFileVersion);
}

// The host without a progress meter: the tool prints its results only, and the warnings on
// standard error. It remembers the classes a save reported as left out.
class ConvertHost : public ExHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override {
    const std::string line = text.ansiChars();
    std::fprintf(stderr, "warning: %s\n", line.c_str());
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos && line.find("entities not saved", colon) != std::string::npos)
      m_notSaved.insert(line.substr(0, colon));
    // One entity left out: "Class(HANDLE): not saved: ...".
    const std::size_t open = line.find('(');
    if (colon != std::string::npos && line.compare(colon, 12, ": not saved:") == 0 &&
        open < colon && line[colon - 1] == ')')
      m_notSavedHandles.insert(std::strtoull(line.c_str() + open + 1, nullptr, 16));
  }
  std::set<std::string> m_notSaved;
  std::set<OdUInt64> m_notSavedHandles;
};

// The recover's and the audit's lines, on standard error.
class PrintedAuditInfo : public OdDbAuditInfo {
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    std::fprintf(stderr, "recover: %s | %s | %s | %s\n", name.ansiChars(), value.ansiChars(),
                 validation.ansiChars(), defaultValue.ansiChars());
  }
  void printInfo(const OdString& text) override {
    std::fprintf(stderr, "recover: %s\n", text.ansiChars());
  }
};

bool endsWithDxf(const std::string& path) {
  if (path.size() < 4)
    return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail)
    c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".dxf";
}

struct Options {
  const char* input = nullptr;
  const char* output = nullptr;
  const char* release = nullptr;
  bool binary = false;
  bool verify = false;
  bool recover = false;
  bool strict = false;
};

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

// What a written file is compared by.
struct Kept {
  bool withVxTable = true;        // the viewport-entity table with its records (R13 to 2000 DWG)
  bool entitiesOnly = false;      // R12 files keep the handles of their entities only
  bool annotationScale = true;    // the CANNOSCALE variable (2007 and later)
  bool polysolidVariables = true; // PSOLWIDTH and PSOLHEIGHT as variables (2004 and later)
  bool emptyExtensionDictionaries = true; // R13 and R14 reading erases a block record's
  bool unnamedAnonymousBlocks = true;     // a DWG read (R13 and later) erases those nothing names
  bool headerVariables2007 = true; // a DWG read before 2007 applies the dictionary and erases it
  bool laterSolidHistories = true; // saves before 2010 drop the histories of later releases
  // Releases before 2004 drop an empty table, detail view or section view style dictionary with
  // the variable naming its current style.
  bool emptyNewStyleDictionaries = true;
  // R13 to 2000 saves make the drawing properties' xrecord anew from the summary information.
  bool drawingPropertiesRecord = true;
};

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

// The objects of the drawing that are not erased: class name and owner by handle. Those a save
// does not keep are left out: objects whose owner is gone or, for a dictionary, no longer lists
// them, the viewport-entity table with its records where the file has none (2004 and later,
// and DXF files), the annotation scale's variable before 2007, empty extension dictionaries at
// R13 and R14, the histories of later solids before 2010, and all but the entities for R12 files.
std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database, const Kept& kept) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return objects;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || !reachable(object.get()))
      continue;
    // R12 files keep the handles of entities, not of the blocks' begin and end.
    if (kept.entitiesOnly && (!OdDbEntity::cast(object) || !OdDbBlockBegin::cast(object).isNull() ||
                              !OdDbBlockEnd::cast(object).isNull()))
      continue;
    // A sequence end left by a polyline the read made lightweight (it has none).
    if (!OdDbSequenceEnd::cast(object).isNull() &&
        !OdDbPolyline::cast(object->ownerId().openObjectOrNull()).isNull())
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

OdDbDatabasePtr readFile(OdDbHostAppServices& host, const char* path, bool recover = false,
                         bool strict = false) {
  const OdSmartPtr<OdRdFileBuf> in = OdRdFileBuf::createObject();
  in->open(OdString(OdAnsiString(path)), OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  const OdDbDatabasePtr database = host.createDatabase(false);
  oddwgSetStrictRead(database, strict);
  // The preview images are kept for the save.
  OdDbDatabaseImpl::getImpl(database)->m_flags |= OdDbDatabaseImpl::kReadPreview;
  if (recover) {
    PrintedAuditInfo audit;
    audit.setFixMode(true);
    database->readStream(in.get(), false, &audit);
  } else {
    database->readStream(in.get(), false);
  }
  return database;
}

OdUInt32 objectCount(OdDbDatabase* database) {
  OdDwgInfo info;
  oddbCountObjectsPerClass(database, info);
  // Records a load consumed (folded into others, some only when the load finishes) are still
  // records of the file.
  OdUInt32 objects = info.consumedObjects + info.lostObjects;
  for (const auto& [name, count] : info.objectsPerClass)
    objects += count;
  return objects;
}

// Writes the drawing to a new file beside the path and renames it to the path once complete; a
// failed write leaves no file.
void writeFile(OdDbDatabase* database, const std::string& path, OdDb::SaveType type,
               OdDb::DwgVersion release) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0)
    throw OdError(eFileAccessError);
  ::close(descriptor);
  try {
    const OdSmartPtr<OdWrFileBuf> out = OdWrFileBuf::createObject();
    out->open(OdString(OdAnsiString(temporary.c_str())), OdFile::kDenyNo, OdFile::kWrite,
              OdFile::kCreateAlways);
    database->writeDrawing(out.get(), type, release, /*saveThumbnail=*/true);
    out->close();
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  // The permissions of a new file (a temporary file is the owner's only).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary.c_str(), 0666 & ~mask);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw OdError(eFileAccessError);
  }
}

// The modules linked into the tool.
const OdRxStaticModuleEntry kModules[] = {{u"ModelerGeometry", &odrxCreateModelerGeometryModule},
                                          {u"TD_DynBlocks", &odrxCreateDynBlocksModule},
                                          {nullptr, nullptr}};

int run(const Options& options) {
  odrxSetStaticModuleTable(kModules);
  OdStaticRxObject<ExSystemServices> services;
  oddbStartDxfFileIoEngine(&services);
  odrxGetDynamicLinker()->loadModule(OdString(u"TD_DynBlocks"), true);
  int status = 0;
  {
    OdStaticRxObject<ConvertHost> host;
    try {
      const OdDb::DwgVersion release = releaseOf(options.release);
      const bool dxf = endsWithDxf(options.output);
      if (options.binary && !dxf)
        throw OdError(eInvalidInput);
      const OdDbDatabasePtr database = readFile(host, options.input, options.recover);
      Kept kept;
      kept.withVxTable = !dxf && release <= OdDb::kAC1015;
      kept.entitiesOnly = release <= OdDb::kAC1009;
      kept.annotationScale = release >= OdDb::kAC1021;
      kept.polysolidVariables = release > OdDb::kAC1015;
      kept.emptyExtensionDictionaries = release > OdDb::kAC1014;
      kept.unnamedAnonymousBlocks = dxf || release <= OdDb::kAC1009;
      kept.headerVariables2007 = dxf || release >= OdDb::kAC1021;
      kept.laterSolidHistories = release >= OdDb::kAC1024;
      kept.emptyNewStyleDictionaries = release >= OdDb::kAC1018b;
      kept.drawingPropertiesRecord = dxf || release < OdDb::kAC1012 || release > OdDb::kAC1015;
      // The marks a DWG read sets on the anonymous blocks that entities name.
      if (!kept.unnamedAnonymousBlocks)
        oddbKeepNamedAnonymousBlocks(database.get());
      const std::map<OdUInt64, std::string> before = objectsOf(database.get(), kept);
      const std::set<OdUInt64> takenIn = materialXrecordProxies(database.get());
      const OdDb::SaveType type = !dxf ? OdDb::kDwg : (options.binary ? OdDb::kDxb : OdDb::kDxf);
      writeFile(database.get(), options.output, type, release);
      const OdDbDatabasePtr written = readFile(host, options.output, false, options.strict && !dxf);
      std::printf("release: %s\n", oddbDwgReleaseName(release).chars());
      std::printf("objects: %u\n", objectCount(written.get()));
      if (options.verify) {
        const std::map<OdUInt64, std::string> after = objectsOf(written.get(), kept);
        const std::set<OdUInt64> consumed = consumedByTheRead(written.get());
        std::printf("objects read back: %zu of %zu\n", after.size(), before.size());
        // Before 2010 a save puts an annotative entity on the layer of its scale and drops its
        // per-scale data, which a load makes again from that layer under new handles: such data
        // is read back when its dictionary holds data of the same class again.
        // Likewise a save before 2007 writes the variables of the header's variable dictionary
        // anew.
        std::multiset<std::string> remade;
        for (const auto& [handle, name] : after) {
          if (before.count(handle))
            continue;
          if ((release < OdDb::kAC1024 && isContextData(name)) ||
              (release < OdDb::kAC1021 && name.rfind("AcDbDictionaryVar ", 0) == 0))
            remade.insert(name);
        }
        for (const auto& [handle, name] : before) {
          // Entities the save reported as left out are not lost unseen.
          if (after.count(handle) || host.m_notSaved.count(name.substr(0, name.find(' '))) ||
              host.m_notSavedHandles.count(handle) || takenIn.count(handle) ||
              consumed.count(handle))
            continue;
          // An R12 read makes a simple 2D polyline lightweight: its vertices and sequence end
          // are in its vertex list.
          if (isVertexOfLightweight(name, after))
            continue;
          if (const auto found = remade.find(name); found != remade.end()) {
            remade.erase(found);
            continue;
          }
          std::fprintf(stderr, "not read back: %llX %s\n", static_cast<unsigned long long>(handle),
                       name.c_str());
          status = 1;
        }
      }
    } catch (const OdError& error) {
      std::fprintf(stderr, "error %d: %s\n", static_cast<int>(error.code()),
                   error.description().ansiChars());
      status = 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "error: %s\n", error.what());
      status = 1;
    } catch (...) {
      std::fprintf(stderr, "error: unknown failure\n");
      status = 1;
    }
  }
  // Nothing is written after the stop.
  oddbEndToolProcess(status, &oddbStopDxfFileIoEngine);
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  bool usable = true;
  for (int i = 1; i < argc && usable; ++i) {
    if (std::strcmp(argv[i], "--release") == 0 && i + 1 < argc)
      options.release = argv[++i];
    else if (std::strcmp(argv[i], "--binary") == 0)
      options.binary = true;
    else if (std::strcmp(argv[i], "--verify") == 0)
      options.verify = true;
    else if (std::strcmp(argv[i], "--recover") == 0)
      options.recover = true;
    else if (std::strcmp(argv[i], "--strict") == 0)
      options.strict = true;
    else if (!options.input)
      options.input = argv[i];
    else if (!options.output)
      options.output = argv[i];
    else
      usable = false;
  }
  if (!usable || !options.input || !options.output || !options.release) {
    std::fprintf(stderr, "usage: lumdex-dwgconvert IN OUT --release "
                         "R12|R13|R14|2000|2004|2007|2010|2013 [--binary] [--verify] "
                         "[--recover] [--strict]\n");
    return 2;
  }
  return run(options);
}
