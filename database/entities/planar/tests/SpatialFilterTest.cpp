/*
 * Checks clip filters on block references: the boundary, distances and matrices they store, how
 * DWG and DXF filers carry them, and how an inverted clip is turned into a plain polygon for
 * saving and back after loading. A local SpatialFilterFixture in each test that needs a drawing
 * registers the filter classes and makes filters in two ways. newFilter gives one that merely
 * lives in the database, enough for boundaries and filing. clippedReference hangs it under a block
 * reference, which outerPolygon and the extents functions need because they work from that
 * reference. The polygon helpers build the input and probe the resulting outlines.
 */
#include "database/entities/planar/OdDbSpatialFilter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbFilter.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Points = OdDbSpatialFilter::Points;

struct SpatialFilterFixture {
  SpatialFilterFixture() {
    // The base class is registered before the class derived from it, and the destructor takes them
    // away in the opposite order, so a registered class has its parent at all times.
    OdDbFilter::registerClass();
    OdDbSpatialFilter::registerClass();
  }
  ~SpatialFilterFixture() {
    OdDbSpatialFilter::unregisterClass();
    OdDbFilter::unregisterClass();
  }
  // A filter on a new reference of a block holding a line from (-5, -5) to (15, 15).
  OdDbSpatialFilterPtr clippedReference(const Points& points) {
    // The block is built once per fixture. Later calls, as in the loop over round-trip rows, add
    // only another reference to it.
    if (blockId.isNull()) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(u"B");
      blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setDatabaseDefaults(drawing.database.get());
      line->setStartPoint(OdGePoint3d(-5, -5, 0));
      line->setEndPoint(OdGePoint3d(15, 15, 0));
      block->appendEntity(line.get());
    }
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(drawing.database.get());
    space->appendEntity(reference.get());
    // No position is set, so the reference's extents are those of the line until a test moves it.
    reference->setBlockTableRecord(blockId);
    // The filter is reached through the reference's extension dictionary, then ACAD_FILTER, then
    // SPATIAL. Each level is entered in its owner before the next is put into it, and the names
    // must match exactly for the filter to count as the clip of this reference.
    reference->createExtensionDictionary();
    const OdDbDictionaryPtr extension = OdDbDictionary::cast(
        reference->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbDictionaryPtr filters = OdDbDictionary::createObject();
    extension->setEntry(OdString(u"ACAD_FILTER"), filters.get());
    const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
    filters->setEntry(OdString(u"SPATIAL"), filter.get());
    filter->setBoundary(points, OdGeVector3d::kZAxis, 0.0, OdDbSpatialFilter::kClipOff,
                        OdDbSpatialFilter::kClipOff, true);
    return filter;
  }

