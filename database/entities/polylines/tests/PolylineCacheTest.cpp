/*
 * Exercises the arrays that 2D and 3D polylines keep in place of vertex objects when the host's
 * PLINECACHE setting is on. The tests build a polyline in a test database, run its load
 * conversion, and then watch two things: the cache on the polyline's implementation, and the
 * pending flag on each vertex id, which tells whether the vertex is still waiting to be rebuilt.
 * Drawing must leave the vertices pending, opening one id must rebuild that vertex alone, and
 * opening the polyline for write must rebuild them all and drop the cache. The setting has to be
 * on before the conversion runs, because that is when the cache is made.
 */
#include "database/entities/polylines/OdDbPolylineCache.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

bool isLazy(const OdDbObjectId& id) {
  // Reads the flag from the stub without opening the object, since opening the id would itself
  // rebuild the vertex and change the answer.
  return id.stub()->hasFlag(OdDbStub::kConversionPending);
}

// Copied into a std::vector so that gtest can compare whole contents in one step and print them
// when they differ.
std::vector<OdUInt8> bytesOf(const OdUInt8CacheArray& array) {
  return std::vector<OdUInt8>(array.begin(), array.end());
}

// Takes just the ids from the iterator and opens no vertex. The tests count on this: ids gathered
// after the load conversion must still be lazy.
std::vector<OdDbObjectId> vertexIds(const OdPolylineBaseImpl* impl) {
  std::vector<OdDbObjectId> ids;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done(); it->step(true, true))
    ids.push_back(it->objectId());
  return ids;
}

// Adds the polyline to the database closed, then runs its load conversion as a reader would.
OdDbObjectId addAndLoad(OdTestEntityDatabase& db, OdDbEntity* polyline) {
  const OdDbObjectId id = db.database->addObject(polyline, db.modelSpaceId);
  polyline->downgradeToRead();
  // The conversion is called directly, so no drawing file is needed; the null audit info means a
  // plain load without an audit.
  OdDbObjectImpl::getImpl(polyline)->composeForLoad(polyline, OdDb::kDwg, OdDb::kAC1018, nullptr);
  return id;
}

// Extended data is something the cache arrays do not hold, so a vertex that carries it has to stay
// a real object. The tests use it to control how many vertices can go into the cache.
void giveXData(OdDbObject* object) {
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, u"ACAD");
  chain->setNext(OdResBuf::newRbFromOdString(1000, u"kept"));
  object->upgradeToWrite();
  object->setXData(chain);
}

// Vertex i lies at (i, i * i, 1), so a position names its vertex: (2, 4, 1) can only be index 2
// and (4, 16, 1) only index 4. The edit callback, if given, runs after the position is set and
// before the vertex is appended.
OdDb3dPolylinePtr new3d(int count, const std::function<void(int, OdDb3dPolylineVertex*)>& edit) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (int i = 0; i < count; ++i) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(OdGePoint3d(i, i * i, 1));
    if (edit)
      edit(i, vertex);
    polyline->appendVertex(vertex);
  }
  return polyline;
}

// The points zigzag between y 0 and y 1, all at z 0 and with width 0.5 at both ends. The edit
// callback runs after these defaults, so it can override them for chosen vertices.
OdDb2dPolylinePtr new2d(int count, const std::function<void(int, OdDb2dVertex*)>& edit) {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  for (int i = 0; i < count; ++i) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(i, i % 2, 0));
    vertex->setStartWidth(0.5);
    vertex->setEndWidth(0.5);
    if (edit)
      edit(i, vertex);
    polyline->appendVertex(vertex);
  }
  return polyline;
}

class PolylineCache3d : public ::testing::Test {
protected:
  // Being a fixture member, it is built before the test body and destroyed after it, so it
  // outlives the database that the body declares as a local.
  OdTestEntityScope scope;
};

class PolylineCache2d : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// 3D polylines

