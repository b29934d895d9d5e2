/*
 * Checks how proxies of entities and objects obey their class flags, keep transforms for later,
 * clone, travel to older releases as wrappers and turn back into objects of their class. Each test
 * opens a DatabaseEngineScope first, because the databases come from its host. The earlier tests
 * build proxies through proxyClass and newProxyEntity with chosen flags; the later ones mostly
 * reach the proxy's record through oddbProxyStuff and change or compare its data, references and
 * class. RecordingAudit collects reported errors as text, so that a test can tell a proxy that was
 * silently kept from one that failed.
 */
#include "database/services/OdDbProxy.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/proxy/OdDbEntityWithGrDataPEImpl.h"
#include "database/services/proxy/OdDbProxyEntityData.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using dbobject_test::DatabaseEngineScope;
using dbobject_test::narrow;

// Graphics of one line from (0, 0) to (10, 0).
std::vector<OdUInt8> lineGraphics() {
  std::vector<OdUInt8> bytes;
  // Appends the four bytes lowest first, whatever the byte order of the machine: 68 becomes 44 00
  // 00 00 in hexadecimal.
  auto int32 = [&](OdInt32 value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(OdUInt8(OdUInt32(value) >> (8 * i)));
  };
  // The bits of the double are copied into an integer, since shifts do not work on a double, and
  // then appended lowest byte first like the integers.
  auto real = [&](double value) {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
      bytes.push_back(OdUInt8(bits >> (8 * i)));
  };
  // The total is 68 bytes: 8 for the first two integers and 60 for the rest, which is three
  // integers (12) and six reals (48). A change to the values below must keep both this sum and the
  // 60 in step.
  int32(8 + 60);
  int32(1);
  int32(60);
  int32(6);
  // The number of points, which must match the reals that follow: two points of three coordinates
  // each.
  int32(2);
  for (double value : {0.0, 0.0, 0.0, 10.0, 0.0, 0.0})
    real(value);
  return bytes;
}

// Builds a class record whose flags decide what its proxies allow. The entity argument picks the
// class name and also the kind of proxy that createInstance makes, so callers cast the instance
// accordingly.
OdProxyClassPtr proxyClass(OdUInt32 flags, bool entity) {
  const OdProxyClassPtr result = OdProxyClass::createObject();
  result->setRecord(u"App", entity ? u"AcDbWall" : u"AcDbWallStyle", u"WALL", flags, true, entity);
  return result;
}

// Makes a proxy entity of a class with these flags, its graphics filled with the bytes of
// lineGraphics. With a database it is appended to model space; with null it stays outside any
// database, which the transform test needs for one of its errors.
OdDbProxyEntityPtr newProxyEntity(OdDbDatabase* database, OdUInt32 flags) {
  const OdDbProxyEntityPtr proxy =
      OdDbProxyEntity::cast(proxyClass(flags, true)->createInstance().get());
  const std::vector<OdUInt8> graphics = lineGraphics();
  OdUInt8* bytes =
      OdDbEntityImpl::getImpl(proxy.get())->resizeGraphicsData(OdUInt32(graphics.size()));
  std::memcpy(bytes, graphics.data(), graphics.size());
  // Model space is opened for writing only inside this block, so it is let go before the proxy
  // reaches the caller.
  if (database) {
    const OdDbBlockTableRecordPtr space =
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite);
    space->appendEntity(proxy.get());
  }
  return proxy;
}

