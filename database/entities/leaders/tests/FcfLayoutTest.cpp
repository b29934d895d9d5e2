// Feature control frames: rows and boxes laid out per scale, what they draw, their bounding points,
// outline and extents, their transformation and the reaction to their dimension style.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbFcfImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/OdMutexPool.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how a feature control frame is cut into rows and boxes, and what is then drawn, measured
// and transformed from that layout. The fixture builds a drawing with one dimension style on a
// stroke font, addedFrame() files a frame with a given text, open() fetches it again, and
// layoutOf() returns the layout for a scale. Frames of a test share the style, so a change to it
// between two calls is how a test makes a layout stale. Expected sizes are multiples of kTxt, the
// text height that a newly created style record gives.
constexpr double kTxt = 0.18;
constexpr double kEps = 1e-9;

// The single instance is built on the first call and lives until the program ends, so the pointer
// handed to the fixture's services scope stays valid from one test to the next.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Ties T to a descriptor made from its name, its parent and its constructor function. The parent's
// descriptor must exist by the time of the call.
template <class T>
void registerCore(const OdChar* name, OdRxClass* parent) {
  T::setClassDescriptor(odTestRegisterCoreClass(name, parent, &T::pseudoConstructor));
}

template <class T>
void unregisterCore() {
  // Read the descriptor before clearing it: once T holds null there is no other way here to name
  // the class that has to be unregistered.
  OdRxClass* descriptor = T::classDescriptor();
  T::setClassDescriptor(nullptr);
  odrxUnregisterClass(descriptor);
}

// A drawing with one dimension style whose text style is an SHX font of the corpus.
class FcfLayout : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the drawing is created with the
  // scope and the file services in place and goes away before they do.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbObjectId styleId;

  FcfLayout() {
    // The members are complete when this body runs. The table and record classes are registered
    // before createObject() makes instances of them, and the text style exists before the
    // dimension style stores its id.
    odInitFontModule();
    registerCore<OdDbDimStyleTable>(u"OdDbDimStyleTable", OdDbSymbolTable::classDescriptor());
    registerCore<OdDbDimStyleTableRecord>(u"OdDbDimStyleTableRecord",
                                          OdDbSymbolTableRecord::classDescriptor());
    registerCore<OdDbFcf>(u"OdDbFcf", OdDbEntity::classDescriptor());
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing.database);
    impl->m_dimStyleTableId = drawing.database->addObject(OdDbDimStyleTable::createObject().get());
    const OdDbObjectId textStyleId = drawing.addTextStyleTable();
    {
      // The inner block drops this pointer, which closes the text style before the dimension style
      // refers to it.
      const OdDbTextStyleTableRecordPtr textStyle =
          OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrThrow(OdDb::kForWrite));
      const std::string path =
          std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx";
      OdString name;
      name = path.c_str();
      textStyle->setFileName(name);
      textStyle->setTextSize(0.0); // no fixed height
    }
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    record->setName(OdString(u"Standard"));
    record->setDimtxsty(textStyleId);
    styleId = oddbSymbolTableAdd(drawing.database->getDimStyleTableId(), record.get());
  }
  // Members are destroyed after this body, so the drawing still exists while the classes are
  // unregistered. The order is the reverse of the constructor's, with the font module last.
  ~FcfLayout() override {
    unregisterCore<OdDbFcf>();
    unregisterCore<OdDbDimStyleTableRecord>();
    unregisterCore<OdDbDimStyleTable>();
    // An exception leaving a destructor would end the whole program, so the error is turned into a
    // failure of the current test.
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }

  // The record stays open for write as long as the returned pointer lives. In
  // style()->setDimscale(3.0) that is the end of the statement, so the next call on a frame meets
  // a closed, changed style.
  OdDbDimStyleTableRecordPtr style() {
    return OdDbDimStyleTableRecord::cast(styleId.openObjectOrThrow(OdDb::kForWrite));
  }

  // A frame with the text in model space, closed; its id.
  OdDbObjectId addedFrame(const OdChar* text, const OdGePoint3d& location = OdGePoint3d()) {
    // Style, text and location are set before the frame enters the database. Both smart pointers
    // go at the return, which closes frame and block, so a test can reopen the frame in the mode
    // it needs.
    const OdDbFcfPtr frame = OdDbFcf::createObject();
    frame->setDimensionStyle(styleId);
    frame->setText(OdString(text));
    frame->setLocation(location);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
    return space->appendEntity(frame.get());
  }

  static OdDbFcfPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbFcf::cast(id.openObjectOrThrow(mode));
  }

  // The result refers to an entry of the frame's layoutCache, which is a vector. A layout at
  // another scale can add an entry and move the others, so read what you need before asking for
  // the next scale.
  static const FcfLayoutCacheEntry& layoutOf(const OdDbFcfPtr& frame, double scale = 1.0) {
    return OdDbFcfImpl::getImpl(frame.get())->layout(frame.get(), nullptr, scale);
  }
};

