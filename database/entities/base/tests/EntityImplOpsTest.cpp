/*
 * Checks what the implementation objects behind drawing entities do with their stored state:
 * linetype and material ids with a database fallback, graphics bytes, normal and thickness under a
 * transform, text placement, cached solid data, filed field ids and flag bits. A typical test
 * opens an EntityScope so the run-time classes exist, makes an entity, takes its implementation
 * with getImpl, writes members directly, calls one method and reads the members back. Ids come
 * from stubId when a bare handle is enough and from residentId when the database must find a real
 * object. Databases and entities are declared after the scope, so they are destroyed before it
 * unregisters their classes.
 */
#include "database/entities/base/OdDbEntityImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbTransactionReactor.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The run time with the object base, the database and the classes used here registered.
class EntityScope {
public:
  // Base classes go in before the classes built on them: object, then entity, then curve, then
  // line and circle, and text before attribute. Registering a class needs its parent's description
  // to be there already, so a new class belongs after its base.
  EntityScope() {
    OdDbObject::registerClass();
    OdDbDatabaseReactor::rxInit();
    OdDbTransactionReactor::rxInit();
    OdDbDatabase::registerPartClasses();
    OdDbDatabase::rxInit();
    OdDbEntity::registerClass();
    OdDbCurve::registerClass();
    OdDbLine::rxInit();
    OdDbCircle::rxInit();
    OdDbText::rxInit();
    OdDbAttribute::rxInit();
    OdDbMText::rxInit();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbTextObjectContextData::rxInit();
    OdDbMTextObjectContextData::rxInit();
    OdDbMTextAttributeObjectContextData::rxInit();
  }
  // Exact reverse of the constructor, so no class loses its base while it is still registered. A
  // class added to one list needs its counterpart at the mirrored place in the other.
  ~EntityScope() {
    OdDbMTextAttributeObjectContextData::rxUninit();
    OdDbMTextObjectContextData::rxUninit();
    OdDbTextObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbMText::rxUninit();
    OdDbAttribute::rxUninit();
    OdDbText::rxUninit();
    OdDbCircle::rxUninit();
    OdDbLine::rxUninit();
    OdDbCurve::unregisterClass();
    OdDbEntity::unregisterClass();
    OdDbDatabase::rxUninit();
    OdDbDatabase::unregisterPartClasses();
    OdDbTransactionReactor::rxUninit();
    OdDbDatabaseReactor::rxUninit();
    OdDbObject::unregisterClass();
  }
  // A copy would run the destructor a second time and unregister classes that are already gone.
  EntityScope(const EntityScope&) = delete;
  EntityScope& operator=(const EntityScope&) = delete;

  // kOdRxObjAttach makes the smart pointer take over the reference that new already created
  // instead of adding one, so the database is freed when its last pointer goes.
  static OdDbDatabasePtr newDatabase() { return OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach); }

private:
  // As a member it is built before the constructor body and destroyed after the destructor body,
  // so the registering and unregistering both happen while the run time is up.
  OdTestStartedRuntime m_runtime;
};

// A stub of the database for the handle, standing for an object the database would have.
OdDbObjectId stubId(OdDbDatabase* database, OdUInt64 handle) {
  // The true asks for an entry to be made when the handle is unknown. The id is then non-null and
  // belongs to this database although no object stands behind it.
  return database->getObjectIdByHandle(OdDbHandle(handle), true);
}

// The id of a new resident object: a standard id the database keeps counts only while its
// object is there.
OdDbObjectId residentId(OdDbDatabase* database) {
  // The local pointer is gone on return, so the object stays resident through the database that
  // took it in. A line is used merely because it is a simple object; its class plays no part.
  const OdRxObjectPtr line = OdDbLine::pseudoConstructor();
  return database->addObject(static_cast<OdDbObject*>(line.get()));
}

// Turns the generic pointer of pseudoConstructor into a typed one. The tests that call it open an
// EntityScope first, so that T is registered by then.
template <class T>
OdSmartPtr<T> create() {
  return OdSmartPtr<T>(T::pseudoConstructor());
}

