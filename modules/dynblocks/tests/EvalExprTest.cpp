// Evaluation expressions (their filed value in DWG and DXF, the conversion for older releases,
// the owning graph) and evaluation contexts.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/graph/OdDbEvalContext.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/services/OdDbProxy.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using EvalExpr = DynBlocksTest;

OdResBufPtr textOf(int code, const OdChar* text) {
  return OdResBuf::newRbFromWideChars(code, text);
}

// Files one value per case, checks the tail of the stream, then reads the stream into a second
// expression. Group codes are folded on the way: text of group 1 is filed as type 1 and comes back
// as 300, and an angle of group 50 is filed as type 40 and comes back as 140.
TEST_F(EvalExpr, DwgValueIsFiledByItsKind) {
  struct Case {
    const char* name;
    OdResBufPtr value;
    OdInt16 type;              // the code written
    OdTestFilerValueKind kind; // the payload's kind
    int readBack;              // the group of the value read back; 0 for none
  };
  OdResBufPtr handle = OdResBuf::newRb(330);
  handle->setHandle(OdDbHandle(0x2A));
  OdBinaryData bytes;
  bytes.append(7);
  // The boolean shares type 70 with the 16-bit integer, so it comes back as group 70 and its
  // boolean nature is lost. A binary chunk has no type code and is filed just like an absent
  // value.
  const Case cases[] = {
      {"text 1", textOf(1, u"abc"), 1, OdTestFilerValueKind::String, 300},
      {"text 300", textOf(300, u"abc"), 1, OdTestFilerValueKind::String, 300},
      {"boolean", OdResBuf::newRbBool(290, true), 70, OdTestFilerValueKind::Int16, 70},
      {"16-bit", OdResBuf::newRbInt16(70, -3), 70, OdTestFilerValueKind::Int16, 70},
      {"32-bit", OdResBuf::newRbInt32(90, 70000), 90, OdTestFilerValueKind::Int32, 90},
      {"real 40", OdResBuf::newRbDouble(40, 2.5), 40, OdTestFilerValueKind::Double, 140},
      {"angle", OdResBuf::newRbDouble(50, 0.5), 40, OdTestFilerValueKind::Double, 140},
      {"point 10", OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3)), 11,
       OdTestFilerValueKind::Point3d, 11},
      {"reference", handle, 91, OdTestFilerValueKind::Handle, 330},
      {"binary chunk", OdResBuf::newRb(1004), OdDbEvalExpr::kNoValueType,
       OdTestFilerValueKind::UInt32, 0},
      {"no value", OdResBufPtr(), OdDbEvalExpr::kNoValueType, OdTestFilerValueKind::UInt32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestExprPtr expression = TestExpr::createObject();
    expression->setNodeId(5);
    expression->setValue(c.value);
    const OdTestDwgFilerPtr filer = dwgOf(expression);
    const auto& values = filer->values();
    // ... reserved id, version, maintenance, type code [, payload], node id.
    const std::size_t type = values.size() - (c.readBack ? 3 : 2);
    // The type code is located from the back, since the fields of the base class come first. With
    // a payload the stream ends in type, payload, node id, so the type is third from last; without
    // one it is second from last.
    EXPECT_EQ(values[type - 3].integer, -1);
    EXPECT_EQ(values[type - 2].integer, 31);
    EXPECT_EQ(values[type - 1].integer, 1);
    EXPECT_EQ(values[type].kind, OdTestFilerValueKind::Int16);
    EXPECT_EQ(values[type].integer, c.type);
    // Without a payload the item after the type code is already the node id, which is why those
    // cases expect UInt32.
    EXPECT_EQ(values[type + 1].kind, c.kind);
    EXPECT_EQ(values.back().integer, 5);

    const TestExprPtr read = TestExpr::createObject();
    ASSERT_EQ(read->readDwgFields(filer), eOk);
    const OdResBufPtr value = read->value();
    if (!c.readBack) {
      EXPECT_TRUE(value.isNull());
      continue;
    }
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), c.readBack);
    if (c.readBack == 330) {
      EXPECT_EQ(OdUInt64(value->getHandle()), 0x2Au);
    }
    // Both the real of group 40 and the angle of group 50 arrive here. The number has to be
    // unchanged, so 0.5 stays 0.5 although its group no longer says angle.
    if (c.readBack == 140) {
      EXPECT_EQ(value->getDouble(), c.value->getDouble());
    }
  }
}

