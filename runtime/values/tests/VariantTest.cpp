/*
 * Checks a variant that holds one value beside a numeric type code. The low bits of a code give
 * the element type, 0x40 marks a pointer and 0x80 an array, so 0xC5 is a pointer to an array of
 * 32-bit integers. Reading a value as a type its code does not allow must throw and change
 * nothing. Ownership is followed through reference counts, with bufferCount for arrays and
 * getReferenceCount for objects. The closing tests add a type code in a derived class and use the
 * variant as a counted object.
 */
#include "runtime/values/OdVariant.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A counted object with no content of its own, which is also not a variant; the last test relies
// on that.
class Thing : public OdRxObject {};

// The result code an action throws, or -1 when it throws nothing.
int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return -1;
}

// Number of arrays that share this buffer, 1 for a sole owner. The tests use it to tell a shared
// buffer from a copied one.
template <class Array>
OdInt32 bufferCount(const Array& array) {
  // The header {count, grow-by, capacity, length} sits in front of the first element.
  const auto* first = static_cast<const void*>(array.asArrayPtr());
  return (static_cast<const OdArrayBuffer*>(first) - 1)->m_nRefCounter.load();
}

TEST(Variant, NewVariantIsVoidAndRejectsEveryRead) {
  const OdVariant value;
  EXPECT_EQ(value.varType(), OdVariant::kVoid);
  EXPECT_EQ(thrownCode([&] { value.getBool(); }), eInvalidResBuf);
  EXPECT_EQ(thrownCode([&] { value.getString(); }), 68);
  EXPECT_EQ(thrownCode([&] { value.getStringPtr(); }), 68);
  EXPECT_EQ(thrownCode([&] { value.getInt32Array(); }), 68);
}

TEST(Variant, GettersAcceptTheirCodeRanges) {
  // Each getter of a value code against a variant holding each value code.
  struct Getter {
    const char* name;
    std::function<void(const OdVariant&)> read;
    std::vector<int> accepts;
  };
  // Integer getters accept their own code and the narrower ones down to bool, but no wider one
  // even when the value would fit: getInt16 takes 0x02 to 0x04 and refuses a 32-bit 1. The other
  // getters take their own code alone.
  const std::vector<Getter> getters = {
      {"getString", [](const OdVariant& v) { v.getString(); }, {0x01}},
      {"getBool", [](const OdVariant& v) { v.getBool(); }, {0x02}},
      {"getInt8", [](const OdVariant& v) { v.getInt8(); }, {0x02, 0x03}},
      {"getInt16", [](const OdVariant& v) { v.getInt16(); }, {0x02, 0x03, 0x04}},
      {"getInt32Value", [](const OdVariant& v) { v.getInt32Value(); }, {0x02, 0x03, 0x04, 0x05}},
      {"getInt64", [](const OdVariant& v) { v.getInt64(); }, {0x02, 0x03, 0x04, 0x05, 0x06}},
      {"getDouble", [](const OdVariant& v) { v.getDouble(); }, {0x07}},
      {"getAnsiString", [](const OdVariant& v) { v.getAnsiString(); }, {0x08}},
      {"getRxObjectPtr", [](const OdVariant& v) { v.getRxObjectPtr(); }, {0x09}},
  };
  // The index is the type code; element 0 stays void and is not read.
  std::vector<OdVariant> held(10);
  held[1].setString(u"text");
  held[2].setBool(true);
  held[3].setInt8(1);
  held[4].setInt16(1);
  held[5].setInt32(1);
  held[6].setInt64(1);
  held[7].setDouble(1);
  held[8].setAnsiString("text");
  held[9].setRxObjectPtr(OdRxObjectImpl<Thing>::createObject());
  for (const Getter& getter : getters) {
    for (int code = 1; code <= 9; ++code) {
      SCOPED_TRACE(std::string(getter.name) + " on code " + std::to_string(code));
      ASSERT_EQ(held[code].varType(), code);
      bool accepted = false;
      for (int c : getter.accepts)
        accepted = accepted || c == code;
      EXPECT_EQ(thrownCode([&] { getter.read(held[code]); }), accepted ? -1 : 68);
    }
  }
}

TEST(Variant, WiderIntegerReadsZeroExtend) {
  OdVariant value;
  value.setInt8(-1);
  EXPECT_EQ(value.getInt8(), -1);
  // The stored byte 0xFF is widened without its sign, so -1 reads as 255 in each wider type.
  EXPECT_EQ(value.getInt16(), 255);
  EXPECT_EQ(value.getInt32Value(), 255);
  EXPECT_EQ(value.getInt64(), 255);

  value.setInt32(-1);
  EXPECT_EQ(value.getInt64(), 4294967295);

  value.setBool(true);
  EXPECT_EQ(value.getInt32Value(), 1);
  EXPECT_EQ(thrownCode([&] { value.getDouble(); }), 68);

  // A change of element type zero-fills the storage: no bytes of the old value survive.
  value.setInt64(-1);
  // On a little-endian machine, a 5 written over eight 0xFF bytes would otherwise read back as
  // 0xFFFFFFFFFFFFFF05.
  value.setInt8(5);
  EXPECT_EQ(value.getInt64(), 5);
}

