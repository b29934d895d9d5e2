// Resolving xrefs: the drawing found through the host services is read and bound into the host
// (dependent layers, redirected ids, nested xrefs, the sink block for circular and overlaid
// references), and unloading drops it again, with undo both ways.

#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/xref/OdDbXrefBind.h"
#include "database/services/xref/OdDbXrefResolve.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "database/services/longtrans/OdApLongTransactionManager.h"
#include "database/services/longtrans/OdDbLongTransaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using dbobject_test::DatabaseEngineScope;
using BlockImpl = OdDbBlockTableRecordImpl;
using Log = std::vector<std::string>;

// Serves drawings made in memory under "/x/<name>"; the host drawing's own name is found too.
class XrefHost : public ExHostAppServices {
public:
  // Keyed by the full path that findFile returns. The values are functions, not drawings, so each
  // load builds a fresh drawing and a reload does not meet the one dropped before.
  std::map<OdString, std::function<OdDbDatabasePtr()>> drawings;
  OdString hostFile;
  std::vector<OdString> warnings;
  // Counts the drawings handed out, which lets a test tell a real second load from a resolve that
  // found its work done. A name that is not found does not count.
  int reads = 0;

  // Puts "/x/" before whatever name it is given: "site.dwg" is answered with "/x/site.dwg" if that
  // is known. An empty string means the file was not found.
  OdString findFile(const OdString& fileName, OdRxObject*, OdInt32) override {
    const OdString full = OdString(u"/x/") + fileName;
    // The host's file counts as existing although drawings has no entry for it, so a reference to
    // it gets as far as the check for circular references.
    if (drawings.count(full) || full == hostFile)
      return full;
    return OdString();
  }
  OdDbDatabasePtr readDrawing(const OdString& fileName, bool, bool, OdUInt32,
                              const OdString&) override {
    const auto found = drawings.find(fileName);
    if (found == drawings.end())
      throw OdError(eFileNotFound);
    ++reads;
    OdDbDatabasePtr drawing = found->second();
    // The drawing was made in memory and comes without the name it was asked for under, so the
    // name is set here.
    OdDbDatabaseImpl::getImpl(drawing.get())->m_fileName = fileName;
    return drawing;
  }
  void warning(const char*, const OdString& text) override { warnings.push_back(text); }
};

// Writes down the attach events in the order they arrive, without their arguments. A later test
// derives from it to throw in the last one.
class AttachReactor : public OdEditorReactor {
public:
  Log log;
  void beforeXrefAttach(OdDbDatabase*, const OdString&, OdDbDatabase*) override {
    log.push_back("before");
  }
  void xrefAttachCloned(OdDbDatabase*, OdDbDatabase*) override { log.push_back("cloned"); }
  void xrefAttachAborted(OdDbDatabase*) override { log.push_back("aborted"); }
  void afterXrefAttach(OdDbDatabase*) override { log.push_back("after"); }
};

// Opens for write even where a test only reads, so one helper serves both uses. The callers pass
// the id again for each look at the block instead of keeping a record open throughout.
OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id) {
  return OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
}

OdDbObjectId addXrefBlock(OdDbDatabase* database, const char16_t* name, const char16_t* path,
                          bool overlay = false) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(name));
  // The overlay bit is added to kXref and does not replace it: an overlaid block is still an xref
  // block.
  BlockImpl::getImpl(block.get())->m_flags |=
      BlockImpl::kXref | (overlay ? BlockImpl::kOverlay : 0);
  const OdDbObjectId id = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
  // The path is set on the record opened through its new id, once the block belongs to the
  // database.
  openBlock(id)->setPathName(OdString(path));
  return id;
}

OdDbObjectId insert(OdDbDatabase* database, const OdDbObjectId& blockId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(database);
  reference->setBlockTableRecord(blockId);
  openBlock(database->getModelSpaceId())->appendEntity(reference.get());
  return reference->objectId();
}

OdDbObjectId addLayer(OdDbDatabase* database, const char16_t* name) {
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString(name));
  // A colour to recognise the layer by: the binding test looks for index 1 on the host's dependent
  // layer.
  layer->setColorIndex(1);
  return oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
}

// Gives a null id for a name the table lacks. The unload tests rely on the same answer for a layer
// that was erased.
OdDbObjectId lookup(const OdDbObjectId& tableId, const char16_t* name) {
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrThrow());
  return table->getAt(OdString(name));
}