// Rotations bring rounding, for example the cosine of kPi / 2 is about 6e-17 and not 0, so each
// coordinate is compared within 1e-12 rather than exactly.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// linetypeId() answers the stored id if there is one, otherwise the database's ByLayer id, and it
// stores that fallback only when the id belongs to the entity's own database.
TEST(EntityImplOps, LinetypeDefaultsToDatabaseByLayer) {
  EntityScope scope;
  OdDbDatabasePtr database = EntityScope::newDatabase();
  OdDbDatabasePtr other = EntityScope::newDatabase();
  const OdDbObjectId byLayer = residentId(database);
  OdDbDatabaseImpl::getImpl(database)->m_linetypeByLayerId = byLayer;

  OdDbLinePtr line = create<OdDbLine>();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(line);
  // Without a database there is nothing to default to.
  EXPECT_TRUE(impl->linetypeId().isNull());

  // Adding the line gives it a database, so the call that was null a moment ago now finds the
  // fallback.
  database->addObject(line);
  EXPECT_EQ(impl->linetypeId(), byLayer);
  // The raw member is read because linetypeId() would give the same answer by falling back again,
  // which would not show that the id was stored.
  EXPECT_EQ(impl->m_linetypeId, byLayer); // kept

  // An id of another database is stored and answered unchanged.
  const OdDbObjectId foreign = stubId(other, 0x200);
  impl->setLinetypeId(foreign, false);
  EXPECT_EQ(impl->linetypeId(), foreign);
  EXPECT_EQ(impl->database(), database.get());

  // A ByLayer id of another database is answered but not kept.
  impl->setLinetypeId(OdDbObjectId(), false);
  // The null id just set clears the stored one, so the fallback runs again. It needs a resident
  // object here because a bare stub would not count as a standard id.
  const OdDbObjectId foreignByLayer = residentId(other);
  OdDbDatabaseImpl::getImpl(database)->m_linetypeByLayerId = foreignByLayer;
  EXPECT_EQ(impl->linetypeId(), foreignByLayer);
  // With the member still null, the next call asks the database again.
  EXPECT_TRUE(impl->m_linetypeId.isNull());

  // While the database's linetype table has no ByLayer linetype the answer is null and nothing
  // is kept.
  const OdRxObjectPtr linetypes = OdDbLinetypeTable::pseudoConstructor();
  // The table is real but empty, so a search in it for ByLayer finds nothing once the cached id is
  // cleared below.
  OdDbDatabaseImpl::getImpl(database)->m_linetypeTableId =
      database->addObject(static_cast<OdDbObject*>(linetypes.get()));
  OdDbDatabaseImpl::getImpl(database)->m_linetypeByLayerId = OdDbObjectId();
  EXPECT_TRUE(impl->linetypeId().isNull());
  EXPECT_TRUE(impl->m_linetypeId.isNull());
}

// The line is never added to the database. It takes its database from the id it is given, unlike
// the line in the test above, which already had one and kept it.
TEST(EntityImplOps, SetLinetypeIdGivesDatabaseLessEntityTheIdsDatabase) {
  EntityScope scope;
  OdDbDatabasePtr database = EntityScope::newDatabase();
  OdDbLinePtr line = create<OdDbLine>();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(line);
  const OdDbObjectId id = stubId(database, 0x100);
  impl->setLinetypeId(id, false);
  EXPECT_EQ(impl->database(), database.get());
  EXPECT_EQ(impl->linetypeId(), id);
}

