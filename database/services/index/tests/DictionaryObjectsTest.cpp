/*
 * Tests the registration, lookup and filing of dictionaries with a default, placeholders and
 * dictionary variables. Each test builds its own DictionaryObjectsFixture, which starts the engine
 * and creates a database. The filing tests write an object into a test filer, rewind it and read
 * it into a second object, then compare the two. Where only the groups of one class matter, a
 * second filer takes the OdDbObject part alone and serves as the baseline to subtract.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/services/index/OdDbIdBuffer.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "geometry/values/OdGePoint2d.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace dbobject_test;

struct DictionaryObjectsFixture {
  DictionaryObjectsFixture() : database(scope.host().createDatabase(true)) {}

  OdDbDictionaryPtr namedObjects(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow(mode));
  }
  // A variable stored under the name in "AcDbVariableDictionary", open for write.
  OdDbDictionaryVarPtr variable(const OdChar* name) const {
    // The temporary pointer that reads the named objects dictionary is released at the end of this
    // statement, before the same dictionary is opened for write below. The variables dictionary
    // itself is created on first use.
    OdDbObjectId dictionaryId = namedObjects()->getEntryId(u"AcDbVariableDictionary");
    if (dictionaryId.isNull())
      dictionaryId = namedObjects(OdDb::kForWrite)
                         ->setEntry(u"AcDbVariableDictionary", OdDbDictionary::createObject());
    const OdDbDictionaryPtr variables =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
    // The new variable is reached again through its id, so the caller gets the object as the
    // database holds it.
    const OdDbObjectId id = variables->setEntry(name, OdDbDictionaryVar::createObject());
    return OdDbDictionaryVar::cast(id.openObjectOrThrow(OdDb::kForWrite));
  }

  // Declared before the database because members are built in this order and the constructor needs
  // scope.host(). Destruction runs the other way, so the database pointer is released while the
  // engine is still up.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// Class registrations

TEST(DictionaryWithDefault, ClassesAreRegisteredWithTheirFileData) {
  DictionaryObjectsFixture f;
  struct Row {
    const OdChar* name;
    const OdChar* dxfName;
    const OdChar* appName;
    int version;
    int maintenance;
    OdUInt32 proxyFlags;
    OdUInt32 customFlags;
  };
  // The rows differ in few places: the first two classes have version 22 with maintenance 42, the
  // others 20 with 0, and the placeholder alone has custom flags other than 128.
  const Row rows[] = {
      {u"AcDbDictionaryWithDefault", u"ACDBDICTIONARYWDFLT", u"ObjectDBX Classes", 22, 42, 0x8000,
       128},
      {u"AcDbPlaceHolder", u"ACDBPLACEHOLDER", u"ObjectDBX Classes", 22, 42, 0, 131},
      {u"AcDbDictionaryVar", u"DICTIONARYVAR", u"ObjectDBX Classes", 20, 0, 0, 128},
      {u"AcDbIdBuffer", u"IDBUFFER", u"ObjectDBX Classes", 20, 0, 0x8000, 128},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdSmartPtr<OdRxClass> descriptor =
        OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(row.name)).get());
    ASSERT_FALSE(descriptor.isNull());
    EXPECT_EQ(descriptor->dxfClassName(), OdString(row.dxfName));
    EXPECT_EQ(descriptor->applicationName(), OdString(row.appName));
    // Starts at a value no row expects, so a classVersion call that leaves it unset fails the
    // comparison.
    OdInt32 maintenance = -1;
    EXPECT_EQ(descriptor->classVersion(&maintenance), row.version);
    EXPECT_EQ(maintenance, row.maintenance);
    EXPECT_EQ(descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(descriptor->customFlags(), row.customFlags);
    // Shows that the registered pseudo constructor works, not just that the descriptor carries the
    // right data.
    EXPECT_FALSE(descriptor->createInstance().isNull());
  }
}

// Dictionary with default and placeholder

TEST(DictionaryWithDefault, PlotStyleNamesHoldNormalAsDefaultAndMissingNamesFindNothing) {
  DictionaryObjectsFixture f;
  // The dictionary is not made by the test: it has to come with the newly created database.
  const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
      f.namedObjects()->getEntryId(u"ACAD_PLOTSTYLENAME").openObjectOrThrow());
  ASSERT_FALSE(names.isNull());
  const OdDbObjectId normal = names->getEntryId(u"Normal");
  EXPECT_EQ(names->defaultId(), normal);
  EXPECT_FALSE(OdDbPlaceHolder::cast(normal.openObjectOrThrow()).isNull());
  // A failed lookup gives a null id and does not fall back to defaultId, so a caller that wants
  // the default has to ask for it.
  EXPECT_TRUE(names->getEntryId(u"Missing").isNull());
  // A new dictionary with default files in its own release in older files.
  EXPECT_TRUE(
      OdDbObjectImpl::getImpl(OdDbDictionaryWithDefault::createObject().get())->hasFlag(0x40));
}

TEST(DictionaryWithDefault, DxfReadsTheDefaultOrKeepsItNull) {
  DictionaryObjectsFixture f;
  const OdDbDictionaryWithDefaultPtr styles = OdDbDictionaryWithDefault::cast(
      f.namedObjects()->getEntryId(u"ACAD_PLOTSTYLENAME").openObjectOrThrow());
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  styles->writeDxfFields(filer);
  const std::vector<int> codes = filer->groupCodes();
  // Keeps size() - 2 from wrapping around on a list that is too short.
  ASSERT_GE(codes.size(), 2u);
  // The class adds its own part after that of the plain dictionary: the subclass marker, then the
  // default's id as the very last group.
  EXPECT_EQ(codes[codes.size() - 2], 100);
  EXPECT_EQ(codes.back(), 340);
  filer->rewind();
  const OdDbDictionaryWithDefaultPtr copy = OdDbDictionaryWithDefault::createObject();
  f.database->addObject(copy);
  ASSERT_EQ(copy->readDxfFields(filer), eOk);
  // The ids can be equal because both dictionaries live in one database and the copy refers to the
  // same placeholder.
  EXPECT_EQ(copy->defaultId(), styles->defaultId());
  EXPECT_EQ(copy->getEntryId(u"Normal"), styles->defaultId());

  // The marker without 340 keeps the default null.
  OdTestDxfFilerPtr bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // A plain dictionary supplies the groups that come before the marker. With the marker added by
  // hand, the data ends exactly where the 340 would stand.
  const OdDbDictionaryPtr plain = OdDbDictionary::createObject();
  f.database->addObject(plain);
  plain->writeDxfFields(bare);
  bare->writeSubclassMarker(u"AcDbDictionaryWithDefault");
  bare->rewind();
  const OdDbDictionaryWithDefaultPtr withoutDefault = OdDbDictionaryWithDefault::createObject();
  f.database->addObject(withoutDefault);
  ASSERT_EQ(withoutDefault->readDxfFields(bare), eOk);
  EXPECT_TRUE(withoutDefault->defaultId().isNull());
}

TEST(DictionaryWithDefault, PlaceHolderCarriesItsMarkerUpToRelease14Only) {
  DictionaryObjectsFixture f;
  struct Row {
    OdDb::DwgVersion version;
    bool marker;
  };
  // AC1014 is the last version with the marker and AC1015 the first without it, so these two rows
  // pin the boundary.
  for (const Row row :
       {Row{OdDb::kAC1014, true}, Row{OdDb::kAC1015, false}, Row{OdDb::kAC1027, false}}) {
    SCOPED_TRACE(static_cast<int>(row.version));
    const OdDbPlaceHolderPtr holder = OdDbPlaceHolder::createObject();
    f.database->addObject(holder);
    OdTestDxfFilerPtr base = OdTestDxfFiler::create(OdDb::kFileFiler, row.version, f.database);
    // The qualified call bypasses the override and writes the base part only. The difference in
    // size between the two filers is then what the placeholder adds: one group or none.
    holder->OdDbObject::writeDxfFields(base);
    OdTestDxfFilerPtr full = OdTestDxfFiler::create(OdDb::kFileFiler, row.version, f.database);
    holder->writeDxfFields(full);
    ASSERT_EQ(full->items().size(), base->items().size() + (row.marker ? 1 : 0));
    if (row.marker)
      EXPECT_EQ(full->items().back().text, OdString(u"AcDbPlaceHolder"));
    // Gives the reader something to stop at. In the row with the marker the skipping loop must end
    // before this group, and in the others it must not be touched at all.
    full->writeInt16(0, 0); // the next object
    full->rewind();
    const OdDbPlaceHolderPtr copy = OdDbPlaceHolder::createObject();
    f.database->addObject(copy);
    EXPECT_EQ(copy->readDxfFields(full), eOk);
    EXPECT_EQ(full->nextItem(), 0); // the subclass was read to its end
  }
}

// Dictionary variable

TEST(DictionaryVar, TypedReadingOfStoredTexts) {
  DictionaryObjectsFixture f;
  const OdDbDictionaryVarPtr variable = f.variable(u"TESTVAR");
  // One hasInt flag serves the integer, boolean and real readings, since they succeed and fail
  // together for these texts. A point needs its own flag.
  struct Row {
    const OdChar* text;
    bool hasInt;
    OdInt32 integer;
    bool boolean;
    bool hasPoint;
  };
  // Reading takes the leading number and ignores the rest: "12abc" gives 12, and "abc" succeeds
  // with 0. Leading blanks and a plus sign are accepted, and values out of range are clamped to
  // INT_MIN or INT_MAX. Only the empty text fails, and only the text with a semicolon gives a
  // point.
  const Row rows[] = {
      {u"", false, 0, false, false},
      {u"-42", true, -42, true, false},
      {u"12abc", true, 12, true, false},
      {u"abc", true, 0, false, false},
      {u"  +7", true, 7, true, false},
      {u"99999999999", true, INT_MAX, true, false},
      {u"-99999999999", true, INT_MIN, true, false},
      {u"3", true, 3, true, false},
      {u"1.5;-2", true, 1, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.text)));
    variable->setValue(OdString(row.text));
    // After a failed reading the value is not compared, so the test makes no statement about what
    // an empty text leaves in it.
    OdInt32 integer = 99;
    EXPECT_EQ(variable->getIntValue(integer), row.hasInt);
    if (row.hasInt)
      EXPECT_EQ(integer, row.integer);
    // Starts as true so that the empty text shows something: the call returns false and must still
    // set the output to false.
    bool boolean = true;
    EXPECT_EQ(variable->getBoolValue(boolean), row.hasInt);
    EXPECT_EQ(boolean, row.boolean);
    OdGePoint2d point;
    EXPECT_EQ(variable->getPoint2dValue(point), row.hasPoint);
    double real = 0;
    // Only success is compared here; the real value itself is checked in the setter test.
    EXPECT_EQ(variable->getDoubleValue(real), row.hasInt);
  }
  variable->setValue(OdString(u"1.5;-2"));
  OdGePoint2d point;
  ASSERT_TRUE(variable->getPoint2dValue(point));
  EXPECT_EQ(point, OdGePoint2d(1.5, -2));
}

TEST(DictionaryVar, SettersStoreTheTextForms) {
  DictionaryObjectsFixture f;
  const OdDbDictionaryVarPtr variable = f.variable(u"TESTVAR");
  // Each setter replaces the text, so the checks below see the form of the latest call only.
  variable->setIntValue(-42);
  EXPECT_EQ(variable->value(), OdString(u"-42"));
  OdInt32 integer = 0;
  EXPECT_TRUE(variable->getIntValue(integer));
  EXPECT_EQ(integer, -42);
  variable->setBoolValue(true);
  EXPECT_EQ(variable->value(), OdString(u"1"));
  variable->setBoolValue(false);
  EXPECT_EQ(variable->value(), OdString(u"0"));
  variable->setDoubleValue(1.5);
  // Reals are stored with six decimals. The value 1.5 survives that and is exact in binary, which
  // is why the reading below can be compared with plain equality.
  EXPECT_EQ(variable->value(), OdString(u"1.500000"));
  double real = 0;
  EXPECT_TRUE(variable->getDoubleValue(real));
  EXPECT_EQ(real, 1.5);
  variable->setPoint2dValue(OdGePoint2d(1, -2.5));
  // The two coordinates take the same six-decimal form, joined by a semicolon without blanks.
  EXPECT_EQ(variable->value(), OdString(u"1.000000;-2.500000"));
}

TEST(DictionaryVar, HugeValuesAreRefusedWithTheVariablesNameAndTheValueStays) {
  DictionaryObjectsFixture f;
  const OdDbDictionaryVarPtr variable = f.variable(u"TESTVAR");
  // A known value to hold against the text after the refused calls.
  variable->setDoubleValue(2.0);
  // Returns the name carried by the exception, or a fixed text when the setter accepts the value.
  // An exception of another type is not caught and fails the test.
  const auto refused = [&](auto set) {
    try {
      set();
    } catch (const OdError_InvalidSysvarValue& error) {
      return narrow(error.name());
    }
    return std::string("not refused");
  };
  // The limit itself is already refused, while 9.9e99 further down passes. The sign does not
  // matter, and one coordinate that is too large is enough to refuse a point.
  EXPECT_EQ(refused([&] { variable->setDoubleValue(1e100); }), "TESTVAR");
  EXPECT_EQ(refused([&] { variable->setDoubleValue(-1e101); }), "TESTVAR");
  EXPECT_EQ(refused([&] { variable->setPoint2dValue(OdGePoint2d(0, 1e100)); }), "TESTVAR");
  EXPECT_EQ(variable->value(), OdString(u"2.000000"));
  variable->setDoubleValue(9.9e99); // below the limit
  // A variable that is in no dictionary has no name to report, so the same refusal comes as a
  // plain eInvalidInput.
  EXPECT_EQ(odTestCodeOf([] { OdDbDictionaryVar::createObject()->setDoubleValue(1e100); }),
            eInvalidInput);
}

TEST(DictionaryVar, DxfAndDwgFieldsRoundTrip) {
  DictionaryObjectsFixture f;
  const OdDbDictionaryVarPtr variable = f.variable(u"TESTVAR");
  variable->setValue(OdString(u"Standard"));
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // Holds the OdDbObject part only; its item count is the number of leading groups to skip in the
  // full list.
  OdTestDxfFilerPtr base = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  variable->OdDbObject::writeDxfFields(base);
  variable->writeDxfFields(dxf);
  const std::vector<int> codes = dxf->groupCodes();
  // What is left after the base groups is the marker, a 280 and the text in group 1, in that
  // order.
  EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(base->items().size()),
                             codes.end()),
            (std::vector<int>{100, 280, 1}));
  dxf->rewind();
  // A separate entry, so the text it ends up with can only come from the filer.
  const OdDbDictionaryVarPtr fromDxf = f.variable(u"FROMDXF");
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  EXPECT_EQ(fromDxf->value(), OdString(u"Standard"));

  // The DWG half uses a copy filer, where the DXF half above uses a file filer.
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
  variable->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbDictionaryVarPtr fromDwg = f.variable(u"FROMDWG");
  ASSERT_EQ(fromDwg->readDwgFields(dwg), eOk);
  EXPECT_EQ(fromDwg->value(), OdString(u"Standard"));
}

} // namespace