TEST(Variant, FailedReadLeavesTheValue) {
  OdVariant value;
  value.setInt64(1234567890123);
  // The type code decides: a 64-bit value is refused, not cut to 32 bits.
  EXPECT_EQ(thrownCode([&] { value.getInt32Value(); }), 68);
  EXPECT_EQ(value.varType(), OdVariant::kInt64);
  EXPECT_EQ(value.getInt64(), 1234567890123);
}

TEST(Variant, PointersKeepTheirFullWidth) {
  // Heap and stack addresses on this platform lie above 4 GB; a 32-bit store would cut them.
  OdString target(u"shared");
  double number = 2.5;
  OdInt32Array array;
  ASSERT_GT(reinterpret_cast<std::uintptr_t>(&target), 0xFFFFFFFFu);

  OdVariant value;
  // Only the address is stored. The target lives on the stack, so the variant does not own it and
  // the caller must keep it alive.
  value.setStringPtr(&target);
  EXPECT_EQ(value.varType(), 0x41);
  EXPECT_EQ(value.getStringPtr(), &target);

  OdVariant copy;
  copy = value;
  EXPECT_EQ(copy.varType(), 0x41);
  *copy.getStringPtr() = u"changed";
  // Both variants hold the same address, so a change made through the copy shows through the
  // original.
  EXPECT_EQ(*value.getStringPtr(), u"changed");

  value.setDoublePtr(&number);
  EXPECT_EQ(value.varType(), 0x47);
  EXPECT_EQ(value.getDoublePtr(), &number);
  EXPECT_EQ(thrownCode([&] { value.getStringPtr(); }), 68);
  EXPECT_EQ(thrownCode([&] { value.getDouble(); }), 68);

  value.setInt32ArrayPtr(&array);
  EXPECT_EQ(value.varType(), 0xC5);
  EXPECT_EQ(value.getInt32ArrayPtr(), &array);
  EXPECT_EQ(thrownCode([&] { value.getInt32Array(); }), 68);
}

TEST(Variant, ArraySharesTheBufferUntilTheTypeChanges) {
  OdStringArray names;
  names.append(OdString(u"a"));
  names.append(OdString(u"b"));
  names.append(OdString(u"c"));
  ASSERT_EQ(bufferCount(names), 1);

  OdVariant value;
  value.setStringArray(names);
  EXPECT_EQ(value.varType(), 0x81);
  // Storing the array adds an owner to its buffer instead of copying the three strings.
  EXPECT_EQ(bufferCount(names), 2);
  EXPECT_EQ(value.getStringArray().length(), 3u);
  EXPECT_EQ(value.getStringArray()[2], u"c");

  {
    const OdVariant copy(value);
    EXPECT_EQ(bufferCount(names), 3);
  }
  EXPECT_EQ(bufferCount(names), 2);

  value.setDouble(1.5);
  // Switching to a double gives up the variant's share, so names is the sole owner again.
  EXPECT_EQ(bufferCount(names), 1);
  EXPECT_EQ(value.getDouble(), 1.5);
}

TEST(Variant, ObjectValuesHoldAndReleaseReferences) {
  const OdRxObjectPtr object = OdRxObjectImpl<Thing>::createObject();
  ASSERT_EQ(object->getReferenceCount(), 1);
  {
    OdVariant value;
    value.setRxObjectPtr(object);
    EXPECT_EQ(object->getReferenceCount(), 2);
    value.setRxObjectPtr(object);
    // Setting the same object again takes one reference and gives one up, so the count stays at 2.
    EXPECT_EQ(object->getReferenceCount(), 2);

    OdRxObjectPtrArray objects;
    objects.append(object);
    value.setRxObjectPtrArray(objects);
    EXPECT_EQ(object->getReferenceCount(), 2); // the array's element; the held pointer went
    // The variant still shares the array's buffer, so emptying the local array destroys no
    // element.
    objects = OdRxObjectPtrArray();
    EXPECT_EQ(object->getReferenceCount(), 2);
  }
  // The variant held the last reference to the array, whose element went with it.
  EXPECT_EQ(object->getReferenceCount(), 1);
}

