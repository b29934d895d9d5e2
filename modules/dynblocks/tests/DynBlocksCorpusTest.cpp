// Dynamic blocks of drawings written by other programs, read with "TD_DynBlocks" loaded: the
// graphs and elements they hold, the instance states of their references, their round trips
// through DXF and the DWG releases, and their pictures with and without the module. The
// dynamic-block DXF files are of a release the readers refuse; they are read through copies
// whose $ACADVER says AC1027 (their objects have the same groups in both).

#include "DynBlocksCorpusSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"
#include "modules/dynblocks/elements/OdDbBlockArrayAction.h"
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"
#include "modules/dynblocks/elements/OdDbBlockConstraintParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"
#include "modules/dynblocks/graph/OdDbEvalGraphImpl.h"
#include "modules/dynblocks/module/TD_DynBlocksModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dynblocks_corpus {
namespace {

// The classes of this module: objects of them must never be proxies once it is loaded.
const std::set<std::string> kBuiltClasses = {"AcDbEvalGraph",
                                             "AcDbBlockPointParameter",
                                             "AcDbBlockXYGrip",
                                             "AcDbBlockGripExpr",
                                             "AcDbBlockAlignmentParameter",
                                             "AcDbBlockAlignmentGrip",
                                             "AcDbBlockBasepointParameter",
                                             "AcDbBlockMoveAction",
                                             "AcDbBlockLinearGrip",
                                             "AcDbBlockLinearParameter",
                                             "AcDbBlockScaleAction",
                                             "AcDbBlockLookupParameter",
                                             "AcDbBlockLookupGrip",
                                             "AcDbBlockLookupAction",
                                             "AcDbBlockVisibilityParameter",
                                             "AcDbBlockVisibilityGrip",
                                             "AcDbBlockStretchAction",
                                             "AcDbBlockRotationParameter",
                                             "AcDbBlockRotationGrip",
                                             "AcDbBlockRotateAction",
                                             "AcDbBlockFlipParameter",
                                             "AcDbBlockFlipGrip",
                                             "AcDbBlockFlipAction",
                                             "AcDbBlockPolarParameter",
                                             "AcDbBlockPolarGrip",
                                             "AcDbBlockPolarStretchAction",
                                             "AcDbBlockXYParameter",
                                             "AcDbBlockArrayAction",
                                             "AcDbBlockUserParameter",
                                             "AcDbBlockPropertiesTable",
                                             "AcDbBlockPropertiesTableGrip",
                                             "AcDbDynamicBlockProxyNode",
                                             "AcDbBlockHorizontalConstraintParameter",
                                             "AcDbBlockVerticalConstraintParameter",
                                             "AcDbBlockAlignedConstraintParameter",
                                             "AcDbBlockAngularConstraintParameter",
                                             "AcDbBlockDiametricConstraintParameter",
                                             "AcDbBlockRadialConstraintParameter",
                                             "AcDbBlockRepresentationData",
                                             "AcDbDynamicBlockPurgePreventer"};

// The node's object as the graph holds it (null when there is none).
OdDbObjectPtr nodeObject(const OdDbEvalGraph* graph, OdDbEvalNodeId nodeId) {
  // Node ids are not positions in the table, so the id is looked up first. A negative index means
  // the graph has no such node and gives a null pointer; the check has to come before the cast,
  // because -1 turned into an OdUInt32 would index far outside m_nodes.
  const OdDbEvalGraphImpl* impl = OdDbEvalGraphImpl::getImpl(graph);
  const OdInt32 index = impl->nodeIndex(nodeId);
  return index < 0 ? OdDbObjectPtr()
                   : impl->m_nodes[OdUInt32(index)].m_expressionId.openObjectOrNull();
}

// The DXF fields an object files (a text filer of release 2013): group codes with their values.
std::string filedFields(const OdDbObject* object) {
  // The filer only collects the groups in memory as a list of items, so two objects can be
  // compared by what they would write, without saving a drawing.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, object->database());
  // Fields that stand at their default are listed too, so a value that a round trip silently
  // resets to its default still shows up as a difference.
  filer->setIncludesDefaultValues(true);
  object->writeDxfFields(filer);
  std::ostringstream text;
  bool own = false;
  for (const OdTestFilerValue& item : filer->items()) {
    // The flag stays set once the first subclass marker (group 100) is met. What precedes that
    // marker is left out; the marker itself and everything after it are kept.
    own = own || item.groupCode == 100;
    if (!own)
      continue;
    // Each item prints all its slots, whatever its type, as code=integer,x,y,z,text,handle; so a
    // text value stands between two commas, which DefinitionsReadAsTheirClasses relies on when it
    // searches. Reals use the stream's default six significant digits: 14.40441037579512 becomes
    // 14.4044, so smaller differences do not count. Object ids are compared by handle, since ids
    // belong to one database.
    text << item.groupCode << '=' << item.integer << ',' << item.reals[0] << ',' << item.reals[1]
         << ',' << item.reals[2] << ',' << narrow(item.text) << ','
         << narrow(item.id.getHandle().toHexString()) << ';';
  }
  return text.str();
}

// What a graph is: its last node id, its nodes (id, class, name, filed fields) and its edges.
std::string describe(const OdDbEvalGraph* graph, bool withFields) {
  // The expected texts in DefinitionsReadAsTheirClasses are written in exactly this layout, spaces
  // and line ends included; a change here has to be made there as well.
  std::ostringstream text;
  text << "last " << OdDbEvalGraphImpl::getImpl(graph)->m_lastNodeId << "\n";
  OdDbEvalNodeIdArray ids;
  graph->listNodeIds(ids);
  for (const OdDbEvalNodeId id : ids) {
    // A listed id whose object cannot be had is still printed, with "-" for its class, so a lost
    // node object changes the text instead of vanishing from it.
    const OdDbObjectPtr node = nodeObject(graph, id);
    text << "node " << id << " " << (node.isNull() ? "-" : classOf(node));
    // Only block elements have a name to print. Grip expressions are not elements, which is why
    // their lines end after the class, as in "node 3 AcDbBlockGripExpr".
    if (const OdDbBlockElementPtr element = OdDbBlockElement::cast(node.get()))
      text << " \"" << narrow(element->name()) << "\"";
    // The fields of proxies are left out, so proxies are compared by node id and class alone.
    if (withFields && !node.isNull() && classOf(node).rfind("proxy:", 0) != 0)
      text << " " << filedFields(node);
    text << "\n";
    OdDbEvalEdgeInfoArray edges;
    // Only outgoing edges are listed, below the node they leave, so each edge appears once: the
    // edge from grip 2 to parameter 1 is "  edge 2>1 flags 0 count 1" under node 2.
    graph->outEdges(id, edges);
    for (const OdDbEvalEdgeInfo& edge : edges)
      text << "  edge " << edge.from << ">" << edge.to << " flags " << edge.flags << " count "
           << edge.refCount << "\n";
  }
  return text.str();
}

// Every graph of the drawing with the classes of the dynamic-block objects.
std::string describe(OdDbDatabase* database) {
  // Both maps are ordered by handle, which makes the text independent of the order in which a file
  // stores its objects. The handles are part of the text, so two drawings only match when their
  // objects kept their handles.
  std::ostringstream text;
  for (const auto& [block, graph] : graphsOf(database))
    text << "graph of " << std::hex << block << std::dec << "\n" << describe(graph, true);
  for (const auto& [handle, name] : dynamicBlockObjects(database))
    text << std::hex << handle << std::dec << " " << name << "\n";
  return text.str();
}

// Reads each definition file and checks that it has one graph and that no object of the module's
// classes is left as a proxy. Then single nodes of the alignment and point files are opened to
// check the values read into them.
TEST_F(DynBlocksCorpus, DefinitionsReadAsTheirClasses) {
  struct Case {
    const char* file;
    // The full text describe() must give without fields; when it is empty, only the number of
    // graphs and the absence of proxies are checked for that file.
    std::string graph;
  };
  const Case cases[] = {
      {"BLOCKBASEPOINTPARAMETER.dxf",
       "last 1\nnode 1 AcDbBlockBasepointParameter \"Base Point\"\n"},
      {"BLOCKALIGNMENTPARAMETER.dxf", "last 4\n"
                                      "node 1 AcDbBlockAlignmentParameter \"Alignment\"\n"
                                      "  edge 1>3 flags 0 count 1\n"
                                      "  edge 1>4 flags 0 count 1\n"
                                      "node 2 AcDbBlockAlignmentGrip \"Grip\"\n"
                                      "  edge 2>1 flags 0 count 1\n"
                                      "node 3 AcDbBlockGripExpr\n"
                                      "node 4 AcDbBlockGripExpr\n"},
      {"BLOCKPOINTPARAMETER.dxf", ""},
      {"BLOCKROTATIONPARAMETER.dxf", ""},
      {"BLOCKFLIPPARAMETER.dxf", ""},
      {"BLOCKPOLARPARAMETER.dxf", ""},
      {"BLOCKLOOKUPPARAMETER.dxf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = read(relabelled(c.file));
    const std::map<OdUInt64, OdDbEvalGraphPtr> graphs = graphsOf(database);
    // This must stop the test rather than just record a failure, because the next line
    // dereferences the first entry of the map.
    ASSERT_EQ(graphs.size(), 1u);
    // A plain pointer into the map's smart pointer: it is good only as long as "graphs" lives,
    // here to the end of the loop body.
    const OdDbEvalGraph* graph = graphs.begin()->second;
    if (!c.graph.empty()) {
      EXPECT_EQ(describe(graph, false), c.graph);
    }
    for (const auto& [handle, name] : dynamicBlockObjects(database)) {
      // A proxy is not wrong in itself; it fails only when the class it stands for is one the
      // module has. "proxy:" is six characters long, so substr(6) turns "proxy:AcDbBlockFlipGrip"
      // into "AcDbBlockFlipGrip", and the && keeps substr from running on names without the
      // prefix.
      const bool proxy = name.rfind("proxy:", 0) == 0;
      EXPECT_FALSE(proxy && kBuiltClasses.count(name.substr(6))) << std::hex << handle << name;
    }
  }

  // The grip-location expressions connect to the values the file names.
  const OdDbDatabasePtr alignment = read(relabelled("BLOCKALIGNMENTPARAMETER.dxf"));
  // The smart pointer is copied out of the temporary map, which keeps the graph alive after the
  // map is gone. Taking the first entry is valid because the loop above has already asserted one
  // graph in this file.
  const OdDbEvalGraphPtr graph = graphsOf(alignment).begin()->second;
  // Nodes 3 and 4 are the two grip expressions of the expected text above, one for each
  // coordinate.
  for (const auto& [id, value] : {std::pair{3u, "UpdatedBaseX"}, std::pair{4u, "UpdatedBaseY"}}) {
    const std::string fields = filedFields(nodeObject(graph, id));
    // The commas on both sides make this a match of a whole text value, not of a part of a longer
    // name.
    EXPECT_NE(fields.find(std::string(",") + value + ","), std::string::npos) << fields;
  }
  EXPECT_TRUE(OdDbBlockAlignmentParameter::cast(nodeObject(graph, 1))->alignmentFlag());
  EXPECT_EQ(OdDbBlockAlignmentGrip::cast(nodeObject(graph, 2))->orientation(),
            OdGeVector3d(14.40441037579512, 8.316390207983152, 0));

  // The case for this file has no expected text, so its nodes are looked at one by one here.
  const OdDbDatabasePtr point = read(relabelled("BLOCKPOINTPARAMETER.dxf"));
  const OdDbEvalGraphPtr pointGraph = graphsOf(point).begin()->second;
  const OdDbBlockPointParameterPtr parameter =
      OdDbBlockPointParameter::cast(nodeObject(pointGraph, 1));
  // The cast gives null when node 1 is of another class or a proxy, and the lines below would then
  // dereference it.
  ASSERT_FALSE(parameter.isNull());
  EXPECT_EQ(narrow(parameter->name()), "Point");
  EXPECT_EQ(narrow(parameter->positionName()), "dynamic_pos");
  EXPECT_FALSE(OdDbBlockXYGrip::cast(nodeObject(pointGraph, 2)).isNull());
  EXPECT_EQ(classOf(nodeObject(pointGraph, 5)), "AcDbBlockMoveAction");
}

// Runs the proxy check of the previous test over whole drawings: DWG files of several releases,
// binary DXF files and two relabelled definition files. The graphs themselves are not compared
// here.
TEST_F(DynBlocksCorpus, NoObjectOfTheModulesClassesIsAProxyInAnyDrawing) {
  const std::string files[] = {
      corpus("acadsharp/sample_AC1014.dwg"),        corpus("acadsharp/sample_AC1015.dwg"),
      corpus("acadsharp/sample_AC1018.dwg"),        corpus("acadsharp/sample_AC1024.dwg"),
      corpus("acadsharp/sample_AC1027.dwg"),        corpus("acadsharp/sample_AC1015_binary.dxf"),
      corpus("acadsharp/sample_AC1024_binary.dxf"), corpus("libredwg/2007/ATMOS-DC22S.dwg"),
      corpus("libredwg/2013/gh44-error.dwg"),       relabelled("BLOCKLINEARPARAMETER.dxf"),
      relabelled("BLOCKVISIBILITYPARAMETER.dxf")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(file);
    // Counted so that a drawing in which no dynamic-block object is found fails, instead of
    // passing because the loop had nothing to check.
    int objects = 0;
    for (const auto& [handle, name] : dynamicBlockObjects(database)) {
      ++objects;
      const bool proxy = name.rfind("proxy:", 0) == 0;
      EXPECT_FALSE(proxy && kBuiltClasses.count(name.substr(6))) << std::hex << handle << name;
    }
    EXPECT_GT(objects, 0);
  }
}

// Reads the same sample drawing from seven files, in text DXF, binary DXF and DWG, and requires
// one graph that matches the fixed numbers below and is described alike in each of them.
TEST_F(DynBlocksCorpus, SampleGraphIsTheSameInEveryFile) {
  std::string expected;
  for (const char* file :
       {"sample_AC1018_ascii.dxf", "sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg",
        "sample_AC1027.dwg", "sample_AC1015_binary.dxf", "sample_AC1024_binary.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(corpus(std::string("acadsharp/") + file));
    const std::map<OdUInt64, OdDbEvalGraphPtr> graphs = graphsOf(database);
    ASSERT_EQ(graphs.size(), 1u);
    // The map's key is the handle of the block record that owns the graph, so it leads back to the
    // block.
    const OdDbObjectPtr block =
        database->getObjectIdByHandle(OdDbHandle(graphs.begin()->first)).openObjectOrThrow();
    // The chain begins with the application name, and the block's true name is the item after it.
    // That is why both the head and its successor are checked before the text is read;
    // drawingWithoutCorpus builds the same two items.
    const OdResBufPtr trueName = block->getXData(OdString(u"AcDbDynamicBlockTrueName"));
    ASSERT_FALSE(trueName.isNull());
    ASSERT_FALSE(trueName->next().isNull());
    EXPECT_EQ(narrow(trueName->next()->getString()), "my-dynamic-block");

    const OdDbEvalGraph* graph = graphs.begin()->second;
    // The last id is larger than the number of nodes: the twelve ids listed below have gaps, so
    // ids may not be used as counts or as positions.
    EXPECT_EQ(OdDbEvalGraphImpl::getImpl(graph)->m_lastNodeId, 26u);
    OdDbEvalNodeIdArray ids;
    graph->listNodeIds(ids);
    EXPECT_EQ(std::vector<OdDbEvalNodeId>(ids.begin(), ids.end()),
              (std::vector<OdDbEvalNodeId>{1, 2, 3, 4, 5, 6, 7, 10, 23, 24, 25, 26}));
    std::size_t edgeCount = 0;
    for (const OdDbEvalNodeId id : ids) {
      OdDbEvalEdgeInfoArray edges;
      graph->outEdges(id, edges);
      // Adding up the outgoing edges of every node counts each edge of the graph once.
      edgeCount += edges.length();
      const std::string from = classOf(nodeObject(graph, id));
      for (const OdDbEvalEdgeInfo& edge : edges) {
        const std::string to = classOf(nodeObject(graph, edge.to));
        // Tests for a class name that ends in "Grip". The length test comes first because size() -
        // 4 is unsigned and would wrap for a shorter name. AcDbBlockGripExpr ends differently, so
        // the rule that edges lead to a parameter is not applied to grip expressions.
        if (from.size() > 4 && from.compare(from.size() - 4, 4, "Grip") == 0) {
          EXPECT_EQ(to.compare(to.size() - 9, 9, "Parameter"), 0) << from << " > " << to;
        }
      }
    }
    EXPECT_EQ(edgeCount, 10u);
    OdDbEvalEdgeInfo toScale;
    // findEdge fills toScale only as its result, so the test stops if the edge is not there. Its
    // reference count of 5 belongs to one edge, which adds 1, not 5, to the total of 10 checked
    // above.
    ASSERT_TRUE(graph->findEdge(1, 10, toScale));
    EXPECT_EQ(toScale.refCount, 5);
    EXPECT_EQ(classOf(nodeObject(graph, 10)), "AcDbBlockScaleAction");

    // Described without fields, so what is compared between the files is the ids, classes, names
    // and edges, not the filed values.
    const std::string described = describe(graph, false);
    // The first file sets the text for the others; its own comparison below is with itself.
    if (expected.empty())
      expected = described;
    EXPECT_EQ(described, expected);
  }
}

// The ACAD_ENHANCEDBLOCKDATA dictionaries below the dictionary, at any depth.
void findInstanceData(const OdDbObjectId& dictionaryId, std::vector<OdDbDictionaryPtr>& found) {
  // Whatever does not open as a dictionary, such as an ordinary entry, ends the descent here. The
  // recursive call can therefore be made for each entry without looking at its class first.
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrNull().get());
  if (dictionary.isNull())
    return;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance()) {
    // A dictionary found under this name is collected but not searched further.
    if (it->entryName() == u"ACAD_ENHANCEDBLOCKDATA")
      found.push_back(OdDbDictionary::cast(it->openedObject().get()));
    else
      findInstanceData(it->entryId(), found);
  }
}

// Takes the state stored with each reference in model space, loads it into a fresh point parameter
// and checks the position that each reference was given.
TEST_F(DynBlocksCorpus, InstanceStatesOfThePointReferences) {
  const OdDbDatabasePtr database = read(relabelled("BLOCKPOINTPARAMETER.dxf"));
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  std::vector<OdDbDictionaryPtr> data;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity();
    // Only block references are searched; the data lies somewhere below their extension
    // dictionary, at a depth that findInstanceData does not need to know.
    if (!OdDbBlockReference::cast(entity.get()).isNull())
      findInstanceData(entity->extensionDictionary(), data);
  }
  ASSERT_EQ(data.size(), 2u);
  // Positions are kept as whole millionths in a set, so they can be compared exactly and in any
  // order of the references: 5.0 becomes 5000000.
  std::set<std::pair<long, long>> points;
  for (const OdDbDictionaryPtr& dictionary : data) {
    // The record under the key "1" is loaded as a point parameter, the class that node 1 of this
    // file's graph has in DefinitionsReadAsTheirClasses.
    const OdDbXrecordPtr state =
        OdDbXrecord::cast(dictionary->getEntryId(OdString(u"1")).openObjectOrThrow().get());
    ASSERT_FALSE(state.isNull());
    OdResBufPtr chain = state->getResBufChain();
    // The parameter is new and belongs to no graph, so the values asked for below do not come from
    // the block's definition.
    const OdDbBlockPointParameterPtr parameter = OdDbBlockPointParameter::createObject();
    ASSERT_TRUE(parameter->loadInstanceState(chain));
    const double x = parameter->connectionValue(OdString(u"UpdatedX"))->getDouble();
    const double y = parameter->connectionValue(OdString(u"UpdatedY"))->getDouble();
    points.insert({std::lround(x * 1e6), std::lround(y * 1e6)});
    // Tighter than the rounding to millionths above, which would hide an error of, say, 1e-7.
    EXPECT_NEAR(x, std::round(x), 1e-9);
    EXPECT_NEAR(y, std::round(y), 1e-9);
  }
  // One reference has its point at (0, 5) and the other at (5, 0). Two equal positions would merge
  // in the set and fail here.
  EXPECT_EQ(points, (std::set<std::pair<long, long>>{{0, 5000000}, {5000000, 0}}));
}

