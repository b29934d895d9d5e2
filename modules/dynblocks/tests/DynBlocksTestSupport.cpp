#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/module/TD_DynBlocksModule.h"

#include "database/services/OdDwgModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <algorithm>

namespace dynblocks_test {

std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}

std::set<OdDbEvalNodeId>& failingNodes() {
  static std::set<OdDbEvalNodeId> nodes;
  return nodes;
}

std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

OdResult errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// --- test expression ---

OD_RX_DEFINE_CLASS(TestExpr, OdDbEvalExpr, &TestExpr::pseudoConstructor,
                   .className = u"LumdexTestEvalExpr")

void TestExpr::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(TestExpr, OdDbEvalExprImpl)

void TestExpr::log(const std::string& text) const {
  hookLog().push_back(text + " " + std::to_string(OdDbEvalExprImpl::getImpl(this)->m_nodeId));
}

void TestExpr::onAddedToGraph(OdDbEvalGraph* graph) {
  OdDbEvalExpr::onAddedToGraph(graph);
  log("added");
}

void TestExpr::onRemovedFromGraph(OdDbEvalGraph* graph) {
  OdDbEvalExpr::onRemovedFromGraph(graph);
  log("removed");
}

void TestExpr::onNeighbourRemoved(OdDbEvalNodeId removedId) {
  log("neighbour-" + std::to_string(removedId));
}

void TestExpr::onEdgeRemoved(OdDbEvalNodeId otherId) {
  log("edge-" + std::to_string(otherId));
}

void TestExpr::onEdgeAdded(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional) {
  log("edge+" + std::to_string(fromId) + ">" + std::to_string(toId) + (bidirectional ? "b" : ""));
}

void TestExpr::onEvaluationStart(bool active) {
  log(active ? "start*" : "start");
}

void TestExpr::onEvaluationEnd(bool active) {
  log(active ? "end*" : "end");
}

void TestExpr::onEvaluationAbort(bool active) {
  log(active ? "abort*" : "abort");
}

bool TestExpr::evaluate(const OdDbEvalContext* /*context*/) {
  log("eval");
  return failingNodes().count(OdDbEvalExprImpl::getImpl(this)->m_nodeId) == 0;
}

// --- test action ---

namespace {

const OdDbConnectionPointName kTestActionPoints[] = {
    {u"Distance", 40}, {u"BaseX", 40}, {u"Offset", 10}};

} // namespace

TestActionImpl::TestActionImpl() : OdDbConnectionPointsImpl(kTestActionPoints) {}

OD_RX_DEFINE_CLASS(TestAction, OdDbBlockElement, &TestAction::pseudoConstructor,
                   .className = u"LumdexTestAction")

void TestAction::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(TestAction, TestActionImpl)

// --- fixture ---

namespace {

// The system services of the programs: files, GUIDs and the code page.
OdRxSystemServices* systemServices() {
  static OdStaticRxObject<ExSystemServices> services;
  return &services;
}

} // namespace

void DynBlocksTest::SetUpTestSuite() {
  oddbStartEngine(systemServices());
  s_module = TD_DynBlocksModule::createModule(TD_DynBlocksModule::kModuleName);
  s_module->initApp();
  TestExpr::rxInit();
  TestAction::rxInit();
}

void DynBlocksTest::TearDownTestSuite() {
  TestAction::rxUninit();
  TestExpr::rxUninit();
  s_module->uninitApp();
  s_module->deleteModule();
  s_module = nullptr;
  oddbStopEngine();
}

void DynBlocksTest::SetUp() {
  hookLog().clear();
  failingNodes().clear();
  database = host.createDatabase(true);
}

void DynBlocksTest::TearDown() {
  database.release();
}

OdDbEvalGraphPtr DynBlocksTest::newGraph() {
  OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  EXPECT_EQ(graph->addToDatabase(database), eOk);
  return graph;
}

OdDbEvalNodeId DynBlocksTest::addTestNode(OdDbEvalGraph* graph) {
  return graph->insertNode(TestExpr::createObject());
}

// --- filers ---

OdTestDxfFilerPtr dxfOf(const OdDbObject* object, OdDb::DwgVersion version, OdDb::FilerType type) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type, version, object->database());
  filer->setIncludesDefaultValues(true);
  object->writeDxfFields(filer);
  filer->rewind();
  return filer;
}

OdTestDwgFilerPtr dwgOf(const OdDbObject* object, OdDb::DwgVersion version, OdDb::FilerType type) {
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, object->database());
  object->writeDwgFields(filer);
  filer->rewind();
  return filer;
}

std::vector<int> ownGroupCodes(const OdTestDxfFiler& filer) {
  std::vector<int> codes = filer.groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  return std::vector<int>(marker, codes.end());
}

std::vector<std::string> groupTexts(const OdTestDxfFiler& filer, int code) {
  std::vector<std::string> texts;
  for (const OdTestFilerValue& item : filer.items()) {
    if (item.groupCode == code)
      texts.push_back(narrow(item.text));
  }
  return texts;
}

std::vector<OdInt64> groupIntegers(const OdTestDxfFiler& filer, int code) {
  std::vector<OdInt64> values;
  for (const OdTestFilerValue& item : filer.items()) {
    if (item.groupCode == code)
      values.push_back(item.integer);
  }
  return values;
}

} // namespace dynblocks_test