// A host drawing with one inserted xref, "site", not resolved yet. Its drawing is made when a
// resolve asks readDrawing for it, so lineId and siteWalls are null until then, and a test that
// wants more in the drawing has to set nested before it resolves.
struct ResolveFixture {
  ResolveFixture() {
    host = services.createDatabase(true, 0);
    services.hostFile = u"/x/host.dwg";
    // The host must carry the very path findFile answers for "host.dwg". The circular reference
    // checks and the relative paths in the tests below depend on it.
    OdDbDatabaseImpl::getImpl(host.get())->m_fileName = services.hostFile;
    // "site" holds a line on layer "WALLS".
    services.drawings[u"/x/site.dwg"] = [this] {
      OdDbDatabasePtr site = services.createDatabase(true, 0);
      const OdDbObjectId walls = addLayer(site.get(), u"WALLS");
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setDatabaseDefaults(site.get());
      line->setLayerId(walls);
      line->setEndPoint(OdGePoint3d(10, 0, 0));
      openBlock(site->getModelSpaceId())->appendEntity(line.get());
      // Set again at each load: after a reload lineId and siteWalls name objects of the newer
      // drawing.
      lineId = line->objectId();
      siteWalls = walls;
      // Runs before the drawing is handed to the resolver, so whatever the hook adds is there when
      // the binding starts.
      if (nested)
        nested(site.get());
      return site;
    };
    xrefId = addXrefBlock(host.get(), u"site", u"site.dwg");
    insert(host.get(), xrefId);
  }

  DatabaseEngineScope scope;
  // Held in place as a member, not kept alive by the drawings it creates. Declared before host, it
  // is destroyed after it.
  OdStaticRxObject<XrefHost> services;
  OdDbDatabasePtr host;
  OdDbObjectId xrefId;
  OdDbObjectId lineId;
  OdDbObjectId siteWalls;
  std::function<void(OdDbDatabase*)> nested;
};

TEST(XrefResolve, BindsLayersAndRedirectsTheXrefsIds) {
  ResolveFixture f;
  const OdSmartPtr<AttachReactor> reactor = OdRxObjectImpl<AttachReactor>::createObject();
  f.scope.event()->addReactor(reactor.get());
  EXPECT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // Taken off before the second resolve further down, so the log holds the events of one attach.
  f.scope.event()->removeReactor(reactor.get());
  EXPECT_EQ(reactor->log, (Log{"before", "cloned", "after"}));

  const OdDbBlockTableRecordPtr block = openBlock(f.xrefId);
  ASSERT_NE(block->xrefDatabase(), nullptr);
  EXPECT_EQ(block->xrefStatus(), 1);
  // The binding works inside a transaction of the host; a count above zero would mean it was left
  // open.
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
  // A dependent record is named after the xref block and its own name, joined by a bar: "site" and
  // "WALLS" give "site|WALLS".
  const OdDbObjectId bound = lookup(f.host->getLayerTableId(), u"site|WALLS");
  ASSERT_FALSE(bound.isNull());
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(bound.openObjectOrThrow());
  EXPECT_TRUE(layer->isDependent());
  EXPECT_TRUE(layer->isResolved());
  EXPECT_EQ(layer->colorIndex(), 1);
  // The xref's line answers the host's layer.
  const OdDbEntityPtr line = OdDbEntity::cast(f.lineId.openObjectOrThrow());
  // The line was put on the xref's own WALLS layer, and its id is redirected when read. That is
  // why the same line answers siteWalls again once the binding is detached.
  EXPECT_EQ(line->layerId(), bound);
  // A second resolve reads nothing.
  EXPECT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // Still the one read of the first resolve: a block that has its drawing is answered with eOk at
  // once.
  EXPECT_EQ(f.services.reads, 1);
  // Forgetting the binding ends the redirection.
  block->xrefDatabase()->detachXrefBinding();
  EXPECT_EQ(OdDbEntity::cast(f.lineId.openObjectOrThrow())->layerId(), f.siteWalls);
  // Gives the check before it its meaning: were the two ids equal, it would pass with the
  // redirection still in force.
  EXPECT_NE(f.siteWalls, bound);
}

