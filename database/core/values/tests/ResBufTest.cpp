/*
 * Pins down how a result buffer ties its group code to one kind of stored value: the code selects
 * the kind, getters and setters accept or refuse by it, and changing the code keeps or resets the
 * storage. Tests that create buffers first open a scope that registers the class in a test
 * runtime, except the registration test, which does those steps by hand. Buffers are declared
 * after the scope, so they are destroyed before the class is unregistered. Reference counts and
 * chain links are checked as well, since a buffer holds its successor and shares nested objects.
 */
#include "database/core/values/OdResBuf.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <vector>

namespace {

// The run time with the buffer class registered.
class ResBufScope {
public:
  // m_runtime is constructed before this body runs and destroyed after the destructor body, so the
  // class is registered and unregistered while the runtime is up.
  ResBufScope() { OdResBuf::rxInit(); }
  ~ResBufScope() { OdResBuf::rxUninit(); }

private:
  OdTestRuntimeScope m_runtime;
};

// Follows next() from head to the null link and collects the codes in chain order; a null head
// gives an empty list. The const_cast is there for the smart pointer, which takes a non-const
// buffer, and the walk changes no codes or links.
std::vector<int> codesOf(const OdResBuf* head) {
  std::vector<int> codes;
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(head)); !buffer.isNull(); buffer = buffer->next())
    codes.push_back(buffer->groupCode());
  return codes;
}

// The group-code kind table as the format defines it, row by row; codes not listed have kind 0.
struct KindRow {
  int first;
  int last;
  int kind;
};
const KindRow kGoldenKinds[] = {
    {-6, -5, 0},     {-4, -4, 2},     {-3, -3, 0},      {-2, -2, 15},     {-1, -1, 14},
    {0, 4, 2},       {5, 5, 12},      {6, 8, 1},        {9, 9, 2},        {10, 19, 9},
    {20, 49, 7},     {50, 59, 8},     {60, 79, 5},      {80, 89, 0},      {90, 99, 6},
    {100, 102, 2},   {103, 104, 0},   {105, 105, 12},   {106, 109, 0},    {110, 119, 9},
    {120, 149, 7},   {150, 159, 0},   {160, 169, 18},   {170, 179, 5},    {180, 209, 0},
    {210, 219, 9},   {220, 220, 7},   {221, 223, 9},    {224, 229, 0},    {230, 230, 7},
    {231, 233, 9},   {234, 269, 0},   {270, 279, 5},    {280, 289, 4},    {290, 299, 3},
    {300, 309, 2},   {310, 319, 10},  {320, 329, 13},   {330, 339, 14},   {340, 349, 15},
    {350, 359, 16},  {360, 369, 17},  {370, 389, 5},    {390, 399, 13},   {400, 409, 5},
    {410, 419, 2},   {420, 429, 6},   {430, 439, 2},    {440, 459, 6},    {460, 469, 7},
    {470, 479, 2},   {1000, 1002, 2}, {1003, 1003, 11}, {1004, 1004, 10}, {1005, 1005, 12},
    {1006, 1009, 0}, {1010, 1013, 9}, {1014, 1019, 0},  {1020, 1059, 7},  {1060, 1070, 5},
    {1071, 1071, 6}, {5000, 5000, 0}, {5001, 5001, 7},  {5002, 5002, 9},  {5003, 5003, 5},
    {5004, 5004, 8}, {5005, 5005, 2}, {5006, 5006, 15}, {5007, 5007, 0},  {5008, 5008, 8},
    {5009, 5009, 9}, {5010, 5010, 6}, {5011, 5019, 0},  {5020, 5020, 2},
};

// Scans the rows and returns the kind of the first that holds the code, both ends included. Code
// 75 falls in {60, 79, 5} and gives 5; code 500 lies between the 470 and 1000 rows and gives 0.
int goldenKind(int code) {
  for (const KindRow& row : kGoldenKinds) {
    if (code >= row.first && code <= row.last)
      return row.kind;
  }
  return 0;
}

TEST(ResBuf, KindTableMatchesGoldenTable) {
  // The range runs past both ends of the table, whose rows span -6 to 5020, so unlisted codes on
  // either side are tested too. The two values after the loop lie far outside it.
  for (int code = -10; code <= 5030; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(int(oddbDxfCodeValueType(code)), goldenKind(code));
  }
  EXPECT_EQ(oddbDxfCodeValueType(-100000), OdDxfValueKind::NoValue);
  EXPECT_EQ(oddbDxfCodeValueType(100000), OdDxfValueKind::NoValue);
}

