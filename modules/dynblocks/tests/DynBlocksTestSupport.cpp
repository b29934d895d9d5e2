/*
 * Starts the engine and the module once per test suite, gives each test a fresh drawing, and
 * builds the blocks, graphs and references the tests work on. The test classes defined here report
 * through two process-wide containers: hookLog receives what they hear, and failingNodes decides
 * which expressions fail to evaluate. SetUp empties both, so nothing carries over between tests.
 * Test classes are registered after the module and removed before it, because they derive from its
 * classes. The filer helpers at the end write an object's fields into memory and hand them back
 * rewound, ready to be read or compared.
 */
#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/module/TD_DynBlocksModule.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/OdDwgModule.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <algorithm>
#include <sstream>

namespace dynblocks_test {

// A function-local static, built on first use and shared by every test object in the process.
// Callers get a reference, so a test may clear it midway to look at one step only.
std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}

// Holds bare node ids, so it doesn't tell graphs apart: id 2 fails in each graph that has a test
// expression with that id.
std::set<OdDbEvalNodeId>& failingNodes() {
  static std::set<OdDbEvalNodeId> nodes;
  return nodes;
}

// Keeps the low byte of each character, which is exact for ASCII names. Anything above 0xFF
// changes: U+0141 comes out as 'A' (0x41).
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Catches OdError only; another exception type passes through to the test framework.
OdResult errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The line belongs to no drawing yet. It gets an owner when addBlock appends it to a block.
OdDbLinePtr lineOf(const OdGePoint3d& start, const OdGePoint3d& end) {
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  return line;
}

// --- stretch points of lines ---

namespace {

// The two methods share one numbering: the order in which getGripPoints appends is the index that
// moveGripPointsAt receives.
class LineStretchPoints : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& points) const override {
    const OdDbLine* line = OdDbLine::castChecked(entity);
    points.append(line->startPoint());
    points.append(line->endPoint());
    return eOk;
  }
  // Offsets add to the current points. For a line from (0,0,0) to (10,0,0), index 1 with offset
  // (5,0,0) moves the end to (15,0,0) and leaves the start. Indices 0 and 1 together shift the
  // whole line, a repeated index moves its point again, and other indices are ignored.
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override {
    OdDbLine* line = OdDbLine::castChecked(entity);
    for (const OdInt32 index : indices) {
      if (index == 0)
        line->setStartPoint(line->startPoint() + offset);
      else if (index == 1)
        line->setEndPoint(line->endPoint() + offset);
    }
    return eOk;
  }
};

} // namespace

LineStretchPointsAttached::LineStretchPointsAttached()
    : m_extension(OdRxObjectImpl<LineStretchPoints>::createObject()) {
  // The extension sits on the class descriptor, so it serves all lines, not one. m_extension keeps
  // it alive for as long as it is attached.
  OdDbLine::classDescriptor()->attachExtension(OdDbGripPointsPE::classDescriptor(),
                                               m_extension.get());
}

// The body runs before the members are destroyed, so the extension is detached before m_extension
// lets go of it.
LineStretchPointsAttached::~LineStretchPointsAttached() {
  OdDbLine::classDescriptor()->detachExtension(OdDbGripPointsPE::classDescriptor());
}

// --- test expression ---

OD_RX_DEFINE_CLASS(TestExpr, OdDbEvalExpr, &TestExpr::pseudoConstructor,
                   .className = u"LumdexTestEvalExpr")

void TestExpr::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Pairs the class with OdDbEvalExprImpl, whose m_nodeId is read by log and evaluate.
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(TestExpr, OdDbEvalExprImpl)

void TestExpr::log(const std::string& text) const {
  // An entry is the text, a space and the id of the node that heard the hook: "eval 2" is node 2
  // evaluating.
  hookLog().push_back(text + " " + std::to_string(OdDbEvalExprImpl::getImpl(this)->m_nodeId));
}

// The base runs first, so the entry shows the node id as the base leaves it. onRemovedFromGraph
// keeps the same order.
void TestExpr::onAddedToGraph(OdDbEvalGraph* graph) {
  OdDbEvalExpr::onAddedToGraph(graph);
  log("added");
}

void TestExpr::onRemovedFromGraph(OdDbEvalGraph* graph) {
  OdDbEvalExpr::onRemovedFromGraph(graph);
  log("removed");
}

// Two ids appear: node 2 hearing that node 3 was removed logs "neighbour-3 2". onEdgeRemoved
// follows the same form with "edge-3 2".
void TestExpr::onNeighbourRemoved(OdDbEvalNodeId removedId) {
  log("neighbour-" + std::to_string(removedId));
}

void TestExpr::onEdgeRemoved(OdDbEvalNodeId otherId) {
  log("edge-" + std::to_string(otherId));
}