TEST(XrefResolve, AMissingFileIsMarkedAndNotTriedAgain) {
  ResolveFixture f;
  // No drawing is registered under "/x/gone.dwg", so findFile answers with an empty string.
  const OdDbObjectId missing = addXrefBlock(f.host.get(), u"gone", u"gone.dwg");
  insert(f.host.get(), missing);
  EXPECT_EQ(oddbResolveXref(openBlock(missing).get()), eFileNotFound);
  // In these tests 4 is the status after a file was not found, 1 that of a resolved xref and 2
  // that of an unloaded one.
  EXPECT_EQ(openBlock(missing)->xrefStatus(), 4);
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
  // Drawing asks again on demand, which a missing file no longer reaches.
  EXPECT_EQ(openBlock(missing)->resolveXrefOnDemand(), eOk);
  // The eOk above does not mean the xref was loaded; the status is what tells.
  EXPECT_EQ(openBlock(missing)->xrefStatus(), 4);
}

TEST(XrefResolve, TheHostsOwnFileIsRefusedWithAWarning) {
  ResolveFixture f;
  const OdDbObjectId self = addXrefBlock(f.host.get(), u"self", u"host.dwg");
  // The refusal comes before any reading. drawings has no entry for "/x/host.dwg", so readDrawing
  // would have thrown eFileNotFound in place of this code.
  EXPECT_EQ(oddbResolveXref(openBlock(self).get()), eBreakingCircularReferenceFromTo);
  ASSERT_EQ(f.services.warnings.size(), 1u);
  EXPECT_EQ(f.services.warnings[0],
            OdString(u"Breaking circular reference from \"/x/host.dwg\" to \"self\""));
  EXPECT_EQ(openBlock(self)->xrefDatabase(), nullptr);
}

TEST(XrefResolve, UnloadErasesDependentsAndUndoReplaysBothWays) {
  ResolveFixture f;
  OdDbDatabase* host = f.host.get();
  host->setVISRETAIN(false);
  host->startUndoRecord();
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // Starts a second undo step, so that the undo below takes back the unload and leaves the resolve
  // standing.
  host->startUndoRecord();
  oddbUnloadXref(openBlock(f.xrefId).get());
  EXPECT_EQ(openBlock(f.xrefId)->xrefStatus(), 2);
  EXPECT_EQ(openBlock(f.xrefId)->xrefDatabase(), nullptr);
  EXPECT_TRUE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());

  // Undo of the unload resolves the xref again; redo unloads it.
  host->undo();
  EXPECT_EQ(openBlock(f.xrefId)->xrefStatus(), 1);
  EXPECT_FALSE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());
  // Undoing the unload loads the file once more through the host services; the drawing that was
  // dropped is not brought back.
  EXPECT_EQ(f.services.reads, 2);
  host->redo();
  EXPECT_EQ(openBlock(f.xrefId)->xrefStatus(), 2);
  EXPECT_TRUE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());

  // With VISRETAIN off nothing of the xref stays; with it on, unloading keeps the layers.
  host->setVISRETAIN(true);
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  oddbUnloadXref(openBlock(f.xrefId).get());
  EXPECT_FALSE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());
}

TEST(XrefResolve, UndoOfAResolveUnloadsAndRedoResolves) {
  ResolveFixture f;
  OdDbDatabase* host = f.host.get();
  // Needed for the check on the layer: undoing the resolve unloads the xref, and with VISRETAIN on
  // that would keep "site|WALLS" in the table.
  host->setVISRETAIN(false);
  host->startUndoRecord();
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  host->undo();
  EXPECT_EQ(openBlock(f.xrefId)->xrefDatabase(), nullptr);
  EXPECT_TRUE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());
  host->redo();
  EXPECT_EQ(openBlock(f.xrefId)->xrefStatus(), 1);
  EXPECT_FALSE(lookup(host->getLayerTableId(), u"site|WALLS").isNull());
}

