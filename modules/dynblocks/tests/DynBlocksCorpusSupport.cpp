/*
 * Gives tests on sample drawings what they need to prepare input files, load the modules, and
 * inspect the result. A fixture starts the render engine and installs an extended module table for
 * the suite, after which drawings can be read, written and searched. Some helpers collect objects,
 * graphs and references from a whole database; others start from one reference id and go through
 * its dynamic properties to a value, or through its block to entity extents. The lookups reopen
 * the reference by id on each call, so they see changes made between calls.
 */
#include "DynBlocksCorpusSupport.h"

#include "modules/dynblocks/module/ExDynamicBlocksModule.h"
#include "modules/dynblocks/module/TD_DynBlocksModule.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace dynblocks_corpus {

std::string narrow(const OdString& text) {
  return text.ansiChars();
}

std::string corpus(const std::string& file) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + file;
}

// Binary mode keeps line endings and other bytes as they are. A file that cannot be opened yields
// an empty string, not an error.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes a copy of a text drawing whose version label reads AC1027 in place of AC1032, and returns
// its path. The label alone changes; the content keeps its form. If the label is missing, the
// expectations fail but an unchanged copy is still written.
std::string relabelled(const std::string& file) {
  std::string text = readBytes(corpus("acadsharp/dynamic-blocks/" + file));
  const std::size_t variable = text.find("$ACADVER");
  // The search starts at the header variable, so an earlier occurrence of the same text stays
  // untouched. If the variable was not found, this search finds nothing either.
  const std::size_t release = text.find("AC1032", variable);
  EXPECT_NE(variable, std::string::npos);
  EXPECT_NE(release, std::string::npos);
  if (release != std::string::npos)
    text.replace(release, 6, "AC1027");
  const std::string path = ::testing::TempDir() + "dynblocks-" + file;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Builds a path without creating a file. "/a/x.dxf" with ".out" gives "dynblocks-x.dxf.out" in the
// temporary directory, and a name that already has the prefix does not get it twice.
std::string scratchCopy(const std::string& source, const std::string& suffix) {
  const std::size_t slash = source.find_last_of('/');
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  return ::testing::TempDir() + (name.rfind("dynblocks-", 0) == 0 ? "" : "dynblocks-") + name +
         suffix;
}

std::string classOf(const OdDbObject* object) {
  // A proxy stands in for an object whose class is not loaded, so its own class would say little.
  // The original class name is reported with a "proxy:" mark.
  if (const OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass())
    return "proxy:" + narrow(original->name());
  return narrow(object->getRxClass()->name());
}

// Keyed by handle, so that results can be matched object by object. Handles whose object cannot be
// opened are skipped.
std::map<OdUInt64, std::string> dynamicBlockObjects(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const std::string name = classOf(object);
    // Dropping the six characters of "proxy:" lets a proxy pass the same name tests as the real
    // object, while the map keeps the marked name.
    const std::string bare = name.rfind("proxy:", 0) == 0 ? name.substr(6) : name;
    const auto endsWith = [&](const std::string& tail) {
      return bare.size() > tail.size() &&
             bare.compare(bare.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Both ends of the name must fit: "AcDbBlockLinearGrip" passes, whereas "AcDbBlockReference"
    // has the prefix but none of the four endings.
    const bool element =
        bare.rfind("AcDbBlock", 0) == 0 &&
        (endsWith("Parameter") || endsWith("Grip") || endsWith("Action") || endsWith("Expr"));
    if (bare == "AcDbEvalGraph" || bare == "AcDbBlockPropertiesTable" ||
        bare == "AcDbDynamicBlockProxyNode" || element)
      objects[OdUInt64(object->objectId().getHandle())] = name;
  }
  return objects;
}

// The key is the handle of the block that owns the graph, not the graph's own. Blocks without a
// graph get no entry.
std::map<OdUInt64, OdDbEvalGraphPtr> graphsOf(OdDbDatabase* database) {
  std::map<OdUInt64, OdDbEvalGraphPtr> graphs;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow().get());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr block = it->getRecord();
    if (OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(block, OdString(u"ACAD_ENHANCEDBLOCK")))
      graphs[OdUInt64(block->objectId().getHandle())] = graph;
  }
  return graphs;
}

// An existing file at the path is replaced. A library error is recorded with the path and then
// thrown on, so the caller does not continue with an incomplete drawing.
void writeDrawing(OdDbDatabase* database, const std::string& path, OdDb::SaveType type,
                  OdDb::DwgVersion version) {
  const OdSmartPtr<OdWrFileBuf> out = OdWrFileBuf::createObject();
  out->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
            OdFile::kCreateAlways);
  try {
    database->writeDrawing(out.get(), type, version);
  } catch (const OdError& error) {
    ADD_FAILURE() << "writing " << path << ": " << int(error.code()) << " "
                  << narrow(error.description());
    throw;
  }
  out->close();
}