// Node 1 hearing of a two-way edge from 1 to 2 logs "edge+1>2b 1"; without the "b" the edge is
// one-way.
void TestExpr::onEdgeAdded(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional) {
  log("edge+" + std::to_string(fromId) + ">" + std::to_string(toId) + (bidirectional ? "b" : ""));
}

// The asterisk marks an active node, so node 1 logs "start* 1" when active and "start 1" when not.
// The end and abort hooks use the same mark.
void TestExpr::onEvaluationStart(bool active) {
  log(active ? "start*" : "start");
}

void TestExpr::onEvaluationEnd(bool active) {
  log(active ? "end*" : "end");
}

void TestExpr::onEvaluationAbort(bool active) {
  log(active ? "abort*" : "abort");
}

// Logs before answering, so a node listed in failingNodes still leaves its "eval" entry.
bool TestExpr::evaluate(const OdDbEvalContext* /*context*/) {
  log("eval");
  return failingNodes().count(OdDbEvalExprImpl::getImpl(this)->m_nodeId) == 0;
}

// --- test action ---

namespace {

// The three entries match the count 3 that TestActionImpl passes to OdDbConnectionPointsImpl;
// change both together.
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

// --- test parameter ---

std::string valueText(const OdResBuf* value) {
  if (!value)
    return "null";
  // The group code leads, so equal numbers of different kinds stay distinct: 70 with 2 gives
  // "70:2", while 90 with 2 gives "90:2".
  std::string text = std::to_string(value->groupCode()) + ":";
  // The code alone decides which getter is used.
  switch (oddbDxfCodeValueType(value->groupCode())) {
  case OdDxfValueKind::Text:
    return text + narrow(value->getString());
  case OdDxfValueKind::Real: {
    std::ostringstream real;
    // Stream output drops trailing zeros, giving "40:2.5" where std::to_string would give
    // "2.500000". It keeps six significant digits, so values that differ only beyond that read the
    // same.
    real << value->getDouble();
    return text + real.str();
  }
  case OdDxfValueKind::Int16:
    return text + std::to_string(value->getInt16());
  case OdDxfValueKind::Int32:
    return text + std::to_string(value->getInt32());
  case OdDxfValueKind::Point: {
    const OdGePoint3d& point = value->getPoint3d();
    std::ostringstream out;
    out << "(" << point.x << "," << point.y << "," << point.z << ")";
    return text + out.str();
  }
  default:
    return text + "?";
  }
}

// Reads the reference anew at each call, so a test sees the properties as they are now. An id that
// can't be opened throws.
OdDbDynBlockReferencePropertyArray propertiesOf(const OdDbObjectId& referenceId) {
  OdDbDynBlockReferencePropertyArray properties;
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
  OdDbDynBlockReference(reference).getBlockProperties(properties);
  return properties;
}

OdDbDynBlockReferencePropertyPtr propertyOf(const OdDbObjectId& referenceId, const char* name) {
  for (const OdDbDynBlockReferencePropertyPtr& property : propertiesOf(referenceId)) {
    if (narrow(property->propertyName()) == name)
      return property;
  }
  // Records a failure without stopping the test, so the caller still receives a null pointer and
  // must not dereference it unchecked.
  ADD_FAILURE() << "no property " << name;
  return OdDbDynBlockReferencePropertyPtr();
}

OdDbBlockRepresentationContextPtr contextOf(const OdDbObjectId& referenceId) {
  return OdDbBlockRepresentationContext::getRepresentationContext(
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get()));
}

void TestParameterImpl::connectionNames(OdArray<OdString>& names) const {
  for (const auto& [name, value] : m_values)
    names.append(name);
}

// The matrix is a mere placeholder: propertyValue ignores it here.
OdResBufPtr TestParameterImpl::connectionValue(const OdString& name) const {
  return propertyValue(name, OdGeMatrix3d::kIdentity);
}

// Property and connection share one name, so each kept value can be reached either way.
void TestParameterImpl::describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const {
  for (const auto& [name, value] : m_values) {
    OdDbBlockPropertyDescriptor descriptor;
    descriptor.propertyName = name;
    descriptor.connectionName = name;
    // A name may be kept with no value, and then there is no buffer to take a group code from.
    descriptor.valueType = value.isNull() ? OdDbEvalExpr::kNoValueType : value->groupCode();
    // A value kept under the name "readOnly" gives tests a property that is described as not
    // writable.
    descriptor.readOnly = name == u"readOnly";
    descriptor.show = m_showProperties;
    descriptors.append(descriptor);
  }
}

// Hands out the held buffer itself, not a copy. A null answer means either an unknown name or a
// name kept without a value.
OdResBufPtr TestParameterImpl::propertyValue(const OdString& name,
                                             const OdGeMatrix3d& /*blockXform*/) const {
  for (const auto& [kept, value] : m_values) {
    if (kept == name)
      return value;
  }
  return OdResBufPtr();
}