// Writes each source as DXF and as five DWG releases and reads every copy back; the description,
// with its handles, fields and proxy classes, has to be the same as that of the drawing before it
// was saved.
TEST_F(DynBlocksCorpus, RoundTripsKeepGraphsAndProxies) {
  struct Release {
    const char* name;
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  const Release releases[] = {
      {"dxf", OdDb::kDxf, OdDb::kAC1027},       {"2000.dwg", OdDb::kDwg, OdDb::kAC1015},
      {"2004.dwg", OdDb::kDwg, OdDb::kAC1018b}, {"2007.dwg", OdDb::kDwg, OdDb::kAC1021},
      {"2010.dwg", OdDb::kDwg, OdDb::kAC1024},  {"2013.dwg", OdDb::kDwg, OdDb::kAC1027}};
  const std::string sources[] = {
      relabelled("BLOCKBASEPOINTPARAMETER.dxf"), relabelled("BLOCKALIGNMENTPARAMETER.dxf"),
      relabelled("BLOCKPOINTPARAMETER.dxf"),     relabelled("BLOCKROTATIONPARAMETER.dxf"),
      relabelled("BLOCKFLIPPARAMETER.dxf"),      relabelled("BLOCKPOLARPARAMETER.dxf"),
      relabelled("BLOCKLOOKUPPARAMETER.dxf"),    corpus("acadsharp/sample_AC1018_ascii.dxf")};
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const OdDbDatabasePtr database = read(source);
    // Taken once, before the first save. The same database is then written six times, so a save
    // that changed it would show as a difference in the copies written after it.
    const std::string expected = describe(database);
    // Without a graph the comparisons below would hold for an almost empty text and prove little.
    EXPECT_NE(expected.find("graph of"), std::string::npos);
    for (const Release& release : releases) {
      SCOPED_TRACE(release.name);
      // The release's name is part of the suffix, giving names that end in ".2000.dwg" or ".dxf",
      // so the copies of one source do not overwrite each other.
      const std::string path = scratchCopy(source, std::string(".") + release.name);
      writeDrawing(database, path, release.type, release.version);
      EXPECT_EQ(describe(read(path)), expected);
    }
  }
}