TEST(Variant, AssignmentCopiesEveryKindOfValue) {
  OdAnsiStringArray narrow;
  narrow.append(OdAnsiString("x"));
  std::vector<OdVariant> sources(6);
  sources[0].setString(u"wide");
  sources[1].setInt16(-2);
  sources[2].setDouble(0.25);
  sources[3].setAnsiString("narrow");
  sources[4].setAnsiStringArray(narrow);
  sources[5].setInt8(7);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    OdVariant target;
    // Gives the target a string of its own, so that each assignment also has an old value to
    // replace.
    target.setString(u"old");
    target = sources[i];
    EXPECT_EQ(target.varType(), sources[i].varType());
  }
  OdVariant target;
  target = sources[0];
  EXPECT_EQ(target.getString(), u"wide");
  target = sources[1];
  EXPECT_EQ(target.getInt16(), -2);
  target = sources[3];
  EXPECT_EQ(std::string(target.getAnsiString().chars()), "narrow");
  target = sources[4];
  // The three owners are narrow, sources[4] and target; the targets of the loop above are already
  // gone.
  EXPECT_EQ(bufferCount(narrow), 3);
}

TEST(Variant, AssigningVoidReleasesTheString) {
  OdString text(u"owned text");
  text += u"!"; // a block of its own, counted
  OdVariant value;
  value.setString(text);
  EXPECT_EQ(value.getString(), u"owned text!");
  value = OdVariant();
  EXPECT_EQ(value.varType(), OdVariant::kVoid);
  EXPECT_EQ(thrownCode([&] { value.getString(); }), 68);
}

// A value type of another subsystem with a code of its own.
class ExtendedVariant : public OdVariant {
public:
  static constexpr int kExtra = 0x0B;
  void setExtra() { setVarType(kExtra, m_type, m_storage); }

protected:
  // Other codes go to the base class. For kExtra the base first switches to void, which gives up
  // the value held, such as the string in the test below. The code is written only after that,
  // because the base must not be handed a code it refuses.
  void setVarType(int newType, int& type, void* storage) override {
    if (newType != kExtra) {
      OdVariant::setVarType(newType, type, storage);
      return;
    }
    OdVariant::setVarType(kVoid, type, storage);
    type = kExtra;
  }
};

TEST(Variant, CodesWithoutFactoryAreRefused) {
  // 0x40 and 0x80 are flags without an element type, and 0xCA sets both on 0x0A, which has no
  // factory either.
  EXPECT_EQ(OdVariant::typeFactory(0x0A), nullptr);
  EXPECT_EQ(OdVariant::typeFactory(0x40), nullptr);
  EXPECT_EQ(OdVariant::typeFactory(0x80), nullptr);
  EXPECT_EQ(OdVariant::typeFactory(0xCA), nullptr);
  EXPECT_NE(OdVariant::typeFactory(0xC9), nullptr);
  // The 64-bit integer and every pointer code share one factory; element types never do.
  EXPECT_EQ(OdVariant::typeFactory(0x06), OdVariant::typeFactory(0x41));
  EXPECT_EQ(OdVariant::typeFactory(0x06), OdVariant::typeFactory(0xC9));
  EXPECT_NE(OdVariant::typeFactory(0x02), OdVariant::typeFactory(0x04));

  ExtendedVariant extended;
  extended.setString(u"replaced");
  extended.setExtra();
  EXPECT_EQ(extended.varType(), ExtendedVariant::kExtra);

  OdVariant plain;
  plain.setInt32(3);
  // A plain variant cannot take a code it does not know, and the refusal must come before its own
  // value is given up.
  EXPECT_EQ(thrownCode([&] { plain = extended; }), 68);
  EXPECT_EQ(plain.getInt32Value(), 3);
}

// The counted variant: made by class name once the run time runs, a value like any variant, and
// copied only from another variant.
TEST(RxVariant, IsACountedVariantOfTheRunTime) {
  // Must exist before the creation by name, which needs the class to be registered.
  const OdTestStartedRuntime runtime;
  const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdRxVariant");
  ASSERT_FALSE(made.isNull());
  OdRxVariantPtr value = OdRxVariant::cast(made.get());
  ASSERT_FALSE(value.isNull());
  // made and value hold one reference each.
  EXPECT_EQ(value->getReferenceCount(), 2);
  EXPECT_EQ(value->varType(), OdVariant::kVoid);
  value->setBool(true);

  OdVariant plain;
  plain.setInt32(-7);
  const OdRxVariantPtr copy = OdRxVariant::createValue(plain);
  EXPECT_EQ(copy->getInt32Value(), -7);
  copy->copyFromObject(value.get());
  EXPECT_TRUE(copy->getBool());
  // Thing is not a variant, so the copy is refused and the value copied just before remains.
  EXPECT_THROW(copy->copyFromObject(OdRxObjectImpl<Thing>::createObject().get()), OdError);
  EXPECT_TRUE(copy->getBool());
}

} // namespace