// One buffer moved through every code in turn, holding a value of each kind it takes: each code
// keeps its kind's value (the sanitizers see a value kept or freed as another kind's).
TEST(ResBuf, EveryCodeKeepsTheValueOfItsKind) {
  const ResBufScope scope;
  OdResBufPtr buffer = OdResBuf::newRb();
  OdBinaryData bytes;
  bytes.append(7);
  for (int code = -10; code <= 5030; ++code) {
    SCOPED_TRACE(code);
    // The buffer arrives here still holding what the previous code left in it, so the change of
    // code has to replace that storage when the kind differs, for instance text at 9 giving way to
    // a point at 10.
    buffer->setGroupCode(code);
    ASSERT_EQ(buffer->groupCode(), code);
    const OdDxfValueKind kind = oddbDxfCodeValueType(code);
    const bool text = kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text ||
                      kind == OdDxfValueKind::LayerName || kind == OdDxfValueKind::HandleText;
    EXPECT_EQ(odTestCodeOf([&] { buffer->setString(u"图层"); }), text ? eOk : eInvalidResBuf);
    if (text) {
      EXPECT_EQ(buffer->getString(), OdString(u"图层"));
    }
    const bool point = kind == OdDxfValueKind::Point;
    EXPECT_EQ(odTestCodeOf([&] { buffer->setPoint3d(OdGePoint3d(1, 2, 3)); }),
              point ? eOk : eInvalidResBuf);
    if (point) {
      EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(1, 2, 3));
    }
    const bool binary = kind == OdDxfValueKind::Binary;
    EXPECT_EQ(odTestCodeOf([&] { buffer->setBinaryChunk(bytes); }), binary ? eOk : eInvalidResBuf);
    if (binary) {
      EXPECT_EQ(buffer->getBinaryChunk().length(), 1u);
    }
    const bool real = kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle;
    EXPECT_EQ(odTestCodeOf([&] { buffer->setDouble(0.5); }), real ? eOk : eInvalidResBuf);
    if (real) {
      EXPECT_EQ(buffer->getDouble(), 0.5);
    }
    // Colour is selected by code rather than kind: 5011 has kind 0 in the golden table, yet it is
    // the one code in this range that accepts setColor.
    const bool colour = code == 5011;
    EXPECT_EQ(odTestCodeOf([&] { buffer->setColor(OdCmColor()); }), colour ? eOk : eInvalidResBuf);
  }
}

TEST(ResBuf, NewBuffersHoldTheEmptyValueOfTheirCode) {
  const ResBufScope scope;
  OdResBufPtr fresh = OdResBuf::newRb();
  EXPECT_EQ(fresh->groupCode(), 5000);
  EXPECT_TRUE(fresh->next().isNull());
  EXPECT_EQ(fresh->getReferenceCount(), 1);
  EXPECT_EQ(OdResBuf::newRb(70)->getInt16(), 0);
  EXPECT_EQ(OdResBuf::newRb(90)->getInt32(), 0);
  EXPECT_EQ(OdResBuf::newRb(160)->getInt64(), 0);
  EXPECT_EQ(OdResBuf::newRb(40)->getDouble(), 0.0);
  EXPECT_EQ(OdResBuf::newRb(330)->getHandle(), OdDbHandle(0));
  EXPECT_TRUE(OdResBuf::newRb(1)->getString().isEmpty());
  EXPECT_EQ(OdResBuf::newRb(10)->getPoint3d(), OdGePoint3d(0, 0, 0));
  EXPECT_TRUE(OdResBuf::newRb(310)->getBinaryChunk().isEmpty());
  EXPECT_TRUE(OdResBuf::newRb(5011)->getColor()->isByLayer());
  EXPECT_TRUE(OdResBuf::newRb(-1)->storedObjectId().isNull());
  EXPECT_TRUE(OdResBuf::newRb(5023)->getResBuf().isNull());
  EXPECT_TRUE(OdResBuf::newRb(5007)->getSelectionSet().isNull());
}