// The refusal comes before the log, so a refused set leaves no entry. An accepted one logs, for
// instance, "set Distance=40:2.5".
bool TestParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                         const OdGeMatrix3d& /*blockXform*/) {
  if (name == u"refused")
    return false;
  hookLog().push_back("set " + narrow(name) + "=" + valueText(value));
  OdResBufPtr copy;
  // Takes a copy, so later changes to the caller's buffer don't reach the kept value. A null value
  // is kept as null.
  if (value) {
    copy = OdResBuf::newRb(value->groupCode());
    copy->copyFrom(value);
  }
  for (auto& [kept, held] : m_values) {
    if (kept == name) {
      // Replacing in place keeps the name's position, and with it the order that connectionNames
      // and describeProperties give.
      held = copy;
      return true;
    }
  }
  m_values.emplace_back(name, copy);
  return true;
}

OD_RX_DEFINE_CLASS(TestParameter, OdDbBlockParameter, &TestParameter::pseudoConstructor,
                   .className = u"LumdexTestParameter")

void TestParameter::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Pairs the class with TestParameterImpl, which the static_casts in the methods below depend on.
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(TestParameter, TestParameterImpl)

void TestParameter::keep(const OdString& name, const OdResBuf* value) {
  auto* impl = static_cast<TestParameterImpl*>(OdDbObjectImpl::getImpl(this));
  OdResBufPtr copy;
  if (value) {
    copy = OdResBuf::newRb(value->groupCode());
    copy->copyFrom(value);
  }
  for (auto& [kept, held] : impl->m_values) {
    if (kept == name) {
      held = copy;
      return;
    }
  }
  impl->m_values.emplace_back(name, copy);
}

OdResBufPtr TestParameter::kept(const OdString& name) const {
  return static_cast<TestParameterImpl*>(OdDbObjectImpl::getImpl(this))
      ->propertyValue(name, OdGeMatrix3d::kIdentity);
}

OdResult TestParameter::readDwgFields(OdDbDwgFiler* filer) {
  // The base fields come first in the stream. If they fail, the values held so far stay as they
  // were.
  const OdResult result = OdDbBlockParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  auto* impl = static_cast<TestParameterImpl*>(OdDbObjectImpl::getImpl(this));
  // Reading replaces the values; without this, a second read into the same object would add
  // duplicates.
  impl->m_values.clear();
  const OdInt32 count = filer->readInt32();
  for (OdInt32 i = 0; i < count; ++i) {
    // The name is read in its own statement because the order in which call arguments are
    // evaluated isn't fixed, and the stream has the name before the value.
    const OdString name = filer->readString();
    impl->m_values.emplace_back(name, filer->readBool() ? oddbReadResBuf(filer) : OdResBufPtr());
  }
  return eOk;
}

// Must mirror readDwgFields item by item, as DWG data carries no tags. For "a" without a value and
// "b" with one, it writes 2, "a", false, "b", true and b's buffer.
void TestParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockParameter::writeDwgFields(filer);
  const auto* impl = static_cast<const TestParameterImpl*>(OdDbObjectImpl::getImpl(this));
  filer->writeInt32(OdInt32(impl->m_values.size()));
  for (const auto& [name, value] : impl->m_values) {
    filer->writeString(name);
    filer->writeBool(!value.isNull());
    if (!value.isNull())
      oddbDwgOutResBuf(filer, value);
  }
}

// --- fixture ---

namespace {

// The system services of the programs: files, GUIDs and the code page.
OdRxSystemServices* systemServices() {
  // Static, so the same services outlast each engine start and stop when several suites run in one
  // process.
  static OdStaticRxObject<ExSystemServices> services;
  return &services;
}

} // namespace

// Each step needs the one before: the module registers with a running engine, and the test classes
// need the module's classes as parents.
void DynBlocksTest::SetUpTestSuite() {
  oddbStartEngine(systemServices());
  s_module = TD_DynBlocksModule::createModule(TD_DynBlocksModule::kModuleName);
  s_module->initApp();
  TestExpr::rxInit();
  TestAction::rxInit();
  TestParameter::rxInit();
}

// Undoes SetUpTestSuite in reverse order.
void DynBlocksTest::TearDownTestSuite() {
  TestParameter::rxUninit();
  TestAction::rxUninit();
  TestExpr::rxUninit();
  s_module->uninitApp();
  s_module->deleteModule();
  s_module = nullptr;
  oddbStopEngine();
}

void DynBlocksTest::SetUp() {
  // Both containers outlive a test, so they are emptied before each one.
  hookLog().clear();
  failingNodes().clear();
  database = host.createDatabase(true);
}

void DynBlocksTest::TearDown() {
  // Drops the drawing while host, which created it, and the engine are still there.
  database.release();
}

