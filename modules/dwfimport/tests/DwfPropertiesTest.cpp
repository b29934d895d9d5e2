// The import's property dictionary: names in map order, defaults, typed puts and refusals, the
// counted Database and Stream objects.

#include "modules/dwfimport/module/DwfProperties.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Properties = TD_DWF_IMPORT::DwfProperties;

namespace {

// Gives the value the form putByKey takes, a counted object. In the direct puts the returned
// pointer is a temporary that lives to the end of the full statement, so the raw pointer from
// get() stays valid throughout the call.
OdRxObjectPtr variantOf(const OdVariant& value) {
  return OdRxVariant::createValue(value);
}

OdVariant stringValue(const OdString& text) {
  OdVariant value;
  value.setString(text);
  return value;
}
OdVariant doubleValue(double number) {
  OdVariant value;
  value.setDouble(number);
  return value;
}
OdVariant boolValue(bool flag) {
  OdVariant value;
  value.setBool(flag);
  return value;
}
OdVariant int32Value(OdInt32 number) {
  OdVariant value;
  value.setInt32(number);
  return value;
}

// For names whose value is a variant. Database and Stream hold plain objects or null, so the tests
// read them with getByKey directly. A failed expectation is recorded under the name but does not
// stop the test, and the null is still returned.
OdRxVariantPtr read(OdRxDictionary& dictionary, const OdString& name) {
  OdRxVariantPtr value = OdRxVariant::cast(dictionary.getByKey(name).get());
  EXPECT_FALSE(value.isNull()) << odTestPrintable(name);
  return value;
}

// Turns a refusal into a comparable number: the code of the thrown OdError, or eOk when the action
// returns normally. Other exception types pass through and fail the test.
int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Shares its name with the class under test, which is why the tests reach that class through the
// Properties alias. Each test gets a fresh fixture, so values put in one test never show up in
// another.
class DwfProperties : public ::testing::Test {
protected:
  // Declared before the dictionary so that it is set up first and torn down last, since members
  // are destroyed in reverse order.
  OdTestEntityScope scope;
  OdSmartPtr<Properties> properties = OdRxObjectImpl<Properties>::createObject();
};

} // namespace

TEST_F(DwfProperties, ListsTwelveNamesInMapOrderWithTheirDefaults) {
  // The order is part of the expectation and is not alphabetical. Comparing whole vectors also
  // catches a missing, extra or repeated name.
  const std::vector<OdString> expected = {
      u"DwfPath",   u"Password",   u"PaperWidth",           u"PaperHeight",
      u"Database",  u"Background", u"PreserveColorIndices", u"LayoutNumber",
      u"ImportW3d", u"Stream",     u"UseStableImageNames",  u"ProcessGradients"};
  std::vector<OdString> listed;
  for (OdRxDictionaryIteratorPtr it = properties->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance())
    listed.push_back(it->key());
  EXPECT_EQ(listed, expected);

  EXPECT_EQ(read(*properties, u"DwfPath")->getString(), OdString());
  EXPECT_EQ(read(*properties, u"Password")->getString(), OdString());
  EXPECT_DOUBLE_EQ(read(*properties, u"PaperWidth")->getDouble(), 297.0);
  EXPECT_DOUBLE_EQ(read(*properties, u"PaperHeight")->getDouble(), 210.0);
  // An unset object property reads as a null pointer, not as a variant holding nothing, so read()
  // would report a failure here.
  EXPECT_TRUE(properties->getByKey(u"Database").isNull());
  EXPECT_EQ(read(*properties, u"Background")->getInt32Value(), -1);
  EXPECT_TRUE(read(*properties, u"PreserveColorIndices")->getBool());
  EXPECT_EQ(read(*properties, u"LayoutNumber")->getInt32Value(), -1);
  EXPECT_TRUE(read(*properties, u"ImportW3d")->getBool());
  EXPECT_TRUE(properties->getByKey(u"Stream").isNull());
  EXPECT_TRUE(read(*properties, u"UseStableImageNames")->getBool());
  EXPECT_TRUE(read(*properties, u"ProcessGradients")->getBool());

  // One map, shared by every dictionary.
  const OdSmartPtr<Properties> other = OdRxObjectImpl<Properties>::createObject();
  // Compares addresses, not contents: a second dictionary with an equal but separate map would
  // fail.
  EXPECT_EQ(other->propertyMap().get(), properties->propertyMap().get());
}