// A narrower integer can be read through a wider getter with its sign kept, but a setter of
// another integer kind is refused. Reading downwards is limited: an Int16 buffer answers getInt8
// and getBool, while an Int32 buffer refuses getInt16, and so does a Bool buffer.
TEST(ResBuf, IntegerKindsConvertOnRead) {
  const ResBufScope scope;
  OdResBufPtr buffer = OdResBuf::newRbInt16(70, 5);
  EXPECT_EQ(buffer->getInt32(), 5);
  EXPECT_EQ(buffer->getInt64(), 5);
  EXPECT_TRUE(buffer->getBool());
  EXPECT_EQ(buffer->getInt8(), 5);
  EXPECT_EQ(odTestCodeOf([&] { buffer->getDouble(); }), eInvalidResBuf);

  buffer->setInt16(-2);
  EXPECT_EQ(buffer->getInt32(), -2);
  EXPECT_EQ(buffer->getInt64(), -2);

  OdResBufPtr int8 = OdResBuf::newRbInt8(280, -1);
  EXPECT_EQ(OdUInt8(int8->getInt8()), 0xFF);
  EXPECT_EQ(int8->getInt16(), -1);
  EXPECT_EQ(int8->getInt32(), -1);
  EXPECT_EQ(odTestCodeOf([&] { int8->setInt16(1); }), eInvalidResBuf);
  EXPECT_EQ(int8->getInt16(), -1);

  OdResBufPtr int32 = OdResBuf::newRbInt32(90, -7);
  EXPECT_EQ(int32->getInt64(), -7);
  EXPECT_EQ(odTestCodeOf([&] { int32->getInt16(); }), eInvalidResBuf);

  EXPECT_EQ(OdResBuf::newRbInt64(160, 1ll << 40)->getInt64(), 1ll << 40);
  OdResBufPtr flag = OdResBuf::newRbBool(290, true);
  EXPECT_TRUE(flag->getBool());
  EXPECT_EQ(odTestCodeOf([&] { flag->getInt16(); }), eInvalidResBuf);
  EXPECT_DOUBLE_EQ(OdResBuf::newRbDouble(50, 1.5)->getDouble(), 1.5);
}

// Two different errors signal a mismatch: getPoint3d and getBinaryChunk give eInvalidGroupCode,
// the other mismatched calls here eInvalidResBuf. The last row is no mismatch: code 330 holds a
// handle, but turning it into an id needs a database, and null is passed.
TEST(ResBuf, WrongKindsAreRefusedAndLeaveTheValue) {
  const ResBufScope scope;
  struct Row {
    int code;
    const char* operation;
    std::function<void(OdResBuf*)> call;
    OdResult expected;
  };
  const OdBinaryData bytes;
  const Row rows[] = {
      {70, "getString", [](OdResBuf* rb) { rb->getString(); }, eInvalidResBuf},
      {70, "setString", [](OdResBuf* rb) { rb->setString(u"x"); }, eInvalidResBuf},
      {70, "setBool", [](OdResBuf* rb) { rb->setBool(true); }, eInvalidResBuf},
      {70, "setInt8", [](OdResBuf* rb) { rb->setInt8(1); }, eInvalidResBuf},
      {70, "setInt32", [](OdResBuf* rb) { rb->setInt32(1); }, eInvalidResBuf},
      {70, "setInt64", [](OdResBuf* rb) { rb->setInt64(1); }, eInvalidResBuf},
      {70, "setDouble", [](OdResBuf* rb) { rb->setDouble(1); }, eInvalidResBuf},
      {70, "setPoint3d", [](OdResBuf* rb) { rb->setPoint3d(OdGePoint3d()); }, eInvalidResBuf},
      {70, "setPoint2d", [](OdResBuf* rb) { rb->setPoint2d(OdGePoint2d()); }, eInvalidResBuf},
      {70, "setBinaryChunk", [&](OdResBuf* rb) { rb->setBinaryChunk(bytes); }, eInvalidResBuf},
      {70, "getColor", [](OdResBuf* rb) { rb->getColor(); }, eInvalidResBuf},
      {70, "setColor", [](OdResBuf* rb) { rb->setColor(OdCmColor()); }, eInvalidResBuf},
      {70, "storedObjectId", [](OdResBuf* rb) { rb->storedObjectId(); }, eInvalidResBuf},
      {70, "getResBuf", [](OdResBuf* rb) { rb->getResBuf(); }, eInvalidResBuf},
      {70, "setResBuf", [](OdResBuf* rb) { rb->setResBuf(nullptr); }, eInvalidResBuf},
      {70, "getSelectionSet", [](OdResBuf* rb) { rb->getSelectionSet(); }, eInvalidResBuf},
      {70, "getHandle", [](OdResBuf* rb) { rb->getHandle(); }, eInvalidResBuf},
      {1004, "getPoint3d", [](OdResBuf* rb) { rb->getPoint3d(); }, eInvalidGroupCode},
      {10, "getBinaryChunk", [](OdResBuf* rb) { rb->getBinaryChunk(); }, eInvalidGroupCode},
      {6, "getHandle", [](OdResBuf* rb) { rb->getHandle(); }, eInvalidResBuf},
      {1000, "setHandle", [](OdResBuf* rb) { rb->setHandle(OdDbHandle(1)); }, eInvalidResBuf},
      // The id codes keep an id, not a handle.
      {-1, "getHandle", [](OdResBuf* rb) { rb->getHandle(); }, eInvalidResBuf},
      {-2, "setHandle", [](OdResBuf* rb) { rb->setHandle(OdDbHandle(1)); }, eInvalidResBuf},
      {5006, "getHandle", [](OdResBuf* rb) { rb->getHandle(); }, eInvalidResBuf},
      {5006, "setHandle", [](OdResBuf* rb) { rb->setHandle(OdDbHandle(1)); }, eInvalidResBuf},
      {330, "getObjectId", [](OdResBuf* rb) { rb->getObjectId(nullptr); }, eNoDatabase},
  };
  // Each row makes a fresh buffer, runs one call and compares the error. Rows with code 70 first
  // store 12, which shows that a refused setter leaves the old value in place rather than clearing
  // it to the default 0.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    SCOPED_TRACE(row.code);
    OdResBufPtr buffer = OdResBuf::newRb(row.code);
    if (row.code == 70)
      buffer->setInt16(12);
    EXPECT_EQ(odTestCodeOf([&] { row.call(buffer.get()); }), row.expected);
    EXPECT_EQ(buffer->groupCode(), row.code);
    if (row.code == 70) {
      EXPECT_EQ(buffer->getInt16(), 12);
    }
  }
  EXPECT_TRUE(OdResBuf::newRb(1004)->getBinaryChunk().isEmpty());
}