// A drawing with the classes no corpus file of a readable release holds: a block whose graph
// has an XY parameter driving an array action, and the six constraint parameters.
OdDbDatabasePtr drawingWithoutCorpus(OdDbHostAppServices& host) {
  const OdDbDatabasePtr database = host.createDatabase();
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"GRID"));
  OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get())
      ->add(block);
  // The line is appended to the block before the array action is made, because the action's
  // selection refers to it by object id.
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  block->appendEntity(line);
  // Extended data names its application, and that name has to be in the drawing's table of
  // registered applications before the data is attached.
  database->newRegApp(OdString(u"AcDbDynamicBlockTrueName"));
  // Group 1001 carries the application name and group 1000 the text that belongs to it, the order
  // in which SampleGraphIsTheSameInEveryFile reads them.
  const OdResBufPtr xdata = OdResBuf::newRbFromWideChars(1001, u"AcDbDynamicBlockTrueName");
  xdata->setNext(OdResBuf::newRbFromWideChars(1000, u"GRID"));
  block->setXData(xdata);
  block->createExtensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  // The graph hangs in the block's extension dictionary under the same key that referenceCircles
  // looks for.
  dictionary->setEntry(OdString(u"ACAD_ENHANCEDBLOCK"), graph);

  const OdDbBlockXYParameterPtr xy = OdDbBlockXYParameter::createObject();
  xy->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(6, 4, 0));
  xy->setHorizontalName(OdString(u"width"));
  xy->setVerticalName(OdString(u"height"));
  // Inserted before anything uses xy->nodeId(): the node id comes from the graph, and the
  // connection and the edge below are both made with it.
  graph->insertNode(xy);
  const OdDbBlockArrayActionPtr array = OdDbBlockArrayAction::createObject();
  graph->insertNode(array);
  OdDbObjectIdArray selection;
  selection.append(line->objectId());
  array->setSelection(selection);
  array->setColumnOffset(2);
  array->setRowOffset(1.5);
  // Two separate steps: connect() records which value of which node the action takes, and
  // linkNodes() adds the edge from the parameter to the action, the one describe() lists.
  array->connect(OdString(u"UpdatedEnd"), xy->nodeId(), OdString(u"UpdatedEnd"));
  graph->linkNodes(xy->nodeId(), array->nodeId());
  // The six classes share one base and are set up alike, so they are created through their class
  // descriptors. They stay in the graph without edges.
  for (OdRxClass* kind : {OdDbBlockHorizontalConstraintParameter::classDescriptor(),
                          OdDbBlockVerticalConstraintParameter::classDescriptor(),
                          OdDbBlockAlignedConstraintParameter::classDescriptor(),
                          OdDbBlockAngularConstraintParameter::classDescriptor(),
                          OdDbBlockDiametricConstraintParameter::classDescriptor(),
                          OdDbBlockRadialConstraintParameter::classDescriptor()}) {
    const OdDbBlockConstraintParameterPtr constraint =
        OdDbBlockConstraintParameter::cast(kind->createInstance().get());
    constraint->setDefinitionPoints(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 3, 0));
    // Each constraint is named after its class, so the six can be told apart in the description by
    // name as well.
    constraint->setName(kind->name());
    constraint->setExpressionDescription(OdString(u"d"));
    constraint->setExpressionValue(2.5);
    graph->insertNode(constraint);
  }
  return database;
}