  // A filter in the database but under no block reference: enough to store, file and measure a
  // boundary, not to work out an outer polygon.
  OdDbSpatialFilterPtr newFilter(const Points& points) {
    const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
    drawing.database->addObject(filter.get());
    filter->setBoundary(points, OdGeVector3d::kZAxis, 0.0, OdDbSpatialFilter::kClipOff,
                        OdDbSpatialFilter::kClipOff, true);
    return filter;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  // Null until clippedReference has made the block; tests use it to open that block again.
  OdDbObjectId blockId;
};

Points polygonOf(std::initializer_list<OdGePoint2d> list) {
  Points result;
  for (const OdGePoint2d& point : list)
    result.append(point);
  return result;
}

// The corners run counter-clockwise from the lower left and the first is not repeated: square(0,
// 1) is (0,0), (1,0), (1,1), (0,1).
Points square(double low, double high) {
  return polygonOf({OdGePoint2d(low, low), OdGePoint2d(high, low), OdGePoint2d(high, high),
                    OdGePoint2d(low, high)});
}

// Even-odd rule.
bool inside(const Points& polygon, const OdGePoint2d& p) {
  bool in = false;
  // j trails i by one and starts at the last vertex, so the closing edge is tested too. For an
  // empty polygon j wraps around, but the loop body does not run.
  for (OdUInt32 i = 0, j = polygon.length() - 1; i < polygon.length(); j = i++) {
    const OdGePoint2d& a = polygon[i];
    const OdGePoint2d& b = polygon[j];
    // An edge counts only if its ends lie on different sides of the height of p. That skips
    // horizontal edges, so the division is never by zero, and counts a shared vertex once. For
    // square(0, 1) and (0.5, 0.5) the right edge crosses at x = 1 and toggles, the left one at x =
    // 0 does not: inside.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

TEST(SpatialFilter, BoundaryDistancesExtentsAndMatrices) {
  SpatialFilterFixture f;
  // The two points are neither the lower left nor the upper right corner, so the extents have to
  // sort x and y separately: (3,1) and (1,4) give (1,1) to (3,4).
  const OdDbSpatialFilterPtr filter =
      f.newFilter(polygonOf({OdGePoint2d(3, 1), OdGePoint2d(1, 4)}));
  // A two-point boundary spans a rectangle; distances that are off reach ±1e300.
  EXPECT_EQ(filter->clipExtents().minPoint(), OdGePoint3d(1, 1, -1e300));
  EXPECT_EQ(filter->clipExtents().maxPoint(), OdGePoint3d(3, 4, 1e300));
  // Only the back distance stays off here, so front and back can be told apart in the results.
  filter->setBoundary(square(0, 1), OdGeVector3d::kZAxis, 2.5, 7.0, OdDbSpatialFilter::kClipOff,
                      true);
  Points points;
  OdGeVector3d normal;
  double elevation = 0, front = 0, back = 0;
  bool enabled = false;
  filter->getBoundary(points, normal, elevation, front, back, enabled);
  EXPECT_EQ(points.length(), 4u);
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
  EXPECT_DOUBLE_EQ(elevation, 2.5);
  EXPECT_EQ(front, 7.0);
  EXPECT_EQ(back, OdDbSpatialFilter::kClipOff);
  EXPECT_TRUE(enabled);
  // The front distance alone gives the upper z; the elevation of 2.5 is not added to it.
  EXPECT_EQ(filter->clipExtents().maxPoint().z, 7.0);

  OdGiClipBoundary boundary;
  filter->fillClipBoundary(boundary, enabled, false);
  EXPECT_TRUE(boundary.m_bClippingFront);
  EXPECT_FALSE(boundary.m_bClippingBack);
  // The point lies on the normal at the elevation: 2.5 along Z.
  EXPECT_EQ(boundary.m_ptPoint, OdGePoint3d(0, 0, 2.5));

  // A singular stored matrix is answered as the identity.
  OdGeMatrix3d flat;
  // Zeroing this element of an identity matrix makes its third row zero, hence the determinant
  // too, and no inverse exists.
  flat(2, 2) = 0.0;
  filter->setBoundary(square(0, 1), flat, 1.0, 2.0, false);
  EXPECT_EQ(filter->toClipSpaceMatrix(), OdGeMatrix3d::kIdentity);
  filter->fillClipBoundary(boundary, enabled, false);
  EXPECT_EQ(boundary.m_xToClipSpace, OdGeMatrix3d::kIdentity);
  // The variable still held true from the earlier call, so this shows that the filter's own switch
  // is passed on.
  EXPECT_FALSE(enabled);

  // Without a boundary there is nothing to measure. That is an error, not empty extents;
  // odTestCodeOf returns the code of the error thrown.
  const OdDbSpatialFilterPtr empty = OdDbSpatialFilter::createObject();
  EXPECT_EQ(odTestCodeOf([&] { empty->clipExtents(); }), eNotInitializedYet);
}

// XCLIPFRAME 0 hides the frame, 1 shows and plots it, 2 shows it on screen but does not plot it.
TEST(SpatialFilter, FrameFollowsXclipframe) {
  SpatialFilterFixture f;
  const OdDbSpatialFilterPtr filter = f.newFilter(square(0, 1));
  struct Row {
    OdInt16 value;
    bool onScreen;
    bool plotted;
  };
  for (const Row row : {Row{0, false, false}, Row{1, true, true}, Row{2, true, false}}) {
    SCOPED_TRACE(row.value);
    // The filter was made before the loop, so the setting must be looked up at each fill and not
    // remembered by the filter.
    f.drawing.database->setXCLIPFRAME(row.value);
    OdGiClipBoundary boundary;
    bool enabled = false;
    filter->fillClipBoundary(boundary, enabled, false);
    EXPECT_EQ(boundary.m_bDrawBoundary, row.onScreen);
    // The last argument asks for the plotted form; of the three settings, only 2 makes the two
    // answers differ.
    filter->fillClipBoundary(boundary, enabled, true);
    EXPECT_EQ(boundary.m_bDrawBoundary, row.plotted);
  }
}

// 72, [40 front], 73, then 24 groups 40: the matrices' rows.
OdTestDxfFilerPtr dxfRecord(OdDbDatabase* database, bool frontOn) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  filer->writeSubclassMarker(u"AcDbFilter");
  filer->writeSubclassMarker(u"AcDbSpatialFilter");
  // This count announces how many groups 10 follow; the reader checks it, as the last part of the
  // next test shows.
  filer->writeInt16(70, 2);
  filer->writePoint2d(10, OdGePoint2d(0, 0));
  filer->writePoint2d(10, OdGePoint2d(2, 3));
  filer->writeVector3d(210, OdGeVector3d::kZAxis);
  filer->writePoint3d(11, OdGePoint3d::kOrigin);
  filer->writeInt16(71, 1);
  filer->writeInt16(72, frontOn ? 1 : 0);
  // When the front is off its distance is left out altogether, so the first group 40 in the record
  // already belongs to a matrix.
  if (frontOn)
    filer->writeDouble(40, 5.0);
  filer->writeInt16(73, 0);
  // Every value is different, so a cell tells which group filled it. The first twelve, 100 to 111,
  // are three rows of four for the inverse block matrix, the next twelve, 112 to 123, those for
  // the clip space matrix.
  for (int i = 0; i < 24; ++i)
    filer->writeDouble(40, 100.0 + i);
  filer->writeInt16(0, 0); // the next object
  filer->rewind();
  return filer;
}

// Groups 40 carry distances and matrix elements alike, and only their place in the record tells
// them apart. Taking the first one after 73 as a distance would shift both matrices by one
// element.
TEST(SpatialFilter, DxfFortiesAreTheFrontDistanceOnlyBefore73) {
  SpatialFilterFixture f;
  for (const bool frontOn : {true, false}) {
    SCOPED_TRACE(frontOn);
    const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
    f.drawing.database->addObject(filter.get());
    OdTestDxfFilerPtr filer = dxfRecord(f.drawing.database.get(), frontOn);
    // Only the subclass groups: skip the object base's reader.
    ASSERT_EQ(filter->OdDbSpatialFilter::readDxfFields(filer), eOk);
    Points points;
    OdGeVector3d normal;
    double elevation = 0, front = 0, back = 0;
    bool enabled = false;
    filter->getBoundary(points, normal, elevation, front, back, enabled);
    // With the front off, the value must be kClipOff, not 100, which is what the first matrix
    // element would leave there.
    EXPECT_EQ(front, frontOn ? 5.0 : OdDbSpatialFilter::kClipOff);
    EXPECT_EQ(points.length(), 2u);
    EXPECT_EQ(filter->inverseBlockMatrix()(0, 0), 100.0);
    // Row 2, column 3 is element 2 * 4 + 3 = 11 of its matrix: 100 + 11 here and 112 + 11 = 123 in
    // the second one.
    EXPECT_EQ(filter->inverseBlockMatrix()(2, 3), 111.0);
    EXPECT_EQ(filter->toClipSpaceMatrix()(0, 0), 112.0);
    EXPECT_EQ(filter->toClipSpaceMatrix()(2, 3), 123.0);
    EXPECT_EQ(filer->nextItem(), 0); // the group after the last value is left
  }

  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.drawing.database.get());
  filer->writeSubclassMarker(u"AcDbSpatialFilter");
  // One point is announced and two follow; the surplus point makes the reader throw.
  filer->writeInt16(70, 1);
  filer->writePoint2d(10, OdGePoint2d(0, 0));
  filer->writePoint2d(10, OdGePoint2d(1, 1));
  filer->rewind();
  const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
  f.drawing.database->addObject(filter.get());
  EXPECT_EQ(odTestCodeOf([&] { filter->OdDbSpatialFilter::readDxfFields(filer); }), eInvalidIndex);
}

TEST(SpatialFilter, FilingKeepsMatricesAndCarriesInversionOnlyOutsideFiles) {
  SpatialFilterFixture f;
  OdGeMatrix3d toClip = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  // The single element off the diagonal makes the matrix differ from its transpose, so swapped
  // rows and columns would show up.
  toClip(0, 1) = 0.25;
  const OdDbSpatialFilterPtr filter = f.newFilter(square(0, 1));
  filter->setBoundary(square(0, 1), toClip, 4.0, -4.0, true);
  // A file drops this flag while a copy filer carries it, which is what the rows below expect for
  // DWG and DXF alike.
  filter->setInverted(true);
  struct Row {
    OdDb::FilerType type;
    bool inverted;
  };
  for (const Row row : {Row{OdDb::kFileFiler, false}, Row{OdDb::kCopyFiler, true}}) {
    SCOPED_TRACE(static_cast<int>(row.type));
    // DWG
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(row.type, OdDb::kAC1015);
    filter->writeDwgFields(dwg);
    dwg->rewind();
    const OdDbSpatialFilterPtr fromDwg = OdDbSpatialFilter::createObject();
    f.drawing.database->addObject(fromDwg.get());
    ASSERT_EQ(fromDwg->readDwgFields(dwg), eOk);
    // The comparison is exact: the elements must come through the filer without being recomputed.
    EXPECT_EQ(fromDwg->toClipSpaceMatrix(), toClip);
    EXPECT_EQ(fromDwg->isInverted(), row.inverted);
    EXPECT_EQ(fromDwg->clipExtents().maxPoint(), filter->clipExtents().maxPoint());
    // DXF
    OdTestDxfFilerPtr dxf =
        OdTestDxfFiler::create(row.type, OdDb::kAC1027, f.drawing.database.get());
    filter->writeDxfFields(dxf);
    // Stands for the start of the next object, so that the reader meets a foreign group after its
    // own last one, as in a file.
    dxf->writeInt16(0, 0);
    dxf->rewind();
    const OdDbSpatialFilterPtr fromDxf = OdDbSpatialFilter::createObject();
    f.drawing.database->addObject(fromDxf.get());
    ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
    EXPECT_EQ(fromDxf->toClipSpaceMatrix(), toClip);
    EXPECT_EQ(fromDxf->isInverted(), row.inverted);
    EXPECT_EQ(fromDxf->clipExtents().maxPoint(), filter->clipExtents().maxPoint());
  }
}

// A filter read again (as undo does) answers the extents of the boundary it read, not those it
// measured before.
TEST(SpatialFilter, ReadingAnotherBoundaryDropsTheMeasuredExtents) {
  SpatialFilterFixture f;
  const OdDbSpatialFilterPtr small = f.newFilter(square(0, 1));
  const OdDbSpatialFilterPtr large = f.newFilter(square(0, 5));
  const OdGePoint3d largeCorner = large->clipExtents().maxPoint();
  // This does more than check the setup: it makes the filter measure its extents before the read.
  // Without it there would be no earlier result to drop and the test would prove nothing.
  ASSERT_NE(small->clipExtents().maxPoint(), largeCorner);
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1015);
  large->writeDwgFields(dwg);
  dwg->rewind();
  ASSERT_EQ(small->readDwgFields(dwg), eOk);
  EXPECT_EQ(small->clipExtents().maxPoint(), largeCorner);