// Tries each setter on two proxies, one with only its own flag and one with all the others.
// Together they show that the setter hangs on exactly that bit; a setter tied to a neighbouring
// bit would fail both checks.
TEST(ProxyEntity, SettersFollowTheProxyFlags) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  struct Case {
    const char* what;
    OdUInt32 flag;
    std::function<OdResult(OdDbProxyEntity*)> set;
  };
  const Case cases[] = {
      {"colour", 0x4, [](OdDbProxyEntity* e) { return e->setColorIndex(3); }},
      {"layer", 0x8, [&](OdDbProxyEntity* e) { return e->setLayerId(database->getLayerZeroId()); }},
      {"linetype", 0x10,
       [&](OdDbProxyEntity* e) { return e->setLinetypeId(database->getLinetypeByLayerId()); }},
      {"linetype scale", 0x20, [](OdDbProxyEntity* e) { return e->setLinetypeScale(2.0); }},
      {"visibility", 0x40, [](OdDbProxyEntity* e) { return e->setVisibility(OdDb::kInvisible); }},
      {"lineweight", 0x100, [](OdDbProxyEntity* e) { return e->setLineWeight(OdDb::kLnWt050); }},
      {"plot style", 0x200,
       [](OdDbProxyEntity* e) { return e->setPlotStyleName(OdDb::kPlotStyleNameByBlock); }},
      {"material", 0x800, [](OdDbProxyEntity* e) { return e->setMaterialId(OdDbObjectId()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OdDbProxyEntityPtr allowed = newProxyEntity(database.get(), c.flag);
    // Only the refusal code is ruled out. The setter may still fail for a reason of its own, which
    // is not what the flags decide.
    EXPECT_NE(c.set(allowed.get()), eNotAllowedForThisProxy);
    // Every other flag set, this one clear.
    const OdDbProxyEntityPtr refused = newProxyEntity(database.get(), 0xFFF & ~c.flag);
    // For the colour the mask is 0xFFF & ~0x4 = 0xFFB.
    EXPECT_EQ(c.set(refused.get()), eNotAllowedForThisProxy);
  }
  // Flags 0x4 allow the colour and refuse the layer; nothing changes on a refusal.
  const OdDbProxyEntityPtr proxy = newProxyEntity(database.get(), 0x4);
  EXPECT_EQ(proxy->setColorIndex(5), eOk);
  EXPECT_EQ(proxy->colorIndex(), 5);
  const OdDbObjectId layer = proxy->layerId();
  // Setting the layer by name falls under the same flag 0x8 as setting it by id, so it must not be
  // a way around the refusal.
  EXPECT_EQ(proxy->setLayerByName(u"0"), eNotAllowedForThisProxy);
  EXPECT_EQ(proxy->layerId(), layer);
  // Erasing has a flag of its own, 0x1: it is refused with 0x4 alone and works with 0x1 alone.
  EXPECT_EQ(proxy->erase(), eNotAllowedForThisProxy);
  EXPECT_EQ(newProxyEntity(database.get(), 0x1)->erase(), eOk);
}

TEST(ProxyEntity, TransformsRedrawTheGraphicsAndKeepTheMatrix) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbProxyEntityPtr proxy = newProxyEntity(database.get(), 0x2);
  // Flag 0x2 permits transforms. Without it even a plain translation is refused.
  EXPECT_EQ(newProxyEntity(database.get(), 0)->transformBy(OdGeMatrix3d::translation({1, 0, 0})),
            eNotAllowedForThisProxy);
  EXPECT_EQ(proxy->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1))),
            eCannotTransformByNonUniformScalingMatrix);
  // The flag is set here, so this refusal comes only from the missing database.
  EXPECT_EQ(newProxyEntity(nullptr, 0x2)->transformBy(OdGeMatrix3d::translation({1, 0, 0})),
            eObjectNotInDatabase);
  // The mirror plane passes through the origin with its normal along X, so mirroring turns the
  // sign of x and leaves y and z.
  OdGeMatrix3d mirror;
  mirror.setToMirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  // The three transforms do not commute, so a wrong order shows. The origin goes to (5, 7, 0),
  // then (-7, 5, 0), then (7, 5, 0); in the reverse order it would end at (5, 7, 0).
  const OdGeMatrix3d first = OdGeMatrix3d::translation({5, 7, 0});
  const OdGeMatrix3d second = OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis);
  ASSERT_EQ(proxy->transformBy(first), eOk);
  ASSERT_EQ(proxy->transformBy(second), eOk);
  ASSERT_EQ(proxy->transformBy(mirror), eOk);

  // The pending matrix is old x new, in the order applied.
  const OdDbDictionaryPtr dictionary = proxy->extensionDictionary().openObjectOrThrow();
  // The test never made an extension dictionary: transformBy did so itself and stored the matrix
  // in it under kProxyDataKey.
  const OdDbProxyEntityDataPtr pending =
      OdDbProxyEntityData::cast(dictionary->openEntryByName(OdString(kProxyDataKey)));
  ASSERT_FALSE(pending.isNull());
  EXPECT_TRUE(pending->matrix().isEqualTo(first * second * mirror));

  // The graphics now draw the line where the three transforms put it.
  OdTestGiRecorder recorder(database.get());
  recorder.draw(proxy.get());
  ASSERT_EQ(recorder.lastPolyline().size(), 2u);
  // Applied to a point, the rightmost matrix acts first, so the composite of the three steps is
  // written in reverse. It is not the pending matrix, whose product runs the other way. The far
  // end (10, 0, 0) goes through (15, 7, 0) and (-7, 15, 0) to (7, 15, 0).
  const OdGeMatrix3d all = mirror * second * first;
  EXPECT_TRUE(recorder.lastPolyline()[0].isEqualTo(OdGePoint3d(0, 0, 0).transformBy(all)));
  EXPECT_TRUE(recorder.lastPolyline()[1].isEqualTo(OdGePoint3d(10, 0, 0).transformBy(all)));
}

// Gives an ordinary line the data that a proxy leaves behind after a transform, and checks that
// applying it moves the line and uses the data up.
TEST(ProxyEntity, PendingTransformIsAppliedOnce) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  const OdDbBlockTableRecordPtr space =
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite);
  space->appendEntity(line.get());
  line->createExtensionDictionary();
  {
    // The block closes the dictionary before the transform is applied, since that call has to
    // change and remove it.
    const OdDbDictionaryPtr dictionary =
        line->extensionDictionary().openObjectOrThrow(OdDb::kForWrite);
    const OdDbProxyEntityDataPtr data = OdDbProxyEntityData::createObject();
    data->setMatrix(OdGeMatrix3d::translation({3, 4, 0}));
    dictionary->setEntry(OdString(kProxyDataKey), data.get());
  }
  oddbApplyPendingProxyTransform(line.get());
  EXPECT_EQ(line->startPoint(), OdGePoint3d(3, 4, 0));
  // The applied entry is removed, and the dictionary it leaves empty goes with it.
  EXPECT_TRUE(line->extensionDictionary().isNull());
  // With nothing pending the second call does nothing; a second application would have put the
  // start at (6, 8, 0).
  oddbApplyPendingProxyTransform(line.get());
  EXPECT_EQ(line->startPoint(), OdGePoint3d(3, 4, 0));
}