TEST_F(PolylineCache3d, OffByDefault) {
  // PLINECACHE is left untouched here: the same load conversion must then make no cache and leave
  // every vertex an ordinary object.
  OdTestEntityDatabase db;
  const OdDb3dPolylinePtr polyline = new3d(4, nullptr);
  addAndLoad(db, polyline);
  EXPECT_TRUE(OdDb3dPolylineImpl::getImpl(polyline.get())->m_pCache.isNull());
  for (const OdDbObjectId& id : vertexIds(OdDb3dPolylineImpl::getImpl(polyline.get())))
    EXPECT_FALSE(isLazy(id));
}

TEST_F(PolylineCache3d, VerticesRebuildOneByOneAndAllOnWrite) {
  OdTestEntityDatabase db;
  db.host.setPLINECACHE(true);
  // The third vertex is the first with flags other than 0 and 0x20.
  const OdDb3dPolylinePtr polyline = new3d(5, [](int i, OdDb3dPolylineVertex* vertex) {
    // The flags come out as 0x20, 0x20, 0x10, 0, 0.
    OdDb3dPolylineVertexImpl::getImpl(vertex)->m_vertexFlags = i < 2 ? 0x20 : (i == 2 ? 0x10 : 0);
  });
  polyline->setColorIndex(6);
  const OdDbObjectId id = addAndLoad(db, polyline);
  const OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline.get());
  ASSERT_FALSE(impl->m_pCache.isNull());
  EXPECT_EQ(impl->m_pCache->m_positions.length(), 5u);
  // The flags array starts at index 2, and the entries before it are filled with 0. The first two
  // vertices therefore read 0 here, not their former 0x20, and the vertex rebuilt from index 1
  // below has flags 0 too.
  EXPECT_EQ(bytesOf(impl->m_pCache->m_vertexFlags), (std::vector<OdUInt8>{0, 0, 0x10, 0, 0}));
  const std::vector<OdDbObjectId> ids = vertexIds(impl);
  for (const OdDbObjectId& vertexId : ids)
    EXPECT_TRUE(isLazy(vertexId));

  // Drawing reads the arrays: the control point goes to the frame, nothing is rebuilt.
  db.database->setSPLFRAME(1);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(polyline);
  // Two polylines are recorded: the curve through the 4 ordinary vertices, then the frame, which
  // holds only the control point at index 2.
  ASSERT_EQ(recorder.polylines().size(), 2u);
  EXPECT_EQ(recorder.polylines()[0].size(), 4u);
  EXPECT_EQ(recorder.polylines()[1], (std::vector<OdGePoint3d>{{2, 4, 1}}));
  EXPECT_TRUE(isLazy(ids[0]));

  // One id opened: that vertex is rebuilt with the cached values, the others stay lazy.
  {
    const OdDb3dPolylineVertexPtr first =
        OdDb3dPolylineVertex::cast(ids[1].openObjectOrThrow().get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position(), OdGePoint3d(1, 1, 1));
    EXPECT_EQ(OdDb3dPolylineVertexImpl::getImpl(first.get())->m_vertexFlags, 0);
    EXPECT_EQ(first->ownerId(), id);
    EXPECT_EQ(first->colorIndex(), 6);
    EXPECT_EQ(first->objectId(), ids[1]);
  }
  EXPECT_FALSE(isLazy(ids[1]));
  EXPECT_TRUE(isLazy(ids[0]));
  EXPECT_TRUE(isLazy(ids[4]));
  // The flags 0x10 survived in the array, and the rebuilt vertex reports them as type 1.
  EXPECT_EQ(OdDb3dPolylineVertex::cast(ids[2].openObjectOrThrow().get())->vertexType(), 1);

  // A changed vertex updates its entry: now a second control point of the frame.
  {
    const OdDbObjectPtr changed = ids[3].openObjectOrThrow();
    // The fields are set straight on the implementation of a vertex opened for read, so the
    // explicit update call is what carries the new values into the arrays.
    OdDb3dPolylineVertexImpl::getImpl(changed.get())->m_vertexFlags = 0x10;
    OdDb3dPolylineVertexImpl::getImpl(changed.get())->m_position = OdGePoint3d(7, 7, 7);
    oddbUpdate3dPolylineCache(polyline, changed);
  }
  EXPECT_EQ(impl->m_pCache->m_positions[3], OdGePoint3d(7, 7, 7));
  OdTestGiRecorder updated(db.database.get());
  updated.draw(polyline);
  EXPECT_EQ(updated.polylines()[1], (std::vector<OdGePoint3d>{{2, 4, 1}, {7, 7, 7}}));

  // Opened for write, the polyline rebuilds everything and lets the cache go.
  id.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_TRUE(impl->m_pCache.isNull());
  EXPECT_TRUE(OdDbObjectImpl::getImpl(polyline.get())->m_transientReactors.isEmpty());
  for (const OdDbObjectId& vertexId : ids)
    EXPECT_FALSE(isLazy(vertexId));
  // Index 4 was never opened before, so its position can only have come from the cache. Index 3
  // must show the updated (7, 7, 7), not the (3, 9, 1) it was built with.
  EXPECT_EQ(OdDb3dPolylineVertex::cast(ids[4].openObjectOrThrow().get())->position(),
            OdGePoint3d(4, 16, 1));
  EXPECT_EQ(OdDb3dPolylineVertex::cast(ids[3].openObjectOrThrow().get())->position(),
            OdGePoint3d(7, 7, 7));
}