TEST(ResBuf, ShortcutReleasesBufferWhenItsSetterThrows) {
  const ResBufScope scope;
  // Code 1 holds text, so the Int16 setter inside the shortcut throws after the buffer exists,
  // when no caller has a pointer with which to free it.
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::newRbInt16(1, 5); }), eInvalidResBuf);
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::newRbDouble(70, 1.0); }), eInvalidResBuf);
}

// The 2d setters write x and y and leave z alone: after (5, 6, 7), setting (3, 4) gives (3, 4, 7).
// A new buffer has z 0, which is why the 2d shortcuts yield 0 there. Vectors share the point
// storage, so they are read back with getPoint3d.
TEST(ResBuf, PointsKeepZWhenSetIn2d) {
  const ResBufScope scope;
  OdResBufPtr buffer = OdResBuf::newRb(10);
  buffer->setPoint2d(OdGePoint2d(1, 2));
  EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(1, 2, 0));
  buffer->setPoint3d(OdGePoint3d(5, 6, 7));
  buffer->setPoint2d(OdGePoint2d(3, 4));
  EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(3, 4, 7));
  buffer->setVector2d(OdGeVector2d(8, 9));
  EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(8, 9, 7));
  buffer->setVector3d(OdGeVector3d(0, 0, 1));
  EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(0, 0, 1));
  EXPECT_EQ(OdResBuf::newRbPoint2d(11, OdGePoint2d(1, 2))->getPoint3d(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(OdResBuf::newRbVector3d(210, OdGeVector3d(1, 2, 3))->getPoint3d(),
            OdGePoint3d(1, 2, 3));
  EXPECT_EQ(OdResBuf::newRbVector2d(1012, OdGeVector2d(4, 5))->getPoint3d(), OdGePoint3d(4, 5, 0));
  EXPECT_EQ(OdResBuf::newRbPoint(1010, OdGePoint3d(1, 1, 1))->getPoint3d(), OdGePoint3d(1, 1, 1));
}

// Codes 1005 and 1003 turn a handle into upper-case hex digits, so 0x2A is stored as the text 2A
// and getString can return it. Code 330 keeps the handle as a number.
TEST(ResBuf, HandlesAsTextOrAsNumbers) {
  const ResBufScope scope;
  OdResBufPtr text = OdResBuf::newRb(1005);
  text->setHandle(OdDbHandle(0x2A));
  EXPECT_EQ(text->getString(), OdString(u"2A"));
  EXPECT_EQ(text->getHandle(), OdDbHandle(0x2A));
  // Text that is not hex reads as the null handle instead of raising an error; lower-case digits
  // are accepted, so ff gives 0xFF.
  text->setString(u"XYZ");
  EXPECT_EQ(text->getHandle(), OdDbHandle(0));
  text->setString(u"ff");
  EXPECT_EQ(text->getHandle(), OdDbHandle(0xFF));

  OdResBufPtr pointer = OdResBuf::newRb(330);
  pointer->setHandle(OdDbHandle(0x123456789ull));
  EXPECT_EQ(pointer->getHandle(), OdDbHandle(0x123456789ull));

  OdResBufPtr string = OdResBuf::newRbFromOdString(1000, u"1F");
  EXPECT_EQ(string->getHandle(), OdDbHandle(0x1F));
  OdResBufPtr layer = OdResBuf::newRb(1003);
  layer->setHandle(OdDbHandle(0xABC));
  EXPECT_EQ(layer->getString(), OdString(u"ABC"));

  // A null id on a handle code stores the null handle.
  OdResBufPtr fromId = OdResBuf::newRbObjectId(340, OdDbObjectId());
  EXPECT_EQ(fromId->getHandle(), OdDbHandle(0));
}

TEST(ResBuf, IdCodesHoldTheIdItself) {
  const ResBufScope scope;
  // Never dereferenced: the id codes only store and hand back the id.
  const OdDbObjectId id(reinterpret_cast<OdDbStub*>(0x1000));
  // These codes need no database to answer getObjectId, so passing null returns the id, unlike
  // code 330, which reports eNoDatabase.
  for (int code : {-1, -2, 5006}) {
    SCOPED_TRACE(code);
    OdResBufPtr buffer = OdResBuf::newRbObjectId(code, id);
    EXPECT_EQ(buffer->storedObjectId().stub(), id.stub());
    EXPECT_EQ(buffer->getObjectId(nullptr).stub(), id.stub());
  }
}

// Moving between codes of compatible storage keeps the value, as with text from 1000 to 1 or a
// point from 10 to 11. Moving to another storage starts from that kind's empty value, so the text
// becomes 0 at code 70.
TEST(ResBuf, GroupCodeChangeKeepsOrReplacesStorage) {
  const ResBufScope scope;
  OdResBufPtr buffer = OdResBuf::newRbFromOdString(1000, u"TEXT");
  buffer->setGroupCode(1001);
  EXPECT_EQ(buffer->getString(), OdString(u"TEXT"));
  buffer->setGroupCode(1);
  EXPECT_EQ(buffer->getString(), OdString(u"TEXT"));
  buffer->setGroupCode(70);
  EXPECT_EQ(buffer->getInt16(), 0);

  buffer->setInt16(5);
  // Int16 and Int32 differ as kinds, yet the number survives: 5 stored at 70 reads as 5 at 90.
  buffer->setGroupCode(90);
  EXPECT_EQ(buffer->getInt32(), 5);

  buffer->setGroupCode(10);
  buffer->setPoint3d(OdGePoint3d(1, 2, 3));
  buffer->setGroupCode(11);
  EXPECT_EQ(buffer->getPoint3d(), OdGePoint3d(1, 2, 3));

  buffer->setGroupCode(5011);
  buffer->getColor()->setColorIndex(3);
  buffer->setGroupCode(40);
  EXPECT_EQ(buffer->getDouble(), 0.0);
}

TEST(ResBuf, ChainsSpliceAndEnd) {
  const ResBufScope scope;
  OdResBufPtr a = OdResBuf::newRb(1);
  a->setNext(OdResBuf::newRb(2));
  OdResBufPtr x = OdResBuf::newRb(10);
  // setNext returns the buffer it was given, so y is the code 11 buffer and calls can be chained
  // to build a list front to back.
  OdResBufPtr y = x->setNext(OdResBuf::newRb(11));
  EXPECT_EQ(y->groupCode(), 11);
  // Appending puts the whole of x's chain between a and its old successor: 1, 2 joined with 10, 11
  // gives 1, 10, 11, 2. Because y now links to the old successor, the last buffer seen from y is 2
  // as well.
  EXPECT_EQ(a->appendToChain(x.get()).get(), x.get());
  EXPECT_EQ(codesOf(a.get()), (std::vector<int>{1, 10, 11, 2}));
  EXPECT_EQ(OdResBuf::lastInChain(a.get())->groupCode(), 2);
  EXPECT_EQ(OdResBuf::lastInChain(y.get())->groupCode(), 2);

  OdResBufPtr single = OdResBuf::newRb(70);
  EXPECT_EQ(OdResBuf::lastInChain(single.get()).get(), single.get());
  single->appendToChain(OdResBuf::newRb(71));
  EXPECT_EQ(codesOf(single.get()), (std::vector<int>{70, 71}));
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::lastInChain(nullptr); }), eNullObjectPointer);
  EXPECT_TRUE(single->setNext(nullptr).isNull());
  EXPECT_TRUE(single->next().isNull());
}