// The records of a DXF text whose type is the evaluation graph or a dynamic-block element, in
// file order.
std::string dynamicBlockRecords(const std::string& text) {
  // A text DXF is a series of line pairs, a group code and then its value, so each turn of the
  // loop reads two lines; a single line left at the end is dropped.
  std::istringstream lines(text);
  std::string records;
  std::string code;
  std::string value;
  bool keep = false;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    for (std::string* line : {&code, &value}) {
      // getline leaves the carriage return of a CR LF line end in place, and the value would then
      // not equal the record names below.
      if (!line->empty() && line->back() == '\r')
        line->pop_back();
    }
    // Codes may be padded with spaces, as in "  0", so they are compared from their first other
    // character. Group 0 starts a record, and the choice made there holds until the next group 0.
    // The prefix "BLOCK" also lets through BLOCK and BLOCK_RECORD records, which are then compared
    // too.
    if (code.find_first_not_of(' ') != std::string::npos &&
        code.substr(code.find_first_not_of(' ')) == "0")
      keep = value == "ACAD_EVALUATION_GRAPH" || value.rfind("BLOCK", 0) == 0;
    if (keep)
      records += code + "\n" + value + "\n";
  }
  return records;
}

// Takes the drawing built in memory through DXF, through a second DXF written from the first, and
// through DWG 2010. It covers the array action, the XY parameter and the constraint parameters,
// which RoundTripsKeepGraphsAndProxies does not reach.
TEST_F(DynBlocksCorpus, DrawnArrayXYAndConstraintsRoundTripUnchanged) {
  // The point-parameter file only lends its name and folder to the three paths; nothing of its
  // content is used.
  const std::string first = scratchCopy(relabelled("BLOCKPOINTPARAMETER.dxf"), ".drawn1.dxf");
  const std::string second = scratchCopy(relabelled("BLOCKPOINTPARAMETER.dxf"), ".drawn2.dxf");
  const std::string dwg = scratchCopy(relabelled("BLOCKPOINTPARAMETER.dxf"), ".drawn.dwg");
  const OdDbDatabasePtr drawn = drawingWithoutCorpus(host);
  const std::string expected = describe(drawn);
  EXPECT_NE(expected.find("AcDbBlockArrayAction"), std::string::npos);
  writeDrawing(drawn, first, OdDb::kDxf, OdDb::kAC1027);
  const OdDbDatabasePtr fromDxf = read(first);
  EXPECT_EQ(describe(fromDxf), expected);
  // Written again, the records of the graph and its elements are the same, byte for byte (the
  // header's dates and the class counts of the drawing may differ).
  writeDrawing(fromDxf, second, OdDb::kDxf, OdDb::kAC1027);
  const std::string records = dynamicBlockRecords(readBytes(first));
  // Makes sure that the filter kept the drawn elements; two empty texts would be equal as well.
  EXPECT_NE(records.find("BLOCKRADIALCONSTRAINTPARAMETER"), std::string::npos);
  EXPECT_EQ(dynamicBlockRecords(readBytes(second)), records);
  // Written from the drawing in memory and not from the DXF copy, so a fault in one format does
  // not carry over into the check of the other.
  writeDrawing(drawn, dwg, OdDb::kDwg, OdDb::kAC1024);
  EXPECT_EQ(describe(read(dwg)), expected);
}