TEST_F(PolylineCache3d, DefaultFlagsAndTheHalfThatMustStayObjects) {
  OdTestEntityDatabase db;
  db.host.setPLINECACHE(true);
  // All flags 0x20: no flags array; a rebuilt vertex gets 0x20.
  const OdDb3dPolylinePtr plain = new3d(3, nullptr);
  addAndLoad(db, plain);
  const OdDb3dPolylineImpl* plainImpl = OdDb3dPolylineImpl::getImpl(plain.get());
  ASSERT_FALSE(plainImpl->m_pCache.isNull());
  EXPECT_TRUE(plainImpl->m_pCache->m_vertexFlags.isEmpty());
  const OdDbObjectPtr rebuilt = vertexIds(plainImpl)[2].openObjectOrThrow();
  EXPECT_EQ(OdDb3dPolylineVertexImpl::getImpl(rebuilt.get())->m_vertexFlags, 0x20);

  // With 10 vertices, 5 that must stay objects still leave room for a cache, while 6 are more than
  // half and prevent it.
  struct Row {
    int withXData;
    bool cached;
  };
  for (const Row& row : {Row{5, true}, Row{6, false}}) {
    SCOPED_TRACE(row.withXData);
    const OdDb3dPolylinePtr polyline = new3d(10, nullptr);
    db.database->addObject(polyline.get(), db.modelSpaceId);
    std::vector<OdDbObjectId> ids = vertexIds(OdDb3dPolylineImpl::getImpl(polyline.get()));
    // Extended data has to be attached between adding the polyline and converting it, so the steps
    // of addAndLoad are written out here.
    for (int i = 0; i < row.withXData; ++i)
      giveXData(ids[i].openObjectOrThrow(OdDb::kForWrite));
    polyline->downgradeToRead();
    OdDbObjectImpl::getImpl(polyline.get())
        ->composeForLoad(polyline, OdDb::kDwg, OdDb::kAC1018, nullptr);
    EXPECT_EQ(OdDb3dPolylineImpl::getImpl(polyline.get())->m_pCache.isNull(), !row.cached);
    // Index 0 carries extended data in both rows and is never lazy. Index 9 carries none, so it is
    // lazy exactly when a cache was made.
    EXPECT_FALSE(isLazy(ids[0]));
    EXPECT_EQ(isLazy(ids[9]), row.cached);
  }
}

// ---------------------------------------------------------------------------------------------
// 2D polylines

