/*
 * Tests layer filters: the tree a filter manager hands out and stores, how expressions and groups
 * pick layers, and how older stored filters are taken over. A FilterFixture gives each test a
 * fresh database with layers added by name. The tree tests call getFilters on the database's
 * manager, change the tree and give it back to setFilters; the evaluation tests apply
 * free-standing filters straight to layer records. Results are turned into strings, by passed()
 * for a list of layers and by treeOf() for a tree, so one comparison covers names, order and
 * nesting.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/layerfilters/OdLyLayerFilter.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dbobject_test;

// The scope is declared before the database because the constructor asks the scope's host for it,
// and members are built in declaration order. Destruction runs the other way, so the database
// reference goes before the scope does.
struct FilterFixture {
  FilterFixture() : database(scope.host().createDatabase(true, 0)) {}

  OdDbObjectPtr layerTable(OdDb::OpenMode mode = OdDb::kForRead) const {
    return database->getLayerTableId().openObjectOrThrow(mode);
  }
  // The record is named first, then added, and callers keep the id and open the layer again when
  // they need it. The table is opened for writing through a temporary, which goes away at the end
  // of the return statement.
  OdDbObjectId addLayer(const OdChar* name) {
    const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(OdString(name));
    return OdDbLayerTable::cast(layerTable(OdDb::kForWrite))->add(record.get());
  }
  static OdDbLayerTableRecordPtr open(const OdDbObjectId& id,
                                      OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbLayerTableRecord::cast(id.openObjectOrThrow(mode));
  }
  // The entry of the layer table's extension dictionary; null when there is none.
  OdDbObjectId extensionEntry(const OdChar* key) const {
    const OdDbObjectId extensionId = layerTable()->extensionDictionary();
    // A table that never got an extension dictionary gives a null id, which has to be caught
    // before the id is opened.
    if (extensionId.isNull())
      return OdDbObjectId();
    return OdDbDictionary::cast(extensionId.openObjectOrThrow())->getEntryId(OdString(key));
  }
  // Which of the layers the filter passes, by name.
  std::string passed(const OdLyLayerFilter* filter, std::initializer_list<OdDbObjectId> layers) {
    // Names are joined by single spaces in the order of the given list, not of the table: with
    // alpha, beta and gamma listed and beta refused, the result is "Alpha Gamma". No match gives
    // an empty string.
    std::string names;
    for (const OdDbObjectId& id : layers) {
      const OdDbLayerTableRecordPtr layer = open(id);
      if (filter->filter(layer.get()))
        names += std::string(names.empty() ? "" : " ") + layer->getName().ansiChars();
    }
    return names;
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// Writes a filter as its name, a star if it is the current one, and its nested filters in
// parentheses, depth first. A root All holding Outer with Group and a current Inner gives
// "All(Outer(Group,Inner*))". The current filter is matched by address, so it has to come from the
// same tree; an equal name in another tree gets no star.
std::string treeOf(const OdLyLayerFilter* filter, const OdLyLayerFilter* current) {
  std::string text = filter->name().ansiChars();
  if (filter == current)
    text += "*";
  if (!filter->nestedFilters().isEmpty()) {
    text += "(";
    bool first = true;
    for (const OdLyLayerFilterPtr& nested : filter->nestedFilters()) {
      text += (first ? "" : ",") + treeOf(nested.get(), current);
      first = false;
    }
    text += ")";
  }
  return text;
}

// Nothing has been stored in this drawing, so the manager supplies the tree itself. The root is
// then its own current filter, hence the star right after All.
TEST(LayerFilter, DrawingWithoutFiltersGivesTheBuiltInTree) {
  FilterFixture f;
  OdLyLayerFilterPtr root;
  OdLyLayerFilterPtr current;
  EXPECT_EQ(oddbGetLayerFilterManager(f.database)->getFilters(root, current), eOk);
  EXPECT_EQ(treeOf(root.get(), current.get()), "All*(All Used Layers)");
  EXPECT_TRUE(root->isBuiltIn());
  EXPECT_EQ(root->nestedFilters()[0]->filterExpression(), OdString(u"USED == \"TRUE\""));
  EXPECT_EQ(root->nestedFilters()[0]->parent(), root.get());
  // The manager is kept by the database.
  EXPECT_EQ(oddbGetLayerFilterManager(f.database).get(),
            oddbGetLayerFilterManager(f.database).get());
}

// Stores a two-level tree through the database's manager and reads it with a second manager, so
// the comparison is with what the drawing holds and not with filters still in memory. Storing the
// bare tree at the end must leave no trace.
TEST(LayerFilter, TreeSavesAndLoadsWithItsCurrentFilter) {
  FilterFixture f;
  const OdDbObjectId layerA = f.addLayer(u"Alpha");
  OdLyLayerFilterPtr root;
  OdLyLayerFilterPtr current;
  oddbGetLayerFilterManager(f.database)->getFilters(root, current);

  const OdLyLayerFilterPtr outer = OdLyLayerFilter::createObject();
  outer->setName(OdString(u"Outer"));
  EXPECT_EQ(outer->setFilterExpression(OdString(u"NAME==\"A*\"")), eOk);
  const OdLyLayerGroupPtr group = OdLyLayerGroup::createObject();
  group->setName(OdString(u"Group"));
  group->addLayerId(layerA);
  const OdLyLayerFilterPtr inner = OdLyLayerFilter::createObject();
  inner->setName(OdString(u"Inner"));
  inner->setFilterExpression(OdString(u"COLOR==\"7\""));
  // The order of nesting matters, as it is the order expected on loading: Group first, then Inner.
  outer->addNested(group.get());
  outer->addNested(inner.get());
  root->addNested(outer.get());
  // The current filter may lie below the top level: Inner sits under Outer, and its star must come
  // back after loading.
  oddbGetLayerFilterManager(f.database)->setFilters(root, inner);

  // One xrecord under the layer table, two under it, the second flagged current.
  const OdDbDictionaryPtr stored =
      OdDbDictionary::cast(f.extensionEntry(u"ACLYDICTIONARY").openObjectOrThrow());
  ASSERT_FALSE(stored.isNull());
  // The root has two nested filters by now, the built-in one and Outer, yet one entry is expected:
  // the built-in filter is not stored.
  EXPECT_EQ(stored->numEntries(), 1u);

  // A new manager reads the tree back from the drawing.
  const OdSmartPtr<OdLyLayerFilterManagerImpl> fresh = OdLyLayerFilterManagerImpl::createObject();
  // A manager made by hand has to be given its database before getFilters can read anything from
  // it.
  fresh->setDatabase(f.database);
  OdLyLayerFilterPtr loadedRoot;
  OdLyLayerFilterPtr loadedCurrent;
  EXPECT_EQ(fresh->getFilters(loadedRoot, loadedCurrent), eOk);
  EXPECT_EQ(treeOf(loadedRoot.get(), loadedCurrent.get()),
            "All(All Used Layers,Outer(Group,Inner*))");
  // Index 0 is the built-in filter, so the stored one is at index 1.
  const OdLyLayerFilter* loadedOuter = loadedRoot->nestedFilters()[1].get();
  EXPECT_EQ(loadedOuter->filterExpression(), OdString(u"NAME==\"A*\""));
  EXPECT_EQ(loadedOuter->database(), f.database.get());
  EXPECT_TRUE(loadedOuter->nestedFilters()[0]->isGroup());
  // The group kept its member id through saving and loading: Alpha passes, and layer 0, which was
  // never added, does not.
  EXPECT_EQ(f.passed(loadedOuter->nestedFilters()[0].get(), {layerA, f.database->getLayerZeroId()}),
            "Alpha");

  // Saving the bare tree removes what was stored and the emptied extension dictionary.
  root->removeNested(outer.get());
  EXPECT_EQ(outer->parent(), nullptr);
  // Inner left the tree together with Outer, so the root is passed as the current filter.
  oddbGetLayerFilterManager(f.database)->setFilters(root, root);
  EXPECT_TRUE(f.layerTable()->extensionDictionary().isNull());
}

TEST(LayerFilter, NamesGroupsAndEvaluation) {
  FilterFixture f;
  const OdDbObjectId alpha = f.addLayer(u"Alpha");
  const OdDbObjectId beta = f.addLayer(u"beta");
  const OdDbObjectId gamma = f.addLayer(u"Gamma");
  {
    // The block ends the write access to Alpha before the filters read it. Alpha alone gets these
    // three values, which lets the colour, lineweight and lock rows single it out.
    const OdDbLayerTableRecordPtr layer = FilterFixture::open(alpha, OdDb::kForWrite);
    layer->setColorIndex(1);
    layer->setLineWeight(OdDb::LineWeight(20));
    layer->setIsLocked(true);
  }
  const OdLyLayerFilterPtr filter = OdLyLayerFilter::createObject();
  EXPECT_TRUE(filter->setName(OdString(u"Mine")));
  EXPECT_FALSE(filter->setName(OdString(u"Bad#Name")));
  EXPECT_EQ(filter->name(), OdString(u"Mine"));

  struct Case {
    const OdChar* expression;
    const char* passed;
  };
  // An empty expression passes every layer. A comma in a name pattern parts alternatives, and
  // letter case is ignored there, so "a*,B*" takes Alpha and beta. Lineweight 20 is in hundredths
  // of a millimetre and equals both "0.2" and "0.20". The property name itself is case-sensitive:
  // "name" sets no condition, so all three pass although none is called "nothing".
  const Case cases[] = {
      {u"", "Alpha beta Gamma"},
      {u"NAME==\"a*,B*\"", "Alpha beta"},
      {u"COLOR==\"1\"", "Alpha"},
      {u"LINEWEIGHT==\"0.2\"", "Alpha"},
      {u"LINEWEIGHT==\"0.20\"", "Alpha"},
      {u"LOCKED==\"True\" OR NAME==\"G*\"", "Alpha Gamma"},
      {u"name==\"nothing\"", "Alpha beta Gamma"},
      // Model space is current: every viewport relation passes.
      {u"VPFROZEN==\"True\" AND VPCOLOR==\"red\"", "Alpha beta Gamma"},
  };
  // One filter takes the expressions in turn, so the last row's expression is still set after the
  // loop, and the check below counts on that.
  for (const Case& c : cases) {
    EXPECT_EQ(filter->setFilterExpression(OdString(c.expression)), eOk);
    EXPECT_EQ(f.passed(filter.get(), {alpha, beta, gamma}), c.passed)
        << OdString(c.expression).ansiChars();
  }
  // A text that does not parse keeps the previous expression.
  EXPECT_EQ(filter->setFilterExpression(OdString(u"NAME==\"A")), eInvalidInput);
  EXPECT_EQ(filter->filterExpression(), OdString(u"VPFROZEN==\"True\" AND VPCOLOR==\"red\""));

  const OdLyLayerGroupPtr group = OdLyLayerGroup::createObject();
  for (const OdDbObjectId& id : {alpha, beta, gamma})
    group->addLayerId(id);
  EXPECT_EQ(f.passed(group.get(), {alpha, beta, gamma}), "Alpha beta Gamma");
  group->removeLayerId(beta);
  EXPECT_EQ(f.passed(group.get(), {alpha, beta, gamma}), "Alpha Gamma");
}

// Builds an old-style dictionary with two filter records under the layer table. Reading the
// filters must turn the well-formed one into an expression and leave the other out.
TEST(LayerFilter, OlderFiltersAreConverted) {
  FilterFixture f;
  {
    const OdDbObjectPtr table = f.layerTable(OdDb::kForWrite);
    table->createExtensionDictionary();
    const OdDbDictionaryPtr extension =
        OdDbDictionary::cast(table->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryPtr old = OdDbDictionary::createObject();
    extension->setEntry(OdString(u"ACAD_LAYERFILTERS"), old.get());
    const auto addOld = [&](const OdChar* key, const OdResBufPtr& chain) {
      const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
      xrecord->setFromResBufChain(chain.get());
      old->setEntry(OdString(key), xrecord.get());
    };
    // Links the items into one chain and returns its head: the first item becomes the head, and
    // later ones are hung on the last. An empty list would give a null pointer.
    const auto chainOf = [](std::initializer_list<OdResBufPtr> items) {
      OdResBufPtr head;
      OdResBufPtr last;
      for (const OdResBufPtr& item : items) {
        if (head.isNull())
          head = item;
        else
          last->setNext(item.get());
        last = item;
      }
      return head;
    };
    const auto text = [](const OdChar* value) { return OdResBuf::newRbFromWideChars(1, value); };
    // "A,B" becomes two NAME tests joined by OR in parentheses, and "0.25 mm" loses its unit. The
    // star, the empty texts and the zero flags add no condition.
    addOld(u"OLD", chainOf({text(u"Old"), text(u"A,B"), text(u"*"), text(u""),
                            OdResBuf::newRbInt16(70, 0), text(u"0.25 mm"), text(u"")}));
    // The flags item missing: passed over.
    addOld(u"BROKEN", chainOf({text(u"Broken"), text(u"A"), text(u""), text(u""), text(u"")}));
  }
  OdLyLayerFilterPtr root;
  OdLyLayerFilterPtr current;
  EXPECT_EQ(oddbGetLayerFilterManager(f.database)->getFilters(root, current), eOk);
  // The built-in filter and Old make two; a converted BROKEN would make three. The assertion also
  // guards the access to index 1.
  ASSERT_EQ(root->nestedFilters().length(), 2u);
  const OdLyLayerFilter* converted = root->nestedFilters()[1].get();
  EXPECT_EQ(converted->name(), OdString(u"Old"));
  EXPECT_EQ(converted->filterExpression(),
            OdString(u"(NAME==\"A\" OR NAME==\"B\") AND LINEWEIGHT==\"0.25\""));
}

} // namespace

namespace {

// Takes the same filter through three states of the active viewport: the overall one, none at all,
// and one that freezes Alpha.
TEST(LayerFilter, ViewportRelationsInPaperSpace) {
  FilterFixture f;
  const OdDbObjectId alpha = f.addLayer(u"Alpha");
  const OdDbObjectId beta = f.addLayer(u"Beta");
  // Paper space has to be current, since in model space every viewport relation passes and the
  // freezing would not show.
  f.database->setTILEMODE(false);
  const OdLyLayerFilterPtr filter = OdLyLayerFilter::createObject();
  filter->setFilterExpression(OdString(u"VPFROZEN==\"True\""));
  // The active viewport is the overall viewport the layout got, which freezes nothing.
  EXPECT_EQ(f.passed(filter.get(), {alpha, beta}), "");
  // Without it there is no active viewport: every viewport relation passes.
  f.database->activeViewportId().openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(f.passed(filter.get(), {alpha, beta}), "Alpha Beta");

  OdDbViewportPtr viewport = OdDbViewport::createObject();
  const OdDbObjectId viewportId =
      OdDbBlockTableRecord::cast(f.database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(viewport.get());
  OdArray<OdDbObjectId> frozen;
  frozen.append(alpha);
  viewport->freezeLayersInViewport(frozen);
  viewport.release();
  // The earlier active viewport was erased, so the layout has to be told which one to use now;
  // until then the filter would have no viewport to ask.
  OdDbLayout::cast(f.database->getActiveLayoutId().openObjectOrThrow(OdDb::kForWrite))
      ->setActiveViewport(viewportId);
  EXPECT_EQ(f.passed(filter.get(), {alpha, beta}), "Alpha");
  filter->setFilterExpression(OdString(u"VPFROZEN==\"False\""));
  EXPECT_EQ(f.passed(filter.get(), {alpha, beta}), "Beta");
  // Another VP property tests the empty text.
  filter->setFilterExpression(OdString(u"VPOTHER==\"x\""));
  EXPECT_EQ(f.passed(filter.get(), {alpha, beta}), "");
}

} // namespace
