/*
 * Checks what happens to an object's fields, extended data and extension dictionary when it is
 * converted for saving to a given release or after loading from one. Each case builds a fresh
 * fixture, calls the conversion directly without writing a drawing, and inspects the object
 * afterwards. A flag on the object's stub marks it as converted, so a second conversion needs that
 * flag cleared first.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdXDataBlock.h"

#include <gtest/gtest.h>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::ObjectDataFixture;

const OdChar kField[] = u"ACAD_FIELD";

struct ConversionFixture : ObjectDataFixture {
  ConversionFixture() : objectId(addObject()) {}

  // Runs on every access, so the tests rely on createExtensionDictionary keeping the entries of an
  // existing dictionary. Had a conversion dropped the dictionary, an empty one would be made here
  // and hasField would still answer false.
  OdDbDictionaryPtr extension() {
    OdDbObjectPtr object = open(objectId);
    object->createExtensionDictionary();
    return OdDbDictionary::cast(object->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
  }
  void addField() { extension()->setEntry(kField, OdDbDictionary::createObject()); }
  bool hasField() { return extension()->hasEntryNamed(kField); }
  void decompose(OdDb::DwgVersion version, OdDb::SaveType format = OdDb::kDwg) {
    OdDbObjectPtr object = open(objectId);
    OdDbObjectImpl::getImpl(object)->decomposeForSave(object, format, version);
  }
  void clearSaveFlags() { objectId.stub()->clearFlags(OdDbStub::kWritten); }

  OdDbObjectId objectId;
};

TEST(ReleaseConversion, ConvertsOncePerSave) {
  ConversionFixture f;
  // With the round trip on, the field would survive the kAC1015 save, as the next test shows.
  f.host.setSAVEROUNDTRIP(false);
  f.addField();
  f.decompose(OdDb::kAC1015);
  EXPECT_FALSE(f.hasField());
  EXPECT_TRUE(f.objectId.stub()->hasFlag(OdDbStub::kWritten));
  // The same save again leaves the object as it is.
  f.addField();
  f.decompose(OdDb::kAC1015);
  EXPECT_TRUE(f.hasField());
  // The next save converts it again; a newer release keeps the fields.
  f.clearSaveFlags();
  f.decompose(OdDb::kAC1018);
  EXPECT_TRUE(f.hasField());
  f.clearSaveFlags();
  f.decompose(OdDb::kAC1014);
  EXPECT_FALSE(f.hasField());
}

TEST(ReleaseConversion, FieldsStayForTheRoundTrip) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(static_cast<int>(version));
    ConversionFixture f;
    f.host.setSAVEROUNDTRIP(true);
    f.addField();
    f.decompose(version);
    EXPECT_TRUE(f.hasField());
  }
}

TEST(ReleaseConversion, ExtendedDataAndExtensionDictionaryFollowTheRelease) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(static_cast<int>(version));
    ConversionFixture f;
    {
      // The inner scope releases the object before extension() opens it for writing again.
      OdDbObjectPtr object = f.open(f.objectId);
      object->setXData(Chain().app(u"APP1").text(1000, u"value").head());
    }
    const OdString longName(u"An extension entry name longer than 31");
    f.extension()->setEntry(longName, OdDbDictionary::createObject());
    f.decompose(version);
    const OdDbObjectPtr object = f.open(f.objectId, OdDb::kForRead);
    // The entry name has 38 characters: after kAC1014 it is no longer found under that name, while
    // kAC1015 keeps it and leaves m_legacy at 0.
    EXPECT_EQ(OdDbObjectImpl::getImpl(object)->xDataBlock()->m_legacy != 0,
              version <= OdDb::kAC1014);
    EXPECT_EQ(f.extension()->hasEntryNamed(longName), version > OdDb::kAC1014);
  }
}

TEST(ReleaseConversion, LoadForgetsAnExtensionDictionaryThatIsNone) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1014}) {
    SCOPED_TRACE(static_cast<int>(version));
    ConversionFixture f;
    // A plain test object, so the id is valid but opens as something other than a dictionary.
    const OdDbObjectId notADictionary = f.addObject();
    OdDbObjectPtr object = f.open(f.objectId);
    OdDbObjectImpl::getImpl(object)->setExtensionDictionary(notADictionary);
    object->convertAfterLoad(OdDb::kDwg, version);
    // The kAC1014 load clears the id; the kAC1009 load is expected to leave it in place.
    EXPECT_EQ(OdDbObjectImpl::getImpl(object)->extensionDictionary().isNull(),
              version > OdDb::kAC1009);
  }
}

} // namespace