// The version words the elements of the module's classes in a DXF file carry after their
// "AcDbBlockElement" marker; proxies keep the words they were read with.
std::set<std::pair<int, int>> elementWords(const std::string& text) {
  // Only records of these types are looked at, so the words of other records, proxies among them,
  // do not enter the result.
  static const std::set<std::string> kBuiltRecords = {
      "BLOCKPOINTPARAMETER",     "BLOCKXYGRIP",
      "BLOCKALIGNMENTPARAMETER", "BLOCKALIGNMENTGRIP",
      "BLOCKBASEPOINTPARAMETER", "BLOCKMOVEACTION",
      "BLOCKSTRETCHACTION",      "BLOCKROTATIONPARAMETER",
      "BLOCKROTATIONGRIP",       "BLOCKROTATEACTION"};
  std::set<std::pair<int, int>> words;
  std::istringstream lines(text);
  std::vector<std::string> all;
  // The lines are gathered first and stripped of spaces at both ends and of carriage returns,
  // because the search below has to look ahead from a marker. A blank line stays as an empty
  // entry; dropping it would shift codes and values against each other.
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    all.push_back(line.substr(
        line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')));
  }
  std::string record;
  // Steps by two from zero, so all[i] is a group code and all[i + 1] its value.
  for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
    if (all[i] == "0")
      record = all[i + 1];
    if (all[i] != "100" || all[i + 1] != "AcDbBlockElement" || !kBuiltRecords.count(record))
      continue;
    int version = 0;
    int maintenance = 0;
    // Looks at the groups from the marker to the next subclass marker, since 98 and 99 may mean
    // something else in another class's part. With 98 followed by 25 and 99 followed by 104 the
    // pair is {25, 104}; a word that is missing stays 0.
    for (std::size_t j = i + 2; j + 1 < all.size() && all[j] != "100"; j += 2) {
      if (all[j] == "98")
        version = std::stoi(all[j + 1]);
      if (all[j] == "99")
        maintenance = std::stoi(all[j + 1]);
    }
    // Equal pairs merge, so a result with a single pair says that all the elements looked at carry
    // the same words.
    words.insert({version, maintenance});
  }
  return words;
}