OdDbEvalGraphPtr DynBlocksTest::newGraph() {
  OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  EXPECT_EQ(graph->addToDatabase(database), eOk);
  return graph;
}

// The id returned is the one to put into failingNodes or to expect in hookLog.
OdDbEvalNodeId DynBlocksTest::addTestNode(OdDbEvalGraph* graph) {
  return graph->insertNode(TestExpr::createObject());
}

OdDbObjectId DynBlocksTest::addBlock(const OdString& name,
                                     const std::vector<OdDbEntityPtr>& entities, bool dynamic) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  // The record joins the block table before it receives entities or xdata, so both are added to an
  // object that already has a database and an id.
  const OdDbObjectId blockId =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get())
          ->add(block);
  for (const OdDbEntityPtr& entity : entities)
    block->appendEntity(entity);
  if (dynamic) {
    // Xdata may only name a registered application, so the name is registered before setXData uses
    // it.
    database->newRegApp(OdString(u"AcDbDynamicBlockTrueName"));
    // Group 1001 names the application and must lead the chain; the 1000 string after it carries
    // the block's own name.
    const OdResBufPtr xdata = OdResBuf::newRbFromWideChars(1001, u"AcDbDynamicBlockTrueName");
    xdata->setNext(OdResBuf::newRbFromOdString(1000, name));
    block->setXData(xdata);
  }
  return blockId;
}

OdDbEvalGraphPtr DynBlocksTest::addGraph(const OdDbObjectId& blockId) {
  const OdDbObjectPtr block = blockId.openObjectOrThrow(OdDb::kForWrite);
  // A block that already has an extension dictionary keeps it, along with its other entries.
  if (block->extensionDictionary().isNull())
    block->createExtensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  dictionary->setEntry(OdString(u"ACAD_ENHANCEDBLOCK"), graph);
  return graph;
}

// The reference gets its block and position before it is appended; its id exists only once model
// space owns it.
OdDbObjectId DynBlocksTest::insert(const OdDbObjectId& blockId, const OdGePoint3d& position) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(database);
  reference->setBlockTableRecord(blockId);
  reference->setPosition(position);
  return OdDbBlockTableRecord::cast(
             database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(reference);
}

OdDbObjectIdArray DynBlocksTest::entityIds(const OdDbObjectId& blockId) {
  OdDbObjectIdArray ids;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ids.append(it->objectId());
  return ids;
}

// Looked up at each call, so a test can compare the block before and after a property change.
OdDbObjectId DynBlocksTest::blockOf(const OdDbObjectId& referenceId) {
  return OdDbBlockReference::cast(referenceId.openObjectOrThrow().get())->blockTableRecord();
}

// --- filers ---

OdTestDxfFilerPtr dxfOf(const OdDbObject* object, OdDb::DwgVersion version, OdDb::FilerType type) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type, version, object->database());
  // Has values equal to their defaults written too, so the list of group codes doesn't depend on
  // them.
  filer->setIncludesDefaultValues(true);
  object->writeDxfFields(filer);
  filer->rewind();
  return filer;
}

OdTestDwgFilerPtr dwgOf(const OdDbObject* object, OdDb::DwgVersion version, OdDb::FilerType type) {
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, object->database());
  object->writeDwgFields(filer);
  // Back to the start, so the same filer can feed readDwgFields.
  filer->rewind();
  return filer;
}

// The markers go in first, in the order given, so they should run from base class to derived class
// as a reader expects them. The list may be empty.
OdTestDxfFilerPtr dxfInput(std::initializer_list<const OdChar*> markers,
                           const std::function<void(OdTestDxfFiler*)>& groups) {
  OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  for (const OdChar* marker : markers)
    input->writeSubclassMarker(OdString(marker));
  groups(input);
  input->rewind();
  return input;
}

std::vector<int> ownGroupCodes(const OdTestDxfFiler& filer) {
  std::vector<int> codes = filer.groupCodes();
  // Group 100 is the subclass marker. Codes 5, 330, 100, 90 give 100, 90: the marker itself stays.
  // Without a marker the result is empty.
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  return std::vector<int>(marker, codes.end());
}

// Collects every match in the order written, and gives an empty list when the code doesn't occur.
std::vector<std::string> groupTexts(const OdTestDxfFiler& filer, int code) {
  std::vector<std::string> texts;
  for (const OdTestFilerValue& item : filer.items()) {
    if (item.groupCode == code)
      texts.push_back(narrow(item.text));
  }
  return texts;
}

// Reads the integer member of each item, so it is meant for codes that hold integers.
std::vector<OdInt64> groupIntegers(const OdTestDxfFiler& filer, int code) {
  std::vector<OdInt64> values;
  for (const OdTestFilerValue& item : filer.items()) {
    if (item.groupCode == code)
      values.push_back(item.integer);
  }
  return values;
}

} // namespace dynblocks_test
