// Compound object ids: paths of block references to an object, filed, remapped and transformed.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbCompoundObjectId.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

using Path = OdDbImpBlockRefPathObjectIdPtr;

// Fixture with two drawings. The first holds a line and two block references in its model space;
// the second holds a line of its own, whose id serves as an id from elsewhere. The tests build
// paths from these ids.
class CompoundObjectId : public ::testing::Test {
protected:
  CompoundObjectId()
      : database(scope.host().createDatabase(true, 0)),
        other(scope.host().createDatabase(true, 0)) {
    object = addLine(database.get());
    // Both references sit at the origin with scale 1, so they differ by id but place nothing
    // differently.
    for (int i = 0; i < 2; ++i)
      references.append(addReference(OdGePoint3d(0, 0, 0), 1.0));
    foreign = addLine(other.get());
  }

  OdDbObjectId addLine(OdDbDatabase* owner) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(owner);
    // Appending to model space makes the line resident in owner, so its id is read after this
    // step.
    OdDbBlockTableRecord::cast(owner->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(line.get());
    return line->objectId();
  }
  OdDbObjectId addReference(const OdGePoint3d& position, double scale) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(database.get());
    reference->setPosition(position);
    // One factor serves all three axes, which keeps the expected transforms easy to work out by
    // hand.
    reference->setScaleFactors(OdGeScale3d(scale, scale, scale));
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(reference.get());
    return reference->objectId();
  }
  static Path newPath() { return OdDbImpBlockRefPathObjectId::createObject(); }
  // Collects the location code of each element in path order, so that a test can compare the codes
  // as one list.
  static std::vector<int> locations(const Path& path) {
    std::vector<int> result;
    for (const auto& element : path->path())
      result.push_back(element.location);
    return result;
  }

  // Declared ahead of the databases because their initialisers call scope.host(); members are
  // destroyed in reverse order, so the scope also outlives both drawings.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbDatabasePtr other;
  OdDbObjectId object;
  OdArray<OdDbObjectId> references;
  OdDbObjectId foreign;
};

TEST_F(CompoundObjectId, ClassesAreRegisteredUnderTheirNames) {
  EXPECT_EQ(OdDbCompoundObjectId::classDescriptor()->name(), OdString(u"OdDbCompoundObjectId"));
  EXPECT_EQ(OdDbCompoundObjectIdImpl::classDescriptor()->name(),
            OdString(u"AcDbImpCompoundObjectId"));
  EXPECT_EQ(OdDbImpBlockRefPathObjectId::classDescriptor()->name(),
            OdString(u"AcDbImpBlockRefPathObjectId"));
  EXPECT_EQ(OdDbImpBlockRefPathObjectId::classDescriptor()->parentClass(),
            OdDbCompoundObjectIdImpl::classDescriptor());
  // The class is registered by now, as its descriptor answered above, and a further registration
  // must fail.
  EXPECT_EQ(odTestCodeOf(&OdDbCompoundObjectId::registerClass), eExtendedError);
  const OdDbCompoundObjectIdPtr handle = OdDbCompoundObjectId::createObject();
  EXPECT_EQ(handle->impl(), nullptr);
  // The handle owns the implementation it is given.
  handle->setImpl(newPath().detach());
  EXPECT_NE(handle->impl(), nullptr);
}