TEST(ResBuf, FindCodeWithString) {
  const ResBufScope scope;
  OdResBufPtr head = OdResBuf::newRbFromOdString(102, u"{A");
  head->setNext(OdResBuf::newRbFromOdString(1, u"X"))
      ->setNext(OdResBuf::newRbFromOdString(102, u"{B"));
  OdResBufPtr found;
  OdResBufPtr previous;
  ASSERT_TRUE(OdResBuf::findCodeWithString(head.get(), 102, u"{B", found, previous));
  EXPECT_EQ(found->getString(), OdString(u"{B"));
  EXPECT_EQ(previous->groupCode(), 1);
  // A match at the head has no predecessor, so previous has to be reset to null rather than keep
  // the buffer from the search before.
  ASSERT_TRUE(OdResBuf::findCodeWithString(head.get(), 102, u"{A", found, previous));
  EXPECT_EQ(found.get(), head.get());
  EXPECT_TRUE(previous.isNull());
  EXPECT_FALSE(OdResBuf::findCodeWithString(head.get(), 102, u"{b", found, previous));
}

TEST(ResBuf, CopyFromCopiesOrSharesTheValue) {
  const ResBufScope scope;
  OdResBufPtr target = OdResBuf::newRb();

  OdResBufPtr text = OdResBuf::newRbFromOdString(1, u"ONE");
  text->setNext(OdResBuf::newRb(2));
  target->copyFrom(text.get());
  EXPECT_EQ(target->groupCode(), 1);
  EXPECT_EQ(target->getString(), OdString(u"ONE"));
  // The copy takes the code and the value but not the source's link to its code 2 successor.
  EXPECT_TRUE(target->next().isNull());
  text->setString(u"CHANGED");
  EXPECT_EQ(target->getString(), OdString(u"ONE"));

  OdBinaryData bytes;
  bytes.append(OdUInt8(7));
  OdResBufPtr binary = OdResBuf::newRb(310);
  binary->setBinaryChunk(bytes);
  target->copyFrom(binary.get());
  // The const reference picks the const asArrayPtr, since mutable access to a shared array may
  // detach it and spoil the pointer comparison.
  const OdBinaryData& sharedBytes = bytes;
  EXPECT_EQ(target->getBinaryChunk().asArrayPtr(), sharedBytes.asArrayPtr());

  OdResBufPtr point = OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3));
  target->copyFrom(point.get());
  point->setPoint3d(OdGePoint3d(0, 0, 0));
  EXPECT_EQ(target->getPoint3d(), OdGePoint3d(1, 2, 3));

  OdResBufPtr color = OdResBuf::newRb(5011);
  color->getColor()->setRGB(1, 2, 3);
  target->copyFrom(color.get());
  // The three components fill the low bytes in red, green, blue order, so 1, 2, 3 gives 010203
  // below the top byte. The pointers must differ: the colour is copied, not shared.
  EXPECT_EQ(target->getColor()->color(), 0xC2010203u);
  EXPECT_NE(target->getColor(), color->getColor());

  OdResBufPtr nested = OdResBuf::newRb(5023);
  OdResBufPtr inner = OdResBuf::newRb(70);
  nested->setResBuf(inner.get());
  // inner is held by its own variable and by nested, giving 2; copying the slot makes the target a
  // third holder.
  EXPECT_EQ(inner->getReferenceCount(), 2);
  target->copyFrom(nested.get());
  EXPECT_EQ(target->getResBuf().get(), inner.get());
  EXPECT_EQ(inner->getReferenceCount(), 3);

  OdResBufPtr number = OdResBuf::newRbDouble(40, 2.5);
  target->copyFrom(number.get());
  EXPECT_EQ(target->getDouble(), 2.5);
  // Overwriting the target with a double drops its reference to inner, so the count falls from 3
  // to 2.
  EXPECT_EQ(inner->getReferenceCount(), 2);

  target->copyFrom(nullptr);
  EXPECT_EQ(target->groupCode(), 40);
  target->copyFrom(OdResBuf::newRb(5016).get());
  EXPECT_EQ(target->groupCode(), 5016);

  // A kind-0 code that is none of the engine's own: the code changes, then OdError 67.
  EXPECT_EQ(odTestCodeOf([&] { target->copyFrom(OdResBuf::newRb(80).get()); }), eInvalidGroupCode);
  EXPECT_EQ(target->groupCode(), 80);

  OdTestDwgFilerPtr notABuffer = OdTestDwgFiler::create();
  EXPECT_EQ(odTestCodeOf([&] { target->copyFrom(notABuffer.get()); }), eNotThatKindOfClass);
}