// Looks at the five by five pixels around the rounded point, which tolerates small shifts in
// rendering. For x = 10.4 the columns are 8 to 12, and any nonzero pixel counts.
bool inkNear(const ExRenderedImage& image, double x, double y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const long px = std::lround(x) + dx;
      const long py = std::lround(y) + dy;
      // The bounds are checked on signed values before the casts, because a negative coordinate
      // would turn into a huge unsigned one.
      if (px >= 0 && py >= 0 && px < long(image.width) && py < long(image.height) &&
          image.pixel(OdUInt32(px), OdUInt32(py)) != 0)
        return true;
    }
  }
  return false;
}

std::vector<OdDbObjectId> modelReferences(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    if (!OdDbBlockReference::cast(it->entity().get()).isNull())
      ids.push_back(it->objectId());
  }
  return ids;
}

std::vector<OdDbObjectId> dynamicReferences(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  for (const OdDbObjectId& id : modelReferences(database)) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrThrow().get());
    if (OdDbDynBlockReference(reference).isDynamicBlock())
      ids.push_back(id);
  }
  return ids;
}

OdDbDynBlockReferencePropertyArray propertiesOf(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
  OdDbDynBlockReferencePropertyArray properties;
  OdDbDynBlockReference(reference).getBlockProperties(properties);
  return properties;
}

// The first match wins if several properties share the name, and a null pointer means there was
// none.
OdDbDynBlockReferencePropertyPtr propertyNamed(const OdDbObjectId& referenceId, const char* name) {
  for (const OdDbDynBlockReferencePropertyPtr& property : propertiesOf(referenceId)) {
    if (narrow(property->propertyName()) == name)
      return property;
  }
  return OdDbDynBlockReferencePropertyPtr();
}

double realValue(const OdDbObjectId& referenceId, const char* name) {
  const OdDbDynBlockReferencePropertyPtr property = propertyNamed(referenceId, name);
  EXPECT_FALSE(property.isNull()) << name;
  const OdResBufPtr value = property.isNull() ? OdResBufPtr() : property->value();
  return value.isNull() ? -1.0 : value->getDouble();
}

std::string textValue(const OdDbObjectId& referenceId, const char* name) {
  const OdDbDynBlockReferencePropertyPtr property = propertyNamed(referenceId, name);
  EXPECT_FALSE(property.isNull()) << name;
  const OdResBufPtr value = property.isNull() ? OdResBufPtr() : property->value();
  return value.isNull() ? "null" : narrow(value->getString());
}

OdDbObjectId blockOf(const OdDbObjectId& referenceId) {
  return OdDbBlockReference::cast(referenceId.openObjectOrThrow().get())->blockTableRecord();
}

// The boxes come from the entities inside the block, so they are in block coordinates, without the
// reference's position, scale or rotation.
std::vector<OdGeExtents3d> entityExtents(const OdDbObjectId& referenceId) {
  std::vector<OdGeExtents3d> extents;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockOf(referenceId).openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    OdGeExtents3d box;
    OdDbEntity::cast(it->entity().get())->getGeomExtents(box);
    extents.push_back(box);
  }
  return extents;
}

void DynBlocksCorpus::SetUpTestSuite() {
  s_engine = new ExRenderEngineScope();
  // The tool's modules, "TD_DynBlocks" and the grips of "GripPoints" and "ExDynamicBlocks".
  s_modules.clear();
  for (const OdRxStaticModuleEntry* entry = ExRenderEngineScope::moduleTable(); entry->name;
       ++entry)
    s_modules.push_back(*entry);
  s_modules.push_back({TD_DynBlocksModule::kModuleName, &TD_DynBlocksModule::createModule});
  s_modules.push_back({OdGripPointsModule::kModuleName, &OdGripPointsModule::createModule});
  s_modules.push_back({ExDynamicBlocksModule::kModuleName, &ExDynamicBlocksModule::createModule});
  // The null name ends the table, just as it ends the loop above. The table is handed over as a
  // bare pointer, so the vector must not grow while it is installed.
  s_modules.push_back({nullptr, nullptr});
  odrxSetStaticModuleTable(s_modules.data());
}

void DynBlocksCorpus::TearDownTestSuite() {
  // The module is unloaded while the table that lists it is still installed. The engine's own
  // table is then put back before the engine is deleted.
  odrxGetDynamicLinker()->unloadModule(OdString(TD_DynBlocksModule::kModuleName));
  odrxSetStaticModuleTable(ExRenderEngineScope::moduleTable());
  delete s_engine;
  s_engine = nullptr;
}

void DynBlocksCorpus::setModuleLoaded(bool loaded) {
  const OdString name(TD_DynBlocksModule::kModuleName);
  if (loaded)
    ASSERT_FALSE(odrxGetDynamicLinker()->loadModule(name, false).isNull());
  else
    odrxGetDynamicLinker()->unloadModule(name);
}

OdDbDatabasePtr DynBlocksCorpus::read(const std::string& path) {
  return host.readDrawing(OdString(OdAnsiString(path.c_str())));
}

} // namespace dynblocks_corpus