TEST(XrefBind, NestedXrefsComeIntoTheHost) {
  ResolveFixture f;
  f.services.drawings[u"/x/inner.dwg"] = [&] { return f.services.createDatabase(true, 0); };
  // Filled by the hook while the xref is being read, hence declared out here, where the checks can
  // use them after the resolve.
  OdDbObjectId over;
  OdDbObjectId back;
  f.nested = [&](OdDbDatabase* site) {
    insert(site, addXrefBlock(site, u"inner", u"inner.dwg"));
    // Same path as "inner", so the overlay bit alone is what keeps this block out of the host.
    over = addXrefBlock(site, u"over", u"inner.dwg", /*overlay=*/true);
    // Not an overlay, but its path leads to "/x/host.dwg", the drawing that is loading the xref.
    back = addXrefBlock(site, u"back", u"host.dwg");
    insert(site, over);
    insert(site, back);
  };
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* host = f.host.get();

  // The nested xref is an xref block of the host, listed by its parent.
  const OdDbObjectId inner = lookup(host->getBlockTableId(), u"inner");
  ASSERT_FALSE(inner.isNull());
  EXPECT_TRUE(openBlock(inner)->isFromExternalReference());
  // The block in the xref said "inner.dwg". It was found as "/x/inner.dwg", in the host's own
  // folder, so the host's copy of the path is written relative to that folder.
  EXPECT_EQ(openBlock(inner)->pathName(), OdString(u".\\inner.dwg"));
  OdArray<OdDbObjectId> nestedIds;
  openBlock(f.xrefId)->getNestedXrefIds(nestedIds);
  // "over" and "back" were refused, so they are not listed as nested either.
  ASSERT_EQ(nestedIds.length(), 1u);
  EXPECT_EQ(nestedIds[0], inner);

  // The overlay and the reference back to the host are not created; both map onto the sink.
  EXPECT_TRUE(lookup(host->getBlockTableId(), u"over").isNull());
  EXPECT_TRUE(lookup(host->getBlockTableId(), u"back").isNull());
  // The map of ids is kept by the xref's database, not by the host's.
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  auto* mapping =
      static_cast<OdDbIdMapping*>(OdDbDatabaseImpl::getImpl(site)->m_pXrefIdMapping.get());
  ASSERT_NE(mapping, nullptr);
  // The nested records redirect to the sink.
  EXPECT_EQ(over.database(), host);
  for (const OdDbObjectId& id : {over, back}) {
    // The pair goes in with its key alone; lookup fills in the value and tells whether the map
    // knows the key.
    OdDbIdPair pair(id);
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_EQ(pair.value(), host->xrefSinkBlockId());
  }
  // The one warning is for "back"; an overlay is left out without a message.
  ASSERT_EQ(f.services.warnings.size(), 1u);
  EXPECT_EQ(f.services.warnings[0],
            OdString(u"Breaking circular reference from \"current drawing\" to \"back\""));
}

TEST(XrefBind, ANestedXrefTwoXrefsShareIsReusedWithItsNestingCountRaised) {
  ResolveFixture f;
  f.services.drawings[u"/x/inner.dwg"] = [&] { return f.services.createDatabase(true, 0); };
  // Both drawings nest a block of the same name and path, which is what lets the second binding
  // find the first one's record.
  f.nested = [&](OdDbDatabase* site) { insert(site, addXrefBlock(site, u"inner", u"inner.dwg")); };
  f.services.drawings[u"/x/other.dwg"] = [&] {
    OdDbDatabasePtr other = f.services.createDatabase(true, 0);
    insert(other.get(), addXrefBlock(other.get(), u"inner", u"inner.dwg"));
    return other;
  };
  const OdDbObjectId other = addXrefBlock(f.host.get(), u"other", u"other.dwg");
  insert(f.host.get(), other);

  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  const OdDbObjectId inner = lookup(f.host->getBlockTableId(), u"inner");
  ASSERT_FALSE(inner.isNull());
  // One for "site", the single parent so far.
  EXPECT_EQ(BlockImpl::getImpl(openBlock(inner).get())->m_xrefNestingCount, 1);

  ASSERT_EQ(oddbResolveXref(openBlock(other).get()), eOk);
  // The same id as before: "other" took over the existing record and no second one was made.
  EXPECT_EQ(lookup(f.host->getBlockTableId(), u"inner"), inner);
  // One for each parent, "site" and "other".
  EXPECT_EQ(BlockImpl::getImpl(openBlock(inner).get())->m_xrefNestingCount, 2);
  // Binding `other` again takes back the record it nested: the count stays.
  openBlock(other)->xrefDatabase()->rebindXref();
  // A binding that raised the count without first giving back its own share would leave 3 here.
  EXPECT_EQ(BlockImpl::getImpl(openBlock(inner).get())->m_xrefNestingCount, 2);
  OdArray<OdDbObjectId> nestedIds;
  openBlock(other)->getNestedXrefIds(nestedIds);
  ASSERT_EQ(nestedIds.length(), 1u);
  EXPECT_EQ(nestedIds[0], inner);
}