TEST_F(DwfProperties, TypedValuesAreStoredAndWrongTypesLeaveTheField) {
  properties->putByKey(u"DwfPath", variantOf(stringValue(u"/tmp/a b.dwf")).get());
  properties->putByKey(u"Password", variantOf(stringValue(u"secret")).get());
  properties->putByKey(u"PaperWidth", variantOf(doubleValue(420.5)).get());
  properties->putByKey(u"Background", variantOf(int32Value(0x00FFFFFF)).get());
  properties->putByKey(u"LayoutNumber", variantOf(int32Value(2)).get());
  properties->putByKey(u"ImportW3d", variantOf(boolValue(false)).get());
  EXPECT_EQ(properties->dwfPath(), OdString(u"/tmp/a b.dwf"));
  EXPECT_EQ(properties->password(), OdString(u"secret"));
  EXPECT_DOUBLE_EQ(properties->paperWidth(), 420.5);
  // Read back through the dictionary, so the getter side of the map is covered too; the
  // background() accessor is checked after the refusals below.
  EXPECT_EQ(read(*properties, u"Background")->getInt32Value(), 0x00FFFFFF);
  EXPECT_EQ(properties->layoutNumber(), 2);
  EXPECT_FALSE(properties->importW3d());

  // Holds the value by smart pointer, so every row's object stays alive until the loop has used
  // it.
  struct Refused {
    const char16_t* name;
    OdRxObjectPtr value;
    int code;
  };
  // Declared ahead of the table so that it outlives the rows that point to its database.
  const OdTestEntityDatabase target;
  // Three kinds of refusal. A variant of the wrong type gives eInvalidResBuf, with no conversion
  // even where one looks harmless: integer 210 is refused for a double, integer 1 for a bool. An
  // object of the wrong class gives eNotThatKindOfClass. A null for a variant property, or an
  // unknown name, gives eInvalidInput.
  const Refused refused[] = {
      {u"DwfPath", variantOf(doubleValue(1.0)), eInvalidResBuf},
      {u"PaperWidth", variantOf(stringValue(u"297")), eInvalidResBuf},
      {u"PaperHeight", variantOf(int32Value(210)), eInvalidResBuf},
      {u"LayoutNumber", variantOf(doubleValue(1.0)), eInvalidResBuf},
      {u"ImportW3d", variantOf(int32Value(1)), eInvalidResBuf},
      {u"Password", OdRxObjectPtr(target.database.get()), eNotThatKindOfClass},
      {u"Database", variantOf(int32Value(1)), eNotThatKindOfClass},
      {u"Stream", OdRxObjectPtr(target.database.get()), eNotThatKindOfClass},
      {u"Background", OdRxObjectPtr(), eInvalidInput},
      {u"NoSuchName", variantOf(int32Value(1)), eInvalidInput},
  };
  for (const Refused& entry : refused)
    EXPECT_EQ(thrownCode([&] { properties->putByKey(entry.name, entry.value.get()); }), entry.code)
        << odTestPrintable(entry.name);
  // The fields must still hold what was put before the refusals, not their defaults. PaperHeight
  // had no accepted put, so it stays at its default of 210.
  EXPECT_EQ(properties->dwfPath(), OdString(u"/tmp/a b.dwf"));
  EXPECT_DOUBLE_EQ(properties->paperWidth(), 420.5);
  EXPECT_DOUBLE_EQ(properties->paperHeight(), 210.0);
  EXPECT_EQ(properties->layoutNumber(), 2);
  EXPECT_FALSE(properties->importW3d());
  EXPECT_EQ(properties->password(), OdString(u"secret"));
  EXPECT_EQ(properties->background(), 0x00FFFFFF);
}

TEST_F(DwfProperties, DatabaseAndStreamAreHeldCountedAndClearedByNull) {
  const OdTestEntityDatabase target;
  const OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(64);
  // The checks are relative to these starting counts, because the test's own smart pointers
  // already hold references.
  const OdInt32 databaseCount = target.database->getReferenceCount();
  const OdInt32 streamCount = stream->getReferenceCount();

  properties->putByKey(u"Database", target.database.get());
  // Putting the same object twice must still leave one reference: the new one is taken and the old
  // one given up, so the count ends at the start plus 1, not plus 2.
  properties->putByKey(u"Database", target.database.get());
  properties->putByKey(u"Stream", stream.get());
  EXPECT_EQ(target.database->getReferenceCount(), databaseCount + 1);
  EXPECT_EQ(stream->getReferenceCount(), streamCount + 1);
  EXPECT_EQ(properties->getByKey(u"Database").get(), target.database.get());
  EXPECT_EQ(properties->getByKey(u"Stream").get(), stream.get());

  // Null is a valid value for these two names and clears them, whereas a null for Background is
  // refused with eInvalidInput. Clearing must also give back the reference, which the counts below
  // confirm.
  properties->putByKey(u"Database", nullptr);
  properties->putByKey(u"Stream", nullptr);
  EXPECT_EQ(properties->database(), nullptr);
  EXPECT_EQ(properties->stream(), nullptr);
  EXPECT_EQ(target.database->getReferenceCount(), databaseCount);
  EXPECT_EQ(stream->getReferenceCount(), streamCount);

  // The dictionary lets its objects go when it is destroyed.
  properties->putByKey(u"Stream", stream.get());
  // Drops the only reference the test keeps to the dictionary, which destroys it while it still
  // holds the stream. The stream's count can then be read because the local pointer keeps it
  // alive.
  properties.release();
  EXPECT_EQ(stream->getReferenceCount(), streamCount);
}