TEST(ProxyEntity, CloningFollowsTheFlagsAndTheContext) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // Deep cloning without 0x80: no clone and no error for an entity, 208 for an object.
  {
    // The third argument is the cloning context, 1 for a deep clone. The two calls differ only in
    // flag 0x80.
    const auto mapping = OdDbIdMappingImpl::createObject(database.get(), database.get(), 1);
    EXPECT_TRUE(newProxyEntity(database.get(), 0)->deepClone(*mapping).isNull());
    EXPECT_FALSE(newProxyEntity(database.get(), 0x80)->deepClone(*mapping).isNull());
  }
  // An object proxy without any flags, used both for the deep clone and for all the write-block
  // contexts below.
  const OdDbProxyObjectPtr object =
      OdDbProxyObject::cast(proxyClass(0, false)->createInstance().get());
  const auto deep = OdDbIdMappingImpl::createObject(database.get(), database.get(), 1);
  EXPECT_EQ(odTestCodeOf([&] { object->deepClone(*deep); }), eNotAllowedForThisProxy);
  struct Case {
    OdInt32 context;
    // Passed on as the last argument of the mapping. It matters for context 7, which is refused
    // with 0 and allowed with 1.
    OdUInt8 flagByte;
    bool allowed;
  };
  const Case cases[] = {{9, 0, true}, {3, 0, true},  {6, 0, true}, {10, 0, true},
                        {4, 0, true}, {7, 0, false}, {7, 1, true}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    const auto mapping =
        OdDbIdMappingImpl::createObject(database.get(), database.get(), c.context, 1, c.flagByte);
    // The object has no 0x80, so the context and the flag byte alone decide. As with the setters,
    // an allowed case only has to avoid the refusal code, because the clone may end in another
    // one.
    const OdResult code = odTestCodeOf([&] { object->wblockClone(*mapping); });
    if (c.allowed)
      EXPECT_NE(code, eNotAllowedForThisProxy);
    else
      EXPECT_EQ(code, eNotAllowedForThisProxy);
  }
  // A proxy kept for a class with a fixed type number (an engine class whose data the reader
  // could not take) has no class-list flags: it clones in every context, a drawing's write-block
  // of selected objects (11) included. A proxy of a class-list class without 0x80 is refused
  // there. (Each in a drawing of its own: an entity's write-block takes its block along.)
  struct Kept {
    bool builtIn;
    OdInt32 context;
    bool allowed;
  };
  for (const Kept& c :
       {Kept{true, 11, true}, Kept{true, 7, true}, Kept{true, 1, true}, Kept{false, 11, false}}) {
    SCOPED_TRACE(c.context);
    const OdDbDatabasePtr home = scope.host().createDatabase(true);
    const OdDbDatabasePtr other = scope.host().createDatabase(true);
    // Made with flags 0 in every case, so the cases differ only in whether the class is replaced
    // below.
    const OdDbProxyEntityPtr proxy = newProxyEntity(home.get(), 0);
    if (c.builtIn) {
      // Replaces the class-list class by the built-in one of type number 37, which is AcDbRegion.
      // The flags 0 of the first class then no longer count, as the deep clone that follows shows.
      OdDbObjectImpl::getImpl(proxy.get())->setProxyOriginalClass(oddbDwgClassMap()->lookup(37));
      ASSERT_EQ(proxy->sourceClassName(), OdString(u"AcDbRegion"));
      const auto deepMap = OdDbIdMappingImpl::createObject(home.get(), home.get(), 1);
      EXPECT_FALSE(proxy->deepClone(*deepMap).isNull());
    }
    const auto mapping = OdDbIdMappingImpl::createObject(home.get(), other.get(), c.context, 1, 0);
    const OdResult code = odTestCodeOf([&] { proxy->wblockClone(*mapping); });
    if (c.allowed)
      EXPECT_NE(code, eNotAllowedForThisProxy);
    else
      EXPECT_EQ(code, eNotAllowedForThisProxy);
  }
  // The duplicate-record policy from the flags.
  for (const auto& [flags, policy] :
       {std::pair{0u, 1}, {0x100u, 2}, {0x200u, 4}, {0x300u, 2}, {0x80u, 1}}) {
    // Neither bit gives 1, 0x100 gives 2 and 0x200 gives 4. With both set, 0x300, the answer is 2,
    // so 0x100 is tested first; 0x80 has no influence on it.
    const OdDbProxyObjectPtr withFlags =
        OdDbProxyObject::cast(proxyClass(flags, false)->createInstance().get());
    EXPECT_EQ(withFlags->getDuplicateRecordCloning(), policy) << flags;
  }
}