TEST(XrefBind, AShapeStyleTheHostHasIsNotCloned) {
  ResolveFixture f;
  // Gives the host and the xref the same shape style, marked as a shape file and naming the same
  // file.
  const auto addShapeStyle = [](OdDbDatabase* database, const char16_t* name) {
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OdString(name));
    style->setIsShapeFile(true);
    style->setFileName(OdString(u"ltypeshp.shx"));
    return oddbSymbolTableAdd(database->getTextStyleTableId(), style.get());
  };
  // Added before the resolve, so the binding finds it already in the host's table.
  const OdDbObjectId hostStyle = addShapeStyle(f.host.get(), u"");
  OdDbObjectId siteStyle;
  f.nested = [&](OdDbDatabase* site) { siteStyle = addShapeStyle(site, u""); };
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  auto* mapping =
      static_cast<OdDbIdMapping*>(OdDbDatabaseImpl::getImpl(site)->m_pXrefIdMapping.get());
  OdDbIdPair pair(siteStyle);
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_EQ(pair.value(), hostStyle);
  // The pair is in the map, yet not as a clone: the xref's style stands for one the host already
  // had.
  EXPECT_FALSE(pair.isCloned());
}

TEST(XrefBind, PlotStyleNamesAndMaterialsMapByName) {
  ResolveFixture f;
  OdDbObjectId thin;
  OdDbObjectId global;
  f.nested = [&](OdDbDatabase* site) {
    const OdDbDictionaryPtr names = OdDbDictionary::cast(
        site->getPlotStyleNameDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    // The id belongs to the xref's dictionary and serves below as the key to look up in the map.
    thin = names->setEntry(OdString(u"Thin"), OdDbPlaceHolder::createObject().get());
    global = OdDbDictionary::cast(site->getMaterialDictionaryId(true).openObjectOrThrow())
                 ->getEntryId(OdString(u"Global"));
  };
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // Without an entry in the xref's dictionary the material checks at the end would compare
  // nothing.
  ASSERT_FALSE(global.isNull());
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  auto* mapping =
      static_cast<OdDbIdMapping*>(OdDbDatabaseImpl::getImpl(site)->m_pXrefIdMapping.get());
  // The host had no "Thin": a place holder of that name is made for it.
  const OdDbObjectId hostThin =
      OdDbDictionary::cast(f.host->getPlotStyleNameDictionaryId().openObjectOrThrow())
          ->getEntryId(OdString(u"Thin"));
  // Found under its plain name: unlike a layer, a plot style name gets no "site|" in front.
  ASSERT_FALSE(hostThin.isNull());
  OdDbIdPair pair(thin);
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_EQ(pair.value(), hostThin);
  // Both have "Global": the xref's stands for the host's.
  pair = OdDbIdPair(global);
  ASSERT_TRUE(mapping->lookup(pair));
  // Tells a match by name from a copy: the value is the entry the host's dictionary holds.
  EXPECT_FALSE(pair.isCloned());
  EXPECT_EQ(pair.value(),
            OdDbDictionary::cast(f.host->getMaterialDictionaryId().openObjectOrThrow())
                ->getEntryId(OdString(u"Global")));
}

TEST(XrefResolve, NestedPathsAreRewrittenFromTheHostsFolder) {
  ResolveFixture f;
  OdString path(u"site.dwg");
  OdString found;
  // path goes in as written and comes back rewritten, while found receives the full path from the
  // host services.
  oddbResolveNestedXrefPath(path, found, f.host.get(), f.host.get());
  EXPECT_EQ(found, OdString(u"/x/site.dwg"));
  // "/x/site.dwg" lies in the folder of "/x/host.dwg", so what is left of it is ".\site.dwg".
  EXPECT_EQ(path, OdString(u".\\site.dwg"));
  // Absolute paths stay as they are.
  OdString absolute(u"C:\\drawings\\site.dwg");
  // The host services do not know this file, and only the path is checked, not what found holds.
  oddbResolveNestedXrefPath(absolute, found, f.host.get(), f.host.get());
  EXPECT_EQ(absolute, OdString(u"C:\\drawings\\site.dwg"));
}

// Reads the layer through the open line, so the answer passes the redirection: the host's layer
// while the binding is held, siteWalls once it is detached.
OdDbObjectId lineLayer(const OdDbObjectId& lineId) {
  return OdDbEntity::cast(lineId.openObjectOrThrow())->layerId();
}

// Returns a pointer the xref's database owns, null while no binding is held. A test that compares
// maps by address across a rebind has to hold the earlier one in a smart pointer.
OdDbIdMapping* bindingOf(OdDbDatabase* xref) {
  return static_cast<OdDbIdMapping*>(OdDbDatabaseImpl::getImpl(xref)->m_pXrefIdMapping.get());
}

TEST(XrefBind, RebindBindsADetachedXrefAgainWithUndo) {
  ResolveFixture f;
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  // Looks the layer up at each call, so the checks do not depend on whether a rebind keeps the
  // record or makes a new one.
  const auto bound = [&] { return lookup(f.host->getLayerTableId(), u"site|WALLS"); };
  // The steps are recorded in the xref's own undo, since detaching and rebinding are called on its
  // database.
  site->startUndoRecord();
  site->detachXrefBinding();
  EXPECT_EQ(bindingOf(site), nullptr);
  EXPECT_EQ(lineLayer(f.lineId), f.siteWalls);

  // A step of its own for the rebind: the undo below then stops at the detached state and does not
  // go back to the first binding.
  site->startUndoRecord();
  site->rebindXref();
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
  ASSERT_NE(bindingOf(site), nullptr);
  EXPECT_FALSE(bound().isNull());
  EXPECT_EQ(lineLayer(f.lineId), bound());
  // Kept as the binding leaves it: the xref's model-space stub carries 0x2000000.
  EXPECT_TRUE(site->getModelSpaceId().stub()->hasFlag(OdDbStub::kIdMapMapped));

  // Undo of the rebind detaches; redo binds again with the recorded mapping.
  site->undo();
  EXPECT_EQ(bindingOf(site), nullptr);
  EXPECT_EQ(lineLayer(f.lineId), f.siteWalls);
  site->redo();
  EXPECT_EQ(lineLayer(f.lineId), bound());
}

TEST(XrefBind, AFailedRebindKeepsTheBindingItHad) {
  ResolveFixture f;
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  // Held, so that a map made in its place cannot take its address.
  const OdDbIdMappingPtr before = bindingOf(site);
  // The layer the line answers while the binding is good, to compare with after the failure.
  const OdDbObjectId bound = lineLayer(f.lineId);
  // The xref names a host object that is no block.
  OdDbDatabaseImpl::getImpl(site)->m_xrefBlockId = f.host->getLayerZeroId();
  // The error has to leave things as they were: no transaction open in the host, the same map held
  // and the line still redirected.
  EXPECT_THROW(site->rebindXref(), OdError);
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
  // Compared by address: a new map with equal pairs would not pass.
  EXPECT_EQ(bindingOf(site), before.get());
  EXPECT_EQ(lineLayer(f.lineId), bound);
  // A database loaded for no host has nothing to bind into.
  try {
    f.host->rebindXref();
    // Reached if rebindXref returns; without it a call that threw nothing would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNoDatabase);
  }
}

TEST(XrefBind, ScalesMergeIntoTheHostsList) {
  ResolveFixture f;
  // Lists the scales of a drawing as name and drawing units. Entries of the dictionary that are
  // not scales are passed over.
  const auto scales = [](OdDbDatabase* database) {
    std::map<std::string, double> result;
    const OdDbDictionaryPtr list =
        OdDbDictionary::cast(database->getScaleListDictionaryId(true).openObjectOrThrow());
    for (OdDbDictionaryIteratorPtr it = list->newEntryIterator(); !it->atEnd(); it->advance()) {
      const OdDbScalePtr scale = OdDbScale::cast(it->openObjectInMode(OdDb::kForRead).get());
      if (!scale.isNull())
        result[dbobject_test::narrow(scale->scaleName())] = scale->drawingUnits();
    }
    return result;
  };
  // Taken before the resolve, so that the growth of the list can be measured against it.
  const std::size_t hostCount = scales(f.host.get()).size();
  f.nested = [&](OdDbDatabase* site) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(u"1:7"));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(7.0);
    OdDbDictionary::cast(site->getScaleListDictionaryId(true).openObjectOrThrow(OdDb::kForWrite))
        ->setEntry(OdString(u"*A"), scale);
  };
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // The scales both lists have are not doubled; the new one joins the host's list.
  const std::map<std::string, double> after = scales(f.host.get());
  EXPECT_EQ(after.size(), hostCount + 1);
  // Searched by its 7 drawing units and not by name, since the name may have been extended on the
  // way into the host.
  const auto added = std::find_if(after.begin(), after.end(),
                                  [](const auto& entry) { return entry.second == 7.0; });
  ASSERT_NE(added, after.end());
  // rfind from position 0 tests for a prefix: "1:7" passes, and so does "1:7" with something after
  // it.
  EXPECT_EQ(added->first.rfind("1:7", 0), 0u) << added->first;
}