// The kind sits in two bits of m_entityFlags, mask 0x18, and selects which of the database's
// standard materials materialId() falls back to.
TEST(EntityImplOps, MaterialIdFollowsMaterialKind) {
  EntityScope scope;
  OdDbDatabasePtr database = EntityScope::newDatabase();
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  databaseImpl->m_materialByLayerId = residentId(database);
  databaseImpl->m_materialByBlockId = residentId(database);
  databaseImpl->m_materialGlobalId = residentId(database);

  struct Row {
    OdDbEntityImpl::MaterialKind kind;
    OdUInt8 flagBits;
    OdDbObjectId expected;
  };
  const Row rows[] = {
      {OdDbEntityImpl::kMaterialByLayer, 0x00, databaseImpl->m_materialByLayerId},
      {OdDbEntityImpl::kMaterialByBlock, 0x08, databaseImpl->m_materialByBlockId},
      {OdDbEntityImpl::kMaterialGlobal, 0x10, databaseImpl->m_materialGlobalId},
      {OdDbEntityImpl::kMaterialNone, 0x18, OdDbObjectId()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("material kind " + std::to_string(row.kind));
    OdDbLinePtr line = create<OdDbLine>();
    OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(line);
    // 0xE7 sets the six bits outside the mask, so the global row gives 0xE7 | 0x10 = 0xF7. Reading
    // the kind without masking would fail in these rows.
    impl->m_entityFlags = OdUInt8(0xE7 | row.flagBits); // the other bits do not count
    EXPECT_EQ(impl->materialKind(), row.kind);
    EXPECT_TRUE(impl->materialId().isNull()); // no database yet
    database->addObject(line);
    EXPECT_EQ(impl->materialId(), row.expected);
    EXPECT_EQ(impl->m_materialId, row.expected); // kept, except null
    // A stored id wins over the kind.
    const OdDbObjectId own = stubId(database, 0x400 + row.kind);
    // Written straight to the member, so the kind bits stay as they were and the answer can come
    // only from the stored id.
    impl->m_materialId = own;
    EXPECT_EQ(impl->materialId(), own);
  }

  OdDbLinePtr line = create<OdDbLine>();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(line);
  // Starts with both kind bits set. The setter must clear the mask first, 0xFF to 0xE7, and then
  // add 0x08 to reach 0xEF; adding the bit alone would leave 0xFF.
  impl->m_entityFlags = 0xFF;
  impl->setMaterialKind(OdDbEntityImpl::kMaterialByBlock);
  EXPECT_EQ(impl->m_entityFlags, 0xEF);
}

// resizeGraphicsData() hands out a writable pointer, so it must detach from any array that shares
// the buffer before the caller writes.
TEST(EntityImplOps, GraphicsDataResizesIntoAnUnsharedBuffer) {
  EntityScope scope;
  OdDbLinePtr line = create<OdDbLine>();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(line);
  // The non-zero start shows that the count is written even when the answer is a null pointer.
  OdUInt32 count = 99;
  EXPECT_EQ(impl->graphicsData(count), nullptr);
  EXPECT_EQ(count, 0u);

  OdUInt8* bytes = impl->resizeGraphicsData(4);
  ASSERT_NE(bytes, nullptr);
  for (OdUInt8 i = 0; i < 4; ++i)
    bytes[i] = OdUInt8(0xA0 + i);
  // Copying an OdArray shares the buffer and raises its reference count, which sets up the case
  // where the next resize may not write in place.
  const OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> shared = impl->m_graphicsData;

  // Growing keeps the bytes and writes into a buffer of its own.
  bytes = impl->resizeGraphicsData(6);
  ASSERT_NE(bytes, nullptr);
  // If the addresses were equal, the write to bytes[5] below would land in the buffer the copy
  // still uses.
  EXPECT_NE(static_cast<const OdUInt8*>(bytes), shared.asArrayPtr());
  bytes[5] = 0xFF;
  const OdUInt8* read = impl->graphicsData(count);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(count, 6u);
  // The fourth byte, 0xA0 + 3, was carried over into the new buffer.
  EXPECT_EQ(read[3], 0xA3);
  EXPECT_EQ(shared.length(), 4u);

  // Size zero empties the array and gives null, the same state as an entity that never had
  // graphics.
  EXPECT_EQ(impl->resizeGraphicsData(0), nullptr);
  EXPECT_EQ(impl->graphicsData(count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(impl->m_graphicsData.isEmpty());
}

// baseTransformBy() transforms the normal as a vector, multiplies the thickness by the length of
// the result and then makes the normal unit length again.
TEST(EntityImplOps, ThicknessScalesWithTransformedNormal) {
  const OdGeVector3d tilted = OdGeVector3d(0.0, 0.6, 0.8);
  struct Row {
    const char* name;
    OdGeVector3d normal;
    OdGeMatrix3d transform;
    double thickness;
    OdGeVector3d expectedNormal;
  };
  // In the z stretch (0, 0.6, 0.8) becomes (0, 0.6, 2.4), whose length is the root of 6.12, about
  // 2.474, so a thickness of 1 grows to that. In the mirror the length stays 1 and only the normal
  // turns over.
  const Row rows[] = {
      {"uniform scale 2", OdGeVector3d::kZAxis, OdGeMatrix3d::scaling(2.0), 3.0,
       OdGeVector3d::kZAxis},
      {"mirror in the entity's plane", OdGeVector3d::kZAxis,
       OdGeMatrix3d::scaling(OdGeScale3d(1.0, 1.0, -1.0)), 3.0, -OdGeVector3d::kZAxis},
      {"translation ignored", tilted, OdGeMatrix3d::translation(OdGeVector3d(5.0, -7.0, 9.0)), 1.5,
       tilted},
      {"quarter turn about x", OdGeVector3d::kZAxis,
       OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kXAxis), 2.0, -OdGeVector3d::kYAxis},
      {"stretch along z", tilted, OdGeMatrix3d::scaling(OdGeScale3d(1.0, 1.0, 3.0)), 1.0,
       OdGeVector3d(0.0, 0.6, 2.4) / std::sqrt(0.36 + 5.76)},
      // A normal flattened to nothing keeps its direction; the thickness goes to 0.
      {"flattened", OdGeVector3d::kZAxis, OdGeMatrix3d::scaling(OdGeScale3d(2.0, 2.0, 0.0)), 4.0,
       OdGeVector3d::kZAxis},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDb2dEntityImpl entity;
    entity.m_normal = row.normal;
    entity.m_thickness = row.thickness;
    // The expected length is worked out apart from the entity. A translation does not act on a
    // vector, so in that row the length stays 1.
    OdGeVector3d scaled = row.normal;
    scaled.transformBy(row.transform);
    // The flattening matrix cannot be inverted, yet the call still reports success.
    EXPECT_EQ(entity.baseTransformBy(row.transform), eOk);
    EXPECT_NEAR(entity.m_thickness, row.thickness * scaled.length(), 1e-12);
    // A reversal is carried by the direction of the normal and not by a negative thickness.
    EXPECT_GE(entity.m_thickness, 0.0);
    EXPECT_NEAR(entity.m_normal.x, row.expectedNormal.x, 1e-12);
    EXPECT_NEAR(entity.m_normal.y, row.expectedNormal.y, 1e-12);
    EXPECT_NEAR(entity.m_normal.z, row.expectedNormal.z, 1e-12);
  }

  // Uniform scaling by 2: thickness doubled, normal still unit.
  OdDb2dEntityImpl entity;
  entity.m_thickness = 3.0;
  entity.baseTransformBy(OdGeMatrix3d::scaling(2.0));
  EXPECT_DOUBLE_EQ(entity.m_thickness, 6.0);
  EXPECT_DOUBLE_EQ(entity.m_normal.length(), 1.0);
}

// A circle reaches the same thickness rule through its own transformBy(): a scale of 2.5 stretches
// the unit normal to length 2.5, so 1.0 becomes 2.5.
TEST(EntityImplOps, PlanarEntitiesShareTheNormalAndThicknessPart) {
  EntityScope scope;
  OdDbCirclePtr circle = create<OdDbCircle>();
  auto* impl = static_cast<OdDbCircleImpl*>(OdDbEntityImpl::getImpl(circle));
  impl->m_thickness = 1.0;
  impl->transformBy(OdGeMatrix3d::scaling(2.5));
  EXPECT_DOUBLE_EQ(impl->m_thickness, 2.5);
}

TEST(EntityImplOps, DimensionTypeCodes) {
  struct Row {
    const char* name;
    // A function pointer lets the table hold the makers, so each dimension is created only when
    // its row runs.
    OdRxObjectPtr (*make)();
    OdUInt8 expected;
  };
  const Row rows[] = {
      {"rotated", &OdDbRotatedDimension::pseudoConstructor, 0},
      {"aligned", &OdDbAlignedDimension::pseudoConstructor, 1},
      {"two-line angular", &OdDb2LineAngularDimension::pseudoConstructor, 2},
      {"diametric", &OdDbDiametricDimension::pseudoConstructor, 3},
      {"radial", &OdDbRadialDimension::pseudoConstructor, 4},
      {"three-point angular", &OdDb3PointAngularDimension::pseudoConstructor, 5},
      {"ordinate", &OdDbOrdinateDimension::pseudoConstructor, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdRxObjectPtr dimension = row.make();
    // No class is registered in this test, so plain static casts are used and nothing depends on
    // run-time class information. The local pointer must outlive impl, which belongs to the
    // dimension.
    const auto* impl = static_cast<const OdDbDimensionImpl*>(
        OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(dimension.get())));
    EXPECT_EQ(impl->dimensionType(), row.expected);
  }
}

// setPosition() takes a world point, turns it into the plane system of the normal, and splits it:
// x and y become m_position and z becomes m_elevation. With the default normal the two systems
// agree, so the first point is stored as it is.
TEST(EntityImplOps, TextPositionGoesIntoThePlaneOfTheNormal) {
  EntityScope scope;
  OdDbTextPtr text = create<OdDbText>();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(text);

  impl->setPosition(OdGePoint3d(3.0, -4.0, 5.5), nullptr);
  EXPECT_EQ(impl->m_position, OdGePoint2d(3.0, -4.0));
  EXPECT_EQ(impl->m_elevation, 5.5);

  // The length of (1, 2, 2) is 3, so the division gives a unit normal. The elevation is then the
  // dot product with the point: (7 + 2 - 4) / 3, about 1.667.
  const OdGeVector3d normal = OdGeVector3d(1.0, 2.0, 2.0) / 3.0;
  impl->m_normal = normal;
  const OdGePoint3d world(7.0, 1.0, -2.0);
  impl->setPosition(world, nullptr);
  OdGePoint3d inPlane = world;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(normal));
  EXPECT_NEAR(impl->m_position.x, inPlane.x, 1e-12);
  EXPECT_NEAR(impl->m_position.y, inPlane.y, 1e-12);
  EXPECT_NEAR(impl->m_elevation, inPlane.z, 1e-12);
  // Back through the plane system: the same world point.
  OdGePoint3d back(impl->m_position.x, impl->m_position.y, impl->m_elevation);
  back.transformBy(OdGeMatrix3d::planeToWorld(normal));
  expectPoint(back, world);
}

// The position belongs to an annotation context and is copied to the entity only if that context
// is the default one, while the elevation always goes to the entity.
TEST(EntityImplOps, TextPositionWithContextData) {
  EntityScope scope;
  struct Row {
    const char* name;
    bool isDefault;
  };
  for (const Row& row : {Row{"other scale", false}, Row{"default scale", true}}) {
    SCOPED_TRACE(row.name);
    OdDbTextPtr text = create<OdDbText>();
    OdDbTextImpl* impl = OdDbTextImpl::getImpl(text);
    // A start value different from the new point shows whether the entity's own position was
    // touched.
    impl->m_position = OdGePoint2d(-1.0, -1.0);
    OdDbTextObjectContextDataPtr context = create<OdDbTextObjectContextData>();
    context->setIsDefaultContext(row.isDefault);

    impl->setPosition(OdGePoint3d(2.0, 3.0, 4.0), context);
    EXPECT_EQ(context->position(), OdGePoint2d(2.0, 3.0));
    EXPECT_EQ(impl->m_position, row.isDefault ? OdGePoint2d(2.0, 3.0) : OdGePoint2d(-1.0, -1.0));
    EXPECT_EQ(impl->m_elevation, 4.0); // in both cases
  }
}

// The multi-line text is placed one text height from the attribute's point, along the up direction
// turned by the rotation. At rotation 0 that is 20 + 2.5 = 22.5 in y; after a quarter turn up
// points along -x, giving 10 - 2.5 = 7.5 in x.
TEST(EntityImplOps, MultilineAttributeTextSitsOneHeightUp) {
  EntityScope scope;
  struct Row {
    const char* name;
    double rotation;
    OdGePoint3d expected;
  };
  const Row rows[] = {
      {"rotation 0", 0.0, OdGePoint3d(10.0, 22.5, 0.0)},
      {"quarter turn", kPi / 2.0, OdGePoint3d(7.5, 20.0, 0.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbAttributePtr attribute = create<OdDbAttribute>();
    auto* impl = static_cast<OdDbAttributeImpl*>(OdDbTextImpl::getImpl(attribute));
    impl->m_height = 2.5;
    impl->m_rotation = row.rotation;
    impl->m_pMText = create<OdDbMText>();
    OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(impl->m_pMText);
    // Stands for an earlier layout. Moving the text must drop the placed fragments and ask for a
    // new layout, as they belong to the old location.
    mtext->m_fragments.append(OdMTextPlacedFragment());

    impl->setPosition(OdGePoint3d(10.0, 20.0, 0.0), nullptr);
    EXPECT_EQ(impl->m_position, OdGePoint2d(10.0, 20.0));
    expectPoint(mtext->m_location, row.expected);
    EXPECT_TRUE(mtext->m_bNeedsLayout);
    EXPECT_TRUE(mtext->m_fragments.isEmpty());
  }
}

// The up direction is the plane's y axis taken into the world. For a normal along x that is the
// world z axis, so (1, 2, 3) with height 2 gives (1, 2, 5).
TEST(EntityImplOps, MultilineAttributeUpFollowsTheNormal) {
  EntityScope scope;
  OdDbAttributePtr attribute = create<OdDbAttribute>();
  auto* impl = static_cast<OdDbAttributeImpl*>(OdDbTextImpl::getImpl(attribute));
  impl->m_height = 2.0;
  impl->m_normal = OdGeVector3d::kXAxis;
  impl->m_pMText = create<OdDbMText>();
  const OdGePoint3d point(1.0, 2.0, 3.0);
  impl->setPosition(point, nullptr);
  OdGeVector3d up = OdGeVector3d::kYAxis;
  up.transformBy(OdGeMatrix3d::planeToWorld(OdGeVector3d::kXAxis));
  expectPoint(OdDbMTextImpl::getImpl(impl->m_pMText)->m_location, point + up * 2.0);
  EXPECT_NEAR(up.dotProduct(OdGeVector3d::kXAxis), 0.0, 1e-12);
}

// Three places can receive the move: the context's text position, the multi-line context data
// nested in it, and the attribute's own multi-line text. The first two are updated in both cases.
TEST(EntityImplOps, MultilineAttributeContextData) {
  EntityScope scope;
  for (const bool isDefault : {false, true}) {
    SCOPED_TRACE(isDefault ? "default context" : "other context");
    OdDbAttributePtr attribute = create<OdDbAttribute>();
    auto* impl = static_cast<OdDbAttributeImpl*>(OdDbTextImpl::getImpl(attribute));
    impl->m_height = 2.5;
    impl->m_pMText = create<OdDbMText>();
    OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(impl->m_pMText);
    mtext->m_location = OdGePoint3d(-5.0, -5.0, -5.0);

    OdDbMTextAttributeObjectContextDataPtr context = create<OdDbMTextAttributeObjectContextData>();
    OdDbMTextObjectContextDataPtr mtextContext = create<OdDbMTextObjectContextData>();
    // The nested data is shared and not copied, so the results can be read through the local
    // mtextContext pointer.
    context->setMTextObjectContextData(mtextContext);
    context->setIsDefaultContext(isDefault);

    impl->setPosition(OdGePoint3d(10.0, 20.0, 0.0), context);
    EXPECT_EQ(context->position(), OdGePoint2d(10.0, 20.0));
    expectPoint(mtextContext->location(), OdGePoint3d(10.0, 22.5, 0.0));
    EXPECT_TRUE(mtextContext->needsLayout());
    // The attribute's own multi-line text moves only for the default context.
    expectPoint(mtext->m_location,
                isDefault ? OdGePoint3d(10.0, 22.5, 0.0) : OdGePoint3d(-5.0, -5.0, -5.0));
    // For another context the flag stays false, as a text that did not move keeps its layout.
    EXPECT_EQ(mtext->m_bNeedsLayout, isDefault);
  }

  // A context without multi-line context data moves the text part only.
  OdDbAttributePtr attribute = create<OdDbAttribute>();
  // Neither this attribute nor its context has a multi-line part, so setPosition() has to skip
  // that step when the pointers are null.
  auto* impl = static_cast<OdDbAttributeImpl*>(OdDbTextImpl::getImpl(attribute));
  OdDbMTextAttributeObjectContextDataPtr bare = create<OdDbMTextAttributeObjectContextData>();
  impl->setPosition(OdGePoint3d(1.0, 2.0, 3.0), bare);
  EXPECT_EQ(bare->position(), OdGePoint2d(1.0, 2.0));
}

// A multi-line attribute needs a context that can carry multi-line data, and a plain text context
// cannot. The error comes after the text part has run, so a caller that catches it finds the
// position already changed.
TEST(EntityImplOps, AttributeRejectsAContextOfAnotherClass) {
  EntityScope scope;
  OdDbAttributePtr attribute = create<OdDbAttribute>();
  auto* impl = static_cast<OdDbAttributeImpl*>(OdDbTextImpl::getImpl(attribute));
  impl->m_pMText = create<OdDbMText>();
  OdDbTextObjectContextDataPtr context = create<OdDbTextObjectContextData>();
  // Being the default context makes the text part write to the entity too, so the partial change
  // shows in both places.
  context->setIsDefaultContext(true);

  EXPECT_EQ(odTestCodeOf([&] { impl->setPosition(OdGePoint3d(4.0, 5.0, 6.0), context); }),
            eNotThatKindOfClass);
  // The text part was set before the check.
  EXPECT_EQ(context->position(), OdGePoint2d(4.0, 5.0));
  EXPECT_EQ(impl->m_position, OdGePoint2d(4.0, 5.0));
  EXPECT_EQ(impl->m_elevation, 6.0);
  // The multi-line text is still untouched, because the class check comes before any work on it.
  EXPECT_FALSE(OdDbMTextImpl::getImpl(impl->m_pMText)->m_bNeedsLayout);
}

// The isolines, silhouettes, edge curves and wire point are derived from the body. Invalidating
// must clear them while the body pointer stays the same object.
TEST(EntityImplOps, InvalidateDerivedDataKeepsTheBody) {
  EntityScope scope;
  OdDbModelerGeometryImpl impl;
  const OdModelerGeometryPtr body = OdRxObjectImpl<OdDummyModelerGeometry>::createObject();
  impl.m_pBody = body;
  // From here each derived member gets a value other than its reset state, so that a member left
  // out of the reset is noticed.
  impl.m_isolines.m_isolineCount = 12;
  impl.m_isolines.m_wires.append(wrWire());
  impl.m_isolines.m_transform = OdGeMatrix3d::scaling(3.0);
  impl.m_isolines.m_colorsVerified = true;
  impl.m_silhouetteCache.m_silhouettes.append(wrSilhouette());
  impl.m_silhouetteCache.invalidateIndices();
  impl.m_pEdgesBody = OdRxObjectImpl<OdDummyModelerGeometry>::createObject();
  // A null curve is enough, since the check is only whether the array has been emptied.
  impl.m_edgeCurves.append(OdSharedPtr<OdGeCurve3d>());
  impl.m_bWirePointPresent = true;
  impl.m_wirePoint = OdGePoint3d(1, 2, 3);

  impl.invalidateDerivedData();
  EXPECT_EQ(impl.m_pBody.get(), body.get());
  // The reset value is -1 and not 0, which keeps "not computed" apart from a real count of zero.
  EXPECT_EQ(impl.m_isolines.m_isolineCount, -1);
  EXPECT_TRUE(impl.m_isolines.m_wires.isEmpty());
  EXPECT_EQ(impl.m_isolines.m_transform, OdGeMatrix3d::kIdentity);
  EXPECT_FALSE(impl.m_isolines.m_colorsVerified);
  EXPECT_TRUE(impl.m_silhouetteCache.isEmpty());
  // An empty cache has no indices left to bring up to date, so it counts as current even though
  // they were invalidated above.
  EXPECT_TRUE(impl.m_silhouetteCache.m_indicesCurrent);
  EXPECT_TRUE(impl.m_pEdgesBody.isNull());
  EXPECT_TRUE(impl.m_edgeCurves.isEmpty());
  EXPECT_FALSE(impl.m_bWirePointPresent);
}

// Both objects file a count followed by their ids, but with different reference kinds: a field
// owns its children, while a field list merely points to its fields.
TEST(EntityImplOps, FieldIdListsFileWithTheirReferenceKinds) {
  EntityScope scope;
  // The field classes are not among those EntityScope registers, so this test does it itself.
  OdDbField::registerClass();
  OdDbDatabasePtr database = EntityScope::newDatabase();
  // Objects of the database: the list keeps only ids that have one.
  const OdDbObjectId first = residentId(database);
  const OdDbObjectId second = residentId(database);
  struct Row {
    const char* name;
    OdRxObjectPtr object;
    OdDb::ReferenceType kind;
    bool listFlag; // a flag bit between the count and the ids
  };
  OdDbFieldPtr field = OdDbField::pseudoConstructor();
  field->appendChildField(first);
  field->appendChildField(second);
  OdDbFieldListPtr list = OdDbFieldList::pseudoConstructor();
  list->addFieldId(first);
  list->addFieldId(second);
  // The repeated id is ignored, which is why the filed count below is 2 and not 3.
  list->addFieldId(first); // listed once
  const Row rows[] = {
      {"field children", field, OdDb::kHardOwnershipRef, false},
      {"field list", list, OdDb::kSoftPointerRef, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbObject* object = static_cast<OdDbObject*>(row.object.get());
    OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database);
    object->writeDwgFields(filer);
    // The object's common data comes first; the ids are the last references written.
    const std::vector<OdTestDwgFiler::Reference>& references = filer->references();
    ASSERT_GE(references.size(), 2u);
    // Points at the last two references, so listed[0] and listed[1] match the order in which the
    // ids were added.
    const OdTestDwgFiler::Reference* listed = &references[references.size() - 2];
    EXPECT_EQ(listed[0].id, first);
    EXPECT_EQ(listed[1].id, second);
    EXPECT_EQ(listed[0].type, row.kind);
    EXPECT_EQ(listed[1].type, row.kind);
    // The count (and the list's flag) stand just before the first id.
    std::size_t countAt = 0;
    // Walks to the first value holding the id. With the list's layout of count, flag, first,
    // second, the count stands two places before it; without the flag it stands one place before.
    while (countAt < filer->values().size() && filer->values()[countAt].id != first)
      ++countAt;
    // Keeps the unsigned subtraction below from wrapping round to a huge index.
    ASSERT_GE(countAt, row.listFlag ? 2u : 1u);
    countAt -= row.listFlag ? 2 : 1;
    const OdTestFilerValue& count = filer->values()[countAt];
    EXPECT_EQ(count.kind, OdTestFilerValueKind::Int32);
    EXPECT_EQ(count.integer, 2);
    if (row.listFlag) {
      EXPECT_EQ(filer->values()[countAt + 1].kind, OdTestFilerValueKind::Bool);
    }
  }

  // The list reads back its ids past the flag.
  {
    OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database);
    list->writeDwgFields(filer);
    // Removing an id after writing makes the list differ from what was filed. Reading must restore
    // both ids in order; appending to the remaining one would give three.
    list->removeFieldId(first);
    // The same filer is used for both directions, so it has to go back to its first value before
    // reading.
    filer->rewind();
    EXPECT_EQ(list->readDwgFields(filer), eOk);
    ASSERT_EQ(list->numFields(), 2u);
    EXPECT_EQ(list->fieldId(0), first);
    EXPECT_EQ(list->fieldId(1), second);
  }

  // Reading back replaces the lists.
  OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database);
  field->writeDwgFields(filer);
  // Same idea for the children: the field holds only the second id when reading starts, and must
  // end with exactly the two that were filed.
  field->removeChildField(first);
  filer->rewind();
  EXPECT_EQ(field->readDwgFields(filer), eOk);
  ASSERT_EQ(field->childCount(), 2u);
  EXPECT_EQ(field->childId(0), first);
  EXPECT_EQ(field->childId(1), second);
  OdDbField::unregisterClass();
}

// setFlag8() sets or clears the bit 0x8 and leaves the others alone. 0x37 has that bit clear, so
// turning it on gives 0x3F and turning it off changes nothing.
TEST(EntityImplOps, ViewportFlag8) {
  struct Row {
    OdUInt32 before;
    bool on;
    OdUInt32 after;
  };
  const Row rows[] = {
      {0x0, true, 0x8},   {0x8, true, 0x8},    {0x8, false, 0x0}, {0xFFFFFFFF, false, 0xFFFFFFF7},
      {0x37, true, 0x3F}, {0x37, false, 0x37},
  };
  for (const Row& row : rows) {
    // The trace prints the start value in decimal, so 0x37 appears as 55.
    SCOPED_TRACE(std::to_string(row.before) + (row.on ? " on" : " off"));
    OdDbViewportImpl viewport;
    viewport.m_flags = row.before;
    viewport.setFlag8(row.on);
    EXPECT_EQ(viewport.m_flags, row.after);
  }
}

} // namespace