// Checks two things about saving to older releases: the version words that DXF 2004 and DXF 2010
// files give the elements, and what becomes of the expressions in an R14 drawing with
// SAVEROUNDTRIP on and off.
TEST_F(DynBlocksCorpus, OlderReleasesGetTheirWordsAndKeepOrDropTheExpressions) {
  const std::string source = relabelled("BLOCKPOINTPARAMETER.dxf");
  const OdDbDatabasePtr database = read(source);
  writeDrawing(database, source + ".2004.dxf", OdDb::kDxf, OdDb::kAC1018);
  writeDrawing(database, source + ".2010.dxf", OdDb::kDxf, OdDb::kAC1024);
  // An exact set: one element with other words would add a second pair and fail, and so would a
  // file in which no element was found.
  EXPECT_EQ(elementWords(readBytes(source + ".2004.dxf")),
            (std::set<std::pair<int, int>>{{25, 104}}));
  EXPECT_EQ(elementWords(readBytes(source + ".2010.dxf")),
            (std::set<std::pair<int, int>>{{27, 1}}));

  // R14: with SAVEROUNDTRIP the expressions become proxies, without it they are erased.
  for (const bool roundTrip : {true, false}) {
    SCOPED_TRACE(roundTrip);
    host.setSAVEROUNDTRIP(roundTrip);
    const std::string path = source + (roundTrip ? ".r14-kept.dwg" : ".r14-dropped.dwg");
    // Declared outside the block below because the classes and handles are needed after the
    // original drawing has been released.
    std::map<OdUInt64, std::string> before;
    {
      // Read anew for each pass, so the second save does not start from a drawing that has already
      // been through an R14 save.
      const OdDbDatabasePtr original = read(source);
      before = dynamicBlockObjects(original);
      writeDrawing(original, path, OdDb::kDwg, OdDb::kAC1014);
    }
    // Read without the module, so that what the file holds is seen as it is.
    setModuleLoaded(false);
    {
      const std::map<OdUInt64, std::string> after = dynamicBlockObjects(read(path));
      int checked = 0;
      for (const auto& [handle, name] : before) {
        SCOPED_TRACE(name);
        // Objects are matched by handle, which the save to R14 therefore has to preserve for those
        // it keeps.
        const auto found = after.find(handle);
        // The expressions of the module's classes: elements and grip expressions.
        if (name == "AcDbEvalGraph" || name.rfind("proxy:", 0) == 0)
          continue;
        if (roundTrip) {
          // Stops the test when the handle is missing, because the next line reads through the
          // iterator.
          ASSERT_NE(found, after.end()) << std::hex << handle;
          EXPECT_EQ(found->second, "proxy:" + name);
        } else {
          EXPECT_EQ(found, after.end()) << std::hex << handle;
        }
        ++checked;
      }
      // Guards against a run in which nothing was compared: the point-parameter file has five such
      // expressions, and each pass has to meet them all.
      EXPECT_EQ(checked, 5);
    }
    // The next pass reads the source with the module's classes again. Should an assertion leave
    // the test before this line, SetUp loads the module for the test that follows.
    setModuleLoaded(true);
  }
  host.setSAVEROUNDTRIP(true);
}