TEST_F(PolylineCache2d, ArraysStartWhenNeededAndDrawTheSamePicture) {
  OdTestEntityDatabase db;
  // 300 vertices of width 0.5; the 300th has widths 1 and 2 and a bulge.
  const OdDb2dPolylinePtr polyline = new2d(300, [](int i, OdDb2dVertex* vertex) {
    if (i == 299) {
      vertex->setStartWidth(1.0);
      vertex->setEndWidth(2.0);
    }
    if (i == 10)
      vertex->setBulge(0.5);
  });
  db.database->addObject(polyline.get(), db.modelSpaceId);
  polyline->downgradeToRead();
  // The reference picture is drawn from real vertex objects, before the setting is on and before
  // the conversion.
  OdTestGiRecorder before(db.database.get());
  before.draw(polyline);

  db.host.setPLINECACHE(true);
  OdDbObjectImpl::getImpl(polyline.get())
      ->composeForLoad(polyline, OdDb::kDwg, OdDb::kAC1018, nullptr);
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(polyline.get());
  const OdDb2dPolylineCache* cache = impl->m_pVertexCache.get();
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->m_points.length(), 300u);
  // The common width comes from the early vertices. The pair array is needed only once index 299
  // differs, and the entries before it are then filled with the common width, which is why index
  // 298 reads (0.5, 0.5).
  EXPECT_EQ(cache->m_constantWidth, 0.5);
  ASSERT_EQ(cache->m_widthPairs.length(), 300u);
  EXPECT_EQ(cache->m_widthPairs[298], OdGePoint2d(0.5, 0.5));
  EXPECT_EQ(cache->m_widthPairs[299], OdGePoint2d(1.0, 2.0));
  EXPECT_EQ(cache->m_bulges.length(), 300u);
  EXPECT_TRUE(cache->m_flags.isEmpty());
  EXPECT_TRUE(cache->m_zValues.isEmpty());
  EXPECT_TRUE(cache->m_vertexIds.isEmpty());
  const std::vector<OdDbObjectId> ids = vertexIds(impl);
  EXPECT_TRUE(isLazy(ids[150]));

  // The same picture from the arrays, with no vertex rebuilt.
  OdTestGiRecorder after(db.database.get());
  after.draw(polyline);
  EXPECT_EQ(after.primitives(), before.primitives());
  EXPECT_EQ(after.lastPlineVertexCount(), before.lastPlineVertexCount());
  const OdDbPolylinePtr drawnBefore = OdDbPolyline::cast(before.lastPlineSource().get());
  const OdDbPolylinePtr drawnAfter = OdDbPolyline::cast(after.lastPlineSource().get());
  ASSERT_TRUE(drawnBefore && drawnAfter);
  // One plain vertex, the one with the bulge (10) and the one with widths 1 and 2 (299).
  for (OdUInt32 k : {0u, 10u, 299u}) {
    double startBefore = 0.0, endBefore = 0.0, startAfter = 0.0, endAfter = 0.0;
    drawnBefore->getWidthsAt(k, startBefore, endBefore);
    drawnAfter->getWidthsAt(k, startAfter, endAfter);
    EXPECT_EQ(startAfter, startBefore);
    EXPECT_EQ(endAfter, endBefore);
    EXPECT_EQ(drawnAfter->getBulgeAt(k), drawnBefore->getBulgeAt(k));
  }
  EXPECT_TRUE(isLazy(ids[0]));

  // One vertex opened: the cached values, owned by the polyline.
  const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(ids[10].openObjectOrThrow().get());
  ASSERT_TRUE(vertex);
  EXPECT_EQ(vertex->bulge(), 0.5);
  EXPECT_EQ(vertex->startWidth(), 0.5);
  EXPECT_EQ(vertex->position(), OdGePoint3d(10, 0, 0));
  EXPECT_EQ(vertex->ownerId(), polyline->objectId());
  EXPECT_TRUE(isLazy(ids[11]));

  // Write open of the polyline: every vertex back, no cache.
  polyline->objectId().openObjectOrThrow(OdDb::kForWrite);
  EXPECT_TRUE(impl->m_pVertexCache.isNull());
  EXPECT_FALSE(isLazy(ids[299]));
}