// Takes corner 0 as top-left and corner 3 as bottom-left. It holds for four corners of a frame
// whose rows run along the world x axis; a turned frame has to compare x instead.
double height(const OdGePoint3dArray& corners) {
  return corners[0].y - corners[3].y;
}

// Checks each text twice: the edges and texts in the layout, then the texts and polylines that
// reach the recorder. The counts differ by design, since a row also gets its top and bottom line
// when drawn.
TEST_F(FcfLayout, RowsBoxesAndTextsByText) {
  const struct {
    const char16_t* text;
    // One more than the boxes that are kept, because neighbours share an edge: A%%vB has two boxes
    // and three edges.
    std::vector<std::size_t> edgesPerRow;
    std::size_t texts;
    // A normal row draws its edges plus a top and a bottom line: A%%vB gives 3 + 2 = 5, and A,
    // empty, B gives three rows of 2 + 2 = 12.
    int lines;
  } cases[] = {
      // A lone separator: one box a text height wide, drawn as one line along its top.
      {u"%%v", {2}, 0, 1},
      {u"A%%vB", {3}, 2, 5},
      {u"A%%vB\nC%%vD%%vE", {3, 4}, 5, 3 + 2 + 4 + 2},
      // A trailing line feed adds no row, nor do two of them.
      {u"A%%vB\n", {3}, 2, 5},
      {u"A\n\n", {2}, 1, 4},
      // An empty row inside stays one text height wide.
      {u"A\n\nB", {2, 2, 2}, 2, 12},
      // A box that places nothing leaves no edge.
      {u"A%%v%%vB", {3}, 2, 5},
      // MText codes format the pieces.
      {u"{\\H2x;A}%%vB", {3}, 2, 5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(row.text)));
    const OdDbFcfPtr frame = open(addedFrame(row.text));
    const FcfLayoutCacheEntry& entry = layoutOf(frame);
    // This one is an assertion that stops the test, because the loop below indexes the rows by the
    // expected count.
    ASSERT_EQ(entry.rowBoxEdges.size(), row.edgesPerRow.size());
    for (std::size_t i = 0; i < row.edgesPerRow.size(); ++i) {
      EXPECT_EQ(entry.rowBoxEdges[i].size(), row.edgesPerRow[i]) << i;
      // Edges must strictly increase. A box of no width would repeat an edge, which is why the
      // empty middle piece of A%%v%%vB leaves 3 edges and not 4.
      for (std::size_t e = 1; e < entry.rowBoxEdges[i].size(); ++e)
        EXPECT_GT(entry.rowBoxEdges[i][e], entry.rowBoxEdges[i][e - 1]) << i;
    }
    EXPECT_EQ(entry.textItems.size(), row.texts);
    // A new recorder for each text, so the counts start at zero.
    OdTestGiRecorder recorder(drawing.database);
    recorder.draw(frame.get());
    EXPECT_EQ(recorder.texts().size(), row.texts);
    EXPECT_EQ(recorder.polylines().size(), std::size_t(row.lines));
  }
}