// The circles the references of dynamic blocks show: those of their blocks (the "*U"
// representation, or the definition where the reference shows it), in world coordinates.
struct Circle {
  // Both values are already in world coordinates, with the reference's transform applied.
  OdGePoint3d centre;
  double radius;
};
std::vector<Circle> referenceCircles(OdDbDatabase* database) {
  std::vector<Circle> circles;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->entity().get());
    if (reference.isNull())
      continue;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
    // A block counts as dynamic in either of two ways: it is an anonymous "*U" block made for one
    // reference, or it is a definition that has a graph itself. Looking only for the graph would
    // miss references that show a representation.
    const bool dynamic = narrow(block->getName()).rfind("*U", 0) == 0 ||
                         !OdDbEvalGraph::graphOf(block, OdString(u"ACAD_ENHANCEDBLOCK")).isNull();
    if (!dynamic)
      continue;
    const OdGeMatrix3d xform = reference->blockTransform();
    // Only circles that lie directly in the block are taken; a block reference nested in it is not
    // entered.
    for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
      if (const OdDbCirclePtr circle = OdDbCircle::cast(entity->entity().get())) {
        // The radius takes the transform's single scale factor, so a radius of 2 under a scale of
        // 3 becomes 6. The centre is still in block coordinates here and is moved by the next
        // line.
        Circle world{circle->center(), circle->radius() * xform.scale()};
        world.centre.transformBy(xform);
        circles.push_back(world);
      }
    }
  }
  return circles;
}