TEST_F(PolylineCache2d, UpdateFollowsAChangedVertexAndControlPointsAreLeftOut) {
  OdTestEntityDatabase db;
  db.host.setPLINECACHE(true);
  const OdDb2dPolylinePtr polyline = new2d(4, [](int i, OdDb2dVertex* vertex) {
    if (i == 1)
      OdDb2dVertexImpl::getImpl(vertex)->m_vertexFlags = OdDb2dVertex::kSplineControlVertex;
  });
  addAndLoad(db, polyline);
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(polyline.get());
  ASSERT_TRUE(impl->m_pVertexCache);
  EXPECT_EQ(bytesOf(impl->m_pVertexCache->m_flags), (std::vector<OdUInt8>{0, 0x10, 0, 0}));

  // The control point is not drawn.
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(polyline);
  EXPECT_EQ(recorder.lastPlineVertexCount(), 3u);

  // A bulge set and taken back: the array starts, then holds 0 again.
  const OdDbObjectId third = vertexIds(impl)[2];
  // Index 2 is opened, which leaves it a real object; the updates below must still reach its entry
  // in the arrays.
  const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(third.openObjectOrThrow().get());
  OdDb2dVertexImpl::getImpl(vertex.get())->m_bulge = 0.5;
  oddbUpdate2dPolylineCache(polyline, vertex);
  // No vertex had a bulge at load. The first one starts the array with an entry for each of the 4
  // vertices, not just the changed one.
  ASSERT_EQ(impl->m_pVertexCache->m_bulges.length(), 4u);
  EXPECT_EQ(impl->m_pVertexCache->m_bulges[2], 0.5);
  OdDb2dVertexImpl::getImpl(vertex.get())->m_bulge = 0.0;
  oddbUpdate2dPolylineCache(polyline, vertex);
  EXPECT_EQ(impl->m_pVertexCache->m_bulges[2], 0.0);
  OdTestGiRecorder straight(db.database.get());
  straight.draw(polyline);
  const OdDbPolylinePtr drawn = OdDbPolyline::cast(straight.lastPlineSource().get());
  ASSERT_TRUE(drawn);
  // Drawn index 1 is vertex 2, because the control point at index 1 is left out and the later
  // vertices move down by one.
  EXPECT_EQ(drawn->getBulgeAt(1), 0.0);
}

TEST_F(PolylineCache2d, TheHalfThatMustStayObjects) {
  OdTestEntityDatabase db;
  db.host.setPLINECACHE(true);
  struct Row {
    int withXData;
    bool cached;
  };
  for (const Row& row : {Row{5, true}, Row{6, false}}) {
    SCOPED_TRACE(row.withXData);
    const OdDb2dPolylinePtr polyline = new2d(10, nullptr);
    db.database->addObject(polyline.get(), db.modelSpaceId);
    const std::vector<OdDbObjectId> ids = vertexIds(OdDb2dPolylineImpl::getImpl(polyline.get()));
    // Here the extended data goes to the vertices from the end: 9 to 5 in the first row, 9 to 4 in
    // the second. Index 0 stays free of it in both, the reverse of the 3D test.
    for (int i = 0; i < row.withXData; ++i)
      giveXData(ids[9 - i].openObjectOrThrow(OdDb::kForWrite));
    polyline->downgradeToRead();
    OdDbObjectImpl::getImpl(polyline.get())
        ->composeForLoad(polyline, OdDb::kDwg, OdDb::kAC1018, nullptr);
    EXPECT_EQ(OdDb2dPolylineImpl::getImpl(polyline.get())->m_pVertexCache.isNull(), !row.cached);
    EXPECT_EQ(isLazy(ids[0]), row.cached);
    EXPECT_FALSE(isLazy(ids[9]));
  }
}