// Looks up the four special proxy classes by name, as code that loads a file must, and checks that
// an instance made by name carries the right mark.
TEST(ProxyEntity, WrapperAndZombieClassesMakeMarkedProxies) {
  DatabaseEngineScope scope;
  struct Case {
    const char16_t* name;
    const char16_t* dxfName;
    bool entity;
    bool wrapper;
    OdInt32 version;
  };
  const Case cases[] = {
      {u"AcDbProxyEntityWrapper", u"ACAD_PROXY_ENTITY_WRAPPER", true, true, 23},
      {u"AcDbProxyObjectWrapper", u"ACAD_PROXY_OBJECT_WRAPPER", false, true, 23},
      {u"AcDbDxfZombieEntity", u"ACAD_ZOMBIE_ENTITY", true, false, 21},
      {u"AcDbDxfZombieObject", u"ACAD_ZOMBIE_OBJECT", false, false, 21},
  };
  for (const Case& c : cases) {
    const OdRxClass* descriptor =
        OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(c.name)).get()).get();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->dxfClassName(), OdString(c.dxfName));
    // Filled through the pointer as a second result of classVersion.
    OdInt32 maintenance = 0;
    EXPECT_EQ(descriptor->classVersion(&maintenance), c.version);
    EXPECT_EQ(maintenance, 49);
    const OdRxObjectPtr created = odrxCreateObjectByClassName(OdString(c.name));
    const OdDbObject* object = static_cast<OdDbObject*>(created.get());
    // An entity class must yield a proxy entity and an object class must not. Both sides are
    // checked, since a class registered with the wrong maker would still create something.
    EXPECT_EQ(OdDbProxyEntity::cast(created.get()).isNull(), !c.entity);
    const OdProxyStuff* stuff = oddbProxyStuff(object);
    ASSERT_NE(stuff, nullptr);
    // Exactly one of the two marks is set: wrapper or zombie, not both and not neither.
    EXPECT_EQ(stuff->m_isWrapper != 0, c.wrapper);
    EXPECT_EQ(stuff->m_isDxfZombie != 0, !c.wrapper);
    // A wrapper names its own class as the original one. The real class has to come from
    // elsewhere, which is the work of the round-trip data tested below.
    if (c.wrapper) {
      EXPECT_EQ(stuff->originalClass(), descriptor);
    }
  }
  // The classes were found above, so they are already registered, and a second registration throws
  // instead of replacing them.
  EXPECT_EQ(odTestCodeOf([] { oddbRegisterProxyWrapperClasses(); }), eExtendedError);
  const OdRxClass* data = OdDbProxyEntityData::classDescriptor();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->name(), OdString(u"AcDbProxyEntityData"));
  EXPECT_EQ(data->dxfClassName(), OdString(u"ACDB_PROXY_ENTITY_DATA"));
  EXPECT_EQ(data->applicationName(), OdString(u"AutoCAD 2000"));
  EXPECT_EQ(data->classVersion(), 23);
  EXPECT_EQ(data->customFlags(), 128u);
}

// The "ACAD" extended data of the object as "code=value" items.
std::vector<std::string> acadData(const OdDbObject* object) {
  std::vector<std::string> items;
  for (OdResBufPtr item = object->getXData(OdString(u"ACAD")); !item.isNull();
       item = item->next()) {
    std::string value;
    // A code not listed still adds an item with an empty value, so the size of the result always
    // equals the length of the chain.
    switch (item->groupCode()) {
    case 1000:
    case 1001:
      value = narrow(item->getString());
      break;
    case 1070:
      value = std::to_string(item->getInt16());
      break;
    case 1071:
      value = std::to_string(item->getInt32());
      break;
    default:
      break;
    }
    items.push_back(std::to_string(item->groupCode()) + "=" + value);
  }
  return items;
}