// Works the layout out in numbers for a frame at (10, 20): the row is centred on y = 20 and
// reaches 0.18 to either side, from 19.82 to 20.18. The style is then changed while the frame
// stays open for read, and the bounding points must follow.
TEST_F(FcfLayout, BoxGeometryFollowsDimtxtAndDimscale) {
  const OdGePoint3d at(10.0, 20.0, 0.0);
  const OdDbFcfPtr frame = open(addedFrame(u"A%%vB", at));
  const FcfLayoutCacheEntry& entry = layoutOf(frame);
  const double gap = 0.5 * kTxt;
  // The left edge at the location; the first letter's ink starts one gap further.
  EXPECT_NEAR(entry.rowBoxEdges[0][0], at.x, kEps);
  ASSERT_EQ(entry.textItems.size(), 2u);
  // The tolerance is wide because the position is where the text is placed, while the gap of 0.09
  // is measured to the letter's ink; the two differ by the letter's side bearing.
  EXPECT_NEAR(entry.textItems[0].position.x, at.x + gap - 0.0, 0.3 * kTxt);
  EXPECT_GT(entry.textItems[0].position.x, at.x);
  EXPECT_LT(entry.textItems[0].position.x, entry.rowBoxEdges[0][1]);
  EXPECT_GT(entry.textItems[1].position.x, entry.rowBoxEdges[0][1]);
  // Texts stand on the row's centre minus half their height.
  EXPECT_NEAR(entry.textItems[0].position.y, at.y - 0.5 * kTxt, kEps);
  EXPECT_NEAR(entry.textItems[0].style.textSize(), kTxt, kEps);

  OdGePoint3dArray corners;
  frame->getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4u);
  EXPECT_NEAR(corners[0].y, at.y + kTxt, kEps);
  EXPECT_NEAR(height(corners), 2.0 * kTxt, kEps);

  // DIMSCALE 0 sizes as 1; DIMSCALE 3 triples the row.
  style()->setDimscale(0.0);
  frame->getBoundingPoints(corners);
  EXPECT_NEAR(height(corners), 2.0 * kTxt, kEps);
  // The row height is 2 x 0.18 x 3 = 1.08. The array is filled anew by the call, so corners 0 and
  // 3 are the new ones.
  style()->setDimscale(3.0);
  frame->getBoundingPoints(corners);
  EXPECT_NEAR(height(corners), 6.0 * kTxt, kEps);
}

TEST_F(FcfLayout, ScalesAreCachedSideBySide) {
  const OdDbFcfPtr frame = open(addedFrame(u"A%%vB\nC"));
  const double full = layoutOf(frame, 1.0).rowHalfHeights[0];
  // Sizes are divided by the scale: 0.18 / 0.5 = 0.36. The value is copied out as a double, so it
  // does not depend on the entry staying in place.
  const double half = layoutOf(frame, 0.5).rowHalfHeights[0];
  EXPECT_NEAR(full, kTxt, kEps);
  EXPECT_NEAR(half, 2.0 * kTxt, kEps);
  // This refers to the vector itself and not to an entry, so it stays valid while later layouts
  // add or drop entries.
  const std::vector<FcfLayoutCacheEntry>& cache = OdDbFcfImpl::getImpl(frame.get())->layoutCache;
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache[0].rowBoxEdges.empty());
  EXPECT_FALSE(cache[1].rowBoxEdges.empty());
  // The same scale within 1e-10 finds the entry.
  layoutOf(frame, 0.5 + 1e-12);
  EXPECT_EQ(cache.size(), 2u);
  // A change of the style's variables makes every entry stale.
  style()->setDimtxt(0.5);
  // The half height is the text height, 0.5, and DIMGAP does not enter into it. The stale entry
  // for scale 0.5 is dropped as well, which leaves one entry.
  EXPECT_NEAR(layoutOf(frame, 1.0).rowHalfHeights[0], 0.5, kEps);
  EXPECT_EQ(cache.size(), 1u);
}

