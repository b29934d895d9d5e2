/*
 * Checks how objects of unregistered classes live on as proxies: a class record creates the proxy,
 * the proxy points back to that record, and its stored bytes, bit count and format version go
 * along when it is copied. The later proxy tests take the proxy data by itself and check when it
 * may be written unchanged and which class number, 498 or 499, it yields. A separate test checks
 * how an audit fails without its controller. Each test declares a DatabaseEngineScope first, so
 * the scope is destroyed last, after the objects that rely on its registered classes.
 */
#include "database/services/OdDbProxy.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "runtime/objects/OdError.h"

namespace {

using dbobject_test::DatabaseEngineScope;

TEST(ProxyLeastForm, ProxyClassesAreRegisteredWithTheirNumbers) {
  DatabaseEngineScope scope;
  struct Case {
    OdRxClass* descriptor;
    const char16_t* name;
    const char16_t* dxfName;
    OdUInt32 customFlags;
    OdUInt16 type;
  };
  const Case cases[] = {
      {OdDbProxyEntity::classDescriptor(), u"AcDbProxyEntity", u"ACAD_PROXY_ENTITY", 131, 498},
      {OdDbProxyObject::classDescriptor(), u"AcDbProxyObject", u"ACAD_PROXY_OBJECT", 128, 499},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(c.descriptor->name(), OdString(c.name));
    EXPECT_EQ(c.descriptor->dxfClassName(), OdString(c.dxfName));
    EXPECT_EQ(c.descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
    EXPECT_EQ(c.descriptor->customFlags(), c.customFlags);
    EXPECT_EQ(c.descriptor->classVersion(), 0);
    EXPECT_EQ(oddbDwgClassType(c.descriptor), c.type);
  }
  // The scope has already registered OdProxyClass, so a second registration has to raise an error.
  EXPECT_NE(OdProxyClass::classDescriptor(), nullptr);
  EXPECT_EQ(odTestCodeOf([] { OdProxyClass::registerClass(); }), eExtendedError);
}

TEST(ProxyLeastForm, ProxyClassStandsForMissingClassesOnly) {
  DatabaseEngineScope scope;
  const OdProxyClassPtr entityClass = OdProxyClass::createObject();
  EXPECT_TRUE(entityClass->wasProxy());
  // The last of the two booleans decides the kind: true gives a proxy entity here, while the
  // records set with false below give proxy objects. 27 and 3 come back from classVersion as
  // version and maintenance version.
  entityClass->setRecord(u"\"Module|x\"", u"AcDbNotHere", u"NOTHERE", 0x81, true, true, 27, 3);
  // There is no real class behind this name, so the ancestry has to be answered from the record
  // itself.
  EXPECT_TRUE(entityClass->isDerivedFrom(OdDbEntity::classDescriptor()));
  EXPECT_EQ(entityClass->proxyFlags(), 0x81u);
  OdInt32 maintenance = 0;
  EXPECT_EQ(entityClass->classVersion(&maintenance), 27);
  EXPECT_EQ(maintenance, 3);

  // No class is registered as AcDbNotHere, so the instance is a proxy entity that keeps a pointer
  // to the class record that made it.
  const OdRxObjectPtr created = entityClass->createInstance();
  const OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(created.get());
  ASSERT_FALSE(proxy.isNull());
  EXPECT_EQ(OdDbObjectImpl::getImpl(proxy)->proxyOriginalClass(), entityClass.get());
  EXPECT_TRUE(OdDbObjectImpl::getImpl(proxy)->isProxy());

  const OdProxyClassPtr objectClass = OdProxyClass::createObject();
  objectClass->setRecord(u"", u"AcDbNotHereEither", u"", 0, false, false);
  EXPECT_FALSE(objectClass->isDerivedFrom(OdDbEntity::classDescriptor()));
  EXPECT_TRUE(objectClass->isDerivedFrom(OdDbObject::classDescriptor()));
  EXPECT_FALSE(OdDbProxyObject::cast(objectClass->createInstance().get()).isNull());

  // A class of that name registered by now gives the real object.
  const OdProxyClassPtr lineClass = OdProxyClass::createObject();
  lineClass->copyFrom(OdDbLine::classDescriptor());
  EXPECT_TRUE(lineClass->isEntity());
  EXPECT_EQ(lineClass->name(), OdString(u"AcDbLine"));
  EXPECT_FALSE(OdDbLine::cast(lineClass->createInstance().get()).isNull());
  // A null descriptor has nothing to copy and is refused with an error.
  EXPECT_EQ(odTestCodeOf([&] { lineClass->copyFrom(nullptr); }), eObjectHasWrongType);
  EXPECT_EQ(odTestCodeOf([&] { lineClass->attachExtension(OdDbLine::classDescriptor(), nullptr); }),
            eNotApplicable);
}

TEST(ProxyLeastForm, InMemoryCopyKeepsTheRecord) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  const OdProxyClassPtr objectClass = OdProxyClass::createObject();
  objectClass->setRecord(u"App", u"AcDbMissing", u"MISSING", 1, true, false);
  const OdDbProxyObjectPtr source = OdDbProxyObject::cast(objectClass->createInstance().get());
  ASSERT_FALSE(source.isNull());
  OdProxyStuff* stuff = oddbProxyStuff(source.get());
  ASSERT_NE(stuff, nullptr);
  // No object, and an object that is no proxy, have no proxy data.
  EXPECT_EQ(oddbProxyStuff(nullptr), nullptr);
  EXPECT_EQ(oddbProxyStuff(OdDbXrecord::createObject().get()), nullptr);
  // Two values share this number: 23 in the low 16 bits and 6 above them, 393239 together. The
  // copy must keep both halves.
  stuff->m_dataVersion = 23 | (6 << 16);
  stuff->m_data = OdBinaryData();
  for (OdUInt8 byte : {0xA5, 0x5A, 0xF0})
    stuff->m_data.append(byte);
  // Three bytes hold 24 bits, of which 21 count: two full bytes and five bits of the third. The
  // bit count cannot be worked out from the byte length, so it has to be copied as a value of its
  // own.
  stuff->m_dataBits = 21;

  // This proxy is not made through objectClass, so the original class, name and flags checked
  // below can only have come from copyFromObject.
  const OdDbProxyObjectPtr copy = OdDbProxyObject::cast(OdDbProxyObject::pseudoConstructor().get());
  copy->copyFromObject(source.get());
  const OdProxyStuff* copied = oddbProxyStuff(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->originalClass(), objectClass.get());
  EXPECT_EQ(copied->m_dataVersion, stuff->m_dataVersion);
  EXPECT_EQ(copied->m_dataBits, 21u);
  ASSERT_EQ(copied->m_data.length(), 3u);
  EXPECT_EQ(copied->m_data[2], 0xF0);
  EXPECT_EQ(copy->sourceClassName(), OdString(u"AcDbMissing"));
  EXPECT_EQ(copy->proxyFlags(), 1u);
}

} // namespace