// Follows one proxy through saving to an older release and loading again: decomposeForSave changes
// it into a wrapper and notes its class and data, and composeForLoad reads the note and undoes the
// change.
TEST(ProxyRoundTrip, OlderReleasesGetAWrapperThatComesBack) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdProxyClassPtr objectClass = proxyClass(0x1, false);
  OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database.get())->m_pClassesDictionary.get();
  // The class has to stand in the database's own class dictionary: its place there gives the
  // number written into the round-trip data, by which it is found again.
  classes->putByKey(objectClass->name(), objectClass.get());
  // Class numbers in a DWG start at 500, so the class at place 2 of the dictionary has number 502.
  const OdInt32 number = 500 + OdInt32(classes->idOf(objectClass->name()));
  const OdDbProxyObjectPtr proxy = OdDbProxyObject::cast(objectClass->createInstance().get());
  database->addObject(proxy.get(), database->getNamedObjectsDictionaryId());
  OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
  // The release sits in the low 16 bits and a second number above them. A value other than zero
  // there shows that both halves survive the round trip.
  const OdInt32 dataVersion = OdDb::kAC1018 | (0x3 << 16);
  stuff->m_dataVersion = dataVersion;

  // To R2000: nothing changes.
  stuff->decomposeForSave(proxy.get(), OdDb::kAC1015);
  EXPECT_TRUE(acadData(proxy.get()).empty());
  EXPECT_EQ(stuff->originalClass(), objectClass.get());

  // To R14: a wrapper with the round-trip data.
  stuff->decomposeForSave(proxy.get(), OdDb::kAC1014);
  EXPECT_TRUE(stuff->m_isWrapper);
  ASSERT_NE(stuff->originalClass(), nullptr);
  EXPECT_EQ(stuff->originalClass()->name(), OdString(u"AcDbProxyObjectWrapper"));
  // Saving also adds the wrapper class to the database's class dictionary, where it was not put by
  // the test.
  EXPECT_TRUE(classes->hasKey(OdString(u"AcDbProxyObjectWrapper")));
  // After the application name and the key come the class number, the data version and the form of
  // the data, 0 because this record is not in the DXF form.
  const std::vector<std::string> expected = {"1001=ACAD", "1000=AcadProxyRoundTripData",
                                             "1071=" + std::to_string(number),
                                             "1071=" + std::to_string(dataVersion), "1070=0"};
  EXPECT_EQ(acadData(proxy.get()), expected);

  // Back after a load: class, version and form as before, the round-trip data gone.
  stuff->composeForLoad(proxy.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_FALSE(stuff->m_isWrapper);
  EXPECT_EQ(stuff->originalClass(), objectClass.get());
  EXPECT_EQ(stuff->m_dataVersion, dataVersion);
  EXPECT_TRUE(acadData(proxy.get()).empty());

  // A chain that lacks a buffer stays, and no class comes back.
  stuff->makeWrapper();
  // The chain ends after the class number and lacks the data version and the form. composeForLoad
  // must not act on half of it, so the proxy remains a wrapper and all three items stay.
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  OdResBufPtr name = OdResBuf::newRbFromOdString(1000, OdString(u"AcadProxyRoundTripData"));
  chain->setNext(name.get());
  name->setNext(OdResBuf::newRbInt32(1071, number).get());
  proxy->setXData(chain.get());
  stuff->composeForLoad(proxy.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_TRUE(stuff->m_isWrapper);
  EXPECT_EQ(acadData(proxy.get()).size(), 3u);
}

// Audit information that keeps the texts of the errors reported.
class RecordingAudit : public OdAuditInfo {
public:
  // Joins the three texts with bars into one string to compare. The object's name is left out, so
  // the expected texts do not depend on it.
  void printError(const OdString& /*name*/, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_errors.push_back(narrow(value) + "|" + narrow(validation) + "|" + narrow(defaultValue));
  }
  std::vector<std::string> m_errors;
};

// R2007 data back from an R14 file holds its strings at its end: they are split off, or the data
// is kept whole and the fault reported.
TEST(ProxyRoundTrip, LaterDataFromAnOldFileSplitsItsStrings) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // 13 bits in two bytes: the length does not fall on a byte border, so the strings joined behind
  // it are not aligned to bytes either.
  OdBitBinaryData plain;
  plain.resize(2);
  plain[0] = 0xA5;
  plain[1] = 0x5A;
  plain.setBitSize(13);
  OdBitBinaryData strings;
  strings.resize(1);
  strings[0] = 0xC3;
  strings.setBitSize(8);
  // Joining changes its first argument, so it works on a copy. Splitting must find both lengths
  // again, 13 and 8, from the joined bits alone.
  OdBitBinaryData joined = plain;
  oddbJoinStringBits(joined, strings);
  // Eight set bits with no valid string part at their end. The split has to give up and leave the
  // data as it is.
  OdBitBinaryData damaged;
  damaged.resize(1);
  damaged[0] = 0xFF;
  damaged.setBitSize(8);
  struct Case {
    const OdBitBinaryData* data;
    OdUInt32 dataBits;
    OdUInt32 stringBits;
    std::size_t errors;
  };
  for (const Case& c : {Case{&joined, 13, 8, 0}, Case{&damaged, 8, 0, 1}}) {
    SCOPED_TRACE(c.errors);
    const OdDbProxyObjectPtr proxy =
        OdDbProxyObject::cast(proxyClass(0x1, false)->createInstance().get());
    // The proxy has to be in the database, because the audit information is set on the database
    // and not passed to the call.
    database->addObject(proxy.get(), database->getNamedObjectsDictionaryId());
    OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
    stuff->m_dataVersion = OdDb::kAC1021;
    stuff->m_data = *c.data;
    // The record keeps the length in bits beside the bytes, and the two have to agree before the
    // load.
    stuff->m_dataBits = c.data->bitSize();
    RecordingAudit audit;
    OdDbDatabaseImpl::getImpl(database.get())->m_pAuditInfo = &audit;
    stuff->composeForLoad(proxy.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
    // The audit object ends with this pass of the loop, so the database must not be left holding a
    // pointer to it.
    OdDbDatabaseImpl::getImpl(database.get())->m_pAuditInfo = nullptr;
    EXPECT_EQ(stuff->m_dataBits, c.dataBits);
    EXPECT_EQ(stuff->m_stringBits, c.stringBits);
    if (c.stringBits) {
      EXPECT_EQ(stuff->m_stringData[0], 0xC3);
    }
    // The front of the data stays in place in both cases; only its length changes when the strings
    // are split off.
    EXPECT_EQ(stuff->m_data[0], c.data == &joined ? 0xA5 : 0xFF);
    ASSERT_EQ(audit.m_errors.size(), c.errors);
    if (c.errors) {
      EXPECT_EQ(audit.m_errors[0], "Proxy object of AC21 version uses unexpected format of binary "
                                   "data|Invalid|Skip");
    }
  }
}

TEST(ProxyStuffDwg, TheProxyFilerKeepsIdsInTheOrderWritten) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdProxyStuff record;
  record.m_dataVersion = OdDb::kAC1015;
  // The filer works on behalf of the record and takes its version from it, as the check of
  // dwgVersion shows.
  OdStaticRxObject<OdDwgProxyFiler> filer(database.get(), &record);
  OdBinaryData buffer;
  filer.startWriting(&buffer, nullptr);
  EXPECT_EQ(filer.filerType(), OdDb::kFileFiler);
  EXPECT_EQ(filer.dwgVersion(), OdDb::kAC1015);
  const OdDbObjectId ids[4] = {database->getLayerTableId(), database->getBlockTableId(),
                               database->getLinetypeTableId(), database->getLayerZeroId()};
  // One id of each kind, deliberately not in the order of the kind numbers: the list must follow
  // the order of writing, which gives kinds 2, 3, 0 and 1.
  filer.writeSoftOwnershipId(ids[0]);
  filer.writeHardOwnershipId(ids[1]);
  filer.writeSoftPointerId(ids[2]);
  filer.writeHardPointerId(ids[3]);
  ASSERT_EQ(filer.references().length(), 4u);
  const OdUInt8 kinds[4] = {2, 3, 0, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(filer.references()[i].kind, kinds[i]);
  OdBitBinaryData bits;
  // The buffer is empty, so the ids read below can come only from the kept list.
  filer.startReading(&bits, nullptr);
  // Ids are handed out by position, whatever kind the reading method names: the first was written
  // as a soft ownership id and is read here as a hard pointer. A fifth read runs past the four
  // entries and throws.
  EXPECT_EQ(filer.readHardPointerId(), ids[0]);
  EXPECT_EQ(filer.readSoftPointerId(), ids[1]);
  EXPECT_EQ(filer.readSoftOwnershipId(), ids[2]);
  EXPECT_EQ(filer.readHardOwnershipId(), ids[3]);
  EXPECT_EQ(odTestCodeOf([&] { filer.readHardPointerId(); }), eInvalidIndex);
}

TEST(ProxyStuffDwg, MadeProxiesHoldTheObjectsOwnData) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // A dictionary: its entry's name is a string, the entry an id of its own fields.
  const OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  database->addObject(dictionary.get(), database->getNamedObjectsDictionaryId());
  const OdDbObjectId entry = dictionary->setEntry(OdString(u"ENTRY"), OdDbXrecord::createObject());
  struct Case {
    OdDb::DwgVersion version;
    bool separateStrings;
  };
  for (const Case c :
       {Case{OdDb::kAC1015, false}, Case{OdDb::kAC1018, false}, Case{OdDb::kAC1027, true}}) {
    SCOPED_TRACE(int(c.version));
    // The last argument ends up in the upper half of the data version, as the check below with 6
    // << 16 shows.
    const OdDbProxyObjectPtr proxy = oddbMakeProxyData(dictionary.get(), c.version, 6);
    const OdProxyStuff* record = oddbProxyStuff(proxy.get());
    EXPECT_EQ(record->originalClass(), OdDbDictionary::classDescriptor());
    EXPECT_EQ(record->m_dataVersion, OdInt32(c.version) | (6 << 16));
    EXPECT_FALSE(record->m_dataIsDxfFormat);
    EXPECT_GT(record->m_dataBits, 0u);
    // The array may be longer than the bits in use, so only an upper bound holds here.
    EXPECT_LE(record->m_dataBits, record->m_data.length() * 8);
    // The entry's name is the string in question: the two older versions keep it among the data
    // bits, the latest apart.
    EXPECT_EQ(record->m_stringBits != 0, c.separateStrings);
    // The owner and reactors of the common part are not kept: the entry is the only reference.
    ASSERT_EQ(record->m_references.length(), 1u);
    EXPECT_EQ(record->m_references[0].id, entry);
  }
  // An object whose own fields hold no id keeps no reference.
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(entry.openObjectOrThrow().get());
  // The xrecord was made empty, so it has no id of its own to keep, though it does have an owner.
  EXPECT_TRUE(oddbProxyStuff(oddbMakeProxyData(xrecord.get(), OdDb::kAC1015, 0).get())
                  ->m_references.isEmpty());
}