TEST(ResBuf, IsEqualToByKind) {
  const ResBufScope scope;
  const auto real = [](double value) { return OdResBuf::newRbDouble(40, value); };
  // Doubles are compared with a tolerance: at 1.0 a difference of 1e-11 still counts as equal and
  // one of 1e-9 does not.
  EXPECT_TRUE(real(1.0)->isEqualTo(real(1.0 + 1e-11).get()));
  EXPECT_FALSE(real(1.0)->isEqualTo(real(1.0 + 1e-9).get()));
  OdResBufPtr same = real(3.0);
  EXPECT_TRUE(same->isEqualTo(same.get()));
  EXPECT_FALSE(same->isEqualTo(nullptr));
  EXPECT_FALSE(same->isEqualTo(OdResBuf::newRbDouble(41, 3.0).get()));

  EXPECT_TRUE(
      OdResBuf::newRbFromOdString(1, u"A")->isEqualTo(OdResBuf::newRbFromOdString(1, u"A").get()));
  EXPECT_FALSE(
      OdResBuf::newRbFromOdString(1, u"A")->isEqualTo(OdResBuf::newRbFromOdString(1, u"a").get()));
  EXPECT_TRUE(OdResBuf::newRbInt16(70, 4)->isEqualTo(OdResBuf::newRbInt16(70, 4).get()));
  EXPECT_FALSE(OdResBuf::newRbInt16(70, 4)->isEqualTo(OdResBuf::newRbInt16(70, 5).get()));
  EXPECT_TRUE(OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3))
                  ->isEqualTo(OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3 + 1e-12)).get()));
  EXPECT_FALSE(OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3))
                   ->isEqualTo(OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3.1)).get()));
  EXPECT_TRUE(OdResBuf::newRb(5000)->isEqualTo(OdResBuf::newRb(5000).get()));
  EXPECT_TRUE(OdResBuf::newRb(5021)->isEqualTo(OdResBuf::newRb(5021).get()));

  OdBinaryData first;
  first.append(OdUInt8(1));
  OdBinaryData second;
  second.append(OdUInt8(2));
  OdResBufPtr left = OdResBuf::newRb(1004);
  OdResBufPtr right = OdResBuf::newRb(1004);
  left->setBinaryChunk(first);
  right->setBinaryChunk(second);
  EXPECT_FALSE(left->isEqualTo(right.get()));
  right->setBinaryChunk(first);
  EXPECT_TRUE(left->isEqualTo(right.get()));

  OdResBufPtr colorA = OdResBuf::newRb(5011);
  OdResBufPtr colorB = OdResBuf::newRb(5011);
  EXPECT_TRUE(colorA->isEqualTo(colorB.get()));
  colorB->getColor()->setColorIndex(1);
  EXPECT_FALSE(colorA->isEqualTo(colorB.get()));

  OdResBufPtr handleA = OdResBuf::newRb(330);
  OdResBufPtr handleB = OdResBuf::newRb(330);
  handleA->setHandle(OdDbHandle(5));
  EXPECT_FALSE(handleA->isEqualTo(handleB.get()));
  handleB->setHandle(OdDbHandle(5));
  EXPECT_TRUE(handleA->isEqualTo(handleB.get()));

  // Lacking a value kind is not enough to be refused: 5000 and 5021 compare equal above, while two
  // buffers of code 80 raise an error.
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::newRb(80)->isEqualTo(OdResBuf::newRb(80).get()); }),
            eInvalidGroupCode);
}