TEST_F(CompoundObjectId, PathsAndLocations) {
  const Path path = newPath();
  EXPECT_TRUE(path->isSimple());
  // An empty path counts as simple but has no ends, so asking for one is an error and not a null
  // id.
  EXPECT_EQ(odTestCodeOf([&] { path->firstId(); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { path->lastId(); }), eInvalidIndex);
  OdArray<OdDbObjectId> ids;
  EXPECT_EQ(odTestCodeOf([&] { path->getFullPath(ids); }), eInvalidIndex);

  // The references come first in their order and the object is put last, which makes 2 + 1 = 3
  // elements.
  path->setPath(object, references, nullptr);
  EXPECT_EQ(locations(path), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(path->isSimple());
  EXPECT_EQ(path->firstId(), references[0]);
  EXPECT_EQ(path->lastId(), object);
  path->getPath(ids);
  ASSERT_EQ(ids.length(), 2u);
  EXPECT_EQ(ids[0], references[0]);
  EXPECT_EQ(ids[1], references[1]);
  // The array still holds the two ids from getPath. A length of 3, not 5, shows that its contents
  // are replaced.
  path->getFullPath(ids);
  ASSERT_EQ(ids.length(), 3u);
  EXPECT_EQ(ids[2], object);

  // A reference of another drawing is located there; the object's element never is.
  OdArray<OdDbObjectId> mixed = references;
  mixed[1] = foreign;
  path->setPath(object, mixed, nullptr);
  EXPECT_EQ(locations(path), (std::vector<int>{1, 2, 1}));
  // The third argument names the drawing that the locations are measured from. Seen from other,
  // references[0] is the outside one and foreign is at home, so the first two codes swap to 2 and
  // 1.
  path->setPath(object, mixed, other.get());
  EXPECT_EQ(locations(path), (std::vector<int>{2, 1, 1}));

  // The ids are taken as the whole path and their count is returned. Here foreign is itself the
  // last element, and unlike with setPath it is given location 2.
  EXPECT_EQ(path->setFullPath(mixed, nullptr), 2);
  EXPECT_EQ(locations(path), (std::vector<int>{1, 2}));
  // An empty array clears the elements set before.
  EXPECT_EQ(path->setFullPath(OdArray<OdDbObjectId>(), nullptr), 0);
  EXPECT_TRUE(path->path().isEmpty());
  path->setSimple(object);
  EXPECT_TRUE(path->isSimple());
  EXPECT_EQ(locations(path), (std::vector<int>{1}));
}

TEST_F(CompoundObjectId, DwgAndDxfFormsRoundTrip) {
  const Path path = newPath();
  path->setPath(object, references, nullptr);

  const auto dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database.get());
  path->dwgOut(dwg.get());
  // Two leading values, then three for each of the three elements: 11 in all.
  EXPECT_EQ(dwg->kinds().size(), 2u + 3 * 3);
  dwg->rewind();
  const Path fromDwg = newPath();
  EXPECT_EQ(fromDwg->dwgIn(dwg.get()), eOk);
  EXPECT_TRUE(fromDwg->isEqualTo(path.get()));
  // Reading into a path that has elements appends.
  dwg->rewind();
  EXPECT_EQ(fromDwg->dwgIn(dwg.get()), eOk);
  // Three elements from the first read and three from the second.
  EXPECT_EQ(fromDwg->path().length(), 6u);
  EXPECT_FALSE(fromDwg->isEqualTo(path.get()));

  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database.get());
  path->dxfOut(dxf.get());
  // 90 and 91 lead, 91 being the element count, and each element then repeats 281, 280 and 332.
  EXPECT_EQ(dxf->groupCodes(),
            (std::vector<int>{90, 91, 281, 280, 332, 281, 280, 332, 281, 280, 332}));
  dxf->rewind();
  const Path fromDxf = newPath();
  EXPECT_EQ(fromDxf->dxfIn(dxf.get()), eOk);
  EXPECT_TRUE(fromDxf->isEqualTo(path.get()));

  // An element that starts with 280 is out of sequence; the elements before it stay.
  const auto bad = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database.get());
  bad->writeInt32(90, 0);
  // Announces two elements, of which just the first is complete.
  bad->writeInt32(91, 2);
  bad->writeInt8(281, 0);
  bad->writeInt8(280, 1);
  bad->writeObjectId(332, object);
  bad->writeInt8(280, 1);
  bad->rewind();
  const Path partial = newPath();
  EXPECT_EQ(partial->dxfIn(bad.get()), eBadDxfSequence);
  EXPECT_EQ(partial->path().length(), 1u);
}

TEST_F(CompoundObjectId, RemapChangesOnlyMappedIds) {
  const Path path = newPath();
  path->setPath(object, references, nullptr);
  const auto mapping = OdDbIdMappingImpl::createObject(database.get(), database.get());
  // An empty mapping changes nothing, and remap says so by returning false.
  EXPECT_FALSE(path->remap(*mapping));
  mapping->assign(OdDbIdPair(object, foreign, true));
  EXPECT_TRUE(path->remap(*mapping));
  EXPECT_EQ(path->firstId(), references[0]);
  EXPECT_EQ(path->path()[1].id, references[1]);
  EXPECT_EQ(path->lastId(), foreign);
  // Only the id is replaced. The last element now names an object of the other drawing, yet its
  // location stays 1 because remap does not work the locations out again.
  EXPECT_EQ(locations(path), (std::vector<int>{1, 1, 1}));
}

TEST_F(CompoundObjectId, TransformIsTheProductOfTheReferences) {
  const Path path = newPath();
  OdGeMatrix3d transform;
  // A path of the object alone has no reference to contribute, so the result is the identity.
  path->setSimple(object);
  path->getTransform(transform);
  EXPECT_EQ(transform, OdGeMatrix3d::kIdentity);

  // The first reference is applied first: a move by 10, then a scale by 2.
  OdArray<OdDbObjectId> chain;
  chain.append(addReference(OdGePoint3d(10, 0, 0), 1.0));
  chain.append(addReference(OdGePoint3d(0, 0, 0), 2.0));
  path->setPath(object, chain, nullptr);
  path->getTransform(transform);
  // The origin moves to x = 10 and is then doubled to 20. In the opposite order it would end at
  // 10, so the point tells the two orders apart.
  EXPECT_TRUE(OdGePoint3d(0, 0, 0).transformBy(transform).isEqualTo(OdGePoint3d(20, 0, 0)));

  // An element before the last that is no block reference.
  OdArray<OdDbObjectId> wrong;
  // The path becomes the line twice. A line is fine as the last element, as in the chain above,
  // but not before it, and the error comes from getTransform rather than from setPath.
  wrong.append(object);
  path->setPath(object, wrong, nullptr);
  EXPECT_EQ(odTestCodeOf([&] { path->getTransform(transform); }), eNotThatKindOfClass);
}

} // namespace