TEST(ProxyStuffDwg, MadeEntityProxiesCarryTheirGraphics) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setDatabaseDefaults(database.get());
  circle->setCenter(OdGePoint3d(2, 3, 0));
  circle->setRadius(4.0);
  circle->setColorIndex(5);
  // The circle has no stored graphics and was not added to the database, so the proxy's graphics
  // have to be drawn from the circle itself.
  const OdDbProxyEntityPtr proxy = oddbMakeProxyEntityData(circle.get(), OdDb::kAC1015, 0);
  EXPECT_EQ(proxy->colorIndex(), 5);
  EXPECT_EQ(oddbProxyStuff(proxy.get())->originalClass(), OdDbCircle::classDescriptor());
  OdUInt32 count = 0;
  const OdUInt8* bytes = OdDbEntityImpl::getImpl(proxy.get())->graphicsData(count);
  ASSERT_GT(count, 8u);
  OdTestGiRecorder recorder(database.get());
  // Plays the bytes back into a recorder, so that the test compares the circle drawn and not the
  // exact bytes of the encoding.
  GrDataDrawer drawer(bytes, count, database.get());
  drawer.draw(&recorder.worldDraw());
  ASSERT_EQ(recorder.arcs().size(), 1u);
  EXPECT_TRUE(recorder.arcs()[0].center.isEqualTo(OdGePoint3d(2, 3, 0)));
  EXPECT_DOUBLE_EQ(recorder.arcs()[0].radius, 4.0);

  // An entity with stored graphics passes exactly those on.
  OdUInt8* stored = OdDbEntityImpl::getImpl(circle.get())->resizeGraphicsData(count);
  std::copy(bytes, bytes + count, stored);
  // One changed byte makes the stored graphics differ from what drawing the circle would give.
  // Equal bytes in the new proxy then prove that they were copied and not drawn again.
  stored[count - 1] ^= 0x5A;
  const OdDbProxyEntityPtr again = oddbMakeProxyEntityData(circle.get(), OdDb::kAC1015, 0);
  OdUInt32 againCount = 0;
  const OdUInt8* againBytes = OdDbEntityImpl::getImpl(again.get())->graphicsData(againCount);
  ASSERT_EQ(againCount, count);
  EXPECT_TRUE(std::equal(stored, stored + count, againBytes));
}