TEST(ResBuf, ObjectSlotsShareAndRelease) {
  const ResBufScope scope;
  OdResBufPtr holder = OdResBuf::newRb(5007);
  OdResBufPtr object = OdResBuf::newRb(70);
  holder->setSelectionSet(object.get());
  EXPECT_EQ(object->getReferenceCount(), 2);
  // Setting the object already held must leave the count at 2, with no extra reference gained and
  // none lost.
  holder->setSelectionSet(object.get());
  EXPECT_EQ(object->getReferenceCount(), 2);
  EXPECT_EQ(holder->getSelectionSet().get(), object.get());
  holder->setSelectionSet(nullptr);
  EXPECT_EQ(object->getReferenceCount(), 1);

  OdResBufPtr nested = OdResBuf::newRb(5023);
  nested->setResBuf(object.get());
  // nested has no other holder, so releasing it destroys the buffer, which gives back the
  // reference taken in its slot: 2 goes back to 1.
  nested.release();
  EXPECT_EQ(object->getReferenceCount(), 1);
}

TEST(ResBuf, ColourSlotAssigns) {
  const ResBufScope scope;
  OdResBufPtr buffer = OdResBuf::newRb(5011);
  OdCmColor color;
  color.setRGB(9, 8, 7);
  color.setNames(u"NAME");
  buffer->setColor(color);
  EXPECT_TRUE(*buffer->getColor() == color);
}