  // The DXF half needs a fresh filter, because the first one now holds the large boundary and
  // would pass without reading.
  const OdDbSpatialFilterPtr other = f.newFilter(square(0, 1));
  ASSERT_NE(other->clipExtents().maxPoint(), largeCorner);
  OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.drawing.database.get());
  large->writeDxfFields(dxf);
  dxf->writeInt16(0, 0);
  dxf->rewind();
  ASSERT_EQ(other->readDxfFields(dxf), eOk);
  EXPECT_EQ(other->clipExtents().maxPoint(), largeCorner);
}

// Inverted clips

TEST(InvertedClip, OuterPolygonGoesAroundTheRectangleAndAroundTheHole) {
  // The hole is given once as a square, once as two opposite corners and once as a triangle; all
  // three contain the probe point (5, 4.5). In the triangle, y = 4.5 spans x from 4.25 to 5.75.
  struct Row {
    const char* name;
    Points polygon;
  };
  const Row rows[] = {
      {"square", square(4, 6)},
      {"two points", polygonOf({OdGePoint2d(4, 4), OdGePoint2d(6, 6)})},
      {"triangle", polygonOf({OdGePoint2d(4, 4), OdGePoint2d(6, 4), OdGePoint2d(5, 6)})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Points outer;
    ASSERT_TRUE(oddbBuildInvertedClipPolygon(row.polygon, 0, 0, 10, 10, outer));
    // Rectangle and hole have to form one valid clip outline, not two separate loops.
    EXPECT_TRUE(odgiIsValidClipBoundary(outer));
    EXPECT_FALSE(inside(outer, OdGePoint2d(5, 4.5))); // the hole
    EXPECT_TRUE(inside(outer, OdGePoint2d(1, 1)));    // between hole and rectangle
    EXPECT_TRUE(inside(outer, OdGePoint2d(9, 8)));
    EXPECT_FALSE(inside(outer, OdGePoint2d(11, 5))); // outside the rectangle
  }
  Points outer;
  // A hole without points is refused with an error instead of yielding the bare rectangle.
  EXPECT_EQ(odTestCodeOf([&] { oddbBuildInvertedClipPolygon(Points(), 0, 0, 1, 1, outer); }),
            eInvalidIndex);
}

// Follows an inverted filter through a save and a load. decomposeForSave swaps in the outer
// polygon and notes the original in a record if SAVEROUNDTRIP is on, a file filer carries the
// polygon, and composeForLoad restores the inverted clip only if the record still agrees with what
// was read.
TEST(InvertedClip, RoundTripRecordRestoresTheFilterOrIsDropped) {
  SpatialFilterFixture f;
  struct Row {
    const char* name;
    bool roundTrip;     // SAVEROUNDTRIP
    bool spoil;         // the compare list loses a point
    bool invertedAfter; // after the load
  };
  const Row rows[] = {
      {"kept", true, false, true},
      {"compare list off by one", true, true, false},
      {"round trip off", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    f.drawing.database->appServices()->setSAVEROUNDTRIP(row.roundTrip);
    const OdDbSpatialFilterPtr filter = f.clippedReference(square(4, 6));
    filter->setInverted(true);
    // Taken before decomposeForSave, which may replace the filter's own points.
    const Points outer = filter->outerPolygon();
    ASSERT_GT(outer.length(), 4u);
    // The outer rectangle is the reference's extents grown by 0.05 per side: 21 by 21.
    EXPECT_FALSE(inside(outer, OdGePoint2d(5, 5)));
    // The line spans 20 units each way and 0.05 of that is 1, so the outer edges lie at -6 and 16:
    // -5.9 and 15.9 are just inside, -6.1 just outside.
    EXPECT_TRUE(inside(outer, OdGePoint2d(-5.9, 15.9)));
    EXPECT_FALSE(inside(outer, OdGePoint2d(-6.1, 0)));
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(filter.get());
    impl->decomposeForSave(filter.get(), OdDb::kDwg, OdDb::kAC1014);
    Points points;
    OdGeVector3d normal;
    double elevation = 0, front = 0, back = 0;
    bool enabled = false;
    filter->getBoundary(points, normal, elevation, front, back, enabled);
    // With the round trip on, the boundary has become the outer polygon; with it off, the four
    // corners stay as they were.
    EXPECT_EQ(points.length(), row.roundTrip ? outer.length() : 4u);
    // What a file keeps: the plain polygon, not the flag.
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014);
    filter->writeDwgFields(dwg);
    dwg->rewind();
    const OdDbSpatialFilterPtr loaded = OdDbSpatialFilter::createObject();
    f.drawing.database->addObject(loaded.get());
    ASSERT_EQ(loaded->readDwgFields(dwg), eOk);
    // Only a filter whose original was noted has an extension dictionary. In the row with the
    // round trip off there is no record to hand over.
    if (!filter->extensionDictionary().isNull()) {
      // Hand the record over to the loaded filter.
      const OdDbXrecordPtr record =
          oddbOpenXrecord(filter.get(), OdString(u"ACAD_XREC_ROUNDTRIP"), false);
      ASSERT_FALSE(record.isNull());
      OdResBufPtr chain = record->getResBufChain();
      if (row.spoil) {
        OdResBufPtr last = chain;
        // Stops at the last node but one, so cutting its link removes exactly one value. The chain
        // must have at least two nodes.
        while (!last->next()->next().isNull())
          last = last->next();
        last->setNext(nullptr);
      }
      oddbOpenXrecord(loaded.get(), OdString(u"ACAD_XREC_ROUNDTRIP"), true)
          ->setFromResBufChain(chain);
    }
    OdDbObjectImpl::getImpl(loaded.get())
        ->composeForLoad(loaded.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
    EXPECT_EQ(loaded->isInverted(), row.invertedAfter);
    loaded->getBoundary(points, normal, elevation, front, back, enabled);
    // Four points come back either by restoring the original or because it was never replaced. A
    // record that does not match leaves the outer polygon in place as an ordinary clip.
    EXPECT_EQ(points.length(), row.invertedAfter || !row.roundTrip ? 4u : outer.length());
    // The record is gone, and the extension dictionary it left empty.
    EXPECT_TRUE(loaded->extensionDictionary().isNull());
  }
}

// Extents with a clip are those of the clip polygon where it reaches beyond the content, and an
// unbounded entity in the block widens them by a fixed amount instead of a share of their size.
TEST(InvertedClip, ExtentsWithClipHoldTheClipPolygonAndWidenForXlines) {
  SpatialFilterFixture f;
  // The block's line runs from (-5, -5) to (15, 15); the clip square reaches beyond it.
  const OdDbSpatialFilterPtr filter = f.clippedReference(square(-20, 30));
  OdGeMatrix3d blockTransform;
  OdDbObjectId referenceId;
  // Leads from the filter back to the block reference that owns it; only the reference's id is
  // used afterwards.
  ASSERT_TRUE(oddbFindClippedReference(filter, blockTransform, referenceId));
  // Moved after the filter was set, so the extents must use the current position. The square from
  // -20 to 30 then spans x from 80 to 130, and 2.5 per side makes 77.5 to 132.5, while y runs from
  // -22.5 to 32.5.
  OdDbBlockReference::cast(referenceId.openObjectOrThrow(OdDb::kForWrite).get())
      ->setPosition(OdGePoint3d(100, 0, 0));
  OdGeExtents3d extents;
  ASSERT_TRUE(oddbReferenceExtentsWithClip(referenceId, extents));
  // The square placed by the block transform, grown by 0.05 of its 50 units per side.
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(77.5, -22.5, 0)))
      << extents.minPoint().x << ", " << extents.minPoint().y;
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(132.5, 32.5, 0)))
      << extents.maxPoint().x << ", " << extents.maxPoint().y;

  // An xline in the block is not bounded: the extents grow by 1e10 instead.
  {
    // The surrounding braces release the block, opened for writing, before the extents are taken
    // again.
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(f.blockId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbXlinePtr xline = OdDbXline::createObject();
    xline->setDatabaseDefaults(f.drawing.database.get());
    xline->setBasePoint(OdGePoint3d(0, 0, 0));
    xline->setUnitDir(OdGeVector3d::kXAxis);
    block->appendEntity(xline.get());
  }
  ASSERT_TRUE(oddbReferenceExtentsWithClip(referenceId, extents));
  // The base is 80, not 77.5: the growth of 0.05 is replaced, not added to. At this size a double
  // still resolves the difference.
  EXPECT_DOUBLE_EQ(extents.minPoint().x, 80 - 1e10);
  EXPECT_DOUBLE_EQ(extents.maxPoint().y, 30 + 1e10);
  // The depth grows as well, although the extents were flat before the xline was added.
  EXPECT_DOUBLE_EQ(extents.maxPoint().z, 1e10);

  // The outer polygon of the inverted clip runs around that rectangle, in clip space.
  filter->setInverted(true);
  // The hole is still the clip square, which holds (5, 5), while a point a billion units away is
  // now inside the outer outline.
  const Points outer = filter->outerPolygon();
  EXPECT_FALSE(inside(outer, OdGePoint2d(5, 5)));
  EXPECT_TRUE(inside(outer, OdGePoint2d(-1e9, 1e9)));
}

} // namespace