namespace {

// The audit controller comes with the file readers' module: without it the audit cannot run.
TEST(DatabaseAudit, NeedsTheFileReadersModule) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // The controller is absent in this call too, yet the null argument is what gets reported, so it
  // must be checked first.
  EXPECT_EQ(odTestCodeOf([&] { database->audit(nullptr); }), eNullObjectPointer);
  OdAuditInfo info;
  EXPECT_EQ(odTestCodeOf([&] { database->audit(&info); }), eNotInitializedYet);
}

// Whether stored data goes out unchanged: only through a file filer of its own form, at its own
// release or, up to R14, a newer one; only the low 16 bits of the stored format count.
TEST(ProxyRoundTripHelpers, StoredDataFitsOnlyFileFilersOfItsFormAndRelease) {
  DatabaseEngineScope scope;
  struct Case {
    OdInt32 stored;
    OdDb::DwgVersion target;
    bool fits;
  };
  for (const bool dxfForm : {false, true}) {
    // Formats 21, 23 and 31 pair with kAC1014, kAC1015 and kAC1027. The older 16 may still go to
    // kAC1014 but not to kAC1015, and 29 does not fit kAC1027. 0x10000 | 23 is 65559 as a whole
    // but counts as 23, so it fails for kAC1014.
    for (const Case& c : {Case{21, OdDb::kAC1014, true}, Case{16, OdDb::kAC1014, true},
                          Case{16, OdDb::kAC1015, false}, Case{23, OdDb::kAC1015, true},
                          Case{23, OdDb::kAC1014, false}, Case{21 | (6 << 16), OdDb::kAC1014, true},
                          Case{0x10000 | 23, OdDb::kAC1014, false}, Case{31, OdDb::kAC1027, true},
                          Case{29, OdDb::kAC1027, false}}) {
      SCOPED_TRACE(::testing::Message() << dxfForm << " " << c.stored << " " << int(c.target));
      OdProxyStuff stuff;
      stuff.m_dataVersion = c.stored;
      stuff.m_dataIsDxfFormat = dxfForm ? 1 : 0;
      const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, c.target);
      const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, c.target);
      // The cast gives both branches a common type; pointers to the two filer classes would not
      // convert to each other.
      const OdDbFiler* same = dxfForm ? static_cast<const OdDbFiler*>(dxf.get()) : dwg.get();
      const OdDbFiler* other = dxfForm ? static_cast<const OdDbFiler*>(dwg.get()) : dxf.get();
      EXPECT_EQ(stuff.checkOwnForm(same), c.fits);
      // checkOwnForm also stores its answer in m_writeOwnForm. The call with the other filer must
      // therefore clear a flag that this one may have set.
      EXPECT_EQ(stuff.m_writeOwnForm != 0, c.fits);
      EXPECT_FALSE(stuff.checkOwnForm(other));
      EXPECT_EQ(stuff.m_writeOwnForm, 0);
      for (const OdDb::FilerType type :
           {OdDb::kCopyFiler, OdDb::kUndoFiler, OdDb::kDeepCloneFiler, OdDb::kWblockCloneFiler}) {
        // Form and release still match here and only the filer type changes, so even the rows that
        // fit a file filer must now be refused.
        dwg->setFilerType(type);
        dxf->setFilerType(type);
        EXPECT_FALSE(stuff.checkOwnForm(same));
      }
    }
  }
}

TEST(ProxyRoundTripHelpers, ProxyClassNumberFollowsTheOriginalClass) {
  DatabaseEngineScope scope;
  struct Case {
    OdRxClass* original;
    OdInt32 number;
  };
  // The number depends on whether OdDbEntity is found among the ancestors: OdDbLine gets there
  // through OdDbCurve and gives 498. With no original class at all the answer is 499.
  for (const Case& c :
       {Case{OdDbEntity::classDescriptor(), 498}, Case{OdDbCurve::classDescriptor(), 498},
        Case{OdDbLine::classDescriptor(), 498}, Case{OdDbProxyEntity::classDescriptor(), 498},
        Case{OdDbObject::classDescriptor(), 499}, Case{OdDbXrecord::classDescriptor(), 499},
        // A chain that ends without OdDbEntity.
        Case{OdRxObject::classDescriptor(), 499}, Case{nullptr, 499}}) {
    // The null row has no descriptor to ask for a name.
    SCOPED_TRACE(c.original ? OdString(c.original->name()).ansiChars() : "null");
    OdProxyStuff stuff;
    stuff.setOriginalClass(c.original);
    EXPECT_EQ(stuff.proxyClassNumber(), c.number);
  }
}

} // namespace
