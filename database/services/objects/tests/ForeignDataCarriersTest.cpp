// Objects that carry data of applications this program does not run: the VL object and the
// link-path record, registered, filed and read back unchanged.

#include "database/services/objects/OdVLObject.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/tables/OdValue.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobject_test;
using Kind = OdTestFilerValueKind;

// Supplies an engine, a database and new VL objects, and splits a filed record into the part of
// the object base and the part of the object itself.
class ForeignDataCarriers : public ::testing::Test {
protected:
  // The database is made by the host of scope, which must therefore be declared before it.
  ForeignDataCarriers() : database(scope.host().createDatabase(true, 0)) {}

  // The object is added to the database so that it has an object id, which the round trip uses as
  // one of its values.
  OdVLObjectPtr newObject() {
    const OdVLObjectPtr object = OdVLObject::createObject();
    database->addObject(object.get());
    return object;
  }
  // The object's DWG form after the fields of the object base.
  std::vector<Kind> ownKinds(const OdSmartPtr<OdTestDwgFiler>& filer, std::size_t base) {
    // The slice starts at the base count, so the count must come from a filer of the same type and
    // version.
    const std::vector<Kind> all = filer->kinds();
    return std::vector<Kind>(all.begin() + static_cast<std::ptrdiff_t>(base), all.end());
  }
  // Files a new object through the qualified base call, which bypasses the override, and counts
  // the values. The result fits the records of other objects made by newObject, with the same
  // filer type and version.
  std::size_t baseCount() {
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
    newObject()->OdDbObject::writeDwgFields(filer.get());
    return filer->kinds().size();
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(ForeignDataCarriers, Registration) {
  struct Case {
    OdRxClass* descriptor;
    const OdChar *name, *dxfName, *appName;
    int version, maintenance, proxyFlags;
  };
  const Case cases[] = {
      {OdVLObject::classDescriptor(), u"vlo_VL", u"VLO-VL", u"VL|AutoLISP based application", 22,
       42, 129},
      {CAseDLPNTableRecord::classDescriptor(), u"CAseDLPNTableRecord", u"OBJECT_PTR",
       u"ASE-LPNTableRecord", 19, 0, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(c.descriptor->name(), OdString(c.name));
    EXPECT_EQ(c.descriptor->dxfClassName(), OdString(c.dxfName));
    EXPECT_EQ(c.descriptor->applicationName(), OdString(c.appName));
    // Starts at -1 because 0 is one of the expected values; an argument left alone would otherwise
    // pass unseen.
    OdInt32 maintenance = -1;
    EXPECT_EQ(c.descriptor->classVersion(&maintenance), c.version);
    EXPECT_EQ(maintenance, c.maintenance);
    EXPECT_EQ(int(c.descriptor->proxyFlags()), c.proxyFlags);
    EXPECT_EQ(c.descriptor->customFlags(), 128u);
  }
  // The engine has registered the class already, so doing it again fails.
  EXPECT_EQ(odTestCodeOf(&OdVLObject::registerClass), eExtendedError);
  EXPECT_FALSE(CAseDLPNTableRecord::createObject().isNull());
}

TEST_F(ForeignDataCarriers, VlObjectDwgAndDxfRoundTrip) {
  const std::size_t base = baseCount();
  const OdVLObjectPtr object = newObject();
  OdArray<OdValue> values;
  values.append(OdValue(2.5));
  // The object's own id serves as the id value, which saves making a second object.
  values.append(OdValue(object->objectId()));
  // A string is neither of the two kinds that are filed as such, so this value tests the
  // replacement by the double 0.
  OdValue text;
  text.setString(u"other kind");
  values.append(text);
  object->setValues(values);
  object->setText(OdAnsiString("(defun c:x ())"));

  const auto dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
  object->writeDwgFields(dwg.get());
  // The three leading integers are the marker -64512, the text length 14 and the value count 3.
  // Three pairs of kind byte and value follow, and the text comes last as raw bytes, although its
  // length was written near the start.
  EXPECT_EQ(
      ownKinds(dwg, base),
      (std::vector<Kind>{Kind::Int32, Kind::Int32, Kind::Int32, Kind::Int8, Kind::Double,
                         Kind::Int8, Kind::HardPointerId, Kind::Int8, Kind::Double, Kind::Bytes}));
  dwg->rewind();
  // Read into a new object, so nothing set on the first one can make the checks pass.
  const OdVLObjectPtr fromDwg = newObject();
  EXPECT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
  ASSERT_EQ(fromDwg->values().length(), 3u);
  EXPECT_EQ(fromDwg->values()[0].getDouble(), 2.5);
  OdDbObjectId id;
  EXPECT_TRUE(fromDwg->values()[1].getObjectId(id));
  // The id comes back as the same id, since writer and reader work in one database.
  EXPECT_EQ(id, object->objectId());
  EXPECT_EQ(fromDwg->values()[2].getDouble(), 0.0) << "another kind files as the double 0";
  EXPECT_EQ(OdString(fromDwg->text().chars(), 0), OdString(u"(defun c:x ())"));

  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
  object->writeDxfFields(dxf.get());
  dxf->rewind();
  const OdVLObjectPtr fromDxf = newObject();
  EXPECT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  ASSERT_EQ(fromDxf->values().length(), 3u);
  EXPECT_EQ(fromDxf->values()[0].getDouble(), 2.5);
  EXPECT_TRUE(fromDxf->values()[1].getObjectId(id));
  EXPECT_EQ(OdString(fromDxf->text().chars(), 0), OdString(u"(defun c:x ())"));

  // Without the marker the record is out of sequence.
  const auto bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
  // Files the base groups alone, so the reader finds no VL marker after them.
  object->OdDbObject::writeDxfFields(bare.get());
  bare->rewind();
  EXPECT_EQ(newObject()->readDxfFields(bare.get()), eBadDxfSequence);
}

TEST_F(ForeignDataCarriers, EmptyTextAndDamagedDwgRecords) {
  const std::size_t base = baseCount();
  const OdVLObjectPtr object = newObject();
  OdArray<OdValue> values;
  // A value is set but no text, to show that the text decides whether the values are filed at all.
  values.append(OdValue(1.0));
  object->setValues(values);
  const auto dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
  object->writeDwgFields(dwg.get());
  // An empty text writes the marker and a length of 0 only.
  ASSERT_EQ(ownKinds(dwg, base), (std::vector<Kind>{Kind::Int32, Kind::Int32}));
  dwg->rewind();
  // The reader must stop after a length of 0, because no count follows it. The value set above is
  // thus not carried through a save.
  EXPECT_EQ(newObject()->readDwgFields(dwg.get()), eOk);

  // A value kind 3, a negative count and a text longer than the record keep the object a proxy.
  struct Damage {
    OdInt32 length;
    OdInt32 count;
    OdInt8 kind;
  };
  // In each case one field is wrong and the other two are acceptable: kind 3, then count -1, then
  // a length of 100000 where three bytes of text follow.
  for (const Damage& damage : {Damage{3, 1, 3}, Damage{3, -1, 2}, Damage{100000, 1, 2}}) {
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database.get());
    // The record is built by hand in reading order: the base fields first, then marker, length,
    // count, one value and the text. Without the base fields the reader would take the marker for
    // base data.
    newObject()->OdDbObject::writeDwgFields(filer.get());
    filer->writeInt32(-64512);
    filer->writeInt32(damage.length);
    filer->writeInt32(damage.count);
    filer->writeInt8(damage.kind);
    filer->writeDouble(1.0);
    filer->writeBytes("abc", 3);
    filer->rewind();
    EXPECT_EQ(newObject()->readDwgFields(filer.get()), eMakeMeProxy) << damage.length;
  }
}

} // namespace