TEST(XrefResolve, VisretainKeepsWhatResolvedDependentsUse) {
  ResolveFixture f;
  OdDbDatabase* host = f.host.get();
  host->setVISRETAIN(true);
  // Adds a record as a former load would have left it: named after the xref, tied to its block
  // and, on request, marked resolved.
  const auto dependent = [&](const OdDbObjectId& tableId, OdDbSymbolTableRecord* record,
                             const char16_t* name, bool resolved) {
    record->setName(OdString(name));
    const OdDbObjectId id = oddbSymbolTableAdd(tableId, record);
    const OdDbSymbolTableRecordPtr opened =
        OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(opened);
    // Ties the record to the xref block; without this the resolve would have no reason to treat it
    // as one of the xref's dependents.
    impl->setXrefBlockId(opened.get(), f.xrefId);
    if (resolved)
      impl->m_flags = OdUInt8(impl->m_flags | OdDbSymbolTableRecordImpl::kResolved);
    return id;
  };
  // Left by a former load: a resolved layer using a linetype, an unused linetype, a stale layer.
  const OdDbObjectId used =
      dependent(host->getLinetypeTableId(), OdDbLinetypeTableRecord::createObject().get(),
                u"site|USED", false);
  const OdDbObjectId unused =
      dependent(host->getLinetypeTableId(), OdDbLinetypeTableRecord::createObject().get(),
                u"site|UNUSED", false);
  const OdDbLayerTableRecordPtr keptLayer = OdDbLayerTableRecord::createObject();
  keptLayer->setLinetypeObjectId(used);
  // The only one of the four added as resolved. The linetype it uses had to be made first, since
  // the layer needs its id.
  const OdDbObjectId kept = dependent(host->getLayerTableId(), keptLayer.get(), u"site|KEPT", true);
  const OdDbObjectId stale = dependent(
      host->getLayerTableId(), OdDbLayerTableRecord::createObject().get(), u"site|STALE", false);
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  // The xref's drawing has no layer KEPT; the resolved mark it came with is what lets it stay
  // under VISRETAIN.
  EXPECT_FALSE(kept.isErased());
  EXPECT_FALSE(used.isErased());
  // Added unresolved, it is kept because the resolved layer uses it, and it comes out marked
  // resolved too.
  EXPECT_TRUE(OdDbSymbolTableRecord::cast(used.openObjectOrThrow())->isResolved());
  // Made just like the linetype above, but no kept layer uses it, so it goes.
  EXPECT_TRUE(unused.isErased());
  // Neither resolved before nor present in the xref's drawing.
  EXPECT_TRUE(stale.isErased());
  EXPECT_FALSE(lookup(host->getLayerTableId(), u"site|WALLS").isErased());
}