// Renders each drawing twice, first with every dynamic-block object a proxy and then with the
// module's classes, and requires equal pixels. It then checks that the circles of the dynamic
// references are really drawn, since two blank pictures would be equal too.
TEST_F(DynBlocksCorpus, PicturesAreTheSameWithAndWithoutTheModule) {
  std::vector<std::string> files = {corpus("acadsharp/sample_AC1015.dwg"),
                                    relabelled("BLOCKPOINTPARAMETER.dxf"),
                                    relabelled("BLOCKALIGNMENTPARAMETER.dxf")};
  // The DWG 2010 copies, written with the module.
  for (std::size_t i = 0, count = files.size(); i < count; ++i) {
    // The number of files is fixed before the loop starts, because the list grows inside it;
    // otherwise the copies would be copied in turn. Three sources and three copies make six files.
    const std::string copy = scratchCopy(files[i], ".picture-2010.dwg");
    writeDrawing(read(files[i]), copy, OdDb::kDwg, OdDb::kAC1024);
    files.push_back(copy);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const OdString path(OdAnsiString(file.c_str()));
    // The tool's reading: every dynamic-block object a proxy.
    setModuleLoaded(false);
    // Declared outside the block so that the picture outlives its renderer, which is gone, with
    // its drawing, before the module is loaded again.
    ExRenderedImage withoutModule;
    {
      // The size has to be the same as for the second renderer below, or the pixels could not be
      // compared.
      ExDrawingRenderer renderer(path, 800, 600);
      withoutModule = renderer.render();
      const std::map<OdUInt64, std::string> objects = dynamicBlockObjects(renderer.database());
      EXPECT_FALSE(objects.empty());
      for (const auto& [handle, name] : objects)
        EXPECT_EQ(name.rfind("proxy:", 0), 0u) << std::hex << handle << " " << name;
    }
    // The classes are chosen when a drawing is read, so a new renderer has to read the file again
    // after the module is loaded.
    setModuleLoaded(true);
    ExDrawingRenderer renderer(path, 800, 600);
    const ExRenderedImage withModule = renderer.render();
    std::size_t built = 0;
    for (const auto& [handle, name] : dynamicBlockObjects(renderer.database())) {
      const bool proxy = name.rfind("proxy:", 0) == 0;
      EXPECT_FALSE(proxy && kBuiltClasses.count(name.substr(6))) << std::hex << handle << name;
      // Adds 1 for each object that is not a proxy. The total must be above zero, or both pictures
      // would have been made from proxies and their equality would say nothing about the module.
      built += !proxy;
    }
    EXPECT_GT(built, 0u);
    EXPECT_EQ(withModule.width, withoutModule.width);
    EXPECT_EQ(withModule.height, withoutModule.height);
    // Compared inside EXPECT_TRUE, so a failure reports just that the buffers differ and does not
    // try to print their content.
    EXPECT_TRUE(withModule.bits == withoutModule.bits);

    const std::vector<Circle> circles = referenceCircles(renderer.database());
    EXPECT_FALSE(circles.empty());
    OdGeMatrix3d toDevice;
    // The renderer's own matrix takes world points to the pixels of the picture it made, so the
    // circles can be looked up without knowing how the view was fitted.
    renderer.worldToDeviceMatrix(toDevice);
    for (const Circle& circle : circles) {
      int missing = 0;
      for (int step = 0; step < 32; ++step) {
        // Thirty-two points, 11.25 degrees apart: step 0 lies at the centre plus (radius, 0), and
        // step 8, at 90 degrees, at the centre plus (0, radius).
        const double angle = 2 * std::numbers::pi * step / 32;
        OdGePoint3d point =
            circle.centre + OdGeVector3d(std::cos(angle), std::sin(angle), 0) * circle.radius;
        point.transformBy(toDevice);
        // Counts the points with no ink near them. The two pixels that inkNear allows take up the
        // rounding to pixels and the drawing of the curve as short chords.
        missing += !inkNear(withModule, point.x, point.y);
      }
      // Not one of the points may be missing, so a circle that is partly drawn, displaced or of
      // the wrong size fails.
      EXPECT_EQ(missing, 0) << "circle at " << circle.centre.x << "," << circle.centre.y;
    }
  }
}

} // namespace
} // namespace dynblocks_corpus