TEST(ResBuf, RegistrationAndCreation) {
  // A bare runtime scope is used because registration itself is under test. The class starts out
  // unregistered, so both newRb and rxUninit give eNotInitializedYet until rxInit runs.
  const OdTestRuntimeScope runtime;
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::newRb(1); }), eNotInitializedYet);
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::rxUninit(); }), eNotInitializedYet);
  OdResBuf::rxInit();
  EXPECT_EQ(odTestCodeOf([] { OdResBuf::rxInit(); }), eExtendedError);
  ASSERT_NE(OdResBuf::classDescriptor(), nullptr);
  EXPECT_EQ(OdResBuf::classDescriptor()->name(), OdString(u"OdResBuf"));
  OdResBufPtr buffer = OdResBuf::createObject();
  EXPECT_EQ(buffer->groupCode(), 5000);
  EXPECT_EQ(buffer->getRxClass(), OdResBuf::classDescriptor());
  EXPECT_EQ(OdResBuf::cast(buffer.get()).get(), buffer.get());
  buffer.release();
  OdResBuf::rxUninit();
}

// Builds and releases a chain of a million buffers on a thread whose stack could not hold a
// recursive release.
void* releaseLongChain(void* result) {
  constexpr int kCount = 1000000;
  OdResBufPtr head = OdResBuf::newRb(70);
  OdResBufPtr tail = head;
  // Starts at 1 because head already counts as the first buffer. Keeping tail makes each append a
  // single step instead of a walk through the chain.
  for (int i = 1; i < kCount; ++i)
    tail = tail->setNext(OdResBuf::newRb(70));
  // With tail gone first, the last buffer is held only by its predecessor, so releasing head lets
  // the whole chain go at once.
  tail.release();
  head.release();
  *static_cast<bool*>(result) = true;
  return nullptr;
}

TEST(ResBuf, MillionBufferChainReleasedWithoutRecursion) {
  const ResBufScope scope;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // 256 KiB shared by a million nested calls would leave about a quarter of a byte for each, so a
  // release that recursed along the chain would overflow the stack.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  bool done = false;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &releaseLongChain, &done), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(done);
}

TEST(ResBuf, ReleasingHeadKeepsAHeldMiddle) {
  const ResBufScope scope;
  OdResBufPtr head = OdResBuf::newRb(1);
  OdResBufPtr middle = head->setNext(OdResBuf::newRb(2));
  middle->setNext(OdResBuf::newRb(3))->setNext(OdResBuf::newRb(4));
  // Freeing head drops its reference to the next buffer, but middle still holds that one, so the
  // release stops there and the rest of the chain stays intact.
  head.release();
  EXPECT_EQ(middle->getReferenceCount(), 1);
  EXPECT_EQ(codesOf(middle.get()), (std::vector<int>{2, 3, 4}));
}

} // namespace