// With several engine threads on a multi-threaded database, a layout holds the key of its
// frame's cache in the database's mutex pool: it waits while another holder has it.
TEST_F(FcfLayout, CacheLayoutWaitsForTheFramesLockWhenThreadsRun) {
  const OdDbFcfPtr frame = open(addedFrame(u"A%%vB"));
  // The pool is keyed by the address of the frame's cache, so two frames never share a key.
  const void* key = &OdDbFcfImpl::getImpl(frame.get())->layoutCache;
  OdMutexPool& pool = OdDbDatabaseImpl::getImpl(drawing.database)->mutexPool();
  // Adds up the uses recorded for this key. Each bucket is locked while its list is walked,
  // because the worker thread may be adding or removing an entry at the same time.
  const auto useCount = [&] {
    OdInt32 uses = 0;
    for (OdUInt32 i = 0; i < pool.buckets().length(); ++i) {
      OdMutexPool::Bucket& bucket = pool.buckets()[i];
      bucket.m_mutex.lock();
      for (const OdMutexPool::Entry* entry = bucket.m_pHead; entry; entry = entry->m_pNext)
        uses += entry->m_nKey == OdUIntPtr(key) ? entry->m_nUseCount : 0;
      bucket.m_mutex.unlock();
    }
    return uses;
  };
  // One thread: no lock.
  EXPECT_NEAR(layoutOf(frame, 1.0).rowHalfHeights[0], kTxt, kEps);
  EXPECT_EQ(pool.usedBucketCount(), 0u);

  std::atomic<OdInt32>& threads = odrxGetGlobalState().threadsCounter;
  drawing.database->setThreadingMode(1);
  threads.store(2);
  // Puts the thread counter and the threading mode back however the test ends, also when an
  // assertion returns early; both would otherwise leak into later tests.
  struct Restore {
    OdDbDatabase* database;
    std::atomic<OdInt32>& threads;
    ~Restore() {
      threads.store(1);
      database->setThreadingMode(0);
    }
  } restore{drawing.database, threads};

  // Acquiring counts a use of the key and hands out the mutex but does not lock it. That is why
  // the lock is a separate step, and why two uses are expected once the worker has asked too.
  OdMutex* held = pool.acquireMutex(key);
  ASSERT_NE(held, nullptr);
  held->lock();
  std::atomic<bool> done{false};
  // Between here and the join the checks must not return from the test: destroying a thread that
  // was not joined ends the program.
  std::thread worker([&] {
    layoutOf(frame, 0.5);
    done.store(true);
  });
  // Polls for the worker's use of the key, with at most 10000 sleeps of a millisecond, so that a
  // layout that never asks fails the check below and does not hang.
  for (int i = 0; i < 10000 && useCount() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(useCount(), 2) << "the layout asked for the frame's key";
  EXPECT_FALSE(done.load()) << "and waits for it";
  held->unlock();
  pool.releaseMutex(key);
  // Join before reading the cache, since the worker writes to it.
  worker.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(useCount(), 0) << "released after the layout";
  const std::vector<FcfLayoutCacheEntry>& cache = OdDbFcfImpl::getImpl(frame.get())->layoutCache;
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_NEAR(cache[1].rowHalfHeights[0], 2.0 * kTxt, kEps);
}

// Rows of equal width give one rectangle, two rows of 0.36 making 0.72. Where the widths differ,
// the outline gets two more points for the step between the rows.
TEST_F(FcfLayout, OutlineStepsWhereRowsDiffer) {
  const OdDbFcfPtr even = open(addedFrame(u"A%%vB\nA%%vB"));
  OdGePoint3dArray outline;
  even->getBoundingPline(outline);
  // Top-left, top-right, bottom-right of the last row (the middle corner merged), bottom-left.
  ASSERT_EQ(outline.length(), 4u);
  EXPECT_NEAR(outline[0].y - outline[3].y, 4.0 * kTxt, kEps);

  const OdDbFcfPtr stepped = open(addedFrame(u"WWWW%%vB\nA%%vB"));
  stepped->getBoundingPline(outline);
  // In order: top-left, top-right, down the first row, in to the second row's right edge, down to
  // its bottom, bottom-left.
  ASSERT_EQ(outline.length(), 6u);
  EXPECT_GT(outline[1].x, outline[3].x); // the first row reaches further
  EXPECT_NEAR(outline[2].y, outline[3].y, kEps);
  EXPECT_NEAR(outline[4].x, outline[3].x, kEps);
  OdGePoint3dArray corners;
  stepped->getBoundingPoints(corners);
  EXPECT_NEAR(corners[1].x, outline[1].x, kEps); // the widest row gives the right side
  EXPECT_NEAR(corners[2].y, outline[4].y, kEps);
}

// An empty text is no error: the arrays come back empty, nothing is drawn, and the extents call
// reports that there are none.
TEST_F(FcfLayout, EmptyTextHasNoRowsAndNullExtents) {
  const OdDbFcfPtr frame = open(addedFrame(u""));
  OdGePoint3dArray points;
  frame->getBoundingPoints(points);
  EXPECT_TRUE(points.isEmpty());
  frame->getBoundingPline(points);
  EXPECT_TRUE(points.isEmpty());
  OdGeExtents3d extents;
  EXPECT_EQ(frame->getGeomExtents(extents), eNullExtents);
  OdTestGiRecorder recorder(drawing.database);
  recorder.draw(frame.get());
  EXPECT_TRUE(recorder.polylines().empty());
  EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(FcfLayout, OrientationMapsTheLayout) {
  const OdGePoint3d at(1.0, 2.0, 3.0);
  const OdDbObjectId id = addedFrame(u"A%%vB", at);
  // The temporary pointer closes the frame at the end of this statement, before the next one opens
  // it for read. With normal +z and direction +y, the frame's up direction is z cross x = -x.
  open(id, OdDb::kForWrite)->setOrientation(OdGeVector3d::kZAxis, OdGeVector3d::kYAxis);
  const OdDbFcfPtr frame = open(id);
  OdGePoint3dArray corners;
  frame->getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4u);
  // Rows run along +y; the frame's top lies towards -x.
  EXPECT_TRUE(corners[0].isEqualTo(OdGePoint3d(at.x - kTxt, at.y, at.z)));
  EXPECT_NEAR(corners[3].x - corners[0].x, 2.0 * kTxt, kEps);
  EXPECT_GT(corners[1].y, corners[0].y);
  OdGeExtents3d extents;
  ASSERT_EQ(frame->getGeomExtents(extents), eOk);
  EXPECT_NEAR(extents.maxPoint().x - extents.minPoint().x, 2.0 * kTxt, kEps);
  // Text goes along the frame's x direction in its plane.
  OdTestGiRecorder recorder(drawing.database);
  recorder.draw(frame.get());
  ASSERT_EQ(recorder.texts().size(), 2u);
  EXPECT_TRUE(recorder.texts()[0].direction.isParallelTo(OdGeVector3d::kYAxis));
  EXPECT_EQ(recorder.texts()[0].normal, OdGeVector3d::kZAxis);
}

// Draws the frame twice, with the second row's DIMCLRT setting left in the style. The lines come
// last, so the recorder's final colour is DIMCLRD's red in both rows.
TEST_F(FcfLayout, ColoursAndLineweights) {
  const OdDbObjectId id = addedFrame(u"A%%vB");
  {
    const OdDbFcfPtr frame = open(id, OdDb::kForWrite);
    OdCmColor blue;
    blue.setColorIndex(5);
    frame->setColor(blue);
  }
  OdCmColor red;
  red.setColorIndex(1);
  style()->setDimclrd(red);
  const struct {
    const char* what;
    bool textsRed;
  } cases[] = {{"DIMCLRT by block: the frame's colour", false}, {"DIMCLRT red", true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    if (row.textsRed)
      style()->setDimclrt(red);
    OdTestGiRecorder recorder(drawing.database);
    recorder.draw(open(id).get());
    const std::vector<std::string>& calls = recorder.traits().m_calls;
    // Text colour and lineweight come first, then the line colour, linetype and lineweight.
    int colours = 0;
    for (const std::string& call : calls)
      colours += call == "trueColor" ? 1 : 0;
    EXPECT_GE(colours, 2);
    EXPECT_EQ(recorder.traits().m_trueColor, red.entityColor().color());
    EXPECT_EQ(recorder.traits().m_lineWeight, OdInt32(OdDb::kLnWtByBlock));
  }
}

// A refused matrix must leave the frame as it was. An accepted scale moves the location and scales
// the frame's dimension variables: text height 0.18 becomes 0.36, so the row grows from 0.36 to
// 0.72.
TEST_F(FcfLayout, TransformByUniformMatricesOnly) {
  const OdDbObjectId id = addedFrame(u"A%%vB", OdGePoint3d(1.0, 1.0, 0.0));
  const OdDbFcfPtr frame = open(id, OdDb::kForWrite);
  OdGeMatrix3d stretch;
  stretch.setToScaling(OdGeScale3d(2.0, 1.0, 1.0));
  EXPECT_EQ(frame->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(frame->location(), OdGePoint3d(1.0, 1.0, 0.0));

  EXPECT_EQ(frame->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(frame->location(), OdGePoint3d(2.0, 2.0, 0.0));
  // Passing the frame with the style id reads the value that applies to this frame, not just the
  // one in the style.
  EXPECT_NEAR(oddbDimtxt(styleId, frame.get()), 2.0 * kTxt, kEps);
  EXPECT_NEAR(oddbDimgap(styleId, frame.get()), 2.0 * 0.09, kEps);
  OdGePoint3dArray corners;
  frame->getBoundingPoints(corners);
  EXPECT_NEAR(height(corners), 4.0 * kTxt, kEps);

  // A mirror is uniform: accepted, the normal turns over.
  OdGeMatrix3d mirror;
  mirror.setToMirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis));
  EXPECT_EQ(frame->transformBy(mirror), eOk);
  EXPECT_EQ(frame->normal(), -OdGeVector3d::kZAxis);
}

TEST_F(FcfLayout, StyleChangesReachTheFrameThroughItsWatcher) {
  // The watcher class must be registered before the watcher is attached; the end of the test
  // undoes both in reverse.
  OdDbEvalWatcherPE::registerClass();
  oddbAttachFcfWatcher();
  const OdDbObjectId id = addedFrame(u"A%%vB");
  {
    const OdDbFcfPtr frame = open(id);
    layoutOf(frame);
    EXPECT_FALSE(OdDbFcfImpl::getImpl(frame.get())->layoutCache.empty());
  }
  const OdDbEvalWatcherPEPtr watcher = OdDbEvalWatcherPE::cast(open(id).get());
  ASSERT_FALSE(watcher.isNull());
  {
    // The watcher opens the frame for write; its close then drops the layout.
    const OdDbFcfPtr frame = open(id);
    // The frame is open for read at this point. The call raises it to write, and the layout goes
    // when the block closes the frame.
    watcher->modified(frame.get(), style().get());
    EXPECT_TRUE(frame->isWriteEnabled());
  }
  EXPECT_TRUE(OdDbFcfImpl::getImpl(open(id).get())->layoutCache.empty());
  // Another kind of object is refused.
  try {
    watcher->modified(style().get(), nullptr);
    ADD_FAILURE() << "no OdError";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  oddbDetachFcfWatcher();
  OdDbEvalWatcherPE::unregisterClass();
}

} // namespace

namespace {

class FcfAxes : public FcfLayout {};

TEST_F(FcfAxes, XIsTheDirectionZTheNormalAndYTheirProduct) {
  const OdDbFcfPtr frame = open(addedFrame(u"{\\Fgdt;j}%%v0.1"), OdDb::kForWrite);
  OdDbFcfImpl* impl = OdDbFcfImpl::getImpl(frame.get());
  // Set directly in the implementation object, with length 2, to show which axes are normalised: x
  // keeps its length, while y, the product of z and x, comes back as a unit vector.
  impl->xDirection = OdGeVector3d(2, 0, 0);
  OdGeVector3d x, y, z;
  const OdGeVector3d returned = impl->getFrameAxes(nullptr, x, y, z);
  EXPECT_EQ(x, OdGeVector3d(2, 0, 0)) << "the x axis is not normalised";
  EXPECT_EQ(z, OdGeVector3d(0, 0, 1));
  EXPECT_EQ(y, OdGeVector3d(0, 1, 0));
  EXPECT_EQ(returned, y);

  // An x direction parallel to the normal leaves a zero y axis and reports invalid input.
  impl->xDirection = OdGeVector3d(0, 0, 3);
  std::vector<OdResult> codes;
  const OdGeErrorFunc saved = OdGeContext::errorFunc;
  // The lambda captures nothing, so it reaches the local list through a static pointer.
  static std::vector<OdResult>* s_codes = nullptr;
  s_codes = &codes;
  OdGeContext::errorFunc = [](OdResult code) { s_codes->push_back(code); };
  impl->getFrameAxes(nullptr, x, y, z);
  // The error function is shared by all geometry code, so it is put back before anything else is
  // checked. Because the replacement returns, getFrameAxes() runs on and delivers the zero y axis.
  OdGeContext::errorFunc = saved;
  EXPECT_TRUE(y.isZeroLength());
  EXPECT_EQ(codes, (std::vector<OdResult>{eInvalidInput}));
}

} // namespace