TEST(XrefResolve, AFailedBindingLeavesTheBlockWithoutItsDrawing) {
  ResolveFixture f;
  const OdSmartPtr<AttachReactor> reactor = OdRxObjectImpl<AttachReactor>::createObject();
  // The binding fails at its last step, after the host's transaction was ended.
  struct Failing : AttachReactor {
    // Takes the place of the logging version, so the attach ends in an exception from a reactor.
    void afterXrefAttach(OdDbDatabase*) override { throw OdError(eInvalidInput); }
  };
  const OdSmartPtr<Failing> failing = OdRxObjectImpl<Failing>::createObject();
  f.scope.event()->addReactor(failing.get());
  // The reactor's exception does not pass through the resolve; its code comes back as the result.
  EXPECT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eInvalidInput);
  f.scope.event()->removeReactor(failing.get());
  const OdDbBlockTableRecordPtr block = openBlock(f.xrefId);
  // The drawing had been read by then, but the block does not keep it after a failed binding.
  EXPECT_EQ(block->xrefDatabase(), nullptr);
  EXPECT_TRUE(BlockImpl::getImpl(block.get())->m_stateFlags & BlockImpl::kXrefLoadFailed);
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
}

TEST(XrefBind, AnXrefEditedInPlaceIsBoundAgainWhenTheEditEnds) {
  ResolveFixture f;
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  OdApLongTransactionManager* manager = oddbLongTransactionManager();
  ASSERT_NE(manager, nullptr);
  OdArray<OdDbObjectId> ids;
  // The line belongs to the xref's drawing, while the check-out below brings it into the host's
  // model space.
  ids.append(f.lineId);
  OdDbObjectId transactionId;
  const OdDbIdMappingPtr errors = OdDbIdMapping::createObject();
  ASSERT_EQ(manager->checkOutObjects(transactionId, ids, f.host->getModelSpaceId(), *errors), eOk);
  // The kind of the long transaction follows from where the objects come from, here an xref's
  // database.
  EXPECT_EQ(OdDbLongTransaction::cast(transactionId.openObjectOrThrow())->type(),
            OdDbLongTransaction::kXrefDb);
  // While the xref is edited its binding is detached.
  EXPECT_EQ(bindingOf(site), nullptr);
  // The xref's own line is hidden for the length of the edit and shown again when it ends.
  EXPECT_EQ(OdDbEntity::cast(f.lineId.openObjectOrThrow())->visibility(), OdDb::kInvisible);

  // Dropping the edit counts as an end too: the xref is bound again although nothing is checked
  // in.
  ASSERT_EQ(manager->abortEdit(transactionId), eOk);
  ASSERT_NE(bindingOf(site), nullptr);
  EXPECT_EQ(lineLayer(f.lineId), lookup(f.host->getLayerTableId(), u"site|WALLS"));
  EXPECT_EQ(OdDbEntity::cast(f.lineId.openObjectOrThrow())->visibility(), OdDb::kVisible);
  EXPECT_EQ(f.host->numActiveTransactions(), 0);
}