// Writing a point of group 10 gives type 11 with three coordinates, so a stream with type 10 is
// put together by hand to reach the reader's two-dimensional branch.
TEST_F(EvalExpr, DwgCodeTenReadsATwoDimensionalPoint) {
  const TestExprPtr source = TestExpr::createObject();
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  // The qualified call files the base-class fields alone. The override would add the expression's
  // own fields, which the lines below supply instead.
  source->OdDbObject::writeDwgFields(filer);
  filer->writeInt32(-1);
  filer->writeInt32(31);
  filer->writeInt32(1);
  filer->writeInt16(10);
  filer->writePoint2d(OdGePoint2d(3, 4));
  filer->writeUInt32(2);
  filer->rewind();
  const TestExprPtr read = TestExpr::createObject();
  ASSERT_EQ(read->readDwgFields(filer), eOk);
  ASSERT_FALSE(read->value().isNull());
  EXPECT_EQ(read->value()->groupCode(), 10);
  // The missing z is filled with 0, so (3, 4) becomes (3, 4, 0).
  EXPECT_EQ(read->value()->getPoint3d(), OdGePoint3d(3, 4, 0));
  // The node id follows the point, so getting 2 here shows that the reader took exactly the
  // two-dimensional point and stayed in step with the stream.
  EXPECT_EQ(read->nodeId(), 2u);
}

// Without a value the groups end at 99. With one, a text group 1 and a type group 70 come before
// the payload.
TEST_F(EvalExpr, DxfWritesTheValueOnlyWhenThereIsOne) {
  const TestExprPtr expression = TestExpr::createObject();
  EXPECT_EQ(ownGroupCodes(*dxfOf(expression)), (std::vector<int>{100, 90, 98, 99}));
  EXPECT_EQ(groupIntegers(*dxfOf(expression), 98), (std::vector<OdInt64>{31}));
  EXPECT_EQ(groupIntegers(*dxfOf(expression), 99), (std::vector<OdInt64>{1}));

  expression->setValue(OdResBuf::newRbDouble(140, 2.5));
  const OdTestDxfFilerPtr written = dxfOf(expression);
  EXPECT_EQ(ownGroupCodes(*written), (std::vector<int>{100, 90, 98, 99, 1, 70, 140}));
  // Group 70 holds the type code as in DWG, not the payload's group: a value of group 140 is
  // announced as 40.
  EXPECT_EQ(groupIntegers(*written, 70), (std::vector<OdInt64>{40}));
  const TestExprPtr read = TestExpr::createObject();
  ASSERT_EQ(read->readDxfFields(written), eOk);
  ASSERT_FALSE(read->value().isNull());
  EXPECT_EQ(read->value()->groupCode(), 140);
  EXPECT_EQ(read->value()->getDouble(), 2.5);

  // A kind without a type code writes none but says so.
  expression->setValue(OdResBuf::newRb(1004));
  const OdTestDxfFilerPtr lost = dxfOf(expression);
  EXPECT_EQ(ownGroupCodes(*lost), (std::vector<int>{100, 90, 98, 99, 1, 70}));
  // The same object is read into again and still holds 2.5 from above, so a null value here also
  // proves that reading discards the earlier value.
  ASSERT_EQ(read->readDxfFields(lost), eOk);
  EXPECT_TRUE(read->value().isNull());
}