TEST(ProxyRoundTrip, AProxyOfARegisteredClassIsRestored) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1, OdString(u"kept text"));
  chain->setNext(OdResBuf::newRbInt32(90, 42).get());
  xrecord->setFromResBufChain(chain.get());
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    // The proxy is made anew for each version from the same xrecord, so both forms of string
    // storage must lead to the same two items.
    const OdDbProxyObjectPtr proxy = oddbMakeProxyData(xrecord.get(), version, 0);
    const OdDbObjectId id =
        database->addObject(proxy.get(), database->getNamedObjectsDictionaryId());
    // While a file loads the proxy is only queued, once per call; the queue empties when taken.
    const OdTestFilerControllerPtr loading = OdTestFilerController::create();
    loading->setRestoreDeferred(true);
    // False does not mean failure here: the proxy is left in place and its id noted for the end of
    // the load.
    EXPECT_FALSE(oddbRestoreObjectFromProxy(proxy.get(), loading.get()));
    EXPECT_FALSE(OdDbProxyObject::cast(id.openObjectOrThrow().get()).isNull());
    EXPECT_EQ(loading->takeRestoreIds(), std::vector<OdDbObjectId>{id});
    EXPECT_TRUE(loading->takeRestoreIds().empty());
    // A controller whose load has ended restores at once.
    loading->setRestoreDeferred(false);
    // The same proxy is restored now. The object takes over its id, so opening that id gives the
    // xrecord from here on.
    ASSERT_TRUE(oddbRestoreObjectFromProxy(proxy.get(), loading.get()));
    EXPECT_TRUE(loading->takeRestoreIds().empty());
    const OdDbXrecordPtr restored = OdDbXrecord::cast(id.openObjectOrThrow().get());
    ASSERT_FALSE(restored.isNull());
    const OdResBufPtr items = restored->getResBufChain(database.get());
    ASSERT_FALSE(items.isNull());
    EXPECT_EQ(items->getString(), OdString(u"kept text"));
    ASSERT_FALSE(items->next().isNull());
    EXPECT_EQ(items->next()->getInt32(), 42);
  }
  // Data in the DXF form: the object reads its own groups, and the proxy's place is its own.
  {
    const OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
    OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
    // The record is filled by hand, with class, version, form and groups, instead of through
    // oddbMakeProxyData as above.
    stuff->m_pClass = OdDbXrecord::classDescriptor();
    stuff->m_dataVersion = OdDb::kAC1015;
    stuff->m_dataIsDxfFormat = 1;
    stuff->m_dxfGroups.append(OdResBuf::newRbFromOdString(100, OdString(u"AcDbXrecord")));
    stuff->m_dxfGroups.append(OdResBuf::newRbFromOdString(1, OdString(u"from groups")));
    stuff->m_dxfGroups.append(OdResBuf::newRbInt32(90, 7));
    const OdDbObjectId id =
        database->addObject(proxy.get(), database->getNamedObjectsDictionaryId());
    // Its reactors are ids only: the common part holds no bits for them.
    proxy->addPersistentReactor(database->getNamedObjectsDictionaryId());
    // Without a controller there is no load to wait for, so the restore happens at once.
    ASSERT_TRUE(oddbRestoreObjectFromProxy(proxy.get()));
    const OdDbXrecordPtr restored = OdDbXrecord::cast(id.openObjectOrThrow().get());
    ASSERT_FALSE(restored.isNull());
    // Owner and reactor come from the proxy, as the groups contain neither.
    EXPECT_EQ(restored->ownerId(), database->getNamedObjectsDictionaryId());
    EXPECT_EQ(restored->getPersistentReactors().length(), 1u);
    const OdResBufPtr items = restored->getResBufChain(database.get());
    ASSERT_FALSE(items.isNull());
    EXPECT_EQ(items->getString(), OdString(u"from groups"));
    ASSERT_FALSE(items->next().isNull());
    EXPECT_EQ(items->next()->getInt32(), 7);
  }
  // Data of version 32 stays, and so does an object proxy of an entity class.
  const OdDbProxyObjectPtr late = oddbMakeProxyData(xrecord.get(), OdDb::kAC1015, 0);
  database->addObject(late.get(), database->getNamedObjectsDictionaryId());
  // The proxy was sound when made, so this one value is the reason for the refusal.
  oddbProxyStuff(late.get())->m_dataVersion = 32;
  EXPECT_FALSE(oddbRestoreObjectFromProxy(late.get()));
  const OdDbProxyObjectPtr mismatch = oddbMakeProxyData(xrecord.get(), OdDb::kAC1015, 0);
  database->addObject(mismatch.get(), database->getNamedObjectsDictionaryId());
  // A line is an entity while the proxy is an object proxy. The refusal leaves the proxy open
  // under its id, as the last check shows.
  oddbProxyStuff(mismatch.get())->m_pClass = OdDbLine::classDescriptor();
  EXPECT_FALSE(oddbRestoreObjectFromProxy(mismatch.get()));
  EXPECT_FALSE(OdDbProxyObject::cast(mismatch->objectId().openObjectOrThrow().get()).isNull());
}

