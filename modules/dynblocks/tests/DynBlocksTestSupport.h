#pragma once
// The shared fixture of the module's tests: the engine with the database module and
// "TD_DynBlocks" for the life of a test suite, a drawing per test with the blocks, graphs and
// references a dynamic block needs, and three test classes: an expression that logs the graph's
// hooks, an element with three connection points that stands in for an action, and a parameter
// that keeps whatever values it is given.

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParameterImpl.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"
#include "modules/dynblocks/graph/OdDbEvalExprImpl.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/ExHostAppServices.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class OdDbLine;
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

// A parameter that keeps the values it is given, by name, in the order first set; it describes one
// writable property per name (of the value's kind) and answers the values it keeps. Every set is
// logged ("set <name>=<value>"). Registered as "LumdexTestParameter".
class TestParameterImpl : public OdDbBlockParameterImpl {
public:
  void connectionNames(OdArray<OdString>& names) const override;
  OdResBufPtr connectionValue(const OdString& name) const override;
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // False for the name "refused"; else keeps a copy of the value.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;
  OdInt32 gripIndex(OdDbEvalNodeId /*gripNodeId*/) const override { return 4; }

  std::vector<std::pair<OdString, OdResBufPtr>> m_values;
};

class TestParameter : public OdDbBlockParameter {
  OD_DB_DECLARE_CLASS(TestParameter)

public:
  // Sets a value, whatever its name, without the log.
  void keep(const OdString& name, const OdResBuf* value);
  OdResBufPtr kept(const OdString& name) const;

  // The object's fields, then the count of values and each name with its value.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;

protected:
  explicit TestParameter(OdDbObjectImpl* impl) noexcept : OdDbBlockParameter(impl) {}
};
using TestParameterPtr = OdSmartPtr<TestParameter>;

// The text of a value for logs and comparisons: "<code>:<value>", "null" for none.
std::string valueText(const OdResBuf* value);

// The properties of a block reference; the one of that name (null when there is none).
OdDbDynBlockReferencePropertyArray propertiesOf(const OdDbObjectId& referenceId);
OdDbDynBlockReferencePropertyPtr propertyOf(const OdDbObjectId& referenceId, const char* name);
// The representation context a reference holds.
OdDbBlockRepresentationContextPtr contextOf(const OdDbObjectId& referenceId);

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

  // A block record named so, holding the entities (given as new objects); a dynamic block
  // definition carries "AcDbDynamicBlockTrueName" with the name. Its id.
  OdDbObjectId addBlock(const OdString& name, const std::vector<OdDbEntityPtr>& entities,
                        bool dynamic = true);
  // A new evaluation graph under "ACAD_ENHANCEDBLOCK" of the block's extension dictionary, open
  // for write.
  OdDbEvalGraphPtr addGraph(const OdDbObjectId& blockId);
  // A reference of the block in model space at the position; its id.
  OdDbObjectId insert(const OdDbObjectId& blockId, const OdGePoint3d& position = OdGePoint3d());
  // The ids of the block's entities in order.
  OdDbObjectIdArray entityIds(const OdDbObjectId& blockId);
  // The block a reference shows.
  OdDbObjectId blockOf(const OdDbObjectId& referenceId);

  static inline OdRxModule* s_module = nullptr;
  OdStaticRxObject<ExHostAppServices> host;
  OdDbDatabasePtr database;
};

// A new line between the points.
OdSmartPtr<OdDbLine> lineOf(const OdGePoint3d& start, const OdGePoint3d& end);

// Stretch points of a line while an object of it lives: 0 the start, 1 the end (a line has no
// grip-points extension without the grip-points module).
class LineStretchPointsAttached {
public:
  LineStretchPointsAttached();
  ~LineStretchPointsAttached();
  LineStretchPointsAttached(const LineStretchPointsAttached&) = delete;
  LineStretchPointsAttached& operator=(const LineStretchPointsAttached&) = delete;

private:
  OdRxObjectPtr m_extension;
};

// An array of the values.
template <class T>
OdArray<T> arrayOf(std::initializer_list<T> values) {
  OdArray<T> array;
  for (const T& value : values)
    array.append(value);
  return array;
}

// A DXF input: the subclass markers, then the groups the function writes; rewound.
OdTestDxfFilerPtr dxfInput(std::initializer_list<const OdChar*> markers,
                           const std::function<void(OdTestDxfFiler*)>& groups);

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
