#pragma once
// The shared fixture of the module's tests: the engine with the database module and
// "TD_DynBlocks" for the life of a test suite, a drawing per test, and two test classes: an
// expression that logs the graph's hooks, and an element with three connection points that
// stands in for an action.

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"
#include "modules/dynblocks/graph/OdDbEvalExprImpl.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/services/ExHostAppServices.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class OdRxModule;

namespace dynblocks_test {

// The hooks the test expressions heard, in order ("start 1 on", "eval 2", "edge+ 1>2" ...).
std::vector<std::string>& hookLog();
// Node ids whose test expression answers false to evaluate.
std::set<OdDbEvalNodeId>& failingNodes();

std::string narrow(const OdString& text);
// The code of the OdError the operation throws; eOk when it throws none.
OdResult errorOf(const std::function<void()>& operation);

// Registered as "LumdexTestEvalExpr".
class TestExpr : public OdDbEvalExpr {
  OD_DB_DECLARE_CLASS(TestExpr)

public:
  void onAddedToGraph(OdDbEvalGraph* graph) override;
  void onRemovedFromGraph(OdDbEvalGraph* graph) override;
  void onNeighbourRemoved(OdDbEvalNodeId removedId) override;
  void onEdgeRemoved(OdDbEvalNodeId otherId) override;
  void onEdgeAdded(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional) override;
  void onEvaluationStart(bool active) override;
  void onEvaluationEnd(bool active) override;
  void onEvaluationAbort(bool active) override;
  bool evaluate(const OdDbEvalContext* context) override;

protected:
  explicit TestExpr(OdDbObjectImpl* impl) noexcept : OdDbEvalExpr(impl) {}

private:
  void log(const std::string& text) const;
};
using TestExprPtr = OdSmartPtr<TestExpr>;

// Points "Distance" (40), "BaseX" (40) and "Offset" (10). Registered as "LumdexTestAction".
class TestActionImpl : public OdDbConnectionPointsImpl<3, OdDbBlockElementImpl> {
public:
  TestActionImpl();
};

class TestAction : public OdDbBlockElement {
  OD_DB_DECLARE_CLASS(TestAction)

protected:
  explicit TestAction(OdDbObjectImpl* impl) noexcept : OdDbBlockElement(impl) {}
};
using TestActionPtr = OdSmartPtr<TestAction>;

class DynBlocksTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A new graph in the drawing (without an owner), open for write.
  OdDbEvalGraphPtr newGraph();
  // A new test expression made a node of the graph; its node id.
  OdDbEvalNodeId addTestNode(OdDbEvalGraph* graph);
  // A new object of the class made a node of the graph, returned open for write.
  template <class T>
  OdSmartPtr<T> addNode(OdDbEvalGraph* graph) {
    OdSmartPtr<T> node = T::createObject();
    graph->insertNode(node);
    return node;
  }

  static inline OdRxModule* s_module = nullptr;
  OdStaticRxObject<ExHostAppServices> host;
  OdDbDatabasePtr database;
};

// Writes the object's DXF fields through a test filer of the version and answers it rewound.
OdTestDxfFilerPtr dxfOf(const OdDbObject* object, OdDb::DwgVersion version = OdDb::kAC1027,
                        OdDb::FilerType type = OdDb::kFileFiler);
// The same for the DWG fields.
OdTestDwgFilerPtr dwgOf(const OdDbObject* object, OdDb::DwgVersion version = OdDb::kAC1027,
                        OdDb::FilerType type = OdDb::kFileFiler);
// The group codes the object writes after those of the object base (from its first marker on).
std::vector<int> ownGroupCodes(const OdTestDxfFiler& filer);
// The values of the groups of a code, as text, in order.
std::vector<std::string> groupTexts(const OdTestDxfFiler& filer, int code);
std::vector<OdInt64> groupIntegers(const OdTestDxfFiler& filer, int code);

} // namespace dynblocks_test