// Each case breaks one thing. In the first, group 90 stands where the subclass marker is expected;
// in the second, the text group 1 is followed by 90 instead of the type group 70.
TEST_F(EvalExpr, MalformedDxfGivesBadSequence) {
  struct Case {
    const char* name;
    bool marker;
    int afterText; // the group after the 1
  };
  for (const Case& c : {Case{"no marker", false, 70}, Case{"1 without 70", true, 90}}) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
    if (c.marker)
      input->writeSubclassMarker(OdString(u"AcDbEvalExpr"));
    input->writeUInt32(90, 3);
    input->writeString(1, OdString());
    input->writeInt16(c.afterText, 40);
    input->rewind();
    EXPECT_EQ(TestExpr::createObject()->readDxfFields(input), eBadDxfSequence);
  }
}

// Decomposes a graph for saving and looks at what became of its expression. R12 erases it even
// with round trip on, R14 turns it into a proxy or erases it depending on the setting, and 2000
// leaves it as it was.
TEST_F(EvalExpr, SaveToAnOlderReleaseErasesOrProxiesTheExpression) {
  struct Case {
    const char* name;
    OdDb::DwgVersion version;
    bool roundTrip;
    const char* afterwards; // "erased", "proxy" or "kept"
  };
  const Case cases[] = {{"R12", OdDb::kAC1009, true, "erased"},
                        {"R14 with round trip", OdDb::kAC1014, true, "proxy"},
                        {"R14 without round trip", OdDb::kAC1014, false, "erased"},
                        {"2000", OdDb::kAC1015, false, "kept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting belongs to the host and outlives the loop, so it is put back to true after the
    // last case.
    host.setSAVEROUNDTRIP(c.roundTrip);
    // Decomposing changes the objects for good, so each case works on a database of its own.
    database = host.createDatabase(true);
    OdDbObjectId graphId;
    OdDbObjectId expressionId;
    {
      // The scope ends the use of the graph and its expression before the graph is opened for
      // write below. Their ids are enough to find them again.
      const OdDbEvalGraphPtr graph = newGraph();
      addTestNode(graph);
      graphId = graph->objectId();
      expressionId = graph->openNode(1)->objectId();
    }
    {
      // Decomposition is asked of the graph alone; what happens to the expression follows from
      // that call.
      const OdDbObjectPtr graph = graphId.openObjectOrThrow(OdDb::kForWrite);
      OdDbObjectImpl::getImpl(graph)->decomposeForSave(graph, OdDb::kDwg, c.version);
    }
    const std::string expected = c.afterwards;
    EXPECT_EQ(expressionId.isErased(), expected == "erased");
    // An erased expression can't be opened in the normal way, and openObjectOrThrow would end the
    // test with an exception.
    if (expected == "erased")
      continue;
    const OdDbObjectPtr after = expressionId.openObjectOrThrow(OdDb::kForRead);
    // Both casts are checked in every remaining case, so a proxy must no longer be a TestExpr and
    // a kept expression must not be a proxy.
    EXPECT_EQ(!OdDbProxyObject::cast(after.get()).isNull(), expected == "proxy");
    EXPECT_EQ(!TestExpr::cast(after.get()).isNull(), expected == "kept");
  }
  host.setSAVEROUNDTRIP(true);
}

// An expression without an owner has no graph and gives null, whereas one owned by some other
// object, here the named objects dictionary, throws.
TEST_F(EvalExpr, OwningGraphOfAResidentExpressionIsItsOwner) {
  const TestExprPtr loose = TestExpr::createObject();
  database->addObject(loose);
  EXPECT_TRUE(loose->owningGraph().isNull());
  const TestExprPtr misplaced = TestExpr::createObject();
  database->addObject(misplaced, database->getNamedObjectsDictionaryId());
  EXPECT_EQ(errorOf([&] { misplaced->owningGraph(); }), eNotThatKindOfClass);

  // The comparison is about the class, not identity: two separate TestExpr objects match, a grip
  // expression doesn't, and null gives false instead of failing.
  EXPECT_TRUE(loose->isSameClassAs(misplaced));
  EXPECT_FALSE(loose->isSameClassAs(OdDbBlockGripExpr::createObject()));
  EXPECT_FALSE(loose->isSameClassAs(nullptr));
}

// --- contexts ---

using EvalContext = DynBlocksTest;

std::vector<std::string> namesOf(const OdDbEvalContext* context) {
  std::vector<std::string> names;
  for (OdDbEvalContextIteratorPtr it = context->createIterator(); !it->atEnd(); it->advance())
    names.push_back(narrow(it->currentPair().name()));
  return names;
}

// Names go in as b, A, a, b and come out as A, a, b: the order is by code unit (0x41, 0x61, 0x62),
// so case matters. The second b neither adds an entry nor replaces the object of the first.
TEST_F(EvalContext, EntriesKeepTheFirstObjectAndTheOrderOfTheirCodeUnits) {
  const OdResBufPtr first = OdResBuf::newRb();
  const OdResBufPtr second = OdResBuf::newRb();
  const OdDbEvalContextPtr context = OdRxObjectImpl<OdDbEvalContext>::createObject();
  context->putEntry(OdDbEvalContextPair(OdString(u"b"), first));
  context->putEntry(OdDbEvalContextPair(OdString(u"A"), second));
  context->putEntry(OdDbEvalContextPair(OdString(u"a"), second));
  context->putEntry(OdDbEvalContextPair(OdString(u"b"), second));
  EXPECT_EQ(namesOf(context), (std::vector<std::string>{"A", "a", "b"}));

  // The pair serves as both key and result: the lookup goes by its name and fills in its object.
  // On a miss the object passed in is left alone, as the pair named B shows.
  OdDbEvalContextPair pair(OdString(u"b"), nullptr);
  ASSERT_TRUE(context->lookUpEntry(pair));
  EXPECT_EQ(pair.object(), first.get());
  OdDbEvalContextPair absent(OdString(u"B"), second);
  EXPECT_FALSE(context->lookUpEntry(absent));
  EXPECT_EQ(absent.object(), second.get());

  context->dropEntry(OdString(u"a"));
  // Dropping a name that isn't there is silently accepted.
  context->dropEntry(OdString(u"missing"));
  EXPECT_EQ(namesOf(context), (std::vector<std::string>{"A", "b"}));

  const OdDbEvalContextIteratorPtr it = context->createIterator();
  it->advance();
  it->toFirst();
  EXPECT_EQ(narrow(it->currentPair().name()), "A");
}

// Over an empty context the iterator can still be asked for its current pair. It gives one with an
// empty name, and advance reports false.
TEST_F(EvalContext, IteratorOverAnEmptyContextIsAtItsEnd) {
  const OdDbEvalContextIteratorPtr it =
      OdRxObjectImpl<OdDbEvalContext>::createObject()->createIterator();
  EXPECT_TRUE(it->atEnd());
  EXPECT_FALSE(it->advance());
  EXPECT_TRUE(it->currentPair().name().isEmpty());
}

// A null context and a context without the entry both give null. When the entry exists, the result
// is the very object that was put in, not a copy.
TEST_F(EvalContext, EvaluationDataIsFoundUnderItsName) {
  const OdResBufPtr data = OdResBuf::newRb();
  const OdDbEvalContextPtr context = OdRxObjectImpl<OdDbEvalContext>::createObject();
  EXPECT_EQ(OdDbBlockElementImpl::evaluationData(context), nullptr);
  EXPECT_EQ(OdDbBlockElementImpl::evaluationData(nullptr), nullptr);
  context->putEntry(OdDbEvalContextPair(OdString(u"DD_ENHANCEDBLOCK_EVALUATE"), data));
  EXPECT_EQ(OdDbBlockElementImpl::evaluationData(context), data.get());
}

} // namespace
} // namespace dynblocks_test