// A class whose file data is not read yet (as the least forms of classes are): its objects stay
// proxies.
OD_DB_DECLARE_UNREAD_CLASS(OdTestUnreadObject, OdDbObject)
OD_RX_DEFINE_CLASS(OdTestUnreadObject, OdDbObject, &OdTestUnreadObject::pseudoConstructor,
                   .dwgVersion = 27, .dxfName = u"TESTUNREADOBJECT", .appName = u"Tests",
                   .className = u"OdTestUnreadObject")
void OdTestUnreadObject::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdTestUnreadObject, OdDbObjectImpl)

// A class that reads its file data only partly asks to stay a proxy: the proxy keeps its data,
// its handle and the extension dictionary it owns, unreported. Data the class cannot read is a
// failure: an object of a fixed type number goes.
TEST(ProxyRoundTrip, AClassThatAsksToStayAProxyKeepsIt) {
  DatabaseEngineScope scope;
  // Registers the class for the length of the test and removes it in the destructor, which also
  // runs when an ASSERT leaves early. It stands after the scope and before the database, so on the
  // way out the database goes first and the engine last.
  struct Registration {
    Registration() { OdTestUnreadObject::rxInit(); }
    ~Registration() { OdTestUnreadObject::rxUninit(); }
  } registration;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdTestUnreadObjectPtr unread = OdTestUnreadObject::createObject();
  const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
  struct Case {
    const OdDbObject* source;
    bool truncated;
    bool kept;
    // The one error expected in the audit, or null where nothing may be reported.
    const char* report;
  };
  for (const Case& c :
       {Case{unread.get(), false, true, nullptr}, Case{xrecord.get(), true, false,
                                                       "Can't restore AcDbXrecord from Proxy"
                                                       "|Invalid|Removed"}}) {
    SCOPED_TRACE(c.report ? c.report : "kept");
    const OdDbProxyObjectPtr proxy = oddbMakeProxyData(c.source, OdDb::kAC1015, 0);
    OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
    if (c.truncated) {
      // Without any bits the xrecord has nothing to read, so the restore fails where it would
      // otherwise succeed.
      stuff->m_data.resize(0);
      stuff->m_dataBits = 0;
    }
    // Taken before the restore, as the reference for what a kept proxy must still hold.
    const OdBinaryData data = stuff->m_data;
    const OdDbObjectId id =
        database->addObject(proxy.get(), database->getNamedObjectsDictionaryId());
    const OdDbHandle handle = id.getHandle();
    // The extension dictionary and its entry hang on the proxy by ownership, so they show whether
    // an attempted restore that was undone left the owners intact.
    proxy->createExtensionDictionary();
    const OdDbObjectId dictionaryId = proxy->extensionDictionary();
    OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbObjectId entryId =
        dictionary->setEntry(OdString(u"ENTRY"), OdDbXrecord::createObject().get());
    // Lets go of the dictionary, which was opened for writing, before the restore needs it.
    dictionary.release();

    const OdTestFilerControllerPtr controller = OdTestFilerController::create();
    RecordingAudit audit;
    controller->setAuditInfo(&audit);
    // Both cases return false. Only the audit and the erased state tell a proxy that is meant to
    // stay from one whose data could not be read.
    EXPECT_FALSE(oddbRestoreObjectFromProxy(proxy.get(), controller.get()));
    // The audit object ends with this pass, so the controller must let go of it first.
    controller->setAuditInfo(nullptr);
    if (c.report) {
      ASSERT_EQ(audit.m_errors.size(), 1u);
      EXPECT_EQ(audit.m_errors[0], c.report);
    } else {
      EXPECT_TRUE(audit.m_errors.empty());
    }
    EXPECT_EQ(id.isErased(), !c.kept);
    // The failed proxy has been erased, so nothing is left to compare.
    if (!c.kept)
      continue;
    const OdDbObjectPtr after = id.openObjectOrNull();
    ASSERT_FALSE(after.isNull());
    ASSERT_FALSE(OdDbProxyObject::cast(after.get()).isNull());
    EXPECT_EQ(after->objectId().getHandle(), handle);
    const OdBinaryData& keptData = oddbProxyStuff(after.get())->m_data;
    EXPECT_TRUE(std::equal(keptData.begin(), keptData.end(), data.begin(), data.end()));
    EXPECT_EQ(oddbProxyStuff(after.get())->m_pClass.get(), OdTestUnreadObject::classDescriptor());
    EXPECT_EQ(after->extensionDictionary(), dictionaryId);
    const OdDbDictionaryPtr kept = OdDbDictionary::cast(dictionaryId.openObjectOrThrow().get());
    // Ownership must hold in both directions: the proxy names the dictionary, the dictionary names
    // the proxy as its owner, and the entry still belongs to the dictionary.
    EXPECT_EQ(kept->ownerId(), id);
    EXPECT_EQ(kept->getEntryId(OdString(u"ENTRY")), entryId);
    EXPECT_EQ(entryId.openObjectOrThrow()->ownerId(), dictionaryId);
  }
}

} // namespace