TEST(XrefBind, CheckOutReleasesTheMapCheckInMakesANewOneAndUndoRestoresEach) {
  ResolveFixture f;
  // Both steps stay undoable.
  struct KeptUndoSteps {
    KeptUndoSteps() { oddbSetUndoStepsKept(true); }
    // The setting reaches beyond this test. The destructor turns it off even when a failed ASSERT
    // leaves the test early.
    ~KeptUndoSteps() { oddbSetUndoStepsKept(false); }
  } kept;
  ASSERT_EQ(oddbResolveXref(openBlock(f.xrefId).get()), eOk);
  OdDbDatabase* site = openBlock(f.xrefId)->xrefDatabase();
  // Taken while the first binding is held; the last checks expect the restored map to lead to this
  // same layer.
  const OdDbObjectId bound = lookup(f.host->getLayerTableId(), u"site|WALLS");
  ASSERT_EQ(lineLayer(f.lineId), bound);
  OdApLongTransactionManager* manager = oddbLongTransactionManager();
  ASSERT_NE(manager, nullptr);
  OdArray<OdDbObjectId> ids;
  ids.append(f.lineId);
  OdDbObjectId transactionId;
  const OdDbIdMappingPtr errors = OdDbIdMapping::createObject();
  ASSERT_EQ(manager->checkOutObjects(transactionId, ids, f.host->getModelSpaceId(), *errors), eOk);
  // The check-out has released the first map, which from here on can only come back through undo.
  ASSERT_EQ(bindingOf(site), nullptr);
  ASSERT_EQ(manager->checkInObjects(transactionId), eOk);
  // Held, so that the map the undo brings back cannot take its address.
  const OdDbIdMappingPtr made = bindingOf(site);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(lineLayer(f.lineId), bound);

  // Undone, the check-in's map is released; undone again, the map the check-out released is
  // held again, with its pairs: the xref's layer stands for the host's once more.
  site->undo();
  EXPECT_EQ(bindingOf(site), nullptr);
  EXPECT_EQ(lineLayer(f.lineId), f.siteWalls);
  site->undo();
  ASSERT_NE(bindingOf(site), nullptr);
  // The older map is back, not the one the check-in made.
  EXPECT_NE(bindingOf(site), made.get());
  OdDbIdPair pair(f.siteWalls);
  ASSERT_TRUE(bindingOf(site)->lookup(pair));
  EXPECT_EQ(pair.value(), bound);
  EXPECT_EQ(lineLayer(f.lineId), bound);
  // Redone, the check-out releases it again.
  site->redo();
  EXPECT_EQ(bindingOf(site), nullptr);
}

} // namespace
